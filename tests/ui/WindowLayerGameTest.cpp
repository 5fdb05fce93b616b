// The window layer in a running game: the new-year notice slides up in the
// notice window with its sound and holds the clock until it is closed, and
// the main bar's key (the scripted keyboard) hides and shows the main bar.
#include "app/GameFixture.h"

#include "platform/input/Input.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sound/GameSound.h"
#include "ui/KeyCodes.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

KV_THREADED_SUITE(WindowLayerGameTest);

namespace {

// Every frame lasts 16 ms, however long the sanitized build takes for it.
class SteadyFrames final : public ClockTimer {
public:
    uint32_t Milliseconds() override { return now_ += 16; }

private:
    uint32_t now_ = 1;
};

class WindowLayerGameTest : public kvtest::TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        savedCalendar_ = GameCalendar;
        SetClockTimer(&timer_);
        RunFrame(app_->gameState); // a frame of the title menu
    }
    void TearDown() override {
        SetClockTimer(nullptr);
        input::ResetScript();
        GameCalendar = savedCalendar_;
        ResetOptionTable();
        TitleFixture::TearDown();
    }
    void StartGame() {
        StartGameSession();
        GameInfo.gameRunning = 1;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
    }
    GameCalendarRecord savedCalendar_;
    SteadyFrames timer_;
};

TEST_F(WindowLayerGameTest, TheNewYearNoticeSlidesUpAndHoldsTheClock) {
    Option(OptionId::CalendarNotices).value = 1;
    Option(OptionId::WindowAnimation).value = 1;
    GameCalendar.year = 2010;
    GameCalendar.month = 12;
    GameCalendar.day = 31;
    GameCalendar.hour = 23;
    GameCalendar.minute = 59;
    SetGameTimeFromCalendar();
    ASSERT_NO_FATAL_FAILURE(StartGame());
    PlayState.fixedStep = 120'000; // two game minutes: the catch-up stops at midnight
    RunFrame(app_->gameState);
    EXPECT_EQ(GameCalendar.year, 2011);
    EXPECT_EQ(GameCalendar.hour, 0);
    EXPECT_EQ(GameCalendar.minute, 0);
    ASSERT_EQ(IsWindowOpen(WindowNotice), 1);
    EXPECT_EQ(PlayState.noticeHold, 1);
    EXPECT_EQ(NoticeQueue.display[kShownNoticeGroup], int(notice::kNewYear.group));
    EXPECT_EQ(NoticeQueue.display[kShownNoticeIndex], notice::kNewYear.index);
    if (CGameSound* sound = SingletonTable.gameSound) {
        EXPECT_EQ(sound->systemPlayer.Last().soundId, 3);
        EXPECT_FLOAT_EQ(sound->systemPlayer.Last().volume, 0.2f);
    }

    const WindowRecord& w = WindowTable[WindowNotice];
    int previous = w.slideY;
    EXPECT_GT(previous, 0) << "it starts below its place";
    const int64_t held = PlayState.gameTime;
    for (int frame = 0; frame < 5; ++frame) {
        RunFrame(app_->gameState);
        EXPECT_LT(w.slideY, previous) << "it slides up, frame " << frame;
        previous = w.slideY;
    }
    EXPECT_EQ(PlayState.gameTime, held) << "the clock stands";
    EXPECT_EQ(IsWindowOpen(WindowNotice), 1) << "it stays until closed";

    CloseWindow(SingletonTable.windowLayer, WindowNotice);
    EXPECT_EQ(PlayState.noticeHold, 0);
}

TEST_F(WindowLayerGameTest, TheSpaceKeyHidesAndShowsTheMainBar) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_EQ(IsWindowOpen(WindowMainBar), 1) << "the title menu showed it";
    for (int expected : {0, 1}) {
        input::ScriptKey(key::kSpace, true);
        RunFrame(app_->gameState);
        input::ScriptKey(key::kSpace, false);
        RunFrame(app_->gameState);
        EXPECT_EQ(IsWindowOpen(WindowMainBar), expected);
    }
}

} // namespace
