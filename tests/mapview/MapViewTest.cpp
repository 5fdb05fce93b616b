// The map view's state and view control: the conversions between cells and
// map pixels, zoom, turning, centring and scrolling, the visible cells and
// the structure pass's strips, the view settings the map window saves, and
// the overlay colours made from the palette's tint.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "support/ThreadedSuites.h"

#include <cstdlib>
#include <memory>
#include <vector>

KV_THREADED_SUITE(MapViewCellMarker);

namespace {

// An initialised view on a land, with an 800 × 600 main viewport.
class MapViewTest : public ::testing::Test {
protected:
    // Init leaves the zoom at 0, so a test whose result depends on the scale calls SetZoom first.
    // Land heights are given in quarter levels: 8 is ground level 2, which is why tests that ask
    // for the ground level expect a rise of 2 · 33 = 66 pixels.
    void SetUp() override {
        land_ = kvtest::MakeFlatLand(8);
        view_.Init(land_.get());
        view_.mainView.viewport = MapViewport{0, 0, 800, 600};
    }

    // The view cell under the screen centre, as the view itself reads it.
    void CellAtScreenCentre(int& x, int& y) const {
        // It reads through activeView, so it follows the record in use. Scroll plus half the
        // viewport is a map pixel at the current zoom, which is what MapPixelToCell takes: scroll
        // 7000 with a width of 800 asks for x = 7400.
        const MapViewRecord& r = *view_.activeView;
        view_.MapPixelToCell(float(r.scrollX + r.viewport.width / 2), float(r.scrollY + r.viewport.height / 2), x, y);
    }

