// Run states and speeds: how long a train needs for its next step, what
// happens after each step, and turning a train around.
#include <algorithm>
#include <span>

#include "transport/TrainFleet.h"
#include "world/EaseRamp.h"
#include "world/TrackShapes.h"

namespace {

// Works out how many milliseconds a train's next step costs and moves its run state on after the
// step. StepTimeNow reads the cost from a ramp at stepCounter, while StepRunState advances that
// counter and changes state at the ramp's end, so both must choose between the two ramps by the
// same phase test. An arrival is handed to BeginStop with state and phase already set. Turning a
// train rewrites its trail, cars and leadCar together, and HeadingQuadrant derives the direction
// of travel from them.
constexpr int kMinGrade = 1;
constexpr int kMaxGrade = 20;
constexpr int kRampSlowdown = 4; // the slowest step of a ramp is four full-speed steps
constexpr int kRampShape = -1;
constexpr int kHaltSteps = 10;

} // namespace

// A higher grade means a slower train: grade 1 gives 60,000 / 32 = 1875 ms a step, grade 20 gives
// 37,500 ms. Clamping to 1..20 also keeps stepTime from becoming zero.
void CTrainFleet::SetSpeedGrade(int slot, int grade) {
    if (slot < 0 || slot >= kTrainSlots) return;
    speedGrade[Idx(slot)] = std::clamp(grade, kMinGrade, kMaxGrade);
    stepTime[Idx(slot)] = speedGrade[Idx(slot)] * 60'000 / kUnitsPerCell;
    const std::int32_t f = std::int32_t(stepTime[Idx(slot)]);
    (void)EaseRamp(kRampShape, kRampSlowdown * f, f, kStartStopSteps, startStopRamp[Idx(slot)]);
}

void CTrainFleet::BuildRamps(int slot) {
    const std::int32_t f = std::int32_t(stepTime[Idx(slot)]);
    (void)EaseRamp(kRampShape, kRampSlowdown * f, f, kStartStopSteps, startStopRamp[Idx(slot)]);
    (void)EaseRamp(kRampShape, kRampSlowdown * f, f, kStationStopSteps, stationStopRamp[Idx(slot)]);
}

int CTrainFleet::StepTimeNow(int slot) {
    const std::size_t s = Idx(slot);
    const bool stationRamp = Phase(slot) == kPhaseBrakingForStop;
    const std::span<const std::int32_t> ramp = stationRamp ? std::span<const std::int32_t>(stationStopRamp[s])
                                                           : std::span<const std::int32_t>(startStopRamp[s]);
    const int length = int(ramp.size());
    const int counter = stepCounter[s];
    // The index is clamped, so a counter that has run past the ramp reads an end entry instead of
    // memory outside it.
    auto at = [&ramp, length](int i) { return int(ramp[std::size_t(std::clamp(i, 0, length - 1))]); };
    switch (runState[s]) {
    case kRunStopped:
    case kRunAtPlatform:
    case kRunDerailed:
        timeBudget[s] = 0;
        stepCounter[s] = 0;
        return 0;
    case kRunRunning: return int(stepTime[s]);
    case kRunAccelerating:
    case kRunApproachingStop: return at(counter);
    // Braking reads the ramp backwards: counter 0 takes the last entry and counter length - 1 the
    // first, so one table serves both pulling away and slowing down.
    case kRunBraking:
    case kRunBrakingToTurn:
    case kRunEmergencyHalt: return at(length - counter - 1);
    default: return 1;
    }
}

