/*
 * Checks the os layer's events, handles, waits, threads, timers and critical section through their
 * public calls. The tests read an object's state mostly through waits: the result is the index of
 * the object that ended the wait (0 for a single one), or a time-out or failure value. A wait with
 * time-out 0 is a poll, but it also takes the signal of an auto-reset object, so the order of the
 * expectations matters. Waits that should succeed mostly use the generous time-out, so a lost
 * wake-up shows as a failed expectation instead of a hang.
 */
#include "platform/os/CriticalSection.h"

#include "GenerousWait.h"
#include "platform/os/Event.h"
#include "platform/os/Sync.h"
#include "platform/os/Thread.h"
#include "platform/os/WaitableTimer.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

KV_THREADED_SUITE(SyncCriticalSection);
KV_THREADED_SUITE(SyncEvent);
KV_THREADED_SUITE(SyncHandle);
KV_THREADED_SUITE(SyncThread);
KV_THREADED_SUITE(SyncTimer);
KV_THREADED_SUITE(SyncWait);
KV_THREADED_SUITE(SyncEventKinds);

namespace {


// Polls until the condition holds or the generous time has passed.
template<class Condition>
bool Eventually(Condition condition) {
    // 2000 rounds of 5 ms give the condition at least about ten seconds; the check after the loop
    // covers a change during the last sleep.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        os::SleepMs(5);
    }
    return condition();
}

struct EventCase {
    bool manualReset;
    bool initiallySet;
};

class SyncEventKinds : public ::testing::TestWithParam<EventCase> {};

// Takes one event through its life. For {false, true} the first wait takes the initial signal, Set
// brings it back, the next wait takes it again and the one after times out; for {true, true} the
// event stays set until Reset.
TEST_P(SyncEventKinds, SetReleasesWaitsAndOnlyAutoResetClearsItself) {
    const EventCase c = GetParam();
    os::Handle event = os::Event::Create(c.manualReset, c.initiallySet);
    ASSERT_TRUE(event);
    EXPECT_EQ(os::WaitOne(event, 0), c.initiallySet ? 0 : os::kWaitTimeout);

    ASSERT_TRUE(os::Event::Set(event));
    EXPECT_EQ(os::WaitOne(event, 0), 0);
    // A manual-reset event releases the next wait too; an auto-reset one was
    // taken by the first.
    EXPECT_EQ(os::WaitOne(event, 0), c.manualReset ? 0 : os::kWaitTimeout);
    EXPECT_EQ(os::Event::IsSet(event), c.manualReset);

    // Set comes first so that Reset has a signal to clear for the auto-reset kind too, whose last
    // one was taken by the waits above.
    ASSERT_TRUE(os::Event::Set(event));
    ASSERT_TRUE(os::Event::Reset(event));
    EXPECT_EQ(os::WaitOne(event, 0), os::kWaitTimeout);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SyncEventKinds,
    ::testing::Values(EventCase{true, false}, EventCase{true, true}, EventCase{false, false}, EventCase{false, true}),
    [](const ::testing::TestParamInfo<EventCase>& info) {
        // Test names must be unique and alphanumeric, so both flags go into them: {true, false}
        // becomes ManualInitiallyClear.
        return std::string(info.param.manualReset ? "Manual" : "Auto") +
            (info.param.initiallySet ? "InitiallySet" : "InitiallyClear");
    });

TEST(SyncEvent, AutoResetReleasesOneWaiterPerSet) {
    os::Handle event = os::Event::Create(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            // A timed-out wait isn't counted, so the thread still ends and can be joined, and the
            // count shows the failure.
            if (os::WaitOne(event, kGenerousMs) == 0) ++released;
        });
    }
    // It doesn't matter whether a waiter is already blocked here: the event stays set until one
    // wait takes it.
    EXPECT_TRUE(os::Event::Set(event));
    EXPECT_TRUE(Eventually([&] { return released.load() >= 1; }));
    // Gives the second waiter time to get through wrongly before the count is checked.
    os::SleepMs(50);
    EXPECT_EQ(released.load(), 1);
    // This must follow the first release. Setting an auto-reset event that is still set adds no
    // second signal, and one waiter would then run into its time-out.
    EXPECT_TRUE(os::Event::Set(event));
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(SyncEvent, ManualResetReleasesEveryWaiter) {
    os::Handle event = os::Event::Create(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (os::WaitOne(event, kGenerousMs) == 0) ++released;
        });
    }
    // Threads that reach their wait only after this call pass as well, because nothing resets the
    // event.
    EXPECT_TRUE(os::Event::Set(event));
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(SyncHandle, DuplicateIsAnotherReferenceToTheSameObject) {
    os::Handle event = os::Event::Create(true, false);
    os::Handle copy = event.Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy.SameObject(event));
    EXPECT_TRUE(os::Event::Set(copy));
    EXPECT_EQ(os::WaitOne(event, 0), 0);

    // Closing one reference leaves the object alive for the other.
    event.Close();
    EXPECT_FALSE(event);
    EXPECT_TRUE(os::Event::Reset(copy));
    EXPECT_EQ(os::WaitOne(copy, 0), os::kWaitTimeout);
}

