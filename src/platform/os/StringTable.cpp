/*
 * Reads and writes tables of numbered texts kept as id=text lines. Load fetches a file's bytes
 * under a size limit and hands them to Parse, which demands the magic line first and then fills
 * the table's map line by line. A malformed line makes the whole parse fail with a message, while
 * an entry that looks cut short is left out and noted in damage_. Serialize writes the same
 * format, with the escapes that Unescape turns back.
 */
#include "platform/os/StringTable.h"

#include <vector>

namespace os {

namespace {

constexpr std::string_view kMagicLine = "KVSTRINGS 1";
constexpr size_t kMaxFileBytes = 4u << 20;

bool Fail(std::string* error, size_t line, const char* why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

// Whether the bytes are well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t c = uint8_t(text[i]);
        size_t extra = 0;
        uint32_t lowest = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, lowest = 0x80, cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, lowest = 0x800, cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, lowest = 0x10000, cp = c & 0x07u;
        } else {
            return false;
        }
        // i is below text.size() here, so the subtraction cannot wrap; the test keeps the loop
        // below from reading past the end.
        if (extra > text.size() - i - 1) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t n = uint8_t(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3Fu);
        }
        // The lowest value for each length catches overlong forms: C0 80 decodes to 0, which is
        // below 0x80, and is refused.
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

std::optional<StringTable> StringTable::Parse(std::string_view contents, std::string* error) {
    if (contents.size() > kMaxFileBytes) {
        Fail(error, 0, "file too large");
        return std::nullopt;
    }
    StringTable table;
    size_t lineNumber = 0;
    size_t pos = 0;
    bool sawMagic = false;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        const bool lineEnded = end != std::string_view::npos;
        if (!lineEnded) end = contents.size();
        std::string_view line = contents.substr(pos, end - pos);
        // Without a line end this lands one past the size, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!sawMagic) {
            // A byte-order mark before the first line is allowed.
            if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
            if (line != kMagicLine) {
                Fail(error, lineNumber, "not a string table");
                return std::nullopt;
            }
            sawMagic = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        // At most five digits keep id at 99999 or below, so the sum cannot overflow; the range
        // check further down then turns away 65536 to 99999.
        if (eq == 0 || eq == std::string_view::npos || eq > 5) {
            Fail(error, lineNumber, "expected id=text");
            return std::nullopt;
        }
        uint32_t id = 0;
        for (size_t i = 0; i < eq; ++i) {
            if (line[i] < '0' || line[i] > '9') {
                Fail(error, lineNumber, "id is not a number");
                return std::nullopt;
            }
            id = id * 10 + uint32_t(line[i] - '0');
        }
        if (id > 0xFFFF) {
            Fail(error, lineNumber, "id out of range");
            return std::nullopt;
        }
        std::string text;
        // Only the first '=' separates, so the text may hold more of them: 7=a=b gives id 7 the
        // text a=b.
        if (!Unescape(line.substr(eq + 1), text)) {
            Fail(error, lineNumber, "bad escape");
            return std::nullopt;
        }
        // A text cut inside a character or a line is refused: a half text is
        // never shown. The first refusal names the damage.
        const char* cut = !IsValidUtf8(text) ? "text is not valid UTF-8 (cut inside a character)"
            : !lineEnded                     ? "the file ends inside this entry"
                                             : nullptr;
        if (cut) {
            // The entry never reaches the map, so its id stays free for a later line.
            if (table.damage_.empty()) table.damage_ = "line " + std::to_string(lineNumber) + ": " + cut;
            continue;
        }
        if (!table.strings_.emplace(id, std::move(text)).second) {
            Fail(error, lineNumber, "id given twice");
            return std::nullopt;
        }
    }
    if (!sawMagic) {
        Fail(error, lineNumber, "not a string table");
        return std::nullopt;
    }
    return table;
}

std::optional<StringTable> StringTable::Load(const std::string& path, std::string* error, FileReadResult* read) {
    std::vector<uint8_t> bytes;
    const FileReadResult result = ReadRegularFile(path, kMaxFileBytes, bytes);
    // Set before the result is tested, so a caller can tell a failed read from a file that was
    // read but did not parse.
    if (read) *read = result;
    if (result != FileReadResult::Ok) {
        if (error) *error = path + " " + DescribeFileRead(result);
        return std::nullopt;
    }
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// The pointer refers into the table's own map, so it must not outlive the table.
const std::string* StringTable::Find(uint32_t id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? nullptr : &it->second;
}

// Entries come out in ascending id order, each with a line end, the last one too; without it Parse
// would take that entry for one cut short. Carriage returns have no escape and are dropped, so a
// text holding one does not come back unchanged.
std::string StringTable::Serialize(const std::map<uint32_t, std::string>& strings) {
    std::string out(kMagicLine);
    out.push_back('\n');
    for (const auto& [id, text] : strings) {
        out += std::to_string(id);
        out.push_back('=');
        for (char c : text) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\\')
                out += "\\\\";
            else if (c == '\r')
                continue;
            else
                out.push_back(c);
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace os
