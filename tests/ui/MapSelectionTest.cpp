// The map input without a tool on a small fixture map: the inspection click
// and its walk up a cell, which window opens and closes and when, the route
// flip on the shown points piece, the route arrows, the selection marker and
// the train tags.
#include "MapInputFakes.h"

#include "gfx/GfxTestSupport.h"
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "transport/PointsSchedule.h"
#include "support/ThreadedSuites.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MapSelection.h"
#include "ui/WindowOpen.h"
#include "ui/contents/Draw2D.h"
#include "ui/windows/FinanceWindow.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace mapselectiontest {

KV_THREADED_SUITE(TrainTagDrawing);

using kvtest::MapCall;

// The cells of the fixture map (x, y, level).
constexpr int kStationX = 10, kStationY = 10, kStationLevel = 2; // a 3-line station
constexpr int kRaisedLevel = 3;                                  // points track above it
constexpr int kPointsX = 20, kPointsY = 20, kPointsLevel = 2;    // a points piece on the ground
constexpr int kHouseX = 30, kHouseY = 30, kHouseLevel = 2;       // an owned building
constexpr int kPlainX = 40, kPlainY = 40;                        // plain track, no points record
constexpr int kEmptyX = 50, kEmptyY = 50;
constexpr int kPointsCode = 40; // a points piece's track code
constexpr int kStationKey = 3;
constexpr int kHouseMarker = 7;
constexpr int kRecordAbove = 12, kRecordOnGround = 30;

// The map input's world with stations by cell and trains by slot.
class FixtureWorld : public kvtest::RecordingMapWorld {
public:
    std::set<std::tuple<int, int, int>> stations;
    std::set<int> used, onMap;
    int resets = 0;

    int FindStation(int x, int y, int level, int& key, int& key2) override {
        if (!stations.count({x, y, level})) return 0;
        key = kStationKey;
        key2 = 0;
        return 1;
    }
    int TrainSlotUsed(int slot) override { return used.count(slot) ? 1 : 0; }
    int TrainOnMap(int slot) override { return onMap.count(slot) ? 1 : 0; }
    void ResetCursorCell() override { ++resets; }
};

// What the selection asks beyond the cells, recorded.
class RecordingSelection : public MapSelectionWorld {
public:
    std::map<std::tuple<int, int, int, int>, int> records; // (n, x, y, level) -> index
    std::set<int> inUse;
    std::map<int, std::pair<float, float>> leadCars;
    int trainBit = 0, routeChoice = 0, owned = 1, marker = kHouseMarker;

    std::vector<MapCall> calls;
    void Log(std::string name, std::vector<int64_t> args = {}) { calls.push_back({std::move(name), std::move(args)}); }
    std::vector<MapCall> Named(const std::string& name) const {
        std::vector<MapCall> out;
        for (const MapCall& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }

    int FindPointsRecord(int n, int x, int y, int level) override {
        const auto it = records.find({n, x, y, level});
        return it != records.end() ? it->second : -1;
    }
    int PointsRecordInUse(int index) override { return inUse.count(index) ? 1 : 0; }
    void DrawRouteMarker(int index, int train, std::uint32_t colour) override {
        Log("DrawRouteMarker", {index, train, colour});
    }
    int TestPointsTrainBit(int, int) override { return trainBit; }
    int RouteChoice(int, int) override { return routeChoice; }
    void DrawSelectionMarker(int slot) override { Log("DrawSelectionMarker", {slot}); }
    bool LeadCarScreenPoint(int slot, float& sx, float& sy) override {
        const auto it = leadCars.find(slot);
        if (it == leadCars.end()) return false;
        sx = it->second.first;
        sy = it->second.second;
        return true;
    }
    void SetCursorCell(int x, int y, int level) override { Log("SetCursorCell", {x, y, level}); }
    int IsCellOwnedInView(int, int, int) override { return owned; }
    int FindPropertyMarkerAt(int, int, int) override { return marker; }
    void ScrollPropertyListToMarker() override { Log("ScrollPropertyListToMarker"); }
    void LoadPointsRouteChoices(int x, int y, int level, int repeat) override {
        Log("LoadPointsRouteChoices", {x, y, level, repeat});
    }
    void LoadPointsMinutes(int x, int y, int level, int repeat, int train) override {
        Log("LoadPointsMinutes", {x, y, level, repeat, train});
    }
    void LoadStationSummary(int x, int y, int level) override { Log("LoadStationSummary", {x, y, level}); }
    void LoadTimetableEntry(int x, int y, int level, int train, int line) override {
        Log("LoadTimetableEntry", {x, y, level, train, line});
    }
    void SetPointsRouteForSelected(int setting) override { Log("SetPointsRouteForSelected", {setting}); }
};

// The map input's fixture with the fixture map's worlds in place.
class MapSelectionTest : public kvtest::MapInputTestBase {
protected:
    void SetUp() override {
        MapInputTestBase::SetUp();
        SetMapInputWorld(&map_);
        SetMapSelectionWorld(&selection_);
        PanelClipRect = {};

        map_.SetCell(kStationX, kStationY, kStationLevel, CategoryStation, 2, 1);
        map_.stations.insert({kStationX, kStationY, kStationLevel});
        map_.SetCell(kStationX, kStationY, kRaisedLevel, CategoryTrack, kPointsCode, 0);
        selection_.records[{0, kStationX, kStationY, kRaisedLevel}] = kRecordAbove;
        map_.SetCell(kPointsX, kPointsY, kPointsLevel, CategoryTrack, kPointsCode, 3);
        selection_.records[{0, kPointsX, kPointsY, kPointsLevel}] = kRecordOnGround;
        map_.SetCell(kHouseX, kHouseY, kHouseLevel, CategoryHouses, 1, 0);
        map_.SetCell(kPlainX, kPlainY, 2, CategoryTrack, 1, 0);
        SelectedTrain = 5;
        SelectedLine = 1;
        HandleViewInput(nullptr); // the frame that enters mode 15
    }
    void TearDown() override {
        SetMapSelectionWorld(nullptr);
        MapInputTestBase::TearDown();
        GameInfo.gameRunning = 0;
        ListSelectionArrays.trainRows.fill(0);
    }

