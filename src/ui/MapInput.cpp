// The input on the map. One flat frame step: the mode is chosen from the
// dialog in front, a mode change takes a frame of its own, then the tool
// cell and working level are fixed and the mode's tool runs. Prices are
// taken without booking; every booking is an explicit posting call made
// once after the world changed, so a refusal books nothing.
#include "ui/MapInput.h"

#include "core/OptionTable.h"
#include "core/SoundWaves.h"
#include "world/CostTable.h"
#include "transport/StationList.h"
#include "ui/HitTest.h"
#include "ui/ItemData.h"
#include "ui/MapInputWorld.h"
#include "ui/MapSelection.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "world/LandMinimap.h"
#include "world/SpecialTrackPrices.h"
#include "world/TypeClassification.h"
#include "world/BuildToolState.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <algorithm>

// The mode in force this frame, and below it the mode whose tool was last started. HandleViewInput
// compares its new choice with the second one; SwitchMode sets both together.
int32_t MapInputMode = kMapModeNone;
int32_t PreviousMapInputMode = kMapModeNone;
// The shared record of the current tool: its cell, what it places and what the price preview
// shows. HandleViewInput refreshes the cell and clears the preview before the mode's function
// runs.
ToolSelectionRecord ToolSelection;
int32_t CursorGroundLevel = 0;
TrackPaletteGroupRecord TrackPaletteGroup;
StationPaletteListRecord StationPaletteList;
// Line counts and, below, platform lengths, indexed by station type. Placing and pricing read the
// same entries, so a change here affects both. ResetMapInputState repeats these starting values.
std::array<int32_t, kStationTypes> StationTypeLineCounts{1, 1, 1, 1};
std::array<int32_t, kStationTypes> StationTypeLengths{5, 5, 5, 5};

StationCostTerms StationBuildCostTerms(int kind) {
    // The clamp keeps the table index valid for whatever kind is passed. The first term is the
    // height over the ground: working level 5 over ground 2 gives 3, and a station below ground
    // gives a negative number.
    const int k = std::clamp(kind, 0, kStationTypes - 1);
    return {WorkingLevel - CursorGroundLevel, k, StationTypeLineCounts[std::size_t(k)]};
}

