// Track following: putting trains on the track, the map edge, points, and
// the geometric tests of the tick.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "world/TrackShapes.h"
#include "world/TypeClassification.h"

#include <array>

namespace {

using kvtest::TrainMap;

class TrainTrack : public TrainMap {};

TEST_F(TrainTrack, PlacingNeedsFreeStraightTrackAwayFromTheEdge) {
    LayAlongX(50, 0, 255);
    LayAlongY(100, 0, 255);
    struct Case {
        int x, y, result;
    };
    const Case cases[] = {
        {4, 50, kPlaceNearEdge}, // a 3-car train along x needs x >= 5
        {5, 50, 0}, {252, 50, 0}, {253, 50, kPlaceNearEdge}, {100, 251, kPlaceNearEdge}, // along y: y <= 250
        {100, 250, 0}, {100, 2, kPlaceNearEdge}, {100, 3, 0}, {20, 20, kPlaceNoTrack},   // no track
    };
    fleet_->AssignVehicleType(0, kFast, 3);
    for (const Case& c : cases) EXPECT_EQ(fleet_->CanPlaceTrain(0, c.x, c.y, 0), c.result) << c.x << "," << c.y;

    ASSERT_EQ(Place(1, kFast, 3, 30, 50), 0);
    EXPECT_EQ(fleet_->CanPlaceTrain(0, 32, 50, 0), kPlaceNoTrack) << "the cells are taken";
    LayPiece(41, 50, 0, 37);
    EXPECT_EQ(fleet_->CanPlaceTrain(0, 42, 50, 0), kPlaceNoTrack) << "a piece across the axis";
}

TEST_F(TrainTrack, APlacedTrainStartsAndMarksItsCells) {
    LayAlongX(50, 10, 40);
    ASSERT_EQ(Place(0, kFast, 3, 30, 50), 0);
    EXPECT_EQ(fleet_->onTrack[0], 1);
    EXPECT_EQ(fleet_->runState[0], kRunAccelerating);
    for (int c = 0; c < 3; ++c) {
        const TrainCarRecord& car = fleet_->cars[0][std::size_t(c)];
        EXPECT_EQ(car.cellX, 30 - c) << c;
        EXPECT_EQ(car.heading, 16) << c;
        EXPECT_EQ(grid_->CellAt(0, 30 - c, 50)->marks, 1) << c;
    }
    fleet_->TakeOffTrack(0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid_->CellAt(0, 30 - c, 50)->marks, 0) << c;
    EXPECT_EQ(fleet_->onTrack[0], 0);
}

TEST_F(TrainTrack, LeavingOnAStraightEdgeFlagsEachCarOnce) {
    LayAlongX(50, 230, 255);
    ASSERT_EQ(Place(0, kFast, 3, 245, 50), 0);
    fleet_->runState[0] = kRunRunning;
    int flagged = 0;
    std::array<int, 3> flaggedAt{-1, -1, -1};
    for (int step = 0; step < 400 && flagged < 3; ++step) {
        Frame(1'875);
        for (int c = 0; c < 3; ++c)
            if (fleet_->carAtPathEnd[0][std::size_t(c)] && flaggedAt[std::size_t(c)] < 0) {
                flaggedAt[std::size_t(c)] = step;
                ++flagged;
            }
    }
    ASSERT_EQ(flagged, 3);
    EXPECT_EQ(flaggedAt[1] - flaggedAt[0], 32) << "one car length apart";
    EXPECT_EQ(flaggedAt[2] - flaggedAt[1], 32);
    Frame(1'875);
    EXPECT_EQ(fleet_->exitFlag[0], 1) << "the train is beyond the edge";
    for (int x = 230; x <= 255; ++x) EXPECT_EQ(grid_->CellAt(0, x, 50)->marks, 0) << x;
}

TEST_F(TrainTrack, AnEdgePieceThatIsNotStraightTurnsTheTrainBack) {
    LayAlongX(50, 230, 254);
    LayPiece(255, 50, 0, 58); // a crossing at the edge
    ASSERT_EQ(Place(0, kFast, 1, 250, 50), 0);
    fleet_->runState[0] = kRunRunning;
    int reversedAt = -1;
    for (int step = 0; step < 400 && reversedAt < 0; ++step) {
        Frame(1'875);
        if (fleet_->HeadingQuadrant(0) == 3) reversedAt = step;
        ASSERT_EQ(fleet_->carAtPathEnd[0][0], 0);
    }
    EXPECT_GE(reversedAt, 0) << "the train came back";
}

TEST_F(TrainTrack, CarsMoreThan36UnitsApartDerail) {
    LayAlongX(50, 10, 40);
    ASSERT_EQ(Place(0, kFast, 2, 30, 50), 0);
    auto& cars = fleet_->cars[0];
    cars[1].centreX = cars[0].centreX - 35; // measured as dx + 1 along the axis
    cars[1].centreY = cars[0].centreY;
    EXPECT_EQ(fleet_->CarsTooFarApart(0), 0);
    cars[1].centreX = cars[0].centreX + 35;
    EXPECT_EQ(fleet_->CarsTooFarApart(0), 0) << "36";
    cars[1].centreX = cars[0].centreX + 36;
    EXPECT_EQ(fleet_->CarsTooFarApart(0), 1) << "37";
    fleet_->AssignVehicleType(1, kFast, 1);
    EXPECT_EQ(fleet_->CarsTooFarApart(1), 0) << "one car";
}

TEST(TrainConnections, WhichPiecesMayFollow) {
    struct Case {
        int current, candidate, direction, dx, dy;
        bool accepted;
    };
    const Case cases[] = {
        {9, 10, 1, 1, 0, true}, // a curve's members follow each other only
        {9, 8, -1, 1, 0, true}, {9, 32, 1, 1, 0, false}, {68, 69, 1, 0, 1, true}, {68, 32, 1, 0, 1, false},
        {33, 34, 1, 1, 0, true},                            // forward only into the next member
        {33, 32, 1, 1, 0, false}, {33, 32, -1, 1, 0, true}, // backward: anything
        {34, 33, -1, 1, 0, true}, {34, 32, -1, 1, 0, false}, {34, 32, 1, 1, 0, true}, {60, 59, 1, 1, 0, true},
        {60, 32, 1, 1, 0, false}, {60, 32, -1, 1, 0, true},
        {67, 70, 1, 1, 0, true}, // out of points toward +x: only the leg's own next piece
        {67, 32, 1, 1, 0, false}, {67, 32, 1, 0, 1, true}, {74, 32, 1, 0, -1, false}, {81, 84, 1, -1, 0, true},
        {88, 91, -1, 0, 1, true}, {88, 37, -1, 0, 1, false}, {32, 37, 1, 1, 0, true}, // plain pieces take anything
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackPieceConnects(c.current, c.candidate, c.direction, c.dx, c.dy), c.accepted)
            << c.current << " -> " << c.candidate << " dir " << c.direction << " exit " << c.dx << "," << c.dy;
}

// Points piece 64: its straight leg and its diverging leg from the common
// entry.
// The trail keeps the newest entries first across many steps (its ring
// wraps round many times): a step adds one and drops the oldest, a step of
// a train whose leading car stands past the map edge repeats the first, and
// a train that turns reverses the entries of its length only.
TEST(TrainTrailRing, KeepsTheNewestEntriesFirstAcrossItsEnds) {
    constexpr int kPushed = 3 * kTrailEntries + 17;
    const auto entry = [](int i) { return TrailEntry{std::int16_t(i), std::int16_t(-i), 0, -1, -1, 1, 0, i}; };
    TrainTrail trail;
    for (int i = 0; i < kPushed; ++i) trail.Push(entry(i));
    for (int k = 0; k < kTrailEntries; ++k) ASSERT_EQ(trail[std::size_t(k)].result, kPushed - 1 - k) << k;

    trail.Shift();
    EXPECT_EQ(trail[0].result, kPushed - 1);
    EXPECT_EQ(trail[1].result, kPushed - 1);
    EXPECT_EQ(trail[2].result, kPushed - 2);
    EXPECT_EQ(trail[kTrailEntries - 1].result, kPushed - kTrailEntries + 1);

    // An odd length, so that the middle entry stays in place.
    constexpr int kLength = 2 * kStepsPerCar + 1;
    std::array<int, kLength + 1> before{};
    for (int k = 0; k <= kLength; ++k) before[std::size_t(k)] = trail[std::size_t(k)].result;
    trail.ReverseFirst(kLength);
    for (int k = 0; k < kLength; ++k)
        EXPECT_EQ(trail[std::size_t(k)].result, before[std::size_t(kLength - 1 - k)]) << k;
    EXPECT_EQ(trail[kLength].result, before[kLength]);
}

class TrainPoints : public TrainMap {
protected:
    static constexpr int kPiece = 64;
    // Steps from the end of a straight piece into the points cell at
    // (20, 20); returns the result and leaves the record taken in record_.
    int Enter(int slot) {
        int heading = 0;
        EXPECT_EQ(IsTrackTypeInSetB(kPiece, &heading), 1);
        const int quadrant = QuadrantOfHeading(heading);
        const int dx = quadrant == 1 ? -1 : quadrant == 3 ? 1 : 0;
        const int dy = quadrant == 0 ? -1 : quadrant == 2 ? 1 : 0;
        const int fromX = 20 + dx, fromY = 20 + dy;
        const int straight = dx != 0 ? 32 : 37;
        LayPiece(fromX, fromY, 0, straight);
        LayPiece(20, 20, 0, kPiece);
        if (overLine_) {
            // Laid over a line: the line's straight stays in the cell's first
            // byte, the points piece beside it.
            LayPiece(20, 20, 0, straight);
            grid_->CellAt(0, 20, 20)->extraPiece1 = std::uint8_t(kPiece);
        }
        const int path = SelectTrackPath(straight, heading, heading, 0);
        const TrackShapeRecord& rec = TrackShapeTable[path];
        int direction = (rec.firstPair[1] & 63) == (heading & 63) ? 1 : -1;
        int index = direction > 0 ? rec.pointCount - 1 : 0;
        int x = fromX * 32 + rec.points[std::size_t(index)].x;
        int y = fromY * 32 + rec.points[std::size_t(index)].y;
        int z = 0;
        int subtype = straight;
        record_ = path;
        return fleet_->StepAlongTrack(slot, subtype, x, y, z, record_, direction, index, 0);
    }
    int record_ = -1;
    bool overLine_ = false;
};

TEST_F(TrainPoints, TheScheduleChoosesTheLegAtTheMinute) {
    const int straightLeg = SelectTrackPath(kPiece, 0, 0, 0);
    const int branchLeg = SelectTrackPath(kPiece, 0, 0, 1);
    ASSERT_NE(straightLeg, branchLeg);
    PlayState.gameTime = (7 * 60 + 30) * 60'000LL; // 07:30

    EXPECT_EQ(Enter(3), 0) << "no points record: the straight path, no points bit";
    EXPECT_EQ(record_, straightLeg);

    ASSERT_EQ(points_->AddRecord(20, 20, 0, kPiece), 1);
    EXPECT_EQ(Enter(3), kStepPoints);
    EXPECT_EQ(record_, straightLeg) << "no minute set";

    PointsScheduleRecord* r = points_->GetRecord(0, 20, 20, 0);
    CPointsSchedule::SetMinuteBits(3, 7, 30, *r, 1);
    EXPECT_EQ(Enter(3), kStepPoints | kStepBranch);
    EXPECT_EQ(record_, branchLeg);
    EXPECT_EQ(Enter(4), kStepPoints) << "another train's minutes do not count";
}

// Points laid over a line share the cell with its straight; a train that
// meets them at their common entry still takes the way the schedule sets.
TEST_F(TrainPoints, PointsLaidOverALineDecideAtTheirEntry) {
    PlayState.gameTime = (7 * 60 + 30) * 60'000LL; // 07:30
    overLine_ = true;
    ASSERT_EQ(points_->AddRecord(20, 20, 0, kPiece), 1);
    struct Case {
        bool minuteSet;
        int result;
        int branch;
    };
    const Case cases[] = {{false, kStepPoints, 0}, {true, kStepPoints | kStepBranch, 1}};
    for (const Case& c : cases) {
        PointsScheduleRecord& r = *points_->GetRecord(0, 20, 20, 0);
        if (c.minuteSet)
            CPointsSchedule::SetMinuteBits(3, 7, 30, r, 1);
        else
            CPointsSchedule::ClearMinuteBits(3, 7, 30, r, 1);
        EXPECT_EQ(Enter(3), c.result) << "minute set: " << c.minuteSet;
        EXPECT_EQ(record_, SelectTrackPath(kPiece, 0, 0, c.branch)) << "minute set: " << c.minuteSet;
    }
}

TEST_F(TrainPoints, OverlaidPiecesEachObeyTheirOwnRecord) {
    PlayState.gameTime = (7 * 60 + 30) * 60'000LL;
    // The cell's first record belongs to another piece laid over this one.
    ASSERT_EQ(points_->AddRecord(20, 20, 0, 99), 1);
    ASSERT_EQ(points_->AddRecord(20, 20, 0, kPiece), 1);
    CPointsSchedule::SetMinuteBits(3, 7, 30, *points_->GetRecord(1, 20, 20, 0), 1);
    EXPECT_EQ(Enter(3), kStepPoints | kStepBranch);
}

} // namespace
