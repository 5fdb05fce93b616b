#include "platform/os/MessageFormat.h"

#include <climits>
#include <cstdio>

namespace os {
namespace {

constexpr std::size_t kMaxFieldDigits = 3; // widths and precisions up to 999

struct InsertFormat {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    char conversion = 's';
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the text between the '!' marks. Every character must be part of the
// grammar; anything else makes the whole pattern fail.
bool ParseInsertFormat(std::string_view text, InsertFormat& f) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '-')
            f.left = true;
        else if (c == '+')
            f.plus = true;
        else if (c == ' ')
            f.space = true;
        else if (c == '#')
            f.alt = true;
        else if (c == '0')
            f.zero = true;
        else
            break;
    }
    auto number = [&](int& out) {
        std::size_t start = i;
        int v = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < kMaxFieldDigits) v = v * 10 + (text[i++] - '0');
        if (i < text.size() && IsDigit(text[i])) return false; // too many digits
        out = v;
        return true;
    };
    if (i < text.size() && IsDigit(text[i]) && !number(f.width)) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!number(f.precision)) return false;
    }
    // Length prefixes say nothing here: every number argument is 64-bit.
    for (std::string_view prefix : {"I64", "I32", "ll", "hh", "l", "h"}) {
        if (text.substr(i, prefix.size()) == prefix) {
            i += prefix.size();
            break;
        }
    }
    if (i + 1 != text.size()) return false;
    char c = text[i];
    if (std::string_view("diuxXos").find(c) == std::string_view::npos) return false;
    f.conversion = c;
    return true;
}

std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The first `chars` characters of a UTF-8 text.
std::string_view Utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

// Text with precision (characters kept) and width (padding with blanks),
// counted in characters rather than bytes so that Japanese text lines up.
void AppendText(std::string& out, std::string_view text, const InsertFormat& f) {
    if (f.precision >= 0) text = Utf8Prefix(text, static_cast<std::size_t>(f.precision));
    std::size_t len = Utf8Length(text);
    std::size_t pad = f.width > 0 && static_cast<std::size_t>(f.width) > len ? f.width - len : 0;
    if (!f.left) out.append(pad, ' ');
    out += text;
    if (f.left) out.append(pad, ' ');
}

// A number through snprintf. The format is built only from parsed flags, a
// bounded width and precision and a known conversion, and the argument passed
// always has the type that conversion reads.
void AppendNumber(std::string& out, std::int64_t sv, std::uint64_t uv, bool isSigned, const InsertFormat& f) {
    char conv = f.conversion == 'i' ? 'd' : f.conversion;
    // A signed conversion of an unsigned value that does not fit is printed
    // unsigned; an unsigned conversion of a negative value shows its bits.
    if (conv == 'd' && !isSigned && uv > static_cast<std::uint64_t>(LLONG_MAX)) conv = 'u';
    const bool signedConv = conv == 'd';

    std::string fmt = "%";
    if (f.left) fmt += '-';
    if (signedConv && f.plus) fmt += '+';
    if (signedConv && f.space) fmt += ' ';
    if (!signedConv && conv != 'u' && f.alt) fmt += '#';
    if (f.zero) fmt += '0';
    if (f.width >= 0) fmt += std::to_string(f.width);
    if (f.precision >= 0) fmt += "." + std::to_string(f.precision);
    fmt += "ll";
    fmt += conv;

    char buf[1100]; // widths and precisions stop at 999
    int n;
    if (signedConv) {
        long long v = isSigned ? static_cast<long long>(sv) : static_cast<long long>(uv);
        n = std::snprintf(buf, sizeof buf, fmt.c_str(), v);
    } else {
        unsigned long long v = isSigned ? static_cast<unsigned long long>(sv) : static_cast<unsigned long long>(uv);
        n = std::snprintf(buf, sizeof buf, fmt.c_str(), v);
    }
    if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

void AppendInsert(std::string& out, const MessageArg* arg, const InsertFormat* f) {
    if (!arg) return; // not supplied: nothing is inserted
    const auto& v = arg->value();
    InsertFormat plain;
    if (const auto* text = std::get_if<std::string_view>(&v)) {
        AppendText(out, *text, f ? *f : plain);
        return;
    }
    const bool isSigned = std::holds_alternative<std::int64_t>(v);
    const std::int64_t sv = isSigned ? std::get<std::int64_t>(v) : 0;
    const std::uint64_t uv = isSigned ? 0 : std::get<std::uint64_t>(v);
    if (!f) {
        out += isSigned ? std::to_string(sv) : std::to_string(uv);
    } else if (f->conversion == 's') {
        AppendText(out, isSigned ? std::to_string(sv) : std::to_string(uv), *f);
    } else {
        AppendNumber(out, sv, uv, isSigned, *f);
    }
}

} // namespace

bool FormatMessagePattern(std::string_view pattern, std::span<const MessageArg> args, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < pattern.size()) {
        std::size_t pct = pattern.find('%', i);
        if (pct == std::string_view::npos) {
            out += pattern.substr(i);
            break;
        }
        out += pattern.substr(i, pct - i);
        i = pct + 1;
        if (i >= pattern.size()) break; // a lone '%' at the end gives nothing
        const char c = pattern[i];
        if (c >= '1' && c <= '9') {
            std::size_t number = static_cast<std::size_t>(c - '0');
            ++i;
            if (i < pattern.size() && IsDigit(pattern[i]))
                number = number * 10 + static_cast<std::size_t>(pattern[i++] - '0');
            InsertFormat f;
            bool hasFormat = false;
            if (i < pattern.size() && pattern[i] == '!') {
                std::size_t close = pattern.find('!', i + 1);
                if (close == std::string_view::npos || !ParseInsertFormat(pattern.substr(i + 1, close - i - 1), f)) {
                    out.clear();
                    return false;
                }
                hasFormat = true;
                i = close + 1;
            }
            AppendInsert(out, number <= args.size() ? &args[number - 1] : nullptr, hasFormat ? &f : nullptr);
        } else if (c == '0') {
            break;
        } else {
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            ++i;
        }
        if (out.size() > kMaxMessageLength) {
            out.clear();
            return false;
        }
    }
    if (out.size() > kMaxMessageLength) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace os
