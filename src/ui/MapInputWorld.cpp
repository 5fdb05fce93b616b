// The game's answers to the input on the map: the singleton table's grid,
// land, map view, stations and trains, the pricing and the accounts.
#include "ui/MapInputWorld.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/CellLists.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/ConstructionPricing.h"
#include "sim/MapTallies.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "ui/MapInput.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowOpen.h"
#include "ui/ZoomSteps.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/StationTool.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

MapInputWorld DefaultMapInputWorld;
// Starts on the default object and is never null, which is why GetMapInputWorld can dereference it
// without a test.
MapInputWorld* CurrentMapInputWorld = &DefaultMapInputWorld;

CWorldGrid* ToolGrid() { return SingletonTable.worldGrid; }
CMapView* ToolMapView() { return SingletonTable.mapView; }

// The bounds are half open: kSide and kLevels themselves are already outside. The order here is x,
// y, level, while the grid's own getters take level, x, y; all are plain ints, so a mix-up
// compiles.
bool IsGridCell(int x, int y, int level) {
    return x >= 0 && x < CWorldGrid::kSide && y >= 0 && y < CWorldGrid::kSide && level >= 0 &&
        level < CWorldGrid::kLevels;
}

// A map cell as the view shows it (the ground helpers read view cells).
void MapToViewCell(int x, int y, int& vx, int& vy) {
    // The mask keeps the table index within 0..3 whatever the direction holds: 5 gives 1 and -1
    // gives 3. Without a map view entry 0 is used.
    const CMapView* view = ToolMapView();
    InverseViewTransformTable[std::size_t(view ? view->direction & 3 : 0)](x, y, vx, vy);
}

} // namespace

// Null puts the default object back. The pointer is only borrowed, so the caller must keep the
// object alive until it installs another one or passes null.
void SetMapInputWorld(MapInputWorld* world) { CurrentMapInputWorld = world ? world : &DefaultMapInputWorld; }
MapInputWorld& GetMapInputWorld() { return *CurrentMapInputWorld; }

// Covers the grid, the land and the map view only. Train fleet, station list, structure table and
// input devices may still be absent when this answers 1, so the methods using them test for
// themselves.
int MapInputWorld::Ready() { return ToolGrid() && SingletonTable.land && ToolMapView() ? 1 : 0; }

// --- the tools

