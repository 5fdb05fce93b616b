// The property grid: registration, the business step, appraisal, ageing, the
// two property charges and the footprints and origins of structures.
//
// Yen amounts are formed in 64 bits (income, costs and net of a visit reach
// 5 x 10^9 yen) and saturate rather than wrap; the records' 32-bit amounts
// saturate at the int32 range.
#include "sim/PropertyGrid.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/WholeMapScan.h"
#include "sim/BusinessCycle.h"
#include "sim/CellLists.h"
#include "sim/CompanyAccounts.h"
#include "sim/ConstructionPricing.h"
#include "world/CostTable.h"
#include "sim/GameClock.h"
#include "core/MoneyMath.h"
#include "sim/PassengerPool.h"
#include "world/CellRules.h"
#include "world/ConstructionMap.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <utility>

std::array<PropertyCell, kPropertyCellCount> PropertyGrid{};
PropertyBusinessRecord PropertyBusiness;

namespace {

using money::ClampToInt32;
using money::SatAdd;
using money::SatMul;

constexpr int kTopLevel = CWorldGrid::kLevels - 1;
constexpr int kOldestAge = 10;
constexpr int kStationSearchRange = 10;
constexpr int64_t kStationBonusCap = 10'000;
constexpr int64_t kIncomeCap = 500'000; // units of 10,000 yen per visit
constexpr int kCellsPerVisit = 256;

// Ports and airports keep fixed footprints of their own.
constexpr int kPortFootprintW = 3, kPortFootprintH = 5;
constexpr int kAirportFootprintW = 19, kAirportFootprintH = 26;

// PropertyCellAt returns a reference to this for positions off the map, so it must outlive the
// call.
const PropertyCell kNoPropertyCell{};

// There is no bounds check here: callers either test OnPropertyMap first or take x and y from a
// scan that stays within 0..255.
PropertyCell& CellRef(int x, int y) { return PropertyGrid[PropertyIndex(x, y)]; }

int32_t AddUnits(int32_t a, int64_t b) { return ClampToInt32(int64_t(a) + b); }

// The level the ground structures of a column stand at.
int GroundStructureLevel(int x, int y) { return std::max(GroundLevelAt(x, y), kPropertyLowestLevel); }

bool OnGridLevel(int level) { return level >= 0 && level <= kTopLevel; }

// Only these categories earn in the business step.
bool EarnsBusiness(int category) {
    return (category >= CategoryCondominiums && category <= CategoryMarina) ||
        (category >= CategoryExhibitionHall && category <= CategoryShrines) || category == CategoryAttractions ||
        category == CategoryStationConcourse || category == CategoryCompanyBuildings ||
        category == CategoryUnderConstruction;
}

// The company books one visit's result of an owned property.
void BookOwnedVisit(int x, int y, const PropertyKind& kind, int64_t income, int64_t costs, int64_t net) {
    // The arguments are in units of 10,000 yen, while the accounts and tallies hold yen: a net of
    // -161 units is booked as -1,610,000.
    const int64_t incomeYen = SatMul(income, kPropertyUnitYen);
    const int64_t costsYen = SatMul(costs, kPropertyUnitYen);
    const int64_t netYen = SatMul(net, kPropertyUnitYen);
    AddToBusinessRevenue(incomeYen);
    AddToBusinessExpense(costsYen);
    AddToCash(netYen);
    // The appraisal joins the sum of the pass under way, which StepPropertyBusiness hands on once
    // the scan is back at (0, 0). An owned cell that leaves its visit early adds nothing to it.
    PropertyBusiness.passValueSum = SatAdd(PropertyBusiness.passValueSum, AppraisePropertyCell(x, y));
    auto& tallies = PropertyBusiness.tallies;
    tallies[kTallyPropertyTotal] = SatAdd(tallies[kTallyPropertyTotal], netYen);
    const int tally = BusinessTallyOf(kind.category, kind.subtype);
    if (tally >= 0) tallies[std::size_t(tally)] = SatAdd(tallies[std::size_t(tally)], netYen);
}

// The station bonus of a cell: the value of the nearest station within the
// search range, less with distance.
int64_t StationBonus(int x, int y) {
    // The search takes this as its range, and the value read back afterwards is used as the
    // distance found.
    int limit = kStationSearchRange;
    int sx = x, sy = y, level = 0, average = 0, index = 0;
    const int found = FindNearestStation(limit, sx, sy, level, average, index);
    const int64_t n = limit;
    const int64_t v = found && n < kStationSearchRange ? average : 0;
    // For n below 10 this is negative, so the factor 10 - k equals 20 - n and the bonus falls from
    // the full average at distance 0 to 11/20 of it at 9. An average of 1,000 at distance 4 gives
    // k = -6 and 16 * 1,000 / 10 / 2 = 800.
    const int64_t k = std::min<int64_t>(n - kStationSearchRange, kStationSearchRange);
    return std::min<int64_t>((10 - k) * v / 10 / 2, kStationBonusCap);
}

// One cell of the business step.
void VisitPropertyCell(int x, int y) {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    PropertyCell& cell = CellRef(x, y);
    int level = GroundStructureLevel(x, y);
    // A registered ski slope may stand one level below the column's ground structure level.
    // Without this step down, the query below would find nothing and clear its record.
    if (cell.registered && cell.category == CategorySkiSlope && !QueryCellStructure(level, x, y) &&
        QueryCellStructure(level - 1, x, y))
        level -= 1;

    PropertyKind kind;
    if (!QueryCellStructure(level, x, y, kind)) {
        ClearPropertyCell(x, y);
        return;
    }
    // A new or replaced structure is only registered on this visit and earns from the next one.
    // Registering starts a fresh record, so the amounts of the previous structure are not carried
    // over.
    if (!cell.registered || kind.category != cell.category || kind.subtype != cell.subtype) {
        RegisterPropertyCell(x, y);
        return;
    }
    if (kind.category == CategoryHighRiseBuildings || kind.category == CategorySkyscrapers) {
        const CConstructionMap* sites = SingletonTable.constructionMap;
        // Until its construction stage is reached, a high-rise or skyscraper stays registered but
        // neither earns nor costs anything.
        if (sites && !IsConstructionStageReached(x, y, level, *sites)) return;
    }
    if (!EarnsBusiness(kind.category)) return;

    const int64_t s = StationBonus(x, y);
    const int64_t c = GetCostBusinessBase(kind.category, kind.subtype);
    const int64_t p = SumPassengerPool(x, y, 0, 0);
    // The position within a 12 x 12 block shifts the index by up to 330 in each argument, so
    // neighbouring cells can read different values. The local index then counts for one third and
    // the general index for two thirds.
    const int32_t local = EconomyIndexAt(PlayState.gameTime, (x % 12) * 30, (y % 12) * 30, 0);
    const int64_t g = (int64_t(local) + 2 * int64_t(GetEconomyIndex())) / 3;
    // With c = 100 and g = 20 the upkeep is (100 + 20 * 50 / 100) * 7 = 770. It does not depend on
    // passengers or the station, so a property without either still runs up costs.
    const int64_t upkeep = (c + g * (c / 2) / 100) * 7;
    const int64_t divisor = GameRandom() % 200 + 500;
    // The division comes before the factor 7, so income below the cap moves in steps of 7. With s
    // + p = 600, c = 100 and a divisor of 500 it is 60,000 / 500 * 7 = 840.
    const int64_t income = std::clamp<int64_t>(SatMul(SatAdd(s, p), c) / divisor * 7, 0, kIncomeCap);
    // Continuing with income 840 and upkeep 770, the costs are 462 + 539 = 1,001 and the net is
    // -161: a loss is an ordinary result and is booked like a gain.
    const int64_t costs = income * 55 / 100 + upkeep * 70 / 100;
    const int64_t net = income - costs;

    cell.income = AddUnits(cell.income, income);
    cell.costs = AddUnits(cell.costs, costs);
    cell.net = AddUnits(cell.net, net);
    // Each property keeps its own record, but only an owned one reaches the company's accounts.
    if (IsCellOwned(level, x, y)) BookOwnedVisit(x, y, kind, income, costs, net);
}

// Moves a cell on the map to the cell of the structure that owns it: a
// continuation cell to its anchor, a secondary part (or an anchor that is
// one) to its main part. Cells off the map are not followed.
void ResolveToOwner(int& x, int& y, int level) {
    // The grid is dereferenced unchecked, so callers make sure that it exists and that the
    // position and level are valid. The level comes in by value: only x and y move, and the caller
    // goes on at the level it started with.
    CWorldGrid& grid = *SingletonTable.worldGrid;
    // Two steps are enough for the longest chain, from a continuation cell to its anchor and from
    // there to the main part. The loop leaves early when a step stays in place or would lead off
    // the map.
    for (int step = 0; step < 2; ++step) {
        int nx = x, ny = y, nl = level;
        const CellRecord* cell = grid.ResolveCell(nx, ny, nl);
        if (nl < 0 || !OnPropertyMap(nx, ny) || (nx == x && ny == y)) return;
        x = nx;
        y = ny;
        if (cell->category != CategoryContinuation) return;
    }
}

} // namespace

