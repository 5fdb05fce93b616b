// The sprite frames of the road traffic: the frames the artwork fixes, every
// lane of every piece shown at each of its positions in all four view
// directions and pointing the way the vehicle drives there, and the
// junction signals.
#include <gtest/gtest.h>

#include "transport/RoadSprites.h"
#include "transport/RoadTraffic.h"

#include <vector>

namespace {

// Collects one lane's frames for positions 0 to positions - 1, so a whole row is compared at once
// and a mismatch prints every frame of it. The first two table arguments stay fixed.
std::vector<int> Row(int (*table)(int, int, int), int a, int b, int positions) {
    std::vector<int> row;
    for (int p = 0; p < positions; ++p) row.push_back(table(a, b, p));
    return row;
}

TEST(RoadSpritesTest, TheFixedFramesOfTheSheets) {
    EXPECT_EQ(Row(StraightSpriteFrame, 0, 0, 7), (std::vector<int>{24, 8, 5, 6, 7, 9, 25}));
    EXPECT_EQ(Row(StraightSpriteFrame, 0, 2, 7), (std::vector<int>{34, 19, 15, 16, 17, 18, 35}));
    // The crossing rows are read to eight positions because the third fills all eight. The first
    // two have seven frames, so their last entry must be -1. All three begin 34, 19 and part only
    // after that.
    EXPECT_EQ(Row(CrossingSpriteFrame, 0, 0, 8), (std::vector<int>{34, 19, 15, 16, 17, 18, 35, -1}));
    EXPECT_EQ(Row(CrossingSpriteFrame, 0, 1, 8), (std::vector<int>{34, 19, 36, 37, 38, 3, 20, -1}));
    EXPECT_EQ(Row(CrossingSpriteFrame, 0, 2, 8), (std::vector<int>{34, 19, 52, 53, 54, 55, 14, 30}));
}

// The screen direction of a side in view v, as a unit vector in cell axes.
void SideVector(int side, float& u, float& v) {
    // The mask wraps the side into 0 to 3, so callers may pass a side minus a view: -1 becomes 3
    // and -3 becomes 1.
    u = float(kRoadSideDx[std::size_t(side & 3)]);
    v = float(kRoadSideDy[std::size_t(side & 3)]);
}

TEST(RoadSpritesTest, EveryLaneIsShownPointingTheWayItDrivesInEveryView) {
    for (int shape = 0; shape < 4; ++shape)
        for (int direction = 0; direction < 4; ++direction)
            for (int entry = 0; entry < 4; ++entry) {
                // A combination with no moves has count 0 and adds no checks.
                const RoadMoves& moves = GetRoadMoves(shape, direction, entry);
                for (int i = 0; i < moves.count; ++i)
                    for (int view = 0; view < 4; ++view) {
                        const RoadMove& m = moves.moves[std::size_t(i)];
                        SCOPED_TRACE(testing::Message() << "shape " << shape << " direction " << direction << " entry "
                                                        << entry << " move " << i << " view " << view);
                        RoadTrafficCell cell;
                        cell.category = kRoadTrafficCategory;
                        cell.shape = std::uint8_t(shape);
                        cell.direction = std::uint8_t(direction);
                        RoadCellEntry e;
                        // The heading is the way the vehicle travels, so it is the side opposite
                        // the one it came in by.
                        e.heading = std::uint8_t(OppositeSide(entry));
                        e.exitSide = std::uint8_t(m.exitSide);
                        e.turn = m.turn;
                        e.length = m.turn == kTurnRight ? 8 : 7; // the longest, lingering
                        int first = -1, last = -1;
                        for (int p = 0; p < e.length; ++p) {
                            e.position = std::uint8_t(p);
                            const int frame = GetRoadSpriteFrame(cell, e, view);
                            // This has to stop the test, since the frame is used for the pose
                            // lookup on the next line and -1 stands for no sprite.
                            ASSERT_GE(frame, 0) << "position " << p;
                            ASSERT_TRUE(GetRoadSpritePose(frame).used);
                            if (p == 0) first = frame;
                            last = frame;
                        }
                        float u = 0, v = 0;
                        // Turning the view shifts the sides the other way: heading 2 seen in view
                        // 3 is side -1, which SideVector wraps to 3.
                        SideVector(e.heading - view, u, v);
                        const RoadSpritePose in = GetRoadSpritePose(first);
                        // For unit vectors the dot product is the cosine of the angle between
                        // them, so above 0.99 allows about 8 degrees. A sprite pointing to a
                        // neighbouring side would give 0, and one pointing backwards -1.
                        EXPECT_GT(in.dirU * u + in.dirV * v, 0.99f) << "entering";
                        SideVector(m.exitSide - view, u, v);
                        const RoadSpritePose out = GetRoadSpritePose(last);
                        EXPECT_GT(out.dirU * u + out.dirV * v, 0.99f) << "leaving";
                        // Positions run from 0 to length - 1, so a position equal to the length is
                        // the first one past the cell and must show nothing.
                        e.position = e.length;
                        EXPECT_EQ(GetRoadSpriteFrame(cell, e, view), -1) << "crossed";
                    }
            }
}

TEST(RoadSpritesTest, SignalsShowTheirPhaseTurnedWithTheView) {
    RoadTrafficCell t;
    t.category = kRoadTrafficCategory;
    t.shape = kRoadJunction;
    t.direction = 1;
    EXPECT_EQ(SignalPostFrame(t, 0), 11);
    EXPECT_EQ(SignalPostFrame(t, 2), 13);
    EXPECT_EQ(SignalLampFrame(t, 0, 0), 1);
    EXPECT_EQ(SignalLampFrame(t, 0, 1), 5);
    EXPECT_EQ(SignalLampFrame(t, 1, 1), 6) << "k = 2, phase inverted";
    // The copy keeps direction 1, so only the shape differs from the junction's frames above.
    RoadTrafficCell x = t;
    x.shape = kRoadCrossroads;
    EXPECT_EQ(SignalPostFrame(x, 3), 14);
    EXPECT_EQ(SignalLampFrame(x, 0, 0), 8);
    EXPECT_EQ(SignalLampFrame(x, 3, 0), 9);
    RoadTrafficCell straight = t;
    straight.shape = kRoadStraight;
    // A straight piece has no signal post, which the table reports as -1.
    EXPECT_EQ(SignalPostFrame(straight, 0), -1);
}

} // namespace
