#pragma once
// CStreamSoundVoice: a voice for waves too long to hold in one buffer (the
// music). It owns a looping buffer of about three quarters of a second in
// three segments and a CSoundStreamThread that keeps it filled from the
// voice's private wave source. Play, stop, position, frequency and looping
// go to the thread as commands; levels, pans, ramps and fades act on the
// buffer directly, as for every voice (CRampedSoundVoice).
//
// The engine makes a new streaming voice for every play of a streamed wave;
// nothing is duplicated. Lock order: the voice's lock, then its thread's.
//
// Positions are the source's read position, which runs ahead of what is
// heard by up to the buffer's size. Once its thread has ended (a step that
// failed), the voice answers Play and Update with kErrStreamThreadEnded until
// it is given another source.
#include "platform/audio/AudioDevice.h"
#include "sound/RampedSoundVoice.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundStreamThread.h"
#include "sound/WaveSource.h"

#include <cstdint>
#include <memory>

// The stream thread of a voice has ended.
inline constexpr audio::Result kErrStreamThreadEnded = audio::Result{static_cast<std::int32_t>(0x80010125u)};

class CStreamSoundVoice final : public CRampedSoundVoice {
public:
    CStreamSoundVoice() = default;
    ~CStreamSoundVoice() override;

    // Attaches `voice` to a new looping buffer for a private copy of
    // `source`: StreamBufferSize(requestedBytes, ...) bytes of its format,
    // with `flags` plus frequency control, current-position mode and
    // deferred placement. kErrInvalidArg for a source without data (there
    // is nothing to stream) or without whole sample frames.
    [[nodiscard]] static audio::Result Create(CWaveSource* source, CStreamSoundVoice* voice,
        const std::shared_ptr<audio::Device>& device, std::uint32_t requestedBytes, std::uint32_t flags,
        const audio::Guid& algorithm);
    // Hands the holder and the source to the voice (the caller's slots are
    // emptied on success) and starts a stream thread over them. The voice
    // starts afresh: Idle, priority 0, no looping, no ramps.
    [[nodiscard]] static audio::Result Attach(
        CStreamSoundVoice* voice, std::unique_ptr<CSoundBuffer>& holder, std::unique_ptr<CWaveSource>& source);
    // Gives the voice another wave on the same buffer, with a new thread; the
    // voice stops first and keeps its priority and looping. kErrBadFormat for
    // a source whose format differs from the buffer's.
    [[nodiscard]] audio::Result ReplaceSource(std::unique_ptr<CWaveSource>& source);
    // Stops and lets go of everything; the voice is empty again.
    void Close();

    [[nodiscard]] audio::Result Play() override;

    // The stream thread's segment size (tests).
    std::uint32_t SegmentBytes();

private:
    // All with the lock held.
    bool Attached() const override { return holder_ && thread_ && buffer_; }
    bool ThreadEnded() const { return thread_ && thread_->HasEnded(); }
    audio::Result Post(StreamCommandCode code, std::uint32_t value = 0, std::uint32_t flags = 0);
    audio::Result PlayFromCursor() override;
    audio::Result HaltBuffer() override;
    audio::Result HaltAndRewind() override;
    audio::Result ReadFrequency(std::uint32_t& hz) override;
    audio::Result ApplyFrequency(std::uint32_t hz) override;
    audio::Result ReadPositionBytes(std::uint32_t& bytes) override;
    audio::Result MoveToBytes(std::uint32_t bytes) override;
    audio::Result ReadLengthBytes(std::uint32_t& bytes) override;
    audio::Result LoopingChanged() override;
    audio::Result StepState(std::uint32_t elapsedMs) override;
    // Closes and deletes the thread, if any.
    void DropThread();

    std::unique_ptr<CSoundBuffer> holder_;
    std::unique_ptr<CSoundStreamThread> thread_;
    // The Plays posted to the present thread; the last one is the one the
    // voice waits on while Starting.
    std::uint32_t playsPosted_ = 0;
};
