/*
 * Runs the rules by which districts around a station build, replace and lose structures on a map
 * grid. DispatchDevelopment fills in the scores of one attempt in the context, may clear the cell,
 * and then grows a road or draws a category and hands it to RunDevelopmentBuilder. Site tests go
 * from FindSiteDirection or CheckSiteAt through SiteLevel, which asks a predicate about each
 * footprint cell, and FindSiteDirection then applies the road rules. Placing and removing keep the
 * cell timers in step with the grid, and DecayDevelopmentCell reads those timers to thin out old
 * structures. StepUndergroundMall and FindStationExits work from the station record instead, using
 * offset tables indexed by the direction of the station's anchor cell.
 */
#include "sim/DevelopmentRules.h"

#include "core/Random.h"
#include "world/CostTable.h"
#include "sim/DevelopmentRulesInternal.h"
#include "world/StationRecord.h"
#include "world/BuildJob.h"
#include "world/BuildTool.h"
#include "world/Brushes.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace devrules;

namespace {

// The brush of a search of radius n (1..17; larger radii take the largest).
const BrushRecord& SearchBrush(int radius) { return BrushTable[std::size_t(std::min(radius, kBrushCount) - 1)]; }

// Calls fn(x, y, weight) for every search cell of the radius around (x, y)
// that lies on the map; for a radius of 0 or less only the cell itself
// (weight 1).
template<typename Fn>
void ForEachSearchCell(int radius, int x, int y, Fn&& fn) {
    // A radius of 0 has no brush: SearchBrush would compute index -1 for it, so this case must
    // leave before the lookup.
    if (radius <= 0) {
        if (OnMap(x, y)) fn(x, y, 1);
        return;
    }
    const BrushRecord& brush = SearchBrush(radius);
    for (int row = 0; row < brush.side; ++row) {
        // Subtracting the centre lays the middle of the brush on (x, y). With centre 2, row 0
        // reads y - 2 and row 2 reads y itself.
        const int cy = y + row - brush.centre;
        for (int col = 0; col < brush.side; ++col) {
            const int weight = brush.weights[std::size_t(row) * std::size_t(brush.side) + std::size_t(col)];
            const int cx = x + col - brush.centre;
            // A zero weight marks a cell outside the brush's shape. The map test must come before
            // fn, because the callbacks read the grid at these coordinates without testing them
            // again.
            if (weight != 0 && OnMap(cx, cy)) fn(cx, cy, weight);
        }
    }
}

bool IsRoadCellAt(const CWorldGrid& grid, int x, int y) {
    return OnMap(x, y) && IsRoadOrCrossing(*grid.CellAt(GroundLevelAt(x, y), x, y));
}

// Categories a development structure never takes.
bool IsNeverReplacedCategory(int category) {
    // SiteLevel moves from a continuation cell to the cell its offsets name before it asks the
    // predicate, so the continuation case here only meets a cell that was not resolved that way.
    switch (category) {
    case CategoryStation:
    case CategoryTrack:
    case CategoryHighSpeedTrack:
    case CategoryMaglevTrack:
    case CategoryVillas:
    case CategoryGuesthouses:
    case CategoryStadiums:
    case CategoryMarina:
    case CategoryPort:
    case CategoryTowers:
    case CategorySkiSlope:
    case CategoryAirport:
    case CategoryFactory:
    case CategoryStationConcourse:
    case CategoryMaterialYard:
    case CategoryUnderConstruction:
    case CategoryContinuation:
    case CategoryShoreWorks: return true;
    default: return false;
    }
}

inline constexpr int kCompanyTowerSubtype = 4; // the one company building development builds

// The road-access probes of a footprint anchored at (x, y).
void ProbeCell(int x, int y, int w, int d, int side, int& px, int& py) {
    // A footprint reaches from its anchor towards lower x and y, so sides 0 and 1 are probed next
    // to the anchor and sides 2 and 3 next to the opposite corner. For w = 2, d = 3 at (10, 10)
    // the probes are (10, 11), (11, 10), (9, 7) and (8, 8).
    switch (side) {
    case 0: px = x, py = y + 1; break;
    case 1: px = x + 1, py = y; break;
    case 2: px = x - w + 1, py = y - d; break;
    default: px = x - w, py = y - d + 1; break;
    }
}

// The road cells one access test reads, each read once: the probes of a
// footprint's four sides and their neighbours overlap.
class RoadCells {
public:
    explicit RoadCells(const CWorldGrid& grid) : grid_(grid) {}
    // Looks through the cells already read before asking the grid. The answers are not refreshed,
    // so an object must serve one test only and not outlive a change to the grid.
    bool At(int x, int y) {
        for (int i = 0; i < count_; ++i)
            if (x_[std::size_t(i)] == x && y_[std::size_t(i)] == y) return road_[std::size_t(i)];
        const bool road = IsRoadCellAt(grid_, x, y);
        // A full cache still answers correctly; the cell is just read again next time. One probe
        // and its four neighbours are 5 cells, so four sides need at most 20 entries.
        if (count_ < kCells) {
            x_[std::size_t(count_)] = x;
            y_[std::size_t(count_)] = y;
            road_[std::size_t(count_++)] = road;
        }
        return road;
    }

private:
    static constexpr int kCells = 24; // four probes and the neighbours of each
    const CWorldGrid& grid_;
    int count_ = 0;
    // Only the first count_ entries are read: nothing to clear per test.
    std::array<int, kCells> x_, y_;
    std::array<bool, kCells> road_;
};

// Returns the direction k of the single road neighbour when (x, y) is a dead end, -2 for a road
// cell with no road neighbour, and -1 for everything else: no road, two or more neighbours, or a
// cell on the map's border.
int RoadEndDirection(RoadCells& cells, int x, int y) {
    if (x < 1 || y < 1 || x >= kMapSide - 1 || y >= kMapSide - 1) return -1;
    if (!cells.At(x, y)) return -1;
    static constexpr int kDx[4] = {0, -1, 0, 1};
    static constexpr int kDy[4] = {-1, 0, 1, 0};
    int found = -2;
    for (int k = 0; k < 4; ++k) {
        if (!cells.At(x + kDx[k], y + kDy[k])) continue;
        // A second neighbour settles it: the road goes on, so the cell is no end.
        if (found != -2) return -1;
        found = k;
    }
    return found;
}

// The first test is needed because -1 also stands for "no road here". With a road present, -1
// means at least two road neighbours, or a road on the map's border, where neighbours are not
// looked at.
bool IsThroughRoad(RoadCells& cells, int x, int y) { return cells.At(x, y) && RoadEndDirection(cells, x, y) == -1; }

int HasRoadOnSide(RoadCells& cells, int x, int y, int w, int d, int side) {
    int px = 0, py = 0;
    ProbeCell(x, y, w, d, side & 3, px, py);
    return IsThroughRoad(cells, px, py) ? 1 : 0;
}

// The footprint tests of one direction; the ground level or -1.
int SiteLevel(DevelopmentRuleContext& ctx, int category, int subtype, int direction, int x, int y,
    DevelopmentCellPredicate predicate, Footprint& fp) {
    CWorldGrid* grid = Grid();
    // Categories above CategoryCompanyBuildings are refused outright, so this path cannot place
    // them. On the early returns fp may be left as it was; callers use it only after a level of 0
    // or more.
    if (!grid || category > CategoryCompanyBuildings || !OnMap(x, y)) return -1;
    const int level = GroundLevelAt(x, y);
    fp = TypeFootprint(category, subtype, direction);
    if (CBuildTool::CheckPlacement(*grid, category, subtype, direction, x, y, level, 0) == kPlacementRefused) return -1;
    // Walks the footprint from the anchor towards lower x and y. The ground must be flat and at
    // the anchor's level throughout, and the levels the structure will rise through must be empty;
    // only on the ground level may something stand, subject to the predicate.
    for (int i = 0; i < fp.depth; ++i) {
        for (int j = 0; j < fp.width; ++j) {
            const int cx = x - j;
            const int cy = y - i;
            if (!OnMap(cx, cy) || IsSlopedCell(cx, cy) || GroundLevelAt(cx, cy) != level) return -1;
            for (int l = level + 1; l < level + fp.height; ++l)
                if (!OnLevels(l) || grid->CellAt(l, cx, cy)->category != CategoryEmpty) return -1;
            // The predicate judges whole structures, so a continuation cell is exchanged for the
            // cell its offsets point to. A structure under several footprint cells is therefore
            // asked about once per cell.
            int ax = cx, ay = cy;
            const CellRecord* cell = grid->CellAt(level, cx, cy);
            if (cell->category == CategoryContinuation) {
                ax += cell->offsetX;
                ay += cell->offsetY;
                cell = grid->CellAt(level, ax, ay);
            }
            // The predicate may have side effects: CanDevelopOverCell can draw a random number and
            // lower a timer, and that stays even if a later cell refuses the site.
            if (!predicate(ctx, *cell, category, subtype, ax, ay, level)) return -1;
        }
    }
    return level;
}

} // namespace

