// The land's height editing: edits that push their neighbours along, the
// refusals that leave the land as it was, the one-step edit at the height
// limits, and the undo ring.
#include "world/Land.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A land that counts its refreshes.
class CountingLand : public CLand {
public:
    explicit CountingLand(int side) : CLand(side) {}
    // Counts and then passes on to the real refresh, so the land behaves as usual while tests can
    // see how often it happens.
    void RefreshDirtyRect() override {
        ++refreshes;
        CLand::RefreshDirtyRect();
    }
    int refreshes = 0;
};

// A check that refuses every corner at or above a height.
class RefuseFromHeight final : public LandEditCheck {
public:
    explicit RefuseFromHeight(int limit) : limit_(limit) {}
    // Returning 0 refuses the move. The limit itself is refused, so with 14 a height of 13 still
    // passes.
    int Allow(int, const LandCell&, EditPoint, int, int height, int, int) override { return height < limit_ ? 1 : 0; }

private:
    int limit_;
};

// A 32 × 32 land, flat at the given height, taken as a stored block.
class LandEditTest : public ::testing::Test {
protected:
    static constexpr int kSide = 32;

    void SetUp() override { MakeFlat(8); }
    void MakeFlat(uint8_t height) {
        std::vector<uint8_t> block(CLand::BlockSizeFor(kSide), 0);
        // The heights are the last part of a stored block, one byte for each corner. The rest
        // stays zero, and LoadBlock accepts it so.
        std::fill(block.end() - std::ptrdiff_t(land.HeightCount()), block.end(), height);
        ASSERT_EQ(land.LoadBlock(block), 1);
    }
    // Selects corners by their canonical points.
    void Select(std::vector<std::array<int, 3>> corners) {
        // Replaces the previous selection. Doubled coordinates are even, so each point names
        // corner 0 of its cell, except on the far edges, where the corner belongs to the last
        // cell.
        land.selectedPoints.clear();
        for (const auto& [x, y, target] : corners)
            land.selectedPoints.push_back({{int16_t(2 * x), int16_t(2 * y)}, target});
    }
    std::vector<LandCell> Cells() const { return land.cells; }

    CountingLand land{kSide};
};

bool SameCells(const std::vector<LandCell>& a, const std::vector<LandCell>& b) {
    // Equal sizes are checked first because memcmp reads that many bytes from both lists.
    // Comparing whole records covers all their fields.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LandCell)) == 0;
}

TEST(EditPointTest, PointsNameTheirCellAndCorner) {
    struct Case {
        int px, py, side;
        int cellX, cellY, corner, cornerX, cornerY;
    };
    // A point counts in half cells. Halving a coordinate gives the cell and its low bit gives the
    // side, with corners 0 to 3 running (0, 0), (1, 0), (1, 1), (0, 1). Corner positions round up
    // instead: px 1 is corner column 1, the same column that px 2 names from the next cell.
    const Case cases[] = {
        {0, 0, 256, 0, 0, 0, 0, 0},
        {1, 0, 256, 0, 0, 1, 1, 0},
        {1, 1, 256, 0, 0, 2, 1, 1},
        {0, 1, 256, 0, 0, 3, 0, 1},
        {20, 14, 256, 10, 7, 0, 10, 7},
        // The far edge is the last cell with its low bit set.
        {512, 512, 256, 255, 255, 2, 256, 256},
        {512, 6, 256, 255, 3, 1, 256, 3},
        {4, 512, 256, 2, 255, 3, 2, 256},
        {64, 64, 32, 31, 31, 2, 32, 32},
    };
    for (const Case& c : cases) {
        const EditPoint p{int16_t(c.px), int16_t(c.py)};
        const EditPointCell cell = CellOfEditPoint(p, c.side);
        EXPECT_EQ(cell.x, c.cellX) << c.px << "," << c.py;
        EXPECT_EQ(cell.y, c.cellY) << c.px << "," << c.py;
        EXPECT_EQ(cell.corner, c.corner) << c.px << "," << c.py;
        EXPECT_EQ(EditPointCornerX(p), c.cornerX) << c.px << "," << c.py;
        EXPECT_EQ(EditPointCornerY(p), c.cornerY) << c.px << "," << c.py;
    }
}

