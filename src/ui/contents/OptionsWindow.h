#pragma once
// The options window (window 93): every option as one list in two columns
// of 50 entries, 14 rows of each shown from the scroll index (0 to 36).
// The row order and each row's kind come from OptionIndexTable, the switch
// values and dependencies from the option table; the rows' controls are
// placed where they are drawn each frame, and only selectable rows are
// hittable.
//
// Main thread only, inside the frame's scene.

inline constexpr int kOptionColumnEntries = 50;
inline constexpr int kOptionVisibleRows = 14;
inline constexpr int kOptionListLastScroll = kOptionColumnEntries - kOptionVisibleRows;

void DrawOptionsWindow(int x, int y, int alpha);
