// The world grid: fresh cells, the resolving accessors, marks, erasing, the
// view transforms, the flag grid, and the saved-game sections 10 and 11.
#include "world/WorldGrid.h"

#include "core/Random.h"
#include "world/StructureTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Leaves marks and the two extra pieces at the record's defaults, which are 0 and 0xFF as the
// fresh grid test shows, so a cell built here differs from an empty one only in the bytes passed
// in.
CellRecord Cell(std::uint8_t category, std::uint8_t subtype, std::uint8_t direction = 0, std::uint8_t offsetX = 0,
    std::uint8_t offsetY = 0) {
    CellRecord c;
    c.category = category;
    c.subtype = subtype;
    c.direction = direction;
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    return c;
}

// The offsets are added to the cell's own position to reach the anchor, so the anchor lies at the
// same or a higher x and y. They are plain unsigned bytes, unlike the signed offsets of port,
// airport, factory and material yard cells.
CellRecord Continuation(std::uint8_t dx, std::uint8_t dy) { return Cell(CategoryContinuation, 1, 0, dx, dy); }

// A structure of w x d cells anchored at (x, y): the anchor and the
// continuation cells leading to it.
void PutBlock(CWorldGrid& g, int level, int x, int y, int w, int d, CellRecord anchor) {
    // The anchor is the corner with the highest x and y, and the block grows toward lower ones.
    // For w = 2, d = 1 at (28, 31) the cell (27, 31) becomes Continuation(1, 0). The caller has to
    // keep x - w + 1 and y - d + 1 at 0 or above, since nothing here checks the map edge.
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i)
            *g.CellAt(level, x - i, y - j) =
                (i == 0 && j == 0) ? anchor : Continuation(std::uint8_t(i), std::uint8_t(j));
}

// A byte image of the whole grid, used throughout to compare two grids or one grid before and
// after a call. The buffer gets its exact size first because WriteSection10 refuses any other.
// EXPECT is used since ASSERT cannot stand in a function that returns a value.
Bytes Section10(const CWorldGrid& g) {
    Bytes out(CWorldGrid::GetSection10Size());
    EXPECT_EQ(g.WriteSection10(out), 1);
    return out;
}

// The type table is loaded once and shared by the whole suite, while each test gets a new grid.
// Loading cells writes night light records into that shared table, so a test that reads records
// has to reset those it depends on and must not count on the order in which tests run.
class WorldGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        types_ = new CStructureTable();
        // Installed before Load so that loading the types yields null textures and needs neither
        // image files nor a graphics device.
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
    }
    static void TearDownTestSuite() {
        types_->Release();
        delete types_;
        types_ = nullptr;
    }
    void SetUp() override { grid_ = std::make_unique<CWorldGrid>(); }

    static CStructureTable* types_;
    std::unique_ptr<CWorldGrid> grid_;
};
CStructureTable* WorldGridTest::types_ = nullptr;

TEST_F(WorldGridTest, FreshGridIsEmptyWithNoExtraPieces) {
    const Bytes bytes = Section10(*grid_);
    ASSERT_EQ(bytes.size(), 8388608u);
    // 16 levels of 256 by 256 cells at 8 bytes make 8388608. Bytes 6 and 7 of a record are the
    // extra pieces, where 0xFF means none. ASSERT ends the loop at the first wrong byte instead of
    // reporting millions.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t expected = (i % 8 == 6 || i % 8 == 7) ? 0xFF : 0x00;
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
    for (std::uint8_t b : grid_->cellFlags.Bytes()) ASSERT_EQ(b, 0);
    EXPECT_EQ(grid_->writeInProgress, 0);
}

// The array a grid or a reader is handed filled: the empty cell in every
// record up to the last one.
TEST_F(WorldGridTest, AnEmptyCellArrayHoldsTheEmptyCellThroughout) {
    const CellArray cells = AllocateCellArray(CellArrayFill::Empty);
    ASSERT_TRUE(cells);
    const std::vector<CellRecord> emptyRow(CWorldGrid::kSide);
    // Compares 256 records at a time, so 65536 comparisons of 2048 bytes... cover the array up to
    // its last record.
    for (std::size_t row = 0; row < CWorldGrid::kCellCount; row += CWorldGrid::kSide)
        ASSERT_EQ(std::memcmp(&cells[row], emptyRow.data(), CWorldGrid::kSide * sizeof(CellRecord)), 0)
            << "row at cell " << row;
}

TEST_F(WorldGridTest, CellRecordsAreLaidOutLevelThenRowThenColumn) {
    *grid_->CellAt(3, 7, 200) = Cell(CategoryTrees, 2);
    const Bytes bytes = Section10(*grid_);
    // The record number is (level * 256 + y) * 256 + x, here (768 + 200) * 256 + 7 = 247815, so
    // the category is byte 1982520 of the section and the subtype the one after it.
    const std::size_t record = (3u * 256 + 200) * 256 + 7;
    EXPECT_EQ(bytes[record * 8 + 0], CategoryTrees);
    EXPECT_EQ(bytes[record * 8 + 1], 2);
}

// x, y and level go in as the cell asked for and come out as the place one step nearer the owner,
// or as -1, -1, -1 for an empty cell. A cell that is its own main part keeps its place.
TEST_F(WorldGridTest, ResolveCellMovesOneStepTowardTheOwner) {
    struct Case {
        const char* name;
        CellRecord cell;
        int x, y, level;
        int ex, ey, elevel;
    };
    // Three rules for the offsets. A continuation adds them as unsigned bytes: 12 + 0x85 = 145.
    // Port, airport and factory parts subtract them with the top bit as the sign: 0x85 is -5, so
    // 20 - (-5) = 25. A material yard cell adds the signed value: 0x83 is -3, so 40 - 3 = 37.
    const Case cases[] = {
        {"empty cell", Cell(CategoryEmpty, 0), 12, 34, 5, -1, -1, -1},
        {"ordinary structure", Cell(CategoryTrees, 1, 0, 3, 4), 12, 34, 5, 12, 34, 5},
        {"continuation leads to its anchor", Continuation(2, 1), 12, 34, 5, 14, 35, 5},
        {"continuation offsets are unsigned", Continuation(0x85, 0x90), 12, 34, 5, 12 + 0x85, 34 + 0x90, 5},
        {"port part: 0x85 is -5", Cell(CategoryPort, 1, 0, 0x85, 0x02), 20, 20, 2, 25, 18, 2},
        {"port main part keeps its place", Cell(CategoryPort, 0, 0, 0x85, 0x02), 20, 20, 2, 20, 20, 2},
        {"airport part", Cell(CategoryAirport, 4, 0, 0x07, 0x87), 40, 40, 2, 33, 47, 2},
        {"airport main building", Cell(CategoryAirport, 3, 0, 0x07, 0x87), 40, 40, 2, 40, 40, 2},
        {"factory yard", Cell(CategoryFactory, 3, 1, 0x02, 0x01), 50, 60, 3, 48, 59, 3},
        {"factory building", Cell(CategoryFactory, 2, 1, 0x02, 0x01), 50, 60, 3, 50, 60, 3},
        {"material yard cell adds", Cell(CategoryMaterialYard, 0, 0, 0x83, 0x01), 40, 40, 2, 37, 41, 2},
        {"material yard main cell", Cell(CategoryMaterialYard, 0, 0, 0, 0), 40, 40, 2, 40, 40, 2},
        {"negative zero is zero", Cell(CategoryPort, 2, 0, 0x80, 0x80), 9, 9, 2, 9, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *grid_->CellAt(c.level, c.x, c.y) = c.cell;
        int x = c.x, y = c.y, level = c.level;
        CellRecord* result = grid_->ResolveCell(x, y, level);
        // The pointer returned is the cell asked for, not the one it leads to. To read the owner a
        // caller has to look it up again with the changed x, y and level.
        EXPECT_EQ(result, grid_->CellAt(c.level, c.x, c.y));
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(level, c.elevel);
        EraseCellRecord(*grid_->CellAt(c.level, c.x, c.y));
    }
}

// A factory: building (36, 1) at (30, 30), direction 2; its yard part
// (36, 4) anchored at (28, 31) with two more cells, offsets toward the
// building; one cell of the yard part is a continuation of it.
TEST_F(WorldGridTest, OwnerAccessorsFollowContinuationThenMainPart) {
    *grid_->CellAt(2, 30, 30) = Cell(CategoryFactory, 1, 2);
    // Part offsets are subtracted, so the anchor at (28, 31) with offsets (-2, 1) leads to (28 +
    // 2, 31 - 1) = (30, 30), the building.
    PutBlock(*grid_, 2, 28, 31, 2, 1, Cell(CategoryFactory, 4, 3, EncodeSignMagnitude(-2), EncodeSignMagnitude(1)));

    // Through the continuation cell at (27, 31): two steps to the building.
    EXPECT_EQ(grid_->GetCellCategory(2, 27, 31), CategoryFactory);
    EXPECT_EQ(grid_->GetCellSubtype(2, 27, 31), 1);
    // The direction settles which cell was read: 2 belongs to the building, 3 to the yard part and
    // 0 to the continuation cell. The subtype would not, as the building and the continuation cell
    // both carry 1.
    EXPECT_EQ(grid_->GetCellDirection(2, 27, 31), 2);
    EXPECT_EQ(grid_->GetRawCategory(2, 27, 31), CategoryContinuation);
    EXPECT_EQ(grid_->GetRawSubtype(2, 27, 31), 1);
    EXPECT_EQ(grid_->GetRawSubtype(2, 28, 31), 4);

    // ResolveCell moves only to the anchor; a second call reaches the building.
    int x = 27, y = 31, level = 2;
    grid_->ResolveCell(x, y, level);
    EXPECT_EQ(x, 28);
    EXPECT_EQ(y, 31);
    grid_->ResolveCell(x, y, level);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 30);
}

