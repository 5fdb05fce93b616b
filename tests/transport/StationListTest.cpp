// The station list: creating, rebuilding and removing stations, the row
// position and platform geometry of station cells, the construction check's
// refusals and rebuilds, the layout tables, and saved-game section 15 in
// both formats with its refusals.
#include "StationWorldSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace kvtest {
namespace {

using StationListTest = StationMap;

// Building a string copies the name up to its NUL, so comparisons go by content and not by
// address.
std::u16string NameOf(const StationRecord& r) { return std::u16string(r.Name); }

// A length of 5 or less is stored as 5 and anything above as 7: 0 and 4 give 5, while 6 and 100
// give 7. No length is refused here, unlike in the saved section, where a 6 is an error.
TEST_F(StationListTest, PlatformLengthsAreFiveOrSeven) {
    struct Case {
        int given, stored;
    };
    for (const Case& c : {Case{4, 5}, Case{0, 5}, Case{5, 5}, Case{6, 7}, Case{7, 7}, Case{8, 7}, Case{100, 7}}) {
        SCOPED_TRACE(c.given);
        // Starting the list afresh in each round frees record 0 again, which is why the next build
        // must return index 0.
        stations_->Init();
        const int index = Build(kStationAtGround, 2, c.given, 0, 100, 100, 0);
        ASSERT_EQ(index, 0);
        EXPECT_EQ(stations_->Records[0].Data.PlatformLength, c.stored);
        // The block goes down before OnTilePlaced is reported, so it is the call before the last.
        // Its first number is the line count less one and its third the number of rows, one per
        // line plus the building row: 2 lines give 1 and 3.
        EXPECT_EQ(world_.calls.at(world_.calls.size() - 2),
            "PutStationBlock 1," + std::to_string(c.stored) + ",3,0,100,100,0");
    }
}

TEST_F(StationListTest, ANewStationTakesTheLowestFreeRecord) {
    ASSERT_EQ(Build(kStationElevated, 3, 7, 1, 50, 60, 4), 0);
    ASSERT_EQ(Build(kStationDepot, 1, 5, 0, 80, 60, 0), 1);
    // A timetable left behind by an earlier station is made fresh again.
    StationTimetableRecord& timetable = *timetables_->Record(0);
    // The entry is spoiled before the station goes, so the check further down shows that it is
    // fresh after removal and build together, not which of the two renews it.
    timetable.EntryFlags[3][0] = 0x0040;
    ASSERT_EQ(stations_->RemoveStation(50, 60, 4), 1);
    // These registrations are made after the removal, so it must be the next build that clears
    // train 7. Train 8 belongs to station 1 and guards against clearing every slot.
    stations_->TrainStation[7] = 0;
    stations_->TrainStopTime[7] = 123;
    stations_->TrainStation[8] = 1;
    stations_->TrainStopTime[8] = 456;
    world_.calls.clear();
    ASSERT_EQ(Build(kStationUnderground, 5, 5, 2, 30, 40, 1), 0);

    const StationRecord& r = stations_->Records[0];
    EXPECT_EQ(r.Kind, kStationUnderground);
    EXPECT_EQ(r.LineCount, 5);
    EXPECT_EQ(r.Flags, kStationInUse);
    EXPECT_EQ(r.AnchorX, 30);
    EXPECT_EQ(r.AnchorY, 40);
    EXPECT_EQ(r.AnchorLevel, 1);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(NameOf(r), u"Station 001");
    EXPECT_EQ(NameOf(stations_->Records[1]), u"Station 002");
    EXPECT_EQ(NameOf(stations_->Records[2]), u"Station");
    EXPECT_EQ(timetable.EntryFlags[3][0], kInitialEntryFlags);
    // Five lines in direction 2 give 4 (lines less one), length 5 and 6 rows. OnTilePlaced repeats
    // the 4 and the anchor cell.
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"PutStationBlock 4,5,6,2,30,40,1", "OnTilePlaced 5,4,30,40,1"}));
    // The trains registered at station 0 forget it; the others keep theirs.
    EXPECT_EQ(stations_->TrainStopTime[7], 0);
    EXPECT_EQ(stations_->TrainStopTime[8], 456);
    EXPECT_EQ(stations_->CountFree(), kStationRecords - 2);
    EXPECT_EQ(stations_->IndexOf(&stations_->Records[1]), 1);
    // Record 2 lies inside the array but is free, and a free record has no index.
    EXPECT_EQ(stations_->IndexOf(&stations_->Records[2]), -1);
    EXPECT_EQ(stations_->FindByCell(80, 60, 0), &stations_->Records[1]);
    // Only the anchor cell finds a station. The block of this one runs over x 76..80, so (79, 60)
    // is part of it and still finds nothing.
    EXPECT_EQ(stations_->FindByCell(79, 60, 0), nullptr);
}

