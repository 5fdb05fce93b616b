/*
 * Draws the company window's three pages (finances, city and company profile, yearly accounts) and
 * answers its tabs, boxes and buttons. BeforePaint runs ahead of Paint in each frame: it places
 * the shown page's controls and widens the chart ranges that Paint then reads. OnCommand draws
 * nothing itself; it changes the page in the window's record, the shownYear member or an option,
 * and the next frame picks that up. The figures come straight from the shared account, tally and
 * calendar tables, so nothing is cached here except the shown year and the chart ranges, both
 * reset by OnOpen.
 */
#include "ui/windows/CompanyWindow.h"

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "sim/PropertyGrid.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/MenuCommands.h"
#include "ui/NameFields.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/CompanyWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_company_window {
namespace {

// These numbers are also the tabs' order: OnCommand stores a tab's distance from CompanyFirstTab
// as the page. A new page has to fit between the first and last of them, because ShownPage clamps
// to that span.
constexpr int kSettingsPage = 0, kProfilePage = 1, kHistoryPage = 2;

// The chart boxes of the first page and the name fields and the rating
// chart of the profile page.
constexpr PagePlace kPagePlaces[] = {
    {kSettingsPage, CompanyFirstChartBox, 11, 168},
    {kSettingsPage, CompanySecondChartBox, 11, 326},
    {kProfilePage, CompanyCityName, 114, 36},
    {kProfilePage, CompanyName, 396, 36},
    {kProfilePage, CompanyRatingPicture, 591, 66},
};

// The record's page is clamped on reading and not written back, so a stored 7 is shown as page 2
// while the record still says 7.
int ShownPage() { return std::clamp(WindowTable[WindowCompany].page, kSettingsPage, kHistoryPage); }
// The options-window rows of the two chart panels (options 65 and 66).
constexpr int kRowFirstChart = 79, kRowSecondChart = 80;

// The body raises the window; it and the page tabs move it.
constexpr int kRaisesOwner[] = {CompanyBody};
constexpr int kMoveFrames[] = {CompanyBody, CompanyFirstTab, CompanyFirstTab + 1, CompanyLastTab};

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

constexpr std::uint32_t kHeaderValue = 0xE8F0FF;
constexpr std::uint32_t kBodyValue = 0x101820;
constexpr int kRowStep = kPanelRowHeight;
// Only a pointer and this count reach the chart code, so each AccountHistory row charted here must
// hold at least this many values.
constexpr int kPoints = 30;
constexpr std::int64_t kPageZeroScale = 10'000;
constexpr std::int64_t kProfileScale = 100;
constexpr std::int64_t kYearScale = 100'000;
constexpr int kCornersTop = kCornerUpperLeft | kCornerUpperRight;
constexpr int kCornersLeft = kCornerUpperLeft | kCornerLowerLeft;
constexpr int kCornersBottom = kCornerLowerLeft | kCornerLowerRight;
constexpr int kCornersAll = kCornersTop | kCornersBottom;

// Pixels of radius per rating point: the full 10,000 gives 87 pixels from the chart's centre.
constexpr double kRatingRadiusPerPoint = 0.0087;
// In radians; the six ratings, one step apart, share out the full circle.
constexpr double kRatingAxisStep = 1.0471976; // 60 degrees
constexpr int kRatingCount = 6;
constexpr int kRatingCentreX = 681;
constexpr int kRatingCentreY = 144;
constexpr std::int64_t kRatingFull = 10'000;

// The profile's 20-value history: no part of the game keeps one yet, so the
// chart shows an empty series.
constexpr int kProfileHistory = 20;
const std::array<std::int64_t, kProfileHistory> kNoProfileHistory{};

// The charts whose ranges grow with what they have shown since the window
// opened: their page, points, least value per pixel, panel and title.
struct RangedChart {
    int page;
    CompanyChart chart;
    int points;
    // Handed to the chart panel with the range, in the values' own units: 10,000 on the finances
    // page, 100 on the profile.
    std::int64_t leastPerPixel;
    // Relative to the window, unlike the text positions in this file, which have the window's x
    // and y added by the caller.
    int x, y, width, height, title;
};
constexpr RangedChart kRangedCharts[] = {
    {kSettingsPage, CompanyChartCash, kPoints, kPageZeroScale, 11, 54, 286, 109, 22},
    {kSettingsPage, CompanyChartRailwayProfit, kPoints, kPageZeroScale, 11, 212, 286, 109, 23},
    {kSettingsPage, CompanyChartBusinessProfit, kPoints, kPageZeroScale, 573, 36, 216, 307, 24},
    {kProfilePage, CompanyChartProfile, kProfileHistory, kProfileScale, 11, 109, 267, 125, 35},
};

// Returns the bare start of a series; its length is the points entry in kRangedCharts, and the two
// must agree. The profile chart takes the default branch and gets the twenty zeros.
const std::int64_t* ChartValues(CompanyChart chart) {
    switch (chart) {
    case CompanyChartCash: return AccountHistory[kSeriesCash].data();
    case CompanyChartRailwayProfit: return AccountHistory[kSeriesRailwayProfit].data();
    case CompanyChartBusinessProfit: return AccountHistory[kSeriesBusinessProfit].data();
    default: return kNoProfileHistory.data();
    }
}

// The shown page's charts take in the values they show this frame.
void WidenChartRanges(int page) {
    // Charts of the other pages are left alone, so their ranges take in new values only in frames
    // where their page is shown.
    for (const RangedChart& c : kRangedCharts)
        if (c.page == page)
            (void)UpdateChartRange(WindowChartRange(WindowCompany, c.chart), ChartValues(c.chart), c.points);
}

// Draws with the range remembered for the window, not the minimum and maximum of this frame's
// values, so the scale does not shrink when a peak leaves the series. WidenChartRanges must have
// run first in the frame, or a new peak could lie outside the range. A chart without a row in the
// table draws nothing.
void DrawRangedChart(CompanyChart chart, int alpha) {
    for (const RangedChart& c : kRangedCharts) {
        if (c.chart != chart) continue;
        const ChartRange& range = WindowChartRange(WindowCompany, chart);
        DrawChartPanelB(ChartValues(chart), WindowCompany, c.x, c.y, c.width, c.height, c.points, -1, c.leastPerPixel,
            0, c.title, alpha, 0, range.minimum, range.maximum);
    }
}

// Keeps a loss or profit beyond 64 bits at the limit instead of wrapping to the opposite sign.
// Overflow needs operands of opposite sign, so the sign of b tells the direction: the largest
// value minus -1 stays at the largest, the smallest minus 1 at the smallest.
std::int64_t SaturatingDifference(std::int64_t a, std::int64_t b) {
    std::int64_t d = 0;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Changes the one bit and keeps the control's other flags as they are.
void SetHittable(int id, bool hittable) {
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.flags = std::uint8_t(hittable ? (c.flags | kControlHittable) : (c.flags & ~kControlHittable));
}

// Money values of a row panel right-aligned at column x, rows from y: the
// first row lies on the panel's dark header, the others on its light body.
void DrawMoneyColumn(int x, int y, const std::int64_t* values, int count, int alpha, bool firstOnHeader = true) {
    for (int k = 0; k < count; ++k)
        DrawMoneyText(
            x, y + kRowStep * k, values[k], DigitGroupSize, alpha, k == 0 && firstOnHeader ? kHeaderValue : kBodyValue);
}

void DrawCountAt(int x, int y, std::int64_t value, int alpha, std::uint32_t colour = kBodyValue) {
    DrawInt64Text(x, y, value, 0, AlignRight, alpha, colour);
}

void DrawGameText(const std::string& utf8, int x, int y, int alpha, std::uint32_t colour) {
    // The converted string needs a name here: DrawTextAt is given a pointer into it, which must
    // stay valid through the call.
    const std::u16string text = os::Utf8ToUtf16(utf8);
    DrawTextAt(FontKindAuto, text.c_str(), x, y, AlignRight, alpha, colour);
}

void DrawFinancesPage(int x, int y, int a) {
    const AccountBlock& now = CompanyAccounts[0];
    DrawRowPanelSimple(WindowCompany, 11, 36, 286, 1, 3, a, kCornersTop);
    DrawMoneyText(x + 289, y + 40, now[kCash], DigitGroupSize, a, kHeaderValue);
    DrawRangedChart(CompanyChartCash, a);
    DrawControl(CompanyFirstChartBox, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowCompany, 92), x + 40, y + 171, AlignLeft, a, kBodyValue);
    // The tick goes over the box, so the box is drawn first. Any value but 0 counts as on.
    if (OptionValue(OptionId::FirstChartPanel) != 0) DrawControlOver(CompanyChartTick, CompanyFirstChartBox, a);

    const AccountSeriesRow& railway = AccountHistory[kSeriesRailwayProfit];
    DrawRowPanelSimple(WindowCompany, 11, 194, 286, 1, 4, a, kCornersTop);
    DrawMoneyText(x + 289, y + 198, railway[0], DigitGroupSize, a, kHeaderValue);
    DrawRangedChart(CompanyChartRailwayProfit, a);
    DrawControl(CompanySecondChartBox, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowCompany, 93), x + 40, y + 329, AlignLeft, a, kBodyValue);
    if (OptionValue(OptionId::SecondChartPanel) != 0) DrawControlOver(CompanyChartTick, CompanySecondChartBox, a);

