#include "app/FramePacer.h"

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
    due_ = NextDeadline(due_, now, refreshHz);
    std::this_thread::sleep_until(due_);
}
