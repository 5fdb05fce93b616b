#pragma once
// A small fake world behind the books' function tables: one train in slot 0,
// a few tallies, owned and unowned cells, and a record of what the property
// grid and the business tallies were told.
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

struct FakeEconomyWorld {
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
    std::array<int, 149> windows{};
    std::array<int, 2> linkTaken{}, linkGrown{};
    // What the property grid received: income, costs, net in 10,000 yen.
    int64_t propIncome = 0, propCosts = 0, propNet = 0;
    std::array<int64_t, 17> tallies{};
};

inline FakeEconomyWorld& World() {
    static FakeEconomyWorld w;
    return w;
}

inline void InstallFakeWorld() {
    World() = FakeEconomyWorld{};
    AccountsWorldLinks& l = AccountsLinks;
    l = AccountsWorldLinks{};
    l.trainSlotVehicle = [](int slot, int* id, int* cars) {
        if (slot != 0 || !World().slotUsed) return 0;
        *id = 7;
        *cars = 3;
        return 1;
    };
    l.sumCarRunningCosts = [](int id, int cars) { return id == 7 && cars == 3 ? World().runningCost : -1; };
    l.vehicleBaseFare = [](int id) { return id == 7 ? World().baseFare : -1; };
    l.trainCatalogPrice = [](int id, int cars) -> int64_t { return id == 7 && cars == 3 ? World().trainPrice : 0; };
    l.trackStationValue = [] { return World().trackValue; };
    l.portValue = [] { return World().portValue; };
    l.airportValue = [] { return World().airportValue; };
    l.countTally = [] { return World().countTally; };
    l.yearlyTallyLatest = [] { return World().yearlyTally; };
    l.recountFullMap = [] { ++World().recounts; };
    l.queryCellStructure = [](int, int, int) { return World().ownable ? 1 : 0; };
    l.isCellOwned = [](int, int, int) { return World().owned ? 1 : 0; };
    l.anchorCategory = [](int, int, int) { return World().anchorCategory; };
    l.addToPropertyCell = [](int, int, int32_t income, int32_t costs, int32_t net) {
        World().propIncome += income;
        World().propCosts += costs;
        World().propNet += net;
    };
    l.addToBusinessTally = [](int n, int64_t amount) { World().tallies.at(n) += amount; };
    l.ownedPropertyValue = [] { return World().ownedProperty; };
    l.agePropertyGrid = [] { ++World().agings; };
    l.isWindowOpen = [](int id) { return World().windows.at(id); };
    l.linkGoalTaken = [](int link) { return World().linkTaken.at(link); };
    l.linkFinishedGrowing = [](int link) { return World().linkGrown.at(link); };
}

// Clears the books, the ledgers, the cycle, the notices and the calendar.
class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompanyAccounts();
        ResetPayments();
        InstallFakeWorld();
        BusinessCycle = BusinessCycleRecord{0, 200, 1'600, 10'000, 0};
        BusinessCycleLinks = BusinessCycleWorldLinks{};
        ResetOptionTable();
        ClearNotices();
        PlayState.noticeHold = 0;
        PlayState.gameTime = 0;
        GameCalendar = GameCalendarRecord{};
        SetDate(2010, 6, 15);
        SeedRandom(12345);
    }
    void TearDown() override {
        AccountsLinks = AccountsWorldLinks{};
        BusinessCycleLinks = BusinessCycleWorldLinks{};
    }
    static void SetDate(int y, int m, int d) {
        GameCalendar.year = y;
        GameCalendar.month = m;
        GameCalendar.day = d;
    }
    static int64_t& Account(int i, int block = 0) { return CompanyAccounts[block][i]; }
    static std::vector<std::pair<int, int>> Notices() {
        std::vector<std::pair<int, int>> out;
        for (const NoticeSlot& s : NoticeQueue.slots)
            if (s.used) out.emplace_back(s.group, s.index);
        return out;
    }
};
