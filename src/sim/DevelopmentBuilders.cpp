// The 23 structure builders of the development rules. Each follows one
// procedure: choose a subtype and a start direction, test the grade of the
// place, the station's passenger stock and the district's shares, test its
// own conditions, find a site and a direction, place the structure and spend
// the passengers; the table of each category varies it.
#include "core/Random.h"
#include "sim/DevelopmentRules.h"
#include "sim/DevelopmentRulesInternal.h"

#include <algorithm>

using namespace devrules;

namespace {

using Ctx = DevelopmentRuleContext;
using Test = DevelopmentCellTest;

// Takes the remainder of one GameRandom value by n, so n must not be 0. The result also serves as
// an index into the small subtype arrays below, so n has to match their length.
int Draw(int n) { return GameRandom() % n; }

// The start direction: a draw, or the land variation of the attempt's cell.
int RandomStart() { return Draw(4); }
// Uses up no random value, unlike RandomStart: as long as the attempt's variation stays the same,
// so does the start direction.
int VariationStart(const Ctx& ctx) { return ctx.attempt->variation % 4; }

// Reads the position from the attempt and not from parameters, so BuildCompanyTower has to move
// the attempt to a new point before it calls this.
bool GradeAllows(const Ctx& ctx, int category, int subtype) {
    return PassesGrade(ctx, GetDevelopmentRule(category, subtype).grade, ctx.attempt->x, ctx.attempt->y);
}
// A stock exactly equal to the need passes.
bool StockCovers(const Ctx& ctx, int category, int subtype) {
    return PassengerStock(ctx) >= PassengerNeed(category, subtype);
}
// The grade, stock and share tests of the common procedure.
bool CommonTests(const Ctx& ctx, int category, int subtype) {
    return GradeAllows(ctx, category, subtype) && StockCovers(ctx, category, subtype) &&
        IsShareAllowed(ctx, category, subtype);
}

// Finds a direction at the attempt's cell, places the structure and spends
// the passengers of (category, costSubtype).
int PlaceAtAttempt(Ctx& ctx, int category, int subtype, int start, int costSubtype) {
    const DevelopmentAttempt& a = *ctx.attempt;
    // A negative direction means that no direction fits. The start only says where the search
    // begins.
    const int direction = FindSiteDirection(ctx, category, subtype, start, a.x, a.y, CanDevelopOverCell);
    if (direction < 0 || !PlaceDevelopmentStructure(ctx, category, subtype, direction, a.level, a.x, a.y)) return 0;
    // Runs after the placement has succeeded, so a failed attempt costs no passengers. The cost
    // subtype is separate because BuildFields and BuildTall may place another subtype than the one
    // they tested and pay for.
    SpendPassengers(ctx, PassengerNeed(category, costSubtype));
    return 1;
}

// kNoPosition lets BuildSportsHall go on to the attempt's own cell, while kRefused ends its
// attempt. kRefused can arise only when roadNeeded is set.
enum class Extension { kPlaced, kNoPosition, kRefused };

// Places a copy of the structure anchored at (fx, fy) beside it: the four
// positions one footprint away, from a random one on. With roadNeeded, a
// position whose site passes must also have road access, else the
// extension is refused.
Extension Extend(Ctx& ctx, int fx, int fy, bool unitFootprint, bool roadNeeded) {
    CWorldGrid* grid = Grid();
    if (!grid || !OnMap(fx, fy)) return Extension::kNoPosition;
    const CellRecord& found = GroundCell(*grid, fx, fy);
    // Category, subtype and direction come from the structure that was found, so the copy matches
    // its neighbour even if the builder drew a different subtype.
    const int category = found.category, subtype = found.subtype, direction = found.direction & 3;
    Footprint fp = TypeFootprint(category, subtype, direction);
    // Makes the step to the next position one cell in both axes; BuildFields asks for this.
    if (unitFootprint) fp.width = fp.depth = 1;
    // With a footprint 2 wide and 3 deep at (10, 20), the positions are (12, 20), (10, 23), (8,
    // 20) and (10, 17). A start of 2 tries them in the order (8, 20), (10, 17), (12, 20), (10,
    // 23).
    const int px[4] = {fx + fp.width, fx, fx - fp.width, fx};
    const int py[4] = {fy, fy + fp.depth, fy, fy - fp.depth};
    const int start = Draw(4);
    for (int k = 0; k < 4; ++k) {
        const int i = (start + k) % 4;
        // The site test gives the level to build on, or a negative value when the position is
        // unfit. Each position has its own level, which need not be that of the structure found.
        const int level = CheckSiteAt(ctx, category, subtype, direction, px[i], py[i], CanDevelopOverCell);
        if (level < 0) continue;
        // Ends the whole search: the positions still to come are not tried, even if one of them
        // has a road.
        if (roadNeeded && !HasRoadAccess(px[i], py[i], fp.width, fp.depth)) return Extension::kRefused;
        // A failed placement moves on to the next position, just like a failed site test.
        if (PlaceDevelopmentStructure(ctx, category, subtype, direction, level, px[i], py[i]))
            return Extension::kPlaced;
    }
    return Extension::kNoPosition;
}

// An extension of the nearest like structure within the radius, spending the
// passengers of (category, costSubtype) when placed.
Extension ExtendNearest(
    Ctx& ctx, int radius, int category, int subtype, int costCategory, int costSubtype, bool unit, bool roadNeeded) {
    const DevelopmentAttempt& a = *ctx.attempt;
    int fx = 0, fy = 0;
    // The found cell goes into fx and fy, and Extend reads the type to copy from there. With a
    // subtype of -1, as BuildCondominiums passes, the copy can differ from costSubtype, which
    // still sets the price.
    if (!FindBestCellInBrush(radius, a.x, a.y, category, subtype, fx, fy)) return Extension::kNoPosition;
    const Extension e = Extend(ctx, fx, fy, unit, roadNeeded);
    if (e == Extension::kPlaced) SpendPassengers(ctx, PassengerNeed(costCategory, costSubtype));
    return e;
}

// Tests a range of category values, so it relies on the order of the constants from CategoryTrees
// to CategoryForest.
bool IsTreeCategory(int category) { return category >= CategoryTrees && category <= CategoryForest; }

// A plain builder: subtype and start given, then the common procedure with
// the builder's own condition.
template<typename Condition>
int Plain(Ctx& ctx, int category, int subtype, int start, Condition&& ownCondition) {
    // The builder's own condition is evaluated last, after the common tests have passed. The
    // caller has already drawn subtype and start, so those random values are used up even when a
    // test fails.
    if (!CommonTests(ctx, category, subtype) || !ownCondition()) return 0;
    return PlaceAtAttempt(ctx, category, subtype, start, subtype);
}
int Plain(Ctx& ctx, int category, int subtype, int start) {
    return Plain(ctx, category, subtype, start, [] { return true; });
}

int BuildFields(Ctx& ctx) {
    DevelopmentAttempt& a = *ctx.attempt;
    // Fields and the trees that replace them belong to places with a score of 5 or less, which is
    // band 0 of ScoreBand.
    if (a.score > 5) return 0;
    CWorldGrid* grid = Grid();
    if (a.variation == 0) {
        // Trees instead: no grade, cost or share test and nothing spent.
        int category = CategoryTrees, subtype = 0;
        // Half of the draws give woods of subtype 0 to 3, the others trees of subtype 0 to 5.
        if (GameRandom() % 2 == 0) {
            category = CategoryWoods;
            subtype = Draw(4);
        } else {
            subtype = Draw(6);
        }
        const int start = RandomStart();
        if (a.cell->category != CategoryEmpty) return 0;
        const int direction = FindSiteDirection(ctx, category, subtype, start, a.x, a.y, CanDevelopOverCell);
        return direction >= 0 && PlaceDevelopmentStructure(ctx, category, subtype, direction, a.level, a.x, a.y);
    }
    // Subtype 3 is left out here, and the neighbour test below skips it too, so a field of subtype
    // 3 is not passed on by borrowing.
    static constexpr int kFieldSubtypes[4] = {0, 1, 2, 4};
    const int drawn = kFieldSubtypes[Draw(4)];
    int start = RandomStart();
    // The drawn subtype is tested here and paid for at the end, even if a neighbour's subtype
    // replaces it below.
    if (!GradeAllows(ctx, CategoryFields, drawn) || !StockCovers(ctx, CategoryFields, drawn)) return 0;
    // A neighbouring field lends its subtype and direction.
    int subtype = drawn;
    static constexpr int kNx[4] = {0, 1, 0, -1};
    static constexpr int kNy[4] = {-1, 0, 1, 0};
    for (int k = 0; k < 4; ++k) {
        // The variation chooses the side to look at first: a variation of 5 checks the indices 1,
        // 2, 3, 0, that is x + 1, y + 1, x - 1, y - 1. The first suitable field wins.
        const int i = (a.variation % 4 + k) % 4;
        const int nx = a.x + kNx[i], ny = a.y + kNy[i];
        if (!OnMap(nx, ny)) continue;
        const CellRecord& n = GroundCell(*grid, nx, ny);
        if (n.category == CategoryFields && n.subtype != 3 && n.subtype <= 4) {
            subtype = n.subtype;
            start = n.direction & 3;
            break;
        }
    }
    if (GameRandom() % 2 == 1) {
        int fx = 0, fy = 0;
        if (FindBestCellInBrush(3, a.x, a.y, CategoryFields, -1, fx, fy)) {
            // Once a field has been found within radius 3, a failed extension ends the attempt
            // without trying its own cell. The copy takes the type and direction of the field
            // found, not those borrowed above.
            if (Extend(ctx, fx, fy, true, false) != Extension::kPlaced) return 0;
            SpendPassengers(ctx, PassengerNeed(CategoryFields, drawn));
            return 1;
        }
    }
    // Only building on the attempt's own cell needs it to be empty; the extension above does not
    // look at it.
    if (a.cell->category != CategoryEmpty) return 0;
    return PlaceAtAttempt(ctx, CategoryFields, subtype, start, drawn);
}

int BuildHouses(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    // Repeated entries are weights: subtypes 0 and 3 come up three times in nine, subtype 1 twice
    // and subtype 2 once.
    static constexpr int kSubtypes[9] = {0, 0, 0, 3, 3, 3, 1, 1, 2};
    const int subtype = kSubtypes[Draw(9)];
    const int start = RandomStart();
    return Plain(ctx, CategoryHouses, subtype, start, [&] {
        const int q = a.cellValue / 3;
        // True for cell values below 36. Such a place may hold trees but is limited in houses when
        // its density is under 60; from 36 on, a cell with trees is refused instead.
        if (q < 12) {
            if (GridValue(ctx.density, a.x, a.y) < 60) {
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (OnMap(a.x + dx, a.y + dy))
                            n += GroundCell(*Grid(), a.x + dx, a.y + dy).category == CategoryHouses;
                // Counts the 3 x 3 block, centre included, and lets cheap land carry fewer houses.
                // A cell value of 30 gives q = 10; with a variation of 4, six house cells pass and
                // seven fail.
                if (a.variation + n > q) return false;
            }
        } else if (IsTreeCategory(a.cell->category)) {
            return false;
        }
        return SumPredicateInBrush(1, a.x, a.y, Test::BigBuildingWeight()) < 2;
    });
}

int BuildVillas(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int subtype = Draw(2);
    const int start = RandomStart();
    return Plain(ctx, CategoryVillas, subtype, start,
        [&] { return SumPredicateInBrush(1, a.x, a.y, Test::BigBuildingWeight()) < 2; });
}

int BuildCondominiums(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int b = Draw(3);
    const int start = VariationStart(ctx);
    // At least 9 must be counted within radius 2, so condominiums follow an existing group of
    // houses.
    if (SumPredicateInBrush(2, a.x, a.y, Test::Category(CategoryHouses)) <= 8) return 0;
    if (!CommonTests(ctx, CategoryCondominiums, b)) return 0;
    // Every result but kPlaced falls through to the attempt's own cell.
    if (ExtendNearest(ctx, 4, CategoryCondominiums, -1, CategoryCondominiums, b, false, false) == Extension::kPlaced)
        return 1;
    return PlaceAtAttempt(ctx, CategoryCondominiums, b, start, b);
}

// Builders 19 and 20: tested and paid as subtype b, built up to two steps
// higher by the score.
int BuildTall(Ctx& ctx, int category, int scoreOffset) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int b = Draw(4);
    // The division truncates toward zero, so sums from -99 to 99 add nothing. With a score of 230
    // and an offset of 150, draws below 20 add 0 and the others 1. A low score gives a negative
    // step: score 0, offset 200 and draw 0 give -2, which lowers b.
    const int subtype = b + std::min(2, (Draw(100) - scoreOffset + a.score) / 100);
    const int start = VariationStart(ctx);
    // A negative step can push the subtype below 0, which ends the attempt.
    if (subtype < 0 || !CommonTests(ctx, category, b)) return 0;
    return PlaceAtAttempt(ctx, category, subtype, start, b);
}

