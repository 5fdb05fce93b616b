// The game's own answers to what road growth asks of its neighbours: the
// dead-end direction, the brush searches and the removal are the development
// rules'; the exits, the density page and the minimap are the station-area
// development's (its current station, its finished page, its minimap redraw).
#include "sim/RoadGrowth.h"

#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"

#include <algorithm>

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

int RoadGrowthNeighbours::RemoveDevelopmentStructure(int x, int y, int level) {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    DevelopmentRuleContext ctx = development ? development->RuleContext() : DevelopmentRuleContext{};
    return ::RemoveDevelopmentStructure(ctx, x, y, level);
}

int RoadGrowthNeighbours::FindStationExits(std::span<StationExit, kMaxStationExits> exits) {
    const CStationDevelopment* development = SingletonTable.stationDevelopment;
    if (!development) return 0;
    std::array<StationExit, kMaxStationExits> found{};
    const int count = development->CurrentStationExits(found);
    std::copy_n(found.begin(), count, exits.begin());
    return count;
}

int RoadGrowthNeighbours::DensityAt(int x, int y) {
    const CStationDevelopment* development = SingletonTable.stationDevelopment;
    if (!development || !CStationDevelopment::OnMap(x, y)) return 0;
    return development->Density(development->densityPage, x, y);
}

void RoadGrowthNeighbours::RedrawMinimapCell(int x, int y) { RedrawDevelopmentMinimap(x, y, 1, 1); }
void RoadGrowthNeighbours::RedrawMinimapRect(int x, int y, int width, int depth) {
    RedrawDevelopmentMinimap(x, y, width, depth);
}

void SetRoadGrowthNeighbours(RoadGrowthNeighbours* neighbours) {
    g_neighbours = neighbours ? neighbours : &g_gameNeighbours;
}

RoadGrowthNeighbours& GetRoadGrowthNeighbours() { return *g_neighbours; }
