/*
 * Turns the zoom slider's step, which is kept in the control table itself, into a zoom factor,
 * hands that to the game state to clamp, and passes the clamped result on to the map view. The
 * display switches store a new value in the map view first and do their rebuilding only when the
 * value really changed. The rest answers ground level and material questions for structures,
 * recomputes minimap cells, and keeps the property list and speed slider in step with their state.
 * The map view, land, game state and window layer may each be absent, and the functions here test
 * for that before using them.
 */
#include "ui/ZoomSteps.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "world/CostTable.h"
#include "sim/GameClock.h"
#include "sim/GameSpeed.h"
#include "sim/PropertyGrid.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "world/BuildJob.h"
#include "world/Land.h"
#include "world/LandMinimap.h"
#include "world/WorldGrid.h"

#include <algorithm>

float ZoomFactor = 1.0f;

namespace {

// Each slope spreads its range over 28 steps: 28/56 takes 0.5 off the factor, and 28/112 takes
// 0.25 off it.
constexpr float kOneOver56 = 1.0f / 56.0f;   // 0.017857144
constexpr float kOneOver112 = 1.0f / 112.0f; // 0.008928572
constexpr int kHighestCursorLevel = 11;
constexpr int kLastMapCell = 255;
constexpr int kMinimapMarginA = 2;
constexpr int kMinimapMarginB = 3;
constexpr int kMaterialRadius = 16;
// A structure's material is taken when fewer units than a yard cell holds
// remain outstanding.
constexpr int kMaterialOutstandingBelow = CBuildJob::kMostUnitsInCell;
// A marker scrolled into the property list sits this many rows down.
constexpr int kPropertyListScrollBack = 6;

// The need of a structure's material: the given one, else the cost table's.
int MaterialNeed(int category, int subtype, int required) {
    // Zero asks for the cost table's value. A negative need passes through, and both callers treat
    // it as nothing needed.
    return required != 0 ? required : GetCostMaterialNeed(category, subtype);
}

// Stores a switch of the map view; the view when it changed, else null.
CMapView* ChangeSwitch(int CMapView::*field, int on) {
    // Null stands for both no view and no change, so callers can hang their rebuilding on the
    // result. The field already holds the new value when they do.
    CMapView* view = SingletonTable.mapView;
    if (!view || view->*field == on) return nullptr;
    view->*field = on;
    return view;
}

int ViewDirection() {
    const CMapView* view = SingletonTable.mapView;
    return view ? view->direction : 0;
}

void RefreshMinimapCells(const MapCellRect& r, int layers) {
    CLand* land = SingletonTable.land;
    if (land && r.width > 0 && r.height > 0) land->UpdateMinimapRect(r.x, r.y, r.width, r.height, layers);
}

} // namespace

// Both corners are inclusive. For example, x from 254 to 258 becomes 254 to 255 with width 2,
// while x from 256 to 258 ends up with x0 above x1 and gives the empty rectangle.
MapCellRect ClampCellsToMap(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, kLastMapCell);
    y1 = std::min(y1, kLastMapCell);
    if (x0 > x1 || y0 > y1) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The anchor is the footprint's highest cell. A 3 by 2 footprint at (10, 20) with margin 2 covers
// x 6 to 12 and y 17 to 22, so 7 by 6 cells. A footprint size below 1 counts as one cell, so the
// anchor stays covered.
MapCellRect StructureCellsAround(int category, int subtype, int direction, int x, int y, int margin) {
    int w = 0, h = 0;
    GetStructureFootprint(direction, category, subtype, w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    return ClampCellsToMap(x - w + 1 - margin, y - h + 1 - margin, x + margin, y + margin);
}

int32_t& ZoomStep() { return UiControlTable[kControlZoomSlider].y; }

// Neighbouring slopes meet at their borders, so the factor never jumps: step 14 gives 1.25, 28
// gives 1.0, 42 gives 0.75, 56 gives 0.5 and 70 gives 0.375.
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
    // Clamping comes first because an out-of-range step would turn into factor 1.0 instead of the
    // nearest allowed zoom. ZoomFactor is updated even when there is no game state.
    ClampZoomSlider();
    ZoomFactor = ZoomForStep(ZoomStep());
    GameStateView* gs = CurrentGameState();
    if (!gs) return false;
    gs->RestoreZoom(ZoomFactor, false);
    (void)gs->ClampZoom();
    return true;
}

} // namespace

