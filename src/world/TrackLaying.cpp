// Laying and removing track: the laying table, the continuations at a track
// end, the dragged run with its conversions, pillars and bridges, the piece
// writer and checker, removal and the occupancy tests.
#include "world/TrackLaying.h"

#include "core/SingletonTable.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/GridNeighbours.h"
#include "world/Land.h"
#include "world/StationShape.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"
#include "world/TrackNeighbours.h"
#include "world/TrackShapes.h"
#include "world/TypeClassification.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLevels = CWorldGrid::kLevels;
// A piece whose cells reach beyond this coordinate is not laid.
constexpr int kLastLayingCell = 254;
// Pillars stand under the first elevated straight and every fifth after it.
constexpr int kPillarSpacing = 5;
// Straights over water in a row that make a bridge: five at the end of the
// run, six when another piece follows.
constexpr int kBridgeAtRunEnd = 5;
constexpr int kBridgeBeforePiece = 6;
constexpr int kSlopeCells = track::kSlopePieceCells;
constexpr int kHighestSlopePiece = track::kHighestSlopePiece;
// The length the placement check is asked with for track.
constexpr int kTrackCheckLength = 5;
// RemoveAtCursor takes up to this many pieces sharing the cell.
constexpr int kRemovalTries = 3;

// The pieces, with headings in 64ths of a turn and offsets in cells.
constexpr LayingPieceRecord kLayingPieces[] = {
    {32, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {0, 0}}}, {{{1, 0}, {-1, 0}}}},
    {37, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {0, 0}}}, {{{0, -1}, {0, 1}}}},
    {8, {{16, 56, -1, -1}}, {{24, 48, -1, -1}}, {{{0, 0}, {-1, 1}}}, {{{1, -1}, {-2, 1}}}},
    {13, {{0, 24, -1, -1}}, {{56, 32, -1, -1}}, {{{0, 0}, {1, -1}}}, {{{-1, 1}, {1, -2}}}},
    {14, {{32, 8, -1, -1}}, {{40, 0, -1, -1}}, {{{0, 0}, {1, 1}}}, {{{-1, -1}, {1, 2}}}},
    {19, {{16, 40, -1, -1}}, {{8, 48, -1, -1}}, {{{0, 0}, {-1, -1}}}, {{{1, 1}, {-2, -1}}}},
    {20, {{48, 24, -1, -1}}, {{56, 16, -1, -1}}, {{{0, 0}, {1, -1}}}, {{{-1, 1}, {2, -1}}}},
    {25, {{32, 56, -1, -1}}, {{24, 0, -1, -1}}, {{{0, 0}, {-1, 1}}}, {{{1, -1}, {-1, 2}}}},
    {26, {{0, 40, -1, -1}}, {{8, 32, -1, -1}}, {{{0, 0}, {-1, -1}}}, {{{1, 1}, {-1, -2}}}},
    {31, {{48, 8, -1, -1}}, {{40, 16, -1, -1}}, {{{0, 0}, {1, 1}}}, {{{-1, -1}, {2, 1}}}},
    {33, {{24, 56, -1, -1}}, {{24, 56, -1, -1}}, {{{0, 0}, {0, 1}}}, {{{0, -1}, {0, 1}}}},
    {35, {{24, 56, -1, -1}}, {{24, 56, -1, -1}}, {{{0, 0}, {-1, 0}}}, {{{1, 0}, {-1, 0}}}},
    {38, {{40, 8, -1, -1}}, {{40, 8, -1, -1}}, {{{0, 0}, {1, 0}}}, {{{-1, 0}, {1, 0}}}},
    {40, {{40, 8, -1, -1}}, {{40, 8, -1, -1}}, {{{0, 0}, {0, 1}}}, {{{0, -1}, {0, 1}}}},
    {43, {{56, 24, -1, -1}}, {{56, 24, -1, -1}}, {{{0, 0}, {0, -1}}}, {{{0, 1}, {0, -1}}}},
    {45, {{56, 24, -1, -1}}, {{56, 24, -1, -1}}, {{{0, 0}, {1, 0}}}, {{{-1, 0}, {1, 0}}}},
    {48, {{8, 40, -1, -1}}, {{8, 40, -1, -1}}, {{{0, 0}, {-1, 0}}}, {{{1, 0}, {-1, 0}}}},
    {50, {{8, 40, -1, -1}}, {{8, 40, -1, -1}}, {{{0, 0}, {0, -1}}}, {{{0, 1}, {0, -1}}}},
    {155, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {-2, 1}}}, {{{3, -1}, {-3, 1}}}},
    {159, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {1, 2}}}, {{{-1, -3}, {1, 3}}}},
    {163, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {-2, -1}}}, {{{3, 1}, {-3, -1}}}},
    {167, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {-1, 2}}}, {{{1, -3}, {-1, 3}}}},
    {171, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {2, 0}}}, {{{-3, 0}, {3, 0}}}},
    {177, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {0, 2}}}, {{{0, -3}, {0, 3}}}},
    {64, {{16, 56, 48, -1}}, {{24, 48, 48, -1}}, {{{0, 0}, {-1, 1}, {-1, 0}}}, {{{1, -1}, {-2, 1}, {-2, 0}}}},
    {67, {{0, 24, 56, -1}}, {{56, 32, 56, -1}}, {{{0, 0}, {1, -1}, {-1, 0}}}, {{{-1, 1}, {1, -2}, {-2, 1}}}},
    {71, {{32, 8, 0, -1}}, {{40, 0, 0, -1}}, {{{0, 0}, {1, 1}, {0, 1}}}, {{{-1, -1}, {1, 2}, {0, 2}}}},
    {74, {{16, 40, 8, -1}}, {{8, 48, 8, -1}}, {{{0, 0}, {-1, -1}, {0, 1}}}, {{{1, 1}, {-2, -1}, {1, 2}}}},
    {78, {{48, 24, 16, -1}}, {{56, 16, 16, -1}}, {{{0, 0}, {1, -1}, {-1, 0}}}, {{{-1, 1}, {2, -1}, {2, 0}}}},
    {81, {{32, 56, 24, -1}}, {{24, 0, 24, -1}}, {{{0, 0}, {-1, 1}, {1, 0}}}, {{{1, -1}, {-1, 2}, {2, -1}}}},
    {85, {{0, 40, 32, -1}}, {{8, 32, 32, -1}}, {{{0, 0}, {-1, -1}, {0, -1}}}, {{{1, 1}, {-1, -2}, {0, -2}}}},
    {88, {{48, 8, 40, -1}}, {{40, 16, 40, -1}}, {{{0, 0}, {1, 1}, {0, -1}}}, {{{-1, -1}, {2, 1}, {-1, -2}}}},
    {92, {{16, 56, 24, -1}}, {{24, 48, 24, -1}}, {{{0, 0}, {-1, 1}, {0, -1}}}, {{{1, -1}, {-2, 1}, {1, -2}}}},
    {96, {{0, 24, 32, -1}}, {{56, 32, 32, -1}}, {{{0, 0}, {1, -1}, {0, -1}}}, {{{-1, 1}, {1, -2}, {0, -2}}}},
    {99, {{32, 8, 40, -1}}, {{40, 0, 40, -1}}, {{{0, 0}, {1, 1}, {-1, 0}}}, {{{-1, -1}, {1, 2}, {-2, -1}}}},
    {103, {{16, 40, 48, -1}}, {{8, 48, 48, -1}}, {{{0, 0}, {-1, -1}, {-1, 0}}}, {{{1, 1}, {-2, -1}, {-2, 0}}}},
    {106, {{48, 24, 56, -1}}, {{56, 16, 56, -1}}, {{{0, 0}, {1, -1}, {0, 1}}}, {{{-1, 1}, {2, -1}, {-1, 2}}}},
    {110, {{32, 56, 0, -1}}, {{24, 0, 0, -1}}, {{{0, 0}, {-1, 1}, {0, 1}}}, {{{1, -1}, {-1, 2}, {0, 2}}}},
    {113, {{0, 40, 8, -1}}, {{8, 32, 8, -1}}, {{{0, 0}, {-1, -1}, {1, 0}}}, {{{1, 1}, {-1, -2}, {2, 1}}}},
    {117, {{48, 8, 16, -1}}, {{40, 16, 16, -1}}, {{{0, 0}, {1, 1}, {1, 0}}}, {{{-1, -1}, {2, 1}, {2, 0}}}},
    {123, {{16, 48, 24, 56}}, {{16, 48, 24, 56}}, {{{0, 0}, {-1, 0}, {0, -1}, {-1, 1}}},
        {{{2, 0}, {-2, 0}, {1, -2}, {-1, 2}}}},
    {127, {{32, 0, 24, 56}}, {{32, 0, 24, 56}}, {{{0, 0}, {0, 1}, {1, 0}, {-1, 1}}},
        {{{0, -2}, {0, 2}, {2, -1}, {-2, 1}}}},
    {131, {{32, 0, 40, 8}}, {{32, 0, 40, 8}}, {{{0, 0}, {0, 1}, {-1, 1}, {1, 1}}},
        {{{0, -2}, {0, 2}, {-2, -1}, {2, 1}}}},
    {135, {{48, 16, 40, 8}}, {{48, 16, 40, 8}}, {{{0, 0}, {1, 0}, {0, -1}, {1, 1}}},
        {{{-2, 0}, {2, 0}, {-1, -2}, {1, 2}}}},
    {139, {{48, 16, 56, 24}}, {{48, 16, 56, 24}}, {{{0, 0}, {1, 0}, {0, 1}, {1, -1}}},
        {{{-2, 0}, {2, 0}, {-1, 2}, {1, -2}}}},
    {143, {{0, 32, 56, 24}}, {{0, 32, 56, 24}}, {{{0, 0}, {0, -1}, {-1, 0}, {1, -1}}},
        {{{0, 2}, {0, -2}, {-2, 1}, {2, -1}}}},
    {147, {{0, 32, 8, 40}}, {{0, 32, 8, 40}}, {{{0, 0}, {0, -1}, {1, 0}, {-1, -1}}},
        {{{0, 2}, {0, -2}, {2, 1}, {-2, -1}}}},
    {151, {{16, 48, 8, 40}}, {{16, 48, 8, 40}}, {{{0, 0}, {-1, 0}, {0, 1}, {-1, -1}}},
        {{{2, 0}, {-2, 0}, {1, 2}, {-1, -2}}}},
    {183, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {1, 2}}}, {{{-1, -3}, {1, 3}}}},
    {187, {{48, 16, -1, -1}}, {{48, 16, -1, -1}}, {{{0, 0}, {2, -1}}}, {{{-3, 1}, {3, -1}}}},
    {191, {{0, 32, -1, -1}}, {{0, 32, -1, -1}}, {{{0, 0}, {-1, -2}}}, {{{1, 3}, {-1, -3}}}},
    {195, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {-2, 1}}}, {{{3, -1}, {-3, 1}}}},
    {199, {{32, 0, -1, -1}}, {{32, 0, -1, -1}}, {{{0, 0}, {-1, 2}}}, {{{1, -3}, {-1, 3}}}},
    {203, {{16, 48, -1, -1}}, {{16, 48, -1, -1}}, {{{0, 0}, {-2, -1}}}, {{{3, 1}, {-3, -1}}}},
    {207, {{0, 32, -1, -1}}, {{0, 32, -1, -1}}, {{{0, 0}, {1, -2}}}, {{{-1, 3}, {1, -3}}}},
    {211, {{48, 16, -1, -1}}, {{48, 16, -1, -1}}, {{{0, 0}, {2, 1}}}, {{{-3, -1}, {3, 1}}}},
    {-1, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {}, {}},
};

