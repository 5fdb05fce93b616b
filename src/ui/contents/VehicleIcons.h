#pragma once
// The vehicle pictures of the windows. Each drawer takes a vehicle id, gets
// its picture's slot from an icon cache and draws it clipped to a
// rectangle.
//
// Main thread only, inside the frame's scene.
#include <cstdint>

// The picture sizes the drawers stretch the icons to, at scale 1.
inline constexpr int kLargeIconWidth = 256;
inline constexpr int kLargeIconHeight = 256;
inline constexpr int kMediumIconWidth = 256;
inline constexpr int kMediumIconHeight = 32;
inline constexpr int kSmallIconSize = 32;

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
