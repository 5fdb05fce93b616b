// The control table as laid out: each window's ids, counts, pages and draw
// styles, the style totals, the shortcut commands on their controls (pinned
// for the shipped families' lines, and a line added later taking over only
// reserved controls), the scroll bars, the control ranges with their
// quirks, and the screen rectangle a drawn control records.
#include <gtest/gtest.h>

#include "sim/Weather.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlLayoutBuild.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/windows/OptionsWindow.h"

#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace {

// The tests write straight into the global tables, so the fixture restores them both before and
// after a test; a change left by one test can't reach the next, nor other suites in the same run.
class ControlTableTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // The order matters. The ranges are worked out from the controls' owners and kept in
        // WindowTable, so both tables have to hold their initial values first. Tests that read
        // firstControl or lastControl without a search of their own rely on this last step.
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        FindAllWindowControlRanges();
    }
};

// The shipped families' lines, each known by the first window it claims
// (its first id, else its run's first). The counts below are pinned for the
// table laid from these lines and the reserved windows; a line added later
// lays its own windows' controls, checked against this table by reading
// that line's lists (ALaterLineTakesOverOnlyReservedControls).
const std::set<int> kShippedLinesFirstWindows = {
    88, 92, 93, 96, 103, 69, 2, 89, 79, 90, 124, 1, 83, 94, 148, 0, 140, 144, 102};

// An id of 0 marks an empty slot in ids, so window 0 can't be named there; it can be a line's
// first window only through its run.
int FirstWindow(const WindowFamilyLine& line) { return line.ids[0] != 0 ? line.ids[0] : line.run.first; }

// Only the first window is looked at. A later line has to start with a window outside the set, or
// it would be taken for a shipped one and its lists laid into ShippedTable as well.
bool IsShippedLine(const WindowFamilyLine& line) { return kShippedLinesFirstWindows.contains(FirstWindow(line)); }

// The windows the lines claim, the shipped lines' (true) or the others'.
std::set<int> ClaimedWindows(bool shipped) {
    std::set<int> windows;
    for (const WindowFamilyLine* line : WindowFamilyLines()) {
        if (IsShippedLine(*line) != shipped) continue;
        // Empty slots are skipped here, while the run below is inclusive at both ends and may
        // itself bring in window 0. A run whose last lies under its first adds nothing.
        for (const int id : line->ids)
            if (id != 0) windows.insert(id);
        for (int id = line->run.first; id <= line->run.last; ++id) windows.insert(id);
    }
    return windows;
}

// The table laid from the shipped lines' lists, in the table's order, and
// the reserved windows.
const UiControlArray& ShippedTable() {
    // Laid once, on the first call, and kept for the whole run. It is separate from
    // UiControlTable, so what a test does to the live table can't change the reference that the
    // pinned figures are compared with.
    static const UiControlArray table = [] {
        std::vector<std::span<const ControlDescriptor>> lists;
        for (const WindowFamilyLine* line : WindowFamilyLines())
            if (IsShippedLine(*line))
                for (const std::span<const ControlDescriptor> list : line->controls)
                    if (!list.empty()) lists.push_back(list);
        return LayControlTable(lists);
    }();
    return table;
}

using StyleCounts = std::map<int, int>; // style → count

// One window's expected or counted share. The style counts add up to count: window 69 has 28 + 24
// + 1 + 42 + 7 = 102. The same type serves for the pinned rows and for the tally taken from the
// table, so the two compare field by field.
struct WindowRow {
    int window;
    int count;
    std::set<int> pages;
    StyleCounts styles;
};