int BuildConvenienceStore(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    static constexpr int kSubtypes[5] = {0, 0, 0, 1, 1};
    const int subtype = kSubtypes[a.variation % 5];
    const int start = RandomStart();
    return Plain(ctx, CategoryConvenienceStores, subtype, start, [&] {
        // The variation raises the land value needed: with a variation of 3 the cell value must be
        // at least 11, since 11 - 6 = 5.
        return SumPredicateInBrush(4, a.x, a.y, Test::Category(CategoryConvenienceStores)) < 2 &&
            a.cellValue - 2 * a.variation > 4;
    });
}

int BuildRestaurant(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int start = RandomStart();
    return Plain(ctx, CategoryFamilyRestaurant, 0, start,
        [&] { return SumPredicateInBrush(4, a.x, a.y, Test::Category(CategoryFamilyRestaurant)) < 2; });
}

int BuildDepartmentStore(Ctx& ctx) {
    static constexpr int kLargeStore = 2;
    static constexpr int kOtherStores[4] = {0, 1, 3, 4};
    int subtype = 0;
    if (ctx.mode == 0) {
        subtype = 4;
    } else if (ctx.mode == 2) {
        subtype = Draw(4);
        // A score of 230 is the first one in the top band. In this mode a draw of the large store
        // below it gives up the attempt instead of drawing again.
        if (subtype == kLargeStore && ctx.attempt->score < 230) return 0;
    } else {
        subtype = kOtherStores[Draw(4)];
    }
    return Plain(ctx, CategoryDepartmentStores, subtype, RandomStart());
}

