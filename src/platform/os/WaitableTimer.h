#pragma once
// Waitable timers.
//
// A timer is armed with a first due time and an optional period, both in
// milliseconds from now. At each due time it becomes signalled. An
// auto-reset timer releases one waiter per due time and clears itself in
// doing so; when its waiter comes late, the periods missed meanwhile count as
// one (the timer never queues up signals). A manual-reset timer stays
// signalled until it is armed again or cancelled.
#include "platform/os/Sync.h"

#include <cstdint>
#include <memory>

namespace os {

class WaitableTimer {
public:
    // A new timer, not armed; an empty handle when creation fails.
    static Handle Create(bool manualReset);
    // The same on another clock, which lives as long as the timer.
    static Handle Create(bool manualReset, std::shared_ptr<const TimeSource> clock);
    // Arms (or re-arms) the timer: clears it, due after dueMs, then every
    // periodMs (0: once). False when the handle is not a timer.
    [[nodiscard]] static bool Arm(const Handle& timer, std::uint32_t dueMs, std::uint32_t periodMs);
    // Disarms the timer; its signalled state is left as it is.
    [[nodiscard]] static bool Cancel(const Handle& timer);
};

} // namespace os
