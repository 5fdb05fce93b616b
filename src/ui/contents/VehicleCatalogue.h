#pragma once
// The vehicle catalogue (window 95): the chosen vehicle's picture, data and
// buy button on the left, the scrolling list of the vehicles on sale on the
// right (eleven rows of 30 pixels). Opened for an existing train it shows
// that train's vehicle, veils the list and leaves nothing of it clickable.
// The window is resized horizontally; the painter places the list, its
// scroll bar and the title-bar buttons from the width every frame.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

inline constexpr int kCatalogueRows = 11;
inline constexpr int kCatalogueRowHeight = 30;
// The list's width beside the left part: window width − this.
inline constexpr int kCatalogueListInset = 295;

// Whether the vehicles of kind 5 have come into service in the game's
// period is the train list family's (TheTrainListWindow().periodAvailability,
// ui/windows/TrainListWindow.h).
// True when the vehicle is of kind 5, below id 400 and not yet available:
// its icons are drawn at half alpha.
bool IsCatalogueVehicleVeiled(int32_t vehicleId);
// The first listed row brought into range: 0 to count − 11 (0 when fewer).
int ClampCatalogueScroll(int scroll, int count);
// The window's controls placed from its width (every frame, before drawing).
void LayoutVehicleCatalogue(int width);

void DrawVehicleCatalogue(int x, int y, int alpha);
