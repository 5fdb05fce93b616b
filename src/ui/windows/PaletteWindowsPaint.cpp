/*
 * Lays out and paints the construction palette, and holds the preview, area-selection and cost
 * helpers it draws with. The prepare step comes first: it clears the item controls and the tab's
 * lookup row, lays the shown tab's items out again, and in the build modes copies the selected
 * item into ToolSelection for the map. The draw step then reads those controls, the item lookup
 * and the selection hint back, so it depends on a prepare for the same page and tab. In the remove
 * modes the flow turns round: ToolSelection's preview fields supply the item, name and amounts to
 * paint. Both steps take mode, list and selection from shared records, and compare FrontDialog to
 * decide what a palette behind another window may show.
 */
#include "ui/windows/PaletteWindowsPaint.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/ConstructionPricing.h"
#include "world/CostTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/ItemData.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/PaletteWindows.h"
#include "world/BuildTool.h"

#include <algorithm>
#include <span>

namespace build_palette {

// Page 0.
constexpr int kSpecialItem = 61; // group 56's first item, on control 924
// The track panel borrows the first entry's control, so the whole panel is one target that stands
// for the ordinary track run; the item laid out there gives up its own box.
constexpr int kTrackPanel = kFirstItemControl;
constexpr int kTrackPanelHeight = 240;
// The item area's grid at (x + 227, y + 36): its outline covers control
// 850's 225 x 337 pixels.
constexpr int kItemGridX = 227, kItemGridY = 36, kItemGridWidth = 224, kItemGridHeight = 336;
constexpr char16_t kTrackHeading[] = u"Straight,Curve,Point,Cross";
// Page 1.
constexpr int kListHeight = 303;
// Width and height are one less than control 855's 177 x 337 pixels, because the grid's outline
// includes its far edge.
constexpr int kListGridWidth = 176, kListGridHeight = 336, kListGridX = 259;
constexpr int kListRowStep = 16;
// The level gauge: its boxes at (kGaugeX, kGaugeY) on page 0, moved by
// (kGaugePageShiftX, kGaugePageShiftY) on page 1.
constexpr int kGaugeX = 180, kGaugeY = 92, kGaugePageShiftX = 32, kGaugePageShiftY = 10;
// The control table holds sixteen level boxes, 952 to 967; the gauge places and draws the first
// twelve, 952 to 963.
constexpr int kLevels = 12;
constexpr int kLevelBoxStep = 16, kLevelBoxWidth = 24;
constexpr std::uint32_t kLevelHigh = 0xFFFFFF, kLevelLow = 0x2222CC, kLevelAboveCut = 0x222222;
constexpr std::uint32_t kLevelOutline = 0x3377BB, kLevelGround = 0x22CC22, kGaugeOutline = 0x225599;
constexpr int kLowLevels = 2; // levels 0 and 1 are under the ground
// Colours and places of the cost box.
constexpr int kCostBoxX = 11, kCostBoxY = 300, kCostRows = 4, kCostCorners = kCornerLowerLeft | kCornerLowerRight;
constexpr int kCostBoxWidth0 = 201, kCostBoxWidth1 = 233;
constexpr int kLayLabels = 6, kTrackRemoveLabels = 10, kPlaceLabels0 = 17, kPlaceLabels1 = 44;
constexpr int kStationRemoveLabels0 = 21, kStationRemoveLabels1 = 48;
constexpr std::uint32_t kAmountColour = 0xE8F0FF, kHeadingFill = 0x3A5D76, kHeadingOutline = 0x4B799E;
constexpr std::uint32_t kHeadingText = 0x606068, kWhite = 0xFFFFFF;
// The order matters: controls are handed out group after group from 863, and group 56 has to start
// 61 controls later for kSpecialItem to match it. Adding items to an earlier group shifts that
// number.
constexpr int kTrackGroups[] = {45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
// Indexed by tab, then in list order: tab 0 shows group 57 followed by group 5, tab 1 shows group
// 38 followed by group 40.
constexpr int kStationGroups[2][2] = {{57, 5}, {38, 40}};
// Items of this category get a preview in the place mode but no name and no amounts.
constexpr int kStationCategory = 5;
// The default places of repaired items.
constexpr int kTrackItemsX = 229, kTrackItemsY = 54, kListItemsX = 261, kListItemsY = 38;
// Guide pages.
constexpr int kGuideLay = 1, kGuideTrackRemove = 2, kGuidePlace[2] = {3, 5}, kGuideStationRemove[2] = {4, 6};

// Returns a reference into the shared table, so writes through it change the live control. The id
// is not range-checked.
static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// Fills the three lower rows of the cost box, 18 pixels apart; DrawName uses the row above them at
// y + 304. `right` is an offset from the window's left edge, as the two pages' boxes differ in
// width.
static void DrawAmounts(int x, int y, int right, std::int64_t first, std::int64_t second, std::int64_t third, int a) {
    DrawMoneyText(x + right, y + 322, first, DigitGroupSize, a, kAmountColour);
    DrawMoneyText(x + right, y + 340, second, DigitGroupSize, a, kAmountColour);
    DrawMoneyText(x + right, y + 358, third, DigitGroupSize, a, kAmountColour);
}

// An item without a name leaves its row empty.
static void DrawName(int x, int y, int right, int category, int subtype, int a) {
    if (const char16_t* name = PaletteItemName(category, subtype))
        DrawTextAt(FontKindAuto, name, x + right, y + 304, AlignRight, a, kAmountColour);
}

// The item selected in a tab, from the tab's item table.
static PaletteItemSlot SelectedItem(int page, int tab) {
    // A selected entry is an offset from the first item control, so entry 61 is looked up as
    // control 924. The tab must already be clamped, since it indexes the selection array here, and
    // its items laid out, since the lookup goes by control.
    const int selected =
        page == 0 ? TrackPaletteGroup.selectedEntry[0] : StationPaletteList.selectedEntry[std::size_t(tab)];
    return FindPaletteItem(page, tab, kFirstItemControl + selected);
}

// The white panels of the remove modes: over the preview and the cost box.
static void DrawRemoveVeils(int x, int y, int previewControl, int costWidth, int a, int count) {
    // The veil has two fifths of the window's alpha, so 255 gives 102 before the dimming behind
    // another window. A count above 2 also covers the station list. Callers draw it before the
    // labels and the preview, which therefore stay clear on top of it.
    int l = 0, t = 0, r = 0, b = 0;
    PaletteControlBox(previewControl, x, y, l, t, r, b);
    const int alpha = DimAlphaBehindFront(2 * a / 5, WindowBuildPalette, 50);
    DrawFillRectScreen(kWhite, alpha, l, t, r, b);
    DrawFillRectScreen(kWhite, alpha, x + kCostBoxX, y + kCostBoxY, x + kCostBoxX + costWidth - 1,
        y + kCostBoxY + (kCostRows + 1) * kPanelRowHeight);
    if (count > 2) {
        PaletteControlBox(BuildStationList, x, y, l, t, r, b);
        DrawFillRectScreen(kWhite, alpha, l, t, r, b);
    }
}

// The track page's area removal: the option on, the remove mode, the
// palette in front and the removal chosen.
static bool TrackAreaRemoval() {
    return ThePaletteWindows().trackAction != 0 && OptionValue(OptionId::AreaOperations) != 0 &&
        OptionValue(OptionId::AreaRemoval) != 0 && FrontDialog == WindowBuildPalette;
}

// Page 1's platform length and line count buttons work in the place mode
// on the stations' tab.
static bool StationSizeControlsOn(int tab) { return ThePaletteWindows().stationAction == 0 && tab == 0; }

// Page 1 shows the level gauge for the elevated station (the stations'
// item 1) in the place mode, on the stations' tab in the remove mode, and
// whenever the level display is on.
static bool StationPageShowsGauge(int tab, int selected) {
    const int mode = ThePaletteWindows().stationAction != 0 ? 1 : 0;
    return (mode == 0 && tab == 0 && selected == 1) || (mode == 1 && tab == 0) ||
        OptionValue(OptionId::HeightDisplay) != 0;
}

static int CursorGroundLevel() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    // Without a world the ground counts as level 0, which draws no ground marks on the gauge.
    if (!grid) return 0;
    int cx = 0, cy = 0, level = 0;
    (void)CBuildTool::GetCursorCell(*grid, cx, level, cy);
    // The level that GetCursorCell hands back is not used; the ground is asked for separately by
    // cell. The cell starts at 0, 0 in case the call sets nothing.
    return GetCursorCellLevel(cx, cy);
}

// The gauge's boxes of `page`: each level's box, hittable, the highest on
// top.
static void PlaceLevelGauge(int page) {
    for (int v = 0; v < kLevels; ++v) {
        UiControlRecord& c = Control(BuildFirstLevelBox + v);
        c.x = kGaugeX + kGaugePageShiftX * page;
        // Higher levels sit further up: on page 0 level 11 is at y 92 and level 0 at 92 + 16 * 11
        // = 268. DrawLevelGauge repeats this formula, so a change here has to be made there too.
        c.y = kGaugeY + kGaugePageShiftY * page + kLevelBoxStep * (kLevels - 1 - v);
        // The extra pixel takes in the box's right and lower outline, which is drawn at left + 24
        // and top + 16. Neighbouring boxes therefore share one row of pixels.
        c.width = kLevelBoxWidth + 1;
        c.height = kLevelBoxStep + 1;
        // The position already depends on the page, so the boxes are tied to neither page tab.
        c.page = 0;
    }
}

// `a` is used for the fills and outlines, `controlAlpha` just for the box controls; this lets page
// 1 fade the controls while the gauge itself stays readable.
static void DrawLevelGauge(int x, int y, int page, int a, int controlAlpha) {
    const int left = x + kGaugeX + kGaugePageShiftX * page;
    const int top0 = y + kGaugeY + kGaugePageShiftY * page;
    const bool cut = OptionValue(OptionId::HeightDisplay) != 0;
    const int cutLevel = OptionLevel(OptionId::HeightDisplay);
    const int ground = CursorGroundLevel();
    for (int v = kLevels - 1; v >= 0; --v) {
        const int top = top0 + kLevelBoxStep * (kLevels - 1 - v);
        // The cut is tested first and so overrides the ground colours. With the display on at
        // level 5, levels 6 to 11 are dark, 2 to 5 white and 0 and 1 in the low colour; at cut
        // level 0 even level 1 is dark.
        const std::uint32_t fill = cut && v > cutLevel ? kLevelAboveCut : v >= kLowLevels ? kLevelHigh : kLevelLow;
        DrawFillRectScreen(fill, a / 2, left, top, left + kLevelBoxWidth, top + kLevelBoxStep);
        if (v == WorkingLevel)
            DrawFillRectScreen(PressedColour, 2 * a / 3, left, top, left + kLevelBoxWidth, top + kLevelBoxStep);
        DrawFrameRect(kLevelOutline, a, left, top, left + kLevelBoxWidth, top + kLevelBoxStep);
        DrawControl(BuildFirstLevelBox + v, controlAlpha);
        // Marks the land under the cursor as a strip along the box's right side, from level 2 up
        // to the ground: ground 4 marks levels 2, 3 and 4, and a ground below 2 marks nothing.
        if (v >= kLowLevels && v <= ground)
            DrawFillRectScreen(kLevelGround, a / 2, left + 16, top, left + kLevelBoxWidth, top + 15);
    }
    // The frame round the whole gauge goes on last, because the boxes' own outlines run along the
    // same edges.
    DrawFrameRect(kGaugeOutline, a, left, top0, left + kLevelBoxWidth, top0 + kLevelBoxStep * kLevels);
}

static void ClearItemControls(int page, int tab) {
    // Clearing the flags stops entries left over from another tab or page from taking clicks. The
    // range runs through the picture control, and it also clears the track panel, so this must
    // come before the layout that switches controls back on.
    for (int id = kFirstItemControl; id <= BuildPicture; ++id) Control(id).flags = 0;
    ClearPaletteItemRow(page, tab, kFirstItemControl);
}

static void DrawTrackPage(int x, int y, int alpha, int a) {
    const int mode = ThePaletteWindows().trackAction != 0 ? 1 : 0;
    const int tab = std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1);
    const int selected = TrackPaletteGroup.selectedEntry[std::size_t(tab)];
    DrawControlPressed(BuildLayButton, a, 0, 0, mode == 0 ? 1 : 0);
    DrawControlPressed(BuildRemoveTrackButton, a, 0, 0, mode == 1 ? 1 : 0);
    DrawControlPressed(BuildTrackTab, mode == 1 ? a / 2 : a, 0, 0, tab == 0 ? 1 : 0);
    DrawControl(BuildTrackPreview, a);

