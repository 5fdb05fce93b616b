// The land: land cells from corner heights, slope repair, the dirty
// rectangle, view-turned reads, the stored block and the coast textures.
#include "TestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "support/CoastlineFile.h"
#include "support/GameFolder.h"

#include "world/Land.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(LandTest);

namespace {

using kvtest::CoastlineRow;

// A land made by Init in a game folder of its own, with the given coastline
// records. None stands for a coastline no cell reaches: an empty file is
// damaged, so it holds the one record of the top shape (all corners above
// the sea, never looked up).
class LandTest : public ::testing::Test {
protected:
    void WriteCoastline(std::vector<CoastlineRow> records) {
        if (records.empty()) records.push_back({kCoastlineMaxKey, 0, 0, 0});
        ASSERT_TRUE(kvtest::WriteFile(folder.Path("DATA/COASTLINE.DAT"), kvtest::CoastlineFileBytes(records)));
    }
    int InitLand(const std::vector<CoastlineRow>& records) {
        WriteCoastline(records);
        return land.Init();
    }
    void SetCorners(int x, int y, std::array<uint8_t, 4> c) {
        land.Height(x, y) = c[0];
        land.Height(x + 1, y) = c[1];
        land.Height(x + 1, y + 1) = c[2];
        land.Height(x, y + 1) = c[3];
    }

    kvtest::GameFolder folder{"land"};
    CLand land;
};

// Exact results of the cell computation for corner heights 0 to 3.
TEST(ComputeLandCell, CellBytesFromCornerHeights) {
    struct Case {
        std::array<uint8_t, 4> corners;
        int waterClass, ground, diagonal, sloped, shape, lowest, highest;
    };
    const Case cases[] = {
        // Ties keep the corner order, so on flat land corner 0 is the
        // highest and corner 3 the lowest.
        {{0, 0, 0, 0}, 1, 0, 0, 0, 0, 3, 0},
        {{4, 4, 4, 4}, 1, 1, 0, 0, 0, 3, 0}, // flat at level 1
        {{5, 5, 5, 5}, 1, 1, 0, 1, 1, 3, 0}, // flat, not at a whole level
        {{47, 47, 47, 47}, 4, 11, 0, 1, 1, 3, 0},
        {{48, 48, 48, 48}, 4, 12, 0, 0, 1, 3, 0}, // flat at the top: not shape 0
        {{8, 8, 8, 12}, 4, 2, 1, 1, 5, 2, 3},     // corner 3 raised
        {{7, 8, 8, 8}, 2, 1, 0, 1, 2, 0, 1},      // shore, corner 0 off
        {{8, 0, 0, 4}, 2, 0, 0, 1, 1, 2, 0},      // lower pair 1-2: (1 + 1) mod 2
        {{8, 12, 8, 4}, 2, 1, 1, 1, 1, 3, 1},     // lower pair 0-2: (0 + 1) mod 2
        {{12, 12, 8, 4}, 2, 1, 0, 1, 1, 3, 0},    // top pair 0-1
        {{12, 4, 12, 8}, 2, 1, 1, 1, 1, 1, 0},    // top pair 0-2
        {{12, 8, 16, 4}, 2, 1, 1, 1, 1, 3, 2},    // all different, top two 2 and 0
        {{12, 16, 8, 4}, 2, 1, 0, 1, 1, 3, 1},    // all different, top two 1 and 0
        {{5, 5, 9, 5}, 2, 1, 0, 1, 1, 3, 2},      // three at 5: not a whole level
        {{40, 44, 44, 44}, 4, 10, 0, 1, 2, 0, 1},
        {{44, 48, 48, 48}, 4, 11, 0, 1, 1, 0, 1}, // three at 48: not shapes 2 to 5
        {{16, 16, 12, 16}, 4, 3, 0, 1, 4, 2, 0},
        {{16, 12, 16, 16}, 4, 3, 1, 1, 3, 1, 0},
    };
    CCoastlineTable noCoast;
    for (const Case& c : cases) {
        LandCell cell;
        cell.waterClass = 0;
        const int ground = ComputeLandCell(c.corners, noCoast, cell);
        const std::string at = ::testing::PrintToString(c.corners);
        EXPECT_EQ(cell.WaterClass(), c.waterClass) << at;
        EXPECT_EQ(ground, c.ground) << at;
        EXPECT_EQ(cell.diagonal, c.diagonal) << at;
        EXPECT_EQ(cell.sloped, c.sloped) << at;
        EXPECT_EQ(cell.shape, c.shape) << at;
        EXPECT_EQ(cell.lowestCorner, c.lowest) << at;
        EXPECT_EQ(cell.highestCorner, c.highest) << at;
        EXPECT_EQ(cell.coastTexture, kNoCoastTexture) << at;
    }
}

TEST(ComputeLandCell, CoastMatchOnlyBelowTheSeaSurface) {
    CCoastlineTable coast;
    // Keys 41,760 (7, 8, 8, 8), 39,308 (8, 0, 0, 4) and 83,520 (16, 16, 16, 16).
    // Key 60,248 is (12, 4, 8, 0) on diagonal 0.
    coast.LoadFromBytes(
        kvtest::CoastlineFileBytes({{41760, 3, 1, 2}, {39308, 0, 2, 1}, {83520, 1, 1, 0}, {60248, 0, 0, 3}}));

    LandCell shore;
    shore.coastValue1 = 77;
    ComputeLandCell({7, 8, 8, 8}, coast, shore);
    EXPECT_EQ(shore.coastTexture, 2);
    EXPECT_EQ(shore.coastValue1, 3);
    EXPECT_EQ(shore.coastValue2, 1);

    LandCell other;
    ComputeLandCell({8, 0, 0, 4}, coast, other);
    EXPECT_EQ(other.coastTexture, 1);

    // Dry land never looks up a key, even one in the table.
    LandCell dry;
    dry.coastValue1 = 9;
    dry.coastValue2 = 8;
    ComputeLandCell({16, 16, 16, 16}, coast, dry);
    EXPECT_EQ(dry.coastTexture, kNoCoastTexture);
    // Without a match the two coast values stay as they were.
    EXPECT_EQ(dry.coastValue1, 9);
    EXPECT_EQ(dry.coastValue2, 8);

    // A diagonal-1 shape has its own key.
    LandCell split;
    ComputeLandCell({12, 4, 8, 0}, coast, split);
    EXPECT_EQ(split.diagonal, 1);
    EXPECT_EQ(split.coastTexture, kNoCoastTexture);
}

TEST_F(LandTest, NewLandIsFlatWaterWithTheCoastOfKeyZero) {
    EXPECT_EQ(InitLand({{0, 5, 6, 1}, {99, 0, 0, 0}}), 1);
    ASSERT_EQ(land.heights.size(), kLandHeightCount);
    ASSERT_EQ(land.cells.size(), kLandCellCount);
    for (const LandCell& cell : land.cells) {
        ASSERT_EQ(cell.WaterClass(), kLandUnderWater);
        ASSERT_EQ(cell.groundLevel, 0);
        ASSERT_EQ(cell.sloped, 0);
        ASSERT_EQ(cell.shape, 0);
        ASSERT_EQ(cell.diagonal, 0);
        ASSERT_EQ(cell.editLock, 0);
        ASSERT_EQ(cell.coastTexture, 1);
        ASSERT_EQ(cell.coastValue1, 5);
        ASSERT_EQ(cell.coastValue2, 6);
        ASSERT_EQ(cell.waterClass & 0x80, 0);
    }
    EXPECT_EQ(land.GetCellVariation(0, 0), 0); // the hash of seed 0
    EXPECT_EQ(land.landEditGate, 0);
}

TEST_F(LandTest, MissingCoastlineFileFailsInitButLeavesACompleteLand) {
    EXPECT_EQ(land.Init(), 0);
    ASSERT_EQ(land.cells.size(), kLandCellCount);
    EXPECT_EQ(land.Cell(17, 200).WaterClass(), kLandUnderWater);
    EXPECT_EQ(land.Cell(17, 200).coastTexture, kNoCoastTexture);
}

// Every corner ends at most 8 above each neighbour, and no higher than the
// lowest height any corner allows it: min over u of (h(u) + 8 × the
// distance along the grid from u).
std::vector<uint8_t> SlopeLimited(std::vector<uint8_t> h) {
    const auto at = [&h](int x, int y) -> uint8_t& { return h[size_t(y) * 257 + size_t(x)]; };
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x) {
            if (x > 0) at(x, y) = std::min<uint8_t>(at(x, y), uint8_t(at(x - 1, y) + 8));
            if (y > 0) at(x, y) = std::min<uint8_t>(at(x, y), uint8_t(at(x, y - 1) + 8));
        }
    for (int y = 256; y >= 0; --y)
        for (int x = 256; x >= 0; --x) {
            if (x < 256) at(x, y) = std::min<uint8_t>(at(x, y), uint8_t(at(x + 1, y) + 8));
            if (y < 256) at(x, y) = std::min<uint8_t>(at(x, y), uint8_t(at(x, y + 1) + 8));
        }
    return h;
}

