// A shipped new game played through the frame loop: a train put on a line
// with a station in the opened game runs under the game's own frames, and
// the minute step books its running costs.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "sim/CompanyAccounts.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/Land.h"
#include "world/TrackLaying.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>

KV_THREADED_SUITE(TrainGameRun);

namespace {

using TrainGameRun = kvtest::ShippedNewGameFixture;

TEST_F(TrainGameRun, ATrainRunsOnTheFramesAndItsRunningCostsAreBooked) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    CWorldGrid& grid = *SingletonTable.worldGrid;
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    CStationList& stations = *SingletonTable.stationList;

    // A line along x on the flat land with a seven-cell platform on it.
    constexpr int kRow = 100;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, 60, kRow);
    for (int x = 20; x <= 120; ++x) BuildTrackPiece(grid, track::kStraightX, 0, x, kRow, level);
    // Its platform covers cells 64 to 70 of the line.
    ASSERT_EQ(stations.AddStation(0, 0, 1, 7, 0, 70, kRow + 1, level), 1);
    ASSERT_EQ(GetPlatformPositionAt(67, kRow, level, nullptr), 1) << "the platform lies on the line";

    // The installed catalogue's first vehicle, three cars, heading +x
    // toward the platform.
    fleet.AssignVehicleType(0, 0, 3);
    ASSERT_EQ(fleet.PutOnTrack(0, 40, kRow, level), 0);
    const int startX = fleet.cars[0][0].centreX;
    const int64_t cash = CompanyAccounts[0][kCash];
    const int64_t expenses = CompanyAccounts[0][kRailwayExpenses];

    // Five game hours, a game minute a frame.
    int stopX = -1;
    for (int frame = 0; frame < 300; ++frame) {
        PlayState.fixedStep = 60'000;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
        ASSERT_NE(fleet.runState[0], kRunDerailed) << "frame " << frame;
        if (fleet.runState[0] == kRunAtPlatform && stopX < 0) stopX = fleet.cars[0][0].centreX;
    }
    const int endX = fleet.cars[0][0].centreX;

    // The train ran to the platform, stopped there and left again.
    ASSERT_GE(stopX, 0) << "the train never stood at the platform";
    EXPECT_GE(stopX / kUnitsPerCell, 64) << "stopped on the platform";
    EXPECT_LE(stopX / kUnitsPerCell, 70) << "stopped on the platform";
    EXPECT_GT(stopX, startX);
    EXPECT_GT(endX, stopX) << "the train left the platform";
    // Its running costs were booked as railway expenses out of the cash; the
    // new game has no town, so no fares.
    const int64_t booked = CompanyAccounts[0][kRailwayExpenses] - expenses;
    EXPECT_GT(booked, 0);
    EXPECT_EQ(CompanyAccounts[0][kCash], cash - booked);
    EXPECT_GT(fleet.runs[0].cost, 0u) << "the day's running cost";
}

} // namespace