TEST_F(WorldGridTest, OwnerAccessorsAnswerZeroForAnEmptyOwner) {
    // An empty cell may hold leftover bytes beside its category. The accessors have to answer 0
    // for them both when asked directly at (5, 5) and when led there by the continuation at (4,
    // 5); passing 7 or 3 on would describe a structure that is not there.
    CellRecord junk = Cell(CategoryEmpty, 7, 3);
    *grid_->CellAt(1, 5, 5) = junk;
    *grid_->CellAt(1, 4, 5) = Continuation(1, 0);
    for (int x : {4, 5}) {
        EXPECT_EQ(grid_->GetCellCategory(1, x, 5), 0);
        EXPECT_EQ(grid_->GetCellSubtype(1, x, 5), 0);
        EXPECT_EQ(grid_->GetCellDirection(1, x, 5), 0);
    }
}

TEST_F(WorldGridTest, TrackCellKinds) {
    *grid_->CellAt(2, 10, 10) = Cell(CategoryRoad, 3);
    *grid_->CellAt(2, 11, 10) = Cell(CategoryTrack, 52);
    *grid_->CellAt(2, 12, 10) = Cell(CategoryTrack, 53);
    *grid_->CellAt(2, 13, 10) = Cell(CategoryTrack, 54);
    *grid_->CellAt(2, 14, 10) = Cell(CategoryTrack, 51);
    *grid_->CellAt(2, 15, 10) = Cell(CategoryTrack, 55);
    *grid_->CellAt(2, 16, 10) = Cell(CategoryStation, 52);
    // The row comes before the column, as in the call below, while CellAt takes x first. Road of
    // subtype 3 answers 10 and track 52 to 54 answers 0; the category counts as well as the
    // subtype, since a station cell with 52 answers -1. A position off the grid answers -1 too.
    struct Case {
        int level, y, x, expected;
    };
    const Case cases[] = {
        {2, 10, 10, 10},
        {2, 10, 11, 0},
        {2, 10, 12, 0},
        {2, 10, 13, 0},
        {2, 10, 14, -1},
        {2, 10, 15, -1},
        {2, 10, 16, -1},
        {2, 10, 17, -1},
        {16, 10, 10, -1},
        {-1, 10, 10, -1},
        {2, 10, 256, -1},
        {2, 256, 10, -1},
        {2, -1, 10, -1},
        {2, 10, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid_->GetTrackCellKindAt(c.level, c.y, c.x), c.expected) << c.level << " " << c.y << " " << c.x;
}

TEST_F(WorldGridTest, ClearMarksKeepsOtherTrainsAndMarksTheFirstTrain) {
    grid_->CellAt(0, 0, 0)->marks = 1;
    grid_->CellAt(15, 255, 255)->marks = 1;
    grid_->CellAt(4, 9, 9)->marks = 2;
    // One car in the middle has its flag set and must leave no mark, and the last two lie off the
    // grid, at column 256 and level 16, where they have to be skipped rather than written.
    const TrainCarCell cars[] = {
        {100, 101, 3, false},
        {101, 101, 3, true},
        {102, 101, 3, false},
        {256, 0, 0, false},
        {0, 0, 16, false},
    };
    // Old and new marks share the value 1, so the wiping has to come before the cars are marked;
    // the other way round would remove the marks just set. The value 2 is not touched.
    grid_->ClearMarks(cars);
    EXPECT_EQ(grid_->CellAt(0, 0, 0)->marks, 0);
    EXPECT_EQ(grid_->CellAt(15, 255, 255)->marks, 0);
    EXPECT_EQ(grid_->CellAt(4, 9, 9)->marks, 2);
    EXPECT_EQ(grid_->CellAt(3, 100, 101)->marks, 1);
    EXPECT_EQ(grid_->CellAt(3, 101, 101)->marks, 0);
    EXPECT_EQ(grid_->CellAt(3, 102, 101)->marks, 1);
}

TEST_F(WorldGridTest, EraseAllLeavesAFreshGrid) {
    // Taken before anything is placed, so the comparison at the end covers each byte of each
    // record: marks back to 0 and the extra pieces back to 0xFF, not just the categories gone.
    const Bytes fresh = Section10(*grid_);
    PutBlock(*grid_, 2, 10, 10, 2, 2, Cell(CategoryHotels, 0, 1));
    PutBlock(*grid_, 7, 200, 3, 3, 1, Cell(CategoryCompanyBuildings, 1));
    CellRecord crossing = Cell(CategoryTrack, 53, 1);
    crossing.offsetX = 1; // the train operation's crossing mark
    crossing.marks = 4;
    *grid_->CellAt(2, 20, 20) = crossing;
    CellRecord shared = Cell(CategoryTrack, 32);
    shared.extraPiece1 = 33;
    shared.extraPiece2 = 40;
    *grid_->CellAt(2, 21, 20) = shared;
    *grid_->CellAt(2, 30, 30) = Cell(CategoryPort, 0);
    *grid_->CellAt(2, 31, 31) = Cell(CategoryPort, 1, 0, EncodeSignMagnitude(1), EncodeSignMagnitude(1));
    *grid_->CellAt(0, 255, 255) = Cell(CategoryTrees, 0);
    *grid_->CellAt(5, 100, 100) = Continuation(3, 0); // leads to nothing
    // Must cope with a continuation that leads to an empty cell as well as with whole blocks,
    // parts with signed offsets, shared track and a structure in the last column of the map.
    grid_->EraseAll();
    EXPECT_TRUE(Section10(*grid_) == fresh);
}

TEST_F(WorldGridTest, ViewTransformsTurnAndTurnBack) {
    struct Case {
        int x, y;
        int ex[4];
        int ey[4];
    };
    // Direction 0 changes nothing, 1 gives (255 - y, x), 2 gives (255 - x, 255 - y) and 3 gives
    // (y, 255 - x). So (3, 10) becomes (245, 3), (252, 245) and (10, 252). The corners check that
    // 0 and 255 change places without leaving the map.
    const Case cases[] = {
        {3, 10, {3, 245, 252, 10}, {10, 3, 245, 252}},
        {0, 0, {0, 255, 255, 0}, {0, 0, 255, 255}},
        {255, 0, {255, 255, 0, 0}, {0, 255, 255, 0}},
    };
    for (const Case& c : cases)
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") direction " << d);
            int x = -1, y = -1;
            ViewTransformTable[std::size_t(d)](c.x, c.y, x, y);
            EXPECT_EQ(x, c.ex[d]);
            EXPECT_EQ(y, c.ey[d]);
            int bx = -1, by = -1;
            // The inverse table takes the same direction number as the forward one. Directions 1
            // and 3 undo each other, so using the forward table again would bring back only
            // directions 0 and 2.
            InverseViewTransformTable[std::size_t(d)](x, y, bx, by);
            EXPECT_EQ(bx, c.x);
            EXPECT_EQ(by, c.y);
        }
}

