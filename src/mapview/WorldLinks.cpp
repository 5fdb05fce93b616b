// What the land's seams reach in the game: the ambient objects, ships,
// trains and stations of the singleton table and the map view
// (world/LandNeighbours.h), and the map view's cut (world/ToolView.h). A
// missing owner adds nothing.
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/AmbientObjectManager.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/LandMinimap.h"
#include "world/LandNeighbours.h"
#include "world/ToolView.h"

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

// The map view of the singleton table as the placement rules see it.
class GameView final : public ToolView {
public:
    bool CutAway(ViewCutAway& cut) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view) return false;
        const MapCellRange& range = *view->activeRange;
        cut.direction = view->direction;
        cut.cutsX = range.cutX != MapCellRange::kNoCut;
        cut.cutsY = range.cutY != MapCellRange::kNoCut;
        cut.lastX = range.cutX;
        cut.lastY = range.cutY;
        return cut.cutsX || cut.cutsY;
    }
};

} // namespace

ToolView& GameToolView() {
    static GameView view;
    return view;
}

LandNeighbours& GameLandNeighbours() {
    static GameLand land;
    return land;
}
