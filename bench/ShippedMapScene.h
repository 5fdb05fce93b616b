#pragma once
// A shipped new game's opening view for whole-frame measurements: the file
// kvdata writes for a scenario row, read by the game's own loader into a
// land, a world grid and the station and track records, drawn with the
// install tree's pictures (its ground atlas and coast textures included) by
// a map view centred where the game opens, at noon. The scene puts what it
// makes into the singleton table for its lifetime and takes it out again
// (the device is the caller's).
#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "save/SaveLoad.h"
#include "sim/Calendar.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace kvbench {

class ShippedMapScene {
public:
    // The cell the new-game view opens on: the map's middle.
    static constexpr int kOpeningX = 128, kOpeningY = 128;

    static std::filesystem::path InstallFolder() {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "game";
    }
    static std::filesystem::path ShippedFile(int row) {
        char name[32];
        std::snprintf(name, sizeof name, "NEWGAME%02d.kvd", row + 1);
        return InstallFolder() / "Data" / "NEWGAME" / name;
    }

    ShippedMapScene(int row, int width, int height, float zoom) {
        savedCalendar_ = GameCalendar;
        savedFolder_ = GetGameCurrentFolder();
        SetGameCurrentFolder(InstallFolder().string());
        (void)types.Load();
        SingletonTable.structureTable = &types;
        // The land's cloud layer loads its pictures as it is made.
        land = std::make_unique<CLand>();
        (void)land->Init();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = &grid;
        SingletonTable.tileRenderer = &renderer;
        points.Init();
        stations.Init();
        timetables.InitAll();
        SingletonTable.pointsSchedule = &points;
        SingletonTable.stationList = &stations;
        SingletonTable.stationTimetable = &timetables;
        holder_.saveLoad = &saveLoad_;
        SingletonTable.saveLoad = &holder_;
        loaded_ = saveLoad_.ReadFile(ShippedFile(row).string(), 1) == 1;
        GameCalendar.hour = 12;
        GameCalendar.minute = 0;
        view.Init(land.get());
        view.mainView.viewport = MapViewport{0, 0, width, height};
        view.SetZoom(zoom);
        view.CentreOnCell(-1, kOpeningX, kOpeningY);
    }
    ~ShippedMapScene() {
        land->Destroy();
        types.Release();
        SingletonTable.saveLoad = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        SetGameCurrentFolder(savedFolder_);
        GameCalendar = savedCalendar_;
    }
    ShippedMapScene(const ShippedMapScene&) = delete;
    ShippedMapScene& operator=(const ShippedMapScene&) = delete;

    // Whether the game's loader took the file.
    bool loaded() const { return loaded_; }

    CStructureTable types;
    std::unique_ptr<CLand> land;
    CWorldGrid grid;
    CTileRenderer renderer;
    CPointsSchedule points;
    CStationList stations;
    CStationTimetable timetables;
    CMapView view;

private:
    GameCalendarRecord savedCalendar_;
    std::string savedFolder_;
    CSaveLoad saveLoad_;
    SaveLoadHolder holder_;
    bool loaded_ = false;
};

} // namespace kvbench
