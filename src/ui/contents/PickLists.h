#pragma once
// The small pick lists the window system opens beside a clicked field: the
// two option-level lists (124 height display, 125 cut-away view), the
// timetable editor's drop-down (126), the points direction list (127) and
// the formation-length lists (128 for the selected train, 129 for the
// selected vehicle type). Each sizes its window from its entries every
// frame, draws one control per entry with its label and a black outline.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// What the timetable editor opened its drop-down for is the station
// family's (TheStationWindow().dropDown, ui/windows/StationWindow.h).
// The editor's modes: train rows, or a row per train and platform line.
inline constexpr int32_t kEditorTrainRows = 1;
inline constexpr int32_t kEditorLineRows = 2;
// Kind 3's entries step by ten minutes.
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

// The formation lengths a list offers for a vehicle: from its minimum to its
// maximum length (none for an unknown vehicle or a minimum above the
// maximum), at most the list's seven controls.
struct FormationRange {
    int first = 0;
    int count = 0;
};
FormationRange FormationRangeOf(int32_t vehicleId);

void DrawLevelList(int window, int x, int y, int alpha);
void DrawTimetableDropDown(int x, int y, int alpha);
void DrawPointsDirectionList(int x, int y, int alpha);
void DrawFormationList(int window, int x, int y, int alpha);
