// The passenger pools, the demand by category and time, and the sums around a
// column that the trains, the land prices and the airports read.
#include "sim/PassengerPool.h"

#include "sim/Calendar.h"
#include "core/MoneyMath.h"
#include "world/StationRecord.h"

#include <algorithm>
#include <cmath>

// Demand weights by category. The telling rows are the fixed ones: category
// 0 has no demand; 11 (shrines) peaks in December and January with 50 at
// 6:00; 14 (offices) peaks at 7:00 and 8:00 with 80 and 90; 17 (summer
// resorts) and 18 (winter resorts) follow the seasons; 20 (the city centre)
// stays high from 7:00 to 21:00. The other rows are authored to fit their
// kinds (a monthly weight of 50 leaves the hourly weight as it is).
// clang-format off
const std::array<PassengerDemandRow, kDemandCategoryCount> PassengerDemandTable = {{
    // hours 0..23                                                                         months 1..12
    {{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, //  0 none
    {{ 2, 1, 1, 1, 2,10,40,80,70,30,20,20,20,20,20,25,35,60,70,50,30,20,10, 5}, {50,50,50,50,50,50,50,55,50,50,50,55}}, //  1 houses (authored)
    {{ 2, 1, 1, 1, 1, 5,15,30,40,50,60,60,60,60,55,50,45,40,30,20,10, 5, 3, 2}, {40,40,45,55,60,60,70,80,60,55,45,50}}, //  2 villas (authored)
    {{ 3, 1, 1, 1, 2,12,45,85,75,35,20,20,20,20,20,25,40,65,75,55,35,20,12, 6}, {50,50,50,50,50,50,50,55,50,50,50,55}}, //  3 condominiums (authored)
    {{ 5, 2, 1, 1, 1, 3,10,30,50,60,50,40,30,30,40,50,60,50,40,30,20,15,10, 8}, {45,45,50,60,65,55,70,80,60,60,50,55}}, //  4 hotels (authored)
    {{ 2, 1, 0, 0, 0, 1, 3, 8,15,30,50,60,70,65,60,60,65,70,65,50,35,20,10, 5}, {50,45,50,50,50,50,50,50,50,50,50,60}}, //  5 shops and malls (authored)
    {{ 5, 2, 1, 0, 0, 1, 5,15,20,20,25,60,80,50,25,20,25,40,70,75,55,35,20,10}, {50,50,50,50,50,50,55,55,50,50,50,55}}, //  6 restaurants (authored)
    {{ 0, 0, 0, 0, 0, 0, 0, 2, 5,15,60,70,75,70,70,70,70,65,55,40,15, 5, 0, 0}, {55,40,45,45,50,45,50,55,45,50,50,65}}, //  7 department stores (authored)
    {{ 0, 0, 0, 0, 0, 2, 8,15,25,40,50,55,55,55,55,55,50,45,45,40,25,10, 3, 0}, {40,40,50,55,60,60,60,60,55,60,50,40}}, //  8 sports (authored)
    {{ 0, 0, 0, 0, 0, 0, 0, 0, 5,10,20,30,40,50,60,60,50,60,80,85,60,20, 5, 0}, {20,20,40,60,60,60,65,65,60,55,40,20}}, //  9 stadiums (authored)
    {{ 0, 0, 0, 0, 0, 0, 0, 2, 5,20,50,60,65,65,65,60,55,50,45,40,30,15, 5, 0}, {45,40,50,60,60,50,60,70,50,50,45,60}}, // 10 attractions (authored)
    {{10, 5, 5, 5, 5,20,50,60,65,70,70,70,65,65,60,55,45,35,30,25,20,15,10,20}, {99,50,40,40,40,40,40,40,40,40,50,99}}, // 11 shrines
    {{ 1, 1, 1, 1, 2, 5,20,50,60,55,50,50,45,50,50,50,50,45,30,15, 8, 4, 2, 1}, {50,50,50,50,50,50,50,45,50,50,50,45}}, // 12 ports and industry (authored)
    {{ 0, 0, 0, 0, 0, 0, 5,70,80,20,10,10,10,10,15,40,50,30,10, 5, 0, 0, 0, 0}, {40,50,45,60,55,55,30,10,50,55,55,40}}, // 13 schools (authored)
    {{ 1, 0, 0, 0, 0, 2,20,80,90,40,20,20,25,20,20,20,25,55,70,50,30,15, 6, 2}, {50,50,50,50,50,50,50,45,50,50,50,45}}, // 14 offices
    {{ 0, 0, 0, 0, 0, 0, 0, 2,10,30,60,70,70,70,70,65,55,40,25,15, 5, 0, 0, 0}, {40,45,55,55,55,50,50,50,50,55,55,40}}, // 15 halls and exhibitions (authored)
    {{ 2, 1, 1, 1, 2, 5,10,20,30,45,55,60,65,65,65,60,50,40,35,30,20,10, 5, 3}, {30,30,55,70,70,55,55,55,55,60,45,30}}, // 16 parks and towers (authored)
    {{ 1, 0, 0, 0, 1, 5,15,30,50,65,75,80,80,80,75,70,60,45,30,20,10, 5, 3, 2}, {10,10,10,20,30,60,95,90,70,40,20,10}}, // 17 summer resorts
    {{ 2, 1, 0, 0, 1, 5,20,45,60,70,75,75,70,70,65,60,55,50,40,30,20,10, 5, 3}, {95,90,70,50,20,10,10,10,10,20,50,80}}, // 18 winter resorts
    {{ 0, 0, 0, 0, 0, 5,30,60,70,70,65,60,60,60,60,60,65,70,70,60,45,30,10, 0}, {55,45,50,50,55,50,60,70,50,50,45,60}}, // 19 airports (authored)
    {{10, 5, 2, 1, 1, 5,30,85,90,85,80,80,85,85,80,80,85,90,90,85,80,75,40,20}, {50,50,50,50,50,50,50,50,50,50,50,55}}, // 20 city centre
}};
// clang-format on

namespace {

using money::ClampToInt32;

// Blocks count when their centre lies within this many columns of the
// column in both axes and closer than kPoolReach.
constexpr int kPoolWindow = 24;
constexpr int kPoolReach = 16;
constexpr int kPoolSmoothing = 8; // the pool keeps 7/8 and takes 1/8 of the block value

// Demand rules by calendar.
constexpr int kCategoryChristmas = 10;
constexpr int kCategoryNewYear = 11;
constexpr int kChristmasEve = 24;
constexpr int kNewYearsEve = 31;
constexpr int kEveningAfterHour = 17;
constexpr int kLateDecemberFrom = 19; // the second December rise comes after the 19th
constexpr int kEarlyJanuaryUntil = 10;

// The pool and the yearly tally series; the property block of a saved game
// (sim/PropertyGrid.h) writes and reads them.
std::array<int32_t, kTallyBlockCount> PoolStore{};
std::array<int64_t, kYearlyTallyLength> YearlyTallyStore{};

// Truncated Euclidean distance between a column and a block centre.
int Distance(int dx, int dy) { return int(std::sqrt(double(dx * dx + dy * dy))); }

// Calls f(block, weight) for the blocks that reach the column, bx outer.
template<class F>
void ForBlocksAround(int x, int y, F&& f) {
    for (int bx = 0; bx < kTallyBlocksPerSide; ++bx) {
        const int dx = TallyBlockCentre(bx) - x;
        if (dx < -kPoolWindow || dx > kPoolWindow) continue;
        for (int by = 0; by < kTallyBlocksPerSide; ++by) {
            const int dy = TallyBlockCentre(by) - y;
            if (dy < -kPoolWindow || dy > kPoolWindow) continue;
            const int d = Distance(dx, dy);
            if (d >= kPoolReach) continue;
            if (!f(TallyBlockIndex(bx, by), kPoolReach - d)) return;
        }
    }
}

// The December rise: x 1.2, and again late in the month.
int64_t DecemberRise(int64_t e, int day) {
    e = e * 12 / 10;
    if (day > kLateDecemberFrom) e = e * 12 / 10;
    return e;
}

} // namespace

std::span<int32_t, kTallyBlockCount> PassengerPool() { return PoolStore; }

std::span<int64_t, kYearlyTallyLength> YearlyTallySeriesStore() { return YearlyTallyStore; }

void SmoothPassengerPool() {
    const std::span<int32_t, kTallyBlockCount> pool = PassengerPool();
    for (int b = 0; b < kTallyBlockCount; ++b) {
        const int64_t value = MapTallyResults.blockValues[std::size_t(b)];
        const int64_t kept = int64_t(pool[std::size_t(b)]) * (kPoolSmoothing - 1);
        pool[std::size_t(b)] = ClampToInt32((value + kept) / kPoolSmoothing);
    }
}

int32_t PassengerDemandFactor(int k) {
    const GameCalendarRecord& c = GameCalendar;
    if (k < 0 || k >= kDemandCategoryCount || c.hour < 0 || c.hour > 23 || c.month < 1 || c.month > 12) return 0;
    const PassengerDemandRow& row = PassengerDemandTable[std::size_t(k)];
    const int m = c.month, d = c.day, h = c.hour;
    int64_t e = int64_t(row.hourly[std::size_t(h)]) * row.monthly[std::size_t(m - 1)] / 50;
    const int64_t f = e * 11 / 10;
    const int64_t g = e * 18 / 10;
    if (k == kCategoryChristmas && m == 12) {
        if (d == kChristmasEve && h > kEveningAfterHour) e = g;
        e = DecemberRise(e, d);
    } else if (k == kCategoryNewYear) {
        if (m == 12) {
            if (d == kNewYearsEve && h > kEveningAfterHour) e = g;
            e = DecemberRise(e, d);
        } else if (m == 1) {
            if (d == 1)
                e = g * 11 / 10;
            else if (d <= kEarlyJanuaryUntil)
                e = f;
        }
    } else if (m == 12) {
        e = DecemberRise(e, d);
    } else if (m == 1) {
        if (d <= kEarlyJanuaryUntil) e = f;
    } else if ((m == 4 && d > 28) || (m == 5 && d <= 5) || (m == 8 && d >= 10 && d <= 19)) {
        e = e * 13 / 10; // the spring holidays and the summer festival days
    }
    switch (GetMapTallyWorld().WeatherCode()) {
    case 0: e = e * 11 / 10; break;
    case 2: e = e * 9 / 10; break;
    case 3: e = e * 7 / 10; break;
    default: break;
    }
    return ClampToInt32(e * (GetMapTallyWorld().EconomyIndex() / 5 + 100) / 100);
}

int32_t SumPassengerPool(int x, int y, int take, int32_t cap) {
    std::array<int64_t, kDemandCategoryCount> factor{};
    for (int k = 0; k < kDemandCategoryCount; ++k) factor[std::size_t(k)] = PassengerDemandFactor(k);
    const bool taking = take == 1;
    const std::span<int32_t, kTallyBlockCount> pool = PassengerPool();
    int64_t sum = 0;
    ForBlocksAround(x, y, [&](int b, int weight) {
        if (taking && sum >= cap) return false;
        for (int k = 0; k < kDemandCategoryCount; ++k) {
            const int64_t demand = MapTallyResults.blockDemand[std::size_t(k)][std::size_t(b)];
            int64_t v = factor[std::size_t(k)] * (demand * weight / kPoolReach) / 100;
            if (taking) {
                // Never more than the pool holds nor more than fills the cap;
                // a pool below 0 (only a damaged file holds one) gives nothing.
                int32_t& waiting = pool[std::size_t(b)];
                v = std::max<int64_t>(0, std::min({v, int64_t(cap) - sum, int64_t(waiting)}));
                waiting = int32_t(waiting - v);
            }
            sum += v;
            if (taking && sum >= cap) return false;
        }
        return true;
    });
    if (taking) sum = std::min<int64_t>(sum, cap);
    return ClampToInt32(sum);
}

int32_t SumBlockInfluence(int x, int y) {
    int64_t sum = 0;
    ForBlocksAround(x, y, [&](int b, int weight) {
        sum += int64_t(weight) * MapTallyResults.blockValues[std::size_t(b)] / kPoolReach;
        return true;
    });
    return ClampToInt32(sum);
}

int FindNearestStation(int& limit, int& x, int& y, int& level, int& average, int& index) {
    const std::span<const StationRecord> stations = GameStationRecords();
    const int fromX = x, fromY = y;
    int found = 0;
    for (int i = 0; i < int(stations.size()); ++i) {
        const StationRecord& r = stations[std::size_t(i)];
        if (!r.InUse()) continue;
        const int64_t dx = int64_t(fromX) - r.AnchorX, dy = int64_t(fromY) - r.AnchorY;
        const int64_t d = int64_t(std::sqrt(double(dx * dx + dy * dy)));
        // Each station found narrows the search, so the nearest one wins and
        // the first of equally near ones stays.
        if (d >= limit) continue;
        limit = int(d);
        x = r.AnchorX;
        y = r.AnchorY;
        level = r.AnchorLevel;
        average = 0;
        index = i;
        found = 1;
    }
    return found;
}
