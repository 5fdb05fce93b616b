#pragma once
// CStaticSoundVoice: a voice that holds its whole wave in one buffer.
//
// The engine makes one prototype per short wave and never plays it; every
// play request gets a duplicate (CreateDuplicate): a new voice on a buffer
// that shares the prototype's samples, with its own cursor, volume, frequency
// and state, and its own reader of the wave. Any number of plays of one wave
// can sound at once.
//
// Every operation takes the voice's lock. Where a handle's lock is held, the
// voice's lock is taken inside it; two voice locks are never held together.
#include "platform/audio/AudioDevice.h"
#include "sound/RampedSoundVoice.h"
#include "sound/SoundBuffer.h"
#include "sound/WaveSource.h"

#include <cstdint>
#include <memory>

class CStaticSoundVoice final : public CRampedSoundVoice {
public:
    CStaticSoundVoice() = default;
    ~CStaticSoundVoice() override;

    // Attaches `voice` to a new buffer made for a private copy of `source`
    // with `flags` (plus current-position and deferred placement), filled
    // with the wave.
    [[nodiscard]] static audio::Result Create(CWaveSource* source, std::uint32_t flags, CStaticSoundVoice* voice,
        const std::shared_ptr<audio::Device>& device, const audio::Guid& algorithm);
    // Hands the holder and the source to the voice (the caller's slots are
    // emptied on success), filling the buffer from the source when asked. A
    // voice attached again starts afresh: Idle, priority 0, no looping, no
    // ramps, no stop flags.
    [[nodiscard]] static audio::Result Attach(CStaticSoundVoice* voice, std::unique_ptr<CSoundBuffer>& holder,
        std::unique_ptr<CWaveSource>& source, bool fill);
    // Writes the source's data into the whole buffer from its start; what the
    // data does not cover is silence.
    [[nodiscard]] static audio::Result FillBuffer(const std::shared_ptr<audio::Buffer>& buffer, CWaveSource& source);
    // A new voice sharing the prototype's samples.
    [[nodiscard]] static audio::Result CreateDuplicate(
        std::unique_ptr<CStaticSoundVoice>& out, CStaticSoundVoice& prototype);
    [[nodiscard]] static audio::Result DuplicateInto(CStaticSoundVoice& prototype, CStaticSoundVoice& target);
    // Stops and lets go of everything; the voice is empty again.
    void Close();

    [[nodiscard]] audio::Result Play() override;

private:
    // All with the lock held.
    bool Attached() const override { return holder_ && source_ && buffer_; }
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
    // Restores a lost buffer and writes the wave into it again.
    audio::Result RestoreAndRefill();
    // Plays the buffer with the voice's priority and looping flag.
    audio::Result PlayBuffer();
    // Restores and refills a lost buffer and plays it again.
    audio::Result RestoreAndPlay();

    std::unique_ptr<CSoundBuffer> holder_;
    std::unique_ptr<CWaveSource> source_;
    std::uint32_t bufferBytes_ = 0;
};
