// The shipped new games kvdata writes into the build's install tree: one
// for each built-in scenario, offered by the new-game list under the
// scenario's exact name and number, each with a drawn thumbnail; opened,
// each starts at its scenario's calendar, and it survives a save and a
// load unchanged.
#include "app/GameFixture.h"
#include "ShippedInstall.h"

#include "app/GameFiles.h"
#include "core/GameInfo.h"
#include "core/ScenarioTable.h"
#include "ui/NewGameList.h"
#include "sim/CompanyAccounts.h"
#include "sim/Payments.h"
#include "sim/PlayState.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "save/SaveInfo.h"
#include "sim/Calendar.h"
#include "ui/WindowLayer.h"
#include "world/CellRules.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"
#include "support/UnseenFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(ShippedScenarioTest);
// The courses run for what the trains and ships do, and the town maps are
// only opened; the round trip of the saves compares files that hold a drawn
// thumbnail, so it fills its frames.
KV_UNSEEN_FRAMES(ShippedScenarioTest, TheLoopCoursesTrainServesBothStationsForADay);
KV_UNSEEN_FRAMES(ShippedScenarioTest, TheJunctionCoursesTrainsLeaveByTheirTimetables);
KV_UNSEEN_FRAMES(ShippedScenarioTest, TheBaysContainerShipSailsInTowardItsPort);
KV_UNSEEN_FRAMES(ShippedScenarioTest, TheGrownTownMapsHoldNoStation);

namespace {

namespace fs = std::filesystem;

// The install tree's new-game folder beside the test program.
fs::path ShippedFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "game" / "Data" / "NEWGAME";
}

// The cash below which the opening cash milestone (100,000,000) falls a
// level at the first daily check.
constexpr std::int64_t kOpeningMilestoneFallLevel = 50'500'000;

std::string ShippedName(int row) { return "NEWGAME0" + std::to_string(row + 1) + ".kvd"; }

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedNewGames, TheListAcceptsOneFilePerScenarioWithItsNameAndNumber) {
    const fs::path folder = ShippedFolder();
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is built with the install data (kvdata)";
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) files += e.path().extension() == ".kvd";
    EXPECT_EQ(files, std::size_t(kScenarioCount)) << "one file per scenario and no others";

    CNewGameList list;
    for (int row = 0; row < kScenarioCount; ++row) {
        FileListEntry entry;
        ASSERT_EQ(list.ReadEntry(entry, folder.string() + "/", ShippedName(row), row, false), 1) << row;
        ASSERT_TRUE(entry.gameName && entry.cityName && entry.comment) << row;
        EXPECT_EQ(*entry.gameName, ScenarioTable[std::size_t(row)].name) << row;
        EXPECT_EQ(entry.scenarioNumber, row);
        EXPECT_EQ(entry.newGameFlag, 1) << row;
        EXPECT_FALSE(entry.cityName->empty()) << row;
        EXPECT_FALSE(entry.comment->empty()) << row;
    }
}

TEST(ShippedNewGames, EveryThumbnailShowsAMap) {
    for (int row = 0; row < kScenarioCount; ++row) {
        std::unique_ptr<CSaveInfoFile> file;
        ASSERT_EQ(CSaveInfoFile::OpenNew(file, (ShippedFolder() / ShippedName(row)).string()), 1) << row;
        const std::span<const std::uint8_t> pixels = file->GetThumbnailBitmap();
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4)
            colours.insert(
                std::uint32_t(pixels[i]) | std::uint32_t(pixels[i + 1]) << 8 | std::uint32_t(pixels[i + 2]) << 16);
        // Land, water and what stands on them: far more than a flat fill.
        EXPECT_GE(colours.size(), 16u) << row;
    }
}

