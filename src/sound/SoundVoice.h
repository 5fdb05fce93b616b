#pragma once
// CSoundVoice: one playable instance of one wave on one sound buffer, as the
// sound handles steer it and the engine's thread ticks it.
//
// Units: levels are linear 0.0 to 1.0, pans -1.0 (left) to 1.0 (right),
// frequencies in Hz (0 = the wave's own rate), times in milliseconds and
// positions in bytes. Every operation returns a result (kOk, kFalse for a
// request that changes nothing, or an error) and writes its answers through
// its out arguments.
//
// A voice changes state as follows:
//   Idle, Paused, Stopping --Play--> Starting (Idle when the buffer refuses)
//   Paused --Resume--> Starting
//   Starting --buffer plays at a tick--> Playing
//   Starting --more than kStartingLimitMs without playing--> Stopping
//   Playing --buffer ends, or a stop flag fires, at a tick--> Stopping
//   Playing, Starting, Paused --Stop--> Stopping
//   Playing, Starting --Pause, or the end of a pause fade--> Paused
//   Idle, Stopping --Pause--> Paused
//   Stopping --buffer stopped or lost, or more than kStoppingLimitMs--> Idle
#include "platform/audio/AudioResult.h"
#include "sound/EasedValue.h"

#include <cstdint>

enum class VoiceState : std::uint32_t {
    Idle = 0, // not sounding: the engine may drop it
    Playing = 1,
    Paused = 2,
    Stopping = 3, // a stop was issued; waiting for the buffer to stop
    Starting = 4, // Play was issued; waiting for the buffer to play
};

// Stop-at-ramp-end flags: a voice with a flag set stops itself at the tick on
// which the named ramp ends or is found absent.
using VoiceStopFlags = std::uint32_t;
inline constexpr VoiceStopFlags StopAtVolumeRampEnd = 1;
inline constexpr VoiceStopFlags StopAtPanRampEnd = 2;
inline constexpr VoiceStopFlags StopAtFrequencyRampEnd = 4;

// How long a voice waits for its buffer to start, and to stop.
inline constexpr std::uint32_t kStartingLimitMs = 10'000;
inline constexpr std::uint32_t kStoppingLimitMs = 1'000;

class CSoundVoice {
public:
    CSoundVoice() = default;
    virtual ~CSoundVoice() = default;
    CSoundVoice(const CSoundVoice&) = delete;
    CSoundVoice& operator=(const CSoundVoice&) = delete;

    // Plays from the start.
    [[nodiscard]] virtual audio::Result Play() = 0;
    // Stops at once and drops every ramp and stop flag.
    virtual audio::Result Stop() = 0;
    // Pauses at once, or after a fade to silence.
    [[nodiscard]] virtual audio::Result Pause(std::uint32_t fadeMs) = 0;
    // Resumes a paused voice, with a fade-in when asked.
    [[nodiscard]] virtual audio::Result Resume(std::uint32_t fadeMs) = 0;
    virtual audio::Result SetStopFlags(VoiceStopFlags flags) = 0;
    // Paused while a pause fade runs.
    [[nodiscard]] virtual audio::Result GetState(VoiceState& state) = 0;
    [[nodiscard]] virtual audio::Result GetStopFlags(VoiceStopFlags& flags) = 0;
    [[nodiscard]] virtual audio::Result SetPosition(std::uint32_t ms) = 0;
    [[nodiscard]] virtual audio::Result SetPositionBytes(std::uint32_t bytes) = 0;
    [[nodiscard]] virtual audio::Result GetPosition(std::uint32_t& ms) = 0;
    [[nodiscard]] virtual audio::Result GetPositionBytes(std::uint32_t& bytes) = 0;
    // At the buffer's present frequency.
    [[nodiscard]] virtual audio::Result MsToBytes(std::uint32_t ms, std::uint32_t& bytes) = 0;
    [[nodiscard]] virtual audio::Result BytesToMs(std::uint32_t bytes, std::uint32_t& ms) = 0;
    virtual audio::Result SetPriority(std::uint32_t priority) = 0;
    [[nodiscard]] virtual audio::Result GetPriority(std::uint32_t& priority) = 0;
    virtual audio::Result SetLooping(std::uint32_t looping) = 0;
    [[nodiscard]] virtual audio::Result GetLooping(std::uint32_t& looping) = 0;
    virtual audio::Result SetVolume(float level) = 0;
    // The level the buffer has now.
    [[nodiscard]] virtual audio::Result GetBufferVolume(float& level) = 0;
    // The level the voice stands for (fade targets first).
    [[nodiscard]] virtual audio::Result GetVolume(float& level) = 0;
    virtual audio::Result SetVolumeRamp(float level, std::uint32_t ms) = 0;
    // kFalse without a ramp; the record is copied when `out` is given.
    [[nodiscard]] virtual audio::Result GetVolumeRamp(CEasedValue* out) = 0;
    virtual audio::Result CancelVolumeRamp() = 0;
    virtual audio::Result SetPan(float pan) = 0;
    [[nodiscard]] virtual audio::Result GetPan(float& pan) = 0;
    virtual audio::Result SetPanRamp(float pan, std::uint32_t ms) = 0;
    [[nodiscard]] virtual audio::Result GetPanRamp(CLinearValue* out) = 0;
    virtual audio::Result CancelPanRamp() = 0;
    virtual audio::Result SetFrequency(std::uint32_t hz) = 0;
    // Back to the wave's own rate.
    virtual audio::Result ResetFrequency() = 0;
    [[nodiscard]] virtual audio::Result GetFrequency(std::uint32_t& hz) = 0;
    [[nodiscard]] virtual audio::Result GetOriginalFrequency(std::uint32_t& hz) = 0;
    virtual audio::Result SetFrequencyRamp(std::uint32_t hz, std::uint32_t ms) = 0;
    [[nodiscard]] virtual audio::Result GetFrequencyRamp(CLinearIntValue* out) = 0;
    virtual audio::Result CancelFrequencyRamp() = 0;
    [[nodiscard]] virtual audio::Result GetLength(std::uint32_t& ms) = 0;
    [[nodiscard]] virtual audio::Result GetLengthBytes(std::uint32_t& bytes) = 0;
    // kOk when the voice is attached, else kErrNotInitialized.
    [[nodiscard]] virtual audio::Result IsReady() = 0;
    // One engine tick of `elapsedMs`: the state machine, the fades and the
    // ramps. `state` (may be null) gets the state after the step, also when
    // the step failed.
    virtual audio::Result Update(std::uint32_t elapsedMs, VoiceState* state) = 0;
};
