// The value formats: the date's pieces in the three orders and alignments,
// money in digit groups (the examples, the divisors, the largest amounts),
// integers, decimals and ratios, the colours of negative values, and text
// clipped to a box at the screen's edges.
#include "ContentsTestSupport.h"

#include "ui/contents/ValueFormats.h"

#include <limits>
#include <string>
#include "support/ThreadedSuites.h"

// Checks how dates, money and numbers become short texts with a position and an alignment. Each
// formatter fills a ValueTextPieces buffer that the caller owns and returns how many entries
// count; Pieces copies just those into values that can be compared and printed. CurrentLanguage,
// DateOrder and LanguageWidthFlag are globals that carry over from one call to the next, so the
// order of calls inside a test matters. The last test draws through the device and uses a draw
// recorder to see the viewport in force at that moment.
KV_THREADED_SUITE(ValueFormatsTest);

namespace kvtest {
namespace {

using ValueFormatsTest = ContentsTest;

struct Piece {
    std::u16string text;
    int x;
    int alignment;
    // Compares text, x and alignment, so a right text at a wrong place still fails.
    bool operator==(const Piece&) const = default;
};
// Lets a failed comparison print readable pieces; characters from 128 up, as in a Japanese month
// name, come out as a question mark.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    std::string ascii;
    for (char16_t c : p.text) ascii += c < 128 ? char(c) : '?';
    return os << "'" << ascii << "' at " << p.x << " (" << p.alignment << ")";
}
// Reads the first count entries and no more, since a reused buffer may still hold pieces of an
// earlier call. A count of 0 gives an empty list.
std::vector<Piece> Pieces(const ValueTextPieces& pieces, int count) {
    std::vector<Piece> out;
    for (int i = 0; i < count; ++i)
        out.push_back({pieces[size_t(i)].text, pieces[size_t(i)].x, pieces[size_t(i)].alignment});
    return out;
}

TEST_F(ValueFormatsTest, TheDateFollowsTheLanguagesOrder) {
    // 5 March 2010; a piece is 7 pixels per unit, the gaps 6.
    const std::u16string month = GetMonthName(3);
    // The name is read once, before the language changes, so the cases also expect the same month
    // text under every language listed. Its width is computed because the later pieces shift with
    // it.
    const int mw = 7 * int(month.size());
    struct Case {
        int language, order;
        std::vector<Piece> left; // alignment 0 at x 100
    };
    // Order 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. In order 1 the
    // year starts after the month, a gap of 6, the day's 14 and another 6, hence 100 + mw + 14 +
    // 12.
    const Case cases[] = {
        {0, 0, {{u"2010", 100, 0}, {month, 100 + 28 + 6, 0}, {u"05", 100 + 28 + mw + 12, 0}}},
        {1, 1, {{month, 100, 0}, {u"05", 100 + mw + 6, 0}, {u"2010", 100 + mw + 14 + 12, 0}}},
        {2, 2, {{u"05", 100, 0}, {month, 100 + 14 + 6, 0}, {u"2010", 100 + 14 + mw + 12, 0}}},
        {6, 2, {{u"05", 100, 0}, {month, 100 + 14 + 6, 0}, {u"2010", 100 + 14 + mw + 12, 0}}},
        {7, 0, {{u"2010", 100, 0}, {month, 100 + 28 + 6, 0}, {u"05", 100 + 28 + mw + 12, 0}}},
        {8, 0, {{u"2010", 100, 0}, {month, 100 + 28 + 6, 0}, {u"05", 100 + 28 + mw + 12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CurrentLanguage = c.language;
        ValueTextPieces p;
        // The inner call is an argument, so it has filled p before the body of Pieces reads it. It
        // also sets DateOrder from CurrentLanguage, which the next line checks.
        EXPECT_EQ(Pieces(p, DateTextPieces(2010, 3, 5, 100, AlignLeft, p)), c.left);
        EXPECT_EQ(DateOrder, c.order);
    }
    CurrentLanguage = 0;
    ValueTextPieces p;
    // Right: the last piece ends at x, the middle one starts before it.
    EXPECT_EQ(Pieces(p, DateTextPieces(2010, 3, 5, 200, AlignRight, p)),
        (std::vector<Piece>{{u"05", 200, 2}, {month, 200 - 14 - mw - 6, 0}, {u"2010", 200 - 14 - mw - 12, 2}}));
    // Centred: the whole date with its gaps.
    const int x0 = 200 - (28 + mw + 14 + 12) / 2;
    // The total is halved and the pieces then run from x0 as left-aligned text, so each reports
    // alignment 0 although the date was asked for centred. The month's 34 is the year's 28 plus
    // one gap.
    EXPECT_EQ(Pieces(p, DateTextPieces(2010, 3, 5, 200, AlignCentre, p)),
        (std::vector<Piece>{{u"2010", x0, 0}, {month, x0 + 34, 0}, {u"05", x0 + 28 + mw + 12, 0}}));
    // 3 is none of the three alignments and yields no pieces.
    EXPECT_EQ(DateTextPieces(2010, 3, 5, 200, 3, p), 0);
}

TEST_F(ValueFormatsTest, ADateOutOfRangeIsMended) {
    ValueTextPieces p;
    // Puts a known order in the global, so the check after the two dash results can tell whether
    // they touched it.
    DateOrder = 2;
    EXPECT_EQ(Pieces(p, DateTextPieces(0, 3, 5, 50, AlignRight, p)), (std::vector<Piece>{{u"-", 50, 2}}));
    EXPECT_EQ(Pieces(p, DateTextPieces(-4, 3, 5, 50, AlignCentre, p)), (std::vector<Piece>{{u"-", 50, 1}}));
    EXPECT_EQ(DateOrder, 2); // a year 0 leaves the order alone
    // Month 13 and day 0 both become 1. Reading the month at index 1 and the day at index 2 holds
    // for the year-first order only, so this call must run under a language that gives it.
    ASSERT_EQ(DateTextPieces(2001, 13, 0, 0, AlignLeft, p), 3);
    EXPECT_EQ(std::u16string(p[1].text), std::u16string(GetMonthName(1)));
    EXPECT_EQ(std::u16string(p[2].text), u"01");
}

TEST_F(ValueFormatsTest, MoneyIsDrawnInDigitGroupsRightToLeft) {
    struct Case {
        const char* what;
        std::int64_t amount;
        int divisor, group;
        std::vector<Piece> pieces; // right-aligned, x 300
    };
    // Its magnitude is one more than kMax, so it cannot be negated in 64 bits; the last groups,
    // 5808 and 5807, show the difference.
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The lowest group comes first and the head, with a minus or a space, last; x falls by 25 per
    // group of three and 33 per group of four. 1,234,567 by four leaves 4567 at 300 and 123 at
    // 267. The divisor applies first and truncates towards zero, so -99 by 100 is a plain 0
    // without a sign.
    const Case cases[] = {
        {"groups of three", 1'234'567, 1, 3, {{u",567", 300, 2}, {u",234", 275, 2}, {u" 1", 250, 2}}},
        {"groups of four", 1'234'567, 1, 4, {{u",4567", 300, 2}, {u" 123", 267, 2}}},
        {"zero", 0, 1, 4, {{u" 0", 300, 2}}},
        {"below one unit", -99, 100, 4, {{u" 0", 300, 2}}},
        {"negative", -50'000, 1, 4, {{u",0000", 300, 2}, {u"-5", 267, 2}}},
        {"a million by three", 1'000'000, 1, 3, {{u",000", 300, 2}, {u",000", 275, 2}, {u" 1", 250, 2}}},
        {"divided by 100", 123'456, 100, 3, {{u",234", 300, 2}, {u" 1", 275, 2}}},
        {"any size but 3 is four", 12'345, 1, 7, {{u",2345", 300, 2}, {u" 1", 267, 2}}},
        {"10^16 by four", 10'000'000'000'000'000, 1, 4,
            {{u",0000", 300, 2}, {u",0000", 267, 2}, {u",0000", 234, 2}, {u",0000", 201, 2}, {u" 1", 168, 2}}},
        {"-10^16 by four", -10'000'000'000'000'000, 1, 4,
            {{u",0000", 300, 2}, {u",0000", 267, 2}, {u",0000", 234, 2}, {u",0000", 201, 2}, {u"-1", 168, 2}}},
        {"the most negative by four", kMin, 1, 4,
            {{u",5808", 300, 2}, {u",5477", 267, 2}, {u",0368", 234, 2}, {u",3372", 201, 2}, {u"-922", 168, 2}}},
        {"the largest by four", kMax, 1, 4,
            {{u",5807", 300, 2}, {u",5477", 267, 2}, {u",0368", 234, 2}, {u",3372", 201, 2}, {u" 922", 168, 2}}},
        {"10^18 by three: six groups, no head", 1'000'000'000'000'000'000, 1, 3,
            {{u",000", 300, 2}, {u",000", 275, 2}, {u",000", 250, 2}, {u",000", 225, 2}, {u",000", 200, 2},
                {u",000", 175, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueTextPieces p;
        EXPECT_EQ(Pieces(p, MoneyTextPieces(c.amount, c.divisor, c.group, 300, p)), c.pieces);
    }
}

TEST_F(ValueFormatsTest, NumbersRatiosAndDecimalsFormatAsPrintf) {
    ValueTextPieces p;
    // Any count but one turns into a question mark, so a wrong number of pieces fails the text
    // comparison too.
    const auto one = [&](int count) { return count == 1 ? std::u16string(p[0].text) : u"?"; };
    // The second argument picks the format: 2 pads to two digits with zeros, 0 keeps a space where
    // the minus would go, 1 writes the bare number.
    EXPECT_EQ(one(Int64TextPieces(5, 2, 0, AlignLeft, p)), u"05");
    EXPECT_EQ(one(Int64TextPieces(5, 0, 0, AlignLeft, p)), u" 5");
    EXPECT_EQ(one(Int64TextPieces(-5, 0, 0, AlignLeft, p)), u"-5");
    EXPECT_EQ(one(Int64TextPieces(7, 1, 0, AlignLeft, p)), u"7");
    EXPECT_EQ(
        one(Int64TextPieces(std::numeric_limits<std::int64_t>::min(), 0, 0, AlignLeft, p)), u"-9223372036854775808");
    // Here 10 gives one decimal place and 1 gives two.
    EXPECT_EQ(one(DecimalTextPieces(2.5f, 10, 0, p)), u"2.5");
    EXPECT_EQ(one(DecimalTextPieces(-2.5f, 1, 0, p)), u"-2.50");
    // 250 / 10,000 is 0.025, shown as 2.50; the third argument adds the percent sign. Dashes
    // replace the number once it reaches 10,000 either way, as 100 / 1 does.
    EXPECT_EQ(one(RatioTextPieces(250, 10'000, 1, 0, p)), u"2.50%");
    EXPECT_EQ(one(RatioTextPieces(3, 0, 1, 0, p)), u"300.00%");    // denominator 0 divides by 1
    EXPECT_EQ(one(RatioTextPieces(3, -4, 0, 0, p)), u"300.00");    // as does a negative one
    EXPECT_EQ(one(RatioTextPieces(100, 1, 1, 0, p)), u"----.--%"); // exactly 10,000
    EXPECT_EQ(one(RatioTextPieces(-100, 1, 0, 0, p)), u"----.--");
    EXPECT_EQ(p[0].alignment, AlignRight);
}

TEST_F(ValueFormatsTest, NegativeValuesTurnTheirColumnsColour) {
    struct Case {
        std::uint32_t given, money, decimal;
    };
    // Money and decimals part ways on the first three colours and agree on the last two. 0xFF9944
    // is its own negative money colour, so applying that change twice does no harm.
    const Case cases[] = {
        {0x77BBFF, 0xFF9944, 0xE00000},
        {0xEEEEEE, 0xFF9944, 0xE00000},
        {0xFF9944, 0xFF9944, 0xE00000},
        {0xE8F0FF, 0xFFB86C, 0xFFB86C},
        {0x101820, 0xE00000, 0xE00000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NegativeValueColour(c.given), c.money) << std::hex << c.given;
        EXPECT_EQ(NegativeDecimalColour(c.given), c.decimal) << std::hex << c.given;
    }
}

TEST_F(ValueFormatsTest, LanguageFlagsFollowTheLanguage) {
    const int order[] = {0, 1, 2, 2, 2, 2, 2, 0, 0};
    const int width[] = {0, 1, 1, 1, 1, 1, 1, 0, 0};
    for (int language = 0; language < 9; ++language) {
        SetDateOrderForLanguage(language);
        EXPECT_EQ(DateOrder, order[language]) << language;
        // The flag is both returned and stored, and the two must agree.
        EXPECT_EQ(SetLanguageWidthFlag(language), width[language]) << language;
        EXPECT_EQ(LanguageWidthFlag, width[language]) << language;
    }
    SetDateOrderForLanguage(-1);
    EXPECT_EQ(DateOrder, 0);
}

TEST_F(ValueFormatsTest, ClippedTextKeepsToItsBoxAndTheScreen) {
    FontSetScope fonts;
    gpu::Device& d = engine_.device();
    // A known starting viewport, which every draw below has to put back.
    const gpu::Viewport full{0, 0, kTargetWidth, kTargetHeight, 0.0f, 1.0f};
    ASSERT_TRUE(gpu::Succeeded(d.SetViewport(full)));
    struct Case {
        const char* what;
        int left, right, top, bottom;
        bool drawn;
        gpu::Viewport want; // the viewport the text is drawn in
    };
    // Box edges are inclusive: 10 to 60 is 51 wide. A box from 300 to 600 keeps columns 300 to
    // 319, so 20. With its top at 20 the box opens up to row 0, and rows 0 to 80 make 81.
    const Case cases[] = {
        {"inside", 10, 60, 60, 80, true, {10, 60, 51, 21, 0.0f, 1.0f}},
        {"past the right edge: cut", 300, 600, 60, 80, true, {300, 60, 20, 21, 0.0f, 1.0f}},
        {"past the bottom: cut", 10, 60, 220, 500, true, {10, 220, 51, 20, 0.0f, 1.0f}},
        {"under the main bar: from the screen top", 10, 60, 20, 80, true, {10, 0, 51, 81, 0.0f, 1.0f}},
        {"left of the client", -90, -1, 60, 80, false, {}},
        {"below the client", 10, 60, 240, 250, false, {}},
        {"above the screen", 10, 60, -30, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<gpu::Viewport> seen;
        // The viewport is read during the draw because it is restored afterwards; asking later
        // would show the full one.
        SetScreenDrawRecorder([&](const ScreenDrawCall&) {
            gpu::Viewport v;
            (void)d.GetViewport(v);
            seen.push_back(v);
        });
        DrawTextClipped(c.left, c.right, c.top, c.bottom, c.left, c.top, u"ab", 0, 2, 255, 0xFFFFFF);
        // The recorder refers to this round's local list, so it is removed before the list goes
        // away and before an ASSERT can leave the test.
        SetScreenDrawRecorder(nullptr);
        if (c.drawn) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], c.want);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        gpu::Viewport after;
        ASSERT_TRUE(gpu::Succeeded(d.GetViewport(after)));
        // Holds for the boxes that draw nothing as well.
        EXPECT_EQ(after, full);
    }
}

} // namespace
} // namespace kvtest
