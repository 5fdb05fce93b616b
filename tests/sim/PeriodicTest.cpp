// The periodic processing: which owner runs at which minute and hour, the
// train running costs, the station hour, working hours and days off, the
// factory yards, the monthly music, the yearly tallies and the day step.
#include "ClockTestSupport.h"
#include "world/WorldGrid.h"

#include <set>
#include <vector>

namespace kvtest {
namespace {

using PeriodicTest = ClockFixture;

// Compares the full list of calls, so order counts as much as presence. The account history comes
// first and the crane arms last in every minute listed; TrainSlots appears at 0, 10 and 50, and
// the property steps at multiples of 12.
TEST_F(PeriodicTest, MinuteSchedule) {
    struct Case {
        int minute;
        std::vector<std::string> calls;
    };
    const std::string H = "UpdateAccountHistory", T = "TrainSlots", A = "TallyMapAssets", P = "StepPropertyBusiness",
                      M = "ScanPropertyMarkers", C = "UpdateCraneArms";
    const Case cases[] = {
        {0, {H, T, P, M, C}},
        {5, {H, A, "SmoothPassengerPool", C}},
        {7, {H, C}},
        {10, {H, T, C}},
        {12, {H, P, M, C}},
        {15, {H, A, C}},
        {24, {H, P, M, C}},
        {25, {H, A, "StepBusinessCycle", C}},
        {35, {H, A, "StepWeather", C}},
        {36, {H, P, M, C}},
        {48, {H, P, M, C}},
        {50, {H, T, C}},
        {55, {H, A, "StepLandPriceRow", C}},
        {59, {H, C}},
    };
    PlayState.gameTime = 1'234'567;
    for (const Case& c : cases) {
        owners.Clear();
        SetDate(2005, 6, 7, 9, c.minute);
        OnMinuteTick();
        std::vector<std::string> calls;
        // The running cost is booked once per train slot in the minutes when the trains are
        // handled, which would swamp the list. It is dropped here and has its own tests below.
        for (const std::string& name : owners.calls)
            if (name != "PostTrainRunningCost") calls.push_back(name);
        EXPECT_EQ(calls, c.calls) << "minute " << c.minute;
    }
    SetDate(2005, 6, 7, 9, 25);
    owners.Clear();
    OnMinuteTick();
    EXPECT_EQ(owners.ArgsOf("StepBusinessCycle"), std::vector<int64_t>{1'234'567}) << "with the game time";
}

// Running time is charged in whole minutes of 32 units and the rest is kept for the next booking:
// 95 = 2 x 32 + 31 books 2 minutes and keeps 31. Negative time cuts toward zero, so -95 gives -2
// and -31, where rounding down would give -3 and 1.
TEST_F(PeriodicTest, TrainRunningCostChargesWholeMinutes) {
    struct Case {
        int32_t accumulated;
        int32_t minutes;
        int32_t kept;
    };
    const Case cases[] = {
        {95, 2, 31},
        {32, 1, 0},
        {31, 0, 31},
        {0, 0, 0},
        {-95, -2, -31},
    };
    // Minute 10 is one of the minutes that handle the trains; in a minute such as 7 nothing would
    // be booked.
    SetDate(2005, 6, 7, 9, 10);
    // Each case gets a train slot of its own, so a single tick covers them all and slot i answers
    // for case i.
    for (std::size_t i = 0; i < std::size(cases); ++i) owners.costs[i].runningTime = cases[i].accumulated;
    OnMinuteTick();
    // Slots with no running time are booked too, with 0 minutes.
    ASSERT_EQ(owners.Count("PostTrainRunningCost"), CTrainFleet::kTrainSlots) << "every slot is booked";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(owners.ArgsOf("PostTrainRunningCost", int(i)), (std::vector<int64_t>{int64_t(i), cases[i].minutes}))
            << cases[i].accumulated;
        EXPECT_EQ(owners.costs[i].runningTime, cases[i].kept) << cases[i].accumulated;
    }
}

// The daily total stops at 3,000,000,000. Adding 4,000,000,000 to 1,000,000,000 in 32 bits would
// wrap to 705,032,704, which is below the cap and would pass unnoticed, so the sum has to be made
// in a wider type.
TEST_F(PeriodicTest, TheDaysTrainCostIsCappedWithoutWrapping) {
    struct Case {
        uint32_t before;
        int64_t cost;
        uint32_t after;
    };
    const Case cases[] = {
        {1000, 250, 1250}, {2'999'999'000u, 5000, 3'000'000'000u},
        {1'000'000'000u, 4'000'000'000, 3'000'000'000u},       // would wrap in 32 bits
        {3'000'000'000u, 1, 3'000'000'000u}, {1000, -7, 1000}, // a refused booking adds nothing
    };
    SetDate(2005, 6, 7, 9, 20);
    for (const Case& c : cases) {
        // The fields are running time, daily total and daily counter. The 32 units make exactly
        // one minute to charge.
        owners.costs[0] = TrainCostRecord{32, c.before, 5};
        // This is what the recorded booking hands back as the cost, and that returned amount is
        // what goes into the daily total.
        owners.trainCost = c.cost;
        OnMinuteTick();
        EXPECT_EQ(owners.costs[0].dailyCostTotal, c.after) << c.before << " + " << c.cost;
        EXPECT_EQ(owners.costs[0].dailyCounter, 5u);
    }
}

TEST_F(PeriodicTest, MidnightStartsTheTrainsNewDay) {
    // The 64 units are two minutes still to be booked at midnight, and the booking returns 100.
    // The total must nevertheless end at 0, so the daily figures are cleared after the booking;
    // clearing first would leave 100.
    owners.costs[3] = TrainCostRecord{64, 12'345, 6};
    owners.trainCost = 100;
    SetDate(2005, 6, 8, 0, 0);
    OnMinuteTick();
    EXPECT_EQ(owners.costs[3].dailyCostTotal, 0u);
    EXPECT_EQ(owners.costs[3].dailyCounter, 0u);
    EXPECT_EQ(owners.costs[3].runningTime, 0);
}

// A notice needs all three values: a slot byte other than 0xFF, the flag set and the state 0x82.
// Each of the other cases changes one of them and must stay silent.
TEST_F(PeriodicTest, AStoppedTrainRaisesOneNotice) {
    struct Case {
        uint8_t slotByte, flag, state;
        int notices;
    };
    const Case cases[] = {
        {0, 1, 0x82, 1},
        {0xFF, 1, 0x82, 0}, // a free slot
        {0, 0, 0x82, 0},
        {0, 1, 0x01, 0},
    };
    SetDate(2005, 6, 7, 9, 30);
    for (const Case& c : cases) {
        ClearNotices();
        owners.trains = {};
        owners.trains[7] = TrainSlotView{c.slotByte, c.flag, c.state, nullptr};
        // A second train in the same condition: one tick still raises a single notice for both.
        owners.trains[8] = owners.trains[7];
        OnMinuteTick();
        EXPECT_EQ(NoticeCount(), c.notices) << int(c.slotByte) << " " << int(c.flag) << " " << int(c.state);
        if (c.notices) {
            EXPECT_EQ(NoticeQueue.slots[0].group, 7);
            EXPECT_EQ(NoticeQueue.slots[0].index, 10);
            EXPECT_EQ(NoticeQueue.slots[0].value, 7000);
        }
    }
}

// On a working day the factories run from 10 to 17, the construction sites at 12 and 16, and the
// edge links at 17, while the flag is 1 from 8 to 18. On Saturday and Sunday all of them stay off,
// at the same hours too.
TEST_F(PeriodicTest, WorkingHoursAndDaysOff) {
    struct Case {
        int day;
        int hour;
        bool factories, construction, links;
        int flag;
    };
    // June 2005: the 7th is a Tuesday, the 11th a Saturday, the 12th a Sunday.
    const Case cases[] = {
        {7, 7, false, false, false, 0},
        {7, 8, false, false, false, 1},
        {7, 10, true, false, false, 1},
        {7, 12, true, true, false, 1},
        {7, 16, true, true, false, 1},
        {7, 17, true, false, true, 1},
        {7, 18, false, false, false, 1},
        {7, 19, false, false, false, 0},
        {11, 12, false, false, false, 0},
        {11, 17, false, false, false, 0},
        {12, 16, false, false, false, 0},
    };
    PlayState.frameAdvance = 1; // the factories move only while the game does
    for (const Case& c : cases) {
        owners.Clear();
        // Neither 0 nor 1, so a flag the tick failed to write cannot pass for the expected value.
        WorkingHoursFlag = 7;
        SetDate(2005, 6, c.day, c.hour, 0);
        OnHourTick();
        SCOPED_TRACE(::testing::Message() << "day " << c.day << " hour " << c.hour);
        EXPECT_EQ(owners.Count("FactoryScan"), c.factories ? 1 : 0);
        EXPECT_EQ(owners.Count("StepConstructionSites"), c.construction ? 1 : 0);
        EXPECT_EQ(owners.Count("GrowMapEdgeLinks"), c.links ? 1 : 0);
        EXPECT_EQ(WorkingHoursFlag, c.flag);
    }
}

// Runs the real clock minute by minute instead of setting the hour, so it also shows that the
// calendar hands the right day to the hour step. The working day gives 8 factory scans, 10 to 17
// o'clock, 2 construction steps and 1 links step.
TEST_F(PeriodicTest, NoFactoryOrConstructionStepOnADayOff) {
    // Whole days through the clock: a Saturday, a Sunday, a Monday holiday
    // (the second Monday of January), then a working Tuesday.
    struct Case {
        int day;
        int factories, construction, links;
    };
    const Case cases[] = {{8, 0, 0, 0}, {9, 0, 0, 0}, {10, 0, 0, 0}, {11, 8, 2, 1}};
    PlayState.frameAdvance = 1; // the factories move only while the game does
    for (const Case& c : cases) {
        // Starts one minute before the day, so that the clock itself makes the change of date and
        // not SetDate.
        SetDate(2005, 1, c.day - 1, 23, 59);
        RunClockTick(); // into the day
        owners.Clear();
        int flagHours = 0;
        // 1,439 ticks lead from 00:01 to 23:59. The hour step of midnight ran before the calls
        // were cleared, and stopping here keeps the next day's midnight out of the counts.
        for (int minute = 1; minute < 24 * 60; ++minute) {
            RunClockTick();
            // The flag is added up at each full hour, so a sum of 11 means it was set from 8 to 18
            // o'clock, both included.
            if (GameCalendar.minute == 0) flagHours += WorkingHoursFlag;
        }
        SCOPED_TRACE(::testing::Message() << "January " << c.day);
        EXPECT_EQ(GameCalendar.day, c.day);
        EXPECT_EQ(owners.Count("FactoryScan"), c.factories);
        EXPECT_EQ(owners.Count("StepConstructionSites"), c.construction);
        EXPECT_EQ(owners.Count("GrowMapEdgeLinks"), c.links);
        EXPECT_EQ(flagHours, c.factories ? 11 : 0) << "8 to 18 o'clock";
    }
}

// Only a used station is charged, every hour, but its passenger counts move on only at midnight.
TEST_F(PeriodicTest, StationHourlyCostAndMidnightShift) {
    RecordingOwners::StationEntry used;
    used.view = StationHourView{1, 7, 2, 3, 5};
    used.boarded = {5, 4, 3, 2};
    used.alighted = {9, 8, 7, 6};
    RecordingOwners::StationEntry unused;
    unused.used = false;
    // The unused entry comes first, so the scan has to step over it and go on to the next one.
    owners.stations = {unused, used};

    SetDate(2005, 6, 7, 9, 0);
    OnHourTick();
    ASSERT_EQ(owners.Count("ChargeStationHourlyCost"), 1);
    EXPECT_EQ(owners.ArgsOf("ChargeStationHourlyCost"), (std::vector<int64_t>{1, 7, 3, 3}));
    EXPECT_EQ(owners.stations[1].boarded, (std::array<int32_t, 4>{5, 4, 3, 2})) << "only at 00:00";

    SetDate(2005, 6, 8, 0, 0);
    OnHourTick();
    // The new day starts at 0 in front, the older days move back one place and the oldest, here 2
    // and 6, drops out.
    EXPECT_EQ(owners.stations[1].boarded, (std::array<int32_t, 4>{0, 5, 4, 3}));
    EXPECT_EQ(owners.stations[1].alighted, (std::array<int32_t, 4>{0, 9, 8, 7}));
}

// At 10 on a Tuesday the factories run but construction and links do not, so this is the order for
// an hour of that kind. The whole list is compared: an extra call fails as well as a swapped one.
TEST_F(PeriodicTest, HourStepOrder) {
    PlayState.frameAdvance = 1;
    SetDate(2005, 6, 7, 10, 0);
    OnHourTick();
    const std::vector<std::string> expected = {"FactoryScan", "UpdatePaletteHour", "InvertRoadTrafficPhases",
        "AmbientOnHour", "ShipsOnHour", "FireworksOnHour", "CheckMoneyGoals"};
    EXPECT_EQ(owners.calls, expected);
}

// Music starts only at 00:00 on the first of a month, and December has no track. A track of 0 in
// this table means that no call is expected.
TEST_F(PeriodicTest, MonthlyMusic) {
    struct Case {
        int month, day, hour;
        bool optionOff;
        int64_t track;
    };
    const Case cases[] = {
        {1, 1, 0, false, 169},
        {2, 1, 0, false, 179},
        {3, 1, 0, false, 162},
        {4, 1, 0, false, 165},
        {5, 1, 0, false, 164},
        {6, 1, 0, false, 170},
        {7, 1, 0, false, 168},
        {8, 1, 0, false, 180},
        {9, 1, 0, false, 163},
        {10, 1, 0, false, 167},
        {11, 1, 0, false, 166},
        {12, 1, 0, false, 0},
        {1, 1, 0, true, 0},
        {1, 2, 0, false, 0},
        {1, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        owners.Clear();
        // A value of 1 in the play list option keeps the monthly music from starting.
        Option(OptionId::PlayList).value = c.optionOff ? 1 : 0;
        SetDate(2006, c.month, c.day, c.hour, 0);
        OnHourTick();
        if (c.track)
            EXPECT_EQ(owners.ArgsOf("PlayMonthMusic"), std::vector<int64_t>{c.track}) << c.month;
        else
            EXPECT_EQ(owners.Count("PlayMonthMusic"), 0) << c.month << "-" << c.day << " " << c.hour;
    }
}

TEST_F(PeriodicTest, YearlyTalliesShift) {
    owners.hasTallies = true;
    // Entry i starts as i + 1, so after the shift entry i must hold i, the old value of the entry
    // before it. Copying from the front in place would spread the first value over the whole
    // table.
    for (int i = 0; i < kYearlyTallyLength; ++i) owners.tallies[std::size_t(i)] = i + 1;
    ShiftYearlyHistory();
    EXPECT_EQ(owners.tallies[0], 0);
    for (int i = 1; i < kYearlyTallyLength; ++i) EXPECT_EQ(owners.tallies[std::size_t(i)], i) << i;
}

// The result tells whether a notice was raised. New Year's Day needs the option switched on, but a
// marked day gives its notice with the option off.
TEST_F(PeriodicTest, DayStepNoticesAndResult) {
    struct Case {
        int month, day;
        bool option;
        bool mark;
        int32_t result;
        int group, index;
    };
    const Case cases[] = {
        {1, 1, true, false, 1, 2, 8},
        {1, 1, false, false, 0, 0, 0},
        {1, 2, true, false, 0, 0, 0},
        {5, 20, false, true, 1, 2, 9},
    };
    for (const Case& c : cases) {
        ClearNotices();
        owners.Clear();
        owners.marks.clear();
        // A mark is stored under month and day with no year, so using it up is what keeps it from
        // coming back; the check below wants it gone.
        if (c.mark) owners.marks[{c.month, c.day}] = 2;
        Option(OptionId::CalendarNotices).value = c.option ? 1 : 0;
        SetDate(2006, c.month, c.day, 0, 0);
        EXPECT_EQ(OnNewDay(), c.result) << c.month << "-" << c.day;
        EXPECT_EQ(NoticeCount(), c.result);
        if (c.result) {
            EXPECT_EQ(NoticeQueue.slots[0].group, c.group);
            EXPECT_EQ(NoticeQueue.slots[0].index, c.index);
        }
        EXPECT_TRUE(owners.marks.empty()) << "a mark is used once";
        // The interest rate step comes last on every day, with or without a notice.
        EXPECT_EQ(owners.calls.back(), "StepInterestRate");
    }
}

// Each step is called directly, so each has to check for the suspended game itself and cannot rely
// on the clock to hold it back.
TEST_F(PeriodicTest, SuspendedStepsDoNothing) {
    PlayState.suspended = 1;
    // Midnight on the first of June would otherwise start the month's music and the steps of
    // minute 0, so silence here means something.
    SetDate(2005, 6, 1, 0, 0);
    Option(OptionId::CalendarNotices).value = 1;
    ShiftYearlyHistory();
    RunMonthStep();
    EXPECT_EQ(OnNewDay(), 0);
    OnHourTick();
    OnMinuteTick();
    EXPECT_TRUE(owners.calls.empty());
    EXPECT_EQ(NoticeCount(), 0);
}

// ------------------------------------------------------------ factories

class FactoryYardTest : public PeriodicTest {
protected:
    // The base runs first so that nothing it sets can undo the map and the frame advance chosen
    // here. With an advance of 0 the factories would not grow.
    void SetUp() override {
        PeriodicTest::SetUp();
        owners.map = true;
        PlayState.frameAdvance = 60'000;
    }
    // The direction matters for a building, subtype 0 to 2, because it turns the yard. Yard cells
    // are placed with direction 0.
    void PutFactory(int x, int y, uint8_t subtype, uint8_t direction) {
        owners.cells[{x, y}] = FactoryGridCell{CategoryFactory, subtype, direction};
    }
};

// A building of subtype 0 has 2 yard cells, subtype 1 has 4 and subtype 2 has 8. The order of the
// list is part of the rule, because the first growing cell wins.
struct YardCase {
    int subtype, direction;
    std::vector<std::pair<int, int>> cells; // walk order, relative to the anchor
};

// Yard cells grow from subtype 3 up to 11, where they are done, and a building grows one cell by
// one step in an update. Every pairing of subtype and direction has its own walk, so a wrong
// offset shows up as a cell that stays at 3.
TEST_F(FactoryYardTest, EachBuildingGrowsTheFirstGrowingCellOfItsYard) {
    const YardCase cases[] = {
        {0, 0, {{-1, 1}, {0, 1}}},
        {0, 1, {{1, -1}, {1, 0}}},
        {0, 2, {{-1, -1}, {0, -1}}},
        {0, 3, {{-1, -1}, {-1, 0}}},
        {1, 0, {{2, -1}, {1, -1}, {2, 0}, {1, 0}}},
        {1, 1, {{-1, -4}, {0, -4}, {-1, -3}, {0, -3}}},
        {1, 2, {{-4, -1}, {-3, -1}, {-4, 0}, {-3, 0}}},
        {1, 3, {{0, 2}, {-1, 2}, {0, 1}, {-1, 1}}},
        {2, 0, {{-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 1}}},
        {2, 1, {{2, -3}, {1, -3}, {2, -2}, {1, -2}, {2, -1}, {1, -1}, {2, 0}, {1, 0}}},
        {2, 2, {{-3, -3}, {-2, -3}, {-1, -3}, {0, -3}, {-3, -2}, {-2, -2}, {-1, -2}, {0, -2}}},
        {2, 3, {{-3, -3}, {-2, -3}, {-3, -2}, {-2, -2}, {-3, -1}, {-2, -1}, {-3, 0}, {-2, 0}}},
    };
    // Far enough from every edge that no yard is cut off by the end of the map.
    const int ax = 100, ay = 100;
    for (const YardCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "subtype " << c.subtype << " direction " << c.direction);
        // One growing cell at each place of the yard in turn, the others grown.
        for (std::size_t grow = 0; grow < c.cells.size(); ++grow) {
            owners.cells.clear();
            owners.Clear();
            PutFactory(ax, ay, uint8_t(c.subtype), uint8_t(c.direction));
            for (std::size_t i = 0; i < c.cells.size(); ++i)
                PutFactory(ax + c.cells[i].first, ay + c.cells[i].second, i == grow ? 3 : 11, 0);
            UpdateType36Cells();
            const auto [gx, gy] = c.cells[grow];
            EXPECT_EQ(owners.SubtypeAt(ax + gx, ay + gy), 4) << "cell " << gx << "," << gy;
            // The first cost is booked once, with the subtype and place of the building and not of
            // the cell that grew.
            EXPECT_EQ(owners.ArgsOf("ChargeFactoryCostA"), (std::vector<int64_t>{c.subtype, ax, ay, 0}));
            EXPECT_EQ(owners.Count("ChargeFactoryCostA"), 1);
        }
        // All growing: only the first in the walk grows.
        owners.cells.clear();
        PutFactory(ax, ay, uint8_t(c.subtype), uint8_t(c.direction));
        // 10 is the last step that still grows, so the first cell becomes 11 and the rest must
        // stay at 10.
        for (const auto& [dx, dy] : c.cells) PutFactory(ax + dx, ay + dy, 10, 0);
        UpdateType36Cells();
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(owners.SubtypeAt(ax + c.cells[i].first, ay + c.cells[i].second), i == 0 ? 11 : 10) << i;
    }
}

// The second cost is charged per factory cell, building and yard alike: 2 on good land, 1 when the
// building's own land rules it out, and 0 when the game stands still. A grown yard stops the
// growth but not the cost.
TEST_F(FactoryYardTest, WhatAFactoryCellNeeds) {
    struct Case {
        const char* what;
        FactoryLandCell land;
        uint8_t yardSubtype;
        int64_t advance;
        bool grows;
        int costsB;
    };
    const Case cases[] = {
        {"dry flat land", {4, 0, 0}, 3, 60'000, true, 2},
        {"a fully grown yard", {4, 0, 0}, 11, 60'000, false, 2},
        {"a yard cell of a building's subtype", {4, 0, 0}, 2, 60'000, false, 2},
        {"the game stood still", {4, 0, 0}, 3, 0, false, 0},
        {"sloped", {4, 0, 1}, 3, 60'000, false, 1},
        {"under water", {1, 0, 0}, 3, 60'000, false, 1},
        {"shore", {2, 0, 0}, 3, 60'000, false, 1},
    };
    for (const Case& c : cases) {
        owners.cells.clear();
        owners.land.clear();
        owners.Clear();
        PlayState.frameAdvance = c.advance;
        PutFactory(50, 50, 0, 0);
        // Only the building's land is changed. The yard cell keeps the default, which is why it is
        // still charged when the building is not.
        owners.land[{50, 50}] = c.land;
        // The yard cell's subtype counts as a building when it is 0..2.
        PutFactory(49, 51, c.yardSubtype, 0);
        UpdateType36Cells();
        // Growth means exactly one step up. A cell of subtype 11 or 2 must keep its value, 11
        // because it is done and 2 because it counts as a building.
        EXPECT_EQ(owners.SubtypeAt(49, 51) == c.yardSubtype + 1, c.grows) << c.what;
        EXPECT_EQ(owners.Count("ChargeFactoryCostB"), c.costsB) << c.what;
    }
}

TEST_F(FactoryYardTest, YardsBeyondTheMapEdgeAreNotRead) {
    // Direction 1 of the middle building looks four rows up, direction 2
    // four columns left: from (1, 1) both reach past the edge.
    PutFactory(1, 1, 1, 1);
    PutFactory(1, 3, 1, 2);
    // The far side of the map: this yard reaches two columns to the right, to x = 256.
    PutFactory(254, 254, 2, 1);
    UpdateType36Cells();
    EXPECT_EQ(owners.offMapReads, 0);
    // All three buildings are still charged, so skipping the places beyond the edge must not skip
    // the building itself.
    EXPECT_EQ(owners.Count("ChargeFactoryCostB"), 3);
}

} // namespace
} // namespace kvtest
