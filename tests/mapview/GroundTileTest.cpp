// Ground tiles: the shading tables, the atlas coordinates, the kind's turn,
// the crossing of an edge with a cut, and what DrawTile sends to the device
// for each combination of masks.
#include "mapview/GroundTileTestSupport.h"

#include "mapview/CellTransitions.h"
#include "mapview/GroundTile.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

// Tests ground tiles in two layers. The table, atlas and geometry functions are called directly
// and compared with values worked out by hand, without a scene. The drawing tests prepare one cell
// of a TileScene, call DrawTile and read the draws captured in a DrawLog, so they check indices,
// colours and blend states and not pixels. The order there matters: the cell is placed and
// prepared first, and DrawTile then works from the prepared view.tile. In the index lists, slots 0
// to 3 are the ground corners and 9 to 12 the same corners on the cut.
KV_THREADED_SUITE(TileDiagonal);
KV_THREADED_SUITE(TileDispatch);

namespace {

using kvtest::TileScene;

// Gives a braced index list a type, so it can stand in a case table and, inside its parentheses,
// in a test macro, which would otherwise split the list at its commas.
std::vector<uint16_t> Indices(std::initializer_list<uint16_t> list) { return list; }

// The heights sit around the bends of the curves. The cliff table rises by 5 per quarter level
// from 15 and reaches 255 exactly at 48 (15 + 5 · 48). Water starts at 63 and is full at 8, which
// is also where blue has fallen from 96 to 0 and brightness first drops below 255.
TEST(GroundShading, TablesByQuarterLevel) {
    const QuarterLevelTable brightness = MakeGroundBrightness();
    const QuarterLevelTable alpha = MakeGroundAlpha();
    const QuarterLevelTable water = MakeWaterBrightness(kWaterBrightnessPreset);
    const QuarterLevelTable blue = MakeWaterBlue(kWaterBluePreset);
    const QuarterLevelTable cliff = MakeCliffBrightness();
    const struct {
        int h, brightness, alpha, water, blue, cliff;
    } cases[] = {
        {0, 255, 0, 63, 96, 15},
        {7, 255, 0, 231, 12, 50},
        {8, 254, 0, 255, 0, 55},
        {9, 253, 0, 255, 0, 60},
        {20, 240, 71, 255, 0, 115},
        {48, 207, 255, 255, 0, 255},
    };
    for (const auto& c : cases) {
        const size_t h = size_t(c.h);
        EXPECT_EQ(brightness[h], c.brightness) << c.h;
        EXPECT_EQ(alpha[h], c.alpha) << c.h;
        EXPECT_EQ(water[h], c.water) << c.h;
        EXPECT_EQ(blue[h], c.blue) << c.h;
        EXPECT_EQ(cliff[h], c.cliff) << c.h;
    }
}

TEST(GroundShading, WaterPresetsStayInByteRange) {
    // Runs from one below the first preset to one past the last, so out-of-range presets must give
    // well-formed tables too.
    for (int preset = -1; preset <= kWaterPresetCount; ++preset) {
        const QuarterLevelTable water = MakeWaterBrightness(preset);
        const QuarterLevelTable blue = MakeWaterBlue(preset);
        // Clamping, not wrapping: the tables never fall as h rises (water)
        // nor rise (blue).
        for (size_t h = 1; h < water.size(); ++h) {
            // A wrapped byte would show as a fall. Water that rises by 24 per quarter level and
            // stands at 255 at height 8 would come to 279 at 9, which wraps to 23.
            EXPECT_GE(water[h], water[h - 1]) << preset << " " << h;
            EXPECT_LE(blue[h], blue[h - 1]) << preset << " " << h;
        }
    }
    // Preset 0 gains 128 over the first 8 quarter levels and lands on 255 exactly; blue preset 4
    // loses 128 over the same range and lands on 0.
    EXPECT_EQ(MakeWaterBrightness(0)[0], 127);
    EXPECT_EQ(MakeWaterBrightness(0)[8], 255);
    EXPECT_EQ(MakeWaterBlue(0)[0], 0);
    EXPECT_EQ(MakeWaterBlue(4)[0], 128);
    EXPECT_EQ(MakeWaterBlue(4)[8], 0);
    EXPECT_EQ(MakeWaterBlue(9)[0], 128); // beyond the last preset: the last
}

TEST(GroundShading, ShadeColourHoldsEachChannelToItsLimit) {
    CMapView view; // light factors 127, no tint
    view.lastTint = 0;
    // ((127 · shade >> 8) + 127) · value >> 8 per channel.
    EXPECT_EQ(ShadeColour(view, false, 0, 200, 100, 40, 255, 255, 255, 0x80), 0x80633113u);
    // Shade 255 gives the factor (127 · 255 >> 8) + 127 = 253. Red comes to 253 · 200 >> 8 = 197
    // and is held to its limit of 50 (0x32); green 98 and blue 39 lie below theirs and pass
    // unchanged.
    EXPECT_EQ(ShadeColour(view, false, 255, 200, 100, 40, 50, 255, 255, 255), 0xFF326227u);
    // A limit above a byte still ends at 255 instead of wrapping.
    EXPECT_EQ(ShadeColour(view, false, 255, 300, 300, 300, 400, 400, 400, 255), 0xFFFFFFFFu);
    // Half tint toward black at full strength: 99 + (−99 · 127 >> 8) = 49.
    view.lastTint = 0xFF000000u;
    // The shift of the negative product rounds down: −12573 >> 8 is −50, so 99 becomes 49 (0x31).
    // A division that truncates toward zero would give 50 and fail here.
    EXPECT_EQ(ShadeColour(view, true, 0, 200, 200, 200, 255, 255, 255, 255), 0xFF313131u);
}

TEST(GroundAtlas, InsetAndCellPlacement) {
    // The unit range is drawn in by 1/64 at both ends, which keeps a tile's outermost coordinates
    // inside its own atlas cell and off the border shared with the next one.
    EXPECT_FLOAT_EQ(InsetUnit(0.0f), 0.015625f);
    EXPECT_FLOAT_EQ(InsetUnit(1.0f), 0.984375f);
    const struct {
        float u, v;
        int kind, variation, detail;
        float wantU, wantV;
    } cases[] = {
        {0.0f, 0.0f, 0, 13, 0, 5.0f / 8, 0.0f},      // 13 mod 8 variants
        {0.0f, 0.0f, 8, 13, 0, 1.0f / 8, 2.0f / 4},  // 13 mod 4
        {0.5f, 0.5f, 1, 2, 0, 2.5f / 8, 1.5f / 4},   // kind 1, detail off: row 1
        {0.5f, 0.5f, 1, 2, 1, 2.5f / 8, 0.5f / 4},   // detail on: row 0
        {1.0f, 1.0f, 3, 7, 0, 6.0f / 8, 3.0f / 4},   // one variant: none added
        {0.25f, 0.0f, 7, 6, 1, 6.25f / 8, 3.0f / 4}, // kind 7, 6 mod 4
    };
    for (const auto& c : cases) {
        // AtlasUV adds the coordinate to the cell's column and row and divides by 8 columns and 4
        // rows. In the last case kind 7 starts at column 4, variation 6 mod 4 adds 2, and u = 0.25
        // gives 6.25 / 8.
        const AtlasCoord a = AtlasUV(c.u, c.v, c.kind, c.variation, c.detail);
        EXPECT_FLOAT_EQ(a.u, c.wantU) << c.kind << " " << c.variation;
        EXPECT_FLOAT_EQ(a.v, c.wantV) << c.kind << " " << c.variation;
    }
}

TEST(GroundKind, FacingKindsTurnWithTheView) {
    // want[kind - 2][direction]
    const int want[4][4] = {{2, 5, 4, 3}, {3, 2, 5, 4}, {4, 3, 2, 5}, {5, 4, 3, 2}};
    // Each step of direction lowers the kind by one within 2 to 5 and wraps from 2 back to 5: kind
    // 3 seen from direction 2 goes 3, 2, 5.
    for (int kind = 2; kind <= 5; ++kind)
        for (int d = 0; d < 4; ++d) EXPECT_EQ(GroundKind(kind, d, 0), want[kind - 2][d]) << kind << " " << d;
    // Kinds 0 and 1 have no facing and must not turn. A last argument of 1 overrides the kind
    // altogether, shown with kind 3, which would otherwise turn.
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(GroundKind(0, d, 0), 0);
        EXPECT_EQ(GroundKind(1, d, 0), 1);
        EXPECT_EQ(GroundKind(3, d, 1), kWaterGroundKind);
    }
}

