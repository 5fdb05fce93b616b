/*
 * Draws rectangles, lines, picture quads and clock hands in screen pixels, and cuts stored control
 * rectangles and viewports to size. Fills and lines meet in DrawUntextured, which sets the device
 * states and submits the vertices, while pictures go through PlaceQuad and DrawPictureQuad. The
 * main bar's slide must enter x once on each path, so a drawer that adds it passes on to one that
 * does not. PanelClipRect is shared state that changes only the rectangles ClipControlRect
 * records, not the pixels drawn. The viewport functions instead change what the device draws until
 * another viewport is set.
 */
#include "ui/contents/Draw2D.h"

#include "gfx/ScreenPrimitives.h"
#include "gfx/ScreenVertex.h"
#include "ui/ControlHits.h"
#include "ui/WindowTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

ControlClip PanelClipRect{};

namespace {

constexpr int kClockSteps = 60;
constexpr int kHourHandLength = 12;
constexpr int kMinuteHandLength = 15;
constexpr int kHandTailLength = 3;
constexpr int kHandShadowAlpha = 92;
constexpr int kHandAlpha = 192;
constexpr std::uint32_t kHandColour = 0xFFFFFF;
constexpr float kThumbnailSize = 128.0f;

// Unit direction of each of the sixty steps, kept as x and y factors so that a hand is drawn with
// two multiplications per end.
struct ClockHandTableRecord {
    std::array<float, kClockSteps> sine{};
    std::array<float, kClockSteps> negCosine{};
};
// Step i points i minutes clockwise from twelve with y growing downwards.
const ClockHandTableRecord& ClockHandTable() {
    // Built on the first call and only read afterwards.
    static const ClockHandTableRecord table = [] {
        ClockHandTableRecord t;
        for (int i = 0; i < kClockSteps; ++i) {
            // A step is 6 degrees: step 15 gives 90 degrees, so sine 1 and negCosine about 0,
            // which points right to three o'clock.
            const double a = 6.0 * double(i) * std::numbers::pi / 180.0;
            t.sine[size_t(i)] = float(std::sin(a));
            t.negCosine[size_t(i)] = float(-std::cos(a));
        }
        return t;
    }();
    return table;
}

// Puts the alpha in the top byte: colour 0xFFFFFF with alpha 192 gives 0xC0FFFFFF.
std::uint32_t UntexturedColour(std::uint32_t colour, int alpha) {
    // An addition: a colour whose top byte is not 0 changes the alpha.
    return colour + std::uint32_t(alpha) * 0x1000000u;
}

// The states of the untextured drawers, one indexed draw, blending off.
void DrawUntextured(
    gpu::PrimitiveType primitive, std::uint32_t primitives, const LineVertex* vertices, std::uint32_t count) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    static constexpr std::uint16_t kIndices[4] = {0, 1, 2, 3};
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    (void)device->SetTexture(0, nullptr);
    (void)device->SetFVF(kColourVertexFvf);
    // Lines leave out their last pixel, which the outlines rely on to cover
    // each border pixel once; the device's own rule is put back after.
    std::uint32_t lastPixel = 1;
    // Only line strips read and change the last-pixel rule; the filled quads leave it alone.
    const bool line = primitive == gpu::PrimitiveType::LineStrip;
    if (line) {
        (void)device->GetRenderState(gpu::kRsLastPixel, lastPixel);
        (void)device->SetRenderState(gpu::kRsLastPixel, 0);
    }
    // The vertex count serves as the index count too, so it must not exceed the four entries of
    // kIndices.
    gfx_detail::SubmitDraw(*device, primitive, primitives, vertices, count, sizeof(LineVertex), kIndices, count);
    if (line) (void)device->SetRenderState(gpu::kRsLastPixel, lastPixel);
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

// The step indexes the table directly and must be 0 to 59; DrawClockHands passes it through
// ClockStep first.
void DrawHand(int step, int length, int cx, int cy) {
    const ClockHandTableRecord& t = ClockHandTable();
    const float s = t.sine[size_t(step)], c = t.negCosine[size_t(step)];
    // The slide is added to the end points here, so the hands go through DrawLine; DrawLineScreen
    // would add it a second time.
    const int slide = MainBarSlide();
    // The tail runs opposite to the tip, a little past the centre. Truncation towards zero keeps
    // opposite directions symmetric. At step 15 with length 15 the tail is at cx - 3 and the tip
    // at cx + 15, both before the slide.
    const int tailX = cx - int(std::trunc(float(kHandTailLength) * s)) + slide;
    const int tailY = cy - int(std::trunc(float(kHandTailLength) * c));
    const int tipX = cx + int(std::trunc(float(length) * s)) + slide;
    const int tipY = cy + int(std::trunc(float(length) * c));
    // The fainter line goes first so that the main hand blends over it; both share the tip, and
    // only the tail is shifted by a pixel.
    DrawLine(kHandColour, kHandShadowAlpha, tailX + 1, tailY + 1, tipX, tipY);
    DrawLine(kHandColour, kHandAlpha, tailX, tailY, tipX, tipY);
}

// The second addition and remainder bring negative steps into range, as % keeps the sign in C++:
// -1 becomes 59 and 60 becomes 0.
int ClockStep(int step) { return ((step % kClockSteps) + kClockSteps) % kClockSteps; }

// On false, width and height are left as they were.
bool RenderTargetSize(gpu::Device& device, int& width, int& height) {
    gpu::SurfacePtr target;
    if (gpu::Failed(device.GetRenderTarget(0, target)) || !target) return false;
    width = target->Width();
    height = target->Height();
    return true;
}

} // namespace

