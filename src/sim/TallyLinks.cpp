// What the company accounts, the business cycle and the map tallies read of
// the map tallies and the map-edge lines.
#include "core/SingletonTable.h"
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "world/MapEdgeLinks.h"

// Answers queries from the accounts, the business cycle and the tallies by forwarding each to
// where its figure is held, keeping no state of its own. Building figures are read straight from
// MapTallyResults as they stand at the call. Questions about a map-edge line go two ways: growth
// comes from the line records reached through SingletonTable, everything else from the record
// GetLinkGoal returns.
int64_t AccountsLinks::TrackStationValue() { return MapTallyResults.trackStationValue; }
int64_t AccountsLinks::PortValue() { return MapTallyResults.portValue; }
int64_t AccountsLinks::AirportValue() { return MapTallyResults.airportValue; }
int64_t AccountsLinks::CountTally() { return CountTallyValue(); }
int64_t AccountsLinks::YearlyTallyLatest() { return YearlyTallySeriesStore()[0]; }
void AccountsLinks::RecountFullMap() { RecountAll(); }

int32_t BusinessCycleLinks::AirportCount() { return MapTallyResults.airports; }
int32_t BusinessCycleLinks::CompanyBuildingCount(int subtype) {
    // Subtypes count from 1 while the array starts at 0, so subtype 1 reads element 0 and a
    // subtype equal to the size reads the last; anything outside counts as 0.
    if (subtype < 1 || subtype > int(MapTallyResults.companyBuildings.size())) return 0;
    return MapTallyResults.companyBuildings[std::size_t(subtype - 1)];
}
int32_t BusinessCycleLinks::ParksAndSchoolsCount() { return MapTallyResults.parksAndSchools; }

// The map-edge lines: whether each has grown across the map, and its
// project record.
int AccountsLinks::LinkGoalTaken(int link) { return GetLinkGoal(link).taken; }
int AccountsLinks::LinkFinishedGrowing(int link) {
    const CMapEdgeLinks* links = SingletonTable.mapEdgeLinks;
    // The null and range tests must stay ahead of the lookup: a negative link cast to size_t would
    // become a huge index. Either failing reads as not finished.
    return links && link >= 0 && link < kLinkLines && links->records[std::size_t(link)].progress == kLinkComplete ? 1
                                                                                                                  : 0;
}
int32_t BusinessCycleLinks::LinkGoalState(int link) { return GetLinkGoal(link).state; }
bool MapTallyWorld::LineCompleted(int line) { return GetLinkGoal(line).state == kLinkGoalCompleted; }
int64_t MapTallyWorld::LineValue(int line) { return GetLinkGoal(line).value; }
