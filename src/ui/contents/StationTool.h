#pragma once
// The station tool window (82): the picked station's name and its timetable
// editor, one row per train (or, with a timetable per platform line, per
// train and line) showing its stop mode, first departure, interval,
// operating days, direction and cargo work from the editor's summary. The
// painter sizes the window for the language and the row mode and decides
// which fields of a row can be clicked; when the picked cell no longer holds
// a station the window closes itself.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

inline constexpr int kStationToolRowHeight = 17;
inline constexpr int kStationToolTrainRows = 12;
inline constexpr int kStationToolLineRows = 15;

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

void DrawStationTool(int x, int y, int alpha);