// ------------------------------------------------------------ kinds

int GetBusinessGroup(int category) {
    // Group 0 is a real group, so callers must compare with -1 and not test for zero.
    // QueryCellStructure also uses this switch as its filter: a category that falls to the default
    // is not ownable unless that function has a case for it.
    switch (category) {
    case CategoryCondominiums: return 3;
    case CategoryGuesthouses:
    case CategoryHotels:
    case CategoryHotSpringInns: return 2;
    case CategoryLowRiseBuildings:
    case CategoryMidRiseBuildings:
    case CategoryHighRiseBuildings:
    case CategoryUnderConstruction: return 4;
    case CategorySkyscrapers: return 5;
    case CategoryConvenienceStores:
    case CategoryFamilyRestaurant:
    case CategoryDepartmentStores: return 1;
    case CategorySportsHalls:
    case CategoryStadiums:
    case CategoryMarina: return 7;
    case CategoryAquarium:
    case CategoryGolfCourses:
    case CategorySkiSlope:
    case CategoryShrines:
    case CategoryAttractions: return 6;
    case CategoryPort:
    case CategoryExhibitionHall:
    case CategoryAirport:
    case CategoryCompanyBuildings: return 9;
    case CategoryTowers: return 8;
    case CategoryFactory:
    case CategoryStationConcourse: return 0;
    default: return -1;
    }
}

