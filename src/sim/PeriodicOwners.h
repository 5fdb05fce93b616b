#pragma once
// The owners the periodic steps call, one seam for each step: the year, the
// month, the day, the hour and the minute. PeriodicOwners joins the five, so
// the game (and a test) puts in one object that answers all of them; each
// step sees only its own period's seam.
//
// Every seam's default (PeriodicOwners.cpp, the one file of defaults) answers
// as an owner that is not there: no tally series, no calendar mark, no
// station, no map, a free train slot, nothing charged.
#include <cstdint>
#include <span>
#include <vector>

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
// A factory stands only on flat, dry land.
inline bool IsFactoryGround(const FactoryLandCell& land) { return land.sloped == 0 && (land.byte0 & 3) == 0; }
// A map cell on factory ground whose structure at the ground level is a
// factory's.
struct FactoryCellAt {
    int16_t x = 0, y = 0;
    uint8_t level = 0;
    bool operator==(const FactoryCellAt&) const = default;
};

class YearOwners {
public:
    virtual ~YearOwners() = default;
    virtual std::span<int64_t> YearlyTallySeries(); // kYearlyTallyLength entries, or empty
    virtual void ClearWhaleFlags();
    virtual void ClearShipYearlyCounters();
};

class MonthOwners {
public:
    virtual ~MonthOwners() = default;
    virtual void PayStockDividends();
    virtual void SetAmbientEventDay(int16_t day);
};

class DayOwners {
public:
    virtual ~DayOwners() = default;
    virtual void CloseDailyAccounts();
    // The index of the calendar mark of a date and kind, -1 when none; the
    // removal answers 1 when it cleared one.
    virtual int FindCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind);
    virtual int RemoveCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind);
    virtual void UpdateStockPrices();
    virtual void ProcessDuePayments();
    virtual void CheckPaymentReminder();
    virtual void StepInterestRate();
};

class HourOwners {
public:
    virtual ~HourOwners() = default;
    virtual int StationCount();
    // Fills out from the station record at index; false when the record is not in use.
    [[nodiscard]] virtual bool Station(int index, StationHourView& out);
    // Books the station's hourly cost (posted); returns the amount.
    virtual int64_t ChargeStationHourlyCost(
        int32_t kind, int32_t platformLength, int32_t subtypePlusOne, int32_t depth);
    virtual bool HasMap();
    virtual FactoryLandCell LandCell(int x, int y);
    virtual FactoryGridCell GridCell(int x, int y, int level);
    // Every factory cell of the map (FactoryCellAt) in the order of the
    // rows, each row from x = 0, in place of out's contents. The default asks
    // LandCell and GridCell of every cell; an owner that holds the cells
    // reads them at once.
    virtual void FactoryCells(std::vector<FactoryCellAt>& out);
    virtual void SetGridSubtype(int x, int y, int level, uint8_t subtype);
    // Book a factory's costs (posted) for the building of a subtype whose
    // anchor is (x, y) at a level; return the amount.
    virtual int64_t ChargeFactoryCostA(int subtype, int x, int y, int level);
    virtual int64_t ChargeFactoryCostB(int subtype, int x, int y, int level);
    virtual void StepConstructionSites();
    virtual void GrowMapEdgeLinks();
    virtual void UpdatePaletteHour(int32_t month, int32_t day, int32_t hour);
    virtual void InvertRoadTrafficPhases();
    virtual void AmbientOnHour(int32_t month, int32_t day, int32_t hour);
    virtual void ShipsOnHour(int32_t month, int32_t hour);
    virtual void FireworksOnHour(int32_t month, int32_t hour, int32_t weekday);
    virtual void CheckMoneyGoals();
    virtual void PlayMonthMusic(int32_t track);
};

class MinuteOwners {
public:
    virtual ~MinuteOwners() = default;
    virtual void UpdateAccountHistory();
    virtual TrainSlotView TrainSlot(int slot);
    // Books the running cost of a slot's train for whole game minutes
    // (posted); returns the amount.
    virtual int64_t PostTrainRunningCost(int slot, int32_t minutes);
    virtual void TallyMapAssets();
    virtual void SmoothPassengerPool();
    virtual void StepBusinessCycle(int64_t gameTime);
    virtual void StepWeather(int64_t gameTime);
    virtual void StepPropertyBusiness();
    virtual void ScanPropertyMarkers();
    virtual void StepLandPriceRow();
    virtual void UpdateCraneArms();
};

// All five seams in one object.
class PeriodicOwners : public YearOwners,
                       public MonthOwners,
                       public DayOwners,
                       public HourOwners,
                       public MinuteOwners {};
