#include "world/GridNeighbours.h"

namespace {

// Null: the game's own. Constant-initialised, so no static object's order
// matters.
GridNeighbours* g_neighbours = nullptr;

} // namespace

void SetGridNeighbours(GridNeighbours* neighbours) { g_neighbours = neighbours; }
GridNeighbours& GetGridNeighbours() { return g_neighbours ? *g_neighbours : GameGridNeighbours(); }
