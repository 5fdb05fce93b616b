#pragma once
// The shape of a station block: its line counts, platform lengths and
// kinds, and the rows of its block. The station list keeps the records;
// the land's minimap and the station tool lay out the block from these.
#include <cstdint>

inline constexpr int kMinStationLines = 1;
inline constexpr int kMaxStationLines = 5;
inline constexpr int kShortPlatform = 5;
inline constexpr int kLongPlatform = 7;

// Station kinds (Kind): where each may be built is the build tool's rule.
inline constexpr std::int32_t kStationAtGround = 0;
inline constexpr std::int32_t kStationElevated = 1; // at or above the ground
inline constexpr std::int32_t kStationUnderground = 2;
inline constexpr std::int32_t kStationDepot = 3; // at the ground; no passengers, no fare

// A station's axis (the track through its block) runs along x for
// directions 0 and 2, along y for 1 and 3.
inline constexpr bool StationAxisAlongX(int direction) { return (direction & 1) == 0; }

// Rows of a station block by line count n (index n): n + 1.
inline constexpr int StationWidthTable[kMaxStationLines + 1] = {0, 2, 3, 4, 5, 6};
