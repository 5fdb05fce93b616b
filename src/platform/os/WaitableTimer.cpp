#include "platform/os/WaitableTimer.h"

namespace os {
namespace {

class TimerObject final : public WaitableObject {
public:
    explicit TimerObject(bool manualReset) : manualReset_(manualReset) {}

    bool IsSignalled(SyncClock::time_point now) override {
        if (armed_ && now >= due_) {
            signalled_ = true;
            if (period_.count() > 0) {
                // The next due time after now, on the grid of the first one.
                const auto missed = (now - due_) / period_;
                due_ += period_ * (missed + 1);
            } else {
                armed_ = false;
            }
        }
        return signalled_;
    }
    void OnWaitEnded() override {
        if (!manualReset_) signalled_ = false;
    }
    SyncClock::time_point NextDueTime() const override { return armed_ ? due_ : SyncClock::time_point::max(); }

    // With the sync lock held.
    void Arm(std::uint32_t dueMs, std::uint32_t periodMs) {
        signalled_ = false;
        armed_ = true;
        due_ = SyncClock::now() + std::chrono::milliseconds(dueMs);
        period_ = std::chrono::milliseconds(periodMs);
    }
    void Cancel() { armed_ = false; }

private:
    const bool manualReset_;
    bool armed_ = false;
    bool signalled_ = false;
    SyncClock::time_point due_{};
    std::chrono::milliseconds period_{0};
};

} // namespace

Handle WaitableTimer::Create(bool manualReset) {
    if (ShouldInjectFailure(SyncFailPoint::CreateObject)) return Handle();
    return Handle(std::make_shared<TimerObject>(manualReset));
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
