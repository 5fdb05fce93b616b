// The station-area development: passenger samples, the ranking order, the
// area pass, the development timers, the density scan and the saved timers.
#include "sim/StationDevelopment.h"

#include "sim/DevelopmentTestWorld.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "platform/os/Process.h"
#include "world/CostTable.h"
#include "transport/StationList.h"
#include "world/Brushes.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Mix = std::array<float, kDevelopmentClasses>;

// The tests use the next index, 4, as a station that is not in use.
constexpr int kAreaStation = 3;
// The 65 x 65 area round this centre runs from 68 to 132 both ways, so it lies wholly on the map.
constexpr int kAreaCentreX = 100, kAreaCentreY = 100, kAreaGround = 2;

// A flat dry map at level 2, one station in use (index 3, a ground station
// anchored at the centre) and the development, all in the singleton table.
class DevelopmentWorld : public ::testing::Test {
protected:
    // The centre is written after the resets, so they cannot wipe it. The random numbers are
    // seeded last, so each test starts from the same state whatever the set-up drew.
    DevelopmentWorld() {
        world_.UseStation(kAreaStation, kAreaCentreX, kAreaCentreY, kAreaGround);
        for (StationDevelopmentRecord& record : development->records) development->ResetStation(record);
        Record().centre = {kAreaCentreX, kAreaCentreY, kAreaGround};
        SeedRandom(7);
    }

    StationDevelopmentRecord& Record() { return development->records[kAreaStation]; }
    // Writes the grid and tells the development nothing. A change counts only once InitFromMap, a
    // scan step or an OnTilePlaced call has looked at it.
    void Put(int category, int subtype, int x, int y, int level = kAreaGround) {
        CellRecord& c = *grid->CellAt(level, x, y);
        c.category = std::uint8_t(category);
        c.subtype = std::uint8_t(subtype);
    }
    // The offsets lead from this cell to its anchor: a cell at (79, 80) with offsets 1 and 0
    // belongs to the anchor at (80, 80). They are stored as bytes, so -1 would become 255.
    void PutContinuation(int x, int y, int dx, int dy, int level = kAreaGround) {
        CellRecord& c = *grid->CellAt(level, x, y);
        c.category = CategoryContinuation;
        c.offsetX = std::uint8_t(dx);
        c.offsetY = std::uint8_t(dy);
    }
    // One seconds step of the station alone.
    void StepStation() {
        // Set again before each step, so the step serves this station wherever the last one left
        // the index.
        development->secondsStation = kAreaStation;
        development->StepOneSecond();
    }

    // Has to stay ahead of the three references below: members are initialised in the order they
    // are declared, and these bind to members of world_.
    kvtest::DevelopmentTestWorld world_{kAreaGround};
    std::unique_ptr<CWorldGrid>& grid = world_.grid;
    std::unique_ptr<CStationList>& stations = world_.stations;
    std::unique_ptr<CStationDevelopment>& development = world_.development;
};

// --- samples ---

struct DominantCase {
    const char* name;
    Mix values;
    int expected;
};
// Classes 1 and 3 share 0.3 in the second row and the lower index is due. Negative values are
// compared like others: -0.5 at index 4 beats the -2.0 around it, and where -1.0 is the largest,
// its first place, 0, is the answer.
const DominantCase kDominantCases[] = {
    {"LargestWins", {0.1f, 0.2f, 0.5f, 0.1f, 0.0f, 0.0f, 0.1f}, 2},
    {"FirstOfEqualMaximaWins", {0.1f, 0.3f, 0.1f, 0.3f, 0.0f, 0.0f, 0.2f}, 1},
    {"LastClass", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f}, 6},
    {"NothingAboveMinusOne", {-1.0f, -2.0f, -1.5f, -3.0f, -1.0f, -1.0f, -4.0f}, 0},
    {"OnlyOneAboveMinusOne", {-2.0f, -2.0f, -2.0f, -2.0f, -0.5f, -2.0f, -2.0f}, 4},
};
class DominantClassTest : public ::testing::TestWithParam<DominantCase> {};
TEST_P(DominantClassTest, PicksTheFirstLargestValue) {
    EXPECT_EQ(DominantClass(GetParam().values), GetParam().expected);
}
// The case's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DominantClassTest, ::testing::ValuesIn(kDominantCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StationRankingTest, ScoreOrderAndDominantWeight) {
    // The second number of each pair is the score, and -1 puts the first pair ahead. Equal scores
    // give 0 even though the first numbers differ, so the comparison itself settles no order
    // between them.
    EXPECT_EQ(CompareStationScoreDesc({1, 9}, {2, 3}), -1);
    EXPECT_EQ(CompareStationScoreDesc({1, 3}, {2, 9}), 1);
    EXPECT_EQ(CompareStationScoreDesc({1, 3}, {2, 3}), 0);
    // The weight 9 stands at indexes 1 and 3, and only the first of them counts as dominant. An
    // index of -1 is accepted and answered with 1.
    const std::int32_t weights[7] = {4, 9, 2, 9, 0, 1, 1};
    EXPECT_EQ(IsDominantWeight(weights, 1), 1);
    EXPECT_EQ(IsDominantWeight(weights, 3), 0); // the first of equal maxima
    EXPECT_EQ(IsDominantWeight(weights, -1), 1);
    const std::int32_t negativeFirst[7] = {-5, -9, -7, -8, -9, -9, -9};
    EXPECT_EQ(IsDominantWeight(negativeFirst, 0), 0);
    EXPECT_EQ(IsDominantWeight(negativeFirst, 2), 1);
}

