// Track following: the leading car walks the point lists of the track shapes
// from cell to cell, leaving a trail that the other cars follow; putting a
// train on the track, looking ahead, and the geometric tests of the tick.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/CellRules.h"
#include "world/TrackLaying.h"
#include "world/TrackShapeIndex.h"
#include "world/TrackShapes.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

namespace {

constexpr int kRampLower = kTrackSlopePiece; // the slope piece, spanning its cells
constexpr int kRampUpper = kTrackSlopeTop;   // its top marker on the level above
constexpr int kPlatformAlongX = 32;
constexpr int kPlatformAlongY = 37;
constexpr int kTakeBranch = -2;
constexpr int kIgnoreSchedule = -3;
constexpr int kMaxCarGap = 36;
constexpr std::int64_t kMinuteMs = 60'000;

bool IsEdgeStraight(int piece) { return IsRoadCrossableTrack(piece) != 0; }
bool OnGrid(int x, int y) { return x >= 0 && x < CWorldGrid::kSide && y >= 0 && y < CWorldGrid::kSide; }
bool OnGrid(int x, int y, int level) { return OnGrid(x, y) && level >= 0 && level < CWorldGrid::kLevels; }
// The cell of a co-ordinate in units, rounded toward minus infinity: the
// units of a cell are a power of two, so an arithmetic shift (taken for every
// car on every step).
static_assert(std::has_single_bit(unsigned(kUnitsPerCell)));
constexpr int kCellShift = std::countr_zero(unsigned(kUnitsPerCell));
int FloorDiv(int v) { return v >> kCellShift; }

// The points record of a candidate piece in a cell: the record in use whose
// piece is the candidate (two overlaid pieces each obey their own), else the
// cell's first record.
const PointsScheduleRecord* PointsRecordFor(int x, int y, int level, int candidate) {
    CPointsSchedule* schedule = SingletonTable.pointsSchedule;
    if (!schedule) return nullptr;
    for (int n = 0; n < 2; ++n) {
        const PointsScheduleRecord* r = schedule->GetRecord(n, x, y, level);
        if (!r) break;
        if (r->PieceCode == candidate) return r;
    }
    return schedule->GetRecord(0, x, y, level);
}

// The game time of a step: the moment the train's unspent budget began.
std::int64_t StepMoment(const CTrainFleet& fleet, int slot) {
    return PlayState.gameTime -
        (slot >= 0 && slot < CTrainFleet::kTrainSlots ? fleet.timeBudget[std::size_t(slot)] : 0);
}

// The straight piece a train runs on in a cell: the platform piece of a
// platform cell (along x or y by the station's direction), the subtype of a
// track cell (a continuation cell followed to its owner), else -1.
int PieceAt(int x, int y, int level) {
    int direction = 0;
    const int row = GetPlatformPositionAt(x, y, level, &direction);
    if (row >= 1 && row <= kMaxStationLines) return (direction & 1) ? kPlatformAlongY : kPlatformAlongX;
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnGrid(x, y, level)) return -1;
    int ox = x, oy = y, ol = level;
    const CellRecord* cell = grid->ResolveCell(ox, oy, ol);
    if (cell->category == CategoryContinuation && ox >= 0) cell = grid->CellAt(ol, ox, oy);
    return cell->category == CategoryTrack ? cell->subtype : -1;
}

// Where a train of n cars put on a cell starts: on a platform the leading
// cell moves along the platform so that the train lies in its middle.
struct PlacingStart {
    int piece = -1;
    int x = 0, y = 0;
    bool onPlatform = false;
    int platformLength = 0;
};
PlacingStart FindPlacingStart(int x, int y, int level, int n) {
    PlacingStart start{PieceAt(x, y, level), x, y, false, 0};
    const int row = GetPlatformPositionAt(x, y, level, nullptr);
    start.onPlatform = row >= 1 && row <= kMaxStationLines;
    CStationList* list = SingletonTable.stationList;
    const int at = start.onPlatform && list ? list->StationIndexAtCell(x, y, level) : -1;
    if (at >= 0) {
        const StationRecord& s = list->Records[at];
        start.platformLength = s.Data.PlatformLength;
        if (start.piece == kPlatformAlongX)
            start.x = s.AnchorX - (start.platformLength - n) / 2;
        else
            start.y = s.AnchorY - start.platformLength + 1 + (start.platformLength - n) / 2;
    }
    return start;
}

// A slope piece as the grid holds it: the anchor (subtype 1, direction d) on
// the lower level, three continuation cells behind it along its axis (x for
// odd d), and its markers on the level above, the top marker over the high
// end. Directions 0 and 1 have the high end at the first cell (the lowest x
// or y), 2 and 3 at the last cell (the anchor).
struct SlopePiece {
    int anchorX = 0, anchorY = 0, level = 0, direction = 0;
    bool AlongX() const { return (direction & 1) != 0; }
    bool TopAtFirstCell() const { return direction < 2; }
    int FirstCell() const { return (AlongX() ? anchorX : anchorY) - (track::kSlopePieceCells - 1); }
    // The heading of travel toward the last cell.
    int AxisHeading() const { return AlongX() ? 16 : 0; }
    // The level the record's points are laid from: the path descends from
    // the first point when the top is at the first cell, else it climbs.
    int BaseLevel() const { return TopAtFirstCell() ? level + 1 : level; }
};

// The slope piece a cell of the lower level belongs to (the anchor or one of
// its continuation cells).
bool FindSlopePiece(const CWorldGrid& grid, int x, int y, int level, SlopePiece& slope) {
    if (!OnGrid(x, y, level)) return false;
    const CellRecord* c = grid.CellAt(level, x, y);
    if (c->category == CategoryContinuation) {
        x += c->offsetX;
        y += c->offsetY;
        if (!OnGrid(x, y)) return false;
        c = grid.CellAt(level, x, y);
    }
    if (c->category != CategoryTrack || c->subtype != kRampLower) return false;
    slope = {x, y, level, c->direction & 3};
    return true;
}

// Whether a track shape record is one of the slope paths: four cells long,
// the point index running one unit along the axis per point.
bool IsSlopePath(const TrackShapeRecord& r) { return r.pointCount == track::kSlopePieceCells * kUnitsPerCell; }

