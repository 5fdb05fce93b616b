#include "gfx/LoadingScreen.h"

#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Sizes are laid out for a window 1,600 pixels wide. Worked out in double so
// that u is exactly 1 at that width and the truncated viewport edges land on
// whole pixels.
constexpr double kUnitPerPixel = 0.000625;
// Radians per millisecond of the indicator's turn.
constexpr double kIndicatorTurn = -0.002;

std::function<uint32_t()>& ClockHook() {
    static std::function<uint32_t()> clock;
    return clock;
}

std::function<void(LoadingPanel, int, int)>& PanelHook() {
    static std::function<void(LoadingPanel, int, int)> hook;
    return hook;
}

// The system's millisecond count, wrapping like a 32-bit timer.
uint32_t SystemMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t LoadingClock() {
    const auto& clock = ClockHook();
    return clock ? clock() : SystemMilliseconds();
}

void DrawPanel(LoadingPanel panel, int x, int y) {
    if (const auto& hook = PanelHook()) {
        hook(panel, x, y);
        return;
    }
    GameStateView* state = CurrentGameState();
    if (!state) return;
    if (panel == LoadingPanel::Memory)
        state->DrawGeneralSystemInfo(x, y);
    else
        state->DrawSystemInfo(x, y);
}

} // namespace

const std::array<const char*, CLoadingScreen::kImageCount> CLoadingScreen::kImagePaths = {
    "Graphics\\nowload\\load01a.tga",
    "Graphics\\nowload\\load01b.tga",
    "Graphics\\nowload\\load01c.tga",
    "Graphics\\nowload\\load01d.tga",
    "Graphics\\nowload\\load01e.tga",
    "Graphics\\nowload\\load01f.tga",
    "Graphics\\nowload\\load02.tga",
    "Graphics\\nowload\\load03.tga",
};

void SetLoadingScreenClock(std::function<uint32_t()> clock) { ClockHook() = std::move(clock); }

void SetLoadingPanelHook(std::function<void(LoadingPanel, int, int)> hook) { PanelHook() = std::move(hook); }

CLoadingScreen::CLoadingScreen(CD3DDevice* device_) : device(device_) { TraceLifecycle("+CLoadingScreen"); }

CLoadingScreen::~CLoadingScreen() { TraceLifecycle("-CLoadingScreen"); }

int CLoadingScreen::Load() {
    const CD3DDevice* d3d = device ? device : SingletonTable.d3dDevice;
    const gpu::Format format = d3d ? d3d->GetTextureFormat() : gpu::Format::A8R8G8B8;
    for (int i = 0; i < kImageCount; ++i) {
        gpu::TexturePtr texture;
        const gpu::Result result =
            d3d ? d3d->LoadTexture(kImagePaths[size_t(i)], format, texture, nullptr, nullptr) : gpu::kErrInvalidCall;
        if (gpu::Failed(result) || !texture) {
            ReportTextureNotLoaded("loading", "loading picture", kImagePaths[size_t(i)], result);
            ReleaseImages();
            return 0;
        }
        images[size_t(i)] = std::move(texture);
    }
    return 1;
}

void CLoadingScreen::ReleaseImages() {
    for (gpu::TexturePtr& image : images) image.reset();
}

void CLoadingScreen::Draw(int flag) {
    const CD3DDevice* d3d = device ? device : SingletonTable.d3dDevice;
    gpu::Device* dev = d3d ? d3d->GetDevice() : nullptr;
    if (!dev) return;

    int width = 0, height = 0;
    d3d->GetClientSize(width, height);
    const float u = float(double(width) * kUnitPerPixel);
    const float cy = float(height) * 0.5f;
    const float cx = float(width) * 0.5f;

    // 1. Save the stage-0 filtering and addressing and the viewport.
    uint32_t magFilter = 0, minFilter = 0, addressU = 0, addressV = 0;
    // Reads of fixed, in-range state cannot fail.
    (void)dev->GetSamplerState(0, gpu::kSampMagFilter, magFilter);
    (void)dev->GetSamplerState(0, gpu::kSampMinFilter, minFilter);
    (void)dev->GetSamplerState(0, gpu::kSampAddressU, addressU);
    (void)dev->GetSamplerState(0, gpu::kSampAddressV, addressV);
    auto setFilters = [dev](uint32_t filter) {
        // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
        (void)dev->SetSamplerState(0, gpu::kSampMagFilter, filter);
        (void)dev->SetSamplerState(0, gpu::kSampMinFilter, filter);
    };
    setFilters(gpu::kTexfLinear);
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)dev->SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressClamp);
    (void)dev->SetSamplerState(0, gpu::kSampAddressV, gpu::kTaddressClamp);
    gpu::Viewport savedViewport;
    // Reads of fixed, in-range state cannot fail.
    (void)dev->GetViewport(savedViewport);

    // 2. Black background.
    DrawScreenQuadFilled(0.0f, 0.0f, 0.0f, float(width), float(height), kOpaqueBlack);

    // 3. The banner: six tiles, each overlapping the next by 3u.
    const float tile = 256.0f * u;
    for (int k = 0; k < kBannerTiles; ++k)
        DrawScreenQuadTextured(
            kWhite, 51.0f * u + float(k) * 253.0f * u, cy - tile, 0.0f, tile, tile, images[size_t(k)]);

    // 4-6. The text panels, unfiltered, each clipped by a viewport of its own.
    setFilters(gpu::kTexfNone);
    const float panelY = cy + 74.0f * u;
    gpu::Viewport panel = savedViewport;
    panel.x = uint32_t(51.0f * u);
    panel.y = uint32_t(panelY);
    panel.width = uint32_t((cx - 51.0f * u) * 0.95f);
    // The panel reaches cy below its top, which is past the bottom of the
    // window; a viewport must lie inside the target, so it ends there.
    const uint32_t below = panel.y < uint32_t(height) ? uint32_t(height) - panel.y : 0;
    panel.height = std::min(uint32_t(cy), below);
    // The panels are cut to the target above, so the device takes them.
    (void)dev->SetViewport(panel);
    DrawPanel(LoadingPanel::Memory, int(51.0f * u), int(panelY));
    panel.x = uint32_t(cx);
    (void)dev->SetViewport(panel);
    DrawPanel(LoadingPanel::SystemInfo, int(cx), int(panelY));

    // 7. Back to the full viewport, filtered.
    // The device's own viewport, read above, fits its target.
    (void)dev->SetViewport(savedViewport);
    setFilters(gpu::kTexfLinear);

    // 8. While loading: the turning indicator and the caption.
    if (flag) {
        const float angle = float(kIndicatorTurn * double(LoadingClock()));
        DrawScreenQuadRotated(kWhite, 49.0f * u, cy + 24.0f * u, 32.0f * u, 32.0f * u, 0.0f, angle, images[kIndicator]);
        DrawScreenQuadTextured(kWhite, 90.0f * u, cy + 25.0f * u, 0.0f, 256.0f * u, 64.0f * u, images[kCaption]);
    }

    // 9. Put the stage-0 filtering and addressing back.
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)dev->SetSamplerState(0, gpu::kSampMagFilter, magFilter);
    (void)dev->SetSamplerState(0, gpu::kSampMinFilter, minFilter);
    (void)dev->SetSamplerState(0, gpu::kSampAddressU, addressU);
    (void)dev->SetSamplerState(0, gpu::kSampAddressV, addressV);
}