struct SharedHeading {
    int subtype;
    int heading;
};
constexpr SharedHeading kSharedCellHeadings[] = {{33, 56}, {34, 24}, {35, 56}, {36, 24}, {38, 8}, {39, 40}, {40, 8},
    {41, 40}, {43, 24}, {44, 56}, {45, 24}, {46, 56}, {48, 40}, {49, 8}, {50, 40}, {51, 8}, {10, 24}, {11, 56},
    {16, 40}, {17, 8}, {22, 56}, {23, 24}, {28, 8}, {29, 40}, {66, 24}, {69, 56}, {70, 24}, {73, 40}, {76, 8}, {77, 40},
    {80, 56}, {83, 24}, {84, 56}, {87, 8}, {90, 40}, {91, 8}, {94, 24}, {95, 56}, {98, 56}, {102, 8}, {101, 40},
    {105, 8}, {109, 24}, {108, 56}, {112, 24}, {116, 40}, {115, 8}, {119, 40}, {125, 56}, {126, 24}, {130, 56},
    {129, 24}, {134, 40}, {133, 8}, {137, 40}, {138, 8}, {145, 56}, {146, 24}, {142, 56}, {141, 24}, {149, 40},
    {150, 8}, {154, 40}, {153, 8}};
static_assert(std::size(kSharedCellHeadings) == 64);

// The pieces that may replace a straight whose both sides hold track: the
// piece, its anchor from the straight's cell, the offset from the anchor to
// the cell after it and the heading of the run there.
struct Replacement {
    int subtype;
    TrackPieceOffset at;
    TrackPieceOffset next;
    int heading;
};
constexpr Replacement kReplacementsAlongX[] = {{64, {0, 0}, {1, -1}, 24}, {78, {0, 0}, {-1, 1}, 56},
    {103, {0, 0}, {1, 1}, 8}, {117, {0, 0}, {-1, -1}, 40}, {187, {2, -1}, {1, 0}, 16}, {195, {-2, 1}, {-1, 0}, 48},
    {203, {-2, -1}, {-1, 0}, 48}, {211, {2, 1}, {1, 0}, 16}, {155, {0, 0}, {3, -1}, 16}, {163, {0, 0}, {3, 1}, 16},
    {171, {0, 0}, {1, -1}, 16}, {123, {0, 0}, {1, -1}, 24}, {151, {0, 0}, {0, -1}, 40}, {135, {0, 0}, {-1, -1}, 40},
    {139, {0, 0}, {0, -1}, 24}};
constexpr Replacement kReplacementsAlongY[] = {{71, {0, 0}, {-1, -1}, 40}, {85, {0, 0}, {1, 1}, 8},
    {96, {0, 0}, {-1, 1}, 56}, {110, {0, 0}, {1, -1}, 24}, {183, {1, 2}, {0, 1}, 0}, {191, {-1, -2}, {0, -1}, 32},
    {199, {-1, 2}, {0, 1}, 0}, {207, {1, -2}, {0, -1}, 32}, {159, {0, 0}, {-1, -3}, 32}, {167, {0, 0}, {1, -3}, 32},
    {177, {0, 0}, {-1, -3}, 32}, {127, {0, 0}, {1, -1}, 24}, {131, {0, 0}, {-1, -1}, 40}, {143, {0, 0}, {1, 0}, 24},
    {147, {0, 0}, {-1, 0}, 40}};

// The single-slip points, whose diverging ends are tested on their own.
constexpr int kFirstSinglePoints = 123;
constexpr int kLastSinglePoints = 154;
// The curves a run turns with, in the order they are tried.
constexpr int kCurves[] = {8, 13, 14, 19, 20, 25, 26, 31};
// The half-cell diagonals a run continues with on a diagonal heading.
constexpr int kHalfDiagonals[] = {33, 35, 38, 40, 43, 45, 48, 50};

