/*
 * Feeds a wave into a buffer one half at a time. Attach collects the parts, StartStreaming starts
 * the worker and waits on armed_, OnStart ties the events to buffer positions and requests the
 * first fill, and Body then serves the events until it is told to stop. Both OnHalfEntered and
 * Refill write through FillHalf. The lock must allow a thread to take it twice, since SetPosition
 * and OnStart call RequestRefill while holding it. When the worker ends, OnEnd lets go of the
 * buffer, so another run needs a new Attach.
 */
#include "sound/StreamSound.h"

#include "platform/audio/AudioClock.h"
#include "platform/os/Event.h"
#include "sound/SoundBuffer.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<os::CriticalSection>;

// How long the thread waits before it tries a refill again while both
// halves are in use.
constexpr std::uint32_t kBusyRetryMs = 1;

} // namespace

// armed_ lives as long as the object, unlike the events in events_, because OnEnd still sets it
// after closing those.
CStreamSound::CStreamSound() : CWorkerThread(0), armed_(os::Event::Create(true, false)) {}

CStreamSound::~CStreamSound() {
    // Stopped before the lock is taken: Body and OnEnd take the same lock, so a wait for the
    // thread under it could not end.
    Stop(0);
    Lock lock(lock_);
    ReleaseBuffer();
    CloseEvents();
    source_.reset();
}

audio::Result CStreamSound::Attach(std::shared_ptr<audio::Buffer> buffer, std::unique_ptr<CWaveSource>& source) {
    Lock lock(lock_);
    if (buffer_) return kErrAlreadyInitialized;
    if (!buffer || !source) return audio::kErrPointer;
    if (const audio::Result r = source->IsOpen(); audio::Failed(r)) return r;
    // Everything that can fail is gathered in locals first. After an error the object is unchanged
    // and the caller still has the source.
    std::unique_ptr<audio::BufferNotify> notify;
    if (const audio::Result r = buffer->QueryNotify(notify); audio::Failed(r)) return r;
    audio::BufferCaps caps;
    if (const audio::Result r = buffer->GetCaps(caps); audio::Failed(r)) return r;
    audio::WaveFormat format;
    if (const audio::Result r = buffer->GetFormat(format); audio::Failed(r)) return r;
    std::uint32_t dataSize = 0;
    if (const audio::Result r = source->GetSize(dataSize); audio::Failed(r)) return r;
    // A looping fill over no data would never end.
    if (dataSize == 0) return audio::kErrInvalidArg;
    std::array<os::Handle, kEventCount> events;
    for (os::Handle& event : events) {
        event = os::Event::Create(true, false);
        if (!event) return audio::kErrHandle;
    }

    buffer_ = std::move(buffer);
    notify_ = std::move(notify);
    source_ = std::move(source);
    events_ = std::move(events);
    bufferBytes_ = caps.bytes;
    // Half 0 begins at byte 0 and half 1 at half_: for 8000 bytes, at 0 and 4000.
    half_ = caps.bytes / 2;
    blockAlign_ = format.blockAlign;
    bitsPerSample_ = format.bitsPerSample;
    dataSize_ = dataSize;
    endHalf_ = -1;
    return audio::kOk;
}

audio::Result CStreamSound::Detach(std::unique_ptr<CWaveSource>* source) {
    // As in the destructor, the thread goes first and the lock comes after. loop_ is not reset and
    // carries over to the next Attach.
    Stop(0);
    Lock lock(lock_);
    if (source) {
        *source = std::move(source_);
    } else {
        source_.reset();
    }
    ReleaseBuffer();
    CloseEvents();
    return audio::kOk;
}

void CStreamSound::ReleaseBuffer() {
    // The stop comes before the positions are cleared, since they cannot be changed on a playing
    // buffer.
    if (buffer_) (void)buffer_->Stop();
    if (notify_) (void)notify_->SetNotificationPositions({});
    notify_.reset();
    buffer_.reset();
}

