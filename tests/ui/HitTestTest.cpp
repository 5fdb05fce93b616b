// The hit test: which drawn control a press, release, right press or wheel
// turn operates, the auto-repeat of a held button, and the drags the layer
// runs by itself.
#include "platform/input/Input.h"
#include "sim/GameSpeed.h"
#include "ui/ListRows.h"
#include "ui/PointerFixture.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/CaptureWindow.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/TrainListWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class HitTestTest : public kvtest::PointerFixture {
protected:
    // One frame of input and its hit test.
    int Frame(int x, int y, bool left = false, bool right = false, int wheel = 0) {
        SetMouse(x, y, left, right, wheel);
        return HitTestControls(nullptr);
    }
    // Opens the owner of control at (100, 100) with the control drawn over
    // (100, 100)-(300, 120), and presses the left button on it; the owner.
    int PressOnControl(int control) {
        const int owner = UiControlTable[std::size_t(control)].owner;
        Open(owner);
        SetWindowPosition(owner, 100, 100);
        Place(control, 100, 100, 300, 120);
        Frame(150, 110);
        Frame(150, 110, true);
        return owner;
    }
    // Holds the button 10 pixels to the right (past the threshold); the
    // owner's x after the frame.
    int HoldTenPixelsRight(int owner) {
        Frame(160, 110, true);
        int x = 0, y = 0;
        GetWindowPosition(owner, x, y);
        return x;
    }
};

