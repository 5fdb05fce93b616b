// One traffic step of a full road: 768 cars and 256 trucks on a town of
// 128 x 128 cells whose streets run along every fourth row and column (four-
// way crossings where they meet), all in view so that nobody vanishes. The
// time per iteration is one step of the whole active list (µs). The same
// step with a quarter of the vehicles runs beside it for the ratio.
#include "core/Random.h"
#include "transport/RoadTraffic.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class InView final : public RoadTrafficNeighbours {
public:
    bool IsCellVisible(int, int) override { return true; }
    int CollectRoadCells(std::span<RoadPoint>) override { return 0; }
    std::int32_t LifetimeSample(int, int) override { return 100; }
};

constexpr int kTownSide = 128;
constexpr int kBlock = 4;

std::unique_ptr<CRoadTraffic> MakeTown(InView& neighbours, int cars, int trucks) {
    auto traffic = std::make_unique<CRoadTraffic>();
    traffic->SetNeighbours(&neighbours);
    std::vector<RoadPoint> straights;
    for (int y = 0; y < kTownSide; ++y)
        for (int x = 0; x < kTownSide; ++x) {
            const bool alongX = y % kBlock == 0, alongY = x % kBlock == 0;
            if (alongX && alongY)
                traffic->OnRoadCellChanged(x, y, 0, 3, 0);
            else if (alongX || alongY) {
                traffic->OnRoadCellChanged(x, y, 0, 0, alongX ? 1 : 0);
                straights.push_back({std::int16_t(x), std::int16_t(y), 0});
            }
        }
    SeedRandom(2024);
    // Trucks between crossings a few blocks apart, then cars on empty
    // straights spread over the town.
    for (int i = 0; i < trucks * 4 && int(traffic->Active().size()) < trucks; ++i) {
        const RoadPoint from = straights[std::size_t(GameRandom()) % straights.size()];
        const RoadPoint to = straights[std::size_t(GameRandom()) % straights.size()];
        (void)traffic->AddVehicles(from, to, 1, 1'000);
    }
    for (std::size_t i = 0; i < straights.size() && int(traffic->Active().size()) < trucks + cars; i += 3) {
        CRoadVehicleB* car = traffic->TakeCar();
        if (car && traffic->CellAt(straights[i])->entryCount == 0 && car->Place(straights[i], 1'000'000) == 1)
            traffic->AppendActive(car);
    }
    return traffic;
}

void BM_RoadTrafficStep(benchmark::State& state) {
    InView neighbours;
    const int cars = int(state.range(0)), trucks = int(state.range(1));
    std::unique_ptr<CRoadTraffic> traffic = MakeTown(neighbours, cars, trucks);
    // Let the queues form before measuring.
    for (int i = 0; i < 200; ++i) traffic->Tick(CRoadTraffic::kPeriod);
    for (auto _ : state) traffic->Tick(CRoadTraffic::kPeriod);
    state.counters["vehicles"] = double(traffic->Active().size());
}
BENCHMARK(BM_RoadTrafficStep)->Args({768, 256})->Args({192, 64})->Unit(benchmark::kMicrosecond);

} // namespace