// The slot + 1 of another train standing anywhere on the slope piece a point
// has entered (its cells and the markers above them), else 0: the slope is
// one piece, but the cars on it mark the cells they stand in.
[[gnu::noinline]] int OtherTrainOnSlope(const CWorldGrid& grid, int x, int y, int z, int slot) {
    SlopePiece slope;
    const int cx = FloorDiv(x), cy = FloorDiv(y), cl = FloorDiv(z);
    if (!FindSlopePiece(grid, cx, cy, cl, slope) && !FindSlopePiece(grid, cx, cy, cl - 1, slope)) return 0;
    for (int k = 0; k < track::kSlopePieceCells; ++k) {
        const int sx = slope.AlongX() ? slope.FirstCell() + k : slope.anchorX;
        const int sy = slope.AlongX() ? slope.anchorY : slope.FirstCell() + k;
        for (int l = slope.level; l <= slope.level + 1 && l < CWorldGrid::kLevels; ++l) {
            const int mark = grid.CellAt(l, sx, sy)->marks;
            if (mark != 0 && mark != slot + 1) return mark;
        }
    }
    return 0;
}

struct EndPoint {
    int x, y, z, record, direction, index, subtype;
};

EndPoint FrontOf(const TrainCarRecord& c) {
    return {c.frontX, c.frontY, c.frontZ, c.frontRecord, c.frontDirection, c.frontIndex, c.frontSubtype};
}
EndPoint RearOf(const TrainCarRecord& c) {
    return {c.rearX, c.rearY, c.rearZ, c.rearRecord, c.rearDirection, c.rearIndex, c.rearSubtype};
}
TrailEntry ToEntry(const EndPoint& p, int result) {
    return {std::int16_t(p.x), std::int16_t(p.y), std::int16_t(p.z), std::int16_t(p.subtype), std::int16_t(p.record),
        std::int16_t(p.direction), std::int16_t(p.index), result};
}

double SquaredDistance(int x1, int y1, int x2, int y2) {
    const double dx = double(x2) - x1 + 1;
    const double dy = double(y2) - y1 + 1;
    return dx * dx + dy * dy;
}
int Distance(int x1, int y1, int x2, int y2) { return int(std::sqrt(SquaredDistance(x1, y1, x2, y2))); }
// Distance(...) > limit without the root (taken for every pair of cars on
// every step): below (limit + 1)^2 the squares are whole numbers, so the
// root of one stays below limit + 1.
bool FartherThan(int x1, int y1, int x2, int y2, int limit) {
    return SquaredDistance(x1, y1, x2, y2) >= double(limit + 1) * double(limit + 1);
}

int PointHeading(int record, int index) {
    if (record < 0 || record >= kTrackShapeRecordCount) return 0;
    const TrackShapeRecord& r = TrackShapeTable[record];
    if (index < 0 || index >= r.pointCount) return 0;
    return r.points[std::size_t(index)].heading & (kHeadings - 1);
}

} // namespace

bool IsSlopeCell(const CWorldGrid& grid, int x, int y, int level) {
    SlopePiece slope;
    return FindSlopePiece(grid, x, y, level, slope);
}

namespace {

// How a piece lets the next one follow, by its code; looked up on every
// step, so the rules are a table made once.
struct ConnectionRule {
    enum Kind : std::uint8_t { Any, NextOrPrevious, BackwardOrNext, ForwardOrPrevious, BackwardOrPrevious, Guarded };
    Kind kind = Any;
    std::int8_t dx = 0, dy = 0; // Guarded: the exit that restricts
    std::uint8_t only = 0;      // Guarded: the one piece allowed through it
};

constexpr std::array<ConnectionRule, 256> MakeConnectionRules() {
    std::array<ConnectionRule, 256> rules{};
    for (int code : {9, 12, 15, 18, 21, 24, 27, 30, 68, 75, 82, 89, 93, 100, 107, 114})
        rules[std::size_t(code)].kind = ConnectionRule::NextOrPrevious;
    for (int code : {33, 35, 38, 40, 43, 45, 48, 50, 59, 61})
        rules[std::size_t(code)].kind = ConnectionRule::BackwardOrNext;
    for (int code : {34, 36, 39, 41, 44, 46, 49, 51}) rules[std::size_t(code)].kind = ConnectionRule::ForwardOrPrevious;
    for (int code : {60, 62}) rules[std::size_t(code)].kind = ConnectionRule::BackwardOrPrevious;
    struct GuardedRow {
        int dx, dy;
        std::array<int, 6> from, only;
    };
    constexpr std::array<GuardedRow, 4> kGuarded = {{
        {1, 0, {67, 99, 128, 131, 143, 148}, {70, 102, 129, 133, 146, 150}},
        {0, -1, {74, 106, 124, 136, 139, 151}, {77, 109, 126, 137, 141, 154}},
        {-1, 0, {81, 113, 127, 132, 144, 147}, {84, 116, 130, 134, 145, 149}},
        {0, 1, {88, 92, 123, 135, 140, 152}, {91, 95, 125, 138, 142, 153}},
    }};
    for (const GuardedRow& row : kGuarded)
        for (std::size_t i = 0; i < row.from.size(); ++i)
            rules[std::size_t(row.from[i])] = {
                ConnectionRule::Guarded, std::int8_t(row.dx), std::int8_t(row.dy), std::uint8_t(row.only[i])};
    return rules;
}
constexpr std::array<ConnectionRule, 256> kConnectionRules = MakeConnectionRules();

} // namespace

bool TrackPieceConnects(int current, int candidate, int direction, int exitDx, int exitDy) {
    if (current < 0 || current > 255) return true;
    const ConnectionRule& rule = kConnectionRules[std::size_t(current)];
    switch (rule.kind) {
    case ConnectionRule::NextOrPrevious: return candidate == current + 1 || candidate == current - 1;
    case ConnectionRule::BackwardOrNext: return direction < 0 || candidate == current + 1;
    case ConnectionRule::ForwardOrPrevious: return direction > 0 || candidate == current - 1;
    case ConnectionRule::BackwardOrPrevious: return direction < 0 || candidate == current - 1;
    case ConnectionRule::Guarded: return !(exitDx == rule.dx && exitDy == rule.dy) || candidate == rule.only;
    case ConnectionRule::Any: break;
    }
    return true;
}