// Two windows over each other; the main bar's own strip stays out of the
// way (its controls are not drawn).
TEST_F(HitTestTest, TheTopmostDrawnControlUnderThePointerIsOperated) {
    const int a = WindowTable[WindowCompany].firstControl + 1;
    const int a2 = a + 1;
    const int b = WindowTable[WindowSystemMenu].firstControl + 1;
    Open(WindowCompany);
    Open(WindowSystemMenu); // in front of the company window
    Place(a, 0, 0, 99, 99);
    Place(a2, 50, 50, 60, 60); // a higher id of the same window, inside a
    Place(b, 80, 80, 120, 120);
    ClientScreenRect = {10, 20, 1290, 980}; // the client's screen origin
    struct Case {
        int x, y;
        int expected;
    };
    const Case cases[] = {
        {10, 20, a},   // the top left corner, with the client origin
        {9, 20, 0},    // one pixel left of it
        {109, 119, b}, // the overlap goes to the window in front
        {65, 75, a2},  // within one window the higher id
        {71, 70, a},   // just right of a2
        {130, 140, b}, // b's bottom right edge counts
        {131, 140, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Frame(c.x, c.y);
        EXPECT_EQ(Frame(c.x, c.y, true), c.expected); // the press
        Frame(c.x, c.y);                              // the release
        EXPECT_EQ(PointerState.hovered, c.expected);
    }
}

TEST_F(HitTestTest, PagesDrawnMarksTheMainBarAndTheButtons) {
    const int c = WindowTable[WindowCompany].firstControl + 1;
    Open(WindowCompany);
    Place(c, 100, 100, 150, 150);
    // Right press: minus the id; wheel: the id with the wheel key.
    EXPECT_EQ(Frame(120, 120, false, true), -c);
    EXPECT_EQ(Frame(120, 120), 0);
    EXPECT_EQ(Frame(120, 120, false, false, 120), c);
    EXPECT_EQ(PointerState.wheelKey, kWheelForward);
    EXPECT_EQ(Frame(120, 120, false, false, -120), c);
    EXPECT_EQ(PointerState.wheelKey, kWheelBackward);
    // A control on another page than the window shows is never hit.
    UiControlTable[std::size_t(c)].page = 3;
    WindowTable[WindowCompany].page = 0;
    EXPECT_EQ(Frame(120, 120, false, true), 0);
    WindowTable[WindowCompany].page = 2;
    EXPECT_EQ(Frame(120, 120), 0);
    EXPECT_EQ(Frame(120, 120, false, true), -c);
    // Not drawn (stale or clipped away): skipped.
    UiControlTable[std::size_t(c)].drawn = 0;
    EXPECT_EQ(Frame(120, 120), 0);
    EXPECT_EQ(Frame(120, 120, false, true), 0);
    UiControlTable[std::size_t(c)].drawn = 1;
    // With the main bar hidden only windows 0 and 143 to 148 are reached.
    WindowTable[WindowMainBar].open = 0;
    EXPECT_EQ(Frame(120, 120), 0);
    EXPECT_EQ(Frame(120, 120, false, true), 0);
    const int top = WindowTable[WindowLabelPanel].firstControl;
    Open(WindowLabelPanel);
    Place(top, 100, 100, 150, 150);
    EXPECT_EQ(Frame(120, 120), 0);
    EXPECT_EQ(Frame(120, 120, false, true), -top);
}

TEST_F(HitTestTest, AControlThatFiresOnReleaseGivesItsIdOnTheRelease) {
    const int c = WindowTable[WindowCompany].firstControl + 1;
    Open(WindowCompany);
    Place(c, 100, 100, 150, 150);
    UiControlTable[std::size_t(c)].fireOnRelease = 1;
    EXPECT_EQ(Frame(120, 120, true), 0);
    EXPECT_EQ(Frame(120, 120, true), 0);
    EXPECT_EQ(Frame(120, 120), c);
    UiControlTable[std::size_t(c)].fireOnRelease = 0;
    EXPECT_EQ(Frame(120, 120, true), c);
    EXPECT_EQ(Frame(120, 120), 0);
}

// A click whose press and release both fall between two frames, read
// through the devices as the frame reads them: the press frame gives a
// control that fires on the press, and the frame after it, the release,
// gives a control that fires on the release.
TEST_F(HitTestTest, AClickShorterThanAFrameIsAPressThenARelease) {
    const int c = WindowTable[WindowCompany].firstControl + 1;
    Open(WindowCompany);
    Place(c, 100, 100, 150, 150);
    input::ResetScript();
    ASSERT_EQ(devices.Create(nullptr, nullptr), 1);
    input::ScriptCursor({120, 120});
    const auto frame = [&] {
        devices.Poll();
        return HitTestControls(nullptr);
    };
    const auto quickClick = [&] {
        input::ScriptMouseButton(CInputDevices::kButtonLeft, true);
        input::ScriptMouseButton(CInputDevices::kButtonLeft, false);
        return frame();
    };
    struct Case {
        int fireOnRelease;
        int pressFrame, releaseFrame;
    };
    const Case cases[] = {{0, c, 0}, {1, 0, c}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fireOnRelease);
        UiControlTable[std::size_t(c)].fireOnRelease = k.fireOnRelease;
        EXPECT_EQ(frame(), 0);
        EXPECT_EQ(quickClick(), k.pressFrame);
        EXPECT_EQ(PointerState.left, kButtonPressed);
        EXPECT_EQ(frame(), k.releaseFrame);
        EXPECT_EQ(PointerState.left, kButtonReleased);
        EXPECT_EQ(frame(), 0);
    }
    devices.Release();
    input::ResetScript();
}

// A list arrow held down: the press frame, after 500 ms, then every 50 ms.
TEST_F(HitTestTest, AHeldRepeatingControlFiresAtTheRepeatTimes) {
    const int c = WindowTable[WindowCompany].firstControl + 1;
    Open(WindowCompany);
    Place(c, 100, 100, 150, 150);
    UiControlTable[std::size_t(c)].keyFlags |= kKeyMouseRepeat;
    PlayState.realFrameMs = 10;
    std::vector<int> firedAt;
    for (int frame = 0; frame <= 60; ++frame)
        if (Frame(120, 120, true) == c) firedAt.push_back(frame * 10);
    EXPECT_EQ(firedAt, (std::vector<int>{0, 500, 550, 600}));
}

