// The passenger model: the pools' smoothing toward the block values, the
// demand by category, date, hour, weather and economy, the sums around a
// column with and without taking, and the nearest station.
#include "TallyTestWorld.h"

#include <numeric>

namespace kvtest {
namespace {

using PassengerPoolTest = TallyMapTest;

// The int64_t start value sets the type of the running sum, so adding many 32-bit pools cannot
// overflow.
int64_t PoolTotal() {
    const auto pool = PassengerPool();
    return std::accumulate(pool.begin(), pool.end(), int64_t{0});
}

// The month counts from 1 and the hour from 0, as the table lookup in Base needs; both are used as
// indexes there without a check.
void SetDate(int month, int day, int hour) {
    GameCalendar.month = month;
    GameCalendar.day = day;
    GameCalendar.hour = hour;
}

// hourly x monthly / 50 of the table's row at the calendar's hour and month.
int64_t Base(int k) {
    const PassengerDemandRow& row = PassengerDemandTable[std::size_t(k)];
    // A monthly weight of 50 leaves the hourly weight as it is: 80 x 50 / 50 = 80, while 90 x 95 /
    // 50 gives 171.
    return int64_t(row.hourly[std::size_t(GameCalendar.hour)]) * row.monthly[std::size_t(GameCalendar.month - 1)] / 50;
}

// Each step is (7 x pool + block value) / 8, truncated: 80 / 8 = 10, then (70 + 80) / 8 = 18, then
// (126 + 80) / 8 = 25.
TEST_F(PassengerPoolTest, SmoothingMovesThePoolAnEighthOfTheWayToTheBlockValue) {
    const int b = TallyBlockIndex(3, 4);
    MapTallyResults.blockValues[b] = 80;
    PassengerPool()[b] = 0;
    std::vector<int32_t> steps;
    for (int i = 0; i < 3; ++i) {
        SmoothPassengerPool();
        steps.push_back(PassengerPool()[b]);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{10, 18, 25}));
}

// Seven times either extreme does not fit in 32 bits, so the product has to be formed in 64 bits.
// The results, 1,879,048,191 and -1,879,048,192, fit again after the division.
TEST_F(PassengerPoolTest, SmoothingADamagedPoolDoesNotOverflow) {
    PassengerPool()[0] = INT32_MAX;
    PassengerPool()[1] = INT32_MIN;
    SmoothPassengerPool();
    EXPECT_EQ(PassengerPool()[0], int32_t(int64_t(INT32_MAX) * 7 / 8));
    EXPECT_EQ(PassengerPool()[1], int32_t(int64_t(INT32_MIN) * 7 / 8));
}

TEST_F(PassengerPoolTest, TheTellingRowsOfTheDemandTable) {
    // Row 0 is all zeros, so category 0 has no demand at any hour or month, whatever factors
    // follow.
    const PassengerDemandRow& none = PassengerDemandTable[0];
    for (const uint8_t w : none.hourly) EXPECT_EQ(w, 0);
    for (const uint8_t w : none.monthly) EXPECT_EQ(w, 0);
    const PassengerDemandRow& offices = PassengerDemandTable[14];
    EXPECT_EQ(offices.hourly[7], 80);
    EXPECT_EQ(offices.hourly[8], 90);
    EXPECT_EQ(*std::max_element(offices.hourly.begin(), offices.hourly.end()), 90);
    EXPECT_EQ(
        PassengerDemandTable[17].monthly, (std::array<uint8_t, 12>{10, 10, 10, 20, 30, 60, 95, 90, 70, 40, 20, 10}));
    EXPECT_EQ(
        PassengerDemandTable[18].monthly, (std::array<uint8_t, 12>{95, 90, 70, 50, 20, 10, 10, 10, 10, 20, 50, 80}));
    // Monthly entries start with January at 0, so entries 0 and 11 are the two months around the
    // turn of the year.
    EXPECT_EQ(PassengerDemandTable[11].monthly[0], 99);
    EXPECT_EQ(PassengerDemandTable[11].monthly[11], 99);
    EXPECT_EQ(PassengerDemandTable[11].hourly[6], 50);
    const PassengerDemandRow& centre = PassengerDemandTable[20];
    for (int h = 7; h <= 21; ++h) EXPECT_GE(centre.hourly[h], 70) << h;
}

// Each factor is applied in integers and truncated before the next, so the order matters and
// merging factors changes results: a base of 7 goes 12, 14, 16, while 7 x 2.592 would give 18.
TEST_F(PassengerPoolTest, DemandByDateAndHour) {
    struct Case {
        int category, month, day, hour;
        int64_t (*expected)(int64_t base);
    };
    const Case cases[] = {
        // Christmas Eve evening: 1.8 x 1.2 x 1.2 of the base.
        {10, 12, 24, 18, [](int64_t e) { return e * 18 / 10 * 12 / 10 * 12 / 10; }},
        {10, 12, 24, 17, [](int64_t e) { return e * 12 / 10 * 12 / 10; }},
        {10, 12, 10, 18, [](int64_t e) { return e * 12 / 10; }},
        {11, 12, 31, 20, [](int64_t e) { return e * 18 / 10 * 12 / 10 * 12 / 10; }},
        {11, 1, 1, 9, [](int64_t e) { return e * 18 / 10 * 11 / 10; }},
        {11, 1, 10, 9, [](int64_t e) { return e * 11 / 10; }},
        {11, 1, 11, 9, [](int64_t e) { return e; }},
        {11, 4, 30, 9, [](int64_t e) { return e; }}, // category 11 has no spring days
        {5, 12, 20, 12, [](int64_t e) { return e * 12 / 10 * 12 / 10; }},
        {5, 12, 24, 18, [](int64_t e) { return e * 12 / 10 * 12 / 10; }}, // the evening rule is category 10's
        {5, 1, 3, 12, [](int64_t e) { return e * 11 / 10; }},
        {5, 4, 29, 12, [](int64_t e) { return e * 13 / 10; }},
        {5, 4, 28, 12, [](int64_t e) { return e; }},
        {5, 5, 5, 12, [](int64_t e) { return e * 13 / 10; }},
        {5, 8, 10, 12, [](int64_t e) { return e * 13 / 10; }},
        {5, 8, 20, 12, [](int64_t e) { return e; }},
        {0, 12, 24, 18, [](int64_t) { return int64_t{0}; }},
    };
    for (const Case& c : cases) {
        SetDate(c.month, c.day, c.hour);
        EXPECT_EQ(PassengerDemandFactor(c.category), c.expected(Base(c.category)))
            << "category " << c.category << " on " << c.month << "/" << c.day << " " << c.hour << ":00";
    }
    // The calendar still holds the date of the last case, Christmas Eve at 18:00. A zero base
    // there would let the evening rule pass untested, so that case must stay last.
    EXPECT_GT(Base(10), 0) << "the Christmas case tests a demand";
}

TEST_F(PassengerPoolTest, WeatherAndEconomy) {
    // A June day with no date rule in the expected values, so only weather and economy act on the
    // base.
    SetDate(6, 15, 12);
    const int64_t e = Base(20);
    ASSERT_GT(e, 0);
    struct Case {
        int weather, economy;
        int64_t expected;
    };
    // Weather 1 is neutral. The economy adds a fifth of its value in percent, so 100 gives 120 and
    // -50 gives 90; weather is applied and truncated first.
    const Case cases[] = {
        {0, 0, e * 11 / 10},
        {1, 0, e},
        {2, 0, e * 9 / 10},
        {3, 0, e * 7 / 10},
        {1, 100, e * 120 / 100},
        {1, -50, e * 90 / 100},
        {2, 50, e * 9 / 10 * 110 / 100},
    };
    for (const Case& c : cases) {
        world_.weather = c.weather;
        world_.economy = c.economy;
        EXPECT_EQ(PassengerDemandFactor(20), c.expected) << c.weather << " " << c.economy;
    }
    // The category count is one past the last valid row; both it and -1 must give 0 instead of
    // reading outside the table.
    for (const int k : {-1, kDemandCategoryCount}) EXPECT_EQ(PassengerDemandFactor(k), 0);
}

// Demand in a few blocks around (100, 100) and full pools.
class PoolAroundTest : public PassengerPoolTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the date, demand and pools set here are not
        // overwritten by its own set-up.
        PassengerPoolTest::SetUp();
        SetDate(6, 15, 8);
        // Column (100, 100) lies in block (6, 6), as 100 / 16 = 6. The next three blocks are its
        // neighbours, and (0, 0) is there to show the limit of reach.
        for (const auto& [bx, by] : {std::pair{6, 6}, {6, 5}, {5, 6}, {7, 7}, {0, 0}}) {
            const int b = TallyBlockIndex(bx, by);
            MapTallyResults.blockDemand[14][b] = 400;
            MapTallyResults.blockDemand[20][b] = 250;
            PassengerPool()[b] = 60;
        }
    }
};

