// Text widths in half-width units.
#include "ui/TextWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(TextWidthTest, AsciiCountsOneAndEveryOtherUnitTwo) {
    struct Case {
        const char16_t* text;
        int32_t count;
        int32_t width;
    };
    const Case cases[] = {
        {u"ABC", 3, 3},
        {u"東京駅", 3, 6},
        {u"Aあ", 2, 3},
        {u"ABC", 2, 2},        // only the counted units
        {u"\U0001F683", 2, 4}, // a surrogate pair: two units of 2
        {u"\u007F\u0080", 2, 3},
        {u"ABC", 0, 0},
        {u"ABC", -1, 0},
        {u"A\0B", 3, 3}, // no terminator is looked for
        {nullptr, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetTextDisplayWidth(c.count, c.text), c.width) << c.count;
}

TEST(TextWidthTest, LengthStopsAtTheTerminatorOrTheLimit) {
    struct Case {
        const char16_t* text;
        uint32_t limit;
        uint32_t length;
    };
    const Case cases[] = {
        {u"ABCDE", 10, 5},
        {u"ABCDE", 3, 3},
        {u"ABCDE", 0, 0},
        {u"", 10, 0},
        {u"あい", 0xFFFFFFFFu, 2}, // the limit is compared unsigned
        {nullptr, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetTextLength(c.text, c.limit), c.length) << c.limit;
}

} // namespace
