// The hit test with every window open and each window's controls drawn
// over the whole screen: the worst scan a frame can cost (the pointer sits
// over no control, so every window is searched to its first control). Beside
// it, the same frame with only the screen and the main bar open. Times are
// per frame, in µs.
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "sim/PlayState.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/WindowTable.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

namespace {

void Prepare(bool everyWindow, CInputDevices& devices) {
    UiControlTable = InitialControlTable();
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    ResetPointerState();
    GameInfo.gameRunning = 1;
    PlayState.realFrameMs = 16;
    for (int w = 0; w < kWindowCount; ++w) {
        if (!everyWindow && w > WindowMainBar) break;
        WindowTable[std::size_t(w)].open = 1;
        BringWindowToFront(w);
    }
    // Every control drawn and hittable, away from the pointer.
    for (UiControlRecord& c : UiControlTable) {
        c.flags |= kControlHittable;
        c.drawn = 1;
        c.left = 2000;
        c.top = 2000;
        c.right = 2100;
        c.bottom = 2100;
    }
    devices.cursorScreen = {10, 10};
    SingletonTable.inputDevices = &devices;
}

void BM_HitTestEveryWindowOpen(benchmark::State& state) {
    CInputDevices devices;
    Prepare(true, devices);
    for (auto _ : state) benchmark::DoNotOptimize(HitTestControls(nullptr));
    SingletonTable.inputDevices = nullptr;
}
BENCHMARK(BM_HitTestEveryWindowOpen)->Unit(benchmark::kMicrosecond);

void BM_HitTestScreenAndMainBar(benchmark::State& state) {
    CInputDevices devices;
    Prepare(false, devices);
    for (auto _ : state) benchmark::DoNotOptimize(HitTestControls(nullptr));
    SingletonTable.inputDevices = nullptr;
}
BENCHMARK(BM_HitTestScreenAndMainBar)->Unit(benchmark::kMicrosecond);

} // namespace