kvtest::Bytes BlockOf(const std::vector<uint8_t>& heights, const std::vector<LandCell>& cells = {}) {
    kvtest::Bytes block(kLandBlockSize, 0);
    for (size_t i = 0; i < cells.size() && i < kLandCellCount; ++i) {
        uint8_t* p = &block[i * 12];
        const LandCell& c = cells[i];
        p[0] = c.waterClass, p[1] = c.groundLevel, p[2] = c.diagonal, p[3] = c.sloped, p[4] = c.editLock;
        p[5] = c.lowestCorner, p[6] = c.highestCorner, p[7] = c.shape;
        p[8] = uint8_t(c.coastTexture), p[9] = uint8_t(c.coastTexture >> 8);
        p[10] = c.coastValue1, p[11] = c.coastValue2;
    }
    std::copy(heights.begin(), heights.end(), block.begin() + kLandCellCount * 12);
    return block;
}

TEST_F(LandTest, LoadingRepairsASteepStepAndTheCornersBehindIt) {
    ASSERT_EQ(InitLand({}), 1);
    // A ramp whose corner at 9 stands 12 above its neighbour at 10; lowering
    // it to 8 above makes each corner further back too steep in turn.
    const std::array<uint8_t, 12> ramp = {48, 48, 48, 48, 48, 48, 40, 32, 24, 16, 4, 4};
    const std::array<uint8_t, 12> repaired = {48, 48, 48, 48, 48, 44, 36, 28, 20, 12, 4, 4};
    struct Case {
        const char* name;
        bool alongX;
    };
    for (const Case c : {Case{"right neighbour", true}, Case{"lower neighbour", false}}) {
        std::vector<uint8_t> heights(kLandHeightCount, 4);
        for (int a = 0; a < 257; ++a)
            for (int b = 0; b < 12; ++b) {
                const size_t index = c.alongX ? size_t(a) * 257 + size_t(b) : size_t(b) * 257 + size_t(a);
                heights[index] = ramp[size_t(b)];
            }
        ASSERT_EQ(land.LoadBlock(BlockOf(heights)), 1) << c.name;
        for (int a = 0; a < 257; a += 64)
            for (int b = 0; b < 12; ++b) {
                const int x = c.alongX ? b : a, y = c.alongX ? a : b;
                ASSERT_EQ(land.Height(x, y), repaired[size_t(b)]) << c.name << " at " << x << "," << y;
            }
        EXPECT_TRUE(land.CheckSlopes(0, 0, 256, 256)) << c.name;
    }
}