    DrawGrid16Plain(DimWindowAlphaBehindFront(a, WindowBuildPalette), kItemGridHeight, x + kItemGridX, y + kItemGridY,
        kItemGridWidth);
    DrawControl(BuildItemArea, a);

    const int half = DimAlphaBehindFront(a, WindowBuildPalette, 50);
    const int specialControl = kFirstItemControl + kSpecialItem;
    // The flags were cleared before the layout, so a non-zero value means that the item was laid
    // out this time.
    if (Control(specialControl).flags != 0) {
        DrawControlPressed(specialControl, a, 0, 0, selected == kSpecialItem ? 1 : 0);
        const PaletteItemSlot s = FindPaletteItem(0, tab, specialControl);
        if (s.group >= 0)
            DrawPaletteItemButton(specialControl, s.group, s.item, half, PaletteItemState(s.group, s.item));
    }

    // The track panel over the first item control.
    const UiControlRecord& panel = Control(kTrackPanel);
    // The panel looks pressed for any selection other than the special entry, because all the
    // track pieces are picked as one.
    DrawControlPressed(kTrackPanel, a, 0, 0, selected != kSpecialItem ? 1 : 0);
    const int left = x + panel.x, top = y + panel.y, right = left + panel.width - 1;
    DrawFillRectScreen(kHeadingFill, a / 10, left + 1, top + 1, right - 1, top + 15);
    DrawFrameRect(kHeadingOutline, a, left + 1, top + 1, right - 1, top + 15);
    DrawTextAt(FontKindAuto, kTrackHeading, left + 6, top + 3, 0, a, kHeadingText);
    // The pieces are painted straight from the item data and not through their controls, as the
    // panel is what is clicked. Entries not marked used are skipped, and each piece shows its own
    // state.
    for (int group = kFirstTrackGroup; group <= kLastTrackGroup; ++group)
        for (int item = 0; item < PaletteItemCount(group); ++item) {
            const PaletteItemFields f = ReadItemFields(ItemDataTable[std::size_t(group)][std::size_t(item)]);
            if (f.used != kItemUsed) continue;
            const PaletteItemRect r = ItemButtonRect(f);
            DrawPaletteItemButtonAt(x + r.x, y + r.y, r.width, r.height, group, item, half, f.state);
        }

