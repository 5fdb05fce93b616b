// The station tool: the level rule of the styles, the footprint of a new
// station, rebuilding, and the supports that go with an elevated station.
#include <gtest/gtest.h>

#include "GridRulesSupport.h"
#include "transport/StationList.h"
#include "world/StationTool.h"

namespace {

using kvtest::GridRulesMap;

constexpr int kToolGround = 2;

class StationToolTest : public GridRulesMap {
protected:
    void SetUp() override {
        GridRulesMap::SetUp();
        stations_.Init();
        SingletonTable.stationList = &stations_;
        CBuildTool::Begin(*grid_);
    }
    void TearDown() override {
        SingletonTable.stationList = nullptr;
        GridRulesMap::TearDown();
    }
    // The cells of a level that belong to stations: their bounding box.
    void StationBox(int level, int& width, int& depth, int& cells) const {
        int x0 = 256, y0 = 256, x1 = -1, y1 = -1;
        cells = 0;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x) {
                if (grid_->GetCellCategory(level, x, y) != CategoryStation) continue;
                ++cells;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        width = x1 - x0 + 1;
        depth = y1 - y0 + 1;
    }

    CStationList stations_;
};

TEST_F(StationToolTest, EachStyleHasItsLevels) {
    struct Case {
        int style, level;
        bool fits;
    };
    const Case cases[] = {
        {0, 2, true},
        {0, 3, false},
        {0, 1, false},
        {1, 2, true},
        {1, 5, true},
        {1, 1, false},
        {2, 2, false},
        {2, 1, true},
        {2, 0, true},
        {3, 2, true},
        {3, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StationLevelFitsStyle(c.style, c.level, kToolGround), c.fits) << c.style << " at " << c.level;
    // The tool shows a refused style as refused and builds nothing.
    PointAt(60, 60);
    EXPECT_EQ(CBuildTool::PlaceStation(3, *grid_, 0, 1, 5, 0, 1), 0);
    EXPECT_EQ(ToolState.stationRefused, 1);
    EXPECT_EQ(stations_.CountFree(), kStationRecords);
}

TEST_F(StationToolTest, AThreeTrackStationOfLengthSevenCoversSevenByFour) {
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        grid_->EraseAll();
        stations_.Init();
        PointAt(60, 60);
        ASSERT_EQ(CBuildTool::PlaceStation(kToolGround, *grid_, 0, 3, 7, direction, 1), 1);
        EXPECT_EQ(ToolState.stationRefused, 0);
        int width = 0, depth = 0, cells = 0;
        StationBox(kToolGround, width, depth, cells);
        EXPECT_EQ(cells, 28);
        EXPECT_EQ(width, direction ? 4 : 7);
        EXPECT_EQ(depth, direction ? 7 : 4);
        EXPECT_EQ(stations_.CountFree(), kStationRecords - 1);
    }
}

// Whatever way the view is turned, a station of a direction covers the
// same map cells' shape, and the cursor is its corner nearest the viewer.
TEST_F(StationToolTest, TheViewTurnsNeitherTheFootprintNorMovesItOffTheCursor) {
    for (int view = 0; view < 4; ++view)
        for (int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "view " << view << ", direction " << direction);
            grid_->EraseAll();
            stations_.Init();
            view_->direction = view;
            PointAt(60, 60);
            int cursorX = 0, cursorY = 0;
            ViewTransformTable[std::size_t(view)](60, 60, cursorX, cursorY);
            ASSERT_EQ(CBuildTool::PlaceStation(kToolGround, *grid_, 0, 3, 7, direction, 1), 1);
            int width = 0, depth = 0, cells = 0;
            StationBox(kToolGround, width, depth, cells);
            EXPECT_EQ(width, direction ? 4 : 7);
            EXPECT_EQ(depth, direction ? 7 : 4);
            // The corner nearest the viewer: the largest at view 0, turning
            // with the view.
            const bool highX = view == 0 || view == 3, highY = view == 0 || view == 1;
            const int cornerX = cursorX, cornerY = cursorY;
            EXPECT_EQ(grid_->GetCellCategory(kToolGround, cornerX, cornerY), CategoryStation);
            const int farX = highX ? cornerX - (width - 1) : cornerX + (width - 1);
            const int farY = highY ? cornerY - (depth - 1) : cornerY + (depth - 1);
            EXPECT_EQ(grid_->GetCellCategory(kToolGround, farX, farY), CategoryStation);
            EXPECT_NE(grid_->GetCellCategory(kToolGround, highX ? cornerX + 1 : cornerX - 1, cornerY), CategoryStation);
            EXPECT_NE(grid_->GetCellCategory(kToolGround, cornerX, highY ? cornerY + 1 : cornerY - 1), CategoryStation);
        }
    view_->direction = 0;
}

