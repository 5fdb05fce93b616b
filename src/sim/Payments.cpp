// Payment records, the interest rate and the stock market. Every amount is
// booked through the company accounts.
#include "sim/Payments.h"

#include "core/Random.h"
#include "platform/os/ByteIO.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "core/MoneyMath.h"
#include "sim/Notices.h"

#include <limits>

// CompactPayments keeps the used records at the front, and CheckPaymentReminder depends on that
// when it stops at the first empty date.
std::array<PaymentRecord, kPaymentRecordCount> PaymentTable{};
// Entry 0 is the newest rate; only the first kInterestHistoryUsed entries are stepped, but the
// saved section carries the whole array.
std::array<int64_t, kInterestHistorySize> InterestRateHistory{};
EconomyStateRecord EconomyState;
std::array<StockRecord, kStockCount> StockTable{};
// Written by GetStocksValue as a side effect, so it is as fresh as the last call.
int64_t StocksValueShown = 0;

namespace {

using money::ClampToInt32;
using money::kMax64;
using money::kMin64;
using money::MulDiv;
using money::SatAdd;
using money::SatMul;
using money::SatNeg;
using money::SatSub;


// Dates compare as (year, month, day).
int64_t DateKey(int64_t year, int64_t month, int64_t day) { return (year * 16 + month) * 64 + day; }

// A due date a stored record may hold: a calendar date, or 29 February of
// any year, since a loan taken on 29 February falls due on that day of a
// later year that may have none (it is paid on 1 March).
bool IsDueDate(int32_t year, int32_t month, int32_t day) {
    // 28 February exists in every year, so the second call tests the year alone.
    return IsCalendarDate(year, month, day) || (month == 2 && day == 29 && IsCalendarDate(year, 2, 28));
}

// The range test comes first because it guards the array access. Only the low byte of the key
// counts: a slot with key 0 or 256 holds no stock.
bool StockExists(int k) { return k >= 0 && k < kStockCount && (StockTable[k].key & 0xFF) != 0; }

int StockKey(const StockRecord& s) { return s.key & 0xFF; }

// Used records move to the front in their old order and the rest is blanked: records in slots 0
// and 2 end up in 0 and 1. The write position never passes the read position, so no record is
// overwritten before it is copied.
void CompactPayments() {
    std::size_t to = 0;
    for (std::size_t i = 0; i < PaymentTable.size(); ++i)
        if (PaymentTable[i].used != 0) PaymentTable[to++] = PaymentTable[i];
    for (; to < PaymentTable.size(); ++to) PaymentTable[to] = PaymentRecord{};
}

} // namespace

void ResetPayments() {
    PaymentTable.fill(PaymentRecord{});
    InterestRateHistory.fill(0);
    EconomyState = EconomyStateRecord{};
    StockTable.fill(StockRecord{});
    StocksValueShown = 0;
}

// ------------------------------------------------------------- payments

int AddPaymentRecord(int64_t principal, int64_t interest, int32_t year, int32_t month, int32_t day) {
    // Takes the first free slot and returns 0 when there is none. No money is booked here, and the
    // date is not checked: it has to satisfy IsDueDate, or ReadSection6 later refuses the whole
    // saved section.
    for (PaymentRecord& r : PaymentTable) {
        if (r.used != 0) continue;
        r = PaymentRecord{};
        r.used = 1;
        r.principal = principal;
        r.interest = interest;
        r.dueYear = year;
        r.dueMonth = month;
        r.dueDay = day;
        return 1;
    }
    return 0;
}

void SetPaymentRecord(
    int index, int32_t used, int64_t principal, int64_t interest, int32_t year, int32_t month, int32_t day) {
    // An index outside the table is ignored. The reserved fields keep their values, whereas
    // AddPaymentRecord blanks the whole record first.
    if (index < 0 || index >= kPaymentRecordCount) return;
    PaymentRecord& r = PaymentTable[index];
    r.used = used;
    r.principal = principal;
    r.interest = interest;
    r.dueYear = year;
    r.dueMonth = month;
    r.dueDay = day;
}

