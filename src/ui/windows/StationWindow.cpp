#include "ui/windows/StationWindow.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "ui/NameFields.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/WindowClassTable.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/SidePanelWindowsQuestions.h"
#include "ui/windows/StationWindowPaint.h"
#include "world/BuildTool.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace kv_station_window {
namespace {

constexpr int kPointsFirstControl = PointsBody;
constexpr int kStationFirstControl = StationBody;
constexpr int kGridGroupSize = station_layout::kStationCellRows;
// The column groups open only to entries that depart by the minutes.
constexpr int kGroupFirstDeparture = kGroupHour;
constexpr int kGroupLastDeparture = kGroupMonths;
// Stop modes a one-line station cannot take: the waits for another train.
constexpr int kFirstWaitMode = kStopWaitOpposite;
constexpr int kLastWaitMode = kStopWaitArrival;
// InspectPick().values: the previous click's x, y, level and repeat count.
constexpr int kPreviousPickFirst = 4;
constexpr int kPreviousPickLast = 7;

ToolPopupRecord& Popups() { return TheStationWindow().popups; }

// The frame controls that raise their window, and the controls that move
// their window when dragged: window 69's body and list parts, the points
// and station windows' bodies, cells and rows.
constexpr int kRaisesOwner[] = {PointsBody, StationBody};
constexpr ControlRange kMoveParts[] = {
    {StationInfoBody, StationInfoBody},
    {StationInfoFirstPart, StationInfoLastPart},
    {PointsBody, PointsBody},
    {PointsFirstName, StationBody},
    {StationNameHeader, StationLastGridCell},
};
constexpr int kScrollThumbs[] = {PointsThumb, StationThumb};
// The never-opened window 69 holds its drag under the timetable template
// and under the reserved dialog 118.
constexpr ModalHold kHeldUnderDialogs[] = {
    {WindowStationInfo, WindowReserved118}, {WindowStationInfo, WindowTimetableTemplate}};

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
        (void)CloseWindow(layer, popup);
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
    (void)CloseWindow(layer, window);
    for (int i = kPreviousPickFirst; i <= kPreviousPickLast; ++i) InspectPick().values[std::size_t(i)] = 0;
}

void PointsCommands(CWindowLayer* layer, int& id, bool wheel) {
    if (wheel && id >= kPointsFirstControl && id <= PointsLastRoute && !IsWindowOpen(WindowPointsDirectionList)) {
        ScrollListByWheel(ListId::PointsTrains, id);
        return;
    }
    if (id > 0 && ScrollListCommand(ListId::PointsTrains, id)) return;
    const int index = ScrollIndex(ListId::PointsTrains);
    if (id == PointsClose) {
        CloseToolWindow(layer, WindowPointsTool);
    } else if (id >= PointsFirstName && id <= PointsLastName) {
        SelectTrainRows(index + id - PointsFirstName, WindowPointsTool);
    } else if (id >= PointsFirstRoute && id <= PointsLastRoute) {
        const int r = index + id - PointsFirstRoute;
        if (r < kEditorTrains && !Selected(r)) SelectTrainRows(r, WindowPointsTool);
        PlacePopup(WindowPointsDirectionList, id);
        Popups().routePlaced = 1;
        TogglePopup(layer, WindowPointsDirectionList, Popups().routeOpener, id);
        id = 0;
    } else if (-id >= PointsFirstRoute && -id <= PointsLastRoute) {
        // A right click flips the train's route unless it has settings by
        // the minute at these points.
        const int r = index - id - PointsFirstRoute;
        if (r < 0 || r >= kEditorTrains) return;
        const PointsSelectionRecord& p = TheStationWindow().pointsSelection;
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
    TheStationWindow().dropDown = TimetableDropDownRecord{};
    TheStationWindow().dropDown.kind = TheStationWindow().columnGroup;
    TheStationWindow().dropDown.currentMinutes = row.firstMinute;
    PlacePopup(WindowTimetableDropDown, control);
    TogglePopup(layer, WindowTimetableDropDown, Popups().valueOpener, control);
}

void GridCommand(CWindowLayer* layer, int& id) {
    const int cell = id - StationFirstGridCell;
    const int n = ScrollIndex(ListId::Timetable) + (cell % kGridGroupSize) % VisibleRows();
    if (!PickTimetableRow(n, true)) {
        id = 0;
        return;
    }
    const int group = cell / kGridGroupSize + 1;
    const int mode =
        StationSummary[std::size_t(SummaryIndex(TimetableCursor.train, TimetableCursor.line))].departureMode;
    TheStationWindow().columnGroup = group == kGroupStopMode ? kGroupStopMode : kGroupNone;
    if (group >= kGroupFirstDeparture && group <= kGroupLastDeparture && mode == kStopDepartures)
        TheStationWindow().columnGroup = group;
    if (group > kGroupLastDeparture) TheStationWindow().columnGroup = group;
    if (TheStationWindow().columnGroup != kGroupNone) OpenValuePopup(layer, id);
    id = 0;
}

void StationCommands(CWindowLayer* layer, int& id, bool wheel) {
    if (wheel && id >= kStationFirstControl && id <= StationLastGridCell && !IsWindowOpen(WindowTimetableDropDown)) {
        ScrollListByWheel(ListId::Timetable, id);
        return;
    }
    if (id > 0 && ScrollListCommand(ListId::Timetable, id)) return;
    if (id == StationClose) {
        CloseToolWindow(layer, WindowStationTool);
    } else if (id == StationNameField) {
        // The name field: its text entry starts once the windows' commands
        // are done (OnStageCommand).
    } else if (id >= StationFirstRow && id <= StationLastRow) {
        (void)PickTimetableRow(ScrollIndex(ListId::Timetable) + id - StationFirstRow, false);
    } else if (id >= StationFirstGridCell && id <= StationLastGridCell) {
        GridCommand(layer, id);
    }
}

void ValuePopupRow(int v) {
    switch (TheStationWindow().columnGroup) {
    case kGroupStopMode:
        if (StationLines() == 1 && v >= kFirstWaitMode && v <= kLastWaitMode) return;
        SetEntryMode(v);
        break;
    case kGroupHour: SetEntryFirstHour(v); break;
    case kGroupMinute: SetEntryFirstMinute(kDropDownMinuteStep * v); break;
    case kGroupInterval: SetEntryInterval(kEditorMinutesPerHour * v); break;
    case kGroupDays: SetEntryDays(v); break;
    case kGroupMonths: SetEntryMonths(v); break;
    case kGroupDirection: SetEntryFirstFlag(v); break;
    case kGroupWork: SetEntryCargoMode(v); break;
    default: break;
    }
}

void ToolWindows(CWindowLayer* layer, int& id) {
    const bool wheel = PointerState.wheelKey != 0 && id > 0;
    if (IsWindowOpen(WindowPointsTool)) PointsCommands(layer, id, wheel);
    if (id != 0 && IsWindowOpen(WindowStationTool)) StationCommands(layer, id, wheel);
}

} // namespace
} // namespace kv_station_window

void CStationWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    if (stage == CommandStage::Panels) {
        kv_station_window::ToolWindows(layer, command);
        if (command != 0) StationNameFieldCommands(layer, command);
    } else if (stage == CommandStage::BeforeFrontDialog) {
        const int front = FrontDialog;
        if (front == WindowTimetableDropDown || front == WindowPointsDirectionList) OnCommand(layer, front, command);
    }
}

int CStationWindow::Paint(int id, int x, int y, int alpha, float) {
    // Windows 69 and 87 have no contents of their own; the pop-ups end
    // without the guide's markers.
    if (id == WindowPointsTool) {
        DrawPointsWindow(x, y, alpha);
        DrawGuideOverlay(id);
    } else if (id == WindowStationTool) {
        DrawStationTool(x, y, alpha);
        DrawGuideOverlay(id);
    } else if (id == WindowTimetableDropDown) {
        DrawTimetableDropDown(x, y, alpha);
    } else if (id == WindowPointsDirectionList) {
        DrawPointsDirectionList(x, y, alpha);
    }
    return 1;
}

void CStationWindow::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_station_window;
    if (id == WindowTimetableDropDown) {
        if (command >= TimetableFirstValueRow && command <= TimetableLastValueRow)
            ValuePopupRow(command - TimetableFirstValueRow);
        (void)CloseWindow(layer, WindowTimetableDropDown);
    } else if (id == WindowPointsDirectionList) {
        if (command >= PointsFirstRouteRow && command <= PointsLastRouteRow)
            SetPointsRouteForSelected(command - PointsFirstRouteRow);
        (void)CloseWindow(layer, WindowPointsDirectionList);
    }
}

void CStationWindow::OnOpen(CWindowLayer* layer, int id) {
    using namespace kv_station_window;
    // The three map tool windows show one cell at a time: opening one
    // closes the other two.
    if (id != WindowPointsTool && id != WindowStationTool) return;
    for (const int other : {WindowInspectTool, WindowPointsTool, WindowStationTool})
        if (other != id && IsWindowOpen(other)) CloseWindow(layer, other);
}

namespace kv_station_window {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {PointsHelp, StationHelp};
} // namespace kv_station_window

