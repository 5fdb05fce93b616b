#pragma once
// The passenger model on the map tallies: the passengers waiting in each
// block (the pool), refilled from the published block values, and the demand
// of the 21 demand categories by hour, month, date, weather and economy.
// Trains board from the pools of the blocks around a station; the land
// prices and the airports read the same sums without taking.
//
// The pool and the yearly tally series are stored in the property block of a
// saved game (section 7, sim/PropertyGrid.h), which writes and reads them.
#include "sim/MapTallies.h"
#include "sim/PeriodicProcessing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Where the two live inside the property block.
inline constexpr std::size_t kYearlyTallySeriesOffset = 1'835'008;
inline constexpr std::size_t kPassengerPoolOffset = 1'835'504;

// The passengers waiting per block (index as TallyBlockIndex).
std::span<int32_t, kTallyBlockCount> PassengerPool();
// The yearly tally series: entry 0 the class 6 total of the last sweep, the
// year step moves the entries along.
std::span<int64_t, kYearlyTallyLength> YearlyTallySeriesStore();

// Per demand category: 24 hourly weights (hour 0..23), then 12 monthly
// weights (January..December), in percent.
struct PassengerDemandRow {
    std::array<uint8_t, 24> hourly;
    std::array<uint8_t, 12> monthly;
};
static_assert(sizeof(PassengerDemandRow) == 36);
extern const std::array<PassengerDemandRow, kDemandCategoryCount> PassengerDemandTable;

// pool := (block value + 7 pool) / 8 for every block.
void SmoothPassengerPool();
// The present demand of a category (0 outside 0..20) from the calendar, the
// weather and the economy index.
int32_t PassengerDemandFactor(int category);
// Passengers available around a column from the blocks whose centre lies
// closer than 16 columns, weighted by distance. With take 1 they are taken
// from the pools, at most cap in all.
int32_t SumPassengerPool(int x, int y, int take, int32_t cap);
// The block values around a column weighted by distance (the land prices).
int32_t SumBlockInfluence(int x, int y);

// The nearest station in use to (x, y) closer than limit: on 1 limit, x, y,
// level and index describe it (the first of equally near ones); average is
// the mean of three station fields the station records do not carry, 0.
[[nodiscard]] int FindNearestStation(int& limit, int& x, int& y, int& level, int& average, int& index);
