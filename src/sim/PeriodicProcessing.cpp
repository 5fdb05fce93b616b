#include "sim/PeriodicProcessing.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "core/TrainSlots.h"
#include "gfx/PaletteSet.h"
#include "sim/AmbientObjectManager.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/Fireworks.h"
#include "sim/GameClock.h"
#include "sim/LandPrices.h"
#include "sim/MapTallies.h"
#include "sim/Notices.h"
#include "sim/PassengerPool.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "sim/Weather.h"
#include "core/OptionTable.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <array>

namespace {

// The kind every calendar mark carries.
constexpr int32_t kCalendarMarkKind = 0;

PeriodicOwners* g_owners = &GamePeriodicOwners();

bool Suspended() { return PlayState.suspended != 0; }

// Music of the 1st of January .. November; December has none.
constexpr std::array<int32_t, 12> kMonthMusic = {WaveMusicJanuary, WaveMusicFebruary, WaveMusicMarch, WaveMusicApril,
    WaveMusicMay, WaveMusicJune, WaveMusicJuly, WaveMusicAugust, WaveMusicSeptember, WaveMusicOctober,
    WaveMusicNovember, WaveNone};


// The yard of a factory building: w cells along a row, h rows, from a start
// cell relative to the building's anchor, dx along a row, dy between rows.
struct YardWalk {
    int w, h, startX, startY, dx, dy;
};
// By building subtype (0..2) and direction (0..3).
constexpr std::array<std::array<YardWalk, 4>, 3> kYards = {{
    {{{2, 1, -1, 1, 1, 1}, {1, 2, 1, -1, 1, 1}, {2, 1, -1, -1, 1, 1}, {1, 2, -1, -1, 1, 1}}},
    {{{2, 2, 2, -1, -1, 1}, {2, 2, -1, -4, 1, 1}, {2, 2, -4, -1, 1, 1}, {2, 2, 0, 2, -1, -1}}},
    {{{4, 2, -3, 2, 1, -1}, {2, 4, 2, -3, -1, 1}, {4, 2, -3, -3, 1, 1}, {2, 4, -3, -3, 1, 1}}},
}};

constexpr uint8_t kFirstGrowingYard = 3;
constexpr uint8_t kLastGrowingYard = 10;


void GrowYard(HourOwners& o, int subtype, int direction, int x, int y, int level) {
    const YardWalk& walk = kYards[subtype][direction & 3];
    for (int row = 0; row < walk.h; ++row) {
        for (int col = 0; col < walk.w; ++col) {
            const int cx = x + walk.startX + col * walk.dx;
            const int cy = y + walk.startY + row * walk.dy;
            // Yards at the map's edge may reach past it; those cells do not exist.
            if (!OnMap(cx, cy)) continue;
            const int yardLevel = o.LandCell(cx, cy).groundLevel;
            const FactoryGridCell cell = o.GridCell(cx, cy, yardLevel);
            if (cell.category != CategoryFactory || cell.subtype < kFirstGrowingYard || cell.subtype > kLastGrowingYard)
                continue;
            o.SetGridSubtype(cx, cy, yardLevel, uint8_t(cell.subtype + 1));
            o.ChargeFactoryCostA(subtype, x, y, level);
            return;
        }
    }
}

void ChargeTrainRunningCosts(MinuteOwners& o, bool midnight) {
    bool stopped = false;
    for (int slot = 0; slot < kTrainSlotCount; ++slot) {
        const TrainSlotView train = o.TrainSlot(slot);
        if (const TrainCostFields cost = train.cost) {
            // Whole minutes are charged; the part of a minute stays.
            const int32_t t = *cost.runningTime;
            *cost.runningTime = t % 32;
            const int64_t charged = o.PostTrainRunningCost(slot, t / 32);
            // The day's total counts what was charged, up to its cap; the sum
            // is formed in 64 bits so that it cannot wrap below the cap.
            if (charged > 0) {
                const uint64_t total = uint64_t(*cost.dailyCostTotal) + uint32_t(uint64_t(charged));
                *cost.dailyCostTotal = total > kMaxDailyTrainCost ? kMaxDailyTrainCost : uint32_t(total);
            }
            if (midnight) {
                *cost.dailyCostTotal = 0;
                *cost.dailyCounter = 0;
            }
        }
        if (train.slotByte != 0xFF && train.flagByte == 1 && train.runState == 0x82) stopped = true;
    }
    if (stopped) RaiseNotice(notice::kTrainsStopped, kNoticeShownMs);
}

// Today's count becomes the newest day of the history, the oldest drops.
void ShiftDayCounters(int32_t* today, int32_t* history) {
    if (!today || !history) return;
    for (int day = kStationHistoryDays - 1; day > 0; --day) history[day] = history[day - 1];
    history[0] = *today;
    *today = 0;
}

} // namespace

void SetPeriodicOwners(PeriodicOwners* owners) { g_owners = owners ? owners : &GamePeriodicOwners(); }

PeriodicOwners& GetPeriodicOwners() { return *g_owners; }

int32_t MonthMusicTrack(int32_t month) {
    if (month < 1 || month > 12) return 0;
    return kMonthMusic[month - 1];
}