WindowHitRules CStationWindow::HitRules() const {
    using namespace kv_station_window;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = {},
        .thumbs = {},
        .moveParts = kMoveParts,
        .scrollThumbs = kScrollThumbs,
        .heldUnderDialogs = kHeldUnderDialogs,
        .guideButtons = kGuideButtons};
}

void CStationWindow::ResetState() {
    popups = ToolPopupRecord{};
    columnGroup = kGroupNone;
    pointsSelection = PointsSelectionRecord{};
    stationSelection = StationSelectionRecord{};
    nameEdit.fill(0);
    shownStation = -1;
    savedTimetableOption = 0;
    dropDown = TimetableDropDownRecord{};
}

namespace {

// A shown cell lies on the map or is none (-1, -1, -1).
template<int N>
bool IsShownCellSound(const ShownCellRecord<N>& c) {
    if (c.x == -1 && c.y == -1 && c.level == -1) return true;
    return c.x >= 0 && c.x < CWorldGrid::kSide && c.y >= 0 && c.y < CWorldGrid::kSide && c.level >= 0 &&
        c.level < CWorldGrid::kLevels;
}

} // namespace

bool CStationWindow::IsSound(const StationStoredState& s) {
    if (!IsShownCellSound(s.pointsSelection) || !IsShownCellSound(s.stationSelection)) return false;
    return s.columnGroup >= kGroupNone && s.columnGroup <= kColumnGroupCount;
}

PointsSelectionRecord ShownPointsCell() { return TheStationWindow().pointsSelection; }

StationStoredState SavedStationState() { return TheStationWindow().Store(); }

void RestoreSavedStationState(const StationStoredState& state) { TheStationWindow().Restore(state); }
void ShowPointsCell(const PointsSelectionRecord& cell) { TheStationWindow().pointsSelection = cell; }
StationSelectionRecord ShownStationCell() { return TheStationWindow().stationSelection; }
void ShowStationCell(const StationSelectionRecord& cell) { TheStationWindow().stationSelection = cell; }

void SetShownStation(int index) { TheStationWindow().shownStation = index; }

std::u16string StationNameBeingEdited() { return std::u16string(os::Utf16FieldText(TheStationWindow().nameEdit)); }

void SetStationNameBeingEdited(std::u16string_view text) {
    auto& name = TheStationWindow().nameEdit;
    name.fill(0);
    const std::size_t n = std::min(text.size(), name.size() - 1);
    std::copy_n(text.begin(), n, name.begin());
}

void LoadStationNameEdit(const StationRecord& station) {
    auto& name = TheStationWindow().nameEdit;
    static_assert(kStationNameEditLength == kStationNameUnits);
    std::copy(std::begin(station.Name), std::end(station.Name), name.begin());
    name.back() = 0;
}

// The whole field is copied, the units after the name's end too, so that the
// station's record holds exactly what the field holds.
void StoreStationNameEdit() {
    const CStationWindow& w = TheStationWindow();
    CStationList* stations = SingletonTable.stationList;
    if (!IsWindowOpen(WindowStationTool) || !stations || w.shownStation < 0 ||
        w.shownStation >= CStationList::kStationRecords)
        return;
    StationRecord& station = stations->Records[std::size_t(w.shownStation)];
    std::copy(w.nameEdit.begin(), w.nameEdit.end(), station.Name);
    station.Name[kStationNameUnits - 1] = 0;
}

namespace kv_station_window {
// The remembered timetable option: the option's value + 1 (0: not known).
constexpr std::int32_t kSavedTimetableOff = 1;
constexpr std::int32_t kSavedTimetableOn = 2;
} // namespace kv_station_window

void RememberTimetableOption() {
    TheStationWindow().savedTimetableOption = OptionValue(OptionId::TimetablePerPlatformLine) + 1;
}

void RestoreRememberedTimetableOption() {
    using namespace kv_station_window;
    const std::int32_t saved = TheStationWindow().savedTimetableOption;
    if (saved == kSavedTimetableOff) Option(OptionId::TimetablePerPlatformLine).value = 0;
    if (saved == kSavedTimetableOn) Option(OptionId::TimetablePerPlatformLine).value = 1;
}

CStationWindow& TheStationWindow() { return ServedFamily<CStationWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kStationWindowLine = {.make = &MakeFamily<CStationWindow>,
    .ids = {WindowStationInfo, WindowPointsTool, WindowStationTool, WindowTimetableTemplate, WindowTimetableDropDown,
        WindowPointsDirectionList},
    .controls = {kStationInfoControls, kStationToolControls, kTimetablePopUpControls, kPointsPopUpControls},
    .listBars = kStationListBars};
