#pragma once
// Waitable kernel objects and the waits on them.
//
// Events, threads, timers and message queues are objects shared through
// handles. A handle is one reference to its object: duplicating a handle makes
// another reference to the same object, closing one drops that reference, and
// the object lives as long as any reference does (a running thread also holds
// one to itself).
//
// Every object's signalled state is kept under one process-wide lock, and every
// waiter sleeps on one condition variable that is woken whenever some object
// may have become signalled. Timers are not driven by a thread of their own:
// a waiter computes their state from the clock and sleeps no longer than until
// the next due time of a timer it waits on, so a periodic timer wakes its
// waiter on time without any other thread being involved.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace os {

using SyncClock = std::chrono::steady_clock;

// A time-out in milliseconds; kInfinite waits for as long as it takes.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// Results of a wait other than the index of the object that ended it.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2; // an empty handle or nothing to wait on

// The base of every object a thread can wait on. The three hooks run with the
// sync lock held (see SyncLock).
class WaitableObject {
public:
    WaitableObject() = default;
    WaitableObject(const WaitableObject&) = delete;
    WaitableObject& operator=(const WaitableObject&) = delete;
    virtual ~WaitableObject() = default;

    // Whether a wait on this object would end now.
    virtual bool IsSignalled(SyncClock::time_point now) = 0;
    // A wait has just been ended by this object: objects of the auto-reset
    // kind clear themselves here, so that exactly one waiter is released.
    virtual void OnWaitEnded() {}
    // The moment the object may become signalled by itself (timers), or
    // time_point::max() when only another thread can signal it.
    virtual SyncClock::time_point NextDueTime() const { return SyncClock::time_point::max(); }
};

// One reference to a waitable object. Empty handles stand for "no object"
// (the 0 handle); every operation on one fails.
class Handle {
public:
    Handle() = default;
    explicit Handle(std::shared_ptr<WaitableObject> object) : object_(std::move(object)) {}
    Handle(Handle&&) noexcept = default;
    Handle& operator=(Handle&&) noexcept = default;
    // Copies would hide where references are made; Duplicate says it.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    // Another reference to the same object (empty for an empty handle, or
    // when an injected failure says so).
    Handle Duplicate() const;
    // Drops this reference; the handle becomes empty.
    void Close() { object_.reset(); }

    WaitableObject* Get() const { return object_.get(); }
    template<class T>
    T* As() const {
        return dynamic_cast<T*>(object_.get());
    }
    bool SameObject(const Handle& other) const { return object_ == other.object_; }

private:
    std::shared_ptr<WaitableObject> object_;
};

// Waits until the object is signalled: 0 when it is, kWaitTimeout when the
// time ran out first, kWaitFailed for an empty handle.
[[nodiscard]] int WaitOne(const Handle& handle, std::uint32_t timeoutMs);
// Waits until any of the objects is signalled and returns its index; when
// several are, the lowest index wins and only that object is taken (an
// auto-reset event further on stays set). kWaitTimeout, or kWaitFailed when
// the list is empty or holds an empty handle.
[[nodiscard]] int WaitAny(std::span<const Handle> handles, std::uint32_t timeoutMs);
// The same on plain object pointers, for objects of this layer that are not
// handed out as handles (message queues).
[[nodiscard]] int WaitAnyObject(std::span<WaitableObject* const> objects, std::uint32_t timeoutMs);

// A clock other than the steady one that timers can run on (the sound's
// clock, which tests move by hand). Its time points share SyncClock's type.
class TimeSource {
public:
    TimeSource() = default;
    TimeSource(const TimeSource&) = delete;
    TimeSource& operator=(const TimeSource&) = delete;
    virtual ~TimeSource() = default;
    // The time now. Called with the sync lock held: it must not take it.
    virtual SyncClock::time_point Now() const = 0;
    // False for a clock that moves only when someone moves it; whoever moves
    // it calls NotifyWaiters afterwards, and a waiter never sleeps towards one
    // of its due times.
    virtual bool MovesByItself() const = 0;
    // Told, with the sync lock held, whenever a timer on this clock changes
    // the moment it next becomes signalled by itself (armed, moved on by its
    // period, fired once, cancelled or destroyed); time_point::max() when it
    // no longer will. A clock moved by hand learns from it whether a move
    // reaches a due time, and so whether it must wake the waiters at all.
    virtual void OnTimerDue(const WaitableObject* timer, SyncClock::time_point due) const {
        (void)timer;
        (void)due;
    }
};

// Threads whose quiet moments a test waits for (the sound threads) hold an
// IdleWatch while they run. Such a thread counts as idle while it sleeps in
// a wait that nothing has woken since it looked at its objects.
class IdleWatch {
public:
    // Said by the creator before it starts (or resumes) a thread that will
    // hold an IdleWatch: the thread counts as busy from then on, so a wait
    // for idle threads cannot end before it has even run. Withdraw takes
    // the word back when the thread could not be started.
    static void Expect();
    static void Withdraw();

    IdleWatch();
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;
};
// Waits until every thread that holds an IdleWatch is idle (at once when
// there is none). False when the time-out ran out first, which in a test
// means a thread never settled.
[[nodiscard]] bool WaitForWatchedThreadsIdle(std::uint32_t timeoutMs);

// Suspends the calling thread for the given time.
void SleepMs(std::uint32_t ms);

// The process-wide lock that guards the state of every waitable object. An
// object changes its state with it held and calls NotifyWaiters afterwards.
std::unique_lock<std::mutex> SyncLock();
// Wakes every waiter so it can look at its objects again.
void NotifyWaiters();

// Failure injection for tests: after the next `after` calls of the given kind
// have gone through, the `count` calls that follow fail as if the system had
// run out of resources. Process-wide; a count of 0 turns it off.
enum class SyncFailPoint { CreateObject, DuplicateHandle };
void InjectSyncFailures(SyncFailPoint point, int count, int after = 0);
// Used by the object constructors: true when this call is to fail.
bool ShouldInjectFailure(SyncFailPoint point);

} // namespace os
