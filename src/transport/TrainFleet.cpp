/*
 * Connects the train fleet to the rest of the game and manages what a train slot holds outside the
 * moving of trains. TrainWorld's methods pass the fleet's requests on to other owners, most of
 * them found through the singleton table, and SetTrainWorld can replace the whole set. A slot gets
 * its vehicle in AssignVehicleType, loses its place on the map in TakeOffTrack and becomes free
 * again in ClearTrain; all three share ClearSlotState. The marks in the grid cells mirror the car
 * records, so they must be taken off while those records are still valid. The rest restores
 * derived state at game start and answers questions about slots, for the books and the map tallies
 * too.
 */
#include "transport/TrainFleet.h"

#include <algorithm>

#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/PlacedSounds.h"
#include "core/SingletonTable.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "sim/StationDevelopment.h"
#include "transport/CarRender.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "world/BuildJob.h"
#include "world/MapEdgeLinks.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

// --- the neighbours

int TrainWorld::IsTrackOccupied(int x, int y, int level, int carTest) {
    // Without a grid the answer is 0, the same as for free track.
    CWorldGrid* grid = SingletonTable.worldGrid;
    return grid ? ::IsTrackOccupied(*grid, x, y, level, carTest) : 0;
}
void TrainWorld::AdvanceLinkTimers() {
    if (CMapEdgeLinks* links = SingletonTable.mapEdgeLinks) links->AdvanceTrains();
}
std::int32_t TrainWorld::SumPassengerPool(int x, int y, int take, std::int32_t cap) {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::SumPassengerPool(x, y, take, cap);
}
std::int32_t TrainWorld::EconomyIndex() { return GetEconomyIndex(); }
std::int64_t TrainWorld::CollectTrainFare(int slot, std::int32_t passengers, std::int32_t distance) {
    return ::CollectTrainFare(slot, 1, passengers, distance);
}
void TrainWorld::BuyMaterial(std::int32_t load) {
    (void)CostPer5000B(load, 1);
    (void)PayPerUnit400000Cost(load);
}
void TrainWorld::SellMaterial(std::int32_t load) {
    (void)CostPer5000(load, 1);
    (void)PayPerUnit400000(load);
}
// The station-area development's passenger mixes: alighting passengers are
// averaged into their station's record, boarding ones take its mix along
// (an even mix without the development).
void TrainWorld::AddStationSample(
    int station, std::span<const float, kPassengerCategories> mix, std::int32_t passengers) {
    // Without the development the sample is dropped.
    if (CStationDevelopment* development = SingletonTable.stationDevelopment)
        development->AddStationSample(station, mix, passengers);
}
void TrainWorld::ResetStationWeights(int station, std::span<float, kPassengerCategories> mix) {
    // The even shares go in first, so the caller's mix is fully written whether or not the
    // development then replaces it.
    std::fill(mix.begin(), mix.end(), 1.0f / kPassengerCategories);
    if (CStationDevelopment* development = SingletonTable.stationDevelopment) development->GetBoardingMix(station, mix);
}
// A train's material job is a build job of the construction sites: it runs
// through theirs and takes back what that changed.
namespace {
template<class Step>
void RunAsBuildJob(TrainMaterialJob& job, Step step) {
    // Several fields change names on the way: work is filter, stepLength is period and
    // timeAccumulator is accumulator. A field added to the job that a step may change needs a line
    // both before and after the step.
    CBuildJob build;
    build.state = job.state;
    build.mode = job.mode;
    build.total = job.total;
    build.progress = job.progress;
    build.filter = job.work;
    build.moved = job.moved;
    build.period = job.stepLength;
    build.accumulator = job.timeAccumulator;
    build.x = job.x;
    build.y = job.y;
    build.level = job.level;
    step(build);
    // The position is not copied back: x, y and level go in for the step to use, and the job keeps
    // its own.
    job.state = build.state;
    job.mode = build.mode;
    job.total = build.total;
    job.progress = build.progress;
    job.work = build.filter;
    job.moved = build.moved;
    job.stepLength = build.period;
    job.timeAccumulator = build.accumulator;
}
} // namespace
void TrainWorld::AdvanceJob(TrainMaterialJob& job) {
    RunAsBuildJob(job, [](CBuildJob& build) { (void)build.Advance(); });
}
void TrainWorld::RestartJob(TrainMaterialJob& job) {
    RunAsBuildJob(job, [](CBuildJob& build) { (void)build.Restart(); });
}
// The platform sounds: a material train taking its load on is heard as the
// flagged departure, one putting it down as the other; a train that stops
// and boards is heard by the station's arrival.
void TrainWorld::StartPlatformSound(int station, int line, int variant) {
    GamePlacedSounds().PlayDeparture(station, line, variant == kPlatformLoadTakenOn ? 1 : 0);
}
void TrainWorld::StopPlatformSound(int station, int line) { GamePlacedSounds().PlayArrival(station, line); }
// The level crossings under trains are the train loops' points.
void TrainWorld::CrossingOccupied(const TrainCell& cell) {
    GamePlacedSounds().AddLoopPoint(cell.x, cell.y, cell.level);
}
void TrainWorld::CrossingFreed(const TrainCell& cell) {
    GamePlacedSounds().RemoveLoopPoint(cell.x, cell.y, cell.level);
}
int TrainWorld::UpdateHeadlights() {
    CTrainFleet* fleet = SingletonTable.trainFleet;
    // The clock is passed as the minute of the day: 18:30 is 18 * 60 + 30 = 1110.
    return fleet ? ::UpdateHeadlights(*fleet, GameCalendar.hour * 60 + GameCalendar.minute) : 0;
}

