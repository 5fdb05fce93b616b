// Land shaping for track pieces: the corner targets by slope and view
// direction, the edit points listed for the land, the edit run with the
// check installed, and each refusal of the check.
#include "mapview/MapViewTestSupport.h"

#include "core/SingletonTable.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/TrackShaping.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(TrackShapeTargets, SlopeAndDirectionRaiseTwoNeighbouringCorners) {
    // The raised view corners for slope s in direction d.
    const struct {
        int slope, direction, raised0, raised1;
    } cases[] = {
        {0, 0, 0, 1},
        {0, 1, 3, 0},
        {0, 2, 2, 3},
        {0, 3, 1, 2},
        {1, 0, 3, 0},
        {1, 1, 2, 3},
        {1, 2, 1, 2},
        {1, 3, 0, 1},
        {2, 0, 2, 3},
        {2, 1, 1, 2},
        {2, 2, 0, 1},
        {2, 3, 3, 0},
        {3, 0, 1, 2},
        {3, 1, 0, 1},
        {3, 2, 3, 0},
        {3, 3, 2, 3},
    };
    for (const auto& c : cases) {
        const std::array<int, 4> t = TrackShapeTargets(5, c.slope, c.direction);
        for (int k = 0; k < 4; ++k) {
            const bool raised = k == c.raised0 || k == c.raised1;
            EXPECT_EQ(t[size_t(k)], raised ? 24 : 20)
                << "slope " << c.slope << " direction " << c.direction << " corner " << k;
        }
    }
    EXPECT_EQ(TrackShapeTargets(11, 0, 0), (std::array<int, 4>{48, 48, 44, 44}));
    EXPECT_EQ(TrackShapeTargets(14, 0, 0), (std::array<int, 4>{48, 48, 44, 44})); // level held to 11
    EXPECT_EQ(TrackShapeTargets(-3, 2, 0), (std::array<int, 4>{0, 0, 4, 4}));
}

// A land whose edit records what it was asked and answers as told.
class RecordingLand : public CLand {
public:
    int EditSelectedHeights(int extra1, int extra2) override {
        ++calls;
        points = selectedPoints;
        checkInstalled = editCheck != nullptr;
        extras = {extra1, extra2};
        if (answer) {
            Height(10, 20) = 24; // a change the tile buffer must show
            RebuildCells();
        }
        return answer;
    }
    int calls = 0;
    int answer = 1;
    bool checkInstalled = false;
    std::vector<EditPointValue> points;
    std::array<int, 2> extras{};
};

class TrackShaping : public ::testing::Test {
protected:
    void SetUp() override {
        land_ = std::make_unique<RecordingLand>();
        land_->heights.assign(kLandHeightCount, 16);
        land_->cells.assign(kLandCellCount, LandCell{});
        land_->RebuildCells();
        view_.Init(land_.get());
    }
    std::unique_ptr<RecordingLand> land_;
    CMapView view_;
};

TEST_F(TrackShaping, ListsTheCellsCornersInLandCoordinatesForEachDirection) {
    // View cell (10, 20)'s corners (20, 40), (22, 40), (22, 42), (20, 42)
    // turned into the land's half-cell coordinates.
    const int want[4][4][2] = {
        {{20, 40}, {22, 40}, {22, 42}, {20, 42}},
        {{472, 20}, {472, 22}, {470, 22}, {470, 20}},
        {{492, 472}, {490, 472}, {490, 470}, {492, 470}},
        {{40, 492}, {40, 490}, {42, 490}, {42, 492}},
    };
    for (int d = 0; d < 4; ++d) {
        view_.direction = d;
        land_->selectedPoints = {{{1, 1}, 9}};
        SelectCellCornerPoints(view_, 10, 20, {1, 2, 3, 4}, 0);
        ASSERT_EQ(land_->selectedPoints.size(), 4u) << d;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(land_->selectedPoints[size_t(k)].point.px, want[d][k][0]) << d << " " << k;
            EXPECT_EQ(land_->selectedPoints[size_t(k)].point.py, want[d][k][1]) << d << " " << k;
            EXPECT_EQ(land_->selectedPoints[size_t(k)].value, k + 1);
        }
    }
    // With bit 2 the earlier selection stays.
    view_.direction = 0;
    land_->selectedPoints = {{{1, 1}, 9}};
    SelectCellCornerPoints(view_, 10, 20, {1, 2, 3, 4}, 4);
    EXPECT_EQ(land_->selectedPoints.size(), 5u);
}

