/*
 * Checks the global table of track paths, the choice of a path from a track code and headings, and
 * the index built over that table. A path is a row of points inside 32 by 32 cells with headings
 * of 64 steps to a full turn. Building the index also rewrites parts of the table, so the fixture
 * resets it and builds anew around each test. The first tests compare records and selections with
 * literal values; the later ones lay paths end to end and check that position and heading carry on
 * without a gap.
 */
#include "world/TrackShapeIndex.h"
#include "world/TrackShapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// The shape table is global and both Build and one of the tests write to it, so each test starts
// from a reset table and leaves a reset one behind.
class TrackShapes : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before Build, which derives some paths from others in the table.
        // If Build fails, the fatal assertion keeps the test body from running.
        ResetTrackShapeTable();
        ASSERT_EQ(index.Build(), 1);
    }
    void TearDown() override { ResetTrackShapeTable(); }

    // Returns a reference into the global table, so later writes and builds show through it. A
    // missing key is reported, then record 0 stands in so that -1 is not used as an index.
    static const TrackShapeRecord& Path(int key) {
        int r = FindTrackShapeByKey(key);
        EXPECT_GE(r, 0) << key;
        return TrackShapeTable[r < 0 ? 0 : r];
    }
    CTrackShapeIndex index;
};

TEST_F(TrackShapes, TableHoldsPathsThenSelectorsThenTerminator) {
    // The entry just past the counted records carries key -1, so the table has one more element
    // than the count says.
    EXPECT_EQ(TrackShapeTable[kTrackShapeRecordCount].key, -1);
    int paths = 0, selectors = 0;
    std::set<int> keys;
    for (int i = 0; i < kTrackShapeRecordCount; ++i) {
        const TrackShapeRecord& r = TrackShapeTable[i];
        // Lookup by key gives one record index, so two records with the same key would make one of
        // them unreachable.
        EXPECT_TRUE(keys.insert(r.key).second) << "key " << r.key << " twice";
        (r.flags & kTrackShapeSelector ? selectors : paths)++;
    }
    EXPECT_EQ(paths, 78);
    EXPECT_EQ(selectors, 165);
    EXPECT_EQ(TrackShapeTable[0].key, 0);
    EXPECT_EQ(TrackShapeTable[1].key, 2);
    for (int code : {3, 5, 7, 55, 56, 57, 63, 120, 122, 216, 217, 218})
        EXPECT_EQ(FindTrackShapeByKey(code), -1) << code;
}

TEST_F(TrackShapes, TellingRows) {
    // Key 0 runs along y at x 16 with heading 0, and key 2 below runs along x at y 16 with heading
    // 16. A quarter turn is therefore 16 steps.
    const TrackShapeRecord& y = Path(0);
    ASSERT_EQ(y.pointCount, 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(y.points[i].x, 16);
        EXPECT_EQ(y.points[i].y, i);
        EXPECT_EQ(y.points[i].heading, 0);
    }
    // The first three exit values are the cell step and level change at the last point, the other
    // three those at the first point. Key 0 leads to cell (0, 1) forward and (0, -1) backward.
    EXPECT_EQ((std::vector<int>(y.exits.begin(), y.exits.end())), (std::vector<int>{0, 1, 0, 0, -1, 0}));
    // The first pair holds the headings at entry and exit for forward travel, the second pair the
    // same for backward travel, which is half a turn (32) away.
    EXPECT_EQ((std::vector<int>{y.firstPair[0], y.firstPair[1], y.secondPair[0], y.secondPair[1]}),
        (std::vector<int>{0, 0, 32, 32}));
    const TrackShapeRecord& x = Path(2);
    ASSERT_EQ(x.pointCount, 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(x.points[i].x, i);
        EXPECT_EQ(x.points[i].y, 16);
        EXPECT_EQ(x.points[i].heading, 16);
    }
    const TrackShapeRecord& curve = Path(8);
    EXPECT_EQ(curve.pointCount, 33);
    EXPECT_EQ(curve.firstPair[0], 16);
    EXPECT_EQ(curve.firstPair[1], 20);
    struct Slope {
        int key, dx, dy, dl;
    };
    // A slope covers four cells of 32 points, hence 128 points and an exit of 4 along its axis.
    // Keys 251 and 252 go down a level, 253 and 254 go up.
    for (const Slope& s : {Slope{251, 0, 4, -1}, Slope{252, 4, 0, -1}, Slope{253, 0, 4, 1}, Slope{254, 4, 0, 1}}) {
        const TrackShapeRecord& r = Path(s.key);
        EXPECT_EQ(r.pointCount, 128);
        EXPECT_EQ((std::vector<int>(r.exits.begin(), r.exits.end())),
            (std::vector<int>{s.dx, s.dy, s.dl, -s.dx, -s.dy, -s.dl}))
            << s.key;
        EXPECT_EQ(r.points[127].z, 31 * s.dl); // one level (32 units) over the whole slope
    }
}

