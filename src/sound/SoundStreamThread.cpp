#include "sound/SoundStreamThread.h"

#include "platform/os/Event.h"
#include "platform/os/WaitableTimer.h"
#include "sound/SoundBuffer.h"
#include "sound/StreamSound.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <numeric>

namespace {

using Lock = std::lock_guard<os::CriticalSection>;

// 100-nanosecond units per second and per millisecond.
constexpr std::int64_t kDueUnitsPerSecond = 10'000'000;
constexpr std::int64_t kDueUnitsPerMs = 10'000;
// How far a cancelled timer is set ahead first, so that it is no longer
// signalled: 100 seconds.
constexpr std::uint32_t kCancelAheadMs = 100'000;
// Three quarters of a second of data.
constexpr std::uint32_t kMinimumQuarters = 3;
constexpr std::uint32_t kQuartersPerSecond = 4;

} // namespace

std::uint32_t StreamBufferSize(std::uint32_t requestedBytes, std::uint32_t avgBytesPerSec, std::uint16_t blockAlign) {
    if (blockAlign == 0) return 0;
    const std::uint64_t minimum = std::uint64_t{kMinimumQuarters} * avgBytesPerSec / kQuartersPerSecond;
    const std::uint64_t bytes = std::max<std::uint64_t>(requestedBytes, minimum);
    const std::uint64_t grain = std::lcm(std::uint64_t{kStreamSegments}, std::uint64_t{blockAlign});
    const std::uint64_t rounded = bytes - bytes % grain;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(rounded, audio::kMaxBufferBytes - audio::kMaxBufferBytes % grain));
}

CSoundStreamThread::CSoundStreamThread() : CWorkerThread(0) {}

CSoundStreamThread::~CSoundStreamThread() { Close(nullptr); }

// --- the voice's side ---

audio::Result CSoundStreamThread::Attach(std::shared_ptr<audio::Buffer> buffer, std::unique_ptr<CWaveSource>& source) {
    if (!buffer || !source) return audio::kErrPointer;
    if (const audio::Result r = source->IsOpen(); audio::Failed(r)) return r;
    audio::BufferCaps caps;
    if (const audio::Result r = buffer->GetCaps(caps); audio::Failed(r)) return r;
    audio::WaveFormat format;
    if (const audio::Result r = buffer->GetFormat(format); audio::Failed(r)) return r;
    std::uint32_t length = 0;
    if (const audio::Result r = source->GetSize(length); audio::Failed(r)) return r;
    std::uint32_t position = 0;
    if (const audio::Result r = source->GetPosition(position); audio::Failed(r)) return r;
    // Every segment must hold at least one whole sample frame.
    if (format.blockAlign == 0 || caps.bytes / kStreamSegments < format.blockAlign) return audio::kErrInvalidArg;
    os::Handle timer = audio::CreateAudioTimer(true);
    os::Handle event = os::Event::Create(true, false);
    if (!timer || !event) return audio::kErrHandle;

    Lock lock(lock_);
    if (buffer_ || ended_.load()) return kErrAlreadyInitialized;
    source_ = std::move(source);
    buffer_ = std::move(buffer);
    timer_ = std::move(timer);
    commandEvent_ = std::move(event);
    segmentBytes_ = caps.bytes / kStreamSegments;
    blockAlign_ = format.blockAlign;
    bitsPerSample_ = format.bitsPerSample;
    samplesPerSec_ = format.samplesPerSec;
    dataLength_ = length;
    commands_.clear();
    nextSegment_ = 0;
    endSegment_ = kNoEndSegment;
    playing_ = 0;
    looping_ = 0;
    readPosition_.store(position);
    return audio::kOk;
}

int CSoundStreamThread::StartStreaming() {
    audio::AnnounceSoundThread();
    announced_ = true;
    // Commands posted from now on are waited for on the manual clock; those
    // posted before run once the thread does.
    started_.store(true);
    if (!Start(0, 0, nullptr, 1)) {
        audio::WithdrawSoundThread();
        announced_ = false;
        ended_.store(true, std::memory_order_release);
        return 0;
    }
    return 1;
}

audio::Result CSoundStreamThread::PostCommand(StreamCommandCode code, std::uint32_t value, std::uint32_t flags) {
    std::uint64_t ticket = 0;
    {
        Lock lock(lock_);
        if (!buffer_) return audio::kErrNotInitialized;
        commands_.push_back(StreamCommand{static_cast<std::uint32_t>(code), value, flags});
        ticket = ++commandsPosted_;
        if (!os::Event::Set(commandEvent_)) return audio::kErrFail;
    }
    if (audio::AudioClockIsManual() && started_.load()) {
        std::unique_lock<std::mutex> ran(ranMutex_);
        ranChanged_.wait(ran, [&] { return commandsRun_ >= ticket || HasEnded(); });
    }
    return audio::kOk;
}

