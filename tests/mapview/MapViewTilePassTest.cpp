// The tile passes of the map view: the walk order, which cells get ground,
// water, objects and markers, the level-cut layer, the hidden markers' inner
// lines and the map-edge walls.
#include "mapview/MapViewTilePassTestSupport.h"

#include "support/CoastlineFile.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

KV_THREADED_SUITE(TilePass);

namespace {

using kvtest::PassScene;

constexpr uint32_t kStationFill = 0xFF6060C2u;

TEST(TilePass, WalksColumnsThenRowsOverVisibleTilesOnly) {
    PassScene s;
    s.view().CentreOnCell(-1, 100, 100);
    s.view().DrawTilePass();
    const MapCellRange& g = *s.view().activeRange;
    int visible = 0;
    for (int x = g.minX; x <= g.maxX; ++x)
        for (int y = g.minY; y <= g.maxY; ++y) visible += IsTileInViewport(x, y, s.view());
    ASSERT_GT(visible, 20);
    ASSERT_EQ(int(s.calls.size()), visible);
    for (size_t i = 1; i < s.calls.size(); ++i) {
        const auto& a = s.calls[i - 1];
        const auto& b = s.calls[i];
        EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y)) << i;
    }
    for (const auto& c : s.calls) EXPECT_EQ(IsTileInViewport(c.x, c.y, s.view()), 1);
}