int BusinessTallyOf(int category, int subtype) {
    // Tallies are cut differently from the business groups: high-rises share group 4 with the
    // smaller offices but have a tally of their own, and the aquarium counts as sports here
    // although its group is the leisure one. Factories, ports and airports give -1, so their
    // tallies are not filled through this function.
    switch (category) {
    case CategoryCondominiums: return kTallyCondominiums;
    case CategoryGuesthouses:
    case CategoryHotels:
    case CategoryHotSpringInns: return kTallyInns;
    case CategoryLowRiseBuildings:
    case CategoryMidRiseBuildings:
    case CategoryUnderConstruction: return kTallyOffices;
    case CategoryHighRiseBuildings: return kTallyHighRise;
    case CategorySkyscrapers: return kTallySkyscrapers;
    case CategoryConvenienceStores:
    case CategoryFamilyRestaurant:
    case CategoryDepartmentStores: return kTallyShops;
    case CategorySportsHalls:
    case CategoryStadiums:
    case CategoryAquarium:
    case CategoryMarina: return kTallySports;
    case CategoryExhibitionHall: return kTallyExhibition;
    case CategoryTowers: return kTallyTowers;
    case CategoryGolfCourses:
    case CategorySkiSlope:
    case CategoryShrines:
    case CategoryAttractions: return kTallyLeisure;
    case CategoryStationConcourse: return kTallyStationConcourses;
    case CategoryCompanyBuildings: return subtype == 4 ? kTallyCompanyHalls : kTallyCompanyOther;
    default: return -1;
    }
}