TEST_F(LandTest, LoadingRandomLandEndsAtTheSlopeLimitedHeights) {
    ASSERT_EQ(InitLand({}), 1);
    std::mt19937 random(12345);
    for (int round = 0; round < 3; ++round) {
        std::vector<uint8_t> heights(kLandHeightCount);
        // Rough noise in the first round, blocky cliffs in the others.
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = uint8_t(round == 0 ? random() % 49 : ((i / 257 / 9 + i % 257 / 7) * 37 + round) % 49);
        ASSERT_EQ(land.LoadBlock(BlockOf(heights)), 1);
        EXPECT_EQ(land.heights, SlopeLimited(heights)) << "round " << round;
    }
}

// The slope repair as the land first did it: a sweep in row order that,
// whenever it lowers a corner for its right or lower neighbour, steps back
// one row and one column and sweeps on from there. Slow (tens of thousands
// of steps back on rough land) but plainly right; kept here as the
// reference the queued repair must match on the whole map.
std::vector<uint8_t> SweptBack(std::vector<uint8_t> h) {
    const auto at = [&h](int x, int y) -> uint8_t& { return h[size_t(y) * 257 + size_t(x)]; };
    static constexpr std::array<std::array<int, 2>, 4> kNeighbours = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    int y = 0, startX = 0;
    while (y <= 256) {
        int x = startX;
        startX = 0;
        bool stepBack = false;
        for (; x <= 256 && !stepBack; ++x) {
            int here = at(x, y);
            for (size_t n = 0; n < kNeighbours.size(); ++n) {
                const int nx = x + kNeighbours[n][0], ny = y + kNeighbours[n][1];
                if (nx < 0 || ny < 0 || nx > 256 || ny > 256) continue;
                if (here - at(nx, ny) > 8) {
                    here = at(nx, ny) + 8;
                    at(x, y) = uint8_t(here);
                    if (n < 2) stepBack = true;
                }
            }
            if (stepBack) break;
        }
        if (stepBack) {
            startX = std::max(x - 1, 0);
            y = std::max(y - 1, 0);
        } else {
            ++y;
        }
    }
    return h;
}

// Maps that make the repair work hard: rough noise (in range and over it),
// cliffs, lone pits in high plateaus (in the middle, on an edge, in a
// corner), staircases that fall toward the end of the sweep, a checkerboard.
std::vector<std::pair<std::string, std::vector<uint8_t>>> HardMaps() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> maps;
    const auto make = [&](std::string name, auto heightAt) {
        std::vector<uint8_t> h(kLandHeightCount);
        for (int y = 0; y < 257; ++y)
            for (int x = 0; x < 257; ++x) h[size_t(y) * 257 + size_t(x)] = uint8_t(heightAt(x, y));
        maps.emplace_back(std::move(name), std::move(h));
    };
    std::mt19937 random(977);
    for (int round = 0; round < 3; ++round) {
        make("noise 0-48 #" + std::to_string(round), [&](int, int) { return random() % 49; });
        make("noise 0-255 #" + std::to_string(round), [&](int, int) { return random() % 256; });
        make("sparse pits #" + std::to_string(round), [&](int, int) { return random() % 97 == 0 ? 0 : 48; });
    }
    for (const auto& [px, py] : std::vector<std::pair<int, int>>{{128, 128}, {0, 77}, {256, 256}, {256, 0}, {0, 0}})
        make("pit at " + std::to_string(px) + "," + std::to_string(py),
            [px = px, py = py](int x, int y) { return x == px && y == py ? 0 : 255; });
    make("cliffs", [](int x, int y) { return ((y / 9 + x / 7) * 37) % 49; });
    make("falls to the end", [](int x, int y) { return 255 - (x + y) / 2; });
    make("falls to the start", [](int x, int y) { return (x + y) / 2; });
    make("checkerboard", [](int x, int y) { return (x + y) % 2 ? 48 : 0; });
    make("steps along y", [](int, int y) { return y % 20 < 10 ? 0 : 48; });
    return maps;
}

TEST_F(LandTest, QueuedSlopeRepairMatchesTheSweepThatStepsBack) {
    for (auto& [name, heights] : HardMaps()) {
        land.heights = heights;
        land.RepairSlopes(0, 0, 256, 256);
        const std::vector<uint8_t> expected = SweptBack(heights);
        EXPECT_EQ(land.heights, expected) << name;
        EXPECT_TRUE(land.CheckSlopes(0, 0, 256, 256)) << name;
    }
}