int MainBarSlide() { return WindowTable[WindowMainBar].slideX; }

// An alpha above 255 wraps in the 32-bit product: 128 gives 0x80FFFFFF, but 256 gives 0x00FFFFFF,
// fully transparent.
std::uint32_t PictureVertexColour(int alpha) { return (std::uint32_t(alpha) * 0x1000000u) | 0xFFFFFFu; }

void DrawFillRect(std::uint32_t colour, float x0, float y0, float x1, float y1, int alpha) {
    const std::uint32_t c = UntexturedColour(colour, alpha);
    // The far edges are moved out by one because x1 and y1 are inclusive: 10 to 19 becomes a quad
    // from 10 to 20, ten pixels wide. The corners go in strip order, top pair and then bottom
    // pair.
    const LineVertex quad[4] = {
        {x0, y0, 0.0f, 1.0f, c},
        {x1 + 1.0f, y0, 0.0f, 1.0f, c},
        {x0, y1 + 1.0f, 0.0f, 1.0f, c},
        {x1 + 1.0f, y1 + 1.0f, 0.0f, 1.0f, c},
    };
    DrawUntextured(gpu::PrimitiveType::TriangleStrip, 2, quad, 4);
}

void DrawFillRectScreen(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1) {
    const int slide = MainBarSlide();
    DrawFillRect(colour, float(x0 + slide), float(y0), float(x1 + slide), float(y1), alpha);
}

void DrawFillRectScreenF(std::uint32_t colour, int alpha, float x0, float y0, float x1, float y1) {
    const float slide = float(MainBarSlide());
    DrawFillRect(colour, x0 + slide, y0, x1 + slide, y1, alpha);
}

void DrawLine(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1) {
    const std::uint32_t c = UntexturedColour(colour, alpha);
    const LineVertex line[2] = {{float(x0), float(y0), 0.0f, 1.0f, c}, {float(x1), float(y1), 0.0f, 1.0f, c}};
    DrawUntextured(gpu::PrimitiveType::LineStrip, 1, line, 2);
}

void DrawLineScreen(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1) {
    const int slide = MainBarSlide();
    DrawLine(colour, alpha, x0 + slide, y0, x1 + slide, y1);
}

void DrawFrameRectNoSlide(std::uint32_t colour, int alpha, int left, int top, int right, int bottom) {
    // Lines leave out their last pixel: the top and bottom edges run one
    // past the right, the sides start below the top edge, so the four lines
    // cover every border pixel once (a corner blended twice would show at
    // partial alpha).
    DrawLine(colour, alpha, left, top, right + 1, top);
    // With a single row the top edge has already covered everything, and a second line would blend
    // it twice.
    if (bottom == top) return;
    DrawLine(colour, alpha, left, bottom, right + 1, bottom);
    DrawLine(colour, alpha, left, top + 1, left, bottom);
    // For a one-pixel-wide frame the left side is also the right side, so it is drawn only once.
    if (right != left) DrawLine(colour, alpha, right, top + 1, right, bottom);
}

void DrawFrameRect(std::uint32_t colour, int alpha, int left, int top, int right, int bottom) {
    const int slide = MainBarSlide();
    DrawFrameRectNoSlide(colour, alpha, left + slide, top, right + slide, bottom);
}

void DrawPicture128(const gpu::TexturePtr& texture, float x, float y, int alpha) {
    // Copied from the template on the first call and reused; the position and colour are placed
    // anew on each call.
    static TexturedQuad quad = QuadTemplate;
    const float left = x + float(MainBarSlide());
    PlaceQuad(quad, left, y, left + kThumbnailSize, y + kThumbnailSize, PictureVertexColour(alpha));
    DrawPictureQuad(quad, texture);
}

