// The map view's tile buffer over the whole map (as after a zoom out to the
// full map, a turn or a change of the displayed level), with every mask
// layer on, against a plain form that turns each view cell into its world
// cell, reads its corners through GetTileCornerHeights and compares every
// corner with the levels instead of looking it up.
#include "mapview/MapView.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Shape codes count corner heights in base 17.
constexpr int kShapeBase = 17;

// Hills rising out of the sea, within the slope rule.
void MakeBuiltHills(CLand& land) {
    land.heights.assign(kLandHeightCount, 0);
    land.cells.assign(kLandCellCount, LandCell{});
    for (int y = 0; y < kLandCorners; ++y)
        for (int x = 0; x < kLandCorners; ++x) {
            const double h = 14 + 12 * std::sin(x / 9.0) + 10 * std::cos(y / 13.0) + 6 * std::sin((x + y) / 5.0);
            land.Height(x, y) = uint8_t(std::clamp(int(h), 0, kLandMaxHeight));
        }
    land.RepairSlopes(0, 0, kLandCorners - 1, kLandCorners - 1);
    land.RebuildCells();
}

void PrepareView(CMapView& view, CLand& land) {
    view.Init(&land);
    view.direction = 1;
    view.levelDisplay = 1;
    view.levelCutOn = 1;
    view.SetLevel(4, 0);
    MapCellRange& range = *view.activeRange;
    range.minX = range.minY = 0;
    range.maxX = range.maxY = 255;
}

void BM_MapViewBuildTileBuffer(benchmark::State& state) {
    CLand land;
    MakeBuiltHills(land);
    CMapView view;
    PrepareView(view, land);
    for (auto _ : state) {
        view.BuildTileBuffer();
        benchmark::DoNotOptimize(view.mainBuffer.shapeCodes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLandCellCount));
}
BENCHMARK(BM_MapViewBuildTileBuffer)->Unit(benchmark::kMicrosecond);

void BM_MapViewBuildTileBufferPlain(benchmark::State& state) {
    CLand land;
    MakeBuiltHills(land);
    CMapView view;
    PrepareView(view, land);
    TileWorkBuffer buffer;
    const int direction = view.direction, level = view.level, next = std::min(level + 1, 12);
    for (auto _ : state) {
        for (int vy = 0; vy < kLandCells; ++vy)
            for (int vx = 0; vx < kLandCells; ++vx) {
                int wx = 0, wy = 0;
                ViewTransformTable[size_t(direction)](vx, vy, wx, wy);
                uint8_t c[4];
                GetTileCornerHeights(land.heights, vx, vy, direction, c);
                int levelMask = 0, nextMask = 0, seaMask = 0;
                for (int k = 0; k < 4; ++k) {
                    if (c[k] / 4 >= level && !(level == 0 && c[k] == 0)) levelMask |= 1 << k;
                    if (c[k] / 4 >= next) nextMask |= 1 << k;
                    if (c[k] / 4 >= CMapView::kSeaLevel) seaMask |= 1 << k;
                }
                const size_t i = size_t(wy) * kLandCells + size_t(wx);
                const int lowest = c[(land.cells[i].lowestCorner - direction) & 3];
                buffer.levelMasks[i] = uint8_t(levelMask);
                buffer.nextLevelMasks[i] = uint8_t(nextMask);
                buffer.seaMasks[i] = uint8_t(seaMask);
                int code = 0;
                for (int k = 0; k < 4; ++k) code = code * kShapeBase + (c[k] - lowest);
                buffer.shapeCodes[i] = 2 * code;
            }
        benchmark::DoNotOptimize(buffer.shapeCodes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLandCellCount));
}
BENCHMARK(BM_MapViewBuildTileBufferPlain)->Unit(benchmark::kMicrosecond);

} // namespace
