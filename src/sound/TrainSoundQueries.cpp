/*
 * Answers what a train source is doing, where it stands and which waves are due for it, reading
 * the game's singletons on each call and keeping no state of its own. Sources below 60 go to the
 * fleet queries; 60..64 pass through a table to a link record and end. The state functions build
 * on these: a read combines direction, run class and speed tier, an update compares that reading
 * with the caller's record through a transition table, and queueing turns the result into wave
 * numbers. Update before queueing, since queueing looks at the changed flag the update sets.
 */
#include "sound/TrainSoundQueries.h"

#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "mapview/MapView.h"
#include "sim/GameClock.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleRecord.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Speed factors from which the game counts as very fast, fast and normal.
constexpr int32_t kVeryFastFactor = 50'000;
constexpr int32_t kFastFactor = 5'000;
constexpr int32_t kNormalFactor = 180;

// Track subtypes the train sounds tell apart.
constexpr int kSubtypeBridge = 1;
constexpr int kSubtypeRampA = 4;
constexpr int kSubtypeRampB = 6;
// These values go to GetCarTrackPiece as they are, so the ends are 0 and 2, not 0 and 1.
constexpr int kCarFrontEnd = 0;
constexpr int kCarRearEnd = 2;

constexpr int kLastLinkCell = CWorldGrid::kSide - 1;

// The train waves: kind k, variant v starts at 25 + 9k + v; departing,
// running and braking follow three apart.
constexpr int32_t kWavesPerKind = 9;
// Example: kind 2, variant 1, braking gives 25 + 18 + 1 + 6 = 50.
constexpr int32_t kWavesPerClass = 3;
// Shifts 25..80 to 83..138. Waves 81 and 82 lie in neither range, so the two ranges cannot be
// confused.
constexpr int32_t kVariantWaveOffset = 58;
constexpr int32_t kFirstVariantWave = WaveFirstTrain + kVariantWaveOffset; // 83
constexpr int32_t kLastVariantWave = WaveLastTrain + kVariantWaveOffset;   // 138

struct LinkEnd {
    int32_t record;
    int32_t end;
};
// Sources 60..64 as link ends; 64 names the same end as 60.
constexpr std::array<LinkEnd, kTrainSourceCount - kFirstLinkSource> kLinkEnds = {{
    {1, 0},
    {0, 1},
    {0, 0},
    {1, 1},
    {1, 0},
}};

bool IsTrainSlot(int32_t slot) { return slot >= 0 && slot < CTrainFleet::kTrainSlots; }
bool IsTrainSource(int32_t source) { return source >= 0 && source < kTrainSourceCount; }
// Unchecked lookup: the source must be 60..64. The callers test IsTrainSource first and send
// sources below 60 to the fleet.
LinkEnd SourceLinkEnd(int32_t source) { return kLinkEnds[std::size_t(source - kFirstLinkSource)]; }
bool IsLinkEndIndex(int32_t record, int32_t end) { return record >= 0 && record <= 1 && end >= 0 && end <= 1; }

// The link record's entry that carries an end's train: the end's track,
// first slot; its second slot is the end's other length field.
std::size_t LinkEndEntry(int32_t end, int32_t slot) { return std::size_t(end * 2 + slot); }

// A fleet slot with its cars, or null.
const CTrainFleet* FleetWithTrainCars(int32_t slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    // The order matters: the slot is range-checked before the fleet is asked about it. A result
    // that is not null promises at least one car, so car 0 and car count - 1 both exist.
    if (!fleet || !IsTrainSlot(slot) || !fleet->IsSlotUsed(slot) || fleet->CarCount(slot) < 1) return nullptr;
    return fleet;
}
// Capped at kMaxCars, so loops over a train end there even if the fleet reports more cars.
int TrainCarCount(const CTrainFleet& fleet, int32_t slot) { return std::min(fleet.CarCount(slot), kMaxCars); }
// Does no checking itself; the slot has to be tested by the caller, with IsTrainSlot or
// FleetWithTrainCars.
const TrainCarRecord& TrainCar(const CTrainFleet& fleet, int32_t slot, int car) {
    return fleet.cars[std::size_t(slot)][std::size_t(car)];
}

// Rounds down, not toward zero: -1 unit is cell -1 and -kUnitsPerCell is still cell -1. Plain
// division would put units just below zero into cell 0.
int UnitsToCell(int32_t units) {
    return units >= 0 ? units / kUnitsPerCell : -((-units + kUnitsPerCell - 1) / kUnitsPerCell);
}

