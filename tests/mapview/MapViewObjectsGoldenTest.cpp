// Golden pictures of the structure and object layer: a small scene (a
// one-line station, track along x with a level crossing, a road across it
// and a building site) drawn cell by cell, back to front, with the install
// data's structure pictures, in each view direction. Only this layer draws:
// no ground, water or clouds.
#include "GoldenImage.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "mapview/MapView.h"
#include "world/TileRenderer.h"
#include "sim/Calendar.h"
#include "world/BuildTool.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Draws a small fixed scene through DrawTileObjectsB and compares the presented frame with a
// stored picture, once for each of the four view directions. SetUp loads the structure table and
// renderer from the install folder, points the global slots at the fixture's own objects and
// writes the scene into the world grid. Draw then turns both renderer and view, centres the scene
// and walks its view cells. TearDown empties the slots before the objects they point to are
// destroyed.
KV_THREADED_SUITE(ObjectLayerGolden);

namespace {

// The install tree kvdata builds lies in the "game" folder beside the test
// program.
std::filesystem::path InstallFolder() {
    // The error_code form does not throw. If the link can't be read the path is empty and the
    // result is a relative "game", which the existence check in SetUp then tests.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path() / "game";
}

constexpr int kSceneWidth = 320, kSceneHeight = 240;
// Land heights count four units to a level, so SetUp fills the height table with 8 for this
// ground.
constexpr int kGround = 2;
// The scene's cells.
constexpr int kMinX = 96, kMaxX = 108, kMinY = 96, kMaxY = 106;
constexpr int kTrackRow = 100;
constexpr int kRoadColumn = 98;
constexpr int kStationX = 106, kStationY = 101; // anchor of a 5 × 2 station over the track
constexpr int kSiteX = 100, kSiteY = 104;

class ObjectLayerGolden : public ::testing::TestWithParam<int> {
protected:
    // The hour and the options are fixed because lighting depends on them; noon keeps night lights
    // out of the picture. A failed ASSERT here makes the test framework skip the test body but
    // still run TearDown.
    void SetUp() override {
        ResetOptionTable();
        GameCalendar = GameCalendarRecord{};
        GameCalendar.hour = 12;
        const std::filesystem::path install = InstallFolder();
        ASSERT_TRUE(std::filesystem::exists(install / "Graphics")) << install << " is built by kvdata";
        SetGameCurrentFolder(install.string());
        ASSERT_EQ(types_->Load(), 1);
        land_->heights.assign(kLandHeightCount, 4 * kGround);
        land_->cells.assign(kLandCellCount, LandCell{});
        land_->RebuildCells();
        ASSERT_EQ(renderer_->Init(), 1);
        SingletonTable.structureTable = types_.get();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapView = view_.get();
        SingletonTable.tileRenderer = renderer_.get();
        SingletonTable.constructionMap = sites_.get();
        ToolState = ToolStateRecord{};
        BuildScene();
    }
    void TearDown() override {
        SingletonTable.constructionMap = nullptr;
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        types_->Release();
        SetGameCurrentFolder("");
        GameCalendar = GameCalendarRecord{};
        ResetOptionTable();
    }

    // The record is wiped first, so no offsets survive from an earlier use of the cell. The
    // reference lets PutBlock add its own.
    CellRecord& Put(int category, int subtype, int x, int y, int direction = 0) {
        CellRecord& c = *grid_->CellAt(kGround, x, y);
        c = CellRecord{};
        c.category = std::uint8_t(category);
        c.subtype = std::uint8_t(subtype);
        c.direction = std::uint8_t(direction);
        return c;
    }
    // A block of width × depth cells whose anchor is its largest corner.
    void PutBlock(int category, int subtype, int x, int y, int width, int depth) {
        // Each continuation cell stores its distance back to the anchor. For the station at (106,
        // 101) the cell (104, 100) gets offsets 2 and 1.
        for (int j = 0; j < depth; ++j)
            for (int i = 0; i < width; ++i) {
                if (i == 0 && j == 0) continue;
                CellRecord& c = Put(CategoryContinuation, 0, x - i, y - j);
                c.offsetX = std::uint8_t(i);
                c.offsetY = std::uint8_t(j);
            }
        Put(category, subtype, x, y);
    }

