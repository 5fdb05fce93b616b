#pragma once
// A small world for the train sound players over a game sound: a fleet
// filled by hand, a catalogue of vehicles 30..38 of a given sound kind each,
// land 16 cells a side flat at level 2, a world grid, a map view and a tile
// renderer; the view covers the cells around (8, 8) and is put back before
// every step of a player (UpdateView is not run, so nothing replaces it).
#include "sound/GameSoundFixture.h"

#include "mapview/MapView.h"
#include "transport/CatalogueFiles.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvtest {

class SoundTrainWorld : public GameSoundFixture {
protected:
    static constexpr int kGround = 2;
    static constexpr int kFirstVehicle = 30;
    static constexpr int kLastVehicle = 38;

    // The sound kind of each vehicle id.
    void SetUpWorld(const std::function<int(int)>& soundKind) {
        std::vector<CatalogueRecord> records;
        for (int id = kFirstVehicle; id <= kLastVehicle; ++id) {
            CatalogueRecord r = TestCatalogueRecord();
            r.extraValues[0] = soundKind(id);
            records.push_back(r);
        }
        ASSERT_EQ(catalog_->AddFileRecord(records, kFirstVehicle), 1);
        land_.cells.resize(16 * 16);
        for (LandCell& c : land_.cells) c.groundLevel = kGround;
        ASSERT_EQ(renderer_.Init(), 1);
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.mapEdgeLinks = &links_;
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.land = &land_;
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapView = &view_;
        SingletonTable.tileRenderer = &renderer_;
        const SoundScreenPoint c = SoundCellScreenPoint(0, 8, 8, kGround);
        viewRect_ = {c.x - 150, c.y - 100, c.x + 150, c.y + 100};
        KeepView();
    }
    void TearDown() override {
        SingletonTable.trainFleet = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.tileRenderer = nullptr;
        GameSoundFixture::TearDown();
    }
    void KeepView() {
        const SoundRect& v = viewRect_;
        sound_->viewRect = v;
        sound_->outerRect = {v.left - kSoundViewMargin, v.top - kSoundViewMargin, v.right + kSoundViewMargin,
            v.bottom + kSoundViewMargin};
    }
    // A one-car train of the vehicle at the cell (both car ends in it), in
    // the run state; on a ramp (class-1 track) when asked.
    void Train(
        int slot, int vehicle, int x, int y, std::uint8_t state = kRunRunning, int level = kGround, bool ramp = false) {
        const std::size_t s = std::size_t(slot);
        fleet_->typeByte[s] = 0;
        fleet_->vehicleId[s] = std::uint16_t(vehicle);
        fleet_->onTrack[s] = 1;
        fleet_->exitFlag[s] = 0;
        fleet_->formation[s] = 1;
        fleet_->runState[s] = state;
        TrainCarRecord& car = fleet_->cars[s][0];
        car.cellX = x;
        car.cellY = y;
        car.level = level;
        car.orientation = 1;
        car.frontX = car.rearX = x * kUnitsPerCell + kUnitsPerCell / 2;
        car.frontY = car.rearY = y * kUnitsPerCell + kUnitsPerCell / 2;
        car.frontZ = car.rearZ = level * kUnitsPerCell;
        CellRecord& cell = *grid_->CellAt(level, x, y);
        cell = CellRecord{};
        if (ramp) {
            cell.category = CategoryTrack;
            cell.subtype = 4;
        }
    }
    void Remove(int slot) { fleet_->typeByte[std::size_t(slot)] = CTrainFleet::kFreeSlot; }

    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    CMapEdgeLinks links_;
    CLand land_{16};
    CMapView view_;
    CTileRenderer renderer_;
    SoundRect viewRect_;
};

} // namespace kvtest
