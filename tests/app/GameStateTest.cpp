// The game state's view commands: zoom range, rotation and scrolling.
#include "app/GameFixture.h"
#include "app/GameApp.h"
#include "app/MainFrame.h"
#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "gfx/PaletteState.h"
#include "mapview/MapView.h"
#include "world/TileRenderer.h"
#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "core/WindowIds.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

// Exercises the game state's view commands, most of them on a bare CGameState and CMapView linked
// through SingletonTable; LoadedViewTest alone starts the application and runs it through loading
// to the title. Constructing a CGameState enters it in the table and destroying it empties the
// entry, so its scope decides what the code under test sees. The map view and tile renderer
// entries are set and cleared by hand. Options, session flags and window records are process-wide,
// so a test that changes them puts them back for the next one.
KV_THREADED_SUITE(LoadedViewTest);

namespace {

struct ZoomCase {
    int option28, option29;
    float start, expected;
};

// The reset stands in TearDown so that it runs after each case, a failed one too, and no option
// value reaches the next case.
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
    // ClampZoom both returns the clamped zoom and stores it, so the two are checked. Exact
    // comparison of floats works here because 0.25, 0.5, 0.75, 1 and 2 have exact binary forms.
    EXPECT_EQ(gs.ClampZoom(), c.expected);
    EXPECT_EQ(gs.zoom, c.expected);
}

// With both options 0 the range is 0.5 to 1, and 0.75 passes through unchanged. The first option
// raises only the upper end to 2, the second lowers only the lower end to 0.25: {1, 0, 0.1} still
// gives 0.5 and {0, 1, 1.5} still gives 1.
INSTANTIATE_TEST_SUITE_P(Options, ZoomRangeTest,
    ::testing::Values(ZoomCase{0, 0, 3.0f, 1.0f}, ZoomCase{0, 0, 0.1f, 0.5f}, ZoomCase{0, 0, 0.75f, 0.75f},
        ZoomCase{1, 0, 3.0f, 2.0f}, ZoomCase{1, 0, 0.1f, 0.5f}, ZoomCase{0, 1, 0.1f, 0.25f}, ZoomCase{0, 1, 1.5f, 1.0f},
        ZoomCase{1, 1, 0.1f, 0.25f}));

TEST(GameStateTest, ZoomStepsStopAtTheEndsOfTheRange) {
    Option(OptionId::ZoomInBeyondOne).value = 1;
    CGameState gs;
    gs.zoom = 1.0f;
    // The count is far larger than the range needs, so the result shows the end of the range and
    // does not depend on the size of one step.
    for (int i = 0; i < 1000; ++i) gs.ZoomInStep();
    EXPECT_EQ(gs.zoom, 2.0f);
    // The zoom is still 2 when the options go back to their defaults. Stepping out must end at
    // 0.5, not 0.25, so the default of ZoomOutBelowHalf has to be 0.
    ResetOptionTable();
    for (int i = 0; i < 1000; ++i) gs.ZoomOutStep();
    EXPECT_EQ(gs.zoom, 0.5f);
}

TEST(GameStateTest, RotationWrapsAroundAndTurnsTheMapViewAndTheTileRenderer) {
    CGameState gs;
    CMapView view;
    CTileRenderer renderer;
    // The rotation commands find the view and the renderer through the table, so both must be
    // entered before the first turn.
    SingletonTable.mapView = &view;
    SingletonTable.tileRenderer = &renderer;
    // Rotation stays within 0 to 3: a left turn from 0 gives 3, not -1, and a right turn from 3
    // gives 0, not 4.
    gs.RotateViewLeft();
    EXPECT_EQ(gs.viewRotation, 3);
    EXPECT_EQ(view.direction, 3);
    EXPECT_EQ(renderer.viewDirection, 3);
    gs.RotateViewRight();
    EXPECT_EQ(gs.viewRotation, 0);
    EXPECT_EQ(view.direction, 0);
    EXPECT_EQ(renderer.viewDirection, 0);
    gs.viewRotation = 3;
    gs.RotateViewRight();
    EXPECT_EQ(gs.viewRotation, 0);
    // Both objects are locals, so their entries are cleared before they go out of scope and the
    // table is left with no dangling pointer.
    SingletonTable.mapView = nullptr;
    SingletonTable.tileRenderer = nullptr;
}

// The end of loading lays the main view out over the client area at the
// game state's zoom and centres it on the middle of the map.
using LoadedViewTest = kvtest::TitleFixture;

