#include "transport/RoadSprites.h"

#include "transport/RoadTraffic.h"

#include <array>
#include <cmath>

namespace {

using Lane = std::array<std::int16_t, kRoadLanePositions>;

// The straight lanes by screen heading. A turning lane starts with the first
// two frames of its heading's straight lane and ends with the last two of
// its exit's, so the lanes meet wherever vehicles go on from one cell to the
// next.
constexpr std::array<std::array<std::int16_t, 7>, 4> kStraight = {{
    {24, 8, 5, 6, 7, 9, 25},
    {26, 10, 0, 1, 2, 3, 20},
    {34, 19, 15, 16, 17, 18, 35},
    {27, 11, 12, 13, 4, 14, 30},
}};
// The middle frames of the turns: left (to heading + 3) and right (to
// heading + 1).
constexpr std::array<std::array<std::int16_t, 3>, 4> kLeftMiddle = {
    {{39, 40, 41}, {42, 43, 44}, {36, 37, 38}, {45, 46, 47}}};
constexpr std::array<std::array<std::int16_t, 4>, 4> kRightMiddle = {
    {{56, 57, 58, 59}, {60, 61, 62, 63}, {52, 53, 54, 55}, {48, 49, 50, 51}}};

constexpr Lane MakeLane(int h, int turn) {
    Lane lane{};
    lane.fill(-1);
    const auto& own = kStraight[std::size_t(h)];
    if (turn == kTurnStraight) {
        for (std::size_t p = 0; p < own.size(); ++p) lane[p] = own[p];
        return lane;
    }
    lane[0] = own[0];
    lane[1] = own[1];
    if (turn == kTurnLeft) {
        const auto& exit = kStraight[std::size_t((h + 3) & 3)];
        for (std::size_t i = 0; i < 3; ++i) lane[2 + i] = kLeftMiddle[std::size_t(h)][i];
        lane[5] = exit[5];
        lane[6] = exit[6];
    } else {
        const auto& exit = kStraight[std::size_t((h + 1) & 3)];
        for (std::size_t i = 0; i < 4; ++i) lane[2 + i] = kRightMiddle[std::size_t(h)][i];
        lane[6] = exit[5];
        lane[7] = exit[6];
    }
    return lane;
}

constexpr std::array<std::array<Lane, 3>, 4> MakeLanes() {
    std::array<std::array<Lane, 3>, 4> lanes{};
    for (int h = 0; h < 4; ++h)
        for (int t = 0; t < 3; ++t) lanes[std::size_t(h)][std::size_t(t)] = MakeLane(h, t);
    return lanes;
}

constexpr std::array<std::array<Lane, 3>, 4> kLanes = MakeLanes();

// The number of positions a lane shows: a straight or left lane 7 (6, and
// one while it lingers), a right lane 8.
int LaneLength(int turn) { return turn == kTurnRight ? 8 : 7; }

bool Valid(int value, int limit) { return value >= 0 && value < limit; }

// The point of lane (h, turn) at parameter t in 0..1 and its direction:
// vehicles keep to the left of the road, a quarter cell from its middle.
RoadSpritePose LanePoint(int h, int turn, float t) {
    const int exit = turn == kTurnStraight ? h : turn == kTurnLeft ? (h + 3) & 3 : (h + 1) & 3;
    const float dx = float(kRoadSideDx[std::size_t(h)]), dy = float(kRoadSideDy[std::size_t(h)]);
    const float ex = float(kRoadSideDx[std::size_t(exit)]), ey = float(kRoadSideDy[std::size_t(exit)]);
    // Left of a direction (x right, y down): (dy, -dx).
    const float p0u = 0.5f - dx / 2 + 0.25f * dy, p0v = 0.5f - dy / 2 - 0.25f * dx;
    const float p1u = 0.5f + ex / 2 + 0.25f * ey, p1v = 0.5f + ey / 2 - 0.25f * ex;
    // The corner where the way in and the way out meet; halfway on a
    // straight lane.
    const float along = (p1u - p0u) * dx + (p1v - p0v) * dy;
    const float cu = turn == kTurnStraight ? (p0u + p1u) / 2 : p0u + dx * along;
    const float cv = turn == kTurnStraight ? (p0v + p1v) / 2 : p0v + dy * along;
    const float s = 1.0f - t;
    RoadSpritePose pose;
    pose.used = true;
    pose.u = s * s * p0u + 2 * t * s * cu + t * t * p1u;
    pose.v = s * s * p0v + 2 * t * s * cv + t * t * p1v;
    const float tu = 2 * s * (cu - p0u) + 2 * t * (p1u - cu);
    const float tv = 2 * s * (cv - p0v) + 2 * t * (p1v - cv);
    const float n = std::sqrt(tu * tu + tv * tv);
    pose.dirU = n > 0 ? tu / n : dx;
    pose.dirV = n > 0 ? tv / n : dy;
    return pose;
}

std::array<RoadSpritePose, kRoadFrameCount> MakePoses() {
    std::array<RoadSpritePose, kRoadFrameCount> poses{};
    // Straight lanes first: the frames they share with the turns are drawn
    // where the straight lanes put them.
    for (const int turn : {kTurnStraight, kTurnLeft, kTurnRight})
        for (int h = 0; h < 4; ++h)
            for (int p = 0; p < kRoadLanePositions; ++p) {
                const int f = kLanes[std::size_t(h)][std::size_t(turn)][std::size_t(p)];
                if (f < 0 || poses[std::size_t(f)].used) continue;
                poses[std::size_t(f)] = LanePoint(h, turn, (float(p) + 0.5f) / float(LaneLength(turn)));
            }
    return poses;
}

} // namespace