int QueryCellStructure(int level, int x, int y, PropertyKind& out) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !OnPropertyMap(x, y) || !OnGridLevel(level)) return 0;
    const CellRecord& cell = *grid->CellAt(level, x, y);
    const int c = cell.category;
    const int shape = CategoryShapeClass(c);
    if (shape < kShapeClassBuilding || shape > kShapeClassFixedTrack) return 0;
    // Continuation cells are refused, so a structure that covers many cells answers only at its
    // anchor and is registered, visited and appraised once.
    if (c == CategoryEmpty || c == CategoryContinuation) return 0;
    int subtype = cell.subtype;
    switch (c) {
    case CategoryPort:
    case CategoryFactory:
        // Of a port or factory made of several parts, only the main part answers; the airport case
        // below does the same through its main building.
        if (IsSecondaryPartCell(cell)) return 0;
        break;
    case CategoryAirport:
        if (cell.subtype != kAirportMainBuilding) return 0;
        break;
    case CategoryMaterialYard:
        // The size code replaces the stored subtype and is derived from the marks; 0 means that
        // the cell is not the one that stands for a yard.
        subtype = MaterialYardSizeClass(cell.marks);
        if (subtype == 0) return 0;
        break;
    default:
        if (GetBusinessGroup(c) == -1) return 0;
        break;
    }
    // Written only on success, so a caller's out keeps its previous contents when the answer is 0.
    out = {c, subtype, cell.direction};
    return 1;
}

int QueryCellStructure(int level, int x, int y) {
    PropertyKind ignored;
    return QueryCellStructure(level, x, y, ignored);
}

int QueryCellStructureInView(int level, int x, int y, PropertyKind& out) {
    // These checks have to come before ResolveToOwner, which uses the world grid without testing
    // it.
    if (!SingletonTable.worldGrid || !OnPropertyMap(x, y) || !OnGridLevel(level)) return 0;
    ResolveToOwner(x, y, level);
    return QueryCellStructure(level, x, y, out);
}

int IsCellOwned(int level, int x, int y, PropertyKind& out) {
    if (!QueryCellStructure(level, x, y, out)) return 0;
    const CWorldGrid& grid = *SingletonTable.worldGrid;
    // The conditional binds last, so this reads as (owned flag or material yard) ? 1 : 0. By now
    // out is filled, so it describes the structure even when the answer is 0.
    return grid.cellFlags.IsOwned(x, y) || out.category == CategoryMaterialYard ? 1 : 0;
}

int IsCellOwned(int level, int x, int y) {
    PropertyKind ignored;
    return IsCellOwned(level, x, y, ignored);
}

int IsCellOwnedInView(int level, int x, int y) {
    if (!SingletonTable.worldGrid || !OnPropertyMap(x, y) || !OnGridLevel(level)) return 0;
    ResolveToOwner(x, y, level);
    return IsCellOwned(level, x, y);
}

// ------------------------------------------------------------ records

void SetPropertyCell(int x, int y, int category, int subtype, int direction, int level, int64_t amount) {
    if (!OnPropertyMap(x, y) || category == CategoryEmpty || category == CategoryContinuation) return;
    PropertyCell& cell = CellRef(x, y);
    // The whole record is replaced, which drops the income, costs and net of whatever was
    // registered before; keptBytes alone is carried across.
    const uint16_t kept = cell.keptBytes;
    cell = PropertyCell{};
    cell.keptBytes = kept;
    cell.age = 1;
    cell.registered = 1;
    cell.category = uint8_t(category);
    cell.subtype = uint8_t(subtype);
    cell.direction = uint8_t(direction);
    cell.level = uint8_t(level);
    // The division drops the part below one unit: 12,345,678 yen is stored as 1,234. A larger
    // amount than the field can hold stops at the int32 limit.
    cell.purchaseValue = ClampToInt32(amount / kPropertyUnitYen);
}

