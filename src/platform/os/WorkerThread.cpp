#include "platform/os/WorkerThread.h"

#include "platform/os/Event.h"
#include "platform/os/MessageQueue.h"
#include "platform/os/Thread.h"

#include <array>

CWorkerThread::CWorkerThread(int pumpMessages) : pumpMessages_(pumpMessages) {
    stopEvent_ = os::Event::Create(true, false);
    startedEvent_ = os::Event::Create(true, false);
    // Without both events the thread could neither report its start nor be
    // asked to stop: a thread started anyway gets no object and ends at once.
    param_ = stopEvent_ && startedEvent_ ? this : nullptr;
}

CWorkerThread::~CWorkerThread() { Stop(0); }

int CWorkerThread::OnStart() { return 1; }

void CWorkerThread::OnEnd() {}

int CWorkerThread::Body() {
    // The stop event lives as long as the thread, so the wait ends only
    // when it is set.
    (void)os::WaitOne(stopEvent_, os::kInfinite);
    return 1;
}

std::uint32_t CWorkerThread::EntryProc(void* param) {
    auto* self = static_cast<CWorkerThread*>(param);
    if (!self) return 1;
    self->ownHandle_ = os::Thread::DuplicateCurrent();
    if (!self->ownHandle_) return 1;
    if (!self->stopEvent_ || !self->startedEvent_) return 1;
    // Checked just above to exist, so setting it cannot fail.
    (void)os::Event::Set(self->startedEvent_);
    if (os::Event::IsSet(self->stopEvent_)) return 1;
    const int started = self->OnStart();
    const int body = started ? self->Body() : 0;
    self->OnEnd();
    return started && body ? 0 : 1;
}

int CWorkerThread::Start(std::uint32_t creationFlags, std::size_t stackSize, const void* securityAttributes, int wait) {
    (void)securityAttributes;
    if (thread_) return 0;
    thread_ = os::Thread::Start(EntryProc, param_, stackSize, creationFlags);
    if (!thread_) return 0;
    if (wait && (creationFlags & os::Thread::kCreateSuspended) == 0) WaitUntilStartedOrEnded();
    return 1;
}

void CWorkerThread::Stop(int deleteThis) {
    if (stopEvent_ && os::Event::Set(stopEvent_)) {
        if (thread_) {
            WaitUntilStartedOrEnded();
            // The thread makes its own handle before it sets the started
            // event, and both happened before the wait above ended.
            if (ownHandle_) {
                std::array<os::WaitableObject*, 1> end{ownHandle_.Get()};
                WaitFor(end);
                ownHandle_.Close();
            }
        }
    }
    stopEvent_.Close();
    startedEvent_.Close();
    if (deleteThis == 1) delete this;
}

int CWorkerThread::RequestStop() { return os::Event::Set(stopEvent_) ? 1 : 0; }

int CWorkerThread::ResumeThread() { return os::Thread::Resume(thread_) ? 1 : 0; }

os::Handle CWorkerThread::DuplicateThreadHandle() const { return thread_.Duplicate(); }

int CWorkerThread::SetPumpMessages(int pumpMessages) {
    const int old = pumpMessages_;
    pumpMessages_ = pumpMessages;
    return old;
}

void CWorkerThread::WaitUntilStartedOrEnded() const {
    // A thread that ends before it sets the started event (its own handle
    // could not be made, or the events are missing) would leave a wait for
    // the event alone hanging for ever; its end counts as well. A missing
    // started event is never waited on.
    std::array<os::WaitableObject*, 2> objects{};
    std::size_t count = 0;
    if (startedEvent_) objects[count++] = startedEvent_.Get();
    objects[count++] = thread_.Get();
    WaitFor(std::span<os::WaitableObject* const>(objects.data(), count));
}

void CWorkerThread::WaitFor(std::span<os::WaitableObject* const> objects) const {
    if (pumpMessages_ != 1) {
        // The caller's objects outlive the wait; whichever ends it, the
        // caller looks at their states itself.
        (void)os::WaitAnyObject(objects, os::kInfinite);
        return;
    }
    const auto& queue = os::MessageQueue::ForCurrentThread();
    bool quit = false;
    std::uintptr_t quitCode = 0;
    for (;;) {
        const int result = os::WaitForObjectsOrMessage(objects, os::kInfinite);
        if (result != static_cast<int>(objects.size())) break;
        os::Message message;
        while (queue->Peek(message, true)) {
            // The quit message belongs to the main loop: keep it for the
            // loop instead of dropping it here.
            if (message.id == os::kMsgQuit) {
                quit = true;
                quitCode = message.param1;
            } else {
                os::MessageQueue::Dispatch(message);
            }
        }
    }
    // This thread's own queue takes a post as long as the thread runs.
    if (quit) (void)queue->Post(nullptr, os::kMsgQuit, quitCode, 0);
}
