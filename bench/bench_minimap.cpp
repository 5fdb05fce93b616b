// The land's minimap and tile shading: the whole minimap with every layer on
// a developed map (at the start of a game and whenever the minimap window
// opens), one layer of it, and the shading table (once at start-up).
#include "core/SingletonTable.h"
#include "platform/gpu/Gpu.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/MinimapTestSupport.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace {

// Hills out of the sea, most dry columns built on (woods, fields, houses,
// roads and buildings up to four levels high), a grid of track lines with a
// tunnel part, and all 100 stations.
struct BuiltHillsMap {
    BuiltHillsMap() {
        land.heights.assign(kLandHeightCount, 0);
        land.cells.assign(kLandCellCount, LandCell{});
        for (int y = 0; y < kLandCorners; ++y)
            for (int x = 0; x < kLandCorners; ++x) {
                const double h = 14 + 12 * std::sin(x / 9.0) + 10 * std::cos(y / 13.0) + 6 * std::sin((x + y) / 5.0);
                land.heights[std::size_t(y) * kLandCorners + std::size_t(x)] =
                    uint8_t(std::clamp(int(h), 0, kLandMaxHeight));
            }
        land.RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
        land.RebuildCells();
        std::mt19937 random(11);
        constexpr uint8_t kBuilt[] = {
            CategoryWoods, CategoryFields, CategoryHouses, CategoryRoad, CategoryLowRiseBuildings, CategoryParks};
        for (int y = 0; y < kLandCells; ++y)
            for (int x = 0; x < kLandCells; ++x) {
                const int ground = land.GetCellHeight(x, y);
                if (ground < 2 || random() % 4 == 0) continue;
                const int levels = 1 + int(random() % 4);
                grid->CellAt(ground + levels - 1, x, y)->category = kBuilt[random() % std::size(kBuilt)];
            }
        for (int line = 8; line < kLandCells; line += 24)
            for (int i = 0; i < kLandCells; ++i) {
                grid->CellAt(std::max(land.GetCellHeight(i, line), 1), i, line)->category = CategoryTrack;
                grid->CellAt(i % 64 < 16 ? 0 : std::max(land.GetCellHeight(line, i), 1), line, i)->category =
                    CategoryTrack;
            }
        for (int s = 0; s < kStationRecords; ++s) {
            kvtest::PutStation(*stations, *grid, s,
                {s % 4, 1 + s % 5, s % 2 ? kLongPlatform : kShortPlatform, s % 4, 20 + (s % 10) * 24,
                    20 + (s / 10) * 24, s % 6});
        }
        land.minimapTexture =
            std::make_shared<gpu::Texture>(kMinimapSide, kMinimapSide, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
        SingletonTable.worldGrid = grid.get();
        SingletonTable.stationList = stations.get();
    }
    ~BuiltHillsMap() {
        SingletonTable.worldGrid = nullptr;
        SingletonTable.stationList = nullptr;
    }
    BuiltHillsMap(const BuiltHillsMap&) = delete;
    BuiltHillsMap& operator=(const BuiltHillsMap&) = delete;

    CLand land{kLandCells};
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations = std::make_unique<CStationList>();
};

// Arg: the layer flags.
void BM_MinimapUpdateWholeMap(benchmark::State& state) {
    auto map = std::make_unique<BuiltHillsMap>();
    const int flags = int(state.range(0));
    for (auto _ : state) {
        map->land.UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, flags);
        benchmark::DoNotOptimize(map->land.minimapTrack.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMinimapSide * kMinimapSide);
}
BENCHMARK(BM_MinimapUpdateWholeMap)
    ->Arg(kMinimapAllLayers)
    ->Arg(kMinimapTerrain)
    ->Arg(kMinimapStructures)
    ->Arg(kMinimapTrack)
    ->Unit(benchmark::kMillisecond);

void BM_LandComputeShading(benchmark::State& state) {
    CLand land(1);
    for (auto _ : state) {
        land.ComputeShading(kLandLightX, kLandLightY, kLandLightZ);
        benchmark::DoNotOptimize(land.tileShading.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kTileShadingEntries));
}
BENCHMARK(BM_LandComputeShading)->Unit(benchmark::kMillisecond);

} // namespace
