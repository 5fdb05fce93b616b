#pragma once
// The palettes: the construction palette (90: track pieces on page 0,
// stations and the structures along the track on page 1) and the
// structure palette (91: the structures that are not track on page 0, the
// two links at the map edge on page 1). They are one family because they
// work the same way on one item lookup (ui/contents/PaletteItems.h): a
// click on an entry selects it, a second click or a right click turns it,
// a build or remove button sets the tool's action, and every change cancels
// the map's rectangle selection step; the map input turns their state into
// its tool each frame. They never build.
//
// The class owns the two windows' controls, their descriptors, the
// painter's entry, the commands, the open effects (the tool actions start
// at "build", the working level at its start), the hit rules and its
// state: the three tool actions and the structure list with its selected
// entries. The working level stays the layer's (ui/WindowLayerState.h):
// the map input and the main bar's level buttons set it too.
//
// Main thread only.
#include "sim/Notices.h"
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum PaletteControl : int {
    // Window 90: dialog frame with two page tabs.
    BuildBody = 841,
    BuildHelp = 842,
    BuildClose = 843,
    BuildTrackPageTab = 844,
    BuildStationPageTab = 845,
    // Page 0: the track group tab, the preview, lay and remove, the items.
    BuildTrackTab = 846,
    BuildTrackPreview = 847,
    BuildLayButton = 848,
    BuildRemoveTrackButton = 849,
    BuildItemArea = 850,
    // Page 1: the two list tabs, place and remove, the list, the preview
    // and the platform length and line count buttons (each with its icon).
    BuildStationListA = 851,
    BuildStationListB = 852,
    BuildPlaceStationButton = 853,
    BuildRemoveStationButton = 854,
    BuildStationList = 855,
    BuildStationPreview = 856,
    BuildLengthButton = 857,
    BuildFewerLinesButton = 859,
    BuildMoreLinesButton = 861,
    BuildLastSizeControl = 862,
    // The entries of both pages (the item lookup's first range): 65 cells,
    // then 12 areas the painter places.
    BuildFirstItem = kFirstItemControl,
    BuildFirstItemArea = 928,
    BuildLastItem = kFirstItemControlLast,
    BuildPicture = 940,
    // The level step keys (each with a second control) and the lay-end and
    // area-removal buttons.
    BuildLevelUpButton = 941,
    BuildLevelDownButton = 943,
    BuildLayEndButton = 945,
    BuildAreaRemovalButton = 946,
    BuildAreaRemovalLabel = 947,
    BuildScrollTrack = 948, // track, up, down, thumb
    BuildThumb = 951,
    // The level gauge's sixteen boxes.
    BuildFirstLevelBox = 952,
    BuildLastLevelBox = 967,
    // Window 91: dialog frame with two page tabs.
    StructureBody = 968,
    StructureHelp = 969,
    StructureClose = 970,
    StructurePageTab = 971,
    StructureLinkPageTab = 972,
    // Page 0: build and demolish, six list tabs, the preview, the list.
    StructurePlaceButton = 973,
    StructureDemolishButton = 974,
    StructureFirstListTab = 975,
    StructureLastListTab = 980,
    StructurePreview = 981,
    StructureScrollTrack = 982, // track, up, down, thumb
    StructureThumb = 985,
    StructureListArea = 986,
    // Page 1: the two link kinds, buy and flip, the flip preview, the
    // minimap (a click quotes) and the info area.
    LinkKindA = 987,
    LinkKindB = 988,
    LinkBuyButton = 989,
    LinkFlipButton = 990,
    LinkFlipPreview = 991,
    LinkMinimap = 992,
    LinkInfoArea = 993,
    // The entries of page 0 (the item lookup's second range) and the picture.
    StructureFirstItem = kSecondItemControl,
    StructureLastItem = kSecondItemControlLast,
    StructurePicture = 1044,
    // The area-selection and random-direction buttons, each with its icon
    // (the random one with its two faces).
    StructureAreaButton = 1045,
    StructureAreaLabel = 1046,
    StructureRandomButton = 1047,
    StructureRandomOff = 1048,
    StructureRandomOn = 1049,
};