int BuildSportsHall(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    static constexpr int kSmallHall = 1;
    const int b = Draw(3);
    const int start = RandomStart();
    if (!IsShareAllowed(ctx, CategorySportsHalls, b)) return 0;
    // The small hall first tries to join another one, and that path has no grade test. If there is
    // no position beside one, it continues below and must pass the grade at its own cell.
    if (b == kSmallHall) {
        if (!StockCovers(ctx, CategorySportsHalls, b) ||
            SumPredicateInBrush(8, a.x, a.y, Test::Type(CategorySportsHalls, kSmallHall)) >= 4)
            return 0;
        const Extension e = ExtendNearest(ctx, 4, CategorySportsHalls, kSmallHall, CategorySportsHalls, b, false, true);
        if (e == Extension::kPlaced) return 1;
        if (e == Extension::kRefused) return 0;
    }
    if (!GradeAllows(ctx, CategorySportsHalls, b) || !StockCovers(ctx, CategorySportsHalls, b)) return 0;
    return PlaceAtAttempt(ctx, CategorySportsHalls, b, start, b);
}

int BuildExhibitionHall(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int start = VariationStart(ctx);
    if (!CommonTests(ctx, CategoryExhibitionHall, 0) ||
        SumPredicateInBrush(6, a.x, a.y, Test::Category(CategoryExhibitionHall)) >= 3)
        return 0;
    int fx = 0, fy = 0;
    if (FindBestCellInBrush(5, a.x, a.y, CategoryExhibitionHall, 0, fx, fy)) {
        // A hall within radius 5 has to be extended with road access, or nothing is built; the
        // attempt's own cell serves only when no hall was found.
        if (Extend(ctx, fx, fy, false, true) != Extension::kPlaced) return 0;
        SpendPassengers(ctx, PassengerNeed(CategoryExhibitionHall, 0));
        return 1;
    }
    return PlaceAtAttempt(ctx, CategoryExhibitionHall, 0, start, 0);
}

