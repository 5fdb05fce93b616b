#pragma once
// A small sea for the ship tests: a land that is all open water, an empty
// world grid, a map view whose clip the tests move, fixed calendar and
// random seed, and neighbours that record horns, port costs and cargo.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <memory>
#include <vector>

namespace kvtest {

struct Horn {
    int x, y, level, kind;
};

class RecordingShipNeighbours : public ShipNeighbours {
public:
    int PlayHorn(int x, int y, int level, int kind) override {
        horns.push_back({x, y, level, kind});
        return int(horns.size());
    }
    bool IsSoundPlaying(int handle) override { return handle != kNoHornHandle && handle == playing; }
    int MoveContainer(int x, int y, int level, int unload) override {
        moves.push_back({x, y, level, unload});
        if (unload) return takeLeft-- > 0 ? 1 : 0;
        return giveLeft-- > 0 ? 1 : 0;
    }
    void ChargePortCost(int x, int y) override { costs.push_back({int16_t(x), int16_t(y)}); }
    const CMapView* View() override { return view; }

    std::vector<Horn> horns;
    int playing = kNoHornHandle;
    std::vector<Horn> moves; // x, y, level, unload
    int takeLeft = 0, giveLeft = 0;
    std::vector<SeaPoint> costs;
    const CMapView* view = nullptr;
};

class SeaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        land_->cells.assign(kLandCellCount, LandCell{});
        for (LandCell& c : land_->cells) c.waterClass = kLandUnderWater;
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        view_->zoom = 1.0f;
        neighbours_.view = view_.get();
        ships_ = std::make_unique<CShipManager>();
        ships_->SetNeighbours(&neighbours_);
        GameCalendar = GameCalendarRecord{};
        GameCalendar.month = 1;
        SeedRandom(1);
    }
    void TearDown() override {
        ships_.reset();
        SingletonTable.shipManager = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        GameCalendar = GameCalendarRecord{};
    }

    // Dry land over a rectangle of cells (inclusive).
    void Dry(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                land_->cells[std::size_t(y) * kLandCells + std::size_t(x)].waterClass = kLandDry;
    }
    void ShapeIndex(int x, int y) { land_->cells[std::size_t(y) * kLandCells + std::size_t(x)].coastTexture = 3; }
    // Shows the map-pixel rectangle on screen (clip at zoom 1).
    void ShowMapPixels(int left, int top, int right, int bottom) {
        MapViewRecord& r = *view_->activeView;
        r.clipLeft = left;
        r.clipTop = top;
        r.clipRight = right;
        r.clipBottom = bottom;
    }
    // A port's main cell written into the grid and reported.
    void PutPort(int x, int y, int direction) {
        CellRecord& c = *grid_->CellAt(2, x, y);
        c = CellRecord{};
        c.category = CategoryPort;
        c.subtype = 0;
        c.direction = uint8_t(direction);
        ships_->OnCellSet(2, x, y);
    }
    CShipType2& Cruiser() { return static_cast<CShipType2&>(*ships_->FleetShip(1)); }
    CContainerShip& Container() { return static_cast<CContainerShip&>(*ships_->FleetShip(0)); }
    // Puts a ship on a voyage along a path of cells, sailing.
    void Launch(CShip& ship, std::vector<SeaPoint> path, int32_t voyage = 0) {
        ASSERT_EQ(ship.BeginVoyage(voyage, path), 1);
        ship.start = path.front();
        ship.outbound = 1;
        ships_->AddToSea(&ship);
    }

    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CMapView> view_ = std::make_unique<CMapView>();
    RecordingShipNeighbours neighbours_;
    std::unique_ptr<CShipManager> ships_;
};

} // namespace kvtest
