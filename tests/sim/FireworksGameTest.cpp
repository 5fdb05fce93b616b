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
#include "sim/Weather.h"
#include "world/CellRules.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using FireworksGame = kvtest::ShippedNewGameFixture;

// The park's anchor; its shells burst about cell (128, 128), on which the
// view opens.
constexpr int kParkX = 130, kParkY = 130;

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

TEST_F(FireworksGame, ASavedAugustSaturdayEveningShowsShellsOverThePark) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    // The burst model in this game's install folder, and the shells made
    // again now that it is there.
    const std::string model = kvdata::FireworksModelText();
    std::filesystem::create_directories(tmp_.File("Model/hanabi"));
    ASSERT_TRUE(kvtest::WriteFile(tmp_.File("Model/hanabi/hanabi.x"), kvtest::Bytes(model.begin(), model.end())));
    if (!std::filesystem::exists(tmp_.File("Data/skinmesh.bin"))) {
        ASSERT_TRUE(kvtest::WriteFile(tmp_.File("Data/skinmesh.bin"), kvtest::Bytes{'m', 'V', 'P', '\n'}));
    }
    CFireworks& fireworks = *SingletonTable.fireworks;
    for (auto& shell : fireworks.pool) {
        shell = std::make_unique<CFireworksShell>(fireworks);
        ASSERT_TRUE(shell->IsReady());
    }

    const int level = SingletonTable.land->GetCellHeight(kParkX, kParkY);
    ASSERT_NE(
        SingletonTable.worldGrid->PutObject(CategoryAttractions, kLargeAmusementPark, 0, kParkX, kParkY, level, 0, 0),
        0);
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

} // namespace
