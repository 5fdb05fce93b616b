// The cursor pick, the rectangle selection and centring on a world cell.
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/TilePicking.h"
#include "mapview/TileShapes.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// The triangles of the whole tile on each split, by shading-table entry.
constexpr int kWholeTileTriangles[2][2][3] = {{{0, 3, 1}, {1, 3, 2}}, {{0, 3, 2}, {0, 2, 1}}};

// Exact comparison is enough here: the test only has to catch corners that have fallen on the very
// same point.
bool SamePosition(const TileVertex& a, const TileVertex& b) { return a.x == b.x && a.y == b.y; }

// A triangle with two corners on one point has no area, so it is a miss before any edge arithmetic
// runs.
int TestTriangle(const TileVertex* v, int a, int b, int c, float x, float y) {
    if (SamePosition(v[a], v[b]) || SamePosition(v[b], v[c]) || SamePosition(v[a], v[c])) return 0;
    return PointInTriangle(v[a].x, v[a].y, v[b].x, v[b].y, v[c].x, v[c].y, x, y);
}

} // namespace

// Solves for the point's weights along the edges a-b and a-c from dot products, both left scaled
// by the determinant so that nothing is divided. Either winding works. The comparisons are strict,
// so a point on an edge is outside. For corners (0,0), (4,0), (0,4) the limit is 256: point (1,1)
// gives s = t = 64 and hits, while (2,2) gives 128 + 128 and misses.
int PointInTriangle(float ax, float ay, float bx, float by, float cx, float cy, float x, float y) {
    const float ux = bx - ax, uy = by - ay;
    const float vx = cx - ax, vy = cy - ay;
    const float wx = x - ax, wy = y - ay;
    const float uu = ux * ux + uy * uy, vv = vx * vx + vy * vy, uv = ux * vx + uy * vy;
    const float wu = wx * ux + wy * uy, wv = wx * vx + wy * vy;
    const float s = vv * wu - uv * wv;
    const float t = uu * wv - uv * wu;
    return s > 0.0f && t > 0.0f && s + t < uu * vv - uv * uv ? 1 : 0;
}

// Has the signature of a TileTriangleTest, so the shape builder can call it in place of a draw.
// The indices are read without a null check: three per triangle for a list, primitiveCount + 2 in
// all for a strip or fan.
int PickTriangles(gpu::PrimitiveType primitive, const TileVertex* vertices, const uint16_t* indices, int primitiveCount,
    float x, float y) {
    for (int i = 0; i < primitiveCount; ++i) {
        int a = 0, b = 0, c = 0;
        switch (primitive) {
        case gpu::PrimitiveType::TriangleList:
            a = indices[3 * i], b = indices[3 * i + 1], c = indices[3 * i + 2];
            break;
        // Strip triangles alternate in winding, which needs no correction because PointInTriangle
        // ignores it.
        case gpu::PrimitiveType::TriangleStrip: a = indices[i], b = indices[i + 1], c = indices[i + 2]; break;
        case gpu::PrimitiveType::TriangleFan: a = indices[0], b = indices[i + 1], c = indices[i + 2]; break;
        default: return 0;
        }
        if (TestTriangle(vertices, a, b, c, x, y)) return 1;
    }
    return 0;
}

int DrawTileShapeCallback(
    CMapView& view, int cutLevel, int mask, int boxX, int boxY, int screenX, int screenY, TileTriangleTest test) {
    // Four corner bits give masks 1 to 15; anything else is a miss, and the shape vertices are
    // left alone.
    if (mask < 1 || mask > 15) return 0;
    SetPartialShapeVertices(view.tile, cutLevel);
    return BuildTileShapeCallback(view.tile, view, mask, boxX, boxY, test, float(screenX), float(screenY));
}

