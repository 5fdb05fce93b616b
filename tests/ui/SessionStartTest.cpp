// The steps of the game session's start, each on the state it reads; the
// whole start in a running game is in WindowLayerGameTest.cpp.
#include "WindowLayerFixture.h"

#include "core/LifecycleTrace.h"
#include "core/ScenarioTable.h"
#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "sim/GameSpeed.h"
#include "ui/ZoomSteps.h"
#include "ui/contents/ControlDraw.h"
#include "ui/windows/CompanyWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "world/BuildTool.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {
namespace {

// Runs the steps that start a game session one at a time: a test writes the global records a step
// reads, calls the step and checks the records it changes. The fixture copies the game info and
// calendar before a test and puts them back after it, since they are globals. Grid and Land build
// their object on first use and hang a plain pointer to it in the singleton table, and Put writes
// single cells through Grid. One test runs the whole start and compares the recorded order of its
// steps. The last tests cover preparing a save, leaving a session and the view centre.
class SessionStartTest : public WindowLayerFixture {
protected:
    // The base goes first, so the copies hold the state it has set up; TearDown puts them back
    // before the base tears down.
    void SetUp() override {
        WindowLayerFixture::SetUp();
        savedGameInfo_ = GameInfo;
        savedCalendar_ = GameCalendar;
    }
    void TearDown() override {
        // grid_ and land_ are freed only when the fixture object dies, after TearDown. The table's
        // pointers are cleared here so that they never point to freed memory.
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        GameInfo = savedGameInfo_;
        GameCalendar = savedCalendar_;
        GridState = GridStateRecord{};
        WindowLayerFixture::TearDown();
    }
    // A grid in the singleton table (8 MB of empty cells).
    CWorldGrid& Grid() {
        // Once grid_ has been reset, the next call builds an empty grid and hangs it in the table
        // again. The ownership test relies on this for a fresh grid in each case.
        if (!grid_) {
            grid_ = std::make_unique<CWorldGrid>();
            SingletonTable.worldGrid = grid_.get();
        }
        return *grid_;
    }
    // A flat land of a few cells at ground level 0.
    CLand& Land() {
        if (!land_) {
            land_ = std::make_unique<CLand>(kLandSide);
            // Fills 8 * 8 = 64 cells, with the product taken in std::size_t, the type assign
            // expects.
            land_->cells.assign(std::size_t(kLandSide) * kLandSide, LandCell{});
            SingletonTable.land = land_.get();
        }
        return *land_;
    }
    // The level comes first, then x and y. Only the category and the x offset are written, and the
    // cell's pointer is used unchecked, so the position must lie on the grid.
    void Put(int level, int x, int y, std::uint8_t category, std::uint8_t offsetX = 0) {
        CellRecord& cell = *Grid().CellAt(level, x, y);
        cell.category = category;
        cell.offsetX = offsetX;
    }

