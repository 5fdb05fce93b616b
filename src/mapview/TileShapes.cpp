#include "mapview/TileShapes.h"

#include "mapview/GroundTile.h"
#include "mapview/MapView.h"

namespace {

// The edges by crossing slot (lower corner first): 0-1, 1-2, 2-3, 0-3.
constexpr int kEdgeCorners[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
// The corners of the split diagonal: 1-3 on split 0, 0-2 on split 1.
constexpr int kDiagonalCorners[2][2] = {{1, 3}, {0, 2}};

bool Cut(int mask, int corner) { return (mask >> corner) & 1; }

void ComputeCrossings(TileDrawContext& c, int mask, bool withUV) {
    for (int e = 0; e < 4; ++e) {
        const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
        if (Cut(mask, a) != Cut(mask, b))
            ComputeTileCrossing(c, kEdgeCrossingSlot + e, a, b, 0, kCutCornerSlot, withUV);
    }
    const int* diagonal = kDiagonalCorners[c.diagonal & 1];
    if (Cut(mask, diagonal[0]) != Cut(mask, diagonal[1]))
        ComputeTileCrossing(c, kDiagonalCrossingSlot, diagonal[0], diagonal[1], 0, kCutCornerSlot, withUV);
}

constexpr int kCrossing30 = kEdgeCrossingSlot + 3;
constexpr int kCrossing01 = kEdgeCrossingSlot;

// The kept pieces of the upper edges: from the corner when kept, else from
// the edge's crossing.
TileSegment KeptEdge30(int mask) {
    if (Cut(mask, 3) && Cut(mask, 0)) return {};
    return {uint8_t(Cut(mask, 3) ? kCrossing30 : 3), uint8_t(Cut(mask, 0) ? kCrossing30 : 0)};
}
TileSegment KeptEdge01(int mask) {
    if (Cut(mask, 0) && Cut(mask, 1)) return {};
    return {uint8_t(Cut(mask, 0) ? kCrossing01 : 0), uint8_t(Cut(mask, 1) ? kCrossing01 : 1)};
}
// The cut pieces of the upper edges at the cut level.
TileSegment CutEdge30(int mask) {
    if (!Cut(mask, 3) && !Cut(mask, 0)) return {};
    return {
        uint8_t(Cut(mask, 3) ? kCutCornerSlot + 3 : kCrossing30), uint8_t(Cut(mask, 0) ? kCutCornerSlot : kCrossing30)};
}
TileSegment CutEdge01(int mask) {
    if (!Cut(mask, 0) && !Cut(mask, 1)) return {};
    return {
        uint8_t(Cut(mask, 0) ? kCutCornerSlot : kCrossing01), uint8_t(Cut(mask, 1) ? kCutCornerSlot + 1 : kCrossing01)};
}

uint32_t SegmentSlots(TileSegment s) { return s.Present() ? (1u << s.from) | (1u << s.to) : 0u; }

} // namespace

void DrawTileShape(TileDrawContext& c, CMapView& view, int mask, int boxX, int boxY) {
    if (mask < 1 || mask > 15) return;
    const int d = c.diagonal & 1;
    const TilePrimitive* parts = kTileShapeRows[mask].parts[d];
    ComputeCrossings(c, mask, true);

    // Edge 3-0 lies in the first part; edge 0-1 in the first on split 1-3
    // and in the second on split 0-2.
    const TileSegment kept30 = KeptEdge30(mask), kept01 = KeptEdge01(mask);
    const TileSegment grid[2][2] = {{kept30, d == 0 ? kept01 : TileSegment{}}, {{}, d == 1 ? kept01 : TileSegment{}}};
    const TileSegment cut30 = CutEdge30(mask), cut01 = CutEdge01(mask);
    uint32_t slots = 0;
    for (int i = 0; i < 3; ++i) slots |= PrimitiveSlots(parts[i]);
    slots |= SegmentSlots(kept30) | SegmentSlots(kept01) | SegmentSlots(cut30) | SegmentSlots(cut01);
    MoveTileSlotsToScreen(view, c, slots, boxX, boxY);

    for (int part = 0; part < 2; ++part) {
        const TilePrimitive& p = parts[part];
        if (!p.primitiveCount || !TileTriangleDrawn(c, c.shapeIndex + part)) continue;
        DrawTexturedTriangles(view, p.type, c.shapeIndex + part, c.heights.data(), c.vertices.data(), p.indices,
            kTileShapeVertices, p.primitiveCount, c.highlight);
        if (view.gridLines)
            DrawTileEdgeLines(view, c, grid[part][0], grid[part][1], TileLineColour::Grid, kTileShapeVertices);
    }
    const TilePrimitive& face = parts[kTileShapeCutFace];
    if (!c.cutWalls || !face.primitiveCount) return;
    DrawTexturedTriangles(view, face.type, kShadeCutFace, c.heights.data(), c.vertices.data(), face.indices,
        kTileShapeVertices, face.primitiveCount, c.highlight);
    if (view.gridLines || view.cutFaceColoursOn)
        DrawTileEdgeLines(view, c, cut30, cut01, TileLineColour::CutFace, kTileShapeVertices);
}

int BuildTileShapeCallback(
    TileDrawContext& c, const CMapView& view, int mask, int boxX, int boxY, TileTriangleTest test, float x, float y) {
    if (mask < 1 || mask > 15) return 0;
    const TilePrimitive* parts = kTileShapeRows[mask].parts[c.diagonal & 1];
    ComputeCrossings(c, mask, false);
    uint32_t slots = 0;
    for (int i = 0; i < 3; ++i) slots |= PrimitiveSlots(parts[i]);
    MoveTileSlotsToScreen(view, c, slots, boxX, boxY);
    for (int i = 0; i < 3; ++i) {
        const TilePrimitive& p = parts[i];
        if (!p.primitiveCount) continue;
        if (i < kTileShapeCutFace ? !TileTriangleDrawn(c, c.shapeIndex + i) : !c.cutWalls) continue;
        if (const int hit = test(p.type, c.vertices.data(), p.indices, p.primitiveCount, x, y)) return hit;
    }
    return 0;
}