// The ground level of a world cell; 0 off the map or without the land.
int GroundLevelAt(int x, int y) {
    const CLand* land = SingletonTable.land;
    return land ? land->GetGroundLevelRotated(0, x, y) : 0;
}

bool IsTrainRampSubtype(int subtype) { return subtype == kSubtypeRampA || subtype == kSubtypeRampB; }

// The rectangle between two map-pixel points, never empty.
SoundRect SoundRectBetween(SoundScreenPoint a, SoundScreenPoint b) {
    // Sorts the corners, as the view direction may swap them, then widens an empty side by one:
    // (5, 9) and (5, 2) give left 5, top 2, right 6, bottom 9.
    SoundRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    return r;
}

// Approaching a stop still counts as running, and a derailed train as stopped. A state not listed
// gives none, which makes a sound state incomplete.
int32_t TrainRunClassOf(int state) {
    switch (state) {
    case kRunAccelerating: return kRunClassDeparting;
    case kRunRunning:
    case kRunApproachingStop: return kRunClassRunning;
    case kRunBraking:
    case kRunBrakingToTurn:
    case kRunEmergencyHalt: return kRunClassBraking;
    case kRunStopped:
    case kRunAtPlatform:
    case kRunDerailed: return kRunClassStopped;
    default: return kRunClassNone;
    }
}

// The shown class and changed flag of a move from one run class to another
// (both 0..3), with the direction flipped or not.
struct TrainSoundTransition {
    int32_t shown;
    int32_t changed;
};
// Rows are the old class, columns the new one. Departing to running is no change, because the
// running wave was already queued behind the departing one. Departing to braking keeps running
// shown, while running to braking shows braking as a change.
TrainSoundTransition TrainSoundTransitionOf(int32_t from, int32_t to, bool flipped) {
    constexpr TrainSoundTransition kTable[kTrainRunClasses][kTrainRunClasses] = {
        {{1, 0}, {1, 0}, {1, 0}, {3, 1}},
        {{1, 0}, {1, 0}, {2, 1}, {3, 1}},
        {{0, 1}, {1, 1}, {2, 0}, {3, 1}},
        {{0, 1}, {1, 1}, {1, 1}, {3, 0}},
    };
    // Without a usable old class the new one is shown as it is and counts as changed. The new
    // class is not checked here, so the caller must pass 0..3.
    if (from < 0 || from >= kTrainRunClasses) return {to, 1};
    // A braking train that turns round sets out again.
    if (from == kRunClassBraking && to == kRunClassBraking && flipped) return {kRunClassRunning, 1};
    return kTable[from][to];
}

} // namespace

// Pause outranks the speed factor, and the thresholds are tested from the highest down, each
// belonging to its faster tier: 5,000 is tier 1, 4,999 and 180 are tier 2, 179 is tier 3.
int32_t GetSpeedTier() {
    if (PlayState.pauseFlag == 1) return 3;
    if (PlayState.speedFactor >= kVeryFastFactor) return 0;
    if (PlayState.speedFactor >= kFastFactor) return 1;
    if (PlayState.speedFactor >= kNormalFactor) return 2;
    return 3;
}

// Running here means in use, on the track and not marked as leaving. The run state is not
// consulted, so a train standing at a platform still counts.
int IsTrainRunning(int32_t slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || !IsTrainSlot(slot)) return 0;
    const std::size_t s = std::size_t(slot);
    return fleet->typeByte[s] != CTrainFleet::kFreeSlot && fleet->onTrack[s] == 1 && fleet->exitFlag[s] == 0 ? 1 : 0;
}

int IsLinkTrainRunning(int32_t record, int32_t end) {
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    if (!links || !IsLinkEndIndex(record, end)) return 0;
    // An end's train is in its first slot: entry 0 for end 0 and entry 2 for end 1.
    return links->records[std::size_t(record)].active[LinkEndEntry(end, 0)] == 1 ? 1 : 0;
}

int IsSourceRunning(int32_t source) {
    if (!IsTrainSource(source)) return 0;
    if (source < kFirstLinkSource) return IsTrainRunning(source);
    const LinkEnd e = SourceLinkEnd(source);
    return IsLinkTrainRunning(e.record, e.end);
}

