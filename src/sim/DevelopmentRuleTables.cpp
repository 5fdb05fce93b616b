/*
 * Supplies the constants that steer development: a rule for each building type and a weighted
 * build list for each district type and score band. The rules are written as compact rows, which
 * BuildRuleTable spreads into a table indexed by category and subtype, after a compile-time check
 * of the rows. A score reaches its list in two steps: ScoreBand turns it into a band, and
 * DevelopmentBuildList looks up the band for the district. The lookups test their indices and
 * answer bad ones with a default entry or an empty list.
 */
#include "sim/DevelopmentRuleTables.h"

#include <initializer_list>

namespace {

// The share flag of class k.
constexpr std::uint8_t C(int k) { return std::uint8_t(1u << k); }
// Stands alone in the rows and is not combined with the flags of C.
constexpr std::uint8_t kAll = kNoShareCheck;

constexpr std::array<std::int8_t, 4> kNone = {-1, -1, -1, -1};
constexpr std::array<std::int8_t, 4> kSides0123 = {0, 1, 2, 3};
constexpr std::array<std::int8_t, 4> kSides0101 = {0, 1, 0, 1};
constexpr std::array<std::int8_t, 4> kSides0303 = {0, 3, 0, 3};
constexpr std::array<std::int8_t, 4> kSides1230 = {1, 2, 3, 0};
constexpr std::array<std::int8_t, 4> kSides2301 = {2, 3, 0, 1};

// A row of the printed table: subtypes first..last share every column but
// the cost; `costs` lists one value per subtype, or one value for all.
struct Row {
    // Together with first and last this gives the table entries the row fills. Rows should not
    // overlap, since a later one overwrites the entries of an earlier one.
    int category;
    int first;
    int last;
    // An initializer_list lets rows with cost lists of different lengths stand in one array.
    std::initializer_list<int> costs;
    int grade;
    int timerFactor;
    int brush;
    // One bit for each class: C(2) | C(3) is 4 + 8 = 12.
    std::uint8_t shareFlags;
    int roadFlag;
    std::array<std::int8_t, 4> facing;
};

// clang-format off
constexpr Row kRuleRows[] = {
    {0, 0, 0, {0}, 0, 0, -1, kAll, 0, kNone},
    {1, 0, 6, {0}, 0, 1, 0, kAll, 0, kNone},
    {2, 0, 8, {0}, 0, 1, 0, kAll, 0, kNone},
    {3, 0, 14, {0}, 0, 1, 0, kAll, 0, kNone},
    {4, 0, 4, {1, 1, 1, 2, 2}, 1, 1, 0, kAll, 0, kNone},
    {5, 0, 9, {0}, 0, 10, -1, kAll, 0, kNone},
    {6, 0, 2, {0}, 0, 10, 1, kAll, 0, kNone},
    {7, 0, 5, {0}, 0, 10, 2, kAll, 0, kNone},
    {8, 0, 5, {0}, 0, 10, 2, kAll, 0, kNone},
    {9, 0, 3, {0}, 0, 10, 2, kAll, 0, kNone},
    {10, 0, 1, {240, 225}, 0, 10, -1, kAll, 0, kNone},
    {11, 0, 3, {8, 18, 30, 12}, 2, 1, 1, C(6), 0, kNone},
    {12, 0, 1, {4, 5}, 2, 2, 1, C(4), 0, kNone},
    {13, 0, 0, {117}, 0, 5, 1, C(6), 0, kSides0123},
    {13, 1, 1, {259}, 0, 6, 1, C(6), 0, kSides0123},
    {13, 2, 2, {82}, 0, 4, 1, C(6), 0, kSides0123},
    {14, 0, 0, {4}, 2, 3, 1, C(4), 0, kNone},
    {14, 1, 1, {5}, 2, 4, 1, C(4), 0, kNone},
    {15, 0, 0, {104}, 4, 4, 2, C(2) | C(3) | C(4), 0, kSides0123},
    {15, 1, 1, {122}, 4, 5, 2, C(2) | C(3) | C(4), 0, kSides0123},
    {15, 2, 2, {87}, 4, 3, 2, C(2) | C(3) | C(4), 0, kSides0123},
    {15, 3, 3, {251}, 4, 6, 2, C(2) | C(3) | C(4), 0, kSides0123},
    {16, 0, 0, {51}, 3, 5, 2, C(3) | C(4), 0, kSides0123},
    {16, 1, 1, {64}, 3, 6, 2, C(3) | C(4), 0, kSides0123},
    {17, 0, 7, {55, 64, 71, 75, 83, 85, 105, 92}, 3, 5, 2, C(2) | C(3), 0, kSides0123},
    {18, 0, 0, {101}, 4, 6, 2, C(3), 0, kSides0123},
    {18, 1, 1, {112}, 4, 6, 2, C(3), 0, kSides2301},
    {18, 2, 3, {124, 130}, 4, 6, 2, C(3), 1, kNone},
    {19, 0, 11, {213, 249, 265, 256, 290, 321, 312, 385, 425, 332, 405, 445}, 5, 7, 3, C(3), 1, kNone},
    {20, 0, 2, {1218, 1524, 1850}, 6, 8, 4, C(3), 1, kSides0101},
    {20, 3, 5, {1635, 1890, 2127}, 6, 8, 4, C(3), 1, kNone},
    {20, 6, 8, {1795, 2083, 2430}, 6, 8, 4, C(3), 1, kSides0303},
    {20, 9, 11, {2162, 2513, 3121}, 6, 8, 4, C(3), 1, kSides0101},
    {21, 0, 1, {280, 150}, 0, 4, 3, C(2) | C(3), 1, kSides0123},
    {22, 0, 0, {211}, 3, 6, 3, C(2) | C(3), 1, kSides1230},
    {23, 0, 0, {1460}, 3, 6, 3, C(2) | C(3) | C(4) | C(5), 0, kSides0123},
    {23, 1, 1, {859}, 3, 5, 3, C(2) | C(3) | C(4) | C(5), 0, kSides0123},
    {23, 2, 2, {2325}, 5, 7, 4, C(2) | C(3) | C(4) | C(5), 0, kSides0123},
    {23, 3, 3, {1892}, 4, 6, 3, C(2) | C(3) | C(4) | C(5), 0, kSides0123},
    {23, 4, 4, {450}, 0, 4, 2, C(2) | C(3), 0, kSides0123},
    {24, 0, 0, {80}, 3, 4, 4, C(4), 0, kSides1230},
    {24, 1, 1, {40}, 3, 3, 3, C(4), 1, kNone},
    {24, 2, 2, {340}, 4, 5, 4, C(4) | C(5), 0, kSides0123},
    {25, 0, 0, {7000}, 6, 8, 5, C(2) | C(3) | C(4) | C(5), 1, kNone},
    {25, 1, 1, {5000}, 5, 7, 4, C(2) | C(3) | C(4) | C(5), 0, kSides0123},
    {26, 0, 0, {800}, 3, 8, 4, C(4) | C(5), 0, kSides0123},
    {27, 0, 0, {232}, 0, 8, 5, C(4), 0, kNone},
    {28, 0, 0, {120}, 0, 10, 5, C(1), 0, kNone},
    {29, 0, 0, {8000}, 4, 8, 3, C(5), 0, kSides0123},
    {30, 0, 1, {456, 169}, 0, 8, 4, C(5), 0, kNone},
    {31, 0, 0, {110}, 4, 8, 3, C(4), 0, kNone},
    {31, 1, 1, {120}, 3, 7, 3, C(4), 0, kNone},
    {32, 0, 0, {88}, 0, 9, 4, C(4), 0, kNone},
    {33, 0, 2, {3000, 2000, 5000}, 3, 5, 2, C(5), 0, kSides0123},
    {34, 0, 0, {2000}, 0, 10, 6, C(2) | C(3), 0, kNone},
    {34, 1, 7, {0}, 0, 10, -1, kAll, 0, kNone},
    {35, 0, 0, {650}, 4, 6, 3, C(2) | C(3) | C(4), 0, kSides0101},
    {35, 1, 1, {100}, 3, 6, 4, C(2) | C(3) | C(4), 0, kSides0123},
    {35, 2, 2, {580}, 5, 7, 5, C(2) | C(3) | C(4), 0, kSides0101},
    {35, 3, 3, {1270}, 4, 6, 4, C(2) | C(3) | C(4), 0, kSides0123},
    {35, 4, 4, {1540}, 4, 6, 3, C(5), 0, kSides0123},
    {36, 0, 2, {120, 150, 200}, 0, 10, 2, C(1), 0, kNone},
    {36, 3, 11, {0}, 0, 10, 1, C(1), 0, kNone},
    {37, 0, 0, {40}, 0, 7, 0, C(4) | C(5), 0, kNone},
    {37, 1, 1, {180}, 0, 8, 0, C(4) | C(5), 1, kNone},
    {38, 0, 1, {800, 600}, 0, 10, 0, C(2), 0, kNone},
    {39, 0, 0, {500}, 0, 7, 0, C(5), 0, kNone},
    {40, 0, 15, {0}, 0, 10, 0, C(1), 0, kNone},
    {41, 0, 0, {0}, 0, 10, 0, kAll, 0, kNone},
    {41, 1, 1, {250}, 0, 10, 4, C(2) | C(3) | C(5), 0, kNone},
    {41, 2, 2, {500}, 0, 10, 5, C(2) | C(3) | C(5), 0, kNone},
    {41, 3, 3, {1000}, 0, 10, 6, C(2) | C(3) | C(5), 0, kNone},
    {41, 4, 4, {100}, 3, 8, 3, C(1) | C(2) | C(3), 0, kSides2301},
    {42, 0, 1, {0}, 0, 10, -1, kAll, 0, kNone},
    {43, 0, 0, {0}, 0, 10, -1, kAll, 0, kNone},
};
// clang-format on

constexpr DevelopmentRuleTableData BuildRuleTable() {
    // Starts from default entries, so a subtype that no row covers, such as 2 of category 21,
    // keeps the same values GetDevelopmentRule returns for an invalid type.
    DevelopmentRuleTableData table{};
    for (const Row& row : kRuleRows) {
        for (int s = row.first; s <= row.last; ++s) {
            DevelopmentRuleEntry& e = table[std::size_t(row.category)][std::size_t(s)];
            const std::size_t i = std::size_t(s - row.first);
            // A single cost is used for the whole range; otherwise the position within the row
            // selects it. The row for category 18, subtypes 2 to 3, gives 124 for s = 2 (i = 0)
            // and 130 for s = 3 (i = 1).
            e.cost = row.costs.size() == 1 ? *row.costs.begin() : row.costs.begin()[i];
            e.grade = row.grade;
            e.timerFactor = std::uint8_t(row.timerFactor);
            // Must stay signed, because several rows have a brush of -1.
            e.densityBrush = std::int8_t(row.brush);
            e.shareFlags = row.shareFlags;
            e.roadFlag = std::uint8_t(row.roadFlag);
            e.facingSides = row.facing;
        }
    }
    return table;
}

// Every ranged row lists one cost per subtype or one for all.
constexpr bool RowsAreWellFormed() {
    for (const Row& row : kRuleRows) {
        // Both ends count: subtypes 9 to 11 of category 20 make 3 and need three costs or one.
        const int n = row.last - row.first + 1;
        if (row.costs.size() != 1 && int(row.costs.size()) != n) return false;
        // Compares the upper ends with the table's size, as the fill loop indexes without a check
        // of its own.
        if (row.category >= kDevelopmentRuleCategories || row.last >= kDevelopmentRuleSubtypes) return false;
    }
    return true;
}
// Stops the build when a row is edited wrongly; a cost list that is too short would otherwise be
// read past its end.
static_assert(RowsAreWellFormed());

// The build lists, band by band, for each district type.
using B = BuildChance;
// clang-format off
constexpr B kT0B0[] = {{4, 10}};
// The second numbers of a list have no fixed sum: they make 10 in kT0B2, 11 in kT0B3 and 9 in
// kT1B2, so ten must not be assumed as the total.
constexpr B kT0B1[] = {{4, 5}, {11, 5}};
constexpr B kT0B2[] = {{4, 3}, {11, 3}, {37, 2}, {21, 2}};
constexpr B kT0B3[] = {{39, 1}, {11, 2}, {23, 1}, {33, 2}, {37, 2}, {21, 2}, {22, 1}};
constexpr B kT0B4[] = {{39, 1}, {17, 1}, {11, 1}, {33, 1}, {31, 1}, {22, 1}, {23, 1}, {37, 1}, {21, 1}, {35, 1}};
// Holds the same pairs as kT0B5 in another order.
constexpr B kT0B5[] = {{37, 1}, {21, 1}, {39, 1}, {17, 1}, {35, 1}, {31, 1}, {23, 1}, {22, 1}, {33, 1}, {11, 1}};

// The lists of type 1 start at band 2, because bands 0 and 1 use those of type 0.
constexpr B kT1B2[] = {{11, 4}, {21, 3}, {37, 2}};
// The number 11 stands in two entries, with 2 and 1, which makes 3 in all. Code that looks for a
// single entry per number would miss one of them.
constexpr B kT1B3[] = {{11, 2}, {21, 2}, {33, 1}, {11, 1}, {37, 1}, {13, 1}, {23, 2}};
constexpr B kT1B4[] = {{17, 2}, {22, 1}, {21, 1}, {33, 1}, {11, 1}, {37, 1}, {13, 1}, {41, 1}, {23, 1}};
constexpr B kT1B5[] = {{17, 2}, {22, 1}, {21, 1}, {33, 1}, {11, 1}, {41, 1}, {37, 1}, {13, 1}, {23, 1}};
// The one separate list for band 6. It has the same pairs as kT1B4 and kT1B5 and differs in their
// order.
constexpr B kT1B6[] = {{17, 2}, {41, 1}, {22, 1}, {21, 1}, {33, 1}, {11, 1}, {37, 1}, {13, 1}, {23, 1}};

constexpr B kT2B2[] = {{11, 5}, {21, 4}, {37, 1}};
constexpr B kT2B3[] = {{11, 3}, {22, 2}, {21, 1}, {33, 1}, {23, 1}, {17, 1}, {13, 1}};
constexpr B kT2B4[] = {{17, 2}, {11, 2}, {13, 2}, {23, 1}, {22, 1}, {21, 1}, {37, 1}};
constexpr B kT2B5[] = {{17, 2}, {23, 2}, {11, 2}, {13, 1}, {22, 1}, {21, 1}, {35, 1}};

constexpr B kT3B2[] = {{17, 2}, {11, 4}, {13, 1}, {21, 2}, {37, 1}};
constexpr B kT3B3[] = {{11, 3}, {23, 1}, {17, 2}, {13, 1}, {22, 1}, {21, 1}, {37, 1}};
constexpr B kT3B4[] = {{11, 2}, {17, 2}, {18, 1}, {13, 1}, {23, 1}, {21, 1}, {22, 1}, {37, 1}};
constexpr B kT3B5[] = {{17, 2}, {18, 2}, {19, 1}, {20, 1}, {11, 1}, {13, 1}, {21, 1}, {23, 1}};

// The same pairs as kT0B1 in reverse order; the other types share kT0B1 for this band.
constexpr B kT4B1[] = {{11, 5}, {4, 5}};
constexpr B kT4B2[] = {{11, 5}, {21, 4}, {37, 1}};
constexpr B kT4B3[] = {{11, 1}, {13, 1}, {24, 1}, {21, 2}, {22, 2}, {33, 2}, {37, 3}};
constexpr B kT4B4[] = {{37, 2}, {35, 1}, {24, 1}, {15, 1}, {33, 1}, {16, 1}, {17, 1}, {23, 1}, {11, 1}};

constexpr B kT5B2[] = {{11, 5}, {21, 4}};
constexpr B kT5B3[] = {{11, 2}, {39, 1}, {13, 1}, {33, 1}, {17, 1}, {26, 1}, {22, 1}, {21, 1}, {37, 1}};
constexpr B kT5B4[] = {{11, 1}, {39, 1}, {13, 1}, {33, 1}, {17, 1}, {22, 1}, {21, 1}, {35, 1}, {26, 1}, {37, 1}};
constexpr B kT5B5[] = {{29, 2}, {35, 3}, {17, 1}, {11, 1}, {22, 1}, {21, 1}, {26, 1}, {33, 1}};

constexpr B kT6B2[] = {{21, 4}, {11, 5}, {37, 1}, {13, 1}};
constexpr B kT6B3[] = {{22, 2}, {21, 2}, {11, 2}, {13, 1}, {39, 1}, {37, 1}, {33, 1}};
constexpr B kT6B4[] = {{11, 2}, {13, 2}, {17, 2}, {22, 2}, {21, 1}, {37, 1}, {33, 1}};
constexpr B kT6B5[] = {{11, 1}, {13, 2}, {18, 2}, {17, 2}, {35, 1}, {21, 1}, {22, 1}};

// Indexed by district type, then band. Types without a list of their own for band 6 repeat an
// earlier one, and type 4 uses kT4B4 from band 4 up. The spans refer to the constant arrays above,
// so a list handed out stays valid for the whole run. A new band or type needs its entries here,
// as an omitted one would be an empty span.
constexpr std::array<std::array<std::span<const B>, kScoreBands>, kDistrictTypes> kBuildTable = {{
    {kT0B0, kT0B1, kT0B2, kT0B3, kT0B4, kT0B5, kT0B5},
    {kT0B0, kT0B1, kT1B2, kT1B3, kT1B4, kT1B5, kT1B6},
    {kT0B0, kT0B1, kT2B2, kT2B3, kT2B4, kT2B5, kT2B5},
    {kT0B0, kT0B1, kT3B2, kT3B3, kT3B4, kT3B5, kT3B5},
    {kT0B0, kT4B1, kT4B2, kT4B3, kT4B4, kT4B4, kT4B4},
    {kT0B0, kT0B1, kT5B2, kT5B3, kT5B4, kT5B5, kT5B5},
    {kT0B0, kT0B1, kT6B2, kT6B3, kT6B4, kT6B5, kT6B5},
}};
// clang-format on

// Upper score of bands 0..5; band 6 is everything above.
constexpr std::array<int, kScoreBands - 1> kBandTops = {5, 39, 49, 79, 109, 229};

} // namespace

