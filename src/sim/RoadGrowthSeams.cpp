// The game's own answers to what road growth asks of its neighbours.
//
// Stand-ins: the development rules (dead ends, searches, removal, station
// exits), the development's density grid and the minimap redraws are not
// built yet. Until they are, each answers its "none": no exits, no density,
// searches that find nothing, a removal that removes nothing and no minimap
// to redraw; RoadEndDirection answers -1, a through road.
#include "sim/RoadGrowth.h"

namespace {

RoadGrowthNeighbours g_gameNeighbours;
RoadGrowthNeighbours* g_neighbours = &g_gameNeighbours;

} // namespace

// Stands for the development rules' RoadEndDirection (x, y).
int RoadGrowthNeighbours::RoadEndDirection(int, int) { return -1; }

// Stands for the development rules' SumPredicateInBrush (radius, x, y, test)
// with the road, junction and building tests.
int RoadGrowthNeighbours::SumPredicateInBrush(int, int, int, RoadSearchTest) { return 0; }

// Stands for the development rules' RemoveDevelopmentStructure (x, y, level).
int RoadGrowthNeighbours::RemoveDevelopmentStructure(int, int, int) { return 1; }

// Stands for the development rules' FindStationExits for the current station.
int RoadGrowthNeighbours::FindStationExits(std::span<RoadExit, kMaxStationExits>) { return 0; }

// Stands for the development's density grid, page p at (x, y).
int RoadGrowthNeighbours::DensityAt(int, int) { return 0; }

// Stand for the land's minimap redraws, CLand::UpdateCell and
// CLand::UpdateMinimapRect.
void RoadGrowthNeighbours::RedrawMinimapCell(int, int) {}
void RoadGrowthNeighbours::RedrawMinimapRect(int, int, int, int) {}

void SetRoadGrowthNeighbours(RoadGrowthNeighbours* neighbours) {
    g_neighbours = neighbours ? neighbours : &g_gameNeighbours;
}

RoadGrowthNeighbours& GetRoadGrowthNeighbours() { return *g_neighbours; }
