#pragma once
// CSoundPlayer: the interface of the game sound's seven players, and the
// indexes and masks by which CGameSound addresses them.
//
// Every player's Update starts the same way: its gate (the options, and for
// the world players a running game), then the hold (IsGameHeld pauses its
// game-time sounds with a 50 ms fade, the end of the hold resumes them), then
// the speed volume and rate factor, then its own step. A player whose gate
// closes stops every sound and refuses new ones until it opens again.
#include <cstdint>

class CGameSound;

// The players in CGameSound's order; also each player's bit in a mask.
enum SoundPlayerIndex : int32_t {
    kPlayerSystem = 0,
    kPlayerEnvironment = 1,
    kPlayerArea = 2,
    kPlayerTrainLoop = 3,
    kPlayerKeyed = 4,
    kPlayerPoint = 5,
    kPlayerMusic = 6,
};
inline constexpr int kSoundPlayerCount = 7;

// The mask of a player index; 7 every player, 8 the system and music
// players, 9 the five world players; anything else 0.
inline constexpr int32_t kMaskAllPlayers = -1;
inline constexpr int32_t kMaskSystemAndMusic = 0x41;
inline constexpr int32_t kMaskWorldPlayers = 0x3E;
// Every player but the system player (the fades around a load).
inline constexpr int32_t kMaskAllButSystem = 0x7E;
[[nodiscard]] constexpr int32_t PlayerMask(int32_t index) {
    if (index >= 0 && index < kSoundPlayerCount) return int32_t(1) << index;
    if (index == 7) return kMaskAllPlayers;
    if (index == 8) return kMaskSystemAndMusic;
    if (index == 9) return kMaskWorldPlayers;
    return 0;
}

// The fade of pauses, resumes and level changes of the players' sounds.
inline constexpr uint32_t kPlayerFadeMs = 50;
// A start or stop with the sound definition's own fade-in or fade-out.
inline constexpr int32_t kDefinitionFade = -1;

class CSoundPlayer {
public:
    CSoundPlayer() = default;
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;
    // Stops and releases every sound the player holds.
    virtual ~CSoundPlayer() = default;

    // Binds the player and resets its state; 0 for a null owner.
    [[nodiscard]] virtual int Init(CGameSound* owner) = 0;
    [[nodiscard]] virtual int IsReady() const { return owner_ != nullptr; }
    virtual void StopAll() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void SetVolume(float volume) = 0;
    [[nodiscard]] virtual float GetVolume() const { return IsReady() ? volume_ : 0.0f; }
    virtual void Update() = 0;

    CGameSound* Owner() const { return owner_; }

protected:
    // The gate of a player that stops its sounds when it closes: an open
    // gate enables the player, a closing one stops everything it holds.
    void FollowGate(bool open);
    // The hold, while the player is enabled: the hold's start pauses the
    // player's sounds, its end resumes them.
    void FollowHold();

    CGameSound* owner_ = nullptr;
    float volume_ = 1.0f;
    int held_ = 0;
    int enabled_ = 1;
};
