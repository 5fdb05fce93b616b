// The window layer's start and frame: the start values, the title menu's
// ten windows, the drawing order with the held-back windows, a painter
// failure that ends the frame, the window groups of option 13, the follow
// camera's step, the main bar's key under the modal rule and the station
// name an ended text entry leaves in its station.
#include "WindowLayerFixture.h"

#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "sim/GameSpeed.h"
#include "text/LanguageText.h"
#include "transport/StationList.h"
#include "ui/KeyCodes.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowOpen.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using kvtest::WindowLayerFixture;

// Runs whole frames, which need a game state besides the fake neighbours; the fixture registers
// its own in the singleton table.
class WindowLayerFrameTest : public WindowLayerFixture {
protected:
    // The base SetUp resets the option table, so the window groups can only be switched off after
    // it.
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.gameState = &state_;
        SetOption(OptionId::WindowGroups, 0);
    }
    // The singletons point at objects owned by the fixture or by a test's own scope, so they are
    // cleared before the next test can reach them.
    void TearDown() override {
        SingletonTable.gameState = nullptr;
        SingletonTable.inputDevices = nullptr;
        ResetShortcutKeys();
        WindowLayerFixture::TearDown();
    }
    void Frame() { UpdateWindowLayer(&layer); }
    // Looks through everything drawn since the fake was last replaced, so a window from an earlier
    // frame of the same test counts too.
    bool Drawn(int id) const {
        const std::vector<int> ids = fake.DrawnIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    CGameState state_;
};

TEST_F(WindowLayerFrameTest, TheStartSetsSpeedClockCalendarAndZoom) {
    // Each pass first spoils the values the start must set, so the second pass cannot succeed on
    // what the first one left behind.
    for (const int halfSpeed : {0, 1}) {
        SetOption(OptionId::HalfSpeed, halfSpeed);
        PlayState.pauseFlag = 1;
        PlayState.gameTime = 99;
        PlayState.frameAdvance = 5;
        GameCalendar.year = 2020;
        GameCalendar.hour = 3;
        UiControlTable[kControlZoomSlider].y = 50;
        SetGameSpeedSetting(40);
        UiControlTable[kControlMapWindowZoom].y = 3;
        state_.zoom = 0.7f;
        EXPECT_EQ(InitWindowLayer(&layer), 1);
        EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 10);
        // Half speed halves the factor from 1800 to 900, while the slider stands at 10 in both
        // cases.
        EXPECT_EQ(PlayState.speedFactor, halfSpeed ? 900 : 1800);
        EXPECT_EQ(PlayState.pauseFlag, 0);
        EXPECT_EQ(PlayState.gameTime, 0);
        EXPECT_EQ(PlayState.frameAdvance, 0);
        EXPECT_EQ(GameCalendar.year, 2005);
        EXPECT_EQ(GameCalendar.month, 1);
        EXPECT_EQ(GameCalendar.day, 1);
        EXPECT_EQ(GameCalendar.hour, 7);
        // 1 January 2005 was a Saturday, which is 6 when Sunday counts as 0.
        EXPECT_EQ(GameCalendar.weekday, 6);
        EXPECT_EQ(GameCalendar.holiday, 1);
        EXPECT_EQ(ZoomStep(), 28);
        EXPECT_EQ(ZoomFactor, 1.0f);
        // The start writes the zoom to the game state as well as to ZoomFactor, so step 28 and
        // both factors agree.
        EXPECT_EQ(state_.zoom, 1.0f);
        EXPECT_EQ(UiControlTable[kControlMapWindowZoom].y, 15);
    }
    // The fixture's Reset does not cover the language text.
    ResetLanguageText();
}

TEST_F(WindowLayerFrameTest, TheFrameLaysOutTheClientArea) {
    // The frame takes the main bar's height from its window record, so a changed record shows up
    // in the client area.
    WindowTable[WindowMainBar].height = 48;
    Frame();
    EXPECT_EQ(ClientArea.width, 1280);
    EXPECT_EQ(ClientArea.height, 960);
    EXPECT_EQ(ClientArea.mainBarHeight, 48);
    ASSERT_FALSE(fake.viewports.empty());
    EXPECT_EQ(fake.viewports[0], (gpu::Viewport{0, 0, 1280, 960, 0.0f, 1.0f}));
    for (int id : {1, 3, 1746, 1747, 1748}) {
        EXPECT_EQ(UiControlTable[std::size_t(id)].width, 1280) << id;
        EXPECT_EQ(UiControlTable[std::size_t(id)].height, 960) << id;
    }
    EXPECT_EQ(UiControlTable[0].x, -1920);
    EXPECT_EQ(UiControlTable[0].y, -2400);
    EXPECT_EQ(ClientScreenRect.left, 10);
    EXPECT_EQ(ClientScreenRect.bottom, 980);
}

