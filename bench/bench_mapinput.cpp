// The input on the map: one frame of the track tool driven through
// HandleViewInput while a 30-piece run is dragged (microseconds per frame),
// beside the track tool's own frame on the same run; and one area placement
// of trees over 64 x 64 cells with random directions and thinning
// (milliseconds), beside the same area without thinning.
#include "core/OptionTable.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "transport/PointsSchedule.h"
#include "ui/HitTest.h"
#include "ui/MapInput.h"
#include "ui/MapInputWorld.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"
#include "world/WorldGrid.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRunRow = 100;
constexpr int kRunStartX = 20;
constexpr int kRunLength = 30;
constexpr int kAreaSide = 64;
constexpr int kAreaX = 100, kAreaY = 60;

// A flat dry map at level 2 with trees and roads beside the run's row.
struct MapInputBenchWorld {
    MapInputBenchWorld() {
        types->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types->Load();
        land->heights.assign(kLandHeightCount, 8);
        land->cells.assign(kLandCellCount, LandCell{});
        land->RebuildCells();
        (void)schedule->ConstructArray();
        schedule->Init();
        SingletonTable.structureTable = types.get();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.mapView = view.get();
        SingletonTable.pointsSchedule = schedule.get();
        for (int x = 0; x < 256; x += 3)
            for (int y = kRunRow - 6; y <= kRunRow + 6; ++y) {
                CellRecord& c = *grid->CellAt(2, x, y);
                c.category = std::uint8_t((x + y) % 2 ? CategoryTrees : CategoryRoad);
                c.subtype = 0;
            }
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        ResetOptionTable();
        PointerState.hovered = 1;
    }
    ~MapInputBenchWorld() {
        SetMapInputWorld(nullptr);
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetMapInputState();
        ResetOptionTable();
        SingletonTable.structureTable = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.pointsSchedule = nullptr;
    }
    static void Frame(int left) {
        PointerState.left = left;
        HandleViewInput(nullptr);
    }
    // The track palette in front, a run started at the start cell and the
    // pointer kRunLength - 1 cells east.
    void DragRun() {
        FrontDialog = WindowBuildPalette;
        view->cursorCellX = kRunStartX;
        view->cursorCellY = kRunRow;
        Frame(kButtonUp); // the mode change
        Frame(kButtonReleased);
        view->cursorCellX = kRunStartX + kRunLength - 1;
        Frame(kButtonUp);
    }

    std::unique_ptr<CStructureTable> types = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view = std::make_unique<CMapView>();
    std::unique_ptr<CPointsSchedule> schedule = std::make_unique<CPointsSchedule>();
};

void BM_MapInputTrackRunFrame(benchmark::State& state) {
    MapInputBenchWorld world;
    world.DragRun();
    for (auto _ : state) MapInputBenchWorld::Frame(kButtonUp);
    state.counters["pieces"] = world.grid->tool.runPieceCount;
    state.counters["phase"] = world.grid->tool.runPhase;
}
BENCHMARK(BM_MapInputTrackRunFrame)->Unit(benchmark::kMicrosecond);

// The track tool's own frame on the same run, for the ratio.
void BM_MapInputTrackToolAlone(benchmark::State& state) {
    MapInputBenchWorld world;
    world.DragRun();
    for (auto _ : state)
        benchmark::DoNotOptimize(CBuildTool::LayTrack(*world.grid, TrackToolInputAt(GameToolView(), 0)));
    state.counters["pieces"] = world.grid->tool.runPieceCount;
}
BENCHMARK(BM_MapInputTrackToolAlone)->Unit(benchmark::kMicrosecond);

// The game's world with the area selection answered: a complete rectangle
// on every click.
class AreaSelectionWorld : public MapInputWorld {
public:
    int AreaSelectionActive() override { return 1; }
    int StepSelection() override { return 1; }
    int GetSelection(MapCellArea& area) override {
        area = {kAreaX, kAreaY, kAreaX + kAreaSide - 1, kAreaY + kAreaSide - 1};
        return 1;
    }
};

void AreaPlacement(benchmark::State& state, int thinning) {
    MapInputBenchWorld world;
    AreaSelectionWorld selection;
    SetMapInputWorld(&selection);
    SeedRandom(7);
    FrontDialog = WindowStructurePalette;
    ToolSelection.category = CategoryTrees;
    ToolSelection.subtype = 1;
    Option(OptionId::AreaPlacement).value = 1;
    Option(OptionId::AreaSelection).value = 1;
    Option(OptionId::AreaRandomDirections).value = thinning;
    MapInputBenchWorld::Frame(kButtonUp); // the mode change
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = kAreaX; x < kAreaX + kAreaSide; ++x)
            for (int y = kAreaY; y < kAreaY + kAreaSide; ++y) *world.grid->CellAt(2, x, y) = CellRecord{};
        state.ResumeTiming();
        MapInputBenchWorld::Frame(kButtonReleased);
        state.PauseTiming();
        placed = 0;
        for (int x = kAreaX; x < kAreaX + kAreaSide; ++x)
            for (int y = kAreaY; y < kAreaY + kAreaSide; ++y)
                placed += world.grid->CellAt(2, x, y)->category == CategoryTrees;
        state.ResumeTiming();
    }
    state.counters["placed"] = placed;
}
void BM_MapInputAreaTreesThinned(benchmark::State& state) { AreaPlacement(state, 1); }
void BM_MapInputAreaTreesEveryCell(benchmark::State& state) { AreaPlacement(state, 0); }
BENCHMARK(BM_MapInputAreaTreesThinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapInputAreaTreesEveryCell)->Unit(benchmark::kMillisecond);

} // namespace