TEST(SyncHandle, EmptyHandlesAndHandlesOfAnotherKindFail) {
    os::Handle none;
    // A valid handle of the wrong kind: the calls on it must fail because of the object's type,
    // those on the empty handle because there is no object.
    os::Handle timer = os::WaitableTimer::Create(false);
    EXPECT_FALSE(os::Event::Set(none));
    EXPECT_FALSE(os::Event::Set(timer));
    EXPECT_FALSE(os::Event::Reset(timer));
    EXPECT_FALSE(none.Duplicate());
    EXPECT_EQ(os::WaitOne(none, 0), os::kWaitFailed);
    std::uint32_t code = 0;
    EXPECT_FALSE(os::Thread::GetExitCode(timer, code));
    EXPECT_FALSE(os::WaitableTimer::Arm(none, 1, 0));
}

TEST(SyncHandle, InjectedFailuresSkipThenFail) {
    // The last two arguments are how many calls fail and how many succeed before that: with 1 and
    // 1 the second creation fails and the third works again. Left out, as below, the last one lets
    // the very next call fail.
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1, 1);
    os::Handle first = os::Event::Create(true, false);
    os::Handle second = os::Event::Create(true, false);
    os::Handle third = os::Event::Create(true, false);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
    os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 1);
    EXPECT_FALSE(first.Duplicate());
    EXPECT_TRUE(first.Duplicate());
}

// All start clear and reset themselves, so a successful wait uses up the signal of the event it
// reports and leaves the others as they were.
std::array<os::Handle, 3> ThreeAutoEvents() {
    return {os::Event::Create(false, false), os::Event::Create(false, false), os::Event::Create(false, false)};
}

TEST(SyncWait, AnyReturnsTheLowestSignalledIndexAndTakesOnlyThatObject) {
    auto events = ThreeAutoEvents();
    // Set in descending order, so that a wait answering in the order of signalling would give 2
    // first and fail.
    EXPECT_TRUE(os::Event::Set(events[2]));
    EXPECT_TRUE(os::Event::Set(events[1]));
    EXPECT_EQ(os::WaitAny(events, 0), 1);
    EXPECT_EQ(os::WaitAny(events, 0), 2);
    EXPECT_EQ(os::WaitAny(events, 0), os::kWaitTimeout);
}

TEST(SyncWait, AnyReturnsTheIndexAnotherThreadSignals) {
    for (int target = 0; target < 3; ++target) {
        auto events = ThreeAutoEvents();
        std::thread setter([&] {
            // The pause makes it likely that the main thread is already blocked in WaitAny; if it
            // isn't, the event stays set and the result is the same.
            os::SleepMs(10);
            EXPECT_TRUE(os::Event::Set(events[static_cast<std::size_t>(target)]));
        });
        EXPECT_EQ(os::WaitAny(events, kGenerousMs), target);
        // The thread uses events and target by reference, so it has to end before this round's
        // variables go.
        setter.join();
    }
}

TEST(SyncWait, TimesOutWhenNothingIsSignalled) {
    auto events = ThreeAutoEvents();
    EXPECT_EQ(os::WaitAny(events, 0), os::kWaitTimeout);
    EXPECT_EQ(os::WaitAny(events, 20), os::kWaitTimeout);
    EXPECT_EQ(os::WaitOne(events[0], 20), os::kWaitTimeout);
}

TEST(SyncWait, EmptyListOrEmptyHandleFails) {
    EXPECT_EQ(os::WaitAny({}, 0), os::kWaitFailed);
    // The first event is set, yet the empty handle beside it makes the whole wait fail instead of
    // returning 0.
    std::array<os::Handle, 2> handles{os::Event::Create(true, true), os::Handle()};
    EXPECT_EQ(os::WaitAny(handles, 0), os::kWaitFailed);
}

// Shared by a test and the thread it starts. The test fills in result before the start; the thread
// writes self and selfIsCurrent, which have no lock, so the test may read them only after waiting
// for the thread's end. The probe must outlive the thread.
struct ThreadProbe {
    os::Handle go = os::Event::Create(true, false);
    os::Handle self;
    bool selfIsCurrent = false;
    std::uint32_t result = 0;
};