// --- cell tests and searches ---

int DevelopmentCellTest::Evaluate(const CellRecord& cell) const {
    switch (kind) {
    case kRoad: return cell.category == CategoryRoad;
    case kJunctionRoad:
        return cell.category == CategoryRoad && (cell.subtype == kRoadJunction || cell.subtype == kRoadCrossroads);
    // A range test: it relies on the numeric order of the categories from CategoryHouses to
    // CategoryCompanyBuildings.
    case kBuilding: return cell.category >= CategoryHouses && cell.category <= CategoryCompanyBuildings;
    case kCategory: return cell.category == category;
    case kCategorySubtype: return cell.category == category && cell.subtype == subtype;
    // Low and mid-rise count 1, high-rise, skyscrapers and the company tower 2.
    // DispatchDevelopment compares the sum with 2, so one tall building weighs as much as two
    // lower ones.
    case kBigBuildingWeight:
        switch (cell.category) {
        case CategoryLowRiseBuildings:
        case CategoryMidRiseBuildings: return 1;
        case CategoryHighRiseBuildings:
        case CategorySkyscrapers: return 2;
        case CategoryCompanyBuildings: return cell.subtype == kCompanyTowerSubtype ? 2 : 0;
        default: return 0;
        }
    }
    return 0;
}

// The brush only selects the cells here; its weights are dropped and each cell adds its plain test
// value.
int SumPredicateInBrush(int radius, int x, int y, DevelopmentCellTest test) {
    const CWorldGrid* grid = Grid();
    if (!grid) return 0;
    int sum = 0;
    ForEachSearchCell(
        radius, x, y, [&](int cx, int cy, int) { sum += test.Evaluate(*grid->CellAt(GroundLevelAt(cx, cy), cx, cy)); });
    return sum;
}

