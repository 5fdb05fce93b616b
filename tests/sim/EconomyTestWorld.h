/*
 * Stands in for the map and the company's holdings so that the books and the business cycle can
 * run in a test without a real game world. One fake answers the accounts' questions from plain
 * fields and adds up what it is told; the other only answers the cycle's questions. Both live in
 * function-local statics that the fixture resets and installs before a test and detaches after it.
 * A test sets the fields through World() and CycleWorld(), runs the code under test, then reads
 * the sums, the accounts or the notice queue.
 */
#pragma once
// A small fake world behind the books and the business cycle: one train in
// slot 0, a few tallies, owned and unowned cells, a record of what the
// property grid and the business tallies were told, and the map bonuses and
// notice window the cycle reads.
#include "core/Random.h"
#include "sim/BusinessCycle.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

class FakeEconomyWorld final : public AccountsWorld {
public:
    // Train slot 0: vehicle 7 with 3 cars.
    int32_t runningCost = 1'234; // per minute, -1 unknown
    int32_t baseFare = 150;      // -1 unknown
    int64_t trainPrice = 10'000'000;
    bool slotUsed = true;
    int64_t trackValue = 0, portValue = 0, airportValue = 0, countTally = 0, yearlyTally = 0;
    int64_t ownedProperty = 0;
    int recounts = 0, agings = 0;
    bool owned = true, ownable = true;
    int anchorCategory = 0;
    // Indexed by window id, 0 to 148; an id outside that range makes at() throw, so a wrong id
    // fails the test instead of reading stray memory.
    std::array<int, 149> windows{};
    std::array<int, 2> linkTaken{}, linkGrown{};
    // What the property grid received: income, costs, net in 10,000 yen.
    int64_t propIncome = 0, propCosts = 0, propNet = 0;
    std::array<int64_t, 17> tallies{};

    // On a refusal the two out parameters stay untouched, so a caller may use them only after
    // true.
    bool TrainSlotVehicle(int slot, int& vehicleId, int& carCount) override {
        if (slot != 0 || !slotUsed) return false;
        vehicleId = 7;
        carCount = 3;
        return true;
    }
    // Both values must match what the slot reported: vehicle 7 with 2 cars gives -1, the unknown
    // cost.
    int32_t SumCarRunningCosts(int vehicleId, int carCount) override {
        return vehicleId == 7 && carCount == 3 ? runningCost : -1;
    }
    int32_t VehicleBaseFare(int vehicleId) override { return vehicleId == 7 ? baseFare : -1; }
    // A mismatch gives 0 here, not the -1 of the cost and fare lookups.
    int64_t TrainCatalogPrice(int vehicleId, int carCount) override {
        return vehicleId == 7 && carCount == 3 ? trainPrice : 0;
    }
    int64_t TrackStationValue() override { return trackValue; }
    int64_t PortValue() override { return portValue; }
    int64_t AirportValue() override { return airportValue; }
    int64_t CountTally() override { return countTally; }
    int64_t YearlyTallyLatest() override { return yearlyTally; }
    void RecountFullMap() override { ++recounts; }
    // The coordinates are ignored, so one flag answers for the whole map at once.
    int QueryCellStructure(int, int, int) override { return ownable ? 1 : 0; }
    int IsCellOwned(int, int, int) override { return owned ? 1 : 0; }
    int AnchorCategory(int, int, int) override { return anchorCategory; }
    // Sums over all cells; a test sees the total of several calls, not which cell got what.
    void AddToPropertyCell(int, int, int32_t income, int32_t costs, int32_t net) override {
        propIncome += income;
        propCosts += costs;
        propNet += net;
    }
    void AddToBusinessTally(int tally, int64_t amount) override { tallies.at(std::size_t(tally)) += amount; }
    int64_t OwnedPropertyValue() override { return ownedProperty; }
    void AgePropertyGrid() override { ++agings; }
    int IsWindowOpen(int windowId) override { return windows.at(std::size_t(windowId)); }
    int LinkGoalTaken(int link) override { return linkTaken.at(std::size_t(link)); }
    int LinkFinishedGrowing(int link) override { return linkGrown.at(std::size_t(link)); }
};

class FakeBusinessCycleWorld final : public BusinessCycleWorld {
public:
    std::array<int32_t, 2> linkStates{};
    int32_t airports = 0;
    std::array<int32_t, 4> buildings{}; // by subtype
    int32_t parks = 0;
    // The notice window.
    bool shownOpen = false;
    int shownGroup = 0, shownIndex = 0;

    int32_t LinkGoalState(int link) override { return linkStates.at(std::size_t(link)); }
    int32_t AirportCount() override { return airports; }
    int32_t CompanyBuildingCount(int subtype) override { return buildings.at(std::size_t(subtype)); }
    int32_t ParksAndSchoolsCount() override { return parks; }
    // Group and index are filled in even when the window is closed, so only the return value tells
    // whether a notice is shown.
    bool ShownNotice(int& group, int& index) override {
        group = shownGroup;
        index = shownIndex;
        return shownOpen;
    }
};

inline FakeEconomyWorld& World() {
    static FakeEconomyWorld w;
    return w;
}

inline FakeBusinessCycleWorld& CycleWorld() {
    static FakeBusinessCycleWorld w;
    return w;
}

// Puts a fresh fake world behind the books and the cycle.
inline void InstallFakeWorld() {
    // Assigning in place restores the defaults while the object keeps its address, so references
    // and the installed pointer stay valid.
    World() = FakeEconomyWorld{};
    SetAccountsWorld(&World());
    CycleWorld() = FakeBusinessCycleWorld{};
    SetBusinessCycleWorld(&CycleWorld());
}

// Clears the books, the ledgers, the cycle, the notices and the calendar.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompanyAccounts();
        ResetPayments();
        InstallFakeWorld();
        BusinessCycle = BusinessCycleRecord{0, 200, 1'600, 10'000, 0};
        ResetOptionTable();
        ClearNotices();
        PlayState.noticeHold = 0;
        PlayState.gameTime = 0;
        // Must come before SetDate, which writes only year, month and day; the other way round the
        // date would be wiped.
        GameCalendar = GameCalendarRecord{};
        SetDate(2010, 6, 15);
        // A fixed seed makes the random draws repeat from run to run.
        SeedRandom(12345);
    }
    // Only the two world pointers are dropped; accounts, notices and calendar keep the test's
    // values until the next SetUp.
    void TearDown() override {
        SetAccountsWorld(nullptr);
        SetBusinessCycleWorld(nullptr);
    }
    static void SetDate(int y, int m, int d) {
        GameCalendar.year = y;
        GameCalendar.month = m;
        GameCalendar.day = d;
    }
    // The block is the first array index though it is the second parameter: Account(3, 1) is
    // CompanyAccounts[1][3]. The reference lets a test write as well as read.
    static int64_t& Account(int i, int block = 0) { return CompanyAccounts[block][i]; }
    static std::vector<std::pair<int, int>> Notices() {
        std::vector<std::pair<int, int>> out;
        // Collects the used slots as (group, index) pairs in slot order, skipping gaps; an empty
        // queue gives an empty vector.
        for (const NoticeSlot& s : NoticeQueue.slots)
            if (s.used) out.emplace_back(s.group, s.index);
        return out;
    }
};