TEST(EditPointTest, TheFarCornerOfTheGameLandIsEdited) {
    CLand land;
    std::vector<uint8_t> block(CLand::GetLandBlockSize(), 0);
    std::fill(block.end() - std::ptrdiff_t(kLandHeightCount), block.end(), uint8_t(8));
    ASSERT_EQ(land.LoadBlock(block), 1);
    // Point 512 is corner 256, one past the last cell, so cell (255, 255) has to take it as its
    // corner 2. The rise from 8 to 12 stays within the allowed step of 8, which is why the
    // neighbour keeps its height.
    land.selectedPoints = {{{512, 512}, 12}};
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    EXPECT_EQ(land.Height(256, 256), 12);
    EXPECT_EQ(land.Height(255, 256), 8);
    EXPECT_EQ(land.Cell(255, 255).highestCorner, 2);
}

TEST_F(LandEditTest, RaisingACornerPushesItsFourNeighboursAndNoMore) {
    Select({{10, 10, 20}});
    // The trial run must leave no trace: after it and the real edit there is still one undo step
    // and one refresh.
    ASSERT_EQ(land.TestSelectionHeights(0, 0), 1);
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x) {
            // Neighbouring corners may differ by at most 8, so a corner at 20 pulls its four
            // neighbours up to 12. Those stand just 4 above the next corners, and the push ends
            // there.
            int want = 8;
            if (x == 10 && y == 10)
                want = 20;
            else if (std::abs(x - 10) + std::abs(y - 10) == 1)
                want = 12;
            EXPECT_EQ(land.Height(x, y), want) << x << "," << y;
        }
    // The cells around follow, and the edit is one undo step.
    EXPECT_EQ(land.Cell(10, 10).highestCorner, 0);
    EXPECT_EQ(land.Cell(10, 10).sloped, 1);
    EXPECT_EQ(land.history.UndoCount(), 1);
    EXPECT_EQ(land.refreshes, 1);
}

TEST_F(LandEditTest, LoweringToTheSeaBedPushesNeighboursDown) {
    MakeFlat(24);
    // The drop spreads in steps of 8 for each corner of distance, counted along the grid lines: 0,
    // 8, 16, and then 24, where the land is untouched. Corner (4, 4) is two steps away and so lies
    // at 16.
    Select({{5, 5, 0}});
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    EXPECT_EQ(land.Height(5, 5), 0);
    EXPECT_EQ(land.Height(4, 5), 8);
    EXPECT_EQ(land.Height(3, 5), 16);
    EXPECT_EQ(land.Height(4, 4), 16);
    EXPECT_EQ(land.Height(2, 5), 24);
    EXPECT_TRUE(land.CheckSlopes(0, 0, kSide, kSide));
    EXPECT_EQ(land.Cell(4, 4).WaterClass(), kLandShore);
}

