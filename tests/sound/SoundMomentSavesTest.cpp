// Saved games that stand a game minute before a moment the game sounds, for
// the headless runs of tests/sound/SoundMoments.sh: the first shipped new
// game opened through the game's own load, its clock set through the
// calendar's own setter, saved through the game's own writer, with an option
// file beside each. The script runs this test with KV_SOUND_MOMENTS_DIR set
// and the program on the files; without it the files go to the test's own
// folder. Either way each file must open again at the minute it was given.
// The moments of trains are played on here as the run will play them, and
// the frames of their events written beside them for the measure.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "core/OptionTable.h"
#include "save/SaveLoad.h"
#include "sim/Calendar.h"
#include "sim/Fireworks.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "sound/SchoolEveningSounds.h"
#include "sound/SoundQueries.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/Ship.h"
#include "transport/ShipManager.h"
#include "transport/TrainFleet.h"
#include "ui/WindowLayerState.h"
#include "mapview/MapView.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"
#include "support/UnseenFrames.h"
#include "tools/kvdata/ShippedInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(SoundMomentSaves);
// The saves are checked by the clock they open at and the replays by their
// trains' events; the sound runs that play the files use those of the dev
// build.
KV_UNSEEN_FRAMES(SoundMomentSaves, *);

namespace {

namespace fs = std::filesystem;

struct Moment {
    const char* name;
    int month, day, hour, minute;
    // Options the run plays with, away from their defaults.
    std::vector<std::pair<OptionId, int32_t>> options;
    // What else the moment needs, set on the opened game.
    void (*prepare)() = nullptr;
    // For a moment whose sound follows the world (a train): called after
    // each frame of the saved game replayed as the headless run plays
    // it; appends the frame of each event it waits for and answers true
    // once it has them all. The frames go beside the saved game.
    bool (*watch)(int frame, std::vector<int>& events) = nullptr;
    // The row of the shipped new game the moment is written on.
    int row = 0;
};

// The shipped new game with the bay, its port and the container ship.
constexpr int kBay = 5;

// The world quiet around the moment: fine weather, and the view on a corner
// of the map away from the towns, trains and stations, whose sounds would
// otherwise be heard beside the one measured.
void QuietWorld() {
    WeatherState.history.fill(kWeatherFine);
    WeatherState.values.shownPrecipitation = kWeatherFine;
    constexpr int kQuietCell = 6;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, kQuietCell, kQuietCell);
    SingletonTable.mapView->CentreOnWorldCell(kQuietCell, kQuietCell, level);
    // The centre a saved game opens on.
    const SoundScreenPoint centre = SoundCellScreenPoint(0, kQuietCell, kQuietCell, level);
    SavedViewCentre.x = centre.x;
    SavedViewCentre.y = centre.y;
}

// A fine evening in the quiet corner, and a launch site at the view's
// centre, the view centred on it (the shipped maps have no large park).
void FireworksInView() {
    QuietWorld();
    CMapView& view = *SingletonTable.mapView;
    view.UpdateCentreCell();
    const int x = view.mainRange.centreCellX, y = view.mainRange.centreCellY;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, x, y);
    CFireworks& fireworks = *SingletonTable.fireworks;
    fireworks.AddLaunchSite(x, y, level);
    fireworks.MoveSelectionOn();
    ASSERT_NE(fireworks.SelectedSite(), nullptr);
    view.CentreOnWorldCell(x, y, level);
}

// The quiet corner under rain: every hour of the history rainy, so the map
// shows rain from the first frame on and for the whole run, while the
// shown code saved is still fine (the first frame turns it).
void RainInQuietWorld() {
    QuietWorld();
    WeatherState.history.fill(kWeatherRain);
}

// The shipped maps have neither schools nor stadiums: one is built in the
// quiet corner and the view centred on it, in fine weather.
void ViewOnNewBuilding(int32_t category, int32_t subtype) {
    QuietWorld();
    constexpr int kBuildingCell = 8;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, kBuildingCell, kBuildingCell);
    ASSERT_NE(SingletonTable.worldGrid->PutObject(category, subtype, 0, kBuildingCell, kBuildingCell, level, 0, 0), 0);
    SingletonTable.mapView->CentreOnWorldCell(kBuildingCell, kBuildingCell, level);
    const SoundScreenPoint centre = SoundCellScreenPoint(0, kBuildingCell, kBuildingCell, level);
    SavedViewCentre.x = centre.x;
    SavedViewCentre.y = centre.y;
}

