/*
 * Tracks where the isometric view looks and derives from it the cells to draw, each cell's corner
 * masks and shape code, and the tinted colours. A change of zoom, direction or scroll holds the
 * scroll on the map, lets UpdateCentreCell pull the centre back onto a cell, and ends in
 * RefreshView, which rebuilds the visible range, draw ranges, clip box and tile buffer. The
 * methods work through activeView, activeRange and activeBuffer, which UseWindowRecord and
 * UseMainRecord switch between the main view and the map window. Init leaves the zoom at 0, so
 * SetZoom has to follow before pixels can be mapped to cells.
 */
#include "mapview/MapView.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/InputDevices.h"
#include "gfx/PaletteState.h"
#include "platform/gpu/Argb.h"
#include "platform/gpu/Gpu.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// The reference point of view cell (x, y) at level 0 in map pixels at zoom 1:
// 38x − 25y + 6,400 = (256 − y)·25 + 38x, and 19x + 25(y + 1).
int ReferenceX(int x, int y) { return kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX + kCellReferenceX; }
// Cell (100, 50) has its reference point at (3,800 − 1,250 + 6,400, 1,900 + 25 · 51) = (8,950,
// 3,175).
int ReferenceY(int x, int y) { return kProjectYPerX * x + kProjectYPerY * y + kCellReferenceY; }
// MapPixelToCell inverts the level-0 projection without the reference
// point's vertical offset: (38x − 25y + 6,400, 19x + 25y) is cell (x, y).
constexpr int kCellOriginX = kTileBoxOriginX + kCellReferenceX;
// The determinant of the projection, 38 · 25 + 25 · 19: solving the two projection equations
// leaves x and y multiplied by it, so MapPixelToCell divides by it.
constexpr int kInverseDenominator = kProjectXPerX * kProjectYPerY + kProjectXPerY * kProjectYPerX; // 1,425

// What reaches into view from below the screen: the highest land (12 levels)
// and the tallest structures on it (6 levels more).
constexpr int kLandRiseBelowScreen = 12 * kLevelPixels;     // 396
constexpr int kStructureRiseBelowScreen = 6 * kLevelPixels; // 198
// A tile's extent past its box origin, for the cells that reach into view.
constexpr int kTileReachX = kTileBoxWidth + 1;  // 64
constexpr int kTileReachY = kTileBoxHeight + 1; // 45
// A turn keeps the cell two levels below the screen centre in place.
constexpr int kTurnPivotDrop = 2 * kLevelPixels; // 66

// The level colours at level 12 (red, green, blue), darker by 6 a level below.
constexpr int kLevelColourTop[3] = {250, 213, 107};
constexpr int kLevelColourStep = 6;
// The cut-face colours at quarter level 0; they brighten by up to 72.
constexpr int kCutFaceBase[3] = {130, 77, 3};
// The largest channel reaches 130 + 72 = 202, so the rise stays within a byte.
constexpr int kCutFaceRange = 72;

// The overlay colours' alphas: 65 % and 7 % of 255.
constexpr uint32_t kMarkerAlpha = 65 * 255 / 100;
// Integer division rounds the two alphas down, to 165 and 17.
constexpr uint32_t kFaintMarkerAlpha = 7 * 255 / 100;
// White and the selection colour leave the alpha byte clear because UpdatePaletteWithTint ors a
// marker alpha into it; the grid colour carries its own.
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kSelectionRgb = 0x00C0C0C8u;
constexpr uint32_t kGridColour = 0xFFE8CA29u;

// The map window's zoom range.
constexpr float kMinWindowScale = 0.25f;
constexpr float kMaxWindowScale = 2.0f;

// View corner k of a tile in view direction d is the world corner at offset
// kCornerRing[d + k] from the cell's corner 0 in the height array.
constexpr std::array<int, 7> kCornerRing = {kCornerOffsets[0], kCornerOffsets[1], kCornerOffsets[2], kCornerOffsets[3],
    kCornerOffsets[0], kCornerOffsets[1], kCornerOffsets[2]};
// Shape codes count corner heights (0 to 16 above the lowest corner) in base 17.
constexpr int kShapeBase = 17;

int ClampCell(int value) { return std::clamp(value, 0, kLastCell); }