// The whole list is compared through its saved form, so a refused build that touched any saved
// byte of any record would show up here.
TEST_F(StationListTest, AFullListChangesNothing) {
    // Anchors stand 10 cells apart, 20 to a row, so the 5 x 2 blocks never touch. The 100 records
    // take x 10..200 and y 10..50, which leaves (250, 250) open for the build that must fail for
    // want of a record alone.
    for (int i = 0; i < kStationRecords; ++i)
        ASSERT_EQ(stations_->AddStation(0, 0, 1, 5, 0, 10 + (i % 20) * 10, 10 + (i / 20) * 10, 0), 1) << i;
    EXPECT_EQ(stations_->CountFree(), 0);
    std::vector<std::uint8_t> before(CStationList::GetSectionSize());
    ASSERT_EQ(stations_->WriteSection(before), 1);
    world_.calls.clear();
    EXPECT_EQ(stations_->AddStation(0, 0, 1, 5, 0, 250, 250, 0), 0);
    std::vector<std::uint8_t> after(before.size());
    ASSERT_EQ(stations_->WriteSection(after), 1);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(world_.calls.empty());
    EXPECT_EQ(grid_->CellAt(0, 250, 250)->category, CategoryEmpty);
}

// Row 0 is the building row and a station of n lines has rows 0 to n. In directions 0 and 1 the
// row is the distance from the anchor, in direction 2 the distance from the far side: with the
// anchor at y 50 and 3 lines, y 50 is row 3 and y 47 is row 0.
TEST_F(StationListTest, RowPositionsByDirection) {
    PutStationCells(*grid_, 3, 5, 0, 100, 100, 2);
    PutStationCells(*grid_, 3, 5, 2, 100, 50, 2);
    PutStationCells(*grid_, 2, 7, 1, 50, 100, 2);
    struct Case {
        int x, y, row, direction;
    };
    const Case cases[] = {
        // Direction 0: the anchor's row is the building row.
        {100, 100, 0, 0},
        {96, 100, 0, 0},
        {98, 99, 1, 0},
        {98, 98, 2, 0},
        {96, 97, 3, 0},
        // Direction 2: the farthest row is.
        {100, 50, 3, 2},
        {97, 49, 2, 2},
        {100, 47, 0, 2},
        // Direction 1: by x.
        {50, 100, 0, 1},
        {49, 94, 1, 1},
        {48, 96, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        // The -1 is renewed for each cell, so a direction left over from the cell before cannot
        // pass for an answer.
        int direction = -1;
        EXPECT_EQ(GetPlatformPositionAt(c.x, c.y, 2, &direction), c.row);
        EXPECT_EQ(direction, c.direction);
        // The direction is optional, and passing null must not alter the row.
        EXPECT_EQ(GetPlatformPositionAt(c.x, c.y, 2, nullptr), c.row);
        // This holds for row 0, which is not always the row of the anchor: in direction 2 the
        // anchor (100, 50) is in row 3 and gets 0.
        EXPECT_EQ(IsStationAnchorLineCell(c.x, c.y, 2), c.row == 0 ? 1 : 0);
    }
    // Not a station: an empty cell, another level, track, off the map.
    *grid_->CellAt(2, 10, 10) = CellRecord{CategoryTrack, 32, 0};
    struct Elsewhere {
        int x, y, level;
    };
    // (101, 100) is one cell past the anchor. Coordinates run 0..255 and levels 0..15, so 256 and
    // 16 are the first values outside the map.
    for (const Elsewhere& c : {Elsewhere{101, 100, 2}, Elsewhere{100, 100, 3}, Elsewhere{10, 10, 2},
             Elsewhere{-1, 5, 2}, Elsewhere{5, 256, 2}, Elsewhere{5, 5, 16}}) {
        EXPECT_EQ(GetPlatformPositionAt(c.x, c.y, c.level, nullptr), -1) << c.x << "," << c.y;
        EXPECT_EQ(IsStationAnchorLineCell(c.x, c.y, c.level), 0) << c.x << "," << c.y;
    }
}

// An end is named by a direction from 0 to 3, and only the two that lie on the axis of the
// platform exist. Directions 1 and 3 are the ends along x, 0 and 2 those along y.
TEST_F(StationListTest, PlatformEndsAndDistances) {
    ASSERT_EQ(Build(0, 2, 7, 0, 100, 100, 0), 0); // axis along x, x 94..100
    ASSERT_EQ(Build(0, 2, 5, 3, 50, 50, 0), 1);   // axis along y, y 46..50
    const StationRecord& alongX = stations_->Records[0];
    const StationRecord& alongY = stations_->Records[1];
    struct Case {
        const StationRecord* station;
        int end;
        // Only the coordinate along the axis is replaced, by the cell just past the platform: x
        // 94..100 gives 101 or 93, and y keeps the 8 passed in. An end off the axis puts -999 in
        // the coordinate across that end.
        int x, y;  // after GetPlatformCell from (7, 8)
        // The distance counts from the named end. (97, 48) is the middle of both platforms, so
        // each pair of ends agrees: 100 - 97 and 97 - 94 are 3, 50 - 48 and 48 - 46 are 2. The
        // other coordinate is ignored, as y 48 is far from the first station.
        int index; // GetPlatformIndex at (97, 48)
    };
    const Case cases[] = {
        {&alongX, 1, 101, 8, 3},
        {&alongX, 3, 93, 8, 3},
        {&alongX, 0, -999, 8, -1},
        {&alongX, 2, -999, 8, -1},
        {&alongY, 0, 7, 51, 2},
        {&alongY, 2, 7, 45, 2},
        {&alongY, 1, 7, -999, -1},
        {&alongY, 3, 7, -999, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.station == &alongX ? "x axis" : "y axis") << " end " << c.end);
        // Both are changed through references, so every case needs its own start values.
        int x = 7, y = 8;
        c.station->GetPlatformCell(c.end, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(c.station->GetPlatformIndex(c.end, 97, 48), c.index);
    }
    // A direction above 3 names no end.
    grid_->CellAt(0, 100, 100)->direction = 4;
    // Changing the grid cell alone is enough, because the direction is read from the cell at the
    // anchor and not from the record. Here both coordinates are lost, not just one.
    int x = 7, y = 8;
    alongX.GetPlatformCell(1, x, y);
    EXPECT_EQ(x, -999);
    EXPECT_EQ(y, -999);
    EXPECT_EQ(alongX.GetPlatformIndex(1, 97, 100), -1);
}

TEST_F(StationListTest, LayoutTables) {
    // The arguments are lines, kind and length. The list runs from the farthest line to the
    // building row, with three entries for each line, and ends in an entry of zeros.
    const StationLayoutEntry* list = GetStationLayout(2, 1, 7);
    ASSERT_NE(list, nullptr);
    const StationLayoutEntry expected[] = {
        {5, 25, 1, -2},
        {6, 32, 0, -2},
        {5, 26, 1, -2}, // line 2, mirrored
        {5, 26, 0, -1},
        {6, 32, 0, -1},
        {5, 25, 0, -1}, // line 1
        {5, 24, 0, 0},  // the building row
        {0, 0, 0, 0},
    };
    // The eight expected entries include the closing zeros, so a list without its end mark fails
    // too.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].category, expected[i].category);
        EXPECT_EQ(list[i].subtype, expected[i].subtype);
        EXPECT_EQ(list[i].mirrored, expected[i].mirrored);
        EXPECT_EQ(list[i].rowOffset, expected[i].rowOffset);
    }
    struct Base {
        int type, length, subtype;
    };
    // With one line the building row is the fourth entry, index 3. Kinds outside the table fall
    // back to those of kind 0: 9 with length 7 gives 21. Length 6 counts as 5 here, although a new
    // station stores it as 7.
    for (const Base& b : {Base{0, 5, 5}, Base{0, 7, 21}, Base{1, 5, 8}, Base{2, 5, 14}, Base{2, 7, 30}, Base{3, 5, 11},
             Base{3, 7, 27}, Base{9, 7, 21}, Base{-1, 6, 5}}) {
        const StationLayoutEntry* l = GetStationLayout(1, b.type, b.length);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l[3].subtype, b.subtype) << b.type << "/" << b.length;
    }
    EXPECT_EQ(GetStationLayout(0, 0, 5), nullptr);
    EXPECT_EQ(GetStationLayout(6, 0, 5), nullptr);
    // Three pieces for each line and one for the building row, without the closing zeros: 4 for
    // one line, 16 for five.
    for (int n = 1; n <= kMaxStationLines; ++n) EXPECT_EQ(StationLayoutCounts[n - 1], 3 * n + 1) << n;
}

