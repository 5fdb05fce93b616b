#pragma once
// The capture dialogs' preview of the game screen: a render-target texture
// at a fraction (one eighth) of the back buffer's size into which the
// visible part of the back buffer is stretch-copied, and out of which the
// preview box is drawn, scaled to the box and centred. A copy that could
// not be created stays inert: Refresh and Draw then do nothing.
#include "gfx/RenderTarget.h"

#include <cstdint>
#include <memory>

struct CopySize {
    int32_t width = 0, height = 0;
    bool operator==(const CopySize&) const = default;
};

class CBackBufferCopy : public CRenderTarget {
public:
    CBackBufferCopy();
    ~CBackBufferCopy() override;

    // The texture at scale × the back buffer (each side at least 1); 1 or 0.
    [[nodiscard]] int Create(float scale);
    // Copies the part of the back buffer that the main window shows; 1 when
    // a new copy was taken.
    [[nodiscard]] int Refresh();
    // Draws the copy into the preview box (size, top-left), fitted and
    // centred; 1 when drawn.
    [[nodiscard]] int Draw(CopySize box, int32_t x, int32_t y);
    void Release();
    bool IsCreated() const { return texture != nullptr; }
    void ReleaseTexture();

    // The largest size with the content's aspect ratio that fits the area,
    // its leftover margin made even (below 3 pixels: none); 0 for a side of
    // 0 or less.
    [[nodiscard]] static int FitAspectSize(CopySize area, CopySize content, CopySize& result);
    // The back buffer's and the main window's client size; 0 when unknown.
    [[nodiscard]] virtual int GetBackBufferSize(CopySize& size) const;
    [[nodiscard]] virtual int GetMainClientSize(CopySize& size) const;
    // Linear filtering when the back buffer's format can be filtered as a
    // texture, else point.
    gpu::TextureFilter ChooseCopyFilter() const;

    float scale = 0.0f;
    std::unique_ptr<CopySize> copiedSize;
    gpu::TextureFilter filter = gpu::kTexfPoint;

private:
    // The texture's own size (power-of-two rounding included).
    CopySize TextureSize() const;
};
