// The development's own roads on small scenes of flat land at level 2: dead
// ends that grow on, branches off through roads on the spacing grid around
// the station, crossings only at right angles over the straight tracks, the
// hourly start at the station's exits, and the upkeep that lets unserved
// roads outside the station areas shrink.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "sim/RoadGrowth.h"
#include "world/Brushes.h"
#include "world/GridRulesSupport.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using kvtest::GridRulesMap;

constexpr int kLevel = 2; // the fixture's flat ground

// The development and its rules as a test sets them: configured answers,
// and a record of what road growth asked to remove and redraw.
class FakeRoadNeighbours final : public RoadGrowthNeighbours {
public:
    int RoadEndDirection(int x, int y) override {
        const auto it = ends.find({x, y});
        return it == ends.end() ? endDirection : it->second;
    }
    int SumPredicateInBrush(int radius, int, int, RoadSearchTest test) override {
        const auto it = sums.find({radius, test});
        return it == sums.end() ? 0 : it->second;
    }
    int RemoveDevelopmentStructure(int x, int y, int level) override {
        removed.push_back({x, y, level});
        return 1;
    }
    int FindStationExits(std::span<StationExit, kMaxStationExits> out) override {
        int n = 0;
        for (const StationExit& e : exits)
            if (n < kMaxStationExits) out[std::size_t(n++)] = e;
        return n;
    }
    int DensityAt(int, int) override { return density; }
    void RedrawMinimapCell(int x, int y) override { minimapCells.push_back({x, y}); }
    void RedrawMinimapRect(int x, int y, int width, int depth) override {
        minimapRects.push_back({x, y, width, depth});
    }

    int endDirection = -1;
    std::map<std::pair<int, int>, int> ends;
    std::map<std::pair<int, RoadSearchTest>, int> sums;
    std::vector<StationExit> exits;
    int density = 0;

    std::vector<std::vector<int>> removed;
    std::vector<std::pair<int, int>> minimapCells;
    std::vector<std::vector<int>> minimapRects;
};

// One draw of the process-wide generator: its remainder of `modulus` lies
// in low..high.
struct Draw {
    int modulus, low, high;
};
constexpr Draw kGrows{100, 50, 99}; // the half draws that let growth go on

// Seeds the generator so that its next draws are the given ones.
void SeedDraws(const std::vector<Draw>& draws) {
    for (std::uint32_t seed = 1; seed < 1'000'000; ++seed) {
        SeedRandom(seed);
        bool match = true;
        for (const Draw& d : draws) {
            const int r = GameRandom() % d.modulus;
            if (r < d.low || r > d.high) {
                match = false;
                break;
            }
        }
        if (match) {
            SeedRandom(seed);
            return;
        }
    }
    ADD_FAILURE() << "no seed gives these draws";
}

using Cell = std::pair<int, int>;

class RoadGrowthTest : public GridRulesMap {
protected:
    void SetUp() override {
        GridRulesMap::SetUp();
        SetRoadGrowthNeighbours(&fake_);
        scratch_.stationKind = 1;
        scratch_.centreX = 50;
        scratch_.centreY = 60;
        scratch_.closeness = 33;
    }
    void TearDown() override {
        SetRoadGrowthNeighbours(nullptr);
        GridRulesMap::TearDown();
    }
    // A new empty world for the next case of a table.
    void Fresh() {
        TearDown();
        grid_ = std::make_unique<CWorldGrid>();
        world_ = kvtest::RecordingNeighbours{};
        fake_ = FakeRoadNeighbours{};
        scratch_ = RoadGrowthScratch{};
        cursor_ = RoadCursor{};
        SetUp();
    }

