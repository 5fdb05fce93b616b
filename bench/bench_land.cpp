// The land's whole-map work: rebuilding all 256 × 256 land cells from their
// corners (as after loading), the slope repair of the whole map (of land
// that keeps the slope rule already, and of rough noise where nearly every
// corner is lowered), and loading a stored land block (slope repair and
// rebuild) of hilly land with a coast.
#include "support/CoastlineFile.h"
#include "world/Land.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Hills rising out of the sea, within the slope rule.
void MakeCoastHills(CLand& land) {
    land.heights.assign(kLandHeightCount, 0);
    land.cells.assign(kLandCellCount, LandCell{});
    for (int y = 0; y < kLandCorners; ++y)
        for (int x = 0; x < kLandCorners; ++x) {
            const double h = 14 + 12 * std::sin(x / 9.0) + 10 * std::cos(y / 13.0) + 6 * std::sin((x + y) / 5.0);
            land.Height(x, y) = uint8_t(std::clamp(int(h), 0, kLandMaxHeight));
        }
    land.RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
    // A coastline table with a record for every key, as the install data has.
    std::vector<kvtest::CoastlineRow> rows;
    for (uint32_t key = 0; key <= kCoastlineMaxKey; key += 7) rows.push_back({key, 1, 0, 0});
    land.coastline.LoadFromBytes(kvtest::CoastlineFileBytes(rows));
}

void BM_LandRebuildCells(benchmark::State& state) {
    CLand land;
    MakeCoastHills(land);
    for (auto _ : state) {
        land.RebuildCells();
        benchmark::DoNotOptimize(land.cells.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLandCellCount));
}
BENCHMARK(BM_LandRebuildCells)->Unit(benchmark::kMillisecond);

// A new game's land: the open sea, where every row is the one above it.
void BM_LandRebuildCellsOpenSea(benchmark::State& state) {
    CLand land;
    land.heights.assign(kLandHeightCount, 0);
    land.cells.assign(kLandCellCount, LandCell{});
    for (auto _ : state) {
        land.RebuildCells();
        benchmark::DoNotOptimize(land.cells.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLandCellCount));
}
BENCHMARK(BM_LandRebuildCellsOpenSea)->Unit(benchmark::kMicrosecond);

// Arg 0: hills within the slope rule (the repair only looks); arg 1: noise
// of heights 0 to 48 (the repair lowers most corners).
void BM_LandRepairSlopes(benchmark::State& state) {
    CLand land;
    MakeCoastHills(land);
    if (state.range(0) == 1) {
        std::mt19937 random(7);
        for (uint8_t& h : land.heights) h = uint8_t(random() % (kLandMaxHeight + 1));
    }
    const std::vector<uint8_t> stored = land.heights;
    for (auto _ : state) {
        land.heights = stored;
        land.RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
        benchmark::DoNotOptimize(land.heights.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLandHeightCount));
}
BENCHMARK(BM_LandRepairSlopes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LandLoadBlock(benchmark::State& state) {
    CLand land;
    MakeCoastHills(land);
    std::vector<uint8_t> block(kLandBlockSize);
    if (!land.SaveBlock(block)) {
        state.SkipWithError("the land block could not be written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(land.LoadBlock(block));
    }
}
BENCHMARK(BM_LandLoadBlock)->Unit(benchmark::kMillisecond);

} // namespace