// --- the construction check ---

// A 5-cell, 2-line station of kind 0 in direction 0 anchored at (100, 100)
// on level 1 spans x 96..100, y 98..100; its building row is y 100.
constexpr int kX = 100, kY = 100, kListLevel = 1;

// Each case changes one thing on an otherwise open map and expects exactly one flag, or none. The
// same straight track that is accepted in the line rows is refused in the building row.
TEST_F(StationListTest, CheckConstructionFlags) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, as they must to become plain function pointers, so all they
        // change has to come in as an argument.
        void (*prepare)(CWorldGrid& grid, CLand& land, FakeStationWorld& world);
        int x, y;
        std::uint16_t result;
    };
    const Case cases[] = {
        {"OpenGround", [](CWorldGrid&, CLand&, FakeStationWorld&) {}, kX, kY, 0},
        // The block reaches past the map's edge; the bent track inside is
        // not looked at.
        {"OffTheMap",
            [](CWorldGrid& g, CLand&, FakeStationWorld&) {
                *g.CellAt(kListLevel, 0, 99) = CellRecord{CategoryTrack, 64, 0};
            },
            2, kY, kStationBlocked},
        {"SlopeReachesTheLevel",
            [](CWorldGrid&, CLand& land, FakeStationWorld&) {
                // Cells are stored 256 to a row and heights 257, since heights belong to the
                // corners and a row has one corner more than cells. Using one stride for both
                // would raise the wrong place.
                land.cells[100 * 256 + 97].sloped = 1;
                land.heights[100 * 257 + 97] = 4; // lowest corner: 4 quarters, one level
                land.cells[100 * 256 + 97].lowestCorner = 0;
            },
            kX, kY, kStationBlocked},
        {"SchoolOnTheGround",
            [](CWorldGrid& g, CLand& land, FakeStationWorld&) {
                land.cells[99 * 256 + 98].groundLevel = 1;
                *g.CellAt(1, 98, 99) = CellRecord{CategorySchool, 0, 0};
            },
            kX, kY, kStationBlocked},
        {"TrackAcrossTheAxis",
            [](CWorldGrid& g, CLand&, FakeStationWorld&) {
                *g.CellAt(kListLevel, 98, 99) = CellRecord{CategoryTrack, 37, 0};
            },
            kX, kY, kStationTrackAcross},
        {"StraightTrackAlongTheAxis",
            [](CWorldGrid& g, CLand&, FakeStationWorld&) {
                *g.CellAt(kListLevel, 97, 99) = CellRecord{CategoryTrack, 32, 0};
                *g.CellAt(kListLevel, 98, 98) = CellRecord{CategoryTrack, 42, 0};
            },
            kX, kY, 0},
        {"TrainOnTheTrack",
            [](CWorldGrid& g, CLand&, FakeStationWorld& w) {
                *g.CellAt(kListLevel, 97, 99) = CellRecord{CategoryTrack, 32, 0};
                // The case before accepts this very piece of straight track, so the train alone
                // causes the refusal.
                w.trainOnTrack = 1;
            },
            kX, kY, kStationTrainInside},
        {"TrackInTheBuildingRow",
            [](CWorldGrid& g, CLand&, FakeStationWorld&) {
                *g.CellAt(kListLevel, 99, 100) = CellRecord{CategoryTrack, 32, 0};
            },
            kX, kY, kStationBuildingTrack},
        {"StationCellWithoutARecord",
            [](CWorldGrid& g, CLand&, FakeStationWorld&) { PutStationCells(g, 2, 5, 0, kX, kY, kListLevel); }, kX, kY,
            kStationInTheWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Grid, land and neighbours are all renewed, or the track and slopes of one case would add
        // flags to the next.
        for (CellRecord& cell : grid_->Cells()) cell = CellRecord{};
        FakeStationWorld world(*grid_);
        SetStationWorld(&world);
        land_->heights.assign(kLandHeightCount, 0);
        for (LandCell& cell : land_->cells) cell = LandCell{kLandDry};
        c.prepare(*grid_, *land_, world);
        // The order is length, corner, kind, lines, direction and position, whereas AddStation
        // takes the rebuild flag, kind, lines and then length. All are plain numbers, so a mix-up
        // would still compile.
        EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 0, c.x, c.y, kListLevel), c.result);
        // The world of this case dies at the end of the round, so the pointer must go back to the
        // one that outlives it.
        SetStationWorld(&world_);
    }
}

