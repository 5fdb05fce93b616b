#include "sim/RoadGrowth.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "world/Brushes.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {


// What GetTrackCellKind answers for a cell that is no road, and for a level
// crossing.
constexpr int kNoRoadKind = -1;
constexpr int kCrossingKind = 0;

// RoadEndDirection for a cell without any road neighbour.
constexpr int kIsolatedRoad = -2;

// A dead end follows its road back at most this many cells.
constexpr int kRoadWalkLength = 10;

// The closeness of a cell at the station's centre; branches lie on a grid of
// lines x + y that are 5 cells apart there and up to 9 at the area's rim.
constexpr int kCentreCloseness = 33;
constexpr int kBranchSpacingStep = 8;
constexpr int kNearestBranchSpacing = 5;
// The least value of score / 50 - variation + closeness for a branch.
constexpr int kBranchLeast = 8;

// The search radii of the growth and upkeep tests.
constexpr int kJunctionSearch = 3; // 9 x 9: no junction near a new branch; a junction's buildings
constexpr int kExitRoadSearch = 2; // 5 x 5: roads around an exit
constexpr int kDeadEndSearch = 2;  // 5 x 5: the buildings a dead end serves
constexpr int kPlusSearch = 1;     // the cell and its four edge neighbours

// One visit in this many removes an unserved junction, one in the other a
// lone piece.
constexpr int kJunctionDecayChance = 20;
constexpr int kLonePieceDecayChance = 10;

// The exits' hash range, and the density that allows one more road around
// an exit (at most 10).
constexpr int kExitHashRange = 20;
constexpr int kDensityPerExitRoad = 10;
constexpr int kMaxExitRoads = 10;

// The direction bit a crossable straight track gives its level crossing (1
// for 32 and 42, 0 for 37 and 47), and the plain straight track a crossing
// of each bit turns back into.
int CrossableTrackBit(int subtype) {
    return (subtype == track::kStraightX || subtype == track::kStraightXHalfTurn) ? 1 : 0;
}
constexpr std::array<int, 2> kCrossingTrack = {37, 32};

// A corner of direction r turns a walk in direction d toward the road's
// other side; the walk comes in on one side of the corner and leaves on the
// other (entries that match no corner keep d).
constexpr int kCornerTurn[4][4] = {
    {0, 0, 1, 3}, // walking 0: r 2 leads to 1, r 3 to 3
    {0, 1, 1, 2}, // walking 1: r 0 leads to 0, r 3 to 2
    {3, 1, 2, 2}, // walking 2: r 0 leads to 3, r 1 to 1
    {3, 0, 2, 3}, // walking 3: r 1 leads to 0, r 2 to 2
};


bool IsGrowthLevel(int level) { return level >= kLowestRoadGrowthLevel && level <= kHighestRoadGrowthLevel; }

// Ground the development may lay a road over: empty, trees, woods, forest,
// fields, houses, and track (which the grid turns into a level crossing).
bool IsReplaceableByRoad(int category) {
    return category <= CategoryFields || category == CategoryHouses || category == CategoryTrack;
}

// A road piece laid with the cursor direction crosses the track at right
// angles and the track is a straight that takes a crossing.
bool CrossesAtRightAngle(int trackSubtype, int cursorDirection) {
    return IsRoadCrossableTrack(trackSubtype) && CrossableTrackBit(trackSubtype) != (cursorDirection & 1);
}

// Half the time: a draw of the process-wide generator below 50 of 100.
bool DrawsHalf() { return GameRandom() % 100 < 50; }

int VariationAt(int x, int y) {
    const CLand* land = SingletonTable.land;
    return land ? land->GetCellVariation(x, y) : 0;
}

// The cell at the ground level of a column on the map.
const CellRecord& GroundCell(const CWorldGrid& grid, int x, int y) { return *grid.CellAt(GroundLevelAt(x, y), x, y); }

// A road or level crossing at the ground level of a column on the map.
bool IsRoadAtGround(const CWorldGrid& grid, int x, int y) {
    return GetTrackCellKind(GroundCell(grid, x, y)) != kNoRoadKind;
}

// The category at the ground level of a column on the map; a continuation
// cell answers for its structure.
int GroundCategory(const CWorldGrid& grid, int x, int y) { return grid.GetCellCategory(GroundLevelAt(x, y), x, y); }