// The game is not running after Reset, which is what makes this the title menu. The test never
// opens the main bar itself; the frame does.
TEST_F(WindowLayerFrameTest, TheTitleMenuDrawsOnlyItsTenWindows) {
    for (int id : {WindowSystemMenu, WindowCompany, WindowZoom, WindowNotice}) Open(id);
    GuideWindow = 0;
    Frame();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1) << "the title menu shows the main bar";
    for (int id : fake.DrawnIds())
        EXPECT_TRUE(id == WindowScreen || id == WindowMainBar || id == WindowSystemMenu) << id;
    EXPECT_TRUE(Drawn(WindowSystemMenu));
    EXPECT_FALSE(Drawn(WindowCompany));
    EXPECT_EQ(fake.dispatches, 1);
    EXPECT_EQ(fake.viewInputs, 0) << "no map input in the title menu";
}

TEST_F(WindowLayerFrameTest, TheStationWindowWaitsForItsEntryAndTheCaptureDialogComesLast) {
    GameInfo.gameRunning = 1;
    Open(WindowStationTool);
    Open(WindowBuildPalette);
    Open(WindowMovieCapture);
    Open(WindowMainBar); // behind the capture dialog: refused
    // The station window owns the text entry and the fake reports entry 0 instead of −1, so the
    // frame keeps this window out of its drawing while the palette is drawn as usual.
    TextEntryOwner = WindowStationTool;
    fake.textEntry = 0;
    Frame();
    const std::vector<int> ids = fake.DrawnIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), WindowMovieCapture);
    EXPECT_FALSE(Drawn(WindowStationTool));
    EXPECT_TRUE(Drawn(WindowBuildPalette));
    EXPECT_EQ(fake.copies, 1) << "the picture is copied before the windows";
}

// The failure returns before the later windows, the command dispatch and the release of the map
// click. The second frame runs to its end, so the single dispatch counted then is its own.
TEST_F(WindowLayerFrameTest, APainterFailureEndsTheFrame) {
    GameInfo.gameRunning = 1;
    Open(WindowMainBar);
    Open(WindowZoom);
    fake.failingWindow = WindowMainBar;
    SuppressMapClick = 1;
    Frame();
    EXPECT_FALSE(Drawn(WindowZoom));
    EXPECT_EQ(fake.dispatches, 0);
    EXPECT_EQ(SuppressMapClick, 1);
    fake.failingWindow = -1;
    Frame();
    EXPECT_TRUE(Drawn(WindowZoom));
    EXPECT_EQ(fake.dispatches, 1);
    EXPECT_EQ(SuppressMapClick, 0) << "both buttons are up";
}

