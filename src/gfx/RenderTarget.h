#pragma once
// A render-target texture with its level-0 surface, and copies between it
// and a device's back buffer. The window layer's back-buffer copy and the
// save-info thumbnail draw through it.
#include "platform/gpu/Gpu.h"

#include <cstdint>

class CRenderTarget {
public:
    CRenderTarget() = default;
    virtual ~CRenderTarget() = default;
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    // A one-level render-target texture in the default pool. A width, height
    // or format of 0 is taken from the device's back buffer; on a device
    // that needs power-of-two textures the texture's sides are rounded up
    // (from 2), while the target keeps the requested size. 1 on success (what
    // was held before is released), 0 on failure (nothing held changes).
    [[nodiscard]] int Create(const gpu::DevicePtr& device, int32_t width, int32_t height, gpu::Format format);
    // Releases the texture, the surface and the device.
    void Release();
    // 0 when no texture is held or out is null; else the object (a reference
    // added) and 1.
    [[nodiscard]] int GetTexture(gpu::TexturePtr* out) const;
    [[nodiscard]] int GetSurface(gpu::SurfacePtr* out) const;
    // Stretch copies between the target and the back buffer of `device` (null:
    // the target's own). On the target's side a null rectangle is the whole
    // target (0, 0, width, height), on the back buffer's the whole surface.
    // 1 when the copy is made; 0 without a texture, a back buffer or when
    // the copy fails.
    [[nodiscard]] int CopyFromBackBuffer(
        const gpu::Rect* source, const gpu::Rect* dest, gpu::Device* device, gpu::TextureFilter filter);
    [[nodiscard]] int CopyToBackBuffer(
        const gpu::Rect* source, const gpu::Rect* dest, gpu::Device* device, gpu::TextureFilter filter);

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    gpu::Format GetFormat() const { return format; }
    bool HasTexture() const { return texture != nullptr; }

    gpu::DevicePtr device;
    gpu::SurfacePtr surface;
    gpu::TexturePtr texture;
    int32_t width = 0, height = 0; // as requested
    gpu::Format format = gpu::Format::Unknown;

private:
    // The back buffer of the given device or of the target's own; null when
    // there is none.
    gpu::SurfacePtr BackBufferOf(gpu::Device* other) const;
    gpu::Rect Whole() const { return gpu::Rect{0, 0, width, height}; }
};
