// Applying options: each option reaches the object that keeps its copy, and
// the option file is written only while the auto-save option is on.
#include "TestSupport.h"
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "mapview/MapView.h"
#include "platform/os/Path.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/StationDevelopment.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationTimetable.h"
#include "sound/GameSound.h"
#include "sound/Playlist.h"
#include "ui/ApplyOptions.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test writes the option table, calls ApplyOptions and reads the result back from the objects
// below. Google Test builds a new fixture for each test, so those objects start fresh, while the
// tables and globals are shared by the whole process and have to be put back by hand.
class ApplyOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionTable();
        ResetWindowTablesToInitial();
        // The save test needs this folder, because its option file is addressed as data\option.dat
        // relative to the current game folder set next.
        std::filesystem::create_directory(tmp_.File("data"));
        SetGameCurrentFolder(tmp_.path() + "/");
        // SingletonTable gets plain pointers and the fixture stays the owner. TearDown clears them
        // before the members are destroyed, so no later test finds a dangling entry.
        SingletonTable.mapView = &view;
        SingletonTable.roadTraffic = traffic.get();
        SingletonTable.shipManager = ships.get();
        SingletonTable.ambientObjects = ambient.get();
        SingletonTable.fireworks = fireworks.get();
        SingletonTable.stationDevelopment = development.get();
        SingletonTable.paletteSet = &palettes;
    }
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        SingletonTable.roadTraffic = nullptr;
        SingletonTable.shipManager = nullptr;
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.fireworks = nullptr;
        SingletonTable.stationDevelopment = nullptr;
        SingletonTable.paletteSet = nullptr;
        SetGameCurrentFolder("");
        ResetOptionTable();
        ResetWindowTablesToInitial();
        // ApplyOptions writes this global, which lives outside the fixture. 1 is the value that
        // belongs to TimetablePerPlatformLine being off.
        TimetableOptions = 1;
    }
    // Changes the table only; nothing reaches the objects until ApplyOptions runs. A negative
    // level, the default, leaves the stored level alone, while 0 is written like any other level.
    static void Set(OptionId id, int value, int level = -1) {
        Option(id).value = value;
        if (level >= 0) Option(id).level = level;
    }

    kvtest::TempFolder tmp_{"options"};
    CMapView view;
    std::unique_ptr<CRoadTraffic> traffic = std::make_unique<CRoadTraffic>();
    std::unique_ptr<CShipManager> ships = std::make_unique<CShipManager>();
    std::unique_ptr<CAmbientObjectManager> ambient = std::make_unique<CAmbientObjectManager>();
    std::unique_ptr<CFireworks> fireworks = std::make_unique<CFireworks>();
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
    CPaletteSet palettes;
};

TEST_F(ApplyOptionsTest, HalfSpeedHalvesEveryBackgroundPeriod) {
    // 7 shows that any nonzero value counts as on. The 0 between two on values shows that the
    // period is restored and not halved again: traffic goes 90000, 180000, 90000.
    for (int on : {1, 0, 7}) {
        Set(OptionId::HalfSpeed, on);
        ApplyOptions(nullptr);
        const bool half = on != 0;
        EXPECT_EQ(traffic->period, half ? 90'000u : 180'000u) << on;
        EXPECT_EQ(ships->period, half ? 15'000u : 30'000u) << on;
        EXPECT_EQ(ambient->StepPeriod(), half ? 15'000u : 30'000u) << on;
        EXPECT_EQ(fireworks->period, half ? 15'000u : 30'000u) << on;
    }
}

TEST_F(ApplyOptionsTest, MapViewSwitchesFollowTheirOptions) {
    struct Case {
        int cutAway, cutLevel;
        int first, second;
    };
    // The level acts as two bits: 1 sets cutYOn, 2 sets cutXOn, and 3 sets both. The last case
    // keeps level 3 with the option off, so both switches must be 0 whatever the level says.
    const Case cases[] = {{1, 1, 1, 0}, {1, 2, 0, 1}, {1, 3, 1, 1}, {0, 3, 0, 0}};
    for (const Case& c : cases) {
        Set(OptionId::CutAwayView, c.cutAway, c.cutLevel);
        ApplyOptions(nullptr);
        EXPECT_EQ(view.cutYOn, c.first) << c.cutAway << "/" << c.cutLevel;
        EXPECT_EQ(view.cutXOn, c.second) << c.cutAway << "/" << c.cutLevel;
    }
    // The height display's level: kept through off and on, 15 shown as 11.
    Set(OptionId::HeightDisplay, 1, 15);
    ApplyOptions(nullptr);
    EXPECT_EQ(view.levelDisplay, 1);
    EXPECT_EQ(view.level, 11);
    Set(OptionId::HeightDisplay, 0);
    ApplyOptions(nullptr);
    // No level is passed in either call, so the 11 expected below has to come from the level set
    // before the option went off.
    Set(OptionId::HeightDisplay, 1);
    ApplyOptions(nullptr);
    EXPECT_EQ(view.level, 11);
    // Grid and tint only while the overlays are on.
    Set(OptionId::GridLines, 1);
    Set(OptionId::SelectionTint, 1);
    // GridLines stays 1 in the table here, so the 0 expected in the view comes from the overlay
    // switch alone. Turning overlays on again brings the grid back without setting its option a
    // second time.
    Set(OptionId::MapOverlays, 0);
    ApplyOptions(nullptr);
    EXPECT_EQ(view.gridLines, 0);
    Set(OptionId::MapOverlays, 1);
    ApplyOptions(nullptr);
    EXPECT_EQ(view.gridLines, 1);
    EXPECT_EQ(view.selectionTint, 1);
    // The weather switch wants weather and clouds both.
    Set(OptionId::Weather, 1);
    Set(OptionId::Clouds, 0);
    ApplyOptions(nullptr);
    EXPECT_EQ(view.cloudsOn, 0);
}

