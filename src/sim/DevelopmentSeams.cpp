// What the station-area development calls of its neighbours that are built
// elsewhere: the development rules, the road growth, the station footprint
// of the land and the property values of the economy. Until each of them is
// in the program these answer "nothing built" or "none"; the few that the
// development's own steps cannot do without (the rule table's timer factor,
// density brush and grade, the grade test and the station footprint) answer
// with their real values so that timers, densities and catchments work.
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <cstdlib>

namespace {

// The development rule table's timer factor, density brush and grade of
// each type, by subtype ranges; every type not listed reads all zero.
struct RuleColumns {
    int category, first, last;
    int grade, timerFactor, densityBrush;
};

// clang-format off
constexpr RuleColumns kRuleColumns[] = {
    { 0, 0,  0, 0,  0, -1},
    { 1, 0,  6, 0,  1,  0}, { 2, 0,  8, 0,  1,  0}, { 3, 0, 14, 0,  1,  0}, { 4, 0,  4, 1,  1,  0},
    { 5, 0,  9, 0, 10, -1}, { 6, 0,  2, 0, 10,  1}, { 7, 0,  5, 0, 10,  2}, { 8, 0,  5, 0, 10,  2},
    { 9, 0,  3, 0, 10,  2}, {10, 0,  1, 0, 10, -1}, {11, 0,  3, 2,  1,  1}, {12, 0,  1, 2,  2,  1},
    {13, 0,  0, 0,  5,  1}, {13, 1,  1, 0,  6,  1}, {13, 2,  2, 0,  4,  1},
    {14, 0,  0, 2,  3,  1}, {14, 1,  1, 2,  4,  1},
    {15, 0,  0, 4,  4,  2}, {15, 1,  1, 4,  5,  2}, {15, 2,  2, 4,  3,  2}, {15, 3,  3, 4,  6,  2},
    {16, 0,  0, 3,  5,  2}, {16, 1,  1, 3,  6,  2}, {17, 0,  7, 3,  5,  2}, {18, 0,  3, 4,  6,  2},
    {19, 0, 11, 5,  7,  3}, {20, 0, 11, 6,  8,  4}, {21, 0,  1, 0,  4,  3}, {22, 0,  0, 3,  6,  3},
    {23, 0,  0, 3,  6,  3}, {23, 1,  1, 3,  5,  3}, {23, 2,  2, 5,  7,  4}, {23, 3,  3, 4,  6,  3},
    {23, 4,  4, 0,  4,  2},
    {24, 0,  0, 3,  4,  4}, {24, 1,  1, 3,  3,  3}, {24, 2,  2, 4,  5,  4},
    {25, 0,  0, 6,  8,  5}, {25, 1,  1, 5,  7,  4}, {26, 0,  0, 3,  8,  4}, {27, 0,  0, 0,  8,  5},
    {28, 0,  0, 0, 10,  5}, {29, 0,  0, 4,  8,  3}, {30, 0,  1, 0,  8,  4},
    {31, 0,  0, 4,  8,  3}, {31, 1,  1, 3,  7,  3}, {32, 0,  0, 0,  9,  4}, {33, 0,  2, 3,  5,  2},
    {34, 0,  0, 0, 10,  6}, {34, 1,  7, 0, 10, -1},
    {35, 0,  0, 4,  6,  3}, {35, 1,  1, 3,  6,  4}, {35, 2,  2, 5,  7,  5}, {35, 3,  3, 4,  6,  4},
    {35, 4,  4, 4,  6,  3},
    {36, 0,  2, 0, 10,  2}, {36, 3, 11, 0, 10,  1}, {37, 0,  0, 0,  7,  0}, {37, 1,  1, 0,  8,  0},
    {38, 0,  1, 0, 10,  0}, {39, 0,  0, 0,  7,  0}, {40, 0, 15, 0, 10,  0},
    {41, 0,  0, 0, 10,  0}, {41, 1,  1, 0, 10,  4}, {41, 2,  2, 0, 10,  5}, {41, 3,  3, 0, 10,  6},
    {41, 4,  4, 3,  8,  3},
    {42, 0,  1, 0, 10, -1}, {43, 0,  0, 0, 10, -1},
};
// clang-format on

const RuleColumns* FindColumns(int category, int subtype) {
    for (const RuleColumns& row : kRuleColumns)
        if (row.category == category && subtype >= row.first && subtype <= row.last) return &row;
    return nullptr;
}

int Squared(int v) { return v * v; }

} // namespace

int DevelopmentTimerFactor(int category, int subtype) {
    const RuleColumns* row = FindColumns(category, subtype);
    return row ? row->timerFactor : 0;
}
int DevelopmentDensityBrush(int category, int subtype) {
    const RuleColumns* row = FindColumns(category, subtype);
    return row ? row->densityBrush : 0;
}
int DevelopmentGrade(int category, int subtype) {
    const RuleColumns* row = FindColumns(category, subtype);
    return row ? row->grade : 0;
}

// The attempt's cell value v and land variation r against the variation of
// the cell (x, y).
int PassesGrade(int grade, int x, int y) {
    const CStationDevelopment* development = SingletonTable.stationDevelopment;
    const CLand* land = SingletonTable.land;
    if (!development) return 0;
    const int v = development->scratch.cellValue;
    const int r = development->scratch.variation;
    const int rxy = land ? land->GetCellVariation(x, y) : 0;
    switch (grade) {
    case 0: return 1;
    case 1: return Squared(v) > 30 && Squared(rxy) < Squared(v) - 30;
    case 2: return Squared(v) > 250 && Squared(rxy) < Squared(v) - 250;
    case 3: return v - r > 18;
    case 4: return v - r > 23;
    case 5: return v - r > 28;
    case 6: return v - r > 32;
    default: return 0;
    }
}

void GetStationFootprint(const StationRecord& station, int& direction, int& x, int& y, int& width, int& depth) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    const int x0 = station.AnchorX, y0 = station.AnchorY, level = station.AnchorLevel;
    direction = 0;
    if (grid && CStationDevelopment::OnMap(x0, y0) && level >= 0 && level < CWorldGrid::kLevels)
        direction = grid->CellAt(level, x0, y0)->direction & 3;
    const int c = 5 - station.LineCount;
    const bool longPlatform = station.Data.PlatformLength != kShortPlatform;
    const bool alongX = (direction & 1) == 0;
    const int ax = alongX ? 0 : 1, ay = alongX ? 1 : 0;
    const int along = longPlatform ? -6 : -4; // the platform's side
    const int bx = alongX ? along : -5, by = alongX ? -5 : along;
    x = x0 + bx + ax * c;
    y = y0 + by + ay * c;
    width = std::abs(bx) + 1 - ax * c;
    depth = std::abs(by) + 1 - ay * c;
}

int DispatchDevelopment(int, int, int, StationDevelopmentRecord&) { return 0; }
int HasMaterialsNearStation() { return 0; }
void GrowRoadsFromExits() {}
void RoadUpkeep(int, int, CellRecord*) {}
void DecayStructure(int, int, int) {}
void StepUndergroundMall(int) {}
int FindStationExits(std::span<std::array<std::int32_t, 2>>) { return 0; }
int FindBestCellInBrush(int, int, int, int, int, int&, int&) { return 0; }
int HasRoadAccess(int, int, int, int) { return 0; }
std::int64_t PropertyNetValueAt(int, int) { return 0; }
std::int64_t PropertyIncomeAt(int, int) { return 0; }
std::int64_t PropertyCostsAt(int, int) { return 0; }
