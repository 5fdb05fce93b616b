// Payment records: the due-payment table, the reminder, the interest rate
// and section 6.
#include "EconomyTestWorld.h"

#include <cstdint>
#include <vector>

namespace {

using PaymentsTest = EconomyTest;

// The fields stand in the order of AddPaymentRecord's arguments, so a table row reads principal,
// interest, year, month, day.
struct Due {
    int64_t principal, interest;
    int32_t y, m, d;
};

// Each case fills an empty table, works out the expected books from the list of paid indexes, then
// runs ProcessDuePayments twice on the same date. The books and the table are checked after the
// first run, and the second must find nothing left to pay.
TEST_F(PaymentsTest, EveryPaymentDueTodayOrEarlierIsPaidOnce) {
    const struct {
        const char* name;
        int32_t y, m, d; // today
        std::vector<Due> records;
        std::vector<int> paid; // indexes of the records paid
    } cases[] = {
        {"due today", 2010, 6, 15, {{1'000, 100, 2010, 6, 15}}, {0}},
        {"earlier this month", 2010, 6, 15, {{1'000, 100, 2010, 6, 3}}, {0}},
        {"tomorrow", 2010, 6, 15, {{1'000, 100, 2010, 6, 16}}, {}},
        {"next month", 2010, 6, 15, {{1'000, 100, 2010, 7, 1}}, {}},
        {"same day next year", 2010, 6, 15, {{1'000, 100, 2011, 6, 15}}, {}},
        // A day the calendar never shows is paid on the next day there is.
        {"29 February of a common year", 2011, 3, 1, {{1'000, 100, 2011, 2, 29}}, {0}},
        {"a past month", 2010, 6, 15, {{1'000, 100, 2010, 4, 20}}, {0}},
        {"a past year", 2010, 6, 15, {{1'000, 100, 2009, 12, 31}}, {0}},
        {"two the same day", 2010, 6, 15, {{1'000, 100, 2010, 6, 15}, {2'000, 200, 2010, 6, 15}}, {0, 1}},
        {"mixed", 2010, 6, 15,
            {{1'000, 100, 2011, 1, 1}, {2'000, 200, 2010, 6, 15}, {4'000, 400, 2012, 1, 1}, {8'000, 800, 2010, 5, 1}},
            {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCompanyAccounts();
        ResetPayments();
        ClearNotices();
        SetDate(c.y, c.m, c.d);
        // Follows the principal still owed: first the sum of what is added, later less what is
        // paid. The loan account and the table's own total must both end at this figure.
        int64_t loan = 0;
        for (const Due& r : c.records) {
            ASSERT_EQ(AddPaymentRecord(r.principal, r.interest, r.y, r.m, r.d), 1);
            loan += r.principal;
        }
        // Sets the loan balance to the sum of the records, so the books and the table agree before
        // the run and every principal paid has a balance to come off.
        SetBalanceEntryB(loan);

        // In the mixed case records 1 and 3 are paid: cash is -(2,200 + 8,800) = -11,000, interest
        // is 200 + 800 = 1,000, and the loan falls from 15,000 to 5,000. Records 0 and 2 stay in
        // left.
        int64_t cash = 0, interest = 0;
        std::vector<Due> left;
        for (size_t i = 0; i < c.records.size(); ++i) {
            bool isPaid = false;
            for (int p : c.paid) isPaid |= p == static_cast<int>(i);
            if (isPaid) {
                cash -= c.records[i].principal + c.records[i].interest;
                interest += c.records[i].interest;
                loan -= c.records[i].principal;
            } else {
                left.push_back(c.records[i]);
            }
        }

        EXPECT_EQ(ProcessDuePayments(), static_cast<int>(c.paid.size()));
        EXPECT_EQ(Account(kCash), cash);
        EXPECT_EQ(Account(kInterest), interest);
        EXPECT_EQ(Account(kLoanBalance), loan);
        EXPECT_EQ(GetPaymentRecordsTotal(), loan);
        // One notice covers the whole run however many records it pays; with two due the same day
        // the count is still 1.
        EXPECT_EQ(Notices().size(), c.paid.empty() ? 0u : 1u);
        if (!c.paid.empty()) {
            EXPECT_EQ(Notices()[0], std::make_pair(0, 2));
        }
        // The records left move to the front in their order.
        for (size_t i = 0; i < PaymentTable.size(); ++i) {
            // Every slot of the table is visited, not just the first few, so a paid record that
            // stayed behind the compacted ones would show up as used.
            if (i < left.size()) {
                EXPECT_EQ(PaymentTable[i].used, 1);
                EXPECT_EQ(PaymentTable[i].principal, left[i].principal);
                EXPECT_EQ(PaymentTable[i].dueYear, left[i].y);
            } else {
                EXPECT_EQ(PaymentTable[i].used, 0) << i;
            }
        }
        // A second run the same day pays nothing more.
        ClearNotices();
        EXPECT_EQ(ProcessDuePayments(), 0);
        EXPECT_TRUE(Notices().empty());
    }
}

// The notice falls on the same day number exactly one month before the due date: 15 May for 15
// June, while 14 May gives nothing. The due day itself gives no reminder either.
TEST_F(PaymentsTest, ReminderComesOneMonthBeforeTheDueDate) {
    const struct {
        int32_t y, m, d;
        Due due;
        bool notice;
    } cases[] = {
        {2010, 5, 15, {1, 0, 2010, 6, 15}, true},
        {2010, 5, 14, {1, 0, 2010, 6, 15}, false},
        {2009, 12, 10, {1, 0, 2010, 1, 10}, true}, // January: December of the year before
        {2010, 1, 10, {1, 0, 2010, 1, 10}, false},
        {1999, 12, 10, {1, 0, 2000, 1, 10}, false}, // January 2000 or earlier ends the scan
        {2000, 1, 10, {1, 0, 2000, 2, 10}, true},
        // A record the code was handed with no real month (and a year that
        // keeps it in the scan): the step back from the lowest month is
        // taken in 64 bits.
        {2010, 5, 15, {1, 0, 200'000'000, INT32_MIN, 15}, false},
    };
    for (const auto& c : cases) {
        ResetPayments();
        ClearNotices();
        SetDate(c.y, c.m, c.d);
        AddPaymentRecord(c.due.principal, c.due.interest, c.due.y, c.due.m, c.due.d);
        CheckPaymentReminder();
        EXPECT_EQ(Notices().size(), c.notice ? 1u : 0u) << c.y << "-" << c.m << "-" << c.d;
        if (c.notice) {
            // The reminder is the pair (0, 1), while the payment run raises (0, 2), so the two
            // cannot be mistaken for each other.
            EXPECT_EQ(Notices()[0], std::make_pair(0, 1));
        }
    }
}

TEST_F(PaymentsTest, TheFiftiethRecordIsTheLast) {
    // The principals run from 0 to 49, so they add up to 1,225, and each record carries an
    // interest of 1. A principal of 0 still takes up a slot.
    for (int i = 0; i < kPaymentRecordCount; ++i) ASSERT_EQ(AddPaymentRecord(i, 1, 2020, 1, 1), 1);
    // A full table refuses the record with 0. The totals below would be 99 and 1 higher if any of
    // it had been stored.
    EXPECT_EQ(AddPaymentRecord(99, 1, 2020, 1, 1), 0);
    EXPECT_EQ(GetPaymentRecordsTotal(), 49 * 50 / 2);
    EXPECT_EQ(GetPaymentRecordsTotalB(), 50);
    EXPECT_EQ(GetPaymentRecordsTotalAll(), 49 * 50 / 2 + 50);
    // A used value of 0 frees slot 3 in the middle of the table. The next add must take that gap,
    // without needing the records behind it to move.
    SetPaymentRecord(3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(AddPaymentRecord(99, 1, 2020, 1, 1), 1);
    EXPECT_EQ(PaymentTable[3].principal, 99);
}

TEST_F(PaymentsTest, ClearingAndPayingEverythingAtOnce) {
    AddPaymentRecord(1'000, 10, 2010, 6, 1);
    AddPaymentRecord(2'000, 20, 2010, 8, 1);
    AddPaymentRecord(4'000, 40, 2011, 1, 1);
    // The date is inclusive: the record due on 1 August goes together with the earlier one. The
    // third record moves to slot 0.
    ClearPaymentsDueBy(2010, 8, 1);
    EXPECT_EQ(GetPaymentRecordsTotal(), 4'000);
    EXPECT_EQ(PaymentTable[0].principal, 4'000);
    EXPECT_EQ(Account(kCash), 0) << "cleared, not paid";
    // Pays the record due in 2011 whatever today's date is: 4,000 principal plus 40 interest leave
    // cash at -4,040.
    PayAllPaymentsNow();
    EXPECT_EQ(Account(kCash), -4'040);
    EXPECT_EQ(Account(kInterest), 40);
    EXPECT_EQ(Account(kLoanBalance), 0);
    EXPECT_EQ(GetPaymentRecordsTotal(), 0);
}

// The step holds a random part, so the test checks a range. A rate of 700 with index 0 must land
// between 6,800 / 10 = 680 and 6,999 / 10 = 699, and a rate of 500 with index 100 between 520 and
// 539. Low rates rise and high ones fall.
TEST_F(PaymentsTest, InterestRateDriftsTowardTheEconomy) {
    const struct {
        int64_t start;
        int32_t index;
    } cases[] = {{700, 0}, {500, 100}, {900, -100}, {0, 50}};
    for (const auto& c : cases) {
        InterestRateHistory.fill(0);
        // Each entry gets a different value, so a shift by one place can be seen at both ends. The
        // entries beyond the used ones stay 0 to show whether the shift runs too far.
        for (int i = 0; i < kInterestHistoryUsed; ++i) InterestRateHistory[i] = c.start + i;
        BusinessCycle.economyIndex = c.index;
        StepInterestRate();
        const int64_t lo = (c.start * 9 + 2 * c.index + 500) / 10;
        const int64_t hi = (c.start * 9 + 199 + 2 * c.index + 500) / 10;
        EXPECT_GE(InterestRateHistory[0], lo);
        EXPECT_LE(InterestRateHistory[0], hi);
        // The current rate and the newest history entry must be the same number after a step.
        EXPECT_EQ(EconomyState.rate, InterestRateHistory[0]);
        EXPECT_EQ(InterestRateHistory[1], c.start);
        EXPECT_EQ(InterestRateHistory[29], c.start + 28) << "entry 29 dropped";
        EXPECT_EQ(InterestRateHistory[30], 0) << "only 30 entries are used";
    }
    InitInterestRate();
    for (int i = 0; i < kInterestHistoryUsed; ++i) {
        EXPECT_GE(InterestRateHistory[i], 550);
        EXPECT_LT(InterestRateHistory[i], 650);
    }
}

TEST_F(PaymentsTest, RateQuotesAndCommissions) {
    EconomyState.rate = 550;
    // The rate is in hundredths of a percent and the last argument multiplies the result:
    // 1,000,000 x 550 / 100 = 5,500,000, then x 3 / 100 = 165,000.
    EXPECT_EQ(ApplyEconomyRate(1'000'000, 3), 165'000);
    EXPECT_EQ(ApplyEconomyRate(199, 1), 10); // 199 x 550 div 100 = 1,094, x 1 div 100 = 10
    EXPECT_EQ(TenPercentOf(12'345), 1'234);
    // Division cuts toward zero, so -1,234.5 becomes -1,234 and not -1,235.
    EXPECT_EQ(TenPercentOfB(-12'345), -1'234);
    EXPECT_EQ(SixtyPercent(1'001), 600);
}

TEST_F(PaymentsTest, Section6RoundTripsWithItsLayout) {
    AddPaymentRecord(1'000, 10, 2010, 6, 1);
    // Fills the last slot, with a negative principal to show that the sign survives. The date has
    // to be a real one, since reading refuses a used record with an impossible date.
    SetPaymentRecord(49, 1, -5, 7, 2030, 12, 31);
    InterestRateHistory[29] = 612;
    InterestRateHistory[61] = 3;
    std::vector<uint8_t> bytes(GetSection6Size());
    // 50 records of 40 bytes take 2,000 bytes; the other 528 hold 66 rates of 8 bytes each.
    ASSERT_EQ(bytes.size(), 2'528u);
    ASSERT_EQ(WriteSection6(bytes), 1);
    // Numbers are stored low byte first: 1,000 is 0x3E8, so its first byte is 0xE8. The principal
    // starts at byte 8 of a record and the due year at byte 24.
    EXPECT_EQ(bytes[8], 0xE8); // record 0 principal 1,000
    EXPECT_EQ(bytes[49 * 40 + 24], 2030 & 0xFF);
    EXPECT_EQ(bytes[2'000 + 29 * 8], 612 & 0xFF);
    ResetPayments();
    ASSERT_EQ(ReadSection6(bytes), 1);
    EXPECT_EQ(PaymentTable[0].principal, 1'000);
    EXPECT_EQ(PaymentTable[49].principal, -5);
    EXPECT_EQ(PaymentTable[49].dueDay, 31);
    EXPECT_EQ(InterestRateHistory[29], 612);
    EXPECT_EQ(InterestRateHistory[61], 3);
    // The size must match exactly: one byte too many is refused, and so is an empty buffer.
    bytes.push_back(0);
    EXPECT_EQ(ReadSection6(bytes), 0);
    EXPECT_EQ(ReadSection6({}), 0);
}

TEST_F(PaymentsTest, Section6WithAnImpossibleDueDateIsRefusedWhole) {
    const struct {
        const char* name;
        int32_t used, y, m, d;
        int accepted;
    } cases[] = {
        {"an ordinary day", 1, 2010, 6, 30, 1},
        {"29 February of a leap year", 1, 2008, 2, 29, 1},
        // A loan taken on 29 February falls due on that day of a later year.
        {"29 February of a common year", 1, 2011, 2, 29, 1},
        {"the first year", 1, kEarliestCalendarYear, 1, 1, 1},
        {"the last year", 1, kLatestCalendarYear, 12, 31, 1},
        {"a free record holds no date", 0, -7, 0, 99, 1},
        {"month 0", 1, 2010, 0, 1, 0},
        {"month 13", 1, 2010, 13, 1, 0},
        {"the lowest month", 1, 2010, INT32_MIN, 1, 0},
        {"day 0", 1, 2010, 6, 0, 0},
        {"31 April", 1, 2010, 4, 31, 0},
        {"30 February", 1, 2008, 2, 30, 0},
        {"a year before the first", 1, kEarliestCalendarYear - 1, 1, 1, 0},
        {"a year after the last", 1, kLatestCalendarYear + 1, 1, 1, 0},
        {"the highest year", 1, INT32_MAX, 1, 1, 0},
        {"a record not 0 or 1 is used", -1, 2010, 4, 31, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPayments();
        // The record sits in slot 7, so a check that looked only at the first record would miss
        // it.
        SetPaymentRecord(7, c.used, 3'000, 30, c.y, c.m, c.d);
        InterestRateHistory[0] = 777;
        std::vector<uint8_t> bytes(GetSection6Size());
        // Writing succeeds even with an impossible date; the dates are checked on reading.
        ASSERT_EQ(WriteSection6(bytes), 1);

        // The game running before the read differs in every part the
        // section holds.
        ResetPayments();
        // Slot 0 is used here but free in the saved bytes, so an accepted read must replace the
        // whole table and not merge into it.
        SetPaymentRecord(0, 1, 5, 6, 2012, 3, 4);
        InterestRateHistory[0] = 123;
        const auto payments = PaymentTable;
        const auto rates = InterestRateHistory;
        EXPECT_EQ(ReadSection6(bytes), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(PaymentTable[7].dueYear, c.y);
            EXPECT_EQ(PaymentTable[7].dueMonth, c.m);
            EXPECT_EQ(PaymentTable[7].dueDay, c.d);
            EXPECT_EQ(PaymentTable[0].used, 0);
            EXPECT_EQ(InterestRateHistory[0], 777);
        } else {
            // A refused read must leave both the records and the rates as they were. The dates
            // therefore have to be checked before anything is copied into the game.
            EXPECT_TRUE(PaymentTable == payments);
            EXPECT_TRUE(InterestRateHistory == rates);
        }
    }
}

} // namespace