    DrawRowPanelSimple(WindowCompany, 312, 36, 261, kBusinessTallyCount, 5, a, kCornersLeft);
    // The panel and this column take the same count, so a new tally adds a row to both. The panel
    // spans 312 to 573, where the profit chart begins.
    DrawMoneyColumn(x + 565, y + 40, PropertyBusiness.tallies.data(), kBusinessTallyCount, a);

    const AccountSeriesRow& business = AccountHistory[kSeriesBusinessProfit];
    DrawRangedChart(CompanyChartBusinessProfit, a);
    // This position lies inside the chart's own area (573 to 789 across, from 36 down), so the
    // value is drawn after the chart to stay on top.
    DrawMoneyText(x + 783, y + 40, business[0], DigitGroupSize, a, kBodyValue);
}

void DrawProfilePage(int x, int y, int a) {
    const MapTallyResultsRecord& t = MapTallyResults;
    DrawRowPanelSimple(WindowCompany, 11, 36, 267, 4, 25, a, kCornersTop);
    DrawControl(CompanyCityName, a);
    DrawGameText(GameInfo.cityName, x + 268, y + 40, a, kHeaderValue);
    DrawTextAt(FontKindAuto, GetCitySizeName(t.sizeClass), x + 268, y + 58, AlignRight, a, kHeaderValue);
    DrawTextAt(FontKindAuto, GetCityCharacterName(t.dominantClass), x + 268, y + 76, AlignRight, a, kHeaderValue);
    DrawCountAt(x + 268, y + 94, t.class6Total, a);
    DrawRangedChart(CompanyChartProfile, a);

    DrawRowPanelSimple(WindowCompany, 11, 234, 267, 6, 29, a, kCornersBottom);
    const std::array<std::int64_t, 5> city = {t.roads, t.ports, t.airports, t.parksAndSchools, t.totals[0]};
    for (std::size_t k = 0; k < city.size(); ++k) DrawCountAt(x + 268, y + 256 + kRowStep * int(k), city[k], a);

    DrawRowPanelSimple(WindowCompany, 293, 36, 267, 9, 36, a, kCornersAll);
    DrawControl(CompanyName, a);
    DrawGameText(GameInfo.companyName, x + 550, y + 40, a, kHeaderValue);
    const std::array<std::int64_t, 8> company = {t.trackCells, t.levelCrossings, t.tunnels, t.bridges, t.stations,
        t.platforms, t.stationsInUse, t.trainsInService};
    for (std::size_t k = 0; k < company.size(); ++k) DrawCountAt(x + 550, y + 58 + kRowStep * int(k), company[k], a);

    DrawRowPanelSimple(WindowCompany, 293, 216, 267, 7, 47, a, kCornersAll);
    // Six values in a panel of seven rows, again starting below the heading row: 216 plus the 4
    // pixel inset plus one row of 18 is 238.
    const std::array<std::int64_t, 6> works = {t.companyBuildings[0], t.companyBuildings[1], t.companyBuildings[2],
        t.pointsRecordsInUse, t.linesCompleted[0], t.linesCompleted[1]};
    for (std::size_t k = 0; k < works.size(); ++k) DrawCountAt(x + 550, y + 238 + kRowStep * int(k), works[k], a);

    DrawLegendPanel(WindowCompany, 573, 36, 216, 307, a, kCornersAll);
    DrawControl(CompanyRatingPicture, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowCompany, 46), x + 581, y + 41, AlignLeft, a, kBodyValue);
    for (int k = 0; k < kRatingCount; ++k) {
        DrawTextAt(
            FontKindAuto, GetWindowText(WindowCompany, 48 + k), x + 603, y + 238 + 17 * k, AlignLeft, a, kBodyValue);
        // Shares are measured against 10,000, so 2,500 is a quarter.
        DrawPercentText(x + 781, y + 238 + 17 * k, t.classShares[std::size_t(k)], kRatingFull, a, kBodyValue);
    }
    // The points are all worked out before the lines, since each line needs the next axis's point
    // as well as its own.
    std::array<RatingPoint, kRatingCount> points{};
    for (int k = 0; k < kRatingCount; ++k) {
        const RatingPoint p = RatingChartPoint(k, t.classShares[std::size_t(k)]);
        // RatingChartPoint gives an offset from the centre; the window's position and the chart's
        // centre are added here to reach screen pixels.
        points[std::size_t(k)] = {float(x + kRatingCentreX) + p.x, float(y + kRatingCentreY) + p.y};
        const int px = int(points[std::size_t(k)].x), py = int(points[std::size_t(k)].y);
        DrawFrameRect(0x000000, a, px - 1, py - 1, px + 1, py + 1);
    }
    for (int k = 0; k < kRatingCount; ++k) {
        const RatingPoint& p = points[std::size_t(k)];
        // The remainder closes the outline: after axis 5 comes axis 0 again.
        const RatingPoint& q = points[std::size_t((k + 1) % kRatingCount)];
        DrawLineScreen(0x000000, a / 3, int(p.x), int(p.y), int(q.x), int(q.y));
    }
}