void ClearPropertyCell(int x, int y) {
    if (!OnPropertyMap(x, y)) return;
    PropertyCell& cell = CellRef(x, y);
    const uint16_t kept = cell.keptBytes;
    cell = PropertyCell{};
    cell.keptBytes = kept;
    // An empty cell gets age 1 as well, so a cleared record differs from a fresh grid's, where the
    // age is 0.
    cell.age = 1;
}

void RegisterPropertyCell(int x, int y) {
    if (!OnPropertyMap(x, y)) return;
    const int level = GroundStructureLevel(x, y);
    PropertyKind kind;
    if (!QueryCellStructure(level, x, y, kind)) {
        ClearPropertyCell(x, y);
        return;
    }
    // The purchase value is made up of the price of the land under the structure, in the direction
    // it stands, and the stored build cost of its kind. It is worked out at the moment of
    // registering and not updated afterwards by the business step.
    const int64_t land = CostOfArea(kind.direction, kind.category, kind.subtype, 0, x, y);
    const int64_t amount = SatAdd(land, GetStoredCost(kind.category, kind.subtype));
    SetPropertyCell(x, y, kind.category, kind.subtype, kind.direction, level, amount);
}

void AddToPropertyAmounts(int x, int y, int32_t income, int32_t costs, int32_t net) {
    if (!OnPropertyMap(x, y)) return;
    PropertyCell& cell = CellRef(x, y);
    cell.income = AddUnits(cell.income, income);
    cell.costs = AddUnits(cell.costs, costs);
    cell.net = AddUnits(cell.net, net);
}

const PropertyCell& PropertyCellAt(int x, int y) {
    return OnPropertyMap(x, y) ? PropertyGrid[PropertyIndex(x, y)] : kNoPropertyCell;
}

int64_t GetPropertyIncome(int x, int y) { return int64_t(PropertyCellAt(x, y).income) * kPropertyUnitYen; }
int64_t GetPropertyCosts(int x, int y) { return int64_t(PropertyCellAt(x, y).costs) * kPropertyUnitYen; }
int64_t GetPropertyNet(int x, int y) {
    const PropertyCell& cell = PropertyCellAt(x, y);
    // Unlike income and costs, the net is hidden for an unregistered cell, to which
    // AddToPropertyAmounts may still have added something.
    return cell.registered ? int64_t(cell.net) * kPropertyUnitYen : 0;
}
int64_t GetPropertyProfit(int x, int y) { return GetPropertyIncome(x, y) - GetPropertyCosts(x, y); }
int64_t GetPropertyPurchaseValue(int x, int y) {
    return int64_t(PropertyCellAt(x, y).purchaseValue) * kPropertyUnitYen;
}

// ------------------------------------------------------------ value

int64_t AppraisePropertyCell(int x, int y) {
    if (!OnPropertyMap(x, y)) return 0;
    PropertyCell& cell = CellRef(x, y);
    // The age is a divisor below, so a fresh record's 0 is raised to 1 first. This makes the
    // appraisal write to the grid although it reads like a plain query.
    if (cell.age == 0) cell.age = 1;
    if (!cell.registered) return 0;
    const int64_t area = CostOfArea(cell.direction, cell.category, cell.subtype, 0, x, y);
    // This is 60 % of the land price in units. A price of 10,000,000 yen gives 600.
    int64_t value = area * 60 / 100 / kPropertyUnitYen;
    // Half the purchase value plus ten average years of net: 2,000 bought, a net of 300 and age 4
    // give 1,000 + 75 * 10 = 1,750. With the 600 for land that makes 2,350 units, or 23,500,000
    // yen.
    const int64_t kept = int64_t(cell.purchaseValue) / 2 + int64_t(cell.net) / cell.age * 10;
    // Losses can use up the purchase share but not the land: with a net of -600 at age 4 the sum
    // is 1,000 - 1,500 = -500, which is dropped, and the value stays at 600 units.
    if (kept >= 0) value += kept;
    return SatMul(value, kPropertyUnitYen);
}

