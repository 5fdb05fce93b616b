#pragma once
// The railway of the fleet's benchmarks: one line along x for every train
// slot, each with a 7-cell station in its middle and a dead end at both
// ends, and a train of the fastest grade on every line.
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"
#include "world/WorldGrid.h"

#include <vector>

namespace kvtest {

// A station block as the grid's block writer lays it: one building row
// (y = anchor) and one platform line (y = anchor - 1), along x.
inline void PutStation(CWorldGrid& grid, CStationList& list, int index, int x, int y) {
    for (int cy = y - 1; cy <= y; ++cy)
        for (int cx = x - kLongPlatform + 1; cx <= x; ++cx) {
            CellRecord cell;
            if (cx == x && cy == y) {
                cell.category = CategoryStation;
            } else {
                cell.category = CategoryContinuation;
                cell.offsetX = std::uint8_t(x - cx);
                cell.offsetY = std::uint8_t(y - cy);
            }
            *grid.CellAt(0, cx, cy) = cell;
        }
    StationRecord& r = list.Records[index];
    r.Kind = kStationAtGround;
    r.LineCount = 1;
    r.Flags = kStationInUse;
    r.AnchorX = x;
    r.AnchorY = y;
    r.AnchorLevel = 0;
    r.Index = index;
    r.Data.PlatformLength = kLongPlatform;
}

// The one vehicle type of the lines: the fastest grade, kCars cars.
inline void AddFastestTrain(CVehicleCatalog& catalog, int cars) {
    CatalogueRecord vehicle;
    vehicle.availability = 1;
    vehicle.minFormation = 1;
    vehicle.maxFormation = cars;
    vehicle.defaultFormation = cars;
    vehicle.topSpeed = 701;
    vehicle.capacity.fill(100);
    vehicle.partCount = 1;
    (void)catalog.AddFileRecord(std::vector<CatalogueRecord>(1, vehicle), 0);
}

// Lays the lines at the level, their stations at the records from
// firstStation on, and puts a train of vehicle type 0 on each; false when a
// train did not fit on its line.
inline bool LayTrainLines(CWorldGrid& grid, CStationList& stations, CTrainFleet& fleet, int firstStation, int cars) {
    for (int line = 0; line < CTrainFleet::kTrainSlots; ++line) {
        const int y = 8 + 4 * line;
        for (int x = 10; x <= 245; ++x) {
            CellRecord& c = *grid.CellAt(0, x, y);
            c.category = CategoryTrack;
            c.subtype = 32;
        }
        PutStation(grid, stations, firstStation + line, 130, y + 1);
        fleet.AssignVehicleType(line, 0, cars);
        if (fleet.PutOnTrack(line, 30 + (line % 5) * 30, y, 0) != 0) return false;
    }
    return true;
}

} // namespace kvtest
