/*
 * Runs a worker thread for each stream that has been started and steers it by a handshake of one
 * command and one reply. SourceFilter::Pause starts the workers through Active and then sends them
 * Pause; Stop ends them through Inactive. CallWorker places a command and blocks until ThreadProc
 * or the stream's own processing loop calls Reply. The allocator has a lock of its own, apart from
 * the command lock, so a decommit can free a worker that is waiting for the buffer.
 */
#include "platform/media/SourceStream.h"

#include "platform/media/ComObject.h"

namespace media {

// --- the one-buffer allocator ---

Result OneBufferAllocator::SetProperties(const AllocatorProperties& request, AllocatorProperties& granted) {
    std::lock_guard lock(mutex_);
    if (committed_) return kErrWrongState;
    if (request.bufferSize <= 0 || request.buffers <= 0) return kErrInvalidArg;
    props_ = request;
    // Whatever count is asked for, one buffer is granted: a request for 4 buffers of 1000 bytes
    // yields 1 of 1000.
    props_.buffers = 1;
    granted = props_;
    return kOk;
}

Result OneBufferAllocator::Commit() {
    std::lock_guard lock(mutex_);
    // The default properties hold zero buffers, so a commit before a successful SetProperties
    // fails here.
    if (props_.buffers != 1 || props_.bufferSize <= 0) return kErrWrongState;
    if (committed_) return kOk;
    try {
        sample_.buffer.assign(size_t(props_.bufferSize), 0);
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    committed_ = true;
    out_ = false;
    return kOk;
}

void OneBufferAllocator::Decommit() {
    {
        std::lock_guard lock(mutex_);
        committed_ = false;
    }
    freed_.notify_all();
}

Result OneBufferAllocator::GetBuffer(StreamSample*& out) {
    out = nullptr;
    std::unique_lock lock(mutex_);
    // A decommit ends this wait as well as a release does, so committed_ is checked again before
    // the buffer is handed out.
    freed_.wait(lock, [&] { return !committed_ || !out_; });
    if (!committed_) return kErrWrongState;
    out_ = true;
    // Starts at the full size, and the old bytes stay in place; a stream that writes less has to
    // lower it.
    sample_.dataLength = sample_.buffer.size();
    sample_.start = sample_.stop = 0;
    sample_.syncPoint = false;
    out = &sample_;
    return kOk;
}

void OneBufferAllocator::ReleaseBuffer(StreamSample* sample) {
    if (sample != &sample_) return;
    {
        std::lock_guard lock(mutex_);
        out_ = false;
    }
    freed_.notify_all();
}

// --- the stream ---

SourceStream::SourceStream(SourceFilter& filter, std::string name)
    : OutputPin(filter, std::move(name)), filter_(filter) {}

SourceStream::~SourceStream() {
    // A filter that is destroyed running stops its workers first; this is
    // the last guard.
    if (worker_.joinable()) {
        allocator_.Decommit();
        (void)CallWorker(StreamCommand::Stop);
        (void)CallWorker(StreamCommand::Exit);
        worker_.join();
    }
}

std::vector<MediaType> SourceStream::MediaTypes() const {
    auto* self = const_cast<SourceStream*>(this); // the pin's calls are not const
    std::vector<MediaType> types;
    for (int32_t position = 0;; ++position) {
        MediaType type;
        // Any result but kOk ends the list, while a rejected type is only skipped: of three types
        // with the second rejected, the first and third are returned.
        if (self->GetMediaType(position, type) != kOk) break;
        if (Succeeded(self->CheckMediaType(type))) types.push_back(std::move(type));
    }
    return types;
}

Result SourceStream::Active() {
    if (worker_.joinable()) return kFalse;
    if (!ConnectedTo()) return kErrNotConnected;
    AllocatorProperties request;
    Result r = DecideBufferSize(&allocator_, &request);
    if (Failed(r)) return r;
    r = allocator_.Commit();
    if (Failed(r)) return r;
    {
        std::lock_guard lock(commandMutex_);
        // Both slots are emptied before the thread exists, so the new worker cannot act on a
        // command left from an earlier run.
        command_.reset();
        reply_.reset();
    }
    worker_ = std::thread([this] { ThreadProc(); });
    r = CallWorker(StreamCommand::Init);
    // A worker whose Init failed still waits for commands, so it must be told to exit before the
    // join can return.
    if (Failed(r)) {
        (void)CallWorker(StreamCommand::Exit);
        worker_.join();
        allocator_.Decommit();
    }
    return r;
}

Result SourceStream::Inactive() {
    if (!worker_.joinable()) return kFalse;
    // A waiting GetDeliveryBuffer gives up, then the loop sees the stop.
    allocator_.Decommit();
    const Result r = CallWorker(StreamCommand::Stop);
    (void)CallWorker(StreamCommand::Exit);
    worker_.join();
    return r;
}

Result SourceStream::CallWorker(StreamCommand command) {
    std::unique_lock lock(commandMutex_);
    if (!worker_.joinable()) return kErrWrongState;
    command_ = command;
    // Drops any older reply, so that the wait ends only on an answer given after this command. The
    // wait releases commandMutex_, which the worker needs to read the command and to reply.
    reply_.reset();
    commandArrived_.notify_all();
    replied_.wait(lock, [&] { return reply_.has_value(); });
    const Result r = *reply_;
    reply_.reset();
    return r;
}

// The command stays in its slot until Reply clears it. A loop that sees Stop can therefore return
// without answering, and ThreadProc then finds the same Stop and replies.
bool SourceStream::CheckRequest(StreamCommand& command) {
    std::lock_guard lock(commandMutex_);
    if (!command_) return false;
    command = *command_;
    return true;
}

void SourceStream::Reply(Result result) {
    {
        std::lock_guard lock(commandMutex_);
        command_.reset();
        reply_ = result;
    }
    replied_.notify_all();
}

Result SourceStream::GetDeliveryBuffer(StreamSample*& out) { return allocator_.GetBuffer(out); }

void SourceStream::ReleaseSample(StreamSample* sample) { allocator_.ReleaseBuffer(sample); }

Result SourceStream::DeliverSample(const StreamSample& sample) {
    // A dataLength of 1200 on a buffer of 1000 bytes passes 1000. The span views the buffer
    // itself, so the sample must not be released before Deliver returns.
    const size_t length = std::min(sample.dataLength, sample.buffer.size());
    return Deliver(MediaSample{std::span<const uint8_t>(sample.buffer.data(), length), sample.start, sample.stop});
}

void SourceStream::NotifyEvent(EventCode code, int64_t param) {
    if (GraphSite* site = filter_.Site()) site->PostEvent(code, param);
}

void SourceStream::ThreadProc() {
    bool created = false;
    for (;;) {
        StreamCommand command;
        {
            std::unique_lock lock(commandMutex_);
            commandArrived_.wait(lock, [&] { return command_.has_value(); });
            command = *command_;
        }
        switch (command) {
        case StreamCommand::Init: {
            const Result r = OnThreadCreate();
            created = Succeeded(r);
            Reply(r);
            break;
        }
        case StreamCommand::Pause:
        case StreamCommand::Run:
            // Answers before the loop starts, because the caller is blocked in CallWorker and
            // would otherwise wait for as long as the loop runs.
            Reply(kOk);
            // The loop's end (its result included) stays between it and the
            // graph's events; the worker waits for the next command.
            (void)DoBufferProcessingLoop();
            break;
        case StreamCommand::Stop: Reply(kOk); break;
        case StreamCommand::Exit:
            if (created) (void)OnThreadDestroy();
            Reply(kOk);
            return;
        }
    }
}

// --- the filter ---

std::vector<Pin*> SourceFilter::Pins() { return std::vector<Pin*>(streams_.begin(), streams_.end()); }

Result SourceFilter::Pause() {
    std::unique_lock lock(stateLock_);
    if (State() == FilterState::Stopped) {
        for (SourceStream* s : streams_) {
            if (!s->ConnectedTo()) continue;
            const Result r = s->Active();
            if (Failed(r)) return r;
        }
    }
    SetState(FilterState::Paused);
    // CallWorker blocks until the worker answers, and a worker that wants the state lock first
    // could not answer while it is held here.
    lock.unlock();
    for (SourceStream* s : streams_)
        if (s->ConnectedTo()) (void)s->CallWorker(StreamCommand::Pause);
    return kOk;
}

Result SourceFilter::Run(RefTime) {
    if (State() == FilterState::Stopped) {
        const Result r = Pause();
        if (Failed(r)) return r;
    }
    // The workers push from the pause on; running changes nothing for them.
    SetState(FilterState::Running);
    return kOk;
}

Result SourceFilter::Stop() {
    {
        std::lock_guard lock(stateLock_);
        SetState(FilterState::Stopped);
    }
    // Not under the state lock: the workers may take it before they see
    // the stop.
    for (SourceStream* s : streams_) (void)s->Inactive();
    return kOk;
}

} // namespace media
