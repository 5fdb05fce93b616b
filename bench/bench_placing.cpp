// Writing and removing a 3 x 3 building through the grid's writers, with
// every neighbour told (the owners in the singleton table), against writing
// and erasing the same nine cells by hand: figures are nanoseconds per
// write-and-remove.
#include "core/SingletonTable.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/StationDevelopment.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "world/ConstructionMap.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Condominiums of subtype 1: 3 x 3 cells, five levels, lit at night.
constexpr int kCategory = CategoryCondominiums;
constexpr int kSubtype = 1;
constexpr int kBuildingSide = 3;
// The anchor cell, which has the building's highest x and y: its cells run back from here, so x
// and y both cover 98 to 100.
constexpr int kBuildingX = 100, kBuildingY = 100, kBuildingLevel = 2;

// A flat dry map at level 2 with the structure types and every owner the
// writers tell.
struct PlacingWorld {
    PlacingWorld() {
        // The loader must be set before Load, which would otherwise not use it. It answers an
        // empty texture for each picture asked of it, so the figures need no picture data.
        types->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types->Load();
        // Four height units make one level, so 8 puts the ground at level 2, the same as
        // kBuildingLevel.
        land->heights.assign(kLandHeightCount, 8);
        land->cells.assign(kLandCellCount, LandCell{});
        land->RebuildCells();
        // The table holds plain pointers and owns nothing; the members below keep the objects
        // alive. They are initialised before this body runs, so each pointer is already valid
        // here.
        SingletonTable.structureTable = types.get();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.shipManager = ships.get();
        SingletonTable.ambientObjects = ambient.get();
        SingletonTable.roadTraffic = traffic.get();
        SingletonTable.stationDevelopment = development.get();
        SingletonTable.constructionMap = sites.get();
        SingletonTable.fireworks = fireworks.get();
    }
    ~PlacingWorld() {
        // A destructor's body runs before its members are destroyed, so the table is emptied while
        // the owners still exist and never points at a freed one.
        SingletonTable.structureTable = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.shipManager = nullptr;
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.roadTraffic = nullptr;
        SingletonTable.stationDevelopment = nullptr;
        SingletonTable.constructionMap = nullptr;
        SingletonTable.fireworks = nullptr;
    }

    std::unique_ptr<CStructureTable> types = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CShipManager> ships = std::make_unique<CShipManager>();
    std::unique_ptr<CAmbientObjectManager> ambient = std::make_unique<CAmbientObjectManager>();
    std::unique_ptr<CRoadTraffic> traffic = std::make_unique<CRoadTraffic>();
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
    std::unique_ptr<CConstructionMap> sites = std::make_unique<CConstructionMap>();
    std::unique_ptr<CFireworks> fireworks = std::make_unique<CFireworks>();
};

void BM_PutObjectAndClearObject3x3(benchmark::State& state) {
    PlacingWorld world;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            world.grid->PutObject(kCategory, kSubtype, 0, kBuildingX, kBuildingY, kBuildingLevel, 0, 0));
        // Clearing is asked for at the middle cell (99, 99), not at the anchor. It also frees the
        // ground for the next iteration's PutObject.
        benchmark::DoNotOptimize(world.grid->ClearObject(kBuildingX - 1, kBuildingY - 1, kBuildingLevel, 1));
    }
}
BENCHMARK(BM_PutObjectAndClearObject3x3);

// The baseline: the same nine cells written and erased by hand.
void BM_RawCellWriteAndErase3x3(benchmark::State& state) {
    PlacingWorld world;
    for (auto _ : state) {
        for (int i = 0; i < kBuildingSide; ++i)
            for (int j = 0; j < kBuildingSide; ++j) {
                // Offsets count back from the anchor: i = 1, j = 2 is the cell (98, 99), with
                // offsetX 2 and offsetY 1. Only i = j = 0 carries the building's category; the
                // other eight are continuations.
                CellRecord& c = *world.grid->CellAt(kBuildingLevel, kBuildingX - j, kBuildingY - i);
                c.category = (i || j) ? std::uint8_t(CategoryContinuation) : std::uint8_t(kCategory);
                c.subtype = (i || j) ? 1 : kSubtype;
                c.offsetX = std::uint8_t(j);
                c.offsetY = std::uint8_t(i);
            }
        // Makes the compiler treat the nine writes as seen; without it they could be dropped,
        // since the erasing below overwrites the same cells.
        benchmark::ClobberMemory();
        for (int i = 0; i < kBuildingSide; ++i)
            for (int j = 0; j < kBuildingSide; ++j)
                EraseCellRecord(*world.grid->CellAt(kBuildingLevel, kBuildingX - j, kBuildingY - i));
        // Likewise keeps the erasures from being merged into the next iteration's writes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawCellWriteAndErase3x3);

} // namespace
