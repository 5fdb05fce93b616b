// The business cycle: the waves, the map's bonuses, the hourly smoothing,
// the trend notices and the start of a new cycle.
#include "EconomyTestWorld.h"

#include <vector>

namespace {

class BusinessCycleTest : public EconomyTest {
protected:
    // At game hour 0 every wave stands at its phase alone, so a phase picks
    // the raw index: phase 36 gives 58, 43 gives 68, 65 gives 90.
    static void SetPhase(int32_t phase) { BusinessCycle.phase = phase; }
};

TEST_F(BusinessCycleTest, WavesAtTheirPhaseTruncateEachOnItsOwn) {
    const struct {
        int64_t time;
        int32_t a, b, c;
        int32_t index;
    } cases[] = {
        {0, 0, 0, 0, 0}, {0, 13, 13, 13, 22}, // 11 + 33 + 22
        {0, 36, 36, 36, 58},                  // 29 + 88 + 58
        {0, 65, 65, 65, 90},                  // 45 + 135 + 90
        {0, -65, -65, -65, -90},
        // Crests: the single-precision constants leave every sine a hair
        // below 1 in extended precision: 49 + 149 + 99.
        {0, 90, 90, 90, 99},
        // Hour 50: wave A (period 200) at its quarter, B (1,600) and C
        // (10,000) barely moved: 49 + 29 + 3.
        {50 * 3'600'000LL, 0, 0, 0, 27}, {50 * 3'600'000LL + 3'599'999, 0, 0, 0, 27}, // whole hours only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(EconomyIndexAt(c.time, c.a, c.b, c.c), c.index);
    }
    EXPECT_EQ(EconomyIndexAtPhase(0, 65), 90);
}

TEST_F(BusinessCycleTest, MapBonusesAddUpAndTheIndexStopsAt100) {
    FakeBusinessCycleWorld& w = CycleWorld();
    const struct {
        int32_t link0, link1, airportCount, b1, b2, b3, parkCount, phase, index;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 0, 0, 0, 5},
        {2, 2, 0, 0, 0, 0, 0, 0, 10},
        {1, 3, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 0, 0, 0, 0, 0, 5},
        {0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 2, 0, 0, 0, 2},
        {0, 0, 0, 0, 0, 1, 0, 0, 4},
        {0, 0, 0, 0, 0, 0, 5, 0, 0},
        {0, 0, 0, 0, 0, 0, 6, 0, 1},
        {0, 0, 0, 0, 0, 0, 11, 0, 2},
        {0, 0, 0, 0, 0, 0, 21, 0, 3},
        {2, 2, 3, 1, 1, 1, 30, 0, 25},
        {2, 2, 3, 1, 1, 1, 30, 90, 100},
        {0, 0, 0, 0, 0, 1, 0, 90, 100},
        {0, 0, 0, 0, 0, 0, 0, 90, 99},
    };
    for (const auto& c : cases) {
        w.linkStates = {c.link0, c.link1};
        w.airports = c.airportCount;
        w.buildings = {0, c.b1, c.b2, c.b3};
        w.parks = c.parkCount;
        EXPECT_EQ(EconomyIndexAtPhase(0, c.phase), c.index)
            << c.link0 << c.link1 << " airports " << c.airportCount << " parks " << c.parkCount;
    }
}

TEST_F(BusinessCycleTest, WithoutAWorldPutInThereAreNoBonusesAndNoNoticeIsShown) {
    SetBusinessCycleWorld(nullptr); // the game's own world comes back
    ASSERT_NE(&GetBusinessCycleWorld(), static_cast<BusinessCycleWorld*>(&CycleWorld()));
    EXPECT_EQ(EconomyIndexAtPhase(0, 0), 0);
    EXPECT_EQ(EconomyIndexAtPhase(0, 90), 99);

    StockTable[0].key = 1;
    StockTable[0].sharesHeld = 1;
    Option(OptionId::StockDescriptions).value = 1;
    SetPhase(43); // raw 68: from 40 to 49, a strong rise
    BusinessCycle.economyIndex = 40;
    StepBusinessCycle(0);
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{5, 4}}));
}