// One cell step of a heading (a multiple of 8).
TrackPieceOffset HeadingStep(int heading) {
    static constexpr TrackPieceOffset kSteps[8] = {
        {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    return kSteps[std::size_t((heading & 63) / 8)];
}
bool IsAxisHeading(int heading) { return (heading & 15) == 0; }


bool IsStraightAlongX(int subtype) { return subtype == track::kStraightX || subtype == track::kStraightXHalfTurn; }
bool IsStraightAlongY(int subtype) { return subtype == track::kStraightY || subtype == track::kStraightYHalfTurn; }
bool IsCrossingPiece(int subtype) { return subtype >= track::kCrossing && subtype <= track::kLastCrossing; }
bool IsDiagonalCrossing(int subtype) { return subtype >= track::kDiagonalCrossingA && subtype <= track::kLastCrossing; }
bool IsPointsFamilyPiece(int subtype) {
    return (subtype >= 64 && subtype <= 119) || (subtype >= 123 && subtype <= 214);
}
// Pieces the run makes itself, which the piece check lets pass. A tunnel
// stands on the sloped cell of its portal, which the placement check refuses
// to any track at the ground; the conversion has tested its land and its
// cell instead.
bool PassesPieceCheck(int subtype) {
    return subtype == 3 || subtype == track::kLevelCrossing || subtype == track::kCrossing ||
        subtype == track::kPillar || subtype == track::kPillarFoot || subtype == track::kTunnel;
}

// The kind of the path a piece offers at a heading: the cell corner its
// diagonal or curve end runs in (0 for a straight path), -1 without a path.
// A multi-cell piece answers with the first of its parts that has a path
// there.
int PathKind(int subtype, int heading) {
    const TrackPieceParts* parts = FindTrackPieceParts(subtype);
    const int count = parts ? parts->count : 1;
    for (int i = 0; i < count; ++i) {
        const int path = FindPathForHeading(parts ? TrackPiecePartSubtype(subtype, i) : subtype, heading);
        if (path >= 0) return int(TrackShapeTable[path].cornerMask);
    }
    return -1;
}

// The pieces of a track cell: byte 1, then bytes 6 and 7.
int CellPieces(const CellRecord& cell, int out[3]) {
    if (cell.category != CategoryTrack) return 0;
    int n = 0;
    out[n++] = cell.subtype;
    if (cell.extraPiece1 != CellRecord::kNoExtraPiece) out[n++] = cell.extraPiece1;
    if (cell.extraPiece2 != CellRecord::kNoExtraPiece) out[n++] = cell.extraPiece2;
    return n;
}

// The multi-cell piece a part subtype belongs to, and the part's index.
const TrackPieceParts* FindPieceOfPart(int subtype, int& part) {
    for (const TrackPieceParts& p : TrackPiecePartsTable())
        for (int i = 0; i < p.count; ++i)
            if (TrackPiecePartSubtype(p.mainSubtype, i) == subtype) {
                part = i;
                return &p;
            }
    return nullptr;
}

// Every cell of the piece a cell's subtype belongs to (the slope piece on
// both its levels).
struct PieceCell {
    int x, y, level;
};
int PieceCells(const CWorldGrid& grid, int subtype, int x, int y, int level, PieceCell out[8]) {
    int n = 0;
    if (subtype == kTrackSlopePiece) {
        const int direction = grid.CellAt(level, x, y)->direction;
        for (int k = 0; k < kSlopeCells; ++k)
            for (int l = level; l <= level + 1 && l < kLevels; ++l)
                out[n++] = {(direction & 1) ? x - k : x, (direction & 1) ? y : y - k, l};
        return n;
    }
    int part = 0;
    if (const TrackPieceParts* p = FindPieceOfPart(subtype, part)) {
        const TrackPieceOffset own = p->offsets[std::size_t(part)];
        for (int i = 0; i < p->count; ++i) {
            const TrackPieceOffset o = p->offsets[std::size_t(i)];
            out[n++] = {x - own.dx + o.dx, y - own.dy + o.dy, level};
        }
        return n;
    }
    out[n++] = {x, y, level};
    return n;
}

// Whether two pieces, each found from one of its cells, cover the same cells.
bool SameFootprint(const CWorldGrid& grid, int a, int ax, int ay, int b, int bx, int by, int level) {
    PieceCell first[8], second[8];
    const int n = PieceCells(grid, a, ax, ay, level, first);
    if (PieceCells(grid, b, bx, by, level, second) != n) return false;
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int k = 0; k < n && !found; ++k) found = first[i].x == second[k].x && first[i].y == second[k].y;
        if (!found) return false;
    }
    return true;
}

// The diagonal crossing a half-cell diagonal anchored at (x, y) makes with a
// half of the other diagonal already covering the same two cells: 59 over
// two cells along y, 61 over two along x, with the crossing's own anchor.
// The subtype, or -1 when the piece crosses no such half.
int DiagonalCrossingFor(const CWorldGrid& grid, int subtype, int x, int y, int level, int* anchorX, int* anchorY) {
    const int half = SharedCellHeading(subtype);
    if (half < 0 || !OnMap(x, y) || !OnLevels(level)) return -1;
    PieceCell cells[8];
    const int n = PieceCells(grid, subtype, x, y, level, cells);
    for (int i = 0; i < n; ++i)
        if (!OnMap(cells[i].x, cells[i].y)) return -1;
    int pieces[3];
    const int count = CellPieces(*grid.CellAt(level, x, y), pieces);
    bool crosses = false;
    for (int i = 0; i < count && !crosses; ++i) {
        const int other = SharedCellHeading(pieces[i]);
        crosses =
            other >= 0 && ((half - other) & 31) == 16 && SameFootprint(grid, subtype, x, y, pieces[i], x, y, level);
    }
    if (!crosses) return -1;
    for (int crossing : {track::kDiagonalCrossingA, track::kDiagonalCrossingB})
        for (int a = 0; a < n; ++a) {
            if (!SameFootprint(grid, subtype, x, y, crossing, cells[a].x, cells[a].y, level)) continue;
            *anchorX = cells[a].x;
            *anchorY = cells[a].y;
            return crossing;
        }
    return -1;
}

int VariantKindOf(int subtype) {
    const CStructureTable* types = SingletonTable.structureTable;
    if (types && types->GetRecord(CategoryTrack, subtype)) return types->GetVariantKind(CategoryTrack, subtype);
    return 0;
}

// Removes the shared-cell pieces of a cell that a crossing (all of them) or
// a points part (those in its half of the cell) replaces.
void RemoveReplacedPieces(CWorldGrid& grid, int part, int x, int y, int level) {
    if (!OnMap(x, y)) return;
    const bool crossing = IsCrossingPiece(part);
    const int half = SharedCellHeading(part);
    int pieces[3];
    const int n = CellPieces(*grid.CellAt(level, x, y), pieces);
    for (int i = 0; i < n; ++i) {
        const int existing = pieces[i];
        if (existing == part || !(TypeFlags(CategoryTrack, existing) & kStructureFlagSharedTrack)) continue;
        // A diagonal crossing takes the halves over its own two cells; the
        // halves by which the lines leave it stay.
        const bool replaced = IsDiagonalCrossing(part) ? SameFootprint(grid, part, x, y, existing, x, y, level)
                                                       : crossing || (half >= 0 && SharedCellHeading(existing) == half);
        if (replaced) (void)RemoveTrackPiece(existing, grid, x, y, level);
    }
}

// A crossing that landed in byte 6 or 7 of a cell moves into byte 1.
void LiftCrossing(CWorldGrid& grid, int part, int x, int y, int level) {
    if (!OnMap(x, y)) return;
    CellRecord& c = *grid.CellAt(level, x, y);
    if (c.category != CategoryTrack) return;
    if (c.extraPiece1 == part)
        std::swap(c.extraPiece1, c.subtype);
    else if (c.extraPiece2 == part)
        std::swap(c.extraPiece2, c.subtype);
}

