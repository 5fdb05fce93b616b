// Station calls: the arrival check and the braking to the stop point, the
// stop itself (passengers alight and pay, material jobs start, waiting trains
// hear of it), and the departure by the platform line's timetable entry.
#include <algorithm>
#include <cmath>

#include "core/SingletonTable.h"
#include "platform/os/Saturating.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "world/TrackShapes.h"
#include "world/WorldGrid.h"
#include "core/Minutes.h"

namespace {

// Takes a train through a station call, from the first look at the platform under its leading end
// until it pulls out. CheckStationArrival starts the braking or lets the train pass, BeginStop
// fixes the stop time, OnStopAtStation settles fares or starts a material job, and
// GetDepartureTime tests the timetable rule and calls Depart once it is met. Moments are backdated
// to when an event fell due, and the time since then becomes the train's budget. Waiting trains
// are told of stops, passes and departures and are re-evaluated at once.
constexpr int kBrakingSteps = CTrainFleet::kStationStopSteps;
constexpr int kSingleCarMargin = 40;
constexpr std::int64_t kMinuteMs = 60'000;
constexpr int kHoursPerDay = 24;
constexpr int kLoadPutDown = kPlatformLoadPutDown;
constexpr int kLoadTakenOn = kPlatformLoadTakenOn;
constexpr int kRampLower = 1;
constexpr int kRampUpper = 215;
constexpr int kRampHole = 217;

// Rounds down for negative positions as well: -1 and -32 both give cell -1, and -33 gives -2.
// Plain division would put -1 into cell 0 and make a point outside the map look as if it were on
// it.
int CellOf(int v) { return v >= 0 ? v / kUnitsPerCell : -((-v + kUnitsPerCell - 1) / kUnitsPerCell); }
bool OnGrid(int x, int y, int level) {
    return x >= 0 && x < CWorldGrid::kSide && y >= 0 && y < CWorldGrid::kSide && level >= 0 &&
        level < CWorldGrid::kLevels;
}

// The pieces whose path out of a platform end is looked up with the
// points flag set.
bool LeavesOnBranch(int piece) {
    for (int p : {67, 74, 81, 88, 92, 99, 106, 113})
        if (p == piece) return true;
    return false;
}

// Weekday mask bits: Monday 1 .. Saturday 32, Sunday 64.
int WeekdayBit(int weekday) { return 1 << ((weekday + 6) % 7); }

// A negative amount counts as nothing. The sum is formed in 64 bits and capped before it is
// narrowed, so the day's revenue stops at the cap instead of wrapping round.
std::uint32_t AddCapped(std::uint32_t value, std::int64_t amount) {
    const std::int64_t sum = std::int64_t(value) + std::max<std::int64_t>(amount, 0);
    return std::uint32_t(std::min<std::int64_t>(sum, kMaxDailyTrainRevenue));
}

} // namespace

// --- finding the station under a train

const StationRecord* CTrainFleet::StationUnderTrain(
    int slot, int& stationIndex, int& line, bool leadingPointOnly) const {
    CStationList* list = SingletonTable.stationList;
    // Both outputs get their "nothing found" values before the first return, so callers can read
    // them even when the result is null.
    stationIndex = -1;
    line = 0;
    if (!list || CarCount(slot) == 0) return nullptr;
    int x = 0, y = 0, z = 0;
    (void)LeadingEnd(slot, x, y, z);
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    const std::array<std::array<int, 3>, 2> cells = {
        {{CellOf(x), CellOf(y), CellOf(z)}, {lead.cellX, lead.cellY, lead.level}}};
    // The cell of the leading end is tried first, then the centre cell of the leading car. With
    // leadingPointOnly the second try is dropped, so a train whose nose is already past the
    // platform is no longer at the station.
    for (std::size_t i = 0; i < (leadingPointOnly ? 1u : 2u); ++i) {
        const auto [cx, cy, cl] = cells[i];
        if (!OnGrid(cx, cy, cl)) continue;
        const int index = list->StationIndexAtCell(cx, cy, cl);
        if (index < 0) continue;
        stationIndex = index;
        line = GetPlatformPositionAt(cx, cy, cl, nullptr);
        return &list->Records[index];
    }
    return nullptr;
}