TEST_F(TrackShapes, SelectionByHeadingLegAndSecondHeading) {
    struct Case {
        int code, h, g, f, key;
    };
    // Rows with the same code show which argument decides: h picks among the four slopes for code
    // 1, f switches code 64 between keys 2 and 8, and g switches code 59 between keys 33 and 40.
    const Case cases[] = {
        {1, 0, 0, 0, 251},
        {1, 16, 0, 0, 252},
        {1, 32, 0, 0, 253},
        {1, 48, 0, 0, 254},
        {215, 48, 0, 0, 254},
        {4, 32, 0, 0, 0},
        {4, 48, 0, 0, 2},
        {64, 0, 0, 0, 2},
        {64, 0, 0, 1, 8},
        {59, 0, 24, 0, 33},
        {59, 0, 56, 0, 33},
        {59, 0, 40, 0, 40},
        {59, 0, 0, 0, 40},
        {123, 0, 16, 0, 2},
        {123, 0, 56, 0, 223},
        {172, 0, 0, 1, 248},
        {66, 16, 0, 1, 10},
        {32, 0, 0, 1, 2},
        {37, 16, 0, 0, 0},
        {9, 16, 0, 0, 9},
    };
    for (const Case& c : cases) {
        // Both selectors return a record index, not a key, so the expected key is translated
        // first.
        int expected = FindTrackShapeByKey(c.key);
        EXPECT_EQ(SelectTrackPath(c.code, c.h, c.g, c.f), expected) << c.code;
        EXPECT_EQ(index.GetPath(c.code, c.h, c.g, c.f), expected) << c.code;
    }
    // Codes without a path, including ones below 0 or above 254, must give -1 from both the index
    // and the direct selection.
    for (int code : {3, 57, 218, 255, -1, 300}) {
        EXPECT_EQ(index.GetPath(code, 0, 0, 0), -1) << code;
        EXPECT_EQ(SelectTrackPath(code, 0, 0, 0), -1) << code;
    }
}

TEST_F(TrackShapes, IndexAgreesWithTheTableForEveryCode) {
    // Compares the index with the direct selection for 255 codes, 8 by 8 headings and both values
    // of f. The assertion is fatal, so a broken index stops at the first mismatch instead of
    // printing thousands.
    for (int code = 0; code <= 254; ++code)
        for (int h = 0; h < 64; h += 8)
            for (int g = 0; g < 64; g += 8)
                for (int f = 0; f < 2; ++f)
                    ASSERT_EQ(index.GetPath(code, h, g, f), SelectTrackPath(code, h, g, f))
                        << code << " h " << h << " g " << g << " f " << f;
    for (int k = 0; k <= 254; ++k) EXPECT_EQ(index.FirstRecord[k], FindTrackShapeByKey(k));
    EXPECT_EQ(index.FirstRecord[255], -1);
}