namespace {
TrainWorld g_gameTrainWorld;
TrainWorld* g_trainWorld = &g_gameTrainWorld;
} // namespace

// The pointer is kept but not owned, so a replacement must outlive its use; null puts the game's
// own object back. This keeps GetTrainWorld free of a null check.
void SetTrainWorld(TrainWorld* world) { g_trainWorld = world ? world : &g_gameTrainWorld; }
TrainWorld& GetTrainWorld() { return *g_trainWorld; }

// --- construction and release

CTrainFleet::CTrainFleet() {
    // Marks each slot free before anything can ask IsSlotUsed, which goes by the type byte alone.
    typeByte.fill(kFreeSlot);
    vehicleId.fill(kNoVehicle);
    runState.fill(kRunStopped);
    for (int slot = 0; slot < kAllSlots; ++slot) ClearTrainRecords(slot);
    TraceLifecycle("+CTrainFleet");
}

CTrainFleet::~CTrainFleet() { TraceLifecycle("-CTrainFleet"); }

// Resets the render side alone; vehicles, car positions and run states stay.
void CTrainFleet::InitRenderData() {
    ClearRenderRecordLinks();
    for (int slot = 0; slot < kAllSlots; ++slot) ClearTrainRecords(slot);
}

void CTrainFleet::ReleaseRenderData() { ClearRenderRecordLinks(); }

// Empties the two cell sets; the slots keep their trains.
void CTrainFleet::Release() {
    trainCellSet.clear();
    tickCellSet.clear();
}

// Accepts slots up to kAllSlots, a wider range than most methods here, which stop at kTrainSlots.
void CTrainFleet::ClearTrainRecords(int slot) {
    if (slot < 0 || slot >= kAllSlots) return;
    for (auto& params : carRenderParams[Idx(slot)]) params.fill(0);
    carRenderChanged[Idx(slot)].fill(0);
    for (auto& source : carRecordSource[Idx(slot)]) source.fill(0);
    // The pending records are touched for train slots alone, so a slot from kTrainSlots on must
    // not index them.
    if (slot < kTrainSlots) pendingRecords[Idx(slot)].fill(PendingCarRecords{});
    carModelSlot[Idx(slot)].fill(0);
}

// What every way out of the running state clears: the running record, the
// mix, the car-end flags, the exit step and the tick's accumulators.
void CTrainFleet::ClearSlotState(int slot) {
    // The slot is used unchecked, so each caller tests its range first. Vehicle, formation, car
    // positions and the onTrack flag are not touched; callers reset those themselves where needed.
    runs[Idx(slot)] = TrainRunRecord{};
    categoryMix[Idx(slot)].fill(0.0f);
    carAtPathEnd[Idx(slot)].fill(0);
    ClearTrainRecords(slot);
    pathEndTime[Idx(slot)] = 0;
    exitState[Idx(slot)] = 0;
    exitCount[Idx(slot)] = 0;
    exitFlag[Idx(slot)] = 0;
    subStepTime[Idx(slot)] = 0;
    connectionTime[Idx(slot)] = 0;
}

