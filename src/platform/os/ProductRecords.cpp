/*
 * Looks up installed-product values in an INI file whose sections are key paths and whose values
 * are written as in exported registry files. A lookup finds the file through
 * GetProductRecordsPath, loads it, picks the entry by name, joins continued hex lines and hands
 * the text to ParseRecordValue, which decides the type and produces the bytes. Nothing is cached:
 * ProductKeyExists and ReadProductValue load the file on each call, while ReadProductValueIn works
 * on a document the caller has already loaded.
 */
#include "platform/os/ProductRecords.h"
#include "platform/os/AsciiText.h"

#include "platform/os/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace os {
namespace {


int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A value name as the store writes it: plain, or quoted like the names of
// exported registry files ("Directory"="...").
std::string_view ValueName(std::string_view key) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') return key.substr(1, key.size() - 2);
    return key;
}

// A quoted string value: backslash escapes the next character ("\\" is a
// backslash, "\"" a quote). Nothing but the closing quote may end it.
bool ParseQuotedString(std::string_view raw, std::string& out) {
    out.clear();
    // Starts at 1 because the caller has already seen the opening quote.
    for (std::size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\') {
            if (++i >= raw.size()) return false;
            out += raw[i];
        } else if (c == '"') {
            // The closing quote must be the last character, so "ab"x is refused.
            return i + 1 == raw.size();
        } else {
            out += c;
        }
    }
    return false; // no closing quote
}

// "aa,bb,..." → bytes. Each item is one or two hex digits; a trailing comma
// is allowed (exported files end continued lines with one).
bool ParseHexList(std::string_view list, std::string& out) {
    out.clear();
    list = os::TrimBlanks(list, os::kLineBlanks);
    if (list.empty()) return true;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::string_view item = os::TrimBlanks(
            list.substr(start, comma == std::string_view::npos ? list.npos : comma - start), os::kLineBlanks);
        bool last = comma == std::string_view::npos;
        // An empty item is accepted only after the final comma: "aa,bb," gives two bytes, while
        // "aa,,bb" fails.
        if (item.empty()) {
            if (!last) return false;
            if (start == 0) return false;
            break;
        }
        // Two digits at most keep v within one byte.
        if (item.size() > 2) return false;
        int v = 0;
        for (char c : item) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out += static_cast<char>(v);
        if (last) break;
        start = comma + 1;
    }
    return true;
}

// The type and data of one raw value, typed the way exported registry files
// type them.
bool ParseRecordValue(std::string_view raw, RecordValueType& type, std::string& data) {
    raw = os::TrimBlanks(raw, os::kLineBlanks);
    if (!raw.empty() && raw.front() == '"') {
        if (!ParseQuotedString(raw, data)) return false;
        type = RecordValueType::String;
        return true;
    }
    if (StartsWithNoCase(raw, "dword:")) {
        std::string_view digits = os::TrimBlanks(raw.substr(6), os::kLineBlanks);
        // Eight hex digits fill exactly 32 bits, so the shift below cannot lose any.
        if (digits.empty() || digits.size() > 8) return false;
        std::uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        data.clear();
        // Stored lowest byte first whatever the host's byte order: "dword:0000010a" becomes 0A 01
        // 00 00.
        for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
        type = RecordValueType::Dword;
        return true;
    }
    if (StartsWithNoCase(raw, "hex")) {
        std::string_view rest = raw.substr(3);
        unsigned kind = 3; // plain "hex:" is binary data
        if (!rest.empty() && rest.front() == '(') {
            std::size_t close = rest.find(')');
            // Refuses empty parentheses and more than eight digits, so kind cannot overflow. For
            // "hex(2):" close is 2 and kind becomes 2.
            if (close == std::string_view::npos || close == 1 || close > 9) return false;
            kind = 0;
            for (char c : rest.substr(1, close - 1)) {
                int d = HexDigit(c);
                if (d < 0) return false;
                kind = kind * 16 + static_cast<unsigned>(d);
            }
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != ':') return false;
        if (!ParseHexList(rest.substr(1), data)) return false;
        switch (kind) {
        case 2: type = RecordValueType::ExpandString; break;
        case 7: type = RecordValueType::MultiString; break;
        // The listed bytes are kept in the order written, matching the dword branch when the
        // lowest comes first. Any length other than four cannot be a Dword and is passed on as
        // binary.
        case 4: type = data.size() == 4 ? RecordValueType::Dword : RecordValueType::Binary; break;
        default: type = RecordValueType::Binary; break;
        }
        return true;
    }
    // Text with neither a quote nor a known prefix is taken literally as a string, backslashes
    // included. An empty value gives an empty string and still succeeds.
    data = std::string(raw);
    type = RecordValueType::String;
    return true;
}

} // namespace

std::string GetProductRecordsPath() {
    const char* env = std::getenv("KELVORIA_PRODUCTS");
    // A variable that is set but empty counts as unset. Otherwise its value is used unchanged as
    // the file path.
    if (env && env[0]) return env;
    std::string folder = GetUserConfigFolder(false);
    if (folder.empty()) return {};
    return folder + "products.ini";
}

bool ProductKeyExists(std::string_view keyPath) {
    std::string path = GetProductRecordsPath();
    if (path.empty()) return false;
    IniDocument doc;
    if (LoadIniFile(path, doc) != IniLoadResult::Ok) return false;
    return doc.HasSection(keyPath);
}

bool ReadProductValue(std::string_view keyPath, std::string_view valueName, RecordValueType& type, std::string& data) {
    type = RecordValueType::None;
    data.clear();
    std::string path = GetProductRecordsPath();
    if (path.empty()) return false;
    IniDocument doc;
    if (LoadIniFile(path, doc) != IniLoadResult::Ok) return false;
    return ReadProductValueIn(doc, keyPath, valueName, type, data);
}

bool ReadProductValueIn(const IniDocument& doc, std::string_view keyPath, std::string_view valueName,
    RecordValueType& type, std::string& data) {
    type = RecordValueType::None;
    data.clear();
    for (const IniDocument::Entry& e : doc.Entries(keyPath)) {
        // Quotes are stripped from the stored key only, so callers pass the bare name. The first
        // matching entry decides: if its value is malformed the lookup fails without trying later
        // ones.
        if (!IniDocument::NamesEqual(ValueName(e.key), os::TrimBlanks(valueName, os::kLineBlanks))) continue;
        // Long hex lists go on across lines that end with a backslash.
        std::string raw(e.value);
        if (StartsWithNoCase(raw, "hex")) {
            std::size_t next = e.line + 1;
            // Each pass drops the backslash and appends the next line trimmed, so "hex:01,\"
            // followed by "02,03" becomes "hex:01,02,03". The line count stops a backslash on the
            // last line from reading past the end.
            while (!raw.empty() && raw.back() == '\\' && next < doc.LineCount()) {
                raw.pop_back();
                raw += os::TrimBlanks(doc.LineText(next++), os::kLineBlanks);
            }
        }
        // Parsed into locals because a failed parse can leave partial bytes behind. The caller
        // then still sees None and empty data.
        RecordValueType t = RecordValueType::None;
        std::string d;
        if (!ParseRecordValue(raw, t, d)) return false;
        type = t;
        data = std::move(d);
        return true;
    }
    return false;
}

} // namespace os
