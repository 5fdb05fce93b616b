#pragma once
// The base of the environment player's sub-players: an owner (nothing
// happens while it is null), an own volume, and the level, rate and start
// rules they share.
#include "sound/SoundHandle.h"

#include <cstdint>

class CGameSound;

class EnvironmentSubPlayer {
public:
    EnvironmentSubPlayer() = default;
    EnvironmentSubPlayer(const EnvironmentSubPlayer&) = delete;
    EnvironmentSubPlayer& operator=(const EnvironmentSubPlayer&) = delete;

    [[nodiscard]] bool IsBound() const { return owner_ != nullptr; }
    [[nodiscard]] float GetVolume() const { return volume_; }
    void SetVolume(float volume) { volume_ = volume; }

protected:
    // The sub-player's volume × speed volume 1 × master volume of the game
    // sound (1.0 each without it).
    [[nodiscard]] float LevelFactor() const;
    // The rate factor of group 0 or 1, index 1.
    [[nodiscard]] static float RateFactor(int32_t group);
    // Creates the wave and plays it at the level and its own sample rate ×
    // rate (definition fade-in); an empty handle when either fails.
    [[nodiscard]] CSoundHandleRef PlayWave(SoundId wave, float level, float rate) const;
    // Plays a created handle at the level and own rate × rate; 1 on success.
    [[nodiscard]] int PlayHandle(const CSoundHandleRef& sound, float level, float rate) const;
    // Sends a level that differs from the last one (over fadeMs) and a rate
    // that differs from the last one (at once) to a sound.
    void Follow(
        const CSoundHandleRef& sound, float level, float lastLevel, float rate, float lastRate, uint32_t fadeMs) const;
    void StopNow(const CSoundHandleRef& sound) const;
    void StopFaded(const CSoundHandleRef& sound) const;
    void PauseSound(const CSoundHandleRef& sound) const;
    void ResumeSound(const CSoundHandleRef& sound) const;
    [[nodiscard]] bool IsActive(const CSoundHandleRef& sound) const;

    CGameSound* owner_ = nullptr;
    float volume_ = 1.0f;
};