// Lowers every corner `inside` says may move that stands more than 8 above a
// neighbour, until none does: the slope rule by brute force, on a square of
// `corners` corners a side.
template<typename Inside>
void RelaxBruteForce(std::vector<uint8_t>& h, int corners, Inside inside) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < corners; ++y)
            for (int x = 0; x < corners; ++x) {
                if (!inside(x, y)) continue;
                uint8_t& here = h[size_t(y) * size_t(corners) + size_t(x)];
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= corners || ny >= corners) continue;
                    const uint8_t n = h[size_t(ny) * size_t(corners) + size_t(nx)];
                    if (here > n + 8) {
                        here = uint8_t(n + 8);
                        changed = true;
                    }
                }
            }
    }
}

// Within a rectangle: only its corners move, each as far as the slope rule
// asks against every neighbour, those outside the rectangle included.
TEST_F(LandTest, SlopeRepairOfARectangleMovesOnlyItsCorners) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"middle", 100, 90, 140, 120},
        {"touching the edges", 0, 200, 60, 256},
        {"one corner", 57, 57, 57, 57},
        {"reversed: nothing", 50, 50, 40, 40},
        {"beyond the map", -20, -20, 300, 300},
    };
    std::mt19937 random(31);
    std::vector<uint8_t> heights(kLandHeightCount);
    for (uint8_t& h : heights) h = uint8_t(random() % 49);
    for (const Case& c : cases) {
        land.heights = heights;
        land.RepairSlopes(c.x0, c.y0, c.x1, c.y1);
        std::vector<uint8_t> expected = heights;
        RelaxBruteForce(expected, 257, [&c](int x, int y) {
            return x >= std::max(c.x0, 0) && x <= std::min(c.x1, 256) && y >= std::max(c.y0, 0) &&
                y <= std::min(c.y1, 256);
        });
        EXPECT_EQ(land.heights, expected) << c.name;
    }
}

// Every cell rebuilt in one sweep is the cell computed on its own from its
// corners, whether or not its neighbour had the same corners.
TEST_F(LandTest, RebuiltCellsMatchCellsComputedOneByOne) {
    ASSERT_EQ(InitLand({{0, 5, 6, 1}, {41760, 2, 3, 2}, {4, 7, 7, 3}}), 1);
    std::mt19937 random(5);
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x)
            // Runs of equal corners: the sea, flat land, even slopes; and
            // rough patches where every cell differs.
            land.Height(x, y) = uint8_t(y < 40 ? 0 : y < 80 ? 12 : y < 120 ? (x / 2) % 49 : random() % 12);
    for (size_t i = 0; i < land.cells.size(); i += 3) {
        land.cells[i].editLock = uint8_t(i % 7);
        land.cells[i].coastValue1 = 0xAA; // stale: kept where no coast matches
        land.cells[i].coastValue2 = 0xBB;
    }
    std::vector<LandCell> expected = land.cells;
    land.RebuildCells();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            LandCell& e = expected[size_t(y) * 256 + size_t(x)];
            e.waterClass = 0;
            e.groundLevel = uint8_t(ComputeLandCell(
                {land.Height(x, y), land.Height(x + 1, y), land.Height(x + 1, y + 1), land.Height(x, y + 1)},
                land.coastline, e));
            e.waterClass = uint8_t(e.waterClass | land.GetCellVariation(x, y) << 3);
            ASSERT_EQ(std::memcmp(&land.Cell(x, y), &e, sizeof(LandCell)), 0) << x << "," << y;
        }
}