void ViewOnSchool() { ViewOnNewBuilding(kSchoolCategory, 0); }
void ViewOnStadium() { ViewOnNewBuilding(kEveningCategory, kEveningSubtype); }

// A straight line along x on the flat empty ground of the quiet corner,
// built by the track tool's own piece writer, the view centred on cell
// (centreX, row). Answers the line's level.
constexpr int kRailRow = 37;
int LayQuietLine(int x0, int x1, int centreX) {
    QuietWorld();
    CWorldGrid& grid = *SingletonTable.worldGrid;
    const int level = SingletonTable.land->GetGroundLevelRotated(0, x0, kRailRow);
    for (int x = x0; x <= x1; ++x) {
        EXPECT_EQ(SingletonTable.land->GetGroundLevelRotated(0, x, kRailRow), level) << "cell " << x;
        EXPECT_EQ(grid.GetRawCategory(level, x, kRailRow), CategoryEmpty) << "cell " << x;
        BuildTrackPiece(grid, track::kStraightX, 0, x, kRailRow, level);
    }
    SingletonTable.mapView->CentreOnWorldCell(centreX, kRailRow, level);
    const SoundScreenPoint centre = SoundCellScreenPoint(0, centreX, kRailRow, level);
    SavedViewCentre.x = centre.x;
    SavedViewCentre.y = centre.y;
    return level;
}

// The installed catalogue's first vehicle (sound kind 0), one car, put on
// the line heading +x.
void PutTrain(int x, int level) {
    CTrainFleet& fleet = *SingletonTable.trainFleet;
    fleet.AssignVehicleType(0, 0, 1);
    ASSERT_EQ(fleet.PutOnTrack(0, x, kRailRow, level), 0);
}
// The same, already running at its full speed.
void PutRunningTrain(int x, int level) {
    PutTrain(x, level);
    SingletonTable.trainFleet->runState[0] = kRunRunning;
}

// A road across the line makes a level crossing; a train starts a few cells
// before it and runs over it. The same line and train without the road is
// the run that tells the crossing's sound from the train's own.
constexpr int kCrossingX = 30;
constexpr int kTrainStartX = 24;
void TrainBeforeCrossing() {
    const int level = LayQuietLine(2, 70, kCrossingX);
    CWorldGrid& grid = *SingletonTable.worldGrid;
    (void)grid.PutObject(CategoryRoad, kRoadStraight, 0, kCrossingX, kRailRow, level, 0, 0);
    ASSERT_EQ(grid.CellAt(level, kCrossingX, kRailRow)->category, CategoryTrack);
    ASSERT_EQ(grid.CellAt(level, kCrossingX, kRailRow)->subtype, track::kLevelCrossing);
    PutRunningTrain(kTrainStartX, level);
}
void TrainOnPlainLine() { PutRunningTrain(kTrainStartX, LayQuietLine(2, 70, kCrossingX)); }

// The crossing occupied, then released.
bool CrossingEvents(int frame, std::vector<int>& events) {
    const bool occupied = !SingletonTable.trainFleet->trainCellSet.empty();
    if (occupied == (events.size() % 2 == 0)) events.push_back(frame);
    return events.size() == 2;
}

// A seven-cell ground station on the line with the train standing at its
// platform, told to leave at once: it boards and sets out in the first
// frame.
constexpr int kStationX = 30;
void TrainAtPlatform() {
    const int level = LayQuietLine(2, 70, kStationX);
    CStationList& stations = *SingletonTable.stationList;
    ASSERT_EQ(stations.AddStation(0, kStationAtGround, 1, 7, 0, kStationX, kRailRow + 1, level), 1);
    const int station = stations.StationIndexAtCell(kStationX, kRailRow + 1, level);
    ASSERT_GE(station, 0);
    PutTrain(kStationX - 3, level);
    ASSERT_EQ(SingletonTable.trainFleet->runState[0], kRunAtPlatform);
    SingletonTable.stationTimetable->Record(station)->EntryFlags[0][0] = kEntryPass;
}