TEST_F(PoolAroundTest, TakingNeverGivesMoreThanTheCapNorTakesMoreThanItGives) {
    const int64_t untaken = SumPassengerPool(100, 100, 0, 0);
    // More than 40 on offer makes the small caps really cut the result.
    ASSERT_GT(untaken, 40);
    for (const int32_t cap : {0, 1, 10, 25, 60, 100, 1'000'000}) {
        for (const auto& [bx, by] : {std::pair{6, 6}, {6, 5}, {5, 6}, {7, 7}, {0, 0}})
            PassengerPool()[TallyBlockIndex(bx, by)] = 60;
        // Taken after the refill, so that the difference below is only what this one call removed.
        const int64_t before = PoolTotal();
        const int32_t got = SumPassengerPool(100, 100, 1, cap);
        EXPECT_LE(got, cap) << cap;
        EXPECT_GE(got, 0) << cap;
        EXPECT_EQ(before - PoolTotal(), got) << "every passenger returned left a pool, cap " << cap;
    }
    // A cap above what the pools hold takes what they hold within reach.
    EXPECT_EQ(PassengerPool()[TallyBlockIndex(0, 0)], 60) << "block (0, 0) is out of reach";
}

TEST_F(PoolAroundTest, LookingDoesNotTake) {
    const int64_t before = PoolTotal();
    const int32_t a = SumPassengerPool(100, 100, 0, 0);
    // The third argument is 0 for looking, and then a cap of 0 does not limit the result: the
    // set-up of this class yields more than 40 in the test above.
    EXPECT_EQ(SumPassengerPool(100, 100, 0, 0), a);
    EXPECT_EQ(PoolTotal(), before);
    // The demand of a block at its centre counts whole, then fades by distance.
    const int b = TallyBlockIndex(6, 6);
    // Each category is divided by 100 on its own, so two truncated parts are added, not one
    // truncated sum.
    const int64_t atCentre = int64_t(PassengerDemandFactor(14)) * (400 * 16 / 16) / 100 +
        int64_t(PassengerDemandFactor(20)) * (250 * 16 / 16) / 100;
    // The demand of the neighbouring blocks is removed, as it would reach the centre of block (6,
    // 6) as well.
    MapTallyResults.blockDemand = {};
    MapTallyResults.blockDemand[14][b] = 400;
    MapTallyResults.blockDemand[20][b] = 250;
    EXPECT_EQ(SumPassengerPool(TallyBlockCentre(6), TallyBlockCentre(6), 0, 0), atCentre);
}

