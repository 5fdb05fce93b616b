/*
 * Draws or hit-tests what is left of a ground tile when a level cut removes some corners. The mask
 * (bit n for corner n) and the split diagonal pick three table parts, some possibly empty. Both
 * paths first write the crossings into the context's shared scratch vertices, then draw the parts
 * with their edge lines or test them against a point.
 */
#include "mapview/TileShapes.h"

#include "mapview/GroundTile.h"
#include "mapview/MapView.h"

namespace {

bool Cut(int mask, int corner) { return (mask >> corner) & 1; }

void ComputeCrossings(TileDrawContext& c, int mask, bool withUV) {
    ComputeMaskCrossings(c, mask, withUV, 0, kCutCornerSlot, kEdgeCrossingSlot, kDiagonalCrossingSlot, true);
}

constexpr int kCrossing30 = kEdgeCrossingSlot + 3;
constexpr int kCrossing01 = kEdgeCrossingSlot;

// The kept pieces of the upper edges: from the corner when kept, else from
// the edge's crossing.
TileSegment KeptEdge30(int mask) {
    // Mask 8 cuts only corner 3, so the piece runs from crossing slot 7 to corner 0.
    if (Cut(mask, 3) && Cut(mask, 0)) return {};
    return {uint8_t(Cut(mask, 3) ? kCrossing30 : 3), uint8_t(Cut(mask, 0) ? kCrossing30 : 0)};
}
TileSegment KeptEdge01(int mask) {
    if (Cut(mask, 0) && Cut(mask, 1)) return {};
    return {uint8_t(Cut(mask, 0) ? kCrossing01 : 0), uint8_t(Cut(mask, 1) ? kCrossing01 : 1)};
}
// The cut pieces of the upper edges at the cut level.
TileSegment CutEdge30(int mask) {
    // Complements KeptEdge30: mask 8 gives slots 12 to 7, mask 9 the whole edge, 12 to 9.
    if (!Cut(mask, 3) && !Cut(mask, 0)) return {};
    return {
        uint8_t(Cut(mask, 3) ? kCutCornerSlot + 3 : kCrossing30), uint8_t(Cut(mask, 0) ? kCutCornerSlot : kCrossing30)};
}
TileSegment CutEdge01(int mask) {
    if (!Cut(mask, 0) && !Cut(mask, 1)) return {};
    return {
        uint8_t(Cut(mask, 0) ? kCutCornerSlot : kCrossing01), uint8_t(Cut(mask, 1) ? kCutCornerSlot + 1 : kCrossing01)};
}

} // namespace

void DrawTileShape(TileDrawContext& c, CMapView& view, int mask, int boxX, int boxY) {
    if (mask < 1 || mask > 15) return;
    const TilePrimitive* parts = kTileShapeRows[mask].parts[c.diagonal & 1];
    ComputeCrossings(c, mask, true);

    const TileShapeLines lines{KeptEdge30(mask), KeptEdge01(mask), CutEdge30(mask), CutEdge01(mask)};
    DrawTileShapeParts(view, c, parts, lines, true, kTileShapeVertices, boxX, boxY);
}

int BuildTileShapeCallback(
    TileDrawContext& c, const CMapView& view, int mask, int boxX, int boxY, TileTriangleTest test, float x, float y) {
    if (mask < 1 || mask > 15) return 0;
    const TilePrimitive* parts = kTileShapeRows[mask].parts[c.diagonal & 1];
    ComputeCrossings(c, mask, false);
    // Gathered as bits so that a slot shared between parts is passed on once.
    uint32_t slots = 0;
    for (int i = 0; i < 3; ++i) slots |= PrimitiveSlots(parts[i]);
    MoveTileSlotsToScreen(view, c, slots, boxX, boxY);
    for (int i = 0; i < 3; ++i) {
        const TilePrimitive& p = parts[i];
        if (!p.primitiveCount) continue;
        // Parts before the cut face need their triangle's drawn flag, the face needs cutWalls;
        // otherwise they cannot be picked.
        if (i < kTileShapeCutFace ? !TileTriangleDrawn(c, c.shapeIndex + i) : !c.cutWalls) continue;
        if (const int hit = test(p.type, c.vertices.data(), p.indices, p.primitiveCount, x, y)) return hit;
    }
    return 0;
}