// Finds the matching cell with the highest brush weight; a subtype of -1 matches any subtype. outX
// and outY are written only when a cell is found, so check the result before using them.
int FindBestCellInBrush(int radius, int x, int y, int category, int subtype, int& outX, int& outY) {
    const CWorldGrid* grid = Grid();
    if (!grid) return 0;
    int best = 0;
    ForEachSearchCell(radius, x, y, [&](int cx, int cy, int weight) {
        const CellRecord& cell = *grid->CellAt(GroundLevelAt(cx, cy), cx, cy);
        // Only a strictly lower weight is passed over, so among equal weights the last one in row
        // order wins.
        if (cell.category != category || (subtype != -1 && cell.subtype != subtype) || weight < best) return;
        best = weight;
        outX = cx;
        outY = cy;
    });
    return best > 0 ? 1 : 0;
}

// --- place tests ---

int RoadEndDirection(int x, int y) {
    const CWorldGrid* grid = Grid();
    if (!grid) return -1;
    RoadCells cells(*grid);
    return RoadEndDirection(cells, x, y);
}

int HasRoadOnSide(int x, int y, int w, int d, int side) {
    const CWorldGrid* grid = Grid();
    if (!grid) return 0;
    RoadCells cells(*grid);
    return HasRoadOnSide(cells, x, y, w, d, side);
}

int HasRoadAccess(int x, int y, int w, int d) {
    const CWorldGrid* grid = Grid();
    if (!grid) return 0;
    // One cache for all four sides, since the probes of a small footprint share neighbours.
    RoadCells cells(*grid);
    for (int side = 0; side < 4; ++side)
        if (HasRoadOnSide(cells, x, y, w, d, side)) return 1;
    return 0;
}

bool IsCompanyStructureCell(int x, int y, int level) {
    const CWorldGrid* grid = Grid();
    if (!grid || !OnMap(x, y) || !OnLevels(level)) return false;
    const CellRecord* cell = grid->CellAt(level, x, y);
    // Ownership and category are read at the structure's own cell, not at the continuation cell,
    // so x and y are moved there first and tested against the map again.
    if (cell->category == CategoryContinuation) {
        x += cell->offsetX;
        y += cell->offsetY;
        if (!OnMap(x, y)) return false;
        cell = grid->CellAt(level, x, y);
    }
    return cell->category != CategoryEmpty && CategoryShapeClass(cell->category) == kShapeClassBuilding &&
        grid->cellFlags.IsOwned(x, y);
}