TEST(TilePass, GroundAndObjectsByLandClass) {
    // A cell under water (class 1) gets its objects but no ground; a shore
    // cell and a dry one get both.
    const struct {
        uint8_t corners[4];
        bool ground;
    } cases[] = {
        {{0, 0, 0, 0}, false},
        {{4, 12, 12, 4}, true},
        {{12, 12, 12, 12}, true},
    };
    for (const auto& c : cases) {
        PassScene s;
        kvtest::SetCellCorners(*s.scene.land, 40, 40, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        s.ShowOnly(40, 40);
        s.view().DrawTilePass();
        EXPECT_EQ(!s.GroundDraws().empty(), c.ground) << int(c.corners[0]);
        ASSERT_EQ(s.calls.size(), 1u);
        EXPECT_TRUE(s.calls[0].main);
    }
}

TEST(TilePass, WaterPassCoversUnderWaterAndShoreCells) {
    const struct {
        uint8_t corners[4];
        bool water;
    } cases[] = {
        {{0, 0, 0, 0}, true},
        {{4, 12, 12, 4}, true},
        {{12, 12, 12, 12}, false},
    };
    for (const auto& c : cases) {
        PassScene s;
        kvtest::SetCellCorners(*s.scene.land, 40, 40, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        s.ShowOnly(40, 40);
        s.view().DrawWaterPass();
        ASSERT_EQ(s.log.calls.size(), c.water ? 1u : 0u) << int(c.corners[0]);
        if (!c.water) continue;
        // A diamond at the sea level, two levels above the box, in the
        // marker colour.
        const ScreenDrawCall& call = s.log.calls[0];
        EXPECT_EQ(call.vertices[0].colour, s.view().markerColour);
        EXPECT_FLOAT_EQ(call.vertices[0].x, 100.0f + 25.0f);
        EXPECT_FLOAT_EQ(call.vertices[0].y, 300.0f - 66.0f);
    }
}

TEST(TilePass, WaterCoastTextureTurnsAndMirrorsByTheCellsLowBits) {
    // The coast texture's square corners on the diamond (strip order top,
    // right, left, bottom): turned by byte 10 and mirrored by byte 11, both
    // taken modulo 4 as they come from the coastline file.
    constexpr float a = 1.0f / 64, b = 63.0f / 64;
    const struct {
        uint8_t turn, flip;
        int direction;
        float u[4], v[4];
    } cases[] = {
        {0, 0, 0, {a, b, a, b}, {a, a, b, b}},
        {1, 2, 0, {a, a, b, b}, {a, b, a, b}},
        {5, 6, 0, {a, a, b, b}, {a, b, a, b}},
        {253, 254, 0, {a, a, b, b}, {a, b, a, b}},
        {0, 0, 1, {b, b, a, a}, {a, b, a, b}},
    };
    for (const auto& c : cases) {
        PassScene s;
        CLand& land = *s.scene.land;
        land.coastline.LoadFromBytes(kvtest::CoastlineFileBytes({{0, 0, 0, 0}}));
        gpu::TexturePtr coast;
        ASSERT_EQ(s.scene.engine.device().CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, coast),
            gpu::kOk);
        land.coastTextures = {coast};
        kvtest::SetCellCorners(land, 40, 40, 4, 12, 12, 4);
        LandCell& cell = land.Cell(40, 40);
        cell.coastTexture = 0;
        cell.coastValue1 = c.turn;
        cell.coastValue2 = c.flip;
        s.view().landTexturesOn = 1;
        s.view().direction = c.direction;
        int vx = 0, vy = 0;
        InverseViewTransformTable[size_t(c.direction)](40, 40, vx, vy);
        s.ShowOnly(vx, vy);
        s.view().DrawWaterPass();
        ASSERT_EQ(s.log.calls.size(), 2u) << int(c.turn);
        const ScreenDrawCall& overlay = s.log.calls[1];
        EXPECT_EQ(overlay.texture, coast);
        EXPECT_EQ(overlay.texCoordIndex, 1u);
        EXPECT_EQ(overlay.alphaBlend, 1u);
        ASSERT_EQ(overlay.secondUV.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(overlay.secondUV[i][0], c.u[i]) << int(c.turn) << "," << int(c.flip) << " " << i;
            EXPECT_FLOAT_EQ(overlay.secondUV[i][1], c.v[i]) << int(c.turn) << "," << int(c.flip) << " " << i;
        }
    }
}

TEST(TilePass, StationCellGroundFollowsTheObjectLayer) {
    // Station anchored at world (20, 20) on level 3, two lines, direction 0:
    // (20, 20) is on the anchor line, (20, 19) the line behind it.
    const struct {
        int y;
        int result;
        bool ground;
        bool groundAfterObjects;
        bool marker;
    } cases[] = {
        {20, 1, true, false, false},
        {19, 0, true, true, false},
        {19, 1, false, false, false},
        {19, 2, false, false, true},
    };
    for (const auto& c : cases) {
        PassScene s;
        CellRecord& anchor = *s.grid->CellAt(3, 20, 20);
        anchor.category = CategoryStation;
        anchor.subtype = 1;
        CellRecord& behind = *s.grid->CellAt(3, 20, 19);
        behind.category = CategoryContinuation;
        behind.offsetY = 1;
        s.results[{20, c.y}] = c.result;
        s.ShowOnly(20, c.y);
        s.view().DrawTilePass();
        ASSERT_EQ(s.calls.size(), 1u);
        const std::vector<size_t> ground = s.GroundDraws();
        EXPECT_EQ(!ground.empty(), c.ground) << c.y << " " << c.result;
        if (!ground.empty()) {
            EXPECT_EQ(ground[0] >= s.calls[0].drawsBefore, c.groundAfterObjects) << c.y;
        }
        const bool marker = std::any_of(s.log.calls.begin(), s.log.calls.end(),
            [](const ScreenDrawCall& d) { return !d.vertices.empty() && d.vertices[0].colour == kStationFill; });
        EXPECT_EQ(marker, c.marker) << c.y << " " << c.result;
    }
}

TEST(TilePass, HiddenMarkerInnerLinesByMask) {
    const struct {
        int mask;
        gpu::PrimitiveType primitive;
        uint32_t segments;
        bool closed;
    } cases[] = {
        {15, gpu::PrimitiveType::LineStrip, 4, true},
        {5, gpu::PrimitiveType::LineList, 2, false},
        {10, gpu::PrimitiveType::LineList, 2, false},
        {1, gpu::PrimitiveType::LineList, 1, false},
        {3, gpu::PrimitiveType::LineStrip, 2, false},
        {13, gpu::PrimitiveType::LineStrip, 3, false},
    };
    const std::array<uint32_t, 3> colours = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    for (const auto& c : cases) {
        PassScene s;
        s.view().DrawHiddenMarker(2, c.mask, colours, 1000, 1000);
        // Fill, outline of the two upper edges, inner lines.
        ASSERT_EQ(s.log.calls.size(), 3u) << c.mask;
        EXPECT_EQ(s.log.calls[1].primitive, gpu::PrimitiveType::LineStrip);
        EXPECT_EQ(s.log.calls[1].primitiveCount, 2u);
        const ScreenDrawCall& inner = s.log.calls[2];
        EXPECT_EQ(inner.primitive, c.primitive) << c.mask;
        EXPECT_EQ(inner.primitiveCount, c.segments) << c.mask;
        EXPECT_EQ(inner.vertices[0].colour, colours[2]);
        const ScreenVertex& first = inner.vertices[inner.indices.front()];
        const ScreenVertex& last = inner.vertices[inner.indices.back()];
        EXPECT_EQ(first.x == last.x && first.y == last.y, c.closed) << c.mask;
    }
}

TEST(TilePass, HiddenStructureMarkerEdgesFromFootprintOffsets) {
    // A one-cell structure is outlined on all four sides; a cell of a wider
    // footprint only on its footprint's edges.
    PassScene s;
    // A park (shape class 3) that the structure layer reports hidden.
    s.grid->CellAt(3, 30, 30)->category = CategoryParks;
    s.results[{30, 30}] = 2;
    s.ShowOnly(30, 30);
    s.view().DrawTilePass();
    const auto inner = std::find_if(s.log.calls.begin(), s.log.calls.end(),
        [](const ScreenDrawCall& d) { return !d.vertices.empty() && d.vertices[0].colour == 0xFFD5D54Du; });
    ASSERT_NE(inner, s.log.calls.end());
    EXPECT_EQ(inner->primitiveCount, 4u); // no type: one cell, mask 15
    EXPECT_EQ(s.GroundDraws().size(), 0u);
}

TEST(TilePass, LevelCutLayerOnlyBelowTheTopLevel) {
    // A sloped cell rising above the displayed level gets the translucent
    // layer at levels up to 11; level 12 has none.
    const struct {
        int level;
        uint8_t corners[4];
        bool layer;
    } cases[] = {
        {11, {46, 48, 48, 46}, true}, {12, {46, 48, 48, 46}, false}, {3, {14, 16, 16, 14}, true},
        {3, {12, 16, 16, 12}, false}, // its lowest corner is not above level 3
    };
    for (const auto& c : cases) {
        // Room above the box for the layer at level 11.
        PassScene s(320, 640);
        kvtest::SetCellCorners(*s.scene.land, 50, 50, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        s.view().levelDisplay = 1;
        s.view().levelCutOn = 1;
        s.view().SetLevel(c.level, 0);
        s.ShowOnly(50, 50, 500);
        s.view().DrawTilePass();
        const bool translucent = std::any_of(s.log.calls.begin(), s.log.calls.end(), [](const ScreenDrawCall& d) {
            return d.alphaBlend && !d.vertices.empty() && (d.vertices[0].colour >> 24) == 100;
        });
        EXPECT_EQ(translucent, c.layer) << c.level << " " << int(c.corners[0]);
        EXPECT_EQ(s.view().translucentGround, 0);
        EXPECT_EQ(s.view().levelCutRunning, 0);
        EXPECT_EQ(s.view().cutWallsOn, 1);
    }
}

TEST(TilePass, FlatAndSunkenTrack) {
    // Flat track lies at the ground level; sunken track draws its face one
    // level down and one or two back walls.
    PassScene s(320, 480);
    CellRecord& flat = *s.grid->CellAt(3, 60, 60);
    flat.category = CategoryTrack;
    flat.subtype = kFlatTrackPiece;
    s.results[{60, 60}] = 1; // the track's sprite stands there
    s.ShowOnly(60, 60);
    s.view().DrawTilePass();
    ASSERT_EQ(s.GroundDraws().size(), 1u);
    const ScreenDrawCall& diamond = s.log.calls[s.GroundDraws()[0]];
    EXPECT_EQ(diamond.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(diamond.vertices[0].y, 300.0f - 3.0f * 33.0f); // top corner at level 3
    EXPECT_LT(diamond.vertices[0].u, 1.0f / 8.0f);                 // atlas cell (0, 0)

    const struct {
        int subtype, direction;
        size_t walls;
    } cases[] = {{216, 0, 1}, {216, 1, 1}, {215, 0, 2}, {215, 1, 2}, {215, 2, 1}, {215, 3, 1}};
    for (const auto& c : cases) {
        PassScene t(320, 480);
        CellRecord& cell = *t.grid->CellAt(3, 60, 60);
        cell.category = CategoryTrack;
        cell.subtype = uint8_t(c.subtype);
        cell.direction = uint8_t(c.direction);
        t.ShowOnly(60, 60);
        t.view().DrawTilePass();
        // The face, the walls, and the ground after the objects (nothing
        // stands there in this scene): two triangles each, the face and the
        // walls merged into one draw before the objects.
        ASSERT_EQ(t.GroundDraws().size(), 2u) << c.subtype << " " << c.direction;
        EXPECT_EQ(t.GroundTriangles(), 2 * (1 + c.walls + 1)) << c.subtype << " " << c.direction;
        EXPECT_FLOAT_EQ(t.log.calls[0].vertices[0].y, 300.0f - 2.0f * 33.0f); // face at level 2
    }
}

TEST(TilePass, MapEdgeWallsWhereTheFarEdgeShows) {
    const struct {
        int x, y;
        bool wallA, wallB;
    } cases[] = {
        {255, 255, true, true},
        {128, 128, false, false},
        {255, 128, true, false},
        {128, 255, false, true},
    };
    for (const auto& c : cases) {
        PassScene s;
        s.view().CentreOnCell(-1, c.x, c.y);
        s.log.calls.clear();
        s.view().Draw();
        bool a = false, b = false;
        for (const ScreenDrawCall& d : s.log.calls) {
            if (d.texture || d.vertices.size() < 4 || d.primitive != gpu::PrimitiveType::TriangleList) continue;
            // The walls are merged quads: the first triangle of each, (i,
            // i + 1, i + 2), starts with the wall's two top vertices, which
            // lie on the tile edge 1-2 (25 apart across) or 2-3 (38 apart).
            for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
                const uint16_t* k = d.indices.data() + t;
                if (k[1] != k[0] + 1 || k[2] != k[0] + 2) continue;
                const float dx = d.vertices[k[0]].x - d.vertices[k[1]].x;
                a |= std::fabs(dx - 25.0f) < 0.01f;
                b |= std::fabs(dx - 38.0f) < 0.01f;
            }
        }
        EXPECT_EQ(a, c.wallA) << c.x << "," << c.y;
        EXPECT_EQ(b, c.wallB) << c.x << "," << c.y;
    }
}

TEST(TilePass, StructurePassSkipsDryGround) {
    // The structure pass draws ground below the sea in depth colours; a dry
    // cell gets only its low objects.
    const struct {
        uint8_t corners[4];
        size_t ground;
    } cases[] = {
        {{0, 0, 0, 0}, 1},
        {{12, 12, 12, 12}, 0},
    };
    for (const auto& c : cases) {
        PassScene s(320, 480);
        kvtest::SetCellCorners(*s.scene.land, 40, 40, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        s.ShowOnly(40, 40);
        s.view().DrawStructurePass();
        EXPECT_EQ(s.GroundDraws().size(), c.ground) << int(c.corners[0]);
        ASSERT_EQ(s.calls.size(), 1u);
        EXPECT_FALSE(s.calls[0].main);
        EXPECT_EQ(s.view().waterDrawing, 0);
    }
}

} // namespace
