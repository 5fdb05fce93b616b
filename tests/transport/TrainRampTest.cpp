// Trains on the slope piece as the grid writer lays it: they climb and
// descend it in every direction it can be laid, and the occupancy mark of a
// car whose one end stands on the piece's top and whose other end lies
// higher goes one level up.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "world/CellRules.h"

#include <cstdlib>
#include <vector>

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

// A slope piece of each direction, laid by the grid writer, with a line on
// its level at the foot and a line on the level above at the top, both
// ending in buffers. A three-car train starts on the lower line, runs to its
// end, turns back, climbs the slope, turns back at the upper line's end and
// comes down again.
TEST_F(TrainRamp, TrainsClimbAndDescendTheSlopeInEveryDirection) {
    struct Case {
        int direction;
        int anchorX, anchorY;
    };
    const Case cases[] = {{0, 30, 40}, {1, 80, 60}, {2, 130, 40}, {3, 80, 120}};
    constexpr int kLine = 10; // cells of each line

    struct Run {
        int slot;
        bool alongX;
        int first, last, across; // the slope's cells along its axis, and the other coordinate
        bool topAtFirst;
        bool climbed = false, cameDown = false, onRampTop = false;
        std::vector<int> cells; // every cell of the fixture, packed level/x/y
        std::vector<TrainCarRecord> before;
    };
    std::vector<Run> runs;
    auto pack = [](int level, int x, int y) { return (level << 16) | (y << 8) | x; };
    for (const Case& c : cases) {
        ASSERT_NE(grid_->PutObject(CategoryTrack, kTrackSlopePiece, c.direction, c.anchorX, c.anchorY, 0, 0, 0), 0);
        Run r{};
        r.slot = int(runs.size());
        r.alongX = (c.direction & 1) != 0;
        r.last = r.alongX ? c.anchorX : c.anchorY;
        r.first = r.last - 3;
        r.across = r.alongX ? c.anchorY : c.anchorX;
        r.topAtFirst = c.direction < 2;
        auto lay = [&](int from, int to, int level) {
            for (int a = from; a <= to; ++a) {
                LayPiece(r.alongX ? a : r.across, r.alongX ? r.across : a, level, r.alongX ? 32 : 37);
                r.cells.push_back(pack(level, r.alongX ? a : r.across, r.alongX ? r.across : a));
            }
        };
        // The top joins the line on the level above, the foot the line on
        // the slope's own level.
        lay(r.first - kLine, r.first - 1, r.topAtFirst ? 1 : 0);
        lay(r.last + 1, r.last + kLine, r.topAtFirst ? 0 : 1);
        for (int a = r.first; a <= r.last; ++a)
            for (int level = 0; level < 2; ++level)
                r.cells.push_back(pack(level, r.alongX ? a : r.across, r.alongX ? r.across : a));
        // On the lower line, a few cells from the foot.
        const int start = r.topAtFirst ? r.last + 4 : r.first - 4;
        ASSERT_EQ(Place(r.slot, kFast, 3, r.alongX ? start : r.across, r.alongX ? r.across : start), 0) << c.direction;
        runs.push_back(r);
    }

    auto onSlope = [](const Run& r, const TrainCarRecord& car) {
        const int a = r.alongX ? car.cellX : car.cellY;
        return a >= r.first && a <= r.last;
    };
    auto onLine = [](const Run& r, const TrainCarRecord& car, bool upper) {
        const int a = r.alongX ? car.cellX : car.cellY;
        const bool pastTop = r.topAtFirst ? a < r.first : a > r.last;
        const bool pastFoot = r.topAtFirst ? a > r.last : a < r.first;
        return upper ? pastTop && car.level == 1 : pastFoot && car.level == 0;
    };

    for (int step = 0; step < 20'000; ++step) {
        for (Run& r : runs)
            r.before.assign(fleet_->cars[std::size_t(r.slot)].begin(), fleet_->cars[std::size_t(r.slot)].begin() + 3);
        Frame(1'875);
        bool done = true;
        for (Run& r : runs) {
            const auto slot = std::size_t(r.slot);
            ASSERT_NE(fleet_->runState[slot], kRunDerailed) << "direction case " << r.slot << " step " << step;
            std::vector<int> marked;
            bool allUp = true, allDown = true;
            for (int c = 0; c < 3; ++c) {
                const TrainCarRecord& car = fleet_->cars[slot][std::size_t(c)];
                const TrainCarRecord& was = r.before[std::size_t(c)];
                // The ends move a unit a step at most, the height included.
                ASSERT_LE(std::abs(car.frontZ - was.frontZ), 1)
                    << "case " << r.slot << " car " << c << " step " << step;
                ASSERT_LE(std::abs(car.rearZ - was.rearZ), 1) << "case " << r.slot << " car " << c << " step " << step;
                ASSERT_GE(std::min(car.frontZ, car.rearZ), 0);
                ASSERT_LE(std::max(car.frontZ, car.rearZ), kUnitsPerCell);
                const int up = fleet_->IsCarOnRampTop(r.slot, c);
                if (up) {
                    // Past the top, its centre just below the upper line.
                    r.onRampTop = true;
                    EXPECT_FALSE(onSlope(r, car)) << "case " << r.slot << " step " << step;
                    EXPECT_EQ(car.level, 0);
                }
                marked.push_back(pack(car.level + up, car.cellX, car.cellY));
                allUp = allUp && onLine(r, car, true);
                allDown = allDown && onLine(r, car, false);
            }
            if (allUp) r.climbed = true;
            if (allDown && r.climbed) r.cameDown = true;
            // Each car marks its own cell, and no other cell of the fixture
            // is marked.
            for (const int cell : r.cells) {
                const bool want = std::find(marked.begin(), marked.end(), cell) != marked.end();
                const CellRecord& rec = *grid_->CellAt(cell >> 16, cell & 0xff, (cell >> 8) & 0xff);
                ASSERT_EQ(rec.marks, want ? r.slot + 1 : 0)
                    << "case " << r.slot << " step " << step << " cell " << (cell & 0xff) << "," << ((cell >> 8) & 0xff)
                    << " level " << (cell >> 16);
            }
            done = done && r.cameDown;
        }
        if (done) break;
    }
    for (const Run& r : runs) {
        EXPECT_TRUE(r.climbed) << "direction case " << r.slot;
        EXPECT_TRUE(r.cameDown) << "direction case " << r.slot;
        EXPECT_TRUE(r.onRampTop) << "direction case " << r.slot;
    }
}

// The slope is one piece: a train approaching either end sees a train
// standing anywhere on it, though that train marks only the cells it stands in.
TEST_F(TrainRamp, TheLookAheadSeesATrainAnywhereOnTheSlope) {
    struct Case {
        int direction;
        int level; // of the line the train approaches on
        const char* what;
    };
    const Case cases[] = {{0, 0, "up from the foot"}, {2, 1, "down from the top"}};
    for (const Case& c : cases) {
        // Along y at x 20, cells y 17..20; the approach line at y 21..30.
        for (int level = 0; level < 2; ++level)
            for (int y = 10; y <= 30; ++y) *grid_->CellAt(level, 20, y) = CellRecord{};
        ASSERT_NE(grid_->PutObject(CategoryTrack, kTrackSlopePiece, c.direction, 20, 20, 0, 0, 0), 0);
        LayAlongY(20, 21, 30, c.level);
        fleet_->ClearTrain(0);
        ASSERT_EQ(Place(0, kFast, 1, 20, 23, c.level), 0) << c.what;
        LookAheadReport report;
        (void)fleet_->LookAhead(0, 0, 4, report, nullptr);
        EXPECT_NE(report.kind, kLookTrain) << c.what;
        grid_->CellAt(0, 20, 18)->marks = 9; // a car in the slope's middle
        (void)fleet_->LookAhead(0, 0, 4, report, nullptr);
        EXPECT_EQ(report.kind, kLookTrain) << c.what;
        EXPECT_EQ(report.train, 9) << c.what;
    }
}

} // namespace
