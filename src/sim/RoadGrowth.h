#pragma once
// The roads of the station-area development: a busy station starts roads at
// its exits every game hour, a development attempt that lands on a road
// extends a dead end or branches off a through road, and the map-wide visit
// lets roads outside every station area shrink from their ends. Every growth
// call lays at most one piece.
//
// Everything is written as plain road pieces (category 9, subtype 0) through
// CWorldGrid::PutObject, whose road shaping gives each piece its final shape
// and tells the road traffic; a road across a straight track becomes a level
// crossing there. Main thread only, inside the development's Tick.
#include "sim/DevelopmentRules.h"

#include <array>
#include <cstdint>
#include <span>

struct CellRecord;
class CWorldGrid;

// Roads grow only on ground between these levels (inclusive).
inline constexpr int kLowestRoadGrowthLevel = 2;
inline constexpr int kHighestRoadGrowthLevel = 11;

// The cursor that lays road pieces. Its direction numbers step (0, +1),
// (+1, 0), (0, -1), (-1, 0); a piece takes bit 0 of it as its direction.
// The cursor stops when steps done reaches steps wanted.
struct RoadCursor {
    std::int32_t stepsDone = 0;
    std::int32_t stepsWanted = 0;
    std::int32_t direction = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t reserved = 0; // always 0

    bool Stopped() const { return stepsDone >= stepsWanted; }
    void Stop() { stepsDone = stepsWanted; }
    // Placed on a cell for one step.
    void Start(int cellX, int cellY, int cursorDirection) {
        stepsDone = 0;
        stepsWanted = 1;
        direction = cursorDirection;
        x = cellX;
        y = cellY;
        reserved = 0;
    }
};
inline constexpr std::array<int, 4> kCursorStepX = {0, 1, 0, -1};
inline constexpr std::array<int, 4> kCursorStepY = {1, 0, -1, 0};
// The directions of a walk along a road (those RoadEndDirection reports:
// the single road neighbour at (x, y - 1) is 0) step the other way, so a
// walk direction handed to a cursor heads away from the road it came from.
inline constexpr std::array<int, 4> kWalkStepX = {0, -1, 0, 1};
inline constexpr std::array<int, 4> kWalkStepY = {-1, 0, 1, 0};

// What the development tells road growth of its current station and of the
// attempt that reached a road.
struct RoadGrowthScratch {
    int minimapSwitch = 1; // redraw the minimap where a piece changes
    int stationKind = 0;   // the current station's kind
    int centreX = 0;       // the current station's anchor
    int centreY = 0;
    int closeness = 0; // the attempt's closeness to the centre, 0..33
    int score = 0;     // the attempt's score
    int variation = 0; // the land variation of the attempt's cell
};

// The cell tests of the searches road growth asks for: a road; a road of
// subtype 2 or 3 (a junction); a building (categories 11 to 41).
enum class RoadSearchTest { Road, Junction, Building };


// What road growth asks of the development and its rules and of the
// minimap. The game's own answers are in RoadGrowthSeams.cpp; tests put in
// a fake and put the game's own back when they end.
class RoadGrowthNeighbours {
public:
    virtual ~RoadGrowthNeighbours() = default;

    // 0..3: the cell is a dead end whose single road neighbour lies in that
    // walk direction; -2: no road neighbour; -1: anything else.
    [[nodiscard]] virtual int RoadEndDirection(int x, int y);
    // How many cells of the search of that radius around the cell pass the
    // test (radius 1 is the 3 x 3 search, 2 the 5 x 5, 3 the 9 x 9).
    [[nodiscard]] virtual int SumPredicateInBrush(int radius, int x, int y, RoadSearchTest test);
    // Removes the structure (an owned one stays); 1.
    [[nodiscard]] virtual int RemoveDevelopmentStructure(int x, int y, int level);
    // The exits of the current station; their number.
    [[nodiscard]] virtual int FindStationExits(std::span<StationExit, kMaxStationExits> exits);
    // The finished density page at the cell.
    [[nodiscard]] virtual int DensityAt(int x, int y);
    // The minimap redrawn at one cell, and over a rectangle of cells whose
    // smallest corner is (x, y).
    virtual void RedrawMinimapCell(int x, int y);
    virtual void RedrawMinimapRect(int x, int y, int width, int depth);
};
void SetRoadGrowthNeighbours(RoadGrowthNeighbours* neighbours); // null: the game's own
RoadGrowthNeighbours& GetRoadGrowthNeighbours();

class CRoadGrowth {
public:
    CRoadGrowth(CWorldGrid& grid, const RoadGrowthScratch& scratch) : grid_(grid), scratch_(scratch) {}

    // A plain road piece at the ground level of (x, y), unless a road or
    // level crossing is there already or the level is outside 2..11.
    void LayRoadPiece(const RoadCursor& cursor, int x, int y);
    // One piece at the cursor's cell; a cell off the map, sloped or refused
    // for roads stops the cursor instead.
    void LayRoadStep(RoadCursor& cursor);
    // 1 when the cursor on a road of the subtype may go straight on.
    [[nodiscard]] int CanRoadGoStraight(RoadCursor& cursor, int subtype);
    // Moves the cursor one cell ahead, or to a side where ahead is blocked:
    // 1 when it moved.
    [[nodiscard]] int AdvanceRoadCursor(RoadCursor& cursor);
    // The direction (a walk direction, 0..3) in which a dead end at (x, y)
    // whose single neighbour lies in walk direction p grows; -1 when the
    // cell is no road.
    [[nodiscard]] int ChooseRoadDirection(int x, int y, int level, int p);
    // Growth from the road cell an attempt of the current station reached,
    // with the development's cursor.
    void GrowRoadAt(RoadCursor& cursor, int level, int x, int y);
    // The hourly start of roads at the current station's exits.
    void GrowRoadsFromExits();
    // The upkeep of a road or level crossing (the cell at the ground level
    // of (x, y)) that lies outside every station area.
    void RoadUpkeep(int x, int y, const CellRecord& cell);

private:
    // After the cursor was placed on a road: advance it and lay the piece
    // there when the new cell takes a road across it.
    void GrowFromCursor(RoadCursor& cursor);
    // The through-road cases of GrowRoadAt.
    void GrowFromThroughRoad(RoadCursor& cursor, int x, int y, int p);
    // A level crossing turned back into the straight track of its direction.
    void RestoreCrossingTrack(int x, int y, int level, const CellRecord& crossing);

    CWorldGrid& grid_;
    const RoadGrowthScratch& scratch_;
};
