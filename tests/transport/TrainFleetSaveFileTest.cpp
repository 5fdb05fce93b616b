// The train fleet through the saved-game file: a game with trains saves and
// reads back to the same sections, and a file whose trains run a vehicle
// that is not installed is refused with the load-error message, the running
// game as it was.
#include "save/SaveLoadTestSupport.h"
#include "transport/CatalogueFiles.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(TrainFleetSaveFile);

namespace kvtest {
namespace {

class TrainFleetSaveFile : public SaveWorld {
protected:
    static constexpr int kLargeId = 300;

    void SetUp() override {
        SaveWorld::SetUp();
        Install(*catalog_, true);
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.trainFleet = fleet_.get();
    }
    void TearDown() override {
        SingletonTable.trainFleet = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SaveWorld::TearDown();
    }

    // Vehicles 0 to 2, and the large id when asked for.
    static void Install(CVehicleCatalog& catalog, bool large) {
        std::vector<CatalogueRecord> records(3, TestCatalogueRecord());
        for (CatalogueRecord& r : records) r.maxFormation = 7;
        ASSERT_EQ(catalog.AddFileRecord(records, 0), 1);
        if (large) {
            ASSERT_EQ(catalog.AddFileRecord({records[0]}, kLargeId), 1);
        }
    }

    // Trains off the track (the map has no track): a vehicle of the
    // catalogue and one of the large id.
    void ShapeTrains(int cars) {
        fleet_->ClearAllTrains();
        fleet_->AssignVehicleType(0, 1, cars);
        fleet_->AssignVehicleType(5, kLargeId, cars + 1);
        fleet_->runs[5].revenue = 4'321;
        fleet_->pointsTrainMasks[3] = 0x21;
    }

    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
};

TEST_F(TrainFleetSaveFile, AGameWithTrainsReadsBackToTheSameSections) {
    ShapeGame(4);
    ShapeTrains(3);
    const GameSnapshot saved = SnapshotGame();
    const std::string path = Save("trains.kvd");
    ShapeTrains(2);
    fleet_->AssignVehicleType(7, 2, 1);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
    EXPECT_EQ(fleet_->GetVehicleId(5), kLargeId);
    EXPECT_EQ(fleet_->IsSlotUsed(7), 0);
}

TEST_F(TrainFleetSaveFile, AVehicleNotInstalledRefusesTheFileAndLeavesTheGame) {
    ShapeGame(5);
    ShapeTrains(3);
    const std::string path = Save("trains.kvd");
    // Another machine: the large id is not installed.
    CVehicleCatalog other;
    Install(other, false);
    SingletonTable.vehicleCatalog = &other;
    ShapeGame(6);
    ShapeTrains(1);
    fleet_->ClearTrain(5);
    GameInfo.gameRunning = 1;
    const GameSnapshot running = SnapshotGame();
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(saveLoad_->ReadFile(path, 1), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1) << "the load-error message";
    EXPECT_TRUE(SnapshotGame() == running);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    SingletonTable.vehicleCatalog = catalog_.get();
}

} // namespace
} // namespace kvtest
