// The occupancy mark of a car on the slope piece: a car whose one end stands
// on the piece's top marker and whose other end lies higher marks its cell
// one level up; otherwise it marks its own level.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "world/CellRules.h"

namespace {

class TrainRamp : public kvtest::TrainMap {};

TEST_F(TrainRamp, ACarOnTheTopOfTheSlopeMarksTheLevelAbove) {
    // The slope piece along y: the piece on level 0 at y 17..20, its markers
    // on level 1 with the top marker at y 17.
    ASSERT_NE(grid_->PutObject(CategoryTrack, kTrackSlopePiece, 0, 20, 20, 0, 0, 0), 0);
    ASSERT_EQ(grid_->CellAt(1, 20, 17)->subtype, kTrackSlopeTop);
    LayAlongY(20, 30, 60);
    ASSERT_EQ(Place(0, kFast, 1, 20, 40), 0);

    // One car with its centre in the piece's cell at y 18 on level 0 and
    // its front on the top marker (z 33); the rear at the height given.
    struct Case {
        int rearZ;
        int frontY;
        int markedLevel;
    };
    const Case cases[] = {
        {40, 17 * 32 + 16, 1}, // the rear lies above the front: one level up
        {33, 17 * 32 + 16, 0}, // level with the front
        {30, 17 * 32 + 16, 0}, // below the front
        {40, 18 * 32 + 2, 0},  // the front off the top marker too
    };
    for (const Case& c : cases) {
        TrainCarRecord& car = fleet_->cars[0][0];
        car.cellX = 20;
        car.cellY = 18;
        car.level = 0;
        car.centreX = car.frontX = car.rearX = 20 * 32 + 16;
        car.centreY = 18 * 32 + 16;
        car.centreZ = 20;
        car.frontY = c.frontY;
        car.frontZ = 33;
        car.rearY = 19 * 32 + 16;
        car.rearZ = c.rearZ;
        car.frontSubtype = kTrackSlopeTop;
        car.rearSubtype = kTrackSlopePiece;
        grid_->CellAt(0, 20, 40)->marks = 5; // a stray mark on track
        grid_->CellAt(1, 20, 19)->marks = 5; // and one on a marker
        fleet_->MarkOccupiedCells();
        EXPECT_EQ(grid_->CellAt(c.markedLevel, 20, 18)->marks, 1) << "rear z " << c.rearZ;
        EXPECT_EQ(grid_->CellAt(1 - c.markedLevel, 20, 18)->marks, 0) << "rear z " << c.rearZ;
        EXPECT_EQ(grid_->CellAt(0, 20, 40)->marks, 0);
        EXPECT_EQ(grid_->CellAt(1, 20, 19)->marks, 0);
    }
}

} // namespace