void MapInputWorld::BeginTool() {
    if (CWorldGrid* g = ToolGrid()) CBuildTool::Begin(*g);
}
void MapInputWorld::PickCell() {
    if (CWorldGrid* g = ToolGrid()) CBuildTool::PickCell(*g);
}
// The outputs are filled before the grid is asked, so without a grid the caller reads cell 0, 0 at
// sea level and not stale values. Mind the order x, level, y. The tool's own result is dropped.
void MapInputWorld::GetCursorCell(int& x, int& level, int& y) {
    x = y = 0;
    level = kSeaLevel;
    if (CWorldGrid* g = ToolGrid()) (void)CBuildTool::GetCursorCell(*g, x, level, y);
}
int MapInputWorld::LevelLock() { return ToolGrid() ? ToolGrid()->tool.runPhase : 0; }
// workingLevel can hold kFollowGround, which is a marker and not a height. In that case the level
// the tool is really using is returned, so callers can calculate with the answer.
int MapInputWorld::GridWorkingLevel() {
    const CWorldGrid* g = ToolGrid();
    if (!g) return 0;
    return g->tool.workingLevel == BuildToolState::kFollowGround ? g->tool.levelInUse : g->tool.workingLevel;
}
void MapInputWorld::SetGridWorkingLevel(int level) {
    if (CWorldGrid* g = ToolGrid()) (void)CBuildTool::SetLevel(*g, level);
}
// The slot is stored as given, without asking the fleet whether it is used; PlaceTrain receives
// only the grid and the commit flag, so this has to be set beforehand.
void MapInputWorld::SetTrainToPlace(int slot) {
    if (CWorldGrid* g = ToolGrid()) g->tool.selectedTrain = slot;
}
void MapInputWorld::ClearToolValue() {
    if (CWorldGrid* g = ToolGrid()) g->tool.structureDirection = 0;
}
// Written to the global ToolState and not to the grid's tool record, so unlike the setters above
// it takes effect even without a grid.
void MapInputWorld::SetToolCursorFlag(int on) { ToolState.cursorBoxVisible = on; }
// The track tool is given the cell under the map view's cursor, the click
// and the input devices' right-button click.
int MapInputWorld::LayTrack(int commit) {
    CWorldGrid* grid = ToolGrid();
    if (!grid) return 0;
    TrackToolInput input;
    // The cell is taken from the map view's cursor at this moment, not from the cell that
    // GetCursorCell reports.
    input.cell = CursorCellOf(GameToolView());
    input.click = commit;
    const CInputDevices* devices = SingletonTable.inputDevices;
    // A right click counts only while clickHeld is 0, so a click that is being held back does not
    // reach the track tool. With no input devices the step click is simply false.
    input.stepClick = devices && devices->ButtonClicked(CInputDevices::kButtonRight) && devices->clickHeld == 0;
    return CBuildTool::LayTrack(*grid, input);
}
int MapInputWorld::PlaceStructure(int direction, int category, int subtype, int level, int commit) {
    return ToolGrid() ? CBuildTool::PlaceStructure(*ToolGrid(), direction, category, subtype, level, commit) : 0;
}
// The level goes in front of the grid in the call below, unlike in PlaceStructure, where it
// follows the subtype.
int MapInputWorld::PlaceStation(int level, int kind, int lines, int length, int direction, int commit) {
    return ToolGrid() ? CBuildTool::PlaceStation(level, *ToolGrid(), kind, lines, length, direction, commit) : 0;
}
int MapInputWorld::PlaceTrain(int commit) { return ToolGrid() ? CBuildTool::PlaceTrain(*ToolGrid(), commit) : 0; }
int MapInputWorld::RemoveAtCursor(int commit) {
    return ToolGrid() ? CBuildTool::RemoveAtCursor(*ToolGrid(), commit) : 0;
}
int MapInputWorld::IsTrackRemovalBlocked(int x, int y, int level) {
    // Only track cells are put to the occupancy test. An answer of 0 therefore also covers cells
    // off the grid and cells holding something else; it does not prove that there is track to
    // remove.
    if (!ToolGrid() || !IsGridCell(x, y, level) || ToolGrid()->GetCellCategory(level, x, y) != CategoryTrack) return 0;
    return IsTrackOccupied(*ToolGrid(), x, y, level, 1);
}
int MapInputWorld::RemoveTrackPiece(int x, int y, int level) {
    return ToolGrid() && IsGridCell(x, y, level) ? ::RemoveTrackPiece(-1, *ToolGrid(), x, y, level) : 0;
}
void MapInputWorld::DrawPreview(int width, int depth, int mode) {
    if (CWorldGrid* g = ToolGrid()) CBuildTool::DrawPreview(*g, width, depth, mode);
}
void MapInputWorld::DrawAreaPreviews(int style) {
    CWorldGrid* g = ToolGrid();
    const CMapView* view = ToolMapView();
    if (!g || !view) return;
    // The selection is copied on each call, even when it is off, so that dragging falls back to 0
    // and the painter does not go on with an old area. All of these fields must be set before
    // DrawAreaPreview, which is handed only the grid and a 0. Corner 0 is the start of the drag,
    // corner 1 its end.
    ToolState.dragging = view->selectionEnabled;
    ToolState.dragStartX = view->selectionCornerX[0];
    ToolState.dragStartY = view->selectionCornerY[0];
    ToolState.dragEndX = view->selectionCornerX[1];
    ToolState.dragEndY = view->selectionCornerY[1];
    ToolState.areaFollowsGround = style;
    CBuildTool::DrawAreaPreview(*g, 0);
}
void MapInputWorld::PulseToolMarker() { ::PulseToolMarker(PlayState.realFrameMs); }
// The leading :: is essential. A bare name would find this method first and call itself without
// end. The same holds for the other forwards below with matching parameters, such as RecountAll
// and PricePendingCells.
void MapInputWorld::ResetCursorCell() { ::ResetCursorCell(); }

// --- cells and land

