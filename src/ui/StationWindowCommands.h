#pragma once
// The commands of the points window (81), the station window (82) and their
// two pop-ups: 127 chooses the route at the points, 126 the value of a
// timetable column. Windows 81 and 82 run in the dispatcher's panel stage
// while they are open, whatever dialog is in front; the pop-ups in its
// front-dialog stage. In 81 and 82 a wheel turn that does not scroll (its
// pop-up is open, or the control lies outside the list) is a click on the
// control. The values they write go through the editor (ui/TimetableEditor.h).
#include <cstdint>

class CWindowLayer;

// The column group (0 to 8) of the last clicked timetable cell: 1 the stop
// mode, 2 to 6 the departures' hour, minute, interval, days and months
// (only for entries that depart by the minutes), 7 the direction, 8 the
// material work; 0 none.
extern std::int32_t TimetableColumnGroup;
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
extern ToolPopupRecord ToolPopups;

// Sets the handlers into the dispatcher's stages (once).
void RegisterStationWindowCommands();

// The handlers, each for its stage.
void ToolWindowCommands(CWindowLayer* layer, int& id);
void ToolPopupCommands(CWindowLayer* layer, int& id);

// The values above back to their start (tests, a new layer).
void ResetStationWindowCommands();
