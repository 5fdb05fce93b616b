#pragma once
// A station's record: where its block is anchored, its kind, line count and
// name, and the passenger counts the station keeps. The station list
// (transport/StationList.h) holds the 100 records of the running game; the
// development, the passenger pool and the ambient objects read them too.
//
// The anchor is the block's cell with the largest x and y and carries the
// station's direction d (0 to 3): the axis (the track through the block) runs
// along x for d = 0 and 2, along y for d = 1 and 3. Every operation reads the
// direction from the world grid cell of the anchor.
//
// The records are saved as they lie in memory (saved-game section 15).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "world/StationShape.h"

static_assert(std::endian::native == std::endian::little, "the saved records are little-endian memory images");

inline constexpr int kStationRecords = 100;
inline constexpr int kStationNameUnits = 128;
inline constexpr std::uint32_t kStationInUse = 0x0001;

// Per-station values inside the record's 256 data bytes; the bytes not named
// carry nothing and are zero in a fresh record.
struct StationData {
    std::int32_t BoardedToday;
    std::int32_t AlightedToday;
    std::int32_t BoardedHistory[3]; // the previous three days, newest first
    std::uint8_t Unused1[20];
    std::int32_t AlightedHistory[3];
    std::uint8_t Unused2[20];
    std::int32_t AlightedTotal;  // since the station was built
    std::int32_t PlatformLength; // kShortPlatform or kLongPlatform
    std::uint8_t Unused3[176];
};
static_assert(sizeof(StationData) == 256);

struct StationRecord {
    std::int32_t Kind;
    std::int32_t LineCount;
    std::uint32_t Flags;  // kStationInUse
    std::int32_t AnchorX; // -1 when free
    std::int32_t AnchorY;
    std::int32_t AnchorLevel;
    std::int32_t Index;               // the record's own index, -1 when free
    char16_t Name[kStationNameUnits]; // NUL-terminated
    StationData Data;

    bool InUse() const { return (Flags & kStationInUse) != 0; }

    // The cell just beyond one end of the platform. Axis along x: end 1 sets
    // x to AnchorX + 1, end 3 to AnchorX - PlatformLength, other ends to
    // -999 (y is left alone); axis along y likewise with ends 0 and 2. A
    // direction above 3 sets both to -999.
    void GetPlatformCell(int end, int& x, int& y) const;
    // The distance in cells of a position from the named end along the axis
    // (0 at the end cell); -1 when the end is not on the axis or the
    // direction is above 3.
    int GetPlatformIndex(int end, int x, int y) const;
};
static_assert(sizeof(StationRecord) == 540);
static_assert(offsetof(StationRecord, Name) == 28);
static_assert(offsetof(StationRecord, Data) == 284);
static_assert(offsetof(StationRecord, Data) + offsetof(StationData, AlightedToday) == 288);
static_assert(offsetof(StationRecord, Data) + offsetof(StationData, BoardedHistory) == 292);
static_assert(offsetof(StationRecord, Data) + offsetof(StationData, AlightedHistory) == 324);
static_assert(offsetof(StationRecord, Data) + offsetof(StationData, AlightedTotal) == 356);
static_assert(offsetof(StationRecord, Data) + offsetof(StationData, PlatformLength) == 360);

struct StationFootprint;
// The footprint of a station record (world/LandMinimap.h), its direction
// read from the world grid cell of its anchor.
StationFootprint GetStationFootprint(const StationRecord& station);

// The in-use record anchored exactly at the cell (the caller resolves it);
// null when there is none.
StationRecord* FindStationAnchoredAt(std::span<StationRecord> records, int x, int y, int level);

// The records of the station list in the singleton table, for the floors
// below it; empty while there is no list. Defined with the list
// (transport/StationList.cpp).
std::span<StationRecord> GameStationRecords();
