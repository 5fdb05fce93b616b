// The tunnel portal tests of the map view. A tunnel cell is one the land
// closes over the track: the hillside that rises by one level from the
// track's level along the run (the mouth the run enters by), land that lies
// wholly above the track (inside the hill), or the hillside that falls by
// one level back to the track's level along the run (the mouth it leaves
// by). A flat top one level up or a slope across the run is no tunnel.
#include "mapview/MapView.h"

#include "core/SingletonTable.h"
#include "world/CellRules.h"
#include "world/Land.h"

namespace {

int PortalFits(const CLand* land, int x, int y, int level, int direction) {
    if (!land || land->cells.size() != kLandCellCount) return 0;
    if (x < 0 || x >= CWorldGrid::kSide || y < 0 || y >= CWorldGrid::kSide) return 0;
    const int base = kHeightsPerLevel * level;
    // Travel +y, +x, -y, -x rises toward the slope directions 2, 3, 0, 1.
    const int rising = (direction + 2) & 3;
    if (SlopeTileFacing(*land, x, y, rising, base) == 1 || SlopeTileFacing(*land, x, y, direction & 3, base) == 1)
        return 1;
    return land->Cell(x, y).groundLevel > level ? 1 : 0;
}

const CLand* ViewLand(const CMapView& view) { return view.land ? view.land : SingletonTable.land; }

} // namespace

int CMapView::DrawCellObject(int x, int y, int cellLevel, int cellDirection) const {
    return PortalFits(ViewLand(*this), x, y, cellLevel, cellDirection);
}

int CMapView::DrawCellObjectAlt(int x, int y, int cellLevel, int cellDirection) const {
    return PortalFits(ViewLand(*this), x, y, cellLevel, cellDirection);
}