StationTimetableRecord* CTrainFleet::TimetableOf(int stationIndex) const {
    CStationTimetable* timetables = SingletonTable.stationTimetable;
    return timetables ? timetables->Record(stationIndex) : nullptr;
}

// Missing timetables and lines or slots out of range give 0, which reads as no special rule, so
// such a train stops normally. Lines count from 1, the array from 0.
std::uint16_t CTrainFleet::EntryFlags(int stationIndex, int line, int slot) const {
    const StationTimetableRecord* t = TimetableOf(stationIndex);
    if (!t || line < 1 || line > kTimetableLines || slot < 0 || slot >= kTimetableTrains) return 0;
    return t->EntryFlags[slot][line - 1];
}

// --- arrival

int CTrainFleet::DistanceToPlatformEnd(int slot, bool passTest) const {
    // Counts the units the leading end still has to run to the platform's end. The result -1 means
    // there is no platform to stop at: no station, a platform shorter than the train, or, with
    // passTest, a timetable entry that lets the train pass. It must be kept apart from 0, which
    // means the end is reached.
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, true);
    if (!station) return -1;
    const int n = CarCount(slot);
    if (station->Data.PlatformLength < n) return -1;
    if (passTest && (EntryFlags(index, line, slot) & kEntryPass)) return -1;
    int x = 0, y = 0, z = 0;
    (void)LeadingEnd(slot, x, y, z);
    const int quadrant = HeadingQuadrant(slot);
    const int cells = station->GetPlatformIndex(quadrant, CellOf(x), CellOf(y));
    if (cells < 0) return -1;
    const int ox = x & (kUnitsPerCell - 1), oy = y & (kUnitsPerCell - 1);
    // The offset is what remains of the present cell in the direction of travel. Heading toward +y
    // at oy = 5 leaves 26 units; with a platform index of 2 the distance is 64 + 26 = 90.
    const int offset = quadrant == 0 ? 31 - oy : quadrant == 1 ? 31 - ox : quadrant == 2 ? oy : ox;
    return kUnitsPerCell * cells + offset;
}

int CTrainFleet::StopPointReached(int slot) const {
    const int phase = Phase(slot);
    if (phase != kPhaseBrakingForStop && phase != kPhaseOnStation) return 0;
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, true);
    if (!station) return 0;
    const int length = station->Data.PlatformLength, n = CarCount(slot);
    if (length < n || (EntryFlags(index, line, slot) & kEntryPass)) return 0;
    // The train stops in the middle of the platform, with half of the spare length ahead of it.
    // Four cars on six cells leave (6 - 4) * 32 / 2 = 32 units, so the answer turns to 1 at a
    // distance of 32. When the train fills the platform, it runs on to distance 0.
    return (length - n) * kUnitsPerCell / 2 < DistanceToPlatformEnd(slot) ? 0 : 1;
}

void CTrainFleet::CheckStationArrival(int slot) {
    const std::size_t s = Idx(slot);
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, true);
    if (!station) return;
    const int length = station->Data.PlatformLength, n = CarCount(slot);
    if ((EntryFlags(index, line, slot) & kEntryPass) || length < n) {
        int x = 0, y = 0, z = 0;
        (void)LeadingEnd(slot, x, y, z);
        // A passing train is reported only from the platform's last cell, where the index is no
        // longer above 0; before that the method leaves without changing anything.
        if (station->GetPlatformIndex(HeadingQuadrant(slot), CellOf(x), CellOf(y)) > 0) return;
        // The unspent budget is taken off the game time because the train has not yet lived
        // through it; the waiting trains thus get the moment of the pass itself.
        NotifyWaitingTrains(
            slot, station->AnchorX, station->AnchorY, station->AnchorLevel, line, PlayState.gameTime - timeBudget[s]);
        SetPhase(slot, kPhasePassing);
        return;
    }
    const int state = runState[s];
    if (state == kRunRunning || state == kRunApproachingStop) {
        const int base = n >= 2 ? (length - n) * 16 : (kUnitsPerCell * length - kSingleCarMargin) / 2;
        // Braking begins kBrakingSteps units before the stop distance, but never further out than
        // the platform is long. Four cars on six cells have a base of 32 and a limit of 192.
        const int start = std::min(base + kBrakingSteps, kUnitsPerCell * length);
        const int e = DistanceToPlatformEnd(slot, false);
        if (e > start) return;
        SetPhase(slot, kPhaseBrakingForStop);
        runState[s] = kRunBraking;
        // A train first seen inside the braking distance joins the ramp part of the way down: 5
        // units late means starting at counter 5. If the whole ramp is already behind it, it stops
        // on the spot.
        stepCounter[s] = std::uint8_t(start - e);
        if (stepCounter[s] >= kBrakingSteps) {
            SetPhase(slot, kPhaseStanding);
            runState[s] = kRunAtPlatform;
            stepCounter[s] = 0;
            BeginStop(0, slot);
        }
    } else if ((state == kRunAccelerating || state == kRunBraking) && Phase(slot) != kPhaseBrakingForStop) {
        runState[s] = kRunApproachingStop; // keeps its present speed until the stop point
    }
}

