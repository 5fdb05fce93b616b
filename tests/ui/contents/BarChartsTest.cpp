// Bar charts: the step chosen at and around the table's entries, the zero
// line, the running range, the bars' colours, heights and alpha with and
// without a highlight, and that painting every chart window reads the
// books and series without writing a byte of them.
#include "ContentsTestSupport.h"

#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "sim/PropertyGrid.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/FamiliesFixture.h"

#include <cstring>
#include <limits>
#include <random>

KV_THREADED_SUITE(BarChartsTest);

namespace kvtest {
namespace {

using BarChartsTest = ContentsTest;

TEST_F(BarChartsTest, StepIsTheFirstTableEntryAboveTheValuePerPixel) {
    struct Case {
        std::int64_t minimum, maximum;
        int height;
        std::int64_t least, greatest, want;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 0, 1},                                           // nothing to show
        {0, 1'000'000, 100, 0, 0, 50'000},                              // v = 10,000 exactly: the next entry
        {-500, 500, 100, 0, 0, 50},                                     // v = 10
        {0, 500, 100, 0, 0, 10},                                        // v = 5 exactly
        {0, 499, 100, 0, 0, 5},                                         // v = 4
        {0, 0, 100, 10'000, 0, 50'000},                                 // the least value per pixel lifts v
        {0, 400'000, 100, 0, 1'000, 1'000},                             // capped by the greatest
        {0, 400'000, 100, 0, 0, 5'000},                                 // v = 4,000
        {0, 200'000'000'000'000'000, 100, 0, 0, 2'000'000'000'000'000}, // beyond the table: v itself
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 1, 0, 0,
            std::numeric_limits<std::int64_t>::max()}, // a range that does not fit saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartValuePerPixel(c.minimum, c.maximum, c.height, c.least, c.greatest), c.want)
            << c.minimum << ".." << c.maximum << " H " << c.height;
    EXPECT_EQ(ChartStepTable.front(), 1);
    EXPECT_EQ(ChartStepTable[1], 5);
    EXPECT_EQ(ChartStepTable.back(), 1'000'000'000'000'000);
    EXPECT_TRUE(std::is_sorted(ChartStepTable.begin(), ChartStepTable.end()));
}

TEST_F(BarChartsTest, ZeroLineSitsInTheRangeByTheMinimum) {
    EXPECT_EQ(ChartZeroLine(23, 100, -500, 500), 73);
    EXPECT_EQ(ChartZeroLine(23, 100, 0, 0), 123);     // all zero: on the bottom
    EXPECT_EQ(ChartZeroLine(23, 100, -1'000, 0), 23); // all negative: on the top
    EXPECT_EQ(ChartZeroLine(
                  23, 100, std::numeric_limits<std::int64_t>::min() / 2, std::numeric_limits<std::int64_t>::max() / 2),
        73); // H x minimum does not fit in 64 bits
}

TEST_F(BarChartsTest, RunningSlotsOnlyGrow) {
    std::int64_t a[4] = {-5, -3, 0, 0};
    EXPECT_EQ(SeriesMax(a, 2), 0);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(SeriesMin(a, 2), -5);
    EXPECT_EQ(a[3], -5);
    std::int64_t b[4] = {7, 2, 5, 0};
    EXPECT_EQ(SeriesMax(b, 2), 7);
    EXPECT_EQ(b[2], 7);
    std::int64_t c[4] = {1, 2, 9, -4};
    EXPECT_EQ(SeriesMax(c, 2), 9); // the scale does not shrink
    EXPECT_EQ(SeriesMin(c, 2), -4);

    ChartRange range;
    const std::int64_t first[3] = {100, -20, 50};
    const std::int64_t later[3] = {10, 0, 5};
    UpdateChartRange(range, first, 3);
    UpdateChartRange(range, later, 3);
    EXPECT_EQ(range.maximum, 100);
    EXPECT_EQ(range.minimum, -20);
}

TEST_F(BarChartsTest, HighlightDimsEveryOtherBarByTheStylesFactor) {
    EXPECT_EQ(ChartBarAlpha(200, ChartStylePanel, -1, 3), 200);
    EXPECT_EQ(ChartBarAlpha(200, ChartStylePanel, 3, 3), 200);
    EXPECT_EQ(ChartBarAlpha(200, ChartStylePanel, 0, 3), 120);
    EXPECT_EQ(ChartBarAlpha(200, ChartStyleMini, 0, 3), 160);
}

struct Bar {
    std::uint32_t colour;
    float left, top, right, bottom;
};
// The filled quads of the logged draws that are bars (not the grid's ticks).
std::vector<Bar> BarsOf(const std::vector<ScreenDrawCall>& calls) {
    std::vector<Bar> bars;
    for (const ScreenDrawCall& call : calls) {
        if (call.primitive != gpu::PrimitiveType::TriangleStrip || call.vertices.size() != 4) continue;
        const std::uint32_t rgb = call.vertices[0].colour & 0xFFFFFFu;
        if (rgb == 0x9D9D9Du) continue;
        bars.push_back(
            {call.vertices[0].colour, call.vertices[0].x, call.vertices[0].y, call.vertices[3].x, call.vertices[3].y});
    }
    return bars;
}

TEST_F(BarChartsTest, BarsStandOnTheZeroLineNewestAtTheRight) {
    // Values newest first: 100 (right), -50, 0 (no bar), 30 (left).
    const std::int64_t values[4] = {100, -50, 0, 30};
    // H 100 over -100..100: v = 2, step 5, zero line at top + 50.
    DrawChart(40, 100, 10, 20, 0, 0, 0, 0, 60, 120, 4, 0, -100, 100, 0, 0, values, 200, ChartStylePanel);
    const std::vector<Bar> bars = BarsOf(log_.calls);
    ASSERT_EQ(bars.size(), 3u);
    // Bar pitch 10, gap 3: left edges 10, 30, 40 for values 3, 1, 0.
    EXPECT_EQ(bars[0].colour, 0x4B799Eu | (120u << 24)); // dimmed: 6/10
    EXPECT_FLOAT_EQ(bars[0].left, 10.0f);
    EXPECT_FLOAT_EQ(bars[0].right, 17.0f);
    EXPECT_FLOAT_EQ(bars[0].top, 70.0f - 6.0f); // 30 / 5 pixels above the zero line at 70
    EXPECT_FLOAT_EQ(bars[0].bottom, 70.0f);
    EXPECT_EQ(bars[1].colour, 0xC11D1Du | (120u << 24));
    EXPECT_FLOAT_EQ(bars[1].left, 30.0f);
    EXPECT_FLOAT_EQ(bars[1].top, 70.0f); // a loss hangs from the zero line
    EXPECT_FLOAT_EQ(bars[1].bottom, 80.0f);
    EXPECT_EQ(bars[2].colour, 0x4B799Eu | (200u << 24)); // the highlighted newest value
    EXPECT_FLOAT_EQ(bars[2].left, 40.0f);
    EXPECT_FLOAT_EQ(bars[2].top, 50.0f);
}

TEST_F(BarChartsTest, GridRunsEveryTenPixelsBothWaysFromTheZeroLine) {
    const std::int64_t values[1] = {0};
    DrawChart(40, 100, 0, 0, 0, 0, 0, 0, 60, 120, 1, -1, -500, 500, 0, 0, values, 255, ChartStyleMini);
    std::vector<float> ys;
    for (const ScreenDrawCall& call : log_.calls)
        if (call.primitive == gpu::PrimitiveType::LineStrip) {
            ys.push_back(call.vertices[0].y);
            EXPECT_EQ(call.vertices[0].colour, 0xD2D2D2u | (63u << 24)); // style 1: a quarter of the alpha
        }
    std::sort(ys.begin(), ys.end());
    std::vector<float> want;
    for (int y = 0; y <= 100; y += 10) want.push_back(float(y));
    EXPECT_EQ(ys, want);
}

// Fills the books, the daily series and the tallies with values of every
// size, signs and the limits, as a restored game may hold them.
void FillEconomy(std::mt19937_64& random) {
    const std::int64_t extremes[] = {0, 1, -1, std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(), 10'000'000'000'000'000};
    std::size_t n = 0;
    const auto next = [&] {
        return ++n % 7 == 0 ? extremes[random() % std::size(extremes)] : std::int64_t(random()) >> (random() % 60);
    };
    for (auto& block : CompanyAccounts)
        for (auto& v : block) v = next();
    for (auto& row : AccountHistory)
        for (auto& v : row) v = next();
    for (auto& v : PropertyBusiness.tallies) v = next();
    MapTallyResults.classShares = {0, 10'000, 5'000, 2'500, 100, 9'999};
}

TEST_F(BarChartsTest, PaintingEveryChartWritesNoneOfTheBooks) {
    std::mt19937_64 random(57);
    for (int round = 0; round < 4; ++round) {
        FillEconomy(random);
        const auto accounts = CompanyAccounts;
        const auto history = AccountHistory;
        const auto tallies = PropertyBusiness.tallies;
        const auto results = MapTallyResults;
        GameCalendar.year = 2030;
        for (int shownBack : {0, 3, 14, 20, -2}) {
            kvtest::Family<CCompanyWindow>().shownYear = 2030 - shownBack;
            for (int page = 0; page < 3; ++page) {
                WindowTable[WindowCompany].page = page;
                (void)DrawWindowContents(WindowCompany, 5, 5, 255, 1.0f);
            }
        }
        for (int window : {WindowChartA, WindowChartB}) (void)DrawWindowContents(window, 20, 20, 255, 1.0f);
        EXPECT_EQ(std::memcmp(&accounts, &CompanyAccounts, sizeof accounts), 0);
        EXPECT_EQ(std::memcmp(&history, &AccountHistory, sizeof history), 0);
        EXPECT_EQ(tallies, PropertyBusiness.tallies);
        EXPECT_EQ(std::memcmp(&results, &MapTallyResults, sizeof results), 0);
    }
    ResetCompanyAccounts();
    PropertyBusiness = PropertyBusinessRecord{};
    MapTallyResults = MapTallyResultsRecord{};
    GameCalendar = GameCalendarRecord{};
    kvtest::Family<CCompanyWindow>().shownYear = 0;
    ResetWindowChartRanges(-1);
}

TEST_F(BarChartsTest, WindowRangeKeepsItsScaleUntilTheWindowOpensAgain) {
    ResetCompanyAccounts();
    ResetWindowChartRanges(-1);
    AccountHistory[kSeriesCash][5] = 1'000'000;
    (void)DrawWindowContents(WindowChartA, 0, 0, 255, 1.0f);
    AccountHistory[kSeriesCash][5] = 10;
    (void)DrawWindowContents(WindowChartA, 0, 0, 255, 1.0f);
    EXPECT_EQ(WindowChartRange(WindowChartA, 0).maximum, 1'000'000);
    EXPECT_EQ(AccountHistory[kSeriesCash][kAccountSeriesLength - 2], 0); // the saved days stay as they were
    ResetWindowChartRanges(WindowChartA);
    (void)DrawWindowContents(WindowChartA, 0, 0, 255, 1.0f);
    EXPECT_EQ(WindowChartRange(WindowChartA, 0).maximum, 10);
    EXPECT_EQ(WindowTable[WindowChartA].width, 208);
    ResetCompanyAccounts();
    ResetWindowChartRanges(-1);
}

} // namespace
} // namespace kvtest