// The classes of the piece codes that every step and look-ahead asks about,
// taken once from the piece vocabulary into a table.
struct PieceClasses {
    static constexpr std::uint8_t kSetA = 1, kPoints = 2, kSetE = 4;
    std::array<std::uint8_t, 256> bits{};
    std::array<std::int16_t, 256> pointsEntry{}; // entry heading of a points piece, -1 for others
};
static PieceClasses MakeClasses() {
    PieceClasses c;
    for (int code = 0; code < 256; ++code) {
        std::uint8_t b = 0;
        if (IsTrackTypeInSetA(code)) b |= PieceClasses::kSetA;
        if (IsTrackTypeInSetE(code)) b |= PieceClasses::kSetE;
        int heading = -1;
        if (IsPointsTrackType(code) && IsTrackTypeInSetB(code, &heading)) b |= PieceClasses::kPoints;
        c.bits[std::size_t(code)] = b;
        c.pointsEntry[std::size_t(code)] = std::int16_t(b & PieceClasses::kPoints ? heading & (kHeadings - 1) : -1);
    }
    return c;
}
// The vocabulary is constant data, so the table can be made before main.
const PieceClasses kClasses = MakeClasses();
static const PieceClasses& Classes() { return kClasses; }
static bool HasClass(int code, std::uint8_t bit) {
    return code >= 0 && code < 256 && (Classes().bits[std::size_t(code)] & bit);
}

// The path a train takes through a piece: through the world's track shape
// index when it is built (a table lookup, taken on every step), else from
// the table itself (the same answer).
static int PathThrough(int piece, int heading, int branch) {
    if (const CTrackShapeIndex* index = SingletonTable.trackShapeIndex)
        return index->GetPath(piece, heading, heading, branch);
    return SelectTrackPath(piece, heading, heading, branch);
}

void GetRecordCell(const TrainCarRecord& record, int& x, int& y, int& level) {
    x = record.cellX;
    y = record.cellY;
    level = record.level;
}

int QuadrantOfHeading(int heading) {
    const int h = heading & (kHeadings - 1);
    if (h >= 8 && h <= 23) return 1;
    if (h >= 24 && h <= 39) return 2;
    if (h >= 40 && h <= 55) return 3;
    return 0;
}

namespace {

// Enters a slope piece at the cell (x, y) on the level the train runs on:
// only at an end of the piece, along its axis, and on the level of that end
// (the foot on the piece's level, the top one level up). The point lands on
// the first point of the slope's path in the direction of travel.
bool EnterSlope(const SlopePiece& slope, int x, int y, int level, int heading, int& px, int& py, int& pz, int& record,
    int& direction, int& index) {
    const int along = (slope.AlongX() ? x : y) - slope.FirstCell();
    const bool forward = heading == slope.AxisHeading();
    if (!forward && heading != ((slope.AxisHeading() + kHalfTurn) & (kHeadings - 1))) return false;
    if (along != (forward ? 0 : track::kSlopePieceCells - 1)) return false;
    const bool atTop = (along == 0) == slope.TopAtFirstCell();
    if (level != (atTop ? slope.level + 1 : slope.level)) return false;
    // The slope paths by the piece's direction: down from the first cell
    // (directions 0, 1) or up from it (2, 3).
    const int path = PathThrough(kRampLower, slope.direction * 16, 0);
    if (path < 0 || !IsSlopePath(TrackShapeTable[path])) return false;
    const TrackShapeRecord& to = TrackShapeTable[path];
    direction = forward ? 1 : -1;
    index = forward ? 0 : to.pointCount - 1;
    const TrackShapePoint& p = to.points[std::size_t(index)];
    const int cell = slope.FirstCell() + index / kUnitsPerCell;
    px = (slope.AlongX() ? cell : x) * kUnitsPerCell + p.x;
    py = (slope.AlongX() ? y : cell) * kUnitsPerCell + p.y;
    pz = slope.BaseLevel() * kUnitsPerCell + p.z;
    record = path;
    return true;
}

} // namespace

