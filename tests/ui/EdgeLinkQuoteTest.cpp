// Quoting and buying a map-edge connection on the structure palette's
// second page: the amounts by kind, the land of the band the line will
// take, the quote frozen once bought or built, the notices, the booking and
// the record kept through a save.
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/PropertyTestWorld.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/PaletteWindowsState.h"
#include "world/MapEdgeLinks.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Button ids as the page sends them. The tests send 990 plain and 991 negated, and both flip the
// side, so a handler has to cope with either sign.
constexpr int kBuy = 989, kFlipSide = 990, kFlipSideToo = 991, kQuote = 992;

// Each test sets the page's choice, sends a button command through the palette's own handler and
// then looks at what it left in the quote record, the account, the notice queue and the line
// records. Much of that state is global, so it is reset both before and after every test.
class EdgeLinkQuoteTest : public kvtest::PropertyMapTest {
protected:
    void SetUp() override {
        PropertyMapTest::SetUp();
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPaletteState();
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ClearNotices();
        ClearNoticeMarks();
        // This global points at a member of the fixture. TearDown nulls it before the fixture
        // object dies, or it would dangle into the next test.
        SingletonTable.mapEdgeLinks = &links_;
        // Command passes FrontDialog on as the window id, so the palette has to be in front, open
        // and on its second page (pages count from 0) before a button is pressed.
        FrontDialog = WindowStructurePalette;
        WindowTable[WindowStructurePalette].open = 1;
        WindowTable[WindowStructurePalette].page = 1;
    }
    void TearDown() override {
        SingletonTable.mapEdgeLinks = nullptr;
        ClearLinkGoal(0);
        ClearLinkGoal(1);
        ClearNotices();
        ResetPaletteState();
        ResetWindowLayerState();
        ResetWindowTablesToInitial();
        PropertyMapTest::TearDown();
    }
    // The page's choice for a kind, as its painter leaves it.
    static void Choose(int kind, int a, int b, int side, int canBuild) {
        // A command carries only the button's id; the page's kind tells the handler which of the
        // two links is meant.
        kvtest::Family<CPaletteWindows>().edgeLinkPage.kind = kind;
        EdgeLinkPageLink& link = kvtest::Family<CPaletteWindows>().edgeLinkPage.links[std::size_t(kind)];
        link.x = a;
        link.y = b;
        link.orientation = side;
        // One argument sets both flags. A test that needs them to differ overwrites quoteValid
        // after this call.
        link.canBuild = link.quoteValid = canBuild;
    }
    static void Command(int id) { kvtest::Family<CPaletteWindows>().OnCommand(nullptr, FrontDialog, id); }
    // The notices waiting, oldest first, as (group, index).
    static std::vector<std::pair<int, int>> Notices() {
        std::vector<std::pair<int, int>> out;
        // Free slots are skipped, so an empty result means that no notice is waiting.
        for (const NoticeSlot& s : NoticeQueue.slots)
            if (s.used) out.emplace_back(s.group, s.index);
        return out;
    }

    CMapEdgeLinks links_;
};

TEST_F(EdgeLinkQuoteTest, AQuoteHoldsTheAmountsOfItsKindAndTheLandOfItsBand) {
    // One cell of column 100 is priced 100 units of 10,000 yen.
    LandPriceGrid[PropertyIndex(100, 40)] = 100;
    struct Case {
        int kind;
        int64_t base, equipment, land, fee, total;
    };
    // The total is the sum of the four amounts: for kind 0, 59,136,000,000 + 2,656,000,000 +
    // 1,000,000 + 1,215,400,000 = 63,008,400,000. Both kinds lie in column 100, so both pay the
    // same 100 x 10,000 yen for land.
    const Case cases[] = {
        {0, 59'136'000'000, 2'656'000'000, 1'000'000, 1'215'400'000, 63'008'400'000},
        {1, 991'488'000'000, 3'872'000'000, 1'000'000, 2'365'700'000, 997'726'700'000},
    };
    for (const Case& c : cases) {
        Choose(c.kind, 100, 50, 0, 1);
        Command(kQuote);
        const EdgeLinkQuoteRecord q = ReadEdgeLinkQuote(c.kind);
        EXPECT_EQ(q.baseCost, c.base) << c.kind;
        EXPECT_EQ(q.equipmentCost, c.equipment) << c.kind;
        EXPECT_EQ(q.landPrice, c.land) << c.kind;
        EXPECT_EQ(q.fee, c.fee) << c.kind;
        EXPECT_EQ(q.total, c.total) << c.kind;
        EXPECT_EQ(q.bought, 0);
        EXPECT_EQ(q.state, 0);
        EXPECT_EQ(q.countdown, 128);
        EXPECT_EQ(q.positionA, 100);
        EXPECT_EQ(q.positionB, 50);
        EXPECT_EQ((std::vector<int>{q.year, q.month, q.day}), (std::vector<int>{2005, 6, 15}));
    }
    // A quote books nothing.
    EXPECT_EQ(Account(kRailwayExpenses), 0);
    EXPECT_EQ(Account(kCash), 0);
}

