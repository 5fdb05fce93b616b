// The company's books: AddToCash, the account setters, the booking functions
// of the other subsystems, the daily and yearly closings and the money goals.
//
// Sums and products of money saturate at the int64 range instead of wrapping:
// a saved game can carry any value, and a wrapped total would turn a debt
// into a fortune. Products of a count and a rate are formed in 64 bits so a
// large count can never flip a charge into a credit.
#include "sim/CompanyAccounts.h"

#include "platform/os/ByteIO.h"
#include "sim/Calendar.h"
#include "world/CostTable.h"
#include "core/MoneyMath.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/WindowIds.h"
#include "core/TrainSlots.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <cmath>
#include <limits>

// Block 0 is the running year. CloseAccountingYear moves the blocks up by one index, so block 1
// holds the books closed last.
std::array<AccountBlock, kAccountBlockCount> CompanyAccounts{};
// The rows hold daily values with the newest at index 0: CloseDailyAccounts shifts them and
// UpdateAccountHistory fills index 0.
std::array<AccountSeriesRow, kAccountSeriesCount> AccountHistory{};
// The revenue that the monthly tax has already counted, so that RevenueTaxAmount taxes the growth
// since then. It is saved with the books, because a lost base would tax old revenue again.
int64_t RevenueTaxBase = 0;
int32_t AccountsWindowYear = 0;
MoneyGoalRecord MoneyGoals;
int32_t BannerNumber = 0;

