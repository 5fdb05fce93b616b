// The shipped new games are built as a game would be saved: the game's
// identity is set, a land is shaped, the world grid stays empty, the points
// schedule, the stations, their timetables and the train fleet (every slot
// free) are fresh, the ambient objects have no airports and none under
// way but their event day of the first month, and the saved-game
// writer writes the file. The new-game flag makes them new-game
// files, so the new-game list offers them and a loaded one starts afresh.
#include "tools/kvdata/NewGames.h"

#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "save/SaveLoad.h"
#include "core/SingletonTable.h"
#include "sim/AmbientObjectManager.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

namespace kvdata {

namespace {

struct NewGame {
    const char* fileName;
    int scenarioNumber;
    const char* gameName;
    const char* cityName;
    const char* companyName;
    const char* comment;
    // The height of corner (x, y), 0 to 48; the sea lies below 8.
    std::function<int(int x, int y)> height;
    // The day of the first month on which its event object comes, 1 to 25.
    int16_t eventDay;
};

// Flat dry land over the whole map.
int Plain(int, int) { return 12; }

// A coast along the west edge and a low round hill inland.
int CoastAndHill(int x, int y) {
    const int coast = std::clamp((x - 24) / 2, 0, 12);
    const double dx = x - 160.0, dy = y - 128.0;
    const int hill = std::max(0, 12 - static_cast<int>(std::sqrt(dx * dx + dy * dy) / 4.0));
    return std::min(kLandMaxHeight, coast + (coast == 12 ? hill : 0));
}

const NewGame kNewGames[] = {
    {"NEWGAME01.kvd", 1, "はじまりの平野", "みどり市", "みどり鉄道", "平らな土地から鉄道を始めます。", Plain, 12},
    {"NEWGAME02.kvd", 2, "海と丘の町", "みなと町", "みなと電鉄", "西に海、内陸にゆるやかな丘がある土地です。",
        CoastAndHill, 20},
};

// Puts objects into the singleton table for the writer and takes them out
// again.
class WorldForWriting {
public:
    // The land reads the coastline data from the install tree being built
    // (written before the new games).
    explicit WorldForWriting(const std::filesystem::path& root) {
        SetGameCurrentFolder(root.string());
        land_->Init();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        points_->Init();
        stations_->Init();
        timetables_->InitAll();
        SingletonTable.pointsSchedule = points_.get();
        SingletonTable.stationList = stations_.get();
        SingletonTable.stationTimetable = timetables_.get();
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.ambientObjects = ambient_.get();
        holder_.saveLoad = &saveLoad_;
        SingletonTable.saveLoad = &holder_;
    }
    ~WorldForWriting() {
        SingletonTable.saveLoad = nullptr;
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.trainFleet = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        land_->Destroy();
        GameInfo = GameInfoRecord{};
    }
    WorldForWriting(const WorldForWriting&) = delete;
    WorldForWriting& operator=(const WorldForWriting&) = delete;

    CLand& land() { return *land_; }
    CSaveLoad& saveLoad() { return saveLoad_; }
    CAmbientObjectManager& ambient() { return *ambient_; }

private:
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    std::unique_ptr<CAmbientObjectManager> ambient_ = std::make_unique<CAmbientObjectManager>();
    CSaveLoad saveLoad_;
    SaveLoadHolder holder_;
};

bool WriteNewGame(const Context& ctx, const NewGame& game) {
    WorldForWriting world(ctx.root);
    GameInfo = GameInfoRecord{};
    GameInfo.scenarioNumber = game.scenarioNumber;
    GameInfo.newGameFlag = 1;
    GameInfo.gameName = game.gameName;
    GameInfo.cityName = game.cityName;
    GameInfo.companyName = game.companyName;
    GameInfo.comment = game.comment;

    CLand& land = world.land();
    for (int y = 0; y <= 256; ++y)
        for (int x = 0; x <= 256; ++x)
            land.heights[std::size_t(y) * 257 + std::size_t(x)] =
                uint8_t(std::clamp(game.height(x, y), 0, kLandMaxHeight));
    land.RepairSlopes(0, 0, 256, 256);
    land.RebuildCells();
    world.ambient().SetEventDay(game.eventDay);

    const std::filesystem::path path = ctx.root / "Data" / "NEWGAME" / game.fileName;
    const std::filesystem::path staging = StagingPath(path);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::remove(staging, error); // the writer makes a new file
    if (!world.saveLoad().WriteFile(staging.string())) {
        const char* message = world.saveLoad().GetMessages().GetText();
        std::fprintf(stderr, "kvdata: cannot write %s: %s\n", path.c_str(), message ? message : "");
        std::filesystem::remove(staging, error);
        return false;
    }
    return CommitStaged(path);
}

} // namespace

bool WriteNewGames(const Context& ctx) {
    for (const NewGame& game : kNewGames)
        if (!WriteNewGame(ctx, game)) return false;
    return true;
}

} // namespace kvdata
