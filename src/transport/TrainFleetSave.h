#pragma once
// The train fleet in a saved game: two sections of fixed size.
//
// Section 12 holds the slot arrays and every car record; the second the
// running records, the material jobs, the passenger mixes, the map-edge
// lines' records, the trips beyond the map edge, the vehicle ids with the
// checksums of their catalogue records and the points masks. Both are read
// field by field into images of their own (FleetSection12, FleetSection13), checked
// there, and only then copied into the fleet, so that a refused file leaves
// the running fleet as it was.
//
// A saved game that runs a vehicle this machine does not have installed (or
// has in another form) is refused with the load-error message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/TrainFleet.h"
#include "transport/TrainRecords.h"

class CVehicleCatalog;

inline constexpr std::size_t kFleetSection12Size = 51'720;
inline constexpr std::size_t kFleetSection13Size = 69'376;

// Where the fields lie in section 12.
namespace fleet_section12 {
inline constexpr std::size_t kTypeCode = 0;
inline constexpr std::size_t kOnTrack = 60;
inline constexpr std::size_t kFormation = 120;
inline constexpr std::size_t kLeadCar = 180;
inline constexpr std::size_t kRunState = 240;
inline constexpr std::size_t kStepCounter = 300;
inline constexpr std::size_t kTimeBudget = 360;
inline constexpr std::size_t kFrameBudget = 840;
inline constexpr std::size_t kCars = 1'320;
inline constexpr std::size_t kCarRecordSize = 120;
} // namespace fleet_section12

// Where the fields lie in section 13. The writer clears the 65,536
// bytes behind the running records before it writes the rest, so everything
// behind the reserved words is 0.
namespace fleet_section13 {
inline constexpr std::size_t kRuns = 0;
inline constexpr std::size_t kClearedFrom = 3'840;
inline constexpr std::size_t kClearedSize = 65'536;
inline constexpr std::size_t kJobs = 3'840;
inline constexpr std::size_t kCategoryMix = 5'760;
inline constexpr std::size_t kMapEdgeLinks = 7'440;
inline constexpr std::size_t kCarAtPathEnd = 7'664;
inline constexpr std::size_t kPathEndTime = 8'084;
inline constexpr std::size_t kExitState = 8'564;
inline constexpr std::size_t kExitCount = 8'624;
inline constexpr std::size_t kExitFlag = 8'684;
inline constexpr std::size_t kVehicleId = 8'744;
inline constexpr std::size_t kRecordChecksum = 8'864;
inline constexpr std::size_t kPointsTrainMasks = 9'104;
inline constexpr std::size_t kReserved = 13'104;
inline constexpr std::size_t kEnd = 13'584;
inline constexpr std::size_t kMapEdgeLinksSize = 224;
} // namespace fleet_section13

// The highest exit step beyond the car count, and the bound of the return
// counter beyond the map edge.
inline constexpr int kExitStatesBeyondCars = 3;
inline constexpr int kExitCountLimit = 32;
// The highest station phase.
inline constexpr int kHighestStationPhase = kPhasePassing;
// The first window id that a refused load closes.
inline constexpr int kFirstClosedWindowOnLoadError = 2;

template<class T>
using FleetSlots = std::array<T, CTrainFleet::kTrainSlots>;
template<class T>
using FleetCars = FleetSlots<std::array<T, kMaxCars>>;

struct FleetSection12 {
    FleetSlots<std::uint8_t> typeCode{};
    FleetSlots<std::uint8_t> onTrack{};
    FleetSlots<std::uint8_t> formation{};
    FleetSlots<std::uint8_t> leadCar{};
    FleetSlots<std::uint8_t> runState{};
    FleetSlots<std::uint8_t> stepCounter{};
    FleetSlots<std::int64_t> timeBudget{};
    FleetSlots<std::int64_t> frameBudget{};
    FleetCars<TrainCarRecord> cars{};
};

struct FleetSection13 {
    FleetSlots<TrainRunRecord> runs{};
    FleetSlots<TrainMaterialJob> jobs{};
    FleetCars<float> categoryMix{};
    std::array<std::uint8_t, fleet_section13::kMapEdgeLinksSize> mapEdgeLinks{};
    FleetCars<std::uint8_t> carAtPathEnd{};
    FleetSlots<std::int64_t> pathEndTime{};
    FleetSlots<std::uint8_t> exitState{};
    FleetSlots<std::uint8_t> exitCount{};
    FleetSlots<std::uint8_t> exitFlag{};
    FleetSlots<std::uint16_t> vehicleId{};
    FleetSlots<std::uint32_t> recordChecksum{};
    std::array<std::uint64_t, 500> pointsTrainMasks{};
    FleetSlots<std::int64_t> reserved{};
};