// A game's name picks its row at the session start; the row sets the
// clock's epoch and the start hour.
TEST(ScenarioLookUp, TheGameNamePicksTheRowAndItsCalendarStart) {
    const struct {
        std::string name;
        int scenarioNumber;
        int row, year, month, day, hour;
    } cases[] = {
        {"田園風景を持つ臨海都市", 0, 0, 2005, 3, 1, 7}, {"温泉郷からリゾート都市へ", 3, 1, 2005, 4, 1, 7},
        {"運河が隔てた二つの都", 2, 2, 2006, 1, 1, 14}, {"平野マップ", 3, 3, 2005, 4, 1, 7},
        {"明るい農村（ＫＲ復刻マップ）", 4, 4, 2005, 4, 1, 7}, {"ベイエリア（ＫＲ復刻マップ）", 5, 5, 2005, 7, 1, 12},
        {"テストコース１", 6, 6, 2005, 7, 1, 7}, {"テストコース２", 7, 7, 2005, 7, 1, 7},
        {"テストコース３", 8, 8, 2005, 7, 1, 7}, {"どこにもない名前", 0, 8, 2005, 7, 1, 7}, // no match: the last course
        {"平野マップ ", 3, 8, 2005, 7, 1, 7},                                               // byte for byte
    };
    for (const auto& c : cases) {
        GameInfo = GameInfoRecord{};
        GameInfo.gameName = c.name;
        GameInfo.scenarioNumber = c.scenarioNumber;
        SetDefaultCalendar();
        IdentifyScenario();
        EXPECT_EQ(GameInfo.scenarioNumber, c.row) << c.name;
        EXPECT_EQ(GameCalendar.baseYear, c.year) << c.name;
        EXPECT_EQ(GameCalendar.baseMonth, c.month) << c.name;
        EXPECT_EQ(GameCalendar.baseDay, c.day) << c.name;
        EXPECT_EQ(GameCalendar.startHour, c.hour) << c.name;
    }
    // A game that is no built-in scenario keeps its number and calendar.
    GameInfo.gameName = "平野マップ";
    GameInfo.scenarioNumber = kScenarioCount;
    SetDefaultCalendar();
    IdentifyScenario();
    EXPECT_EQ(GameInfo.scenarioNumber, kScenarioCount);
    EXPECT_EQ(GameCalendar.baseYear, 2000);
    EXPECT_EQ(GameCalendar.startHour, 7);
    GameInfo = GameInfoRecord{};
    SetDefaultCalendar();
}

// Each shipped file opened in the game, as the new-game window opens it,
// in a game that runs the install tree's data and vehicles.
class ShippedScenarioTest : public kvtest::ShippedTitleFixture {
protected:
    static std::string Shipped(int row) { return (ShippedFolder() / ShippedName(row)).string(); }
};

// The market comes with the file: every stock is listed (a cycle key of 1
// to 63), none is held, and each has a month of prices between 700 and
// 1,498 of which the newest is its price and the difference of the newest
// two its change. A file without a market lists no stock and shows every
// price as 0 until the first day's step.
void ExpectAStockMarketOfAMonthsPrices(int row) {
    constexpr int64_t kLowestPrice = 700, kHighestPrice = 1'498;
    for (std::size_t k = 0; k < StockTable.size(); ++k) {
        const StockRecord& s = StockTable[k];
        EXPECT_GE(s.key, 1) << row << " " << k;
        EXPECT_LE(s.key, 63) << row << " " << k;
        EXPECT_EQ(s.sharesHeld, 0) << row << " " << k;
        for (const int64_t price : s.priceHistory) {
            EXPECT_GE(price, kLowestPrice) << row << " " << k;
            EXPECT_LE(price, kHighestPrice) << row << " " << k;
        }
        EXPECT_EQ(s.price, s.priceHistory[0]) << row << " " << k;
        EXPECT_EQ(s.change, s.priceHistory[0] - s.priceHistory[1]) << row << " " << k;
    }
}

