/*
 * Plays a wave held whole in one buffer. Create and DuplicateInto both end in Attach, which checks
 * and fills the new parts before it takes the target voice's lock, so a failure leaves that voice
 * as it was. The hooks then run with the lock held and use buffer_ and source_ without checking
 * them. StepState polls the buffer and moves the voice from one state to the next. The source is
 * kept after the fill, because a lost buffer is filled from it again and duplicates clone it.
 */
#include "sound/StaticSoundVoice.h"

#include <new>

CStaticSoundVoice::~CStaticSoundVoice() { Close(); }

// --- life ---

audio::Result CStaticSoundVoice::Create(CWaveSource* source, std::uint32_t flags, CStaticSoundVoice* voice,
    const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm) {
    if (!source || !voice) return audio::kErrPointer;
    // The voice gets a reader of its own; the caller's source stays the caller's.
    std::unique_ptr<CWaveSource> copy;
    if (const audio::Result r = source->Clone(copy); audio::Failed(r)) return r;
    auto holder = std::unique_ptr<CSoundBuffer>(new (std::nothrow) CSoundBuffer);
    if (!holder) return audio::kErrOutOfMemory;
    const std::uint32_t bufferFlags = flags | audio::kBufferGetCurrentPosition2 | audio::kBufferLocDefer;
    if (const audio::Result r = CSoundBuffer::CreateForSource(copy.get(), holder.get(), bufferFlags, device, algorithm);
        audio::Failed(r)) {
        return r;
    }
    return Attach(voice, holder, copy, true);
}

