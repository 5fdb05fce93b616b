// One picture of the map: CMapView::Draw runs the passes in a fixed order
// over the active view record; Update draws the map window with its own zoom
// and follow mode; the cloud layer is drawn over the main view.
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/MapView.h"
#include "mapview/MapViewLayerSeams.h"
#include "transport/CarRender.h"
#include "transport/PointsSchedule.h"
#include "world/CloudLayer.h"
#include "world/TileRenderer.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Weather.h"
#include "transport/TrainFleet.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>

FollowPosition WindowFollowPosition;

namespace {

// The blinking alpha climbs by one a frame at first, then swings between
// 255 and 0 in steps of this size.
constexpr int kBlinkSwing = 16;

// Clouds fade with the zoom: 1/(0.8 × zoom), held to this range.
constexpr float kCloudFadeZoom = 0.8f;
constexpr float kCloudFadeMin = 0.2f;
constexpr float kCloudFadeMax = 1.0f;
// The rectangle corners (0, 0), (w, 0), (0, h), (w, h) in the order each
// view direction takes them, and the shift of the first one.
constexpr int kCloudCornerOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
constexpr int kCloudShift[4][2] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 0}};
// A cloud's corners project like cell corners, 26 to the right of the box.
constexpr int kCloudProjectX = 26;
constexpr float kCloudU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kCloudV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kQuadWhite = 0x00FFFFFFu;

MapFramePassObserver& PassObserver() {
    static MapFramePassObserver observer;
    return observer;
}

// Tells the observer (if any) where a step begins and ends.
class PassScope {
public:
    explicit PassScope(MapFramePass pass) : pass_(pass) { Notify(true); }
    ~PassScope() { Notify(false); }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    void Notify(bool begin) const {
        if (const MapFramePassObserver& observer = PassObserver()) observer(pass_, begin);
    }
    MapFramePass pass_;
};

// The tile box origin of a world cell seen in a view direction.
void WorldCellOrigin(int direction, int wx, int wy, float& x, float& y) {
    int vx = 0, vy = 0;
    InverseViewTransformTable[size_t(Mod4(direction))](wx, wy, vx, vy);
    x = float(kProjectXPerX * vx - kProjectXPerY * vy + kTileBoxOriginX);
    y = float(kProjectYPerX * vx + kProjectYPerY * vy);
}

// Has the device leave out the draws into its back buffer for the scope,
// and puts the setting back.
class DroppedScreenDraws {
public:
    DroppedScreenDraws(gpu::Device* device, bool drop) : device_(drop ? device : nullptr) {
        if (!device_) return;
        before_ = device_->BackBufferDrawsDropped();
        device_->SetBackBufferDrawsDropped(true);
    }
    ~DroppedScreenDraws() {
        if (device_) device_->SetBackBufferDrawsDropped(before_);
    }
    DroppedScreenDraws(const DroppedScreenDraws&) = delete;
    DroppedScreenDraws& operator=(const DroppedScreenDraws&) = delete;

private:
    gpu::Device* device_;
    bool before_ = false;
};

} // namespace

void SetMapFramePassObserver(MapFramePassObserver observer) { PassObserver() = std::move(observer); }