TEST_F(LandEditTest, RefusedEditsChangeNothing) {
    struct Case {
        const char* what;
        int lockX, lockY; // -1: no lock
        int refuseFrom;   // 0: no check
    };
    // Corner (10, 10) is shared by the cells from (9, 9) to (10, 10), and a lock on one of them
    // refuses the edit at once. The last case has no lock, and its check stops the climb from 8 to
    // 20 at 14, so units already moved have to be taken back.
    const Case cases[] = {
        // The corner's own cell, and a cell that shares the corner.
        {"own cell locked", 10, 10, 0},
        {"cell sharing the corner locked", 9, 9, 0},
        // Only the right neighbour's cell: refused once the corner stands 8
        // above it and has to push it, after eight units have moved.
        {"neighbour's cell locked", 11, 10, 0},
        {"check refuses midway", -1, -1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFlat(8);
        if (c.lockX >= 0) land.Cell(c.lockX, c.lockY).editLock = 1;
        RefuseFromHeight check(c.refuseFrom);
        // A limit of 0 would refuse all heights, so the check is attached just for the case that
        // uses it.
        land.editCheck = c.refuseFrom > 0 ? &check : nullptr;
        // The copies are taken after the lock is set, so the lock is part of what must remain
        // unchanged.
        const std::vector<uint8_t> heights = land.heights;
        const std::vector<LandCell> cells = Cells();
        Select({{10, 10, 20}});
        // The trial run has to give the same answer as the edit that follows and restore the
        // heights it moved.
        EXPECT_EQ(land.TestSelectionHeights(0, 0), 0);
        EXPECT_EQ(land.heights, heights);
        EXPECT_EQ(land.EditSelectedHeights(0, 0), 0);
        EXPECT_EQ(land.heights, heights);
        EXPECT_TRUE(SameCells(land.cells, cells));
        EXPECT_FALSE(land.history.CanUndo());
        // The check lives for one round of the loop, so the land must not keep its address.
        land.editCheck = nullptr;
    }
}

TEST_F(LandEditTest, TheCheckSeesTheCellsAroundEachMovingCorner) {
    struct Seen {
        int cellNumber, direction, height, extra1, extra2;
        uint8_t lowest;
    };
    class Recorder final : public LandEditCheck {
    public:
        int Allow(int n, const LandCell& cell, EditPoint p, int direction, int height, int e1, int e2) override {
            // Corner (0, 1) has the canonical point (0, 2). Calls for other points are let through
            // without being recorded.
            if (p.px == 0 && p.py == 2) seen.push_back({n, direction, height, e1, e2, cell.lowestCorner});
            return 1;
        }
        std::vector<Seen> seen;
    } recorder;
    // Corner (0, 1) on the land's edge: its own cell (0, 1), number 0, and
    // the cell (0, 0) above it, number 2, lie on the map; the two to the
    // left do not.
    land.editCheck = &recorder;
    // A target one below the flat 8 takes a single move, so one call is expected for each of the
    // two cells on the map. The height passed is 8, the height before the lowering, and direction
    // 1 stands for lowering here.
    Select({{0, 1, 7}});
    ASSERT_EQ(land.EditSelectedHeights(5, 6), 1);
    land.editCheck = nullptr;
    // Stops the test before the list is indexed if a call is missing.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].cellNumber, 0);
    EXPECT_EQ(recorder.seen[1].cellNumber, 2);
    for (const Seen& s : recorder.seen) {
        EXPECT_EQ(s.direction, 1);
        EXPECT_EQ(s.height, 8);
        EXPECT_EQ(s.extra1, 5);
        EXPECT_EQ(s.extra2, 6);
    }
    EXPECT_EQ(land.Height(0, 1), 7);
}

TEST_F(LandEditTest, OneStepEditsStopAtTheHeightLimits) {
    struct Case {
        uint8_t flat;
        int raise;
        int corner, neighbour;
        bool pushed;
    };
    // At 48 a raise and at 0 a lowering have nowhere to go, and such a step must not take up a
    // place in the undo ring.
    const Case cases[] = {
        {48, 1, 48, 48, false},
        {0, 0, 0, 0, false},
        {16, 1, 17, 16, true},
        {16, 0, 15, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flat) * 10 + c.raise);
        MakeFlat(c.flat);
        // The target of 0 plays no part in a one-step edit: the corner at 16 goes to 17 or 15.
        Select({{6, 6, 0}});
        land.StepSelectedHeights(c.raise);
        EXPECT_EQ(land.Height(6, 6), c.corner);
        EXPECT_EQ(land.Height(7, 6), c.neighbour);
        EXPECT_EQ(land.history.CanUndo(), c.pushed);
    }
}

// The corner at 16 goes to 17, which would be 9 above its neighbours, so they move from 8 to 9.
// The diagonal corner is then 1 below them and stays. Pushed corners belong to the same undo step
// as the corner that pushed them.
TEST_F(LandEditTest, OneStepRaisePushesNeighboursThatFallBehind) {
    // A corner 8 above its neighbours pushes them one unit along.
    Select({{6, 6, 16}});
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    land.StepSelectedHeights(1);
    EXPECT_EQ(land.Height(6, 6), 17);
    for (auto [x, y] : {std::pair{5, 6}, {7, 6}, {6, 5}, {6, 7}}) EXPECT_EQ(land.Height(x, y), 9) << x << "," << y;
    EXPECT_EQ(land.Height(5, 5), 8);
    EXPECT_EQ(land.history.UndoCount(), 2);
}

TEST_F(LandEditTest, LevellingSetsEverySelectedCornerToItsCellsGround) {
    Select({{6, 6, 20}, {7, 6, 20}});
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    // The targets of 0 are ignored, since levelling takes its height from the argument. Corner (7,
    // 6) is left out of the selection and stays at 20, just within 8 of its neighbour at 12.
    Select({{6, 6, 0}, {8, 8, 0}});
    land.LevelSelectedHeights(12);
    EXPECT_EQ(land.Height(6, 6), 12);
    EXPECT_EQ(land.Height(8, 8), 12);
    EXPECT_EQ(land.Height(7, 6), 20);
    EXPECT_TRUE(land.CheckSlopes(0, 0, kSide, kSide));
    // With -1 each selected corner goes to the ground level of its own cell, four height units to
    // a level. Corner (8, 8) was set to 12 but its cell's ground level is 2, so it drops back to
    // 8.
    land.LevelSelectedHeights(-1);
    // Cell (6, 6) lies on ground level 3 now, cell (8, 8) on level 2.
    EXPECT_EQ(land.Height(6, 6), 4 * land.Cell(6, 6).groundLevel);
    EXPECT_EQ(land.Height(8, 8), 8);
}

