// The items of the construction palettes: how many each group offers, the
// layout onto the two ranges of item controls with the lookup back to the
// item, the repair of a broken record (in memory), where the preview's
// picture stands, and the track piece icons' codes.
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/ItemData.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindows.h"
#include "world/SpecialTrackPrices.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks the palette item functions on the shared item, control and lookup tables, without drawing
// anything. A test writes records through PutItem or WriteItemFields, runs a layout or placing
// call, and reads the result back from the control table, from FindPaletteItem or from the record
// itself. Reset runs before and after each test, and between cases where a repaired record would
// otherwise carry over. No structure table is set, so the tests keep to the groups that have items
// without one. The last tests cover the plain mappings between icons, items and track piece codes.
class PaletteItemsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetItemData();
        UiControlTable = InitialControlTable();
        PaletteItemLookup = {};
    }
    // A sound record of (group, item) at (x, y).
    static void PutItem(int group, int item, int x, int y) {
        PaletteItemFields f;
        f.used = kItemUsed;
        f.x = x;
        f.y = y;
        f.extentX = 4;
        f.extentY = 6;
        f.pictureWidth = 60;
        f.pictureHeight = 44;
        f.previewX = 30;
        f.previewY = 40;
        f.areaWidth = 64;
        f.areaHeight = 48;
        WriteItemFields(ItemDataTable[size_t(group)][size_t(item)], f);
    }
    // Gives a decoded copy; a change to it reaches the table only through WriteItemFields.
    static PaletteItemFields Fields(int group, int item) {
        return ReadItemFields(ItemDataTable[size_t(group)][size_t(item)]);
    }
};

TEST_F(PaletteItemsTest, ItemCountsPerGroup) {
    struct Case {
        int group, count;
    };
    // Without a structure table the structure groups offer nothing.
    for (Case c : {Case{0, 0}, {10, 0}, {44, 0}, {45, 12}, {46, 8}, {47, 8}, {48, 8}, {49, 3}, {50, 8}, {51, 2},
             {52, 2}, {53, 2}, {54, 4}, {55, 4}, {56, 16}, {57, 4}, {58, 0}, {-1, 0}})
        EXPECT_EQ(PaletteItemCount(c.group), c.count) << "group " << c.group;
    // Group 58 has no items, so a layout of it reports that it placed none.
    EXPECT_EQ(LayoutPaletteItems(0, 0, kFirstItemControl, 0, 58, 0), 0);
}

TEST_F(PaletteItemsTest, FieldsKeepTheBytesNoFieldCovers) {
    ItemRecord record{};
    // Multiplying by 7 gives neighbouring bytes different values, so a byte that was moved or
    // cleared is noticed. Byte 37, for example, holds 260 cut to 8 bits, which is 4.
    for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 7 + 1);
    const ItemRecord before = record;
    PaletteItemFields f = ReadItemFields(record);
    // Negative values check that the sign survives the way into the bytes and back.
    f.x = -5;
    f.shiftY[3] = -100;
    WriteItemFields(record, f);
    EXPECT_EQ(ReadItemFields(record), f);
    // These bytes belong to no field, so WriteItemFields has to leave them as they were, even when
    // other fields change.
    for (size_t i : {37u, 38u, 39u, 56u, 63u}) EXPECT_EQ(record[i], before[i]) << "byte " << i;
}

