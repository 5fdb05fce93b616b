// The minimap: its three layers from land cells, structures, track and
// stations; the texture following them; station footprints; the quad turned
// with the view and the markers of the moving objects.
#include "GoldenImage.h"
#include "TestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "support/GameFolder.h"
#include "world/MinimapTestSupport.h"

#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/AmbientObjectManager.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "ui/HitTest.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

KV_THREADED_SUITE(LandMinimapDrawTest);

namespace {

class LandMinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.stationList = stations_.get();
        // No coastline file: the land is still whole, all open sea.
        (void)land_.Init();
    }
    void TearDown() override {
        land_.Destroy();
        SingletonTable.worldGrid = nullptr;
        SingletonTable.stationList = nullptr;
    }

    void Ground(int x, int y, int level, int sloped = 0, uint16_t coast = kNoCoastTexture) {
        LandCell& c = land_.Cell(x, y);
        c.groundLevel = uint8_t(level);
        c.sloped = uint8_t(sloped);
        c.coastTexture = coast;
    }
    void Put(int level, int x, int y, int category, int direction = 0) {
        CellRecord* c = grid_->CellAt(level, x, y);
        c->category = uint8_t(category);
        c->direction = uint8_t(direction);
    }
    void Station(int index, int kind, int lines, int length, int direction, int x, int y, int level) {
        kvtest::PutStation(*stations_, *grid_, index, {kind, lines, length, direction, x, y, level});
    }
    void UpdateAll(int flags = kMinimapAllLayers) { land_.UpdateMinimapRect(0, 0, 256, 256, flags); }

    kvtest::GameFolder folder_{"minimap"};
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    CLand land_;
};