void CStreamSound::CloseEvents() {
    for (os::Handle& event : events_) event = os::Handle();
}

audio::Result CStreamSound::SetPosition(std::uint32_t bytes) {
    Lock lock(lock_);
    if (!buffer_) return audio::kErrNotInitialized;
    // With 1000 bytes of data and 4-byte frames, 2503 becomes 503 and then 500 when looping, and
    // 1000 when not. Exactly 1000 is left alone in both cases and takes the branch for the end.
    if (bytes > dataSize_) bytes = loop_ ? bytes % dataSize_ : dataSize_;
    if (blockAlign_) bytes -= bytes % blockAlign_;
    if (bytes >= dataSize_) {
        // The end itself is no offset a source seeks to: seek to the last
        // whole frame and read past it.
        const std::uint32_t last = blockAlign_ && dataSize_ >= blockAlign_ ? dataSize_ - blockAlign_ : dataSize_ - 1;
        if (const audio::Result r = source_->SetPosition(last); audio::Failed(r)) return r;
        // In that example the seek goes to 996 and the 4 bytes read here leave the source at 1000.
        std::vector<std::uint8_t> rest(dataSize_ - last);
        if (const audio::Result r = source_->Read(rest.data(), static_cast<std::uint32_t>(rest.size()), nullptr);
            audio::Failed(r))
            return r;
    } else if (const audio::Result r = source_->SetPosition(bytes); audio::Failed(r)) {
        return r;
    }
    // The mark belonged to data read before the seek.
    endHalf_ = -1;
    return RequestRefill();
}

// This is how far the source has been read, which runs ahead of what is heard because halves are
// filled in advance.
audio::Result CStreamSound::GetSourcePosition(std::uint32_t& bytes) {
    Lock lock(lock_);
    if (!source_) return audio::kErrNotInitialized;
    return source_->GetPosition(bytes);
}

std::int32_t CStreamSound::GetLooping() {
    Lock lock(lock_);
    return loop_;
}

void CStreamSound::SetLooping(std::int32_t loop) {
    Lock lock(lock_);
    // Takes effect at the next fill or half boundary; bytes already in the buffer stay as they
    // are.
    loop_ = loop;
}

audio::Result CStreamSound::RequestRefill() {
    Lock lock(lock_);
    if (!buffer_) return audio::kErrNotInitialized;
    // Only signals; the fill happens on the worker thread. Requests made before it wakes merge
    // into one.
    return os::Event::Set(events_[kRefillEvent]) ? audio::kOk : audio::kErrFail;
}

audio::Result CStreamSound::IsValid() {
    Lock lock(lock_);
    return buffer_ ? audio::kOk : audio::kErrNotInitialized;
}

StreamEvent CStreamSound::LastEvent() {
    Lock lock(lock_);
    return state_;
}

bool CStreamSound::SourceAtEnd() {
    std::uint32_t position = 0;
    // A position that cannot be read counts as not at the end, so the stream goes on.
    return audio::Succeeded(source_->GetPosition(position)) && position >= dataSize_;
}

audio::Result CStreamSound::FillHalf(std::uint32_t half) {
    CSoundBufferLock lock(buffer_);
    if (const audio::Result r = lock.LockRange(half * half_, half_); audio::Failed(r)) return r;
    // The range lies inside the buffer and does not wrap, so a second part is unexpected.
    if (lock.Parts() != 1) return audio::kErrFail;
    std::uint8_t* region = lock.Part(0);
    const std::uint32_t length = lock.Length(0);
    std::uint32_t filled = 0;
    if (loop_) {
        // Around and around; every round reads at least one byte, since the
        // source has data.
        while (filled < length) {
            // With 300 bytes of data and a 1000-byte half, starting at byte 0, full reads give
            // 300, 300, 300 and 100, with three rewinds between them.
            std::uint32_t read = 0;
            if (const audio::Result r = source_->Read(region + filled, length - filled, &read); audio::Failed(r))
                return r;
            filled += read;
            if (filled < length) {
                if (const audio::Result r = source_->SetPosition(0); audio::Failed(r)) return r;
            }
        }
    } else {
        // Only the fill that reaches the end sets the mark. Later fills write nothing but silence
        // and must not move it to their own half.
        const bool wasAtEnd = SourceAtEnd();
        if (const audio::Result r = source_->Read(region, length, &filled); audio::Failed(r)) return r;
        WriteSilence(region + filled, length - filled, bitsPerSample_);
        if (!wasAtEnd && SourceAtEnd()) endHalf_ = static_cast<std::int32_t>(half);
    }
    return lock.Unlock();
}

