#pragma once
// The clock a graph plays by. Renderers wait on it for the time of their
// next sample; a wait ends when the time comes or when the waiter's own
// condition says to give up (the graph stopped, paused or seeks), after
// which the changer calls Wake.
//
// The system clock follows the steady clock. The manual clock moves only
// when it is told to, so that a test decides which frames are due.
#include "platform/media/Media.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace media {

class ReferenceClock {
public:
    virtual ~ReferenceClock() = default;
    ReferenceClock(const ReferenceClock&) = delete;
    ReferenceClock& operator=(const ReferenceClock&) = delete;

    RefTime Now() const;
    // Waits until Now() ≥ time or `giveUp` returns true; true when the time
    // came. `giveUp` is asked with the clock's lock held, before every sleep
    // and after every Wake, so it must only read (an atomic).
    bool WaitUntil(RefTime time, const std::function<bool()>& giveUp);
    // Lets every waiter ask its condition again.
    void Wake();

protected:
    ReferenceClock() = default;
    // Both run with the lock held.
    virtual RefTime NowLocked() const = 0;
    virtual void Sleep(std::unique_lock<std::mutex>& lock, RefTime span) = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

class SystemClock final : public ReferenceClock {
public:
    SystemClock();

private:
    RefTime NowLocked() const override;
    void Sleep(std::unique_lock<std::mutex>& lock, RefTime span) override;
};

class ManualClock final : public ReferenceClock {
public:
    ManualClock() = default;
    // Moves the time on (never back) and wakes the waiters.
    void Advance(RefTime span);
    void Set(RefTime time);

private:
    RefTime NowLocked() const override { return now_; }
    void Sleep(std::unique_lock<std::mutex>& lock, RefTime span) override;
    RefTime now_ = 0;
};

} // namespace media
