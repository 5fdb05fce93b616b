#pragma once
// The railways of the three test courses, laid with the game's own
// construction tools the way a player lays them: a cursor on the map, a
// click at a track end, a drag and a second click; stations placed with
// the station tool and trains put on the track by the fleet.
#include "world/WorldGrid.h"

namespace kvdata {

// Where the courses' railways lie: the new-game view opens on the map's
// middle, so each course keeps its stations around it.
struct CourseCell {
    int x, y;
};

// A ground station of one line along x whose platform track ends at `east`
// and runs `length` cells west of it, placed with the station tool; false
// when the tool refuses it there.
bool PlaceGroundStation(CWorldGrid& grid, CourseCell east, int length);

// A loop with a station on its north and its south side and a train
// running on it.
void LayLoopCourse(CWorldGrid& grid);
// The loop with a second line through a third station that leaves and
// joins it at points, and two trains running by timetable.
void LayJunctionCourse(CWorldGrid& grid);
// The loop of the hill course: its north line runs east out of the north
// station over the pond (a bridge) before it curves down its east side; its
// south line runs west out of the south station up a slope piece onto a
// terrace a level higher, through the hill on it in a tunnel and down a
// second slope piece, before it curves up its west side.
inline constexpr int kHillCourseEastSide = 160;
inline constexpr int kHillCourseWestSide = 92;
// The anchors of the two slope pieces on the south line (row 140): the
// rising one's top is its west end, three cells west of its anchor; the
// falling one's top is its anchor.
inline constexpr int kHillRiseAnchor = 123;
inline constexpr int kHillFallAnchor = 106;
void LayHillCourse(CWorldGrid& grid);

} // namespace kvdata
