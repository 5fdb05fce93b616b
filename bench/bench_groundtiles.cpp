// Ground tiles through CMapView::DrawTile on the software device: one whole,
// one partial and one transition tile, and a screenful of ground at 1280 ×
// 800, zoom 1, over a coast and over a hill (the land of the second new
// game), walked as the tile pass walks it. The screenful reports its draw
// calls as a counter.
#include "BenchScreen.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "platform/gpu/Gpu.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The second new game's land: a coast along the west edge and a low round
// hill inland (heights in quarter levels).
int CoastAndHillHeight(int x, int y) {
    const int coast = std::clamp((x - 24) / 2, 0, 12);
    const double dx = x - 160.0, dy = y - 128.0;
    const int hill = std::max(0, 12 - static_cast<int>(std::sqrt(dx * dx + dy * dy) / 4.0));
    return std::min(kLandMaxHeight, coast + (coast == 12 ? hill : 0));
}

// A headless device, a land and a view at zoom 1 over the whole screen.
class GroundScene {
public:
    GroundScene() {
        gpu::Adapter::Get().ResetTestControls();
        gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
        created = d3d.Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1) != 0;
        SingletonTable.d3dDevice = &d3d;
        land.heights.assign(kLandHeightCount, 0);
        land.cells.assign(kLandCellCount, LandCell{});
        for (int y = 0; y < kLandCorners; ++y)
            for (int x = 0; x < kLandCorners; ++x) land.Height(x, y) = uint8_t(CoastAndHillHeight(x, y));
        land.RebuildCells();
        kvtest::FillShading(land, 200, 170);
        view.Init(&land);
        view.mainView.viewport = MapViewport{0, 0, kBenchScreenWidth, kBenchScreenHeight};
        view.SetZoom(1.0f);
    }
    ~GroundScene() {
        SingletonTable.d3dDevice = nullptr;
        d3d.Release();
    }
    GroundScene(const GroundScene&) = delete;
    GroundScene& operator=(const GroundScene&) = delete;

    // The context of view cell (x, y) as the tile pass fills it; false when
    // the cell has no ground (under water) or lies off the map.
    bool PrepareTile(int x, int y, int& boxX, int& boxY) {
        if (!view.LoadTile(x, y)) return false;
        const LandCell& cell = *view.tile.landCell;
        if (cell.WaterClass() & kLandUnderWater) return false;
        int wx = 0, wy = 0;
        ViewTransformTable[size_t(view.direction)](x, y, wx, wy);
        const size_t index = size_t(wy) * kLandCells + size_t(wx);
        TileDrawContext& c = view.tile;
        c.upperCutLevel = view.level;
        c.lowerCutLevel = view.seaLevel;
        c.lowerCorners = &view.seaCorners;
        c.upperCorners = &view.levelCorners;
        c.maskA = uint8_t(view.activeBuffer->seaMasks[index] ^ 15);
        c.maskB = view.activeBuffer->levelMasks[index];
        c.detail = view.detailLayer;
        boxX = kProjectXPerX * x - kProjectXPerY * y + kTileBoxOriginX;
        boxY = kProjectYPerX * x + kProjectYPerY * y;
        return true;
    }

    // Every visible tile of the active range in the tile pass's order.
    int DrawScreen() {
        const MapCellRange& g = *view.activeRange;
        int tiles = 0;
        for (int x = g.minX; x <= g.maxX; ++x)
            for (int y = g.minY; y <= g.maxY; ++y) {
                int boxX = 0, boxY = 0;
                if (!IsTileInViewport(x, y, view) || !PrepareTile(x, y, boxX, boxY)) continue;
                view.DrawTile(boxX, boxY);
                ++tiles;
            }
        return tiles;
    }

    CD3DDevice d3d;
    bool created = false;
    CLand land;
    CMapView view;
};

// One tile drawn again and again: 0 whole, 1 partial, 2 transition.
void BM_GroundTile(benchmark::State& state) {
    GroundScene scene;
    if (!scene.created) {
        state.SkipWithError("no device");
        return;
    }
    // A sloped cell on the coast (corners 8 to 12) with forced masks.
    const int x = 60, y = 128;
    scene.view.CentreOnCell(-1, x, y);
    int boxX = 0, boxY = 0;
    if (!scene.PrepareTile(x, y, boxX, boxY)) {
        state.SkipWithError("no ground at the cell");
        return;
    }
    const uint8_t masks[3][2] = {{0, 0}, {0, 6}, {1, 4}};
    scene.view.tile.maskA = masks[state.range(0)][0];
    scene.view.tile.maskB = masks[state.range(0)][1];
    scene.view.tile.lowerCutLevel = 2;
    scene.view.tile.upperCutLevel = 3;
    gpu::Device& device = *scene.d3d.GetDevice();
    (void)device.BeginScene();
    for (auto _ : state) scene.view.DrawTile(boxX, boxY);
    (void)device.EndScene();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundTile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A screenful centred on a world cell: 0 the coast, 1 the hill.
void BM_GroundScreenful(benchmark::State& state) {
    GroundScene scene;
    if (!scene.created) {
        state.SkipWithError("no device");
        return;
    }
    const int centres[2][2] = {{40, 128}, {160, 128}};
    scene.view.CentreOnWorldCell(centres[state.range(0)][0], centres[state.range(0)][1], -1);
    // The draw calls of one screenful, counted once outside the timing.
    int draws = 0;
    SetScreenDrawRecorder([&draws](const ScreenDrawCall&) { ++draws; });
    const int tiles = scene.DrawScreen();
    SetScreenDrawRecorder(nullptr);
    gpu::Device& device = *scene.d3d.GetDevice();
    for (auto _ : state) {
        (void)device.BeginScene();
        (void)device.Clear(0, nullptr, gpu::kClearTarget, 0, 1.0f, 0);
        benchmark::DoNotOptimize(scene.DrawScreen());
        (void)device.EndScene();
    }
    state.counters["tiles"] = tiles;
    state.counters["draws"] = draws;
}
BENCHMARK(BM_GroundScreenful)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