    static constexpr int kLandSide = 8;
    GameInfoRecord savedGameInfo_;
    GameCalendarRecord savedCalendar_;
    std::unique_ptr<CWorldGrid> grid_;
    std::unique_ptr<CLand> land_;
};

// The numbers 0, 3, 4 and 8 are replaced by the row whose name matches, and by row 8 when no name
// does: the trailing blank in the fifth case is enough to miss row 3. With 9 and 40 nothing
// changes, though the name would match.
TEST_F(SessionStartTest, TheScenarioIsFoundByItsNameAndSetsTheCalendarsStart) {
    const struct {
        const char* name;
        int number;
        int row; // -1: left alone
    } cases[] = {
        {"平野マップ", 0, 3},
        {"テストコース１", 8, 6},
        {"運河が隔てた二つの都", 4, 2},
        {"A railway of my own", 0, 8},
        {"平野マップ ", 3, 8}, // names are compared exactly
        {"平野マップ", 9, -1},
        {"平野マップ", 40, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A date that differs from the plain map's start, set again for each case, so that a
        // calendar left alone can be told from one that was written.
        GameCalendar.baseYear = 1999;
        GameCalendar.baseMonth = 12;
        GameCalendar.baseDay = 31;
        GameCalendar.startHour = 23;
        GameInfo.gameName = c.name;
        GameInfo.scenarioNumber = c.number;
        IdentifyScenario();
        if (c.row < 0) {
            EXPECT_EQ(GameInfo.scenarioNumber, c.number);
            EXPECT_EQ(GameCalendar.baseYear, 1999);
            EXPECT_EQ(GameCalendar.startHour, 23);
            continue;
        }
        // The expected start is read from the table itself, so the loop checks which row is
        // chosen; the literal date after it checks the content of one row.
        const ScenarioRow& row = ScenarioTable[std::size_t(c.row)];
        EXPECT_EQ(GameInfo.scenarioNumber, c.row);
        EXPECT_EQ(GameCalendar.baseYear, row.startYear);
        EXPECT_EQ(GameCalendar.baseMonth, row.startMonth);
        EXPECT_EQ(GameCalendar.baseDay, row.startDay);
        EXPECT_EQ(GameCalendar.startHour, row.startHour);
    }
    // The plain map's row as printed: 2005-04-01, hour 7.
    GameInfo.gameName = "平野マップ";
    // The last case left the number at 40, which keeps the calendar as it is. Without going back
    // to 0 the name would not be looked up and the year would stay 1999.
    GameInfo.scenarioNumber = 0;
    IdentifyScenario();
    EXPECT_EQ(GameCalendar.baseYear, 2005);
    EXPECT_EQ(GameCalendar.baseMonth, 4);
    EXPECT_EQ(GameCalendar.baseDay, 1);
    EXPECT_EQ(GameCalendar.startHour, 7);
}

// The saved value is the option plus one, as PrepareGameForSave writes it, which leaves 0 free for
// a value that was not stored. So 2 gives option 1, 1 gives option 0, and 0 keeps whatever was set
// before.
TEST_F(SessionStartTest, TheSavedTimetableOptionSetsOption25) {
    const struct {
        int32_t saved, before, after;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 0}, {2, 0, 1}, {2, 1, 1}, {3, 0, 0}};
    for (const auto& c : cases) {
        SetOption(OptionId::TimetablePerPlatformLine, c.before);
        kvtest::Family<CStationWindow>().savedTimetableOption = c.saved;
        // Set in each case so that the check below sees the step clear it, also where the option
        // itself is left alone.
        ModalFront = 1;
        RestoreTimetableOption();
        EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), c.after) << c.saved << " " << c.before;
        EXPECT_EQ(ModalFront, 0);
    }
}

TEST_F(SessionStartTest, OnlyWindowsWithFlagsExactlyModalAreClosed) {
    Open(WindowMainBar);
    Open(WindowCompany); // flags 0x01: stays
    Open(WindowFinance);
    Open(84);
    // With a second bit beside the modal one, this window tells a comparison of the whole flag
    // word from a test of the modal bit, which would close it too.
    WindowTable[WindowFinance].flags = kWindowModal | kWindowPausesGame; // not exactly 0x02: stays
    Open(WindowMessageBox);                                              // 0x02 and in front
    ASSERT_EQ(WindowTable[WindowMessageBox].flags, kWindowModal);
    ASSERT_EQ(ModalFront, 1);
    Open(WindowGameMenu);
    // The same order as in the session's start: the menu is closed by its own step, then the modal
    // dialogs by the next.
    CloseGameMenu();
    CloseModalDialogs();
    EXPECT_EQ(IsWindowOpen(WindowGameMenu), 0);
    EXPECT_EQ(IsWindowOpen(WindowMessageBox), 0);
    EXPECT_EQ(IsWindowOpen(84), 0);
    EXPECT_EQ(IsWindowOpen(WindowCompany), 1);
    EXPECT_EQ(IsWindowOpen(WindowFinance), 1);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
}

TEST_F(SessionStartTest, TheCameraAlwaysStartsAtZoomStep28) {
    for (int step : {0, 27, 56, 84}) {
        ZoomStep() = step;
        // Step and factor are kept apart, so they are set as a matching pair here and both are
        // checked after the reset.
        ZoomFactor = ZoomForStep(step);
        ResetSessionCamera();
        EXPECT_EQ(ZoomStep(), kZoomStepDefault);
        EXPECT_EQ(ZoomFactor, 1.0f);
    }
}