// Picks a half by the cursors, fills it and moves the play cursor to its start, so that data read
// after a seek is heard without playing out the old data first.
audio::Result CStreamSound::Refill(int& busy) {
    busy = 0;
    std::uint32_t play = 0, write = 0;
    if (const audio::Result r = buffer_->GetCurrentPosition(&play, &write); audio::Failed(r)) return r;
    std::uint32_t chosen = 0;
    // Equal cursors are taken as a buffer at rest, and half 0 is used.
    if (play != write) {
        // The limit of 1 covers an odd size: in 2001 bytes with halves of 1000, byte 2000 would
        // otherwise give half 2.
        const std::uint32_t playHalf = std::min<std::uint32_t>(play / half_, 1);
        // The byte before the write cursor; a write cursor at 0 stands
        // behind the end of the second half.
        const std::uint32_t writeHalf = write == 0 ? 1 : std::min<std::uint32_t>((write - 1) / half_, 1);
        // With halves of 1000, play at 900 and write at 1100 touch both halves, so nothing is
        // written. Play at 100 and write at 300 share half 0, and half 1 is filled.
        if (playHalf != writeHalf) {
            busy = 1;
            return audio::kOk;
        }
        chosen = 1 - playHalf;
    }
    if (const audio::Result r = FillHalf(chosen); audio::Failed(r)) return r;
    return buffer_->SetCurrentPosition(chosen * half_);
}

void CStreamSound::OnHalfEntered(std::uint32_t half) {
    // The cast relies on the first two StreamEvent values being 0 and 1, the same as the halves.
    state_ = static_cast<StreamEvent>(half);
    // The cursor has left the half that holds a finished source's last
    // bytes: everything has been heard. (The half that holds them may be
    // entered first, when the cursor starts in it.)
    if (!loop_ && SourceAtEnd() && endHalf_ != static_cast<std::int32_t>(half)) {
        (void)buffer_->Stop();
        return;
    }
    std::uint32_t play = 0, write = 0;
    if (audio::Failed(buffer_->GetCurrentPosition(&play, &write))) return;
    // The span the device may still read: from the play cursor to the write
    // cursor, taken past the end of the buffer when it has wrapped.
    const std::uint64_t from = play;
    // With 2000 bytes, play at 1900 and write at 300, the span is 1900 to 2300.
    const std::uint64_t to = write < play ? std::uint64_t{write} + bufferBytes_ : write;
    const std::uint32_t other = 1 - half;
    bool overlaps = false;
    // The other half is tested where it lies and again one buffer length on. In that example half
    // 0 is met as 2000 to 3000 and overlaps.
    for (std::uint64_t shift : {std::uint64_t{0}, std::uint64_t{bufferBytes_}}) {
        const std::uint64_t start = std::uint64_t{other} * half_ + shift;
        const std::uint64_t end = start + half_;
        if (from < end && start < to) overlaps = true;
    }
    // An overlap is handed to Refill, which reads the cursors afresh and can be tried again.
    if (overlaps) {
        (void)os::Event::Set(events_[kRefillEvent]);
    } else {
        (void)FillHalf(other);
    }
}

