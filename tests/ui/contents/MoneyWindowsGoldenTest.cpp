// Golden pictures of the money windows on a fixed economy, in Japanese and
// in US English: the company window's finances and business-year pages,
// the finance window's stocks page and the calendar. Each picture is the
// part of the frame that holds the window's charts and panels. Rewrite them
// on purpose with KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"

#include "core/GameInfo.h"
#include "platform/font/Font.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/MapTallies.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/BarCharts.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/FamiliesFixture.h"

// Fills the accounts, map tallies, stocks and calendar with values computed from loop indices,
// draws four window pages and compares a cut-out of each with a stored picture. SetUp resets the
// shared global tables before it fills them, and TearDown resets them again because they outlive
// the fixture. Each test picks a language and calls ExpectAll, which calls ExpectWindow once for
// each picture, so a change to the filled values can change the pictures of both languages.
KV_THREADED_SUITE(MoneyWindowsGoldenTest);

namespace kvtest {
namespace {

class MoneyWindowsGoldenTest : public ::testing::Test {
protected:
    // The same size goes to the device and to ClientArea, so layout and target agree. It must hold
    // every cut-out: the furthest reaches 300 + 480 = 780 across and 30 + 300 = 330 down.
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 380;

    void SetUp() override {
        Reset();
        ResetLanguageText();
        ClientArea = ClientAreaRecord{kWidth, kHeight, 48, 0};
        GameInfo.cityName = "Kelvoria";
        GameInfo.companyName = "North Line";
        GameInfo.gameRunning = 1;
        GameCalendar.year = 2010;
        GameCalendar.month = 5;
        GameCalendar.day = 17;
        for (int back = 0; back < kAccountBlockCount; ++back) {
            AccountBlock& b = CompanyAccounts[std::size_t(back)];
            // The remainder spreads the amounts from -6 to 16 million, so that losses and gains
            // both occur: k = 1 in block 0 gives 37 % 23 - 6 = 8 million.
            for (int k = 0; k < kAccountsPerBlock; ++k)
                b[std::size_t(k)] = std::int64_t(1'000'000) * ((k * 37 + back * 11) % 23 - 6);
            // Must follow the loop, which has just put a patterned amount into this entry too.
            b[kCapital] = back < 6 ? 5'000'000'000 : 0;
        }
        // The last two entries of each series are not filled. Cash runs from -200,000 to
        // 1,400,000, the two profits from -700,000 to 900,000.
        for (int series : {kSeriesCash, kSeriesRailwayProfit, kSeriesBusinessProfit})
            for (int i = 0; i < kAccountSeriesLength - 2; ++i)
                AccountHistory[std::size_t(series)][std::size_t(i)] =
                    std::int64_t(100'000) * ((i * (series + 3)) % 17 - (series == kSeriesCash ? 2 : 7));
        // Runs from -1,000,000 at k = 0 through zero at k = 4 to gains after it.
        for (int k = 0; k < kBusinessTallyCount; ++k) PropertyBusiness.tallies[std::size_t(k)] = 250'000 * (k - 4);
        MapTallyResults.sizeClass = 3;
        MapTallyResults.dominantClass = 2;
        MapTallyResults.classShares = {2'000, 10'000, 6'500, 4'000, 1'500, 0};
        // Changes run from -2 to 2, so falling, unchanged and rising stocks all occur, and every
        // fourth stock is not held. The history stays within 20 below and 19 above the price:
        // stock 2 costs 334, and its entry 3 is 334 + 23 - 20 = 337.
        for (int k = 0; k < kStockCount; ++k) {
            StockRecord& s = StockTable[std::size_t(k)];
            s.price = 300 + 17 * k;
            s.change = (k % 5) - 2;
            s.sharesHeld = k % 4 == 0 ? 0 : 1'000 * k;
            for (int i = 0; i < 30; ++i) s.priceHistory[std::size_t(i)] = s.price + (i * 7 + k) % 40 - 20;
        }
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{kStockTradeSell, 2, 10, 500, 0, 0, 0};
        CalendarWindowState = CalendarWindowStateRecord{2010, 5, 17, 0};
        // Relies on Reset having cleared the marks. The marked day, the 5th, differs from the
        // current day, the 17th.
        ASSERT_EQ(AddCalendarMark(2010, 5, 5, 0), 1);
    }
    void TearDown() override {
        Reset();
        ResetLanguageText();
    }
    static void Reset() {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        ResetOptionTable();
        ClearClipRect();
        ReleaseAllPictures();
        CurrentLanguage = 0;
        // A fixed frame time, so that nothing paced by it differs between runs.
        PlayState.realFrameMs = 16;
        ResetCompanyAccounts();
        ResetPayments();
        PropertyBusiness = PropertyBusinessRecord{};
        MapTallyResults = MapTallyResultsRecord{};
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
        ClearCalendarMarks();
        ResetWindowChartRanges(-1);
        GameInfo.gameRunning = 0;
        kvtest::Family<CCompanyWindow>().shownYear = 0;
    }

    // Draws the window's page at (5, 5) and compares the part of the frame
    // from (left, top), width × height.
    void ExpectWindow(int window, int page, const std::string& name, int left, int top, int width, int height) {
        WindowRecord& w = WindowTable[std::size_t(window)];
        w.open = 1;
        w.x = w.y = 5;
        w.frameStyle = 1;
        w.page = page;
        FrontDialog = window;
        // A failed ASSERT here returns from this helper only, so ExpectAll still goes on to the
        // next picture.
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
        (void)DrawWindowContents(window, 5, 5, 255, 1.0f);
        ExpectPresentedPartMatchesGolden(d, name, kWidth, left, top, width, height);
    }
    void ExpectAll(const std::string& language) {
        kvtest::Family<CCompanyWindow>().shownYear = 2008;
        ExpectWindow(WindowCompany, 0, "money_company_finances_" + language + ".bmp", 0, 30, 480, 300);
        ExpectWindow(WindowCompany, 2, "money_company_year_" + language + ".bmp", 300, 30, 480, 300);
        ExpectWindow(WindowFinance, 0, "money_stocks_" + language + ".bmp", 0, 30, 480, 300);
        ExpectWindow(WindowCalendar, 0, "money_calendar_" + language + ".bmp", 0, 0, 240, 180);
    }

    // Built before SetUp and destroyed after TearDown, so the device still exists when Reset
    // releases the pictures.
    gfxtest::EngineDevice engine_{kWidth, kHeight};
    GameFolder folder_{"money-golden"};
};

TEST_F(MoneyWindowsGoldenTest, InJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    ExpectAll("ja");
}

TEST_F(MoneyWindowsGoldenTest, InEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    // The English texts are read before the option selects them; a failed read ends the test with
    // its error and compares no picture.
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    ExpectAll("en");
}

} // namespace
} // namespace kvtest
