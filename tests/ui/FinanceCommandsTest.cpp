// The company and finance windows' commands through the dispatcher: the
// loan limit and the payment slots, the amount pop-ups, the trade modes,
// the history page's years, the message window closed by the loan and
// property pages, and the located property's marker.
#include "gfx/GfxTestSupport.h"
#include "mapview/MapView.h"
#include "mapview/MapViewTestSupport.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "sim/PropertyMarkers.h"
#include "ui/CommandDispatch.h"
#include "ui/WindowClassTable.h"
#include "ui/MainBarCommands.h"
#include "ui/PointerFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/FinanceWindow.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Each test puts a window in front, injects the id of one of its controls and reads the result
// straight from global tables: the accounts, payment records, notice queue, window table and
// window choices. Because these tables outlive a test, the fixture resets the accounts, payments,
// notices and finance choices on both sides of it and pins the calendar, from which due dates and
// history years follow. The locate suite extends that fixture with a world, a map view and a
// graphics device, and judges the command by the draws it issues.
KV_THREADED_SUITE(FinanceLocateTest);

namespace {

// Controls named in the tests.
constexpr int kStockTab = 1053, kLoanTab = 1054, kPropertyTab = 1055;
constexpr int kBuyMode = 1060, kSellMode = 1061, kQuantityButton = 1062;
constexpr int kLongTerm = 1087, kBorrow = 1089;
constexpr int kFirstPropertyGroup = 1095, kLocate = 1106;
// Quantity row n stands for n + 1 million shares, so row 4 gives 5,000,000 and row 9 gives
// 10,000,000. The loan rows are not linear: rows 3, 4 and 5 give 1, 2 and 5 billion.
constexpr int kFirstQuantityRow = 1618, kFirstLoanRow = 1628;
constexpr int kCompanyHistoryTab = 750, kEarlierYear = 757, kLaterYear = 758;
// These two are window numbers, used as indices into WindowTable, and not control ids like the
// constants above.
constexpr int kShareQuantityPopup = 138, kLoanAmountPopup = 139;

class FinanceCommandsTest : public kvtest::PointerFixture {
protected:
    void SetUp() override {
        PointerFixture::SetUp();
        ResetCompanyAccounts();
        ResetPayments();
        ClearNotices();
        ClearNoticeMarks();
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
        // The calendar is a global, so it has to be saved before the lines below overwrite it.
        saved_ = GameCalendar;
        // The expected years rest on this date: a long loan falls due in 2005 + 2 = 2007, and the
        // oldest history year is 2005 − 14 = 1991.
        GameCalendar.year = 2005;
        GameCalendar.month = 4;
        GameCalendar.day = 1;
    }
    // Undoes the global changes first and leaves the base fixture's own teardown for last, the
    // reverse of SetUp.
    void TearDown() override {
        GameCalendar = saved_;
        kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
        ResetCompanyAccounts();
        ResetPayments();
        ClearNotices();
        PointerFixture::TearDown();
    }
    // Makes the window the front dialog on a given page. The page is written after Open, so the
    // requested one holds whatever opening did to it.
    void Front(int window, int page = 0) {
        Open(window);
        FrontDialog = window;
        WindowTable[std::size_t(window)].page = page;
    }
    // Runs one command as if its control had been operated. A negative id stands for a right
    // press, so the mouse state is given a right button to match the sign.
    int Command(int id) {
        InjectCommand(id);
        SetMouse(0, 0, false, id < 0, 0);
        return DispatchCommand(nullptr);
    }
    // Lists the used slots as (group, index) pairs in slot order. Tests compare the whole list, so
    // an unexpected extra notice fails them too.
    static std::vector<std::pair<int, int>> Notices() {
        std::vector<std::pair<int, int>> out;
        for (const NoticeSlot& s : NoticeQueue.slots)
            if (s.used) out.emplace_back(s.group, s.index);
        return out;
    }
    // Adds up the used flags, which is a count as long as a flag is 0 or 1.
    static int UsedPayments() {
        int n = 0;
        for (const PaymentRecord& p : PaymentTable) n += p.used;
        return n;
    }