TEST(IntersectSegmentLine, CrossingAndParallel) {
    float x = -7.0f, y = -7.0f;
    ASSERT_EQ(IntersectSegmentLine(0, 0, 10, 10, 0, 5, 10, 5, x, y), 1);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_NEAR(y, 5.0f, 1e-4f);
    // A tile edge from corner 0 (25, −33) to corner 1 (63, 19 − 8) against
    // the same edge at level 0: where the ground is at level 0.
    ASSERT_EQ(IntersectSegmentLine(25, -33, 63, 11, 25, 0, 63, 19, x, y), 1);
    // The result may lie past the ends of the edges. The gap between the two lines shrinks from 33
    // to 8 over 38 pixels, so it closes at 33/25 of the edge, at x = 75.16, beyond corner 1 at 63.
    EXPECT_NEAR(x, 25.0f + 38.0f * 33.0f / 25.0f, 1e-3f);
    x = y = -7.0f;
    // Both lines rise 5 over 10, so there is no crossing. The call returns 0 and must leave x and
    // y as they were, which the −7 put there beforehand shows.
    EXPECT_EQ(IntersectSegmentLine(0, 0, 10, 5, 0, 3, 10, 8, x, y), 0);
    EXPECT_EQ(x, -7.0f);
    EXPECT_EQ(y, -7.0f);
}