TEST_F(WindowLayerFrameTest, OptionThirteenStacksTrainWindowsAndPairsTheCharts) {
    GameInfo.gameRunning = 1;
    SetOption(OptionId::WindowGroups, 1);
    // The low client height forces a new column after a few windows: the stack may reach down to
    // 200 − 33 = 167.
    fake.clientHeight = 200;
    WindowTable[WindowFirstTrain].x = 100;
    WindowTable[WindowFirstTrain].y = 100;
    // The gaps between the ids leave no gaps in the stack. From the first window at 100 the next
    // ones stand at 133 and 166; 199 would pass 167, so window 12 starts again at 100, moved right
    // by 208.
    for (int id : {2, 5, 9, 12}) Open(id);
    Frame();
    EXPECT_EQ(WindowTable[5].x, 100);
    EXPECT_EQ(WindowTable[5].y, 133);
    EXPECT_EQ(WindowTable[9].x, 100);
    EXPECT_EQ(WindowTable[9].y, 166);
    EXPECT_EQ(WindowTable[12].x, 308) << "past 200 − 33: a new column one width to the right";
    EXPECT_EQ(WindowTable[12].y, 100);

    struct Case {
        int x, y;
        bool open62;
        int x63, y63;
    };
    // The second chart goes 207 to the right of the first at the same height, or 66 below it at
    // the same x; with the first one closed it takes that window's own place.
    const Case cases[] = {
        {500, 300, true, 707, 300},  // room to the right
        {10, 300, true, 10, 366},    // at the left edge: below
        {500, 300, false, 500, 300}, // a closed panel takes no place
    };
    for (const Case& c : cases) {
        // Reset closes the windows of the previous case and clears the option and the running
        // flag, so these are set again. The client area and the fake's height lie outside Reset
        // and are restored by hand.
        Reset();
        ClientArea = ClientAreaRecord{1280, 960, 0, 0};
        fake.clientHeight = 960;
        SetOption(OptionId::WindowGroups, 1);
        GameInfo.gameRunning = 1;
        WindowTable[WindowChartA].x = c.x;
        WindowTable[WindowChartA].y = c.y;
        if (c.open62) Open(WindowChartA);
        Open(WindowChartB);
        Frame();
        EXPECT_EQ(WindowTable[WindowChartB].x, c.x63) << c.x << " " << c.open62;
        EXPECT_EQ(WindowTable[WindowChartB].y, c.y63) << c.x << " " << c.open62;
    }
}

// A centre at zero takes the target at once. After that each step covers a third of the distance:
// 300 + 300 / 3 = 400. A distance of 1 gives a step of 0, so the centre rests just short of its
// target.
TEST_F(WindowLayerFrameTest, TheFollowCameraMovesAThirdAndJumpsFromZero) {
    int32_t x = 0, y = 0;
    StepFollowCentre(x, y, 300, 600);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 600);
    StepFollowCentre(x, y, 600, 900);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 700);
    StepFollowCentre(x, y, 401, 700);
    EXPECT_EQ(x, 400) << "toward zero";
}

TEST_F(WindowLayerFrameTest, SpaceShowsAndHidesTheMainBarUnderTheModalRule) {
    CInputDevices devices;
    SingletonTable.inputDevices = &devices;
    SetKeypadShortcutKeys();
    // The key is read from the shortcut table, so the test follows the keypad set and not a fixed
    // key code.
    const int space = ShortcutKeyTable[kShortcutMainBar].first.key;
    // The layer sees a press as a change between the previous and the current keys. The old keys
    // are copied before each change, and the second frame sees the release, so every call starts
    // with the key up.
    auto press = [&] {
        devices.previousKeys = devices.keys;
        devices.keys[std::size_t(space)] = 0x80;
        Frame();
        devices.previousKeys = devices.keys;
        devices.keys[std::size_t(space)] = 0;
        Frame();
    };
    // Without a running game the frame would show the main bar by itself and hide the effect of
    // the key.
    GameInfo.gameRunning = 1;
    state_.state = kStateGame;
    press();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
    press();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 0);
    Open(WindowFileList);
    press();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 0) << "refused behind a modal dialog";
    Close(WindowFileList);
    Open(WindowStillCapture);
    press();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 0) << "the key waits while a capture dialog is open";
    Close(WindowStillCapture);
    // The running flag stays 1, so it is the game state alone that stops the key from hiding the
    // bar here.
    state_.state = kStateTitle;
    Open(WindowMainBar);
    press();
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1) << "in the title state the key only shows the bar";
}

