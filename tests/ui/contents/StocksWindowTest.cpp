// The finance window: the trade panel's figures in buy and sell mode, with
// no shares and with a restored quantity whose cost does not fit, the map
// sectors of the property list, that painting every page reads the market,
// the payments and the books without writing them, and what each page and
// the quantity pop-up lay out before they paint.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "sim/CompanyAccounts.h"
#include "sim/Payments.h"
#include "sim/PropertyMarkers.h"
#include "support/ThreadedSuites.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/contents/WindowContents.h"
#include "ui/FamiliesFixture.h"
#include "ui/WindowClassTable.h"

#include <cstring>
#include <limits>

KV_THREADED_SUITE(StocksWindowTest);

namespace kvtest {
namespace {

class StocksWindowTest : public ContentsTest {
protected:
    void TearDown() override {
        ResetPayments();
        ResetCompanyAccounts();
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
        kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
        ContentsTest::TearDown();
    }
};

TEST_F(StocksWindowTest, TradeFiguresAndTheirDashes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::int32_t price;
        std::int64_t held;
        int mode;
        std::int64_t quantity;
        bool shown;
        std::int64_t amount, commission;
    };
    const Case cases[] = {
        {"buy", 1'500, 0, 0, 200, true, 300'000, 30'000},
        {"sell with shares", 1'500, 10, 1, 4, true, 6'000, 600},
        {"sell without shares", 1'500, 0, 1, 4, false, 0, 0},
        {"a mode that is neither", 1'500, 10, 2, 4, false, 0, 0},
        {"restored quantity too large to cost", 1'500, 10, 0, kMax / 1'000, false, 0, 0},
        {"restored quantity too large to sell", 2, 10, 1, kMax, false, 0, 0},
        {"the largest cost that fits", 1, 0, 0, kMax, true, kMax, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StockRecord s;
        s.price = c.price;
        s.sharesHeld = c.held;
        const StockTradeFigures f = ComputeStockTrade(s, c.mode, c.quantity);
        EXPECT_EQ(f.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(f.amount, c.amount);
        if (c.commission >= 0) {
            EXPECT_EQ(f.commission, c.commission);
        }
    }
}

TEST_F(StocksWindowTest, MapSectorsRunFromA1) {
    struct Case {
        int x, y;
        const char16_t* want;
    };
    for (const Case& c : {Case{0, 0, u"A1"}, Case{31, 31, u"A1"}, Case{32, 64, u"B3"}, Case{255, 255, u"H8"}}) {
        char16_t text[3];
        MapSectorText(c.x, c.y, text);
        EXPECT_EQ(std::u16string(text), std::u16string(c.want)) << c.x << "," << c.y;
    }
}

TEST_F(StocksWindowTest, PaintingEveryPageWritesNothingOfTheEconomy) {
    ResetPayments();
    InitStockMarket();
    for (int k = 0; k < kStockCount; ++k) {
        StockTable[std::size_t(k)].sharesHeld = k % 3 == 0 ? 0 : std::numeric_limits<std::int64_t>::max() / (k + 1);
        StockTable[std::size_t(k)].change = k % 2 == 0 ? -k : k;
    }
    ASSERT_EQ(AddPaymentRecord(std::numeric_limits<std::int64_t>::max(), 5, 2010, 2, 3), 1);
    ASSERT_EQ(AddPaymentRecord(100, std::numeric_limits<std::int64_t>::max(), 2011, 2, 3), 1);
    CompanyAccounts[0][kCash] = 123'456'789;
    const auto stocks = StockTable;
    const auto payments = PaymentTable;
    const auto rates = InterestRateHistory;
    const auto accounts = CompanyAccounts;
    for (int language : {0, 1, 7}) {
        CurrentLanguage = language;
        for (int mode = 0; mode <= 2; ++mode)
            for (std::int64_t quantity : {std::int64_t(0), std::int64_t(7), std::numeric_limits<std::int64_t>::max()})
                for (int page = 0; page < 3; ++page) {
                    kvtest::Family<CFinanceWindow>().choices =
                        FinanceWindowChoices{mode, 3 * mode, quantity, quantity, mode % 2, quantity, mode};
                    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = mode - 1;
                    WindowTable[WindowFinance].page = page;
                    (void)DrawWindowContents(WindowFinance, 5, 5, 255, 1.0f);
                }
    }
    for (int k = 0; k < kStockCount; ++k) {
        const StockRecord& a = stocks[std::size_t(k)];
        const StockRecord& b = StockTable[std::size_t(k)];
        EXPECT_TRUE(a.sharesHeld == b.sharesHeld && a.price == b.price && a.change == b.change &&
            a.priceHistory == b.priceHistory)
            << k;
    }
    EXPECT_EQ(payments, PaymentTable);
    EXPECT_EQ(rates, InterestRateHistory);
    EXPECT_EQ(std::memcmp(&accounts, &CompanyAccounts, sizeof accounts), 0);
}

// Before the window paints, the shown page's trade, loan or sale row and the
// locate button are placed below its panels (another page's stay where
// they were), and the quantity pop-up takes its height from the rows it
// offers: ten to buy, as many millions as are held to sell. The painters
// draw them where they stand and move none of them, nor the pop-up.
TEST_F(StocksWindowTest, EachPageAndThePopUpAreLaidOutBeforeTheyPaint) {
    constexpr int kKept = kKeptPlace;
    const PagePlaceCase places[] = {
        {FinanceStockPage, FinanceBuy, 11, 279},
        {FinanceStockPage, FinanceSell, 11, 279},
        {FinanceStockPage, FinanceQuantityField, 163, 220},
        {FinanceStockPage, FinanceDescriptionsBox, 339, 279},
        {FinanceStockPage, FinanceBorrow, kKept, kKept},
        {FinanceLoanPage, FinanceLoanAmountField, 163, 220},
        {FinanceLoanPage, FinanceBorrow, 11, 279},
        {FinanceLoanPage, FinanceMarkersBox, kKept, kKept},
        {FinancePropertyPage, FinanceSellProperty, 11, 279},
        {FinancePropertyPage, FinanceMarkersBox, 339, 279},
        {FinancePropertyPage, FinanceLocate, 692, 279},
        {FinancePropertyPage, FinanceLocateIcon, 701, 279},
        {FinancePropertyPage, FinanceQuantityField, kKept, kKept},
    };
    InitStockMarket();
    FindAllWindowControlRanges();
    ExpectPlacedBeforePaint(WindowFinance, places, 5, 5);

    CFinanceWindow& family = kvtest::Family<CFinanceWindow>();
    struct PopUp {
        int mode;
        std::int64_t held;
        int height;
    };
    WindowRecord& list = WindowTable[WindowShareQuantityList];
    for (const PopUp& c : {PopUp{kStockTradeBuy, 0, 203}, {kStockTradeSell, 3'500'000, 63}, {kStockTradeSell, 0, 3}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", held " << c.held);
        family.choices.tradeMode = c.mode;
        family.choices.selectedStock = 4;
        StockTable[4].sharesHeld = c.held;
        family.BeforePaint(WindowShareQuantityList, 5, 5);
        EXPECT_EQ(list.height, c.height);
        list.height += 1;
        (void)family.Paint(WindowShareQuantityList, 5, 5, 255, 1.0f);
        EXPECT_EQ(list.height, c.height + 1);
    }
}

// Each page keeps its list's scroll inside the list before drawing it, and
// places the thumb for it: 63 stocks and 50 payment records, 13 rows shown.
TEST_F(StocksWindowTest, EachPageClampsItsScrollAndPlacesItsThumb) {
    struct Case {
        int page, thumb, scroll, kept, thumbY;
    };
    const int base = ListScrollBarOf(ListId::StockList).thumbBase;
    const Case cases[] = {
        {0, 1059, 80, 50, base + int(3.64f * 50)},
        {0, 1059, -4, 0, base},
        {0, 1059, 20, 20, base + int(3.64f * 20)},
        {1, 1085, 80, 36, base + int(5.5277777f * 36)},
        {1, 1085, 10, 10, base + int(5.5277777f * 10)},
    };
    for (const Case& c : cases) {
        UiControlTable[std::size_t(c.thumb)].scrollPos = c.scroll;
        WindowTable[WindowFinance].page = c.page;
        (void)DrawWindowContents(WindowFinance, 5, 5, 255, 1.0f);
        EXPECT_EQ(UiControlTable[std::size_t(c.thumb)].scrollPos, c.kept) << c.page << " " << c.scroll;
        EXPECT_EQ(UiControlTable[std::size_t(c.thumb)].y, c.thumbY) << c.page << " " << c.scroll;
    }
}

} // namespace
} // namespace kvtest