audio::Result CStaticSoundVoice::Attach(
    CStaticSoundVoice* voice, std::unique_ptr<CSoundBuffer>& holder, std::unique_ptr<CWaveSource>& source, bool fill) {
    // Both slots belong to the caller until every check and the fill have passed; an early return
    // leaves them full.
    if (!voice || !holder || !source) return audio::kErrPointer;
    if (audio::Failed(holder->IsValid())) return audio::kErrNotInitialized;
    if (const audio::Result r = source->IsOpen(); audio::Failed(r)) return r;
    std::shared_ptr<audio::Buffer> buffer;
    if (const audio::Result r = holder->GetBuffer(&buffer); audio::Failed(r)) return r;
    // The fill below must not write into a buffer that is being played.
    if (const audio::Result r = buffer->Stop(); audio::Failed(r)) return r;
    audio::BufferCaps caps;
    if (const audio::Result r = buffer->GetCaps(caps); audio::Failed(r)) return r;
    audio::WaveFormat format;
    if (const audio::Result r = buffer->GetFormat(format); audio::Failed(r)) return r;
    // A duplicate comes here with fill false: its samples are the prototype's and are there
    // already.
    if (fill) {
        if (const audio::Result r = FillBuffer(buffer, *source); audio::Failed(r)) return r;
    }

    // Nothing from here on returns an error, so the voice is not left half changed.
    Lock lock(voice->lock_);
    (void)voice->StopNow();
    // The buffer is shared, so dropping the pointer need not silence it if something else still
    // holds it.
    if (voice->buffer_) (void)voice->buffer_->Stop();
    voice->holder_ = std::move(holder);
    voice->source_ = std::move(source);
    voice->buffer_ = std::move(buffer);
    voice->ClearVoiceFields();
    // Set after the clearing, so that whatever it resets, these values stand.
    voice->bufferBytes_ = caps.bytes;
    voice->samplesPerSec_ = format.samplesPerSec;
    voice->blockAlign_ = format.blockAlign;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::FillBuffer(const std::shared_ptr<audio::Buffer>& buffer, CWaveSource& source) {
    // A wave without data has no byte 0: it cannot be played.
    if (const audio::Result r = source.SetPosition(0); audio::Failed(r)) return r;
    CSoundBufferLock lock(buffer);
    if (const audio::Result r = lock.LockAll(); audio::Failed(r)) return r;
    std::uint8_t* region = lock.Part(0);
    const std::uint32_t length = lock.Length(0);
    std::uint32_t read = 0;
    if (const audio::Result r = source.Read(region, length, &read); audio::Failed(r)) return r;
    // With a 1000-byte buffer and 900 bytes read, the 100 bytes from offset 900 become silence.
    // The sample width is asked for because silence is not the same byte value in 8-bit and 16-bit
    // samples.
    if (read < length) {
        std::uint16_t bits = 0;
        if (audio::Succeeded(source.GetBitsPerSample(bits))) {
            WriteSilence(region + read, length - read, bits);
        }
    }
    // A failed unlock counts as a failed fill.
    return lock.Unlock();
}

audio::Result CStaticSoundVoice::CreateDuplicate(
    std::unique_ptr<CStaticSoundVoice>& out, CStaticSoundVoice& prototype) {
    auto voice = std::unique_ptr<CStaticSoundVoice>(new (std::nothrow) CStaticSoundVoice);
    if (!voice) return audio::kErrOutOfMemory;
    if (const audio::Result r = DuplicateInto(prototype, *voice); audio::Failed(r)) return r;
    // The caller's slot is written on success alone; after an error the new voice is destroyed
    // here.
    out = std::move(voice);
    return audio::kOk;
}

audio::Result CStaticSoundVoice::DuplicateInto(CStaticSoundVoice& prototype, CStaticSoundVoice& target) {
    std::unique_ptr<CWaveSource> copy;
    // Allocated before the lock, which is then held just for the work that reads the prototype.
    auto holder = std::unique_ptr<CSoundBuffer>(new (std::nothrow) CSoundBuffer);
    if (!holder) return audio::kErrOutOfMemory;
    {
        Lock lock(prototype.lock_);
        if (!prototype.Attached()) return audio::kErrNotInitialized;
        if (const audio::Result r = prototype.source_->Clone(copy); audio::Failed(r)) return r;
        if (const audio::Result r = holder->DuplicateFrom(*prototype.holder_); audio::Failed(r)) return r;
    }
    // The prototype's lock is released first: two voice locks are never held
    // together.
    return Attach(&target, holder, copy, false);
}

void CStaticSoundVoice::Close() {
    Lock lock(lock_);
    // Stopped while the pointer is still there. A second Close finds it null and changes nothing
    // more.
    if (buffer_) (void)buffer_->Stop();
    buffer_.reset();
    holder_.reset();
    source_.reset();
    bufferBytes_ = 0;
    ClearVoiceFields();
}

// --- the hooks, under the lock ---

audio::Result CStaticSoundVoice::RestoreAndRefill() {
    // Restoring gives the memory back without the samples, so the wave is written again from byte
    // 0.
    if (const audio::Result r = buffer_->Restore(); audio::Failed(r)) return r;
    return FillBuffer(buffer_, *source_);
}

audio::Result CStaticSoundVoice::PlayBuffer() {
    const std::uint32_t flags = kVoicePlayFlags | (looping_ ? audio::kPlayLooping : std::uint32_t{0});
    return buffer_->Play(priority_, flags);
}

audio::Result CStaticSoundVoice::RestoreAndPlay() {
    // The restored buffer holds the wave again but does not play yet:
    // without a second Play the voice would wait out its start limit in
    // silence.
    const audio::Result r = RestoreAndRefill();
    return audio::Succeeded(r) ? PlayBuffer() : r;
}

// Starts from wherever the cursor stands, which lets a halted voice go on; Play rewinds first. A
// lost buffer gets one restore and one more try, and if that fails too the voice goes Idle and the
// error is returned.
audio::Result CStaticSoundVoice::PlayFromCursor() {
    audio::Result r = PlayBuffer();
    if (r == audio::kErrBufferLost) r = RestoreAndPlay();
    SetState(audio::Succeeded(r) ? VoiceState::Starting : VoiceState::Idle);
    return r;
}

audio::Result CStaticSoundVoice::HaltBuffer() { return buffer_->Stop(); }

audio::Result CStaticSoundVoice::HaltAndRewind() {
    // If the stop fails, the cursor is left where it is.
    if (const audio::Result r = buffer_->Stop(); audio::Failed(r)) return r;
    if (const audio::Result r = buffer_->SetCurrentPosition(0); audio::Failed(r)) return r;
    return audio::kOk;
}

audio::Result CStaticSoundVoice::ReadFrequency(std::uint32_t& hz) { return buffer_->GetFrequency(hz); }

audio::Result CStaticSoundVoice::ApplyFrequency(std::uint32_t hz) { return buffer_->SetFrequency(hz); }

audio::Result CStaticSoundVoice::ReadPositionBytes(std::uint32_t& bytes) {
    return buffer_->GetCurrentPosition(&bytes, nullptr);
}

audio::Result CStaticSoundVoice::MoveToBytes(std::uint32_t bytes) {
    // With a 1000-byte buffer, byte 2500 becomes 500 when looping and 1000 when not. The test for
    // a size of 0 keeps the remainder from dividing by zero.
    if (bytes >= bufferBytes_ && bufferBytes_ != 0) bytes = looping_ ? bytes % bufferBytes_ : bufferBytes_;
    return buffer_->SetCurrentPosition(bytes);
}

// The wave's own size, which leaves out silence added behind it in the buffer.
audio::Result CStaticSoundVoice::ReadLengthBytes(std::uint32_t& bytes) { return source_->GetSize(bytes); }

audio::Result CStaticSoundVoice::LoopingChanged() {
    // The looping flag goes to the buffer with a new Play.
    if (StartingOrPlaying()) return PlayFromCursor();
    return audio::kOk;
}

// One tick of the state machine, driven by what the buffer reports. Idle and Paused have nothing
// to wait for and read no status.
audio::Result CStaticSoundVoice::StepState(std::uint32_t elapsedMs) {
    audio::Result result = audio::kOk;
    bool playing = false;
    switch (state_) {
    case VoiceState::Playing:
        result = ReadStatus(playing);
        if (result == audio::kErrBufferLost) {
            // A lost buffer counts as ended; it is made whole for the next
            // play.
            result = RestoreAndRefill();
            const audio::Result stopped = StopNow();
            // The voice is stopped even when the refill failed, and then the refill's error is the
            // one returned.
            if (audio::Succeeded(result)) result = stopped;
        } else if (audio::Succeeded(result)) {
            // A buffer that has stopped by itself has reached the end of the wave.
            result = playing ? AdvanceRamps(elapsedMs) : StopNow();
        }
        break;
    case VoiceState::Stopping:
        // A buffer that keeps reporting play cannot hold the voice in Stopping beyond the limit.
        if (timeInState_ > kStoppingLimitMs) {
            SetState(VoiceState::Idle);
            break;
        }
        result = ReadStatus(playing);
        // A lost buffer makes no sound, which is what this state waits for, so it is no error
        // here.
        if (result == audio::kErrBufferLost) {
            result = audio::kOk;
            SetState(VoiceState::Idle);
        } else if (audio::Succeeded(result) && !playing) {
            SetState(VoiceState::Idle);
        }
        break;
    case VoiceState::Starting:
        if (timeInState_ > kStartingLimitMs) {
            result = StopNow();
            break;
        }
        result = ReadStatus(playing);
        if (result == audio::kErrBufferLost) {
            // The state stays Starting; a later tick sees whether the buffer plays.
            result = RestoreAndPlay();
        } else if (audio::Succeeded(result) && playing) {
            SetState(VoiceState::Playing);
        }
        break;
    case VoiceState::Idle:
    case VoiceState::Paused: break;
    default: result = audio::kErrFail; break;
    }
    return result;
}

// --- the operations of its own ---

audio::Result CStaticSoundVoice::Play() {
    return Locked([&] {
        // A voice already under way is not started over; kFalse tells the caller that nothing was
        // done.
        if (StartingOrPlaying()) return audio::kFalse;
        if (const audio::Result r = buffer_->SetCurrentPosition(0); audio::Failed(r)) return r;
        return PlayFromCursor();
    });
}