// The three tool windows are looked at in the order 81, 82, 80, and a later open one replaces the
// cell of an earlier one. With all three open the cursor therefore ends on the inspected cell (7,
// 7, 3).
TEST_F(SessionStartTest, TheToolCursorGoesToTheLastOpenToolWindowsCellOneStepTowardItsOwner) {
    // A station anchor at (20, 30, 2) with a continuation cell at (19, 30);
    // a points piece at (5, 6, 1); an inspected cell at (7, 7, 3).
    Put(2, 20, 30, CategoryStation);
    // The offset of 1 leads from x 19 to x 20, where the anchor stands.
    Put(2, 19, 30, CategoryContinuation, 1);
    Put(1, 5, 6, CategoryTrack);
    Put(3, 7, 7, CategoryHouses);
    kvtest::Family<CStationWindow>().pointsSelection.x = 5;
    kvtest::Family<CStationWindow>().pointsSelection.y = 6;
    kvtest::Family<CStationWindow>().pointsSelection.level = 1;
    // The selection is the continuation, not the anchor, so the expected x of 20 can only come
    // from following the offset.
    kvtest::Family<CStationWindow>().stationSelection.x = 19;
    kvtest::Family<CStationWindow>().stationSelection.y = 30;
    kvtest::Family<CStationWindow>().stationSelection.level = 2;
    InspectPick().x = 7;
    InspectPick().y = 7;
    InspectPick().level = 3;
    struct Case {
        bool open80, open81, open82;
        GridStateRecord expected;
    };
    // A record made by default stands for no cell, the result when none of the three windows is
    // open.
    const GridStateRecord none{};
    const Case cases[] = {
        {false, false, false, none},
        {false, true, false, {5, 6, 1, 0}},
        {false, true, true, {20, 30, 2, 0}}, // 82 after 81; its continuation leads to the anchor
        {true, true, true, {7, 7, 3, 0}},    // 80 last of all
        {true, false, false, {7, 7, 3, 0}},
    };
    for (const Case& c : cases) {
        WindowTable[WindowInspectTool].open = c.open80;
        WindowTable[WindowPointsTool].open = c.open81;
        WindowTable[WindowStationTool].open = c.open82;
        // Values that differ from the expected cells, so a field the step did not write would
        // show. The kind has to go from 4 to 0 as well.
        GridState = GridStateRecord{1, 2, 3, 4};
        PlaceToolCursorOnSelection();
        EXPECT_EQ(GridState.x, c.expected.x) << c.open80 << c.open81 << c.open82;
        EXPECT_EQ(GridState.y, c.expected.y);
        EXPECT_EQ(GridState.level, c.expected.level);
        EXPECT_EQ(GridState.kind, c.expected.kind);
    }
}

// Coordinates of -1 and 256 and levels of 16 and -5 lie off the grid, while (3, 3, 2) lies on it
// but is empty. All of them must give -1 instead of keeping the old cursor.
TEST_F(SessionStartTest, AShownCellOffTheGridOrEmptyCountsAsNone) {
    (void)Grid();
    WindowTable[WindowStationTool].open = 1;
    const int cells[][3] = {{-1, 0, 0}, {256, 0, 2}, {0, 256, 2}, {3, 3, 16}, {3, 3, -5}, {3, 3, 2}};
    for (const auto& cell : cells) {
        kvtest::Family<CStationWindow>().stationSelection.x = cell[0];
        kvtest::Family<CStationWindow>().stationSelection.y = cell[1];
        kvtest::Family<CStationWindow>().stationSelection.level = cell[2];
        GridState = GridStateRecord{1, 2, 3, 4};
        PlaceToolCursorOnSelection();
        EXPECT_EQ(GridState.x, -1) << cell[0] << "," << cell[1] << "," << cell[2];
        EXPECT_EQ(GridState.kind, -1);
    }
    // A continuation that leads off the grid.
    Put(2, 250, 0, CategoryContinuation, 200);
    // The selected continuation at x 250 has an offset of 200 and leads to 450. Since 256 is
    // already off the grid, following it has to end in no cell.
    kvtest::Family<CStationWindow>().stationSelection = StationSelectionRecord{};
    kvtest::Family<CStationWindow>().stationSelection.x = 250;
    kvtest::Family<CStationWindow>().stationSelection.level = 2;
    PlaceToolCursorOnSelection();
    EXPECT_EQ(GridState.x, -1);
}