// The piece 32 runs along the axis and may stay, so it matters whether a train stands on it. The
// piece 37 lies across and is refused without a question, which leaves a single call.
TEST_F(StationListTest, TrackIsOnlyAskedAboutWithCarsOnTheStraightPieces) {
    *grid_->CellAt(kListLevel, 97, 99) = CellRecord{CategoryTrack, 32, 0};
    *grid_->CellAt(kListLevel, 96, 98) = CellRecord{CategoryTrack, 37, 0};
    EXPECT_EQ(stations_->CheckConstruction(5, 0, 0, 2, 0, kX, kY, kListLevel), kStationTrackAcross);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"IsTrackOccupied 97,99,1,1"}));
}

TEST_F(StationListTest, CornersNameTheOtherEndsOfTheBlock) {
    // The anchor (100, 100) of a 7 x 3 block in direction 0 from each corner.
    *grid_->CellAt(kListLevel, 100, 98) = CellRecord{CategoryTrack, 37, 0};
    struct Case {
        int corner, x, y;
    };
    // With a corner given, the position is that corner and the anchor is worked out from it.
    // Corner 2 is opposite the anchor: (94, 98) plus 6 and 2 gives (100, 100). Corner -1 behaves
    // like corner 0 and takes the position as the anchor.
    for (const Case& c : {Case{-1, 100, 100}, Case{0, 100, 100}, Case{1, 94, 100}, Case{2, 94, 98}, Case{3, 100, 98}})
        EXPECT_EQ(stations_->CheckConstruction(7, c.corner, 0, 2, 0, c.x, c.y, kListLevel), kStationTrackAcross)
            << c.corner;
    // Direction 1 swaps the extents: 3 along x, 7 along y.
    *grid_->CellAt(kListLevel, 100, 98) = CellRecord{};
    *grid_->CellAt(kListLevel, 98, 94) = CellRecord{CategoryTrack, 32, 0};
    // From the opposite corner the anchor is now (98 + 2, 94 + 6). Piece 32 counts as lying across
    // here because the axis runs along y.
    EXPECT_EQ(stations_->CheckConstruction(7, 2, 0, 2, 1, 98, 94, kListLevel), kStationTrackAcross);
    EXPECT_EQ(stations_->CheckConstruction(7, -1, 0, 2, 1, 100, 100, kListLevel), kStationTrackAcross);
}

