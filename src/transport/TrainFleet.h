#pragma once
// The train fleet: 60 train slots of up to seven cars, and 14 further slots
// (60 to 73) that the map-edge links use for their own trains.
//
// The fleet owns every train of the running game: the cars and their trail,
// the run states and speeds, the station calls and departures, the trips
// beyond the map edge, and the per-frame tick that turns the frame's advance
// of game time into steps of 1/32 cell. It reads the world grid, the track
// shapes, the stations, their timetables, the points schedule and the vehicle
// catalogue through the singleton table; the neighbours that are not its own
// to call directly (the track builder's occupancy test, the map-edge links,
// the passenger pool, the books, the sounds, the material jobs) it reaches
// through TrainWorld, which tests replace.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <vector>

#include "core/TrainSlots.h"
#include "transport/TrainRecords.h"
#include "world/WorldGrid.h"

struct StationRecord;
struct StationTimetableRecord;

inline constexpr int kPassengerCategories = 7;

// What the fleet asks and tells outside itself. The defaults reach the
// game's own owners; an owner missing from the singleton table answers
// "none".
// The variants of StartPlatformSound.
inline constexpr int kPlatformLoadTakenOn = 3;
inline constexpr int kPlatformLoadPutDown = 4;

class TrainWorld {
public:
    virtual ~TrainWorld() = default;
    // The track builder's test: 1 when a train stands on the track piece of
    // the cell (carTest 1: also when a car's end lies in the piece's cells).
    virtual int IsTrackOccupied(int x, int y, int level, int carTest);
    // The map-edge links' once-per-tick step of their timers and trains.
    virtual void AdvanceLinkTimers();
    // The passengers around a cell (take 1 removes up to cap of them).
    virtual std::int32_t SumPassengerPool(int x, int y, int take, std::int32_t cap);
    virtual std::int32_t EconomyIndex();
    // The fare of a trip, booked; returns the amount.
    virtual std::int64_t CollectTrainFare(int slot, std::int32_t passengers, std::int32_t distance);
    // The material trades beyond the map edge, booked.
    virtual void BuyMaterial(std::int32_t load);
    virtual void SellMaterial(std::int32_t load);
    // The station-area development: the mix of the passengers that alight,
    // and the mix of those that board.
    virtual void AddStationSample(
        int station, std::span<const float, kPassengerCategories> mix, std::int32_t passengers);
    virtual void ResetStationWeights(int station, std::span<float, kPassengerCategories> mix);
    // The material job of a train: one advance of the job (its moved field
    // holds what this call moved), and a restart.
    virtual void AdvanceJob(TrainMaterialJob& job);
    virtual void RestartJob(TrainMaterialJob& job);
    // Sounds: a material train moving its load at a platform (variant
    // kPlatformLoadTakenOn or kPlatformLoadPutDown), a train boarding at a
    // platform, and the level crossings occupied by trains.
    virtual void StartPlatformSound(int station, int line, int variant);
    virtual void StopPlatformSound(int station, int line);
    virtual void CrossingOccupied(const TrainCell& cell);
    virtual void CrossingFreed(const TrainCell& cell);
    // The headlight intensity of this tick.
    virtual int UpdateHeadlights();
    // Loading a saved fleet: the model set's type of a slot taken and
    // released (1 when the vehicle's models were set up), every render
    // record unlinked, a car's records removed and listed again at its cell,
    // and every open window from the given id up closed.
    virtual int SetupModelType(int slot, int vehicleId, int carCount);
    virtual void ReleaseModelType(int slot);
    virtual void ClearRenderRecordLinks();
    virtual void RedrawCar(int slot, int car);
    virtual void CloseWindowsFrom(int firstId);
};
// Puts in the neighbours the fleet calls; null puts the game's own back.
void SetTrainWorld(TrainWorld* world);
TrainWorld& GetTrainWorld();

// The result of looking ahead along the track.
struct LookAheadReport {
    int kind = 0;     // 2 no usable track, 3 a train in the way, 4 the map edge
    int pieces = 0;   // pieces walked, the last one included
    int distance = 0; // points of the pieces entered
    int train = 0;    // slot + 1 of the train in the way
};
inline constexpr int kLookDeadEnd = 2;
inline constexpr int kLookTrain = 3;
inline constexpr int kLookMapEdge = 4;