void PutPiecePart(CWorldGrid& grid, int part, int direction, int x, int y, int level) {
    if (!OnMap(x, y)) return;
    (void)grid.PutObject(CategoryTrack, part, direction, x, y, level, 0, 0); // track is never refused
    if (IsPointsTrackType(part))
        GameTrackNeighbours().PointsPartAdded(x, y, level, part); // the run counted the free records
    if (IsCrossingPiece(part)) LiftCrossing(grid, part, x, y, level);
}

// The number of points parts a piece brings.
int PointsParts(int subtype) {
    const TrackPieceParts* p = FindTrackPieceParts(subtype);
    if (!p) return IsPointsTrackType(subtype) ? 1 : 0;
    int n = 0;
    for (int i = 0; i < p->count; ++i) n += IsPointsTrackType(TrackPiecePartSubtype(subtype, i)) ? 1 : 0;
    return n;
}

// The slope piece's own check.
int CheckSlopePiece(CWorldGrid& grid, int direction, int x, int y, int level) {
    if (level > kHighestSlopePiece) return 0;
    const int result =
        CBuildTool::CheckPlacement(grid, CategoryTrack, kTrackSlopePiece, 0, x, y, level, kTrackCheckLength);
    if (result == kPlacementRefused) return 0;
    const GridTrackCellContext world(grid);
    for (int k = 0; k < kSlopeCells; ++k) {
        const int cx = (direction & 1) ? x - k : x;
        const int cy = (direction & 1) ? y : y - k;
        if (!OnMap(cx, cy)) return 0;
        for (int l = level; l <= level + 1; ++l) {
            const int relation = world.LevelRelation(cx, cy, l);
            if (relation == 0 || relation == 1) return 0;
            if (result == kPlacementClearFirst && IsLevelInStructure2(grid, cx, cy, l, 0)) return 0;
        }
    }
    return 1;
}

// --- the run ---

