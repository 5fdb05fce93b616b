/*
 * Keeps a grid of land prices, each standing as last computed until its cell is updated again from
 * the density, influence and economy index of that moment. StepLandPriceRow spreads the work over
 * calls through a stored cursor; UpdateAllLandPrices covers the whole grid at once and leaves that
 * cursor alone.
 */
#include "sim/LandPrices.h"

#include "core/SingletonTable.h"
#include "sim/BusinessCycle.h"
#include "sim/CompanyAccounts.h"
#include "core/MoneyMath.h"
#include "sim/PassengerPool.h"
#include "sim/StationDevelopment.h"

std::array<int32_t, kPropertyCellCount> LandPriceGrid{};
LandPriceStepRecord LandPriceStep;

namespace {
constexpr int kCellsPerRowStep = 256;
} // namespace

int32_t LandPriceFrom(int32_t density, int32_t influence, int32_t economyIndex) {
    const int64_t f = int64_t(density) + 10 < 0 ? 1 : int64_t(density) + 11;
    const int64_t s = influence;
    // Density 0, influence 200 and index 0 give 1,100 + 200 + 100 = 1,400.
    return money::ClampToInt32(f * 100 + s + s * (int64_t(economyIndex) + 100) / 200);
}

void UpdateLandPrice(int x, int y) {
    if (!OnPropertyMap(x, y)) return;
    // The development publishes max(d + 10, 0); a missing development reads
    // as the density of an empty cell (0).
    const CStationDevelopment* development = SingletonTable.stationDevelopment;
    // A published 0 turns into -10 here, for which LandPriceFrom still gets f = 1.
    const int32_t density = development ? development->GetLandPriceDensity(x, y) - 10 : 0;
    LandPriceGrid[PropertyIndex(x, y)] = LandPriceFrom(density, SumBlockInfluence(x, y), GetEconomyIndex());
}

void UpdateAllLandPrices() {
    for (int x = 0; x < kPropertySide; ++x)
        for (int y = 0; y < kPropertySide; ++y) UpdateLandPrice(x, y);
}

void StepLandPriceRow() {
    LandPriceStepRecord& s = LandPriceStep;
    for (int i = 0; i < kCellsPerRowStep; ++i) {
        UpdateLandPrice(s.x, s.y);
        (void)AdvanceMapScan(s.x, s.y);
    }
}

int32_t GetLandPrice(int x, int y) { return OnPropertyMap(x, y) ? LandPriceGrid[PropertyIndex(x, y)] : 0; }

int64_t ChargeLandPrice(int x, int y, int post) {
    // Widened before multiplying: 300,000 units are already 3 billion yen, past 32 bits.
    const int64_t amount = int64_t(GetLandPrice(x, y)) * kPropertyUnitYen;
    if (post == 1) BookAccountExpense(kBusinessExpenses, amount);
    return amount;
}

void ResetLandPrices() {
    LandPriceGrid.fill(0);
    LandPriceStep = LandPriceStepRecord{};
}
