// What the station-area development takes from neighbours built elsewhere:
// the land's minimap and the property values of the economy. Property values
// read 0 until the economy's land prices are built.
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "world/Land.h"

// What development builds, removes and paves shows in the minimap's
// structure and track layers.
void RedrawDevelopmentMinimap(int x, int y, int width, int depth) {
    if (CLand* land = SingletonTable.land)
        land->UpdateMinimapRect(x, y, width, depth, kMinimapStructures | kMinimapTrack);
}

std::int64_t PropertyNetValueAt(int, int) { return 0; }
std::int64_t PropertyIncomeAt(int, int) { return 0; }
std::int64_t PropertyCostsAt(int, int) { return 0; }