// The rectangle between the run's start and the cursor.
struct RunArea {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The curve that turns from heading h to h - 8 (side 0) or h + 8 (side 1);
// on a diagonal heading it must continue the previous piece's path kind.
int ChooseCurve(int heading, int side, int previous) {
    const int exit = (heading + (side ? 8 : -8)) & 63;
    for (int curve : kCurves) {
        const LayingPieceRecord* r = FindLayingPiece(curve);
        const int e = LayingEntryIndex(*r, heading);
        if (e < 0 || r->exits[std::size_t(e)] != exit) continue;
        if (!IsAxisHeading(heading) && previous >= 0 && PathKind(curve, heading) != PathKind(previous, heading))
            continue;
        return curve;
    }
    return -1;
}

// The piece that continues the run at a heading after the previous piece.
int ChooseContinuation(int heading, int previous) {
    if (IsAxisHeading(heading)) return (heading == 16 || heading == 48) ? track::kStraightX : track::kStraightY;
    const int kind = previous >= 0 ? PathKind(previous, heading) : -1;
    if (previous >= 0 && kind < 0) return -1;
    // A diagonal line is made of alternating halves: the piece just laid
    // does not follow itself.
    for (int diagonal : kHalfDiagonals) {
        const LayingPieceRecord* r = FindLayingPiece(diagonal);
        if (diagonal == previous || LayingEntryIndex(*r, heading) < 0) continue;
        if (previous < 0 || PathKind(diagonal, heading) == kind) return diagonal;
    }
    return -1;
}

// Whether every cell of a piece anchored at (x, y) lies in the area.
bool PieceInside(int subtype, int x, int y, const RunArea& area) {
    const TrackPieceParts* p = FindTrackPieceParts(subtype);
    if (!p) return area.Contains(x, y);
    for (int i = 0; i < p->count; ++i)
        if (!area.Contains(x + p->offsets[std::size_t(i)].dx, y + p->offsets[std::size_t(i)].dy)) return false;
    return true;
}

// The side (0 or 1) toward the cursor of a turn from the heading; -1 when
// the cursor lies straight ahead.
int CursorSide(int heading, int rx, int ry) {
    const TrackPieceOffset left = HeadingStep((heading - 8) & 63);
    const TrackPieceOffset ahead = HeadingStep(heading);
    // The across component of the turn toward h - 8.
    const int ax = left.dx - ahead.dx, ay = left.dy - ahead.dy;
    const int dot = rx * ax + ry * ay;
    if (dot == 0) return -1;
    return dot > 0 ? 0 : 1;
}

// Whether the run should turn now: the cursor lies at least a cell across
// the run's axis and within two cells ahead along it.
bool WantsTurn(int heading, int rx, int ry) {
    const TrackPieceOffset s = HeadingStep(heading);
    if (IsAxisHeading(heading)) {
        const int along = rx * s.dx + ry * s.dy;
        const int across = std::abs(s.dx != 0 ? ry : rx);
        return across >= 1 && along <= 2;
    }
    // On a diagonal: turn back onto the axis once one coordinate is nearly
    // reached and the other still lies ahead.
    const int ax = rx * s.dx, ay = ry * s.dy;
    return (ax <= 2 && ay > ax + 1) || (ay <= 2 && ax > ay + 1);
}

// Whether a run that left its axis with a curve and runs on the diagonal
// turns again, onto the other axis: the cursor lies at least a cell across
// the axis it came along and within two cells ahead along it.
bool WantsTurnOffDiagonal(int axisHeading, int rx, int ry) {
    const TrackPieceOffset s = HeadingStep(axisHeading);
    const int along = rx * s.dx + ry * s.dy;
    const int across = std::abs(s.dx != 0 ? ry : rx);
    return across >= 1 && along <= 2;
}

// The side (0 or 1) of the turn from a diagonal heading onto the other axis,
// toward the cursor's side of the axis the run came along; -1 when neither
// side leads there.
int SideOffDiagonal(int heading, int axisHeading, int rx, int ry) {
    const TrackPieceOffset s = HeadingStep(axisHeading);
    const int across = s.dx != 0 ? ry : rx;
    if (across == 0) return -1;
    const int toward = s.dx != 0 ? (across > 0 ? 0 : 32) : (across > 0 ? 16 : 48);
    for (int side = 0; side < 2; ++side)
        if (((heading + (side ? 8 : -8)) & 63) == toward) return side;
    return -1;
}

// The side of a turn from a diagonal heading back onto the axis the cursor
// still lies along.
int DiagonalTurnSide(int heading, int rx, int ry) {
    const TrackPieceOffset s = HeadingStep(heading);
    const bool towardY = rx * s.dx <= ry * s.dy;
    for (int side = 0; side < 2; ++side) {
        const TrackPieceOffset e = HeadingStep((heading + (side ? 8 : -8)) & 63);
        if (towardY ? (e.dx == 0) : (e.dy == 0)) return side;
    }
    return 0;
}

// The travel direction 0..3 (+y, +x, -y, -x) of a step.
int StepDirection(int dx, int dy) {
    if (std::abs(dx) >= std::abs(dy)) return dx >= 0 ? 1 : 3;
    return dy >= 0 ? 0 : 2;
}


// The direction of a tunnel piece the run enters travelling in a
// direction: the side the land is entered from, which at the mouth the run
// leaves by (the hillside falling back to the track along the run) is the
// open side ahead, so that its portal faces out of the hill there too.
int TunnelDirection(int x, int y, int level, int travel) {
    const CLand* land = SingletonTable.land;
    const bool leaving = land && SlopeTileFacing(*land, x, y, travel & 3, kHeightsPerLevel * level) == 1;
    return leaving ? (travel + 2) & 3 : travel;
}

// Converts a piece by what its cell holds; false blocks it.
bool ConvertPiece(CWorldGrid& grid, TrackRunPiece& piece, int index, const TrackRunPiece* previous) {
    const int x = piece.x, y = piece.y, level = piece.level;
    if (!OnMap(x, y) || x > kLastLayingCell || y > kLastLayingCell) return false;
    const CellRecord& cell = *grid.CellAt(level, x, y);
    const int subtype = piece.subtype;
    const int owner = grid.GetCellCategory(level, x, y);
    if (cell.category == CategoryTrack) {
        if (IsCrossingPiece(cell.subtype)) return false;
        const bool crossesX = IsStraightAlongX(subtype) && IsStraightAlongY(cell.subtype);
        const bool crossesY = IsStraightAlongY(subtype) && IsStraightAlongX(cell.subtype);
        if (crossesX || crossesY) {
            piece.subtype = track::kCrossing;
            piece.heading = 0;
            return true;
        }
        int ax = x, ay = y;
        if (const int crossing = DiagonalCrossingFor(grid, subtype, x, y, level, &ax, &ay); crossing >= 0) {
            if (ax > kLastLayingCell || ay > kLastLayingCell) return false;
            piece.subtype = std::int16_t(crossing);
            piece.x = std::int16_t(ax);
            piece.y = std::int16_t(ay);
        }
        return true;
    }
    if (owner == CategoryRoad && cell.category == CategoryRoad && cell.subtype == kRoadStraight &&
        IsRoadCrossableTrack(subtype)) {
        // Only a road across the straight is cut by it; a straight laid along
        // a road would take the road's length.
        const bool alongX = IsStraightAlongX(subtype);
        const int acrossRoad = alongX ? 0 : 1;
        if (cell.direction != acrossRoad) return false;
        piece.subtype = track::kLevelCrossing;
        piece.heading = std::uint8_t(alongX ? 1 : 0);
        return true;
    }
    const GridTrackCellContext world(grid);
    const int relation = world.LevelRelation(x, y, level);
    if (relation == 0 || relation == 1) {
        if (!IsRoadCrossableTrack(subtype) || index == 0 || !previous || owner != CategoryEmpty) return false;
        const int direction = StepDirection(x - previous->x, y - previous->y);
        const CLand* land = SingletonTable.land;
        if (!land || !TunnelPortalFits(*land, x, y, level, direction)) return false;
        piece.subtype = track::kTunnel;
        piece.heading = std::uint8_t(TunnelDirection(x, y, level, direction));
        return true;
    }
    return true;
}

// Whether a piece's cell lies over water for a bridge: empty or a ski slope
// over land under water or at the shore.
bool OverWater(const CWorldGrid& grid, const TrackRunPiece& piece) {
    if (!IsRoadCrossableTrack(piece.subtype)) return false;
    const int owner = grid.GetCellCategory(piece.level, piece.x, piece.y);
    return (owner == CategoryEmpty || owner == CategorySkiSlope) && IsWetCell(piece.x, piece.y);
}

// Turns each long enough row of straights over water into a bridge.
void MakeBridges(CWorldGrid& grid, BuildToolState& tool) {
    if (tool.runStartLevel <= kSeaLevel) return;
    const int n = tool.runPieceCount;
    int i = 0;
    while (i < n) {
        if (!OverWater(grid, tool.runPieces[std::size_t(i)])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && OverWater(grid, tool.runPieces[std::size_t(j)])) ++j;
        const int count = j - i;
        if (count >= (j == n ? kBridgeAtRunEnd : kBridgeBeforePiece)) {
            for (int k = i; k < j; ++k) {
                TrackRunPiece& p = tool.runPieces[std::size_t(k)];
                const int h = p.heading; // heading / 16
                p.bridge = 1;
                p.pillar = 0;
                if (k == i) {
                    p.subtype = track::kBridgeEnd;
                    p.heading = std::uint8_t((h + 2) % 4);
                } else if (k == j - 1) {
                    p.subtype = track::kBridgeEnd;
                } else {
                    p.subtype = track::kBridgeMiddle;
                }
            }
        }
        i = j;
    }
}

// The pieces in the cell after a piece must offer the same path kind at the
// run's heading.
bool FitsNeighbour(const CWorldGrid& grid, int subtype, int x, int y, int level, int heading) {
    if (!OnMap(x, y)) return true;
    const CellRecord& next = *grid.CellAt(level, x, y);
    int pieces[3];
    const int n = CellPieces(next, pieces);
    const int kind = PathKind(subtype, heading);
    for (int i = 0; i < n; ++i) {
        if (!(TypeFlags(CategoryTrack, pieces[i]) & kStructureFlagSharedTrack)) continue;
        const int other = PathKind(pieces[i], heading);
        if (other >= 0 && kind >= 0 && other != kind) return false;
    }
    return true;
}

// The shared pieces in the cells the diverging ends of single-slip points
// lead into must continue them.
bool DivergingEndsFit(const CWorldGrid& grid, int subtype, int x, int y, int level) {
    const LayingPieceRecord* r = FindLayingPiece(subtype);
    if (!r) return true;
    for (std::size_t e = 2; e < r->entries.size(); ++e) {
        if (r->entries[e] < 0) continue;
        const int cx = x - r->anchor[e].dx + r->next[e].dx, cy = y - r->anchor[e].dy + r->next[e].dy;
        if (!FitsNeighbour(grid, subtype, cx, cy, level, r->exits[e])) return false;
    }
    return true;
}

// Lays out the run from its start toward the cursor. A half piece that will
// cross a diagonal already there takes the run one cell further, so that a
// crossing made at the pointer is left by the run's own track.
void LayOutRun(const CWorldGrid& grid, BuildToolState& tool, int cursorX, int cursorY) {
    const RunArea area{std::min(tool.runStartX, cursorX), std::min(tool.runStartY, cursorY),
        std::max(tool.runStartX, cursorX), std::max(tool.runStartY, cursorY)};
    const int dx = cursorX - tool.runStartX, dy = cursorY - tool.runStartY;
    const TrackCandidate* chosen = tool.selectedCandidate >= 0 && tool.selectedCandidate < kTrackCandidates
        ? &tool.candidates[std::size_t(tool.selectedCandidate)]
        : nullptr;
    int heading = 0;
    if (tool.runPieceCount >= 2) {
        heading = tool.runHeading;
    } else if (tool.startHeading >= 0) {
        heading = tool.startHeading;
    } else if (std::abs(dx) > std::abs(dy)) {
        heading = dx >= 0 ? 16 : 48;
    } else {
        heading = dy >= 0 ? 0 : 32;
    }
    tool.runHeading = heading;

    int x = tool.runStartX, y = tool.runStartY;
    const int level = tool.runStartLevel;
    int previous = tool.chosenPiece;
    int count = 0;
    // The axis the run last ran along; -1 for a run that started on a
    // diagonal and has not met an axis yet.
    int axisHeading = -1;
    while (count < BuildToolState::kRunPieces) {
        int subtype = -1;
        int ax = x, ay = y, nx = x, ny = y, exit = heading;
        if (IsAxisHeading(heading)) axisHeading = heading;
        if (count == 0 && chosen && chosen->subtype >= 0) {
            subtype = chosen->subtype;
            ax = chosen->x;
            ay = chosen->y;
            nx = ax + chosen->dx;
            ny = ay + chosen->dy;
            exit = chosen->heading;
        } else {
            const int rx = cursorX - x, ry = cursorY - y;
            // A run that curved off its axis finishes the turn onto the
            // other axis by the same rule it began it with; one laid along a
            // diagonal from its start leaves it where the cursor lies off
            // the diagonal.
            const bool offAxis = !IsAxisHeading(heading) && axisHeading >= 0;
            if (offAxis ? WantsTurnOffDiagonal(axisHeading, rx, ry) : WantsTurn(heading, rx, ry)) {
                const int side = IsAxisHeading(heading) ? CursorSide(heading, rx, ry)
                    : offAxis                           ? SideOffDiagonal(heading, axisHeading, rx, ry)
                                                        : DiagonalTurnSide(heading, rx, ry);
                if (side >= 0) {
                    const int curve = ChooseCurve(heading, side, previous);
                    if (curve >= 0) {
                        const LayingPieceRecord& r = *FindLayingPiece(curve);
                        const std::size_t e = std::size_t(LayingEntryIndex(r, heading));
                        if (PieceInside(curve, x + r.anchor[e].dx, y + r.anchor[e].dy, area)) subtype = curve;
                    }
                }
            }
            if (subtype < 0) subtype = ChooseContinuation(heading, previous);
            if (subtype < 0) break;
            const LayingPieceRecord& r = *FindLayingPiece(subtype);
            const int e = LayingEntryIndex(r, heading);
            if (e < 0) break;
            ax = x + r.anchor[std::size_t(e)].dx;
            ay = y + r.anchor[std::size_t(e)].dy;
            nx = x + r.next[std::size_t(e)].dx;
            ny = y + r.next[std::size_t(e)].dy;
            exit = r.exits[std::size_t(e)];
        }
        if (!OnMap(ax, ay)) break;
        TrackRunPiece& piece = tool.runPieces[std::size_t(count)];
        piece = TrackRunPiece{};
        piece.x = std::int16_t(ax);
        piece.y = std::int16_t(ay);
        piece.level = std::int16_t(level);
        piece.subtype = std::int16_t(subtype);
        piece.height = std::int16_t(level - SurfaceLevelAt(ax, ay));
        piece.state = kRunPieceBuildable;
        piece.heading = std::uint8_t((exit & 63) / 16);
        piece.enabled = 1;
        ++count;
        int crossingX = 0, crossingY = 0;
        const bool crossing = DiagonalCrossingFor(grid, subtype, ax, ay, level, &crossingX, &crossingY) >= 0;
        previous = subtype;
        heading = exit;
        x = nx;
        y = ny;
        if (!OnMap(x, y) || !OnLevels(level) || !(area.Contains(x, y) || crossing)) break;
    }
    tool.runPieceCount = count;
}

// Tests, converts and marks the laid-out pieces; the result 5 or 1.
int CheckRun(CWorldGrid& grid, BuildToolState& tool) {
    GridNeighbours& neighbours = GetGridNeighbours();
    int pillarCount = -1; // elevated straights since the last pillar; -1 before the first
    int pointsNeeded = 0;
    for (int i = 0; i < tool.runPieceCount; ++i) {
        TrackRunPiece& piece = tool.runPieces[std::size_t(i)];
        const int heading = piece.heading * 16;
        const int subtype = piece.subtype;
        bool ok = true;
        // The pieces already in the cell after this one must continue it.
        const TrackPieceOffset step = HeadingStep(heading);
        ok = FitsNeighbour(grid, subtype, piece.x + step.dx, piece.y + step.dy, piece.level, heading);
        if (ok && subtype >= kFirstSinglePoints && subtype <= kLastSinglePoints)
            ok = DivergingEndsFit(grid, subtype, piece.x, piece.y, piece.level);
        if (IsRoadCrossableTrack(subtype) && piece.height > 0) {
            if (pillarCount < 0 || pillarCount >= kPillarSpacing - 1) {
                bool blocked = false;
                for (int l = piece.level - 1; l >= SurfaceLevelAt(piece.x, piece.y) && l >= 0; --l)
                    blocked = blocked || IsLevelInStructure2(grid, piece.x, piece.y, l, 0);
                if (!blocked) piece.pillar = 1;
                pillarCount = 0;
            } else {
                ++pillarCount;
            }
        }
        if (ok) ok = ConvertPiece(grid, piece, i, i > 0 ? &tool.runPieces[std::size_t(i - 1)] : nullptr);
        if (!ok) piece.state = kRunPieceBlocked;
        pointsNeeded += PointsParts(piece.subtype);
    }
    MakeBridges(grid, tool);

    const int freeRecords = GameTrackNeighbours().FreePointsRecords();
    int result = kRunPieceBuildable;
    for (int i = 0; i < tool.runPieceCount; ++i) {
        TrackRunPiece& piece = tool.runPieces[std::size_t(i)];
        const int direction = piece.heading;
        if (piece.state == kRunPieceBuildable && !PassesPieceCheck(piece.subtype) &&
            !CheckTrackPiece(grid, piece.subtype, direction, piece.x, piece.y, piece.level))
            piece.state = kRunPieceBlocked;
        if (PointsParts(piece.subtype) > 0 && pointsNeeded > freeRecords) piece.state = kRunPieceBlocked;
        if (piece.state != kRunPieceBuildable) result = kRunPieceBlocked;
        // The piece itself, which the pricing takes by its track code.
        if (piece.state == kRunPieceBuildable && OnMap(piece.x, piece.y))
            GameTrackNeighbours().PriceTrackPiece(piece.subtype, piece.x, piece.y, piece.level);
        // The cells building would clear.
        PieceCell cells[8];
        const int n = PieceCells(grid, piece.subtype, piece.x, piece.y, piece.level, cells);
        for (int k = 0; k < n; ++k) {
            const PieceCell& c = cells[k];
            if (!OnMap(c.x, c.y)) continue;
            const int owner = grid.GetCellCategory(c.level, c.x, c.y);
            if (owner != CategoryEmpty && owner != CategoryTrack) neighbours.AddPendingCell(c.x, c.y, c.level);
        }
        GameToolView().DrawRunPiece(
            piece.subtype, direction, piece.x, piece.y, piece.level, piece.state == kRunPieceBlocked);
    }
    return result;
}

// Starts a run at the cursor (a click in phase 0).
int StartRun(BuildToolState& tool) {
    tool.scratch.fill(-1);
    tool.commitArmed = 1;
    tool.runStartX = tool.cursorX;
    tool.runStartY = tool.cursorY;
    tool.runStartLevel = tool.levelInUse;
    if (FindTrainAtCell(tool.runStartX, tool.runStartY, tool.runStartLevel)) return kRunPieceBlocked;
    tool.runPhase = 1;
    tool.runPieceCount = 0;
    tool.startHeading = -1;
    tool.chosenPiece = -1;
    tool.selectedCandidate = -1;
    const int found = CBuildTool::FindTrackContinuations(std::span<TrackCandidate, kTrackCandidates>(tool.candidates),
        tool.runStartX, tool.runStartY, tool.runStartLevel);
    ToolState.candidateCount = std::max(found, 0);
    tool.candidateFlag = found != 0 ? 1 : 0;
    if (found > 0) {
        const TrackCandidate& first = tool.candidates[0];
        tool.cursorX = tool.runStartX = first.x;
        tool.cursorY = tool.runStartY = first.y;
        tool.startHeading = first.heading;
        for (int i = 0; i < found; ++i)
            if (tool.candidates[std::size_t(i)].subtype >= 0) {
                tool.selectedCandidate = i;
                tool.startHeading = tool.candidates[std::size_t(i)].startHeading;
                break;
            }
    } else if (found < 0) {
        // A half piece or a diagonal crossing: the run continues the named
        // piece at its (first) heading.
        const TrackCandidate& named = tool.candidates[0];
        tool.chosenPiece = named.subtype;
        tool.startHeading = named.heading;
    }
    return kRunPieceBuildable;
}

} // namespace