// A column whose ground takes a road piece laid in the cursor direction: a
// replaceable category, and track only where the road crosses it at right
// angles.
bool TakesRoad(const CWorldGrid& grid, int x, int y, int cursorDirection) {
    if (!OnMap(x, y)) return false;
    const int ground = GroundLevelAt(x, y);
    const int category = grid.GetCellCategory(ground, x, y);
    if (!IsReplaceableByRoad(category)) return false;
    return category != CategoryTrack || CrossesAtRightAngle(grid.GetCellSubtype(ground, x, y), cursorDirection);
}

} // namespace

void CRoadGrowth::LayRoadPiece(const RoadCursor& cursor, int x, int y) {
    if (!OnMap(x, y)) return;
    const int level = GroundLevelAt(x, y);
    if (!IsGrowthLevel(level) || GetTrackCellKind(*grid_.CellAt(level, x, y)) != kNoRoadKind) return;
    grid_.PutObject(CategoryRoad, kRoadStraight, cursor.direction & 1, x, y, level, 0, 0);
    if (scratch_.minimapSwitch) GetRoadGrowthNeighbours().RedrawMinimapCell(x, y);
}

void CRoadGrowth::LayRoadStep(RoadCursor& cursor) {
    if (cursor.Stopped()) return;
    if (!OnMap(cursor.x, cursor.y) || IsSlopedCell(cursor.x, cursor.y) ||
        !CanBuildOverCell(grid_, cursor.x, cursor.y)) {
        cursor.Stop();
        return;
    }
    LayRoadPiece(cursor, cursor.x, cursor.y);
    ++cursor.stepsDone;
}

int CRoadGrowth::CanRoadGoStraight(RoadCursor& cursor, int subtype) {
    const int d = cursor.direction & 3;
    const int ax = cursor.x + kCursorStepX[d];
    const int ay = cursor.y + kCursorStepY[d];
    if (!OnMap(ax, ay) || IsRoadAtGround(grid_, ax, ay)) {
        cursor.Stop();
        return 0;
    }
    if (IsSlopedCell(ax, ay)) return 0;
    // A T-junction does not grow into a road two cells ahead, which would
    // close a block one cell deep.
    if (subtype == kRoadJunction) {
        const int bx = ax + kCursorStepX[d];
        const int by = ay + kCursorStepY[d];
        if (OnMap(bx, by) && IsRoadAtGround(grid_, bx, by)) return 0;
    }
    return 1;
}

int CRoadGrowth::AdvanceRoadCursor(RoadCursor& cursor) {
    if (!OnMap(cursor.x, cursor.y)) {
        cursor.Stop();
        return 0;
    }
    const int d = cursor.direction & 3;
    const CellRecord& here = GroundCell(grid_, cursor.x, cursor.y);
    const int kind = GetTrackCellKind(here);
    int straight = 1;
    if (kind != kNoRoadKind) {
        straight = CanRoadGoStraight(cursor, here.subtype);
        if (cursor.Stopped()) return 0;
    }
    const int ax = cursor.x + kCursorStepX[d];
    const int ay = cursor.y + kCursorStepY[d];
    if (straight && OnMap(ax, ay) && IsReplaceableByRoad(GroundCategory(grid_, ax, ay))) {
        cursor.x = ax;
        cursor.y = ay;
        return 1;
    }
    // A crossing never turns aside; a road does, to the side its land's
    // variation picks first.
    if (kind == kCrossingKind) {
        cursor.Stop();
        return 0;
    }
    const int left = (d + 3) & 3;
    const int right = (d + 1) & 3;
    const bool odd = (VariationAt(cursor.x, cursor.y) & 1) != 0;
    for (const int side : {odd ? right : left, odd ? left : right}) {
        const int sx = cursor.x + kCursorStepX[side];
        const int sy = cursor.y + kCursorStepY[side];
        if (!OnMap(sx, sy) || IsRoadAtGround(grid_, sx, sy) || !IsReplaceableByRoad(GroundCategory(grid_, sx, sy)))
            continue;
        cursor.x = sx;
        cursor.y = sy;
        return 1;
    }
    cursor.Stop();
    return 0;
}

