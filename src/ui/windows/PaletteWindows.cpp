/*
 * Turns clicks, right clicks and wheel steps on the build and structure palettes into changes of
 * mode, selection, working level and edge link purchases. OnCommand hands a control id to the
 * window's own function, which acts on the frame controls first and then passes the id to the
 * function of the current page. The modes and the link page live in the CPaletteWindows object,
 * while the track and station selections, the working level and the item directions are globals.
 * Painting runs in two steps, BeforePaint and then Paint. An edge link is quoted before it is
 * bought, and buying closes its quote to further change.
 */
#include "ui/windows/PaletteWindows.h"

#include "core/MoneyMath.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/ConstructionPricing.h"
#include "transport/StationList.h"
#include "ui/HitTest.h"
#include "ui/ItemData.h"
#include "ui/ListRows.h"
#include "ui/MainBarCommands.h"
#include "ui/MapInput.h"
#include "ui/MenuCommands.h"
#include "ui/ViewAccessors.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/PaletteWindowsPaint.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/WindowClassTable.h"
#include "world/BuildTool.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdlib>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_palette_windows {
namespace {

// The scroll bars' track and arrows (their thumbs are the hit test's).
constexpr int kBuildScrollLast = BuildThumb - 1;
constexpr int kStructureScrollLast = StructureThumb - 1;
// The controls of the map and the main bar, as right clicks (minus the id).
constexpr int kMapRightClick = -1, kMainBarRightClick = -3;
// The option rows the palettes switch.
constexpr int kRowAreaSelection = 85, kRowRandomDirections = 86, kRowAreaFurther = 88, kRowAreaRemoval = 89;

// The page numbers equal a page tab's id minus the first tab's id, which is how the tab clicks
// work them out.
constexpr int kPagePrimary = 0, kPageSecondary = 1;
constexpr int kMapEdgeLinkComplete = kLinkGoalCompleted;

// The frame controls that raise their window, and those that move it.
constexpr int kRaisesOwner[] = {BuildBody, StructureBody};
constexpr int kScrollThumbs[] = {BuildThumb, StructureThumb};
constexpr int kMoveFrames[] = {
    BuildBody, BuildTrackPageTab, BuildStationPageTab, StructureBody, StructurePageTab, StructureLinkPageTab};

CPaletteWindows& Palettes() { return ThePaletteWindows(); }

// Both ends count as inside, so last must be the final id of the range and not the one after it.
bool InRange(int id, int first, int last) { return id >= first && id <= last; }
int Page(int window) { return WindowTable[std::size_t(window)].page; }
void SetPage(int window, int page) { WindowTable[std::size_t(window)].page = page; }

// Every key but kWheelForward counts as a step back, so the result means something only while a
// wheel event is being handled.
int WheelStep() { return PointerState.wheelKey == kWheelForward ? 1 : -1; }

// Cancels the map view's rectangle selection step when one is in progress.
void CancelStep() {
    CMapView* view = SingletonTable.mapView;
    // A step of 0 means no selection is in progress, so calling this at any mode change is
    // harmless.
    if (view && view->selectionStep != 0) view->CancelSelectionStep();
}

// The right button went down in this frame with no drag in progress.
bool RightPressWithoutDrag() {
    const CInputDevices* input = SingletonTable.inputDevices;
    return input && DragState.dragActive == 0 && IsMouseButtonJustPressed(*input, CInputDevices::kButtonRight) == 1;
}

// An entry without an item (category 0) has nothing to turn.
void TurnEntry(PaletteEntry entry) {
    // Subtype is not checked here; TurnPaletteItem refuses one that is out of range.
    if (entry.category >= 1) TurnPaletteItem(entry.category, entry.subtype);
}

// A click on an entry selects it, a second click turns it; a right click
// selects and turns it.
void PickEntry(int32_t& selected, int entry, bool rightClick, PaletteEntry (*lists)(int, int), int list) {
    // Worked out before the selection is overwritten, since afterwards the comparison would hold
    // for every click and a first click would turn the item too.
    const bool turn = rightClick || selected == entry;
    selected = entry;
    if (turn) TurnEntry(lists(list, entry));
}

// The stored group is clamped on each read, so that it can index selectedEntry whatever value it
// holds. StationList and StructureList do the same for their own records.
int TrackGroup() { return std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1); }
// Returns a reference into the stored record, so PickEntry's assignment changes the selection of
// the current group alone and the other groups keep theirs.
int32_t& TrackSelected() { return TrackPaletteGroup.selectedEntry[std::size_t(TrackGroup())]; }
int StationList() { return std::clamp(StationPaletteList.list, 0, kStationPaletteLists - 1); }
int32_t& StationSelected() { return StationPaletteList.selectedEntry[std::size_t(StationList())]; }
int StructureList() { return std::clamp(Palettes().structureList.list, 0, kStructurePaletteTabs - 1); }
int32_t& StructureSelected() { return Palettes().structureList.selectedEntry[std::size_t(StructureList())]; }

