// Construction and property pricing: level-scaled and build costs, the 20 %
// charges, the land under a footprint, map-edge links and the quotes of
// collected cells by mode and ownership.
#include "PropertyTestWorld.h"

#include "sim/CellLists.h"
#include "world/CostTable.h"
#include "world/CellRules.h"
#include "world/SpecialTrackPrices.h"
#include "world/TypeClassification.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

// Prices are checked on a small test map: a test puts structures, land prices or collected cells
// in place, calls a pricing function and compares the result with amounts worked out from the
// stored costs. Calls that take a posting argument are also checked against the company accounts,
// which change when it is 1 and stay put when it is 0. The later tests fill ChangedCellList or the
// pending list first, then price it and read the sums from PricingQuote. A pricing overwrites the
// current quote, so the sums have to be read before the next one.
class PricingTest : public PropertyMapTest {};

constexpr int64_t kStationCost = 400'000'000; // category 5, subtype 17

TEST_F(PricingTest, LevelScaledCostGrowsWithTheHeightAboveAndBelowTheGround) {
    // The expectations below are multiples of this amount, so a changed cost table stops the test
    // here instead of failing line by line.
    ASSERT_EQ(GetStoredCost(CategoryStation, 17), kStationCost);
    struct Case {
        int d;
        int64_t factor;
    };
    // One level up costs six times the stored price, 2,400,000,000, while one level down costs
    // sixteen times, 6,400,000,000.
    for (const Case& c : {Case{0, 1}, Case{1, 6}, Case{2, 8}, Case{-1, 16}, Case{-2, 24}})
        EXPECT_EQ(GetLevelScaledCost(CategoryStation, 17, c.d, 0), kStationCost * c.factor) << c.d;
    // The ground counts from level 2 on flat low land.
    EXPECT_EQ(GetHeightScaledCost(kGround + 2, 0, CategoryStation, 17, 5, 5), kStationCost * 8);
    // One level below the ground gives d = -1 and so the factor 16.
    EXPECT_EQ(GetHeightScaledCost(kGround - 1, 0, CategoryStation, 17, 5, 5), kStationCost * 16);
    // The two calls above passed 0 as the second argument, which asks for the price without
    // booking it.
    EXPECT_EQ(Account(kCash), 0);
    // With 1 as the second argument the same function also books the amount, here at factor 1.
    EXPECT_EQ(GetHeightScaledCost(kGround, 1, CategoryStation, 17, 5, 5), kStationCost);
    EXPECT_EQ(Account(kRailwayExpenses), kStationCost);
}

TEST_F(PricingTest, BuildCostBySizeVariantAndTheCapOfSubtypesOneAndTwo) {
    const int64_t c = GetStoredCost(CategoryStation, 17);
    EXPECT_EQ(GetBuildCost(CategoryStation, 17, 0, 0, 0, 1), c);
    // Size 1 pays four quarters of the price and size 3 pays six: 100,000,000 * 6 = 600,000,000.
    EXPECT_EQ(GetBuildCost(CategoryStation, 17, 0, 0, 0, 3), c / 4 * 6);
    // The fifth argument 7 adds half the price, 600,000,000 in place of 400,000,000.
    EXPECT_EQ(GetBuildCost(CategoryStation, 17, 0, 0, 7, 1), c + c / 2);
    EXPECT_EQ(GetBuildCost(CategoryStation, 17, 2, 0, 0, 1), c * 8);
    // Subtypes 1 and 2 are never priced more than one level up.
    const int64_t one = GetStoredCost(CategoryStation, 1);
    ASSERT_GT(one, 0);
    // Five levels up is charged at factor 6, that of a single level. Dividing by 4 before
    // multiplying drops a remainder below 4, so the expectation keeps that order.
    EXPECT_EQ(GetBuildCost(CategoryStation, 1, 5, 0, 0, 1), one * 6 / 4 * 4);
    // The cap does not reach downwards: three levels below the ground still cost the factor 32.
    EXPECT_EQ(GetBuildCost(CategoryStation, 1, -3, 0, 0, 1), one * 32 / 4 * 4);
    EXPECT_EQ(GetBuildCost(0, 17, 0, 0, 0, 1), 0);
    // The fourth argument posts the cost. The earlier calls passed 0, so the account must hold
    // exactly one c afterwards.
    EXPECT_EQ(GetBuildCost(CategoryStation, 17, 0, 1, 0, 1), c);
    EXPECT_EQ(Account(kRailwayExpenses), c);
}

