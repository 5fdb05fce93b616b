// The panels' commands through the dispatcher: closing a panel by its button
// or a right click, the calendar's month steps and day marks, the zoom
// panel's scroll, rotation and zoom steps, and the map window's scale.
#include "TestSupport.h"
#include "app/GameState.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/GameClock.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MinimapRecorder.h"
#include "ui/MainBarCommands.h"
#include "ui/windows/SidePanelWindows.h"
#include "support/WindowCommandsFixture.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "world/BuildTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Sends control ids to the dispatcher and reads the outcome from shared state: option values,
// window records, the calendar window's state, the zoom step and a map view. The base test fixture
// saves the game's date and clears the marks and shortcut keys, so no test inherits another's. Its
// helpers switch on a panel's option and open its window first, as several commands are ignored
// while their window is closed. A second fixture adds a map view for the scrolling and rotation
// commands.
constexpr int kCalendarClose = 304;
constexpr int kCalendarToday = 305;
constexpr int kCalendarPrevious = 307;
constexpr int kCalendarNext = 308;
// Day cells follow on from this id, so cell n of the month grid is control 310 + n.
constexpr int kCalendarFirstCell = 310;

class PanelCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    PanelCommandsTest() : WindowCommandsFixture("panels") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        // The tests overwrite the global game date, so it is kept here and written back in
        // TearDown.
        savedCalendar_ = GameCalendar;
        CalendarWindowState = CalendarWindowStateRecord{};
        ClearCalendarMarks();
        ResetShortcutKeys();
    }
    void TearDown() override {
        GameCalendar = savedCalendar_;
        CalendarWindowState = CalendarWindowStateRecord{};
        ClearCalendarMarks();
        ResetShortcutKeys();
        ResetCursorCell();
        WindowCommandsFixture::TearDown();
    }
    // A wheel notch over a control placed at (500, 500): +1 up, -1 down.
    void Wheel(int id, int notch) {
        // The pointer at (505, 505) falls inside the rectangle, so the dispatcher sees the notch
        // over this control. The second SetMouse clears it for the next frame.
        Place(id, 500, 500, 510, 510);
        SetMouse(505, 505, false, false, notch);
        (void)DispatchCommand(nullptr);
        SetMouse(505, 505, false, false, 0);
    }
    // A panel has both an option and an open window, and closing it has to clear the two together,
    // so both are set here.
    void ShowPanel(OptionId option, int window) {
        Option(option).value = 1;
        Open(window);
    }
    // The month is written after the window has been opened, so the values given here are the ones
    // that stand when the command runs.
    void ShowCalendar(int year, int month) {
        ShowPanel(OptionId::CalendarPanel, WindowCalendar);
        CalendarWindowState.shownYear = year;
        CalendarWindowState.shownMonth = month;
    }

    GameCalendarRecord savedCalendar_;
};

TEST_F(PanelCommandsTest, APanelClosesByItsButtonOrARightClickOnItsBody) {
    struct Case {
        int id;
        int window;
        OptionId option;
    };
    // Positive ids are the close buttons and negative ids are right clicks on a control of the
    // panel's body. Several body controls can belong to one panel, as with the zoom panel's three.
    const Case cases[] = {
        {259, WindowChartA, OptionId::FirstChartPanel},
        {-255, WindowChartA, OptionId::FirstChartPanel},
        {260, WindowChartB, OptionId::SecondChartPanel},
        {-256, WindowChartB, OptionId::SecondChartPanel},
        {266, WindowMinimap, OptionId::MinimapPanel},
        {-261, WindowMinimap, OptionId::MinimapPanel},
        {-263, WindowMinimap, OptionId::MinimapPanel},
        {276, WindowMap, OptionId::MapWindow},
        {-273, WindowMap, OptionId::MapWindow},
        {-281, WindowZoom, OptionId::ZoomPanel},
        {-291, WindowZoom, OptionId::ZoomPanel},
        {-300, WindowZoom, OptionId::ZoomPanel},
        {283, WindowZoom, OptionId::ZoomPanel},
        {541, WindowPerformance, OptionId::PerformancePanel},
        {-539, WindowPerformance, OptionId::PerformancePanel},
        {kCalendarClose, WindowCalendar, OptionId::CalendarPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Opened again for each case, because the case before may have closed the same panel.
        ShowPanel(c.option, c.window);
        Command(c.id);
        EXPECT_EQ(Option(c.option).value, 0);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].open, 0);
    }
    // The option file is written while the options save themselves.
    EXPECT_TRUE(std::filesystem::exists(tmp_.File("data/option.dat")));
}

