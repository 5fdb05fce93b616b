// The test courses' railways. Everything goes through the construction
// tools as a player's clicks drive them: the map view's cursor is pointed at
// a cell, the track tool is clicked at a track end, pointed at the run's far
// corner and clicked again to build; the station tool builds at the cursor;
// the train tool puts the train chosen in the train window on the track.
// A piece the tool refuses is a fault in the course's plan: the course is
// then left without it and kvdata says so.
#include "tools/kvdata/TestCourses.h"

#include "core/SingletonTable.h"
#include "transport/PointsSchedule.h"
#include "mapview/MapView.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/TrainRecords.h"
#include "transport/VehicleCatalog.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/ToolView.h"
#include "world/TrackLaying.h"
#include "core/Minutes.h"

#include <cstdio>

namespace kvdata {

namespace {

// The tool answer of a run whose every piece can be built.
constexpr int kRunBuildable = 5;
// The catalogue's own vehicles have ids below this; the user's lie above.
constexpr int kCatalogueIds = 1000;
// The courses' stations have one platform line.
constexpr int kCourseLine = 1;
// The flag bit of the one-hour stop in a timetable entry.
constexpr int kHourStopFlagBit = 9;
static_assert(kEntryHourStop == 1u << kHourStopFlagBit);
constexpr int kHoursPerDay = 24;

// The construction tools with a map view whose cursor the course points.
// The view is the tools' only while the course is laid; the written game
// keeps no trace of it.
// The vehicle the course trains run: the fastest ordinary vehicle on offer
// (the first of them by id), so that the trains go round the course within
// a game hour or two. -1 when the catalogue offers none.
int CourseVehicle(const CVehicleCatalog& catalogue) {
    int best = -1, bestGrade = kSlowestSpeedGrade + 1;
    for (int id = 0; id < kCatalogueIds; ++id) {
        const VehicleRecord* record = catalogue.FindRecord(id);
        if (!record || record->Availability == 0 || !catalogue.IsOrdinaryKind(id)) continue;
        const int grade = catalogue.GetSpeedGrade(id);
        if (grade < bestGrade) {
            best = id;
            bestGrade = grade;
        }
    }
    return best;
}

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
    bool Lay(CourseCell from, CourseCell to, int proposal = -1) {
        PointAt(from);
        (void)CBuildTool::LayTrack(grid_, TrackToolInputAt(GameToolView(), 1));
        if (proposal >= 0 && !Propose(proposal)) {
            std::fprintf(stderr, "kvdata: the track end at (%d, %d) offers no piece %d\n", from.x, from.y, proposal);
            CBuildTool::Begin(grid_);
            return false;
        }
        PointAt(to);
        const int shown = CBuildTool::LayTrack(grid_, TrackToolInputAt(GameToolView(), 0));
        const bool built =
            shown == kRunBuildable && CBuildTool::LayTrack(grid_, TrackToolInputAt(GameToolView(), 1)) == kRunBuildable;
        if (!built) {
            std::fprintf(
                stderr, "kvdata: the course's run (%d, %d) to (%d, %d) cannot be built\n", from.x, from.y, to.x, to.y);
            CBuildTool::Begin(grid_);
        }
        return built;
    }

    // A run started on open land at the cell with the tool's working level
    // set to the level, dragged to `to` and built; the working level then
    // follows the ground again.
    bool LayAtLevel(int level, CourseCell from, CourseCell to) {
        (void)CBuildTool::SetLevel(grid_, level);
        const bool built = Lay(from, to);
        CBuildTool::Begin(grid_);
        return built;
    }

    // A slope piece with its anchor at the cell, laid with the placing tool
    // on the ground there; the direction gives its axis and which end is
    // its top (Placing.cpp). False (with a message) when the tool refuses.
    bool Slope(CourseCell anchor, int direction) {
        PointAt(anchor);
        const bool built = CBuildTool::PlaceStructure(grid_, direction, CategoryTrack, kTrackSlopePiece, 0, 1) == 1;
        if (!built)
            std::fprintf(stderr, "kvdata: the course's slope at (%d, %d) cannot be built\n", anchor.x, anchor.y);
        return built;
    }

    // A ground station of one line along x whose platform track ends at
    // `east` and runs `length` cells west of it.
    bool Station(CourseCell east, int length) {
        const bool built = TryStation(east, length);
        if (!built) std::fprintf(stderr, "kvdata: the course's station at (%d, %d) cannot be built\n", east.x, east.y);
        return built;
    }
    // The same without a message: false when the tool refuses it there.
    bool TryStation(CourseCell east, int length) {
        PointAt({east.x, east.y + 1}); // the anchor is the corner south of the track
        const int level = GroundLevelAt(east.x, east.y);
        return CBuildTool::PlaceStation(level, grid_, kStationAtGround, 1, length, 0, 1) == 1;
    }

