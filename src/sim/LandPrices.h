#pragma once
// The land price of every cell, in units of 10,000 yen: from the density the
// station-area development publishes, the block values around the cell and
// the economy index. An hourly row step renews the grid in 256 game hours;
// the start of a game renews it at once.
#include "sim/PropertyGrid.h"

#include <array>
#include <cstdint>

// Land prices, x-major like the property grid.
extern std::array<int32_t, kPropertyCellCount> LandPriceGrid;

// Where the row step stands (not saved: a loaded game goes on from here).
struct LandPriceStepRecord {
    int32_t x = 0;
    int32_t y = 0;
};
extern LandPriceStepRecord LandPriceStep;

// The price of a cell from its development density d, its block influence s
// and the economy index: f x 100 + s + s x (index + 100) / 200, where f is
// d + 11, or 1 when d + 10 is negative.
[[nodiscard]] int32_t LandPriceFrom(int32_t density, int32_t influence, int32_t economyIndex);
// Recomputes one cell (nothing off the map).
void UpdateLandPrice(int x, int y);
// Recomputes every cell.
void UpdateAllLandPrices();
// 256 cells from the stored position, x advancing first.
void StepLandPriceRow();
// The land price of a cell in units of 10,000 yen (0 off the map).
[[nodiscard]] int32_t GetLandPrice(int x, int y);
// The land price of a cell in yen, booked as a business expense when post
// is 1.
int64_t ChargeLandPrice(int x, int y, int post);
// Prices and the step position back to a fresh game.
void ResetLandPrices();
