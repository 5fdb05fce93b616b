#pragma once
// The lowest layer of the windows' drawing: alpha-blended filled
// rectangles, lines, outlines and picture quads in screen pixels with
// pre-transformed vertices on the engine's device, the panel clip that the
// control drawing applies to the rectangles it stores, the clock hands and
// the viewport helper every drawer sets its viewport through.
//
// Colours are 0x00RRGGBB with a separate alpha 0-255: the untextured
// drawers add alpha × 2^24 to the colour, the picture quads draw white with
// the alpha. The drawers whose names end in Screen or ScreenF,
// DrawFrameRect, the clock hands and the picture quads add the main bar's
// slide to every x; DrawFillRect, DrawLine and DrawFrameRectNoSlide do not.
//
// Main thread only, inside the frame's scene. Without a device nothing is
// drawn; device results are not reported.
#include "platform/gpu/Gpu.h"
#include "ui/ControlTable.h"
#include "gfx/UiPictures.h"

#include <cstdint>
#include <optional>

// The main bar's horizontal animation offset, added to x by the drawers.
int MainBarSlide();

// The clip the control drawing applies to the rectangles it stores; a width
// of 0 clips nothing.
extern ControlClip PanelClipRect;

// Fills the pixels from (x0, y0) to (x1, y1) inclusive.
void DrawFillRect(std::uint32_t colour, float x0, float y0, float x1, float y1, int alpha);
void DrawFillRectScreen(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1);
void DrawFillRectScreenF(std::uint32_t colour, int alpha, float x0, float y0, float x1, float y1);
// One line; the device leaves out its last pixel.
void DrawLine(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1);
void DrawLineScreen(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1);
// The border pixels of the inclusive rectangle, each once.
void DrawFrameRect(std::uint32_t colour, int alpha, int left, int top, int right, int bottom);
void DrawFrameRectNoSlide(std::uint32_t colour, int alpha, int left, int top, int right, int bottom);

// A 128 × 128 thumbnail at (x + slide, y).
void DrawPicture128(const gpu::TexturePtr& texture, float x, float y, int alpha);
// Face picture expression + 4 × face at (x + slide, y) in its own size;
// nothing for an entry not in use or not loaded.
void DrawTexturedQuad(int expression, int face, float x, float y, int alpha);
// The same picture no wider than `maxWidth`: a wider one is scaled down
// evenly (its height with it), a narrower one keeps its own size.
void DrawTexturedQuadFitted(int expression, int face, float x, float y, float maxWidth, int alpha);
// The vertex colour of a picture: white with the alpha.
std::uint32_t PictureVertexColour(int alpha);

// An analog clock's two hands about (centre x + slide, centre y).
void DrawClockHands(int hour, int minute, int centreX, int centreY);

void SetClipRect(int x, int y, int width, int height);
void ClearClipRect();
// Cuts the control's stored rectangle to PanelClipRect; a rectangle with
// nothing left becomes (0, 0, 0, 0).
void ClipControlRect(int id);

// Sets the device viewport as given (the device refuses one that reaches
// past the target or has no area).
void SetViewportRect(gpu::Viewport viewport);

// Sets the viewport to the rectangle cut to the render target. False, and
// the viewport left as it was, when nothing of it is on the target: the
// caller then draws nothing. Every drawer of this layer that clips sets its
// viewport through here, so a rectangle reaching past the screen still
// clips.
[[nodiscard]] bool SetViewportClipped(int x, int y, int width, int height);
// The viewport SetViewportClipped sets for the rectangle: none without a
// screen device or with nothing of it on the target.
[[nodiscard]] std::optional<gpu::Viewport> ClippedViewport(int x, int y, int width, int height);

// Keeps the device viewport for the scope and puts it back at its end.
class SavedViewport {
public:
    SavedViewport();
    ~SavedViewport();
    SavedViewport(const SavedViewport&) = delete;
    SavedViewport& operator=(const SavedViewport&) = delete;

private:
    gpu::Viewport viewport_{};
    bool kept_ = false;
};