void CMapView::Draw(MapFrameSight sight) {
    const bool seen = sight == MapFrameSight::Seen;
    tile.zoom = zoom;
    tile.detail = detailLayer;
    const bool main = MainRecordActive();
    // The seasonal palette's last blend step goes into the textures before
    // the land and the structures are drawn with them.
    if (CPaletteSet* palettes = SingletonTable.paletteSet; palettes && seen) palettes->MakeTexturesCurrent();
    gpu::Device* device = gfx_detail::ScreenDevice();
    // Drawing moves things (the blink, lit windows, crossings' marks and
    // lights, the ambient objects, the weather): a frame nobody looks at is
    // walked as any other, the tile pass building none of its pictures, and
    // its other draws into the screen left out by the device.
    DroppedScreenDraws dropped(device, !seen);
    struct UnseenScope {
        bool& flag;
        bool before;
        ~UnseenScope() { flag = before; }
    } unseenScope{unseenFrame, unseenFrame};
    unseenFrame = !seen;
    gpu::Viewport savedViewport{};
    const bool restoreViewport = device && gpu::Succeeded(device->GetViewport(savedViewport));
    if (device) {
        const MapViewport& v = activeView->viewport;
        const gpu::Viewport viewport{uint32_t(std::max(v.x, 0)), uint32_t(std::max(v.y, 0)),
            uint32_t(std::max(v.width, 0)), uint32_t(std::max(v.height, 0)), v.minZ, v.maxZ};
        // A viewport the device refuses leaves the previous one: the frame
        // is drawn into that instead.
        (void)device->SetViewport(viewport);
        (void)device->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    }
    {
        PassScope scope(MapFramePass::Background);
        if (main) {
            blinkAlpha += blinkStep;
            if (blinkAlpha > 255) {
                blinkAlpha = 255;
                blinkStep = -kBlinkSwing;
            } else if (blinkAlpha < 0) {
                blinkAlpha = 0;
                blinkStep = kBlinkSwing;
            }
            UpdatePalette(0);
        } else {
            FillViewportBlack();
        }
    }
    if (CTileRenderer* renderer = SingletonTable.tileRenderer) {
        renderer->zoom = zoom;
        renderer->viewDirection = direction;
        renderer->viewOriginX = activeView->scrollX - activeView->viewport.x;
        renderer->viewOriginY = activeView->scrollY - activeView->viewport.y;
    }
    // A car rendered into its own target in the middle of the tile pass
    // would end the recorded batch of the frame drawn so far, which then is
    // rasterized whether or not anyone reads the frame: those cars are
    // rendered first.
    if (tilePass || objectsOnlyPass) PrepareTilePassCars();
    if (structurePass) {
        PassScope scope(MapFramePass::Structures);
        DrawStructurePass();
    }
    if (tilePass) {
        if (waterPass) {
            PassScope scope(MapFramePass::Water);
            DrawWaterPass();
        }
        PassScope scope(MapFramePass::Tiles);
        DrawTilePass();
    } else if (objectsOnlyPass) {
        PassScope scope(MapFramePass::Tiles);
        objectsOnlyRunning = 1;
        DrawTilePass();
        objectsOnlyRunning = 0;
    }
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->ForgetPreparedCars();
    if (device) {
        // Fixed states in range: the device cannot refuse them.
        (void)device->SetFVF(kTileVertexFvf);
        (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    }
    {
        PassScope scope(MapFramePass::MapEdges);
        const MapCellRange& g = *activeRange;
        if (g.cutX == g.maxX) DrawMapEdgeA();
        if (g.cutY == g.maxY) DrawMapEdgeB();
    }
    if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) {
        PassScope scope(MapFramePass::AmbientObjects);
        ambient->Draw();
    }
    if (main && !OptionValue(OptionId::HeightDisplay) && !OptionValue(OptionId::CutAwayView)) {
        {
            PassScope scope(MapFramePass::Weather);
            UpdateTimedEvent();
            DrawWeatherParticles();
        }
        if (cloudsOn) {
            PassScope scope(MapFramePass::Clouds);
            DrawClouds();
        }
    }
    if (restoreViewport) (void)device->SetViewport(savedViewport);
}

void CMapView::DrawCellMarker(int x, int y, int cellLevel) const {
    if (!OnMap(x, y)) return;
    int viewX = 0, viewY = 0;
    InverseViewTransformTable[size_t(Mod4(direction))](x, y, viewX, viewY);
    int mapX = 0, mapY = 0;
    CellToMapPixel(viewX, viewY, cellLevel, *this, direction, mapX, mapY);
    float screenX = 0.0f, screenY = 0.0f;
    ViewToScreen(float(mapX), float(mapY), screenX, screenY);
    DrawMarkerTriangle(DownArrowShape(screenX, screenY), kSelectionMarkerColour);
}

void CMapView::FillViewportBlack() {
    const MapViewport& v = activeView->viewport;
    DrawScreenQuadFilled(float(v.x), float(v.y), 0.0f, float(v.width), float(v.height), kOpaqueBlack);
}

namespace {

// What the drawing reads of a cloud of the land's layer: its progress is the
// distance travelled along its path, its alpha the current opacity against
// the maximum.
MapViewCloud ToMapViewCloud(const CloudRecord& c) {
    MapViewCloud cloud;
    cloud.kind = c.kind;
    cloud.width = c.width;
    cloud.height = c.depth;
    cloud.startX = c.startX;
    cloud.startY = c.startY;
    cloud.endX = c.endX;
    cloud.endY = c.endY;
    cloud.positionScale = c.scale;
    cloud.elapsed = c.travelled;
    cloud.duration = c.pathLength;
    cloud.startAngle = c.startAngle;
    cloud.endAngle = c.endAngle;
    cloud.fade1 = c.opacity;
    cloud.fade2 = c.maxOpacity;
    return cloud;
}

} // namespace

void CMapView::DrawClouds() {
    if (!land || land->clouds.Count() == 0) return;
    frameClouds.clear();
    for (const CloudRecord& c : land->clouds.Clouds()) frameClouds.push_back(ToMapViewCloud(c));
    DrawCloudQuads(*this, frameClouds, land->clouds.Textures());
}

