// What the station-area development takes from neighbours built elsewhere:
// the station footprint of the land, the property values of the economy and
// the land's minimap. Property values read 0 and the minimap redraw does
// nothing until those are connected here.
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "world/WorldGrid.h"

#include <cstdlib>

void RedrawDevelopmentMinimap(int, int, int, int) {}

void GetStationFootprint(const StationRecord& station, int& direction, int& x, int& y, int& width, int& depth) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const int x0 = station.AnchorX, y0 = station.AnchorY, level = station.AnchorLevel;
    direction = 0;
    if (grid && CStationDevelopment::OnMap(x0, y0) && level >= 0 && level < CWorldGrid::kLevels)
        direction = grid->CellAt(level, x0, y0)->direction & 3;
    const int c = 5 - station.LineCount;
    const bool longPlatform = station.Data.PlatformLength != kShortPlatform;
    const bool alongX = (direction & 1) == 0;
    const int ax = alongX ? 0 : 1, ay = alongX ? 1 : 0;
    const int along = longPlatform ? -6 : -4; // the platform's side
    const int bx = alongX ? along : -5, by = alongX ? -5 : along;
    x = x0 + bx + ax * c;
    y = y0 + by + ay * c;
    width = std::abs(bx) + 1 - ax * c;
    depth = std::abs(by) + 1 - ay * c;
}

std::int64_t PropertyNetValueAt(int, int) { return 0; }
std::int64_t PropertyIncomeAt(int, int) { return 0; }
std::int64_t PropertyCostsAt(int, int) { return 0; }