void CSoundStreamThread::CountCommandRun() {
    {
        std::lock_guard<std::mutex> ran(ranMutex_);
        ++commandsRun_;
    }
    ranChanged_.notify_all();
}

void CSoundStreamThread::Close(std::unique_ptr<CWaveSource>* source) {
    Stop(0);
    // A thread that was announced but ended before it took its watch (a
    // stop requested before it ran) must not leave the idle wait counting
    // on it.
    if (announced_ && !scopeTaken_.load()) audio::WithdrawSoundThread();
    announced_ = false;
    Lock lock(lock_);
    if (source) {
        *source = std::move(source_);
    } else {
        source_.reset();
    }
    ReleaseLocked();
}

void CSoundStreamThread::ReleaseLocked() {
    if (buffer_) (void)buffer_->Stop();
    buffer_.reset();
    if (timer_) (void)os::WaitableTimer::Cancel(timer_);
    timer_.Close();
    commandEvent_.Close();
    commands_.clear();
}

audio::Result CSoundStreamThread::ReadFrequency(std::uint32_t& hz) {
    Lock lock(lock_);
    if (!buffer_) return audio::kErrNotInitialized;
    return buffer_->GetFrequency(hz);
}

audio::Result CSoundStreamThread::ReadLength(std::uint32_t& bytes) {
    Lock lock(lock_);
    if (!buffer_) return audio::kErrNotInitialized;
    bytes = dataLength_;
    return audio::kOk;
}

audio::Result CSoundStreamThread::ReadPosition(std::uint32_t& bytes) {
    Lock lock(lock_);
    if (!buffer_) return audio::kErrNotInitialized;
    bytes = readPosition_.load();
    return audio::kOk;
}

audio::Result CSoundStreamThread::PlayTimeOf(std::uint32_t bytes, std::int64_t& dueTime) {
    std::uint32_t hz = 0;
    if (const audio::Result r = buffer_->GetFrequency(hz); audio::Failed(r)) return r;
    if (hz == audio::kOriginalFrequency) hz = samplesPerSec_;
    const std::int64_t bytesPerSecond = std::int64_t{blockAlign_} * hz;
    dueTime = kShortestDueTime;
    if (bytes == 0 || bytesPerSecond == 0) return audio::kOk;
    dueTime = std::min(kShortestDueTime, -(std::int64_t{bytes} * kDueUnitsPerSecond) / bytesPerSecond);
    return audio::kOk;
}

// --- the thread ---

int CSoundStreamThread::OnStart() {
    watched_.emplace();
    scopeTaken_.store(true);
    Lock lock(lock_);
    if (!buffer_) return 0;
    const bool stopped = audio::Succeeded(buffer_->Stop());
    const bool cancelled = audio::Succeeded(CancelTimer());
    // Commands the voice posted before the thread got here (its creator
    // goes on once the thread runs, not once it has started streaming) are
    // kept, and their event with them.
    const bool reset = !commands_.empty() || os::Event::Reset(commandEvent_);
    return stopped && cancelled && reset ? 1 : 0;
}

void CSoundStreamThread::OnEnd() {
    {
        Lock lock(lock_);
        ReleaseLocked();
        playing_ = 0;
    }
    {
        // A poster waiting for its command is let go.
        std::lock_guard<std::mutex> ran(ranMutex_);
        ended_.store(true, std::memory_order_release);
    }
    ranChanged_.notify_all();
    watched_.reset();
}

int CSoundStreamThread::Body() {
    std::array<os::Handle, 3> waitList;
    {
        Lock lock(lock_);
        waitList[0] = timer_.Duplicate();
        waitList[1] = commandEvent_.Duplicate();
    }
    waitList[2] = StopEvent().Duplicate();
    for (;;) {
        switch (os::WaitAny(waitList, os::kInfinite)) {
        case 0: {
            const audio::Result r = CheckRefill();
            if (audio::Failed(r)) return 0;
            if (r == audio::kFalse) {
                // The data has been heard. The timer is cancelled in any
                // case: a signalled timer left alone would wake the thread
                // for ever.
                if (audio::Succeeded(buffer_->Stop())) playing_ = 0;
                (void)CancelTimer();
                playHeardToEnd_.store(playsRun_, std::memory_order_release);
            } else if (audio::Failed(ArmTimer())) {
                // Without the rate there is no next due time; a Play or a
                // frequency change arms the timer again.
                (void)CancelTimer();
            }
            break;
        }
        case 1:
            for (;;) {
                StreamCommand command;
                {
                    Lock lock(lock_);
                    if (commands_.empty()) {
                        // Reset while the lock is held: a command posted
                        // meanwhile sets the event again after this.
                        (void)os::Event::Reset(commandEvent_);
                        break;
                    }
                    command = commands_.front();
                    commands_.pop_front();
                }
                const audio::Result r = RunCommand(command);
                CountCommandRun();
                if (audio::Failed(r)) return 0;
            }
            break;
        case 2: return 1;
        default: return 0;
        }
    }
}

