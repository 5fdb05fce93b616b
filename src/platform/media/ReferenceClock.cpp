#include "platform/media/ReferenceClock.h"

#include <algorithm>
#include <chrono>

namespace media {

RefTime ReferenceClock::Now() const {
    std::lock_guard lock(mutex_);
    return NowLocked();
}

bool ReferenceClock::WaitUntil(RefTime time, const std::function<bool()>& giveUp) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (giveUp && giveUp()) return false;
        const RefTime now = NowLocked();
        if (now >= time) return true;
        Sleep(lock, time - now);
    }
}

void ReferenceClock::Wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

namespace {
using Units = std::chrono::duration<RefTime, std::ratio<1, kUnitsPerSecond>>;
} // namespace

SystemClock::SystemClock() = default;

RefTime SystemClock::NowLocked() const {
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(std::unique_lock<std::mutex>& lock, RefTime span) {
    // A second at most: the caller asks again after every wake, and a span
    // far off in units of 100 ns would overflow the wait's nanoseconds.
    (void)changed_.wait_for(lock, Units(std::min(span, kUnitsPerSecond)));
}

void ManualClock::Advance(RefTime span) {
    std::lock_guard lock(mutex_);
    if (span > 0) now_ += span;
    changed_.notify_all();
}

void ManualClock::Set(RefTime time) {
    std::lock_guard lock(mutex_);
    if (time > now_) now_ = time;
    changed_.notify_all();
}

void ManualClock::Sleep(std::unique_lock<std::mutex>& lock, RefTime) { changed_.wait(lock); }

} // namespace media