int BuildGolfCourse(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int subtype = Draw(2);
    return Plain(ctx, CategoryGolfCourses, subtype, VariationStart(ctx),
        [&] { return SumPredicateInBrush(8, a.x, a.y, Test::Category(CategoryGolfCourses)) == 0; });
}

int BuildShrine(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int subtype = Draw(3);
    return Plain(ctx, CategoryShrines, subtype, VariationStart(ctx), [&] {
        // With a variation of 2 the cell value must be at least 30, since 30 - 4 - 25 = 1.
        return SumPredicateInBrush(6, a.x, a.y, Test::Category(CategoryShrines)) == 0 &&
            a.cellValue - 2 * a.variation - 25 > 0;
    });
}

int BuildAttraction(Ctx& ctx) {
    static constexpr int kOtherAttractions[4] = {0, 2, 3, 4};
    // Subtype 1 is reserved for mode 0. A random value is drawn only in modes other than 0 and 5.
    const int subtype = ctx.mode == 0 ? 1 : ctx.mode == 5 ? 4 : kOtherAttractions[Draw(4)];
    return Plain(ctx, CategoryAttractions, subtype, VariationStart(ctx));
}

int BuildPark(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    // The random value is drawn only when the score is above 80, because the test stops at the
    // first false part.
    const int subtype = a.score > 80 && GameRandom() % 2 == 1 ? 1 : 0;
    return Plain(ctx, CategoryParks, subtype, VariationStart(ctx),
        [&] { return a.cellValue < 800 && SumPredicateInBrush(5, a.x, a.y, Test::Category(CategoryParks)) == 0; });
}

