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
#include "platform/os/CriticalSection.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundVoice.h"
#include "sound/WaveSource.h"

#include <cstdint>
#include <memory>

// Play flags the voice passes besides looping: a busy device may end the
// sound by its time or its priority.
inline constexpr std::uint32_t kPlayTerminateByTime = 0x08;
inline constexpr std::uint32_t kPlayTerminateByPriority = 0x20;

class CStaticSoundVoice final : public CSoundVoice {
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
    audio::Result Stop() override;
    [[nodiscard]] audio::Result Pause(std::uint32_t fadeMs) override;
    [[nodiscard]] audio::Result Resume(std::uint32_t fadeMs) override;
    audio::Result SetStopFlags(VoiceStopFlags flags) override;
    [[nodiscard]] audio::Result GetState(VoiceState& state) override;
    [[nodiscard]] audio::Result GetStopFlags(VoiceStopFlags& flags) override;
    [[nodiscard]] audio::Result SetPosition(std::uint32_t ms) override;
    [[nodiscard]] audio::Result SetPositionBytes(std::uint32_t bytes) override;
    [[nodiscard]] audio::Result GetPosition(std::uint32_t& ms) override;
    [[nodiscard]] audio::Result GetPositionBytes(std::uint32_t& bytes) override;
    [[nodiscard]] audio::Result MsToBytes(std::uint32_t ms, std::uint32_t& bytes) override;
    [[nodiscard]] audio::Result BytesToMs(std::uint32_t bytes, std::uint32_t& ms) override;
    audio::Result SetPriority(std::uint32_t priority) override;
    [[nodiscard]] audio::Result GetPriority(std::uint32_t& priority) override;
    audio::Result SetLooping(std::uint32_t looping) override;
    [[nodiscard]] audio::Result GetLooping(std::uint32_t& looping) override;
    audio::Result SetVolume(float level) override;
    [[nodiscard]] audio::Result GetBufferVolume(float& level) override;
    [[nodiscard]] audio::Result GetVolume(float& level) override;
    audio::Result SetVolumeRamp(float level, std::uint32_t ms) override;
    [[nodiscard]] audio::Result GetVolumeRamp(CEasedValue* out) override;
    audio::Result CancelVolumeRamp() override;
    audio::Result SetPan(float pan) override;
    [[nodiscard]] audio::Result GetPan(float& pan) override;
    audio::Result SetPanRamp(float pan, std::uint32_t ms) override;
    [[nodiscard]] audio::Result GetPanRamp(CLinearValue* out) override;
    audio::Result CancelPanRamp() override;
    audio::Result SetFrequency(std::uint32_t hz) override;
    audio::Result ResetFrequency() override;
    [[nodiscard]] audio::Result GetFrequency(std::uint32_t& hz) override;
    [[nodiscard]] audio::Result GetOriginalFrequency(std::uint32_t& hz) override;
    audio::Result SetFrequencyRamp(std::uint32_t hz, std::uint32_t ms) override;
    [[nodiscard]] audio::Result GetFrequencyRamp(CLinearIntValue* out) override;
    audio::Result CancelFrequencyRamp() override;
    [[nodiscard]] audio::Result GetLength(std::uint32_t& ms) override;
    [[nodiscard]] audio::Result GetLengthBytes(std::uint32_t& bytes) override;
    [[nodiscard]] audio::Result IsReady() override;
    audio::Result Update(std::uint32_t elapsedMs, VoiceState* state) override;

private:
    // All with the lock held.
    bool Attached() const { return holder_ && source_ && buffer_; }
    void SetState(VoiceState state);
    void DropRamps();
    audio::Result PlayBuffer();
    audio::Result StopNow();
    audio::Result PauseNow();
    audio::Result ResumeNow();
    audio::Result AdvanceRamps(std::uint32_t elapsedMs);
    // Restores a lost buffer and writes the wave into it again.
    audio::Result RestoreAndRefill();
    // The buffer's status: kErrBufferLost for a lost buffer.
    audio::Result ReadStatus(bool& playing);
    audio::Result SetBufferLevel(float level);
    float BufferLevel();
    float StandingLevel();
    audio::Result PresentFrequency(std::uint32_t& hz);

    os::CriticalSection lock_;
    std::unique_ptr<CSoundBuffer> holder_;
    std::unique_ptr<CWaveSource> source_;
    std::shared_ptr<audio::Buffer> buffer_;
    VoiceState state_ = VoiceState::Idle;
    std::uint32_t timeInState_ = 0;
    VoiceStopFlags stopFlags_ = 0;
    std::uint32_t priority_ = 0;
    std::uint32_t looping_ = 0;
    std::uint32_t bufferBytes_ = 0;
    std::uint32_t samplesPerSec_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::unique_ptr<CEasedValue> volumeRamp_;
    std::unique_ptr<CLinearValue> panRamp_;
    std::unique_ptr<CLinearIntValue> frequencyRamp_;
    std::unique_ptr<CEasedValue> pauseFade_;
    std::unique_ptr<CEasedValue> resumeFade_;
};