// The entry id of a click (id − first) or a right click (−id − first); −1
// for any other id.
int EntryOf(int id, int first, int last, bool& rightClick) {
    // Set for any id, even when the result is −1, so the caller must test the result first. With
    // first = 100, an id of −103 gives entry 3 and rightClick true; 103 gives entry 3 and false.
    rightClick = id < 0;
    const int c = std::abs(id);
    return InRange(c, first, last) ? c - first : -1;
}

// Handles one id on the track page. trackAction is 0 for laying and 1 for removing; the mode
// buttons and entries set it first, and the later tests then work with the new value, so the order
// of the blocks matters.
void TrackPageCommand(CWindowLayer* layer, int id) {
    if (id == BuildLayButton || id == BuildRemoveTrackButton) {
        // The mode is the distance between the two button ids, so the remove button must directly
        // follow the lay button for it to come out as 1.
        Palettes().trackAction = id - BuildLayButton;
        CancelStep();
    }
    if (id == BuildTrackTab) Palettes().trackAction = 0;
    bool right = false;
    if (const int e = EntryOf(id, BuildFirstItem, BuildLastItem, right); e >= 0) {
        // Choosing an entry always goes back to laying, so a selection made while removing takes
        // effect at once.
        Palettes().trackAction = 0;
        PickEntry(TrackSelected(), e, right, &TrackPaletteLists, TrackGroup());
        return;
    }
    if (Palettes().trackAction == 0) {
        const bool mapRightClick = id == kMapRightClick || id == kMainBarRightClick;
        // Only this entry has a direction to turn on the track page by way of its preview or a
        // right click. For the others a right click on the map or the main bar restarts the track
        // tool instead.
        if (TrackSelected() == kTurningTrackEntry) {
            if (id == BuildTrackPreview || id == -BuildTrackPreview || mapRightClick)
                TurnEntry(TrackPaletteLists(TrackGroup(), TrackSelected()));
        } else if (mapRightClick) {
            RestartTrackTool();
        }
    }
    if (id == BuildLayEndButton) {
        Palettes().trackAction = 0;
        // Tests the stored group itself, not the clamped one from TrackGroup, so only a group of
        // exactly 0 restarts the tool.
        if (TrackPaletteGroup.group == 0) RestartTrackTool();
        return;
    }
    // While removing, the area button switches its option row and drops the current rectangle. Any
    // other id drops the rectangle only when area operations are on and the right button has just
    // been pressed outside a drag.
    if (Palettes().trackAction == 1) {
        if (id == BuildAreaRemovalButton) {
            ToggleOptionRow(layer, kRowAreaRemoval);
            CancelStep();
        } else if (OptionValue(OptionId::AreaOperations) != 0 && RightPressWithoutDrag()) {
            CancelStep();
        }
    }
}