// A station may be built over if the new block has the same kind and direction, covers the old one
// wholly and keeps its building row. Otherwise the old station is simply in the way.
TEST_F(StationListTest, ReCoveringAStationRebuildsIt) {
    ASSERT_EQ(Build(kStationAtGround, 2, 5, 0, kX, kY, kListLevel), 0);
    ASSERT_EQ(Build(kStationAtGround, 1, 5, 0, 150, 150, kListLevel), 1);
    world_.calls.clear();

    // Exactly over it, nobody inside.
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 0, kX, kY, kListLevel), kStationRebuild);
    // The check leaves its finding in this global, which a later AddStation with the rebuild flag
    // reads.
    EXPECT_EQ(StationRebuildTarget.index, 0);
    EXPECT_EQ(StationRebuildTarget.x, kX);
    EXPECT_EQ(StationRebuildTarget.y, kY);
    EXPECT_EQ(StationRebuildTarget.level, kListLevel);
    EXPECT_EQ(world_.calls.back(), "IsStationEmptyOfTrains 100,100,1");

    // A car inside.
    world_.trainInStation = true;
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 0, kX, kY, kListLevel), kStationTrainInside);
    world_.trainInStation = false;

    // Longer and with one more line, over the same building row: a rebuild.
    EXPECT_EQ(stations_->CheckConstruction(7, -1, kStationAtGround, 3, 0, kX + 2, kY, kListLevel), kStationRebuild);
    // Another kind, another direction, a partial overlap, two stations.
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationElevated, 2, 0, kX, kY, kListLevel), kStationInTheWay);
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 2, kX, kY, kListLevel), kStationInTheWay);
    // Three cells on, the block spans x 99..103 and leaves x 96..98 of the old station uncovered.
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 0, kX + 3, kY, kListLevel), kStationInTheWay);
    // One row up, the block ends at y 99, so the old building row at y 100 would stay outside.
    EXPECT_EQ(stations_->CheckConstruction(5, -1, kStationAtGround, 2, 0, kX, kY - 1, kListLevel), kStationInTheWay);
    // The mask looks at one flag only, so others may be set along with it.
    EXPECT_EQ(stations_->CheckConstruction(7, -1, kStationAtGround, 5, 1, 150, 150, kListLevel) & kStationInTheWay,
        kStationInTheWay);
    // A refused check leaves the last target.
    EXPECT_EQ(StationRebuildTarget.index, 0);

    // The rebuild: the old block comes off, the record keeps its kind, name
    // and index and takes the new footprint.
    stations_->TrainStation[3] = 0;
    stations_->TrainLine[3] = 2;
    // The check comes first because AddStation is not told which record to rebuild, only where the
    // new block goes.
    ASSERT_EQ(stations_->CheckConstruction(7, -1, kStationAtGround, 3, 0, kX + 2, kY, kListLevel), kStationRebuild);
    world_.calls.clear();
    ASSERT_EQ(stations_->AddStation(1, kStationAtGround, 3, 7, 0, kX + 2, kY, kListLevel), 1);
    // The old block must leave at its old anchor (100, 100) before the new one is put at 102,
    // because the two overlap: clearing afterwards would take cells of the new station away.
    EXPECT_EQ(world_.calls,
        (std::vector<std::string>{"ClearStationBlock 100,100,1", "OnTileRemoved 100,100,1",
            "PutStationBlock 2,7,4,0,102,100,1", "OnTilePlaced 5,2,102,100,1"}));
    const StationRecord& r = stations_->Records[0];
    EXPECT_EQ(r.AnchorX, kX + 2);
    EXPECT_EQ(r.LineCount, 3);
    EXPECT_EQ(r.Data.PlatformLength, 7);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(NameOf(r), u"Station 001");
    EXPECT_EQ(stations_->TrainLine[3], 0);
    // A rebuild reuses its record, so the same two stay in use.
    EXPECT_EQ(stations_->CountFree(), kStationRecords - 2);
}