TEST_F(PanelCommandsTest, ALeftClickOnAPanelsBodyKeepsItOpen) {
    // Controls 255, 273, 281 and 539 close their panels when sent as negative ids; the same
    // numbers sent as left clicks must not.
    for (int id : {255, 273, 281, 290, 539}) {
        SCOPED_TRACE(id);
        ShowPanel(OptionId::ZoomPanel, WindowZoom);
        ShowPanel(OptionId::MapWindow, WindowMap);
        Command(id);
        EXPECT_EQ(Option(OptionId::ZoomPanel).value, 1);
        EXPECT_EQ(Option(OptionId::MapWindow).value, 1);
        EXPECT_EQ(WindowTable[WindowZoom].open, 1);
    }
}

// A click on the minimap panel redraws the whole minimap, unless the
// minimap already follows every construction as it happens.
TEST_F(PanelCommandsTest, AClickOnTheMinimapRefreshesItUnlessItIsLive) {
    kvtest::MinimapRecorder world;
    SetMapInputWorld(&world);
    ShowPanel(OptionId::MinimapPanel, WindowMinimap);
    Option(OptionId::MinimapLiveUpdate).value = 0;
    Command(261);
    Option(OptionId::MinimapLiveUpdate).value = 1;
    Command(261);
    // The recorder is a local object, so the world pointer is taken back before it goes out of
    // scope.
    SetMapInputWorld(nullptr);
    // Exactly one refresh is recorded: the first click adds it, and the second, with live updates
    // on, adds none.
    EXPECT_EQ(world.refreshes, std::vector<int>{7});
    EXPECT_EQ(WindowTable[WindowMinimap].open, 1);
}

TEST_F(PanelCommandsTest, TheInspectionWindowsCloseForgetsThePickedCell) {
    for (int id : {544, -542}) {
        // Filled again for each id, so the button (544) and the right click (-542) each have a
        // picked cell to forget. A value of -1 means no cell.
        GridState = GridStateRecord{10, 20, 3, 1};
        Open(WindowInspectTool);
        Command(id);
        EXPECT_EQ(WindowTable[WindowInspectTool].open, 0) << id;
        EXPECT_EQ(GridState.x, -1) << id;
        EXPECT_EQ(GridState.kind, -1) << id;
    }
}

// The month steps: the shown day becomes today's day, cut to the month.
TEST_F(PanelCommandsTest, TheMonthStepsStopAtTheFirstYearAndCutTodaysDayToTheMonth) {
    struct Case {
        int year, month, todayDay, command;
        int shownYear, shownMonth, shownDay;
    };
    // January 2000 is the lower stop: the month stays, yet the shown day still becomes today's 10.
    // A 31st is cut to 29 in February 2004 and to 28 in February 2005, and stepping past January
    // or December changes the year.
    const Case cases[] = {
        {2000, 1, 10, kCalendarPrevious, 2000, 1, 10}, {2004, 3, 31, kCalendarPrevious, 2004, 2, 29},
        {2005, 3, 31, kCalendarPrevious, 2005, 2, 28}, {2005, 1, 31, kCalendarPrevious, 2004, 12, 31},
        {2005, 12, 31, kCalendarNext, 2006, 1, 31}, {2005, 3, 31, kCalendarNext, 2005, 4, 30},
        {2100, 1, 30, kCalendarNext, 2100, 2, 29}, // every fourth year leaps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " " << c.command);
        GameCalendar.year = c.year;
        GameCalendar.month = c.month;
        GameCalendar.day = c.todayDay;
        ShowCalendar(c.year, c.month);
        Command(c.command);
        EXPECT_EQ(CalendarWindowState.shownYear, c.shownYear);
        EXPECT_EQ(CalendarWindowState.shownMonth, c.shownMonth);
        EXPECT_EQ(CalendarWindowState.selectedDay, c.shownDay);
    }
}

