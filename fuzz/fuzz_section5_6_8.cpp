// Fuzzes the readers of the stock, payment and accounts sections of a saved
// game: the raw bytes as a section (mostly refused for their size), then the
// bytes stretched to each section's exact size (the payments may be refused
// for their due dates), followed by a day of the books' work on whatever was
// read and a write back.
#include "FuzzStretch.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/Notices.h"
#include "sim/Payments.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> raw(data, size);
    (void)ReadSection5(raw);
    (void)ReadSection6(raw);
    (void)ReadSection8(raw);

    ResetCompanyAccounts();
    ResetPayments();
    ClearNotices();
    BusinessCycle = BusinessCycleRecord{7, 200, 1'600, 10'000, 0};
    // The buffers are kept between inputs.
    static std::vector<std::uint8_t> s5, s6, s8, out5, out6, out8;
    StretchInto(raw, kSection5Size, s5);
    StretchInto(raw, kSection6Size, s6);
    StretchInto(raw, kSection8Size, s8);
    if (!ReadSection5(s5) || !ReadSection8(s8)) __builtin_trap();
    // The payments may be refused for an impossible due date; a refusal
    // leaves the table and the rate history as they were.
    const auto payments = PaymentTable;
    const auto rates = InterestRateHistory;
    if (!ReadSection6(s6) && (PaymentTable != payments || InterestRateHistory != rates)) __builtin_trap();

    // A day of work on the values read: every sum and product must hold.
    GameCalendar.year = 2010;
    GameCalendar.month = size % 12 + 1;
    GameCalendar.day = 1;
    UpdateAccountHistory();
    CloseDailyAccounts();
    UpdateStockPrices();
    ProcessDuePayments();
    CheckPaymentReminder();
    StepInterestRate();
    PayStockDividends();
    CheckMoneyGoals();
    (void)BuyStock(static_cast<int>(size % 63), static_cast<int64_t>(size));
    (void)SellStock(static_cast<int>(size % 63), static_cast<int64_t>(size) / 2);
    (void)ApplyEconomyRate(CompanyAccounts[0][kCash], 3);

    out5.resize(kSection5Size);
    out6.resize(kSection6Size);
    out8.resize(kSection8Size);
    if (!WriteSection5(out5) || !WriteSection6(out6) || !WriteSection8(out8)) __builtin_trap();
    ClearNotices();
    return 0;
}
