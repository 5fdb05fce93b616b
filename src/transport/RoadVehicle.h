#pragma once
// The cars and construction trucks of the road traffic (transport/RoadTraffic.h).
//
// A vehicle stands on one or two road cells at a time: its two cell entries
// form a ring whose newest (head) entry is on its current cell and whose
// other entry, while in use, is the tail still crossing the previous cell.
// Each traffic step moves every entry one position along the lane of its
// cell; near the end of a cell the vehicle picks its way into the next one,
// waits at junction signals, level crossings and behind the vehicle in
// front, and leaves the road when its time is up where nobody can see it.
//
// Vehicles live in the traffic's fixed pools: state 0 is free, and a vehicle
// goes back to its pool by resetting itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "world/RoadPoint.h"

class CRoadTraffic;
class CRoadVehicle;
struct RoadTrafficCell;

// The part of a vehicle on one cell, linked into that cell's list.
struct RoadCellEntry {
    std::uint8_t position = 0; // 0 up to length; the cell is crossed at length
    std::uint8_t length = 0;   // positions of this cell for this vehicle, 6..8
    std::uint8_t heading = 0;
    std::uint8_t exitSide = 0;
    std::int32_t turn = 0;
    std::int32_t appearance = 0;
    RoadPoint cell;
    RoadCellEntry* previous = nullptr;
    RoadCellEntry* next = nullptr;
    CRoadVehicle* vehicle = nullptr;
};

// Vehicle kinds as a saved record names them.
inline constexpr std::int32_t kRoadVehicleCar = 0;
inline constexpr std::int32_t kRoadVehicleTruck = 1;

// Vehicle states.
inline constexpr std::int32_t kRoadVehicleFree = 0;
inline constexpr std::int32_t kRoadVehicleMoving = 1;
inline constexpr std::int32_t kRoadVehicleWaitingAtEnd = 2;
inline constexpr std::int32_t kRoadVehicleWaitingBehind = 3;

// Turn codes: straight on, to heading + 3, to heading + 1; and "no wish".
inline constexpr std::int32_t kTurnStraight = 0;
inline constexpr std::int32_t kTurnLeft = 1;
inline constexpr std::int32_t kTurnRight = 2;
inline constexpr std::int32_t kNoTurnWish = 4;

// Truck modes.
inline constexpr std::int32_t kTruckRoaming = 0;
inline constexpr std::int32_t kTruckForward = 1;
inline constexpr std::int32_t kTruckBackward = 2;
inline constexpr std::int32_t kTruckParkedAtStart = 3;
inline constexpr std::int32_t kTruckParkedAtEnd = 4;

// Saved records: the common part, and a truck's route point.
inline constexpr std::size_t kRoadVehicleRecordSize = 160;
inline constexpr std::size_t kRoadRoutePointSize = 6;

// Steps a vehicle may wait before it may vanish off screen.
inline constexpr std::int32_t kRoadWaitLimit = 480;

// The lane tests of the mirror. RoadFreeAhead: whether an entry may move one
// position on within its cell (no vehicle right in front in its lane, none
// crossing toward the same exit). CanEnterNextRoadCell: whether a vehicle on
// `cell`, entered through entrySide with a junction choice, may move into
// the next cell: its signal, level crossing and the entries already there;
// exitSide is the vehicle's exit from `cell`, wishedTurn its turn beyond.
[[nodiscard]] bool RoadFreeAhead(const CRoadTraffic& traffic, const RoadCellEntry& entry);
[[nodiscard]] bool CanEnterNextRoadCell(
    CRoadTraffic& traffic, const RoadTrafficCell* cell, int entrySide, int choice, int exitSide, int wishedTurn);

class CRoadVehicle {
public:
    CRoadVehicle(CRoadTraffic& traffic, std::int32_t kind);
    virtual ~CRoadVehicle() = default;
    CRoadVehicle(const CRoadVehicle&) = delete;
    CRoadVehicle& operator=(const CRoadVehicle&) = delete;

    // Runs n traffic steps; 1 while the vehicle stays on the road, 0 once it
    // has left (it has then taken itself out of the active list).
    [[nodiscard]] virtual int Step(int n);
    // Takes the vehicle off the road and back to its pool; 1 unless it was
    // free already.
    int Remove();
    [[nodiscard]] virtual std::size_t GetSaveSize() const { return kRoadVehicleRecordSize; }
    // Writes the record into destination (at least GetSaveSize bytes).
    virtual void SaveTo(std::span<std::uint8_t> destination) const;
    // Reads a record that the section check has accepted; returns its size.
    virtual std::size_t LoadFrom(std::span<const std::uint8_t> source);
    virtual void Reset();