namespace palettenotice {
inline constexpr NoticeId kHighSpeedLinkBought{NoticeGroup::Construction, 29};
inline constexpr NoticeId kMaglevLinkBought{NoticeGroup::Construction, 30};
inline constexpr NoticeId kNoQuote{NoticeGroup::Construction, 31};
} // namespace palettenotice

// The track group's entry whose item turns on a right click on the map.
inline constexpr int32_t kTurningTrackEntry = 61;
// Each click on the length button adds this to a station type's platform
// length (5 or 7, transport/StationList.h).
inline constexpr int32_t kPlatformLengthStep = 2;

// The family's state as the window block stores it.
struct PaletteStoredState {
    std::int32_t trackAction = 0;
    std::int32_t stationAction = 0;
    std::int32_t structureMode = 0;
    StructurePaletteListRecord structureList;
    std::int32_t edgeLinkKind = 0;
};

inline constexpr std::array<std::int32_t, 2> kBuildPaletteListHeights = {496, 448};
inline constexpr std::int32_t kStructurePaletteListHeight = 400;

class CPaletteWindows final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The level step buttons, whatever window is in front (global stage),
    // and the wheel over the previews and the level gauge (wheel stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    // Opening a palette starts its tool actions at "build" (and window 90
    // the working level at its start).
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The state the window block saves and loads: Store copies it out;
    // IsSound says whether a parsed copy holds switches and a list and
    // entries within the palette's; Restore takes a checked copy.
    [[nodiscard]] PaletteStoredState Store() const {
        return {trackAction, stationAction, structureMode, structureList, edgeLinkPage.kind};
    }
    [[nodiscard]] static bool IsSound(const PaletteStoredState& s);
    void Restore(const PaletteStoredState& s) {
        trackAction = s.trackAction;
        stationAction = s.stationAction;
        structureMode = s.structureMode;
        structureList = s.structureList;
        edgeLinkPage.kind = s.edgeLinkKind;
    }

    // The tools' actions: 0 lay, place or build; 1 remove or demolish.
    std::int32_t trackAction = 0;
    std::int32_t stationAction = 0;
    std::int32_t structureMode = 0;
    // The structure palette's list shown and each list's selected entry.
    StructurePaletteListRecord structureList;
    // The tool's levels and per-subtype values, and the edge-link page (its
    // kind is saved with the actions).
    ToolLevelsRecord toolLevels;
    EdgeLinkPageRecord edgeLinkPage;
    // The pixel heights of the construction palette's lists (stations,
    // facilities) and of the structure palette's current list, which their
    // thumbs scroll over.
    std::array<std::int32_t, 2> buildListHeight = kBuildPaletteListHeights;
    std::int32_t structureListHeight = kStructurePaletteListHeight;
    // Per palette (0 construction, 1 structure): the map view's rectangle
    // selection was already on when the frame asked the area tools' selection
    // of it, so the palette shows the selection hint over its preview. Found
    // before the palette paints.
    std::array<bool, 2> areaSelectionHint{};
};

// The layer's palette object.
CPaletteWindows& ThePaletteWindows();

// The direction byte of an item (its item data's state byte) + 1 modulo 4.
void TurnPaletteItem(int category, int subtype);

// The quote of a connection kind from the page's choice (kept while the
// quote is bought or its connection exists), and the purchase (refused
// while the page reports it impossible or the kind is bought). True when
// they changed the record.
bool QuoteEdgeLink(int kind);
bool BuyEdgeLink(int kind);
// The land price of a connection's band, or with post 1 its whole price
// booked: the band across the map at the quote's chosen side and position.
[[nodiscard]] int64_t EdgeLinkPrice(int post, int kind, int parts, int side, int positionA, int positionB);