// A scroll position held on the map: first not below 0, then not past the
// far edge (compared unsigned, as the view's sizes are), so a viewport wider
// than the map ends at the negative mapSize − size + 1.
int ClampScroll(int scroll, int size, int mapSize) {
    if (scroll < 0) scroll = 0;
    // The last visible pixel, scroll + size − 1, may be at most mapSize. With a map of 100 and a
    // viewport of 30, a scroll of 80 would end at 109 and is held to 71, which ends at 100.
    if (uint32_t(scroll) + uint32_t(size) - 1u > uint32_t(mapSize)) scroll = mapSize - size + 1;
    return scroll;
}

// Higher ground lies at a smaller y, so each level lifts the four corners by 33 pixels.
TileCornerSet CornersAtLevel(int level) {
    TileCornerSet set = TileCornerOffsets;
    for (TileCorner& c : set) c.y -= float(kLevelPixels * level);
    return set;
}

// Entry h is 1 when quarter level h reaches the given level: for level 3 the entries from 12 up,
// for level 0 all of them.
HeightMaskTable MaskTableFor(int level) {
    HeightMaskTable table{};
    for (size_t h = 0; h < table.size(); ++h) table[h] = int(h) / 4 >= level ? 1 : 0;
    return table;
}

// Corner k sets bit k, so corners 0 and 2 alone give 1 + 4 = 5. The heights index the table
// unchecked and must lie inside it.
int CornerMask(const HeightMaskTable& table, const uint8_t c[4]) {
    return table[c[0]] | table[c[1]] << 1 | table[c[2]] << 2 | table[c[3]] << 3;
}

// The tint of the palette's light colour in use; none (strength 0) before the
// palette state exists, which leaves every colour as it is.
uint32_t CurrentPaletteTint() {
    const CPaletteState* state = SingletonTable.paletteState;
    return state ? state->lightColour.tint : 0;
}

} // namespace

// The arrays have one entry per land cell of the whole map, in world order. BuildTileBuffer
// rewrites just the visible range, so entries outside it can hold values from an earlier view.
TileWorkBuffer::TileWorkBuffer()
    : levelMasks(kLandCellCount), nextLevelMasks(kLandCellCount), seaMasks(kLandCellCount), shapeCodes(kLandCellCount) {
}

// The top byte of the tint is its strength; the alpha of the result is that of the colour.
uint32_t TintColour(uint32_t colour, uint32_t tint, bool half) {
    int strength = int(tint >> 24);
    if (half) strength >>= 1;
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = int((colour >> shift) & 0xFF);
        const int t = int((tint >> shift) & 0xFF);
        // Channel 100 toward 200 at strength 128 gives 100 + (100 · 128 >> 8) = 150; at half
        // strength, 64, it gives 125.
        out |= uint32_t(c + (((t - c) * strength) >> 8)) << shift;
    }
    return out;
}

CMapView::CMapView() { TraceLifecycle("+CMapView"); }

CMapView::~CMapView() { TraceLifecycle("-CMapView"); }

int CMapView::Init(CLand* landIn) {
    land = landIn;
    for (int h = 0; h < kQuarterLevelColours; ++h) {
        // Quarter level 40 is level 10, two steps below the top, so its channels are 12 darker:
        // (238, 201, 95).
        const int below = kLevelColourStep * (kHighestLevel - std::min(h / 4, kHighestLevel));
        levelColours[size_t(h)] =
            gpu::Argb(255, kLevelColourTop[0] - below, kLevelColourTop[1] - below, kLevelColourTop[2] - below);
        // Quarter level 24 of 48 gives a rise of 36, so the colour (166, 113, 39).
        const int rise = std::min(h, kLandMaxHeight) * kCutFaceRange / kLandMaxHeight;
        cutFaceColours[size_t(h)] =
            gpu::Argb(255, kCutFaceBase[0] + rise, kCutFaceBase[1] + rise, kCutFaceBase[2] + rise);
    }
    seaLevel = kSeaLevel;
    seaCorners = CornersAtLevel(seaLevel);
    seaMaskTable = MaskTableFor(seaLevel);
    ApplyLevel(kInitialLevel);
    direction = 0;
    // A zoom of 0 makes the first SetZoom with a nonzero value get past its test for an unchanged
    // zoom and set the map size and scroll.
    zoom = 0.0f;
    invZoom = 0.0f;
    UpdateDrawFlags();
    BuildTileBuffer();
    // Forced, so the tinted tables are filled whatever tint was used last; it must follow the loop
    // that sets the untinted colours.
    UpdatePalette(1);
    blinkAlpha = 0;
    blinkStep = 1;
    groundBrightness = MakeGroundBrightness();
    groundAlpha = MakeGroundAlpha();
    waterBrightness = MakeWaterBrightness(kWaterBrightnessPreset);
    waterBlue = MakeWaterBlue(kWaterBluePreset);
    cliffBrightness = MakeCliffBrightness();
    tile.land = land;
    tile.view = this;
    // The vertices are given in screen pixels, already projected, so their rhw stays 1.
    for (TileVertex& v : tile.vertices) v.rhw = 1.0f;
    return 1;
}

