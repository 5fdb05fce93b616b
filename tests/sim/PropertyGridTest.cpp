// The property grid: which cells hold ownable structures, footprints and
// origins, registration, appraisal, ageing and the two property charges.
#include "PropertyTestWorld.h"

#include "sim/CellLists.h"
#include "world/CostTable.h"
#include "sim/StationDevelopment.h"
#include "world/CellRules.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

// A property starts as a structure on the map, which QueryCellStructure recognises as ownable or
// not; registration then copies its kind, level and price into the PropertyGrid record of the same
// column. Appraisal, ageing and the two charges work from that record, while ownership is a flag
// of the column kept apart from it. The tests therefore combine Put, SetPropertyCell and Own as
// needed, and many set a record directly to get round numbers. Amounts in the record are units of
// 10,000 yen; the functions that return values give yen.
class PropertyGridTest : public PropertyMapTest {};

// --- what a cell holds ---

TEST_F(PropertyGridTest, QueryCellStructureTakesTheOwnableStructuresOnly) {
    struct Case {
        const char* name;
        CellRecord cell;
        int found;
        int subtype; // what the query answers as the subtype
    };
    // The yard's cell carries subtype 0. Its size comes from the marks, where 0x04 is answered as
    // subtype 14, and a yard with no size mark is not a property.
    CellRecord yard{CategoryMaterialYard, 0};
    yard.marks = 0x04;
    CellRecord yardWithoutSize{CategoryMaterialYard, 0};
    // An offset other than 0 makes this a further part of the port, not the building that stands
    // for the whole.
    CellRecord portPart{CategoryPort, 1};
    portPart.offsetX = 1;
    CellRecord factoryPart{CategoryFactory, 3};
    factoryPart.offsetX = 1;
    const Case cases[] = {
        {"Condominium", {CategoryCondominiums, 2, 3}, 1, 2},
        {"Houses", {CategoryHouses, 0}, 0, 0},
        {"Park", {CategoryParks, 0}, 0, 0},
        {"HighSpeedTrack", {CategoryHighSpeedTrack, 0}, 0, 0},
        {"PortBuilding", {CategoryPort, 0}, 1, 0},
        {"PortMaterialArea", portPart, 0, 0},
        {"FactoryBuilding", {CategoryFactory, 1}, 1, 1},
        {"FactoryYardCell", factoryPart, 0, 0},
        {"AirportMainBuilding", {CategoryAirport, 0}, 1, 0},
        {"AirportOtherBuilding", {CategoryAirport, 2}, 0, 0},
        {"YardOfSize3x3", yard, 1, 14},
        {"YardWithoutSize", yardWithoutSize, 0, 0},
        {"StationConcourse", {CategoryStationConcourse, 0}, 1, 0},
        {"Continuation", {CategoryContinuation, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // The whole cell is replaced, so no marks or offsets remain from the case before.
        Cell(10, 20) = c.cell;
        PropertyKind kind;
        EXPECT_EQ(QueryCellStructure(kGround, 10, 20, kind), c.found) << c.name;
        // The kind is compared for found structures alone, since it starts uninitialised.
        if (c.found) {
            EXPECT_EQ(kind.category, c.cell.category) << c.name;
            EXPECT_EQ(kind.subtype, c.subtype) << c.name;
            EXPECT_EQ(kind.direction, c.cell.direction) << c.name;
        }
    }
    // x = 256 is one past the map and level 16 is out of range too; both answer 0, as for an empty
    // cell.
    EXPECT_EQ(QueryCellStructure(kGround, 256, 0), 0);
    EXPECT_EQ(QueryCellStructure(16, 10, 20), 0);
}

TEST_F(PropertyGridTest, OwnedMeansTheColumnsFlagOrAnyMaterialYard) {
    Put(10, 20, CategoryHotels, 0);
    EXPECT_EQ(IsCellOwned(kGround, 10, 20), 0);
    Own(10, 20);
    EXPECT_EQ(IsCellOwned(kGround, 10, 20), 1);

    CellRecord yard{CategoryMaterialYard, 0};
    yard.marks = 0x02;
    Cell(11, 20) = yard;
    // No Own call was made for this column: a yard with a size counts as owned by itself.
    EXPECT_EQ(IsCellOwned(kGround, 11, 20), 1);
    // An owned column without an ownable structure is not owned property.
    Own(12, 20);
    Put(12, 20, CategoryHouses, 0);
    // The flag is set, but houses are not ownable, so the structure decides before the flag.
    EXPECT_EQ(IsCellOwned(kGround, 12, 20), 0);
}

TEST_F(PropertyGridTest, TheToolsFormResolvesToTheOwnerFirst) {
    Put(11, 21, CategoryHotels, 0);
    PutContinuation(10, 20, 11, 21);
    // Ownership is set at the hotel's own column, not at (10, 20), so the last check passes only
    // if the continuation is followed.
    Own(11, 21);
    PropertyKind kind;
    // The plain query looks at the cell itself and does not follow a continuation.
    EXPECT_EQ(QueryCellStructure(kGround, 10, 20, kind), 0);
    EXPECT_EQ(QueryCellStructureInView(kGround, 10, 20, kind), 1);
    EXPECT_EQ(kind.category, CategoryHotels);
    EXPECT_EQ(IsCellOwnedInView(kGround, 10, 20), 1);
}

// --- footprints and origins ---

TEST_F(PropertyGridTest, FootprintsByCategorySizeAndRotation) {
    struct Case {
        int rotation, category, subtype, w, h;
    };
    // The size is read from the type data, so the condominium rows test the swap by rotation and
    // not a fixed size.
    const Footprint condo = TypeFootprint(CategoryCondominiums, 0, 0);
    // Odd rotations swap width and height: factory 1 is 5 x 2 at rotation 0 and 2 x 5 at rotation
    // 1. Rotation 2 leaves them as they are. Subtypes without a listed size, such as factory 7 or
    // yard 3, fall back to 1 x 1.
    const Case cases[] = {
        {0, CategoryFactory, 0, 2, 2},
        {0, CategoryFactory, 1, 5, 2},
        {1, CategoryFactory, 1, 2, 5},
        {0, CategoryFactory, 2, 4, 4},
        {0, CategoryFactory, 7, 1, 1},
        {0, CategoryMaterialYard, 13, 2, 2},
        {0, CategoryMaterialYard, 14, 3, 3},
        {2, CategoryMaterialYard, 15, 4, 4},
        {0, CategoryMaterialYard, 3, 1, 1},
        {0, CategoryPort, 0, 3, 5},
        {3, CategoryPort, 0, 5, 3},
        {0, CategoryAirport, 0, 19, 26},
        {1, CategoryAirport, 0, 26, 19},
        {1, CategoryEmpty, 0, 1, 1},
        {1, CategoryContinuation, 0, 1, 1},
        {0, CategoryCondominiums, 0, condo.width, condo.depth},
        {1, CategoryCondominiums, 0, condo.depth, condo.width},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        GetStructureFootprint(c.rotation, c.category, c.subtype, w, h);
        EXPECT_EQ(w, c.w) << c.category << "/" << c.subtype << " rotation " << c.rotation;
        EXPECT_EQ(h, c.h) << c.category << "/" << c.subtype << " rotation " << c.rotation;
        // The two single-value forms must agree with the pair returned above.
        EXPECT_EQ(GetStructureFootprintWidth(c.rotation, c.category, c.subtype), c.w);
        EXPECT_EQ(GetStructureFootprintHeight(c.rotation, c.category, c.subtype), c.h);
    }
}

TEST_F(PropertyGridTest, AFactorysOriginIsACellOfItsFront) {
    struct Case {
        int subtype, direction, dx, dy;
    };
    // dx and dy count from the cell that holds the factory, and they depend on both size and
    // direction.
    const Case cases[] = {{0, 0, 0, 1}, {0, 1, 1, 0}, {0, 2, 0, 0}, {1, 3, 0, 2}, {1, 0, 2, 0}, {1, 1, 0, 0},
        {2, 0, 0, 2}, {2, 1, 2, 0}, {2, 3, 0, 0}};
    for (const Case& c : cases) {
        Cell(50, 60) = CellRecord{CategoryFactory, uint8_t(c.subtype), uint8_t(c.direction)};
        // Starting from a continuation cell checks that the owner is found before the offset is
        // added.
        PutContinuation(49, 60, 50, 60);
        int x = 49, y = 60, level = kGround;
        // The coordinates are replaced in place. For subtype 1 and direction 3, (49, 60) leads to
        // the owner at (50, 60) and then to (50, 62).
        GetStructureOrigin(x, y, level);
        EXPECT_EQ(x, 50 + c.dx) << c.subtype << "/" << c.direction;
        EXPECT_EQ(y, 60 + c.dy) << c.subtype << "/" << c.direction;
    }
}

// --- registration and value ---

TEST_F(PropertyGridTest, SetAndClearKeepTheRecordsBytesAsStated) {
    SetPropertyCell(4, 5, CategoryHotels, 1, 2, 3, 123'456'789);
    const PropertyCell& cell = PropertyCellAt(4, 5);
    EXPECT_EQ(cell.registered, 1);
    EXPECT_EQ(cell.category, CategoryHotels);
    EXPECT_EQ(cell.subtype, 1);
    EXPECT_EQ(cell.direction, 2);
    EXPECT_EQ(cell.level, 3);
    EXPECT_EQ(cell.age, 1);
    // The price is cut to whole units of 10,000 yen, so 6,789 yen are lost and reading it back
    // gives 123,450,000.
    EXPECT_EQ(cell.purchaseValue, 12'345);
    EXPECT_EQ(GetPropertyPurchaseValue(4, 5), 123'450'000);
    // Nothing is registered for an empty or a continuation category.
    SetPropertyCell(6, 5, CategoryContinuation, 0, 0, 2, 1'000'000);
    // The call is ignored although a price was given.
    EXPECT_EQ(PropertyCellAt(6, 5).registered, 0);
    ClearPropertyCell(4, 5);
    EXPECT_EQ(PropertyCellAt(4, 5).registered, 0);
    EXPECT_EQ(PropertyCellAt(4, 5).age, 1);
    EXPECT_EQ(PropertyCellAt(4, 5).purchaseValue, 0);
}

TEST_F(PropertyGridTest, RegistrationPaysForTheLandAndTheBuilding) {
    SetAllLandPrices(3);
    Put(10, 20, CategoryHotels, 0);
    RegisterPropertyCell(10, 20);
    int w, h;
    GetStructureFootprint(0, CategoryHotels, 0, w, h);
    // Widening to int64_t first keeps the whole product in 64 bits.
    const int64_t land = int64_t(w) * h * 3 * 10'000;
    // Land and building are added in yen before the division, so a remainder is cut once.
    EXPECT_EQ(PropertyCellAt(10, 20).purchaseValue, (land + GetStoredCost(CategoryHotels, 0)) / 10'000);
    // The level comes from where the structure stands, as the call names just the column.
    EXPECT_EQ(PropertyCellAt(10, 20).level, kGround);
    // Nothing ownable left: the cell is cleared.
    Put(10, 20, CategoryHouses, 0);
    RegisterPropertyCell(10, 20);
    // Registering again over houses removes the hotel's record.
    EXPECT_EQ(PropertyCellAt(10, 20).registered, 0);
}

TEST_F(PropertyGridTest, AppraisalIsSixtyPercentOfTheLandPlusHalfThePriceAndTheYearlyNet) {
    SetAllLandPrices(5);
    Put(10, 20, CategoryHotels, 0);
    SetPropertyCell(10, 20, CategoryHotels, 0, 0, kGround, 1'000'000'000);
    PropertyGrid[PropertyIndex(10, 20)].net = 300;
    PropertyGrid[PropertyIndex(10, 20)].age = 3;
    const int64_t area = CostOfArea(0, CategoryHotels, 0, 0, 10, 20);
    // Half of 100,000 units is 50,000, and a net result of 300 over 3 years is 100 a year, counted
    // ten times as 1,000. With the land's share this makes 51,000 units, or 510,000,000 yen, on
    // top of it. The divisions stand in the order in which the amounts are cut.
    EXPECT_EQ(AppraisePropertyCell(10, 20), (area * 60 / 100 / 10'000 + 100'000 / 2 + 300 / 3 * 10) * 10'000);
    // A loss larger than half the price counts as nothing rather than less.
    PropertyGrid[PropertyIndex(10, 20)].net = -1'000'000;
    // -1,000,000 / 3 * 10 is about -3,333,330 units against a half price of 50,000. The sum is
    // held at 0 and the land's share remains.
    EXPECT_EQ(AppraisePropertyCell(10, 20), area * 60 / 100 / 10'000 * 10'000);
    // An unregistered cell is worth nothing, and an age of 0 counts as 1.
    PropertyGrid[PropertyIndex(11, 20)].age = 0;
    EXPECT_EQ(AppraisePropertyCell(11, 20), 0);
    // Appraisal is not a pure read: it corrects an age of 0 in the record, even for an
    // unregistered cell.
    EXPECT_EQ(PropertyCellAt(11, 20).age, 1);
}

TEST_F(PropertyGridTest, OwnedValueSumsTheCompanysRegisteredProperty) {
    Put(10, 20, CategoryHotels, 0);
    Put(30, 40, CategoryHotels, 0);
    SetPropertyCell(10, 20, CategoryHotels, 0, 0, kGround, 10'000'000);
    SetPropertyCell(30, 40, CategoryHotels, 0, 0, kGround, 20'000'000);
    // Both hotels are registered, but this one alone is owned and may count.
    Own(30, 40);
    EXPECT_EQ(GetOwnedPropertyValue(), AppraisePropertyCell(30, 40));
    // Guards against both sides of the comparison above being 0.
    EXPECT_GT(GetOwnedPropertyValue(), 0);
}

TEST_F(PropertyGridTest, OwnedValueAndAgeingReachBothEndsOfTheGrid) {
    // The four corners catch a loop that starts late or stops a row or column early.
    const int corners[][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
    int64_t expected = 0;
    for (const auto& c : corners) {
        Put(c[0], c[1], CategoryHotels, 0);
        SetPropertyCell(c[0], c[1], CategoryHotels, 0, 0, kGround, 10'000'000);
        Own(c[0], c[1]);
        PropertyGrid[PropertyIndex(c[0], c[1])].income = 3;
    }
    // The values are taken before ageing, which changes the records they come from.
    for (const auto& c : corners) expected += AppraisePropertyCell(c[0], c[1]);
    EXPECT_EQ(GetOwnedPropertyValue(), expected);
    AgePropertyGrid();
    for (const auto& c : corners) {
        EXPECT_EQ(PropertyCellAt(c[0], c[1]).income, 0) << c[0] << "," << c[1];
        // Registration sets the age to 1, and one ageing raises it to 2.
        EXPECT_EQ(PropertyCellAt(c[0], c[1]).age, 2) << c[0] << "," << c[1];
    }
}

TEST_F(PropertyGridTest, AgeingClearsTheYearAndWearsDownOldNetResults) {
    struct Case {
        int age, ageAfter;
        int32_t net, netAfter;
    };
    // The age stops at 10. From the step that reaches 10 on, a tenth of the net result is taken
    // off, 100 to 90, and a loss shrinks in the same way, -1,000 to -900. At 8 going to 9 nothing
    // is taken off.
    const Case cases[] = {{0, 1, 100, 100}, {1, 2, 100, 100}, {8, 9, 100, 100}, {9, 10, 100, 90}, {10, 10, 100, 90},
        {12, 10, 1'000, 900}, {12, 10, -1'000, -900}};
    for (const Case& c : cases) {
        SetPropertyCell(7, 8, CategoryHotels, 0, 0, kGround, 0);
        // The reference stays valid through AgePropertyGrid, which changes the record in place.
        PropertyCell& cell = PropertyGrid[PropertyIndex(7, 8)];
        cell.age = uint8_t(c.age);
        cell.net = c.net;
        cell.income = 5;
        cell.costs = 6;
        // Ageing also has to reset the totals kept outside the grid, so they get values that would
        // show if left alone.
        PropertyBusiness.tallies[3] = 77;
        PropertyBusiness.passValueSum = 88;
        AgePropertyGrid();
        EXPECT_EQ(cell.age, c.ageAfter) << c.age;
        EXPECT_EQ(cell.net, c.netAfter) << c.age;
        EXPECT_EQ(cell.income, 0);
        EXPECT_EQ(cell.costs, 0);
        EXPECT_EQ(PropertyBusiness.tallies[3], 0);
        EXPECT_EQ(PropertyBusiness.passValueSum, 0);
    }
    // Unregistered cells keep what they hold.
    PropertyGrid[PropertyIndex(9, 9)].income = 4;
    AgePropertyGrid();
    // The income stays at 4 because ageing passes over cells that are not registered.
    EXPECT_EQ(PropertyCellAt(9, 9).income, 4);
}

TEST_F(PropertyGridTest, TheTwoChargesBookEightAndEightyPercentOfTheValue) {
    Put(10, 20, CategoryHotels, 0);
    SetPropertyCell(10, 20, CategoryHotels, 0, 0, kGround, 1'234'567'890);
    const int64_t v = AppraisePropertyCell(10, 20);
    // Both amounts are cut to whole hundreds. For v = 617,280,000 the first is 61,728,000 * 80 /
    // 100 = 49,382,400 and the second 61,728,000 * 8 = 493,824,000.
    const int64_t eight = v / 10 * 80 / 100 / 100 * 100;
    const int64_t eighty = v / 10 * 8 / 100 * 100;
    EXPECT_EQ(eight % 100, 0);
    // A last argument of 0 returns the amount without booking it, so cash is still 0 below.
    EXPECT_EQ(ChargeEightPercentOfValue(10, 20, 0), eight);
    EXPECT_EQ(ChargeEightyPercentOfValue(10, 20, 0), eighty);
    EXPECT_EQ(Account(kCash), 0) << "unposted";
    EXPECT_EQ(ChargeEightPercentOfValue(10, 20, 1), eight);
    EXPECT_EQ(Account(kBusinessExpenses), eight);
    EXPECT_EQ(ChargeEightyPercentOfValue(10, 20, 1), eighty);
    EXPECT_EQ(Account(kBusinessRevenue), eighty);
    // The eight percent is an expense and the eighty percent is revenue, so cash ends at their
    // difference.
    EXPECT_EQ(Account(kCash), eighty - eight);
}

// --- the accounts' bookings reach the cell ---

TEST_F(PropertyGridTest, FactoryAndAirportBookingsOfTheAccountsReachTheCell) {
    Put(10, 20, CategoryFactory, 0);
    ChargeFactoryCostA(0, 10, 20, 1, kGround); // 120,000 yen, not owned
    // 120,000 yen are 12 units in the record, which takes the cost whether or not the cell is
    // owned.
    EXPECT_EQ(PropertyCellAt(10, 20).costs, 12);
    EXPECT_EQ(PropertyCellAt(10, 20).net, -12);
    EXPECT_EQ(Account(kBusinessExpenses), 0);
    Own(10, 20);
    ChargeFactoryCostA(0, 10, 20, 1, kGround);
    // The record adds up both charges.
    EXPECT_EQ(PropertyCellAt(10, 20).costs, 24);
    // The tally and the account hold a single charge, as the first was made before the cell was
    // owned.
    EXPECT_EQ(PropertyBusiness.tallies[kTallyFactories], -120'000);
    EXPECT_EQ(Account(kBusinessExpenses), 120'000);

    Put(40, 50, CategoryAirport, 0);
    Own(40, 50);
    EarnAirportIncome(3, 40, 50, 1);
    // The 3 passed in stands for 300,000 yen, which makes 30 units.
    EXPECT_EQ(PropertyCellAt(40, 50).income, 30);
    EXPECT_EQ(PropertyBusiness.tallies[kTallyAirports], 300'000);
    EXPECT_EQ(Account(kAirportRevenue), 300'000);
}

TEST_F(PropertyGridTest, TheYearlyClosingValuesAndAgesTheProperty) {
    Put(10, 20, CategoryHotels, 0);
    SetPropertyCell(10, 20, CategoryHotels, 0, 0, kGround, 50'000'000);
    Own(10, 20);
    // Taken before the closing, because that raises the age by which the appraisal divides the net
    // result.
    const int64_t value = AppraisePropertyCell(10, 20);
    CloseAccountingYear();
    // After closing, index 1 holds the accounts of the year just ended.
    EXPECT_EQ(CompanyAccounts[1][kPropertyAssets], value);
    EXPECT_EQ(PropertyCellAt(10, 20).age, 2);
}

TEST_F(PropertyGridTest, TheDevelopmentReadsTheCellsAmountsInYen) {
    SetPropertyCell(10, 20, CategoryHotels, 0, 0, kGround, 0);
    // The three amounts are given separately: the net result of -1,001 is added as it is and not
    // worked out from 7 and 3.
    AddToPropertyAmounts(10, 20, 7, 3, -1'001);
    EXPECT_EQ(PropertyIncomeAt(10, 20), 70'000);
    EXPECT_EQ(PropertyCostsAt(10, 20), 30'000);
    EXPECT_EQ(PropertyNetValueAt(10, 20), -10'010'000);
    ClearPropertyCell(10, 20);
    AddToPropertyAmounts(10, 20, 0, 0, -5);
    // The net value reads 0 after an amount was added to the cleared cell.
    EXPECT_EQ(PropertyNetValueAt(10, 20), 0) << "no property registered";
}

} // namespace
} // namespace kvtest