// The amount is the time of the step that ended in the stop. With a game time of 100,000, a budget
// of 5000 and an amount of 1875, the stop begins at 96,875. The stop time has to be taken before
// OnStopAtStation, which sets the budget to zero.
void CTrainFleet::BeginStop(std::int64_t amount, int slot) {
    timeBudget[Idx(slot)] -= amount;
    runs[Idx(slot)].stopTime = PlayState.gameTime - timeBudget[Idx(slot)];
    OnStopAtStation(slot);
}

void CTrainFleet::StartOnPlatform(int slot) {
    const std::size_t s = Idx(slot);
    SetPhase(slot, kPhaseStanding);
    runState[s] = kRunAtPlatform;
    stepCounter[s] = 0;
    // The stop is booked in full before the platform is judged, so the stop cell and fares are
    // settled even for a train that is sent off again just below because it passes here or is too
    // long.
    BeginStop(0, slot);
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, false);
    const bool stays =
        station && station->Data.PlatformLength >= CarCount(slot) && !(EntryFlags(index, line, slot) & kEntryPass);
    if (!stays) {
        runState[s] = kRunAccelerating;
        SetPhase(slot, kPhaseRunning);
    }
}

void CTrainFleet::OnStopAtStation(int slot) {
    const std::size_t s = Idx(slot);
    int index = -1, line = 0;
    const StationRecord* found = StationUnderTrain(slot, index, line, true);
    if (!found) return;
    // Another set of containers at every stop.
    if (CTrainModelSet* models = SingletonTable.trainModelSet) models->RandomizeCarVariants(slot);
    // The look-up returns a const record, so the station is fetched again by index for its
    // counters to be changed. A found station proves that the list exists.
    StationRecord& station = SingletonTable.stationList->Records[index];
    TrainRunRecord& run = runs[s];
    const std::uint16_t flags = EntryFlags(index, line, slot);
    run.quadrant = std::int16_t(HeadingQuadrant(slot));
    // Connections seen at the previous stop must not release the train here. Both fill values,
    // 0x80 for the own line and 0xFF for nobody, lie above the quadrants 0..3 and so never match
    // one in GetDepartureTime.
    std::fill(std::begin(run.passedLines), std::end(run.passedLines), kNoConnection);
    std::fill(std::begin(run.stoppedLines), std::end(run.stoppedLines), kNoConnection);
    run.stopX = std::int16_t(station.AnchorX);
    run.stopY = std::int16_t(station.AnchorY);
    run.stopLevel = std::int16_t(station.AnchorLevel);
    if (line >= 1 && line <= kMaxStationLines) run.passedLines[line - 1] = run.stoppedLines[line - 1] = kOwnLine;

    if (!IsSpecialVehicle(slot)) {
        if (station.Kind != kStationDepot) {
            // Passengers brought back to the station they boarded at do not count as alighted.
            const bool otherStation =
                run.stopX != run.prevX || run.stopY != run.prevY || run.stopLevel != run.prevLevel;
            if (otherStation) {
                // The counters run on over the years: they stop at the top.
                station.Data.AlightedToday =
                    os::SaturatingAdd(station.Data.AlightedToday, std::int32_t(run.passengers));
                station.Data.AlightedTotal =
                    os::SaturatingAdd(station.Data.AlightedTotal, std::int32_t(run.passengers));
                GetTrainWorld().AddStationSample(index, categoryMix[s], run.passengers);
            }
            const double dx = double(run.stopX) - run.prevX, dy = double(run.stopY) - run.prevY;
            // The fare distance is the straight line between the two anchor cells, cut to whole
            // cells and without the level: 3 cells by 4 cells gives 5.
            const int distance = int(std::sqrt(dx * dx + dy * dy));
            run.revenue = AddCapped(run.revenue, GetTrainWorld().CollectTrainFare(slot, run.passengers, distance));
        }
        run.passengers = 0;
    } else {
        TrainMaterialJob& job = jobs[s];
        // The record is reset as a whole first, so no progress or accumulated time from an earlier
        // job carries over into the new one.
        auto startJob = [&](int total, int progress, int mode) {
            job = TrainMaterialJob{};
            job.state = 0;
            job.mode = std::int16_t(mode);
            job.total = std::uint16_t(total);
            job.progress = std::uint16_t(progress);
            job.stepLength = kMaterialStepLength;
            job.x = run.stopX, job.y = run.stopY, job.level = run.stopLevel;
        };
        bool puttingDown = false;
        // Unloading goes first, and while it runs no loading job is started. An empty train with
        // both flags falls through to the loading below, whose job then replaces the finished
        // state set here.
        if (flags & kEntryUnload) {
            if (run.load >= 1) {
                startJob(run.load, run.load, 1);
                run.flags |= kRunPuttingDown;
                puttingDown = true;
            } else {
                job.state = kJobFinished;
            }
        }
        if ((flags & kEntryLoad) && !puttingDown) {
            if (!(run.flags & (kRunMaterialHeld | kRunPuttingDown))) {
                // The job covers only the free room: a capacity of 100 with 30 aboard gives a
                // total of 70. A full train gets a finished job, which GetDepartureTime turns to
                // idle.
                const int room = MaterialCapacity(slot) - run.load;
                if (room > 0) {
                    startJob(room, 0, 0);
                    run.flags |= kRunTakingOn;
                } else {
                    job.state = kJobFinished;
                }
            } else {
                job.state = kJobFinished;
            }
        }
    }
    if (CStationList* list = SingletonTable.stationList) {
        list->TrainStopTime[s] = run.stopTime;
        list->TrainStation[s] = index;
        list->TrainLine[s] = line;
    }
    // The stop time already accounts for the rest of the budget, so it is dropped here; otherwise
    // the standing train would carry old time into its departure.
    timeBudget[s] = 0;

    // Trains waiting here for one that stops hear of it.
    for (int other = 0; other < kTrainSlots; ++other) {
        if (other == slot || !IsSlotUsed(other) || !onTrack[Idx(other)]) continue;
        if (runState[Idx(other)] != kRunAtPlatform || Phase(other) != kPhaseStanding) continue;
        const TrainRunRecord& o = runs[Idx(other)];
        // Equal stop cells mean the same station, which is why the station index found for this
        // train also serves for the other train's timetable entry.
        if (o.stopX != run.stopX || o.stopY != run.stopY || o.stopLevel != run.stopLevel) continue;
        const TrainCarRecord& car0 = cars[Idx(other)][0];
        const int otherLine = GetPlatformPositionAt(car0.cellX, car0.cellY, car0.level, nullptr);
        if (!(EntryFlags(index, otherLine, other) & kEntryWaitArrival)) continue;
        // A later arrival replaces an earlier connection time here, whereas NotifyWaitingTrains
        // keeps the first one.
        connectionTime[Idx(other)] = run.stopTime;
        if (line >= 1 && line <= kMaxStationLines) runs[Idx(other)].stoppedLines[line - 1] = std::uint8_t(run.quadrant);
        ReevaluateDeparture(other);
    }
}

