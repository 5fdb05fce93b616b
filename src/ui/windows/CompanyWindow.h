#pragma once
// The company family: the company window (88) in its three pages (the
// finances of the moment with three history charts and the business
// tallies, the profile of the city and the company with the six-axis rating
// chart, and the accounts of one business year with 15-year charts and the
// year buttons). The class owns the window's controls, their descriptors,
// the painter, the commands, the open effect, the hit rules and the year the
// accounts page shows. The painter reads the books, the series and the
// tallies in place and writes none of them: the charts' running ranges live
// with the charts (ui/contents/BarCharts.h) and are widened, the page's
// controls placed and the year buttons' hit flags set before it paints.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/CompanyWindowQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstdint>

// The window's controls, at their ids in the control table.
enum CompanyControl : int {
    CompanyBody = 745,
    CompanyHelp = 746,
    CompanyClose = 747,
    CompanyFirstTab = 748, // one a page
    CompanyLastTab = 750,
    CompanyCityName = kCityNameControl,
    CompanyName = kCompanyNameControl,
    CompanyRatingPicture = 753,
    CompanyFirstChartBox = 754,
    CompanySecondChartBox = 755,
    CompanyChartTick = 756,
    CompanyEarlierYear = 757,
    CompanyLaterYear = 758,
};

// The accounts page keeps this many business years, the current one
// included; its history reaches one fewer back.
inline constexpr int kCompanyYears = 15;
inline constexpr int32_t kCompanyHistoryYears = kCompanyYears - 1;

class CCompanyWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override { shownYear = 0; }

    // The year the accounts page shows.
    std::int32_t shownYear = 0;
};

// The layer's company object.
CCompanyWindow& TheCompanyWindow();

// The charts of window 88 in WindowChartRange.
enum CompanyChart : int {
    CompanyChartCash = 0,
    CompanyChartRailwayProfit = 1,
    CompanyChartBusinessProfit = 2,
    CompanyChartProfile = 3,
};

// The accounts page's shown year pulled into the current year - 14 to the
// current year.
int ClampCompanyWindowYear(int shownYear, int currentYear);
// Whether the accounts page's year buttons are enabled for the block shown
// (back years before the current).
bool OlderYearEnabled(int back);
bool NewerYearEnabled(int back);

// The accounts page's three 15-year work series: per year back 0 to 14 the
// revenue total, the expense total and their difference.
struct CompanyYearSeries {
    std::array<std::array<std::int64_t, kCompanyYears>, 3> values{};
    std::int64_t minimum = 0; // over all three, 0 included
    std::int64_t maximum = 0;
};
CompanyYearSeries CompanyWorkSeries();

// A rating point of the profile page's chart, relative to the chart's
// centre (y grows downwards): axis k at (1 - k) x 60 degrees, radius
// rating x 0.0087.
struct RatingPoint {
    float x = 0.0f;
    float y = 0.0f;
};
RatingPoint RatingChartPoint(int axis, std::int64_t rating);

inline constexpr std::array<ControlDescriptor, 9> kCompanyWindowControls = {{
    {.shape = ControlShape::Dialog, .id = CompanyBody, .owner = WindowCompany, .width = 800, .height = 365, .count = 3},
    {.shape = ControlShape::TextField, .id = CompanyCityName, .owner = WindowCompany, .width = 164, .page = 2},
    {.shape = ControlShape::TextField, .id = CompanyName, .owner = WindowCompany, .width = 164, .page = 2},
    {.shape = ControlShape::Image,
        .id = CompanyRatingPicture,
        .owner = WindowCompany,
        .width = 267,
        .height = 155,
        .image = 51},
    {.shape = ControlShape::CheckBox, .id = CompanyFirstChartBox, .owner = WindowCompany, .page = 1},
    {.shape = ControlShape::CheckBox, .id = CompanySecondChartBox, .owner = WindowCompany, .page = 1},
    {.shape = ControlShape::Tick, .id = CompanyChartTick, .owner = WindowCompany},
    {.shape = ControlShape::Button,
        .id = CompanyEarlierYear,
        .owner = WindowCompany,
        .x = 11,
        .y = 328,
        .width = 201,
        .label = 90},
    {.shape = ControlShape::Button,
        .id = CompanyLaterYear,
        .owner = WindowCompany,
        .x = 220,
        .y = 328,
        .width = 201,
        .label = 91},
}};