int64_t GetPaymentRecordsTotal() {
    int64_t sum = 0;
    for (const PaymentRecord& r : PaymentTable)
        if (r.used != 0) sum = SatAdd(sum, r.principal);
    return sum;
}

int64_t GetPaymentRecordsTotalB() {
    int64_t sum = 0;
    for (const PaymentRecord& r : PaymentTable)
        if (r.used != 0) sum = SatAdd(sum, r.interest);
    return sum;
}

int64_t GetPaymentRecordsTotalAll() { return SatAdd(GetPaymentRecordsTotal(), GetPaymentRecordsTotalB()); }

namespace {
void PayRecord(PaymentRecord& r) {
    // The order matters: both amounts are booked while the record still holds them, and the record
    // is blanked before the total is taken, so the balance entry receives only the principal still
    // owed.
    AddToCash(SatNeg(SatAdd(r.principal, r.interest)));
    AddToInterest(r.interest);
    r = PaymentRecord{};
    SetBalanceEntryB(GetPaymentRecordsTotal());
}
} // namespace

int ProcessDuePayments() {
    // Everything due today or before is paid: a due day that the calendar
    // skipped (29 February of a common year, a date passed while loading an
    // older game) is paid on the first day after it instead of never.
    const int64_t today = DateKey(GameCalendar.year, GameCalendar.month, GameCalendar.day);
    int paid = 0;
    for (PaymentRecord& r : PaymentTable) {
        if (r.used == 0) continue;
        if (DateKey(r.dueYear, r.dueMonth, r.dueDay) > today) continue;
        PayRecord(r);
        ++paid;
    }
    // Compacting waits until the loop is over, since moving records during it would shift
    // unvisited ones into slots already passed. However many records were paid, one notice is
    // raised.
    CompactPayments();
    if (paid > 0) RaiseNotice(notice::kPaymentsMade, kNoticeShownMs);
    return paid;
}

void CheckPaymentReminder() {
    const int64_t today = DateKey(GameCalendar.year, GameCalendar.month, GameCalendar.day);
    for (const PaymentRecord& r : PaymentTable) {
        // With the day left out this compares year and month only. A blank record has key 0 and
        // ends the search, as no used record follows it in a compacted table.
        if (DateKey(r.dueYear, r.dueMonth, 0) <= DateKey(2000, 1, 0)) break;
        if (r.used == 0) continue;
        // Widened before the step back: the record may be any the code was given.
        int64_t year = r.dueYear;
        int64_t month = int64_t(r.dueMonth) - 1;
        // The reminder falls one month before the due date: a payment due on 15 January 2001 gives
        // month 0, which becomes 15 December 2000.
        if (month < 1) {
            month = 12;
            --year;
        }
        if (DateKey(year, month, r.dueDay) == today) {
            RaiseNotice(notice::kPaymentReminder, kNoticeShownMs);
            break;
        }
    }
}

void ClearPaymentsDueBy(int32_t year, int32_t month, int32_t day) {
    // The limit day itself is included. Unlike ProcessDuePayments, this books neither cash nor
    // interest; the records are simply removed.
    const int64_t limit = DateKey(year, month, day);
    for (PaymentRecord& r : PaymentTable)
        if (r.used != 0 && DateKey(r.dueYear, r.dueMonth, r.dueDay) <= limit) r = PaymentRecord{};
    CompactPayments();
}

void PayAllPaymentsNow() {
    for (PaymentRecord& r : PaymentTable)
        if (r.used != 0) PayRecord(r);
    CompactPayments();
    // PayRecord sets this entry after each payment; this line also covers a table without used
    // records.
    SetBalanceEntryB(0);
}

// ---------------------------------------------------------------- rate

