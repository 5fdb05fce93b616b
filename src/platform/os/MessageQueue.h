#pragma once
// Per-thread message queues.
//
// Every thread has a queue, made on first use. Any thread may post a message
// to a queue; only the owning thread takes messages out and dispatches them,
// which calls the handler of the message's target on that thread. A thread
// can wait for some objects or a message arriving, whichever comes first, so
// it keeps its messages flowing while it waits for something else.
#include "platform/os/Sync.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

namespace os {

// Message ids with a meaning of their own; ids from kMsgUser on are free.
inline constexpr std::uint32_t kMsgNull = 0x0000;
inline constexpr std::uint32_t kMsgQuit = 0x0012; // first parameter: the exit code
inline constexpr std::uint32_t kMsgUser = 0x0400;

// Something messages are sent to (a window, a worker's proxy ...).
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual std::intptr_t HandleMessage(std::uint32_t id, std::uintptr_t param1, std::intptr_t param2) = 0;
};

struct Message {
    MessageTarget* target = nullptr; // none: a message for the thread itself
    std::uint32_t id = kMsgNull;
    std::uintptr_t param1 = 0;
    std::intptr_t param2 = 0;
};

class MessageQueue final : public WaitableObject {
public:
    // Posted messages beyond this many are refused, so a thread that stopped
    // taking its messages cannot make the queue grow without end.
    static constexpr std::size_t kMaxPosted = 10000;

    MessageQueue() = default;

    // The calling thread's queue, made on first use. Keep the pointer to post
    // to this thread from others; it stays valid after the thread ends.
    static const std::shared_ptr<MessageQueue>& ForCurrentThread();

    // Appends a message; false when the queue is full.
    [[nodiscard]] bool Post(const Message& message);
    [[nodiscard]] bool Post(
        MessageTarget* target, std::uint32_t id, std::uintptr_t param1 = 0, std::intptr_t param2 = 0) {
        return Post(Message{target, id, param1, param2});
    }
    [[nodiscard]] bool PostQuit(int exitCode) {
        return Post(nullptr, kMsgQuit, static_cast<std::uintptr_t>(exitCode), 0);
    }

    // The oldest message, taken out of the queue when remove is true; false
    // when the queue is empty.
    [[nodiscard]] bool Peek(Message& out, bool remove);
    // Takes the oldest message, waiting for one; false when it is the quit
    // message.
    [[nodiscard]] bool Get(Message& out);
    // Drops every queued message for the target (a target about to be
    // destroyed calls this so nothing is dispatched to it afterwards).
    void Discard(const MessageTarget* target);
    std::size_t Size() const;

    // Ends the owner's current or next wait for a message as if one had
    // arrived, without queueing one (e.g. when input arrived elsewhere).
    void Wake();

    // Calls the target's handler; 0 when the message has no target.
    static std::intptr_t Dispatch(const Message& message);

    // WaitableObject: signalled while a message is queued or a wake is pending.
    bool IsSignalled(SyncClock::time_point now) override;
    void OnWaitEnded() override;

private:
    std::deque<Message> messages_;
    bool wake_ = false;
};

// Waits for any of the objects, or for a message in the calling thread's
// queue. Returns the index of the object, handles.size() for a message (or a
// wake), kWaitTimeout or kWaitFailed as WaitAny does. Objects come first: when
// one is signalled together with a message waiting, the object's index is
// returned. An empty list waits for a message alone.
[[nodiscard]] int WaitForObjectsOrMessage(std::span<const Handle> handles, std::uint32_t timeoutMs);
// The same on plain object pointers.
[[nodiscard]] int WaitForObjectsOrMessage(std::span<WaitableObject* const> objects, std::uint32_t timeoutMs);

} // namespace os