TEST_F(ApplyOptionsTest, OtherCopiesPanelsAndPalettes) {
    Set(OptionId::MinimapLiveUpdate, 0);
    // This copy is inverted: option 1 gives TimetableOptions 0, and option 0 gives 1. Both
    // directions are checked, so neither result can be a leftover.
    Set(OptionId::TimetablePerPlatformLine, 1);
    ApplyOptions(nullptr);
    EXPECT_EQ(development->minimapSwitch, 0);
    EXPECT_EQ(TimetableOptions, 0);
    Set(OptionId::MinimapLiveUpdate, 1);
    Set(OptionId::TimetablePerPlatformLine, 0);
    ApplyOptions(nullptr);
    EXPECT_EQ(development->minimapSwitch, 1);
    EXPECT_EQ(TimetableOptions, 1);
    // The label panel closes by itself 100 ms after its option goes off.
    WindowTable[WindowLabelPanel].open = 1;
    Set(OptionId::LabelPanel, 0);
    ApplyOptions(nullptr);
    EXPECT_EQ(WindowTable[WindowLabelPanel].autoCloseMs, kLabelPanelCloseMs);
    // The day-and-night palettes: off, then idle when nothing is to load,
    // a loading mode left as it is.
    Set(OptionId::DayNightPalette, 0);
    ApplyOptions(nullptr);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendOff);
    Set(OptionId::DayNightPalette, 1);
    ApplyOptions(nullptr);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendIdle);
    // Passing through off again makes the next switch-on start from kBlendOff. With a wanted
    // column set meanwhile, it must choose kBlendLoadAtOnce where the earlier switch-on chose
    // kBlendIdle.
    Set(OptionId::DayNightPalette, 0);
    ApplyOptions(nullptr);
    palettes.wantedColumn = 3;
    Set(OptionId::DayNightPalette, 1);
    ApplyOptions(nullptr);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendLoadAtOnce);
    // The option is still on, so this is a repeated apply during a blend. It must not restart or
    // stop the blend, since ApplyOptions runs for changes to other options too.
    palettes.blendState = CPaletteSet::kBlendRunning;
    ApplyOptions(nullptr);
    EXPECT_EQ(palettes.blendState, CPaletteSet::kBlendRunning);
}

TEST_F(ApplyOptionsTest, FollowLevelRowColourLineSelectionAndRepeat) {
    // Option 43's switch is a plain copy of its value.
    for (int on : {1, 0, 2}) {
        Set(OptionId::FollowLevelWithTrain, on);
        ApplyOptions(nullptr);
        EXPECT_EQ(view.followLevelWithTrain, on);
    }
    // The options window's rows are drawn in the dark text colour.
    kvtest::Family<COptionsWindow>().rowTextColour = 0xFFFFFFFFu;
    ApplyOptions(nullptr);
    EXPECT_EQ(kvtest::Family<COptionsWindow>().rowTextColour, 0x00101820u);
    // Every selected train row selects its five platform lines; the others
    // clear theirs.
    ListSelectionArrays = ListSelectionRecord{};
    ListSelectionArrays.trainRows[0] = 1;
    ListSelectionArrays.trainRows[59] = 1;
    // Row 7 is not selected but its lines are filled with ones, so the zeros expected later prove
    // an active clear.
    ListSelectionArrays.trainLines[7].fill(1);
    ApplyOptions(nullptr);
    for (int row : {0, 59})
        EXPECT_EQ(ListSelectionArrays.trainLines[size_t(row)], (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(ListSelectionArrays.trainLines[7], (std::array<uint8_t, 5>{}));
    ListSelectionArrays = ListSelectionRecord{};
    // The music's play list repeats while option 80 is on.
    auto sound = std::make_unique<CGameSound>();
    SingletonTable.gameSound = sound.get();
    // Any nonzero option value is stored as 1, so 5 gives a repeat of 1.
    for (int on : {1, 0, 5}) {
        Set(OptionId::PlayListRepeat, on);
        ApplyOptions(nullptr);
        EXPECT_EQ(sound->Playlist()->repeat, on != 0 ? 1 : 0) << on;
    }
    // The entry must be cleared here, because the sound object dies at the end of this test and
    // TearDown does not reset this pointer. Failed EXPECT checks do not return early, so they
    // cannot skip this line.
    SingletonTable.gameSound = nullptr;
}

TEST_F(ApplyOptionsTest, TheFileIsWrittenOnlyWhileAutoSaveIsOn) {
    std::string native;
    // ASSERT ends the test if the path cannot be resolved, as the file checks below would then
    // mean nothing.
    ASSERT_TRUE(ResolveGameFile("data\\option.dat", native));
    // Off has to come first: once the file has been written it stays in the folder, and the check
    // for its absence would fail.
    Set(OptionId::AutoSaveOptions, 0);
    ApplyAndSaveOptions(nullptr);
    EXPECT_FALSE(os::FileExists(native));
    Set(OptionId::AutoSaveOptions, 1);
    ApplyAndSaveOptions(nullptr);
    EXPECT_TRUE(os::FileExists(native));
}

} // namespace