std::span<const LayingPieceRecord> LayingPieceTable() { return kLayingPieces; }

const LayingPieceRecord* FindLayingPiece(int subtype) {
    for (const LayingPieceRecord& r : kLayingPieces) {
        if (r.subtype < 0) break;
        if (r.subtype == subtype) return &r;
    }
    return nullptr;
}

int LayingEntryIndex(const LayingPieceRecord& record, int heading) {
    for (std::size_t e = 0; e < record.entries.size(); ++e)
        if (record.entries[e] >= 0 && record.entries[e] == (heading & 63)) return int(e);
    return -1;
}

int SharedCellHeading(int subtype) {
    for (const SharedHeading& s : kSharedCellHeadings)
        if (s.subtype == subtype) return s.heading;
    return -1;
}

// --- continuations ---

int CBuildTool::FindTrackContinuations(std::span<TrackCandidate, kTrackCandidates> list, int x, int y, int level) {
    for (TrackCandidate& c : list) c = TrackCandidate{};
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return 0;
    const auto holdsTrackOrStation = [&](int cx, int cy) {
        const int owner = grid->GetCellCategory(level, cx, cy);
        return owner == CategoryTrack || owner == CategoryStation;
    };
    const auto propose = [&](int cx, int cy, int heading) {
        if (!OnMap(cx, cy)) return 0;
        list[0] = {cx, cy, level, 0, 0, heading, heading, -1};
        return 1;
    };

    // A station: the cell beyond the nearer platform end.
    if (grid->GetCellCategory(level, x, y) == CategoryStation) {
        int direction = 0;
        if (GameTrackNeighbours().PlatformPositionAt(x, y, level, direction) < 0) return 0;
        int ax = x, ay = y, al = level;
        const CellRecord* c = const_cast<CWorldGrid*>(grid)->ResolveCell(ax, ay, al);
        if (c->category == CategoryContinuation && ax >= 0)
            (void)const_cast<CWorldGrid*>(grid)->ResolveCell(ax, ay, al);
        const int platform = ax >= 0 ? GameTrackNeighbours().StationPlatformLength(ax, ay, al) : -1;
        if (platform < 0) return -1;
        const int length = platform == kLongPlatform ? kLongPlatform : kShortPlatform;
        int cx = x, cy = y, heading = 0;
        if ((direction & 1) == 0) {
            const bool east = ax - x < x - (ax - length + 1);
            cx = east ? ax + 1 : ax - length;
            heading = east ? 16 : 48;
        } else {
            const bool north = ay - y < y - (ay - length + 1);
            cy = north ? ay + 1 : ay - length;
            heading = north ? 0 : 32;
        }
        return propose(cx, cy, heading) ? 1 : -1;
    }

    const CellRecord& cell = *grid->CellAt(level, x, y);
    if (cell.category != CategoryTrack) return 0;
    const int subtype = cell.subtype;

    // A straight: a free end, else the pieces that may replace it.
    if (IsStraightAlongX(subtype) || IsStraightAlongY(subtype)) {
        const bool alongX = IsStraightAlongX(subtype);
        const int lx = alongX ? x - 1 : x, ly = alongX ? y : y - 1;
        const int ux = alongX ? x + 1 : x, uy = alongX ? y : y + 1;
        if (OnMap(lx, ly) && !holdsTrackOrStation(lx, ly)) return propose(lx, ly, alongX ? 48 : 32);
        if (!OnMap(ux, uy)) return 0;
        if (!holdsTrackOrStation(ux, uy)) return propose(ux, uy, alongX ? 16 : 0);
        int n = 0;
        for (const Replacement& r : alongX ? std::span<const Replacement>(kReplacementsAlongX)
                                           : std::span<const Replacement>(kReplacementsAlongY)) {
            const LayingPieceRecord* piece = FindLayingPiece(r.subtype);
            int start = -1;
            for (std::size_t e = 0; piece && e < piece->entries.size(); ++e)
                if (piece->entries[e] >= 0 && piece->exits[e] == r.heading) {
                    start = piece->entries[e];
                    break;
                }
            list[std::size_t(n++)] = {
                x + r.at.dx, y + r.at.dy, level, r.next.dx, r.next.dy, r.heading, start, r.subtype};
        }
        return n;
    }

    // A half piece or a diagonal crossing: the run continues it.
    if (subtype == track::kDiagonalCrossingA || subtype == track::kDiagonalCrossingB) {
        int a = 0, b = 0;
        if (!GetCrossingHeadings(subtype, &a, &b)) return 0;
        list[0] = {x, y, level, 0, 0, a, a, subtype};
        list[1] = {x, y, level, 0, 0, b, b, subtype};
        return -2;
    }
    if (const int half = SharedCellHeading(subtype); half >= 0) {
        list[0] = {x, y, level, 0, 0, half, half, subtype};
        return -1;
    }

    // A curve, points, slip or crossing piece at its anchor: the cell beyond
    // its straight end, away from its other parts.
    const LayingPieceRecord* record = FindLayingPiece(subtype);
    const TrackPieceParts* parts = FindTrackPieceParts(subtype);
    if (record && parts && ((subtype >= 8 && subtype <= 31) || (subtype >= 64 && subtype <= 211))) {
        const TrackPieceOffset axis = HeadingStep(record->entries[0]);
        int sum = 0;
        for (int i = 1; i < parts->count; ++i)
            sum += axis.dx != 0 ? parts->offsets[std::size_t(i)].dx : parts->offsets[std::size_t(i)].dy;
        const int sign = sum > 0 ? -1 : sum < 0 ? 1 : -(axis.dx + axis.dy);
        const int cx = x + (axis.dx != 0 ? sign : 0), cy = y + (axis.dy != 0 ? sign : 0);
        const int heading = axis.dx != 0 ? (sign > 0 ? 16 : 48) : (sign > 0 ? 0 : 32);
        return propose(cx, cy, heading);
    }
    return 0;
}