// The sweep takes a cell's bytes from its left neighbour or from the row
// above when their corners are the same: on every kind of land, and on
// smaller lands, each cell is still the one computed on its own, with its
// edit lock and stale coast values kept.
TEST_F(LandTest, RebuiltCellsMatchCellsComputedOneByOneOnEveryKindOfLand) {
    // The game's land gives the variations, which a smaller land shares.
    ASSERT_EQ(InitLand({{0, 5, 6, 1}, {41760, 2, 3, 2}, {4, 7, 7, 3}}), 1);
    struct Case {
        const char* name;
        int side;
        int (*height)(int x, int y);
    };
    const Case cases[] = {
        {"open sea", 256, [](int, int) { return 0; }},
        {"flat land at 12", 256, [](int, int) { return 12; }},
        {"rows repeating a slope along x", 256, [](int x, int) { return (x / 2) % 49; }},
        {"rows repeating a coast pattern", 256, [](int x, int) { return x % 3 == 0 ? 1 : 0; }},
        {"one raised corner in the sea", 256, [](int x, int y) { return x == 100 && y == 100 ? 8 : 0; }},
        {"a raised corner on the last row", 256, [](int x, int y) { return x == 3 && y == 256 ? 4 : 0; }},
        {"a raised corner on the first row", 256, [](int x, int y) { return x == 255 && y == 0 ? 4 : 0; }},
        {"rows alternating", 256, [](int x, int y) { return y % 2 == 0 ? 8 : 8 + x % 5; }},
        {"bands of two equal rows", 256, [](int x, int y) { return (y / 2) % 2 == 0 ? 0 : 1 + x % 2; }},
        {"even slope down y", 256, [](int, int y) { return y % 49; }},
        {"noise", 256, [](int x, int y) { return int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) % 13); }},
        {"one cell", 1, [](int x, int y) { return x + y; }},
        {"two cells a side, flat", 2, [](int, int) { return 8; }},
        {"seven cells a side, repeated rows", 7, [](int x, int) { return x % 2; }},
    };
    for (const Case& c : cases) {
        CLand small(c.side);
        ASSERT_EQ(small.Init(), 1) << c.name;
        const int corners = c.side + 1;
        for (int y = 0; y < corners; ++y)
            for (int x = 0; x < corners; ++x) small.Height(x, y) = uint8_t(c.height(x, y));
        for (size_t i = 0; i < small.cells.size(); i += 3) {
            small.cells[i].editLock = uint8_t(1 + i % 7);
            small.cells[i].coastValue1 = 0xAA; // stale: kept where no coast matches
            small.cells[i].coastValue2 = 0xBB;
        }
        std::vector<LandCell> expected = small.cells;
        small.RebuildCells();
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                LandCell& e = expected[size_t(y) * size_t(c.side) + size_t(x)];
                e.waterClass = 0;
                e.groundLevel = uint8_t(ComputeLandCell(
                    {small.Height(x, y), small.Height(x + 1, y), small.Height(x + 1, y + 1), small.Height(x, y + 1)},
                    small.coastline, e));
                e.waterClass = uint8_t(e.waterClass | land.GetCellVariation(x, y) << 3);
                ASSERT_EQ(std::memcmp(&small.Cell(x, y), &e, sizeof(LandCell)), 0) << c.name << " " << x << "," << y;
            }
    }
}