// The helpers of the frame step, in a namespace of their own: the folder's
// files are compiled together.
namespace mapinput {
namespace {

// With the level display off the tools do nothing above this level.
constexpr int kHighestToolLevel = 11;
// Area placement only on land at these ground levels.
constexpr int kAreaLowestGround = 2;
constexpr int kAreaHighestGround = 11;
// The control ids of the map surface (window 0) and the main bar's surface.
constexpr int kMapSurfaceControl = 1;
constexpr int kMainBarSurfaceControl = 3;
constexpr int kTrainSlots = 60;
// A cell holds up to three overlaid track pieces.
constexpr int kTrackPiecesPerCell = 3;
// The pricing modes of the collected cells.
constexpr int kPricePlacement = 0;
constexpr int kPriceRemoval = 1;
constexpr int kPriceSingleCell = 2;
constexpr int kPriceClearing = 3;
// The track cells that go with a removed piece: plain pieces of icon class
// 1 to 3 (pillars and their kin).
constexpr int kFirstStackedClass = 1;
constexpr int kLastStackedClass = 3;
// Level crossings and the plain track left when one is demolished.
constexpr int kFirstCrossing = 52;
constexpr int kLastCrossing = 54;
constexpr int kCrossingTrackEven = 37;
constexpr int kCrossingTrackOdd = 32;
// Station columns removed by their own operations.
constexpr int kStationColumnTop = 19;
constexpr int kStationLevelsA = 17;
constexpr int kStationLevelsB = 18;
// The airport preview shows this subtype.
constexpr int kAirportPreviewSubtype = 3;
constexpr int kAirportLevel = 2;
constexpr int kMostAirports = 1;
// The station kinds of the check on the ground.
constexpr int kStationOnGround = 0;
constexpr int kStationRaised = 1;
constexpr int kStationSunk = 2;
constexpr int kStationOnGroundB = 3;
constexpr int kFollowGroundStationEntry = 1;

bool IsOverMap() {
    return PointerState.hovered == kMapSurfaceControl || PointerState.hovered == kMainBarSurfaceControl;
}
bool IsDragging() { return DragState.dragActive != 0; }

int PalettePage(int window) { return WindowTable[std::size_t(window)].page; }

// The direction an item is offered in (the item data's state byte).
int ItemDirection(int category, int subtype) {
    // Anything outside the item table is offered in direction 0. The mask on the state byte keeps
    // the result to 0 to 3, whatever its higher bits hold.
    if (category < 0 || category >= kItemGroupCount || subtype < 0 || subtype >= kItemsPerGroup) return 0;
    return ItemDataTable[std::size_t(category)][std::size_t(subtype)][kItemStateByte] & 3;
}


// What a placement stores about its footprint in the property grid.
int FootprintClass(int category) {
    if (category == CategoryHighSpeedTrack || category == CategoryMaglevTrack || category == CategoryShoreWorks)
        return 4;
    // Both range tests depend on the order of the category values, so a category inserted between
    // the ends joins class 1. That class alone makes UpdatePropertyGrid record a property; 0, 3
    // and 4 all lead to the owned mark being taken away.
    if ((category >= CategoryCondominiums && category <= CategoryFactory) || category == CategoryStationConcourse ||
        (category >= CategoryMaterialYard && category <= CategoryUnderConstruction))
        return 1;
    if (category == CategoryParks || category == CategorySchool) return 3;
    return 0;
}
constexpr int kOwnedFootprintClass = 1;

// Decides how a finished area selection is used: true fills it cell by cell through
// CommitAreaCell, false places the structure a single time at the tool cell.
bool IsAreaCategory(int category, int subtype) {
    switch (category) {
    case CategoryTrees:
    case CategoryWoods:
    case CategoryForest:
    case CategoryHouses: return true;
    case CategoryFields: return subtype < 5;
    case CategoryLowRiseBuildings: return subtype != 6;
    default: return false;
    }
}

// The categories an area placement never replaces.
bool KeepsAreaCell(int category) {
    // Asked about the owner of the ground cell. Whatever is not listed here is priced for removal
    // and then overwritten, so a new category that must survive an area placement has to be added.
    switch (category) {
    case CategoryTrack:
    case CategoryStationConcourse:
    case CategoryMaterialYard:
    case CategoryRoad:
    case CategoryAirport:
    case CategoryPort:
    case CategoryMarina:
    case CategorySkyscrapers:
    case CategoryHighRiseBuildings:
    case CategoryHighSpeedTrack:
    case CategoryMaglevTrack:
    case CategoryStation: return true;
    default: return false;
    }
}

// The categories the demolish tool leaves alone.
bool IsDemolishable(int category) {
    // Track is refused here as a whole; DemolishCell handles the level crossings before it asks,
    // since they carry the track category too.
    switch (category) {
    case CategoryEmpty:
    case CategoryTrack:
    case CategoryStationConcourse:
    case CategoryMaterialYard:
    case CategoryHighSpeedTrack:
    case CategoryMaglevTrack:
    case CategoryStation: return false;
    default: return true;
    }
}

// What the tools share for one frame. HandleViewInput fills it after the tool cell and working
// level are fixed, so the cell describes the map before the tool changed anything. It holds the
// world by reference and must not be kept beyond the call.
struct Frame {
    MapInputWorld& w;
    bool click;       // a left release over the map's input, no drag, not suppressed
    int view;         // the view direction
    MapCellInfo cell; // the tool cell's owner at the tool level
    int turned;       // its direction as the view shows it
};

// The direction a structure chosen on screen has on the map.
int MapDirection(const Frame& f, int screenDirection) { return (screenDirection - f.view + 4) & 3; }

void Raise(Frame& f, NoticeId notice) { f.w.Notice(notice); }

// --- mode choice

int ChooseMode(MapInputWorld& w) {
    // Starts from inspecting and lets the dialog in front override it. The choice is made afresh
    // each frame and depends on the palettes' state, not on the previous mode.
    int mode = kMapModeInspect;
    const int front = FrontDialog;
    // A train can be placed when its slot is in use and it is not yet on the map. The range test
    // comes first because the selected slot goes into both world calls. A drag, such as one of a
    // list's thumb, keeps the mode from being chosen.
    if ((front == WindowTrainList || front == WindowVehicleCatalogue) && SelectedTrain >= 0 &&
        SelectedTrain < kTrainSlots && w.TrainSlotUsed(SelectedTrain) && !w.TrainOnMap(SelectedTrain) && !IsDragging())
        mode = kMapModePlaceTrain;
    if (front == WindowBuildPalette && PalettePage(WindowBuildPalette) == 0) {
        const int group = std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1);
        // One entry of each palette group stands for the track itself; the other entries are
        // structures. Together with the place or remove action this gives the four modes 3 to 6.
        const bool track = TrackPaletteGroup.selectedEntry[std::size_t(group)] == kTrackPaletteTrackEntry;
        if (track)
            mode = PaletteTrackAction() == 0 ? kMapModeLayTrack : kMapModeRemoveTrack;
        else
            mode = PaletteTrackAction() == 0 ? kMapModePlaceTrackStructure : kMapModeRemoveTrackStructure;
    }
    if (front == WindowBuildPalette && PalettePage(WindowBuildPalette) == 1) {
        if (StationPaletteList.list == 0)
            mode = PaletteStationAction() == 0 ? kMapModePlaceStation : kMapModeRemoveStation;
        else
            mode = PaletteStationAction() == 0 ? kMapModePlaceFacility : kMapModeRemoveFacility;
    }
    if (front == WindowStructurePalette && PalettePage(WindowStructurePalette) == 0)
        mode = PaletteStructureMode() == 0 ? kMapModePlaceBuilding : kMapModeDemolish;
    // Laying track outlives the pointer leaving the map, so moving over a window does not switch
    // the mode and restart the tool in the middle of a run. LayTrack therefore tests IsOverMap
    // itself before it builds.
    if (!IsOverMap() && mode != kMapModeLayTrack) mode = kMapModeNone;
    return mode;
}

// A new mode takes this frame: the tool is started afresh.
void SwitchMode(MapInputWorld& w, int mode) {
    w.SetToolCursorFlag(0);
    // PreviousMapInputMode still names the mode being left here; it is overwritten at the end.
    // Moving this test below that assignment would make it look at the new mode instead.
    if (PreviousMapInputMode == kMapModeLayTrack) w.BeginTool();
    ToolSelection.previewCategory = 0;
    ToolSelection.previewSubtype = 0;
    w.BeginTool();
    switch (mode) {
    // The train is handed over before the tool is started once more, so that start already has the
    // slot to place.
    case kMapModePlaceTrain:
        w.SetTrainToPlace(SelectedTrain);
        w.BeginTool();
        break;
    case kMapModeLayTrack:
    case kMapModeRemoveTrack: w.BeginTool(); break;
    case kMapModePlaceTrackStructure:
    case kMapModePlaceStation:
    case kMapModePlaceFacility:
    case kMapModePlaceBuilding:
        w.ClearToolValue();
        w.PickCell();
        break;
    default: break;
    }
    // The range covers modes 5 to 12 and relies on their numeric order. Placing a train, laying
    // track, removing track and the empty mode keep the flag at 0 from the top of the function.
    if ((mode >= kMapModePlaceTrackStructure && mode <= kMapModeDemolish) || mode == kMapModeInspect)
        w.SetToolCursorFlag(1);
    PreviousMapInputMode = mode;
    MapInputMode = mode;
}

// --- tool cell and working level

void ChooseWorkingLevel(MapInputWorld& w, int mode, int x, int y) {
    const bool trackPage = mode >= kMapModeLayTrack && mode <= kMapModeRemoveTrackStructure;
    if (w.LevelDisplayOn()) {
        const int shown = w.DisplayedLevel();
        // While the lock is set, a track run in progress keeps the level it was started on, even
        // if the displayed level changes. The other modes follow the display at once, and their
        // tool level with it.
        if (trackPage) {
            if (w.LevelLock() == 0) WorkingLevel = shown;
        } else {
            WorkingLevel = shown;
            ToolSelection.level = shown;
        }
        return;
    }
    switch (mode) {
    case kMapModeLayTrack:
    case kMapModeRemoveTrack:
    case kMapModePlaceTrackStructure:
    case kMapModeRemoveTrackStructure:
    case kMapModeRemoveStation: WorkingLevel = w.RaiseToGroundLevel(WorkingLevel, x, y); break;
    // Entry 1 passes the current working level on to be raised to the ground, so a level chosen by
    // the player can matter. The other entries take the land's level and ignore the earlier
    // working level.
    case kMapModePlaceStation:
        WorkingLevel = StationPaletteList.selectedEntry[0] == kFollowGroundStationEntry
            ? w.RaiseToGroundLevel(WorkingLevel, x, y)
            : w.LandGroundLevel(x, y);
        break;
    case kMapModePlaceTrain:
        // The request to follow the ground is used up by the first cell that fits: LandByte3 is 0
        // and the ground is at sea level or higher. Until then the flag stays 1 and is tried again
        // next frame; afterwards the level is left to the player's steps.
        if (FollowGroundOnce == 1 && w.LandByte3(x, y) == 0) {
            const int ground = w.LandGroundLevel(x, y);
            if (ground >= kSeaLevel) {
                WorkingLevel = ground;
                ToolSelection.level = ground;
                FollowGroundOnce = 0;
            }
        }
        break;
    default: WorkingLevel = w.GroundLevelCapped(x, y, WorkingLevel); break;
    }
}

// --- mode 3: lay track

void LayTrack(Frame& f) {
    MapInputWorld& w = f.w;
    // This mode also runs with the pointer off the map, so a click counts only over it.
    bool commit = f.click && IsOverMap();
    if (commit && w.Quote().airport) {
        Raise(f, mapnotice::kAirportInTheWay);
        commit = false;
    }
    // The run's cells are gathered while it is shown; the click that builds
    // it keeps them for its price.
    if (!commit) w.ClearPendingCells();
    const int result = w.LayTrack(commit ? 1 : 0);
    // The lock is read after the tool ran: the click that starts a run
    // leaves it set, and only the click that builds the run books.
    (void)w.PricePendingCells();
    // A click can start a run, build it or fail. Booking needs all three: a click that was let
    // through, a lock released by the tool, and the result for a buildable piece.
    if (!commit || w.LevelLock() != 0 || result != kRunPieceBuildable) return;
    // Read again after the pricing above, so the posted amounts belong to the run just built and
    // not to the quote tested at the top.
    const MapQuote quote = w.Quote();
    w.PlaySound(WaveBuild);
    // The sum is posted in two parts, the land and the rest. With land 100, total 300 and level
    // cost 50, the postings are 100 and 250, together the total plus the level cost.
    w.PostExpenseByType(CategoryTrack, quote.land);
    w.PostExpenseByType(CategoryTrack, quote.levelCost + (quote.total - quote.land));
    w.RefreshWholeMinimap(kMinimapStructures | kMinimapTrack);
}

// --- mode 5: place a track structure

void PlaceTrackStructure(Frame& f) {
    MapInputWorld& w = f.w;
    if (ToolSelection.category < 1) return;
    bool commit = f.click;
    if (commit && w.Quote().airport) {
        Raise(f, mapnotice::kAirportInTheWay);
        commit = false;
    }
    const int group = std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1);
    // Group and entry are both clamped before the palette lookup, since either may hold a stored
    // value outside the table. The looked-up entry then replaces category, subtype and direction
    // in ToolSelection every frame.
    const int entry = std::clamp(TrackPaletteGroup.selectedEntry[std::size_t(group)], 0, kTrackPaletteEntries - 1);
    const PaletteEntry e = TrackPaletteLists(group, entry);
    ToolSelection.category = e.category;
    ToolSelection.subtype = e.subtype;
    ToolSelection.direction = ItemDirection(e.category, e.subtype);
    // The collected cells are emptied first so that the price below covers this attempt alone. The
    // tool runs with commit 0 on frames without a click, so cells left from earlier frames would
    // otherwise add up.
    w.ClearChangedCells();
    const int placed = w.PlaceStructure(MapDirection(f, ToolSelection.direction), ToolSelection.category,
        ToolSelection.subtype, WorkingLevel, commit ? 1 : 0);
    const int64_t price = w.PriceCollectedCells(kPriceClearing);
    // A refused or uncommitted attempt ends here, before the sound, the posting and the minimap.
    if (!commit || !placed) return;
    w.PlaySound(WaveBuild);
    (void)w.GetHeightScaledCost(
        ToolSelection.level, 1, ToolSelection.category, ToolSelection.subtype, ToolSelection.x, ToolSelection.y);
    w.PostExpense(CategoryTrack, price);
    w.RefreshWholeMinimap(kMinimapStructures | kMinimapTrack);
}

