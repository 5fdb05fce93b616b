#include "sim/FireworksShell.h"

#include "core/MapViewPlace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/SkinMesh.h"
#include "platform/gpux/Math2D.h"
#include "sim/Fireworks.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <numbers>

namespace {

// The off-screen camera looks down at the burst from 52 degrees above, far
// enough for the largest burst; the projection is orthographic, one unit of
// the model a pixel of the texture before the shell's scale.
constexpr float kCameraPitch = -52.0f;
constexpr float kCameraDistance = 200.0f;

// The burst cell starts beside the site and this many levels above it, then
// rises kFewestLevels plus up to kLevelSpread - 1 more.
constexpr int kBurstCellsBesideSite = 2;
constexpr int kBurstLevelsAboveSite = 1;
constexpr int kFewestLevels = 2;
constexpr int kLevelSpread = 3;
// The scale of the model: 2.0 to 4.0 in half steps.
constexpr float kSmallestScale = 2.0f;
constexpr float kScaleStep = 0.5f;
constexpr int kScaleSteps = 5;
// The wait before the burst: 64 to 128 steps.
constexpr int kShortestWait = 64;
constexpr int kWaitSpread = 65;

// The square can be seen when the box of a tile at one of its corners meets
// the view's visible rectangle.
constexpr float kSquareHalfReach = float(kShellTargetSide) / 2.0f;

} // namespace

CFireworksShell::CFireworksShell(CFireworks& fireworks) : owner(fireworks) {
    ResetState();
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    device = d3d ? d3d->device : nullptr;
    if (!device) return;
    model = std::make_unique<CSkinMesh>(device.get());
    // The burst ends when its animation reaches its end: a model without an
    // animation would never end, so it counts as failed.
    const bool modelLoaded =
        gpu::Succeeded(model->LoadByName(kFireworksModelName, kFireworksModelScale)) && model->animation;
    if (modelLoaded && view.CreateOrtho(kShellTargetSide, kShellTargetSide) &&
        target.Create(device, kShellTargetSide, kShellTargetSide, gpu::Format::A8R8G8B8)) {
        view.pitch = kCameraPitch;
        view.yaw = 0.0f;
        view.distance = kCameraDistance;
        view.UpdateCamera();
        ready = true;
        return;
    }
    model.reset();
    view.ReleaseResources();
    target.Release();
}

CFireworksShell::~CFireworksShell() = default;

void CFireworksShell::ResetState() {
    state = kShellIdle;
    colourIndex = 0;
    burstX = burstY = burstLevel = 0;
    burstPoints = {};
    siteNumber = 0;
    world = gpu::Matrix::Identity();
    scale = kSmallestScale;
    alpha = 0.0f;
    countdown = 0;
}

int CFireworksShell::Launch(const FireworksSite& site) {
    if (!ready) return 0;
    state = kShellWaiting;
    siteNumber = site.number;
    alpha = 0.0f;
    const auto& offset = FireworksOffsetTable[std::size_t(GameRandom() % kFireworksOffsetCount)];
    burstX = int16_t(site.x - kBurstCellsBesideSite + offset[0]);
    burstY = int16_t(site.y - kBurstCellsBesideSite + offset[1]);
    const int level = site.level + kBurstLevelsAboveSite + GameRandom() % kLevelSpread + kFewestLevels;
    burstLevel = int16_t(std::clamp(level, 0, CWorldGrid::kLevels - 1));
    if (const MapViewPlace* map = GameMapView())
        for (int d = 0; d < 4; ++d) {
            int vx = 0, vy = 0, px = 0, py = 0;
            InverseViewTransformTable[std::size_t(d)](burstX, burstY, vx, vy);
            map->CellMapPixel(vx, vy, burstLevel, d, px, py);
            burstPoints[std::size_t(d)] = FireworksPoint{float(px), float(py)};
        }
    scale = kSmallestScale + kScaleStep * float(GameRandom() % kScaleSteps);
    model->RestartAnimation();
    colourIndex = GameRandom() % kFireworksColourCount;
    countdown = GameRandom() % kWaitSpread + kShortestWait;
    return 1;
}

void CFireworksShell::Step(int n) {
    if (n == 0) {
        Render(0.0f);
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const bool last = i == n;
        if (state == kShellWaiting) {
            if (--countdown < 0) {
                countdown = 0;
                alpha = 1.0f;
                state = kShellPlaying;
            }
            if (last) Render(0.0f);
        } else if (state == kShellPlaying) {
            const double t = model->GetAnimationTime();
            if (t >= kShellBurstEnd) {
                owner.Deactivate(this);
                ResetState();
                return;
            }
            if (t > kShellFadeStart) alpha = float(1.0 - (t - kShellFadeStart) / kShellFadeStart);
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            // The frame's last step renders, advancing the burst twice as
            // far as the steps before it; an advance of a loaded animation
            // cannot fail.
            if (last)
                Render(kShellRenderAdvance);
            else
                (void)model->AdvanceAnimation(kShellStepAdvance);
        }
    }
}

void CFireworksShell::Render(float advance) {
    if (!ready || !view.BeginRender(target)) return;
    // Turned half a turn about the vertical and scaled by the shell's scale.
    world = gpux::MatrixRotationY(std::numbers::pi_v<float>);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) world.m[row][column] *= scale;
    CRenderView::BeginDraw(view, *model, world, advance);
    view.EndRender();
}

void CFireworksShell::Draw(const MapViewPlace& map, int direction) const {
    gpu::TexturePtr texture;
    if (!map.HasActiveRecord() || !target.GetTexture(&texture)) return;
    const FireworksPoint& p = burstPoints[std::size_t(direction & 3)];
    bool seen = false;
    for (float dx : {-kSquareHalfReach, kSquareHalfReach})
        for (float dy : {-kSquareHalfReach, kSquareHalfReach})
            seen = seen || map.TileBoxInView(int(p.x + dx), int(p.y + dy));
    if (!seen) return;
    float x = 0.0f, y = 0.0f;
    map.ViewToScreen(p.x, p.y, x, y);
    const float side = targetWidth * map.ViewZoom();
    const auto& rgb = FireworksColourTable[std::size_t(colourIndex)];
    const uint32_t colour = uint32_t(alpha * 255.0f) << 24 | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    // The quad sits at depth 1 and half a pixel up and left, as every
    // screen quad does.
    DrawScreenQuadTextured(colour, x - side / 2.0f, y - side / 2.0f, 1.0f, side, side, texture);
}