TEST_F(LandMinimapTest, TexelsFromTheThreeLayers) {
    // Terrain.
    Ground(10, 10, 1);
    Ground(12, 10, 1, 0, 5);
    Ground(14, 10, 0, 1, 7);
    Ground(18, 10, 3);
    Ground(20, 10, 12);
    Ground(22, 10, 6, 1);
    Ground(24, 10, 5, 1);
    Ground(26, 10, 2, 1);
    // Structures, highest of the column.
    Put(3, 30, 20, CategoryTrees);
    Put(0, 32, 20, CategoryFields);
    Put(1, 34, 20, CategoryRoad);
    Put(2, 36, 20, CategoryHouses);
    Put(0, 38, 20, CategoryShoreWorks);
    Put(2, 41, 20, CategorySchool);
    Put(2, 40, 20, CategoryContinuation);
    grid_->CellAt(2, 40, 20)->offsetX = 1;
    Put(1, 44, 20, CategoryTrees);
    Put(4, 44, 20, CategoryHouses);
    Put(2, 46, 20, CategoryUnderConstruction);
    // Track against the ground.
    Ground(60, 40, 2);
    Put(3, 60, 40, CategoryTrack);
    Ground(70, 40, 3);
    Put(1, 70, 40, CategoryTrack);
    Ground(80, 40, 1);
    Put(0, 80, 40, CategoryTrack);
    Put(0, 84, 40, CategoryTrack);
    Ground(88, 40, 2);
    Put(0, 88, 40, CategoryTrack);
    Put(6, 92, 40, CategoryMaglevTrack);
    Put(5, 92, 40, CategoryHighSpeedTrack);
    Put(3, 96, 40, CategoryHouses);
    Put(1, 96, 40, CategoryTrack);
    // Stations: kind and direction pick the edge; unknown kinds are white.
    Station(0, kStationAtGround, 1, 5, 0, 120, 100, 2);
    Station(1, kStationDepot, 2, 7, 1, 140, 100, 2);
    Station(2, 9, 1, 5, 2, 160, 100, 2);
    Station(3, kStationElevated, 1, 5, 3, 180, 100, 2);
    Station(4, kStationUnderground, 1, 5, 2, 200, 100, 2);
    // Overlapping: the higher one is painted last, whatever its record.
    Station(5, kStationUnderground, 1, 5, 0, 218, 100, 3);
    Station(6, kStationAtGround, 1, 5, 0, 220, 100, 1);
    // Track on the first row and column.
    Put(0, 0, 0, CategoryTrack);
    Put(0, 0, 50, CategoryTrack);
    Put(0, 5, 0, CategoryTrack);
    UpdateAll();

    const struct {
        int x, y;
        uint32_t texel;
        const char* what;
    } cases[] = {
        {10, 10, 0xFF3A6C97, "water at ground level 1"},
        {12, 10, 0xFF2B74A5, "ground level 1 with a coast texture"},
        {14, 10, 0xFF2B74A5, "ground level 0 with a coast texture"},
        {16, 10, 0xFF164F79, "water at ground level 0"},
        {18, 10, 0xFF98A095, "flat land"},
        {20, 10, 0xFF5A3B17, "flat land at level 12 takes the gradient's end"},
        {22, 10, 0xFF988440, "slope at level 6, blue truncated toward zero"},
        {24, 10, 0xFFA29147, "slope at level 5"},
        {26, 10, 0xFFC1B55B, "slope at level 2"},
        {30, 20, 0xFF2F712F, "trees"},
        {32, 20, 0xFF5C9658, "fields"},
        {34, 20, 0xFF444040, "road"},
        {36, 20, 0xFF790411, "houses"},
        {38, 20, 0xFF164F79, "shore works leave the terrain"},
        {40, 20, 0xFF790411, "a continuation cell takes its anchor's group"},
        {44, 20, 0xFF790411, "the highest structure of the column"},
        {46, 20, 0xFF5C9658, "under construction"},
        {60, 40, 0xFFFFFFFF, "track above the ground"},
        {61, 40, 0xFF0F0A0A, "shadow right of track"},
        {60, 41, 0xFF0F0A0A, "shadow below track"},
        {61, 41, 0xFF0F0A0A, "shadow diagonal to track"},
        {59, 40, 0xFF164F79, "nothing left of track"},
        {60, 39, 0xFF164F79, "nothing above track"},
        {70, 40, 0xFFB8CCFF, "track below the ground"},
        {80, 40, 0xFF3E4C6B, "track at level 0 under land of level 1"},
        {84, 40, 0xFFFFFFFF, "track at level 0 on ground level 0"},
        {88, 40, 0xFFB8CCFF, "track at level 0 under land of level 2"},
        {92, 40, 0xFFFFFFFF, "high-speed and maglev track"},
        {96, 40, 0xFFFFFFFF, "track wins over a structure above it"},
        {120, 100, 0xFF80FFFF, "ground station, direction 0: last row"},
        {116, 100, 0xFF80FFFF, "ground station, last row, first column"},
        {116, 99, 0xFFCCFFFF, "ground station, pale"},
        {118, 101, 0xFF0F0A0A, "shadow below a station"},
        {121, 100, 0xFF0F0A0A, "shadow right of a station"},
        {115, 100, 0xFF164F79, "left of a station"},
        {140, 100, 0xFFFF8080, "depot, direction 1: last column"},
        {140, 94, 0xFFFF8080, "depot, last column, first row"},
        {138, 94, 0xFFFFCCCC, "depot, pale"},
        {137, 94, 0xFF164F79, "left of the depot"},
        {140, 93, 0xFF164F79, "above the depot"},
        {156, 99, 0xFFFFFFFF, "unknown kind"},
        {160, 100, 0xFFFFFFFF, "unknown kind at its anchor"},
        {179, 96, 0xFF80FF80, "elevated station, direction 3: first column"},
        {180, 96, 0xFFCCFFCC, "elevated station, pale"},
        {196, 99, 0xFFFFFF80, "underground station, direction 2: first row"},
        {200, 100, 0xFFFFFFCC, "underground station, pale"},
        {217, 100, 0xFFFFFF80, "overlap shows the higher station"},
        {219, 100, 0xFF80FFFF, "the lower station beside it"},
        {0, 0, 0xFFFFFFFF, "track in the corner"},
        {1, 0, 0xFF0F0A0A, "shadow on the first row"},
        {0, 1, 0xFF0F0A0A, "shadow on the first column"},
        {1, 1, 0xFF0F0A0A, "shadow diagonal to the corner"},
        {0, 49, 0xFF164F79, "first column above track"},
        {0, 51, 0xFF0F0A0A, "first column below track"},
        {6, 0, 0xFF0F0A0A, "first row right of track"},
        {4, 0, 0xFF164F79, "first row left of track"},
        {255, 255, 0xFF164F79, "far corner"},
    };
    for (const auto& c : cases) EXPECT_EQ(land_.MinimapTexel(c.x, c.y), c.texel) << c.what;
}

