// One frame of the window layer in a running game with 30 windows open
// (train windows, panels, tool windows, dialogs, the main bar and the
// notice window), each drawn as the placeholder painter's panel with its
// controls recorded, on a headless 1280 × 960 device. Beside it, the same
// frame without a device (the layer's own walk, nothing drawn). Times are
// per frame, in µs.
#include "BenchDevice.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "ui/ControlLayout.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLayerWidth = 1280;
constexpr int kLayerHeight = 960;

// 30 windows: the main bar, 20 train windows, the charts, the minimap, the
// zoom panel, the calendar, the view-direction panel, the station tool,
// the train list, the construction palette and the notice window.
void OpenThirtyWindows(CWindowLayer& layer) {
    ResetWindowTablesToInitial();
    UiControlTable = InitialControlTable();
    ResetWindowAnimationState();
    FindAllWindowControlRanges();
    GameInfo.gameRunning = 1;
    PlayState.realFrameMs = 16;
    int open = 0;
    for (int id : {1, 62, 63, 64, 66, 67, 68, 82, 89, 90, 142}) {
        OpenWindow(&layer, id, 1);
        ++open;
    }
    for (int id = WindowFirstTrain; open < 30; ++id, ++open) OpenWindow(&layer, id, 1);
    // Nothing closes by itself while the frames repeat.
    WindowTable[WindowNotice].autoCloseMs = 0;
}

void RunFrames(benchmark::State& state, CWindowLayer& layer) {
    int open = 0;
    for (const WindowRecord& w : WindowTable) open += w.open;
    for (auto _ : state) {
        UpdateWindowLayer(&layer);
        benchmark::ClobberMemory();
    }
    state.counters["windows"] = double(open - 1); // without the screen layer
}

void BM_WindowLayerFrame30Windows(benchmark::State& state) {
    BenchDevice device(kLayerWidth, kLayerHeight);
    if (!device.created()) {
        state.SkipWithError("no headless device");
        return;
    }
    CWindowLayer layer;
    OpenThirtyWindows(layer);
    RunFrames(state, layer);
}
BENCHMARK(BM_WindowLayerFrame30Windows)->Unit(benchmark::kMicrosecond);

// Baseline: the same frame with nothing to draw on.
void BM_WindowLayerFrame30WindowsNoDevice(benchmark::State& state) {
    CWindowLayer layer;
    OpenThirtyWindows(layer);
    RunFrames(state, layer);
}
BENCHMARK(BM_WindowLayerFrame30WindowsNoDevice)->Unit(benchmark::kMicrosecond);

} // namespace