TEST_F(HitTestTest, UnderAModalDialogOnlyItsLauncherIsRaised) {
    struct Case {
        int front;
        int control;
        int launcher;
    };
    const Case cases[] = {
        {95, 833, 1},
        {96, 735, 1},
        {97, 736, 1},
        {98, 737, 1},
        {99, 730, 1},
        {100, 1226, 1},
        {103, 1227, 1},
        {95, 735, 0},
        {96, 736, 0},
        {0, 833, 0},
    };
    Frame(0, 0);
    Frame(0, 0, true); // the left button went down this frame
    for (const Case& c : cases) {
        FrontDialog = c.front;
        EXPECT_EQ(IsLauncherOfFrontDialog(c.control), c.launcher) << c.front << " " << c.control;
    }
    Frame(0, 0, true); // held: no launcher any more
    FrontDialog = 95;
    EXPECT_EQ(IsLauncherOfFrontDialog(833), 0);
}

// The thumb of every list is captured when pressed and dragged at once,
// with no threshold; its track is not a thumb.
TEST_F(HitTestTest, EveryListsThumbIsCapturedAtOnceWhenPressed) {
    for (int k = 0; k < kListCount; ++k) {
        const ListScrollBar& bar = ListScrollBarOf(ListId(k));
        SCOPED_TRACE(bar.thumb);
        for (const int control : {bar.thumb, bar.Track()}) {
            Reset();
            Open(WindowMainBar);
            const int page = UiControlTable[std::size_t(control)].page;
            WindowTable[std::size_t(bar.window)].page = page == 0 ? 0 : page - 1;
            (void)PressOnControl(control);
            EXPECT_EQ(DragState.capturedControl == control && DragState.dragActive == 1, control == bar.thumb)
                << control;
        }
    }
}

// A drag held while a modal dialog other than its window is in front goes
// on only for frame controls (the points window's and zoom pad's bodies),
// the map window's grip, and the reserved editors under the timetable
// template and dialogs 117 and 118.
TEST_F(HitTestTest, UnderAModalDialogOnlySomeHeldDragsGoOn) {
    // Window 70's first list row (after its body, icon, help and close).
    const int reservedRow = WindowTable[WindowReserved70].firstControl + 4;
    struct Case {
        int control;
        int front;
        bool goesOn;
    };
    const Case cases[] = {
        {StationInfoFirstPart, WindowReserved118, true},
        {StationInfoFirstPart, WindowTimetableTemplate, true},
        {StationInfoFirstPart, WindowReserved117, false},
        {StationInfoFirstPart, WindowFinance, false},
        {reservedRow, WindowReserved117, true},
        {reservedRow, WindowTimetableTemplate, true},
        {reservedRow, WindowReserved118, false},
        {PointsFirstName, WindowReserved118, false},
        {PointsBody, WindowFinance, true},
        {ZoomBody, WindowFinance, true},
        {MapWindowGrip, WindowFinance, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " under " << c.front);
        Reset();
        Open(WindowMainBar);
        const int owner = PressOnControl(c.control);
        ASSERT_EQ(DragState.capturedControl, c.control);
        FrontDialog = c.front;
        ModalFront = 1;
        int width = 0, height = 0;
        GetWindowSize(owner, width, height);
        const int widthBefore = width;
        const int x = HoldTenPixelsRight(owner);
        GetWindowSize(owner, width, height);
        EXPECT_EQ(x != 100 || width != widthBefore, c.goesOn); // moved or sized
        FrontDialog = 0;
        ModalFront = 0;
        Frame(160, 110);
        Frame(160, 110);
    }
}

