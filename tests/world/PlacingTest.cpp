/*
 * Places structures on the world grid, removes them again and checks what is left in the cells and
 * what was reported on the way. The tests write through the grid's own calls, the composite
 * placers for airport, port and factory, or the build tool, then read raw records back with At and
 * count occupied cells. Notices to the rest of the world land in the list world_.calls in the
 * order they are made, so a test that judges one step empties the list first if earlier steps may
 * have filled it. Level 2 is the ground in these maps.
 */
#include "GridRulesSupport.h"

namespace {

using kvtest::GridRulesMap;

class PlacingTest : public GridRulesMap {
protected:
    // Sums over the levels, so that a test can show that nothing was written above or below the
    // level it works on.
    int CountAllCells() const {
        int n = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level) n += CountCells(level);
        return n;
    }
};

// --- PutObject ---

TEST_F(PlacingTest, AMultiCellBuildingLivesInItsAnchorAndItsContinuationCells) {
    // The given cell becomes the anchor and has the largest coordinates: 3 x 2 at (10, 10) covers
    // x 8..10 and y 9..10.
    ASSERT_NE(grid_->PutObject(CategoryHotSpringInns, 1, 0, 10, 10, 2, 0, 0), 0); // 3 x 2
    EXPECT_EQ(At(10, 10, 2).category, CategoryHotSpringInns);
    EXPECT_EQ(At(10, 10, 2).subtype, 1);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) {
            if (i == 0 && j == 0) continue;
            // Here j runs along x and i along y. A continuation cell stores the distance to add to
            // its own position to reach the anchor: cell (8, 9) holds offsets 2 and 1, and 8 + 2,
            // 9 + 1 gives (10, 10).
            const CellRecord& c = At(10 - j, 10 - i, 2);
            EXPECT_EQ(c.category, CategoryContinuation) << j << "," << i;
            EXPECT_EQ(c.subtype, 1);
            EXPECT_EQ(c.offsetX, j);
            EXPECT_EQ(c.offsetY, i);
        }
    EXPECT_EQ(CountCells(2), 6);
    EXPECT_EQ(CountAllCells(), 6); // the height reserves levels but writes nothing there
    // The marker has to be back at zero once PutObject returns.
    EXPECT_EQ(grid_->writeInProgress, 0);
}

TEST_F(PlacingTest, SharedTrackPiecesFillBytesSixAndSeven) {
    // The first piece stays in subtype; the second and third pieces put on the same cell go to
    // extraPiece1 and extraPiece2 in the order of placing.
    ASSERT_NE(grid_->PutObject(CategoryTrack, 32, 0, 20, 20, 2, 0, 0), 0);
    ASSERT_NE(grid_->PutObject(CategoryTrack, 37, 0, 20, 20, 2, 0, 0), 0);
    EXPECT_EQ(At(20, 20, 2).subtype, 32);
    EXPECT_EQ(At(20, 20, 2).extraPiece1, 37);
    EXPECT_EQ(At(20, 20, 2).extraPiece2, CellRecord::kNoExtraPiece);
    ASSERT_NE(grid_->PutObject(CategoryTrack, 42, 0, 20, 20, 2, 0, 0), 0);
    EXPECT_EQ(At(20, 20, 2).extraPiece2, 42);
    // One of the three again changes nothing and tells nobody.
    world_.calls.clear();
    // The answer is still non-zero although nothing is written, so a non-zero result does not
    // prove that the cell changed.
    ASSERT_NE(grid_->PutObject(CategoryTrack, 37, 0, 20, 20, 2, 0, 0), 0);
    EXPECT_EQ(At(20, 20, 2).subtype, 32);
    EXPECT_EQ(At(20, 20, 2).extraPiece1, 37);
    EXPECT_EQ(At(20, 20, 2).extraPiece2, 42);
    EXPECT_TRUE(world_.calls.empty());
    // A fourth clears the cell and stands alone.
    ASSERT_NE(grid_->PutObject(CategoryTrack, 47, 0, 20, 20, 2, 0, 0), 0);
    EXPECT_EQ(At(20, 20, 2).subtype, 47);
    EXPECT_EQ(At(20, 20, 2).extraPiece1, CellRecord::kNoExtraPiece);
    EXPECT_EQ(At(20, 20, 2).extraPiece2, CellRecord::kNoExtraPiece);
}