// The fleet's fields as its sections hold them, and back.
void TakeFleetSection12(const CTrainFleet& fleet, FleetSection12& part);
void TakeFleetSection13(const CTrainFleet& fleet, FleetSection13& part);

// Writes a part into a destination of exactly its size; false otherwise.
[[nodiscard]] bool WriteFleetSection12(const FleetSection12& part, std::span<std::uint8_t> destination);
[[nodiscard]] bool WriteFleetSection13(const FleetSection13& part, std::span<std::uint8_t> destination);
// Reads a part from bytes of exactly its size; false otherwise.
[[nodiscard]] bool ReadFleetSection12(std::span<const std::uint8_t> source, FleetSection12& part);
[[nodiscard]] bool ReadFleetSection13(std::span<const std::uint8_t> source, FleetSection13& part);

// 1 when every slot holds what the fleet can run: on-track flag 0 or 1, at
// most seven cars, a known station phase, the leading car at one end, a
// known run state, a step counter inside its ramp; and for each car of a
// used train on the track shape records and point indexes of the
// track-shape table (or -1 for no record), directions and orientation of +1
// or -1, and its cell on the map. A used train on the track carries a time
// budget from 0 to the game time of the saved game: every budget the fleet
// gives is game time elapsed since a moment of that game, and the tick runs
// a moving train's carried budget off in steps within one frame.
[[nodiscard]] int CheckFleetSection12(const FleetSection12& part, std::int64_t gameTime);
// The same against the clock's present game time.
[[nodiscard]] int CheckFleetSection12(const FleetSection12& part);
// 1 when the exit steps fit the trains of section 12, the return
// counters are below their bound, no used train stopped or left the map
// before the game began, and the map-edge lines' records are the lines' own
// (the bytes behind the reserved words are not read). The vehicles are
// checked apart (FindUninstalledVehicle).
[[nodiscard]] int CheckFleetSection13(const FleetSection12& first, const FleetSection13& second);

// What a load takes as each slot's vehicle id and checksum: free slots none;
// a type code below 254 is the vehicle's id, with the checksum of the record
// installed now (so an edited record of a catalogue vehicle still loads);
// 254 keeps the stored id and checksum.
void ResolveSavedVehicles(const FleetSection12& first, FleetSection13& second, const CVehicleCatalog* catalog);

// The first used slot whose vehicle the catalogue lacks, does not offer
// (availability 0) or holds with another checksum; -1 when there is none.
[[nodiscard]] int FindUninstalledVehicle(std::span<const std::uint8_t> typeCodes,
    std::span<const std::uint16_t> vehicleIds, std::span<const std::uint32_t> checksums,
    const CVehicleCatalog* catalog);

// The load-error message for a game with vehicles that are not installed:
// the windows from id 2 up closed and the map view held while the box is
// up (logged when no box can be shown). Returns 0.
int ReportUninstalledVehicles();

// Both sections staged: 1 when they are of their sizes, pass their checks
// and name only installed vehicles; the message is shown for the last.
// gameTime is the saved game's; without it the clock's present game time
// counts (a load reads the clock's section before the fleet's).
[[nodiscard]] int CheckFleetSections(
    std::span<const std::uint8_t> section12, std::span<const std::uint8_t> section13, std::int64_t gameTime);
[[nodiscard]] int CheckFleetSections(std::span<const std::uint8_t> section12, std::span<const std::uint8_t> section13);
[[nodiscard]] int CheckFleetSection1(std::span<const std::uint8_t> section12, std::int64_t gameTime);
[[nodiscard]] int CheckFleetSection1(std::span<const std::uint8_t> section12);

// The saved game's rows: the fleet in the singleton table writes and reads
// its sections; without one, a fleet of free slots is written (no lines
// beyond the map edge either) and a file's sections are checked only, the
// map-edge lines still taking theirs.
[[nodiscard]] int SaveFleetSection12(std::span<std::uint8_t> destination);
[[nodiscard]] int SaveFleetSection13(std::span<std::uint8_t> destination);
[[nodiscard]] int LoadFleetSection12(std::span<const std::uint8_t> source);
[[nodiscard]] int LoadFleetSection13(std::span<const std::uint8_t> source);