void ShiftYearlyHistory() {
    if (Suspended()) return;
    YearOwners& o = *g_owners;
    const std::span<int64_t> tallies = o.YearlyTallySeries();
    if (tallies.size() >= std::size_t(kYearlyTallyLength)) {
        for (int i = kYearlyTallyLength - 1; i > 0; --i) tallies[i] = tallies[i - 1];
        tallies[0] = 0;
    }
    o.ClearWhaleFlags();
    o.ClearShipYearlyCounters();
}

void RunMonthStep() {
    if (Suspended()) return;
    MonthOwners& o = *g_owners;
    if (GameCalendar.month == 6) o.PayStockDividends();
    o.SetAmbientEventDay(CAmbientObjectManager::DrawEventDay());
}

void OnNewMonthEvent() { RunMonthStep(); }

int32_t OnNewDay() {
    if (Suspended()) return 0;
    DayOwners& o = *g_owners;
    const GameCalendarRecord& c = GameCalendar;
    int32_t result = 0;
    o.CloseDailyAccounts();
    if (OptionValue(OptionId::CalendarNotices) != 0 && c.month == 1 && c.day == 1) {
        RaiseNotice(notice::kNewYear, kNoticeUntilClosed);
        result = 1;
    }
    if (o.FindCalendarMark(c.year, c.month, c.day, kCalendarMarkKind) >= 0) {
        (void)o.RemoveCalendarMark(c.year, c.month, c.day, kCalendarMarkKind);
        RaiseNotice(notice::kMarkedDay, kNoticeUntilClosed);
        result = 1;
    }
    o.UpdateStockPrices();
    o.ProcessDuePayments();
    o.CheckPaymentReminder();
    o.StepInterestRate();
    return result;
}

void OnHourTick() {
    if (Suspended()) return;
    HourOwners& o = *g_owners;
    const GameCalendarRecord& c = GameCalendar;
    const bool midnight = c.hour == 0 && c.minute == 0;
    const bool workingDay = c.holiday == 0;

    const int stations = o.StationCount();
    for (int i = 0; i < stations; ++i) {
        StationHourView station;
        if (!o.Station(i, station)) continue;
        const int32_t depth = station.anchorLevel - station.groundLevel;
        o.ChargeStationHourlyCost(
            station.kind, station.platformLength, station.anchorSubtype + 1, (depth < 0 ? -depth : depth) + 1);
        if (midnight) {
            ShiftDayCounters(station.boardedToday, station.boardedHistory);
            ShiftDayCounters(station.alightedToday, station.alightedHistory);
        }
    }

    if (workingDay && c.hour >= 10 && c.hour <= 17) UpdateType36Cells();

    WorkingHoursFlag = 0;
    if (workingDay && c.hour >= 8 && c.hour <= 18) {
        if (c.hour == 12 || c.hour == 16) o.StepConstructionSites();
        WorkingHoursFlag = 1;
        if (c.hour == 17) o.GrowMapEdgeLinks();
    }

    o.UpdatePaletteHour(c.month, c.day, c.hour);
    o.InvertRoadTrafficPhases();
    o.AmbientOnHour(c.month, c.day, c.hour);
    o.ShipsOnHour(c.month, c.hour);
    o.FireworksOnHour(c.month, c.hour, c.weekday);
    if (c.hour == 10) o.CheckMoneyGoals();
    if (OptionValue(OptionId::PlayList) == 0 && c.hour == 0 && c.day == 1 && c.month >= 1 && c.month <= 11)
        o.PlayMonthMusic(MonthMusicTrack(c.month));
}

void OnMinuteTick() {
    if (Suspended()) return;
    MinuteOwners& o = *g_owners;
    const GameCalendarRecord& c = GameCalendar;
    const int32_t m = c.minute;
    o.UpdateAccountHistory();
    if (m % 10 == 0) ChargeTrainRunningCosts(o, c.hour == 0 && m == 0);
    if (m % 10 != 0 && m % 5 == 0) o.TallyMapAssets();
    if (m == 5)
        o.SmoothPassengerPool();
    else if (m == 25)
        o.StepBusinessCycle(PlayState.gameTime);
    else if (m == 35)
        o.StepWeather(PlayState.gameTime);
    if (m % 12 == 0) {
        o.StepPropertyBusiness();
        o.ScanPropertyMarkers();
    }
    if (m == 55) o.StepLandPriceRow();
    o.UpdateCraneArms();
}

void UpdateType36Cells() {
    HourOwners& o = *g_owners;
    // Factories grow only while the game moves.
    if (PlayState.frameAdvance == 0 || !o.HasMap()) return;
    // The walk changes no cell's land or category (a yard only grows its
    // subtype), so the factory cells listed first are the ones a walk of
    // every cell would come to, in its order; each cell's subtype is read
    // as the walk reaches it, after the yards grown before it.
    std::vector<FactoryCellAt> cells;
    o.FactoryCells(cells);
    for (const FactoryCellAt& at : cells) {
        const int x = at.x, y = at.y, level = at.level;
        const FactoryGridCell cell = o.GridCell(x, y, level);
        if (cell.category != CategoryFactory) continue;
        o.ChargeFactoryCostB(cell.subtype, x, y, level);
        if (cell.subtype <= 2) GrowYard(o, cell.subtype, cell.direction, x, y, level);
    }
}