audio::Result CSoundStreamThread::RunCommand(const StreamCommand& command) {
    switch (static_cast<StreamCommandCode>(command.code)) {
    case StreamCommandCode::Play: {
        ++playsRun_;
        if (const audio::Result r = buffer_->Stop(); audio::Failed(r)) return r;
        playing_ = 0;
        if (const audio::Result r = PrimeBuffer(); audio::Failed(r)) return r;
        if (const audio::Result r = buffer_->Play(command.value, command.flags | audio::kPlayLooping); audio::Failed(r))
            return r;
        playing_ = 1;
        return ArmTimer();
    }
    case StreamCommandCode::Stop: {
        if (const audio::Result r = buffer_->Stop(); audio::Failed(r)) return r;
        playing_ = 0;
        return CancelTimer();
    }
    case StreamCommandCode::SetPosition: {
        if (const audio::Result r = SetSourcePosition(command.value); audio::Failed(r)) return r;
        if (!playing_) return audio::kOk;
        // The segment under the cursor finishes with what it holds; the one
        // after it plays from the new position.
        std::uint32_t cursor = 0;
        if (const audio::Result r = buffer_->GetCurrentPosition(&cursor, nullptr); audio::Failed(r)) return r;
        const std::uint32_t under = std::min(cursor / segmentBytes_, kStreamSegments - 1);
        return FillSegment((under + 1) % kStreamSegments);
    }
    case StreamCommandCode::SetFrequency:
        // A refused rate leaves the stream as it was.
        if (audio::Succeeded(buffer_->SetFrequency(command.value)) && playing_) {
            // The next check and the timer's period follow the new rate.
            (void)ArmTimerIn(kFrequencyChangeDueTime);
        }
        return audio::kOk;
    case StreamCommandCode::SetLooping: {
        const std::uint32_t flag = command.value ? 1 : 0;
        if (flag == looping_) return audio::kOk;
        looping_ = flag;
        // A stream that ran out goes on around its data.
        if (looping_) endSegment_ = kNoEndSegment;
        return audio::kOk;
    }
    }
    return audio::kErrFail;
}

audio::Result CSoundStreamThread::SetSourcePosition(std::uint32_t bytes) {
    if (dataLength_ == 0) return audio::kErrFail;
    if (bytes >= dataLength_) {
        if (!looping_) {
            // At or past the end of data that does not loop: nothing is left
            // to hear. The source has no offset at its end to seek to, so the
            // last frame is sought and read past.
            const std::uint32_t last = dataLength_ - std::min<std::uint32_t>(dataLength_, blockAlign_);
            if (const audio::Result r = source_->SetPosition(last); audio::Failed(r)) return r;
            std::array<std::uint8_t, 64> rest{};
            std::uint32_t left = dataLength_ - last;
            while (left > 0) {
                std::uint32_t read = 0;
                const std::uint32_t want = std::min<std::uint32_t>(left, rest.size());
                if (const audio::Result r = source_->Read(rest.data(), want, &read); audio::Failed(r)) return r;
                if (read == 0) break;
                left -= read;
            }
            PublishPosition();
            return audio::kOk;
        }
        // Looping wraps, the length itself included.
        bytes %= dataLength_;
    }
    bytes -= bytes % blockAlign_;
    if (const audio::Result r = source_->SetPosition(bytes); audio::Failed(r)) return r;
    PublishPosition();
    return audio::kOk;
}

void CSoundStreamThread::PublishPosition() {
    std::uint32_t position = 0;
    if (audio::Succeeded(source_->GetPosition(position))) readPosition_.store(position);
}

