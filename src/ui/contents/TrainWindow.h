#pragma once
// The vehicle pictures of the windows and the train windows (2 to 61, one
// per train slot: slot = window id − 2). The icon drawers take a vehicle id,
// get its picture's slot from an icon cache and draw it clipped to a
// rectangle; the icon panel is one train's compact strip (its number, its
// picture, a status lamp) shared by the train windows and the train list.
// DrawTrainWindow itself is declared with the dispatch (WindowContents.h).
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// The picture sizes the drawers stretch the icons to, at scale 1.
inline constexpr int kLargeIconWidth = 256;
inline constexpr int kLargeIconHeight = 256;
inline constexpr int kMediumIconWidth = 256;
inline constexpr int kMediumIconHeight = 32;
inline constexpr int kSmallIconSize = 32;

// The train window's fixed width.
inline constexpr int kTrainWindowWidth = 208;
// The vehicle flag that leaves the picture out of an icon panel.
inline constexpr int kIconPanelNoPicture = 255;
// The figures' colour on the train windows and lists.
inline constexpr std::uint32_t kTrainFigureColour = 0xE8F0FF;

// Each draws the vehicle's picture from its cache at (x + slide, y), clipped
// to (clipX, clipY, clipWidth, clipHeight) in screen pixels (the clip takes
// no slide): A the large one (IconCacheA), B the medium one (IconCacheB),
// C and D the small ones (IconCacheC, IconCacheD). A vehicle that is not
// drawable (not in the catalogue, or not in use) draws nothing and leaves
// the cache as it was.
void DrawVehicleIconA(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale);
void DrawVehicleIconB(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale);
void DrawVehicleIconC(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale);
void DrawVehicleIconD(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale);

// One train's strip at (x, y) inside the window: its fill (white, hover or
// selected), its button, its number in digit pictures, its picture (unless
// the flag is kIconPanelNoPicture) and, while it runs, its status lamp. A
// free slot or one past the trains is drawn at half alpha.
void DrawIconPanel(int slot, int window, int x, int y, int vehicleFlag, int alpha);

// The status lamp of a run state: 0 off, 1 stopping or stopped, 2 running.
int TrainLampOfRunState(int runState);
// The load in per cent of the capacity; 0 when the capacity is 0 or less
// (a car count outside the formation gives −1).
int TrainLoadPercent(int passengers, int capacity);