namespace {

using money::ClampToInt32;
using money::kMax64;
using money::kMin64;
using money::MulDiv;
using money::SatAdd;
using money::SatMul;
using money::SatNeg;
using money::SatSub;

// Amounts in property cells are kept in units of 10,000 yen.
int32_t PropertyUnits(int64_t yen) { return ClampToInt32(yen / 10'000); }

AccountBlock& Current() { return CompanyAccounts[0]; }

// Leaves the totals out of date; the caller has to follow with AddToCash or
// RecomputeAccountTotals.
void AddToAccount(int index, int64_t amount) { Current()[index] = SatAdd(Current()[index], amount); }

// A revenue: the account grows and so does the cash.
void BookRevenue(int account, int64_t amount) {
    // The account comes first because AddToCash recomputes the totals and must find the new amount
    // in it.
    AddToAccount(account, amount);
    AddToCash(amount);
}

// An expense: the account grows and the cash shrinks.
void BookExpense(int account, int64_t amount) {
    AddToAccount(account, amount);
    // SatNeg instead of a plain minus, because the lowest int64 has no positive counterpart.
    AddToCash(SatNeg(amount));
}

// ------------------------------------------------ what the books read

// The game's own links: the train fleet's slots and the vehicle catalogue
// answer for the vehicles, the property and world grids for the cells, the
// map tallies for the assets and the window layer for its windows
// (transport/TrainFleet.cpp, sim/PropertyLinks.cpp, sim/TallyLinks.cpp,
// ui/WindowLayerLinks.cpp).
AccountsLinks g_gameWorld;
// Never null: SetAccountsWorld puts the game's own links in place of a null pointer, so the calls
// below need no test.
AccountsWorld* g_world = &g_gameWorld;

// The outputs get their "no train" values before the tests, so a caller that ignores the result
// has defined values for a slot out of range.
int SlotVehicle(int slot, int* id, int* cars) {
    *id = -1;
    *cars = 0;
    if (slot < 0 || slot >= kTrainSlotCount) return 0;
    return g_world->TrainSlotVehicle(slot, *id, *cars) ? 1 : 0;
}

int32_t RunningCostPerMinute(int slot) {
    int id, cars;
    SlotVehicle(slot, &id, &cars); // a free slot asks for id -1, which is unknown
    return g_world->SumCarRunningCosts(id, cars);
}

// For a slot out of range the id stays -1. TrainFarePerPassenger takes a negative base fare as an
// unknown vehicle.
int32_t BaseFareOfSlot(int slot) {
    int id, cars;
    SlotVehicle(slot, &id, &cars);
    return g_world->VehicleBaseFare(id);
}

// Each amount is cut to whole units on its own, toward zero: costs of 25,000 yen enter as 2 and
// the net of -25,000 as -2, while 9,999 yen enters as 0.
void AddToPropertyCell(int x, int y, int64_t income, int64_t costs, int64_t net) {
    g_world->AddToPropertyCell(x, y, PropertyUnits(income), PropertyUnits(costs), PropertyUnits(net));
}

} // namespace

// These defaults describe an empty world: no trains, no structures, nothing owned and no window
// open. Bookings to property cells and tallies vanish in it.
bool AccountsWorld::TrainSlotVehicle(int, int&, int&) { return false; }
int AccountsWorld::QueryCellStructure(int, int, int) { return 0; }
int AccountsWorld::IsCellOwned(int, int, int) { return 0; }
int AccountsWorld::AnchorCategory(int, int, int) { return 0; }
void AccountsWorld::AddToPropertyCell(int, int, int32_t, int32_t, int32_t) {}
void AccountsWorld::AddToBusinessTally(int, int64_t) {}
int AccountsWorld::IsWindowOpen(int) { return 0; }
int AccountsWorld::LinkGoalTaken(int) { return 0; }
int AccountsWorld::LinkFinishedGrowing(int) { return 0; }

// Keeps the address and takes no ownership, so the object must live until another world, or null,
// is set.
void SetAccountsWorld(AccountsWorld* world) { g_world = world ? world : &g_gameWorld; }

AccountsWorld& GetAccountsWorld() { return *g_world; }

// ------------------------------------------------------------- accounts

void ResetCompanyAccounts() {
    for (auto& b : CompanyAccounts) b.fill(0);
    for (auto& s : AccountHistory) s.fill(0);
    RevenueTaxBase = 0;
    AccountsWindowYear = 0;
    MoneyGoals = MoneyGoalRecord{};
    BannerNumber = 0;
}

// Holds the cash within kCashLimit on both sides of zero; what goes beyond is lost. It also brings
// the totals up to date, so booking functions that end here need no recompute. The result is 0 in
// each case and tells nothing about the clamp.
int32_t AddToCash(int64_t amount) {
    int64_t cash = SatAdd(Current()[kCash], amount);
    if (cash > kCashLimit) cash = kCashLimit;
    if (cash < -kCashLimit) cash = -kCashLimit;
    Current()[kCash] = cash;
    RecomputeAccountTotals();
    return 0;
}

// Each total sums an unbroken run of account indexes, so the order of the account enum is part of
// the arithmetic: an account inserted between kRailwayRevenue and kOtherRevenue would join the
// revenue total. Call this after a direct write to an account, before a total is read.
void RecomputeAccountTotals() {
    AccountBlock& b = Current();
    auto sum = [&b](int first, int last) {
        int64_t s = 0;
        for (int i = first; i <= last; ++i) s = SatAdd(s, b[i]);
        return s;
    };
    b[kRevenueTotal] = sum(kRailwayRevenue, kOtherRevenue);
    b[kExpenseTotal] = sum(kRailwayExpenses, kInterest);
    b[kPayablesTotal] = sum(kLoanBalance, kRevenueTaxDue);
    b[kAssetsTotal] = sum(kCash, kStockAssets);
    b[kEquityTotal] = sum(kCapital, kRetainedEarnings);
}

// The totals are part of the block and go to 0 with it, so no recompute is needed.
void ClearAccountBlock(int k) {
    if (k < 0 || k >= kAccountBlockCount) return;
    CompanyAccounts[k].fill(0);
}

namespace {
// Replaces the value as a revaluation: the totals follow, the cash does not move.
void SetAccount(int index, int64_t value) {
    Current()[index] = value;
    RecomputeAccountTotals();
}
// Unlike BookRevenue and BookExpense this leaves the cash alone, so a caller of the AddTo
// functions below that moves money has to change the cash itself.
void AddAndRecompute(int index, int64_t amount) {
    AddToAccount(index, amount);
    RecomputeAccountTotals();
}
} // namespace

// The names do not show the account: this one sets the loan balance, SetBalanceEntryA the value of
// the trains.
void SetBalanceEntryB(int64_t v) { SetAccount(kLoanBalance, v); }
void SetBalanceEntryA(int64_t v) { SetAccount(kTrainAssets, v); }
void SetPropertyValue(int64_t v) { SetAccount(kPropertyAssets, v); }
void SetStocksValue(int64_t v) { SetAccount(kStockAssets, v); }
void AddToIncomeA(int64_t a) { AddAndRecompute(kRailwayRevenue, a); }
void AddToStockSales(int64_t a) { AddAndRecompute(kStockSales, a); }
void AddToBusinessRevenue(int64_t a) { AddAndRecompute(kBusinessRevenue, a); }
void AddToOtherRevenue(int64_t a) { AddAndRecompute(kOtherRevenue, a); }
void AddToGeneralExpense(int64_t a) { AddAndRecompute(kRailwayExpenses, a); }
void AddToStockPurchases(int64_t a) { AddAndRecompute(kStockPurchases, a); }
void AddToBusinessExpense(int64_t a) { AddAndRecompute(kBusinessExpenses, a); }
void AddToCommissions(int64_t a) { AddAndRecompute(kCommissions, a); }
void AddToInterest(int64_t a) { AddAndRecompute(kInterest, a); }

int ExpenseAccountOfCategory(int category) {
    switch (category) {
    case CategoryTrees:
    case CategoryWoods:
    case CategoryForest:
    case CategoryFields:
    case CategoryParks:
    case CategorySchool: return kGreeneryExpenses;
    case CategoryStation:
    case CategoryTrack:
    case CategoryMaterialYard: return kRailwayExpenses;
    case CategoryPort: return kPortExpenses;
    case CategoryAirport: return kAirportExpenses;
    // Numbers from kStructureCategoryCount up are no structure categories and count as railway
    // costs; structures not listed above count as business.
    default: return category >= kStructureCategoryCount ? kRailwayExpenses : kBusinessExpenses;
    }
}

void PostExpenseByType(int category, int64_t amount) { BookExpense(ExpenseAccountOfCategory(category), amount); }
void PostExpense(int category, int64_t amount) { PostExpenseByType(category, amount); }
void PostExpenseB(int category, int64_t amount) { PostExpenseByType(category, amount); }

int64_t PostStoredExpense(int category, int subtype, int post) {
    const int64_t cost = GetStoredCost(category, subtype);
    // The cost is returned whether or not it is booked, so a post other than 1 makes this a price
    // query. The other functions here with a post argument work the same way.
    if (post == 1) PostExpenseByType(category, cost);
    return cost;
}

int64_t SixtyPercent(int64_t amount) { return MulDiv(amount, 60, 100); }

void BookAccountRevenue(int account, int64_t amount) { BookRevenue(account, amount); }
void BookAccountExpense(int account, int64_t amount) { BookExpense(account, amount); }

// ----------------------------------------------------------------- taxes

int64_t ProfitTaxAmount() {
    // Reads the stored totals, so they must be up to date when this is called.
    int64_t p = SatSub(Current()[kRevenueTotal], Current()[kExpenseTotal]);
    if (p < 0) p = 0;
    // Ten percent, cut down to whole hundreds: a profit of 12,340 gives 1,234 and then 1,200. A
    // loss was raised to 0 above and owes nothing.
    return MulDiv(p, 10, 100) / 100 * 100;
}

int64_t AssetsTaxAmount() {
    int64_t a = 0;
    // The run starts behind kCash, so money in hand is not taxed. The accounts are summed directly
    // and do not depend on kAssetsTotal.
    for (int i = kTrackStationAssets; i <= kStockAssets; ++i) a = SatAdd(a, Current()[i]);
    return MulDiv(a, 5, 100) / 100 * 100;
}

// Not a plain query: each call moves RevenueTaxBase up to the present revenue, so a second call
// straight after it returns 0. With a base of 1,000,000 and revenues of 1,500,000 the growth is
// 500,000, the tax 25,000 and the new base 1,500,000. Stock sales and other revenue are left out.
int64_t RevenueTaxAmount() {
    const AccountBlock& b = Current();
    int64_t s = SatAdd(SatAdd(b[kRailwayRevenue], b[kPortRevenue]), SatAdd(b[kAirportRevenue], b[kBusinessRevenue]));
    if (s < 0) s = 0;
    int64_t g = SatSub(s, RevenueTaxBase);
    // Revenues below the base give no tax and no credit.
    if (g < 0) g = 0;
    RevenueTaxBase = s;
    return MulDiv(g, 5, 100) / 100 * 100;
}

// --------------------------------------------------- daily and yearly work

void CloseDailyAccounts() {
    AccountBlock& b = Current();
    // The map's values are refreshed each day, whereas trains, stocks and property are revalued at
    // the yearly closing.
    b[kTrackStationAssets] = g_world->TrackStationValue();
    b[kPortAssets] = g_world->PortValue();
    b[kAirportAssets] = g_world->AirportValue();
    RecomputeAccountTotals();

    // Works from the oldest end down, so each value is copied before its place is overwritten.
    // Index 0 keeps its old value until UpdateAccountHistory replaces it, and index 1 becomes the
    // day before, which the profit rows need.
    for (int s = 0; s <= kSeriesBusinessProfit; ++s) {
        AccountSeriesRow& row = AccountHistory[s];
        for (int i = kAccountSeriesLength - 1; i > 0; --i) row[i] = row[i - 1];
    }

    const int month = GameCalendar.month;
    const int day = GameCalendar.day;
    // The reminders come in the month before payment: on 3 March for the profit tax paid on 1
    // April, on 3 April for the assets tax paid on 1 May. Both amounts were fixed by the closing
    // on 1 January.
    if (day == 3) {
        if (month == 3 && b[kProfitTaxDue] > 0) RaiseNotice(notice::kProfitTaxDue, kNoticeShownMs);
        if (month == 4 && b[kAssetsTaxDue] > 0) RaiseNotice(notice::kAssetsTaxDue, kNoticeShownMs);
        return;
    }
    if (day != 1) return;

    if (month == 4) {
        const int64_t t = b[kProfitTaxDue];
        // The debt is cleared before the cash is charged, because AddToCash recomputes the
        // payables total and should no longer find it there.
        b[kProfitTaxDue] = 0;
        AddToCash(SatNeg(t));
        if (t > 0) RaiseNotice(notice::kProfitTaxPaid, kNoticeShownMs);
    } else if (month == 5) {
        const int64_t t = b[kAssetsTaxDue];
        b[kAssetsTaxDue] = 0;
        AddToCash(SatNeg(t));
        if (t > 0) RaiseNotice(notice::kAssetsTaxPaid, kNoticeShownMs);
    }
    // The monthly revenue tax: the amount fixed a month ago is paid now, and
    // the amount on this month's growth falls due.
    const int64_t old = b[kRevenueTaxDue];
    // The old amount had to be read first, as this line replaces it. On 1 June the company pays
    // what was fixed on 1 May, and the tax on May's growth waits for 1 July.
    b[kRevenueTaxDue] = RevenueTaxAmount();
    AddToCash(SatNeg(old));

    // The closing comes after the monthly tax, which still needs December's revenues; the closing
    // empties them.
    if (month == 1) {
        CloseAccountingYear();
        AccountsWindowYear = GameCalendar.year;
    }
}

// The steps depend on their order: revalue the assets, add the year's result to the retained
// earnings, fix the taxes on the closing figures, file the year, then empty revenues and expenses.
// Cash, loans, assets and taxes due carry on into the new year.
void CloseAccountingYear() {
    g_world->RecountFullMap();
    AccountBlock& b = Current();
    b[kTrainAssets] = GetAllTrainsValue();
    // The next line reads the revenue and expense totals, so they are refreshed first.
    RecomputeAccountTotals();
    b[kRetainedEarnings] = SatAdd(b[kRetainedEarnings], SatSub(b[kRevenueTotal], b[kExpenseTotal]));
    b[kStockAssets] = GetStocksValue();
    // Read before the property grid is aged, so the closed books show the grid as the old year
    // left it.
    b[kPropertyAssets] = g_world->OwnedPropertyValue();
    g_world->AgePropertyGrid();
    RecomputeAccountTotals();
    b[kProfitTaxDue] = ProfitTaxAmount();
    b[kAssetsTaxDue] = AssetsTaxAmount();
    RecomputeAccountTotals();

    // Goes from the oldest block down so that no block is overwritten before it has moved on; the
    // oldest year is dropped. Block 0 keeps its contents, so the taxes due stand both in the filed
    // year and in the new one, and the yearly accounts must be emptied separately.
    for (int k = kAccountBlockCount - 1; k > 0; --k) CompanyAccounts[k] = CompanyAccounts[k - 1];

    for (int i = kRailwayRevenue; i <= kOtherRevenue; ++i) b[i] = 0;
    for (int i = kRailwayExpenses; i <= kInterest; ++i) b[i] = 0;
    RecomputeAccountTotals();
}

// The revenue and expense rows hold running totals of the year, while the two profit rows hold the
// profit of a single day. That needs yesterday's totals at index 1, so CloseDailyAccounts must
// have shifted the rows once since the previous day. Repeated calls within a day do no harm, since
// they rewrite index 0 alone.
void UpdateAccountHistory() {
    const AccountBlock& b = Current();
    auto& h = AccountHistory;
    h[kSeriesRevenueTotal][0] = b[kRevenueTotal];
    h[kSeriesRailwayRevenue][0] = b[kRailwayRevenue];
    h[kSeriesBusinessRevenue][0] = b[kBusinessRevenue];
    h[kSeriesExpenseTotal][0] = b[kExpenseTotal];
    h[kSeriesRailwayExpenses][0] = b[kRailwayExpenses];
    h[kSeriesBusinessExpenses][0] = b[kBusinessExpenses];
    h[kSeriesCash][0] = b[kCash];

    const int64_t railway = SatSub(b[kRailwayRevenue], b[kRailwayExpenses]);
    const int64_t business = SatSub(b[kBusinessRevenue], b[kBusinessExpenses]);
    if (GameCalendar.month == 1 && GameCalendar.day == 1) {
        // The books were emptied at midnight: the year so far is the day.
        h[kSeriesRailwayProfit][0] = railway;
        h[kSeriesBusinessProfit][0] = business;
    } else {
        // Today's running profit less yesterday's: with revenues of 900 and expenses of 400 now,
        // and 700 and 300 at index 1, the day made 500 - 400 = 100.
        h[kSeriesRailwayProfit][0] = SatSub(railway, SatSub(h[kSeriesRailwayRevenue][1], h[kSeriesRailwayExpenses][1]));
        h[kSeriesBusinessProfit][0] =
            SatSub(business, SatSub(h[kSeriesBusinessRevenue][1], h[kSeriesBusinessExpenses][1]));
    }
}

// Builds the opening balance from what the map, the trains, the stocks and the loans amount to.
// Cash and capital are left at 0, so any starting funds have to be entered after this call. Unlike
// ResetCompanyAccounts it does not touch the money goals or the banner number.
void StartNewCompanyAccounts() {
    for (auto& b : CompanyAccounts) b.fill(0);
    for (auto& s : AccountHistory) s.fill(0);
    RevenueTaxBase = 0;
    AccountBlock& b = Current();
    b[kLoanBalance] = GetPaymentRecordsTotal();
    b[kTrackStationAssets] = g_world->TrackStationValue();
    b[kPortAssets] = g_world->PortValue();
    b[kAirportAssets] = g_world->AirportValue();
    b[kTrainAssets] = GetAllTrainsValue();
    b[kPropertyAssets] = g_world->OwnedPropertyValue();
    b[kStockAssets] = GetStocksValue();
    RecomputeAccountTotals();
    AccountsWindowYear = GameCalendar.year;
}

// ----------------------------------------------------------- money goals

namespace {

// One ladder of milestones: a level falls one step when the value drops
// below its fall threshold and rises one step when it reaches its rise
// threshold; a rise may carry a banner.
struct MilestoneStep {
    // The value kept in MoneyGoals. The steps of a ladder stand in rising order of it, which
    // StepOf relies on.
    int64_t level;
    int64_t fallBelow; // kMin64: never falls
    int64_t riseAt;    // kMax64: never rises
    int32_t banner;    // banner stored when rising from this level, 0 none
};

// The fall thresholds lie well below the rise that led to a level, so a balance wavering around a
// milestone does not celebrate again and again: banner 1 comes at 100,000,000,000, and that level
// is lost below 50,050,000,000.
constexpr MilestoneStep kCashLadder[] = {
    {-1'000'000, kMin64, 0, 0},
    {0, -500'000, 1'000'000, 0},
    {1'000'000, 500'000, 100'000'000, 0},
    {100'000'000, 50'500'000, 100'000'000'000, 1},
    {100'000'000'000, 50'050'000'000, 200'000'000'000, 2},
    {200'000'000'000, 150'000'000'000, 500'000'000'000, 3},
    {500'000'000'000, 350'000'000'000, 1'000'000'000'000, 4},
    {1'000'000'000'000, 750'000'000'000, kMax64, 0},
};

// The banner number picks the achievement's picture and text (1-4 funds,
// 5-8 population, 9-15 length of track laid, 16-17 the map-edge lines), so
// the track-cell ladder stores 9-15 on its rises at 500 ... 10,000 and the
// class-6 total, the map's population, stores 5-8 on its rises at
// 100,000 ... 1,000,000. Numbering them as one list (6-11, 12-15) would
// celebrate laying 1,000 cells of track with "population 200,000".
constexpr MilestoneStep kCountLadder[] = {
    {0, kMin64, 500, 9},
    {500, 250, 1'000, 10},
    {1'000, 750, 2'000, 11},
    {2'000, 1'500, 3'000, 12},
    {3'000, 2'500, 4'000, 13},
    {4'000, 3'500, 5'000, 14},
    {5'000, 4'500, 10'000, 15},
    {10'000, 7'500, kMax64, 0},
};

// A value of 100,000 leaves level 0 with banner 5, and the level falls back to 0 below 50,000.
constexpr MilestoneStep kYearlyTallyLadder[] = {
    {0, kMin64, 100'000, 5},
    {100'000, 50'000, 200'000, 6},
    {200'000, 150'000, 500'000, 7},
    {500'000, 350'000, 1'000'000, 8},
    {1'000'000, 750'000, kMax64, 0},
};

// The step of a stored level; a value that is no level of the ladder (an
// edited saved game) counts as the highest level at or below it.
template<std::size_t N>
std::size_t StepOf(const MilestoneStep (&ladder)[N], int64_t level) {
    std::size_t at = 0;
    // The last match wins, which is the highest because the levels rise: 700 in the count ladder
    // gives the step of level 500. A value below the lowest level keeps step 0.
    for (std::size_t i = 0; i < N; ++i)
        if (ladder[i].level <= level) at = i;
    return at;
}

void StoreBanner(int32_t banner) {
    // The number is stored even when the option is off; the option decides about the notice alone.
    // A second banner within one check replaces the first.
    BannerNumber = banner;
    if (OptionValue(OptionId::MoneyGoals) != 0) RaiseNotice(notice::kMoneyGoalReached, kNoticeUntilClosed);
}

// Moves a milestone one step for the value; returns the new level.
template<std::size_t N>
int64_t MoveMilestone(const MilestoneStep (&ladder)[N], int64_t level, int64_t value) {
    // One step per call, so a sudden jump climbs over several checks and stores each banner on the
    // way: a count of 2,500 from level 0 gives level 500 with banner 9, then 1,000 with 10, then
    // 2,000 with 11.
    const std::size_t i = StepOf(ladder, level);
    if (value < ladder[i].fallBelow && i > 0) return ladder[i - 1].level;
    // The bound is needed although the top step rises at kMax64, because a saturated value equals
    // that threshold.
    if (value >= ladder[i].riseAt && i + 1 < N) {
        if (ladder[i].banner != 0) StoreBanner(ladder[i].banner);
        return ladder[i + 1].level;
    }
    // Returns the ladder's own level, which brings an odd stored value back onto the ladder.
    return ladder[i].level;
}

// The level straight from a value (highest level whose rise was reached).
template<std::size_t N>
int64_t LevelForValue(const MilestoneStep (&ladder)[N], int64_t value) {
    // Climbs by the rise thresholds alone and stores no banner. Cash of 5,000,000 gives level
    // 1,000,000, and cash of -1 gives level -1,000,000.
    std::size_t i = 0;
    while (i + 1 < N && value >= ladder[i].riseAt) ++i;
    return ladder[i].level;
}


} // namespace

void CheckMoneyGoals() {
    // Waits while one of these windows is open, as a new goal would replace BannerNumber under it.
    // A goal is not lost by waiting if its value still holds at the next check.
    if (g_world->IsWindowOpen(WindowCashBanner) || g_world->IsWindowOpen(WindowFinalBanner) ||
        g_world->IsWindowOpen(WindowTitle))
        return;
    MoneyGoals.cashMilestone = MoveMilestone(kCashLadder, MoneyGoals.cashMilestone, Current()[kCash]);
    MoneyGoals.countMilestone =
        ClampToInt32(MoveMilestone(kCountLadder, MoneyGoals.countMilestone, g_world->CountTally()));
    MoneyGoals.yearlyTallyMilestone =
        ClampToInt32(MoveMilestone(kYearlyTallyLadder, MoneyGoals.yearlyTallyMilestone, g_world->YearlyTallyLatest()));

    for (int link = 0; link < 2; ++link) {
        // The flag lets each link celebrate once; link 0 stores banner 16 and link 1 banner 17.
        if (MoneyGoals.linkGoalDone[link]) continue;
        const bool taken = g_world->LinkGoalTaken(link) == 1;
        const bool grown = g_world->LinkFinishedGrowing(link) != 0;
        if (taken && grown) {
            MoneyGoals.linkGoalDone[link] = 1;
            StoreBanner(16 + link);
        }
    }
}

// Places the three milestones where the present values belong, without banners, so that the next
// check does not celebrate what is already there. The flags of the two links stay as they are.
void SetMoneyGoalsFromValues() {
    MoneyGoals.cashMilestone = LevelForValue(kCashLadder, Current()[kCash]);
    MoneyGoals.countMilestone = ClampToInt32(LevelForValue(kCountLadder, g_world->CountTally()));
    MoneyGoals.yearlyTallyMilestone = ClampToInt32(LevelForValue(kYearlyTallyLadder, g_world->YearlyTallyLatest()));
}

// ----------------------------------------------------- train bookings

int64_t PostTrainRunningCost(int slot, int post, int32_t minutes) {
    const int32_t perMinute = RunningCostPerMinute(slot);
    // An unknown vehicle answers -1: it runs for nothing rather than paying
    // the company for every minute it runs.
    if (perMinute < 0) return 0;
    // Negative minutes stand for a single minute: at 300 a minute, 10 minutes cost 3,000, 0
    // minutes cost nothing and -1 costs 300.
    const int64_t amount = minutes >= 0 ? static_cast<int64_t>(perMinute) * minutes : perMinute;
    if (post == 1) BookExpense(kRailwayExpenses, amount);
    return amount;
}

int64_t TrainFarePerPassenger(int32_t baseFare, int32_t distance) {
    if (baseFare < 0) return -1;
    if (distance <= 0) return baseFare;
    // distance / 4 is an integer division, so the fare rises in steps of four. A base fare of 100
    // over a distance of 40 gives 100 × 10^1.32, cut to 2,089, and 2,000 after the rounding below.
    const double scaled = std::trunc(static_cast<double>(baseFare) * std::pow(static_cast<double>(distance / 4), 1.32));
    // Fares beyond the int64 range cannot be counted; they stop at its end.
    const double limit = 9.0e18;
    // The limit is tested before the cast, since casting a double outside the int64 range is
    // undefined.
    const int64_t whole = scaled >= limit ? static_cast<int64_t>(limit) : static_cast<int64_t>(scaled);
    const int64_t f = whole / 100 * 100;
    // The base fare is the floor, because the rounding or a short distance can fall below it: a
    // base of 150 over a distance of 4 is rounded to 100 and returned as 150, and distances of 1
    // to 3 scale to 0.
    return f >= baseFare ? f : baseFare;
}

int64_t CollectTrainFare(int slot, int post, int32_t passengers, int32_t distance) {
    const int64_t fare = TrainFarePerPassenger(BaseFareOfSlot(slot), distance);
    if (fare < 0) return 0; // unknown vehicle: no fare at all
    const int64_t amount = SatMul(passengers, fare);
    if (post == 1) BookRevenue(kRailwayRevenue, amount);
    return amount;
}

int64_t GetTrainSaleValue(int slot, int post) {
    int id, cars;
    if (!SlotVehicle(slot, &id, &cars)) return 0;
    const int64_t price = g_world->TrainCatalogPrice(id, cars);
    // A train without a price is worth nothing, and no revenue is booked for it.
    if (price <= 0) return 0;
    const int64_t amount = SixtyPercent(price);
    // Books the money alone; the train stays in its slot, and taking it out is up to the caller.
    if (post == 1) BookRevenue(kRailwayRevenue, amount);
    return amount;
}

int64_t GetAllTrainsValue() {
    int64_t sum = 0;
    // Post 0 asks for the value without booking a sale. Slots without a train add 0.
    for (int slot = 0; slot < kTrainSlotCount; ++slot) sum = SatAdd(sum, GetTrainSaleValue(slot, 0));
    return sum;
}

namespace {
int32_t StraightLine(int x0, int y0, int x1, int y1) {
    // The differences are formed in double, since two far-apart ints could overflow. The length is
    // cut to a whole number, so offsets of 2 and 3 give 3, and the cap keeps the cast within
    // int32.
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
    return d > 2e9 ? 2'000'000'000 : static_cast<int32_t>(d);
}
} // namespace

int64_t PostTrainRunningCostBetween(int slot, int post, int x0, int y0, int x1, int y1) {
    // The distance takes the place of the minutes: offsets of 3 and 4 are charged as five minutes
    // of running.
    return PostTrainRunningCost(slot, post, StraightLine(x0, y0, x1, y1));
}

int64_t CollectTrainFareBetween(int slot, int post, int32_t passengers, int x0, int y0, int x1, int y1) {
    return CollectTrainFare(slot, post, passengers, StraightLine(x0, y0, x1, y1));
}

// --------------------------------------------------- plain cost bookings

int64_t ChargeStationHourlyCost(int kind, int post, int32_t platformLength, int32_t subtypePlusOne, int32_t depth) {
    int64_t rate = 0;
    switch (kind) {
    case 0: rate = 800; break;
    case 1: rate = 1'200; break;
    case 2: rate = 1'600; break;
    case 3: rate = 400; break;
    default: rate = 0; break;
    }
    // A plain product, saturating at each step: length 8, subtypePlusOne 2 and depth 1 of kind 1
    // cost 8 × 2 × 1 × 1,200 = 19,200. A kind outside 0..3 has rate 0.
    const int64_t amount = SatMul(SatMul(SatMul(platformLength, subtypePlusOne), depth), rate);
    if (post == 1) BookExpense(kRailwayExpenses, amount);
    return amount;
}

// Has no post argument: each call books the revenue. PayPerUnit400000Cost is its counterpart on
// the expense side.
int64_t PayPerUnit400000(int32_t count) {
    const int64_t amount = static_cast<int64_t>(count) * 400'000;
    BookRevenue(kRailwayRevenue, amount);
    return amount;
}

int64_t PayPerUnit400000Cost(int32_t count) {
    const int64_t amount = static_cast<int64_t>(count) * 400'000;
    BookExpense(kRailwayExpenses, amount);
    return amount;
}

namespace {
int64_t CostPerUnit(int32_t count, int post, int64_t rate) {
    // A count of 0 or less neither costs nor books anything, so a negative count cannot become a
    // credit.
    if (count < 1) return 0;
    const int64_t amount = static_cast<int64_t>(count) * rate;
    if (post == 1) BookExpense(kRailwayExpenses, amount);
    return amount;
}
} // namespace

int64_t CostPer5000(int32_t count, int post) { return CostPerUnit(count, post, 5'000); }
int64_t CostPer5000B(int32_t count, int post) { return CostPerUnit(count, post, 5'000); }
int64_t CostPer500000(int32_t count, int post) { return CostPerUnit(count, post, 500'000); }
int64_t CostPer1000(int32_t count, int post) { return CostPerUnit(count, post, 1'000); }
int64_t CostPer500(int32_t count, int post) { return CostPerUnit(count, post, 500); }

int64_t Charge5000(int post) {
    if (post == 1) BookExpense(kRailwayExpenses, 5'000);
    return 5'000;
}

// ------------------------------------------- factories, ports, airports

namespace {
// The running charge of a factory cell: the property cell carries it; the
// company pays it only for a factory it owns.
void BookFactoryCharge(int64_t amount, int x, int y, int level) {
    // Without a structure on the cell nothing is booked, although the calling function still
    // returns its amount.
    if (!g_world->QueryCellStructure(level, x, y)) return;
    AddToPropertyCell(x, y, 0, amount, SatNeg(amount));
    if (g_world->IsCellOwned(level, x, y)) {
        // The tally takes signed results, so a cost goes in negative, while the expense account
        // takes the same cost as a positive amount.
        g_world->AddToBusinessTally(1, SatNeg(amount));
        BookExpense(kBusinessExpenses, amount);
    }
}
} // namespace

int64_t ChargeFactoryCostA(int subtype, int x, int y, int post, int level) {
    int64_t amount = 0;
    switch (subtype) {
    case 0: amount = 120'000; break;
    case 1: amount = 90'000; break;
    case 2: amount = 60'000; break;
    default: amount = 0; break;
    }
    if (post == 1) BookFactoryCharge(amount, x, y, level);
    return amount;
}

int64_t ChargeFactoryCostB(int subtype, int x, int y, int post, int level) {
    // Subtypes other than 1 and 2 cost 60,000, whereas ChargeFactoryCostA charges nothing for a
    // subtype it does not know.
    const int64_t amount = subtype == 1 ? 70'000 : subtype == 2 ? 80'000 : 60'000;
    if (post == 1) BookFactoryCharge(amount, x, y, level);
    return amount;
}

int64_t ChargePortCost(int post, int x, int y, int level) {
    const int64_t amount = 10'000;
    if (post == 1) {
        // There is no structure test here as there is for factories. The 10,000 yen make one
        // property unit: 1 of costs and -1 of net. The cell carries this whoever owns it; the
        // company pays for its own port alone.
        AddToPropertyCell(x, y, 0, amount, -amount);
        if (g_world->IsCellOwned(level, x, y)) {
            g_world->AddToBusinessTally(14, -amount);
            BookExpense(kPortExpenses, amount);
        }
    }
    return amount;
}

int64_t ChargeAirportEventCost(int post, int x, int y, int level) {
    const int64_t amount = 20'000;
    if (post == 1) {
        AddToPropertyCell(x, y, 0, amount, -amount);
        if (g_world->IsCellOwned(level, x, y)) {
            g_world->AddToBusinessTally(15, -amount);
            BookExpense(kAirportExpenses, amount);
        }
    }
    return amount;
}

int64_t EarnAirportIncome(int32_t count, int x, int y, int post) {
    const int64_t amount = static_cast<int64_t>(count) * 100'000;
    if (post == 1) {
        AddToPropertyCell(x, y, amount, 0, amount);
        // The airport's main cell stands at level 2.
        if (g_world->IsCellOwned(2, x, y)) {
            // The same tally index as in ChargeAirportEventCost, so the airport's income and costs
            // go to one place.
            g_world->AddToBusinessTally(15, amount);
            BookRevenue(kAirportRevenue, amount);
        }
    }
    return amount;
}

// ---------------------------------------------------- build-job charges

int64_t PostBuildJobChargesA(int mode, int32_t count, int x, int y, int level) {
    const int category = g_world->AnchorCategory(x, y, level);
    if (category == CategoryMaterialYard && mode == 0) {
        BookExpense(kRailwayExpenses, static_cast<int64_t>(count) * 5'000);
        // The expense is booked but the answer is 0, so the caller cannot read the charge from the
        // result.
        return 0;
    }
    if (category == CategoryPort && mode == 1) {
        // Three units cost 600,000 yen, which enters the property cell as 60 units of costs; the
        // company pays if it owns the port.
        const int64_t amount = static_cast<int64_t>(count) * 200'000;
        AddToPropertyCell(x, y, 0, amount, SatNeg(amount));
        if (g_world->IsCellOwned(level, x, y)) {
            g_world->AddToBusinessTally(14, SatNeg(amount));
            BookExpense(kPortExpenses, amount);
        }
        return amount;
    }
    return 0;
}

// Has no post argument, so a matching category and mode books at once. Other combinations change
// nothing and return 0, but 0 can also follow a booking, as for a material yard in mode 0.
int64_t PostBuildJobChargesB(int mode, int32_t count, int x, int y, int level) {
    const int category = g_world->AnchorCategory(x, y, level);
    const int64_t n = count;
    switch (category) {
    case 36: { // factory: buys material, earns its output
        if (mode != 0) return 0;
        BookExpense(kRailwayExpenses, n * 5'000);
        const bool owned = g_world->IsCellOwned(level, x, y) != 0;
        // Ten units from the company's own factory cost the railway 50,000 and 3,000,000, and the
        // business side earns the 3,000,000 back, so the cash falls by 50,000. From another
        // owner's factory the same ten cost 4,050,000 in all, with no revenue.
        const int64_t amount = n * (owned ? 300'000 : 400'000);
        BookExpense(kRailwayExpenses, amount);
        AddToPropertyCell(x, y, amount, 0, amount);
        if (owned) {
            g_world->AddToBusinessTally(1, amount);
            BookRevenue(kBusinessRevenue, amount);
        }
        return amount;
    }
    case 40: { // material yard
        if (mode == 0) {
            BookExpense(kRailwayExpenses, n * 5'000);
            return 0;
        }
        if (mode == 3) {
            CostPer5000B(count, 1);
            const int64_t amount = n * 400'000;
            BookRevenue(kRailwayRevenue, amount);
            // The revenue before the cost of 5,000 per unit: two units return 800,000 while the
            // cash grows by 790,000.
            return amount;
        }
        return 0;
    }
    case 28: { // port
        if (mode != 0 && mode != 1) return 0;
        const int64_t amount = n * 400'000;
        // Mode 1 skips the railway's expenses, yet both modes credit the port. With an owned port
        // in mode 0 the price comes back as port revenue, which leaves 5,000 per unit as the real
        // cost.
        if (mode == 0) {
            CostPer5000B(count, 1);
            BookExpense(kRailwayExpenses, amount);
        }
        AddToPropertyCell(x, y, amount, 0, amount);
        if (g_world->IsCellOwned(level, x, y)) {
            g_world->AddToBusinessTally(14, amount);
            BookRevenue(kPortRevenue, amount);
        }
        return amount;
    }
    default: return 0;
    }
}

// ------------------------------------------------------------ saved game

std::size_t GetSection8Size() { return kSection8Size; }

// The order of the fields is the stored format, and ReadSection8 must follow it: blocks, history,
// tax base, 32 zero bytes. The money goals and the window year are not part of this section.
int WriteSection8(std::span<std::uint8_t> out) {
    if (out.size() != kSection8Size) return 0;
    os::ByteWriter w(out);
    for (const AccountBlock& b : CompanyAccounts)
        for (int64_t v : b) w.i64(v);
    for (const AccountSeriesRow& s : AccountHistory)
        for (int64_t v : s) w.i64(v);
    w.i64(RevenueTaxBase);
    w.zeros(32);
    return w.ok() && w.pos() == kSection8Size ? 1 : 0;
}

int ReadSection8(std::span<const std::uint8_t> in) {
    if (in.size() != kSection8Size) return 0;
    os::ByteReader r(in);
    // Read into local copies first, so that a failed read leaves the present books untouched.
    std::array<AccountBlock, kAccountBlockCount> blocks{};
    std::array<AccountSeriesRow, kAccountSeriesCount> series{};
    for (AccountBlock& b : blocks)
        for (int64_t& v : b) v = r.i64();
    for (AccountSeriesRow& s : series)
        for (int64_t& v : s) v = r.i64();
    const int64_t base = r.i64();
    r.skip(32);
    if (!r.ok() || !r.atEnd()) return 0;
    // The totals are stored along with the other accounts and are taken as they stand, without a
    // recompute.
    CompanyAccounts = blocks;
    AccountHistory = series;
    RevenueTaxBase = base;
    return 1;
}
