#pragma once
// The property grid: every building, facility and business structure on the
// map is registered in a record of a grid parallel to the map (what it is,
// when it was registered, what it cost, what it earned). The business step
// lets each property earn income and incur costs from the passengers and the
// station around it and from the business cycle; the company's own
// properties book their results into the accounts. The yearly closing ages
// the grid and reads the appraised value of what the company owns.
//
// Grids are x-major: the record of cell (x, y) is at x * 256 + y. Amounts in
// the records are in units of 10,000 yen; the functions that answer yen say
// so.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kPropertySide = 256;
inline constexpr std::size_t kPropertyCellCount = std::size_t(kPropertySide) * kPropertySide;
// Amounts of the grids are kept in units of this many yen.
inline constexpr int64_t kPropertyUnitYen = 10'000;
// The lowest level a ground structure stands at.
inline constexpr int kPropertyLowestLevel = 2;

struct PropertyCell {
    uint8_t registered = 0; // 1: a property is registered on this cell
    uint8_t category = 0;   // StructureCategory
    uint8_t subtype = 0;    // for material yards the size code 13, 14 or 15
    uint8_t direction = 0;  // 0..3
    uint8_t level = 0;
    uint8_t age = 0;        // years, 1..10 (0, a fresh grid's, counts as 1)
    uint16_t keptBytes = 0; // bytes 6 and 7: no meaning here, kept as read
    int32_t purchaseValue = 0;
    int32_t income = 0; // this year
    int32_t costs = 0;  // this year
    int32_t net = 0;    // accumulated over the years
};
static_assert(sizeof(PropertyCell) == 24);

inline std::size_t PropertyIndex(int x, int y) { return std::size_t(x) * kPropertySide + std::size_t(y); }
inline bool OnPropertyMap(int x, int y) { return x >= 0 && x < kPropertySide && y >= 0 && y < kPropertySide; }
// Moves a scan over the map one cell on, x first, and back to (0, 0) after
// (255, 255); true when it got back there.
inline bool AdvanceMapScan(int32_t& x, int32_t& y) {
    if (++x < kPropertySide) return false;
    x = 0;
    if (++y < kPropertySide) return false;
    y = 0;
    return true;
}

extern std::array<PropertyCell, kPropertyCellCount> PropertyGrid;

// The business tallies: 17 yearly results by business kind (yen). Entry 0
// is the sum of the property business.
inline constexpr int kBusinessTallyCount = 17;
enum BusinessTally : int {
    kTallyPropertyTotal = 0,
    kTallyFactories = 1,
    kTallyStationConcourses = 2,
    kTallyShops = 3,         // 21-23
    kTallyInns = 4,          // 14-16
    kTallyCondominiums = 5,  // 13
    kTallyOffices = 6,       // 17, 18, 42
    kTallyHighRise = 7,      // 19
    kTallySkyscrapers = 8,   // 20
    kTallyLeisure = 9,       // 31-33, 35
    kTallySports = 10,       // 24-27
    kTallyTowers = 11,       // 30
    kTallyExhibition = 12,   // 29
    kTallyCompanyHalls = 13, // 41 subtype 4
    kTallyPorts = 14,
    kTallyAirports = 15,
    kTallyCompanyOther = 16, // 41 other subtypes
};

// Where the business step stands, the value of the owned properties seen in
// the pass under way, and the tallies.
struct PropertyBusinessRecord {
    int32_t x = 0;
    int32_t y = 0;
    int64_t passValueSum = 0;
    std::array<int64_t, kBusinessTallyCount> tallies{};
    // The bytes of the saved yearly tally block after its 20 entries: no
    // owner reads them; kept as read.
    std::array<uint8_t, 336> yearlyBlockKept{};
};
extern PropertyBusinessRecord PropertyBusiness;

// What a cell holds: category, subtype (a yard's size code) and direction.
struct PropertyKind {
    int category = 0;
    int subtype = 0;
    int direction = 0;
};

// Business group of a category (the kind filter of the finance window); -1
// for a category without business.
[[nodiscard]] int GetBusinessGroup(int category);
// The business tally of a category and subtype; -1 for none.
[[nodiscard]] int BusinessTallyOf(int category, int subtype);