TEST_F(PaletteItemsTest, LayoutPlacesControlsAndRecordsTheirItems) {
    PutItem(49, 0, 300, 50);
    PutItem(49, 1, 340, 50);
    PutItem(49, 2, 380, 50);
    // The three items take controls 900 to 902 in order, so control 901 is item 1 and control 902
    // is item 2.
    EXPECT_EQ(LayoutPaletteItems(1, 2, 900, 0, 49, 0), 3);
    const UiControlRecord& c = UiControlTable[901];
    // The extents move a control by half their value and the picture size is halved: x is 340 + 4
    // / 2 = 342, y is 50 + 6 / 2 = 53, and 60 × 44 becomes 30 × 22.
    EXPECT_EQ(c.x, 342);
    EXPECT_EQ(c.y, 53);
    EXPECT_EQ(c.width, 30);
    EXPECT_EQ(c.height, 22);
    EXPECT_EQ(c.flags, kControlHittable);
    EXPECT_EQ(FindPaletteItem(1, 2, 902), (PaletteItemSlot{49, 2}));
    // Other modes and rows keep their own lookups.
    EXPECT_EQ(FindPaletteItem(0, 2, 902), PaletteItemSlot{});
    EXPECT_EQ(FindPaletteItem(1, 1, 902), PaletteItemSlot{});
    // The clear is given kFirstItemControl, not the 900 the layout started from, and still drops
    // the entry of control 902.
    ClearPaletteItemRow(1, 2, kFirstItemControl);
    EXPECT_EQ(FindPaletteItem(1, 2, 902), PaletteItemSlot{});
}

