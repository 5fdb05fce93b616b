// What the land floor's seams reach in the game: the neighbours the world
// grid tells (world/GridNeighbours.h), the trucks and books of a build job
// (world/BuildJob.h) and the trains, points, stations, notices and pricing
// of the track, station and train tools (world/TrackNeighbours.h). Each reaches its owner in the singleton table; a
// missing owner hears nothing.
#include "core/SingletonTable.h"
#include "sim/AmbientObjectManager.h"
#include "sim/CellLists.h"
#include "sim/CompanyAccounts.h"
#include "sim/Fireworks.h"
#include "sim/Notices.h"
#include "sim/StationDevelopment.h"
#include "transport/PointsSchedule.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "world/BuildJob.h"
#include "world/ConstructionMap.h"
#include "world/GridNeighbours.h"
#include "world/TrackNeighbours.h"
#include "world/WorldGrid.h"

#include <cstdint>

namespace {

// The neighbours of the world grid.
class GameNeighbours final : public GridNeighbours {
public:
    // The owner is looked up in the singleton table at each call and not kept in a field, so an
    // owner that is created or removed between two calls is followed without any registration
    // here.
    void ShipCellSet(int level, int x, int y) override {
        if (CShipManager* ships = SingletonTable.shipManager) ships->OnCellSet(level, x, y);
    }
    void ShipCellCleared(int level, int x, int y) override {
        if (CShipManager* ships = SingletonTable.shipManager) ships->OnCellCleared(level, x, y);
    }
    void AmbientPlaced(int x, int y, int level) override {
        if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects) ambient->OnStructurePlaced(x, y, level);
    }
    void AmbientRemoved(int count, int x, int y, int level) override {
        if (CAmbientObjectManager* ambient = SingletonTable.ambientObjects)
            ambient->OnStructureRemoved(count, x, y, level);
    }
    void FireworksSiteAdded(int x, int y, int level) override {
        if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->AddLaunchSite(x, y, level);
    }
    void FireworksSiteRemoved(int x, int y, int level) override {
        if (CFireworks* fireworks = SingletonTable.fireworks) fireworks->RemoveLaunchSite(x, y, level);
    }
    // The interface gives x, level, y, while OnRoadCellChanged takes x, y, level, so the middle
    // two change places here. All are plain ints and the compiler would not notice a mix-up: a
    // call with (12, 1, 40) must reach the traffic as x 12, y 40, level 1.
    void RoadCellChanged(int x, int level, int y, int subtype, int direction) override {
        if (CRoadTraffic* traffic = SingletonTable.roadTraffic)
            traffic->OnRoadCellChanged(x, y, level, subtype, direction);
    }
    // Here the level comes first on both sides, unlike in RoadCellChanged.
    void RoadVehiclesRemoved(int level, int x, int y) override {
        if (CRoadTraffic* traffic = SingletonTable.roadTraffic) traffic->RemoveVehiclesAtCell(level, x, y);
    }
    void DevelopmentTilePlaced(int category, int subtype, int x, int y, int level) override {
        if (CStationDevelopment* development = SingletonTable.stationDevelopment)
            development->OnTilePlaced(category, subtype, x, y, level, 0);
    }
    void DevelopmentTileRemoved(int x, int y, int level) override {
        if (CStationDevelopment* development = SingletonTable.stationDevelopment)
            development->OnTileRemoved(x, y, level);
    }
    void SiteStarted(int x, int y, int level, int period) override {
        if (CConstructionMap* sites = SingletonTable.constructionMap) sites->StartSite(x, y, level, period);
    }
    void SiteCleared(int level, int x, int y) override {
        if (CConstructionMap* sites = SingletonTable.constructionMap) sites->ClearSite(level, x, y);
    }
    void StationRemoved(int x, int y, int level) override {
        // The result says whether a record was anchored there; a removal
        // without one has nothing more to free.
        if (CStationList* stations = SingletonTable.stationList) (void)stations->RemoveStation(x, y, level);
    }
    // Answers 0 both without a station list and for a cell without a station record. GameTrack has
    // a method of the same name that answers −1 in these cases, so the two cannot stand in for
    // each other.
    int StationPlatformLength(int x, int y, int level) override {
        CStationList* stations = SingletonTable.stationList;
        if (!stations) return 0;
        const StationRecord* record = stations->FindByCell(x, y, level);
        return record ? record->Data.PlatformLength : 0;
    }