// --- modes 4 and 6: remove track

void SetTrackPreview(int subtype, int turned) {
    // Picks the price table entry for a track type. A type with a family uses that family's
    // category and its index within it; a negative family means special track, priced by icon
    // index. The removal code also reads these preview fields for its charge, so this must run
    // before the charge is taken.
    const TrackTypeInfo info = GetTrackTypeInfo(subtype);
    if (info.family < 0) {
        ToolSelection.previewCategory = kSpecialTrackCostCategory;
        ToolSelection.previewSubtype = CommandToIconIndex(subtype);
    } else {
        ToolSelection.previewCategory = kTrackFamilyCostCategory + info.family;
        ToolSelection.previewSubtype = info.index;
    }
    ToolSelection.previewDirection = turned;
}

// True for special track of icon class 1 to 3. RemoveTrackCell uses it to find how far a removed
// piece's column reaches up and down; ordinary track of a family ends the search.
bool IsStackedTrack(MapInputWorld& w, int x, int y, int level) {
    const MapCellInfo c = w.OwnerCell(x, y, level);
    if (c.category != CategoryTrack || GetTrackTypeInfo(c.subtype).family >= 0) return false;
    const int iconClass = CommandToIconIndex(c.subtype);
    return iconClass >= kFirstStackedClass && iconClass <= kLastStackedClass;
}

// One call per possible overlaid piece. The results are joined by OR, so the return is nonzero if
// at least one of the three calls removed something.
int RemovePieces(MapInputWorld& w, int x, int y, int level) {
    int removed = 0;
    for (int k = 0; k < kTrackPiecesPerCell; ++k) removed |= w.RemoveTrackPiece(x, y, level);
    return removed;
}