// Changes only the level and its corner and mask tables; the draw flags, ranges and tile buffer
// are left to the caller. At the highest level the next level is the same one, so both sets of
// tables are equal.
void CMapView::ApplyLevel(int value) {
    level = std::clamp(value, 0, kHighestLevel);
    const int next = std::min(level + 1, kHighestLevel);
    levelCorners = CornersAtLevel(level);
    nextLevelCorners = CornersAtLevel(next);
    levelMaskTable = MaskTableFor(level);
    nextLevelMaskTable = MaskTableFor(next);
}

// The centre is kept in map pixels at zoom 1, which lets SetZoom place it again at another zoom.
// It depends on scroll, viewport and invZoom, so those must be set first.
void CMapView::RecomputeCentres() {
    MapViewRecord& r = *activeView;
    r.centreX = TruncToInt((float(r.viewport.width) / 2.0f + float(r.scrollX)) * invZoom);
    r.centreY = TruncToInt((float(r.viewport.height) / 2.0f + float(r.scrollY)) * invZoom);
}

void CMapView::RepickPointer() {
    // Without input devices the pointer position stored last is picked again.
    if (const CInputDevices* input = SingletonTable.inputDevices) {
        pointerX = input->cursorClient.x;
        pointerY = input->cursorClient.y;
    }
    hoverScreenX = -1;
    hoverScreenY = -1;
    SetCursorFromScreen(pointerX, pointerY);
    SetHoverCell(pointerX, pointerY);
}

void CMapView::SetZoom(float value) {
    if (value == zoom) return;
    MapViewRecord& r = *activeView;
    const float halfWidth = float(r.viewport.width) / 2.0f;
    const float halfHeight = float(r.viewport.height) / 2.0f;
    zoom = value;
    invZoom = value != 0.0f ? 1.0f / value : 0.0f;
    r.mapWidth = TruncToInt(kMapPixelWidth * value);
    r.mapHeight = TruncToInt(kMapPixelHeight * value);
    // With a viewport 800 wide, a centre of 1,400 at zoom 0.5 gives a scroll of 700 − 400 = 300.
    const int scrollX = TruncToInt(float(r.centreX) * value - halfWidth);
    const int scrollY = TruncToInt(float(r.centreY) * value - halfHeight);
    r.scrollX = ClampScroll(scrollX, r.viewport.width, r.mapWidth);
    r.scrollY = ClampScroll(scrollY, r.viewport.height, r.mapHeight);
    // The centre is recomputed only when the clamp moved the scroll. Otherwise it keeps its exact
    // value, so repeated zooming does not add up rounding errors from the scroll.
    if (r.scrollX != scrollX) r.centreX = TruncToInt((halfWidth + float(r.scrollX)) * invZoom);
    if (r.scrollY != scrollY) r.centreY = TruncToInt((halfHeight + float(r.scrollY)) * invZoom);
    UpdateCentreCell();
    RefreshView();
    if (MainRecordActive()) RepickPointer();
}

// The map is a slanted shape inside its bounding rectangle, so even a clamped scroll can leave the
// screen centre off every cell. In that case the view moves to the reference point of the nearest
// cell by clamping, and the centre cell is read again.
void CMapView::UpdateCentreCell() {
    MapViewRecord& r = *activeView;
    MapCellRange& g = *activeRange;
    const int w = r.viewport.width, h = r.viewport.height;
    MapPixelToCell(float(r.scrollX) + float(w / 2), float(r.scrollY) + float(h / 2), g.centreCellX, g.centreCellY);
    const int x = ClampCell(g.centreCellX), y = ClampCell(g.centreCellY);
    if (x == g.centreCellX && y == g.centreCellY) return;
    r.scrollX =
        ClampScroll(TruncToInt(float(TruncToInt(float(ReferenceX(x, y)) * zoom)) - float(w) / 2.0f), w, r.mapWidth);
    r.scrollY =
        ClampScroll(TruncToInt(float(TruncToInt(float(ReferenceY(x, y)) * zoom)) - float(h) / 2.0f), h, r.mapHeight);
    RecomputeCentres();
    MapPixelToCell(float(r.scrollX) + float(w / 2), float(r.scrollY) + float(h / 2), g.centreCellX, g.centreCellY);
    // ClampScroll may have stopped the move short of that cell, so the result is clamped once
    // more.
    g.centreCellX = ClampCell(g.centreCellX);
    g.centreCellY = ClampCell(g.centreCellY);
}