TEST_F(LandMinimapTest, AStationCellLeavesTheStructureLayerAsItWas) {
    Ground(50, 50, 3);
    // Each step changes one cell of the column and updates every layer.
    const struct {
        int level, category;
        uint32_t texel;
        const char* what;
    } steps[] = {
        {4, CategoryStation, 0xFF98A095, "a station alone shows the terrain"},
        {2, CategoryTrees, 0xFF98A095, "trees under the station: the layer stays as it was"},
        {4, CategoryEmpty, 0xFF2F712F, "the station gone: the trees show"},
        {4, CategoryStation, 0xFF2F712F, "a station over the trees keeps them"},
    };
    for (const auto& step : steps) {
        Put(step.level, 50, 50, step.category);
        UpdateAll();
        EXPECT_EQ(land_.MinimapTexel(50, 50), step.texel) << step.what;
    }
}

TEST_F(LandMinimapTest, OnlyTheFlaggedLayersAreRecomputed) {
    UpdateAll();
    Ground(30, 30, 3);
    Put(0, 31, 30, CategoryRoad);
    Put(0, 32, 30, CategoryTrack);
    const struct {
        int flags;
        uint32_t ground, road, track;
    } steps[] = {
        {kMinimapStructures, 0xFF164F79, 0xFF444040, 0xFF164F79},
        {kMinimapTerrain, 0xFF98A095, 0xFF444040, 0xFF164F79},
        {kMinimapTrack, 0xFF98A095, 0xFF444040, 0xFFFFFFFF},
    };
    for (const auto& s : steps) {
        land_.UpdateMinimapRect(30, 30, 3, 1, s.flags);
        EXPECT_EQ(land_.MinimapTexel(30, 30), s.ground) << s.flags;
        EXPECT_EQ(land_.MinimapTexel(31, 30), s.road) << s.flags;
        EXPECT_EQ(land_.MinimapTexel(32, 30), s.track) << s.flags;
    }
    // The shadow beside the track was outside the rectangle.
    EXPECT_EQ(land_.MinimapTexel(33, 30), 0xFF164F79u);
    land_.UpdateCell(33, 30, kMinimapTrack);
    EXPECT_EQ(land_.MinimapTexel(33, 30), 0xFF0F0A0Au);
}

// The game redraws the minimap a cell at a time as the town changes: every
// station whose block meets the cell paints it, the highest last, exactly as
// an update of the whole map does.
TEST_F(LandMinimapTest, CellByCellUpdatesPaintTheStationsAsTheWholeMapDoes) {
    for (int y = 80; y < 110; ++y)
        for (int x = 200; x < 230; ++x) Ground(x, y, 2);
    Station(0, kStationUnderground, 1, 5, 0, 218, 100, 3);
    Station(1, kStationAtGround, 1, 5, 0, 220, 100, 1);
    Station(2, kStationElevated, 3, 7, 1, 214, 96, 5);
    Station(3, kStationAtGround, 2, 5, 2, 222, 104, 2);
    for (int y = 85; y < 108; ++y)
        for (int x = 205; x < 228; ++x) land_.UpdateCell(x, y, kMinimapAllLayers);
    std::vector<uint32_t> byCell;
    for (int y = 85; y < 108; ++y)
        for (int x = 205; x < 228; ++x) byCell.push_back(land_.MinimapTexel(x, y));
    UpdateAll();
    std::vector<uint32_t> whole;
    for (int y = 85; y < 108; ++y)
        for (int x = 205; x < 228; ++x) whole.push_back(land_.MinimapTexel(x, y));
    EXPECT_EQ(byCell, whole);
    // The stations show on the land.
    EXPECT_NE(land_.MinimapTexel(218, 100), 0xFF98A095u);
    EXPECT_NE(land_.MinimapTexel(214, 96), 0xFF98A095u);
    EXPECT_NE(land_.MinimapTexel(222, 104), 0xFF98A095u);
}

