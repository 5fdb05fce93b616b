#include "platform/os/WorkerThread.h"

#include "GenerousWait.h"
#include "platform/os/Event.h"
#include "platform/os/MessageQueue.h"
#include "platform/os/Thread.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

KV_THREADED_SUITE(WorkerThreadTest);
KV_THREADED_SUITE(WorkerThreadMissingEvents);

namespace {

// Longer than any wait inside a scenario, so that a scenario whose inner wait
// ran out still reports its failures in its own test.
constexpr std::uint32_t kScenarioMs = 3 * kGenerousMs;

// Runs the scenario on a thread of its own and waits for it with a generous
// time-out: a start or stop that hangs fails the test instead of hanging it.
// On a time-out the scenario (and whatever it holds) is left behind.
std::atomic<bool> g_somethingHung{false};

bool FinishesInTime(std::function<void()> scenario) {
    auto* held = new std::function<void()>(std::move(scenario));
    os::Handle thread = os::Thread::Start(
        [](void* param) -> std::uint32_t {
            (*static_cast<std::function<void()>*>(param))();
            return 0;
        },
        held);
    if (!thread) {
        delete held;
        return false;
    }
    if (os::WaitOne(thread, kScenarioMs) != 0) {
        g_somethingHung = true;
        return false;
    }
    delete held;
    return true;
}

// Holds a worker on the heap. Destroying a worker stops its thread, so that
// runs under the time-out too; once anything has hung, the worker is left
// alone rather than risking a hang in the destructor.
template<class T>
class Guarded {
public:
    template<class... Args>
    explicit Guarded(Args&&... args) : worker_(new T(std::forward<Args>(args)...)) {}
    ~Guarded() {
        if (g_somethingHung) return;
        T* worker = worker_;
        EXPECT_TRUE(FinishesInTime([worker] { delete worker; })) << "destroying the worker hung";
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    T& operator*() const { return *worker_; }

private:
    T* worker_;
};

std::uint32_t ExitCodeAfterEnd(const os::Handle& thread) {
    if (os::WaitOne(thread, kGenerousMs) != 0) return 12345;
    std::uint32_t code = 0;
    EXPECT_TRUE(os::Thread::GetExitCode(thread, code));
    return code;
}

// Records which hooks ran, in order, and on which thread.
class RecordingWorker : public CWorkerThread {
public:
    explicit RecordingWorker(int pump = 0, int startResult = 1, int bodyResult = 1)
        : CWorkerThread(pump), startResult_(startResult), bodyResult_(bodyResult) {}
    ~RecordingWorker() override { Stop(0); }

    int OnStart() override {
        log += "S";
        hookThread = std::this_thread::get_id();
        EXPECT_TRUE(os::Event::Set(started));
        return startResult_;
    }
    int Body() override {
        log += "B";
        CWorkerThread::Body();
        return bodyResult_;
    }
    void OnEnd() override { log += "E"; }

    // Written by the worker, read by the test after the thread's end.
    std::string log;
    std::thread::id hookThread;
    os::Handle started = os::Event::Create(true, false); // set by OnStart

private:
    int startResult_;
    int bodyResult_;
};

class WorkerThreadTest : public ::testing::Test {
protected:
    void TearDown() override {
        os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 0);
        os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 0);
        os::Message m;
        while (os::MessageQueue::ForCurrentThread()->Peek(m, true)) {}
    }
};

TEST_F(WorkerThreadTest, StartWaitsForTheThreadAndStopEndsIt) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    os::Handle thread;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        thread = worker.DuplicateThreadHandle();
        // Running: the default body waits for the stop request.
        ASSERT_EQ(os::WaitOne(worker.started, kGenerousMs), 0);
        EXPECT_EQ(os::WaitOne(thread, 20), os::kWaitTimeout);
        worker.Stop(0);
    }));
    ASSERT_TRUE(thread);
    // Stop returned only after the thread had ended.
    EXPECT_EQ(os::WaitOne(thread, 0), 0);
    EXPECT_EQ(ExitCodeAfterEnd(thread), 0u);
    EXPECT_EQ(worker.log, "SBE");
    EXPECT_NE(worker.hookThread, std::this_thread::get_id());
    // Once stopped the events are gone: a second stop has nothing to do.
    EXPECT_EQ(worker.RequestStop(), 0);
    EXPECT_TRUE(FinishesInTime([&] { worker.Stop(0); }));
}