// Asks at once whether the train may leave, using the start of the current sub-step as the time.
// The returned time since departure becomes the budget. With a budget of zero, subStepTime is left
// alone, as there is no time to make up.
void CTrainFleet::ReevaluateDeparture(int slot) {
    std::int64_t ref = 0;
    timeBudget[Idx(slot)] = GetDepartureTime(slot, subStepStart, ref);
    if (timeBudget[Idx(slot)] != 0) subStepTime[Idx(slot)] = subStepStart - ref;
}

void CTrainFleet::NotifyWaitingTrains(int slot, int x, int y, int level, int line, std::int64_t time) {
    CStationList* list = SingletonTable.stationList;
    if (!list || !OnGrid(x, y, level)) return;
    const int index = list->StationIndexAtCell(x, y, level);
    if (index < 0 || !TimetableOf(index)) return;
    const int quadrant = HeadingQuadrant(slot);
    for (int other = 0; other < kTrainSlots; ++other) {
        if (other == slot || !IsSlotUsed(other) || !onTrack[Idx(other)]) continue;
        if (runState[Idx(other)] != kRunAtPlatform || Phase(other) != kPhaseStanding) continue;
        TrainRunRecord& o = runs[Idx(other)];
        if (o.stopX != x || o.stopY != y || o.stopLevel != level) continue;
        const TrainCarRecord& car0 = cars[Idx(other)][0];
        const int otherLine = GetPlatformPositionAt(car0.cellX, car0.cellY, car0.level, nullptr);
        const std::uint16_t flags = EntryFlags(index, otherLine, other);
        bool counts = false;
        // An overtaking train must run in the waiting train's quadrant, an opposite one two
        // quadrants away. A train in quadrant 3 gives (3 - 2) & 3 = 1 and so counts for one
        // waiting in quadrant 1.
        if (flags & kEntryWaitOvertake)
            counts = quadrant == o.quadrant;
        else if (flags & kEntryWaitOpposite)
            counts = ((quadrant - 2) & 3) == o.quadrant;
        // The first matching train sets the connection; later ones are ignored until the
        // connection time is zero again.
        if (!counts || connectionTime[Idx(other)] != 0) continue;
        connectionTime[Idx(other)] = time;
        if (line >= 1 && line <= kMaxStationLines) o.passedLines[line - 1] = std::uint8_t(quadrant);
        ReevaluateDeparture(other);
    }
}

