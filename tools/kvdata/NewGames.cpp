// The shipped new games: one file for each built-in scenario, in the order
// of the scenario table, each built as the game itself would save it. The
// game's identity and calendar start are set from the scenario's row, a
// land is shaped to fit the scenario's name, the towns, fields, woods and
// the port are placed through the world grid's own writers, and the
// saved-game writer writes the file with its thumbnail, drawn by the real
// minimap drawer on a headless device. The new-game flag makes them
// new-game files, so the new-game list offers them and a loaded one starts
// afresh.
#include "tools/kvdata/NewGames.h"

#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/Random.h"
#include "core/ScenarioTable.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "world/ViewMath.h"
#include "platform/gpu/Gpu.h"
#include "platform/shell/Window.h"
#include "save/SaveLoad.h"
#include "sim/CompanyAccounts.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Payments.h"
#include "sim/PlayState.h"
#include "tools/kvdata/ScenarioMaps.h"
#include "transport/PointsSchedule.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace kvdata {

namespace {

// The headless device the thumbnails are drawn on: the size of the
// thumbnail's first render target is all it needs.
constexpr int kThumbnailDeviceSide = 256;

// Puts objects into the singleton table for the writer and takes them out
// again.
class WorldForWriting {
public:
    // The land reads the coastline data and its textures from the install
    // tree being built (written before the new games).
    explicit WorldForWriting(const std::filesystem::path& root) {
        SetGameCurrentFolder(root.string());
        shell::SetHeadlessDesktop(kThumbnailDeviceSide, kThumbnailDeviceSide, 32);
        gpu::Adapter::Get().SetHeadlessClientSize(kThumbnailDeviceSide, kThumbnailDeviceSide);
        if (d3d_->Create(nullptr, nullptr, kThumbnailDeviceSide, kThumbnailDeviceSide, 1))
            SingletonTable.d3dDevice = d3d_.get();
        // The structure types give the writers and the tools their
        // footprints and their shared track cells; the pictures are not
        // needed to place anything.
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        (void)types_->Load();
        SingletonTable.structureTable = types_.get();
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
        // The ships follow the grid: a port written into it is registered
        // with them, so a saved port is one the container ship calls at.
        SingletonTable.shipManager = ships_.get();
        // The courses' trains run the install tree's vehicles: the saved
        // fleet names them by the catalogue's record, which a game checks
        // on loading.
        // Its name files are the ones this run has just written into the
        // tree, not the ones beside the tool.
        catalogue_->SetNameFileFolder(root.string());
        if (catalogue_->Load()) SingletonTable.vehicleCatalog = catalogue_.get();
        holder_.saveLoad = &saveLoad_;
        SingletonTable.saveLoad = &holder_;
    }
    ~WorldForWriting() {
        SingletonTable.saveLoad = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.shipManager = nullptr;
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.trainFleet = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        land_->Destroy();
        SingletonTable.structureTable = nullptr;
        SingletonTable.d3dDevice = nullptr;
        d3d_->Release();
        GameInfo = GameInfoRecord{};
        SetDefaultCalendar();
        PlayState = PlayStateRecord{};
        ResetCompanyAccounts();
        StockTable.fill(StockRecord{});
    }
    WorldForWriting(const WorldForWriting&) = delete;
    WorldForWriting& operator=(const WorldForWriting&) = delete;

    CLand& land() { return *land_; }
    CWorldGrid& grid() { return *grid_; }
    CSaveLoad& saveLoad() { return saveLoad_; }
    CAmbientObjectManager& ambient() { return *ambient_; }
    CShipManager& ships() { return *ships_; }

private:
    // The game state only says that no device reset is under way, so that
    // the writer draws the thumbnail.
    CGameState gameState_;
    std::unique_ptr<CD3DDevice> d3d_ = std::make_unique<CD3DDevice>();
    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    std::unique_ptr<CAmbientObjectManager> ambient_ = std::make_unique<CAmbientObjectManager>();
    std::unique_ptr<CShipManager> ships_ = std::make_unique<CShipManager>();
    std::unique_ptr<CVehicleCatalog> catalogue_ = std::make_unique<CVehicleCatalog>();
    CSaveLoad saveLoad_;
    SaveLoadHolder holder_;
};

// The first scenario's seed of the stock market's draws.
constexpr std::uint32_t kMarketSeed = 6300;

// The calendar starts at the scenario's row: its date and hour, game time 0
// at the first of its month.
void SetScenarioCalendar(const ScenarioRow& row) {
    SetDefaultCalendar();
    GameCalendar.year = row.startYear;
    GameCalendar.month = row.startMonth;
    GameCalendar.day = row.startDay;
    GameCalendar.hour = row.startHour;
    GameCalendar.minute = 0;
    GameCalendar.baseYear = row.startYear;
    GameCalendar.baseMonth = row.startMonth;
    GameCalendar.baseDay = row.startDay;
    GameCalendar.startHour = row.startHour;
    SetGameTimeFromCalendar();
}

bool WriteNewGame(const Context& ctx, int row) {
    const ScenarioMap& map = ScenarioMaps()[std::size_t(row)];
    WorldForWriting world(ctx.root);
    GameInfo = GameInfoRecord{};
    GameInfo.scenarioNumber = row;
    GameInfo.newGameFlag = 1;
    GameInfo.gameName = std::string(ScenarioTable[std::size_t(row)].name);
    GameInfo.cityName = map.cityName;
    GameInfo.companyName = map.companyName;
    GameInfo.comment = map.comment;
    SetScenarioCalendar(ScenarioTable[std::size_t(row)]);
    // The company starts with its capital as cash: the game takes its books
    // from the file, so a file without them starts at 0.
    ResetCompanyAccounts();
    CompanyAccounts[0][kCash] = kStartingCash;
    CompanyAccounts[0][kCapital] = kStartingCash;
    RecomputeAccountTotals();
    AccountsWindowYear = GameCalendar.year;

    CLand& land = world.land();
    for (int y = 0; y <= kMapSide; ++y)
        for (int x = 0; x <= kMapSide; ++x)
            land.heights[std::size_t(y) * (kMapSide + 1) + std::size_t(x)] =
                uint8_t(std::clamp(map.height(x, y), 0, kLandMaxHeight));
    land.RepairSlopes(0, 0, kMapSide, kMapSide);
    land.RebuildCells();
    // The sea map from the shaped land, before anything stands on it.
    world.ships().BuildSeaMap();
    map.build(world.grid());
    world.ambient().SetEventDay(map.eventDay);
    // The stock market comes with the file: each stock its key and a month
    // of prices. Its own seed for each scenario, drawn after the map, so
    // that the map does not depend on it.
    SeedRandom(kMarketSeed + std::uint32_t(row));
    InitStockMarket();
    // The view opens on the middle of the map, where each town and course
    // lies: the session start puts the view back on the saved centre.
    SavedViewCentre = {int(kMapPixelWidth / 2.0f), int(kMapPixelHeight / 2.0f)};

    const std::filesystem::path path = ctx.root / "Data" / "NEWGAME" / NewGameFileName(row);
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

std::string NewGameFileName(int row) {
    char name[32];
    std::snprintf(name, sizeof name, "NEWGAME%02d.kvd", row + 1);
    return name;
}

bool WriteNewGames(const Context& ctx) {
    // The saved windows are the families' defaults: the tool holds the set
    // a window layer would.
    const WindowFamiliesHandle families = MakeWindowFamilies();
    for (int row = 0; row < kScenarioCount; ++row)
        if (!WriteNewGame(ctx, row)) return false;
    return true;
}

} // namespace kvdata
