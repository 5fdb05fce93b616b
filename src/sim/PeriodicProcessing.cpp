#include "sim/PeriodicProcessing.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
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
#include "sound/MusicPlayer.h"
#include "core/OptionTable.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "ui/CalendarMarks.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <array>

int32_t WorkingHoursFlag = 0;

namespace {

// The kind every calendar mark carries.
constexpr int32_t kCalendarMarkKind = 0;

// The owners the game has today: the company accounts, the payments and
// stocks, the business cycle, the palettes, the map tallies with the
// passenger pools and the yearly tally series, the stations, and the land
// and world grid under the factories, the construction sites with their
// cranes and the map-edge links, the property grid with its markers and the
// land prices, the fireworks, the trains, road traffic, ambient objects,
// ships, music and weather.
class GamePeriodicOwners final : public PeriodicOwners {
public:
    void PayStockDividends() override { ::PayStockDividends(); }
    void CloseDailyAccounts() override { ::CloseDailyAccounts(); }
    // The calendar window's marked days.
    int FindCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind) override {
        return ::FindCalendarMark(year, month, day, kind);
    }
    int RemoveCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind) override {
        return ::RemoveCalendarMark(year, month, day, kind);
    }
    void UpdateStockPrices() override { ::UpdateStockPrices(); }
    // The month's tune at the music's default priority, queued, following
    // the game speed.
    void PlayMonthMusic(int32_t track) override {
        if (CMusicPlayer* music = GameMusicPlayer()) (void)music->Play(track, 1.0f, -1, 0, 1, 1, 1, 1);
    }
    void ProcessDuePayments() override { ::ProcessDuePayments(); }
    void CheckPaymentReminder() override { ::CheckPaymentReminder(); }
    void StepInterestRate() override { ::StepInterestRate(); }
    int64_t ChargeStationHourlyCost(int32_t kind, int32_t length, int32_t subtypePlusOne, int32_t depth) override {
        return ::ChargeStationHourlyCost(kind, 1, length, subtypePlusOne, depth);
    }
    int64_t ChargeFactoryCostA(int subtype, int x, int y, int level) override {
        return ::ChargeFactoryCostA(subtype, x, y, 1, level);
    }
    int64_t ChargeFactoryCostB(int subtype, int x, int y, int level) override {
        return ::ChargeFactoryCostB(subtype, x, y, 1, level);
    }
    void CheckMoneyGoals() override { ::CheckMoneyGoals(); }
    void UpdateAccountHistory() override { ::UpdateAccountHistory(); }
    int64_t PostTrainRunningCost(int slot, int32_t minutes) override {
        return ::PostTrainRunningCost(slot, 1, minutes);
    }
    void StepBusinessCycle(int64_t gameTime) override { ::StepBusinessCycle(gameTime); }
    void StepWeather(int64_t gameTime) override { UpdateWeatherHourly(gameTime); }
    std::span<int64_t> YearlyTallySeries() override { return YearlyTallySeriesStore(); }
    void TallyMapAssets() override { ::TallyMapAssets(); }
    void SmoothPassengerPool() override { ::SmoothPassengerPool(); }
    void StepConstructionSites() override {
        if (CConstructionMap* sites = SingletonTable.constructionMap) sites->Step();
    }
    void GrowMapEdgeLinks() override {
        if (CMapEdgeLinks* links = SingletonTable.mapEdgeLinks) links->Grow();
    }
    void UpdateCraneArms() override { ::UpdateCraneArms(); }
    // The property business, its markers and the land prices.
    void StepPropertyBusiness() override { ::StepPropertyBusiness(); }
    void ScanPropertyMarkers() override { ::ScanPropertyMarkers(); }
    void StepLandPriceRow() override { ::StepLandPriceRow(); }
    void InvertRoadTrafficPhases() override {
        if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->SwapJunctionPhase();
    }
    // The ships' hourly voyages and the year's new voyage schedule.
    void ShipsOnHour(int32_t month, int32_t hour) override {
        if (CShipManager* ships = SingletonTable.shipManager) ships->OnHour(month, hour);
    }
    // The fireworks' displays on the Saturday evenings of August.
    void FireworksOnHour(int32_t month, int32_t hour, int32_t weekday) override {
        if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->OnHour(month, hour, weekday);
    }
    void ClearShipYearlyCounters() override {
        if (CShipManager* ships = SingletonTable.shipManager) ships->ClearSchedule();
    }
    // The ambient objects' calendar rules, the month's event day and the
    // year's whale visits.
    void AmbientOnHour(int32_t month, int32_t day, int32_t hour) override {
        if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->OnHour(month, day, hour);
    }
    void SetAmbientEventDay(int16_t day) override {
        if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->SetEventDay(day);
    }
    void ClearWhaleFlags() override {
        if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->ClearWhaleFlags();
    }
    void UpdatePaletteHour(int32_t month, int32_t day, int32_t hour) override {
        if (CPaletteSet* palettes = SingletonTable.paletteSet) palettes->UpdateSeasonIndex(month, hour, day);
    }

    // The stations in use, with the subtype at their anchor cell and the
    // land's ground level under it.
    int StationCount() override { return SingletonTable.stationList ? CStationList::kStationRecords : 0; }
    bool Station(int index, StationHourView& out) override {
        CStationList* list = SingletonTable.stationList;
        if (!list || index < 0 || index >= CStationList::kStationRecords) return false;
        StationRecord& r = list->Records[index];
        if (!r.InUse()) return false;
        out.kind = r.Kind;
        out.platformLength = r.Data.PlatformLength;
        out.anchorLevel = r.AnchorLevel;
        out.anchorSubtype = 0;
        out.groundLevel = 0;
        const bool onMap = r.AnchorX >= 0 && r.AnchorX < CWorldGrid::kSide && r.AnchorY >= 0 &&
            r.AnchorY < CWorldGrid::kSide && r.AnchorLevel >= 0 && r.AnchorLevel < CWorldGrid::kLevels;
        if (onMap && SingletonTable.worldGrid)
            out.anchorSubtype = SingletonTable.worldGrid->CellAt(r.AnchorLevel, r.AnchorX, r.AnchorY)->subtype;
        if (onMap && SingletonTable.land) out.groundLevel = SingletonTable.land->GetCellHeight(r.AnchorX, r.AnchorY);
        out.boardedToday = &r.Data.BoardedToday;
        out.boardedHistory = r.Data.BoardedHistory;
        out.alightedToday = &r.Data.AlightedToday;
        out.alightedHistory = r.Data.AlightedHistory;
        return true;
    }

    // The factories' ground and cells, from the land and the world grid.
    bool HasMap() override {
        return SingletonTable.worldGrid && SingletonTable.land && !SingletonTable.land->cells.empty();
    }
    FactoryLandCell LandCell(int x, int y) override {
        const ::LandCell& cell = SingletonTable.land->cells[size_t(y) * kLandCells + size_t(x)];
        return {cell.waterClass, cell.groundLevel, cell.sloped};
    }
    FactoryGridCell GridCell(int x, int y, int level) override {
        if (level < 0 || level >= CWorldGrid::kLevels) return {};
        const CellRecord* cell = SingletonTable.worldGrid->CellAt(level, x, y);
        return {cell->category, cell->subtype, cell->direction};
    }
    // The fleet's slots: the running record holds the steps run since the
    // last charge, the day's cost and the day's fares.
    TrainSlotView TrainSlot(int slot) override {
        CTrainFleet* fleet = SingletonTable.trainFleet;
        if (!fleet || slot < 0 || slot >= CTrainFleet::kTrainSlots) return {};
        TrainSlotView view;
        view.slotByte = fleet->typeByte[size_t(slot)];
        view.flagByte = fleet->onTrack[size_t(slot)];
        view.runState = fleet->runState[size_t(slot)];
        if (fleet->IsSlotUsed(slot)) {
            TrainRunRecord& run = fleet->runs[size_t(slot)];
            view.cost = {&run.steps, &run.cost, &run.revenue};
        }
        return view;
    }
    void SetGridSubtype(int x, int y, int level, uint8_t subtype) override {
        if (level >= 0 && level < CWorldGrid::kLevels) SingletonTable.worldGrid->CellAt(level, x, y)->subtype = subtype;
    }
};