// The crossing is one track record standing for both track and road. That is why removal answers
// CategoryTrack and then has to write a road cell back, taking its shape from the neighbours at x
// 49 and 51.
TEST_F(PlacingTest, ARoadOverStraightTrackBecomesALevelCrossingAndRemovingItLeavesTheRoad) {
    Road(49, 50);
    Road(51, 50);
    ASSERT_NE(grid_->PutObject(CategoryTrack, 42, 0, 50, 50, 2, 0, 0), 0);
    ASSERT_NE(grid_->PutObject(CategoryRoad, 0, 0, 50, 50, 2, 0, 0), 0);
    EXPECT_EQ(At(50, 50, 2).category, CategoryTrack);
    EXPECT_EQ(At(50, 50, 2).subtype, kLevelCrossingRaised);
    EXPECT_EQ(At(50, 50, 2).direction, 1);

    EXPECT_EQ(grid_->ClearObject(50, 50, 2, 1), CategoryTrack);
    // The road stays, shaped from its neighbours to the west and east.
    EXPECT_EQ(At(50, 50, 2).category, CategoryRoad);
    EXPECT_EQ(At(50, 50, 2).subtype, kRoadStraight);
    EXPECT_EQ(At(50, 50, 2).direction, 1);
}

// The piece is put at level 2, but four cells at level 3, y 17..20, carry marker subtypes. Removal
// has to empty both levels, whichever of them the call names, hence the count over the whole grid.
TEST_F(PlacingTest, TheSlopePieceMarksTheLevelAboveAndGoesWhole) {
    ASSERT_NE(grid_->PutObject(CategoryTrack, kTrackSlopePiece, 0, 20, 20, 2, 0, 0), 0);
    const int markers[4][2] = {
        {17, kTrackSlopeTop}, {18, kTrackSlopeOpening}, {19, kTrackSlopeBeforeLast}, {20, kTrackSlopeLastOpening}};
    for (const auto& m : markers) {
        EXPECT_EQ(At(20, m[0], 3).category, CategoryTrack);
        EXPECT_EQ(At(20, m[0], 3).subtype, m[1]) << m[0];
    }
    EXPECT_EQ(grid_->ClearObject(20, 18, 3, 1), CategoryTrack); // a marker leads to the piece below
    EXPECT_EQ(CountAllCells(), 0);
}

TEST_F(PlacingTest, AnAirportAtThirtyThirtyCoversItsWholeArea) {
    ASSERT_EQ(PlaceAirport(0, *grid_, kAirportPlacedBuilding, 0, 30, 30, 2, 1), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The anchor (30, 30) is the corner with the largest coordinates, so x 5..30 gives 26
            // columns and y 12..30 gives 19 rows, 494 cells. The loops stop at 39; the count below
            // covers the rest of the level.
            const bool inside = x >= 5 && x <= 30 && y >= 12 && y <= 30;
            EXPECT_EQ(At(x, y, 2).category != CategoryEmpty, inside) << x << "," << y;
        }
    EXPECT_EQ(CountCells(2), kAirportWidth * kAirportDepth);
    EXPECT_EQ(At(23, 23, 2).category, CategoryAirport);
    EXPECT_EQ(At(23, 23, 2).subtype, kAirportMainBuilding);
    // Area 2's first rows are forest, its last grass; every part leads to
    // the main building.
    EXPECT_EQ(At(5, 12, 2).subtype, kAirportForest1);
    EXPECT_EQ(At(5, 18, 2).subtype, kAirportGrass1);
    EXPECT_EQ(At(30, 20, 2).subtype, kAirportGrass2);
    // GetCellSubtype follows a part to its main building, while At returns the raw record: cell
    // (5, 12) is forest by At and the main building here. The argument order differs too, level
    // first here and level last in At.
    EXPECT_EQ(grid_->GetCellSubtype(2, 5, 12), kAirportMainBuilding);
    EXPECT_EQ(grid_->GetCellSubtype(2, 30, 30), kAirportMainBuilding);
}