void StepInterestRate() {
    const int64_t old = InterestRateHistory[0];
    // Runs from the oldest entry down, so each value is copied before it is overwritten.
    for (int i = kInterestHistoryUsed - 1; i > 0; --i) InterestRateHistory[i] = InterestRateHistory[i - 1];
    const int64_t pull = GameRandom() % 200 + 2 * static_cast<int64_t>(BusinessCycle.economyIndex) + 500;
    // The new rate is nine parts old rate and one part pull, which keeps daily luck small: from
    // 700, with a draw of 100 and an economy index of 0, the pull is 600 and the rate (6300 + 600)
    // / 10 = 690.
    InterestRateHistory[0] = SatAdd(SatMul(old, 9), pull) / 10;
    EconomyState.rate = static_cast<int32_t>(static_cast<uint32_t>(InterestRateHistory[0]));
}

void InitInterestRate() {
    for (int i = 0; i < kInterestHistoryUsed; ++i) InterestRateHistory[i] = 550 + GameRandom() % 100;
    EconomyState.rate = static_cast<int32_t>(InterestRateHistory[0]);
}

// Both factors are divided by 100: an amount of 1,000 at rate 600 gives 6,000, and with c at 10
// the result is 600.
int64_t ApplyEconomyRate(int64_t amount, int64_t c) { return MulDiv(MulDiv(amount, EconomyState.rate, 100), c, 100); }

int64_t TenPercentOf(int64_t amount) { return MulDiv(amount, 10, 100); }
int64_t TenPercentOfB(int64_t amount) { return MulDiv(amount, 10, 100); }

// --------------------------------------------------------------- stocks

int64_t GetStocksValue() {
    int64_t sum = 0;
    // Slots without a stock are skipped, and the sums saturate instead of wrapping round.
    for (const StockRecord& s : StockTable)
        if (StockKey(s) != 0) sum = SatAdd(sum, SatMul(s.sharesHeld, s.price));
    StocksValueShown = sum;
    return sum;
}

int64_t GetSharesHeldTotal() {
    int64_t sum = 0;
    for (const StockRecord& s : StockTable)
        if (StockKey(s) != 0) sum = SatAdd(sum, s.sharesHeld);
    return sum;
}

int BuyStock(int k, int64_t n) {
    // The quantity is the player's: nothing, a negative count or an amount
    // the books cannot count is no purchase.
    if (!StockExists(k) || n <= 0) return 0;
    StockRecord& s = StockTable[k];
    int64_t cost, total;
    // Every test comes before the first write, so a refused purchase leaves stock and accounts as
    // they were. Five shares at 1,000 cost 5,000 plus 500 commission, and the cash must cover
    // 5,500.
    if (__builtin_mul_overflow(static_cast<int64_t>(s.price), n, &cost)) return 0;
    const int64_t commission = MulDiv(cost, 10, 100);
    if (__builtin_add_overflow(cost, commission, &total)) return 0;
    if (total > CompanyAccounts[0][kCash]) {
        RaiseNotice(notice::kStockPurchaseRefused, kNoticeShownMs);
        return 0;
    }
    s.sharesHeld = SatAdd(s.sharesHeld, n);
    // Cost and commission are recorded apart, here and in the accounts, while cash drops by their
    // sum.
    s.totalPaid = SatAdd(s.totalPaid, cost);
    s.totalCommissions = SatAdd(s.totalCommissions, commission);
    AddToCash(SatNeg(total));
    AddToStockPurchases(cost);
    AddToCommissions(commission);
    // Comes after the change to sharesHeld, because the value is summed afresh from the table.
    SetStocksValue(GetStocksValue());
    return 1;
}

