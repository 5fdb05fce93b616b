// Section 3: the window layer's block written from and read into the live
// window tables, the older window layout, ANSI files, and the blocks that
// are refused.
#include "save/SaveSections.h"

#include "platform/os/TextCodec.h"
#include "save/SaveInfo.h"
#include "save/SaveSectionTable.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "ui/ListRows.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/PaletteWindowsState.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/PaletteWindows.h"

#include "TestSupport.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace kvtest::window_block {
namespace {

// Puts the globals behind the block back to a fixed start, along with two switches the loader goes
// by: SaveFormatVersion picks the layout and SaveTextWideFlag the width of the station name. Tests
// change both, so a leftover value would make the next load read its block the wrong way. Tests
// also call this between a write and a load, so that what they find afterwards came from the
// block.
void ResetWindowState() {
    ResetSaveSectionStores();
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    ResetWindowLayerState();
    ResetTimetableEditorState();
    kvtest::Family<CStationWindow>().ResetState();
    ClearNoticeMarks();
    ListSelectionArrays = ListSelectionRecord{};
    ResetPaletteState();
    kvtest::Family<CFinanceWindow>().choices = FinanceWindowChoices{};
    EconomyState.rate = 0;
    SaveFormatVersion = kCurrentSaveFormatVersion;
    SaveTextWideFlag = 1;
}

// Copies with memcpy because a byte offset need not be aligned for the wider type; the value is
// taken in the host's byte order. There is no bounds check, so at + 4 must not pass the end of b.
std::int32_t I32(const Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// The eight-byte form is for the money and quantity fields, whose values can pass 32 bits, such as
// 50'000'000'000 at offset 13'896.
std::int64_t I64(const Bytes& b, std::size_t at) {
    std::int64_t v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
// Overwrites four bytes in place and never grows the buffer, so the block must already reach at +
// 4. Because the length stays the same, a refusal after such an edit is due to the value and not
// to the size.
void PutI32(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF32(Bytes& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// The z-order comes first: 111 positions of 4 bytes fill offsets 0 to 443. Record i starts at 444
// + 88 * i, so record 88 is at 8'188. The 149 records end at 444 + 13'112 = 13'556, where
// positions 111 to 148 follow.
constexpr std::size_t kRecords = 444;
constexpr std::size_t kRecordSize = 88;
// The UTF-16 name takes 256 bytes, or 128 units, and ends at 18'600, where the timetable cursor's
// train begins.
constexpr std::size_t kName = 18'344;
// An ANSI name takes 128 bytes in place of 256, so a field behind it lies earlier by the
// difference: the first notice mark moves from 18'648 to 18'520.
constexpr std::size_t kAnsiShift = 128;
// Field offsets inside a record.
constexpr std::size_t kOpenField = 4;
// Counted from the start of a record. The refusal cases put 12 and −1 here, just outside the
// styles that load.
constexpr std::size_t kFrameStyleField = 12;
// This field is a float, so tests change it with PutF32; it must be finite and above zero for a
// block to load.
constexpr std::size_t kScaleField = 36;

// Each test starts from the reset state, fills the live tables, takes a block with Write, edits
// its bytes by offset and hands it to the loader or the checker. The helpers are static because
// the state they work on is global and not held in the fixture.
class WindowBlockTest : public ::testing::Test {
protected:
    // The reset runs on both sides of a test: before, because the tables are globals that other
    // tests may have changed, and after, because tests here leave windows open and
    // SaveFormatVersion at 1.
    void SetUp() override { ResetWindowState(); }
    void TearDown() override { ResetWindowState(); }

    static Bytes Write() {
        // The buffer starts as 0xEE and not as zeros, so a byte the save does not write stands out
        // instead of passing for a field that is 0.
        Bytes out(kWindowBlockSize, 0xEE);
        // This has to be EXPECT: ASSERT returns without a value, which a function returning Bytes
        // does not allow.
        EXPECT_EQ(SaveWindowBlock(out), 1);
        return out;
    }
    // The same block as an ANSI file holds it: the station name in 128
    // bytes, everything after it 128 bytes earlier.
    static Bytes ToAnsi(const Bytes& wide, const Bytes& name) {
        // Everything before the name is the same in both forms and is copied unchanged.
        Bytes out(wide.begin(), wide.begin() + std::ptrdiff_t(kName));
        Bytes field(128, 0);
        // The rest of the field stays zero, which ends the name. The copy has no length check, so
        // name must be at most 128 bytes.
        std::copy(name.begin(), name.end(), field.begin());
        out.insert(out.end(), field.begin(), field.end());
        // Skips the whole 256-byte wide field, though only 128 bytes were put in its place; this
        // is what moves the later fields and makes the block 128 bytes shorter.
        out.insert(out.end(), wide.begin() + std::ptrdiff_t(kName + 256), wide.end());
        return out;
    }
    // A layout-1 block: old z-order and old records as given, each old
    // record a sound one (scale 1) whose flags name its old id.
    static Bytes OldBlock(const std::array<std::int32_t, kOldWindowCount>& oldZOrder) {
        // Starting from a written block keeps the part from 13'740 on, which both layouts share,
        // equal to the live state. Only the z-order, the records and the two dialog ids are
        // replaced below.
        Bytes block = Write();
        for (int p = 0; p < kOldWindowCount; ++p) PutI32(block, 4 * std::size_t(p), oldZOrder[std::size_t(p)]);
        // Clears the current layout's records and also its positions 111 to 148, which begin at
        // 13'556, so that no current window number is left where old records are expected.
        std::fill(block.begin() + std::ptrdiff_t(kRecords), block.begin() + 13'732, 0);
        for (int i = 0; i < kOldWindowCount; ++i) {
            const std::size_t at = kRecords + kRecordSize * std::size_t(i);
            // Flags are the first field of a record. With the old id stored there, a test can tell
            // after the load which old record a window was filled from.
            PutI32(block, at, i);
            // The fill left the scale at 0, which is a refused value, so each record needs a
            // positive one.
            PutF32(block, at + kScaleField, 1.0f);
        }
        // The ids copied from the live state use the current numbering and would be read as old
        // numbers. Old id 0 maps to 0 and is accepted for both dialogs.
        PutI32(block, 13'732, 0);
        PutI32(block, 13'736, 0);
        return block;
    }
    // Holds −1, a free position, throughout; a test then sets just the positions it is about.
    static std::array<std::int32_t, kOldWindowCount> OldFreeZOrder() {
        std::array<std::int32_t, kOldWindowCount> z{};
        z.fill(-1);
        return z;
    }
    // A game with windows open in both groups, mid-fade, and a value in every
    // field of the block.
    static void MakeSomeWindows() {
        // Positions 2 and 3 lie in the panel group, 83 and 84 in the dialog group. Each group is
        // filled from its first position without a gap, because a free position in front of a
        // taken one makes the block invalid.
        WindowZOrder[2] = 64;
        WindowZOrder[3] = 5;
        WindowZOrder[83] = 88;
        WindowZOrder[84] = 95;
        for (int id : {64, 5, 88, 95}) WindowTable[std::size_t(id)].open = 1;
        WindowTable[88].x = 1'234;
        // Alpha and scale are caught partway, so a load that put the window straight to its
        // finished look would show.
        WindowTable[95].alpha = 77; // fading in
        WindowTable[95].scale = 0.625f;
        WindowTable[95].openDelayMs = 180;
        WindowTable[5].autoCloseMs = 2'500;
        WindowTable[5].closing = 1;
        // The flag belongs on the front dialog: the round-trip test expects ModalFront to be
        // worked out from this record's flags, as the block has no field for it.
        WindowTable[95].flags = kWindowModal;
        // The top dialog must be one below 95, while the front dialog may be 95 itself, so the two
        // ids differ here and cannot be mistaken for each other.
        TopMainBarDialog = 88;
        FrontDialog = 95;
        SelectedTrain = 7;
        // First and last of the 60 train rows, one byte each in the block, at 13'744 and 13'803;
        // together they pin both ends of the array.
        ListSelectionArrays.trainRows[0] = 1;
        ListSelectionArrays.trainRows[59] = 1;
        FollowTrain = 1;
        FollowCentreX = 4'321;
        FollowCentreY = 8'765;
        // The tools' actions are switches: 0 and 1 tell the fields apart.
        kvtest::Family<CPaletteWindows>().trackAction = 1;
        kvtest::Family<CPaletteWindows>().stationAction = 0;
        kvtest::Family<CPaletteWindows>().structureMode = 1;
        kvtest::Family<CPaletteWindows>().structureList.list = 4;
        kvtest::Family<CPaletteWindows>().structureList.selectedEntry[5] = 15;
        kvtest::Family<CPaletteWindows>().edgeLinkPage.kind = 1;
        WindowBlockCarry.structurePaletteMore[0] = 16;
        // The finance window's switches at 1 tell them from their neighbours.
        kvtest::Family<CFinanceWindow>().choices.tradeMode = 1;
        kvtest::Family<CFinanceWindow>().choices.selectedStock = 17;
        // Too large for 32 bits, so a field cut to four bytes would come back wrong; the −3 below
        // does the same for the sign of an eight-byte value.
        kvtest::Family<CFinanceWindow>().choices.buyQuantity = 50'000'000'000;
        kvtest::Family<CFinanceWindow>().choices.sellQuantity = -3;
        kvtest::Family<CFinanceWindow>().choices.bondTerm = 1;
        // The rate lives in EconomyState and not in a window, yet the block keeps it at 13'916,
        // between the bond term and the bond amount.
        EconomyState.rate = 19;
        kvtest::Family<CFinanceWindow>().choices.bondAmount = 7'000'000'000;
        kvtest::Family<CFinanceWindow>().choices.propertyTab = 9;
        kvtest::Family<CFinanceWindow>().selectedPropertyMarker = 21;
        InspectPick().x = 22;
        InspectPick().values[7] = 23;
        kvtest::Family<CStationWindow>().pointsSelection.x = 24;
        kvtest::Family<CStationWindow>().pointsSelection.values[3] = 25;
        PointsRouteChoice[0] = 26;
        // The value sits in the top byte of the last entry. Entry 59 starts at 14'136 + 4 * 59 =
        // 14'372, so on a little-endian machine 27 lands at 14'375, the array's last byte, and
        // proves its full length.
        PointsRouteChoice[59] = 27 << 24;
        kvtest::Family<CStationWindow>().popups.routePlaced = 28;
        kvtest::Family<CStationWindow>().savedTimetableOption = 2;
        kvtest::Family<CStationWindow>().stationSelection.x = 29;
        kvtest::Family<CStationWindow>().stationSelection.values[2] = 30;
        // More lines than StationLines() gives out, on purpose: the raw count is saved and loaded
        // as it is, and only reading it through StationLines() brings it down to 5.
        StationLineCount = 31;
        // The seven tables of the station summary, and a stop mode in range.
        StationSummary[0].departureMode = 6;
        // The block stores the summary field by field, not entry by entry: 300 departure modes,
        // then 300 first minutes, and so on. The first minutes run from 14'744 to 15'944, so each
        // takes 4 bytes, while a departure mode takes 1.
        StationSummary[0].firstMinute = 33;
        StationSummary[0].interval = 34;
        StationSummary[0].firstFlag = 35;
        StationSummary[0].secondValue = 36;
        StationSummary[0].days = 37;
        StationSummary[0].months = 38;
        // The last entry of the last table, at 18'044 + 299 = 18'343, the byte just before the
        // name.
        StationSummary[299].months = 39;
        // A character whose two bytes are both non-zero, so a name stored in one byte per
        // character or with its bytes swapped would be noticed.
        kvtest::Family<CStationWindow>().nameEdit[0] = u'駅';
        TimetableCursor.train = 40;
        kvtest::Family<CStationWindow>().popups.valueOpener = 41;
        NoticeMarks[0] = 42;
        // The last of 320 marks, at 18'648 + 4 * 319 = 19'924.
        NoticeMarks[319] = 43;
    }
};

// Checks the layout against fixed offsets and not through the loader, because a save and a load
// that shared the same wrong offset would still agree with each other.
TEST_F(WindowBlockTest, EveryFieldLiesAtItsOffset) {
    MakeSomeWindows();
    const Bytes b = Write();
    // The last column is how many bytes to read at the offset. A width of 1 is used for byte
    // arrays and for single bytes of wider entries, such as 14'375.
    const struct {
        std::size_t offset;
        std::int64_t value;
        int bytes;
    } fields[] = {
        {4 * 2, 64, 4},
        {4 * 3, 5, 4},
        {4 * 83, 88, 4},
        {kRecords + kRecordSize * 88 + 16, 1'234, 4},
        {kRecords + kRecordSize * 95 + 32, 77, 4},
        {kRecords + kRecordSize * 95 + 68, 180, 4},
        {kRecords + kRecordSize * 5 + 72, 2'500, 4},
        {kRecords + kRecordSize * 5 + 76, 1, 4},
        {13'556, -1, 4}, // position 111
        {13'556 + 4 * 29, 140, 4},
        {13'556 + 4 * 37, 148, 4},
        {13'732, 88, 4},
        {13'736, 95, 4},
        {13'740, 7, 4},
        {13'744, 1, 1},
        {13'803, 1, 1},
        {13'804, 1, 4},
        {13'808, 4'321, 4},
        {13'812, 8'765, 4},
        {13'836, 1, 4},
        {13'840, 0, 4},
        {13'844, 1, 4},
        {13'848, 4, 4},
        {13'872, 15, 4},
        {13'876, 1, 4},
        {13'880, 16, 4},
        {13'888, 1, 4},
        {13'892, 17, 4},
        {13'896, 50'000'000'000, 8},
        {13'904, -3, 8},
        {13'912, 1, 4},
        {13'916, 19, 4},
        {13'920, 7'000'000'000, 8},
        {13'928, 9, 4},
        {13'932, 21, 4},
        {14'032, 22, 4},
        {14'072, 23, 4},
        {14'108, 24, 4},
        {14'132, 25, 4},
        {14'136, 26, 1},
        {14'375, 27, 1},
        {14'376, 28, 4},
        {14'412, 2, 4},
        {14'416, 29, 4},
        {14'436, 30, 4},
        {14'440, 31, 4},
        {14'444, 6, 1},
        {14'744, 33, 1},
        {15'944, 34, 1},
        {17'144, 35, 1},
        {17'444, 36, 1},
        {17'744, 37, 1},
        {18'044, 38, 1},
        {18'343, 39, 1},
        {18'600, 40, 4},
        {18'612, 41, 4},
        {18'648, 42, 4},
        {19'924, 43, 4},
    };
    for (const auto& f : fields) {
        // Bytes are read unsigned, while the four- and eight-byte reads keep their sign, which the
        // −1 at 13'556 and the −3 at 13'904 depend on.
        const std::int64_t got = f.bytes == 1 ? b[f.offset] : f.bytes == 8 ? I64(b, f.offset) : I32(b, f.offset);
        EXPECT_EQ(got, f.value) << "offset " << f.offset;
    }
    // The low byte comes first. The shift binds tighter than the |, so only the second byte is
    // moved up.
    EXPECT_EQ(char16_t(b[kName] | b[kName + 1] << 8), u'駅');
    float scale = 0;
    std::memcpy(&scale, b.data() + kRecords + kRecordSize * 95 + kScaleField, 4);
    // An exact comparison works because 0.625 has an exact binary form.
    EXPECT_EQ(scale, 0.625f);
}

TEST_F(WindowBlockTest, ABlockReadBackGivesTheSameWindowsAndTheSameBytes) {
    MakeSomeWindows();
    // These are copies, taken before the reset below overwrites the live tables.
    const WindowRecordTable records = WindowTable;
    const WindowOrder order = WindowZOrder;
    const Bytes saved = Write();
    ResetWindowState();
    // Cleared by hand so that the 1 expected below can only have come from the load.
    ModalFront = 0;
    ASSERT_EQ(LoadWindowBlock(saved), 1);
    EXPECT_EQ(WindowTable, records);
    EXPECT_EQ(WindowZOrder, order);
    EXPECT_EQ(FrontDialog, 95);
    EXPECT_EQ(TopMainBarDialog, 88);
    EXPECT_EQ(ModalFront, 1) << "derived from the front dialog's flags";
    EXPECT_EQ(SelectedTrain, 7);
    EXPECT_EQ(FollowCentreY, 8'765);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureMode, 1);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureList.list, 4);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().structureList.selectedEntry[5], 15);
    EXPECT_EQ(kvtest::Family<CPaletteWindows>().edgeLinkPage.kind, 1);
    EXPECT_EQ(EconomyState.rate, 19);
    EXPECT_EQ(InspectPick().values[7], 23);
    EXPECT_EQ(kvtest::Family<CStationWindow>().stationSelection.x, 29);
    EXPECT_EQ(kvtest::Family<CStationWindow>().savedTimetableOption, 2);
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[0], u'駅');
    EXPECT_EQ(NoticeMarks[319], 43);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.tradeMode, 1);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.selectedStock, 17);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.sellQuantity, -3);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.bondTerm, 1);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.bondAmount, 7'000'000'000);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().choices.propertyTab, 9);
    EXPECT_EQ(kvtest::Family<CFinanceWindow>().selectedPropertyMarker, 21);
    EXPECT_EQ(PointsRouteChoice[59], 27 << 24);
    EXPECT_EQ(kvtest::Family<CStationWindow>().popups.routePlaced, 28);
    EXPECT_EQ(StationSummary[0].interval, 34);
    EXPECT_EQ(StationSummary[299].months, 39);
    EXPECT_EQ(TimetableCursor.train, 40);
    // Writing again compares the whole block, including fields the checks above do not name.
    EXPECT_EQ(Write(), saved);
}

// Offsets 80 and 84 of a record hold the first and last control. The load accepts odd numbers
// there and keeps the ranges the program has worked out itself, so these two fields are neither
// checked nor taken over.
TEST_F(WindowBlockTest, ControlRangesAreThisProgramsWhateverTheFileSays) {
    Bytes block = Write();
    const WindowRecord before = WindowTable[88];
    PutI32(block, kRecords + kRecordSize * 88 + 80, 1'700);
    PutI32(block, kRecords + kRecordSize * 88 + 84, 9'999);
    ASSERT_EQ(LoadWindowBlock(block), 1);
    EXPECT_EQ(WindowTable[88].firstControl, before.firstControl);
    EXPECT_EQ(WindowTable[88].lastControl, before.lastControl);
}

TEST_F(WindowBlockTest, TheStationNameEndsWithinItsField) {
    Bytes block = Write();
    // Fills all 128 units with no terminator. The load must put a zero into the last unit, which
    // leaves 127 characters.
    for (std::size_t i = 0; i < 256; i += 2) {
        block[kName + i] = 'A';
        block[kName + i + 1] = 0;
    }
    ASSERT_EQ(LoadWindowBlock(block), 1);
    EXPECT_EQ(os::Utf16FieldText(kvtest::Family<CStationWindow>().nameEdit).size(), 127u);
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[127], 0);
}

// ------------------------------------------------------------ the older layout

TEST_F(WindowBlockTest, OldWindowNumbersMapToTheCurrentOnes) {
    // The cases sit at the ends of the runs that share one shift: 69 to 78 move by 5, 79 to 93 by
    // 9, 94 to 99 by 30 and 100 to 110 by 38. Old 111 stands apart and becomes 84; a number
    // outside the old range gives −1.
    const struct {
        std::int32_t oldId, id;
    } cases[] = {{0, 0}, {68, 68}, {69, 74}, {78, 83}, {79, 88}, {93, 102}, {94, 124}, {99, 129}, {100, 138},
        {101, 139}, {110, 148}, {111, 84}, {112, -1}, {-1, -1}, {-2, -1}, {1'000'000, -1}};
    for (const auto& c : cases) EXPECT_EQ(MapOldWindowId(c.oldId), c.id) << c.oldId;
}

TEST_F(WindowBlockTest, TheLayoutOneCases) {
    // LoadWindowBlock gets only the bytes and takes the layout from this global, so it has to be 1
    // before the load.
    SaveFormatVersion = 1;
    // The game menu (old 78) at old position 78 comes to position 83; a train
    // window (old 5) at old position 3 stays at 3; old record 92 (now 101)
    // was open and comes back closed at its defaults.
    auto z = OldFreeZOrder();
    z[2] = 64;
    z[3] = 5;
    z[78] = 78;
    Bytes block = OldBlock(z);
    // Old 92 moves by 9 to window 101. Its record is marked open in the file, so finding it closed
    // shows that the default record was used instead.
    PutI32(block, kRecords + kRecordSize * 92 + kOpenField, 1);
    // Both dialog fields hold old numbers and are converted as well: 78 becomes 83.
    PutI32(block, 13'732, 78);
    PutI32(block, 13'736, 78);
    ASSERT_EQ(LoadWindowBlock(block), 1);
    EXPECT_EQ(WindowZOrder[83], 83);
    EXPECT_EQ(WindowZOrder[3], 5);
    EXPECT_EQ(WindowZOrder[2], 64);
    EXPECT_EQ(WindowTable[101], WindowDefaults[101]);
    EXPECT_EQ(WindowTable[101].open, 0);
    EXPECT_EQ(TopMainBarDialog, 83);
    EXPECT_EQ(FrontDialog, 83);
}

TEST_F(WindowBlockTest, AnOlderLayoutIsRenumberedIntoTheDefaults) {
    // 0xD0 is 208, above any old id. A window whose flags read 0xD0 after the load therefore kept
    // its default record, and a lower number names the old record it was filled from.
    for (WindowRecord& r : WindowDefaults) r.flags = 0xD0;
    // Old position p holds window p; the panel group's last three are free.
    std::array<std::int32_t, kOldWindowCount> z{};
    // Positions and ids shift separately. Old position 79 moves by 5 to position 84, while the
    // window 79 in it moves by 9 and becomes 88.
    for (int p = 0; p < kOldWindowCount; ++p) z[std::size_t(p)] = p;
    z[0] = 50; // positions 0 and 1 are not taken
    z[1] = 51;
    // These free positions stay free, and so do the new positions 78 to 82 that the longer panel
    // group gains.
    for (int p : {75, 76, 77}) z[std::size_t(p)] = -1;
    Bytes block = OldBlock(z);
    // Old 79 becomes 88 and old 100 becomes 138, so the two dialog fields are seen to go through
    // different shifts.
    PutI32(block, 13'732, 79);
    PutI32(block, 13'736, 100);
    PutI32(block, 13'916, 777); // in the common part: the interest rate
    SaveFormatVersion = 1;
    ASSERT_EQ(LoadWindowBlock(block), 1);

    const struct {
        int position;
        std::int32_t id;
    } positions[] = {{2, 2}, {68, 68}, {69, 74}, {74, 79}, {75, -1}, {77, -1}, {83, 83}, {84, 88}, {98, 102}, {99, 124},
        {104, 129}, {105, 138}, {106, 139}, {0, 0}, {1, 1}, {78, -1}, {82, -1}, {107, -1}, {139, -1}, {140, 140},
        {148, 148}};
    for (const auto& c : positions) EXPECT_EQ(WindowZOrder[std::size_t(c.position)], c.id) << "position " << c.position;
    // Records: old 69 is window 74, old 79 is 88, old 94 is 124, old 100 is 138.
    const struct {
        int window;
        std::uint32_t flags;
    } records[] = {{2, 2}, {68, 68}, {74, 69}, {83, 78}, {88, 79}, {124, 94}, {129, 99}, {138, 100}, {139, 101},
        {0, 0xD0}, {1, 0xD0}, {69, 0xD0}, {140, 0xD0}, {101, 0xD0}, {102, 0xD0}};
    // Windows 101 and 102 are the ones to watch: old 92 and 93 map to them, and 102 does appear in
    // the z-order, yet both keep their default records.
    for (const auto& c : records) EXPECT_EQ(WindowTable[std::size_t(c.window)].flags, c.flags) << "window " << c.window;
    EXPECT_EQ(TopMainBarDialog, 88);
    EXPECT_EQ(FrontDialog, 138);
    EXPECT_EQ(EconomyState.rate, 777);
}

TEST_F(WindowBlockTest, AnOlderLayoutStartsFromTheDefaultRecords) {
    auto z = OldFreeZOrder();
    // Only one window is placed, so the other windows examined below show what the defaults give
    // by themselves.
    z[78] = 78;
    Bytes block = OldBlock(z);
    SaveFormatVersion = 1;
    ASSERT_EQ(LoadWindowBlock(block), 1);
    const struct {
        int window;
        std::uint32_t flags;
        std::int32_t open, frameStyle, alpha;
        float scale;
        std::int32_t width, height;
    } defaults[] = {
        {0, 0, 1, 0, 0, 1.0f, 0, 0},             // the screen layer: open, fading in
        {101, 0x02, 0, 1, 255, 1.0f, 490, 481},  // reserved: closed at its defaults
        {102, 0x02, 0, 10, 255, 1.0f, 452, 175}, // the message box
        {142, 0, 0, 11, 255, 1.0f, 452, 175},    // the notice
        {146, 0x08, 0, 0, 10, 0.1f, 1'107, 284}, // grows from a tenth
    };
    // The trace adds the window number to a failure, which the plain field comparisons would not
    // tell.
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.window);
        const WindowRecord& r = WindowTable[std::size_t(d.window)];
        EXPECT_EQ(r.flags, d.flags);
        EXPECT_EQ(r.open, d.open);
        EXPECT_EQ(r.frameStyle, d.frameStyle);
        EXPECT_EQ(r.alpha, d.alpha);
        EXPECT_EQ(r.scale, d.scale);
        EXPECT_EQ(r.width, d.width);
        EXPECT_EQ(r.height, d.height);
    }
    EXPECT_EQ(WindowTable[142].autoCloseMs, 7'000);
    EXPECT_EQ(WindowTable[141].x, 1'920);
    // Window 83 came from the file: old record 78.
    EXPECT_EQ(WindowTable[83].flags, 78u);
    // OldBlock leaves the width at 0. Finding 0 here shows that the old record replaces the
    // default as a whole and is not merged with it.
    EXPECT_EQ(WindowTable[83].width, 0);
}

// ------------------------------------------------------------ ANSI files

TEST_F(WindowBlockTest, AnAnsiBlockHoldsItsLaterFields128BytesEarlier) {
    MakeSomeWindows();
    const Bytes wide = Write();
    const Bytes ansi = ToAnsi(wide, {0x93, 0x8C, 0x8B, 0x9E, 0x89, 0x77}); // "東京駅"
    ASSERT_EQ(ansi.size(), kWindowBlockSizeAnsi);
    // Checks the helper itself first: the mark must be at 18'648 − 128 = 18'520, or the load below
    // would prove nothing.
    EXPECT_EQ(I32(ansi, 18'648 - kAnsiShift), 42) << "the first notice mark";
    ResetWindowState();
    SaveTextWideFlag = 0;
    // The length has to fit the text flag, so the longer block is turned down before the matching
    // one is tried.
    EXPECT_EQ(LoadWindowBlock(wide), 0) << "a UTF-16 block in an ANSI file";
    ASSERT_EQ(LoadWindowBlock(ansi), 1);
    EXPECT_EQ(std::u16string(os::Utf16FieldText(kvtest::Family<CStationWindow>().nameEdit)), u"東京駅");
    EXPECT_EQ(kvtest::Family<CStationWindow>().popups.valueOpener, 41);
    EXPECT_EQ(NoticeMarks[0], 42);
    EXPECT_EQ(NoticeMarks[319], 43);
    // Written back in the UTF-16 layout.
    SaveTextWideFlag = 1;
    // The text flag is back at 1, so the name that was converted on load is written as UTF-16 and
    // the marks return to their wide offsets.
    const Bytes again = Write();
    EXPECT_EQ(I32(again, 18'648), 42);
    EXPECT_EQ(char16_t(again[kName] | again[kName + 1] << 8), u'東');
}

TEST_F(WindowBlockTest, AnAnsiNameThatConvertsToNothingIsEmpty) {
    // A leftover letter in the live field. ToAnsi drops the wide name, so X never reaches the
    // block, and it must be gone after the load.
    kvtest::Family<CStationWindow>().nameEdit[0] = u'X';
    const Bytes ansi = ToAnsi(Write(), {});
    SaveTextWideFlag = 0;
    ASSERT_EQ(LoadWindowBlock(ansi), 1);
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[0], 0);
}

// ------------------------------------------------------------ refusals

// The focused train is a slot or, from 60 on, none; both load.
TEST_F(WindowBlockTest, TheFocusedTrainMayBeNone) {
    MakeSomeWindows();
    // Slots run from 0 to 59, so 59 and 60 are the two sides of the limit. A number that means no
    // train is kept as read and not turned into one fixed value.
    for (const std::int32_t train : {0, 59, 60, 1'000}) {
        Bytes b = Write();
        PutI32(b, 13'740, train);
        ASSERT_EQ(LoadWindowBlock(b), 1) << train;
        EXPECT_EQ(SelectedTrain, train);
    }
}

// The editor's values at the ends of their ranges load, and so do shown
// cells that are none; a platform line count from the file is kept as read
// and read through its clamp.
TEST_F(WindowBlockTest, TheEditorsValuesAtTheEndsOfTheirRangesLoad) {
    MakeSomeWindows();
    const struct {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } cases[] = {{"points cell none", 14'108, -1}, {"station cell none", 14'416, -1}, {"cursor train 59", 18'600, 59},
        {"cursor line 4", 18'604, 4}, {"column group 8", 18'608, 8}, {"column group 0", 18'608, 0},
        {"line count 0", 14'440, 0}, {"line count 31", 14'440, 31}, {"trade mode 0", 13'888, 0}, {"stock 0", 13'892, 0},
        {"stock 62", 13'892, 62}, {"loan term 0", 13'912, 0}, {"property group 0", 13'928, 0},
        {"no property marker", 13'932, -1}, {"property marker 199", 13'932, 199}};
    for (const auto& c : cases) {
        // Each block is written from the state the previous case left, so the accepted values add
        // up from case to case.
        Bytes b = Write();
        PutI32(b, c.offset, c.value);
        // A cell counts as none only when all three of its coordinates are −1; x at −1 alone is
        // refused, so y and the level are set with it.
        if (c.offset == 14'108 || c.offset == 14'416) {
            PutI32(b, c.offset + 4, -1);
            PutI32(b, c.offset + 8, -1);
        }
        ASSERT_EQ(LoadWindowBlock(b), 1) << c.what;
        // Writing again shows that the value was stored as it was read and not pulled to some
        // other one.
        EXPECT_EQ(I32(Write(), c.offset), c.value) << c.what;
    }
    // 31 was the last line count loaded. The raw number stays, and the clamp applies only on
    // reading.
    EXPECT_EQ(StationLineCount, 31);
    EXPECT_EQ(StationLines(), 5);
    Bytes b = Write();
    // 6 is the highest stop mode, and entry 299 is the last; the refusal cases try 7 in the same
    // place.
    b[14'444 + 299] = 6;
    ASSERT_EQ(LoadWindowBlock(b), 1);
    EXPECT_EQ(StationSummary[299].departureMode, 6);
    // The last month value is still the one set at the start, so none of these loads disturbed it.
    EXPECT_EQ(StationSummary[299].months, 39);
}

TEST_F(WindowBlockTest, ADamagedBlockIsRefusedAndChangesNothing) {
    MakeSomeWindows();
    const Bytes good = Write();
    // NaN needs a case of its own because any ordered comparison with it is false: a test written
    // as "scale <= 0" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // std::function lets plain lambdas and those that capture nan or inf share one table, and lets
    // a case change the length of the block as well as a field.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"a panel id in the dialog group", [](Bytes& b) { PutI32(b, 4 * 85, 64); }},
        {"a dialog id in the panel group", [](Bytes& b) { PutI32(b, 4 * 4, 90); }},
        {"a top-layer id in a group", [](Bytes& b) { PutI32(b, 4 * 4, 142); }},
        {"an id past the table", [](Bytes& b) { PutI32(b, 4 * 4, 149); }},
        {"a negative id other than −1", [](Bytes& b) { PutI32(b, 4 * 4, -2); }},
        {"a gap in the panel group", [](Bytes& b) { PutI32(b, 4 * 5, 62); }},
        {"a gap in the dialog group", [](Bytes& b) { PutI32(b, 4 * 86, 89); }},
        {"an id twice", [](Bytes& b) { PutI32(b, 4 * 4, 64); }},
        {"position 1 without the main bar", [](Bytes& b) { PutI32(b, 4 * 1, -1); }},
        {"position 0 with another id", [](Bytes& b) { PutI32(b, 0, 1); }},
        {"position 140 with another id", [](Bytes& b) { PutI32(b, 13'556 + 4 * 29, 141); }},
        {"position 148 free", [](Bytes& b) { PutI32(b, 13'556 + 4 * 37, -1); }},
        {"front dialog 82", [](Bytes& b) { PutI32(b, 13'736, 82); }},
        {"front dialog 140", [](Bytes& b) { PutI32(b, 13'736, 140); }},
        {"front dialog −1", [](Bytes& b) { PutI32(b, 13'736, -1); }},
        {"top dialog below 95 is 95", [](Bytes& b) { PutI32(b, 13'732, 95); }},
        {"top dialog below 95 is 50", [](Bytes& b) { PutI32(b, 13'732, 50); }},
        {"frame style 12", [](Bytes& b) { PutI32(b, kRecords + kRecordSize * 88 + kFrameStyleField, 12); }},
        {"frame style −1", [](Bytes& b) { PutI32(b, kRecords + kRecordSize * 148 + kFrameStyleField, -1); }},
        {"scale 0", [](Bytes& b) { PutF32(b, kRecords + kRecordSize * 3 + kScaleField, 0.0f); }},
        {"scale −1", [](Bytes& b) { PutF32(b, kRecords + kRecordSize * 3 + kScaleField, -1.0f); }},
        {"scale NaN", [nan](Bytes& b) { PutF32(b, kRecords + kRecordSize * 3 + kScaleField, nan); }},
        {"scale infinite", [inf](Bytes& b) { PutF32(b, kRecords + kRecordSize * 3 + kScaleField, inf); }},
        {"selected train −1", [](Bytes& b) { PutI32(b, 13'740, -1); }},
        {"train 12 selected with 2", [](Bytes& b) { b[13'744 + 12] = 2; }},
        {"track tool action 2", [](Bytes& b) { PutI32(b, 13'836, 2); }},
        {"station tool action −1", [](Bytes& b) { PutI32(b, 13'840, -1); }},
        {"structure tool mode 2", [](Bytes& b) { PutI32(b, 13'844, 2); }},
        {"inspected cell x 256", [](Bytes& b) { PutI32(b, 14'032, 256); }},
        {"inspected level 17", [](Bytes& b) { PutI32(b, 14'040, 17); }},
        {"previous pick y −2", [](Bytes& b) { PutI32(b, 14'064, -2); }},
        {"points cell x 256", [](Bytes& b) { PutI32(b, 14'108, 256); }},
        {"points cell x −1 alone", [](Bytes& b) { PutI32(b, 14'108, -1); }},
        {"points cell y −2", [](Bytes& b) { PutI32(b, 14'112, -2); }},
        {"station cell level 16", [](Bytes& b) { PutI32(b, 14'424, 16); }},
        {"station cell y 256", [](Bytes& b) { PutI32(b, 14'420, 256); }},
        {"timetable cursor train 60", [](Bytes& b) { PutI32(b, 18'600, 60); }},
        {"timetable cursor train −1", [](Bytes& b) { PutI32(b, 18'600, -1); }},
        {"timetable cursor line 5", [](Bytes& b) { PutI32(b, 18'604, 5); }},
        {"column group 9", [](Bytes& b) { PutI32(b, 18'608, 9); }},
        {"column group −1", [](Bytes& b) { PutI32(b, 18'608, -1); }},
        {"stop mode 7 in the last entry", [](Bytes& b) { b[14'444 + 299] = 7; }},
        {"stop mode 255", [](Bytes& b) { b[14'444 + 10] = 255; }},
        {"structure list 6", [](Bytes& b) { PutI32(b, 13'848, 6); }},
        {"structure list −1", [](Bytes& b) { PutI32(b, 13'848, -1); }},
        {"structure entry 50", [](Bytes& b) { PutI32(b, 13'852, 50); }},
        {"structure entry −1", [](Bytes& b) { PutI32(b, 13'852 + 4 * 5, -1); }},
        {"connection kind 2", [](Bytes& b) { PutI32(b, 13'876, 2); }},
        {"trade mode 2", [](Bytes& b) { PutI32(b, 13'888, 2); }},
        {"trade mode −1", [](Bytes& b) { PutI32(b, 13'888, -1); }},
        {"stock 63", [](Bytes& b) { PutI32(b, 13'892, 63); }},
        {"stock −1", [](Bytes& b) { PutI32(b, 13'892, -1); }},
        {"loan term 2", [](Bytes& b) { PutI32(b, 13'912, 2); }},
        {"property group 10", [](Bytes& b) { PutI32(b, 13'928, 10); }},
        {"property group −1", [](Bytes& b) { PutI32(b, 13'928, -1); }},
        {"property marker 200", [](Bytes& b) { PutI32(b, 13'932, 200); }},
        {"property marker −2", [](Bytes& b) { PutI32(b, 13'932, -2); }},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"one byte long", [](Bytes& b) { b.push_back(0); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so exactly one thing is wrong and the refusal can only be
        // due to it.
        Bytes bad = good;
        c.damage(bad);
        // The checker is asked first and separately: it gets the text flag and layout as
        // arguments, while the loader takes them from the globals.
        EXPECT_EQ(CheckWindowBlock(bad, 1, kCurrentSaveFormatVersion), 0) << c.what;
        EXPECT_EQ(LoadWindowBlock(bad), 0) << c.what;
        // The live state must still give the same bytes. A loader that stored fields while
        // checking them would fail here for damage late in the block, such as stop mode 7 in the
        // last entry.
        EXPECT_EQ(Write(), good) << c.what;
    }
    // The layout-1 ids lie in −1 to 111.
    SaveFormatVersion = 1;
    const struct {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } oldCases[] = {{"old z-order value 112", 4 * 20, 112}, {"old z-order value −2", 4 * 20, -2},
        {"old front dialog 500", 13'736, 500}, {"old top dialog −9", 13'732, -9}};
    for (const auto& c : oldCases) {
        // Built anew for each case; the −1 positions and zero dialogs are accepted by themselves,
        // so only the value put in below is at fault.
        Bytes bad = OldBlock(OldFreeZOrder());
        PutI32(bad, c.offset, c.value);
        EXPECT_EQ(CheckWindowBlock(bad, 1, 1), 0) << c.what;
        EXPECT_EQ(LoadWindowBlock(bad), 0) << c.what;
        // Write gives the current layout even while SaveFormatVersion is 1, so the result can
        // still be compared with good.
        EXPECT_EQ(Write(), good) << c.what;
    }
    // After the conversion: an old train window at an old dialog position.
    auto z = OldFreeZOrder();
    // Old id 5 is valid and stays 5, but old position 78 becomes 83, in the dialog group. A panel
    // window there breaks the group rule, which shows that the rules are applied to the converted
    // order too.
    z[78] = 5;
    EXPECT_EQ(LoadWindowBlock(OldBlock(z)), 0);
    EXPECT_EQ(Write(), good);
}

// A block checked again gets the verdict its own bytes, text flag and layout
// give at that moment, whatever was checked before it.
TEST_F(WindowBlockTest, ACheckAgainGivesTheVerdictOfItsOwnBytesFlagAndLayout) {
    const Bytes good = Write();
    Bytes bad = good;
    PutI32(bad, 18'608, 9); // column group 9
    const std::int32_t now = kCurrentSaveFormatVersion;
    // Good and bad blocks have the same length and differ in one field, and calls are repeated and
    // alternated, so a verdict kept from an earlier call and reused for the wrong input would
    // show.
    EXPECT_EQ(CheckWindowBlock(good, 1, now), 1);
    EXPECT_EQ(CheckWindowBlock(good, 1, now), 1);
    EXPECT_EQ(CheckWindowBlock(good, 0, now), 0); // too long for an ANSI block
    EXPECT_EQ(CheckWindowBlock(good, 1, now), 1);
    EXPECT_EQ(CheckWindowBlock(bad, 1, now), 0);
    EXPECT_EQ(CheckWindowBlock(bad, 1, now), 0);
    EXPECT_EQ(CheckWindowBlock(good, 1, now), 1);
    // An earlier layout's block takes the window defaults of the moment: the
    // same bytes are refused while a default record they take is not sound.
    const Bytes old = OldBlock(OldFreeZOrder());
    // The global SaveFormatVersion is still the current one here; the layout comes from the
    // argument alone.
    EXPECT_EQ(CheckWindowBlock(old, 1, 1), 1);
    const WindowRecord kept = WindowDefaults[0];
    // Window 0 takes its record from the defaults when an old block is converted, so a zero scale
    // here spoils a block whose own bytes have not changed.
    WindowDefaults[0].scale = 0.0f;
    EXPECT_EQ(CheckWindowBlock(old, 1, 1), 0);
    // Put back before the last check, which must accept the same bytes again.
    WindowDefaults[0] = kept;
    EXPECT_EQ(CheckWindowBlock(old, 1, 1), 1);
}

TEST_F(WindowBlockTest, TheSectionTableChecksByTheStagedClockBlock) {
    const Bytes block = Write();
    StagedSections staged(1);
    Bytes clock(kClockBlockSize, 0);
    // The clock block is written from the live state, so it names the current layout until its
    // version field is changed below.
    ASSERT_EQ(SaveClockBlock(clock), 1);
    staged.At(2).bytes = clock;
    staged.At(3).bytes = block;
    const SaveSectionRow* row = FindSaveSectionRow(3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->check(*row, staged), 1);
    Bytes bad = block;
    // Position 1 must hold the main bar, so a 7 there is refused; this shows that the table's row
    // really reaches the window block's rules.
    PutI32(bad, 4 * 1, 7);
    staged.At(3).bytes = bad;
    EXPECT_EQ(row->check(*row, staged), 0);
    // Layout 1 named by the clock: a block whose z-order holds a new-layout
    // id past the old numbering is refused.
    Bytes newIds = block;
    PutI32(newIds, 4 * 83, 120);
    // Only the staged clock block changes; the global SaveFormatVersion keeps its value. The clock
    // is then staged again so that the check sees layout 1.
    PutI32(clock, kClockBlockVersionOffset, 1);
    staged.At(2).bytes = clock;
    staged.At(3).bytes = newIds;
    EXPECT_EQ(row->check(*row, staged), 0);
}

} // namespace
} // namespace kvtest::window_block
