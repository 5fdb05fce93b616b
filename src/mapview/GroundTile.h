#pragma once
// Ground tiles: the tile's split and shading-table entry, the ground texture
// atlas, the vertex shading by height and light, and the routines that fill
// the tile drawing context and send its triangles to the device.
//
// A ground tile is drawn whole, cut at one level (a partial shape, see
// TileShapes.h) or cut between two levels (a cell transition, see
// CellTransitions.h), decided by two corner masks. Every polygon goes out
// through DrawTexturedTriangles.
#include "mapview/TileDrawContext.h"

#include <array>
#include <cstdint>

struct LandCell;

// The ground atlas: 512 × 256 texels, 8 × 4 cells of 64.
inline constexpr int kAtlasColumns = 8;
inline constexpr int kAtlasRows = 4;
inline constexpr int kAtlasCellTexels = 64;
inline constexpr int kGroundKindCount = 9;
// The kinds 2 to 5 face one way each and turn with the view.
inline constexpr int kFirstFacingKind = 2;
inline constexpr int kLastFacingKind = 5;
// The ground under water, and the detail layer's kind (the second set).
inline constexpr int kWaterGroundKind = 6;
inline constexpr int kDetailGroundKind = 8;

struct AtlasCell {
    int column = 0, row = 0;
};
// Base cell per detail row (0 detail layer off, 1 on) and kind.
inline constexpr std::array<std::array<AtlasCell, kGroundKindCount>, 2> GroundAtlasTable = {{
    {{{0, 0}, {0, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {0, 3}, {4, 3}, {0, 2}}},
    {{{0, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {0, 3}, {4, 3}, {0, 2}}},
}};
// Variants laid side by side to the right of the base cell.
inline constexpr std::array<int, kGroundKindCount> GroundVariantCounts = {8, 8, 1, 1, 1, 1, 4, 4, 4};

// A unit coordinate moved one texel into the cell: 0 → 1/64, 1 → 63/64.
[[nodiscard]] constexpr float InsetUnit(float t) { return t * 0.96875f + 0.015625f; }

struct AtlasCoord {
    float u = 0, v = 0;
};
// An (already inset) unit coordinate of a cell placed in the atlas for a kind
// and variation; detail picks the row of GroundAtlasTable.
[[nodiscard]] AtlasCoord AtlasUV(float u, float v, int kind, int variation, int detail);
// Gives a vertex both coordinate sets of an inset unit coordinate: the first
// in the kind's cell, the second in the detail layer's.
void SetTileVertexUV(TileVertex& vertex, float u, float v, int kind, int variation, int detail);
// The coordinates of a vertex p on the tile edge a–b (a < b; 0–2 and 1–3 are
// the diagonals) from where it lies between the corners' tile-local x (and
// y for the diagonals); both sets.
void InterpolateEdgeUV(int a, int b, TileVertex& p, const TileVertex* corners, int kind, int variation, int detail);

// Where the line c–d crosses the line through a and b: 1 with the point, 0
// (outputs untouched) when the lines are parallel. Neither is clipped.
[[nodiscard]] int IntersectSegmentLine(
    float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float& x, float& y);

// The split and the first shading-table entry of a tile: the land cell's
// diagonal byte seen from the view direction, and the work buffer's shape
// code of the cell moved to that split's half of the table.
inline constexpr std::array<int, 8> DiagonalTable = {1, 0, 1, 0, 0, 1, 0, 1};
inline constexpr std::array<int, 2> DiagonalBase = {int(2 * 83521), 0};
struct TileSplit {
    int diagonal = 0;
    int shapeIndex = 0;
};
[[nodiscard]] TileSplit TileDiagonalAndShape(int direction, const LandCell& cell, int shapeCode);
// The ground kind of a land cell's kind byte in a view direction: the facing
// kinds turn, water drawing uses the water kind.
[[nodiscard]] int GroundKind(int landKind, int direction, int waterDrawing);

// The shading tables by quarter level 0 to 48 (each value 0 to 255).
using QuarterLevelTable = std::array<uint8_t, kLandMaxHeight + 1>;
[[nodiscard]] QuarterLevelTable MakeGroundBrightness();
[[nodiscard]] QuarterLevelTable MakeGroundAlpha();
inline constexpr int kWaterPresetCount = 5;
inline constexpr int kWaterBrightnessPreset = 4;
inline constexpr int kWaterBluePreset = 2;
// Presets outside 0 to 4 read the nearest one.
[[nodiscard]] QuarterLevelTable MakeWaterBrightness(int preset);
[[nodiscard]] QuarterLevelTable MakeWaterBlue(int preset);
[[nodiscard]] QuarterLevelTable MakeCliffBrightness();

// Shade indices below 0: the two walls of the map edge and the cut face.
inline constexpr int kShadeCliffA = -1;
inline constexpr int kShadeCliffB = -2;
inline constexpr int kShadeCutFace = -3;
inline constexpr int kCliffShadeA = 76;
inline constexpr int kCliffShadeB = 204;

// Track subtype that lies flat on the ground.
inline constexpr uint8_t kFlatTrackPiece = 121;

// 1 when the entry of the shading table in use says the triangle is drawn.
[[nodiscard]] int TileTriangleDrawn(const TileDrawContext& context, int entry);

// Moves a vertex from tile-local pixels to the screen of the active record.
void MoveTileVertexToScreen(const CMapView& view, TileVertex& vertex, int boxX, int boxY, float zoom);
// The same for the four tile corners.
void TileToScreen(const CMapView& view, TileVertex* vertices, int boxX, int boxY, float zoom);

// A lit colour: each channel ((base + shade factor × shade >> 8) × value >>
// 8) held to 0..max, tinted toward the palette tint at full or half
// strength; alpha as given.
[[nodiscard]] uint32_t ShadeColour(const CMapView& view, bool halfTint, int shade, int red, int green, int blue,
    int maxRed, int maxGreen, int maxBlue, int alpha);

// Colours the vertices an index list uses by height and light, and draws the
// list (with the detail pass and the highlight when due). Always 1.
int DrawTexturedTriangles(CMapView& view, gpu::PrimitiveType primitive, int shadeIndex, const uint8_t* heights,
    TileVertex* vertices, const uint16_t* indices, int vertexCount, int primitiveCount, int highlight);
// Draws untextured lines over the scratch vertices (their colours as set).
void DrawTileLines(gpu::PrimitiveType primitive, const TileVertex* vertices, int vertexCount, const uint16_t* indices,
    int primitiveCount);

// The part of the tile outside a mask at one cut level (mask 1 to 15; any
// other draws nothing).
void DrawPartialTileShape(CMapView& view, int cutLevel, int mask, int boxX, int boxY);
// The tile between the two cuts of the context's masks.
void DrawCellTransition(CMapView& view, int boxX, int boxY);
// The corners of the context at their own heights, tile-local, with both
// coordinate sets.
void SetTileCornerVertices(TileDrawContext& context);
// The corners, the cut corners and the heights of a partial shape at a cut
// level.
void SetPartialShapeVertices(TileDrawContext& context, int cutLevel);

// Sets crossing slot `slot` where the tile edge between corners a < b (slots
// cornerBase + a and + b) meets the same edge between the cut points
// (pointBase + a and + b); (0, 0) when they do not meet. With withUV the
// slot also takes its texture coordinates.
void ComputeTileCrossing(TileDrawContext& context, int slot, int a, int b, int cornerBase, int pointBase, bool withUV);
// The crossings of a corner mask: on each edge (slots edgeSlot + 0 to 3 for
// edges 0-1, 1-2, 2-3, 3-0) and, with `diagonal`, on the split diagonal
// (diagonalSlot) whose two corners differ in the mask.
void ComputeMaskCrossings(TileDrawContext& context, int mask, bool withUV, int cornerBase, int pointBase, int edgeSlot,
    int diagonalSlot, bool diagonal);
// Moves the slots of a bit mask (bit n = slot n) to the screen.
void MoveTileSlotsToScreen(const CMapView& view, TileDrawContext& context, uint32_t slots, int boxX, int boxY);
// Bit mask of the slots a primitive uses.
[[nodiscard]] uint32_t PrimitiveSlots(const TilePrimitive& primitive);
// Draws the grid lines or the cut outline of two segments on the upper edges
// 3-0 and 0-1 (either may be absent): one strip of two when they meet, else
// a list. Each end first takes its colour: the grid colour, or the cut-face
// colour of its height.
enum class TileLineColour { Grid, CutFace };
void DrawTileEdgeLines(CMapView& view, TileDrawContext& context, TileSegment edge30, TileSegment edge01,
    TileLineColour colour, int vertexCount);
// The drawing order shared by the partial shapes and the cell transitions:
// moves the slots the primitives and lines use to the screen, then draws each
// layer part whose triangle is drawn (with `layers`), followed by its grid
// lines when the grid is on (edge 3-0 with the first part; edge 0-1 with the
// first on split 0 and the second on split 1), then, with cut walls, the cut
// face and its outline (when the grid or the cut-face colours are on).
struct TileShapeLines {
    TileSegment grid30, grid01, outline30, outline01;
};
void DrawTileShapeParts(CMapView& view, TileDrawContext& context, const TilePrimitive* parts,
    const TileShapeLines& lines, bool layers, int vertexCount, int boxX, int boxY);