// Answers 0 while a train in the passing phase still has its leading end over a platform it passes
// or over the station it last departed from. This tells a train that has just pulled out from one
// arriving at a new station.
int CTrainFleet::LeftLastStation(int slot) const {
    if (Phase(slot) != kPhasePassing) return 1;
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, true);
    if (!station) return 1;
    const TrainRunRecord& run = runs[Idx(slot)];
    if (EntryFlags(index, line, slot) & kEntryPass) return 0;
    if (station->AnchorX == run.prevX && station->AnchorY == run.prevY && station->AnchorLevel == run.prevLevel)
        return 0;
    return 1;
}

// --- departure

bool CTrainFleet::CanLeaveTowards(int slot, const StationRecord& station, int quadrant) const {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return false;
    // The platform line is the one under the train; the end moves along it.
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    int x = lead.cellX, y = lead.cellY;
    // The leading car's cell goes in, and the cell to be tested comes out in x and y. The quadrant
    // is masked because callers ask for the opposite way with quadrant + 2, which can reach 5.
    station.GetPlatformCell(quadrant & 3, x, y);
    const int level = station.AnchorLevel;
    if (!OnGrid(x, y, level)) return false;
    int direction = 0;
    int stationDirection = 0;
    (void)GetPlatformPositionAt(station.AnchorX, station.AnchorY, level, &stationDirection);
    const int row = GetPlatformPositionAt(x, y, level, &direction);
    // Another platform in the way is accepted if it lies along the same axis. Only the lowest bit
    // is compared, so opposite directions match as well.
    if (row >= 1 && row <= kMaxStationLines) return (direction & 1) == (stationDirection & 1);
    const CellRecord* cell = grid->CellAt(level, x, y);
    if (cell->category != CategoryTrack) return false;
    const int piece = cell->subtype;
    if (piece == kRampHole) return false;
    // A lower ramp piece with its upper piece on the level above is refused. The level is tested
    // first so that the look-up stays inside the grid.
    if (piece == kRampLower && level + 1 < CWorldGrid::kLevels) {
        const CellRecord* above = grid->CellAt(level + 1, x, y);
        if (above->category == CategoryTrack && above->subtype == kRampUpper) return false;
    }
    const int heading = (quadrant & 3) * 16;
    const int record = SelectTrackPath(piece, heading, heading, LeavesOnBranch(piece) ? 1 : 0);
    if (record < 0) return false;
    const TrackShapeRecord& r = TrackShapeTable[record];
    // Having a path is not enough: one of its two ends must carry exactly the wanted heading, for
    // example 16 for quadrant 1.
    return (r.firstPair[0] & (kHeadings - 1)) == heading || (r.secondPair[0] & (kHeadings - 1)) == heading;
}

