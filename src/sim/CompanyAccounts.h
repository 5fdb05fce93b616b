#pragma once
// The company's books: fifteen yearly blocks of signed 64-bit accounts (block
// 0 the current year), the daily series behind the charts, the taxes and the
// money goals. Every change of the cash goes through AddToCash, which clamps
// the cash to +-10^16 and recomputes the totals.
//
// The booking functions all follow one convention: they compute their amount
// and return it; only when their post argument is 1 do they add it to their
// account and move the cash (+ for a revenue, - for an expense). The window
// layer calls them with post 0 to show a price before the player confirms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// ---------------------------------------------------------------- accounts

inline constexpr int kAccountBlockCount = 15;
inline constexpr int kAccountsPerBlock = 32;
inline constexpr int kAccountSeriesCount = 12;
inline constexpr int kAccountSeriesLength = 62;
inline constexpr int64_t kCashLimit = 10'000'000'000'000'000;

// Account indexes inside a block.
enum AccountIndex : int {
    kRevenueTotal = 0, // = 1..6
    kRailwayRevenue = 1,
    kPortRevenue = 2,
    kAirportRevenue = 3,
    kStockSales = 4,
    kBusinessRevenue = 5,
    kOtherRevenue = 6,
    kExpenseTotal = 7, // = 8..15
    kRailwayExpenses = 8,
    kPortExpenses = 9,
    kAirportExpenses = 10,
    kStockPurchases = 11,
    kBusinessExpenses = 12,
    kGreeneryExpenses = 13, // greenery and public works
    kCommissions = 14,
    kInterest = 15,
    kPayablesTotal = 16, // = 17..20
    kLoanBalance = 17,
    kProfitTaxDue = 18,
    kAssetsTaxDue = 19,
    kRevenueTaxDue = 20,
    kAssetsTotal = 21, // = 22..28
    kCash = 22,
    kTrackStationAssets = 23,
    kTrainAssets = 24,
    kPortAssets = 25,
    kAirportAssets = 26,
    kPropertyAssets = 27,
    kStockAssets = 28,
    kEquityTotal = 29, // = 30 + 31
    kCapital = 30,
    kRetainedEarnings = 31,
};

// Daily series: entry 0 today's running value, 1..61 the ends of past days.
enum AccountSeries : int {
    kSeriesRevenueTotal = 0,
    kSeriesRailwayRevenue = 1,
    kSeriesBusinessRevenue = 2,
    kSeriesExpenseTotal = 3,
    kSeriesRailwayExpenses = 4,
    kSeriesBusinessExpenses = 5,
    kSeriesCash = 6,
    kSeriesRailwayProfit = 7,  // today's railway profit
    kSeriesBusinessProfit = 8, // today's business profit
    // 9..11 are kept and stored but never filled
};

using AccountBlock = std::array<int64_t, kAccountsPerBlock>;
using AccountSeriesRow = std::array<int64_t, kAccountSeriesLength>;

extern std::array<AccountBlock, kAccountBlockCount> CompanyAccounts;
extern std::array<AccountSeriesRow, kAccountSeriesCount> AccountHistory;
// The operating revenue at the previous 1st of a month; the monthly revenue
// tax is charged on the growth over it.
extern int64_t RevenueTaxBase;
// The year the accounts window shows; the yearly closing sets it.
extern int32_t AccountsWindowYear;

// The money goals (stored with the clock's block of a saved game).
struct MoneyGoalRecord {
    int64_t cashMilestone = 100'000'000;
    int32_t countMilestone = 0;
    int32_t yearlyTallyMilestone = 0;
    std::array<int32_t, 2> linkGoalDone{}; // the one-time goals of the two map-edge links
};
extern MoneyGoalRecord MoneyGoals;
// The banner the banner windows show (1..4, 6..17), 0 when none was stored.
extern int32_t BannerNumber;

// Clears the books, the series, the tax base and the money goals (tests and
// a fresh start).
void ResetCompanyAccounts();
// The start of a new company: clears every block, the series and the tax
// base, sets the loan balance from the payment records, recomputes the asset
// values and the accounts window's year. Nothing in the game calls it; the
// accounts come with the new-game file.
void StartNewCompanyAccounts();

// cash += amount, clamped to +-10^16; then RecomputeAccountTotals. Returns 0.
int32_t AddToCash(int64_t amount);
// Recomputes the five totals (0, 7, 16, 21, 29) of block 0.
void RecomputeAccountTotals();
void ClearAccountBlock(int k);

