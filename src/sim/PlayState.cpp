/*
 * Turns the steady clock into a millisecond step per frame, measured from a shared previous time
 * that ResetFrameTimer can move up to now.
 */
#include "sim/PlayState.h"

#include <chrono>

PlayStateRecord PlayState;

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point& LastFrameTime() {
    static Clock::time_point last{};
    return last;
}
} // namespace

void ResetFrameTimer() { LastFrameTime() = Clock::now(); }

int32_t AdvanceGameClock() {
    const Clock::time_point now = Clock::now();
    Clock::time_point& last = LastFrameTime();
    int64_t ms = last == Clock::time_point{}
                     ? 0
                     : std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    // Stored even while captureHold is set, so held time is not made up later.
    last = now;
    if (ms > 100)
        ms = 100;
    if (ms < 0 || PlayState.captureHold)
        ms = 0;
    PlayState.frameAdvance = 0;
    return int32_t(ms);
}
