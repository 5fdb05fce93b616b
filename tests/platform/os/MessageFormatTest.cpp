/*
 * Drives os::FormatMessagePattern through a small wrapper that hands back the output string and,
 * on request, the success flag. One table covers patterns that must format: numbered inserts,
 * percent escapes and printf-style formats between exclamation marks. A second list covers
 * patterns that must be refused, and a last test covers the limit on the whole message. A refusal
 * is expected to empty the output as well as return false.
 */
#include "platform/os/MessageFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The output starts as "junk", so a call that left it alone or appended to it would show up as a
// mismatch.
std::string Format(std::string_view pattern, std::vector<os::MessageArg> args, bool* ok = nullptr) {
    std::string out = "junk";
    bool r = os::FormatMessagePattern(pattern, args, out);
    if (ok) *ok = r;
    return out;
}

TEST(MessageFormat, FormatsPatterns) {
    const std::string name = "東京";
    struct Case {
        const char* pattern;
        // The argument's own type decides how it prints: -1 under !d! gives -1, but UINT64_MAX
        // under !d! still gives 18446744073709551615. Under !x!, -1 gives sixteen f digits, as
        // values are held in 64 bits.
        std::vector<os::MessageArg> args;
        const char* expected;
    } cases[] = {
        {"plain text", {}, "plain text"},
        {"%1 を終了してよろしいですか？", {name}, "東京 を終了してよろしいですか？"},
        {"%2, %1", {"a", "b"}, "b, a"},
        {"%1%1", {"x"}, "xx"},
        {"line%nbreak", {}, "line\nbreak"},
        {"100%% sure", {}, "100% sure"},
        {"%r%t", {}, "\r\t"},
        {"stop%0 never shown", {}, "stop"},
        {"%. and %! and %x", {}, ". and ! and x"},
        {"trailing %", {}, "trailing "},
        // Inserts that were not supplied are empty.
        {"[%1][%2][%99]", {"only"}, "[only][][]"},
        {"[%1]", {}, "[]"},
        // Two digits at most: "%100" is %10 followed by "0".
        {"%100", {1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten0"},
        {"%100", {"one"}, "0"},
        {"%12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "twelve"}, "twelve"},
        // Numbers without a format print in decimal.
        {"%1 %2", {-5, 7u}, "-5 7"},
        {"%1", {UINT64_MAX}, "18446744073709551615"},
        // Printf-style formats.
        {"%1!d! files", {42}, "42 files"},
        {"%1!u!", {4000000000u}, "4000000000"},
        {"%1!x!", {255}, "ff"},
        {"%1!X!", {255}, "FF"},
        {"%1!08x!", {0xbeef}, "0000beef"},
        {"%1!#x!", {255}, "0xff"},
        {"%1!5d!|", {42}, "   42|"},
        {"%1!-5d!|", {42}, "42   |"},
        {"%1!+d!", {42}, "+42"},
        {"%1!.3d!", {7}, "007"},
        {"%1!o!", {8}, "10"},
        {"%1!ld! %2!I64u! %3!hd!", {1, 2u, 3}, "1 2 3"},
        {"%1!d!", {-1}, "-1"},
        {"%1!x!", {-1}, "ffffffffffffffff"},
        {"%1!d!", {UINT64_MAX}, "18446744073709551615"},
        {"%1!s!", {"text"}, "text"},
        {"%1!6s!|", {"ab"}, "    ab|"},
        {"%1!-6s!|", {"ab"}, "ab    |"},
        {"%1!.2s!", {"abcdef"}, "ab"},
        // Widths and precisions count characters, not bytes.
        {"%1!4s!|", {"駅"}, "   駅|"},
        {"%1!.1s!", {"駅名"}, "駅"},
        // Mismatched types never read the wrong thing.
        {"%1!s!", {12}, "12"},
        {"%1!5d!", {"ab"}, "   ab"},
        {"%1!d!", {static_cast<const char*>(nullptr)}, ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Format(c.pattern, c.args, &ok), c.expected) << c.pattern;
        EXPECT_TRUE(ok) << c.pattern;
    }
}

TEST(MessageFormat, RefusesMalformedFormats) {
    // A valid insert is supplied for these, so the refusal comes from the format text: no closing
    // mark, no conversion, an unsupported conversion, a width of four digits, or a width taken
    // from an argument.
    for (const char* pattern : {"%1!", "%1!d", "%1!!", "%1!q!", "%1!5!", "%1!dd!", "%1!%n!", "%1!1234d!", "%1!.1234d!",
             "%1!n!", "%1!c!", "%1!ls s!", "%1!*d!"}) {
        bool ok = true;
        EXPECT_EQ(Format(pattern, {7}, &ok), "") << pattern;
        EXPECT_FALSE(ok) << pattern;
    }
}

TEST(MessageFormat, BoundsTheResult) {
    // Each insert may be wide, but the message as a whole has a limit.
    std::string pattern;
    // A hundred inserts of 999 characters ask for 99,900 in total, which is too long, while a
    // single one passes below.
    for (int i = 0; i < 100; ++i) pattern += "%1!999d!";
    bool ok = true;
    EXPECT_EQ(Format(pattern, {1}, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Format("%1!999d!", {1}, &ok).size(), 999u);
    EXPECT_TRUE(ok);
}

} // namespace