// --- the track tool ---

int CBuildTool::LayTrack(CWorldGrid& grid, const TrackToolInput& input) {
    BuildToolState& tool = grid.tool;
    const int click = input.click;
    SetToolCursor(grid, input.cell);
    if (tool.runPhase == 0) {
        if (!click) {
            DrawPreview(grid, 1, 1, 0);
            return kRunPieceBlocked;
        }
        if (StartRun(tool) != kRunPieceBuildable) return kRunPieceBlocked;
    } else if (click && tool.commitArmed) {
        // The second click builds the run as it was last shown, when nothing
        // in it was blocked.
        if (tool.runResult == kRunPieceBuildable && tool.runPieceCount > 0) {
            CommitTrackRun(grid);
            return kRunPieceBuildable;
        }
    }

    // The step click steps through the proposals on the start cell (and
    // disarms the commit), and arms the commit elsewhere.
    if (tool.runPhase == 1 && tool.selectedCandidate >= 0 && input.stepClick) {
        if (tool.cursorX == tool.runStartX && tool.cursorY == tool.runStartY) {
            const int count = std::max(ToolState.candidateCount, 1);
            int next = tool.selectedCandidate;
            for (int k = 0; k < count; ++k) {
                next = (next + 1) % count;
                if (tool.candidates[std::size_t(next)].subtype >= 0) break;
            }
            tool.selectedCandidate = next;
            tool.startHeading = tool.candidates[std::size_t(next)].startHeading;
            tool.commitArmed = 0;
        } else {
            tool.commitArmed = 1;
        }
    }

    LayOutRun(grid, tool, tool.cursorX, tool.cursorY);
    tool.runResult = CheckRun(grid, tool);
    return tool.runResult;
}

void CommitTrackRun(CWorldGrid& grid) {
    BuildToolState& tool = grid.tool;
    const CLand* land = SingletonTable.land;
    for (int i = 0; i < tool.runPieceCount; ++i) {
        const TrackRunPiece& piece = tool.runPieces[std::size_t(i)];
        if (!piece.enabled) continue;
        if (piece.subtype == track::kTunnel &&
            !(land && TunnelPortalFits(*land, piece.x, piece.y, piece.level, piece.heading))) {
            GameTrackNeighbours().TunnelPortalRefused();
            break;
        }
        BuildTrackPiece(grid, piece.subtype, piece.heading, piece.x, piece.y, piece.level);
        if (piece.pillar) {
            const int ground = SurfaceLevelAt(piece.x, piece.y);
            (void)grid.PutObject(CategoryTrack, track::kPillarFoot, 0, piece.x, piece.y, ground, 0, 0);
            for (int l = ground + 1; l < piece.level; ++l)
                (void)grid.PutObject(CategoryTrack, track::kPillar, 0, piece.x, piece.y, l, 0, 0);
        }
    }
    tool.runPhase = 0;
    tool.runPieceCount = 0;
}

