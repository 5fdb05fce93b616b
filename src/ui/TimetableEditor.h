#pragma once
// The station timetable and points editor state: what windows 82 (station)
// and 81 (points) edit.
//
// Neither window writes the timetables or the points schedule directly. A
// pick on the map loads an editor copy of one entry and a summary of every
// (train, line) entry of the station; the windows' commands write their
// value into every selected entry (every train selected in the train list,
// and its platform lines as option 25 says), then reload the summary and the
// editor copy. The painters draw from the summary and the copy.
//
// A selected entry is (train t, line p): option 25 = 1 gives the lines whose
// line-selection flag of t is 1, option 25 = 0 line 0 alone, any other value
// none. The record accessors take the line as p + 1, so while one timetable
// serves every line (TimetableOptions 1) every line reaches line 0's entry.
//
// Main thread only, inside the window layer's frame.
#include "sim/Notices.h"
#include "transport/MinuteBitmap.h"
#include "transport/StationTimetable.h"

#include <array>
#include <cstdint>

struct StationRecord;
struct PointsScheduleRecord;

inline constexpr int kEditorTrains = 60;
inline constexpr int kEditorLines = 5;
inline constexpr int kEditorEntries = kEditorTrains * kEditorLines;
inline constexpr int kDaysPerWeek = 7;
inline constexpr int kMonthsPerYear = 12;
inline constexpr int kEditorMinutesPerHour = 60;
inline constexpr int kEditorHoursPerDay = 24;
// pointsSelection.values: the repeat count the piece was picked at.
inline constexpr int kPointsPickCount = 0;

// Stop modes (the editor's form of the flag word).
inline constexpr int kStopHourStop = 0;
inline constexpr int kStopPass = 1;
inline constexpr int kStopWaitOpposite = 2;
inline constexpr int kStopWaitOvertake = 3;
inline constexpr int kStopWaitArrival = 4;
inline constexpr int kStopDepartures = 5; // departures by the minute bitmap
inline constexpr int kStopStay = 6;
inline constexpr int kStopModeCount = 7;

// Day types and the summaries of days and months.
inline constexpr int kDaysByFlags = 0;
inline constexpr int kDaysWorking = 1;
inline constexpr int kDaysOff = 2;
inline constexpr int kDaysSome = 3;
inline constexpr int kAllMonths = 0;
// Material work: 2 x unload + load.
inline constexpr int kWorkLoad = 1;
inline constexpr int kWorkUnload = 2;
inline constexpr int kWorkBoth = 3;
inline constexpr int kSomeMonths = 13;

// Train stands on the points piece whose route is to change.
namespace notice {
inline constexpr NoticeId kTrainOnPoints{NoticeGroup::Trains, 14};
}

// The editor copy of one entry.
struct TimetableEditorRecord {
    std::uint8_t stopMode = kStopDepartures;
    std::uint8_t dayType = kDaysByFlags;
    std::uint8_t monthType = 0;
    std::array<std::uint8_t, kDaysPerWeek> dayFlags{};     // Sunday, Monday .. Friday, Saturday
    std::array<std::uint8_t, kMonthsPerYear> monthFlags{}; // January first
    std::array<std::uint8_t, kMinutesPerDay> minuteFlags{};
    // The analysis of the minute flags.
    std::int32_t firstMinute = 0;
    std::int32_t interval = 0;
    std::int32_t runLength = 0;
};
extern TimetableEditorRecord TimetableEditor;

// The summary of every entry of the shown station, at 5 x train + line.
using StationSummaryTable = std::array<TimetableEditorEntry, kEditorEntries>;
extern StationSummaryTable StationSummary;
constexpr int SummaryIndex(int train, int line) { return train * kEditorLines + line; }

// The summary row the station window highlights.
struct TimetableCursorRecord {
    std::int32_t train = 0;
    std::int32_t line = 0;
    friend bool operator==(const TimetableCursorRecord&, const TimetableCursorRecord&) = default;
};
extern TimetableCursorRecord TimetableCursor;

// The shown station's index (0 to 99, -1 none) and its timetable record;
// The station family's shownStation (ui/windows/StationWindow.h) is its station record.
extern std::int32_t ShownStationIndex;
extern StationTimetableRecord* ShownTimetableRecord;