// Indexing this directly bypasses the range test that GetDevelopmentRule makes.
const DevelopmentRuleTableData DevelopmentRuleTable = BuildRuleTable();

const DevelopmentRuleEntry& GetDevelopmentRule(int category, int subtype) {
    // Static, so that the returned reference stays valid after the call. A caller cannot tell an
    // invalid type from one without a row by the values alone.
    static const DevelopmentRuleEntry kZero{};
    if (category < 0 || category >= kDevelopmentRuleCategories || subtype < 0 || subtype >= kDevelopmentRuleSubtypes)
        return kZero;
    return DevelopmentRuleTable[std::size_t(category)][std::size_t(subtype)];
}

int DevelopmentTimerFactor(int category, int subtype) {
    const int f = GetDevelopmentRule(category, subtype).timerFactor;
    // Limits the factor from above only. A 0 passes through, as for category 0, so a caller must
    // allow for it.
    return f > kMaxTimerFactor ? kMaxTimerFactor : f;
}

std::span<const BuildChance> DevelopmentBuildList(int districtType, int band) {
    // An index out of range gives an empty list, so callers must be ready for a list with no
    // entries.
    if (districtType < 0 || districtType >= kDistrictTypes || band < 0 || band >= kScoreBands) return {};
    return kBuildTable[std::size_t(districtType)][std::size_t(band)];
}

int ScoreBand(int score) {
    // Returns the first band whose top is not below the score, which needs the tops in ascending
    // order. The tops are inclusive: 5 gives band 0, 6 gives band 1, 229 gives band 5 and 230
    // gives band 6. A negative score falls into band 0.
    for (int band = 0; band < kScoreBands - 1; ++band)
        if (score <= kBandTops[std::size_t(band)]) return band;
    return kScoreBands - 1;
}
