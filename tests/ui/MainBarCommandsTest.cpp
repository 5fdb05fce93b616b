// The main bar's commands through the dispatcher: the game speed, the pause
// rule, the level step and its two pop-ups, the train list button, the
// speed knob under a client area that does not start at the screen's corner.
#include "TestSupport.h"
#include "support/WindowCommandsFixture.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "sim/GameSpeed.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/MessageWindows.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/BannerWindows.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {


class MainBarCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    MainBarCommandsTest() : WindowCommandsFixture("mainbar") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        PlayState = PlayStateRecord{};
        WorkingLevel = 0;
    }
    void TearDown() override {
        PlayState = PlayStateRecord{};
        ClientScreenRect = ScreenRectRecord{};
        WindowCommandsFixture::TearDown();
    }
    // A wheel notch over a control placed at (500, 500): +1 up, -1 down.
    int Wheel(int id, int notch) {
        Place(id, 500, 500, 510, 510);
        SetMouse(505, 505, false, false, notch);
        const int result = DispatchCommand(nullptr);
        SetMouse(505, 505, false, false, 0);
        return result;
    }
    static OptionRecord& Height() { return Option(OptionId::HeightDisplay); }
    static OptionRecord& CutAway() { return Option(OptionId::CutAwayView); }
};

TEST_F(MainBarCommandsTest, TheSpeedFactorFollowsTheSettingAndTheTwoOptions) {
    struct Case {
        int setting;
        int wideScale; // option 15
        int half;      // option 19
        int factor;
    };
    const Case cases[] = {
        {70, 0, 1, 7'200},
        {70, 1, 1, 10'800},
        {59, 0, 1, 5'220},
        {59, 1, 0, 10'620},
        {60, 0, 0, 10'800},
        {90, 1, 0, 43'200},
        {10, 0, 0, 1'800},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Option(OptionId::SpeedScale).value = c.wideScale;
        Option(OptionId::HalfSpeed).value = c.half;
        SetGameSpeedSetting(c.setting);
        ApplyGameSpeed();
        EXPECT_EQ(PlayState.speedFactor, c.factor) << c.setting << " " << c.wideScale << " " << c.half;
    }
}

TEST_F(MainBarCommandsTest, TheResetGivesSettingTenAndUnpauses) {
    for (const auto& [half, factor] : {std::pair{0, 1'800}, std::pair{1, 900}}) {
        Option(OptionId::HalfSpeed).value = half;
        SetGameSpeedSetting(73);
        PlayState.pauseFlag = 1;
        ResetGameSpeed();
        EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 10);
        EXPECT_EQ(PlayState.speedFactor, factor);
        EXPECT_EQ(PlayState.pauseFlag, 0);
    }
}

TEST_F(MainBarCommandsTest, ThePauseRule) {
    struct Case {
        int captureHold, pause, windowPauses, bannerOpen;
        int captureHoldAfter, pauseAfter;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 1}, // the clock hold goes first, the pause stays
        {0, 0, 0, 0, 0, 1},
        {0, 1, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 1}, // a window holds the pause
        {0, 0, 0, 1, 0, 0}, // ignored under a banner
        {1, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PlayState.captureHold = c.captureHold;
        PlayState.pauseFlag = c.pause;
        Option(OptionId::PauseWhileWindowsOpen).value = c.windowPauses;
        Option(OptionId::PauseForTrackAndStationTools).value = c.windowPauses;
        WindowTable[WindowPointsTool].open = c.windowPauses;
        WindowTable[WindowCashBanner].open = c.bannerOpen;
        EXPECT_EQ(Command(MainBarPauseClock), MainBarPauseClock);
        EXPECT_EQ(PlayState.captureHold, c.captureHoldAfter);
        EXPECT_EQ(PlayState.pauseFlag, c.pauseAfter);
    }
}

TEST_F(MainBarCommandsTest, TheWheelOverTheSpeedControlStepsAndUnpauses) {
    UiControlRecord& speed = UiControlTable[kControlSpeedSlider];
    speed.x = 0;
    PlayState.pauseFlag = 1;
    Wheel(kControlSpeedSlider, 1); // up: towards slower, kept at 0
    EXPECT_EQ(speed.x, 0);
    EXPECT_EQ(PlayState.pauseFlag, 0);
    Wheel(kControlSpeedSlider, -1);
    Wheel(MainBarPauseClock, -1);
    EXPECT_EQ(speed.x, 2);
    // A window that holds the pause keeps it.
    PlayState.pauseFlag = 1;
    Option(OptionId::PauseWhileWindowsOpen).value = 1;
    Option(OptionId::PauseForTrackAndStationTools).value = 1;
    WindowTable[WindowPointsTool].open = 1;
    Wheel(kControlSpeedSlider, -1);
    EXPECT_EQ(speed.x, 3);
    EXPECT_EQ(GameSpeedSetting(), 3);
    EXPECT_EQ(PlayState.pauseFlag, 1);
}

TEST_F(MainBarCommandsTest, ClampWorkingLevel) {
    struct Case {
        int heightDisplay, shownLevel, level, result;
    };
    const Case cases[] = {
        {0, 0, 1, 2}, {0, 0, 2, 2}, {0, 0, 7, 7}, {0, 0, 12, 11}, {0, 0, -3, 2}, {1, 5, 9, 5}, {1, 11, 2, 11},
        {1, 0, 7, 0}, // the shown level, even below 2
    };
    for (const Case& c : cases) {
        Height().value = c.heightDisplay;
        Height().level = c.shownLevel;
        EXPECT_EQ(ClampWorkingLevel(c.level), c.result) << c.heightDisplay << " " << c.level;
    }
}

TEST_F(MainBarCommandsTest, TheLevelStepOverTheMap) {
    struct Case {
        const char* what;
        int heightDisplay, shownLevel, front, workingLevel, notch;
        int shownAfter, workingAfter;
    };
    const Case cases[] = {
        // Height display on: its level steps (up = +1), clamped to 0..11;
        // outside a palette the working level follows it.
        {"on, map", 1, 4, 0, 9, 1, 5, 5},
        {"on, map, down", 1, 0, 0, 9, -1, 0, 0},
        {"on, map, top", 1, 11, 0, 3, 1, 11, 11},
        {"on, train list", 1, 4, WindowTrainList, 9, 1, 5, 9},
        // Height display off: the working level steps only in a palette.
        {"off, map", 0, 4, 0, 9, 1, 4, 9},
        {"off, train list", 0, 4, WindowTrainList, 9, 1, 4, 10},
        {"off, catalogue, clamped", 0, 4, WindowVehicleCatalogue, 11, 1, 4, 11},
        {"off, catalogue, low", 0, 4, WindowVehicleCatalogue, 2, -1, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowTable[WindowTrainList].open = WindowTable[WindowVehicleCatalogue].open = 0;
        FrontDialog = 0;
        if (c.front != 0) Open(c.front);
        Height().value = c.heightDisplay;
        Height().level = c.shownLevel;
        WorkingLevel = c.workingLevel;
        Wheel(kControlMapSurface, c.notch);
        EXPECT_EQ(Height().level, c.shownAfter);
        EXPECT_EQ(WorkingLevel, c.workingAfter);
    }
}

TEST_F(MainBarCommandsTest, TheLevelStepWaitsWhileItsPopupIsOpen) {
    Height().value = 1;
    Height().level = 4;
    WindowTable[WindowHeightLevelList].open = 1;
    EXPECT_TRUE(StepWorkingLevel(nullptr, 1));
    EXPECT_EQ(Height().level, 4);
}

TEST_F(MainBarCommandsTest, ARightPressOnTheHeightButtonOpensItsPopupBelowIt) {
    Height().value = 0;
    Place(MainBarHeightDisplayButton, 300, 10, 336, 41);
    WindowTable[WindowHeightLevelList].width = 39;
    EXPECT_EQ(Command(-MainBarHeightDisplayButton), 0);
    EXPECT_EQ(Height().value, 1);
    EXPECT_EQ(WindowTable[WindowHeightLevelList].open, 1);
    EXPECT_EQ(WindowTable[WindowHeightLevelList].x, 336 - 13);
    EXPECT_EQ(WindowTable[WindowHeightLevelList].y, 41);
    // The opener's left click switches the display off; the pop-up stays.
    EXPECT_EQ(Command(MainBarHeightDisplayButton), MainBarHeightDisplayButton);
    EXPECT_EQ(Height().value, 0);
    EXPECT_EQ(WindowTable[WindowHeightLevelList].open, 1);
}

TEST_F(MainBarCommandsTest, TheHeightPopupsRows) {
    struct Case {
        int row, levelAfter;
    };
    // The top row is level 11; the thirteenth row only closes.
    const Case cases[] = {{1522, 11}, {1533, 0}, {1528, 5}, {1534, 7}};
    for (const Case& c : cases) {
        Height().value = 1;
        Height().level = 7;
        Open(WindowHeightLevelList);
        ASSERT_EQ(FrontDialog, WindowHeightLevelList);
        Command(c.row);
        EXPECT_EQ(Height().level, c.levelAfter) << c.row;
        EXPECT_EQ(WindowTable[WindowHeightLevelList].open, 0) << c.row;
    }
}

TEST_F(MainBarCommandsTest, ThePopupsWheels) {
    // 124: up +1, clamped; 125: up -1, wrapping 1..3. The dispatch ends.
    Height().value = 1;
    Height().level = 10;
    Open(WindowHeightLevelList);
    EXPECT_EQ(Wheel(1522, 1), 0);
    EXPECT_EQ(Height().level, 11);
    Wheel(1522, 1);
    EXPECT_EQ(Height().level, 11);
    Wheel(1522, -1);
    EXPECT_EQ(Height().level, 10);
    EXPECT_EQ(WindowTable[WindowHeightLevelList].open, 1);
    (void)CloseWindow(nullptr, WindowHeightLevelList);

    CutAway().value = 1;
    CutAway().level = 1;
    Open(WindowCutAwayList);
    Wheel(1535, 1);
    EXPECT_EQ(CutAway().level, 3);
    Wheel(1535, -1);
    EXPECT_EQ(CutAway().level, 1);
    Wheel(1535, -1);
    EXPECT_EQ(CutAway().level, 2);
    Command(1537);
    EXPECT_EQ(CutAway().level, 3);
    EXPECT_EQ(WindowTable[WindowCutAwayList].open, 0);
}

TEST_F(MainBarCommandsTest, TheCutAwayButtonsWrap) {
    CutAway().value = 1;
    CutAway().level = 3;
    Command(192);
    EXPECT_EQ(CutAway().level, 1);
    Command(193);
    EXPECT_EQ(CutAway().level, 3);
    CutAway().value = 0;
    Command(193);
    EXPECT_EQ(CutAway().level, 3);
}

TEST_F(MainBarCommandsTest, TheTrainListButtonClosesTheCatalogueFirst) {
    EXPECT_EQ(Command(MainBarTrainListButton), MainBarTrainListButton);
    EXPECT_EQ(WindowTable[WindowTrainList].open, 1);
    Open(WindowVehicleCatalogue);
    BringWindowToFront(WindowTrainList);
    ASSERT_EQ(TopMainBarDialog, WindowTrainList);
    Command(MainBarTrainListButton);
    EXPECT_EQ(WindowTable[WindowVehicleCatalogue].open, 0);
    EXPECT_EQ(WindowTable[WindowTrainList].open, 0);
}

TEST_F(MainBarCommandsTest, TheMenuButtonsToggleTheirDialogs) {
    Command(MainBarGameMenuButton);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    Command(172);
    EXPECT_EQ(WindowTable[WindowBuildPalette].open, 1);
    Command(176);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 1);
    ASSERT_EQ(TopMainBarDialog, WindowSystemMenu);
    Command(176);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 0);
}

TEST_F(MainBarCommandsTest, TheBannersAndNoticeWindowsClose) {
    for (int id : {1746, -1746, 1747, -1748}) {
        kvtest::Family<CBannerWindows>().skipRequest = 0;
        Command(id);
        EXPECT_EQ(kvtest::Family<CBannerWindows>().skipRequest, 1) << id;
    }
    kvtest::Family<CBannerWindows>().skipRequest = 0;
    WindowTable[WindowMessage].open = 1;
    Command(-1734);
    EXPECT_EQ(WindowTable[WindowMessage].open, 0);
    WindowTable[WindowNotice].open = 1;
    Command(1741);
    EXPECT_EQ(WindowTable[WindowNotice].open, 0);
}

// The message and notice windows close by their close button or a right
// press on their body; a left press on the body (the start of a drag)
// closes neither, and each button closes its own window only.
TEST_F(MainBarCommandsTest, TheAdvisersWindowsCloseByTheirCloseButtonOrARightPressOnTheBody) {
    struct Case {
        int command;
        int window;
        int openAfter;
    };
    const Case cases[] = {
        {MessageClose, WindowMessage, 0},
        {-MessageBody, WindowMessage, 0},
        {MessageBody, WindowMessage, 1},
        {NoticeClose, WindowNotice, 0},
        {-NoticeBody, WindowNotice, 0},
        {NoticeBody, WindowNotice, 1},
        {NoticeClose, WindowMessage, 1}, // each closes its own window only
        {MessageClose, WindowNotice, 1},
    };
    for (const Case& c : cases) {
        WindowTable[WindowMessage].open = WindowTable[WindowNotice].open = 1;
        Command(c.command);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].open, c.openAfter) << c.command << " " << c.window;
    }
}

// The knob's rectangle is kept in client pixels and the pointer in screen
// pixels: a press where the knob is drawn hits it once the client area's
// origin is added, and a drag moves the setting and with it the factor.
// Without the origin (the client's pixels taken as the screen's) the press
// lands above the knob, in the clock panel.
TEST_F(MainBarCommandsTest, TheSpeedKnobIsHitAtItsScreenPosition) {
    ClientScreenRect = ScreenRectRecord{8, 31, 8 + 1'264, 31 + 761};
    Place(MainBarPauseClock, 1'087, 0, 1'263, 47);
    Place(kControlSpeedSlider, 1'102, 32, 1'121, 43);
    UiControlTable[kControlSpeedSlider].x = 10;
    SetMouse(1'106, 38, true, false, 0);
    EXPECT_EQ(HitTestControls(nullptr), MainBarPauseClock);
    SetMouse(1'106, 38, false, false, 0);
    (void)HitTestControls(nullptr);

    SetMouse(1'106 + 8, 38 + 31, true, false, 0);
    EXPECT_EQ(HitTestControls(nullptr), kControlSpeedSlider);
    SetMouse(1'146 + 8, 38 + 31, true, false, 0);
    (void)HitTestControls(nullptr);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 50);
    ApplyGameSpeed();
    EXPECT_EQ(PlayState.speedFactor, 50 * 180);
}

} // namespace
