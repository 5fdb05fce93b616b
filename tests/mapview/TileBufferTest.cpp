// The tile buffer: the corner masks against the sea level, the displayed
// level and the level after it, and the shape codes, per world cell and
// rebuilt over the visible range only.
#include <gtest/gtest.h>

#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"

#include <memory>

namespace {

class TileBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        land_ = kvtest::MakeFlatLand(8);
        view_.Init(land_.get());
    }

    // Rebuilds over the whole map in a direction and returns world cell
    // (x, y)'s entry index.
    size_t Build(int direction, int x, int y) {
        view_.direction = direction;
        MapCellRange& g = *view_.activeRange;
        g.minX = g.minY = 0;
        g.maxX = g.maxY = 255;
        view_.BuildTileBuffer();
        return size_t(y) * 256 + size_t(x);
    }

    std::unique_ptr<CLand> land_;
    CMapView view_;
};

TEST_F(TileBufferTest, ShapeCodesCountTheCornersAboveTheLowestOneInTheViewsOrder) {
    struct Case {
        uint8_t c0, c1, c2, c3; // world corners 0 to 3
        int direction;
        int code;
    };
    const Case cases[] = {
        {8, 8, 8, 8, 0, 0},      // flat
        {12, 12, 12, 12, 3, 0},  // flat at another level
        {8, 8, 8, 12, 0, 8},     // corner 3 raised: view corners 8, 8, 8, 12
        {8, 8, 8, 12, 1, 136},   // view corners 8, 8, 12, 8
        {8, 8, 8, 12, 2, 2312},  // view corners 8, 12, 8, 8
        {8, 8, 8, 12, 3, 39304}, // view corners 12, 8, 8, 8
        {4, 8, 12, 8, 0, 2 * (4 * 289 + 8 * 17 + 4)},
        {16, 8, 0, 8, 0, 2 * (16 * 4913 + 8 * 289 + 8)}, // digits up to 16
    };
    for (const Case& c : cases) {
        kvtest::SetCellCorners(*land_, 10, 20, c.c0, c.c1, c.c2, c.c3);
        const size_t i = Build(c.direction, 10, 20);
        EXPECT_EQ(view_.mainBuffer.shapeCodes[i], c.code)
            << int(c.c0) << " " << int(c.c1) << " " << int(c.c2) << " " << int(c.c3) << " direction " << c.direction;
    }
}

TEST_F(TileBufferTest, MasksAgainstTheSeaTheLevelAndTheNextLevel) {
    struct Case {
        const char* name;
        uint8_t c0, c1, c2, c3;
        int direction, level, levelDisplay, levelCut;
        int sea, levelMask, nextMask;
    };
    const Case cases[] = {
        {"corners 8 8 4 4 at the sea", 8, 8, 4, 4, 0, 3, 0, 0, 3, 0, 0},
        {"level display off writes 0", 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0},
        {"level 0 does not count height 0", 0, 0, 0, 4, 0, 0, 1, 0, 0, 8, 0},
        {"level 1", 0, 0, 0, 4, 0, 1, 1, 0, 0, 8, 0},
        {"the next level only with the level cut", 0, 0, 0, 4, 0, 0, 1, 1, 0, 8, 8},
        {"next level 2", 4, 8, 8, 4, 0, 1, 1, 1, 6, 15, 6},
        {"level 12 is its own next", 48, 40, 48, 44, 0, 12, 1, 1, 15, 5, 5},
        {"direction 1 starts at world corner 1", 0, 8, 0, 0, 1, 3, 0, 0, 1, 0, 0},
        {"direction 2 starts at world corner 2", 0, 8, 0, 0, 2, 3, 0, 0, 8, 0, 0},
        {"direction 3 starts at world corner 3", 0, 8, 0, 0, 3, 3, 0, 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::SetCellCorners(*land_, 30, 40, c.c0, c.c1, c.c2, c.c3);
        view_.levelDisplay = c.levelDisplay;
        view_.levelCutOn = c.levelCut;
        view_.SetLevel(c.level, 0);
        const size_t i = Build(c.direction, 30, 40);
        EXPECT_EQ(view_.mainBuffer.seaMasks[i], c.sea);
        EXPECT_EQ(view_.mainBuffer.levelMasks[i], c.levelMask);
        EXPECT_EQ(view_.mainBuffer.nextLevelMasks[i], c.nextMask);
    }
}

TEST_F(TileBufferTest, LevelDisplayMaskAppliesTheLevelZeroRule) {
    const struct {
        int level;
        uint8_t corners[4];
        int mask;
    } cases[] = {
        {0, {0, 0, 0, 4}, 8},
        {1, {0, 0, 0, 4}, 8},
        {0, {0, 0, 0, 0}, 0},
        {0, {1, 0, 2, 0}, 5},
        {1, {1, 0, 2, 0}, 0},
        {2, {8, 7, 9, 12}, 13},
    };
    for (const auto& c : cases) {
        view_.SetLevel(c.level, 0);
        EXPECT_EQ(view_.LevelDisplayMask(c.corners), c.mask) << c.level;
    }
}

TEST_F(TileBufferTest, OnlyTheWorldCellsOfTheVisibleRangeAreRebuilt) {
    // Everything above the sea first, then the whole land lowered under it.
    Build(1, 0, 0);
    ASSERT_EQ(view_.mainBuffer.seaMasks[0], 15);
    land_->heights.assign(kLandHeightCount, 0);
    land_->RebuildCells();
    // View cells (0..9, 0..9) in direction 1 are world cells x 246..255,
    // y 0..9.
    MapCellRange& g = *view_.activeRange;
    g.minX = g.minY = 0;
    g.maxX = g.maxY = 9;
    view_.BuildTileBuffer();
    int inside = 0, outside = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool rebuilt = view_.mainBuffer.seaMasks[size_t(y) * 256 + size_t(x)] == 0;
            if (x >= 246 && y <= 9)
                inside += rebuilt ? 1 : 0;
            else
                outside += rebuilt ? 1 : 0;
        }
    EXPECT_EQ(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(TileBufferTest, TheWindowRecordHasABufferOfItsOwn) {
    kvtest::SetCellCorners(*land_, 5, 5, 4, 4, 4, 4);
    view_.windowView.mapWidth = 16128;
    view_.windowView.mapHeight = 11264;
    view_.UseWindowRecord(0, 0, 258, 275);
    Build(0, 5, 5);
    view_.UseMainRecord();
    EXPECT_EQ(view_.windowBuffer.seaMasks[5 * 256 + 5], 0);
    EXPECT_EQ(view_.windowBuffer.seaMasks[7 * 256 + 7], 15);
    // Init built the main buffer over the whole map before the change.
    EXPECT_EQ(view_.mainBuffer.seaMasks[5 * 256 + 5], 15);
}

TEST(TileBufferWithoutLand, AViewWithoutLandBuildsNothing) {
    CMapView view;
    view.Init(nullptr);
    view.BuildTileBuffer();
    EXPECT_EQ(view.mainBuffer.seaMasks[0], 0);
    EXPECT_EQ(view.mainBuffer.shapeCodes[0], 0);
}

} // namespace
