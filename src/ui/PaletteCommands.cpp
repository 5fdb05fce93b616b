/*
 * Turns the control ids that reach windows 90 and 91 into changes of the palette state: the tool
 * actions, the chosen list and entry, the working level and the choices of the map-edge
 * connection. Clicks go first to the window in front, then to the handler of the page it shows. A
 * negative id is a right click on the control of that number, so many tests look at the id's size
 * and its sign apart. Inside a page handler the order of the steps matters, because an early step
 * can set the tool action that a later one tests. Quotes and purchases of a connection share one
 * record per kind, which is read, changed and written back whole.
 */
#include "ui/PaletteCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/ConstructionPricing.h"
#include "core/MoneyMath.h"
#include "transport/StationList.h"
#include "ui/CommandDispatch.h"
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
#include "ui/contents/PaletteItems.h"
#include "ui/contents/PaletteState.h"
#include "world/BuildTool.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// Window 90.
constexpr int kBuildFirstControl = 841, kBuildLastListControl = 951;
constexpr int kBuildClose = 843, kTrackPageButton = 844, kStationPageButton = 845;
// The handlers subtract the first id of a pair to get the action, so lay and remove must stay
// neighbours: 848 gives 0 and 849 gives 1.
constexpr int kTrackTab = 846, kTrackPreview = 847, kLayButton = 848, kRemoveTrackButton = 849;
// Both pairs are used as differences too: 851 and 852 choose list 0 and 1, 853 and 854 set action
// 0 and 1.
constexpr int kStationListA = 851, kStationListB = 852, kPlaceStationButton = 853, kRemoveStationButton = 854;
constexpr int kStationPreview = 856;
constexpr int kLengthButton = 857, kFewerLinesButton = 859, kMoreLinesButton = 861;
constexpr int kLevelUpButton = 941, kLevelDownButton = 943, kLayEndButton = 945, kAreaRemovalButton = 946;
constexpr int kStationScrollFirst = 948, kStationScrollLast = 950;
// One button a level, in rising order: 952 stands for level 0 and 967 for level 15.
constexpr int kFirstLevelButton = 952, kLastLevelButton = 967;
// Window 91.
constexpr int kStructureFirstControl = 968, kStructureLastListControl = 1044;
constexpr int kStructureClose = 970, kStructurePageA = 971, kStructurePageB = 972;
// Place and demolish become tool modes 0 and 1, and the tabs 975 to 980 become lists 0 to 5, again
// by subtraction.
constexpr int kPlaceButton = 973, kDemolishButton = 974, kFirstListTab = 975, kLastListTab = 980;
constexpr int kStructurePreview = 981, kStructureScrollFirst = 982, kStructureScrollLast = 984;
constexpr int kLinkKindA = 987, kLinkKindB = 988, kBuyLink = 989, kFlipSideA = 990, kFlipSideB = 991;
constexpr int kQuoteLink = 992;
constexpr int kAreaPlacementButton = 1045, kRandomDirectionsButton = 1047;
// The controls of the map and the main bar, as right clicks (minus the id).
constexpr int kMapRightClick = -1, kMainBarRightClick = -3;
// The option rows the palettes switch.
constexpr int kRowAreaSelection = 85, kRowRandomDirections = 86, kRowAreaFurther = 88, kRowAreaRemoval = 89;

constexpr int kPagePrimary = 0, kPageSecondary = 1;
constexpr int kMapEdgeLinkComplete = kLinkGoalCompleted;

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
int Page(int window) { return WindowTable[std::size_t(window)].page; }
void SetPage(int window, int page) { WindowTable[std::size_t(window)].page = page; }

// Every wheel value other than forward counts as a turn back, so this has a meaning only while a
// wheel command is being handled.
int WheelStep() { return PointerState.wheelKey == kWheelForward ? 1 : -1; }

// Cancels the map view's rectangle selection step when one is in progress.
void CancelStep() {
    CMapView* view = SingletonTable.mapView;
    if (view && view->selectionStep != 0) view->CancelSelectionStep();
}

// The right button went down in this frame with no drag in progress.
bool RightPressWithoutDrag() {
    const CInputDevices* input = SingletonTable.inputDevices;
    return input && DragState.dragActive == 0 && IsMouseButtonJustPressed(*input, CInputDevices::kButtonRight) == 1;
}

// An entry without an item (category 0) has nothing to turn.
void TurnEntry(PaletteEntry entry) {
    if (entry.category >= 1) TurnPaletteItem(entry.category, entry.subtype);
}

