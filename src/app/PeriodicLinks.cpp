// The owners the periodic steps call in the game (sim/PeriodicOwners.h):
// the owners of every floor, in the singleton table.
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "sim/AmbientObjectManager.h"
#include "sim/BusinessCycle.h"
#include "sim/CalendarMarks.h"
#include "sim/CompanyAccounts.h"
#include "sim/Fireworks.h"
#include "sim/LandPrices.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "sim/Payments.h"
#include "sim/PeriodicProcessing.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "sim/Weather.h"
#include "sound/MusicPlayer.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/WorldGrid.h"

#include <utility>
#include <vector>

namespace {

// The owners the game has today: the company accounts, the payments and
// stocks, the business cycle, the palettes, the map tallies with the
// passenger pools and the yearly tally series, the stations, and the land
// and world grid under the factories, the construction sites with their
// cranes and the map-edge links, the property grid with its markers and the
// land prices, the fireworks, the trains, road traffic, ambient objects,
// ships, music and weather.
class GamePeriodicOwnersLinks final : public PeriodicOwners {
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
        const CellRecord* cell = std::as_const(*SingletonTable.worldGrid).CellAt(level, x, y);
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
    // The columns the grid keeps as holding a factory at some level, in
    // column order, are the only ones where a walk of every cell can find a
    // factory on its ground: each is checked as the walk checks it.
    void FactoryCells(std::vector<FactoryCellAt>& out) override {
        out.clear();
        const std::vector<::LandCell>& land = SingletonTable.land->cells;
        if (land.size() < size_t(kLandCells) * kLandCells) return;
        CWorldGrid& grid = *SingletonTable.worldGrid;
        for (const uint16_t column : grid.FactoryColumns()) {
            const int x = column % CWorldGrid::kSide, y = column / CWorldGrid::kSide;
            const ::LandCell& cell = land[size_t(y) * kLandCells + size_t(x)];
            if (!IsFactoryGround({cell.waterClass, cell.groundLevel, cell.sloped})) continue;
            const int level = cell.groundLevel;
            if (level < CWorldGrid::kLevels && std::as_const(grid).CellAt(level, x, y)->category == CategoryFactory)
                out.push_back({int16_t(x), int16_t(y), uint8_t(level)});
        }
    }
    void SetGridSubtype(int x, int y, int level, uint8_t subtype) override {
        if (level >= 0 && level < CWorldGrid::kLevels) SingletonTable.worldGrid->CellAt(level, x, y)->subtype = subtype;
    }
};

} // namespace

PeriodicOwners& GamePeriodicOwners() {
    static GamePeriodicOwnersLinks owners;
    return owners;
}