    GameCalendarRecord saved_;
};

// Assets of 10,000,000,000 with 2,000,000,000 owed allow loans up to
// (10 − 2) × 6 / 10 = 4,800,000,000 owed in all.
TEST_F(FinanceCommandsTest, ALoanIsGrantedUpToSixTenthsOfTheAssetsLessWhatIsOwed) {
    // With 2 billion already owed, the rows lead to 4, 7 and 3 billion owed in all. Against the
    // limit of 4.8 billion only the middle one is refused.
    const struct {
        int row;
        int64_t amount;
        bool granted;
    } cases[] = {
        {4, 2'000'000'000, true},
        {5, 5'000'000'000, false},
        {3, 1'000'000'000, true},
    };
    for (const auto& c : cases) {
        // A granted loan leaves cash and a second payment record behind, which would shift the
        // next case's limit and counts.
        ResetCompanyAccounts();
        ResetPayments();
        ClearNotices();
        CompanyAccounts[0][kAssetsTotal] = 10'000'000'000;
        ASSERT_EQ(AddPaymentRecord(2'000'000'000, 0, 2006, 1, 1), 1);
        Front(kLoanAmountPopup);
        (void)Command(kFirstLoanRow + c.row);
        EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.bondAmount, c.amount);
        // Choosing a row also closes the pop-up, so the finance window has to be brought to the
        // front again before borrowing.
        EXPECT_EQ(WindowTable[kLoanAmountPopup].open, 0);
        Front(WindowFinance, 1);
        (void)Command(kBorrow);
        EXPECT_EQ(CompanyAccounts[0][kCash], c.granted ? c.amount : 0) << c.amount;
        EXPECT_EQ(UsedPayments(), c.granted ? 2 : 1) << c.amount;
        // A grant brings the balance up to date with all the records, for example 2 + 2 = 4
        // billion. After a refusal it is still 0 although a 2 billion record exists, because
        // adding a record directly does not touch this account.
        EXPECT_EQ(CompanyAccounts[0][kLoanBalance], c.granted ? 2'000'000'000 + c.amount : 0) << c.amount;
        using Raised = std::vector<std::pair<int, int>>;
        EXPECT_EQ(Notices(), (c.granted ? Raised() : Raised{{6, 4}})) << c.amount;
    }
}

TEST_F(FinanceCommandsTest, TheLimitItselfIsGrantedAndTheTermSetsTheDueYear) {
    CompanyAccounts[0][kAssetsTotal] = 10'000'000'000;
    ASSERT_EQ(AddPaymentRecord(2'000'000'000, 0, 2006, 1, 1), 1);
    // 2.8 billion on top of the 2 billion owed is exactly the 4.8 billion limit, so this pins the
    // comparison as inclusive.
    kvtest::Family<CFinanceWindow>().choices.bondAmount = 2'800'000'000;
    Front(WindowFinance, 1);
    (void)Command(kLongTerm);
    (void)Command(kBorrow);
    EXPECT_EQ(CompanyAccounts[0][kCash], 2'800'000'000);
    // Slot 0 holds the record added above, so the new loan lands in slot 1.
    const PaymentRecord& p = PaymentTable[1];
    EXPECT_EQ(p.principal, 2'800'000'000);
    // The expected value comes from the rate function itself, so this checks the amount and rate
    // index used for the loan, not the rate.
    EXPECT_EQ(p.interest, ApplyEconomyRate(2'800'000'000, 2));
    EXPECT_EQ(p.dueYear, 2007);
    EXPECT_EQ(p.dueMonth, 4);
    EXPECT_EQ(p.dueDay, 1);
}

TEST_F(FinanceCommandsTest, WithEveryPaymentRecordInUseNothingIsBooked) {
    // Assets this large keep the loan limit far above the 100 million asked for, so only the full
    // table can cause the refusal.
    CompanyAccounts[0][kAssetsTotal] = 1'000'000'000'000;
    for (int k = 0; k < kPaymentRecordCount; ++k) ASSERT_EQ(AddPaymentRecord(1'000, 0, 2006, 1, 1), 1);
    kvtest::Family<CFinanceWindow>().choices.bondAmount = 100'000'000;
    Front(WindowFinance, 1);
    (void)Command(kBorrow);
    EXPECT_EQ(CompanyAccounts[0][kCash], 0);
    // An unchanged total shows that no existing record was overwritten to make room.
    EXPECT_EQ(GetPaymentRecordsTotal(), kPaymentRecordCount * 1'000);
    // A full table raises index 5 of the group, distinct from index 4 for a loan over the limit.
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{6, 5}}));
}

TEST_F(FinanceCommandsTest, NoAmountChosenBorrowsNothing) {
    // These assets alone would allow 6 billion, so the limit is not what stops the loan; the
    // amount is still at its default.
    CompanyAccounts[0][kAssetsTotal] = 10'000'000'000;
    Front(WindowFinance, 1);
    (void)Command(kBorrow);
    EXPECT_EQ(UsedPayments(), 0);
    EXPECT_EQ(CompanyAccounts[0][kCash], 0);
}

// --- the stock page

TEST_F(FinanceCommandsTest, TheQuantityRowSetsTheQuantityOfTheTradeMode) {
    // A quantity other than the row's is set for buying, so a write to the wrong mode's field
    // would show.
    kvtest::Family<CFinanceWindow>().choices.buyQuantity = 3'000'000;
    kvtest::Family<CFinanceWindow>().choices.tradeMode = kStockTradeSell;
    Front(kShareQuantityPopup);
    (void)Command(kFirstQuantityRow + 4); // row 1622
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.sellQuantity, 5'000'000);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.buyQuantity, 3'000'000);
    EXPECT_EQ(WindowTable[kShareQuantityPopup].open, 0);
    kvtest::Family<CFinanceWindow>().choices.tradeMode = kStockTradeBuy;
    Front(kShareQuantityPopup);
    (void)Command(kFirstQuantityRow + 9);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.buyQuantity, 10'000'000);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.sellQuantity, 5'000'000);
}

TEST_F(FinanceCommandsTest, TheQuantityPopUpOpensInSellModeOnlyForSharesHeld) {
    Front(WindowFinance, 0);
    kvtest::Family<CFinanceWindow>().choices.selectedStock = 7;
    (void)Command(kSellMode);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.tradeMode, kStockTradeSell);
    (void)Command(kQuantityButton);
    EXPECT_EQ(WindowTable[kShareQuantityPopup].open, 0);
    // A single share is enough: the same press that did nothing with none held now opens the
    // pop-up.
    StockTable[7].sharesHeld = 1;
    (void)Command(kQuantityButton);
    EXPECT_EQ(WindowTable[kShareQuantityPopup].open, 1);
    Front(WindowFinance, 0);
    (void)Command(kBuyMode);
    StockTable[7].sharesHeld = 0;
    (void)Command(-kQuantityButton);
    EXPECT_EQ(WindowTable[kShareQuantityPopup].open, 1) << "buy mode: always";
}

// --- pages and the message window

TEST_F(FinanceCommandsTest, TheTabsChooseThePageAndTheLoanAndPropertyPagesCloseTheMessage) {
    Front(WindowFinance, 0);
    const struct {
        int tab, page;
        // The stock tab comes last because the window starts on page 0, so going back there is a
        // real change of page.
        std::pair<int, int> notice;
    } tabs[] = {{kLoanTab, 1, {6, 10}}, {kPropertyTab, 2, {4, 10}}, {kStockTab, 0, {5, 10}}};
    for (const auto& t : tabs) {
        // Cleared for each tab so that the list below holds just the notice of that tab.
        ClearNotices();
        (void)Command(t.tab);
        EXPECT_EQ(WindowTable[WindowFinance].page, t.page);
        EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{t.notice}));
    }
    // On the stock page the outcome depends on the control: buy mode leaves the message window
    // open and sell mode closes it. The loan and property controls tried here both close it.
    const struct {
        int page, id;
        int messageOpenAfter;
    } cases[] = {{0, kBuyMode, 1}, {0, kSellMode, 0}, {1, kLongTerm, 0}, {2, kFirstPropertyGroup + 3, 0}};
    for (const auto& c : cases) {
        Open(WindowMessage);
        Front(WindowFinance, c.page);
        (void)Command(c.id);
        EXPECT_EQ(WindowTable[WindowMessage].open, c.messageOpenAfter) << c.id;
    }
    // These choices were left by the last two cases. The property tab is the control's offset from
    // the first group, here 3.
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.bondTerm, 1);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.propertyTab, 3);
}

TEST_F(FinanceCommandsTest, TheHistoryYearStaysWithinFourteenYearsBack) {
    Front(WindowCompany);
    (void)Command(kCompanyHistoryTab);
    EXPECT_EQ(WindowTable[WindowCompany].page, 2);
    // One year above the oldest, so the first press still steps and the second has to hold at
    // 1991.
    kvtest::Family<CCompanyWindow>().shownYear = 1992;
    (void)Command(kEarlierYear);
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 1991);
    (void)Command(kEarlierYear);
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 1991);
    kvtest::Family<CCompanyWindow>().shownYear = 2004;
    (void)Command(kLaterYear);
    (void)Command(kLaterYear);
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 2005);
    // A year left behind by the calendar steps from the oldest kept one.
    kvtest::Family<CCompanyWindow>().shownYear = 1980;
    (void)Command(kLaterYear);
    // 1980 is first raised to 1991 and then stepped forward by one.
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 1992);
    kvtest::Family<CCompanyWindow>().shownYear = 2030;
    (void)Command(kEarlierYear);
    // A year ahead of the calendar is handled the same way: 2030 is lowered to 2005 first, then
    // stepped back to 2004.
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 2004);
}