TEST_F(WorkerThreadTest, ExitCodeIsZeroOnlyWhenOnStartAndBodySucceed) {
    struct Case {
        int startResult, bodyResult;
        const char* log;
        std::uint32_t exitCode;
    };
    const Case cases[] = {{1, 1, "SBE", 0}, {0, 1, "SE", 1}, {1, 0, "SBE", 1}};
    for (const Case& c : cases) {
        Guarded<RecordingWorker> holder(0, c.startResult, c.bodyResult);
        RecordingWorker& worker = *holder;
        os::Handle thread;
        ASSERT_TRUE(FinishesInTime([&] {
            ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
            thread = worker.DuplicateThreadHandle();
            // A stop before OnStart would end the thread without the hooks.
            ASSERT_EQ(os::WaitOne(worker.started, kGenerousMs), 0);
            worker.Stop(0);
        }));
        EXPECT_EQ(worker.log, c.log);
        EXPECT_EQ(ExitCodeAfterEnd(thread), c.exitCode);
    }
}

TEST_F(WorkerThreadTest, StopWithoutStartClosesTheEventsWithoutWaiting) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    EXPECT_FALSE(worker.DuplicateThreadHandle());
    ASSERT_TRUE(FinishesInTime([&] { worker.Stop(0); }));
    EXPECT_EQ(worker.RequestStop(), 0);
    EXPECT_EQ(worker.log, "");
}

TEST_F(WorkerThreadTest, StopRequestedBeforeTheThreadLooksEndsItWithOneWithoutOnStart) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    EXPECT_EQ(worker.RequestStop(), 1);
    os::Handle thread;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        thread = worker.DuplicateThreadHandle();
    }));
    EXPECT_EQ(ExitCodeAfterEnd(thread), 1u);
    EXPECT_EQ(worker.log, "");
    EXPECT_TRUE(FinishesInTime([&] { worker.Stop(0); }));
}

struct MissingEvents {
    const char* what; // also the test's name
    int failures;
    int after; // event creations that succeed first (the stop event is made first)
};

class WorkerThreadMissingEvents : public WorkerThreadTest, public ::testing::WithParamInterface<MissingEvents> {};

TEST_P(WorkerThreadMissingEvents, ThreadEndsAtOnceAndStartAndStopReturn) {
    const MissingEvents c = GetParam();
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, c.failures, c.after);
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 0);
    os::Handle thread;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        thread = worker.DuplicateThreadHandle();
    })) << c.what;
    EXPECT_EQ(ExitCodeAfterEnd(thread), 1u);
    EXPECT_EQ(worker.log, "");
    EXPECT_TRUE(FinishesInTime([&] { worker.Stop(0); })) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerThreadMissingEvents,
    ::testing::Values(
        MissingEvents{"BothEvents", 2, 0}, MissingEvents{"StopEvent", 1, 0}, MissingEvents{"StartedEvent", 1, 1}),
    [](const ::testing::TestParamInfo<MissingEvents>& info) { return info.param.what; });

TEST_F(WorkerThreadTest, ThreadEndingBeforeItSignalsItsStartDoesNotHangStartOrStop) {
    // The thread cannot make its own handle, so it ends before it sets the
    // started event.
    os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 1);
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    ASSERT_TRUE(FinishesInTime([&] { ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1); }));
    os::Handle thread = worker.DuplicateThreadHandle();
    EXPECT_EQ(ExitCodeAfterEnd(thread), 1u);
    EXPECT_EQ(worker.log, "");
    EXPECT_TRUE(FinishesInTime([&] { worker.Stop(0); }));
}

TEST_F(WorkerThreadTest, StopAfterAnEarlyEndWithoutWaitingForTheStartDoesNotHang) {
    os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 1);
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(0, 0, nullptr, 0), 1);
        worker.Stop(0);
    }));
    EXPECT_EQ(worker.log, "");
}

// Posts to the creator's queue once asked to stop, and with wantReply waits
// (boundedly) until the creator's thread has handled the message.
class PostingWorker : public CWorkerThread {
public:
    PostingWorker(int pump, std::shared_ptr<os::MessageQueue> creator, bool wantReply)
        : CWorkerThread(pump), creator_(std::move(creator)), wantReply_(wantReply) {}
    ~PostingWorker() override { Stop(0); }

    int Body() override {
        EXPECT_TRUE(os::Event::Set(inBody));
        EXPECT_EQ(os::WaitOne(StopEvent(), os::kInfinite), 0); // the stop event, the only object
        EXPECT_TRUE(creator_->PostQuit(7));
        EXPECT_TRUE(creator_->Post(&target, os::kMsgUser + 1, 11, 22));
        if (wantReply_) replied = os::WaitOne(target.handled, kGenerousMs) == 0;
        return 1;
    }