TEST_F(TrackShapes, BuildJoinsDerivedPathsAndClearsHeights) {
    const TrackShapeRecord& joined = Path(219);
    const TrackShapeRecord& a = Path(36);
    const TrackShapeRecord& b = Path(33);
    // Path 219 is path 36 followed by path 33. The fatal check on the count keeps the loop below
    // from reading past the end of either source.
    ASSERT_EQ(joined.pointCount, a.pointCount + b.pointCount);
    for (int i = 0; i < joined.pointCount; ++i) {
        const TrackShapePoint& src = i < a.pointCount ? a.points[i] : b.points[i - a.pointCount];
        EXPECT_EQ(joined.points[i].x, src.x);
        EXPECT_EQ(joined.points[i].y, src.y);
        EXPECT_EQ(joined.points[i].heading, src.heading);
    }
    // A path copied backward runs from the source's last point and faces the other way.
    const TrackShapeRecord& back = Path(223);
    // Path 223 is 35 backward and then 34 backward, so its last point is the first point of 34.
    // Turning round adds 32 modulo 64: heading 40 becomes 72 - 64 = 8.
    const TrackShapeRecord& p35 = Path(35);
    const TrackShapeRecord& p34 = Path(34);
    ASSERT_EQ(back.pointCount, p35.pointCount + p34.pointCount);
    EXPECT_EQ(back.points[0].x, p35.points[p35.pointCount - 1].x);
    EXPECT_EQ(back.points[0].heading, (p35.points[p35.pointCount - 1].heading + 32) % 64);
    EXPECT_EQ(back.points[back.pointCount - 1].y, p34.points[0].y);
    EXPECT_EQ(Path(240).pointCount, p34.pointCount);

    // Heights survive only on the slopes; a second build changes nothing.
    TrackShapeTable[FindTrackShapeByKey(8)].points[3].z = 9;
    // Copied by value before the second build, so the point counts can be compared with it
    // afterwards.
    std::vector<TrackShapeRecord> before(TrackShapeTable, TrackShapeTable + kTrackShapeRecordCount);
    ASSERT_EQ(index.Build(), 1);
    EXPECT_EQ(Path(8).points[3].z, 0);
    // Slopes keep their heights: key 252 drops one unit every four points, so point 100 lies at
    // -25.
    EXPECT_EQ(Path(252).points[100].z, -25);
    before[FindTrackShapeByKey(8)].points[3].z = 0;
    // A second build must replace the derived paths; appending to the earlier result would make
    // their counts grow.
    for (int i = 0; i < kTrackShapeRecordCount; ++i) EXPECT_EQ(before[i].pointCount, TrackShapeTable[i].pointCount);
    EXPECT_EQ(Path(219).pointCount, joined.pointCount);
}

TEST_F(TrackShapes, PathForHeading) {
    struct Case {
        int code, heading, key;
    };
    // A path is found from either direction of travel: code 8 starts with heading 16, and 48 is
    // the same line backward. Heading 0 fits neither and gives -1. Code 66 also accepts 23, so the
    // heading need not be a multiple of 8.
    const Case cases[] = {{64, 16, 2}, {64, 48, 2}, {64, 0, -1}, {59, 24, 33}, {59, 8, 40}, {59, 40, 40}, {0, 32, 0},
        {8, 48, 8}, {8, 0, -1}, {66, 0, -1}, {66, 23, 10}, {1, 0, 251}, {3, 0, -1}};
    // A key of -1 means that no path is expected. It is not looked up, because -1 is also the key
    // of the terminator.
    for (const Case& c : cases)
        EXPECT_EQ(FindPathForHeading(c.code, c.heading), c.key < 0 ? -1 : FindTrackShapeByKey(c.key)) << c.code;
}

// Walking the paths: a path end in cell (0,0) and the start of the next path
// in the cell its exit leads to.
struct End {
    int x, y;    // position in 1/32 cell, relative to the first path's cell
    int heading; // heading of travel
};

// The key must have a record, since the index is used as it comes back.
const TrackShapeRecord& Rec(int key) { return TrackShapeTable[FindTrackShapeByKey(key)]; }

// Gives the point and heading at which a train leaves the path, and through dx and dy the cell
// step to the next one. Forward travel leaves at the last point, backward travel at point 0. Slope
// 251 forward has exit (0, 4), which becomes (0, 1).
End ExitOf(const TrackShapeRecord& r, bool forward, int* dx, int* dy) {
    const TrackShapePoint& p = r.points[forward ? r.pointCount - 1 : 0];
    *dx = forward ? r.exits[kExitEndDx] : r.exits[kExitStartDx];
    *dy = forward ? r.exits[kExitEndDy] : r.exits[kExitStartDy];
    // A slope spans four cells; its exits count from its first cell, the
    // train leaves from the cell of its last point.
    if (r.key >= 251) {
        *dx /= 4;
        *dy /= 4;
    }
    return {p.x, p.y, forward ? r.firstPair[1] : r.secondPair[1]};
}