int RoadLaneFrame(int screenHeading, int turn, int position) {
    if (!Valid(screenHeading, 4) || !Valid(turn, 3) || !Valid(position, kRoadLanePositions)) return -1;
    return kLanes[std::size_t(screenHeading)][std::size_t(turn)][std::size_t(position)];
}

int StraightSpriteFrame(int, int exitTerm, int position) {
    return position < 7 ? RoadLaneFrame(exitTerm, kTurnStraight, position) : -1;
}

// A curve's table is looked up with its direction turned by + v, its exit by
// - v: in the odd view directions the row of the opposite curve is read. The
// two curves of a row have no exit side in common, so each row holds both.
int CurveSpriteFrame(int directionTerm, int exitTerm, int position) {
    if (!Valid(directionTerm, 4) || !Valid(exitTerm, 4)) return -1;
    for (const int direction : {directionTerm, (directionTerm + 2) & 3}) {
        if (!RoadPieceHasExit(kRoadCorner, direction, exitTerm)) continue;
        // The way in is the curve's other exit.
        for (int entry = 0; entry < 4; ++entry) {
            const RoadMoves& moves = GetRoadMoves(kRoadCorner, direction, entry);
            if (moves.count == 1 && moves.moves[0].exitSide == exitTerm)
                return RoadLaneFrame(OppositeSide(entry), moves.moves[0].turn, position);
        }
    }
    return -1;
}

int JunctionSpriteFrame(int row, int turn, int position) {
    return Valid(row, 16) ? RoadLaneFrame(OppositeSide(row & 3), turn, position) : -1;
}

int CrossingSpriteFrame(int headingTerm, int turn, int position) {
    return Valid(headingTerm, 4) ? RoadLaneFrame(OppositeSide(headingTerm), turn, position) : -1;
}

int GetRoadSpriteFrame(const RoadTrafficCell& cell, const RoadCellEntry& entry, int view) {
    if (entry.position >= entry.length || cell.category != kRoadTrafficCategory) return -1;
    const int v = view & 3;
    const int position = entry.position;
    const int headingTerm = (entry.heading + 2 - v) & 3;
    switch (cell.shape) {
    case kRoadStraight: return StraightSpriteFrame((cell.direction - v) & 3, (entry.exitSide - v) & 3, position);
    case kRoadCorner: return CurveSpriteFrame((cell.direction + v) & 3, (entry.exitSide - v) & 3, position);
    case kRoadJunction: return JunctionSpriteFrame(headingTerm + 4 * ((cell.direction + v) & 3), entry.turn, position);
    default: return CrossingSpriteFrame(headingTerm, entry.turn, position);
    }
}

int SignalPostFrame(const RoadTrafficCell& cell, int view) {
    if (cell.category != kRoadTrafficCategory) return -1;
    if (cell.shape == kRoadJunction) return 10 + ((cell.direction + view) & 3);
    return cell.shape == kRoadCrossroads ? 14 : -1;
}

int SignalLampFrame(const RoadTrafficCell& cell, int view, std::uint8_t phaseOfDirection0) {
    if (cell.category != kRoadTrafficCategory) return -1;
    const int phase = (phaseOfDirection0 != 0 ? 1 : 0) ^ (view & 1);
    if (cell.shape == kRoadJunction) {
        constexpr int kLamps[2][4] = {{4, 1, 6, 3}, {0, 5, 2, 7}};
        return kLamps[phase][(cell.direction + view) & 3];
    }
    return cell.shape == kRoadCrossroads ? 8 + phase : -1;
}

RoadSpritePose GetRoadSpritePose(int frame) {
    static const std::array<RoadSpritePose, kRoadFrameCount> poses = MakePoses();
    return Valid(frame, kRoadFrameCount) ? poses[std::size_t(frame)] : RoadSpritePose{};
}
