// The whole game stepped without drawing, one iteration a game day; the
// counter "game_days_per_s" is the figure.
//
// BM_GameDay: a developed scene (the town of the station-area development's
// benchmark with its 20 busy stations, 60 seven-car trains of the fastest
// grade on lines with a station each, and 1,024 road vehicles in a town of
// streets) run through GameStep frame by frame with the map view switched
// off, at the default speed (1,800 game ms per real ms) and at the fastest
// the speed control gives (43,200), on frames of 16 real ms.
//
// BM_GameDayOpened: games opened as the program opens them (the world built,
// the file read through the load path, the session started), stepped the
// same way at the fastest speed: the eighth shipped new game, and the same
// town grown for a game year (bench/data/town_year.kvd: the last game the
// town_growth flow saves, its town_end.kvd, copied here; after a change that
// alters the saved bytes or the flow, play the flow with
// tests/flows/RunFlows.sh and copy that file again).
#include "LoadedGameScene.h"
#include "sim/GameClock.h"
#include "support/GameDayScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

namespace {

// Steps one untimed day (it fills the queues and the stations), then times
// whole game days.
template<class Scene>
void TimeGameDays(benchmark::State& state, Scene& scene) {
    scene.StepDay();
    std::int64_t days = 0;
    for (auto _ : state) {
        scene.StepDay();
        ++days;
    }
    state.counters["game_days_per_s"] = benchmark::Counter(double(days), benchmark::Counter::kIsRate);
}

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
    TimeGameDays(state, scene);
    state.counters["speed"] = double(state.range(0));
}
BENCHMARK(BM_GameDay)->Arg(kDefaultSpeed)->Arg(kFastestSpeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The games BM_GameDayOpened opens, by its argument.
enum OpenedGame : int { kNewGame08 = 0, kTownYear = 1 };

std::filesystem::path OpenedGameFile(int game) {
    if (game == kNewGame08) return std::filesystem::path("Data") / "NEWGAME" / "NEWGAME08.kvd";
    // The source tree's bench/data, beside the data sources.
    return std::filesystem::path(KV_BENCH_DATA_SOURCE).parent_path() / "bench" / "data" / "town_year.kvd";
}

void BM_GameDayOpened(benchmark::State& state) {
    kvbench::LoadedGameScene scene(OpenedGameFile(int(state.range(0))));
    if (!scene.error().empty()) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    PlayState.speedFactor = kFastestSpeed;
    TimeGameDays(state, scene);
}
BENCHMARK(BM_GameDayOpened)
    ->ArgName("town_year")
    ->Arg(kNewGame08)
    ->Arg(kTownYear)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