int CTrainFleet::CheckTrackAhead(int slot) const {
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, false);
    if (!station) return 1;
    const int quadrant = HeadingQuadrant(slot);
    // Track at either end will do, since Depart turns the train when only the way back is open.
    return CanLeaveTowards(slot, *station, quadrant) || CanLeaveTowards(slot, *station, quadrant + 2) ? 1 : 0;
}

void CTrainFleet::ShowLoadOnCars(int slot) {
    if (!IsSpecialVehicle(slot)) return;
    const VehicleRecord* record = SingletonTable.vehicleCatalog->FindRecord(vehicleId[Idx(slot)]);
    const int n = CarCount(slot);
    if (!record || n < 1) return;
    const auto& block = record->Formations[std::size_t(n - 1)];
    int left = runs[Idx(slot)].load;
    for (int c = 0; c < n; ++c) {
        const int capacity = block.CarCapacity[std::size_t(c)];
        // Cars are filled from the first one on, and each takes what the ones before it left. With
        // capacities of 20, 20 and 20, a load of 50 shows as 20, 20 and 10. Cars without capacity
        // are skipped and keep their shown load.
        if (capacity < 1) continue;
        const int share = std::clamp(left, 0, capacity);
        left -= share;
        carLoad[Idx(slot)][std::size_t(c)] = std::uint8_t(std::min(share, 255));
        carRenderChanged[Idx(slot)][std::size_t(c)] = 1;
    }
}