// A look-ahead's walk as the tick keeps it per train slot. The walk always
// starts at the end of the piece the car stands on, and the track does not
// change during a tick, so every look-ahead from the same piece end (at the
// same minute, which the points follow) walks the same pieces: only the
// trains' marks in the cells entered, which decide where it stops, are read
// again.
struct LookAheadStep {
    std::int32_t x = 0, y = 0, z = 0;                // the walk's point in the piece entered
    std::int32_t distance = 0;                       // the report's distance once it is entered
    std::int16_t cellX = -1, cellY = -1, level = -1; // the cell entered; -1 off the grid
    std::uint8_t result = 1;                         // what the walk returns when it ends after this piece
    std::uint8_t slope = 0;                          // a slope piece: its cells are checked for other trains
    std::uint8_t crossing = 0;                       // a level crossing that closes for the train
};
struct LookAheadPath {
    static constexpr int kMaxSteps = 12; // 4 pieces, extended by at most two per bonus piece
    // How the walk ended after its steps: not known (it stopped at a train,
    // so it goes on from the state after its last step), by the limit, or
    // at the map edge or a dead end.
    static constexpr int kEndUnknown = 0;
    static constexpr int kEndLimit = 1;
    bool valid = false;
    std::array<std::int32_t, 7> start{}; // the piece end walked from
    std::int32_t pieces = 0;
    std::int64_t minute = 0;
    bool pointsRead = false;
    std::int32_t steps = 0;
    std::int32_t end = kEndUnknown;
    std::array<std::int32_t, 7> at{}; // the walk's point after its last step
    std::int32_t limit = 0, bonus = 0;
    bool extended = false;
    std::array<LookAheadStep, kMaxSteps> step;
};

// Errors of putting a train on the track.
inline constexpr int kPlaceNoTrack = -1;
inline constexpr int kPlaceNearEdge = -2;

class CTrainFleet {
public:
    static constexpr int kTrainSlots = kTrainSlotCount;
    static constexpr int kAllSlots = 74;
    static constexpr int kLinkCars = 16;
    static constexpr std::uint8_t kFreeSlot = 0xFF;
    static constexpr std::uint8_t kLargeVehicleId = 254;
    static constexpr std::uint16_t kNoVehicle = 0xFFFF;
    static constexpr int kStartStopSteps = 64;
    static constexpr int kStationStopSteps = 96;
    static constexpr std::int64_t kSubStepMs = 10'000;
    static constexpr std::int64_t kHourMs = 3'600'000;
    static constexpr std::int64_t kAwayMs = 28'800'000;

    CTrainFleet();
    virtual ~CTrainFleet();
    CTrainFleet(const CTrainFleet&) = delete;
    CTrainFleet& operator=(const CTrainFleet&) = delete;

    void InitRenderData();
    void ReleaseRenderData();
    void Release();

    // --- slot lifecycle
    void AssignVehicleType(int slot, int vehicleId, int carCount);
    int SetCarCount(int slot, int count);
    // 0 placed; kPlaceNoTrack or kPlaceNearEdge.
    [[nodiscard]] int PutOnTrack(int slot, int x, int y, int level);
    void TakeOffTrack(int slot);
    void ClearTrain(int slot);
    void ClearTrainRecords(int slot);
    void TakeAllTrainsOffTrack();
    void ClearAllTrains();

    // --- game start
    void MarkOccupiedCells();
    void RegisterStoppedTrains();
    void CheckAllTracksAhead();
    void SettleAllTrains();
    // Redraws the cars of every train on the track that stand on the map
    // (after a view rotation and at the start of a game).
    void PlaceAllTrains();
    void StampStopTimes();
    void RestampStopAtStation(int slot, int station);
    // The cars of slot 0 as the grid's mark clearing takes them.
    std::vector<TrainCarCell> FirstTrainCells() const;