// Each window's share of the table: count, pages used and styles.
const std::vector<WindowRow>& WindowRows() {
    // Windows 2 to 61 are left out because the tests treat them as a block of one control each. A
    // window that owns nothing, such as 71, has no row either.
    static const std::vector<WindowRow> rows = {
        {0, 78, {0}, {{0, 78}}},
        {1, 193, {0}, {{0, 193}}},
        {62, 3, {0}, {{0, 3}}},
        {63, 3, {0}, {{0, 3}}},
        {64, 12, {0}, {{0, 12}}},
        {65, 8, {0}, {{0, 8}}},
        {66, 20, {0}, {{0, 20}}},
        {67, 51, {0}, {{0, 5}, {2, 46}}},
        {68, 2, {0}, {{0, 2}}},
        {69, 102, {0}, {{0, 28}, {2, 24}, {3, 1}, {9, 42}, {10, 7}}},
        {70, 68, {0}, {{0, 28}, {2, 24}, {3, 1}, {9, 8}, {10, 7}}},
        {74, 3, {0}, {{0, 3}}},
        {75, 3, {0}, {{0, 3}}},
        {76, 3, {0}, {{0, 3}}},
        {77, 3, {0}, {{0, 3}}},
        {78, 3, {0}, {{0, 3}}},
        {79, 3, {0}, {{0, 3}}},
        {80, 3, {0}, {{0, 3}}},
        {81, 33, {0}, {{0, 9}, {2, 24}}},
        {82, 146, {0}, {{0, 9}, {2, 135}, {3, 1}, {6, 1}}},
        {83, 15, {0}, {{0, 3}, {5, 1}, {9, 11}}},
        {86, 6, {0}, {{0, 6}}},
        {88, 14, {0, 1, 2}, {{0, 5}, {4, 3}, {6, 2}, {8, 2}, {9, 2}}},
        {89, 82, {0}, {{0, 74}, {5, 1}, {6, 1}, {9, 6}}},
        {90, 127, {0, 1, 2}, {{0, 48}, {4, 2}, {9, 12}, {10, 65}}},
        {91, 82, {0, 1, 2}, {{0, 16}, {4, 2}, {9, 14}, {10, 50}}},
        {92, 60, {0, 1, 2, 3}, {{0, 18}, {2, 14}, {3, 1}, {4, 3}, {6, 2}, {8, 2}, {9, 20}}},
        {93, 110, {0}, {{0, 8}, {5, 1}, {8, 100}, {9, 1}}},
        {94, 12, {0}, {{0, 4}, {5, 1}, {9, 7}}},
        {95, 29, {0, 1}, {{0, 13}, {1, 11}, {5, 1}, {6, 1}, {8, 2}, {9, 1}}},
        {96, 8, {0, 1}, {{0, 5}, {5, 1}, {8, 1}, {9, 1}}},
        {97, 12, {0, 1}, {{0, 5}, {5, 1}, {8, 5}, {9, 1}}},
        {98, 9, {0, 1}, {{0, 5}, {5, 1}, {8, 2}, {9, 1}}},
        {99, 20, {0}, {{0, 8}, {5, 1}, {9, 1}, {10, 10}}},
        {100, 100, {0, 1}, {{0, 7}, {5, 1}, {7, 90}, {9, 2}}},
        {102, 9, {0}, {{0, 5}, {5, 1}, {9, 3}}},
        {103, 67, {0, 1}, {{0, 12}, {2, 50}, {5, 1}, {8, 2}, {9, 2}}},
        {104, 1, {1}, {{0, 1}}},
        {111, 3, {1}, {{0, 3}}},
        {112, 5, {1}, {{0, 5}}},
        {113, 1, {1}, {{0, 1}}},
        {118, 9, {0, 1}, {{2, 7}, {9, 2}}},
        {122, 14, {0}, {{0, 3}, {5, 1}, {9, 10}}},
        {123, 3, {0}, {{2, 3}}},
        {124, 13, {0}, {{2, 13}}},
        {125, 3, {0}, {{2, 3}}},
        {126, 24, {0}, {{2, 24}}},
        {127, 2, {0}, {{2, 2}}},
        {128, 7, {0}, {{2, 7}}},
        {129, 7, {0}, {{2, 7}}},
        {132, 40, {0}, {{2, 40}}},
        {138, 10, {0}, {{2, 10}}},
        {139, 10, {0}, {{2, 10}}},
        {140, 96, {0}, {{0, 96}}},
        {141, 6, {0}, {{0, 5}, {5, 1}}},
        {142, 6, {0}, {{0, 5}, {5, 1}}},
        {144, 19, {0}, {{0, 19}}},
        {145, 3, {0}, {{0, 3}}},
        {147, 11, {0}, {{0, 11}}},
        {148, 20, {0}, {{0, 20}}},
    };
    return rows;
}

// ------------------------------------------------------------ ownership

// Every shipped line is in the table, each once.
TEST_F(ControlTableTest, TheShippedLinesAreAllInTheTable) {
    // A multiset keeps duplicates, so two lines starting with the same window fail the comparison;
    // a plain set would merge them and pass.
    std::multiset<int> found;
    for (const WindowFamilyLine* line : WindowFamilyLines())
        if (IsShippedLine(*line)) found.insert(FirstWindow(*line));
    EXPECT_EQ(found, std::multiset<int>(kShippedLinesFirstWindows.begin(), kShippedLinesFirstWindows.end()));
}

// The initial table is the shipped one record for record, but for the
// controls a later line's lists lay: each of those is a reserved window's in
// the shipped table (no shipped family's) and is now a window's of a later
// line.
TEST_F(ControlTableTest, ALaterLineTakesOverOnlyReservedControls) {
    const UiControlArray& shipped = ShippedTable();
    const UiControlArray& initial = InitialControlTable();
    const std::set<int> shippedWindows = ClaimedWindows(true);
    const std::set<int> laterWindows = ClaimedWindows(false);
    for (int id = 0; id < kControlCount; ++id) {
        SCOPED_TRACE(id);
        const UiControlRecord& now = initial[std::size_t(id)];
        // The owner in the initial table decides the case. If it belongs to a later line, the
        // control's owner in the shipped table must not be claimed by a shipped line; otherwise
        // the whole record has to be unchanged, not just its owner.
        if (laterWindows.contains(now.owner)) {
            EXPECT_FALSE(shippedWindows.contains(shipped[std::size_t(id)].owner));
        } else {
            EXPECT_EQ(now, shipped[std::size_t(id)]);
        }
    }
}

