#pragma once
// The records of the train fleet: a car, the running record of a train, one
// entry of a train's trail, the material job a train runs at stations, and
// the units every train operation counts in.
//
// Positions are signed 32-bit integers in 1/32 cell (32 units a cell and a
// height level); headings run 0..63 (0 toward +y, 16 toward +x, 32 toward -y,
// 48 toward -x); times are 64-bit game milliseconds; a step moves a train by
// one unit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

inline constexpr int kUnitsPerCell = 32;
inline constexpr int kHeadings = 64;
inline constexpr int kHalfTurn = 32;
inline constexpr int kMaxCars = 7;
inline constexpr int kStepsPerCar = 32;
inline constexpr int kTrailEntries = kMaxCars * kStepsPerCar; // 224

// Run states of a train.
enum TrainRunState : std::uint8_t {
    kRunStopped = 0x01,
    kRunRunning = 0x02,
    kRunAccelerating = 0x04,
    kRunBraking = 0x08,
    kRunBrakingToTurn = 0x10,
    kRunApproachingStop = 0x11,
    kRunEmergencyHalt = 0x80,
    kRunAtPlatform = 0x81,
    kRunDerailed = 0x82,
};

// The station phase, the high nibble of a train's formation byte.
enum TrainStationPhase : std::uint8_t {
    kPhaseRunning = 0,
    kPhaseOnStation = 1,
    kPhaseLeavingStation = 2,
    kPhaseStanding = 3,
    kPhaseBrakingForStop = 4,
    kPhasePassing = 5,
};

// Result bits of one step along the track.
inline constexpr int kStepBlocked = 0x0002;
inline constexpr int kStepPoints = 0x0004;
inline constexpr int kStepStation = 0x0008;
inline constexpr int kStepPathEnd = 0x0800;
inline constexpr int kStepBranch = 0x8000;

// One car; its layout is also its stored form.
struct TrainCarRecord {
    std::int32_t refX = 0, refY = 0, refZ = 0;    // the reference point (the car's middle on the trail)
    std::int32_t cellX = 0, cellY = 0, level = 0; // the cell of the centre point
    std::int32_t record = -1;                     // shape record of the reference point; -1: not placed
    std::int32_t pointIndex = 0;
    std::int32_t direction = 1; // +1 / -1 along the record's points
    std::int32_t pointStep = 1;
    std::int32_t orientation = 1; // +1 / -1; a one-car train runs reversed when negative
    std::int32_t heading = 0;
    std::int32_t subtype = -1; // 32 or 37 on a platform, -1 elsewhere
    std::int32_t centreX = 0, centreY = 0, centreZ = 0;
    std::int32_t frontX = 0, frontY = 0, frontZ = 0;
    std::int32_t rearX = 0, rearY = 0, rearZ = 0;
    std::int32_t frontRecord = -1, rearRecord = -1;
    std::int32_t frontDirection = 1, rearDirection = 1;
    std::int32_t frontIndex = 0, rearIndex = 0;
    std::int32_t frontSubtype = -1, rearSubtype = -1;
};
static_assert(sizeof(TrainCarRecord) == 120);
static_assert(offsetof(TrainCarRecord, record) == 24);
static_assert(offsetof(TrainCarRecord, subtype) == 48);
static_assert(offsetof(TrainCarRecord, frontX) == 64);
static_assert(offsetof(TrainCarRecord, frontRecord) == 88);
static_assert(offsetof(TrainCarRecord, frontSubtype) == 112);

// Flags of the running record.
inline constexpr std::uint16_t kRunPuttingDown = 0x1000;
inline constexpr std::uint16_t kRunTakingOn = 0x2000;
inline constexpr std::uint16_t kRunMaterialHeld = 0x0002;

inline constexpr std::uint32_t kMaxDailyTrainRevenue = 3'000'000'000u;
// Per-line connection entries: the own line, and nobody seen.
inline constexpr std::uint8_t kOwnLine = 0x80;
inline constexpr std::uint8_t kNoConnection = 0xFF;

