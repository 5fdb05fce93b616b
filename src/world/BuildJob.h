#pragma once
// Building material lies on the map as stocks in yard cells: material yards
// (category 40), the yards of factories (36, subtypes 3..15) and of ports
// (28, subtypes 1..13), each cell holding the number of units its subtype
// says. A build job moves units between itself and those stocks: it takes
// them from the nearest stocks or delivers them into them, one unit per
// period of game time or all at once. Construction sites, freight trains,
// ships, the station-area development and the window layer run jobs.
#include "platform/os/ByteIO.h"

#include <cstddef>
#include <cstdint>

// Source filters of a job and of SumGridValueAround: 0 every yard kind, 1
// port yards only, any other value material yards only.
inline constexpr int16_t kMaterialFromAllYards = 0;
inline constexpr int16_t kMaterialFromPorts = 1;
inline constexpr int16_t kMaterialFromYards = 2;

class CBuildJob {
public:
    static constexpr int16_t kRunning = 0;
    static constexpr int16_t kRestarted = 1;
    static constexpr int16_t kFinal = 64; // treated as complete
    static constexpr int16_t kComplete = 128;
    static constexpr int16_t kTake = 0;
    static constexpr int16_t kDeliver = 1;
    // The job as a saved game stores it.
    static constexpr std::size_t kStoredSize = 32;
    // Square rings searched around the job's cell: radius 0 to this.
    static constexpr int kSearchRadius = 15;
    // A yard cell receives up to this many units.
    static constexpr int kMostUnitsInCell = 8;

    CBuildJob();
    ~CBuildJob() = default;

    // One step: takes or delivers the units the time gate and the step flag
    // allow; answers the state.
    int Advance();
    // Back to the start of the same amount: state 0, progress total when
    // delivering or 0 when taking, nothing accumulated or moved.
    void Reset();
    // Moves everything at once: state 1, no period, a delivery's total cut
    // to what is still to deliver; then Advance.
    int Restart();
    [[nodiscard]] bool Finished() const { return state == kComplete || state == kFinal; }

    void Write(os::ByteWriter& out) const;
    void Read(os::ByteReader& in);

    int16_t state = kRunning;
    int16_t mode = kTake;
    uint16_t total = 0;    // units to move
    uint16_t progress = 0; // taking: units taken; delivering: units still to deliver
    int16_t filter = 0;
    int16_t moved = 0;       // units moved in the last call
    int32_t period = 0;      // game ms a unit; 0 or less: no time gate
    int64_t accumulator = 0; // game ms toward the period
    int16_t x = 0, y = 0, level = 0;
    int16_t reserved = 0;
};

// Set by the site step just before it advances a site's job: the job then
// skips its time gate and moves one unit. Every job operation clears it.
extern int32_t BuildJobStepFlag;
// 1 while the site step runs: a job that takes units then sends trucks.
extern int32_t SiteStepRunning;

// The stock of a yard cell by its own category and subtype; -1 when the
// cell holds no stock.
[[nodiscard]] int MaterialStock(int category, int subtype);

// The units within reach of (x, y, level): the stocks of the square of side
// 2 radiusCount - 1 on the levels level, level + 1 and level - 1 that the
// filter mode counts, summed up to limit (1,000 when limit is 0).
[[nodiscard]] int SumGridValueAround(int mode, int limit, int x, int y, int level, int radiusCount);

// What a job asks of the road traffic: trucks carrying units from one road
// cell to another. The game's own (GameMaterialTrucks,
// transport/WorldLinks.cpp) hands them to the road traffic; tests put in a
// recorder with SetMaterialTruckSink.
class MaterialTruckSink {
public:
    virtual ~MaterialTruckSink() = default;
    virtual void AddVehicles(
        int fromX, int fromY, int fromLevel, int toX, int toY, int toLevel, int count, int kind) = 0;
};
MaterialTruckSink& GameMaterialTrucks();
// Null puts the game's own back.
void SetMaterialTruckSink(MaterialTruckSink* sink);

// What a job asks of the company's books: the units it took from a yard
// cell or delivered into one, charged by the job's filter and the cell's
// owner. The game's own (GameMaterialBooks, transport/WorldLinks.cpp) posts
// them.
class MaterialBooks {
public:
    virtual ~MaterialBooks() = default;
    virtual void UnitsTaken(int filter, int units, int x, int y, int level) = 0;
    virtual void UnitsDelivered(int filter, int units, int x, int y, int level) = 0;
};
MaterialBooks& GameMaterialBooks();

// The kind of road vehicle that carries material.
inline constexpr int kMaterialTruckKind = 3;
// Sends a construction site's units as trucks from the road nearest the
// source cell to the road nearest the centre of the job's building.
void SendMaterialTrucks(const CBuildJob& job, int sourceX, int sourceY, int sourceLevel, int units);
