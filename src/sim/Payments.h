#pragma once
// The company's payment records (loan repayments with their due dates), the
// interest rate that drifts with the economy, and the market of 63 stocks.
// All money moves through the company accounts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct PaymentRecord {
    int32_t used = 0; // 1 used, 0 free
    int32_t reserved = 0;
    int64_t principal = 0;
    int64_t interest = 0;
    int32_t dueYear = 0;
    int32_t dueMonth = 0;
    int32_t dueDay = 0;
    int32_t reserved2 = 0;

    bool operator==(const PaymentRecord&) const = default;
};
inline constexpr int kPaymentRecordCount = 50;
inline constexpr std::size_t kPaymentRecordSize = 40;
extern std::array<PaymentRecord, kPaymentRecordCount> PaymentTable;

// The interest rate: entry 0 today's, 1..29 the previous days' (a block of 62
// of which 30 are used).
inline constexpr int kInterestHistoryUsed = 30;
inline constexpr int kInterestHistorySize = 62;
extern std::array<int64_t, kInterestHistorySize> InterestRateHistory;
// The current rate (stored with the window layer's block).
struct EconomyStateRecord {
    int32_t rate = 500;
};
extern EconomyStateRecord EconomyState;

struct StockRecord {
    int32_t key = 0; // low byte: cycle key 1..63; 0 = no stock
    int64_t sharesHeld = 0;
    int32_t price = 0;
    int32_t change = 0;
    int64_t totalPaid = 0;
    int64_t totalReceived = 0;
    int64_t totalCommissions = 0;
    int64_t dividendAccrued = 0;
    std::array<int64_t, 30> priceHistory{};
    // Bytes of the saved record the game does not use (the padding after the
    // key and the reserved area): kept as a loaded file had them, so that
    // the next save writes them back unchanged.
    std::array<uint8_t, 4> padding{};
    std::array<uint8_t, 256> reserved{};
};
inline constexpr int kStockCount = 63;
inline constexpr std::size_t kStockRecordSize = 552;
extern std::array<StockRecord, kStockCount> StockTable;
// The last value of GetStocksValue, kept for the window contents.
extern int64_t StocksValueShown;

// Clears the payments, the rate (500) and the market (tests, fresh start).
void ResetPayments();

// ------------------------------------------------------------- payments
// Stores the first free record: 1, or 0 when all 50 are used.
int AddPaymentRecord(int64_t principal, int64_t interest, int32_t year, int32_t month, int32_t day);
void SetPaymentRecord(
    int index, int32_t used, int64_t principal, int64_t interest, int32_t year, int32_t month, int32_t day);
int64_t GetPaymentRecordsTotal();    // principal parts of the used records
int64_t GetPaymentRecordsTotalB();   // interest parts
int64_t GetPaymentRecordsTotalAll(); // both
// Daily: pays every used record due today or earlier, compacts the table,
// one notice when anything was paid. Returns the number of records paid.
int ProcessDuePayments();
// Daily: a notice when a payment falls due one month from today.
void CheckPaymentReminder();
// Clears (unpaid) every record due on or before the date and compacts.
void ClearPaymentsDueBy(int32_t year, int32_t month, int32_t day);
// Pays every used record at once and resets the loan balance.
void PayAllPaymentsNow();

// ---------------------------------------------------------------- rate
void StepInterestRate();
void InitInterestRate();
int64_t ApplyEconomyRate(int64_t amount, int64_t c);
int64_t TenPercentOf(int64_t amount);
int64_t TenPercentOfB(int64_t amount);

// --------------------------------------------------------------- stocks
// Buys n shares of stock k at its price plus 10 % commission: 1 when bought,
// 0 when refused (no such stock, n not positive, cost beyond the cash or
// beyond what the books can count).
int BuyStock(int k, int64_t n);
// Sells up to n held shares; the proceeds less 10 % commission. 1, or 0 when
// refused (no such stock or n negative).
int SellStock(int k, int64_t n);
void UpdateStockPrices();
// The day's raw value e of a stock shaped as the market does: negative and
// small values lifted toward 50, values above 1,500 stretched by 1.8.
int64_t ShapeStockValue(int64_t e);
void PayStockDividends();
int64_t GetStocksValue();
int64_t GetSharesHeldTotal();
// Gives every stock a key, empty holdings and a fresh price history.
void InitStockMarket();

// ----------------------------------------------------------- saved game
// Section 5: the 63 stock records and 32 reserved bytes.
inline constexpr std::size_t kSection5Size = 34'808;
// Section 6: the payment records, the rate history block, 32 reserved bytes.
inline constexpr std::size_t kSection6Size = 2'528;
std::size_t GetSection5Size();
int WriteSection5(std::span<std::uint8_t> out);
int ReadSection5(std::span<const std::uint8_t> in);
std::size_t GetSection6Size();
int WriteSection6(std::span<std::uint8_t> out);
int ReadSection6(std::span<const std::uint8_t> in);