void ApplyZoomStep() {
    if (!TakeZoomStep()) return;
    // Reads the zoom back from the game state rather than using ZoomFactor, because the game state
    // may have clamped it.
    if (CMapView* view = SingletonTable.mapView) view->SetZoom(CurrentGameState()->Zoom());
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

void SetLevelDisplay(int on) {
    if (CMapView* view = ChangeSwitch(&CMapView::levelDisplay, on)) {
        view->UpdatePalette(1);
        view->UpdateDrawFlags();
        view->BuildTileBuffer();
        view->RefreshView();
    }
}

void SetGridSwitch(int on) {
    // Turning the grid off leaves the palette as it is.
    if (CMapView* view = ChangeSwitch(&CMapView::gridLines, on); view && on == 1) view->UpdatePalette(1);
}

void SetOutlineSwitch(int on) {
    // With the grid off only the value is stored; the palette catches up when SetGridSwitch turns
    // the grid on.
    if (CMapView* view = ChangeSwitch(&CMapView::cutFaceColoursOn, on); view && view->gridLines == 1)
        view->UpdatePalette(1);
}

void SetTintSwitch(int on) {
    if (CMapView* view = ChangeSwitch(&CMapView::selectionTint, on); view && on == 1) view->UpdatePalette(1);
}

void SetGroundTextureSwitch(int on) {
    if (ChangeSwitch(&CMapView::landTexturesOn, on) && on == 0) {
        if (CLand* land = SingletonTable.land) land->ReleaseTextures();
    }
}

void SetViewLimitSwitchA(int on) {
    if (CMapView* view = ChangeSwitch(&CMapView::waterShown, on)) {
        view->UpdateDrawFlags();
        view->RefreshView();
    }
}

void SetViewLimitSwitchB(int on) {
    if (CMapView* view = ChangeSwitch(&CMapView::waterTranslucent, on)) {
        view->UpdateDrawFlags();
        view->RefreshView();
    }
}

void SetTileMaskSwitch(int on) {
    if (CMapView* view = ChangeSwitch(&CMapView::levelCutOn, on); view && on != 0) view->BuildTileBuffer();
}

// The ground level replaces the given level even when it is lower: level 5 over ground 3 gives 3,
// where RaiseToGroundLevel keeps 5. Without land the given level is only capped.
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
        // The height step is looked up by world cell, so the view cell is turned back first; the
        // mask keeps the table index within 0 to 3.
        ViewTransformTable[std::size_t(direction & 3)](x, y, wx, wy);
        return std::max(0, land->GetCellHeightStep(wx, wy) - 1);
    }
    // A flat cell gives 0 for ground up to 11 and 11 for anything higher.
    return land->GetGroundLevelRotated(direction, x, y) > kHighestCursorLevel ? kHighestCursorLevel : 0;
}

void RefreshMinimapAroundA(int category, int subtype, int direction, int x, int y) {
    RefreshMinimapCells(StructureCellsAround(category, subtype, direction, x, y, kMinimapMarginA), kMinimapStructures);
}

void RefreshMinimapAroundB(int category, int subtype, int direction, int x, int y) {
    RefreshMinimapCells(StructureCellsAround(category, subtype, direction, x, y, kMinimapMarginB), kMinimapTrack);
}

void RefreshMinimapRect(int x, int width, int y, int height) {
    // Width and height become inclusive corners: x 10 with width 4 covers 10 to 13, and a width of
    // 0 gives an empty rectangle that refreshes nothing.
    RefreshMinimapCells(ClampCellsToMap(x, y, x + width - 1, y + height - 1), kMinimapTrack);
}

int HasMaterialSupply(int category, int subtype, int x, int y, int level, int required) {
    const int need = MaterialNeed(category, subtype, required);
    if (need <= 0) return 1;
    return SumGridValueAround(kMaterialFromYards, need, x, y, level, kMaterialRadius) >= need ? 1 : 0;
}

int DrawMaterialSupply(int category, int subtype, int required, int x, int y, int level) {
    const int need = MaterialNeed(category, subtype, required);
    if (need <= 0) return 1;
    CBuildJob job;
    job.mode = CBuildJob::kTake;
    job.filter = kMaterialFromYards;
    // The total is what the yards hold, not the need, so the result says whether the found units
    // were taken; HasMaterialSupply is the test for a shortage.
    job.total = uint16_t(SumGridValueAround(kMaterialFromYards, need, x, y, level, kMaterialRadius));
    job.period = 0;
    job.x = int16_t(x);
    job.y = int16_t(y);
    job.level = int16_t(level);
    // A site step's single-unit flag must not cut this job to one unit.
    BuildJobStepFlag = 0;
    (void)job.Advance();
    BuildJobStepFlag = 0;
    // With a total of 50, a progress of 43 leaves 7 and gives 1, while 42 leaves 8 and gives 0.
    return job.total - job.progress < kMaterialOutstandingBelow ? 1 : 0;
}

void ScrollPropertyListToMarker() {
    int32_t& scroll = UiControlTable[std::size_t(ListScrollBarOf(ListId::PropertyList).thumb)].scrollPos;
    const int marker = SelectedPropertyMarker();
    // A marker already in view leaves the list still. Otherwise marker 20 scrolls to row 14, and
    // marker 4 scrolls to row 0.
    if (marker >= scroll && marker < scroll + ListVisibleRows) return;
    // The thumb's update keeps the upper end; the list never starts above
    // its first row.
    scroll = std::max(marker - kPropertyListScrollBack, 0);
    UpdateScrollThumbStockListA();
}

namespace {

// The speed control shows the clock's speed setting.
class SpeedControlView final : public GameSpeedView {
public:
    SpeedControlView() { SetGameSpeedView(this); }
    // Unregisters on destruction so the clock keeps no pointer to a dead view. Copying is deleted
    // because a destroyed copy would unregister the original.
    ~SpeedControlView() override { SetGameSpeedView(nullptr); }
    SpeedControlView(const SpeedControlView&) = delete;
    SpeedControlView& operator=(const SpeedControlView&) = delete;
    void ShowSpeedSetting(int32_t setting) override { UiControlTable[kControlSpeedSlider].x = setting; }
};
SpeedControlView g_speedControlView;

} // namespace

int ApplySpeedSlider() {
    int32_t& speed = UiControlTable[kControlSpeedSlider].x;
    // Clamps through the reference, so the slider's stored position is corrected along with the
    // speed.
    speed = std::clamp(speed, 0, kSpeedSettingMax);
    SetGameSpeedSetting(speed);
    const int paused = IsGamePausedByWindow();
    // The pause flag is only ever cleared here; while a window still pauses the game it keeps its
    // value.
    if (paused == 0) PlayState.pauseFlag = 0;
    return paused;
}

void ReleaseUiTextures() {
    if (CWindowLayer* layer = SingletonTable.windowLayer) layer->ReleaseAllUiTextures();
}