TEST_F(ControlTableTest, EachWindowOwnsItsCountPagesAndStyles) {
    // The tally is checked in both directions: the pinned rows are looked up in it, and then
    // whatever it holds is looked up among the pinned rows.
    std::map<int, WindowRow> seen;
    for (int id = 0; id < kControlCount; ++id) {
        const UiControlRecord& c = ShippedTable()[std::size_t(id)];
        // A window met for the first time gets a row with a zero count and empty sets, so the
        // increments below need no setup.
        WindowRow& row = seen[c.owner];
        row.window = c.owner;
        ++row.count;
        row.pages.insert(c.page);
        ++row.styles[c.style];
    }
    // The train windows own one control each.
    for (int w = 2; w <= 61; ++w) {
        // A train window without a control gets a fresh row here and fails with a count of 0. The
        // row is erased afterwards so that the closing sweep, which expects a pinned row for what
        // is left, doesn't report these windows.
        EXPECT_EQ(seen[w].count, 1) << w;
        seen.erase(w);
    }
    std::set<int> listed;
    for (const WindowRow& want : WindowRows()) {
        SCOPED_TRACE(want.window);
        listed.insert(want.window);
        const WindowRow& got = seen[want.window];
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.pages, want.pages);
        EXPECT_EQ(got.styles, want.styles);
    }
    // The reverse check: a window that gained controls but has no row in WindowRows would slip
    // past the loop above, and is named here.
    for (const auto& [window, row] : seen)
        EXPECT_TRUE(listed.contains(window)) << "window " << window << " owns controls";
}

TEST_F(ControlTableTest, StyleTotals) {
    // A record has one style, so the eleven figures add up to the size of the table, 1875. Moving
    // a control to another style changes two of them.
    const int totals[kControlStyleCount] = {893, 11, 443, 4, 10, 15, 7, 90, 116, 147, 139};
    int counts[kControlStyleCount] = {};
    for (const UiControlRecord& c : ShippedTable()) {
        // This has to be an ASSERT, because it ends the test before an out-of-range style is used
        // as an index into counts.
        ASSERT_LT(c.style, kControlStyleCount);
        ++counts[c.style];
    }
    for (int s = 0; s < kControlStyleCount; ++s) EXPECT_EQ(counts[s], totals[s]) << "style " << s;
    // The per-window rows add up to the same totals.
    int fromRows[kControlStyleCount] = {};
    // Windows 2 to 61 have no rows, so their sixty controls of style 0 are put in by hand; the
    // rows supply the other 833 of the 893.
    fromRows[0] = 60; // the train windows
    for (const WindowRow& row : WindowRows())
        for (const auto& [style, n] : row.styles) fromRows[style] += n;
    for (int s = 0; s < kControlStyleCount; ++s) EXPECT_EQ(fromRows[s], totals[s]) << "style " << s;
}

TEST_F(ControlTableTest, RangesAndTheirQuirks) {
    struct Case {
        int window, first, last;
    };
    // A range is not a list of owned controls. Windows 62 and 63 own three controls each, yet
    // 255-259 and 256-260 overlap; window 144 owns 19 but its range holds one; and 0, 0 is also
    // what a window without controls gets. Code that walks a range therefore has to check the
    // owner of each record, as DialogFramesFollowTheirWindows does.
    const Case cases[] = {
        {0, 0, 1}, // 1749-1824 lie outside every range
        {1, 2, 194},
        {2, 195, 195},
        {61, 254, 254},
        {62, 255, 259}, // the chart panels interleave
        {63, 256, 260},
        {70, 354, 421},
        {69, 422, 523},
        {82, 578, 723},
        {83, 724, 738},
        {93, 1110, 1219},
        {122, 1232, 1245},
        {95, 1246, 1274},
        {103, 1433, 1499},
        {140, 1638, 1733},
        {142, 1740, 1745},
        {144, 1746, 1746},
        {147, 1747, 1747},
        {148, 0, 1748}, // owns 1748 and nothing below it
        {145, 0, 0},    // owns only images above 1748
        {71, 0, 0},     // owns nothing
        {146, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // SetUp has already filled in the right range, so a value no search would give is planted
        // first; the check then passes only if the call below really writes firstControl.
        WindowTable[std::size_t(c.window)].firstControl = -7;
        FindWindowControlRange(c.window);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].firstControl, c.first);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].lastControl, c.last);
    }
}

