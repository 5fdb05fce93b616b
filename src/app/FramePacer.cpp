/*
 * Sleeps the calling thread until a steady-clock deadline that both overloads share, so a loop may
 * switch between them from frame to frame.
 */
#include "app/FramePacer.h"

#include <algorithm>
#include <thread>

void FramePacer::EndFrame(int refreshHz) {
    if (refreshHz <= 0) {
        paced_ = false;
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!paced_) {
        paced_ = true;
        due_ = now + Period(refreshHz);
        std::this_thread::sleep_until(due_);
        return;
    }
    // At 50 Hz, a frame ending 30 ms past the old deadline is due at once, so the sleep returns
    // immediately.
    due_ = NextDeadline(due_, now, refreshHz);
    std::this_thread::sleep_until(due_);
}

void FramePacer::EndFrame(int refreshHz, Clock::duration poll, const std::function<bool()>& ready) {
    // A zero poll would make the loop below spin, so `ready` is not asked then.
    if (refreshHz <= 0 || poll <= Clock::duration::zero()) {
        EndFrame(refreshHz);
        return;
    }
    const Clock::time_point now = Clock::now();
    due_ = paced_ ? NextDeadline(due_, now, refreshHz) : now + Period(refreshHz);
    paced_ = true;
    while (!ready()) {
        const Clock::time_point at = Clock::now();
        if (at >= due_) return;
        // Capped so that the last nap does not aim past the deadline.
        std::this_thread::sleep_until(std::min(due_, at + poll));
    }
    // Ready before its deadline: the frame runs now, and the next is due a
    // period after it.
    due_ = std::min(due_, Clock::now());
}