// Crossings worked out with the turn computed afresh each time: the same
// bits whatever was crossed before (directions met again, directions that
// differ only in the sign of a zero, many directions in a row).
TEST(IntersectSegmentLine, AnyOrderOfCrossingsGivesTheFreshValues) {
    struct Line {
        float ax, ay, bx, by, cx, cy, dx, dy;
    };
    // Turns the plane about a until the line from a to b lies along the x axis, finds where the
    // line from c to d meets y = 0, and turns that point back.
    auto fresh = [](const Line& l, float& x, float& y) {
        const double theta = -std::atan2(double(l.by - l.ay), double(l.bx - l.ax));
        // The sine and cosine are taken in double and only then narrowed to float. The comparison
        // below is bit for bit, so a change of precision or of the order of operations here can
        // break it.
        const float s = float(std::sin(theta)), c = float(std::cos(theta));
        const float c0x = l.cx - l.ax, c0y = l.cy - l.ay, d0x = l.dx - l.ax, d0y = l.dy - l.ay;
        const float rcx = c0x * c - c0y * s, rcy = c0x * s + c0y * c;
        const float rdx = d0x * c - d0y * s, rdy = d0x * s + d0y * c;
        const float along = rcx + (0.0f - rcy) * (rdx - rcx) / (rdy - rcy);
        x = l.ax + along * c;
        y = l.ay - along * s;
    };
    // The zero-sign pairs matter because +0 and −0 compare equal as floats while atan2 can return
    // a zero of either sign for them, so a kept turn looked up by plain equality could belong to
    // the other line.
    std::vector<Line> lines = {
        {25, -33, 63, 11, 25, 0, 63, 19},
        {0, 5, 10, 5, 3, -4, 4, 9},     // along +x, dy = +0
        {0, 0, 10, -0.0f, 3, -4, 4, 9}, // dy = -0
        {10, 5, 0, 5, 3, -4, 4, 9},     // along -x
        {5, 0, 5, 10, -4, 3, 9, 4},     // along +y, dx = +0
        {0, 0, -0.0f, 10, -4, 3, 9, 4}, // dx = -0
        {25, -33, 63, 11, 20, 2, 66, 21},
    };
    // Many directions, to pass any number of kept turns.
    for (int i = 1; i <= 300; ++i) lines.push_back({0, 0, float(i % 37) + 0.5f, float(i) * 0.25f, -3, 40, 50, -7});
    // The second round goes backwards, so the lines are met after other predecessors than in the
    // first and third.
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line& l = lines[round == 1 ? lines.size() - 1 - k : k];
            float x = 0, y = 0, wantX = 0, wantY = 0;
            ASSERT_EQ(IntersectSegmentLine(l.ax, l.ay, l.bx, l.by, l.cx, l.cy, l.dx, l.dy, x, y), 1) << k;
            fresh(l, wantX, wantY);
            // Comparing the bits also tells +0 from −0, which a float comparison would accept as
            // equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(wantX)) << round << " " << k;
            EXPECT_EQ(std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(wantY)) << round << " " << k;
        }
}