// Needs the context filled by HitTestTile, plus the zoom and upper cut level from SetHoverCell. A
// non-zero maskB means the displayed level cuts the tile, so the partial shape is tested instead
// of the whole one.
int PickTileUnderCursor(CMapView& view, int boxX, int boxY, int screenX, int screenY) {
    TileDrawContext& c = view.tile;
    if (c.maskB) {
        c.cutCorners = c.upperCorners;
        return DrawTileShapeCallback(view, c.upperCutLevel, c.maskB, boxX, boxY, screenX, screenY, PickTriangles);
    }
    // The whole tile, in zoomed map pixels: the corners' bounding rectangle
    // first (right and bottom edges outside), then its drawn triangles.
    const MapViewRecord& r = *view.activeView;
    // The cursor is moved into map pixels rather than the corners onto the screen: with the cursor
    // at 300, scroll 1000 and viewport left edge 20, px is 1280.
    const float px = float(screenX + r.scrollX - r.viewport.x);
    const float py = float(screenY + r.scrollY - r.viewport.y);
    TileVertex corners[4];
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
        const int x =
            TruncToInt((float(boxX) + TileCornerOffsets[size_t(k)].x + c.cornerOffsets[size_t(k)].x) * c.zoom);
        const int y =
            TruncToInt((float(boxY) + TileCornerOffsets[size_t(k)].y + c.cornerOffsets[size_t(k)].y) * c.zoom);
        corners[k].x = float(x);
        corners[k].y = float(y);
        minX = k ? std::min(minX, x) : x;
        maxX = k ? std::max(maxX, x) : x;
        minY = k ? std::min(minY, y) : y;
        maxY = k ? std::max(maxY, y) : y;
    }
    if (px < float(minX) || px >= float(maxX) || py < float(minY) || py >= float(maxY)) return 0;
    const int d = c.diagonal & 1;
    for (int t = 0; t < 2; ++t) {
        // A half that is not drawn cannot be picked, so the cursor falls through to another
        // candidate cell.
        if (!TileTriangleDrawn(c, c.shapeIndex + t)) continue;
        const int* tri = kWholeTileTriangles[d][t];
        if (TestTriangle(corners, tri[0], tri[1], tri[2], px, py)) return 1;
    }
    return 0;
}

// Takes a view cell and fills the tile context from the matching world cell. On failure the
// context still holds the previous tile, so callers must check the result. Masks, cut levels, zoom
// and highlight are not set here.
bool CMapView::LoadTile(int x, int y) {
    if (!land || land->heights.size() < kLandHeightCount || land->cells.size() < kLandCellCount) return false;
    int wx = 0, wy = 0;
    ViewTransformTable[size_t(Mod4(direction))](x, y, wx, wy);
    if (wx < 0 || wx > kLastCell || wy < 0 || wy > kLastCell) return false;
    const size_t index = size_t(wy) * kLandCells + size_t(wx);
    TileDrawContext& c = tile;
    c.land = land;
    c.view = this;
    c.landCell = &land->cells[index];
    c.variation = c.landCell->Variation();
    // Heights are fetched by view cell and direction, while the land cell, shape code and masks
    // are indexed by world cell.
    GetTileCornerHeights(land->heights, x, y, direction, c.cornerHeights.data());
    for (int k = 0; k < 4; ++k)
        c.cornerOffsets[size_t(k)] = {0.0f, float(QuarterLevelOffsetTable[c.cornerHeights[size_t(k)]]), 0.0f};
    const TileSplit split = TileDiagonalAndShape(direction, *c.landCell, activeBuffer->shapeCodes[index]);
    c.diagonal = split.diagonal;
    c.shapeIndex = split.shapeIndex;
    return true;
}

int CMapView::HitTestTile(int x, int y, int boxX, int boxY, int screenX, int screenY) {
    if (!LoadTile(x, y)) return 0;
    int wx = 0, wy = 0;
    // The level masks are stored by world cell, so the view cell is turned again here.
    ViewTransformTable[size_t(Mod4(direction))](x, y, wx, wy);
    tile.shapeTable = TileShapeTable::Normal;
    tile.maskB = activeBuffer->levelMasks[size_t(wy) * kLandCells + size_t(wx)];
    tile.upperCorners = &levelCorners;
    tile.cutWalls = cutWallsOn;
    return PickTileUnderCursor(*this, boxX, boxY, screenX, screenY);
}

void CMapView::SetCursorFromScreen(int x, int y) {
    const MapViewRecord& r = *activeView;
    MapPixelToCell(
        float(x + r.scrollX - r.viewport.x), float(y + r.scrollY - r.viewport.y), pointerCellX, pointerCellY);
}