// A station is priced as a whole by its kind: never free, dearer with more
// lines, the long platform and depth; the depot lowest, underground above
// the ground.
TEST_F(PricingTest, StationsCostByKindSizeAndDepth) {
    // These are subtypes of kStationCostCategory. The local kGround = 0 hides the map level of the
    // same name within this test, so no level may be taken from it here. kShort and kLong go in as
    // the fifth argument of GetBuildCost.
    constexpr int kGround = 0, kElevated = 1, kUnderground = 2, kDepot = 3, kShort = 5, kLong = 7;
    for (int kind : {kGround, kElevated, kUnderground, kDepot}) {
        SCOPED_TRACE(kind);
        EXPECT_GT(GetBuildCost(kStationCostCategory, kind, 0, 0, kShort, 1), 0);
        // The loop stops at 4 because it compares with size + 1, which covers sizes 1 to 5.
        for (int size = 1; size < 5; ++size)
            EXPECT_LT(GetBuildCost(kStationCostCategory, kind, 0, 0, kShort, size),
                GetBuildCost(kStationCostCategory, kind, 0, 0, kShort, size + 1));
        EXPECT_LT(GetBuildCost(kStationCostCategory, kind, 0, 0, kShort, 3),
            GetBuildCost(kStationCostCategory, kind, 0, 0, kLong, 3));
    }
    // Size and platform are held fixed so that kind and depth alone make the difference.
    const auto at = [](int kind, int d) { return GetBuildCost(kStationCostCategory, kind, d, 0, kShort, 2); };
    EXPECT_LT(at(kDepot, 0), at(kGround, 0));
    EXPECT_LT(at(kGround, 0), at(kUnderground, -1));
    EXPECT_LT(at(kUnderground, -1), at(kUnderground, -2));
    EXPECT_LT(at(kGround, 0), at(kElevated, 1));
    // The stored prices must already rank this way, before any depth factor is applied.
    EXPECT_LT(GetStoredCost(kStationCostCategory, kDepot), GetStoredCost(kStationCostCategory, kGround));
    EXPECT_LT(GetStoredCost(kStationCostCategory, kGround), GetStoredCost(kStationCostCategory, kUnderground));
}

TEST_F(PricingTest, TwentyPercentChargesBookWhereTheirCategoryBooks) {
    EXPECT_EQ(ChargeTwentyPercent(CategoryStation, 0, 17), kStationCost / 5);
    // A category without a price yields 0 even when posting is requested.
    EXPECT_EQ(ChargeTwentyPercent(0, 1, 17), 0);
    EXPECT_EQ(ChargeTwentyPercent(CategoryHotels, 1, 0), GetStoredCost(CategoryHotels, 0) / 5);
    EXPECT_EQ(Account(kBusinessExpenses), GetStoredCost(CategoryHotels, 0) / 5);
    // The fifth is taken after the surcharge: 600,000,000 / 5 = 120,000,000.
    EXPECT_EQ(ChargeTwentyPercentOfCost(CategoryStation, 17, 0, 7, 1, 1), (kStationCost + kStationCost / 2) / 5);
    EXPECT_EQ(Account(kBusinessExpenses), GetStoredCost(CategoryHotels, 0) / 5 + (kStationCost * 3 / 2) / 5);
}

TEST_F(PricingTest, TheHeightChargeAddsTheSpecialPiecesStackedInTheColumn) {
    // Special pieces of icon class 1 (code 3) directly below and above.
    ASSERT_EQ(CommandToIconIndex(3), 1);
    // Without a track family the piece is priced under kSpecialTrackCostCategory, with its icon
    // class as the subtype.
    ASSERT_EQ(GetTrackTypeInfo(3).family, -1);
    const int level = kGround + 2;
    Put(5, 5, CategoryTrack, 3, level - 1);
    Put(5, 5, CategoryTrack, 3, level + 1);
    // Level + 2 stays empty, and that gap ends the search upwards.
    Put(5, 5, CategoryTrack, 3, level + 3); // past a gap: not reached
    // Each part is divided by five by itself before the sum, so rounding happens per piece.
    const int64_t own = GetHeightScaledCost(level, 0, CategoryStation, 17, 5, 5) / 5;
    // A neighbour is scaled by its own height, not by that of the structure being charged.
    const int64_t below = GetHeightScaledCost(level - 1, 0, kSpecialTrackCostCategory, 1, 5, 5) / 5;
    const int64_t above = GetHeightScaledCost(level + 1, 0, kSpecialTrackCostCategory, 1, 5, 5) / 5;
    EXPECT_EQ(ChargeTwentyPercentOfHeightCost(level, 0, CategoryStation, 17, 5, 5), own + below + above);
}