TEST_F(EdgeLinkQuoteTest, TheLandPricedIsTheBandTheLineWillTake) {
    // Column 100 (side 0 uses A) and row 50 (side 1 uses B) priced apart.
    LandPriceGrid[PropertyIndex(100, 7)] = 3;
    // The priced cells of a pair lie in neighbouring columns (or rows) and far from each other and
    // from the chosen point, so the sum is right only if the band is two cells wide and taken over
    // its length.
    LandPriceGrid[PropertyIndex(101, 200)] = 4;
    LandPriceGrid[PropertyIndex(9, 50)] = 5;
    LandPriceGrid[PropertyIndex(30, 51)] = 6;
    struct Case {
        int side;
        int64_t land;
    };
    // Side 0 gives (3 + 4) x 10,000 = 70,000 and side 1 gives (5 + 6) x 10,000 = 110,000. The
    // second quote replaces the first, as neither is bought.
    for (Case c : {Case{0, 70'000}, {1, 110'000}}) {
        Choose(0, 100, 50, c.side, 1);
        Command(kQuote);
        EXPECT_EQ(ReadEdgeLinkQuote(0).landPrice, c.land) << "side " << c.side;
        EXPECT_EQ(ReadEdgeLinkQuote(0).side, c.side);
    }
}

TEST_F(EdgeLinkQuoteTest, TheSideButtonsFlipTheSideAndQuote) {
    Choose(0, 100, 50, 0, 1);
    // No quote command is sent in this test: flipping the side has to write a new quote by itself.
    Command(kFlipSide);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].orientation, 1);
    EXPECT_EQ(ReadEdgeLinkQuote(0).side, 1);
    Command(-kFlipSideToo);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].orientation, 0);
    EXPECT_EQ(ReadEdgeLinkQuote(0).side, 0);
    EXPECT_EQ(ReadEdgeLinkQuote(0).countdown, 128);
}

TEST_F(EdgeLinkQuoteTest, AQuoteIsFrozenOnceBoughtOrBuilt) {
    // Either condition freezes the quote alone, so each is tried without the other.
    for (const bool bought : {true, false}) {
        ClearLinkGoal(0);
        Choose(0, 100, 50, 0, 1);
        Command(kQuote);
        EdgeLinkQuoteRecord q = ReadEdgeLinkQuote(0);
        if (bought)
            q.bought = 1;
        else
            q.state = kLinkGoalCompleted;
        WriteEdgeLinkQuote(0, q);
        // The date and the position both move away from what was quoted, so a quote made anew
        // would differ from q and be noticed.
        GameCalendar.day = 20;
        Choose(0, 120, 60, 0, 1);
        for (int id : {kQuote, kFlipSide, -kFlipSideToo}) {
            Command(id);
            EXPECT_EQ(ReadEdgeLinkQuote(0), q) << id << (bought ? " bought" : " built");
        }
        EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].orientation, 0) << "the side stays too";
        // The refusal holds for a direct call as well, not only for the buttons.
        EXPECT_FALSE(QuoteEdgeLink(0));
        // Back to the quoted day, so that the second pass starts from the same date as the first.
        GameCalendar.day = 15;
    }
    EXPECT_TRUE(Notices().empty());
}

TEST_F(EdgeLinkQuoteTest, BuyingStartsTheLineBooksTheTotalAndRaisesItsNotice) {
    // With side 1 the band follows row 100, so this cell adds 1,000,000 yen of land and the totals
    // match those of the first test.
    LandPriceGrid[PropertyIndex(20, 100)] = 100;
    struct Case {
        int kind;
        int notice;
        int64_t total;
    };
    int64_t booked = 0;
    for (Case c : {Case{0, 29, 63'008'400'000}, {1, 30, 997'726'700'000}}) {
        ClearNotices();
        Choose(c.kind, 30 + 10 * c.kind, 100, 1, 1);
        // Nothing was quoted before this, so buying has to work out the amounts itself before it
        // books them.
        Command(kBuy);
        const EdgeLinkQuoteRecord q = ReadEdgeLinkQuote(c.kind);
        EXPECT_EQ(q.bought, 1);
        EXPECT_EQ(q.total, c.total);
        // The account is not cleared between the kinds, so it runs on: 63,008,400,000 after the
        // first and 1,060,735,100,000 after the second.
        booked += c.total;
        EXPECT_EQ(Account(kRailwayExpenses), booked);
        EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{3, c.notice}}));
        const MapEdgeLinkRecord& line = links_.records[std::size_t(c.kind)];
        EXPECT_EQ(line.progress, 1);
        EXPECT_EQ(line.row, 100);
        EXPECT_EQ(line.orientation, 1);
        // The tallies count the line's value once it is built.
        EXPECT_EQ(GetLinkGoal(c.kind).taken, 1);
        EXPECT_EQ(GetLinkGoal(c.kind).value, c.total);
    }
}