// How many years back from the current one the accounts page shows.
int YearsBack(int shownYear) { return GameCalendar.year - ClampCompanyWindowYear(shownYear, GameCalendar.year); }

// The year buttons answer where there is a year to step to.
void SetYearButtonsHittable(int shownYear) {
    // The clamp inside YearsBack keeps this from 0 to kCompanyYears - 1, which also makes it a
    // valid index into CompanyAccounts.
    const int back = YearsBack(shownYear);
    SetHittable(CompanyEarlierYear, OlderYearEnabled(back));
    SetHittable(CompanyLaterYear, NewerYearEnabled(back));
}

void DrawYearPage(int x, int y, int a, int shownYear) {
    const int shown = ClampCompanyWindowYear(shownYear, GameCalendar.year);
    const int back = YearsBack(shownYear);
    // Slot 0 is the current year and each further slot is one year older.
    const AccountBlock& block = CompanyAccounts[std::size_t(back)];

    DrawRowPanelSimple(WindowCompany, 11, 36, 287, 7, 55 + kRevenueTotal, a, kCornersTop);
    // Reads seven accounts in a row starting at the total, as the other columns do with their own
    // counts. The account numbering must therefore keep each total directly before its items, and
    // the text lines from 55 must follow the same numbering, or captions and values drift apart.
    DrawMoneyColumn(x + 289, y + 40, &block[kRevenueTotal], 7, a);
    DrawRowPanelSimple(WindowCompany, 11, 162, 287, 9, 55 + kExpenseTotal, a, kCornersBottom);
    DrawMoneyColumn(x + 289, y + 166, &block[kExpenseTotal], 9, a);
    DrawRowPanelSimple(WindowCompany, 502, 36, 287, 5, 55 + kPayablesTotal, a, kCornersTop);
    DrawMoneyColumn(x + 780, y + 40, &block[kPayablesTotal], 5, a);
    DrawRowPanelSimple(WindowCompany, 502, 126, 287, 8, 55 + kAssetsTotal, a, 0);
    DrawMoneyColumn(x + 780, y + 130, &block[kAssetsTotal], 8, a);
    DrawRowPanelSimple(WindowCompany, 502, 270, 287, 3, 55 + kEquityTotal, a, kCornersBottom);
    DrawMoneyColumn(x + 780, y + 274, &block[kEquityTotal], 3, a);

    // The three charts share one minimum and maximum, so revenue, expense and their difference can
    // be compared by height. They stand 98 pixels apart, at 36, 134 and 232.
    const CompanyYearSeries work = CompanyWorkSeries();
    for (int chart = 0; chart < 3; ++chart)
        DrawChartPanelB(work.values[std::size_t(chart)].data(), WindowCompany, 309, 36 + 98 * chart, 182, 93,
            kCompanyYears, back, kYearScale, 0, 87 + chart, a, 0, work.minimum, work.maximum);

    const bool older = OlderYearEnabled(back);
    const bool newer = NewerYearEnabled(back);
    // Half strength marks a button that cannot step, by the same two tests that
    // SetYearButtonsHittable uses, so look and behaviour agree.
    DrawControl(CompanyEarlierYear, older ? a : a / 2);
    DrawControl(CompanyLaterYear, newer ? a : a / 2);

    DrawDateText(shown, 1, 1, x + 685, y + 332, AlignRight, a, kBodyValue);
    DrawTextAt(FontKindAuto, u"-", x + 695, y + 332, AlignCentre, a, kBodyValue);
    // The current year runs only to today's date; an earlier one is shown as complete, to 31
    // December.
    if (back == 0)
        DrawDateText(shown, GameCalendar.month, GameCalendar.day, x + 705, y + 332, AlignLeft, a, kBodyValue);
    else
        DrawDateText(shown, 12, 31, x + 705, y + 332, AlignLeft, a, kBodyValue);
}

} // namespace
} // namespace kv_company_window

