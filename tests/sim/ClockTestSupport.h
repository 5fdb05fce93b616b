/*
 * Gives tests a game clock whose time and surroundings they control. The fixture hooks a fake
 * timer and a recording owner object into the clock and resets the shared global state around each
 * test. A test fills the owner's tables, picks a date with SetDate and moves time on with Frame.
 * What the periodic steps did is then read back from the owner's log of names and arguments, or
 * from the tables they changed.
 */
#pragma once
// A recording stand-in for the owners the periodic steps call, a fake
// millisecond timer, and a fixture that gives every test a fresh clock,
// calendar and notice queue and puts the game's own owners back afterwards.
#include <gtest/gtest.h>

#include "core/GameInfo.h"
#include "core/Random.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/PeriodicProcessing.h"
#include "core/OptionTable.h"
#include "transport/TrainFleet.h"
#include "world/WorldGrid.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// Records the name of every call the steps make, in order; answers from
// small tables the test fills.
class RecordingOwners : public PeriodicOwners {
public:
    // Runs parallel to args: entry i of both belongs to the same call. Log appends to both and
    // Clear empties both, so adding to one alone would make ArgsOf return the wrong arguments.
    std::vector<std::string> calls;
    std::vector<std::vector<int64_t>> args; // the arguments of each call

    // Year.
    std::array<int64_t, kYearlyTallyLength> tallies{};
    // While false, YearlyTallySeries hands out an empty span, so a test must set this before its
    // tallies can be seen.
    bool hasTallies = false;
    // Day.
    std::map<std::pair<int, int>, int> marks; // (month, day) -> index
    // Hour.
    struct StationEntry {
        bool used = true;
        StationHourView view;
        std::array<int32_t, 4> boarded{}; // today, then one, two and three days back
        std::array<int32_t, 4> alighted{};
    };
    std::vector<StationEntry> stations;
    bool map = false;
    std::map<std::pair<int, int>, FactoryLandCell> land;  // default: dry at level 0
    std::map<std::pair<int, int>, FactoryGridCell> cells; // default: empty
    // Counts land and grid reads with a coordinate outside 0 to 255. Such reads are still
    // answered, so a scan that leaves the map shows up here and not as a crash.
    int offMapReads = 0;
    // Minute.
    std::array<TrainSlotView, CTrainFleet::kTrainSlots> trains{};
    // TrainSlot fills the view's cost from here, so a cost stored in trains is overwritten on each
    // read.
    std::array<TrainCostRecord, CTrainFleet::kTrainSlots> costs{};
    int64_t trainCost = 0; // what each running-cost booking returns