    // Road pieces written through the grid, so that they take their shapes.
    void Roads(const std::vector<Cell>& cells) {
        for (const auto& [x, y] : cells) ASSERT_NE(grid_->PutObject(CategoryRoad, 0, 0, x, y, kLevel, 0, 0), 0);
    }
    // The cells of the ground level that hold a road or crossing.
    std::set<Cell> RoadCells() const {
        std::set<Cell> out;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x)
                if (GetTrackCellKind(At(x, y, kLevel)) != -1) out.insert({x, y});
        return out;
    }
    std::vector<Cell> NewRoadCells(const std::set<Cell>& before) const {
        std::vector<Cell> out;
        for (const Cell& c : RoadCells())
            if (!before.count(c)) out.push_back(c);
        return out;
    }
    // One GrowRoadAt on a road cell; the cells where a piece appeared.
    std::vector<Cell> GrowAt(int x, int y) {
        const std::set<Cell> before = RoadCells();
        CRoadGrowth growth(*grid_, scratch_);
        growth.GrowRoadAt(cursor_, kLevel, x, y);
        return NewRoadCells(before);
    }
    void SetVariation(int x, int y, int variation) {
        LandCell& c = land_->Cell(x, y);
        c.waterClass = std::uint8_t((c.waterClass & 7) | (variation << 3));
    }
    // Raises one corner a level so that the four cells around it slope.
    void RaiseCorner(int x, int y) { SetCorner(x, y, kFlatHeight + 4); }

    FakeRoadNeighbours fake_;
    RoadGrowthScratch scratch_;
    RoadCursor cursor_;
};

// --- dead ends ---