    const int view = ViewRotationCopy & 3;
    if (mode == 0) {
        DrawRowPanelSimple(
            WindowBuildPalette, kCostBoxX, kCostBoxY, kCostBoxWidth0, kCostRows, kLayLabels, a, kCostCorners);
        const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, false, SelectedItem(0, tab));
        const int category = shown.group, subtype = shown.item;
        DrawPaletteItemPreview(BuildTrackPreview, category, subtype, shown.rotation, view, a);
        // PreviewItemShown turns a missing item into category 0, so this test leaves the name and
        // amounts out when nothing is selected.
        if (category >= 1) {
            DrawName(x, y, 206, category, subtype, a);
            CostBoxAmounts amounts = TrackCostBox(selected == kTrackPaletteTrackEntry, category, subtype);
            // Behind another window the rows stay but all three amounts read zero. The station
            // page differs: it keeps its build cost there.
            if (FrontDialog != WindowBuildPalette) amounts = {};
            DrawAmounts(x, y, 204, amounts.build, amounts.cells, amounts.total, a);
        }
        DrawControl(BuildLayEndButton, a);
    } else {
        DrawRemoveVeils(x, y, BuildTrackPreview, kCostBoxWidth0, a, 2);
        DrawRowPanelSimple(
            WindowBuildPalette, kCostBoxX, kCostBoxY, kCostBoxWidth0, kCostRows, kTrackRemoveLabels, a, kCostCorners);
        // In the remove mode the selected item is ignored, hence the empty slot; the preview shows
        // what ToolSelection's preview fields name.
        const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, true, {});
        DrawPaletteItemPreview(BuildTrackPreview, shown.group, shown.item, shown.rotation, view, a);
        if (FrontDialog == WindowBuildPalette) {
            const int category = ToolSelection.previewCategory, subtype = ToolSelection.previewSubtype;
            if (category >= 1) {
                DrawName(x, y, 206, category, subtype, a);
                // Removing track has a single charge, so the middle row is 0 and the total repeats
                // the first row.
                const std::int64_t first = ChargeTwentyPercentOfHeightCost(
                    ToolSelection.level, 0, category, subtype, ToolSelection.x, ToolSelection.y);
                DrawAmounts(x, y, 204, first, 0, first, a);
            }
        }
        if (OptionValue(OptionId::AreaOperations) != 0) {
            const bool removal = OptionValue(OptionId::AreaRemoval) != 0;
            // The button shows whenever area operations are on, but the hint also needs the
            // removal chosen. TrackAreaRemoval is tested again here because the stored flag was
            // found in the prepare step.
            if (TrackAreaRemoval()) DrawAreaSelectionHint(WindowBuildPalette, x, y, BuildTrackPreview);
            DrawControlPressed(BuildAreaRemovalButton, a, 0, 0, removal ? 1 : 0);
            DrawControl(BuildAreaRemovalLabel, a);
        }
    }
    DrawLevelGauge(x, y, 0, a, a);
    (void)alpha;
}