    void Point(int x, int y, int level = 2) {
        map_.cursorX = x;
        map_.cursorY = y;
        map_.cursorLevel = level;
    }
    void Frame(int left, int right = kButtonUp) {
        PointerState.left = left;
        PointerState.right = right;
        HandleViewInput(nullptr);
        PointerState.left = PointerState.right = kButtonUp;
    }
    // A click after both buttons were up (a window closed before it no
    // longer holds the map's clicks back).
    void Click(int x, int y, int level = 2) {
        Point(x, y, level);
        SuppressMapClick = 0;
        Frame(kButtonReleased);
    }
    void RightClick(int x, int y, int level = 2) {
        Point(x, y, level);
        SuppressMapClick = 0;
        Frame(kButtonUp, kButtonReleased);
    }
    // Which of the inspection windows 80, 81, 82 is open, as a bit each.
    static int OpenInspection() {
        return (IsWindowOpen(WindowInspectTool) ? 1 : 0) | (IsWindowOpen(WindowPointsTool) ? 2 : 0) |
            (IsWindowOpen(WindowStationTool) ? 4 : 0);
    }

    FixtureWorld map_;
    RecordingSelection selection_;
};

constexpr int kOnly80 = 1, kOnly81 = 2, kOnly82 = 4;

// --- the walk up a cell

TEST_F(MapSelectionTest, RepeatedClicksOnAStationUnderRaisedPointsWalkUpAndRoundAgain) {
    struct Step {
        int open;       // the inspection windows open after the click
        int pickLevel;  // InspectPick's level
        int pickRepeat; // and repeat count
    };
    // The station; the points above it; nothing further up (the walk passes
    // the top level and closes 81); the station again.
    const Step steps[] = {{kOnly82, 2, 0}, {kOnly81, 3, 0}, {0, 16, 0}, {kOnly82, 2, 0}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(::testing::Message() << "click " << i + 1);
        Click(kStationX, kStationY);
        EXPECT_EQ(OpenInspection(), steps[i].open);
        EXPECT_EQ(InspectPick().level, steps[i].pickLevel);
        EXPECT_EQ(InspectPick().values[kPickRepeat], steps[i].pickRepeat);
        EXPECT_EQ(InspectPick().values[kPickPreviousX], kStationX);
        EXPECT_EQ(InspectPick().values[kPickPreviousLevel], steps[i].pickLevel);
    }
}

TEST_F(MapSelectionTest, TheStationPickFillsTheSelectionAndLoadsTheEditor) {
    map_.view = 2;
    Click(kStationX, kStationY);
    ASSERT_EQ(OpenInspection(), kOnly82);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.x, kStationX);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.y, kStationY);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.level, kStationLevel);
    // Category 5, the station's key, its direction 1 turned by view 2.
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.values[kStationPickCategory], CategoryStation);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.values[kStationPickKey], kStationKey);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.values[kStationPickDirection], 3);
    EXPECT_EQ(StationLineCount, 3); // subtype 2 + 1
    EXPECT_EQ(InspectPick().values[kPickCategory], CategoryStation);
    EXPECT_EQ(InspectPick().values[kPickSubtype], 2);
    EXPECT_EQ(InspectPick().values[kPickDirection], 3);
    ASSERT_EQ(selection_.Named("LoadStationSummary").size(), 1u);
    EXPECT_EQ(selection_.Named("LoadStationSummary")[0].args, (std::vector<int64_t>{10, 10, 2}));
    ASSERT_EQ(selection_.Named("LoadTimetableEntry").size(), 1u);
    EXPECT_EQ(selection_.Named("LoadTimetableEntry")[0].args, (std::vector<int64_t>{10, 10, 2, 5, 1}));
    EXPECT_EQ(selection_.Named("SetCursorCell")[0].args, (std::vector<int64_t>{10, 10, 2}));
}