// One cell of an area removal, at the working level.
void RemoveTrackCell(Frame& f, int x, int y, int level) {
    MapInputWorld& w = f.w;
    const MapCellInfo c = w.OwnerCell(x, y, level);
    if (c.category != CategoryTrack) return;
    const int turned = (c.direction + f.view) & 3;
    SetTrackPreview(c.subtype, turned);
    // A blocked cell raises its notice and is skipped, while the caller goes on with the rest of
    // the area.
    if (w.IsTrackRemovalBlocked(x, y, level)) {
        Raise(f, mapnotice::kTrackNotRemovable);
        return;
    }
    (void)w.CostOfFootprint(c.direction, CategoryTrack, c.subtype, kPriceSingleCell, x, y, level);
    // Taken while the piece still stands and from the preview fields set above. It is one charge
    // for the whole column, since the levels removed below add nothing to it.
    const int64_t charge =
        w.ChargeTwentyPercentOfHeightCost(level, 0, ToolSelection.previewCategory, ToolSelection.previewSubtype, x, y);
    int removed = RemovePieces(w, x, y, level);
    // Walks down and then up from the working level and stops at the first level without stacked
    // track. With the piece at level 4, stacked pieces at 3 and 2 and none at 1, levels 3 and 2 go
    // and anything at 0 stays.
    for (int l = level - 1; l >= 0 && IsStackedTrack(w, x, y, l); --l) removed |= RemovePieces(w, x, y, l);
    for (int l = level + 1; l <= kTopLevel && IsStackedTrack(w, x, y, l); ++l) removed |= RemovePieces(w, x, y, l);
    // Nothing is booked when no call removed a piece.
    if (removed) w.PostExpenseByType(ToolSelection.previewCategory, charge);
}

// Serves modes 4 and 6, as the piece to remove is read from the map and not from the palette. The
// area branch handles each cell on its own; the single branch uses the tool cell found at the
// start of the frame.
void RemoveTrack(Frame& f) {
    MapInputWorld& w = f.w;
    const int x = ToolSelection.x, y = ToolSelection.y, level = ToolSelection.level;
    if (f.cell.category == CategoryTrack) SetTrackPreview(f.cell.subtype, f.turned);
    if (OptionValue(OptionId::AreaOperations) == 1 && OptionValue(OptionId::AreaRemoval) == 1 &&
        w.AreaSelectionActive()) {
        w.DrawAreaPreviews(0);
        // The order of the two tests matters: StepSelection is called on a click and not on every
        // frame. Any result but 1 leaves the map as it is.
        if (!f.click || w.StepSelection() != 1) return;
        MapCellArea a;
        (void)w.GetSelection(a);
        // The corners are copied into a local before the selection is cancelled, since the loop
        // needs them afterwards.
        w.CancelSelectionStep();
        for (int cx = a.x0; cx <= a.x1; ++cx)
            for (int cy = a.y0; cy <= a.y1; ++cy)
                if (OnMap(cx, cy)) RemoveTrackCell(f, cx, cy, WorkingLevel);
        w.PlaySound(WaveRemove);
        w.RefreshWholeMinimap(kMinimapTrack);
        return;
    }
    bool commit = f.click;
    if (commit && w.IsTrackRemovalBlocked(x, y, level)) {
        Raise(f, mapnotice::kTrackNotRemovable);
        commit = false;
    }
    int64_t charge = 0;
    // The charge must be worked out before RemoveAtCursor takes the piece away. Without a commit
    // it stays 0 and is not posted.
    if (commit && f.cell.category == CategoryTrack) {
        (void)w.CostOfFootprint(f.cell.direction, CategoryTrack, f.cell.subtype, kPriceSingleCell, x, y, level);
        charge = w.ChargeTwentyPercentOfHeightCost(
            level, 0, ToolSelection.previewCategory, ToolSelection.previewSubtype, x, y);
    }
    // Runs on every frame, with 0 when there is no click or the removal is blocked. The second
    // test keeps such a frame from reaching the sound and the posting even if the call reports
    // success.
    if (!w.RemoveAtCursor(commit ? 1 : 0) || !commit) return;
    w.PlaySound(WaveRemove);
    w.PostExpenseByType(ToolSelection.previewCategory, charge);
    w.RefreshMinimapAroundB(f.cell.category, f.cell.subtype, f.cell.direction, x, y);
}

// --- mode 1: place a train

void PlaceTrain(Frame& f) {
    MapInputWorld& w = f.w;
    // Repeats the conditions of ChooseMode, because the slot number is used here directly and the
    // selection is shared state.
    if (SelectedTrain < 0 || SelectedTrain >= kTrainSlots || !w.TrainSlotUsed(SelectedTrain) ||
        w.TrainOnMap(SelectedTrain))
        return;
    // The tool runs on each frame, but its result is looked at on a click alone. Otherwise the
    // notices for -1 and -2 would be raised again and again while the pointer moves.
    const int result = w.PlaceTrain(f.click ? 1 : 0);
    if (!f.click) return;
    if (result == 0)
        (void)w.CostPer500000(w.TrainCarCount(SelectedTrain), 1);
    else if (result == -1)
        Raise(f, mapnotice::kTrainNotPlaced);
    else if (result == -2)
        Raise(f, mapnotice::kTrainNotPlacedB);
}

// --- mode 7: place a station

bool StationLevelAllowed(Frame& f, int kind) {
    const int level = ToolSelection.level;
    // For ground level 4, kinds 0 and 3 accept level 4 alone, and kind 1 accepts 4 and higher.
    // Kind 2 accepts 3 and lower anywhere, but 4 and higher just where LandByte3 is not 0. A
    // refusal raises its own notice here, so the caller needs none.
    switch (kind) {
    case kStationOnGround:
    case kStationOnGroundB:
        if (level > CursorGroundLevel) {
            Raise(f, mapnotice::kStationAboveGround);
            return false;
        }
        if (level < CursorGroundLevel) {
            Raise(f, mapnotice::kStationBelowGround);
            return false;
        }
        return true;
    case kStationRaised:
        if (level < CursorGroundLevel) {
            Raise(f, mapnotice::kStationBelowGround);
            return false;
        }
        return true;
    case kStationSunk:
        if (level < CursorGroundLevel || f.w.LandByte3(ToolSelection.x, ToolSelection.y) != 0) return true;
        Raise(f, mapnotice::kStationNeedsLand);
        return false;
    default: return false;
    }
}