std::uint32_t WaitForGoThenReturn(void* param) {
    auto* probe = static_cast<ThreadProbe*>(param);
    probe->self = os::Thread::DuplicateCurrent();
    probe->selfIsCurrent = os::Thread::IsCurrent(probe->self);
    // 99 differs from the results the tests ask for, so a go signal that never came can be told
    // from a normal end.
    if (os::WaitOne(probe->go, kGenerousMs) != 0) return 99;
    return probe->result;
}

TEST(SyncThread, SignalsWhenItEndsAndKeepsItsExitCode) {
    ThreadProbe probe;
    probe.result = 42;
    os::Handle thread = os::Thread::Start(WaitForGoThenReturn, &probe);
    ASSERT_TRUE(thread);
    std::uint32_t code = 0;
    // The thread can't end before go is set, so the running state is certain here, not a matter of
    // timing.
    ASSERT_TRUE(os::Thread::GetExitCode(thread, code));
    EXPECT_EQ(code, os::kThreadStillActive);
    EXPECT_EQ(os::WaitOne(thread, 0), os::kWaitTimeout);

    EXPECT_TRUE(os::Event::Set(probe.go));
    ASSERT_EQ(os::WaitOne(thread, kGenerousMs), 0);
    ASSERT_TRUE(os::Thread::GetExitCode(thread, code));
    EXPECT_EQ(code, 42u);
    // The object stays signalled.
    EXPECT_EQ(os::WaitOne(thread, 0), 0);
}

TEST(SyncThread, AThreadsOwnHandleIsItsObject) {
    ThreadProbe probe;
    EXPECT_TRUE(os::Event::Set(probe.go));
    os::Handle thread = os::Thread::Start(WaitForGoThenReturn, &probe);
    ASSERT_EQ(os::WaitOne(thread, kGenerousMs), 0);
    EXPECT_TRUE(probe.selfIsCurrent);
    EXPECT_TRUE(probe.self.SameObject(thread));
    // Same object, but the question is about the calling thread, which here is the test's own.
    EXPECT_FALSE(os::Thread::IsCurrent(thread));
    // Closing the creator's handle leaves the thread's own reference usable.
    thread.Close();
    EXPECT_EQ(os::WaitOne(probe.self, 0), 0);
}

TEST(SyncThread, SuspendedThreadRunsOnlyAfterResume) {
    ThreadProbe probe;
    // With go set beforehand, nothing but the suspension can keep the thread from ending during
    // the 30 ms wait.
    EXPECT_TRUE(os::Event::Set(probe.go));
    os::Handle thread = os::Thread::Start(WaitForGoThenReturn, &probe, 0, os::Thread::kCreateSuspended);
    ASSERT_TRUE(thread);
    EXPECT_EQ(os::WaitOne(thread, 30), os::kWaitTimeout);
    EXPECT_TRUE(os::Thread::Resume(thread));
    EXPECT_EQ(os::WaitOne(thread, kGenerousMs), 0);
}

TEST(SyncThread, LargeStackRequestIsHonoured) {
    struct Deep {
        static std::uint32_t Run(void*) {
            // 16 MiB of locals: more than the usual default stack.
            volatile char big[16 << 20];
            // Writing both ends touches the full extent of the array, and volatile keeps the
            // accesses from being optimised away. The sum 1 + 2 is the exit code 3 expected below.
            big[0] = 1;
            big[sizeof big - 1] = 2;
            return static_cast<std::uint32_t>(big[0] + big[sizeof big - 1]);
        }
    };
    os::Handle thread = os::Thread::Start(Deep::Run, nullptr, 64u << 20);
    ASSERT_TRUE(thread);
    ASSERT_EQ(os::WaitOne(thread, kGenerousMs), 0);
    std::uint32_t code = 0;
    EXPECT_TRUE(os::Thread::GetExitCode(thread, code));
    EXPECT_EQ(code, 3u);
}

TEST(SyncThread, ThreadsStartedElsewhereGetAnObjectSignalledAtTheirEnd) {
    os::Handle mainThread = os::Thread::DuplicateCurrent();
    ASSERT_TRUE(mainThread);
    EXPECT_TRUE(os::Thread::IsCurrent(mainThread));
    EXPECT_EQ(os::WaitOne(mainThread, 0), os::kWaitTimeout);

    os::Handle other;
    // Neither this thread nor the main one was started through os::Thread::Start, yet both get a
    // handle. After join the object must already be signalled, hence the wait of 0 below.
    std::thread t([&] { other = os::Thread::DuplicateCurrent(); });
    t.join();
    ASSERT_TRUE(other);
    EXPECT_EQ(os::WaitOne(other, 0), 0);
}

