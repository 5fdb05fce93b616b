#include "mapview/CellTransitions.h"

#include "mapview/GroundTile.h"
#include "mapview/MapView.h"

#include <array>

namespace {

// The case by (A << 4) | B over 18 to 225, 0xFF where no case is.
constexpr int kFirstPairCode = 0x12;
constexpr int kPairCodeSpan = 208;
constexpr std::array<uint8_t, kPairCodeSpan> kCaseByPairCode = [] {
    std::array<uint8_t, kPairCodeSpan> table{};
    table.fill(0xFF);
    for (int n = 0; n < kCellTransitionCount; ++n) {
        const CellTransitionRow& row = kCellTransitionRows[n];
        table[size_t(((row.maskA << 4) | row.maskB) - kFirstPairCode)] = uint8_t(n);
    }
    return table;
}();

} // namespace

int CellTransitionCase(int maskA, int maskB) {
    const int code = ((maskA & 15) << 4 | (maskB & 15)) - kFirstPairCode;
    if (maskA < 0 || maskA > 15 || maskB < 0 || maskB > 15 || code < 0 || code >= kPairCodeSpan) return -1;
    const uint8_t n = kCaseByPairCode[size_t(code)];
    return n == 0xFF ? -1 : n;
}

void BuildCellShape(int transition, TileDrawContext& c, CMapView& view, int boxX, int boxY) {
    if (transition < 0 || transition >= kCellTransitionCount) return;
    const CellTransitionRow& row = kCellTransitionRows[transition];
    // The A crossings against the lower cut points (on the diagonal only
    // when layer parts are drawn), the B crossings against the upper ones
    // with the corner copies as the edge ends.
    ComputeMaskCrossings(c, row.maskA, true, 0, kCutCornerSlot, kEdgeCrossingSlot, kDiagonalCrossingSlot, !c.sameLevel);
    ComputeMaskCrossings(
        c, row.maskB, true, kCornerCopySlot, kUpperCutCornerSlot, kUpperCrossingSlot, kUpperDiagonalCrossingSlot, true);

    // The layer parts and their grid lines only between two distinct levels.
    const TileShapeLines lines{row.grid[0], row.grid[1], row.outline[0], row.outline[1]};
    DrawTileShapeParts(view, c, row.parts[c.diagonal & 1], lines, !c.sameLevel, kTileScratchVertices, boxX, boxY);
}