void DrawTexturedQuadFitted(int expression, int face, float x, float y, float maxWidth, int alpha) {
    if (expression < 0 || expression >= kFaceExpressionCount || face < 0 || face >= kFaceCount) return;
    // The table holds the expressions of one face next to each other, so the range checks above
    // must come before this index is used.
    const int index = expression + kFaceExpressionCount * face;
    const FacePictureEntry& e = FacePictureTable[size_t(index)];
    if (e.inUse == 0) return;
    TexturedQuad& quad = FacePictureQuad(index);
    const float left = x + float(MainBarSlide());
    float width = float(e.width), height = float(e.height);
    // The height is scaled before the width is overwritten, since it needs the original width: 200
    // by 100 with maxWidth 50 becomes 50 by 25.
    if (width > maxWidth && width > 0.0f) {
        height = height * maxWidth / width;
        width = maxWidth;
    }
    PlaceQuad(quad, left, y, left + width, y + height, PictureVertexColour(alpha));
    DrawPictureQuad(quad, FacePictureTexture(index));
}

void DrawTexturedQuad(int expression, int face, float x, float y, int alpha) {
    // No width is greater than infinity, so the scaling branch is never taken and the picture
    // keeps its own size.
    DrawTexturedQuadFitted(expression, face, x, y, std::numeric_limits<float>::infinity(), alpha);
}

void DrawClockHands(int hour, int minute, int centreX, int centreY) {
    const int h = ((hour % 12) + 12) % 12;
    const int m = ClockStep(minute);
    // The hour hand moves five steps an hour and one more for every twelve minutes: 15:30 gives h
    // = 3 and m = 30, so step 15 + 2 = 17.
    DrawHand(ClockStep(h * 5 + m / 12), kHourHandLength, centreX, centreY);
    DrawHand(m, kMinuteHandLength, centreX, centreY);
}

void SetClipRect(int x, int y, int width, int height) { PanelClipRect = ControlClip{x, y, width, height}; }

void ClearClipRect() { PanelClipRect = ControlClip{}; }

void ClipControlRect(int id) {
    // A width of 0 means no clip is set, so the stored rectangle stays as recorded.
    if (PanelClipRect.width == 0 || id < 0 || id >= kControlCount) return;
    // Works on a copy, so the record changes only through RecordControlHitRect, which must have a
    // rectangle from the drawing to cut.
    ControlHitRecord c = ControlHit(id);
    const ControlClip& k = PanelClipRect;
    c.left = std::max(c.left, k.x);
    // Right and bottom are inclusive, hence the - 1: a clip at x 100 with width 50 ends at 149, so
    // a control from 120 to 180 is cut to 120 to 149.
    c.right = std::min(c.right, k.x + k.width - 1);
    c.top = std::max(c.top, k.y);
    c.bottom = std::min(c.bottom, k.y + k.height - 1);
    if (c.top > c.bottom || c.left > c.right) c.left = c.top = c.right = c.bottom = 0;
    RecordControlHitRect(id, c.left, c.top, c.right, c.bottom);
}

void SetViewportRect(gpu::Viewport viewport) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    // A viewport the device refuses leaves the one before.
    if (device) (void)device->SetViewport(viewport);
}

std::optional<gpu::Viewport> ClippedViewport(int x, int y, int width, int height) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    int targetWidth = 0, targetHeight = 0;
    if (!device || !RenderTargetSize(*device, targetWidth, targetHeight)) return std::nullopt;
    // The sums are made in 64 bits so that a large x plus width cannot overflow an int. On a
    // target 800 wide, x = -10 with width 100 gives 0 to 90: the part off the left edge is lost,
    // not shifted in.
    const long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>((long long)x + width, targetWidth);
    const long long y1 = std::min<long long>((long long)y + height, targetHeight);
    // Must come before the unsigned conversions below, where a negative size would turn into a
    // huge one.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    gpu::Viewport v;
    v.x = std::uint32_t(x0);
    v.y = std::uint32_t(y0);
    v.width = std::uint32_t(x1 - x0);
    v.height = std::uint32_t(y1 - y0);
    return v;
}

bool SetViewportClipped(int x, int y, int width, int height) {
    const std::optional<gpu::Viewport> v = ClippedViewport(x, y, width, height);
    gpu::Device* device = gfx_detail::ScreenDevice();
    return v && device && gpu::Succeeded(device->SetViewport(*v));
}

SavedViewport::SavedViewport() {
    // kept_ stays false without a device or when the read fails, and the destructor then leaves
    // the viewport alone.
    if (gpu::Device* device = gfx_detail::ScreenDevice()) kept_ = gpu::Succeeded(device->GetViewport(viewport_));
}

SavedViewport::~SavedViewport() {
    if (!kept_) return;
    if (gpu::Device* device = gfx_detail::ScreenDevice()) (void)device->SetViewport(viewport_);
}