// Gives a slot its vehicle and leaves the train stopped with no car placed. A bad slot or a
// negative id changes nothing. The onTrack flag and the cell marks are not handled, so a train
// standing on the map has to be taken off before.
void CTrainFleet::AssignVehicleType(int slot, int id, int carCount) {
    if (slot < 0 || slot >= kTrainSlots || id < 0) return;
    // The type byte can't hold large ids: from kLargeVehicleId on it stores that one value, and
    // the real id is in vehicleId. Look vehicles up by vehicleId; the byte tells whether the slot
    // is used.
    typeByte[Idx(slot)] = id >= kLargeVehicleId ? kLargeVehicleId : std::uint8_t(id);
    vehicleId[Idx(slot)] = std::uint16_t(id);
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    recordChecksum[Idx(slot)] = catalog ? VehicleRecordChecksum(catalog->FindRecord(id)) : 0;
    // Writes the whole byte, so the upper four bits become 0; SetCarCount keeps them.
    formation[Idx(slot)] = std::uint8_t(std::clamp(carCount, 0, kMaxCars));
    runState[Idx(slot)] = kRunStopped;
    stepCounter[Idx(slot)] = 0;
    // A record of -1 means the car has no place on the track; SetCellMark passes over such cars.
    for (TrainCarRecord& car : cars[Idx(slot)]) car.record = -1;
    // Reads vehicleId, so it has to come after the id is stored.
    ApplyVehicleSpeed(slot);
    modelReversed[Idx(slot)] = 0;
    carLoad[Idx(slot)].fill(0);
    if (CTrainModelSet* models = SingletonTable.trainModelSet) {
        // A record made for another vehicle goes first: setting up keeps a
        // record that is set up already.
        if (models->Types[Idx(slot)].Loaded && models->Types[Idx(slot)].VehicleId != id)
            (void)models->ReleaseType(slot);
        (void)models->SetupType(slot, id, carCount);
        // SetupType was handed the count as asked; the model type ends with the clamped count, the
        // same as the formation.
        models->Types[Idx(slot)].CarCount = formation[Idx(slot)];
    }
    ClearSlotState(slot);
}

void CTrainFleet::ApplyVehicleSpeed(int slot) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const int grade = catalog ? catalog->GetSpeedGrade(vehicleId[Idx(slot)]) : kSlowestSpeedGrade;
    // An integer division: with the option value 1 a grade of 7 becomes 3, with 0 it stays 7.
    // Without a catalog the slowest grade is used.
    SetSpeedGrade(slot, grade / (OptionValue(OptionId::HalfSpeed) + 1));
    BuildRamps(slot);
}

int CTrainFleet::SetCarCount(int slot, int count) {
    if (!IsSlotUsed(slot)) return 0;
    count = std::clamp(count, 0, kMaxCars);
    // The count sits in the low four bits and the upper four are kept: 0x35 with a count of 8
    // becomes 0x38.
    formation[Idx(slot)] = std::uint8_t((formation[Idx(slot)] & 0xF0) | count);
    if (CTrainModelSet* models = SingletonTable.trainModelSet) models->Types[Idx(slot)].CarCount = std::uint8_t(count);
    // The cars counted lose their place on the track. Cell marks of a train on the map must be
    // cleared before this call, because SetCellMark does nothing for a car without a record.
    for (int c = 0; c < count; ++c) cars[Idx(slot)][std::size_t(c)].record = -1;
    return 1;
}

// Finds the cells through the car count and the car records, so it must run before either is
// reset. Cars flagged at the path end are included, unlike in WriteCellMarks.
void CTrainFleet::ClearCellMarks(int slot) {
    const int n = CarCount(slot);
    for (int c = 0; c < n; ++c) SetCellMark(cars[Idx(slot)][std::size_t(c)], slot, c, 0);
}

