#pragma once
// The towns of the shipped maps grown by the game's own station-area
// development: after the seeded layout, the development rules build on for
// some game days, so that a town looks grown rather than laid out.
#include "tools/kvdata/TestCourses.h"

#include <cstdint>
#include <vector>

class CWorldGrid;

namespace kvdata {

class TownGrowth {
public:
    explicit TownGrowth(CWorldGrid& grid) : grid_(grid) {}

    // Puts a ground station with the station tool on the nearest flat, dry,
    // empty ground to a town's centre, once its streets are laid (a town
    // without such ground nearby is not grown).
    void AddTown(CourseCell centre);
    // Grows the towns for `days` game days: every game hour passengers from
    // farms and homes arrive at each station, which makes its district the
    // farming and housing one, and the development builds around it. Then
    // the stations are removed again; what the development built stays.
    // The random draws start from `seed`, so a map is the same on every
    // build. Gives the east ends of the platforms of the stations removed:
    // their lots are empty again.
    std::vector<CourseCell> Grow(int days, std::uint32_t seed);

private:
    CWorldGrid& grid_;
    std::vector<int> stations_;     // the station list's records
    std::vector<CourseCell> sites_; // their platforms' east ends
};

} // namespace kvdata
