// The station-area development on a developed map: one game day of its
// frame step with 20 stations in use (microseconds per game day), and the
// rebuild a game start runs (milliseconds).
#include "core/ClockRecords.h"
#include "support/DevelopedMap.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t kDevelopmentFrameMs = 59'400; // a 33 ms frame at the reset speed

using kvtest::DevelopedMap;

void BM_DevelopmentGameDay(benchmark::State& state) {
    DevelopedMap map;
    for (auto _ : state) {
        state.PauseTiming();
        map.Refill();
        state.ResumeTiming();
        for (std::int64_t t = 0; t < kMsPerDay; t += kDevelopmentFrameMs) map.development->Advance(kDevelopmentFrameMs);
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