// The running record of one train; stored byte for byte.
struct TrainRunRecord {
    std::int16_t prevX = 0, prevY = 0, prevLevel = 0; // stop cell of the last departure
    std::int16_t stopX = 0, stopY = 0, stopLevel = 0; // stop cell of the current stop
    std::int16_t quadrant = 0;                        // heading quadrant at the stop
    std::int16_t load = 0;                            // material carried
    std::int16_t passengers = 0;
    std::uint16_t flags = 0;
    std::uint32_t revenue = 0; // fares of the day
    std::uint32_t cost = 0;    // running cost of the day
    std::uint8_t unused28[8]{};
    std::uint8_t passedLines[5]{};  // per platform line: quadrant of a train that passed or left
    std::uint8_t stoppedLines[5]{}; // per platform line: quadrant of a train that stopped
    std::uint8_t hourRule = 0;
    std::uint8_t unused47 = 0;
    std::int32_t steps = 0; // steps since the running cost was last booked
    std::uint8_t unused52[4]{};
    std::int64_t stopTime = 0; // game time at which the current stop began
};
static_assert(sizeof(TrainRunRecord) == 64);
static_assert(offsetof(TrainRunRecord, flags) == 18);
static_assert(offsetof(TrainRunRecord, revenue) == 20);
static_assert(offsetof(TrainRunRecord, cost) == 24);
static_assert(offsetof(TrainRunRecord, passedLines) == 36);
static_assert(offsetof(TrainRunRecord, stoppedLines) == 41);
static_assert(offsetof(TrainRunRecord, hourRule) == 46);
static_assert(offsetof(TrainRunRecord, steps) == 48);
static_assert(offsetof(TrainRunRecord, stopTime) == 56);

// One entry of a train's trail: where the leading end was, newest first.
struct TrailEntry {
    std::int16_t x = 0, y = 0, z = 0;
    std::int16_t subtype = -1;
    std::int16_t record = -1;
    std::int16_t direction = 1;
    std::int16_t index = 0;
    std::int32_t result = 0;
};

// A train's trail, newest entry first. Every step of the train adds an entry
// and drops the oldest; the entries live in a ring, so that a step moves the
// start instead of every entry.
class TrainTrail {
public:
    static constexpr std::size_t kSize = std::size_t(kTrailEntries);
    TrailEntry& operator[](std::size_t i) { return entries[Physical(i)]; }
    const TrailEntry& operator[](std::size_t i) const { return entries[Physical(i)]; }
    // Adds a new first entry; the last one drops off.
    void Push(const TrailEntry& entry) {
        head = head == 0 ? kSize - 1 : head - 1;
        entries[head] = entry;
    }
    // The trail one step on with the first entry kept where it was (it is
    // both the first and the second entry).
    void Shift() { Push(entries[head]); }
    void Fill(const TrailEntry& entry) {
        entries.fill(entry);
        head = 0;
    }
    // Turns the first count entries end for end.
    void ReverseFirst(std::size_t count) {
        for (std::size_t a = 0, b = count; a + 1 < b; ++a, --b) std::swap((*this)[a], (*this)[b - 1]);
    }

private:
    std::size_t Physical(std::size_t i) const {
        const std::size_t at = head + i;
        return at >= kSize ? at - kSize : at;
    }
    std::array<TrailEntry, kSize> entries{};
    std::size_t head = 0;
};

// The material job of a train (the 32-byte build job record of the
// construction sites, as the train fills it in).
struct TrainMaterialJob {
    std::int16_t state = 64; // 128 finished, 64 idle, 0 and 1 working
    std::int16_t mode = 0;
    std::uint16_t total = 0;
    std::uint16_t progress = 0;
    std::int16_t work = 0;
    std::int16_t moved = 0; // amount moved by the last call
    std::int32_t stepLength = 0;
    std::int64_t timeAccumulator = 0;
    std::int16_t x = 0, y = 0, level = 0;
    std::int16_t unused = 0;
};
static_assert(sizeof(TrainMaterialJob) == 32);
inline constexpr std::int16_t kJobFinished = 128;
inline constexpr std::int16_t kJobIdle = 64;
inline constexpr std::int32_t kMaterialStepLength = 180'000;

// A cell of the map (level crossings, occupancy).
struct TrainCell {
    int x = 0, y = 0, level = 0;
    auto operator<=>(const TrainCell&) const = default;
};