audio::Result CSoundStreamThread::ReadData(std::uint8_t* region, std::uint32_t length, std::uint32_t& filled) {
    filled = 0;
    bool rewound = false;
    while (filled < length) {
        std::uint32_t read = 0;
        if (const audio::Result r = source_->Read(region + filled, length - filled, &read); audio::Failed(r)) return r;
        filled += read;
        if (filled == length || !looping_) break;
        if (read > 0) {
            rewound = false;
            continue; // read on at the present position
        }
        // A looping source that gives nothing even from its start would
        // never fill the region.
        if (rewound) return audio::kErrFail;
        if (const audio::Result r = source_->SetPosition(0); audio::Failed(r)) return r;
        rewound = true;
    }
    PublishPosition();
    return audio::kOk;
}

audio::Result CSoundStreamThread::PrimeBuffer() {
    if (const audio::Result r = buffer_->SetCurrentPosition(0); audio::Failed(r)) return r;
    CSoundBufferLock lock(buffer_);
    if (const audio::Result r = lock.LockAll(); audio::Failed(r)) return r;
    if (lock.Parts() != 1) return audio::kErrFail;
    std::uint8_t* region = lock.Part(0);
    const std::uint32_t length = lock.Length(0);
    std::uint32_t filled = 0;
    if (const audio::Result r = ReadData(region, length, filled); audio::Failed(r)) return r;
    if (filled == length) {
        nextSegment_ = 0;
        endSegment_ = kNoEndSegment;
    } else if (filled == 0) {
        // Nothing left to hear: the cursor starts in the end segment, and
        // the first check stops the buffer.
        WriteSilence(region, length, bitsPerSample_);
        nextSegment_ = 1;
        endSegment_ = 0;
    } else {
        WriteSilence(region + filled, length - filled, bitsPerSample_);
        // The segment after the last one that holds data. Data of more than
        // two segments ends in the last one, so the end is segment 0 again,
        // reached once the cursor wraps.
        const std::uint32_t withData = (filled + segmentBytes_ - 1) / segmentBytes_;
        nextSegment_ = withData % kStreamSegments;
        endSegment_ = static_cast<std::int32_t>(nextSegment_);
    }
    return lock.Unlock();
}

audio::Result CSoundStreamThread::FillSegment(std::uint32_t segment) {
    CSoundBufferLock lock(buffer_);
    if (const audio::Result r = lock.LockRange(segment * segmentBytes_, segmentBytes_); audio::Failed(r)) return r;
    if (lock.Parts() != 1) return audio::kErrFail;
    std::uint8_t* region = lock.Part(0);
    const std::uint32_t length = lock.Length(0);
    std::uint32_t filled = 0;
    if (const audio::Result r = ReadData(region, length, filled); audio::Failed(r)) return r;
    const std::uint32_t after = (segment + 1) % kStreamSegments;
    if (filled == length) {
        endSegment_ = kNoEndSegment;
    } else {
        WriteSilence(region + filled, length - filled, bitsPerSample_);
        if (endSegment_ == kNoEndSegment) endSegment_ = static_cast<std::int32_t>(after);
    }
    nextSegment_ = after;
    return lock.Unlock();
}

audio::Result CSoundStreamThread::CheckRefill() {
    std::uint32_t cursor = 0;
    if (const audio::Result r = buffer_->GetCurrentPosition(&cursor, nullptr); audio::Failed(r)) return r;
    const std::uint32_t under = std::min(cursor / segmentBytes_, kStreamSegments - 1);
    if (nextSegment_ != (under + 1) % kStreamSegments) return audio::kOk;
    if (endSegment_ == static_cast<std::int32_t>(under)) return audio::kFalse;
    if (const audio::Result r = FillSegment(nextSegment_); audio::Failed(r)) return r;
    return audio::kOk;
}

audio::Result CSoundStreamThread::ArmTimer() {
    std::int64_t dueTime = 0;
    if (const audio::Result r = PlayTimeOf(segmentBytes_ / kStreamWakesPerSegment, dueTime); audio::Failed(r)) return r;
    return ArmTimerIn(dueTime);
}

audio::Result CSoundStreamThread::ArmTimerIn(std::int64_t dueTime) {
    // The timers count whole milliseconds: a shorter due time fires at once.
    const auto ms = static_cast<std::uint32_t>(std::min<std::int64_t>(-dueTime / kDueUnitsPerMs, os::kInfinite - 1));
    return os::WaitableTimer::Arm(timer_, ms, 0) ? audio::kOk : audio::kErrFail;
}

audio::Result CSoundStreamThread::CancelTimer() {
    if (!os::WaitableTimer::Arm(timer_, kCancelAheadMs, 0) || !os::WaitableTimer::Cancel(timer_))
        return audio::kErrFail;
    return audio::kOk;
}