    [[nodiscard]] bool IsFree() const { return state == kRoadVehicleFree; }
    [[nodiscard]] RoadCellEntry& Head() { return entries[std::size_t(ringStart)]; }
    [[nodiscard]] const RoadCellEntry& Head() const { return entries[std::size_t(ringStart)]; }

    CRoadTraffic& traffic;
    std::int32_t kind;
    std::int32_t appearance = 0;
    std::int32_t state = kRoadVehicleFree;
    std::int32_t turn = kNoTurnWish;
    std::int32_t heading = 0;
    std::int32_t exitSide = 0;
    RoadCellEntry entries[2]{};
    std::int32_t entryCount = 0;
    std::int32_t ringStart = 0;
    RoadPoint cell{-1, -1, -1};
    std::int32_t lifetime = 0;
    std::int32_t choice = 0;
    std::int32_t waitCounter = 0;
    std::int32_t sampleSum = 0;
    std::int32_t sampleCount = 0;
    std::int32_t wishedTurn = kNoTurnWish;
    std::int32_t nextExitSide = -1;
    std::int32_t nextChoice = -1;

protected:
    // One step while moving, and one while waiting; 0 when the vehicle left.
    [[nodiscard]] virtual int Advance();
    [[nodiscard]] virtual int Wait();
    // Turns back within the current cell; 0 when that is impossible.
    [[nodiscard]] int TurnAround();

    // Moves the entries one position (the step without the lifetime).
    [[nodiscard]] int Drive();
    // The head entry's part of Drive: Moved within its cell, Entered the
    // next one, Held waiting (or parked), Left the road.
    enum class HeadResult { Moved, Entered, Held, Left };
    // Shortly before the head entry leaves its cell: chooses the next
    // cell's exit (wished turn, next exit side and choice); false when the
    // vehicle parked instead.
    [[nodiscard]] virtual bool ChooseNextExit();
    // The exit of the newly entered cell (exit side and choice); returns
    // the turn taken there.
    [[nodiscard]] virtual int ChooseEnteredExit();
    // The next cell is gone: 0 when the vehicle left the road.
    [[nodiscard]] virtual int OnNextCellMissing();
    virtual void OnCellEntered();
    [[nodiscard]] HeadResult MoveHead();
    // Moves the tail (and a head that reached its end) past their cells.
    void FinishEntries(bool hadTail, bool headEntered, int headSlot);

    // Whether the vehicle's cell is off screen, where it may vanish.
    [[nodiscard]] bool OffScreen() const;
    // The random draw of a stuck vehicle: 1 in about 333 steps.
    [[nodiscard]] static bool StuckVanishDraw();
    void AddLifetimeSample();
    void LinkEntry(RoadCellEntry& entry);
    void UnlinkEntry(RoadCellEntry& entry);
    void UnlinkAll();
    void StartOnCell(RoadPoint at, int newHeading, int newExit, int newTurn);
};

// Construction trucks: drive a route out and back a number of times, or roam
// like a car once the route breaks.
class CRoadVehicleA final : public CRoadVehicle {
public:
    explicit CRoadVehicleA(CRoadTraffic& owner) : CRoadVehicle(owner, kRoadVehicleTruck) {}

    [[nodiscard]] int Step(int n) override;
    [[nodiscard]] std::size_t GetSaveSize() const override;
    void SaveTo(std::span<std::uint8_t> destination) const override;
    std::size_t LoadFrom(std::span<const std::uint8_t> source) override;
    void Reset() override;

    // Starts the route (copying newRoute when given): 1 started, 0 refused
    // for now (the first cell ahead cannot take it), -1 impossible.
    [[nodiscard]] int StartRoute(const std::vector<RoadPoint>* newRoute, bool forward);

    std::int32_t mode = kTruckRoaming;
    std::vector<RoadPoint> route;
    std::int32_t routeIndex = 0;
    std::int32_t parkCounter = 0;
    std::int32_t trips = 0;

private:
    [[nodiscard]] int Advance() override;
    [[nodiscard]] int Wait() override;
    [[nodiscard]] bool ChooseNextExit() override;
    [[nodiscard]] int ChooseEnteredExit() override;
    [[nodiscard]] int OnNextCellMissing() override;
    void OnCellEntered() override;
    [[nodiscard]] int ParkedCountdown();
    void Park(std::int32_t parkedMode);
    [[nodiscard]] bool OnRoute() const { return mode == kTruckForward || mode == kTruckBackward; }
    [[nodiscard]] int RouteStep() const { return mode == kTruckForward ? 1 : -1; }
};

// Cars: placed around stations, roam until their lifetime runs out.
class CRoadVehicleB final : public CRoadVehicle {
public:
    explicit CRoadVehicleB(CRoadTraffic& owner) : CRoadVehicle(owner, kRoadVehicleCar) {}

    // Places the car on an empty straight road cell; 1 when placed.
    [[nodiscard]] int Place(RoadPoint at, std::uint32_t amount);
};