// Each case fills up to two levels of column (x, 1), marks it as owned and asks whether the mark
// survives. It does for the anchor of category 20, the company building and the ski slope one
// level below. It goes for track, a park, a material yard, empty ground and a continuation, even
// one that leads to a kept category.
TEST_F(SessionStartTest, OwnershipStaysOnlyOnCellsThatAreTheirOwnOwner) {
    (void)Land();
    struct Case {
        const char* what;
        int x;
        std::uint8_t atLevel2, atLevel1;
        std::uint8_t offsetAt2, offsetAt1;
        bool kept;
    };
    // Column (x, 0); the anchors that continuations lead to lie at x + 1.
    const Case cases[] = {
        {"track (category 6)", 0, CategoryTrack, 0, 0, 0, false},
        {"an anchor of category 20", 1, CategorySkyscrapers, 0, 0, 0, true},
        {"a continuation of category 20", 2, CategoryContinuation, 0, 1, 0, false},
        {"a ski slope one level below", 4, CategoryEmpty, CategorySkiSlope, 0, 0, true},
        {"a continuation of a ski slope below", 5, CategoryEmpty, CategoryContinuation, 0, 1, false},
        {"a material yard (40)", 7, CategoryMaterialYard, 0, 0, 0, false},
        {"empty ground", 0, CategoryEmpty, 0, 0, 0, false},
        {"a park (37)", 1, CategoryParks, 0, 0, 0, false},
        {"a company building (41)", 2, CategoryCompanyBuildings, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same columns, so cells and marks of the last one must not stay. The
        // table's pointer is cleared with the grid it pointed to; Put then builds a new one
        // through Grid.
        grid_.reset();
        SingletonTable.worldGrid = nullptr;
        Put(2, c.x, 1, c.atLevel2, c.offsetAt2);
        Put(1, c.x, 1, c.atLevel1, c.offsetAt1);
        // A non-zero offset makes the case a continuation and needs an anchor to lead to: the one
        // at x 2 with offset 1 gets its category 20 anchor at x 3.
        if (c.offsetAt2) Put(2, c.x + 1, 1, CategorySkyscrapers);
        if (c.offsetAt1) Put(1, c.x + 1, 1, CategorySkiSlope);
        Grid().cellFlags.SetOwned(c.x, 1);
        Grid().cellFlags.SetOwned(c.x, 2); // an owned empty column beside
        ClearStrayOwnership();
        EXPECT_EQ(Grid().cellFlags.IsOwned(c.x, 1), c.kept);
        EXPECT_FALSE(Grid().cellFlags.IsOwned(c.x, 2));
    }
}

// The factor is 180 per unit. Up to 60 a setting counts one unit a step; above 60 each step counts
// two units, or six with the scale option. So 61 gives 62 * 180 = 11,160 or 66 * 180 = 11,880, and
// 90 gives 120 or 240 units.
TEST_F(SessionStartTest, TheGameSpeedComesFromTheSpeedControl) {
    const struct {
        int32_t setting;
        // Half speed halves the units before they are multiplied, dropping the remainder: 11
        // becomes 5 units and 900, not half of 1,980.
        int scale, half;
        // Signed, because -5 takes the branch for settings above 60: 60 + 2 * (-5 - 60) = -70
        // units, which is -12,600.
        int32_t factor;
    } cases[] = {
        {10, 0, 0, 1'800},
        {10, 0, 1, 900},
        {0, 0, 0, 0},
        {59, 1, 0, 10'620},
        {60, 0, 0, 10'800},
        {60, 1, 0, 10'800},
        {61, 0, 0, 11'160},
        {61, 1, 0, 11'880},
        {90, 0, 0, 21'600},
        {90, 1, 0, 43'200},
        {90, 1, 1, 21'600},
        {11, 0, 1, 900}, // halved in whole units
        // Taken as unsigned, a negative setting is stretched: saved games
        // with one are refused (the clock would run backwards).
        {-5, 0, 0, -12'600},
    };
    for (const auto& c : cases) {
        SetOption(OptionId::SpeedScale, c.scale);
        SetOption(OptionId::HalfSpeed, c.half);
        SetGameSpeedSetting(c.setting);
        ApplySpeedControl();
        EXPECT_EQ(PlayState.speedFactor, c.factor) << c.setting << " " << c.scale << c.half;
    }
}

TEST_F(SessionStartTest, SmallStepsSetWhatTheyName) {
    GameCalendar.year = 2031;
    SetCompanyWindowYear();
    EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 2031);
    // Both colours are cleared first so that the values checked can only come from the step.
    HoverColour = 0;
    PressedColour = 0;
    SetPanelHighlightColours();
    EXPECT_EQ(HoverColour, 0x00FFF5CDu);
    EXPECT_EQ(PressedColour, 0x00FFE478u);
    kvtest::Family<CTrainListWindow>().catalogueListMode = 2;
    RebuildVehicleList();
    EXPECT_EQ(kvtest::Family<CTrainListWindow>().catalogueListMode, 0);
}

// The session's 23 steps, once each, in their fixed order (the numbers are
// the steps'), as the lifecycle trace records them.
TEST_F(SessionStartTest, TheStepsRunOnceEachInTheirFixedOrder) {
    std::vector<std::string> trace;
    // The event arrives as a view, so its text is copied into a string that lasts beyond the call.
    SetLifecycleRecorder([&trace](std::string_view event) { trace.emplace_back(event); });
    StartGameSession();
    // The recorder holds a reference to the local trace and must be gone before the test returns.
    SetLifecycleRecorder(nullptr);
    const std::vector<std::string> steps = {
        "StartGameSession",
        "CloseGameMenu",              // 1
        "CloseModalDialogs",          // 2
        "RestoreTimetableOption",     // 3
        "IdentifyScenario",           // 4
        "RefreshMapView",             // 5
        "RecomputeMinimap",           // 6
        "LoadSeasonPalette",          // 7
        "RebuildStationDevelopment",  // 8
        "ResetSessionCamera",         // 9
        "RestoreSavedViewCentre",     // 10
        "RecountMapAssets",           // 11
        "UpdateAllLandPrices",        // 12
        "RefreshPropertyMarkers",     // 13
        "ClearScreenDrops",           // 14
        "FindAllWindowControlRanges", // 15
        "RebuildVehicleList",         // 16
        "PlaceToolCursorOnSelection", // 17
        "SetCompanyWindowYear",       // 18
        "ApplySpeedControl",          // 19
        "PlaceTrainsAndMarks",        // 20
        "ResetWindowLayout",          // 21
        "SetPanelHighlightColours",   // 22
        "ClearStrayOwnership",        // 23
    };
    // Comparing the whole list makes a missing, repeated, extra or swapped event fail: the start's
    // own event and then the 23 steps.
    EXPECT_EQ(trace, steps);
}

TEST_F(SessionStartTest, PreparingASaveStoresTheViewTheYearAndOption25) {
    for (int option : {0, 1}) {
        // Set again in each pass, because the call clears it.
        GameInfo.newGameFlag = 1;
        GameCalendar.year = 2012;
        SetOption(OptionId::TimetablePerPlatformLine, option);
        SavedViewCentre = SavedViewCentreRecord{1, 2};
        PrepareGameForSave();
        EXPECT_EQ(GameInfo.newGameFlag, 0);
        EXPECT_EQ(kvtest::Family<CCompanyWindow>().shownYear, 2012);
        // Stored as 1 or 2, the form RestoreTimetableOption reads back as 0 or 1.
        EXPECT_EQ(kvtest::Family<CStationWindow>().savedTimetableOption, option + 1);
        // Without a map view its centre is (0, 0).
        EXPECT_EQ(SavedViewCentre.x, 0);
        EXPECT_EQ(SavedViewCentre.y, 0);
    }
}

TEST_F(SessionStartTest, ASessionTransitionStopsThePeriodicWorkAndAsksForTheTitle) {
    // Starts at 1 so that the check below sees the call clear it.
    SessionTransitionNewGame = 1;
    BeginSessionTransition();
    EXPECT_EQ(PlayState.suspended, 1);
    EXPECT_EQ(SessionTransitionRequest, 1);
    EXPECT_EQ(SessionTransitionNewGame, 0);
    EXPECT_EQ(SessionTransitionActive, 1);
}

// The layer's view position and the saved view centre are the same storage: a change of the record
// shows in a layer that already exists, and a write through the layer shows in the record. The
// default centre is (8200, 5880).
TEST_F(SessionStartTest, TheViewCentreIsTheCloudBanksOrigin) {
    CWindowLayer other;
    SavedViewCentre = SavedViewCentreRecord{};
    EXPECT_EQ(other.viewPositionX, 8'200);
    EXPECT_EQ(other.viewPositionY, 5'880);
    SavedViewCentre = SavedViewCentreRecord{100, 200};
    EXPECT_EQ(other.viewPositionX, 100);
    other.viewPositionY = 7;
    EXPECT_EQ(SavedViewCentre.y, 7);
}

} // namespace
} // namespace kvtest