TEST_F(MapSelectionTest, WithNoTrainChosenOnlyThePointsMinutesAreNotLoaded) {
    SelectedTrain = 60;
    Click(kStationX, kStationY);
    EXPECT_EQ(OpenInspection(), kOnly82);
    EXPECT_EQ(selection_.Named("LoadStationSummary").size(), 1u);
    ASSERT_EQ(selection_.Named("LoadTimetableEntry").size(), 1u); // the station part
    EXPECT_EQ(selection_.Named("LoadTimetableEntry")[0].args, (std::vector<int64_t>{10, 10, 2, 60, 1}));
    Click(kStationX, kStationY);
    EXPECT_EQ(OpenInspection(), kOnly81);
    EXPECT_EQ(selection_.Named("LoadPointsRouteChoices").size(), 1u);
    EXPECT_TRUE(selection_.Named("LoadPointsMinutes").empty());
}

TEST_F(MapSelectionTest, AStationSubtypeBeyondFiveLinesCountsFive) {
    for (const auto& [subtype, lines] : {std::pair{0, 1}, {4, 5}, {9, 5}, {-3, 1}}) {
        map_.SetCell(kStationX, kStationY, kStationLevel, CategoryStation, subtype, 0);
        CloseWindow(nullptr, WindowStationTool);
        InspectPick() = InspectPickRecord{};
        Click(kStationX, kStationY);
        EXPECT_EQ(StationLineCount, lines) << subtype;
    }
}

TEST_F(MapSelectionTest, ThePointsPickFillsTheSelectionAndLoadsTheEditor) {
    map_.view = 1;
    Click(kPointsX, kPointsY);
    ASSERT_EQ(OpenInspection(), kOnly81);
    const TrackTypeInfo info = GetTrackTypeInfo(kPointsCode);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.x, kPointsX);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.level, kPointsLevel);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickRepeat], 0);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickFamily], info.family);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickIndex], info.index);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickDirection], 0); // 3 turned by view 1
    EXPECT_EQ(selection_.Named("LoadPointsRouteChoices")[0].args, (std::vector<int64_t>{20, 20, 2, 0}));
    EXPECT_EQ(selection_.Named("LoadPointsMinutes")[0].args, (std::vector<int64_t>{20, 20, 2, 0, 5}));
}

TEST_F(MapSelectionTest, TwoPointsPiecesOnACellArePickedInTurn) {
    selection_.records[{1, kPointsX, kPointsY, kPointsLevel}] = 31;
    Click(kPointsX, kPointsY);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickRepeat], 0);
    Click(kPointsX, kPointsY);
    EXPECT_EQ(OpenInspection(), kOnly81);
    EXPECT_EQ(kvtest::Family<CStationWindow>().pointsSelection.values[kPointsPickRepeat], 1);
    Click(kPointsX, kPointsY); // on up: nothing more, 81 closes
    EXPECT_EQ(OpenInspection(), 0);
}

