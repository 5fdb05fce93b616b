/*
 * Keeps a deque of messages per thread and lets its owner sleep until one arrives. Post and Wake
 * change the state under the lock, let the lock go and then notify waiters. Get alternates between
 * Peek and a wait on the queue itself, while WaitForObjectsOrMessage adds the caller's queue to a
 * list of other objects.
 */
#include "platform/os/MessageQueue.h"

#include <algorithm>
#include <vector>

namespace os {

const std::shared_ptr<MessageQueue>& MessageQueue::ForCurrentThread() {
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

bool MessageQueue::Post(const Message& message) {
    {
        auto lock = SyncLock();
        // PostQuit comes through here too, so a full queue refuses even the quit message.
        if (messages_.size() >= kMaxPosted) return false;
        messages_.push_back(message);
    }
    NotifyWaiters();
    return true;
}

bool MessageQueue::Peek(Message& out, bool remove) {
    auto lock = SyncLock();
    if (messages_.empty()) return false;
    out = messages_.front();
    if (remove) messages_.pop_front();
    return true;
}

bool MessageQueue::Get(Message& out) {
    WaitableObject* self = this;
    // The queue itself is the object waited on; the loop looks again
    // however the wait ended.
    while (!Peek(out, true)) (void)WaitAnyObject(std::span<WaitableObject* const>(&self, 1), kInfinite);
    // The quit message has been taken and copied as well, so the caller finds the exit code in
    // out.param1.
    return out.id != kMsgQuit;
}

void MessageQueue::Discard(const MessageTarget* target) {
    auto lock = SyncLock();
    // A null target matches the messages for the thread itself, a queued quit among them.
    std::erase_if(messages_, [target](const Message& m) { return m.target == target; });
}

std::size_t MessageQueue::Size() const {
    auto lock = SyncLock();
    return messages_.size();
}

void MessageQueue::Wake() {
    {
        auto lock = SyncLock();
        // A flag, not a count: several wakes before a wait ends merge into one.
        wake_ = true;
    }
    NotifyWaiters();
}

std::intptr_t MessageQueue::Dispatch(const Message& message) {
    if (!message.target) return 0;
    return message.target->HandleMessage(message.id, message.param1, message.param2);
}

bool MessageQueue::IsSignalled(SyncClock::time_point) { return wake_ || !messages_.empty(); }

// The messages stay queued for the owner to take; only a pending wake is used up.
void MessageQueue::OnWaitEnded() { wake_ = false; }

int WaitForObjectsOrMessage(std::span<WaitableObject* const> objects, std::uint32_t timeoutMs) {
    std::vector<WaitableObject*> all;
    all.reserve(objects.size() + 1);
    for (WaitableObject* object : objects) {
        if (!object) return kWaitFailed;
        all.push_back(object);
    }
    // The queue goes last, so with three objects a message gives index 3.
    all.push_back(MessageQueue::ForCurrentThread().get());
    return WaitAnyObject(all, timeoutMs);
}

int WaitForObjectsOrMessage(std::span<const Handle> handles, std::uint32_t timeoutMs) {
    std::vector<WaitableObject*> objects;
    objects.reserve(handles.size());
    for (const Handle& handle : handles) objects.push_back(handle.Get());
    return WaitForObjectsOrMessage(objects, timeoutMs);
}

} // namespace os