TEST_F(ControlTableTest, ClearingTheDrawnMarksStaysInTheRange) {
    // Marking the whole table first makes both errors visible: a mark left inside 1050-1109 and a
    // mark cleared outside it.
    for (UiControlRecord& c : UiControlTable) c.drawn = 1;
    ClearWindowControlsDrawn(WindowFinance);
    for (int id = 0; id < kControlCount; ++id)
        EXPECT_EQ(UiControlTable[std::size_t(id)].drawn, id >= 1050 && id <= 1109 ? 0 : 1) << id;
}

TEST_F(ControlTableTest, TrainWindowsOptionRowsAndGuideMarkers) {
    for (int w = WindowFirstTrain; w <= WindowLastTrain; ++w) {
        // The control's id is the window's number plus a fixed offset: window 2 has control 195,
        // so the offset is 193 and window 61 has control 254. This holds only while the train
        // controls stay in one block, in window order.
        const UiControlRecord& c = UiControlTable[std::size_t(w + kTrainWindowControlOffset)];
        EXPECT_EQ(c.owner, w);
        EXPECT_EQ(c.kind, kControlFrame);
    }
    EXPECT_EQ(WindowFirstTrain + kTrainWindowControlOffset, 195);
    for (int row = 0; row < kOptionRowCount; ++row) {
        const UiControlRecord& c = UiControlTable[std::size_t(OptionsFirstRow + row)];
        EXPECT_EQ(c.owner, WindowOptions) << row;
        EXPECT_EQ(c.style, StyleCheckBox) << row;
    }
    // Pins the block's position: the first row is control 1118 and the hundredth is 1217. The row
    // number is added to the first id, so a control laid between two rows would shift the ones
    // after it.
    EXPECT_EQ(OptionsFirstRow + 99, 1217);
    for (int k = 0; k < kGuideMarkerCount; ++k)
        EXPECT_EQ(UiControlTable[std::size_t(kControlFirstGuideMarker + k)].owner, WindowGuide);
}

// ------------------------------------------------------------ shortcuts

TEST_F(ControlTableTest, EachShortcutCommandIsOnExactlyItsControls) {
    // From command number to the ids of the controls that carry it. The full map is compared, so a
    // control that loses its command, gains one or swaps with another fails. Commands 12 and 14
    // are the help and close buttons and repeat across many windows; 15 and 54 to 59 are on no
    // control.
    const std::map<int, std::set<int>> commands = {
        {1, {165}},
        {2, {170}},
        {3, {171}},
        {4, {172}},
        {5, {173}},
        {6, {174}},
        {7, {175}},
        {8, {176}},
        {9, {182}},
        {10, {1169}},
        {11, {183}},
        {12,
            {164, 265, 275, 282, 303, 356, 424, 547, 580, 725, 746, 760, 842, 969, 1051, 1111, 1221, 1233, 1248, 1277,
                1285, 1297, 1305, 1325, 1435}},
        {13, {178}},
        {14,
            {1, 259, 260, 266, 276, 283, 304, 357, 425, 526, 529, 532, 535, 538, 541, 544, 548, 581, 726, 747, 761, 843,
                970, 1052, 1112, 1222, 1234, 1249, 1278, 1286, 1298, 1306, 1326, 1425, 1436, 1735, 1741, 1746, 1747,
                1748}},
        {16, {184}},
        {17, {190}},
        {18, {191}},
        {19, {185}},
        {20, {192}},
        {21, {193}},
        {22, {186}},
        {23, {187}},
        {24, {188}},
        {25, {189}},
        {26, {539, 1214}},
        {27, {1185}},
        {28, {284}},
        {29, {285}},
        {30, {286}},
        {31, {287}},
        {32, {288}},
        {33, {290}},
        {34, {289}},
        {35, {291}},
        {36, {294}},
        {37, {295}},
        {38, {293}},
        {39, {292}},
        {40, {550, 583, 764, 949, 983, 1057, 1083, 1092, 1115, 1268, 1309, 1329, 1439}},
        {41, {551, 584, 765, 950, 984, 1058, 1084, 1093, 1116, 1269, 1310, 1330, 1440}},
        {42, {278}},
        {43, {279}},
        {44, {941}},
        {45, {943}},
        {46, {847, 856, 981}},
        {47, {1106}},
        {48, {1492}},
        {49, {839}},
        {50, {194}},
        {51, {166}},
        {52, {167}},
        {53, {169}},
        {60, {416, 518}},
        {61, {417, 519}},
        {62, {1145}},
    };
    std::map<int, std::set<int>> found;
    for (int id = 0; id < kControlCount; ++id) {
        // A shortcut of 0 means that the control has no command, so such controls stay out of the
        // map.
        const int command = ShippedTable()[std::size_t(id)].shortcut;
        if (command != 0) found[command].insert(id);
    }
    EXPECT_EQ(found, commands);

    // Held commands ask for the keys every frame; some also repeat under
    // the mouse.
    const std::set<int> held = {284, 285, 286, 287, 288, 289, 290, 291, 294, 295};
    const std::set<int> mouseRepeat = {284, 285, 286, 287, 288, 289, 290, 291};
    for (int id = 0; id < kControlCount; ++id) {
        const std::uint8_t k = ShippedTable()[std::size_t(id)].keyFlags;
        EXPECT_EQ((k & kKeyWhileHeld) != 0, held.contains(id)) << id;
        if (held.contains(id)) {
            EXPECT_NE(k & kKeyGlobal, 0) << id;
        }
        // Commands 40 and 41 sit on the up and down arrows of the scroll bars, the controls two
        // and one before each thumb: 550 and 551 for thumb 552. They repeat under the mouse
        // without being held keys.
        const bool arrow = commands.at(40).contains(id) || commands.at(41).contains(id);
        EXPECT_EQ((k & kKeyMouseRepeat) != 0, mouseRepeat.contains(id) || arrow) << id;
    }
}

