#pragma once
// CRampedSoundVoice: what every voice on one sound buffer shares, whether it
// holds its whole wave (CStaticSoundVoice) or streams it (CStreamSoundVoice).
//
// It keeps the state, the time in state, the stop flags, priority and
// looping, and the five ramps (volume, pan, frequency, pause fade, resume
// fade), and runs everything that acts on the buffer directly: levels, pans,
// the ramps advanced at each tick, the conversions between bytes and
// milliseconds, pause and resume with their fades, and the stop that drops
// every ramp. What a kind of voice does differently (starting, halting and
// rewinding the buffer, its position and length, its frequency changes, the
// state step of a tick) it supplies through the hooks below, which run with
// the voice's lock held.
//
// Every operation takes the voice's lock (a recursive one: operations call
// each other under it).
#include "platform/audio/AudioDevice.h"
#include "platform/os/CriticalSection.h"
#include "sound/SoundVoice.h"

#include <cstdint>
#include <memory>
#include <mutex>

// Play flags a voice passes besides looping: a busy device may end the sound
// by its time or its priority.
inline constexpr std::uint32_t kPlayTerminateByTime = 0x08;
inline constexpr std::uint32_t kPlayTerminateByPriority = 0x20;
inline constexpr std::uint32_t kVoicePlayFlags = kPlayTerminateByTime | kPlayTerminateByPriority;

class CRampedSoundVoice : public CSoundVoice {
public:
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
    // Grows the time in state, runs the kind's state step and reports the
    // state after it (also when the step failed).
    audio::Result Update(std::uint32_t elapsedMs, VoiceState* state) override;

protected:
    using Lock = std::lock_guard<os::CriticalSection>;

    // Runs `step` under the lock when the voice is attached; otherwise
    // kErrNotInitialized.
    template<typename Step>
    audio::Result Locked(Step&& step) {
        Lock lock(lock_);
        if (!Attached()) return audio::kErrNotInitialized;
        return step();
    }

    // The hooks of a kind of voice, all with the lock held.
    virtual bool Attached() const = 0;
    // Starts the buffer from where its data stands; the voice goes Starting,
    // or Idle when that fails.
    virtual audio::Result PlayFromCursor() = 0;
    // Halts the buffer and keeps its place (a pause).
    virtual audio::Result HaltBuffer() = 0;
    // Halts the buffer and goes back to the start of the wave (a stop).
    virtual audio::Result HaltAndRewind() = 0;
    // The buffer's frequency as set (kOriginalFrequency for the wave's own).
    virtual audio::Result ReadFrequency(std::uint32_t& hz) = 0;
    virtual audio::Result ApplyFrequency(std::uint32_t hz) = 0;
    virtual audio::Result ReadPositionBytes(std::uint32_t& bytes) = 0;
    virtual audio::Result MoveToBytes(std::uint32_t bytes) = 0;
    virtual audio::Result ReadLengthBytes(std::uint32_t& bytes) = 0;
    // The looping flag has just changed.
    virtual audio::Result LoopingChanged() = 0;
    // The state machine of one tick; the time in state has grown already.
    virtual audio::Result StepState(std::uint32_t elapsedMs) = 0;

    // With the lock held.
    void SetState(VoiceState state);
    void DropRamps();
    // Back to an empty voice's values (state Idle, no ramps, no flags).
    void ClearVoiceFields();
    audio::Result StopNow();
    audio::Result PauseNow();
    audio::Result ResumeNow();
    audio::Result AdvanceRamps(std::uint32_t elapsedMs);
    // The buffer's status: kErrBufferLost for a lost buffer.
    audio::Result ReadStatus(bool& playing);
    audio::Result SetBufferLevel(float level);
    float BufferLevel();
    float StandingLevel();
    // The frequency the buffer plays at, the wave's own rate resolved.
    audio::Result PresentFrequency(std::uint32_t& hz);
    bool StartingOrPlaying() const { return state_ == VoiceState::Playing || state_ == VoiceState::Starting; }

    os::CriticalSection lock_;
    std::shared_ptr<audio::Buffer> buffer_;
    VoiceState state_ = VoiceState::Idle;
    std::uint32_t timeInState_ = 0;
    VoiceStopFlags stopFlags_ = 0;
    std::uint32_t priority_ = 0;
    std::uint32_t looping_ = 0;
    std::uint32_t samplesPerSec_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::unique_ptr<CEasedValue> volumeRamp_;
    std::unique_ptr<CLinearValue> panRamp_;
    std::unique_ptr<CLinearIntValue> frequencyRamp_;
    std::unique_ptr<CEasedValue> pauseFade_;
    std::unique_ptr<CEasedValue> resumeFade_;
    // The linear level last set on the buffer and its volume there (none
    // before the first).
    float setLevel_ = -1.0f;
    std::int32_t setVolume_ = 0;
};