int CRoadGrowth::ChooseRoadDirection(int x, int y, int level, int p) {
    if (p < 0 || p > 3 || grid_.GetTrackCellKindAt(level, y, x) == kNoRoadKind) return -1;
    // Follow the road away from the dead end, noting the direction of every
    // piece walked over; a junction or crossing decides at once.
    std::array<int, kRoadWalkLength> seen{};
    int count = 0;
    int d = p;
    int cx = x;
    int cy = y;
    for (int step = 0; step < kRoadWalkLength; ++step) {
        cx += kWalkStepX[std::size_t(d)];
        cy += kWalkStepY[std::size_t(d)];
        if (!OnMap(cx, cy) || GroundLevelAt(cx, cy) != level) break;
        const CellRecord& c = *grid_.CellAt(level, cx, cy);
        const int kind = GetTrackCellKind(c);
        if (kind == kNoRoadKind) break;
        if (kind == kCrossingKind || c.subtype == kRoadJunction || c.subtype == kRoadCrossroads) return d;
        if (c.subtype == kRoadCorner && c.direction < 4) d = kCornerTurn[d][c.direction];
        seen[std::size_t(count++)] = d;
    }
    return count > 0 ? seen[std::size_t(GameRandom() % count)] : p;
}

void CRoadGrowth::GrowFromCursor(RoadCursor& cursor) {
    if (!AdvanceRoadCursor(cursor)) return;
    if (!TakesRoad(grid_, cursor.x, cursor.y, cursor.direction) || !CanBuildOverCell(grid_, cursor.x, cursor.y)) return;
    LayRoadStep(cursor);
}

void CRoadGrowth::GrowRoadAt(RoadCursor& cursor, int level, int x, int y) {
    if (DrawsHalf()) return;
    if (scratch_.stationKind == 0 && DrawsHalf()) return;
    if (grid_.GetTrackCellKindAt(level, y, x) == kNoRoadKind) return;
    const int p = GetRoadGrowthNeighbours().RoadEndDirection(x, y);
    if (p >= 0 && p <= 3) {
        // A dead end grows on, away from its road.
        cursor.Start(x, y, ChooseRoadDirection(x, y, level, p));
        GrowFromCursor(cursor);
    } else if (p < 0) {
        GrowFromThroughRoad(cursor, x, y, p);
    }
}

void CRoadGrowth::GrowFromThroughRoad(RoadCursor& cursor, int x, int y, int p) {
    RoadGrowthNeighbours& neighbours = GetRoadGrowthNeighbours();
    // The edge neighbours whose ground would take a road, each with the
    // cursor direction that leads there.
    std::array<int, 4> free{};
    int k = 0;
    for (int d = 0; d < 4; ++d)
        if (TakesRoad(grid_, x + kCursorStepX[std::size_t(d)], y + kCursorStepY[std::size_t(d)], d))
            free[std::size_t(k++)] = d;

    int chosen = -1;
    if (p == kIsolatedRoad) {
        if (k == 0) return;
        chosen = free[std::size_t(GameRandom() % k)];
    } else if (k == 2) {
        // A branch off a through road: only where the attempt scores well
        // enough, on the spacing grid around the station and with no
        // junction near.
        const int c = std::clamp(scratch_.closeness, 0, kCentreCloseness);
        if (scratch_.score / 50 - scratch_.variation + scratch_.closeness < kBranchLeast) return;
        if (scratch_.stationKind == 0 && DrawsHalf()) return;
        const int spacing = (kCentreCloseness - c) / kBranchSpacingStep + kNearestBranchSpacing;
        if ((x + y + 10 - scratch_.centreX % 5 - scratch_.centreY % 5) % spacing != 0) return;
        if (neighbours.SumPredicateInBrush(kJunctionSearch, x, y, RoadSearchTest::Junction) != 0) return;
        chosen = free[std::size_t(GameRandom() % 2)];
    } else if (k >= 3) {
        chosen = free[std::size_t(GameRandom() % k)];
    } else {
        // No free side, or one: a T-junction would grow there only with no
        // junction in its 9 x 9 search, which always holds the junction
        // itself, so it never becomes a crossroads.
        return;
    }
    const int nx = x + kCursorStepX[std::size_t(chosen)];
    const int ny = y + kCursorStepY[std::size_t(chosen)];
    if (IsRoadAtGround(grid_, nx, ny) || IsSlopedCell(nx, ny) || !CanBuildOverCell(grid_, nx, ny)) return;
    cursor.Start(nx, ny, chosen);
    LayRoadStep(cursor);
}