// A negative pool counts as empty: the result is 0, not negative, and taking does not move the
// pool toward zero.
TEST_F(PoolAroundTest, ANegativePoolGivesNothing) {
    for (int b = 0; b < kTallyBlockCount; ++b) PassengerPool()[b] = -500;
    EXPECT_EQ(SumPassengerPool(100, 100, 1, 50), 0);
    EXPECT_EQ(PassengerPool()[TallyBlockIndex(6, 6)], -500);
}

// The weight is 16 minus the distance, in sixteenths. At 5 columns, straight or as 3 and 4
// diagonally, it is 11, so 1,600 gives 1,100; from 16 columns on nothing is left.
TEST_F(PassengerPoolTest, BlockInfluenceFadesWithDistance) {
    const int b = TallyBlockIndex(8, 8);
    MapTallyResults.blockValues[b] = 1'600;
    const int c = TallyBlockCentre(8);
    struct Case {
        int x, y;
        int32_t expected;
    };
    const Case cases[] = {
        {c, c, 1'600}, {c + 5, c, 11 * 1'600 / 16}, {c + 3, c + 4, 11 * 1'600 / 16}, {c + 15, c, 1 * 1'600 / 16},
        {c + 16, c, 0}, {c + 12, c + 12, 0}, // 16.97 columns away
    };
    for (const Case& k : cases) EXPECT_EQ(SumBlockInfluence(k.x, k.y), k.expected) << k.x << "," << k.y;
}

class NearestStationTest : public PassengerPoolTest {
protected:
    // Sets only the flag and the anchor; the station's other data stays as the fixture made it.
    void Use(int index, int x, int y, int level) {
        StationRecord& r = stations_->Records[index];
        r.Flags = kStationInUse;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
    }
};

TEST_F(NearestStationTest, TheNearestWinsAndTheFirstOfEquals) {
    Use(2, 50, 50, 3);  // 7 away
    Use(5, 46, 49, 4);  // 3 away
    Use(7, 40, 40, 2);  // far
    Use(9, 40, 49, 5);  // 3 away too, later
    Use(11, 48, 50, 6); // 5 away
    // Limit, x and y go in as the reach and the searched column and come out as the distance and
    // anchor of the station found. Level plays no part in the distance: record 5 is 3 away on any
    // level.
    int limit = 10, x = 43, y = 49, level = -1, average = -1, index = -1;
    ASSERT_EQ(FindNearestStation(limit, x, y, level, average, index), 1);
    // Record 9 is just as near but comes later, so a later station must be strictly nearer to
    // replace an earlier one.
    EXPECT_EQ(index, 5);
    EXPECT_EQ(limit, 3);
    EXPECT_EQ(x, 46);
    EXPECT_EQ(y, 49);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(average, 0);
}

TEST_F(NearestStationTest, NoneWithinTheLimitChangesNothing) {
    Use(0, 100, 100, 2);
    // This record's column matches the search, but without the in-use flag it must not be found.
    stations_->Records[1].AnchorX = 1; // a free record
    // The only station in use is about 141 columns away, far beyond 10, so the values put in here
    // must come back as they were.
    int limit = 10, x = 1, y = 0, level = 7, average = 8, index = 9;
    EXPECT_EQ(FindNearestStation(limit, x, y, level, average, index), 0);
    EXPECT_EQ(limit, 10);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(index, 9);
}

} // namespace
} // namespace kvtest