// Handles one id on the station page. stationAction is 0 for placing and 1 for removing; picking a
// list, changing a platform setting or choosing an entry all return it to placing.
void StationPageCommand(int id) {
    if (id == BuildPlaceStationButton || id == BuildRemoveStationButton)
        Palettes().stationAction = id - BuildPlaceStationButton;
    if (id == BuildStationListA || id == BuildStationListB) {
        Palettes().stationAction = 0;
        StationPaletteList.list = id - BuildStationListA;
    }
    // Reads list 0's own selection, because only its first kStationTypes entries have a length and
    // a line count. The range test also guards the indexing of both tables.
    const int s = StationPaletteList.selectedEntry[0];
    if (StationPaletteList.list == 0 && s >= 0 && s < kStationTypes &&
        (id == BuildLengthButton || id == BuildFewerLinesButton || id == BuildMoreLinesButton)) {
        int32_t& length = StationTypeLengths[std::size_t(s)];
        int32_t& lines = StationTypeLineCounts[std::size_t(s)];
        if (id == BuildLengthButton) {
            length += kPlatformLengthStep;
            // The length goes round: a step past kLongPlatform starts again at kShortPlatform, so
            // one button reaches all the lengths.
            if (length > kLongPlatform) length = kShortPlatform;
        } else if (id == BuildFewerLinesButton) {
            // The line count stops at its limits instead of going round, as it has a button for
            // each direction.
            lines = std::max(lines - 1, kMinStationLines);
        } else {
            lines = std::min(lines + 1, kMaxStationLines);
        }
        Palettes().stationAction = 0;
    }
    bool right = false;
    if (const int e = EntryOf(id, BuildFirstItem, BuildLastItem, right); e >= 0) {
        // Clears the track page's mode as well, so going back to that page finds it laying and not
        // removing.
        Palettes().trackAction = Palettes().stationAction = 0;
        PickEntry(StationSelected(), e, right, &StationPaletteLists, StationList());
        return;
    }
    if ((id == BuildStationPreview || id == -BuildStationPreview || id == kMapRightClick || id == kMainBarRightClick) &&
        Palettes().stationAction == 0)
        TurnEntry(StationPaletteLists(StationList(), StationSelected()));
}

// Tabs, the close button and the level boxes are handled before the page is looked at, so they
// work the same on both pages.
void BuildPaletteCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case BuildTrackPageTab:
    case BuildStationPageTab:
        SetPage(WindowBuildPalette, id - BuildTrackPageTab);
        (id == BuildTrackPageTab ? Palettes().trackAction : Palettes().stationAction) = 0;
        // A rectangle begun on one page must not carry over to the other page's tool.
        CancelStep();
        return;
    case BuildClose: (void)CloseWindow(layer, WindowBuildPalette); return;
    default: break;
    }
    if (InRange(id, BuildFirstLevelBox, BuildLastLevelBox)) {
        // The box's distance from the first one is the level: the third box asks for level 2,
        // which ClampWorkingLevel then limits.
        WorkingLevel = ClampWorkingLevel(id - BuildFirstLevelBox);
        return;
    }
    if (Page(WindowBuildPalette) == kPagePrimary) {
        TrackPageCommand(layer, id);
    } else if (Page(WindowBuildPalette) == kPageSecondary) {
        // The id goes on to StationPageCommand after scrolling, whereas the structure palette
        // returns at this point.
        if (InRange(id, BuildScrollTrack, kBuildScrollLast)) (void)ScrollListCommand(ListId::BuildPalette, id);
        StationPageCommand(id);
    }
}

// Handles one id on the structure page. structureMode is 0 for placing and 1 for demolishing, and
// each change of mode, list, entry or direction also cancels the map's selection step, so a
// rectangle never outlives the choice it was begun with.
void StructurePageCommand(CWindowLayer* layer, int id) {
    if (id == StructurePlaceButton || id == StructureDemolishButton) {
        Palettes().structureMode = id - StructurePlaceButton;
        CancelStep();
    }
    if (InRange(id, StructureFirstListTab, StructureLastListTab)) {
        Palettes().structureMode = 0;
        Palettes().structureList.list = id - StructureFirstListTab;
        CancelStep();
    }
    bool right = false;
    if (const int e = EntryOf(id, StructureFirstItem, StructureLastItem, right); e >= 0) {
        Palettes().structureMode = 0;
        PickEntry(StructureSelected(), e, right, &StructurePaletteLists, StructureList());
        CancelStep();
        return;
    }
    // The area button has two meanings: while placing it switches kRowAreaSelection and needs
    // AreaPlacement on, while demolishing it switches kRowAreaFurther and needs AreaOperations on.
    if (Palettes().structureMode == 0) {
        if (id == StructurePreview || id == -StructurePreview || id == kMapRightClick || id == kMainBarRightClick) {
            TurnEntry(StructurePaletteLists(StructureList(), StructureSelected()));
            CancelStep();
        }
        if (OptionValue(OptionId::AreaPlacement) != 0 && (id == StructureAreaButton || id == StructureRandomButton)) {
            ToggleOptionRow(layer, id == StructureAreaButton ? kRowAreaSelection : kRowRandomDirections);
            CancelStep();
        }
    } else if (Palettes().structureMode == 1 && OptionValue(OptionId::AreaOperations) != 0) {
        if (RightPressWithoutDrag()) CancelStep();
        if (id == StructureAreaButton) {
            ToggleOptionRow(layer, kRowAreaFurther);
            CancelStep();
        }
    }
}