CloudQuad ComputeCloudQuad(const CMapView& view, const MapViewCloud& cloud) {
    CloudQuad quad;
    const float zoom = view.zoom;
    const float fade =
        zoom > 0.0f ? std::clamp(1.0f / (kCloudFadeZoom * zoom), kCloudFadeMin, kCloudFadeMax) : kCloudFadeMax;
    quad.alpha = TruncToInt(float(cloud.fade1) * fade * float(cloud.fade2) / 255.0f);

    const int d = Mod4(view.direction);
    const float w = float(cloud.width), h = float(cloud.height);
    const float rectX[4] = {0.0f, w, 0.0f, w};
    const float rectY[4] = {0.0f, 0.0f, h, h};
    float cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        const int corner = kCloudCornerOrder[d][i];
        cx[i] = float(kProjectXPerX) * rectX[corner] - float(kProjectXPerY) * rectY[corner] + float(kCloudProjectX);
        cy[i] = float(kProjectYPerX) * rectX[corner] + float(kProjectYPerY) * rectY[corner];
    }

    // The turn about the midpoint of corners 0 and 3, stretched to keep the
    // projected rectangle's proportions.
    const float theta = cloud.duration != 0.0f
        ? cloud.startAngle + (cloud.endAngle - cloud.startAngle) * cloud.elapsed / cloud.duration
        : cloud.startAngle;
    const float mx = (cx[0] + cx[3]) * 0.5f, my = (cy[0] + cy[3]) * 0.5f;
    const float d1 = std::hypot(cx[0] - cx[3], cy[0] - cy[3]);
    const float d2 = std::hypot(cx[1] - cx[2], cy[1] - cy[2]);
    const float c = std::cos(theta), s = std::sin(theta);
    float rx[4], ry[4];
    for (int i = 0; i < 4; ++i) {
        const bool diagonal03 = i == 0 || i == 3;
        const float num = diagonal03 ? d2 : d1, den = diagonal03 ? d1 : d2;
        // A flat rectangle (no width or height) has no proportions to keep.
        const float k = den != 0.0f ? num / den : 1.0f;
        const float dx = cx[i] - mx, dy = cy[i] - my;
        rx[i] = mx + dx * c - k * dy * s;
        ry[i] = my + k * k * dx * s + dy * c;
    }

    // The reference point: the start position's tile box, moved toward the
    // end position's by the elapsed part of the duration.
    const float scale = cloud.positionScale;
    float sx = 0.0f, sy = 0.0f, ex = 0.0f, ey = 0.0f;
    WorldCellOrigin(d, TruncToInt(float(cloud.startX) * scale), TruncToInt(float(cloud.startY) * scale), sx, sy);
    WorldCellOrigin(d, TruncToInt(float(cloud.endX) * scale), TruncToInt(float(cloud.endY) * scale), ex, ey);
    float refX = sx, refY = sy;
    if (cloud.duration != 0.0f) {
        const float t = cloud.elapsed / cloud.duration;
        refX += (ex - sx) * t;
        refY += (ey - sy) * t;
    }

    // The layer scrolls at 1/scale of the map's speed.
    const int first = kCloudCornerOrder[d][0];
    const float x0 = rectX[first] + float(kCloudShift[d][0]);
    const float y0 = rectY[first] + float(kCloudShift[d][1]);
    const float px = float(kProjectXPerY) * y0 - float(kProjectXPerX) * x0;
    const float py = -float(kProjectYPerY) * y0 - float(kProjectYPerX) * x0;
    const int mapW = TruncToInt(kMapPixelWidth * zoom), mapH = TruncToInt(kMapPixelHeight * zoom);
    const float invZoom = zoom != 0.0f ? 1.0f / zoom : 0.0f;
    const int offX = TruncToInt((float(mapW) - float(mapW) / scale) * 0.5f * invZoom);
    const int offY = TruncToInt((float(mapH) - float(mapH) / scale) * 0.5f * invZoom);
    const MapViewRecord& r = *view.activeView;
    const float baseX = (refX + px - float(offX)) * zoom - float(r.scrollX) / scale + float(r.viewport.x);
    const float baseY = (refY + py - float(offY)) * zoom - float(r.scrollY) / scale + float(r.viewport.y);
    for (size_t i = 0; i < 4; ++i) {
        quad.x[i] = baseX + zoom * rx[i];
        quad.y[i] = baseY + zoom * ry[i];
    }
    return quad;
}

