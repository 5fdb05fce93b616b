// A shipped new game with a train, drawn by the game's own frames: the cars
// of the running train stand in the tile lists, their pictures are rendered
// from the vehicle's models only when they change, and the screen shows
// them.
#include "app/GameFixture.h"

#include "TrainModelSetModels.h"
#include "app/GameFiles.h"
#include "gfx/D3DDevice.h"
#include "mapview/MapView.h"
#include "world/TileRenderer.h"
#include "transport/CarRender.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "world/Land.h"
#include "world/TrackLaying.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

KV_THREADED_SUITE(CarRenderGame);

namespace {

using CarRenderGame = kvtest::ShippedNewGameFixture;

constexpr int32_t kBoxVehicle = 5'000;

// The middle of the frame last presented (still in the back buffer), where
// the view was centred on the train.
std::vector<uint32_t> MiddleOfFrame() {
    std::vector<uint32_t> middle;
    const gpu::SurfacePtr& frame = SingletonTable.d3dDevice->GetBackBuffer();
    const int w = frame->Width(), h = frame->Height();
    const std::size_t pitch = frame->Pitch() / 4;
    constexpr int kHalf = 48;
    for (int y = std::max(0, h / 2 - kHalf); y < std::min(h, h / 2 + kHalf); ++y)
        for (int x = std::max(0, w / 2 - kHalf); x < std::min(w, w / 2 + kHalf); ++x)
            middle.push_back(frame->Words()[std::size_t(y) * pitch + std::size_t(x)] & 0xFFFFFFu);
    return middle;
}

// A user vehicle of one car whose body is a large box, installed beside
// the shipped catalogue.
void InstallBoxVehicle(const std::string& root) {
    VehicleRecord car = kvtest::TestUserRecord(kBoxVehicle, "Box");
    kvtest::SetAscii(car.Parts[0].ModelB, "body");
    car.TopSpeed = 701;
    kvtest::WriteUserVehicle(root, "Box", car);
    const std::string body = kvtest::BoxModel(0, 0, 0, 1.2f, 1, 3, 1, 0.2f, 0.8f);
    ASSERT_TRUE(kvtest::WriteFile(root + "/Train/User/Box/body.x", kvtest::Bytes(body.begin(), body.end())));
    CVehicleCatalog& catalog = *SingletonTable.vehicleCatalog;
    ASSERT_EQ(catalog.LoadUserVehicles("Train\\User"), 1);
    ASSERT_NE(catalog.FindRecord(kBoxVehicle), nullptr);
}

// Game frames with the main view centred on train 0; each car's first
// render record stands in the tile lists after every frame.
void RunFramesFollowingTrain(CGameApp& app, int frames, int32_t step, int cars) {
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    CMapView& view = *SingletonTable.mapView;
    const CTileRenderer& renderer = *SingletonTable.tileRenderer;
    for (int frame = 0; frame < frames; ++frame) {
        PlayState.fixedStep = step;
        fleet.PlaceAllTrains();
        int x = 0, y = 0;
        ASSERT_EQ(GetTrainFollowPoint(fleet, 0, x, y), 1);
        const MapViewRecord& r = *view.activeView;
        view.ScrollTo(int(float(x) * renderer.zoom) - r.viewport.width / 2,
            int(float(y) * renderer.zoom) - r.viewport.height / 2);
        RunFrame(app.gameState);
        ASSERT_EQ(app.gameState->state, kStateGame);
        for (int c = 0; c < cars; ++c) {
            const ScreenPolygon& record = TrainRenderState[std::size_t(CarRecordGroup(0, c) * kRecordsPerCar)];
            EXPECT_EQ(renderer.Head(record.level, record.cellX, record.cellY) != nullptr, true) << frame;
        }
    }
}

// How many pixels of the frame's middle change when train 0 is taken off
// the track and the frame drawn again.
std::size_t PixelsTheTrainCovers(CGameApp& app) {
    const std::vector<uint32_t> withTrain = MiddleOfFrame();
    SingletonTable.trainFleet->TakeOffTrack(0);
    PlayState.fixedStep = 0;
    RunFrame(app.gameState);
    const std::vector<uint32_t> without = MiddleOfFrame();
    EXPECT_EQ(without.size(), withTrain.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < without.size() && i < withTrain.size(); ++i)
        differing += without[i] != withTrain[i] ? 1 : 0;
    return differing;
}

TEST_F(CarRenderGame, TheCarsOfARunningTrainAreDrawnOnTheMap) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    InstallBoxVehicle(tmp_.path());

    CWorldGrid& grid = *SingletonTable.worldGrid;
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    constexpr int kRow = 100;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, 60, kRow);
    for (int x = 20; x <= 160; ++x) BuildTrackPiece(grid, track::kStraightX, 0, x, kRow, level);
    fleet.AssignVehicleType(0, kBoxVehicle, 2);
    ASSERT_EQ(SingletonTable.trainModelSet->Types[0].Loaded, 1);
    ASSERT_EQ(fleet.PutOnTrack(0, 40, kRow, level), 0);
    fleet.runState[0] = kRunRunning;
    const int startX = fleet.cars[0][0].centreX;

    RunFramesFollowingTrain(*app_, 6, 120'000, 2);
    EXPECT_GT(fleet.cars[0][0].centreX, startX) << "the train ran";
    for (int c = 0; c < 2; ++c) EXPECT_EQ(fleet.carRenderChanged[0][std::size_t(c)], 2) << "drawn with its picture";
    // The same view without the train: the cars were on the screen.
    EXPECT_GT(PixelsTheTrainCovers(*app_), 100u);
}

TEST_F(CarRenderGame, ASavedGameWithARunningTrainOpensWithItsCarsOnTheMap) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    InstallBoxVehicle(tmp_.path());
    CWorldGrid& grid = *SingletonTable.worldGrid;
    constexpr int kRow = 120;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, 60, kRow);
    for (int x = 20; x <= 160; ++x) BuildTrackPiece(grid, track::kStraightX, 0, x, kRow, level);
    {
        CTrainFleet& fleet = *SingletonTable.trainFleet;
        fleet.AssignVehicleType(0, kBoxVehicle, 3);
        ASSERT_EQ(fleet.PutOnTrack(0, 50, kRow, level), 0);
        fleet.runState[0] = kRunRunning;
    }
    RunFramesFollowingTrain(*app_, 3, 120'000, 3);
    const std::string saved = tmp_.File("User/Data/with-train.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;

    // Another game in between, then the saved one: the fleet comes from the
    // file, its models set up again and its cars drawn from them.
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    ASSERT_EQ(SingletonTable.trainFleet->IsSlotUsed(0), 0);
    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    ASSERT_EQ(fleet.IsSlotUsed(0), 1);
    ASSERT_EQ(fleet.onTrack[0], 1);
    ASSERT_EQ(SingletonTable.trainModelSet->Types[0].Loaded, 1);
    RunFramesFollowingTrain(*app_, 2, 0, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(fleet.carRenderChanged[0][std::size_t(c)], 2) << "drawn with its picture";
    EXPECT_GT(PixelsTheTrainCovers(*app_), 100u);
}

} // namespace