    void Log(const char* name, std::vector<int64_t> values = {}) {
        calls.emplace_back(name);
        args.push_back(std::move(values));
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name;
        return n;
    }
    // The arguments of the n-th call of a name (empty when there is none).
    std::vector<int64_t> ArgsOf(const std::string& name, int occurrence = 0) const {
        // The occurrence counts from 0, and seen moves on only when the name matches, because &&
        // skips the increment otherwise. For calls A, B, A, asking for A with occurrence 1 passes
        // over the first A and returns args[2].
        int seen = 0;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == name && seen++ == occurrence) return args[i];
        return {};
    }
    void Clear() {
        calls.clear();
        args.clear();
    }

    std::span<int64_t> YearlyTallySeries() override {
        Log("YearlyTallySeries");
        return hasTallies ? std::span<int64_t>(tallies) : std::span<int64_t>();
    }
    void ClearWhaleFlags() override { Log("ClearWhaleFlags"); }
    void ClearShipYearlyCounters() override { Log("ClearShipYearlyCounters"); }
    void PayStockDividends() override { Log("PayStockDividends"); }
    void SetAmbientEventDay(int16_t day) override { Log("SetAmbientEventDay", {day}); }
    void CloseDailyAccounts() override { Log("CloseDailyAccounts"); }
    // Marks by (month, day); the year and kind the step passes are logged.
    int FindCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind) override {
        Log("FindCalendarMark", {year, month, day, kind});
        // The lookup ignores year and kind, so a test that cares about them has to check the
        // logged arguments. A missing mark gives -1, which keeps index 0 usable as a real mark.
        auto it = marks.find({month, day});
        return it == marks.end() ? -1 : it->second;
    }
    int RemoveCalendarMark(int32_t year, int32_t month, int32_t day, int32_t kind) override {
        Log("RemoveCalendarMark", {year, month, day, kind});
        // Erasing makes a second removal of the same day return 0, and FindCalendarMark then no
        // longer finds it.
        return marks.erase({month, day}) != 0 ? 1 : 0;
    }
    void UpdateStockPrices() override { Log("UpdateStockPrices"); }
    void ProcessDuePayments() override { Log("ProcessDuePayments"); }
    void CheckPaymentReminder() override { Log("CheckPaymentReminder"); }
    void StepInterestRate() override { Log("StepInterestRate"); }
    int StationCount() override { return int(stations.size()); }
    bool Station(int i, StationHourView& out) override {
        StationEntry& s = stations[std::size_t(i)];
        // An unused entry returns false before anything is written, so the caller's view keeps its
        // old contents.
        if (!s.used) return false;
        out = s.view;
        // The view points into the entry itself, so what a step writes to the counters can be read
        // from stations afterwards. The vector must not grow while a step holds such a view, since
        // reallocation would leave the pointers dangling.
        out.boardedToday = &s.boarded[0];
        out.boardedHistory = &s.boarded[1];
        out.alightedToday = &s.alighted[0];
        out.alightedHistory = &s.alighted[1];
        return true;
    }
    int64_t ChargeStationHourlyCost(int32_t kind, int32_t length, int32_t sub, int32_t depth) override {
        Log("ChargeStationHourlyCost", {kind, length, sub, depth});
        return 0;
    }
    bool HasMap() override {
        // Logged as FactoryScan and not under the method's own name: a test that counts HasMap
        // would find 0.
        Log("FactoryScan");
        return map;
    }
    FactoryLandCell LandCell(int x, int y) override {
        if (x < 0 || x > 255 || y < 0 || y > 255) ++offMapReads;
        auto it = land.find({x, y});
        return it == land.end() ? FactoryLandCell{4, 0, 0} : it->second;
    }
    FactoryGridCell GridCell(int x, int y, int) override {
        if (x < 0 || x > 255 || y < 0 || y > 255) ++offMapReads;
        auto it = cells.find({x, y});
        return it == cells.end() ? FactoryGridCell{} : it->second;
    }
    // The index operator creates a default cell where none was set, so after this call SubtypeAt
    // reports the new subtype there and no longer -1.
    void SetGridSubtype(int x, int y, int, uint8_t subtype) override { cells[{x, y}].subtype = subtype; }
    int SubtypeAt(int x, int y) const {
        auto it = cells.find({x, y});
        return it == cells.end() ? -1 : it->second.subtype;
    }
    int64_t ChargeFactoryCostA(int s, int x, int y, int level) override {
        Log("ChargeFactoryCostA", {s, x, y, level});
        return 0;
    }
    int64_t ChargeFactoryCostB(int s, int x, int y, int level) override {
        Log("ChargeFactoryCostB", {s, x, y, level});
        return 0;
    }
    void StepConstructionSites() override { Log("StepConstructionSites"); }
    void GrowMapEdgeLinks() override { Log("GrowMapEdgeLinks"); }
    // This hook and the ones below with unnamed parameters drop their arguments. ArgsOf returns an
    // empty list for them, the same as for a call that never happened, so use Count to tell the
    // two apart.
    void UpdatePaletteHour(int32_t, int32_t, int32_t) override { Log("UpdatePaletteHour"); }
    void InvertRoadTrafficPhases() override { Log("InvertRoadTrafficPhases"); }
    void AmbientOnHour(int32_t, int32_t, int32_t) override { Log("AmbientOnHour"); }
    void ShipsOnHour(int32_t, int32_t) override { Log("ShipsOnHour"); }
    void FireworksOnHour(int32_t, int32_t, int32_t) override { Log("FireworksOnHour"); }
    void CheckMoneyGoals() override { Log("CheckMoneyGoals"); }
    void PlayMonthMusic(int32_t track) override { Log("PlayMonthMusic", {track}); }
    void UpdateAccountHistory() override { Log("UpdateAccountHistory"); }
    TrainSlotView TrainSlot(int slot) override {
        // Logging slot 0 alone turns a pass over all slots into one entry, which keeps the order
        // of the steps readable in the log.
        if (slot == 0) Log("TrainSlots");
        TrainSlotView view = trains[std::size_t(slot)];
        view.cost = costs[std::size_t(slot)].Fields();
        return view;
    }
    int64_t PostTrainRunningCost(int slot, int32_t minutes) override {
        Log("PostTrainRunningCost", {slot, minutes});
        return trainCost;
    }
    void TallyMapAssets() override { Log("TallyMapAssets"); }
    void SmoothPassengerPool() override { Log("SmoothPassengerPool"); }
    void StepBusinessCycle(int64_t time) override { Log("StepBusinessCycle", {time}); }
    void StepWeather(int64_t time) override { Log("StepWeather", {time}); }
    void StepPropertyBusiness() override { Log("StepPropertyBusiness"); }
    void ScanPropertyMarkers() override { Log("ScanPropertyMarkers"); }
    void StepLandPriceRow() override { Log("StepLandPriceRow"); }
    void UpdateCraneArms() override { Log("UpdateCraneArms"); }
};

