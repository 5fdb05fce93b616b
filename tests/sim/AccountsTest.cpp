// The company books: the booking convention of every booking function, the
// cash clamp, the taxes, the daily and yearly closings, the daily series,
// the money goals and section 8.
#include "EconomyTestWorld.h"

#include "world/CostTable.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using AccountsTest = EconomyTest;

// One row of the booking table. `call` takes the post flag alone, with the other arguments bound
// inside the lambda, so the test can repeat the same booking as a preview and as a real posting.
// `amount` is the expected return value and is positive for revenue and expense alike; the
// direction of the cash lives in `sign`.
struct BookingCase {
    // Shown by SCOPED_TRACE, since all rows fail on the same test lines.
    std::string name;
    std::function<int64_t(int post)> call;
    int64_t amount;
    int account;
    int sign; // +1 revenue (cash +), -1 expense (cash -)
};

// The amounts are worked out by hand, not read back from the functions. Three minutes of running
// cost give 3 x 1,234 = 3,702, while -1 minutes charges the rate once. Ten passengers at the base
// fare of 150 bring 1,500. The count charges are count x rate, such as CostPer500000(2) =
// 1,000,000. A new booking function that takes a post flag needs a row here to be held to the
// convention.
std::vector<BookingCase> BookingCases() {
    return {
        {"PostTrainRunningCost", [](int p) { return PostTrainRunningCost(0, p, 3); }, 3'702, kRailwayExpenses, -1},
        {"PostTrainRunningCost per minute", [](int p) { return PostTrainRunningCost(0, p, -1); }, 1'234,
            kRailwayExpenses, -1},
        {"CollectTrainFare near", [](int p) { return CollectTrainFare(0, p, 10, 0); }, 1'500, kRailwayRevenue, +1},
        // 150 x 10^1.32 = 3,133.9 -> 3,100 a passenger
        {"CollectTrainFare far", [](int p) { return CollectTrainFare(0, p, 10, 40); }, 31'000, kRailwayRevenue, +1},
        {"GetTrainSaleValue", [](int p) { return GetTrainSaleValue(0, p); }, 6'000'000, kRailwayRevenue, +1},
        {"ChargeStationHourlyCost kind 0", [](int p) { return ChargeStationHourlyCost(0, p, 5, 1, 1); }, 4'000,
            kRailwayExpenses, -1},
        {"ChargeStationHourlyCost kind 1", [](int p) { return ChargeStationHourlyCost(1, p, 7, 3, 2); }, 50'400,
            kRailwayExpenses, -1},
        {"ChargeStationHourlyCost kind 2", [](int p) { return ChargeStationHourlyCost(2, p, 5, 2, 1); }, 16'000,
            kRailwayExpenses, -1},
        {"ChargeStationHourlyCost depot", [](int p) { return ChargeStationHourlyCost(3, p, 5, 1, 3); }, 6'000,
            kRailwayExpenses, -1},
        {"CostPer5000", [](int p) { return CostPer5000(3, p); }, 15'000, kRailwayExpenses, -1},
        {"CostPer5000B", [](int p) { return CostPer5000B(4, p); }, 20'000, kRailwayExpenses, -1},
        {"CostPer500000", [](int p) { return CostPer500000(2, p); }, 1'000'000, kRailwayExpenses, -1},
        {"CostPer1000", [](int p) { return CostPer1000(4, p); }, 4'000, kRailwayExpenses, -1},
        {"CostPer500", [](int p) { return CostPer500(4, p); }, 2'000, kRailwayExpenses, -1},
        {"Charge5000", [](int p) { return Charge5000(p); }, 5'000, kRailwayExpenses, -1},
        {"PostStoredExpense tree", [](int p) { return PostStoredExpense(1, 0, p); }, 12'000, kGreeneryExpenses, -1},
        {"PostStoredExpense elevated station", [](int p) { return PostStoredExpense(5, 17, p); }, 400'000'000,
            kRailwayExpenses, -1},
        {"PostStoredExpense airport", [](int p) { return PostStoredExpense(34, 0, p); }, 123'970'000'000,
            kAirportExpenses, -1},
        {"PostStoredExpense straight track", [](int p) { return PostStoredExpense(45, 0, p); }, 4'000'000,
            kRailwayExpenses, -1},
        {"ChargeFactoryCostA small", [](int p) { return ChargeFactoryCostA(0, 1, 1, p, 2); }, 120'000,
            kBusinessExpenses, -1},
        {"ChargeFactoryCostA middle", [](int p) { return ChargeFactoryCostA(1, 1, 1, p, 2); }, 90'000,
            kBusinessExpenses, -1},
        {"ChargeFactoryCostA large", [](int p) { return ChargeFactoryCostA(2, 1, 1, p, 2); }, 60'000, kBusinessExpenses,
            -1},
        {"ChargeFactoryCostB middle", [](int p) { return ChargeFactoryCostB(1, 1, 1, p, 2); }, 70'000,
            kBusinessExpenses, -1},
        {"ChargeFactoryCostB large", [](int p) { return ChargeFactoryCostB(2, 1, 1, p, 2); }, 80'000, kBusinessExpenses,
            -1},
        {"ChargeFactoryCostB small", [](int p) { return ChargeFactoryCostB(0, 1, 1, p, 2); }, 60'000, kBusinessExpenses,
            -1},
        {"ChargePortCost", [](int p) { return ChargePortCost(p, 1, 1, 2); }, 10'000, kPortExpenses, -1},
        {"ChargeAirportEventCost", [](int p) { return ChargeAirportEventCost(p, 1, 1, 2); }, 20'000, kAirportExpenses,
            -1},
        {"EarnAirportIncome", [](int p) { return EarnAirportIncome(3, 1, 1, p); }, 300'000, kAirportRevenue, +1},
    };
}

// Runs each row first without posting and then with it. The return value must be the same in both,
// so a caller can ask for a price before paying it. Books and world are renewed per row, because a
// posted booking would otherwise leak into the next one.
TEST_F(AccountsTest, EveryBookingFunctionReturnsItsAmountAndBooksOnlyWithPostOne) {
    for (const BookingCase& c : BookingCases()) {
        SCOPED_TRACE(c.name);
        ResetCompanyAccounts();
        InstallFakeWorld();
        // Large enough that the dearest row, 123,970,000,000, leaves the cash positive, and far
        // below the clamp at 10^16, so the cash moves by the exact amount.
        Account(kCash) = 1'000'000'000'000;
        // Writing through Account() changes one entry and leaves the totals behind. Without this
        // call the snapshot would hold stale totals, and the differences checked below would
        // include the opening cash.
        RecomputeAccountTotals();
        const auto before = CompanyAccounts;

        // The value 2 shows that posting needs exactly 1; a test for non-zero would book here.
        for (int post : {0, 2}) {
            EXPECT_EQ(c.call(post), c.amount);
            EXPECT_EQ(CompanyAccounts, before) << "post " << post << " changed the books";
        }
        // A preview must leave the property cell in the world alone too, which the comparison of
        // the books cannot see.
        EXPECT_EQ(World().propCosts + World().propIncome, 0);

        // The real posting comes last, so `before` still describes the books just ahead of it.
        EXPECT_EQ(c.call(1), c.amount);
        // The first index of the snapshot is the block, and block 0 is the running year that
        // Account() uses by default.
        EXPECT_EQ(Account(c.account) - before[0][c.account], c.amount);
        EXPECT_EQ(Account(kCash) - before[0][kCash], c.sign * c.amount);
        // Expenses are stored as positive numbers in their accounts, so either total grows by
        // +amount. The sign matters just for the cash and for the assets total, which includes the
        // cash.
        const int total = c.sign > 0 ? kRevenueTotal : kExpenseTotal;
        EXPECT_EQ(Account(total) - before[0][total], c.amount);
        EXPECT_EQ(Account(kAssetsTotal) - before[0][kAssetsTotal], c.sign * c.amount);
    }
}

// Checks how PostExpenseByType picks an account from the category. The groups are not plain
// ranges: 37 and 39 are greenery while 36 and 38 between and beside them are business, so a range
// comparison would misplace some. Business also takes categories as different as 0, 7 and 44.
TEST_F(AccountsTest, ExpensesGoToTheAccountOfTheirCategory) {
    const struct {
        int category;
        int account;
    } cases[] = {
        {1, kGreeneryExpenses},
        {2, kGreeneryExpenses},
        {3, kGreeneryExpenses},
        {4, kGreeneryExpenses},
        {37, kGreeneryExpenses},
        {39, kGreeneryExpenses},
        {5, kRailwayExpenses},
        {6, kRailwayExpenses},
        {40, kRailwayExpenses},
        {45, kRailwayExpenses},
        {56, kRailwayExpenses},
        {57, kRailwayExpenses},
        {28, kPortExpenses},
        {34, kAirportExpenses},
        {0, kBusinessExpenses},
        {7, kBusinessExpenses},
        {15, kBusinessExpenses},
        {36, kBusinessExpenses},
        {38, kBusinessExpenses},
        {41, kBusinessExpenses},
        {44, kBusinessExpenses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ResetCompanyAccounts();
        // No recompute follows, so the booking itself has to bring the expense total up to date.
        PostExpenseByType(c.category, 777);
        EXPECT_EQ(Account(c.account), 777);
        EXPECT_EQ(Account(kExpenseTotal), 777);
        EXPECT_EQ(Account(kCash), -777);
    }
}

// The cash stays within 10^16 either way. The rows with kMax and kMin matter most: 10^16 + kMax
// does not fit in 64 bits, so AddToCash has to limit the amount or test the range before it adds.
// A plain sum clamped afterwards would already have overflowed.
TEST_F(AccountsTest, CashIsClampedToTenToTheSixteenthAndTotalsFollow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t cash, amount, expected;
    } cases[] = {
        {10'000'000'000'000'000, 1, 10'000'000'000'000'000},
        {-10'000'000'000'000'000, -1, -10'000'000'000'000'000},
        {9'999'999'999'999'999, 1, 10'000'000'000'000'000},
        {0, kMax, 10'000'000'000'000'000},
        {0, kMin, -10'000'000'000'000'000},
        {10'000'000'000'000'000, kMax, 10'000'000'000'000'000},
        {-10'000'000'000'000'000, kMin, -10'000'000'000'000'000},
        {5, -10, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        ResetCompanyAccounts();
        Account(kCash) = c.cash;
        // A second asset shows that the total is rebuilt from the clamped cash. For cash 5 and
        // amount -10 the total is -5 + 3 = -2; at the upper limit it is 10^16 + 3, not the
        // unclamped sum.
        Account(kTrainAssets) = 3;
        EXPECT_EQ(AddToCash(c.amount), 0);
        EXPECT_EQ(Account(kCash), c.expected);
        EXPECT_EQ(Account(kAssetsTotal), c.expected + 3);
    }
}

// Setters replace and adders add, but on empty books both give 500, so one table serves them all.
// Unlike the booking functions, none of them moves the cash; a caller that needs the cash to
// follow has to book it separately.
TEST_F(AccountsTest, SettersAndAddersTouchOneAccountAndNotTheCash) {
    const struct {
        void (*fn)(int64_t);
        int account;
    } cases[] = {
        {SetBalanceEntryB, kLoanBalance},
        {SetBalanceEntryA, kTrainAssets},
        {SetPropertyValue, kPropertyAssets},
        {SetStocksValue, kStockAssets},
        {AddToIncomeA, kRailwayRevenue},
        {AddToStockSales, kStockSales},
        {AddToBusinessRevenue, kBusinessRevenue},
        {AddToOtherRevenue, kOtherRevenue},
        {AddToGeneralExpense, kRailwayExpenses},
        {AddToStockPurchases, kStockPurchases},
        {AddToBusinessExpense, kBusinessExpenses},
        {AddToCommissions, kCommissions},
        {AddToInterest, kInterest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        ResetCompanyAccounts();
        c.fn(500);
        EXPECT_EQ(Account(c.account), 500);
        EXPECT_EQ(Account(kCash), 0);
        int64_t totals = 0;
        // Summing the four totals catches an account that is counted in two of them (1,000) or in
        // none (0), without the table having to name the right total.
        for (int t : {kRevenueTotal, kExpenseTotal, kPayablesTotal, kAssetsTotal}) totals += Account(t);
        EXPECT_EQ(totals, 500) << "exactly one total follows the account";
    }
}

// Profit tax is 10 % and assets tax 5 %, both cut down to full hundreds. A profit of 123,456,789
// gives 12,345,678.9 and so 12,345,600. Assets of 1,000,000 + 234,567 give 61,728.35 and so
// 61,700.
TEST_F(AccountsTest, TaxAmountsRoundDownToHundredsAndIgnoreLosses) {
    Account(kRailwayRevenue) = 123'456'789;
    RecomputeAccountTotals();
    EXPECT_EQ(ProfitTaxAmount(), 12'345'600);
    // Expenses now exceed revenue by 76,543,211. The tax is 0, not a negative amount that would be
    // paid out to the company.
    Account(kRailwayExpenses) = 200'000'000;
    RecomputeAccountTotals();
    EXPECT_EQ(ProfitTaxAmount(), 0);

    Account(kCash) = 999'999'999; // the cash bears no assets tax
    Account(kTrackStationAssets) = 1'000'000;
    Account(kStockAssets) = 234'567;
    // The accounts were changed without a recompute, so this amount cannot rest on a stale assets
    // total.
    EXPECT_EQ(AssetsTaxAmount(), 61'700);
}

// RevenueTaxAmount is not a plain query: each call also moves RevenueTaxBase to the present
// operating revenue. Calling it twice therefore gives 50,000 and then 0, and the steps below
// depend on their order.
TEST_F(AccountsTest, RevenueTaxIsChargedOnTheGrowthSinceTheLastFirst) {
    Account(kRailwayRevenue) = 1'000'000;
    Account(kStockSales) = 5'000'000; // not operating revenue
    Account(kOtherRevenue) = 5'000'000;
    EXPECT_EQ(RevenueTaxAmount(), 50'000);
    EXPECT_EQ(RevenueTaxBase, 1'000'000);
    EXPECT_EQ(RevenueTaxAmount(), 0);
    Account(kPortRevenue) = 9'999;
    // The growth is 9,999 over the base of 1,000,000; 5 % is 499.95, cut down to 400.
    EXPECT_EQ(RevenueTaxAmount(), 400);
    // The sum is -5,000,000 + 9,999, below zero. The base falls to 0 with it, so later revenue is
    // taxed from 0 upwards again.
    Account(kRailwayRevenue) = -5'000'000; // a negative sum counts as 0
    EXPECT_EQ(RevenueTaxAmount(), 0);
    EXPECT_EQ(RevenueTaxBase, 0);
}

// Walks the tax calendar. Profit tax is announced on 3 March and paid on 1 April, assets tax
// announced on 3 April and paid on 1 May. A tax with nothing due gives neither notice nor payment,
// and an amount due on any other listed day stays quiet.
TEST_F(AccountsTest, TaxNoticesOnTheThirdAndPaymentsOnTheFirst) {
    const struct {
        int month, day;
        int64_t profitDue, assetsDue;
        std::vector<std::pair<int, int>> notices;
        int64_t cashChange;
    } cases[] = {
        {3, 3, 500, 0, {{0, 3}}, 0},
        {3, 3, 0, 700, {}, 0},
        {4, 3, 500, 700, {{0, 5}}, 0},
        {4, 3, 500, 0, {}, 0},
        {5, 3, 500, 700, {}, 0},
        {4, 1, 500, 700, {{0, 4}}, -500},
        {4, 1, 0, 700, {}, 0},
        {5, 1, 500, 700, {{0, 6}}, -700},
        {6, 1, 500, 700, {}, 0},
        {3, 2, 500, 700, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
        ResetCompanyAccounts();
        ClearNotices();
        // CloseDailyAccounts takes its steps from the game date, so the date has to be set before
        // the call.
        SetDate(2010, c.month, c.day);
        Account(kProfitTaxDue) = c.profitDue;
        Account(kAssetsTaxDue) = c.assetsDue;
        RecomputeAccountTotals();
        CloseDailyAccounts();
        EXPECT_EQ(Notices(), c.notices);
        // The books start empty, so the payments take the cash below zero: a tax is paid whether
        // or not the money is there. The revenue tax also falls on the first of a month, but with
        // no revenue and nothing due it adds nothing here.
        EXPECT_EQ(Account(kCash), c.cashChange);
        // A payment must clear the amount due, or the same debt would stay among the payables
        // after it was paid.
        if (c.month == 4 && c.day == 1) {
            EXPECT_EQ(Account(kProfitTaxDue), 0);
        }
        if (c.month == 5 && c.day == 1) {
            EXPECT_EQ(Account(kAssetsTaxDue), 0);
        }
    }
}

// On the first of a month the amount fixed a month earlier is paid, and then the next one is
// fixed. Here 30,000 leaves the cash, and 5 % of the growth from 1,000,000 to 2,000,000 becomes
// due. In the other order the new 50,000 would overwrite the 30,000 before it was paid.
TEST_F(AccountsTest, MonthlyRevenueTaxPaysLastMonthsAmountAndFixesTheNext) {
    SetDate(2010, 7, 1);
    Account(kRevenueTaxDue) = 30'000;
    Account(kRailwayRevenue) = 2'000'000;
    RevenueTaxBase = 1'000'000;
    CloseDailyAccounts();
    EXPECT_EQ(Account(kCash), -30'000);
    EXPECT_EQ(Account(kRevenueTaxDue), 50'000);
    EXPECT_EQ(Account(kPayablesTotal), 50'000);
    EXPECT_EQ(RevenueTaxBase, 2'000'000);
}

// The daily closing does two things on an ordinary day: it replaces the track, port and airport
// assets by the world's tallies, and it moves the daily series back by one entry.
TEST_F(AccountsTest, DailyClosingTakesTheTalliesAndShiftsTheSeries) {
    World().trackValue = 11;
    World().portValue = 22;
    World().airportValue = 33;
    // Gives each entry its own value, since the entry number stays below 100. An entry that lands
    // in the wrong place or series then shows where it came from.
    for (int s = 0; s < kAccountSeriesCount; ++s)
        for (int i = 0; i < kAccountSeriesLength; ++i) AccountHistory[s][i] = s * 100 + i;
    CloseDailyAccounts();
    EXPECT_EQ(Account(kTrackStationAssets), 11);
    EXPECT_EQ(Account(kPortAssets), 22);
    EXPECT_EQ(Account(kAirportAssets), 33);
    EXPECT_EQ(Account(kAssetsTotal), 66);
    // Series 0 to 8 shift by one day. In series 3, entry 1 becomes 300 and entry 61 becomes 360,
    // while the old 361 drops out. Entry 0 is copied, not cleared, so entries 0 and 1 are equal
    // right after the closing.
    for (int s = 0; s <= 8; ++s) {
        EXPECT_EQ(AccountHistory[s][0], s * 100) << "entry 0 keeps its value until the next minute";
        EXPECT_EQ(AccountHistory[s][1], s * 100);
        EXPECT_EQ(AccountHistory[s][61], s * 100 + 60);
    }
    for (int s = 9; s < 12; ++s) EXPECT_EQ(AccountHistory[s][61], s * 100 + 61) << "reserved series stay";
}

// Sets up books on the morning of 1 January, ready for CloseDailyAccounts to close the year. Block
// 0 holds a full year with revenue of 450 million, expenses of 150 million, a loan, a tax due and
// assets; the tests then compare block 1, the closed year, with the new block 0.
class YearlyClosingTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        SetDate(2011, 1, 1);
        // Block k carries capital 1,000 + k. After the closing the marks show which block moved
        // where, and which one was dropped.
        for (int k = 0; k < kAccountBlockCount; ++k) Account(kCapital, k) = 1'000 + k; // marks the blocks
        AccountBlock& b = CompanyAccounts[0];
        b[kRailwayRevenue] = 300'000'000;
        b[kBusinessRevenue] = 100'000'000;
        b[kOtherRevenue] = 50'000'000;
        b[kRailwayExpenses] = 120'000'000;
        b[kInterest] = 30'000'000;
        b[kLoanBalance] = 70'000'000;
        b[kRevenueTaxDue] = 1'000'000;
        b[kCash] = 500'000'000;
        b[kRetainedEarnings] = 5'000;
        // Set 50 million below the operating revenue of 300 + 100 million; the 50 million of other
        // revenue does not count. The growth tax fixed on this date is thus 2,500,000.
        RevenueTaxBase = 350'000'000;
        // Track, property and stocks are given in the world and the stock table, not in the
        // accounts, because the closing has to fetch these values itself. The stocks come to 1,000
        // x 900 = 900,000.
        World().trackValue = 40'000'000;
        World().ownedProperty = 60'000'000;
        StockTable[0].key = 5;
        StockTable[0].sharesHeld = 1'000;
        StockTable[0].price = 900;
        RecomputeAccountTotals();
    }
};

// Follows one closing from end to end. The order matters: the monthly revenue tax needs the old
// year's revenue, which is gone from block 0 once the year is closed.
TEST_F(YearlyClosingTest, NewYearSettlesTheRevenueTaxThenClosesTheOldYear) {
    CloseDailyAccounts();
    const AccountBlock& old = CompanyAccounts[1];
    const AccountBlock& now = CompanyAccounts[0];

    // The revenue tax came first: 1,000,000 paid, 5 % of the growth over the base due.
    EXPECT_EQ(now[kRevenueTaxDue], 2'500'000);
    // 500,000,000 less the 1,000,000 of revenue tax. The profit and assets taxes are fixed today
    // but do not touch the cash until April and May.
    EXPECT_EQ(now[kCash], 499'000'000);
    EXPECT_EQ(RevenueTaxBase, 400'000'000) << "the yearly closing keeps the base";

    // The old year: revenue 450M, expenses 150M.
    EXPECT_EQ(old[kRevenueTotal], 450'000'000);
    EXPECT_EQ(old[kExpenseTotal], 150'000'000);
    // The opening 5,000 plus the full profit of 300 million. The profit tax of 10 % is recorded as
    // due and is not taken off the retained earnings here.
    EXPECT_EQ(old[kRetainedEarnings], 300'005'000);
    EXPECT_EQ(old[kProfitTaxDue], 30'000'000);
    // The closing values trains, stocks and property for the old year before it works out the
    // assets tax; with the values in the other order the tax would miss them.
    EXPECT_EQ(old[kTrainAssets], 6'000'000);
    EXPECT_EQ(old[kStockAssets], 900'000);
    EXPECT_EQ(old[kPropertyAssets], 60'000'000);
    EXPECT_EQ(old[kAssetsTaxDue], 5'345'000); // 5 % of 40M + 6M + 0.9M + 60M
    EXPECT_EQ(old[kCapital], 1'000);
    // The oldest block, marked 1,014, is lost. The blocks have to be moved from the end forwards,
    // or block 0 would be copied over all the others.
    EXPECT_EQ(CompanyAccounts[14][kCapital], 1'013) << "block 14 dropped, 13 moved up";
    // The world is asked for one recount and one ageing per closing; a second ageing would count a
    // year twice.
    EXPECT_EQ(World().recounts, 1);
    EXPECT_EQ(World().agings, 1);

    // The new year keeps payables, assets and equity and starts empty.
    for (int i = kRevenueTotal; i <= kInterest; ++i) EXPECT_EQ(now[i], 0) << i;
    // The debts carry over into the new block because they are paid from it: profit tax on 1
    // April, assets tax on 1 May.
    EXPECT_EQ(now[kProfitTaxDue], 30'000'000);
    EXPECT_EQ(now[kLoanBalance], 70'000'000);
    EXPECT_EQ(now[kRetainedEarnings], 300'005'000);
    // Loan, profit tax, assets tax and the new revenue tax together make 107,845,000. The revenue
    // tax already paid is no longer in it.
    EXPECT_EQ(now[kPayablesTotal], 70'000'000 + 30'000'000 + 5'345'000 + 2'500'000);
    EXPECT_EQ(AccountsWindowYear, 2011);

    // The revenue tax due on 1 February is 0: the base was not reset.
    SetDate(2011, 2, 1);
    // This closing pays the 2,500,000 and fixes the next amount. The new year has no revenue yet,
    // against a base of 400 million, so the growth is negative and nothing falls due.
    CloseDailyAccounts();
    EXPECT_EQ(CompanyAccounts[0][kRevenueTaxDue], 0);
}

// The extra expense brings the year to 450 - 650 = -200 million. The loss goes into the retained
// earnings in full, while the profit tax stops at 0.
TEST_F(YearlyClosingTest, ALossYearOwesNoProfitTaxAndLowersRetainedEarnings) {
    Account(kBusinessExpenses) = 500'000'000;
    RecomputeAccountTotals();
    CloseDailyAccounts();
    EXPECT_EQ(CompanyAccounts[1][kProfitTaxDue], 0);
    EXPECT_EQ(CompanyAccounts[1][kRetainedEarnings], 5'000 - 200'000'000);
}

// The accounts run up through the year, so today's profit is the running profit less yesterday's,
// which stands in entry 1 of the series. Railway: (1,000 - 300) - (600 - 200) = 300. Business:
// (800 - 100) - (500 - 50) = 250.
TEST_F(AccountsTest, MinuteUpdateWritesTodaysProfitsAgainstYesterday) {
    Account(kRailwayRevenue) = 1'000;
    Account(kRailwayExpenses) = 300;
    Account(kBusinessRevenue) = 800;
    Account(kBusinessExpenses) = 100;
    Account(kCash) = 42;
    RecomputeAccountTotals();
    AccountHistory[kSeriesRailwayRevenue][1] = 600;
    AccountHistory[kSeriesRailwayExpenses][1] = 200;
    AccountHistory[kSeriesBusinessRevenue][1] = 500;
    AccountHistory[kSeriesBusinessExpenses][1] = 50;

    // On 1 January entry 1 still belongs to the closed year while the accounts have started again
    // from 0, so nothing is subtracted and the profit is the full 700. From 2 January the
    // difference applies again.
    const struct {
        int month, day;
        int64_t railway, business;
    } cases[] = {
        {6, 15, 700 - 400, 700 - 450},
        {1, 2, 700 - 400, 700 - 450},
        {1, 1, 700, 700},
    };
    for (const auto& c : cases) {
        SetDate(2010, c.month, c.day);
        UpdateAccountHistory();
        EXPECT_EQ(AccountHistory[kSeriesRailwayProfit][0], c.railway);
        EXPECT_EQ(AccountHistory[kSeriesBusinessProfit][0], c.business);
    }
    // Unlike the two profit series, these hold the running totals as they stand, with nothing
    // taken off for yesterday.
    EXPECT_EQ(AccountHistory[kSeriesRevenueTotal][0], 1'800);
    EXPECT_EQ(AccountHistory[kSeriesExpenseTotal][0], 400);
    EXPECT_EQ(AccountHistory[kSeriesCash][0], 42);
}

// --------------------------------------------------------- build jobs

TEST_F(AccountsTest, BuildJobChargesBookWhatTheModeSays) {
    // Expected effect of the two build job functions per category, mode and ownership. The result
    // leaves out the charge of 5,000 per unit: yard mode 0 books 3 x 5,000 = 15,000 and still
    // returns 0. An owned factory under B costs 2 x 300,000 + 10,000 as railway expense and earns
    // the 600,000 back as business revenue, so the cash falls by 10,000. When it is not owned, the
    // rate is 400,000 and the whole 810,000 leaves the company.
    const struct {
        const char* name;
        int category, mode, count;
        bool owned;
        bool useA;
        int64_t result, railwayRevenue, railwayExpenses, portRevenue, portExpenses, businessRevenue, cash;
        int64_t propIncome, propCosts;
        // Rows without an effect on a tally name tally 0 with a change of 0, so that one is
        // checked to be untouched.
        int tally;
        int64_t tallyChange;
    } cases[] = {
        {"A yard mode 0", 40, 0, 3, true, true, 0, 0, 15'000, 0, 0, 0, -15'000, 0, 0, 0, 0},
        {"A yard mode 1", 40, 1, 3, true, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"A port mode 1 owned", 28, 1, 2, true, true, 400'000, 0, 0, 0, 400'000, 0, -400'000, 0, 40, 14, -400'000},
        {"A port mode 1 not owned", 28, 1, 2, false, true, 400'000, 0, 0, 0, 0, 0, 0, 0, 40, 14, 0},
        {"A port mode 0", 28, 0, 2, true, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"B factory owned", 36, 0, 2, true, false, 600'000, 0, 610'000, 0, 0, 600'000, -10'000, 60, 0, 1, 600'000},
        {"B factory not owned", 36, 0, 2, false, false, 800'000, 0, 810'000, 0, 0, 0, -810'000, 80, 0, 1, 0},
        {"B factory mode 1", 36, 1, 2, true, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"B yard mode 0", 40, 0, 2, true, false, 0, 0, 10'000, 0, 0, 0, -10'000, 0, 0, 0, 0},
        {"B yard mode 3", 40, 3, 2, true, false, 800'000, 800'000, 10'000, 0, 0, 0, 790'000, 0, 0, 0, 0},
        {"B port mode 0 owned", 28, 0, 2, true, false, 800'000, 0, 810'000, 800'000, 0, 0, -10'000, 80, 0, 14, 800'000},
        {"B port mode 1 owned", 28, 1, 2, true, false, 800'000, 0, 0, 800'000, 0, 0, 800'000, 80, 0, 14, 800'000},
        {"B port mode 1 not owned", 28, 1, 2, false, false, 800'000, 0, 0, 0, 0, 0, 0, 80, 0, 14, 0},
        {"B other category", 15, 0, 2, true, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCompanyAccounts();
        InstallFakeWorld();
        // The category is not an argument of the charge functions; they ask the world for it, so
        // it has to be set before the call.
        World().anchorCategory = c.category;
        World().owned = c.owned;
        const int64_t r =
            c.useA ? PostBuildJobChargesA(c.mode, c.count, 4, 5, 2) : PostBuildJobChargesB(c.mode, c.count, 4, 5, 2);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(Account(kRailwayRevenue), c.railwayRevenue);
        EXPECT_EQ(Account(kRailwayExpenses), c.railwayExpenses);
        EXPECT_EQ(Account(kPortRevenue), c.portRevenue);
        EXPECT_EQ(Account(kPortExpenses), c.portExpenses);
        EXPECT_EQ(Account(kBusinessRevenue), c.businessRevenue);
        EXPECT_EQ(Account(kCash), c.cash);
        // The property cell counts in units of 10,000: 600,000 appears as 60. It receives its
        // share whether or not the company owns the structure.
        EXPECT_EQ(World().propIncome, c.propIncome);
        EXPECT_EQ(World().propCosts, c.propCosts);
        // The tally takes the full amount with its sign, -400,000 for a port charge, and moves
        // just in the rows where the structure is owned.
        EXPECT_EQ(World().tallies[c.tally], c.tallyChange);
    }
}

// Separates the two sides of a charge. The property cell receives 120,000 and 10,000 as costs (12
// + 1) and 200,000 as income (20), while the company's cash stays still because it owns none of
// it.
TEST_F(AccountsTest, FactoryAndPortChargesReachThePropertyCellEvenWhenNotOwned) {
    World().owned = false;
    ChargeFactoryCostA(0, 3, 3, 1, 2);
    ChargePortCost(1, 3, 3, 2);
    EarnAirportIncome(2, 3, 3, 1);
    EXPECT_EQ(World().propCosts, 12 + 1);
    EXPECT_EQ(World().propIncome, 20);
    EXPECT_EQ(World().propNet, -12 - 1 + 20);
    EXPECT_EQ(Account(kCash), 0) << "the company pays only for what it owns";

    World().ownable = false; // no ownable structure: the factory charge books nothing
    ChargeFactoryCostB(1, 3, 3, 1, 2);
    // Still 12 + 1. A factory charge of 70,000 would have added 7 had there been an ownable
    // structure.
    EXPECT_EQ(World().propCosts, 13);
}

// ---------------------------------------------------- mended faults

TEST_F(AccountsTest, LargeCountsStayChargesAndCredits) {
    // count x rate beyond 32 bits: formed in 64 bits, signs stay right.
    EXPECT_EQ(PayPerUnit400000(10'000), 4'000'000'000);
    // 10,000 x 400,000 = 4,000,000,000 lies above the 32-bit limit of 2,147,483,647. Formed in 32
    // bits it would wrap to -294,967,296 and turn the credit into a charge.
    EXPECT_EQ(Account(kRailwayRevenue), 4'000'000'000);
    EXPECT_EQ(Account(kCash), 4'000'000'000);
    EXPECT_EQ(PayPerUnit400000Cost(10'000), 4'000'000'000);
    EXPECT_EQ(Account(kRailwayExpenses), 4'000'000'000);
    // The cost twin takes back exactly what the credit brought, so the next charge starts from a
    // cash of 0.
    EXPECT_EQ(Account(kCash), 0);
    EXPECT_EQ(CostPer500000(5'000, 1), 2'500'000'000);
    EXPECT_EQ(Account(kCash), -2'500'000'000);
    // A count of zero or below costs nothing. Without that limit, -3 x 500,000 would be a negative
    // charge and so pay money into the cash.
    EXPECT_EQ(CostPer5000(0, 1), 0);
    EXPECT_EQ(CostPer500000(-3, 1), 0);
    // A factory that is not owned has the rate of 400,000 per unit, so the same large product is
    // reached through the build job path as well.
    World().anchorCategory = 36;
    World().owned = false;
    EXPECT_EQ(PostBuildJobChargesB(0, 10'000, 1, 1, 2), 4'000'000'000);
}

// The catalogue answers -1 for a vehicle it does not know. Used as a number, that would make 50
// minutes of running cost -50, a gain for the company, so the functions have to treat it as
// nothing at all. The second row has good prices but a free slot, which must also come to 0.
TEST_F(AccountsTest, AnUnknownVehicleCostsAndEarnsNothing) {
    const struct {
        int32_t cost, fare;
        int64_t price;
        bool used;
    } cases[] = {
        {-1, -1, -1, true},              // the catalogue does not know the vehicle
        {1'234, 150, 10'000'000, false}, // a free slot asks for vehicle -1
    };
    for (const auto& c : cases) {
        ResetCompanyAccounts();
        InstallFakeWorld();
        World().runningCost = c.cost;
        World().baseFare = c.fare;
        World().trainPrice = c.price;
        World().slotUsed = c.used;
        EXPECT_EQ(PostTrainRunningCost(0, 1, 50), 0);
        EXPECT_EQ(CollectTrainFare(0, 1, 100, 40), 0);
        EXPECT_EQ(GetTrainSaleValue(0, 1), 0);
        EXPECT_EQ(Account(kCash), 0);
        EXPECT_EQ(Account(kRailwayRevenue), 0);
    }
    EXPECT_EQ(GetTrainSaleValue(60, 0), 0);
    EXPECT_EQ(GetTrainSaleValue(-1, 0), 0);
}

// With the fake world removed, the bookings run against the game's own AccountsWorld. The train
// functions find no train and return 0. The factory and port charges still return their price, but
// book nothing since nothing is owned.
TEST_F(AccountsTest, WithoutAWorldPutInTheBooksSeeNoTrainNoTallyAndNothingOwned) {
    SetAccountsWorld(nullptr); // the game's own world comes back
    // Makes sure the fake world is really gone; otherwise the rest would test the fake and prove
    // nothing.
    ASSERT_NE(&GetAccountsWorld(), static_cast<AccountsWorld*>(&World()));
    Account(kCash) = 1'000'000'000;
    Account(kTrackStationAssets) = 5'000;
    Account(kPortAssets) = 6'000;
    Account(kAirportAssets) = 7'000;
    RecomputeAccountTotals();
    const auto before = CompanyAccounts;
    // What each booking returns when posted; none of them may move the books.
    const struct {
        const char* name;
        std::function<int64_t()> call;
        int64_t amount;
    } cases[] = {
        {"PostTrainRunningCost", [] { return PostTrainRunningCost(0, 1, 3); }, 0},
        {"CollectTrainFare", [] { return CollectTrainFare(0, 1, 10, 40); }, 0},
        {"GetTrainSaleValue", [] { return GetTrainSaleValue(0, 1); }, 0},
        {"GetAllTrainsValue", [] { return GetAllTrainsValue(); }, 0},
        {"ChargeFactoryCostA", [] { return ChargeFactoryCostA(0, 1, 1, 1, 2); }, 120'000},
        {"ChargeFactoryCostB", [] { return ChargeFactoryCostB(2, 1, 1, 1, 2); }, 80'000},
        {"ChargePortCost", [] { return ChargePortCost(1, 1, 1, 2); }, 10'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.amount);
        EXPECT_EQ(CompanyAccounts, before);
    }

    CloseDailyAccounts(); // the 15th: the tallies only
    // The closing replaces the values set above, it does not add to them: with no tallies to
    // report, 5,000, 6,000 and 7,000 all become 0.
    EXPECT_EQ(Account(kTrackStationAssets), 0);
    EXPECT_EQ(Account(kPortAssets), 0);
    EXPECT_EQ(Account(kAirportAssets), 0);
    EXPECT_EQ(Account(kCash), 1'000'000'000);

    CheckMoneyGoals(); // no window open: the goals are checked, no link goal is reached
    EXPECT_EQ(MoneyGoals.linkGoalDone, (std::array<int32_t, 2>{0, 0}));
}

// The fare is base x (distance div 4)^1.32, cut down to full hundreds and never below the base.
// The division is in whole numbers, so a distance of 43 costs the same as 40. An unknown vehicle
// keeps its -1, which the caller has to catch before multiplying by passengers.
TEST_F(AccountsTest, FareNeverFallsBelowTheBaseFare) {
    const struct {
        int32_t base, distance;
        int64_t fare;
    } cases[] = {
        {150, 0, 150}, {150, 3, 150}, // 3 div 4 = 0
        {150, 4, 150},                // 150 x 1 = 150 -> 100, below the base
        {150, 8, 300},                // 150 x 2^1.32 = 374.5 -> 300
        {150, 40, 3'100},             // 150 x 10^1.32 = 3,133.9 -> 3,100
        {1'000, 400, 436'500},        // 1,000 x 100^1.32 = 436,515.8 -> 436,500
        {-1, 40, -1},                 // unknown vehicle
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrainFarePerPassenger(c.base, c.distance), c.fare) << c.base << " " << c.distance;
    EXPECT_EQ(GetAllTrainsValue(), 6'000'000);
}

// --------------------------------------------------------- money goals

TEST_F(AccountsTest, CashMilestonesRaiseEachBannerOnce) {
    // This option controls the notices. The milestones and banner numbers move without it.
    Option(OptionId::MoneyGoals).value = 1;
    // The milestone rises by at most one level per check, once the cash reaches the next level. It
    // falls when the cash drops below the middle between its own level and the one beneath: (1 +
    // 100) / 2 = 50.5 million, or 50.05 billion for the level of 100 billion. The gap keeps cash
    // that wavers around a level from raising its banner again and again.
    const struct {
        int64_t cash;
        int64_t milestone;
        int32_t banner;
        size_t notices; // raised by this step (a newer notice replaces a waiting one)
    } steps[] = {
        {50'000'000, 1'000'000, 0, 0},            // below 50.5M: one level down
        {150'000'000, 100'000'000, 0, 0},         // back up, no banner below 100M
        {120'000'000'000, 100'000'000'000, 1, 1}, // banner 1
        {80'000'000'000, 100'000'000'000, 1, 0},
        {120'000'000'000, 100'000'000'000, 1, 0}, // not twice
        {50'050'000'000, 100'000'000'000, 1, 0},  // falls only below 50.05 billion
        {50'049'999'999, 100'000'000, 1, 0},
        {2'000'000'000'000, 100'000'000'000, 1, 1}, // one step at a time
        {2'000'000'000'000, 200'000'000'000, 2, 1},
        {2'000'000'000'000, 500'000'000'000, 3, 1},
        {2'000'000'000'000, 1'000'000'000'000, 4, 1},
        {2'000'000'000'000, 1'000'000'000'000, 4, 0},
    };
    // The steps share one state and build on each other; reordering them changes the expected
    // values.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.cash);
        // Leaves just this step's notice to be counted. The banner number alone cannot tell,
        // because it keeps its last value when nothing is raised.
        ClearNotices();
        Account(kCash) = s.cash;
        CheckMoneyGoals();
        EXPECT_EQ(MoneyGoals.cashMilestone, s.milestone);
        EXPECT_EQ(BannerNumber, s.banner);
        ASSERT_EQ(Notices().size(), s.notices);
        if (s.notices != 0) {
            EXPECT_EQ(Notices().front(), std::make_pair(2, 7));
        }
    }
}

// Below zero the same rule holds: the middle between 0 and -1,000,000 is -500,000, so -499,999
// stays and -500,001 falls. Coming back needs the full level, which is why -5 still stands at
// -1,000,000 and 0 does not.
TEST_F(AccountsTest, NegativeCashWalksDownToTheLowestMilestone) {
    MoneyGoals.cashMilestone = 0;
    const struct {
        int64_t cash, milestone;
    } steps[] = {
        {-499'999, 0},
        {-500'001, -1'000'000},
        {-5, -1'000'000},
        {0, 0},
        {1'000'000, 1'000'000},
    };
    for (const auto& s : steps) {
        Account(kCash) = s.cash;
        CheckMoneyGoals();
        EXPECT_EQ(MoneyGoals.cashMilestone, s.milestone) << s.cash;
    }
}

TEST_F(AccountsTest, CountAndYearlyTallyMilestonesCarryTheirBanners) {
    // Equal to the milestone the goals start from, so the cash neither rises nor falls a level and
    // cannot store a banner of its own.
    Account(kCash) = 100'000'000;
    // Banner numbers select the achievement texts: 5-8 population
    // 100,000 ... 1,000,000, 9-15 track laid 500 ... 10,000.
    const struct {
        int64_t count, yearly;
        int32_t countLevel, yearlyLevel, banner;
    } steps[] = {
        {500, 0, 500, 0, 9},
        {1'000, 0, 1'000, 0, 10},
        {2'000, 100'000, 2'000, 100'000, 5}, // both rise: the population's is stored last
        {2'000, 200'000, 2'000, 200'000, 6},
        {1'499, 200'000, 1'000, 200'000, 6},
        {12'000, 1'000'000, 2'000, 500'000, 7},
    };
    // In the fifth step 1,499 lies below 1,500, the middle of 1,000 and 2,000, so the count level
    // falls and the banner stays at 6. In the last step 12,000 lifts it by just one level, and the
    // yearly tally, stored after it, leaves banner 7.
    for (const auto& s : steps) {
        World().countTally = s.count;
        World().yearlyTally = s.yearly;
        CheckMoneyGoals();
        EXPECT_EQ(MoneyGoals.countMilestone, s.countLevel);
        EXPECT_EQ(MoneyGoals.yearlyTallyMilestone, s.yearlyLevel);
        EXPECT_EQ(BannerNumber, s.banner);
    }
    EXPECT_TRUE(Notices().empty()) << "option 60 is off";
}

// Climbs both ladders one level at a time, so that exactly one rise happens per check and its
// banner can be told apart.
TEST_F(AccountsTest, EachTallyRiseShowsTheAchievementOfItsThreshold) {
    Account(kCash) = 100'000'000;
    const struct {
        int64_t count, yearly;
        int32_t banner;
    } rises[] = {
        {500, 0, 9},
        {1'000, 0, 10},
        {2'000, 0, 11},
        {3'000, 0, 12},
        {4'000, 0, 13},
        {5'000, 0, 14},
        {10'000, 0, 15},
        {10'000, 100'000, 5},
        {10'000, 200'000, 6},
        {10'000, 500'000, 7},
        {10'000, 1'000'000, 8},
    };
    for (const auto& r : rises) {
        // Cleared before the check; otherwise a rise that stored nothing would leave the previous
        // number standing.
        BannerNumber = 0;
        World().countTally = r.count;
        World().yearlyTally = r.yearly;
        CheckMoneyGoals();
        EXPECT_EQ(BannerNumber, r.banner) << "count " << r.count << ", yearly tally " << r.yearly;
    }
    BannerNumber = 0;
    CheckMoneyGoals();
    EXPECT_EQ(BannerNumber, 0) << "the top levels raise nothing more";
}

// An open window 144, 147 or 148 holds back the whole check: 200 billion in cash would otherwise
// lift the milestone from 100 million to 100 billion. The second half covers the link goals, which
// need both the taken and the grown flag and store banner 16 or 17 by their index.
TEST_F(AccountsTest, NoGoalsWhileABannerOrTheTitleIsOpenAndLinkGoalsFireOnce) {
    Account(kCash) = 200'000'000'000;
    for (int w : {144, 147, 148}) {
        // Closes the window of the previous round, so each of the three is shown to block by
        // itself.
        World().windows = {};
        World().windows[w] = 1;
        CheckMoneyGoals();
        EXPECT_EQ(MoneyGoals.cashMilestone, 100'000'000);
    }
    World().windows = {};
    // Cash and milestone are both 0, so the cash goal stays quiet and any banner comes from the
    // links.
    Account(kCash) = 0;
    MoneyGoals.cashMilestone = 0;
    World().linkTaken = {1, 1};
    World().linkGrown = {0, 1};
    CheckMoneyGoals();
    EXPECT_EQ(BannerNumber, 17);
    BannerNumber = 0;
    // The flags are unchanged, but linkGoalDone remembers the goal, so it is not raised a second
    // time.
    CheckMoneyGoals();
    EXPECT_EQ(BannerNumber, 0);
    World().linkGrown = {1, 1};
    CheckMoneyGoals();
    EXPECT_EQ(BannerNumber, 16);
    EXPECT_EQ(MoneyGoals.linkGoalDone, (std::array<int32_t, 2>{1, 1}));
}

// Goes straight to the highest level reached instead of climbing one per check: 300 billion gives
// 200 billion, 2,500 gives 2,000, and 99,999 is one short of the first yearly level. No banner is
// stored, so values that already exist are not celebrated.
TEST_F(AccountsTest, MilestonesCanBeSetStraightFromTheValues) {
    Account(kCash) = 300'000'000'000;
    World().countTally = 2'500;
    World().yearlyTally = 99'999;
    SetMoneyGoalsFromValues();
    EXPECT_EQ(MoneyGoals.cashMilestone, 200'000'000'000);
    EXPECT_EQ(MoneyGoals.countMilestone, 2'000);
    EXPECT_EQ(MoneyGoals.yearlyTallyMilestone, 0);
    EXPECT_EQ(BannerNumber, 0);
}

// ----------------------------------------------------------- section 8

TEST_F(AccountsTest, Section8RoundTripsWithItsLayout) {
    // Marks entries at the edges of the layout: a negative value to test the sign, the last entry
    // of the last block, and the last entry of the last series. A shift in size or order moves at
    // least one of them.
    Account(kCash) = -123;
    Account(kRetainedEarnings, 14) = 77;
    AccountHistory[11][61] = 5;
    RevenueTaxBase = 999;
    std::vector<uint8_t> bytes(GetSection8Size());
    ASSERT_EQ(bytes.size(), 9'832u);
    ASSERT_EQ(WriteSection8(bytes), 1);
    // Reads eight bytes with the lowest first, independent of the machine and of ReadSection8, so
    // a mistake shared by writer and reader would still show.
    auto at = [&](size_t off) {
        int64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[off + i];
        return v;
    };
    // Fifteen blocks of 32 accounts at 8 bytes fill the first 3,840 bytes, with the cash as entry
    // 22 of block 0. Twelve series of 62 entries take the next 5,952, up to 9,792, where the tax
    // base follows.
    EXPECT_EQ(at(22 * 8), -123);
    EXPECT_EQ(at(3'840 - 8), 77);
    EXPECT_EQ(at(9'792 - 8), 5);
    EXPECT_EQ(at(9'792), 999);

    // Empties the books first, so the values checked below can come from the bytes alone.
    ResetCompanyAccounts();
    ASSERT_EQ(ReadSection8(bytes), 1);
    EXPECT_EQ(Account(kCash), -123);
    EXPECT_EQ(Account(kRetainedEarnings, 14), 77);
    EXPECT_EQ(AccountHistory[11][61], 5);
    EXPECT_EQ(RevenueTaxBase, 999);
}

// Tries one byte too many and one too few. The bytes are all 0xFF, which would load as -1 in each
// entry, so a cash of 5 at the end shows that the size is checked before anything is copied.
TEST_F(AccountsTest, Section8OfTheWrongSizeIsRefusedAndChangesNothing) {
    Account(kCash) = 5;
    std::vector<uint8_t> bytes(9'833, 0xFF);
    EXPECT_EQ(ReadSection8(bytes), 0);
    EXPECT_EQ(ReadSection8(std::span<const uint8_t>(bytes).first(9'831)), 0);
    EXPECT_EQ(WriteSection8(bytes), 0);
    EXPECT_EQ(Account(kCash), 5);
}

} // namespace
