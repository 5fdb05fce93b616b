// What every ambient object does: paths from routes, the three movements,
// waiting for a blocked cell, turning, its cell status, its place in the
// grid's cell lists, the on-screen test and the saved record.
#include "AmbientObjectManagerTestSupport.h"
#include "sim/AmbientJet.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace kvtest {
namespace {

// The expected numbers rest on 32 units a cell: ten cells make the 320 units of a route's leg, and
// a tenth of that is the 32 in the path cases.
constexpr float kCell = kAmbientUnitsPerCell;
// The world x of a cell's centre, and its z.
constexpr float CentreX(int x) { return float(x) * kCell + kCell / 2; }
// World z falls as the row grows: row 10 has its centre at -(320 + 16) = -336, while column 10 has
// its centre at +336.
constexpr float CentreZ(int y) { return -(float(y) * kCell + kCell / 2); }

// The gulls carry most of these tests; the whale serves where a test needs its look-ahead or its
// links into cells. Fly keeps to the order that the manager uses too: start first, activate only
// after the start has worked.
class AmbientObjectBase : public AmbientFixture {
protected:
    RecordingAmbientObject& Gulls() { return Object(kAmbientGull); }
    // Starts the gulls on a route in a mode and puts them on the list.
    void Fly(const std::vector<AmbientRoutePoint>& route, int mode, float speed) {
        RecordingAmbientObject& o = Gulls();
        // An ASSERT in a void helper leaves only the helper, so after a failed start the test goes
        // on with gulls that are not on the list. The id is the serial before Activate moves it
        // on.
        ASSERT_EQ(o.Start(manager_->Serial(), route, mode), 1);
        o.speed = speed;
        manager_->Activate(&o);
    }
};

// --- paths ---

struct PathCase {
    const char* name;
    int mode;
    float factor;
    // A 1 marks the first and the middle point of a three-point curve, a 0 a point where a
    // straight piece or the end follows. {1, 1, 0, 0} is one curve over points 0 to 2 and a
    // straight line from 2 to 3.
    std::vector<int> curves;
    std::vector<float> xs; // world x of each point
    std::vector<float> zs;
};

class AmbientPathModes : public AmbientObjectBase, public ::testing::WithParamInterface<PathCase> {};

TEST_P(AmbientPathModes, TurnRoutesIntoPathPoints) {
    const PathCase& c = GetParam();
    const std::vector<AmbientRoutePoint> route = {{10, 10, 5}, {20, 10, 5}, {20, 20, 5}, {30, 20, 5}};
    Gulls().BuildPath(route, c.mode, nullptr, c.factor);
    const std::vector<PathPoint>& path = Gulls().path;
    // Stops before the loop when the lengths differ, since curves, xs and zs are read with the
    // path's own index. The three lists of a case must have the same length.
    ASSERT_EQ(path.size(), c.curves.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path[i].curve, c.curves[i]);
        EXPECT_FLOAT_EQ(path[i].position[0], c.xs[i]);
        EXPECT_FLOAT_EQ(path[i].position[1], 5 * kCell);
        EXPECT_FLOAT_EQ(path[i].position[2], c.zs[i]);
    }
}

// In mode 1 the ends stay and each of the two corners turns into three points, 1 + 3 + 3 + 1 = 8.
// Modes 0 and 2 keep the four route points and differ in the curve marks alone. The cut is the
// factor times the leg: 0.1 * 320 = 32 and 0.9 * 320 = 288 units.
const PathCase kPathCases[] = {
    {"AsTheyAre", 0, 0.1f, {0, 0, 0, 0}, {CentreX(10), CentreX(20), CentreX(20), CentreX(30)},
        {CentreZ(10), CentreZ(10), CentreZ(20), CentreZ(20)}},
    {"ChainOfCurves", 2, 0.1f, {1, 1, 0, 0}, {CentreX(10), CentreX(20), CentreX(20), CentreX(30)},
        {CentreZ(10), CentreZ(10), CentreZ(20), CentreZ(20)}},
    // Each corner becomes a curve from a tenth of the way back to a tenth
    // of the way on.
    {"TightCorners", 1, 0.1f, {0, 1, 1, 0, 1, 1, 0, 0},
        {CentreX(10), CentreX(20) - 32, CentreX(20), CentreX(20), CentreX(20), CentreX(20), CentreX(20) + 32,
            CentreX(30)},
        {CentreZ(10), CentreZ(10), CentreZ(10), CentreZ(10) - 32, CentreZ(20) + 32, CentreZ(20), CentreZ(20),
            CentreZ(20)}},
    {"WideCorners", 1, 0.9f, {0, 1, 1, 0, 1, 1, 0, 0},
        {CentreX(10), CentreX(20) - 288, CentreX(20), CentreX(20), CentreX(20), CentreX(20), CentreX(20) + 288,
            CentreX(30)},
        {CentreZ(10), CentreZ(10), CentreZ(10), CentreZ(10) - 288, CentreZ(20) + 288, CentreZ(20), CentreZ(20),
            CentreZ(20)}},
};

