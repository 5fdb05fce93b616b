// The map tallies' sweep: what each kind of cell adds to the counts, the
// values and the block sums, the class shares and size class, and when the
// results are published.
#include "TallyTestWorld.h"

#include "sim/PeriodicProcessing.h"
#include "sim/PlayState.h"
#include "world/SpecialTrackPrices.h"
#include "world/TypeClassification.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kvtest {
namespace {

using MapTalliesTest = TallyMapTest;

// The member codes of the n-th group (in code order) of the family with the
// cell count.
std::vector<int> GroupCodes(int family, int cells, int n = 0) {
    // Codes are walked upward, so a group enters this list at its lowest code and n counts groups
    // in that order.
    std::vector<int> seen; // group indexes met so far
    for (int code = 0; code < 255; ++code) {
        const TrackTypeInfo info = GetTrackTypeInfo(code);
        if (info.family != family || GetTrackGroupCellCount(code) != cells) continue;
        if (std::find(seen.begin(), seen.end(), info.index) != seen.end()) continue;
        seen.push_back(info.index);
        // With n = 1 the first matching group makes the size 1 and is passed over; the second
        // makes it 2 and is collected.
        if (int(seen.size()) <= n) continue;
        std::vector<int> members;
        // The second pass starts again at code 0, so the members come out in ascending order and
        // element 0 is the group's lowest code, which the tests below rely on.
        for (int c = 0; c < 255; ++c) {
            const TrackTypeInfo i = GetTrackTypeInfo(c);
            if (i.family == info.family && i.index == info.index) members.push_back(c);
        }
        return members;
    }
    // Fewer than n + 1 matching groups give an empty list, so callers check the size or use at()
    // before they index.
    return {};
}

// Half of the stored cost, in whole units. Multiplying before dividing leaves a single truncation:
// a cost of 101 gives 5050 / 100 = 50.
int64_t GroupValue(int code) {
    const TrackTypeInfo info = GetTrackTypeInfo(code);
    return GetStoredCost(45 + info.family, info.index) * 50 / 100;
}

TEST_F(MapTalliesTest, AnEmptyMapPublishesZeros) {
    YearlyTallySeriesStore()[0] = 777; // a value the sweep overwrites
    RecountAll();
    const MapTallyResultsRecord& r = MapTallyResults;
    for (const int32_t t : r.totals) EXPECT_EQ(t, 0);
    for (const int32_t s : r.classShares) EXPECT_EQ(s, 0);
    EXPECT_EQ(r.dominantClass, 0);
    EXPECT_EQ(r.sizeClass, 0);
    EXPECT_EQ(r.class6Total, 0);
    // One sum checks seven counters at once; it is zero for counts, which do not go below zero,
    // only when each of them is.
    EXPECT_EQ(r.roads + r.ports + r.airports + r.trackCells + r.stations + r.platforms + r.parksAndSchools, 0);
    EXPECT_EQ(r.trackStationValue + r.portValue + r.airportValue, 0);
    EXPECT_EQ(YearlyTallySeriesStore()[0], 0);
    EXPECT_EQ(AssetTallies.blocksPerCall, 1) << "one block per step again";
}

// The three codes lie in a plain row instead of a curve's shape, because the count goes by the
// code in the cell. Of the three cells only the one with curve[0] adds a piece and its value.
TEST_F(MapTalliesTest, AThreeCellCurveCountsOnceAtItsLowestCode) {
    const std::vector<int> curve = GroupCodes(1, 3);
    ASSERT_EQ(curve.size(), 3u);
    for (std::size_t i = 0; i < curve.size(); ++i) Put(10 + int(i), 20, CategoryTrack, uint8_t(curve[i]), 5);
    RecountAll();
    EXPECT_EQ(MapTallyResults.trackCells, 1);
    EXPECT_EQ(MapTallyResults.trackStationValue, GroupValue(curve[0]));
    EXPECT_GT(MapTallyResults.trackStationValue, 0);
}

// A cell can hold up to three pieces, its own and two extra ones, and each is judged by itself.
// Here the first two are the lowest codes of their groups and count, while the third is a later
// member and adds neither a cell nor value.
TEST_F(MapTalliesTest, ASharedTrackCellAddsEachGroupItHoldsTheLowestCodeOf) {
    const std::vector<int> a = GroupCodes(0, 1);
    const std::vector<int> b = GroupCodes(1, 3);
    const std::vector<int> c = GroupCodes(1, 3, 1);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(c.size(), 3u);
    // Two different three-cell groups are needed, or the third piece would belong to the group the
    // second already stands for.
    ASSERT_NE(b[0], c[0]);
    CellRecord& cell = Cell(40, 40, 3);
    // Assigning the whole record resets its other fields, so it has to come before the extra
    // pieces are set.
    cell = CellRecord{CategoryTrack, uint8_t(a[0])};
    cell.extraPiece1 = uint8_t(b[0]); // the lowest code of its group
    cell.extraPiece2 = uint8_t(c[1]); // a member that is not the lowest
    RecountAll();
    EXPECT_EQ(MapTallyResults.trackCells, 2);
    EXPECT_EQ(MapTallyResults.trackStationValue, GroupValue(a[0]) + GroupValue(b[0]));
}

// Bridges and tunnels are counted by their ends and halved, so a lone end gives 0. Codes 121, 122
// and 63 add value but no track cells, which is why the two results are checked apart.
TEST_F(MapTalliesTest, SpecialTrackPieces) {
    struct Case {
        int code;
        int cells; // cells holding the piece
        int trackCells, bridges, crossings, tunnels;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0},
        {4, 2, 2, 1, 0, 0}, // a bridge has two ends
        {4, 1, 1, 0, 0, 0},
        {5, 1, 1, 0, 0, 0},
        {6, 3, 3, 0, 0, 0},
        {7, 1, 1, 0, 0, 0},
        {52, 1, 1, 0, 1, 0},
        {54, 2, 2, 0, 2, 0},
        {121, 2, 0, 0, 0, 1}, // a tunnel has two portals
        {122, 1, 0, 0, 0, 0},
        {63, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets an empty grid, as the pieces of the case before would otherwise be
        // counted again.
        grid_ = std::make_unique<CWorldGrid>();
        // The assignment above destroyed the old grid, so the table must point at the new one
        // before anything is put or counted.
        SingletonTable.worldGrid = grid_.get();
        for (int i = 0; i < c.cells; ++i) Put(100 + i, 100, CategoryTrack, uint8_t(c.code), 4);
        RecountAll();
        const MapTallyResultsRecord& r = MapTallyResults;
        EXPECT_EQ(r.trackCells, c.trackCells) << c.code;
        EXPECT_EQ(r.bridges, c.bridges) << c.code;
        EXPECT_EQ(r.levelCrossings, c.crossings) << c.code;
        EXPECT_EQ(r.tunnels, c.tunnels) << c.code;
        // The value is half the price for each cell holding the piece, whatever the counters say.
        // Code 122 maps to entry 15, so its single cell adds 90,000,000 / 2 = 45,000,000 although
        // no counter here moves.
        const int64_t price = SpecialTrackPriceTable[std::size_t(CommandToIconIndex(c.code))].price;
        EXPECT_EQ(r.trackStationValue, c.cells * (price / 2)) << c.code;
    }
}

// Codes without an icon give 0, and so do -1 and 255. Entry 0 of the price table still has a price
// of its own, so index 0 does not mean a piece without cost.
TEST_F(MapTalliesTest, IconIndexesOfTheSpecialPieces) {
    const std::pair<int, int> cases[] = {{3, 1}, {63, 2}, {120, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {52, 8}, {55, 9},
        {53, 10}, {56, 11}, {54, 12}, {57, 13}, {121, 14}, {122, 15}, {1, 0}, {2, 0}, {8, 0}, {255, 0}, {-1, 0}};
    for (const auto& [code, icon] : cases) EXPECT_EQ(CommandToIconIndex(code), icon) << code;
    EXPECT_EQ(SpecialTrackPriceTable[0].price, 80'000'000);
    EXPECT_EQ(SpecialTrackPriceTable[5].price, 42'000'000);
    EXPECT_EQ(SpecialTrackPriceTable[13].price, 28'000'000);
    EXPECT_EQ(SpecialTrackPriceTable[15].price, 90'000'000);
}

// Ports and airports count by their main part, owned or not, but add value only when owned.
// Company buildings count only when owned.
TEST_F(MapTalliesTest, GroundStructuresAreCountedByKind) {
    Put(1, 1, CategoryRoad, 0);
    Put(2, 1, CategoryRoad, 1);
    Put(3, 1, CategoryParks, 0);
    Put(4, 1, CategorySchool, 0);
    Put(10, 10, CategoryPort, 0); // main part, owned
    grid_->cellFlags.SetOwned(10, 10);
    Put(11, 10, CategoryPort, 1); // a secondary part
    Put(12, 10, CategoryPort, 0); // main part, not owned
    Put(20, 20, CategoryAirport, 0);
    grid_->cellFlags.SetOwned(20, 20);
    Put(21, 20, CategoryAirport, 5); // a secondary part
    for (uint8_t s = 1; s <= 3; ++s) {
        Put(30 + s, 30, CategoryCompanyBuildings, s);
        grid_->cellFlags.SetOwned(30 + s, 30);
        Put(40 + s, 30, CategoryCompanyBuildings, s); // not the company's
    }
    // A second owned building of kind 3 makes the expected counts 1, 1, 2, so the order of the
    // slots, kind minus one, is tested too.
    Put(50, 30, CategoryCompanyBuildings, 3);
    grid_->cellFlags.SetOwned(50, 30);
    // The owned port and the owned airport each add this same land value, so a part counted by
    // mistake would show as a multiple of it.
    world_.landValue = 1'234;
    RecountAll();
    const MapTallyResultsRecord& r = MapTallyResults;
    EXPECT_EQ(r.roads, 2);
    EXPECT_EQ(r.parksAndSchools, 2);
    EXPECT_EQ(r.ports, 2);
    EXPECT_EQ(r.portValue, 1'234) << "the owned port only";
    EXPECT_EQ(r.airports, 1);
    EXPECT_EQ(r.airportValue, 1'234);
    EXPECT_EQ(r.companyBuildings, (std::array<int32_t, 3>{1, 1, 2}));
}

TEST_F(MapTalliesTest, OnlyTheGroundLevelCountsForGroundStructures) {
    // Raising the ground here to level 4 makes the road on level 4 the only one of the three that
    // stands at its ground.
    land_->Cell(5, 5).groundLevel = 4;
    Put(5, 5, CategoryRoad, 0, 4);
    Put(6, 6, CategoryRoad, 0, 3); // above flat land at level 0: not at the ground
    Put(7, 7, CategoryRoad, 0, 0); // low land: structures stand on level 2
    RecountAll();
    EXPECT_EQ(MapTallyResults.roads, 1);
}

TEST_F(MapTalliesTest, BlockSumsComeFromTheCostTable) {
    // Two houses and a continuation cell in block (1, 2), a school in (0, 0).
    Put(16 + 3, 32 + 4, CategoryHouses, 0);
    Put(16 + 5, 32 + 4, CategoryHouses, 1);
    // The continuation cell belongs to the second house, and the expected sums hold just one term
    // per house, so it must add nothing.
    PutContinuation(16 + 4, 32 + 4, 16 + 5, 32 + 4);
    Put(2, 2, CategorySchool, 0);
    RecountAll();
    const CostRecord& h0 = GetCostRecord(CategoryHouses, 0);
    const CostRecord& h1 = GetCostRecord(CategoryHouses, 1);
    const CostRecord& school = GetCostRecord(CategorySchool, 0);
    // Blocks are 16 cells wide: column 16 + 3 falls in block 1 and row 32 + 4 in block 2, while
    // (2, 2) falls in block (0, 0).
    const int houses = TallyBlockIndex(1, 2), schools = TallyBlockIndex(0, 0);
    const MapTallyResultsRecord& r = MapTallyResults;
    EXPECT_EQ(r.blockValues[houses], h0.fields[kCostFieldSize] + h1.fields[kCostFieldSize]);
    EXPECT_EQ(r.blockValues[schools], school.fields[kCostFieldSize]);
    const int kHouse = GetCostDemandCategory(CategoryHouses, 0), kSchool = GetCostDemandCategory(CategorySchool, 0);
    // A negative category would index outside the demand array below, so the test stops here in
    // that case.
    ASSERT_GE(kHouse, 0);
    ASSERT_GE(kSchool, 0);
    // The whole block value is expected under the category of house type 0, so both house types
    // must share one demand category.
    EXPECT_EQ(r.blockDemand[kHouse][houses], r.blockValues[houses]);
    EXPECT_EQ(r.blockDemand[kSchool][schools], r.blockValues[schools]);
    for (int c = 0; c < kTallyClassCount; ++c) {
        const int32_t w = h0.fields[kCostFieldClassWeight0 + c] + h1.fields[kCostFieldClassWeight0 + c];
        EXPECT_EQ(r.blockClasses[c][houses], w) << c;
        // Entry 0 of the totals is the sum of the values, so class c sits at 1 + c and class 6 at
        // entry 7.
        EXPECT_EQ(r.totals[1 + c], w + school.fields[kCostFieldClassWeight0 + c]) << c;
    }
    EXPECT_EQ(r.totals[0], r.blockValues[houses] + r.blockValues[schools]);
    EXPECT_EQ(r.class6Total, r.totals[7]);
    EXPECT_EQ(YearlyTallySeriesStore()[0], r.class6Total) << "entry 0 of the yearly series";
}

TEST_F(MapTalliesTest, AMaterialYardCountsByItsSizeClass) {
    // A 2x2 yard: the anchor carries the size bit, its other cells lead to it.
    Put(9, 9, CategoryMaterialYard, 0);
    // With this mark the yard is priced by cost index 13 instead of its own type 0.
    Cell(9, 9).marks = 0x02;
    CellRecord part{CategoryMaterialYard, 0};
    // The offset leads from (8, 9) one column on to the anchor at (9, 9).
    part.offsetX = 1;
    Cell(8, 9) = part;
    RecountAll();
    // Just one halved cost of index 13 is expected, so the second cell must not add to the value,
    // though the total below also has a term for index 0.
    EXPECT_EQ(MapTallyResults.trackStationValue, GetStoredCost(CategoryMaterialYard, 13) * 50 / 100);
    EXPECT_EQ(MapTallyResults.totals[0],
        GetCostSizeValue(CategoryMaterialYard, 13) + GetCostSizeValue(CategoryMaterialYard, 0));
}

// The record's anchor and the cell at (60, 70) on level 2 must agree for the station to be
// counted; lines, length and use are then read from the record.
TEST_F(MapTalliesTest, StationsAreCountedAtTheAnchorOfTheirRecord) {
    StationRecord& r = stations_->Records[3];
    r.Flags = kStationInUse;
    r.Kind = kStationAtGround;
    r.LineCount = 3;
    r.Data.PlatformLength = kLongPlatform;
    r.AnchorX = 60;
    r.AnchorY = 70;
    r.AnchorLevel = 2;
    Put(60, 70, CategoryStation, 2);
    Put(61, 70, CategoryStation, 0); // a station cell without a record
    RecountAll();
    EXPECT_EQ(MapTallyResults.stations, 1);
    EXPECT_EQ(MapTallyResults.platforms, 3);
    EXPECT_EQ(MapTallyResults.stationsInUse, 1);
    // The build cost of a station, size 3, long platform, at the ground, halved.
    const int64_t amount = GetStoredCost(57, kStationAtGround) / 4 * (3 + 3);
    // A long platform adds half again before the halving. With a stored cost of 4,000 the amount
    // is 1,000 x 6 = 6,000, then 9,000, and 4,500 is counted.
    EXPECT_EQ(MapTallyResults.trackStationValue, (amount + amount / 2) * 50 / 100);
    EXPECT_GT(MapTallyResults.trackStationValue, 0) << "a station adds to the value of an empty map";
}

// The dominant class is stored as class number plus one, so class 5 shows as 6, and 0 means that
// no class has reached 1,000. The size class goes by the class 6 total instead.
TEST_F(MapTalliesTest, ClassSharesDominantClassAndSizeClass) {
    const int32_t homes = GetCostClassWeight(CategoryHouses, 0, 6);
    const int32_t facilities = GetCostClassWeight(CategoryHouses, 0, 5);
    ASSERT_GT(homes, 0);
    ASSERT_GT(facilities, 0);
    struct Case {
        int houses;
        int dominant;
    };
    // Houses weigh only in classes 5 and 6 of the six shares' classes 0..5.
    const int enough = (1'000 + facilities - 1) / facilities; // class 5 reaches 1,000
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{enough - 1, 0}, Case{enough, 6}, Case{3'000, 6}}) {
        grid_ = std::make_unique<CWorldGrid>();
        SingletonTable.worldGrid = grid_.get();
        // Houses fill rows of 256 columns, so the largest case of 3,000 ends in row 11.
        for (int i = 0; i < c.houses; ++i) Put(i % 256, i / 256, CategoryHouses, 0);
        RecountAll();
        const MapTallyResultsRecord& r = MapTallyResults;
        const int64_t total6 = int64_t(c.houses) * homes;
        EXPECT_EQ(r.class6Total, total6);
        // Class 5 is its own largest class, so its share is the full 10,000 from the first house
        // on, even while the dominant class is still 0.
        EXPECT_EQ(r.classShares, (std::array<int32_t, 6>{0, 0, 0, 0, 0, c.houses > 0 ? 10'000 : 0})) << c.houses;
        EXPECT_EQ(r.dominantClass, c.dominant) << c.houses;
        // Each limit belongs to the upper class: a total of exactly 1,000 is already size 1.
        const int expectedSize = total6 < 1'000 ? 0
            : total6 < 5'000                    ? 1
            : total6 < 50'000                   ? 2
            : total6 < 100'000                  ? 3
            : total6 < 150'000                  ? 4
                                                : 5;
        EXPECT_EQ(r.sizeClass, expectedSize) << c.houses;
    }
}

TEST_F(MapTalliesTest, SharesArePartsOfTheLargestClass) {
    // Offices and homes of different weights: each share against the largest.
    for (int i = 0; i < 50; ++i) Put(i, 0, CategoryCompanyBuildings, 4);
    for (int i = 0; i < 50; ++i) Put(i, 1, CategoryHouses, 0);
    RecountAll();
    const MapTallyResultsRecord& r = MapTallyResults;
    // Starting at 1 keeps the division below valid when all six classes are zero.
    int64_t largest = 1;
    // Class 6 takes no part in the comparison, so its total may exceed the largest used here.
    for (int c = 0; c < 6; ++c) largest = std::max<int64_t>(largest, r.totals[1 + c]);
    // Shares are in ten-thousandths and truncated: 300 against a largest of 700 gives 3,000,000 /
    // 700 = 4,285.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(r.classShares[c], r.totals[1 + c] * 10'000 / largest) << c;
}

TEST_F(MapTalliesTest, ResultsArePublishedOnlyAtTheEndOfASweep) {
    Put(200, 200, CategoryRoad, 0);
    // The road lies in block (12, 12), which these steps have already passed, so the zero below
    // shows that the running count is held back and not that the road is still unread.
    for (int step = 0; step < kTallyBlockCount - 1; ++step) TallyMapAssets();
    EXPECT_EQ(MapTallyResults.roads, 0) << "255 steps: the sweep is not complete";
    TallyMapAssets();
    EXPECT_EQ(MapTallyResults.roads, 1);
    Put(201, 200, CategoryRoad, 0);
    TallyMapAssets();
    EXPECT_EQ(MapTallyResults.roads, 1) << "the results lag until the next sweep ends";
}

// The sweep reads only the levels the grid's kept masks name for a block.
// Whatever way the cells change between two sweeps (or within one, in a
// block not reached yet), the results equal a sweep over a grid that never
// kept a mask.
TEST_F(MapTalliesTest, TrackWrittenAnyWayIsCountedAsAFreshGridCountsIt) {
    // The track used must be a one-cell group, so that each written cell counts as one piece; at()
    // throws if there is no such group.
    const int straight = GroupCodes(0, 1).at(0);
    const CellRecord track{CategoryTrack, uint8_t(straight)};
    struct Case {
        const char* name;
        std::function<void(CWorldGrid&)> write;
        int trackCells; // after the write
    };
    const Case cases[] = {
        {"a cell on a level the block held nothing on", [&](CWorldGrid& g) { *g.CellAt(9, 40, 201) = track; }, 2},
        {"the span of all cells", [&](CWorldGrid& g) { g.Cells()[CWorldGrid::CellIndex(13, 250, 250)] = track; }, 2},
        {"the first track cleared", [](CWorldGrid& g) { EraseCellRecord(*g.CellAt(5, 40, 200)); }, 0},
        {"the first track moved up a level",
            [&](CWorldGrid& g) {
                // The old cell is cleared before the new one is written, so the expected count
                // stays 1 and a mask kept from before would miss the piece on level 6.
                EraseCellRecord(*g.CellAt(5, 40, 200));
                *g.CellAt(6, 40, 200) = track;
            },
            1},
    };
    for (const bool inSteps : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inSteps ? ", within a sweep" : ", between sweeps"));
            // The grid object is emptied and not replaced, because the test is about what one grid
            // keeps from sweep to sweep.
            grid_->EraseAll();
            ResetMapTallies();
            Put(40, 200, CategoryTrack, uint8_t(straight), 5);
            RecountAll(); // every block's masks asked
            if (inSteps) {
                // Half the blocks swept; the write lands in a block still ahead.
                for (int step = 0; step < kTallyBlockCount / 2; ++step) TallyMapAssets();
                // The writes of the cases land in block rows 12 and 15, so with the cursor at row
                // 8 they are still ahead of the sweep.
                ASSERT_EQ(AssetTallies.cursorY, kTallyBlocksPerSide / 2);
                c.write(*grid_);
                // Together with the first half this makes exactly one full sweep, and its last
                // step publishes the results.
                for (int step = kTallyBlockCount / 2; step < kTallyBlockCount; ++step) TallyMapAssets();
            } else {
                c.write(*grid_);
                RecountAll();
            }
            // A copy is needed, as the sweep over the fresh grid overwrites the published record.
            const MapTallyResultsRecord counted = MapTallyResults;
            EXPECT_EQ(counted.trackCells, c.trackCells);

            CWorldGrid fresh;
            // The const view reads the tested grid without asking it for writable cells.
            std::ranges::copy(std::as_const(*grid_).Cells(), fresh.Cells().begin());
            SingletonTable.worldGrid = &fresh;
            // Clearing the tallies first keeps the second count from resting on results of the
            // first.
            ResetMapTallies();
            RecountAll();
            // The fresh grid is a local that ends with this pass of the loop, so the table must go
            // back to the fixture's grid before then.
            SingletonTable.worldGrid = grid_.get();
            EXPECT_EQ(counted.trackCells, MapTallyResults.trackCells);
            EXPECT_EQ(counted.trackStationValue, MapTallyResults.trackStationValue);
        }
    }
}

// Only the second line is completed, so its 2,500 is added in full, without the halving used for
// track, and the 1,000 of the first is left out.
TEST_F(MapTalliesTest, CompletedMapEdgeLinesAddTheirValue) {
    world_.completed = {false, true};
    world_.lineValue = {1'000, 2'500};
    RecountAll();
    EXPECT_EQ(MapTallyResults.trackStationValue, 2'500);
    EXPECT_EQ(MapTallyResults.linesCompleted, (std::array<int32_t, 2>{0, 1}));
}

TEST_F(MapTalliesTest, WithoutAWorldGridNothingChanges) {
    SingletonTable.worldGrid = nullptr;
    // A marker value: a sweep that published without a grid would replace it with 0.
    MapTallyResults.roads = 5;
    RecountAll();
    EXPECT_EQ(MapTallyResults.roads, 5);
    EXPECT_EQ(AssetTallies.blocksPerCall, 1);
}

TEST_F(MapTalliesTest, TheYearStepMovesTheStoredSeriesAlong) {
    SetPeriodicOwners(nullptr); // the game's own owners
    PlayState.suspended = 0;
    const std::span<int64_t, kYearlyTallyLength> series = YearlyTallySeriesStore();
    // Distinct values show where each entry goes: the 100 of entry 0 must arrive in entry 1, entry
    // 0 starts again at 0 and the oldest value drops off the end.
    for (int i = 0; i < kYearlyTallyLength; ++i) series[i] = 100 + i;
    ShiftYearlyHistory();
    const std::span<int64_t, kYearlyTallyLength> shifted = YearlyTallySeriesStore();
    EXPECT_EQ(shifted[0], 0);
    for (int i = 1; i < kYearlyTallyLength; ++i) EXPECT_EQ(shifted[i], 100 + i - 1) << i;
    // The play state is global, so it is put back to its defaults for the tests that run after
    // this one.
    PlayState = PlayStateRecord{};
}

} // namespace
} // namespace kvtest