// A click on an entry selects it, a second click turns it; a right click
// selects and turns it.
void PickEntry(int32_t& selected, int entry, bool rightClick, PaletteEntry (*lists)(int, int), int list) {
    // The comparison has to come before the assignment, or each click would turn the item. With
    // entry 5 selected, a left click on 7 only selects it and the next one turns it; a right click
    // on 7 does both at once.
    const bool turn = rightClick || selected == entry;
    selected = entry;
    if (turn) TurnEntry(lists(list, entry));
}

// The stored group is clamped before it serves as an index, so a value out of range falls on the
// nearest group instead of reaching outside the selection array. The station and structure lists
// below are treated alike.
int TrackGroup() { return std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1); }
int32_t& TrackSelected() { return TrackPaletteGroup.selectedEntry[std::size_t(TrackGroup())]; }
int StationList() { return std::clamp(StationPaletteList.list, 0, kStationPaletteLists - 1); }
int32_t& StationSelected() { return StationPaletteList.selectedEntry[std::size_t(StationList())]; }
int StructureList() { return std::clamp(StructurePaletteList.list, 0, kStructurePaletteTabs - 1); }
int32_t& StructureSelected() { return StructurePaletteList.selectedEntry[std::size_t(StructureList())]; }

// The entry id of a click (id − first) or a right click (−id − first); −1
// for any other id.
int EntryOf(int id, int first, int last, bool& rightClick) {
    // The flag follows the sign of the id even when the result is -1, so callers look at it only
    // after an entry was found. With first 100, both 103 and -103 give entry 3, the second one
    // with the flag set.
    rightClick = id < 0;
    const int c = std::abs(id);
    return InRange(c, first, last) ? c - first : -1;
}

// Handles page 0 of window 90. The buttons and the tab settle the action first, then an entry
// click ends the command; what remains depends on whether the action is 0 (laying) or 1
// (removing).
void TrackPageCommand(CWindowLayer* layer, int id) {
    if (id == kLayButton || id == kRemoveTrackButton) {
        // Changing between laying and removing drops a rectangle begun under the former action.
        TrackToolAction = id - kLayButton;
        CancelStep();
    }
    if (id == kTrackTab) TrackToolAction = 0;
    bool right = false;
    if (const int e = EntryOf(id, kFirstItemControl, kFirstItemControlLast, right); e >= 0) {
        // Choosing an entry leaves removal, so the next input on the map lays the chosen track.
        TrackToolAction = 0;
        PickEntry(TrackSelected(), e, right, &TrackPaletteLists, TrackGroup());
        return;
    }
    if (TrackToolAction == 0) {
        const bool mapRightClick = id == kMapRightClick || id == kMainBarRightClick;
        // The turning entry is turned by either button on the preview or by a right click on the
        // map or main bar. For the other entries the same right click starts the track tool
        // afresh, and a click on the preview does nothing.
        if (TrackSelected() == kTurningTrackEntry) {
            if (id == kTrackPreview || id == -kTrackPreview || mapRightClick)
                TurnEntry(TrackPaletteLists(TrackGroup(), TrackSelected()));
        } else if (mapRightClick) {
            RestartTrackTool();
        }
    }
    // Ends a run of track. The tool is restarted for group 0 alone; in the other groups the button
    // just goes back to laying.
    if (id == kLayEndButton) {
        TrackToolAction = 0;
        if (TrackPaletteGroup.group == 0) RestartTrackTool();
        return;
    }
    if (TrackToolAction == 1) {
        // The option decides how removal picks its cells, so a rectangle in progress is dropped
        // together with the switch. Otherwise, with area operations on, a right press outside a
        // drag gives the rectangle up.
        if (id == kAreaRemovalButton) {
            ToggleOptionRow(layer, kRowAreaRemoval);
            CancelStep();
        } else if (OptionValue(OptionId::AreaOperations) != 0 && RightPressWithoutDrag()) {
            CancelStep();
        }
    }
}

