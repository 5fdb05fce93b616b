#pragma once
// Events: waitable flags set and cleared by hand.
//
// A manual-reset event stays set, releasing every waiter, until it is reset.
// An auto-reset event releases one waiter and clears itself in doing so.
#include "platform/os/Sync.h"

namespace os {

class Event {
public:
    // A new event; an empty handle when creation fails.
    static Handle Create(bool manualReset, bool initiallySet);
    // Both return false for an empty handle or a handle of another kind.
    [[nodiscard]] static bool Set(const Handle& event);
    [[nodiscard]] static bool Reset(const Handle& event);
    // The state without waiting (and without taking an auto-reset event).
    static bool IsSet(const Handle& event);
};

} // namespace os
