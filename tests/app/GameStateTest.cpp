// The game state's view commands: zoom range, rotation and scrolling.
#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

namespace {

struct ZoomCase {
    int option28, option29;
    float start, expected;
};

class ZoomRangeTest : public ::testing::TestWithParam<ZoomCase> {
protected:
    void TearDown() override { ResetOptionTable(); }
};

TEST_P(ZoomRangeTest, ZoomIsClampedToTheRangeTheOptionsAllow) {
    const ZoomCase& c = GetParam();
    Option(OptionId::ZoomInBeyondOne).value = c.option28;
    Option(OptionId::ZoomOutBelowHalf).value = c.option29;
    CGameState gs;
    gs.zoom = c.start;
    EXPECT_EQ(gs.ClampZoom(), c.expected);
    EXPECT_EQ(gs.zoom, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Options, ZoomRangeTest,
    ::testing::Values(ZoomCase{0, 0, 3.0f, 1.0f}, ZoomCase{0, 0, 0.1f, 0.5f}, ZoomCase{0, 0, 0.75f, 0.75f},
        ZoomCase{1, 0, 3.0f, 2.0f}, ZoomCase{1, 0, 0.1f, 0.5f}, ZoomCase{0, 1, 0.1f, 0.25f}, ZoomCase{0, 1, 1.5f, 1.0f},
        ZoomCase{1, 1, 0.1f, 0.25f}));

TEST(GameStateTest, ZoomStepsStopAtTheEndsOfTheRange) {
    Option(OptionId::ZoomInBeyondOne).value = 1;
    CGameState gs;
    gs.zoom = 1.0f;
    for (int i = 0; i < 1000; ++i) gs.ZoomInStep();
    EXPECT_EQ(gs.zoom, 2.0f);
    ResetOptionTable();
    for (int i = 0; i < 1000; ++i) gs.ZoomOutStep();
    EXPECT_EQ(gs.zoom, 0.5f);
}

TEST(GameStateTest, RotationWrapsAroundAndTurnsTheMapView) {
    CGameState gs;
    CMapView view;
    SingletonTable.mapView = &view;
    gs.RotateViewLeft();
    EXPECT_EQ(gs.viewRotation, 3);
    EXPECT_EQ(view.direction, 3);
    gs.RotateViewRight();
    EXPECT_EQ(gs.viewRotation, 0);
    gs.viewRotation = 3;
    gs.RotateViewRight();
    EXPECT_EQ(gs.viewRotation, 0);
    SingletonTable.mapView = nullptr;
}

TEST(GameStateTest, SetStateKeepsThePreviousState) {
    CGameState gs;
    gs.SetState(kStateTitle);
    gs.SetState(kStateGame);
    EXPECT_EQ(gs.previousState, kStateTitle);
    EXPECT_EQ(gs.state, kStateGame);
}

TEST(GameStateTest, ConstructionRegistersTheGameState) {
    {
        CGameState gs;
        EXPECT_EQ(SingletonTable.gameState, &gs);
        EXPECT_EQ(gs.state, kStateStartLoading);
        EXPECT_EQ(gs.loadingScreen, nullptr);
    }
    EXPECT_EQ(SingletonTable.gameState, nullptr);
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.Init(nullptr);
        gs_.zoom = 0.5f;
        view_.SetZoom(0.5f);
        view_.mainView.viewportWidth = 800;
        view_.mainView.viewportHeight = 600;
        SingletonTable.mapView = &view_;
    }
    void TearDown() override { SingletonTable.mapView = nullptr; }
    CGameState gs_;
    CMapView view_;
};

TEST_F(ScrollTest, ScrollingStopsAtTheMapEdges) {
    CMapView::ViewRecord& r = view_.mainView;
    r.offsetX = 10;
    r.offsetY = 10;
    ScrollMapViewXDecYDec(50);
    EXPECT_EQ(r.offsetX, 0);
    EXPECT_EQ(r.offsetY, 0);
    // The centre is kept in map pixels at zoom 1.
    EXPECT_EQ(r.centreX, int((800 * 0.5f + 0) / 0.5f));
    EXPECT_EQ(r.centreY, int((600 * 0.5f + 0) / 0.5f));

    ScrollMapViewXInc(1000000);
    EXPECT_EQ(r.offsetX, r.mapWidth - 800 + 1);
    ScrollMapViewYInc(1000000);
    EXPECT_EQ(r.offsetY, r.mapHeight - 600 + 1);
}

TEST_F(ScrollTest, EachCommandMovesItsAxesByTheStep) {
    struct Case {
        void (*command)(int);
        int dx, dy;
    };
    const Case cases[] = {{ScrollMapViewXDecYInc, -8, 8}, {ScrollMapViewXDecYDec, -8, -8},
        {ScrollMapViewXIncYInc, 8, 8}, {ScrollMapViewXIncYDec, 8, -8}, {ScrollMapViewXInc, 8, 0},
        {ScrollMapViewXDec, -8, 0}, {ScrollMapViewYInc, 0, 8}, {ScrollMapViewYDec, 0, -8}};
    for (const Case& c : cases) {
        view_.mainView.offsetX = 100;
        view_.mainView.offsetY = 100;
        c.command(8);
        EXPECT_EQ(view_.mainView.offsetX, 100 + c.dx);
        EXPECT_EQ(view_.mainView.offsetY, 100 + c.dy);
    }
}

TEST(SeasonTest, MonthsMapToTheirSeasons) {
    const int expected[13] = {-1, 3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(SeasonOfMonth(month), expected[month]) << month;
}

} // namespace