// A press on the frame of the train list or the catalogue behind another
// window raises the other of the two first, so that they stay together.
TEST_F(HitTestTest, TheTrainListAndTheCatalogueRiseTogether) {
    const auto position = [](int w) {
        return int(std::find(WindowZOrder.begin(), WindowZOrder.end(), w) - WindowZOrder.begin());
    };
    struct Case {
        int pressed, frame, other;
    };
    const Case cases[] = {
        {WindowTrainList, TrainListBody, WindowVehicleCatalogue},
        {WindowVehicleCatalogue, CatalogueBody, WindowTrainList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        UiControlTable = InitialControlTable(); // the case before placed its frame
        Open(c.pressed);
        Open(c.other);
        Open(WindowCompany); // in front of both
        FrontDialog = WindowCompany;
        Place(c.frame, 100, 100, 300, 300);
        Frame(150, 150);
        Frame(150, 150, true);
        EXPECT_GT(position(c.pressed), position(c.other));
        EXPECT_GT(position(c.other), position(WindowCompany));
        Frame(150, 150);
        Frame(150, 150);
    }
}

TEST_F(HitTestTest, AWindowFrameMovesOnlyPastTheThreshold) {
    constexpr int kFrame = 724; // the game menu's frame
    const int owner = UiControlTable[kFrame].owner;
    Open(owner);
    SetWindowPosition(owner, 100, 100);
    Place(kFrame, 100, 100, 300, 120);
    Frame(150, 110, true);
    EXPECT_EQ(DragState.capturedControl, kFrame);
    Frame(153, 113, true); // 3 pixels: no move
    int x = 0, y = 0;
    GetWindowPosition(owner, x, y);
    EXPECT_EQ(x, 100);
    Frame(155, 110, true); // 5 pixels: the window follows
    GetWindowPosition(owner, x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 100);
    // A release over no control ends the drag all the same.
    Frame(900, 900);
    EXPECT_EQ(DragState.dragActive, 0);
    Frame(900, 900);
    EXPECT_EQ(DragState.capturedControl, 0);
    // The next press starts afresh with the 500 ms repeat armed.
    Frame(150, 110, true);
    EXPECT_EQ(DragState.capturedControl, kFrame);
    EXPECT_EQ(PointerState.repeatTimer, kRepeatDelayMs);
}

// The list windows of the station family move by their bodies, rows and
// cells, with a game running or not; their text field and header strips
// stay put.
TEST_F(HitTestTest, TheStationFamilysListWindowsMoveByTheirPartsWithOrWithoutAGame) {
    struct Case {
        int control;
        bool moves;
    };
    const Case cases[] = {
        {StationInfoBody, true},
        {StationInfoFirstPart, true},
        {StationInfoLastPart, true},
        {StationInfoLastPart + 1, false},
        {PointsBody, true},
        {PointsHeaderStrip, false},
        {PointsFirstName, true},
        {PointsLastRoute, true},
        {StationBody, true},
        {StationHeaderStrip, false},
        {StationNameField, false},
        {StationNameHeader, true},
        {StationFirstRow, true},
        {StationLastGridCell, true},
    };
    for (const bool running : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.control << (running ? " running" : " title"));
            Reset();
            GameInfo.gameRunning = running ? 1 : 0;
            Open(WindowMainBar);
            const int owner = PressOnControl(c.control);
            EXPECT_EQ(HoldTenPixelsRight(owner), c.moves ? 110 : 100);
            Frame(160, 110);
            Frame(160, 110);
        }
    }
}

TEST_F(HitTestTest, TheSpeedSliderSnapsToItsDetentOnlyOnceArmed) {
    UiControlRecord& slider = UiControlTable[kControlSpeedSlider];
    slider.x = 10;
    Place(kControlSpeedSlider, 200, 0, 210, 20);
    Frame(205, 10, true); // grabbed at x 10
    Frame(207, 10, true); // to 12: not armed, it stays
    EXPECT_EQ(slider.x, 12);
    Frame(215, 10, true); // to 20: armed
    EXPECT_EQ(slider.x, 20);
    Frame(207, 10, true); // back to 12: snaps to 10
    EXPECT_EQ(slider.x, 10);
    Frame(300, 10, true); // the slider's range ends at 90
    EXPECT_EQ(slider.x, 90);
    EXPECT_EQ(GameSpeedSetting(), 90); // the clock takes the slider's setting
}

