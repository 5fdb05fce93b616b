// Trains over diagonal track laid by the track tool: a straight line that
// turns onto a diagonal and back. The tool's pieces (curves into and out of
// the diagonal, the alternating halves) must carry a train through without
// derailing it, in both directions.
#include "TrainFixture.h"
#include "world/TrackLaying.h"

#include <array>

namespace kvtest {
namespace {

class TrainDiagonal : public TrainMap {
protected:
    // Lays the piece entered at the cell (x, y) with the heading, as the
    // laying table places it, and moves (x, y) to the cell after it; returns
    // the heading it leaves with.
    int Lay(int subtype, int heading, int& x, int& y) {
        const LayingPieceRecord* piece = FindLayingPiece(subtype);
        EXPECT_NE(piece, nullptr) << subtype;
        if (!piece) return heading;
        const int entry = LayingEntryIndex(*piece, heading);
        EXPECT_GE(entry, 0) << subtype << " entered at " << heading;
        if (entry < 0) return heading;
        const std::size_t e = std::size_t(entry);
        BuildTrackPiece(*grid_, subtype, heading, x + piece->anchor[e].dx, y + piece->anchor[e].dy, 0);
        x += piece->next[e].dx;
        y += piece->next[e].dy;
        return piece->exits[e];
    }
};

// One line per diagonal: straights along x from (20, row) to (49, row), a
// curve onto the diagonal, nine halves, a curve back and straights again.
struct DiagonalLine {
    const char* name;
    int row;
    int curveIn;
    std::array<int, 2> halves;
    int curveOut;
};

TEST_F(TrainDiagonal, TrainsRunOverDiagonalsWithoutDerailing) {
    const DiagonalLine lines[] = {
        {"down the +x +y diagonal", 60, 19, {48, 50}, 31},
        {"up the +x -y diagonal", 200, 8, {35, 33}, 20},
    };
    for (const DiagonalLine& line : lines) {
        SCOPED_TRACE(line.name);
        grid_->EraseAll();
        LayAlongX(line.row, 20, 49);
        int x = 50, y = line.row;
        int heading = Lay(line.curveIn, 16, x, y);
        const int diagonalFrom = y;
        for (int i = 0; i < 9; ++i) heading = Lay(line.halves[std::size_t(i % 2)], heading, x, y);
        const int diagonalTo = y;
        heading = Lay(line.curveOut, heading, x, y);
        EXPECT_EQ(heading, 16);
        const int endRow = y;
        LayAlongX(endRow, x, x + 30);
        ASSERT_NE(diagonalFrom, diagonalTo);
        ASSERT_EQ(Place(0, kFast, 5, 30, line.row), 0);
        // Out to the far end of the line, where the train turns back at the
        // end of the track, and home again over the same pieces.
        int legs = 0;
        for (int frame = 0; frame < 4'000 && legs < 2; ++frame) {
            Frame(25'000);
            const TrainCarRecord& lead = fleet_->cars[0][0];
            ASSERT_NE(fleet_->runState[0], kRunDerailed) << "derailed at frame " << frame << " in cell " << lead.cellX
                                                         << ", " << lead.cellY << " on piece " << lead.frontSubtype;
            if (legs == 0 && lead.cellY == endRow && lead.cellX > x + 5) ++legs;
            if (legs == 1 && lead.cellY == line.row && lead.cellX < 40) ++legs;
        }
        EXPECT_EQ(legs, 2) << "the train did not come through to the row " << endRow << " and back";
        fleet_->TakeOffTrack(0);
    }
}

} // namespace
} // namespace kvtest