// Without an attempt both values are 0 and only grade 0 passes. Grades 1 and 2 use the variation
// at (x, y), while grades 3 to 6 use the one stored in the attempt, so DispatchDevelopment must
// have set it. The 64-bit type keeps the squares from overflowing.
bool PassesGrade(const DevelopmentRuleContext& ctx, int grade, int x, int y) {
    const std::int64_t v = ctx.attempt ? ctx.attempt->cellValue : 0;
    const std::int64_t r = ctx.attempt ? ctx.attempt->variation : 0;
    const std::int64_t rxy = VariationAt(x, y);
    switch (grade) {
    case 0: return true;
    // With v = 6 the bound is 36 - 30 = 6, so a variation of 2 passes (4 < 6) and one of 3 fails
    // (9). The sign of either value does not matter.
    case 1: return v * v > 30 && rxy * rxy < v * v - 30;
    case 2: return v * v > 250 && rxy * rxy < v * v - 250;
    // With v = 25 and r = 3 the difference is 22, which passes grade 3 but not grade 4.
    case 3: return v - r > 18;
    case 4: return v - r > 23;
    case 5: return v - r > 28;
    case 6: return v - r > 32;
    default: return false;
    }
}

// One flagged class above its target refuses the type. Flags of 0x06 check classes 1 and 2; flags
// of 0 check nothing and allow it.
bool IsShareAllowed(const DevelopmentRuleContext& ctx, int category, int subtype) {
    const std::uint8_t flags = GetDevelopmentRule(category, subtype).shareFlags;
    if (flags & kNoShareCheck) return true;
    for (int k = 1; k < kDevelopmentClasses; ++k) {
        if (!(flags & (1u << k))) continue;
        // Shares are fractions and targets are percentages, hence the factor 100. Reaching the
        // target exactly is still allowed: a share of 0.25 against 25 passes.
        if (ctx.classShares[std::size_t(k)] * 100.0f > float(ctx.templateTargets[std::size_t(k)])) return false;
    }
    return true;
}

// Decides whether a new structure may replace what stands on the cell. The fixed refusals come
// first, so the random draw and the timer change below happen only for cells that could be
// replaced at all.
bool CanDevelopOverCell(
    DevelopmentRuleContext& ctx, const CellRecord& cell, int newCategory, int newSubtype, int x, int y, int level) {
    const int c = cell.category;
    if (c == CategoryEmpty) return true;
    if (IsNeverReplacedCategory(c)) return false;
    if (c == CategoryCompanyBuildings && cell.subtype != kCompanyTowerSubtype) return false;
    // This also guarantees that the old factor is below 10 in the comparisons that follow.
    if (DevelopmentTimerFactor(c, cell.subtype) >= kMaxTimerFactor) return false;
    if (ctx.Host().IsOwnedStructureCell(x, y, level)) return false;
    if (c == CategoryFields && newCategory == CategoryFields) return false;
    if (c == newCategory && cell.subtype == newSubtype) return false;
    if (IsHighRiseCategory(c) && !StageReached(x, y, level)) return false;
    const int newFactor = DevelopmentTimerFactor(newCategory, newSubtype);
    const int oldFactor = DevelopmentTimerFactor(c, cell.subtype);
    const int timer = TimerAt(ctx, x, y);
    // A type with at least twice the old factor replaces it whatever the timer says, for example 4
    // over 2. An old factor of 0 always gives way here.
    if (newFactor >= 2 * oldFactor) return true;
    // An equal or lower factor must wait until the old structure's timer has run out.
    if (newFactor <= oldFactor) return timer == 0;
    // The middle case, such as 6 over 4: about every second call shortens the old timer by the new
    // factor, so repeated attempts wear the structure down.
    if (GameRandom() % 2 == 0) SetTimer(ctx, x, y, timer - newFactor);
    // The first test uses the timer as it was before the draw; the second reads it again to see
    // the change, and lets the new type in once the timer is below its target.
    return timer == 0 || TimerAt(ctx, x, y) < ctx.Host().TimerTarget(newCategory, newSubtype, x, y);
}

int CheckSiteAt(DevelopmentRuleContext& ctx, int category, int subtype, int direction, int x, int y,
    DevelopmentCellPredicate predicate) {
    // Tests one direction only and leaves out the road rules, which FindSiteDirection applies.
    Footprint fp;
    return SiteLevel(ctx, category, subtype, direction & 3, x, y, predicate, fp);
}

