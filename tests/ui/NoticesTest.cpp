// The notices: the filter of a raise (the table's enabled flag and kind,
// the notices option, the hold, once-a-run and cooldown notices), one
// waiting notice at a time, the frame that shows it in the notice window,
// the notice that holds the game until clicked, and the message queue.
#include "WindowLayerFixture.h"

#include <string>

#include "text/LanguageText.h"
#include "ui/CommandDispatch.h"
#include "ui/MainBarCommands.h"
#include "ui/WindowOpen.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/MessageWindows.h"
#include "ui/FamiliesFixture.h"

namespace {

using kvtest::WindowLayerFixture;

// Most tests raise notices into NoticeQueue, run frames by hand and read the shared tables
// (WindowTable, PlayState, NoticeMarks) afterwards. A raise only fills the queue; the window opens
// in a later Frame(), so checks on the queue come before that call and checks on the window after
// it.
class NoticesTest : public WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SetOption(OptionId::Notices, 1);
        // Without a running game a raised notice stays queued and its window never opens, so the
        // tests that expect the window need this set.
        GameInfo.gameRunning = 1;
    }
    // Looks at slot 0 alone, since one notice waits at a time. False means either that nothing
    // waits or that a different notice does.
    static bool Queued(NoticeId id) {
        const NoticeSlot& s = NoticeQueue.slots[0];
        return s.used == 1 && s.group == int(id.group) && s.index == id.index;
    }
    void Frame() { UpdateWindowLayer(&layer); }
};

// Each case sets the notices option and the hold, raises one notice and checks whether it reached
// the queue. Kind 3 entries pass with the option off, but the hold stops even those: kMarkedDay is
// queued with option 0 and hold 0, and dropped with option 1 and hold 1.
TEST_F(NoticesTest, TheRaiseFiltersByTheTableTheOptionAndTheHold) {
    struct Case {
        NoticeId id;
        int noticesOption;
        int hold;
        bool queued;
    };
    const Case cases[] = {
        {{NoticeGroup::Accounts, 3}, 1, 0, true}, {{NoticeGroup::Accounts, 25}, 1, 0, false}, // disabled entry
        {{NoticeGroup::Trains, 18}, 1, 0, false},  // past the group's enabled entries
        {{NoticeGroup::Accounts, 3}, 0, 0, false}, // notices off
        {notice::kMoneyGoalReached, 0, 0, true},   // kind 3: shown while notices are off
        {notice::kNewYear, 0, 0, true}, {notice::kMarkedDay, 0, 0, true},
        {notice::kMarkedDay, 1, 1, false}, // a held notice drops every raise
    };
    for (const Case& c : cases) {
        // Empties the slot first, so a notice left by the previous case can't be taken for this
        // one.
        ClearNotices();
        SetOption(OptionId::Notices, c.noticesOption);
        PlayState.noticeHold = c.hold;
        RaiseNotice(c.id, 7000);
        EXPECT_EQ(Queued(c.id), c.queued) << int(c.id.group) << "." << c.id.index;
    }
}

TEST_F(NoticesTest, AOnceNoticeComesOnceAndACooldownNoticeAfterItsCooldown) {
    const NoticeId once{NoticeGroup::Stocks, 10};
    RaiseNotice(once, 7000);
    EXPECT_TRUE(Queued(once));
    // Clearing empties the queue but leaves the once-a-run and cooldown marks, so the refusal
    // below comes from the mark and not from a full slot.
    ClearNotices();
    RaiseNotice(once, 7000);
    EXPECT_FALSE(Queued(once));

    RaiseNotice(notice::kTrainsStopped, 7000);
    EXPECT_TRUE(Queued(notice::kTrainsStopped));
    ClearNotices();
    PlayState.realFrameMs = 3000;
    // The cooldown falls by realFrameMs on each call: three calls of 3000 take 9000 off 10000,
    // which leaves 1000 and still blocks the raise.
    for (int frame = 0; frame < 3; ++frame) DecayNoticeCooldowns();
    RaiseNotice(notice::kTrainsStopped, 7000);
    EXPECT_FALSE(Queued(notice::kTrainsStopped)) << "1,000 ms of the cooldown left";
    DecayNoticeCooldowns();
    // The fourth call takes 3000 from the remaining 1000 and must stop at 0, not go to -2000.
    // Marks lie 40 to a group, so group 7, index 10 is entry 290.
    EXPECT_EQ(NoticeMarks[7 * 40 + 10], 0) << "decays to exactly 0";
    RaiseNotice(notice::kTrainsStopped, 7000);
    EXPECT_TRUE(Queued(notice::kTrainsStopped));
}

