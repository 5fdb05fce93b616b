// What the company accounts, the map tallies and the station-area
// development read of the property grid.
#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "core/MoneyMath.h"
#include "sim/PropertyGrid.h"
#include "sim/StationDevelopment.h"
#include "world/WorldGrid.h"

int AccountsLinks::QueryCellStructure(int level, int x, int y) { return ::QueryCellStructure(level, x, y); }
int AccountsLinks::IsCellOwned(int level, int x, int y) { return ::IsCellOwned(level, x, y); }

// The category of the structure that owns the cell (0 off the grid).
int AccountsLinks::AnchorCategory(int x, int y, int level) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnPropertyMap(x, y) || level < 0 || level >= CWorldGrid::kLevels) return 0;
    return grid->GetCellCategory(level, x, y);
}

void AccountsLinks::AddToPropertyCell(int x, int y, int32_t income, int32_t costs, int32_t net) {
    AddToPropertyAmounts(x, y, income, costs, net);
}

void AccountsLinks::AddToBusinessTally(int tally, int64_t amount) {
    if (tally < 0 || tally >= kBusinessTallyCount) return;
    int64_t& t = PropertyBusiness.tallies[std::size_t(tally)];
    t = money::SatAdd(t, amount);
}

int64_t AccountsLinks::OwnedPropertyValue() { return GetOwnedPropertyValue(); }
void AccountsLinks::AgePropertyGrid() { ::AgePropertyGrid(); }

int64_t MapTallyWorld::AppraisePropertyCell(int x, int y) { return ::AppraisePropertyCell(x, y); }

// The development lowers the timers of loss-making property and raises those
// of profitable property (yen; 0 for an unregistered cell's net).
std::int64_t PropertyNetValueAt(int x, int y) { return GetPropertyNet(x, y); }
std::int64_t PropertyIncomeAt(int x, int y) { return GetPropertyIncome(x, y); }
std::int64_t PropertyCostsAt(int x, int y) { return GetPropertyCosts(x, y); }
