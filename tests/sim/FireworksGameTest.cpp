// The fireworks in a running game: the shipped new game with a large
// amusement park, on a Saturday of August at 17:50 in fine weather, saved
// and opened again, runs through 18:00 by the game's own frames; the hourly
// step fires shells over the park, they burst, and the screen shows them.
//
// With KV_KEEP_FIREWORKS_DEMO=<file> the saved game is also copied there, to
// be opened by the program (kelvoria --headless --open <file> --frames 600
// --screenshot shot.bmp).
#include "app/GameFixture.h"

#include "../../tools/kvdata/FireworksModel.h"
#include "app/GameFiles.h"
#include "gfx/D3DDevice.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/Fireworks.h"
#include "sim/GameClock.h"
#include "sim/StationDevelopment.h"
#include "sim/Weather.h"
#include "world/CellRules.h"
#include "world/StructureTable.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "support/Bytes.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

KV_THREADED_SUITE(FireworksGame);

namespace {

class FireworksGame : public kvtest::ShippedNewGameFixture {
protected:
    // The burst model in this game's install folder, and the shells made
    // again now that it is there.
    void InstallBurstModel() {
        const std::string model = kvdata::FireworksModelText();
        std::filesystem::create_directories(tmp_.File("Model/hanabi"));
        ASSERT_TRUE(kvtest::WriteFile(tmp_.File("Model/hanabi/hanabi.x"), kvtest::Bytes(model.begin(), model.end())));
        if (!std::filesystem::exists(tmp_.File("Data/skinmesh.bin"))) {
            ASSERT_TRUE(kvtest::WriteFile(tmp_.File("Data/skinmesh.bin"), kvtest::BytesOf("float4x4 mViewProj;\n")));
        }
        CFireworks& fireworks = *SingletonTable.fireworks;
        for (auto& shell : fireworks.pool) {
            shell = std::make_unique<CFireworksShell>(fireworks);
            ASSERT_TRUE(shell->IsReady());
        }
    }
    // The structures drawn with the install data's pictures (plain and lit),
    // as the program draws them.
    void UseInstalledStructurePictures() {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path pictures = program.parent_path() / "game" / "Graphics" / "Structure";
        ASSERT_TRUE(std::filesystem::is_directory(pictures)) << pictures;
        std::filesystem::create_directory_symlink(pictures, tmp_.File("Graphics/Structure"), error);
        ASSERT_FALSE(error) << error.message();
        CStructureTable& table = *SingletonTable.structureTable;
        table.Release();
        ASSERT_EQ(table.Load(), 1);
    }
};

// The park's anchor; its shells burst about cell (128, 128), on which the
// view opens.
constexpr int kParkX = 130, kParkY = 130;

// The park of the demo, bought by the company as a player buys one: an
// owned structure, which the town's development leaves standing wherever it
// is (unowned attractions outside every station area decay within a game
// day).
void PlaceCompanyPark(int level) {
    CWorldGrid& grid = *SingletonTable.worldGrid;
    ASSERT_NE(grid.PutObject(CategoryAttractions, kLargeAmusementPark, 0, kParkX, kParkY, level, 0, 0), 0);
    grid.cellFlags.SetOwned(kParkX, kParkY);
}

bool ParkStands(int level) {
    return SingletonTable.worldGrid->GetCellCategory(level, kParkX, kParkY) == CategoryAttractions;
}

// The frame last presented (still in the back buffer), colour only.
std::vector<uint32_t> Frame() {
    const gpu::SurfacePtr& frame = SingletonTable.d3dDevice->GetBackBuffer();
    std::vector<uint32_t> out;
    const std::size_t pitch = frame->Pitch() / 4;
    for (int y = 0; y < frame->Height(); ++y)
        for (int x = 0; x < frame->Width(); ++x)
            out.push_back(frame->Words()[std::size_t(y) * pitch + std::size_t(x)] & 0xFFFFFFu);
    return out;
}

// A Saturday of August of the calendar's year at 17:50.
void SetAugustSaturdayEvening() {
    GameCalendar.month = kFireworksMonth;
    for (int day = 1; day <= 7; ++day)
        if (WeekdayOfDayCount(DaysSince2000(day, GameCalendar.year, kFireworksMonth)) == kFireworksWeekday)
            GameCalendar.day = day;
    GameCalendar.hour = 17;
    GameCalendar.minute = 50;
    SetGameTimeFromCalendar();
    ASSERT_EQ(GameCalendar.weekday, kFireworksWeekday);
}

void SetFineWeather() {
    WeatherState.history.fill(kWeatherFine);
    WeatherState.values.shownPrecipitation = kWeatherFine;
}

// The real clock of a test: every read moves it on by one frame's time.
// The game seeds its random draws (the weather, the business cycle ...)
// from the real time it has run, so with this clock a run draws the same
// whatever the machine's speed.
class SteadyRealClock final : public ClockTimer {
public:
    SteadyRealClock() { SetClockTimer(this); }
    ~SteadyRealClock() override { SetClockTimer(nullptr); }
    SteadyRealClock(const SteadyRealClock&) = delete;
    SteadyRealClock& operator=(const SteadyRealClock&) = delete;
    std::uint32_t Milliseconds() override { return now_.fetch_add(kFrameMs) + kFrameMs; }

private:
    static constexpr std::uint32_t kFrameMs = 16;
    std::atomic<std::uint32_t> now_{0};
};

TEST_F(FireworksGame, ASavedAugustSaturdayEveningShowsShellsOverThePark) {
    // The weather and the business cycle seed the random draws from the
    // real time the game has run, and the shells' number, places and waits
    // are drawn after them: with the real clock's time, a loaded run once
    // left 54 of their pixels on the screen.
    const SteadyRealClock clock;
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    InstallBurstModel();
    CFireworks& fireworks = *SingletonTable.fireworks;

    const int level = SingletonTable.land->GetCellHeight(kParkX, kParkY);
    PlaceCompanyPark(level);
    ASSERT_EQ(fireworks.sites.size(), 1u);
    SetAugustSaturdayEvening();
    SetFineWeather();
    const std::string saved = tmp_.File("User/Data/fireworks_demo.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;
    if (const char* keep = std::getenv("KV_KEEP_FIREWORKS_DEMO"))
        std::filesystem::copy_file(saved, keep, std::filesystem::copy_options::overwrite_existing);

    // Another game in between, then the saved one.
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    ASSERT_TRUE(fireworks.sites.empty());
    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    ASSERT_EQ(fireworks.sites.size(), 1u);
    SetFineWeather();
    SingletonTable.mapView->CentreOnWorldCell(kParkX - 2, kParkY - 2, level + 3);

    // Ten game minutes a frame: 18:00 fires, the shells burst within
    // 64 to 128 steps of 30 game seconds.
    bool bursting = false;
    for (int frame = 0; frame < 40 && !bursting; ++frame) {
        PlayState.fixedStep = 600'000;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
        bursting = std::any_of(fireworks.active.begin(), fireworks.active.end(),
            [](const CFireworksShell* s) { return s->state == kShellPlaying && s->alpha > 0.5f; });
    }
    ASSERT_TRUE(bursting);
    EXPECT_EQ(GameCalendar.month, kFireworksMonth);

    // The same frame again without the shells: they were on the screen.
    PlayState.fixedStep = 0;
    RunFrame(app_->gameState);
    const std::vector<uint32_t> with = Frame();
    std::vector<CFireworksShell*> shells;
    shells.swap(fireworks.active);
    RunFrame(app_->gameState);
    const std::vector<uint32_t> without = Frame();
    shells.swap(fireworks.active);
    ASSERT_EQ(with.size(), without.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < with.size(); ++i) differing += with[i] != without[i] ? 1 : 0;
    EXPECT_GT(differing, 100u);
}

// The park of the demo stays on the map at every hour: the lights of the
// evening and the shells only add to it. The evening is played a game minute
// a frame from 17:50 on, once without the park and once with it; where the
// park showed at 18:59 it shows at 19:30 and at 20:01 as well.
TEST_F(FireworksGame, TheParkStaysOnTheMapThroughTheEvening) {
    // Both evenings draw from the same seeds: with the real clock's, a slow
    // run once left a tenth of the park's pixels as the bare evening had them.
    const SteadyRealClock clock;
    std::string message;
    UseInstalledStructurePictures();
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    InstallBurstModel();
    const int level = SingletonTable.land->GetCellHeight(kParkX, kParkY);
    SetAugustSaturdayEvening();
    SetFineWeather();
    const std::string bareGame = tmp_.File("User/Data/bare.kvd");
    ASSERT_EQ(SaveGameFile(bareGame, message), 1) << message;
    PlaceCompanyPark(level);
    const std::string parkGame = tmp_.File("User/Data/park.kvd");
    ASSERT_EQ(SaveGameFile(parkGame, message), 1) << message;

    struct Time {
        int hour, minute;
    };
    const Time times[] = {{18, 59}, {19, 30}, {20, 1}};
    std::vector<bool> standing;
    const auto playEvening = [&](const std::string& game, std::vector<std::vector<uint32_t>>& views) {
        ASSERT_EQ(OpenGameFile(game, message), 1) << message;
        SingletonTable.mapView->CentreOnWorldCell(kParkX - 2, kParkY - 2, level + 3);
        for (const Time& t : times) {
            for (int frame = 0; frame < 200 && GameCalendar.hour * 60 + GameCalendar.minute < t.hour * 60 + t.minute;
                 ++frame) {
                SetFineWeather();
                PlayState.fixedStep = 60'000;
                RunFrame(app_->gameState);
                ASSERT_EQ(app_->gameState->state, kStateGame);
            }
            ASSERT_EQ(GameCalendar.hour * 60 + GameCalendar.minute, t.hour * 60 + t.minute);
            views.push_back(Frame());
            standing.push_back(ParkStands(level));
        }
    };
    std::vector<std::vector<uint32_t>> bare, park;
    playEvening(bareGame, bare);
    standing.clear();
    playEvening(parkGame, park);
    ASSERT_EQ(park.size(), std::size(times));
    for (std::size_t i = 0; i < std::size(times); ++i)
        EXPECT_TRUE(standing[i]) << "the park stands at " << times[i].hour << ":" << times[i].minute;

    std::vector<std::size_t> mask;
    for (std::size_t p = 0; p < park[0].size(); ++p)
        if (park[0][p] != bare[0][p]) mask.push_back(p);
    ASSERT_GT(mask.size(), 100u) << "the park shows at 18:59";
    ASSERT_LT(mask.size(), park[0].size() / 2) << "the views differ by the park alone";
    for (std::size_t i = 0; i < std::size(times); ++i) {
        std::size_t shown = 0;
        for (const std::size_t p : mask) shown += park[i][p] != bare[i][p] ? 1 : 0;
        EXPECT_GT(shown, mask.size() * 9 / 10) << times[i].hour << ":" << times[i].minute;
    }
}

// The park of the demo is still there after a whole game day of the town's
// development in the saved game: its map-wide visit, a cell a game second,
// passes every cell of the map in about 18 game hours and removes the
// unowned structures outside station areas whose timer is 0.
TEST_F(FireworksGame, TheDemoParkOutlastsADayOfTheTownsDevelopment) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    const int level = SingletonTable.land->GetCellHeight(kParkX, kParkY);
    PlaceCompanyPark(level);
    SetAugustSaturdayEvening();
    const std::string saved = tmp_.File("User/Data/park.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;
    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    ASSERT_TRUE(ParkStands(level));

    constexpr int64_t kHourMs = 3'600'000;
    CStationDevelopment& development = *SingletonTable.stationDevelopment;
    for (int hour = 1; hour <= 24; ++hour) {
        development.Advance(kHourMs);
        ASSERT_TRUE(ParkStands(level)) << "after " << hour << " game hours";
    }
}

} // namespace
