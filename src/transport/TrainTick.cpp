// The fleet's tick: once per frame the frame's advance of game time becomes
// steps of 1/32 cell for every train on the track, in sub-steps of 10,000
// game ms so that trains that meet on the track see each other in time.
#include <algorithm>
#include <iterator>

#include "core/SingletonTable.h"
#include "platform/os/Saturating.h"
#include "sim/GameClock.h"
#include "transport/CarRender.h"
#include "transport/TrainFleet.h"
#include "world/WorldGrid.h"

namespace {

// Passed to each look-ahead of the tick. TrainOnFirstPiece answers from a kept walk only if that
// walk was made with the same count, so StopCheck and RunTrainSubStep must share it.
constexpr int kLookPieces = 4;
constexpr int kStartLookPieces = 3;
constexpr int kStartGap = 32;

// Braking and emergency-halting trains are left out on purpose: they still move, so their time
// must go on accruing.
bool Halted(std::uint8_t state) { return state == kRunStopped || state == kRunAtPlatform || state == kRunDerailed; }

} // namespace

// Hands out the frame's time as budgets, runs the trains through the sub-steps, then refreshes
// records and crossings from the final positions.
void CTrainFleet::Tick(bool drawn) {
    const std::int64_t advance = PlayState.frameAdvance;
    std::int64_t frameStart = PlayState.gameTime - advance;
    // While this is 1, LookAhead keeps its walks for replay; outside the tick it walks afresh, as
    // the track may change in between.
    tickFlag = 1;
    // The track may have changed since the last tick.
    ForgetLookAheadPaths();
    headlightLevel = GetTrainWorld().UpdateHeadlights();
    tickCellSet.clear();
    std::array<std::uint8_t, kTrainSlots> notMoved{};
    // Filled once per tick, not per sub-step, so a train that moved in an early sub-step is still
    // checked after the later ones.
    notMoved.fill(1);
    // The trains on the track, in slot order: nothing in the tick puts a
    // train on the track or fills a slot, so the sub-steps walk only these
    // (and still ask, as a train may leave the track or derail meanwhile).
    std::array<std::uint8_t, kTrainSlots> running{};
    int runningCount = 0;

    for (int slot = 0; slot < kTrainSlots; ++slot) {
        const std::size_t s = Idx(slot);
        frameBudget[s] = 0;
        if (!IsSlotUsed(slot) || !onTrack[s]) {
            timeBudget[s] = 0;
            continue;
        }
        running[std::size_t(runningCount++)] = std::uint8_t(slot);
        if (Halted(runState[s])) {
            // A standing train keeps no time from one frame to the next.
            timeBudget[s] = 0;
            subStepTime[s] = 0;
        } else {
            subStepTime[s] += timeBudget[s];
            timeBudget[s] += advance;
        }
        frameBudget[s] = timeBudget[s];
    }

    std::int64_t elapsed = 0;
    // An advance of 25,000 gives lengths 10,000, 10,000 and 5,000. An advance of 0 still gives one
    // sub-step of length 0, so standing trains keep looking ahead.
    for (bool last = false; !last;) {
        std::int64_t length = kSubStepMs;
        elapsed += kSubStepMs;
        if (elapsed >= advance) {
            length = advance - (elapsed - kSubStepMs);
            last = true;
        }
        subStepStart = frameStart;
        for (int k = 0; k < runningCount; ++k) {
            const int slot = running[std::size_t(k)];
            const std::size_t s = Idx(slot);
            if (!IsSlotUsed(slot) || !onTrack[s] || runState[s] == kRunDerailed) continue;
            subStepTime[s] += length;
            // These trains bypass RunTrainSubStep and its notMoved flag; StopCheck turns them away
            // as well.
            if (AreAllCarsFlagged(slot)) {
                int r = 0;
                do r = StepCoupledTrain(slot, subStepTime[s]);
                while (r != 0 && r != 2);
            } else {
                RunTrainSubStep(slot, notMoved);
            }
        }
        // Only a train that ran a sub-step can have moved.
        for (int k = 0; k < runningCount; ++k)
            if (const int slot = running[std::size_t(k)]; !notMoved[Idx(slot)]) StopCheck(slot);
        frameStart += length;
    }

    for (int slot = 0; slot < kTrainSlots; ++slot) RefreshTrainRecords(*this, slot, drawn);
    GetTrainWorld().AdvanceLinkTimers();
    // Must come before SyncCrossingSounds: the look-aheads added the crossings in front of the
    // trains, this adds those under them, and a crossing absent from the set counts as freed.
    for (int slot = 0; slot < kTrainSlots; ++slot) CollectCrossings(slot);
    SyncCrossingSounds();
    ForgetLookAheadPaths();
    tickFlag = 0;
}

