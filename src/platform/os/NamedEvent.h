#pragma once
// Named events of this user: waitable flags that threads of any process of
// the user can set and wait on.
//
// An event is a small block of named shared memory (SharedMemory.h, kind
// "event-") holding its kind, its state and a wake counter; waiters sleep on
// the counter with the kernel's futex calls, and one wait can cover several
// events. A manual-reset event stays set until it is reset; an auto-reset
// event releases one waiter and clears itself in doing so.
#include "platform/os/SharedMemory.h"
#include "platform/os/Sync.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace os {

class NamedEvent {
public:
    // Opens the event of that name, creating it (with the given kind and
    // state) when it does not exist; alreadyExisted tells which. An existing
    // event keeps its kind and state. Null when the name is refused, the
    // block cannot be made, or the name belongs to something that is not an
    // event.
    static std::unique_ptr<NamedEvent> Create(
        std::string_view name, bool manualReset, bool initiallySet, bool& alreadyExisted);
    // Opens an existing event; null when there is none.
    static std::unique_ptr<NamedEvent> Open(std::string_view name);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    void Set();
    void Reset();
    // The state without waiting (and without taking an auto-reset event).
    bool IsSet() const;
    bool IsManualReset() const;

    // 0 when the event ended the wait, kWaitTimeout, or kWaitFailed.
    [[nodiscard]] int Wait(uint32_t timeoutMs);
    // Waits until one of the events is set: the index of the first set one
    // (an auto-reset one is taken), kWaitTimeout, or kWaitFailed (no events,
    // or a null one). The time-out covers the whole wait.
    [[nodiscard]] static int WaitAny(std::span<NamedEvent* const> events, uint32_t timeoutMs);

    // The event's wake count: it moves with every Set.
    uint32_t WakeCount() const;
    // Waits until the wake count of one of the events differs from the one
    // seen (without taking any event): the index of the first that moved,
    // kWaitTimeout, or kWaitFailed (no events, a null one, or the counts do
    // not match the events). Lets a waiter that looks at shared state of its
    // own before it sleeps sleep until the next Set after that look, without
    // taking the wake from another waiter.
    [[nodiscard]] static int WaitForChange(
        std::span<NamedEvent* const> events, std::span<const uint32_t> seen, uint32_t timeoutMs);

private:
    struct Block;
    NamedEvent(std::unique_ptr<SharedMemory> memory);
    static std::unique_ptr<NamedEvent> Adopt(std::unique_ptr<SharedMemory> memory);
    bool TryTake();

    std::unique_ptr<SharedMemory> memory_;
    Block* block_;
};

} // namespace os