// The frame drawn again under a modal box draws what a frame draws, in the
// title menu and in a game, but takes no input and gives no command.
TEST_F(WindowLayerFrameTest, ARedrawDrawsTheFramesWindowsAndTakesNoInput) {
    CInputDevices devices;
    SingletonTable.inputDevices = &devices;
    SetKeypadShortcutKeys();
    const int space = ShortcutKeyTable[kShortcutMainBar].first.key;
    for (const int running : {0, 1}) {
        SCOPED_TRACE(running ? "a game" : "the title menu");
        GameInfo.gameRunning = running;
        state_.state = running ? kStateGame : kStateTitle;
        Open(WindowMainBar);
        Open(WindowSystemMenu);
        // Empties the records in place; the neighbours pointer set in SetUp still points at this
        // object.
        fake = kvtest::FakeLayerNeighbours{};
        Frame();
        const std::vector<int> framed = fake.DrawnIds();
        EXPECT_EQ(fake.dispatches, 1);
        // The map takes input only in a running game, so the count equals the flag.
        EXPECT_EQ(fake.viewInputs, running);
        fake = kvtest::FakeLayerNeighbours{};
        // A complete frame would clear this flag with both buttons up, and would see the key set
        // below as a fresh press. Both staying without effect shows that the redraw skips the
        // input.
        SuppressMapClick = 1;
        devices.keys[std::size_t(space)] = 0x80;
        RedrawWindowLayer(&layer);
        // Released before the next pass, whose ordinary frame would otherwise act on the key.
        devices.keys[std::size_t(space)] = 0;
        EXPECT_EQ(fake.DrawnIds(), framed);
        EXPECT_EQ(fake.dispatches, 0);
        EXPECT_EQ(fake.viewInputs, 0);
        EXPECT_EQ(IsWindowOpen(WindowMainBar), 1) << "the main bar's key waits";
        EXPECT_EQ(SuppressMapClick, 1) << "the map click stays held back";
    }
    // The last pass leaves the flag at 1.
    SuppressMapClick = 0;
}

// The layout ends the suspension and withdraws the transition request, but a pause that was set
// stays in force.
TEST_F(WindowLayerFrameTest, LayingOutTheMainViewEndsTheTitlesSuspension) {
    PlayState.suspended = 1;
    PlayState.pauseFlag = 1;
    SessionTransitionRequest = 1;
    LayoutMainView();
    EXPECT_EQ(PlayState.suspended, 0);
    EXPECT_EQ(PlayState.pauseFlag, 1);
    EXPECT_EQ(SessionTransitionRequest, 0);
    EXPECT_EQ(ClientArea.width, 1280);
}

// When the station name's text entry has ended, the frame puts the whole
// edited field (the units after its end too) into the station window 82
// shows, found by its index; another window's entry, a closed window or no
// shown station leave every station as it was.
TEST_F(WindowLayerFrameTest, AnEndedStationNameEntryGoesIntoTheShownStation) {
    constexpr int kShown = 4;
    struct Case {
        const char* name;
        int lastEntry;
        bool open;
        int shown;
        bool stored;
    };
    const Case cases[] = {
        {"82's entry ended", WindowStationTool, true, kShown, true},
        {"another window's entry", WindowCompany, true, kShown, false},
        {"82 closed", WindowStationTool, false, kShown, false},
        {"no station shown", WindowStationTool, true, -1, false},
    };
    for (const Case& c : cases) {
        // A new list for each case, so every name starts empty and a stored one can only come from
        // this frame.
        const auto stations = std::make_unique<CStationList>();
        SingletonTable.stationList = stations.get();
        // The field is filled with y, then its first 8 units become the seven letters of Harbour
        // and the closing zero. A copy that stopped at the zero would leave unit 8 empty instead
        // of y.
        std::u16string edited(kStationNameUnits, u'y');
        edited.replace(0, 8, u"Harbour", 8);
        std::copy(edited.begin(), edited.end(), kvtest::Family<CStationWindow>().nameEdit.begin());
        kvtest::Family<CStationWindow>().shownStation = c.shown;
        GameInfo.gameRunning = 1;
        if (c.open) Open(WindowStationTool);
        // Set after the window is opened and just before the frame that reads it.
        LastTextEntryWindow = c.lastEntry;
        Frame();
        const StationRecord& station = stations->Records[kShown];
        EXPECT_EQ(std::u16string(station.Name), c.stored ? u"Harbour" : u"") << c.name;
        EXPECT_EQ(station.Name[8], c.stored ? u'y' : u'\0') << c.name << ": the whole field is copied";
        // The edited field ends in y, yet the stored name ends in zero: the last unit is always a
        // terminator, even when the whole field is copied.
        EXPECT_EQ(station.Name[kStationNameUnits - 1], u'\0') << c.name;
        // The record after the shown one stays empty, so the copy keeps to its own station.
        EXPECT_EQ(stations->Records[kShown + 1].Name[0], u'\0') << c.name;
        // The list goes at the end of this pass, so the pointer to it is taken out first. The
        // station window's fields lie outside Reset and are put back separately.
        SingletonTable.stationList = nullptr;
        kvtest::Family<CStationWindow>().ResetState();
        LastTextEntryWindow = 0;
        Reset();
    }
}

} // namespace
