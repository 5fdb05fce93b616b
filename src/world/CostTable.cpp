// The per-type economy table, authored as rows over subtype ranges: a row
// gives the cost of its first subtype and the step added for each further
// subtype of the range, so a range of sizes reads as one line. Everything not
// named here is an all-zero record (category 0, continuation cells 43, the
// unused subtypes).
#include "world/CostTable.h"

#include "world/WorldGrid.h"

namespace {

// One row fills a whole run of records. Cost alone changes along the run; size, demand, business,
// weights and material are copied unchanged to each subtype, so types that differ in one of these
// need separate rows.
struct CostRow {
    // Used directly as the first index of the table, without a range check. The highest category
    // in the rows is 57, and kCostCategoryCount has to stay above it.
    int category;
    // A single subtype has both numbers equal. The highest subtype in the rows is 32, the last of
    // the long underground stations, and kCostSubtypeCount has to stay above it.
    int first, last;                // subtype range, inclusive
    // Needs 64 bits: the dearest row, 123,970,000,000, is far beyond the 2,147,483,647 that 32
    // bits can hold.
    int64_t cost;                   // cost of `first`, yen
    // May be negative where the first subtype is the dearest. The country station parts start at
    // 30,000,000 with a step of -12,500,000, which gives 30,000,000, 17,500,000 and 5,000,000. A
    // longer range with such a step could fall below zero, as nothing clamps the result.
    int64_t step;                   // added per subtype after `first`
    // Only a first value for many types: where kDevelopmentSizes lists the same subtype, its
    // number replaces this one.
    int32_t size;                   // size value
    // Stored as one byte, so -1 becomes 255 in the record. Code that wants the -1 back has to go
    // through GetCostDemandCategory and not read the field itself.
    int32_t demand;                 // demand category 0..20, -1 none
    int32_t business;               // business base of a property
    // The position in this list is the class number that GetCostClassWeight takes: 0 for fields up
    // to 6 for homes. Reordering the entries changes what each class number means to the callers.
    std::array<int32_t, 7> weights; // classes: fields, industry, company,
                                    // offices, leisure, facilities, homes
    int32_t material;               // material need (units from the yards)
};

// clang-format off
constexpr CostRow kRows[] = {
    // cat  subtypes  cost                step          size dem  busi  class weights               material
    // trees, woods, forests, fields
    { 1,  0,  5,          12'000,          2'000,         1, -1,    0, {2, 0, 0, 0, 0, 0, 0},   0},
    { 2,  0,  3,          40'000,         10'000,         2, -1,    0, {3, 0, 0, 0, 0, 0, 0},   0},
    { 3,  0, 13,         100'000,         20'000,         3, -1,    0, {4, 0, 0, 0, 1, 0, 0},   0},
    { 4,  0,  4,         300'000,        100'000,         4, -1,    0, {20, 0, 0, 0, 0, 0, 1},  0},
    { 4,  5,  6,       1'000'000,        200'000,         8, -1,    0, {40, 0, 0, 0, 0, 0, 1},  0},
    // stations: through stations of 1..5 tracks, then the station parts
    { 5,  0,  4,     120'000'000,     60'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 5,  5,  7,      30'000'000,    -12'500'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // country
    { 5,  8, 10,      80'000'000,    -35'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // city
    { 5, 11, 13,      40'000'000,    -16'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // yard
    { 5, 14, 16,     250'000'000,   -100'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // underground
    { 5, 17, 17,     400'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // elevated, ground part
    { 5, 18, 18,     300'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // elevated, middle part
    { 5, 19, 19,      50'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // elevated, pillar
    { 5, 20, 20,      60'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // underground entrance
    { 5, 21, 23,      42'000'000,    -17'500'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // long country
    { 5, 24, 26,     112'000'000,    -49'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // long city
    { 5, 27, 29,      56'000'000,    -22'400'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // long yard
    { 5, 30, 32,     350'000'000,   -140'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // long underground
    // high-speed and maglev lines, roads, underground mall
    { 7,  0,  1,      30'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 7,  2,  5,      20'000'000,      5'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 7,  6,  6,      10'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 8,  0,  1,      60'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 8,  2,  5,      40'000'000,     10'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    { 9,  0,  3,       1'500'000,        500'000,         1, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {10,  0,  1,     800'000'000,    400'000'000,        40,  5,  300, {0, 0, 4, 2, 2, 6, 0},   0},
    // homes, villas, apartment blocks, pensions, hotels, inns
    {11,  0,  3,      15'000'000,      5'000'000,         4,  1,   30, {0, 0, 0, 0, 0, 1, 6},   0},
    {12,  0,  1,      30'000'000,     30'000'000,         5,  2,   60, {0, 0, 0, 0, 2, 0, 6},   0},
    {13,  0,  0,     600'000'000,              0,        40,  3,  250, {0, 0, 0, 1, 0, 1, 30},  8},
    {13,  1,  1,     500'000'000,              0,        36,  3,  230, {0, 0, 0, 1, 0, 1, 27},  8},
    {13,  2,  2,     240'000'000,              0,        14,  3,  120, {0, 0, 0, 1, 0, 1, 12},  4},
    {14,  0,  1,      40'000'000,     40'000'000,         6, 17,   80, {0, 0, 0, 0, 3, 0, 5},   0},
    {15,  0,  0,     900'000'000,              0,        30,  4,  450, {0, 0, 1, 2, 6, 2, 4},   8},
    {15,  1,  1,   1'500'000'000,              0,        50,  4,  700, {0, 0, 1, 3, 9, 3, 5},  12},
    {15,  2,  2,     700'000'000,              0,        24,  4,  380, {0, 0, 1, 2, 5, 2, 3},   6},
    {15,  3,  3,   1'600'000'000,              0,        52,  4,  720, {0, 0, 1, 3, 9, 3, 5},  12},
    {16,  0,  0,     200'000'000,              0,        12, 18,  220, {0, 0, 0, 0, 6, 1, 1},   2},
    {16,  1,  1,     900'000'000,              0,        36, 18,  520, {0, 0, 0, 1, 12, 2, 2},  8},
    // offices: low, middle, high-rise, super high-rise
    {17,  0,  0,      60'000'000,              0,         4, 14,   80, {0, 0, 2, 4, 0, 1, 0},   0},
    {17,  1,  5,     120'000'000,     10'000'000,         8, 14,  120, {0, 0, 3, 6, 0, 1, 0},   2},
    {17,  6,  6,     600'000'000,              0,        24, 14,  300, {0, 0, 6, 14, 0, 2, 0},  6},
    {17,  7,  7,     150'000'000,              0,         8, 14,  130, {0, 0, 3, 6, 0, 1, 0},   2},
    {18,  0,  3,     800'000'000,     50'000'000,        32, 14,  400, {0, 0, 6, 18, 1, 2, 0},  10},
    {19,  0,  5,   3'000'000'000,    600'000'000,       120, 14,  900, {0, 0, 10, 40, 2, 4, 0},  0},
    {19,  6, 11,   2'200'000'000,    500'000'000,        90, 14,  800, {0, 0, 8, 32, 2, 3, 0},   0},
    {19, 12, 21,   3'000'000'000,              0,       120, 14,  900, {0, 0, 10, 40, 2, 4, 0},  0},
    {19, 22, 31,   2'200'000'000,              0,        90, 14,  800, {0, 0, 8, 32, 2, 3, 0},   0},
    {20,  0, 11,   8'000'000'000,  1'000'000'000,       300, 20, 2000, {0, 0, 20, 80, 4, 8, 0},  0},
    {20, 12, 31,   8'000'000'000,              0,       300, 20, 2000, {0, 0, 20, 80, 4, 8, 0},  0},
    // shops, restaurants, department stores
    {21,  0,  1,      40'000'000,     20'000'000,         4,  5,  150, {0, 0, 0, 1, 1, 4, 1},   0},
    {22,  0,  0,      60'000'000,              0,         5,  6,  180, {0, 0, 0, 1, 2, 4, 1},   0},
    {23,  0,  0,   1'800'000'000,              0,        60,  7,  900, {0, 0, 2, 4, 6, 20, 0}, 10},
    {23,  1,  1,     900'000'000,              0,        30,  7,  600, {0, 0, 1, 3, 4, 12, 0},  6},
    {23,  2,  2,   6'000'000'000,              0,       160,  7, 1800, {0, 0, 4, 8, 12, 40, 0}, 20},
    {23,  3,  3,   1'200'000'000,              0,        40,  7,  700, {0, 0, 2, 3, 5, 15, 0},  8},
    {23,  4,  4,     300'000'000,              0,        10,  7,  350, {0, 0, 0, 1, 1, 8, 1},   2},
    // leisure
    {24,  0,  0,     500'000'000,              0,        20,  8,  400, {0, 0, 0, 0, 10, 1, 0},  4},
    {24,  1,  1,     100'000'000,              0,         6,  8,  150, {0, 0, 0, 0, 4, 0, 0},   0},
    {24,  2,  2,     250'000'000,              0,        10,  8,  250, {0, 0, 0, 0, 6, 1, 0},   2},
    {25,  0,  0,  50'000'000'000,              0,       600,  9, 3500, {0, 0, 0, 0, 90, 6, 0},  50},
    {25,  1,  1,  40'000'000'000,              0,       500,  9, 3000, {0, 0, 0, 0, 80, 5, 0},  40},
    {26,  0,  0,   4'000'000'000,              0,       100, 10, 1200, {0, 0, 0, 0, 10, 20, 0}, 16},
    {27,  0,  0,   1'500'000'000,              0,        40, 17,  800, {0, 0, 0, 0, 14, 2, 0},   8},
    // ports (building, yard, stacked material)
    {28,  0,  0,  20'000'000'000,              0,       200, 12,  900, {0, 20, 10, 0, 0, 0, 0},  0},
    {28,  1,  1,     300'000'000,              0,         2, -1,    0, {0, 2, 0, 0, 0, 0, 0},   0},
    {28,  2, 13,      10'000'000,     10'000'000,         1, -1,    0, {0, 1, 0, 0, 0, 0, 0},   0},
    {29,  0,  0,   2'500'000'000,              0,        80, 15, 1000, {0, 2, 8, 4, 4, 10, 0}, 12},
    {30,  0,  0,  12'000'000'000,              0,       250, 16, 2500, {0, 0, 0, 2, 30, 10, 0}, 30},
    {30,  1,  1,   6'000'000'000,              0,       180, 16, 1800, {0, 0, 0, 2, 22, 8, 0},  24},
    {31,  0,  0,   8'000'000'000,              0,       120,  8, 1500, {0, 0, 0, 0, 30, 0, 0},  6},
    {31,  1,  1,  14'000'000'000,              0,       180,  8, 2000, {0, 0, 0, 0, 45, 0, 0},  8},
    {32,  0,  0,   3'000'000'000,              0,        60, 18, 1200, {0, 0, 0, 0, 25, 0, 0},  6},
    {33,  0,  2,     400'000'000,    200'000'000,        20, 11,  300, {0, 0, 0, 0, 2, 8, 0},   4},
    // airports and their grounds
    {34,  0,  0, 123'970'000'000,              0,      2000, 19, 8000, {0, 30, 40, 0, 10, 0, 0},  0},
    {34,  1,  2,  60'000'000'000,              0,      1000, 19, 5000, {0, 15, 20, 0, 5, 0, 0},   0},
    {34,  3,  3,  90'000'000'000,              0,      1500, 19, 6000, {0, 20, 30, 0, 8, 0, 0},   0},
    {34,  4,  5,         400'000,        100'000,         2, -1,    0, {3, 0, 0, 0, 0, 0, 0},   0},
    {34,  6,  7,         200'000,        100'000,         1, -1,    0, {2, 0, 0, 0, 0, 0, 0},   0},
    {35,  0,  0,   2'000'000'000,              0,        60, 10, 1000, {0, 0, 0, 0, 20, 2, 0}, 10},
    {35,  1,  1,   1'000'000'000,              0,        40, 10,  700, {1, 0, 0, 0, 14, 1, 0},  4},
    {35,  2,  2,  10'000'000'000,              0,       240, 10, 2500, {0, 0, 0, 0, 60, 4, 0}, 24},
    {35,  3,  4,     800'000'000,    700'000'000,        30, 15,  600, {0, 0, 0, 1, 8, 8, 0},   6},
    // factories (small, middle, large), their yards and stacked material
    {36,  0,  2,   1'000'000'000,  1'000'000'000,        40, 12,  500, {0, 20, 2, 0, 0, 0, 0},  0},
    {36,  3,  3,     200'000'000,              0,         2, -1,    0, {0, 2, 0, 0, 0, 0, 0},   0},
    {36,  4, 15,      10'000'000,     10'000'000,         1, -1,    0, {0, 1, 0, 0, 0, 0, 0},   0},
    // parks, concourses, schools
    {37,  0,  1,      50'000'000,    150'000'000,         6, 16,    0, {1, 0, 0, 0, 3, 3, 1},   0},
    {38,  0,  0,     300'000'000,              0,        20, 20,  400, {0, 0, 2, 2, 2, 6, 0},   0},
    {38,  1,  1,     150'000'000,              0,        10, 20,  250, {0, 0, 1, 1, 1, 4, 0},   0},
    {39,  0,  0,   1'200'000'000,              0,        50, 13,    0, {0, 0, 0, 0, 0, 20, 2},  8},
    // material yards: the empty yard, 1..12 units stacked, yards of 2x2..4x4
    {40,  0,  0,      50'000'000,              0,         1, -1,    0, {0, 2, 0, 0, 0, 0, 0},   0},
    {40,  1, 12,       5'000'000,      5'000'000,         1, -1,    0, {0, 1, 0, 0, 0, 0, 0},   0},
    {40, 13, 15,     200'000'000,    250'000'000,         4, -1,    0, {0, 6, 0, 0, 0, 0, 0},   0},
    // company buildings
    {41,  0,  0,       1'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {41,  1,  3,   5'000'000'000, 10'000'000'000,       100, 14, 1500, {0, 0, 30, 10, 0, 2, 0},  0},
    {41,  4,  4,  25'000'000'000,              0,       300, 12, 3000, {0, 60, 10, 0, 0, 0, 0},  0},
    {41,  5,  5,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    // building sites, shore works
    {42,  0,  1,      10'000'000,              0,         1, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {44,  0, 11,      30'000'000,      5'000'000,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    // track families, per group (45 + family; subtype = the group's index):
    // 4,000,000 a cell of the group
    {45,  0,  0,       4'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  1,  2,       8'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  3,  3,       4'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  4,  5,       8'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  6,  6,       4'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  7,  8,       8'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45,  9,  9,       4'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {45, 10, 11,       8'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {46,  0,  7,      12'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // curves
    {47,  0,  7,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // points, left
    {48,  0,  7,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // points, right
    {49,  0,  0,       6'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // crossings
    {49,  1,  2,      12'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {50,  0,  7,      28'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // single slips
    {51,  0,  1,      28'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // single crosses
    {52,  0,  1,      28'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {53,  0,  1,      48'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // double crosses
    {54,  0,  3,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},  // points groups
    {55,  0,  3,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    // special track pieces by icon class: 1 viaduct leg, 2 its top, 3 leg 2
    {56,  1,  1,       8'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {56,  2,  2,       6'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {56,  3,  3,      10'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    // stations as a whole by kind, before the level and size scaling of
    // their build cost: at the ground, elevated, underground, depot
    {57,  0,  0,      60'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {57,  1,  1,      80'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {57,  2,  2,     100'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
    {57,  3,  3,      20'000'000,              0,         0, -1,    0, {0, 0, 0, 0, 0, 0, 0},   0},
};
// clang-format on

// The size value of the types that station-area development builds: the
// passenger cost of the type over 10, listed from subtype `first` on. Types
// not listed keep the size of their row.
struct SizeRow {
    // Together with the subtype this has to name a record inside the table, as the writes in
    // BuildCostTable are not range checked.
    int category;
    // Not always 0: the company buildings start at 1, so their four sizes 250, 500, 1,000 and 100
    // go to subtypes 1 to 4 and subtype 0 keeps the 0 of its row.
    int first;
    // Says how many entries of the array are real. The unused ones are zero, and copying them too
    // would wipe the sizes of the subtypes that follow.
    int count;
    // Twelve is the longest list, used by the high-rise and super high-rise offices. A longer one
    // needs a larger array here, and count may not exceed it.
    std::array<int32_t, 12> sizes;
};

// clang-format off
constexpr SizeRow kDevelopmentSizes[] = {
    { 4, 0,  5, {1, 1, 1, 2, 2}},
    {10, 0,  2, {240, 225}},
    {11, 0,  4, {8, 18, 30, 12}},
    {12, 0,  2, {4, 5}},
    {13, 0,  3, {117, 259, 82}},
    {14, 0,  2, {4, 5}},
    {15, 0,  4, {104, 122, 87, 251}},
    {16, 0,  2, {51, 64}},
    {17, 0,  8, {55, 64, 71, 75, 83, 85, 105, 92}},
    {18, 0,  4, {101, 112, 124, 130}},
    {19, 0, 12, {213, 249, 265, 256, 290, 321, 312, 385, 425, 332, 405, 445}},
    {20, 0, 12, {1'218, 1'524, 1'850, 1'635, 1'890, 2'127, 1'795, 2'083, 2'430, 2'162, 2'513, 3'121}},
    {21, 0,  2, {280, 150}},
    {22, 0,  1, {211}},
    {23, 0,  5, {1'460, 859, 2'325, 1'892, 450}},
    {24, 0,  3, {80, 40, 340}},
    {25, 0,  2, {7'000, 5'000}},
    {26, 0,  1, {800}},
    {27, 0,  1, {232}},
    {28, 0,  1, {120}},
    {29, 0,  1, {8'000}},
    {30, 0,  2, {456, 169}},
    {31, 0,  2, {110, 120}},
    {32, 0,  1, {88}},
    {33, 0,  3, {3'000, 2'000, 5'000}},
    {34, 0,  1, {2'000}},
    {35, 0,  5, {650, 100, 580, 1'270, 1'540}},
    {36, 0,  3, {120, 150, 200}},
    {37, 0,  2, {40, 180}},
    {38, 0,  2, {800, 600}},
    {39, 0,  1, {500}},
    {41, 1,  4, {250, 500, 1'000, 100}},
};
// clang-format on

// High-rises and super high-rises take their material need in the low byte
// of field 11 (built through construction sites); 5, 7 or 9 levels and 6, 8
// or 10 levels repeat over the lettered subtypes.
constexpr int32_t HighRiseMaterial(int category, int subtype) {
    // The remainder picks one of three heights, so subtypes 2, 5, 8 and 11 all need 24 units. This
    // is the need of one stage's job, since StartSite makes it the job's total and Step resets the
    // job after each stage.
    if (category == CategoryHighRiseBuildings && subtype < 12) return 12 + (subtype % 3) * 6; // 12, 18, 24
    // The same pattern with larger numbers: subtype 7 leaves remainder 1 and needs 40 units. The
    // results stay below 256, as the reader keeps only the low byte.
    if (category == CategorySkyscrapers && subtype < 12) return 30 + (subtype % 3) * 10;      // 30, 40, 50
    // Reached by the other categories and by subtypes from 12 on in the two tall ones.
    // BuildCostTable calls this for each record it fills, so 0 is the ordinary answer.
    return 0;
}

// Works in two passes that must keep their order. The first writes complete records from kRows,
// and the second replaces single size values. Being constexpr, it can run at compile time, so it
// has to stay free of anything that needs the running program.
constexpr CostTableData BuildCostTable() {
    // The braces zero the whole table, and that is what types without a row keep.
    CostTableData table{};
    for (const CostRow& row : kRows) {
        // Both ends are included. If two rows named the same subtype, the later one would win,
        // because each row writes the complete set of values.
        for (int s = row.first; s <= row.last; ++s) {
            // A reference, so the assignments below change the table itself and not a copy.
            CostRecord& r = table[row.category][s];
            // The distance from the first subtype counts the steps. For the houses, with
            // 15,000,000 and a step of 5,000,000, subtype 2 costs 15,000,000 + 2 × 5,000,000 =
            // 25,000,000. The product is formed in 64 bits because step is 64 bits wide.
            r.cost = row.cost + row.step * (s - row.first);
            r.fields[kCostFieldSize] = row.size;
            // The mask keeps one byte: 14 stays 14, while -1 turns into 255, which
            // GetCostDemandCategory reads as -1 again.
            r.fields[kCostFieldDemand] = row.demand & 0xFF;
            r.fields[kCostFieldBusinessBase] = row.business;
            // The seven weights take consecutive fields from kCostFieldClassWeight0 on, so no
            // other field may be given a number inside that run.
            for (int c = 0; c < 7; ++c) r.fields[kCostFieldClassWeight0 + c] = row.weights[c];
            r.fields[kCostFieldMaterial] = row.material;
            // Takes the subtype and not the row, as the need varies inside a range whose other
            // values are the same. It has a field of its own, apart from the ordinary need written
            // above.
            r.fields[kCostFieldMaterialHigh] = HighRiseMaterial(row.category, s);
        }
    }
    // Has to come after the rows, which would otherwise overwrite these sizes. Only the size field
    // changes. In category 4, subtypes 0 to 4 go from 4 to 1, 1, 1, 2 and 2, while 5 and 6 are not
    // listed and keep 8.
    for (const SizeRow& row : kDevelopmentSizes)
        for (int i = 0; i < row.count; ++i)
            table[row.category][row.first + i].fields[kCostFieldSize] = row.sizes[std::size_t(i)];
    return table;
}

// A lasting object, so GetCostRecord can return a reference to it for numbers outside the table.
// Callers then read zeros and need no null test.
const CostRecord kEmptyRecord{};

// Both numbers are signed and are tested at both ends, because a negative value would otherwise
// turn into a huge array index.
bool InTable(int category, int subtype) {
    return category >= 0 && category < kCostCategoryCount && subtype >= 0 && subtype < kCostSubtypeCount;
}

} // namespace

// Constant after it is built. A change of prices or sizes belongs in the rows above, from which
// all the functions below draw.
const CostTableData CostTable = BuildCostTable();

// The common way into the table for the functions below, and the one place where the range is
// checked. The reference stays valid for the whole run, as both the table and the empty record are
// static.
const CostRecord& GetCostRecord(int category, int subtype) {
    return InTable(category, subtype) ? CostTable[category][subtype] : kEmptyRecord;
}

// The cost as it stands in the table, in yen. The rows for whole stations hold amounts from before
// the scaling by level and size, so for those this is a base and not the final price.
int64_t GetStoredCost(int category, int subtype) {
    // Catches the empty category and negative numbers before the lookup, so empty ground has no
    // cost whatever its record says.
    if (category <= CategoryEmpty) return 0;
    return GetCostRecord(category, subtype).cost;
}

// Returns the development size where one is listed and the row's size otherwise; the table no
// longer tells them apart.
int32_t GetCostSizeValue(int category, int subtype) { return GetCostRecord(category, subtype).fields[kCostFieldSize]; }

int32_t GetCostDemandCategory(int category, int subtype) {
    // The signed byte restores the sign that the mask removed: 255 becomes -1, while 0 to 20 pass
    // unchanged.
    const int32_t d = static_cast<int8_t>(GetCostRecord(category, subtype).fields[kCostFieldDemand] & 0xFF);
    // Anything outside 0 to 20 is reported as -1, so a caller may use a result that is not
    // negative as an index into 21 categories.
    return (d >= 0 && d <= 20) ? d : -1;
}

// Rows for things that are no business, such as tracks and fields, hold 0 here, and so does the
// record for unknown types.
int32_t GetCostBusinessBase(int category, int subtype) {
    return GetCostRecord(category, subtype).fields[kCostFieldBusinessBase];
}

int32_t GetCostClassWeight(int category, int subtype, int cls) {
    // The class is added to a field number below, so a value outside 0 to 6 would read some other
    // field of the record. Such a class simply has no weight.
    if (cls < 0 || cls > 6) return 0;
    return GetCostRecord(category, subtype).fields[kCostFieldClassWeight0 + cls];
}

// The number of units a building site has to collect. StartSite narrows it to 16 bits for the
// job's total, so larger needs in the rows would not survive there.
int32_t GetCostMaterialNeed(int category, int subtype) {
    const CostRecord& r = GetCostRecord(category, subtype);
    // The two tall categories are told apart by category alone. A subtype from 12 on therefore
    // gives the 0 stored by HighRiseMaterial and does not fall back to the row's own material
    // number.
    if (category == CategoryHighRiseBuildings || category == CategorySkyscrapers)
        return r.fields[kCostFieldMaterialHigh] & 0xFF;
    // The other types use the number from their row, such as 8 for the first apartment block.
    // Unknown types give 0 through the empty record.
    return r.fields[kCostFieldMaterial];
}
