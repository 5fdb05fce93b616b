// Structure pictures and placement previews: the colours, the single quad,
// the factory footprint tables, the station preview's shift and the access
// columns of raised stations.
#include "mapview/MapViewObjectsTestSupport.h"

#include "transport/StationList.h"
#include "world/CellRules.h"
#include "world/TrackLaying.h"
#include "support/ThreadedSuites.h"

#include <tuple>
#include <vector>

// Runs the map view's drawing functions and checks the results in two places: the screen draw
// calls recorded in log_, and the station cells found in the world grid. Colours and footprint
// tables are plain lookups and need no world; the other tests build on ObjectLayerWorld, which
// supplies the log, the type table, the grid and the renderer. The station access functions take a
// way of working: Write puts column cells into the grid, while MapPreview and Panel are checked
// through the draw calls. Log and grid keep their contents within a test, so a test that draws or
// writes several times clears them in between.
KV_THREADED_SUITE(StationColumns);
KV_THREADED_SUITE(StructurePicture);

namespace {

using kvtest::ObjectLayerWorld;

// The last two cases lie just outside the states 0 to 6 and get the same colour as state 0. States
// 3 and 5 share one colour, and state 6 alone is fully opaque.
TEST(PlacementColours, EachStateHasItsColour) {
    const std::pair<int, uint32_t> cases[] = {
        {0, 0xB0FFFFFFu},
        {1, 0xB0FF8080u},
        {2, 0xB0000000u},
        {3, 0xB0FFFF00u},
        {4, 0xB078D2FAu},
        {5, 0xB0FFFF00u},
        {6, 0xFFFFFFFFu},
        {7, 0xB0FFFFFFu},
        {-1, 0xB0FFFFFFu},
    };
    for (const auto& [state, colour] : cases) EXPECT_EQ(PlacementColour(state), colour) << "state " << state;
}

TEST(FactoryFootprints, TheThreeTablesBySizeClassAndRotation) {
    using Getter = int (*)(int, int, int&, int&, int&, int&);
    // One lookup with the four numbers it must deliver. The getters hand them back through
    // reference parameters and use the return value only to say whether the size class exists.
    struct Case {
        Getter get;
        int sizeClass, rotation;
        std::array<int, 4> want; // first, second, dx, dy
    };
    const Case cases[] = {
        {GetFootprintOffsetsA, 0, 0, {2, 1, -1, 1}},
        {GetFootprintOffsetsA, 0, 1, {1, 2, 1, -1}},
        {GetFootprintOffsetsA, 1, 1, {2, 2, -1, -4}},
        {GetFootprintOffsetsA, 2, 3, {2, 4, -3, -3}},
        {GetFootprintOffsetsB, 0, 0, {2, 2, 0, -1}},
        {GetFootprintOffsetsB, 1, 3, {2, 5, 0, -2}},
        {GetFootprintOffsetsB, 2, 1, {4, 4, -2, 0}},
        {GetFootprintOffsetsC, 0, 2, {2, 2, 0, 1}},
        {GetFootprintOffsetsC, 0, 3, {2, 2, 1, 0}},
        {GetFootprintOffsetsC, 1, 1, {2, 5, 0, 2}},
        {GetFootprintOffsetsC, 1, 2, {5, 2, 2, 0}},
        {GetFootprintOffsetsC, 2, 2, {4, 4, 0, 2}},
    };
    for (const Case& c : cases) {
        // The array's elements are passed as the four output references, so one comparison covers
        // them all in the order first, second, dx, dy.
        std::array<int, 4> got{};
        EXPECT_NE(c.get(c.sizeClass, c.rotation, got[0], got[1], got[2], got[3]), 0);
        EXPECT_EQ(got, c.want) << "class " << c.sizeClass << " rotation " << c.rotation;
    }
    // A size class above 2 answers 0 and writes nothing.
    for (Getter get : {GetFootprintOffsetsA, GetFootprintOffsetsB, GetFootprintOffsetsC}) {
        // The 7s are markers: no table entry above contains a 7, so a getter that wrote one of
        // those entries despite refusing the size class would show up in the comparison.
        std::array<int, 4> got = {7, 7, 7, 7};
        EXPECT_EQ(get(3, 0, got[0], got[1], got[2], got[3]), 0);
        EXPECT_EQ(got, (std::array<int, 4>{7, 7, 7, 7}));
    }
}

class StructurePicture : public ObjectLayerWorld {};

TEST_F(StructurePicture, EmitTileQuadIsOneQuadInTheColour) {
    EmitTileQuad(CategoryTrack, track::kStraightX, 0, 0, 10, 20, 64, 32, 0.5f, 0xB0FFFF00u);
    ASSERT_EQ(log_.calls.size(), 1u);
    const ScreenDrawCall& c = log_.calls[0];
    EXPECT_EQ(c.primitive, gpu::PrimitiveType::TriangleStrip);
    // A strip makes one triangle from its first three vertices and one more from each further
    // vertex, so four vertices give two.
    EXPECT_EQ(c.primitiveCount, 2u);
    ASSERT_EQ(c.vertices.size(), 4u);
    EXPECT_EQ(c.alphaBlend, 1u);
    EXPECT_EQ(c.texture, Texture(CategoryTrack, track::kStraightX));
    EXPECT_FLOAT_EQ(c.vertices[0].x, 10);
    EXPECT_FLOAT_EQ(c.vertices[0].y, 20);
    // The last vertex is the corner opposite the first: the size is scaled and added to the
    // position, 10 + 64 × 0.5 = 42 across and 20 + 32 × 0.5 = 36 down.
    EXPECT_FLOAT_EQ(c.vertices[3].x, 42);
    EXPECT_FLOAT_EQ(c.vertices[3].y, 36);
    for (const ScreenVertex& v : c.vertices) {
        EXPECT_EQ(v.colour, 0xB0FFFF00u);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.rhw, 1.0f);
    }
    // The track atlas: the picture's own corner of the texture.
    EXPECT_FLOAT_EQ(c.vertices[0].u, types_->GetTextureU(CategoryTrack, track::kStraightX, 0));
    EXPECT_FLOAT_EQ(c.vertices[0].v, types_->GetTextureV(CategoryTrack, track::kStraightX, 0));

