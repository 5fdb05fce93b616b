// Land shaping for track pieces.
#include "core/SingletonTable.h"
#include "mapview/GroundTile.h"
#include "mapview/MapView.h"
#include "mapview/TrackShaping.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

// The highest level a track piece is shaped at.
constexpr int kHighestTrackLevel = 11;
// The raise of the slope's corners, and the slope in view directions.
constexpr int kSlopeRaise[4] = {4, 4, 0, 0};
constexpr int kSlopeTurn[4] = {0, 3, 2, 1};
// Half-cell offsets of view corners 0 to 3 from corner 0.
constexpr int kCornerPointX[4] = {0, 2, 2, 0};
constexpr int kCornerPointY[4] = {0, 0, 2, 2};
constexpr int kPointExtent = 2 * kLandCells; // 512

// Runs one shaping edit with the check installed; the selection and the
// check are gone afterwards whatever the result.
int RunShapingEdit(CMapView& view, int x, int y, int level, int slope) {
    CLand* land = view.land;
    if (!land || x < 0 || x > kLastCell || y < 0 || y > kLastCell || slope < 0 || slope > 3) return 0;
    int vx = 0, vy = 0;
    InverseViewTransformTable[size_t(Mod4(view.direction))](x, y, vx, vy);
    const std::array<int, 4> targets = TrackShapeTargets(level, slope, view.direction);
    if (std::any_of(targets.begin(), targets.end(), [](int t) { return t < 0; })) return 0;
    land->editResult = kEditAccepted;
    land->selectedPoints.clear();
    SelectCellCornerPoints(view, vx, vy, targets, 0);
    TrackShapeEditCheck check(*land);
    land->editCheck = &check;
    // The first two targets travel with the edit as its second argument.
    const int result = land->EditSelectedHeights(0, targets[0] | targets[1] << 8);
    land->editCheck = nullptr;
    land->selectedPoints.clear();
    return result;
}

} // namespace

std::array<int, 4> TrackShapeTargets(int level, int slope, int direction) {
    const int base = 4 * std::clamp(level, 0, kHighestTrackLevel);
    const int r = Mod4(kSlopeTurn[Mod4(slope)] - direction);
    std::array<int, 4> targets{};
    for (int k = 0; k < 4; ++k) targets[size_t(k)] = base + kSlopeRaise[Mod4(k - r)];
    return targets;
}

void SelectCellCornerPoints(CMapView& view, int x, int y, const std::array<int, 4>& targets, int flags) {
    CLand* land = view.land;
    if (!land) return;
    std::array<EditPointValue, 4> points{};
    for (int k = 0; k < 4; ++k) {
        const int px = 2 * x + kCornerPointX[k], py = 2 * y + kCornerPointY[k];
        int lx = px, ly = py;
        switch (Mod4(view.direction)) {
        case 1: lx = kPointExtent - py, ly = px; break;
        case 2: lx = kPointExtent - px, ly = kPointExtent - py; break;
        case 3: lx = py, ly = kPointExtent - px; break;
        default: break;
        }
        points[size_t(k)] = {{int16_t(lx), int16_t(ly)}, targets[size_t(k)]};
    }
    // Without bit 2 or 3 the corners replace the selection; with either
    // they are added to it (a toggle request adds as well).
    const bool keep = (flags & (kEditPointsAdd | kEditPointsToggle)) != 0;
    if (!keep) land->selectedPoints.clear();
    land->AddEditPointsFromList(points, keep ? kEditPointsAdd : 0);
}

int TrackShapeEditCheck::Allow(
    int cellNumber, const LandCell& cell, EditPoint point, int direction, int height, int extra1, int extra2) {
    (void)point;
    (void)extra2;
    // The height the corner is about to take: one unit toward the target.
    const int next = direction == 0 ? height + 1 : height - 1;
    const int mode = extra1;
    int result = kEditAccepted;
    if (mode == 0 && next < kSeaSurface)
        result = kEditBelowSea;
    else if ((mode == 0 && next == kSeaSurface && cellNumber == 0) || cell.sloped == 0)
        result = kEditRefusedForCell;
    else if (const CWorldGrid* grid = SingletonTable.worldGrid) {
        // The cell's position from its place in the land's array.
        const std::ptrdiff_t index = &cell - land_.cells.data();
        if (index >= 0 && size_t(index) < land_.cells.size() && land_.cells.size() == kLandCellCount) {
            const int x = int(index % kLandCells), y = int(index / kLandCells);
            const int g = cell.groundLevel;
            if (grid->GetCellCategory(g, x, y) == CategoryTrack && grid->GetCellSubtype(g, x, y) == kFlatTrackPiece)
                result = kEditUnderFlatTrack;
        }
    }
    land_.editResult = result;
    return result == kEditAccepted ? 1 : 0;
}

int CMapView::ShapeCellForTrack(int x, int y, int cellLevel, int slope) {
    return RunShapingEdit(*this, x, y, cellLevel, slope);
}

int CMapView::ShapeCellForTrackByHeights(int x, int y, int cellLevel, int slope) {
    const int result = RunShapingEdit(*this, x, y, cellLevel, slope);
    if (land && x >= 0 && x <= kLastCell && y >= 0 && y <= kLastCell && slope >= 0 && slope <= 3) BuildTileBuffer();
    return result;
}