static void DrawStationPage(int x, int y, int a) {
    const int mode = ThePaletteWindows().stationAction != 0 ? 1 : 0;
    const int tab = std::clamp(StationPaletteList.list, 0, kBuildPaletteTabs - 1);
    const int selected = StationPaletteList.selectedEntry[std::size_t(tab)];
    // The list's scroll in pixels, as its scroll commands keep it.
    const int scroll = std::max(Control(BuildThumb).scrollPos, 0);
    DrawControlPressed(BuildPlaceStationButton, a, 0, 0, mode == 0 ? 1 : 0);
    DrawControlPressed(BuildRemoveStationButton, a, 0, 0, mode == 1 ? 1 : 0);
    const int tabAlpha = mode == 1 ? a / 2 : a;
    DrawControlPressed(BuildStationListA, tabAlpha, 0, 0, tab == 0 ? 1 : 0);
    DrawControlPressed(BuildStationListB, tabAlpha, 0, 0, tab == 1 ? 1 : 0);

    // The list: its scroll clamped to its rows, the bar stretched to the list.
    const UiControlRecord& bar = Control(BuildScrollTrack);
    // Stretches the track to the list's 303 pixels: a track 101 pixels high would be scaled by 3.
    // The lower bound of 1 prevents a division by zero while the height is 0.
    DrawControlScaled(BuildScrollTrack, a, 1.0f, float(kListHeight) / float(std::max(bar.height, 1)));
    for (int id = BuildScrollTrack + 1; id <= BuildThumb; ++id) DrawControl(id, a);
    DrawControl(BuildStationPreview, a);
    // The grid takes the scroll as it is and the item list below takes it negated; both must use
    // the same value or the rows drift off their lines. A scroll of 32 moves the entries up two
    // 16-pixel rows.
    DrawGrid(kListRowStep, kListGridWidth, x + kListGridX, y + 36, kListGridHeight, 4, a, scroll);
    DrawControl(BuildStationList, a);

    const int half = DimAlphaBehindFront(a, WindowBuildPalette, 50);
    // The range ends at 939, one before the picture control, which shares the item controls'
    // numbering but is not a list entry.
    DrawPaletteItemList(
        1, tab, kFirstItemControl, BuildPicture - 1, BuildStationList, x, y, -scroll, selected, a, half);

    const int view = ViewRotationCopy & 3;
    const bool front = FrontDialog == WindowBuildPalette;
    if (mode == 0) {
        DrawRowPanelSimple(WindowBuildPalette, kCostBoxX, kCostBoxY, kCostBoxWidth1, kCostRows,
            tab == 0 ? kPlaceLabels0 : kPlaceLabels1, a, kCostCorners);
        const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, false, SelectedItem(1, tab));
        const int category = shown.group, subtype = shown.item;
        DrawPaletteItemPreview(BuildStationPreview, category, subtype, shown.rotation, view, a);
        if (category >= 1 && category != kStationCategory) {
            DrawName(x, y, 238, category, subtype, a);
            const CostBoxAmounts amounts = StationCostBox(tab, selected, category, subtype);
            // The build cost depends on the item and stays visible behind another window; the cell
            // cost and the total come from the current quote and are shown as zero there.
            DrawAmounts(x, y, 236, amounts.build, front ? amounts.cells : 0, front ? amounts.total : 0, a);
        }
    } else {
        // The count of 3 veils the list as well, which works because its entries have already been
        // drawn.
        DrawRemoveVeils(x, y, BuildStationPreview, kCostBoxWidth1, a, 3);
        DrawRowPanelSimple(WindowBuildPalette, kCostBoxX, kCostBoxY, kCostBoxWidth1, kCostRows,
            tab == 0 ? kStationRemoveLabels0 : kStationRemoveLabels1, a, kCostCorners);
        const int category = ToolSelection.previewCategory, subtype = ToolSelection.previewSubtype;
        const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, true, {});
        DrawPaletteItemPreview(BuildStationPreview, shown.group, shown.item, shown.rotation, view, a);
        if (front) {
            if (category >= 1) {
                DrawName(x, y, 238, category, subtype, a);
                // The subtype indexes the per-subtype variant and size arrays, so it is held
                // within them even when the previewed item has a larger one.
                const std::size_t sub = std::size_t(std::clamp(subtype, 0, kToolSubtypes - 1));
                // On the stations' tab the charge follows height, variant and size: with working
                // level 4 and base level 2 the level difference is 2. The other tab's items are
                // charged by category and subtype alone.
                const std::int64_t first = tab == 0
                    ? ChargeTwentyPercentOfCost(category, subtype,
                          WorkingLevel - ThePaletteWindows().toolLevels.baseLevel,
                          ThePaletteWindows().toolLevels.variant[sub], ThePaletteWindows().toolLevels.size[sub], 0)
                    : ChargeTwentyPercent(category, 0, subtype);
                const std::int64_t second = CostOfFootprint(ToolSelection.previewDirection, category, subtype, 0,
                    ToolSelection.x, ToolSelection.y, ToolSelection.level);
                DrawAmounts(x, y, 236, first, second, first + second, a);
            }
        }
    }
    // Switched-off size controls stay visible at a third of the alpha. The gauge's box controls
    // take the same value.
    const int sizeAlpha = StationSizeControlsOn(tab) ? a : a / 3;
    for (int id = BuildLengthButton; id <= BuildLastSizeControl; ++id) DrawControl(id, sizeAlpha);
    if (StationPageShowsGauge(tab, selected)) DrawLevelGauge(x, y, 1, a, sizeAlpha);
}

