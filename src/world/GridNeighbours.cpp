#include "world/GridNeighbours.h"

#include "core/SingletonTable.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/StationDevelopment.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "world/ConstructionMap.h"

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
    if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->OnRoadCellChanged(x, level, y, subtype, direction);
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

// The cell lists belong to the map tallies, which are not part of this
// build yet: until they are wired here, the checks' collections go nowhere.
void GridNeighbours::AddChangedCell(int, int, int) {}
void GridNeighbours::AddPendingCell(int, int, int) {}
void GridNeighbours::SetChangedCellsRefused() {}

void SetGridNeighbours(GridNeighbours* neighbours) { g_neighbours = neighbours ? neighbours : &g_gameNeighbours; }
GridNeighbours& GetGridNeighbours() { return *g_neighbours; }
