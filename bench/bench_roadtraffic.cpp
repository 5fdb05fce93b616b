// One traffic step of a full road: 768 cars and 256 trucks on a town of
// 128 x 128 cells whose streets run along every fourth row and column (four-
// way crossings where they meet), all in view so that nobody vanishes. The
// time per iteration is one step of the whole active list (µs). The same
// step with a quarter of the vehicles runs beside it for the ratio.
#include "support/RoadTown.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using kvtest::InView;
using kvtest::MakeTown;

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
