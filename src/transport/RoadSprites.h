#pragma once
// The pictures of the road traffic: which frame of a vehicle sprite sheet
// shows a cell entry, and which frames of the signal sheet show a junction's
// post and lamp.
//
// A vehicle sheet is 512 x 512 pixels of 8 x 8 frames of 64 pixels; frame f
// lies at column f % 8, row f / 8. Each frame shows one vehicle at one point
// of one lane of a cell, seen from the screen: the frames of a lane are
// indexed by the screen heading, the turn and the position. Every other
// table (straight pieces, curves, T junctions and crossings in each view
// direction) is looked up in that one lane table, so that the sheets (drawn
// by kvdata from the same lanes, see GetRoadSpritePose) and the lookups
// cannot disagree.
#include "transport/RoadVehicle.h"

#include <cstdint>

struct RoadTrafficCell;

inline constexpr int kRoadSheetSide = 512;
inline constexpr int kRoadFrameSide = 64;
inline constexpr int kRoadFramesPerRow = kRoadSheetSide / kRoadFrameSide;
inline constexpr int kRoadFrameCount = kRoadFramesPerRow * kRoadFramesPerRow;
inline constexpr int kRoadLanePositions = 8;
// The junction signal sheet: 512 x 128, 8 x 2 frames.
inline constexpr int kSignalSheetWidth = 512;
inline constexpr int kSignalSheetHeight = 128;
inline constexpr int kSignalFrameRows = 2;
// A frame is drawn with its left edge at the tile's screen x and its top 19
// rows (at zoom 1) above the tile's screen y: the tile's screen position is
// the top left of its diamond's bounding box, so the cell's corner (0, 0)
// lies at column 25, row 19 of a frame, and the diamond fills the frame's
// lower 45 rows.
inline constexpr int kRoadFrameTop = 19;
inline constexpr int kRoadFrameCornerColumn = 25;

// The frame of a lane: screen heading 0..3, turn 0..2, position 0..7;
// -1 where the lane shows nothing.
[[nodiscard]] int RoadLaneFrame(int screenHeading, int turn, int position);

// The four lookup tables by their terms (each 0..3 unless noted).
[[nodiscard]] int StraightSpriteFrame(int directionTerm, int exitTerm, int position);
[[nodiscard]] int CurveSpriteFrame(int directionTerm, int exitTerm, int position);
// row = heading term + 4 x direction term (0..15).
[[nodiscard]] int JunctionSpriteFrame(int row, int turn, int position);
[[nodiscard]] int CrossingSpriteFrame(int headingTerm, int turn, int position);

// The frame of a cell entry in view direction v; -1 when the entry has
// crossed its cell (or the cell is no road).
[[nodiscard]] int GetRoadSpriteFrame(const RoadTrafficCell& cell, const RoadCellEntry& entry, int view);

// The signal frames of a T junction or crossing in view v: its post, and
// its lamp for the junction phase flag of direction 0. -1 for other pieces.
[[nodiscard]] int SignalPostFrame(const RoadTrafficCell& cell, int view);
[[nodiscard]] int SignalLampFrame(const RoadTrafficCell& cell, int view, std::uint8_t phaseOfDirection0);

// Where the vehicle of a frame stands in its cell (u along x, v along y,
// 0..1) and which way it points (a unit vector in cell axes); used is false
// for a frame no lane shows.
struct RoadSpritePose {
    bool used = false;
    float u = 0.0f;
    float v = 0.0f;
    float dirU = 0.0f;
    float dirV = 0.0f;
};
[[nodiscard]] RoadSpritePose GetRoadSpritePose(int frame);
