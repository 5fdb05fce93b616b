// The company window: page 2's shown year pulled into the fifteen kept
// years, its year buttons, the three 15-year charts on one range, the
// rating chart's points, and each page's controls placed and charts' ranges
// widened before it paints.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/FamiliesFixture.h"
#include "ui/WindowClassTable.h"

#include <cmath>

KV_THREADED_SUITE(CompanyWindowTest);

namespace kvtest {
namespace {

class CompanyWindowTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        ResetCompanyAccounts();
        GameCalendar = GameCalendarRecord{};
        GameCalendar.year = 2020;
    }
    void TearDown() override {
        ResetCompanyAccounts();
        GameCalendar = GameCalendarRecord{};
        kvtest::Family<CCompanyWindow>().shownYear = 0;
        ContentsTest::TearDown();
    }
};

TEST_F(CompanyWindowTest, ShownYearIsPulledIntoTheKeptYears) {
    struct Case {
        int shown, want;
    };
    for (const Case& c :
        {Case{2020, 2020}, Case{2025, 2020}, Case{2006, 2006}, Case{2005, 2006}, Case{1900, 2006}, Case{2013, 2013}})
        EXPECT_EQ(ClampCompanyWindowYear(c.shown, 2020), c.want) << c.shown;
    kvtest::Family<CCompanyWindow>().shownYear = 1999;
    WindowTable[WindowCompany].page = 2;
    (void)DrawWindowContents(WindowCompany, 0, 0, 255, 1.0f);
    // The page shows 2006; drawing it leaves the family's year alone.
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 1999);
}

TEST_F(CompanyWindowTest, YearButtonsFollowTheYearsWithData) {
    // Years back 0 to 3 have a capital; year back 4 has none.
    for (int back = 0; back <= 3; ++back) CompanyAccounts[std::size_t(back)][kCapital] = 1'000'000;
    struct Case {
        int back;
        bool older, newer;
    };
    const Case cases[] = {
        {0, true, false},                  // the current year: no newer one
        {2, true, true}, {3, false, true}, // the year before has no data
        {14, false, true},                 // the oldest kept year
    };
    WindowTable[WindowCompany].page = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        if (c.back == 14) CompanyAccounts[14][kCapital] = 5; // not read: nothing older is kept
        EXPECT_EQ(OlderYearEnabled(c.back), c.older);
        EXPECT_EQ(NewerYearEnabled(c.back), c.newer);
        kvtest::Family<CCompanyWindow>().shownYear = 2020 - c.back;
        (void)DrawWindowContents(WindowCompany, 0, 0, 255, 1.0f);
        EXPECT_EQ((UiControlTable[757].flags & kControlHittable) != 0, c.older);
        EXPECT_EQ((UiControlTable[758].flags & kControlHittable) != 0, c.newer);
    }
}

// Before the window paints, the shown page's chart boxes, name fields and
// rating chart are placed (another page's stay where they were) and the
// accounts page's year buttons take their hit flags. The painter draws
// them (and the tick over each box that is on) where they stand and
// changes none of them.
TEST_F(CompanyWindowTest, EachPagePlacesItsControlsBeforeItPaints) {
    constexpr int kKept = kKeptPlace;
    const PagePlaceCase cases[] = {
        {0, CompanyFirstChartBox, 11, 168},
        {0, CompanySecondChartBox, 11, 326},
        {0, CompanyCityName, kKept, kKept},
        {1, CompanyCityName, 114, 36},
        {1, CompanyName, 396, 36},
        {1, CompanyRatingPicture, 591, 66},
        {1, CompanyFirstChartBox, kKept, kKept},
        {2, CompanyRatingPicture, kKept, kKept},
        {2, CompanyEarlierYear, kKept, kKept},
    };
    Option(OptionId::FirstChartPanel).value = 1;
    Option(OptionId::SecondChartPanel).value = 1;
    FindAllWindowControlRanges();
    ExpectPlacedBeforePaint(WindowCompany, cases, 40, 30);
    Option(OptionId::FirstChartPanel).value = 0;
    Option(OptionId::SecondChartPanel).value = 0;
}

