/*
 * Implements events as waitable objects around one flag, which Set, Reset and IsSet reach under
 * the sync lock. Set raises the flag and then notifies the waiters; for an auto-reset event the
 * end of a wait clears it again.
 */
#include "platform/os/Event.h"

namespace os {
namespace {

class EventObject final : public WaitableObject {
public:
    EventObject(bool manualReset, bool set) : manualReset_(manualReset), set_(set) {}

    bool IsSignalled(SyncClock::time_point) override { return set_; }
    void OnWaitEnded() override {
        if (!manualReset_) set_ = false;
    }

    // With the sync lock held.
    void SetState(bool set) { set_ = set; }
    bool State() const { return set_; }

private:
    const bool manualReset_;
    bool set_;
};

} // namespace

Handle Event::Create(bool manualReset, bool initiallySet) {
    if (ShouldInjectFailure(SyncFailPoint::CreateObject)) return Handle();
    return Handle(std::make_shared<EventObject>(manualReset, initiallySet));
}

bool Event::Set(const Handle& event) {
    auto* object = event.As<EventObject>();
    if (!object) return false;
    {
        // The flag is raised before the waiters are notified: one notified first could still find
        // it clear and go on sleeping.
        auto lock = SyncLock();
        object->SetState(true);
    }
    NotifyWaiters();
    return true;
}

bool Event::Reset(const Handle& event) {
    auto* object = event.As<EventObject>();
    if (!object) return false;
    auto lock = SyncLock();
    object->SetState(false);
    return true;
}

bool Event::IsSet(const Handle& event) {
    auto* object = event.As<EventObject>();
    if (!object) return false;
    auto lock = SyncLock();
    return object->State();
}

} // namespace os