void DrawCloudQuads(
    CMapView& view, std::span<const MapViewCloud> clouds, std::span<const gpu::TexturePtr, 3> textures) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device) return;
    // Fixed states in range: the device cannot refuse them.
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)device->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
    (void)device->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    (void)device->SetFVF(kScreenVertexFvf);
    (void)device->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    const uint32_t tint = view.lastTint.value_or(0);
    for (const MapViewCloud& cloud : clouds) {
        const CloudQuad quad = ComputeCloudQuad(view, cloud);
        const uint32_t colour = TintColour((uint32_t(quad.alpha & 0xFF) << 24) | kQuadWhite, tint, false);
        std::array<ScreenVertex, 4> vertices{};
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = ScreenVertex{quad.x[i], quad.y[i], 0.0f, 1.0f, colour, kCloudU[i], kCloudV[i]};
        const bool known = cloud.kind >= 0 && cloud.kind < kCloudKinds;
        (void)device->SetTexture(0, known ? textures[size_t(cloud.kind)] : nullptr);
        gfx_detail::SubmitDraw(
            *device, gpu::PrimitiveType::TriangleStrip, 2, vertices.data(), 4, sizeof(ScreenVertex), nullptr, 0);
    }
    (void)device->SetRenderState(gpu::kRsAlphaBlendEnable, 0);
}

void CMapView::Update(int x, int y, int width, int height) {
    UseWindowRecord(x, y, width, height);
    SaveViewSettings();
    SeamSwitchToolOverlayOff();
    levelDisplay = 0;
    cutXOn = 0;
    cutYOn = 0;
    cursorHighlight = 0;
    selectionTint = 0;
    gridLines = 0;
    MapViewRecord& r = *activeView;
    if (windowScale > 0.0f) {
        zoom = windowScale;
        invZoom = 1.0f / zoom;
    }
    // The window's map size follows the zoom it draws at, its own or the
    // main view's: a record never zoomed would otherwise clamp every scroll
    // to the map's top-left corner.
    r.mapWidth = TruncToInt(kMapPixelWidth * zoom);
    r.mapHeight = TruncToInt(kMapPixelHeight * zoom);
    UpdateDrawFlags();
    const float hw = float(r.viewport.width) / 2.0f, hh = float(r.viewport.height) / 2.0f;
    auto followTo = [&](int px, int py) {
        WindowFollowPosition.x = (px + WindowFollowPosition.x) / 2;
        WindowFollowPosition.y = (py + WindowFollowPosition.y) / 2;
        ScrollTo(TruncToInt(float(WindowFollowPosition.x) * zoom - hw),
            TruncToInt(float(WindowFollowPosition.y) * zoom - hh));
    };
    CTileRenderer* renderer = SingletonTable.tileRenderer;
    bool fallBack = false;
    if (followMode == 1) {
        followTo(followPointX, followPointY);
    } else if (followMode == 2) {
        const CTrainFleet* fleet = SingletonTable.trainFleet;
        const int slot = followTrainSlot;
        int px = 0, py = 0;
        if (fleet && slot >= 0 && slot < CTrainFleet::kTrainSlots && fleet->IsSlotUsed(slot) && fleet->IsActive(slot) &&
            GetTrainFollowPoint(*fleet, slot, px, py)) {
            if (followLevelWithTrain) {
                levelDisplay = 1;
                const size_t s = size_t(slot);
                const size_t lead = std::min<size_t>(fleet->leadCar[s], fleet->cars[s].size() - 1);
                SetLevel(fleet->cars[s][lead].level, 1);
                objectsOnlyPass = 1;
                if (renderer) renderer->trainFollow = 1;
            }
            followTo(px, py);
        } else {
            fallBack = true;
        }
    } else {
        int vx = 0, vy = 0;
        InverseViewTransformTable[size_t(Mod4(direction))](followCellX, followCellY, vx, vy);
        CentreOnCell(-1, vx, vy);
    }
    if (fallBack) {
        // What the main view shows behind the window.
        const MapViewRecord& m = mainView;
        const float mainInvZoom = savedInvZoom;
        const int sx = TruncToInt((float(r.viewport.x - m.viewport.x + m.savedScrollX) + hw) * mainInvZoom * zoom - hw);
        const int sy = TruncToInt((float(r.viewport.y - m.viewport.y + m.savedScrollY) + hh) * mainInvZoom * zoom - hh);
        WindowFollowPosition = {sx, sy};
        ScrollTo(sx, sy);
    }
    Draw();
    if (followLevelWithTrain) {
        objectsOnlyPass = 0;
        if (renderer) renderer->trainFollow = 0;
    }
    RestoreViewSettings();
    UseMainRecord();
}