void PlaceStation(Frame& f) {
    MapInputWorld& w = f.w;
    // Kept to the palette's entries here and to the station types further down: the two tables are
    // sized by different constants, so each index has its own clamp.
    const int kind = std::clamp(StationPaletteList.selectedEntry[0], 0, kStationPaletteEntries - 1);
    const PaletteEntry e = StationPaletteLists(0, kind);
    if (e.category < 1) return;
    ToolSelection.category = e.category;
    ToolSelection.subtype = e.subtype;
    ToolSelection.direction = ItemDirection(e.category, e.subtype);
    const std::size_t type = std::size_t(std::clamp(kind, 0, kStationTypes - 1));
    const int lines = StationTypeLineCounts[type];
    const int length = StationTypeLengths[type];
    const int direction = MapDirection(f, ToolSelection.direction);
    bool ok = false;
    int check = 0;
    if (f.click) {
        // The checks run from the level to a free station slot to the construction check to the
        // airport quote. A failure stops the later ones, so the player is told about the earliest
        // obstacle and check stays 0 if the construction check was not reached.
        ok = StationLevelAllowed(f, kind);
        if (ok && w.CountFreeStations() <= 0) {
            Raise(f, mapnotice::kNoFreeStation);
            ok = false;
        }
        if (ok) {
            check = w.CheckStationConstruction(
                length, kind, lines, direction, ToolSelection.x, ToolSelection.y, WorkingLevel);
            // Each set bit has a notice of its own, and all of them are raised, not just the
            // first. A check of 5 (bits 0 and 2) raises the notices at the first index and at the
            // first index plus 2.
            for (int b = 0; b < mapnotice::kStationCheckBits; ++b) {
                if ((check & (1 << b)) == 0) continue;
                Raise(f, NoticeId{NoticeGroup::Construction, mapnotice::kStationCheckFirstIndex + b});
                ok = false;
            }
            if (ok && w.Quote().airport) {
                Raise(f, mapnotice::kAirportInTheWay);
                ok = false;
            }
        }
    }
    w.ClearChangedCells();
    // Called on every frame; ok decides whether the station is really built. The cells it collects
    // are then priced in either case.
    const int placed = w.PlaceStation(WorkingLevel, kind, lines, length, direction, ok ? 1 : 0);
    const int64_t price = w.PriceCollectedCells(kPriceClearing);
    if (!ok || !placed) return;
    // With ok still set, none of the notice bits can be in check, so what remains lies above them.
    // The rebuild bit closes the two station windows and goes on to the booking; any other
    // remaining bit ends the function before the sound and the posting.
    if ((check & kStationRebuild) != 0) {
        w.CloseWindow(WindowStationInfo);
        w.CloseWindow(WindowStationTool);
        w.ResetCursorCell();
    } else if (check != 0) {
        return;
    }
    w.PlaySound(WaveBuild);
    const StationCostTerms terms = StationBuildCostTerms(kind);
    (void)w.GetBuildCost(
        ToolSelection.category, ToolSelection.subtype, terms.levelDifference, 1, terms.variant, terms.size);
    w.PostExpense(ToolSelection.category, price);
    w.RefreshWholeMinimap(kMinimapStructures | kMinimapTrack);
}

// --- mode 8: remove a station

void RemoveStation(Frame& f) {
    MapInputWorld& w = f.w;
    // In this mode the frame's cell was looked up at the working level, not at the cursor's ground
    // level, so raised and sunk stations can be reached.
    if (f.cell.category != CategoryStation) return;
    const int x = f.cell.x, y = f.cell.y, level = f.cell.level;
    // These parts are recognised by the raw subtype at the owner's cell. They go through their own
    // operations and return early, so no sound is played and no price is posted for them here.
    const int raw = w.RawSubtype(x, y, level);
    if (raw == kStationColumnTop || raw == kStationLevelsA || raw == kStationLevelsB) {
        ToolSelection.previewCategory = CategoryStation;
        ToolSelection.previewSubtype = raw;
        if (!f.click) return;
        if (raw == kStationColumnTop)
            (void)w.ClearStationColumn(x, y, level);
        else
            (void)w.CountStationLevelsBelow(x, y, level);
        return;
    }
    int key = 0, key2 = 0;
    if (!w.FindStation(x, y, level, key, key2)) return;
    // The subtype counts from 0, so subtype 2 is a station of three lines.
    const int lines = f.cell.subtype + 1;
    const int height = WorkingLevel - CursorGroundLevel;
    ToolSelection.previewCategory = kStationCostCategory;
    ToolSelection.previewSubtype = key;
    ToolSelection.previewExtras = {lines, key2, height};
    ToolSelection.previewDirection = f.turned;
    if (!f.click) return;
    // The price is taken while the station still stands. If the next test refuses the removal, the
    // value is dropped without a posting.
    const int64_t price = w.CostOfFootprint(f.cell.direction, kStationCostCategory, key, kPriceRemoval, x, y, level);
    if (!w.IsStationCell(x, y, level)) {
        Raise(f, mapnotice::kStationNotRemovable);
        return;
    }
    w.PlaySound(WaveRemove);
    (void)w.ClearObject(x, y, level);
    (void)w.ChargeTwentyPercentOfCost(kStationCostCategory, key, height, 0, lines, 1);
    w.PostExpense(kStationCostCategory, price);
    w.RefreshWholeMinimap(kMinimapTrack);
}

// --- modes 9 and 11: facilities and buildings

// The property grid after a placement at (x, y, level).
void UpdatePropertyGrid(
    MapInputWorld& w, int category, int subtype, int direction, int x, int y, int level, int64_t amount) {
    // A material yard gets no property record. It removes one that was at its cell, but just when
    // that record is for the same level, so a property at another level of the column stays.
    if (category == CategoryMaterialYard) {
        if (w.PropertyCellLevel(x, y) == level) w.ClearPropertyCell(x, y);
        return;
    }
    if (FootprintClass(category) != kOwnedFootprintClass) {
        w.SetCellOwned(x, y, 0);
        return;
    }
    // The record is kept at the owner's cell, not at the cell clicked, so the different cells of a
    // larger structure lead to the same entry.
    const MapCellInfo owner = w.OwnerCell(x, y, level);
    int ownerLevel = owner.level;
    // The recorded level of a ski slope in direction 2 or 3 is one below the placement level and
    // never below 0: level 5 gives 4, level 0 stays 0.
    if (category == CategorySkiSlope && (direction == 2 || direction == 3)) ownerLevel = std::max(0, level - 1);
    w.SetCellOwned(owner.x, owner.y, 1);
    w.SetPropertyCell(owner.x, owner.y, category, subtype, direction, ownerLevel, amount);
}