// Returns the milliseconds that have passed since the departure moment, which the caller uses as
// time to run, or 0 if the train stays. A train leaving exactly on time also gives 0, so the
// result alone does not tell whether it left. The departure moment goes to ref, which is untouched
// if Depart was not called.
std::int64_t CTrainFleet::GetDepartureTime(int slot, std::int64_t now, std::int64_t& ref) {
    const std::size_t s = Idx(slot);
    int index = -1, line = 0;
    const StationRecord* station = StationUnderTrain(slot, index, line, false);
    if (!station) return 0;
    TrainRunRecord& run = runs[s];
    const std::uint16_t flags = EntryFlags(index, line, slot);
    bool departNow = (flags & kEntryPass) != 0;
    std::int64_t result = 0;
    std::int64_t moment = now;
    const std::int64_t gameTime = PlayState.gameTime;
    CStationList* list = SingletonTable.stationList;

    // The material job moves on with each call but does not hold the train: the rules below may
    // release it in the middle of a job, and Depart then settles what is left.
    if (IsSpecialVehicle(slot)) {
        TrainMaterialJob& job = jobs[s];
        if (job.state == kJobFinished) {
            run.flags &= std::uint16_t(~(kRunPuttingDown | kRunTakingOn));
            job.state = kJobIdle;
        } else {
            GetTrainWorld().AdvanceJob(job);
            if (job.moved > 0) {
                if (run.flags & kRunPuttingDown) {
                    run.load = std::int16_t(std::max(0, run.load - job.moved));
                    GetTrainWorld().StartPlatformSound(index, line, kLoadPutDown);
                } else if (MaterialCapacity(slot) - run.load > 0) {
                    run.load = std::int16_t(std::min(0x7FFF, run.load + job.moved));
                    GetTrainWorld().StartPlatformSound(index, line, kLoadTakenOn);
                }
                ShowLoadOnCars(slot);
            }
            if (job.state == kJobFinished) {
                run.flags &= std::uint16_t(~(kRunPuttingDown | kRunTakingOn));
                job.state = kJobIdle;
            }
        }
    }
    list->TrainStopTime[s] = run.stopTime;
    list->TrainStation[s] = index;
    list->TrainLine[s] = line;

    // A connection counts only once it has a moment (a zero connection time
    // is unset), and it is used up only when the train really leaves.
    bool usesConnection = false;
    bool leaveNow = false;
    const int quadrant = HeadingQuadrant(slot);
    if (flags & kEntryHourStop) {
        const std::int64_t d = run.stopTime + kHourMs;
        // Missing track is noted during the wait already, so that Depart counts from the present
        // moment if the track comes back only after the hour is over.
        if (!CheckTrackAhead(slot)) trackAheadBlocked[s] = 1;
        list->TrainTimes[0][s] = d;
        list->TrainTimes[1][s] = 0;
        if (now >= d) {
            // The departure is backdated to the due moment even if this call comes later, and the
            // time since then is returned so that the train can catch up.
            result = std::max<std::int64_t>(gameTime - d, 0);
            list->TrainTimes[1][s] = result;
            moment = d;
            leaveNow = true;
        }
    } else if (flags & kEntryWaitOpposite) {
        if (connectionTime[s] != 0)
            for (std::uint8_t q : run.passedLines)
                if (q <= 3 && q == ((quadrant - 2) & 3)) {
                    result = gameTime - connectionTime[s];
                    list->TrainTimes[1][s] = result;
                    moment = connectionTime[s];
                    departNow = usesConnection = true;
                }
    } else if (flags & kEntryWaitOvertake) {
        // This rule takes two stages. Being overtaken sets hourRule and moves the stop time to the
        // moment of the pass; a later call then releases the train one kHourMs after that moment.
        if (run.hourRule) {
            const std::int64_t d = run.stopTime + kHourMs;
            if (now >= d) {
                result = gameTime - d;
                list->TrainTimes[1][s] = result;
                moment = d;
                leaveNow = usesConnection = true;
            }
        } else if (connectionTime[s] != 0) {
            for (std::uint8_t q : run.passedLines)
                if (q == quadrant) {
                    run.hourRule = 1;
                    run.stopTime = connectionTime[s];
                }
        }
    } else if (flags & kEntryWaitArrival) {
        // Any train that stopped on another line will do, whatever its quadrant; the test against
        // 3 only shuts out the own line and the empty entries.
        if (connectionTime[s] != 0)
            for (std::uint8_t q : run.stoppedLines)
                if (q <= 3) {
                    result = gameTime - connectionTime[s];
                    list->TrainTimes[1][s] = result;
                    moment = connectionTime[s];
                    departNow = usesConnection = true;
                }
    } else if (flags & kEntryStop) {
        // This entry holds the train with no end of its own; the timetable below is not consulted.
        return 0;
    } else if (const StationTimetableRecord* timetable = TimetableOf(index);
               timetable && !CStationTimetable::HasNoDepartures(line, *timetable, slot)) {
        const int minute = int((now / kMinuteMs) % kMinutesPerHour);
        const int hour = int((now / kHourMs) % kHoursPerDay);
        std::int32_t year = 0, month = 0, day = 0, weekday = 0;
        const int dayOff = GameTimeToDate(now, year, month, day, weekday);
        const int l = TimetableLineIndex(line);
        // If both day flags are set, the one for days off decides; with neither, every day is
        // allowed.
        const bool dayRule = (flags & kEntryDaysOff) ? dayOff != 0 : (flags & kEntryWorkingDays) ? dayOff == 0 : true;
        // All masks must agree with the same moment. Bit 0 of the month mask is January, so March
        // tests 1 << 2.
        if (CStationTimetable::IsDeparture(line, minute, hour, *timetable, slot) &&
            (timetable->MonthMask[slot][l] & (1u << (month - 1))) &&
            (timetable->WeekdayMask[slot][l] & WeekdayBit(weekday)) && dayRule) {
            // The departure counts from the start of the minute: a call at 10:05:20 gives a moment
            // of 10:05:00, and the seconds since then go into the result.
            const std::int64_t d = now - now % kMinuteMs;
            result = gameTime - d;
            list->TrainTimes[1][s] = result;
            moment = d;
            leaveNow = true;
        }
    }
    if (!leaveNow && !departNow) return result;
    const std::int64_t departed = Depart(slot, now, moment, result, index, line, *station, flags);
    // This must follow Depart, which takes the moment by reference and may move it forward after a
    // wait for track.
    ref = moment;
    // The run state is tested because a result of 0 can mean either blocked or on time. A blocked
    // train keeps its connection and can use it at the next try.
    if (usesConnection && runState[s] != kRunAtPlatform) {
        connectionTime[s] = 0;
        run.hourRule = 0;
    }
    return departed;
}