// Reads the stored run state without asking whether the slot is in use. ReadTrainSoundState
// therefore tests IsSourceRunning before it relies on this class.
int32_t GetTrainRunClass(int32_t slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || !IsTrainSlot(slot)) return kRunClassNone;
    return TrainRunClassOf(fleet->runState[std::size_t(slot)]);
}

// A link train has no departing or braking class, so at normal speed its sound goes straight to
// running.
int32_t GetLinkRunClass(int32_t record, int32_t end) {
    return IsLinkTrainRunning(record, end) ? kRunClassRunning : kRunClassNone;
}

int32_t GetSourceRunClass(int32_t source) {
    if (!IsTrainSource(source)) return kRunClassNone;
    if (source < kFirstLinkSource) return GetTrainRunClass(source);
    const LinkEnd e = SourceLinkEnd(source);
    return GetLinkRunClass(e.record, e.end);
}

int IsTrainReversed(int32_t slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || !IsTrainSlot(slot)) return 0;
    // Car 0 decides for the whole train. A missing fleet or bad slot gives 0 as well, the same
    // answer as for a forward train.
    return TrainCar(*fleet, slot, 0).orientation <= 0 ? 1 : 0;
}

int IsSourceReversed(int32_t source) {
    if (!IsTrainSource(source)) return 0;
    if (source >= kFirstLinkSource) return SourceLinkEnd(source).end == 1 ? 1 : 0;
    return IsTrainReversed(source);
}

const VehicleRecord* GetTrainVehicle(int32_t slot) {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!fleet || !catalog || !IsTrainSlot(slot) || !fleet->IsSlotUsed(slot)) return nullptr;
    return catalog->FindRecord(fleet->GetVehicleId(slot));
}

const VehicleRecord* GetLinkTrainVehicle(int32_t record, int32_t end) {
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!links || !catalog || !IsLinkEndIndex(record, end)) return nullptr;
    const int32_t trainSlot = links->records[std::size_t(record)].train[LinkEndEntry(end, 0)];
    // The link stores a train slot counted from kFirstLinkTrainSlot; the subtraction makes it an
    // index into LinkTrainTable, and a slot outside that table means no vehicle.
    const int32_t i = trainSlot - kFirstLinkTrainSlot;
    if (i < 0 || i >= kLinkTrainSlots) return nullptr;
    return catalog->FindRecord(LinkTrainTable[std::size_t(i)].vehicleId);
}

int32_t GetSourceVehicleSoundKind(int32_t source) {
    if (!IsTrainSource(source)) return -1;
    const VehicleRecord* vehicle = nullptr;
    if (source < kFirstLinkSource) {
        vehicle = GetTrainVehicle(source);
    } else {
        const LinkEnd e = SourceLinkEnd(source);
        vehicle = GetLinkTrainVehicle(e.record, e.end);
    }
    if (!vehicle) return -1;
    // The catalogue keeps a vehicle's sound kind in its first extra value.
    const int32_t kind = vehicle->ExtraValues[0];
    // An unknown kind falls back to 0 so that the vehicle still gets a sound; -1 is kept for a
    // source without a vehicle record.
    return kind >= 0 && kind < kVehicleSoundKinds ? kind : 0;
}

int GetTrainScreenRect(int32_t slot, SoundRect& out) {
    // Cleared before the checks, so a failed call leaves an empty rectangle and not the caller's
    // old one.
    out = {};
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    const CTrainFleet* fleet = FleetWithTrainCars(slot);
    if (!renderer || !fleet) return 0;
    const int d = renderer->viewDirection;
    const TrainCarRecord& first = TrainCar(*fleet, slot, 0);
    // With one car, first and last are the same, and SoundRectBetween makes a rectangle of one
    // pixel each way.
    const TrainCarRecord& last = TrainCar(*fleet, slot, TrainCarCount(*fleet, slot) - 1);
    out = SoundRectBetween(SoundCellScreenPoint(d, first.cellX, first.cellY, first.level),
        SoundCellScreenPoint(d, last.cellX, last.cellY, last.level));
    return 1;
}

