#pragma once
// A flat dry map at one ground level with a world grid, a station list and
// the station-area development, all in the singleton table while it lives:
// the world of the development's tests and benchmarks.
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/WorldGrid.h"

#include <memory>

namespace kvtest {

struct DevelopmentTestWorld {
    explicit DevelopmentTestWorld(int groundLevel) {
        land->heights.assign(kLandHeightCount, std::uint8_t(4 * groundLevel));
        land->cells.assign(kLandCellCount, LandCell{});
        land->RebuildCells();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.stationList = stations.get();
        SingletonTable.stationDevelopment = development.get();
    }
    ~DevelopmentTestWorld() {
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.stationDevelopment = nullptr;
    }
    DevelopmentTestWorld(const DevelopmentTestWorld&) = delete;
    DevelopmentTestWorld& operator=(const DevelopmentTestWorld&) = delete;

    // A ground station of two lines and a short platform in use at the
    // record, anchored at the cell.
    StationRecord& UseStation(int index, int x, int y, int level) {
        StationRecord& s = stations->Records[index];
        s.Kind = kStationAtGround;
        s.LineCount = 2;
        s.Flags = kStationInUse;
        s.AnchorX = x;
        s.AnchorY = y;
        s.AnchorLevel = level;
        s.Index = index;
        s.Data.PlatformLength = kShortPlatform;
        return s;
    }
    // What a game start runs.
    void Rebuild() {
        development->Reset();
        for (StationDevelopmentRecord& record : development->records) development->ResetStation(record);
        development->ScanMap();
        development->InitFromMap();
    }

    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations = std::make_unique<CStationList>();
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
};

} // namespace kvtest
