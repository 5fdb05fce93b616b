#pragma once
// What the rest of the window layer asks of the train windows family.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// The contents of train window id (2 to 61) at a place: the window itself,
// and the drag ghosts of the train-list rows dragged over the map.
void DrawTrainWindow(int id, int x, int y, int alpha);

// The vehicle flag that leaves the picture out of an icon panel.
inline constexpr int kIconPanelNoPicture = 255;
// The figures' colour on the train windows and lists.
inline constexpr std::uint32_t kTrainFigureColour = 0xE8F0FF;

// One train's strip at (x, y) inside the window: its fill (white, hover or
// selected), its button, its number in digit pictures, its picture (unless
// the flag is kIconPanelNoPicture) and, while it runs, its status lamp. A
// free slot or one past the trains is drawn at half alpha. The train
// windows and the train list show it.
void DrawIconPanel(int slot, int window, int x, int y, int vehicleFlag, int alpha);
