// One game day of the clock at the fastest speed: 20 frames of 100 ms, 72
// minute ticks each, with the periodic processing of the game's own owners
// on an empty map (no stations, no trains, no factories). One iteration is
// one game day, so the time per iteration is the figure (µs per game day).
#include "core/GameInfo.h"
#include "core/Random.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

uint32_t g_now = 1;
class BenchTimer final : public ClockTimer {
public:
    uint32_t Milliseconds() override { return g_now; }
};
BenchTimer g_timer;

void BM_ClockGameDay(benchmark::State& state) {
    SetClockTimer(&g_timer);
    SeedRandom(12345);
    ResetCompanyAccounts();
    ResetPayments();
    GameInfo.gameRunning = 1;
    PlayState = PlayStateRecord{};
    PlayState.speedFactor = 43'200;
    GameCalendar = GameCalendarRecord{};
    g_now = 1;
    ResetFrameTimer();
    for (auto _ : state) {
        for (int frame = 0; frame < 20; ++frame) {
            g_now += 100;
            benchmark::DoNotOptimize(AdvanceGameClock());
        }
        ClearNotices();
    }
    SetClockTimer(nullptr);
    GameInfo.gameRunning = 0;
}
BENCHMARK(BM_ClockGameDay)->Unit(benchmark::kMicrosecond);

} // namespace