TEST_F(ControlTableTest, GlobalControlsWithoutACommand) {
    std::set<int> ids;
    for (int id = 0; id < kControlCount; ++id) {
        const UiControlRecord& c = ShippedTable()[std::size_t(id)];
        // The global flag and the command number are separate fields, so a control can have the
        // one without the other. Control 168, for instance, lies between 167 and 169, which carry
        // commands 52 and 53, but has none itself.
        if ((c.keyFlags & kKeyGlobal) != 0 && c.shortcut == 0) ids.insert(id);
    }
    EXPECT_EQ(ids, (std::set<int>{168, 177, 942, 944, 1130}));
}

// ------------------------------------------------------------ blocks

TEST_F(ControlTableTest, TheThirteenScrollBars) {
    struct Case {
        int thumb, window, origin, page;
    };
    // The thumb rests one pixel below the origin its drag measures from.
    const Case cases[] = {{552, 81, 36, 0}, {585, 82, 55, 0}, {766, 89, 53, 0}, {951, 90, 53, 2}, {985, 91, 53, 1},
        {1059, 92, 53, 1}, {1085, 92, 53, 2}, {1094, 92, 53, 3}, {1117, 93, 53, 0}, {1270, 95, 53, 0},
        {1311, 99, 53, 0}, {1331, 100, 53, 0}, {1441, 103, 75, 0}};
    // The thumbs the families' hit rules name, each by the family of its
    // owner window.
    std::set<int> named;
    // Windows of one family share a window object, so the same thumb may come up for several
    // windows and the set merges the repeats. The addresses are compared, not the window numbers,
    // because a thumb may belong to another window of the same family.
    for (int w = 0; w < kWindowCount; ++w)
        for (const int thumb : WindowObject(w).HitRules().scrollThumbs) {
            named.insert(thumb);
            EXPECT_EQ(&WindowObject(UiControlTable[std::size_t(thumb)].owner), &WindowObject(w)) << thumb;
        }
    std::set<int> thumbs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thumb);
        thumbs.insert(c.thumb);
        // A scroll bar is four records in a row, found by counting back from the thumb: for 552
        // the track is 549, the up arrow 550 and the down arrow 551. Inserting a control into such
        // a block breaks this lookup.
        const UiControlRecord& track = UiControlTable[std::size_t(c.thumb - 3)];
        const UiControlRecord& up = UiControlTable[std::size_t(c.thumb - 2)];
        const UiControlRecord& down = UiControlTable[std::size_t(c.thumb - 1)];
        const UiControlRecord& thumb = UiControlTable[std::size_t(c.thumb)];
        for (const UiControlRecord* r : {&track, &up, &down, &thumb}) {
            EXPECT_EQ(r->owner, c.window);
            EXPECT_EQ(r->page, c.page);
            // Compared for equality, not masked, so an extra flag on one of the four parts fails
            // as well.
            EXPECT_EQ(r->flags, kControlImageAlways | kControlHittable);
        }
        EXPECT_EQ(track.image, 169);
        EXPECT_EQ(up.image, 170);
        EXPECT_EQ(up.hoverImage, 172);
        EXPECT_EQ(down.image, 171);
        EXPECT_EQ(down.pressImage, 173);
        EXPECT_EQ(thumb.image, 174);
        EXPECT_EQ(thumb.width, 12);
        EXPECT_EQ(thumb.height, 21);
        // For thumb 552 the origin is 36, so the thumb and the track start at 37 and the up arrow,
        // 18 pixels higher, at 19.
        EXPECT_EQ(thumb.y, c.origin + 1);
        EXPECT_EQ(track.y, thumb.y);
        EXPECT_EQ(up.y + 18, track.y);
        EXPECT_GT(down.y, thumb.y);
    }
    // Equality works both ways: a thumb in the table that no family names fails, and so does a
    // named thumb that is not among the cases.
    EXPECT_EQ(named, thumbs);
    // No other control shows the thumb's image.
    for (int id = 0; id < kControlCount; ++id)
        if (UiControlTable[std::size_t(id)].image == 174) {
            EXPECT_TRUE(thumbs.contains(id)) << id;
        }
    // The loop asks only that a down arrow lie below its thumb's resting place; for windows 81 and
    // 82 the exact position is pinned here.
    EXPECT_EQ(UiControlTable[551].y, 210);
    EXPECT_EQ(UiControlTable[584].y, 229);
}