    struct Target : os::MessageTarget {
        os::Handle handled = os::Event::Create(true, false);
        std::atomic<int> calls{0};
        std::thread::id thread;
        std::intptr_t HandleMessage(std::uint32_t id, std::uintptr_t p1, std::intptr_t p2) override {
            if (id == os::kMsgUser + 1 && p1 == 11 && p2 == 22) {
                thread = std::this_thread::get_id();
                ++calls;
                EXPECT_TRUE(os::Event::Set(handled));
            }
            return 0;
        }
    } target;
    std::atomic<bool> replied{false};
    os::Handle inBody = os::Event::Create(true, false);

private:
    std::shared_ptr<os::MessageQueue> creator_;
    bool wantReply_;
};

TEST_F(WorkerThreadTest, PumpingStopDispatchesTheCreatorsMessagesAndKeepsQuit) {
    ASSERT_TRUE(FinishesInTime([] {
        const auto& queue = os::MessageQueue::ForCurrentThread();
        PostingWorker worker(1, queue, true);
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        ASSERT_EQ(os::WaitOne(worker.inBody, kGenerousMs), 0);
        worker.Stop(0);
        // Handled on this thread, while Stop waited.
        EXPECT_EQ(worker.target.calls.load(), 1);
        EXPECT_EQ(worker.target.thread, std::this_thread::get_id());
        EXPECT_TRUE(worker.replied.load());
        // The quit message is left for the main loop.
        os::Message m;
        ASSERT_TRUE(queue->Peek(m, true));
        EXPECT_EQ(m.id, os::kMsgQuit);
        EXPECT_EQ(m.param1, 7u);
        EXPECT_FALSE(queue->Peek(m, true));
    }));
}

TEST_F(WorkerThreadTest, StopWithoutPumpingLeavesTheMessagesQueued) {
    ASSERT_TRUE(FinishesInTime([] {
        const auto& queue = os::MessageQueue::ForCurrentThread();
        PostingWorker worker(1, queue, false);
        EXPECT_EQ(worker.SetPumpMessages(0), 1);
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        ASSERT_EQ(os::WaitOne(worker.inBody, kGenerousMs), 0);
        worker.Stop(0);
        EXPECT_EQ(worker.target.calls.load(), 0);
        EXPECT_EQ(queue->Size(), 2u);
        os::Message m;
        while (queue->Peek(m, true)) {}
    }));
}

TEST_F(WorkerThreadTest, StopWithDeleteDeletesTheObject) {
    struct Deleted : RecordingWorker {
        explicit Deleted(bool* flag) : flag_(flag) {}
        ~Deleted() override { *flag_ = true; }
        bool* flag_;
    };
    bool deleted = false;
    ASSERT_TRUE(FinishesInTime([&] {
        auto* worker = new Deleted(&deleted);
        ASSERT_EQ(worker->Start(0, 0, nullptr, 1), 1);
        worker->Stop(1);
    }));
    EXPECT_TRUE(deleted);
}

TEST_F(WorkerThreadTest, OneThreadPerObject) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(0, 0, nullptr, 1), 1);
        EXPECT_EQ(worker.Start(0, 0, nullptr, 1), 0);
        ASSERT_EQ(os::WaitOne(worker.started, kGenerousMs), 0);
        worker.Stop(0);
    }));
    EXPECT_EQ(worker.log, "SBE");
}

TEST_F(WorkerThreadTest, SuspendedStartDoesNotWaitAndRunsOnResume) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    ASSERT_TRUE(FinishesInTime([&] {
        ASSERT_EQ(worker.Start(os::Thread::kCreateSuspended, 0, nullptr, 1), 1);
        // Not running yet: no hook has run.
        EXPECT_EQ(os::WaitOne(worker.started, 20), os::kWaitTimeout);
        EXPECT_EQ(worker.ResumeThread(), 1);
        EXPECT_EQ(os::WaitOne(worker.started, kGenerousMs), 0);
        worker.Stop(0);
    }));
    EXPECT_EQ(worker.log, "SBE");
}

TEST_F(WorkerThreadTest, ThreadCreationFailureMakesStartFail) {
    Guarded<RecordingWorker> holder;
    RecordingWorker& worker = *holder;
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1);
    EXPECT_EQ(worker.Start(0, 0, nullptr, 1), 0);
    EXPECT_FALSE(worker.DuplicateThreadHandle());
    EXPECT_TRUE(FinishesInTime([&] { worker.Stop(0); }));
}

} // namespace
