// The test courses' railways. Everything goes through the construction
// tools as a player's clicks drive them: the map view's cursor is pointed at
// a cell, the track tool is clicked at a track end, pointed at the run's far
// corner and clicked again to build; the station tool builds at the cursor;
// the train tool puts the train chosen in the train window on the track.
// A piece the tool refuses is a fault in the course's plan: the course is
// then left without it and kvdata says so.
#include "tools/kvdata/TestCourses.h"

#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "transport/TrainRecords.h"
#include "transport/VehicleCatalog.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"

#include <cstdio>

namespace kvdata {

namespace {

// The tool answer of a run whose every piece can be built.
constexpr int kRunBuildable = 5;
// The vehicle the course trains run: the catalogue's first, as the train
// window offers it first, in its default formation.
constexpr int kCourseVehicle = 0;

// The construction tools with a map view whose cursor the course points.
// The view is the tools' only while the course is laid; the written game
// keeps no trace of it.
class CourseTools {
public:
    explicit CourseTools(CWorldGrid& grid) : grid_(grid), previous_(SingletonTable.mapView) {
        SingletonTable.mapView = &view_;
        CBuildTool::Begin(grid_);
    }
    ~CourseTools() {
        CBuildTool::Begin(grid_);
        SingletonTable.mapView = previous_;
    }
    CourseTools(const CourseTools&) = delete;
    CourseTools& operator=(const CourseTools&) = delete;

    // A run from the track end at `from` dragged to `to` and built. False
    // (with a message) when the tool would not build it.
    bool Lay(CourseCell from, CourseCell to) {
        PointAt(from);
        (void)CBuildTool::LayTrack(grid_, 1);
        PointAt(to);
        const int shown = CBuildTool::LayTrack(grid_, 0);
        const bool built = shown == kRunBuildable && CBuildTool::LayTrack(grid_, 1) == kRunBuildable;
        if (!built) {
            std::fprintf(
                stderr, "kvdata: the course's run (%d, %d) to (%d, %d) cannot be built\n", from.x, from.y, to.x, to.y);
            CBuildTool::Begin(grid_);
        }
        return built;
    }

    // A ground station of one line along x whose platform track ends at
    // `east` and runs `length` cells west of it.
    bool Station(CourseCell east, int length) {
        PointAt({east.x, east.y + 1}); // the anchor is the corner south of the track
        const int level = GroundLevelAt(east.x, east.y);
        const bool built = CBuildTool::PlaceStation(level, grid_, kStationAtGround, 1, length, 0, 1) == 1;
        if (!built) std::fprintf(stderr, "kvdata: the course's station at (%d, %d) cannot be built\n", east.x, east.y);
        return built;
    }

    // The train of the slot, made of the course vehicle's cars, put on the
    // track at the cell and started.
    bool Train(int slot, CourseCell at) {
        CTrainFleet* fleet = SingletonTable.trainFleet;
        const CVehicleCatalog* catalogue = SingletonTable.vehicleCatalog;
        const VehicleRecord* vehicle = catalogue ? catalogue->FindRecord(kCourseVehicle) : nullptr;
        if (!fleet || !vehicle) {
            std::fprintf(stderr, "kvdata: the course's train %d has no vehicle\n", slot);
            return false;
        }
        fleet->AssignVehicleType(slot, kCourseVehicle, vehicle->DefaultFormation);
        grid_.tool.selectedTrain = slot;
        PointAt(at);
        if (CBuildTool::PlaceTrain(grid_, 1) != 0) {
            std::fprintf(stderr, "kvdata: the course's train %d cannot be put at (%d, %d)\n", slot, at.x, at.y);
            fleet->ClearTrain(slot);
            return false;
        }
        (void)fleet->SetRunState(slot, kRunRunning);
        return true;
    }

private:
    void PointAt(CourseCell cell) {
        view_.cursorCellX = cell.x;
        view_.cursorCellY = cell.y;
    }

    CWorldGrid& grid_;
    CMapView* previous_;
    CMapView view_;
};

} // namespace

void LayLoopCourse(CWorldGrid& grid) {
    // Two stations of seven cells, one north and one south of the loop's
    // middle, joined at both ends by curves of 45 degrees.
    constexpr int kLength = kLongPlatform;
    constexpr CourseCell kNorthEast{134, 116}, kSouthEast{134, 140};
    constexpr CourseCell kNorthWest{kNorthEast.x - kLength + 1, kNorthEast.y};
    constexpr CourseCell kSouthWest{kSouthEast.x - kLength + 1, kSouthEast.y};
    constexpr int kEastSide = kNorthEast.x + 11, kWestSide = kNorthWest.x - 11;
    constexpr int kMiddle = (kNorthEast.y + kSouthEast.y) / 2;
    CourseTools tools(grid);
    if (!tools.Station(kNorthEast, kLength) || !tools.Station(kSouthEast, kLength)) return;
    // Clockwise on the map: east from the north station, down the east
    // side, west into the south station, out of it and up the west side.
    if (!tools.Lay(kNorthEast, {kEastSide, kMiddle})) return;
    if (!tools.Lay({kEastSide, kMiddle}, {kSouthEast.x + 1, kSouthEast.y})) return;
    if (!tools.Lay(kSouthWest, {kWestSide, kMiddle})) return;
    if (!tools.Lay({kWestSide, kMiddle}, {kNorthWest.x - 1, kNorthWest.y})) return;
    (void)tools.Train(0, {kNorthEast.x + 3, kNorthEast.y});
}

} // namespace kvdata