// The shown station's platform lines: StationLines() (ui/ListRows.h).

// The points editor: the current points record and its index (-1 none),
// the minute flags of the picked train there with their analysis, and the
// route each train takes there now (0 first path, 1 second).
struct PointsEditorRecord {
    PointsScheduleRecord* record = nullptr;
    std::int32_t index = -1;
    std::array<std::uint8_t, kMinutesPerDay> minuteFlags{};
    std::int32_t firstMinute = 0;
    std::int32_t interval = 0;
    std::int32_t runLength = 0;
};
extern PointsEditorRecord PointsEditor;
extern std::array<std::int32_t, kEditorTrains> PointsRouteChoice;

// Window 87's template of a new entry: stop mode, start hour and minute,
// interval in hours, day type (3: the flags as they are) and month (0 all,
// 13 as they are).
struct TimetableTemplateRecord {
    std::int32_t stopMode = kStopDepartures;
    std::int32_t startHour = 6;
    std::int32_t startMinute = 0;
    std::int32_t intervalHours = 1;
    std::int32_t dayType = kDaysByFlags;
    std::int32_t month = kAllMonths;
};
extern TimetableTemplateRecord TimetableTemplate;

// The station at the cell (resolved to its owner cell) becomes the shown
// one: shownStation, its index and its timetable record. Null, and
// nothing changes, when no station stands there.
StationRecord* ShowStationAtCell(int x, int y, int level);

// Loads the editor copy from entry (line, train) of the station at the
// cell (the line is 0 while option 25 is off) and re-marks the entry's
// irregular bit. The station becomes the shown one and its name the edited
// name. 0 when no station stands there (nothing changes). A train outside
// 0 to 59 or a line outside 0 to 4 (a player's file may hold "none") shows
// the station and leaves the copy as it was.
int LoadTimetableEntry(int x, int y, int level, int train, int line);
// Fills StationSummary for every (train, line) of the station at the cell.
void LoadStationSummary(int x, int y, int level);

// The commands: each writes every selected entry of the shown station, then
// reloads the summary and the editor copy (stationSelection's cell,
// SelectedTrain, the cursor's line). A value out of range becomes 0.
void SetEntryMonths(int month);
void SetEntryDays(int dayType);
void SetEntryMode(int mode);
void ApplyEntryDepartures(int mode);
void SetEntryInterval(int minutes);
void SetEntryFirstMinute(int minute);
void SetEntryFirstHour(int hour);
// Material work (0 to 3; above 3 becomes 0) and the turn-back flag of the
// selected entries: the summary and the flag word only.
void SetEntryCargoMode(int mode);
void SetEntryFirstFlag(int value);

// 1 when the editor copy cannot be shown in the simple form.
[[nodiscard]] int IsEntryIrregular();
// The analysis of the editor's minute flags: 0 regular, 1 irregular.
[[nodiscard]] int AnalyseEditorMinutes();
// 1 when the editor copy differs from entry (line, train) of the station at
// the cell; IsEditorModified asks it for every selected entry.
[[nodiscard]] int IsEntryModified(int train, int x, int y, int level, int line);
[[nodiscard]] int IsEditorModified(int x, int y, int level);
// Fills the editor copy from TimetableTemplate; 0 when no station stands at
// the cell.
int LoadEntryFromTemplate(int x, int y, int level);

// The points piece picked count-th at the cell: the route of every train
// now, and the minutes of one train with its setting-of-its-own bit in the
// fleet's mask of the record.
void LoadPointsRouteChoices(int x, int y, int level, int count);
void LoadPointsMinutes(int x, int y, int level, int count, int train);
// 1 when some but not all minutes of the points flags are set.
[[nodiscard]] int AnalysePointsMinutes();
// Every selected train takes the first (0) or second (1) path at the points
// of pointsSelection all day. A train standing on the piece refuses it with
// notice (7, 14).
void SetPointsRouteForSelected(int setting);
// 1 when a selected train's minutes differ from the points minute flags.
[[nodiscard]] int IsPointsEditorModified(int x, int y, int level);

// The open points and station windows reload their editor state for the
// selected train (after the options changed).
void ReloadEditorWindows();

// Everything above back to its start values (tests, a new layer).
void ResetTimetableEditorState();