int FindSiteDirection(DevelopmentRuleContext& ctx, int category, int subtype, int startDirection, int x, int y,
    DevelopmentCellPredicate predicate) {
    const DevelopmentRuleEntry& rule = GetDevelopmentRule(category, subtype);
    // Tries the four directions from startDirection on, wrapping round: a start of 2 gives 2, 3,
    // 0, 1. The first that passes both ground and road tests wins.
    for (int k = 0; k < 4; ++k) {
        const int direction = (startDirection + k) & 3;
        Footprint fp;
        if (SiteLevel(ctx, category, subtype, direction, x, y, predicate, fp) < 0) continue;
        const int side = rule.facingSides[std::size_t(direction)];
        // A facing side, looked up by direction, must meet a through road on exactly that side.
        // roadFlag counts only when there is no facing side, and then any side will do.
        if (side != kNoFacingSide) {
            if (!HasRoadOnSide(x, y, fp.width, fp.depth, side)) continue;
        } else if (rule.roadFlag == 1 && !HasRoadAccess(x, y, fp.width, fp.depth)) {
            continue;
        }
        return direction;
    }
    return -1;
}

// --- placing and removing ---

int PlaceDevelopmentStructure(
    DevelopmentRuleContext& ctx, int category, int subtype, int direction, int level, int x, int y) {
    CWorldGrid* grid = Grid();
    if (!grid || !OnMap(x, y) || !OnLevels(level)) return 0;
    // Underground malls are the exception because they lie below the ground; all else must stand
    // on it.
    if (category != CategoryUndergroundMall && level != GroundLevelAt(x, y)) return 0;
    if (category > CategoryRoad) {
        // Material is obtained before the grid is written, so a structure that lacks it leaves no
        // trace on the map.
        const int need = GetCostMaterialNeed(category, subtype);
        if (need != 0) {
            if (SumGridValueAround(3, need, x, y, level, 16) < need) return 0;
            // The job lives only for this call: it is set up to take the needed amount, advanced
            // once, and its progress then tells whether all of it was obtained.
            CBuildJob job;
            job.state = CBuildJob::kRunning;
            job.mode = CBuildJob::kTake;
            job.total = std::uint16_t(need);
            job.progress = 0;
            job.filter = 3;
            job.moved = 0;
            job.period = 0;
            job.accumulator = 0;
            job.x = std::int16_t(x);
            job.y = std::int16_t(y);
            job.level = std::int16_t(level);
            (void)job.Advance();
            if (job.progress < need) return 0;
        }
    }
    // Only a road can be refused here (nothing is written then).
    if (grid->PutObject(category, subtype, direction, x, y, level, 0, 0) == 0) return 0;
    // Only after PutObject has succeeded, so a refused placement does not reset the timer of what
    // stands there.
    ctx.Host().InitTileTimer(category, subtype, x, y);
    if (ctx.minimapSwitch) {
        // The anchor is the corner with the highest x and y, so the redraw starts at x - width + 1
        // and y - depth + 1.
        const Footprint fp = TypeFootprint(category, subtype, direction);
        ctx.Host().RedrawMinimapRect(x - fp.width + 1, y - fp.depth + 1, fp.width, fp.depth);
    }
    return 1;
}

// The result is 1 in every case, also when the cell is owned or off the map and nothing was
// removed; it does not tell whether the cell is now empty.
int RemoveDevelopmentStructure(DevelopmentRuleContext& ctx, int x, int y, int level) {
    CWorldGrid* grid = Grid();
    if (!grid || !OnMap(x, y) || !OnLevels(level)) return 1;
    if (ctx.Host().IsOwnedStructureCell(x, y, level)) return 1;
    (void)grid->ClearObject(x, y, level, 0);
    SetTimer(ctx, x, y, 0);
    if (ctx.minimapSwitch) ctx.Host().RedrawMinimapCell(x, y);
    return 1;
}

bool HasMaterialsNearStation(const DevelopmentRuleContext& ctx) {
    if (!OnMap(ctx.centreX, ctx.centreY)) return false;
    // Asks for a minimum of 1, not for the need of a certain structure: any stock around the
    // centre will do.
    return SumGridValueAround(3, 1, ctx.centreX, ctx.centreY, GroundLevelAt(ctx.centreX, ctx.centreY), 16) > 0;
}

// --- the dispatcher ---

