// The development rules on small fixtures of a flat map: the searches, the
// place tests, placing and removing, the dispatcher, a builder, decay, the
// underground mall and the station exits.
#include "world/GridRulesSupport.h"

#include "core/Random.h"
#include "sim/DevelopmentRules.h"
#include "transport/StationList.h"
#include "world/BuildJob.h"
#include "world/ConstructionMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Gives the same timer target, value and closeness for any cell, and records the remaining calls.
// InitTileTimer and GrowRoadAt only note their arguments: no timer is written and no road appears,
// so tests look at the lists and not at the map for these effects.
class FakeDevelopmentHost final : public DevelopmentRuleHost {
public:
    int TimerTarget(int, int, int, int) override { return timerTarget; }
    void InitTileTimer(int category, int subtype, int x, int y) override {
        timerInits.push_back({category, subtype, x, y});
    }
    int TileValue(int, int) override { return tileValue; }
    int TileCloseness(int, int) override { return closeness; }
    void GrowRoadAt(int level, int x, int y) override { roadGrowth.push_back({level, x, y}); }
    void RedrawMinimapRect(int x, int y, int w, int h) override { minimapRects.push_back({x, y, w, h}); }

    int timerTarget = 0;
    int tileValue = 0;
    int closeness = 0;
    std::vector<std::array<int, 4>> timerInits;
    std::vector<std::array<int, 3>> roadGrowth;
    std::vector<std::array<int, 4>> minimapRects;
};

// Builds one development attempt at (100, 100) on flat land. The context refers to members of the
// fixture, so a test steers the rules by changing stock_, attempt_, the host's answers or the
// arrays behind Timer and Density, and reads the results in the same places. Those vectors must
// keep their size while the context refers to them.
class DevelopmentRulesTest : public kvtest::GridRulesMap {
protected:
    static constexpr int kGround = 2; // the flat land's ground level
    static constexpr int kX = 100;
    static constexpr int kY = 100;

    void SetUp() override {
        // Has to run first, because Choose at the end reads the grid and the land that the base
        // fixture provides.
        GridRulesMap::SetUp();
        SeedRandom(1234u);
        ctx_.host = &host_;
        ctx_.passengerStock = &stock_;
        // Equal shares for the seven classes, about 14.3 percent each. Tests that must not be
        // stopped by the share check set them to 0.
        ctx_.classShares.fill(1.0f / 7.0f);
        // Target percentages by class index. The share test relies on class 1 having 0, class 4
        // having 5 and class 6 having 15.
        ctx_.templateTargets = {35, 0, 15, 15, 5, 10, 15};
        ctx_.attempt = &attempt_;
        ctx_.density = density_;
        ctx_.roadInfluence = roadInfluence_;
        ctx_.timers = timers_;
        ctx_.centreX = kX;
        ctx_.centreY = kY;
        Choose(kX, kY);
    }
    void TearDown() override {
        // Some tests point this at a construction map on their own stack, which is gone by now.
        // Clearing it keeps the next test from reading it.
        SingletonTable.constructionMap = nullptr;
        GridRulesMap::TearDown();
    }

    // The attempt's chosen cell at the ground level.
    void Choose(int x, int y) {
        attempt_.x = x;
        attempt_.y = y;
        attempt_.level = kGround;
        // A pointer into the grid, which has to match x, y and level. Moving an attempt to another
        // cell therefore goes through Choose and not through the coordinates alone.
        attempt_.cell = grid_->CellAt(kGround, x, y);
        attempt_.variation = Variation(x, y);
    }
    int Variation(int x, int y) const { return land_->Cell(x, y).Variation(); }
    // Row-major index into 256 x 256 entries, without a range check: (100, 100) is entry 25700.
    // Returning a reference lets tests both set and read the timer.
    std::uint16_t& Timer(int x, int y) { return timers_[std::size_t(y) * 256 + std::size_t(x)]; }
    std::int32_t& Density(int x, int y) { return density_[std::size_t(y) * 256 + std::size_t(x)]; }
    // Roads along x from x0 to x1 at row y.
    void RoadRow(int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x) Road(x, y);
    }

    FakeDevelopmentHost host_;
    std::int32_t stock_ = 0;
    DevelopmentAttempt attempt_;
    std::vector<std::int32_t> density_ = std::vector<std::int32_t>(65536, 0);
    std::vector<std::int32_t> roadInfluence_ = std::vector<std::int32_t>(65536, 0);
    std::vector<std::uint16_t> timers_ = std::vector<std::uint16_t>(65536, 0);
    DevelopmentRuleContext ctx_;
};

// --- searches ---

TEST_F(DevelopmentRulesTest, SearchOfRadiusOneIsThePlusOfTheSmallestBrush) {
    // A 3 x 3 block of roads tells the brush shapes apart. Radius 1 leaves out the four corners
    // and counts 5, radius 2 reaches all 9, and radius 0 sees just the centre.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) Road(kX + dx, kY + dy);
    EXPECT_EQ(SumPredicateInBrush(1, kX, kY, DevelopmentCellTest::Road()), 5);
    EXPECT_EQ(SumPredicateInBrush(2, kX, kY, DevelopmentCellTest::Road()), 9);
    EXPECT_EQ(SumPredicateInBrush(0, kX, kY, DevelopmentCellTest::Road()), 1);
    EXPECT_EQ(SumPredicateInBrush(-3, kX + 5, kY, DevelopmentCellTest::Road()), 0);
    // Clipped at the map's corner: the cell and its two neighbours on the map.
    Road(0, 0);
    Road(1, 0);
    Road(0, 1);
    EXPECT_EQ(SumPredicateInBrush(1, 0, 0, DevelopmentCellTest::Road()), 3);
}

