#pragma once
// A small railway for the train tests: the station map (grid, land, structure
// types, stations and timetables) with a vehicle catalogue, the points
// schedule, a train fleet and a recording fake of the fleet's neighbours.
// Track is laid cell by cell as straight pieces; the game clock is set by
// hand and each frame's advance handed to the tick.
#include <gtest/gtest.h>

#include "sim/Calendar.h"
#include "CatalogueFiles.h"
#include "StationWorldSupport.h"
#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class FakeTrainWorld final : public TrainWorld {
public:
    int IsTrackOccupied(int, int, int, int) override { return edgeOccupied; }
    void AdvanceLinkTimers() override { ++linkSteps; }
    std::int32_t SumPassengerPool(int, int, int take, std::int32_t cap) override {
        const std::int32_t n = std::min(waiting, cap);
        if (take) waiting -= n;
        return n;
    }
    std::int32_t EconomyIndex() override { return economy; }
    std::int64_t CollectTrainFare(int slot, std::int32_t passengers, std::int32_t distance) override {
        fares.push_back({slot, passengers, distance});
        return farePerTrip;
    }
    void BuyMaterial(std::int32_t load) override { bought += load; }
    void SellMaterial(std::int32_t load) override { sold += load; }
    void AddStationSample(int station, std::span<const float, kPassengerCategories>, std::int32_t passengers) override {
        samples.push_back({station, passengers, 0});
    }
    void CrossingOccupied(const TrainCell& cell) override { crossings.push_back("+" + Cell(cell)); }
    void CrossingFreed(const TrainCell& cell) override { crossings.push_back("-" + Cell(cell)); }
    int UpdateHeadlights() override { return 0; }

    struct Trip {
        int slot, passengers, distance;
    };
    std::vector<Trip> fares;
    std::vector<Trip> samples;
    std::vector<std::string> crossings;
    std::int32_t waiting = 0;
    std::int32_t economy = 100;
    std::int64_t farePerTrip = 1'000;
    std::int32_t bought = 0, sold = 0;
    int edgeOccupied = 0;
    int linkSteps = 0;

private:
    static std::string Cell(const TrainCell& c) {
        return std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.level);
    }
};

class TrainMap : public StationMap {
protected:
    // Vehicle ids: kFast (top speed 701: grade 1), kSlow (grade 20), a
    // material train, and vehicles of kinds 0 to 9 (ids kKindBase + kind)
    // whose cars hold 150 each.
    static constexpr int kFast = 0;
    static constexpr int kSlow = 1;
    static constexpr int kMaterial = 2;
    static constexpr int kKindBase = 3;

    void SetUp() override {
        StationMap::SetUp();
        ResetOptionTable();
        // Game time 0 is the default calendar's base (Saturday 1 January
        // 2000): a game session started by an earlier test moves the base to
        // its scenario's start.
        GameCalendar = GameCalendarRecord{};
        TimetableOptions = 1;
        std::vector<CatalogueRecord> records;
        CatalogueRecord fast = TestCatalogueRecord();
        fast.topSpeed = 701;
        fast.maxFormation = 7;
        records.push_back(fast);
        CatalogueRecord slow = TestCatalogueRecord();
        slow.topSpeed = 36;
        slow.maxFormation = 7;
        records.push_back(slow);
        CatalogueRecord material = fast;
        material.kind = kMaterialKindA;
        material.capacity.fill(40);
        records.push_back(material);
        for (int kind = 0; kind < kVehicleKindCount; ++kind) {
            CatalogueRecord r = TestCatalogueRecord();
            r.kind = kind;
            r.capacity.fill(150);
            records.push_back(r);
        }
        ASSERT_EQ(catalog_->AddFileRecord(records, 0), 1);
        SingletonTable.vehicleCatalog = catalog_.get();
        ASSERT_EQ(points_->ConstructArray(), 1);
        points_->Init();
        SingletonTable.pointsSchedule = points_.get();
        SingletonTable.trainFleet = fleet_.get();
        SetTrainWorld(&trains_);
        PlayState.gameTime = 0;
        PlayState.frameAdvance = 0;
    }
    void TearDown() override {
        SetTrainWorld(nullptr);
        SingletonTable.trainFleet = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        PlayState.gameTime = 0;
        PlayState.frameAdvance = 0;
        ResetOptionTable();
        StationMap::TearDown();
    }

    // Straight track along x (piece 32) on row y, or along y (piece 37).
    void LayAlongX(int y, int x0, int x1, int level = 0) {
        for (int x = x0; x <= x1; ++x) LayPiece(x, y, level, 32);
    }
    void LayAlongY(int x, int y0, int y1, int level = 0) {
        for (int y = y0; y <= y1; ++y) LayPiece(x, y, level, 37);
    }
    void LayPiece(int x, int y, int level, int piece) {
        CellRecord& c = *grid_->CellAt(level, x, y);
        c = CellRecord{};
        c.category = CategoryTrack;
        c.subtype = std::uint8_t(piece);
    }

    // A used slot of the vehicle, put on the track at the cell (0 expected).
    int Place(int slot, int vehicle, int cars, int x, int y, int level = 0) {
        fleet_->AssignVehicleType(slot, vehicle, cars);
        return fleet_->PutOnTrack(slot, x, y, level);
    }

    // One frame of the given advance: the clock moves on, then the tick.
    void Frame(std::int64_t advance) {
        PlayState.frameAdvance = advance;
        PlayState.gameTime += advance;
        fleet_->Tick();
    }

    // The cell a car's leading end stands in.
    static int CellOf(int v) { return v / kUnitsPerCell; }

    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    FakeTrainWorld trains_;
};

} // namespace kvtest
