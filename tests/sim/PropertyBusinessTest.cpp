// The business step over the property grid and the land prices: what a visit
// does to a cell and to the books, passes, and the land-price formula.
#include "PropertyTestWorld.h"

#include "core/Random.h"
#include "world/CostTable.h"
#include "sim/PassengerPool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvtest {
namespace {

// One step of the property business visits 256 cells from a cursor that runs along x and then to
// the next row. The tests stand a structure in row 0, register it, make it owned or not, run a
// step and compare the cell's record with the accounts and tallies. Records count in units of
// 10,000 yen and the books in yen, hence the factor in many expectations. The land-price tests
// check the formula by itself and then the row step, which moves a cursor of its own in the same
// way.
class PropertyBusinessTest : public PropertyMapTest {
protected:
    void SetUp() override {
        PropertyMapTest::SetUp();
        // A fixed seed makes the random numbers repeat from run to run.
        SeedRandom(7);
    }
    // One visit of the business step to the first row, where the test cells
    // stand.
    static void VisitFirstRow() {
        // Resetting the cursor lets a test visit the same row twice; without it a second step
        // would go on to row 1.
        PropertyBusiness.x = PropertyBusiness.y = 0;
        StepPropertyBusiness();
    }
    // The demand of every category in every block, which the passengers
    // around a cell are summed from.
    static void FillPool(int32_t passengers) {
        // One value everywhere makes the passengers independent of where a test cell stands.
        for (auto& category : MapTallyResults.blockDemand) std::ranges::fill(category, passengers);
    }
};

TEST_F(PropertyBusinessTest, ADemolishedBuildingLeavesAClearedCell) {
    // The record is registered without putting a hotel on the map, which is how a demolished
    // building looks to the step.
    SetPropertyCell(10, 0, CategoryHotels, 0, 0, kGround, 50'000'000);
    PropertyGrid[PropertyIndex(10, 0)].age = 4;
    VisitFirstRow();
    EXPECT_EQ(PropertyCellAt(10, 0).registered, 0);
    // The age goes back to 1 rather than 0, as the appraisal divides the net result by it.
    EXPECT_EQ(PropertyCellAt(10, 0).age, 1);
    EXPECT_EQ(PropertyCellAt(10, 0).purchaseValue, 0);
}

TEST_F(PropertyBusinessTest, AReplacedBuildingIsRegisteredAnewAtItsPrice) {
    SetAllLandPrices(2);
    Put(10, 0, CategoryCondominiums, 1);
    // The record says subtype 0 while the map holds subtype 1; this difference makes the step
    // register the cell again.
    SetPropertyCell(10, 0, CategoryCondominiums, 0, 0, kGround, 1);
    PropertyGrid[PropertyIndex(10, 0)].net = 55;
    VisitFirstRow();
    const PropertyCell& cell = PropertyCellAt(10, 0);
    EXPECT_EQ(cell.subtype, 1);
    // The 55 earned by the former building must not pass to the new one.
    EXPECT_EQ(cell.net, 0);
    const int64_t price = CostOfArea(0, CategoryCondominiums, 1, 0, 10, 0) + GetStoredCost(CategoryCondominiums, 1);
    // The record stores units of 10,000 yen, so land and building are added in yen first and
    // divided once.
    EXPECT_EQ(cell.purchaseValue, price / 10'000);
    // A structure standing on an unregistered cell is registered the same way.
    Put(20, 0, CategoryHotels, 0);
    VisitFirstRow();
    EXPECT_EQ(PropertyCellAt(20, 0).registered, 1);
    EXPECT_EQ(PropertyCellAt(20, 0).category, CategoryHotels);
}

TEST_F(PropertyBusinessTest, AnUnownedPropertyEarnsOnItsCellOnly) {
    FillPool(5'000);
    Put(10, 0, CategoryHotels, 0);
    RegisterPropertyCell(10, 0);
    VisitFirstRow();
    const PropertyCell& cell = PropertyCellAt(10, 0);
    EXPECT_GT(cell.income, 0);
    // Holds after one visit because registration starts the record from zero.
    EXPECT_EQ(cell.net, cell.income - cell.costs);
    // The cell is not owned, so its earnings stay in its record and reach neither accounts nor
    // tallies.
    EXPECT_EQ(Account(kCash), 0);
    EXPECT_EQ(Account(kBusinessRevenue), 0);
    EXPECT_EQ(PropertyBusiness.tallies[kTallyPropertyTotal], 0);
}

TEST_F(PropertyBusinessTest, AnOwnedPropertyBooksItsVisitAndItsTallies) {
    FillPool(5'000);
    Put(10, 0, CategoryHotels, 0);
    RegisterPropertyCell(10, 0);
    // Ownership is what sets this case apart from the unowned one above.
    Own(10, 0);
    VisitFirstRow();
    const PropertyCell& cell = PropertyCellAt(10, 0);
    // With no income the comparisons below could hold as 0 = 0, so the test stops here.
    ASSERT_GT(cell.income, 0);
    EXPECT_EQ(Account(kBusinessRevenue), int64_t(cell.income) * 10'000);
    EXPECT_EQ(Account(kBusinessExpenses), int64_t(cell.costs) * 10'000);
    EXPECT_EQ(Account(kCash), int64_t(cell.net) * 10'000);
    EXPECT_EQ(PropertyBusiness.tallies[kTallyPropertyTotal], int64_t(cell.net) * 10'000);
    // A hotel counts in the tally of its group as well as in the property total.
    EXPECT_EQ(PropertyBusiness.tallies[kTallyInns], int64_t(cell.net) * 10'000);
    // The sum for the running pass takes in the cell's appraisal as it stands after the visit.
    EXPECT_EQ(PropertyBusiness.passValueSum, AppraisePropertyCell(10, 0));
}

TEST_F(PropertyBusinessTest, IncomeStaysWithinZeroAndFiveHundredThousandAVisit) {
    Put(10, 0, CategoryHotels, 0);
    RegisterPropertyCell(10, 0);
    // A quarter of the int32_t range is far above what the cap allows, yet adding four such values
    // still fits the type.
    FillPool(std::numeric_limits<int32_t>::max() / 4);
    VisitFirstRow();
    // In units of 10,000 yen this is 5,000,000,000 yen.
    EXPECT_EQ(PropertyCellAt(10, 0).income, 500'000);
    // Without passengers and with a slump the income is 0, never negative.
    FillPool(0);
    BusinessCycle.economyIndex = -100;
    // Clearing and registering again removes the 500,000 of the first visit from the record.
    ClearPropertyCell(10, 0);
    RegisterPropertyCell(10, 0);
    VisitFirstRow();
    EXPECT_EQ(PropertyCellAt(10, 0).income, 0);
    // Costs may still be charged without income, so the net result can drop below 0.
    EXPECT_LE(PropertyCellAt(10, 0).net, 0);
}

TEST_F(PropertyBusinessTest, OnlyBusinessCategoriesEarn) {
    FillPool(5'000);
    Put(10, 0, CategoryFactory, 0); // ownable, but its money comes from the build jobs
    RegisterPropertyCell(10, 0);
    VisitFirstRow();
    // Registration and earning are separate: the factory gets a record but no income or costs from
    // the visit.
    EXPECT_EQ(PropertyCellAt(10, 0).registered, 1);
    EXPECT_EQ(PropertyCellAt(10, 0).income, 0);
    EXPECT_EQ(PropertyCellAt(10, 0).costs, 0);
}

TEST_F(PropertyBusinessTest, AWholePassSetsThePropertyAccount) {
    FillPool(5'000);
    Put(10, 0, CategoryHotels, 0);
    RegisterPropertyCell(10, 0);
    Own(10, 0);
    for (int i = 0; i < 256; ++i) {
        // Checked before each of the 256 steps, so the account may change in the last one alone.
        ASSERT_EQ(Account(kPropertyAssets), 0) << "before the pass ends, visit " << i;
        StepPropertyBusiness();
    }
    EXPECT_EQ(PropertyBusiness.x, 0);
    EXPECT_EQ(PropertyBusiness.y, 0);
    EXPECT_EQ(Account(kPropertyAssets), AppraisePropertyCell(10, 0));
    // The sum starts again at 0 for the next pass, after being handed to the account.
    EXPECT_EQ(PropertyBusiness.passValueSum, 0);
}

TEST_F(PropertyBusinessTest, TheStepAdvancesAlongXThenWrapsToTheNextRow) {
    // The step starts 56 cells before the end of the last row and has to continue in row 0.
    PropertyBusiness.x = 200;
    PropertyBusiness.y = 255;
    StepPropertyBusiness();
    // 256 cells bring x back to 200 and move y on by one, from 255 to 0.
    EXPECT_EQ(PropertyBusiness.x, 200);
    EXPECT_EQ(PropertyBusiness.y, 0);
}

// --- land prices ---

TEST(LandPriceFormula, DensityInfluenceAndEconomy) {
    struct Case {
        int32_t density, influence, economy, price;
    };
    // The price is 100 * f plus the influence scaled by the economy, where f = density + 11 and at
    // least 1. The influence counts once at -100, one and a half times at 0 and twice at 100:
    // 1,100 + 400 * 1.5 = 1,700.
    const Case cases[] = {
        {-12, 0, 0, 100},                        // f = 1
        {-10, 0, 0, 100},                        // f = d + 11 = 1
        {0, 0, 0, 1'100},                        // f = 11
        {5, 0, 0, 1'600}, {0, 400, -100, 1'500}, // the influence alone
        {0, 400, 0, 1'700},                      // half again
        {0, 400, 100, 1'900},                    // once more
    };
    for (const Case& c : cases)
        EXPECT_EQ(LandPriceFrom(c.density, c.influence, c.economy), c.price)
            << c.density << " " << c.influence << " " << c.economy;
}

TEST_F(PropertyBusinessTest, TheRowStepRenewsTwoHundredFiftySixCellsAlongX) {
    // Zero marks the cells that the step has not reached.
    SetAllLandPrices(0);
    LandPriceStep = {250, 3};
    StepLandPriceRow();
    EXPECT_EQ(LandPriceStep.x, 250);
    EXPECT_EQ(LandPriceStep.y, 4);
    // From x = 250 the step covers six cells of row 3 and then x = 0 to 249 of row 4. Density 0
    // without influence gives 1,100.
    EXPECT_EQ(GetLandPrice(255, 3), 1'100);
    EXPECT_EQ(GetLandPrice(0, 4), 1'100);
    EXPECT_EQ(GetLandPrice(249, 4), 1'100);
    // This cell and (249, 3) lie just outside the two ends of the covered stretch.
    EXPECT_EQ(GetLandPrice(250, 4), 0);
    EXPECT_EQ(GetLandPrice(249, 3), 0);
    UpdateAllLandPrices();
    EXPECT_EQ(std::ranges::count(LandPriceGrid, 1'100), int(LandPriceGrid.size()));
}

TEST_F(PropertyBusinessTest, ALandPriceIsBookedAsABusinessExpense) {
    LandPriceGrid[PropertyIndex(3, 4)] = 250;
    // 250 * 10,000 yen is returned in both calls, but the 0 keeps it out of the books.
    EXPECT_EQ(ChargeLandPrice(3, 4, 0), 2'500'000);
    EXPECT_EQ(Account(kCash), 0);
    EXPECT_EQ(ChargeLandPrice(3, 4, 1), 2'500'000);
    EXPECT_EQ(Account(kBusinessExpenses), 2'500'000);
    EXPECT_EQ(Account(kCash), -2'500'000);
}

} // namespace
} // namespace kvtest