// Setters and adders of single accounts of block 0 (the cash is untouched;
// each recomputes the totals).
void SetBalanceEntryB(int64_t loanBalance); // account 17
void SetBalanceEntryA(int64_t trainsValue); // account 24
void SetPropertyValue(int64_t value);       // account 27
void SetStocksValue(int64_t value);         // account 28
void AddToIncomeA(int64_t amount);          // railway revenue (1)
void AddToStockSales(int64_t amount);       // 4
void AddToBusinessRevenue(int64_t amount);  // 5
void AddToOtherRevenue(int64_t amount);     // 6
void AddToGeneralExpense(int64_t amount);   // railway expenses (8)
void AddToStockPurchases(int64_t amount);   // 11
void AddToBusinessExpense(int64_t amount);  // 12
void AddToCommissions(int64_t amount);      // 14
void AddToInterest(int64_t amount);         // 15

// The expense account a structure category books to.
int ExpenseAccountOfCategory(int category);
// Adds the amount to the category's expense account and deducts it from the
// cash. PostExpense and PostExpenseB are the same booking.
void PostExpenseByType(int category, int64_t amount);
void PostExpense(int category, int64_t amount);
void PostExpenseB(int category, int64_t amount);
// The cost-table cost of (category, subtype), 0 for category < 1; booked
// through PostExpenseByType when post is 1.
int64_t PostStoredExpense(int category, int subtype, int post);

int64_t SixtyPercent(int64_t amount);

// A booking of the convention: the account grows, and the cash with it (a
// revenue) or against it (an expense). For the pricing and property
// functions of other owners.
void BookAccountRevenue(int account, int64_t amount);
void BookAccountExpense(int account, int64_t amount);

// ------------------------------------------------------ daily and yearly work

// Once a day at 00:00, before the rest of the day's work: asset tallies,
// the daily series, tax notices and payments, and on 1 January the year.
void CloseDailyAccounts();
// The yearly closing (1 January, inside CloseDailyAccounts).
void CloseAccountingYear();
// Every game minute, before the rest of the minute's work: entry 0 of the
// daily series.
void UpdateAccountHistory();
// Daily at 10:00: the cash, count and yearly-tally milestones and the
// one-time goals of the map-edge links; stores banner numbers.
void CheckMoneyGoals();
// Sets the three milestones straight from the current values, no banners.
void SetMoneyGoalsFromValues();

int64_t ProfitTaxAmount();
int64_t AssetsTaxAmount();
// The revenue tax on the growth since the last call; moves the base along.
int64_t RevenueTaxAmount();

// ---------------------------------------------------- the booking functions

// Train slots 0..59.
int64_t PostTrainRunningCost(int slot, int post, int32_t minutes);
int64_t CollectTrainFare(int slot, int post, int32_t passengers, int32_t distance);
// The fare per passenger of a vehicle over a distance (base fare b scaled
// by (distance / 4)^1.32, never below b); -1 when the fare is unknown.
int64_t TrainFarePerPassenger(int32_t baseFare, int32_t distance);
int64_t GetTrainSaleValue(int slot, int post);
int64_t GetAllTrainsValue();
// The same running cost and fare with the minutes or the distance taken as
// the straight line between two cells.
int64_t PostTrainRunningCostBetween(int slot, int post, int x0, int y0, int x1, int y1);
int64_t CollectTrainFareBetween(int slot, int post, int32_t passengers, int x0, int y0, int x1, int y1);

int64_t ChargeStationHourlyCost(int kind, int post, int32_t platformLength, int32_t subtypePlusOne, int32_t depth);

int64_t PayPerUnit400000(int32_t count);     // always posted, revenue
int64_t PayPerUnit400000Cost(int32_t count); // always posted, expense
int64_t CostPer5000(int32_t count, int post);
int64_t CostPer5000B(int32_t count, int post);
int64_t CostPer500000(int32_t count, int post);
int64_t Charge5000(int post);
int64_t CostPer1000(int32_t count, int post);
int64_t CostPer500(int32_t count, int post);

int64_t ChargeFactoryCostA(int subtype, int x, int y, int post, int level);
int64_t ChargeFactoryCostB(int subtype, int x, int y, int post, int level);
int64_t ChargePortCost(int post, int x, int y, int level);
int64_t ChargeAirportEventCost(int post, int x, int y, int level);
int64_t EarnAirportIncome(int32_t count, int x, int y, int post);
// Build-job charges of the construction sites; the mode decides what books.
int64_t PostBuildJobChargesA(int mode, int32_t count, int x, int y, int level);
int64_t PostBuildJobChargesB(int mode, int32_t count, int x, int y, int level);