TEST(IntersectSegmentLine, ParallelCrossingLeavesTheSlotAtTheBoxOrigin) {
    TileDrawContext c;
    c.vertices[0].x = 25, c.vertices[0].y = -8;
    c.vertices[1].x = 63, c.vertices[1].y = 11;
    c.vertices[9].x = 25, c.vertices[9].y = 0;
    c.vertices[10].x = 63, c.vertices[10].y = 19;
    c.vertices[4].x = 99, c.vertices[4].y = 99;
    // The edge from corner 0 to 1 and the same edge on the cut both run (38, 19), so they never
    // cross. IntersectSegmentLine writes nothing then, so the 99 put into slot 4 must be replaced
    // by ComputeTileCrossing itself.
    ComputeTileCrossing(c, 4, 0, 1, 0, kCutCornerSlot, false);
    EXPECT_EQ(c.vertices[4].x, 0.0f);
    EXPECT_EQ(c.vertices[4].y, 0.0f);
}

TEST(CellTransitionCases, NumberedByAscendingMaskPair) {
    const struct {
        int a, b, want;
    } cases[] = {{1, 2, 0}, {1, 4, 1}, {3, 12, 16}, {3, 4, 14}, {14, 1, 49}, {3, 2, -1}, {15, 0, -1}, {0, 5, -1},
        {1, 15, -1}, {15, 15, -1}, {5, 5, -1}};
    // A case needs two masks that are non-empty and share no corner, which leaves 50 pairs, 0 to
    // 49. Counting by a and then b, masks 1 and 2 take seven pairs each (0 to 13), so (3, 4) is 14
    // and (3, 12), after (3, 8), is 16.
    for (const auto& c : cases) EXPECT_EQ(CellTransitionCase(c.a, c.b), c.want) << c.a << ", " << c.b;
}

// DrawTile on a flat cell at height 8 with the masks forced, no grid and no
// outlines: the triangle draws it sends.
class TileDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        scene_.view.gridLines = 0;
        scene_.view.cutFaceColoursOn = 0;
        scene_.PlaceBox(10, 10, 100, 100);
    }
    // Prepares the cell afresh on each call. A test that must change view.tile between Prepare and
    // DrawTile therefore keeps a log of its own instead of calling this.
    std::vector<ScreenDrawCall> Draw(uint8_t maskA, uint8_t maskB, int cutWalls) {
        scene_.Prepare(10, 10, maskA, maskB);
        scene_.view.cutWallsOn = cutWalls;
        gfxtest::DrawLog log;
        scene_.view.DrawTile(scene_.boxX, scene_.boxY);
        return log.calls;
    }
    // The test framework builds a new fixture for each test, so changes to shading, view settings
    // or device condition do not reach the next one.
    TileScene scene_;
};