// The second raise overwrites slot 0 instead of moving on to slot 1, so the first notice is lost
// and never shown.
TEST_F(NoticesTest, TwoNoticesInOneFrameShowTheSecond) {
    RaiseNotice(notice::kProfitTaxDue, 7000);
    RaiseNotice(notice::kDividendsPaid, 5000);
    EXPECT_TRUE(Queued(notice::kDividendsPaid));
    EXPECT_EQ(NoticeQueue.slots[1].used, 0);
    Frame();
    const WindowRecord& w = WindowTable[WindowNotice];
    EXPECT_EQ(w.open, 1);
    // The time comes from the second raise, and the opening frame already counts against it: 5000
    // - 16 = 4984.
    EXPECT_EQ(w.autoCloseMs, 5000 - 16); // drawn once this frame
    EXPECT_EQ(NoticeQueue.display[kShownNoticeGroup], int(NoticeGroup::Stocks));
    EXPECT_EQ(NoticeQueue.display[kShownNoticeIndex], 1);
    // Showing a notice moves it from the slot to the display record, which frees the slot for the
    // next raise.
    EXPECT_EQ(NoticeQueue.slots[0].used, 0);
    ASSERT_EQ(fake.sounds.size(), 1u);
    EXPECT_EQ(fake.sounds[0].first, 3);
    EXPECT_FLOAT_EQ(fake.sounds[0].second, 0.2f);
    EXPECT_EQ(PlayState.noticeHold, 0);
}

TEST_F(NoticesTest, TheNoticeSlidesUpFromBelowTheClient) {
    SetOption(OptionId::WindowAnimation, 1);
    RaiseNotice(notice::kPaymentsMade, 7000);
    Frame();
    bool found = false;
    for (const kvtest::DrawnWindow& d : fake.drawn)
        if (d.id == WindowNotice) {
            found = true;
            // 960 × 0.76 is 729.6, cut to 729, so the first frame draws the window at 1514, below
            // the 960 high client.
            EXPECT_EQ(d.y, 785 + 729); // kept on the screen (960 − 175), plus 960 × 0.76
        }
    EXPECT_TRUE(found);
}

// Replacing takes two frames: the first closes the window and leaves the newer notice queued, the
// second opens it again with that notice.
TEST_F(NoticesTest, ANewerNoticeReplacesOneOnDisplayOnTheNextFrame) {
    RaiseNotice(notice::kPaymentsMade, 7000);
    Frame();
    RaiseNotice(notice::kProfitTaxPaid, 7000);
    Frame(); // the notice on display gives way
    EXPECT_EQ(IsWindowOpen(WindowNotice), 0);
    EXPECT_TRUE(Queued(notice::kProfitTaxPaid));
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowNotice), 1);
    EXPECT_EQ(NoticeQueue.display[kShownNoticeIndex], notice::kProfitTaxPaid.index);
}

TEST_F(NoticesTest, ANoticeOfValueZeroHoldsUntilClicked) {
    // A timed notice leaves noticeHold at 0; this value sets it to 1 and gives autoCloseMs 0, so
    // no countdown closes the window.
    RaiseNotice(notice::kNewYear, kNoticeUntilClosed);
    Frame();
    ASSERT_EQ(IsWindowOpen(WindowNotice), 1);
    EXPECT_EQ(PlayState.noticeHold, 1);
    EXPECT_EQ(WindowTable[WindowNotice].autoCloseMs, 0);

    RaiseNotice(notice::kPaymentsMade, 7000);
    EXPECT_EQ(NoticeQueue.slots[0].used, 0) << "dropped while held";
    // The banner asked for here is put off, not dropped: it opens in the last frame, once the hold
    // has ended.
    BannerNumber = 1;
    fake.command = 500; // a command elsewhere does not dismiss it
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowCashBanner), 0) << "no banner while held";
    EXPECT_EQ(IsWindowOpen(WindowNotice), 1);

    // The clock stands while the notice waits.
    PlayState.speedFactor = 1800;
    PlayState.lastTimestamp = 1;
    const int64_t before = PlayState.gameTime;
    (void)AdvanceGameClock();
    EXPECT_EQ(PlayState.gameTime, before);

    // Closing the window releases the hold at once, before another frame runs.
    Close(WindowNotice);
    EXPECT_EQ(PlayState.noticeHold, 0);
    fake.command = 0;
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowCashBanner), 1);
}

