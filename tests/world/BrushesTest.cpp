// Cone brushes on value grids, the chaotic hash and the fixed-seed shuffle.
#include "world/Brushes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Copies brush k's weights, stored row by row, into a vector of side * side values, so whole
// patterns can be compared or summed. k is not checked here and must lie in 0..kBrushCount - 1.
std::vector<int> BrushWeightsOf(int k) {
    const BrushRecord& b = BrushTable[std::size_t(k)];
    return std::vector<int>(b.weights, b.weights + b.side * b.side);
}

// Each side is odd, so a brush has a single middle cell, at (side - 1) / 2 counted from zero: side
// 3 gives 1, side 65 gives 32.
TEST(BrushesTest, SidesAndCentres) {
    const int sides[kBrushCount] = {3, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 65};
    for (int k = 0; k < kBrushCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(BrushTable[std::size_t(k)].side, sides[k]);
        EXPECT_EQ(BrushTable[std::size_t(k)].centre, (sides[k] - 1) / 2);
    }
}

TEST(BrushesTest, SmallBrushesHaveTheirExactPatterns) {
    const std::vector<int> brush0 = {0, 1, 0, /**/ 1, 2, 1, /**/ 0, 1, 0};
    const std::vector<int> brush1 = {0, 1, 1, 1, 0, /**/ 1, 2, 2, 2, 1, /**/ 1, 2, 3, 2, 1,
        /**/ 1, 2, 2, 2, 1, /**/ 0, 1, 1, 1, 0};
    EXPECT_EQ(BrushWeightsOf(0), brush0);
    EXPECT_EQ(BrushWeightsOf(1), brush1);
}

// Every brush is a cone on a disc: symmetric under the eight turns and
// mirrors, highest (h + 1) at the centre, reaching the middle of each edge
// with weight 1, never rising away from the centre, and empty in the corners.
TEST(BrushesTest, EveryBrushIsASymmetricCone) {
    for (int k = 0; k < kBrushCount; ++k) {
        SCOPED_TRACE(k);
        const BrushRecord& b = BrushTable[std::size_t(k)];
        const int s = b.side, h = b.centre;
        auto w = [&](int col, int row) { return int(b.weights[row * s + col]); };
        // The peak follows from the side: side 3 has h = 1 and peak 2, side 65 has h = 32 and peak
        // 33.
        EXPECT_EQ(w(h, h), h + 1);
        EXPECT_EQ(w(0, h), 1);
        EXPECT_EQ(w(s - 1, 0), 0);
        for (int row = 0; row < s; ++row)
            for (int col = 0; col < s; ++col) {
                const int v = w(col, row);
                // Left-right, top-bottom and diagonal mirrors generate all eight symmetries. That
                // is why one corner and one edge middle above stand for all four, and why the rise
                // towards the centre is tested only for col < h and row < h.
                ASSERT_EQ(v, w(s - 1 - col, row));
                ASSERT_EQ(v, w(col, s - 1 - row));
                ASSERT_EQ(v, w(row, col));
                if (col < h) {
                    ASSERT_LE(v, w(col + 1, row));
                }
                if (row < h) {
                    ASSERT_LE(v, w(col, row + 1));
                }
            }
    }
}

TEST(BrushesTest, BrushAtTheCornerAddsOnlyTheCellsOnTheGrid) {
    std::vector<std::int32_t> grid(16, 0);
    // The result is the brush's side, not the number of cells changed. Centred on cell (0, 0),
    // only the peak 2 and the 1s to its right and below land on the grid; the other two 1s fall
    // outside.
    EXPECT_EQ(AddBrushToGrid(0, grid, 4, 4, 0, 0), 3);
    const std::vector<std::int32_t> expected = {2, 1, 0, 0, /**/ 1, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0};
    EXPECT_EQ(grid, expected);
}