TEST_F(TileDispatch, MasksChooseWholePartialTransitionOrNothing) {
    // The transition parts are stored per diagonal, so the cell's own diagonal has to be known
    // before the expected draws can be looked up.
    const int d = [&] {
        scene_.Prepare(10, 10, 0, 0);
        return scene_.view.tile.diagonal;
    }();
    // Rows 0 and 49 belong to the mask pairs (1, 2) and (14, 1), the first and last transition
    // cases.
    const CellTransitionRow& first = kCellTransitionRows[0];
    const CellTransitionRow& last = kCellTransitionRows[49];
    // A transition draws its non-empty parts and its cut face.
    auto drawn = [d](const CellTransitionRow& row) {
        size_t n = 0;
        for (const TilePrimitive& p : row.parts[d]) n += p.primitiveCount ? 1 : 0;
        return n;
    };
    const struct {
        uint8_t a, b;
        int cutWalls;
        size_t draws;
        const TilePrimitive* firstDraw; // null: compare nothing
        std::vector<uint16_t> firstIndices;
    } cases[] = {
        {15, 0, 1, 0, nullptr, {}},
        {15, 3, 1, 0, nullptr, {}},
        {3, 15, 1, 0, nullptr, {}},
        {0, 15, 1, 1, nullptr, Indices({9, 12, 10, 11})},
        {0, 15, 0, 0, nullptr, {}},
        {3, 2, 1, 0, nullptr, {}},
        {1, 2, 1, drawn(first), &first.parts[d][0], {}},
        {14, 1, 1, drawn(last), &last.parts[d][0], {}},
        {0, 0, 1, 1, nullptr, Indices({0, 3, 1, 2})},
    };
    // A full mask A draws nothing, whatever B holds. A full B with an empty A leaves only the cut
    // face, and that only with cut walls on; its strip 9, 12, 10, 11 is the ground strip 0, 3, 1,
    // 2 moved up by nine slots. Masks 3 and 2 share a corner, so they have no transition case and
    // draw nothing.
    for (const auto& c : cases) {
        const std::vector<ScreenDrawCall> calls = Draw(c.a, c.b, c.cutWalls);
        ASSERT_EQ(calls.size(), c.draws) << int(c.a) << ", " << int(c.b);
        if (c.firstDraw) {
            const std::vector<uint16_t> want(c.firstDraw->indices, c.firstDraw->indices + c.firstDraw->indexCount);
            EXPECT_EQ(calls[0].indices, want) << int(c.a) << ", " << int(c.b);
            EXPECT_EQ(calls[0].primitive, c.firstDraw->type);
        } else if (!c.firstIndices.empty()) {
            EXPECT_EQ(calls[0].indices, c.firstIndices) << int(c.a) << ", " << int(c.b);
        }
    }
}

TEST_F(TileDispatch, CutFaceAloneIsUntexturedInTheLevelColour) {
    const std::vector<ScreenDrawCall> calls = Draw(0, 15, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture, nullptr);
    EXPECT_EQ(calls[0].primitive, gpu::PrimitiveType::TriangleStrip);
    // The colour table goes by quarter level, four entries to a level, hence the factor 4.
    const uint32_t colour = scene_.view.tintedLevelColours[size_t(4 * scene_.view.level)];
    // Goes through the strip's own indices, so only vertices the face really uses are compared.
    for (uint16_t i : calls[0].indices) EXPECT_EQ(calls[0].vertices[i].colour, colour);
}

TEST_F(TileDispatch, FlatTileIsOneStripWithBothCoordinateSets) {
    const std::vector<ScreenDrawCall> calls = Draw(0, 0, 1);
    ASSERT_EQ(calls.size(), 1u);
    const ScreenDrawCall& call = calls[0];
    EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleStrip);
    EXPECT_EQ(call.primitiveCount, 2u);
    EXPECT_EQ(call.fvf, kTileVertexFvf);
    ASSERT_EQ(call.vertices.size(), 4u);
    ASSERT_EQ(call.secondUV.size(), 4u);
    // Corner 0 (top) at height 8 lies 66 pixels up from its box place.
    EXPECT_FLOAT_EQ(call.vertices[0].x, 100.0f + 25.0f);
    // A level is 33 pixels high and has four quarter levels, so height 8 lifts the corner by 8 / 4
    // · 33 = 66.
    EXPECT_FLOAT_EQ(call.vertices[0].y, 100.0f - 66.0f);
    // Ground at quarter level 8 with shade 200: ((127·200 >> 8) + 127)·254
    // >> 8 = 224 in each channel, alpha GroundAlpha[8] = 0.
    EXPECT_EQ(call.vertices[0].colour, 0x00E0E0E0u);
    // Kind 0, variation of the cell: the first set in row 0, the second in
    // kind 8's cell (0, 2).
    const int variation = scene_.view.tile.variation;
    EXPECT_FLOAT_EQ(call.vertices[0].u, (float(variation % 8) + 0.015625f) / 8.0f);
    EXPECT_FLOAT_EQ(call.vertices[0].v, 0.015625f / 4.0f);
    // Corner 2 is at the far end of both axes, so it takes the inset 63/64 where corner 0 takes
    // 1/64. With variation 13 the first set would use column 5 (13 mod 8) and the second column 1
    // (13 mod 4).
    EXPECT_FLOAT_EQ(call.secondUV[2][0], (float(variation % 4) + 0.984375f) / 8.0f);
    EXPECT_FLOAT_EQ(call.secondUV[2][1], (2.0f + 0.984375f) / 4.0f);
}