// The height check reads the heights eight at a time: every height from 0
// to 255, at the first place, on both sides of an eight-byte boundary, in
// the middle and at the very end (past the last whole eight), is taken
// exactly when it is at most 48; on the game's land and on smaller ones.
TEST_F(LandTest, BlockCheckTakesEveryHeightUpTo48AtEveryPlace) {
    struct Case {
        int side;
        std::vector<size_t> places;
    };
    const Case cases[] = {
        {256, {0, 1, 7, 8, 15, 16, 33'000, kLandHeightCount - 2, kLandHeightCount - 1}},
        {7, {0, 7, 8, 63}},
        {1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const size_t cellBytes = size_t(c.side) * size_t(c.side) * kLandCellSize;
        const size_t heightCount = size_t(c.side + 1) * size_t(c.side + 1);
        // Cell bytes above 48 are not heights and never refuse the block.
        kvtest::Bytes block(cellBytes + heightCount, 48);
        std::fill(block.begin(), block.begin() + std::ptrdiff_t(cellBytes), uint8_t(0xFF));
        ASSERT_TRUE(CLand::CheckBlock(block, c.side)) << c.side;
        for (const size_t place : c.places) {
            ASSERT_LT(place, heightCount);
            for (int value = 0; value < 256; ++value) {
                block[cellBytes + place] = uint8_t(value);
                EXPECT_EQ(CLand::CheckBlock(block, c.side), value <= 48) << c.side << " " << place << " " << value;
            }
            block[cellBytes + place] = 48;
        }
    }
}

// A smaller land: its block is the game's layout at its size, and loading it
// repairs the slopes and rebuilds the cells as on the game's map.
TEST_F(LandTest, SmallerLandStoresAndLoadsItsBlockAtItsSize) {
    WriteCoastline({{0, 5, 6, 1}, {41760, 2, 3, 2}});
    struct Case {
        int asked;
        int side;
        size_t blockSize;
    };
    const Case cases[] = {{1, 1, 16}, {7, 7, 652}, {32, 32, 13377}, {0, 1, 16}, {300, 256, 852481}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        CLand small(c.asked);
        ASSERT_EQ(small.Init(), 1);
        EXPECT_EQ(small.CellsPerSide(), c.side);
        EXPECT_EQ(small.BlockSize(), c.blockSize);
        EXPECT_EQ(CLand::BlockSizeFor(c.asked), c.blockSize);
        ASSERT_EQ(small.heights.size(), size_t(c.side + 1) * size_t(c.side + 1));
        ASSERT_EQ(small.cells.size(), size_t(c.side) * size_t(c.side));

        const int corners = c.side + 1;
        const size_t cellBytes = size_t(c.side) * size_t(c.side) * 12;
        kvtest::Bytes block(c.blockSize, 0);
        std::vector<uint8_t> heights(size_t(corners) * size_t(corners));
        for (size_t i = 0; i < heights.size(); ++i) heights[i] = uint8_t((i * 29 + i / size_t(corners) * 7) % 49);
        std::copy(heights.begin(), heights.end(), block.begin() + std::ptrdiff_t(cellBytes));
        for (size_t i = 0; i < cellBytes; i += 12) block[i + 4] = uint8_t(i / 12 % 3); // edit locks

        ASSERT_EQ(small.LoadBlock(block), 1);
        RelaxBruteForce(heights, corners, [](int, int) { return true; });
        EXPECT_EQ(small.heights, heights);
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                LandCell expected{};
                expected.groundLevel = uint8_t(ComputeLandCell(
                    {small.Height(x, y), small.Height(x + 1, y), small.Height(x + 1, y + 1), small.Height(x, y + 1)},
                    small.coastline, expected));
                const LandCell& cell = small.Cell(x, y);
                ASSERT_EQ(cell.groundLevel, expected.groundLevel) << x << "," << y;
                ASSERT_EQ(cell.WaterClass(), expected.WaterClass()) << x << "," << y;
                ASSERT_EQ(cell.shape, expected.shape) << x << "," << y;
                ASSERT_EQ(cell.coastTexture, expected.coastTexture) << x << "," << y;
                ASSERT_EQ(cell.editLock, (size_t(y) * size_t(c.side) + size_t(x)) % 3) << x << "," << y;
            }

        kvtest::Bytes saved(c.blockSize);
        ASSERT_EQ(small.SaveBlock(saved), 1);
        EXPECT_TRUE(std::equal(heights.begin(), heights.end(), saved.begin() + std::ptrdiff_t(cellBytes)));
        CLand again(c.side);
        ASSERT_EQ(again.LoadBlock(saved), 1);
        kvtest::Bytes resaved(c.blockSize);
        ASSERT_EQ(again.SaveBlock(resaved), 1);
        EXPECT_EQ(resaved, saved);

        // A block of another size, or with a height above 48, changes nothing.
        const std::vector<uint8_t> before = small.heights;
        EXPECT_EQ(small.LoadBlock(kvtest::Bytes(c.blockSize - 1, 0)), 0);
        EXPECT_EQ(small.TakeCheckedBlock(kvtest::Bytes(c.blockSize + 1, 0)), 0);
        if (c.side != kLandCells) {
            EXPECT_EQ(small.LoadBlock(kvtest::Bytes(kLandBlockSize, 0)), 0);
            kvtest::Bytes gameSized(kLandBlockSize);
            EXPECT_EQ(small.SaveBlock(gameSized), 0);
        }
        kvtest::Bytes tooHigh = saved;
        tooHigh.back() = 49;
        EXPECT_FALSE(CLand::CheckBlock(tooHigh, c.asked));
        EXPECT_TRUE(CLand::CheckBlock(saved, c.asked));
        EXPECT_EQ(small.LoadBlock(tooHigh), 0);
        EXPECT_EQ(small.heights, before);
    }
}

TEST_F(LandTest, StoredBlockRoundTripsWithItsLayout) {
    ASSERT_EQ(InitLand({{41760, 2, 3, 1}, {0, 0, 0, 0}}), 1);
    std::vector<uint8_t> heights(kLandHeightCount);
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x) heights[size_t(y) * 257 + size_t(x)] = uint8_t(std::min(48, (x + 2 * y) / 6));
    ASSERT_EQ(land.LoadBlock(BlockOf(heights)), 1);
    land.Cell(3, 2).editLock = 1;
    SetCorners(2, 2, {7, 8, 8, 8});
    land.ResetDirtyRect();
    for (int k = 0; k < 4; ++k) land.ExtendDirtyRectAtCorner(k, 2, 2);
    land.RefreshDirtyRect();

    kvtest::Bytes saved(CLand::GetLandBlockSize());
    ASSERT_EQ(CLand::GetLandBlockSize(), 852481u);
    ASSERT_EQ(land.SaveBlock(saved), 1);
    // Cells first, 12 bytes each; then the heights in corner order.
    const size_t cell32 = (2 * 256 + 3) * 12;
    EXPECT_EQ(saved[cell32 + 4], 1);
    const size_t cellShore = (2 * 256 + 2) * 12;
    EXPECT_EQ(saved[cellShore + 8], 1);
    EXPECT_EQ(saved[cellShore + 9], 0);
    EXPECT_EQ(saved[cellShore + 10], 2);
    EXPECT_EQ(saved[cellShore + 11], 3);
    EXPECT_EQ(saved[786432 + 2 * 257 + 2], 7);
    EXPECT_EQ(saved[786432 + 7 * 257 + 5], land.Height(5, 7));

    CLand other;
    ASSERT_EQ(other.Init(), 1);
    ASSERT_EQ(other.LoadBlock(saved), 1);
    EXPECT_EQ(other.heights, land.heights);
    ASSERT_EQ(other.cells.size(), land.cells.size());
    for (size_t i = 0; i < land.cells.size(); ++i)
        ASSERT_EQ(std::memcmp(&other.cells[i], &land.cells[i], sizeof(LandCell)), 0) << "cell " << i;
}

TEST_F(LandTest, LoadingRecomputesCellsButKeepsLocksAndStaleCoastValues) {
    ASSERT_EQ(InitLand({}), 1);
    std::vector<uint8_t> heights(kLandHeightCount, 8);
    std::vector<LandCell> cells(kLandCellCount);
    LandCell& stored = cells[5 * 256 + 6];
    stored = LandCell{0x7F, 9, 1, 1, 3, 2, 2, 4, 12, 7, 8};
    ASSERT_EQ(land.LoadBlock(BlockOf(heights, cells)), 1);
    const LandCell& cell = land.Cell(6, 5);
    EXPECT_EQ(cell.WaterClass(), kLandDry);
    EXPECT_EQ(cell.groundLevel, 2);
    EXPECT_EQ(cell.diagonal, 0);
    EXPECT_EQ(cell.sloped, 0);
    EXPECT_EQ(cell.shape, 0);
    EXPECT_EQ(cell.editLock, 3);
    EXPECT_EQ(cell.coastTexture, kNoCoastTexture);
    EXPECT_EQ(cell.coastValue1, 7);
    EXPECT_EQ(cell.coastValue2, 8);
}

// The reader's second half, for a block already checked, gives the land the
// checking reader gives (slopes repaired, cells rebuilt, locks kept).
TEST_F(LandTest, TakingACheckedBlockMatchesTheCheckingReader) {
    ASSERT_EQ(InitLand({{0, 5, 6, 1}, {99, 0, 0, 0}}), 1);
    std::vector<uint8_t> heights(kLandHeightCount, 8);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = uint8_t((i * 7 + i / 257 * 3) % 49);
    std::vector<LandCell> cells(kLandCellCount);
    cells[300].editLock = 1;
    const kvtest::Bytes block = BlockOf(heights, cells);
    ASSERT_TRUE(CLand::CheckBlock(block));
    ASSERT_EQ(land.LoadBlock(block), 1);
    CLand other;
    ASSERT_EQ(other.Init(), 1);
    ASSERT_EQ(other.TakeCheckedBlock(block), 1);
    EXPECT_EQ(other.heights, land.heights);
    for (size_t i = 0; i < kLandCellCount; ++i)
        ASSERT_EQ(std::memcmp(&other.cells[i], &land.cells[i], sizeof(LandCell)), 0) << "cell " << i;
    EXPECT_EQ(other.TakeCheckedBlock(kvtest::Bytes(kLandBlockSize - 1, 0)), 0);
}

TEST_F(LandTest, RefusedBlocksChangeNothing) {
    ASSERT_EQ(InitLand({}), 1);
    SetCorners(10, 10, {8, 12, 8, 8});
    land.ComputeCell(10, 10);
    const std::vector<uint8_t> heightsBefore = land.heights;
    const LandCell cellBefore = land.Cell(10, 10);

    std::vector<uint8_t> tooHigh(kLandHeightCount, 8);
    tooHigh[kLandHeightCount - 1] = 49;
    struct Case {
        const char* name;
        kvtest::Bytes block;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte short", kvtest::Bytes(kLandBlockSize - 1, 0)},
        {"one byte long", kvtest::Bytes(kLandBlockSize + 1, 0)},
        {"height 49", BlockOf(tooHigh)},
        {"height 255", BlockOf(std::vector<uint8_t>(kLandHeightCount, 255))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CLand::CheckBlock(c.block)) << c.name;
        EXPECT_EQ(land.LoadBlock(c.block), 0) << c.name;
        EXPECT_EQ(land.heights, heightsBefore) << c.name;
        EXPECT_EQ(std::memcmp(&land.Cell(10, 10), &cellBefore, sizeof(LandCell)), 0) << c.name;
    }

    kvtest::Bytes small(kLandBlockSize - 1);
    EXPECT_EQ(land.SaveBlock(small), 0);
    CLand empty;
    kvtest::Bytes block(kLandBlockSize);
    EXPECT_EQ(empty.SaveBlock(block), 0);
}

TEST_F(LandTest, ClassifyCellAtLevel) {
    ASSERT_EQ(InitLand({}), 1);
    struct Case {
        std::array<uint8_t, 4> corners;
        int level, expected;
    };
    const Case cases[] = {
        {{8, 8, 8, 8}, 2, 2},
        {{8, 8, 8, 8}, 1, 0},
        {{8, 9, 8, 8}, 2, 3},
        {{8, 12, 8, 8}, 2, 1},
        {{8, 8, 8, 8}, 3, 2},
        {{4, 12, 12, 8}, 1, 1},
    };
    for (const Case& c : cases) {
        SetCorners(40, 50, c.corners);
        EXPECT_EQ(land.ClassifyCellAtLevel(40, 50, 0, c.level), c.expected)
            << ::testing::PrintToString(c.corners) << " level " << c.level;
    }
    // The view cell is turned first: direction 1 shows world cell
    // (255 − y, x) at view cell (x, y).
    SetCorners(250, 3, {8, 12, 8, 8});
    EXPECT_EQ(land.ClassifyCellAtLevel(3, 5, 1, 2), 1);
    EXPECT_EQ(land.ClassifyCellAtLevel(250, 3, 0, 2), 1);
    EXPECT_EQ(land.ClassifyCellAtLevel(5, 3, 0, 2), 2);
}

TEST_F(LandTest, ViewTurnedReads) {
    ASSERT_EQ(InitLand({}), 1);
    // World cell (250, 3): corners 0 to 3 hold 9, 10, 11, 12.
    SetCorners(250, 3, {9, 10, 11, 12});
    land.Cell(250, 3).groundLevel = uint8_t(land.ComputeCell(250, 3));
    struct Case {
        int direction, x, y;
        std::array<uint8_t, 4> corners;
    };
    // The view cell that shows world cell (250, 3) in each direction, and
    // the corners listed from the one that direction puts first.
    const Case cases[] = {
        {0, 250, 3, {9, 10, 11, 12}},
        {1, 3, 5, {10, 11, 12, 9}},
        {2, 5, 252, {11, 12, 9, 10}},
        {3, 252, 250, {12, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        GetTileCornerHeights(land.heights, c.x, c.y, c.direction, out);
        EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), c.corners) << "direction " << c.direction;
        EXPECT_EQ(land.GetGroundLevelRotated(c.direction, c.x, c.y), 2) << c.direction;
        EXPECT_EQ(land.GetCellByte3Rotated(c.direction, c.x, c.y), 1) << c.direction;
        EXPECT_EQ(land.IsCellFlaggedRotated(c.direction, c.x, c.y), 0) << c.direction;
    }
    // Water and shore are flagged; dry land is not.
    EXPECT_EQ(land.IsCellFlaggedRotated(0, 0, 0), 1);
    SetCorners(0, 0, {7, 8, 8, 8});
    land.ComputeCell(0, 0);
    EXPECT_EQ(land.IsCellFlaggedRotated(0, 0, 0), 1);

    EXPECT_EQ(land.GetCellHeightStep(250, 3), 3); // (12 + 3) / 4
    SetCorners(20, 20, {8, 8, 8, 8});
    EXPECT_EQ(land.GetCellHeightStep(20, 20), 2);
    SetCorners(20, 20, {8, 9, 8, 8});
    EXPECT_EQ(land.GetCellHeightStep(20, 20), 3);
}

TEST_F(LandTest, DirtyRectangleRefreshesOnlyItsCells) {
    ASSERT_EQ(InitLand({}), 1);
    EXPECT_EQ(land.dirtyMinX, 0x7FFFFFFF);
    EXPECT_EQ(land.dirtyMaxY, -1);

    // Corner (0, 0) of cell (0, 0) is shared with no other cell on the map.
    land.ExtendDirtyRectAtCorner(0, 0, 0);
    EXPECT_EQ((std::array<int, 4>{land.dirtyMinX, land.dirtyMinY, land.dirtyMaxX, land.dirtyMaxY}),
        (std::array<int, 4>{0, 0, 0, 0}));
    land.ResetDirtyRect();
    land.ExtendDirtyRectAtCorner(3, 255, 255);
    EXPECT_EQ((std::array<int, 4>{land.dirtyMinX, land.dirtyMinY, land.dirtyMaxX, land.dirtyMaxY}),
        (std::array<int, 4>{254, 255, 255, 255}));

    // Raise corner (31, 31) = corner 2 of cell (30, 30): its four cells change.
    land.Cell(31, 30).editLock = 5;
    const uint8_t variation = land.Cell(31, 30).waterClass & 0x78;
    land.Height(31, 31) = 8;
    land.ResetDirtyRect();
    land.RefreshDirtyRect(); // empty: nothing recomputed
    EXPECT_EQ(land.Cell(30, 30).WaterClass(), kLandUnderWater);
    EXPECT_EQ(land.Cell(30, 30).highestCorner, 0);

    land.ExtendDirtyRectAtCorner(2, 30, 30);
    EXPECT_EQ((std::array<int, 4>{land.dirtyMinX, land.dirtyMinY, land.dirtyMaxX, land.dirtyMaxY}),
        (std::array<int, 4>{30, 30, 31, 31}));
    land.RefreshDirtyRect();
    EXPECT_EQ(land.Cell(30, 30).highestCorner, 2);
    EXPECT_EQ(land.Cell(31, 30).highestCorner, 3);
    EXPECT_EQ(land.Cell(31, 31).highestCorner, 0);
    EXPECT_EQ(land.Cell(30, 31).highestCorner, 1);
    EXPECT_EQ(land.Cell(30, 30).WaterClass(), kLandShore);
    EXPECT_EQ(land.Cell(31, 30).editLock, 5);
    EXPECT_EQ(land.Cell(31, 30).waterClass & 0x78, variation);
}

TEST_F(LandTest, CoastTexturesLoadOnFirstUseAndRetryAfterAFailure) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    ASSERT_EQ(InitLand({{0, 0, 0, 1}, {41760, 0, 0, 0}}), 1);

    std::filesystem::create_directories(folder.File("Graphics/land"));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder.File("Graphics/land/T0001.tga"), 4, 4, 0xFF336699u));

    gpu::Texture* first = land.GetLandTexture(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 4);
    EXPECT_EQ(land.GetLandTexture(1), first);
    EXPECT_EQ(land.GetLandTexture(2), nullptr); // past the two slots

    EXPECT_EQ(land.GetLandTexture(0), nullptr); // no file yet
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder.File("Graphics/land/T0000.tga"), 8, 8, 0xFF102030u));
    ASSERT_NE(land.GetLandTexture(0), nullptr);
    EXPECT_EQ(land.GetLandTexture(0)->Width(), 8);

    land.ReleaseTextures();
    EXPECT_EQ(land.coastTextures.size(), 2u);
    EXPECT_EQ(land.coastTextures[0], nullptr);
    EXPECT_EQ(land.coastTextures[1], nullptr);
    land.Destroy();
    EXPECT_EQ(land.baseTexture, nullptr);
}

TEST_F(LandTest, BaseTextureLoadsAtInit) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    std::filesystem::create_directories(folder.File("Graphics/land"));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder.File("Graphics/land/ln_h01_p02.tga"), 16, 8, 0xFF408020u));
    ASSERT_EQ(InitLand({}), 1);
    ASSERT_NE(land.baseTexture, nullptr);
    EXPECT_EQ(land.baseTexture->Width(), 16);
    EXPECT_EQ(land.baseTexture->Height(), 8);
}

} // namespace