std::int64_t CTrainFleet::Depart(int slot, std::int64_t now, std::int64_t& moment, std::int64_t result,
    int stationIndex, int line, const StationRecord& station, std::uint16_t flags) {
    const std::size_t s = Idx(slot);
    TrainRunRecord& run = runs[s];
    const int quadrant = HeadingQuadrant(slot);
    // The way ahead is tried first and the way back second. ReverseTrain leaves the standing phase
    // in place, so the train counts as standing until the departure is complete further down.
    if (CanLeaveTowards(slot, station, quadrant)) {
        if (flags & kEntryReverse) ReverseTrain(slot, 0);
    } else if (CanLeaveTowards(slot, station, quadrant + 2)) {
        ReverseTrain(slot, 0);
    } else {
        trackAheadBlocked[s] = 1; // asked again in the next sub-step
        return 0;
    }
    if (trackAheadBlocked[s]) {
        // Held only by missing track: the train leaves from the moment the
        // track is there again, not from a moment long past.
        trackAheadBlocked[s] = 0;
        // A train due at 10:00 whose track returns at 10:07 leaves at 10:07 and gets no seven
        // minutes to catch up.
        if (moment < now) {
            moment = now;
            result = std::max<std::int64_t>(PlayState.gameTime - moment, 0);
        }
    }
    CStationList* list = SingletonTable.stationList;
    if (IsSpecialVehicle(slot)) {
        TrainMaterialJob& job = jobs[s];
        if (run.flags & kRunTakingOn) {
            // Leaving ends a loading job early: the job is advanced one last time with a step
            // length of 0, and the amount it reports as moved is added to the load if there is
            // room.
            job.state = 1;
            job.stepLength = 0;
            if (job.mode) job.total = job.progress;
            GetTrainWorld().AdvanceJob(job);
            if (MaterialCapacity(slot) - run.load > 0) {
                run.flags &= std::uint16_t(~kRunTakingOn);
                run.load = std::int16_t(std::min(0x7FFF, run.load + job.moved));
            }
        } else if (run.flags & kRunPuttingDown) {
            GetTrainWorld().RestartJob(job);
            run.load = std::int16_t(std::max(0, run.load - job.moved));
            run.flags &= std::uint16_t(~kRunPuttingDown);
        }
        run.flags &= std::uint16_t(~kRunMaterialHeld);
        ShowLoadOnCars(slot);
    } else if (station.Kind == kStationDepot) {
        run.passengers = 0;
        GetTrainWorld().StopPlatformSound(stationIndex, line);
    } else {
        const int capacity = GetTrainCapacity(slot);
        // A car count the vehicle does not have holds nobody.
        const std::int32_t taken =
            capacity > 0 ? GetTrainWorld().SumPassengerPool(station.AnchorX, station.AnchorY, 1, capacity) : 0;
        // The number is limited to what the 16-bit field can hold before it is added to the
        // station's count, so train and station book the same figure.
        run.passengers = std::int16_t(std::clamp(taken, 0, 0x7FFF));
        std::int32_t& boarded = SingletonTable.stationList->Records[stationIndex].Data.BoardedToday;
        boarded = os::SaturatingAdd(boarded, std::int32_t(run.passengers));
        GetTrainWorld().ResetStationWeights(stationIndex, categoryMix[s]);
        GetTrainWorld().StopPlatformSound(stationIndex, line);
    }
    // These cells are the starting point for the next fare distance, and LeftLastStation uses them
    // to recognise the station just left.
    run.prevX = std::int16_t(station.AnchorX);
    run.prevY = std::int16_t(station.AnchorY);
    run.prevLevel = std::int16_t(station.AnchorLevel);
    list->TrainTimes[2][s] = moment;
    list->TrainTimes[3][s] = result;
    // The state must change before the waiting trains are told. They may depart at once and notify
    // others in turn; a train no longer at its platform is skipped there, so this chain comes to
    // an end.
    runState[s] = kRunAccelerating;
    SetPhase(slot, kPhasePassing);
    NotifyWaitingTrains(
        slot, station.AnchorX, station.AnchorY, station.AnchorLevel, line, (flags & kEntryPass) ? now : moment);
    return result;
}
