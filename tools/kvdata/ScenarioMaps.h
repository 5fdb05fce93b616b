#pragma once
// The maps of the built-in scenarios: for each row of the scenario table the
// names that fit it, the land's shape and what stands on it. The land is a
// function of the corner (0 to 256 both ways); the structures are placed on
// the shaped land through the world grid's own writers, from a fixed seed,
// so a map is the same on every build.
#include "core/ScenarioTable.h"
#include "world/WorldGrid.h"

#include <array>
#include <cstdint>

class CWorldGrid;

namespace kvdata {


struct ScenarioMap {
    const char* cityName;
    const char* companyName;
    const char* comment;
    // The height of corner (x, y), 0 to 48; the sea lies below 8.
    int (*height)(int x, int y);
    // Places the map's structures on the land already shaped.
    void (*build)(CWorldGrid& grid);
    // The day of the first month on which its event object comes, 1 to 25.
    int16_t eventDay;
};

// One map for each scenario row, in row order.
const std::array<ScenarioMap, kScenarioCount>& ScenarioMaps();

} // namespace kvdata