TEST_F(PlacingTest, AnyCellOfACompositeRemovesTheWhole) {
    struct Composite {
        const char* what;
        int pickX, pickY;
    };
    // None of the picked cells is the anchor of its composite, so each removal has to find its way
    // to the whole from a part.
    const Composite composites[] = {
        {"airport: a forest cell", 5, 12},
        {"airport: a building's continuation cell", 20, 21},
        {"port: a material cell", 76, 78},
        {"factory: a yard cell", 119, 119},
    };
    for (const Composite& c : composites) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(PlaceAirport(0, *grid_, kAirportPlacedBuilding, 0, 30, 30, 2, 1), 1);
        ASSERT_EQ(PlacePort(0, *grid_, 0, 80, 80, 2, 1), 1);
        ASSERT_EQ(PlaceType36Structure(1, nullptr, 0, *grid_, 0, 120, 120, 2, 1), 1);
        const int before = CountCells(2);
        // Read before the removal, because the cell is empty afterwards. The search for leftovers
        // compares resolved categories and relies on airport, port and factory answering with
        // different ones.
        const int pickedCategory = grid_->GetCellCategory(2, c.pickX, c.pickY);
        const int removed = grid_->ClearObject(c.pickX, c.pickY, 2, 1);
        EXPECT_EQ(removed, pickedCategory);
        // Nothing of the picked composite is left; the others stand.
        int left = 0;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x)
                left += At(x, y, 2).category != CategoryEmpty && grid_->GetCellCategory(2, x, y) == removed;
        EXPECT_EQ(left, 0);
        EXPECT_LT(CountCells(2), before);
        // The next round places the same three composites at the same spots and needs them free.
        grid_->EraseAll();
    }
    EXPECT_EQ(CountCells(2), 0);
}

TEST_F(PlacingTest, OwnershipIsClearedOnlyWhenTheBuildingStoodOnTheGround) {
    ASSERT_NE(grid_->PutObject(CategoryHouses, 0, 0, 40, 40, 2, 0, 0), 0);
    grid_->cellFlags.SetOwned(40, 40);
    (void)grid_->ClearObject(40, 40, 2, 1);
    EXPECT_FALSE(grid_->cellFlags.IsOwned(40, 40));

    // The owned flag belongs to the map position and has no level. A house at level 5 shares it
    // with the ground beneath, so taking that house away must leave the flag set.
    ASSERT_NE(grid_->PutObject(CategoryHouses, 0, 0, 41, 40, 5, 0, 0), 0);
    grid_->cellFlags.SetOwned(41, 40);
    (void)grid_->ClearObject(41, 40, 5, 1);
    EXPECT_TRUE(grid_->cellFlags.IsOwned(41, 40));
}

TEST_F(PlacingTest, ClearingAnEmptyCellChangesNothing) {
    // Zero is the answer for nothing removed; no notice may go out either, since listeners would
    // react to a removal that did not happen.
    EXPECT_EQ(grid_->ClearObject(7, 7, 2, 1), 0);
    EXPECT_TRUE(world_.calls.empty());
}

// --- what the neighbours hear, and in which order ---

TEST_F(PlacingTest, WritingARoadTellsTheCellsThenTheRoadShapesThenTheDevelopment) {
    // Road() leaves no entry in the list, which is why the exact comparison below works without
    // clearing it first.
    Road(20, 19);
    ASSERT_NE(grid_->PutObject(CategoryRoad, 0, 0, 20, 20, 2, 0, 0), 0);
    // The position is not spelled alike in each entry: ShipCellSet has the level first,
    // AmbientPlaced has it last, and RoadCellChanged has it between x and y, so "20 2 19" is cell
    // (20, 19) at level 2.
    EXPECT_EQ(world_.calls,
        (std::vector<std::string>{
            "ShipCellSet 2 20 20",
            "AmbientPlaced 20 20 2",
            "RoadCellChanged 20 2 19 0 0", // the neighbour: south only
            "RoadCellChanged 20 2 20 0 0", // the new road: north only
            "DevelopmentTilePlaced 9 0 20 20 2",
        }));
}