// 1 when the cell itself holds an ownable structure; out takes the cell's
// bytes (a material yard's size code in place of its subtype).
[[nodiscard]] int QueryCellStructure(int level, int x, int y, PropertyKind& out);
[[nodiscard]] int QueryCellStructure(int level, int x, int y);
// The same for the structure that owns the cell (resolved to its anchor
// first); the construction tools use it.
[[nodiscard]] int QueryCellStructureInView(int level, int x, int y, PropertyKind& out);
// 1 when the cell holds an ownable structure that is the company's (the
// column's owned flag, or any material yard).
[[nodiscard]] int IsCellOwned(int level, int x, int y);
[[nodiscard]] int IsCellOwned(int level, int x, int y, PropertyKind& out);
// The same for the structure that owns the cell.
[[nodiscard]] int IsCellOwnedInView(int level, int x, int y);

// Registers a property bought or built for amount yen (nothing for
// categories 0 and 43); clears a cell.
void SetPropertyCell(int x, int y, int category, int subtype, int direction, int level, int64_t amount);
void ClearPropertyCell(int x, int y);
// Registers what stands at the cell's ground level, at the price of its land
// and its build cost, or clears the cell when nothing ownable stands there.
void RegisterPropertyCell(int x, int y);
// Adds to a registered or unregistered cell's amounts (units of 10,000).
void AddToPropertyAmounts(int x, int y, int32_t income, int32_t costs, int32_t net);

// The record of a cell; an empty one off the map.
[[nodiscard]] const PropertyCell& PropertyCellAt(int x, int y);
// Amounts in yen: income, costs, net (0 unless registered), income minus
// costs, purchase value.
[[nodiscard]] int64_t GetPropertyIncome(int x, int y);
[[nodiscard]] int64_t GetPropertyCosts(int x, int y);
[[nodiscard]] int64_t GetPropertyNet(int x, int y);
[[nodiscard]] int64_t GetPropertyProfit(int x, int y);
[[nodiscard]] int64_t GetPropertyPurchaseValue(int x, int y);

// The appraised value of a cell in yen (0 when not registered); books
// nothing.
[[nodiscard]] int64_t AppraisePropertyCell(int x, int y);
// The appraised value of every owned property (the yearly closing).
[[nodiscard]] int64_t GetOwnedPropertyValue();
// The yearly ageing: income and costs to 0, one year older; beyond nine
// years the age stays 10 and the net result loses a tenth. Clears the pass's
// value sum and the tallies.
void AgePropertyGrid();
// One visit of the business step: 256 cells from where it stands.
void StepPropertyBusiness();
// Rebuilds the grid from the map: factories and station concourses become
// the company's, every unregistered ownable structure is registered, other
// cells and the tallies are cleared.
void RebuildPropertyGrid();

// The two property charges of the finance window, on the appraised value v
// of a cell: 8 % as a business expense, 80 % as business revenue, each cut to
// a multiple of 100 and booked only when post is 1.
int64_t ChargeEightPercentOfValue(int x, int y, int post);
int64_t ChargeEightyPercentOfValue(int x, int y, int post);

// A structure's footprint w x h by rotation, category and subtype.
void GetStructureFootprint(int rotation, int category, int subtype, int& w, int& h);
[[nodiscard]] int GetStructureFootprintWidth(int rotation, int category, int subtype);
[[nodiscard]] int GetStructureFootprintHeight(int rotation, int category, int subtype);
// Resolves a cell to its anchor; a factory moves on to a cell of its front.
void GetStructureOrigin(int& x, int& y, int& level);

// The grid, the business state and the tallies back to a fresh game.
void ResetPropertyGrid();

// ------------------------------------------------------------ saved game
//
// Section 7: the property grid, the land prices, the yearly tally series
// block, the passenger pool, the business step's position and value sum, the
// tallies and 32 reserved bytes (written as zero here).
inline constexpr std::size_t kPropertyBlockSize = 1'836'712;
inline constexpr std::size_t kPropertyGridOffset = 0;
inline constexpr std::size_t kLandPriceGridOffset = 1'572'864;
inline constexpr std::size_t kYearlyTallyBlockSize = 496;
inline constexpr std::size_t kPropertyBusinessOffset = 1'836'528;
inline constexpr std::size_t kBusinessTallyOffset = 1'836'544;
inline constexpr std::size_t kPropertyReservedOffset = 1'836'680;

// Writes the whole block (the reserved area zero); 1, or 0 for a wrong size.
[[nodiscard]] int WritePropertySection(std::span<uint8_t> out);
// 1 when a reader would take the block: the exact size, the business step's
// position on the map, and every registered cell a structure type (a yard's
// size code 13..15) with a direction 0..3. The types are those of the
// running world's structure table; without one nothing registered passes.
[[nodiscard]] int CheckPropertySection(std::span<const uint8_t> in);
// Reads a checked block; a block the check refuses gives 0 and changes
// nothing.
[[nodiscard]] int ReadPropertySection(std::span<const uint8_t> in);