// --------------------------------------------------- what the books read
//
// The accounts read the train fleet, the vehicle catalogue, the map tallies,
// the property grid and the window layer through AccountsWorld. The
// defaults ask the vehicle catalogue in the singleton table about vehicles
// (none there: an unknown vehicle; transport/VehicleCatalog.cpp defines
// them); the rest answers as an empty world: no
// train, no tally, nothing owned, no window open; what the books would tell
// it is dropped.
// Tests put in a fake world with SetAccountsWorld.
class AccountsWorld {
public:
    virtual ~AccountsWorld() = default;

    // Train slot -> true with its vehicle id and car count; false for a free
    // slot.
    [[nodiscard]] virtual bool TrainSlotVehicle(int slot, int& vehicleId, int& carCount);
    // Running cost per game minute of a train of carCount cars; -1 when unknown.
    virtual int32_t SumCarRunningCosts(int vehicleId, int carCount);
    // Base fare of a vehicle; -1 when the id is not in the catalogue.
    virtual int32_t VehicleBaseFare(int vehicleId);
    // Catalogue price of a train of carCount cars of a vehicle (0 or less:
    // unknown vehicle or car count).
    virtual int64_t TrainCatalogPrice(int vehicleId, int carCount);

    // Map tallies.
    virtual int64_t TrackStationValue() { return 0; }
    virtual int64_t PortValue() { return 0; }
    virtual int64_t AirportValue() { return 0; }
    virtual int64_t CountTally() { return 0; }
    virtual int64_t YearlyTallyLatest() { return 0; } // entry 0 of the yearly tally series
    virtual void RecountFullMap() {}

    // Property grid and the grid cells.
    virtual int QueryCellStructure(int level, int x, int y); // 1: an ownable structure
    virtual int IsCellOwned(int level, int x, int y);        // 1: owned by the company
    virtual int AnchorCategory(int x, int y, int level);     // category at the anchor
    // Adds to the property cell's income, costs and net (units of 10,000 yen).
    virtual void AddToPropertyCell(int x, int y, int32_t income, int32_t costs, int32_t net);
    // Adds an amount to one of the business tallies.
    virtual void AddToBusinessTally(int tally, int64_t amount);
    virtual int64_t OwnedPropertyValue() { return 0; }
    virtual void AgePropertyGrid() {}

    // Window layer and the map-edge links.
    virtual int IsWindowOpen(int windowId);
    virtual int LinkGoalTaken(int link); // first byte of the link's goal record
    virtual int LinkFinishedGrowing(int link);
};

// The game's own world of the books: the map tallies (sim/MapTallies.h),
// the map-edge lines with their project records, the train fleet, the
// property grid (sim/PropertyGrid.h) and the window table.
class AccountsLinks : public AccountsWorld {
public:
    // The train fleet's slot (transport/TrainFleet.cpp).
    [[nodiscard]] bool TrainSlotVehicle(int slot, int& vehicleId, int& carCount) override;
    // The property grid and the world grid (sim/PropertyLinks.cpp).
    int QueryCellStructure(int level, int x, int y) override;
    int IsCellOwned(int level, int x, int y) override;
    int AnchorCategory(int x, int y, int level) override;
    void AddToPropertyCell(int x, int y, int32_t income, int32_t costs, int32_t net) override;
    void AddToBusinessTally(int tally, int64_t amount) override;
    int64_t OwnedPropertyValue() override;
    void AgePropertyGrid() override;
    int64_t TrackStationValue() override;
    int64_t PortValue() override;
    int64_t AirportValue() override;
    int64_t CountTally() override;
    int64_t YearlyTallyLatest() override;
    void RecountFullMap() override;
    int LinkGoalTaken(int link) override;
    int LinkFinishedGrowing(int link) override;
    // The window table (ui/WindowLayerLinks.cpp).
    int IsWindowOpen(int windowId) override;
};

// Puts in the world the books read; null puts the game's own back.
void SetAccountsWorld(AccountsWorld* world);
AccountsWorld& GetAccountsWorld();

// ------------------------------------------------------------ saved game

// Section 8: the blocks, the daily series, the tax base, 32 reserved bytes.
inline constexpr std::size_t kSection8Size = 9'832;
std::size_t GetSection8Size();
// Writes the section into out (exactly kSection8Size bytes); 1 or 0.
int WriteSection8(std::span<std::uint8_t> out);
// Reads the section; a wrong size is refused (0) and changes nothing.
int ReadSection8(std::span<const std::uint8_t> in);