// --- locate

// Marker 5 marks a 3 × 3 material yard anchored at world cell (40, 60) on
// level 2, so its centre cell is (39, 59); the map view, on flat land of
// ground level 2 at zoom 1, shows that cell's point (6407, 2175) at screen
// (407, 275). A device logs the draws.
class FinanceLocateTest : public FinanceCommandsTest {
protected:
    void SetUp() override {
        FinanceCommandsTest::SetUp();
        // CellAt takes the level first, then x and y, whereas the marker below gives x and y
        // before the level.
        CellRecord& cell = *grid_->CellAt(2, 40, 60);
        cell.category = CategoryMaterialYard;
        cell.subtype = kFirstMaterialBlock + 1;
        PropertyMarkerList.entries[5] = PropertyMarker{1, 40, 60, 2};
        SingletonTable.worldGrid = grid_.get();
        land_ = kvtest::MakeFlatLand(8);
        view_.Init(land_.get());
        view_.mainView.viewport = MapViewport{0, 0, 800, 600};
        view_.SetZoom(1.0f);
        // At zoom 1 the screen point is the world point less the scroll: 6407 − 6000 = 407 and
        // 2175 − 1900 = 275.
        view_.mainView.scrollX = 6000;
        view_.mainView.scrollY = 1900;
        SingletonTable.mapView = &view_;
        Front(WindowFinance, 2);
    }
    // The singleton pointers refer to members of this fixture, so they are cleared here, before
    // those members are destroyed.
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        SingletonTable.worldGrid = nullptr;
        PropertyMarkerList.entries[5] = PropertyMarker{};
        kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
        FinanceCommandsTest::TearDown();
    }

    // Declared first, so the device is created before the grid, land and view and destroyed after
    // them.
    gfxtest::EngineDevice engine_{64, 64};
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CLand> land_;
    CMapView view_;
};

