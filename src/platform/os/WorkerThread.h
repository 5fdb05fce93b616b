#pragma once
// CWorkerThread: the base of the program's long-running worker threads (the
// sound engine's thread, the streaming voices' threads).
//
// It adds a start handshake and a stop request to a plain thread: the creator
// can wait until the thread really runs, and can later ask it to stop and
// wait for its end. While the creator waits it can keep dispatching its own
// thread's messages, so that a worker that posts to the creator and waits for
// the answer cannot deadlock.
//
// A derived class must stop the thread in its own destructor (Stop(0)): the
// base destructor stops it too, but by then the derived part, which the
// thread's Body may still be using, is gone.
#include "platform/os/Sync.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CWorkerThread {
public:
    // Creates the stop and started events. When either cannot be created, a
    // started thread ends at once (exit code 1) without calling OnStart.
    explicit CWorkerThread(int pumpMessages = 0);
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs on the new thread before the body; 0 skips the body.
    virtual int OnStart();
    // Runs on the new thread after the body, also when OnStart failed.
    virtual void OnEnd();
    // The thread's work. It must return once the stop event is set; this one
    // waits for that and returns 1.
    virtual int Body();

    // Starts the thread (os::Thread::kCreateSuspended is honoured, a stack
    // size above the system's default too; the security attributes have no
    // meaning here). 0 when the thread cannot be created, or when this
    // object already has one. With wait 1 it returns once the thread has
    // started or has already ended; a suspended thread is not waited for.
    [[nodiscard]] int Start(std::uint32_t creationFlags = 0, std::size_t stackSize = 0,
        const void* securityAttributes = nullptr, int wait = 1);
    // Requests the stop, waits until the thread has ended, closes the events;
    // with deleteThis 1 it then deletes the object. Once stopped, a second
    // Stop only deletes (when asked).
    void Stop(int deleteThis);
    // Sets the stop event; 0 when it does not exist.
    [[nodiscard]] int RequestStop();
    // Lets a thread started suspended run; 0 when there is no thread.
    [[nodiscard]] int ResumeThread();
    // A new handle for the thread, or an empty one when there is no thread or
    // duplication fails; the caller closes it.
    os::Handle DuplicateThreadHandle() const;
    // Stores the flag and returns the old one.
    int SetPumpMessages(int pumpMessages);

protected:
    // The event a body watches to know when to return (empty once stopped).
    const os::Handle& StopEvent() const { return stopEvent_; }

    // The entry of every worker thread; its parameter is the object, or null
    // when the events are missing.
    static std::uint32_t EntryProc(void* param);

private:
    // Waits until any of the objects is signalled, dispatching the calling
    // thread's messages meanwhile when pump messages is 1.
    void WaitFor(std::span<os::WaitableObject* const> objects) const;
    // Waits until the thread has set the started event, or has ended.
    void WaitUntilStartedOrEnded() const;

    // The thread's handle, held from Start to destruction.
    os::Handle thread_;
    void* param_ = nullptr;

    int pumpMessages_;
    // The thread's own handle on itself, made by the thread when it starts;
    // empty before and after.
    os::Handle ownHandle_;
    os::Handle stopEvent_;    // manual reset, initially clear: asks the thread to end
    os::Handle startedEvent_; // manual reset, initially clear: set once the thread runs
};
