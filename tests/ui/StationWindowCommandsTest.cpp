// The points and station windows' commands: the rows and cells that move the
// timetable cursor and the selection, the column groups that open the value
// pop-up, the pop-ups' rows, the right click that flips a route, the wheel
// and the close buttons.
#include "EditorFixture.h"

#include "ui/ControlTable.h"
#include "ui/windows/StationWindowPaint.h"
#include "world/BuildTool.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <vector>

namespace kvtest::station_window_commands {
namespace {

// Sends control numbers to the points and station windows as clicks would, and checks the cursor,
// the selection, the windows opened or closed and the records written. Command uses the panel
// stage and PopupCommand the stage ahead of the front dialog, both through the same handler. A
// cell's train follows from its place in its column and the scroll position, which is kept in the
// control record of the list's thumb, so tests set that before they click. The tests of window 82
// load a station through OpenStationWindow; the derived fixture adds a points record and opens
// window 81.
constexpr int kTimetableThumb = 585;
constexpr int kPointsThumb = 552;

class StationWindowCommandsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // A wheel key left in this record would turn the next command into a scroll, so it is
        // cleared both before and after a test.
        PointerState = PointerStateRecord{};
        UiControlTable[kTimetableThumb].scrollPos = 0;
        UiControlTable[kPointsThumb].scrollPos = 0;
    }
    void TearDown() override {
        PointerState = PointerStateRecord{};
        EditorFixture::TearDown();
    }
    // A command of the points and station windows, whatever dialog is in
    // front (the family's panel-stage answer).
    int Command(int id) {
        // The handler gets id by reference and sets it to 0 when it has used the command, which is
        // why tests compare the result with 0.
        kvtest::Family<CStationWindow>().OnStageCommand(CommandStage::Panels, &layer, id);
        return id;
    }
    // A command of the front pop-up (the family's answer ahead of the
    // front dialog's).
    int PopupCommand(int id) {
        kvtest::Family<CStationWindow>().OnStageCommand(CommandStage::BeforeFrontDialog, &layer, id);
        return id;
    }
    static std::vector<int> SelectedTrains() {
        std::vector<int> out;
        // Goes through the 60 trains in ascending order, so the expected lists have to be sorted.
        for (int t = 0; t < 60; ++t)
            if (ListSelectionArrays.trainRows[std::size_t(t)]) out.push_back(t);
        return out;
    }
    void OpenStationWindow() {
        Open(WindowStationTool);
        ASSERT_TRUE(IsWindowOpen(WindowStationTool));
        LoadStationSummary(kX, kY, kLevel);
        ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 0, 0), 1);
    }
};

// ------------------------------------------------------------ window 82 rows