    // --- accessors
    int GetVehicleId(int slot) const;
    int IsSlotUsed(int slot) const;
    int IsActive(int slot) const;
    int SetRunState(int slot, int state);
    int HasFlaggedCar(int slot) const;
    int AreAllCarsFlagged(int slot) const;
    int GetStatusValue(int slot) const;
    // 1 when the train has settings of its own at the points of schedule
    // record `record` (its bit in the record's mask); 0 outside the slots
    // and records.
    int TestPointsTrainBit(int slot, int record) const {
        if (slot < 0 || slot >= kTrainSlots || record < 0 || record >= int(pointsTrainMasks.size())) return 0;
        return (pointsTrainMasks[std::size_t(record)] >> slot) & 1 ? 1 : 0;
    }
    int IsSpecialVehicle(int slot) const;
    int GetCarTrackPiece(int slot, int car, int end) const;
    int CarCount(int slot) const { return formation[Idx(slot)] & 0x0F; }
    int Phase(int slot) const { return formation[Idx(slot)] >> 4; }
    void SetPhase(int slot, int phase) {
        formation[Idx(slot)] = std::uint8_t((formation[Idx(slot)] & 0x0F) | (phase << 4));
    }
    // The passengers a train holds; negative for a car count its vehicle
    // does not have.
    int GetTrainCapacity(int slot) const;
    int MaterialCapacity(int slot) const;
    void SetSpeedGrade(int slot, int grade);

    // --- the tick and what it runs
    // drawn: the frame is drawn, so the cars' render records are wanted.
    void Tick(bool drawn = true);
    // The records that ticks of frames not drawn left wanted, built.
    void BuildWantedRecords();
    int StepTimeNow(int slot);
    void StepRunState(int slot, int stepTime, std::int64_t subStepStart);
    void ReverseTrain(int slot, int keepLead);
    void BeginStop(std::int64_t amount, int slot);

    // --- track following
    int StepAlongTrack(
        int slot, int& subtype, int& x, int& y, int& z, int& record, int& direction, int& index, int points) const;
    int AdvanceLeadCar(int slot, int car);
    int FollowTrail(int car, int slot);
    void PushTrailEntry(int slot, int result);
    void ShiftTrail(int slot);
    int LookAhead(int car, int slot, int pieces, LookAheadReport& report, std::set<TrainCell>* cellSet);
    // What a look-ahead would find on its first piece, answered from the
    // tick's kept walk: the slot + 1 of a train there, 0 for none, -1 when
    // only running the look-ahead can tell (the walk is not kept whole, or
    // replaying it closes a crossing).
    int TrainOnFirstPiece(int car, int slot, int pieces) const;
    [[nodiscard]] int CanPlaceTrain(int slot, int x, int y, int level) const;
    void PlaceCarOnPiece(int slot, int car, int x, int y, int z, int heading);
    void RebuildTrail(int slot);
    int CarsTooFarApart(int slot) const;
    int TrainGap(int slotA, int slotB) const;
    int IsCarOnRampTop(int slot, int car) const;

    // --- stations
    void CheckStationArrival(int slot);
    int DistanceToPlatformEnd(int slot, bool passTest = true) const;
    int StopPointReached(int slot) const;
    void OnStopAtStation(int slot);
    void NotifyWaitingTrains(int slot, int x, int y, int level, int line, std::int64_t time);
    int LeftLastStation(int slot) const;
    void StartOnPlatform(int slot);
    std::int64_t GetDepartureTime(int slot, std::int64_t now, std::int64_t& ref);
    int CheckTrackAhead(int slot) const;
    void ShowLoadOnCars(int slot);
    int HeadingQuadrant(int slot) const;

    // --- beyond the map edge
    int StepCoupledTrain(int slot, std::int64_t& subStepTime);
    int IsTrainAway(int slot) const;
    int IsCarOnMapDuringReturn(int slot, int car) const;

    // --- car pictures (CarRender.cpp)
    // Called by the map view for each record it draws: 1 when the car's
    // picture was rendered now, 0 when the records keep the last one.
    int SelectCarModels(int slot, int car);
    // Before the map view's pass: renders now the pictures of the cars with
    // targets of their own that must be rendered again and have a record
    // listed at a cell `drawn(level, x, y)` accepts, so that the pass does
    // not switch targets in the middle of its drawing; SelectCarModels then
    // gives those pictures. ForgetPreparedCars lets go of what the pass did
    // not take.
    void PrepareCarModels(const std::function<bool(int level, int x, int y)>& drawn);
    void ForgetPreparedCars();
    // Places a car of a link train (slots 60 to 73) at (x, y, z) in 1/32
    // cell and level; its ends lie along x unless endMode is 0 or 2.
    void PlaceCar(int slot, int car, int x, int y, int z, int endMode);
    // The blinking marker over a train on the map, at its leading car.
    void DrawSelectionMarker(int slot);

