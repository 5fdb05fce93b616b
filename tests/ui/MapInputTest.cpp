// The input on the map against a recording world: which tool each dialog
// chooses, how a mode change waits, what a click builds and books, the
// refusals, the area placement's thinning and the level rules.
#include "MapInputFakes.h"

#include "core/SoundWaves.h"
#include "ui/windows/PaletteWindows.h"
#include "world/WorldGrid.h"
#include "ui/FamiliesFixture.h"

#include <random>

namespace {

using kvtest::MapCall;
using kvtest::MapInputTestBase;

// --- the mode table

struct MapModeCase {
    const char* name;
    int front, page;
    int trackEntry, trackAction, stationList, stationAction, structureAction;
    int usedTrain, trainOnMap, overMap;
    int mode;
};

class MapInputModes : public MapInputTestBase, public ::testing::WithParamInterface<MapModeCase> {};

TEST_P(MapInputModes, TheDialogInFrontChoosesTheTool) {
    const MapModeCase& c = GetParam();
    Front(c.front, c.page);
    TrackPaletteGroup.selectedEntry[0] = c.trackEntry;
    kvtest::Family<CPaletteWindows>().trackAction = c.trackAction;
    StationPaletteList.list = c.stationList;
    kvtest::Family<CPaletteWindows>().stationAction = c.stationAction;
    kvtest::Family<CPaletteWindows>().structureMode = c.structureAction;
    SelectedTrain = 7;
    world_.usedTrain = c.usedTrain;
    world_.trainOnMap = c.trainOnMap;
    PointerState.hovered = c.overMap ? 1 : 500;
    Settle();
    Frame();
    EXPECT_EQ(MapInputMode, c.mode);
    EXPECT_EQ(PreviousMapInputMode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Table, MapInputModes,
    ::testing::Values(MapModeCase{"NoDialog", 0, 0, 0, 0, 0, 0, 0, -1, 0, 1, 15},
        MapModeCase{"OffTheMap", 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0},
        MapModeCase{"LayTrack", 90, 0, 0, 0, 0, 0, 0, -1, 0, 1, 3},
        MapModeCase{"LayTrackOffTheMap", 90, 0, 0, 0, 0, 0, 0, -1, 0, 0, 3},
        MapModeCase{"RemoveTrack", 90, 0, 0, 1, 0, 0, 0, -1, 0, 1, 4},
        MapModeCase{"RemoveTrackOffTheMap", 90, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0},
        MapModeCase{"TrackStructure", 90, 0, 5, 0, 0, 0, 0, -1, 0, 1, 5},
        MapModeCase{"RemoveTrackStructure", 90, 0, 5, 1, 0, 0, 0, -1, 0, 1, 6},
        MapModeCase{"Station", 90, 1, 0, 0, 0, 0, 0, -1, 0, 1, 7},
        MapModeCase{"RemoveStation", 90, 1, 0, 0, 0, 1, 0, -1, 0, 1, 8},
        MapModeCase{"Facility", 90, 1, 0, 0, 1, 0, 0, -1, 0, 1, 9},
        MapModeCase{"RemoveFacility", 90, 1, 0, 0, 1, 1, 0, -1, 0, 1, 10},
        MapModeCase{"Building", 91, 0, 0, 0, 0, 0, 0, -1, 0, 1, 11},
        MapModeCase{"Demolish", 91, 0, 0, 0, 0, 0, 1, -1, 0, 1, 12},
        MapModeCase{"EdgeLinkPage", 91, 1, 0, 0, 0, 0, 0, -1, 0, 1, 15},
        MapModeCase{"TrainFromTheList", 89, 0, 0, 0, 0, 0, 0, 7, 0, 1, 1},
        MapModeCase{"TrainFromTheCatalogue", 95, 0, 0, 0, 0, 0, 0, 7, 0, 1, 1},
        MapModeCase{"TrainAlreadyOnTheMap", 89, 0, 0, 0, 0, 0, 0, 7, 1, 1, 15},
        MapModeCase{"TrainSlotFree", 89, 0, 0, 0, 0, 0, 0, -1, 0, 1, 15}),
    [](const ::testing::TestParamInfo<MapModeCase>& info) { return std::string(info.param.name); });

TEST_F(MapInputTestBase, ASelectedTrainOfSixtyOrMoreIsNone) {
    Front(WindowTrainList, 0);
    SelectedTrain = 60;
    world_.usedTrain = 60;
    Settle();
    EXPECT_EQ(MapInputMode, kMapModeInspect);
}

TEST_F(MapInputTestBase, NothingRunsWhileTheTitleIsOpen) {
    WindowTable[WindowTitle].open = 1;
    Front(WindowBuildPalette, 0);
    Settle();
    Frame();
    EXPECT_EQ(world_.begins, 0);
    EXPECT_EQ(world_.layTrackCalls, 0);
}

// --- mode changes

TEST_F(MapInputTestBase, AModeChangeWaitsForTheButtonThenTakesAnIdleFrame) {
    Front(WindowBuildPalette, 0);
    Frame(kButtonHeld);
    EXPECT_EQ(MapInputMode, kMapModeNone); // the previous mode stays
    EXPECT_EQ(world_.begins, 0);
    Frame(kButtonReleased); // released: the change takes this frame
    EXPECT_EQ(MapInputMode, kMapModeLayTrack);
    EXPECT_GT(world_.begins, 0);
    EXPECT_EQ(world_.layTrackCalls, 0);
    EXPECT_EQ(world_.getCursorCalls, 0);
    EXPECT_TRUE(world_.changes.empty());
    Frame();
    EXPECT_EQ(world_.layTrackCalls, 1);
}

TEST_F(MapInputTestBase, TheClickThatClosedAWindowLaysNoTrack) {
    Front(WindowBuildPalette, 0);
    Settle();
    SuppressMapClick = 1;
    Click();
    Click();
    EXPECT_EQ(world_.layTrackCommits, (std::vector<int>{0, 0}));
    EXPECT_TRUE(world_.changes.empty());
    EXPECT_TRUE(world_.bookings.empty());
}

TEST_F(MapInputTestBase, ADragReleaseIsNoClick) {
    Front(WindowBuildPalette, 0);
    Settle();
    DragState.dragActive = 1;
    Click();
    EXPECT_EQ(world_.layTrackCommits, (std::vector<int>{0}));
}

// The release after the map was dragged: the hit test has ended the drag
// already and keeps the map surface's capture until the next frame. No tool
// takes it as a click (the map moved under the pointer, which now shows the
// cell of the press); the release of a plain click has no capture left.
TEST_F(MapInputTestBase, TheReleaseThatEndsAMapDragBuildsNothing) {
    constexpr int kMapSurface = 1;
    Front(WindowBuildPalette, 0);
    Settle();
    DragState.capturedControl = kMapSurface;
    Click();
    EXPECT_EQ(world_.layTrackCommits, (std::vector<int>{0}));

    world_.Clear();
    Front(WindowStructurePalette, 0);
    ToolSelection.category = CategoryHotels;
    ToolSelection.subtype = 2;
    Settle();
    DragState.capturedControl = kMapSurface;
    Click();
    EXPECT_TRUE(world_.changes.empty());
    EXPECT_TRUE(world_.bookings.empty());
    DragState.capturedControl = 0;
    Click();
    EXPECT_FALSE(world_.bookings.empty());
}

// --- bookings

TEST_F(MapInputTestBase, ATrackRunIsBookedOnceWhenTheSecondClickBuildsIt) {
    Front(WindowBuildPalette, 0);
    Settle();
    world_.quote = MapQuote{500, 200, 1'000, 0};
    Click(); // starts the run
    EXPECT_EQ(world_.runPhase, 1);
    for (int i = 0; i < 5; ++i) Frame(); // dragged
    EXPECT_TRUE(world_.bookings.empty());
    EXPECT_TRUE(world_.sounds.empty());
    Click(); // builds it
    Frame();
    Frame();
    ASSERT_EQ(world_.changes.size(), 1u);
    ASSERT_EQ(world_.bookings.size(), 2u);
    // The land of the cleared cells, then the track and the clearing.
    EXPECT_EQ(world_.bookings[0].args, (std::vector<int64_t>{CategoryTrack, 200}));
    EXPECT_EQ(world_.bookings[1].args, (std::vector<int64_t>{CategoryTrack, 1'000 + 300}));
    EXPECT_EQ(world_.sounds, (std::vector<int>{WaveBuild}));
}

TEST_F(MapInputTestBase, APlacedBuildingIsBookedOnce) {
    Front(WindowStructurePalette, 0);
    ToolSelection.category = CategoryHotels;
    ToolSelection.subtype = 2;
    Settle();
    Click();
    Frame();
    ASSERT_EQ(world_.bookings.size(), 2u);
    EXPECT_EQ(world_.bookings[0].name, "PostStoredExpense");
    EXPECT_EQ(world_.bookings[1].name, "PostExpense");
    EXPECT_EQ(world_.bookings[1].args, (std::vector<int64_t>{CategoryHotels, 700}));
    EXPECT_EQ(world_.sounds, (std::vector<int>{WaveBuild}));
    // The hotel is owned: its property cell holds the stored cost and the
    // collected price.
    bool recorded = false;
    for (const MapCall& c : world_.changes)
        if (c.name == "SetPropertyCell") recorded = c.args[6] == 100 + 700;
    EXPECT_TRUE(recorded);
}

TEST_F(MapInputTestBase, ADemolitionIsBookedOnce) {
    Front(WindowStructurePalette, 0);
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    world_.SetCell(20, 30, 2, CategoryHotels, 1);
    Settle();
    Click();
    Frame();
    ASSERT_EQ(world_.bookings.size(), 2u);
    EXPECT_EQ(world_.bookings[0].name, "ChargeTwentyPercent");
    EXPECT_EQ(world_.bookings[1].name, "PostExpense");
    EXPECT_EQ(world_.sounds, (std::vector<int>{WaveRemove}));
}

TEST_F(MapInputTestBase, ATrackRemovalIsBookedOnceUnderItsPreviewCategory) {
    Front(WindowBuildPalette, 0);
    kvtest::Family<CPaletteWindows>().trackAction = 1;
    world_.SetCell(20, 30, 2, CategoryTrack, 2);
    Settle();
    Click();
    Frame();
    ASSERT_EQ(world_.bookings.size(), 1u);
    EXPECT_EQ(world_.bookings[0].name, "PostExpenseByType");
    EXPECT_EQ(world_.bookings[0].args[1], 20);
    EXPECT_EQ(world_.sounds, (std::vector<int>{WaveRemove}));
}

TEST_F(MapInputTestBase, APlacedTrainPaysHalfAMillionPerCar) {
    Front(WindowTrainList, 0);
    SelectedTrain = 7;
    world_.usedTrain = 7;
    world_.cars = 4;
    Settle();
    Click();
    ASSERT_EQ(world_.bookings.size(), 1u);
    EXPECT_EQ(world_.bookings[0].args, (std::vector<int64_t>{4}));
}

// --- refusals

struct MapRefusalCase {
    const char* name;
    std::function<void(kvtest::RecordingMapWorld&)> arrange;
    NoticeId notice;
};

class MapInputRefusals : public MapInputTestBase, public ::testing::WithParamInterface<MapRefusalCase> {};

void ArrangeBuilding(kvtest::RecordingMapWorld&, int category) {
    FrontDialog = WindowStructurePalette;
    ToolSelection.category = category;
    ToolSelection.subtype = 1;
}
void ArrangeStation(kvtest::RecordingMapWorld&) {
    FrontDialog = WindowBuildPalette;
    WindowTable[WindowBuildPalette].page = 1;
    kvtest::LayPaletteEntry(1, 0, 0, CategoryStation, 0);
}

TEST_P(MapInputRefusals, ANoticeChangesNeitherTheWorldNorTheLedger) {
    GetParam().arrange(world_);
    Settle();
    world_.Clear();
    Click();
    Frame();
    ASSERT_EQ(world_.notices.size(), 1u);
    EXPECT_EQ(int(world_.notices[0].group), int(GetParam().notice.group));
    EXPECT_EQ(world_.notices[0].index, GetParam().notice.index);
    EXPECT_TRUE(world_.changes.empty()) << world_.changes.front().name;
    EXPECT_TRUE(world_.bookings.empty()) << world_.bookings.front().name;
    EXPECT_TRUE(world_.sounds.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MapInputRefusals,
    ::testing::Values(MapRefusalCase{"AirportInTheTrackRun",
                          [](kvtest::RecordingMapWorld& w) {
                              FrontDialog = WindowBuildPalette;
                              w.quote.airport = 1;
                          },
                          mapnotice::kAirportInTheWay},
        MapRefusalCase{"AirportAwayFromLevelTwo",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeBuilding(w, CategoryAirport);
                w.ground = w.cursorLevel = 3;
            },
            mapnotice::kAirportLevel},
        MapRefusalCase{"ThirdAirport",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeBuilding(w, CategoryAirport);
                w.airports = 2;
            },
            mapnotice::kAirportCount},
        MapRefusalCase{"MaterialShort",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeBuilding(w, CategoryHotels);
                w.material = 0;
            },
            mapnotice::kMaterialShort},
        MapRefusalCase{"BuildingBelowTheGround",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeBuilding(w, CategoryHotels);
                w.levelDisplay = 1;
                w.displayedLevel = 1;
            },
            mapnotice::kBuildingBelowGround},
        MapRefusalCase{"BuildingAboveTheGround",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeBuilding(w, CategoryHotels);
                w.levelDisplay = 1;
                w.displayedLevel = 4;
            },
            mapnotice::kBuildingAboveGround},
        MapRefusalCase{"StationCheckBit4",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                w.stationCheck = 4;
            },
            NoticeId{NoticeGroup::Construction, 11}},
        MapRefusalCase{"StationCheckBit16",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                w.stationCheck = 16;
            },
            NoticeId{NoticeGroup::Construction, 13}},
        MapRefusalCase{"NoFreeStation",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                w.freeStations = 0;
            },
            mapnotice::kNoFreeStation},
        MapRefusalCase{"TrainRefusedA",
            [](kvtest::RecordingMapWorld& w) {
                FrontDialog = WindowTrainList;
                SelectedTrain = w.usedTrain = 3;
                w.placeTrainResult = -1;
            },
            mapnotice::kTrainNotPlaced},
        MapRefusalCase{"TrainRefusedB",
            [](kvtest::RecordingMapWorld& w) {
                FrontDialog = WindowTrainList;
                SelectedTrain = w.usedTrain = 3;
                w.placeTrainResult = -2;
            },
            mapnotice::kTrainNotPlacedB},
        MapRefusalCase{"StationNotRemovable",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                kvtest::Family<CPaletteWindows>().stationAction = 1;
                w.SetCell(20, 30, 2, CategoryStation, 1);
                w.stationRemovable = 0;
            },
            mapnotice::kStationNotRemovable},
        MapRefusalCase{"TrackNotRemovable",
            [](kvtest::RecordingMapWorld& w) {
                FrontDialog = WindowBuildPalette;
                kvtest::Family<CPaletteWindows>().trackAction = 1;
                w.SetCell(20, 30, 2, CategoryTrack, 2);
                w.trackBlocked = 1;
            },
            mapnotice::kTrackNotRemovable}),
    [](const ::testing::TestParamInfo<MapRefusalCase>& info) { return std::string(info.param.name); });