// Resizing by the grip: past the threshold the size follows the pointer,
// clamped first to the minimum and then to the maximum; the body, the grip
// and the help and close buttons follow the size.
TEST_F(HitTestTest, TheResizeGripSizesTheWindowWithinItsLimits) {
    constexpr int kGrip = 274; // the map window's (258 × 200 to 516 × 554)
    const int owner = UiControlTable[kGrip].owner;
    Open(owner);
    SetWindowSize(owner, 300, 250);
    Place(kGrip, 500, 400, 520, 420);
    struct Case {
        int x, y;
        int width, height;
    };
    const Case cases[] = {
        {513, 413, 300, 250}, // 3 pixels: the drag waits
        {560, 430, 350, 270},
        {900, 900, 516, 554},
        {100, 100, 258, 200},
        {510, 690, 300, 530},
    };
    Frame(510, 410, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Frame(c.x, c.y, true);
        int width = 0, height = 0;
        GetWindowSize(owner, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        if (c.width == 300 && c.height == 250) continue;
        EXPECT_EQ(UiControlTable[kGrip - 1].width, c.width);
        EXPECT_EQ(UiControlTable[kGrip - 1].height, c.height);
        EXPECT_EQ(UiControlTable[kGrip].x, c.width - 25);
        EXPECT_EQ(UiControlTable[kGrip].y, c.height - 27);
        EXPECT_EQ(UiControlTable[276].x, c.width - 23);
        EXPECT_EQ(UiControlTable[275].x, c.width - 46);
    }
}

// The capture windows keep the picture's aspect: the height follows the
// width (divided toward zero), within the limits plus the 21-pixel caption.
TEST_F(HitTestTest, FixedAspectGripsDeriveTheHeightFromTheWidth) {
    struct Case {
        int grip, width, height;
    };
    const Case cases[] = {
        {StillCaptureGrip, 300, 327},
        {StillCaptureGrip, 1, 104}, // (3 - 66) / 4 is -15, not -16
        {StillCaptureGrip, 406, 407},
        {StillCaptureGrip, 900, 407},
        {MovieCaptureGrip, 300, 407},
        {MovieCaptureGrip, 406, 487},
        {PrintGrip, 300, 347},
        {PrintGrip, 406, 427},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grip << ": " << c.width);
        Reset();
        SingletonTable.inputDevices = &devices;
        Open(WindowMainBar);
        const int owner = UiControlTable[std::size_t(c.grip)].owner;
        Open(owner);
        SetWindowSize(owner, 200, 200);
        Place(c.grip, 0, 0, 20, 20);
        Frame(10, 10, true);
        Frame(10 + c.width - 200, 10, true);
        int width = 0, height = 0;
        GetWindowSize(owner, width, height);
        EXPECT_EQ(width, std::min(c.width, 406));
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip + 1)].x, width - 57);
        EXPECT_EQ(UiControlTable[std::size_t(c.grip + 2)].x, width - 35);
        Frame(10, 10);
    }
}

// The zoom slider's thumb: in range by options 28 and 29, with detents at
// steps 28 and 56 once it has moved away from them; the zoom follows.
TEST_F(HitTestTest, TheZoomSliderKeepsItsRangeAndDetents) {
    UiControlRecord& slider = UiControlTable[kControlZoomSlider];
    Open(UiControlTable[kControlZoomSlider].owner);
    slider.y = 28;
    Place(kControlZoomSlider, 100, 100, 120, 110);
    struct Case {
        int step, expected;
        float zoom;
    };
    const Case cases[] = {
        {30, 30, 1.0f - 2.0f / 56.0f},  // not armed: no detent yet
        {38, 38, 1.0f - 10.0f / 56.0f}, // armed
        {31, 28, 1.0f},                 // snaps back to 28
        {55, 56, 0.5f},                 // snaps to 56
        {123, 56, 0.5f},                // the far end without option 29
        {-27, 28, 1.0f},                // the near end without option 28
    };
    Frame(105, 105, true); // grabbed at step 28: the pointer is 77 below the step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Frame(105, 77 + c.step, true);
        EXPECT_EQ(slider.y, c.expected);
        EXPECT_FLOAT_EQ(ZoomFactor, c.zoom);
    }
    Frame(105, 50);
    Frame(105, 50);
    Option(OptionId::ZoomOutBelowHalf).value = 1;
    Option(OptionId::ZoomInBeyondOne).value = 1;
    slider.y = 56;
    Frame(105, 105, true);
    Frame(105, 105 + 28, true);
    EXPECT_EQ(slider.y, 84);
    EXPECT_FLOAT_EQ(ZoomFactor, 0.25f);
    Frame(105, 105 - 100, true);
    EXPECT_EQ(slider.y, 0);
    EXPECT_FLOAT_EQ(ZoomFactor, 1.5f);
}