    // The checks' collections go into the map tallies' cell lists, which the
    // construction pricing reads.
    void AddChangedCell(int x, int y, int level) override { ::AddChangedCell(x, y, level); }
    void AddPendingCell(int x, int y, int level) override {
        // A pending entry carries the category of the structure collected
        // for clearing; the pricing reads no other value of it.
        const CWorldGrid* grid = SingletonTable.worldGrid;
        // The bounds are tested before CellAt is asked, so that it never gets a cell outside the
        // grid. The upper limits are exclusive: x and y run from 0 to kSide − 1 and level from 0
        // to kLevels − 1. A cell outside them adds no entry.
        if (!grid || x < 0 || y < 0 || level < 0 || x >= CWorldGrid::kSide || y >= CWorldGrid::kSide ||
            level >= CWorldGrid::kLevels)
            return;
        // CellAt takes the level first, the pending list below takes it after x and y.
        const int category = grid->CellAt(level, x, y)->category;
        ::AddPendingCell(1, category, 0, 0, x, y, level, 0);
    }
    // Only raises the flag; a second call leaves it at 1, and nothing in this class puts it back
    // to 0.
    void SetChangedCellsRefused() override { ChangedCellList.refused = 1; }
};

// The trucks of a build job run in the road traffic.
class GameTrucks final : public MaterialTruckSink {
public:
    // Packs the two cells into road points and hands the job to the traffic. The result is
    // dropped, because the interface returns nothing, so a build job cannot learn from this call
    // whether its trucks were taken.
    void AddVehicles(int fromX, int fromY, int fromLevel, int toX, int toY, int toLevel, int count, int kind) override {
        CRoadTraffic* traffic = SingletonTable.roadTraffic;
        if (!traffic) return;
        const auto point = [](int x, int y, int level) {
            // RoadPoint holds 16-bit values, so each coordinate must lie in −32,768 to 32,767. The
            // casts do not check this: 40,000 would become −25,536.
            return RoadPoint{std::int16_t(x), std::int16_t(y), std::int16_t(level)};
        };
        (void)traffic->AddVehicles(point(fromX, fromY, fromLevel), point(toX, toY, toLevel), count, kind);
    }
};

// A build job's units go into the company's books.
class GameBooks final : public MaterialBooks {
public:
    // Taken units are posted through function B and delivered units through function A. Both take
    // the same five ints, so a swap would compile and post each kind of unit through the other's
    // function.
    void UnitsTaken(int filter, int units, int x, int y, int level) override {
        (void)PostBuildJobChargesB(filter, units, x, y, level);
    }
    void UnitsDelivered(int filter, int units, int x, int y, int level) override {
        (void)PostBuildJobChargesA(filter, units, x, y, level);
    }
};

// The fleet's error code when it cannot put a train down.
constexpr int kTrainNotPlaced = 1;

