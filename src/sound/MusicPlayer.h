#pragma once
// CMusicPlayer: one music track at a time, by priority.
//
// Player 6 of the game sound. The title tune, the banner jingles, the
// month-start tunes, the ambient event's tune and the play list's tracks
// come here; a request may refuse to replace a track of higher priority, and
// a new track cross-fades with the previous one (queue 1) or waits for its
// end. A track started while the game is held waits paused for the hold's
// end; losing the focus pauses the music in that frame.
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"

#include <cstdint>

// The play list's priority; the title, banner and month tunes lie above it.
inline constexpr int32_t kPlaylistPriority = 16;
// The delay and fade-in of a queued track's cross-fade.
inline constexpr int32_t kCrossFadeDelayMs = 100;
inline constexpr int32_t kCrossFadeInMs = 100;
// The fade-in of a track that starts alone and of one that follows the end.
inline constexpr int32_t kTrackFadeInMs = 50;
// The music's fade back in when the program gets the focus again.
inline constexpr uint32_t kFocusResumeMs = 500;

// The priority a track gets when the request names none (0).
[[nodiscard]] int32_t GetMusicPriority(int32_t track);
// 0 for the tracks that never follow the game speed (the fanfares, the
// openings and the player's own music).
[[nodiscard]] int MayFollowGameSpeed(int32_t track);

class CMusicPlayer : public CSoundPlayer {
public:
    ~CMusicPlayer() override;

    // Plays a track; 1 when it plays (or waits for its start), 0 refused.
    // fadeOut -1 stops the previous track with its own fade-out.
    [[nodiscard]] int32_t Play(int32_t track, float volume, int32_t fadeOut, int32_t priority, int32_t queue,
        int32_t respectPriority, int32_t restart, int32_t followSpeed);
    // Stops the current track (a negative fade: its own); 1, 0 when not
    // ready or refused.
    [[nodiscard]] int Stop(int32_t fadeOutMs);
    // -1 not ready, 0 no track, 1 playing or waiting to start, 2 paused.
    [[nodiscard]] int GetState() const;
    // The current track's wave id while it plays or is paused, else -1.
    [[nodiscard]] int32_t GetCurrentTrack() const;
    [[nodiscard]] int32_t GetCurrentPriority() const;
    [[nodiscard]] float GetTrackVolume() const;
    [[nodiscard]] int SetTrackVolume(float volume);
    // The current track's handle (tests, the play list).
    const CSoundHandleRef& Current() const { return current_; }
    int IsHeld() const { return held_; }

    [[nodiscard]] int Init(CGameSound* owner) override;
    void StopAll() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    void Update() override;

private:
    float Level(float trackVolume, int follow) const;
    std::uint32_t Rate(const CSoundHandleRef& handle, int follow) const;
    // A track whose deferred start has not run yet is started at once, so
    // that it can be paused.
    void StartPendingNow();
    void Clear();

    float appliedRateFactor_ = 1.0f;
    float appliedSpeedVolume_ = 1.0f;
    CSoundHandleRef current_;
    int32_t priority_ = 0;
    int32_t follow_ = 0;
    float trackVolume_ = 1.0f;
};

// The game sound's music player, or null while there is no game sound.
[[nodiscard]] CMusicPlayer* GameMusicPlayer();