TEST_F(ControlTableTest, DialogFramesFollowTheirWindows) {
    // The body of each dialog has the window's default size, help and close
    // sit at the right edge, the title at the left.
    struct Case {
        int window, bodyWidth, bodyHeight;
    };
    const Case cases[] = {{83, 223, 224}, {88, 800, 365}, {89, 277, 404}, {90, 464, 415}, {91, 495, 479},
        {92, 755, 316}, {93, 564, 355}, {94, 223, 258}, {95, 560, 404}, {96, 278, 290}, {97, 278, 370}, {98, 278, 310},
        {99, 490, 462}, {100, 460, 345}, {102, 452, 175}, {103, 360, 231}, {122, 223, 258}, {141, 452, 175},
        {142, 452, 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // A dialog's frame has to be the first control of its range, since it is found by position
        // and not by a search. A control laid ahead of it would be measured in its place.
        const int first = WindowTable[std::size_t(c.window)].firstControl;
        const UiControlRecord& body = UiControlTable[std::size_t(first)];
        EXPECT_EQ(body.kind, kControlFrame);
        EXPECT_EQ(body.width, c.bodyWidth);
        EXPECT_EQ(body.height, c.bodyHeight);
        // For 92 and 122 the frame is held to the figures in the cases alone, without a comparison
        // with the window's default size.
        if (c.window != 92 && c.window != 122) {
            EXPECT_EQ(body.width, WindowDefaults[std::size_t(c.window)].width);
            EXPECT_EQ(body.height, WindowDefaults[std::size_t(c.window)].height);
        }
        int closes = 0;
        for (int id = first; id <= WindowTable[std::size_t(c.window)].lastControl; ++id) {
            const UiControlRecord& r = UiControlTable[std::size_t(id)];
            // The owner is checked as well as the command, because a range may take in controls of
            // other windows.
            if (r.shortcut == 14 && r.owner == c.window) {
                ++closes;
                // For window 88, 800 pixels wide, close is at 765 and help at 743, the two values
                // pinned again after the loop.
                EXPECT_EQ(r.x, c.bodyWidth - 35);
            }
            if (r.shortcut == 12 && r.owner == c.window) {
                EXPECT_EQ(r.x, c.bodyWidth - 57);
            }
        }
        // Exactly one close button is required, but help is optional: window 142, with controls
        // 1740 to 1745, has its close button at 1741 and no help.
        EXPECT_EQ(closes, 1);
    }
    EXPECT_EQ(UiControlTable[746].x, 743);
    EXPECT_EQ(UiControlTable[747].x, 765);
    // The resize grips sit 25 and 27 pixels in from the corner.
    for (int grip : {1247, 1276, 1284, 1296, 1434}) {
        // Control 1247 belongs to window 95, 560 by 404 by default, so its grip is at 535, 377.
        // The owner is read from the record, so the list needs ids only.
        const UiControlRecord& r = UiControlTable[std::size_t(grip)];
        EXPECT_EQ(r.x, WindowDefaults[r.owner].width - 25) << grip;
        EXPECT_EQ(r.y, WindowDefaults[r.owner].height - 27) << grip;
    }
}

// The table laid again from the families' lists is the initial one, record
// for record.
TEST_F(ControlTableTest, TheTableLaidAgainIsTheInitialTable) {
    // Built afresh and not copied, so the result also shows that laying the table doesn't depend
    // on what an earlier build left behind. The loop compares record by record in order to name
    // the id that differs.
    const UiControlArray built = BuildInitialControlTable();
    const UiControlArray& initial = InitialControlTable();
    for (int id = 0; id < kControlCount; ++id) EXPECT_TRUE(built[std::size_t(id)] == initial[std::size_t(id)]) << id;
}

TEST_F(ControlTableTest, InitialValuesKeepTheRunTimeFieldsEmpty) {
    const std::set<int> flagValues = {0, 1, 2, 3, 4};
    // The combinations in use: 1 is global alone, 3 is global and held, as on 294, 7 adds the
    // mouse repeat, as on 284, and 4 is the repeat alone, as on the scroll arrows. Held without
    // global, 2 or 6, is not allowed.
    const std::set<int> keyFlagValues = {0, 1, 3, 4, 7};
    for (int id = 0; id < kControlCount; ++id) {
        SCOPED_TRACE(id);
        const UiControlRecord& c = UiControlTable[std::size_t(id)];
        EXPECT_TRUE(flagValues.contains(c.flags));
        EXPECT_TRUE(keyFlagValues.contains(c.keyFlags));
        EXPECT_EQ(c.state, 0);
        EXPECT_EQ(c.scrollPos, 0);
        // The OR is 0 only if all four edges are 0, so one check covers the rectangle.
        EXPECT_EQ(c.left | c.top | c.right | c.bottom, 0);
        EXPECT_EQ(c.drawn, 0);
        EXPECT_EQ(c.spare1 | c.spare2, 0);
        // State images come in pairs.
        EXPECT_EQ(c.hoverImage >= 2, c.pressImage >= 2);
        // Only buttons, tabs, titles and one list header carry a label.
        if (c.label >= 0) {
            EXPECT_TRUE(c.style == StyleButton || c.style == StyleTab || c.style == StyleTitle || id == 588);
        }
        EXPECT_LE(c.label, 101);
        // Nothing draws 64-163, yet they would report on release.
        EXPECT_EQ(c.fireOnRelease == 1, (id >= 64 && id <= 163) || (id >= 767 && id <= 826) || id == 261);
    }
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 10);
    EXPECT_EQ(UiControlTable[kControlZoomSlider].y, 28);
    EXPECT_EQ(UiControlTable[kControlMapWindowZoom].y, 15);
}

