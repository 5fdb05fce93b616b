#pragma once
// The side panels' painters. The small windows beside the game view: the
// two small chart windows (62 cash, 63 today's railway profit), the minimap
// (64) with the view's outline, the needle and the weather icons, the map
// window (65), a second map view following the selected train or property,
// the control pad (66), the calendar (67), the compass (68), the
// performance panel (79) and the cell information window (80).
//
// Main thread only, inside the frame's scene.
#include "core/MemoryStatus.h"

#include <array>
#include <cstdint>
#include <string>

// Before a side panel is drawn: the minimap's and the compass's needles
// take one eased step toward the view direction, the minimap's wind arrow
// takes its place between the weather icons, the compass keeps its place, the map window places its controls from its size and sets what
// its view follows, and a small chart window takes its width and widens
// its running range to the values it will show.
void PrepareSidePanel(int window);

// The small chart windows 62 and 63 at their animated position (x, y), with
// their running range.
void DrawMiniChartWindow(int window, int x, int y, int alpha);

void DrawMinimapWindow(int x, int y, int alpha);
// After the minimap is drawn: its view box is placed on the map view's
// corners. The box was drawn, and its hit rectangle recorded, where the
// previous frame placed it, so the box's hit rectangle follows the view a
// frame late.
void PlaceMinimapViewBox();
void DrawMapWindow(int x, int y, int alpha);
void DrawControlPad(int x, int y, int alpha);
void DrawCompassWindow(int x, int y, int alpha);

// The needles' targets per view direction 0-3 (radians).
extern const std::array<float, 4> MinimapNeedleTargets;
extern const std::array<float, 4> CompassNeedleTargets;
// One frame of a needle: the eased angle first moved by a whole turn when
// the target lies more than half a turn away (so it turns the short way),
// then eased toward it.
float StepNeedleAngle(float eased, float target);
// The needles' eased angles (for tests; they persist for the process).
float& MinimapNeedleAngle();
float& CompassNeedleAngle();

// The view's outline on the minimap: the visible rectangle (minimap pixels,
// right and bottom exclusive) and the four edges through the adjusted
// corner cells.
struct MinimapEdge {
    float cx = 0.0f;
    float cy = 0.0f;
    float slope = 0.0f;
};
struct MinimapOutline {
    int left = 0, right = 0, top = 0, bottom = 0;
    std::array<MinimapEdge, 4> edges{};
};
inline constexpr float kSteepSlope = 1.4142135f;
inline constexpr float kShallowSlope = -0.70710677f;
// From the view cells at the screen's corners (top-left, top-right,
// bottom-left, bottom-right).
MinimapOutline ComputeMinimapOutline(const std::array<int, 4>& xs, const std::array<int, 4>& ys);
// An edge as a line across the minimap, ends truncated to whole pixels:
// from (0, cy - cx s) to (255, cy + (256 - cx) s).
struct MinimapLine {
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
MinimapLine MinimapEdgeLine(float cx, float cy, float slope);
// The rows of the cross's pieces around (px, py): the piece above ends at
// upperLast, the piece below starts at lowerFirst (rows 0-254).
struct CrossRows {
    int upperLast = 0;
    int lowerFirst = 0;
};
CrossRows MinimapCrossRows(int py, bool steep);

// The map window's caption: the structure name of the selected property
// marker while the stocks window is in front on its property page, else the
// selected train's label and number; empty for neither.
struct MapWindowTarget {
    bool followsMarker = false;
    bool followsTrain = false;
    int slot = -1;
};
MapWindowTarget CurrentMapWindowTarget();

// The calendar window (67): one month as 6 weeks of 7 days from Sunday, the
// days of the neighbouring months dimmed and unhittable, Sundays and
// holidays in red, Saturdays in blue, today outlined and the marked days
// filled. The month is the calendar's shown date (CalendarWindowState).
// Before the calendar paints: its size and controls' places, the shown
// month checked, and the neighbouring months' days made unclickable.
void PrepareCalendarPanel();
void DrawCalendarPanel(int x, int y, int alpha);

// The date of grid cell `cell` (0-41) whose day number is `day` in the month
// shown: the previous month for a day above 15 in the first row, the next
// month for a day of 15 or less in the last two rows (across the year's
// ends). neighbour tells whether the cell lies outside the shown month.
struct CalendarCellDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool neighbour = false;
};
CalendarCellDate CalendarCellDateOf(int cell, int day, int shownYear, int shownMonth);

// The earliest year the calendar shows; a shown date before it is reset to
// 1 January of it.
inline constexpr int kCalendarFirstYear = 2000;

// The performance panel (window 79): the frame rate and the memory figures
// of the machine and of the game on a dark plate, six labelled rows in the
// language's labels.
inline constexpr int kPerformanceRows = 6;
// The six values as the panel prints them: the frame rate from the real
// frame time ("-" for a time of 0), then the memory figures of the status
// record, 64 bits wide.
std::array<std::string, kPerformanceRows> PerformanceValueTexts(std::int32_t frameMs, const MemoryStatus& status);

// Where the panel puts its rows: its width and the right end of each value
// (from the panel's left). The panel is 258 pixels wide while every label
// ends at least a gap left of its value; a longer label (or value) widens
// it so that the two never run into each other.
struct PerformanceLayout {
    int width = 0;
    std::array<int, kPerformanceRows> valueRights{};
};
inline constexpr int kPerformanceLabelGap = 8;
PerformanceLayout LayOutPerformancePanel(
    const std::array<int, kPerformanceRows>& labelWidths, const std::array<int, kPerformanceRows>& valueWidths);

// Before the panel paints: reads the values it shows and takes the width
// they need.
void PreparePerformancePanel();
void DrawPerformancePanel(int x, int y, int alpha);

// The cell information window (80): the structure that owns the cell under
// the cursor, whether the company owns it, its income, profit ratio and
// appraised value, and the cell's grid reference, coordinates and height.
// Repainted every frame from the window layer's inspected cell.
inline constexpr int kCellInfoWidth = 258;
inline constexpr int kCellInfoHeight = 93;

// The class of what stands at a cell: 1 a building the company owns, 2 any
// other building, 3 no building (or nothing).
enum CellInfoClass : int { CellInfoOwned = 1, CellInfoBuilding = 2, CellInfoOther = 3 };

// The grid reference of a cell: column letter, row digit and the zero-padded
// coordinates, "B7 (037,200)".
std::u16string CellGridReference(int x, int y);

// Before the window paints: its size and close button's place.
void PrepareCellInfo();
void DrawCellInfo(int x, int y, int alpha);