TEST_F(PricingTest, CostOfAreaSumsTheLandUnderTheFootprintClampedToTheMap) {
    LandPriceGrid[PropertyIndex(10, 20)] = 7;
    LandPriceGrid[PropertyIndex(9, 19)] = 3;
    // The 2 x 2 yard reaches from its cell towards lower x and y, so (10, 20) also covers (9, 19):
    // 10 * 10,000 = 100,000.
    EXPECT_EQ(CostOfArea(0, CategoryMaterialYard, 13, 0, 10, 20), (7 + 3) * 10'000);
    EXPECT_EQ(CostOfArea(0, CategoryEmpty, 0, 0, 10, 20), 7 * 10'000);
    // A 2 x 2 footprint at the map's corner counts the corner four times.
    LandPriceGrid[PropertyIndex(0, 0)] = 1;
    EXPECT_EQ(CostOfArea(0, CategoryMaterialYard, 13, 0, 0, 0), 4 * 10'000);
    EXPECT_EQ(CostOfArea(0, CategoryEmpty, 0, 1, 10, 20), 70'000);
    // Exactly 70,000 shows that the calls with 0 as the last-but-two argument booked nothing.
    EXPECT_EQ(Account(kBusinessExpenses), 70'000);
    // Sixty percent of 70,000 is 42,000, returned as a positive amount and booked as revenue.
    EXPECT_EQ(RefundSixtyPercentOfLand(0, CategoryEmpty, 0, 1, 10, 20), 42'000);
    EXPECT_EQ(Account(kBusinessRevenue), 42'000);
}

TEST_F(PricingTest, EdgeLinkPartsByKind) {
    struct Case {
        int kind, parts;
        int64_t cost;
    };
    // The parts are bits that add up. For kind 0, bit 2 adds 61,792,000,000 - 59,136,000,000 =
    // 2,656,000,000 to bit 1, and no bits cost nothing.
    const Case cases[] = {
        {0, 1 | 2, 61'792'000'000},
        {0, 1, 59'136'000'000},
        {1, 1 | 2 | 8, 991'488'000'000 + 3'872'000'000 + 2'365'700'000},
        {0, 8, 1'215'400'000},
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetEdgeLinkCost(0, c.kind, c.parts, 1, 10, 0), c.cost);
    // The strip: the land of two columns across the map.
    SetAllLandPrices(1);
    // Bit 4 is the strip: 2 * 256 cells at land price 1 make 5,120,000.
    EXPECT_EQ(GetEdgeLinkCost(0, 0, 4, 1, 10, 0), 2 * 256 * 10'000);
    EXPECT_EQ(GetEdgeLinkCost(1, 0, 1 | 4, 0, 0, 30), 59'136'000'000 + 2 * 256 * 10'000);
    EXPECT_EQ(Account(kRailwayExpenses), 59'136'000'000 + 2 * 256 * 10'000);
}

// --- quotes of collected cells ---

class CollectedCellsTest : public PricingTest {
protected:
    // One collected cell at (10, 20) of the ground level.
    void CollectOne() {
        ClearChangedCellList();
        AddChangedCell(10, 20, kGround);
        // A failing ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(ChangedCellList.count, 1);
    }
};

TEST_F(CollectedCellsTest, ModeAndOwnershipDecideTheSums) {
    SetAllLandPrices(10);
    const int64_t t = GetStoredCost(CategoryHotels, 0) / 5;
    const int64_t a = CostOfArea(0, CategoryHotels, 0, 0, 10, 20);
    // Refunds are negative so that the total is a plain sum: land of 100,000 gives -60,000.
    const int64_t r = a * -60 / 100;
    struct Case {
        const char* name;
        int mode;
        bool owned;
        int64_t structure, land, refund;
    };
    // Mode 0 charges land for unowned cells and refunds nothing. Mode 3 adds the refund in both
    // cases. In modes 1 and 2 an owned cell brings the refund alone.
    const Case cases[] = {
        {"BuildOverOwned", 0, true, t, 0, 0},
        {"BuildOverUnowned", 0, false, t, a, 0},
        {"RemoveOwned", 3, true, t, 0, r},
        {"RemoveUnowned", 3, false, t, a, r},
        {"SellOwned", 1, true, 0, 0, r},
        {"SellUnowned", 1, false, t, a, r},
        {"SingleOwned", 2, true, 0, 0, r},
    };
    for (const Case& c : cases) {
        Put(10, 20, CategoryHotels, 0);
        // Ownership left by the previous case has to go before Own is applied again.
        grid_->cellFlags.Clear();
        if (c.owned) Own(10, 20);
        CollectOne();
        const int64_t total = PriceCollectedCells(c.mode);
        const QuoteValues& q = PricingQuote.current;
        EXPECT_EQ(q.structureSum, c.structure) << c.name;
        EXPECT_EQ(q.landSum, c.land) << c.name;
        EXPECT_EQ(q.refundSum, c.refund) << c.name;
        EXPECT_EQ(total, c.structure + c.land + c.refund) << c.name;
        EXPECT_EQ(q.count, 1) << c.name;
    }
    EXPECT_EQ(Account(kCash), 0) << "a quote books nothing";
}

TEST_F(CollectedCellsTest, GroundWithoutAStructureIsPricedByCategory) {
    SetAllLandPrices(10);
    struct Case {
        int mode;
        uint8_t category;
        bool land;
    };
    const Case cases[] = {
        {0, CategoryEmpty, true},
        {0, CategoryHouses, true},
        {0, CategoryTrack, false},
        {3, CategoryHouses, true},
        {3, CategoryTrack, false},
        {1, CategoryHouses, true},
        {1, CategoryStation, false},
    };
    for (const Case& c : cases) {
        ClearChangedCellList();
        // The entry is written by hand to choose its category without putting a structure on the
        // map; the count then has to be set as well.
        ChangedCellList.entries[0] = {1, c.category, 0, 10, 20, uint8_t(kGround)};
        ChangedCellList.count = 1;
        PriceCollectedCells(c.mode);
        EXPECT_EQ(PricingQuote.current.landSum != 0, c.land) << int(c.category) << " mode " << c.mode;
    }
}

TEST_F(CollectedCellsTest, ARefusedPlacementQuotesNothing) {
    SetAllLandPrices(10);
    CollectOne();
    EXPECT_GT(PriceCollectedCells(0), 0);
    CollectOne();
    // The refusal is set after collecting, on a cell that has just priced above zero, so the 0
    // comes from the refusal.
    SetChangedListRefused(kPlacementRefused);
    EXPECT_EQ(PriceCollectedCells(0), 0);
    EXPECT_EQ(PricingQuote.current.total, 0);
    EXPECT_EQ(PricingList.count, 0);
}

TEST_F(CollectedCellsTest, EveryPricingKeepsThePreviousQuote) {
    SetAllLandPrices(10);
    CollectOne();
    const int64_t first = PriceCollectedCells(0);
    SetAllLandPrices(20);
    // The list is not collected again: pricing leaves it intact.
    const int64_t second = PriceCollectedCells(0);
    EXPECT_EQ(second, 2 * first);
    EXPECT_EQ(PricingQuote.previous.total, first);
    EXPECT_EQ(PricingQuote.previous.count, 1);
    // Both ends of the range count, so x from 10 to 11 makes two cells.
    EXPECT_EQ(PriceCellRange(10, 20, 11, 20, 0), 2 * second);
    // A whole range moves the current quote to the previous one once, not once per cell.
    EXPECT_EQ(PricingQuote.previous.total, second);
}

TEST_F(CollectedCellsTest, AnAirportAmongThePricedCellsSetsTheFlag) {
    ClearChangedCellList();
    ChangedCellList.entries[0] = {1, CategoryAirport, 0, 10, 20, uint8_t(kGround)};
    ChangedCellList.count = 1;
    PriceCollectedCells(1);
    EXPECT_EQ(PricingQuote.airport, 1);
    // Pricing a list without an airport must reset the flag, which belongs to the latest quote.
    CollectOne();
    PriceCollectedCells(1);
    EXPECT_EQ(PricingQuote.airport, 0);
}

TEST_F(CollectedCellsTest, PendingTrackCellsArePricedForRemovalWithTheirLevelCost) {
    SetAllLandPrices(10);
    ClearChangedCellList();
    ClearPendingCellList();
    const int straight = TrackTypeForKind(0, 0);
    AddPendingCell(1, CategoryTrack, straight, 0, 10, 20, kGround + 1, 0);
    AddPendingCell(1, CategoryTrack, 3, 0, 11, 20, kGround, 0);
    const TrackTypeInfo info = GetTrackTypeInfo(straight);
    // Ordinary track takes its cost category from its family and its subtype from its index. Type
    // 3 has family -1 and needs the special category instead.
    const int64_t level =
        GetHeightScaledCost(kGround + 1, 0, kTrackFamilyCostCategory + info.family, info.index, 10, 20) +
        GetHeightScaledCost(kGround, 0, kSpecialTrackCostCategory, CommandToIconIndex(3), 11, 20);
    const int64_t total = PricePendingCells();
    EXPECT_EQ(PricingQuote.current.levelCostSum, level);
    EXPECT_EQ(PricingQuote.current.count, 2);
    EXPECT_EQ(total, PricingQuote.current.total);
}

} // namespace
} // namespace kvtest