TEST_F(PlacingTest, AHighRiseStartsItsConstructionSiteLast) {
    ASSERT_NE(grid_->PutObject(CategoryHighRiseBuildings, 0, 0, 30, 30, 2, 0, 0), 0); // 3 x 2
    ASSERT_FALSE(world_.calls.empty());
    EXPECT_EQ(world_.calls.back(), "SiteStarted 30 30 2 10800000");
    const std::vector<std::string> sets = world_.Named("ShipCellSet");
    // One entry per cell of the 3 x 2 building. The check also guards the call to back() that
    // follows.
    ASSERT_EQ(sets.size(), 6u);
    EXPECT_EQ(sets.back(), "ShipCellSet 2 30 30"); // the anchor after its continuation cells
    EXPECT_EQ(world_.Named("AmbientPlaced").size(), 6u);
}

TEST_F(PlacingTest, TheLargeAmusementParkIsALaunchSiteWhileItStands) {
    ASSERT_NE(grid_->PutObject(CategoryAttractions, kLargeAmusementPark, 0, 40, 40, 2, 0, 0), 0);
    // Guards the index size() - 2 on the next line.
    ASSERT_GE(world_.calls.size(), 2u);
    EXPECT_EQ(world_.calls[world_.calls.size() - 2], "AmbientPlaced 40 40 2");
    EXPECT_EQ(world_.calls.back(), "FireworksSiteAdded 40 40 2");

    world_.calls.clear();
    // The picked cell lies two cells from the anchor on both axes, which lets the checks below
    // tell picked and anchor coordinates apart.
    EXPECT_EQ(grid_->ClearObject(38, 38, 2, 1), CategoryAttractions);
    // The road traffic, the development and the site layer first, then the
    // cells, the anchor's first with its launch site.
    const std::vector<std::string> sequence = world_.Sequence();
    // Needed before the first six entries are copied by iterator; a shorter list would be read
    // past its end.
    ASSERT_GE(sequence.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(sequence.begin(), sequence.begin() + 6),
        (std::vector<std::string>{"RoadVehiclesRemoved", "DevelopmentTileRemoved", "SiteCleared", "ShipCellCleared",
            "AmbientRemoved", "FireworksSiteRemoved"}));
    // The vehicles are removed with the cell the caller picked, (38, 38); the two notices after it
    // already carry the anchor, (40, 40).
    EXPECT_EQ(world_.calls[0], "RoadVehiclesRemoved 2 38 38");
    EXPECT_EQ(world_.calls[1], "DevelopmentTileRemoved 40 40 2");
    EXPECT_EQ(world_.calls[2], "SiteCleared 2 40 40");
    EXPECT_EQ(world_.calls[4], "AmbientRemoved 7 40 40 2"); // the park is 7 levels high
    EXPECT_EQ(world_.Named("FireworksSiteRemoved"), (std::vector<std::string>{"FireworksSiteRemoved 40 40 2"}));
    EXPECT_EQ(world_.Named("ShipCellCleared").size(), 25u);
}

TEST_F(PlacingTest, AStationsRecordIsFreedLastAndOnlyWithTheRecordFlag) {
    grid_->PutBlock(CategoryStation, 0, 5, 2, 1, 0, 60, 60, 2, 0);
    EXPECT_TRUE(world_.calls.empty()); // the block writer tells nobody of its cells
    // The block covers x 56..60 and y 59..60, so this cell is not the anchor. With 0 as the last
    // argument the cells are removed, but neither the station nor the development hears of it.
    EXPECT_EQ(grid_->ClearObject(57, 59, 2, 0), CategoryStation);
    EXPECT_TRUE(world_.Named("StationRemoved").empty());
    EXPECT_TRUE(world_.Named("DevelopmentTileRemoved").empty());

    world_.calls.clear();
    // The station is put back, as the first removal took its cells. With the flag at 1 the station
    // notice comes last and names the anchor, not the picked cell.
    grid_->PutBlock(CategoryStation, 0, 5, 2, 1, 0, 60, 60, 2, 0);
    EXPECT_EQ(grid_->ClearObject(57, 59, 2, 1), CategoryStation);
    EXPECT_EQ(world_.calls.back(), "StationRemoved 60 60 2");
    EXPECT_EQ(CountCells(2), 0);
}

