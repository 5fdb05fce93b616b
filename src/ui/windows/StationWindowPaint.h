#pragma once
// The station family's painter: the points window (81), the station window
// (82) and their two pop-ups (126, 127). What the painter computes and the
// tests check is declared here; the windows are painted through
// CStationWindow::Paint.
//
// The points window shows one row per train with the setting it meets at
// the picked points; a train with minute-by-minute settings of its own
// there shows the detailed entry in blue. The station window shows the
// picked station's name and its timetable editor, one row per train (or,
// with a timetable per platform line, per train and line) showing its stop
// mode, first departure, interval, operating days, direction and cargo work
// from the editor's summary. Before a window paints, the family lays it
// out (CStationWindow::BeforePaint): the station window is sized for the
// language and the row mode and its rows' fields placed and made clickable
// by their stop mode, the points window sized and its scroll kept to the
// train slots, the pop-ups sized and their entries placed; the painters only
// read that. When the picked cell no longer holds points or a station, the
// window is closed before it paints, and its painter draws nothing.
//
// Main thread only, inside the frame's scene.
#include "ui/windows/StationWindow.h"

#include <cstdint>

inline constexpr int kPointsWindowWidth = 147;
inline constexpr int kPointsRowHeight = station_layout::kRowHeight;
inline constexpr int kPointsListRows = station_layout::kListRows;
// The setting shown for a train slot (0 straight on, 1 diverging, 2
// detailed), as the window layer keeps it; −1 outside the slots.
int PointsSettingOfTrain(int slot);
// The rows the list shows: the layer's visible rows kept to the list's
// twelve controls.
int PointsWindowRows();

inline constexpr int kStationToolRowHeight = station_layout::kRowHeight;
inline constexpr int kStationToolTrainRows = station_layout::kListRows;
inline constexpr int kStationToolLineRows = station_layout::kStationCellRows;

// The column widths in pixels (train, mode, interval, days, direction,
// work) for the language group (SetLanguageWidthFlag) and the row mode.
struct StationToolColumns {
    int train = 0;
    int mode = 0;
    int interval = 0;
    int days = 0;
    int direction = 0;
    int work = 0;
    [[nodiscard]] int WindowWidth() const;
};
[[nodiscard]] StationToolColumns StationToolColumnsFor(int wideLanguage, bool perLine);
// Where the station's name field starts (from the window's left): after
// the train column, or after the name header's caption and a gap when that
// caption is longer.
inline constexpr int kStationNameCaptionGap = 6;
[[nodiscard]] int StationNameFieldLeft(int trainColumn, const char16_t* caption);

// The summary row (train slot, platform line) that visible list row n
// shows: train rows have line 0, per-line rows split n by the station's
// lines (1 to 5).
struct StationToolRow {
    int train = 0;
    int line = 0;
};
[[nodiscard]] StationToolRow StationToolRowOf(int n, bool perLine, int lines);

// The timetable editor's drop-down (126): kind 3's entries step by ten
// minutes.
inline constexpr int kDropDownMinuteStep = 10;
inline constexpr int kDropDownKinds = 8;
inline constexpr int kHoursPerDay = 24;

// The drop-down's layout for a kind and language: its entry count, column
// width, window size and each entry's place and width. Zero entries for a
// kind outside 1-8.
struct DropDownLayout {
    int count = 0;
    int columnWidth = 0;
    int width = 0;
    int height = 0;
    int entryX[24]{};
    int entryY[24]{};
    int entryWidth[24]{};
};
DropDownLayout LayOutDropDown(int kind, int language);

// The painters, each for its window.
void DrawPointsWindow(int x, int y, int alpha);
void DrawStationTool(int x, int y, int alpha);
void DrawTimetableDropDown(int x, int y, int alpha);
void DrawPointsDirectionList(int x, int y, int alpha);