    // Without a type there is no texture: an untextured quad.
    log_.calls.clear();
    EmitTileQuad(CategoryEmpty, 0, 0, 0, 0, 0, 8, 8, 1.0f, 0xFFFFFFFFu);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].texture, nullptr);
}

TEST_F(StructurePicture, PicturesAndPreviewsComposeTheirParts) {
    struct Case {
        const char* what;
        int category, subtype;
        // The two counts differ where the preview simplifies the structure: the high-rise takes
        // five draws as a picture but two as a preview.
        std::size_t pictureDraws, previewDraws;
    };
    // The expected number of draws comes from the type table, one per footprint cell, so the case
    // still holds if the yard's footprint changes.
    const StructureTypeRecord* grid = types_->GetRecord(CategoryMaterialYard, 13);
    ASSERT_NE(grid, nullptr);
    const std::size_t gridCells = std::size_t(grid->footprintWidth) * grid->footprintDepth;
    const Case cases[] = {
        {"a house", CategoryHouses, 0, 1, 1},
        {"a high-rise of five floors", CategoryHighRiseBuildings, 0, 5, 2},
        {"a material grid, cell by cell", CategoryMaterialYard, 13, gridCells, gridCells},
        {"a small factory: its two-cell yard, then the building", CategoryFactory, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.calls.clear();
        DrawStructurePicture(c.category, c.subtype, 0, 100, 100, 1.0f);
        EXPECT_EQ(log_.calls.size(), c.pictureDraws);
        log_.calls.clear();
        // State 3 is the one whose colour, 0xB0FFFF00, is expected on each recorded call below, so
        // every part of a composed preview has to be tinted and not just the first.
        DrawPlacementPreview(3, c.category, c.subtype, 0, 100, 100, 1.0f);
        ASSERT_EQ(log_.calls.size(), c.previewDraws);
        for (const ScreenDrawCall& call : log_.calls) EXPECT_EQ(call.vertices[0].colour, 0xB0FFFF00u);
    }
}

TEST_F(StructurePicture, ABuildingsFloorsStandOneAboveTheOther) {
    DrawStructurePicture(CategoryHighRiseBuildings, 0, 0, 100, 200, 0.5f);
    ASSERT_EQ(log_.calls.size(), 5u);
    // Subtype 0 is drawn with the textures of other subtypes: one for the lowest floor, one
    // repeated for the three between, and one for the top. The draws come from the bottom up, so
    // floor 4 ends at y = 200 − 4 × 16 = 136.
    const int subtypes[] = {13, 15, 15, 15, 16};
    for (std::size_t f = 0; f < 5; ++f) {
        EXPECT_EQ(log_.calls[f].texture, Texture(CategoryHighRiseBuildings, subtypes[f])) << "floor " << f;
        // Each floor trunc(33 × 0.5) = 16 pixels over the one below.
        EXPECT_FLOAT_EQ(log_.calls[f].vertices[0].y, 200.0f - 16.0f * float(f)) << "floor " << f;
    }
}

// --- stations ---

class StationColumns : public ObjectLayerWorld {
protected:
    // The station's own cell, from which its columns extend towards smaller x and y. The longest
    // station tested here reaches back 6 cells, to 54, so at 60 the map's edge plays no part;
    // tests of the edge pass their own position.
    static constexpr int kX = 60, kY = 60;

    StationDrawValues Station(int lines, int length, int rotation, int level, int x = kX, int y = kY) const {
        return StationDrawValues{kStationElevated, lines, length, rotation, x, y, level};
    }
    // Every station cell of the grid as (x, y, level, subtype, direction).
    std::vector<std::tuple<int, int, int, int, int>> Written() const {
        std::vector<std::tuple<int, int, int, int, int>> out;
        // The scan covers the whole grid, so it also reports station cells a test has placed
        // itself. The result comes out ordered by level, then y, then x.
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            for (int y = 0; y < CWorldGrid::kSide; ++y)
                for (int x = 0; x < CWorldGrid::kSide; ++x) {
                    // CellAt takes the level first, whereas Put takes it last, after x and y.
                    const CellRecord& c = *grid_->CellAt(level, x, y);
                    if (c.category == CategoryStation) out.emplace_back(x, y, level, c.subtype, c.direction);
                }
        return out;
    }
    void WriteAll(const StationDrawValues& s) {
        DrawStationAccessColumns(*renderer_, StationAccessWay::Write, s, StationPanelPlace{});
    }
    // The cells (x, y) of the columns written, each once.
    std::vector<std::pair<int, int>> ColumnCells() const {
        // A column has one cell per level but counts once here. The cells come in the order of the
        // scan, not in the order they were requested, so a comparison with several cells has to
        // sort both sides.
        std::vector<std::pair<int, int>> cells;
        for (const auto& [x, y, level, subtype, direction] : Written())
            if (std::find(cells.begin(), cells.end(), std::pair{x, y}) == cells.end()) cells.emplace_back(x, y);
        return cells;
    }
};

TEST_F(StationColumns, AOneLineStationOfRotationZeroGetsThreeColumns) {
    // Columns fill the levels from the ground up to the one below the station. With the ground at
    // 2 and the station at 5 these are 2, 3 and 4, so three columns make nine cells.
    WriteAll(Station(1, 5, 0, 5));
    using W = std::tuple<int, int, int, int, int>;
    // End columns (5, 19) on levels 2 to 4 at the ends of line 1, the middle
    // column (5, 17) on the ground and (5, 18) above, turned a quarter.
    const std::vector<W> want = {
        {kX - 2, kY, 2, 17, 1},
        {kX - 4, kY - 1, 2, 19, 0},
        {kX, kY - 1, 2, 19, 0},
        {kX - 2, kY, 3, 18, 1},
        {kX - 4, kY - 1, 3, 19, 0},
        {kX, kY - 1, 3, 19, 0},
        {kX - 2, kY, 4, 18, 1},
        {kX - 4, kY - 1, 4, 19, 0},
        {kX, kY - 1, 4, 19, 0},
    };
    auto got = Written();
    std::sort(got.begin(), got.end(), [](const W& a, const W& b) {
        return std::tie(std::get<2>(a), std::get<1>(a), std::get<0>(a)) <
            std::tie(std::get<2>(b), std::get<1>(b), std::get<0>(b));
    });
    // The expected list names the middle column first on each level, although its y is the larger
    // one, so it must be put into the same level, y, x order before comparing.
    auto sorted = want;
    std::sort(sorted.begin(), sorted.end(), [](const W& a, const W& b) {
        return std::tie(std::get<2>(a), std::get<1>(a), std::get<0>(a)) <
            std::tie(std::get<2>(b), std::get<1>(b), std::get<0>(b));
    });
    EXPECT_EQ(got, sorted);
}

TEST_F(StationColumns, TheColumnCellsByRotationLineCountAndLength) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        int lines, length, rotation;
        Cells cells; // in the order requested
    };
    const int x = kX, y = kY;
    // In rotation 0 the far ends lie length − 1 cells back and the middle column length / 2:
    // length 5 gives x − 4 and x − 2, length 7 gives x − 6 and x − 3. In rotations 1 and 3 the
    // length runs along y. A single line has two end columns and several lines have four; with
    // three lines, the one between gets none.
    const Case cases[] = {
        {2, 5, 0, {{x - 4, y - 2}, {x, y - 2}, {x - 4, y - 1}, {x, y - 1}, {x - 2, y}}},
        {2, 7, 0, {{x - 6, y - 2}, {x, y - 2}, {x - 6, y - 1}, {x, y - 1}, {x - 3, y}}},
        {1, 5, 1, {{x - 1, y - 4}, {x, y - 1}, {x - 1, y}}},
        {3, 5, 1, {{x - 3, y - 4}, {x - 1, y - 4}, {x, y - 1}, {x - 3, y}, {x - 1, y}}},
        {2, 7, 2, {{x - 2, y - 2}, {x - 6, y - 1}, {x, y - 1}, {x - 6, y}, {x, y}}},
        {1, 5, 2, {{x - 1, y - 1}, {x - 4, y}, {x, y}}},
        {1, 5, 3, {{x, y - 4}, {x, y}, {x - 1, y - 2}}},
        {2, 7, 3, {{x - 1, y - 6}, {x, y - 6}, {x - 2, y - 3}, {x - 1, y}, {x, y}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << c.lines << " length " << c.length << " rotation " << c.rotation);
        // Columns left by the previous case would be counted by ColumnCells, and as station cells
        // they could also block new ones.
        ClearGrid();
        // One level each: the ground is at 2, the station at 3.
        WriteAll(Station(c.lines, c.length, c.rotation, 3));
        Cells got = ColumnCells();
        Cells want = c.cells;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(StationColumns, ColumnsOffTheMapAreLeftOut) {
    // Near x = 0 the far end and the middle column of a rotation-0 station
    // lie off the map; the near end stays.
    WriteAll(Station(1, 5, 0, 3, 2, 100));
    // For a station at (2, 100) the near end is at (2, 99) and the far end would be at (2 − 4,
    // 99), which is x = −2.
    EXPECT_EQ(ColumnCells(), (std::vector<std::pair<int, int>>{{2, 99}}));
    // The middle column's second cell off the map leaves it out too.
    ClearGrid();
    // The middle column itself would stand at (0, 100), still on the map; its second cell at x =
    // −1 is what refuses it.
    EXPECT_EQ(DrawStationAccessMiddle(*renderer_, StationAccessWay::Write, Station(1, 5, 0, 3, 2, 100), {}), 0);
    // The same along y: in rotation 1 the middle column would stand at (100, 0), and its second
    // cell is beyond the edge.
    EXPECT_EQ(DrawStationAccessMiddle(*renderer_, StationAccessWay::Write, Station(1, 5, 1, 3, 100, 1), {}), 0);
    EXPECT_TRUE(Written().empty());
}

TEST_F(StationColumns, WhatStandsInAColumnDecidesIt) {
    struct Case {
        const char* what;
        int category, subtype, dx, dy, level;
        bool middle; // the column tested
        // How many column cells the call must add, not counting the obstacle. Track or road gives
        // 0. A station cell also stops an end column, but the middle column may stand on one: with
        // a station at level 3, only level 4 is left below the station at 5.
        int levelsWritten;
    };
    // Rotation 0, one line, length 5, ground 2, station at 5: the end column
    // at (x, y − 1), the middle at (x − 2, y) with its second cell (x − 3, y).
    const Case cases[] = {
        {"nothing in the way", 0, 0, 0, -1, 0, false, 3},
        {"track at level 3", CategoryTrack, track::kStraightX, 0, -1, 3, false, 0},
        {"a road on the ground", CategoryRoad, 0, 0, -1, 2, false, 0},
        {"a station cell", CategoryStation, 19, 0, -1, 4, false, 0},
        {"a station under the middle column", CategoryStation, 19, -2, 0, 3, true, 1},
        {"a station under its second cell", CategoryStation, 19, -3, 0, 3, true, 1},
        {"track under the middle column", CategoryTrack, track::kStraightX, -3, 0, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGrid();
        // Category 0 means the case has no obstacle.
        if (c.category) Put(c.category, c.subtype, kX + c.dx, kY + c.dy, c.level);
        const StationDrawValues s = Station(1, 5, 0, 5);
        // End columns are chosen by number, and number 3 of rotation 0 is the one at (x, y − 1).
        // Both functions return 1 when the column was drawn and 0 when it was refused, however
        // many levels it has.
        const int drawn = c.middle ? DrawStationAccessMiddle(*renderer_, StationAccessWay::Write, s, {})
                                   : DrawStationAccess(*renderer_, StationAccessWay::Write, s, 3, {});
        EXPECT_EQ(drawn, c.levelsWritten > 0 ? 1 : 0);
        const int cx = c.middle ? kX - 2 : kX, cy = c.middle ? kY : kY - 1;
        int written = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level) {
            const CellRecord& cell = *grid_->CellAt(level, cx, cy);
            // The obstacle may itself be a station cell inside the column, as in the case at level
            // 4, so the cell the test placed is left out of the count. An obstacle under the
            // second cell lies at another x and needs no exception.
            written += cell.category == CategoryStation &&
                !(c.category && level == c.level && c.dx == cx - kX && c.dy == cy - kY);
        }
        EXPECT_EQ(written, c.levelsWritten);
        if (c.middle && c.levelsWritten == 1) {
            // On top of another station the column starts with the upper piece, 18, because the
            // foot piece 17 belongs on the ground.
            EXPECT_EQ(grid_->CellAt(4, cx, cy)->subtype, 18);
        }
    }
}

TEST_F(StationColumns, AStationAtOrBelowTheGroundGetsNoColumns) {
    // The ground is at level 2, so a station at 2 or 1 leaves no level between the ground and
    // itself for a column to fill.
    WriteAll(Station(2, 5, 0, 2));
    WriteAll(Station(2, 5, 1, 1));
    EXPECT_TRUE(Written().empty());
}

TEST_F(StationColumns, InATurnedViewTheTestIsAtTheColumnsOwnCell) {
    // What a turned view's derived cell holds does not matter: track at
    // (x, y − 1) of the rotation-2 table, column 3 of rotation 0 shows up at
    // (x, y) for a view direction of 2.
    renderer_->viewDirection = 2;
    Put(CategoryTrack, track::kStraightX, kX, kY, 3);
    EXPECT_EQ(DrawStationAccess(*renderer_, StationAccessWay::Write, Station(1, 5, 0, 5), 3, {}), 1);
    EXPECT_EQ(grid_->CellAt(3, kX, kY - 1)->subtype, kStationPillar);
    // Track in the column's own cell refuses it, in the preview as well.
    ClearGrid();
    Put(CategoryTrack, track::kStraightX, kX, kY - 1, 3);
    EXPECT_EQ(DrawStationAccess(*renderer_, StationAccessWay::Write, Station(1, 5, 0, 5), 3, {}), 0);
    log_.calls.clear();
    // The preview must give the same answer as the write, or the player would be shown a column
    // that is then not built.
    EXPECT_EQ(
        DrawStationAccess(*renderer_, StationAccessWay::MapPreview, Station(1, 5, 0, 5), 3, {0, 0, 0, 0, -1.0f}), 0);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(StationColumns, ThePanelDrawsWithoutTestingTheGrid) {
    Put(CategoryTrack, track::kStraightX, kX, kY - 1, 3);
    EXPECT_EQ(DrawStationAccess(*renderer_, StationAccessWay::Panel, Station(1, 5, 0, 5), 3, {0, 0, 0, 0, 1.0f}), 1);
    // One draw for each of the levels 2, 3 and 4, although track occupies level 3 of this very
    // column.
    EXPECT_EQ(log_.calls.size(), 3u);
    EXPECT_EQ(grid_->CellAt(3, kX, kY - 1)->category, CategoryTrack);
}

TEST_F(StationColumns, ThePreviewOfARotationZeroStationInViewTwoIsShiftedToItsFarCorner) {
    renderer_->viewDirection = 2;
    DrawStationPreview(*renderer_, 0, 2, 5, 0, 0, kX, kY, 2);
    int x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    ProjectCellToScreen(x0, y0, 0, kX, kY, 2, 1, 1, 64, -1.0f);
    ProjectCellToScreen(x2, y2, 2, kX - 4, kY - 2, 2, 1, 1, 64, -1.0f);
    // The shift is the station cell's screen position in direction 0 minus that of the far corner
    // in direction 2. Adding it moves the far corner to where the station's own cell appears in
    // the unturned view.
    EXPECT_EQ(StationPreviewShift.x, x0 - x2);
    EXPECT_EQ(StationPreviewShift.y, y0 - y2);
    EXPECT_FALSE(log_.calls.empty());
    // In view direction 0 there is no shift.
    renderer_->viewDirection = 0;
    // StationPreviewShift outlives the call, so this second preview has to set it back to zero;
    // otherwise the shift of the turned view would remain.
    DrawStationPreview(*renderer_, 0, 2, 5, 0, 0, kX, kY, 2);
    EXPECT_EQ(StationPreviewShift.x, 0);
    EXPECT_EQ(StationPreviewShift.y, 0);
}

TEST_F(StationColumns, TheStationPictureShowsNoColumns) {
    DrawStationPicture(*renderer_, kStationElevated, 1, 5, 0, 100, 100, 1.0f, 3);
    const std::size_t withHeight = log_.calls.size();
    log_.calls.clear();
    DrawStationPicture(*renderer_, kStationElevated, 1, 5, 0, 100, 100, 1.0f, 0);
    // Equal counts alone would also hold if neither call drew anything.
    EXPECT_GT(withHeight, 0u);
    // The two calls differ only in the last argument, 3 against 0; columns in the picture would
    // add draws to the first.
    EXPECT_EQ(log_.calls.size(), withHeight);
    EXPECT_TRUE(Written().empty());
}

} // namespace