TEST_F(LandMinimapTest, RectanglesAreClippedToTheMap) {
    Put(0, 2, 2, CategoryTrack);
    Put(0, 254, 254, CategoryTrack);
    land_.UpdateMinimapRect(-10, -10, 20, 20, kMinimapAllLayers);
    land_.UpdateMinimapRect(250, 250, 0x7FFFFFFF, 0x7FFFFFFF, kMinimapAllLayers);
    land_.UpdateMinimapRect(300, 0, 10, 10, kMinimapAllLayers);
    land_.UpdateMinimapRect(0, 0, -5, 10, kMinimapAllLayers);
    land_.UpdateCell(-1, 0, kMinimapAllLayers);
    land_.UpdateCell(256, 0, kMinimapAllLayers);
    EXPECT_EQ(land_.MinimapTexel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(land_.MinimapTexel(254, 254), 0xFFFFFFFFu);
    EXPECT_EQ(land_.MinimapTexel(255, 255), 0xFF0F0A0Au);
    EXPECT_EQ(land_.MinimapTexel(256, 0), 0xFF000000u);
}

TEST_F(LandMinimapTest, AClickOnTheMinimapCentresTheViewOnItsCell) {
    CMapView view;
    view.Init(&land_);
    view.mainView.viewport = MapViewport{0, 0, 800, 600};
    view.SetZoom(1.0f);
    SingletonTable.mapView = &view;
    const struct {
        int x, y, size, result, cellX, cellY;
    } cases[] = {
        {100, 60, 256, 1, 100, 60},   // one pixel a cell
        {64, 33, 128, 1, 128, 66},    // a smaller minimap: scaled up
        {128, 200, 256, 1, 128, 200}, // another cell
        {200, 10, 512, 1, 100, 5},    // a larger one: scaled down
        {256, 10, 256, 0, 100, 5},    // past the right edge: the view stays
        {10, -1, 256, 0, 100, 5},     // above the top
        {128, 128, 100, 0, 100, 5},   // scaled past the map
        {10, 10, 0, 0, 100, 5},       // no size
    };
    for (const auto& c : cases) {
        EXPECT_EQ(land_.MinimapToCell(c.x, c.y, c.size), c.result) << c.x << "," << c.y << " of " << c.size;
        EXPECT_EQ(view.mainRange.centreCellX, c.cellX) << c.x << "," << c.y << " of " << c.size;
        EXPECT_EQ(view.mainRange.centreCellY, c.cellY) << c.x << "," << c.y << " of " << c.size;
    }
    SingletonTable.mapView = nullptr;
}

TEST(StationFootprint, RectangleByTypeLengthAndDirection) {
    CWorldGrid grid;
    SingletonTable.worldGrid = &grid;
    const struct {
        int direction, type, length;
        StationFootprint want;
    } cases[] = {
        {0, 1, 5, {0, 46, 59, 5, 2}},
        {0, 5, 7, {0, 44, 55, 7, 6}},
        {1, 1, 5, {1, 49, 56, 2, 5}},
        {1, 5, 7, {1, 45, 54, 6, 7}},
        {2, 1, 7, {2, 44, 59, 7, 2}},
        {2, 5, 5, {2, 46, 55, 5, 6}},
        {3, 1, 7, {3, 49, 54, 2, 7}},
        {3, 5, 5, {3, 45, 56, 6, 5}},
    };
    for (const auto& c : cases) {
        StationRecord record{};
        record.LineCount = c.type;
        record.AnchorX = 50;
        record.AnchorY = 60;
        record.AnchorLevel = 4;
        record.Data.PlatformLength = c.length;
        CellRecord* anchor = grid.CellAt(4, 50, 60);
        anchor->category = CategoryStation;
        anchor->direction = uint8_t(c.direction);
        EXPECT_EQ(GetStationFootprint(record), c.want) << c.direction << " " << c.type << " " << c.length;
    }
    SingletonTable.worldGrid = nullptr;
    // Without a grid the direction reads 0.
    StationRecord record{};
    record.LineCount = 2;
    record.AnchorX = 50;
    record.AnchorY = 60;
    record.Data.PlatformLength = 5;
    EXPECT_EQ(GetStationFootprint(record), (StationFootprint{0, 46, 58, 5, 3}));
}

TEST(StationFootprint, PaleColours) {
    const struct {
        uint32_t colour, pale;
    } cases[] = {
        {0xFF80FFFF, 0xFFCCFFFF},
        {0xFF80FF80, 0xFFCCFFCC},
        {0xFFFFFF80, 0xFFFFFFCC},
        {0xFFFF8080, 0xFFFFCCCC},
    };
    for (const auto& c : cases) EXPECT_EQ(PaleStationColour(c.colour), c.pale) << std::hex << c.colour;
}

// With a device: the texture holds the composed texels, follows the land's
// edits, and is drawn turned with the view with markers on top.
class LandMinimapDrawTest : public LandMinimapTest {
protected:
    void SetUp() override {
        ASSERT_EQ(device_.created(), 1);
        SingletonTable.gameState = &game_;
        LandMinimapTest::SetUp();
    }
    void TearDown() override {
        LandMinimapTest::TearDown();
        SingletonTable.gameState = nullptr;
        SingletonTable.trainFleet = nullptr;
        SingletonTable.shipManager = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
        SingletonTable.ambientObjects = nullptr;
    }
    uint32_t TextureTexel(int x, int y) {
        gpu::LockedRect locked;
        EXPECT_EQ(land_.minimapTexture->LockRect(0, locked, nullptr, gpu::kLockReadOnly), gpu::kOk);
        const auto* row = static_cast<const uint8_t*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch);
        const uint32_t texel = reinterpret_cast<const uint32_t*>(row)[x];
        EXPECT_EQ(land_.minimapTexture->UnlockRect(0), gpu::kOk);
        return texel;
    }

    // Draws the minimap with its markers over the whole target, then the
    // quad alone again over the markers, to read the texel under the first
    // marker: its centre (px, py) and the target's colour there.
    void DrawAndReadFirstMarker(int& px, int& py, uint32_t& colour) {
        gpu::Device& device = device_.device();
        gfxtest::DrawLog log;
        ASSERT_EQ(device.BeginScene(), gpu::kOk);
        ASSERT_EQ(device.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        land_.DrawMinimapWithMarkers(255, 0, 0, 256, 256);
        land_.DrawMinimap(255, 0, 0, 256, 256, 0);
        ASSERT_EQ(device.EndScene(), gpu::kOk);
        ASSERT_EQ(log.calls.size(), 4u);
        px = int(log.calls[1].vertices[0].x) + kMinimapMarkerReach;
        py = int(log.calls[1].vertices[0].y) + kMinimapMarkerReach;
        gpu::SurfacePtr target;
        ASSERT_EQ(device.GetRenderTarget(0, target), gpu::kOk);
        gpu::LockedRect locked;
        ASSERT_EQ(target->LockRect(locked, nullptr, gpu::kLockReadOnly), gpu::kOk);
        const auto* row = static_cast<const uint8_t*>(locked.bits) + std::size_t(py) * std::size_t(locked.pitch);
        colour = reinterpret_cast<const uint32_t*>(row)[px] & 0xFFFFFF;
        ASSERT_EQ(target->UnlockRect(), gpu::kOk);
    }

    gfxtest::EngineDevice device_{256, 256};
    CGameState game_;
};

TEST_F(LandMinimapDrawTest, TheTextureFollowsTheLayersAndTheLandsEdits) {
    ASSERT_NE(land_.minimapTexture, nullptr);
    EXPECT_EQ(land_.minimapTexture->Width(), 256);
    EXPECT_GT(land_.minimapTexture->GetLevelCount(), 1);
    EXPECT_EQ(TextureTexel(7, 9), 0xFF164F79u);
    // Raising a hill of level 2 with a top at level 3: the dirty
    // rectangle's refresh recolours its terrain.
    for (int y = 7; y <= 13; ++y)
        for (int x = 7; x <= 13; ++x) land_.Height(x, y) = 8;
    for (int y = 8; y <= 12; ++y)
        for (int x = 8; x <= 12; ++x) land_.Height(x, y) = 12;
    land_.ResetDirtyRect();
    land_.ExtendDirtyRect(6, 6);
    land_.ExtendDirtyRect(13, 13);
    land_.RefreshDirtyRect();
    EXPECT_EQ(TextureTexel(9, 9), 0xFF98A095u);       // flat at level 3
    EXPECT_EQ(TextureTexel(7, 9), 0xFFC1B55Bu);       // sloped, ground level 2
    EXPECT_EQ(TextureTexel(6, 9), 0xFF164F79u);       // the foot, in the water
    EXPECT_EQ(TextureTexel(14, 14), 0xFF164F79u);     // outside
    EXPECT_EQ(land_.MinimapTexel(9, 9), 0xFF98A095u); // the layer agrees
    land_.Destroy();
    EXPECT_EQ(land_.minimapTexture, nullptr);
    // Without the texture the layers are still kept, and drawing does nothing.
    gfxtest::DrawLog log;
    land_.UpdateMinimapRect(0, 0, 4, 4, kMinimapAllLayers);
    land_.DrawMinimap(255, 0, 0, 256, 256, 1);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(LandMinimapDrawTest, TextureCoordinatesTurnWithTheView) {
    constexpr float a = 0.5f / 256, b = 1 - 0.5f / 256;
    const struct {
        int direction;
        float uv[4][2];
    } cases[] = {
        {0, {{a, a}, {b, a}, {a, b}, {b, b}}},
        // Each corner shows the world cell its view cell turns into:
        // direction 1 puts world (255, 0) top left, 3 puts (0, 255) there.
        {1, {{b, a}, {b, b}, {a, a}, {a, b}}},
        {2, {{b, b}, {a, b}, {b, a}, {a, a}}},
        {3, {{a, b}, {a, a}, {b, b}, {b, a}}},
    };
    for (const auto& c : cases) {
        game_.viewRotation = c.direction;
        gfxtest::DrawLog log;
        land_.DrawMinimap(128, 10, 20, 100, 50, 0);
        ASSERT_EQ(log.calls.size(), 1u);
        const ScreenDrawCall& quad = log.calls[0];
        EXPECT_EQ(quad.texture, land_.minimapTexture);
        EXPECT_EQ(quad.alphaBlend, 1u);
        ASSERT_EQ(quad.vertices.size(), 4u);
        const float xs[4] = {10, 110, 10, 110}, ys[4] = {20, 20, 70, 70};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(quad.vertices[i].x, xs[i]);
            EXPECT_EQ(quad.vertices[i].y, ys[i]);
            EXPECT_EQ(quad.vertices[i].colour, 0x80FFFFFFu);
            EXPECT_EQ(quad.vertices[i].u, c.uv[i][0]) << c.direction << " corner " << i;
            EXPECT_EQ(quad.vertices[i].v, c.uv[i][1]) << c.direction << " corner " << i;
        }
    }
    // Blending is off again and the viewport is back.
    uint32_t blend = 1;
    EXPECT_EQ(device_.device().GetRenderState(gpu::kRsAlphaBlendEnable, blend), gpu::kOk);
    EXPECT_EQ(blend, 0u);
    gpu::Viewport viewport;
    EXPECT_EQ(device_.device().GetViewport(viewport), gpu::kOk);
    EXPECT_EQ(viewport.width, 256u);
}

TEST_F(LandMinimapDrawTest, MarkersOfTheMovingObjects) {
    auto fleetObject = std::make_unique<CTrainFleet>();
    CTrainFleet& fleet = *fleetObject;
    SingletonTable.trainFleet = &fleet;
    CShipManager ships;
    SingletonTable.shipManager = &ships;
    CMapEdgeLinks links;
    SingletonTable.mapEdgeLinks = &links;
    CAmbientObjectManager objects;
    SingletonTable.ambientObjects = &objects;

    // A running train led by its last car, a stopped one, a derailed one,
    // one in use but off the track, and a free slot on the track.
    const struct {
        int slot, lead, x, y;
        uint8_t typeByte, onTrack, runState;
    } trains[] = {
        {0, 1, 10, 20, 1, 1, kRunRunning},
        {3, 0, 30, 40, 1, 1, kRunStopped},
        {4, 0, 50, 60, 1, 1, kRunDerailed},
        {5, 0, 70, 80, 1, 0, kRunRunning},
        {6, 0, 90, 100, CTrainFleet::kFreeSlot, 1, kRunRunning},
    };
    for (const auto& t : trains) {
        const auto s = std::size_t(t.slot);
        fleet.typeByte[s] = t.typeByte;
        fleet.onTrack[s] = t.onTrack;
        fleet.runState[s] = t.runState;
        fleet.leadCar[s] = uint8_t(t.lead);
        fleet.cars[s][std::size_t(t.lead)].cellX = t.x;
        fleet.cars[s][std::size_t(t.lead)].cellY = t.y;
    }
    // The container ship shows, the other ship does not.
    for (int f : {0, 1}) {
        CShip* ship = ships.FleetShip(f);
        ASSERT_NE(ship, nullptr);
        ship->cell = {int16_t(100 + f), int16_t(120)};
        ships.AddToSea(ship);
    }
    // A link train on track 1 of the maglev line.
    links.records[1].orientation = 1;
    links.records[1].active[2] = 1;
    links.records[1].cars[2] = 3;
    links.records[1].x[2] = 200 * 32;
    links.records[1].y[2] = 30 * 32;
    int lx = 0, ly = 0, level = 0;
    links.GetLinkEndPosition(1, 1, 0, lx, ly, level);

    game_.viewRotation = 1;
    gfxtest::DrawLog log;
    land_.DrawMinimapWithMarkers(255, 8, 16, 128, 128);
    const struct {
        int x, y;
        uint32_t fill, outline;
    } want[] = {
        {100, 120, 0xFF7EA5E4, 0xFF12234F},
        {10, 20, 0xFFFFEB1D, 0xFF120D1D},
        {30, 40, 0xFFF32218, 0xFF120D1D},
        {50, 60, 0xFFF32218, 0xFF120D1D},
        {lx, ly, 0xFFFFEB1D, 0xFF120D1D},
    };
    ASSERT_EQ(log.calls.size(), 1 + 2 * std::size(want));
    EXPECT_EQ(log.calls[0].alphaBlend, 0u); // opaque: no blending
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        // The view cell of direction 1, (y, 255 - x), then scaled to the
        // drawn size and truncated.
        const float px = float(want[i].y * 128 / 256 + 8), py = float((255 - want[i].x) * 128 / 256 + 16);
        const ScreenDrawCall& square = log.calls[1 + 2 * i];
        const ScreenDrawCall& outline = log.calls[2 + 2 * i];
        EXPECT_EQ(square.primitive, gpu::PrimitiveType::TriangleStrip);
        ASSERT_EQ(square.vertices.size(), 4u);
        EXPECT_EQ(square.vertices[0].x, px - 3);
        EXPECT_EQ(square.vertices[0].y, py - 3);
        EXPECT_EQ(square.vertices[3].x, px + 3);
        EXPECT_EQ(square.vertices[3].y, py + 3);
        EXPECT_EQ(square.vertices[0].colour, want[i].fill);
        EXPECT_EQ(square.texture, nullptr);
        EXPECT_EQ(outline.primitive, gpu::PrimitiveType::LineStrip);
        EXPECT_EQ(outline.primitiveCount, 4u);
        ASSERT_EQ(outline.vertices.size(), 5u);
        EXPECT_EQ(outline.vertices[0].x, outline.vertices[4].x);
        EXPECT_EQ(outline.vertices[0].y, outline.vertices[4].y);
        EXPECT_EQ(outline.vertices[2].x, px + 3);
        EXPECT_EQ(outline.vertices[1].colour, want[i].outline);
    }
}

