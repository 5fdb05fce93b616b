/*
 * Paints the window that describes one inspected map cell: the structure standing there, its
 * income, profit ratio and value, and the cell's reference and height. Draw takes the position
 * from InspectPick, and LookUp turns it into the owning structure's anchor. The money figures are
 * asked for at that anchor, so different cells of one structure give the same answer. The category
 * and subtype found are stored back into InspectPick on each draw. The functions at the end of the
 * file are the entry points for callers outside the namespace.
 */
#include "ui/windows/SidePanelWindowsPaint.h"

#include "core/SingletonTable.h"
#include "sim/PropertyGrid.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/TextWidth.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/SidePanelWindows.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <cstdio>

namespace kv_cell_info {

constexpr int kCloseX = 235;
constexpr float kTitleIconStretch = 16.0f;
constexpr int kSeparatorX = 234;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kTitleText = 0x101820;
constexpr std::uint32_t kOwnedColour = 0x77BBFF;
constexpr std::uint32_t kBuildingColour = 0xEEEEEE;
constexpr std::uint32_t kOtherColour = 0xFF9944;
constexpr int kBuildingShapeClass = 1;
constexpr int kGroundLevel = 2;
constexpr int kCellsPerGridSquare = 32;
constexpr int kLabelX = 4;
constexpr int kValueX = 248;
constexpr int kDashX = 246;
constexpr int kRows[4] = {22, 37, 50, 63};
constexpr int kBottomRow = 78;
constexpr int kHeightLabelX = 228;
// Window texts 4, 5 and 6 label rows 1 to 3, hence the kFirstValueLabel + row - 1 used when
// drawing.
constexpr int kFirstValueLabel = 4;
constexpr int kReferenceLabel = 7;
constexpr int kHeightLabel = 8;
constexpr int kUnitWidth = 8;

// The inspected cell as the window layer keeps it: x, y, level, then the
// category and subtype the painter stores.
constexpr std::size_t kCategoryValue = 0;
constexpr std::size_t kSubtypeValue = 1;

// The defaults describe an empty cell. The anchor stays at -1 in that case, so test category
// before using it.
struct CellFacts {
    int category = 0;
    int subtype = 0;
    int anchorX = -1, anchorY = -1, level = -1;
};

static bool OnGrid(int x, int y, int level) {
    return x >= 0 && x < CWorldGrid::kSide && y >= 0 && y < CWorldGrid::kSide && level >= 0 &&
        level < CWorldGrid::kLevels;
}

// The owning structure's category and subtype and its anchor; an empty
// cell (or one off the grid, from a damaged saved block) has category 0.
static CellFacts LookUp(int x, int y, int level) {
    CellFacts f;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    // Without a grid, or with a position outside it, the caller gets the empty facts and no cell
    // is read.
    if (!grid || !OnGrid(x, y, level)) return f;
    // The two getters take the level first, while ResolveCell below takes it last. Category and
    // subtype come from the inspected cell itself, not from the anchor.
    f.category = grid->GetCellCategory(level, x, y);
    f.subtype = grid->GetCellSubtype(level, x, y);
    if (f.category == 0) return f;
    int ax = x, ay = y, al = level;
    // A continuation cell steps to its anchor, a secondary part to its main
    // part: two steps reach the owner.
    for (int step = 0; step < 2 && OnGrid(ax, ay, al); ++step) (void)grid->ResolveCell(ax, ay, al);
    if (OnGrid(ax, ay, al)) {
        f.anchorX = ax;
        f.anchorY = ay;
        f.level = al;
    } else {
        // If the steps ended off the grid, the inspected cell serves as its own anchor, so a
        // non-zero category always comes with a position on the grid.
        f.anchorX = x;
        f.anchorY = y;
        f.level = level;
    }
    return f;
}

// Fills the value column with dashes from the given row down: 0 replaces the name too, 1 keeps the
// name and blanks the three figures.
static void DrawDashes(int x, int y, int first, int a, std::uint32_t colour) {
    for (int row = first; row < 4; ++row)
        DrawTextAt(FontKindAuto, u"-", x + kDashX, y + kRows[row], AlignRight, a, colour);
}

// Builds the map square's letter and digit followed by the exact cell. For cx 70 and cy 5, 70 / 32
// = 2 gives C and 5 / 32 = 0 gives 1, so the text is "C1 (070,005)". The characters are plain
// ASCII, which is why they can be widened one by one.
static std::u16string Reference(int cx, int cy) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%c (%03d,%03d)", char('A' + cx / kCellsPerGridSquare),
        char('1' + cy / kCellsPerGridSquare), cx, cy);
    std::u16string out;
    for (const char* p = text; *p != 0; ++p) out.push_back(char16_t(*p));
    return out;
}

static void Prepare() {
    constexpr int w = WindowInspectTool;
    WindowTable[w].width = kCellInfoWidth;
    WindowTable[w].height = kCellInfoHeight;
    UiControlTable[InspectBody].width = kCellInfoWidth;
    UiControlTable[InspectBody].height = kCellInfoHeight;
    UiControlTable[InspectClose].x = kCloseX;
}