TEST_F(LoadedViewTest, TheMainViewCoversTheClientAreaAndShowsTheMiddleOfTheMap) {
    const CMapView* view = SingletonTable.mapView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mainView.viewport.x, 0);
    EXPECT_EQ(view->mainView.viewport.y, 0);
    ASSERT_TRUE(app_->mainFrame && app_->mainFrame->GetWindow());
    const shell::Rect client = app_->mainFrame->GetWindow()->GetClientRect();
    EXPECT_EQ(view->mainView.viewport.width, client.Width());
    EXPECT_EQ(view->mainView.viewport.height, client.Height());
    EXPECT_EQ(view->zoom, app_->gameState->zoom);
    // The product is cut to a whole number: at zoom 0.5 the map is 8064 pixels wide, at zoom 1 it
    // is 16128.
    EXPECT_EQ(view->mainView.mapWidth, int(16128 * view->zoom));
    // Cell indices run from 0 to 255 on each axis, which makes 128 the middle.
    EXPECT_EQ(view->mainRange.centreCellX, 128);
    EXPECT_EQ(view->mainRange.centreCellY, 128);
    EXPECT_EQ(view->modeField[0], 0);
    EXPECT_EQ(view->modeField[1], 0);
}

// A game started from the title fades to black, loads and plays its opening
// in the title state: only the title's menu with nothing under way may be
// held back as a still picture, or the window stays black until a click.
TEST(GameStateTest, OnlyTheTitleMenuWithNothingUnderWayStandsStill) {
    struct Case {
        const char* name;
        int32_t gameRunning, request, active, titleWindowOpen;
        bool stands;
    } cases[] = {
        {"the title's menu", 0, 0, 0, 0, true},
        {"a new game asked for (the start button)", 0, 1, 0, 0, false},
        {"the fade and the load under way", 0, 0, 1, 1, false},
        {"the opening's window open", 0, 0, 0, 1, false},
        {"the game handed over", 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        GameInfo.gameRunning = c.gameRunning;
        SessionTransitionRequest = c.request;
        SessionTransitionActive = c.active;
        WindowTable[WindowTitle].open = c.titleWindowOpen;
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the resets below it
        // are still reached.
        EXPECT_EQ(TitleMenuStands(), c.stands) << c.name;
    }
    GameInfo.gameRunning = 0;
    SessionTransitionRequest = SessionTransitionActive = 0;
    WindowTable[WindowTitle].open = 0;
}

TEST(GameStateTest, SetStateKeepsThePreviousState) {
    CGameState gs;
    gs.SetState(kStateTitle);
    gs.SetState(kStateGame);
    // Only one step back is kept: the second call moves the title state into previousState before
    // it stores the new one.
    EXPECT_EQ(gs.previousState, kStateTitle);
    EXPECT_EQ(gs.state, kStateGame);
}

TEST(GameStateTest, ConstructionRegistersTheGameState) {
    {
        // The inner block ends the object's life, so the cleared table entry can be seen after it.
        CGameState gs;
        EXPECT_EQ(SingletonTable.gameState, &gs);
        EXPECT_EQ(gs.state, kStateStartLoading);
        EXPECT_EQ(gs.loadingScreen, nullptr);
    }
    EXPECT_EQ(SingletonTable.gameState, nullptr);
}

// The drawing code reaches the table's game state through the core seam and
// reads it as it stands.
TEST(GameStateTest, TheDrawingCodeSeesTheTablesGameState) {
    EXPECT_EQ(CurrentGameState(), nullptr);
    {
        CGameState gs;
        // An ASSERT, because the lines below dereference the pointer.
        ASSERT_EQ(CurrentGameState(), &gs);
        struct ScreenCase {
            int state;
            GameStateView::Screen screen;
        };
        for (const ScreenCase& c : {ScreenCase{kStateLoading, GameStateView::Screen::Other},
                 ScreenCase{kStateTitle, GameStateView::Screen::Title},
                 ScreenCase{kStateGame, GameStateView::Screen::Game}}) {
            // The field is written directly, without SetState; the view must follow it on the next
            // call, with no copy kept from an earlier one.
            gs.state = c.state;
            EXPECT_EQ(CurrentGameState()->ShownScreen(), c.screen) << c.state;
        }
        gs.mapViewOff = 1;
        EXPECT_FALSE(CurrentGameState()->MapViewShown());
        gs.systemInfo.displayMemory = "128 MB";
        EXPECT_EQ(CurrentGameState()->DisplayMemoryText(), "128 MB");
    }
    EXPECT_EQ(CurrentGameState(), nullptr);
}

// A zoom put back is the one taken, outside the options' range too; only an
// applied one is clamped.
TEST(GameStateTest, RestoredZoomIsClampedOnlyWhenApplied) {
    Option(OptionId::ZoomInBeyondOne).value = 0;
    CGameState gs;
    // 1.5 lies above the upper end of 1 that holds with the option off. Passing false keeps it as
    // it is; passing true brings it down to 1.
    gs.RestoreZoom(1.5f, false);
    EXPECT_FLOAT_EQ(gs.Zoom(), 1.5f);
    gs.RestoreZoom(1.5f, true);
    EXPECT_FLOAT_EQ(gs.Zoom(), 1.0f);
    ResetOptionTable();
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.Init(nullptr);
        // The game state and the view each hold a zoom. Both are set to 0.5, the value the
        // expected centres below are worked out with.
        gs_.zoom = 0.5f;
        view_.SetZoom(0.5f);
        view_.mainView.viewport.width = 800;
        view_.mainView.viewport.height = 600;
        SingletonTable.mapView = &view_;
    }
    // The view is a member and outlives TearDown, so the entry is cleared while the view still
    // exists.
    void TearDown() override { SingletonTable.mapView = nullptr; }
    CGameState gs_;
    CMapView view_;
};

