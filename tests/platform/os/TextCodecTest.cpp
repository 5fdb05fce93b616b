/*
 * Checks the conversions between UTF-8, UTF-16 and the ANSI code page, including damaged input,
 * which yields U+FFFD instead of an error, and fixed-size fields that end at a zero.
 */
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextCodec, Utf8AndUtf16RoundTrip) {
    const std::string texts[] = {"", "abc", "保存が終了しました。", "Größe", "\xF0\x9F\x9A\x82 train"};
    for (const auto& t : texts) EXPECT_EQ(os::Utf16ToUtf8(os::Utf8ToUtf16(t)), t) << t;
    EXPECT_EQ(os::Utf8ToUtf16("\xF0\x9F\x9A\x82").size(), 2u); // a surrogate pair
    EXPECT_EQ(os::Utf16Length("日本abc"), 5u);
}

TEST(TextCodec, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because "\xFFb" would be read as one long hex escape.
    EXPECT_EQ(os::Utf8ToUtf16("a\xFF"
                              "b"),
        u"a\uFFFDb");
    EXPECT_EQ(os::Utf8ToUtf16("a\xE3\x81"), u"a\uFFFD");                             // cut short
    EXPECT_EQ(os::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD");                               // overlong
    EXPECT_EQ(os::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(TextCodec, FieldsEndAtTheFirstZeroOrTheirEnd) {
    const char16_t field[4] = {u'a', u'b', 0, u'c'};
    EXPECT_EQ(os::Utf16FieldText(field), u"ab");
    const char16_t full[2] = {u'x', u'y'};
    EXPECT_EQ(os::Utf16FieldText(full), u"xy");
    // Byte pairs with the low byte first; the zero pair ends the text, so the x is dropped.
    const std::vector<std::uint8_t> bytes = {'h', 0, 'i', 0, 0, 0, 'x', 0};
    EXPECT_EQ(os::Utf16FromBytes(bytes), u"hi");
    // The last byte has no partner and is ignored.
    const std::vector<std::uint8_t> odd = {'h', 0, 'i'};
    EXPECT_EQ(os::Utf16FromBytes(odd), u"h");
}

TEST(TextCodec, AnsiCodePageIsShiftJis) {
    // Two double-byte characters, then A; the zero byte ends the text before z.
    const std::vector<std::uint8_t> nihon = {0x93, 0xFA, 0x96, 0x7B, 'A', 0, 'z'};
    EXPECT_EQ(os::AnsiToUtf16(nihon), u"日本A");
    const std::vector<std::uint8_t> cut = {'A', 0x93};
    EXPECT_EQ(os::AnsiToUtf16(cut), u"A\uFFFD");
    EXPECT_EQ(os::AnsiToUtf16({}), u"");
}

} // namespace