int CTrainFleet::StepAlongTrack(
    int slot, int& subtype, int& x, int& y, int& z, int& record, int& direction, int& index, int points) const {
    if (record < 0 || record >= kTrackShapeRecordCount) return kStepBlocked;
    const TrackShapeRecord& rec = TrackShapeTable[record];
    const int count = rec.pointCount;
    if (count <= 0 || index < 0 || index >= count) return kStepBlocked;
    const TrackShapePoint& old = rec.points[std::size_t(index)];
    // The corner of the cell the record's points are laid from.
    int baseX = x - old.x, baseY = y - old.y;
    const int baseZ = z - old.z;
    const int next = index + direction;
    CWorldGrid* grid = SingletonTable.worldGrid;
    const int cellX = FloorDiv(baseX), cellY = FloorDiv(baseY), level = FloorDiv(baseZ);

    if (next >= 0 && next < count) {
        const TrackShapePoint& p = rec.points[std::size_t(next)];
        if (subtype == kRampLower && IsSlopePath(rec)) {
            // The slope piece spans its cells with point coordinates that
            // restart at every 32.
            const bool alongX = (rec.points[0].heading & (kHeadings - 1)) == 16;
            int shift = 0;
            if (direction < 0 && next % kUnitsPerCell == kUnitsPerCell - 1) shift = -kUnitsPerCell;
            if (direction > 0 && next > 0 && next % kUnitsPerCell == 0) shift = kUnitsPerCell;
            (alongX ? baseX : baseY) += shift;
        }
        index = next;
        x = baseX + p.x;
        y = baseY + p.y;
        z = baseZ + p.z;
        // Every step on a platform reports it, so that the arrival check
        // sees the whole approach to the stop point (a platform's piece is
        // one of the two straights).
        if (subtype != kPlatformAlongX && subtype != kPlatformAlongY) return 0;
        const int row = GetPlatformPositionAt(FloorDiv(x), FloorDiv(y), FloorDiv(z), nullptr);
        return row >= 1 && row <= kMaxStationLines ? kStepStation : 0;
    }

    // Past an end: the exit offset of that end gives the next cell.
    const bool forward = direction > 0;
    int dx = rec.exits[forward ? kExitEndDx : kExitStartDx];
    int dy = rec.exits[forward ? kExitEndDy : kExitStartDy];
    int dz = rec.exits[forward ? kExitEndDlevel : kExitStartDlevel];
    const int exitHeading = (forward ? rec.firstPair[1] : rec.secondPair[1]) & (kHeadings - 1);
    int nl = level + dz;
    if (subtype == kRampLower) {
        // The slope's exits name the cell past its whole length; the level
        // left on is the one its end point reaches (the top end lies a whole
        // level above the foot).
        dx /= track::kSlopePieceCells;
        dy /= track::kSlopePieceCells;
        nl = FloorDiv(z + kUnitsPerCell / 2);
    }
    const int nx = cellX + dx, ny = cellY + dy;
    auto blocked = [&direction]() {
        direction = -direction;
        return kStepBlocked;
    };
    if (!OnGrid(nx, ny)) return IsEdgeStraight(subtype) ? kStepPathEnd : blocked();
    if (!grid || nl < 0 || nl >= CWorldGrid::kLevels) return blocked();

    int result = 0;
    std::array<int, 3> candidates{-1, -1, -1};
    int platformDirection = 0;
    const int row = GetPlatformPositionAt(nx, ny, nl, &platformDirection);
    const CellRecord* cell = grid->CellAt(nl, nx, ny);
    if (row >= 1 && row <= kMaxStationLines) {
        candidates[0] = (platformDirection & 1) ? kPlatformAlongY : kPlatformAlongX;
        result |= kStepStation;
    } else {
        // A slope piece is entered at its foot on its own level or at its
        // top from the level above, through the top marker.
        SlopePiece slope;
        const bool viaTop = cell->category == CategoryTrack && cell->subtype == kRampUpper;
        if ((viaTop && FindSlopePiece(*grid, nx, ny, nl - 1, slope)) ||
            (!viaTop && FindSlopePiece(*grid, nx, ny, nl, slope))) {
            if (!EnterSlope(slope, nx, ny, nl, exitHeading, x, y, z, record, direction, index)) return blocked();
            subtype = kRampLower;
            return result;
        }
        if (cell->category != CategoryTrack) return blocked();
        candidates = {cell->subtype, cell->extraPiece1, cell->extraPiece2};
        // Points entered at their common entry decide the way, so they are
        // tried before the pieces they share the cell with: laid over a
        // line, they lie beside its straight, which would otherwise take
        // every train straight on whatever the schedule says.
        (void)std::stable_partition(candidates.begin(), candidates.end(), [exitHeading](int candidate) {
            return HasClass(candidate, PieceClasses::kPoints) &&
                Classes().pointsEntry[std::size_t(candidate)] == exitHeading;
        });
    }

    for (const int candidate : candidates) {
        // The slope's markers are not run on; they only stand for the level
        // the slope takes.
        if (candidate < 0 || (candidate >= kTrackSlopeTop && candidate <= kTrackSlopeBeforeLast) || candidate == 255)
            continue;
        if (!TrackPieceConnects(subtype, candidate, direction, dx, dy)) continue;
        int branch = 0;
        int path = -1;
        int bits = 0;
        const bool pointsEntry =
            HasClass(candidate, PieceClasses::kPoints) && Classes().pointsEntry[std::size_t(candidate)] == exitHeading;
        if (pointsEntry) ++scheduleReads;
        const PointsScheduleRecord* schedule = pointsEntry ? PointsRecordFor(nx, ny, nl, candidate) : nullptr;
        if (schedule) {
            bits |= kStepPoints;
            const std::int64_t moment = StepMoment(*this, slot);
            const int minute = int((moment / kMinuteMs) % 60);
            const int hour = int((moment / 3'600'000) % 24);
            const bool scheduled =
                slot >= 0 && slot < kTrainSlots && CPointsSchedule::TestMinuteBit(slot, hour, minute, *schedule) == 1;
            if (points == kTakeBranch || (points != kIgnoreSchedule && scheduled)) {
                branch = 1;
                bits |= kStepBranch;
            }
            path = PathThrough(candidate, exitHeading, branch);
        } else if (HasClass(candidate, PieceClasses::kSetA) && !pointsEntry) {
            // Points run from a leg, or a branching piece without points.
            path = FindPathForHeading(candidate, exitHeading);
            if (path < 0) path = PathThrough(candidate, exitHeading, 0);
        } else {
            path = PathThrough(candidate, exitHeading, 0);
        }
        if (path < 0) return blocked();
        const bool sameCell = nx == cellX && ny == cellY && nl == level;
        if (sameCell && path == record) continue;
        const TrackShapeRecord& to = TrackShapeTable[path];
        const bool fitsHeading =
            (to.firstPair[0] & (kHeadings - 1)) == exitHeading || (to.secondPair[0] & (kHeadings - 1)) == exitHeading;
        if (sameCell && fitsHeading && to.cornerMask != rec.cornerMask) return blocked();
        int newDirection = 0, newIndex = 0;
        if ((to.firstPair[0] & (kHeadings - 1)) == exitHeading) {
            newDirection = 1;
            newIndex = 0;
        } else if ((to.secondPair[0] & (kHeadings - 1)) == exitHeading) {
            newDirection = -1;
            newIndex = to.pointCount - 1;
        } else {
            continue;
        }
        if (to.pointCount <= 0) continue;
        const TrackShapePoint& p = to.points[std::size_t(newIndex)];
        x = nx * kUnitsPerCell + p.x;
        y = ny * kUnitsPerCell + p.y;
        z = nl * kUnitsPerCell + p.z;
        subtype = candidate;
        record = path;
        direction = newDirection;
        index = newIndex;
        return result | bits;
    }
    return blocked();
}

void CTrainFleet::RefreshCentre(TrainCarRecord& car) const {
    auto mid = [](int front, int rear) {
        const int h = rear - front >= 0 ? rear - front : rear - front + 1;
        return front + h / 2;
    };
    car.centreX = mid(car.frontX, car.rearX);
    car.centreY = mid(car.frontY, car.rearY);
    car.centreZ = mid(car.frontZ, car.rearZ);
    car.cellX = FloorDiv(car.centreX);
    car.cellY = FloorDiv(car.centreY);
    car.level = FloorDiv(car.centreZ);
}

void CTrainFleet::PushTrailEntry(int slot, int result) {
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    EndPoint p = lead.orientation < 1 ? RearOf(lead) : FrontOf(lead);
    if (result == kStepBlocked) p.direction = -p.direction;
    trails[Idx(slot)].Push(ToEntry(p, result));
}

void CTrainFleet::ShiftTrail(int slot) { trails[Idx(slot)].Shift(); }