// The track, station and train tools' trains, points, stations, notices and
// pricing.
class GameTrack final : public TrackNeighbours {
public:
    // Without a schedule the answer is 0, so a tool that asks for room before building points
    // finds none.
    int FreePointsRecords() override {
        const CPointsSchedule* schedule = SingletonTable.pointsSchedule;
        return schedule ? schedule->CountFree() : 0;
    }
    // The result of AddRecord is not passed on; a caller that needs to know about room has to ask
    // FreePointsRecords beforehand.
    void PointsPartAdded(int x, int y, int level, int part) override {
        if (CPointsSchedule* schedule = SingletonTable.pointsSchedule) (void)schedule->AddRecord(x, y, level, part);
    }
    void PointsPartRemoved(int x, int y, int level, int part) override {
        if (CPointsSchedule* schedule = SingletonTable.pointsSchedule) schedule->RemoveAtCell(x, y, level, part);
    }
    // Answers the slot number plus 1, which leaves 0 free to mean that no train is there: a train
    // in slot 0 gives 1. When several trains match, the lowest slot wins. PutTrainOnTrack hands
    // its slot on unchanged, without taking this 1 off.
    int TrainAtCell(int x, int y, int level) override {
        const CTrainFleet* fleet = SingletonTable.trainFleet;
        if (!fleet) return 0;
        // The free-slot test comes first, so the car ends are looked up only for slots in use.
        for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot)
            if (fleet->typeByte[std::size_t(slot)] != CTrainFleet::kFreeSlot &&
                fleet->HasCarEndInCell(slot, x, y, level) != 0)
                return slot + 1;
        return 0;
    }
    // A missing fleet gives the same code as a train that could not be put down, so the caller
    // needs no separate test for it.
    int PutTrainOnTrack(int slot, int x, int y, int level) override {
        CTrainFleet* fleet = SingletonTable.trainFleet;
        return fleet ? fleet->PutOnTrack(slot, x, y, level) : kTrainNotPlaced;
    }
    int PlatformPositionAt(int x, int y, int level, int& direction) override {
        return GetPlatformPositionAt(x, y, level, &direction);
    }
    // −1 means no station here, which keeps that case apart from any length a record may hold.
    int StationPlatformLength(int x, int y, int level) override {
        CStationList* stations = SingletonTable.stationList;
        const StationRecord* record = stations ? stations->FindByCell(x, y, level) : nullptr;
        return record ? record->Data.PlatformLength : -1;
    }
    // The two outputs are written only when the answer is true. On false, for a cell without a
    // station as for a station not in use, they keep the caller's values.
    bool StationInUse(int x, int y, int level, int& lines, int& platformLength) override {
        CStationList* stations = SingletonTable.stationList;
        const StationRecord* station = stations ? stations->FindByCell(x, y, level) : nullptr;
        if (!station || !station->InUse()) return false;
        lines = station->LineCount;
        platformLength = station->Data.PlatformLength;
        return true;
    }
    // Turns the station list's check code into the three answers the tool knows. The order of
    // arguments changes on the way: length goes to the front and a fixed 0 follows it.
    int CheckStation(int kind, int lines, int length, int direction, int x, int y, int level) override {
        CStationList* stations = SingletonTable.stationList;
        if (!stations) return kStationRefused;
        const std::uint16_t check = stations->CheckConstruction(length, 0, kind, lines, direction, x, y, level);
        // Tested on its own because the next line takes every code other than 0 for a refusal.
        if (check == kStationRebuild) return kRebuiltStation;
        return check == 0 ? kNewStation : kStationRefused;
    }
    bool AddStation(int mode, int kind, int lines, int length, int direction, int x, int y, int level) override {
        CStationList* stations = SingletonTable.stationList;
        return stations && stations->AddStation(mode, kind, lines, length, direction, x, y, level) != 0;
    }
    // The category is given outright and not read from the grid as in
    // GameNeighbours::AddPendingCell, so the entry does not depend on what the cell holds now. The
    // subtype goes along too, where the other method passes 0.
    void PriceTrackPiece(int subtype, int x, int y, int level) override {
        ::AddPendingCell(1, CategoryTrack, subtype, 0, x, y, level, 0);
    }
    void TunnelPortalRefused() override { RaiseNotice(kTunnelPortalRefusedNotice, kNoticeShownMs); }
};

} // namespace

// The object is built at the first call and lives until the program ends, so callers may keep the
// reference. It has no fields, so one instance serves every caller.
GridNeighbours& GameGridNeighbours() {
    static GameNeighbours neighbours;
    return neighbours;
}

MaterialTruckSink& GameMaterialTrucks() {
    static GameTrucks trucks;
    return trucks;
}

MaterialBooks& GameMaterialBooks() {
    static GameBooks books;
    return books;
}

// Like the other three, this object keeps no state: its answers are worked out anew from the
// singleton table at each call.
TrackNeighbours& GameTrackNeighbours() {
    static GameTrack track;
    return track;
}
