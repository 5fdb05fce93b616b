#pragma once
// A station for the minimap's tests: its record in use and its anchor cell on
// the grid, as the station list and the grid keep them.
#include "transport/StationList.h"
#include "world/WorldGrid.h"

#include <cstdint>

namespace kvtest {

struct StationPlacement {
    int kind = 0, lines = 1, length = kShortPlatform, direction = 0;
    int x = 0, y = 0, level = 0;
};

inline void PutStation(CStationList& stations, CWorldGrid& grid, int index, const StationPlacement& p) {
    StationRecord& r = stations.Records[index];
    r.Kind = p.kind;
    r.LineCount = p.lines;
    r.Flags = kStationInUse;
    r.AnchorX = p.x;
    r.AnchorY = p.y;
    r.AnchorLevel = p.level;
    r.Data.PlatformLength = p.length;
    CellRecord* anchor = grid.CellAt(p.level, p.x, p.y);
    anchor->category = CategoryStation;
    anchor->direction = std::uint8_t(p.direction);
}

} // namespace kvtest
