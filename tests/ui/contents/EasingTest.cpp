// Easing and view conversions (the eased step is WindowFadesTest's): eased
// motion toward a target and its jumps, the timed fade, the
// square mirrors and the map view's centre at the map's edges.
#include "ContentsTestSupport.h"

#include "sim/PropertyMarkers.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/FinanceWindow.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include "mapview/MapView.h"
#include "ui/contents/Easing.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"

KV_THREADED_SUITE(EasingTest);
KV_THREADED_SUITE(MapViewCentreTest);

namespace kvtest {
namespace {

using EasingTest = ContentsTest;

TEST_F(EasingTest, EaseTowardStepsOncePerMillisecond) {
    Option(OptionId::WindowAnimation).value = 1;
    PlayState.realFrameMs = 3;
    EXPECT_NEAR(EaseToward(0.0f, 10.0f, 1.1f, 0.002f), 2.71f, 1e-4f);
    // The minimum step carries it onto the target, never past.
    PlayState.realFrameMs = 10;
    EXPECT_EQ(EaseToward(9.999f, 10.0f, 1.1f, 0.002f), 10.0f);
    EXPECT_EQ(EaseToward(0.001f, 0.0f, 1.1f, 0.002f), 0.0f);
    PlayState.realFrameMs = 67;
    EXPECT_EQ(EaseTowardDefault(0.0f, 10.0f, 1.1f), 10.0f);
    PlayState.realFrameMs = 3;
    Option(OptionId::WindowAnimation).value = 0;
    EXPECT_EQ(EaseTowardDefault(0.0f, 10.0f, 1.1f), 10.0f);
}

TEST_F(EasingTest, FadeInHoldOutGivesOffsetAndAlpha) {
    struct Case {
        int time, result, offset, alpha;
    };
    const Case cases[] = {
        {999, 0, -99, -99},
        {1000, 1, 100, 0},
        {1250, 1, 50, 127},
        {2000, 1, 0, 255},
        {4250, 1, -10, 128},
        {4499, 1, -19, 1},
        {4500, 0, -99, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        int offset = -99, alpha = -99;
        EXPECT_EQ(FadeInHoldOut(500, 1000, 3000, 500, c.time, offset, alpha), c.result);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(alpha, c.alpha);
    }
}

TEST_F(EasingTest, MirrorsInASquare) {
    struct Case {
        int kind, x, y;
    };
    const Case cases[] = {{1, 92, 96}, {2, 96, 92}, {3, 7, 3}, {0, 3, 7}, {4, 3, 7}};
    for (const Case& c : cases) {
        int x = 3, y = 7;
        MirrorInSquare(100, x, y, c.kind);
        EXPECT_EQ(x, c.x) << c.kind;
        EXPECT_EQ(y, c.y) << c.kind;
    }
}

class MapViewCentreTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        view_.Init(nullptr);
        view_.mainView.viewport = MapViewport{0, 0, 320, 240};
        view_.SetZoom(1.0f);
        SingletonTable.mapView = &view_;
    }
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        ContentsTest::TearDown();
    }
    CMapView view_;
};

TEST_F(MapViewCentreTest, TheCentreIsClampedAtTheMapsEdges) {
    MapViewRecord& r = *view_.activeView;
    const int cx = r.mapWidth / 2, cy = r.mapHeight / 2;
    SetMapViewCentre(cx, cy);
    EXPECT_EQ(r.scrollX, cx - 160);
    EXPECT_EQ(r.scrollY, cy - 120);
    int x = 0, y = 0;
    GetMapViewCentre(x, y);
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
    // Points at and past the map's corners leave the view inside the map.
    const std::pair<int, int> edges[] = {
        {0, 0}, {-5000, -5000}, {r.mapWidth, r.mapHeight}, {1'000'000, 1'000'000}, {0, r.mapHeight}, {r.mapWidth, 0}};
    for (const auto& [ex, ey] : edges) {
        SCOPED_TRACE(testing::Message() << ex << ", " << ey);
        SetMapViewCentre(ex, ey);
        EXPECT_GE(r.scrollX, 0);
        EXPECT_GE(r.scrollY, 0);
        EXPECT_LE(r.scrollX, r.mapWidth - 320 + 1);
        EXPECT_LE(r.scrollY, r.mapHeight - 240 + 1);
    }
    // Without a map view nothing happens and the centre reads (0, 0).
    SingletonTable.mapView = nullptr;
    SetMapViewCentre(10, 10);
    GetMapViewCentre(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// The selected marker's structure: a 3 × 3 material yard anchored at its
// cell, marker 5 selected; nothing without a selection or a marker in use.
TEST_F(EasingTest, TheSelectedStructuresCentreCell) {
    auto grid = std::make_unique<CWorldGrid>();
    SingletonTable.worldGrid = grid.get();
    CellRecord& cell = *grid->CellAt(2, 40, 60);
    cell.category = CategoryMaterialYard;
    cell.subtype = kFirstMaterialBlock + 1;
    PropertyMarkerList.entries[5] = PropertyMarker{1, 40, 60, 2};
    int x = -1, y = -1;
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
    EXPECT_FALSE(GetSelectedObjectScreenRect(x, y));
    EXPECT_EQ(x, 0);
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 4; // not in use
    EXPECT_FALSE(GetSelectedObjectScreenRect(x, y));
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 5;
    EXPECT_TRUE(GetSelectedObjectScreenRect(x, y));
    EXPECT_EQ(x, 39);
    EXPECT_EQ(y, 59);
    // No map view: no map pixel.
    EXPECT_FALSE(GetSelectedStructureMapPixel(x, y));
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
    PropertyMarkerList.entries[5] = PropertyMarker{};
    SingletonTable.worldGrid = nullptr;
}

} // namespace
} // namespace kvtest