int ClampCompanyWindowYear(int shownYear, int currentYear) {
    // Both ends are included: if five years were kept and the current one were 2000, 1990 would
    // become 1996 and 2003 would become 2000.
    return std::clamp(shownYear, currentYear - (kCompanyYears - 1), currentYear);
}

bool OlderYearEnabled(int back) {
    // The oldest slot has nothing behind it, and refusing it here keeps the index back + 1 inside
    // the array.
    if (back < 0 || back >= kCompanyYears - 1) return false;
    // A year counts as kept when its capital is not zero; an empty slot ends the stepping back.
    return CompanyAccounts[std::size_t(back + 1)][kCapital] != 0;
}

bool NewerYearEnabled(int back) { return back > 0; }

CompanyYearSeries CompanyWorkSeries() {
    using namespace kv_company_window;
    CompanyYearSeries s;
    for (int k = 0; k < kCompanyYears; ++k) {
        const AccountBlock& b = CompanyAccounts[std::size_t(k)];
        s.values[0][std::size_t(k)] = b[kRevenueTotal];
        s.values[1][std::size_t(k)] = b[kExpenseTotal];
        // The difference saturates, so extreme totals cannot flip the sign of the charted result.
        s.values[2][std::size_t(k)] = SaturatingDifference(b[kRevenueTotal], b[kExpenseTotal]);
    }
    // All three series feed the same pair of limits, which only widen from the values the
    // structure starts with.
    for (const auto& series : s.values) {
        RaiseSeriesMax(series.data(), kCompanyYears, s.maximum);
        LowerSeriesMin(series.data(), kCompanyYears, s.minimum);
    }
    return s;
}