// Whether an area cell gets the structure, and in which direction.
bool ThinArea(MapInputWorld& w, int category, int subtype, int& direction) {
    // Drawn before the option is read, so one random number is used up per call even with random
    // directions off. In that case every cell is filled and direction keeps the value the caller
    // passed in.
    const int drawn = w.Random() & 3;
    if (OptionValue(OptionId::AreaRandomDirections) == 0) return true;
    direction = drawn;
    switch (category) {
    case CategoryTrees: return w.Random() % 12 < 6;
    // Remainders 1 to 3 pass, and 0 passes if the drawn direction is 0 or 1. With evenly spread
    // draws, that is 3.5 of 8 cells, or 7 in 16.
    case CategoryWoods: {
        const int r = w.Random() % 8;
        return r < 4 && (r > 0 || drawn < 2);
    }
    case CategoryForest:
        // Both branches fill half the cells for even draws. Subtypes below 9 all face direction 0;
        // for the others, remainders 0 to 8 are set to direction 0 and 9 to 13 keep the drawn one.
        if (subtype < 9) {
            direction = 0;
            return w.Random() % 18 < 9;
        } else {
            const int r = w.Random() % 28;
            if (r < 9) direction = 0;
            return r < 14;
        }
    case CategoryFields: {
        // Subtype 3 fills five cells in ten, the other subtypes four, because remainder 3 is left
        // out for them.
        const int r = w.Random() % 10;
        return subtype == 3 ? r <= 4 : (r <= 4 && r != 3);
    }
    case CategoryHouses: {
        // Remainders 0, 1 and 3 pass, three in eight. Subtype 2 also lets remainder 2 through one
        // time in five, which takes a further draw and raises the share to two in five.
        const int r = w.Random() % 8;
        if (subtype == 2) return r < 4 && (r != 2 || w.Random() % 5 == 0);
        return r < 4 && r != 2;
    }
    case CategoryLowRiseBuildings: {
        // Remainders 0 to 5 and 7 pass, seven cells in sixteen.
        const int r = w.Random() % 16;
        return !(r == 6 || r > 7);
    }
    default: return true;
    }
}

// Handles one cell of an area and skips it silently if something does not fit, so a large area
// does not flood the player with notices. Every test comes before the first posting; a skipped
// cell costs nothing.
void CommitAreaCell(Frame& f, int x, int y) {
    MapInputWorld& w = f.w;
    const int category = ToolSelection.category, subtype = ToolSelection.subtype;
    const int ground = w.LandGroundLevel(x, y);
    if (ground < kAreaLowestGround || ground > kAreaHighestGround) return;
    int direction = MapDirection(f, ToolSelection.direction);
    if (!ThinArea(w, category, subtype, direction)) return;
    if (w.LandByte3(x, y) != 0) return;
    const MapCellInfo existing = w.OwnerCell(x, y, ground);
    if (KeepsAreaCell(existing.category)) return;
    const int height = std::max(1, w.HeightLevels(category, subtype));
    // The structure's top must stay on the grid, as the placement check
    // requires of every structure.
    if (ground + height - 1 > kTopLevel) return;
    // Starts one level above the ground, as the ground level itself was judged through its owner.
    // A height of 1 makes the loop empty; at ground 4 a height of 3 tests levels 5 and 6.
    for (int l = ground + 1; l < ground + height; ++l)
        if (w.RawCategory(x, y, l) != CategoryEmpty) return;
    int64_t removal = 0;
    // Priced from the owner's cell, and before the new object is put there, because the old one
    // can no longer be read afterwards.
    if (existing.category != CategoryEmpty)
        removal = w.CostOfFootprint(existing.direction, existing.category, existing.subtype, kPriceRemoval, existing.x,
            existing.y, existing.level);
    const int64_t stored = w.PostStoredExpense(category, subtype, 1);
    (void)w.CostOfArea(direction, category, subtype, 1, x, y);
    (void)w.PutObject(category, subtype, direction, x, y, ground);
    // The removal is booked under the category of the new structure, not of the one that stood
    // there. The same amount goes into the property's stored value below.
    if (existing.category != CategoryEmpty) w.PostExpense(category, removal);
    w.ClassifyTileType(category, subtype, x, y);
    UpdatePropertyGrid(w, category, subtype, direction, x, y, ground, stored + removal);
}

// The shared end of a single placement, and the preview as well: with ok false it still runs the
// tool and prices the cells, but returns before anything is used up or booked. The area branch
// calls it with ok true for categories that do not fill cells.
void PlaceOnce(Frame& f, bool ok) {
    MapInputWorld& w = f.w;
    const int category = ToolSelection.category, subtype = ToolSelection.subtype;
    const int x = ToolSelection.x, y = ToolSelection.y, level = ToolSelection.level;
    const int direction = MapDirection(f, ToolSelection.direction);
    w.ClearChangedCells();
    const int placed = w.PlaceStructure(direction, category, subtype, WorkingLevel, ok ? 1 : 0);
    const int64_t price = w.PriceCollectedCells(kPricePlacement);
    if (!ok || !placed) return;
    // Material is drawn after the structure stands, so a failed placement uses none.
    w.DrawMaterialSupply(category, subtype, x, y, level);
    w.PlaySound(WaveBuild);
    // Two amounts are booked, the stored expense and the price of the collected cells. Their sum
    // becomes the property's recorded amount.
    const int64_t stored = w.PostStoredExpense(category, subtype, 1);
    w.PostExpense(category, price);
    w.ClassifyTileType(category, subtype, x, y);
    w.RefreshWholeMinimap(kMinimapStructures);
    if (category == CategoryAirport) w.RecountAll();
    // Passes WorkingLevel, the same level the placement was given, so that the owner is looked up
    // where the structure was put.
    UpdatePropertyGrid(w, category, subtype, direction, x, y, WorkingLevel, stored + price);
    w.RefreshPropertyMarkers();
}