// The guide's page: the shown page's mode, on page 1 also its tab.
static int GuidePageShown() {
    // Page 0 gives guide page 1 or 2. Page 1 gives 3 or 4 on tab 0 and 5 or 6 on tab 1, the even
    // number being the remove mode.
    if (WindowTable[std::size_t(WindowBuildPalette)].page == 0)
        return ThePaletteWindows().trackAction != 0 ? kGuideTrackRemove : kGuideLay;
    const std::size_t tab = std::size_t(std::clamp(StationPaletteList.list, 0, kBuildPaletteTabs - 1));
    return ThePaletteWindows().stationAction != 0 ? kGuideStationRemove[tab] : kGuidePlace[tab];
}

// Page 0: the tab's item controls and the track panel over the item area
// laid out, the level gauge placed and, in the lay mode, the tool selection
// taken from the tab's selected item; in the remove mode the area removal's
// selection asked of the map.
static void PrepareTrackPage() {
    const int tab = std::clamp(TrackPaletteGroup.group, 0, kTrackPaletteGroups - 1);
    ClearItemControls(0, tab);
    if (tab == 0) {
        int first = kFirstItemControl;
        // Each call starts at the control after the last one the previous group used, so the
        // groups fill one unbroken run of controls.
        for (int group : kTrackGroups) first += LayoutPaletteItems(0, tab, first, kTrackItemsY, group, kTrackItemsX);
    }
    // Has to follow the layout: the first group's first item was given this same control, and the
    // panel's box must replace that item's.
    UiControlRecord& panel = Control(kTrackPanel);
    const UiControlRecord& area = Control(BuildItemArea);
    panel.x = area.x;
    panel.y = area.y;
    panel.width = area.width;
    panel.height = kTrackPanelHeight;
    panel.flags = kControlHittable;
    PlaceLevelGauge(0);
    // The order of the two tests matters, because TakeAreaSelection changes the map's selection
    // state; it must not run unless area removal applies.
    ThePaletteWindows().areaSelectionHint[0] = TrackAreaRemoval() && TakeAreaSelection();
    const bool remove = ThePaletteWindows().trackAction != 0;
    const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, remove, SelectedItem(0, tab));
    PlacePaletteItemPicture(BuildPicture, BuildTrackPreview, shown.group, shown.item, ViewRotationCopy & 3);
    // The remove mode leaves the tool's category, subtype and direction as they were; just the
    // build mode takes them from the palette.
    if (remove) return;
    ToolSelection.category = shown.group;
    ToolSelection.subtype = shown.item;
    ToolSelection.direction = shown.rotation;
}

