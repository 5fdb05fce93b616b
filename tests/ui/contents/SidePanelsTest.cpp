// The side panels: the needles turn the short way, the view's outline on
// the minimap is clipped to the map and its edges run through the adjusted
// corners, the selected object's cross leaves a gap around its point, the
// map window's caption follows its target, and the compass stays pinned.
#include "ContentsTestSupport.h"

#include "sim/PropertyMarkers.h"
#include "support/ThreadedSuites.h"
#include "sim/CompanyAccounts.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/BarCharts.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/FamiliesFixture.h"

#include <cmath>
#include <numbers>

KV_THREADED_SUITE(SidePanelsTest);

namespace kvtest {
namespace {

using SidePanelsTest = ContentsTest;

TEST_F(SidePanelsTest, NeedlesTurnTheShortWay) {
    // One frame of 16 ms moves the needle only part of the way; what
    // matters is the side it moves to.
    struct Case {
        const std::array<float, 4>* table;
        int from, to;
    };
    const Case cases[] = {
        {&MinimapNeedleTargets, 3, 0},
        {&MinimapNeedleTargets, 0, 3},
        {&MinimapNeedleTargets, 1, 0},
        {&MinimapNeedleTargets, 0, 1},
        {&CompassNeedleTargets, 3, 0},
        {&CompassNeedleTargets, 1, 0},
        {&CompassNeedleTargets, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const float start = (*c.table)[std::size_t(c.from)];
        const float target = (*c.table)[std::size_t(c.to)];
        float angle = start;
        float travelled = 0.0f;
        for (int frame = 0; frame < 2000; ++frame) {
            const float next = StepNeedleAngle(angle, target);
            // A whole turn added on the first frame is the same direction.
            float step = next - angle;
            if (step > std::numbers::pi_v<float>) step -= 2.0f * std::numbers::pi_v<float>;
            if (step < -std::numbers::pi_v<float>) step += 2.0f * std::numbers::pi_v<float>;
            travelled += std::fabs(step);
            angle = next;
        }
        EXPECT_NEAR(angle, target, 1e-3f);
        EXPECT_LE(travelled, std::numbers::pi_v<float> + 1e-3f); // never the long way round
    }
    EXPECT_NEAR(CompassNeedleTargets[1], std::atan2(0.5f, 1.0f) + 4.712389f - 0.7853982f, 1e-6f);
    EXPECT_NEAR(CompassNeedleTargets[1], 4.3906384f, 1e-5f);
    EXPECT_NEAR(CompassNeedleTargets[3], 1.2490458f, 1e-5f);
}

TEST_F(SidePanelsTest, OutlineIsClippedToTheMinimapAtEveryEdge) {
    struct Case {
        const char* what;
        std::array<int, 4> xs, ys;
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {"inside", {100, 120, 90, 110}, {100, 80, 120, 100}, 101, 113, 82, 122},
        {"at the left and top edges", {-5, 20, -10, 15}, {10, -8, 30, 12}, 0, 18, 0, 32},
        {"at the right and bottom edges", {250, 270, 240, 260}, {250, 230, 270, 250}, 251, 255, 232, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MinimapOutline o = ComputeMinimapOutline(c.xs, c.ys);
        EXPECT_EQ(o.left, c.left);
        EXPECT_EQ(o.right, c.right);
        EXPECT_EQ(o.top, c.top);
        EXPECT_EQ(o.bottom, c.bottom);
        // The edges run through the adjusted corners with their slopes.
        EXPECT_FLOAT_EQ(o.edges[0].cx, float(c.xs[0] + 1));
        EXPECT_FLOAT_EQ(o.edges[0].cy, float(c.ys[0] + 2));
        EXPECT_FLOAT_EQ(o.edges[0].slope, kSteepSlope);
        EXPECT_FLOAT_EQ(o.edges[1].cx, float(c.xs[1] + 2));
        EXPECT_FLOAT_EQ(o.edges[1].slope, kShallowSlope);
        EXPECT_FLOAT_EQ(o.edges[2].cx, float(c.xs[2] + 2));
        EXPECT_FLOAT_EQ(o.edges[3].cx, float(c.xs[3] + 3));
        EXPECT_FLOAT_EQ(o.edges[3].slope, kSteepSlope);
    }
    const MinimapLine l = MinimapEdgeLine(100.0f, 50.0f, kSteepSlope);
    EXPECT_EQ(l.u0, 0);
    EXPECT_EQ(l.v0, int(50.0f - 100.0f * kSteepSlope));
    EXPECT_EQ(l.u1, 255);
    EXPECT_EQ(l.v1, int(50.0f + 156.0f * kSteepSlope));
}

TEST_F(SidePanelsTest, CrossLeavesAGapAroundItsPoint) {
    EXPECT_EQ(MinimapCrossRows(100, true).upperLast, 97);
    EXPECT_EQ(MinimapCrossRows(100, true).lowerFirst, 102); // 100 + 2.83 truncated
    EXPECT_EQ(MinimapCrossRows(100, false).upperLast, 98);
    EXPECT_EQ(MinimapCrossRows(100, false).lowerFirst, 101); // 100 + 1.41 truncated
    EXPECT_LT(MinimapCrossRows(1, true).upperLast, 0);       // no upper piece at the top
}

TEST_F(SidePanelsTest, MapWindowTargetFollowsTheStocksPageOrTheTrain) {
    SelectedTrain = 4;
    FrontDialog = 0;
    MapWindowTarget t = CurrentMapWindowTarget();
    EXPECT_FALSE(t.followsTrain); // no fleet: the slot is not in use
    EXPECT_FALSE(t.followsMarker);

    ResetPropertyMarkers();
    FrontDialog = WindowFinance;
    WindowTable[WindowFinance].page = 2;
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 0;
    EXPECT_FALSE(CurrentMapWindowTarget().followsMarker); // the marker is not in use
    PropertyMarkerList.entries[0].used = 1;
    EXPECT_TRUE(CurrentMapWindowTarget().followsMarker);
    EXPECT_FALSE(CurrentMapWindowTarget().followsTrain);
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
    EXPECT_FALSE(CurrentMapWindowTarget().followsMarker);
    ResetPropertyMarkers();
    FrontDialog = 0;
    SelectedTrain = 0;
}

TEST_F(SidePanelsTest, CompassIsPinnedToItsCorner) {
    WindowTable[WindowViewDirection].x = 300;
    WindowTable[WindowViewDirection].y = 10;
    (void)DrawWindowContents(WindowViewDirection, 300, 10, 255, 1.0f);
    EXPECT_EQ(WindowTable[WindowViewDirection].x, 5);
    EXPECT_EQ(WindowTable[WindowViewDirection].y, 52);
}

// The frame steps the needles, pins the compass and widens a small chart's
// range before the panel paints; the painter only reads them.
TEST_F(SidePanelsTest, ThePainterLeavesNeedlesCompassAndChartRangeAsTheFrameTookThem) {
    struct Taken {
        float minimapNeedle, compassNeedle;
        int compassX, compassY;
        std::int64_t chartMaximum, chartMinimum;
        bool operator==(const Taken&) const = default;
    };
    const auto take = [](int window) {
        const ChartRange& r = WindowChartRange(window == WindowChartB ? WindowChartB : WindowChartA, 0);
        return Taken{MinimapNeedleAngle(), CompassNeedleAngle(), WindowTable[WindowViewDirection].x,
            WindowTable[WindowViewDirection].y, r.maximum, r.minimum};
    };
    const auto saved = AccountHistory;
    AccountHistory[kSeriesCash].fill(0);
    AccountHistory[kSeriesCash][3] = 7'000;
    AccountHistory[kSeriesCash][5] = -2'000;
    ResetWindowChartRanges(WindowChartA);
    WindowTable[WindowViewDirection].x = 300;
    MinimapNeedleAngle() = 1.0f;
    CompassNeedleAngle() = 1.0f;
    for (const int window : {WindowMinimap, WindowViewDirection, WindowChartA}) {
        const Taken start = take(window);
        CWindowClass& panels = WindowObject(window);
        panels.BeforePaint(window, 10, 10);
        const Taken prepared = take(window);
        EXPECT_FALSE(prepared == start) << window;
        (void)panels.Paint(window, 10, 10, 255, 1.0f);
        EXPECT_TRUE(take(window) == prepared) << window;
    }
    EXPECT_EQ(WindowChartRange(WindowChartA, 0).maximum, 7'000);
    EXPECT_EQ(WindowChartRange(WindowChartA, 0).minimum, -2'000);
    AccountHistory = saved;
    ResetWindowChartRanges(WindowChartA);
}

} // namespace
} // namespace kvtest