TEST_F(BusinessCycleTest, TheIndexMovesAThirdOfTheWayEachHour) {
    SetPhase(65); // raw 90
    BusinessCycle.economyIndex = 30;
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i) {
        StepBusinessCycle(0);
        seen.push_back(BusinessCycle.economyIndex);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 63, 72}));
}

TEST_F(BusinessCycleTest, TrendNoticesFollowTheMoveWhileSharesAreHeld) {
    FakeBusinessCycleWorld& w = CycleWorld();
    const struct {
        int32_t phase; // raw 58 -> 46, 68 -> 49, 22 -> 34, 0 -> 26, 90 -> 59 (99 raw)
        int option63;
        int64_t shares;
        int open, group, index;
        std::vector<std::pair<int, int>> notices;
    } cases[] = {
        {36, 1, 1, 0, 0, 0, {{5, 3}}}, {43, 1, 1, 0, 0, 0, {{5, 4}}}, {13, 1, 1, 0, 0, 0, {{5, 6}}},
        {0, 1, 1, 0, 0, 0, {{5, 7}}}, {36, 0, 1, 0, 0, 0, {}}, {43, 1, 0, 0, 0, 0, {}},
        {43, 1, 1, 1, 5, 4, {}},       // already shown
        {43, 1, 1, 1, 4, 4, {{5, 4}}}, // another group's index 4
        {36, 1, 1, 1, 1, 4, {}},       // 3 while an index 4 is shown
        {13, 1, 1, 1, 3, 7, {}},       // 6 while an index 7 is shown
        {13, 1, 1, 0, 5, 6, {{5, 6}}}, // the window is closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        ClearNotices();
        ResetPayments();
        StockTable[0].key = 1;
        StockTable[0].sharesHeld = c.shares;
        Option(OptionId::StockDescriptions).value = c.option63;
        w.shownOpen = c.open != 0;
        w.shownGroup = c.group;
        w.shownIndex = c.index;
        SetPhase(c.phase);
        BusinessCycle.economyIndex = 40;
        StepBusinessCycle(0);
        EXPECT_EQ(Notices(), c.notices);
    }
}

TEST_F(BusinessCycleTest, AZeroPeriodStartsANewCycle) {
    PlayState.totalRealMs = 4'242;
    BusinessCycle = BusinessCycleRecord{};
    (void)EconomyIndexAt(0, 0, 0, 0);
    const BusinessCycleRecord first = BusinessCycle;
    EXPECT_GE(first.phase, 0);
    EXPECT_LT(first.phase, 360);
    EXPECT_GE(first.periodA, 150);
    EXPECT_LT(first.periodA, 250);
    EXPECT_GE(first.periodB, 1'400);
    EXPECT_LT(first.periodB, 2'100);
    EXPECT_GE(first.periodC, 8'000);
    EXPECT_LT(first.periodC, 12'000);
    EXPECT_EQ(first.economyIndex, EconomyIndexAtPhase(0, first.phase));

    // The seed is the clock's real time: the same time draws the same cycle.
    BusinessCycle = BusinessCycleRecord{};
    InitBusinessCycle();
    EXPECT_EQ(BusinessCycle.phase, first.phase);
    EXPECT_EQ(BusinessCycle.periodC, first.periodC);

    RedrawCyclePeriods(2);
    EXPECT_EQ(BusinessCycle.periodA, first.periodA);
    EXPECT_GE(BusinessCycle.periodB, 1'400);
    EXPECT_EQ(BusinessCycle.periodC, first.periodC);
    EXPECT_EQ(GetEconomyIndex(), BusinessCycle.economyIndex);
}

} // namespace