TEST(SyncThread, CreationFailureGivesAnEmptyHandle) {
    // Must come before the probe, whose member initialiser creates the event.
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1);
    ThreadProbe probe; // its event takes the injected failure
    EXPECT_FALSE(probe.go);
    // The event used up the first injected failure, so the thread's creation needs one of its own.
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1);
    EXPECT_FALSE(os::Thread::Start(WaitForGoThenReturn, &probe));
}

TEST(SyncTimer, PeriodicAutoResetTimerFiresOncePerPeriod) {
    os::Handle timer = os::WaitableTimer::Create(false);
    ASSERT_TRUE(os::WaitableTimer::Arm(timer, 8, 8));
    // Each successful wait clears the timer, so ten of them need ten separate firings; a timer
    // that fired once would fail at tick 1.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(os::WaitOne(timer, kGenerousMs), 0) << "tick " << i;
    EXPECT_TRUE(os::WaitableTimer::Cancel(timer));
}

TEST(SyncTimer, PeriodicTimerWakesAWaiterOnSeveralObjects) {
    // The waiter's other object is never signalled: only the timer's due
    // times can end these waits.
    std::array<os::Handle, 2> handles{os::Event::Create(true, false), os::WaitableTimer::Create(false)};
    EXPECT_TRUE(os::WaitableTimer::Arm(handles[1], 8, 8));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(os::WaitAny(handles, kGenerousMs), 1) << "tick " << i;
}

TEST(SyncTimer, OneShotAutoResetTimerFiresOnce) {
    os::Handle timer = os::WaitableTimer::Create(false);
    EXPECT_TRUE(os::WaitableTimer::Arm(timer, 5, 0));
    EXPECT_EQ(os::WaitOne(timer, kGenerousMs), 0);
    EXPECT_EQ(os::WaitOne(timer, 50), os::kWaitTimeout);
}

TEST(SyncTimer, ManualResetTimerStaysSignalledUntilRearmed) {
    os::Handle timer = os::WaitableTimer::Create(true);
    EXPECT_EQ(os::WaitOne(timer, 0), os::kWaitTimeout); // never armed
    EXPECT_TRUE(os::WaitableTimer::Arm(timer, 1, 0));
    EXPECT_EQ(os::WaitOne(timer, kGenerousMs), 0);
    EXPECT_EQ(os::WaitOne(timer, 0), 0);
    // Arming again clears the old signal at once, and the new due time is too far off to be
    // reached here.
    EXPECT_TRUE(os::WaitableTimer::Arm(timer, 600000, 0));
    EXPECT_EQ(os::WaitOne(timer, 0), os::kWaitTimeout);
}

TEST(SyncTimer, CancelledTimerDoesNotFire) {
    os::Handle timer = os::WaitableTimer::Create(false);
    EXPECT_TRUE(os::WaitableTimer::Arm(timer, 300, 0));
    EXPECT_TRUE(os::WaitableTimer::Cancel(timer));
    // Waits well past the due time of 300, so a timer that was still armed would show.
    EXPECT_EQ(os::WaitOne(timer, 600), os::kWaitTimeout);
}

TEST(SyncTimer, ArmingWakesAWaiterAlreadyAsleep) {
    os::Handle timer = os::WaitableTimer::Create(false);
    // A start value that no expectation accepts, so a result that was never stored can't pass for
    // success.
    std::atomic<int> result{-100};
    std::thread waiter([&] { result = os::WaitOne(timer, kGenerousMs); });
    // Lets the waiter fall asleep on a timer that has no due time yet; arming has to wake it.
    os::SleepMs(20);
    EXPECT_TRUE(os::WaitableTimer::Arm(timer, 1, 0));
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(SyncCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    os::CriticalSection section;
    // The attempt needs a thread of its own, since the owner could always enter again. It leaves
    // at once on success, so asking doesn't change who holds the section.
    auto otherCanEnter = [&] {
        bool entered = false;
        std::thread t([&] {
            entered = section.TryEnter();
            if (entered) section.Leave();
        });
        t.join();
        return entered;
    };
    section.Enter();
    {
        os::CriticalSectionLock again(section);
        EXPECT_FALSE(otherCanEnter());
    }
    // Left once of twice: still held.
    EXPECT_FALSE(otherCanEnter());
    section.Leave();
    EXPECT_TRUE(otherCanEnter());
}

} // namespace