TEST_F(EdgeLinkQuoteTest, BuyingIsRefusedWhileImpossibleOrBought) {
    Choose(0, 100, 50, 0, 0);
    Command(kBuy);
    EXPECT_EQ(ReadEdgeLinkQuote(0).bought, 0);
    EXPECT_EQ(links_.records[0].progress, 0);
    Choose(0, 100, 50, 0, 1);
    Command(kBuy);
    const int64_t booked = Account(kRailwayExpenses);
    // The first purchase left its own notice; without this the check below could not tell whether
    // the second press raised one.
    ClearNotices();
    Command(kBuy);
    EXPECT_EQ(Account(kRailwayExpenses), booked);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(EdgeLinkQuoteTest, AQuoteThePageCallsInvalidRaisesItsNotice) {
    struct Case {
        int id, quoteValid;
        std::vector<std::pair<int, int>> notices;
    };
    const Case cases[] = {
        {kQuote, 0, {{3, 31}}}, {kQuote, 1, {}}, {kFlipSide, 0, {}}, // only the quote button tells
    };
    for (const Case& c : cases) {
        ClearNotices();
        ClearNoticeMarks();
        ClearLinkGoal(0);
        Choose(0, 100, 50, 0, 1);
        // Set after Choose, which would otherwise overwrite it with canBuild.
        kvtest::Family<CPaletteWindows>().edgeLinkPage.links[0].quoteValid = c.quoteValid;
        Command(c.id);
        EXPECT_EQ(Notices(), c.notices) << c.id << " valid " << c.quoteValid;
    }
}

TEST_F(EdgeLinkQuoteTest, ABoughtQuoteSavedAndReloadedIsStillBought) {
    LandPriceGrid[PropertyIndex(100, 40)] = 100;
    Choose(0, 100, 50, 0, 1);
    Command(kBuy);
    const EdgeLinkQuoteRecord bought = ReadEdgeLinkQuote(0);
    ASSERT_EQ(bought.bought, 1);
    std::vector<uint8_t> block(kClockBlockSize);
    ASSERT_EQ(SaveClockBlock(block), 1);
    // Wiping the record between saving and loading proves that the purchase comes back from the
    // block and not from memory left as it was.
    ClearLinkGoal(0);
    ASSERT_EQ(ReadEdgeLinkQuote(0).bought, 0);
    ASSERT_EQ(LoadClockBlock(block), 1);
    EXPECT_EQ(ReadEdgeLinkQuote(0), bought);
    // Bought at byte 0 of the record at 444, the total at its byte 72.
    EXPECT_EQ(block[444], 1);
    // The total starts at byte 444 + 72 = 516 of the block; it is copied out because a byte buffer
    // promises no alignment for an int64_t.
    int64_t total = 0;
    std::memcpy(&total, block.data() + 444 + 72, sizeof total);
    EXPECT_EQ(total, 63'008'400'000);
    // Still bought: the page cannot buy or quote it again.
    Command(kBuy);
    Command(kQuote);
    EXPECT_EQ(ReadEdgeLinkQuote(0), bought);
}

TEST_F(EdgeLinkQuoteTest, TheRecordKeepsItsFieldsInOrder) {
    EdgeLinkQuoteRecord q;
    q.bought = 1;
    q.positionA = 2;
    q.positionB = 3;
    q.side = 1;
    q.year = 2010;
    q.month = 4;
    q.day = 5;
    q.state = 2;
    q.countdown = 128;
    // The four amounts differ from each other, so a swap among them shows, and the total is their
    // sum: 10 + 11 + 12 + 13 = 46.
    q.baseCost = 10;
    q.equipmentCost = 11;
    q.landPrice = 12;
    q.fee = 13;
    q.total = 46;
    WriteEdgeLinkQuote(1, q);
    // Record 1 begins one record size into the array, and the offsets below count from there.
    const std::uint8_t* r = ClockCarry.linkGoalRecords.data() + kLinkGoalRecordSize;
    const auto i32 = [r](std::size_t at) {
        int32_t v = 0;
        std::memcpy(&v, r + at, 4);
        return v;
    };
    const auto i64 = [r](std::size_t at) {
        int64_t v = 0;
        std::memcpy(&v, r + at, 8);
        return v;
    };
    EXPECT_EQ(r[0], 1);
    // The eight 32-bit fields sit every 4 bytes from 4 to 32, and the five 64-bit amounts every 8
    // bytes from 40 to 72. Saved blocks hold this layout, so moving a field would misread older
    // saves.
    EXPECT_EQ((std::vector<int32_t>{i32(4), i32(8), i32(12), i32(16), i32(20), i32(24), i32(28), i32(32)}),
        (std::vector<int32_t>{2, 3, 1, 2010, 4, 5, 2, 128}));
    EXPECT_EQ((std::vector<int64_t>{i64(40), i64(48), i64(56), i64(64), i64(72)}),
        (std::vector<int64_t>{10, 11, 12, 13, 46}));
    EXPECT_EQ(ReadEdgeLinkQuote(1), q);
    // The first record is untouched; numbers outside 0 and 1 read empty.
    EXPECT_EQ(ReadEdgeLinkQuote(0), EdgeLinkQuoteRecord{});
    EXPECT_EQ(ReadEdgeLinkQuote(2), EdgeLinkQuoteRecord{});
}

} // namespace