int SellStock(int k, int64_t n) {
    if (!StockExists(k) || n < 0) return 0;
    StockRecord& s = StockTable[k];
    // Asking for more than is held sells the whole holding, and a negative holding sells nothing.
    // The result is still 1 when no share changes hands.
    if (n > s.sharesHeld) n = s.sharesHeld < 0 ? 0 : s.sharesHeld;
    s.sharesHeld -= n;
    const int64_t proceeds = SatMul(s.price, n);
    s.totalReceived = SatAdd(s.totalReceived, proceeds);
    const int64_t commission = MulDiv(proceeds, 10, 100);
    s.totalCommissions = SatAdd(s.totalCommissions, commission);
    // Cash receives the net amount, while sales are booked in full with the commission beside
    // them: 10 shares at 1,000 bring 9,000 in cash, 10,000 in sales and 1,000 in commission.
    AddToCash(proceeds - commission);
    AddToStockSales(proceeds);
    AddToCommissions(commission);
    SetStocksValue(GetStocksValue());
    return 1;
}

// Stretches high values and compresses low ones, with 50 as the floor: 2,000 becomes 500 * 18 / 10
// + 1,500 = 2,400, 60 becomes 80, and a negative value ends at 50. Values from 100 to 1,500 pass
// unchanged.
int64_t ShapeStockValue(int64_t e) {
    if (e < 0) {
        e = e / 2 + 50;
        return e < 50 ? 50 : e;
    }
    if (e > 1'500) e = SatAdd(MulDiv(e - 1'500, 18, 10), 1'500);
    if (e < 100) {
        e = e / 2 + 50;
        if (e < 50) e = 50;
    }
    return e;
}