int GetLinkTrainScreenRect(int32_t record, int32_t end, SoundRect& out) {
    out = {};
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    if (!renderer || !links || !IsLinkEndIndex(record, end)) return 0;
    const MapEdgeLinkRecord& r = links->records[std::size_t(record)];
    // Both slots of the end count toward the length, though the train itself is named in the first
    // slot alone.
    const int32_t length = r.cars[LinkEndEntry(end, 0)] + r.cars[LinkEndEntry(end, 1)];
    if (length < 1) return 0;
    int x = 0, y = 0, level = 0;
    links->GetLinkEndPosition(record, end, 0, x, y, level);
    int x0 = x, x1 = x, y0 = y, y1 = y;
    // The train's cells from its end's cell along the line: toward larger x
    // for end 1 and smaller for end 0, the other way round along y.
    const int32_t reach = length - 1;
    // With orientation 1, length 4 and the end's cell at x = 10, end 1 covers x 10..13 and end 0
    // covers 7..10. The margin below then makes these 9..14 and 6..11.
    if (r.orientation == 1) {
        (end == 1 ? x1 : x0) += end == 1 ? reach : -reach;
    } else {
        (end == 1 ? y0 : y1) += end == 1 ? -reach : reach;
    }
    // One cell of margin on each side, clamped so that the corners handed to the projection stay
    // on the map: an x0 of 0 stays 0.
    x0 = std::clamp(x0 - 1, 0, kLastLinkCell);
    y0 = std::clamp(y0 - 1, 0, kLastLinkCell);
    x1 = std::clamp(x1 + 1, 0, kLastLinkCell);
    y1 = std::clamp(y1 + 1, 0, kLastLinkCell);
    const int d = renderer->viewDirection;
    out = SoundRectBetween(SoundCellScreenPoint(d, x0, y0, level), SoundCellScreenPoint(d, x1, y1, level));
    return 1;
}

int GetSourceScreenRect(int32_t source, SoundRect& out) {
    out = {};
    if (!IsTrainSource(source)) return 0;
    if (source < kFirstLinkSource) return GetTrainScreenRect(source, out);
    const LinkEnd e = SourceLinkEnd(source);
    return GetLinkTrainScreenRect(e.record, e.end, out);
}

int32_t GetTrainTrackClass(int32_t slot) {
    const CTrainFleet* fleet = FleetWithTrainCars(slot);
    if (!fleet) return 0;
    int32_t found = 0;
    for (int c = 0; c < TrainCarCount(*fleet, slot); ++c) {
        for (int end : {kCarFrontEnd, kCarRearEnd}) {
            const int subtype = fleet->GetCarTrackPiece(slot, c, end);
            // A ramp outranks a bridge, so it ends the search at once, while a bridge is noted and
            // the remaining cars are still looked at.
            if (IsTrainRampSubtype(subtype)) return 1;
            if (subtype == kSubtypeBridge) found = 2;
        }
    }
    return found;
}

// One car at the visible surface settles the answer as 0. Otherwise the cars vote in n, +1 above
// the cut and -1 below the surface, and the sign decides.
int32_t GetTrainCutClass(int32_t slot) {
    const CMapView* view = SingletonTable.mapView;
    if (!view) return -1;
    const CTrainFleet* fleet = FleetWithTrainCars(slot);
    if (!fleet) return 2;
    // With the cut off no level is above it, and min(cut, g) below becomes the plain ground level.
    const int cut = view->levelCutOn ? view->level : INT_MAX;
    int n = 0;
    for (int c = 0; c < TrainCarCount(*fleet, slot); ++c) {
        const TrainCarRecord& car = TrainCar(*fleet, slot, c);
        bool onBridge = false;
        for (int end : {kCarFrontEnd, kCarRearEnd}) {
            // Each end on a bridge votes by its own height, so a car with both ends on bridges
            // votes twice. The z + 1 allows one level below the surface: z = 3 over ground 4 still
            // counts as at the surface.
            if (fleet->GetCarTrackPiece(slot, c, end) != kSubtypeBridge) continue;
            onBridge = true;
            const int32_t ex = end == kCarFrontEnd ? car.frontX : car.rearX;
            const int32_t ey = end == kCarFrontEnd ? car.frontY : car.rearY;
            const int32_t ez = end == kCarFrontEnd ? car.frontZ : car.rearZ;
            const int z = ez / kUnitsPerCell;
            const int g = GroundLevelAt(UnitsToCell(ex), UnitsToCell(ey));
            if (z > cut)
                ++n;
            else if (z + 1 >= std::min(cut, g))
                return 0;
            else
                --n;
        }
        // The bridge ends have voted already; the car's own level must not be counted on top.
        if (onBridge) continue;
        const int h = car.level;
        const int g = GroundLevelAt(car.cellX, car.cellY);
        // With cut 3 and ground 5, a car at level 3 is at the surface, one at 4 votes +1 and one
        // at 2 votes -1.
        if (cut >= h && h >= std::min(cut, g)) return 0;
        n += h > cut ? 1 : -1;
    }
    // A tie goes to underground: one car above and one below leave n at 0, which gives 2.
    return n < 1 ? 2 : 1;
}