TEST_F(MapSelectionTest, WhatIsNeitherStationNorPointsOpensTheCellWindow) {
    struct Case {
        const char* name;
        int x, y;
        int open;
        bool picked;
    };
    const Case cases[] = {
        {"building", kHouseX, kHouseY, kOnly80, true},
        {"plain track is stepped over", kPlainX, kPlainY, 0, false},
        {"an empty cell", kEmptyX, kEmptyY, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(nullptr, WindowPointsTool, 1); // any other inspection window closes
        map_.resets = 0;
        Click(c.x, c.y);
        EXPECT_EQ(OpenInspection(), c.open);
        EXPECT_EQ(map_.resets > 0, true); // a new pick, or nothing picked
        EXPECT_EQ(InspectPick().level, c.picked ? kHouseLevel : 16);
    }
}

TEST_F(MapSelectionTest, AnOwnedBuildingSelectsItsPropertyMarker) {
    Click(kHouseX, kHouseY);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().selectedPropertyMarker, kHouseMarker);
    EXPECT_EQ(selection_.Named("ScrollPropertyListToMarker").size(), 1u);

    CloseWindow(nullptr, WindowInspectTool);
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
    selection_.calls.clear();
    selection_.marker = -1; // owned, but no marker found
    map_.SetCell(kHouseX, kHouseY + 1, kHouseLevel, CategoryHouses, 1, 0);
    Click(kHouseX, kHouseY + 1);
    EXPECT_EQ(OpenInspection(), kOnly80);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().selectedPropertyMarker, -1);
    EXPECT_TRUE(selection_.Named("ScrollPropertyListToMarker").empty());
}

TEST_F(MapSelectionTest, WithTheLevelDisplayTheWalkStaysAtTheShownLevel) {
    map_.levelDisplay = 1;
    map_.displayedLevel = kStationLevel;
    Click(kStationX, kStationY, 0); // the cursor level does not matter
    EXPECT_EQ(OpenInspection(), kOnly82);
    Click(kStationX, kStationY); // the points above lie over the top level
    EXPECT_EQ(OpenInspection(), 0);
    EXPECT_EQ(InspectPick().level, kStationLevel + 1);
    Click(kStationX, kStationY);
    EXPECT_EQ(OpenInspection(), kOnly82);
}

// --- closing

TEST_F(MapSelectionTest, ASecondClickOnTheShownPointsClosesTheirWindow) {
    Click(kPointsX, kPointsY);
    ASSERT_EQ(OpenInspection(), kOnly81);
    Click(kPointsX, kPointsY);
    EXPECT_EQ(OpenInspection(), 0);
    EXPECT_EQ(SuppressMapClick, 1); // the releasing click does nothing more
}

TEST_F(MapSelectionTest, AClickOnAnotherObjectSwitchesTheWindow) {
    Click(kHouseX, kHouseY);
    ASSERT_EQ(OpenInspection(), kOnly80);
    Click(kPointsX, kPointsY);
    EXPECT_EQ(OpenInspection(), kOnly81);
    Click(kStationX, kStationY);
    EXPECT_EQ(OpenInspection(), kOnly82);
}