// --- every placement and removal books once

struct MapBookingCase {
    const char* name;
    std::function<void(kvtest::RecordingMapWorld&)> arrange;
    std::vector<std::string> bookings;
    int sound;
};

class MapInputBookings : public MapInputTestBase, public ::testing::WithParamInterface<MapBookingCase> {};

TEST_P(MapInputBookings, AClickBooksEachAmountOnceAndLaterFramesNothing) {
    GetParam().arrange(world_);
    Settle();
    Click();
    for (int i = 0; i < 3; ++i) Frame();
    std::vector<std::string> names;
    for (const MapCall& b : world_.bookings) names.push_back(b.name);
    EXPECT_EQ(names, GetParam().bookings);
    EXPECT_EQ(world_.sounds, (std::vector<int>{GetParam().sound}));
    EXPECT_TRUE(world_.notices.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MapInputBookings,
    ::testing::Values(MapBookingCase{"Station", [](kvtest::RecordingMapWorld& w) { ArrangeStation(w); },
                          {"GetBuildCost", "PostExpense"}, WaveBuild},
        MapBookingCase{"MovedStation",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                w.stationCheck = 0x8000;
            },
            {"GetBuildCost", "PostExpense"}, WaveBuild},
        MapBookingCase{"StationRemoved",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                kvtest::Family<CPaletteWindows>().stationAction = 1;
                w.SetCell(20, 30, 2, CategoryStation, 1);
            },
            {"ChargeTwentyPercentOfCost", "PostExpense"}, WaveRemove},
        MapBookingCase{"FacilityRemoved",
            [](kvtest::RecordingMapWorld& w) {
                ArrangeStation(w);
                StationPaletteList.list = 1;
                kvtest::Family<CPaletteWindows>().stationAction = 1;
                w.SetCell(20, 30, 2, CategoryStationConcourse, 3);
            },
            {"ChargeTwentyPercent", "PostExpense"}, WaveRemove},
        MapBookingCase{"TrackStructure",
            [](kvtest::RecordingMapWorld&) {
                FrontDialog = WindowBuildPalette;
                TrackPaletteGroup.selectedEntry[0] = 4;
                kvtest::LayPaletteEntry(0, 0, 4, CategoryTrack, 63);
                ToolSelection.category = CategoryTrack;
            },
            {"GetHeightScaledCost", "PostExpense"}, WaveBuild}),
    [](const ::testing::TestParamInfo<MapBookingCase>& info) { return std::string(info.param.name); });