TEST_F(WorldGridTest, OwnershipBitLeavesTheOtherBitsAlone) {
    CellFlagGrid& flags = grid_->cellFlags;
    // The byte of cell (x, y) is at y * 256 + x. Ownership is bit 0, so 0xA4 becomes 0xA5 and
    // returns to 0xA4, while Clear sets the whole byte to 0. Asking for (7, 3) as well catches
    // swapped coordinates.
    flags.Bytes()[7 * 256 + 3] = 0xA4;
    flags.SetOwned(3, 7);
    EXPECT_TRUE(flags.IsOwned(3, 7));
    EXPECT_EQ(flags.Get(3, 7), 0xA5);
    EXPECT_FALSE(flags.IsOwned(7, 3));
    flags.ClearOwned(3, 7);
    EXPECT_FALSE(flags.IsOwned(3, 7));
    EXPECT_EQ(flags.Get(3, 7), 0xA4);
    flags.Clear();
    EXPECT_EQ(flags.Get(3, 7), 0);
}

// A grid with one of everything the reader must take: multi-cell structures,
// composite parts with negative offsets, marks, shared track pieces, a track
// cell carrying the crossing mark in byte 4, junk in empty cells.
void FillValidGrid(CWorldGrid& g) {
    // For composite parts the reader asks that the main part's position be on the map, not that
    // something stands there: the yard cell at (0, 0) points to (1, 2) and the airport part at
    // (255, 0) to (254, 0), both empty here. Keep such cells when changing this grid, since a
    // stricter reader would fail on them.
    PutBlock(g, 2, 10, 10, 2, 2, Cell(CategoryHotels, 0, 1));
    PutBlock(g, 2, 130, 131, 5, 3, Cell(CategoryStation, 1, 2));
    g.CellAt(2, 130, 131)->marks = 7;
    CellRecord track = Cell(CategoryTrack, 32, 1);
    track.offsetX = 1;
    track.marks = 3;
    track.extraPiece1 = 33;
    *g.CellAt(4, 60, 61) = track;
    *g.CellAt(2, 30, 30) = Cell(CategoryPort, 0, 1, 0x85, 0x81);
    *g.CellAt(2, 31, 31) = Cell(CategoryPort, 5, 1, EncodeSignMagnitude(1), EncodeSignMagnitude(1));
    *g.CellAt(2, 0, 0) = Cell(CategoryMaterialYard, 0, 0, 0x01, 0x02);
    *g.CellAt(2, 255, 255) = Cell(CategoryMaterialYard, 0, 0, 0x81, 0x83);
    *g.CellAt(3, 255, 0) = Cell(CategoryAirport, 5, 0, 0x01, 0x00);
    *g.CellAt(9, 77, 78) = Cell(CategoryEmpty, 200, 9, 0xFF, 0xFF);
    for (int x = 0; x < 256; ++x) *g.CellAt(0, x, 100) = Cell(CategoryShoreWorks, std::uint8_t(x % 12));
}

TEST_F(WorldGridTest, Section10RoundTripsByteExactly) {
    FillValidGrid(*grid_);
    const Bytes written = Section10(*grid_);
    CWorldGrid other;
    ASSERT_EQ(other.Load(written, *types_), 1);
    EXPECT_TRUE(Section10(other) == written);
    // In a track cell this byte is a mark and not an offset, so loading must neither follow it nor
    // clear it.
    EXPECT_EQ(other.CellAt(4, 60, 61)->offsetX, 1);
}

TEST_F(WorldGridTest, Section10RefusesBadCellsAndKeepsTheGrid) {
    struct Patch {
        int level, x, y;
        CellRecord cell;
    };
    struct Case {
        const char* name;
        std::vector<Patch> patches;
    };
    // Each row breaks one rule. Positions just past the edge: 250 + 6 = 256, 255 + 1 = 256, 0 - 1
    // = -1, and 254 - (-3) = 257 for the factory part. A continuation has to reach a structure in
    // a single step, so the chain 40, 41, 42 is refused although it ends at a tree.
    const Case cases[] = {
        {"category 45", {{2, 5, 5, Cell(45, 0)}}},
        {"category 255", {{0, 0, 0, Cell(255, 0)}}},
        {"track subtype without a type", {{2, 5, 5, Cell(CategoryTrack, 0)}}},
        {"track subtype 2 without a type", {{2, 5, 5, Cell(CategoryTrack, 2)}}},
        {"site subtype without a type", {{2, 5, 5, Cell(CategoryUnderConstruction, 2)}}},
        {"continuation past the right edge", {{2, 250, 5, Continuation(6, 0)}}},
        {"continuation past the bottom edge", {{2, 5, 255, Continuation(0, 1)}}},
        {"continuation to an empty cell", {{2, 30, 30, Continuation(1, 0)}}},
        {"continuation to itself", {{2, 30, 30, Continuation(0, 0)}}},
        {"continuation to a continuation",
            {{2, 40, 40, Continuation(1, 0)}, {2, 41, 40, Continuation(1, 0)}, {2, 42, 40, Cell(CategoryTrees, 0)}}},
        {"port part whose main part is left of the map", {{2, 0, 5, Cell(CategoryPort, 1, 0, 0x01, 0x00)}}},
        {"airport part whose main part is above the map", {{2, 5, 0, Cell(CategoryAirport, 4, 0, 0x00, 0x02)}}},
        {"factory part whose main part is right of the map", {{2, 254, 5, Cell(CategoryFactory, 3, 0, 0x83, 0)}}},
        {"yard cell whose main cell is below the map", {{2, 5, 254, Cell(CategoryMaterialYard, 0, 0, 0, 0x05)}}},
        {"yard cell whose main cell is left of the map", {{2, 1, 5, Cell(CategoryMaterialYard, 0, 0, 0x82, 0)}}},
    };
    CWorldGrid source;
    FillValidGrid(source);

    *grid_->CellAt(1, 1, 1) = Cell(CategoryTrees, 3);
    // A cell the source does not have, with a mark of its own, so a refused load that wrote even
    // part of the new cells would show in the comparison with before.
    grid_->CellAt(1, 1, 1)->marks = 9;
    const Bytes before = Section10(*grid_);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CellRecord> saved;
        for (const Patch& p : c.patches) {
            // The old cell is kept before it is overwritten, because the same source serves the
            // next case and must hold a single fault at a time.
            saved.push_back(*source.CellAt(p.level, p.x, p.y));
            *source.CellAt(p.level, p.x, p.y) = p.cell;
        }
        EXPECT_EQ(grid_->Load(Section10(source), *types_), 0);
        EXPECT_TRUE(Section10(*grid_) == before);
        // Undone last to first, so that if two patches of a case hit one cell the earliest saved
        // value, the original, is the one that stays. The test i-- > 0 lets the unsigned index run
        // down to 0 without wrapping.
        for (std::size_t i = c.patches.size(); i-- > 0;)
            *source.CellAt(c.patches[i].level, c.patches[i].x, c.patches[i].y) = saved[i];
    }
    // The source itself is still acceptable after the patches are undone.
    EXPECT_EQ(CWorldGrid::ValidateCells(source.Cells(), *types_), true);
}