// Axis 1 points right, and each following axis turns 60 degrees clockwise. The sine is negated
// because screen y grows downwards. A full 10,000 on axis 1 gives (87, 0); on axis 0 it gives
// about (43.5, -75.3), up and to the right.
RatingPoint RatingChartPoint(int axis, std::int64_t rating) {
    using namespace kv_company_window;
    const double angle = double(1 - axis) * kRatingAxisStep;
    const double radius = double(rating) * kRatingRadiusPerPoint;
    return {float(radius * std::cos(angle)), float(-radius * std::sin(angle))};
}

// The guide's pages follow the window's: 1 to 3. The shown page's controls
// are placed, its charts' ranges widened to this frame's values, and on the
// accounts page the year buttons made hittable where they step.
void CCompanyWindow::BeforePaint(int, int, int) {
    using namespace kv_company_window;
    GuidePage = ShownPage() + 1;
    PlaceControlsOfPage(kPagePlaces, ShownPage());
    WidenChartRanges(ShownPage());
    if (ShownPage() == kHistoryPage) SetYearButtonsHittable(shownYear);
}

int CCompanyWindow::Paint(int id, int x, int y, int alpha, float) {
    using namespace kv_company_window;
    ClearWindowControlsDrawn(WindowCompany);
    // The page is drawn with the adjusted alpha, while the veil further down gets the one passed
    // in.
    const int a = DimWindowAlphaBehindFront(alpha, WindowCompany);
    DrawWindowFrame(WindowCompany, a);
    // Walks the ids from the body to the last tab, so a control numbered between them is drawn on
    // each page.
    for (int control = CompanyBody; control <= CompanyLastTab; ++control) DrawControl(control, a);
    switch (ShownPage()) {
    case kSettingsPage: DrawFinancesPage(x, y, a); break;
    case kProfilePage: DrawProfilePage(x, y, a); break;
    default: DrawYearPage(x, y, a, shownYear); break;
    }
    // Drawn after the page so that it covers it; the guide follows and lies above both.
    DrawVeilBehindFront(WindowCompany, alpha);
    DrawGuideOverlay(id);
    return 1;
}

