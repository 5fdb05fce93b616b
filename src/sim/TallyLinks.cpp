// What the company accounts and the business cycle read of the map tallies.
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"

int64_t AccountsLinks::TrackStationValue() { return MapTallyResults.trackStationValue; }
int64_t AccountsLinks::PortValue() { return MapTallyResults.portValue; }
int64_t AccountsLinks::AirportValue() { return MapTallyResults.airportValue; }
int64_t AccountsLinks::CountTally() { return CountTallyValue(); }
int64_t AccountsLinks::YearlyTallyLatest() { return YearlyTallySeriesStore()[0]; }
void AccountsLinks::RecountFullMap() { RecountAll(); }

int32_t BusinessCycleLinks::AirportCount() { return MapTallyResults.airports; }
int32_t BusinessCycleLinks::CompanyBuildingCount(int subtype) {
    if (subtype < 1 || subtype > int(MapTallyResults.companyBuildings.size())) return 0;
    return MapTallyResults.companyBuildings[std::size_t(subtype - 1)];
}
int32_t BusinessCycleLinks::ParksAndSchoolsCount() { return MapTallyResults.parksAndSchools; }