MapCellInfo MapInputWorld::OwnerCell(int x, int y, int level) {
    MapCellInfo info;
    // The asked cell is the default answer; it stands if the cell is off the grid or if no owner
    // can be resolved.
    info.x = x;
    info.y = y;
    info.level = level;
    const CWorldGrid* g = ToolGrid();
    if (!g || !IsGridCell(x, y, level)) return info;
    // Category, subtype and direction are read at the asked cell, while the position below may
    // move to the owner's cell.
    info.category = g->GetCellCategory(level, x, y);
    info.subtype = g->GetCellSubtype(level, x, y);
    info.direction = g->GetCellDirection(level, x, y);
    // ResolveCell changes its arguments in place, so it works on copies and the asked position
    // stays intact.
    int ox = x, oy = y, ol = level;
    (void)g->ResolveCell(ox, oy, ol);
    // The first step may land on another continuation cell; one more step is then taken, and no
    // further. If (10, 12, 3) leads to (9, 12, 3) and that is still a continuation, the second
    // call starts from (9, 12, 3).
    if (ox >= 0 && IsGridCell(ox, oy, ol) && g->GetRawCategory(ol, ox, oy) == CategoryContinuation)
        (void)g->ResolveCell(ox, oy, ol);
    // A resolved position outside the grid, such as x = -1, is thrown away and the asked cell is
    // kept.
    if (IsGridCell(ox, oy, ol)) {
        info.x = ox;
        info.y = oy;
        info.level = ol;
    }
    return info;
}
// Reads the cell as stored, without looking for an owner, so a covered cell can answer
// CategoryContinuation. Off the grid it counts as empty.
int MapInputWorld::RawCategory(int x, int y, int level) {
    return ToolGrid() && IsGridCell(x, y, level) ? int(ToolGrid()->GetRawCategory(level, x, y)) : int(CategoryEmpty);
}
int MapInputWorld::RawSubtype(int x, int y, int level) {
    return ToolGrid() && IsGridCell(x, y, level) ? ToolGrid()->GetRawSubtype(level, x, y) : 0;
}
int MapInputWorld::PutObject(int category, int subtype, int direction, int x, int y, int level) {
    return ToolGrid() && IsGridCell(x, y, level)
        ? ToolGrid()->PutObject(category, subtype, direction, x, y, level, 0, 0)
        : 0;
}
int MapInputWorld::ClearObject(int x, int y, int level) {
    return ToolGrid() && IsGridCell(x, y, level) ? ToolGrid()->ClearObject(x, y, level, 1) : 0;
}
int MapInputWorld::CountStationLevelsBelow(int x, int y, int level) {
    return ToolGrid() ? ::CountStationLevelsBelow(*ToolGrid(), x, y, level) : 0;
}
int MapInputWorld::ClearStationColumn(int x, int y, int level) {
    return ToolGrid() ? ::ClearStationColumn(*ToolGrid(), x, y, level) : 0;
}
int MapInputWorld::HeightLevels(int category, int subtype) {
    // Without the table a structure counts as one level high, not zero, so level sums still
    // advance.
    const CStructureTable* types = SingletonTable.structureTable;
    return types ? types->GetHeightLevels(category, subtype) : 1;
}
int MapInputWorld::LandGroundLevel(int x, int y) { return GroundLevelAt(x, y); }
int MapInputWorld::LandByte3(int x, int y) {
    const CLand* land = SingletonTable.land;
    return land ? land->GetCellByte3Rotated(0, x, y) : 0;
}
// The ground helper reads view cells, so the map cell is converted first; without that, a turned
// view would read the ground of a different cell. RaiseToGroundLevel does the same.
int MapInputWorld::GroundLevelCapped(int x, int y, int level) {
    int vx = 0, vy = 0;
    MapToViewCell(x, y, vx, vy);
    return ::GetGroundLevelCapped(vx, vy, level);
}
int MapInputWorld::RaiseToGroundLevel(int level, int x, int y) {
    int vx = 0, vy = 0;
    MapToViewCell(x, y, vx, vy);
    return ::RaiseToGroundLevel(level, vx, vy);
}
void MapInputWorld::SetCellOwned(int x, int y, int owned) {
    CWorldGrid* g = ToolGrid();
    // Ownership belongs to the whole column and has no level; the 0 is there only so that the
    // check tests x and y.
    if (!g || !IsGridCell(x, y, 0)) return;
    if (owned)
        g->cellFlags.SetOwned(x, y);
    else
        g->cellFlags.ClearOwned(x, y);
}
void MapInputWorld::ClearPendingCells() { ClearPendingCellList(); }
void MapInputWorld::ClearChangedCells() { ClearChangedCellList(); }
int MapInputWorld::AirportCount() { return AssetTallies.airports; }
void MapInputWorld::RecountAll() { ::RecountAll(); }

// --- the map view

