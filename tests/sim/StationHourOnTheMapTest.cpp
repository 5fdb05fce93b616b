// The hourly step of the periodic processing on the real station list, grid
// and land: every station in use pays its hourly cost from its kind, platform
// length, anchor subtype and depth below or above the ground, and at 00:00
// its day counters move into their histories.
#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StationHourOnTheMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompanyAccounts();
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        land_->cells.assign(kLandCellCount, LandCell{});
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.stationList = stations_.get();
        stations_->Init();

        // Kind 1, three lines (anchor subtype 2), 7 cells, on level 5 over
        // ground at level 2: 7 x 3 x (|5 - 2| + 1) x 1,200 an hour.
        Use(stations_->Records[4], 1, 3, 7, 20, 30, 5);
        *grid_->CellAt(5, 20, 30) = CellRecord{CategoryStation, 2, 0};
        land_->cells[30 * 256 + 20].groundLevel = 2;
        // A depot of one line, 5 cells, at the ground: 5 x 1 x 1 x 400.
        Use(stations_->Records[9], 3, 1, 5, 40, 40, 0);
        *grid_->CellAt(0, 40, 40) = CellRecord{CategoryStation, 0, 0};
        // Record 6 is free and pays nothing.
        stations_->Records[6].Data.BoardedToday = 99;
    }
    void TearDown() override {
        SingletonTable.stationList = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        ResetCompanyAccounts();
    }

    static void Use(StationRecord& r, int kind, int lines, int length, int x, int y, int level) {
        r.Flags = kStationInUse;
        r.Kind = kind;
        r.LineCount = lines;
        r.Data.PlatformLength = length;
        r.AnchorX = x;
        r.AnchorY = y;
        r.AnchorLevel = level;
    }

    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
};

TEST_F(StationHourOnTheMapTest, EveryStationInUsePaysItsHour) {
    GameCalendar.hour = 9;
    const int64_t cash = CompanyAccounts[0][kCash];
    OnHourTick();
    EXPECT_EQ(CompanyAccounts[0][kRailwayExpenses], 100'800 + 2'000);
    EXPECT_EQ(CompanyAccounts[0][kCash], cash - 102'800);
}

TEST_F(StationHourOnTheMapTest, MidnightMovesTheDayIntoTheHistory) {
    StationData& d = stations_->Records[4].Data;
    d.BoardedToday = 5;
    d.BoardedHistory[0] = 4;
    d.BoardedHistory[1] = 3;
    d.BoardedHistory[2] = 2;
    d.AlightedToday = 9;
    d.AlightedHistory[0] = 8;
    d.AlightedHistory[1] = 7;
    d.AlightedHistory[2] = 6;
    d.AlightedTotal = 1'000;
    d.Unused1[0] = 0x11; // the bytes between the two histories are no counters

    GameCalendar.hour = 23;
    GameCalendar.minute = 0;
    OnHourTick();
    EXPECT_EQ(d.BoardedToday, 5) << "only at 00:00";

    GameCalendar.hour = 0;
    OnHourTick();
    EXPECT_EQ(d.BoardedToday, 0);
    EXPECT_EQ(d.BoardedHistory[0], 5);
    EXPECT_EQ(d.BoardedHistory[1], 4);
    EXPECT_EQ(d.BoardedHistory[2], 3);
    EXPECT_EQ(d.AlightedToday, 0);
    EXPECT_EQ(d.AlightedHistory[0], 9);
    EXPECT_EQ(d.AlightedHistory[1], 8);
    EXPECT_EQ(d.AlightedHistory[2], 7);
    EXPECT_EQ(d.AlightedTotal, 1'000);
    EXPECT_EQ(d.Unused1[0], 0x11);
    EXPECT_EQ(stations_->Records[6].Data.BoardedToday, 99) << "a free record is left alone";
}

TEST_F(StationHourOnTheMapTest, NothingWithoutAStationListOrWhileSuspended) {
    GameCalendar.hour = 9;
    PlayState.suspended = 1;
    OnHourTick();
    EXPECT_EQ(CompanyAccounts[0][kRailwayExpenses], 0);
    PlayState.suspended = 0;
    SingletonTable.stationList = nullptr;
    OnHourTick();
    EXPECT_EQ(CompanyAccounts[0][kRailwayExpenses], 0);
}

} // namespace
