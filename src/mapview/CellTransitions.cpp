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

constexpr int kEdgeCorners[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
constexpr int kDiagonalCorners[2][2] = {{1, 3}, {0, 2}};

bool In(int mask, int corner) { return (mask >> corner) & 1; }

uint32_t SegmentSlots(TileSegment s) { return s.Present() ? (1u << s.from) | (1u << s.to) : 0u; }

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
    const int d = c.diagonal & 1;
    const int* diagonal = kDiagonalCorners[d];

    // The A crossings against the lower cut points, the B crossings against
    // the upper ones (edge ends: the corner copies).
    for (int e = 0; e < 4; ++e) {
        const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
        if (In(row.maskA, a) != In(row.maskA, b))
            ComputeTileCrossing(c, kEdgeCrossingSlot + e, a, b, 0, kCutCornerSlot, true);
        if (In(row.maskB, a) != In(row.maskB, b))
            ComputeTileCrossing(c, kUpperCrossingSlot + e, a, b, kCornerCopySlot, kUpperCutCornerSlot, true);
    }
    if (In(row.maskA, diagonal[0]) != In(row.maskA, diagonal[1]) && !c.sameLevel)
        ComputeTileCrossing(c, kDiagonalCrossingSlot, diagonal[0], diagonal[1], 0, kCutCornerSlot, true);
    if (In(row.maskB, diagonal[0]) != In(row.maskB, diagonal[1]))
        ComputeTileCrossing(
            c, kUpperCrossingSlot + 4, diagonal[0], diagonal[1], kCornerCopySlot, kUpperCutCornerSlot, true);

    const TilePrimitive* parts = row.parts[d];
    uint32_t slots = 0;
    for (int i = 0; i < 3; ++i) slots |= PrimitiveSlots(parts[i]);
    for (int i = 0; i < 2; ++i) slots |= SegmentSlots(row.grid[i]) | SegmentSlots(row.outline[i]);
    MoveTileSlotsToScreen(view, c, slots, boxX, boxY);

    if (!c.sameLevel) {
        // Edge 3-0 belongs to layer c; edge 0-1 to layer c on split c1-c3
        // and to layer c + 1 on split c0-c2.
        const TileSegment grid[2][2] = {
            {row.grid[0], d == 0 ? row.grid[1] : TileSegment{}}, {{}, d == 1 ? row.grid[1] : TileSegment{}}};
        for (int layer = 0; layer < 2; ++layer) {
            const TilePrimitive& p = parts[layer];
            if (!p.primitiveCount || !TileTriangleDrawn(c, c.shapeIndex + layer)) continue;
            DrawTexturedTriangles(view, p.type, c.shapeIndex + layer, c.heights.data(), c.vertices.data(), p.indices,
                kTileScratchVertices, p.primitiveCount, c.highlight);
            if (view.gridLines)
                DrawTileEdgeLines(view, c, grid[layer][0], grid[layer][1], TileLineColour::Grid, kTileScratchVertices);
        }
    }
    const TilePrimitive& face = parts[2];
    if (!c.cutWalls || !face.primitiveCount) return;
    DrawTexturedTriangles(view, face.type, kShadeCutFace, c.heights.data(), c.vertices.data(), face.indices,
        kTileScratchVertices, face.primitiveCount, c.highlight);
    if (view.gridLines || view.cutFaceColoursOn)
        DrawTileEdgeLines(view, c, row.outline[0], row.outline[1], TileLineColour::CutFace, kTileScratchVertices);
}