int32_t GetLinkCutClass(int32_t record, int32_t end) {
    const CMapView* view = SingletonTable.mapView;
    if (!view) return -1;
    // With the cut off nothing is hidden by it, so the answer is 0 before the links are even
    // needed.
    if (!view->levelCutOn) return 0;
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    if (!links || !IsLinkEndIndex(record, end)) return 0;
    int x = 0, y = 0, level = 0;
    links->GetLinkEndPosition(record, end, 0, x, y, level);
    return level > view->level ? 1 : 0;
}

int32_t GetSourceCutClass(int32_t source) {
    if (!IsTrainSource(source)) return -1;
    if (source < kFirstLinkSource) return GetTrainCutClass(source);
    const LinkEnd e = SourceLinkEnd(source);
    return GetLinkCutClass(e.record, e.end);
}

int32_t GetTrainLeadDepth(int32_t slot) {
    const CMapView* view = SingletonTable.mapView;
    const CTrainFleet* fleet = FleetWithTrainCars(slot);
    if (!SingletonTable.tileRenderer || !view || !fleet) return -1;
    const bool forward = TrainCar(*fleet, slot, 0).orientation >= 1;
    // The lead is car 0 by its front end when forward, and the last car by its rear end when
    // reversed.
    const int carIndex = forward ? 0 : TrainCarCount(*fleet, slot) - 1;
    // Tested before the cut, so a lead on a ramp gives 1 even when its level is above the cut.
    if (IsTrainRampSubtype(fleet->GetCarTrackPiece(slot, carIndex, forward ? kCarFrontEnd : kCarRearEnd))) return 1;
    const TrainCarRecord& car = TrainCar(*fleet, slot, carIndex);
    if (view->levelCutOn && car.level > view->level) return -1;
    return car.level < GroundLevelAt(car.cellX, car.cellY) ? 2 : 0;
}

int32_t GetTrainGradeClass(int32_t slot) {
    const CTrainFleet* fleet = FleetWithTrainCars(slot);
    if (!SingletonTable.mapView || !fleet || TrainCarCount(*fleet, slot) < 2) return -1;
    const int count = TrainCarCount(*fleet, slot);
    const bool forward = TrainCar(*fleet, slot, 0).orientation >= 1;
    // Walks from the lead and stops at the first car off the ground. For four cars that is 0, 1, 2
    // forward and 3, 2, 1 reversed; the rearmost has no say.
    for (int i = 0; i < count - 1; ++i) {
        const TrainCarRecord& car = TrainCar(*fleet, slot, forward ? i : count - 1 - i);
        const int ground = GroundLevelAt(car.cellX, car.cellY);
        if (car.level < ground) return 2;
        if (car.level > ground) return 1;
    }
    return 0;
}

int32_t GetSourceTrackClass(int32_t source) {
    return IsTrainSource(source) && source < kFirstLinkSource ? GetTrainTrackClass(source) : 0;
}

int32_t GetSourceLeadDepth(int32_t source) {
    if (!IsTrainSource(source)) return -1;
    return source < kFirstLinkSource ? GetTrainLeadDepth(source) : 0;
}

int32_t GetSourceGradeClass(int32_t source) {
    if (!IsTrainSource(source)) return -1;
    return source < kFirstLinkSource ? GetTrainGradeClass(source) : 1;
}

// The stopped class has no wave, hence the upper bound on runClass. The largest result is 25 + 36
// + 2 + 6 = 69.
int32_t GetTrainSoundWave(int32_t kind, int32_t variant, int32_t runClass) {
    if (kind < 0 || kind >= kVehicleSoundKinds || variant < 0 || variant >= kTrainSoundVariants || runClass < 0 ||
        runClass >= kRunClassStopped)
        return -1;
    return WaveFirstTrain + kWavesPerKind * kind + variant + kWavesPerClass * runClass;
}

