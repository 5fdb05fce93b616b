#pragma once
// A developed map for the benchmarks of the station-area development and of
// the whole game day.
#include "sim/DevelopmentTestWorld.h"

namespace kvtest {


// A flat map at level 2: a road every eighth row and column, houses,
// offices and shops between them, and 20 ground stations spread over it,
// each with a material yard beside it.
struct DevelopedMap : kvtest::DevelopmentTestWorld {
    static constexpr int kStations = 20;
    static constexpr int kGround = 2;

    DevelopedMap() : DevelopmentTestWorld(kGround) {
        const std::uint8_t buildings[] = {CategoryHouses, CategoryLowRiseBuildings, CategoryConvenienceStores,
            CategoryHouses, CategoryFields, CategoryParks};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                CellRecord& c = *grid->CellAt(kGround, x, y);
                c.category = (x % 8 == 0 || y % 8 == 0) ? std::uint8_t(CategoryRoad) : buildings[(x * 7 + y * 3) % 6];
                c.subtype = 0;
            }
        for (int i = 0; i < kStations; ++i) {
            const StationRecord& s = UseStation(i, 20 + (i % 5) * 50, 20 + (i / 5) * 60, kGround);
            CellRecord& anchor = *grid->CellAt(kGround, s.AnchorX, s.AnchorY);
            anchor.category = CategoryStation;
            anchor.subtype = 1;
            // A material yard beside it, so that its roads grow as well.
            CellRecord& yard = *grid->CellAt(kGround, s.AnchorX + 3, s.AnchorY + 7);
            yard.category = CategoryMaterialYard;
            yard.subtype = 12;
        }
        Rebuild();
        Refill();
    }
    // Every station busy: the weekly reblend spends what a day leaves over.
    void Refill() {
        for (int i = 0; i < kStations; ++i) development->records[std::size_t(i)].passengerStock = 1'000'000;
    }
};

} // namespace kvtest
