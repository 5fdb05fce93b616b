#pragma once
// The development rules: what the station-area development builds on a cell
// of a station's area, or removes from it. A dispatcher picks one of 23
// structure builders by the district type of the station and the score of
// the cell (or hands a road cell to the road growth); each builder chooses a
// subtype, tests the place, searches a site and a direction, places the
// structure through the world grid and spends the station's passengers.
// Beside it: the decay of structures outside every station area, the daily
// growth of underground malls at stations of kind 2, and the exits of a
// station where its roads and its road traffic start.
//
// The rules keep no state of their own. What they read and write of the
// development (the current station and record, the attempt scratch, the
// grids) comes in a DevelopmentRuleContext that the development fills; what
// they ask of it goes through a DevelopmentRuleHost.
#include "sim/DevelopmentRuleTables.h"
#include "world/WorldGrid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

struct StationRecord;

// The scratch of one examined cell, filled by the development before it
// hands the cell to DispatchDevelopment; the rules update parts of it.
struct DevelopmentAttempt {
    int cellValue = 0; // the cell value
    int score = 0;     // the score
    int roadScore = 0; // the road score
    int variation = 0; // the land variation, 0..15
    int x = -1;        // the chosen cell x, y and level; -1 none
    int y = -1;
    int level = -1;
    int centreX = 0; // the station centre x and y
    int centreY = 0;
    int centreGroundLevel = 0; // the ground level under the centre
    int closeness = 0;         // 0..255
    CellRecord* cell = nullptr;
};

// What the rules ask of the station-area development. The base answers, in
// DevelopmentRulesSeams.cpp, are those of rules run with no development
// behind them (no timers, no values, no road growth, no minimap); the game's
// development answers through StationDevelopmentRuleHost.
class DevelopmentRuleHost {
public:
    virtual ~DevelopmentRuleHost() = default;
    // The timer a structure type aims for at a column.
    [[nodiscard]] virtual int TimerTarget(int category, int subtype, int x, int y);
    // The timer of a freshly placed structure.
    virtual void InitTileTimer(int category, int subtype, int x, int y);
    // The value and the closeness of a cell, relative to the current centre.
    [[nodiscard]] virtual int TileValue(int x, int y);
    [[nodiscard]] virtual int TileCloseness(int x, int y);
    // A structure of the player's company (never changed by development).
    [[nodiscard]] virtual bool IsOwnedStructureCell(int x, int y, int level);
    // Road growth from a road cell reached by the dispatcher.
    virtual void GrowRoadAt(int level, int x, int y);
    // The minimap over a placed footprint, and over one removed cell.
    virtual void RedrawMinimapRect(int x, int y, int width, int height);
    virtual void RedrawMinimapCell(int x, int y);
};
// The base answers, used when a context names no host.
DevelopmentRuleHost& DefaultDevelopmentRuleHost();

// The development's state that the rules see, filled by the caller.
struct DevelopmentRuleContext {
    DevelopmentRuleHost* host = nullptr;                  // null: the base answers
    StationRecord* station = nullptr;                     // the current station
    int mode = 0;                                         // the current record's mode (district type 0..6)
    std::int32_t* passengerStock = nullptr;               // the current record's passenger stock
    std::array<float, kDevelopmentClasses> classShares{}; // the current record's class shares
    // The district template of the mode: StationTemplateTable[mode], the
    // target percentage of each class.
    std::array<std::int32_t, kDevelopmentClasses> templateTargets{};
    int centreX = 0; // the current record's centre
    int centreY = 0;
    int centreLevel = 0;
    DevelopmentAttempt* attempt = nullptr;       // the attempt scratch
    std::span<const std::int32_t> density;       // the density grid's finished page, y * 256 + x
    std::span<const std::int32_t> roadInfluence; // the road influence grid, y * 256 + x
    std::span<std::uint16_t> timers;             // the timer grid, y * 256 + x
    int minimapSwitch = 0;                       // redraw the minimap after changes

    DevelopmentRuleHost& Host() const { return host ? *host : DefaultDevelopmentRuleHost(); }
};

// The cell (a continuation cell for its anchor) holds a building-class
// structure whose anchor column is the company's: development never changes it.
[[nodiscard]] bool IsCompanyStructureCell(int x, int y, int level);

// --- cell tests of the searches ---

struct DevelopmentCellTest {
    enum Kind : std::uint8_t {
        kRoad,              // category 9
        kJunctionRoad,      // category 9, subtype 2 or 3
        kBuilding,          // categories 11..41
        kCategory,          // the category
        kCategorySubtype,   // the category and subtype
        kBigBuildingWeight, // 1 for 17, 18; 2 for 19, 20 and (41, 4)
    };
    Kind kind = kRoad;
    int category = 0;
    int subtype = 0;

