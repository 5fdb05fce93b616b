#include "platform/os/Sync.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace os {
namespace {

// The lock and the condition variable live for the whole process, also while
// static objects are destroyed and detached threads still run: they are
// never destroyed.
struct SyncState {
    std::mutex mutex;
    std::condition_variable changed;
    // Counted up by every NotifyWaiters: a sleeper that went to sleep in an
    // older generation may have been woken and is no longer idle.
    std::uint64_t generation = 0;
    // The threads that hold an IdleWatch, and those of them asleep in the
    // present generation; idleChanged wakes WaitForWatchedThreadsIdle.
    int watched = 0;
    int idle = 0;
    // Threads announced by their creators that have not taken their watch yet
    // (counted in `watched` already).
    int expected = 0;
    std::condition_variable idleChanged;
};

// Whether the calling thread holds an IdleWatch, and whether it is counted
// idle now (in the generation in which it went to sleep).
thread_local bool t_watched = false;
thread_local std::uint64_t t_sleepGeneration = 0;
thread_local bool t_asleep = false;

SyncState& State() {
    static SyncState* state = new SyncState;
    return *state;
}

struct FailureCounts {
    std::mutex mutex;
    int skip = 0;
    int fail = 0;
};

std::array<FailureCounts, 2>& InjectedFailures() {
    static std::array<FailureCounts, 2>* counts = new std::array<FailureCounts, 2>;
    return *counts;
}

// Set whenever some failure is armed, so that the common path costs one load.
std::atomic<bool> g_failuresArmed{false};

SyncClock::time_point DeadlineAfter(std::uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) return SyncClock::time_point::max();
    return SyncClock::now() + std::chrono::milliseconds(timeoutMs);
}

} // namespace

std::unique_lock<std::mutex> SyncLock() { return std::unique_lock<std::mutex>(State().mutex); }

void NotifyWaiters() {
    SyncState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.generation;
        // Every sleeper may have been woken: none counts as idle until it has
        // looked at its objects again.
        state.idle = 0;
    }
    state.changed.notify_all();
}

void IdleWatch::Expect() {
    SyncState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.watched;
    ++state.expected;
}

void IdleWatch::Withdraw() {
    SyncState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.expected == 0) return;
        --state.expected;
        --state.watched;
    }
    state.idleChanged.notify_all();
}

IdleWatch::IdleWatch() {
    SyncState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.expected > 0) {
        --state.expected;
    } else {
        ++state.watched;
    }
    t_watched = true;
}

IdleWatch::~IdleWatch() {
    SyncState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.watched;
        t_watched = false;
    }
    state.idleChanged.notify_all();
}

bool WaitForWatchedThreadsIdle(std::uint32_t timeoutMs) {
    SyncState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    const SyncClock::time_point deadline = DeadlineAfter(timeoutMs);
    return state.idleChanged.wait_until(lock, deadline, [&state] { return state.idle >= state.watched; });
}

void InjectSyncFailures(SyncFailPoint point, int count, int after) {
    FailureCounts& counts = InjectedFailures()[static_cast<std::size_t>(point)];
    std::lock_guard<std::mutex> lock(counts.mutex);
    counts.fail = count > 0 ? count : 0;
    counts.skip = counts.fail > 0 && after > 0 ? after : 0;
    if (counts.fail > 0) g_failuresArmed.store(true);
}

bool ShouldInjectFailure(SyncFailPoint point) {
    if (!g_failuresArmed.load()) return false;
    FailureCounts& counts = InjectedFailures()[static_cast<std::size_t>(point)];
    std::lock_guard<std::mutex> lock(counts.mutex);
    if (counts.fail == 0) return false;
    if (counts.skip > 0) {
        --counts.skip;
        return false;
    }
    --counts.fail;
    return true;
}

Handle Handle::Duplicate() const {
    if (!object_ || ShouldInjectFailure(SyncFailPoint::DuplicateHandle)) return Handle();
    return Handle(object_);
}

int WaitAnyObject(std::span<WaitableObject* const> objects, std::uint32_t timeoutMs) {
    if (objects.empty()) return kWaitFailed;
    for (WaitableObject* object : objects) {
        if (!object) return kWaitFailed;
    }
    const SyncClock::time_point deadline = DeadlineAfter(timeoutMs);
    SyncState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        const SyncClock::time_point now = SyncClock::now();
        SyncClock::time_point wake = deadline;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignalled(now)) {
                objects[i]->OnWaitEnded();
                return static_cast<int>(i);
            }
            wake = std::min(wake, objects[i]->NextDueTime());
        }
        if (now >= deadline) return kWaitTimeout;
        if (t_watched) {
            // Asleep with nothing signalled: idle until the next notification.
            if (!t_asleep || t_sleepGeneration != state.generation) {
                t_asleep = true;
                t_sleepGeneration = state.generation;
                ++state.idle;
                state.idleChanged.notify_all();
            }
        }
        if (wake == SyncClock::time_point::max()) {
            state.changed.wait(lock);
        } else {
            state.changed.wait_until(lock, wake);
        }
        if (t_watched && t_asleep && t_sleepGeneration == state.generation) {
            // Woken by the time-out of its own wait, not by a notification.
            --state.idle;
        }
        t_asleep = false;
    }
}

int WaitAny(std::span<const Handle> handles, std::uint32_t timeoutMs) {
    std::vector<WaitableObject*> objects;
    objects.reserve(handles.size());
    for (const Handle& handle : handles) objects.push_back(handle.Get());
    return WaitAnyObject(objects, timeoutMs);
}

int WaitOne(const Handle& handle, std::uint32_t timeoutMs) {
    WaitableObject* object = handle.Get();
    return WaitAnyObject(std::span<WaitableObject* const>(&object, 1), timeoutMs);
}

void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace os