int CTrainFleet::AdvanceLeadCar(int slot, int carIndex) {
    TrainCarRecord& car = cars[Idx(slot)][std::size_t(carIndex)];
    const bool movesFront = car.orientation > 0;
    int& px = movesFront ? car.frontX : car.rearX;
    int& py = movesFront ? car.frontY : car.rearY;
    int& pz = movesFront ? car.frontZ : car.rearZ;
    int& precord = movesFront ? car.frontRecord : car.rearRecord;
    int& pdir = movesFront ? car.frontDirection : car.rearDirection;
    int& pindex = movesFront ? car.frontIndex : car.rearIndex;
    int& psub = movesFront ? car.frontSubtype : car.rearSubtype;
    const int r = StepAlongTrack(slot, psub, px, py, pz, precord, pdir, pindex, 0);
    const int count = CarCount(slot);
    const bool writesTrail = (carIndex == 0 && car.orientation > 0) || (carIndex == count - 1 && car.orientation < 0);
    if (r != kStepBlocked && writesTrail) PushTrailEntry(slot, r);
    if (r & kStepPathEnd) return r;
    if (r == kStepBlocked) {
        // The moved end has turned back already; the car turns with it.
        car.orientation = -car.orientation;
        car.direction = -car.direction;
        (movesFront ? car.rearDirection : car.frontDirection) *= -1;
    } else {
        (void)FollowTrail(carIndex, slot); // the lead car's own result is r
    }
    int heading = PointHeading(car.record, car.pointIndex);
    if ((car.direction > 0) != (car.orientation > 0)) heading = (heading + kHalfTurn) & (kHeadings - 1);
    car.heading = heading;
    RefreshCentre(car);
    return r;
}

int CTrainFleet::FollowTrail(int carIndex, int slot) {
    TrainCarRecord& car = cars[Idx(slot)][std::size_t(carIndex)];
    const auto& trail = trails[Idx(slot)];
    const int count = CarCount(slot);
    int front = 0, ref = 0, rear = 0, lead = 0;
    if (car.orientation > 0) {
        front = kStepsPerCar * carIndex;
        ref = front + 15;
        rear = front + kStepsPerCar - 1;
        lead = front;
    } else {
        rear = (count - carIndex - 1) * kStepsPerCar;
        front = (count - carIndex) * kStepsPerCar - 1;
        ref = rear + 16;
        lead = rear;
    }
    auto at = [&trail](int i) -> const TrailEntry& { return trail[std::size_t(std::clamp(i, 0, kTrailEntries - 1))]; };
    const TrailEntry& f = at(front);
    const TrailEntry& m = at(ref);
    const TrailEntry& b = at(rear);
    car.frontX = f.x, car.frontY = f.y, car.frontZ = f.z;
    car.frontRecord = f.record, car.frontDirection = f.direction, car.frontIndex = f.index,
    car.frontSubtype = f.subtype;
    car.rearX = b.x, car.rearY = b.y, car.rearZ = b.z;
    car.rearRecord = b.record, car.rearDirection = b.direction, car.rearIndex = b.index, car.rearSubtype = b.subtype;
    car.refX = m.x, car.refY = m.y, car.refZ = m.z;
    car.record = m.record, car.direction = m.direction, car.pointIndex = m.index, car.subtype = m.subtype;
    if (m.subtype >= 8 && m.subtype <= 31) {
        // On a curve the car's body lies along the chord of its two ends.
        const double dx = double(car.frontX) - car.rearX;
        const double dy = double(car.rearY) - car.frontY;
        const double length = std::sqrt(dx * dx + dy * dy);
        double angle = length > 0 ? std::acos(std::clamp(dx / length, -1.0, 1.0)) * 180.0 / M_PI : 0.0;
        if (dy < 0) angle = 360.0 - angle;
        car.heading = ((int(angle * 0.17777778 + 32) % kHeadings) + 48) % kHeadings;
    } else {
        int heading = PointHeading(m.record, m.index);
        if ((m.direction > 0) != (car.orientation > 0)) heading = (heading + kHalfTurn) & (kHeadings - 1);
        car.heading = heading;
    }
    RefreshCentre(car);
    return at(lead).result;
}

int CTrainFleet::LeadingEnd(int slot, int& x, int& y, int& z) const {
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    const bool reversed = lead.orientation < 0;
    x = reversed ? lead.rearX : lead.frontX;
    y = reversed ? lead.rearY : lead.frontY;
    z = reversed ? lead.rearZ : lead.frontZ;
    return reversed ? 1 : 0;
}

namespace {

std::array<std::int32_t, 7> Packed(const EndPoint& p) {
    return {p.x, p.y, p.z, p.record, p.direction, p.index, p.subtype};
}
EndPoint Unpacked(const std::array<std::int32_t, 7>& a) { return {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}; }

// Moves the walk's point to the end of its piece in the direction of travel.
void JumpToPieceEnd(EndPoint& p) {
    const TrackShapeRecord& rec = TrackShapeTable[p.record];
    const int end = p.direction > 0 ? rec.pointCount - 1 : 0;
    const int at = std::clamp(p.index, 0, rec.pointCount - 1);
    const TrackShapePoint& from = rec.points[std::size_t(at)];
    const TrackShapePoint& to = rec.points[std::size_t(std::max(end, 0))];
    if (IsSlopePath(rec) && p.subtype == kRampLower) {
        // The slope's points advance one unit along its axis each.
        ((rec.points[0].heading & (kHeadings - 1)) == 16 ? p.x : p.y) += end - at;
    } else {
        p.x += to.x - from.x;
        p.y += to.y - from.y;
    }
    p.z += to.z - from.z;
    p.index = end;
}

// The checks of a piece entered, in the walk's order: another train on the
// slope, the crossing that closes (among the first four pieces), another
// train's mark in the cell. The train's slot + 1 when one is in the way.
// The crossing among the first four pieces closes for the train.
[[gnu::noinline]] void CloseCrossing(CellRecord& cell, const LookAheadStep& step, std::set<TrainCell>* cellSet) {
    cell.offsetX = 1;
    if (cellSet) cellSet->insert({step.cellX, step.cellY, step.level});
}

// Replayed for every kept piece of every look-ahead: the common case (no
// slope, no crossing) stays small enough to be inlined into the walk.
inline int CheckEnteredPiece(
    CWorldGrid* grid, const LookAheadStep& step, int walked, int slot, std::set<TrainCell>* cellSet) {
    if (step.slope) [[unlikely]]
        if (const int other = OtherTrainOnSlope(*grid, step.x, step.y, step.z, slot)) return other;
    if (step.cellX < 0) return 0;
    CellRecord* cell = grid->CellAt(step.level, step.cellX, step.cellY);
    if (step.crossing && walked <= 4) [[unlikely]]
        CloseCrossing(*cell, step, cellSet);
    if (cell->marks != 0 && cell->marks != slot + 1) return cell->marks;
    return 0;
}

// The point a look-ahead walks from: the end of the car that leads the way
// looked (backward for negative pieces); false for a car not placed.
bool LookStart(const TrainCarRecord& car, int pieces, EndPoint& p) {
    const bool backward = pieces < 0;
    p = ((car.orientation > 0) != backward) ? FrontOf(car) : RearOf(car);
    if (backward) p.direction = -p.direction;
    return p.record >= 0;
}

// Whether a kept walk is the one a look-ahead from the piece end would walk.
bool IsSameWalk(const LookAheadPath& path, const EndPoint& first, int pieces, std::int64_t minute) {
    return path.valid && path.start == Packed(first) && path.pieces == pieces &&
        !(path.pointsRead && path.minute != minute);
}

} // namespace