    static constexpr DevelopmentCellTest Road() { return {kRoad}; }
    static constexpr DevelopmentCellTest JunctionRoad() { return {kJunctionRoad}; }
    static constexpr DevelopmentCellTest Building() { return {kBuilding}; }
    static constexpr DevelopmentCellTest BigBuildingWeight() { return {kBigBuildingWeight}; }
    static constexpr DevelopmentCellTest Category(int c) { return {kCategory, c}; }
    static constexpr DevelopmentCellTest Type(int c, int s) { return {kCategorySubtype, c, s}; }

    // The test's value for one cell as it stands (continuation cells are
    // not followed).
    [[nodiscard]] int Evaluate(const CellRecord& cell) const;
};

// The sum of the test over the cells of the search of radius n (brush
// n - 1, 1..17) around (x, y), each at its own ground level, clipped to the
// map; for n <= 0 only the cell itself.
[[nodiscard]] int SumPredicateInBrush(int radius, int x, int y, DevelopmentCellTest test);
// The search cell of the category (and subtype; -1 any) with the largest
// brush weight, the later cell in row order on equal weight: 1 and its
// position, else 0.
[[nodiscard]] int FindBestCellInBrush(int radius, int x, int y, int category, int subtype, int& outX, int& outY);

// --- place tests ---

// The direction of the single road neighbour of a road cell: 0 at
// (x, y - 1), 1 at (x - 1, y), 2 at (x, y + 1), 3 at (x + 1, y); -2 none;
// -1 two or more, a cell that is not road, or a block at the map's edge.
[[nodiscard]] int RoadEndDirection(int x, int y);
// Probes 0..3 of a footprint anchored at (x, y), w wide and d deep, that are
// through roads.
[[nodiscard]] int HasRoadAccess(int x, int y, int w, int d);
[[nodiscard]] int HasRoadOnSide(int x, int y, int w, int d, int side);

[[nodiscard]] bool PassesGrade(const DevelopmentRuleContext& ctx, int grade, int x, int y);
[[nodiscard]] bool IsShareAllowed(const DevelopmentRuleContext& ctx, int category, int subtype);

// The test of one cell a new structure would take (a continuation cell is
// handed as its anchor, at the anchor's position).
using DevelopmentCellPredicate = bool (*)(
    DevelopmentRuleContext& ctx, const CellRecord& cell, int newCategory, int newSubtype, int x, int y, int level);
[[nodiscard]] bool CanDevelopOverCell(
    DevelopmentRuleContext& ctx, const CellRecord& cell, int newCategory, int newSubtype, int x, int y, int level);

// The first direction from the start (mod 4) in which the type fits with its
// anchor at (x, y): 0..3, or -1.
[[nodiscard]] int FindSiteDirection(DevelopmentRuleContext& ctx, int category, int subtype, int startDirection, int x,
    int y, DevelopmentCellPredicate predicate);
// The same tests for one direction without the facing rule: the ground
// level, or -1.
[[nodiscard]] int CheckSiteAt(DevelopmentRuleContext& ctx, int category, int subtype, int direction, int x, int y,
    DevelopmentCellPredicate predicate);

// --- placing and removing ---

// Writes the structure (taking its material from the yards around first):
// 1 when placed, 0 when not.
[[nodiscard]] int PlaceDevelopmentStructure(
    DevelopmentRuleContext& ctx, int category, int subtype, int direction, int level, int x, int y);
// Removes the structure at the cell unless it is the player's; 1.
int RemoveDevelopmentStructure(DevelopmentRuleContext& ctx, int x, int y, int level);
// Material lies within reach of the current record's centre.
[[nodiscard]] bool HasMaterialsNearStation(const DevelopmentRuleContext& ctx);

// --- the dispatcher and the builders ---

// The category the build list of (district type, band) takes with the draws
// (one per pair, each taken mod 10), or -1 when no pair is taken.
[[nodiscard]] int ChooseBuildCategory(int districtType, int band, const std::function<int()>& draw);
// The rules on the attempt's chosen cell.
void DispatchDevelopment(DevelopmentRuleContext& ctx);
// The builder of a category on the attempt's chosen cell: 1 when it built.
[[nodiscard]] int RunDevelopmentBuilder(DevelopmentRuleContext& ctx, int category);

// --- decay, malls, exits ---

// A structure outside every station area whose timer has run out may go.
void DecayDevelopmentCell(DevelopmentRuleContext& ctx, int x, int y);

// The mall entrance of a station of kind 2: 1 and the cell, 0 off the map.
[[nodiscard]] int GetMallEntrance(const StationRecord& station, int& x, int& y);
// Consecutive mall pieces at the level from a start cell along a step.
[[nodiscard]] int CountMallCorridor(int x, int y, int level, int stepX, int stepY);
// The daily growth of the current station's underground mall.
void StepUndergroundMall(DevelopmentRuleContext& ctx);

struct StationExit {
    int x = 0;
    int y = 0;
};
inline constexpr int kMaxStationExits = 6;
// The exits of the station (none for kinds 2 and 3): their number.
[[nodiscard]] int FindStationExits(const StationRecord& station, std::array<StationExit, kMaxStationExits>& out);