    // The order matters: track fills columns 97 to 107 of its row, and the station then overwrites
    // columns 102 to 106 there.
    void BuildScene() {
        for (int x = kMinX + 1; x < kMaxX; ++x)
            Put(CategoryTrack, x == kRoadColumn ? kLevelCrossingRaised : track::kStraightX, x, kTrackRow);
        for (int y = kMinY + 1; y < kMaxY; ++y)
            if (y != kTrackRow) Put(CategoryRoad, 0, kRoadColumn, y, 1);
        PutBlock(CategoryStation, 0, kStationX, kStationY, 5, 2);
        const StructureTypeRecord* site = types_->GetRecord(CategoryHighRiseBuildings, 0);
        ASSERT_NE(site, nullptr);
        PutBlock(CategoryHighRiseBuildings, 0, kSiteX, kSiteY, site->footprintWidth, site->footprintDepth);
        // The stage grid has 256 cells to a row, so this is entry 104 · 256 + 100 = 26724. Stage 2
        // leaves the building unfinished.
        sites_->stageGrid[std::size_t(kSiteY) * 256 + kSiteX] = 2;
    }

    void Draw(int direction, std::vector<uint32_t>& frame) {
        renderer_->viewDirection = direction;
        view_->direction = direction;
        renderer_->zoom = 0.5f;
        // Centre the scene.
        const int cx = (kMinX + kMaxX) / 2, cy = (kMinY + kMaxY) / 2;
        // Direction and zoom must be set by now, as the projection reads them. The middle cell is
        // (102, 101); the extra 30 shifts the scene down by 30 pixels.
        renderer_->viewOriginX = ProjectTileScreenX(*renderer_, direction, cx, cy) - kSceneWidth / 2;
        renderer_->viewOriginY = ProjectTileScreenY(*renderer_, direction, cx, cy) - kSceneHeight / 2 - 30;
        // The view cells that show the scene, back to front.
        int vx0 = 255, vy0 = 255, vx1 = 0, vy1 = 0;
        for (int wy : {kMinY, kMaxY})
            for (int wx : {kMinX, kMaxX}) {
                int vx = 0, vy = 0;
                // Turning the view changes which corner is smallest, so all four corners are
                // transformed and the box is taken from their extremes.
                InverseViewTransformTable[std::size_t(direction)](wx, wy, vx, vy);
                vx0 = std::min(vx0, vx), vx1 = std::max(vx1, vx);
                vy0 = std::min(vy0, vy), vy1 = std::max(vy1, vy);
            }
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF305030u, 1.0f, 0), gpu::kOk);
        for (int vy = vy0; vy <= vy1; ++vy)
            for (int vx = vx0; vx <= vx1; ++vx) (void)DrawTileObjectsB(*renderer_, vx, vy);
        EXPECT_EQ(d.EndScene(), gpu::kOk);
        // The frame read back below is the last presented one, so Present has to come first.
        ASSERT_TRUE(gpu::Succeeded(d.Present(nullptr, nullptr)));
        int32_t w = 0, h = 0;
        d.GetLastPresentedFrame(frame, w, h);
        ASSERT_EQ(w, kSceneWidth);
        ASSERT_EQ(h, kSceneHeight);
    }

    // Declared first, the device is created before the objects below and destroyed after them.
    gfxtest::EngineDevice engine_{kSceneWidth, kSceneHeight};
    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    std::unique_ptr<CTileRenderer> renderer_ = std::make_unique<CTileRenderer>();
    std::unique_ptr<CConstructionMap> sites_ = std::make_unique<CConstructionMap>();
};

TEST_P(ObjectLayerGolden, TheSceneInOneViewDirection) {
    std::vector<uint32_t> frame;
    Draw(GetParam(), frame);
    // Each direction has its own picture, from mapview_objects_dir0.bmp to
    // mapview_objects_dir3.bmp.
    kvtest::ExpectMatchesGolden(
        "mapview_objects_dir" + std::to_string(GetParam()) + ".bmp", frame, kSceneWidth, kSceneHeight);
}

INSTANTIATE_TEST_SUITE_P(ViewDirections, ObjectLayerGolden, ::testing::Values(0, 1, 2, 3));

} // namespace