bool CTrainFleet::IsWalkKept(int slot, int pieces) const {
    return tickFlag == 1 && slot >= 0 && slot < kTrainSlots && 3 * std::abs(pieces) <= LookAheadPath::kMaxSteps;
}

int CTrainFleet::TrainOnFirstPiece(int carIndex, int slot, int pieces) const {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !IsWalkKept(slot, pieces)) return -1;
    // The cheap tests first: a walk kept whole, and no crossing that a
    // replay closes among its first four pieces.
    const LookAheadPath& path = lookPaths[Idx(slot)];
    if (!path.valid || path.end == LookAheadPath::kEndUnknown || path.pieces != pieces) return -1;
    for (int k = 0; k < std::min(path.steps, 4); ++k)
        if (path.step[std::size_t(k)].crossing) return -1;
    EndPoint first;
    if (!LookStart(cars[Idx(slot)][std::size_t(carIndex)], pieces, first)) return -1;
    JumpToPieceEnd(first);
    // The minute matters only to a walk that read points.
    const std::int64_t minute = path.pointsRead ? StepMoment(*this, slot) / kMinuteMs : path.minute;
    if (!IsSameWalk(path, first, pieces, minute)) return -1;
    return path.steps == 0 ? 0 : CheckEnteredPiece(grid, path.step[0], 1, slot, nullptr);
}

int CTrainFleet::LookAhead(int carIndex, int slot, int pieces, LookAheadReport& report, std::set<TrainCell>* cellSet) {
    report = LookAheadReport{};
    EndPoint p;
    if (!LookStart(cars[Idx(slot)][std::size_t(carIndex)], pieces, p)) {
        report.kind = kLookDeadEnd;
        return -1;
    }
    CWorldGrid* grid = SingletonTable.worldGrid;
    // The walk goes from the piece's end; within a tick the walk from there
    // is kept and replayed.
    const bool kept = IsWalkKept(slot, pieces);
    LookAheadPath& path = kept ? lookPaths[Idx(slot)] : unkeptPath;
    EndPoint first = p;
    JumpToPieceEnd(first);
    const std::int64_t minute = StepMoment(*this, slot) / kMinuteMs;
    if (!IsSameWalk(path, first, pieces, minute)) {
        // A new walk (its steps are written as it goes).
        path.valid = kept;
        path.start = Packed(first);
        path.pieces = pieces;
        path.minute = minute;
        path.pointsRead = false;
        path.steps = 0;
        path.end = LookAheadPath::kEndUnknown;
        path.at = Packed(p);
        path.limit = std::abs(pieces);
        path.bonus = 0;
        path.extended = false;
    }

    // The pieces walked before.
    int walked = 0;
    for (; walked < path.steps; ++walked) {
        const LookAheadStep& step = path.step[std::size_t(walked)];
        report.pieces = walked + 1;
        report.distance = step.distance;
        if (const int other = grid ? CheckEnteredPiece(grid, step, walked + 1, slot, cellSet) : 0) {
            report.kind = kLookTrain;
            report.train = other;
            return 0;
        }
    }
    if (path.end == kLookMapEdge || path.end == kLookDeadEnd) {
        report.pieces = walked + 1;
        report.kind = path.end;
        return -1;
    }
    int result = walked > 0 ? path.step[std::size_t(walked - 1)].result : 1;
    if (path.end == LookAheadPath::kEndLimit) return result;

    // The pieces not walked before: walked now, and kept.
    p = Unpacked(path.at);
    while (walked < path.limit) {
        // Jump to the end of the piece in the direction of travel, then
        // step into the next one.
        JumpToPieceEnd(p);
        const std::uint32_t readsBefore = scheduleReads;
        const int r = StepAlongTrack(slot, p.subtype, p.x, p.y, p.z, p.record, p.direction, p.index, 0);
        if (scheduleReads != readsBefore) path.pointsRead = true;
        ++walked;
        report.pieces = walked;
        if (r & kStepPathEnd) {
            path.end = report.kind = kLookMapEdge;
            return -1;
        }
        if (r == kStepBlocked) {
            path.end = report.kind = kLookDeadEnd;
            return -1;
        }
        if (r & kStepPoints) result = 4;
        report.distance += TrackShapeTable[p.record].pointCount;
        const int cx = FloorDiv(p.x), cy = FloorDiv(p.y), cl = FloorDiv(p.z);
        LookAheadStep step;
        step.x = p.x, step.y = p.y, step.z = p.z;
        step.distance = report.distance;
        step.result = std::uint8_t(result);
        step.slope = p.subtype == kRampLower ? 1 : 0;
        if (grid && OnGrid(cx, cy, cl)) {
            step.cellX = std::int16_t(cx), step.cellY = std::int16_t(cy), step.level = std::int16_t(cl);
            const CellRecord* cell = grid->CellAt(cl, cx, cy);
            step.crossing = cell->category == CategoryTrack && cell->subtype == kLevelCrossingRaised ? 1 : 0;
        }
        if (HasClass(p.subtype, PieceClasses::kSetE)) ++path.bonus;
        if (walked == path.limit && !path.extended) {
            path.limit += 2 * path.bonus;
            path.extended = true;
        }
        if (kept) {
            path.step[std::size_t(path.steps++)] = step;
            path.at = Packed(p);
        }
        if (const int other = grid ? CheckEnteredPiece(grid, step, walked, slot, cellSet) : 0) {
            report.kind = kLookTrain;
            report.train = other;
            return 0;
        }
    }
    path.end = LookAheadPath::kEndLimit;
    return result;
}

