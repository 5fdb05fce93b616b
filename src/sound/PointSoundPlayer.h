#pragma once
// CPointSoundPlayer: the sounds of things at single map points (ships, the
// ambient objects, fireworks).
//
// Player 5 of the game sound. A request names one of eleven kinds and a
// point and gets a sound id back, with which the caller later moves the
// sound, asks whether it still plays, or removes it. Requests of one kind in
// the same frame share one sound (a pending record), the next Update starts
// it, each kind keeps at most two sounds, and a sound is as loud as the most
// visible of its points.
#include "core/PlacedSounds.h"
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"
#include "sound/SoundRecordLists.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

inline constexpr int32_t kPointSoundKinds = 11;
// The sounds a kind keeps alive at most.
inline constexpr int kPointSoundsPerKind = 2;

// A point sound's place: a map cell (x, y) and a level z.
struct SoundPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const SoundPoint&) const = default;
};

// The wave of a point-sound kind; kNoSound outside 0..10.
[[nodiscard]] SoundId PointSoundWave(int32_t kind);

// One sound heard at a set of points: the points by sound id, the sound once
// started, and the level and rate last applied. The record is bound to an
// owner, a key (the kind) and the wave it plays.
class PointSoundRecord : public RecordSound {
public:
    PointSoundRecord() = default;
    ~PointSoundRecord();

    // Binds the record (a bound one is stopped and emptied first); 0 for a
    // null owner.
    [[nodiscard]] int Bind(CGameSound* owner, int32_t kind, SoundId wave);
    void Unbind();
    [[nodiscard]] int32_t Kind() const { return owner_ ? kind_ : -1; }
    [[nodiscard]] SoundId Wave() const { return wave_; }
    [[nodiscard]] bool HasEntries() const { return !entries_.empty(); }
    [[nodiscard]] bool Holds(int32_t id) const { return id != kNullSoundId && entries_.count(id) != 0; }
    const std::map<int32_t, SoundPoint>& Entries() const { return entries_; }

    // A new id mapped to the point; the null id when unbound.
    [[nodiscard]] int32_t AddEntry(SoundPoint point);
    // 1 when the record held the id.
    [[nodiscard]] int MoveEntry(int32_t id, SoundPoint point);
    void RemoveEntry(int32_t id);
    // The id of an entry at exactly that point, the null id when none.
    [[nodiscard]] int32_t FindEntryAt(SoundPoint point) const;

    // The loudest view factor of the points (0.0 without the station list or
    // the tile renderer).
    [[nodiscard]] float GetLevel() const;
    // Applies a frame: starts the sound when due, follows its level and rate,
    // clears the entries of an ended sound. 0 when unbound or a start failed.
    [[nodiscard]] int Update(float factor, float rate, bool play);
    [[nodiscard]] int Start();

private:
    int32_t kind_ = -1;
    SoundId wave_ = kNoSound;
    std::map<int32_t, SoundPoint> entries_;
};

// The next point-sound id of the run (never the null id).
[[nodiscard]] int32_t NextPointSoundId();

class CPointSoundPlayer : public CRecordSoundPlayer<PointSoundRecord, kPointSoundKinds, kPointSoundsPerKind> {
public:
    ~CPointSoundPlayer() override;

    // A new sound of a kind (0..10) at a point; its id, the null id when none
    // was taken.
    [[nodiscard]] int32_t AddSound(int32_t kind, SoundPoint point);
    // Moves a sound; 1 when a record holds the id.
    [[nodiscard]] int32_t MoveSound(int32_t id, SoundPoint point);
    // The kind of a live sound; -1 when the id is null or its sound is over.
    [[nodiscard]] int32_t GetSoundKind(int32_t id) const;
    // Removes a sound; always 1.
    [[nodiscard]] int32_t RemoveSound(int32_t id);
    // The id of a sound of the kind already at exactly that point; the null
    // id when there is none.
    [[nodiscard]] int32_t FindSoundAt(int32_t kind, SoundPoint point) const;

    void Update() override;

private:
    // The gate closing: loops stop and keep their ids, one-shots are dropped.
    void Suspend();
    const PointSoundRecord* FindRecord(int32_t id, int32_t& kind) const;
};

// Starts a point sound through a player (none: the null id).
[[nodiscard]] int32_t PlaySoundAt(int32_t x, int32_t y, int32_t z, CPointSoundPlayer* player, int32_t kind);

// The game sound's point player, or null while there is no game sound.
[[nodiscard]] CPointSoundPlayer* GamePointSoundPlayer();
