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

// The formation lengths a list offers for a vehicle: from its minimum to its
// maximum length (none for an unknown vehicle or a minimum above the
// maximum), at most the list's seven controls.
struct FormationRange {
    int first = 0;
    int count = 0;
};
FormationRange FormationRangeOf(int32_t vehicleId);

void DrawLevelList(int window, int x, int y, int alpha);
void DrawFormationList(int window, int x, int y, int alpha);
