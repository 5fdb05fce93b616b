#pragma once
// The fifteen partial tile shapes: a tile cut at one level keeps the part
// outside its corner mask (bit c: corner c is cut away) and, when the context
// asks for cut walls, a flat cut face over the cut-away corners at the cut
// level. The drawing path draws the parts (each followed by its grid lines)
// and the cut face (followed by its outline); the picking path builds the
// same vertices and hands each primitive to a triangle test.
//
// One routine serves all fifteen masks; the primitives and index lists are
// the table kTileShapeRows.
#include "mapview/TileDrawContext.h"

// The primitives of a mask: for each split (0 along corners 1-3, 1 along
// 0-2) the first part, the second part and the cut face.
struct TileShapeRow {
    TilePrimitive parts[2][3];
};
inline constexpr int kTileShapeCutFace = 2;

#include "mapview/TileShapeTables.inc"

// Draws the shape of mask 1 to 15 from the context (corners, cut corners and
// heights set by DrawPartialTileShape); any other mask draws nothing.
void DrawTileShape(TileDrawContext& context, CMapView& view, int mask, int boxX, int boxY);
// Builds the shape of mask 1 to 15 and hands its primitives to the test in
// drawing order: the first non-zero result, else 0 (also for any other mask).
[[nodiscard]] int BuildTileShapeCallback(TileDrawContext& context, const CMapView& view, int mask, int boxX, int boxY,
    TileTriangleTest test, float x, float y);