// A brush hanging over an edge or a corner (its centre on or off the grid)
// lands on the grid cell for cell where the brush lies over it, and nowhere
// else; one entirely off the grid changes nothing.
TEST(BrushesTest, BrushOverAnEdgeAddsItsWeightsOnlyWhereItLiesOnTheGrid) {
    constexpr int kW = 7, kH = 5, kK = 2; // side 9, centre 4
    const BrushRecord& b = BrushTable[kK];
    const std::vector<int> weights = BrushWeightsOf(kK);
    // The brush reaches 4 cells from its centre. At (-3, 2) its last two columns cover grid
    // columns 0 and 1; at (-4, -4) only its zero corner touches cell (0, 0); at (-5, 2) it is
    // wholly off. At (3, 2) it overhangs all four sides.
    const int at[][2] = {{0, 0}, {kW - 1, kH - 1}, {kW - 1, 0}, {0, kH - 1}, {-3, 2}, {kW + 2, 2}, {3, -4}, {3, kH + 3},
        {-4, -4}, {kW + 3, kH + 3}, {-5, 2}, {kW + 4, 2}, {3, kH + 4}, {3, 2}};
    for (const auto& [x, y] : at) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // A non-zero start shows that weights are added to what a cell holds instead of replacing
        // it.
        std::vector<std::int32_t> grid(kW * kH, 7);
        // The side comes back even when no cell of the brush lies on the grid.
        EXPECT_EQ(AddBrushToGrid(kK, grid, kW, kH, x, y), b.side);
        for (int gy = 0; gy < kH; ++gy)
            for (int gx = 0; gx < kW; ++gx) {
                // Turns a grid cell into the brush's own coordinates: for x = -3, grid column 0 is
                // brush column 0 + 3 + 4 = 7.
                const int col = gx - x + b.centre, row = gy - y + b.centre;
                const bool under = col >= 0 && col < b.side && row >= 0 && row < b.side;
                EXPECT_EQ(grid[std::size_t(gy * kW + gx)], 7 + (under ? weights[std::size_t(row * b.side + col)] : 0))
                    << gx << "," << gy;
            }
    }
}