TEST_F(MapSelectionTest, NothingOpensOrClosesUnderAModalDialog) {
    struct Case {
        const char* name;
        int modal;
        int before; // the inspection window open before the click
        int x, y;
        int after;
    };
    const Case cases[] = {
        {"opening behind a modal dialog", WindowOptions, 0, kStationX, kStationY, 0},
        {"switching behind a modal dialog", WindowOptions, WindowInspectTool, kPointsX, kPointsY, kOnly80},
        {"closing behind a modal dialog", WindowOptions, WindowStationTool, kEmptyX, kEmptyY, kOnly82},
        {"opening behind a capture dialog", WindowMovieCapture, 0, kStationX, kStationY, 0},
        {"closing behind a capture dialog", WindowMovieCapture, WindowStationTool, kEmptyX, kEmptyY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWindowTablesToInitial();
        InspectPick() = InspectPickRecord{};
        selection_.calls.clear();
        if (c.before != 0) OpenWindow(nullptr, c.before, 1);
        WindowTable[std::size_t(c.modal)].flags |= kWindowModal;
        OpenWindow(nullptr, c.modal, 1);
        ASSERT_EQ(ModalFront, 1);
        Click(c.x, c.y);
        EXPECT_EQ(OpenInspection(), c.after);
        // The editor is not loaded for a window that did not open.
        EXPECT_TRUE(selection_.Named("LoadStationSummary").empty());
        EXPECT_TRUE(selection_.Named("LoadPointsRouteChoices").empty());
    }
}

TEST_F(MapSelectionTest, ClicksThatDoNotInspect) {
    struct Case {
        const char* name;
        int front;
        int suppress;
        int drag;
        int captured; // the capture the hit test keeps after a drag's release
    };
    const Case cases[] = {
        {"the structure palette's second page", WindowStructurePalette, 0, 0, 0},
        {"a window just closed", 0, 1, 0, 0},
        {"a drag runs", 0, 0, 1, 0},
        // The hit test has ended the map's drag at this release; the map
        // moved under the pointer, which now shows the cell of the press.
        {"the release that ends a map drag", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWindowTablesToInitial();
        if (c.front != 0) {
            FrontDialog = c.front;
            WindowTable[std::size_t(c.front)].page = 1;
        }
        SuppressMapClick = c.suppress;
        DragState.dragActive = c.drag;
        Frame(kButtonUp); // a mode change, if any, takes its frame
        Point(kStationX, kStationY);
        DragState.capturedControl = c.captured;
        Frame(kButtonReleased);
        DragState.capturedControl = 0; // the next frame's update ends it
        if (c.captured == 0) Frame(kButtonUp, kButtonReleased);
        EXPECT_EQ(MapInputMode, kMapModeInspect);
        EXPECT_EQ(OpenInspection(), 0);
        FrontDialog = 0;
        SuppressMapClick = 0;
        DragState.dragActive = 0;
    }
}

TEST_F(MapSelectionTest, ThePickCellFollowsThePointerWithoutAClick) {
    Point(77, 88, 4);
    Frame(kButtonUp);
    EXPECT_EQ(InspectPick().x, 77);
    EXPECT_EQ(InspectPick().y, 88);
    EXPECT_EQ(InspectPick().level, 0); // the level is the last pick's
    EXPECT_EQ(OpenInspection(), 0);
}

// --- the route flip

TEST_F(MapSelectionTest, ARightReleaseOnTheShownPointsFlipsTheSelectedTrainsWay) {
    struct Case {
        const char* name;
        int selectedTrain, trainBit, routeChoice;
        std::vector<MapCall> flips;
    };
    const Case cases[] = {
        {"first way to second", 5, 0, 0, {{"SetPointsRouteForSelected", {1}}}},
        {"second way to first", 5, 0, 1, {{"SetPointsRouteForSelected", {0}}}},
        {"the train has minute settings there", 5, 1, 0, {}},
        {"no train chosen", 60, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindow(nullptr, WindowPointsTool);
        InspectPick() = InspectPickRecord{};
        Click(kPointsX, kPointsY);
        ASSERT_EQ(OpenInspection(), kOnly81);
        selection_.calls.clear();
        SelectedTrain = c.selectedTrain;
        selection_.trainBit = c.trainBit;
        selection_.routeChoice = c.routeChoice;
        RightClick(kPointsX, kPointsY);
        const std::vector<MapCall> flips = selection_.Named("SetPointsRouteForSelected");
        ASSERT_EQ(flips.size(), c.flips.size());
        for (std::size_t i = 0; i < flips.size(); ++i) EXPECT_EQ(flips[i].args, c.flips[i].args);
        EXPECT_EQ(OpenInspection(), kOnly81); // the piece stays shown
        SelectedTrain = 5;
    }
}

TEST_F(MapSelectionTest, ARightReleaseElsewhereInspects) {
    Click(kPointsX, kPointsY);
    RightClick(kHouseX, kHouseY);
    EXPECT_EQ(OpenInspection(), kOnly80);
    EXPECT_TRUE(selection_.Named("SetPointsRouteForSelected").empty());
    RightClick(kStationX, kStationY); // 81 closed: a right release inspects too
    EXPECT_EQ(OpenInspection(), kOnly82);
}

// --- the marker, the arrows and the tags

TEST_F(MapSelectionTest, TheSelectionMarkerOnlyOverAPlacedTrainChosenInTheList) {
    struct Case {
        const char* name;
        int front, selected;
        bool used, onMap, drawn;
    };
    const Case cases[] = {
        {"train list", WindowTrainList, 5, true, true, true},
        {"vehicle catalogue", WindowVehicleCatalogue, 5, true, true, true},
        {"another dialog", WindowBuildPalette, 5, true, true, false},
        {"not on the map", WindowTrainList, 5, true, false, false},
        {"a free slot", WindowTrainList, 5, false, false, false},
        {"no train", WindowTrainList, 60, true, true, false},
    };
    WindowTable[WindowMainBar].open = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection_.calls.clear();
        map_.used = c.used ? std::set<int>{c.selected} : std::set<int>{};
        map_.onMap = c.onMap ? std::set<int>{c.selected} : std::set<int>{};
        FrontDialog = c.front;
        SelectedTrain = c.selected;
        Frame(kButtonUp);
        const std::vector<MapCall> marks = selection_.Named("DrawSelectionMarker");
        ASSERT_EQ(marks.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(marks[0].args, (std::vector<int64_t>{c.selected}));
        }
    }
}

TEST_F(MapSelectionTest, TheRouteArrowsFollowOptions26And88) {
    selection_.inUse = {kRecordAbove, kRecordOnGround};
    kvtest::Family<CStationWindow>().pointsSelection.x = kPointsX;
    kvtest::Family<CStationWindow>().pointsSelection.y = kPointsY;
    kvtest::Family<CStationWindow>().pointsSelection.level = kPointsLevel;
    WindowTable[WindowPointsTool].open = 1;
    struct Case {
        const char* name;
        int mainBar, option26, option88, selected;
        std::vector<std::vector<int64_t>> arrows;
    };
    const Case cases[] = {
        {"the shown piece", 1, 1, 0, 5, {{kRecordOnGround, 5, 0xffffff20}}},
        {"every piece, then the shown one", 1, 1, 1, 5,
            {{kRecordAbove, 5, 0xff66cccc}, {kRecordOnGround, 5, 0xff66cccc}, {kRecordOnGround, 5, 0xffffff20}}},
        {"option 26 off", 1, 0, 1, 5, {}},
        {"the main bar closed", 0, 1, 1, 5, {}},
        {"no train chosen", 1, 1, 1, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection_.calls.clear();
        WindowTable[WindowMainBar].open = c.mainBar;
        Option(OptionId::RouteHighlight).value = c.option26;
        Option(OptionId::PointsRouteMarkers).value = c.option88;
        SelectedTrain = c.selected;
        Frame(kButtonUp);
        std::vector<std::vector<int64_t>> arrows;
        for (const MapCall& call : selection_.Named("DrawRouteMarker")) arrows.push_back(call.args);
        EXPECT_EQ(arrows, c.arrows);
    }
}

TEST_F(MapSelectionTest, ATagIsHittableOnlyInTheFrameItIsDrawn) {
    WindowTable[WindowMainBar].open = 1;
    WindowTable[WindowMainBar].x = 3;
    WindowTable[WindowMainBar].slideX = 4;
    GameInfo.gameRunning = 1;
    Option(OptionId::TrainTags).value = 1;
    map_.used = {3, 4};
    map_.onMap = {3};
    selection_.leadCars[3] = {100.7f, 200.2f};
    selection_.leadCars[4] = {300.0f, 300.0f};
    Frame(kButtonUp);

    const UiControlRecord& tag = UiControlTable[kControlFirstTrainTag + 3];
    EXPECT_EQ(tag.flags, kControlHittable);
    EXPECT_EQ(tag.drawn, 1);
    // The box (sx + 24, sy − 28)–(sx + 52, sy − 14): 29 × 15.
    EXPECT_EQ(tag.left, 124);
    EXPECT_EQ(tag.top, 172);
    EXPECT_EQ(tag.right, 152);
    EXPECT_EQ(tag.bottom, 186);
    EXPECT_EQ(tag.x, 124 - 7); // inside the main bar
    // Slot 4 is not on the map: no tag.
    EXPECT_EQ(UiControlTable[kControlFirstTrainTag + 4].flags, 0);

    map_.onMap.clear(); // the train leaves the map
    Frame(kButtonUp);
    EXPECT_EQ(tag.flags, 0);

    map_.onMap = {3};
    for (const auto& [running, option] : {std::pair{0, 1}, {1, 0}}) {
        GameInfo.gameRunning = running;
        Option(OptionId::TrainTags).value = option;
        Frame(kButtonUp);
        EXPECT_EQ(tag.flags, 0) << running << " " << option;
    }
}

TEST(TrainTagDrawing, TheTagIsFilledByTheTrainsSelection) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    ResetWindowTablesToInitial();
    ResetOptionTable();
    FixtureWorld world;
    RecordingSelection selection;
    SetMapInputWorld(&world);
    SetMapSelectionWorld(&selection);
    PanelClipRect = {};
    WindowTable[WindowMainBar].open = 1;
    GameInfo.gameRunning = 1;
    Option(OptionId::TrainTags).value = 1;
    world.used = world.onMap = {0, 1};
    selection.leadCars[0] = {50.0f, 100.0f};
    selection.leadCars[1] = {150.0f, 100.0f};
    ListSelectionArrays.trainRows.fill(0);
    ListSelectionArrays.trainRows[1] = 1;

    gfxtest::DrawLog log;
    DrawMapSelection(world);
    std::vector<std::uint32_t> fills;
    for (const ScreenDrawCall& call : log.calls)
        if (call.primitive == gpu::PrimitiveType::TriangleStrip && !call.vertices.empty())
            fills.push_back(call.vertices[0].colour);
    // Alpha 230: the unselected train's grey, the selected train's yellow.
    EXPECT_NE(std::find(fills.begin(), fills.end(), 0xE6444444u), fills.end());
    EXPECT_NE(std::find(fills.begin(), fills.end(), 0xE6FFFF88u), fills.end());

    SetMapInputWorld(nullptr);
    SetMapSelectionWorld(nullptr);
    ListSelectionArrays.trainRows.fill(0);
    GameInfo.gameRunning = 0;
    ResetOptionTable();
    ResetWindowTablesToInitial();
}

// --- the saved pick

TEST(InspectPickRange, CellsOnTheMapOrMinusOne) {
    struct Case {
        int x, y, level, prevX, prevY, prevLevel;
        int ok;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 1},
        {255, 255, 15, 255, 255, 16, 1},
        {-1, -1, -1, -1, -1, -1, 1},
        {256, 0, 0, 0, 0, 0, 0},
        {0, -2, 0, 0, 0, 0, 0},
        {0, 0, 17, 0, 0, 0, 0},
        {0, 0, 0, 300, 0, 0, 0},
        {0, 0, 0, 0, 0, -5, 0},
    };
    for (const Case& c : cases) {
        InspectPickRecord pick;
        pick.x = c.x;
        pick.y = c.y;
        pick.level = c.level;
        pick.values[kPickPreviousX] = c.prevX;
        pick.values[kPickPreviousY] = c.prevY;
        pick.values[kPickPreviousLevel] = c.prevLevel;
        EXPECT_EQ(IsInspectPickInRange(pick), c.ok) << c.x << " " << c.y << " " << c.level;
    }
}

} // namespace mapselectiontest