// The mark is slot + 1, so that 0 can mean no train: slot 0 writes 1. Cars at the path end leave
// no mark.
void CTrainFleet::WriteCellMarks(int slot) {
    const int n = CarCount(slot);
    for (int c = 0; c < n; ++c)
        if (!carAtPathEnd[Idx(slot)][std::size_t(c)])
            SetCellMark(cars[Idx(slot)][std::size_t(c)], slot, c, std::uint8_t(slot + 1));
}

void CTrainFleet::SetCellMark(const TrainCarRecord& car, int slot, int carIndex, std::uint8_t value) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || car.record < 0) return;
    // A car on the top of a ramp marks the cell one level up: with car level 1 and a ramp result
    // of 1 the mark goes to level 2.
    const int level = car.level + IsCarOnRampTop(slot, carIndex);
    // A car can be off the map or above the top level; its mark is dropped, as the cell lookup
    // needs valid indexes.
    if (car.cellX < 0 || car.cellX >= CWorldGrid::kSide || car.cellY < 0 || car.cellY >= CWorldGrid::kSide ||
        level < 0 || level >= CWorldGrid::kLevels)
        return;
    grid->CellAt(level, car.cellX, car.cellY)->marks = value;
}

// Takes the train off the map but keeps the slot, its vehicle and its formation, so it can be
// placed again. ClearTrain frees the slot as well.
void CTrainFleet::TakeOffTrack(int slot) {
    if (slot < 0 || slot >= kTrainSlots) return;
    // Comes first: once onTrack is 0 the marks would no longer be cleared by this test, and the
    // cells would still look occupied.
    if (onTrack[Idx(slot)]) ClearCellMarks(slot);
    // Runs to kMaxCars and not to the car count, so records of cars beyond the present count go
    // too.
    for (int c = 0; c < kMaxCars; ++c) RemoveCarRenderRecords(*this, slot, c);
    onTrack[Idx(slot)] = 0;
    leadCar[Idx(slot)] = 0;
    runState[Idx(slot)] = kRunStopped;
    timeBudget[Idx(slot)] = frameBudget[Idx(slot)] = 0;
    SetPhase(slot, kPhaseRunning);
    ClearSlotState(slot);
    ShowLoadOnCars(slot);
    // Otherwise the station list would still name this slot as standing at a platform.
    if (CStationList* list = SingletonTable.stationList) list->ClearTrainEntries(slot);
    trackAheadBlocked[Idx(slot)] = 0;
}

// Makes the slot free by its type byte and then drops what hung on the vehicle. A second call on a
// free slot does no more than repeat the resets.
void CTrainFleet::ClearTrain(int slot) {
    if (slot < 0 || slot >= kAllSlots) return;
    typeByte[Idx(slot)] = kFreeSlot;
    ClearTrainRecords(slot);
    // Slots from kTrainSlots on have no car, model or run data to reset here, so indexing would go
    // too far.
    if (slot >= kTrainSlots) return;
    for (int c = 0; c < kMaxCars; ++c) RemoveCarRenderRecords(*this, slot, c);
    if (CTrainModelSet* models = SingletonTable.trainModelSet) (void)models->ReleaseType(slot);
    // Must stay ahead of the two steps below: with the records at -1 or the formation at 0 no cell
    // would be found and the marks would remain.
    if (onTrack[Idx(slot)]) ClearCellMarks(slot);
    for (TrainCarRecord& car : cars[Idx(slot)]) car.record = -1;
    formation[Idx(slot)] = 0;
    vehicleId[Idx(slot)] = kNoVehicle;
    recordChecksum[Idx(slot)] = 0;
    onTrack[Idx(slot)] = 0;
    runState[Idx(slot)] = kRunStopped;
    stepCounter[Idx(slot)] = 0;
    ClearSlotState(slot);
}

// The trains keep their vehicles; ClearAllTrains gives up the slots too.
void CTrainFleet::TakeAllTrainsOffTrack() {
    for (int slot = 0; slot < kTrainSlots; ++slot)
        if (IsSlotUsed(slot) && onTrack[Idx(slot)]) TakeOffTrack(slot);
}

void CTrainFleet::ClearAllTrains() {
    for (int slot = 0; slot < kTrainSlots; ++slot)
        if (IsSlotUsed(slot)) ClearTrain(slot);
}