    // Declared before the view, so it is destroyed after it; the view is handed only a raw pointer
    // to this land.
    std::unique_ptr<CLand> land_;
    CMapView view_;
};

// The expected points follow x = 6400 + 38·cx − 25·cy and y = 25 + 19·cx + 25·cy − 33·level. The
// four map corners fix the two axes, and the last two cases fix the level's share.
TEST_F(MapViewTest, CellReferencePointsAtZoomOne) {
    struct Case {
        int x, y, level, px, py;
    };
    // Cell (10, 20) by hand: x = 6400 + 380 − 500 = 6280 and y = 25 + 190 + 500 = 715. Level 3
    // takes off 99 and leaves 616, and level 12 takes off 396. The level does not move x.
    const Case cases[] = {
        {0, 0, 0, 6400, 25},
        {255, 0, 0, 16090, 4870},
        {0, 255, 0, 25, 6400},
        {255, 255, 0, 9715, 11245},
        {10, 20, 3, 6280, 616},
        {10, 20, 12, 6280, 715 - 396},
    };
    for (const Case& c : cases) {
        int px = 0, py = 0;
        CellToMapPixel(c.x, c.y, c.level, view_, 0, px, py);
        EXPECT_EQ(px, c.px) << c.x << ", " << c.y << " level " << c.level;
        EXPECT_EQ(py, c.py) << c.x << ", " << c.y << " level " << c.level;
    }
}

// An entry is −(h·33/4) with the fraction dropped toward 0: h = 3 gives 24.75, so −24, and h = 5
// gives 41.25, so −41. Steps between neighbours are therefore 8 or 9 pixels, but each fourth entry
// is an exact multiple of 33.
TEST(MapViewQuarterLevels, OffsetsRiseThirtyThreePixelsALevelInQuarters) {
    const struct {
        int h, offset;
    } cases[] = {{0, 0}, {1, -8}, {2, -16}, {3, -24}, {4, -33}, {5, -41}, {8, -66}, {47, -387}, {48, -396}};
    for (const auto& c : cases) EXPECT_EQ(QuarterLevelOffsetTable[size_t(c.h)], c.offset) << c.h;
    // Whole levels; a level outside the table reads its nearest end.
    EXPECT_EQ(LevelPixelOffset(3), -99);
    // 15 · 33 = 495, so level 15 is the highest the table tells apart; 40 gives the same offset,
    // and a negative level gives that of level 0.
    EXPECT_EQ(LevelPixelOffset(15), -495);
    EXPECT_EQ(LevelPixelOffset(40), -495);
    EXPECT_EQ(LevelPixelOffset(-2), 0);
}

// Level −1 has to turn the view cell into a world cell before it reads the land. A lookup with the
// view cell itself would read (3, 1), find the flat ground and give 66 instead of 99.
TEST_F(MapViewTest, LevelMinusOneTakesTheGroundLevelOfTheWorldCellTheDirectionShows) {
    // World cell (254, 3) on ground level 3; direction 1 shows it as view cell
    // (3, 1) (view (x, y) is world (255 − y, x)).
    kvtest::SetCellCorners(*land_, 254, 3, 12, 12, 12, 12);
    int px = 0, py = 0, flatX = 0, flatY = 0;
    CellToMapPixel(3, 1, -1, view_, 1, px, py);
    CellToMapPixel(3, 1, 0, view_, 1, flatX, flatY);
    EXPECT_EQ(px, flatX);
    EXPECT_EQ(py, flatY - 3 * 33);
    // The same view cell in direction 0 is a cell of ground level 2.
    CellToMapPixel(3, 1, -1, view_, 0, px, py);
    // flatY was taken in direction 1 but serves here too: the flat point depends on the view cell
    // alone, and the direction only decides which world cell's ground is read.
    EXPECT_EQ(py, flatY - 2 * 33);
}

// With u = px − 6400 and v = py, the inverse is cx = (u + v)/57 and cy = (2v − u)/75, both rounded
// down. The reference point lies 25 pixels below the cell's top corner, which adds 25/57 to cx and
// 50/75 to cy, so it still falls inside the cell.
TEST_F(MapViewTest, MapPixelToCellInvertsCellToMapPixelForEveryCellAtZoomOne) {
    view_.SetZoom(1.0f);
    // Mismatches are counted and tested once at the end, so a broken conversion gives one failure
    // instead of up to 131072.
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int px = 0, py = 0, cx = -1, cy = -1;
            CellToMapPixel(x, y, 0, view_, 0, px, py);
            view_.MapPixelToCell(float(px), float(py), cx, cy);
            if (cx != x || cy != y) ++wrong;
            // The point 25 higher is the corner the inversion is exact at.
            view_.MapPixelToCell(float(px), float(py - 25), cx, cy);
            if (cx != x || cy != y) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// One pixel left of the corner gives cx = −1/57, which must round down to −1. Truncation toward 0
// would give 0 and pass a point off the map as cell (0, 0).
TEST_F(MapViewTest, PointsLeftOfTheMapsTopCornerLieOffTheMap) {
    view_.SetZoom(1.0f);
    int x = 0, y = 0;
    view_.MapPixelToCell(6400.0f, 0.0f, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    view_.MapPixelToCell(6399.0f, 0.0f, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);
}

// At zoom 1 a cell adds 38 + 25 = 63 pixels to the width and 19 + 25 = 44 to the height, so 256
// cells make 16128 × 11264. The other rows are these sizes times the zoom.
TEST_F(MapViewTest, TheMapsSizeFollowsTheZoom) {
    const struct {
        float zoom;
        int width, height;
    } cases[] = {
        {1.0f, 16128, 11264}, {0.5f, 8064, 5632}, {0.25f, 4032, 2816}, {2.0f, 32256, 22528}, {0.75f, 12096, 8448}};
    for (const auto& c : cases) {
        view_.SetZoom(c.zoom);
        EXPECT_EQ(view_.mainView.mapWidth, c.width) << c.zoom;
        EXPECT_EQ(view_.mainView.mapHeight, c.height) << c.zoom;
        EXPECT_FLOAT_EQ(view_.invZoom, 1.0f / c.zoom);
    }
}

// centreX and centreY are kept in map pixels of zoom 1, so a zoom change leaves them alone. The
// scroll is worked out again as centre · zoom less half the viewport, here 400 and 300.
TEST_F(MapViewTest, ZoomKeepsTheScreenCentre) {
    view_.SetZoom(1.0f);
    view_.CentreOnCell(2, 100, 140);
    const int centreX = view_.mainView.centreX, centreY = view_.mainView.centreY;
    view_.SetZoom(0.5f);
    EXPECT_EQ(view_.mainView.scrollX, int(float(centreX) * 0.5f - 400.0f));
    EXPECT_EQ(view_.mainView.scrollY, int(float(centreY) * 0.5f - 300.0f));
    EXPECT_EQ(view_.mainView.centreX, centreX);
    EXPECT_EQ(view_.mainView.centreY, centreY);
}

// The scroll and minX get values that a recomputation would overwrite, so finding them unchanged
// shows that SetZoom returned early.
TEST_F(MapViewTest, TheSameZoomAgainDoesNothing) {
    view_.SetZoom(0.75f);
    MapViewRecord& r = view_.mainView;
    r.scrollX = 1234;
    r.scrollY = 2345;
    view_.activeRange->minX = 77;
    view_.SetZoom(0.75f);
    EXPECT_EQ(r.scrollX, 1234);
    EXPECT_EQ(r.scrollY, 2345);
    EXPECT_EQ(view_.activeRange->minX, 77); // no refresh either
}

// Both limits cannot hold when the map is narrower than the viewport, so the order of the two
// tests decides. A scroll of 500 passes the test against 0 and is then pulled back to the far
// edge, −3871. The height still fits, so y stays 500.
TEST_F(MapViewTest, AViewportWiderThanTheMapEndsWithANegativeScroll) {
    MapViewRecord& r = view_.mainView;
    r.viewport = MapViewport{0, 0, 20000, 600};
    view_.SetZoom(1.0f);
    // The test against 0 runs first, the far edge after it.
    EXPECT_EQ(r.scrollX, 16128 - 20000 + 1);
    view_.ScrollTo(500, 500);
    EXPECT_EQ(r.scrollX, 16128 - 20000 + 1);
    EXPECT_EQ(r.scrollY, 500);
}

// ScrollTo must keep three things in step with the scroll: the follow cell, the range's centre
// cell and the stored centre point. At zoom 1 the centre is the scroll plus half the viewport:
// 7000 + 400 and 5000 + 300.
TEST_F(MapViewTest, ScrollToClampsAndFollowsTheCentreCell) {
    view_.SetZoom(1.0f);
    view_.ScrollTo(7000, 5000);
    int x = 0, y = 0;
    CellAtScreenCentre(x, y);
    EXPECT_EQ(view_.followCellX, x);
    EXPECT_EQ(view_.followCellY, y);
    EXPECT_EQ(view_.mainRange.centreCellX, x);
    EXPECT_EQ(view_.mainView.centreX, 7400);
    EXPECT_EQ(view_.mainView.centreY, 5300);
    // Past the far corner of the map's rectangle, off its diamond: the view
    // comes back to the nearest cell of the right edge.
    view_.ScrollTo(100000, 100000);
    // Clamping to the rectangle alone gives scroll (15329, 10665), with (15729, 10965) at the
    // centre. That is cx = (9329 + 10965)/57, about 356, so a second correction has to bring the
    // centre back to column 255.
    CellAtScreenCentre(x, y);
    EXPECT_EQ(x, 255);
    EXPECT_EQ(view_.followCellX, 255);
    EXPECT_EQ(view_.followCellY, y);
    EXPECT_LE(view_.mainView.scrollX, 16128 - 800 + 1);
}

// The centred cell is read back from the pixels as well as from the range, so the scroll and the
// stored centre cell are checked against each other at five combinations of zoom and cell.
TEST_F(MapViewTest, CentreOnCellPutsTheCellUnderTheScreenCentre) {
    const struct {
        float zoom;
        int x, y;
    } cases[] = {{1.0f, 128, 128}, {0.5f, 128, 128}, {1.0f, 30, 200}, {2.0f, 200, 30}, {0.25f, 128, 100}};
    for (const auto& c : cases) {
        view_.SetZoom(c.zoom);
        // Level 0: the reference point itself is centred.
        view_.CentreOnCell(0, c.x, c.y);
        int x = 0, y = 0;
        CellAtScreenCentre(x, y);
        EXPECT_EQ(x, c.x) << c.zoom;
        EXPECT_EQ(y, c.y) << c.zoom;
        EXPECT_EQ(view_.mainRange.centreCellX, c.x);
        EXPECT_EQ(view_.mainRange.centreCellY, c.y);
    }
}

// A higher level is drawn higher on the screen, so the scroll has to drop by 33 pixels a level to
// keep the point centred: 99 for level 3 and 66 for the flat ground.
TEST_F(MapViewTest, CentreOnCellRaisesTheViewByTheLevel) {
    view_.SetZoom(1.0f);
    view_.CentreOnCell(0, 128, 128);
    const int ground = view_.mainView.scrollY;
    view_.CentreOnCell(3, 128, 128);
    EXPECT_EQ(view_.mainView.scrollY, ground - 99);
    // −1: the land's ground level there (the flat land lies at level 2).
    view_.CentreOnCell(-1, 128, 128);
    EXPECT_EQ(view_.mainView.scrollY, ground - 66);
}

// The view must return to the exact cell here, with no drift. Level 0 is centred so that the
// land's height plays no part in the starting point.
TEST_F(MapViewTest, FourQuarterTurnsOnFlatLandKeepTheCentreCell) {
    const struct {
        int x, y;
        int step; // +1 right, −1 left
    } cases[] = {{128, 128, 1}, {128, 128, -1}, {90, 170, 1}, {60, 40, -1}, {200, 150, 1}, {20, 230, -1}};
    for (const auto& c : cases) {
        view_.SetDirection(0);
        view_.SetZoom(1.0f);
        view_.CentreOnCell(0, c.x, c.y);
        // SetDirection takes a direction, not a step, so the turn count is multiplied in. A step
        // of −1 passes −1, −2, −3 and −4, which become directions 3, 2, 1 and 0.
        for (int turn = 1; turn <= 4; ++turn) view_.SetDirection(c.step * turn);
        EXPECT_EQ(view_.direction, 0);
        EXPECT_EQ(view_.mainRange.centreCellX, c.x) << c.x << ", " << c.y;
        EXPECT_EQ(view_.mainRange.centreCellY, c.y) << c.x << ", " << c.y;
    }
}

TEST_F(MapViewTest, AtAnyZoomTurnsComeBackToTheCellTheFirstTurnSettledOn) {
    // The pivot lies 66 screen pixels below the centre at every zoom, so at a
    // zoom other than 1 the first turn may settle the centre a cell away on
    // either axis;
    // from then on every fourth turn comes back to it.
    const struct {
        float zoom;
        int x, y;
    } cases[] = {{0.5f, 90, 170}, {0.75f, 200, 150}, {2.0f, 60, 40}, {0.25f, 128, 128}};
    for (const auto& c : cases) {
        view_.SetDirection(0);
        view_.SetZoom(c.zoom);
        view_.CentreOnCell(0, c.x, c.y);
        // The first round may move the centre by a cell, so its result becomes the reference for
        // the second round, which must match it exactly.
        for (int turn = 1; turn <= 4; ++turn) view_.SetDirection(turn);
        const int x = view_.mainRange.centreCellX, y = view_.mainRange.centreCellY;
        EXPECT_LE(std::abs(x - c.x), 1) << c.zoom;
        EXPECT_LE(std::abs(y - c.y), 1) << c.zoom;
        for (int turn = 1; turn <= 4; ++turn) view_.SetDirection(turn);
        EXPECT_EQ(view_.mainRange.centreCellX, x) << c.zoom;
        EXPECT_EQ(view_.mainRange.centreCellY, y) << c.zoom;
    }
}

// A turn changes the view cell under the pivot but not the world cell. The test reads the pivot
// after the turn and compares it with the same pixel of an unturned view.
TEST_F(MapViewTest, AQuarterTurnShowsTheSameWorldCell) {
    view_.SetZoom(1.0f);
    view_.CentreOnCell(0, 100, 60);
    view_.SetDirection(1);
    // The pivot, 66 pixels below the centre, shows the same world cell:
    // direction 1 shows world cell (x, y) as view cell (y, 255 − x).
    const MapViewRecord& r = view_.mainView;
    int x = 0, y = 0;
    view_.MapPixelToCell(float(r.scrollX + 400), float(r.scrollY + 66 + 300), x, y);
    int before = 0, beforeY = 0;
    // In direction 0 view cells are world cells, so this second view gives the world cell the
    // pivot showed before the turn. It needs no land because it centres on a given level, 0.
    CMapView plain;
    plain.Init(nullptr);
    plain.mainView.viewport = r.viewport;
    plain.SetZoom(1.0f);
    plain.CentreOnCell(0, 100, 60);
    plain.MapPixelToCell(
        float(plain.mainView.scrollX + 400), float(plain.mainView.scrollY + 66 + 300), before, beforeY);
    EXPECT_EQ(x, beforeY);
    EXPECT_EQ(y, 255 - before);
}

// In C++ −1 % 4 is −1, so a plain remainder would leave a negative direction. Values below 0 must
// wrap upward: −1 to 3 and −3 to 1.
TEST_F(MapViewTest, DirectionsAreTakenModuloFour) {
    view_.SetZoom(1.0f);
    const struct { int value, direction; } cases[] = {{1, 1}, {-1, 3}, {-3, 1}, {4, 0}, {7, 3}, {-4, 0}};
    for (const auto& c : cases) {
        view_.SetDirection(c.value);
        EXPECT_EQ(view_.direction, c.direction) << c.value;
    }
}

// Levels are held to 0 to 12, and the next level stops at 12 too, so at the top both corner sets
// and both masks are the same level's. The masks are indexed by quarter level: level 3 starts at
// entry 12, with entry 11 still clear.
TEST_F(MapViewTest, LevelsAreClampedAndCarryTheirCornerSetsAndMasks) {
    const struct {
        int requested, level, next;
    } cases[] = {{3, 3, 4}, {12, 12, 12}, {-3, 0, 1}, {13, 12, 12}, {0, 0, 1}, {11, 11, 12}};
    for (const auto& c : cases) {
        view_.SetLevel(c.requested, 1);
        EXPECT_EQ(view_.level, c.level) << c.requested;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(view_.levelCorners[k].x, TileCornerOffsets[k].x);
            EXPECT_EQ(view_.levelCorners[k].y, TileCornerOffsets[k].y - float(33 * c.level)) << c.requested;
            EXPECT_EQ(view_.nextLevelCorners[k].y, TileCornerOffsets[k].y - float(33 * c.next)) << c.requested;
        }
        // The first quarter level of the level is set, the one below is not.
        EXPECT_EQ(view_.levelMaskTable[size_t(4 * c.level)], 1);
        // Level 0 has no quarter level below it; without this test the index would be −1 turned
        // into a huge size_t. The next level is at least 1, so its check needs no such guard.
        if (c.level > 0) {
            EXPECT_EQ(view_.levelMaskTable[size_t(4 * c.level - 1)], 0);
        }
        EXPECT_EQ(view_.nextLevelMaskTable[size_t(4 * c.next)], 1);
        EXPECT_EQ(view_.nextLevelMaskTable[size_t(4 * c.next - 1)], 0);
    }
    // The sea corners lie at level 2.
    EXPECT_EQ(view_.seaCorners[0].y, -66.0f);
}

// The structure pass is wanted when something under the surface can show: water off or
// translucent, a display level below sea level 2, or a cut. The level counts as below the sea only
// from 1 down, since level 2 itself keeps the water and tile passes.
TEST_F(MapViewTest, DrawFlagsFollowTheDisplaySwitches) {
    struct Case {
        int levelDisplay, level, waterShown, waterTranslucent, cutX, cutY;
        int waterPass, tilePass, structurePass;
    };
    const Case cases[] = {
        {0, 3, 1, 0, 0, 0, 1, 1, 0}, // the defaults
        {0, 3, 0, 0, 0, 0, 0, 1, 1}, // no water: structures drawn below the sea
        {0, 3, 1, 1, 0, 0, 1, 1, 1}, // translucent water
        {1, 1, 1, 0, 0, 0, 0, 0, 1}, // a level below the sea
        {1, 2, 1, 0, 0, 0, 1, 1, 0}, // the sea level itself
        {0, 3, 1, 0, 1, 0, 1, 1, 1}, // a cut column
        {0, 3, 1, 0, 0, 1, 1, 1, 1}, // a cut row
    };
    for (const Case& c : cases) {
        view_.levelDisplay = c.levelDisplay;
        view_.level = c.level;
        view_.waterShown = c.waterShown;
        view_.waterTranslucent = c.waterTranslucent;
        view_.cutXOn = c.cutX;
        view_.cutYOn = c.cutY;
        view_.UpdateDrawFlags();
        // The cases have no names, so the failure message carries the index, taken from the
        // address of c inside the array.
        const std::string trace = ::testing::PrintToString(&c - cases);
        EXPECT_EQ(view_.waterPass, c.waterPass) << trace;
        EXPECT_EQ(view_.tilePass, c.tilePass) << trace;
        EXPECT_EQ(view_.structurePass, c.structurePass) << trace;
    }
}

// A strip is a cut line and the one before it, so a cut at column 100 gives columns 99 to 100.
// Column or row 255 in view counts as a cut even with the switches off, since the map's edge face
// is visible there.
TEST_F(MapViewTest, DrawRangesPerCut) {
    struct Strip {
        int minX, maxX, minY, maxY;
    };
    struct Case {
        const char* name;
        int cutXOn, cutYOn, levelDisplay, level, waterTranslucent;
        int maxX, maxY, cutX, cutY;
        int rangeCount;
        Strip first, second;
        int structurePass;
    };
    // With both cuts the row strip comes first and ends at column 99, one short of the cut, and
    // the column strip takes 99 to 100 over the full height. With the cut at column 0 the strip's
    // start is held at 0 instead of going to −1. Translucent water or a level below the sea gives
    // the whole range as one strip.
    const Case cases[] = {
        {"no cut", 0, 0, 0, 3, 0, 100, 120, 255, 255, 1, {10, 100, 20, 120}, {}, 0},
        {"cut column", 1, 0, 0, 3, 0, 100, 120, 100, 255, 1, {99, 100, 20, 120}, {}, 1},
        {"cut row", 0, 1, 0, 3, 0, 100, 120, 255, 120, 1, {10, 100, 119, 120}, {}, 1},
        {"both", 1, 1, 0, 3, 0, 100, 120, 100, 120, 2, {10, 99, 119, 120}, {99, 100, 20, 120}, 1},
        {"far column in view", 0, 0, 0, 3, 0, 255, 120, 255, 255, 1, {254, 255, 20, 120}, {}, 1},
        {"far corner in view", 0, 0, 0, 3, 0, 255, 255, 255, 255, 2, {10, 254, 254, 255}, {254, 255, 20, 255}, 1},
        {"cut at column 0", 1, 0, 0, 3, 0, 0, 120, 0, 255, 1, {0, 0, 20, 120}, {}, 1},
        {"translucent water", 1, 0, 0, 3, 1, 100, 120, 100, 255, 1, {10, 100, 20, 120}, {}, 0},
        {"level below the sea", 1, 0, 1, 1, 0, 100, 120, 100, 255, 1, {10, 100, 20, 120}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapCellRange& g = *view_.activeRange;
        g.minX = 10;
        g.minY = 20;
        g.maxX = c.maxX;
        g.maxY = c.maxY;
        g.cutX = c.cutX;
        g.cutY = c.cutY;
        view_.cutXOn = c.cutXOn;
        view_.cutYOn = c.cutYOn;
        view_.levelDisplay = c.levelDisplay;
        view_.level = c.level;
        view_.waterTranslucent = c.waterTranslucent;
        // Cleared first, so a 1 afterwards was set by BuildDrawRanges. The last two cases expect
        // it to stay 0 although the cut is on, because there the range is not reduced to strips.
        view_.structurePass = 0;
        view_.BuildDrawRanges();
        EXPECT_EQ(g.rangeCount, c.rangeCount);
        // An unused second strip is left as {} in the table and is not compared, since the loop
        // stops at rangeCount.
        const Strip strips[2] = {c.first, c.second};
        for (int i = 0; i < c.rangeCount; ++i) {
            EXPECT_EQ(g.subMinX[size_t(i)], strips[i].minX) << i;
            EXPECT_EQ(g.subMaxX[size_t(i)], strips[i].maxX) << i;
            EXPECT_EQ(g.subMinY[size_t(i)], strips[i].minY) << i;
            EXPECT_EQ(g.subMaxY[size_t(i)], strips[i].maxY) << i;
        }
        EXPECT_EQ(view_.structurePass, c.structurePass);
    }
}

// This takes the same rules through RefreshView, with the range and the cut column worked out from
// the scroll instead of set by hand.
TEST_F(MapViewTest, ACutColumnEndsTheVisibleRangeAndOnlyItAndItsNeighbourEnterTheStructurePass) {
    view_.SetZoom(1.0f);
    view_.CentreOnCell(0, 128, 128);
    const int fullMaxX = view_.mainRange.maxX;
    view_.cutXOn = 1;
    view_.RefreshView();
    const MapCellRange& g = view_.mainRange;
    EXPECT_EQ(g.maxX, g.cutX);
    EXPECT_LT(g.cutX, fullMaxX);
    // 255 stands for no cut on this axis, since that is the last row of the map.
    EXPECT_EQ(g.cutY, 255);
    EXPECT_EQ(g.rangeCount, 1);
    EXPECT_EQ(g.subMinX[0], g.cutX - 1);
    EXPECT_EQ(g.subMaxX[0], g.cutX);
    EXPECT_EQ(g.subMinY[0], g.minY);
    EXPECT_EQ(g.subMaxY[0], g.maxY);
}

// The clip is held in map pixels of zoom 1, so at zoom 0.5 screen distances count double. The
// bottom edge reaches 594 map pixels further down than the viewport does.
TEST_F(MapViewTest, TheClipAndTheVisibleCellsCoverTheScreen) {
    view_.SetZoom(0.5f);
    view_.CentreOnCell(0, 128, 128);
    const MapViewRecord& r = view_.mainView;
    EXPECT_EQ(r.clipLeft, r.scrollX * 2);
    EXPECT_EQ(r.clipTop, r.scrollY * 2);
    EXPECT_EQ(r.clipRight, (r.scrollX + 800) * 2);
    EXPECT_EQ(r.clipBottom, (r.scrollY + 600) * 2 + 594);
    const MapCellRange& g = view_.mainRange;
    // Every cell whose tile lies wholly on the screen is in the range, and is
    // in the viewport.
    int missing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // h and v are the left and top edges of the cell's flat tile on the screen. The tile
            // spans 63 × 44 map pixels, so at zoom 0.5 it needs 32 × 22 screen pixels, the sizes
            // used in the next test.
            const int h = (38 * x - 25 * y + 6374) / 2 - r.scrollX;
            const int v = (19 * x + 25 * y) / 2 - r.scrollY;
            // Tiles only partly on the screen are left out: the range may include them or not, and
            // it may hold more cells than needed. Only a wholly visible tile that is absent counts
            // as an error.
            if (h < 0 || v < 0 || h + 32 > 800 || v + 22 > 600) continue;
            if (x < g.minX || x > g.maxX || y < g.minY || y > g.maxY || !IsTileInViewport(x, y, view_)) ++missing;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(IsTileInViewport(0, 0, view_), 0);
    EXPECT_EQ(IsTileInViewport(255, 255, view_), 0);
    EXPECT_EQ(IsTileInViewport(128, 128, view_), 1);
}

// With scroll (6000, 0) the left corner has u = −400 and v = 0, so cx = −400/57 rounds down to −8.
// Corner cells are returned as they are, not clamped to the map, and a caller has to expect values
// outside 0 to 255.
TEST_F(MapViewTest, ScreenCornerCellsAndViewToScreen) {
    view_.SetZoom(1.0f);
    view_.ScrollTo(6400 - 400, 0);
    std::array<int, 4> xs{}, ys{};
    view_.GetScreenCornerCells(xs, ys);
    // The top edge's middle is the map's top corner; the left one lies off it.
    int x = 0, y = 0;
    view_.MapPixelToCell(float(view_.mainView.scrollX), 0.0f, x, y);
    EXPECT_EQ(xs[0], x);
    EXPECT_EQ(ys[0], y);
    EXPECT_LT(xs[0], 0);
    view_.MapPixelToCell(float(view_.mainView.scrollX + 800), 600.0f, x, y);
    EXPECT_EQ(xs[3], x);
    EXPECT_EQ(ys[3], y);

    // The viewport's own position counts only in the step to the screen: 6400 + 10 − 6000 = 410
    // and 25 + 20 − 0 = 45.
    view_.mainView.viewport.x = 10;
    view_.mainView.viewport.y = 20;
    float sx = 0, sy = 0;
    view_.ViewToScreen(6400.0f, 25.0f, sx, sy);
    EXPECT_FLOAT_EQ(sx, 6400.0f + 10.0f - float(view_.mainView.scrollX));
    EXPECT_FLOAT_EQ(sy, 25.0f + 20.0f - float(view_.mainView.scrollY));
}

TEST_F(MapViewTest, AViewWithoutAZoomStaysOnTheMap) {
    // Init leaves the zoom at 0 until SetZoom: nothing may divide by it.
    view_.RefreshView();
    view_.UpdateCentreCell();
    view_.SetDirection(1);
    view_.CentreOnCell(-1, 128, 128);
    const MapCellRange& g = view_.mainRange;
    // The exact values do not matter at zoom 0; what must hold is that cell indices stay within
    // the map's 0 to 255.
    for (int v : {g.minX, g.minY, g.maxX, g.maxY, g.centreCellX, g.centreCellY}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
    }
}

// −1 marks a scale that has not been set. SetScale limits the value to 0.25 to 2 and takes the
// inverse from the limited value, so a request of 0.1 gives 0.25 and 4, not 10.
TEST_F(MapViewTest, TheMapWindowsScaleIsClamped) {
    EXPECT_EQ(view_.windowScale, -1.0f);
    const struct { float scale, expected; } cases[] = {{0.1f, 0.25f}, {3.0f, 2.0f}, {0.8f, 0.8f}};
    for (const auto& c : cases) {
        view_.SetScale(c.scale);
        EXPECT_EQ(view_.windowScale, c.expected);
        EXPECT_FLOAT_EQ(view_.windowInvScale, 1.0f / c.expected);
    }
}

// Mode 1 follows a point and mode 2 a train. The sub-state belongs to the target being followed,
// so both calls reset it; it is set to 3 before each switch to make the reset visible.
TEST_F(MapViewTest, FollowingAPointOrATrainClearsTheOther) {
    view_.FollowTarget(7);
    view_.followSubState = 3;
    view_.FollowPoint(100, 200);
    EXPECT_EQ(view_.followMode, 1);
    EXPECT_EQ(view_.followPointX, 100);
    EXPECT_EQ(view_.followPointY, 200);
    EXPECT_EQ(view_.followSubState, 0);
    view_.followSubState = 3;
    view_.FollowTarget(9);
    EXPECT_EQ(view_.followMode, 2);
    EXPECT_EQ(view_.followTrainSlot, 9);
    EXPECT_EQ(view_.followSubState, 0);
}

// The switch exchanges the active view, range and buffer together; if one were left behind, the
// window would be drawn with the main view's cells or scroll.
TEST_F(MapViewTest, TheWindowRecordTakesOverAndGivesTheMainRecordBack) {
    view_.SetZoom(1.0f);
    view_.ScrollTo(5000, 3000);
    view_.windowView.mapWidth = 16128;
    view_.windowView.mapHeight = 11264;
    view_.windowView.viewport = MapViewport{0, 0, 258, 275};
    view_.structurePass = 1;
    // The window shows the part of the map that lies under it: its scroll is the main scroll plus
    // its place on the screen, 5000 + 40 and 3000 + 50.
    view_.UseWindowRecord(40, 50, 258, 275);
    EXPECT_FALSE(view_.MainRecordActive());
    EXPECT_EQ(view_.activeRange, &view_.windowRange);
    EXPECT_EQ(view_.activeBuffer, &view_.windowBuffer);
    EXPECT_EQ(view_.mainView.savedScrollX, 5000);
    EXPECT_EQ(view_.windowView.scrollX, 5040);
    EXPECT_EQ(view_.windowView.scrollY, 3050);
    EXPECT_EQ(view_.windowView.viewport.x, 40);
    EXPECT_EQ(view_.windowView.viewport.height, 275);
    // Changed while the window record is active, to show that UseMainRecord brings back the value
    // from before the switch.
    view_.structurePass = 0;
    view_.UseMainRecord();
    EXPECT_TRUE(view_.MainRecordActive());
    EXPECT_EQ(view_.activeRange, &view_.mainRange);
    EXPECT_EQ(view_.activeBuffer, &view_.mainBuffer);
    EXPECT_EQ(view_.structurePass, 1);
}

// The saved set covers the zoom with its inverse, the level and the display switches.
TEST_F(MapViewTest, ViewSettingsComeBackAfterTheMapWindowChangedThem) {
    view_.SetZoom(0.5f);
    view_.gridLines = 1;
    view_.selectionTint = 1;
    view_.cursorHighlight = 1;
    view_.cutYOn = 1;
    view_.cutXOn = 0;
    view_.levelDisplay = 1;
    view_.SetLevel(5, 0);
    view_.SaveViewSettings();

    // Each setting is changed from its saved value except levelDisplay, which stays on because the
    // level is restored only then. The zoom is written directly, so the scroll and range are not
    // recomputed.
    view_.gridLines = view_.selectionTint = view_.cursorHighlight = view_.cutYOn = 0;
    view_.cutXOn = 1;
    view_.zoom = 2.0f;
    view_.invZoom = 0.5f;
    view_.SetLevel(9, 0);
    view_.RestoreViewSettings();

    EXPECT_EQ(view_.zoom, 0.5f);
    EXPECT_EQ(view_.invZoom, 2.0f);
    EXPECT_EQ(view_.level, 5);
    EXPECT_EQ(view_.levelDisplay, 1);
    EXPECT_EQ(view_.cutXOn, 0);
    EXPECT_EQ(view_.cutYOn, 1);
    EXPECT_EQ(view_.cursorHighlight, 1);
    EXPECT_EQ(view_.selectionTint, 1);
    EXPECT_EQ(view_.gridLines, 1);
    EXPECT_EQ(view_.structurePass, 1); // a cut row
}

// The condition looks at levelDisplay as it is before the restore, not at the saved value. Here
// the saved value is 1 and comes back, yet the level stays 9 because the switch was off when
// RestoreViewSettings ran.
TEST_F(MapViewTest, TheLevelComesBackOnlyWhileTheLevelDisplayIsOn) {
    view_.levelDisplay = 1;
    view_.SetLevel(5, 0);
    view_.SaveViewSettings();
    view_.levelDisplay = 0;
    view_.SetLevel(9, 0);
    view_.RestoreViewSettings();
    EXPECT_EQ(view_.level, 9);
    EXPECT_EQ(view_.levelDisplay, 1);
}

// Saves and restores must pair up one to one. A nested save does not replace the first one, so the
// next restore goes back to the outer settings, and a further restore finds the count at 0 and
// does nothing.
TEST_F(MapViewTest, ASecondSaveAndARestoreWithNothingSavedChangeNothing) {
    view_.SetZoom(1.0f);
    view_.RestoreViewSettings();
    EXPECT_EQ(view_.zoom, 1.0f);
    EXPECT_EQ(view_.savedSwitchCount, 0);

    view_.gridLines = 1;
    view_.SaveViewSettings();
    view_.gridLines = 0;
    view_.SetZoom(0.5f);
    view_.SaveViewSettings(); // the stack is full: ignored
    EXPECT_EQ(view_.savedSwitchCount, CMapView::kSavedSwitchCount);
    view_.RestoreViewSettings();
    EXPECT_EQ(view_.gridLines, 1);
    EXPECT_EQ(view_.zoom, 1.0f);
    view_.RestoreViewSettings();
    EXPECT_EQ(view_.gridLines, 1);
    EXPECT_EQ(view_.savedSwitchCount, 0);
}

// The tint's top byte is its strength and the colour's own alpha is kept. A channel becomes c +
// ((t − c)·strength >> 8), with the strength halved when asked.
TEST(MapViewColours, TintingMovesEachChannelTowardTheTintByItsStrength) {
    struct Case {
        uint32_t colour, tint;
        bool half;
        uint32_t expected;
    };
    // Steps downward round down as well: −255·128/256 is −127.5, which becomes −128, so 255 ends
    // at 127 (0x7F). Division toward 0 would give 0x80. At half strength the step is −63.75, so
    // −64, which leaves 191 (0xBF).
    const Case cases[] = {
        {0xA5FFFFFF, 0x00000000, false, 0xA5FFFFFF}, // no strength: unchanged
        {0xA5FFFFFF, 0x80FF0000, false, 0xA5FF7F7F}, // 255 − 255·128/256, rounded down
        {0xA5FFFFFF, 0x80FF0000, true, 0xA5FFBFBF},  // half strength
        {0x10000000, 0xFF204060, false, 0x101F3F5F}, // up from black: 0x20·255 >> 8
        {0xFF808080, 0x81808080, true, 0xFF808080},  // tint equal to the colour
    };
    for (const Case& c : cases) EXPECT_EQ(TintColour(c.colour, c.tint, c.half), c.expected) << std::hex << c.tint;
}

// Level colours change once a level and cut faces once a quarter. For h = 47 the level colour
// counts as level 11, 6 below the top (0xFA to 0xF4), while the cut face is 70 above its lowest
// shade (0x82 to 0xC8), only 2 below its top.
TEST_F(MapViewTest, LevelAndCutFaceColoursByQuarterLevel) {
    const struct {
        int h;
        uint32_t level, cutFace;
    } cases[] = {
        {0, 0xFFB28D23, 0xFF824D03},  // level 0: 12 steps of 6 darker
        {8, 0xFFBE992F, 0xFF8E590F},  // level 2; 8·72/48 = 12
        {47, 0xFFF4CF65, 0xFFC89349}, // level 11; 47·72/48 = 70
        {48, 0xFFFAD56B, 0xFFCA954B}, // level 12, the top
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view_.levelColours[size_t(c.h)], c.level) << c.h;
        EXPECT_EQ(view_.cutFaceColours[size_t(c.h)], c.cutFace) << c.h;
    }
}

// The last tint is remembered and an equal one is skipped, so a change to a switch such as
// gridLines shows in the colours only after a new tint or a forced call. The marker takes the tint
// at full strength; the selection, level and grid colours take it at half.
TEST_F(MapViewTest, OverlayColoursFollowTheTintOnlyWhenItChangesOrWhenForced) {
    // Init forced the colours with no tint.
    ASSERT_TRUE(view_.lastTint.has_value());
    EXPECT_EQ(view_.markerColour, 0xA5FFFFFFu);
    EXPECT_EQ(view_.faintMarkerColour, 0x11FFFFFFu);
    EXPECT_EQ(view_.tintedLevelColours, view_.levelColours);
    EXPECT_EQ(view_.tintedCutFaceColours, view_.cutFaceColours);

    const uint32_t tint = 0x80FF0000;
    view_.selectionTint = 1;
    view_.UpdatePaletteWithTint(tint, 0);
    EXPECT_EQ(view_.markerColour, 0xA5FF7F7Fu);
    EXPECT_EQ(view_.selectionColour, TintColour(0xA5C0C0C8, tint, true));
    EXPECT_EQ(view_.gridColour, 0u); // grid lines off
    EXPECT_EQ(view_.tintedLevelColours[48], TintColour(0xFFFAD56B, tint, true));

    // The same tint again: nothing is recomputed.
    view_.markerColour = 0;
    // The marker colour was set to 0 by hand, so it staying 0 shows that the call was skipped, and
    // the forced call after it brings the colour back.
    view_.UpdatePaletteWithTint(tint, 0);
    EXPECT_EQ(view_.markerColour, 0u);
    view_.UpdatePaletteWithTint(tint, 1);
    EXPECT_EQ(view_.markerColour, 0xA5FF7F7Fu);

    // With neither grid lines nor cut-face colours the cut faces keep their
    // last tint.
    view_.cutFaceColoursOn = 0;
    const auto before = view_.tintedCutFaceColours;
    view_.UpdatePaletteWithTint(0x40000000, 0);
    EXPECT_EQ(view_.tintedCutFaceColours, before);
    view_.gridLines = 1;
    // The call has to be forced: 0x40000000 is already the last tint, and turning on the grid
    // lines does not by itself cause a recomputation.
    view_.UpdatePaletteWithTint(0x40000000, 1);
    EXPECT_NE(view_.tintedCutFaceColours, before);
    EXPECT_EQ(view_.gridColour, TintColour(0xFFE8CA29, 0x40000000, true));
}

TEST(MapViewInit, TheDefaultsOfANewView) {
    CMapView view;
    EXPECT_EQ(view.Init(nullptr), 1);
    EXPECT_EQ(view.zoom, 0.0f);
    EXPECT_EQ(view.direction, 0);
    EXPECT_EQ(view.level, 3);
    EXPECT_EQ(view.seaLevel, 2);
    EXPECT_EQ(view.blinkAlpha, 0);
    EXPECT_EQ(view.blinkStep, 1);
    EXPECT_EQ(view.waterPass, 1);
    EXPECT_EQ(view.tilePass, 1);
    EXPECT_EQ(view.structurePass, 0);
    EXPECT_EQ(view.mainRange.centreCellX, 128);
    EXPECT_EQ(view.mainRange.maxX, 255);
    EXPECT_EQ(view.hoverScreenX, -1);
    EXPECT_TRUE(view.MainRecordActive());
    // Sea level 2 is quarter level 8.
    EXPECT_EQ(view.seaMaskTable[7], 0);
    EXPECT_EQ(view.seaMaskTable[8], 1);
}

} // namespace

// The tint differs from the one Init stored, so the unforced call is enough to recompute the
// colours.
TEST_F(MapViewTest, UpdatePaletteTakesTheTintOfThePaletteStatesLightColour) {
    CPaletteState state;
    state.lightColour.tint = 0x80FF0000;
    SingletonTable.paletteState = &state;
    view_.UpdatePalette(0);
    // The state is a local object, so the shared pointer is cleared before the checks; a failing
    // ASSERT returns at once and would otherwise leave it pointing at a dead object for later
    // tests.
    SingletonTable.paletteState = nullptr;
    EXPECT_EQ(view_.markerColour, 0xA5FF7F7Fu);
    ASSERT_TRUE(view_.lastTint.has_value());
    EXPECT_EQ(*view_.lastTint, 0x80FF0000u);
}

namespace {

// The cell marker on a device, its draws logged: the view at zoom 1 scrolled
// to (6000, 0) with its viewport at (10, 20); the flat land's ground level is
// 2, world cell (254, 3) stands on level 3.
class MapViewCellMarker : public MapViewTest {
protected:
    // SetZoom recomputes the scroll from the centre, so the scroll is set last.
    void SetUp() override {
        MapViewTest::SetUp();
        kvtest::SetCellCorners(*land_, 254, 3, 12, 12, 12, 12);
        view_.SetZoom(1.0f);
        view_.mainView.viewport.x = 10;
        view_.mainView.viewport.y = 20;
        Scroll(6000, 0);
    }
    // Writes the record directly, past ScrollTo's clamping and recentring, so the expected screen
    // positions can be worked out from exact scroll values.
    void Scroll(int x, int y) {
        view_.mainView.scrollX = x;
        view_.mainView.scrollY = y;
    }