// The validity test takes any whole number of levels, each checked on its
// own: a bad cell is found in the levels that hold it and only there, and a
// span that is not whole levels (or more than the grid's) is refused.
TEST_F(WorldGridTest, ValidationTakesWholeLevelsAndFindsBadCellsInThem) {
    CWorldGrid source;
    FillValidGrid(source);
    // Empty cells with stray bytes beside the category are valid, in a row
    // that is otherwise as a fresh grid makes it.
    source.CellAt(3, 7, 9)->marks = 5;
    source.CellAt(3, 8, 9)->extraPiece1 = 0;
    const std::span<const CellRecord> all = source.Cells();
    const auto levels = [&all](int first, int count) {
        return all.subspan(
            std::size_t(first) * CWorldGrid::kLevelCellCount, std::size_t(count) * CWorldGrid::kLevelCellCount);
    };
    // Checked before the bad cells go in, so the refusals below can only come from those cells or
    // from the size of the span. Level 3 holds the stray bytes set above.
    EXPECT_TRUE(CWorldGrid::ValidateCells(levels(3, 1), *types_));
    EXPECT_TRUE(CWorldGrid::ValidateCells(levels(0, 16), *types_));

    *source.CellAt(2, 250, 5) = Continuation(6, 0); // leads off the map
    *source.CellAt(5, 255, 255) = Cell(45, 0);      // no such category
    struct Case {
        const char* name;
        std::span<const CellRecord> cells;
        bool valid;
    };
    // The only bad cells are on levels 2 and 5, so levels 4 to 6 are refused because of 5, while 0
    // and 1 or 3 and 4 pass. An empty span is refused even though zero is a whole number of
    // levels.
    const Case cases[] = {
        {"level 2 alone", levels(2, 1), false},
        {"levels 0 and 1", levels(0, 2), true},
        {"levels 3 and 4", levels(3, 2), true},
        {"levels 4 to 6", levels(4, 3), false},
        {"the last cell's level", levels(5, 1), false},
        {"all levels", levels(0, 16), false},
        {"no cell", all.first(0), false},
        {"half a level", all.first(CWorldGrid::kLevelCellCount / 2), false},
        {"a level and a row", all.first(CWorldGrid::kLevelCellCount + 256), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CWorldGrid::ValidateCells(c.cells, *types_), c.valid) << c.name;
    // Seventeen whole levels of empty cells: nothing in them is wrong and the length divides
    // evenly, so only the upper limit of 16 levels can refuse them.
    std::vector<CellRecord> seventeen(CWorldGrid::kCellCount + CWorldGrid::kLevelCellCount);
    EXPECT_FALSE(CWorldGrid::ValidateCells(seventeen, *types_));
}

TEST_F(WorldGridTest, Section10RefusesWrongSizes) {
    const Bytes before = Section10(*grid_);
    for (std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{8388607}, std::size_t{8388609}}) {
        SCOPED_TRACE(size);
        // Zero bytes read as empty cells, which the loader accepts at the right size, so the size
        // alone causes the refusal. The sizes include a single record and one byte to either side
        // of 8388608.
        Bytes data(size, 0);
        EXPECT_EQ(grid_->Load(data, *types_), 0);
        Bytes out(size, 0);
        EXPECT_EQ(grid_->WriteSection10(out), 0);
    }
    EXPECT_TRUE(Section10(*grid_) == before);
}

TEST_F(WorldGridTest, Section10RefusesEveryStructureWithoutALoadedTypeTable) {
    CStructureTable unloaded;
    FillValidGrid(*grid_);
    const Bytes bytes = Section10(*grid_);
    CWorldGrid other;
    // The same bytes load with the shared table in the round trip test. Here no category has a
    // known type, so the structures cannot be checked and the load has to fail.
    EXPECT_EQ(other.Load(bytes, unloaded), 0);
}

// The four draws of one lit hotel ("ホテル１": on at 19:00, off at 02:30,
// fades of 60 minutes), in draw order: on, fade-in, off, fade-out.
TimedStructureRecord ExpectedHotelLights() {
    // Must be called right after seeding, or right after the previous hotel, because it takes four
    // values from the shared generator. The draws stay in separate statements so that their order
    // is fixed; swapping two lines would give other times. A draw of 130, for instance, gives 1140
    // + 10 = 1150 for on and 150 + 10 = 160 for off.
    TimedStructureRecord r;
    r.onMinute = std::int16_t((1140 + GameRandom() % 60) % 1440);
    r.fadeInMinutes = std::uint8_t(60 + GameRandom() % 30);
    r.offMinute = std::int16_t((150 + GameRandom() % 120) % 1440);
    r.fadeOutMinutes = std::uint8_t(60 + GameRandom() % 30);
    r.state = 0;
    r.intensity = 255;
    r.lastMinute = 0;
    return r;
}

void ExpectLights(CStructureTable& types, int x, int y, const TimedStructureRecord& e) {
    SCOPED_TRACE(testing::Message() << "column " << x << ", " << y);
    // Records are kept per column, not per cell, at y * 256 + x: column (1, 0) is 1 and column (0,
    // 1) is 256. ASSERT on a null record leaves this helper only; the calling test goes on.
    const TimedStructureRecord* r = types.GetTimedRecord(y * 256 + x);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->onMinute, e.onMinute);
    EXPECT_EQ(r->fadeInMinutes, e.fadeInMinutes);
    EXPECT_EQ(r->offMinute, e.offMinute);
    EXPECT_EQ(r->fadeOutMinutes, e.fadeOutMinutes);
    EXPECT_EQ(r->state, e.state);
    EXPECT_EQ(r->intensity, e.intensity);
    EXPECT_EQ(r->lastMinute, e.lastMinute);
}