int CStreamSound::StartStreaming() {
    // A signal left from an earlier run would end the wait below at once.
    if (!armed_ || !os::Event::Reset(armed_)) return 0;
    if (!Start(0, 0, nullptr, 1)) return 0;
    // A thread that ends without running OnStart never sets the event: its
    // end counts too.
    std::array<os::Handle, 2> waitList{armed_.Duplicate(), DuplicateThreadHandle()};
    if (os::WaitAny(waitList, os::kInfinite) < 0) return 0;
    // A worker whose OnEnd has run has let go of the buffer, which makes this 0.
    return audio::Succeeded(IsValid()) ? 1 : 0;
}

int CStreamSound::OnStart() {
    watched_.emplace();
    Lock lock(lock_);
    // Whatever happens here, the owner waiting in StartStreaming goes on.
    struct Armed {
        const os::Handle& event;
        ~Armed() { (void)os::Event::Set(event); }
    } armed{armed_};
    if (!buffer_ || !notify_) return 0;
    // Signals from before this run must not be taken for cursor movements.
    for (os::Handle& event : events_) (void)os::Event::Reset(event);
    const audio::NotifyPosition positions[] = {
        {0, events_[kEnteredFirstHalf].Duplicate()},
        {half_, events_[kEnteredSecondHalf].Duplicate()},
        {audio::kNotifyAtStop, events_[kStoppedEvent].Duplicate()},
    };
    // This must be done before the owner plays the buffer.
    if (audio::Failed(notify_->SetNotificationPositions(positions))) return 0;
    return audio::Succeeded(RequestRefill()) ? 1 : 0;
}

int CStreamSound::Body() {
    std::array<os::Handle, kEventCount + 1> waitList;
    {
        Lock lock(lock_);
        // The thread waits without the lock, so it uses duplicates that stay valid when events_ is
        // closed.
        for (std::size_t i = 0; i < kEventCount; ++i) waitList[i] = events_[i].Duplicate();
    }
    // The stop event takes the index after the four buffer events, which is kEventCount.
    waitList[kEventCount] = StopEvent().Duplicate();
    for (;;) {
        const int index = os::WaitAny(waitList, os::kInfinite);
        if (index < 0 || index > static_cast<int>(kEventCount)) return 0;
        const auto which = static_cast<std::size_t>(index);
        bool retryLater = false;
        {
            Lock lock(lock_);
            switch (which) {
            case kEventCount: state_ = StreamEvent::Ending; return 1;
            case kEnteredFirstHalf:
            case kEnteredSecondHalf:
                // The index of the event is also the number of the half.
                OnHalfEntered(static_cast<std::uint32_t>(which));
                (void)os::Event::Reset(waitList[which]);
                break;
            case kStoppedEvent:
                state_ = StreamEvent::Stopped;
                (void)os::Event::Reset(waitList[which]);
                break;
            case kRefillEvent: {
                state_ = StreamEvent::Refill;
                // Cleared before the fill, so that a request made meanwhile
                // is not lost.
                (void)os::Event::Reset(waitList[which]);
                int busy = 0;
                if (audio::Failed(Refill(busy))) return 0;
                if (busy) {
                    (void)os::Event::Set(waitList[which]);
                    // The event is set again so that the next wait returns at once; the flag puts
                    // a pause before it.
                    retryLater = true;
                }
                break;
            }
            default: return 0;
            }
        }
        // Slept outside the lock, so that the owner's calls can get in between tries.
        if (retryLater) os::SleepMs(kBusyRetryMs);
    }
}

void CStreamSound::OnEnd() {
    {
        Lock lock(lock_);
        // source_ is kept, so that Detach can still hand it out.
        ReleaseBuffer();
        CloseEvents();
    }
    // A thread that ended before OnStart ran must not leave its owner
    // waiting.
    (void)os::Event::Set(armed_);
    watched_.reset();
}