void CMapView::RefreshView() {
    MapViewRecord& r = *activeView;
    MapCellRange& g = *activeRange;
    const int w = r.viewport.width, h = r.viewport.height;
    const int left = r.scrollX, top = r.scrollY;
    const int right = r.scrollX + w;
    // Reaches 198 + 396 = 594 zoomed pixels past the viewport, so cells whose base lies below the
    // screen are listed when their height brings them into it.
    const int bottom = r.scrollY + h + TruncToInt(float(kStructureRiseBelowScreen) * zoom) +
        TruncToInt(float(kLandRiseBelowScreen) * zoom);
    // The old cut has to go before the range is rebuilt, because BuildDrawRanges takes a cut equal
    // to the range's maximum as still in force.
    g.cutX = MapCellRange::kNoCut;
    g.cutY = MapCellRange::kNoCut;
    GetVisibleCells(top, bottom, left, right, g.minX, g.minY, g.maxX, g.maxY);
    if (cutXOn || cutYOn) {
        int cx = 0, cy = 0;
        MapPixelToCell(
            float(r.scrollX + w / 2 + TruncToInt(float(kTileReachX) * zoom)), float(r.scrollY + 4 * h / 5), cx, cy);
        // The cut also becomes the end of the range, so no cell beyond it is listed.
        if (cutXOn) g.cutX = g.maxX = ClampCell(cx);
        if (cutYOn) g.cutY = g.maxY = ClampCell(cy);
    }
    BuildDrawRanges();
    r.clipLeft = TruncToInt(float(r.scrollX) * invZoom);
    r.clipTop = TruncToInt(float(r.scrollY) * invZoom);
    r.clipRight = TruncToInt(float(r.scrollX + w) * invZoom);
    // The clip edges are in pixels at zoom 1, so the rise is added unscaled here, unlike in the
    // bottom edge above.
    r.clipBottom = TruncToInt(float(r.scrollY + h) * invZoom) + kLandRiseBelowScreen + kStructureRiseBelowScreen;
    BuildTileBuffer();
}

void CMapView::GetVisibleCells(
    int top, int bottom, int left, int right, int& minX, int& minY, int& maxX, int& maxY) const {
    int unused = 0;
    // Cell x grows to the right and downward, cell y to the left and downward. Each screen corner
    // therefore fixes one bound: top left the least x, top right the least y, bottom left the
    // greatest y, bottom right the greatest x.
    MapPixelToCell(float(left), float(top), minX, unused);
    MapPixelToCell(float(right + 1), float(top), unused, minY);
    MapPixelToCell(float(left), float(bottom + 1 + TruncToInt(float(kTileReachY) * zoom)), unused, maxY);
    MapPixelToCell(float(right + 1 + TruncToInt(float(kTileReachX) * zoom)), float(bottom + 1), maxX, unused);
    minX = ClampCell(minX);
    minY = ClampCell(minY);
    maxX = ClampCell(maxX);
    maxY = ClampCell(maxY);
}

// With rx = 38x − 25y and uy = 19x + 25y, a comes to 1,425x and b to 1,425y. The reference point
// (8,950, 3,175) of cell (100, 50) gives about 100.4 and 50.7, so it reads back as its own cell.
// The result is not clamped and may lie off the map.
void CMapView::MapPixelToCell(float x, float y, int& cellX, int& cellY) const {
    // A view without a zoom has no zoomed pixels: every point reads as 0.
    const float ux = zoom != 0.0f ? x / zoom : 0.0f;
    const float uy = zoom != 0.0f ? y / zoom : 0.0f;
    const float rx = ux - float(kCellOriginX);
    const float a = (rx + uy) * float(kProjectYPerY);
    const float b = float(kProjectXPerX) * uy - float(kProjectYPerX) * rx;
    // Truncation rounds toward 0, so a negative value takes one off more: −0.5 becomes cell −1 and
    // not 0, which would count as on the map.
    cellX = TruncToInt(a / float(kInverseDenominator)) - (a < 0.0f ? 1 : 0);
    cellY = TruncToInt(b / float(kInverseDenominator)) - (b < 0.0f ? 1 : 0);
}