int ChooseBuildCategory(int districtType, int band, const std::function<int()>& draw) {
    // Each pair gets its own draw, so a later chance applies only if the earlier ones failed. With
    // chances 3 and then 10, a draw ending in 7 skips the first (3 > 7 is false) and takes the
    // second, giving 30% and 70% overall. An empty list, or one where no pair hits, gives -1.
    for (const BuildChance& pair : DevelopmentBuildList(districtType, band))
        if (pair.chance > draw() % 10) return pair.category;
    return -1;
}

void DispatchDevelopment(DevelopmentRuleContext& ctx) {
    CWorldGrid* grid = Grid();
    DevelopmentAttempt* a = ctx.attempt;
    if (!grid || !a || !OnMap(a->x, a->y) || !OnLevels(a->level)) return;
    const int x = a->x, y = a->y, level = a->level;
    const int r = VariationAt(x, y);
    a->variation = r;
    // The variation raises the building score and lowers the road score twice over. With density
    // and road influence both 50 and r = 3, score is 45 and roadScore is 28.
    a->score = GridValue(ctx.density, x, y) - 8 + r;
    a->roadScore = GridValue(ctx.roadInfluence, x, y) - (2 * r + 16);
    a->cell = grid->CellAt(level, x, y);

    // Makes room before building: fields go once the score exceeds 40, houses once big buildings
    // stand close by. After a removal the attempt carries on, so the same call can build on the
    // cleared cell. An unfinished tall building ends the attempt.
    switch (a->cell->category) {
    case CategoryFields:
        if (a->score > 40) RemoveDevelopmentStructure(ctx, x, y, level);
        break;
    case CategoryHouses:
        if (SumPredicateInBrush(1, x, y, DevelopmentCellTest::BigBuildingWeight()) >= 2)
            RemoveDevelopmentStructure(ctx, x, y, level);
        break;
    case CategoryHighRiseBuildings:
    case CategorySkyscrapers:
        if (!StageReached(x, y, level)) return;
        break;
    default: break;
    }

    // A road cell is only ever extended from, not built over, and only while there is material
    // near the station.
    if (IsRoadOrCrossing(*a->cell)) {
        if (HasMaterialsNearStation(ctx)) ctx.Host().GrowRoadAt(level, x, y);
        return;
    }
    const int category = ChooseBuildCategory(ctx.mode, ScoreBand(a->score), GameRandom);
    if (category >= 0) (void)RunDevelopmentBuilder(ctx, category);
}

// --- decay ---

void DecayDevelopmentCell(DevelopmentRuleContext& ctx, int x, int y) {
    CWorldGrid* grid = Grid();
    if (!grid || !OnMap(x, y)) return;
    const int level = GroundLevelAt(x, y);
    const CellRecord& cell = *grid->CellAt(level, x, y);
    const int c = cell.category;
    // The range from CategoryHotels to CategorySportsHalls depends on the numeric order of the
    // categories.
    const bool decays = c == CategoryHouses || c == CategoryCondominiums ||
        (c >= CategoryHotels && c <= CategorySportsHalls) || c == CategoryAquarium || c == CategoryExhibitionHall ||
        c == CategoryGolfCourses || c == CategoryShrines || c == CategoryAttractions || c == CategoryParks ||
        c == CategorySchool || (c == CategoryCompanyBuildings && cell.subtype == kCompanyTowerSubtype);
    if (!decays || TimerAt(ctx, x, y) != 0) return;
    // A tall building whose timer has run out before it reached its stage goes without a draw.
    if (IsHighRiseCategory(c) && !StageReached(x, y, level)) {
        RemoveDevelopmentStructure(ctx, x, y, level);
        return;
    }
    const int f = DevelopmentTimerFactor(c, cell.subtype);
    // The chance of removal grows with the factor: f = 0 draws from 10 and removes on 9 alone (1
    // in 10), f = 1 draws from 20 and removes on 9 to 19 (11 in 20), and f = 10 removes on 101 of
    // 110.
    if (GameRandom() % ((5 * f + 5) * 2) >= 9) RemoveDevelopmentStructure(ctx, x, y, level);
}

// --- underground malls ---

