/*
 * Plays a long wave by steering a stream thread that feeds its buffer. Create sizes the buffer
 * from the wave's format, and Attach has a new thread running before it touches the voice. From
 * then on the hooks post commands to the thread or ask it for values, and need thread_ to be set.
 * StepState watches the buffer's status and the thread's end to move the state on. playsPosted_
 * numbers the plays, so that an end reported by the thread can be matched to the latest one.
 */
#include "sound/StreamSoundVoice.h"

#include <new>

CStreamSoundVoice::~CStreamSoundVoice() { Close(); }

// --- life ---

audio::Result CStreamSoundVoice::Create(CWaveSource* source, CStreamSoundVoice* voice,
    const std::shared_ptr<audio::Device>& device, std::uint32_t requestedBytes, std::uint32_t flags,
    const audio::Guid& algorithm) {
    if (!source || !voice) return audio::kErrPointer;
    // Format and data come from a copy, so the caller keeps the source passed in.
    std::unique_ptr<CWaveSource> copy;
    if (const audio::Result r = source->Clone(copy); audio::Failed(r)) return r;
    WaveFormatCopy format;
    if (const audio::Result r = copy->GetFormat(format); audio::Failed(r)) return r;
    // Worked out from the wave's byte rate and frame size as well as the caller's wish; a result
    // of 0 is refused.
    const std::uint32_t bytes =
        StreamBufferSize(requestedBytes, format.format.avgBytesPerSec, format.format.blockAlign);
    if (bytes == 0) return audio::kErrInvalidArg;
    auto holder = std::unique_ptr<CSoundBuffer>(new (std::nothrow) CSoundBuffer);
    if (!holder) return audio::kErrOutOfMemory;
    // Frequency control is added whatever the caller passes, because the voice offers frequency
    // changes through ApplyFrequency.
    const std::uint32_t bufferFlags =
        flags | audio::kBufferCtrlFrequency | audio::kBufferGetCurrentPosition2 | audio::kBufferLocDefer;
    if (const audio::Result r =
            CSoundBuffer::Create(&format.format, bytes, holder.get(), device, bufferFlags, algorithm);
        audio::Failed(r))
        return r;
    return Attach(voice, holder, copy);
}

audio::Result CStreamSoundVoice::Attach(
    CStreamSoundVoice* voice, std::unique_ptr<CSoundBuffer>& holder, std::unique_ptr<CWaveSource>& source) {
    if (!voice || !holder || !source) return audio::kErrPointer;
    std::shared_ptr<audio::Buffer> buffer;
    if (const audio::Result r = holder->GetBuffer(&buffer); audio::Failed(r)) return r;
    std::uint32_t length = 0;
    if (const audio::Result r = source->GetSize(length); audio::Failed(r)) return r;
    // Every play begins with a seek to byte 0, which a wave without data
    // does not have.
    if (length == 0) return audio::kErrInvalidArg;
    // The new thread is to be started on a buffer at rest.
    if (const audio::Result r = buffer->Stop(); audio::Failed(r)) return r;
    audio::WaveFormat format;
    if (const audio::Result r = buffer->GetFormat(format); audio::Failed(r)) return r;
    auto thread = std::unique_ptr<CSoundStreamThread>(new (std::nothrow) CSoundStreamThread);
    if (!thread) return audio::kErrOutOfMemory;
    // The thread and the voice share this one buffer.
    if (const audio::Result r = thread->Attach(buffer, source); audio::Failed(r)) return r;
    if (!thread->StartStreaming()) return audio::kErrFail;

    // Up to here the voice has not been touched, so if the new thread cannot be started it keeps
    // its old sound, and the caller keeps the holder.
    Lock lock(voice->lock_);
    (void)voice->StopNow();
    // The voice is stopped while its old thread is still there, since the hooks post to it. The
    // thread goes before the buffer is stopped, so it cannot act on the buffer afterwards.
    voice->DropThread();
    if (voice->buffer_) (void)voice->buffer_->Stop();
    voice->holder_ = std::move(holder);
    voice->thread_ = std::move(thread);
    voice->buffer_ = std::move(buffer);
    voice->ClearVoiceFields();
    // The count is compared with a number the thread reports, so it begins again with a new
    // thread.
    voice->playsPosted_ = 0;
    voice->samplesPerSec_ = format.samplesPerSec;
    voice->blockAlign_ = format.blockAlign;
    return audio::kOk;
}