TEST_F(PlacingTest, ALongStationIsRemovedSevenCellsLong) {
    // Set before the removal, which has to cover seven cells of length instead of the five used in
    // the test above.
    world_.platformLength = kLongStationLength;
    grid_->PutBlock(CategoryStation, 0, kLongStationLength, 2, 1, 1, 60, 60, 2, 0); // 2 x 7 at direction 1
    EXPECT_EQ(CountCells(2), 14);
    // The block covers x 59..60 and y 54..60, so this is the corner farthest from the anchor. A
    // removal of five cells in length would leave some of the 14 behind.
    EXPECT_EQ(grid_->ClearObject(59, 54, 2, 1), CategoryStation);
    EXPECT_EQ(CountCells(2), 0);
}

TEST_F(PlacingTest, TheBlockWriterGivesALitStationFixedLightTimes) {
    grid_->PutBlock(CategoryStation, 0, 5, 2, 1, 0, 60, 60, 2, kStructureFlagLit);
    // Timed records are looked up by cell index, row times side plus column, here for the anchor
    // (60, 60).
    const TimedStructureRecord* r = types_->GetTimedRecord(60 * CWorldGrid::kSide + 60);
    ASSERT_NE(r, nullptr);
    // The times are held to half-open ranges and not to exact values: onMinute may be 1080 up to
    // 1139.
    EXPECT_GE(r->onMinute, 1080);
    EXPECT_LT(r->onMinute, 1140);
    EXPECT_GE(r->offMinute, 300);
    EXPECT_LT(r->offMinute, 420);
    EXPECT_GE(r->fadeInMinutes, 60);
    EXPECT_LT(r->fadeInMinutes, 90);
    EXPECT_GE(r->fadeOutMinutes, 60);
    EXPECT_LT(r->fadeOutMinutes, 90);
    EXPECT_EQ(r->intensity, 255);
}

TEST_F(PlacingTest, EraseAllEmptiesTheGridThroughTheRemoval) {
    Road(10, 9);
    // A raised or lowered crossing is a special case for EraseAll: removing a crossing on its own
    // can leave a road cell behind, yet the grid must end empty.
    Put(CategoryTrack, kLevelCrossingLowered, 10, 10, 2, 1);
    ASSERT_NE(grid_->PutObject(CategoryHotSpringInns, 1, 0, 30, 30, 2, 0, 0), 0);
    ASSERT_EQ(PlaceAirport(0, *grid_, kAirportPlacedBuilding, 0, 100, 100, 4, 1), 1);
    // From here on the list holds what EraseAll itself causes. The entries checked below show that
    // it goes through the removal with its notices and does not just blank the cells.
    world_.calls.clear();
    grid_->EraseAll();
    EXPECT_EQ(CountAllCells(), 0);
    EXPECT_FALSE(world_.Named("RoadVehiclesRemoved").empty());
    EXPECT_FALSE(world_.Named("ShipCellCleared").empty());
}

// --- the placement tool ---

TEST_F(PlacingTest, AFailedSkiSlopeCheckRefusesInsteadOfBuilding) {
    PointAt(50, 50);
    // The last argument asks for a real build, so the 0 comes from the failed check and not from a
    // preview.
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategorySkiSlope, 0, 0, 1), 0); // flat land
    EXPECT_EQ(CountAllCells(), 0);
    EXPECT_TRUE(world_.refused);
    EXPECT_EQ(ToolState.previewRefused, 1);
}

TEST_F(PlacingTest, ASkiSlopeStandsOnAnEvenSlope) {
    // Rising toward -y: rows of corners 51, 50 and 49 at 8, 12 and 16.
    for (int x = 50; x <= 51; ++x) {
        // Heights belong to cell corners, and cell row y lies between corner rows y and y + 1. Row
        // 50 thus rises from 8 to 12 and row 49 from 12 to 16, the same 4 on both cells of the
        // slope.
        land_->Height(x, 51) = 8;
        land_->Height(x, 50) = 12;
        land_->Height(x, 49) = 16;
    }
    // The cells are derived from the corner heights and have to be rebuilt after a change, before
    // the tool looks at the land.
    land_->RebuildCells();
    PointAt(50, 50);
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategorySkiSlope, 0, 0, 1), 1);
    EXPECT_EQ(At(50, 50, 2).category, CategorySkiSlope);
    EXPECT_EQ(At(50, 49, 2).category, CategoryContinuation);
    EXPECT_FALSE(world_.refused);
}