    // The train of the slot, made of the course vehicle's cars, put on the
    // track at the cell and started.
    bool Train(int slot, CourseCell at) {
        CTrainFleet* fleet = SingletonTable.trainFleet;
        const CVehicleCatalog* catalogue = SingletonTable.vehicleCatalog;
        const int id = catalogue ? CourseVehicle(*catalogue) : -1;
        const VehicleRecord* vehicle = catalogue ? catalogue->FindRecord(id) : nullptr;
        if (!fleet || !vehicle) {
            std::fprintf(stderr, "kvdata: the course's train %d has no vehicle\n", slot);
            return false;
        }
        fleet->AssignVehicleType(slot, id, vehicle->DefaultFormation);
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

    // Every departure of the train from the station's line is at the given
    // minute of each hour: the timetable window's entry of the train with
    // the one-hour stop turned off.
    static void Timetable(int station, int slot, int minute) {
        CStationTimetable* timetables = SingletonTable.stationTimetable;
        StationTimetableRecord* record = timetables ? timetables->Record(station) : nullptr;
        if (!record) return;
        CStationTimetable::ClearSlotFlag(kHourStopFlagBit, kCourseLine, *record, slot);
        CStationTimetable::ClearDepartures(0, 0, kCourseLine, *record, slot, kMinutesPerDay);
        for (int hour = 0; hour < kHoursPerDay; ++hour)
            CStationTimetable::SetDepartures(hour, minute, kCourseLine, *record, slot, 1);
    }

private:
    // The player's stepping through the proposals at the run's start: the
    // proposal of the piece becomes the selected one.
    bool Propose(int subtype) {
        BuildToolState& tool = grid_.tool;
        for (int i = 0; i < kTrackCandidates; ++i)
            if (tool.candidates[std::size_t(i)].subtype == subtype) {
                tool.selectedCandidate = i;
                tool.startHeading = tool.candidates[std::size_t(i)].startHeading;
                return true;
            }
        return false;
    }

    void PointAt(CourseCell cell) {
        view_.cursorCellX = cell.x;
        view_.cursorCellY = cell.y;
    }

    CWorldGrid& grid_;
    CMapView* previous_;
    CMapView view_;
};

} // namespace

namespace {

// The loop both flat courses run on: two stations of seven cells, one on
// its north and one on its south side, joined at both ends by curves of 45
// degrees; the middle of the map lies inside it.
constexpr int kLength = kLongPlatform;
constexpr CourseCell kNorthEast{134, 116}, kSouthEast{134, 140};
constexpr CourseCell kNorthWest{kNorthEast.x - kLength + 1, kNorthEast.y};
constexpr CourseCell kSouthWest{kSouthEast.x - kLength + 1, kSouthEast.y};
constexpr int kEastSide = kNorthEast.x + 11, kWestSide = kNorthWest.x - 11;
constexpr int kMiddle = (kNorthEast.y + kSouthEast.y) / 2;

// The loop with its east side in column eastSide. Past the loop's own east
// side, the north line runs straight east out of its station and the south
// line straight west into its own; a run of track has at most 30 pieces, so
// each straight is a run of its own.
bool LayLoop(CourseTools& tools, int eastSide = kEastSide, bool westSide = true) {
    if (!tools.Station(kNorthEast, kLength) || !tools.Station(kSouthEast, kLength)) return false;
    const int extra = eastSide - kEastSide;
    const CourseCell northBend{kNorthEast.x + extra, kNorthEast.y};
    const CourseCell southBend{kSouthEast.x + 1 + extra, kSouthEast.y};
    // East from the north station, down the east side, west into the south
    // station, out of it and up the west side.
    return (extra == 0 || tools.Lay(kNorthEast, northBend)) && tools.Lay(northBend, {eastSide, kMiddle}) &&
        tools.Lay({eastSide, kMiddle}, southBend) &&
        (extra == 0 || tools.Lay(southBend, {kSouthEast.x + 1, kSouthEast.y})) &&
        (!westSide ||
            (tools.Lay(kSouthWest, {kWestSide, kMiddle}) &&
                tools.Lay({kWestSide, kMiddle}, {kNorthWest.x - 1, kNorthWest.y})));
}

// The hill course's south line west of its south station: up a slope piece
// onto the hill's terrace a level higher, through the hill in a tunnel,
// down a second slope piece to the ground, then round the loop's west side
// and east along the north line into the north station. As a player lays
// it: the track up to the rising slope's foot, the slope piece placed
// there, the terrace's run started on open land beside the slope's top at
// the working level a level up, the falling slope placed at the run's end,
// and the ground run started again on open land beside its foot.
bool LayHillLine(CourseTools& tools) {
    constexpr int kRow = kSouthWest.y;
    constexpr int kWest = kHillCourseWestSide;
    // The west side curves onto the north line as the flat loop's does.
    constexpr int kNorthBend = kWest + (kNorthWest.x - 1 - kWestSide);
    // The slopes' tops face each other: the rising one's is its far end, the
    // falling one's its anchor's (Placing.cpp).
    constexpr int kRising = 1, kFalling = 3;
    constexpr int kRisingTop = kHillRiseAnchor - (track::kSlopePieceCells - 1);
    constexpr int kFallingFoot = kHillFallAnchor - (track::kSlopePieceCells - 1);
    const int terrace = GroundLevelAt(kSouthWest.x, kRow) + 1;
    if (!tools.Lay(kSouthWest, {kHillRiseAnchor + 1, kRow}) || !tools.Slope({kHillRiseAnchor, kRow}, kRising))
        return false;
    const bool upper = tools.LayAtLevel(terrace, {kRisingTop - 1, kRow}, {kHillFallAnchor + 1, kRow});
    // A run started on open land takes its heading from the drag: the first
    // short run sets out west, the next goes on from its end.
    return upper && tools.Slope({kHillFallAnchor, kRow}, kFalling) &&
        tools.Lay({kFallingFoot - 1, kRow}, {kFallingFoot - 2, kRow}) &&
        tools.Lay({kFallingFoot - 2, kRow}, {kWest, kMiddle}) &&
        tools.Lay({kWest, kMiddle}, {kNorthBend, kNorthWest.y}) &&
        tools.Lay({kNorthBend, kNorthWest.y}, {kNorthWest.x - 1, kNorthWest.y});
}

} // namespace

bool PlaceGroundStation(CWorldGrid& grid, CourseCell east, int length) {
    CourseTools tools(grid);
    return tools.TryStation(east, length);
}

void LayLoopCourse(CWorldGrid& grid) {
    CourseTools tools(grid);
    if (LayLoop(tools)) (void)tools.Train(0, {kNorthEast.x + 3, kNorthEast.y});
}

void LayHillCourse(CWorldGrid& grid) {
    CourseTools tools(grid);
    // The train starts on the west side, off the bridge and the hill.
    if (LayLoop(tools, kHillCourseEastSide, false) && LayHillLine(tools))
        (void)tools.Train(0, {kHillCourseWestSide, kMiddle});
}

void LayJunctionCourse(CWorldGrid& grid) {
    // The loop, and north of it a second line through a third station that
    // leaves the loop at points west of the north station and joins it
    // again at points east of it. Each points piece's diverging leg turns
    // north with a curve of 45 degrees and runs north along its own column;
    // from each end of the third station's platform the line curves down
    // into that column, and the two runs meet end to end.
    constexpr int kPointsWest = 121, kPointsEast = 139;
    constexpr int kDivergeEast = 64;  // toward +x -y from a train running east
    constexpr int kDivergeWest = 117; // toward -x -y from a train running west
    constexpr int kRiseWest = kPointsWest + 2, kRiseEast = kPointsEast - 2;
    constexpr CourseCell kBranchEast{133, kNorthEast.y - 12};
    constexpr CourseCell kBranchWest{kBranchEast.x - kLength + 1, kBranchEast.y};
    // The runs from the points end in this row; those from the platform
    // end in the row north of it.
    constexpr int kMeetRow = kNorthEast.y - 6;
    CourseTools tools(grid);
    if (!LayLoop(tools) || !tools.Station(kBranchEast, kLength)) return;
    if (!tools.Lay({kPointsWest, kNorthEast.y}, {kRiseWest, kMeetRow}, kDivergeEast) ||
        !tools.Lay(kBranchWest, {kRiseWest, kMeetRow - 1}))
        return;
    if (!tools.Lay({kPointsEast, kNorthEast.y}, {kRiseEast, kMeetRow}, kDivergeWest) ||
        !tools.Lay(kBranchEast, {kRiseEast, kMeetRow - 1}))
        return;
    // Two trains, half an hour apart at every station; train 1 takes the
    // second line at the west points all day.
    if (!tools.Train(0, {kNorthEast.x + 3, kNorthEast.y}) || !tools.Train(1, {kWestSide, kMiddle})) return;
    for (int station = 0; station < 3; ++station) {
        CourseTools::Timetable(station, 0, 0);
        CourseTools::Timetable(station, 1, 30);
    }
    CPointsSchedule* schedule = SingletonTable.pointsSchedule;
    PointsScheduleRecord* west = schedule
        ? schedule->GetRecord(0, kPointsWest, kNorthEast.y, GroundLevelAt(kPointsWest, kNorthEast.y))
        : nullptr;
    if (west)
        CPointsSchedule::SetMinuteBits(1, 0, 0, *west, kMinutesPerDay);
    else
        std::fprintf(stderr, "kvdata: the course's west points have no schedule\n");
}

} // namespace kvdata