namespace mapselectiontest {

// The game's own answers read the singleton table's points schedule.
TEST(MapSelectionGameWorld, ThePointsRecordsAndTheirWays) {
    CPointsSchedule schedule;
    ASSERT_EQ(schedule.ConstructArray(), 1);
    ASSERT_EQ(schedule.AddRecord(5, 6, 2, kPointsCode), 1);
    ASSERT_EQ(schedule.AddRecord(5, 6, 2, kPointsCode), 1);
    SingletonTable.pointsSchedule = &schedule;
    const GameCalendarRecord calendar = GameCalendar;
    GameCalendar.hour = 8;
    GameCalendar.minute = 15;
    CPointsSchedule::SetMinuteBits(7, 8, 0, *schedule.Record(1), 60);

    MapSelectionWorld& world = GetMapSelectionWorld();
    EXPECT_EQ(world.FindPointsRecord(0, 5, 6, 2), 0);
    EXPECT_EQ(world.FindPointsRecord(1, 5, 6, 2), 1);
    EXPECT_EQ(world.FindPointsRecord(2, 5, 6, 2), -1);
    EXPECT_EQ(world.PointsRecordInUse(1), 1);
    EXPECT_EQ(world.PointsRecordInUse(2), 0);
    EXPECT_EQ(world.PointsRecordInUse(500), 0);
    EXPECT_EQ(world.RouteChoice(7, 1), 1);
    EXPECT_EQ(world.RouteChoice(7, 0), 0);
    EXPECT_EQ(world.RouteChoice(60, 1), 0);       // no train: no bitmap read
    EXPECT_EQ(world.TestPointsTrainBit(7, 1), 0); // no fleet

    GameCalendar = calendar;
    SingletonTable.pointsSchedule = nullptr;
}

} // namespace mapselectiontest