// A variant wave comes back unchanged, so applying this twice does no harm: 25 gives 83, and 83
// gives 83.
int32_t GetVariantWave(int32_t wave) {
    if (wave >= WaveFirstTrain && wave <= WaveLastTrain) return wave + kVariantWaveOffset;
    if (wave >= kFirstVariantWave && wave <= kLastVariantWave) return wave;
    return -1;
}

int32_t GetBaseWave(int32_t wave) {
    if (wave >= kFirstVariantWave && wave <= kLastVariantWave) return wave - kVariantWaveOffset;
    if (wave >= WaveFirstTrain && wave <= WaveLastTrain) return wave;
    return -1;
}

int IsVariantWave(int32_t wave) { return wave >= kFirstVariantWave && wave <= kLastVariantWave ? 1 : 0; }

// The changed flag is left out on purpose of the test: an emptied record is incomplete whatever
// that flag says.
bool IsTrainSoundStateComplete(const TrainSoundState& state) {
    return state.runClass != -1 && state.reversed != -1 && state.speedTier != -1 && state.shownClass != -1;
}

void ReadTrainSoundState(TrainSoundState& state, int32_t source) {
    state = {};
    if (!IsSourceRunning(source)) return;
    state.reversed = IsSourceReversed(source);
    state.speedTier = GetSpeedTier();
    state.changed = 1;
    const int32_t run = GetSourceRunClass(source);
    int32_t shown = run;
    // Very fast play overrides the run class with stopped, so the record stays complete but queues
    // no wave.
    if (state.speedTier == 0) {
        shown = kRunClassStopped;
    } else if (state.speedTier == 1) {
        // At high speed a train is heard only as running.
        shown = run < 0 ? kRunClassNone : run == kRunClassStopped ? kRunClassStopped : kRunClassRunning;
    }
    // Both fields take the class after the speed rules, not the raw one. When very fast play ends,
    // a running train thus moves from stopped to running, and the transition table starts its
    // sound again.
    state.runClass = shown;
    state.shownClass = shown;
}

void InitTrainSoundState(TrainSoundState& state, int32_t source) {
    ResetTrainSoundState(state);
    ReadTrainSoundState(state, source);
}

void ResetTrainSoundState(TrainSoundState& state) { state = {}; }

// Marking the copy as changed makes the next queueing append the waves of its shown class, even if
// the original had nothing due.
void CopyTrainSoundState(TrainSoundState& to, const TrainSoundState& from) {
    to.runClass = from.runClass;
    to.reversed = from.reversed;
    to.speedTier = from.speedTier;
    to.shownClass = from.shownClass;
    to.changed = 1;
}

void UpdateTrainSoundState(TrainSoundState& state, int32_t source) {
    // An incomplete record has no old class to compare with, so it takes a fresh reading, which
    // counts as changed.
    if (!IsTrainSoundStateComplete(state)) {
        ReadTrainSoundState(state, source);
        return;
    }
    TrainSoundState now;
    ReadTrainSoundState(now, source);
    if (!IsTrainSoundStateComplete(now)) {
        // The train no longer runs. Emptying the record makes its next appearance start from a
        // fresh reading.
        state = {};
        return;
    }
    // Has to come before the assignments below, which overwrite the old class and direction it
    // compares. A new speed tier alone is no change; it matters through the class it leads to.
    const TrainSoundTransition t = TrainSoundTransitionOf(state.runClass, now.runClass, now.reversed != state.reversed);
    state.runClass = now.runClass;
    state.reversed = now.reversed;
    state.speedTier = now.speedTier;
    state.shownClass = t.shown;
    state.changed = t.changed;
}

// Appends behind whatever the list holds already. Kind 0, variant 0, departing adds 25 and then
// 28. An unchanged record adds nothing but still returns 1 while its shown class is not stopped.
int QueueTrainSoundWaves(const TrainSoundState& state, int32_t kind, int32_t variant, std::vector<int32_t>& waves) {
    if (!IsTrainSoundStateComplete(state)) return 0;
    if (state.changed == 1) {
        const auto append = [&](int32_t runClass) {
            if (const int32_t wave = GetTrainSoundWave(kind, variant, runClass); wave != -1) waves.push_back(wave);
        };
        append(state.shownClass);
        // Setting out is followed by running.
        if (state.shownClass == kRunClassDeparting) append(kRunClassRunning);
    }
    return state.shownClass == kRunClassStopped ? 0 : 1;
}
