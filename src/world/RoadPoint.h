#pragma once
// A road cell as the road traffic and the station-area development name it:
// its column and its grid level.
#include <cstdint>

struct RoadPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t level = 0;
    friend bool operator==(const RoadPoint&, const RoadPoint&) = default;
};