// Puts another wave on the buffer the voice already has, with a new thread to read it. The tests
// on the new source come before the old thread is dropped, so a refused wave leaves the current
// one playing.
audio::Result CStreamSoundVoice::ReplaceSource(std::unique_ptr<CWaveSource>& source) {
    if (!source) return audio::kErrPointer;
    auto thread = std::unique_ptr<CSoundStreamThread>(new (std::nothrow) CSoundStreamThread);
    if (!thread) return audio::kErrOutOfMemory;
    Lock lock(lock_);
    if (!holder_ || !buffer_) return audio::kErrNotInitialized;
    // The buffer keeps its format: another wave must have the same one, or
    // it would play at the wrong speed or as noise.
    audio::WaveFormat wanted, given;
    if (const audio::Result r = buffer_->GetFormat(wanted); audio::Failed(r)) return r;
    if (const audio::Result r = source->GetFormatFields(given); audio::Failed(r)) return r;
    // A 22050 Hz wave in a 44100 Hz buffer, for example, would run at twice its speed.
    if (given.formatTag != wanted.formatTag || given.channels != wanted.channels ||
        given.samplesPerSec != wanted.samplesPerSec || given.bitsPerSample != wanted.bitsPerSample ||
        given.blockAlign != wanted.blockAlign)
        return audio::kErrBadFormat;
    std::uint32_t length = 0;
    if (const audio::Result r = source->GetSize(length); audio::Failed(r)) return r;
    if (length == 0) return audio::kErrInvalidArg;
    (void)StopNow();
    // A failure after this leaves the voice with its buffer but no thread. ReplaceSource may then
    // be called again, as it asks for holder_ and buffer_ only.
    DropThread();
    // The new thread has not been told of the voice's looping setting, so it is passed on before
    // the start.
    if (const audio::Result r = thread->Attach(buffer_, source); audio::Failed(r)) return r;
    (void)thread->PostCommand(StreamCommandCode::SetLooping, looping_, 0);
    if (!thread->StartStreaming()) return audio::kErrFail;
    thread_ = std::move(thread);
    playsPosted_ = 0;
    return audio::kOk;
}

// Called with the voice's lock held, so nothing the thread does on its way out may wait for that
// lock.
void CStreamSoundVoice::DropThread() {
    if (!thread_) return;
    thread_->Close(nullptr);
    thread_.reset();
}

void CStreamSoundVoice::Close() {
    Lock lock(lock_);
    // The thread ends first, so that it cannot use the buffer after the stop.
    DropThread();
    if (buffer_) (void)buffer_->Stop();
    buffer_.reset();
    holder_.reset();
    ClearVoiceFields();
}

std::uint32_t CStreamSoundVoice::SegmentBytes() {
    Lock lock(lock_);
    // Without a thread there are no segments, and 0 is returned.
    return thread_ ? thread_->SegmentBytes() : 0;
}

// --- the hooks, under the lock ---

audio::Result CStreamSoundVoice::Post(StreamCommandCode code, std::uint32_t value, std::uint32_t flags) {
    // thread_ is not checked here; callers must have an attached voice.
    return thread_->PostCommand(code, value, flags);
}

audio::Result CStreamSoundVoice::PlayFromCursor() {
    const audio::Result r = Post(StreamCommandCode::Play, priority_, kVoicePlayFlags);
    // Only plays that were posted count, or the number would run ahead of the plays the thread
    // knows of.
    if (audio::Succeeded(r)) ++playsPosted_;
    SetState(audio::Succeeded(r) ? VoiceState::Starting : VoiceState::Idle);
    return r;
}

audio::Result CStreamSoundVoice::HaltBuffer() {
    // The source keeps its read position for a resume.
    return Post(StreamCommandCode::Stop);
}

audio::Result CStreamSoundVoice::HaltAndRewind() {
    // The seek is left out when the stop could not be posted.
    if (const audio::Result r = Post(StreamCommandCode::Stop); audio::Failed(r)) return r;
    return Post(StreamCommandCode::SetPosition, 0);
}

audio::Result CStreamSoundVoice::ReadFrequency(std::uint32_t& hz) { return thread_->ReadFrequency(hz); }