int BuildSchool(Ctx& ctx) {
    const DevelopmentAttempt& a = *ctx.attempt;
    const int start = VariationStart(ctx);
    // Tests stock and share directly instead of through CommonTests, so the grade plays no part
    // for a school.
    if (!StockCovers(ctx, CategorySchool, 0) || !IsShareAllowed(ctx, CategorySchool, 0)) return 0;
    if (a.cellValue >= 300 || SumPredicateInBrush(10, a.x, a.y, Test::Category(CategorySchool)) != 0) return 0;
    return PlaceAtAttempt(ctx, CategorySchool, 0, start, 0);
}

// The company tower goes 10 to 20 cells beyond the attempt's cell in both
// axes, at the first of up to four drawn points that is close enough to the
// station and passes the grade test.
int BuildCompanyTower(Ctx& ctx) {
    static constexpr int kTower = 4;
    DevelopmentAttempt& a = *ctx.attempt;
    CWorldGrid* grid = Grid();
    if (!StockCovers(ctx, CategoryCompanyBuildings, kTower) || !IsShareAllowed(ctx, CategoryCompanyBuildings, kTower))
        return 0;
    // Keeps the original cell, because the loop overwrites the attempt; otherwise each new point
    // would be measured from the one before.
    const int x0 = a.x, y0 = a.y;
    for (int i = 0; i < 4; ++i) {
        // Draw(11) gives 0 to 10, so the offset runs from 20 down to 10. A point off the map uses
        // up one of the four tries.
        const int px = x0 + 20 - Draw(11);
        const int py = y0 + 20 - Draw(11);
        if (!OnMap(px, py)) continue;
        // Moves the attempt with all its values, since the grade test, the extension and the
        // placement read them from there. The move remains after the return, also when nothing was
        // built.
        a.x = px;
        a.y = py;
        a.level = GroundLevelAt(px, py);
        a.cell = grid->CellAt(a.level, px, py);
        a.cellValue = ctx.Host().TileValue(px, py);
        a.closeness = ctx.Host().TileCloseness(px, py);
        if (a.closeness <= 9 || !GradeAllows(ctx, CategoryCompanyBuildings, kTower)) continue;
        if (ExtendNearest(ctx, 4, CategoryCompanyBuildings, kTower, CategoryCompanyBuildings, kTower, false, false) ==
            Extension::kPlaced)
            return 1;
        // The first point that passes decides the result, even if the placement fails there. The
        // variation is read anew because the attempt still holds that of the original cell.
        return PlaceAtAttempt(ctx, CategoryCompanyBuildings, kTower, VariationAt(px, py) % 4, kTower);
    }
    return 0;
}

} // namespace

