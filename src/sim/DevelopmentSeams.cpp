// What the station-area development takes from neighbours built elsewhere:
// the land's minimap (here) and the property values of the economy
// (sim/PropertyLinks.cpp).
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "world/Land.h"

// What development builds, removes and paves shows in the minimap's
// structure and track layers.
void RedrawDevelopmentMinimap(int x, int y, int width, int depth) {
    if (CLand* land = SingletonTable.land)
        land->UpdateMinimapRect(x, y, width, depth, kMinimapStructures | kMinimapTrack);
}