TEST_F(ShippedScenarioTest, OpenedEachStartsAtItsRowsCalendarAndSavesAsItLoads) {
    for (int row = 0; row < kScenarioCount; ++row) {
        const ScenarioRow& start = ScenarioTable[std::size_t(row)];
        std::string message;
        ASSERT_EQ(OpenGameFile(Shipped(row), message), 1) << row << ": " << message;
        EXPECT_EQ(GameInfo.scenarioNumber, row);
        EXPECT_EQ(GameInfo.newGameFlag, 1);
        EXPECT_EQ(GameCalendar.baseYear, start.startYear) << row;
        EXPECT_EQ(GameCalendar.baseMonth, start.startMonth) << row;
        EXPECT_EQ(GameCalendar.startHour, start.startHour) << row;
        EXPECT_EQ(GameCalendar.year, start.startYear) << row;
        EXPECT_EQ(GameCalendar.month, start.startMonth) << row;
        EXPECT_EQ(GameCalendar.hour, start.startHour) << row;
        // The company starts with money: its capital, as cash, above the
        // level at which the opening cash milestone would fall at once.
        EXPECT_GE(CompanyAccounts[0][kCash], kOpeningMilestoneFallLevel) << row;
        EXPECT_EQ(CompanyAccounts[0][kCash], CompanyAccounts[0][kCapital]) << row;
        EXPECT_EQ(CompanyAccounts[0][kAssetsTotal], CompanyAccounts[0][kEquityTotal]) << row;
        ExpectAStockMarketOfAMonthsPrices(row);

        // Saved, loaded and saved again: the same bytes.
        const std::string first = tmp_.File("User/Data/first.kvd");
        const std::string second = tmp_.File("User/Data/second.kvd");
        ASSERT_EQ(SaveGameFile(first, message), 1) << row << ": " << message;
        ASSERT_EQ(OpenGameFile(first, message), 1) << row << ": " << message;
        ASSERT_EQ(SaveGameFile(second, message), 1) << row << ": " << message;
        EXPECT_EQ(Bytes(first), Bytes(second)) << row;
    }
}

