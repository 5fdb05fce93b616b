#pragma once
// Two sub-players of the environment player that sound at fixed hours where
// certain buildings stand: the school noon, once at 12:00 on working days
// when the map has schools, and the evening sound from 20:00 to 23:00 when
// the map has buildings of category 25, subtype 0. Both keep the cells of
// their buildings in a set, rebuilt from the whole map when the sound is due
// and thinned every frame, and are as loud as the building most in view.
#include "sound/EnvironmentSubPlayer.h"

#include <cstdint>
#include <set>
#include <tuple>

struct CellPosition {
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    auto operator<=>(const CellPosition&) const = default;
};

inline constexpr int32_t kSchoolCategory = 39;
inline constexpr int32_t kEveningCategory = 25;
inline constexpr int32_t kEveningSubtype = 0;
// At this speed factor and above neither sound is heard.
inline constexpr int32_t kHourSoundMaxSpeed = 20'000;
inline constexpr int32_t kNoonHour = 12;
inline constexpr int32_t kEveningHour = 20;
inline constexpr int32_t kEveningEndHour = 23;

// The cells of one kind of building on the ground of the map.
class BuildingCellSet {
public:
    BuildingCellSet(int32_t category, int32_t subtype) : category_(category), subtype_(subtype) {}
    // Mode 1 rebuilds the set from the whole map, mode 0 keeps the cells
    // that still hold the building; 1 when the set is not empty afterwards,
    // 0 (and the set unchanged) without the world grid or the map view.
    [[nodiscard]] int ScanCells(int mode);
    // The largest view factor of the cells (0.0 for none, or without the
    // tile renderer).
    [[nodiscard]] float Level() const;
    void Clear() { cells_.clear(); }
    [[nodiscard]] const std::set<CellPosition>& Cells() const { return cells_; }

private:
    [[nodiscard]] bool Holds(int32_t category, int32_t subtype) const;

    int32_t category_;
    int32_t subtype_; // -1 any
    std::set<CellPosition> cells_;
};

// 0 to ring now (12:00 on a working day, below the top speeds), -1 not.
[[nodiscard]] int32_t NoonCommand();

// The part the two hour sounds share: one sound, its last level and rate,
// the hour last seen and the cells of their buildings.
class HourSound : public EnvironmentSubPlayer {
public:
    HourSound(int32_t category, int32_t subtype) : cells_(category, subtype) {}
    ~HourSound();
    void Pause();
    void Resume();
    // Stops the sound (definition fade-out) and empties the handle.
    void StopAll();
    [[nodiscard]] int ScanCells(int mode) { return cells_.ScanCells(mode); }
    [[nodiscard]] float Level() const { return cells_.Level(); }
    // 1 while the sound plays; otherwise StopAll and 0.
    int IsPlaying();
    [[nodiscard]] const CSoundHandleRef& Sound() const { return sound_; }

protected:
    // Binds and resets the shared part; 0 for a null owner.
    [[nodiscard]] int Bind(CGameSound* owner);
    // Plays the wave at the last level and rate unless a sound plays
    // already; 1 when a sound plays afterwards.
    [[nodiscard]] int StartWave(SoundId wave);
    // A playing sound follows the level (200 ms) and the rate; both are
    // kept as the last ones.
    void FollowPlaying(float level, float rate);

    CSoundHandleRef sound_;
    float lastLevel_ = 1.0f;
    float lastRate_ = 1.0f;
    int32_t hour_ = -1;
    BuildingCellSet cells_;
};

class CSchoolNoonSound : public HourSound {
public:
    CSchoolNoonSound() : HourSound(kSchoolCategory, -1) {}
    [[nodiscard]] int Init(CGameSound* owner);
    // 1 when a sound plays afterwards.
    [[nodiscard]] int Start(int32_t command);
    void Update(bool play);

    [[nodiscard]] int32_t Variant() const { return variant_; }

private:
    int32_t variant_ = 0;
};

enum EveningState : int32_t { kEveningIdle = 0, kEveningStarting = 1, kEveningPlaying = 2, kEveningStopping = 3 };

class CEveningSound : public HourSound {
public:
    CEveningSound() : HourSound(kEveningCategory, kEveningSubtype) {}
    [[nodiscard]] int Init(CGameSound* owner);
    [[nodiscard]] int Start();
    void Update(bool play);

    [[nodiscard]] int32_t State() const { return state_; }

private:
    int32_t state_ = kEveningIdle;
};
