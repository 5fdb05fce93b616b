#pragma once
// Conversions between the text encodings the game meets: UTF-8 (the game's
// own strings), UTF-16 little-endian (texts stored in saved games and the
// language files) and the program's ANSI code page (Shift-JIS, code page 932),
// in which files of older versions hold their texts.
//
// Every conversion is total: malformed input becomes U+FFFD (one per bad
// sequence) instead of failing, so a damaged file yields a readable text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace os {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The UTF-16 text in a fixed field of code units: it ends at the first zero or
// at the end of the field, whichever comes first.
std::u16string_view Utf16FieldText(std::span<const char16_t> field);

// Reads a little-endian UTF-16 text from bytes: up to the first zero unit or
// the end of the bytes (an odd last byte is ignored).
std::u16string Utf16FromBytes(std::span<const std::uint8_t> bytes);

// Converts a text in the ANSI code page (up to its first zero byte or the end
// of the bytes) to UTF-16.
std::u16string AnsiToUtf16(std::span<const std::uint8_t> bytes);

// Number of UTF-16 code units of a UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);

} // namespace os
