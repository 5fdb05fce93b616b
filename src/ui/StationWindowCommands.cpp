#include "ui/StationWindowCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/PickLists.h"
#include "world/BuildTool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

std::int32_t TimetableColumnGroup = 0;
ToolPopupRecord ToolPopups;

namespace kv_station_window {
namespace {

// Window 81: its body and rows, the close button, the name and route cells.
constexpr int kPointsFirstControl = 545;
constexpr int kPointsClose = 548;
constexpr int kPointsFirstName = 554;
constexpr int kPointsLastName = 565;
constexpr int kPointsFirstRoute = 566;
constexpr int kPointsLastRoute = 577;
// Window 82: its body, the close button, the name field, the row cells and
// the grid of eight column groups of 15 cells.
constexpr int kStationFirstControl = 578;
constexpr int kStationClose = 581;
constexpr int kStationNameField = 587;
constexpr int kStationFirstRow = 589;
constexpr int kStationLastRow = 603;
constexpr int kGridFirst = 604;
constexpr int kGridLast = 723;
constexpr int kGridGroupSize = 15;
// The column groups open only to entries that depart by the minutes.
constexpr int kGroupFirstDeparture = kGroupHour;
constexpr int kGroupLastDeparture = kGroupMonths;
// The minute rows of pop-up 126 step by ten.
constexpr int kMinuteRowStep = 10;
// Pop-up 126's rows (values 0 to 23) and pop-up 127's two routes.
constexpr int kValueFirstRow = 1538;
constexpr int kValueLastRow = 1561;
constexpr int kRouteFirstRow = 1562;
constexpr int kRouteLastRow = 1563;
// Stop modes a one-line station cannot take: the waits for another train.
constexpr int kFirstWaitMode = 2;
constexpr int kLastWaitMode = 4;
// The editor's mode for the drop-down: train rows or per-line rows.
constexpr int kEditorTrainRows = 1;
constexpr int kEditorLineRows = 2;
// InspectPick.values: the previous click's x, y, level and repeat count.
constexpr int kPreviousPickFirst = 4;
constexpr int kPreviousPickLast = 7;

bool PerLine() { return OptionValue(OptionId::TimetablePerPlatformLine) != 0; }
bool Selected(int slot) { return ListSelectionArrays.trainRows[std::size_t(slot)] == 1; }
int ScrollIndex(ListId list) { return UiControlTable[std::size_t(ListScrollBarOf(list).thumb)].scrollPos; }
int VisibleRows() { return std::max(1, int(ListVisibleRows)); }

// A pop-up placed below a third of the cell's width from its right: its own
// size is 0 then (its painter sizes it).
void PlacePopup(int popup, int control) {
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    WindowRecord& w = WindowTable[std::size_t(popup)];
    w.width = 0;
    w.height = 0;
    SetWindowPosition(popup, c.right - w.width / 3, c.bottom);
}

// A second click on the control that opened the pop-up closes it; any
// other opens it for this control.
void TogglePopup(CWindowLayer* layer, int popup, std::int32_t& opener, int control) {
    if (IsWindowOpen(popup) && opener == control) {
        (void)OpenWindow(layer, popup, 0);
        return;
    }
    (void)OpenWindow(layer, popup, 1);
    opener = control;
}

// Closing 81 or 82 with its button. The station window's edited name has
// reached the station already: the dispatcher stores it on every command
// frame before the stages run.
void CloseToolWindow(CWindowLayer* layer, int window) {
    ResetCursorCell();
    (void)OpenWindow(layer, window, 0);
    for (int i = kPreviousPickFirst; i <= kPreviousPickLast; ++i) InspectPick.values[std::size_t(i)] = 0;
}

void PointsCommands(CWindowLayer* layer, int& id, bool wheel) {
    if (wheel && id >= kPointsFirstControl && id <= kPointsLastRoute && !IsWindowOpen(WindowPointsDirectionList)) {
        ScrollListByWheel(ListId::PointsTrains, id);
        return;
    }
    if (id > 0 && ScrollListCommand(ListId::PointsTrains, id)) return;
    const int index = ScrollIndex(ListId::PointsTrains);
    if (id == kPointsClose) {
        CloseToolWindow(layer, WindowPointsTool);
    } else if (id >= kPointsFirstName && id <= kPointsLastName) {
        SelectTrainRows(index + id - kPointsFirstName, WindowPointsTool);
    } else if (id >= kPointsFirstRoute && id <= kPointsLastRoute) {
        const int r = index + id - kPointsFirstRoute;
        if (r < kEditorTrains && !Selected(r)) SelectTrainRows(r, WindowPointsTool);
        PlacePopup(WindowPointsDirectionList, id);
        ToolPopups.routePlaced = 1;
        TogglePopup(layer, WindowPointsDirectionList, ToolPopups.routeOpener, id);
        id = 0;
    } else if (-id >= kPointsFirstRoute && -id <= kPointsLastRoute) {
        // A right click flips the train's route unless it has settings by
        // the minute at these points.
        const int r = index - id - kPointsFirstRoute;
        if (r < 0 || r >= kEditorTrains) return;
        const PointsSelectionRecord& p = PointsSelection;
        const CPointsSchedule* schedule = SingletonTable.pointsSchedule;
        const int record = schedule ? schedule->FindRecord(p.values[kPointsPickCount], p.x, p.y, p.level) : -1;
        const CTrainFleet* fleet = SingletonTable.trainFleet;
        if (record < 0 || (fleet && fleet->TestPointsTrainBit(r, record))) return;
        if (!Selected(r)) SelectTrainRows(r, WindowPointsTool);
        if (Selected(r)) SetPointsRouteForSelected(1 - PointsRouteChoice[std::size_t(r)]);
    }
}

// The timetable cell of row n: the cursor, and the row's selection. False
// for a row past the list (nothing changes).
bool PickTimetableRow(int n, bool onlyWhenUnselected) {
    if (n < 0) return false;
    if (PerLine()) {
        const int lines = StationLines();
        if (n >= kEditorTrains * lines) return false;
        TimetableCursor = {n / lines, n % lines};
        const bool cellSelected = ListSelectionArrays.trainLines[std::size_t(n / lines)][std::size_t(n % lines)] != 0;
        if (!onlyWhenUnselected || !cellSelected) SelectTrainLineCells(n);
        return true;
    }
    if (n >= kEditorTrains) return false;
    TimetableCursor = {n, 0};
    if (!onlyWhenUnselected || !Selected(n)) SelectTrainRows(n, WindowStationTool);
    return true;
}

void OpenValuePopup(CWindowLayer* layer, int control) {
    const TimetableEditorEntry& row =
        StationSummary[std::size_t(SummaryIndex(TimetableCursor.train, TimetableCursor.line))];
    TimetableDropDown = TimetableDropDownRecord{};
    TimetableDropDown.kind = TimetableColumnGroup;
    TimetableDropDown.currentMinutes = row.firstMinute;
    TimetableDropDown.editorMode = PerLine() ? kEditorLineRows : kEditorTrainRows;
    PlacePopup(WindowTimetableDropDown, control);
    TogglePopup(layer, WindowTimetableDropDown, ToolPopups.valueOpener, control);
}

void GridCommand(CWindowLayer* layer, int& id) {
    const int cell = id - kGridFirst;
    const int n = ScrollIndex(ListId::Timetable) + (cell % kGridGroupSize) % VisibleRows();
    if (!PickTimetableRow(n, true)) {
        id = 0;
        return;
    }
    const int group = cell / kGridGroupSize + 1;
    const int mode =
        StationSummary[std::size_t(SummaryIndex(TimetableCursor.train, TimetableCursor.line))].departureMode;
    TimetableColumnGroup = group == kGroupStopMode ? kGroupStopMode : kGroupNone;
    if (group >= kGroupFirstDeparture && group <= kGroupLastDeparture && mode == kStopDepartures)
        TimetableColumnGroup = group;
    if (group > kGroupLastDeparture) TimetableColumnGroup = group;
    if (TimetableColumnGroup != kGroupNone) OpenValuePopup(layer, id);
    id = 0;
}

void StationCommands(CWindowLayer* layer, int& id, bool wheel) {
    if (wheel && id >= kStationFirstControl && id <= kGridLast && !IsWindowOpen(WindowTimetableDropDown)) {
        ScrollListByWheel(ListId::Timetable, id);
        return;
    }
    if (id > 0 && ScrollListCommand(ListId::Timetable, id)) return;
    if (id == kStationClose) {
        CloseToolWindow(layer, WindowStationTool);
    } else if (id == kStationNameField) {
        // The name field: the name fields' handler of the same stage starts
        // its text entry (the command goes on to it).
    } else if (id >= kStationFirstRow && id <= kStationLastRow) {
        (void)PickTimetableRow(ScrollIndex(ListId::Timetable) + id - kStationFirstRow, false);
    } else if (id >= kGridFirst && id <= kGridLast) {
        GridCommand(layer, id);
    }
}

void ValuePopupRow(int v) {
    switch (TimetableColumnGroup) {
    case kGroupStopMode:
        if (StationLines() == 1 && v >= kFirstWaitMode && v <= kLastWaitMode) return;
        SetEntryMode(v);
        break;
    case kGroupHour: SetEntryFirstHour(v); break;
    case kGroupMinute: SetEntryFirstMinute(kMinuteRowStep * v); break;
    case kGroupInterval: SetEntryInterval(kEditorMinutesPerHour * v); break;
    case kGroupDays: SetEntryDays(v); break;
    case kGroupMonths: SetEntryMonths(v); break;
    case kGroupDirection: SetEntryFirstFlag(v); break;
    case kGroupWork: SetEntryCargoMode(v); break;
    default: break;
    }
}

} // namespace

static void ToolWindows(CWindowLayer* layer, int& id) {
    const bool wheel = PointerState.wheelKey != 0 && id > 0;
    if (IsWindowOpen(WindowPointsTool)) PointsCommands(layer, id, wheel);
    if (id != 0 && IsWindowOpen(WindowStationTool)) StationCommands(layer, id, wheel);
}

static void ToolPopups(CWindowLayer* layer, int& id) {
    if (FrontDialog == WindowTimetableDropDown) {
        if (id >= kValueFirstRow && id <= kValueLastRow) ValuePopupRow(id - kValueFirstRow);
        (void)OpenWindow(layer, WindowTimetableDropDown, 0);
    } else if (FrontDialog == WindowPointsDirectionList) {
        if (id >= kRouteFirstRow && id <= kRouteLastRow) SetPointsRouteForSelected(id - kRouteFirstRow);
        (void)OpenWindow(layer, WindowPointsDirectionList, 0);
    }
}

} // namespace kv_station_window

void ToolWindowCommands(CWindowLayer* layer, int& id) { kv_station_window::ToolWindows(layer, id); }
void ToolPopupCommands(CWindowLayer* layer, int& id) { kv_station_window::ToolPopups(layer, id); }

void RegisterStationWindowCommands() {
    AddCommandHandler(CommandStage::Panels, &ToolWindowCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &ToolPopupCommands);
}

void ResetStationWindowCommands() {
    TimetableColumnGroup = 0;
    ToolPopups = ToolPopupRecord{};
}