// The train leaves the platform.
bool BoardingEvent(int frame, std::vector<int>& events) {
    if (events.empty() && SingletonTable.trainFleet->runState[0] != kRunAtPlatform) events.push_back(frame);
    return !events.empty();
}

// The bay's container ship (the shipped game of row 5) about to leave its
// port's berth, the moment its departure horn sounds: sent out as the game's
// first hour sends it, it is stepped on through its voyage in, its berthing
// and its cargo work until it turns out of the berth, and the step that
// would make it sail is taken back through the ships' own section. The view
// is centred on the ship. Answers the ship.
CShip* ContainerShipAboutToSail() {
    QuietWorld();
    CShipManager& ships = *SingletonTable.shipManager;
    EXPECT_EQ(ships.Ports().size(), 1u) << "the bay's port is one the ships call at";
    CShip* ship = ships.FleetShip(0);
    EXPECT_NE(ship, nullptr);
    if (!ship) return nullptr;
    constexpr int kDepartureHour = 13;
    if (ship->state == kShipIdle) ships.OnHour(GameCalendar.month, kDepartureHour);
    EXPECT_EQ(ship->state, kShipPlanning) << "the ship did not set out for its port";
    constexpr int kMostSteps = 200'000;
    std::vector<uint8_t> before;
    bool berthed = false;
    int steps = 0;
    for (; steps < kMostSteps; ++steps) {
        uint64_t size = 0;
        ships.GetSaveSize(size);
        before.assign(std::size_t(size), 0);
        EXPECT_EQ(ships.Save(before, size), 1);
        const int32_t state = ship->state;
        berthed = berthed || state == kShipBerthing;
        ships.AccumulateTime(kShipPeriod);
        if (berthed && state == kShipUnberthing && ship->state == kShipSailing) break;
    }
    EXPECT_LT(steps, kMostSteps) << "the ship never left its berth";
    EXPECT_EQ(ships.Load(before), 1);
    EXPECT_EQ(ship->state, kShipUnberthing);
    SingletonTable.mapView->CentreOnWorldCell(ship->cell.x, ship->cell.y, kSeaLevel);
    const SoundScreenPoint centre = SoundCellScreenPoint(0, ship->cell.x, ship->cell.y, kSeaLevel);
    SavedViewCentre.x = centre.x;
    SavedViewCentre.y = centre.y;
    return ship;
}
void ShipAboutToSail() { (void)ContainerShipAboutToSail(); }
// The same game and view without the ship: what the ship's run has more is
// the ship's.
void BayWithoutShip() {
    if (CShip* ship = ContainerShipAboutToSail()) (void)ship->Remove();
}

// The container ship leaves its berth.
bool SettingOutEvent(int frame, std::vector<int>& events) {
    const CShip* ship = SingletonTable.shipManager->FleetShip(0);
    if (events.empty() && ship && ship->state == kShipSailing) events.push_back(frame);
    return !events.empty();
}

// 23:59 on the last day of February 2005: the next minute starts March and
// its tune.
const std::vector<Moment> kMoments = {
    {"month_tune", 2, 28, 23, 59, {}, QuietWorld},
    {"month_tune_play_list", 2, 28, 23, 59, {{OptionId::PlayList, 1}}, QuietWorld},
    {"month_tune_no_effects", 2, 28, 23, 59, {{OptionId::SoundEffects, 0}}, QuietWorld},
    // 17:59 on Saturday 6 August 2005: the display starts at 18:00.
    {"fireworks", 8, 6, 17, 59, {}, FireworksInView},
    {"fireworks_no_effects", 8, 6, 17, 59, {{OptionId::SoundEffects, 0}}, FireworksInView},
    // 10:59 on Tuesday 8 March 2005, outside the rainy season: rain from the
    // first frame on.
    {"rain", 3, 8, 10, 59, {}, RainInQuietWorld},
    // 11:59 on Tuesday 8 March 2005 and on Saturday 12 March: the school noon
    // rings on the working day only.
    {"school_noon", 3, 8, 11, 59, {}, ViewOnSchool},
    {"school_saturday", 3, 12, 11, 59, {}, ViewOnSchool},
    // 19:59 on Tuesday 8 March 2005: the evening sound from 20:00 to 23:00.
    {"evening", 3, 8, 19, 59, {}, ViewOnStadium},
    // A train running over a level crossing, and one leaving a platform.
    {"crossing", 3, 8, 10, 59, {}, TrainBeforeCrossing, CrossingEvents},
    {"no_crossing", 3, 8, 10, 59, {}, TrainOnPlainLine},
    {"platform", 3, 8, 10, 59, {}, TrainAtPlatform, BoardingEvent},
    // 12:59 on 1 July 2005 in the bay: the container ship leaves its berth,
    // and the same bay without it.
    {"ship", 7, 1, 12, 59, {}, ShipAboutToSail, SettingOutEvent, kBay},
    {"no_ship", 7, 1, 12, 59, {}, BayWithoutShip, nullptr, kBay},
};