audio::Result CStreamSoundVoice::ApplyFrequency(std::uint32_t hz) { return Post(StreamCommandCode::SetFrequency, hz); }

audio::Result CStreamSoundVoice::ReadPositionBytes(std::uint32_t& bytes) { return thread_->ReadPosition(bytes); }

audio::Result CStreamSoundVoice::MoveToBytes(std::uint32_t bytes) {
    // Rounds down to a whole frame: with 4-byte frames, 1003 becomes 1000. A frame size of 0 skips
    // the division.
    return Post(StreamCommandCode::SetPosition, blockAlign_ ? bytes - bytes % blockAlign_ : bytes);
}

audio::Result CStreamSoundVoice::ReadLengthBytes(std::uint32_t& bytes) { return thread_->ReadLength(bytes); }

// Sent whatever the state; the buffer needs no new play for it.
audio::Result CStreamSoundVoice::LoopingChanged() { return Post(StreamCommandCode::SetLooping, looping_); }

// One tick of the state machine. Where a state checks for the thread's end, it does so before
// reading the status, because nothing feeds the buffer any more.
audio::Result CStreamSoundVoice::StepState(std::uint32_t elapsedMs) {
    bool playing = false;
    audio::Result result = audio::kOk;
    switch (state_) {
    case VoiceState::Playing:
        if (ThreadEnded()) {
            (void)StopNow();
            // The thread's end is the error reported; the result of the stop is dropped.
            return kErrStreamThreadEnded;
        }
        result = ReadStatus(playing);
        // A lost buffer is reported; the engine drops the sound unless its
        // handle is held elsewhere. Another failed read counts as playing.
        if (result == audio::kErrBufferLost) return result;
        // The ramps' result is returned, so a failed status read is not reported from here.
        if (audio::Failed(result) || playing) return AdvanceRamps(elapsedMs);
        // The thread stopped the buffer at the end of the data.
        return StopNow();
    case VoiceState::Stopping:
        // Checked first, so a stop that takes too long ends as Idle without an error, even if the
        // thread has ended as well.
        if (timeInState_ > kStoppingLimitMs) {
            SetState(VoiceState::Idle);
            return audio::kOk;
        }
        if (ThreadEnded()) {
            (void)StopNow();
            return kErrStreamThreadEnded;
        }
        result = ReadStatus(playing);
        // A lost buffer is silent, so the stop is complete.
        if (result == audio::kErrBufferLost) {
            SetState(VoiceState::Idle);
            return audio::kOk;
        }
        // After a failed read the voice stays in Stopping, and the limit above still ends the
        // wait.
        if (audio::Succeeded(result) && !playing) SetState(VoiceState::Idle);
        return result;
    case VoiceState::Starting:
        if (timeInState_ > kStartingLimitMs) return StopNow();
        if (ThreadEnded()) {
            (void)StopNow();
            return kErrStreamThreadEnded;
        }
        // Data shorter than the first tick may have been heard and stopped
        // before the voice saw the buffer play: it has ended, not waiting
        // to start.
        if (thread_->LastPlayHeardToEnd() == playsPosted_) {
            result = StopNow();
            // Goes straight to Idle, since there is no sound left to wait for.
            SetState(VoiceState::Idle);
            return result;
        }
        result = ReadStatus(playing);
        // The voice stays in Starting, and the start limit ends the wait if the buffer does not
        // come back.
        if (result == audio::kErrBufferLost) return audio::kOk;
        if (audio::Succeeded(result) && playing) SetState(VoiceState::Playing);
        return result;
    case VoiceState::Idle:
    case VoiceState::Paused: return audio::kOk;
    }
    // Reached only with a state value outside the enumerators above.
    return audio::kErrFail;
}

// --- the operations of its own ---

audio::Result CStreamSoundVoice::Play() {
    return Locked([&] {
        // Tested first, so that a voice with an ended thread reports it even while its state still
        // says playing.
        if (ThreadEnded()) return kErrStreamThreadEnded;
        if (StartingOrPlaying()) return audio::kFalse;
        // The seek is posted ahead of the play, which would otherwise go on from where the source
        // was last read.
        if (const audio::Result r = Post(StreamCommandCode::SetPosition, 0); audio::Failed(r)) return r;
        return PlayFromCursor();
    });
}