void CTrainFleet::StepRunState(int slot, int stepTimeUsed, std::int64_t) {
    const std::size_t s = Idx(slot);
    const int limit = Phase(slot) == kPhaseBrakingForStop ? kStationStopSteps : kStartStopSteps;
    auto stopAtPlatform = [&]() {
        runState[s] = kRunAtPlatform;
        SetPhase(slot, kPhaseStanding);
        stepCounter[s] = 0;
        BeginStop(stepTimeUsed, slot);
    };
    switch (runState[s]) {
    case kRunRunning:
    case kRunApproachingStop: {
        // The distance (a look-up of the station under the train) matters
        // only to a train approaching a stop or braking for one.
        const bool approaching = runState[s] == kRunApproachingStop && Phase(slot) == kPhaseOnStation;
        // A plain running train leaves here without the station look-up.
        if (!approaching && Phase(slot) != kPhaseBrakingForStop) break;
        const int r = DistanceToPlatformEnd(slot);
        if (r == -1) {
            if (approaching) {
                SetPhase(slot, kPhaseRunning);
                runState[s] = kRunRunning;
            }
        } else if (Phase(slot) == kPhaseBrakingForStop && StopPointReached(slot)) {
            stopAtPlatform();
        }
        break;
    }
    case kRunAccelerating:
        if (++stepCounter[s] >= limit) {
            stepCounter[s] = 0;
            runState[s] = kRunRunning;
        }
        // The test for -1 comes first because StopPointReached would take a distance of -1 as
        // lying within the stop distance.
        if (Phase(slot) == kPhaseBrakingForStop && DistanceToPlatformEnd(slot) != -1 && StopPointReached(slot))
            stopAtPlatform();
        break;
    case kRunBraking: {
        const int r = DistanceToPlatformEnd(slot);
        bool edge = false;
        if (r == 0 || r == 1) {
            // The braking ends only once the leading end reaches the edge of
            // its cell.
            int x = 0, y = 0, z = 0;
            (void)LeadingEnd(slot, x, y, z);
            const int ox = x & (kUnitsPerCell - 1), oy = y & (kUnitsPerCell - 1);
            switch (HeadingQuadrant(slot)) {
            case 0: edge = oy == kUnitsPerCell - 1; break;
            case 1: edge = ox == kUnitsPerCell - 1; break;
            case 2: edge = oy == 0; break;
            default: edge = ox == 0; break;
            }
        }
        // Near the platform end the counter is held at limit - 1, so the train creeps on at the
        // ramp's slowest step until the edge sets it to limit. Elsewhere the braking ends when the
        // counter reaches limit by itself.
        int counter = stepCounter[s] + 1;
        if (edge)
            counter = limit;
        else if ((r == 0 || r == 1) && counter >= limit)
            counter -= 1;
        // The stop point overrides the counter: a train that reaches it early stops there with
        // part of the ramp unused.
        if (counter < limit && StopPointReached(slot)) counter = limit;
        stepCounter[s] = std::uint8_t(counter);
        if (counter >= limit) {
            stepCounter[s] = 0;
            if (Phase(slot) == kPhaseBrakingForStop) {
                SetPhase(slot, kPhaseStanding);
                runState[s] = kRunAtPlatform;
                BeginStop(stepTimeUsed, slot);
            } else {
                runState[s] = kRunStopped;
                timeBudget[s] = 0;
            }
        }
        break;
    }
    case kRunBrakingToTurn:
        if (++stepCounter[s] >= limit) {
            stepCounter[s] = 0;
            runState[s] = kRunAccelerating;
            ReverseTrain(slot, 0);
        }
        break;
    case kRunEmergencyHalt:
        if (++stepCounter[s] >= kHaltSteps) {
            stepCounter[s] = 0;
            runState[s] = kRunStopped;
        }
        break;
    default: break;
    }
}

void CTrainFleet::FlipCar(TrainCarRecord& car) const {
    car.direction = -car.direction;
    car.frontDirection = -car.frontDirection;
    car.rearDirection = -car.rearDirection;
    car.orientation = -car.orientation;
    // An end's heading is turned by 32 when its direction and the car's orientation differ in
    // sign. Both signs were just negated, so that comparison comes out as before: the body keeps
    // its heading, and the reversed running shows only in orientation and leadCar.
    auto endHeading = [&car](int record, int index, int direction) {
        if (record < 0 || record >= kTrackShapeRecordCount) return 0;
        const TrackShapeRecord& r = TrackShapeTable[record];
        int h = index >= 0 && index < r.pointCount ? r.points[std::size_t(index)].heading & (kHeadings - 1) : 0;
        if ((direction > 0) != (car.orientation > 0)) h = (h + kHalfTurn) & (kHeadings - 1);
        return h;
    };
    car.heading = (endHeading(car.frontRecord, car.frontIndex, car.frontDirection) +
                      endHeading(car.rearRecord, car.rearIndex, car.rearDirection)) /
        2;
}

void CTrainFleet::ReverseTrain(int slot, int keepLead) {
    const std::size_t s = Idx(slot);
    const int n = CarCount(slot);
    auto& trail = trails[s];
    const int entries = std::min(n * kStepsPerCar, kTrailEntries);
    // With the newest entry first, swapping end for end makes the old tail the new leading end.
    // Three cars use 96 entries, so entry 0 changes places with entry 95. The directions must be
    // negated too, as the points are now followed the other way.
    trail.ReverseFirst(std::size_t(entries));
    for (int i = 0; i < entries; ++i) trail[std::size_t(i)].direction = std::int16_t(-trail[std::size_t(i)].direction);
    auto& c = cars[s];
    if (n == 1) {
        if (keepLead != 1) FlipCar(c[0]);
        if (slot < kAllSlots) modelReversed[s] = c[0].orientation < 0 ? 1 : 0;
    } else if (n > 1 && leadCar[s] != 0) {
        // With keepLead 1 the car that led until now, here the last one, is left unflipped; in the
        // branch below that is car 0.
        for (int i = keepLead == 1 ? n - 2 : n - 1; i >= 0; --i) FlipCar(c[std::size_t(i)]);
        leadCar[s] = 0;
        modelReversed[s] = 0;
    } else if (n > 1) {
        for (int i = keepLead == 1 ? 1 : 0; i < n; ++i) FlipCar(c[std::size_t(i)]);
        leadCar[s] = std::uint8_t(n - 1);
        modelReversed[s] = 1;
    }
    carRenderChanged[s].fill(1);
    stepCounter[s] = 0;
    // A standing train keeps its phase, so one turned during Depart still counts as standing until
    // Depart itself changes that.
    if (Phase(slot) != kPhaseStanding) SetPhase(slot, kPhaseRunning);
}

int CTrainFleet::HeadingQuadrant(int slot) const {
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    const int n = CarCount(slot);
    // A single car shows reversed running by its orientation, a longer train by being led from its
    // last car.
    const bool reversed = n == 1 ? lead.orientation < 0 : leadCar[Idx(slot)] != 0;
    return QuadrantOfHeading(reversed ? lead.heading + kHalfTurn : lead.heading);
}