void CTrainFleet::ForgetLookAheadPaths() {
    for (LookAheadPath& path : lookPaths) path.valid = false;
}

void CTrainFleet::StopCheck(int slot) {
    const std::size_t s = Idx(slot);
    if (!IsSlotUsed(slot) || !onTrack[s] || runState[s] == kRunDerailed || runState[s] == kRunAtPlatform) return;
    if (AreAllCarsFlagged(slot)) return;
    // Only a train on the next piece halts this one: a walk kept whole (no
    // more pieces to walk, no crossing to close) answers that from its first
    // piece; otherwise the look-ahead runs.
    int other = TrainOnFirstPiece(leadCar[s], slot, kLookPieces);
    if (other < 0) {
        LookAheadReport report;
        (void)LookAhead(leadCar[s], slot, kLookPieces, report, &tickCellSet);
        // A train is reported as slot + 1, so 0 is free to mean that none is in the way. One found
        // beyond the next piece counts as none here.
        other = report.kind == kLookTrain && report.pieces <= 1 ? report.train : 0;
    }
    if (other != 0 && runState[s] != kRunStopped)
        runState[s] = kRunEmergencyHalt; // the counter keeps its value: the halt starts at the present speed
}

// Each turn of the loop is one step costing q from both clocks: subStepTime, what the sub-steps
// have released, and timeBudget, what the train may still spend. With 10,000 released and q at
// 3,000 it takes three steps and leaves 1,000 for the next sub-step.
void CTrainFleet::RunTrainSubStep(int slot, std::array<std::uint8_t, kTrainSlots>& notMoved) {
    const std::size_t s = Idx(slot);
    for (;;) {
        if (runState[s] == kRunAtPlatform && Phase(slot) == kPhaseStanding) {
            std::int64_t ref = 0;
            timeBudget[s] = GetDepartureTime(slot, subStepStart, ref);
            if (timeBudget[s] != 0) subStepTime[s] = subStepStart - ref;
            // With the game clock standing still, an empty budget keeps the train from taking a
            // step out of the platform.
            if (PlayState.frameAdvance == 0) timeBudget[s] = frameBudget[s] = 0;
        }
        // Setting this does not return at once: the look-ahead below must still run, since it
        // closes crossings and can set a standing train going again.
        bool stop = false;
        const int q = StepTimeNow(slot);
        if (q == 0) {
            if (runState[s] == kRunBraking && Phase(slot) == kPhaseBrakingForStop) StepRunState(slot, 0, 0);
            stop = true;
        }
        if (timeBudget[s] < q) stop = true;
        if (subStepTime[s] < q) return;
        subStepTime[s] -= q;
        if (!stop) {
            StepRunState(slot, q, subStepStart);
            if (Halted(runState[s])) stop = true;
        }
        if (runState[s] != kRunAtPlatform && runState[s] != kRunDerailed) {
            LookAheadReport report;
            (void)LookAhead(leadCar[s], slot, kLookPieces, report, &tickCellSet);
            const int phase = Phase(slot);
            if (runState[s] == kRunEmergencyHalt) {
                // The halt runs its course.
            } else if (report.kind == kLookDeadEnd) {
                // Other phases are left alone, so a train already braking for a station stop is
                // not switched to turning.
                if (runState[s] != kRunBrakingToTurn && report.pieces < 3 &&
                    (phase == kPhaseRunning || phase == kPhaseLeavingStation))
                    runState[s] = kRunBrakingToTurn;
            } else if (report.kind == kLookMapEdge) {
                // The map's edge is no obstacle: trains run off it, so a stopped one may start.
                if (runState[s] == kRunStopped) runState[s] = kRunAccelerating;
            } else if (runState[s] == kRunStopped) {
                LookAheadReport again;
                (void)LookAhead(leadCar[s], slot, kLookPieces, again, &tickCellSet);
                // TrainGap measures between the two leading ends. A train three pieces off with a
                // gap of 40 does not block, with 32 it does; on the next piece it blocks at any
                // gap.
                const bool blocked = again.kind == kLookTrain && again.pieces <= kStartLookPieces &&
                    (TrainGap(slot, again.train - 1) <= kStartGap || again.pieces <= 1);
                if (!blocked) runState[s] = kRunAccelerating;
            }
        }
        if (stop) return;

        // Charged before the move, because the points schedule is read for the moment gameTime -
        // timeBudget.
        timeBudget[s] -= q;
        notMoved[s] = 0;
        ClearCellMarks(slot);
        const int lead = leadCar[s];
        int r = 0;
        // A lead car past the path's end has no track to follow, so the trail is shifted without
        // it and the cars behind keep advancing.
        if (carAtPathEnd[s][std::size_t(lead)]) {
            ShiftTrail(slot);
        } else {
            r = AdvanceLeadCar(slot, lead);
            if (r & kStepPathEnd) {
                carAtPathEnd[s][std::size_t(lead)] = 1;
                pathEndTime[s] = PlayState.gameTime - timeBudget[s];
                RemoveCarRenderRecords(*this, slot, lead);
            }
        }
        const int n = CarCount(slot);
        if (r & kStepBlocked) {
            stepCounter[s] = 0;
            runState[s] = kRunAccelerating;
            ReverseTrain(slot, 1);
        } else {
            for (int k = 1; k < n; ++k) {
                // Runs from the car next to the lead to the tail: with four cars 1, 2, 3 when car
                // 0 leads, and 2, 1, 0 when car 3 does.
                const int c = lead == 0 ? k : n - 1 - k;
                if (carAtPathEnd[s][std::size_t(c)]) continue;
                // The result comes from the trail entry at the car's leading end, so the path end
                // recorded by the lead car reaches the followers in turn.
                if (FollowTrail(c, slot) & kStepPathEnd) carAtPathEnd[s][std::size_t(c)] = 1;
            }
        }
        runs[s].steps = os::SaturatingAdd(runs[s].steps, 1);
        if (CarsTooFarApart(slot)) {
            runState[s] = kRunDerailed;
            stepCounter[s] = 0;
            continue; // the cars' cells stay unmarked
        }
        const int phase = Phase(slot);
        // Reported on each step along a platform. The first one moves the phase to on-station, and
        // arrival is tested from the next step on.
        if (r & kStepStation) {
            if (phase == kPhaseRunning)
                SetPhase(slot, kPhaseOnStation);
            else if (phase == kPhaseOnStation)
                CheckStationArrival(slot);
            else if (phase == kPhasePassing && LeftLastStation(slot))
                SetPhase(slot, kPhaseOnStation);
        } else {
            if (phase == kPhaseLeavingStation)
                SetPhase(slot, kPhaseRunning);
            else if (phase == kPhasePassing && LeftLastStation(slot))
                SetPhase(slot, kPhaseRunning);
        }
        WriteCellMarks(slot);
    }
}

