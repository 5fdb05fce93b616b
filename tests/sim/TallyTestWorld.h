#pragma once
// A map for the tallies, the passenger pools and the cell lists: a world
// grid, flat land at level 0 (the ground structures stand on level 2) and a
// station list in the singleton table, a fake for the weather, the economy,
// the map-edge lines and the land values, and clean tallies, pools and
// lists. Everything is put back when the test ends.
#include "core/SingletonTable.h"
#include "save/SaveSections.h"
#include "sim/Calendar.h"
#include "sim/CellLists.h"
#include "world/CostTable.h"
#include "sim/MapTallies.h"
#include "sim/PassengerPool.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace kvtest {

class FakeTallyWorld final : public MapTallyWorld {
public:
    int weather = 1; // cloudy: no weather factor
    int economy = 0; // no economy factor
    std::array<bool, kMapEdgeLineCount> completed{};
    std::array<int64_t, kMapEdgeLineCount> lineValue{};
    int64_t landValue = 0;

    int WeatherCode() override { return weather; }
    int EconomyIndex() override { return economy; }
    bool LineCompleted(int line) override { return completed.at(std::size_t(line)); }
    int64_t LineValue(int line) override { return lineValue.at(std::size_t(line)); }
    int64_t AppraisePropertyCell(int, int) override { return landValue; }
};

class TallyMapTest : public ::testing::Test {
protected:
    static constexpr int kGround = 2; // where the ground structures of flat low land stand

    void SetUp() override {
        land_->cells.assign(kLandCellCount, LandCell{});
        stations_->Init();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.land = land_.get();
        SingletonTable.stationList = stations_.get();
        SetMapTallyWorld(&world_);
        ResetMapTallies();
        ResetSaveSectionStores();
        ClearChangedCellList();
        ClearPendingCellList();
        GameCalendar = GameCalendarRecord{};
        GameCalendar.year = 2005;
        GameCalendar.month = 6;
        GameCalendar.day = 15;
        GameCalendar.hour = 12;
    }
    void TearDown() override {
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.stationList = nullptr;
        SetMapTallyWorld(nullptr);
        ResetMapTallies();
        ResetSaveSectionStores();
        ClearChangedCellList();
        ClearPendingCellList();
        GameCalendar = GameCalendarRecord{};
    }

    CellRecord& Cell(int x, int y, int level = kGround) { return *grid_->CellAt(level, x, y); }
    void Put(int x, int y, uint8_t category, uint8_t subtype, int level = kGround) {
        Cell(x, y, level) = CellRecord{category, subtype};
    }
    // A continuation cell at (x, y) leading to (ax, ay).
    void PutContinuation(int x, int y, int ax, int ay, int level = kGround) {
        CellRecord c{CategoryContinuation};
        c.offsetX = uint8_t(ax - x);
        c.offsetY = uint8_t(ay - y);
        Cell(x, y, level) = c;
    }

    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    FakeTallyWorld world_;
};

} // namespace kvtest