// The texel of a cell is drawn where the marker of an object on that cell
// goes, in every view direction.
TEST_F(LandMinimapDrawTest, MarkersSitOnTheirCellsInTheDrawnMinimap) {
    // A 3 × 3 block of track around (40, 200).
    for (int y = 199; y <= 201; ++y)
        for (int x = 39; x <= 41; ++x) Put(0, x, y, CategoryTrack);
    UpdateAll();
    auto fleetObject = std::make_unique<CTrainFleet>();
    CTrainFleet& fleet = *fleetObject;
    SingletonTable.trainFleet = &fleet;
    fleet.typeByte[0] = 1;
    fleet.onTrack[0] = 1;
    fleet.cars[0][0].cellX = 40;
    fleet.cars[0][0].cellY = 200;
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        game_.viewRotation = direction;
        int px = -1, py = -1;
        uint32_t colour = 0;
        DrawAndReadFirstMarker(px, py, colour);
        EXPECT_EQ(colour, 0xFFFFFFu) << px << "," << py;
    }
}

// In every view direction the drawn minimap's pixel (u, v) is view cell
// (u, v): the texel of a world cell, the marker of a train on it, the view's
// outline after a click on that pixel, and the drag from it all meet there.
TEST_F(LandMinimapDrawTest, ClickOutlineTextureAndMarkersAgreeInEveryDirection) {
    constexpr int kWorldX = 60, kWorldY = 170;
    for (int y = kWorldY - 1; y <= kWorldY + 1; ++y)
        for (int x = kWorldX - 1; x <= kWorldX + 1; ++x) Put(0, x, y, CategoryTrack);
    UpdateAll();
    auto fleetObject = std::make_unique<CTrainFleet>();
    CTrainFleet& fleet = *fleetObject;
    SingletonTable.trainFleet = &fleet;
    fleet.typeByte[0] = 1;
    fleet.onTrack[0] = 1;
    fleet.cars[0][0].cellX = kWorldX;
    fleet.cars[0][0].cellY = kWorldY;
    CMapView view;
    view.Init(&land_);
    view.mainView.viewport = MapViewport{0, 0, 256, 256};
    view.SetZoom(1.0f);
    SingletonTable.mapView = &view;
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        game_.viewRotation = direction;
        view.direction = direction;
        int u = 0, v = 0;
        InverseViewTransformTable[std::size_t(direction)](kWorldX, kWorldY, u, v);

        // The marker and the texel under it.
        int px = -1, py = -1;
        uint32_t colour = 0;
        DrawAndReadFirstMarker(px, py, colour);
        EXPECT_EQ(px, u);
        EXPECT_EQ(py, v);
        EXPECT_EQ(colour, 0xFFFFFFu) << u << ", " << v;

        // A click there centres the view on it: the outline surrounds it.
        ASSERT_EQ(land_.MinimapToCell(u, v, 256), 1);
        std::array<int, 4> xs{}, ys{};
        view.GetScreenCornerCells(xs, ys);
        const MinimapOutline outline = ComputeMinimapOutline(xs, ys);
        EXPECT_LE(outline.left, u);
        EXPECT_GT(outline.right, u);
        EXPECT_LE(outline.top, v);
        EXPECT_GT(outline.bottom, v);
        EXPECT_NEAR((outline.left + outline.right) / 2, u, 3);
        EXPECT_NEAR((outline.top + outline.bottom) / 2, v, 3);

        // Dragging the outline to that pixel centres on the same world cell.
        int wx = -1, wy = -1;
        MinimapPixelToWorldCell(direction, u, v, wx, wy);
        EXPECT_EQ(wx, kWorldX);
        EXPECT_EQ(wy, kWorldY);
    }
    SingletonTable.mapView = nullptr;
}