namespace {

// Per direction byte r of a station's anchor cell.
constexpr int kAlongX[4] = {0, 0, 0, 1}; // A: the step that the station's type moves
constexpr int kAlongY[4] = {0, 0, 1, 0};
constexpr int kEntranceX[4] = {-3, 1, -2, -6};
constexpr int kEntranceY[4] = {1, -2, -6, -3};
constexpr int kLaneX[4] = {0, 1, 0, -1}; // the lanes run this way
constexpr int kLaneY[4] = {1, 0, -1, 0};
constexpr int kBesideX[4] = {1, 0, -1, 0}; // lane B beside lane A
constexpr int kBesideY[4] = {0, -1, 0, 1};

constexpr int kMallLaneLength = 8;
constexpr int kMallPieceA = 0;
constexpr int kMallPieceB = 1;
// What a step needs and what a piece on both lanes costs; a piece on one
// lane costs half.
int MallStepCost() { return 20 * GetDevelopmentRule(CategoryUndergroundMall, kMallPieceA).cost; }

// Falls back to direction 0 when the anchor is off the map or its level is out of range; the mask
// keeps the result a valid index for the tables above.
int StationDirection(const StationRecord& station) {
    const CWorldGrid* grid = Grid();
    if (!grid || !OnMap(station.AnchorX, station.AnchorY) || !OnLevels(station.AnchorLevel)) return 0;
    return grid->CellAt(station.AnchorLevel, station.AnchorX, station.AnchorY)->direction & 3;
}

bool IsMallPiece(const CellRecord& cell) {
    return cell.category == CategoryUndergroundMall && (cell.subtype == kMallPieceA || cell.subtype == kMallPieceB);
}

// A lane end where a piece may go: under higher ground, free for the piece.
bool MallPieceFits(CWorldGrid& grid, int subtype, int direction, int x, int y, int level) {
    return GroundLevelAt(x, y) > level &&
        CBuildTool::CheckPlacement(grid, CategoryUndergroundMall, subtype, direction, x, y, level, 5) == kPlacementFree;
}

} // namespace

// The entrance moves with the number of lines, but only for directions 2 (along y) and 3 (along
// x). With two lines, direction 3 and the anchor at (50, 40) it is (50 + 3 - 6, 40 - 3) = (47,
// 37). x and y are written even when the result is 0.
int GetMallEntrance(const StationRecord& station, int& x, int& y) {
    const int r = StationDirection(station);
    x = station.AnchorX + kAlongX[r] * (5 - station.LineCount) + kEntranceX[r];
    y = station.AnchorY + kAlongY[r] * (5 - station.LineCount) + kEntranceY[r];
    return OnMap(x, y) ? 1 : 0;
}

// Counts pieces of either lane type without a gap, from (x, y) in the given step; the first other
// cell or the map's edge ends it.
int CountMallCorridor(int x, int y, int level, int stepX, int stepY) {
    const CWorldGrid* grid = Grid();
    if (!grid || !OnLevels(level)) return 0;
    int n = 0;
    while (OnMap(x, y) && IsMallPiece(*grid->CellAt(level, x, y))) {
        ++n;
        x += stepX;
        y += stepY;
    }
    return n;
}