void PlaceStructure(Frame& f) {
    MapInputWorld& w = f.w;
    const int category = ToolSelection.category, subtype = ToolSelection.subtype;
    if (category < 1) return;
    // Both options must be 1 and a selection must be running. In that state the function returns
    // on every path, so the checks and the preview of a single placement below are not reached.
    if (OptionValue(OptionId::AreaPlacement) == 1 && OptionValue(OptionId::AreaSelection) == 1 &&
        w.AreaSelectionActive()) {
        if (!f.click || w.StepSelection() != 1) return;
        MapCellArea a;
        (void)w.GetSelection(a);
        w.CancelSelectionStep();
        if (!IsAreaCategory(category, subtype)) {
            // Placed once at the tool cell, without the level and airport
            // checks of a single placement.
            PlaceOnce(f, true);
            return;
        }
        for (int cx = a.x0; cx <= a.x1; ++cx)
            for (int cy = a.y0; cy <= a.y1; ++cy)
                if (OnMap(cx, cy)) CommitAreaCell(f, cx, cy);
        w.RefreshPropertyMarkers();
        w.RefreshWholeMinimap(kMinimapStructures);
        return;
    }
    bool ok = false;
    if (f.click) {
        const int level = ToolSelection.level;
        // With the level display off, the tool level in these modes is the cursor's ground level,
        // so this branch and the next one apply while the display is on. Below ground a material
        // yard alone is accepted, and that branch skips the airport and material tests.
        if (level < CursorGroundLevel) {
            ok = category == CategoryMaterialYard;
            if (!ok) Raise(f, mapnotice::kBuildingBelowGround);
        } else if (level > CursorGroundLevel) {
            Raise(f, mapnotice::kBuildingAboveGround);
        } else if (w.Quote().airport) {
            Raise(f, mapnotice::kAirportInTheWay);
        } else if (!w.HasMaterialSupply(category, subtype, ToolSelection.x, ToolSelection.y, level)) {
            Raise(f, mapnotice::kMaterialShort);
        } else {
            ok = true;
        }
        // Further conditions for an airport, tested whatever the chain above decided. They can
        // withdraw the permission but not grant it, and each raises its own notice, so one click
        // may show several.
        if (category == CategoryAirport) {
            if (w.AirportCount() > kMostAirports) {
                Raise(f, mapnotice::kAirportCount);
                ok = false;
            }
            if (level != kAirportLevel) {
                Raise(f, mapnotice::kAirportLevel);
                ok = false;
            }
        }
    }
    // Reached on every frame outside an area selection, with ok false unless a click passed all
    // tests.
    PlaceOnce(f, ok);
}

// --- mode 10: remove a station facility

void RemoveFacility(Frame& f) {
    MapInputWorld& w = f.w;
    (void)w.RemoveAtCursor(0);
    // Refers to the frame's copy of the cell, so category, position and direction can still be
    // used after the object has been cleared.
    const MapCellInfo& c = f.cell;
    if (c.category != CategoryStationConcourse && c.category != CategoryMaterialYard) return;
    ToolSelection.previewCategory = c.category;
    ToolSelection.previewSubtype = c.subtype;
    ToolSelection.previewDirection = f.turned;
    if (!f.click) return;
    w.PlaySound(WaveRemove);
    // The footprint is priced before the object goes, as the price function is given the standing
    // structure's cell.
    const int64_t price = w.CostOfFootprint(c.direction, c.category, c.subtype, kPriceRemoval, c.x, c.y, c.level);
    (void)w.ClearObject(c.x, c.y, c.level);
    (void)w.ChargeTwentyPercent(c.category, 1, c.subtype);
    w.PostExpense(c.category, price);
    w.RefreshMinimapAroundA(c.category, c.subtype, c.direction, c.x, c.y);
    // A yard never gets a property record of its own, so clearing is left to the concourse.
    if (c.category == CategoryMaterialYard) return;
    w.ClearPropertyCell(c.x, c.y);
    w.RefreshPropertyMarkers();
}

// --- mode 12: demolish

// Demolishes the structure at a cell; a level crossing becomes plain track.
// False when nothing there is for this tool.
bool DemolishCell(Frame& f, int x, int y, int level, bool single) {
    MapInputWorld& w = f.w;
    const MapCellInfo c = w.OwnerCell(x, y, level);
    // A crossing is cleared and replaced at once by plain track in direction 0: piece 37 for an
    // even direction, 32 for an odd one. It returns before the category test, which would refuse
    // it as track, and without a sound or a posting.
    if (c.category == CategoryTrack && c.subtype >= kFirstCrossing && c.subtype <= kLastCrossing) {
        (void)w.ClearObject(c.x, c.y, c.level);
        (void)w.PutObject(
            CategoryTrack, (c.direction & 1) == 0 ? kCrossingTrackEven : kCrossingTrackOdd, 0, c.x, c.y, c.level);
        return true;
    }
    if (!IsDemolishable(c.category)) return false;
    // In an area the caller plays the sound and redraws the minimap once for all cells; a single
    // demolition does both here.
    if (single) w.PlaySound(WaveRemove);
    const int64_t price = w.CostOfFootprint(c.direction, c.category, c.subtype, kPriceRemoval, c.x, c.y, c.level);
    (void)w.ClearObject(c.x, c.y, c.level);
    (void)w.ChargeTwentyPercent(c.category, 1, c.subtype);
    w.PostExpense(c.category, price);
    // The counts are taken again because an airport has gone, just as PlaceOnce does when one is
    // built. For a single demolition the whole minimap is redrawn instead of the part around the
    // cell.
    if (c.category == CategoryAirport) {
        w.RecountAll();
        if (single) w.RefreshWholeMinimap(kMinimapStructures);
    } else if (single) {
        w.RefreshMinimapAroundA(c.category, c.subtype, c.direction, c.x, c.y);
    }
    w.ClearPropertyCell(c.x, c.y);
    w.RefreshPropertyMarkers();
    return true;
}

