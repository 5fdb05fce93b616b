/*
 * Checks the rules that decide what may stand on a cell and what shape it takes: placement, road
 * joints, structure heights and slopes. A test puts objects into the grid and sets corner heights,
 * four units to a level, then calls one rule and compares its answer. CheckPlacement also reports
 * the cells it would change or clear, and any refusal, to the neighbours in use: the fixture's
 * world_ or the global cell lists. Those records have to be emptied before a check whose lists are
 * compared.
 */
#include "GridRulesSupport.h"
#include "sim/CellLists.h"

#include "world/TypeClassification.h"

namespace {

using kvtest::CellKey;

// What stands where a placement is checked.
enum class Ground { Flat, Water, Station, Park, School, HighSpeed, House, Sloped };

// One placement request and its answer. The coordinates are those of the anchor; the footprint
// reaches from there toward lower x and y in direction 0.
struct PlacementCase {
    const char* what;
    Ground ground;
    int category, subtype, direction, x, y, level;
    int expected;
};

// Cells the cases use: a pond, a structure at (60, 60, 2), a raised corner.
constexpr int kPond = 105;
constexpr int kBuilt = 60;
// Only one corner is raised here, and by a quarter of a level, which is already enough for the
// cell to count as sloped.
constexpr int kHill = 70;

class CellRulesTest : public kvtest::GridRulesMap {
protected:
    // Changes only what the case needs, so the caller must supply an empty grid and flat land
    // first. The pond spans corners 100 to 110, which leaves water all round its middle cell.
    void Prepare(Ground g) {
        switch (g) {
        case Ground::Flat: break;
        case Ground::Water: SetCorners(kPond - 5, kPond - 5, kPond + 5, kPond + 5, 0); break;
        case Ground::Station: Put(CategoryStation, 0, kBuilt, kBuilt, 2); break;
        case Ground::Park: Put(CategoryParks, 0, kBuilt, kBuilt, 2); break;
        case Ground::School: Put(CategorySchool, 0, kBuilt, kBuilt, 2); break;
        case Ground::HighSpeed: Put(CategoryHighSpeedTrack, 0, kBuilt, kBuilt, 2); break;
        case Ground::House: Put(CategoryHouses, 0, kBuilt, kBuilt, 2); break;
        case Ground::Sloped: SetCorner(kHill, kHill, kFlatHeight + 1); break;
        }
    }
};

TEST_F(CellRulesTest, CheckPlacementAnswersFromTheLandAndWhatIsBuilt) {
    // Levels run from 0 to 15. A marina is three levels high, so from 13 it fills 13, 14 and 15,
    // while from 14 it would need 16. A factory reaches one cell west of its anchor, so x = 0 is
    // refused and x = 1 is free.
    const PlacementCase cases[] = {
        {"three levels from 14 reach past 15", Ground::Flat, CategoryMarina, 0, 0, 50, 50, 14, kPlacementRefused},
        {"three levels from 13 fit", Ground::Flat, CategoryMarina, 0, 0, 50, 50, 13, kPlacementFree},
        {"a cell off the map", Ground::Flat, CategoryFactory, 0, 0, 0, 50, 2, kPlacementRefused},
        {"the same one cell further in", Ground::Flat, CategoryFactory, 0, 0, 1, 50, 2, kPlacementFree},
        {"a house above the ground", Ground::Flat, CategoryHouses, 0, 0, 50, 50, 3, kPlacementRefused},
        {"a house on the ground", Ground::Flat, CategoryHouses, 0, 0, 50, 50, 2, kPlacementFree},
        {"shore works at level 2 on water", Ground::Water, CategoryShoreWorks, 0, 0, kPond, kPond, 2, kPlacementFree},
        {"shore works at level 3 on water", Ground::Water, CategoryShoreWorks, 0, 0, kPond, kPond, 3,
            kPlacementRefused},
        {"shore works on dry land", Ground::Flat, CategoryShoreWorks, 0, 0, 50, 50, 2, kPlacementRefused},
        {"a house on water", Ground::Water, CategoryHouses, 0, 0, kPond, kPond, 0, kPlacementRefused},
        {"elevated track over water", Ground::Water, CategoryTrack, 32, 0, kPond, kPond, 4, kPlacementFree},
        {"a new station over a station", Ground::Station, CategoryStation, 0, 0, kBuilt, kBuilt, 2,
            kPlacementClearFirst},
        {"a station part over a station", Ground::Station, CategoryStation, 5, 0, kBuilt, kBuilt, 2, kPlacementRefused},
        {"a house over a station", Ground::Station, CategoryHouses, 0, 0, kBuilt, kBuilt, 2, kPlacementRefused},
        {"track over a station", Ground::Station, CategoryTrack, 32, 0, kBuilt, kBuilt, 2, kPlacementRefused},
        {"a house over a park", Ground::Park, CategoryHouses, 0, 0, kBuilt, kBuilt, 2, kPlacementRefused},
        {"a house over a school", Ground::School, CategoryHouses, 0, 0, kBuilt, kBuilt, 2, kPlacementRefused},
        {"a house over high-speed track", Ground::HighSpeed, CategoryHouses, 0, 0, kBuilt, kBuilt, 2,
            kPlacementRefused},
        {"a house over a house", Ground::House, CategoryHouses, 0, 0, kBuilt, kBuilt, 2, kPlacementClearFirst},
        {"track through a house", Ground::House, CategoryTrack, 32, 0, kBuilt, kBuilt, 2, kPlacementClearFirst},
        {"a house on sloped land", Ground::Sloped, CategoryHouses, 0, 0, kHill, kHill, 2, kPlacementRefused},
        {"track above sloped land", Ground::Sloped, CategoryTrack, 32, 0, kHill, kHill, 3, kPlacementFree},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new grid, and the global pointer must follow at once because the
        // assignment destroys the old one. The land is not rebuilt, so every corner is set flat
        // again to remove an earlier pond or hill.
        grid_ = std::make_unique<CWorldGrid>();
        SingletonTable.worldGrid = grid_.get();
        SetCorners(0, 0, CWorldGrid::kSide - 1, CWorldGrid::kSide - 1, kFlatHeight);
        world_.ClearLists();
        Prepare(c.ground);
        const int result = CBuildTool::CheckPlacement(
            *grid_, c.category, c.subtype, c.direction, c.x, c.y, c.level, kShortStationLength);
        EXPECT_EQ(result, c.expected);
        // A refusal must also reach the neighbours, while a placement that only needs clearing
        // must not be reported as refused.
        EXPECT_EQ(world_.refused, c.expected == kPlacementRefused);
    }
}

TEST_F(CellRulesTest, CheckPlacementCollectsFreeCellsAndCellsToClear) {
    // A free 3 x 2 footprint: every cell at the level is a changed cell,
    // none is to be cleared.
    EXPECT_EQ(CBuildTool::CheckPlacement(*grid_, CategoryHotSpringInns, 1, 0, 20, 20, 2, 5), kPlacementFree);
    // The vectors are compared in order: x runs west from the anchor first, then the next row
    // north follows.
    EXPECT_EQ(world_.changed,
        (std::vector<CellKey>{{20, 20, 2}, {19, 20, 2}, {18, 20, 2}, {20, 19, 2}, {19, 19, 2}, {18, 19, 2}}));
    EXPECT_TRUE(world_.pending.empty());

    // Over a house: its cell is both changed and pending.
    world_.ClearLists();
    Put(CategoryHouses, 0, 30, 30, 2);
    EXPECT_EQ(CBuildTool::CheckPlacement(*grid_, CategoryHouses, 0, 0, 30, 30, 2, 5), kPlacementClearFirst);
    EXPECT_EQ(world_.changed, (std::vector<CellKey>{{30, 30, 2}}));
    EXPECT_EQ(world_.pending, (std::vector<CellKey>{{30, 30, 2}}));
    EXPECT_FALSE(world_.refused);
}

TEST_F(CellRulesTest, TheGamesNeighboursFillTheMapTalliesCellLists) {
    // The lists used from here on are global and keep their contents between tests, so they are
    // emptied both before and after.
    SetGridNeighbours(nullptr); // the game's own: the cell lists of the map tallies
    ClearChangedCellList();
    ClearPendingCellList();
    Put(CategoryHouses, 0, 30, 30, 2);
    EXPECT_EQ(CBuildTool::CheckPlacement(*grid_, CategoryHouses, 0, 0, 30, 30, 2, 5), kPlacementClearFirst);
    EXPECT_EQ(FindChangedCell(30, 30, 2), 1);
    EXPECT_EQ(FindPendingCell(30, 30, 2), 1);
    // The pending entry keeps the category of the object that would be cleared, in its first
    // value.
    EXPECT_EQ(PendingCellList.entries[0].values[0], CategoryHouses);
    EXPECT_EQ(ChangedCellList.refused, 0);

    // A refusal sets the list's refused flag, which the pricing reads.
    EXPECT_EQ(CBuildTool::CheckPlacement(*grid_, CategoryHouses, 0, 0, 300, 30, 2, 5), kPlacementRefused);
    EXPECT_EQ(ChangedCellList.refused, 1);
    ClearChangedCellList();
    ClearPendingCellList();
}

// Seven cells going west from 40 end at 34, exactly where the house stands. The short station ends
// before it, so the same spot is free for one length and needs clearing for the other.
TEST_F(CellRulesTest, ALongStationIsCheckedSevenCellsLong) {
    Put(CategoryHouses, 0, 34, 30, 2); // six cells west of the anchor
    EXPECT_EQ(
        CBuildTool::CheckPlacement(*grid_, CategoryStation, 0, 0, 40, 30, 2, kShortStationLength), kPlacementFree);
    EXPECT_EQ(
        CBuildTool::CheckPlacement(*grid_, CategoryStation, 0, 0, 40, 30, 2, kLongStationLength), kPlacementClearFirst);
}

// The road neighbours of the cell (north, west, east, south) and the shape
// the masks give.
struct RoadShapeCase {
    bool north, west, east, south;
    int shape;
    int subtype, direction;
};

// Four neighbours give sixteen combinations, and all but the empty one have a shape. Subtype 3
// joins four roads, 2 joins three, 1 is a bend and 0 is straight. A junction's direction tells the
// missing side: 0 south, 1 east, 2 north, 3 west. A single neighbour gives a straight piece along
// its own axis, so north alone and north with south both yield subtype 0, direction 0.
TEST_F(CellRulesTest, RoadShapeFollowsTheFifteenMasks) {
    const RoadShapeCase cases[] = {
        {true, true, true, true, 0, 3, 0},
        {true, true, true, false, 1, 2, 0},
        {true, true, false, true, 2, 2, 1},
        {false, true, true, true, 3, 2, 2},
        {true, false, true, true, 4, 2, 3},
        {true, false, true, false, 5, 1, 0},
        {true, true, false, false, 6, 1, 1},
        {false, true, false, true, 7, 1, 2},
        {false, false, true, true, 8, 1, 3},
        {false, false, false, true, 9, 0, 0},
        {true, false, false, true, 10, 0, 0},
        {true, false, false, false, 11, 0, 0},
        {false, false, true, false, 12, 0, 1},
        {false, true, true, false, 13, 0, 1},
        {false, true, false, false, 14, 0, 1},
    };
    constexpr int x = 100, y = 100;
    for (const RoadShapeCase& c : cases) {
        SCOPED_TRACE(c.shape);
        grid_ = std::make_unique<CWorldGrid>();
        // The crossroads case expects direction 0, so even there a cell left unwritten would fail.
        Road(x, y, kRoadCrossroads, 2); // an old shape, replaced below
        if (c.north) Road(x, y - 1);
        if (c.west) Road(x - 1, y);
        if (c.east) Road(x + 1, y);
        if (c.south) Road(x, y + 1);
        EXPECT_EQ(RoadShapeAt(*grid_, x, y), c.shape);
        UpdateRoadShapes(*grid_, 2, x, y);
        EXPECT_EQ(At(x, y, 2).subtype, c.subtype);
        EXPECT_EQ(At(x, y, 2).direction, c.direction);
    }
}

// Without any road neighbour the shape is -1, and UpdateRoadShapes then leaves subtype and
// direction alone. No RoadCellChanged call may be recorded either, since nothing changed.
TEST_F(CellRulesTest, AnIsolatedRoadKeepsItsShape) {
    Road(100, 100, kRoadJunction, 3);
    EXPECT_EQ(RoadShapeAt(*grid_, 100, 100), -1);
    UpdateRoadShapes(*grid_, 2, 100, 100);
    EXPECT_EQ(At(100, 100, 2).subtype, kRoadJunction);
    EXPECT_EQ(At(100, 100, 2).direction, 3);
    EXPECT_TRUE(world_.Named("RoadCellChanged").empty());
}

TEST_F(CellRulesTest, ALevelCrossingConnectsOnlyAlongItsRoad) {
    // A crossing of direction 0 carries its road west-east: it counts as a
    // west or east neighbour, not as a north or south one.
    Put(CategoryTrack, kLevelCrossingRaised, 101, 100, 2, 0);
    // Cell (100, 100) itself is empty in this test: RoadShapeAt looks at the four neighbours and
    // does not need a road in the middle.
    EXPECT_EQ(RoadShapeAt(*grid_, 100, 100), 12); // east only
    Put(CategoryTrack, kLevelCrossingRaised, 100, 101, 2, 0);
    // The eastern crossing is removed so that the southern one is the only possible neighbour.
    Put(CategoryEmpty, 0, 101, 100, 2);
    EXPECT_EQ(RoadShapeAt(*grid_, 100, 100), -1); // south is not road
    Put(CategoryTrack, kLevelCrossingRaised, 100, 101, 2, 1);
    EXPECT_EQ(RoadShapeAt(*grid_, 100, 100), 9); // south only
}

// Cell (11, 11) would be the fourth of the block (10, 10) to (11, 11) and is refused. Cell (12,
// 10) only lengthens the row, and no block of four results.
TEST_F(CellRulesTest, ARoadMayNotCloseATwoByTwoSquare) {
    Road(10, 10);
    Road(11, 10);
    Road(10, 11);
    EXPECT_EQ(CanBuildOverCell(*grid_, 11, 11), 0);
    EXPECT_EQ(CanBuildOverCell(*grid_, 12, 10), 1); // a straight run goes on
    // The refused road writes nothing.
    EXPECT_EQ(grid_->PutObject(CategoryRoad, 0, 0, 11, 11, 2, 0, 0), 0);
    EXPECT_EQ(At(11, 11, 2).category, CategoryEmpty);
    // The refusal path must lower the write flag again too, or the grid would look as if a write
    // were still under way.
    EXPECT_EQ(grid_->writeInProgress, 0);
}

// Of the three track pieces only subtype 32 may be crossed. Subtype 8 is refused, and so is a cell
// that is already a level crossing.
TEST_F(CellRulesTest, ARoadCrossesOnlyTheStraightTrack) {
    Put(CategoryTrack, 32, 20, 20, 2);
    Put(CategoryTrack, 8, 21, 20, 2);
    Put(CategoryTrack, kLevelCrossingLowered, 22, 20, 2);
    EXPECT_EQ(CanBuildOverCell(*grid_, 20, 20), 1);
    EXPECT_EQ(CanBuildOverCell(*grid_, 21, 20), 0);
    EXPECT_EQ(CanBuildOverCell(*grid_, 22, 20), 0);
}

TEST_F(CellRulesTest, ShapeClassesByCategory) {
    EXPECT_EQ(CategoryShapeClass(CategoryHighSpeedTrack), kShapeClassFixedTrack);
    EXPECT_EQ(CategoryShapeClass(CategoryShoreWorks), kShapeClassFixedTrack);
    EXPECT_EQ(CategoryShapeClass(CategoryParks), kShapeClassParkOrSchool);
    EXPECT_EQ(CategoryShapeClass(CategorySchool), kShapeClassParkOrSchool);
    for (int c : {13, 20, 36, 38, 40, 42}) EXPECT_EQ(CategoryShapeClass(c), kShapeClassBuilding) << c;
    for (int c : {0, 1, 5, 6, 9, 11, 12, 43}) EXPECT_EQ(CategoryShapeClass(c), kShapeClassPlain) << c;
    Put(CategoryCondominiums, 0, 5, 5, 2);
    EXPECT_EQ(ShapeClassAt(*grid_, 5, 5, 2), kShapeClassUnownedBuilding);
    // Ownership is marked per column, without a level, and it alone moves the same condominium
    // from the unowned class to the ordinary building class.
    grid_->cellFlags.SetOwned(5, 5);
    EXPECT_EQ(ShapeClassAt(*grid_, 5, 5, 2), kShapeClassBuilding);
}

// Direction 0 rises to the north, 1 to the west, 2 to the south and 3 to the east.
TEST_F(CellRulesTest, SlopeTileFacingFindsTheOneRisingSide) {
    // Cell (40, 40) at level 2 rising toward each direction in turn: the
    // corners on that side one level up.
    struct Rise {
        int direction;
        int raisedCorners[2][2];
    };
    const Rise rises[] = {
        {0, {{40, 40}, {41, 40}}},
        {1, {{40, 40}, {40, 41}}},
        {2, {{40, 41}, {41, 41}}},
        {3, {{41, 40}, {41, 41}}},
    };
    for (const Rise& r : rises) {
        SCOPED_TRACE(r.direction);
        // The corners raised for the previous direction are still up, so the area is levelled
        // first; otherwise more than one side would rise.
        SetCorners(38, 38, 42, 42, kFlatHeight);
        for (const auto& corner : r.raisedCorners) land_->Height(corner[0], corner[1]) = kFlatHeight + 4;
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(SlopeTileFacing(*land_, 40, 40, d, kFlatHeight), d == r.direction ? 1 : 0) << d;
        // The height passed in must be that of the low side. Given the height of the raised side,
        // the same slope is not found.
        EXPECT_EQ(SlopeTileFacing(*land_, 40, 40, r.direction, kFlatHeight + 4), 0);
    }
}

// The ground level follows the lowest corner, 4 / 4 = 1, while the plateau takes the height shared
// by the other three, 8 / 4 = 2.
TEST_F(CellRulesTest, APlateauIsTheLevelOfTheThreeLevelCorners) {
    SetCorner(50, 50, 4); // corner 0 of cell (50, 50) dips: three corners stay at 8
    EXPECT_EQ(land_->Cell(50, 50).groundLevel, 1);
    EXPECT_EQ(PlateauLevel(*land_, 50, 50), 2);
    EXPECT_EQ(PlateauLevel(*land_, 60, 60), 2); // flat: the ground level
}

TEST_F(CellRulesTest, TrackIsKeptAwayFromParksAndStations) {
    // Three levels from 2 fill 2, 3 and 4, so level 5 is the first one clear of the park.
    Put(CategoryParks, 1, 30, 30, 2); // the large park, 3 levels high
    EXPECT_EQ(IsLevelInStructure(*grid_, 30, 30, 4), 1);
    EXPECT_EQ(IsLevelInStructure(*grid_, 30, 30, 5), 0);
    // A station pillar counts as a structure in IsLevelInStructure2 only when the last argument is
    // 1. Plain track is ignored by IsLevelInStructure but found by IsLevelInStructure2 even with
    // that argument at 0.
    Put(CategoryStation, kStationPillar, 31, 30, 5);
    EXPECT_EQ(IsLevelInStructure2(*grid_, 31, 30, 5, 0), 0);
    EXPECT_EQ(IsLevelInStructure2(*grid_, 31, 30, 5, 1), 1);
    Put(CategoryTrack, 32, 32, 30, 5);
    EXPECT_EQ(IsLevelInStructure(*grid_, 32, 30, 5), 0);
    EXPECT_EQ(IsLevelInStructure2(*grid_, 32, 30, 5, 0), 1);
    // The track cell tests read the same rule through the grid's adapter.
    const GridTrackCellContext world(*grid_);
    EXPECT_EQ(world.IsLevelInStructure(30, 30, 4), 1);
    EXPECT_EQ(world.LandGroundLevel(30, 30), 2);
    // OwnerCategory takes the level first and then x and y, unlike the grid functions above.
    EXPECT_EQ(world.OwnerCategory(2, 30, 30), CategoryParks);
}

// Five levels from 2 fill 2 to 6. A track at 6 cuts the building, and the record names its base
// level, not the level asked about. At 7 it is clear, and only the last argument turns the answer
// from kind 0 into kind 1.
TEST_F(CellRulesTest, FindGroundObjectAtLevelNamesWhatATrackWouldCut) {
    Put(CategoryCondominiums, 1, 40, 40, 2); // five levels high
    const GroundObjectRecord reaching = FindGroundObjectAtLevel(*grid_, 40, 40, 6, 0);
    EXPECT_EQ(reaching.kind, 4);
    EXPECT_EQ(reaching.level, 2);
    EXPECT_EQ(reaching.category, CategoryCondominiums);
    EXPECT_EQ(FindGroundObjectAtLevel(*grid_, 40, 40, 7, 0).kind, 0);
    EXPECT_EQ(FindGroundObjectAtLevel(*grid_, 40, 40, 7, 1).kind, 1);
}

// The direction is returned for every subtype here, but the offset depends on it only for subtype
// 0; subtype 3 gives (0, 0). The starting 9s show that both outputs are written in that case as
// well.
TEST_F(CellRulesTest, TheEntranceOffsetFollowsTheDirectionOfASubtypeZeroCell) {
    const int expected[4][2] = {{-1, 1}, {1, -3}, {-3, -2}, {-2, -1}};
    for (int d = 0; d < 4; ++d) {
        Put(CategoryPort, 0, 80, 80, 2, d);
        int dx = 9, dy = 9;
        EXPECT_EQ(GetCellEntranceOffset(*grid_, 80, 80, 2, dx, dy), d);
        EXPECT_EQ(dx, expected[d][0]);
        EXPECT_EQ(dy, expected[d][1]);
    }
    Put(CategoryPort, 3, 80, 80, 2, 2);
    int dx = 9, dy = 9;
    EXPECT_EQ(GetCellEntranceOffset(*grid_, 80, 80, 2, dx, dy), 2);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

} // namespace