TEST_F(ControlTableTest, WeatherDropSpritesAndLabels) {
    const int images[kWeatherDropSpriteCount] = {180, 181, 182, 183, 184, 185};
    const int widths[kWeatherDropSpriteCount] = {16, 64, 64, 8, 64, 64};
    const int heights[kWeatherDropSpriteCount] = {16, 256, 256, 256, 256, 256};
    WeatherWorld weather; // the game's own: the sizes from the live table
    for (int k = 0; k < kWeatherDropSpriteCount; ++k) {
        const UiControlRecord& drop = UiControlTable[std::size_t(kControlFirstWeatherDrop + k)];
        EXPECT_EQ(kControlFirstWeatherDrop + k, 1825 + k);
        EXPECT_EQ(drop.image, images[k]);
        EXPECT_EQ(drop.width, widths[k]);
        EXPECT_EQ(drop.height, heights[k]);
        EXPECT_EQ(drop.owner, WindowTitle);
        // Starting from -1 shows that the call writes both sizes, and lets the 0 expected below
        // for an unknown id be told from an untouched variable.
        int width = -1, height = -1;
        weather.SpriteSize(kControlFirstWeatherDrop + k, width, height);
        EXPECT_EQ(width, widths[k]);
        EXPECT_EQ(height, heights[k]);
    }
    int width = -1, height = -1;
    // kControlCount is the first id past the end of the table.
    weather.SpriteSize(kControlCount, width, height);
    EXPECT_EQ(width, 0) << "an id outside the table";
    EXPECT_EQ(height, 0);
    // A label is a column of its owner's row of the window texts.
    EXPECT_EQ(std::u16string(GetControlLabelText(1218)), std::u16string(GetWindowText(WindowOptions, 1)));
    EXPECT_EQ(std::u16string(GetControlLabelText(588)), std::u16string(GetWindowText(WindowStationTool, 1)));
    EXPECT_EQ(std::u16string(GetControlLabelText(1127)), u""); // a check box: its painter writes the text
    EXPECT_EQ(std::u16string(GetControlLabelText(-1)), u"");
    EXPECT_EQ(std::u16string(GetControlLabelText(kControlCount)), u"");
}

// ------------------------------------------------------------ rectangles