using StationDevelopmentSampleTest = DevelopmentWorld;

// The amounts are the weights of the mean: 30 of class 6 and 10 of class 3 make 30 / 40 = 0.75 and
// 10 / 40 = 0.25. The last amount and sample are simply replaced, while the mode follows the
// means: it stays 6 although the latest sample was all class 3.
TEST_F(StationDevelopmentSampleTest, SamplesAreAveragedByTheirAmounts) {
    const Mix homes = {0, 0, 0, 0, 0, 0, 1};
    const Mix offices = {0, 0, 0, 1, 0, 0, 0};
    development->AddStationSample(kAreaStation, homes, 30);
    development->AddStationSample(kAreaStation, offices, 10);
    EXPECT_FLOAT_EQ(Record().means[6], 0.75f);
    EXPECT_FLOAT_EQ(Record().means[3], 0.25f);
    EXPECT_FLOAT_EQ(Record().means[0], 0.0f);
    EXPECT_EQ(Record().sampleCount, 40);
    EXPECT_EQ(Record().passengerStock, 40);
    EXPECT_EQ(Record().lastAmount, 10);
    EXPECT_EQ(Record().lastSample[3], 1.0f);
    EXPECT_EQ(Record().mode, 6);
}

struct IgnoredSampleCase {
    const char* name;
    int station;
    std::int32_t amount;
};
// The first row names a station in use, so only its amount can be the reason to ignore it. The
// last two stand directly outside the valid range, 0 to kDevelopmentStations - 1.
const IgnoredSampleCase kIgnoredSamples[] = {
    {"AmountZero", kAreaStation, 0},
    {"StationNotInUse", kAreaStation + 1, 50},
    {"IndexBelowTheList", -1, 50},
    {"IndexPastTheList", kDevelopmentStations, 50},
};
// DevelopmentWorld already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class StationDevelopmentIgnoredSampleTest : public DevelopmentWorld,
                                            public ::testing::WithParamInterface<IgnoredSampleCase> {};
TEST_P(StationDevelopmentIgnoredSampleTest, ChangesNoRecord) {
    // A copy of all the records, because a sample with a bad index could land in some other
    // station's record.
    const auto before = development->records;
    development->AddStationSample(GetParam().station, Mix{1, 0, 0, 0, 0, 0, 0}, GetParam().amount);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(development->records[i].sampleCount, before[i].sampleCount) << i;
        EXPECT_EQ(development->records[i].passengerStock, before[i].passengerStock) << i;
        EXPECT_EQ(development->records[i].means, before[i].means) << i;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentIgnoredSampleTest, ::testing::ValuesIn(kIgnoredSamples),
    [](const auto& info) { return std::string(info.param.name); });

// A negative amount is applied, unlike a zero one: 20 - 50 would be -30, and the stock stops at 0.
TEST_F(StationDevelopmentSampleTest, StockIsClampedAtZero) {
    development->AddStationSample(kAreaStation, Mix{1, 0, 0, 0, 0, 0, 0}, 20);
    development->AddStationSample(kAreaStation, Mix{1, 0, 0, 0, 0, 0, 0}, -50);
    EXPECT_EQ(Record().passengerStock, 0);
}

// A station not in use gives every class the same seventh. One in use that has had no samples
// gives a row of the template table, in hundredths; the test accepts whichever row it is.
TEST_F(StationDevelopmentSampleTest, BoardingMixIsEvenOrATemplate) {
    Mix mix{};
    development->GetBoardingMix(kAreaStation + 1, mix);
    for (float share : mix) EXPECT_FLOAT_EQ(share, 1.0f / 7);
    development->GetBoardingMix(kAreaStation, mix);
    const bool isTemplate = std::any_of(StationTemplateTable.begin(), StationTemplateTable.end(), [&](const auto& t) {
        // Exact comparison of floats: it holds only while the shares are computed as this same
        // product with 0.01f.
        for (std::size_t k = 0; k < t.size(); ++k)
            if (mix[k] != float(t[k]) * 0.01f) return false;
        return true;
    });
    EXPECT_TRUE(isTemplate);
}

