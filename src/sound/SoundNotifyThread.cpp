/*
 * Runs a worker thread that waits for a sound buffer to reach chosen byte offsets, queues the
 * offsets reached and signals the client's event. Attach binds a buffer and starts the thread the
 * first time; SetPositions, which needs that thread, stores the offsets, marks them dirty and
 * wakes it. The thread then hands duplicates of the events to the buffer and waits on them, and
 * the client collects offsets with PopNotification. One lock guards the shared state, and the
 * thread gives it up while it waits.
 */
#include "sound/SoundNotifyThread.h"

#include "platform/audio/AudioClock.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"

#include <algorithm>
#include <mutex>
#include <new>

CSoundNotifyThread::CSoundNotifyThread() : CWorkerThread(0) {}

CSoundNotifyThread::~CSoundNotifyThread() {
    // Stop comes before the lock is taken, because RunOnce needs the same lock to get through its
    // pass.
    Stop(0);
    // A thread stopped before it ran its body never took the place announced
    // for it.
    if (announced_ && !bodyRan_.load()) audio::WithdrawSoundThread();
    std::lock_guard<os::CriticalSection> lock(lock_);
    (void)Reset(false); // teardown: a buffer that does not stop is let go all the same
    wakeEvent_.Close();
    notify_.reset();
    buffer_.reset();
}

// Stops the buffer and drops the client event, the positions and any offsets not yet collected,
// even when the stop fails. The caller holds the lock and sets dirty_ afterwards, so that the
// thread stops waiting on the old events.
audio::Result CSoundNotifyThread::Reset(bool reportErrors) {
    audio::Result result = audio::kOk;
    if (buffer_) {
        const audio::Result stopped = buffer_->Stop();
        if (reportErrors && audio::Failed(stopped)) result = stopped;
    }
    clientEvent_.Close();
    positions_.clear();
    reached_.clear();
    return result;
}

audio::Result CSoundNotifyThread::Attach(std::shared_ptr<audio::Buffer> buffer) {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!buffer) return audio::kErrPointer;
    std::unique_ptr<audio::BufferNotify> notify;
    // Asked for before anything changes, so a buffer that offers no notification leaves the
    // present one attached and playing.
    if (const audio::Result r = buffer->QueryNotify(notify); audio::Failed(r)) return r;
    if (running_) {
        if (const audio::Result r = Reset(true); audio::Failed(r)) return r;
        buffer_ = std::move(buffer);
        notify_ = std::move(notify);
        dirty_ = 1;
        (void)os::Event::Set(wakeEvent_); // our own manual-reset event: setting it cannot fail
        return audio::kOk;
    }
    if (!wakeEvent_) wakeEvent_ = os::Event::Create(true, false);
    if (!wakeEvent_) return audio::kErrFail;
    audio::AnnounceSoundThread();
    // Created suspended and resumed only once running_ and dirty_ are set, since RunOnce ends the
    // thread when it finds running_ clear.
    if (!Start(os::Thread::kCreateSuspended, 0, nullptr, 0)) {
        audio::WithdrawSoundThread();
        return audio::kErrFail;
    }
    announced_ = true;
    buffer_ = std::move(buffer);
    notify_ = std::move(notify);
    dirty_ = 1;
    running_ = 1;
    (void)ResumeThread(); // the thread was made just above
    return audio::kOk;
}

audio::Result CSoundNotifyThread::SetPositions(
    const os::Handle& clientEvent, const std::uint32_t* offsets, std::uint32_t count) {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!clientEvent) return audio::kErrHandle;
    if (!offsets) return audio::kErrPointer;
    if (count == 0 || count > kMaxPositions) return audio::kErrInvalidArg;
    if (!running_) return audio::kErrPending;
    if (!buffer_ || !notify_) return audio::kErrNoInterface;
    // This stops the buffer, and nothing here plays it again; that is left to the client.
    if (const audio::Result r = Reset(true); audio::Failed(r)) return r;
    // The client keeps its own handle: Reset closes only this duplicate.
    clientEvent_ = clientEvent.Duplicate();
    if (!clientEvent_) return audio::kErrFail;
    for (std::uint32_t i = 0; i < count; ++i) {
        Position position;
        position.offset = offsets[i];
        // Manual-reset, so a position passed while the thread is busy stays set until RunOnce
        // queues it.
        position.event = os::Event::Create(true, false);
        if (!position.event) return audio::kErrFail;
        positions_.push_back(std::move(position));
    }
    dirty_ = 1;
    (void)os::Event::Set(wakeEvent_); // our own manual-reset event: setting it cannot fail
    return audio::kOk;
}

// Gives the caller its own copy of the offsets. With no positions the count is 0, the result
// kFalse, and the caller's pointer is left as it was.
audio::Result CSoundNotifyThread::GetPositions(std::uint32_t& count, std::unique_ptr<std::uint32_t[]>* offsets) const {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!offsets) return audio::kErrPointer;
    count = static_cast<std::uint32_t>(positions_.size());
    if (count == 0) return audio::kFalse;
    std::unique_ptr<std::uint32_t[]> copy(new (std::nothrow) std::uint32_t[count]);
    if (!copy) return audio::kErrOutOfMemory;
    for (std::uint32_t i = 0; i < count; ++i) copy[i] = positions_[i].offset;
    *offsets = std::move(copy);
    return audio::kOk;
}