TEST_F(WorldGridTest, LoadingReseedsLitStructuresColumnByColumn) {
    // Column (1, 0) comes before column (0, 1) although its hotel stands
    // higher; column (7, 7) has two hotels and keeps the upper one's draws;
    // the hotel's continuation cell at (6, 7) draws nothing.
    *grid_->CellAt(0, 0, 1) = Cell(CategoryHotels, 0);
    *grid_->CellAt(5, 1, 0) = Cell(CategoryHotels, 0);
    *grid_->CellAt(2, 7, 7) = Cell(CategoryHotels, 0);
    *grid_->CellAt(2, 6, 7) = Continuation(1, 0);
    *grid_->CellAt(6, 7, 7) = Cell(CategoryHotels, 0);
    *grid_->CellAt(2, 3, 3) = Cell(CategoryTrees, 0);
    const Bytes bytes = Section10(*grid_);

    // The second round loads with another seed over the records left by the first, so old values
    // that were not replaced would be noticed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The tree draws nothing, and its column is expected to hold a default record. The table
        // is shared, so an earlier test may have left something there.
        types_->ResetTimedRecord(3 * 256 + 3);
        SeedRandom(4242u + unsigned(round));
        // Sixteen draws, four a hotel, in the order the loader visits them: (1, 0), (0, 1), then
        // level 2 and level 6 of (7, 7). The third set is drawn and dropped because the level 6
        // hotel overwrites it in the same record; leaving it out would shift the values expected
        // for the upper one.
        const TimedStructureRecord first = ExpectedHotelLights();
        const TimedStructureRecord second = ExpectedHotelLights();
        (void)ExpectedHotelLights();
        const TimedStructureRecord upper = ExpectedHotelLights();
        // Back to the same seed, so the loader draws the very values just worked out.
        SeedRandom(4242u + unsigned(round));
        CWorldGrid other;
        ASSERT_EQ(other.Load(bytes, *types_), 1);
        ExpectLights(*types_, 1, 0, first);
        ExpectLights(*types_, 0, 1, second);
        ExpectLights(*types_, 7, 7, upper);
        ExpectLights(*types_, 3, 3, TimedStructureRecord{});
    }
}

// The loader's second half, for cells already checked: the same grid and
// the same night lights as the checking reader, and the array itself is
// handed over rather than copied.
TEST_F(WorldGridTest, TakingValidatedCellsMatchesTheCheckingReader) {
    *grid_->CellAt(4, 9, 9) = Cell(CategoryHotels, 0);
    *grid_->CellAt(4, 8, 9) = Continuation(1, 0);
    const Bytes bytes = Section10(*grid_);
    auto incoming = AllocateCellArray(CellArrayFill::Empty);
    // The section is the memory image of the records, 8 bytes each in array order, so a plain copy
    // turns it back into cells.
    std::memcpy(incoming.get(), bytes.data(), bytes.size());
    // TakeValidatedCells returns nothing and so cannot report a refusal; the check has to be made
    // before the array is handed over.
    ASSERT_TRUE(CWorldGrid::ValidateCells({incoming.get(), CWorldGrid::kCellCount}, *types_));

    types_->ResetTimedRecord(9 * 256 + 9);
    SeedRandom(77u);
    CWorldGrid checked;
    ASSERT_EQ(checked.Load(bytes, *types_), 1);
    // Copied by value, because the record itself is reset just below for the second way of
    // loading.
    const TimedStructureRecord lights = *types_->GetTimedRecord(9 * 256 + 9);

    // Same reset and same seed as for the checking reader. Without the reset the lights could
    // match merely because the first load left them there.
    types_->ResetTimedRecord(9 * 256 + 9);
    SeedRandom(77u);
    CWorldGrid taken;
    // Remembered before the move, which leaves incoming null. Equal addresses afterwards show that
    // the grid took over the array itself.
    const CellRecord* array = incoming.get();
    taken.TakeValidatedCells(std::move(incoming), *types_);
    // as_const picks the read-only Cells; the writable one counts as a write and moves the stamp,
    // as the next test shows.
    EXPECT_EQ(std::as_const(taken).Cells().data(), array);
    EXPECT_EQ(Section10(taken), bytes);
    ExpectLights(*types_, 9, 9, lights);

    // A null array leaves the grid's own.
    taken.TakeValidatedCells(nullptr, *types_);
    EXPECT_EQ(std::as_const(taken).Cells().data(), array);
}

