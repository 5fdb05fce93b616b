// The station-area development on a developed map: one game day of its
// frame step with 20 stations in use (microseconds per game day), and the
// rebuild a game start runs (milliseconds).
#include "sim/DevelopmentTestWorld.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kStations = 20;
constexpr int kGround = 2;
constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kFrameMs = 59'400; // a 33 ms frame at the reset speed

// A flat map at level 2: a road every eighth row and column, houses,
// offices and shops between them, and 20 ground stations spread over it,
// each with a material yard beside it.
struct DevelopedMap : kvtest::DevelopmentTestWorld {
    DevelopedMap() : DevelopmentTestWorld(kGround) {
        const std::uint8_t buildings[] = {CategoryHouses, CategoryLowRiseBuildings, CategoryConvenienceStores,
            CategoryHouses, CategoryFields, CategoryParks};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                CellRecord& c = *grid->CellAt(kGround, x, y);
                c.category = (x % 8 == 0 || y % 8 == 0) ? std::uint8_t(CategoryRoad) : buildings[(x * 7 + y * 3) % 6];
                c.subtype = 0;
            }
        for (int i = 0; i < kStations; ++i) {
            const StationRecord& s = UseStation(i, 20 + (i % 5) * 50, 20 + (i / 5) * 60, kGround);
            CellRecord& anchor = *grid->CellAt(kGround, s.AnchorX, s.AnchorY);
            anchor.category = CategoryStation;
            anchor.subtype = 1;
            // A material yard beside it, so that its roads grow as well.
            CellRecord& yard = *grid->CellAt(kGround, s.AnchorX + 3, s.AnchorY + 7);
            yard.category = CategoryMaterialYard;
            yard.subtype = 12;
        }
        Rebuild();
        Refill();
    }
    // Every station busy: the weekly reblend spends what a day leaves over.
    void Refill() {
        for (int i = 0; i < kStations; ++i) development->records[std::size_t(i)].passengerStock = 1'000'000;
    }
};

void BM_DevelopmentGameDay(benchmark::State& state) {
    DevelopedMap map;
    for (auto _ : state) {
        state.PauseTiming();
        map.Refill();
        state.ResumeTiming();
        for (std::int64_t t = 0; t < kDayMs; t += kFrameMs) map.development->Advance(kFrameMs);
    }
    state.SetLabel("one game day of frames");
}
BENCHMARK(BM_DevelopmentGameDay)->Unit(benchmark::kMicrosecond);

void BM_DevelopmentGameStartRebuild(benchmark::State& state) {
    DevelopedMap map;
    for (auto _ : state) map.Rebuild();
}
BENCHMARK(BM_DevelopmentGameStartRebuild)->Unit(benchmark::kMillisecond);

} // namespace
