#include "ui/contents/PickLists.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ControlTable.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "core/Minutes.h"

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
constexpr int kHeightListHeight = 219;
constexpr int kCutAwayListFirst = CutAwayFirstRow;
constexpr int kCutAwayListEntries = CutAwayLastRow - CutAwayFirstRow + 1;
constexpr int kCutAwayListRow = 59;
constexpr int kCutAwayListHeight = 57;

constexpr int kDropDownFirst = TimetableFirstValueRow;
constexpr int kDropDownMaxEntries = 24;
constexpr int kDropDownRow = 18;
constexpr int kWideDropDownHeight = 111;
constexpr int kTitledDropDownHeight = 129;
constexpr int kTitledEntries = 13;
constexpr int kColumnRows = 6;
constexpr int kLabelDropDown = 4;
constexpr std::array<int, kDropDownKinds> kDropDownCounts = {7, 24, 6, 24, 3, 13, 2, 4};
// Column widths by kind: for languages 0, 7 and 8, and for the languages
// with longer words (1-6).
constexpr std::array<int, kDropDownKinds> kNarrowColumns = {76, 28, 24, 28, 44, 44, 44, 70};
constexpr std::array<int, kDropDownKinds> kWideColumns = {96, 28, 24, 28, 80, 44, 64, 98};
enum DropDownKind : int {
    KindStop = 1,
    KindHours = 2,
    KindMinutes = 3,
    KindHoursOrNone = 4,
    KindDays = 5,
    KindMonths = 6,
    KindDirection = 7,
    KindCargoWork = 8
};
// The stop modes dimmed while the editor shows train rows.
// The stop modes dimmed while the editor shows train rows: the waits for
// another train, which need the lines of one platform.
constexpr int kFirstTrainRowDimmed = kStopWaitOpposite;
constexpr int kLastTrainRowDimmed = kStopWaitArrival;

constexpr int kPointsListFirst = PointsFirstRouteRow;
constexpr int kPointsListEntries = 2;
constexpr int kPointsListWidth = 60;
constexpr int kPointsListHeight = 39;
constexpr int kPointsLabelDrop = 5;
constexpr int kPointsLabelX = 32;

constexpr int kFormationListA = TrainCarCountFirstRow;
constexpr int kFormationListB = CatalogueCarCountFirstRow;
constexpr int kFormationEntries = 7;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }
DropDownLayout LayOutDropDownImpl(int kind, int language);
FormationRange FormationRangeOfImpl(int32_t vehicleId);

static void SetSize(int window, int width, int height) {
    WindowTable[std::size_t(window)].width = width;
    WindowTable[std::size_t(window)].height = height;
}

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
        const bool pressed = heights ? i == kHeightListEntries - 1 - level : i + 1 == level;
        DrawControlPressed(first + i, alpha, 0, 0, pressed ? 1 : 0);
        DrawTextAt(FontKindAuto, GetWindowText(window, 1 + i), x + w.width / 2, y + kLabelDrop + kRowStep18 * i,
            AlignCentre, alpha, kListText);
    }
    Outline(window, x, y, alpha);
}

// The hour an hour entry shows: the kept first hour, or the editor's
// current value's hour when none is kept.
static int HourBase(int kept) {
    return kept >= 0 ? kept : TheStationWindow().dropDown.currentMinutes / kMinutesPerHour;
}