// Adds at most one piece per lane in a call. The full step price must be in stock even when only
// the shorter lane is extended, which costs half.
void StepUndergroundMall(DevelopmentRuleContext& ctx) {
    CWorldGrid* grid = Grid();
    if (!grid || !ctx.station || PassengerStock(ctx) < MallStepCost()) return;
    const StationRecord& station = *ctx.station;
    const int level = station.AnchorLevel;
    int ex = 0, ey = 0;
    if (!OnLevels(level) || !GetMallEntrance(station, ex, ey)) return;
    const int r = StationDirection(station);
    const int sx = kLaneX[r], sy = kLaneY[r];

    struct Lane {
        int subtype;
        int direction;
        int length;
        int endX;
        int endY;
    };
    Lane lanes[2] = {
        {kMallPieceA, (r + 1) & 3, 0, ex, ey}, {kMallPieceB, (r + 3) & 3, 0, ex + kBesideX[r], ey + kBesideY[r]}};
    for (Lane& lane : lanes) {
        lane.length = CountMallCorridor(lane.endX, lane.endY, level, sx, sy);
        // Moves the end to the first cell past the counted pieces, where the next one would go.
        lane.endX += sx * lane.length;
        lane.endY += sy * lane.length;
        if (!OnMap(lane.endX, lane.endY)) return;
    }
    if (lanes[0].length >= kMallLaneLength && lanes[1].length >= kMallLaneLength) return;

    // Uneven lanes are levelled first. The walk skips occupied cells and tries the first empty
    // one, then ends the step whether or not the piece fitted.
    if (lanes[0].length != lanes[1].length) {
        Lane& shorter = lanes[0].length < lanes[1].length ? lanes[0] : lanes[1];
        const int longer = std::max(lanes[0].length, lanes[1].length);
        for (int j = 0;; ++j) {
            const int cx = shorter.endX + sx * j, cy = shorter.endY + sy * j;
            if (!OnMap(cx, cy)) return;
            // No empty cell was left before the longer lane's end, so the lanes count as level and
            // both are extended from here. With lengths 3 and 5 this is reached at j = 2.
            if (shorter.length + j == longer) {
                shorter.endX = cx;
                shorter.endY = cy;
                break;
            }
            if (grid->CellAt(level, cx, cy)->category != CategoryEmpty) continue;
            if (MallPieceFits(*grid, shorter.subtype, shorter.direction, cx, cy, level) &&
                PlaceDevelopmentStructure(
                    ctx, CategoryUndergroundMall, shorter.subtype, shorter.direction, level, cx, cy))
                SpendPassengers(ctx, MallStepCost() / 2);
            return;
        }
    }

    // Both ends are tested before either is written, so a blocked lane B does not leave a lone
    // piece in lane A.
    for (const Lane& lane : lanes) {
        if (!MallPieceFits(*grid, lane.subtype, lane.direction, lane.endX, lane.endY, level) ||
            grid->CellAt(level, lane.endX, lane.endY)->category != CategoryEmpty)
            return;
    }
    // If lane A's piece is refused, the step ends before lane B is written or passengers are
    // spent.
    if (!PlaceDevelopmentStructure(
            ctx, CategoryUndergroundMall, lanes[0].subtype, lanes[0].direction, level, lanes[0].endX, lanes[0].endY))
        return;
    (void)grid->PutObject(
        CategoryUndergroundMall, lanes[1].subtype, lanes[1].direction, lanes[1].endX, lanes[1].endY, level, 0, 0);
    SpendPassengers(ctx, MallStepCost());
}

// --- station exits ---

int FindStationExits(const StationRecord& station, std::array<StationExit, kMaxStationExits>& out) {
    // Collects up to kMaxStationExits points and returns their number; other kinds of station have
    // none. Only the first n entries of out are written.
    if (station.Kind != kStationAtGround && station.Kind != kStationElevated) return 0;
    static constexpr int kPartnerX[4] = {0, -1, 0, 1};
    static constexpr int kPartnerY[4] = {-1, 0, 1, 0};
    static constexpr int kBaseX[4][3] = {{0, -4, 1}, {1, 1, -2}, {-4, 0, -6}, {-6, -6, -1}};
    static constexpr int kBaseY[4][3] = {{1, 1, -2}, {-4, 0, -6}, {-6, -6, -2}, {0, -4, 1}};
    const int ax = station.AnchorX, ay = station.AnchorY;
    const int r = StationDirection(station);
    const int t = station.LineCount;
    // The same shift by line count as in GetMallEntrance.
    const int c = 5 - t;
    // Depends on the anchor alone, so all shifted points of a station share one y offset, from -3
    // to 1. An anchor at (10, 7) gives (2 + 7) % 5 = 4, which is an offset of +1.
    const int j = ((ax % 4) + ay) % 5;
    int n = 0;
    const auto add = [&](int x, int y) {
        if (n < kMaxStationExits && OnMap(x, y)) {
            const int ground = GroundLevelAt(x, y);
            // Points whose ground lies outside levels 2 to 11 are dropped without a replacement,
            // so a station can end up with fewer exits or none.
            if (ground >= 2 && ground <= 11) out[std::size_t(n++)] = {x, y};
        }
    };
    const auto jitter = [&](int qx, int qy) { add(qx + ChaoticHash(std::uint32_t(qy * 256 + qx), 5) - 3, qy + j - 3); };
    // A ground station offers up to three points from one base: the exact one, a shifted one and a
    // shifted one across the tracks. An elevated station offers up to six, two shifted points for
    // each of three bases.
    const int bases = station.Kind == kStationAtGround ? 1 : 3;
    for (int k = 0; k < bases; ++k) {
        const int qx = ax + kAlongX[r] * c + kBaseX[r][k];
        const int qy = ay + kAlongY[r] * c + kBaseY[r][k];
        if (station.Kind == kStationAtGround) add(qx, qy);
        jitter(qx, qy);
        // The partner point lies t + 2 cells away, so it moves out as the station gets more lines:
        // 4 cells for two lines.
        jitter(qx + kPartnerX[r] * (t + 2), qy + kPartnerY[r] * (t + 2));
    }
    return n;
}