namespace {

// The first registered cell at or after index `from`, in grid order;
// kPropertyCellCount when there is none. (Kept out of line: the walk stays
// out of the fuzzer's hooks only as a function of its own.)
[[gnu::noinline]] KV_WHOLE_MAP_SCAN std::size_t NextRegisteredCell(std::size_t from) {
    std::size_t i = from;
    // Most cells are not registered: eight of them are tested at once.
    for (; i + 8 <= kPropertyCellCount; i += 8) {
        const PropertyCell* c = &PropertyGrid[i];
        if ((c[0].registered | c[1].registered | c[2].registered | c[3].registered | c[4].registered | c[5].registered |
                c[6].registered | c[7].registered) != 0)
            break;
    }
    // Pins down the cell within the group of eight that stopped the loop above, and covers the
    // last cells when fewer than eight remain. A start at kPropertyCellCount skips both loops, so
    // callers may pass i + 1 after the last cell.
    for (; i < kPropertyCellCount; ++i)
        if (PropertyGrid[i].registered) return i;
    return kPropertyCellCount;
}

} // namespace

int64_t GetOwnedPropertyValue() {
    int64_t sum = 0;
    // Grid order is x-major, so this visits x first and y within it.
    for (std::size_t i = NextRegisteredCell(0); i < kPropertyCellCount; i = NextRegisteredCell(i + 1)) {
        const int x = int(i / kPropertySide), y = int(i % kPropertySide);
        // Ownership is asked of the map and not of the record, at the column's present ground
        // structure level. The sum also takes in owned kinds that the business step skips.
        if (IsCellOwned(GroundStructureLevel(x, y), x, y)) sum = SatAdd(sum, AppraisePropertyCell(x, y));
    }
    return sum;
}

void AgePropertyGrid() {
    for (std::size_t i = NextRegisteredCell(0); i < kPropertyCellCount; i = NextRegisteredCell(i + 1)) {
        PropertyCell& cell = PropertyGrid[i];
        // Income and costs cover one year and start again, while net runs on because the appraisal
        // averages it over the age.
        cell.income = 0;
        cell.costs = 0;
        int age = cell.age + 1;
        // The tenth comes off from the year in which the age reaches 10, and then every year: a
        // net of 1,000 becomes 900, then 810. As the age no longer grows, this lets old results
        // fade.
        if (age > kOldestAge - 1) {
            age = kOldestAge;
            cell.net = int32_t(int64_t(cell.net) * 9 / 10);
        }
        cell.age = uint8_t(age);
    }
    PropertyBusiness.passValueSum = 0;
    PropertyBusiness.tallies.fill(0);
}

// ------------------------------------------------------------ business step

void StepPropertyBusiness() {
    PropertyBusinessRecord& b = PropertyBusiness;
    // The map has 65,536 cells, so a whole pass takes 256 calls. The position lives in
    // PropertyBusiness between calls.
    for (int i = 0; i < kCellsPerVisit; ++i) {
        VisitPropertyCell(b.x, b.y);
        if (AdvanceMapScan(b.x, b.y)) {
            // A whole pass: the company's property is what it saw.
            SetPropertyValue(b.passValueSum);
            b.passValueSum = 0;
        }
    }
}

void RebuildPropertyGrid() {
    CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid) return;
    for (int x = 0; x < kPropertySide; ++x)
        for (int y = 0; y < kPropertySide; ++y) {
            const int level = GroundStructureLevel(x, y);
            PropertyKind kind;
            if (!QueryCellStructure(level, x, y, kind)) {
                ClearPropertyCell(x, y);
                continue;
            }
            // These kinds are made the company's here because the owned flag decides in
            // IsCellOwned whether their value and results count.
            if (kind.category == CategoryFactory || kind.category == CategoryStationConcourse)
                grid->cellFlags.SetOwned(x, y);
            // A record that is already registered keeps its age and amounts. If its kind no longer
            // matches the map, the next business visit registers it anew.
            if (!CellRef(x, y).registered) RegisterPropertyCell(x, y);
        }
    PropertyBusiness.tallies.fill(0);
}

// ------------------------------------------------------------ charges