// The charts' ranges grow with the values they show, before the window
// paints and only for the page shown; the painter draws over the range it
// finds and leaves it.
TEST_F(CompanyWindowTest, TheShownChartsRangesGrowBeforeThePagePaints) {
    struct Case {
        int page, chart, maximum, minimum;
    };
    const Case cases[] = {
        {0, CompanyChartCash, 7'000'000, 0},
        {0, CompanyChartRailwayProfit, 0, -300},
        {0, CompanyChartBusinessProfit, 5, 0},
        {1, CompanyChartCash, 0, 0},
        {1, CompanyChartProfile, 0, 0},
        {2, CompanyChartRailwayProfit, 0, 0},
    };
    AccountHistory[kSeriesCash][3] = 7'000'000;
    AccountHistory[kSeriesRailwayProfit][29] = -300;
    AccountHistory[kSeriesBusinessProfit][0] = 5;
    CWindowClass& family = WindowObject(WindowCompany);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << ", chart " << c.chart);
        ResetWindowChartRanges(WindowCompany);
        WindowTable[WindowCompany].page = c.page;
        family.BeforePaint(WindowCompany, 0, 0);
        ChartRange& range = WindowChartRange(WindowCompany, c.chart);
        EXPECT_EQ(range.maximum, c.maximum);
        EXPECT_EQ(range.minimum, c.minimum);
        range = {1, -1};
        (void)family.Paint(WindowCompany, 0, 0, 255, 1.0f);
        EXPECT_EQ(range.maximum, 1);
        EXPECT_EQ(range.minimum, -1);
    }
    ResetWindowChartRanges(WindowCompany);
}

TEST_F(CompanyWindowTest, ThreeYearChartsShareOneRange) {
    CompanyAccounts[0][kRevenueTotal] = 9'000'000;
    CompanyAccounts[0][kExpenseTotal] = 1'000'000;
    CompanyAccounts[3][kRevenueTotal] = 100;
    CompanyAccounts[3][kExpenseTotal] = 2'000'100;
    const CompanyYearSeries s = CompanyWorkSeries();
    EXPECT_EQ(s.values[2][0], 8'000'000);
    EXPECT_EQ(s.values[2][3], -2'000'000);
    EXPECT_EQ(s.maximum, 9'000'000); // the revenue's high year sets the profit chart's scale too
    EXPECT_EQ(s.minimum, -2'000'000);

    CompanyAccounts[5][kRevenueTotal] = std::numeric_limits<std::int64_t>::min();
    CompanyAccounts[5][kExpenseTotal] = 1;
    EXPECT_EQ(CompanyWorkSeries().values[2][5], std::numeric_limits<std::int64_t>::min()); // saturates
}

TEST_F(CompanyWindowTest, RatingPointsRunFromTheCentreToEightySevenPixels) {
    for (int axis = 0; axis < 6; ++axis) {
        const RatingPoint zero = RatingChartPoint(axis, 0);
        EXPECT_FLOAT_EQ(zero.x, 0.0f);
        EXPECT_FLOAT_EQ(zero.y, 0.0f);
        const RatingPoint full = RatingChartPoint(axis, 10'000);
        EXPECT_NEAR(std::hypot(full.x, full.y), 87.0f, 1e-3f) << axis;
    }
    // Axis 1 points right, axis 0 up and to the right (60 degrees).
    EXPECT_NEAR(RatingChartPoint(1, 10'000).x, 87.0f, 1e-3f);
    EXPECT_NEAR(RatingChartPoint(1, 10'000).y, 0.0f, 1e-3f);
    EXPECT_NEAR(RatingChartPoint(0, 10'000).y, -87.0f * std::sin(1.0471976f), 1e-3f);
}

} // namespace
} // namespace kvtest
