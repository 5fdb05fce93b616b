#pragma once
// The station family: the map's points window (81) and station window (82)
// with its timetable editor, their two pop-ups (126 the value of a
// timetable column, 127 the route at the points), the new-entry template
// (87, which tints the station window's selected rows while open) and the
// station information editor (69, reserved: never opened). The points and
// station windows are one family because they share one editor
// (ui/TimetableEditor.h: the train rows they select, the routes they set),
// one record of pop-up openers that the window block saves as a whole, and
// one command answer: both answer at the dispatcher's panel stage while
// open, whatever dialog is in front, the points window first.
//
// The class owns the family's controls, their descriptors, the painter's
// entry, the commands, the open effects (a map tool window closes the
// other two), the hit rules and its state: the pop-ups' openers, the
// column group, the cells windows 81 and 82 show and the station name being
// edited.
//
// Main thread only.
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/StationWindowQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum StationControl : int {
    // Window 69: laid out as the reserved editor 70 is (an editor panel).
    StationInfoBody = 422,
    StationInfoFirstPart = 426, // the rows, header, cells and first buttons
    StationInfoLastPart = 516,
    StationInfoCopy = 518, // and paste, 519
    // Window 81: panel frame, scroll bar, header strip, two columns of
    // twelve cells (train names, routes).
    PointsBody = 545,
    PointsTitleIcon = 546,
    PointsHelp = 547,
    PointsClose = 548,
    PointsScrollTrack = 549, // track, up, down, thumb
    PointsScrollUp = 550,
    PointsScrollDown = 551,
    PointsThumb = 552,
    PointsHeaderStrip = 553,
    PointsFirstName = 554,
    PointsLastName = 565,
    PointsFirstRoute = 566,
    PointsLastRoute = 577,
    // Window 82: panel frame, scroll bar, header strip, the name field and
    // its header, the row cells and the grid of eight column groups of 15
    // cells.
    StationBody = 578,
    StationTitleIcon = 579,
    StationHelp = 580,
    StationClose = 581,
    StationScrollTrack = 582,
    StationScrollUp = 583,
    StationScrollDown = 584,
    StationThumb = 585,
    StationHeaderStrip = 586,
    StationNameField = kStationNameControl,
    StationNameHeader = 588,
    StationFirstRow = 589,
    StationLastRow = 603,
    StationFirstGridCell = 604,
    StationLastGridCell = 723,
    // Pop-up 126's rows (values 0 to 23) and pop-up 127's two routes.
    TimetableFirstValueRow = 1538,
    TimetableLastValueRow = 1561,
    PointsFirstRouteRow = 1562,
    PointsLastRouteRow = 1563,
};

// The column group (0 to 8) of the last clicked timetable cell: 1 the stop
// mode, 2 to 6 the departures' hour, minute, interval, days and months
// (only for entries that depart by the minutes), 7 the direction, 8 the
// material work; 0 none.
enum ColumnGroup : std::int32_t {
    kGroupNone = 0,
    kGroupStopMode = 1,
    kGroupHour = 2,
    kGroupMinute = 3,
    kGroupInterval = 4,
    kGroupDays = 5,
    kGroupMonths = 6,
    kGroupDirection = 7,
    kGroupWork = 8,
};
inline constexpr std::int32_t kColumnGroupCount = 8;

// The pop-ups' last openers (control ids) and the points list's pop-up flag
// (1 once pop-up 127 was placed).
struct ToolPopupRecord {
    std::int32_t routePlaced = 0;
    std::int32_t routeOpener = 0;
    std::int32_t valueOpener = 0;
    friend bool operator==(const ToolPopupRecord&, const ToolPopupRecord&) = default;
};

// The length of the station name being edited in window 82.
inline constexpr int kStationNameEditLength = 128;

// The family's state as the window block stores it.
struct StationStoredState {
    ToolPopupRecord popups;
    std::int32_t columnGroup = 0;
    PointsSelectionRecord pointsSelection;
    StationSelectionRecord stationSelection;
    std::array<char16_t, kStationNameEditLength> stationName{};
    std::int32_t savedTimetableOption = 0;
};

// What the timetable editor opened its drop-down (126) for: the kind (1 stop
// mode, 2 hours, 3 minutes, 4 hours or none, 5 days, 6 months, 7 direction,
// 8 cargo work; anything else shows nothing), the first hour of kind 2 and
// of kind 4 (-1: none kept) and the editor's current value in minutes (its
// hour is kind 2's start when none is kept).
struct TimetableDropDownRecord {
    std::int32_t kind = 0;
    std::int32_t hourBase = -1;
    std::int32_t secondHourBase = -1;
    std::int32_t currentMinutes = 0;
};
// The editor's modes, by option 25: train rows, or a row per train and
// platform line (the station window's guide page too).
inline constexpr std::int32_t kEditorTrainRows = 1;
inline constexpr std::int32_t kEditorLineRows = 2;

class CStationWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    // The pop-ups' commands (126, 127): a row sets its value; any command
    // closes the pop-up.
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    // The points and station windows' commands, whatever dialog is in
    // front (panel stage): the points window's first, then the station
    // window's and its name field's. In 81 and 82 a wheel turn that does not
    // scroll (its pop-up is open, or the control lies outside the list) is a
    // click on the control. And the front pop-up's command at the stage
    // before the front dialog's, so that a click which closes a pop-up goes
    // on to the dialog under it.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The state the window block saves and loads: Store copies it out;
    // IsSound says whether a parsed copy names a column group and cells on
    // the map (or none); Restore takes a checked copy.
    [[nodiscard]] StationStoredState Store() const {
        return {popups, columnGroup, pointsSelection, stationSelection, nameEdit, savedTimetableOption};
    }
    [[nodiscard]] static bool IsSound(const StationStoredState& s);
    void Restore(const StationStoredState& s) {
        popups = s.popups;
        columnGroup = s.columnGroup;
        pointsSelection = s.pointsSelection;
        stationSelection = s.stationSelection;
        nameEdit = s.stationName;
        savedTimetableOption = s.savedTimetableOption;
    }

    ToolPopupRecord popups;
    std::int32_t columnGroup = kGroupNone; // ColumnGroup
    // The cells windows 81 and 82 show.
    PointsSelectionRecord pointsSelection;
    StationSelectionRecord stationSelection;
    // The station name being edited in window 82 and the index of the
    // station it belongs to in the station list, -1 none (not saved: the
    // editor finds it again from the shown cell).
    std::array<char16_t, kStationNameEditLength> nameEdit{};
    std::int32_t shownStation = -1;
    // Whether the timetables were kept per platform line when the game was
    // saved: the option's value + 1 (0: not known); the session start sets
    // the option back from it.
    std::int32_t savedTimetableOption = 0;
    TimetableDropDownRecord dropDown;
};

// The layer's station object.
CStationWindow& TheStationWindow();

// The family's control descriptors, in the control table's order: the
// points window's and the station window's (after the panels 74 to 80),
// then each pop-up's among the other pop-ups.
namespace station_layout {
using enum ControlShape;
inline constexpr int kListRows = 12;
inline constexpr int kRowHeight = 17;
inline constexpr int kStationCellRows = 15; // and the grid's column group size
inline constexpr int kGridGroups = 8;
inline constexpr int kHeaderStripHeight = 20;

inline constexpr std::size_t kToolControlCount = 11 + kGridGroups;

constexpr std::array<ControlDescriptor, kToolControlCount> BuildToolControls() {
    constexpr int pt = WindowPointsTool;
    constexpr int st = WindowStationTool;
    std::array<ControlDescriptor, kToolControlCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = PanelFrame, .id = PointsBody, .owner = pt, .count = 1};
    d[n++] = {.shape = ScrollBar, .id = PointsScrollTrack, .owner = pt, .y = 19, .downY = kRowHeight * kListRows + 6};
    d[n++] = {.shape = Hit, .id = PointsHeaderStrip, .owner = pt, .height = kHeaderStripHeight};
    d[n++] = {.shape = RowGroup, .id = PointsFirstName, .owner = pt, .height = kRowHeight, .count = kListRows};
    d[n++] = {.shape = RowGroup, .id = PointsFirstRoute, .owner = pt, .height = kRowHeight, .count = kListRows};
    d[n++] = {.shape = PanelFrame, .id = StationBody, .owner = st, .count = 1};
    d[n++] = {.shape = ScrollBar, .id = StationScrollTrack, .owner = st, .y = 38, .downY = kRowHeight * kListRows + 25};
    d[n++] = {.shape = Hit, .id = StationHeaderStrip, .owner = st, .height = kHeaderStripHeight};
    d[n++] = {.shape = TextField, .id = StationNameField, .owner = st};
    d[n++] = {
        .shape = ListHeader, .id = StationNameHeader, .owner = st, .height = 19, .label = 1, .flags = kControlRecorded};
    d[n++] = {.shape = RowGroup, .id = StationFirstRow, .owner = st, .height = kRowHeight, .count = kStationCellRows};
    for (int group = 0; group < kGridGroups; ++group)
        d[n++] = {.shape = RowGroup,
            .id = StationFirstGridCell + kStationCellRows * group,
            .owner = st,
            .height = kRowHeight,
            .count = kStationCellRows};
    if (n != d.size()) throw "the station family's descriptor count is off";
    return d;
}
} // namespace station_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kStationListBars[] = {
    {ListId::PointsTrains, WindowPointsTool, PointsThumb, 37, 1},
    {ListId::Timetable, WindowStationTool, StationThumb, 56, 1},
};

// Window 69: the editor panel, and the copy and paste keys.
inline constexpr std::array<ControlDescriptor, 3> kStationInfoControls = {{
    {.shape = ControlShape::EditorPanel,
        .id = StationInfoBody,
        .owner = WindowStationInfo,
        .width = 523,
        .height = 607,
        .count = 42},
    {.shape = ControlShape::Owned,
        .id = StationInfoCopy,
        .owner = WindowStationInfo,
        .count = 1,
        .shortcut = kCommandCopy},
    {.shape = ControlShape::Owned,
        .id = StationInfoCopy + 1,
        .owner = WindowStationInfo,
        .count = 1,
        .shortcut = kCommandPaste},
}};
inline constexpr std::array<ControlDescriptor, station_layout::kToolControlCount> kStationToolControls =
    station_layout::BuildToolControls();
inline constexpr std::array<ControlDescriptor, 1> kTimetablePopUpControls = {{
    {.shape = ControlShape::PainterPopUp,
        .id = TimetableFirstValueRow,
        .owner = WindowTimetableDropDown,
        .height = 18,
        .count = TimetableLastValueRow - TimetableFirstValueRow + 1},
}};
inline constexpr std::array<ControlDescriptor, 1> kPointsPopUpControls = {{
    {.shape = ControlShape::PopUp,
        .id = PointsFirstRouteRow,
        .owner = WindowPointsDirectionList,
        .width = 38,
        .height = 18,
        .count = PointsLastRouteRow - PointsFirstRouteRow + 1},
}};
