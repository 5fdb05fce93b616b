// The one default of each periodic seam: an owner that is not there.
#include "sim/PeriodicOwners.h"

#include "world/WorldGrid.h"

// Year.
std::span<int64_t> YearOwners::YearlyTallySeries() { return {}; }
void YearOwners::ClearWhaleFlags() {}
void YearOwners::ClearShipYearlyCounters() {}

// Month.
void MonthOwners::PayStockDividends() {}
void MonthOwners::SetAmbientEventDay(int16_t) {}

// Day.
void DayOwners::CloseDailyAccounts() {}
// Must be negative: OnNewDay takes 0 or more as a found mark, so a default of 0 would raise the
// marked-day notice daily.
int DayOwners::FindCalendarMark(int32_t, int32_t, int32_t, int32_t) { return -1; }
int DayOwners::RemoveCalendarMark(int32_t, int32_t, int32_t, int32_t) { return 0; }
void DayOwners::UpdateStockPrices() {}
void DayOwners::ProcessDuePayments() {}
void DayOwners::CheckPaymentReminder() {}
void DayOwners::StepInterestRate() {}

// Hour.
int HourOwners::StationCount() { return 0; }
// Leaves the view untouched; OnHourTick skips the station on false before reading it.
bool HourOwners::Station(int, StationHourView&) { return false; }
int64_t HourOwners::ChargeStationHourlyCost(int32_t, int32_t, int32_t, int32_t) { return 0; }
bool HourOwners::HasMap() { return false; }
// A zeroed cell passes IsFactoryGround (not sloped, low bits clear), so FactoryCells goes on to
// ask GridCell about it.
FactoryLandCell HourOwners::LandCell(int, int) { return {}; }
FactoryGridCell HourOwners::GridCell(int, int, int) { return {}; }
// Both lookups are virtual, so an owner that overrides only LandCell and GridCell still gets a
// correct list.
void HourOwners::FactoryCells(std::vector<FactoryCellAt>& out) {
    out.clear();
    // Row order matters: UpdateType36Cells charges and grows yards in list order, and later cells
    // see earlier growth.
    for (int y = 0; y < CWorldGrid::kSide; ++y)
        for (int x = 0; x < CWorldGrid::kSide; ++x) {
            const FactoryLandCell land = LandCell(x, y);
            if (!IsFactoryGround(land)) continue;
            // Only the structure at ground level counts; a factory cell at another level is not
            // listed.
            if (GridCell(x, y, land.groundLevel).category == CategoryFactory)
                out.push_back({int16_t(x), int16_t(y), land.groundLevel});
        }
}
void HourOwners::SetGridSubtype(int, int, int, uint8_t) {}
int64_t HourOwners::ChargeFactoryCostA(int, int, int, int) { return 0; }
int64_t HourOwners::ChargeFactoryCostB(int, int, int, int) { return 0; }
void HourOwners::StepConstructionSites() {}
void HourOwners::GrowMapEdgeLinks() {}
void HourOwners::UpdatePaletteHour(int32_t, int32_t, int32_t) {}
void HourOwners::InvertRoadTrafficPhases() {}
void HourOwners::AmbientOnHour(int32_t, int32_t, int32_t) {}
void HourOwners::ShipsOnHour(int32_t, int32_t) {}
void HourOwners::FireworksOnHour(int32_t, int32_t, int32_t) {}
void HourOwners::CheckMoneyGoals() {}
void HourOwners::PlayMonthMusic(int32_t) {}

// Minute.
void MinuteOwners::UpdateAccountHistory() {}
// Null cost fields and slotByte 0xFF make the minute step skip both the charging and the
// stopped-train test.
TrainSlotView MinuteOwners::TrainSlot(int) { return {}; }
// The caller has already taken the whole minutes off: a runningTime of 100 posts 3 and keeps 4,
// even when 0 is returned.
int64_t MinuteOwners::PostTrainRunningCost(int, int32_t) { return 0; }
void MinuteOwners::TallyMapAssets() {}
void MinuteOwners::SmoothPassengerPool() {}
void MinuteOwners::StepBusinessCycle(int64_t) {}
void MinuteOwners::StepWeather(int64_t) {}
void MinuteOwners::StepPropertyBusiness() {}
void MinuteOwners::ScanPropertyMarkers() {}
void MinuteOwners::StepLandPriceRow() {}
void MinuteOwners::UpdateCraneArms() {}