// Takes map pixels at zoom 1: x 1,000 at zoom 0.5, with the viewport at 10 and a scroll of 300,
// lands at 500 + 10 − 300 = 210.
void CMapView::ViewToScreen(float x, float y, float& screenX, float& screenY) const {
    const MapViewRecord& r = *activeView;
    screenX = x * zoom + float(r.viewport.x - r.scrollX);
    screenY = y * zoom + float(r.viewport.y - r.scrollY);
}

const MapViewPlace* GameMapView() { return SingletonTable.mapView; }

// The order is top left, top right, bottom left, bottom right. The cells are not clamped, so some
// can lie off the map.
void CMapView::GetScreenCornerCells(std::array<int, 4>& xs, std::array<int, 4>& ys) const {
    const MapViewRecord& r = *activeView;
    const float left = float(r.scrollX), top = float(r.scrollY);
    const float right = left + float(r.viewport.width), bottom = top + float(r.viewport.height);
    MapPixelToCell(left, top, xs[0], ys[0]);
    MapPixelToCell(right, top, xs[1], ys[1]);
    MapPixelToCell(left, bottom, xs[2], ys[2]);
    MapPixelToCell(right, bottom, xs[3], ys[3]);
}

void CMapView::SetDirection(int value) {
    const int d = Mod4(value);
    if (d == direction) return;
    MapViewRecord& r = *activeView;
    const int w = r.viewport.width, h = r.viewport.height;
    int vx = 0, vy = 0;
    MapPixelToCell(float(r.scrollX + w / 2), float(r.scrollY + kTurnPivotDrop + h / 2), vx, vy);
    int wx = 0, wy = 0;
    // The pivot cell is carried through world coordinates: out of the old direction here, into the
    // new one below. This has to happen before direction is overwritten.
    ViewTransformTable[size_t(Mod4(direction))](vx, vy, wx, wy);
    direction = d;
    int x = 0, y = 0;
    InverseViewTransformTable[size_t(d)](wx, wy, x, y);
    // Takes off the same 66 pixels that were added when the pivot was read, so the cell returns to
    // the same place on the screen.
    r.scrollY = ClampScroll(TruncToInt(float(ReferenceY(x, y)) * zoom) - h / 2 - kTurnPivotDrop, h, r.mapHeight);
    r.scrollX = ClampScroll(TruncToInt(float(ReferenceX(x, y)) * zoom) - w / 2, w, r.mapWidth);
    RecomputeCentres();
    UpdateCentreCell();
    RefreshView();
    if (MainRecordActive()) RepickPointer();
}

void CMapView::SetLevel(int value, int rebuild) {
    ApplyLevel(value);
    if (rebuild) {
        // UpdateDrawFlags sets structurePass afresh and BuildDrawRanges may then raise it to 1, so
        // the flags have to come first.
        UpdateDrawFlags();
        BuildTileBuffer();
        BuildDrawRanges();
    }
    if (MainRecordActive()) RepickPointer();
}

void CMapView::CentreOnCell(int cellLevel, int x, int y) {
    // Level −1 asks for the land's own height. The cell is given in view coordinates and the land
    // is stored in world order, hence the transform.
    if (cellLevel == -1) {
        int wx = 0, wy = 0;
        ViewTransformTable[size_t(Mod4(direction))](x, y, wx, wy);
        cellLevel = land ? land->GetCellHeight(wx, wy) : 0;
    }
    MapViewRecord& r = *activeView;
    const int w = r.viewport.width, h = r.viewport.height;
    const int scrollY =
        TruncToInt(float(ReferenceY(x, y)) * zoom) + TruncToInt(float(LevelPixelOffset(cellLevel)) * zoom) - h / 2;
    const int scrollX = TruncToInt(float(ReferenceX(x, y)) * zoom) - w / 2;
    r.scrollX = ClampScroll(scrollX, w, r.mapWidth);
    r.scrollY = ClampScroll(scrollY, h, r.mapHeight);
    RecomputeCentres();
    UpdateCentreCell();
    RefreshView();
}

void CMapView::ScrollTo(int scrollX, int scrollY) {
    MapViewRecord& r = *activeView;
    r.scrollX = ClampScroll(scrollX, r.viewport.width, r.mapWidth);
    r.scrollY = ClampScroll(scrollY, r.viewport.height, r.mapHeight);
    RecomputeCentres();
    UpdateCentreCell();
    // Read after UpdateCentreCell, which may have moved the centre back onto the map.
    followCellX = activeRange->centreCellX;
    followCellY = activeRange->centreCellY;
    RefreshView();
}

