#pragma once
// The station tool's removal side: the pillars and support parts that hold
// an elevated station up, found in the columns under it.
#include "world/WorldGrid.h"

// The level rule of the station styles against the ground of the column:
// elevated (1) at or above it, underground (2) below it, the others at it.
[[nodiscard]] bool StationLevelFitsStyle(int style, int level, int ground);

// Removes the pillars (19) and support parts (17, 18) under the station of
// the cell (resolved to its anchor; only when its record is in use), each
// column from the level below the station down to the ground.
void RemoveStationSupports(int x, int y, int level, CWorldGrid& grid);
// Removes the support parts (17, 18) of a column: down from level - 1 while
// they continue, then up from the level while they continue. The number of
// cells removed.
int CountStationLevelsBelow(CWorldGrid& grid, int x, int y, int level);
// The same for pillar cells (19).
int ClearStationColumn(CWorldGrid& grid, int x, int y, int level);