class MarinaTest : public PlacingTest {
protected:
    // A marina site for direction 0 at (50, 50): its land row 48 dry and
    // flat at level 2, rows 49 and 50 shore and water.
    void SetUp() override {
        // Runs first, because the lines after it reshape the land it prepares.
        PlacingTest::SetUp();
        // Corner rows 50 and 51 go to 0. Cell row 50 is then low on both sides, row 49 falls from
        // the land to the water, and row 48, between corner rows 48 and 49, keeps its height.
        for (int y = 50; y <= 51; ++y)
            for (int x = 48; x <= 51; ++x) land_->Height(x, y) = 0;
        land_->RebuildCells();
        PointAt(50, 50);
    }
};

TEST_F(MarinaTest, AMarinaAtTheSeaLevelIsBuilt) {
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryMarina, 0, 0, 1), 1);
    EXPECT_EQ(At(50, 50, 2).category, CategoryMarina);
}

TEST_F(MarinaTest, AMarinaOffTheSeaLevelIsRefused) {
    view_->levelCutOn = 1; // the view's cut puts the ground at level 3
    view_->level = 3;
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryMarina, 0, 0, 1), 0);
    EXPECT_EQ(CountAllCells(), 0);
    EXPECT_TRUE(world_.refused);
}

TEST_F(MarinaTest, AMarinaWithoutItsShoreIsRefused) {
    // Flattens the whole map again and so removes the shore that SetUp made. The view is left
    // alone, so the missing shore is what causes the refusal, not the level.
    land_->heights.assign(kLandHeightCount, kFlatHeight);
    land_->RebuildCells();
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryMarina, 0, 0, 1), 0);
    EXPECT_EQ(CountAllCells(), 0);
    EXPECT_TRUE(world_.refused);
}

TEST_F(PlacingTest, ThePlacementToolBuildsOnlyWithCommitAndAnswersOneOnlyWhenBuilt) {
    PointAt(60, 60);
    // A preview answers 0 even on a free site, so 0 means not built and does not by itself mean
    // refused.
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryHouses, 0, 0, 0), 0);
    EXPECT_EQ(CountAllCells(), 0);
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryHouses, 0, 0, 1), 1);
    EXPECT_EQ(At(60, 60, 2).category, CategoryHouses);
    // A park on the site is not replaced by the house; the commit answers 0 and the park stays.
    Put(CategoryParks, 0, 61, 61, 2);
    PointAt(61, 61);
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryHouses, 0, 0, 1), 0);
    EXPECT_EQ(At(61, 61, 2).category, CategoryParks);
}

TEST_F(PlacingTest, TheCursorMarksTheCornerNearestTheViewer) {
    // A 3 x 2 building seen from direction 2: the anchor lies toward the
    // larger coordinates of the cursor cell.
    view_->direction = 2;
    // At direction 2 both axes run backwards, so view cell 215 is map cell 40. The cursor cell
    // becomes the corner with the smallest coordinates, and the anchor lies at 40 + 2 and 40 + 1,
    // that is (42, 41).
    PointAt(255 - 40, 255 - 40); // view cell of map cell (40, 40)
    EXPECT_EQ(CBuildTool::PlaceStructure(*grid_, 0, CategoryHotSpringInns, 1, 0, 1), 1);
    // Direction 2 turns the building by two quarters: still 3 x 2.
    EXPECT_EQ(At(42, 41, 2).category, CategoryHotSpringInns);
    // The tool was given direction 0; the stored 2 comes from the view.
    EXPECT_EQ(At(42, 41, 2).direction, 2);
    EXPECT_EQ(CountCells(2), 6);
}

} // namespace