// Each link kind keeps its own page record and quote, so switching kinds returns at once and
// leaves both quotes untouched.
void LinkPageCommand(int id) {
    if (id == LinkKindA || id == LinkKindB) {
        ThePaletteWindows().edgeLinkPage.kind = id - LinkKindA;
        return;
    }
    const int kind = std::clamp(ThePaletteWindows().edgeLinkPage.kind, 0, kEdgeLinks - 1);
    EdgeLinkPageLink& page = ThePaletteWindows().edgeLinkPage.links[std::size_t(kind)];
    const int c = std::abs(id);
    // The flip controls answer to either mouse button, as c has lost its sign, but the minimap
    // answers to a left click only.
    if (c == LinkFlipButton || c == LinkFlipPreview || id == LinkMinimap) {
        const EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
        // A bought or completed link keeps its orientation and figures; nothing on the page may
        // alter them.
        if (quote.bought != 0 || quote.state == kMapEdgeLinkComplete) return;
        // Flips between side 0 and 1 before quoting, because QuoteEdgeLink takes the side from
        // this field. A minimap click keeps the side and only renews the quote.
        if (id != LinkMinimap) page.orientation ^= 1;
        (void)QuoteEdgeLink(kind);
        if (id == LinkMinimap && page.quoteValid == 0) RaiseTimedNotice(palettenotice::kNoQuote);
        return;
    }
    if (id == LinkBuyButton) (void)BuyEdgeLink(kind);
}

void StructurePaletteCommand(CWindowLayer* layer, int id) {
    if (id == StructurePageTab || id == StructureLinkPageTab) {
        SetPage(WindowStructurePalette, id - StructurePageTab);
        // Coming back to the structure page therefore starts in placing mode, never in
        // demolishing.
        Palettes().structureMode = 0;
        CancelStep();
        return;
    }
    if (id == StructureClose) {
        (void)CloseWindow(layer, WindowStructurePalette);
        return;
    }
    if (InRange(id, StructureScrollTrack, kStructureScrollLast)) {
        (void)ScrollListCommand(ListId::StructurePalette, id);
        return;
    }
    if (Page(WindowStructurePalette) == kPagePrimary)
        StructurePageCommand(layer, id);
    else if (Page(WindowStructurePalette) == kPageSecondary)
        LinkPageCommand(id);
}

} // namespace
} // namespace kv_palette_windows

// Begins the build tool afresh and then gives it the working level again, storing what SetLevel
// returns. Begin must come first, as the level is set on the newly begun tool. Does nothing
// without a world grid.
void RestartTrackTool() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    CBuildTool::Begin(*grid);
    WorkingLevel = CBuildTool::SetLevel(*grid, WorkingLevel);
}

void TurnPaletteItem(int category, int subtype) {
    if (category < 0 || category >= kItemGroupCount || subtype < 0 || subtype >= kItemsPerGroup) return;
    uint8_t& state = ItemDataTable[std::size_t(category)][std::size_t(subtype)][kItemStateByte];
    // Directions run from 0 to 3 and go round: 2 becomes 3, and 3 becomes 0. The state belongs to
    // the item in the shared table, so every place that reads this item sees the turn.
    state = uint8_t((state + 1) % 4);
}

// The band a connection takes is a column at A for side 0 and a row at B
// for side 1 (the way CMapEdgeLinks::StartLink lays it): priced as a
// vertical band for side 0.
int64_t EdgeLinkPrice(int post, int kind, int parts, int side, int positionA, int positionB) {
    return GetEdgeLinkCost(post, kind, parts, side == 0 ? 1 : 0, positionA, positionB);
}

