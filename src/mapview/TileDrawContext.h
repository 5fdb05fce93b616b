#pragma once
// The shared scratch record of ground-tile drawing and picking: the tile's
// corners, its cut levels and masks, and 26 pre-transformed vertices that the
// shape builders fill and hand to the device with 16-bit index lists.
//
// Vertex slots: 0-3 the tile corners (0 top, 1 right, 2 bottom, 3 left) at
// their own heights; 4-7 crossings on the edges 0-1, 1-2, 2-3, 3-0 and 8 on
// the split diagonal; 9-12 the corners at the (lower) cut level; 13-16 copies
// of 0-3, 17-20 and 21 the crossings with the upper cut, 22-25 the corners at
// the upper cut level (the last three groups only for cell transitions).
#include "platform/gpu/Gpu.h"
#include "world/ViewMath.h"

#include <array>
#include <cstdint>

class CLand;
class CMapView;
struct LandCell;

// The four corners of the tile diamond at one level.
using TileCornerSet = std::array<TileCorner, 4>;

// x, y, z, rhw, colour (ARGB), the ground's texture coordinates and the
// detail layer's: 36 bytes, format XYZRHW | DIFFUSE | TEX2.
struct TileVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t colour = 0;
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};
static_assert(sizeof(TileVertex) == 36);
inline constexpr uint32_t kTileVertexFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex2;

inline constexpr int kTileScratchVertices = 26;
// The partial shapes use the first 13 slots.
inline constexpr int kTileShapeVertices = 13;
inline constexpr int kEdgeCrossingSlot = 4; // 4-7 by edge, 8 the diagonal
inline constexpr int kDiagonalCrossingSlot = 8;
inline constexpr int kCutCornerSlot = 9;      // 9-12
inline constexpr int kCornerCopySlot = 13;    // 13-16
inline constexpr int kUpperCrossingSlot = 17; // 17-20 by edge
inline constexpr int kUpperDiagonalCrossingSlot = 21;
inline constexpr int kUpperCutCornerSlot = 22; // 22-25

// Which of the land's two per-triangle columns says whether a triangle is
// drawn: the facing flags, or the constant column of the level-cut layer.
enum class TileShapeTable { Normal, LevelCut };

struct TileDrawContext {
    CLand* land = nullptr;
    CMapView* view = nullptr;
    TileShapeTable shapeTable = TileShapeTable::Normal;
    const LandCell* landCell = nullptr;

    // Ground kind 0 to 8 (set by DrawTile), the first of the tile's two
    // shading-table entries, and the split: 0 along corners 1-3 (triangles
    // 0-3-1 and 1-3-2), 1 along 0-2 (0-3-2 and 0-2-1).
    int kind = 0;
    int shapeIndex = 0;
    int diagonal = 0;

    // The two cut levels in whole levels.
    int upperCutLevel = 0;
    int lowerCutLevel = 0;
    // Corners the lower cut removes (A) and those the upper cut removes (B).
    uint8_t maskA = 0;
    uint8_t maskB = 0;
    int highlight = 0;

    // The tile's corner heights (quarter levels) and their raises (0, offset
    // of the height, 0), view corners 0 to 3.
    std::array<uint8_t, 4> cornerHeights{};
    std::array<TileCorner, 4> cornerOffsets{};

    // The corner sets of the two cut levels in use.
    const TileCornerSet* lowerCorners = nullptr;
    const TileCornerSet* upperCorners = nullptr;

    int cutWalls = 0;
    int sameLevel = 0;
    float zoom = 1.0f;
    int variation = 0;

    // The corner sets handed to the builders: the cut of a partial shape,
    // and the lower and the upper cut of a transition.
    const TileCornerSet* cutCorners = nullptr;
    const TileCornerSet* lowerCutCorners = nullptr;
    const TileCornerSet* upperCutCorners = nullptr;

    // Quarter-level height of each scratch vertex: it picks the vertex colour.
    std::array<uint8_t, kTileScratchVertices> heights{};
    // The detail layer, copied at the start of each frame.
    int detail = 0;
    std::array<TileVertex, kTileScratchVertices> vertices{};
};

// One primitive of a tile shape over the scratch vertices: nothing when its
// primitive count is 0.
struct TilePrimitive {
    gpu::PrimitiveType type = gpu::PrimitiveType::TriangleList;
    uint8_t primitiveCount = 0;
    uint8_t indexCount = 0;
    uint16_t indices[8] = {};
};

// A line segment between two scratch vertices; kNoSlot at both ends: none.
inline constexpr uint8_t kNoSlot = 0xFF;
struct TileSegment {
    uint8_t from = kNoSlot, to = kNoSlot;
    [[nodiscard]] constexpr bool Present() const { return from != kNoSlot; }
};

// The test the picking path hands each primitive to: 1 when the point lies
// inside one of its triangles.
using TileTriangleTest = int (*)(gpu::PrimitiveType primitive, const TileVertex* vertices, const uint16_t* indices,
    int primitiveCount, float x, float y);
