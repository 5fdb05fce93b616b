// What the land's seams reach in the game: the ambient objects, ships,
// trains and stations of the singleton table and the map view
// (world/LandNeighbours.h), and the map view's cuts and the tools' previews
// drawn by the tile renderer (world/ToolView.h). A missing owner adds and
// draws nothing.
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/AmbientObjectManager.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/BuildTool.h"
#include "world/LandMinimap.h"
#include "world/LandNeighbours.h"
#include "world/StructureSprites.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/ToolView.h"

#include <algorithm>
#include <cstddef>

namespace {

namespace colour = minimap_colour;

// Keeps no state of its own: each call looks its owner up in the singleton table again, so an
// owner may appear or go between two calls without this object having to be told.
class GameLand final : public LandNeighbours {
public:
    // Each owner is tested separately, so the ships still get the changed rectangle when there are
    // no ambient objects, and the other way round.
    void LandCellsChanged(int x, int y, int width, int height) override {
        if (CAmbientObjectManager* objects = SingletonTable.ambientObjects)
            objects->UpdateGridRect(x, y, width, height);
        if (CShipManager* ships = SingletonTable.shipManager) ships->RebuildSeaArea(x, y, width, height);
    }
    // Appends to the caller's list without clearing it, ships first, then trains, then ambient
    // objects; a caller that refreshes its markers has to empty the list itself.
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
                // The lead car index is held to kMaxCars - 1 so that a larger value cannot select
                // a car beyond it: were kMaxCars 10, an index of 12 would read car 9.
                const TrainCarRecord& lead = fleet->cars[s][std::min<std::size_t>(fleet->leadCar[s], kMaxCars - 1)];
                const int state = fleet->runState[s];
                // Stopped and derailed trains share the halted colour, and a train in another run
                // state gets the ordinary one; the outline is the same for both.
                const bool halted = state == kRunStopped || state == kRunDerailed;
                markers.push_back({lead.cellX, lead.cellY, halted ? colour::kHaltedTrainMarker : colour::kTrainMarker,
                    colour::kTrainOutline});
            }
        if (const CAmbientObjectManager* objects = SingletonTable.ambientObjects)
            for (const auto& cell : objects->MinimapCells())
                markers.push_back({cell[0], cell[1], colour::kAmbientMarker, colour::kAmbientOutline});
    }
    // Records not in use are skipped, so a station's place in the output is not its index in
    // Records. Without a station list the caller's vector stays as it was.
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
    bool Direction(int& direction) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view) return false;
        direction = view->direction;
        return true;
    }
    void FollowPointer() override {
        if (CMapView* view = SingletonTable.mapView) view->TrackCursor();
    }
    // A negative coordinate on either axis counts as no cell under the pointer; x and y are
    // written only when the result is true.
    bool CursorViewCell(int& x, int& y) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view || view->cursorCellX < 0 || view->cursorCellY < 0) return false;
        x = view->cursorCellX;
        y = view->cursorCellY;
        return true;
    }
    // True tells only that a view was active to convert with; whether the resulting cell lies on
    // the map is not tested here.
    bool ViewCellAt(int clientX, int clientY, int& x, int& y) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view || !view->activeView) return false;
        const MapViewRecord& record = *view->activeView;
        // Turns the client position into a map pixel: the viewport's corner comes off and the
        // scroll goes on. With the viewport at x 100 and a scroll of 50, client x 300 becomes 250.
        view->MapPixelToCell(float(clientX - record.viewport.x + record.scrollX),
            float(clientY - record.viewport.y + record.scrollY), x, y);
        return true;
    }
    bool CutAway(ViewCutAway& cut) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view) return false;
        const MapCellRange& range = *view->activeRange;
        cut.direction = view->direction;
        // Each axis has its own cut, and kNoCut marks an axis without one; lastX or lastY then
        // holds that marker, so read it only when its flag is set.
        cut.cutsX = range.cutX != MapCellRange::kNoCut;
        cut.cutsY = range.cutY != MapCellRange::kNoCut;
        cut.lastX = range.cutX;
        cut.lastY = range.cutY;
        return cut.cutsX || cut.cutsY;
    }
    bool LevelCut(int& level) override {
        const CMapView* view = SingletonTable.mapView;
        if (!view || !view->levelCutOn) return false;
        level = view->level;
        return true;
    }

    void DrawRunPiece(int subtype, int direction, int x, int y, int level, bool blocked) override {
        const CStructureTable* types = SingletonTable.structureTable;
        const CTileRenderer* renderer = SingletonTable.tileRenderer;
        if (!types || !renderer || !types->GetRecord(CategoryTrack, subtype)) return;
        // The piece's direction is turned by the view's and wrapped to 0..3: direction 3 in view
        // direction 2 gives 5 & 3 = 1.
        const int rotation = (direction + renderer->viewDirection) & 3;
        const int w = types->GetPartSizeX(CategoryTrack, subtype, rotation);
        const int h = types->GetPartSizeY(CategoryTrack, subtype, rotation);
        int sx = 0, sy = 0;
        ProjectCellToScreen(sx, sy, renderer->viewDirection, x, y, level, 1, 1, h, -1.0f);
        EmitTileQuad(CategoryTrack, subtype, rotation, 0, float(sx), float(sy), float(w), float(h), renderer->zoom,
            PlacementColour(blocked ? kPlacementStateRefused : kPlacementStatePlain));
    }
    // Unlike DrawRunPiece, this uses the rotation as handed in, without adding the view direction.
    // The footprint calls get it whole, the part size only its low two bits.
    void DrawPlacement(int category, int subtype, int rotation, int x, int y, int level, bool refused) override {
        const CStructureTable* types = SingletonTable.structureTable;
        const CTileRenderer* renderer = SingletonTable.tileRenderer;
        if (!types || !renderer || !types->GetRecord(category, subtype)) return;
        int sx = 0, sy = 0;
        ProjectCellToScreen(sx, sy, renderer->viewDirection, x, y, level,
            types->GetFootprintWidth(category, subtype, rotation),
            types->GetFootprintDepth(category, subtype, rotation), types->GetPartSizeY(category, subtype, rotation & 3),
            -1.0f);
        DrawPlacementPreview(refused ? kPlacementStateRefused : kPlacementStatePlain, category, subtype, rotation, sx,
            sy, renderer->zoom);
    }
    void DrawStationPlacement(
        int kind, int lines, int length, int rotation, int x, int y, int level, int height, bool refused) override {
        CTileRenderer* renderer = SingletonTable.tileRenderer;
        if (!renderer) return;
        // The highlight is shared state of CStructureSprites and not an argument of the preview,
        // so it is saved here, set for this one drawing and put back below; otherwise a refused
        // station would leave it on for later sprites.
        const int highlight = CStructureSprites::GetHighlight();
        if (refused)
            CStructureSprites::SetHighlight();
        else
            CStructureSprites::ClearHighlight();
        DrawStationPreview(*renderer, kind, lines, length, height, rotation, x, y, level);
        if (highlight)
            CStructureSprites::SetHighlight();
        else
            CStructureSprites::ClearHighlight();
    }
    void WriteStationColumns(int kind, int lines, int length, int rotation, int x, int y, int level) override {
        CTileRenderer* renderer = SingletonTable.tileRenderer;
        if (!renderer) return;
        DrawStationAccessColumns(*renderer, StationAccessWay::Write,
            StationDrawValues{kind, lines, length, rotation, x, y, level}, StationPanelPlace{});
    }
};

} // namespace

// The object is built on the first call and then shared by every caller. It can be fetched before
// a map view exists, since its methods look the view up when they run.
ToolView& GameToolView() {
    static GameView view;
    return view;
}

LandNeighbours& GameLandNeighbours() {
    static GameLand land;
    return land;
}