int RunDevelopmentBuilder(DevelopmentRuleContext& ctx, int category) {
    DevelopmentAttempt* a = ctx.attempt;
    if (!a || !Grid() || !OnMap(a->x, a->y) || !OnLevels(a->level)) return 0;
    // BuildFields and BuildHouses read the cell without a null check, so it is filled in before
    // the switch.
    if (!a->cell) a->cell = Grid()->CellAt(a->level, a->x, a->y);
    switch (category) {
    case CategoryFields: return BuildFields(ctx);
    case CategoryHouses: return BuildHouses(ctx);
    case CategoryVillas: return BuildVillas(ctx);
    case CategoryCondominiums: return BuildCondominiums(ctx);
    case CategoryGuesthouses: return Plain(ctx, CategoryGuesthouses, Draw(2), VariationStart(ctx));
    case CategoryHotels: return Plain(ctx, CategoryHotels, Draw(4), VariationStart(ctx));
    case CategoryHotSpringInns: return Plain(ctx, CategoryHotSpringInns, Draw(2), VariationStart(ctx));
    case CategoryLowRiseBuildings: {
        // Drawn in a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, so two draws within the call could swap their values.
        const int subtype = Draw(8);
        return Plain(ctx, CategoryLowRiseBuildings, subtype, RandomStart());
    }
    case CategoryMidRiseBuildings: return Plain(ctx, CategoryMidRiseBuildings, Draw(4), VariationStart(ctx));
    case CategoryHighRiseBuildings: return BuildTall(ctx, CategoryHighRiseBuildings, 150);
    // The larger offset means that a skyscraper needs 50 more points of score than a high-rise for
    // the same step.
    case CategorySkyscrapers: return BuildTall(ctx, CategorySkyscrapers, 200);
    case CategoryConvenienceStores: return BuildConvenienceStore(ctx);
    case CategoryFamilyRestaurant: return BuildRestaurant(ctx);
    case CategoryDepartmentStores: return BuildDepartmentStore(ctx);
    case CategorySportsHalls: return BuildSportsHall(ctx);
    case CategoryAquarium: return Plain(ctx, CategoryAquarium, 0, VariationStart(ctx));
    case CategoryExhibitionHall: return BuildExhibitionHall(ctx);
    case CategoryGolfCourses: return BuildGolfCourse(ctx);
    case CategoryShrines: return BuildShrine(ctx);
    case CategoryAttractions: return BuildAttraction(ctx);
    case CategoryParks: return BuildPark(ctx);
    case CategorySchool: return BuildSchool(ctx);
    case CategoryCompanyBuildings: return BuildCompanyTower(ctx);
    default: return 0;
    }
}