    gfxtest::EngineDevice engine_{64, 64};
};

// Each case draws the selection marker's triangle pointing down at the
// cell's reference point: first in black, then 2 pixels up and left in the
// light colour.
TEST_F(MapViewCellMarker, TheTrianglesTipIsOnTheCellsPointOnTheScreen) {
    struct Case {
        const char* what;
        int direction;
        float zoom;
        int scrollX, scrollY;
        int x, y, level;
        float tipX, tipY;
    };
    // The tip is (map point − level rise) · zoom − scroll + viewport position. For the first case
    // that is 6530 − 6000 + 10 = 540 and 465 − 99 − 0 + 20 = 386. At zoom 2 the rise is scaled
    // too: (465 − 99) · 2 − 400 + 20 = 352. The cell passed in is a world cell, which the marker
    // turns into a view cell itself.
    const Case cases[] = {
        // Map pixel (6530, 465) at level 0.
        {"a given level", 0, 1.0f, 6000, 0, 10, 10, 3, 540.0f, 386.0f},
        {"the ground's level", 0, 1.0f, 6000, 0, 10, 10, -1, 540.0f, 419.0f},
        // Direction 1 shows world (254, 3) as view cell (3, 1): (6489, 107).
        {"a turned view", 1, 1.0f, 6000, 0, 254, 3, -1, 499.0f, 28.0f},
        // Unturned it is view cell (254, 3): (15977, 4926).
        {"the same cell unturned", 0, 1.0f, 15500, 4500, 254, 3, -1, 487.0f, 347.0f},
        {"zoomed in", 0, 2.0f, 12800, 400, 10, 10, 3, 270.0f, 352.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_.direction = c.direction;
        // Set directly instead of through SetZoom, which would move the scroll to keep the centre.
        view_.zoom = c.zoom;
        Scroll(c.scrollX, c.scrollY);
        // A new log for each case, so the count of two draws starts from nothing.
        gfxtest::DrawLog log;
        view_.DrawCellMarker(c.x, c.y, c.level);
        ASSERT_EQ(log.calls.size(), 2u);
        for (std::size_t n = 0; n < 2; ++n) {
            const ScreenDrawCall& call = log.calls[n];
            EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleStrip);
            EXPECT_EQ(call.texture, nullptr);
            ASSERT_EQ(call.vertices.size(), 3u);
            const float shift = n == 0 ? 0.0f : -2.0f;
            // The triangle is 12 wide and 24 high in screen pixels and keeps that size at zoom 2,
            // since only the tip's position is scaled. The light copy is drawn second so that it
            // covers the black one except for a rim at the right and bottom.
            const float xs[3] = {-6.0f, 0.0f, 6.0f}, ys[3] = {-24.0f, 0.0f, -24.0f};
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(call.vertices[i].colour, n == 0 ? 0xFF000000u : 0xFFE0E0FFu);
                EXPECT_FLOAT_EQ(call.vertices[i].x, c.tipX + xs[i] + shift);
                EXPECT_FLOAT_EQ(call.vertices[i].y, c.tipY + ys[i] + shift);
            }
        }
    }
}

// The cells lie just outside each of the map's four sides. Level −1 asks for the ground level, so
// the check on the cell has to come before the land is read.
TEST_F(MapViewCellMarker, ACellOffTheMapDrawsNothing) {
    const std::pair<int, int> cells[] = {{-1, 5}, {5, -1}, {256, 0}, {0, 256}};
    gfxtest::DrawLog log;
    for (const auto& [x, y] : cells) view_.DrawCellMarker(x, y, -1);
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