void CMapView::SetScale(float scale) {
    // The clamp also keeps the scale away from 0, so the inverse lies between 0.5 and 4.
    windowScale = std::clamp(scale, kMinWindowScale, kMaxWindowScale);
    windowInvScale = 1.0f / windowScale;
}

// Only records what to follow and restarts the sub-state; the scroll does not change here.
void CMapView::FollowPoint(int x, int y) {
    followMode = 1;
    followSubState = 0;
    followPointX = x;
    followPointY = y;
}

void CMapView::FollowTarget(int slot) {
    followMode = 2;
    followSubState = 0;
    followTrainSlot = slot;
}

void CMapView::UseWindowRecord(int x, int y, int width, int height) {
    // Expects the main record to be active: its scroll is saved here and read back below through
    // mainView, so the window shows the map at its own place on the screen.
    activeView->savedScrollX = activeView->scrollX;
    activeView->savedScrollY = activeView->scrollY;
    activeBuffer = &windowBuffer;
    activeRange = &windowRange;
    activeView = &windowView;
    MapViewRecord& r = windowView;
    r.scrollX = ClampScroll(x + mainView.savedScrollX, r.viewport.width, r.mapWidth);
    r.scrollY = ClampScroll(y + mainView.savedScrollY, r.viewport.height, r.mapHeight);
    RecomputeCentres();
    r.viewport = MapViewport{x, y, width, height};
    // Kept because refreshing the window's range can change structurePass; UseMainRecord puts it
    // back.
    savedStructurePass = structurePass;
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (gpu::Device* device = d3d ? d3d->GetDevice() : nullptr) {
        // Sampler 0 and these two states are in range: the device cannot refuse them.
        (void)device->GetSamplerState(0, gpu::kSampMagFilter, savedMagFilter);
        (void)device->GetSamplerState(0, gpu::kSampMinFilter, savedMinFilter);
        (void)device->SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
        (void)device->SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    }
}

// Undoes UseWindowRecord and must be paired with it. There is one set of saved values, so the
// pairs cannot be nested.
void CMapView::UseMainRecord() {
    structurePass = savedStructurePass;
    activeRange = &mainRange;
    activeBuffer = &mainBuffer;
    activeView = &mainView;
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (gpu::Device* device = d3d ? d3d->GetDevice() : nullptr) {
        // Sampler 0 and these two states are in range: the device cannot refuse them.
        (void)device->SetSamplerState(0, gpu::kSampMagFilter, savedMagFilter);
        (void)device->SetSamplerState(0, gpu::kSampMinFilter, savedMinFilter);
    }
}

void CMapView::SaveViewSettings() {
    // The stack holds one save; a second would run past it.
    if (savedSwitchCount + kSavedSwitchCount > int(savedSwitches.size())) return;
    // RestoreViewSettings pops in the reverse of this order; a value added or moved here has to
    // change there too, along with kSavedSwitchCount.
    for (int value : {gridLines, selectionTint, cursorHighlight, cutYOn, cutXOn, levelDisplay, level})
        savedSwitches[size_t(savedSwitchCount++)] = value;
    savedZoom = zoom;
    savedInvZoom = invZoom;
}

void CMapView::RestoreViewSettings() {
    if (savedSwitchCount < kSavedSwitchCount) return;
    zoom = savedZoom;
    invZoom = savedInvZoom;
    auto pop = [this] { return savedSwitches[size_t(--savedSwitchCount)]; };
    const int savedLevel = pop();
    // Tests the level display as it stands, before its saved value is popped; when it is off, the
    // saved level is dropped. No rebuild is asked for, as UpdateDrawFlags runs at the end.
    if (levelDisplay) SetLevel(savedLevel, 0);
    levelDisplay = pop();
    cutXOn = pop();
    cutYOn = pop();
    cursorHighlight = pop();
    const int tintBefore = selectionTint;
    selectionTint = pop();
    // The selection colour is not updated while its switch is off, so it may hold an older tint
    // when the switch comes back on. The grid colour below works the same way.
    if (selectionTint == 1 && tintBefore != 1) UpdatePalette(1);
    const int gridBefore = gridLines;
    gridLines = pop();
    if (gridLines == 1 && gridBefore != 1) UpdatePalette(1);
    UpdateDrawFlags();
}

