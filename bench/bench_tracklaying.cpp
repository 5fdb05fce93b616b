// The track tool's frame while a run is dragged: laying out, converting and
// checking a run of 30 pieces across a busy map (microseconds per frame),
// against laying out a 5-piece run; and one strip of a structure picture
// built and drawn (nanoseconds per column), against building it alone.
#include "BenchScreen.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "mapview/MapView.h"
#include "transport/PointsSchedule.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/StructureSprites.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDragRow = 100;
constexpr int kDragStartX = 20;

// A flat dry map at level 2 whose rows around the run are full of track
// across it, roads and trees, with hills and water along the way.
struct TrackWorld {
    TrackWorld() {
        types->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types->Load();
        land->heights.assign(kLandHeightCount, 8);
        land->cells.assign(kLandCellCount, LandCell{});
        for (int x = 40; x < 46; ++x)
            for (int y = kDragRow - 3; y < kDragRow + 4; ++y) land->Height(x, y) = 0;
        land->RebuildCells();
        (void)schedule->ConstructArray();
        schedule->Init();
        SingletonTable.structureTable = types.get();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.mapView = view.get();
        SingletonTable.pointsSchedule = schedule.get();
        for (int x = 0; x < 256; x += 3)
            for (int y = kDragRow - 6; y <= kDragRow + 6; ++y) {
                CellRecord& c = *grid->CellAt(2, x, y);
                c.category = std::uint8_t((x + y) % 2 ? CategoryTrees : CategoryRoad);
                c.subtype = 0;
            }
        for (int x = kDragStartX + 4; x < 256; x += 7) BuildTrackPiece(*grid, 37, 0, x, kDragRow, 2);
        CBuildTool::Begin(*grid);
    }
    ~TrackWorld() {
        SingletonTable.structureTable = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.pointsSchedule = nullptr;
    }
    // Starts a run at the start cell and points at a cell length - 1 east.
    void StartRun(int length) {
        view->cursorCellX = kDragStartX;
        view->cursorCellY = kDragRow;
        (void)CBuildTool::SetLevel(*grid, 3);
        (void)CBuildTool::LayTrack(*grid, TrackToolInputAt(GameToolView(), 1));
        view->cursorCellX = kDragStartX + length - 1;
    }

    std::unique_ptr<CStructureTable> types = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view = std::make_unique<CMapView>();
    std::unique_ptr<CPointsSchedule> schedule = std::make_unique<CPointsSchedule>();
};

void LayTrackFrames(benchmark::State& state, int length) {
    TrackWorld world;
    world.StartRun(length);
    for (auto _ : state)
        benchmark::DoNotOptimize(CBuildTool::LayTrack(*world.grid, TrackToolInputAt(GameToolView(), 0)));
    state.counters["pieces"] = world.grid->tool.runPieceCount;
}
void BM_LayTrackFrame30Pieces(benchmark::State& state) { LayTrackFrames(state, 60); }
BENCHMARK(BM_LayTrackFrame30Pieces)->Unit(benchmark::kMicrosecond);
// The baseline: a short run over the same map.
void BM_LayTrackFrame5Pieces(benchmark::State& state) { LayTrackFrames(state, 5); }
BENCHMARK(BM_LayTrackFrame5Pieces)->Unit(benchmark::kMicrosecond);

// A 4 x 4 building's corner strip, tinted, on a 1280 x 800 device.
void StripFrames(benchmark::State& state, bool draw) {
    gpu::Adapter::Get().ResetTestControls();
    gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
    CD3DDevice d3d;
    if (draw && !d3d.Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1)) {
        state.SkipWithError("no device");
        return;
    }
    if (draw) SingletonTable.d3dDevice = &d3d;
    gpu::TexturePtr texture;
    if (draw &&
        gpu::Failed(
            d3d.GetDevice()->CreateTexture(256, 256, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture))) {
        state.SkipWithError("no texture");
        SingletonTable.d3dDevice = nullptr;
        return;
    }
    StructureSpriteRecord record;
    CStructureSprites::InitRecord(record, 4, 4, 0, 3, 238, 200);
    for (int v = 0; v < 4; ++v) record.textureWidth[v] = 512, record.textureHeight[v] = 256;
    if (draw) (void)d3d.GetDevice()->BeginScene(); // a fresh device opens its scene
    int column = 0;
    for (auto _ : state) {
        column = (column + 1) % 3;
        benchmark::DoNotOptimize(CStructureSprites::BuildAnimated(
            column, 0, record, texture, 600, 400, column & 3, 1.0f, 0x80, kTintGrey, 0));
    }
    if (draw) {
        (void)d3d.GetDevice()->EndScene(); // the scene opened above
        SingletonTable.d3dDevice = nullptr;
        d3d.Release();
    }
}
void BM_StripBuiltAndDrawn(benchmark::State& state) { StripFrames(state, true); }
BENCHMARK(BM_StripBuiltAndDrawn);
// The baseline: the same strips built without a device to draw on.
void BM_StripBuiltOnly(benchmark::State& state) { StripFrames(state, false); }
BENCHMARK(BM_StripBuiltOnly);

} // namespace