// Evaluates single records without a map. A continuation cell weighs 0, so a large building counts
// once through its main cell and not again for the rest of its footprint.
TEST_F(DevelopmentRulesTest, CellTestsCountRawCells) {
    struct Case {
        int category, subtype;
        DevelopmentCellTest test;
        int value;
    };
    const Case cases[] = {
        {CategoryRoad, 1, DevelopmentCellTest::JunctionRoad(), 0},
        {CategoryRoad, 2, DevelopmentCellTest::JunctionRoad(), 1},
        {CategoryRoad, 3, DevelopmentCellTest::JunctionRoad(), 1},
        {CategoryHouses, 0, DevelopmentCellTest::Building(), 1},
        {CategoryCompanyBuildings, 0, DevelopmentCellTest::Building(), 1},
        {CategoryUnderConstruction, 0, DevelopmentCellTest::Building(), 0},
        {CategorySportsHalls, 1, DevelopmentCellTest::Type(24, 1), 1},
        {CategorySportsHalls, 0, DevelopmentCellTest::Type(24, 1), 0},
        {CategoryLowRiseBuildings, 3, DevelopmentCellTest::BigBuildingWeight(), 1},
        {CategoryMidRiseBuildings, 0, DevelopmentCellTest::BigBuildingWeight(), 1},
        {CategorySkyscrapers, 0, DevelopmentCellTest::BigBuildingWeight(), 2},
        {CategoryCompanyBuildings, 4, DevelopmentCellTest::BigBuildingWeight(), 2},
        {CategoryCompanyBuildings, 3, DevelopmentCellTest::BigBuildingWeight(), 0},
        {CategoryContinuation, 0, DevelopmentCellTest::BigBuildingWeight(), 0},
    };
    for (const Case& c : cases) {
        CellRecord cell;
        cell.category = std::uint8_t(c.category);
        cell.subtype = std::uint8_t(c.subtype);
        EXPECT_EQ(c.test.Evaluate(cell), c.value) << c.category << "/" << c.subtype;
    }
}

TEST_F(DevelopmentRulesTest, BestCellIsTheHeaviestAndTheLaterOnEqualWeight) {
    int fx = -1, fy = -1;
    // A subtype of -1 accepts any subtype. With no field on the map the search returns 0.
    EXPECT_EQ(FindBestCellInBrush(3, kX, kY, CategoryFields, -1, fx, fy), 0);
    Put(CategoryFields, 2, kX - 3, kY, kGround);
    Put(CategoryFields, 1, kX + 1, kY + 1, kGround);
    // Both fields qualify, but the one a single diagonal step away outweighs the one three cells
    // west.
    ASSERT_EQ(FindBestCellInBrush(3, kX, kY, CategoryFields, -1, fx, fy), 1);
    EXPECT_EQ(fx, kX + 1);
    EXPECT_EQ(fy, kY + 1);
    // Asking for subtype 2 rules out the nearer field, which has subtype 1, so the search now
    // lands on the western one.
    EXPECT_EQ(FindBestCellInBrush(3, kX, kY, CategoryFields, 2, fx, fy), 1);
    EXPECT_EQ(fx, kX - 3);
    // Same weight above and below the centre: the later row wins.
    Put(CategoryFields, 0, kX, kY - 1, kGround);
    Put(CategoryFields, 0, kX, kY + 1, kGround);
    ASSERT_EQ(FindBestCellInBrush(3, kX, kY, CategoryFields, 0, fx, fy), 1);
    EXPECT_EQ(fy, kY + 1);
}

// --- place tests ---