// The family's control descriptors, in the control table's order (after the
// train list's).
namespace palette_layout {
using enum ControlShape;
inline constexpr int kListAreaCommand = 46;
inline constexpr int kLevelUpCommand = 44;
inline constexpr int kLevelDownCommand = 45;
inline constexpr int kBuildItemAreas = BuildPicture - BuildFirstItemArea + 1;
inline constexpr int kLevelBoxes = BuildLastLevelBox - BuildFirstLevelBox + 1;
inline constexpr std::size_t kBuildControlCount = 16 + std::size_t(kBuildItemAreas) + 4 + 3 + std::size_t(kLevelBoxes);
inline constexpr std::size_t kStructureControlCount = 24;

constexpr std::array<ControlDescriptor, kBuildControlCount> BuildBuildControls() {
    constexpr int bp = WindowBuildPalette;
    std::array<ControlDescriptor, kBuildControlCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = BuildBody, .owner = bp, .width = 464, .height = 415, .count = 2};
    d[n++] = {.shape = Button, .id = BuildTrackTab, .owner = bp, .x = 11, .y = 36, .width = 201, .label = 3, .page = 1};
    d[n++] = {.shape = Hit,
        .id = BuildTrackPreview,
        .owner = bp,
        .x = 11,
        .y = 68,
        .width = 201,
        .height = 233,
        .page = 1,
        .shortcut = kListAreaCommand};
    d[n++] = {
        .shape = Button, .id = BuildLayButton, .owner = bp, .x = 11, .y = 377, .width = 154, .label = 39, .page = 1};
    d[n++] = {.shape = Button,
        .id = BuildRemoveTrackButton,
        .owner = bp,
        .x = 171,
        .y = 377,
        .width = 154,
        .label = 41,
        .page = 1};
    d[n++] = {.shape = Recorded, .id = BuildItemArea, .owner = bp, .x = 227, .y = 36, .width = 225, .height = 337};
    d[n++] = {
        .shape = Button, .id = BuildStationListA, .owner = bp, .x = 11, .y = 36, .width = 233, .label = 14, .page = 2};
    d[n++] = {
        .shape = Button, .id = BuildStationListB, .owner = bp, .x = 11, .y = 56, .width = 233, .label = 15, .page = 2};
    d[n++] = {.shape = Button,
        .id = BuildPlaceStationButton,
        .owner = bp,
        .x = 11,
        .y = 377,
        .width = 154,
        .label = 40,
        .page = 2};
    d[n++] = {.shape = Button,
        .id = BuildRemoveStationButton,
        .owner = bp,
        .x = 171,
        .y = 377,
        .width = 154,
        .label = 41,
        .page = 2};
    d[n++] = {.shape = Recorded,
        .id = BuildStationList,
        .owner = bp,
        .x = 259,
        .y = 36,
        .width = 177,
        .height = 337,
        .page = 2};
    d[n++] = {.shape = Hit,
        .id = BuildStationPreview,
        .owner = bp,
        .x = 11,
        .y = 88,
        .width = 233,
        .height = 213,
        .page = 2,
        .shortcut = kListAreaCommand};
    d[n++] = {.shape = IconButton, .id = BuildLengthButton, .owner = bp, .x = 331, .y = 377, .image = 96, .page = 2};
    d[n++] = {
        .shape = IconButton, .id = BuildFewerLinesButton, .owner = bp, .x = 367, .y = 377, .image = 95, .page = 2};
    d[n++] = {.shape = IconButton, .id = BuildMoreLinesButton, .owner = bp, .x = 403, .y = 377, .image = 94, .page = 2};
    d[n++] = {.shape = Cells, .id = BuildFirstItem, .owner = bp, .count = BuildFirstItemArea - BuildFirstItem};
    for (int k = 0; k < kBuildItemAreas; ++k) d[n++] = {.shape = Hit, .id = BuildFirstItemArea + k, .owner = bp};
    constexpr int levelKeys[4] = {kLevelUpCommand, 0, kLevelDownCommand, 0};
    for (int k = 0; k < 4; ++k)
        d[n++] = {.shape = Recorded,
            .id = BuildLevelUpButton + k,
            .owner = bp,
            .shortcut = levelKeys[k],
            .keyFlags = kKeyGlobal};
    d[n++] = {.shape = Button, .id = BuildLayEndButton, .owner = bp, .x = 352, .y = 377, .width = 100, .label = 42};
    d[n++] = {.shape = IconButton, .id = BuildAreaRemovalButton, .owner = bp, .x = 316, .y = 377, .image = 68};
    d[n++] = {.shape = ScrollBar, .id = BuildScrollTrack, .owner = bp, .x = 439, .y = 36, .downY = 357, .page = 2};
    // The level gauge's boxes.
    for (int k = 0; k < kLevelBoxes; ++k)
        d[n++] = {.shape = Hit, .id = BuildFirstLevelBox + k, .owner = bp, .width = 20, .height = 12};
    if (n != d.size()) throw "the construction palette's descriptor count is off";
    return d;
}

