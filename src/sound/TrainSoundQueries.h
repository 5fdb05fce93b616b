#pragma once
// What the train players ask about each train that may sound: whether it
// runs, how (departing, running, braking, stopped), which vehicle it is,
// where it stands on screen and whether it is at the surface of the level
// cut, and the state record from which the due sounds are chosen.
//
// A source is a train slot 0..59 of the fleet or one end of the two map-edge
// links (60..64): 60 record 1 end 0, 61 record 0 end 1, 62 record 0 end 0,
// 63 record 1 end 1, and 64 record 1 end 0 again. A link end is the track of
// that number of the link record, whose first slot carries the link train.
//
// Free functions without state, main thread only; a missing neighbour gives
// the stated failure value. They only read the fleet, the links, the
// catalogue, the map view and the tile renderer.
#include "sound/SoundQueries.h"

#include <cstdint>
#include <vector>

struct VehicleRecord;

inline constexpr int32_t kTrainSourceCount = 65; // 0..64
inline constexpr int32_t kFirstLinkSource = 60;

// How a train runs, from its run state.
enum TrainRunClass : int32_t {
    kRunClassNone = -1,
    kRunClassDeparting = 0,
    kRunClassRunning = 1,
    kRunClassBraking = 2,
    kRunClassStopped = 3,
};
inline constexpr int kTrainRunClasses = 4;

// The vehicle sound kinds and the variants of each kind's waves.
inline constexpr int kVehicleSoundKinds = 5;
inline constexpr int kTrainSoundVariants = 3;

// How fast the game runs for the train sounds: 0 very fast (trains are not
// heard), 1 fast (heard only as running), 2 normal, 3 slow or paused.
[[nodiscard]] int32_t GetSpeedTier();

// --- running ---
[[nodiscard]] int IsTrainRunning(int32_t slot);
[[nodiscard]] int IsLinkTrainRunning(int32_t record, int32_t end);
[[nodiscard]] int IsSourceRunning(int32_t source);
[[nodiscard]] int32_t GetTrainRunClass(int32_t slot);
// Running while the link end's train runs, else none.
[[nodiscard]] int32_t GetLinkRunClass(int32_t record, int32_t end);
// Link ends: GetLinkRunClass.
[[nodiscard]] int32_t GetSourceRunClass(int32_t source);
// The train's first car's direction value is 0 or less.
[[nodiscard]] int IsTrainReversed(int32_t slot);
// Trains: IsTrainReversed; link ends: end 1.
[[nodiscard]] int IsSourceReversed(int32_t source);

// --- vehicles ---
[[nodiscard]] const VehicleRecord* GetTrainVehicle(int32_t slot);
[[nodiscard]] const VehicleRecord* GetLinkTrainVehicle(int32_t record, int32_t end);
// The sound kind of the source's vehicle (a kind outside 0..4 counts as 0);
// -1 without a vehicle record.
[[nodiscard]] int32_t GetSourceVehicleSoundKind(int32_t source);

// --- where ---
// The map-pixel rectangle between the first and the last car; 0 without the
// tile renderer or for a train without cars.
[[nodiscard]] int GetTrainScreenRect(int32_t slot, SoundRect& out);
// The cells the link train occupies, one cell around; 0 without the tile
// renderer or when the link end holds no cars.
[[nodiscard]] int GetLinkTrainScreenRect(int32_t record, int32_t end, SoundRect& out);
[[nodiscard]] int GetSourceScreenRect(int32_t source, SoundRect& out);
// 1 when a car end stands on track subtype 4 or 6, else 2 on subtype 1, else 0.
[[nodiscard]] int32_t GetTrainTrackClass(int32_t slot);
// 0 a car is at the surface below the cut, 1 the train is mostly above the
// cut, 2 mostly underground; -1 without a map view.
[[nodiscard]] int32_t GetTrainCutClass(int32_t slot);
// 1 above the level cut, 0 otherwise or with the cut off; -1 without a map view.
[[nodiscard]] int32_t GetLinkCutClass(int32_t record, int32_t end);
[[nodiscard]] int32_t GetSourceCutClass(int32_t source);
// The leading car end: 1 on subtype 4 or 6, -1 above the cut, 2 below the
// ground, 0 at it; -1 without the tile renderer, the map view or cars.
[[nodiscard]] int32_t GetTrainLeadDepth(int32_t slot);
// The first car from the lead (the rearmost left out) off its ground level:
// 2 below, 1 above, 0 none; -1 without a map view or for one car.
[[nodiscard]] int32_t GetTrainGradeClass(int32_t slot);
// The source forms of the three above: the train's for a train; for a link
// end 0 (track class), 0 (lead depth) and 1 (grade class); outside 0..64 0,
// -1 and -1.
[[nodiscard]] int32_t GetSourceTrackClass(int32_t source);
[[nodiscard]] int32_t GetSourceLeadDepth(int32_t source);
[[nodiscard]] int32_t GetSourceGradeClass(int32_t source);

// --- waves ---
// The departing, running and braking wave of a kind and variant; -1 for the
// stopped class or outside the ranges.
[[nodiscard]] int32_t GetTrainSoundWave(int32_t kind, int32_t variant, int32_t runClass);
// 25..80 give their variant wave (+58); 83..138 stay; else -1.
[[nodiscard]] int32_t GetVariantWave(int32_t wave);
// 83..138 give their base wave (−58); 25..80 stay; else -1.
[[nodiscard]] int32_t GetBaseWave(int32_t wave);
// 1 for a variant wave (83..138).
[[nodiscard]] int IsVariantWave(int32_t wave);

// What a train is heard doing. Empty: -1, -1, -1, -1, 0.
struct TrainSoundState {
    int32_t runClass = kRunClassNone;
    int32_t reversed = -1;
    int32_t speedTier = -1;
    int32_t shownClass = kRunClassNone; // the class whose sound is due
    int32_t changed = 0;
    bool operator==(const TrainSoundState&) const = default;
};
[[nodiscard]] bool IsTrainSoundStateComplete(const TrainSoundState& state);
// The source's state now (empty when it does not run).
void ReadTrainSoundState(TrainSoundState& state, int32_t source);
// The record emptied, then read from the source.
void InitTrainSoundState(TrainSoundState& state, int32_t source);
void ResetTrainSoundState(TrainSoundState& state);
// The run class, reversed flag, speed tier and shown class copied; the copy
// counts as changed.
void CopyTrainSoundState(TrainSoundState& to, const TrainSoundState& from);
// Moves the record to the source's state now, choosing the sound that is due
// from the old and the new run class.
void UpdateTrainSoundState(TrainSoundState& state, int32_t source);
// Appends the waves a changed record has due (departing is followed by
// running); 1 unless the shown class is stopped or the record incomplete.
[[nodiscard]] int QueueTrainSoundWaves(
    const TrainSoundState& state, int32_t kind, int32_t variant, std::vector<int32_t>& waves);
