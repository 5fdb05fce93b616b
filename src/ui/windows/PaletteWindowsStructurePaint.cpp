/*
 * Lays out and paints the structure palette, in two passes for each frame. Prepare runs first: it
 * fills the item lookup, sets the hit flags, finds the shown link's can-build flag and hands the
 * chosen item to ToolSelection. Draw then reads those results and paints the page that WindowTable
 * names. Both passes clamp the stored tab or link number in the same way, so they work on the same
 * list. On the link page, ShownLink merges the page's choice with the world's quote, and the
 * geometry helpers turn the result into minimap pixels.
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
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/PaletteWindows.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdio>
#include <span>

// The layout loop reads the first count numbers of a row. The count must match the list beside it:
// a smaller one drops the last groups, a larger one would lay out the zero-filled rest as group 0.
// The order matters too, since a selected entry is a position in the controls laid out from it.
const std::array<StructureTabGroups, kStructurePaletteTabs> StructureTabGroupTable = {{
    {7, {36, 37, 39, 4, 1, 2, 3}},
    {9, {21, 22, 23, 15, 16, 14, 11, 12, 13}},
    {3, {17, 18, 42}},
    {1, {20}},
    {7, {31, 32, 33, 35, 24, 25, 26}},
    {8, {30, 29, 41, 34, 28, 44, 9, 10}},
}};

namespace structure_palette {

// Page 0.
constexpr int kListHeight = 401;
// The list area's grid at (x + 226, y + 36): its outline covers the list
// area's 241 x 401 pixels.
constexpr int kListX = 226, kListY = 36, kListGridWidth = 240, kListGridHeight = kListHeight - 1;
constexpr int kCostBoxX = 11, kCostBoxY = 364, kCostBoxWidth = 201, kCostRows = 4;
constexpr int kCostCorners = kCornerLowerLeft | kCornerLowerRight;
constexpr int kBuildLabels = 11, kRemoveLabels = 15;
constexpr int kAreaButtonX = 398, kRandomButtonX = 435, kAreaButtonY = 441;
// Page 1.
constexpr int kMinimapX = 227, kMinimapY = 37;
constexpr std::uint32_t kMinimapOutline = 0x4B799E, kEndBox = 0x444444, kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr std::array<std::uint32_t, kEdgeLinks> kLinkColours = {0xFFFF00, 0x00FFFF};
constexpr int kUsedLineAlpha = 85, kCandidateAlpha = 200;
// A line is two cells wide, so the last position, 238, covers 238 and 239. On cells numbered 0 to
// 255 this leaves 16 free cells at either side.
constexpr int kFirstValidPosition = 16, kLastValidPosition = 238;
constexpr int kLinkGroup = kFirstLinkGroup;
constexpr int kLinkRowsX = 11, kLinkRowsY = 328, kLinkRows = 6, kLinkLabels = 23, kLinkNames = 21;
constexpr std::uint32_t kInfoText = 0x101820, kAmountColour = 0xE8F0FF;
// Texts of the link info block.
constexpr int kTextUnused = 32, kTextCount = 33, kTextDate = 34, kTextRow = 40, kTextColumn = 41;
constexpr int kTextLabelA = 43, kTextLabelB = 44, kTextLabelC = 45, kTextBuildable = 47, kTextCountUnit = 48;
constexpr int kTextDateUnit = 49, kTextBlocked = 51, kTextOutside = 52, kTextHeading = 42;
constexpr int kGuideBuild = 1, kGuideRemove = 2, kGuideLinkFirst = 3;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

static const char16_t* Text(int index) { return GetWindowText(WindowStructurePalette, index); }

// Fills the cost box's rows below the name, 18 pixels apart: the name stands at y + 368, the
// amounts at 386, 404 and 422. The last is added up here, so it agrees with the two above it.
static void DrawAmounts(int x, int y, std::int64_t first, std::int64_t second, int a) {
    DrawMoneyText(x + 204, y + 386, first, DigitGroupSize, a, kAmountColour);
    DrawMoneyText(x + 204, y + 404, second, DigitGroupSize, a, kAmountColour);
    DrawMoneyText(x + 204, y + 422, first + second, DigitGroupSize, a, kAmountColour);
}

static void DrawName(int x, int y, int category, int subtype, int a) {
    if (const char16_t* name = PaletteItemName(category, subtype))
        DrawTextAt(FontKindAuto, name, x + 206, y + 368, AlignRight, a, kAmountColour);
}

// The item the build mode shows: the tab's selected entry.
static PaletteItemSlot SelectedItem(int tab) {
    // The entry is an offset from the first item control, and the lookup answers with what the
    // layout put there. The tab must therefore be laid out before this is asked.
    const int selected = ThePaletteWindows().structureList.selectedEntry[std::size_t(tab)];
    return FindPaletteItem(0, tab, kSecondItemControl + selected);
}

// The build mode's area tools work with the shown item while the palette is
// in front.
static bool AreaToolsOn(int category, int subtype) {
    return FrontDialog == WindowStructurePalette && AreaToolsEnabled(category, subtype);
}

// The area tools' selection is asked of the map: in the build mode where
// the tools work with the item and the selection is chosen, in the demolish
// mode where the further operation is chosen, the palette in front.
static bool AreaSelectionAsked(int tab) {
    // Behind another window the palette asks for nothing, whatever its options say.
    if (FrontDialog != WindowStructurePalette) return false;
    // The demolish mode needs its two options alone; no item is tested, since the selected entry
    // plays no part there.
    if (ThePaletteWindows().structureMode != 0)
        return OptionValue(OptionId::AreaOperations) != 0 && OptionValue(OptionId::AreaFurtherOperation) != 0;
    if (OptionValue(OptionId::AreaPlacement) == 0 || OptionValue(OptionId::AreaSelection) == 0) return false;
    const PaletteItemSlot s = SelectedItem(tab);
    // An empty slot has a negative group. Raised to 0 it becomes a group that AreaToolsEnabled
    // refuses, so without an item no selection is asked for.
    return AreaToolsOn(std::max<int>(s.group, 0), std::max<int>(s.item, 0));
}

static void DrawStructurePage(int x, int y, int a) {
    const int mode = ThePaletteWindows().structureMode != 0 ? 1 : 0;
    // Keeps the index inside selectedEntry and the group table. PrepareStructurePage clamps in the
    // same way, so the list painted is the list laid out.
    const int tab = std::clamp(ThePaletteWindows().structureList.list, 0, kStructurePaletteTabs - 1);
    const int selected = ThePaletteWindows().structureList.selectedEntry[std::size_t(tab)];
    // The list's scroll in pixels, as its scroll commands keep it.
    const int scroll = std::max(Control(StructureThumb).scrollPos, 0);
    DrawControlPressed(StructurePlaceButton, a, 0, 0, mode == 0 ? 1 : 0);
    DrawControlPressed(StructureDemolishButton, a, 0, 0, mode == 1 ? 1 : 0);
    // The tabs fade to half in the demolish mode, where PrepareStructurePage returns before it
    // makes them hittable.
    for (int t = 0; t < kStructurePaletteTabs; ++t)
        DrawControlPressed(StructureFirstListTab + t, mode == 1 ? a / 2 : a, 0, 0, t == tab ? 1 : 0);

    const UiControlRecord& bar = Control(StructureScrollTrack);
    // Stretches the track's picture to the list's height of 401 pixels. The lower bound of 1 keeps
    // a control without a height from dividing by zero.
    DrawControlScaled(StructureScrollTrack, a, 1.0f, float(kListHeight) / float(std::max(bar.height, 1)));
    for (int id = StructureScrollTrack + 1; id <= StructureThumb; ++id) DrawControl(id, a);
    DrawControl(StructurePreview, a);
    // The grid and the items below take the same scroll value; with different ones the items would
    // slide against their grid.
    DrawGrid16(scroll, DimWindowAlphaBehindFront(a, WindowStructurePalette), kListGridHeight, x + kListX, y + kListY,
        kListGridWidth);
    DrawControl(StructureListArea, a);

    const int half = DimAlphaBehindFront(a, WindowStructurePalette, 50);
    DrawPaletteItemList(
        0, tab, kSecondItemControl, kSecondItemControlLast, StructureListArea, x, y, -scroll, selected, a, half);

    const int view = ViewRotationCopy & 3;
    const bool front = FrontDialog == WindowStructurePalette;
    if (mode == 0) {
        DrawRowPanelSimple(
            WindowStructurePalette, kCostBoxX, kCostBoxY, kCostBoxWidth, kCostRows, kBuildLabels, a, kCostCorners);
        const PalettePreviewItem shown = PreviewItemShown(WindowStructurePalette, false, SelectedItem(tab));
        const int category = shown.group, subtype = shown.item;
        DrawPaletteItemPreview(StructurePreview, category, subtype, shown.rotation, view, a);
        // Group 0 is the bare grid shown when nothing is picked, so it gets neither a name nor a
        // price.
        if (category >= 1) {
            DrawName(x, y, category, subtype, a);
            const std::int64_t first = GetCostRecord(category, subtype).cost;
            DrawAmounts(x, y, first, front ? PricingQuote.current.landSum : 0, a);
            if (!front) DrawMoneyText(x + 204, y + 422, 0, DigitGroupSize, 0, kAmountColour);
        }
        if (OptionValue(OptionId::AreaPlacement) != 0) {
            // The same test as in PrepareStructurePage, so a button drawn at full strength is one
            // that was made hittable. The random button needs the selection switched on as well.
            const bool enabled = AreaToolsOn(category, subtype);
            const bool selection = OptionValue(OptionId::AreaSelection) != 0;
            const bool random = OptionValue(OptionId::AreaRandomDirections) != 0;
            const int toolAlpha = enabled ? a : a / 3;
            if (enabled && selection) DrawAreaSelectionHint(WindowStructurePalette, x, y, StructurePreview);
            // Subtracting the control's own place from the wanted one gives the offset that moves
            // the button to (398, 441) in the window.
            DrawControlPressed(StructureAreaButton, toolAlpha, kAreaButtonX - Control(StructureAreaButton).x,
                kAreaButtonY - Control(StructureAreaButton).y, selection ? 1 : 0);
            DrawControlOffset(StructureAreaLabel, kAreaButtonX - Control(StructureAreaButton).x, 0, toolAlpha);
            const bool randomEnabled = enabled && selection;
            DrawControlPressed(StructureRandomButton, randomEnabled ? a : a / 3,
                kRandomButtonX - Control(StructureRandomButton).x, kAreaButtonY - Control(StructureRandomButton).y,
                random ? 1 : 0);
            DrawControl(random ? StructureRandomOn : StructureRandomOff, randomEnabled ? a : a / 3);
        }
    } else {
        // The veil has two fifths of the page's alpha: 255 gives 102 before the dimming behind a
        // front window. It covers the item list already painted, while the cost box and the
        // preview are drawn after it and stay clear.
        const int veil = DimAlphaBehindFront(2 * a / 5, WindowStructurePalette, 50);
        int l = 0, t = 0, r = 0, b = 0;
        PaletteControlBox(StructurePreview, x, y, l, t, r, b);
        DrawFillRectScreen(kWhite, veil, l, t, r, b);
        PaletteControlBox(StructureListArea, x, y, l, t, r, b);
        DrawFillRectScreen(kWhite, veil, l, t, r, b);
        // The box is veiled over its four rows and one row height more, five times kPanelRowHeight
        // in all.
        DrawFillRectScreen(kWhite, veil, x + kCostBoxX, y + kCostBoxY, x + kCostBoxX + kCostBoxWidth - 1,
            y + kCostBoxY + (kCostRows + 1) * kPanelRowHeight);
        DrawRowPanelSimple(
            WindowStructurePalette, kCostBoxX, kCostBoxY, kCostBoxWidth, kCostRows, kRemoveLabels, a, kCostCorners);
        // The demolish mode prices the piece under the cursor, not the tab's selected entry, so
        // name and amounts come from the preview fields of ToolSelection.
        const int category = ToolSelection.previewCategory, subtype = ToolSelection.previewSubtype;
        const PalettePreviewItem shown = PreviewItemShown(WindowStructurePalette, true, {});
        DrawPaletteItemPreview(StructurePreview, shown.group, shown.item, shown.rotation, view, a);
        // The piece pointed at counts only while the palette is in front; behind another window
        // the cost box keeps its labels without name or amounts.
        if (front) {
            if (category >= 1) {
                DrawName(x, y, category, subtype, a);
                const std::int64_t first = ChargeTwentyPercent(category, 0, subtype);
                // Priced with the direction, cell and level held in ToolSelection, so the amount
                // follows the piece as it stands on the map. Here the zero comes after the
                // subtype; in the call above it stands between category and subtype.
                const std::int64_t second = CostOfFootprint(ToolSelection.previewDirection, category, subtype, 0,
                    ToolSelection.x, ToolSelection.y, ToolSelection.level);
                DrawAmounts(x, y, first, second, a);
            }
        }
        if (OptionValue(OptionId::AreaOperations) != 0) {
            const bool further = OptionValue(OptionId::AreaFurtherOperation) != 0;
            if (further && front) DrawAreaSelectionHint(WindowStructurePalette, x, y, StructurePreview);
            // There is no random button in this mode, so the area button takes its place at x 435
            // instead of 398.
            DrawControlPressed(StructureAreaButton, a, kRandomButtonX - Control(StructureAreaButton).x,
                kAreaButtonY - Control(StructureAreaButton).y, further ? 1 : 0);
            DrawControlOffset(StructureAreaLabel, kRandomButtonX - Control(StructureAreaButton).x, 0, a);
        }
    }
}

// The line a kind shows: the bought line where its quote says, else the
// page's choice.
static EdgeLinkPageLink ShownLink(int link) {
    // Works on a copy. Only the position and the side are replaced for a bought line; canBuild and
    // quoteValid remain the page's, and the stored choice is not touched.
    EdgeLinkPageLink shown = ThePaletteWindows().edgeLinkPage.links[std::size_t(link)];
    const EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(link);
    if (quote.bought != 0) {
        shown.x = quote.positionA;
        shown.y = quote.positionB;
        shown.orientation = quote.side;
    }
    return shown;
}

// The end cells of a link: the two ends of its row or column.
static void LinkEnds(const EdgeLinkPageLink& link, int& x0, int& y0, int& x1, int& y1) {
    // Side 0 is a column: position 40 gives the cells (40, 0) and (40, kMinimapSide - 1). With the
    // other side the same number is a row and x and y change roles.
    const int p = link.Position();
    if (link.orientation == 0) {
        x0 = x1 = p;
        y0 = 0;
        y1 = kMinimapSide - 1;
    } else {
        y0 = y1 = p;
        x0 = 0;
        x1 = kMinimapSide - 1;
    }
}

// The minimap rectangle (inclusive, minimap pixels) of the cells from
// (x0, y0) to (x1, y1).
static void MinimapRect(int direction, int x0, int y0, int x1, int y1, int& left, int& top, int& right, int& bottom) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    CellToMinimapPixel(direction, x0, y0, ax, ay);
    CellToMinimapPixel(direction, x1, y1, bx, by);
    // Turning the view can swap which corner lies left or on top, so the corners are sorted after
    // the transform, not before.
    left = std::min(ax, bx);
    right = std::max(ax, bx);
    top = std::min(ay, by);
    bottom = std::max(ay, by);
}

// The minimap's viewport on the target at the window's place (x, y): the
// candidate line is drawn, and its can-build flag found, only then.
static bool MinimapOnTarget(int x, int y) {
    // This rectangle must stay the same as the one DrawLinkPage clips to before it draws the line;
    // otherwise the flag could be found for a line that is not shown, or be missing for one that
    // is.
    return ClippedViewport(x + MainBarSlide() + kMinimapX, y + kMinimapY, kMinimapSide - 1, kMinimapSide - 1)
        .has_value();
}

// The page's choice for a link not bought: it can be built where its
// position is inside the map, the map lets the link reach it and the other
// link's line is not beside it; its quote is valid then.
static void FindCanBuild(int link) {
    EdgeLinkPageLink& page = ThePaletteWindows().edgeLinkPage.links[std::size_t(link)];
    // A bought link has nothing to decide, and its page flags keep the values they had.
    if (ReadEdgeLinkQuote(link).bought != 0) return;
    const EdgeLinkPageLink rec = ShownLink(link);
    // With two kinds, 1 - link is the other one. Its shown line counts even when it is merely
    // chosen and not bought, so two unbought choices can block each other.
    const EdgeLinkPageLink other = ShownLink(1 - link);
    const int p = rec.Position();
    // Leaving here also means that CanLinkExtend is asked about positions from 16 to 238 alone.
    if (p < kFirstValidPosition || p > kLastValidPosition) {
        page.canBuild = page.quoteValid = 0;
        return;
    }
    page.canBuild = SingletonTable.worldGrid ? CanLinkExtend(link, p, rec.orientation) : 0;
    // Both lines are two cells wide, so on the same side they need a distance of at least 2: with
    // the other at 100, positions 99 to 101 are refused and 102 is free. Lines on different sides
    // may cross.
    if (other.orientation == rec.orientation && std::abs(other.Position() - p) < 2) page.canBuild = 0;
    page.quoteValid = page.canBuild;
}

static void DrawCandidateLine(int x, int y, int link) {
    const EdgeLinkPageLink& page = ThePaletteWindows().edgeLinkPage.links[std::size_t(link)];
    const bool bought = ReadEdgeLinkQuote(link).bought != 0;
    const EdgeLinkPageLink rec = ShownLink(link);
    const int p = rec.Position();
    const int direction = ViewRotationCopy & 3;
    const int ox = x + MainBarSlide() + kMinimapX, oy = y + kMinimapY;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    LinkEnds(rec, x0, y0, x1, y1);
    const bool valid = p >= kFirstValidPosition && p <= kLastValidPosition;
    // The line covers its row or column and the next one.
    const int wx = rec.orientation == 0 ? 1 : 0, wy = rec.orientation == 0 ? 0 : 1;
    int l = 0, t = 0, r = 0, b = 0;
    MinimapRect(direction, x0, y0, x1 + wx, y1 + wy, l, t, r, b);
    // A bought line is drawn faintly in its link's colour. A choice is drawn stronger, in that
    // colour when it can be built and in red when it is blocked; outside the valid positions
    // neither is drawn.
    if (bought) {
        if (valid)
            DrawFrameRectNoSlide(kLinkColours[std::size_t(link)], kUsedLineAlpha, ox + l, oy + t, ox + r, oy + b);
    } else if (valid) {
        DrawFrameRectNoSlide(page.canBuild != 0 ? kLinkColours[std::size_t(link)] : kRed, kCandidateAlpha, ox + l,
            oy + t, ox + r, oy + b);
    }
    if (!valid) return;
    // The end marks sit on the line's first row or column, not on the widened rectangle. Each is a
    // grey frame reaching 2 pixels from the end cell's pixel inside a white one reaching 3.
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        int ex = 0, ey = 0;
        CellToMinimapPixel(direction, cx, cy, ex, ey);
        DrawFrameRectNoSlide(kEndBox, kCandidateAlpha, ox + ex - 2, oy + ey - 2, ox + ex + 2, oy + ey + 2);
        DrawFrameRectNoSlide(kWhite, kCandidateAlpha, ox + ex - 3, oy + ey - 3, ox + ex + 3, oy + ey + 3);
    }
}

static void DrawLinkInfo(int x, int y, int link, int a) {
    const EdgeLinkPageLink rec = ShownLink(link);
    const EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(link);
    DrawTextAt(FontKindAuto, Text(kTextHeading), x + 128, y + 275, AlignCentre, a, kInfoText);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    LinkEnds(rec, x0, y0, x1, y1);
    char16_t refA[3], refB[3];
    CellGridReference(x0, y0, refA);
    CellGridReference(x1, y1, refB);
    const int labelX = x + 18, valueX = x + 239;
    int row = y + 307;
    // Holds row by reference and moves it down 16 pixels with each call. The four calls below use
    // y + 307, 323, 339 and 355, which leaves row at y + 371 for the state line and y + 387 for
    // its unit.
    auto line = [&](const char16_t* label, const char16_t* value) {
        DrawTextAt(FontKindAuto, label, labelX, row, AlignLeft, a, kInfoText);
        DrawTextAt(FontKindAuto, value, valueX, row, AlignRight, a, kInfoText);
        row += 16;
    };
    line(Text(kTextLabelA), refA);
    line(Text(kTextLabelB), refB);
    // One digit with its terminator: link 0 shows 3 and link 1 shows 4.
    char16_t number[4] = {char16_t(u'0' + link + 3), 0, 0, 0};
    line(Text(kTextLabelC), number);
    line(Text(rec.orientation != 0 ? kTextRow : kTextColumn), u"");
    if (quote.bought != 0) {
        // A bought link shows a date once its goal is completed and the remaining countdown until
        // then.
        if (quote.state == kLinkGoalCompleted) {
            DrawTextAt(FontKindAuto, Text(kTextDate), labelX, row, AlignLeft, a, kInfoText);
            DrawDateText(quote.year, quote.month, quote.day, valueX, row, AlignRight, a, kInfoText);
            DrawTextAt(FontKindAuto, Text(kTextDateUnit), valueX, row + 16, AlignRight, a, kInfoText);
        } else {
            DrawTextAt(FontKindAuto, Text(kTextCount), labelX, row, AlignLeft, a, kInfoText);
            DrawInt64Text(valueX, row, quote.countdown, 0, AlignRight, a, kInfoText);
            DrawTextAt(FontKindAuto, Text(kTextCountUnit), valueX, row + 16, AlignRight, a, kInfoText);
        }
    } else {
        const int p = rec.Position();
        const bool valid = p >= kFirstValidPosition && p <= kLastValidPosition;
        DrawTextAt(FontKindAuto, Text(kTextUnused), labelX, row, AlignLeft, a, kInfoText);
        DrawTextAt(FontKindAuto,
            Text(rec.canBuild != 0 ? kTextBuildable
                    : valid        ? kTextBlocked
                                   : kTextOutside),
            valueX, row, AlignRight, a, kInfoText);
    }
}

static void DrawLinkPage(int x, int y, int a) {
    const int link = std::clamp(ThePaletteWindows().edgeLinkPage.kind, 0, kEdgeLinks - 1);
    const EdgeLinkPageLink& rec = ThePaletteWindows().edgeLinkPage.links[std::size_t(link)];
    const EdgeLinkQuoteRecord quote = ReadEdgeLinkQuote(link);
    // The order is that of the panel's rows, which the loop at the end fills from top to bottom.
    const std::array<std::int64_t, kEdgeLinkAmounts> amounts = {
        quote.baseCost, quote.equipmentCost, quote.landPrice, quote.fee, quote.total};
    const bool used = quote.bought != 0;
    for (int id : {LinkBuyButton, LinkFlipButton}) DrawControl(id, used ? a / 2 : a);
    DrawControl(LinkFlipPreview, a);
    DrawControlPressed(LinkKindA, a, 0, 0, link == 0 ? 1 : 0);
    DrawControlPressed(LinkKindB, a, 0, 0, link == 1 ? 1 : 0);

    DrawGrid(16, 256, x + 226, y + 36, 400, 0, a, 0);
    DrawControl(LinkInfoArea, a);
    // Without land data the minimap picture is left out, while the frame, the grid and the link's
    // texts are still drawn.
    if (SingletonTable.land)
        SingletonTable.land->DrawMinimap(a, x + MainBarSlide() + kMinimapX, y + kMinimapY, 256, 256, 1);
    DrawControl(LinkMinimap, a);
    DrawFrameRect(kMinimapOutline, a, x + 226, y + 36, x + 482, y + 292);
    DrawSquareGrid256(x + kMinimapX, y + kMinimapY, a);
    {
        // Lives only inside these braces, so the narrowed viewport is given up before the info
        // block and the item rows are painted outside the minimap.
        const SavedViewport kept;
        if (SetViewportClipped(x + MainBarSlide() + kMinimapX, y + kMinimapY, kMinimapSide - 1, kMinimapSide - 1))
            DrawCandidateLine(x, y, link);
    }
    DrawLinkInfo(x, y, link, a);

    int l = 0, t = 0, r = 0, b = 0;
    PaletteControlBox(LinkFlipPreview, x, y, l, t, r, b);
    DrawIsoGrid(0, r - l + 1, l, t, b - t + 1, 0, a);
    DrawPaletteItemPreview(
        LinkFlipPreview, kLinkGroup + link, 0, rec.orientation != 0 ? 1 : 0, ViewRotationCopy & 3, a);
    DrawRowPanelSimple(
        WindowStructurePalette, kLinkRowsX, kLinkRowsY, kCostBoxWidth, kLinkRows, kLinkLabels, a, kCostCorners);
    DrawTextAt(FontKindAuto, Text(kLinkNames + link), x + 19, y + 332, AlignLeft, a, kAmountColour);
    for (int i = 0; i < kEdgeLinkAmounts; ++i) {
        const int rowY = y + 350 + 18 * i;
        // The quote's amounts appear only with the can-build flag that Prepare found; otherwise
        // each of the five rows, from y + 350 to y + 422, shows a dash.
        if (rec.canBuild != 0)
            DrawMoneyText(x + 206, rowY, amounts[std::size_t(i)], DigitGroupSize, a, kAmountColour);
        else
            DrawTextAt(FontKindAuto, u"-", x + 206, rowY, AlignRight, a, kAmountColour);
    }
}

// The guide's page: the structure page's mode, or the link shown.
static int GuidePageShown() {
    // Page 0 gives 1 for building and 2 for demolishing; the link page gives 3 for the first link
    // and 4 for the second.
    if (WindowTable[std::size_t(WindowStructurePalette)].page == 0)
        return ThePaletteWindows().structureMode != 0 ? kGuideRemove : kGuideBuild;
    return kGuideLinkFirst + std::clamp(ThePaletteWindows().edgeLinkPage.kind, 0, kEdgeLinks - 1);
}

// The link page: the buy and flip buttons and the minimap hittable while
// the shown link is not bought, the link's item row laid out, and its
// can-build flag found while its line is on the target.
static void PrepareLinkPage(int x, int y) {
    const int link = std::clamp(ThePaletteWindows().edgeLinkPage.kind, 0, kEdgeLinks - 1);
    const bool used = ReadEdgeLinkQuote(link).bought != 0;
    // This page has no area tools, so a hint left over from the structure page must not stay set.
    ThePaletteWindows().areaSelectionHint[1] = false;
    for (int id : {LinkBuyButton, LinkFlipButton, LinkMinimap}) Control(id).flags = used ? 0 : kControlHittable;
    // Off the target the search is skipped and the flags keep their last values.
    if (MinimapOnTarget(x, y)) FindCanBuild(link);
    for (int id = kSecondItemControl; id <= kSecondItemControlLast; ++id) Control(id).flags = 0;
    // The row is emptied before it is filled, so that the lookup keeps no entries of an earlier
    // layout. The link's group is 7 plus its number.
    ClearPaletteItemRow(1, link, kSecondItemControl);
    (void)LayoutPaletteItems(1, link, kSecondItemControl, 38, kLinkGroup + link, 228);
    PlacePaletteItemPicture(StructurePicture, LinkFlipPreview, kLinkGroup + link, 0, ViewRotationCopy & 3);
}

// The structure page: the tab's item controls laid out; in the build mode
// the tabs, the list's scroll bar and the preview hittable and the tool
// selection taken from the tab's selected item; the area tools' buttons
// hittable where they work and their selection asked of the map.
static void PrepareStructurePage() {
    const int tab = std::clamp(ThePaletteWindows().structureList.list, 0, kStructurePaletteTabs - 1);
    // Everything in this range starts the frame unhittable, and the steps below switch on what the
    // current mode allows. A control added to the range needs its flag set again after this line.
    for (int id = kSecondItemControl; id <= StructurePicture; ++id) Control(id).flags = 0;
    ClearPaletteItemRow(0, tab, kSecondItemControl);
    const StructureTabGroups& groups = StructureTabGroupTable[std::size_t(tab)];
    int next = kSecondItemControl;
    // Each call returns how many controls it used, and the next group starts behind them: if the
    // first group takes 4, the second begins at kSecondItemControl + 4. The entry numbers of a tab
    // therefore run on across its groups.
    for (int g = 0; g < groups.count; ++g)
        next += LayoutPaletteItems(0, tab, next, 38, groups.groups[std::size_t(g)], 228);
    // Must follow the layout, because the check reads the selected item from the lookup just
    // filled. TakeAreaSelection changes the map's selection, and the short circuit keeps it from
    // running when nothing is asked for.
    ThePaletteWindows().areaSelectionHint[1] = AreaSelectionAsked(tab) && TakeAreaSelection();
    const bool remove = ThePaletteWindows().structureMode != 0;
    const PalettePreviewItem shown = PreviewItemShown(WindowStructurePalette, remove, SelectedItem(tab));
    PlacePaletteItemPicture(StructurePicture, StructurePreview, shown.group, shown.item, ViewRotationCopy & 3);
    if (remove) {
        if (OptionValue(OptionId::AreaOperations) != 0) Control(StructureAreaButton).flags = kControlHittable;
        // Returning here leaves the category, subtype and direction in ToolSelection as they were;
        // the demolish mode does not offer the list's item to the map.
        return;
    }
    for (int id = StructureFirstListTab; id < StructureFirstListTab + kStructurePaletteTabs; ++id)
        Control(id).flags = kControlHittable;
    for (int id = StructureScrollTrack; id <= StructureThumb; ++id) Control(id).flags = kControlHittable;
    Control(StructurePreview).flags = kControlHittable;
    const int category = shown.group, subtype = shown.item;
    if (OptionValue(OptionId::AreaPlacement) != 0) {
        const bool enabled = AreaToolsOn(category, subtype);
        Control(StructureAreaButton).flags = enabled ? kControlHittable : 0;
        const bool randomEnabled = enabled && OptionValue(OptionId::AreaSelection) != 0;
        Control(StructureRandomButton).flags = randomEnabled ? kControlHittable : 0;
    }
    // The map's tool gets the very item and rotation that the preview shows, so what is seen is
    // what would be built.
    ToolSelection.category = category;
    ToolSelection.subtype = subtype;
    ToolSelection.direction = shown.rotation;
}

// The guide's page named and the shown page laid out: what the painter
// draws and the map's tool builds with this frame.
static void Prepare(int x, int y) {
    GuidePage = GuidePageShown();
    Control(StructureLinkPageTab).flags = kControlHittable;
    if (WindowTable[std::size_t(WindowStructurePalette)].page != 0)
        PrepareLinkPage(x, y);
    else
        PrepareStructurePage();
}

static void Draw(int x, int y, int alpha) {
    // The dimmed value is for the window's own parts; the closing veil takes the caller's alpha
    // and comes last, so that it lies over the finished page.
    const int a = DimWindowAlphaBehindFront(alpha, WindowStructurePalette);
    ClearWindowControlsDrawn(WindowStructurePalette);
    DrawWindowFrame(WindowStructurePalette, a);
    for (int id = StructureBody; id <= StructureLinkPageTab; ++id) DrawControl(id, a);
    if (WindowTable[std::size_t(WindowStructurePalette)].page == 0)
        DrawStructurePage(x, y, a);
    else
        DrawLinkPage(x, y, a);
    DrawVeilBehindFront(WindowStructurePalette, alpha);
}

} // namespace structure_palette

void CellGridReference(int x, int y, char16_t (&out)[3]) {
    constexpr int kCellsPerLetter = 32;
    // Cell (70, 100) gives C4: 70 / 32 is 2 and 100 / 32 is 3. The clamp keeps cells beyond the
    // map on the first or last letter and digit.
    out[0] = char16_t(u'A' + std::clamp(x, 0, kMinimapSide - 1) / kCellsPerLetter);
    out[1] = char16_t(u'1' + std::clamp(y, 0, kMinimapSide - 1) / kCellsPerLetter);
    out[2] = 0;
}

bool AreaToolsEnabled(int category, int subtype) {
    // Groups 1, 2, 3 and 11 count whole, group 4 only below subtype 5 and group 17 only with
    // subtype 6. Group 0 must stay refused, since an empty selection is passed in as group 0.
    return category == 1 || category == 2 || category == 3 || (category == 4 && subtype < 5) || category == 11 ||
        (category == 17 && subtype == 6);
}

void CellToMinimapPixel(int direction, int x, int y, int& outX, int& outY) {
    // The mask keeps the direction within the table's four view directions.
    InverseViewTransformTable[std::size_t(direction & 3)](x, y, outX, outY);
}

void DrawStructurePalette(int x, int y, int alpha) { structure_palette::Draw(x, y, alpha); }
void PrepareStructurePalette(int x, int y) { structure_palette::Prepare(x, y); }