TEST_F(FinanceLocateTest, TheSelectedPropertysCentreCellGetsAMarkerDrawn) {
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 5;
    // Created just before the command, so that draws made during setup are not counted.
    gfxtest::DrawLog log;
    EXPECT_EQ(Command(kLocate), kLocate);
    // The selection marker's triangle, its tip on the cell's point: in
    // black, then 2 pixels up and left in the light colour.
    ASSERT_EQ(log.calls.size(), 2u);
    ASSERT_EQ(log.calls[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[1].x, 407.0f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[1].y, 275.0f);
    EXPECT_EQ(log.calls[0].vertices[1].colour, 0xFF000000u);
    ASSERT_EQ(log.calls[1].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(log.calls[1].vertices[1].x, 405.0f);
    EXPECT_FLOAT_EQ(log.calls[1].vertices[1].y, 273.0f);
    EXPECT_EQ(log.calls[1].vertices[1].colour, 0xFFE0E0FFu);
}

TEST_F(FinanceLocateTest, NothingIsDrawnWithoutASelectedMarkerInUse) {
    // Marker 4 is a valid index with an empty entry, while the capacity is the first index past
    // the end. Each case still returns the command's id, as a successful locate does.
    const struct {
        const char* what;
        int marker;
    } cases[] = {{"no selection", -1}, {"a marker not in use", 4}, {"past the list", kPropertyMarkerCapacity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::Family<CFinanceWindow>().selectedPropertyMarker = c.marker;
        gfxtest::DrawLog log;
        EXPECT_EQ(Command(kLocate), kLocate);
        EXPECT_TRUE(log.calls.empty());
    }
    // Without a map view neither.
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 5;
    // Marker 5 is valid and selected again, so the missing view is the only reason left for
    // drawing nothing.
    SingletonTable.mapView = nullptr;
    gfxtest::DrawLog log;
    (void)Command(kLocate);
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