TEST_F(DevelopmentRulesTest, RoadEndDirection) {
    // The expected value is the side of the single neighbouring road: 0 north, 1 west, 2 south, 3
    // east. A road without neighbours gives -2. Anything else gives -1: two or more neighbours, a
    // cell that is no road, or a cell on the map's border. That is why a lone road at x = 0 gives
    // -1 and not -2.
    struct Case {
        const char* name;
        std::vector<std::array<int, 2>> roads; // offsets from the centre
        int x, y;
        int expected;
    };
    const std::vector<Case> cases = {
        {"isolated", {{0, 0}}, kX, kY, -2},
        {"north", {{0, 0}, {0, -1}}, kX, kY, 0},
        {"west", {{0, 0}, {-1, 0}}, kX, kY, 1},
        {"south", {{0, 0}, {0, 1}}, kX, kY, 2},
        {"east", {{0, 0}, {1, 0}}, kX, kY, 3},
        {"diagonals are not looked at", {{0, 0}, {1, 1}, {-1, -1}}, kX, kY, -2},
        {"through road", {{0, 0}, {1, 0}, {-1, 0}}, kX, kY, -1},
        {"corner", {{0, 0}, {1, 0}, {0, 1}}, kX, kY, -1},
        {"not a road", {{1, 0}}, kX, kY, -1},
        {"at the map's edge", {{0, 0}}, 0, kY, -1},
        {"at the far edge", {{0, 0}}, kX, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        for (const auto& r : c.roads) Road(c.x + r[0], c.y + r[1]);
        EXPECT_EQ(RoadEndDirection(c.x, c.y), c.expected);
    }
    // A level crossing counts as road.
    grid_->EraseAll();
    Road(kX, kY);
    Put(CategoryTrack, kLevelCrossingRaised, kX, kY + 1, kGround);
    EXPECT_EQ(RoadEndDirection(kX, kY), 2);
}

TEST_F(DevelopmentRulesTest, RoadAccessProbesAreThroughRoads) {
    // Footprint 2 x 3 anchored at (kX, kY): probes (x, y+1), (x+1, y),
    // (x-1, y-3), (x-2, y-2).
    struct Case {
        int side, px, py;
    };
    const Case cases[] = {{0, kX, kY + 1}, {1, kX + 1, kY}, {2, kX - 1, kY - 3}, {3, kX - 2, kY - 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        grid_->EraseAll();
        EXPECT_EQ(HasRoadAccess(kX, kY, 2, 3), 0);
        // Three cells in a row give the probe a road on both sides, which makes it a through road.
        // The row must stay clear of the other three probes for the loop below to hold.
        RoadRow(c.px - 1, c.px + 1, c.py); // a straight road through the probe
        EXPECT_EQ(HasRoadOnSide(kX, kY, 2, 3, c.side), 1);
        EXPECT_EQ(HasRoadAccess(kX, kY, 2, 3), 1);
        for (int other = 0; other < 4; ++other) {
            if (other == c.side) continue;
            EXPECT_EQ(HasRoadOnSide(kX, kY, 2, 3, other), 0) << other;
        }
        // A dead end at the probe is no through road.
        grid_->EraseAll();
        // The row now starts at the probe itself, leaving it one neighbour, to the east.
        RoadRow(c.px, c.px + 1, c.py);
        EXPECT_EQ(HasRoadOnSide(kX, kY, 2, 3, c.side), 0);
    }
}

TEST_F(DevelopmentRulesTest, GradeBands) {
    // Grades 1 and 2 are judged with the variation of the map cell, so their expected results are
    // computed from it. From grade 3 on the variation stored in the attempt is used.
    const int r = Variation(kX, kY);
    struct Case {
        int grade, value, scratchVariation;
        bool passes;
    };
    // For grade 1 the square of the value must exceed 30 plus the square of the variation, and for
    // grade 2, 250 plus that square. Higher grades compare the difference: at grade 3, 20 - 1 = 19
    // passes and 20 - 2 = 18 does not. The cases for grades 4, 5 and 6 pin the last refused
    // difference at 23, 28 and 32. Grade 7 is refused even at 1000.
    const std::vector<Case> cases = {
        {0, 0, 15, true},
        {1, 5, 0, r * r < 25 - 30}, // v² must exceed 30
        {1, 6, 0, r * r < 36 - 30},
        {2, 16, 0, r * r < 256 - 250},
        {2, 40, 0, r * r < 1600 - 250},
        {3, 20, 1, true}, // v - r > 18
        {3, 20, 2, false},
        {4, 30, 6, true},
        {4, 30, 7, false},
        {5, 30, 1, true},
        {5, 30, 2, false},
        {6, 40, 7, true},
        {6, 40, 8, false},
        {7, 1000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grade " << c.grade << " v " << c.value);
        attempt_.cellValue = c.value;
        // The attempt's variation is set apart from the map's on purpose, since the two feed
        // different grades.
        attempt_.variation = c.scratchVariation;
        EXPECT_EQ(PassesGrade(ctx_, c.grade, kX, kY), c.passes);
    }
}

// Shares are fractions and targets are percentages: for houses 0.14 is 14 against a target of 15
// and passes, while 0.16 is 16 and is refused. Only the classes tied to the category are asked, so
// a share of 0.90 in class 5 doesn't stop a house.
TEST_F(DevelopmentRulesTest, ShareCheckAgainstTheDistrictTemplate) {
    struct Case {
        int category, subtype;
        int cls;
        float share;
        bool allowed;
    };
    const Case cases[] = {
        {CategoryFields, 0, 6, 1.0f, true},                                         // no check
        {CategoryHouses, 0, 6, 0.14f, true},                                        // template 15
        {CategoryHouses, 0, 6, 0.16f, false}, {CategoryHouses, 0, 5, 0.90f, true},  // class 5 not asked
        {CategoryHotels, 0, 4, 0.06f, false},                                       // classes 2, 3, 4: 4 allows 5
        {CategoryHotels, 0, 3, 0.14f, true}, {CategoryFactory, 0, 1, 0.01f, false}, // class 1: template 0
        {CategoryDepartmentStores, 4, 4, 0.5f, true},                               // only classes 2 and 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.subtype << " class " << c.cls);
        // With the other classes at 0, the class under test alone can cause a refusal.
        ctx_.classShares.fill(0.0f);
        ctx_.classShares[std::size_t(c.cls)] = c.share;
        EXPECT_EQ(IsShareAllowed(ctx_, c.category, c.subtype), c.allowed);
    }
}

TEST_F(DevelopmentRulesTest, CanDevelopOverCell) {
    // The predicate looks at the building stage of high-rises, so a construction map has to be
    // installed before it is called on one.
    CConstructionMap sites;
    SingletonTable.constructionMap = &sites;
    struct Case {
        const char* name;
        int category, subtype; // present; category 0 empty
        int timer;
        bool owned;
        int newCategory, newSubtype;
        int target;
        bool accepted;
    };
    // Apart from the categories that are never built over, the outcome hangs on the two factors
    // and the timer. Factor 8 replaces factor 4 or 1 even with 4000 left on the timer. An equal
    // factor needs a timer of 0. Factor 5 over 4 lies between: a timer of 100 is refused against a
    // target of 50 and accepted against 200.
    const Case cases[] = {
        {"empty", 0, 0, 500, false, 11, 0, 0, true},
        {"station", 5, 0, 0, false, 17, 0, 0, false},
        {"villas", 12, 0, 0, false, 20, 0, 0, false},
        {"shore works", 44, 0, 0, false, 20, 0, 0, false},
        {"company building other than the tower", 41, 1, 0, false, 20, 0, 0, false},
        {"road: factor 10", 9, 0, 0, false, 20, 0, 0, false},
        {"owned building", 17, 0, 0, true, 20, 0, 0, false},
        {"owned houses are not buildings", 11, 0, 0, true, 20, 0, 0, true},
        {"field over field", 4, 0, 0, false, 4, 1, 0, false},
        {"same type", 17, 3, 0, false, 17, 3, 0, false},
        {"factor 8 over factor 4", 23, 4, 4000, false, 20, 0, 0, true},
        {"factor 8 over factor 1", 11, 0, 4000, false, 20, 0, 0, true},
        {"house over trees with a timer", 1, 0, 1, false, 11, 0, 0, false},
        {"house over trees without", 1, 0, 0, false, 11, 0, 0, true},
        {"equal factor needs timer 0", 17, 0, 10, false, 23, 1, 0, false},
        {"between: timer stays above the target", 23, 4, 100, false, 17, 0, 50, false},
        {"between: timer below the target", 23, 4, 100, false, 17, 0, 200, true},
        {"between: timer 0", 23, 4, 0, false, 17, 0, 0, true},
        {"the tower itself", 41, 4, 0, false, 20, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        // Ownership is kept in flags beside the cells and is cleared separately, so that an owned
        // case can't leak into the next one.
        grid_->cellFlags.Clear();
        if (c.category != 0) Put(c.category, c.subtype, kX, kY, kGround);
        if (c.owned) grid_->cellFlags.SetOwned(kX, kY);
        Timer(kX, kY) = std::uint16_t(c.timer);
        host_.timerTarget = c.target;
        EXPECT_EQ(
            CanDevelopOverCell(ctx_, At(kX, kY, kGround), c.newCategory, c.newSubtype, kX, kY, kGround), c.accepted);
    }
    // A high-rise whose site is not finished is never taken.
    grid_->EraseAll();
    Put(CategoryHighRiseBuildings, 0, kX, kY, kGround);
    // Stage 1 stands for a site still being built and 15 for a finished one. The grid uses the
    // same y * 256 + x index as the timers.
    sites.stageGrid[std::size_t(kY) * 256 + kX] = 1;
    EXPECT_FALSE(CanDevelopOverCell(ctx_, At(kX, kY, kGround), 20, 0, kX, kY, kGround));
    sites.stageGrid[std::size_t(kY) * 256 + kX] = 15;
    EXPECT_TRUE(CanDevelopOverCell(ctx_, At(kX, kY, kGround), 20, 0, kX, kY, kGround));
}

// A refusal isn't free of side effects here: the call may lower the timer of the cell it refused.
// Calling the predicate more often than needed would therefore change how fast a structure gives
// way.
TEST_F(DevelopmentRulesTest, PartialFactorLosesTheNewFactorOnHalfTheTests) {
    // Factor 5 over factor 4: the timer loses 5 on about half the tests.
    Put(CategoryDepartmentStores, 4, kX, kY, kGround);
    host_.timerTarget = 0;
    int losses = 0;
    for (int i = 0; i < 200; ++i) {
        // Set again on each round, so a single loss is seen as 995 and losses don't add up. With a
        // target of 0 the timer stays above it and each round is refused.
        Timer(kX, kY) = 1000;
        EXPECT_FALSE(CanDevelopOverCell(ctx_, At(kX, kY, kGround), 17, 0, kX, kY, kGround));
        const int timer = Timer(kX, kY);
        EXPECT_TRUE(timer == 1000 || timer == 995) << timer;
        losses += timer == 995;
    }
    // Rules out only that the loss happens each time or not at all, so the test doesn't depend on
    // the exact sequence of random numbers.
    EXPECT_GT(losses, 0);
    EXPECT_LT(losses, 200);
    // Taking 5 from 3 would wrap round in the unsigned 16-bit timer to 65534, making the structure
    // last far longer. The loop repeats because a round may leave the timer alone, and it stops
    // once 0 is reached.
    Timer(kX, kY) = 3;
    host_.timerTarget = 1;
    for (int i = 0; i < 20 && Timer(kX, kY) != 0; ++i)
        (void)CanDevelopOverCell(ctx_, At(kX, kY, kGround), 17, 0, kX, kY, kGround);
    EXPECT_EQ(Timer(kX, kY), 0); // never below 0
}

TEST_F(DevelopmentRulesTest, FindSiteDirectionRefusals) {
    // A condominium (13, 2) is 2 x 2 and must face a through road on the
    // probe of its direction; a skyscraper (20, 3) needs road access on some
    // side.
    struct Case {
        const char* name;
        int category, subtype, start;
        int x, y;
        int expected;
    };
    const auto roadBelow = [&] { RoadRow(kX - 2, kX + 2, kY + 1); };
    struct Setup {
        Case c;
        std::function<void()> prepare;
    };
    // The result is the direction that fits, or -1. The start is just the first one tried: the
    // condominium starts at 1 but gets 0, because the road lies below it, on the probe of side 0.
    // The skyscraper keeps its start of 2, since a road on any side will do for it.
    const std::vector<Setup> cases = {
        {{"a house on flat empty land", 11, 0, 3, kX, kY, 3}, [] {}},
        {{"facing a through road", 13, 2, 1, kX, kY, 0}, roadBelow},
        {{"no road to face", 13, 2, 1, kX, kY, -1}, [] {}},
        {{"road access needed", 20, 3, 2, kX, kY, -1}, [] {}},
        {{"road access found", 20, 3, 2, kX, kY, 2}, roadBelow},
        {{"off the map", 11, 0, 0, -1, kY, -1}, [] {}},
        {{"category above 41", 42, 0, 0, kX, kY, -1}, [] {}},
        {{"footprint leaves the map", 13, 2, 0, 0, kY, -1}, [] {}},
        {{"a footprint cell is sloped", 13, 2, 1, kX, kY, -1},
            [&] {
                // The road that makes this site acceptable is laid here as well, so the refusal
                // can only come from the change on the next line. The cases below do the same.
                roadBelow();
                SetCorner(kX, kY, 9);
            }},
        {{"a footprint cell is higher", 13, 2, 1, kX, kY, -1},
            [&] {
                roadBelow();
                // Four height units make one level, so 12 is level 3. Raising all corners of the
                // cell keeps it flat, which separates this case from the slope above.
                SetCorners(kX - 1, kY - 1, kX - 1, kY - 1, 12);
            }},
        {{"an upper level is taken", 13, 2, 1, kX, kY, -1},
            [&] {
                roadBelow();
                // Two levels above the ground, over a cell of the footprint that isn't the anchor,
                // so the check has to look upwards at each cell and not just at the anchor.
                Put(CategoryTrack, 32, kX - 1, kY, kGround + 2);
            }},
        {{"the predicate refuses a cell", 13, 2, 1, kX, kY, -1},
            [&] {
                roadBelow();
                Put(CategoryVillas, 0, kX - 1, kY - 1, kGround);
            }},
    };
    for (const Setup& s : cases) {
        SCOPED_TRACE(s.c.name);
        grid_->EraseAll();
        // Erasing the grid doesn't flatten the land, so the heights changed by an earlier case are
        // put back here.
        SetCorners(0, 0, 255, 255, kFlatHeight);
        s.prepare();
        EXPECT_EQ(FindSiteDirection(ctx_, s.c.category, s.c.subtype, s.c.start, s.c.x, s.c.y, CanDevelopOverCell),
            s.c.expected);
    }
    // One direction alone, without the facing rule.
    grid_->EraseAll();
    // There is no road on the map, yet the site passes: the facing rule belongs to
    // FindSiteDirection and not to this check. Success is reported as the ground level, here 2,
    // and not as a flag or a direction.
    EXPECT_EQ(CheckSiteAt(ctx_, 13, 2, 1, kX, kY, CanDevelopOverCell), kGround);
}

// --- placing and removing ---

TEST_F(DevelopmentRulesTest, PlacingWritesTheStructureAndItsTimer) {
    // Turned on so that the successful placement below has to report a minimap rectangle.
    ctx_.minimapSwitch = 1;
    EXPECT_EQ(PlaceDevelopmentStructure(ctx_, CategoryHouses, 1, 0, kGround + 1, kX, kY), 0); // not the ground
    EXPECT_EQ(At(kX, kY, kGround + 1).category, CategoryEmpty);
    // A condominium needs material from the yards around it; there is none.
    EXPECT_EQ(PlaceDevelopmentStructure(ctx_, CategoryCondominiums, 2, 0, kGround, kX, kY), 0);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
    // A refused placement must not start a timer, or an empty cell would be treated as if it held
    // a structure.
    EXPECT_TRUE(host_.timerInits.empty());

    // This low-rise takes 6 units from the yard.
    Put(CategoryMaterialYard, 12, kX + 3, kY + 3, kGround);
    ASSERT_EQ(PlaceDevelopmentStructure(ctx_, CategoryLowRiseBuildings, 6, 1, kGround, kX, kY), 1);
    // The yard was put down with 12, so 6 remain after the building has taken its share.
    EXPECT_EQ(SumGridValueAround(3, 0, kX, kY, kGround, 16), 6);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryLowRiseBuildings);
    // The anchor is the corner with the highest x and y. A 2 x 2 structure at (100, 100) reaches
    // back to (99, 99), which is also where the minimap rectangle below starts.
    EXPECT_EQ(At(kX - 1, kY - 1, kGround).category, CategoryContinuation);
    ASSERT_EQ(host_.timerInits.size(), 1u);
    EXPECT_EQ(host_.timerInits[0], (std::array<int, 4>{CategoryLowRiseBuildings, 6, kX, kY}));
    ASSERT_EQ(host_.minimapRects.size(), 1u);
    EXPECT_EQ(host_.minimapRects[0], (std::array<int, 4>{kX - 1, kY - 1, 2, 2}));
}

TEST_F(DevelopmentRulesTest, RemovingLeavesThePlayersStructures) {
    Put(CategoryLowRiseBuildings, 0, kX, kY, kGround);
    grid_->cellFlags.SetOwned(kX, kY);
    Timer(kX, kY) = 300;
    // Returns 1 although the owned building stays, so the result doesn't tell whether anything was
    // removed. A caller that needs to know has to look at the cell.
    EXPECT_EQ(RemoveDevelopmentStructure(ctx_, kX, kY, kGround), 1);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryLowRiseBuildings);
    EXPECT_EQ(Timer(kX, kY), 300);
    grid_->cellFlags.ClearOwned(kX, kY);
    EXPECT_EQ(RemoveDevelopmentStructure(ctx_, kX, kY, kGround), 1);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
    // Clearing the timer together with the cell keeps the next structure there from inheriting the
    // 300.
    EXPECT_EQ(Timer(kX, kY), 0);
}

// --- dispatcher and builders ---

TEST_F(DevelopmentRulesTest, FieldUnderAHighScoreIsRemovedEvenWhenNothingIsBuilt) {
    Put(CategoryFields, 0, kX, kY, kGround);
    Density(kX, kY) = 60; // score = 60 - 8 + r > 40
    stock_ = 0;           // no builder can pay
    // The field goes before a builder is tried, so the cell ends up empty although nothing could
    // be paid for.
    DispatchDevelopment(ctx_);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
    EXPECT_EQ(attempt_.score, 52 + Variation(kX, kY));
    // Below the threshold the field stays.
    Put(CategoryFields, 0, kX, kY, kGround);
    // The variation cancels out: 40 - r - 8 + r gives a score of 32 whatever the land, which is
    // below the threshold of 40.
    Density(kX, kY) = 40 - Variation(kX, kY);
    DispatchDevelopment(ctx_);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryFields);
}

TEST_F(DevelopmentRulesTest, RoadCellGrowsRoadsOnlyWithMaterialNearTheStation) {
    Road(kX, kY);
    stock_ = 100000;
    // There are plenty of passengers but no yard yet, so the missing material is what holds the
    // road back.
    DispatchDevelopment(ctx_);
    EXPECT_TRUE(host_.roadGrowth.empty());
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryRoad);
    Put(CategoryMaterialYard, 12, kX + 3, kY + 3, kGround);
    // Makes sure the yard lies inside the searched area. Without this check, a yard placed too far
    // away would look like a fault of the dispatcher.
    ASSERT_GT(SumGridValueAround(3, 1, kX, kY, kGround, 16), 0);
    DispatchDevelopment(ctx_);
    ASSERT_EQ(host_.roadGrowth.size(), 1u);
    EXPECT_EQ(host_.roadGrowth[0], (std::array<int, 3>{kGround, kX, kY}));
}