void Demolish(Frame& f) {
    MapInputWorld& w = f.w;
    const bool selecting = w.AreaSelectionActive() != 0;
    if (selecting) w.DrawAreaPreviews(1);
    if (IsDemolishable(f.cell.category)) {
        ToolSelection.previewCategory = f.cell.category;
        ToolSelection.previewSubtype = f.cell.category == CategoryAirport ? kAirportPreviewSubtype : f.cell.subtype;
        ToolSelection.previewDirection = f.turned;
    }
    // Without a click, or while the selection is not finished, nothing further happens this frame,
    // not even the two single-cell previews below.
    if (OptionValue(OptionId::AreaOperations) == 1 && OptionValue(OptionId::AreaFurtherOperation) == 1 && selecting) {
        if (!f.click || w.StepSelection() != 1) return;
        MapCellArea a;
        (void)w.GetSelection(a);
        w.CancelSelectionStep();
        w.PlaySound(WaveRemove);
        for (int cx = a.x0; cx <= a.x1; ++cx) {
            for (int cy = a.y0; cy <= a.y1; ++cy) {
                if (!OnMap(cx, cy)) continue;
                // The level is chosen anew for each cell, so an area over uneven land is cleared
                // along the surface. Ground below sea level counts as sea level. With the level
                // display on, all cells use the displayed level.
                const int level =
                    w.LevelDisplayOn() ? w.DisplayedLevel() : std::max(w.LandGroundLevel(cx, cy), kSeaLevel);
                (void)DemolishCell(f, cx, cy, level, false);
            }
        }
        w.RefreshWholeMinimap(kMinimapStructures);
        return;
    }
    w.DrawPreview(1, 1, 0);
    w.DrawPreview(1, 1, 1);
    if (f.click) (void)DemolishCell(f, ToolSelection.x, ToolSelection.y, ToolSelection.level, true);
}

} // namespace
} // namespace mapinput

bool IsMapLeftClick() {
    // The release that ends a drag: the hit test has already ended the drag
    // this frame, but the capture it held lasts until the next frame (a plain
    // click's capture ends at its release).
    const bool dragEndsNow = DragState.capturedControl != 0;
    return PointerState.left == kButtonReleased && DragState.dragActive == 0 && !dragEndsNow && SuppressMapClick == 0;
}

// Runs once per frame and does its steps in a fixed order: choose the mode, start a new tool if it
// changed, fix the tool cell and working level, then run one tool. The tools rely on that order,
// since they read ToolSelection, WorkingLevel and CursorGroundLevel without working them out
// again.
void HandleViewInput(CWindowLayer* layer) {
    using namespace mapinput;
    if (IsWindowOpen(WindowTitle)) return;
    MapInputWorld& w = GetMapInputWorld();
    if (!w.Ready()) return;
    MapInputMode = kMapModeInspect;
    if (IsWindowOpen(WindowMainBar)) DrawMapSelection(w);
    const int mode = ChooseMode(w);
    if (mode != PreviousMapInputMode) {
        // The previous mode stays in force until the button is released.
        if (PointerState.left == kButtonPressed || PointerState.left == kButtonHeld) {
            MapInputMode = PreviousMapInputMode;
            return;
        }
        // The return leaves the new tool unused for this frame. On the next one the modes agree
        // and the tool runs, so a click that falls in the frame of the change does not build or
        // remove anything.
        SwitchMode(w, mode);
        return;
    }
    MapInputMode = mode;
    if (mode == kMapModeInspect) InspectMapCell(layer, w);
    if (mode == kMapModeNone || mode == kMapModeInspect) return;

    int x = 0, level = 0, y = 0;
    w.GetCursorCell(x, level, y);
    ToolSelection.x = x;
    ToolSelection.y = y;
    ToolSelection.level = level;
    CursorGroundLevel = level;
    ChooseWorkingLevel(w, mode, x, y);
    // While the lock is set the grid keeps its level, and the next line reads it back. A
    // WorkingLevel changed elsewhere is thereby put back to the level of the run; without the lock
    // the two lines just apply the clamp.
    if (w.LevelLock() == 0) w.SetGridWorkingLevel(std::clamp(WorkingLevel, 0, kTopLevel));
    WorkingLevel = w.GridWorkingLevel();
    // These removal tools act on what is at the working level, which may be far above or below the
    // ground. The assignment must come before the owner lookup that fills the frame's cell.
    if (mode == kMapModeRemoveTrack || mode == kMapModeRemoveTrackStructure || mode == kMapModeRemoveStation)
        ToolSelection.level = WorkingLevel;
    if (!w.LevelDisplayOn() && ToolSelection.level > kHighestToolLevel) return;

    Frame f{w, false, w.ViewDirection() & 3, {}, 0};
    f.click = IsMapLeftClick();
    f.cell = w.OwnerCell(x, y, std::clamp(ToolSelection.level, 0, kTopLevel));
    // The reverse of MapDirection. On view 3, map direction 2 shows as (2 + 3) & 3 = 1, and
    // MapDirection turns 1 back into (1 - 3 + 4) & 3 = 2.
    f.turned = (f.cell.direction + f.view) & 3;
    // Cleared each frame, so a tool that finds nothing under the pointer does not leave the
    // previous cell's price on show.
    ToolSelection.previewCategory = 0;
    ToolSelection.previewSubtype = 0;
    ToolSelection.previewDirection = 0;
    ToolSelection.previewExtras = {};
    // The cursor box pulses in every tool, one step per 10 ms of the frame,
    // not only while a track run or a train is placed: a box standing at the
    // pulse's low end is drawn almost black, and adds nothing to the map.
    w.PulseToolMarker();

    switch (mode) {
    case kMapModePlaceTrain: PlaceTrain(f); break;
    case kMapModeLayTrack: LayTrack(f); break;
    case kMapModeRemoveTrack:
    case kMapModeRemoveTrackStructure: RemoveTrack(f); break;
    case kMapModePlaceTrackStructure: PlaceTrackStructure(f); break;
    case kMapModePlaceStation: PlaceStation(f); break;
    case kMapModeRemoveStation: RemoveStation(f); break;
    case kMapModePlaceFacility:
    case kMapModePlaceBuilding: PlaceStructure(f); break;
    case kMapModeRemoveFacility: RemoveFacility(f); break;
    case kMapModeDemolish: Demolish(f); break;
    default: break;
    }
}

// Puts the input back to its starting values, including the station sizes the palette may have
// changed. With the previous mode empty, the next usable mode is treated as a change and its tool
// is started afresh.
void ResetMapInputState() {
    MapInputMode = kMapModeNone;
    PreviousMapInputMode = kMapModeNone;
    ToolSelection = ToolSelectionRecord{};
    CursorGroundLevel = 0;
    TrackPaletteGroup = TrackPaletteGroupRecord{};
    StationPaletteList = StationPaletteListRecord{};
    PaletteItemLookup = {};
    StationTypeLineCounts.fill(1);
    StationTypeLengths.fill(5);
}
