// The sound state queries: ramps, the speed factors, the master volume, the
// view overlap and the gates, with the values the players rely on.
#include "sound/SoundQueries.h"

#include "sound/GameSoundFixture.h"

#include "mapview/MapView.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(QueriesTest);

namespace {

using QueriesTest = kvtest::GameSoundFixture;

TEST(SoundRampTest, RampsAreFlatOutsideAndMeetInTheMiddle) {
    EXPECT_FLOAT_EQ(SmoothRamp(90, 40, 65), 0.5f);
    EXPECT_FLOAT_EQ(SmoothRamp(90, 40, 95), 0.0f);
    EXPECT_FLOAT_EQ(SmoothRamp(90, 40, 10), 1.0f);
    EXPECT_FLOAT_EQ(SmoothRamp(3, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(LinearRamp(10, 20, 12.5f), 0.25f);
    EXPECT_FLOAT_EQ(LinearRamp(20, 10, 12.5f), 0.75f);
    EXPECT_FLOAT_EQ(LinearRamp(5, 5, 0), 1.0f);
    EXPECT_FLOAT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Clamp01(2.0f), 1.0f);
}

TEST_F(QueriesTest, TheSpeedVolumeAndRateFollowTheSpeedSetting) {
    const struct {
        int setting;
        float volume1; // speed volume, index 1
        float rate01;  // rate factor group 0, index 1
        float rate11;  // rate factor group 1, index 1
    } cases[] = {
        {0, 1.0f, 0.5f, 0.5f},
        {10, 1.0f, 1.0f, 1.0f},
        {14, 1.0f, 1.0f, 1.0f},
        {39, 1.0f, 1.0f + 24.0f / 65.0f, 1.0f + 3.0f * 24.0f / 65.0f},
        {65, 0.7f, 1.0f + 50.0f / 65.0f, 1.0f + 3.0f * 50.0f / 65.0f},
        {80, 0.4f + 0.6f * SmoothRamp(90, 40, 80), 2.0f, 4.0f},
        {90, 0.4f, 2.0f, 4.0f},
        {120, 0.4f, 2.0f, 4.0f},
    };
    for (const auto& c : cases) {
        SetGameSpeedSetting(c.setting);
        EXPECT_NEAR(GetSpeedVolume(0, 1), c.volume1, 1e-5f) << "setting " << c.setting;
        EXPECT_NEAR(GetSpeedRateFactor(0, 0, 1), c.rate01, 1e-5f) << "setting " << c.setting;
        EXPECT_NEAR(GetSpeedRateFactor(0, 1, 1), c.rate11, 1e-5f) << "setting " << c.setting;
    }
    SetGameSpeedSetting(95);
    EXPECT_FLOAT_EQ(GetSpeedVolume(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(GetSpeedVolume(0, 2), 0.6f);
    EXPECT_FLOAT_EQ(GetSpeedVolume(0, 3), 1.0f) << "an index outside 0..2";
    EXPECT_FLOAT_EQ(GetSpeedRateFactor(0, 2, 1), 1.0f) << "a group outside 0..1";
}

TEST_F(QueriesTest, TheMasterVolumeFollowsTheZoomOnlyWithTheFarZoom) {
    const struct {
        int farZoom;
        float zoom;
        float volume;
    } cases[] = {
        {0, 0.25f, 1.0f}, {0, 2.0f, 1.0f}, {1, 0.25f, 0.2f}, {1, 0.375f, 0.6f}, {1, 0.5f, 1.0f}, {1, 1.5f, 1.0f}};
    for (const auto& c : cases) {
        Option(OptionId::ZoomOutBelowHalf).value = c.farZoom;
        state_.zoom = c.zoom;
        EXPECT_NEAR(GetMasterVolume(0), c.volume, 1e-5f) << "option " << c.farZoom << " zoom " << c.zoom;
    }
}

TEST(SoundViewTest, AnObjectIsHeardAcrossTheMarginAroundTheView) {
    const SoundRect view{1000, 1000, 2000, 1600};
    const SoundRect outer{200, 200, 2800, 2400};
    const struct {
        SoundRect object;
        float factor;
    } cases[] = {
        {{1500, 1200, 1501, 1201}, 1.0f}, // inside
        {{2000, 1600, 2001, 1601}, 1.0f}, // touching the corner
        {{1900, 1500, 2900, 2500}, 1.0f}, // over the view and past the outer rectangle
        {{2400, 1200, 2401, 1201}, 0.5f}, // 400 beside the view, margin 800
        {{2800, 1200, 2801, 1201}, 0.0f}, // at the outer edge: no gap left to fall over
        {{2801, 1200, 2802, 1201}, 0.0f}, // beyond the outer rectangle
        {{2400, 2000, 2401, 2001}, 0.5f}, // 400 off in both directions
        {{1500, 2200, 1501, 2201}, SmoothRamp(800, 0, 600)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetViewOverlapFactor(c.object, &view, &outer), c.factor, 1e-5f)
            << c.object.left << "," << c.object.top;
    EXPECT_FLOAT_EQ(GetPointViewFactor(2000, 1300, &view, &outer), 1.0f) << "a point on the right edge";
}

TEST(SoundViewTest, WithoutTheSoundObjectTheStoredValuesAreNeutral) {
    ASSERT_EQ(SingletonTable.gameSound, nullptr);
    EXPECT_FLOAT_EQ(GetMasterVolume(1), 1.0f);
    EXPECT_FLOAT_EQ(GetSpeedVolume(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(GetSpeedRateFactor(1, 0, 1), 1.0f);
    SoundRect r{1, 2, 3, 4};
    EXPECT_EQ(GetSoundViewRect(1, r), 0);
    EXPECT_EQ(r, SoundRect{});
    EXPECT_FLOAT_EQ(GetPointViewFactor(0, 0, nullptr, nullptr), 0.0f);
}

TEST_F(QueriesTest, TheGatesFollowTheSoundOptions) {
    const struct {
        int sound, music, effects;
        int system, music6, world, any;
    } cases[] = {
        {1, 1, 1, 1, 1, 1, 1},
        {0, 1, 1, 0, 0, 0, 0},
        {1, 0, 1, 1, 0, 1, 1},
        {1, 1, 0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        Option(OptionId::Sound).value = c.sound;
        Option(OptionId::Music).value = c.music;
        Option(OptionId::SoundEffects).value = c.effects;
        EXPECT_EQ(IsSoundOptionOn(kPlayerSystem), c.system);
        EXPECT_EQ(IsSoundOptionOn(kPlayerMusic), c.music6);
        EXPECT_EQ(IsSoundOptionOn(kPlayerPoint), c.world);
        EXPECT_EQ(IsSoundOptionOn(-1), c.any);
        EXPECT_EQ(IsPlayerActive(kPlayerPoint), c.world);
    }
    Option(OptionId::SoundEffects).value = 1;
    PlayState.openingHold = 1;
    EXPECT_EQ(IsPlayerActive(kPlayerPoint), 0) << "the map view is blocked";
    EXPECT_EQ(IsPlayerActive(kPlayerSystem), 1);
    PlayState.openingHold = 0;
    GameInfo.gameRunning = 0;
    EXPECT_EQ(IsPlayerActive(kPlayerPoint), 0) << "no game runs";
    EXPECT_EQ(IsPlayerActive(kPlayerMusic), 1);
}

TEST_F(QueriesTest, TheGameIsHeldWhenItStands) {
    EXPECT_EQ(IsGameHeld(), 0);
    PlayState.speedFactor = 179;
    EXPECT_EQ(IsGameHeld(), 1);
    PlayState.speedFactor = 180;
    EXPECT_EQ(IsGameHeld(), 0);
    PlayState.pauseFlag = 1;
    EXPECT_EQ(IsGameHeld(), 1);
    PlayState.pauseFlag = 0;
    PlayState.captureHold = 1;
    EXPECT_EQ(IsGameHeld(), 1);
}

TEST(SoundViewTallyTest, AViewAtTheMapCornerTalliesOnlyTheCellsOnTheMap) {
    // An empty world seen from its top corner: the range around the view is
    // cut at 0 on both axes. A structure whose type the table does not hold
    // counts one cell.
    auto grid = std::make_unique<CWorldGrid>();
    CStructureTable structures;
    CMapView view;
    view.zoom = 1.0f;
    view.direction = 0;
    view.activeView = &view.mainView;
    // The map's top corner, cell (0, 0), in the middle of the view's top edge.
    view.mainView.scrollX = ComputeTileScreenX(0, 0, 0) - 160;
    view.mainView.scrollY = ComputeTileScreenY(0, 0, 0);
    view.mainView.viewport.width = 320;
    view.mainView.viewport.height = 200;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    view.GetVisibleCells(view.mainView.scrollY, view.mainView.scrollY + 200, view.mainView.scrollX,
        view.mainView.scrollX + 320, minX, minY, maxX, maxY);
    const int lastX = std::min(maxX + 12, 255), lastY = std::min(maxY + 12, 255);
    ASSERT_LT(lastX, 255);
    ASSERT_LT(lastY, 255);
    grid->CellAt(0, 0, 0)->category = 43;         // the corner cell itself
    grid->CellAt(0, 1, 1)->category = 5;          // a structure of an unknown type
    grid->CellAt(0, lastX, lastY)->category = 44; // the last cell of the widened range
    grid->CellAt(0, lastX + 1, 0)->category = 44; // just beyond it
    grid->CellAt(0, 0, lastY + 1)->category = 44; // just beyond it
    grid->CellAt(0, 2, 2)->category = 200;        // no category the tally keeps
    SingletonTable.worldGrid = grid.get();
    SingletonTable.structureTable = &structures;
    SingletonTable.mapView = &view;
    ViewTally tally;
    const int32_t visited = TallyViewCells(tally);
    SingletonTable.worldGrid = nullptr;
    SingletonTable.structureTable = nullptr;
    SingletonTable.mapView = nullptr;

    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(visited, (lastX + 1) * (lastY + 1));
    ASSERT_EQ(tally.size(), std::size_t(kViewTallyCount));
    EXPECT_EQ(tally[43], 1);
    EXPECT_EQ(tally[5], 1);
    EXPECT_EQ(tally[44], 1);
    EXPECT_EQ(tally[0], visited - 4);
    EXPECT_EQ(TallyViewCells(tally), 0) << "without the world";
}

TEST(SoundCellPointTest, APointOffTheMapOrAboveTheLevelsReadsNoTable) {
    // On the map the tables answer; off it and above level 15 the formulas
    // do (an out-of-range read would stop the sanitized build).
    CTileRenderer renderer;
    (void)renderer.Init();
    const struct {
        int x, y, z;
    } cases[] = {{0, 0, 0}, {255, 255, 15}, {-1, 3, 2}, {256, 0, 0}, {3, 300, 20}, {12, 40, 20}, {12, 40, -3}};
    for (const auto& c : cases) {
        for (int d = 0; d < 4; ++d) {
            const SoundScreenPoint p = SoundCellScreenPoint(d, c.x, c.y, c.z);
            EXPECT_EQ(p.x, ComputeTileScreenX(d, c.x, c.y));
            EXPECT_EQ(p.y, ComputeTileScreenY(d, c.x, c.y) - c.z * 33) << c.x << "," << c.y << "," << c.z;
        }
    }
}

} // namespace