TEST_F(DevelopmentRulesTest, HouseBuilderSpendsTheCostOfWhatItBuilt) {
    attempt_.cellValue = 40; // grade 2 passes; a third of it is 13, so no crowding rule
    stock_ = 1000;
    ASSERT_EQ(RunDevelopmentBuilder(ctx_, CategoryHouses), 1);
    const CellRecord& house = At(kX, kY, kGround);
    ASSERT_EQ(house.category, CategoryHouses);
    // The table holds tenths of what is taken from the stock: a house with a cost of 30 takes 300
    // and leaves 700. The cost is looked up by the subtype found on the map, because the builder
    // picks the house itself. This has to be read before the grid is erased, since the reference
    // points into it.
    EXPECT_EQ(stock_, 1000 - 10 * GetDevelopmentRule(CategoryHouses, house.subtype).cost);
    // Too few passengers for any house: nothing happens.
    grid_->EraseAll();
    stock_ = 79; // the cheapest house needs 80
    // Repeated because the builder may pick another house each time, and none of them may be built
    // or charged for with 79.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RunDevelopmentBuilder(ctx_, CategoryHouses), 0);
    EXPECT_EQ(stock_, 79);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
    // Trees under a large cell value are not built over.
    grid_->EraseAll();
    Put(CategoryTrees, 0, kX, kY, kGround);
    stock_ = 1000;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(RunDevelopmentBuilder(ctx_, CategoryHouses), 0);
    EXPECT_EQ(stock_, 1000);
}

