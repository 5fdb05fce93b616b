#pragma once
// The exact pick of a tile under a screen point: the whole tile's two
// triangles, or the partial shape left by the level display, tested against
// the point.
#include "mapview/TileDrawContext.h"

// On the context HitTestTile prepared: 1 when the tile drawn at the box holds
// the screen point.
[[nodiscard]] int PickTileUnderCursor(CMapView& view, int boxX, int boxY, int screenX, int screenY);
// The partial shape of the mask at the cut level, its primitives handed to
// the triangle test; the first non-zero result, else 0.
[[nodiscard]] int DrawTileShapeCallback(
    CMapView& view, int cutLevel, int mask, int boxX, int boxY, int screenX, int screenY, TileTriangleTest test);
// 1 when the point lies inside a triangle of the primitive (list, strip or
// fan); triangles with two equal corners are skipped.
[[nodiscard]] int PickTriangles(gpu::PrimitiveType primitive, const TileVertex* vertices, const uint16_t* indices,
    int primitiveCount, float x, float y);
// 1 when (x, y) lies strictly inside triangle a, b, c (points on an edge are
// outside).
[[nodiscard]] int PointInTriangle(float ax, float ay, float bx, float by, float cx, float cy, float x, float y);

// The cells tried under the pointer, nearest the viewer first: a tile raised
// by up to 12 levels is drawn several cells up the screen from its place.
inline constexpr int kPickCandidateCount = 39;
inline constexpr int PickCandidateOffsets[kPickCandidateCount][2] = {{7, 12}, {8, 11}, {7, 11}, {6, 11}, {8, 10},
    {7, 10}, {6, 10}, {5, 10}, {7, 9}, {6, 9}, {5, 9}, {6, 8}, {5, 8}, {4, 8}, {6, 7}, {5, 7}, {4, 7}, {3, 7}, {5, 6},
    {4, 6}, {3, 6}, {4, 5}, {3, 5}, {2, 5}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {3, 3}, {2, 3}, {1, 3}, {2, 2}, {1, 2},
    {0, 2}, {2, 1}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
