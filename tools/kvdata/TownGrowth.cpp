// The towns grown by the station-area development.
#include "tools/kvdata/TownGrowth.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "world/Brushes.h"
#include "world/CellRules.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace kvdata {

namespace {

constexpr int kStationLength = kShortPlatform;
// How far from a town's centre its station's site is searched, in rings.
constexpr int kSiteReach = 24;
// The ground around the platform kept free: its rows and a cell past each
// end.
constexpr int kSiteRowsEachSide = 1;
// One game frame at the reset speed (a 33 ms frame), and one game hour.
constexpr std::int64_t kFrameMs = 59'400;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kHoursPerDay = 24;
// The passengers arriving at each station every game hour and the class
// mix they bring: farms and homes lead factories, so a ground station's
// district is the farming and housing one.
constexpr std::int32_t kArrivalsPerHour = 400;
constexpr std::array<float, kDevelopmentClasses> kArrivalMix = {0.6f, 0.3f, 0.1f, 0, 0, 0, 0};

// Whether the station with its platform ending at `east` finds flat, dry,
// empty ground under it and around it.
bool SiteIsFree(const CWorldGrid& grid, CourseCell east) {
    if (!OnMap(east.x, east.y)) return false;
    const int level = GroundLevelAt(east.x, east.y);
    for (int y = east.y - kSiteRowsEachSide; y <= east.y + kSiteRowsEachSide; ++y)
        for (int x = east.x - kStationLength; x <= east.x + 1; ++x) {
            if (!OnMap(x, y) || IsWetCell(x, y) || IsSlopedCell(x, y) || GroundLevelAt(x, y) != level) return false;
            if (grid.GetRawCategory(level, x, y) != CategoryEmpty) return false;
        }
    return true;
}

// The station list's index of a station placed on the nearest free site
// to the centre, searched ring by ring, and its platform's east end; -1
// when none was placed.
int PlaceStationNear(CWorldGrid& grid, CStationList& stations, CourseCell centre, CourseCell& site) {
    std::array<bool, kStationRecords> before{};
    for (int i = 0; i < kStationRecords; ++i) before[std::size_t(i)] = stations.Records[i].InUse();
    for (int ring = 0; ring <= kSiteReach; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const CourseCell east{centre.x + dx, centre.y + dy};
                if (!SiteIsFree(grid, east) || !PlaceGroundStation(grid, east, kStationLength)) continue;
                site = east;
                for (int i = 0; i < kStationRecords; ++i)
                    if (stations.Records[i].InUse() && !before[std::size_t(i)]) return i;
                return -1;
            }
    return -1;
}

} // namespace

void TownGrowth::AddTown(CourseCell centre) {
    CourseCell site{};
    if (CStationList* stations = SingletonTable.stationList)
        if (const int station = PlaceStationNear(grid_, *stations, centre, site); station >= 0) {
            stations_.push_back(station);
            sites_.push_back(site);
        }
}

std::vector<CourseCell> TownGrowth::Grow(int days, std::uint32_t seed) {
    CStationList* stations = SingletonTable.stationList;
    if (!stations || stations_.empty()) return {};
    // Both random sources start afresh, so that a map does not depend on
    // the maps written before it.
    SetShuffleSeed(kShuffleInitialSeed);
    SeedRandom(seed);
    const auto development = std::make_unique<CStationDevelopment>();
    CStationDevelopment* const previous = SingletonTable.stationDevelopment;
    SingletonTable.stationDevelopment = development.get();
    // What a new game's start runs.
    development->Reset();
    for (StationDevelopmentRecord& record : development->records) development->ResetStation(record);
    development->ScanMap();
    development->InitFromMap();
    development->ResetTimers();
    for (int hour = 0; hour < days * kHoursPerDay; ++hour) {
        for (int station : stations_) development->AddStationSample(station, kArrivalMix, kArrivalsPerHour);
        for (std::int64_t t = 0; t < kHourMs; t += kFrameMs) development->Advance(kFrameMs);
    }
    // The stations go as the station removal takes them: the grid clears
    // the footprint, frees the station's record and tells the development.
    for (int station : stations_) {
        const StationRecord& record = stations->Records[station];
        (void)grid_.ClearObject(record.AnchorX, record.AnchorY, record.AnchorLevel, 1);
    }
    stations_.clear();
    SingletonTable.stationDevelopment = previous;
    return std::exchange(sites_, {});
}

} // namespace kvdata
