// Picking: the triangle tests, the exact pick of the tile under the pointer
// (nearest first, by drawn shape), the rectangle selection and centring on a
// world cell.
#include "mapview/GroundTileTestSupport.h"

#include "mapview/TilePicking.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <tuple>

KV_THREADED_SUITE(TilePick);

namespace {

using kvtest::TileScene;

TEST(PointInTriangle, InsideOnlyStrictly) {
    const struct {
        float x, y;
        int want;
    } cases[] = {
        {2, 2, 1},  // inside
        {0, 0, 0},  // a corner
        {5, 0, 0},  // on edge a-b
        {0, 5, 0},  // on edge a-c
        {5, 5, 0},  // on edge b-c
        {6, 6, 0},  // beyond b-c
        {-1, 2, 0}, // left of a-c
        {4.9f, 4.9f, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(PointInTriangle(0, 0, 10, 0, 0, 10, c.x, c.y), c.want) << c.x << ", " << c.y;
    // Either winding.
    EXPECT_EQ(PointInTriangle(0, 0, 0, 10, 10, 0, 2, 2), 1);
}

TEST(PickTriangles, ListsStripsAndFansSkippingDegenerateTriangles) {
    // A unit square of 10 split along 1-2 and a far triangle; slot 4 repeats
    // slot 0's position.
    TileVertex v[6];
    const float xy[6][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 0}, {30, 30}};
    for (int i = 0; i < 6; ++i) v[i].x = xy[i][0], v[i].y = xy[i][1];
    const uint16_t strip[4] = {0, 1, 2, 3};
    const uint16_t fan[4] = {0, 1, 3, 2};
    const uint16_t list[6] = {0, 1, 2, 1, 3, 2};
    const uint16_t degenerate[3] = {0, 4, 5};
    for (auto [type, indices, count] :
        {std::tuple{gpu::PrimitiveType::TriangleStrip, strip, 2}, std::tuple{gpu::PrimitiveType::TriangleFan, fan, 2},
            std::tuple{gpu::PrimitiveType::TriangleList, list, 2}}) {
        EXPECT_EQ(PickTriangles(type, v, indices, count, 8, 6), 1) << int(type);
        EXPECT_EQ(PickTriangles(type, v, indices, count, 3, 1), 1) << int(type);
        EXPECT_EQ(PickTriangles(type, v, indices, count, 12, 5), 0) << int(type);
        EXPECT_EQ(PickTriangles(type, v, indices, 1, 8, 6), type == gpu::PrimitiveType::TriangleFan ? 1 : 0)
            << int(type);
    }
    EXPECT_EQ(PickTriangles(gpu::PrimitiveType::TriangleList, v, degenerate, 1, 1, 1), 0);
    EXPECT_EQ(PickTriangles(gpu::PrimitiveType::LineList, v, list, 2, 2, 2), 0);
}

// A land at height 0 (so that the level-0 cell under the pointer is the
// cell drawn there) in an 800 × 600 view.
class TilePick : public ::testing::Test {
protected:
    TilePick() : scene_(0, 800, 600) {}
    void SetUp() override {
        scene_.PlaceBox(100, 100, 300, 200);
        scene_.view.RefreshView();
    }
    // The screen point at the middle of view cell (x, y)'s diamond at
    // level 0.
    void Middle(int x, int y, int& sx, int& sy) const {
        const MapViewRecord& r = scene_.view.mainView;
        sx = kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX + 31 - r.scrollX + r.viewport.x;
        sy = kProjectYPerX * x + kProjectYPerY * y + 22 - r.scrollY + r.viewport.y;
    }
    void Pick(int sx, int sy) {
        scene_.view.SetCursorFromScreen(sx, sy);
        scene_.view.SetHoverCell(sx, sy);
    }
    TileScene scene_;
};

TEST_F(TilePick, NearestDrawnTileUnderThePointerWins) {
    // Without a hill the flat cell under the pointer; with the cell one step
    // down both axes raised 6 quarter levels (49 pixels), that cell, which
    // covers the middle of the flat one behind it.
    const struct {
        bool hill;
        int wantX, wantY;
    } cases[] = {{false, 105, 103}, {true, 106, 104}};
    for (const auto& c : cases) {
        if (c.hill) kvtest::SetCellCorners(*scene_.land, 106, 104, 6, 6, 6, 6);
        scene_.view.RefreshView();
        scene_.view.hoverScreenX = -1;
        int sx = 0, sy = 0;
        Middle(105, 103, sx, sy);
        Pick(sx, sy);
        EXPECT_EQ(scene_.view.pointerCellX, 105) << c.hill;
        EXPECT_EQ(scene_.view.pointerCellY, 103) << c.hill;
        EXPECT_EQ(scene_.view.cursorCellX, c.wantX) << c.hill;
        EXPECT_EQ(scene_.view.cursorCellY, c.wantY) << c.hill;
        EXPECT_EQ(scene_.view.hoverScreenX, sx) << c.hill;
        EXPECT_EQ(scene_.view.hoverScreenY, sy) << c.hill;
    }
}

TEST_F(TilePick, SamePointIsNotPickedTwice) {
    int sx = 0, sy = 0;
    Middle(105, 103, sx, sy);
    Pick(sx, sy);
    scene_.view.cursorCellX = 7;
    Pick(sx, sy);
    EXPECT_EQ(scene_.view.cursorCellX, 7);
    scene_.view.hoverScreenX = -1;
    Pick(sx, sy);
    EXPECT_EQ(scene_.view.cursorCellX, 105);
}

TEST_F(TilePick, PointOverNoTileChangesNothing) {
    scene_.view.cursorCellX = 3;
    scene_.view.cursorCellY = 4;
    // Far to the left of the map's first column.
    scene_.view.mainView.scrollX = 0;
    scene_.view.mainView.scrollY = 0;
    scene_.view.RefreshView();
    Pick(1, 599);
    EXPECT_EQ(scene_.view.cursorCellX, 3);
    EXPECT_EQ(scene_.view.cursorCellY, 4);
    EXPECT_EQ(scene_.view.hoverScreenX, -1);
}

TEST_F(TilePick, PointOnTheSharedDiagonalHitsNeitherTriangle) {
    // Split along view corners 1-3 (world byte 2 = 1 in direction 0): the
    // corners of the flat diamond at (0, 25) and (63, 19) of the box; its
    // point (21, 23) lies on that diagonal, (21, 22) just above it.
    scene_.land->Cell(105, 103).diagonal = 1;
    scene_.view.RefreshView();
    const MapViewRecord& r = scene_.view.mainView;
    const int boxX = kProjectXPerX * 105 - kProjectXPerY * 103 + kTileBoxOriginX;
    const int boxY = kProjectYPerX * 105 + kProjectYPerY * 103;
    const int sx = boxX + 21 - r.scrollX, sy = boxY + 23 - r.scrollY;
    EXPECT_EQ(scene_.view.HitTestTile(105, 103, boxX, boxY, sx, sy), 0);
    EXPECT_EQ(scene_.view.tile.diagonal, 0);
    EXPECT_EQ(scene_.view.HitTestTile(105, 103, boxX, boxY, sx, sy - 1), 1);
    EXPECT_EQ(scene_.view.HitTestTile(105, 103, boxX, boxY, sx, sy + 1), 1);
}

TEST_F(TilePick, TileCutByTheLevelDisplayIsPickedByItsCutFace) {
    // A cell whose four corners stand above the displayed level: only the
    // cut face is left of it, drawn (and picked) only with cut walls.
    kvtest::SetCellCorners(*scene_.land, 105, 103, 20, 20, 20, 20);
    scene_.view.levelDisplay = 1;
    scene_.view.SetLevel(2, 1);
    scene_.view.RefreshView();
    const int boxX = kProjectXPerX * 105 - kProjectXPerY * 103 + kTileBoxOriginX;
    const int boxY = kProjectYPerX * 105 + kProjectYPerY * 103;
    const MapViewRecord& r = scene_.view.mainView;
    // The middle of the diamond at level 2.
    const int sx = boxX + 31 - r.scrollX, sy = boxY + 22 - 66 - r.scrollY;
    scene_.view.cutWallsOn = 0;
    EXPECT_EQ(scene_.view.HitTestTile(105, 103, boxX, boxY, sx, sy), 0);
    EXPECT_EQ(scene_.view.tile.maskB, 15);
    scene_.view.cutWallsOn = 1;
    EXPECT_EQ(scene_.view.HitTestTile(105, 103, boxX, boxY, sx, sy), 1);
}

TEST_F(TilePick, SelectionStepsCancelAndTake) {
    CMapView& v = scene_.view;
    int sx = 0, sy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Disabled: nothing moves on.
    EXPECT_EQ(v.StepSelection(), 0);
    EXPECT_EQ(v.GetSelection(x0, y0, x1, y1), 0);

    Middle(110, 104, sx, sy);
    Pick(sx, sy);
    v.EnableSelection(1);
    EXPECT_EQ(v.selectionStep, 0);
    EXPECT_EQ(v.selectionCornerX[0], 110);
    Middle(108, 106, sx, sy);
    Pick(sx, sy); // corner 0 follows the cursor
    EXPECT_EQ(v.selectionCornerX[0], 108);
    EXPECT_EQ(v.selectionCornerY[0], 106);
    EXPECT_EQ(v.StepSelection(), 0);
    EXPECT_EQ(v.selectionStep, 1);
    Middle(104, 109, sx, sy);
    Pick(sx, sy); // now corner 1 follows
    EXPECT_EQ(v.selectionCornerX[0], 108);
    EXPECT_EQ(v.selectionCornerX[1], 104);
    EXPECT_EQ(v.selectionCornerY[1], 109);
    EXPECT_EQ(v.IsInSelection(106, 107), 1);
    EXPECT_EQ(v.IsInSelection(103, 107), 0);
    EXPECT_EQ(v.StepSelection(), 1);
    EXPECT_EQ(v.StepSelection(), 1); // complete stays complete
    ASSERT_EQ(v.GetSelection(x0, y0, x1, y1), 1);
    EXPECT_EQ(x0, 104);
    EXPECT_EQ(y0, 106);
    EXPECT_EQ(x1, 108);
    EXPECT_EQ(y1, 109);
    EXPECT_EQ(v.selectionStep, 0);
    EXPECT_EQ(v.selectionCornerX[0], 104); // the cursor cell
    EXPECT_EQ(v.GetSelection(x0, y0, x1, y1), 0);
    EXPECT_EQ(x0 | y0 | x1 | y1, 0);

    // Cancel from step 1 and from step 2 starts over at the cursor.
    for (int steps : {1, 2}) {
        for (int i = 0; i < steps; ++i) (void)v.StepSelection();
        EXPECT_EQ(v.selectionStep, steps);
        v.CancelSelectionStep();
        EXPECT_EQ(v.selectionStep, 0);
        EXPECT_EQ(v.selectionCornerX[0], 104);
        EXPECT_EQ(v.selectionCornerY[0], 109);
    }
    v.EnableSelection(0);
    v.selectionStep = 1;
    v.CancelSelectionStep(); // disabled: nothing
    EXPECT_EQ(v.selectionStep, 1);
}

TEST_F(TilePick, SelectionCornersAreWorldCellsSeenFromTheView) {
    CMapView& v = scene_.view;
    v.direction = 1;
    v.selectionCornerX = {10, 20};
    v.selectionCornerY = {30, 35};
    // World (10, 30) and (20, 35) are view cells (30, 245) and (35, 235) in
    // direction 1.
    EXPECT_EQ(v.IsInSelection(32, 240), 1);
    EXPECT_EQ(v.IsInSelection(30, 245), 1);
    EXPECT_EQ(v.IsInSelection(32, 246), 0);
    EXPECT_EQ(v.IsInSelection(29, 240), 0);
}

TEST_F(TilePick, CentreOnWorldCellCentresItsViewCell) {
    CMapView& v = scene_.view;
    for (int d = 0; d < 4; ++d) {
        v.direction = d;
        v.CentreOnWorldCell(60, 70, 0);
        int vx = 0, vy = 0;
        InverseViewTransformTable[size_t(d)](60, 70, vx, vy);
        const int scrollX = v.mainView.scrollX, scrollY = v.mainView.scrollY;
        v.CentreOnCell(0, vx, vy);
        EXPECT_EQ(v.mainView.scrollX, scrollX) << d;
        EXPECT_EQ(v.mainView.scrollY, scrollY) << d;
        EXPECT_EQ(v.mainRange.centreCellX, vx) << d;
    }
}

} // namespace