int CTrainFleet::CanPlaceTrain(int slot, int x, int y, int level) const {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnGrid(x, y, level) || slot < 0 || slot >= kTrainSlots) return kPlaceNoTrack;
    const int n = CarCount(slot);
    const PlacingStart start = FindPlacingStart(x, y, level, n);
    if (!IsEdgeStraight(start.piece)) return kPlaceNoTrack;
    x = start.x;
    y = start.y;
    const bool alongX = start.piece == track::kStraightX || start.piece == track::kStraightXHalfTurn;
    if (alongX ? (x < n + 2 || x > 252) : (y < 3 || y > 253 - n)) return kPlaceNearEdge;
    for (int k = 0; k < std::max(n, 1); ++k) {
        const int cx = alongX ? x - k : x, cy = alongX ? y : y + k;
        if (grid->CellAt(level, cx, cy)->marks != 0) return kPlaceNoTrack;
        const int p = PieceAt(cx, cy, level);
        const bool sameAxis = alongX ? (p == track::kStraightX || p == track::kStraightXHalfTurn)
                                     : (p == track::kStraightY || p == track::kStraightYHalfTurn);
        if (!sameAxis) return kPlaceNoTrack;
    }
    return 0;
}

void CTrainFleet::PlaceCarOnPiece(int slot, int carIndex, int x, int y, int z, int heading) {
    TrainCarRecord& car = cars[Idx(slot)][std::size_t(carIndex)];
    const int cx = FloorDiv(x), cy = FloorDiv(y), cl = FloorDiv(z);
    const int piece = PieceAt(cx, cy, cl);
    const int record = SelectTrackPath(piece, heading, heading, 0);
    if (record < 0) return;
    const TrackShapeRecord& rec = TrackShapeTable[record];
    const int mid = rec.pointCount / 2;
    const TrackShapePoint& p = rec.points[std::size_t(mid)];
    car.record = record;
    car.pointIndex = mid;
    car.refX = cx * kUnitsPerCell + p.x;
    car.refY = cy * kUnitsPerCell + p.y;
    car.refZ = cl * kUnitsPerCell + p.z;
    car.direction = 1;
    car.pointStep = 1;
    car.orientation = 1;
    car.heading = p.heading & (kHeadings - 1);
    if (car.heading != (heading & (kHeadings - 1))) {
        car.direction = -1;
        car.heading = (car.heading + kHalfTurn) & (kHeadings - 1);
    }
    const int first = 0, last = rec.pointCount - 1;
    const int frontIndex = car.direction > 0 ? last : first;
    const int rearIndex = car.direction > 0 ? first : last;
    const TrackShapePoint& f = rec.points[std::size_t(frontIndex)];
    const TrackShapePoint& b = rec.points[std::size_t(rearIndex)];
    car.frontX = cx * kUnitsPerCell + f.x, car.frontY = cy * kUnitsPerCell + f.y, car.frontZ = cl * kUnitsPerCell + f.z;
    car.rearX = cx * kUnitsPerCell + b.x, car.rearY = cy * kUnitsPerCell + b.y, car.rearZ = cl * kUnitsPerCell + b.z;
    car.frontRecord = car.rearRecord = record;
    car.frontDirection = car.rearDirection = car.direction;
    car.frontIndex = frontIndex;
    car.rearIndex = rearIndex;
    car.subtype = car.frontSubtype = car.rearSubtype = piece;
    RefreshCentre(car);
}

int CTrainFleet::PutOnTrack(int slot, int x, int y, int level) {
    if (slot < 0 || slot >= kTrainSlots || !IsSlotUsed(slot)) return kPlaceNoTrack;
    leadCar[Idx(slot)] = 0;
    if (const int error = CanPlaceTrain(slot, x, y, level)) return error;
    const int n = CarCount(slot);
    const PlacingStart start = FindPlacingStart(x, y, level, n);
    const int piece = start.piece;
    const bool onPlatform = start.onPlatform;
    const int length = start.platformLength;
    x = start.x;
    y = start.y;
    placedOnPlatform = onPlatform;
    const bool alongX = piece == track::kStraightX || piece == track::kStraightXHalfTurn;
    const int heading = alongX ? 16 : 32;
    // An even train on a platform that holds it lies half a cell further on,
    // so that it stands in the platform's middle.
    const int shift = onPlatform && length >= n && n % 2 == 0 ? 16 : 0;
    for (int k = 0; k < n; ++k) {
        const int px = alongX ? (x - k) * kUnitsPerCell + 16 - shift : x * kUnitsPerCell + 16;
        const int py = alongX ? y * kUnitsPerCell + 16 : (y + k) * kUnitsPerCell + 16 + shift;
        PlaceCarOnPiece(slot, k, px, py, level * kUnitsPerCell, heading);
    }
    for (int k = 0; k < n; ++k) SetCellMark(cars[Idx(slot)][std::size_t(k)], slot, k, std::uint8_t(slot + 1));
    onTrack[Idx(slot)] = 1;
    timeBudget[Idx(slot)] = frameBudget[Idx(slot)] = 0;
    modelReversed[Idx(slot)] = 0;
    runState[Idx(slot)] = kRunAccelerating;
    stepCounter[Idx(slot)] = 0;
    trackAheadBlocked[Idx(slot)] = 0;
    jobs[Idx(slot)].state = kJobIdle;
    jobs[Idx(slot)].moved = 0;
    jobs[Idx(slot)].progress = 0;
    if (onPlatform) StartOnPlatform(slot);
    RebuildTrail(slot);
    subStepTime[Idx(slot)] = 0;
    connectionTime[Idx(slot)] = 0;
    return 0;
}

void CTrainFleet::StraightTrail(int slot) {
    const TrainCarRecord& lead = cars[Idx(slot)][leadCar[Idx(slot)]];
    const TrailEntry first = ToEntry(FrontOf(lead), 0);
    const int n = CarCount(slot);
    const int quadrant = QuadrantOfHeading(lead.heading);
    auto& trail = trails[Idx(slot)];
    for (int i = 0; i < n * kStepsPerCar; ++i) {
        TrailEntry e = first;
        // The trail runs straight back from the car, one unit an entry.
        switch (quadrant) {
        case 0: e.y = std::int16_t(e.y - i); break;
        case 1: e.x = std::int16_t(e.x - i); break;
        case 2: e.y = std::int16_t(e.y + i); break;
        default: e.x = std::int16_t(e.x + i); break;
        }
        trail[std::size_t(i)] = e;
    }
}