void CMapView::UpdateDrawFlags() {
    // When the view is cut at a level below the sea, both the water and the tile pass are switched
    // off.
    const bool shown = !levelDisplay || seaLevel <= level;
    waterPass = shown ? waterShown : 0;
    tilePass = shown ? 1 : 0;
    // The pass is left out only when opaque water is shown, no cut is on and the level display, if
    // on, is not below the sea.
    structurePass = (waterTranslucent || !waterShown || (levelDisplay && level < seaLevel) || cutXOn || cutYOn) ? 1 : 0;
}

void CMapView::BuildDrawRanges() {
    MapCellRange& g = *activeRange;
    g.rangeCount = 1;
    auto set = [&g](int i, int x0, int x1, int y0, int y1) {
        g.subMinX[size_t(i)] = x0;
        g.subMaxX[size_t(i)] = x1;
        g.subMinY[size_t(i)] = y0;
        g.subMaxY[size_t(i)] = y1;
    };
    const int lastColumn = std::max(g.maxX - 1, 0);
    const int lastRow = std::max(g.maxY - 1, 0);
    // The range may still hold a cut from the last RefreshView although the switch is now off, so
    // both are tested.
    const bool xCut = cutXOn || g.cutX == g.maxX;
    const bool yCut = cutYOn || g.cutY == g.maxY;
    if ((!levelDisplay || level >= seaLevel) && waterShown && !waterTranslucent && (xCut || yCut)) {
        if (xCut && yCut) {
            // With both ranges 10 to 50, the first strip is columns 10 to 49 in rows 49 and 50,
            // the second columns 49 and 50 in rows 10 to 50.
            g.rangeCount = 2;
            set(0, g.minX, lastColumn, lastRow, g.maxY);
            set(1, lastColumn, g.maxX, g.minY, g.maxY);
        } else if (xCut) {
            set(0, lastColumn, g.maxX, g.minY, g.maxY);
        } else {
            set(0, g.minX, g.maxX, lastRow, g.maxY);
        }
        structurePass = 1;
    } else {
        set(0, g.minX, g.maxX, g.minY, g.maxY);
    }
}

int CMapView::LevelDisplayMask(const uint8_t corners[4]) const {
    int mask = CornerMask(levelMaskTable, corners);
    // At level 0 the table marks every height, so corners at height 0 are cleared by hand and only
    // raised ones count.
    if (level == 0)
        for (int k = 0; k < 4; ++k)
            if (corners[k] == 0) mask &= ~(1 << k);
    return mask;
}

void CMapView::BuildTileBuffer() {
    // The loops below index both arrays unchecked, so a land that is not fully loaded leaves the
    // buffer as it was.
    if (!land || land->heights.size() < kLandHeightCount || land->cells.size() < kLandCellCount) return;
    const MapCellRange& g = *activeRange;
    TileWorkBuffer& buffer = *activeBuffer;
    const int d = Mod4(direction);
    int ax = 0, ay = 0, bx = 0, by = 0;
    ViewTransformTable[size_t(d)](g.minX, g.minY, ax, ay);
    ViewTransformTable[size_t(d)](g.maxX, g.maxY, bx, by);
    // Turning the view can swap the lower and upper ends of the range, so they are sorted again in
    // world coordinates.
    const int x0 = ClampCell(std::min(ax, bx)), x1 = ClampCell(std::max(ax, bx));
    const int y0 = ClampCell(std::min(ay, by)), y1 = ClampCell(std::max(ay, by));
    const int o0 = kCornerRing[size_t(d)], o1 = kCornerRing[size_t(d + 1)];
    const int o2 = kCornerRing[size_t(d + 2)], o3 = kCornerRing[size_t(d + 3)];
    const uint8_t* heights = land->heights.data();
    const bool levelOn = levelDisplay != 0;
    const bool nextOn = levelOn && levelCutOn;
    for (int wy = y0; wy <= y1; ++wy) {
        const size_t row = size_t(wy) * kLandCells;
        const size_t first = row + size_t(x0), count = size_t(x1 - x0 + 1);
        // The level masks are written below only while the level display is on; without the
        // clearing, masks from an earlier display would stay.
        std::fill_n(buffer.levelMasks.begin() + std::ptrdiff_t(first), count, uint8_t(0));
        std::fill_n(buffer.nextLevelMasks.begin() + std::ptrdiff_t(first), count, uint8_t(0));
        std::fill_n(buffer.seaMasks.begin() + std::ptrdiff_t(first), count, uint8_t(0));
        for (int wx = x0; wx <= x1; ++wx) {
            // The height array has rows of kLandCorners and the cell array rows of kLandCells, so
            // the two need separate indices.
            const uint8_t* corner = heights + size_t(wy) * kLandCorners + size_t(wx);
            const uint8_t c[4] = {corner[o0], corner[o1], corner[o2], corner[o3]};
            const size_t i = row + size_t(wx);
            if (levelOn) {
                buffer.levelMasks[i] = uint8_t(LevelDisplayMask(c));
                if (nextOn) buffer.nextLevelMasks[i] = uint8_t(CornerMask(nextLevelMaskTable, c));
            }
            buffer.seaMasks[i] = uint8_t(CornerMask(seaMaskTable, c));
            // Heights above the cell's lowest corner, which the land cell
            // names as a world corner: view corner (lowest − d) mod 4.
            const int lowest = c[Mod4(land->cells[i].lowestCorner - d)];
            // Heights 8, 4, 4, 4 give the digits 4, 0, 0, 0, so 2 · 4 · 17³ = 39,304. The doubling
            // leaves two table entries per shape. No digit may pass 16, or the code would run into
            // that of another shape.
            buffer.shapeCodes[i] = 2 *
                ((((c[0] - lowest) * kShapeBase + (c[1] - lowest)) * kShapeBase + (c[2] - lowest)) * kShapeBase +
                    (c[3] - lowest));
        }
    }
}

