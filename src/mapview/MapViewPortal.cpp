// The tunnel portal tests of the map view. A portal fits where the land of
// the cell is sloped and rises, by one level from the track's level, away
// from the side the run comes from: the run then enters the hillside rather
// than a flat top or a falling slope.
#include "mapview/MapView.h"

#include "core/SingletonTable.h"
#include "world/CellRules.h"
#include "world/Land.h"

namespace {

// Quarter levels of the land's corner heights per grid level.
constexpr int kHeightsPerLevel = 4;

int PortalFits(const CLand* land, int x, int y, int level, int direction) {
    if (!land || land->cells.size() != kLandCellCount) return 0;
    if (x < 0 || x >= CWorldGrid::kSide || y < 0 || y >= CWorldGrid::kSide) return 0;
    // Travel +y, +x, -y, -x rises toward the slope directions 2, 3, 0, 1.
    const int rising = (direction + 2) & 3;
    return SlopeTileFacing(*land, x, y, rising, kHeightsPerLevel * level) == 1 ? 1 : 0;
}

const CLand* ViewLand(const CMapView& view) { return view.land ? view.land : SingletonTable.land; }

} // namespace

int CMapView::DrawCellObject(int x, int y, int cellLevel, int cellDirection) const {
    return PortalFits(ViewLand(*this), x, y, cellLevel, cellDirection);
}

int CMapView::DrawCellObjectAlt(int x, int y, int cellLevel, int cellDirection) const {
    return PortalFits(ViewLand(*this), x, y, cellLevel, cellDirection);
}