TEST_F(TileDispatch, DifferentShadesDrawTheTwoTrianglesApart) {
    // A strip shares its corner vertices between both triangles and so can carry only one shade;
    // unequal shades force two separate lists.
    kvtest::FillShading(*scene_.land, 200, 120);
    const std::vector<ScreenDrawCall> calls = Draw(0, 0, 1);
    ASSERT_EQ(calls.size(), 2u);
    const int d = scene_.view.tile.diagonal;
    // Indexed by diagonal, then triangle: diagonal 0 splits the tile along corners 1 and 3,
    // diagonal 1 along 0 and 2.
    const std::vector<uint16_t> want[2][2] = {{{0, 3, 1}, {1, 3, 2}}, {{0, 3, 2}, {0, 2, 1}}};
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(calls[size_t(t)].primitive, gpu::PrimitiveType::TriangleList);
        EXPECT_EQ(calls[size_t(t)].indices, want[d][t]);
    }
    // Under either diagonal corner 0 belongs to the first triangle and corner 1 to the second. The
    // cell is flat, so only the shade can make these two colours differ.
    EXPECT_NE(calls[0].vertices[0].colour, calls[1].vertices[1].colour);
}

TEST_F(TileDispatch, TrianglesFacingAwayAreNotDrawn) {
    scene_.Prepare(10, 10, 0, 0);
    // The two triangles' shading entries lie side by side, the first at shapeIndex and the second
    // right after it. Prepare has to run first to set the index.
    const int p = scene_.view.tile.shapeIndex;
    scene_.land->tileShading[size_t(p)].facing = 0;
    // Moves the second triangle off the common shade of 200, so the two are handled apart and one
    // can be left out alone.
    scene_.land->tileShading[size_t(p) + 1].shade = 99;
    const std::vector<ScreenDrawCall> calls = Draw(0, 0, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].indices.size(), 3u);
    scene_.land->tileShading[size_t(p) + 1].facing = 0;
    EXPECT_TRUE(Draw(0, 0, 1).empty());
}

TEST_F(TileDispatch, DetailLayerAndHighlightAddBlendedPasses) {
    scene_.view.detailLayer = 1;
    scene_.Prepare(10, 10, 0, 0);
    // Set after Prepare and drawn without the Draw helper, which would prepare the tile again.
    scene_.view.tile.highlight = 1;
    gfxtest::DrawLog log;
    scene_.view.DrawTile(scene_.boxX, scene_.boxY);
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].alphaBlend, 0u);
    EXPECT_EQ(log.calls[0].texCoordIndex, 0u);
    // The detail pass reads the second coordinate set and blends by alpha. It is sent even at
    // height 8, where the ground alpha is 0.
    EXPECT_EQ(log.calls[1].alphaBlend, 1u);
    EXPECT_EQ(log.calls[1].texCoordIndex, 1u);
    EXPECT_EQ(log.calls[1].srcBlend, uint32_t(gpu::kBlendSrcAlpha));
    EXPECT_EQ(log.calls[1].destBlend, uint32_t(gpu::kBlendInvSrcAlpha));
    EXPECT_EQ(log.calls[2].texCoordIndex, 0u);
    // The highlight goes back to the first coordinate set and adds onto the picture, in white with
    // alpha 0x64, so it can only brighten.
    EXPECT_EQ(log.calls[2].destBlend, uint32_t(gpu::kBlendOne));
    EXPECT_EQ(log.calls[2].vertices[0].colour, 0x64FFFFFFu);
    // Blending and the blend factors are back afterwards.
    uint32_t value = 0;
    gpu::Device& device = scene_.engine.device();
    // Draws that follow rely on these states, so a pass that left blending on or kept the additive
    // factor would spoil them.
    EXPECT_EQ(device.GetRenderState(gpu::kRsAlphaBlendEnable, value), gpu::kOk);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(device.GetRenderState(gpu::kRsDestBlend, value), gpu::kOk);
    EXPECT_EQ(value, uint32_t(gpu::kBlendInvSrcAlpha));
}

