// Eased ramps of integers.
#include "world/EaseRamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Checks integer ramps from one value to another, both as finished output of EaseRamp and through
// its two building steps. FillLinearRamp spreads a distance evenly over the samples, and
// ApplyEasing bends it by squaring: a positive k starts slowly, a negative k starts fast, and the
// size of k is the number of passes. Divisions drop the remainder, which the expected values
// depend on. Outputs are filled beforehand with this marker, a value outside the expected results,
// so a skipped or wrongly written element shows up.
constexpr std::int32_t kUnwritten = -777;

TEST(EaseRampTest, KnownRamps) {
    struct Case {
        const char* name;
        int k, a, c, n;
        std::vector<std::pair<int, std::int32_t>> expected; // (index, value)
    };
    // For the slope heights, index 48 of 96 is 48 * 48 / 95 = 24 on the straight ramp, and easing
    // gives 24 * 24 / 48 = 12. In the falling case the distance covered at index 1 is 5, eased to
    // 10 - 25 / 10 = 8, which leaves 10 - 8 = 2.
    const Case cases[] = {
        {"slope heights", 1, 0, 48, 96, {{0, 0}, {48, 12}, {95, 48}}}, {"flat", 1, 5, 5, 10, {{0, 5}, {4, 5}, {9, 5}}},
        {"flat eased back", -1, 5, 5, 4, {{0, 5}, {3, 5}}}, {"falling", -1, 10, 0, 3, {{0, 10}, {1, 2}, {2, 0}}},
        {"rising fast start", -1, 0, 10, 3, {{0, 0}, {1, 8}, {2, 10}}},
        {"linear", 0, 0, 40, 5, {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}},
        {"falling linear", 0, 40, 0, 5, {{0, 40}, {1, 30}, {2, 20}, {3, 10}, {4, 0}}},
        {"twice eased", 2, 0, 100, 3, {{0, 0}, {1, 6}, {2, 100}}}, // 50 -> 25 -> 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> out(std::size_t(c.n), kUnwritten);
        EXPECT_TRUE(EaseRamp(c.k, c.a, c.c, c.n, out));
        for (const auto& [i, v] : c.expected) EXPECT_EQ(out[std::size_t(i)], v) << "index " << i;
    }
}

// Easing keeps its character in both directions of travel: with k = 1 the
// value changes slowly first, so half-way along less than half of the change
// is done, whether the ramp rises or falls; k = -1 does the reverse.
TEST(EaseRampTest, EasingShapesBothDirectionsAlike) {
    struct Case {
        int k, a, c;
        bool slowStart;
    };
    const Case cases[] = {{1, 0, 240, true}, {1, 240, 0, true}, {-1, 0, 240, false}, {-1, 240, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " " << c.a << "->" << c.c);
        // With 61 samples index 30 is the exact middle, where a straight ramp would have covered
        // 120 of the 240. One slow-start pass gives 120 * 120 / 240 = 60, and one fast-start pass
        // gives 240 - 60 = 180.
        std::vector<std::int32_t> out(61);
        ASSERT_TRUE(EaseRamp(c.k, c.a, c.c, 61, out));
        EXPECT_EQ(out.front(), c.a);
        EXPECT_EQ(out.back(), c.c);
        for (std::size_t i = 1; i < out.size(); ++i)
            ASSERT_TRUE(c.c > c.a ? out[i] >= out[i - 1] : out[i] <= out[i - 1]) << i;
        // Taking the distance from the start value lets rising and falling ramps share the same
        // comparison.
        const int halfDone = std::abs(out[30] - c.a);
        if (c.slowStart)
            EXPECT_LT(halfDone, 120);
        else
            EXPECT_GT(halfDone, 120);
    }
}

TEST(EaseRampTest, StrideLeavesTheGapsAlone) {
    std::vector<std::int32_t> out(9, kUnwritten);
    // Three samples at stride 4 land on indexes 0, 4 and 8, so nine elements are just enough: (3 -
    // 1) * 4 + 1.
    ASSERT_TRUE(EaseRamp(0, 0, 20, 3, out, 4));
    const std::vector<std::int32_t> expected = {
        0, kUnwritten, kUnwritten, kUnwritten, 10, kUnwritten, kUnwritten, kUnwritten, 20};
    EXPECT_EQ(out, expected);
}

