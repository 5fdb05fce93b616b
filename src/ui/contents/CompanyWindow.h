#pragma once
// The company window (88) in its three pages: the finances of the moment
// with three history charts and the business tallies, the profile of the
// city and the company with the six-axis rating chart, and the accounts of
// one business year with 15-year charts and the year buttons.
//
// It reads the books, the series and the tallies in place and writes none
// of them: the charts' running ranges live in the window contents
// (BarCharts.h) and the shown year is the company family's (ui/windows/CompanyWindow.h).
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>

// The charts of window 88 in WindowChartRange.
enum CompanyChart : int {
    CompanyChartCash = 0,
    CompanyChartRailwayProfit = 1,
    CompanyChartBusinessProfit = 2,
    CompanyChartProfile = 3,
};

void DrawCompanyWindow(int x, int y, int alpha);

// Page 2's shown year pulled into the current year - 14 to the current year.
int ClampCompanyWindowYear(int shownYear, int currentYear);
// Whether page 2's year buttons are enabled for the block shown (back years
// before the current).
bool OlderYearEnabled(int back);
bool NewerYearEnabled(int back);

// Page 2's three 15-year work series: per year back 0 to 14 the revenue
// total, the expense total and their difference.
inline constexpr int kCompanyYears = 15;
struct CompanyYearSeries {
    std::array<std::array<std::int64_t, kCompanyYears>, 3> values{};
    std::int64_t minimum = 0; // over all three, 0 included
    std::int64_t maximum = 0;
};
CompanyYearSeries CompanyWorkSeries();

// A rating point of page 1's chart, relative to the chart's centre (y grows
// downwards): axis k at (1 - k) × 60 degrees, radius rating × 0.0087.
struct RatingPoint {
    float x = 0.0f;
    float y = 0.0f;
};
RatingPoint RatingChartPoint(int axis, std::int64_t rating);
