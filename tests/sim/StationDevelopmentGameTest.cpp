// The station-area development in the running program: rebuilt when a game
// is opened, told of a station the player builds, fed by the train fleet,
// and its timers kept in a saved game.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/Land.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>

// Opens the shipped new game and checks the station-area development it leaves in the singleton
// table. The first test follows the timers from a rebuilt map into a saved file and back; the
// second adds a station through the station list, feeds it a sample through a train world and
// takes it away again. Both read the development's public arrays directly, so they see what the
// game's own calls left there.
KV_THREADED_SUITE(StationDevelopmentGameTest);

namespace {

using StationDevelopmentGameTest = kvtest::ShippedNewGameFixture;

TEST_F(StationDevelopmentGameTest, NewGameTimersComeFromTheMapAndSavedOnesAreKept) {
    CStationDevelopment* development = SingletonTable.stationDevelopment;
    ASSERT_NE(development, nullptr);
    development->SetTimer(10, 10, 777); // left over from a game before
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    const CWorldGrid& grid = *SingletonTable.worldGrid;
    const CLand& land = *SingletonTable.land;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Roads and fields get 0 from InitTileTimer, yet a filled ground cell must hold at
            // least 240 here; the start bonus alone covers that.
            const bool empty = grid.CellAt(land.GetCellHeight(x, y), x, y)->category == CategoryEmpty;
            const int timer = development->Timer(x, y);
            ASSERT_TRUE(empty ? timer == 0 : timer >= 240) << x << "," << y << ": " << timer;
        }

    development->SetTimer(10, 10, 1234);
    development->SetTimer(200, 3, 4800);
    const std::string saved = tmp_.File("timers.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;
    // Cleared so that values still in memory cannot satisfy the checks after loading.
    development->timers.fill(0);
    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    EXPECT_EQ(development->Timer(10, 10), 1234);
    EXPECT_EQ(development->Timer(200, 3), 4800);
}

TEST_F(StationDevelopmentGameTest, StationBuiltInTheGameJoinsAndTrainsFeedIt) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    CStationDevelopment& development = *SingletonTable.stationDevelopment;
    CStationList& stations = *SingletonTable.stationList;
    const int level = SingletonTable.land->GetCellHeight(120, 90);
    // A copy, taken before the station joins and compared with the live array at the end.
    const auto catchmentBefore = development.catchment;
    ASSERT_EQ(stations.AddStation(0, kStationAtGround, 2, 5, 0, 120, 90, level), 1);
    const StationRecord* station = stations.FindByCell(120, 90, level);
    ASSERT_NE(station, nullptr);
    const int index = stations.IndexOf(station);
    // The development keeps a station's record at the station's index in the list.
    const StationDevelopmentRecord& record = development.records[std::size_t(index)];
    EXPECT_EQ(record.centre, (std::array<std::int32_t, 3>{120, 90, level}));
    EXPECT_EQ(record.neighbourCount, 1);
    EXPECT_GT(development.catchment[CStationDevelopment::Cell(120, 90)], 0);

    TrainWorld fleetWorld;
    const std::array<float, kPassengerCategories> homes = {0, 0, 0, 0, 0, 0, 1};
    fleetWorld.AddStationSample(index, homes, 40);
    EXPECT_EQ(record.passengerStock, 40);
    // The only sample lies wholly in class 6, which makes it the dominant one.
    EXPECT_EQ(record.mode, 6);

    // The station leaves with the whole area it brought.
    ASSERT_EQ(stations.RemoveStation(120, 90, level), 1);
    EXPECT_TRUE(development.catchment == catchmentBefore);
}

} // namespace