// --- game start

void CTrainFleet::MarkOccupiedCells() {
    // Track and station cells, and the slope piece's continuation cells,
    // which carry the marks of the cars standing in them too.
    if (CWorldGrid* grid = SingletonTable.worldGrid)
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            for (int y = 0; y < CWorldGrid::kSide; ++y)
                for (int x = 0; x < CWorldGrid::kSide; ++x) {
                    // Marks are cleared just where a train can stand. Cells of other categories
                    // keep theirs.
                    CellRecord& c = *grid->CellAt(level, x, y);
                    if (c.category == CategoryStation || c.category == CategoryTrack ||
                        (c.category == CategoryContinuation && IsSlopeCell(*grid, x, y, level)))
                        c.marks = 0;
                }
    // Runs after the whole grid is cleared; marks written during the sweep could be wiped again
    // when it reached their cell.
    for (int slot = 0; slot < kTrainSlots; ++slot)
        if (IsSlotUsed(slot) && onTrack[Idx(slot)]) WriteCellMarks(slot);
}

// Covers slot 0 alone and is empty when that slot is free or off the track. The last value of an
// entry is true when the car's cell does not count as a place on the track: it is at the path end
// or has no record.
std::vector<TrainCarCell> CTrainFleet::FirstTrainCells() const {
    std::vector<TrainCarCell> cells;
    if (!IsSlotUsed(0) || !onTrack[0]) return cells;
    for (int c = 0; c < CarCount(0); ++c) {
        const TrainCarRecord& car = cars[0][std::size_t(c)];
        cells.push_back({car.cellX, car.cellY, car.level, carAtPathEnd[0][std::size_t(c)] != 0 || car.record < 0});
    }
    return cells;
}

// Fills the station list's per-train values from the trains themselves, as they are not saved. It
// writes entries but clears none, so old values of other slots must be gone before.
void CTrainFleet::RegisterStoppedTrains() {
    CStationList* list = SingletonTable.stationList;
    if (!list) return;
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot) || !onTrack[Idx(slot)]) continue;
        // Both conditions are needed: a train in the platform state but in another phase is not
        // entered.
        if (runState[Idx(slot)] != kRunAtPlatform || Phase(slot) != kPhaseStanding) continue;
        int station = -1, line = 0;
        if (!StationUnderTrain(slot, station, line, false)) continue;
        list->TrainStation[Idx(slot)] = station;
        list->TrainLine[Idx(slot)] = line;
        // Copies the time of this moment; a later StampStopTimes changes the run record and not
        // this copy.
        list->TrainStopTime[Idx(slot)] = runs[Idx(slot)].stopTime;
    }
}

void CTrainFleet::CheckAllTracksAhead() {
    // The flag is the reverse of the check: a track that passes stores 0, one that fails stores 1.
    for (int slot = 0; slot < kTrainSlots; ++slot)
        if (IsSlotUsed(slot) && onTrack[Idx(slot)]) trackAheadBlocked[Idx(slot)] = CheckTrackAhead(slot) ? 0 : 1;
}

// Sets the stop time of trains at a platform to the present game time. The phase is not asked,
// unlike in RegisterStoppedTrains, and a train with no station under it keeps its old time.
void CTrainFleet::StampStopTimes() {
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot) || !onTrack[Idx(slot)] || runState[Idx(slot)] != kRunAtPlatform) continue;
        int station = -1, line = 0;
        if (StationUnderTrain(slot, station, line, false)) runs[Idx(slot)].stopTime = PlayState.gameTime;
    }
}

// The same for one slot, and just when it stands at the given station; a train at another station
// keeps its time.
void CTrainFleet::RestampStopAtStation(int slot, int stationIndex) {
    if (!IsSlotUsed(slot) || !onTrack[Idx(slot)] || runState[Idx(slot)] != kRunAtPlatform) return;
    int station = -1, line = 0;
    if (StationUnderTrain(slot, station, line, false) && station == stationIndex)
        runs[Idx(slot)].stopTime = PlayState.gameTime;
}

// --- accessors

int CTrainFleet::GetVehicleId(int slot) const { return IsSlotUsed(slot) ? vehicleId[Idx(slot)] : -1; }
bool TrainFleetTickRunning() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet != nullptr && fleet->tickFlag != 0;
}