// The fake millisecond timer: tests set FakeNow before each frame.
inline uint32_t FakeNow = 0;
// Reads the shared FakeNow, so time stands still until a test or Frame changes it.
class FakeClockTimer final : public ClockTimer {
public:
    uint32_t Milliseconds() override { return FakeNow; }
};

class ClockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        ClearNotices();
        ResetOptionTable();
        GameInfo.gameRunning = 1;
        WorkingHoursFlag = 0;
        FakeNow = 0;
        // The addresses of fixture members are handed out here. TearDown replaces them with null
        // before the members are destroyed, so that later code can't reach a dead timer or owner.
        SetClockTimer(&clockTimer);
        SetPeriodicOwners(&owners);
        // A fixed seed makes the random draws of a test repeat from run to run.
        SeedRandom(1);
    }
    void TearDown() override {
        SetPeriodicOwners(nullptr);
        SetClockTimer(nullptr);
        ResetOptionTable();
        GameInfo.gameRunning = 0;
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        ClearNotices();
    }

    // Sets the calendar to a date and time; the weekday and day-off flag
    // follow from the date.
    static void SetDate(int year, int month, int day, int hour, int minute) {
        GameCalendar.year = year;
        GameCalendar.month = month;
        GameCalendar.day = day;
        GameCalendar.hour = hour;
        GameCalendar.minute = minute;
        GameCalendar.second = 0;
        // DaysSince2000 takes day, year, month, unlike IsDayOff below, which takes year, month,
        // day. All are plain integers, so the compiler won't catch a swap.
        GameCalendar.weekday = WeekdayOfDayCount(DaysSince2000(day, year, month));
        // Needs the weekday stored just above, so the two lines can't change places.
        GameCalendar.holiday = IsDayOff(GameCalendar.weekday, year, month, day);
    }

    // One frame of the clock at the given timer reading.
    static int32_t Frame(uint32_t now) {
        // The timer must show the new reading before the clock runs, because AdvanceGameClock gets
        // no time as an argument.
        FakeNow = now;
        return AdvanceGameClock();
    }

    static int NoticeCount() {
        int n = 0;
        for (const NoticeSlot& s : NoticeQueue.slots) n += s.used;
        return n;
    }

    RecordingOwners owners;
    FakeClockTimer clockTimer;
};

} // namespace kvtest