// The clock of a replay: each frame the frame time on, as the headless
// run's fixed frames move it.
class FixedFrames final : public ClockTimer {
public:
    uint32_t Milliseconds() override { return now_; }
    void Advance() { now_ += kFrameMs; }
    static constexpr uint32_t kFrameMs = 20;

private:
    uint32_t now_ = 1;
};
// A replay gives up after this many frames.
constexpr int kMostReplayFrames = 400;

class SoundMomentSaves : public kvtest::ShippedTitleFixture {
protected:
    static std::string Folder(const std::string& fallback) {
        const char* set = std::getenv("KV_SOUND_MOMENTS_DIR");
        return set && *set ? std::string(set) : fallback;
    }

    void Open(const std::string& path) {
        std::string message;
        ASSERT_EQ(OpenGameFile(path, message), 1) << path << ": " << message;
    }

    // Plays the opened game on fixed 20 ms frames, as the headless run does,
    // and writes the frames of the moment's events (counted from the first
    // frame after the opening, the one before the clock's first minute)
    // beside its saved game.
    void Replay(const Moment& m, const fs::path& folder) {
        FixedFrames timer;
        SetClockTimer(&timer);
        // As the opening of the game ends: its first frame is one frame long.
        ResetFrameTimer();
        std::vector<int> events;
        bool done = false;
        for (int frame = 0; frame < kMostReplayFrames && !done; ++frame) {
            timer.Advance();
            RunFrame(app_->gameState);
            done = m.watch(frame, events);
        }
        SetClockTimer(nullptr);
        ASSERT_TRUE(done) << "events seen: " << events.size();
        std::ofstream out(folder / (std::string(m.name) + ".frames"));
        for (int frame : events) out << frame << "\n";
        ASSERT_TRUE(out.good());
    }
};

TEST_F(SoundMomentSaves, WriteEachMomentAndOpenItAgain) {
    const fs::path folder = Folder(tmp_.File("moments"));
    fs::create_directories(folder);
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.name);
        Open((kvtest::ShippedInstallTree() / "Data" / "NEWGAME" / kvtest::ShippedNewGameName(m.row)).string());
        GameCalendar.month = m.month;
        GameCalendar.day = m.day;
        GameCalendar.hour = m.hour;
        GameCalendar.minute = m.minute;
        SetGameTimeFromCalendar();
        if (m.prepare) m.prepare();
        // A game in play, not a new game: opening it keeps its clock.
        GameInfo.newGameFlag = 0;
        const std::string game = (folder / (std::string(m.name) + ".kvd")).string();
        fs::remove(game); // the writer makes a new file
        ASSERT_EQ(SingletonTable.saveLoad->saveLoad->WriteFile(game), 1);

        ResetOptionTable();
        for (const auto& [option, value] : m.options) Option(option).value = Option(option).committedValue = value;
        ASSERT_EQ(SaveOptionFile((folder / (std::string(m.name) + ".option.dat")).string()), 1);
        ResetOptionTable();

        GameCalendar = GameCalendarRecord{};
        Open(game);
        EXPECT_EQ(GameInfo.newGameFlag, 0);
        EXPECT_EQ(GameCalendar.month, m.month);
        EXPECT_EQ(GameCalendar.day, m.day);
        EXPECT_EQ(GameCalendar.hour, m.hour);
        EXPECT_EQ(GameCalendar.minute, m.minute);
        if (m.watch) Replay(m, folder);
    }
}

} // namespace