// Each case starts with the view's centre over the map near one of the
// diamond's corners and scrolls far past that edge.
TEST_F(ScrollTest, ScrollingStopsAtTheMapEdges) {
    MapViewRecord& r = view_.mainView;
    struct Case {
        const char* edge;
        int startX, startY;
        void (*command)(int);
        int endX, endY; // -1: the far edge of the axis
    };
    const Case cases[] = {
        {"top", 2800, 10, ScrollMapViewYDec, 2800, 0},
        {"left", 10, 2900, ScrollMapViewXDec, 0, 2900},
        {"right", 7000, 2135, ScrollMapViewXInc, -1, 2135},
        {"bottom", 4457, 5000, ScrollMapViewYInc, 4457, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        r.scrollX = c.startX;
        r.scrollY = c.startY;
        // The step is larger than the whole map, so only the stop at the edge can decide where the
        // view ends.
        c.command(1000000);
        // The far limit is one pixel past an exact fit: for a map 8064 pixels wide and a view of
        // 800 it is 7265.
        EXPECT_EQ(r.scrollX, c.endX < 0 ? r.mapWidth - 800 + 1 : c.endX);
        EXPECT_EQ(r.scrollY, c.endY < 0 ? r.mapHeight - 600 + 1 : c.endY);
        // The moved axis's centre is kept in map pixels at zoom 1.
        if (c.endX != c.startX) {
            // The viewport's middle is divided by the zoom: at scroll 0 that is (400 + 0) / 0.5 =
            // 800, and at 7265 it is 15330.
            EXPECT_EQ(r.centreX, int((800 * 0.5f + float(r.scrollX)) / 0.5f));
        }
        if (c.endY != c.startY) {
            EXPECT_EQ(r.centreY, int((600 * 0.5f + float(r.scrollY)) / 0.5f));
        }
    }
}

TEST_F(ScrollTest, EachCommandMovesItsAxesByTheStep) {
    struct Case {
        void (*command)(int);
        int dx, dy;
    };
    // A diagonal command moves the full step on both axes; the step is not shared out between
    // them.
    const Case cases[] = {{ScrollMapViewXDecYInc, -8, 8}, {ScrollMapViewXDecYDec, -8, -8},
        {ScrollMapViewXIncYInc, 8, 8}, {ScrollMapViewXIncYDec, 8, -8}, {ScrollMapViewXInc, 8, 0},
        {ScrollMapViewXDec, -8, 0}, {ScrollMapViewYInc, 0, 8}, {ScrollMapViewYDec, 0, -8}};
    // The middle of the map.
    const int startX = 3600, startY = 2500;
    for (const Case& c : cases) {
        // Each command starts again from the middle, so the moves do not add up and no edge comes
        // into play.
        view_.mainView.scrollX = startX;
        view_.mainView.scrollY = startY;
        c.command(8);
        EXPECT_EQ(view_.mainView.scrollX, startX + c.dx);
        EXPECT_EQ(view_.mainView.scrollY, startY + c.dy);
    }
}

TEST_F(ScrollTest, AScrollPastTheMapsCornerIsPulledBackUntilTheCentreCellIsOnTheMap) {
    MapViewRecord& r = view_.mainView;
    r.scrollX = 10;
    r.scrollY = 10;
    // The top-left corner of the map's rectangle lies outside its diamond.
    ScrollMapViewXDecYDec(50);
    const MapCellRange& range = *view_.activeRange;
    int x = 0, y = 0;
    // 400 and 300 are half the viewport's size, so this is the pixel at its centre. Converting it
    // again shows that the stored range was worked out after the pull back, not before it.
    view_.MapPixelToCell(float(r.scrollX + 400), float(r.scrollY + 300), x, y);
    EXPECT_EQ(x, range.centreCellX);
    EXPECT_EQ(y, range.centreCellY);
    EXPECT_TRUE(x >= 0 && x <= 255 && y >= 0 && y <= 255) << x << ", " << y;
}

TEST_F(ScrollTest, ScrollingRefreshesTheVisibleCells) {
    view_.mainView.scrollX = 3600;
    view_.mainView.scrollY = 2500;
    // The scroll fields were written directly, so this first small scroll brings the visible range
    // up to date as a baseline.
    ScrollMapViewXInc(8);
    const MapCellRange& before = *view_.activeRange;
    // Copied as numbers, because the reference is to the live range, which the next scroll may
    // overwrite.
    const int minX = before.minX, maxY = before.maxY;
    ScrollMapViewYInc(400);
    EXPECT_GT(view_.activeRange->maxY, maxY);
    EXPECT_GE(view_.activeRange->minX, minX);
}

TEST(SeasonTest, MonthsMapToTheirSeasons) {
    // Entry 0 is a filler, since months count from 1. December, January and February share season
    // 3, so the year's end does not split it.
    const int expected[13] = {-1, 3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(SeasonOfMonth(month), expected[month]) << month;
}

} // namespace