// Checks the range before reading, so callers can pass any number; a slot outside it counts as
// free.
int CTrainFleet::IsSlotUsed(int slot) const {
    return slot >= 0 && slot < kTrainSlots && typeByte[Idx(slot)] != kFreeSlot ? 1 : 0;
}
int CTrainFleet::IsActive(int slot) const { return slot >= 0 && slot < kTrainSlots && onTrack[Idx(slot)] == 1; }

// Returns 1 when the state changed. Setting the state a train already has returns 0 and leaves the
// step counter running; of the new states, the four listed start it at 0 and others carry it on.
int CTrainFleet::SetRunState(int slot, int state) {
    if (slot < 0 || slot >= kTrainSlots || runState[Idx(slot)] == state) return 0;
    runState[Idx(slot)] = std::uint8_t(state);
    if (state == kRunStopped || state == kRunRunning || state == kRunAtPlatform || state == kRunDerailed)
        stepCounter[Idx(slot)] = 0;
    return 1;
}

int CTrainFleet::HasFlaggedCar(int slot) const {
    for (int c = 0; c < CarCount(slot); ++c)
        if (carAtPathEnd[Idx(slot)][std::size_t(c)]) return 1;
    return 0;
}

// A train without cars gives 1 here and 0 from HasFlaggedCar, so the two are not opposites.
int CTrainFleet::AreAllCarsFlagged(int slot) const {
    for (int c = 0; c < CarCount(slot); ++c)
        if (!carAtPathEnd[Idx(slot)][std::size_t(c)]) return 0;
    return 1;
}

int CTrainFleet::IsSpecialVehicle(int slot) const {
    if (!IsSlotUsed(slot) || !SingletonTable.vehicleCatalog) return 0;
    const int kind = SingletonTable.vehicleCatalog->GetKind(vehicleId[Idx(slot)]);
    return kind == kMaterialKindA || kind == kMaterialKindB ? 1 : 0;
}

// Material trains answer with their load, others with their passengers, so the unit depends on the
// vehicle's kind.
int CTrainFleet::GetStatusValue(int slot) const {
    if (!IsSlotUsed(slot)) return 0;
    return IsSpecialVehicle(slot) ? runs[Idx(slot)].load : runs[Idx(slot)].passengers;
}

int CTrainFleet::GetTrainCapacity(int slot) const {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!IsSlotUsed(slot) || !catalog) return 0;
    const int id = vehicleId[Idx(slot)];
    const std::int64_t sum = catalog->SumFormationValue(id, CarCount(slot));
    // The factor is a percentage: a sum of 400 with factor 150 gives 600. Multiplying in 64 bits
    // before dividing avoids overflow and early rounding; the rest of the division is dropped.
    return int(sum * CapacityFactorOfKind(catalog->GetKind(id)) / 100);
}

int CTrainFleet::MaterialCapacity(int slot) const {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!IsSpecialVehicle(slot) || !catalog) return 0;
    const VehicleRecord* record = catalog->FindRecord(vehicleId[Idx(slot)]);
    if (!record) return 0;
    const int n = CarCount(slot);
    // The table is indexed by car count - 1, so three cars use entry 2, and a count of 0 would
    // read before the start.
    if (n < 1) return 0;
    const auto& block = record->Formations[std::size_t(n - 1)];
    int sum = 0;
    for (int c = 0; c < n; ++c) sum += c < record->MaxFormation ? block.CarCapacity[std::size_t(c)] : -1;
    return sum;
}

