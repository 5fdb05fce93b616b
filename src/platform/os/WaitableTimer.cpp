#include "platform/os/WaitableTimer.h"

namespace os {
namespace {

class TimerObject final : public WaitableObject {
public:
    TimerObject(bool manualReset, std::shared_ptr<const TimeSource> clock)
        : manualReset_(manualReset), clock_(std::move(clock)) {}
    ~TimerObject() override {
        if (!clock_) return;
        auto lock = SyncLock();
        clock_->OnTimerDue(this, SyncClock::time_point::max());
    }

    bool IsSignalled(SyncClock::time_point steadyNow) override {
        const SyncClock::time_point now = clock_ ? clock_->Now() : steadyNow;
        if (armed_ && now >= due_) {
            signalled_ = true;
            if (period_.count() > 0) {
                // The next due time after now, on the grid of the first one.
                const auto missed = (now - due_) / period_;
                due_ += period_ * (missed + 1);
            } else {
                armed_ = false;
            }
            ReportDue();
        }
        return signalled_;
    }
    void OnWaitEnded() override {
        if (!manualReset_) signalled_ = false;
    }
    SyncClock::time_point NextDueTime() const override {
        if (!armed_) return SyncClock::time_point::max();
        if (!clock_) return due_;
        // A clock moved by hand wakes the waiters itself; another one is
        // mapped onto the steady clock from now.
        if (!clock_->MovesByItself()) return SyncClock::time_point::max();
        return SyncClock::now() + (due_ - clock_->Now());
    }

    // With the sync lock held.
    void Arm(std::uint32_t dueMs, std::uint32_t periodMs) {
        signalled_ = false;
        armed_ = true;
        due_ = (clock_ ? clock_->Now() : SyncClock::now()) + std::chrono::milliseconds(dueMs);
        period_ = std::chrono::milliseconds(periodMs);
        ReportDue();
    }
    void Cancel() {
        armed_ = false;
        ReportDue();
    }

private:
    // With the sync lock held: tells a clock of its own the next due time.
    void ReportDue() const {
        if (clock_) clock_->OnTimerDue(this, armed_ ? due_ : SyncClock::time_point::max());
    }

    const bool manualReset_;
    const std::shared_ptr<const TimeSource> clock_; // null: the steady clock
    bool armed_ = false;
    bool signalled_ = false;
    SyncClock::time_point due_{};
    std::chrono::milliseconds period_{0};
};

} // namespace

Handle WaitableTimer::Create(bool manualReset) { return Create(manualReset, nullptr); }

Handle WaitableTimer::Create(bool manualReset, std::shared_ptr<const TimeSource> clock) {
    if (ShouldInjectFailure(SyncFailPoint::CreateObject)) return Handle();
    return Handle(std::make_shared<TimerObject>(manualReset, std::move(clock)));
}

bool WaitableTimer::Arm(const Handle& timer, std::uint32_t dueMs, std::uint32_t periodMs) {
    auto* object = timer.As<TimerObject>();
    if (!object) return false;
    {
        auto lock = SyncLock();
        object->Arm(dueMs, periodMs);
    }
    // Waiters already asleep must learn the new due time.
    NotifyWaiters();
    return true;
}

bool WaitableTimer::Cancel(const Handle& timer) {
    auto* object = timer.As<TimerObject>();
    if (!object) return false;
    auto lock = SyncLock();
    object->Cancel();
    return true;
}

} // namespace os
