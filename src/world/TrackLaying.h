#pragma once
// Laying and removing track: the pieces the track tool can lay with their
// entry and exit headings, the continuations it offers at a track end, the
// run of up to 30 pieces dragged toward the pointer with the crossings,
// level crossings, bridges and tunnels it makes of the cells it passes, the
// piece writer and checker, the removal of track, and the tests that tell
// whether a train stands on a track cell.
//
// Headings are 64 steps a turn: 0 +y, 8 +x +y, 16 +x, 24 +x -y, 32 -y,
// 40 -x -y, 48 -x, 56 -x +y.
#include <array>
#include <span>

#include "world/TrackPieceParts.h"
#include "world/TypeClassification.h"
#include "world/WorldGrid.h"

// Track subtypes the laying knows by name.
namespace track {
inline constexpr int kBridgeEnd = 4;
inline constexpr int kBridgeEndFrame = 5;
inline constexpr int kBridgeMiddle = 6;
inline constexpr int kBridgeMiddleFrame = 7;
inline constexpr int kLevelCrossing = kLevelCrossingRaised;
inline constexpr int kCrossing = 58;
inline constexpr int kDiagonalCrossingA = 59;
inline constexpr int kDiagonalCrossingB = 61;
inline constexpr int kLastCrossing = 62;
inline constexpr int kPillar = 63;
inline constexpr int kPillarFoot = 120;
inline constexpr int kTunnel = 121;
inline constexpr int kTunnelPortal = 122;
// The slope piece covers four cells along its axis on two levels and is not
// laid above level 10.
inline constexpr int kSlopePieceCells = 4;
inline constexpr int kHighestSlopePiece = 10;
} // namespace track

// One piece the tool can lay: up to four entry headings (-1 none), the exit
// heading of each, and by entry the offsets from the entry cell to the
// piece's anchor and to the cell after the piece.
struct LayingPieceRecord {
    int subtype = -1;
    std::array<int, 4> entries{};
    std::array<int, 4> exits{};
    std::array<TrackPieceOffset, 4> anchor{};
    std::array<TrackPieceOffset, 4> next{};
};
// The 56 pieces, then a record of subtype -1.
std::span<const LayingPieceRecord> LayingPieceTable();
// The record of a subtype, or null.
[[nodiscard]] const LayingPieceRecord* FindLayingPiece(int subtype);
// The entry of a record at a heading, or -1.
[[nodiscard]] int LayingEntryIndex(const LayingPieceRecord& record, int heading);

// The diagonal heading of the half cell a shared-cell piece occupies; -1 for
// any other subtype.
[[nodiscard]] int SharedCellHeading(int subtype);


// Writes one piece with all its parts (the shared-cell straights a crossing
// or points piece replaces go first) and the schedule records of its points.
void BuildTrackPiece(CWorldGrid& grid, int subtype, int direction, int x, int y, int level);
// 1 when the piece may be built there, else 0.
[[nodiscard]] int CheckTrackPiece(CWorldGrid& grid, int subtype, int direction, int x, int y, int level);
// Builds the enabled pieces of the run with their pillars and ends the run.
void CommitTrackRun(CWorldGrid& grid);

// Removes a piece (-1: the cell's own) with all its cells and the schedule
// records of its points. 1 when removed, 0 when the cell holds no track.
int RemoveTrackPiece(int subtype, CWorldGrid& grid, int x, int y, int level);
// Takes one piece out of a track cell; the others sharing it move down.
void RemoveTrackPieceFromCell(CWorldGrid& grid, int x, int y, int level, int subtype);

// 1 when a car stands on any cell of any piece of the track cell (near 1:
// also when a car's front or rear lies in one of them).
[[nodiscard]] int IsTrackOccupied(CWorldGrid& grid, int x, int y, int level, int near);
// The slot of the train on the track cell, -1 when none or not track.
[[nodiscard]] int GetTrainOnTrackCell(CWorldGrid& grid, int x, int y, int level);
// 1 + the slot of the first active train with a car's front or rear in the
// cell, else 0.
[[nodiscard]] int FindTrainAtCell(int x, int y, int level);