// Page 1: the tab's item controls laid out, the tabs and the list's scroll
// bar hittable in the place mode, the size buttons hittable where they
// work, the level gauge placed where it shows and, in the place mode, the
// tool selection taken from the tab's selected item.
static void PrepareStationPage() {
    const int tab = std::clamp(StationPaletteList.list, 0, kBuildPaletteTabs - 1);
    const int selected = StationPaletteList.selectedEntry[std::size_t(tab)];
    ClearItemControls(1, tab);
    int next = kFirstItemControl;
    for (int group : kStationGroups[tab]) next += LayoutPaletteItems(1, tab, next, kListItemsY, group, kListItemsX);
    // This page has no area removal, so a hint left over from the track page is taken down.
    ThePaletteWindows().areaSelectionHint[0] = false;
    const bool sizeControlsOn = StationSizeControlsOn(tab);
    for (int id = BuildLengthButton; id <= BuildLastSizeControl; ++id) {
        // The controls alternate between a button and its icon: offsets 0, 2 and 4 (857, 859 and
        // 861) are the buttons and take clicks, the odd offsets are icons and do not.
        const bool hittable = sizeControlsOn && (id - BuildLengthButton) % 2 == 0;
        Control(id).flags = hittable ? kControlHittable : 0;
    }
    if (StationPageShowsGauge(tab, selected)) PlaceLevelGauge(1);
    const bool remove = ThePaletteWindows().stationAction != 0;
    const PalettePreviewItem shown = PreviewItemShown(WindowBuildPalette, remove, SelectedItem(1, tab));
    PlacePaletteItemPicture(BuildPicture, BuildStationPreview, shown.group, shown.item, ViewRotationCopy & 3);
    if (remove) return;
    for (int id : {BuildStationListA, BuildStationListB}) Control(id).flags = kControlHittable;
    for (int id = BuildScrollTrack; id <= BuildThumb; ++id) Control(id).flags = kControlHittable;
    // Size and variant are kept per subtype, so going back to a station type brings back the
    // values last set for it. The clamp keeps the index inside those arrays.
    const std::size_t sub = std::size_t(std::clamp(shown.item, 0, kToolSubtypes - 1));
    ToolSelection.category = shown.group;
    ToolSelection.subtype = shown.item;
    ToolSelection.size = ThePaletteWindows().toolLevels.size[sub];
    ToolSelection.variant = ThePaletteWindows().toolLevels.variant[sub];
    ToolSelection.direction = shown.rotation;
}

