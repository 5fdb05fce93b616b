#pragma once
// A land for the map view's tests: its arrays made in place (no install
// folder), every corner at one height, with a way to raise single corners.
#include "world/Land.h"

#include <cstdint>
#include <memory>

namespace kvtest {

inline std::unique_ptr<CLand> MakeFlatLand(uint8_t height) {
    auto land = std::make_unique<CLand>();
    land->heights.assign(kLandHeightCount, height);
    land->cells.assign(kLandCellCount, LandCell{});
    land->RebuildCells();
    return land;
}

// Sets the four corners of world cell (x, y) (corners 0 to 3: (x, y),
// (x + 1, y), (x + 1, y + 1), (x, y + 1)) and recomputes the land cells that
// share them.
inline void SetCellCorners(CLand& land, int x, int y, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    land.Height(x, y) = c0;
    land.Height(x + 1, y) = c1;
    land.Height(x + 1, y + 1) = c2;
    land.Height(x, y + 1) = c3;
    land.RebuildCells();
}

// Fills the land's shading table: every triangle faces the viewer; the first
// triangle of a tile gets shade first, the second shade second.
inline void FillShading(CLand& land, uint8_t first = 200, uint8_t second = 200) {
    land.tileShading.assign(kTileShadingEntries, TileShadingEntry{1, 1, first});
    for (size_t e = 1; e < land.tileShading.size(); e += 2) land.tileShading[e].shade = second;
}

} // namespace kvtest
