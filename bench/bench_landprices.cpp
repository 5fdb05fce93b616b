// The land prices of the whole map, renewed at every game start
// (UpdateAllLandPrices, milliseconds), against the block-influence sums alone
// that every price needs; and one visit of the property business step (256
// cells of a developed row, microseconds), which runs five times a game hour.
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "sim/LandPrices.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "sim/PropertyGrid.h"
#include "sim/StationDevelopment.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// Ground level 2 covered with houses, roads, inns, offices and shops, every
// fourth column the company's; the tallies swept so that the blocks carry
// values; a station-area development with its density grid.
struct PricedTownMap {
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CStructureTable> types = std::make_unique<CStructureTable>();
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();

    PricedTownMap() {
        land->cells.assign(kLandCellCount, LandCell{});
        types->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types->Load();
        // A fixed mix in diagonal stripes.
        constexpr std::uint8_t kMix[] = {CategoryRoad, CategoryHotels, CategoryLowRiseBuildings,
            CategoryConvenienceStores, CategoryHouses, CategoryHouses};
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y) {
                *grid->CellAt(2, x, y) = CellRecord{kMix[(x * 7 + y * 13) % 6], 0};
                if (x % 4 == 0) grid->cellFlags.SetOwned(x, y);
            }
        SingletonTable.worldGrid = grid.get();
        SingletonTable.land = land.get();
        SingletonTable.structureTable = types.get();
        SingletonTable.stationDevelopment = development.get();
        RecountAll();
        for (int i = 0; i < 16; ++i) SmoothPassengerPool();
        development->InitFromMap();
        UpdateAllLandPrices();
        SeedRandom(1);
    }
    ~PricedTownMap() {
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        SingletonTable.stationDevelopment = nullptr;
        ResetPropertyGrid();
        ResetLandPrices();
    }
};

void BM_UpdateAllLandPrices(benchmark::State& state) {
    PricedTownMap map;
    for (auto _ : state) {
        UpdateAllLandPrices();
        benchmark::DoNotOptimize(LandPriceGrid[128 * 256 + 128]);
    }
    state.counters["centrePrice"] = double(LandPriceGrid[128 * 256 + 128]);
}
BENCHMARK(BM_UpdateAllLandPrices)->Unit(benchmark::kMillisecond);

// The least a renewal costs: the block influence of every cell.
void BM_BlockInfluenceOfEveryCell(benchmark::State& state) {
    PricedTownMap map;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 256; ++y) sum += SumBlockInfluence(x, y);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BlockInfluenceOfEveryCell)->Unit(benchmark::kMillisecond);

void BM_PropertyBusinessVisit(benchmark::State& state) {
    PricedTownMap map;
    for (int i = 0; i < 256; ++i) StepPropertyBusiness(); // every cell registered
    for (auto _ : state) {
        PropertyBusiness.x = 0;
        PropertyBusiness.y = 128;
        StepPropertyBusiness();
    }
}
BENCHMARK(BM_PropertyBusinessVisit)->Unit(benchmark::kMicrosecond);

} // namespace
