// The game's own answers to what road growth asks of its neighbours: the
// dead-end direction and the brush searches are the development rules'.
//
// Stand-ins: the removal, the station exits and the density need the
// station-area development's current station and are not connected yet, nor
// are the minimap redraws. Until they are, each answers its "none": no
// exits, no density, a removal that removes nothing and no minimap to
// redraw.
#include "sim/RoadGrowth.h"

namespace {

RoadGrowthNeighbours g_gameNeighbours;
RoadGrowthNeighbours* g_neighbours = &g_gameNeighbours;

} // namespace

int RoadGrowthNeighbours::RoadEndDirection(int x, int y) { return ::RoadEndDirection(x, y); }

int RoadGrowthNeighbours::SumPredicateInBrush(int radius, int x, int y, RoadSearchTest test) {
    switch (test) {
    case RoadSearchTest::Road: return ::SumPredicateInBrush(radius, x, y, DevelopmentCellTest::Road());
    case RoadSearchTest::Junction: return ::SumPredicateInBrush(radius, x, y, DevelopmentCellTest::JunctionRoad());
    case RoadSearchTest::Building: return ::SumPredicateInBrush(radius, x, y, DevelopmentCellTest::Building());
    }
    return 0;
}

// Stands for the development rules' RemoveDevelopmentStructure (x, y, level).
int RoadGrowthNeighbours::RemoveDevelopmentStructure(int, int, int) { return 1; }

// Stands for the development rules' FindStationExits for the current station.
int RoadGrowthNeighbours::FindStationExits(std::span<StationExit, kMaxStationExits>) { return 0; }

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