struct DistrictCase {
    const char* name;
    std::int32_t kind;
    float mean0, mean1;
    int modeBefore, expected;
};
// The mode before is 5, which is neither of the types a ground station can take here, so a mode
// left alone would show. Type 0 needs its mean strictly ahead; with 0.3 against 0.3 type 1 is
// taken. The elevated station has the means that would give type 0 and still keeps 5.
const DistrictCase kDistrictCases[] = {
    {"GroundStationEqualMeansTakeType1", kStationAtGround, 0.3f, 0.3f, 5, 1},
    {"GroundStationFieldsAheadTakeType0", kStationAtGround, 0.4f, 0.3f, 5, 0},
    {"GroundStationIndustryAheadTakesType1", kStationAtGround, 0.2f, 0.3f, 5, 1},
    {"ElevatedStationKeepsItsMode", kStationElevated, 0.4f, 0.3f, 5, 5},
};
class StationDevelopmentDistrictTest : public DevelopmentWorld, public ::testing::WithParamInterface<DistrictCase> {};
TEST_P(StationDevelopmentDistrictTest, AttemptChoosesTheDistrictType) {
    const DistrictCase& c = GetParam();
    stations->Records[kAreaStation].Kind = c.kind;
    Record().passengerStock = 100;
    Record().means[0] = c.mean0;
    Record().means[1] = c.mean1;
    Record().mode = c.modeBefore;
    // TryAreaTile takes its station and record from these two pointers, not from arguments, so a
    // direct call has to set both first.
    development->currentStation = &stations->Records[kAreaStation];
    development->currentRecord = &Record();
    development->TryAreaTile();
    EXPECT_EQ(Record().mode, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentDistrictTest, ::testing::ValuesIn(kDistrictCases),
    [](const auto& info) { return std::string(info.param.name); });

// --- the area pass ---

using StationDevelopmentAreaTest = DevelopmentWorld;

// Sorting a copy must give 0, 1, 2 and so on without a gap. A cell visited twice would push
// another one out, and that cell would never be counted or built on in a pass.
TEST_F(StationDevelopmentAreaTest, VisitOrderCoversTheAreaOnce) {
    std::vector<int> order(AreaVisitOrder.begin(), AreaVisitOrder.end());
    std::sort(order.begin(), order.end());
    std::vector<int> all(kAreaCells);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
    EXPECT_FALSE(std::equal(all.begin(), all.end(), AreaVisitOrder.begin())) << "the order is shuffled";
}

TEST_F(StationDevelopmentAreaTest, PassEndsOnItsLastStepWithTheCountedClasses) {
    // A house at the area's first raster cell and one at its last.
    Put(CategoryHouses, 0, kAreaCentreX - kAreaHalf, kAreaCentreY - kAreaHalf);
    // Houses in two opposite corners show a pass that misses either end of the area: the size
    // total below would then hold one house, not two.
    Put(CategoryHouses, 0, kAreaCentreX + kAreaHalf, kAreaCentreY + kAreaHalf);
    const int page = Record().rowPage;
    // One step short of a whole pass: readers still have the old row, and the page changes only
    // with the step that wraps areaStep to 0.
    for (int step = 0; step < kAreaCells - 1; ++step) StepStation();
    EXPECT_EQ(Record().rowPage, page);
    EXPECT_EQ(Record().areaStep, kAreaCells - 1);
    StepStation();
    EXPECT_EQ(Record().areaStep, 0);
    EXPECT_NE(Record().rowPage, page);
    const CostRecord& house = GetCostRecord(CategoryHouses, 0);
    // Entry 7 of a row is the sum of the sizes; entries 0 to 6 are the class weights.
    EXPECT_EQ(Record().FinishedRow()[7], 2 * house.fields[kCostFieldSize]);
    EXPECT_EQ(Record().scores[6], 10'000);
    // The largest class is scaled to 10,000 and the others in proportion, in whole numbers. Both
    // houses have the same weights, so their number cancels out and one house's fields are enough
    // for the expected score.
    EXPECT_EQ(Record().scores[5],
        house.fields[kCostFieldClassWeight0 + 5] * 10'000 / house.fields[kCostFieldClassWeight0 + 6]);
    EXPECT_FLOAT_EQ(Record().levels[6], 100.0f);
    float sum = 0;
    for (float share : Record().shares) sum += share;
    EXPECT_FLOAT_EQ(sum, 1.0f);
}

struct PassCase {
    const char* name;
    std::array<std::int32_t, 8> row;
    std::array<std::int32_t, 7> scores;
};
// Scores are entry * 10,000 / largest class weight: 5 of 40 gives 1,250. The 99 is the size total
// and takes no part in finding the largest. 2,000,000,000 * 10,000 does not fit in 32 bits, so the
// product needs a wider type. With a largest weight of 0 the result is as if divided by 1: -5
// becomes -50,000.
const PassCase kPassCases[] = {
    {"EmptyRow", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    {"ScaledToTheLargest", {0, 5, 10, 20, 0, 0, 40, 99}, {0, 1250, 2500, 5000, 0, 0, 10'000}},
    // Rows of large weights over the whole area do not overflow.
    {"LargeWeights", {2'000'000'000, 1'000'000'000, 0, 0, 0, 0, 0, 0}, {10'000, 5'000, 0, 0, 0, 0, 0}},
    {"NegativeEntriesBelowAZeroMaximum", {-5, 0, 0, 0, 0, 0, 0, 0}, {-50'000, 0, 0, 0, 0, 0, 0}},
};
class StationDevelopmentPassTest : public DevelopmentWorld, public ::testing::WithParamInterface<PassCase> {};
TEST_P(StationDevelopmentPassTest, FinishedRowGivesScoresLevelsAndShares) {
    const PassCase& c = GetParam();
    // The row goes where a pass collects its counts; EndAreaPass then turns it into scores, levels
    // and shares without any steps being run.
    Record().CollectingRow() = c.row;
    development->EndAreaPass(Record());
    EXPECT_EQ(Record().scores, c.scores);
    float sum = 0;
    for (std::size_t k = 0; k < 7; ++k) {
        const float level = float(c.scores[k]) * 0.01f;
        // A level is a hundredth of the score, and one at or beyond 1,000 either way counts as 0.
        // No row in the table gets that far: -50,000 makes -500.
        EXPECT_FLOAT_EQ(Record().levels[k], level <= -1000.0f || level >= 1000.0f ? 0.0f : level) << k;
        sum += Record().levels[k];
    }
    // When the levels sum to 0, as for the empty row, nothing can be divided and each class gets a
    // seventh. In the negative row the sum is -500 too, so class 0 has a share of 1.
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(Record().shares[k], sum == 0 ? 1.0f / 7 : Record().levels[k] / sum) << k;
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentPassTest, ::testing::ValuesIn(kPassCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationDevelopmentAreaTest, AWeekWithoutArrivalsLeavesTheFinishedShares) {
    for (int i = 0; i < 3; ++i) Put(CategoryHouses, 0, kAreaCentreX - 3 - i, kAreaCentreY);
    // Fills the shares from the three houses at once, so that the week's end has something other
    // than the arrivals to fall back on.
    development->RecountArea(Record(), 1);
    development->AddStationSample(kAreaStation, Mix{1, 0, 0, 0, 0, 0, 0}, 500);
    // Copied before the days pass; the means must end up equal to the shares as they stood then.
    // The mode changes with them, from the arrivals' class 0 to the houses' class 6.
    const Mix shares = Record().shares;
    development->StepDays(7 * 86'400'000LL);
    EXPECT_EQ(Record().passengerStock, 0);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(Record().means[k], shares[k]) << k;
    EXPECT_EQ(Record().mode, 6);
}

// One day short of the limit: with the week not yet full, neither the stock nor the means may be
// touched.
TEST_F(StationDevelopmentAreaTest, SixDaysKeepTheArrivals) {
    development->AddStationSample(kAreaStation, Mix{1, 0, 0, 0, 0, 0, 0}, 500);
    development->StepDays(6 * 86'400'000LL);
    EXPECT_EQ(Record().passengerStock, 500);
    EXPECT_EQ(Record().means[0], 1.0f);
}

// --- timers ---

struct TimerCase {
    const char* name;
    int category, subtype;
    int timer;
    bool owned;
    int expected;
};
// At the centre the cell value is 16 (closeness 33 halved, no roads): the
// convenience store (grade 0, factor 4) passes its grade and has a target
// of 16 x 1,200 / 55 = 349; the large department store (grade 5) fails.
const TimerCase kTimerCases[] = {
    {"GradePassedRisesBelowTheTarget", CategoryConvenienceStores, 0, 100, false, 103},
    {"GradeFailedFalls", CategoryDepartmentStores, 2, 100, false, 93},
    {"AboveTheTargetFallsFurther", CategoryConvenienceStores, 0, 1000, false, 998},
    {"NoRiseFromTheCeiling", CategoryConvenienceStores, 0, 4800, false, 4793},
    {"NeverBelowZero", CategoryDepartmentStores, 2, 4, false, 0},
    {"OwnedStructureKeepsItsTimer", CategoryConvenienceStores, 0, 100, true, 100},
    {"HousesHaveNoAreaTimer", CategoryHouses, 0, 100, false, 100},
};
class StationDevelopmentTimerTest : public DevelopmentWorld, public ::testing::WithParamInterface<TimerCase> {};
TEST_P(StationDevelopmentTimerTest, AreaStepAdjustsTheTimer) {
    const TimerCase& c = GetParam();
    // The centre cell is the attempt of the step whose shuffled entry is
    // the area's middle.
    const auto middle = std::find(AreaVisitOrder.begin(), AreaVisitOrder.end(), kAreaHalf * kAreaSide + kAreaHalf);
    Record().areaStep = int(middle - AreaVisitOrder.begin());
    Put(c.category, c.subtype, kAreaCentreX, kAreaCentreY);
    if (c.owned) grid->cellFlags.SetOwned(kAreaCentreX, kAreaCentreY);
    development->SetTimer(kAreaCentreX, kAreaCentreY, c.timer);
    // AdjustAreaTileTimer works on the current station and record, which a direct call has to
    // supply.
    development->currentStation = &stations->Records[kAreaStation];
    development->currentRecord = &Record();
    development->AdjustAreaTileTimer();
    EXPECT_EQ(development->Timer(kAreaCentreX, kAreaCentreY), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentTimerTest, ::testing::ValuesIn(kTimerCases),
    [](const auto& info) { return std::string(info.param.name); });

struct FreshTimerCase {
    const char* name;
    int category, subtype;
    int low, high; // inclusive
};
// A factor f gives a timer from 240 * f to 240 * f + 239: 240 to 479 for 1, 1,920 to 2,159 for 8.
// There are three outcomes: a new timer, the old one kept (1,234 for the other company building)
// and the timer cleared (road and field).
const FreshTimerCase kFreshTimers[] = {
    {"HouseFactor1", CategoryHouses, 0, 240, 479},
    {"SkyscraperFactor8", CategorySkyscrapers, 0, 1920, 2159},
    {"CompanyIndustryFactor8", CategoryCompanyBuildings, 4, 1920, 2159},
    {"CompanyOtherKeepsItsTimer", CategoryCompanyBuildings, 1, 1234, 1234},
    {"RoadGetsNone", CategoryRoad, 0, 0, 0},
    {"FieldGetsNone", CategoryFields, 0, 0, 0},
};
class StationDevelopmentFreshTimerTest : public DevelopmentWorld,
                                         public ::testing::WithParamInterface<FreshTimerCase> {};
TEST_P(StationDevelopmentFreshTimerTest, PlacedStructureTakesItsFactorsTimer) {
    const FreshTimerCase& c = GetParam();
    // The timer may fall anywhere in its range, so one call would say little about the bounds. The
    // old value is put back each round, which tells a kept timer from a cleared one.
    for (int i = 0; i < 20; ++i) {
        development->SetTimer(10, 10, 1234);
        development->InitTileTimer(c.category, c.subtype, 10, 10);
        EXPECT_GE(development->Timer(10, 10), c.low);
        EXPECT_LE(development->Timer(10, 10), c.high);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentFreshTimerTest, ::testing::ValuesIn(kFreshTimers),
    [](const auto& info) { return std::string(info.param.name); });

// Without a range check these would hit other columns, since a cell's index is y * 256 + x: (256,
// 0) is the index of (0, 1), and (-1, 10) that of (255, 9). The check over all the timers at the
// end would find such a write.
TEST_F(StationDevelopmentAreaTest, OffMapTimersAreIgnored) {
    development->InitTileTimer(CategoryHouses, 0, -1, 10);
    development->InitTileTimer(CategoryHouses, 0, 10, 256);
    development->SetTimer(256, 0, 5);
    EXPECT_EQ(development->Timer(256, 0), 0);
    EXPECT_TRUE(std::all_of(development->timers.begin(), development->timers.end(), [](auto t) { return t == 0; }));
}

// --- the density scan ---

using StationDevelopmentDensityTest = DevelopmentWorld;

// The brush of a type added (or subtracted) at a column, as a whole grid.
std::vector<std::int32_t> BrushAt(int brush, int x, int y, int sign) {
    // Starts from zeros, so the result holds this one brush and nothing else. A sign of 0 would
    // subtract as well; callers that expect nothing must not call.
    std::vector<std::int32_t> g(kDevelopmentMapCells, 0);
    if (sign > 0)
        (void)AddBrushToGrid(brush, g, 256, 256, x, y);
    else
        (void)SubtractBrushFromGrid(brush, g, 256, 256, x, y);
    return g;
}
// Copies the finished page, the one densityPage names; the other page is the one the scan is
// filling.
std::vector<std::int32_t> ReadPage(const CStationDevelopment& d) {
    const auto& page = d.density[std::size_t(d.densityPage)];
    return std::vector<std::int32_t>(page.begin(), page.end());
}

TEST_F(StationDevelopmentDensityTest, OnlyTheTopCellOfAColumnCounts) {
    // Both blocks stand in the same column at different levels, so the second call does not
    // replace the first. If both counted, the low-rise brush would show in the page as well.
    Put(CategoryLowRiseBuildings, 0, 50, 60, kAreaGround);
    Put(CategoryFactory, 0, 50, 60, 6); // subtracting, on top
    development->InitFromMap();
    EXPECT_EQ(ReadPage(*development), BrushAt(GetDevelopmentRule(CategoryFactory, 0).densityBrush, 50, 60, -1));
}

TEST_F(StationDevelopmentDensityTest, ContinuationCellAddsItsAnchorsBrushOnItsOwnColumn) {
    Put(CategorySkyscrapers, 0, 80, 80);
    // Its own category says nothing about density. The offsets lead to the skyscraper at (80, 80),
    // whose rule supplies the brush, but the brush is laid round (79, 80).
    PutContinuation(79, 80, 1, 0);
    development->InitFromMap();
    const int brush = GetDevelopmentRule(CategorySkyscrapers, 0).densityBrush;
    std::vector<std::int32_t> expected = BrushAt(brush, 80, 80, 1);
    const std::vector<std::int32_t> second = BrushAt(brush, 79, 80, 1);
    // The two brushes overlap, and overlapping values are summed cell by cell.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] += second[i];
    EXPECT_EQ(ReadPage(*development), expected);
}

struct SubtractCase {
    const char* name;
    int category, subtype;
};
const SubtractCase kSubtracting[] = {
    {"Track", CategoryTrack, 0},
    {"HighSpeedTrack", CategoryHighSpeedTrack, 0},
    {"MaglevTrack", CategoryMaglevTrack, 0},
    {"Airport", CategoryAirport, 0},
    {"Factory", CategoryFactory, 3},
    {"CompanyIndustry", CategoryCompanyBuildings, 4},
};
class StationDevelopmentSubtractTest : public DevelopmentWorld, public ::testing::WithParamInterface<SubtractCase> {};
TEST_P(StationDevelopmentSubtractTest, CategoryTakesItsBrushAway) {
    const SubtractCase& c = GetParam();
    // The two coordinates differ widely, so a scan that exchanged x and y would put the brush in
    // another place.
    Put(c.category, c.subtype, 30, 200);
    development->InitFromMap();
    EXPECT_EQ(ReadPage(*development), BrushAt(GetDevelopmentRule(c.category, c.subtype).densityBrush, 30, 200, -1));
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentSubtractTest, ::testing::ValuesIn(kSubtracting),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationDevelopmentDensityTest, StationsAndEmptyColumnsAddNothing) {
    Put(CategoryStation, 0, 40, 40);
    development->InitFromMap();
    const std::vector<std::int32_t> page = ReadPage(*development);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](std::int32_t v) { return v == 0; }));
    // The land price density is the page's value plus 10, so a column with nothing around it gives
    // 10.
    EXPECT_EQ(development->GetLandPriceDensity(40, 40), 10);
}

TEST_F(StationDevelopmentDensityTest, PageFlipsAfterAFullScan) {
    Put(CategoryLowRiseBuildings, 0, 120, 130);
    const int page = development->densityPage;
    // Each step handles one column, and this stops one step before the pass is complete.
    for (int i = 0; i < int(kDevelopmentMapCells) - 1; ++i) development->StepDensityScan();
    EXPECT_EQ(development->densityPage, page);
    EXPECT_EQ(development->GetLandPriceDensity(120, 130), 10) << "readers see the old page until the flip";
    development->StepDensityScan();
    EXPECT_NE(development->densityPage, page);
    EXPECT_EQ(development->densityScanIndex, 0);
    const std::vector<std::int32_t> expected =
        BrushAt(GetDevelopmentRule(CategoryLowRiseBuildings, 0).densityBrush, 120, 130, 1);
    EXPECT_EQ(ReadPage(*development), expected);
    EXPECT_EQ(development->GetLandPriceDensity(120, 130), expected[130 * 256 + 120] + 10);
    // The page left behind by the flip must be blank again, because the next pass adds its brushes
    // onto it; old values would be counted a second time.
    const auto& building = development->density[std::size_t(development->densityPage ^ 1)];
    EXPECT_TRUE(std::all_of(building.begin(), building.end(), [](std::int32_t v) { return v == 0; }));
}

// A pass shows each column as it stood when the scan reached it, whatever
// stood there in the pass before; a column that never changes keeps its
// brush pass after pass.
struct ColumnChangeCase {
    const char* name;
    int beforeCategory, beforeSubtype;
    int afterCategory, afterSubtype, afterSign; // afterSign 0: nothing added
};
// The first pair is what InitFromMap sees and the second what the following pass sees. The sign is
// how the second type enters the page: 1 adds its brush, -1 takes it away.
const ColumnChangeCase kColumnChanges[] = {
    {"Built", CategoryEmpty, 0, CategoryLowRiseBuildings, 0, 1},
    {"Removed", CategoryLowRiseBuildings, 0, CategoryEmpty, 0, 0},
    {"TurnedSubtracting", CategoryLowRiseBuildings, 0, CategoryFactory, 3, -1},
    {"TurnedAdding", CategoryFactory, 3, CategoryLowRiseBuildings, 0, 1},
    {"OtherType", CategoryLowRiseBuildings, 0, CategorySkyscrapers, 0, 1},
    {"Kept", CategoryLowRiseBuildings, 0, CategoryLowRiseBuildings, 0, 1},
};
class StationDevelopmentColumnChangeTest : public DevelopmentWorld,
                                           public ::testing::WithParamInterface<ColumnChangeCase> {
protected:
    // This is one whole pass only if the scan stands at index 0 when it begins; the last step then
    // flips the page.
    void StepPass() {
        for (int i = 0; i < int(kDevelopmentMapCells); ++i) development->StepDensityScan();
    }
    static constexpr int kX = 120, kY = 130, kStillX = 126, kStillY = 133;
};
TEST_P(StationDevelopmentColumnChangeTest, TheNextPassShowsTheColumnAsItStandsThen) {
    const ColumnChangeCase& c = GetParam();
    Put(CategoryLowRiseBuildings, 0, kStillX, kStillY); // overlaps the changing column's brush
    Put(c.beforeCategory, c.beforeSubtype, kX, kY);
    // The page now shows the column as it was before; the change after it goes only into the grid,
    // so the pass has to find it by itself.
    development->InitFromMap();
    Put(c.afterCategory, c.afterSubtype, kX, kY);
    StepPass();
    std::vector<std::int32_t> expected =
        BrushAt(GetDevelopmentRule(CategoryLowRiseBuildings, 0).densityBrush, kStillX, kStillY, 1);
    if (c.afterSign != 0) {
        const std::vector<std::int32_t> changed =
            BrushAt(GetDevelopmentRule(c.afterCategory, c.afterSubtype).densityBrush, kX, kY, c.afterSign);
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] += changed[i];
    }
    EXPECT_EQ(ReadPage(*development), expected);
    // A page that carried values over from earlier passes would differ here, even though the map
    // did not change.
    StepPass();
    EXPECT_EQ(ReadPage(*development), expected) << "an unchanged map gives the same page again";
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentColumnChangeTest, ::testing::ValuesIn(kColumnChanges),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationDevelopmentDensityTest, AChangeBehindTheScanWaitsForTheNextPass) {
    Put(CategoryLowRiseBuildings, 0, 5, 0); // the sixth column of the pass
    const std::vector<std::int32_t> brush =
        BrushAt(GetDevelopmentRule(CategoryLowRiseBuildings, 0).densityBrush, 5, 0, 1);
    // Ten steps handle indexes 0 to 9, so the building at index 5 is already in the page being
    // built when it is removed.
    for (int i = 0; i < 10; ++i) development->StepDensityScan();
    Put(CategoryEmpty, 0, 5, 0);
    // Goes on from step 10, which completes the same pass; the brush stays in that page. Only the
    // loop after it, a full pass over the emptied column, drops it.
    for (int i = 10; i < int(kDevelopmentMapCells); ++i) development->StepDensityScan();
    EXPECT_EQ(ReadPage(*development), brush);
    for (int i = 0; i < int(kDevelopmentMapCells); ++i) development->StepDensityScan();
    const std::vector<std::int32_t> page = ReadPage(*development);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](std::int32_t v) { return v == 0; }));
}

// --- catchment and neighbours ---

using StationDevelopmentStationTest = DevelopmentWorld;

TEST_F(StationDevelopmentStationTest, StationJoinsAndLeavesWithItsWholeCatchment) {
    Put(CategoryStation, 1, kAreaCentreX, kAreaCentreY);
    // The block is in the grid before the development is told, as the notification reports a tile
    // already placed.
    development->OnTilePlaced(CategoryStation, 1, kAreaCentreX, kAreaCentreY, kAreaGround, 0);
    EXPECT_GT(development->catchment[CStationDevelopment::Cell(kAreaCentreX, kAreaCentreY)], 0);
    // Only one station is in use, so a count of 1 means that the station counts itself.
    EXPECT_EQ(Record().neighbourCount, 1);
    EXPECT_EQ(Record().centre, (std::array<std::int32_t, 3>{kAreaCentreX, kAreaCentreY, kAreaGround}));
    // The block leaves the grid before the list tells of the removal.
    Put(CategoryEmpty, 0, kAreaCentreX, kAreaCentreY);
    development->OnTileRemoved(kAreaCentreX, kAreaCentreY, kAreaGround);
    EXPECT_TRUE(
        std::all_of(development->catchment.begin(), development->catchment.end(), [](auto v) { return v == 0; }));
}

TEST_F(StationDevelopmentStationTest, RoadsAddAndTakeTheirInfluence) {
    Put(CategoryRoad, 0, 20, 20);
    development->OnTilePlaced(CategoryRoad, 0, 20, 20, kAreaGround, 0);
    EXPECT_GT(development->roadInfluence[CStationDevelopment::Cell(20, 20)], 0);
    // The road is still in the grid during this call, unlike the station in the test above, whose
    // cell is emptied first.
    development->OnTileRemoved(20, 20, kAreaGround);
    EXPECT_TRUE(std::all_of(
        development->roadInfluence.begin(), development->roadInfluence.end(), [](auto v) { return v == 0; }));
}

// Area steps work through currentRecord, and a notification can come while it is set. Placing the
// station here concerns record 3, so record 0 and the 77 serve as marks that must be back
// afterwards.
TEST_F(StationDevelopmentStationTest, NotificationsRestoreTheSharedScratch) {
    StationDevelopmentRecord* before = &development->records[0];
    development->currentRecord = before;
    development->scratch.x = 77;
    Put(CategoryStation, 1, kAreaCentreX, kAreaCentreY);
    development->OnTilePlaced(CategoryStation, 1, kAreaCentreX, kAreaCentreY, kAreaGround, 0);
    EXPECT_EQ(development->currentRecord, before);
    EXPECT_EQ(development->scratch.x, 77);
}

// --- the saved timers ---

using StationDevelopmentSaveTest = DevelopmentWorld;

TEST_F(StationDevelopmentSaveTest, TimersRoundTrip) {
    // The first and last cells of the map, where a shifted table would show, and one between them
    // with unequal coordinates.
    development->SetTimer(0, 0, 1);
    development->SetTimer(255, 255, 4800);
    development->SetTimer(17, 200, 333);
    std::vector<std::uint8_t> block(CStationDevelopment::GetTimerSaveSize());
    ASSERT_EQ(development->SaveTimers(block), 1);
    // An 8-byte header and 256 * 256 timers of two bytes each: 8 + 131,072 = 131,080.
    EXPECT_EQ(block.size(), 131'080u);
    EXPECT_EQ(block[0], 1);
    // The header holds the version and then the block's size, low byte first: 131,080 is 0x020008,
    // stored as 8, 0, 2.
    EXPECT_EQ(block[4] | block[5] << 8 | block[6] << 16, 131'080);
    EXPECT_TRUE(CStationDevelopment::CheckTimerBlock(block));
    CStationDevelopment other;
    ASSERT_EQ(other.LoadTimers(block), 1);
    EXPECT_EQ(other.timers, development->timers);
}

// A timer is raised by at most 5 and only while below 4,800, so none gets
// past 4,804: a block holding a higher one is refused by the check and by
// the reader, which then leaves the timers as they were.
TEST_F(StationDevelopmentSaveTest, TimersPastTheHighestARaiseReachesAreRefused) {
    // The highest value allowed, the one above it and the largest a 16-bit timer can hold.
    const struct {
        int timer;
        bool taken;
    } cases[] = {{4'804, true}, {4'805, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        development->SetTimer(17, 200, c.timer);
        std::vector<std::uint8_t> block(CStationDevelopment::GetTimerSaveSize());
        // The writer does not test the values: it reports success for 4,805 too, and the refusal
        // comes on reading.
        ASSERT_EQ(development->SaveTimers(block), 1);
        EXPECT_EQ(CStationDevelopment::CheckTimerBlock(block), c.taken);
        CStationDevelopment other;
        // Shows whether the table was touched: a block that is taken replaces every timer, so this
        // cell becomes 0, while a refused one leaves the 999.
        other.SetTimer(5, 5, 999);
        EXPECT_EQ(other.LoadTimers(block), c.taken ? 1 : 0);
        EXPECT_EQ(other.Timer(17, 200), c.taken ? c.timer : 0);
        EXPECT_EQ(other.Timer(5, 5), c.taken ? 0 : 999);
    }
}

struct TimerBlockCase {
    const char* name;
    std::size_t size;
    std::uint32_t version;
    bool checked;
    // What LoadTimers returns; -1 marks a block that is checked but not given to it.
    int loaded;
};
// An empty block is valid and loads with 1, yet the timers still have to be made afresh, as for
// the refused ones. The others have a wrong version or a size that does not match.
const TimerBlockCase kTimerBlocks[] = {
    {"Absent", 0, 0, true, 1},
    {"OtherVersion", kTimerBlockSize, 2, false, 0},
    {"OneByteShort", kTimerBlockSize - 1, 1, false, 0},
    {"OneByteLong", kTimerBlockSize + 1, 1, false, -1},
    {"HeaderOnly", 8, 1, false, 0},
};
class StationDevelopmentTimerBlockTest : public DevelopmentWorld,
                                         public ::testing::WithParamInterface<TimerBlockCase> {};
TEST_P(StationDevelopmentTimerBlockTest, BlocksNotOfTheFormGiveFreshTimers) {
    const TimerBlockCase& c = GetParam();
    // If a timer were read out of this filling it would be 0xEEEE, or 61,166, far above the
    // highest allowed value of 4,804.
    std::vector<std::uint8_t> block(c.size, 0xEE);
    if (c.size >= 4) block[0] = std::uint8_t(c.version), block[1] = block[2] = block[3] = 0;
    EXPECT_EQ(CStationDevelopment::CheckTimerBlock(block), c.checked);
    if (c.loaded < 0) return; // the reader never sees it
    // The house has to be in the grid before the load, because fresh timers are made from the map.
    Put(CategoryHouses, 0, 60, 60);
    development->SetTimer(5, 5, 999);
    // A result of 0 does not tell what became of the timers: here they are made afresh and the 999
    // is gone, while a block of the right form with a timer too high leaves them as they were.
    EXPECT_EQ(development->LoadTimers(block), c.loaded);
    EXPECT_EQ(development->Timer(5, 5), 0);
    // A house has factor 1 and starts at 240 to 479; a bonus in the same range makes 480 to 958.
    EXPECT_GE(development->Timer(60, 60), 480) << "a fresh house timer and the start bonus";
    EXPECT_LE(development->Timer(60, 60), 958);
}
INSTANTIATE_TEST_SUITE_P(Cases, StationDevelopmentTimerBlockTest, ::testing::ValuesIn(kTimerBlocks),
    [](const auto& info) { return std::string(info.param.name); });

// --- the visit order of a fresh process ---

constexpr const char* kOrderFileVariable = "KV_DEVELOPMENT_ORDER_FILE";

// Run only as the child of the test below: writes the area order of the
// process's first development.
TEST(StationDevelopmentFreshProcess, WritesItsFirstAreaOrder) {
    // In an ordinary run the variable is not set and the test skips itself, so it writes no file.
    const char* path = std::getenv(kOrderFileVariable);
    if (!path) GTEST_SKIP() << "run by StationDevelopmentProcessTest";
    // Creating a development fills the global visit order. It is the process's first only because
    // the filter given to the child runs this test and no other.
    CStationDevelopment development;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(AreaVisitOrder.data()), std::streamsize(sizeof AreaVisitOrder));
}

std::vector<char> OrderOfAFreshProcess(const std::string& path) {
    ::setenv(kOrderFileVariable, path.c_str(), 1);
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    // The filter names only the writing test, so the child cannot start children of its own. The
    // sharding variables are cleared above because a child that took itself for one shard of
    // several might leave out its only test.
    const std::vector<std::string> args = {"--gtest_filter=StationDevelopmentFreshProcess.*", "--gtest_brief=1"};
    (void)os::RunProgram("/proc/self/exe", args);
    ::unsetenv(kOrderFileVariable);
    // The program's result is ignored: if the child wrote no file, the stream does not open and
    // the returned vector is empty.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(StationDevelopmentProcessTest, TwoFreshProcessesShuffleTheSameAreaOrder) {
    // The process number keeps test programs running at the same time from sharing these files.
    const std::string dir = ::testing::TempDir() + "kv_" + std::to_string(::getpid()) + "_";
    const std::vector<char> first = OrderOfAFreshProcess(dir + "kv_area_order_1.bin");
    const std::vector<char> second = OrderOfAFreshProcess(dir + "kv_area_order_2.bin");
    // Comes before the comparison, because two children that both failed would give two empty, and
    // so equal, results.
    ASSERT_EQ(first.size(), sizeof AreaVisitOrder);
    EXPECT_EQ(first, second);
}

} // namespace