TEST_F(PanelCommandsTest, TodayShowsTheCurrentMonthAndKeepsTheShownDay) {
    GameCalendar.year = 2007;
    GameCalendar.month = 6;
    GameCalendar.day = 3;
    ShowCalendar(2005, 2);
    // Differs from today's day, 3, so the check can tell that this button keeps the shown day,
    // whereas the month steps replace it with today's.
    CalendarWindowState.selectedDay = 17;
    Command(kCalendarToday);
    EXPECT_EQ(CalendarWindowState.shownYear, 2007);
    EXPECT_EQ(CalendarWindowState.shownMonth, 6);
    EXPECT_EQ(CalendarWindowState.selectedDay, 17);
}

TEST_F(PanelCommandsTest, ADayCellMarksAndUnmarksItsDayOfTheShownMonth) {
    ShowCalendar(2005, 3);
    CalendarMonthGrid grid{};
    BuildCalendarMonthGrid(3, 2005, grid);
    int cell15 = -1;
    // The first seven cells can hold days of the previous month, and day 15 cannot fall among
    // them. In March 2005 the first of the month is cell 2, so day 15 is cell 16 and its control
    // is 326.
    for (int cell = 7; cell < kMonthGridCells && cell15 < 0; ++cell)
        if (grid[std::size_t(cell)] == 15) cell15 = cell;
    ASSERT_GE(cell15, 0);
    Command(kCalendarFirstCell + cell15);
    EXPECT_EQ(CalendarWindowState.selectedDay, 15);
    EXPECT_GE(FindCalendarMark(2005, 3, 15, 0), 0);
    // The same click again takes the mark away; the search returns an index of 0 or more when it
    // finds a mark and -1 when it does not.
    Command(kCalendarFirstCell + cell15);
    EXPECT_EQ(FindCalendarMark(2005, 3, 15, 0), -1);

    // 1 March 2005 is a Tuesday: the first cell is 27 February, which the
    // painter leaves unhittable; were it hit, 27 March would not be marked.
    ASSERT_EQ(grid[0], 27);
    Command(kCalendarFirstCell);
    EXPECT_EQ(FindCalendarMark(2005, 3, 27, 0), -1);
    EXPECT_EQ(FindCalendarMark(2005, 2, 27, 0), -1);
}

TEST_F(PanelCommandsTest, TheCalendarsCellsDoNothingWhileItIsClosed) {
    // Sets a month without opening the window. Cell 20 would be 19 March 2005, a valid day, so the
    // closed window is what has to stop the command.
    CalendarWindowState.shownYear = 2005;
    CalendarWindowState.shownMonth = 3;
    Command(kCalendarFirstCell + 20);
    Command(kCalendarPrevious);
    EXPECT_EQ(CalendarWindowState.shownMonth, 3);
    EXPECT_EQ(GetCalendarMark(0).used, 0);
}

TEST_F(PanelCommandsTest, TheMapWindowsScaleStopsAtOneAndAHalfAndOne) {
    ShowPanel(OptionId::MapWindow, WindowMap);
    // The scale is kept in tenths in the control's y field: 10 is a scale of one and 15 is one and
    // a half.
    int32_t& scale = UiControlTable[kControlMapWindowZoom].y;
    scale = 10;
    for (int k = 0; k < 5; ++k) Command(278);
    EXPECT_EQ(scale, 15);
    Command(278);
    EXPECT_EQ(scale, 15);
    Wheel(273, -1);
    EXPECT_EQ(scale, 14);
    // Starts from 14, so four presses reach 10 and the last two have no effect at the lower stop.
    for (int k = 0; k < 6; ++k) Command(279);
    EXPECT_EQ(scale, 10);
    Wheel(273, 1);
    EXPECT_EQ(scale, 11);
}