TEST_F(StationListTest, ARebuildNeedsATarget) {
    EXPECT_EQ(stations_->AddStation(1, 0, 2, 5, 0, kX, kY, kListLevel), 0);
    // The target must name a record in use, so an index within the list is not enough.
    StationRebuildTarget.index = 7; // a free record
    EXPECT_EQ(stations_->AddStation(1, 0, 2, 5, 0, kX, kY, kListLevel), 0);
    EXPECT_TRUE(world_.calls.empty());
    // A station has 1 to 5 lines. This limit holds for plain builds too, and a refusal neither
    // uses up a record nor calls the neighbours.
    for (int lines : {0, 6, -1}) EXPECT_EQ(stations_->AddStation(0, 0, lines, 5, 0, kX, kY, kListLevel), 0) << lines;
    EXPECT_EQ(stations_->CountFree(), kStationRecords);
}

TEST_F(StationListTest, RemovingAStation) {
    ASSERT_EQ(Build(kStationAtGround, 2, 5, 0, kX, kY, kListLevel), 0);
    stations_->Records[0].Data.BoardedToday = 40;
    stations_->TrainStation[5] = 0;
    stations_->TrainTimes[2][5] = 99;
    world_.calls.clear();
    // The cell belongs to the block but is not the anchor, and only the anchor removes a station.
    EXPECT_EQ(stations_->RemoveStation(kX - 1, kY, kListLevel), 0);
    EXPECT_EQ(stations_->RemoveStation(kX, kY, kListLevel), 1);
    // Unlike a rebuild, a removal does not clear the block itself; it only reports the tile.
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"OnTileRemoved 100,100,1"}));
    const StationRecord& r = stations_->Records[0];
    EXPECT_FALSE(r.InUse());
    EXPECT_EQ(r.AnchorX, -1);
    EXPECT_EQ(r.Index, -1);
    EXPECT_EQ(NameOf(r), u"Station");
    EXPECT_EQ(r.Data.BoardedToday, 0);
    // The kind is left behind in the free record, so the in-use flag and not the kind tells
    // whether a record counts.
    EXPECT_EQ(r.Kind, kStationAtGround);
    EXPECT_EQ(stations_->TrainTimes[2][5], 0);
    EXPECT_EQ(stations_->CountFree(), kStationRecords);
}

// --- section 15 ---

std::vector<std::uint8_t> Section(const CStationList& list) {
    std::vector<std::uint8_t> bytes(CStationList::GetSectionSize());
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(list.WriteSection(bytes), 1);
    return bytes;
}

