// The whole game stepped without drawing: a developed scene (the town of the
// station-area development's benchmark with its 20 busy stations, 60
// seven-car trains of the fastest grade on lines with a station each, and
// 1,024 road vehicles in a town of streets) run through GameStep frame by
// frame with the map view switched off, at the default speed (1,800 game ms
// per real ms) and at the fastest the speed control gives (43,200), on
// frames of 16 real ms. One iteration is one game day; the counter
// "game_days_per_s" is the figure.
#include "sim/GameClock.h"
#include "support/GameDayScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using kvtest::GameDayScene;

constexpr std::int32_t kDefaultSpeed = GameDayScene::kDefaultSpeed;
constexpr std::int32_t kFastestSpeed = GameDayScene::kFastestSpeed;

void BM_GameDay(benchmark::State& state) {
    GameDayScene scene;
    if (!scene.ok()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    PlayState.speedFactor = std::int32_t(state.range(0));
    // The first day fills the queues and the stations.
    scene.StepDay();
    std::int64_t days = 0;
    for (auto _ : state) {
        scene.StepDay();
        ++days;
    }
    state.counters["game_days_per_s"] = benchmark::Counter(double(days), benchmark::Counter::kIsRate);
    state.counters["speed"] = double(state.range(0));
}
BENCHMARK(BM_GameDay)->Arg(kDefaultSpeed)->Arg(kFastestSpeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
