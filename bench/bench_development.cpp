// The station-area development on a developed map: one game day of its
// frame step with 20 stations in use (microseconds per game day), and the
// rebuild a game start runs (milliseconds).
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kStations = 20;
constexpr int kGround = 2;
constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kFrameMs = 59'400; // a 33 ms frame at the reset speed

// A flat map at level 2: a road every eighth row and column, houses,
// offices and shops between them, and 20 ground stations spread over it.
struct DevelopedMap {
    DevelopedMap() {
        land->heights.assign(kLandHeightCount, 4 * kGround);
        land->cells.assign(kLandCellCount, LandCell{});
        land->RebuildCells();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.stationList = stations.get();
        SingletonTable.stationDevelopment = development.get();
        const std::uint8_t buildings[] = {CategoryHouses, CategoryLowRiseBuildings, CategoryConvenienceStores,
            CategoryHouses, CategoryFields, CategoryParks};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                CellRecord& c = *grid->CellAt(kGround, x, y);
                c.category = (x % 8 == 0 || y % 8 == 0) ? std::uint8_t(CategoryRoad) : buildings[(x * 7 + y * 3) % 6];
                c.subtype = 0;
            }
        for (int i = 0; i < kStations; ++i) {
            StationRecord& s = stations->Records[i];
            s.Kind = kStationAtGround;
            s.LineCount = 2;
            s.Flags = kStationInUse;
            s.AnchorX = 20 + (i % 5) * 50;
            s.AnchorY = 20 + (i / 5) * 60;
            s.AnchorLevel = kGround;
            s.Index = i;
            s.Data.PlatformLength = kShortPlatform;
            CellRecord& anchor = *grid->CellAt(kGround, s.AnchorX, s.AnchorY);
            anchor.category = CategoryStation;
            anchor.subtype = 1;
        }
        Rebuild();
        for (int i = 0; i < kStations; ++i) development->records[std::size_t(i)].passengerStock = 1'000'000;
    }
    ~DevelopedMap() {
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.stationDevelopment = nullptr;
    }
    void Rebuild() {
        development->Reset();
        for (StationDevelopmentRecord& record : development->records) development->ResetStation(record);
        development->ScanMap();
        development->InitFromMap();
    }

    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations = std::make_unique<CStationList>();
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
};

void BM_DevelopmentGameDay(benchmark::State& state) {
    DevelopedMap map;
    for (auto _ : state)
        for (std::int64_t t = 0; t < kDayMs; t += kFrameMs) map.development->Advance(kFrameMs);
    state.SetLabel("one game day of frames");
}
BENCHMARK(BM_DevelopmentGameDay)->Unit(benchmark::kMicrosecond);

void BM_DevelopmentGameStartRebuild(benchmark::State& state) {
    DevelopedMap map;
    for (auto _ : state) map.Rebuild();
}
BENCHMARK(BM_DevelopmentGameStartRebuild)->Unit(benchmark::kMillisecond);

} // namespace
