/*
 * Draws the pick lists for option levels and formation lengths, one painter per kind, with the
 * window number choosing between its two variants. Each painter first writes the window's height
 * into the window table, then draws the entries, and last the outline, which reads that height
 * back. The level lists press the row of the current option level; the formation lists press none
 * and show a vehicle's lengths as numbers. Both formation lists go through the shared vehicle
 * selection, which the train variant refreshes before the range is worked out.
 */
#include "ui/contents/PickLists.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/TrainListWindow.h"

#include <algorithm>
#include <array>

namespace kv_pick_lists {

constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kOutline = 0x000000;
constexpr std::uint8_t kRowFlags = kControlHittable;
constexpr int kLabelDrop = 6;
constexpr int kRowStep18 = 18;
constexpr int kRowStep20 = 20;
constexpr int kListPadding = 3;
constexpr int kDimDivisor = 3;
constexpr int kRightInset = 5;

// 124: the height levels 11 down to 0; 125: the cut-away modes 1 to 3.
constexpr int kHeightListFirst = HeightLevelFirstRow;
constexpr int kHeightListEntries = HeightLevelLastRow - HeightLevelFirstRow + 1;
constexpr int kHeightListRow = 56;
// Twelve rows of 18 pixels and 3 of padding: 12 × 18 + 3 = 219. The cut-away height below follows
// the same sum, 3 × 18 + 3 = 57, so a changed entry count or row step needs both heights changed
// too.
constexpr int kHeightListHeight = 219;
constexpr int kCutAwayListFirst = CutAwayFirstRow;
constexpr int kCutAwayListEntries = CutAwayLastRow - CutAwayFirstRow + 1;
constexpr int kCutAwayListRow = 59;
constexpr int kCutAwayListHeight = 57;

constexpr int kFormationListA = TrainCarCountFirstRow;
constexpr int kFormationListB = CatalogueCarCountFirstRow;
constexpr int kFormationEntries = 7;

FormationRange FormationRangeOfImpl(int32_t vehicleId);

static void Outline(int window, int x, int y, int alpha) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

static void DrawLevelListImpl(int window, int x, int y, int alpha) {
    const bool heights = window == WindowHeightLevelList;
    const int first = heights ? kHeightListFirst : kCutAwayListFirst;
    const int count = heights ? kHeightListEntries : kCutAwayListEntries;
    const int level = GetOptionLevel(heights ? kHeightListRow : kCutAwayListRow);
    WindowRecord& w = WindowTable[std::size_t(window)];
    w.height = heights ? kHeightListHeight : kCutAwayListHeight;
    ClearWindowControlsDrawn(window);
    for (int i = 0; i < count; ++i) {
        // The height rows run down from the top level: level 11 presses row 12 - 1 - 11 = 0 and
        // level 0 presses row 11. The cut-away rows count up from 1, so level 1 presses row 0; a
        // level outside the list presses none.
        const bool pressed = heights ? i == kHeightListEntries - 1 - level : i + 1 == level;
        DrawControlPressed(first + i, alpha, 0, 0, pressed ? 1 : 0);
        DrawTextAt(FontKindAuto, GetWindowText(window, 1 + i), x + w.width / 2, y + kLabelDrop + kRowStep18 * i,
            AlignCentre, alpha, kListText);
    }
    Outline(window, x, y, alpha);
}

static void DrawFormationListImpl(int window, int x, int y, int alpha) {
    int32_t vehicle = VehicleListSelection.vehicleId;
    if (window == WindowTrainFormationList) {
        const CTrainFleet* fleet = SingletonTable.trainFleet;
        vehicle = fleet ? fleet->GetVehicleId(SelectedTrain) : -1;
        // Replaces the shared selection, so later readers see this train's type; -1 is stored when
        // there is no fleet.
        VehicleListSelection.vehicleId = vehicle;
    }
    const FormationRange range = FormationRangeOfImpl(vehicle);
    WindowRecord& w = WindowTable[std::size_t(window)];
    // Seven lengths give 7 × 20 + 3 = 143 pixels. An empty range leaves 3 pixels and no entries,
    // just the outline.
    w.height = kRowStep20 * range.count + kListPadding;
    ClearWindowControlsDrawn(window);
    const int first = window == WindowTrainFormationList ? kFormationListA : kFormationListB;
    for (int k = 0; k < range.count; ++k) {
        DrawControl(first + k, alpha);
        DrawInt64Text(x + w.width - kRightInset, y + kLabelDrop + kRowStep20 * k, range.first + k, 0, AlignRight, alpha,
            kListText);
    }
    Outline(window, x, y, alpha);
}

FormationRange FormationRangeOfImpl(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog || !catalog->FindRecord(vehicleId)) return {};
    const int first = catalog->GetMinFormation(vehicleId), last = catalog->GetMaxFormation(vehicleId);
    if (first > last) return {};
    // The cap keeps first + k within the list's seven controls and drops the longest formations: 4
    // to 12 would be nine lengths, so 4 to 10 are offered.
    return {first, std::min(last - first + 1, kFormationEntries)};
}

} // namespace kv_pick_lists

FormationRange FormationRangeOf(int32_t vehicleId) { return kv_pick_lists::FormationRangeOfImpl(vehicleId); }

void DrawLevelList(int window, int x, int y, int alpha) { kv_pick_lists::DrawLevelListImpl(window, x, y, alpha); }
void DrawFormationList(int window, int x, int y, int alpha) {
    kv_pick_lists::DrawFormationListImpl(window, x, y, alpha);
}