TEST_F(TileDispatch, LostDeviceDrawsNoTrianglesButStillColours) {
    scene_.engine.device().SetCondition(gpu::DeviceCondition::Lost);
    // A marker that shading cannot produce here, so the check below proves the colour was worked
    // out again although nothing was drawn.
    scene_.view.tile.vertices[0].colour = 0x12345678u;
    EXPECT_TRUE(Draw(0, 0, 1).empty());
    EXPECT_EQ(scene_.view.tile.vertices[0].colour, 0x00E0E0E0u);
    scene_.engine.device().SetCondition(gpu::DeviceCondition::Ok);
}

TEST_F(TileDispatch, GridFollowsTheUpperEdgesOfTheDrawnTriangles) {
    scene_.view.gridLines = 1;
    // Refreshes the palette before drawing, since the line colour is compared with
    // view.gridColour.
    scene_.view.UpdatePalette(1);
    const std::vector<ScreenDrawCall> calls = Draw(0, 0, 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].primitive, gpu::PrimitiveType::LineStrip);
    // The strip runs from corner 3 over the top corner 0 to corner 1. The two lower edges are
    // upper edges of the neighbouring tiles, so each shared edge needs drawing once.
    EXPECT_EQ(calls[1].indices, Indices({3, 0, 1}));
    EXPECT_EQ(calls[1].texture, nullptr);
    EXPECT_EQ(calls[1].vertices[0].colour, scene_.view.gridColour);
}

// World corners 8, 8, 8, 12 with the cell split along world corners 1-3
// (byte 2 = 1): seen in direction 0 the split runs 1-3, in direction 1 it
// runs along view corners 0-2.
TEST(TileDiagonal, LandSplitSeenFromTwoDirections) {
    TileScene scene;
    // Unequal shades make each triangle a draw of its own, so the index lists reveal which way the
    // cell is split.
    kvtest::FillShading(*scene.land, 200, 120);
    kvtest::SetCellCorners(*scene.land, 40, 50, 8, 8, 8, 12);
    scene.land->Cell(40, 50).diagonal = 1;
    scene.view.gridLines = 0;
    scene.view.cutFaceColoursOn = 0;
    const struct {
        int direction, shapeIndex;
        std::vector<uint16_t> first, second;
    } cases[] = {
        {0, 167050, {0, 3, 1}, {1, 3, 2}},
        {1, 136, {0, 3, 2}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        scene.view.direction = c.direction;
        int vx = 0, vy = 0;
        // PlaceBox and Prepare take view coordinates, so the world cell (40, 50) is converted for
        // the same direction the view has just been given; with another direction a different cell
        // would be prepared.
        InverseViewTransformTable[size_t(c.direction)](40, 50, vx, vy);
        scene.PlaceBox(vx, vy, 100, 100);
        scene.Prepare(vx, vy, 0, 0);
        // The shading entry depends on the direction as well as the cell, so the same cell has a
        // different index in each view.
        EXPECT_EQ(scene.view.tile.shapeIndex, c.shapeIndex) << c.direction;
        gfxtest::DrawLog log;
        scene.view.DrawTile(scene.boxX, scene.boxY);
        ASSERT_EQ(log.calls.size(), 2u) << c.direction;
        EXPECT_EQ(log.calls[0].indices, c.first) << c.direction;
        EXPECT_EQ(log.calls[1].indices, c.second) << c.direction;
    }
}

} // namespace
