#pragma once
// The constant per-type table of the economy: for every (structure category,
// subtype) twelve parameter fields and the build cost in yen. Categories run
// 0..57 (45..55 are the track families priced per group, 56 the special
// track pieces by icon class, 57 the stations by kind), 32 subtypes each.
#include <array>
#include <cstdint>

struct CostRecord {
    std::array<int32_t, 12> fields{}; // see the field indexes below
    int64_t cost = 0;                 // build cost, yen
};
static_assert(sizeof(CostRecord) == 56);

inline constexpr int kCostCategoryCount = 58;
inline constexpr int kCostSubtypeCount = 32;
// The track families are priced per group from category 45 (45 + family,
// subtype the group's index); the special track pieces as category 56 by
// icon class.
inline constexpr int kTrackFamilyCostCategory = 45;
inline constexpr int kSpecialTrackCostCategory = 56;

// Field indexes of a record.
enum CostField : int {
    kCostFieldSize = 0,          // size value, summed per block by the tallies
    kCostFieldDemand = 1,        // low byte: demand category 0..20 (other: none)
    kCostFieldBusinessBase = 2,  // business base of a property
    kCostFieldClassWeight0 = 3,  // 3..9: the weights of the seven classes
    kCostFieldMaterial = 10,     // material need
    kCostFieldMaterialHigh = 11, // low byte: material need of categories 19, 20
};

using CostTableData = std::array<std::array<CostRecord, kCostSubtypeCount>, kCostCategoryCount>;
extern const CostTableData CostTable;

// The stations are priced as a whole by this category, their kind (at the
// ground, elevated, underground, depot) as subtype.
inline constexpr int kStationCostCategory = 57;

// The record of (category, subtype); an all-zero record outside the table.
const CostRecord& GetCostRecord(int category, int subtype);
// The build cost of (category, subtype): 0 for category < 1 and outside.
int64_t GetStoredCost(int category, int subtype);
// Single parameter fields (0 outside the table).
int32_t GetCostSizeValue(int category, int subtype);
int32_t GetCostDemandCategory(int category, int subtype); // -1: none
int32_t GetCostBusinessBase(int category, int subtype);
int32_t GetCostClassWeight(int category, int subtype, int cls);
int32_t GetCostMaterialNeed(int category, int subtype);