void CTrainFleet::CollectCrossings(int slot) {
    const std::size_t s = Idx(slot);
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !IsSlotUsed(slot) || !onTrack[s] || exitFlag[s]) return;
    for (int c = 0; c < CarCount(slot); ++c) {
        const TrainCarRecord& car = cars[s][std::size_t(c)];
        if (car.record < 0) continue;
        for (const auto& [x, y, z] :
            {std::array{car.frontX, car.frontY, car.frontZ}, std::array{car.rearX, car.rearY, car.rearZ}}) {
            const int cx = x / kUnitsPerCell, cy = y / kUnitsPerCell, cl = z / kUnitsPerCell;
            // The signs are tested on the raw co-ordinates because the division rounds toward
            // zero: -5 would land in cell 0.
            if (x < 0 || y < 0 || z < 0 || cx >= CWorldGrid::kSide || cy >= CWorldGrid::kSide ||
                cl >= CWorldGrid::kLevels)
                continue;
            const CellRecord* cell = grid->CellAt(cl, cx, cy);
            if (cell->category == CategoryTrack && cell->subtype == kLevelCrossingRaised)
                tickCellSet.insert({cx, cy, cl});
        }
    }
}

// With A and B held before and B and C now, A is freed, C is occupied and B gets no call. Both
// differences are taken before trainCellSet changes; afterwards it matches tickCellSet.
void CTrainFleet::SyncCrossingSounds() {
    std::vector<TrainCell> freed, occupied;
    std::set_difference(
        trainCellSet.begin(), trainCellSet.end(), tickCellSet.begin(), tickCellSet.end(), std::back_inserter(freed));
    std::set_difference(
        tickCellSet.begin(), tickCellSet.end(), trainCellSet.begin(), trainCellSet.end(), std::back_inserter(occupied));
    for (const TrainCell& cell : freed) {
        GetTrainWorld().CrossingFreed(cell);
        trainCellSet.erase(cell);
    }
    for (const TrainCell& cell : occupied) {
        GetTrainWorld().CrossingOccupied(cell);
        trainCellSet.insert(cell);
    }
}
