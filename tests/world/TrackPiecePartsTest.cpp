/*
 * Checks two kinds of lookup: how a multi-cell track piece breaks down into parts with cell
 * offsets, and which icon and price belong to a track code. The first test holds each row of the
 * parts table to general rules, while the other two compare chosen inputs with literal results. No
 * test leaves state behind for another.
 */
#include <gtest/gtest.h>

#include "world/SpecialTrackPrices.h"
#include "world/TrackPieceParts.h"
#include "world/TypeClassification.h"

#include <set>

namespace {

TEST(TrackPiecePartsTest, EveryMultiCellPieceHasOnePartPerCellOfItsGroup) {
    for (const TrackPieceParts& parts : TrackPiecePartsTable()) {
        SCOPED_TRACE(parts.mainSubtype);
        // Offsets count from the cell of part 0, so its own offset has to be (0, 0).
        EXPECT_EQ(parts.offsets[0].dx, 0);
        EXPECT_EQ(parts.offsets[0].dy, 0);
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < parts.count; ++i)
            cells.insert({parts.offsets[std::size_t(i)].dx, parts.offsets[std::size_t(i)].dy});
        EXPECT_EQ(int(cells.size()), parts.count); // no cell twice
        // Subtypes 59 and 61 still go through the cell checks above; only the comparison with the
        // group's cell count leaves them out.
        if (parts.mainSubtype != 59 && parts.mainSubtype != 61) {
            EXPECT_EQ(GetTrackGroupCellCount(parts.mainSubtype), parts.count);
        }
    }
}

TEST(TrackPiecePartsTest, PartsFollowTheirMainSubtype) {
    struct Part {
        int main, part, subtype, dx, dy;
    };
    // Part numbers start at 0, and subtypes may count up or down from the main one: part 2 of 8 is
    // 10, but part 2 of 13 is 11.
    const Part parts[] = {
        {8, 2, 10, 1, -1},
        {13, 2, 11, -1, 1},
        {31, 1, 30, -1, 0},
        {33, 1, 34, 0, -1},
        {67, 3, 70, 1, 0},
        {171, 5, 176, -2, -1},
        {177, 3, 180, -1, 0},
        {211, 3, 214, -2, -1},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.main);
        const TrackPieceParts* found = FindTrackPieceParts(p.main);
        // Ends the test on a null result, because the offsets below are read through this pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(TrackPiecePartSubtype(p.main, p.part), p.subtype);
        EXPECT_EQ(found->offsets[std::size_t(p.part)].dx, p.dx);
        EXPECT_EQ(found->offsets[std::size_t(p.part)].dy, p.dy);
    }
    EXPECT_EQ(FindTrackPieceParts(32), nullptr);
    EXPECT_EQ(FindTrackPieceParts(9), nullptr); // a member, not a main subtype
}

TEST(SpecialTrackPricesTest, IconIndicesAndTheirPrices) {
    struct Icon {
        int code, icon;
        std::int64_t price;
    };
    // The rows reach each icon from 0 to 15. Codes 32, -1 and 255 give icon 0, so even a negative
    // code yields a usable index into the price table.
    const Icon icons[] = {
        {3, 1, 10'000'000},
        {4, 4, 42'000'000},
        {5, 5, 42'000'000},
        {6, 6, 40'000'000},
        {7, 7, 40'000'000},
        {52, 8, 28'000'000},
        {53, 10, 28'000'000},
        {54, 12, 28'000'000},
        {55, 9, 28'000'000},
        {56, 11, 28'000'000},
        {57, 13, 28'000'000},
        {63, 2, 10'000'000},
        {120, 3, 10'000'000},
        {121, 14, 90'000'000},
        {122, 15, 90'000'000},
        {32, 0, 80'000'000},
        {-1, 0, 80'000'000},
        {255, 0, 80'000'000},
    };
    for (const Icon& i : icons) {
        EXPECT_EQ(CommandToIconIndex(i.code), i.icon) << i.code;
        EXPECT_EQ(SpecialTrackPriceTable[std::size_t(CommandToIconIndex(i.code))].price, i.price) << i.code;
    }
}

} // namespace