// The loop courses as a player finds them: the flat loop (row 6) and the
// hill course (row 8), whose north line crosses a pond on a bridge and whose
// south line climbs a slope piece onto a terrace, runs through a tunnel and
// comes down a second slope piece. Each train runs round its loop for a game
// day, stops at both stations, never derails, and the passengers' fares are
// booked as railway revenue.
TEST_F(ShippedScenarioTest, TheLoopCoursesTrainServesBothStationsForADay) {
    constexpr int kDayFrames = 288;               // five game minutes a frame
    constexpr std::int64_t kFrameMs = 5 * 60'000; // of game time
    const struct {
        int row;
        bool bridge, slope, tunnel;
    } courses[] = {{6, false, false, false}, {8, true, true, true}};
    for (const auto& course : courses) {
        std::string message;
        ASSERT_EQ(OpenGameFile(Shipped(course.row), message), 1) << message;
        CTrainFleet& fleet = *SingletonTable.trainFleet;
        CStationList& stations = *SingletonTable.stationList;
        const CWorldGrid& grid = *SingletonTable.worldGrid;
        ASSERT_EQ(fleet.IsSlotUsed(0), 1) << course.row;
        ASSERT_EQ(fleet.onTrack[0], 1) << course.row;
        EXPECT_EQ(fleet.runState[0], kRunRunning) << course.row;
        const std::int64_t revenue = CompanyAccounts[0][kRailwayRevenue];

        std::set<int> served;
        bool onBridge = false, onSlope = false, inTunnel = false;
        std::set<int> levels;
        for (int frame = 0; frame < kDayFrames; ++frame) {
            PlayState.fixedStep = kFrameMs;
            RunFrame(app_->gameState);
            ASSERT_EQ(app_->gameState->state, kStateGame);
            ASSERT_NE(fleet.runState[0], kRunDerailed) << course.row << ", frame " << frame;
            ASSERT_EQ(fleet.onTrack[0], 1) << course.row << ", frame " << frame;
            const TrainCarRecord& lead = fleet.cars[0][0];
            ASSERT_TRUE(lead.level >= 0 && lead.level < CWorldGrid::kLevels && lead.cellX >= 0 &&
                lead.cellX < CWorldGrid::kSide && lead.cellY >= 0 && lead.cellY < CWorldGrid::kSide);
            const CellRecord& under = *grid.CellAt(lead.level, lead.cellX, lead.cellY);
            onBridge = onBridge ||
                (under.category == CategoryTrack &&
                    (under.subtype == track::kBridgeEnd || under.subtype == track::kBridgeMiddle));
            // A slope piece is found from its cells or its markers above.
            const bool slopeMarker = under.category == CategoryTrack && under.subtype >= kTrackSlopeTop &&
                under.subtype <= kTrackSlopeBeforeLast;
            onSlope = onSlope || slopeMarker ||
                (grid.GetCellCategory(lead.level, lead.cellX, lead.cellY) == CategoryTrack &&
                    grid.GetCellSubtype(lead.level, lead.cellX, lead.cellY) == kTrackSlopePiece);
            inTunnel = inTunnel || (under.category == CategoryTrack && under.subtype == track::kTunnel);
            levels.insert(lead.level);
            if (fleet.runState[0] == kRunAtPlatform) {
                const int at = stations.StationIndexAtCell(lead.cellX, lead.cellY, lead.level);
                if (at >= 0) served.insert(at);
            }
        }
        EXPECT_EQ(served.size(), 2u) << course.row << ": the train stood at both stations";
        EXPECT_EQ(onBridge, course.bridge) << course.row << ": the train crossed the bridge";
        EXPECT_EQ(onSlope, course.slope) << course.row << ": the train ran on a slope piece";
        EXPECT_EQ(inTunnel, course.tunnel) << course.row << ": the train ran through the tunnel";
        // Up the slope, the train runs a level higher than at its stations.
        EXPECT_EQ(levels.size(), course.slope ? 2u : 1u) << course.row;
        EXPECT_GT(CompanyAccounts[0][kRailwayRevenue], revenue) << course.row << ": fares booked";
    }
}

// The junction course: its two trains run by their timetables, train 0
// leaving its stations on the hour and train 1 on the half hour, for three
// game days. The west points send train 1 onto the second line every time,
// so it calls at the third station and the south one, while train 0 keeps
// to the loop's two stations; neither derails.
TEST_F(ShippedScenarioTest, TheJunctionCoursesTrainsLeaveByTheirTimetables) {
    constexpr int kJunctionCourse = 7;
    constexpr int kFrames = 3 * 288;              // three game days
    constexpr std::int64_t kFrameMs = 5 * 60'000; // of game time
    constexpr int kFrameMinutes = 5;
    constexpr int kDepartureMinute[2] = {0, 30};
    // The stations in the order the course builds them.
    constexpr int kNorthStation = 0, kSouthStation = 1, kBranchStation = 2;
    std::string message;
    ASSERT_EQ(OpenGameFile(Shipped(kJunctionCourse), message), 1) << message;
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    CStationList& stations = *SingletonTable.stationList;
    for (int slot = 0; slot < 2; ++slot) ASSERT_EQ(fleet.onTrack[std::size_t(slot)], 1) << slot;

    std::set<int> served[2];
    int departures[2] = {0, 0};
    bool atPlatform[2] = {false, false};
    for (int frame = 0; frame < kFrames; ++frame) {
        PlayState.fixedStep = kFrameMs;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
        for (int slot = 0; slot < 2; ++slot) {
            const std::size_t s = std::size_t(slot);
            ASSERT_NE(fleet.runState[s], kRunDerailed)
                << "train " << slot << ", frame " << frame << ", at (" << fleet.cars[s][0].cellX << ", "
                << fleet.cars[s][0].cellY << ") on piece " << fleet.cars[s][0].subtype;
            const bool at = fleet.runState[s] == kRunAtPlatform;
            if (at) {
                const TrainCarRecord& lead = fleet.cars[s][0];
                const int station = stations.StationIndexAtCell(lead.cellX, lead.cellY, lead.level);
                if (station >= 0) served[s].insert(station);
            }
            if (atPlatform[s] && !at) {
                // Left during this frame: its departure minute lies in it.
                const int late = (GameCalendar.minute - kDepartureMinute[s] + 60) % 60;
                EXPECT_LT(late, 2 * kFrameMinutes) << "train " << slot << " left at minute " << GameCalendar.minute;
                ++departures[s];
            }
            atPlatform[s] = at;
        }
    }
    EXPECT_GE(departures[0], 3);
    EXPECT_GE(departures[1], 3);
    EXPECT_EQ(served[0], (std::set<int>{kNorthStation, kSouthStation})) << "train 0 keeps to the loop";
    EXPECT_EQ(served[1], (std::set<int>{kSouthStation, kBranchStation})) << "train 1 takes the second line";
}