INSTANTIATE_TEST_SUITE_P(Modes, AmbientPathModes, ::testing::ValuesIn(kPathCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmbientObjectBase, ShortRoutesAreTakenAsTheyAre) {
    RecordingAmbientObject& o = Gulls();
    o.BuildPath({{10, 10, 5}}, 1, nullptr, 0.1f);
    EXPECT_TRUE(o.path.empty());
    for (const int mode : {1, 2}) {
        // The same object is built again for the second mode, and the size of 2 shows that a build
        // replaces the old path rather than adding to it. Two points have no corner between them,
        // so neither mode marks a curve.
        o.BuildPath({{10, 10, 5}, {20, 10, 5}}, mode, nullptr, 0.1f);
        ASSERT_EQ(o.path.size(), 2u);
        EXPECT_EQ(o.path[0].curve, 0);
    }
}

TEST_F(AmbientObjectBase, AStartPointReplacesTheFirst) {
    PathPoint start;
    // The point lies inside its cell but off the centre: 100 / 32 gives column 3, 200 / 32 row 6
    // and 32 / 32 level 1. The path must take it as it is and not move it to a centre.
    start.position = {100.0f, 32.0f, -200.0f};
    start.cell = {3, 6, 1};
    Gulls().BuildPath({{10, 10, 5}, {20, 10, 5}}, 0, &start, 0.1f);
    ASSERT_EQ(Gulls().path.size(), 2u);
    EXPECT_EQ(Gulls().path[0].position, start.position);
    EXPECT_EQ(Gulls().path[0].cell, start.cell);
}

TEST_F(AmbientObjectBase, CellPointsCarryTheViewsMapPixels) {
    UseView();
    const PathPoint p = Gulls().CellPoint({10, 20, 3});
    for (int v = 0; v < kViewCount; ++v) {
        int vx = 0, vy = 0, px = 0, py = 0;
        InverseViewTransformTable[std::size_t(v)](10, 20, vx, vy);
        CellToMapPixel(vx, vy, 3, *view_, v, px, py);
        EXPECT_EQ(p.view[std::size_t(v)].x, float(px)) << v;
        EXPECT_EQ(p.view[std::size_t(v)].y, float(py)) << v;
    }
}

// --- starting ---

TEST_F(AmbientObjectBase, StartsOnlyOnAFreeFirstCell) {
    RecordingAmbientObject& o = Gulls();
    EXPECT_EQ(o.Start(4, {}, 0), 0);
    manager_->CellAt(10, 10, 12)->flags = kAmbientStructure;
    EXPECT_EQ(o.Start(4, {{10, 10, 12}, {20, 10, 12}}, 0), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
    // The same two points the other way round do start: the first point's cell is what counts, and
    // the structure at the far end does not keep the object from starting.
    ASSERT_EQ(o.Start(4, {{20, 10, 12}, {10, 10, 12}}, 0), 1);
    EXPECT_EQ(o.state, kAmbientMoving);
    EXPECT_EQ(o.id, 4);
    EXPECT_EQ(o.pathIndex, 0);
    EXPECT_EQ(o.position, (std::array<float, 3>{CentreX(20), 12 * kCell, CentreZ(10)}));
    EXPECT_EQ(o.cell, (AmbientCellPos{20, 10, 12}));
}

// --- moving ---

TEST_F(AmbientObjectBase, MovesAtItsSpeedAlongStraightSegmentsAndEndsAtTheLast) {
    Fly({{10, 10, 12}, {12, 10, 12}}, 0, 16.0f);
    RecordingAmbientObject& o = Gulls();
    EXPECT_EQ(o.MoveByDistance(1, true), 1);
    EXPECT_FLOAT_EQ(o.position[0], CentreX(10) + 16);
    EXPECT_FLOAT_EQ(o.t, 0.25f);
    // 336 + 16 = 352 is exactly 11 * 32, the western edge of column 11, so a border belongs to the
    // cell that begins there.
    EXPECT_EQ(o.cell, (AmbientCellPos{11, 10, 12}));
    EXPECT_EQ(o.MoveByDistance(2, true), 1);
    EXPECT_FLOAT_EQ(o.position[0], CentreX(10) + 48);
    // One, two and one steps cover 16 + 32 + 16 = 64 units, the full two cells, so this step
    // reaches the last point and ends the object.
    EXPECT_EQ(o.MoveByDistance(1, true), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
    EXPECT_TRUE(manager_->ActiveObjects().empty());
}

TEST_F(AmbientObjectBase, CurvesAreQuadraticOverThreePoints) {
    // 320 units to the corner and 320 on: a speed of 64 is a tenth a step.
    Fly({{10, 10, 12}, {20, 10, 12}, {20, 20, 12}}, 2, 64.0f);
    RecordingAmbientObject& o = Gulls();
    ASSERT_EQ(o.MoveByDistance(1, true), 1);
    const float t = 0.1f;
    const auto curve = [t](float a, float b, float c) {
        return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c;
    };
    // For x this is 0.81 * 336 + 0.18 * 656 + 0.01 * 656 = 396.8, and for z 0.99 * -336 + 0.01 *
    // -656 = -339.2.
    EXPECT_FLOAT_EQ(o.position[0], curve(CentreX(10), CentreX(20), CentreX(20)));
    EXPECT_FLOAT_EQ(o.position[2], curve(CentreZ(10), CentreZ(10), CentreZ(20)));
    for (int i = 2; i < 10; ++i) ASSERT_EQ(o.MoveByDistance(1, false), 1) << i;
    // The curve's end is the path's end.
    EXPECT_EQ(o.MoveByDistance(1, true), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
}

TEST_F(AmbientObjectBase, AZeroLengthSegmentEndsAtOnce) {
    Fly({{10, 10, 12}, {10, 10, 12}, {12, 10, 12}}, 0, 16.0f);
    RecordingAmbientObject& o = Gulls();
    // A segment from a point to itself has no length to divide the speed by, so the step has to
    // end it without working out a blend; otherwise the position could become infinite or not a
    // number. The step is spent on this, and the next one covers the usual 16 units.
    ASSERT_EQ(o.MoveByDistance(1, true), 1);
    EXPECT_EQ(o.pathIndex, 1);
    EXPECT_EQ(o.t, 0.0f);
    EXPECT_TRUE(std::isfinite(o.position[0]));
    ASSERT_EQ(o.MoveByDistance(1, true), 1);
    EXPECT_FLOAT_EQ(o.position[0], CentreX(10) + 16);
}

TEST_F(AmbientObjectBase, APathWithoutASegmentEndsTheObject) {
    RecordingAmbientObject& o = Gulls();
    o.state = kAmbientMoving;
    manager_->Activate(&o);
    EXPECT_EQ(o.MoveByDistance(1, true), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
    o.state = kAmbientMoving;
    // Two points with the index on the second: there is a path, but no segment is left. The object
    // was not activated again after its first end, so ending must also work for one that is off
    // the list.
    o.path.resize(2);
    o.pathIndex = 1;
    EXPECT_EQ(o.MoveByTime(1, true), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
}

TEST_F(AmbientObjectBase, TimeDrivenMovementRunsThroughTheMidpoints) {
    // Four points in a row: the curves between the midpoints are straight.
    Fly({{10, 10, 12}, {20, 10, 12}, {30, 10, 12}, {40, 10, 12}}, 0, 50.0f);
    RecordingAmbientObject& o = Gulls();
    ASSERT_EQ(o.MoveByTime(1, true), 1);
    EXPECT_FLOAT_EQ(o.t, 0.25f);
    // The flight begins halfway between points 0 and 1, at column 15, and runs round point 1 to
    // the next midpoint at column 25. That is 320 units, and a quarter of it is 80.
    EXPECT_FLOAT_EQ(o.position[0], CentreX(15) + 80);
    ASSERT_EQ(o.MoveByTime(3, true), 1);
    EXPECT_EQ(o.pathIndex, 1);
    EXPECT_EQ(o.t, 0.0f);
    EXPECT_FLOAT_EQ(o.position[0], CentreX(25));
    // Four points give two such curves, of four steps each at this speed. Three steps leave the
    // second curve at 0.75, and the eighth step in all ends the object.
    ASSERT_EQ(o.MoveByTime(3, true), 1);
    EXPECT_EQ(o.MoveByTime(1, true), 0);
    EXPECT_EQ(o.state, kAmbientIdle);
}

TEST_F(AmbientObjectBase, HasANextPointUntilTheLast) {
    Gulls().BuildPath({{10, 10, 5}, {20, 10, 5}, {30, 10, 5}}, 0, nullptr, 0.1f);
    EXPECT_EQ(Gulls().HasNextPoint(0), 1);
    EXPECT_EQ(Gulls().HasNextPoint(1), 1);
    EXPECT_EQ(Gulls().HasNextPoint(2), 0);
}

TEST_F(AmbientObjectBase, HeadingsFaceTheWayInTheScreensAspect) {
    UseView();
    Fly({{10, 10, 12}, {40, 10, 12}}, 0, 1.0f);
    RecordingAmbientObject& o = Gulls();
    // A heading is atan2 of the way right and the way up, so 0 points up the screen and the angle
    // grows clockwise. Pixels down count as negative and are stretched by 4/3 first.
    ASSERT_EQ(o.MoveByDistance(1, true), 1);
    // East in view 0: 38 map pixels right and 19 down a cell (the step
    // ahead is short against the map's pixels: a float's precision).
    EXPECT_NEAR(o.headings[0], std::atan2(38.0f, -19.0f * 4.0f / 3.0f), 1e-3f);
    // The spinning kind turns instead.
    o.spinPerStep = 0.13962634f;
    const float before = o.headings[1];
    ASSERT_EQ(o.MoveByDistance(1, true), 1);
    EXPECT_NEAR(o.headings[1], before + 0.13962634f, 1e-6f);
}

// --- blocked cells ---

TEST_F(AmbientObjectBase, WaitsWhileTheLookAheadIsBlockedAndLooksAgainEvery120Steps) {
    RecordingAmbientObject& whale = Object(kAmbientWhale);
    ASSERT_EQ(whale.Start(0, {{10, 10, 0}, {40, 10, 0}}, 0), 1);
    manager_->Activate(&whale);
    // The look-ahead runs 60 steps ahead: 60 units at a speed of 1.
    manager_->CellAt(12, 10, 0)->flags = kAmbientSolid;
    ASSERT_EQ(whale.Step(1), 1);
    EXPECT_EQ(whale.state, kAmbientWaiting);
    // After one step x is 337, and 60 units on is 397, which lies in column 12 (384 to 415), the
    // one made solid.
    EXPECT_FLOAT_EQ(whale.lookAhead[0], CentreX(10) + 61);
    const std::array<float, 3> stopped = whale.position;
    // The counter has to go past 120 before the cell is looked at again. These 121 steps bring a
    // look, find the cell still solid and set the counter back to 0; the 120 steps further down
    // bring none, and one more does.
    ASSERT_EQ(whale.Step(121), 1);
    EXPECT_EQ(whale.state, kAmbientWaiting);
    EXPECT_EQ(whale.counter, 0);
    EXPECT_EQ(whale.position, stopped);
    manager_->CellAt(12, 10, 0)->flags = 0;
    ASSERT_EQ(whale.Step(120), 1);
    EXPECT_EQ(whale.state, kAmbientWaiting);
    ASSERT_EQ(whale.Step(1), 1);
    EXPECT_EQ(whale.state, kAmbientMoving);
}

TEST_F(AmbientObjectBase, CellStatusCountsOtherObjectsButNotItself) {
    RecordingAmbientObject &whale = Object(kAmbientWhale), &gulls = Gulls();
    whale.id = 5;
    whale.cell = {12, 10, 0};
    whale.state = kAmbientMoving;
    // LinkBlock enters the whale in the lists of the cells around its own. The occupied bit comes
    // from those lists and not from the cell's flags, so the asker has to be left out or it would
    // block its own way.
    whale.LinkBlock();
    gulls.id = 3;
    manager_->CellAt(12, 10, 0)->flags = kAmbientShore;
    const std::array<float, 3> at = {CentreX(12), 0.0f, CentreZ(10)};
    EXPECT_EQ(gulls.CellStatusAt(at), kAmbientShore | kAmbientOccupied);
    EXPECT_EQ(whale.CellStatusAt(at), kAmbientShore);
    EXPECT_EQ(gulls.CellStatusAt({CentreX(20), 0.0f, CentreZ(10)}), 0);
    // Positions off the grid have status 0: x = -10 lies west of column 0, and a height of 16
    // cells is one level above the top one, 15.
    EXPECT_EQ(gulls.CellStatusAt({-10.0f, 0.0f, CentreZ(10)}), 0);
    EXPECT_EQ(gulls.CellStatusAt({CentreX(12), 16 * kCell, CentreZ(10)}), 0);
}

// --- turning ---

TEST_F(AmbientObjectBase, TurnsTheShortWayAndFlysOnWhenFacingTheTarget) {
    RecordingAmbientObject& o = Gulls();
    o.state = kAmbientTurning;
    o.pathIndex = 3;
    // From 3 to -3 is 6 radians one way but 2 * pi - 6 = 0.28 the other. So a full circle is taken
    // off the heading, or added to it, before blending: 3 becomes -3.28, close to its target.
    o.headings[0] = 3.0f;
    o.targetHeadings[0] = -3.0f;
    o.headings[1] = -3.0f;
    o.targetHeadings[1] = 3.0f;
    o.Turn(1, true);
    const float t = 0.0001f, twoPi = 2 * std::numbers::pi_v<float>;
    EXPECT_NEAR(o.headings[0], (1 - t) * (3.0f - twoPi) + t * -3.0f, 1e-5f);
    EXPECT_NEAR(o.headings[1], (1 - t) * (-3.0f + twoPi) + t * 3.0f, 1e-5f);
    EXPECT_EQ(o.state, kAmbientTurning);
    // Within a thousandth of a radian of the target the turn is done.
    o.headings[0] = 0.5f;
    o.targetHeadings[0] = 0.5005f;
    // Heading 1 is still about 0.28 radians from its own target here, so view 0 alone decides that
    // the turn is over. The path index of 3 set above goes back to 0, and the flight begins its
    // path from the first point.
    o.Turn(1, true);
    EXPECT_EQ(o.state, kAmbientMoving);
    EXPECT_EQ(o.pathIndex, 0);
    EXPECT_EQ(o.t, 0.0f);
}

TEST_F(AmbientObjectBase, ATurnEndsWhenItsBlendIsFull) {
    RecordingAmbientObject& o = Gulls();
    o.state = kAmbientTurning;
    o.turnRate = 0.5f;
    o.targetHeadings[0] = 2.0f;
    o.Turn(1, false);
    EXPECT_EQ(o.state, kAmbientTurning);
    o.Turn(1, false);
    EXPECT_EQ(o.state, kAmbientMoving);
    EXPECT_FLOAT_EQ(o.headings[0], 2.0f);
}

TEST_F(AmbientObjectBase, FacesThePathsSecondPoint) {
    UseView();
    RecordingAmbientObject& o = Gulls();
    o.BuildPath({{10, 10, 0}, {10, 20, 0}}, 0, nullptr, 0.1f);
    o.PlaceAt(o.path[0]);
    o.t = 0.7f;
    EXPECT_EQ(o.FaceNextPoint(), 1);
    EXPECT_EQ(o.t, 0.0f);
    // South in view 0: 25 map pixels left and 25 down a cell.
    EXPECT_NEAR(o.targetHeadings[0], std::atan2(-25.0f, -25.0f * 4.0f / 3.0f), 1e-4f);
}

// --- drawing ---

TEST_F(AmbientObjectBase, AStepOfNothingRendersTheCurrentView) {
    UseView(2);
    RecordingAmbientObject& o = Gulls();
    o.state = kAmbientMoving;
    o.headings = {0.25f, 0.5f, 1.25f, 2.0f};
    EXPECT_EQ(o.Step(0), 1);
    // models holds the heading used at each rendering: that of view 2, and after the change of
    // direction that of view 3. The change renders by itself, without another step.
    EXPECT_EQ(o.models, std::vector<float>{1.25f});
    o.SetViewDirection(3);
    EXPECT_EQ(o.models.back(), 2.0f);
}

TEST_F(AmbientObjectBase, IsOnScreenWithinItsSizeClassesMargin) {
    UseView();
    MapViewRecord& r = *view_->activeView;
    r.clipLeft = 0;
    r.clipTop = 0;
    r.clipRight = 1000;
    r.clipBottom = 1594; // 1,000 once the view's extension is taken back
    struct Case {
        int sizeClass;
        float x, y;
        bool on;
    };
    // The margin is 64 for class 0, 128 for class 1 and 256 for class 2, and the border itself
    // still counts: 1000 + 64 = 1064 is on the screen and 1065 is off.
    const Case cases[] = {
        {0, -64, 0, true},
        {0, -65, 0, false},
        {0, 500, 1064, true},
        {0, 500, 1065, false},
        {0, 1064, -64, true},
        {1, -128, 500, true},
        {1, -129, 500, false},
        {2, 1256, 500, true},
        {2, 1257, 500, false},
    };
    RecordingAmbientObject& o = Gulls();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sizeClass << " " << c.x << "," << c.y);
        o.sizeClass = c.sizeClass;
        EXPECT_EQ(o.IsOnScreen(ViewPoint{c.x, c.y}), c.on);
    }
    neighbours_.view = nullptr;
    EXPECT_FALSE(o.IsOnScreen(ViewPoint{0, 0}));
}

TEST_F(AmbientObjectBase, IsHitWithinASquareOf128TimesTheZoom) {
    UseView();
    view_->zoom = 0.5f;
    RecordingAmbientObject& o = Gulls();
    o.screenPoints[0] = {300.0f, 200.0f};
    float x = 0, y = 0;
    view_->ViewToScreen(300.0f, 200.0f, x, y);
    // 128 * 0.5 makes a square of 64, 32 to either side of the point, border included. The
    // object's point is in view coordinates, so it has to go through ViewToScreen before it is
    // compared with x and y.
    EXPECT_EQ(o.HitTest(x + 32, y - 32), 1);
    EXPECT_EQ(o.HitTest(x + 33, y), 0);
    EXPECT_EQ(o.HitTest(x, y - 33), 0);
}

// --- ending and the record ---

TEST_F(AmbientObjectBase, EndingUnlinksResetsAndLeavesTheList) {
    RecordingAmbientObject& whale = Object(kAmbientWhale);
    ASSERT_EQ(whale.Start(2, {{10, 10, 0}, {40, 10, 0}}, 0), 1);
    manager_->Activate(&whale);
    whale.LinkBlock();
    whale.End();
    EXPECT_EQ(whale.state, kAmbientIdle);
    EXPECT_EQ(whale.kind, kAmbientWhale);
    EXPECT_EQ(whale.linkCount, 0);
    EXPECT_TRUE(whale.path.empty());
    EXPECT_EQ(whale.sound, kNullSoundId);
    EXPECT_EQ(manager_->NodeCount(0, 10, 10), 0);
    EXPECT_TRUE(manager_->ActiveObjects().empty());
    // An idle object's end changes nothing.
    whale.End();
    EXPECT_EQ(whale.state, kAmbientIdle);
}

TEST_F(AmbientObjectBase, TheRecordRoundTripsAnObjectInFlight) {
    UseView(1);
    Fly({{10, 10, 12}, {20, 10, 12}, {20, 20, 12}, {30, 30, 12}}, 1, 6.0f);
    RecordingAmbientObject& o = Gulls();
    for (int i = 0; i < 30; ++i) ASSERT_EQ(o.Step(1), 1);
    o.counter = 17;
    o.home = {3, 4, 0};
    o.exploring = 1;
    // This buffer is filled with 0xAA and the second one with 0. If Save left a byte of its record
    // unwritten, the two would differ there when they are compared.
    std::vector<uint8_t> bytes(std::size_t(o.GetSaveSize()), 0xAA);
    ASSERT_EQ(o.GetSaveSize(), kAmbientRecordBaseSize + kPathPointSize * o.path.size());
    ASSERT_EQ(o.Save(bytes), bytes.size());

    AmbientObjectRecord record;
    ASSERT_EQ(record.Read(bytes), bytes.size());
    EXPECT_TRUE(record.IsRunnable());
    EXPECT_EQ(record.kind, kAmbientGull);
    EXPECT_EQ(record.pathIndex, o.pathIndex);
    RecordingAmbientObject copy(kAmbientGull, *manager_);
    ASSERT_EQ(copy.Load(record), bytes.size());
    EXPECT_EQ(copy.position, o.position);
    EXPECT_EQ(copy.t, o.t);
    EXPECT_EQ(copy.home, o.home);
    std::vector<uint8_t> again(bytes.size(), 0);
    ASSERT_EQ(copy.Save(again), again.size());
    EXPECT_EQ(again, bytes);
    // A record cut short is not read.
    bytes.pop_back();
    EXPECT_EQ(record.Read(bytes), 0u);
    // The copy is a local and dies before the fixture's manager. Ending it first takes it out of
    // the cells and off the list, so neither is left with a pointer to it.
    copy.End();
}

// Each field of an object has its own place in the record, and loading puts
// it back into the member it came from.
TEST_F(AmbientObjectBase, EveryFieldOfAnObjectHasItsPlaceInTheRecord) {
    Fly({{10, 10, 12}, {20, 10, 12}, {20, 20, 12}}, 1, 6.0f);
    RecordingAmbientObject& o = Gulls();
    ASSERT_EQ(o.Step(1), 1);
    ASSERT_GE(o.path.size(), 2u);
    // Neighbouring fields get different values, so two of them swapped in both Save and Load,
    // which a round trip alone would not show, still stand out against the offsets below.
    o.id = 0x0102'0304;
    o.counter = 17;
    o.home = {3, 4, 5};
    o.exploring = 1;
    o.position = {1.5f, 2.5f, -3.5f};
    o.cell = {6, 7, 8};
    o.screenPoints = {{{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}, {7.0f, 8.0f}}};
    o.screenOffsets = {{{9.0f, 10.0f}, {11.0f, 12.0f}, {13.0f, 14.0f}, {15.0f, 16.0f}}};
    o.headings = {0.25f, 0.5f, 0.75f, 1.25f};
    o.targetHeadings = {-0.25f, -0.5f, -0.75f, -1.25f};
    o.lookAhead = {17.0f, 18.0f, -19.0f};
    o.t = 0.375f;
    o.pathIndex = 1;
    std::vector<uint8_t> bytes(std::size_t(o.GetSaveSize()));
    ASSERT_EQ(o.Save(bytes), bytes.size());

    const auto u32 = [&](std::size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
            uint32_t(bytes[at + 3]) << 24;
    };
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    // Two 16-bit numbers share a word for a cell: 3 | 4 << 16 is x = 3 in the low half and y = 4
    // in the high one. The path's points begin at byte 232, so the second lies one point size
    // further on, with its x first.
    const struct {
        const char* field;
        std::size_t at;
        uint32_t value;
    } cases[] = {
        {"size", 0, uint32_t(bytes.size())},
        {"kind", 4, uint32_t(kAmbientGull)},
        {"state", 8, uint32_t(o.state)},
        {"id", 12, 0x0102'0304},
        {"counter", 16, 17},
        {"home x, y", 20, 3 | 4 << 16},
        {"home level", 24, 5},
        {"exploring", 28, 1},
        {"position X", 92, f(1.5f)},
        {"position Z", 100, f(-3.5f)},
        {"cell x, y", 104, 6 | 7 << 16},
        {"cell level", 108, 8},
        {"screen point 0 x", 112, f(1.0f)},
        {"screen point 3 y", 140, f(8.0f)},
        {"screen offset 0 x", 144, f(9.0f)},
        {"screen offset 3 y", 172, f(16.0f)},
        {"heading 0", 176, f(0.25f)},
        {"heading 3", 188, f(1.25f)},
        {"target heading 0", 192, f(-0.25f)},
        {"target heading 3", 204, f(-1.25f)},
        {"look-ahead X", 208, f(17.0f)},
        {"look-ahead Z", 216, f(-19.0f)},
        {"t", 220, f(0.375f)},
        {"path points", 224, uint32_t(o.path.size())},
        {"path index", 228, 1},
        {"second point X", 232 + kPathPointSize, f(o.path[1].position[0])},
    };
    for (const auto& c : cases) EXPECT_EQ(u32(c.at), c.value) << c.field;

    AmbientObjectRecord record;
    ASSERT_EQ(record.Read(bytes), bytes.size());
    RecordingAmbientObject copy(kAmbientGull, *manager_);
    ASSERT_EQ(copy.Load(record), bytes.size());
    EXPECT_EQ(copy.state, o.state);
    EXPECT_EQ(copy.id, o.id);
    EXPECT_EQ(copy.counter, o.counter);
    EXPECT_EQ(copy.home, o.home);
    EXPECT_EQ(copy.exploring, o.exploring);
    EXPECT_EQ(copy.position, o.position);
    EXPECT_EQ(copy.cell, o.cell);
    for (std::size_t v = 0; v < std::size_t(kViewCount); ++v) {
        EXPECT_EQ(copy.screenPoints[v].x, o.screenPoints[v].x) << v;
        EXPECT_EQ(copy.screenOffsets[v].y, o.screenOffsets[v].y) << v;
    }
    EXPECT_EQ(copy.headings, o.headings);
    EXPECT_EQ(copy.targetHeadings, o.targetHeadings);
    EXPECT_EQ(copy.lookAhead, o.lookAhead);
    EXPECT_EQ(copy.t, o.t);
    EXPECT_EQ(copy.pathIndex, o.pathIndex);
    ASSERT_EQ(copy.path.size(), o.path.size());
    EXPECT_EQ(copy.path[1].position, o.path[1].position);
    copy.End();
    o.End();
}

// The step counter runs from 0 up to a parked jet's stand, the longest any
// kind counts; a record outside that is one no object could step.
TEST_F(AmbientObjectBase, AStepCounterOutsideWhatTheKindsCountIsRefused) {
    Fly({{10, 10, 12}, {20, 10, 12}, {20, 20, 12}}, 1, 6.0f);
    RecordingAmbientObject& o = Gulls();
    ASSERT_EQ(o.Step(1), 1);
    // Read takes all seven records, as their sizes are right; IsRunnable is what judges the value.
    // The least int32_t is written as a subtraction because 2'147'483'648 does not fit an int and
    // so cannot be negated as one.
    const struct {
        int32_t counter;
        bool runnable;
    } cases[] = {{0, true}, {120, true}, {kJetParkedSteps, true}, {-1, false}, {kJetParkedSteps + 1, false},
        {2'147'483'647, false}, {-2'147'483'647 - 1, false}};
    for (const auto& c : cases) {
        o.counter = c.counter;
        std::vector<uint8_t> bytes(std::size_t(o.GetSaveSize()));
        ASSERT_EQ(o.Save(bytes), bytes.size());
        AmbientObjectRecord record;
        ASSERT_EQ(record.Read(bytes), bytes.size());
        EXPECT_EQ(record.IsRunnable(), c.runnable) << c.counter;
    }
    o.End();
}

} // namespace
} // namespace kvtest