void CCompanyWindow::OnCommand(CWindowLayer* layer, int, int& command) {
    using namespace kv_company_window;
    // The city and company name fields start their text entry first.
    NameFieldCommands(layer, command);
    const int id = command;
    WindowRecord& w = WindowTable[WindowCompany];
    if (InRange(id, CompanyFirstTab, CompanyLastTab)) {
        // Tab ids must run in page order without gaps. The shown year is untouched, so returning
        // to the accounts page finds the same year.
        w.page = id - CompanyFirstTab;
        return;
    }
    const int32_t year = GameCalendar.year;
    // The shown year may lie outside the kept years once the calendar moved
    // on: the buttons step from the year the page shows.
    const int32_t shown = ClampCompanyWindowYear(shownYear, year);
    switch (id) {
    case CompanyFirstChartBox:
    case CompanySecondChartBox:
        // The boxes act only while their own page is up, whatever way the command arrived; the
        // year buttons below test their page likewise.
        if (w.page == kSettingsPage)
            ToggleOptionRow(layer, id == CompanyFirstChartBox ? kRowFirstChart : kRowSecondChart);
        break;
    case CompanyEarlierYear:
        // Limited by the calendar alone. Whether the earlier year has accounts is decided through
        // the button's hittable flag, set in BeforePaint.
        if (w.page == kHistoryPage) shownYear = std::max(shown - 1, year - kCompanyHistoryYears);
        break;
    case CompanyLaterYear:
        if (w.page == kHistoryPage) shownYear = std::min(shown + 1, year);
        break;
    case CompanyClose:
        // A name still being typed is dealt with first, while the entry's owner is still set; the
        // owner and the modal front are cleared before the window closes.
        if (CTextEntrySet* entries = SingletonTable.textEntrySet) entries->Accept(1);
        TextEntryOwner = 0;
        ModalFront = 0;
        (void)CloseWindow(layer, WindowCompany);
        break;
    default: break;
    }
}

void CCompanyWindow::OnOpen(CWindowLayer*, int id) {
    // Each opening starts at the current year. The ranges only grow while the window is open, so
    // the reset below is what lets the charts return to a finer scale.
    shownYear = GameCalendar.year;
    ResetWindowChartRanges(id);
}

namespace kv_company_window {
// The family's guide buttons.
constexpr std::array<int, 1> kGuideButtons = {CompanyHelp};
} // namespace kv_company_window

WindowHitRules CCompanyWindow::HitRules() const {
    using namespace kv_company_window;
    return {.raisesOwner = kRaisesOwner, .moveFrames = kMoveFrames, .thumbs = {}, .guideButtons = kGuideButtons};
}

// Moves only the year: it neither opens the window nor turns to the accounts page.
void ShowCurrentYearInCompanyWindow() { TheCompanyWindow().shownYear = GameCalendar.year; }

CCompanyWindow& TheCompanyWindow() { return ServedFamily<CCompanyWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kCompanyWindowLine = {
    .make = &MakeFamily<CCompanyWindow>, .ids = {WindowCompany}, .controls = {kCompanyWindowControls}};