TEST_F(StationToolTest, APreviewBuildsNothingAndTheSameFootprintRebuilds) {
    PointAt(60, 60);
    EXPECT_EQ(CBuildTool::PlaceStation(kToolGround, *grid_, 0, 2, 5, 0, 0), 0);
    EXPECT_EQ(stations_.CountFree(), kStationRecords);
    ASSERT_EQ(CBuildTool::PlaceStation(kToolGround, *grid_, 0, 2, 5, 0, 1), 1);
    // The same place again: the station list rebuilds the one there.
    EXPECT_EQ(stations_.CheckConstruction(5, 0, 0, 2, 0, 60, 60, kToolGround), kStationRebuild);
    ASSERT_EQ(CBuildTool::PlaceStation(kToolGround, *grid_, 0, 2, 5, 0, 1), 1);
    EXPECT_EQ(stations_.CountFree(), kStationRecords - 1);
}

TEST_F(StationToolTest, RemovingTheSupportsTakesExactlyThoseUnderTheStation) {
    // An elevated one-track station of length 5 along x at level 6 anchored
    // at (60, 60): x 56..60, y 59..60.
    ASSERT_EQ(stations_.AddStation(0, kStationElevated, 1, 5, 0, 60, 60, 6), 1);
    for (int l = kToolGround; l < 6; ++l) {
        Put(CategoryStation, kStationPillar, 56, 59, l);
        Put(CategoryStation, kStationPillar, 60, 60, l);
        Put(CategoryStation, kStationGroundSupport, 58, 60, l);
    }
    Put(CategoryStation, kStationPillar, 61, 60, 3); // beside the station
    Put(CategoryTrack, 32, 57, 60, 3);               // under it, not a support
    RemoveStationSupports(58, 59, 6, *grid_);
    for (int l = kToolGround; l < 6; ++l) {
        EXPECT_EQ(At(56, 59, l).category, CategoryEmpty) << l;
        EXPECT_EQ(At(60, 60, l).category, CategoryEmpty) << l;
        EXPECT_EQ(At(58, 60, l).category, CategoryEmpty) << l;
    }
    EXPECT_EQ(At(61, 60, 3).subtype, kStationPillar);
    EXPECT_EQ(At(57, 60, 3).subtype, 32);
    EXPECT_EQ(grid_->GetCellCategory(6, 58, 59), CategoryStation);
}

TEST_F(StationToolTest, ColumnsOfSupportsAndPillarsAreCountedAsTheyGo) {
    for (int l = 3; l <= 5; ++l) Put(CategoryStation, kStationMiddleSupport, 40, 40, l);
    Put(CategoryStation, kStationGroundSupport, 40, 40, 2);
    Put(CategoryStation, kStationMiddleSupport, 40, 40, 7); // above a gap
    EXPECT_EQ(CountStationLevelsBelow(*grid_, 40, 40, 4), 4);
    EXPECT_EQ(At(40, 40, 7).subtype, kStationMiddleSupport);
    for (int l = 2; l <= 4; ++l) Put(CategoryStation, kStationPillar, 41, 40, l);
    EXPECT_EQ(ClearStationColumn(*grid_, 41, 40, 5), 3);
    EXPECT_EQ(ClearStationColumn(*grid_, 41, 40, 5), 0);
}

TEST_F(StationToolTest, TheTrainToolPassesOnTheFleetsAnswer) {
    PointAt(30, 30);
    EXPECT_EQ(CBuildTool::PlaceTrain(*grid_, 0), 0);
    EXPECT_EQ(ToolState.cursorBoxVisible, 1);
    // No fleet places trains yet: the refusal comes back.
    EXPECT_NE(CBuildTool::PlaceTrain(*grid_, 1), 0);
}

} // namespace