// Train rows dragged from the list and dropped on the map: each selected
// row's train window opens, the next one 10 right and 14 down.
TEST_F(HitTestTest, DroppedTrainRowsOpenTheirWindowsInACascade) {
    constexpr int kFirstRow = 767;
    Open(WindowTrainList);
    ASSERT_EQ(FrontDialog, WindowTrainList);
    ListSelectionArrays = ListSelectionRecord{};
    for (int row : {3, 4, 9}) ListSelectionArrays.trainRows[std::size_t(row)] = 1;
    Place(kFirstRow + 4, 10, 10, 200, 25);
    Place(kControlMapSurface, 0, 0, 1279, 799);
    const auto drop = [this] {
        Frame(20, 15, true);
        Frame(300, 300, true); // past the threshold
        Frame(300, 300);       // released over the map
        Frame(300, 300);
    };
    Option(OptionId::WindowGroups).value = 0;
    drop();
    struct Case {
        int window, x, y;
    };
    for (const Case& c : {Case{WindowFirstTrain + 3, 300, 300}, Case{WindowFirstTrain + 4, 310, 314},
             Case{WindowFirstTrain + 9, 320, 328}}) {
        SCOPED_TRACE(c.window);
        EXPECT_TRUE(IsWindowOpen(c.window));
        int x = 0, y = 0;
        GetWindowPosition(c.window, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    EXPECT_FALSE(IsWindowOpen(WindowFirstTrain + 5));
    // With window groups the first dropped window and the group's anchor go
    // where the rows were dropped; the others open at their own places.
    for (int t = WindowFirstTrain; t <= WindowLastTrain; ++t) {
        WindowTable[std::size_t(t)].open = 0;
        SetWindowPosition(t, 0, 0);
    }
    Open(WindowTrainList);
    Option(OptionId::WindowGroups).value = 1;
    drop();
    int x = 0, y = 0;
    for (int window : {int(WindowFirstTrain), WindowFirstTrain + 3}) {
        GetWindowPosition(window, x, y);
        EXPECT_EQ(x, 300) << window;
        EXPECT_EQ(y, 300) << window;
    }
    EXPECT_TRUE(IsWindowOpen(WindowFirstTrain + 9));
    GetWindowPosition(WindowFirstTrain + 9, x, y);
    EXPECT_EQ(x, 0);
    ListSelectionArrays = ListSelectionRecord{};
}

// The minimap turns with the view: its pixel (px, py) shows view cell
// (px, py), so the drag centres on the world cell that view cell turns into.
TEST_F(HitTestTest, MinimapPixelsTurnBackIntoWorldCells) {
    struct Case {
        int direction, px, py, wx, wy;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {0, 255, 10, 255, 10}, {1, 0, 0, 255, 0},     // top left shows world (255, 0)
        {1, 255, 0, 255, 255},                                         // top right shows (255, 255)
        {2, 0, 0, 255, 255}, {2, 10, 20, 245, 235}, {3, 0, 0, 0, 255}, // top left shows (0, 255)
        {3, 0, 255, 255, 255},                                         // bottom left shows (255, 255)
    };
    for (const Case& c : cases) {
        int wx = -1, wy = -1;
        MinimapPixelToWorldCell(c.direction, c.px, c.py, wx, wy);
        EXPECT_EQ(wx, c.wx) << c.direction << ": " << c.px << ", " << c.py;
        EXPECT_EQ(wy, c.wy) << c.direction << ": " << c.px << ", " << c.py;
    }
}

TEST_F(HitTestTest, AScriptsCommandComesBeforeTheShortcutsOnce) {
    InjectCommand(-300);
    EXPECT_EQ(Frame(0, 0), -300);
    EXPECT_EQ(Frame(0, 0), 0);
}

} // namespace
