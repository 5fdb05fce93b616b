// The ships' route search across the whole sea with simplify, as the ships
// ask it (distance 512): figures are milliseconds per search.
#include "core/SingletonTable.h"
#include "transport/ShipManager.h"
#include "world/Land.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Open sea with a scatter of small islands, so that the simplified route
// has corners to cut.
struct Sea {
    Sea() {
        land->cells.assign(kLandCellCount, LandCell{});
        for (LandCell& c : land->cells) c.waterClass = kLandUnderWater;
        for (int y = 20; y < 236; y += 24)
            for (int x = 30 + (y / 24 % 2) * 12; x < 230; x += 24)
                for (int dy = 0; dy < 5; ++dy)
                    for (int dx = 0; dx < 5; ++dx)
                        land->cells[std::size_t(y + dy) * kLandCells + std::size_t(x + dx)].waterClass = kLandDry;
        SingletonTable.land = land.get();
        ships = std::make_unique<CShipManager>();
        ships->BuildSeaMap();
        SingletonTable.land = nullptr;
    }
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CShipManager> ships;
};

void BM_FindPathAcrossTheSea(benchmark::State& state) {
    static Sea sea;
    const int strict = int(state.range(0));
    std::vector<SeaPoint> route;
    for (auto _ : state) {
        const int found = sea.ships->FindPath(strict, {2, 3}, {252, 250}, route, 1, kShipSearchDistance, nullptr);
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = double(route.size());
}
BENCHMARK(BM_FindPathAcrossTheSea)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
