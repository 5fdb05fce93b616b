// Trains beyond the map edge: a train that runs off the map on a straight
// edge piece spends eight game hours away, earns the fare of a long journey
// (or trades its material), and comes back in on the same track, car by car.
#include <algorithm>
#include <cmath>

#include "core/SingletonTable.h"
#include "platform/os/Saturating.h"
#include "sim/GameClock.h"
#include "transport/TrainFleet.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

namespace {

constexpr int kFarJourney = 30; // cells added to the trip for the distance beyond the edge
// exitState runs 0 for a train not yet away, 1 away, 2 waiting to re-enter, then 3 to n + 2 while
// its n cars come back, one more car out at each value.
constexpr int kAwayState = 1;
constexpr int kReadyState = 2;
constexpr int kFirstReturnState = 3;

} // namespace

// While the train returns, exitState alone decides. With four cars led by car 0, state 3 puts car
// 0 on the map and state 5 cars 0 to 2; led by the other end, state 3 gives car 3 and state 5 cars
// 1 to 3. In other states the car's path-end flag decides.
int CTrainFleet::IsCarOnMapDuringReturn(int slot, int car) const {
    const std::size_t s = Idx(slot);
    const int n = CarCount(slot);
    if (exitState[s] >= kFirstReturnState && exitState[s] <= n + 2)
        return leadCar[s] != 0 ? car >= n - exitState[s] + 2 : car <= exitState[s] - 3;
    return carAtPathEnd[s][std::size_t(car)] ? 0 : 1;
}

int CTrainFleet::IsTrainAway(int slot) const {
    const int n = CarCount(slot);
    for (int c = 0; c < n; ++c)
        if (IsCarOnMapDuringReturn(slot, c)) return 0;
    return 1;
}