int MapInputWorld::LevelDisplayOn() { return ToolMapView() ? ToolMapView()->levelDisplay : 0; }
int MapInputWorld::DisplayedLevel() { return ToolMapView() ? ToolMapView()->level : 0; }
int MapInputWorld::ViewDirection() { return ToolMapView() ? ToolMapView()->direction & 3 : 0; }
int MapInputWorld::AreaSelectionActive() { return ToolMapView() ? ToolMapView()->selectionEnabled : 0; }
int MapInputWorld::StepSelection() { return ToolMapView() ? ToolMapView()->StepSelection() : 0; }
// Without a map view the area is left as the caller passed it, so its corners mean something only
// after a nonzero result.
int MapInputWorld::GetSelection(MapCellArea& area) {
    return ToolMapView() ? ToolMapView()->GetSelection(area.x0, area.y0, area.x1, area.y1) : 0;
}
void MapInputWorld::CancelSelectionStep() {
    if (CMapView* view = ToolMapView()) view->CancelSelectionStep();
}

// --- trains and stations

int MapInputWorld::TrainSlotUsed(int slot) {
    return SingletonTable.trainFleet ? SingletonTable.trainFleet->IsSlotUsed(slot) : 0;
}
int MapInputWorld::TrainOnMap(int slot) {
    return SingletonTable.trainFleet ? SingletonTable.trainFleet->IsActive(slot) : 0;
}
int MapInputWorld::TrainCarCount(int slot) {
    return SingletonTable.trainFleet ? SingletonTable.trainFleet->CarCount(slot) : 0;
}
int MapInputWorld::CountFreeStations() {
    return SingletonTable.stationList ? SingletonTable.stationList->CountFree() : 0;
}
int MapInputWorld::CheckStationConstruction(int length, int kind, int lines, int direction, int x, int y, int level) {
    CStationList* stations = SingletonTable.stationList;
    // The fallback is not 0 as elsewhere: the bits of this result are objections, and 0 would read
    // as a free site. Each bit picks a notice counted from index 9, so bit 4, the third, gives
    // index 11.
    if (!stations) return kStationRefusals;
    return stations->CheckConstruction(length, 0, kind, lines, direction, x, y, level);
}
// key receives the station's kind and key2 its line count. Both are written only when 1 is
// returned.
int MapInputWorld::FindStation(int x, int y, int level, int& key, int& key2) {
    CStationList* stations = SingletonTable.stationList;
    const StationRecord* record = stations ? stations->FindByCell(x, y, level) : nullptr;
    if (!record) return 0;
    key = record->Kind;
    key2 = record->LineCount;
    return 1;
}
// Narrower than its name: a station cell that IsTrackOccupied reports as occupied also answers 0.
// The caller cannot tell that case from a cell without a station.
int MapInputWorld::IsStationCell(int x, int y, int level) {
    CStationList* stations = SingletonTable.stationList;
    if (!stations || !ToolGrid() || !stations->FindByCell(x, y, level)) return 0;
    return IsTrackOccupied(*ToolGrid(), x, y, level, 1) ? 0 : 1;
}

// --- pricing

int64_t MapInputWorld::PricePendingCells() { return ::PricePendingCells(); }
int64_t MapInputWorld::PriceCollectedCells(int mode) { return ::PriceCollectedCells(mode); }
int64_t MapInputWorld::CostOfFootprint(int direction, int category, int subtype, int mode, int x, int y, int level) {
    return ::CostOfFootprint(direction, category, subtype, mode, x, y, level);
}
MapQuote MapInputWorld::Quote() {
    // Nothing is priced here. The values are a copy of what PricingQuote holds now, so a later
    // calculation does not alter a quote already taken. The airport value sits beside the current
    // quote, not inside it.
    const QuoteValues& q = PricingQuote.current;
    return MapQuote{q.total, q.landSum, q.levelCostSum, PricingQuote.airport};
}

// --- the ledger

