/*
 * Draws a vehicle's picture as one stretched quad: the four public drawers differ in the icon
 * cache they hand over and the base size they multiply by the scale, and the shared
 * DrawVehicleIcon checks, clips, loads and draws in that order.
 */
#include "ui/contents/VehicleIcons.h"

#include "gfx/UiPictures.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/IconCaches.h"

namespace kv_vehicle_icons {

static void DrawVehicleIcon(UiIconCache& cache, int32_t vehicleId, float x, float y, int clipX, int clipY,
    int clipWidth, int clipHeight, int alpha, float width, float height) {
    if (!GetIconSource().IsLoadable(vehicleId)) return;
    // Taken before the clip is set, so that the caller's viewport comes back on the early return
    // below as well as after the draw.
    const SavedViewport kept;
    if (!SetViewportClipped(clipX, clipY, clipWidth, clipHeight)) return;
    // The lookup comes after the clip: an icon whose clip is refused starts no load and takes no
    // slot.
    UiIconCache::Slot& slot = cache.GetSlot(cache.FindOrLoad(vehicleId));
    const float left = x + float(MainBarSlide());
    PlaceQuad(slot.quad, left, y, left + width, y + height, PictureVertexColour(alpha));
    DrawPictureQuad(slot.quad, slot.texture);
}

} // namespace kv_vehicle_icons

void DrawVehicleIconA(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_vehicle_icons::DrawVehicleIcon(IconCacheA(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha,
        kLargeIconWidth * scale, kLargeIconHeight * scale);
}

void DrawVehicleIconB(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    // At scale 0.5 the picture is 128 by 16 pixels.
    kv_vehicle_icons::DrawVehicleIcon(IconCacheB(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha,
        kMediumIconWidth * scale, kMediumIconHeight * scale);
}

void DrawVehicleIconC(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_vehicle_icons::DrawVehicleIcon(IconCacheC(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha,
        kSmallIconSize * scale, kSmallIconSize * scale);
}

void DrawVehicleIconD(
    int32_t vehicleId, float x, float y, int clipX, int clipY, int clipWidth, int clipHeight, int alpha, float scale) {
    kv_vehicle_icons::DrawVehicleIcon(IconCacheD(), vehicleId, x, y, clipX, clipY, clipWidth, clipHeight, alpha,
        kSmallIconSize * scale, kSmallIconSize * scale);
}