// Returns 0 when the train waits or has no time for a step, 1 after a step and 2 once the last car
// is back. sub is the caller's remaining time and is charged even when the train's own budget is
// too short, so the caller's time still runs down.
int CTrainFleet::StepCoupledTrain(int slot, std::int64_t& sub) {
    const std::size_t s = Idx(slot);
    TrainRunRecord& run = runs[s];
    const int n = CarCount(slot);
    const std::int64_t returnMoment = pathEndTime[s] + kAwayMs;
    const std::int64_t gameTime = PlayState.gameTime;
    int result = 0;
    if (exitState[s] == 0) {
        exitFlag[s] = 1;
        exitState[s] = kAwayState;
    }

    if (exitState[s] == kAwayState) {
        const int q = StepTimeNow(slot);
        const bool stop = q == 0 || timeBudget[s] < q;
        if (sub < q) return 0;
        sub -= q;
        if (stop) return 0;
        run.steps = os::SaturatingAdd(run.steps, 1);
        timeBudget[s] -= q;
        result = 1;
        // gameTime less the unspent budget is the moment the train has lived up to. With gameTime
        // 10000, 480 left and a return moment of 9510, it stands at 9520; the budget becomes 490,
        // so the overshoot of 10 is given back.
        if (gameTime - timeBudget[s] >= returnMoment) {
            timeBudget[s] = frameBudget[s] = gameTime - returnMoment;
            if (IsSpecialVehicle(slot)) {
                // A special vehicle alternates: it comes back full if it left empty, and empty if
                // it left loaded. The clamp keeps the load inside 16 bits.
                if (run.load < 1) {
                    run.load = std::int16_t(std::clamp(MaterialCapacity(slot), 0, 0x7FFF));
                    GetTrainWorld().BuyMaterial(run.load);
                } else {
                    GetTrainWorld().SellMaterial(run.load);
                    run.load = 0;
                }
                ShowLoadOnCars(slot);
            } else {
                const TrainCarRecord& car0 = cars[s][0];
                int distance = 0;
                // A previous stop of (0, 0) counts as none and gives distance 0. From (10, 10) to
                // a car at (40, 50) the line is 50 cells, so the fare is for 80.
                if (run.prevX != 0 || run.prevY != 0) {
                    const double dy = double(run.prevY) - car0.cellY, dx = double(run.prevX) - car0.cellX;
                    distance = int(std::sqrt(dy * dy + dx * dx)) + kFarJourney;
                }
                const std::int64_t fare = GetTrainWorld().CollectTrainFare(slot, run.passengers, distance);
                run.revenue = std::uint32_t(std::min<std::int64_t>(
                    std::int64_t(run.revenue) + std::max<std::int64_t>(fare, 0), kMaxDailyTrainRevenue));
                // A car count the vehicle does not have holds nobody.
                const std::int64_t capacity = std::max(GetTrainCapacity(slot), 0);
                // A third of the seats follows the economy index, two thirds are filled
                // regardless. For 300 seats, index 50 gives (150 + 600) / 3 = 250; index 150 gives
                // 350, cut to 300 below.
                const std::int64_t wanted = (capacity * GetTrainWorld().EconomyIndex() / 100 + 2 * capacity) / 3;
                run.passengers = std::int16_t(std::clamp<std::int64_t>(std::min(capacity, wanted), 0, 0x7FFF));
            }
            exitState[s] = kReadyState;
        }
        return result;
    }

    if (exitState[s] == kReadyState) {
        if (PlayState.frameAdvance == 0) return 0;
        TrainCarRecord& car0 = cars[s][0];
        CWorldGrid* grid = SingletonTable.worldGrid;
        bool free = false;
        const int x = car0.cellX, y = car0.cellY, level = car0.level;
        if (grid && x >= 0 && x < CWorldGrid::kSide && y >= 0 && y < CWorldGrid::kSide && level >= 0 &&
            level < CWorldGrid::kLevels) {
            const CellRecord* cell = grid->CellAt(level, x, y);
            const int piece = cell->subtype;
            // The track must run along the car's heading, in either direction. Heading 20 gives
            // axis 1, which fits the X straights (a = 1) but not the others.
            const int a = (piece == track::kStraightX || piece == track::kStraightXHalfTurn) ? 1 : 0;
            const int axis = (car0.heading & (kHeadings - 1)) / 16;
            free = cell->category == CategoryTrack && IsRoadCrossableTrack(piece) && (axis == a || axis == a + 2) &&
                GetTrainWorld().IsTrackOccupied(x, y, level, 0) == 0;
            if (free) {
                LookAheadReport report;
                (void)LookAhead(leadCar[s], slot, -(n + 3), report, nullptr);
                // Another train or a dead end within one piece keeps the train out, since the
                // first car would have no room to come in.
                free = !((report.kind == kLookTrain || report.kind == kLookDeadEnd) && report.pieces <= 1);
            }
        }
        if (!free) {
            // The waiting time is dropped, so that the train does not run it off in a burst once
            // the track is free. The state stays ready and a later call tries again.
            timeBudget[s] = 0;
            return 0;
        }
        // Every car stands at the edge cell; they come back out of that point
        // one by one along the trail.
        const int heading = car0.heading;
        for (int c = 0; c < n; ++c)
            PlaceCarOnPiece(slot, c, x * kUnitsPerCell + 16, y * kUnitsPerCell + 16, level * kUnitsPerCell, heading);
        leadCar[s] = 0;
        // The front fields are read after the cars are placed, so the whole trail starts from the
        // edge position and not from where car 0 stood before.
        const TrainCarRecord& lead = cars[s][0];
        const TrailEntry edge{std::int16_t(lead.frontX), std::int16_t(lead.frontY), std::int16_t(lead.frontZ),
            std::int16_t(lead.frontSubtype), std::int16_t(lead.frontRecord), std::int16_t(lead.frontDirection),
            std::int16_t(lead.frontIndex), 0};
        trails[s].Fill(edge);
        ReverseTrain(slot, 0);
        runState[s] = kRunRunning;
        stepCounter[s] = 0;
        exitCount[s] = 0;
        frameBudget[s] = 0;
        // There is no return here: the first step back can follow in this same call.
        exitState[s] = kFirstReturnState;
        exitFlag[s] = 0;
    }

    if (exitState[s] >= kFirstReturnState && exitState[s] <= n + 2) {
        const int q = StepTimeNow(slot);
        const bool stop = q == 0 || timeBudget[s] < q;
        if (sub < q) return 0;
        sub -= q;
        if (stop) return 0;
        StepRunState(slot, q, 0);
        if (runState[s] == kRunStopped || runState[s] == kRunAtPlatform || runState[s] == kRunDerailed) return 0;
        // k is the car that came out last. It moves first, and the cars already out follow in the
        // loops below.
        const int k = leadCar[s] != 0 ? n - exitState[s] + 2 : exitState[s] - 3;
        // Moves one returning car; false when the leading car met the end of
        // the track and the train turned back.
        auto move = [&](int c) {
            if (c != leadCar[s]) {
                (void)FollowTrail(c, slot);
                return true;
            }
            if (AdvanceLeadCar(slot, c) != kStepBlocked) return true;
            runState[s] = kRunAccelerating;
            stepCounter[s] = 0;
            ReverseTrain(slot, 1);
            // Cars already out lose their path-end flag, the others keep it. This must come before
            // exitState is cleared, because IsCarOnMapDuringReturn would then answer from the very
            // flags being reset.
            for (int i = 0; i < n; ++i)
                if (IsCarOnMapDuringReturn(slot, i)) carAtPathEnd[s][std::size_t(i)] = 0;
            exitState[s] = 0;
            pathEndTime[s] = gameTime - timeBudget[s];
            RebuildTrail(slot);
            return false;
        };
        if (!move(k)) return 1;
        // After kStepsPerCar steps the next car is released. k was taken before, so that car first
        // moves in the following step.
        if (++exitCount[s] > kStepsPerCar - 1) {
            ++exitState[s];
            exitCount[s] = 0;
        }
        if (leadCar[s] != 0) {
            for (int c = n - 1; c > k; --c)
                if (!move(c)) return 1;
        } else {
            for (int c = 0; c < k; ++c)
                if (!move(c)) return 1;
        }
        timeBudget[s] -= q;
        run.steps = os::SaturatingAdd(run.steps, 1);
        result = 1;
    }

    // Reached in the same call that releases the state past the last car. The flags are cleared so
    // that the whole train counts as on the map again.
    if (exitState[s] > n + 2) {
        carAtPathEnd[s].fill(0);
        exitState[s] = 0;
        pathEndTime[s] = 0;
        result = 2;
    }
    return result;
}

// Only slots from kTrainSlots up to kAllSlots are taken; an ordinary train's slot is left alone.
// All cars are marked for a new picture because the direction may have changed.
void CTrainFleet::StartLinkTrain(int slot, int, int directionFlag) {
    if (slot < kTrainSlots || slot >= kAllSlots) return;
    carRenderChanged[Idx(slot)].fill(1);
    modelReversed[Idx(slot)] = directionFlag ? 1 : 0;
}