// Handles page 1 of window 90. Buttons and list tabs are settled before the entry click, and the
// turning at the end happens only while the action is 0, so a right click made while removing
// leaves the item as it was.
void StationPageCommand(int id) {
    if (id == kPlaceStationButton || id == kRemoveStationButton) StationToolAction = id - kPlaceStationButton;
    if (id == kStationListA || id == kStationListB) {
        StationToolAction = 0;
        StationPaletteList.list = id - kStationListA;
    }
    // The length and line buttons act on the entry chosen in list 0, and only while that list is
    // shown. Each station type keeps its own length and line count, so a change stays with the
    // type when another one is selected.
    const int s = StationPaletteList.selectedEntry[0];
    if (StationPaletteList.list == 0 && s >= 0 && s < kStationTypes &&
        (id == kLengthButton || id == kFewerLinesButton || id == kMoreLinesButton)) {
        int32_t& length = StationTypeLengths[std::size_t(s)];
        int32_t& lines = StationTypeLineCounts[std::size_t(s)];
        if (id == kLengthButton) {
            // The length goes round between its two values: 5 + 2 gives 7, while 7 + 2 gives 9,
            // which is past the long platform and returns to 5.
            length += kPlatformLengthStep;
            if (length > kLongPlatform) length = kShortPlatform;
        } else if (id == kFewerLinesButton) {
            // Unlike the length, the line count stops at its limits and does not wrap round.
            lines = std::max(lines - 1, kMinStationLines);
        } else {
            lines = std::min(lines + 1, kMaxStationLines);
        }
        StationToolAction = 0;
    }
    bool right = false;
    if (const int e = EntryOf(id, kFirstItemControl, kFirstItemControlLast, right); e >= 0) {
        // The track page's action is put back as well, so no removal stays set there when the
        // player returns to it.
        TrackToolAction = StationToolAction = 0;
        PickEntry(StationSelected(), e, right, &StationPaletteLists, StationList());
        return;
    }
    if ((id == kStationPreview || id == -kStationPreview || id == kMapRightClick || id == kMainBarRightClick) &&
        StationToolAction == 0)
        TurnEntry(StationPaletteLists(StationList(), StationSelected()));
}

void BuildPaletteCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case kTrackPageButton:
    case kStationPageButton:
        // 844 opens page 0 and 845 page 1. Only the action of the page being opened is reset; the
        // other page keeps its own.
        SetPage(WindowBuildPalette, id - kTrackPageButton);
        (id == kTrackPageButton ? TrackToolAction : StationToolAction) = 0;
        CancelStep();
        return;
    case kBuildClose: (void)OpenWindow(layer, WindowBuildPalette, 0); return;
    default: break;
    }
    // The level buttons are handled before the page is looked at, so they work on both pages.
    if (InRange(id, kFirstLevelButton, kLastLevelButton)) {
        WorkingLevel = ClampWorkingLevel(id - kFirstLevelButton);
        return;
    }
    if (Page(WindowBuildPalette) == kPagePrimary) {
        TrackPageCommand(layer, id);
    } else if (Page(WindowBuildPalette) == kPageSecondary) {
        if (InRange(id, kStationScrollFirst, kStationScrollLast)) (void)ScrollListCommand(ListId::BuildPalette, id);
        StationPageCommand(id);
    }
}

// Handles page 0 of window 91. Mode 0 places and mode 1 demolishes; changes of mode, list, entry
// or direction all cancel a rectangle in progress, so a selection never continues under other
// settings.
void StructurePageCommand(CWindowLayer* layer, int id) {
    if (id == kPlaceButton || id == kDemolishButton) {
        StructureToolMode = id - kPlaceButton;
        CancelStep();
    }
    if (InRange(id, kFirstListTab, kLastListTab)) {
        StructureToolMode = 0;
        StructurePaletteList.list = id - kFirstListTab;
        CancelStep();
    }
    bool right = false;
    // An entry click ends the command here, after returning to placing, so the mode tests below
    // never see an item's id.
    if (const int e = EntryOf(id, kSecondItemControl, kSecondItemControlLast, right); e >= 0) {
        StructureToolMode = 0;
        PickEntry(StructureSelected(), e, right, &StructurePaletteLists, StructureList());
        CancelStep();
        return;
    }
    if (StructureToolMode == 0) {
        if (id == kStructurePreview || id == -kStructurePreview || id == kMapRightClick || id == kMainBarRightClick) {
            TurnEntry(StructurePaletteLists(StructureList(), StructureSelected()));
            CancelStep();
        }
        // The area button has two meanings. While placing it switches row 85, and only with area
        // placement on; while demolishing it switches row 88, and only with area operations on.
        if (OptionValue(OptionId::AreaPlacement) != 0 &&
            (id == kAreaPlacementButton || id == kRandomDirectionsButton)) {
            ToggleOptionRow(layer, id == kAreaPlacementButton ? kRowAreaSelection : kRowRandomDirections);
            CancelStep();
        }
    } else if (StructureToolMode == 1 && OptionValue(OptionId::AreaOperations) != 0) {
        // The press is read from the input devices and not from the id, so it is noticed whatever
        // command came in with this frame.
        if (RightPressWithoutDrag()) CancelStep();
        if (id == kAreaPlacementButton) {
            ToggleOptionRow(layer, kRowAreaFurther);
            CancelStep();
        }
    }
}

