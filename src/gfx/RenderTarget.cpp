/*
 * Holds an off-screen texture and its top surface, and stretches pictures between that surface and
 * a device's back buffer. Create has to succeed before the getters and the copies do anything but
 * return 0. The requested size is kept apart from the texture's real size, and the copies use the
 * requested one as their default rectangle.
 */
#include "gfx/RenderTarget.h"

#include <utility>

namespace {

// The smallest power of two, from 2 up, not below `side`.
uint32_t PowerOfTwoAtLeast(uint32_t side) {
    // Sides 0 and 1 give 2, 512 stays 512 and 600 gives 1024. Create limits the side beforehand; a
    // very large one would shift p out to 0 and the loop would not end.
    uint32_t p = 2;
    while (p < side) p <<= 1;
    return p;
}

} // namespace

int CRenderTarget::Create(const gpu::DevicePtr& newDevice, int32_t newWidth, int32_t newHeight, gpu::Format newFormat) {
    if (!newDevice) return 0;
    gpu::Caps caps;
    if (gpu::Failed(newDevice->GetDeviceCaps(caps))) return 0;
    // The back buffer is asked for only when a value is missing, so a fully specified target does
    // not depend on it.
    if (newFormat == gpu::Format::Unknown || newWidth == 0 || newHeight == 0) {
        gpu::SurfacePtr back;
        if (gpu::Failed(newDevice->GetBackBuffer(back)) || !back) return 0;
        const gpu::SurfaceDesc& desc = back->GetDesc();
        if (newFormat == gpu::Format::Unknown) newFormat = desc.format;
        if (newWidth == 0) newWidth = desc.width;
        if (newHeight == 0) newHeight = desc.height;
    }
    // Sides beyond any texture are refused before they are rounded.
    if (newWidth < 0 || newHeight < 0 || uint32_t(newWidth) > gpu::kMaxTextureSide ||
        uint32_t(newHeight) > gpu::kMaxTextureSide)
        return 0;
    uint32_t textureWidth = uint32_t(newWidth), textureHeight = uint32_t(newHeight);
    if (caps.pow2TexturesRequired) {
        textureWidth = PowerOfTwoAtLeast(textureWidth);
        textureHeight = PowerOfTwoAtLeast(textureHeight);
    }
    // Built in locals, so that a failure from here on leaves the members as they were.
    gpu::TexturePtr newTexture;
    if (gpu::Failed(newDevice->CreateTexture(
            textureWidth, textureHeight, 1, gpu::kUsageRenderTarget, newFormat, gpu::Pool::Default, newTexture)) ||
        !newTexture)
        return 0;
    gpu::SurfacePtr newSurface = newTexture->GetSurfaceLevel(0);
    if (!newSurface) return 0;
    device = newDevice;
    texture = std::move(newTexture);
    surface = std::move(newSurface);
    width = newWidth, height = newHeight, format = newFormat;
    return 1;
}

// Width, height and format keep their last values, so HasTexture, not the size, tells whether a
// target is held.
void CRenderTarget::Release() {
    texture.reset();
    surface.reset();
    device.reset();
}

int CRenderTarget::GetTexture(gpu::TexturePtr* out) const {
    if (!texture || !out) return 0;
    *out = texture;
    return 1;
}

int CRenderTarget::GetSurface(gpu::SurfacePtr* out) const {
    // Testing the texture covers the surface too, as Create and Release set and clear them
    // together.
    if (!texture || !out) return 0;
    *out = surface;
    return 1;
}

gpu::SurfacePtr CRenderTarget::BackBufferOf(gpu::Device* other) const {
    gpu::Device* d = other ? other : device.get();
    gpu::SurfacePtr back;
    if (!d || gpu::Failed(d->GetBackBuffer(back))) return nullptr;
    return back;
}

int CRenderTarget::CopyFromBackBuffer(
    const gpu::Rect* source, const gpu::Rect* dest, gpu::Device* other, gpu::TextureFilter filter) {
    if (!texture) return 0;
    const gpu::SurfacePtr back = BackBufferOf(other);
    if (!back) return 0;
    // Not null here: BackBufferOf made the same choice and found a back buffer.
    gpu::Device* d = other ? other : device.get();
    // The texture may be larger than the target, for example 1024 by 1024 for 800 by 600. A null
    // rectangle would mean the whole surface, so the used part is named explicitly.
    const gpu::Rect whole = Whole();
    return gpu::Succeeded(d->StretchRect(back, source, surface, dest ? dest : &whole, filter)) ? 1 : 0;
}

int CRenderTarget::CopyToBackBuffer(
    const gpu::Rect* source, const gpu::Rect* dest, gpu::Device* other, gpu::TextureFilter filter) {
    if (!texture) return 0;
    const gpu::SurfacePtr back = BackBufferOf(other);
    if (!back) return 0;
    gpu::Device* d = other ? other : device.get();
    const gpu::Rect whole = Whole();
    // Here the target is the source, so the default rectangle moves to that side and a null dest
    // is passed on for the back buffer.
    return gpu::Succeeded(d->StretchRect(surface, source ? source : &whole, back, dest, filter)) ? 1 : 0;
}