TEST(EaseRampTest, NothingWrittenWhenItCannotBeDone) {
    struct Case {
        const char* name;
        int n;
        std::size_t outSize;
        std::size_t stride;
    };
    // A ramp needs at least three samples, a stride above zero and room for its last sample. Four
    // samples at stride 3 end at index 9, one past an output of nine elements.
    const Case cases[] = {
        {"two samples", 2, 10, 1},
        {"no samples", 0, 10, 1},
        {"negative count", -5, 10, 1},
        {"output too short", 11, 10, 1},
        {"stride runs past the end", 4, 9, 3},
        {"zero stride", 4, 10, 0},
        {"empty output", 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> out(c.outSize, kUnwritten);
        EXPECT_FALSE(EaseRamp(1, 0, 48, c.n, out, c.stride));
        // A refusal must come before the first write, so the output is compared whole.
        EXPECT_EQ(out, std::vector<std::int32_t>(c.outSize, kUnwritten));
    }
}

// More samples than any caller uses today, and a range as wide as int32 allows.
TEST(EaseRampTest, LargeCountsAndFullRangeStayExact) {
    // The distance between these limits is 4294967295, too wide for int32, and its square is too
    // large for a signed 64-bit integer though it fits an unsigned one. A wrapped product would
    // break the order of the samples, which the loops below check.
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    for (int k : {-3, -1, 1, 3}) {
        SCOPED_TRACE(k);
        std::vector<std::int32_t> out(1000);
        ASSERT_TRUE(EaseRamp(k, lo, hi, 1000, out));
        EXPECT_EQ(out.front(), lo);
        EXPECT_EQ(out.back(), hi);
        for (std::size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i - 1], out[i]);
        ASSERT_TRUE(EaseRamp(k, hi, lo, 1000, out));
        EXPECT_EQ(out.front(), hi);
        EXPECT_EQ(out.back(), lo);
    }
}

TEST(EaseRampTest, LinearFillAndEasingSteps) {
    std::vector<std::int32_t> t(3);
    FillLinearRamp(t, 10);
    EXPECT_EQ(t, (std::vector<std::int32_t>{0, 5, 10}));
    ApplyEasing(t, 1, 10);
    EXPECT_EQ(t, (std::vector<std::int32_t>{0, 2, 10}));

    std::vector<std::int32_t> u = {0, 5, 10};
    ApplyEasing(u, -1, 10); // 10 - 25 / 10
    EXPECT_EQ(u, (std::vector<std::int32_t>{0, 8, 10}));

    std::vector<std::int32_t> v = {0, 7, 10};
    // Easing divides by the range, so a range of 0 has to return early. With k = 0 there are no
    // passes to run.
    ApplyEasing(v, 1, 0); // no range: unchanged
    ApplyEasing(v, 0, 10);
    EXPECT_EQ(v, (std::vector<std::int32_t>{0, 7, 10}));

    // Two entries are both end points, so there is nothing between them to bend.
    std::vector<std::int32_t> two = {3, 7};
    ApplyEasing(two, 1, 10); // two entries: unchanged
    EXPECT_EQ(two, (std::vector<std::int32_t>{3, 7}));

    // The ramp divides by the entry count less one, which would be 0 here.
    std::vector<std::int32_t> one = {9};
    FillLinearRamp(one, 10); // fewer than two entries: unchanged
    EXPECT_EQ(one, std::vector<std::int32_t>{9});

    // The values are i * 7 / 4, giving 1, 3, 5 and 7. Adding up a rounded step of 7 / 4 = 1 would
    // end at 4 and miss the target.
    std::vector<std::int32_t> five(5);
    FillLinearRamp(five, 7); // integer division of the running product
    EXPECT_EQ(five, (std::vector<std::int32_t>{0, 1, 3, 5, 7}));
}

} // namespace