void CRoadGrowth::GrowRoadsFromExits() {
    RoadGrowthNeighbours& neighbours = GetRoadGrowthNeighbours();
    std::array<StationExit, kMaxStationExits> exits{};
    const int n = std::clamp(neighbours.FindStationExits(exits), 0, kMaxStationExits);
    if (n == 0) return;
    const auto growthLevelAt = [](const StationExit& e) { return OnMap(e.x, e.y) ? GroundLevelAt(e.x, e.y) : -1; };
    int withRoad = 0;
    for (int i = 0; i < n; ++i) {
        const StationExit& e = exits[std::size_t(i)];
        const int level = growthLevelAt(e);
        if (IsGrowthLevel(level) && GetTrackCellKind(*grid_.CellAt(level, e.x, e.y)) != kNoRoadKind) ++withRoad;
    }
    // Ten more of hash and density for every five exits that have roads.
    const int needed = (withRoad / 5 + 1) * 10;
    const int first = scratch_.centreX + scratch_.centreY;
    for (int i = 0; i < n; ++i) {
        const StationExit& e = exits[std::size_t(((i + first) % n + n) % n)];
        const int level = growthLevelAt(e);
        if (!IsGrowthLevel(level) || GetTrackCellKind(*grid_.CellAt(level, e.x, e.y)) != kNoRoadKind) continue;
        const int density = neighbours.DensityAt(e.x, e.y);
        if (ChaoticHash(std::uint32_t(e.y * kMapSide + e.x), kExitHashRange) + density < needed) continue;
        if (!IsReplaceableByRoad(GroundCategory(grid_, e.x, e.y))) continue;
        // Few roads around an exit where the density is low.
        const int allowed = std::clamp(density / kDensityPerExitRoad, 0, kMaxExitRoads);
        if (neighbours.SumPredicateInBrush(kExitRoadSearch, e.x, e.y, RoadSearchTest::Road) > allowed) continue;
        RoadCursor cursor;
        cursor.Start(e.x, e.y, GameRandom() % 2);
        LayRoadStep(cursor);
    }
}

void CRoadGrowth::RestoreCrossingTrack(int x, int y, int level, const CellRecord& crossing) {
    grid_.PutObject(CategoryTrack, kCrossingTrack[std::size_t(crossing.direction & 1)], 0, x, y, level, 0, 0);
    // Writing track over the crossing leaves the roads beside it shaped as
    // they were; shape them for the road they lost.
    UpdateRoadShapes(grid_, level, x, y);
    if (scratch_.minimapSwitch) GetRoadGrowthNeighbours().RedrawMinimapRect(x - 1, y - 1, 3, 3);
}

void CRoadGrowth::RoadUpkeep(int x, int y, const CellRecord& cell) {
    // The cell may change below; keep what it was.
    const CellRecord piece = cell;
    const int kind = GetTrackCellKind(piece);
    if (!OnMap(x, y) || kind == kNoRoadKind) return;
    const int level = GroundLevelAt(x, y);
    RoadGrowthNeighbours& neighbours = GetRoadGrowthNeighbours();
    // A road goes; a crossing leaves its track.
    const auto takeAway = [&] {
        if (kind == kCrossingKind)
            RestoreCrossingTrack(x, y, level, piece);
        else
            (void)neighbours.RemoveDevelopmentStructure(x, y, level); // always 1
    };
    const int p = neighbours.RoadEndDirection(x, y);
    if (p >= 0 && p <= 3) {
        // A dead end stays while it serves a building.
        if (neighbours.SumPredicateInBrush(kDeadEndSearch, x, y, RoadSearchTest::Building) == 0) takeAway();
        return;
    }
    if (p > 3) return;
    const bool junction =
        piece.category == CategoryRoad && (piece.subtype == kRoadJunction || piece.subtype == kRoadCrossroads);
    if (junction && neighbours.SumPredicateInBrush(kJunctionSearch, x, y, RoadSearchTest::Building) == 0 &&
        GameRandom() % kJunctionDecayChance == 0) {
        (void)neighbours.RemoveDevelopmentStructure(x, y, level); // always 1
        return;
    }
    if (GameRandom() % kLonePieceDecayChance == 0 &&
        neighbours.SumPredicateInBrush(kPlusSearch, x, y, RoadSearchTest::Road) == 1)
        takeAway();
}