TEST_F(DevelopmentRulesTest, LowScoreOnlyPlantsOrFarms) {
    // The field builder refuses above a score of 5.
    attempt_.score = 6;
    stock_ = 1000;
    EXPECT_EQ(RunDevelopmentBuilder(ctx_, CategoryFields), 0);
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
}

TEST_F(DevelopmentRulesTest, BuildersOwnConditions) {
    // The limits for stores and shrines depend on the variation of the cell, so the poor values in
    // the table are worked out from it.
    const int r = Variation(kX, kY);
    struct Case {
        const char* name;
        int category;
        int value;
        std::function<void()> prepare;
        bool built;
    };
    // The neighbours sit inside the search area of each builder. For the school, 37 x 37 means 18
    // cells each way, so a school at kX + 18 is in the last column that still counts.
    const std::vector<Case> cases = {
        {"a school alone", CategorySchool, 100, [] {}, true},
        {"a school within the 37 x 37 search of another", CategorySchool, 100,
            [&] { Put(CategorySchool, 0, kX + 18, kY, kGround); }, false},
        {"a school on a valuable cell", CategorySchool, 300, [] {}, false},
        {"a park alone", CategoryParks, 100, [] {}, true},
        {"a park near a park", CategoryParks, 100, [&] { Put(CategoryParks, 0, kX + 5, kY, kGround); }, false},
        {"a park on a valuable cell", CategoryParks, 800, [] {}, false},
        {"a convenience store on a poor cell", CategoryConvenienceStores, 2 * r + 4, [] {}, false},
        {"two convenience stores around", CategoryConvenienceStores, 100,
            [&] {
                Put(CategoryConvenienceStores, 0, kX + 4, kY, kGround);
                Put(CategoryConvenienceStores, 0, kX - 4, kY, kGround);
            },
            false},
        {"a condominium without houses around", CategoryCondominiums, 100, [] {}, false},
        {"a golf course near another", CategoryGolfCourses, 100,
            [&] { Put(CategoryGolfCourses, 0, kX + 8, kY + 6, kGround); }, false},
        {"a shrine on a poor cell", CategoryShrines, 2 * r + 25, [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        // Material, a zero share in each class and a large stock are given to each case, so a
        // refusal must come from the builder's own condition.
        Put(CategoryMaterialYard, 12, kX + 6, kY + 6, kGround);
        c.prepare();
        ctx_.classShares.fill(0.0f);
        attempt_.cellValue = c.value;
        attempt_.score = 50;
        stock_ = 100000;
        EXPECT_EQ(RunDevelopmentBuilder(ctx_, c.category), c.built ? 1 : 0);
        const CellRecord& cell = At(kX, kY, kGround);
        // Checks both ways: a refused builder must leave nothing of its category on the cell, and
        // the stock below must then be untouched.
        EXPECT_EQ(cell.category == c.category, c.built);
        const int spent = c.built ? 10 * GetDevelopmentRule(c.category, cell.subtype).cost : 0;
        EXPECT_EQ(stock_, 100000 - spent);
    }
}

TEST_F(DevelopmentRulesTest, CondominiumExtendsTheNearestOneBesideIt) {
    // Nine houses in the 5 x 5 search around the cell, a condominium (2 x 2)
    // five cells to the west and material for one more.
    for (int dx = -1; dx <= 1; ++dx) {
        // The loop puts six houses in the rows two above and two below. With the two at the sides
        // and the one just below the cell that makes nine.
        Put(CategoryHouses, 0, kX + dx, kY - 2, kGround);
        Put(CategoryHouses, 0, kX + dx, kY + 2, kGround);
    }
    Put(CategoryHouses, 0, kX - 2, kY, kGround);
    Put(CategoryHouses, 0, kX + 2, kY, kGround);
    Put(CategoryHouses, 0, kX, kY + 1, kGround);
    const int fx = kX - 5, fy = kY;
    ASSERT_NE(grid_->PutObject(CategoryCondominiums, 2, 0, fx, fy, kGround, 0, 0), 0);
    Put(CategoryMaterialYard, 12, kX + 6, kY + 6, kGround);
    ctx_.classShares.fill(0.0f);
    stock_ = 100000;
    ASSERT_EQ(RunDevelopmentBuilder(ctx_, CategoryCondominiums), 1);
    // The structure is 2 x 2, so its neighbours without a gap or overlap lie two cells from its
    // anchor: (97, 100), (95, 102), (93, 100) and (95, 98).
    const int px[4] = {fx + 2, fx, fx - 2, fx};
    const int py[4] = {fy, fy + 2, fy, fy - 2};
    int copies = 0;
    for (int i = 0; i < 4; ++i) {
        const CellRecord& c = At(px[i], py[i], kGround);
        copies += c.category == CategoryCondominiums && c.subtype == 2;
    }
    // Which of the four places is taken is left open, but there must be exactly one copy.
    EXPECT_EQ(copies, 1);
    // The attempt's own cell stays empty, because the new building goes beside the existing one
    // and not where the attempt was made.
    EXPECT_EQ(At(kX, kY, kGround).category, CategoryEmpty);
    EXPECT_LT(stock_, 100000);
}

TEST_F(DevelopmentRulesTest, ManyAttemptsGrowADistrictAndLeaveThePlayersBuildingsAlone) {
    // A road grid every 6 cells, material yards, a density falling from the
    // centre so that every score band occurs, and one building of the
    // player's; each district type gets its share of attempts on random
    // cells of the area.
    for (int y = kY - 32; y <= kY + 32; y += 6) RoadRow(kX - 32, kX + 32, y);
    for (int x = kX - 32; x <= kX + 32; x += 6)
        for (int y = kY - 32; y <= kY + 32; ++y) Road(x, y);
    for (int i = 0; i < 8; ++i) Put(CategoryMaterialYard, 12, kX - 28 + 7 * i, kY + 29, kGround);
    // Falls by 8 with each step from the centre and reaches 0 at 38 steps, because 300 - 304 is
    // below 0. The centre then scores above 230, in the top band, and the corners of the area fall
    // in the bottom one.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) Density(x, y) = std::max(0, 300 - 8 * (std::abs(x - kX) + std::abs(y - kY)));
    Put(CategoryLowRiseBuildings, 0, kX + 2, kY + 2, kGround);
    grid_->cellFlags.SetOwned(kX + 2, kY + 2);
    host_.tileValue = 40;
    host_.closeness = 20;
    ctx_.classShares.fill(0.0f);
    int built = 0;
    for (int mode = 0; mode < kDistrictTypes; ++mode) {
        ctx_.mode = mode;
        for (int i = 0; i < 1500; ++i) {
            // Refilled before each attempt so that earlier spending can't stop later building. The
            // check below catches a builder that spends more than it has.
            stock_ = 20000;
            // A remainder of 0 to 64 gives offsets from -32 to 32, the same square that the road
            // grid covers.
            Choose(kX - 32 + GameRandom() % 65, kY - 32 + GameRandom() % 65);
            attempt_.cellValue = GameRandom() % 60;
            // Emptied so that the size read afterwards counts just this attempt. Each structure
            // placed starts one timer, which makes the list a count of what was built.
            host_.timerInits.clear();
            DispatchDevelopment(ctx_);
            ASSERT_GE(stock_, 0);
            built += int(host_.timerInits.size());
        }
    }
    EXPECT_GT(built, 100);
    EXPECT_EQ(At(kX + 2, kY + 2, kGround).category, CategoryLowRiseBuildings);
}

// --- decay ---

TEST_F(DevelopmentRulesTest, DecayTakesOnlyStructuresWhoseTimerRanOut) {
    // Decay treats unfinished sites differently, so it needs the stage of the cell as well as its
    // timer.
    CConstructionMap sites;
    SingletonTable.constructionMap = &sites;
    struct Case {
        const char* name;
        int category, subtype, timer, stage;
        bool removed;
    };
    // A timer of 1 is enough to keep a house. The unfinished high-rise must go on the first visit,
    // while the finished houses in the loop further down are left standing on some visits.
    const Case cases[] = {
        {"timer left", CategoryHouses, 0, 1, 15, false},
        {"not a decaying category", CategoryFields, 0, 0, 15, false},
        {"a company building other than the tower", CategoryCompanyBuildings, 1, 0, 15, false},
        {"an unfinished high-rise", CategoryHighRiseBuildings, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        Put(c.category, c.subtype, kX, kY, kGround);
        Timer(kX, kY) = std::uint16_t(c.timer);
        sites.stageGrid[std::size_t(kY) * 256 + kX] = std::uint8_t(c.stage);
        DecayDevelopmentCell(ctx_, kX, kY);
        EXPECT_EQ(At(kX, kY, kGround).category == CategoryEmpty, c.removed);
    }
    // A finished structure with its timer run out goes on some visits only.
    int kept = 0, removed = 0;
    // The house and its timer are set up anew on each round, so the rounds are separate tries.
    // Only the two extremes are ruled out, since the chance itself isn't pinned here.
    for (int i = 0; i < 200; ++i) {
        grid_->EraseAll();
        Put(CategoryHouses, 0, kX, kY, kGround);
        Timer(kX, kY) = 0;
        DecayDevelopmentCell(ctx_, kX, kY);
        (At(kX, kY, kGround).category == CategoryEmpty ? removed : kept)++;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}

// --- underground malls ---

class DevelopmentMallTest : public DevelopmentRulesTest {
protected:
    static constexpr int kMallLevel = 1; // under the ground at level 2

    // Adds an underground station one level below the flat ground. The base setup comes first, as
    // it provides the grid that the station piece is put on and fills the rest of the context.
    void SetUp() override {
        DevelopmentRulesTest::SetUp();
        station_.Kind = kStationUnderground;
        station_.LineCount = 1;
        station_.Flags = kStationInUse;
        station_.AnchorX = kX;
        station_.AnchorY = kY;
        station_.AnchorLevel = kMallLevel;
        Put(CategoryStation, 0, kX, kY, kMallLevel, 0);
        ctx_.station = &station_;
    }
    // Direction 0 and type 1: the entrance is (kX - 3, kY + 1); lane A runs
    // from it along +y, lane B beside it at x + 1.
    static constexpr int kLaneAX = kX - 3;
    static constexpr int kLaneBX = kX - 2;
    static constexpr int kLaneY = kY + 1;
    void Lane(int x, int subtype, int length) {
        // A length of 0 puts nothing down, so an empty lane needs no special case.
        for (int i = 0; i < length; ++i) Put(CategoryUndergroundMall, subtype, x, kLaneY + i, kMallLevel);
    }
    // Measures from the lane's first cell, so a lane whose first cell is empty has length 0
    // whatever lies beyond.
    int Length(int x) const { return CountMallCorridor(x, kLaneY, kMallLevel, 0, 1); }

    StationRecord station_{};
};

TEST_F(DevelopmentMallTest, LanesGrowAloneOrTogether) {
    int ex = 0, ey = 0;
    ASSERT_EQ(GetMallEntrance(station_, ex, ey), 1);
    EXPECT_EQ(ex, kLaneAX);
    EXPECT_EQ(ey, kLaneY);
    struct Case {
        const char* name;
        int lengthA, lengthB, stock;
        int afterA, afterB, stockAfter;
    };
    // One piece costs 2400. Equal lanes grow as a pair for 4800, so 5000 leaves 200 and 4799
    // builds nothing. Unequal lanes add one piece to the shorter lane, and 5000 leaves 2600. A
    // lane ends at 8 pieces, and with both there nothing is charged.
    const Case cases[] = {
        {"equal lanes grow together", 0, 0, 5000, 1, 1, 200},
        {"equal longer lanes", 3, 3, 4800, 4, 4, 0},
        {"the shorter lane grows alone", 2, 0, 5000, 2, 1, 2600},
        {"lane A shorter", 5, 7, 4800, 6, 7, 2400},
        {"one lane at 8", 8, 7, 5000, 8, 8, 2600},
        {"both lanes at 8", 8, 8, 100000, 8, 8, 100000},
        {"too few passengers", 0, 0, 4799, 0, 0, 4799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears 12 cells per lane, more than the 8 a lane can reach. Erasing the whole grid would
        // also take away the station piece that SetUp put down once for all cases.
        for (int i = 0; i < 12; ++i) {
            grid_->CellAt(kMallLevel, kLaneAX, kLaneY + i)->category = CategoryEmpty;
            grid_->CellAt(kMallLevel, kLaneBX, kLaneY + i)->category = CategoryEmpty;
        }
        Lane(kLaneAX, 0, c.lengthA);
        Lane(kLaneBX, 1, c.lengthB);
        stock_ = c.stock;
        StepUndergroundMall(ctx_);
        EXPECT_EQ(Length(kLaneAX), c.afterA);
        EXPECT_EQ(Length(kLaneBX), c.afterB);
        EXPECT_EQ(stock_, c.stockAfter);
        if (c.afterA > c.lengthA) {
            // The old length is the offset of the new piece: a lane of 2 fills rows 0 and 1, so
            // the third piece lies at kLaneY + 2.
            EXPECT_EQ(At(kLaneAX, kLaneY + c.lengthA, kMallLevel).subtype, 0);
        }
        if (c.afterB > c.lengthB) {
            const CellRecord& piece = At(kLaneBX, kLaneY + c.lengthB, kMallLevel);
            EXPECT_EQ(piece.subtype, 1);
            // The pieces of lane B carry their own subtype and direction, so they can't be written
            // as copies of lane A.
            EXPECT_EQ(piece.direction, 3);
        }
    }
}

TEST_F(DevelopmentMallTest, NoGrowthWhereTheGroundIsNotAbove) {
    SetCorners(kLaneAX - 1, kLaneY - 1, kLaneBX + 1, kLaneY + 1, 4); // ground at level 1
    // Enough for both lanes, so only the lowered ground can stop the growth. Mall and ground are
    // now both at level 1, and the unchanged stock shows that nothing was charged.
    stock_ = 5000;
    StepUndergroundMall(ctx_);
    EXPECT_EQ(Length(kLaneAX), 0);
    EXPECT_EQ(Length(kLaneBX), 0);
    EXPECT_EQ(stock_, 5000);
}

// --- exits ---

TEST_F(DevelopmentRulesTest, StationExitsByKind) {
    StationRecord station{};
    station.AnchorX = kX;
    station.AnchorY = kY;
    station.AnchorLevel = kGround;
    station.LineCount = 1;
    station.Flags = kStationInUse;
    Put(CategoryStation, 0, kX, kY, kGround, 0);
    std::array<StationExit, kMaxStationExits> exits{};
    struct Case {
        int kind, count;
    };
    // The anchor and level stay the same and only the kind changes, so the counts differ by kind
    // alone: an elevated station has twice the exits of one at ground level.
    const Case cases[] = {{kStationAtGround, 3}, {kStationElevated, 6}, {kStationUnderground, 0}, {kStationDepot, 0}};
    for (const Case& c : cases) {
        station.Kind = c.kind;
        EXPECT_EQ(FindStationExits(station, exits), c.count) << c.kind;
    }
    // A ground station's first exit is its base point: direction 0 adds
    // (0, 1) to the anchor; the others are jittered by up to three cells
    // and lie on row y + j - 3 with j = ((x mod 4) + y) mod 5 = 0.
    station.Kind = kStationAtGround;
    ASSERT_EQ(FindStationExits(station, exits), 3);
    EXPECT_EQ(exits[0].x, kX);
    EXPECT_EQ(exits[0].y, kY + 1);
    EXPECT_EQ(exits[1].y, kY + 1 - 3);
    // The row is fixed by the position, but the column is jittered, so only its range can be
    // checked.
    EXPECT_GE(exits[1].x, kX - 3);
    EXPECT_LE(exits[1].x, kX + 1);
    // The partner lies (type + 2) cells along -y.
    EXPECT_EQ(exits[2].y, kY + 1 - 3 - 3);
    // Exits on land outside levels 2 to 11 do not count.
    SetCorners(0, 0, 255, 255, 48);
    // At four height units a level, 48 is level 12, the first one above the allowed range. This
    // holds for the first exit too, although it isn't jittered.
    EXPECT_EQ(FindStationExits(station, exits), 0);
}

} // namespace