GamePeriodicOwners g_gameOwners;
PeriodicOwners* g_owners = &g_gameOwners;

bool Suspended() { return PlayState.suspended != 0; }

// Music of the 1st of January .. November; December has none.
constexpr std::array<int32_t, 12> kMonthMusic = {169, 179, 162, 165, 164, 170, 168, 180, 163, 167, 166, 0};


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


// A factory cell stands on dry, flat land.
bool FactoryGround(HourOwners& o, int x, int y, int& level) {
    const FactoryLandCell land = o.LandCell(x, y);
    if (land.sloped != 0 || (land.byte0 & 3) != 0) return false;
    level = land.groundLevel;
    return true;
}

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
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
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

void SetPeriodicOwners(PeriodicOwners* owners) { g_owners = owners ? owners : &g_gameOwners; }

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
    for (int i = 0; i < stations && i < CStationList::kStationRecords; ++i) {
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
    for (int y = 0; y < CWorldGrid::kSide; ++y) {
        for (int x = 0; x < CWorldGrid::kSide; ++x) {
            int level = 0;
            if (!FactoryGround(o, x, y, level)) continue;
            const FactoryGridCell cell = o.GridCell(x, y, level);
            if (cell.category != CategoryFactory) continue;
            o.ChargeFactoryCostB(cell.subtype, x, y, level);
            if (cell.subtype <= 2) GrowYard(o, cell.subtype, cell.direction, x, y, level);
        }
    }
}
