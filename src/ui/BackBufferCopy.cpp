/*
 * Keeps a reduced copy of the back buffer in a texture and draws it back, scaled into a box.
 * Create chooses the filter and makes the texture, Refresh stretches the visible part of the back
 * buffer into the texture's top-left corner, and Draw takes exactly that part out again.
 * copiedSize links the last two: it holds the size of the filled part, and while it is null Draw
 * does nothing. The calls therefore go Create, Refresh, Draw.
 */
#include "ui/BackBufferCopy.h"

#include "core/LifecycleTrace.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/shell/Window.h"

#include <algorithm>
#include <new>

namespace {

// The usage that asks whether a format can be filtered.
constexpr uint32_t kUsageQueryFilter = 0x20000;
// A margin below this is filled.
constexpr int32_t kSmallestMargin = 3;

// The fitted side and its margin rule: below kSmallestMargin the whole
// side, an odd margin one pixel less.
int32_t FitSide(int32_t areaSide, int32_t fitted) {
    // With an area side of 100, a fitted 98 leaves 2 and becomes 100, a fitted 95 leaves 5 and
    // becomes 96, and 90 stays. The even margin that remains lets Draw split it into two equal
    // halves.
    const int32_t margin = areaSide - fitted;
    if (margin < kSmallestMargin) return areaSide;
    return margin % 2 != 0 ? fitted + 1 : fitted;
}

gpu::DevicePtr GameDevice() {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->device : nullptr;
}

} // namespace

CBackBufferCopy::CBackBufferCopy() { TraceLifecycle("+CBackBufferCopy"); }

CBackBufferCopy::~CBackBufferCopy() { TraceLifecycle("-CBackBufferCopy"); }

// result is written only when the answer is 1.
int CBackBufferCopy::FitAspectSize(CopySize area, CopySize content, CopySize& result) {
    if (area.width <= 0 || area.height <= 0 || content.width <= 0 || content.height <= 0) return 0;
    // The smaller ratio limits the size. Area 200 × 100 with content 160 × 120 gives 1.25 and
    // about 0.833, so the height is the full 100; the width comes to 133, whose odd margin of 67
    // makes it 134.
    const double rx = double(area.width) / double(content.width);
    // Only this ratio is rounded to float, so equal proportions can miss the equal case. Content
    // 300 × 300 in 100 × 100 takes the first branch, and FitSide still gives 100.
    const double ry = double(float(double(area.height) / double(content.height)));
    if (rx < ry) {
        result.width = area.width;
        result.height = FitSide(area.height, int32_t(double(content.height) * rx));
    } else if (rx > ry) {
        result.height = area.height;
        result.width = FitSide(area.width, int32_t(double(content.width) * ry));
    } else {
        result = area;
    }
    return 1;
}

int CBackBufferCopy::GetBackBufferSize(CopySize& size) const {
    const gpu::DevicePtr gameDevice = GameDevice();
    gpu::SurfacePtr back;
    if (!gameDevice || gpu::Failed(gameDevice->GetBackBuffer(back)) || !back) return 0;
    size = {back->Width(), back->Height()};
    return 1;
}

int CBackBufferCopy::GetMainClientSize(CopySize& size) const {
    const ProgramHost* program = GetProgramHost();
    if (const shell::Window* window = program ? program->MainWindow() : nullptr) {
        const shell::Rect client = window->GetClientRect();
        size = {client.Width(), client.Height()};
        return 1;
    }
    // A run without the application (tools, tests): the device's window.
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d) return 0;
    d3d->GetClientSize(size.width, size.height);
    return 1;
}

gpu::TextureFilter CBackBufferCopy::ChooseCopyFilter() const {
    const gpu::DevicePtr gameDevice = GameDevice();
    gpu::SurfacePtr back;
    if (!gameDevice || gpu::Failed(gameDevice->GetBackBuffer(back)) || !back) return gpu::kTexfPoint;
    const gpu::Adapter& adapter = gpu::Adapter::Get();
    const gpu::Result result = adapter.CheckDeviceFormat(gpu::DeviceType::Hal, adapter.GetDisplayMode().format,
        kUsageQueryFilter, gpu::ResourceType::Texture, back->GetDesc().format);
    return gpu::Failed(result) ? gpu::kTexfPoint : gpu::kTexfLinear;
}

CopySize CBackBufferCopy::TextureSize() const {
    gpu::SurfaceDesc desc;
    // The empty size, 0 × 0, makes FitAspectSize answer 0, which ends Refresh.
    if (!texture || gpu::Failed(texture->GetLevelDesc(0, desc))) return {};
    return {desc.width, desc.height};
}

int CBackBufferCopy::Create(float newScale) {
    // Written as a negation so that NaN is refused as well; newScale <= 0 would let it through.
    if (!(newScale > 0.0f)) return 0;
    filter = ChooseCopyFilter();
    CopySize back;
    if (!GetBackBufferSize(back)) return 0;
    // The product is cut, not rounded: 1,366 at one eighth is 170.75 and gives 170.
    const int32_t w = std::max(1, int32_t(float(back.width) * newScale));
    const int32_t h = std::max(1, int32_t(float(back.height) * newScale));
    if (!CRenderTarget::Create(GameDevice(), w, h, gpu::Format::Unknown)) return 0;
    scale = newScale;
    return 1;
}

int CBackBufferCopy::Refresh() {
    if (!texture) return 0;
    CopySize client, back;
    if (!GetMainClientSize(client) || !GetBackBufferSize(back)) return 0;
    // The smaller of the two on each side keeps the source rectangle inside the back buffer when
    // the window is larger than it.
    const CopySize copied{std::min(client.width, back.width), std::min(client.height, back.height)};
    // Allocated before the copy, so that running out of memory leaves the earlier copy and its
    // size as they were.
    std::unique_ptr<CopySize> pair(new (std::nothrow) CopySize);
    if (!pair) return 0;
    // A size that cannot be fitted keeps the previous copy.
    if (!FitAspectSize(TextureSize(), copied, *pair)) return 0;
    const gpu::Rect source{0, 0, copied.width, copied.height};
    const gpu::Rect dest{0, 0, pair->width, pair->height};
    if (!CopyFromBackBuffer(&source, &dest, nullptr, filter)) {
        // A failed copy shows nothing until a later one succeeds.
        copiedSize.reset();
        return 0;
    }
    // Taken over only after the copy succeeded, so the size matches the pixels in the texture.
    copiedSize = std::move(pair);
    return 1;
}

int CBackBufferCopy::Draw(CopySize box, int32_t x, int32_t y) {
    if (!texture || !copiedSize) return 0;
    CopySize fitted;
    if (!FitAspectSize(box, *copiedSize, fitted)) return 0;
    // A box 200 wide with a fitted width of 134 puts 33 pixels on either side.
    const int32_t left = x + (box.width - fitted.width) / 2;
    const int32_t top = y + (box.height - fitted.height) / 2;
    const gpu::Rect source{0, 0, copiedSize->width, copiedSize->height};
    const gpu::Rect dest{left, top, left + fitted.width, top + fitted.height};
    return CopyToBackBuffer(&source, &dest, nullptr, filter);
}

// copiedSize stays, but Refresh and Draw test the texture first and so do nothing after this.
void CBackBufferCopy::ReleaseTexture() {
    surface.reset();
    texture.reset();
}

void CBackBufferCopy::Release() {
    ReleaseTexture();
    copiedSize.reset();
    CRenderTarget::Release();
}
