#pragma once
// The numbers of the isometric projection that the map view and the tile
// renderer share, the pixel offsets of quarter levels, and the one
// float-to-integer conversion every projection uses.
//
// Map pixels: at zoom 1 and level 0 the tile box (63 × 44) of view cell
// (x, y) has its top-left corner at 38x − 25y + 6,374 and 19x + 25y; the
// cell's reference point, where objects stand, lies 26 right of and 25 below
// that corner. One level raises a point by 33 pixels; heights come in quarter
// levels (offsets 0, 8, 16 and 24 within a level). The conversion
// (TruncToInt) is core's (core/Numeric.h).
#include "core/Numeric.h"
#include "world/Land.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

// Projection steps per cell along the view's x and y axes.
inline constexpr int kProjectXPerX = 38;
inline constexpr int kProjectXPerY = 25;
inline constexpr int kProjectYPerX = 19;
inline constexpr int kProjectYPerY = 25;
// The tile box of view cell (0, 0) starts this far right at zoom 1.
inline constexpr int kTileBoxOriginX = 6374;
// The reference point of a cell inside its tile box.
inline constexpr int kCellReferenceX = 26;
inline constexpr int kCellReferenceY = 25;
// The tile box's size.
inline constexpr int kTileBoxWidth = 63;
inline constexpr int kTileBoxHeight = 44;
// One height level in pixels, and the offsets of the quarter levels in it.
inline constexpr int kLevelPixels = 33;
inline constexpr std::array<int, 4> kQuarterLevelPixels = {0, 8, 16, 24};
// Grid levels 0 to 15.
inline constexpr int kLevelCount = 16;
// The highest cell coordinate.
inline constexpr int kLastCell = kLandCells - 1;
// The whole map in pixels at zoom 1.
inline constexpr float kMapPixelWidth = 16128.0f;
inline constexpr float kMapPixelHeight = 11264.0f;


// The non-negative remainder of a division by 4: (0 − 3) mod 4 is 1.
[[nodiscard]] constexpr int Mod4(int value) { return value & 3; }

// The vertical pixel offset of quarter level h: −(33 × (h div 4) + the
// quarter's offset), 0, −8, −16, −24, −33, … −396 at h = 48.
inline constexpr int kQuarterLevelOffsetCount = 64;
inline constexpr std::array<int32_t, kQuarterLevelOffsetCount> QuarterLevelOffsetTable = [] {
    std::array<int32_t, kQuarterLevelOffsetCount> table{};
    for (int h = 0; h < kQuarterLevelOffsetCount; ++h)
        table[size_t(h)] = -(kLevelPixels * (h / 4) + kQuarterLevelPixels[size_t(h % 4)]);
    return table;
}();

// The offset of the quarter-level index 4 × level, with the index held inside
// the table (a level outside 0 to 15 reads the nearest end).
[[nodiscard]] constexpr int LevelPixelOffset(int level) {
    return QuarterLevelOffsetTable[size_t(4 * std::clamp(level, 0, kQuarterLevelOffsetCount / 4 - 1))];
}

// A corner of the tile diamond inside its box at level 0: x, y, and the depth
// the tile drawers carry along.
struct TileCorner {
    float x, y, z;
};
// Top, right, bottom and left corner of the diamond.
inline constexpr std::array<TileCorner, 4> TileCornerOffsets = {
    {{25.0f, 0.0f, 64.0f}, {63.0f, 19.0f, 45.0f}, {38.0f, 44.0f, 20.0f}, {0.0f, 25.0f, 39.0f}}};