TEST_F(PanelCommandsTest, TheZoomButtonsAndWheelStepTheZoom) {
    ShowPanel(OptionId::ZoomPanel, WindowZoom);
    // Without the zoom-in option the nearest step is the default one.
    const int start = kZoomStepDefault + 2;
    // Command 294 lowers the step and 295 raises it. From default + 2 the buttons give +1, +2 and
    // +3; a notch up then lowers it to +2 and a notch down raises it to +3.
    SetZoomStepQuiet(start);
    Command(294);
    EXPECT_EQ(ZoomStep(), start - 1);
    Command(295);
    Command(295);
    EXPECT_EQ(ZoomStep(), start + 1);
    Wheel(kControlZoomSlider, 1);
    EXPECT_EQ(ZoomStep(), start);
    Wheel(281, -1);
    EXPECT_EQ(ZoomStep(), start + 1);
    // Already at the nearest step allowed, so zooming in must leave it unchanged.
    SetZoomStepQuiet(kZoomStepDefault);
    Command(294);
    EXPECT_EQ(ZoomStep(), kZoomStepDefault);
}

// The zoom panel over a map view in the middle of the map.
class PanelScrollTest : public PanelCommandsTest {
protected:
    void SetUp() override {
        PanelCommandsTest::SetUp();
        view_.Init(nullptr);
        game_.zoom = 0.5f;
        view_.SetZoom(0.5f);
        view_.mainView.viewport.width = 800;
        view_.mainView.viewport.height = 600;
        // The table holds a plain pointer to this fixture's member, which is why TearDown clears
        // it before the view is destroyed.
        SingletonTable.mapView = &view_;
        ShowPanel(OptionId::ZoomPanel, WindowZoom);
    }
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        PanelCommandsTest::TearDown();
    }
    CGameState game_;
    CMapView view_;
};

TEST_F(PanelScrollTest, AKeyScrollsEightAndAClickSixtyFour) {
    struct Case {
        int id;
        int dx, dy;
    };
    const Case cases[] = {
        {284, 0, -1}, {285, 0, 1}, {286, -1, 0}, {287, 1, 0}, {288, -1, -1}, {289, -1, 1}, {290, 1, -1}, {291, 1, 1}};
    for (const Case& c : cases) {
        for (int byKey : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.id << (byKey ? " key" : " click"));
            // The same command moves 8 when the last shortcut test reported a key and 64 when it
            // was a click. Control 288 clicked at (3600, 2500) gives (3536, 2436).
            const int n = byKey ? 8 : 64;
            // Put back before each command, so the moves do not add up and the view stays clear of
            // the map's edges.
            view_.mainView.scrollX = 3600;
            view_.mainView.scrollY = 2500;
            ShortcutLastTest = byKey;
            Command(c.id);
            EXPECT_EQ(view_.mainView.scrollX, 3600 + c.dx * n);
            EXPECT_EQ(view_.mainView.scrollY, 2500 + c.dy * n);
        }
    }
}

TEST_F(PanelScrollTest, TheZoomPanelAndTheViewDirectionPanelRotateTheView) {
    game_.viewRotation = 0;
    Command(292);
    EXPECT_EQ(game_.viewRotation, 1);
    Command(293);
    // The rotation has four values and wraps: two steps back from 1 go through 0 to 3.
    Command(293);
    EXPECT_EQ(game_.viewRotation, 3);
    // The view-direction panel only while it is open.
    Command(352);
    EXPECT_EQ(game_.viewRotation, 3);
    // Once its panel is open, 352 steps forward from 3 to 0, and its right click steps back from 0
    // to 3.
    ShowPanel(OptionId::ViewDirectionPanel, WindowViewDirection);
    Command(352);
    EXPECT_EQ(game_.viewRotation, 0);
    Command(-352);
    EXPECT_EQ(game_.viewRotation, 3);
}

} // namespace