// The guide's page named and the shown page laid out: what the painter
// draws and the map's tool builds with this frame.
static void Prepare() {
    GuidePage = GuidePageShown();
    if (WindowTable[std::size_t(WindowBuildPalette)].page == 0)
        PrepareTrackPage();
    else
        PrepareStationPage();
}

static void Draw(int x, int y, int alpha) {
    const int a = DimWindowAlphaBehindFront(alpha, WindowBuildPalette);
    // Reset before any control is drawn, so that the window's drawn marks come from this pass
    // alone.
    ClearWindowControlsDrawn(WindowBuildPalette);
    DrawWindowFrame(WindowBuildPalette, a);
    for (int id = BuildBody; id <= BuildStationPageTab; ++id) DrawControl(id, a);
    if (WindowTable[std::size_t(WindowBuildPalette)].page == 0)
        DrawTrackPage(x, y, alpha, a);
    else
        DrawStationPage(x, y, a);
    // Comes last so that it covers the finished window. It takes the original alpha, not the one
    // already dimmed for standing behind another window.
    DrawVeilBehindFront(WindowBuildPalette, alpha);
}

} // namespace build_palette


void DrawConstructionPalette(int x, int y, int alpha) { build_palette::Draw(x, y, alpha); }
void PrepareConstructionPalette() { build_palette::Prepare(); }

