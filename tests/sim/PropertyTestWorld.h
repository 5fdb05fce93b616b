#pragma once
// A map for the property grid, the land prices and the pricing: the tallies'
// map (grid, flat land with the ground structures on level 2, stations) with
// the structure table, and clean property and land-price grids, quote block,
// accounts and business cycle. Everything is put back when the test ends.
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "sim/ConstructionPricing.h"
#include "sim/LandPrices.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "world/StructureTable.h"

#include "TallyTestWorld.h"

namespace kvtest {

class PropertyMapTest : public TallyMapTest {
protected:
    void SetUp() override {
        TallyMapTest::SetUp();
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
        SingletonTable.structureTable = types_.get();
        ResetAll();
    }
    void TearDown() override {
        ResetAll();
        SingletonTable.structureTable = nullptr;
        TallyMapTest::TearDown();
    }
    static void ResetAll() {
        ResetPropertyGrid();
        ResetLandPrices();
        ResetPricingQuote();
        ResetPropertyMarkers();
        ResetCompanyAccounts();
        BusinessCycle = BusinessCycleRecord{};
    }

    // Every land price of the map at one value (units of 10,000 yen).
    static void SetAllLandPrices(int32_t price) { LandPriceGrid.fill(price); }
    // The company's structure at a cell (its column's owned flag).
    void Own(int x, int y) { grid_->cellFlags.SetOwned(x, y); }
    static int64_t Account(int index) { return CompanyAccounts[0][std::size_t(index)]; }

    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
};

} // namespace kvtest
