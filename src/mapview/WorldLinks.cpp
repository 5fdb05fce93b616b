// What the land's seam reaches in the game (world/LandNeighbours.h): the
// ambient objects, ships, trains and stations of the singleton table and
// the map view. A missing owner adds nothing.
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/AmbientObjectManager.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/LandMinimap.h"
#include "world/LandNeighbours.h"

#include <algorithm>
#include <cstddef>

namespace {

namespace colour = minimap_colour;

class GameLand final : public LandNeighbours {
public:
    void LandCellsChanged(int x, int y, int width, int height) override {
        if (CAmbientObjectManager* objects = SingletonTable.ambientObjects)
            objects->UpdateGridRect(x, y, width, height);
        if (CShipManager* ships = SingletonTable.shipManager) ships->RebuildSeaArea(x, y, width, height);
    }
    void AddMoverMarkers(std::vector<MinimapMarker>& markers) override {
        if (const CShipManager* ships = SingletonTable.shipManager)
            for (std::size_t i = 0; i < ships->ShipsAtSea(); ++i) {
                const CShip* ship = ships->GetShip(i);
                if (ship && ship->ShowsOnMinimap())
                    markers.push_back({ship->cell.x, ship->cell.y, colour::kShipMarker, colour::kShipOutline});
            }
        if (const CTrainFleet* fleet = SingletonTable.trainFleet)
            for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
                if (!fleet->IsSlotUsed(slot) || !fleet->IsActive(slot)) continue;
                const std::size_t s = std::size_t(slot);
                const TrainCarRecord& lead = fleet->cars[s][std::min<std::size_t>(fleet->leadCar[s], kMaxCars - 1)];
                const int state = fleet->runState[s];
                const bool halted = state == kRunStopped || state == kRunDerailed;
                markers.push_back({lead.cellX, lead.cellY, halted ? colour::kHaltedTrainMarker : colour::kTrainMarker,
                    colour::kTrainOutline});
            }
        if (const CAmbientObjectManager* objects = SingletonTable.ambientObjects)
            for (const auto& cell : objects->MinimapCells())
                markers.push_back({cell[0], cell[1], colour::kAmbientMarker, colour::kAmbientOutline});
    }
    void ListStations(std::vector<MinimapStation>& stations) override {
        const CStationList* list = SingletonTable.stationList;
        if (!list) return;
        for (const StationRecord& record : list->Records)
            if (record.InUse())
                stations.push_back({record.AnchorX, record.AnchorY, record.AnchorLevel, record.LineCount,
                    record.Data.PlatformLength, record.Kind});
    }
    void CentreViewOn(int x, int y) override {
        if (CMapView* view = SingletonTable.mapView) view->CentreOnCell(-1, x, y);
    }
};

} // namespace

LandNeighbours& GameLandNeighbours() {
    static GameLand land;
    return land;
}