TEST_F(MapInputTestBase, ASecondAirportAtLevelTwoIsAccepted) {
    ArrangeBuilding(world_, CategoryAirport);
    world_.airports = 1;
    Settle();
    Click();
    EXPECT_TRUE(world_.notices.empty());
    ASSERT_FALSE(world_.changes.empty());
    EXPECT_EQ(world_.changes[0].name, "PlaceStructure");
}

// --- station levels

struct MapStationLevelCase {
    int kind, displayed, byte3;
    int index; // of group 3; 0 accepted
};

class MapInputStationLevels : public MapInputTestBase, public ::testing::WithParamInterface<MapStationLevelCase> {};

TEST_P(MapInputStationLevels, TheStationKindDecidesWhereItMayStand) {
    const MapStationLevelCase& c = GetParam();
    ArrangeStation(world_);
    StationPaletteList.selectedEntry[0] = c.kind;
    kvtest::LayPaletteEntry(1, 0, c.kind, CategoryStation, c.kind);
    world_.ground = world_.cursorLevel = 3;
    world_.levelDisplay = 1;
    world_.displayedLevel = c.displayed;
    world_.byte3 = c.byte3;
    Settle();
    Click();
    if (c.index == 0) {
        EXPECT_TRUE(world_.notices.empty());
        ASSERT_EQ(world_.changes.size(), 1u);
        EXPECT_EQ(world_.changes[0].name, "PlaceStation");
        return;
    }
    ASSERT_EQ(world_.notices.size(), 1u);
    EXPECT_EQ(world_.notices[0].group, NoticeGroup::Construction);
    EXPECT_EQ(world_.notices[0].index, c.index);
    EXPECT_TRUE(world_.changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MapInputStationLevels,
    ::testing::Values(MapStationLevelCase{0, 4, 0, 37}, MapStationLevelCase{0, 2, 0, 38},
        MapStationLevelCase{0, 3, 0, 0}, MapStationLevelCase{3, 5, 0, 37}, MapStationLevelCase{3, 1, 0, 38},
        MapStationLevelCase{1, 2, 0, 38}, MapStationLevelCase{1, 6, 0, 0}, MapStationLevelCase{2, 3, 0, 36},
        MapStationLevelCase{2, 5, 1, 0}, MapStationLevelCase{2, 2, 0, 0}));

// --- levels

TEST_F(MapInputTestBase, AToolLevelAboveElevenWithTheLevelDisplayOffDoesNothing) {
    ArrangeBuilding(world_, CategoryHotels);
    world_.cursorLevel = world_.ground = 12;
    Settle();
    Click();
    EXPECT_EQ(world_.placeStructureCalls, 0);
    EXPECT_TRUE(world_.changes.empty());
    world_.cursorLevel = world_.ground = 11;
    Click();
    EXPECT_EQ(world_.placeStructureCalls, 1);
}

// --- demolishing a level crossing

struct MapCrossingCase {
    int subtype, direction, track;
};

class MapInputCrossings : public MapInputTestBase, public ::testing::WithParamInterface<MapCrossingCase> {};

TEST_P(MapInputCrossings, ADemolishedCrossingLeavesPlainTrackByItsDirection) {
    const MapCrossingCase& c = GetParam();
    FrontDialog = WindowStructurePalette;
    kvtest::Family<CPaletteWindows>().structureMode = 1;
    world_.SetCell(20, 30, 2, CategoryTrack, c.subtype, c.direction);
    Settle();
    Click();
    ASSERT_EQ(world_.changes.size(), 2u);
    EXPECT_EQ(world_.changes[0].name, "ClearObject");
    EXPECT_EQ(world_.changes[1].args, (std::vector<int64_t>{CategoryTrack, c.track, 0, 20, 30, 2}));
}

INSTANTIATE_TEST_SUITE_P(Table, MapInputCrossings,
    ::testing::Values(MapCrossingCase{52, 0, 37}, MapCrossingCase{53, 1, 32}, MapCrossingCase{54, 2, 37},
        MapCrossingCase{52, 3, 32}));

// --- area placement

class MapInputArea : public MapInputTestBase {
protected:
    void Arrange(int category, int subtype, int randomDirections) {
        ArrangeBuilding(world_, category);
        ToolSelection.subtype = subtype;
        Option(OptionId::AreaPlacement).value = 1;
        Option(OptionId::AreaSelection).value = 1;
        Option(OptionId::AreaRandomDirections).value = randomDirections;
        world_.areaActive = 1;
        world_.selectionStep = 1;
        world_.selection = MapCellArea{10, 20, 17, 27};
        world_.ground = world_.cursorLevel = 4;
    }
    std::vector<MapCall> Placed() const {
        std::vector<MapCall> out;
        for (const MapCall& c : world_.changes)
            if (c.name == "PutObject") out.push_back(c);
        return out;
    }
};

TEST_F(MapInputArea, TreesAreThinnedByTheDrawModuloTwelve) {
    Arrange(CategoryTrees, 1, 1);
    std::mt19937 generator(1234);
    std::vector<int> draws;
    world_.random = [&] {
        draws.push_back(int(generator() % 32768));
        return draws.back();
    };
    Settle();
    Click();
    // Two draws a cell, x outer and y inner: the direction, then the thinning.
    ASSERT_EQ(draws.size(), 2u * 64);
    std::vector<std::vector<int64_t>> expected;
    std::size_t d = 0;
    for (int x = 10; x <= 17; ++x)
        for (int y = 20; y <= 27; ++y, d += 2)
            if (draws[d + 1] % 12 < 6) expected.push_back({CategoryTrees, 1, draws[d] & 3, x, y, 4});
    const std::vector<MapCall> placed = Placed();
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].args, expected[i]) << i;
    EXPECT_GT(placed.size(), 10u);
    EXPECT_LT(placed.size(), 54u);
}

