#include "world/GridNeighbours.h"

#include "core/SingletonTable.h"
#include "sim/AmbientObjectManager.h"
#include "sim/CellLists.h"
#include "sim/Fireworks.h"
#include "sim/StationDevelopment.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "world/ConstructionMap.h"
#include "world/WorldGrid.h"

namespace {

GridNeighbours g_gameNeighbours;
GridNeighbours* g_neighbours = &g_gameNeighbours;

} // namespace

void GridNeighbours::ShipCellSet(int level, int x, int y) {
    if (CShipManager* ships = SingletonTable.shipManager) ships->OnCellSet(level, x, y);
}
void GridNeighbours::ShipCellCleared(int level, int x, int y) {
    if (CShipManager* ships = SingletonTable.shipManager) ships->OnCellCleared(level, x, y);
}
void GridNeighbours::AmbientPlaced(int x, int y, int level) {
    if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->OnStructurePlaced(x, y, level);
}
void GridNeighbours::AmbientRemoved(int count, int x, int y, int level) {
    if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->OnStructureRemoved(count, x, y, level);
}
void GridNeighbours::FireworksSiteAdded(int x, int y, int level) {
    if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->AddLaunchSite(x, y, level);
}
void GridNeighbours::FireworksSiteRemoved(int x, int y, int level) {
    if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->RemoveLaunchSite(x, y, level);
}
void GridNeighbours::RoadCellChanged(int x, int level, int y, int subtype, int direction) {
    if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->OnRoadCellChanged(x, y, level, subtype, direction);
}
void GridNeighbours::RoadVehiclesRemoved(int level, int x, int y) {
    if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->RemoveVehiclesAtCell(level, x, y);
}
void GridNeighbours::DevelopmentTilePlaced(int category, int subtype, int x, int y, int level) {
    if (CStationDevelopment* development = SingletonTable.stationDevelopment)
        development->OnTilePlaced(category, subtype, x, y, level, 0);
}
void GridNeighbours::DevelopmentTileRemoved(int x, int y, int level) {
    if (CStationDevelopment* development = SingletonTable.stationDevelopment) development->OnTileRemoved(x, y, level);
}
void GridNeighbours::SiteStarted(int x, int y, int level, int period) {
    if (CConstructionMap* sites = SingletonTable.constructionMap) sites->StartSite(x, y, level, period);
}
void GridNeighbours::SiteCleared(int level, int x, int y) {
    if (CConstructionMap* sites = SingletonTable.constructionMap) sites->ClearSite(level, x, y);
}
void GridNeighbours::StationRemoved(int x, int y, int level) {
    // The result says whether a record was anchored there; a removal without
    // one has nothing more to free.
    if (CStationList* stations = SingletonTable.stationList) (void)stations->RemoveStation(x, y, level);
}
int GridNeighbours::StationPlatformLength(int x, int y, int level) {
    CStationList* stations = SingletonTable.stationList;
    if (!stations) return 0;
    const StationRecord* record = stations->FindByCell(x, y, level);
    return record ? record->Data.PlatformLength : 0;
}

// The checks' collections go into the map tallies' cell lists, which the
// construction pricing reads.
void GridNeighbours::AddChangedCell(int x, int y, int level) { ::AddChangedCell(x, y, level); }
void GridNeighbours::AddPendingCell(int x, int y, int level) {
    // A pending entry carries the category of the structure collected for
    // clearing; the pricing reads no other value of it.
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || x < 0 || y < 0 || level < 0 || x >= CWorldGrid::kSide || y >= CWorldGrid::kSide ||
        level >= CWorldGrid::kLevels)
        return;
    const int category = grid->CellAt(level, x, y)->category;
    ::AddPendingCell(1, category, 0, 0, x, y, level, 0);
}
void GridNeighbours::SetChangedCellsRefused() { ChangedCellList.refused = 1; }

void SetGridNeighbours(GridNeighbours* neighbours) { g_neighbours = neighbours ? neighbours : &g_gameNeighbours; }
GridNeighbours& GetGridNeighbours() { return *g_neighbours; }
