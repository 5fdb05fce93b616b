/*
 * Runs each routine on a detached pthread and represents it by a shared object that the handles
 * and the thread itself both hold, so either may go first. Start passes a heap block to
 * ThreadMain, which waits at the gate, publishes its object in the thread-local slot, runs the
 * routine and then marks the object ended. Two locks divide the state: the sync lock guards the
 * end flag and exit code, the gate mutex only the suspension.
 */
#include "platform/os/Thread.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace os {
namespace {

class ThreadObject final : public WaitableObject {
public:
    explicit ThreadObject(bool suspended) : suspended_(suspended) {}

    bool IsSignalled(SyncClock::time_point) override { return ended_; }

    // With the sync lock held.
    void End(std::uint32_t exitCode) {
        // Both fields change under one hold of the sync lock, so a reader holding it never sees
        // the ended state without its exit code.
        exitCode_ = exitCode;
        ended_ = true;
    }
    std::uint32_t ExitCode() const { return ended_ ? exitCode_ : kThreadStillActive; }

    // The gate a suspended thread waits at before running its routine.
    void WaitUntilResumed() {
        std::unique_lock<std::mutex> lock(gateMutex_);
        // The predicate is tested before sleeping, so a Resume that comes before the thread gets
        // here is not lost.
        gate_.wait(lock, [this] { return !suspended_; });
    }
    void Resume() {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            suspended_ = false;
        }
        gate_.notify_all();
    }

private:
    bool ended_ = false;
    std::uint32_t exitCode_ = kThreadStillActive;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool suspended_;
};

void MarkEnded(ThreadObject& object, std::uint32_t exitCode) {
    {
        auto lock = SyncLock();
        object.End(exitCode);
    }
    // Called after the scope above has released the sync lock, with the new state already in place
    // for the waiters to find.
    NotifyWaiters();
}

// The calling thread's own object. Threads started here fill it before their
// routine runs and empty it when it returns; other threads get one on first
// use, which is signalled when the thread's locals are destroyed at its end.
struct CurrentThreadSlot {
    std::shared_ptr<ThreadObject> object;
    ~CurrentThreadSlot() {
        if (object) MarkEnded(*object, 0);
    }
};

thread_local CurrentThreadSlot t_current;

struct StartBlock {
    std::shared_ptr<ThreadObject> self;
    ThreadProc proc;
    void* param;
};

void* ThreadMain(void* arg) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(arg));
    block->self->WaitUntilResumed();
    t_current.object = block->self;
    const std::uint32_t exitCode = block->proc(block->param);
    // Emptied first, because the slot's destructor would otherwise mark the object ended again,
    // with exit code 0 in place of the routine's.
    t_current.object.reset();
    MarkEnded(*block->self, exitCode);
    return nullptr;
}

// Returns 0 for "keep the default", otherwise the request rounded up to whole pages: with
// 4096-byte pages and an 8 MiB default, 10000000 becomes 2442 pages, 10002432 bytes.
std::size_t StackSizeFor(pthread_attr_t& attr, std::size_t requested) {
    std::size_t standard = 0;
    if (requested == 0 || pthread_attr_getstacksize(&attr, &standard) != 0) return 0;
    if (requested <= standard) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    return (requested + pageSize - 1) / pageSize * pageSize;
}

} // namespace

Handle Thread::Start(ThreadProc proc, void* param, std::size_t stackSize, std::uint32_t flags) {
    if (!proc || ShouldInjectFailure(SyncFailPoint::CreateObject)) return Handle();
    auto object = std::make_shared<ThreadObject>((flags & kCreateSuspended) != 0);
    auto block = std::make_unique<StartBlock>(StartBlock{object, proc, param});

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return Handle();
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (const std::size_t size = StackSizeFor(attr, stackSize)) pthread_attr_setstacksize(&attr, size);
    pthread_t id;
    const int rc = pthread_create(&id, &attr, ThreadMain, block.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return Handle();
    // Until pthread_create succeeds the block stays owned here, so the early returns free it.
    // Release only drops the pointer, which matters as the thread may already have deleted the
    // block.
    block.release(); // the thread owns it now
    return Handle(std::move(object));
}

bool Thread::Resume(const Handle& thread) {
    auto* object = thread.As<ThreadObject>();
    if (!object) return false;
    object->Resume();
    return true;
}

bool Thread::GetExitCode(const Handle& thread, std::uint32_t& exitCode) {
    auto* object = thread.As<ThreadObject>();
    if (!object) return false;
    auto lock = SyncLock();
    exitCode = object->ExitCode();
    return true;
}

Handle Thread::DuplicateCurrent() {
    if (ShouldInjectFailure(SyncFailPoint::DuplicateHandle)) return Handle();
    // The slot keeps its own reference, so later calls on this thread give handles to the same
    // object.
    if (!t_current.object) t_current.object = std::make_shared<ThreadObject>(false);
    return Handle(t_current.object);
}

bool Thread::IsCurrent(const Handle& thread) {
    auto* object = thread.As<ThreadObject>();
    // A thread not started here has an empty slot until its first DuplicateCurrent, and no handle
    // matches it before that.
    return object && object == t_current.object.get();
}

} // namespace os
