// The structure and object layer on the software device at 1280 × 800: a
// developed block of 48 × 48 cells (buildings of one to five floors, track
// along x with level crossings, a station, roads) drawn tile by tile with
// DrawTileObjectsB at zoom 1 and 0.25, with the install data's structure
// pictures. Reports its draw calls per frame; BM_PlainFrameCopy writes the
// same number of pixels with a plain copy, the floor to compare against.
#include "BenchScreen.h"
#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/MapView.h"
#include "platform/gpu/Gpu.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr int kStructureGround = 2;
constexpr int kMin = 104, kMax = 151; // the block's cells on both axes

std::filesystem::path InstallFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path() / "game";
}

class BlockScene {
public:
    BlockScene() {
        gpu::Adapter::Get().ResetTestControls();
        gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
        created = d3d.Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1) != 0;
        SingletonTable.d3dDevice = &d3d;
        SetGameCurrentFolder(InstallFolder().string());
        types.Load();
        land.heights.assign(kLandHeightCount, 4 * kStructureGround);
        land.cells.assign(kLandCellCount, LandCell{});
        land.RebuildCells();
        created = created && renderer.Init() == 1;
        SingletonTable.structureTable = &types;
        SingletonTable.land = &land;
        SingletonTable.worldGrid = &grid;
        SingletonTable.tileRenderer = &renderer;
        Develop();
    }
    ~BlockScene() {
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        types.Release();
        SetGameCurrentFolder("");
        SingletonTable.d3dDevice = nullptr;
        d3d.Release();
    }
    BlockScene(const BlockScene&) = delete;
    BlockScene& operator=(const BlockScene&) = delete;

    void Put(int category, int subtype, int x, int y, int level = kStructureGround) {
        CellRecord& c = *grid.CellAt(level, x, y);
        c = CellRecord{};
        c.category = uint8_t(category);
        c.subtype = uint8_t(subtype);
    }

    // Every fourth row is track (a crossing where a road column meets it),
    // every sixth column a road, a station on one track row, and one-cell
    // buildings of the categories that stack floors elsewhere.
    void Develop() {
        std::vector<std::pair<int, int>> buildings;
        for (int t = 0; t < kStructureTypeCount; ++t) {
            const StructureTypeRecord& r = StructureTypeTable[t];
            if (r.footprintWidth == 1 && r.footprintDepth == 1 && r.category >= CategoryHouses &&
                r.category <= CategoryMidRiseBuildings)
                buildings.emplace_back(r.category, r.subtype);
        }
        std::size_t next = 0;
        for (int y = kMin; y <= kMax; ++y)
            for (int x = kMin; x <= kMax; ++x) {
                const bool trackRow = y % 4 == 0, roadColumn = x % 6 == 0;
                if (trackRow)
                    Put(CategoryTrack, roadColumn ? kLevelCrossingRaised : track::kStraightX, x, y);
                else if (roadColumn)
                    Put(CategoryRoad, 0, x, y);
                else if (!buildings.empty()) {
                    const auto& [category, subtype] = buildings[next++ % buildings.size()];
                    Put(category, subtype, x, y);
                }
            }
        // A one-line station of length 5 over the track row at y 128.
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 5; ++i) {
                CellRecord& c = *grid.CellAt(kStructureGround, 130 - i, 129 - j);
                c = CellRecord{};
                c.category = i == 0 && j == 0 ? CategoryStation : CategoryContinuation;
                c.offsetX = uint8_t(i);
                c.offsetY = uint8_t(j);
            }
    }

    // One frame of the layer centred on the block; answers the tiles drawn.
    int DrawFrame(float zoom) {
        renderer.zoom = zoom;
        const int c = (kMin + kMax) / 2;
        renderer.viewOriginX = ProjectTileScreenX(renderer, 0, c, c) - kBenchScreenWidth / 2;
        renderer.viewOriginY = ProjectTileScreenY(renderer, 0, c, c) - kBenchScreenHeight / 2;
        int drawn = 0;
        gpu::Device& device = *d3d.GetDevice();
        (void)device.BeginScene();
        for (int y = kMin; y <= kMax; ++y)
            for (int x = kMin; x <= kMax; ++x) drawn += DrawTileObjectsB(renderer, x, y) != kTileNothing;
        (void)device.EndScene();
        return drawn;
    }

    CD3DDevice d3d;
    bool created = false;
    CStructureTable types;
    CLand land;
    CWorldGrid grid;
    CTileRenderer renderer;
};

// Arg: zoom in hundredths.
void BM_StructureLayerFrame(benchmark::State& state) {
    BlockScene scene;
    if (!scene.created) {
        state.SkipWithError("no device");
        return;
    }
    const float zoom = float(state.range(0)) / 100.0f;
    int draws = 0;
    SetScreenDrawRecorder([&draws](const ScreenDrawCall&) { ++draws; });
    const int tiles = scene.DrawFrame(zoom);
    SetScreenDrawRecorder(nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(scene.DrawFrame(zoom));
    state.counters["draw_calls"] = double(draws);
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_StructureLayerFrame)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

// The same screen's pixels written by a plain copy.
void BM_PlainFrameCopy(benchmark::State& state) {
    std::vector<uint32_t> from(std::size_t(kBenchScreenWidth) * kBenchScreenHeight, 0xFF203040u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMillisecond);

} // namespace