TEST_F(ControlTableTest, TheScreenRectangleADrawnControlRecords) {
    // Right and bottom are inclusive: 80 by 20 at 100, 50 ends at 179, 69. The inset takes 5
    // pixels off the left and right, 3 off the top and 7 off the bottom, giving 105, 53, 174, 62.
    // Clipping to 150 by 150 from the corner makes 149 the last column and row.
    struct Case {
        const char* what;
        int id, width, height; // the size given to the control first
        int originX, originY, slide;
        ControlClip clip;
        int left, top, right, bottom;
    };
    // A clip of zero width stands for no clipping, not for an empty area.
    const ControlClip none{};
    const Case cases[] = {
        {"frame control of a dialog: inset", 1424, 80, 20, 100, 50, 0, none, 105, 53, 174, 62},
        {"frame control below 83: full", 745 - 167, 80, 20, 100, 50, 0, none, 100, 50, 179, 69},
        {"frame control of dialog 88: inset", 745, 80, 20, 100, 50, 0, none, 105, 53, 174, 62},
        {"frame control of 142: inset", 1740, 80, 20, 100, 50, 0, none, 105, 53, 174, 62},
        {"frame control of 144: full", 1746, 80, 20, 100, 50, 0, none, 100, 50, 179, 69},
        {"ordinary control of a dialog: full", 757, 80, 20, 100, 50, 0, none, 100, 50, 179, 69},
        {"the main bar's slide moves others", 757, 80, 20, 100, 50, -30, none, 70, 50, 149, 69},
        {"but not the main bar's own", 178, 80, 20, 100, 50, -30, none, 100, 50, 179, 69},
        {"key row: its value box too", 1332, 280, 19, 0, 0, 0, none, 0, 0, 279 + 140, 18},
        {"check box: 240 across", 1118, 20, 17, 10, 10, 0, none, 10, 10, 250, 26},
        {"clipped", 1110 - 360, 80, 20, 100, 140, 0, {0, 0, 150, 150}, 100, 140, 149, 149},
        {"clipped away: empty", 1424, 80, 20, 300, 300, 0, {0, 0, 150, 150}, 0, 0, 0, 0},
        {"clipped away: no check-box width", 1118, 20, 17, 300, 300, 0, {0, 0, 150, 150}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the initial records, because the one before it has changed a size,
        // a rectangle and a drawn mark. The slide is in WindowTable, which is not restored here,
        // so it is set for every case, even to 0.
        UiControlTable = InitialControlTable();
        WindowTable[WindowMainBar].slideX = c.slide;
        UiControlRecord& r = UiControlTable[std::size_t(c.id)];
        // Giving the size here keeps the expected edges independent of the sizes laid in the
        // table.
        r.width = c.width;
        r.height = c.height;
        const ControlDrawRect drawn = RecordControlScreenRect(c.id, c.originX, c.originY, 0, 0, c.clip);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
        // A control clipped away is left undrawn: the hit test must never
        // match its empty rectangle at the client's corner.
        const bool clippedAway = c.clip.width != 0 && c.right == 0;
        EXPECT_EQ(r.drawn, clippedAway ? 0 : 1);
        // The slide that was applied is returned too: a control of the main bar gets 0 whatever
        // slideX holds, the others get slideX itself.
        EXPECT_EQ(drawn.slide, r.owner == WindowMainBar ? 0 : c.slide);
    }
}

TEST_F(ControlTableTest, TheDrawingRectangleIsNotInset) {
    UiControlRecord& body = UiControlTable[1424];
    body.width = 80;
    body.height = 20;
    // The two pairs of coordinates add up, 90 + 10 and 40 + 10, to the 100, 50 of the cases above.
    // Control 1424 is a frame whose stored rectangle is inset to 105, 53, 174, 62, yet the
    // returned one covers the full size, so painting and hit testing work with different edges.
    const ControlDrawRect r = RecordControlScreenRect(1424, 90, 40, 10, 10, {});
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 179);
    EXPECT_EQ(r.bottom, 69);
}

TEST_F(ControlTableTest, OnlyHittableOrRecordedControlsStoreARectangle) {
    struct Case {
        int id;
        std::uint8_t flags;
        bool stored;
    };
    // Either kControlHittable or kControlRecorded is enough to have the rectangle stored;
    // kControlImageAlways alone is not. The drawn mark doesn't depend on the flags and is expected
    // in all five cases.
    const Case cases[] = {{757, 0, false}, {757, kControlImageAlways, false}, {757, kControlHittable, true},
        {757, kControlRecorded, true}, {757, kControlImageAlways | kControlHittable, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        UiControlTable = InitialControlTable();
        UiControlRecord& r = UiControlTable[std::size_t(c.id)];
        r.flags = c.flags;
        // No case would give -5, so an edge that still holds it was not written.
        r.left = r.top = r.right = r.bottom = -5;
        RecordControlScreenRect(c.id, 30, 40, 0, 0, {});
        EXPECT_EQ(r.left, c.stored ? 30 : -5);
        EXPECT_EQ(r.drawn, 1);
    }
    // An id outside the table does nothing.
    const UiControlArray before = UiControlTable;
    // Both ends are tried, the first id past the table and a negative one. Comparing the whole
    // table would also show a write to some other record.
    RecordControlScreenRect(kControlCount, 0, 0, 0, 0, {});
    RecordControlScreenRect(-1, 0, 0, 0, 0, {});
    EXPECT_EQ(UiControlTable, before);
}

} // namespace
