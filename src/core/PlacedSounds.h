#pragma once
// What the floors below the sound floor ask of the game sound: the sounds of
// things at single map points (a ship's horn, an ambient object, a
// firework), the stations' platform sounds, the level crossings' loop points
// and a tune. The sound floor defines GamePlacedSounds
// (sound/PlacedSoundLinks.cpp); while there is no game sound every request
// does nothing, a point sound gets the null id and no id plays.
#include <cstdint>

// The id that stands for no point sound.
inline constexpr int32_t kNullSoundId = 0;

class PlacedSounds {
public:
    virtual ~PlacedSounds() = default;

    // Starts a point sound of a kind at cell (x, y) on level z; its id, the
    // null id when none starts.
    [[nodiscard]] virtual int32_t PlayPointSound(int32_t kind, int32_t x, int32_t y, int32_t z) = 0;
    // Moves a point sound to another cell.
    virtual void MovePointSound(int32_t id, int32_t x, int32_t y, int32_t z) = 0;
    virtual void RemovePointSound(int32_t id) = 0;
    // The kind of a point sound that still plays; -1 for an id that does
    // not.
    [[nodiscard]] virtual int32_t PointSoundKind(int32_t id) const = 0;
    // The id of a sound of the kind already at exactly that cell; the null
    // id when there is none.
    [[nodiscard]] virtual int32_t FindPointSound(int32_t kind, int32_t x, int32_t y, int32_t z) const = 0;

    // A station line's departure sound (flagged: the variant of a train
    // taking a load on) and its arrival sound.
    virtual void PlayDeparture(int32_t station, int32_t line, int32_t flagged) = 0;
    virtual void PlayArrival(int32_t station, int32_t line) = 0;
    // A level crossing under a train starts and stops being a loop point.
    virtual void AddLoopPoint(int32_t x, int32_t y, int32_t z) = 0;
    virtual void RemoveLoopPoint(int32_t x, int32_t y, int32_t z) = 0;

    // Plays a tune the way the game's event tunes play: at full volume, the
    // tune before it ending with its own fade-out, following the game speed.
    virtual void PlayTune(int32_t track) = 0;
};

// The game sound's answers.
[[nodiscard]] PlacedSounds& GamePlacedSounds();