// The counterpart of ExitOf: the point where a train comes in, moved by 32 per cell into the first
// path's coordinates. After key 0, which ends at (16, 31), another key 0 in cell (0, 1) starts at
// (16, 32).
End EntryOf(const TrackShapeRecord& r, bool forward, int cellX, int cellY) {
    const TrackShapePoint& p = r.points[forward ? 0 : r.pointCount - 1];
    return {p.x + 32 * cellX, p.y + 32 * cellY, forward ? r.firstPair[0] : r.secondPair[0]};
}

// 1 when the next path continues the first one: one step on, same heading.
::testing::AssertionResult Joins(int a, bool aForward, int b, bool bForward) {
    int dx, dy;
    End out = ExitOf(Rec(a), aForward, &dx, &dy);
    End in = EntryOf(Rec(b), bForward, dx, dy);
    // Takes the larger of the two axis distances, so a diagonal step also counts as 1. A distance
    // of 0 fails too, because the paths would then share a point.
    int step = std::max(std::abs(in.x - out.x), std::abs(in.y - out.y));
    if (step != 1 || in.heading != out.heading)
        return ::testing::AssertionFailure()
            << a << (aForward ? "" : " (backward)") << " -> " << b << (bForward ? "" : " (backward)") << ": step "
            << step << ", heading " << out.heading << " -> " << in.heading;
    // A zero cell step means that both paths lie in one cell, where they must also use the same
    // corner.
    if (dx == 0 && dy == 0 && Rec(a).cornerMask != Rec(b).cornerMask)
        return ::testing::AssertionFailure() << a << " -> " << b << ": another corner in the same cell";
    return ::testing::AssertionSuccess();
}

TEST_F(TrackShapes, EveryPathIsContinuousInside) {
    for (int i = 0; i < kTrackShapeRecordCount; ++i) {
        const TrackShapeRecord& r = TrackShapeTable[i];
        if (r.flags & kTrackShapeSelector) continue;
        ASSERT_GT(r.pointCount, 0) << r.key;
        ASSERT_LE(r.pointCount, kTrackShapeMaxPoints);
        bool slope = r.key >= 251;
        EXPECT_EQ(r.points[0].heading, r.firstPair[0]) << r.key;
        EXPECT_EQ(r.points[r.pointCount - 1].heading, r.firstPair[1]) << r.key;
        // Backward travel enters where forward travel leaves, facing the other way. For key 8 the
        // first pair 16, 20 requires the second pair 52, 48.
        EXPECT_EQ(r.secondPair[0], (r.firstPair[1] + 32) % 64) << r.key;
        EXPECT_EQ(r.secondPair[1], (r.firstPair[0] + 32) % 64) << r.key;
        for (int k = 0; k < r.pointCount; ++k) {
            EXPECT_TRUE(r.points[k].x >= 0 && r.points[k].x <= 31 && r.points[k].y >= 0 && r.points[k].y <= 31)
                << r.key << " point " << k;
            if (k == 0) continue;
            const TrackShapePoint& p = r.points[k - 1];
            const TrackShapePoint& q = r.points[k];
            // The slopes restart their cell coordinate every 32 points.
            int ax = p.x, ay = p.y;
            // At a cell border the running coordinate falls from 31 to 0. Moving the previous one
            // to 31 - 32 = -1 makes the step 1 again. Odd slope keys run along y, even ones along
            // x.
            if (slope && k % 32 == 0) (r.key % 2 ? ay : ax) -= 32;
            int step = std::max(std::abs(q.x - ax), std::abs(q.y - ay));
            EXPECT_EQ(step, 1) << r.key << " point " << k;
            // The difference is taken modulo 64, so 62 and 63 are turns of -2 and -1. From heading
            // 63 to 1 it gives 2, a small turn across the wrap.
            int turn = (q.heading - p.heading + 64) % 64;
            EXPECT_TRUE(turn <= 2 || turn >= 62) << r.key << " point " << k;
            if (slope) {
                EXPECT_LE(std::abs(q.z - p.z), 1) << r.key << " point " << k;
            }
        }
    }
}