// The first candidate that hits wins, so the order of PickCandidateOffsets matters. The position
// is remembered only on a hit: a miss keeps the old cursor cell and is tried again on the next
// call, while a repeated hit position returns at once.
void CMapView::SetHoverCell(int x, int y) {
    if (x == hoverScreenX && y == hoverScreenY) return;
    tile.zoom = zoom;
    tile.upperCutLevel = level;
    tile.maskA = 0;
    tile.lowerCutLevel = 0;
    const MapCellRange& g = *activeRange;
    for (const auto& offset : PickCandidateOffsets) {
        const int cx = pointerCellX + offset[0], cy = pointerCellY + offset[1];
        if (cx < g.minX || cx > g.maxX || cy < g.minY || cy > g.maxY || !IsTileInViewport(cx, cy, *this)) continue;
        const int boxX = kProjectXPerX * cx - kProjectXPerY * cy + kTileBoxOriginX;
        const int boxY = kProjectYPerX * cx + kProjectYPerY * cy;
        if (!HitTestTile(cx, cy, boxX, boxY, x, y)) continue;
        hoverScreenX = x;
        hoverScreenY = y;
        cursorCellX = lastCursorCellX = cx;
        cursorCellY = lastCursorCellY = cy;
        // The corner being placed follows the cursor: corner 0 in step 0, corner 1 in step 1. Step
        // 2 freezes both. Corners are kept as world cells so that they survive a turn of the view.
        if (selectionEnabled && selectionStep <= 1) {
            const size_t s = size_t(selectionStep);
            ViewTransformTable[size_t(Mod4(direction))](cx, cy, selectionCornerX[s], selectionCornerY[s]);
        }
        return;
    }
}

void CMapView::TrackCursor() {
    if (const CInputDevices* input = SingletonTable.inputDevices) {
        pointerX = input->cursorClient.x;
        pointerY = input->cursorClient.y;
    }
    // This must come first, as SetHoverCell searches around the pointer cell it sets. Without
    // input devices the last pointer position is used.
    SetCursorFromScreen(pointerX, pointerY);
    SetHoverCell(pointerX, pointerY);
}

void CMapView::CursorWorldCell(int& x, int& y) const {
    ViewTransformTable[size_t(Mod4(direction))](cursorCellX, cursorCellY, x, y);
}

// Setting the current value again does not restart a selection in progress; a change in either
// direction drops it.
void CMapView::EnableSelection(int on) {
    if (on == selectionEnabled) return;
    selectionEnabled = on;
    selectionStep = 0;
    CursorWorldCell(selectionCornerX[0], selectionCornerY[0]);
}

// The first call fixes corner 0 and starts corner 1 on it; the second copies both corners and
// returns 1. Further calls return 1 without copying, until GetSelection or a cancel resets the
// step.
int CMapView::StepSelection() {
    if (!selectionEnabled) return 0;
    if (selectionStep == 0) {
        selectionCornerX[1] = selectionCornerX[0];
        selectionCornerY[1] = selectionCornerY[0];
        selectionStep = 1;
        return 0;
    }
    if (selectionStep == 1) {
        selectionX0 = selectionCornerX[0];
        selectionX1 = selectionCornerX[1];
        selectionY0 = selectionCornerY[0];
        selectionY1 = selectionCornerY[1];
        selectionStep = 2;
    }
    return 1;
}

// Selection stays enabled; only the rectangle is dropped, and corner 0 returns to the cursor.
void CMapView::CancelSelectionStep() {
    if (!selectionEnabled) return;
    selectionStep = 0;
    CursorWorldCell(selectionCornerX[0], selectionCornerY[0]);
}

// Reading consumes the selection: a second call returns 0 with zeroed outputs. Corners (10,12) and
// (7,15) come out as 7,12 to 10,15, in world cells.
int CMapView::GetSelection(int& minX, int& minY, int& maxX, int& maxY) {
    minX = minY = maxX = maxY = 0;
    if (selectionStep != 2) return 0;
    minX = std::min(selectionX0, selectionX1);
    maxX = std::max(selectionX0, selectionX1);
    minY = std::min(selectionY0, selectionY1);
    maxY = std::max(selectionY0, selectionY1);
    selectionStep = 0;
    CursorWorldCell(selectionCornerX[0], selectionCornerY[0]);
    return 1;
}

// Takes a view cell, so the world corners are turned into the view first. The minimum and maximum
// are taken afterwards because a turn can swap which corner is smaller. Border cells count as
// inside.
int CMapView::IsInSelection(int x, int y) const {
    const size_t d = size_t(Mod4(direction));
    int ax = 0, ay = 0, bx = 0, by = 0;
    InverseViewTransformTable[d](selectionCornerX[0], selectionCornerY[0], ax, ay);
    InverseViewTransformTable[d](selectionCornerX[1], selectionCornerY[1], bx, by);
    return x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) && y <= std::max(ay, by) ? 1 : 0;
}

// CentreOnCell works in view cells and takes the level first, unlike the argument order here.
void CMapView::CentreOnWorldCell(int x, int y, int cellLevel) {
    int vx = 0, vy = 0;
    InverseViewTransformTable[size_t(Mod4(direction))](x, y, vx, vy);
    CentreOnCell(cellLevel, vx, vy);
}
