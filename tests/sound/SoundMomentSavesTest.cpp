// Saved games that stand a game minute before a moment the game sounds, for
// the headless runs of tests/sound/SoundMoments.sh: the first shipped new
// game opened through the game's own load, its clock set through the
// calendar's own setter, saved through the game's own writer, with an option
// file beside each. The script runs this test with KV_SOUND_MOMENTS_DIR set
// and the program on the files; without it the files go to the test's own
// folder. Either way each file must open again at the minute it was given.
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
#include "ui/WindowLayerState.h"
#include "mapview/MapView.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"
#include "tools/kvdata/ShippedInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(SoundMomentSaves);

namespace {

namespace fs = std::filesystem;

struct Moment {
    const char* name;
    int month, day, hour, minute;
    // Options the run plays with, away from their defaults.
    std::vector<std::pair<OptionId, int32_t>> options;
    // What else the moment needs, set on the opened game.
    void (*prepare)() = nullptr;
};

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
};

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
};

TEST_F(SoundMomentSaves, WriteEachMomentAndOpenItAgain) {
    const fs::path folder = Folder(tmp_.File("moments"));
    fs::create_directories(folder);
    const std::string shipped =
        (kvtest::ShippedInstallTree() / "Data" / "NEWGAME" / kvtest::ShippedNewGameName(0)).string();
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.name);
        Open(shipped);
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
    }
}

} // namespace