// The bay: its port is registered with the ships, so the container ship
// sets out for it on the first hour after the opening (13:00 on 1 July) and
// comes in from the map's edge toward the port over the open sea.
TEST_F(ShippedScenarioTest, TheBaysContainerShipSailsInTowardItsPort) {
    constexpr int kBay = 5;
    constexpr int kFrames = 12 * 12;              // 12 game hours
    constexpr std::int64_t kFrameMs = 5 * 60'000; // five game minutes a frame
    constexpr int kDepartureHour = 13;
    constexpr int kLeastApproach = 10; // cells the ship comes nearer the port
    std::string message;
    ASSERT_EQ(OpenGameFile(Shipped(kBay), message), 1) << message;
    CShipManager& ships = *SingletonTable.shipManager;
    ASSERT_EQ(ships.Ports().size(), 1u) << "the bay's port is one the ships call at";
    const PortEntry port = ships.Ports().front();
    CShip* container = ships.FleetShip(0);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->state, kShipIdle) << "the ship waits for the first hour";

    const auto toPort = [&] {
        return std::hypot(double(container->cell.x - port.x), double(container->cell.y - port.y));
    };
    int leftAtHour = -1;
    double farthest = 0.0, nearest = 1e9;
    for (int frame = 0; frame < kFrames; ++frame) {
        PlayState.fixedStep = kFrameMs;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
        if (container->state == kShipIdle) continue;
        if (leftAtHour < 0) leftAtHour = GameCalendar.hour; // planning its way in from the edge
        if (container->state == kShipPlanning) continue;
        farthest = std::max(farthest, toPort());
        nearest = std::min(nearest, toPort());
    }
    EXPECT_EQ(leftAtHour, kDepartureHour);
    EXPECT_GE(farthest - nearest, kLeastApproach)
        << "the ship came in toward the port at (" << port.x << ", " << port.y << ")";
}

// The town maps (rows 0 to 5) are grown from stations that kvdata removes
// again: a new game starts with no station, in the station list or on the
// map, and nothing of one left standing.
TEST_F(ShippedScenarioTest, TheGrownTownMapsHoldNoStation) {
    constexpr int kTownRows = 6;
    for (int row = 0; row < kTownRows; ++row) {
        std::string message;
        ASSERT_EQ(OpenGameFile(Shipped(row), message), 1) << row << ": " << message;
        const CStationList& stations = *SingletonTable.stationList;
        int inUse = 0;
        for (const StationRecord& record : stations.Records) inUse += record.InUse() ? 1 : 0;
        EXPECT_EQ(inUse, 0) << row;
        const CWorldGrid& grid = *SingletonTable.worldGrid;
        int stationCells = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            for (int y = 0; y < kMapSide; ++y)
                for (int x = 0; x < kMapSide; ++x) stationCells += grid.GetRawCategory(level, x, y) == CategoryStation;
        EXPECT_EQ(stationCells, 0) << row;
    }
}

} // namespace