// The preview draws an item's picture at the record's preview place, shifted
// for the view direction, inside the preview control; the palette puts its
// picture control there before it paints. Group 0 (the empty grid), an
// unused record and anything outside the tables give no place, and the
// picture control stays where it was.
TEST_F(PaletteItemsTest, ThePreviewsPictureStandsWhereTheRecordAndTheViewPutIt) {
    constexpr int kPreview = BuildTrackPreview, kPicture = BuildPicture;
    constexpr int kLeft = 100, kTop = 200;
    PutItem(49, 1, 0, 0);
    // Each view gets its own pair of shifts, so a picture placed with the wrong view's shift
    // cannot pass.
    PaletteItemFields shifted = Fields(49, 1);
    shifted.shiftX = {2, -6, 0, 9};
    shifted.shiftY = {-3, 4, 0, -12};
    WriteItemFields(ItemDataTable[49][1], shifted);
    // Differs from the sound record in its used mark alone, so a refusal can come from nothing
    // else.
    PaletteItemFields unused = shifted;
    unused.used = 0;
    WriteItemFields(ItemDataTable[49][0], unused);
    struct Case {
        const char* name;
        int control, group, item, view;
        std::optional<PaletteItemRect> area;
    };
    // The place is control + preview place + shift. View 1 gives x 100 + 30 - 6 = 124 and y 200 +
    // 40 + 4 = 244. View 7 has the low bits 3 and so takes the shifts 9 and -12, giving 139 and
    // 228.
    const Case cases[] = {
        {"view 0", kPreview, 49, 1, 0, PaletteItemRect{kLeft + 32, kTop + 37, 64, 48}},
        {"view 1", kPreview, 49, 1, 1, PaletteItemRect{kLeft + 24, kTop + 44, 64, 48}},
        {"view 3", kPreview, 49, 1, 3, PaletteItemRect{kLeft + 39, kTop + 28, 64, 48}},
        {"a view past 3 taken by its low bits", kPreview, 49, 1, 7, PaletteItemRect{kLeft + 39, kTop + 28, 64, 48}},
        {"group 0's empty grid", kPreview, 0, 0, 0, std::nullopt},
        {"an unused record", kPreview, 49, 0, 0, std::nullopt},
        {"an item past the group's count", kPreview, 49, 3, 0, std::nullopt},
        {"a group past the tables", kPreview, 58, 0, 0, std::nullopt},
        {"a control past the table", kControlCount, 49, 1, 0, std::nullopt},
        {"a negative control", -1, 49, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiControlTable[kPreview].x = kLeft;
        UiControlTable[kPreview].y = kTop;
        EXPECT_TRUE(PaletteItemPictureArea(c.control, c.group, c.item, c.view) == c.area);
        UiControlRecord& picture = UiControlTable[kPicture];
        // The -1 values and the hittable flag are marks: they survive when there is no place to
        // give, and a placed picture overwrites both.
        picture.x = picture.y = picture.width = picture.height = -1;
        picture.flags = kControlHittable;
        PlacePaletteItemPicture(kPicture, c.control, c.group, c.item, c.view);
        const PaletteItemRect unplaced{-1, -1, -1, -1};
        EXPECT_TRUE(
            (PaletteItemRect{picture.x, picture.y, picture.width, picture.height}) == c.area.value_or(unplaced));
        // A placed picture control loses its hittable flag, so it takes no clicks.
        EXPECT_EQ(picture.flags, c.area ? 0 : kControlHittable);
    }
    // A picture control outside the table is left out.
    PlacePaletteItemPicture(kControlCount, kPreview, 49, 1, 0);
}

// Starts layouts so that they run over an edge of a range. Twelve items from 930 would reach 941,
// but the range ends at 939, so 940 stays as it was. Three items from 862 would take 862 to 864;
// 862 lies before the range and is left, while 864 is laid.
TEST_F(PaletteItemsTest, ControlsJustOutsideBothRangesAreUntouched) {
    for (int g = 45; g <= 49; ++g)
        for (int i = 0; i < PaletteItemCount(g); ++i) PutItem(g, i, 10 * i, 20);
    struct Case {
        int first, group, firstOutside, lastTouched;
    };
    // Group 45 has 12 items, group 49 three.
    for (Case k : {Case{930, 45, 940, 939}, {862, 49, 862, 864}, {1042, 49, 1044, 1043}, {993, 49, 993, 995}}) {
        // Starting from the initial table again keeps the controls of the case before out of the
        // comparison.
        UiControlTable = InitialControlTable();
        const UiControlArray before = UiControlTable;
        (void)LayoutPaletteItems(0, 0, k.first, 0, k.group, 0);
        EXPECT_EQ(UiControlTable[size_t(k.firstOutside)], before[size_t(k.firstOutside)]) << "from " << k.first;
        EXPECT_EQ(UiControlTable[size_t(k.lastTouched)].flags, kControlHittable) << "from " << k.first;
        EXPECT_EQ(FindPaletteItem(0, 0, k.firstOutside), PaletteItemSlot{});
    }
}

TEST_F(PaletteItemsTest, ABrokenRecordIsResetToItsDefaultPlaceInMemory) {
    struct Case {
        const char* what;
        void (*spoil)(PaletteItemFields&);
        bool broken;
    };
    // The cases mark where a record stops being sound: x 1,400 passes and y -1,401 does not,
    // extent -400 passes and 401 does not, state -3 passes and 4 does not. Used 2 fails just as 0
    // does, so the mark must equal kItemUsed and being nonzero is not enough.
    const Case cases[] = {
        {"x 5,000", [](PaletteItemFields& f) { f.x = 5'000; }, true},
        {"x 1,400", [](PaletteItemFields& f) { f.x = 1'400; }, false},
        {"y -1,401", [](PaletteItemFields& f) { f.y = -1'401; }, true},
        {"extent 401", [](PaletteItemFields& f) { f.extentY = 401; }, true},
        {"extent -400", [](PaletteItemFields& f) { f.extentX = -400; }, false},
        {"state 4", [](PaletteItemFields& f) { f.state = 4; }, true},
        {"state -3", [](PaletteItemFields& f) { f.state = -3; }, false},
        {"not used", [](PaletteItemFields& f) { f.used = 0; }, true},
        {"used 2", [](PaletteItemFields& f) { f.used = 2; }, true},
    };
    for (const Case& c : cases) {
        Reset();
        for (int i = 0; i < 3; ++i) PutItem(49, i, 300 + i, 50);
        PaletteItemFields spoilt = Fields(49, 2);
        c.spoil(spoilt);
        WriteItemFields(ItemDataTable[49][2], spoilt);
        (void)LayoutPaletteItems(0, 0, kFirstItemControl, 200, 49, 100);
        const PaletteItemFields f = Fields(49, 2);
        if (!c.broken) {
            // A sound record comes through the layout unchanged, even at its limits.
            EXPECT_EQ(f, spoilt) << c.what;
            continue;
        }
        // The whole record is replaced, not just the spoilt field: whatever is not set below must
        // be back at its default. Item 2 gets x 100 + 40 = 140 and y 300.
        PaletteItemFields expected;
        expected.used = kItemUsed;
        expected.x = 100 + 20 * 2;
        expected.y = 200 + 100;
        expected.pictureWidth = expected.pictureHeight = 64;
        expected.previewX = 16;
        expected.previewY = 120;
        expected.areaWidth = expected.areaHeight = 64;
        EXPECT_EQ(f, expected) << c.what;
        EXPECT_EQ(UiControlTable[kFirstItemControl + 2].x, 140) << c.what;
        // The default picture is 64 wide, and half of that is the control's width of 32.
        EXPECT_EQ(UiControlTable[kFirstItemControl + 2].width, 32) << c.what;
        // The repair stays with the broken record; its neighbour keeps the x that PutItem gave it.
        EXPECT_EQ(Fields(49, 1).x, 301) << c.what;
    }
    // The sixth item of a row of five starts the next row.
    Reset();
    (void)LayoutPaletteItems(0, 0, kFirstItemControl, 200, 45, 100);
    // No records were put after the reset, so these are default places. The x runs on with the
    // item number, 100 + 20 × 6 = 220, and the second row lies 20 below the first, at 320.
    EXPECT_EQ(Fields(45, 6).x, 220);
    EXPECT_EQ(Fields(45, 6).y, 320);
}

TEST_F(PaletteItemsTest, IconIndicesAndPieceCodesMapBothWays) {
    // The icon index of each piece code and back.
    struct Pair {
        int code, icon;
    };
    for (Pair p : {Pair{3, 1}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {52, 8}, {53, 10}, {54, 12}, {55, 9}, {56, 11}, {57, 13},
             {63, 2}, {120, 3}, {121, 14}, {122, 15}}) {
        EXPECT_EQ(CommandToIconIndex(p.code), p.icon) << "code " << p.code;
        EXPECT_EQ(IconIndexToPieceCode(p.icon), p.code) << "icon " << p.icon;
    }
    // Zero does not map both ways: a code without an icon gives icon 0, while icon 0 gives code 1.
    // Icons outside 0 to 15 give code 0.
    EXPECT_EQ(CommandToIconIndex(2), 0);
    EXPECT_EQ(IconIndexToPieceCode(0), 1);
    for (int bad : {-1, 16, 1000}) EXPECT_EQ(IconIndexToPieceCode(bad), 0);
}

TEST_F(PaletteItemsTest, TrackIconKindsDrawTheirPiecePairs) {
    // The first four kinds have 0 as their second code. The pairs after them each occur at two
    // kinds, such as 52 and 55 at kinds 8 and 11, so the order of the table matters.
    const TrackIconPieces expected[kTrackIconKinds] = {{1, 0}, {3, 0}, {63, 0}, {120, 0}, {4, 5}, {4, 5}, {6, 7},
        {6, 7}, {52, 55}, {53, 56}, {54, 57}, {52, 55}, {53, 56}, {54, 57}, {121, 122}, {121, 122}};
    for (int k = 0; k < kTrackIconKinds; ++k) {
        EXPECT_EQ(TrackIconPieceTable[size_t(k)].first, expected[k].first) << "kind " << k;
        EXPECT_EQ(TrackIconPieceTable[size_t(k)].second, expected[k].second) << "kind " << k;
    }
}

TEST_F(PaletteItemsTest, TrackItemsTakeTheirFamiliesPieceCodes) {
    EXPECT_EQ(TrackPieceCodeOfItem(44, 0), -1);
    // Group 56 does have items, 16 of them, but they are not track pieces, so it gives -1 as group
    // 44 does.
    EXPECT_EQ(TrackPieceCodeOfItem(56, 0), -1);
    EXPECT_EQ(TrackPieceCodeOfItem(49, 3), -1); // past the group's three items
    EXPECT_GT(TrackPieceCodeOfItem(45, 0), 0);
    EXPECT_NE(TrackPieceCodeOfItem(45, 1), TrackPieceCodeOfItem(45, 0));
}

} // namespace
