#pragma once
// The painter of the windows' contents, as the window layer calls it.
//
// PLACEHOLDER(K2) until the window contents are built: DrawWindowContents draws
// each window as a flat panel at its animated place, alpha and scale, and
// draws every control the window shows at its table position through
// DrawControl (which records it), so that hit tests and scripted input find
// the controls before the real painters exist. It does what the real painter does to the window system's tables:
// window 1 takes the client width × 48, and the drawn marks of the windows
// the real painter clears are cleared first. The other operations do
// nothing.

// Paints window id at (x, y) with alpha 0-255 and scale; 0 when it failed.
int DrawWindowContents(int id, int x, int y, int alpha, float scale);
// The guide markers of a window.
void DrawGuideOverlay(int id);
// The contents of a train window at a place (the drag ghosts).
void DrawTrainWindow(int id, int x, int y, int alpha);
// The label and icon caches and the new-game list's row count; for now it
// releases the picture tables, so every picture is loaded again on its
// first use.
void ResetUiCaches();
// Rescans the new-game list for its row count.
void UpdateFileListRowCount();

// The main bar's height, as its painter lays it out.
inline constexpr int kMainBarHeight = 48;
// True for the windows whose drawn marks the painter clears before drawing.
bool PainterClearsDrawnMarks(int id);