// Compares the station's anchor cell with the anchor of the cell under each car end. It also
// returns 0 off the map and for a cell that is not a station, so 0 alone does not prove that a
// train is there.
int CTrainFleet::IsStationEmptyOfTrains(int x, int y, int level) const {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || x < 0 || x >= CWorldGrid::kSide || y < 0 || y >= CWorldGrid::kSide || level < 0 ||
        level >= CWorldGrid::kLevels)
        return 0;
    if (GetPlatformPositionAt(x, y, level, nullptr) < 0) return 0;
    // One resolve may land on another continuation cell, so a second one follows. It is skipped
    // when x has become negative, since that is no cell to resolve from.
    auto owner = [grid](int cx, int cy, int cl, int& ox, int& oy, int& ol) {
        ox = cx, oy = cy, ol = cl;
        const CellRecord* c = grid->ResolveCell(ox, oy, ol);
        if (c->category == CategoryContinuation && ox >= 0) (void)grid->ResolveCell(ox, oy, ol);
    };
    int sx = 0, sy = 0, sl = 0;
    owner(x, y, level, sx, sy, sl);
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot) || onTrack[Idx(slot)] != 1) continue;
        for (int c = 0; c < CarCount(slot); ++c) {
            const TrainCarRecord& car = cars[Idx(slot)][std::size_t(c)];
            // Tests the two ends of a car, not the cells between them.
            for (const auto& [px, py] : {std::pair{car.frontX, car.frontY}, std::pair{car.rearX, car.rearY}}) {
                const int cx = px / kUnitsPerCell, cy = py / kUnitsPerCell;
                if (cx < 0 || cx >= CWorldGrid::kSide || cy < 0 || cy >= CWorldGrid::kSide) continue;
                if (grid->CellAt(level, cx, cy)->category == CategoryEmpty) continue;
                int ox = 0, oy = 0, ol = 0;
                owner(cx, cy, level, ox, oy, ol);
                // Any cell of the block resolves to the same anchor, so one match on all three
                // coordinates settles it.
                if (ox == sx && oy == sy && ol == sl) return 0;
            }
        }
    }
    return 1;
}

// Answers for one cell as given, without resolving it to a station or track piece; a caller that
// wants a whole piece asks for each of its cells.
int CTrainFleet::HasCarEndInCell(int slot, int x, int y, int level) const {
    if (slot < 0 || slot >= kTrainSlots || !IsSlotUsed(slot) || onTrack[Idx(slot)] != 1) return 0;
    for (int c = 0; c < CarCount(slot); ++c) {
        const TrainCarRecord& car = cars[Idx(slot)][std::size_t(c)];
        if (car.level != level) continue;
        if ((car.frontX / kUnitsPerCell == x && car.frontY / kUnitsPerCell == y) ||
            (car.rearX / kUnitsPerCell == x && car.rearY / kUnitsPerCell == y))
            return 1;
    }
    return 0;
}

// The books ask the fleet which vehicle and how many cars a slot runs.
bool AccountsLinks::TrainSlotVehicle(int slot, int& id, int& carCount) {
    // On false, id and carCount are left unwritten, so the caller must look at the result first.
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    if (!fleet || !fleet->IsSlotUsed(slot)) return false;
    id = fleet->vehicleId[std::size_t(slot)];
    carCount = fleet->CarCount(slot);
    return true;
}

// The tallies ask the points schedule, the stations and the fleet of the
// singleton table.
int32_t MapTallyWorld::PointsRecordsInUse() {
    const CPointsSchedule* points = SingletonTable.pointsSchedule;
    // A schedule whose record 0 is null counts as having none in use.
    return points && points->Record(0) ? kPointsRecords - points->CountFree() : 0;
}

int32_t MapTallyWorld::StationsInUse() {
    const CStationList* stations = SingletonTable.stationList;
    // Derived from the free count: 97 free of 100 gives 3.
    return stations ? kStationRecords - stations->CountFree() : 0;
}

// Counts slots that have a vehicle, whether or not the train is on the track.
int32_t MapTallyWorld::TrainsInService() {
    const CTrainFleet* fleet = SingletonTable.trainFleet;
    int32_t count = 0;
    if (fleet)
        for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot)
            if (fleet->typeByte[std::size_t(slot)] != CTrainFleet::kFreeSlot) ++count;
    return count;
}

bool MapTallyWorld::StationAt(int x, int y, int level, int32_t& kind, bool& longPlatform) {
    CStationList* stations = SingletonTable.stationList;
    // Matches the anchor cell exactly and does not resolve, so another cell of the same station
    // returns false. The two outputs are written just when a station is found.
    const StationRecord* station = stations ? stations->FindByCell(x, y, level) : nullptr;
    if (!station) return false;
    kind = station->Kind;
    longPlatform = station->Data.PlatformLength == kLongPlatform;
    return true;
}