TEST_F(LandEditTest, SelectionFlags) {
    // The points a and a2 are the same place with different values, so adding a2 shows whether a
    // match is replaced, removed or kept.
    const EditPointValue a{{2, 2}, 10}, b{{4, 2}, 11}, a2{{2, 2}, 12};
    struct Case {
        int flags;
        std::vector<EditPointValue> add;
        std::vector<int> values; // the selection's values afterwards
    };
    // A replaced value keeps its position in the selection, and a new point goes to the end. Flag
    // 12 has both bits set and must act like 4.
    const Case cases[] = {
        {4, {a2}, {12, 11}},                                              // add or replace
        {4, {EditPointValue{{6, 2}, 13}}, {10, 11, 13}}, {8, {a2}, {11}}, // toggle: present, removed
        {8, {EditPointValue{{6, 2}, 13}}, {10, 11, 13}}, {0, {a2}, {12}}, // neither: the selection is replaced
        {12, {a2}, {12, 11}},                                             // bit 2 wins over bit 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        land.selectedPoints = {a, b};
        land.AddEditPointsFromList(c.add, c.flags);
        std::vector<int> values;
        for (const EditPointValue& p : land.selectedPoints) values.push_back(p.value);
        EXPECT_EQ(values, c.values);
    }
    // On a land of side 32 the coordinates run from 0 to 64, so a move to a higher px is held. Two
    // moves in direction 2 take py from 1 to 0, and the second has nowhere left to go.
    land.selectedPoints = {{{64, 1}, 9}};
    land.MoveEditPoint(0);
    EXPECT_EQ(land.selectedPoints[0].point.px, 64); // held at the land's edge
    land.MoveEditPoint(2);
    land.MoveEditPoint(2);
    EXPECT_EQ(land.selectedPoints[0].point.py, 0);
    land.selectedPoints = {a, b};
    land.MoveEditPoint(0);
    EXPECT_EQ(land.selectedPoints[0].point.px, 2); // more than one point: nothing moves
}

TEST_F(LandEditTest, PointsOffTheLandAreLeftAlone) {
    const std::vector<uint8_t> heights = land.heights;
    // Valid coordinates end at 64, so all three points are outside. They are skipped rather than
    // refused: the edits report success, yet no height moves and no undo step is added.
    land.selectedPoints = {{{-2, 4}, 20}, {{66, 4}, 20}, {{4, 200}, 20}};
    EXPECT_EQ(land.TestSelectionHeights(0, 0), 1);
    EXPECT_EQ(land.EditSelectedHeights(0, 0), 1);
    land.StepSelectedHeights(1);
    land.LevelSelectedHeights(30);
    EXPECT_EQ(land.heights, heights);
    EXPECT_FALSE(land.history.CanUndo());
}

TEST_F(LandEditTest, TargetsBeyondTheHeightLimitsStopAtThem) {
    MakeFlat(40);
    Select({{6, 6, 60}});
    // The target of 60 is cut to the highest allowed height instead of making the edit fail. The
    // saved block must then pass the same check as stored land.
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    EXPECT_EQ(land.Height(6, 6), kLandMaxHeight);
    std::vector<uint8_t> block(land.BlockSize());
    ASSERT_EQ(land.SaveBlock(block), 1);
    EXPECT_TRUE(CLand::CheckBlock(block, kSide));
}

// The land before and after each of n edits, each raising one corner of rows
// 4 and 5 in turn.
std::vector<std::vector<uint8_t>> EditInTurn(CLand& land, int n) {
    // Entry i holds the heights after i edits, so n edits give n + 1 entries and entry 0 is the
    // starting land.
    std::vector<std::vector<uint8_t>> states{land.heights};
    for (int i = 0; i < n; ++i) {
        // Columns 1 to 30 are used before the next row begins, so edit 30 is the first on row 5.
        // On land flat at 8, targets of 12 to 16 change the height and stay within 8 of it, so an
        // edit moves one corner and pushes no others.
        land.selectedPoints = {{{int16_t(2 * (1 + i % 30)), int16_t(8 + 2 * (i / 30))}, 12 + i % 5}};
        EXPECT_EQ(land.EditSelectedHeights(0, 0), 1);
        states.push_back(land.heights);
    }
    return states;
}

TEST_F(LandEditTest, TheRingKeeps39Steps) {
    // One edit more than the ring holds, so the oldest step is overwritten and undoing everything
    // ends one edit short of the starting land.
    const auto states = EditInTurn(land, 40);
    EXPECT_EQ(land.history.UndoCount(), kLandHistoryDepth);
    int undone = 0;
    while (land.UndoEdit()) ++undone;
    EXPECT_EQ(undone, 39);
    // The first edit is the one lost.
    EXPECT_EQ(land.heights, states[1]);
    EXPECT_EQ(land.history.RedoCount(), 39);
}

