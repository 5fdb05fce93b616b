#pragma once
// The vocabulary of track piece codes (the subtypes of category 6): families
// and multi-cell groups, quarter turns, points and their legs, crossings,
// which pieces may share a cell, and the cell tests for laying a group.
// Everything here is a pure mapping over codes except the two cell tests at
// the end, which read the world through a TrackCellContext.
//
// Codes: 1..7, 63, 120..122 single-cell specials; 52..57 level crossings;
// 215..218 slope-hole pieces; 8..51, 58..62, 64..119, 123..214 members of the
// families below; 219..254 are never cell contents (derived path keys).
// -1 means "none" throughout.
#include <array>
#include <cstdint>

#include "world/WorldGrid.h"

namespace track {
// The single-cell straight in its four rotations: along x (direction bit 1)
// and along y, each also turned half a turn. These are the only pieces a road
// may cross and the only ones a train is placed on or leaves the map from.
inline constexpr int kStraightX = 32;
inline constexpr int kStraightY = 37;
inline constexpr int kStraightXHalfTurn = 42;
inline constexpr int kStraightYHalfTurn = 47;
} // namespace track

// The code turned by t quarter turns of the map (t taken modulo 4).
int RotateTypeCode(int code, int t);

// Family and group index of a code; family -1 with index 0 outside the families:
// 0 straight, 1 curve, 2 points curve left, 3 points curve right, 4 crossing,
// 5 single slip, 6 single cross left, 7 single cross right, 8 double cross,
// 9 points group A, 10 points group B.
struct TrackTypeInfo {
    int family = -1;
    int index = 0;
};
TrackTypeInfo GetTrackTypeInfo(int code);
// The lowest code of group `index` of `family` (not necessarily its anchor).
int TrackTypeForKind(int index, int family);

// Cells of the group the code belongs to: 1, 2, 3, 4 or 6.
int GetTrackGroupCellCount(int code);
// Member code -> the anchor of its group; -1 for anchors and non-members.
int GetTrackGroupAnchor(int code);
// The member at the far end of a group (anchors of families 0..4), or the
// code itself for a member that is not an anchor; -1 otherwise.
int GetTrackGroupEnd(int code);
// 1 for the curve anchors 8, 13, 14, 19, 20, 25, 26, 31.
int IsCurveGroupEnd(int code);
int IsMultiCellTrackCode(int code);

// The 40 codes that carry points.
int IsPointsTrackType(int code);
// Code of a points group -> its points code.
int GetPointsGroupCode(int code);
// The straight leg's heading of a points code; 0 for other codes.
int GetPointsStraightHeading(int code);
// Leg 0 (straight) or 1 (diverging) of a points code: the common entry and
// the leg's exit in 1/32 cell, and the leg's heading as the result. A code
// that carries no points answers 0 and leaves the outputs untouched.
int GetPointsLegGeometry(int code, int leg, int* entryX, int* entryY, int* exitX, int* exitY);

// Pieces with two selectable paths chosen by a leg flag.
int IsTrackTypeInSetA(int code);
// 1 for a points code, with the heading of travel at its common entry (the
// heading a train must arrive with for the points to choose its leg); 0 and
// the heading left untouched otherwise.
int IsTrackTypeInSetB(int code, int* entryHeading);
int IsTrackTypeInSetE(int code);
// The single-cell straights (track::kStraightX and its rotations).
int IsRoadCrossableTrack(int code);

// The start and end of path 0 or 1 (the straight or the diverging leg)
// through a points piece, in 1/32 cell of its cell. 1 on success; 0 (outputs
// untouched) for a code without points or a path other than 0 and 1.
int GetPieceCellExtents(int path, int code, int* startX, int* startY, int* endX, int* endY);

// Crossing members 59..62: the headings of the two tracks through it.
int GetCrossingHeadings(int code, int* headingA, int* headingB);
// The member of a crossing (59..62) or slip group (123..154) that a train
// moving with the heading (a multiple of 8) uses; -1 for other codes.
int GetCrossingMemberForHeading(int heading, int code);

// Which pieces may already lie in a cell into which a member of a multi-cell
// group is laid: 148 rows of a key and a 255-terminated list, then key 255.
struct TrackOverlayRow {
    std::uint8_t key;
    std::array<std::uint8_t, 33> codes; // ended by 255
};
extern const TrackOverlayRow TrackOverlayTable[149];
// The first row with the key, or null.
const TrackOverlayRow* FindTrackOverlayRow(int key);

// What the cell tests read of the world: the grid and the land.
class TrackCellContext {
public:
    virtual ~TrackCellContext() = default;
    // The cell itself at (level, x, y), not resolved.
    virtual CellRecord RawCell(int level, int x, int y) const = 0;
    // The category of the cell that owns (level, x, y) (continuations and
    // secondary parts resolved); 0 for an empty cell.
    virtual int OwnerCategory(int level, int x, int y) const = 0;
    // 1 when the level at the column lies inside another structure.
    virtual int IsLevelInStructure(int x, int y, int level) const = 0;
    // The land cell's byte 0 (bits 0 and 1 are tested) and ground level.
    virtual int LandClassByte(int x, int y) const = 0;
    virtual int LandGroundLevel(int x, int y) const = 0;
    // The land's relation of the level to the surface at the cell: 2 no
    // corner above the level, 0 the whole cell above it, 1 the slope reaches
    // into the level above, 3 the slope stays within the level.
    virtual int LevelRelation(int x, int y, int level) const = 0;
};

// 1 when a member with this code may be laid into the cell.
int CanTrackPieceUseCell(const TrackCellContext& world, int level, int x, int y, int code);
// 1 when every cell of the group anchored at (x, y) passes
// CanTrackPieceUseCell; 1 for codes that are not the anchor of a family 2, 3
// or 5..10 group.
int CanPlaceTrackGroup(const TrackCellContext& world, int anchor, int x, int y, int level);