// The stamp moves with every way of writing cells, and only with those: a
// reader that handed the grid its cells relies on it to know the grid still
// holds them.
TEST_F(WorldGridTest, TheStampMovesWithEveryWriteAndOnlyThen) {
    // Leaves the hotel in grid_ as well as in the bytes, and the reading checks at the end of the
    // test use it there.
    const Bytes hotel = [this] {
        *grid_->CellAt(2, 9, 9) = Cell(CategoryHotels, 0);
        return Section10(*grid_);
    }();
    struct Case {
        const char* name;
        std::function<void(CWorldGrid&)> write;
    };
    // A write counts by the access, not by its effect: ClearMarks has no mark to clear in this
    // grid and must move the stamp all the same. The results of PutObject and ClearObject are
    // dropped since only the stamp is compared.
    const Case cases[] = {
        {"a cell through CellAt", [](CWorldGrid& g) { g.CellAt(0, 1, 2)->marks = 3; }},
        {"the span of Cells", [](CWorldGrid& g) { g.Cells()[77].category = CategoryTrees; }},
        {"ResolveCell's cell",
            [](CWorldGrid& g) {
                int x = 9, y = 9, level = 2;
                g.ResolveCell(x, y, level)->marks = 1;
            }},
        {"ClearMarks", [](CWorldGrid& g) { g.ClearMarks(); }},
        {"EraseAll", [](CWorldGrid& g) { g.EraseAll(); }},
        {"PutObject", [](CWorldGrid& g) { (void)g.PutObject(CategoryTrees, 0, 0, 30, 30, 2, 0, 0); }},
        {"ClearObject", [](CWorldGrid& g) { (void)g.ClearObject(9, 9, 2, 0); }},
        {"PutBlock", [](CWorldGrid& g) { g.PutBlock(CategoryHotels, 0, 2, 2, 1, 0, 40, 40, 2, 0); }},
        {"Load", [&](CWorldGrid& g) { ASSERT_EQ(g.Load(hotel, *types_), 1); }},
        {"TakeValidatedCells",
            [](CWorldGrid& g) { g.TakeValidatedCells(AllocateCellArray(CellArrayFill::Empty), *types_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorldGrid g;
        ASSERT_EQ(g.Load(hotel, *types_), 1);
        // Taken after Load, which moves the stamp itself; taken earlier, it would differ whatever
        // the write did.
        const CWorldGrid::CellsStamp before = g.Stamp();
        c.write(g);
        EXPECT_NE(g.Stamp(), before);
    }

    // Reading, writing the section out and checking cells leave it.
    const CWorldGrid::CellsStamp before = grid_->Stamp();
    // Through a const reference the read-only CellAt and Cells are chosen. On grid_ directly the
    // writable ones would be, and the stamp would move although nothing was changed.
    const CWorldGrid& reading = *grid_;
    EXPECT_EQ(reading.CellAt(2, 9, 9)->category, CategoryHotels);
    EXPECT_EQ(reading.Cells()[0].category, CategoryEmpty);
    EXPECT_EQ(reading.GetCellCategory(2, 9, 9), CategoryHotels);
    EXPECT_EQ(Section10(reading), hotel);
    EXPECT_TRUE(CWorldGrid::ValidateCells(reading.Cells(), *types_));
    EXPECT_EQ(grid_->Stamp(), before);

    // Two grids never share a stamp, whatever they hold.
    CWorldGrid first, second;
    EXPECT_NE(first.Stamp(), second.Stamp());
}

// The occupied-level masks the map walk asks answer what the cells hold
// after every way of writing them, also where a column was asked before the
// write.
TEST_F(WorldGridTest, OccupiedLevelsFollowEveryWrite) {
    const Bytes hotel = [this] {
        PutBlock(*grid_, 2, 9, 9, 2, 1, Cell(CategoryHotels, 0));
        *grid_->CellAt(15, 255, 255) = Cell(CategoryTrees, 0);
        return Section10(*grid_);
    }();
    // Works the mask out from the cells, bit n for level n, as the yardstick for OccupiedLevels.
    // The grid is taken as const so that the scan does not itself count as a write. A continuation
    // cell counts as occupied, since just the empty category is left out.
    auto fresh = [](const CWorldGrid& g, int x, int y) {
        std::uint16_t mask = 0;
        for (int level = 0; level < CWorldGrid::kLevels; ++level)
            if (g.CellAt(level, x, y)->category != CategoryEmpty) mask |= std::uint16_t(1u << level);
        return mask;
    };
    struct Case {
        const char* name;
        std::function<void(CWorldGrid&)> write;
        int x, y;             // a column the write changes
        std::uint16_t levels; // its levels afterwards
    };
    // All zero, so the extra pieces are 0 instead of the 0xFF of a fresh grid; the cells still
    // count as empty and load.
    const std::vector<std::uint8_t> emptyGrid(CWorldGrid::kSection10Size, 0);
    // The starting grid has a hotel over (9, 9) and (8, 9) on level 2 and a tree at (255, 255) on
    // level 15. PutObject adds level 5 above the hotel, so its mask is 4 + 32 = 36. PutBlock is
    // checked at (39, 39), the far cell of its 2 by 2 block.
    const Case cases[] = {
        {"a cell through CellAt", [](CWorldGrid& g) { *g.CellAt(4, 1, 2) = Cell(CategoryTrees, 0); }, 1, 2, 1u << 4},
        {"a cell cleared through CellAt", [](CWorldGrid& g) { EraseCellRecord(*g.CellAt(2, 9, 9)); }, 9, 9, 0},
        {"the span of Cells", [](CWorldGrid& g) { g.Cells()[CWorldGrid::CellIndex(7, 3, 4)].category = CategoryTrees; },
            3, 4, 1u << 7},
        {"ResolveCell's cell",
            [](CWorldGrid& g) {
                int x = 8, y = 9, level = 2;
                // ResolveCell returns the cell asked for, so this erases the continuation cell at
                // (8, 9) and leaves the hotel's anchor standing.
                EraseCellRecord(*g.ResolveCell(x, y, level));
            },
            8, 9, 0},
        {"ClearMarks", [](CWorldGrid& g) { g.ClearMarks(); }, 9, 9, 1u << 2},
        {"EraseAll", [](CWorldGrid& g) { g.EraseAll(); }, 9, 9, 0},
        {"PutObject", [](CWorldGrid& g) { (void)g.PutObject(CategoryTrees, 0, 0, 9, 9, 5, 0, 0); }, 9, 9,
            (1u << 2) | (1u << 5)},
        {"ClearObject", [](CWorldGrid& g) { (void)g.ClearObject(9, 9, 2, 0); }, 9, 9, 0},
        {"PutBlock", [](CWorldGrid& g) { g.PutBlock(CategoryHotels, 0, 2, 2, 1, 0, 40, 40, 3, 0); }, 39, 39, 1u << 3},
        {"Load", [&](CWorldGrid& g) { ASSERT_EQ(g.Load(emptyGrid, *types_), 1); }, 255, 255, 0},
        {"TakeValidatedCells",
            [](CWorldGrid& g) { g.TakeValidatedCells(AllocateCellArray(CellArrayFill::Empty), *types_); }, 9, 9, 0},
        {"CopyValidatedCells",
            [](CWorldGrid& g) {
                const std::vector<CellRecord> none(CWorldGrid::kCellCount);
                CWorldGrid::CellsStamp after;
                ASSERT_TRUE(g.CopyValidatedCells(none, *types_, CWorldGrid::CellsStamp{}, after));
            },
            255, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorldGrid g;
        ASSERT_EQ(g.Load(hotel, *types_), 1);
        // Asks for each column before the write, so that an answer remembered from here and not
        // renewed would be caught afterwards.
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x) ASSERT_EQ(g.OccupiedLevels(x, y), fresh(g, x, y));
        c.write(g);
        EXPECT_EQ(g.OccupiedLevels(c.x, c.y), c.levels);
        // Checks the whole map again and not just the written column, because an update that
        // spoiled a neighbour would pass the single check above.
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x)
                ASSERT_EQ(g.OccupiedLevels(x, y), fresh(g, x, y)) << x << "," << y;
    }
}

// The factory columns the hourly factory step walks are those holding a
// factory cell at some level after every way of writing the cells, also
// where the list was asked for before the write, and in column order.
TEST_F(WorldGridTest, FactoryColumnsFollowEveryWrite) {
    // Four factory columns: (0, 0), (200, 3), (9, 9) and (255, 255). The block's second cell at
    // (8, 9) is a continuation and does not count, and the hotel at (40, 40) is there to be turned
    // into a factory.
    const auto factories = [](CWorldGrid& g) {
        PutBlock(g, 2, 9, 9, 2, 1, Cell(CategoryFactory, 0));
        *g.CellAt(5, 200, 3) = Cell(CategoryFactory, 4);
        *g.CellAt(15, 255, 255) = Cell(CategoryFactory, 1);
        *g.CellAt(0, 0, 0) = Cell(CategoryFactory, 2);
        *g.CellAt(3, 40, 40) = Cell(CategoryHotels, 0);
    };
    const Bytes base = [&] {
        factories(*grid_);
        return Section10(*grid_);
    }();
    const Bytes withOthers = [&] {
        CWorldGrid g;
        *g.CellAt(1, 17, 60) = Cell(CategoryFactory, 3);
        *g.CellAt(7, 255, 0) = Cell(CategoryFactory, 0);
        return Section10(g);
    }();
    // The expected list, found by a full scan. The break lists a column once however many of its
    // levels hold factories, and walking rows before columns puts y * 256 + x in rising order,
    // which the comparison requires of FactoryColumns as well.
    auto scanned = [](const CWorldGrid& g) {
        std::vector<std::uint16_t> columns;
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x)
                for (int level = 0; level < CWorldGrid::kLevels; ++level)
                    if (g.CellAt(level, x, y)->category == CategoryFactory) {
                        columns.push_back(std::uint16_t(y * CWorldGrid::kSide + x));
                        break;
                    }
        return columns;
    };
    struct Case {
        const char* name;
        std::function<void(CWorldGrid&)> write;
        std::size_t count; // factory columns afterwards
    };
    // Counts start from 4. Building on a new column gives 5 and clearing one gives 3; the span
    // case does both and stays at 4. The 2 by 2 PutBlock adds a single column because just its
    // anchor has the factory category. Growing a subtype changes no column.
    const Case cases[] = {
        {"built through CellAt", [](CWorldGrid& g) { *g.CellAt(4, 1, 2) = Cell(CategoryFactory, 0); }, 5},
        {"removed through CellAt", [](CWorldGrid& g) { EraseCellRecord(*g.CellAt(5, 200, 3)); }, 3},
        {"changed into another type", [](CWorldGrid& g) { g.CellAt(15, 255, 255)->category = CategoryHotels; }, 3},
        {"another type changed into one", [](CWorldGrid& g) { g.CellAt(3, 40, 40)->category = CategoryFactory; }, 5},
        {"one of two in a column removed",
            [](CWorldGrid& g) {
                *g.CellAt(6, 200, 3) = Cell(CategoryFactory, 7);
                // Level 6 still holds a factory in this column, so the column has to stay listed.
                EraseCellRecord(*g.CellAt(5, 200, 3));
            },
            4},
        {"only the subtype grown", [](CWorldGrid& g) { g.CellAt(0, 0, 0)->subtype = 3; }, 4},
        {"the span of Cells",
            [](CWorldGrid& g) {
                std::span<CellRecord> cells = g.Cells();
                cells[CWorldGrid::CellIndex(7, 3, 4)].category = CategoryFactory;
                EraseCellRecord(cells[CWorldGrid::CellIndex(0, 0, 0)]);
            },
            4},
        {"ResolveCell's cell",
            [](CWorldGrid& g) {
                int x = 9, y = 9, level = 2;
                EraseCellRecord(*g.ResolveCell(x, y, level));
            },
            3},
        {"EraseAll", [](CWorldGrid& g) { g.EraseAll(); }, 0},
        {"PutObject", [](CWorldGrid& g) { (void)g.PutObject(CategoryFactory, 0, 0, 90, 90, 5, 0, 0); }, 5},
        {"ClearObject", [](CWorldGrid& g) { (void)g.ClearObject(200, 3, 5, 0); }, 3},
        {"PutBlock", [](CWorldGrid& g) { g.PutBlock(CategoryFactory, 0, 2, 2, 1, 0, 60, 60, 3, 0); }, 5},
        {"Load", [&](CWorldGrid& g) { ASSERT_EQ(g.Load(withOthers, *types_), 1); }, 2},
        {"TakeValidatedCells",
            [](CWorldGrid& g) { g.TakeValidatedCells(AllocateCellArray(CellArrayFill::Empty), *types_); }, 0},
        {"CopyValidatedCells",
            [&](CWorldGrid& g) {
                std::vector<CellRecord> incoming(CWorldGrid::kCellCount);
                std::memcpy(static_cast<void*>(incoming.data()), withOthers.data(), withOthers.size());
                CWorldGrid::CellsStamp after;
                ASSERT_TRUE(g.CopyValidatedCells(incoming, *types_, CWorldGrid::CellsStamp{}, after));
            },
            2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorldGrid g;
        ASSERT_EQ(g.Load(base, *types_), 1);
        // Makes the grid build its list before the write; without it a list that is built once and
        // not renewed could pass.
        ASSERT_EQ(g.FactoryColumns(), scanned(g));
        c.write(g);
        const std::vector<std::uint16_t> listed = g.FactoryColumns();
        EXPECT_EQ(listed, scanned(g));
        EXPECT_EQ(listed.size(), c.count);
        // Written again after that list: the next one follows.
        *g.CellAt(9, 128, 7) = Cell(CategoryFactory, 0);
        EXPECT_EQ(g.FactoryColumns(), scanned(g));
    }
    // A grid never loaded lists what was written into it.
    CWorldGrid built;
    EXPECT_TRUE(built.FactoryColumns().empty());
    factories(built);
    EXPECT_EQ(built.FactoryColumns(), scanned(built));
}

// The stamp and the factory list are two readers of the same record of
// writable accesses: each sees a write whichever of them is asked first, and
// a reader asked again without a write between sees none.
TEST_F(WorldGridTest, TheStampAndTheFactoryListEachSeeAWriteWhicheverIsAskedFirst) {
    struct Case {
        const char* name;
        bool stampFirst;
        std::function<void(CWorldGrid&)> write;
        std::vector<std::uint16_t> listed; // FactoryColumns afterwards
    };
    // Columns are y * 256 + x, so (7, 200) is 51207 and (3, 250) is 64003, listed in rising order.
    // In the last case one write adds a factory in row 0 and another removes the one in row 250,
    // so both rows have to be noticed and 255 alone remains.
    const Case cases[] = {
        {"stamp first, a factory built", true, [](CWorldGrid& g) { *g.CellAt(4, 7, 200) = Cell(CategoryFactory, 0); },
            {200 * 256 + 7, 250 * 256 + 3}},
        {"list first, a factory built", false, [](CWorldGrid& g) { *g.CellAt(4, 7, 200) = Cell(CategoryFactory, 0); },
            {200 * 256 + 7, 250 * 256 + 3}},
        {"stamp first, a factory removed", true, [](CWorldGrid& g) { EraseCellRecord(*g.CellAt(2, 3, 250)); }, {}},
        {"list first, a factory removed", false, [](CWorldGrid& g) { EraseCellRecord(*g.CellAt(2, 3, 250)); }, {}},
        {"stamp first, two rows written", true,
            [](CWorldGrid& g) {
                *g.CellAt(0, 255, 0) = Cell(CategoryFactory, 1);
                g.CellAt(2, 3, 250)->category = CategoryHotels;
            },
            {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorldGrid g;
        *g.CellAt(2, 3, 250) = Cell(CategoryFactory, 0);
        // Both readers are asked once before the write, so each starts up to date and has exactly
        // this write to notice.
        ASSERT_EQ(g.FactoryColumns(), std::vector<std::uint16_t>{250 * 256 + 3});
        const CWorldGrid::CellsStamp before = g.Stamp();
        c.write(g);
        // Whichever reader comes first must not use up the note of the write, or the second would
        // still give its old answer.
        if (c.stampFirst) {
            EXPECT_NE(g.Stamp(), before);
            EXPECT_EQ(g.FactoryColumns(), c.listed);
        } else {
            EXPECT_EQ(g.FactoryColumns(), c.listed);
            EXPECT_NE(g.Stamp(), before);
        }
        // Neither answer may change now: listing the factories is no write, and asking for the
        // stamp again without one between gives the same value.
        const CWorldGrid::CellsStamp after = g.Stamp();
        EXPECT_EQ(g.FactoryColumns(), c.listed);
        EXPECT_EQ(g.Stamp(), after);
    }
}

// Copied cells give the grid and the night lights the checking reader
// gives, whether or not the grid is told it already holds them; it is told
// so only by its own stamp of the moment it took them, and a grid written
// since, or another grid, copies them again.
TEST_F(WorldGridTest, CopiedCellsMatchTheCheckingReader) {
    *grid_->CellAt(4, 9, 9) = Cell(CategoryHotels, 0);
    *grid_->CellAt(4, 8, 9) = Continuation(1, 0);
    const Bytes bytes = Section10(*grid_);
    // Left unchanged between the calls below, which is what allows a stamp to tell the grid that
    // it already holds these cells.
    std::vector<CellRecord> incoming(CWorldGrid::kCellCount);
    std::memcpy(incoming.data(), bytes.data(), bytes.size());

    types_->ResetTimedRecord(9 * 256 + 9);
    SeedRandom(77u);
    CWorldGrid checked;
    ASSERT_EQ(checked.Load(bytes, *types_), 1);
    const TimedStructureRecord lights = *types_->GetTimedRecord(9 * 256 + 9);

    // Resets the record and the seed on each call, so the lights must be drawn anew even when the
    // grid is told it holds the cells already. The stamp returned is the one to hand in next time.
    const auto copyInto = [&](CWorldGrid& g, CWorldGrid::CellsStamp handedAt) {
        types_->ResetTimedRecord(9 * 256 + 9);
        SeedRandom(77u);
        CWorldGrid::CellsStamp after;
        EXPECT_TRUE(g.CopyValidatedCells(incoming, *types_, handedAt, after));
        EXPECT_EQ(after, g.Stamp());
        EXPECT_EQ(Section10(g), bytes);
        ExpectLights(*types_, 9, 9, lights);
        return after;
    };
    CWorldGrid copied;
    // A default stamp makes no claim about what the grid holds, so the cells are copied.
    CWorldGrid::CellsStamp handedAt = copyInto(copied, {});
    {
        SCOPED_TRACE("told it holds them");
        handedAt = copyInto(copied, handedAt);
    }
    {
        SCOPED_TRACE("written since");
        *copied.CellAt(4, 9, 9) = Cell(CategoryTrees, 0);
        // Both writes come after the stamp was taken, so it no longer matches and the cells must
        // be copied again; otherwise the tree and the mark would remain in the section compared.
        copied.CellAt(0, 0, 0)->marks = 5;
        handedAt = copyInto(copied, handedAt);
    }
    {
        SCOPED_TRACE("another grid's stamp");
        CWorldGrid other;
        *other.CellAt(4, 20, 20) = Cell(CategoryHotels, 0);
        (void)copyInto(other, handedAt);
        EXPECT_EQ(std::as_const(other).CellAt(4, 20, 20)->category, CategoryEmpty);
    }

    // A single level is valid for ValidateCells but too little here, where a whole grid is needed.
    // The refusal must come before any write, which the unchanged stamp shows.
    std::vector<CellRecord> tooFew(CWorldGrid::kLevelCellCount);
    const CWorldGrid::CellsStamp unchanged = copied.Stamp();
    CWorldGrid::CellsStamp after;
    EXPECT_FALSE(copied.CopyValidatedCells(tooFew, *types_, {}, after));
    EXPECT_EQ(copied.Stamp(), unchanged);
}

// A crowded grid with lit and unlit structures, continuation cells and
// secondary parts on every level, reseeded from a fixed seed: every column's
// record and the generator's next value are pinned, so both the draws and
// their order stay exactly as they are.
TEST_F(WorldGridTest, ReseedingACrowdedGridKeepsItsDrawsAndTheirOrder) {
    std::vector<CellRecord> lit, unlit;
    for (int category = 1; category <= CategoryShoreWorks; ++category)
        for (int subtype = 0; subtype < 256; ++subtype) {
            // A continuation cell stands for no structure of its own and needs an anchor to lead
            // to, so it is kept out of both pools and placed separately below.
            if (category == CategoryContinuation) continue;
            const StructureTypeRecord* type = types_->GetRecord(category, subtype);
            if (!type) continue;
            const CellRecord c = Cell(std::uint8_t(category), std::uint8_t(subtype));
            (type->flags & kStructureFlagLit ? lit : unlit).push_back(c);
        }
    // Also keeps the pool sizes used as divisors below from being 0.
    ASSERT_GT(lit.size(), 3u);
    ASSERT_GT(unlit.size(), 3u);

    // A generator of its own, so the layout depends neither on GameRandom nor on its seed. The
    // product wraps at 32 bits, and the low 8 bits are dropped because in a generator of this kind
    // they repeat after short cycles.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    };
    // The order of the draws shapes the layout, and with it the pinned numbers below; at x = 0 the
    // test for a continuation takes no draw. Later structures may replace earlier cells but not
    // with empty ones, and continuations go on empty cells alone, so each still leads to a
    // structure and the grid loads.
    for (int i = 0; i < 6000; ++i) {
        const int level = int(next() % 16), x = int(next() % 256), y = int(next() % 256);
        const auto& pool = next() % 3 == 0 ? unlit : lit;
        *grid_->CellAt(level, x, y) = pool[next() % pool.size()];
        // Now and then a continuation cell beside it, leading to it.
        if (x > 0 && next() % 4 == 0 && grid_->CellAt(level, x - 1, y)->category == CategoryEmpty)
            *grid_->CellAt(level, x - 1, y) = Continuation(1, 0);
    }
    // Whole columns lit on every level, and the last column of the map.
    for (int level = 0; level < 16; ++level) {
        *grid_->CellAt(level, 17, 200) = lit[std::size_t(level) % lit.size()];
        *grid_->CellAt(level, 255, 255) = lit[std::size_t(level + 1) % lit.size()];
    }
    const Bytes bytes = Section10(*grid_);

    // The skip in the digest loop takes a record of zeros as not seeded, which holds only if
    // nothing from earlier tests is left in the table.
    for (int column = 0; column < 65536; ++column) types_->ResetTimedRecord(column);
    SeedRandom(90210u);
    CWorldGrid other;
    ASSERT_EQ(other.Load(bytes, *types_), 1);

    std::uint64_t digest = 14695981039346656037ull;
    int seeded = 0;
    // The result depends on the order of the values as well as on the values, so two records that
    // changed places would give another digest.
    const auto mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    for (int column = 0; column < 65536; ++column) {
        const TimedStructureRecord& r = *types_->GetTimedRecord(column);
        if (r.fadeInMinutes == 0 && r.onMinute == 0 && r.offMinute == 0 && r.fadeOutMinutes == 0) continue;
        ++seeded;
        mix(std::uint64_t(column));
        // Goes through the unsigned 16-bit type first; a negative minute would otherwise be
        // widened with its sign and fill the upper bits.
        mix(std::uint64_t(std::uint16_t(r.onMinute)));
        mix(r.fadeInMinutes);
        mix(std::uint64_t(std::uint16_t(r.offMinute)));
        mix(r.fadeOutMinutes);
        mix(std::uint64_t(r.state) << 8 | r.intensity);
        mix(std::uint64_t(std::uint16_t(r.lastMinute)));
    }
    // Three numbers for three kinds of change: how many columns were seeded, what was drawn for
    // them, and, through the next value of the generator, how many draws were made, including
    // those overwritten by a higher level of the same column.
    EXPECT_EQ(seeded, 3922);
    EXPECT_EQ(digest, 12223683975883425709ull);
    EXPECT_EQ(GameRandom(), 18397);
    // Leaves the shared table without records for the tests that follow.
    for (int column = 0; column < 65536; ++column) types_->ResetTimedRecord(column);
}

TEST_F(WorldGridTest, Section11RoundTripsAndRefusesWrongSizes) {
    Bytes pattern(65536);
    // The row number i >> 8 is needed because 256 * 37 is a multiple of 256: without it all rows
    // would be alike and a mix-up of rows would go unseen. With it, byte 1 is 37 and byte 256 is
    // 1, so the two reads below also catch swapped coordinates.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = std::uint8_t(i * 37 + (i >> 8));
    ASSERT_EQ(GetSection11Size(), 65536u);
    ASSERT_EQ(ReadSection11(pattern, grid_->cellFlags), 1);
    EXPECT_EQ(grid_->cellFlags.Get(1, 0), pattern[1]);
    EXPECT_EQ(grid_->cellFlags.Get(0, 1), pattern[256]);
    Bytes out(65536);
    ASSERT_EQ(WriteSection11(out, grid_->cellFlags), 1);
    EXPECT_TRUE(out == pattern);

    for (std::size_t size : {std::size_t{0}, std::size_t{65535}, std::size_t{65537}}) {
        SCOPED_TRACE(size);
        // Filled with a value rather than zeros, so that bytes taken in by a refused read would
        // most likely differ from the pattern.
        Bytes other(size, 0x5A);
        EXPECT_EQ(ReadSection11(other, grid_->cellFlags), 0);
        EXPECT_EQ(WriteSection11(other, grid_->cellFlags), 0);
    }
    // Written out once more to show that the refused reads left the flags as they were.
    ASSERT_EQ(WriteSection11(out, grid_->cellFlags), 1);
    EXPECT_TRUE(out == pattern);
}

} // namespace