TEST_F(NoticesTest, ACommandDismissesATimedNoticeButItsFrameDoesNot) {
    RaiseNotice(notice::kPaymentsMade, 7000);
    Frame();
    // A command from the notice's own body leaves it open, while 500, which comes from elsewhere,
    // closes it.
    fake.command = NoticeBody;
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowNotice), 1);
    fake.command = 500;
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowNotice), 0);
}

TEST_F(NoticesTest, NoNoticeShowsInTheTitleMenu) {
    GameInfo.gameRunning = 0;
    RaiseNotice(notice::kPaymentsMade, 7000);
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowNotice), 0);
    // Unlike a raise during a hold, this one is kept waiting.
    EXPECT_TRUE(Queued(notice::kPaymentsMade));
}

TEST_F(NoticesTest, AnEleventhMessageDropsTheOldest) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PushMessage(1, i, nullptr), i);
    // PushMessage returns the slot it filled. With all ten in use the rest move down one, so
    // message 10 lands in slot 9 and message 1 becomes the first.
    EXPECT_EQ(PushMessage(1, 10, nullptr), 9);
    EXPECT_EQ(MessageQueue.slots[0].number, 1);
    EXPECT_EQ(MessageQueue.slots[9].number, 10);
    DropOldestMessage();
    EXPECT_EQ(MessageQueue.slots[0].number, 2);
    EXPECT_EQ(MessageQueue.slots[9].used, 0);
    EXPECT_EQ(NoticeWindowOf(2), 142);
    EXPECT_EQ(NoticeWindowOf(1), -1);
}

TEST_F(NoticesTest, TheMessageWindowStaysOnlyOverTheFinanceWindowOrTheCatalogue) {
    SetOption(OptionId::StockDescriptions, 1);
    Open(WindowFinance);
    PushMessage(3, 7, u"a stock");
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowMessage), 1);
    EXPECT_EQ(kvtest::Family<CMessageWindows>().shownMessage.number, 7);
    Close(WindowFinance);
    // Closing the finance window doesn't take the message window with it; the next frame finds it
    // without its owner and closes it.
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowMessage), 0);
}

// A click on a stock's row of the finance window, in buy mode with the
// descriptions option on, shows that stock's description from the language
// texts in the message window on the next frame; in sell mode it does not.
TEST_F(NoticesTest, AStockRowShowsThatStocksDescriptionInTheMessageWindow) {
    constexpr int kFirstStockRow = 1065, kSellMode = 1061;
    // The choices outlive a single test, so they are reset here and again at the end to keep the
    // selection and sell mode from reaching other tests.
    kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
    SetOption(OptionId::StockDescriptions, 1);
    Open(WindowFinance);
    FrontDialog = WindowFinance;
    const int stock = 4;
    // Row controls follow the stock numbers, so stock 4 is control 1065 + 4 = 1069.
    InjectCommand(kFirstStockRow + stock);
    (void)DispatchCommand(&layer);
    Frame();
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.selectedStock, stock);
    EXPECT_EQ(IsWindowOpen(WindowMessage), 1);
    ASSERT_NE(kvtest::Family<CMessageWindows>().shownMessage.text, nullptr);
    EXPECT_NE(std::u16string(kvtest::Family<CMessageWindows>().shownMessage.text), u"");
    EXPECT_EQ(std::u16string(kvtest::Family<CMessageWindows>().shownMessage.text),
        std::u16string(GetStockDescription(stock)));
    // Comparing with the neighbouring stock catches an index that is off by one, and texts that
    // are all alike.
    EXPECT_NE(std::u16string(kvtest::Family<CMessageWindows>().shownMessage.text),
        std::u16string(GetStockDescription(stock + 1)));

    InjectCommand(kSellMode);
    (void)DispatchCommand(&layer);
    // Drops anything still queued, so a used slot 0 after the next click could only come from that
    // click.
    ClearMessageQueue();
    InjectCommand(kFirstStockRow + stock + 1);
    (void)DispatchCommand(&layer);
    EXPECT_EQ(MessageQueue.slots[0].used, 0);
    kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
}

} // namespace
