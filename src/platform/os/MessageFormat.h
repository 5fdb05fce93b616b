#pragma once
// The message formatter: fills message patterns from the language tables.
//
// Pattern syntax:
//   %1 ... %99     the argument of that number (at most two digits are read,
//                  so "%100" is argument 10 followed by "0"); as text by
//                  default, or with a format between '!' after the number:
//                  "%1!d!", "%2!5u!", "%3!08x!", "%4!-10s!" (flags - + space
//                  # 0, a width and a precision of up to three digits, and one
//                  of d i u x X o s; length prefixes l ll h I64 are accepted
//                  and ignored, every number being 64-bit)
//   %n             a line break ("\n")
//   %r, %t         a carriage return, a tab
//   %0             ends the message
//   %%             a percent sign; '%' before any other character gives that
//                  character ("%." → ".", "%!" → "!")
// An argument that was not supplied inserts nothing. Formatting a number as
// text ("!s!") prints it in decimal, and text with a number format prints the
// text with the width applied; nothing is ever read from the wrong type.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace os {

// One argument: a text (a view, valid during the call), a signed or an
// unsigned 64-bit number.
class MessageArg {
public:
    MessageArg(const char* text) : value_(std::string_view(text ? text : "")) {}
    MessageArg(std::string_view text) : value_(text) {}
    MessageArg(const std::string& text) : value_(std::string_view(text)) {}
    template<typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    MessageArg(T v) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<std::int64_t>(v);
        else
            value_ = static_cast<std::uint64_t>(v);
    }

    const std::variant<std::string_view, std::int64_t, std::uint64_t>& value() const { return value_; }

private:
    std::variant<std::string_view, std::int64_t, std::uint64_t> value_;
};

// The longest message the formatter produces; a longer result fails.
inline constexpr std::size_t kMaxMessageLength = 64 * 1024;

// Formats the pattern with the arguments (%1 is args[0]). False, with out
// emptied, when a format between '!' is malformed or the result would exceed
// kMaxMessageLength.
[[nodiscard]] bool FormatMessagePattern(std::string_view pattern, std::span<const MessageArg> args, std::string& out);

} // namespace os