// Fills the kind's quote from the page's position and orientation, today's game date and current
// costs, and stores it. Returns false and changes nothing for an unknown kind or for a link
// already bought or completed.
bool QuoteEdgeLink(int kind) {
    using namespace kv_palette_windows;
    if (kind < 0 || kind >= kEdgeLinks) return false;
    EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
    if (quote.bought != 0 || quote.state == kMapEdgeLinkComplete) return false;
    const EdgeLinkPageLink& page = ThePaletteWindows().edgeLinkPage.links[std::size_t(kind)];
    quote.positionA = page.x;
    quote.positionB = page.y;
    // Keeps the lowest bit only, so the side is 0 or 1 whatever else the orientation holds.
    quote.side = page.orientation & 1;
    quote.year = GameCalendar.year;
    quote.month = GameCalendar.month;
    quote.day = GameCalendar.day;
    quote.countdown = kEdgeLinkQuoteCountdown;
    quote.state = 0;
    // The first argument is 0 for all four costs of a quote; BuyEdgeLink alone passes 1, to book
    // the amount. The base, equipment and fee do not depend on the place, so side and position are
    // given as 0.
    quote.baseCost = GetEdgeLinkCost(0, kind, kEdgeLinkBase, 0, 0, 0);
    quote.equipmentCost = GetEdgeLinkCost(0, kind, kEdgeLinkWorks, 0, 0, 0);
    quote.fee = GetEdgeLinkCost(0, kind, kEdgeLinkExtra, 0, 0, 0);
    quote.landPrice = EdgeLinkPrice(0, kind, kEdgeLinkStrip, quote.side, quote.positionA, quote.positionB);
    quote.total =
        money::SatAdd(money::SatAdd(money::SatAdd(quote.baseCost, quote.equipmentCost), quote.landPrice), quote.fee);
    WriteEdgeLinkQuote(kind, quote);
    return true;
}

// Buys a link in a fixed order: renew the quote, start the link, raise the notice, book the cost,
// then mark the quote as bought. Returns false without any change unless canBuild is exactly 1 and
// the link is not yet bought.
bool BuyEdgeLink(int kind) {
    using namespace kv_palette_windows;
    if (kind < 0 || kind >= kEdgeLinks) return false;
    if (ThePaletteWindows().edgeLinkPage.links[std::size_t(kind)].canBuild != 1 || ReadEdgeLinkQuote(kind).bought != 0)
        return false;
    // The booked price is the one on record: the page's choice is quoted
    // first.
    (void)QuoteEdgeLink(kind);
    // Read after the new quote, so that the link is started and booked at the same side and
    // position as the quote on record.
    EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
    if (CMapEdgeLinks* links = SingletonTable.mapEdgeLinks) links->StartLink(kind, quote.Position(), quote.side);
    RaiseTimedNotice(kind == 0 ? palettenotice::kHighSpeedLinkBought : palettenotice::kMaglevLinkBought);
    (void)EdgeLinkPrice(1, kind, kEdgeLinkAllParts, quote.side, quote.positionA, quote.positionB);
    // From here on QuoteEdgeLink and the link page refuse changes to this kind, and a second
    // purchase returns false.
    quote.bought = 1;
    WriteEdgeLinkQuote(kind, quote);
    return true;
}

// The level buttons act in the Global stage, without regard to which window is in front here. The
// wheel steps the level only over the previews and the level boxes.
void CPaletteWindows::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_palette_windows;
    if (stage == CommandStage::Global && (id == BuildLevelUpButton || id == BuildLevelDownButton))
        (void)StepWorkingLevel(layer, id == BuildLevelUpButton ? 1 : -1);
    if (stage == CommandStage::Wheel &&
        (id == BuildTrackPreview || id == BuildStationPreview || InRange(id, BuildFirstLevelBox, BuildLastLevelBox)))
        (void)StepWorkingLevel(layer, WheelStep());
}

void CPaletteWindows::BeforePaint(int id, int x, int y) {
    if (id == WindowBuildPalette)
        PrepareConstructionPalette();
    else
        PrepareStructurePalette(x, y);
}

int CPaletteWindows::Paint(int id, int x, int y, int alpha, float) {
    if (id == WindowBuildPalette)
        DrawConstructionPalette(x, y, alpha);
    else if (id == WindowStructurePalette)
        DrawStructurePalette(x, y, alpha);
    // Drawn after the palette, so that the guide lies on top of it.
    DrawGuideOverlay(id);
    return 1;
}