TEST_F(LandEditTest, UndoThenRedoIsExactAndANewEditDropsTheRedoSteps) {
    const auto states = EditInTurn(land, 5);
    ASSERT_EQ(land.UndoEdit(), 1);
    ASSERT_EQ(land.UndoEdit(), 1);
    EXPECT_EQ(land.heights, states[3]);
    ASSERT_EQ(land.RedoEdit(), 1);
    EXPECT_EQ(land.heights, states[4]);
    ASSERT_EQ(land.RedoEdit(), 1);
    EXPECT_EQ(land.heights, states[5]);
    EXPECT_EQ(land.RedoEdit(), 0);
    // Undo, then a new edit: the undone step cannot come back.
    ASSERT_EQ(land.UndoEdit(), 1);
    Select({{20, 20, 4}});
    // Four steps were left after the undo, and this edit makes five. It takes the place of the
    // undone step, so undoing it leads back to state 4.
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    EXPECT_FALSE(land.history.CanRedo());
    EXPECT_EQ(land.history.UndoCount(), 5);
    ASSERT_EQ(land.UndoEdit(), 1);
    EXPECT_EQ(land.heights, states[4]);
    // The cells follow an undo.
    MakeFlat(8);
    const std::vector<LandCell> flatCells = Cells();
    Select({{3, 3, 18}});
    ASSERT_EQ(land.EditSelectedHeights(0, 0), 1);
    ASSERT_EQ(land.UndoEdit(), 1);
    EXPECT_TRUE(SameCells(land.cells, flatCells));
}

TEST_F(LandEditTest, GoToRefreshesOnceWhateverTheDistance) {
    struct Case {
        int from, to;
        int result, refreshes;
    };
    // A position is the number of edits in force, from 0 to 6 here. The result is 1 if the land
    // moved and 0 if it was already there.
    const Case cases[] = {
        {6, 2, 1, 1}, {2, 6, 1, 1}, {6, 5, 1, 1}, {6, 0, 1, 1}, {3, 3, 0, 0},
        {6, 40, 0, 0}, // beyond the newest state: already there
        {2, 99, 1, 1}, // held to the newest state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        MakeFlat(8);
        const auto states = EditInTurn(land, 6);
        // Moves to the starting position first. The counter is cleared afterwards so that just the
        // second jump is counted.
        ASSERT_EQ(land.history.GoTo(land, c.from), c.from == 6 ? 0 : 1);
        land.refreshes = 0;
        EXPECT_EQ(land.history.GoTo(land, c.to), c.result);
        EXPECT_EQ(land.refreshes, c.refreshes);
        const int at = std::min(c.to, 6);
        EXPECT_EQ(land.heights, states[size_t(at)]);
        EXPECT_EQ(land.history.UndoCount(), at);
    }
}

TEST_F(LandEditTest, LoadingEmptiesTheRing) {
    (void)EditInTurn(land, 3);
    ASSERT_TRUE(land.history.CanUndo());
    std::vector<uint8_t> block(land.BlockSize());
    ASSERT_EQ(land.SaveBlock(block), 1);
    // Undoing one step leaves both undo and redo steps in the ring, so taking the block has to
    // drop both kinds.
    ASSERT_EQ(land.UndoEdit(), 1);
    ASSERT_EQ(land.TakeCheckedBlock(block), 1);
    EXPECT_FALSE(land.history.CanUndo());
    EXPECT_FALSE(land.history.CanRedo());
    EXPECT_EQ(land.UndoEdit(), 0);
    (void)EditInTurn(land, 1);
    ASSERT_EQ(land.LoadBlock(block), 1);
    EXPECT_FALSE(land.history.CanUndo());
}

TEST(LandHistoryTest, PushCallbackRunsAfterEveryPush) {
    CLandHistory history;
    int pushes = 0;
    history.pushCallback = [&] { ++pushes; };
    for (int i = 0; i < 3; ++i) history.Push({kHistoryLandEdit, {}});
    EXPECT_EQ(pushes, 3);
    // A ring of two places keeps one step that can be undone, so the second push below displaces
    // the first. Smaller requests, 0 included, are raised to two places.
    history.Reset(1);
    EXPECT_EQ(history.Capacity(), 2);
    history.Push({kHistoryLandEdit, {}});
    history.Push({kHistoryLandEdit, {}});
    EXPECT_EQ(history.UndoCount(), 1);
    history.Reset(0);
    EXPECT_EQ(history.Capacity(), 2);
}

} // namespace
