// The start of a game session and the window layer's saved block.
//
// BM_StartGameSession: StartGameSession over a developed map of 256 × 256
// cells (the game-day benchmark's scene: a town of 20 busy stations, 60
// seven-car trains on their lines, 1,024 road vehicles), in ms; every step
// whose owner the scene holds runs (the whole-map minimap, station-area
// development, land prices, tallies and ownership sweeps, the trains'
// marks). BM_WindowBlockRoundTrip: SaveWindowBlock and LoadWindowBlock of a
// block with windows open in both groups, in µs.
#include "save/SaveInfo.h"
#include "save/SaveSections.h"
#include "sim/GameClock.h"
#include "support/GameDayScene.h"
#include "ui/WindowLayer.h"
#include "ui/WindowTable.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_StartGameSession(benchmark::State& state) {
    kvtest::GameDayScene scene;
    if (!scene.ok()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    for (auto _ : state) StartGameSession();
}
BENCHMARK(BM_StartGameSession)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowBlockRoundTrip(benchmark::State& state) {
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    WindowZOrder[2] = 64;
    WindowZOrder[83] = 88;
    WindowTable[64].open = WindowTable[88].open = 1;
    FrontDialog = TopMainBarDialog = 88;
    SaveTextWideFlag = 1;
    SaveFormatVersion = kCurrentSaveFormatVersion;
    std::vector<std::uint8_t> block(kWindowBlockSize);
    for (auto _ : state) {
        if (SaveWindowBlock(block) != 1 || LoadWindowBlock(block) != 1) {
            state.SkipWithError("the block did not round-trip");
            return;
        }
        benchmark::DoNotOptimize(block.data());
    }
    ResetWindowTablesToInitial();
}
BENCHMARK(BM_WindowBlockRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