void MapInputWorld::PostExpense(int category, int64_t amount) { ::PostExpense(category, amount); }
void MapInputWorld::PostExpenseByType(int category, int64_t amount) { ::PostExpenseByType(category, amount); }
// The place of post differs among these ledger calls: third here, fourth in CostOfArea and
// GetBuildCost, second in ChargeTwentyPercent and the two height calls, last in
// ChargeTwentyPercentOfCost. Since the neighbouring arguments are ints as well, a swap goes
// unnoticed by the compiler.
int64_t MapInputWorld::PostStoredExpense(int category, int subtype, int post) {
    return ::PostStoredExpense(category, subtype, post);
}
int64_t MapInputWorld::CostOfArea(int direction, int category, int subtype, int post, int x, int y) {
    return ::CostOfArea(direction, category, subtype, post, x, y);
}
int64_t MapInputWorld::ChargeTwentyPercentOfHeightCost(int level, int post, int category, int subtype, int x, int y) {
    return ::ChargeTwentyPercentOfHeightCost(level, post, category, subtype, x, y);
}
int64_t MapInputWorld::ChargeTwentyPercent(int category, int post, int subtype) {
    return ::ChargeTwentyPercent(category, post, subtype);
}
int64_t MapInputWorld::ChargeTwentyPercentOfCost(int category, int subtype, int d, int variant, int size, int post) {
    return ::ChargeTwentyPercentOfCost(category, subtype, d, variant, size, post);
}
int64_t MapInputWorld::GetHeightScaledCost(int level, int post, int category, int subtype, int x, int y) {
    return ::GetHeightScaledCost(level, post, category, subtype, x, y);
}
// d is the level difference of StationCostTerms. Here post stands between d and variant, whereas
// ChargeTwentyPercentOfCost takes d, variant and size in a row.
int64_t MapInputWorld::GetBuildCost(int category, int subtype, int d, int post, int variant, int size) {
    return ::GetBuildCost(category, subtype, d, post, variant, size);
}
int64_t MapInputWorld::CostPer500000(int count, int post) { return ::CostPer500000(count, post); }

// --- property, development and material

void MapInputWorld::SetPropertyCell(int x, int y, int category, int subtype, int direction, int level, int64_t amount) {
    ::SetPropertyCell(x, y, category, subtype, direction, level, amount);
}
void MapInputWorld::ClearPropertyCell(int x, int y) { ::ClearPropertyCell(x, y); }
int MapInputWorld::PropertyCellLevel(int x, int y) {
    // The property table has its own side length, so IsGridCell would be the wrong test here.
    if (x < 0 || x >= kPropertySide || y < 0 || y >= kPropertySide) return -1;
    const PropertyCell& cell = PropertyCellAt(x, y);
    // -1 stands for both off the table and not registered, which keeps a registered cell at level
    // 0 distinguishable.
    return cell.registered ? cell.level : -1;
}
void MapInputWorld::RefreshPropertyMarkers() { ::RefreshPropertyMarkers(); }
void MapInputWorld::ClassifyTileType(int category, int subtype, int x, int y) {
    // Despite the method's name, what is called is InitTileTimer; without a station development
    // object nothing happens.
    if (CStationDevelopment* development = SingletonTable.stationDevelopment)
        development->InitTileTimer(category, subtype, x, y);
}
int MapInputWorld::HasMaterialSupply(int category, int subtype, int x, int y, int level) {
    // The fixed -1 comes last here but third in DrawMaterialSupply, ahead of x. That method also
    // drops its result, so whether there is enough has to be asked here.
    return ::HasMaterialSupply(category, subtype, x, y, level, -1);
}
void MapInputWorld::DrawMaterialSupply(int category, int subtype, int x, int y, int level) {
    (void)::DrawMaterialSupply(category, subtype, -1, x, y, level);
}

// --- what the player sees and hears

void MapInputWorld::Notice(NoticeId notice) { RaiseNotice(notice, kNoticeShownMs); }
void MapInputWorld::PlaySound(int soundId) { GetWindowLayerNeighbours().PlaySystemSound(soundId, kToolSoundVolume); }
void MapInputWorld::RefreshWholeMinimap(int layerFlags) {
    // The rectangle spans the full minimap; for a change around one structure the two calls below
    // take its position instead.
    if (CLand* land = SingletonTable.land) land->UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, layerFlags);
}
void MapInputWorld::RefreshMinimapAroundA(int category, int subtype, int direction, int x, int y) {
    ::RefreshMinimapAroundA(category, subtype, direction, x, y);
}
void MapInputWorld::RefreshMinimapAroundB(int category, int subtype, int direction, int x, int y) {
    ::RefreshMinimapAroundB(category, subtype, direction, x, y);
}
void MapInputWorld::CloseWindow(int id) { (void)::CloseWindow(SingletonTable.windowLayer, id); }
int MapInputWorld::Random() { return GameRandom(); }
