/*
 * Locates a station's platform from its anchor, the highest cell along the platform's axis. The
 * end and index queries read the axis from the anchor's grid cell on each call, so they depend on
 * the world grid; the footprint and the anchor search use the record alone.
 */
#include "world/StationRecord.h"

#include "core/SingletonTable.h"
#include "world/LandMinimap.h"
#include "world/WorldGrid.h"

namespace {

// What GetPlatformCell sets for an end off the axis.
constexpr int kNoEnd = -999;

// The direction byte of a station's anchor cell; 0xFF (above 3) without a
// grid or for an anchor off the map.
int AnchorDirection(const StationRecord& r) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnMap(r.AnchorX, r.AnchorY) || !OnLevels(r.AnchorLevel)) return 0xFF;
    return grid->CellAt(r.AnchorLevel, r.AnchorX, r.AnchorY)->direction;
}

} // namespace

// Only the coordinate along the axis is written; the other keeps the caller's value. With AnchorX
// 10 and length 4 the platform covers 7 to 10, so end 1 gives 11 and end 3 gives 6.
void StationRecord::GetPlatformCell(int end, int& x, int& y) const {
    const int d = AnchorDirection(*this);
    if (d > 3) {
        x = y = kNoEnd;
    } else if (StationAxisAlongX(d)) {
        x = end == 1 ? AnchorX + 1 : end == 3 ? AnchorX - Data.PlatformLength : kNoEnd;
    } else {
        y = end == 0 ? AnchorY + 1 : end == 2 ? AnchorY - Data.PlatformLength : kNoEnd;
    }
}

// Counts inward from the given end, 0 being its outermost platform cell: for cells 7 to 10, x = 7
// is 3 from end 1 and 0 from end 3. The result is not clamped to the platform length.
int StationRecord::GetPlatformIndex(int end, int x, int y) const {
    const int d = AnchorDirection(*this);
    if (d > 3) return -1;
    if (StationAxisAlongX(d)) {
        if (end == 1) return AnchorX - x;
        if (end == 3) return x - (AnchorX - Data.PlatformLength + 1);
    } else {
        if (end == 0) return AnchorY - y;
        if (end == 2) return y - (AnchorY - Data.PlatformLength + 1);
    }
    return -1;
}

StationFootprint GetStationFootprint(const StationRecord& station) {
    return AnchoredStationFootprint(
        station.AnchorX, station.AnchorY, station.AnchorLevel, station.LineCount, station.Data.PlatformLength);
}

StationRecord* FindStationAnchoredAt(std::span<StationRecord> records, int x, int y, int level) {
    for (StationRecord& r : records)
        if (r.InUse() && r.AnchorX == x && r.AnchorY == y && r.AnchorLevel == level) return &r;
    return nullptr;
}