// Paints the panel and stores what it found, so it is not a pure drawing step: the pick's category
// and subtype are refreshed here, and become 0 over an empty cell.
static void Draw(int x, int y, int alpha) {
    constexpr int w = WindowInspectTool;
    const int a = alpha;

    DrawFillRectScreen(kBlack, a / 2, x, y, x + kCellInfoWidth - 1, y + kCellInfoHeight - 1);
    DrawFrameRect(kBlack, a, x, y, x + kCellInfoWidth - 1, y + kCellInfoHeight - 1);
    DrawFillRectScreen(kWhite, a, x + 1, y + 1, x + kCellInfoWidth - 2, y + 17);
    DrawControlScaled(InspectTitleIcon, a / 2, kTitleIconStretch, 1.0f);
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 9, y + 4, AlignLeft, a / 3, kTitleText);
    DrawTextAt(FontKindAuto, GetWindowText(w, 0), x + 8, y + 4, AlignLeft, a, kTitleText);
    DrawControl(InspectClose, a);
    DrawLineScreen(kBlack, a / 5, x + kSeparatorX, y + 1, x + kSeparatorX, y + 17);
    DrawLineScreen(kBlack, 2 * a / 5, x + kSeparatorX, y + 2, x + kSeparatorX, y + 16);

    const int cx = InspectPick().x, cy = InspectPick().y, level = InspectPick().level;
    const CellFacts f = LookUp(cx, cy, level);
    InspectPick().values[kCategoryValue] = f.category;
    InspectPick().values[kSubtypeValue] = f.subtype;

    // An empty cell keeps these defaults, and so does any structure outside the building shape
    // class.
    int cls = CellInfoOther;
    std::uint32_t colour = kOtherColour;
    std::int64_t income = 0, costs = 0, value = 0;
    // The anchor is valid only for a non-zero category, so the figures are not requested for an
    // empty cell.
    if (f.category != 0) {
        income = GetPropertyIncome(f.anchorX, f.anchorY);
        costs = GetPropertyCosts(f.anchorX, f.anchorY);
        value = AppraisePropertyCell(f.anchorX, f.anchorY);
        if (CategoryShapeClass(f.category) == kBuildingShapeClass) {
            const bool owned = IsCellOwned(f.level, f.anchorX, f.anchorY) != 0;
            cls = owned ? CellInfoOwned : CellInfoBuilding;
            colour = owned ? kOwnedColour : kBuildingColour;
        }
    }
    // cls doubles as the index of the window text that names the class.
    DrawTextAt(FontKindAuto, GetWindowText(w, cls), x + kLabelX, y + kRows[0], AlignLeft, a, colour);
    for (int row = 1; row < 4; ++row)
        DrawTextAt(FontKindAuto, GetWindowText(w, kFirstValueLabel + row - 1), x + kLabelX, y + kRows[row], AlignLeft,
            a, colour);

    // These cases show no name either, so all four rows get a dash.
    if (f.category == 0 || f.category == CategoryStation || f.category == CategoryTrack) {
        DrawDashes(x, y, 0, a, colour);
    } else {
        // Each category has room for 32 subtypes with two messages each, and the first of the pair
        // is used. Category 3 with subtype 5 gives 2 * (96 + 5) = 202.
        DrawTextAt(FontKindAuto, GetMsgText(2 * (32 * f.category + f.subtype)), x + kValueX, y + kRows[0], AlignRight,
            a, colour);
        if (cls == CellInfoOther || f.category == CategoryMaterialYard) {
            DrawDashes(x, y, 1, a, colour);
        } else {
            DrawMoneyText(x + kValueX, y + kRows[1], income, DigitGroupSize, a, colour);
            // A structure without income has no profit ratio.
            if (income == 0)
                DrawTextAt(FontKindAuto, u"-", x + kDashX, y + kRows[2], AlignRight, a, colour);
            else
                DrawRatioText(x + kValueX, y + kRows[2], income - costs, income, a, colour, 1);
            DrawMoneyText(x + kValueX, y + kRows[3], value, DigitGroupSize, a, colour);
        }
    }

    const char16_t* label = GetWindowText(w, kReferenceLabel);
    DrawTextAt(FontKindAuto, label, x + kLabelX, y + kBottomRow, AlignLeft, a, kBuildingColour);
    // The width comes in display units of 8 pixels, so a label 6 units wide puts the reference 48
    // pixels after the label's start.
    const int labelWidth = GetTextDisplayWidth(int32_t(GetTextLength(label, kTextBoxLimit)), label);
    // Static, so the pointer handed to DrawTextAt stays valid after this function returns, until
    // the next call replaces the text.
    static std::u16string reference;
    reference = Reference(cx, cy);
    DrawTextAt(FontKindAuto, reference.c_str(), x + kLabelX + kUnitWidth * labelWidth, y + kBottomRow, AlignLeft, a,
        kBuildingColour);
    DrawTextAt(FontKindAuto, GetWindowText(w, kHeightLabel), x + kHeightLabelX, y + kBottomRow, AlignRight, a,
        kBuildingColour);
    // Heights are counted from ground level: level 5 is shown as 3, level 0 as -2.
    DrawInt64Text(x + kValueX, y + kBottomRow, level - kGroundLevel, 2, AlignRight, a, kBuildingColour);
    DrawControl(InspectBody, a);
}

} // namespace kv_cell_info

std::u16string CellGridReference(int x, int y) { return kv_cell_info::Reference(x, y); }
void PrepareCellInfo() { kv_cell_info::Prepare(); }
void DrawCellInfo(int x, int y, int alpha) { kv_cell_info::Draw(x, y, alpha); }