static void DrawDropDownImpl(int x, int y, int alpha) {
    constexpr int window = WindowTimetableDropDown;
    const int kind = TheStationWindow().dropDown.kind;
    const DropDownLayout layout = LayOutDropDownImpl(kind, CurrentLanguage);
    SetSize(window, layout.width, layout.height);
    ClearWindowControlsDrawn(window);
    if (layout.count == 0) return;
    for (int i = 0; i < layout.count; ++i) {
        const int id = kDropDownFirst + i;
        UiControlRecord& c = Control(id);
        c.x = layout.entryX[i];
        c.y = layout.entryY[i];
        c.width = layout.entryWidth[i];
        c.height = kDropDownRow;
        c.flags = kRowFlags;
        int a = alpha;
        int hour = -1;
        if (kind == KindStop && TheStationWindow().dropDown.editorMode == kEditorTrainRows &&
            i >= kFirstTrainRowDimmed && i <= kLastTrainRowDimmed)
            a = alpha / kDimDivisor;
        if (kind == KindHours) hour = HourBase(TheStationWindow().dropDown.hourBase) + i;
        if (kind == KindHoursOrNone && i > 0) hour = HourBase(TheStationWindow().dropDown.secondHourBase) + i - 1;
        if (hour >= kHoursPerDay) {
            a = alpha / kDimDivisor;
            c.flags = 0;
        }
        DrawControl(id, alpha);
        const int labelX = x + c.x + c.width / 2 + 1, labelY = y + c.y + kLabelDropDown;
        switch (kind) {
        case KindStop: DrawTextAt(FontKindAuto, GetStopModeText(i), labelX, labelY, AlignCentre, a, kListText); break;
        case KindHours: DrawInt64Text(labelX, labelY, hour, 2, AlignCentre, a, kListText); break;
        case KindMinutes: DrawInt64Text(labelX, labelY, kDropDownMinuteStep * i, 2, AlignCentre, a, kListText); break;
        case KindHoursOrNone:
            if (i == 0)
                DrawTextAt(FontKindAuto, u"-", labelX, labelY, AlignCentre, a, kListText);
            else
                DrawInt64Text(labelX, labelY, hour, 2, AlignCentre, a, kListText);
            break;
        case KindDays:
            DrawTextAt(FontKindAuto, GetOperatingDayText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindMonths:
            DrawTextAt(FontKindAuto, GetMonthChoiceText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindDirection:
            DrawTextAt(FontKindAuto, GetDirectionText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        case KindCargoWork:
            DrawTextAt(FontKindAuto, GetCargoWorkText(i), labelX, labelY, AlignCentre, a, kListText);
            break;
        default: break;
        }
    }
    Outline(window, x, y, alpha);
}

static void DrawPointsListImpl(int x, int y, int alpha) {
    constexpr int window = WindowPointsDirectionList;
    SetSize(window, kPointsListWidth, kPointsListHeight);
    ClearWindowControlsDrawn(window);
    for (int i = 0; i < kPointsListEntries; ++i) {
        Control(kPointsListFirst + i).width = kPointsListWidth;
        DrawControl(kPointsListFirst + i, alpha);
        DrawTextAt(FontKindAuto, GetPointsSettingText(i), x + kPointsLabelX, y + kPointsLabelDrop + kRowStep18 * i,
            AlignCentre, alpha, kListText);
    }
    Outline(window, x, y, alpha);
}

static void DrawFormationListImpl(int window, int x, int y, int alpha) {
    int32_t vehicle = VehicleListSelection.vehicleId;
    if (window == WindowTrainFormationList) {
        const CTrainFleet* fleet = SingletonTable.trainFleet;
        vehicle = fleet ? fleet->GetVehicleId(SelectedTrain) : -1;
        VehicleListSelection.vehicleId = vehicle;
    }
    const FormationRange range = FormationRangeOfImpl(vehicle);
    WindowRecord& w = WindowTable[std::size_t(window)];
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

DropDownLayout LayOutDropDownImpl(int kind, int language) {
    DropDownLayout l;
    if (kind < 1 || kind > kDropDownKinds) return l;
    const std::size_t k = std::size_t(kind - 1);
    const bool wide = language >= 1 && language <= 6;
    const int w = wide ? kWideColumns[k] : kNarrowColumns[k];
    l.count = kDropDownCounts[k];
    l.columnWidth = w;
    if (l.count == kTitledEntries) {
        l.width = 2 * w + 1;
        l.height = kTitledDropDownHeight;
        l.entryX[0] = 1;
        l.entryY[0] = 1;
        l.entryWidth[0] = 2 * w + 1;
        for (int i = 1; i < l.count; ++i) {
            const int column = (i - 1) / kColumnRows, row = 1 + (i - 1) % kColumnRows;
            l.entryX[i] = 1 + w * column;
            l.entryY[i] = 1 + kDropDownRow * row;
            l.entryWidth[i] = w;
        }
    } else if (l.count == kDropDownMaxEntries) {
        l.width = 4 * w + 1;
        l.height = kWideDropDownHeight;
        for (int i = 0; i < l.count; ++i) {
            l.entryX[i] = 1 + w * (i / kColumnRows);
            l.entryY[i] = 1 + kDropDownRow * (i % kColumnRows);
            l.entryWidth[i] = w;
        }
    } else {
        l.width = w + 1;
        l.height = kDropDownRow * l.count + kListPadding;
        for (int i = 0; i < l.count; ++i) {
            l.entryX[i] = 1;
            l.entryY[i] = 1 + kDropDownRow * i;
            l.entryWidth[i] = w + 1;
        }
    }
    return l;
}

FormationRange FormationRangeOfImpl(int32_t vehicleId) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    if (!catalog || !catalog->FindRecord(vehicleId)) return {};
    const int first = catalog->GetMinFormation(vehicleId), last = catalog->GetMaxFormation(vehicleId);
    if (first > last) return {};
    return {first, std::min(last - first + 1, kFormationEntries)};
}

} // namespace kv_pick_lists

DropDownLayout LayOutDropDown(int kind, int language) { return kv_pick_lists::LayOutDropDownImpl(kind, language); }
FormationRange FormationRangeOf(int32_t vehicleId) { return kv_pick_lists::FormationRangeOfImpl(vehicleId); }

void DrawLevelList(int window, int x, int y, int alpha) { kv_pick_lists::DrawLevelListImpl(window, x, y, alpha); }
void DrawTimetableDropDown(int x, int y, int alpha) { kv_pick_lists::DrawDropDownImpl(x, y, alpha); }
void DrawPointsDirectionList(int x, int y, int alpha) { kv_pick_lists::DrawPointsListImpl(x, y, alpha); }
void DrawFormationList(int window, int x, int y, int alpha) {
    kv_pick_lists::DrawFormationListImpl(window, x, y, alpha);
}
