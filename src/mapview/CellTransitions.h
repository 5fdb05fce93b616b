#pragma once
// The fifty cell transitions: a tile whose corners fall into three kinds,
// below the lower cut (mask A, not drawn), at or above the upper cut (mask B,
// cut off; a flat cut face at the upper level takes its place when the
// context asks for cut walls) and free (textured ground in the tile's two
// layer parts). One case for each ordered pair of disjoint non-empty masks,
// numbered in ascending order of (A << 4) | B.
//
// Each case computes its crossings, moves the vertices it draws to the
// screen, then draws the layer c part and its grid lines, the layer c + 1
// part and its grid lines, the cut face and its outline. One routine serves
// all cases; the primitives, index lists and line segments are the table
// kCellTransitionRows.
#include "mapview/TileDrawContext.h"

inline constexpr int kCellTransitionCount = 50;

struct CellTransitionRow {
    uint8_t maskA = 0, maskB = 0;
    // For each split (0 along c1-c3, 1 along c0-c2): layer c, layer c + 1,
    // the cut face.
    TilePrimitive parts[2][3];
    // Grid lines and cut outline on the upper edges 3-0 and 0-1.
    TileSegment grid[2];
    TileSegment outline[2];
};

#include "mapview/CellTransitionTables.inc"

// The case of a mask pair, −1 when the pair names none (a mask empty or 15,
// or the two overlapping).
[[nodiscard]] int CellTransitionCase(int maskA, int maskB);
// Draws case 0 to 49 from the context filled by DrawCellTransition.
void BuildCellShape(int transition, TileDrawContext& context, CMapView& view, int boxX, int boxY);
