// The map tallies on a developed map: a complete sweep (RecountAll, the
// window layer's recount after every edit and the session start's) against
// a plain read of every cell of the grid, the least any sweep costs; and the
// passenger sums a departing train asks for (microseconds). The sweeps in
// milliseconds.
#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// Ground level 2 covered with houses, roads, parks, company buildings and
// track of the plain and group pieces; levels above with viaduct track.
struct TalliedTownMap {
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();

    TalliedTownMap() {
        land->cells.assign(kLandCellCount, LandCell{});
        std::uint32_t r = 12345;
        auto next = [&r] {
            r = r * 1103515245u + 12345u;
            return (r >> 16) & 0x7FFF;
        };
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                CellRecord c;
                switch (next() % 8) {
                case 0: c = {CategoryRoad, 0}; break;
                case 1: c = {CategoryParks, 0}; break;
                case 2: c = {CategoryCompanyBuildings, std::uint8_t(1 + next() % 4)}; break;
                case 3: c = {CategoryTrack, std::uint8_t(8 + next() % 40)}; break;
                case 4: c = {CategoryHighRiseBuildings, std::uint8_t(next() % 12)}; break;
                default: c = {CategoryHouses, std::uint8_t(next() % 4)}; break;
                }
                *grid->CellAt(2, x, y) = c;
                if (next() % 4 == 0) *grid->CellAt(4, x, y) = CellRecord{CategoryTrack, 4};
            }
        SingletonTable.worldGrid = grid.get();
        SingletonTable.land = land.get();
    }
    ~TalliedTownMap() {
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
    }
};

void BM_RecountAll(benchmark::State& state) {
    TalliedTownMap map;
    for (auto _ : state) {
        RecountAll();
        benchmark::DoNotOptimize(MapTallyResults.totals[0]);
    }
    state.counters["blockValues"] = double(MapTallyResults.totals[0]);
}
BENCHMARK(BM_RecountAll)->Unit(benchmark::kMillisecond);

// The baseline: every cell of the 16 levels read once.
void BM_PlainCellRead(benchmark::State& state) {
    TalliedTownMap map;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const CellRecord& c : map.grid->Cells()) sum += c.category;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainCellRead)->Unit(benchmark::kMillisecond);

void BM_SumPassengerPoolTaking(benchmark::State& state) {
    TalliedTownMap map;
    RecountAll();
    GameCalendar.month = 6;
    GameCalendar.day = 15;
    GameCalendar.hour = 8;
    for (int i = 0; i < 64; ++i) SmoothPassengerPool();
    for (auto _ : state) {
        const int32_t got = SumPassengerPool(128, 128, 1, 500);
        benchmark::DoNotOptimize(got);
        SmoothPassengerPool(); // refills what the departure took
    }
}
BENCHMARK(BM_SumPassengerPoolTaking)->Unit(benchmark::kMicrosecond);

} // namespace