// Gives the prepare and draw steps the same answer, so that the picture's place and the painted
// preview agree. In the build mode a missing item of -1, -1 becomes 0, 0, and the rotation is the
// item's own state, so turning an entry turns both the preview and the tool. In the remove mode
// the result is empty unless the window is in front.
PalettePreviewItem PreviewItemShown(int window, bool removeMode, PaletteItemSlot selected) {
    if (!removeMode) {
        const int group = std::max<int>(selected.group, 0), item = std::max<int>(selected.item, 0);
        return {group, item, PaletteItemState(group, item)};
    }
    if (FrontDialog != window) return {};
    return {std::max(ToolSelection.previewCategory, 0), std::max(ToolSelection.previewSubtype, 0),
        ToolSelection.previewDirection};
}

bool TakeAreaSelection() {
    // Requested on every call, even when there is no map view yet.
    ToolSelection.selectionRequest = 1;
    CMapView* view = SingletonTable.mapView;
    if (!view) return false;
    // True means that the selection was on before this call. The first call switches it on, drops
    // any half-finished step and returns false, so the hint appears from the next call onwards if
    // the selection is still on.
    if (view->selectionEnabled != 0) return true;
    view->EnableSelection(1);
    view->CancelSelectionStep();
    return false;
}

void DrawAreaSelectionHint(int window, int x, int y, int previewControl) {
    constexpr int kSelectionHintText = 53; // the same text index in both palettes
    // The flag was stored before painting, at index 0 for the construction palette and 1 for any
    // other window; without it nothing is drawn.
    if (!ThePaletteWindows().areaSelectionHint[window == WindowBuildPalette ? 0 : 1]) return;
    int l = 0, t = 0, r = 0, b = 0;
    PaletteControlBox(previewControl, x, y, l, t, r, b);
    DrawPulsingLabel(l, t, r, b, GetWindowText(window, kSelectionHintText));
}

// The middle amount is the current quote's total and the last is the sum: a build cost of 500 with
// a quote of 200 gives 500, 200 and 700. For a track run the item and the tool cell have no
// influence, since its cost comes from the quote too.
CostBoxAmounts TrackCostBox(bool trackRun, int category, int subtype) {
    const QuoteValues& q = PricingQuote.current;
    // The track run books the pieces' cost; a track structure its own cost
    // at the tool cell's height.
    const std::int64_t build = trackRun
        ? q.levelCostSum
        : GetHeightScaledCost(ToolSelection.level, 0, category, subtype, ToolSelection.x, ToolSelection.y);
    return {build, q.total, build + q.total};
}

// Tab 0 prices a station through the terms for its list entry (level difference, variant and
// size), while tab 1 takes the fixed cost from the item's record. `entry` is the position in the
// list, not the subtype, and matters on tab 0 alone.
CostBoxAmounts StationCostBox(int tab, int entry, int category, int subtype) {
    std::int64_t build = 0;
    if (tab == 0) {
        const StationCostTerms t = StationBuildCostTerms(entry);
        build = GetBuildCost(category, subtype, t.levelDifference, 0, t.variant, t.size);
    } else {
        build = GetCostRecord(category, subtype).cost;
    }
    const std::int64_t cells = PricingQuote.current.total;
    return {build, cells, build + cells};
}