// Handles page 1 of window 91, where the kind chosen by 987 or 988 decides which connection the
// other controls act on.
void LinkPageCommand(int id) {
    if (id == kLinkKindA || id == kLinkKindB) {
        EdgeLinkPage.kind = id - kLinkKindA;
        return;
    }
    const int kind = std::clamp(EdgeLinkPage.kind, 0, kEdgeLinks - 1);
    EdgeLinkPageLink& page = EdgeLinkPage.links[std::size_t(kind)];
    const int c = std::abs(id);
    // Both flip controls do the same with either mouse button, as there are just two orientations
    // and a second flip restores the first. The quote button answers to a left click only.
    if (c == kFlipSideA || c == kFlipSideB || id == kQuoteLink) {
        const EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
        if (quote.bought != 0 || quote.state == kMapEdgeLinkComplete) return;
        // The flip comes before the quote, because the quote takes its side from the page's
        // orientation.
        if (id != kQuoteLink) page.orientation ^= 1;
        (void)QuoteEdgeLink(kind);
        // The page is looked at after quoting. A flip without a valid quote passes silently; the
        // notice is for a player who asked for the price.
        if (id == kQuoteLink && page.quoteValid == 0) RaiseNotice7000(palettenotice::kNoQuote);
        return;
    }
    // The plain id is compared here, not its absolute value, so a right click on the button buys
    // nothing.
    if (id == kBuyLink) (void)BuyEdgeLink(kind);
}

void StructurePaletteCommand(CWindowLayer* layer, int id) {
    if (id == kStructurePageA || id == kStructurePageB) {
        // 971 gives page 0 and 972 page 1. Unlike window 90, changing the page always returns to
        // placing, since one mode serves the whole window.
        SetPage(WindowStructurePalette, id - kStructurePageA);
        StructureToolMode = 0;
        CancelStep();
        return;
    }
    if (id == kStructureClose) {
        (void)OpenWindow(layer, WindowStructurePalette, 0);
        return;
    }
    if (InRange(id, kStructureScrollFirst, kStructureScrollLast)) {
        (void)ScrollListCommand(ListId::StructurePalette, id);
        return;
    }
    if (Page(WindowStructurePalette) == kPagePrimary)
        StructurePageCommand(layer, id);
    else if (Page(WindowStructurePalette) == kPageSecondary)
        LinkPageCommand(id);
}

} // namespace

void RestartTrackTool() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    CBuildTool::Begin(*grid);
    // The tool may settle on another level than the one asked for. Its answer is stored back, so
    // that the level shown and the level used stay the same.
    WorkingLevel = CBuildTool::SetLevel(*grid, WorkingLevel);
}

void TurnPaletteItem(int category, int subtype) {
    // Category 0 passes this check, although it marks an entry without an item; TurnEntry is what
    // holds it back for palette clicks.
    if (category < 0 || category >= kItemGroupCount || subtype < 0 || subtype >= kItemsPerGroup) return;
    uint8_t& state = ItemDataTable[std::size_t(category)][std::size_t(subtype)][kItemStateByte];
    // The direction runs 0, 1, 2, 3 and back to 0. It is stored in the item's own data, not in the
    // palette, so it stays when another entry is selected.
    state = uint8_t((state + 1) % 4);
}

// The band a connection takes is a column at A for side 0 and a row at B
// for side 1 (the way CMapEdgeLinks::StartLink lays it): priced as a
// vertical band for side 0.
int64_t EdgeLinkPrice(int post, int kind, int parts, int side, int positionA, int positionB) {
    return GetEdgeLinkCost(post, kind, parts, side == 0 ? 1 : 0, positionA, positionB);
}

