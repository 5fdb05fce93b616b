// The per-type economy table: the known costs, the rules the other
// subsystems rely on, and lookups outside the table.
#include "world/CostTable.h"

#include <gtest/gtest.h>

namespace {

TEST(CostTableTest, KnownCosts) {
    const struct {
        int category, subtype;
        int64_t cost;
    } cases[] = {
        {1, 0, 12'000},
        {5, 17, 400'000'000},
        {34, 0, 123'970'000'000},
        {45, 0, 4'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStoredCost(c.category, c.subtype), c.cost) << c.category << "," << c.subtype;
        EXPECT_EQ(CostTable[c.category][c.subtype].cost, c.cost);
    }
}

TEST(CostTableTest, RecordsAreFiftySixBytesAndLookupsOutsideAreEmpty) {
    EXPECT_EQ(sizeof(CostTable), 58u * 32u * 56u);
    const struct { int category, subtype; } outside[] = {{0, 0}, {-1, 0}, {58, 0}, {5, 32}, {5, -1}};
    for (const auto& c : outside) {
        EXPECT_EQ(GetStoredCost(c.category, c.subtype), 0);
        EXPECT_EQ(GetCostSizeValue(c.category, c.subtype), 0);
        EXPECT_EQ(GetCostRecord(c.category, c.subtype).fields, (std::array<int32_t, 12>{}));
    }
    for (int s = 0; s < kCostSubtypeCount; ++s) {
        EXPECT_EQ(CostTable[0][s].cost, 0);
        EXPECT_EQ(CostTable[43][s].cost, 0) << "continuation cells carry nothing";
        EXPECT_EQ(CostTable[43][s].fields, (std::array<int32_t, 12>{}));
    }
}

TEST(CostTableTest, BiggerAndTallerCostsMore) {
    // (category, smaller subtype, bigger subtype)
    const struct {
        int category, small, big;
    } cases[] = {
        {5, 0, 4},   // 1 .. 5 track stations
        {5, 7, 5},   // divider < building
        {5, 19, 17}, // elevated pillar < elevated ground part
        {5, 5, 21},  // country station < its long version
        {13, 2, 0},  // 2x2 < 4x2 apartment block
        {15, 2, 1},  // 4-level < 6-level hotel
        {19, 0, 2},  // 5 < 9 levels
        {20, 0, 2},
        {36, 0, 2},   // small < large factory
        {40, 13, 15}, // 2x2 < 4x4 yard
        {41, 1, 3},   // company buildings small < large
        {45, 0, 1},   // 1-cell < 2-cell straight group
        {25, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_LT(GetStoredCost(c.category, c.small), GetStoredCost(c.category, c.big))
            << c.category << ": " << c.small << " vs " << c.big;
    }
    EXPECT_LT(GetStoredCost(19, 11), GetStoredCost(20, 0)) << "high-rises < super high-rises";
    EXPECT_LT(GetStoredCost(17, 6), GetStoredCost(18, 0)) << "low < middle offices";
    for (int c = 0; c < kCostCategoryCount; ++c)
        for (int s = 0; s < kCostSubtypeCount; ++s) EXPECT_GE(CostTable[c][s].cost, 0) << c << "," << s;
}

TEST(CostTableTest, FieldsReadByTheOtherSubsystems) {
    // Demand categories are 0..20 or none; class weights never negative.
    for (int c = 0; c < kCostCategoryCount; ++c) {
        for (int s = 0; s < kCostSubtypeCount; ++s) {
            const int32_t d = GetCostDemandCategory(c, s);
            EXPECT_TRUE(d == -1 || (d >= 0 && d <= 20));
            for (int k = 0; k < 7; ++k) EXPECT_GE(GetCostClassWeight(c, s, k), 0);
        }
    }
    EXPECT_EQ(GetCostClassWeight(4, 0, -1), 0);
    EXPECT_EQ(GetCostClassWeight(4, 0, 7), 0);
    // High-rises built through sites take their material from field 11's low byte.
    for (int s = 0; s < 12; ++s) {
        EXPECT_GT(GetCostMaterialNeed(19, s), 0) << s;
        EXPECT_GT(GetCostMaterialNeed(20, s), GetCostMaterialNeed(19, s)) << s;
        EXPECT_LE(CostTable[20][s].fields[kCostFieldMaterialHigh], 255);
    }
    EXPECT_EQ(GetCostMaterialNeed(13, 0), CostTable[13][0].fields[kCostFieldMaterial]);
    // Houses weigh on the homes class, factories on industry.
    EXPECT_GT(GetCostClassWeight(11, 0, 6), 0);
    EXPECT_GT(GetCostClassWeight(36, 0, 1), 0);
    EXPECT_GT(GetCostBusinessBase(15, 0), 0);
}

} // namespace

namespace {

// The size value of the types development builds is their passenger cost
// over 10; the class weights follow the class guide.
TEST(CostTableTest, DevelopedTypesTakeTheirPassengerCostAsSize) {
    const struct {
        int category, subtype;
        int32_t size;
    } cases[] = {
        {4, 3, 2},
        {11, 2, 30},
        {13, 1, 259},
        {17, 6, 105},
        {19, 11, 445},
        {20, 9, 2'162},
        {23, 2, 2'325},
        {25, 0, 7'000},
        {35, 4, 1'540},
        {41, 1, 250},
        {41, 4, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCostSizeValue(c.category, c.subtype), c.size) << c.category << "," << c.subtype;
    EXPECT_EQ(GetCostSizeValue(9, 0), 1) << "roads keep their size";
}

TEST(CostTableTest, ClassWeightsFollowTheClassGuide) {
    // (category, subtype, the class it feeds most)
    const struct {
        int category, subtype, cls;
    } cases[] = {
        {4, 0, 0},
        {36, 0, 1},
        {40, 13, 1},
        {41, 1, 2},
        {17, 1, 3},
        {20, 0, 3},
        {24, 0, 4},
        {31, 0, 4},
        {35, 2, 4},
        {21, 0, 5},
        {39, 0, 5},
        {11, 0, 6},
        {13, 0, 6},
    };
    for (const auto& c : cases) {
        int best = 0;
        for (int k = 1; k < 7; ++k)
            if (GetCostClassWeight(c.category, c.subtype, k) > GetCostClassWeight(c.category, c.subtype, best))
                best = k;
        EXPECT_EQ(best, c.cls) << c.category << "," << c.subtype;
    }
}

} // namespace