TEST_F(StationWindowCommandsTest, ARowClickMovesTheCursorAndSelects) {
    OpenStationWindow();
    const struct {
        const char* what;
        int option, lines, index, control;
        TimetableCursorRecord cursor;
        std::vector<int> trains;
        int selectedLine;
    } cases[] = {
        {"train rows", 0, 3, 10, 590, {11, 0}, {11}, 0},
        {"a row per line, two lines", 1, 2, 10, 590, {5, 1}, {5}, 1},
        {"a row per line, three lines", 1, 3, 0, 596, {2, 1}, {2}, 1},
        {"a row per line, the first row", 1, 5, 0, 589, {0, 0}, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Option(OptionId::TimetablePerPlatformLine).value = c.option;
        StationLineCount = c.lines;
        ListSelectionArrays = ListSelectionRecord{};
        // A train that no case clicks, so the check of the selection shows that the click dropped
        // it.
        ListSelectionArrays.trainRows[40] = 1;
        UiControlTable[kTimetableThumb].scrollPos = c.index;
        Command(c.control);
        EXPECT_EQ(TimetableCursor, c.cursor);
        EXPECT_EQ(SelectedTrains(), c.trains);
        EXPECT_EQ(SelectedTrain, c.cursor.train);
        // The line is only checked with a row per line, where a row names both a train and a line.
        if (c.option == 1) {
            EXPECT_EQ(SelectedLine, c.selectedLine);
            EXPECT_EQ(ListSelectionArrays.trainLines[std::size_t(c.cursor.train)][std::size_t(c.cursor.line)], 1);
        }
    }
}

TEST_F(StationWindowCommandsTest, ARowPastTheTrainsChangesNothing) {
    OpenStationWindow();
    // Control 603 is 14 rows below 589, so the click falls on 48 + 14 = 62, past the last train,
    // 59. Cursor and selection are put on train 7 to show that both stay.
    UiControlTable[kTimetableThumb].scrollPos = 48;
    TimetableCursor = {7, 0};
    ListSelectionArrays.trainRows[7] = 1;
    Command(603); // row 62
    EXPECT_EQ(TimetableCursor, (TimetableCursorRecord{7, 0}));
    EXPECT_EQ(SelectedTrains(), std::vector<int>{7});
}

// ------------------------------------------------------------ window 82 grid

TEST_F(StationWindowCommandsTest, ColumnGroupsOpenTheValuePopup) {
    OpenStationWindow();
    // Train 2 departs by the minutes; train 3 has the one-hour stop.
    StationSummary[std::size_t(SummaryIndex(2, 0))].departureMode = kStopDepartures;
    const struct {
        const char* what;
        int control;
        int group;
    } cases[] = {
        {"stop mode of train 3", 604 + 3, kGroupStopMode},
        {"minute of train 3", 634 + 3, kGroupNone},
        {"months of train 3", 679 + 3, kGroupNone},
        {"minute of train 2", 634 + 2, kGroupMinute},
        {"months of train 2", 679 + 2, kGroupMonths},
        {"direction of train 3", 694 + 3, kGroupDirection},
        {"work of train 3", 709 + 3, kGroupWork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)CloseWindow(&layer, WindowTimetableDropDown);
        // The click is used up even where no pop-up opens.
        EXPECT_EQ(Command(c.control), 0);
        EXPECT_EQ(kvtest::Family<CStationWindow>().columnGroup, c.group);
        EXPECT_EQ(IsWindowOpen(WindowTimetableDropDown), c.group != kGroupNone);
        if (c.group == kGroupNone) continue;
        EXPECT_EQ(kvtest::Family<CStationWindow>().popups.valueOpener, c.control);
        EXPECT_EQ(kvtest::Family<CStationWindow>().dropDown.kind, c.group);
        const UiControlRecord& cell = UiControlTable[std::size_t(c.control)];
        // The pop-up's corner is placed at the lower right corner of the cell that opened it.
        EXPECT_EQ(WindowTable[WindowTimetableDropDown].x, cell.right);
        EXPECT_EQ(WindowTable[WindowTimetableDropDown].y, cell.bottom);
        // The same cell again closes it.
        Command(c.control);
        EXPECT_FALSE(IsWindowOpen(WindowTimetableDropDown));
    }
}

TEST_F(StationWindowCommandsTest, TheLastCellsOfAGroupActOnTheFirstVisibleRows) {
    OpenStationWindow();
    UiControlTable[kTimetableThumb].scrollPos = 20;
    // The first twelve cells of the group follow the rows, so 615 is 604 + 11 and gives train 20 +
    // 11 = 31. The three after them start again at the top: 616, 617 and 618 give trains 20, 21
    // and 22.
    for (const auto& [control, train] : std::vector<std::pair<int, int>>{{616, 20}, {617, 21}, {618, 22}, {615, 31}}) {
        Command(control);
        EXPECT_EQ(TimetableCursor.train, train) << control;
    }
}

TEST_F(StationWindowCommandsTest, AGridClickKeepsAnAlreadySelectedTrainsSelection) {
    OpenStationWindow();
    // Clicking train 8, which is selected, moves the cursor and keeps both trains, so a value
    // picked next still reaches the whole group. Train 9 is not selected and replaces them.
    Select({3, 8});
    Command(604 + 8);
    EXPECT_EQ(SelectedTrains(), (std::vector<int>{3, 8}));
    EXPECT_EQ(TimetableCursor.train, 8);
    Command(604 + 9);
    EXPECT_EQ(SelectedTrains(), std::vector<int>{9});
}

// ------------------------------------------------------------ pop-up 126

TEST_F(StationWindowCommandsTest, TheValuePopupsRowsWriteTheSelectedEntries) {
    OpenStationWindow();
    Select({2, 6});
    SelectedTrain = 2;
    StationTimetableRecord& r = *timetables->Record(kStation);
    // The cases build on each other, as the record is not reset between them. Each group changes
    // only its own bits: the stop mode swaps the hour stop for a stay while unload and reverse
    // remain, and days off is added to what is there.
    const struct {
        const char* what;
        int group, row, lines;
        std::uint16_t flags; // train 2's flag word afterwards
    } cases[] = {
        {"work: unload", kGroupWork, 1538 + 2, 1, kEntryHourStop | kEntryUnload},
        {"direction: turn back", kGroupDirection, 1538 + 1, 1, kEntryHourStop | kEntryUnload | kEntryReverse},
        {"stop mode: stay", kGroupStopMode, 1538 + 6, 1, kEntryStop | kEntryUnload | kEntryReverse},
        {"stop mode: a wait on one line", kGroupStopMode, 1538 + 3, 1, kEntryStop | kEntryUnload | kEntryReverse},
        {"stop mode: a wait on two lines", kGroupStopMode, 1538 + 3, 2,
            kEntryWaitOvertake | kEntryUnload | kEntryReverse},
        {"days: days off", kGroupDays, 1538 + 2, 2, kEntryWaitOvertake | kEntryUnload | kEntryReverse | kEntryDaysOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of lines decides about the wait: on one line the click leaves the flags as
        // they were, on two the wait takes the place of the stay.
        StationLineCount = c.lines;
        // The pop-up is opened directly and not through a cell, so the group its rows belong to
        // has to be set by hand.
        kvtest::Family<CStationWindow>().columnGroup = c.group;
        Open(WindowTimetableDropDown);
        ASSERT_TRUE(IsWindowOpen(WindowTimetableDropDown));
        ASSERT_EQ(FrontDialog, WindowTimetableDropDown);
        PopupCommand(c.row);
        EXPECT_EQ(r.EntryFlags[2][0], c.flags);
        EXPECT_EQ(r.EntryFlags[6][0], c.flags);
        EXPECT_FALSE(IsWindowOpen(WindowTimetableDropDown)) << "any click closes it";
    }
    // Train 3 lies between the two selected trains and must keep its first flags.
    EXPECT_EQ(r.EntryFlags[3][0], kInitialEntryFlags);
}

// ------------------------------------------------------------ wheel, close

TEST_F(StationWindowCommandsTest, TheWheelScrollsUnlessThePopupIsOpen) {
    OpenStationWindow();
    Option(OptionId::TimetablePerPlatformLine).value = 1;
    StationLineCount = 5;
    // This value moves the list one row down; the name cell test uses 200, which moves it one row
    // up.
    PointerState.wheelKey = 208;
    EXPECT_EQ(Command(650), 0);
    EXPECT_EQ(UiControlTable[kTimetableThumb].scrollPos, 1);
    // With the pop-up open the turn is a click on the cell.
    Open(WindowTimetableDropDown);
    ASSERT_TRUE(IsWindowOpen(WindowTimetableDropDown));
    // Set by hand because the window was opened without a cell. The click below closes the pop-up
    // as the second click on its opener.
    kvtest::Family<CStationWindow>().popups.valueOpener = 604 + 2;
    Command(604 + 2);
    EXPECT_EQ(UiControlTable[kTimetableThumb].scrollPos, 1);
    EXPECT_EQ(TimetableCursor, (TimetableCursorRecord{0, 3}));
    EXPECT_FALSE(IsWindowOpen(WindowTimetableDropDown)) << "its opener closes it";
}

TEST_F(StationWindowCommandsTest, TheCloseButtonsForgetThePick) {
    for (const auto& [window, control] : std::vector<std::pair<int, int>>{{82, 581}, {81, 548}}) {
        SCOPED_TRACE(window);
        Open(window);
        ASSERT_TRUE(IsWindowOpen(window));
        GridState = GridStateRecord{4, 5, 6, 0};
        // All eight values start at 9 so that both halves can be told apart afterwards: value 3
        // keeps its 9, while values 4 to 7 are cleared.
        for (int i = 0; i < 8; ++i) InspectPick().values[std::size_t(i)] = 9;
        Command(control);
        EXPECT_FALSE(IsWindowOpen(window));
        EXPECT_EQ(GridState.x, -1);
        EXPECT_EQ(GridState.level, -1);
        EXPECT_EQ(InspectPick().values[3], 9) << "the pick itself stays";
        for (int i = 4; i < 8; ++i) EXPECT_EQ(InspectPick().values[std::size_t(i)], 0) << i;
    }
}

// ------------------------------------------------------------ window 81

class PointsWindowCommandsTest : public StationWindowCommandsTest {
protected:
    void SetUp() override {
        StationWindowCommandsTest::SetUp();
        // The record has to exist before it can be looked up, and the selection below names the
        // same cell, so the window works on this record.
        ASSERT_EQ(schedule->AddRecord(40, 50, 2, 77), 1);
        record = schedule->FindRecord(0, 40, 50, 2);
        kvtest::Family<CStationWindow>().pointsSelection = PointsSelectionRecord{};
        kvtest::Family<CStationWindow>().pointsSelection.x = 40;
        kvtest::Family<CStationWindow>().pointsSelection.y = 50;
        kvtest::Family<CStationWindow>().pointsSelection.level = 2;
        Open(WindowPointsTool);
        ASSERT_TRUE(IsWindowOpen(WindowPointsTool));
    }
    // Index of the points record in the schedule; the same index picks its word in the fleet's
    // train masks.
    int record = -1;
};

TEST_F(PointsWindowCommandsTest, ARouteCellSelectsItsTrainAndTogglesThePopup) {
    // Cell 566 + 2 is the third route cell, so with the scroll at 4 it belongs to train 6.
    UiControlTable[kPointsThumb].scrollPos = 4;
    EXPECT_EQ(Command(566 + 2), 0);
    EXPECT_EQ(SelectedTrains(), std::vector<int>{6});
    EXPECT_TRUE(IsWindowOpen(WindowPointsDirectionList));
    EXPECT_EQ(kvtest::Family<CStationWindow>().popups.routePlaced, 1);
    EXPECT_EQ(kvtest::Family<CStationWindow>().popups.routeOpener, 568);
    Command(568);
    EXPECT_FALSE(IsWindowOpen(WindowPointsDirectionList));
    // The pop-up's second row sends the selected trains the second way.
    Command(568);
    ASSERT_EQ(FrontDialog, WindowPointsDirectionList);
    PopupCommand(1563);
    EXPECT_FALSE(IsWindowOpen(WindowPointsDirectionList));
    // The choice must reach both places: the bits in the schedule's record and the train's entry
    // in PointsRouteChoice.
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(6, 12, 0, *schedule->Record(record)), 1);
    EXPECT_EQ(PointsRouteChoice[6], 1);
}

TEST_F(PointsWindowCommandsTest, ARightClickFlipsTheRouteUnlessTheTrainHasItsOwnMinutes) {
    Select({3});
    // A right click arrives as the negative control number. Two of them take the route from 0 to 1
    // and back to 0.
    Command(-(566 + 3));
    EXPECT_EQ(PointsRouteChoice[3], 1);
    Command(-(566 + 3));
    EXPECT_EQ(PointsRouteChoice[3], 0);
    // An unselected train is selected and flipped alone.
    Command(-(566 + 5));
    EXPECT_EQ(SelectedTrains(), std::vector<int>{5});
    EXPECT_EQ(PointsRouteChoice[5], 1);
    EXPECT_EQ(PointsRouteChoice[3], 0);
    // Settings by the minute at these points: nothing happens.
    fleet->pointsTrainMasks[std::size_t(record)] = 1ull << 5;
    Command(-(566 + 5));
    EXPECT_EQ(PointsRouteChoice[5], 1);
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(5, 0, 0, *schedule->Record(record)), 1);
}

TEST_F(PointsWindowCommandsTest, ANameCellSelectsFromTheScroll) {
    UiControlTable[kPointsThumb].scrollPos = 48;
    // The twelfth name cell at scroll 48 is 48 + 11 = 59, the last train.
    Command(554 + 11);
    EXPECT_EQ(SelectedTrains(), std::vector<int>{59});
    PointerState.wheelKey = 200;
    EXPECT_EQ(Command(560), 0);
    EXPECT_EQ(UiControlTable[kPointsThumb].scrollPos, 47);
}

} // namespace
} // namespace kvtest::station_window_commands