// --- writing and checking one piece ---

void BuildTrackPiece(CWorldGrid& grid, int subtype, int direction, int x, int y, int level) {
    if (!OnLevels(level)) return;
    const int kind = VariantKindOf(subtype);
    if (kind == 0 || kind == 1)
        direction = 0;
    else if (kind == 2)
        direction &= 1;
    const TrackPieceParts* parts = FindTrackPieceParts(subtype);
    if (!parts) {
        if (IsCrossingPiece(subtype) || IsPointsFamilyPiece(subtype)) RemoveReplacedPieces(grid, subtype, x, y, level);
        PutPiecePart(grid, subtype, direction, x, y, level);
        return;
    }
    const bool replaces = IsCrossingPiece(subtype) || IsPointsFamilyPiece(subtype);
    for (int i = 0; replaces && i < parts->count; ++i) {
        const TrackPieceOffset o = parts->offsets[std::size_t(i)];
        RemoveReplacedPieces(grid, TrackPiecePartSubtype(subtype, i), x + o.dx, y + o.dy, level);
    }
    for (int i = 0; i < parts->count; ++i) {
        const TrackPieceOffset o = parts->offsets[std::size_t(i)];
        PutPiecePart(grid, TrackPiecePartSubtype(subtype, i), direction, x + o.dx, y + o.dy, level);
    }
}

int CheckTrackPiece(CWorldGrid& grid, int subtype, int direction, int x, int y, int level) {
    if (!OnLevels(level)) return 0;
    if (subtype == kTrackSlopePiece) return CheckSlopePiece(grid, direction, x, y, level);
    const TrackPieceParts* parts = FindTrackPieceParts(subtype);
    if (!parts) {
        if (!OnMap(x, y)) return 0;
        const int result = CBuildTool::CheckPlacement(grid, CategoryTrack, subtype, 0, x, y, level, kTrackCheckLength);
        if (result == kPlacementRefused) return 0;
        if (result == kPlacementClearFirst && IsLevelInStructure2(grid, x, y, level, 0)) return 0;
        return 1;
    }
    const GridTrackCellContext world(grid);
    bool failed = false;
    for (int i = 0; i < parts->count && !failed; ++i) {
        const int cx = x + parts->offsets[std::size_t(i)].dx, cy = y + parts->offsets[std::size_t(i)].dy;
        if (!OnMap(cx, cy)) return 0;
        const int part = TrackPiecePartSubtype(subtype, i);
        const int result = CBuildTool::CheckPlacement(grid, CategoryTrack, part, 0, cx, cy, level, kTrackCheckLength);
        const int relation = world.LevelRelation(cx, cy, level);
        failed = result == kPlacementRefused ||
            (result == kPlacementClearFirst && IsLevelInStructure2(grid, cx, cy, level, 0)) ||
            (relation == 1 && !IsRoadCrossableTrack(part)) || relation == 0;
    }
    if (!failed) return 1;
    return IsPointsFamilyPiece(subtype) && CanPlaceTrackGroup(world, subtype, x, y, level) ? 1 : 0;
}

// --- removal ---

void RemoveTrackPieceFromCell(CWorldGrid& grid, int x, int y, int level, int subtype) {
    if (!OnMap(x, y) || !OnLevels(level)) return;
    CellRecord& c = *grid.CellAt(level, x, y);
    if (c.category != CategoryTrack) return;
    constexpr std::uint8_t kNone = CellRecord::kNoExtraPiece;
    if (c.subtype == subtype) {
        if (c.extraPiece1 == kNone) {
            EraseCellRecord(c);
            return;
        }
        c.subtype = c.extraPiece1;
        c.extraPiece1 = c.extraPiece2;
        c.extraPiece2 = kNone;
    } else if (c.extraPiece1 == subtype) {
        c.extraPiece1 = c.extraPiece2;
        c.extraPiece2 = kNone;
    } else if (c.extraPiece2 == subtype) {
        c.extraPiece2 = kNone;
    }
}

int RemoveTrackPiece(int subtype, CWorldGrid& grid, int x, int y, int level) {
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    const CellRecord& cell = *grid.CellAt(level, x, y);
    if (cell.category != CategoryTrack) return 0;
    if (subtype < 0) subtype = cell.subtype;
    int part = 0;
    const TrackPieceParts* parts = FindPieceOfPart(subtype, part);
    if (!parts) {
        (void)grid.ClearObject(x, y, level, 1); // the category removed is known
        return 1;
    }
    const TrackPieceOffset own = parts->offsets[std::size_t(part)];
    const int ax = x - own.dx, ay = y - own.dy;
    for (int i = 0; i < parts->count; ++i) {
        const int cx = ax + parts->offsets[std::size_t(i)].dx, cy = ay + parts->offsets[std::size_t(i)].dy;
        const int piece = TrackPiecePartSubtype(parts->mainSubtype, i);
        RemoveTrackPieceFromCell(grid, cx, cy, level, piece);
        if (OnMap(cx, cy) && IsPointsTrackType(piece)) GameTrackNeighbours().PointsPartRemoved(cx, cy, level, piece);
    }
    return 1;
}

int CBuildTool::RemoveAtCursor(CWorldGrid& grid, int click) {
    UpdateToolCursor(grid);
    BuildToolState& tool = grid.tool;
    int removed = 0;
    const int x = tool.cursorX, y = tool.cursorY, level = tool.levelInUse;
    for (int k = 0; click && k < kRemovalTries; ++k) {
        if (IsTrackOccupied(grid, x, y, level, 1) || !RemoveTrackPiece(-1, grid, x, y, level)) break;
        removed = 1;
        const auto isSupport = [&](int l) {
            const CellRecord& c = *grid.CellAt(l, x, y);
            return c.category == CategoryTrack &&
                (c.subtype == 3 || c.subtype == track::kPillar || c.subtype == track::kPillarFoot);
        };
        for (int l = level - 1; l >= 0 && isSupport(l); --l) (void)grid.ClearObject(x, y, l, 1);
        for (int l = level + 1; l < kLevels && isSupport(l); ++l) (void)grid.ClearObject(x, y, l, 1);
    }
    ToolState.cursorBoxVisible = 1;
    DrawPreview(grid, 1, 1, 0);
    return removed;
}

// --- occupancy ---

namespace {

// The first cell of the track cell's pieces that a car stands on (marks), or
// with near set that a car's end lies in; the train slot + 1, else 0.
int FirstTrainOnPieces(CWorldGrid& grid, int x, int y, int level, int near) {
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    const CellRecord& cell = *grid.CellAt(level, x, y);
    int pieces[3];
    const int n = CellPieces(cell, pieces);
    for (int i = 0; i < n; ++i) {
        PieceCell cells[8];
        const int m = PieceCells(grid, pieces[i], x, y, level, cells);
        for (int k = 0; k < m; ++k) {
            const PieceCell& c = cells[k];
            if (!OnMap(c.x, c.y) || !OnLevels(c.level)) continue;
            const CellRecord& part = *grid.CellAt(c.level, c.x, c.y);
            if (part.category == CategoryTrack && part.marks != 0) return part.marks;
            if (near)
                if (const int train = FindTrainAtCell(c.x, c.y, c.level)) return train;
        }
    }
    return 0;
}

} // namespace

int IsTrackOccupied(CWorldGrid& grid, int x, int y, int level, int near) {
    return FirstTrainOnPieces(grid, x, y, level, near) != 0 ? 1 : 0;
}

int GetTrainOnTrackCell(CWorldGrid& grid, int x, int y, int level) {
    return FirstTrainOnPieces(grid, x, y, level, 1) - 1;
}

int FindTrainAtCell(int x, int y, int level) { return GameTrackNeighbours().TrainAtCell(x, y, level); }