TEST_F(MapInputArea, FieldsOfASubtypeOtherThanThreeAreNeverPlacedOnADrawOfThree) {
    Arrange(CategoryFields, 1, 1);
    world_.random = [] { return 13; }; // 13 mod 10 is 3
    Settle();
    Click();
    EXPECT_TRUE(Placed().empty());
    Arrange(CategoryFields, 3, 1);
    Click();
    EXPECT_EQ(Placed().size(), 64u);
}

TEST_F(MapInputArea, AStructureWhoseTopLiesAboveLevelFifteenIsSkipped) {
    Arrange(CategoryHouses, 1, 0);
    world_.heightLevels = 6;
    world_.ground = 11; // top at 16
    Settle();
    Click();
    EXPECT_TRUE(Placed().empty());
    world_.ground = 10; // top at 15
    Click();
    EXPECT_EQ(Placed().size(), 64u);
}

TEST_F(MapInputArea, ANonAreaCategoryIsPlacedOnceWithoutTheSingleChecks) {
    Arrange(CategoryAirport, 1, 0);
    world_.airports = 5;
    world_.cursorLevel = world_.ground = 4;
    Settle();
    Click();
    EXPECT_TRUE(world_.notices.empty());
    EXPECT_EQ(world_.placeStructureCalls, 1);
    ASSERT_FALSE(world_.changes.empty());
    EXPECT_EQ(world_.changes[0].name, "PlaceStructure");
}

TEST_F(MapInputArea, AreaCellsBookTheirStoredCostAndLandOnce) {
    Arrange(CategoryHouses, 1, 0);
    world_.selection = MapCellArea{10, 20, 10, 21};
    Settle();
    Click();
    ASSERT_EQ(Placed().size(), 2u);
    int stored = 0, land = 0, other = 0;
    for (const MapCall& b : world_.bookings) {
        if (b.name == "PostStoredExpense")
            ++stored;
        else if (b.name == "CostOfArea")
            ++land;
        else
            ++other;
    }
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(land, 2);
    EXPECT_EQ(other, 0); // nothing stood there to be cleared
}

} // namespace