void CTrainFleet::RebuildTrail(int slot) {
    const int n = CarCount(slot);
    if (n == 0) return;
    if (IsTrainAway(slot)) {
        StraightTrail(slot);
        return;
    }
    auto& trail = trails[Idx(slot)];
    const int lead = leadCar[Idx(slot)];
    const int step = lead == 0 ? 1 : -1;
    EndPoint last{};
    bool haveLast = false;
    for (int k = 0; k < n; ++k) {
        const int c = lead + step * k;
        const TrainCarRecord& car = cars[Idx(slot)][std::size_t(c)];
        EndPoint p{};
        if (carAtPathEnd[Idx(slot)][std::size_t(c)] && haveLast) {
            p = last; // off the map: the entries go on from the last known point
        } else {
            p = car.orientation > 0 ? FrontOf(car) : RearOf(car);
        }
        const bool curved = (car.heading % 16) != 0 &&
            ((car.subtype >= 64 && car.subtype <= 90) || (car.subtype >= 92 && car.subtype <= 118) ||
                (car.subtype >= 155 && car.subtype <= 214));
        const int points = curved ? kTakeBranch : kIgnoreSchedule;
        trail[std::size_t(k * kStepsPerCar)] = ToEntry(p, 0);
        EndPoint back = p;
        back.direction = -back.direction;
        for (int i = 1; i < kStepsPerCar; ++i) {
            (void)StepAlongTrack(
                slot, back.subtype, back.x, back.y, back.z, back.record, back.direction, back.index, points);
            EndPoint stored = back;
            stored.direction = -stored.direction;
            trail[std::size_t(k * kStepsPerCar + i)] = ToEntry(stored, 0);
        }
        last = back;
        last.direction = -last.direction;
        haveLast = true;
        // The next car starts one step further back.
        (void)StepAlongTrack(
            slot, back.subtype, back.x, back.y, back.z, back.record, back.direction, back.index, points);
        last = back;
        last.direction = -last.direction;
    }
    for (int c = 0; c < n; ++c)
        if (!carAtPathEnd[Idx(slot)][std::size_t(c)]) (void)FollowTrail(c, slot);
}

void CTrainFleet::SettleAllTrains() {
    for (int slot = 0; slot < kTrainSlots; ++slot) {
        if (!IsSlotUsed(slot) || !onTrack[Idx(slot)]) continue;
        if (IsTrainAway(slot))
            StraightTrail(slot);
        else if (!CarsTooFarApart(slot))
            RebuildTrail(slot);
    }
}

int CTrainFleet::CarsTooFarApart(int slot) const {
    const int n = CarCount(slot);
    for (int c = 0; c + 1 < n; ++c) {
        const TrainCarRecord& a = cars[Idx(slot)][std::size_t(c)];
        const TrainCarRecord& b = cars[Idx(slot)][std::size_t(c + 1)];
        if (carAtPathEnd[Idx(slot)][std::size_t(c)] || carAtPathEnd[Idx(slot)][std::size_t(c + 1)]) continue;
        if (FartherThan(a.centreX, a.centreY, b.centreX, b.centreY, kMaxCarGap)) return 1;
    }
    return 0;
}

int CTrainFleet::TrainGap(int slotA, int slotB) const {
    int ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    (void)LeadingEnd(slotA, ax, ay, az);
    (void)LeadingEnd(slotB, bx, by, bz);
    return Distance(ax, ay, bx, by);
}

namespace {

// IsCarOnRampTop for a car with an end on a ramp's piece: kept out of line,
// so that the check every car makes on every step stays cheap.
[[gnu::noinline]] int RampTopOffset(CWorldGrid* grid, const TrainCarRecord& car) {
    // A ramp end: the top marker, or a cell of the slope piece (the anchor
    // or a continuation) with the top marker above it.
    auto onRampEnd = [grid](int x, int y, int z) {
        const int cx = FloorDiv(x), cy = FloorDiv(y), cl = FloorDiv(z);
        if (!OnGrid(cx, cy, cl)) return false;
        const CellRecord* c = grid->CellAt(cl, cx, cy);
        if (c->category == CategoryTrack && c->subtype == kRampUpper) return true;
        SlopePiece slope;
        if (cl + 1 < CWorldGrid::kLevels && FindSlopePiece(*grid, cx, cy, cl, slope)) {
            const CellRecord* above = grid->CellAt(cl + 1, cx, cy);
            return above->category == CategoryTrack && above->subtype == kRampUpper;
        }
        return false;
    };
    const bool front = onRampEnd(car.frontX, car.frontY, car.frontZ);
    const bool rear = onRampEnd(car.rearX, car.rearY, car.rearZ);
    if (front == rear) return 0;
    if (onRampEnd(car.centreX, car.centreY, car.centreZ)) return 0;
    const int rampZ = front ? car.frontZ : car.rearZ;
    const int otherZ = front ? car.rearZ : car.frontZ;
    return otherZ > rampZ && otherZ > car.level * kUnitsPerCell ? 1 : 0;
}

} // namespace

int CTrainFleet::IsCarOnRampTop(int slot, int carIndex) const {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return 0;
    const TrainCarRecord& car = cars[Idx(slot)][std::size_t(carIndex)];
    // Only a ramp's pieces can put an end of the car on a ramp.
    auto rampPiece = [](int piece) { return piece == kRampLower || piece == kRampUpper; };
    if (!rampPiece(car.frontSubtype) && !rampPiece(car.rearSubtype)) return 0;
    return RampTopOffset(grid, car);
}

int CTrainFleet::GetCarTrackPiece(int slot, int carIndex, int end) const {
    if (slot < 0 || slot >= kTrainSlots || carIndex < 0 || carIndex >= CarCount(slot)) return -1;
    const TrainCarRecord& car = cars[Idx(slot)][std::size_t(carIndex)];
    const int x = end == 0 ? car.frontX : end == 2 ? car.rearX : car.centreX;
    const int y = end == 0 ? car.frontY : end == 2 ? car.rearY : car.centreY;
    const int z = end == 0 ? car.frontZ : end == 2 ? car.rearZ : car.centreZ;
    const int cx = FloorDiv(x), cy = FloorDiv(y), cl = FloorDiv(z);
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnGrid(cx, cy, cl)) return -1;
    // The continuation cells of the slope piece are the slope's track.
    SlopePiece slope;
    if (FindSlopePiece(*grid, cx, cy, cl, slope)) return kRampLower;
    const CellRecord* c = grid->CellAt(cl, cx, cy);
    return c->category == CategoryTrack ? c->subtype : -1;
}