void UpdateStockPrices() {
    for (StockRecord& s : StockTable) {
        // Read before the shift; afterwards the same value stands in entry 1, from which the
        // change is computed.
        const int64_t yesterday = s.priceHistory[0];
        for (int i = static_cast<int>(s.priceHistory.size()) - 1; i > 0; --i) s.priceHistory[i] = s.priceHistory[i - 1];

        const int64_t c = EconomyIndexAt(PlayState.gameTime, 0, 0, StockKey(s) * 6);
        int64_t e = (c + BusinessCycle.economyIndex + 160) * 5 + GameRandom() % 400;
        e = ShapeStockValue(e);
        // Averaging with the previous price halves each jump: a shaped value of 1,000 after a
        // price of 800 gives 900 and a change of +100.
        const int64_t price = SatAdd(e, yesterday) / 2;
        s.priceHistory[0] = price;
        s.price = ClampToInt32(price);
        s.change = ClampToInt32(SatAdd(price, SatNeg(s.priceHistory[1])));
        // The division drops fractions, so 45,000 shares accrue twice the price and fewer than
        // 20,000 accrue nothing. The sum waits here until PayStockDividends pays it.
        s.dividendAccrued = SatAdd(s.dividendAccrued, SatMul(s.sharesHeld / 20'000, s.price));
    }
    SetStocksValue(GetStocksValue());
}

void PayStockDividends() {
    bool paid = false;
    for (StockRecord& s : StockTable) {
        const int64_t accrued = s.dividendAccrued;
        AddToCash(accrued);
        AddToOtherRevenue(accrued);
        // Cleared once booked, so the next call cannot pay the same dividend again.
        s.dividendAccrued = 0;
        if (accrued > 0) paid = true;
    }
    if (paid) RaiseNotice(notice::kDividendsPaid, kNoticeShownMs);
}

void InitStockMarket() {
    for (StockRecord& s : StockTable) {
        s = StockRecord{};
        // Adding 1 keeps a key drawn from a non-negative number at 1..63, never the 0 that marks
        // an empty slot.
        s.key = GameRandom() % 63 + 1;
        // Drawn once per stock and shared by its whole history, so stocks differ in level while
        // the days of one stock vary by less than 400.
        const int r = GameRandom();
        for (int64_t& p : s.priceHistory) p = GameRandom() % 400 + r % 400 + 700;
        s.price = static_cast<int32_t>(s.priceHistory[0]);
        s.change = static_cast<int32_t>(s.priceHistory[0] - s.priceHistory[1]);
    }
}

// ----------------------------------------------------------- saved game

std::size_t GetSection5Size() { return kSection5Size; }
std::size_t GetSection6Size() { return kSection6Size; }

// The fields must be written in the order ReadSection5 reads them. The closing position test makes
// the call fail if the fields no longer add up to the section size.
int WriteSection5(std::span<std::uint8_t> out) {
    if (out.size() != kSection5Size) return 0;
    os::ByteWriter w(out);
    for (const StockRecord& s : StockTable) {
        w.i32(s.key);
        w.bytes(s.padding.data(), s.padding.size());
        w.i64(s.sharesHeld);
        w.i32(s.price);
        w.i32(s.change);
        w.i64(s.totalPaid);
        w.i64(s.totalReceived);
        w.i64(s.totalCommissions);
        w.i64(s.dividendAccrued);
        for (int64_t p : s.priceHistory) w.i64(p);
        w.bytes(s.reserved.data(), s.reserved.size());
    }
    w.zeros(32);
    return w.ok() && w.pos() == kSection5Size ? 1 : 0;
}

int ReadSection5(std::span<const std::uint8_t> in) {
    if (in.size() != kSection5Size) return 0;
    os::ByteReader r(in);
    // Reading goes into a local copy that replaces StockTable only after the reader has succeeded
    // and reached the end, so a refused section leaves the present stocks untouched.
    std::array<StockRecord, kStockCount> stocks{};
    for (StockRecord& s : stocks) {
        s.key = r.i32();
        r.bytes(s.padding.data(), s.padding.size());
        s.sharesHeld = r.i64();
        s.price = r.i32();
        s.change = r.i32();
        s.totalPaid = r.i64();
        s.totalReceived = r.i64();
        s.totalCommissions = r.i64();
        s.dividendAccrued = r.i64();
        for (int64_t& p : s.priceHistory) p = r.i64();
        r.bytes(s.reserved.data(), s.reserved.size());
    }
    r.skip(32);
    if (!r.ok() || !r.atEnd()) return 0;
    StockTable = stocks;
    return 1;
}

int WriteSection6(std::span<std::uint8_t> out) {
    if (out.size() != kSection6Size) return 0;
    os::ByteWriter w(out);
    for (const PaymentRecord& p : PaymentTable) {
        w.i32(p.used);
        w.i32(p.reserved);
        w.i64(p.principal);
        w.i64(p.interest);
        w.i32(p.dueYear);
        w.i32(p.dueMonth);
        w.i32(p.dueDay);
        w.i32(p.reserved2);
    }
    // The whole history is written, including entries beyond those in use, which keeps the
    // section's size fixed.
    for (int64_t v : InterestRateHistory) w.i64(v);
    w.zeros(32);
    return w.ok() && w.pos() == kSection6Size ? 1 : 0;
}

int ReadSection6(std::span<const std::uint8_t> in) {
    if (in.size() != kSection6Size) return 0;
    os::ByteReader r(in);
    std::array<PaymentRecord, kPaymentRecordCount> payments{};
    std::array<int64_t, kInterestHistorySize> rates{};
    for (PaymentRecord& p : payments) {
        p.used = r.i32();
        p.reserved = r.i32();
        p.principal = r.i64();
        p.interest = r.i64();
        p.dueYear = r.i32();
        p.dueMonth = r.i32();
        p.dueDay = r.i32();
        p.reserved2 = r.i32();
    }
    for (int64_t& v : rates) v = r.i64();
    r.skip(32);
    if (!r.ok() || !r.atEnd()) return 0;
    // The daily payment work steps through the due dates, so a used record
    // must name a day the calendar has; one that does not refuses the whole
    // section. Free records are not dates (the game stores zeros there).
    for (const PaymentRecord& p : payments)
        if (p.used != 0 && !IsDueDate(p.dueYear, p.dueMonth, p.dueDay)) return 0;
    // Table and history are replaced together, after the length and every used record's date have
    // passed.
    PaymentTable = payments;
    InterestRateHistory = rates;
    return 1;
}