int64_t ChargeEightPercentOfValue(int x, int y, int post) {
    // For a value of 1,230,000 yen this runs 123,000, then 9,840,000, then 98,400, which is 8 %.
    // The final / 100 * 100 cuts to whole hundreds.
    const int64_t amount = AppraisePropertyCell(x, y) / 10 * 80 / 100 / 100 * 100;
    if (post == 1) BookAccountExpense(kBusinessExpenses, amount);
    return amount;
}

int64_t ChargeEightyPercentOfValue(int x, int y, int post) {
    // A tenth times 8 is 80 %: 1,230,000 yen gives 984,000. Despite the word charge in the name,
    // posting books the amount as revenue.
    const int64_t amount = AppraisePropertyCell(x, y) / 10 * 8 / 100 * 100;
    if (post == 1) BookAccountRevenue(kBusinessRevenue, amount);
    return amount;
}

// ------------------------------------------------------------ footprints

void GetStructureFootprint(int rotation, int category, int subtype, int& w, int& h) {
    // Set first so that empty cells and unlisted factory or yard subtypes come out as 1 x 1.
    w = h = 1;
    switch (category) {
    case CategoryEmpty:
    case CategoryContinuation: break;
    case CategoryFactory:
        if (subtype == 0)
            w = h = 2;
        else if (subtype == 1)
            w = 5, h = 2;
        else if (subtype == 2)
            w = h = 4;
        break;
    case CategoryMaterialYard:
        // Blocks are square and grow by one with each subtype: the first is 2 x 2, the next 3 x 3.
        if (subtype >= kFirstMaterialBlock && subtype <= kLastMaterialBlock) w = h = subtype - kFirstMaterialBlock + 2;
        break;
    case CategoryPort:
        w = kPortFootprintW;
        h = kPortFootprintH;
        break;
    case CategoryAirport:
        w = kAirportFootprintW;
        h = kAirportFootprintH;
        break;
    default: {
        // Stations and every other category: the structure table.
        const Footprint f = TypeFootprint(category, subtype, 0);
        w = f.width;
        h = f.depth;
        break;
    }
    }
    // The sizes above hold for even rotations; an odd one turns the structure a quarter, so a port
    // of 3 x 5 becomes 5 x 3.
    if (rotation & 1) std::swap(w, h);
}

int GetStructureFootprintWidth(int rotation, int category, int subtype) {
    int w, h;
    GetStructureFootprint(rotation, category, subtype, w, h);
    return w;
}

int GetStructureFootprintHeight(int rotation, int category, int subtype) {
    int w, h;
    GetStructureFootprint(rotation, category, subtype, w, h);
    return h;
}

void GetStructureOrigin(int& x, int& y, int& level) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    // On bad input the caller's position is left as it was, with no sign of failure.
    if (!grid || !OnPropertyMap(x, y) || !OnGridLevel(level)) return;
    ResolveToOwner(x, y, level);
    const CellRecord& owner = *grid->CellAt(level, x, y);
    if (owner.category != CategoryFactory) return;
    // The front of a factory building by size and direction.
    struct FrontStep {
        int subtype, direction, dx, dy;
    };
    // Offsets from the anchor to the front cell: size 1 facing direction 0 moves x by 2. A pair of
    // size and direction that is not listed keeps the anchor itself.
    static constexpr FrontStep kFront[] = {
        {0, 0, 0, 1}, {0, 1, 1, 0}, {1, 3, 0, 2}, {1, 0, 2, 0}, {2, 0, 0, 2}, {2, 1, 2, 0}};
    for (const FrontStep& f : kFront)
        if (f.subtype == owner.subtype && f.direction == owner.direction) {
            x += f.dx;
            y += f.dy;
            return;
        }
}

KV_WHOLE_MAP_SCAN void ResetPropertyGrid() {
    PropertyGrid.fill(PropertyCell{});
    PropertyBusiness = PropertyBusinessRecord{};
    // The passenger pool and the yearly series are cleared along with the grid, so earnings of a
    // new game do not start from the passengers of the last one.
    std::ranges::fill(PassengerPool(), 0);
    std::ranges::fill(YearlyTallySeriesStore(), 0);
}