bool QuoteEdgeLink(int kind) {
    if (kind < 0 || kind >= kEdgeLinks) return false;
    // The fields are filled in a local record and written back in one go at the end; a refused
    // quote therefore leaves the stored one untouched.
    EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
    if (quote.bought != 0 || quote.state == kMapEdgeLinkComplete) return false;
    const EdgeLinkPageLink& page = EdgeLinkPage.links[std::size_t(kind)];
    quote.positionA = page.x;
    quote.positionB = page.y;
    // Only the lowest bit counts, so the side is always 0 or 1.
    quote.side = page.orientation & 1;
    quote.year = GameCalendar.year;
    quote.month = GameCalendar.month;
    quote.day = GameCalendar.day;
    quote.countdown = kEdgeLinkQuoteCountdown;
    quote.state = 0;
    // Base, works and extra are priced with side and position 0. The strip of land is the one part
    // for which the chosen place is passed on.
    quote.baseCost = GetEdgeLinkCost(0, kind, kEdgeLinkBase, 0, 0, 0);
    quote.equipmentCost = GetEdgeLinkCost(0, kind, kEdgeLinkWorks, 0, 0, 0);
    quote.fee = GetEdgeLinkCost(0, kind, kEdgeLinkExtra, 0, 0, 0);
    quote.landPrice = EdgeLinkPrice(0, kind, kEdgeLinkStrip, quote.side, quote.positionA, quote.positionB);
    quote.total =
        money::SatAdd(money::SatAdd(money::SatAdd(quote.baseCost, quote.equipmentCost), quote.landPrice), quote.fee);
    WriteEdgeLinkQuote(kind, quote);
    return true;
}

bool BuyEdgeLink(int kind) {
    if (kind < 0 || kind >= kEdgeLinks) return false;
    // Both refusals come before anything is changed or booked, so a false result means that no
    // money was asked for and no link started.
    if (EdgeLinkPage.links[std::size_t(kind)].canBuild != 1 || ReadEdgeLinkQuote(kind).bought != 0) return false;
    // The booked price is the one on record: the page's choice is quoted
    // first.
    (void)QuoteEdgeLink(kind);
    // The record is read again because the quote just made has rewritten it; an earlier copy would
    // carry the old side, position and prices.
    EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(kind);
    if (CMapEdgeLinks* links = SingletonTable.mapEdgeLinks) links->StartLink(kind, quote.Position(), quote.side);
    RaiseNotice7000(kind == 0 ? palettenotice::kHighSpeedLinkBought : palettenotice::kMaglevLinkBought);
    (void)EdgeLinkPrice(1, kind, kEdgeLinkAllParts, quote.side, quote.positionA, quote.positionB);
    // The mark is set last. Set before the quote above, it would make QuoteEdgeLink refuse; from
    // here on it blocks further quotes and a second purchase of this kind.
    quote.bought = 1;
    WriteEdgeLinkQuote(kind, quote);
    return true;
}

void PaletteGlobalCommands(CWindowLayer* layer, int& id) {
    // There is no test of the window in front here, so the level steps wherever these two ids come
    // from.
    if (id == kLevelUpButton || id == kLevelDownButton) (void)StepWorkingLevel(layer, id == kLevelUpButton ? 1 : -1);
}

// A wheel turn over either preview or over a level button moves the working level by one, forward
// being up.
void PaletteWheelCommands(CWindowLayer* layer, int& id) {
    if (id == kTrackPreview || id == kStationPreview || InRange(id, kFirstLevelButton, kLastLevelButton))
        (void)StepWorkingLevel(layer, WheelStep());
}

void PaletteCommands(CWindowLayer* layer, int& id) {
    if (FrontDialog == WindowBuildPalette)
        BuildPaletteCommand(layer, id);
    else if (FrontDialog == WindowStructurePalette)
        StructurePaletteCommand(layer, id);
}

void PaletteWheelFrontCommands(CWindowLayer*, int& id) {
    // The previews are left out because PaletteWheelCommands already steps the level there, and
    // one turn would otherwise do two things. The level buttons start at 952, just past this
    // range, for the same effect.
    if (FrontDialog == WindowBuildPalette && InRange(id, kBuildFirstControl, kBuildLastListControl) &&
        id != kTrackPreview && id != kStationPreview) {
        // The list scrolls only on the station page and while placing; window 91 scrolls its list
        // without such a condition.
        if (Page(WindowBuildPalette) == kPageSecondary && StationToolAction == 0)
            ScrollListByWheel(ListId::BuildPalette, id);
    } else if (FrontDialog == WindowStructurePalette &&
        InRange(id, kStructureFirstControl, kStructureLastListControl)) {
        ScrollListByWheel(ListId::StructurePalette, id);
    }
}

void RegisterPaletteCommands() {
    AddCommandHandler(CommandStage::Global, &PaletteGlobalCommands);
    AddCommandHandler(CommandStage::Wheel, &PaletteWheelCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &PaletteCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &PaletteWheelFrontCommands);
}