// The road (10, 10) .. (10, 12) ends at (10, 12); its single neighbour lies
// in walk direction 0, so the end grows toward +y.
TEST_F(RoadGrowthTest, ADeadEndGrowsStraightOnOrToTheSideItsVariationPicks) {
    enum Ahead { kFree, kSloped, kBuilding, kOffMap };
    struct Case {
        const char* name;
        Ahead ahead;
        int variation; // of the dead end's cell
        std::vector<Cell> grown;
    };
    const Case cases[] = {
        {"free ahead: straight on", kFree, 4, {{10, 13}}},
        {"sloped ahead, even variation: to -x", kSloped, 4, {{9, 12}}},
        {"sloped ahead, odd variation: to +x", kSloped, 5, {{11, 12}}},
        {"a building ahead, even variation: to -x", kBuilding, 6, {{9, 12}}},
        {"a building ahead, odd variation: to +x", kBuilding, 7, {{11, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Roads({{10, 10}, {10, 11}, {10, 12}});
        fake_.ends[{10, 12}] = 0;
        if (c.ahead == kSloped) RaiseCorner(11, 14); // slopes (10, 13), not (9, 12) or (11, 12)
        SetVariation(10, 12, c.variation);
        if (c.ahead == kBuilding) Put(CategoryLowRiseBuildings, 0, 10, 13, kLevel);
        SeedDraws({kGrows});
        EXPECT_EQ(GrowAt(10, 12), c.grown);
        EXPECT_EQ(cursor_.stepsWanted, 1);
        EXPECT_EQ(cursor_.stepsDone, 1);
        EXPECT_EQ(At(c.grown[0].first, c.grown[0].second, kLevel).category, CategoryRoad);
    }
}

TEST_F(RoadGrowthTest, ADeadEndDoesNotGrowIntoARoadOrOffTheMap) {
    // A U-shaped road: from the end at (10, 12) north to a corner, east to
    // (12, 10) and south again. The walk back along it notes the directions
    // 0, 3, 3, 2, 2, 2, 2; a drawn 2 points the end back at its own road.
    Roads({{10, 12}, {10, 11}, {10, 10}, {11, 10}, {12, 10}, {12, 11}, {12, 12}, {12, 13}});
    fake_.ends[{10, 12}] = 0;
    SeedDraws({kGrows, {7, 3, 6}});
    EXPECT_TRUE(GrowAt(10, 12).empty());
    EXPECT_TRUE(cursor_.Stopped());
    // A drawn 3 grows parallel to the bend's middle.
    SeedDraws({kGrows, {7, 1, 2}});
    EXPECT_EQ(GrowAt(10, 12), (std::vector<Cell>{{9, 12}}));

    // An end at the map's edge heading off it neither grows nor turns aside.
    Roads({{100, 254}, {100, 255}});
    fake_.ends[{100, 255}] = 0;
    SeedDraws({kGrows});
    EXPECT_TRUE(GrowAt(100, 255).empty());
    EXPECT_TRUE(cursor_.Stopped());
}

TEST_F(RoadGrowthTest, ADeadEndBesideAJunctionOrCrossingGrowsStraightAwayFromIt) {
    // (10, 11) is a T-junction; the end (10, 12) grows on without a draw
    // for its direction.
    Roads({{9, 11}, {10, 11}, {11, 11}, {10, 12}});
    fake_.ends[{10, 12}] = 0;
    SeedDraws({kGrows});
    EXPECT_EQ(GrowAt(10, 12), (std::vector<Cell>{{10, 13}}));

    // A road across a track: the crossing at (30, 11) is the end's
    // neighbour.
    Put(CategoryTrack, 32, 30, 11, kLevel);
    Roads({{30, 11}, {30, 12}});
    ASSERT_EQ(GetTrackCellKind(At(30, 11, kLevel)), 0);
    fake_.ends[{30, 12}] = 0;
    SeedDraws({kGrows});
    EXPECT_EQ(GrowAt(30, 12), (std::vector<Cell>{{30, 13}}));
}

TEST_F(RoadGrowthTest, GrowthHappensOnlyAfterItsHalfDraws) {
    struct Case {
        int kind;
        std::vector<Draw> draws;
        bool grows;
    };
    const Case cases[] = {
        {1, {{100, 0, 49}}, false},
        {1, {kGrows}, true},
        {0, {kGrows, {100, 0, 49}}, false}, // a ground station draws twice
        {0, {kGrows, kGrows}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Fresh();
        Roads({{10, 10}, {10, 11}});
        fake_.ends[{10, 11}] = 0;
        scratch_.stationKind = c.kind;
        SeedDraws(c.draws);
        EXPECT_EQ(GrowAt(10, 11).size(), c.grows ? 1u : 0u);
    }
}

TEST_F(RoadGrowthTest, TheWalkBackAlongADeadEndsRoadNotesTheDirectionsItCouldGrowIn) {
    struct Case {
        const char* name;
        std::vector<Cell> road; // the dead end first
        int p;
        std::vector<int> noted; // empty: the result without a draw
        int result;             // when nothing is noted
    };
    const Case cases[] = {
        {"straight", {{10, 13}, {10, 12}, {10, 11}}, 0, {0, 0}, -1},
        {"a bend to +x", {{10, 13}, {10, 12}, {10, 11}, {11, 11}, {12, 11}}, 0, {0, 3, 3, 3}, -1},
        {"a bend to -x", {{10, 13}, {10, 12}, {10, 11}, {9, 11}}, 0, {0, 1, 1}, -1},
        {"heading -x into a bend to +y", {{13, 10}, {12, 10}, {11, 10}, {11, 11}}, 1, {1, 2, 2}, -1},
        {"heading +x into a bend to -y", {{10, 10}, {11, 10}, {12, 10}, {12, 9}}, 3, {3, 0, 0}, -1},
        {"a junction next", {{10, 13}, {10, 12}, {9, 12}, {11, 12}}, 0, {}, 0},
        {"only the end itself", {{10, 13}}, 0, {}, 0},
        {"at most ten cells",
            {{10, 30}, {10, 29}, {10, 28}, {10, 27}, {10, 26}, {10, 25}, {10, 24}, {10, 23}, {10, 22}, {10, 21},
                {10, 20}, {10, 19}, {10, 18}},
            0, std::vector<int>(10, 0), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const Cell& cell : c.road) Road(cell.first, cell.second);
        for (const Cell& cell : c.road) UpdateRoadShapes(*grid_, kLevel, cell.first, cell.second);
        CRoadGrowth growth(*grid_, scratch_);
        const auto [x, y] = c.road.front();
        if (c.noted.empty()) {
            EXPECT_EQ(growth.ChooseRoadDirection(x, y, kLevel, c.p), c.result);
            continue;
        }
        const int n = int(c.noted.size());
        for (int i = 0; i < n; ++i) {
            SeedDraws({{n, i, i}});
            EXPECT_EQ(growth.ChooseRoadDirection(x, y, kLevel, c.p), c.noted[std::size_t(i)]) << "entry " << i;
        }
    }
    CRoadGrowth growth(*grid_, scratch_);
    EXPECT_EQ(growth.ChooseRoadDirection(200, 200, kLevel, 0), -1); // no road there
}

TEST_F(RoadGrowthTest, TheWalkEndsWhereTheGroundLeavesTheEndsLevel) {
    // The ground rises to level 3 from y = 11 on; a road at level 2 below it
    // bends west there. The walk from the end (10, 13) stops at the rise and
    // notes the one cell before it.
    SetCorners(10, 0, 10, 11, kFlatHeight + 4);
    ASSERT_EQ(land_->Cell(10, 11).groundLevel, 3);
    Road(10, 13);
    Road(10, 12);
    Put(CategoryRoad, kRoadCorner, 10, 11, kLevel, 2);
    Put(CategoryRoad, kRoadStraight, 9, 11, kLevel, 1);
    CRoadGrowth growth(*grid_, scratch_);
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SeedRandom(seed);
        EXPECT_EQ(growth.ChooseRoadDirection(10, 13, kLevel, 0), 0);
    }
}

// --- through roads ---

// A road along x at y = 60 from x = 30 to 70; the station's centre is
// (50, 60), so the spacing lines are x + 70 divisible by the spacing.
TEST_F(RoadGrowthTest, BranchesFallOnTheSpacingGridOfTheStation) {
    struct Case {
        const char* name;
        int closeness, score, variation, kind, junctionsNear;
        std::vector<Draw> draws;
        std::vector<int> branches; // the x where a branch grows
    };
    const Case cases[] = {
        {"next to the station: every fifth line", 33, 0, 0, 1, 0, {kGrows}, {35, 40, 45, 50, 55, 60, 65}},
        {"closeness 9: every eighth line", 9, 0, 0, 1, 0, {kGrows}, {42, 50, 58}},
        {"closeness 0: every ninth line", 0, 400, 0, 1, 0, {kGrows}, {38, 47, 56, 65}},
        {"score / 50 - variation + closeness of 8 is enough", 8, 49, 0, 1, 0, {kGrows}, {42, 50, 58}},
        {"of 7 is not", 8, 49, 1, 1, 0, {kGrows}, {}},
        {"score 50 lifts closeness 7 to 8", 7, 50, 0, 1, 0, {kGrows}, {42, 50, 58}},
        {"a junction in the 9 x 9 search", 33, 0, 0, 1, 1, {kGrows}, {}},
        {"a ground station's further half draw fails", 33, 0, 0, 0, 0, {kGrows, kGrows, {100, 0, 49}}, {}},
        {"a ground station's further half draw passes", 33, 0, 0, 0, 0, {kGrows, kGrows, kGrows},
            {35, 40, 45, 50, 55, 60, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (int x = 30; x <= 70; ++x) Roads({{x, 60}});
        scratch_.closeness = c.closeness;
        scratch_.score = c.score;
        scratch_.variation = c.variation;
        scratch_.stationKind = c.kind;
        fake_.sums[{3, RoadSearchTest::Junction}] = c.junctionsNear;
        std::vector<int> branches;
        for (int x = 35; x <= 65; ++x) {
            SeedDraws(c.draws);
            const std::vector<Cell> grown = GrowAt(x, 60);
            if (grown.empty()) continue;
            ASSERT_EQ(grown.size(), 1u);
            EXPECT_EQ(grown[0].first, x);
            EXPECT_TRUE(grown[0].second == 59 || grown[0].second == 61);
            branches.push_back(x);
            ASSERT_EQ(grid_->ClearObject(grown[0].first, grown[0].second, kLevel, 1), CategoryRoad);
        }
        EXPECT_EQ(branches, c.branches);
    }
}

TEST_F(RoadGrowthTest, AnIsolatedPieceOrOneAtTheEdgeGrowsToAFreeSideDrawnInOrder) {
    // The free sides are taken in the order +y, +x, -y, -x; the draw picks
    // one of them.
    struct Case {
        const char* name;
        Cell road;
        int p;
        std::vector<Cell> built; // buildings around
        std::vector<Cell> free;  // in order
    };
    const Case cases[] = {
        {"isolated", {20, 20}, -2, {}, {{20, 21}, {21, 20}, {20, 19}, {19, 20}}},
        {"isolated, three sides built", {20, 20}, -2, {{21, 20}, {20, 19}, {19, 20}}, {{20, 21}}},
        {"isolated, shut in", {20, 20}, -2, {{20, 21}, {21, 20}, {20, 19}, {19, 20}}, {}},
        {"at the map's edge, three free sides", {0, 20}, -1, {}, {{0, 21}, {1, 20}, {0, 19}}},
        {"at the map's edge, one free side", {0, 20}, -1, {{0, 21}, {0, 19}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int k = int(c.free.size());
        for (int pick = 0; pick < std::max(k, 1); ++pick) {
            Fresh();
            for (const Cell& b : c.built) Put(CategoryLowRiseBuildings, 0, b.first, b.second, kLevel);
            Roads({c.road});
            fake_.endDirection = c.p;
            SeedDraws({kGrows, {std::max(k, 1), pick, pick}});
            const std::vector<Cell> grown = GrowAt(c.road.first, c.road.second);
            if (k == 0) {
                EXPECT_TRUE(grown.empty());
            } else {
                EXPECT_EQ(grown, (std::vector<Cell>{c.free[std::size_t(pick)]})) << "pick " << pick;
            }
        }
    }
}

TEST_F(RoadGrowthTest, AJunctionWithOneFreeSideDoesNotBecomeACrossroads) {
    // The T-junction (20, 20) has roads west, east and north and its south
    // free: one free side. It lays nothing whatever the draws.
    Roads({{19, 20}, {20, 20}, {21, 20}, {20, 19}});
    Put(CategoryLowRiseBuildings, 0, 18, 20, kLevel);
    ASSERT_EQ(At(20, 20, kLevel).subtype, kRoadJunction);
    fake_.endDirection = -1;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SeedRandom(seed);
        EXPECT_TRUE(GrowAt(20, 20).empty());
    }
}

// --- crossings ---

TEST_F(RoadGrowthTest, ARoadCrossesOnlyTheStraightTracksAndOnlyAtRightAngles) {
    enum Growth { kDeadEndAlongY, kDeadEndAlongX, kIsolatedAlongY };
    struct Case {
        Growth growth;
        int track;
        bool crosses;
    };
    const Case cases[] = {
        {kDeadEndAlongY, 32, true},
        {kDeadEndAlongY, 42, true},
        {kDeadEndAlongY, 37, false},
        {kDeadEndAlongY, 47, false},
        {kDeadEndAlongX, 37, true},
        {kDeadEndAlongX, 47, true},
        {kDeadEndAlongX, 32, false},
        {kDeadEndAlongX, 42, false},
        {kDeadEndAlongY, 33, false},
        {kDeadEndAlongX, 33, false},
        {kIsolatedAlongY, 32, true},
        {kIsolatedAlongY, 37, false},
        {kIsolatedAlongY, 33, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "growth " << c.growth << ", track " << c.track);
        Fresh();
        int endX = 10, endY = 11, trackX = 10, trackY = 12;
        switch (c.growth) {
        case kDeadEndAlongY:
            Roads({{10, 10}, {10, 11}});
            fake_.ends[{10, 11}] = 0;
            break;
        case kDeadEndAlongX:
            Roads({{10, 11}, {11, 11}});
            endX = 11;
            trackX = 12;
            trackY = 11;
            fake_.ends[{11, 11}] = 1;
            break;
        case kIsolatedAlongY:
            Roads({{10, 11}});
            for (const Cell& b : {Cell{9, 11}, Cell{11, 11}, Cell{10, 10}})
                Put(CategoryLowRiseBuildings, 0, b.first, b.second, kLevel);
            fake_.ends[{10, 11}] = -2;
            break;
        }
        Put(CategoryTrack, c.track, trackX, trackY, kLevel);
        SeedDraws({kGrows});
        const std::vector<Cell> grown = GrowAt(endX, endY);
        const CellRecord& t = At(trackX, trackY, kLevel);
        if (c.crosses) {
            EXPECT_EQ(grown, (std::vector<Cell>{{trackX, trackY}}));
            EXPECT_EQ(t.category, CategoryTrack);
            EXPECT_EQ(t.subtype, kLevelCrossingRaised);
            EXPECT_EQ(t.direction & 1, (c.track == 32 || c.track == 42) ? 1 : 0);
        } else {
            EXPECT_TRUE(grown.empty());
            EXPECT_EQ(t.category, CategoryTrack);
            EXPECT_EQ(t.subtype, c.track);
        }
    }
}

// --- pieces and steps ---

TEST_F(RoadGrowthTest, APieceIsLaidOnlyOnFlatGroundOfLevelsTwoToEleven) {
    struct Case {
        const char* name;
        int height; // of every corner, quarter levels
        bool slope;
        bool laid;
    };
    const Case cases[] = {
        {"level 2", 8, false, true},
        {"level 11", 44, false, true},
        {"level 12", 48, false, false},
        {"under water, level 1", 4, false, false},
        {"sloped", 8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (int y = 0; y < kLandCorners; ++y)
            for (int x = 0; x < kLandCorners; ++x) land_->Height(x, y) = std::uint8_t(c.height);
        land_->RebuildCells();
        if (c.slope) RaiseCorner(41, 41);
        const int level = land_->Cell(40, 40).groundLevel;
        RoadCursor cursor;
        cursor.Start(40, 40, 1);
        CRoadGrowth growth(*grid_, scratch_);
        growth.LayRoadStep(cursor);
        const CellRecord& cell = At(40, 40, level);
        EXPECT_EQ(cell.category == CategoryRoad, c.laid);
        if (c.laid) {
            EXPECT_EQ(cell.direction, 1); // a lone straight along x
        }
        EXPECT_TRUE(cursor.Stopped());
        // A cursor that has made its step lays nothing more.
        cursor.x = 42;
        growth.LayRoadStep(cursor);
        EXPECT_EQ(At(42, 40, level).category, CategoryEmpty);
    }
}

TEST_F(RoadGrowthTest, ALaidPieceIsShapedByTheGridAndRedrawsTheMinimapWhileTheSwitchIsOn) {
    Roads({{10, 10}});
    RoadCursor cursor;
    cursor.Start(10, 11, 0);
    scratch_.minimapSwitch = 1;
    CRoadGrowth growth(*grid_, scratch_);
    growth.LayRoadStep(cursor);
    EXPECT_EQ(At(10, 11, kLevel).category, CategoryRoad);
    EXPECT_EQ(fake_.minimapCells, (std::vector<Cell>{{10, 11}}));
    // The road traffic heard of the new piece through the grid.
    EXPECT_FALSE(world_.Named("RoadCellChanged 10 2 11").empty());

    scratch_.minimapSwitch = 0;
    cursor.Start(10, 12, 0);
    growth.LayRoadStep(cursor);
    EXPECT_EQ(At(10, 12, kLevel).category, CategoryRoad);
    EXPECT_EQ(fake_.minimapCells.size(), 1u);

    // A piece already there is left as it is.
    const CellRecord before = At(10, 11, kLevel);
    growth.LayRoadPiece(cursor, 10, 11);
    EXPECT_EQ(At(10, 11, kLevel).subtype, before.subtype);
    EXPECT_EQ(At(10, 11, kLevel).direction, before.direction);
}

TEST_F(RoadGrowthTest, ACellRefusedForRoadsStopsTheCursor) {
    // Three roads around (11, 11) would make a 2 x 2 block of road with it.
    Roads({{10, 10}, {11, 10}, {10, 11}});
    RoadCursor cursor;
    cursor.Start(11, 11, 0);
    CRoadGrowth growth(*grid_, scratch_);
    growth.LayRoadStep(cursor);
    EXPECT_TRUE(cursor.Stopped());
    EXPECT_EQ(At(11, 11, kLevel).category, CategoryEmpty);

    cursor.Start(-1, 11, 0);
    growth.LayRoadStep(cursor);
    EXPECT_TRUE(cursor.Stopped());
}

// --- the hourly start at the exits ---

TEST_F(RoadGrowthTest, ExitsGainAPieceWhereHashAndDensityReachTheirThreshold) {
    struct Case {
        const char* name;
        std::vector<StationExit> exits;
        std::vector<Cell> roadsBefore;
        int threshold; // 0: the density is `density`; else threshold - hash of (40, 40) + `density`
        int density;
        int roadsAround;
        std::vector<Cell> grown;
    };
    const Case cases[] = {
        {"exactly the threshold", {{40, 40}}, {}, 10, 0, 0, {{40, 40}}},
        {"one below", {{40, 40}}, {}, 10, -1, 0, {}},
        {"no exits", {}, {}, 0, 100, 0, {}},
        {"roads around within density / 10", {{40, 40}}, {}, 0, 49, 4, {{40, 40}}},
        {"more roads around than density / 10", {{40, 40}}, {}, 0, 49, 5, {}},
        {"at most 10 roads around", {{40, 40}}, {}, 0, 500, 10, {{40, 40}}},
        {"and not 11", {{40, 40}}, {}, 0, 500, 11, {}},
        {"five exits with roads raise the threshold to 20",
            {{40, 40}, {50, 40}, {52, 40}, {54, 40}, {56, 40}, {58, 40}},
            {{50, 40}, {52, 40}, {54, 40}, {56, 40}, {58, 40}}, 20, 0, 0, {{40, 40}}},
        {"and one below it", {{40, 40}, {50, 40}, {52, 40}, {54, 40}, {56, 40}, {58, 40}},
            {{50, 40}, {52, 40}, {54, 40}, {56, 40}, {58, 40}}, 20, -1, 0, {}},
        {"an exit off the map", {{-3, 40}}, {}, 0, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const Cell& r : c.roadsBefore) Road(r.first, r.second);
        fake_.exits = c.exits;
        const int hash = ChaoticHash(40 * 256 + 40, 20);
        fake_.density = c.threshold ? c.threshold - hash + c.density : c.density;
        fake_.sums[{2, RoadSearchTest::Road}] = c.roadsAround;
        const std::set<Cell> before = RoadCells();
        CRoadGrowth growth(*grid_, scratch_);
        growth.GrowRoadsFromExits();
        EXPECT_EQ(NewRoadCells(before), c.grown);
    }
}

TEST_F(RoadGrowthTest, EveryFreeExitOnReplaceableGroundGainsOnePieceAnHour) {
    fake_.exits = {{40, 40}, {44, 40}, {48, 40}, {52, 40}};
    Put(CategoryHouses, 0, 44, 40, kLevel);
    Put(CategoryLowRiseBuildings, 0, 48, 40, kLevel); // not replaceable by a road
    fake_.density = 100;
    CRoadGrowth growth(*grid_, scratch_);
    const std::set<Cell> before = RoadCells();
    growth.GrowRoadsFromExits();
    EXPECT_EQ(NewRoadCells(before), (std::vector<Cell>{{40, 40}, {44, 40}, {52, 40}}));
    // The next hour: the exits hold roads now and lay nothing more.
    const std::set<Cell> after = RoadCells();
    growth.GrowRoadsFromExits();
    EXPECT_EQ(RoadCells(), after);
}

// --- upkeep ---

TEST_F(RoadGrowthTest, UpkeepRemovesUnservedRoadsAndTurnsCrossingsBackIntoTrack) {
    enum Outcome { kKept, kRemoved, kTrack32, kTrack37 };
    struct Case {
        const char* name;
        int category, subtype, direction;
        int p;
        int buildings5, buildings9, roadsPlus;
        std::vector<Draw> draws;
        Outcome outcome;
    };
    const Case cases[] = {
        {"dead end serving a building", CategoryRoad, 0, 0, 0, 1, 1, 2, {}, kKept},
        {"dead end without one", CategoryRoad, 0, 0, 2, 0, 0, 2, {}, kRemoved},
        {"dead end with a building only in the 9 x 9", CategoryRoad, 0, 0, 3, 0, 1, 2, {}, kRemoved},
        {"dead-end crossing, bit 1", CategoryTrack, kLevelCrossingRaised, 1, 1, 0, 0, 1, {}, kTrack32},
        {"dead-end crossing, bit 0", CategoryTrack, kLevelCrossingLowered, 0, 1, 0, 0, 1, {}, kTrack37},
        {"dead-end crossing serving a building", CategoryTrack, kLevelCrossingRaised, 1, 1, 1, 1, 1, {}, kKept},
        {"junction, no building, 1 in 20", CategoryRoad, 2, 0, -1, 0, 0, 4, {{20, 0, 0}}, kRemoved},
        {"crossroads, no building, 1 in 20", CategoryRoad, 3, 0, -1, 0, 0, 5, {{20, 0, 0}}, kRemoved},
        {"junction, no building, other draws", CategoryRoad, 2, 0, -1, 0, 0, 4, {{20, 1, 19}, {10, 0, 9}}, kKept},
        {"junction serving a building", CategoryRoad, 2, 0, -1, 1, 1, 4, {{10, 0, 9}}, kKept},
        {"junction missed by 1 in 20, lone by 1 in 10", CategoryRoad, 2, 0, -1, 0, 0, 1, {{20, 1, 19}, {10, 0, 0}},
            kRemoved},
        {"through piece alone in its plus, 1 in 10", CategoryRoad, 0, 0, -1, 0, 0, 1, {{10, 0, 0}}, kRemoved},
        {"through piece alone in its plus, other draws", CategoryRoad, 0, 0, -1, 0, 0, 1, {{10, 1, 9}}, kKept},
        {"through piece with a road beside it", CategoryRoad, 0, 0, -1, 0, 0, 2, {{10, 0, 0}}, kKept},
        {"isolated piece, 1 in 10", CategoryRoad, 0, 0, -2, 0, 0, 1, {{10, 0, 0}}, kRemoved},
        {"lone crossing, 1 in 10", CategoryTrack, kLevelCrossingHalfway, 1, -1, 0, 0, 1, {{10, 0, 0}}, kTrack32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Put(c.category, c.subtype, 30, 30, kLevel, c.direction);
        fake_.endDirection = c.p;
        fake_.sums[{2, RoadSearchTest::Building}] = c.buildings5;
        fake_.sums[{3, RoadSearchTest::Building}] = c.buildings9;
        fake_.sums[{1, RoadSearchTest::Road}] = c.roadsPlus;
        SeedDraws(c.draws);
        CRoadGrowth growth(*grid_, scratch_);
        growth.RoadUpkeep(30, 30, At(30, 30, kLevel));
        const CellRecord& after = At(30, 30, kLevel);
        switch (c.outcome) {
        case kKept:
            EXPECT_TRUE(fake_.removed.empty());
            EXPECT_EQ(after.category, c.category);
            EXPECT_EQ(after.subtype, c.subtype);
            break;
        case kRemoved: EXPECT_EQ(fake_.removed, (std::vector<std::vector<int>>{{30, 30, kLevel}})); break;
        case kTrack32:
        case kTrack37:
            EXPECT_TRUE(fake_.removed.empty());
            EXPECT_EQ(after.category, CategoryTrack);
            EXPECT_EQ(after.subtype, c.outcome == kTrack32 ? 32 : 37);
            EXPECT_EQ(fake_.minimapRects, (std::vector<std::vector<int>>{{29, 29, 3, 3}}));
            break;
        }
    }
}

TEST_F(RoadGrowthTest, ACrossingTurnedBackIntoTrackReshapesTheRoadsBesideIt) {
    // A road west to east along y = 30 with a branch south at (30, 30) over
    // the track at (30, 31).
    Roads({{29, 30}, {30, 30}, {31, 30}});
    Put(CategoryTrack, 32, 30, 31, kLevel);
    Roads({{30, 31}});
    ASSERT_EQ(GetTrackCellKind(At(30, 31, kLevel)), 0);
    ASSERT_EQ(At(30, 30, kLevel).subtype, kRoadJunction);
    world_.calls.clear();
    fake_.endDirection = 0;
    CRoadGrowth growth(*grid_, scratch_);
    growth.RoadUpkeep(30, 31, At(30, 31, kLevel));
    EXPECT_EQ(At(30, 31, kLevel).category, CategoryTrack);
    EXPECT_EQ(At(30, 31, kLevel).subtype, 32);
    // The junction is a straight west to east again, and the road traffic
    // heard so.
    EXPECT_EQ(At(30, 30, kLevel).subtype, kRoadStraight);
    EXPECT_EQ(At(30, 30, kLevel).direction, 1);
    EXPECT_NE(std::find(world_.calls.begin(), world_.calls.end(), "RoadCellChanged 30 2 30 0 1"), world_.calls.end());
}

} // namespace