// Copying bytes avoids an unaligned write. The offset is not checked, so four bytes must remain
// behind it.
void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST_F(StationListTest, SectionRoundTripsAndClearsTheTrains) {
    // The two stations lie at the limits: this anchor has the highest coordinates and level, and
    // the next one spans x 0..4 and y 0..1, touching the lowest.
    ASSERT_EQ(Build(kStationElevated, 3, 7, 1, 255, 255, 15), 0);
    ASSERT_EQ(Build(kStationDepot, 1, 5, 0, 4, 1, 0), 1);
    stations_->Records[1].Data.AlightedTotal = 1234;
    stations_->Records[1].Data.Unused3[10] = 0x5A; // bytes without a meaning are kept
    stations_->Records[9].Kind = 7;                // as are a free record's leftovers
    const std::vector<std::uint8_t> bytes = Section(*stations_);
    // 100 records of 540 bytes: 28 for the leading fields, 256 for the name and 256 for the data.
    // The trains' registrations are not among them.
    ASSERT_EQ(bytes.size(), 54'000u);

    CStationList other;
    other.Init();
    // Loading has to wipe these leftovers, since the section says nothing about trains and the old
    // numbers would point at stations of another game.
    other.TrainStation[12] = 5;
    other.TrainStopTime[12] = 77;
    ASSERT_EQ(CStationList::CheckSection(bytes, 1), 1);
    ASSERT_EQ(other.LoadNames(bytes, 1), 1);
    EXPECT_EQ(Section(other), bytes);
    for (int slot = 0; slot < kStationTrainSlots; ++slot) {
        EXPECT_EQ(other.TrainStation[slot], 0);
        EXPECT_EQ(other.TrainStopTime[slot], 0);
    }

    // A name that fills its field ends in NUL when read.
    std::vector<std::uint8_t> unterminated = bytes;
    // Units are two bytes, low byte first, and start at offset 28. All of them are filled, so no
    // NUL is left in the field.
    for (std::size_t i = 0; i < kStationNameUnits; ++i) {
        unterminated[28 + 2 * i] = 'A';
        unterminated[28 + 2 * i + 1] = 0;
    }
    ASSERT_EQ(other.LoadNames(unterminated, 1), 1);
    // The last unit gives way to the NUL, so one letter is lost.
    EXPECT_EQ(NameOf(other.Records[0]), std::u16string(kStationNameUnits - 1, u'A'));
}

// A section of the older format: 412-byte records with ANSI names.
std::vector<std::uint8_t> OldSection() {
    std::vector<std::uint8_t> bytes(kOldStationSectionSize, 0);
    // Every record begins as a free one, with anchor, level and index at -1 and the default name,
    // which loading must accept.
    for (int i = 0; i < kStationRecords; ++i) {
        const std::size_t at = std::size_t(i) * kOldStationRecordSize;
        PutI32(bytes, at + 12, -1);
        PutI32(bytes, at + 16, -1);
        PutI32(bytes, at + 20, -1);
        PutI32(bytes, at + 24, -1);
        std::memcpy(bytes.data() + at + 28, "Station", 7);
    }
    // Record 0: kind 1, 2 lines, in use at (30, 40, 2), named in Shift-JIS,
    // boarded 17 today, a platform of 7.
    PutI32(bytes, 0, 1);
    PutI32(bytes, 4, 2);
    PutI32(bytes, 8, 1);
    PutI32(bytes, 12, 30);
    PutI32(bytes, 16, 40);
    PutI32(bytes, 20, 2);
    PutI32(bytes, 24, 0);
    const std::uint8_t name[] = {0x89, 0x77, 'A', 0}; // "駅A"
    // The copy includes the NUL, which cuts off the rest of the default name. Without it the name
    // would run on into "tion".
    std::memcpy(bytes.data() + 28, name, sizeof name);
    PutI32(bytes, 156, 17);
    // The data starts at 156, after 28 bytes of fields and 128 of name, and the platform length is
    // 76 bytes into it. In the current format the same field is at 284 + 76 = 360.
    PutI32(bytes, 156 + 76, 7);
    // This is the last data byte, so it shows that the data is carried over to its very end.
    bytes[156 + 255] = 0x33;
    // Record 1: a name that fills the whole old field.
    std::memset(bytes.data() + kOldStationRecordSize + 28, 'B', 128);
    return bytes;
}

TEST_F(StationListTest, OldFormatSectionIsConverted) {
    const std::vector<std::uint8_t> old = OldSection();
    ASSERT_EQ(CStationList::CheckSection(old, 0), 1);
    // The format is told by the caller and not guessed from the bytes, so the old size fails as
    // the new format.
    EXPECT_EQ(CStationList::CheckSection(old, 1), 0);
    ASSERT_EQ(stations_->LoadNames(old, 0), 1);
    const StationRecord& r = stations_->Records[0];
    EXPECT_EQ(r.Kind, 1);
    EXPECT_EQ(r.LineCount, 2);
    EXPECT_TRUE(r.InUse());
    EXPECT_EQ(r.AnchorX, 30);
    EXPECT_EQ(r.AnchorY, 40);
    EXPECT_EQ(r.AnchorLevel, 2);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(NameOf(r), u"駅A");
    EXPECT_EQ(r.Data.BoardedToday, 17);
    EXPECT_EQ(r.Data.PlatformLength, 7);
    EXPECT_EQ(r.Data.Unused3[175], 0x33);
    // The 128 letters fill the old field, but the wide field keeps one unit for the NUL, so 127
    // remain.
    EXPECT_EQ(NameOf(stations_->Records[1]), std::u16string(kStationNameUnits - 1, u'B'));
    EXPECT_EQ(NameOf(stations_->Records[2]), u"Station");
    EXPECT_FALSE(stations_->Records[2].InUse());
    // The converted list saves in the current format and reads back so.
    const std::vector<std::uint8_t> bytes = Section(*stations_);
    CStationList again;
    ASSERT_EQ(again.LoadNames(bytes, 1), 1);
    EXPECT_EQ(Section(again), bytes);
}

TEST_F(StationListTest, SectionRefusals) {
    ASSERT_EQ(Build(kStationAtGround, 2, 5, 0, kX, kY, kListLevel), 0);
    const std::vector<std::uint8_t> good = Section(*stations_);
    struct Case {
        const char* name;
        std::size_t offset; // into record 0
        std::int32_t value;
    };
    const Case cases[] = {
        {"AnchorXBelow", 12, -1},
        {"AnchorXPast", 12, 256},
        {"AnchorYPast", 16, 256},
        {"LevelBelow", 20, -1},
        {"LevelPast", 20, 16},
        {"NoLines", 4, 0},
        {"SixLines", 4, 6},
        {"PlatformOfSix", 360, 6},
        {"PlatformOfZero", 360, 0},
        {"BoardedTodayBelowZero", 284, -1},
        {"AlightedTodayBelowZero", 288, -1},
        {"AlightedTotalAtTheBottomOfItsType", 356, -2'147'483'647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bad = good;
        PutI32(bad, c.offset, c.value);
        EXPECT_EQ(CStationList::CheckSection(bad, 1), 0);
        EXPECT_EQ(stations_->LoadNames(bad, 1), 0);
        // Everything is checked before the first record is written, so a bad section cannot leave
        // half a list behind.
        EXPECT_EQ(Section(*stations_), good) << "a refused section changes nothing";
        // In a free record the same bytes are only carried.
        PutI32(bad, 8, 0);
        // With the flags at offset 8 set to 0 the record is free, and the value that was refused a
        // moment ago passes.
        EXPECT_EQ(CStationList::CheckSection(bad, 1), 1);
    }
    // The same checks on the older layout, whose data bytes start at 156.
    std::vector<std::uint8_t> old = OldSection();
    PutI32(old, 156 + 76, 5);
    EXPECT_EQ(CStationList::CheckSection(old, 0), 1);
    PutI32(old, 156 + 76, 6);
    EXPECT_EQ(CStationList::CheckSection(old, 0), 0);

    struct SizeCase {
        std::size_t size;
        int wide;
    };
    // Each format takes exactly one size, 41,200 or 54,000 bytes. One byte more or less, the size
    // of the other format or an unknown format number is refused.
    for (const SizeCase& s : {SizeCase{0, 1}, SizeCase{0, 0}, SizeCase{41'200, 1}, SizeCase{54'000, 0},
             SizeCase{53'999, 1}, SizeCase{54'001, 1}, SizeCase{41'201, 0}, SizeCase{54'000, 2}}) {
        std::vector<std::uint8_t> bytes(s.size, 0);
        EXPECT_EQ(CStationList::CheckSection(bytes, s.wide), 0) << s.size << " wide " << s.wide;
        EXPECT_EQ(stations_->LoadNames(bytes, s.wide), 0);
    }
    EXPECT_EQ(Section(*stations_), good);
}

// The game's own neighbours: the block goes on the world grid, and a rebuild
// takes the old block off it while the record stays.
TEST_F(StationListTest, TheGamesNeighboursWriteAndTakeTheBlockOnTheGrid) {
    SetStationWorld(nullptr);
    ASSERT_EQ(stations_->AddStation(0, kStationAtGround, 2, 5, 0, 100, 100, 0), 1);
    EXPECT_EQ(grid_->CellAt(0, 100, 100)->category, CategoryStation);
    // The subtype is the line count less one, so the rebuild with 3 lines shows 2.
    EXPECT_EQ(grid_->CellAt(0, 100, 100)->subtype, 1);
    EXPECT_EQ(grid_->CellAt(0, 96, 98)->category, CategoryContinuation); // the far corner of 5 x 3
    EXPECT_EQ(grid_->CellAt(0, 95, 100)->category, CategoryEmpty);

    // The target is set by hand here in place of a check, with index, x, y and level in that
    // order.
    StationRebuildTarget = StationRebuildTargetRecord{0, 100, 100, 0};
    // The new block spans x 114..120, clear of the old one, so an old block left standing would be
    // seen at (100, 100).
    ASSERT_EQ(stations_->AddStation(1, kStationAtGround, 3, 7, 0, 120, 100, 0), 1);
    EXPECT_EQ(grid_->CellAt(0, 100, 100)->category, CategoryEmpty);
    EXPECT_EQ(grid_->CellAt(0, 120, 100)->category, CategoryStation);
    EXPECT_EQ(grid_->CellAt(0, 120, 100)->subtype, 2);
    EXPECT_TRUE(stations_->Records[0].InUse());
    SetStationWorld(&world_);
}

} // namespace
} // namespace kvtest