TEST(BrushesTest, AddThenSubtractRestoresTheGrid) {
    struct Case {
        int k, w, h, x, y;
    };
    const Case cases[] = {
        {0, 4, 4, 0, 0},
        {1, 10, 7, 9, 6},
        {16, 256, 256, 128, 3},
        {16, 40, 30, -20, 50},
        {7, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        std::vector<std::int32_t> grid(std::size_t(c.w * c.h));
        // Every cell starts with a different value, negatives included, so a weight taken off the
        // wrong cell would show.
        std::iota(grid.begin(), grid.end(), -1000);
        const std::vector<std::int32_t> before = grid;
        const int side = BrushTable[std::size_t(c.k)].side;
        EXPECT_EQ(AddBrushToGrid(c.k, grid, c.w, c.h, c.x, c.y), side);
        EXPECT_EQ(SubtractBrushFromGrid(c.k, grid, c.w, c.h, c.x, c.y), side);
        EXPECT_EQ(grid, before);
    }
}

TEST(BrushesTest, BrushFullyInsideAddsItsWholeWeight) {
    std::vector<std::int32_t> grid(100 * 100, 0);
    AddBrushToGrid(5, grid, 100, 100, 50, 40);
    const std::vector<int> w = BrushWeightsOf(5);
    EXPECT_EQ(std::accumulate(grid.begin(), grid.end(), std::int64_t{0}), std::accumulate(w.begin(), w.end(), 0));
    EXPECT_EQ(grid[40 * 100 + 50], 11); // side 21: h + 1 at the centre
}

// A refused call returns 0, which no valid brush does, since the smallest side is 3.
TEST(BrushesTest, BadArgumentsLeaveTheGridAlone) {
    std::vector<std::int32_t> grid(16, 5);
    EXPECT_EQ(AddBrushToGrid(-1, grid, 4, 4, 1, 1), 0);
    EXPECT_EQ(AddBrushToGrid(kBrushCount, grid, 4, 4, 1, 1), 0);
    EXPECT_EQ(AddBrushToGrid(0, grid, 5, 4, 1, 1), 0); // grid smaller than w x h
    EXPECT_EQ(SubtractBrushFromGrid(0, grid, -4, 4, 1, 1), 0);
    EXPECT_EQ(grid, std::vector<std::int32_t>(16, 5));
}

TEST(ChaoticHashTest, ExactValuesOfTheFixedPoints) {
    struct Case {
        std::uint32_t seed;
        int range;
        int expected;
    };
    // The seed's low 16 bits are a fraction x of 65536, stepped by x -> 4x(1 - x). The result is
    // the final value's remainder by the range: 49152 stays at 3/4, and 49152 % 1000 = 152. A
    // range of zero or less gives 0.
    const Case cases[] = {
        {0, 1, 0},
        {0, 7, 0},
        {0, 65536, 0},
        {32768, 100, 0},               // 1/2 -> 1 -> 0 -> 0 ...
        {16384, 65536, 49152},         // 1/4 -> 3/4, a fixed point
        {49152, 1000, 152},            // 3/4 stays
        {16384 + 65536, 65536, 49152}, // only the low 16 bits count
        {32768 + 0x7FFF0000u, 9, 0},
        {12345, 0, 0}, // no range
        {12345, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(ChaoticHash(c.seed, c.range), c.expected);
    }
}

TEST(ChaoticHashTest, EverySeedStaysInRange) {
    for (std::uint32_t seed = 0; seed < 65536; ++seed) {
        const int v = ChaoticHash(seed, 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        // Adding 3 * 65536 leaves the low 16 bits as they were, so the hash must not change.
        ASSERT_EQ(ChaoticHash(seed + 65536 * 3, 7), v);
    }
}

// The generator computed the plain way, with 64-bit products.
std::int32_t ReferenceNext(std::int64_t& state) {
    // The state stays below 2^31 and the multiplier below 2^17, so the product fits in 64 bits.
    state = (state * 69621) % 2147483647;
    return std::int32_t(state);
}

TEST(ShuffleTest, GeneratorMatchesA64BitComputation) {
    // Includes both ends of the valid state range, 1 and 2147483646.
    const std::int32_t seeds[] = {kShuffleInitialSeed, 1, 2147483646, 30845, 69621};
    for (std::int32_t seed : seeds) {
        SCOPED_TRACE(seed);
        SetShuffleSeed(seed);
        std::int64_t reference = seed;
        for (int i = 0; i < 20000; ++i) {
            const std::int32_t v = NextShuffleRandom();
            ASSERT_EQ(v, ReferenceNext(reference));
            // Zero would be a trap: multiplied, it stays zero for good.
            ASSERT_GT(v, 0);
        }
        // The stored seed is simply the last number drawn.
        EXPECT_EQ(GetShuffleSeed(), std::int32_t(reference));
    }
    EXPECT_EQ(kShuffleInitialSeed, 123459876);
}

TEST(ShuffleTest, PerturbSwapsByTheGeneratorsDraws) {
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{37}, std::size_t{1000}}) {
        SCOPED_TRACE(n);
        std::vector<std::uint16_t> entries(n);
        std::iota(entries.begin(), entries.end(), std::uint16_t{0});
        std::vector<std::uint16_t> expected = entries;
        std::int64_t reference = kShuffleInitialSeed;
        // Five swaps per entry, two draws each, so n entries use 10n draws, even for n = 1 where
        // nothing can move.
        for (std::size_t s = 0; s < 5 * n; ++s) {
            // A draw is at most 2147483646, so the quotient stays below 1 and the index below n.
            // The two draws must stay separate statements in this order, because each advances the
            // state.
            const auto a = std::size_t(double(n) * (double(ReferenceNext(reference)) / 2147483647.0));
            const auto b = std::size_t(double(n) * (double(ReferenceNext(reference)) / 2147483647.0));
            std::swap(expected[a], expected[b]);
        }
        // The shuffle continues from the current state, so it must be seeded to match the
        // reference.
        SetShuffleSeed(kShuffleInitialSeed);
        RandomPerturbGrid(entries);
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(GetShuffleSeed(), std::int32_t(reference));
    }
}

TEST(ShuffleTest, PerturbOfNothingDrawsNothing) {
    SetShuffleSeed(777);
    RandomPerturbGrid({});
    EXPECT_EQ(GetShuffleSeed(), 777);
}

TEST(ShuffleTest, SeedsOutsideTheGeneratorsRangeAreBroughtIntoIt) {
    // Zero and 2147483647 are both zero modulo 2147483647 and would stick there; -5 would give
    // negative remainders.
    for (std::int32_t seed : {0, -5, 2147483647}) {
        SetShuffleSeed(seed);
        const std::int32_t s = GetShuffleSeed();
        EXPECT_GT(s, 0);
        EXPECT_LT(s, 2147483647);
        EXPECT_GT(NextShuffleRandom(), 0);
    }
}

} // namespace
