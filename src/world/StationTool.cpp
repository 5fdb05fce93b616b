// The station tool: the level rule of the four station styles, the check
// and preview of a station at the cursor and its creation through the
// station list; and the removal of an elevated station's supports.
#include "world/StationTool.h"

#include "core/SingletonTable.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/StationShape.h"
#include "world/ToolView.h"
#include "world/TrackNeighbours.h"

#include <algorithm>

namespace {


bool IsStationSupport(const CWorldGrid& grid, int x, int y, int level, int first, int last) {
    if (!OnMap(x, y) || level < 0 || level >= CWorldGrid::kLevels) return false;
    if (grid.GetCellCategory(level, x, y) != CategoryStation) return false;
    const int subtype = grid.GetCellSubtype(level, x, y);
    return subtype >= first && subtype <= last;
}

// Removes the cells of the subtypes first..last in a column, down from
// level - 1 and then up from the level, while they continue.
int ClearColumnRun(CWorldGrid& grid, int x, int y, int level, int first, int last) {
    int removed = 0;
    for (int l = level - 1; l >= 0 && IsStationSupport(grid, x, y, l, first, last); --l)
        removed += grid.ClearObject(x, y, l, 1) != 0;
    for (int l = level; l <= kTopLevel && IsStationSupport(grid, x, y, l, first, last); ++l)
        removed += grid.ClearObject(x, y, l, 1) != 0;
    return removed;
}

} // namespace

bool StationLevelFitsStyle(int style, int level, int ground) {
    switch (style) {
    case kStationElevated: return level >= ground;
    case kStationUnderground: return level < ground;
    default: return level == ground;
    }
}

int CBuildTool::PlaceStation(
    int level, CWorldGrid& grid, int style, int tracks, int length, int direction, int commit) {
    BuildToolState& tool = grid.tool;
    // The station lies on the map in the given direction; its pictures are
    // turned by the view as well (r), as the map view draws it once built.
    const PlacementTurn turn = StartPlacementFrame(grid, direction);
    const int r = turn.rotation;
    const int d = direction & 3;

    const int ground = GroundLevelAt(tool.cursorX, tool.cursorY);
    bool refused = !StationLevelFitsStyle(style, level, ground);
    level = std::clamp(level, 0, kTopLevel);
    tool.levelInUse = level;
    if (tracks < kMinStationLines || tracks > kMaxStationLines) {
        refused = true;
        tracks = std::clamp(tracks, kMinStationLines, kMaxStationLines);
    }

    // Length along x and the rows across it along y, swapped at odd
    // directions; the cursor marks the corner nearest the viewer.
    int width = length, depth = StationWidthTable[tracks];
    if (d & 1) std::swap(width, depth);
    int ax = 0, ay = 0;
    CursorFootprintAnchor(grid, turn.viewDirection, width, depth, ax, ay);

    int mode = kNewStation;
    if (CheckPlacement(grid, CategoryStation, tracks - 1, d, ax, ay, level, length) == kPlacementRefused)
        refused = true;
    TrackNeighbours& stations = GameTrackNeighbours();
    if (!refused) {
        const int check = stations.CheckStation(style, tracks, length, d, ax, ay, level);
        if (check == kStationRefused)
            refused = true;
        else
            mode = check;
    }
    ToolState.stationRefused = refused ? 1 : 0;
    DrawPreview(grid, width, depth, 0);
    GameToolView().DrawStationPlacement(style, tracks, length, r, ax, ay, level, level - ground, refused);
    DrawPreview(grid, width, depth, 1);

    if (!commit || refused) return 0;
    if (!stations.AddStation(mode, style, tracks, length, d, ax, ay, level)) return 0;
    if (style == kStationElevated && level > ground)
        GameToolView().WriteStationColumns(style, tracks, length, d, ax, ay, level);
    return 1;
}

void RemoveStationSupports(int x, int y, int level, CWorldGrid& grid) {
    if (!OnMap(x, y) || level < 0 || level >= CWorldGrid::kLevels) return;
    int ax = x, ay = y, al = level;
    const CellRecord* c = grid.ResolveCell(ax, ay, al);
    if (ax < 0) return;
    if (c->category == CategoryContinuation) {
        c = grid.ResolveCell(ax, ay, al);
        if (ax < 0) return;
    }
    const CellRecord& anchor = *grid.CellAt(al, ax, ay);
    int lineCount = 0, platformLength = 0;
    if (anchor.category != CategoryStation ||
        !GameTrackNeighbours().StationInUse(ax, ay, al, lineCount, platformLength))
        return;
    const int lines = std::clamp(lineCount, kMinStationLines, kMaxStationLines);
    int width = platformLength == kLongPlatform ? kLongPlatform : kShortPlatform;
    int depth = StationWidthTable[lines];
    if (anchor.direction & 1) std::swap(width, depth);
    // Every column of the footprint, from the level below the station down
    // to the ground: the pillars stand under its corners and the support
    // parts under its platform ends, and nothing else of the station's
    // kinds stands there.
    for (int i = 0; i < depth; ++i)
        for (int j = 0; j < width; ++j) {
            const int cx = ax - j, cy = ay - i;
            if (!OnMap(cx, cy)) continue;
            const int ground = GroundLevelAt(cx, cy);
            for (int l = al - 1; l >= ground && l >= 0; --l)
                if (IsStationSupport(grid, cx, cy, l, kStationGroundSupport, kStationPillar))
                    (void)grid.ClearObject(cx, cy, l, 1);
        }
}

int CountStationLevelsBelow(CWorldGrid& grid, int x, int y, int level) {
    return ClearColumnRun(grid, x, y, level, kStationGroundSupport, kStationMiddleSupport);
}

int ClearStationColumn(CWorldGrid& grid, int x, int y, int level) {
    return ClearColumnRun(grid, x, y, level, kStationPillar, kStationPillar);
}