TEST_F(TrackShapes, PiecesJoinAlongTheirTrack) {
    // Runs a train takes, as (key, forward) in order.
    struct Step {
        int key;
        bool forward;
    };
    // Neighbours in a run must join in the directions given. A false step is travelled from its
    // last point to its first, so a curve can serve as the way into a diagonal and, reversed, as
    // the way out.
    const std::vector<std::vector<Step>> runs = {
        // straights
        {{2, true}, {2, true}},
        {{0, true}, {0, true}},
        {{2, false}, {2, false}},
        // the eight curves from a straight into a diagonal, and back out
        {{2, true}, {8, true}, {9, true}, {10, true}, {35, true}, {36, true}, {33, true}},
        {{0, true}, {13, true}, {12, true}, {11, true}, {43, true}, {44, true}, {45, true}},
        {{0, false}, {14, true}, {15, true}, {16, true}, {40, true}, {41, true}, {38, true}},
        {{2, true}, {19, true}, {18, true}, {17, true}, {48, true}, {49, true}, {50, true}},
        {{2, false}, {20, true}, {21, true}, {22, true}, {45, true}, {46, true}, {43, true}},
        {{0, false}, {25, true}, {24, true}, {23, true}, {33, true}, {34, true}, {35, true}},
        {{0, true}, {26, true}, {27, true}, {28, true}, {50, true}, {51, true}, {48, true}},
        {{2, false}, {31, true}, {30, true}, {29, true}, {38, true}, {39, true}, {40, true}},
        {{33, false}, {23, false}, {24, false}, {25, false}, {0, true}},
        // two curves meeting in one corner cut: a quarter turn
        {{2, true}, {8, true}, {9, true}, {10, true}, {11, false}, {12, false}, {13, false}, {0, false}},
        // diagonals laid both ways share their cells
        {{34, true}, {46, false}, {45, false}},
        {{43, false}, {35, true}},
        // crossovers
        {{2, true}, {8, true}, {243, true}, {244, true}, {20, false}, {2, true}},
        {{0, false}, {14, true}, {245, true}, {246, true}, {26, false}, {0, false}},
        {{2, true}, {19, true}, {247, true}, {248, true}, {31, false}, {2, true}},
        {{0, false}, {25, true}, {249, true}, {250, true}, {13, false}, {0, false}},
        {{2, false}, {20, true}, {244, false}, {243, false}, {8, false}, {2, false}},
        // derived paths in place of their halves
        {{219, true}, {220, true}, {219, true}},
        {{239, true}, {240, true}, {227, true}, {228, true}},
        {{2, true}, {8, true}, {9, true}, {10, true}, {227, true}},
        {{223, true}, {224, true}, {223, true}},
        {{222, true}, {221, true}, {222, true}},
        {{225, true}, {226, true}, {225, true}},
        {{231, true}, {232, true}},
        {{233, true}, {234, true}, {237, true}, {238, true}},
        {{235, true}, {236, true}},
        {{241, true}, {242, true}, {229, true}, {230, true}},
        // slopes between straights
        {{0, true}, {251, true}, {0, true}},
        {{2, true}, {252, true}, {2, true}},
        {{0, false}, {253, false}, {0, false}},
    };
    // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty run.
    for (const auto& run : runs)
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            EXPECT_TRUE(Joins(run[i].key, run[i].forward, run[i + 1].key, run[i + 1].forward));
}

TEST_F(TrackShapes, EveryPathEndLeadsSomewhere) {
    std::vector<int> paths;
    for (int i = 0; i < kTrackShapeRecordCount; ++i)
        if (!(TrackShapeTable[i].flags & kTrackShapeSelector)) paths.push_back(TrackShapeTable[i].key);
    // Tries both ends of each path against both directions of the others. A path does not count as
    // its own neighbour, since a straight continues itself and would pass even with nothing else
    // to join.
    for (int a : paths) {
        for (bool forward : {true, false}) {
            bool found = false;
            for (int b : paths)
                for (bool bf : {true, false})
                    if (b != a && Joins(a, forward, b, bf)) found = true;
            EXPECT_TRUE(found) << a << (forward ? " forward" : " backward") << " leads nowhere";
        }
    }
}

} // namespace
