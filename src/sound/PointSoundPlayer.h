#pragma once
// The players the game's moving things and calendar ask for sounds.
//
// Placeholders until the sound players are built: every request answers "no
// sound" (the null id, kind -1) and the music player plays nothing, so the
// callers already keep and hand back their ids the way the real players
// expect.
#include <cstdint>

// The id that stands for no sound.
inline constexpr int32_t kNullSoundId = 0;

// A point sound's place: a map cell and a level.
struct SoundPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const SoundPoint&) const = default;
};

class CPointSoundPlayer {
public:
    // A new sound of a kind (0..10) at a point; its id, the null id when none
    // starts.
    [[nodiscard]] int32_t AddSound(int32_t kind, SoundPoint point);
    // Moves a sound; 1 when a sound holds the id.
    int32_t MoveSound(int32_t id, SoundPoint point);
    // The kind of a live sound; -1 when the id is null or its sound is over.
    [[nodiscard]] int32_t GetSoundKind(int32_t id) const;
    // Removes a sound; always 1.
    int32_t RemoveSound(int32_t id);
    // The id of a sound of the kind already at exactly that point; the null
    // id when there is none.
    [[nodiscard]] int32_t FindSoundAt(int32_t kind, SoundPoint point) const;
};

// Starts a point sound through a player (none: the null id).
[[nodiscard]] int32_t PlaySoundAt(int32_t x, int32_t y, int32_t z, CPointSoundPlayer* player, int32_t kind);

// The game sound's point player, or null while there is no game sound.
[[nodiscard]] CPointSoundPlayer* GamePointSoundPlayer();

class CMusicPlayer {
public:
    // Plays a music track; 1 when it was taken.
    int32_t Play(int32_t track, float volume, int32_t fadeOut, int32_t priority, int32_t queue, int32_t respectPriority,
        int32_t restart, int32_t followSpeed);
};

// The game sound's music player, or null while there is no game sound.
[[nodiscard]] CMusicPlayer* GameMusicPlayer();
