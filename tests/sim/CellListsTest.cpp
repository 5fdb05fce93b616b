// The changed-cell and pending-cell lists: each structure enters once, by its
// owning cell; the lists stop at their capacity; the pending list always
// ends in an unused entry.
#include "TallyTestWorld.h"

#include <set>
#include <tuple>

namespace kvtest {
namespace {

using CellListsTest = TallyMapTest;

// Copies the counted entries in list order and checks the used flag of each on the way, so a
// comparison with the result also covers the order of insertion.
std::vector<std::tuple<int, int, int, int, int>> Entries() {
    std::vector<std::tuple<int, int, int, int, int>> out;
    for (int i = 0; i < ChangedCellList.count; ++i) {
        const ChangedCellEntry& e = ChangedCellList.entries[i];
        EXPECT_EQ(e.used, 1);
        out.emplace_back(e.kind, e.subKind, e.x, e.y, e.level);
    }
    return out;
}

TEST_F(CellListsTest, EveryCellOfAYardEntersItsAnchorWithTheSizeClassOnce) {
    // A 2x2 yard anchored at (21, 31): the anchor has the size bit of the
    // 2x2 yard and stock subtype 4; the other cells lead to it.
    Put(21, 31, CategoryMaterialYard, 4);
    Cell(21, 31).marks = 0x02;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
        CellRecord part{CategoryMaterialYard, 0};
        part.offsetX = uint8_t(dx);
        part.offsetY = uint8_t(dy);
        // A yard cell's offsets are added to its position to reach the anchor: the part holding
        // (1, 1) goes to (20, 30), and 20 + 1 = 21, 30 + 1 = 31.
        Cell(21 - dx, 31 - dy) = part;
    }
    // (20, 30) goes in before the anchor itself, so a single entry results only if the anchor is
    // looked up before the test for duplicates.
    for (const auto& [x, y] : {std::pair{20, 30}, {21, 30}, {20, 31}, {21, 31}}) AddChangedCell(x, y, kGround);
    // The subKind is 13, the size class of marks 0x02, and not the stored subtype 4.
    EXPECT_EQ(
        Entries(), (std::vector<std::tuple<int, int, int, int, int>>{{CategoryMaterialYard, 13, 21, 31, kGround}}));
    EXPECT_EQ(FindChangedCell(21, 31, kGround), 1);
    EXPECT_EQ(FindChangedCell(20, 30, kGround), 0) << "the list holds the anchor, not the cell asked for";
}

TEST_F(CellListsTest, SizeClassesOfTheYard) {
    // With several bits set, the lowest of 0x02, 0x04 and 0x08 decides: 0x06 gives 13 and 0x0C
    // gives 14. Bit 0x01 alone gives 0, like no bits.
    const std::pair<uint8_t, int> cases[] = {
        {0x00, 0}, {0x02, 13}, {0x04, 14}, {0x08, 15}, {0x06, 13}, {0x0C, 14}, {0x01, 0}};
    for (const auto& [marks, size] : cases) EXPECT_EQ(MaterialYardSizeClass(marks), size) << int(marks);
}

TEST_F(CellListsTest, ContinuationAndSecondaryCellsEnterTheirOwner) {
    Put(50, 50, CategoryHotels, 2);
    PutContinuation(49, 50, 50, 50);
    PutContinuation(49, 49, 50, 50);
    // A port building with a material part two cells away.
    Put(70, 70, CategoryPort, 0);
    CellRecord part{CategoryPort, 1};
    // Unlike the yard's, this offset is signed and is subtracted: 68 - (-2) = 70.
    part.offsetX = EncodeSignMagnitude(-2); // the main part lies 2 cells along +x
    Cell(68, 70) = part;
    // An empty cell enters as itself.
    for (const auto& [x, y] : {std::pair{49, 50}, {50, 50}, {49, 49}, {68, 70}, {70, 70}, {5, 5}})
        AddChangedCell(x, y, kGround);
    // Six cells leave three entries, in the order in which their owners were first met.
    EXPECT_EQ(Entries(),
        (std::vector<std::tuple<int, int, int, int, int>>{{CategoryHotels, 2, 50, 50, kGround},
            {CategoryPort, 0, 70, 70, kGround}, {CategoryEmpty, 0, 5, 5, kGround}}));
}

TEST_F(CellListsTest, ARectangleInAnyCornerOrder) {
    // Both corners belong to the rectangle: x 10 to 12 and y 6 to 8 make 3 * 3 = 9 cells.
    CollectChangedCellsInRect(12, 8, 10, 6, 4);
    const auto first = Entries();
    EXPECT_EQ(first.size(), 9u);
    CollectChangedCellsInRect(10, 6, 12, 8, 4);
    EXPECT_EQ(Entries(), first);
    // Columns and rows 254 and 255 remain, 2 * 2 = 4 cells. The count also shows that collecting
    // starts the list anew, as the nine earlier entries are gone.
    CollectChangedCellsInRect(254, 254, 300, 300, 4);
    EXPECT_EQ(ChangedCellList.count, 4) << "cells off the map are left out";
}

TEST_F(CellListsTest, ARangeTakesEachColumnAtItsGroundLevel) {
    land_->Cell(3, 3).groundLevel = 6;
    // No level is passed; it comes from the land, so (2, 3) enters at 0 and (3, 3) at 6.
    CollectChangedCellsRange(2, 3, 3, 3);
    EXPECT_EQ(Entries(), (std::vector<std::tuple<int, int, int, int, int>>{{0, 0, 2, 3, 0}, {0, 0, 3, 3, 6}}));
}

TEST_F(CellListsTest, TheChangedListStopsAtItsCapacity) {
    // 60 * 60 = 3600 cells are offered, which must not be fewer than the capacity for the next
    // check to hold.
    CollectChangedCellsInRect(0, 0, 59, 59, 3);
    EXPECT_EQ(ChangedCellList.count, kChangedCellCapacity);
    std::set<std::tuple<int, int, int>> keys;
    for (int i = 0; i < ChangedCellList.count; ++i) {
        const ChangedCellEntry& e = ChangedCellList.entries[i];
        keys.emplace(e.x, e.y, e.level);
    }
    EXPECT_EQ(keys.size(), std::size_t(kChangedCellCapacity)) << "no cell twice";
    // This cell lies outside the rectangle, so not finding it means that the full list turned it
    // away.
    AddChangedCell(200, 200, 3);
    EXPECT_EQ(FindChangedCell(200, 200, 3), 0);
}

TEST_F(CellListsTest, TheRefusedFlag) {
    // The setter does not store its argument: 1 leaves the flag at 0, while 2 sets it to 1.
    SetChangedListRefused(1);
    EXPECT_EQ(ChangedCellList.refused, 0);
    SetChangedListRefused(2);
    EXPECT_EQ(ChangedCellList.refused, 1);
    AddChangedCell(1, 1, 2);
    ClearChangedCellList();
    EXPECT_EQ(ChangedCellList.count, 0);
    EXPECT_EQ(ChangedCellList.refused, 0);
}

TEST_F(CellListsTest, PendingCellsByKey) {
    AddPendingCell(1, 6, 37, 0, 10, 20, 3, 0);
    // The key is x, y and level. This call differs in a value and in the last argument, yet adds
    // nothing, and the first call's values stay.
    AddPendingCell(1, 6, 52, 0, 10, 20, 3, 1); // the same key
    AddPendingCell(1, 6, 37, 0, 11, 20, 3, 0);
    EXPECT_EQ(PendingCellList.count, 2);
    EXPECT_EQ(PendingCellList.entries[0].values, (std::array<uint8_t, 3>{6, 37, 0}));
    EXPECT_EQ(PendingCellList.entries[2].used, 0) << "the entry after the last";
    EXPECT_EQ(FindPendingCell(10, 20, 3), 1);
    EXPECT_EQ(FindPendingCell(10, 20, 4), 0);
    ClearPendingCellList();
    EXPECT_EQ(PendingCellList.count, 0);
    EXPECT_EQ(PendingCellList.entries[0].used, 0);
    EXPECT_EQ(FindPendingCell(10, 20, 3), 0);
}

TEST_F(CellListsTest, ThePendingListStopsAtItsCapacityAndStillEndsUnused) {
    // Splitting i into i % 256 and i / 256 gives a new key each time, so the capacity and not the
    // duplicate test stops the list.
    for (int i = 0; i < kPendingCellCapacity + 30; ++i) AddPendingCell(1, 6, 37, 0, i % 256, i / 256, 2, 0);
    EXPECT_EQ(PendingCellList.count, kPendingCellCapacity);
    EXPECT_EQ(PendingCellList.entries[kPendingCellCapacity - 1].used, 1);
    // The array needs one entry more than the capacity to hold this unused end.
    EXPECT_EQ(PendingCellList.entries[kPendingCellCapacity].used, 0);
    // This is the key of i == kPendingCellCapacity, the first one turned away.
    EXPECT_EQ(FindPendingCell(kPendingCellCapacity % 256, kPendingCellCapacity / 256, 2), 0);
}

} // namespace
} // namespace kvtest
