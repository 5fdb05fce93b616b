// The stock market: trades, daily prices, dividends and section 5.
#include "EconomyTestWorld.h"

#include <limits>
#include <vector>

namespace {

// Tests share one tradable stock: record 3 with a nonzero key and a price of 1,000, so amounts in
// the cases are share counts times 1,000. The base SetUp runs first because the values set here
// must land on top of its world.
class StockTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        StockTable[3].key = 12;
        StockTable[3].price = 1'000;
    }
};

// A trade pays a commission of a tenth of its amount on top of a purchase or out of a sale. Buying
// 1,000 shares at 1,000 books 1,000,000 as purchases and 100,000 as commissions, so 2,000,000 in
// cash falls to 900,000. Selling 5,000 with 1,000 held is cut to the holding and brings in
// 900,000. A sale of zero succeeds while a purchase of zero returns 0.
TEST_F(StockTest, TradesBookSharesCashAndCommissions) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const struct {
        const char* name;
        bool buy;
        int stock;
        int64_t cash, held, n;
        int result;
        int64_t heldAfter, cashAfter, purchases, sales, commissions;
        // Set just for the purchase that is one unit short of cash; the other refusals, such as a
        // count whose cost overflows int64_t, stay silent.
        bool refusedNotice;
    } cases[] = {
        {"buy", true, 3, 2'000'000, 0, 1'000, 1, 1'000, 900'000, 1'000'000, 0, 100'000, false},
        {"buy exactly the cash", true, 3, 1'100'000, 0, 1'000, 1, 1'000, 0, 1'000'000, 0, 100'000, false},
        {"buy beyond the cash", true, 3, 1'099'999, 0, 1'000, 0, 0, 1'099'999, 0, 0, 0, true},
        {"buy nothing", true, 3, 2'000'000, 0, 0, 0, 0, 2'000'000, 0, 0, 0, false},
        {"buy a negative count", true, 3, 2'000'000, 50, -1'000, 0, 50, 2'000'000, 0, 0, 0, false},
        {"buy an uncountable amount", true, 3, 2'000'000, 0, kMax / 10, 0, 0, 2'000'000, 0, 0, 0, false},
        {"buy a stock that does not exist", true, 4, 2'000'000, 0, 10, 0, 0, 2'000'000, 0, 0, 0, false},
        {"buy stock 63", true, 63, 2'000'000, 0, 10, 0, 0, 2'000'000, 0, 0, 0, false},
        {"sell", false, 3, 0, 1'000, 400, 1, 600, 360'000, 0, 400'000, 40'000, false},
        {"sell more than held", false, 3, 0, 1'000, 5'000, 1, 0, 900'000, 0, 1'000'000, 100'000, false},
        {"sell nothing", false, 3, 7, 1'000, 0, 1, 1'000, 7, 0, 0, 0, false},
        {"sell a negative count", false, 3, 7, 1'000, -5, 0, 1'000, 7, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so each pass clears what the previous trade
        // booked.
        ResetCompanyAccounts();
        ClearNotices();
        StockTable[3].sharesHeld = c.held;
        StockTable[3].totalPaid = StockTable[3].totalReceived = StockTable[3].totalCommissions = 0;
        Account(kCash) = c.cash;
        Account(kStockAssets) = -1; // shows whether the value was recomputed
        const int r = c.buy ? BuyStock(c.stock, c.n) : SellStock(c.stock, c.n);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(StockTable[3].sharesHeld, c.heldAfter);
        EXPECT_EQ(Account(kCash), c.cashAfter);
        EXPECT_EQ(Account(kStockPurchases), c.purchases);
        EXPECT_EQ(Account(kStockSales), c.sales);
        EXPECT_EQ(Account(kCommissions), c.commissions);
        EXPECT_EQ(StockTable[3].totalPaid, c.purchases);
        EXPECT_EQ(StockTable[3].totalReceived, c.sales);
        EXPECT_EQ(StockTable[3].totalCommissions, c.commissions);
        // A successful trade revalues the holding, even a sale of zero shares; a refused one must
        // leave the -1 in place.
        EXPECT_EQ(Account(kStockAssets), c.result ? c.heldAfter * 1'000 : -1);
        using NoticeList = std::vector<std::pair<int, int>>;
        const NoticeList expected = c.refusedNotice ? NoticeList{{5, 8}} : NoticeList{};
        EXPECT_EQ(Notices(), expected);
    }
}

// Above 1,500 the excess grows by four fifths: 1,700 gives 1,700 + 160 = 1,860. Below 100 the
// value moves halfway toward 100, so 50 gives 75, and the result does not fall under 50. The 1,501
// case shows the fraction being dropped.
TEST_F(StockTest, RawValuesAreShapedTowardTheMarketsRange) {
    const struct {
        int64_t e, shaped;
    } cases[] = {
        {1'700, 1'860},
        {1'501, 1'501},
        {1'500, 1'500},
        {1'000, 1'000},
        {100, 100},
        {99, 99},
        {50, 75},
        {0, 50},
        {-1, 50},
        {-10, 50},
        {-200, 50},
        {2'000, 2'400},
    };
    for (const auto& c : cases) EXPECT_EQ(ShapeStockValue(c.e), c.shaped) << c.e;
}

TEST_F(StockTest, DailyPricesHalveTheWayFromYesterdayAndAccrueDividends) {
    const struct {
        int64_t held;
        // Whole blocks of 20,000 shares held; 45,000 counts as 2 and the remainder earns nothing.
        int64_t units;
    } cases[] = {{20'000, 1}, {19'999, 0}, {45'000, 2}, {0, 0}};
    for (const auto& c : cases) {
        StockTable[3].sharesHeld = c.held;
        StockTable[3].dividendAccrued = 0;
        // A different price per day reveals a shift in the wrong direction: the old entry 28,
        // which is 972, must end up in entry 29.
        for (int i = 0; i < 30; ++i) StockTable[3].priceHistory[i] = 1'000 - i;
        UpdateStockPrices();
        const StockRecord& s = StockTable[3];
        EXPECT_EQ(s.priceHistory[1], 1'000);
        EXPECT_EQ(s.priceHistory[29], 1'000 - 28);
        EXPECT_EQ(s.price, s.priceHistory[0]);
        EXPECT_EQ(s.change, s.price - 1'000);
        // e is at least 50 and, with the index in -100..100, at most 1,995 before stretching.
        EXPECT_GE(s.price, (50 + 1'000) / 2);
        EXPECT_LE(s.price, (ShapeStockValue(1'995 + 399) + 1'000) / 2);
        // The dividend uses the new price of the day, not yesterday's 1,000.
        EXPECT_EQ(s.dividendAccrued, c.units * s.price) << c.held;
        EXPECT_EQ(Account(kStockAssets), c.held * s.price);
    }
}

TEST_F(StockTest, JuneDividendsArePaidOnceWithOneNotice) {
    StockTable[3].dividendAccrued = 1'000;
    StockTable[5].key = 7;
    StockTable[5].dividendAccrued = 500;
    PayStockDividends();
    EXPECT_EQ(Account(kCash), 1'500);
    EXPECT_EQ(Account(kOtherRevenue), 1'500);
    EXPECT_EQ(StockTable[3].dividendAccrued, 0);
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{5, 1}}));
    ClearNotices();
    // The first payment emptied the accruals, so a second call adds no cash and posts no notice.
    PayStockDividends();
    EXPECT_EQ(Account(kCash), 1'500);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(StockTest, ValueAndHoldingsCountOnlyExistingStocks) {
    StockTable[3].sharesHeld = 10;
    StockTable[8].sharesHeld = 99; // key 0: no such stock
    StockTable[8].price = 5;
    StockTable[9].key = 0x100; // only the low byte is the key
    // This stock has no price set, so the share total is what would expose it: counting it would
    // give 11 instead of 10.
    StockTable[9].sharesHeld = 1;
    EXPECT_EQ(GetStocksValue(), 10'000);
    EXPECT_EQ(StocksValueShown, 10'000);
    EXPECT_EQ(GetSharesHeldTotal(), 10);
}

TEST_F(StockTest, AFreshMarketHasKeysAndPricesInRange) {
    InitStockMarket();
    for (const StockRecord& s : StockTable) {
        EXPECT_GE(s.key, 1);
        EXPECT_LE(s.key, 63);
        EXPECT_EQ(s.sharesHeld, 0);
        for (int64_t p : s.priceHistory) {
            EXPECT_GE(p, 700);
            EXPECT_LT(p, 1'500);
        }
        EXPECT_EQ(s.price, s.priceHistory[0]);
        EXPECT_EQ(s.change, s.priceHistory[0] - s.priceHistory[1]);
    }
}

// The section holds 63 records of 552 bytes, 34,776 in all, followed by 32 more bytes. Within a
// record the key is at 0, the shares at 8, the price at 16 and the 30 prices of 8 bytes from 56 to
// 295.
TEST_F(StockTest, Section5RoundTripsWithItsLayout) {
    StockTable[62].key = 63;
    StockTable[62].sharesHeld = -2;
    StockTable[62].priceHistory[29] = 4'321;
    std::vector<uint8_t> bytes(GetSection5Size());
    ASSERT_EQ(bytes.size(), 34'808u);
    ASSERT_EQ(WriteSection5(bytes), 1);
    EXPECT_EQ(bytes[3 * 552], 12);
    EXPECT_EQ(bytes[3 * 552 + 16], 1'000 & 0xFF);
    // Low byte first, so -2 in two's complement starts with 0xFE.
    EXPECT_EQ(bytes[62 * 552 + 8], 0xFE);
    EXPECT_EQ(bytes[62 * 552 + 56 + 29 * 8], 4'321 & 0xFF);
    ResetPayments();
    ASSERT_EQ(ReadSection5(bytes), 1);
    EXPECT_EQ(StockTable[3].price, 1'000);
    EXPECT_EQ(StockTable[62].sharesHeld, -2);
    EXPECT_EQ(StockTable[62].priceHistory[29], 4'321);
    // Input one byte short of the full size is refused.
    EXPECT_EQ(ReadSection5(std::span<const uint8_t>(bytes).first(34'807)), 0);
}

// The bytes of a record the game does not use come back as a loaded file
// had them.
TEST_F(StockTest, Section5WritesBackTheUnusedBytesItRead) {
    std::vector<uint8_t> bytes(GetSection5Size());
    ASSERT_EQ(WriteSection5(bytes), 1);
    for (std::size_t record : {0u, 40u}) {
        for (std::size_t k = 4; k < 8; ++k) bytes[record * 552 + k] = uint8_t(0xA0 + k);
        // Mixing in the record number gives the two records different patterns, so bytes kept for
        // one cannot pass for the other's.
        for (std::size_t k = 296; k < 552; ++k) bytes[record * 552 + k] = uint8_t(k ^ record);
    }
    ASSERT_EQ(ReadSection5(bytes), 1);
    std::vector<uint8_t> again(bytes.size());
    ASSERT_EQ(WriteSection5(again), 1);
    // The comparison ends with the last record; the 32 bytes after it are left out.
    EXPECT_TRUE(std::equal(again.begin(), again.end() - 32, bytes.begin()));
}

} // namespace