void CPaletteWindows::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_palette_windows;
    if (id == WindowBuildPalette)
        BuildPaletteCommand(layer, command);
    else if (id == WindowStructurePalette)
        StructurePaletteCommand(layer, command);
}

void CPaletteWindows::OnWheel(CWindowLayer*, int id, int& command) {
    using namespace kv_palette_windows;
    // The two previews are left out because the wheel over them changes the working level in
    // OnStageCommand; scrolling as well would make one turn do two things.
    if (id == WindowBuildPalette && InRange(command, BuildBody, BuildThumb) && command != BuildTrackPreview &&
        command != BuildStationPreview) {
        // The build palette's list scrolls only on the station page and only while placing.
        if (Page(WindowBuildPalette) == kPageSecondary && stationAction == 0)
            ScrollListByWheel(ListId::BuildPalette, command);
    } else if (id == WindowStructurePalette && InRange(command, StructureBody, StructurePicture)) {
        ScrollListByWheel(ListId::StructurePalette, command);
    }
}

// Opening resets the modes, and for the build palette the working level, but keeps the selected
// lists and entries and the link page as they were.
void CPaletteWindows::OnOpen(CWindowLayer*, int id) {
    if (id == WindowBuildPalette) {
        trackAction = 0;
        stationAction = 0;
        WorkingLevel = kPaletteStartWorkingLevel;
    } else if (id == WindowStructurePalette) {
        structureMode = 0;
    }
}

namespace kv_palette_windows {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {BuildHelp, StructureHelp};
} // namespace kv_palette_windows

WindowHitRules CPaletteWindows::HitRules() const {
    using namespace kv_palette_windows;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = kMoveFrames,
        .thumbs = {},
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

// Puts back only what the object itself holds. The track and station selections and WorkingLevel
// are globals and stay as they are.
void CPaletteWindows::ResetState() {
    trackAction = 0;
    stationAction = 0;
    structureMode = 0;
    structureList = StructurePaletteListRecord{};
    toolLevels = ToolLevelsRecord{};
    edgeLinkPage = EdgeLinkPageRecord{};
    buildListHeight = kBuildPaletteListHeights;
    structureListHeight = kStructurePaletteListHeight;
    areaSelectionHint = {};
}

// Tells whether a stored state has usable values: the modes and the link kind must be 0 or 1, and
// the list and its entries within range. The selections of all lists are checked, not just the
// current one, since a change of tab brings any of them into use.
bool CPaletteWindows::IsSound(const PaletteStoredState& s) {
    const auto isSwitch = [](std::int32_t v) { return v == 0 || v == 1; };
    if (!isSwitch(s.trackAction) || !isSwitch(s.stationAction) || !isSwitch(s.structureMode)) return false;
    if (!isSwitch(s.edgeLinkKind)) return false;
    const StructurePaletteListRecord& list = s.structureList;
    if (list.list < 0 || list.list >= kStructurePaletteTabs) return false;
    return std::all_of(list.selectedEntry.begin(), list.selectedEntry.end(),
        [](std::int32_t e) { return e >= 0 && e < kStructurePaletteEntries; });
}

std::int32_t PaletteTrackAction() { return ThePaletteWindows().trackAction; }

PaletteStoredState SavedPaletteState() { return ThePaletteWindows().Store(); }

void RestoreSavedPaletteState(const PaletteStoredState& state) { ThePaletteWindows().Restore(state); }
std::int32_t PaletteStationAction() { return ThePaletteWindows().stationAction; }
std::int32_t PaletteStructureMode() { return ThePaletteWindows().structureMode; }
// The list indexes the array directly, so the caller must pass a valid list number.
std::int32_t PaletteBuildListHeight(int list) { return ThePaletteWindows().buildListHeight[std::size_t(list)]; }
std::int32_t PaletteStructureListHeight() { return ThePaletteWindows().structureListHeight; }

CPaletteWindows& ThePaletteWindows() { return ServedFamily<CPaletteWindows>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kPaletteWindowsLine = {.make = &MakeFamily<CPaletteWindows>,
    .ids = {WindowBuildPalette, WindowStructurePalette},
    .controls = {kBuildPaletteControls, kStructurePaletteControls},
    .listBars = kPaletteListBars};
