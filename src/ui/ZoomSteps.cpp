#include "ui/ZoomSteps.h"

#include "app/GameState.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/CostTable.h"
#include "sim/GameClock.h"
#include "sim/PropertyGrid.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "world/BuildJob.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/WorldGrid.h"

#include <algorithm>

float ZoomFactor = 1.0f;

namespace {

constexpr float kOneOver56 = 1.0f / 56.0f;   // 0.017857144
constexpr float kOneOver112 = 1.0f / 112.0f; // 0.008928572
constexpr int kHighestCursorLevel = 11;
constexpr int kLastMapCell = 255;
constexpr int kMinimapMarginA = 2;
constexpr int kMinimapMarginB = 3;
constexpr int kMaterialRadius = 16;
constexpr int kSpeedSliderMax = 90;

int ViewDirection() {
    const CMapView* view = SingletonTable.mapView;
    return view ? view->direction : 0;
}

void RefreshMinimapCells(const MapCellRect& r, int layers) {
    CLand* land = SingletonTable.land;
    if (land && r.width > 0 && r.height > 0) land->UpdateMinimapRect(r.x, r.y, r.width, r.height, layers);
}

} // namespace

MapCellRect ClampCellsToMap(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kLastMapCell);
    y1 = std::min(y1, kLastMapCell);
    if (x0 > x1 || y0 > y1) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

MapCellRect StructureCellsAround(int category, int subtype, int direction, int x, int y, int margin) {
    int w = 0, h = 0;
    GetStructureFootprint(direction, category, subtype, w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    return ClampCellsToMap(x - w + 1 - margin, y - h + 1 - margin, x + margin, y + margin);
}

int32_t& ZoomStep() { return UiControlTable[kControlZoomSlider].y; }

float ZoomForStep(int step) {
    if (step < 0 || step > kZoomStepFarthestWide) return 1.0f;
    if (step < kZoomStepDefault) return 1.5f - float(step) * kOneOver56;
    if (step <= kZoomStepFarthest) return 1.0f - float(step - kZoomStepDefault) * kOneOver56;
    return 0.5f - float(step - kZoomStepFarthest) * kOneOver112;
}

void ClampZoomSlider() {
    const int lowest = OptionValue(OptionId::ZoomInBeyondOne) != 0 ? kZoomStepNearest : kZoomStepDefault;
    const int highest = OptionValue(OptionId::ZoomOutBelowHalf) != 0 ? kZoomStepFarthestWide : kZoomStepFarthest;
    int32_t& step = ZoomStep();
    step = std::max(step, lowest);
    step = std::min(step, highest);
}

namespace {

// The step's factor into the zoom; true when there is a game state.
bool TakeZoomStep() {
    ClampZoomSlider();
    ZoomFactor = ZoomForStep(ZoomStep());
    CGameState* gs = SingletonTable.gameState;
    if (!gs) return false;
    gs->zoom = ZoomFactor;
    (void)gs->ClampZoom();
    return true;
}

} // namespace

void ApplyZoomStep() {
    if (!TakeZoomStep()) return;
    if (CMapView* view = SingletonTable.mapView) view->SetZoom(SingletonTable.gameState->zoom);
}

void SetZoomStep(int step) {
    ZoomStep() = step;
    ApplyZoomStep();
}

void SetZoomStepQuiet(int step) {
    ZoomStep() = step;
    (void)TakeZoomStep();
    UiControlTable[kControlMapWindowZoom].y = kStartMapWindowZoom;
}

void SetDisplayedLevel(int level) {
    level = std::clamp(level, 0, kHighestCursorLevel);
    if (CMapView* view = SingletonTable.mapView) view->SetLevel(level, 1);
}

int GetGroundLevelCapped(int x, int y, int level) {
    const CLand* land = SingletonTable.land;
    if (land && land->GetCellByte3Rotated(ViewDirection(), x, y) == 0)
        level = land->GetGroundLevelRotated(ViewDirection(), x, y);
    return std::min(level, kHighestCursorLevel);
}

int RaiseToGroundLevel(int level, int x, int y) {
    const CLand* land = SingletonTable.land;
    if (land && land->GetCellByte3Rotated(ViewDirection(), x, y) == 0)
        level = std::max(level, land->GetGroundLevelRotated(ViewDirection(), x, y));
    return std::min(level, kHighestCursorLevel);
}

int GetCursorCellLevel(int x, int y) {
    const CLand* land = SingletonTable.land;
    if (!land) return 0;
    const int direction = ViewDirection();
    if (land->GetCellByte3Rotated(direction, x, y) != 0) {
        int wx = 0, wy = 0;
        ViewTransformTable[std::size_t(direction & 3)](x, y, wx, wy);
        return std::max(0, land->GetCellHeightStep(wx, wy) - 1);
    }
    return land->GetGroundLevelRotated(direction, x, y) > kHighestCursorLevel ? kHighestCursorLevel : 0;
}

void RefreshMinimapAroundA(int category, int subtype, int direction, int x, int y) {
    RefreshMinimapCells(StructureCellsAround(category, subtype, direction, x, y, kMinimapMarginA), kMinimapStructures);
}

void RefreshMinimapAroundB(int category, int subtype, int direction, int x, int y) {
    RefreshMinimapCells(StructureCellsAround(category, subtype, direction, x, y, kMinimapMarginB), kMinimapTrack);
}

void RefreshMinimapRect(int x, int width, int y, int height) {
    RefreshMinimapCells(ClampCellsToMap(x, y, x + width - 1, y + height - 1), kMinimapTrack);
}

int HasMaterialSupply(int category, int subtype, int x, int y, int level, int required) {
    const int need = required != 0 ? required : GetCostMaterialNeed(category, subtype);
    if (need <= 0) return 1;
    return SumGridValueAround(kMaterialFromYards, need, x, y, level, kMaterialRadius) >= need ? 1 : 0;
}

int ApplySpeedSlider() {
    int32_t& speed = UiControlTable[kControlSpeedSlider].x;
    speed = std::clamp(speed, 0, kSpeedSliderMax);
    const int paused = IsGamePausedByWindow();
    if (paused == 0) PlayState.pauseFlag = 0;
    return paused;
}

void ReleaseUiTextures() {
    if (CWindowLayer* layer = SingletonTable.windowLayer) layer->ReleaseAllUiTextures();
}