constexpr std::array<ControlDescriptor, kStructureControlCount> BuildStructureControls() {
    constexpr int sp = WindowStructurePalette;
    std::array<ControlDescriptor, kStructureControlCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = StructureBody, .owner = sp, .width = 495, .height = 479, .count = 2};
    d[n++] = {.shape = Button,
        .id = StructurePlaceButton,
        .owner = sp,
        .x = 11,
        .y = 441,
        .width = 154,
        .label = 9,
        .page = 1};
    d[n++] = {.shape = Button,
        .id = StructureDemolishButton,
        .owner = sp,
        .x = 171,
        .y = 441,
        .width = 154,
        .label = 10,
        .page = 1};
    for (int k = 0; k <= StructureLastListTab - StructureFirstListTab; ++k)
        d[n++] = {.shape = Button,
            .id = StructureFirstListTab + k,
            .owner = sp,
            .x = 11,
            .y = 36 + 20 * k,
            .width = 201,
            .label = 2 + k,
            .page = 1};
    d[n++] = {.shape = Hit,
        .id = StructurePreview,
        .owner = sp,
        .x = 11,
        .y = 167,
        .width = 201,
        .height = 198,
        .shortcut = kListAreaCommand};
    d[n++] = {.shape = ScrollBar, .id = StructureScrollTrack, .owner = sp, .x = 470, .y = 36, .downY = 421, .page = 1};
    d[n++] = {.shape = Recorded, .id = StructureListArea, .owner = sp, .x = 226, .y = 36, .width = 241, .height = 401};
    d[n++] = {.shape = Button, .id = LinkKindA, .owner = sp, .x = 11, .y = 36, .width = 201, .label = 19, .page = 2};
    d[n++] = {.shape = Button, .id = LinkKindB, .owner = sp, .x = 11, .y = 56, .width = 201, .label = 20, .page = 2};
    d[n++] = {
        .shape = Button, .id = LinkBuyButton, .owner = sp, .x = 11, .y = 441, .width = 201, .label = 29, .page = 2};
    d[n++] = {
        .shape = Button, .id = LinkFlipButton, .owner = sp, .x = 226, .y = 441, .width = 201, .label = 30, .page = 2};
    d[n++] = {.shape = Hit, .id = LinkFlipPreview, .owner = sp, .x = 11, .y = 87, .width = 201, .height = 242};
    d[n++] = {.shape = Hit, .id = LinkMinimap, .owner = sp, .x = 226, .y = 36, .width = 257, .height = 257};
    d[n++] = {.shape = Recorded, .id = LinkInfoArea, .owner = sp, .x = 226, .y = 36, .width = 257, .height = 401};
    d[n++] = {
        .shape = Cells, .id = StructureFirstItem, .owner = sp, .count = StructureLastItem - StructureFirstItem + 1};
    d[n++] = {.shape = Hit, .id = StructurePicture, .owner = sp};
    d[n++] = {.shape = IconButton, .id = StructureAreaButton, .owner = sp, .x = 226, .y = 441, .image = 68, .page = 1};
    d[n++] = {
        .shape = IconButton, .id = StructureRandomButton, .owner = sp, .x = 262, .y = 441, .image = 95, .page = 1};
    d[n++] = {.shape = Image,
        .id = StructureRandomOn,
        .owner = sp,
        .x = 278,
        .y = 441,
        .width = kControlIconSize,
        .height = kControlIconSize,
        .image = 94,
        .page = 1};
    if (n != d.size()) throw "the structure palette's descriptor count is off";
    return d;
}
} // namespace palette_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kPaletteListBars[] = {
    {ListId::BuildPalette, WindowBuildPalette, BuildThumb, kListThumbBase, kListPixelStep},
    {ListId::StructurePalette, WindowStructurePalette, StructureThumb, kListThumbBase, kListPixelStep},
};

inline constexpr std::array<ControlDescriptor, palette_layout::kBuildControlCount> kBuildPaletteControls =
    palette_layout::BuildBuildControls();
inline constexpr std::array<ControlDescriptor, palette_layout::kStructureControlCount> kStructurePaletteControls =
    palette_layout::BuildStructureControls();