namespace {

TEST_F(PlacingTest, APortOffTheSeaLevelIsRefused) {
    // This is the check form of the call, with 1 first and 0 last; the tests that build a port
    // pass 0 and 1.
    EXPECT_EQ(PlacePort(1, *grid_, 0, 80, 80, 3, 0), kPlacementRefused);
    EXPECT_TRUE(world_.refused);
    EXPECT_EQ(CountAllCells(), 0);
}

TEST_F(PlacingTest, ACompositeCheckTakesTheWorstOfItsCells) {
    // For this placer the third argument is the one that asks for a check; the first is 1 for
    // building as well.
    EXPECT_EQ(PlaceType36Structure(1, nullptr, 1, *grid_, 0, 120, 120, 2, 0), kPlacementFree);
    Put(CategoryHouses, 0, 119, 119, 2); // in the yard
    EXPECT_EQ(PlaceType36Structure(1, nullptr, 1, *grid_, 0, 120, 120, 2, 0), kPlacementClearFirst);
    Put(CategoryParks, 0, 116, 120, 2); // under the building
    // The house in the yard alone would still give clear first; the park under the building
    // outweighs it. Asking twice must give the same answer, as a check leaves the grid as it was.
    EXPECT_EQ(PlaceType36Structure(1, nullptr, 1, *grid_, 0, 120, 120, 2, 0), kPlacementRefused);
    EXPECT_EQ(PlaceType36Structure(1, nullptr, 1, *grid_, 0, 120, 120, 2, 0), kPlacementRefused);
    EXPECT_EQ(CountCells(2), 2); // a check writes nothing
}

TEST_F(PlacingTest, AStructureCrossesTheViewCutWhenACellLiesBeyondIt) {
    view_->activeRange->cutX = 10;
    ASSERT_NE(grid_->PutObject(CategoryHotSpringInns, 1, 0, 11, 20, 2, 0, 0), 0); // columns 9..11
    ASSERT_NE(grid_->PutObject(CategoryHotSpringInns, 1, 0, 10, 30, 2, 0, 0), 0); // columns 8..10
    ASSERT_NE(grid_->PutObject(CategoryHouses, 0, 0, 12, 40, 2, 0, 0), 0);
    // The cut at 10 still includes column 10. This building spans 9..11 and crosses because of
    // column 11, although the cell asked about is in column 9; the next one spans 8..10 and does
    // not cross.
    EXPECT_EQ(CrossesViewCut(*grid_, 9, 19, 2), 1); // any cell of the structure
    EXPECT_EQ(CrossesViewCut(*grid_, 10, 30, 2), 0);
    EXPECT_EQ(CrossesViewCut(*grid_, 12, 40, 2), 0); // a single cell
    EXPECT_EQ(CrossesViewCut(*grid_, 50, 50, 2), 0); // empty
    view_->activeRange->cutX = MapCellRange::kNoCut;
    EXPECT_EQ(CrossesViewCut(*grid_, 9, 19, 2), 0);
}

} // namespace

namespace {

// Removing a crossing by ClearObject leaves its road; when PutObject clears the cell for a new
// structure, that road must not come back, so one single cell remains on the whole grid.
TEST_F(PlacingTest, ACrossingClearedForANewStructureLeavesNoRoadBehind) {
    Put(CategoryTrack, kLevelCrossingRaised, 30, 30, 2, 1);
    ASSERT_NE(grid_->PutObject(CategoryHouses, 0, 0, 30, 30, 2, 0, 0), 0);
    EXPECT_EQ(At(30, 30, 2).category, CategoryHouses);
    EXPECT_EQ(CountAllCells(), 1);
}

TEST_F(PlacingTest, ElevatedTrackClearsWhatRisesFromTheGroundIntoIt) {
    ASSERT_NE(grid_->PutObject(CategoryCondominiums, 1, 0, 40, 40, 2, 0, 0), 0); // 3 x 3, five levels
    // Five levels from the ground fill levels 2 to 6. Track at level 5 runs through the building,
    // which is therefore removed whole, down to its ground cells.
    ASSERT_NE(grid_->PutObject(CategoryTrack, 32, 0, 39, 39, 5, 0, 0), 0);
    EXPECT_EQ(At(39, 39, 5).category, CategoryTrack);
    EXPECT_EQ(CountCells(2), 0);
    // Above the building's top nothing is cleared.
    ASSERT_NE(grid_->PutObject(CategoryCondominiums, 1, 0, 60, 60, 2, 0, 0), 0);
    // Level 7 is the first one above the top, 2 + 5, so the 3 x 3 building keeps its nine ground
    // cells.
    ASSERT_NE(grid_->PutObject(CategoryTrack, 32, 0, 59, 59, 7, 0, 0), 0);
    EXPECT_EQ(CountCells(2), 9);
}

} // namespace
