#pragma once
// The points schedule window (81): one row per train with the setting it
// meets at the picked points; a train with minute-by-minute settings of its
// own there shows the detailed entry in blue. When the picked cell no
// longer holds a points record the window closes itself.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

inline constexpr int kPointsWindowWidth = 147;
inline constexpr int kPointsRowHeight = 17;
inline constexpr int kPointsListRows = 12;
// The setting shown for a train slot (0 straight on, 1 diverging, 2
// detailed), as the window layer keeps it; −1 outside the slots.
int PointsSettingOfTrain(int slot);
// The rows the list shows: the layer's visible rows kept to the list's
// twelve controls.
int PointsWindowRows();

void DrawPointsWindow(int x, int y, int alpha);
