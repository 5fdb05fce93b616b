// What the books read of the vehicle catalogue through the game's own
// AccountsWorld: running costs, base fares and catalogue prices.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "transport/CatalogueFiles.h"
#include "transport/VehicleCatalog.h"

#include <vector>

namespace {

class AccountsCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<CatalogueRecord> records(2, kvtest::TestCatalogueRecord());
        records[1].baseFare = 320;
        records[1].kind = 7;
        ASSERT_EQ(catalog_.AddFileRecord(records, 0), 1);
        SetAccountsWorld(nullptr); // the game's own
    }
    void TearDown() override { SingletonTable.vehicleCatalog = nullptr; }

    CVehicleCatalog catalog_;
};

TEST_F(AccountsCatalogueTest, TheBooksAskTheCatalogue) {
    AccountsWorld& world = GetAccountsWorld();
    EXPECT_EQ(world.VehicleBaseFare(1), -1); // no catalogue yet
    EXPECT_EQ(world.SumCarRunningCosts(0, 2), -1);
    EXPECT_LE(world.TrainCatalogPrice(0, 2), 0);

    SingletonTable.vehicleCatalog = &catalog_;
    EXPECT_EQ(world.VehicleBaseFare(1), 320);
    EXPECT_EQ(world.VehicleBaseFare(2), -1);
    // Running costs 200 + 2 × type per two minutes: cars of types 0 and 2.
    EXPECT_EQ(world.SumCarRunningCosts(0, 2), 100 + 102);
    EXPECT_EQ(world.SumCarRunningCosts(1, 2), 20 + 20);
    EXPECT_EQ(world.SumCarRunningCosts(0, 4), -1);
    // Values 1,000 × (type + 1): cars of types 0 and 2.
    EXPECT_EQ(world.TrainCatalogPrice(0, 2), 1'000 + 3'000);
    EXPECT_LE(world.TrainCatalogPrice(0, 0), 0);
}

} // namespace