    // A link train of the map-edge lines (slots 60 to 73) set going: every
    // one of its cars is to be drawn anew, and its models face the way of
    // its track (direction flag 0 or 1).
    void StartLinkTrain(int slot, int cars, int directionFlag);

    // --- saved games (sections 12 and 13, TrainFleetSave.cpp)
    [[nodiscard]] static int GetBlock12Size(std::uint64_t& size);
    [[nodiscard]] static int GetBlock13Size(std::uint64_t& size);
    [[nodiscard]] int SaveBlock12(std::span<std::uint8_t> destination) const;
    [[nodiscard]] int SaveBlock13(std::span<std::uint8_t> destination) const;
    // Each refuses bytes its section's check refuses, changing nothing;
    // section 13 is read after section 12.
    [[nodiscard]] int LoadBlock12(std::span<const std::uint8_t> source);
    [[nodiscard]] int LoadBlock13(std::span<const std::uint8_t> source);
    // 1 when every used slot's vehicle is installed, offered and unchanged;
    // otherwise the load-error message is shown and 0 returned.
    [[nodiscard]] int VerifyVehicles() const;

    // 1 when no car of a train on the track has an end in the station of the
    // cell; 0 also for a cell that is not a station.
    int IsStationEmptyOfTrains(int x, int y, int level) const;
    // 1 when a car of the train on the track has its front or rear end in
    // the cell (its centre on that level).
    int HasCarEndInCell(int slot, int x, int y, int level) const;

    // --- the arrays
    std::array<std::uint8_t, kAllSlots> typeByte{}; // TypeCode: 0xFF free
    std::array<std::uint8_t, kTrainSlots> onTrack{};
    std::array<std::uint8_t, kTrainSlots> formation{}; // car count | station phase << 4
    std::array<std::uint8_t, kTrainSlots> leadCar{};
    std::array<std::uint8_t, kTrainSlots> runState{};
    std::array<std::uint8_t, kTrainSlots> stepCounter{};
    std::array<std::int64_t, kTrainSlots> timeBudget{};
    std::array<std::int64_t, kTrainSlots> frameBudget{};
    std::array<std::array<TrainCarRecord, kMaxCars>, kTrainSlots> cars{};
    std::array<TrainRunRecord, kTrainSlots> runs{};
    std::array<std::array<float, kPassengerCategories>, kTrainSlots> categoryMix{};
    // Headlights: mode 0 = off; level is the grey of the light pass.
    int lightMode = 0;
    int headlightLevel = 0;
    // The selection marker's blink: shown while 1, and the real time (ms)
    // of its last change.
    int markerBlink = 0;
    std::uint32_t markerBlinkTime = 0;
    std::set<TrainCell> trainCellSet; // crossings the sound holds as occupied
    std::set<TrainCell> tickCellSet;  // crossings found in this tick
    std::array<std::array<std::int32_t, kStationStopSteps>, kTrainSlots> stationStopRamp{};
    std::array<TrainMaterialJob, kTrainSlots> jobs{};
    std::array<std::array<std::uint8_t, kMaxCars>, kTrainSlots> carAtPathEnd{};
    std::array<std::int64_t, kTrainSlots> pathEndTime{};
    std::array<std::uint8_t, kTrainSlots> exitState{};
    std::array<std::uint8_t, kTrainSlots> exitCount{};
    std::array<std::uint8_t, kTrainSlots> exitFlag{};
    std::array<std::array<std::array<std::int32_t, 10>, kLinkCars>, kAllSlots> carRenderParams{};
    std::array<std::array<std::uint8_t, kLinkCars>, kAllSlots> carRenderChanged{};
    // What each car's render records were last built from (its points, its
    // heading, the view, the vehicle and car count, the lights and the light
    // shade; the last value is 1 once built): records asked for again from
    // the same are listed again without being built.
    static constexpr std::size_t kRecordSourceValues = 16;
    std::array<std::array<std::array<std::int32_t, kRecordSourceValues>, kLinkCars>, kAllSlots> carRecordSource{};
    // A train car's records as the ticks of frames that were not drawn asked
    // for them last (built at the next drawn frame when the car is not
    // refreshed then): the car as it stood, and whether they were listed.
    struct PendingCarRecords {
        TrainCarRecord car{};
        std::uint8_t insert = 0;
        bool set = false;
    };
    std::array<std::array<PendingCarRecords, kMaxCars>, kTrainSlots> pendingRecords{};
    std::array<std::array<std::int32_t, kLinkCars>, kAllSlots> carModelSlot{};
    std::array<std::uint8_t, kTrainSlots> trackAheadBlocked{};
    std::array<std::int64_t, kTrainSlots> reserved{};
    std::array<std::uint16_t, kTrainSlots> vehicleId{};
    std::array<std::uint32_t, kTrainSlots> recordChecksum{};
    std::array<std::int32_t, kTrainSlots> speedGrade{};
    // Game ms per step at full speed; the link trains (60..73) have theirs too.
    std::array<std::int64_t, kAllSlots> stepTime{};
    std::array<std::array<std::int32_t, kStartStopSteps>, kTrainSlots> startStopRamp{};
    std::array<std::uint64_t, 500> pointsTrainMasks{};
    // The model set's reversed flag and per-car load bytes, kept here until
    // the model set holds them.
    std::array<std::uint8_t, kAllSlots> modelReversed{};
    std::array<std::array<std::uint8_t, kMaxCars>, kTrainSlots> carLoad{};