// A golden picture of an L-shaped island with a line of track, a station and
// a train, drawn at 128 × 128 in the four view directions (0 top left, 1 top
// right, 2 bottom left, 3 bottom right): the picture turns with the view.
TEST_F(LandMinimapDrawTest, FourDirectionsGolden) {
    for (int y = 60; y < 220; ++y)
        for (int x = 40; x < 200; ++x)
            if (y < 120 || x < 90) Ground(x, y, x < 60 ? 6 : 3);
    for (int x = 50; x < 180; ++x) Put(3, x, 90, CategoryTrack);
    for (int y = 90; y < 200; ++y) Put(3, 60, y, CategoryTrack);
    Station(0, kStationAtGround, 2, 7, 0, 150, 95, 3);
    UpdateAll();
    auto fleetObject = std::make_unique<CTrainFleet>();
    CTrainFleet& fleet = *fleetObject;
    SingletonTable.trainFleet = &fleet;
    fleet.typeByte[0] = 1;
    fleet.onTrack[0] = 1;
    fleet.cars[0][0].cellX = 60;
    fleet.cars[0][0].cellY = 180;
    gpu::Device& device = device_.device();
    ASSERT_EQ(device.BeginScene(), gpu::kOk);
    ASSERT_EQ(device.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    for (int direction = 0; direction < 4; ++direction) {
        game_.viewRotation = direction;
        land_.DrawMinimapWithMarkers(255, 128 * (direction % 2), 128 * (direction / 2), 128, 128);
    }
    ASSERT_EQ(device.EndScene(), gpu::kOk);
    gpu::SurfacePtr target;
    ASSERT_EQ(device.GetRenderTarget(0, target), gpu::kOk);
    std::vector<uint32_t> frame(std::size_t(256) * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            frame[std::size_t(y) * 256 + std::size_t(x)] =
                reinterpret_cast<const uint32_t*>(target->Data() + std::size_t(y) * target->Pitch())[x];
    kvtest::ExpectMatchesGolden("minimap_four_directions.bmp", frame, 256, 256);
}

} // namespace