TEST_F(TrackShaping, RunsTheEditWithTheCheckAndCleansUp) {
    view_.direction = 1;
    // World cell (30, 40) is view cell (40, 225) in direction 1; slope 0
    // turns to r = 3 there: view corners 3 and 0 rise.
    ASSERT_EQ(view_.ShapeCellForTrack(30, 40, 4, 0), 1);
    EXPECT_EQ(land_->calls, 1);
    EXPECT_TRUE(land_->checkInstalled);
    EXPECT_EQ(land_->extras[0], 0);
    ASSERT_EQ(land_->points.size(), 4u);
    const int wantValues[4] = {20, 16, 16, 20};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(land_->points[size_t(k)].value, wantValues[k]) << k;
    // View corner 0 of view cell (40, 225) is land point (512 − 450, 80).
    EXPECT_EQ(land_->points[0].point.px, 62);
    EXPECT_EQ(land_->points[0].point.py, 80);
    EXPECT_EQ(land_->editCheck, nullptr);
    EXPECT_TRUE(land_->selectedPoints.empty());

    land_->answer = 0;
    EXPECT_EQ(view_.ShapeCellForTrack(30, 40, 4, 0), 0);
}

TEST_F(TrackShaping, InvalidCellOrSlopeIsRefusedWithoutAnEdit) {
    const struct { int x, y, slope; } cases[] = {{-1, 0, 0}, {0, 256, 0}, {5, 5, 4}, {5, 5, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(view_.ShapeCellForTrack(c.x, c.y, 3, c.slope), 0);
        EXPECT_EQ(view_.ShapeCellForTrackByHeights(c.x, c.y, 3, c.slope), 0);
    }
    EXPECT_EQ(land_->calls, 0);
}

TEST_F(TrackShaping, ByHeightsRebuildsTheTileBuffer) {
    MapCellRange& g = *view_.activeRange;
    g.minX = g.minY = 0;
    g.maxX = g.maxY = kLastCell;
    view_.BuildTileBuffer();
    const size_t cell = size_t(20) * kLandCells + 10;
    EXPECT_EQ(view_.activeBuffer->shapeCodes[cell], 0);
    ASSERT_EQ(view_.ShapeCellForTrackByHeights(10, 20, 4, 0), 1);
    EXPECT_NE(view_.activeBuffer->shapeCodes[cell], 0);
}

TEST(TrackShapeEditCheck, EachRefusalAndItsResult) {
    auto land = kvtest::MakeFlatLand(16);
    auto grid = std::make_unique<CWorldGrid>();
    SingletonTable.worldGrid = grid.get();
    // Cell (5, 6) is sloped; flat track lies on cell (7, 6) at its ground
    // level 4.
    for (int x : {5, 7}) {
        land->Cell(x, 6).sloped = 1;
        land->Cell(x, 6).groundLevel = 4;
    }
    CellRecord* track = grid->CellAt(4, 7, 6);
    track->category = CategoryTrack;
    track->subtype = kFlatTrackPiece;
    TrackShapeEditCheck check(*land);
    const struct {
        int x, cellNumber, direction, height, mode;
        int allow, result;
    } cases[] = {
        {5, 0, 1, 8, 0, 0, kEditBelowSea},        // lowering 8 → 7
        {5, 1, 1, 9, 0, 1, kEditAccepted},        // lowering to 8 in another cell
        {5, 0, 1, 9, 0, 0, kEditRefusedForCell},  // to 8 in the point's own cell
        {5, 0, 1, 8, 1, 1, kEditAccepted},        // another mode may go below
        {5, 2, 0, 20, 0, 1, kEditAccepted},       // raising
        {7, 2, 0, 20, 0, 0, kEditUnderFlatTrack}, // flat track on the cell
    };
    for (const auto& c : cases) {
        land->editResult = -1;
        EXPECT_EQ(check.Allow(c.cellNumber, land->Cell(c.x, 6), EditPoint{}, c.direction, c.height, c.mode, 0), c.allow)
            << c.x << " " << c.cellNumber << " " << c.height;
        EXPECT_EQ(land->editResult, c.result) << c.x << " " << c.cellNumber << " " << c.height;
    }
    // A cell level at one whole level (byte 3 = 0) takes no change.
    land->editResult = -1;
    EXPECT_EQ(check.Allow(1, land->Cell(9, 6), EditPoint{}, 0, 20, 0, 0), 0);
    EXPECT_EQ(land->editResult, kEditRefusedForCell);
    SingletonTable.worldGrid = nullptr;
}

TEST(TrackShapeEditCheck, PlaceholderEditLeavesTheLandAsItWas) {
    auto land = kvtest::MakeFlatLand(16);
    CMapView view;
    view.Init(land.get());
    const std::vector<uint8_t> heights = land->heights;
    EXPECT_EQ(view.ShapeCellForTrack(10, 10, 6, 1), 0);
    EXPECT_EQ(land->heights, heights);
    EXPECT_EQ(land->editCheck, nullptr);
    EXPECT_TRUE(land->selectedPoints.empty());
}

} // namespace
