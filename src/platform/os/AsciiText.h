#pragma once
// ASCII case folding, as file names, ini sections and keys and version
// string names compare here: only the letters A-Z fold; every other byte
// (UTF-8 included) compares exactly. And the one trim the readers share,
// each with the blanks its file format allows.
#include <string_view>

namespace os {

constexpr char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

constexpr bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The blank sets the readers trim.
inline constexpr std::string_view kSpaceTab = " \t";
inline constexpr std::string_view kLineBlanks = " \t\r";
inline constexpr std::string_view kIniBlanks = " \t\r\v\f";
inline constexpr std::string_view kAllBlanks = " \t\r\n\v\f";

// The text without the given blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view s, std::string_view blanks) {
    while (!s.empty() && blanks.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    while (!s.empty() && blanks.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
    return s;
}

} // namespace os
