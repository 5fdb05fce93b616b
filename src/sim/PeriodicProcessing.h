#pragma once
// The periodic processing: what the clock runs when the calendar crosses a
// year, a month, a day, an hour and a minute. Each step is a fixed sequence
// of calls into the owners of the data; every step returns at once while the
// play state's suspended flag is set (the title screen).
//
// The steps reach their owners through PeriodicOwners. The game's own
// implementation calls every owner that exists (the company accounts, the
// payments and stocks, the business cycle); an owner that is not built yet
// is simply not called, and reads as empty (no station, no train, no map).
// Tests put in a recording implementation with SetPeriodicOwners.
#include <cstdint>
#include <span>

// Where the minute step finds the cost values of a train slot. The train's
// running record keeps them apart from each other, so the step reaches them
// one by one; all null: the slot has no cost values.
struct TrainCostFields {
    int32_t* runningTime = nullptr;     // running time not yet charged, 1/32 game minute
    uint32_t* dailyCostTotal = nullptr; // capped at kMaxDailyTrainCost, cleared at 00:00
    uint32_t* dailyCounter = nullptr;   // cleared at 00:00
    explicit operator bool() const { return runningTime && dailyCostTotal && dailyCounter; }
};

// The same values held together (a train's cost values outside the fleet).
struct TrainCostRecord {
    int32_t runningTime = 0;
    uint32_t dailyCostTotal = 0;
    uint32_t dailyCounter = 0;
    TrainCostFields Fields() { return {&runningTime, &dailyCostTotal, &dailyCounter}; }
};
inline constexpr uint32_t kMaxDailyTrainCost = 3'000'000'000u;

struct TrainSlotView {
    uint8_t slotByte = 0xFF; // 0xFF: a free slot
    uint8_t flagByte = 0;
    uint8_t runState = 0;
    TrainCostFields cost;
};

// What the hourly step needs of a station record in use.
struct StationHourView {
    int32_t kind = 0;
    int32_t platformLength = 0; // cells
    int32_t anchorSubtype = 0;  // subtype of the structure at the anchor cell
    int32_t anchorLevel = 0;
    int32_t groundLevel = 0; // the land's ground level at the anchor cell
    // Passengers boarded and alighted today, and on the three days before
    // (newest first); the record keeps the two apart.
    int32_t* boardedToday = nullptr;
    int32_t* boardedHistory = nullptr; // 3 counters
    int32_t* alightedToday = nullptr;
    int32_t* alightedHistory = nullptr; // 3 counters
};
inline constexpr int kStationHistoryDays = 3;

// What the factory step needs of a map cell.
struct FactoryLandCell {
    uint8_t byte0 = 0; // bits 0..1 set: not dry land for a factory
    uint8_t groundLevel = 0;
    uint8_t sloped = 0;
};
struct FactoryGridCell {
    uint8_t category = 0;
    uint8_t subtype = 0;
    uint8_t direction = 0;
};

// Every default answers as an owner that is not there: no tally series, no
// calendar mark, no station, no map, a free train slot, nothing charged.
class PeriodicOwners {
public:
    virtual ~PeriodicOwners() = default;

    // Year.
    virtual std::span<int64_t> YearlyTallySeries() { return {}; } // kYearlyTallyLength entries, or empty
    virtual void ClearWhaleFlags() {}
    virtual void ClearShipYearlyCounters() {}
    // Month.
    virtual void PayStockDividends() {}
    virtual void SetAmbientEventDay(int16_t day);
    // Day.
    virtual void CloseDailyAccounts() {}
    // The index of the calendar mark of a date and kind, -1 when none; the
    // removal answers 1 when it cleared one.
    virtual int FindCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind);
    virtual int RemoveCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind);
    virtual void UpdateStockPrices() {}
    virtual void ProcessDuePayments() {}
    virtual void CheckPaymentReminder() {}
    virtual void StepInterestRate() {}
    // Hour.
    virtual int StationCount() { return 0; }
    // Fills out from the station record at index; false when the record is not in use.
    [[nodiscard]] virtual bool Station(int index, StationHourView& out);
    // Books the station's hourly cost (posted); returns the amount.
    virtual int64_t ChargeStationHourlyCost(
        int32_t kind, int32_t platformLength, int32_t subtypePlusOne, int32_t depth);
    virtual bool HasMap() { return false; }
    virtual FactoryLandCell LandCell(int x, int y);
    virtual FactoryGridCell GridCell(int x, int y, int level);
    virtual void SetGridSubtype(int x, int y, int level, uint8_t subtype);
    // Book a factory's costs (posted) for the building of a subtype whose
    // anchor is (x, y) at a level; return the amount.
    virtual int64_t ChargeFactoryCostA(int subtype, int x, int y, int level);
    virtual int64_t ChargeFactoryCostB(int subtype, int x, int y, int level);
    virtual void StepConstructionSites() {}
    virtual void GrowMapEdgeLinks() {}
    virtual void UpdatePaletteHour(int32_t month, int32_t day, int32_t hour);
    virtual void InvertRoadTrafficPhases() {}
    virtual void AmbientOnHour(int32_t month, int32_t day, int32_t hour);
    virtual void ShipsOnHour(int32_t month, int32_t hour);
    virtual void FireworksOnHour(int32_t month, int32_t hour, int32_t weekday);
    virtual void CheckMoneyGoals() {}
    virtual void PlayMonthMusic(int32_t track);
    // Minute.
    virtual void UpdateAccountHistory() {}
    virtual TrainSlotView TrainSlot(int slot);
    // Books the running cost of a slot's train for whole game minutes
    // (posted); returns the amount.
    virtual int64_t PostTrainRunningCost(int slot, int32_t minutes);
    virtual void TallyMapAssets() {}
    virtual void SmoothPassengerPool() {}
    virtual void StepBusinessCycle(int64_t gameTime);
    virtual void StepWeather(int64_t gameTime);
    virtual void StepPropertyBusiness() {}
    virtual void ScanPropertyMarkers() {}
    virtual void StepLandPriceRow() {}
    virtual void UpdateCraneArms() {}
};

// Puts in the owners the steps call; null puts the game's own back.
void SetPeriodicOwners(PeriodicOwners* owners);
PeriodicOwners& GetPeriodicOwners();

// 1 on a working day from 8 to 18 o'clock; read by the construction sites
// and the cranes.
extern int32_t WorkingHoursFlag;

inline constexpr int kYearlyTallyLength = 20;

// The music of the 1st of each month (0: none); index month - 1.
int32_t MonthMusicTrack(int32_t month);

// The year step: shifts the yearly tallies, clears the whale flags and the
// ships' yearly counters.
void ShiftYearlyHistory();
// The month step that the calendar runs at the year rollover; the clock
// runs the same actions on every month flag (RunMonthStep).
void OnNewMonthEvent();
void RunMonthStep();
// The day step: 1 when it raised a notice that waits for the player.
int32_t OnNewDay();
void OnHourTick();
void OnMinuteTick();
// The hourly step of the factories: each building advances the first yard
// cell that is still growing and pays for it.
void UpdateType36Cells();