// Hands out the oldest offset first. One signal of the client event may stand for several offsets,
// so a client pops until kFalse; the result, not the value 0, tells an empty queue from a position
// at offset 0.
audio::Result CSoundNotifyThread::PopNotification(std::uint32_t* offset) {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!offset) return audio::kErrPointer;
    if (reached_.empty()) {
        *offset = 0;
        return audio::kFalse;
    }
    *offset = reached_.front();
    reached_.pop_front();
    return audio::kOk;
}

audio::Result CSoundNotifyThread::GetEvent(os::Handle& event) const {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!running_) return audio::kErrPending;
    if (!clientEvent_) return audio::kErrHandle;
    event = clientEvent_.Duplicate();
    return event ? audio::kOk : audio::kErrFail;
}

audio::Result CSoundNotifyThread::GetBuffer(std::shared_ptr<audio::Buffer>* buffer) const {
    std::lock_guard<os::CriticalSection> lock(lock_);
    if (!buffer) return audio::kErrPointer;
    if (!buffer_) return audio::kErrNoInterface;
    *buffer = buffer_;
    return audio::kOk;
}

// Reports kErrAccessDenied from a change of buffer or positions until the thread has passed the
// new set to the buffer.
audio::Result CSoundNotifyThread::ArePositionsArmed() const {
    std::lock_guard<os::CriticalSection> lock(lock_);
    return dirty_ ? audio::kErrAccessDenied : audio::kOk;
}

audio::Result CSoundNotifyThread::IsRunning() const {
    std::lock_guard<os::CriticalSection> lock(lock_);
    return running_ ? audio::kOk : audio::kErrAccessDenied;
}

// RunOnce gives 1 to go on, 0 for the stop event and -1 for a failure; the thread's result is 1
// only after a stop.
int CSoundNotifyThread::Body() {
    audio::SoundThreadScope idleWatch;
    bodyRan_.store(true);
    std::vector<audio::NotifyPosition> armed;
    std::vector<os::WaitableObject*> waitList;
    int step = 1;
    while (step == 1) step = RunOnce(armed, waitList);
    return step == 0 ? 1 : 0;
}

int CSoundNotifyThread::RunOnce(std::vector<audio::NotifyPosition>& armed, std::vector<os::WaitableObject*>& waitList) {
    {
        std::lock_guard<os::CriticalSection> lock(lock_);
        if (!running_) return -1;
        if (dirty_) {
            std::vector<audio::NotifyPosition> fresh;
            fresh.reserve(positions_.size());
            for (const Position& position : positions_) {
                audio::NotifyPosition copy;
                copy.offset = position.offset;
                // The wait runs without the lock, while Reset may close the events in positions_;
                // the duplicates keep the thread's own handles valid.
                copy.event = position.event.Duplicate();
                if (!copy.event) return -1;
                fresh.push_back(std::move(copy));
            }
            for (const audio::NotifyPosition& position : fresh) (void)os::Event::Reset(position.event); // ours
            (void)os::Event::Reset(wakeEvent_);                                                         // ours
            // The order gives the wait's index its meaning: with 3 positions, 0 to 2 are
            // positions, 3 is the wake event and 4 the stop event.
            waitList.clear();
            for (const audio::NotifyPosition& position : fresh) waitList.push_back(position.event.Get());
            waitList.push_back(wakeEvent_.Get());
            waitList.push_back(StopEvent().Get());
            if (!fresh.empty() && audio::Failed(notify_->SetNotificationPositions(fresh))) return -1;
            armed = std::move(fresh);
            dirty_ = 0;
        }
    }
    const int index = os::WaitAnyObject(waitList, os::kInfinite);
    if (index < 0) return -1;
    const std::size_t count = armed.size();
    const auto which = static_cast<std::size_t>(index);
    if (which == count + 1) return 0;
    std::lock_guard<os::CriticalSection> lock(lock_);
    // dirty_ carries the request, so resetting the event loses nothing: the next pass rebuilds the
    // list.
    if (which == count) {
        (void)os::Event::Reset(wakeEvent_); // ours
        return 1;
    }
    // The cursor may have passed several positions before this thread woke;
    // they are queued in the order it passed them: the one furthest behind
    // the cursor first.
    std::vector<std::size_t> passed;
    // The wait names just one event, so the others are checked too.
    for (std::size_t i = 0; i < count; ++i)
        if (i == which || os::Event::IsSet(armed[i].event)) passed.push_back(i);
    std::uint32_t cursor = 0;
    audio::BufferCaps caps;
    if (buffer_ && audio::Succeeded(buffer_->GetCurrentPosition(&cursor, nullptr)) &&
        audio::Succeeded(buffer_->GetCaps(caps)) && caps.bytes > 0) {
        // Bytes the cursor has travelled since the position, less one, across the buffer's wrap.
        // With 1000 bytes and the cursor at 100, offset 900 gives 199 and offset 50 gives 49, so
        // 900 is queued first. An offset equal to the cursor gives 999, a full lap behind.
        const auto behind = [&](std::size_t i) -> std::uint64_t {
            const std::uint32_t offset = armed[i].offset;
            if (offset >= caps.bytes) return 0; // the stop position: passed last
            return (std::uint64_t{cursor} + caps.bytes - offset - 1) % caps.bytes;
        };
        // Stable, so positions equally far behind keep their list order; if the cursor or size
        // can't be read, the whole list keeps it.
        std::stable_sort(
            passed.begin(), passed.end(), [&](std::size_t a, std::size_t b) { return behind(a) > behind(b); });
    }
    for (const std::size_t i : passed) {
        (void)os::Event::Reset(armed[i].event); // ours
        reached_.push_back(armed[i].offset);
    }
    (void)os::Event::Set(clientEvent_); // a client event closed by a reset is simply not set
    return 1;
}
