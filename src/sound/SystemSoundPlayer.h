#pragma once
// CSystemSoundPlayer: the one-shot sounds that belong to no place on the map
// (window sounds, clicks, the map tools, notices, timed weather events).
//
// Player 0 of the game sound. An interface sound plays on while the game is
// held; a game-time sound (PlayGameSound) pauses with the hold and follows
// the game speed's volume and rate. The player keeps a reference of every
// sound it started until it finds the sound ended, one frame later at most.
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"

#include <cstdint>
#include <map>

// A request the player was asked for (the newest is kept for the log and
// tests).
struct SystemSoundRequest {
    int32_t soundId = 0;
    float volume = 0.0f;
};

class CSystemSoundPlayer : public CSoundPlayer {
public:
    ~CSystemSoundPlayer() override;

    // Plays a wave at a volume (clamped to 0..1) × the player's volume; the
    // sound's handle (the caller's reference), empty when refused.
    CSoundHandleRef Play(int32_t waveId, float volume);
    // The same as a game-time sound: refused while held, at the speed volume
    // and rate.
    CSoundHandleRef PlayGameSound(int32_t waveId, float volume);
    // Stops a sound of the player with its fade-out; 0 when not held.
    [[nodiscard]] int StopSound(const CSoundHandleRef& handle);
    [[nodiscard]] float GetSoundVolume(const CSoundHandleRef& handle) const;
    [[nodiscard]] int SetSoundVolume(const CSoundHandleRef& handle, float volume);
    // -1 not held; 0 stopped, 1 playing, 2 paused.
    [[nodiscard]] int GetSoundState(const CSoundHandleRef& handle) const;

    [[nodiscard]] int Init(CGameSound* owner) override;
    void StopAll() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    void Update() override;

    // The sounds the player holds now.
    [[nodiscard]] std::size_t SoundCount() const { return sounds_.size(); }
    // The newest request; a zero request when there was none.
    SystemSoundRequest Last() const { return last_; }
    int IsHeld() const { return held_; }
    int IsEnabled() const { return enabled_; }

private:
    struct Entry {
        CSoundHandleRef handle;
        float volume = 0.0f;
        int gameTime = 0;
    };
    CSoundHandleRef Start(int32_t waveId, float volume, int gameTime);
    float LevelOf(const Entry& entry) const;

    std::map<CSoundHandle*, Entry> sounds_;
    float appliedSpeedVolume_ = 1.0f;
    float appliedRateFactor_ = 1.0f;
    SystemSoundRequest last_;
};

// The state of a sound reduced to 0 (stopped), 1 (playing), 2 (paused) or
// -1, as the players report it.
[[nodiscard]] int ReducedSoundState(VoiceState state);