void CMapView::UpdatePalette(int forced) { UpdatePaletteWithTint(CurrentPaletteTint(), forced); }

void CMapView::UpdatePaletteWithTint(uint32_t tint, int forced) {
    // lastTint is empty until the first call, which therefore always goes through. Later calls
    // with the same tint stop here unless forced.
    if (!forced && lastTint && *lastTint == tint) return;
    lastTint = tint;
    markerColour = TintColour((kMarkerAlpha << 24) | kWhite, tint, false);
    // The faint marker colour stays white under every tint.
    faintMarkerColour = (kFaintMarkerAlpha << 24) | kWhite;
    if (selectionTint) selectionColour = TintColour((kMarkerAlpha << 24) | kSelectionRgb, tint, true);
    if (gridLines) gridColour = TintColour(kGridColour, tint, true);
    for (size_t h = 0; h < levelColours.size(); ++h) tintedLevelColours[h] = TintColour(levelColours[h], tint, true);
    // The cut outline uses these colours too, so the grid switch alone is enough to need them.
    if (gridLines || cutFaceColoursOn)
        for (size_t h = 0; h < cutFaceColours.size(); ++h)
            tintedCutFaceColours[h] = TintColour(cutFaceColours[h], tint, true);
}

// Gives map pixels at zoom 1, without scroll or viewport. The direction matters only for level −1,
// where it finds the world cell whose height is read.
void CellToMapPixel(int x, int y, int level, const CMapView& view, int direction, int& px, int& py) {
    if (level == -1) {
        int wx = 0, wy = 0;
        ViewTransformTable[size_t(Mod4(direction))](x, y, wx, wy);
        level = view.land ? view.land->GetCellHeight(wx, wy) : 0;
    }
    px = ReferenceX(x, y);
    py = ReferenceY(x, y) + LevelPixelOffset(level);
}

void CMapView::CellMapPixel(int x, int y, int cellLevel, int viewDirection, int& px, int& py) const {
    CellToMapPixel(x, y, cellLevel, *this, viewDirection, px, py);
}

bool CMapView::IsCellInView(int x, int y) const { return IsTileInViewport(x, y, *this) != 0; }

bool CMapView::TileBoxInView(int h, int v) const {
    const MapViewRecord& r = *activeView;
    // Touching edges count as in view. The arguments are the box origin at zoom 1, like the clip
    // edges from RefreshView.
    return r.clipLeft <= h + kTileBoxWidth && r.clipTop <= v + kTileBoxHeight && r.clipRight >= h && r.clipBottom >= v;
}

// Tests the tile's box at level 0 whatever its height; raised tiles are covered by the 594 pixels
// added to clipBottom, so a tile just below the screen also counts as in view.
int IsTileInViewport(int x, int y, const CMapView& view) {
    const int h = kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX;
    const int v = kProjectYPerX * x + kProjectYPerY * y;
    return view.TileBoxInView(h, v) ? 1 : 0;
}