    // The tick's companions.
    std::int64_t subStepStart = 0;
    std::array<std::int64_t, kTrainSlots> subStepTime{};
    std::array<std::int64_t, kTrainSlots> connectionTime{};
    std::array<TrainTrail, kTrainSlots> trails{};
    // 1 while Tick runs (the clock does not advance then).
    int tickFlag = 0;
    // The walks of the look-aheads of this tick, per train slot.
    std::array<LookAheadPath, kTrainSlots> lookPaths{};
    // The head of a walk that is not kept (its steps are not written).
    LookAheadPath unkeptPath{};
    // Counts the points schedules the track walk consults (a walk that
    // consulted one depends on the minute).
    mutable std::uint32_t scheduleReads = 0;
    // The trains placed on a platform by the last PutOnTrack.
    bool placedOnPlatform = false;

private:
    static std::size_t Idx(int slot) { return std::size_t(slot); }
    void ClearSlotState(int slot);
    void ClearCellMarks(int slot);
    void WriteCellMarks(int slot);
    void SetCellMark(const TrainCarRecord& car, int slot, int car_index, std::uint8_t value);
    void RunTrainSubStep(int slot, std::array<std::uint8_t, kTrainSlots>& notMoved);
    void StopCheck(int slot);
    // Whether the look-aheads of the slot keep their walk in this tick.
    bool IsWalkKept(int slot, int pieces) const;
    void ForgetLookAheadPaths();
    void CollectCrossings(int slot);
    void SyncCrossingSounds();
    void FlipCar(TrainCarRecord& car) const;
    void RefreshCentre(TrainCarRecord& car) const;
    void BuildRamps(int slot);
    // SpeedGrade, StepTime and both ramps from the vehicle's speed grade and
    // the half-speed option.
    void ApplyVehicleSpeed(int slot);
    void StraightTrail(int slot);
    int LeadingEnd(int slot, int& x, int& y, int& z) const;
    const StationRecord* StationUnderTrain(int slot, int& stationIndex, int& line, bool leadingPointOnly) const;
    StationTimetableRecord* TimetableOf(int stationIndex) const;
    std::uint16_t EntryFlags(int stationIndex, int line, int slot) const;
    std::int64_t Depart(int slot, std::int64_t now, std::int64_t& moment, std::int64_t result, int stationIndex,
        int line, const StationRecord& station, std::uint16_t flags);
    bool CanLeaveTowards(int slot, const StationRecord& station, int quadrant) const;
    void ReevaluateDeparture(int slot);
};

// The cell a car record stands on.
void GetRecordCell(const TrainCarRecord& record, int& x, int& y, int& level);
// Whether a piece may follow the current one: by the current piece, the
// direction of travel along its record (+1 / -1) and the exit offset taken.
bool TrackPieceConnects(int current, int candidate, int direction, int exitDx, int exitDy);
// Whether a cell is part of a slope piece (its anchor or a continuation).
bool IsSlopeCell(const CWorldGrid& grid, int x, int y, int level);
// The heading quadrant 0..3 of a heading.
int QuadrantOfHeading(int heading);
