// The options window (window 93): which rows show at the first and the last
// scroll, separators, the empty-box rows and the empty rows, a dependent row
// that follows its parent from the next frame, and the rows and the shortcut
// editor's rows laid out before the paint, which leaves them as laid.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "core/OptionTable.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/WindowClassTable.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/WindowClass.h"
#include "support/ThreadedSuites.h"

#include <cstdint>
#include <vector>

KV_THREADED_SUITE(OptionsWindowTest);

namespace kvtest {
namespace {

constexpr int kFirstRow = 1118;

class OptionsWindowTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        FindAllWindowControlRanges();
        WindowRecord& w = WindowTable[WindowOptions];
        w.open = 1;
        w.x = 0;
        w.y = 0;
        FrontDialog = WindowOptions;
    }
    void TearDown() override {
        FrontDialog = 0;
        ContentsTest::TearDown();
    }
    void Paint(int scroll) {
        UiControlTable[1117].scrollPos = scroll;
        log_.calls.clear();
        (void)DrawWindowContents(WindowOptions, 0, 0, 255, 1.0f);
    }
    static const UiControlRecord& Row(int entry) { return UiControlTable[size_t(kFirstRow + entry)]; }
    static bool Hittable(int entry) { return Row(entry).drawn == 1 && (Row(entry).flags & kControlHittable) != 0; }
};

TEST_F(OptionsWindowTest, RowsAtTheFirstAndTheLastScroll) {
    struct Case {
        int scroll, shownScroll;
    };
    for (Case c : {Case{0, 0}, {36, 36}, {99, 36}, {-4, 0}}) {
        Paint(c.scroll);
        EXPECT_EQ(UiControlTable[1117].scrollPos, c.shownScroll);
        // Entries 0 and 8 show only at scroll 0; 98 only at scroll 36.
        EXPECT_EQ(Hittable(0), c.shownScroll == 0) << c.scroll;
        EXPECT_EQ(Hittable(8), c.shownScroll == 0) << c.scroll;
        if (c.shownScroll == 0) {
            EXPECT_EQ(Row(8).y, 36 + 20 * 8);
            EXPECT_EQ(Row(8).x, 11);
        }
        EXPECT_EQ(Row(98).drawn, c.shownScroll == 36 ? 1 : 0) << c.scroll;
    }
    Paint(36);
    // Second column: entry 98 on the last row but one (99 is a separator).
    EXPECT_EQ(GetOptionValue(99), -1);
    EXPECT_EQ(Row(98).y, 36 + 20 * 12);
    EXPECT_GE(Row(98).x, 266 + 11);
}

TEST_F(OptionsWindowTest, SeparatorsEmptyBoxRowsAndEmptyRowsAreNeverHit) {
    Paint(0);
    // Entry 6 is a separator (option 6, value -1): a rule and no control.
    EXPECT_EQ(GetOptionValue(6), -1);
    EXPECT_EQ(Row(6).drawn, 0);
    // Entries 26, 28 and 31 keep places for options the game does not have:
    // no check box, no label, and none of the empty boxes that read as
    // letters the font cannot draw.
    Paint(20);
    for (int entry : {26, 28, 31}) {
        EXPECT_EQ(OptionIndexTable[size_t(entry)].display, kOptionRowDotted);
        EXPECT_FALSE(Hittable(entry)) << entry;
    }
    int boxes = 0;
    for (const ScreenDrawCall& call : log_.calls)
        if (!call.vertices.empty() && (call.vertices[0].colour & 0xFFFFFF) == 0xC6C5B4 &&
            (call.vertices[0].colour >> 24) == 255u / 3u)
            ++boxes;
    EXPECT_EQ(boxes, 0);
    // Entries 90 and 91 are not listed: their rows stay empty.
    Paint(36);
    for (int entry : {90, 91}) {
        EXPECT_EQ(OptionIndexTable[size_t(entry)].display, kOptionRowHidden);
        EXPECT_EQ(Row(entry).drawn, 0) << entry;
    }
    EXPECT_TRUE(Hittable(92) || GetOptionValue(92) < 0);
}

TEST_F(OptionsWindowTest, ADependentRowFollowsItsParentFromTheNextFrame) {
    // Entries 22 and 23 depend on entry 21 being off.
    ASSERT_EQ(GetOptionDependency(22), -1);
    ASSERT_EQ(GetOptionDependency(23), -2);
    SetOptionValue(21, 0);
    Paint(10);
    EXPECT_TRUE(Hittable(22));
    EXPECT_TRUE(Hittable(23));
    EXPECT_EQ(Row(22).x, 11 + 20); // indented
    SetOptionValue(21, 1);
    Paint(10);
    EXPECT_FALSE(Hittable(22));
    EXPECT_FALSE(Hittable(23));
    SetOptionValue(21, 0);
    Paint(10);
    EXPECT_TRUE(Hittable(22));
    // Entries 3 to 5 depend on entry 2 being on.
    SetOptionValue(2, 0);
    Paint(0);
    for (int entry : {3, 4, 5}) EXPECT_FALSE(Hittable(entry)) << entry;
    SetOptionValue(2, 1);
    Paint(0);
    for (int entry : {3, 4, 5}) EXPECT_TRUE(Hittable(entry)) << entry;
}

TEST_F(OptionsWindowTest, TheCheckMarkShowsOnOrdinaryRowsThatAreOn) {
    for (int e = 0; e < kOptionCount; ++e)
        if (GetOptionValue(e) > 0) SetOptionValue(e, 0);
    Paint(0);
    EXPECT_EQ(UiControlTable[1219].drawn, 0);
    SetOptionValue(8, 1);
    Paint(0);
    EXPECT_EQ(UiControlTable[1219].drawn, 1);
    // A row whose parent is off keeps its mark, at half alpha.
    SetOptionValue(8, 0);
    SetOptionValue(2, 0);
    SetOptionValue(3, 1);
    Paint(0);
    EXPECT_EQ(UiControlTable[1219].drawn, 1);
}

// A row's layout after BeforePaint; kAnyPlace leaves the place out.
constexpr int kAnyPlace = -1;
struct RowProbe {
    int id;
    bool hittable;
    int x = kAnyPlace, y = kAnyPlace;
};

// Lays window `window` out at (x, y), checks the probes, and finds the
// layout laid again the same over other values, the flags of every row
// included, and left by Paint.
void LayOutAndPaint(int window, int x, int y, int firstRow, int lastRow, const std::vector<RowProbe>& probes) {
    CWindowClass& family = WindowObject(window);
    family.BeforePaint(window, x, y);
    for (const RowProbe& p : probes) {
        const UiControlRecord& c = UiControlTable[size_t(p.id)];
        EXPECT_EQ((c.flags & kControlHittable) != 0, p.hittable) << p.id;
        if (p.x != kAnyPlace) {
            EXPECT_EQ(c.x, p.x) << p.id;
        }
        if (p.y != kAnyPlace) {
            EXPECT_EQ(c.y, p.y) << p.id;
        }
    }
    std::vector<std::uint8_t> flags;
    for (int id = firstRow; id <= lastRow; ++id) flags.push_back(UiControlTable[size_t(id)].flags);
    PutOtherLayout(firstRow, lastRow);
    family.BeforePaint(window, x, y);
    for (int id = firstRow; id <= lastRow; ++id)
        EXPECT_EQ(UiControlTable[size_t(id)].flags, flags[size_t(id - firstRow)]) << id;
    for (const RowProbe& p : probes) {
        if (p.x != kAnyPlace) {
            EXPECT_EQ(UiControlTable[size_t(p.id)].x, p.x) << p.id;
        }
        if (p.y != kAnyPlace) {
            EXPECT_EQ(UiControlTable[size_t(p.id)].y, p.y) << p.id;
        }
    }
    EXPECT_TRUE(PaintLeavesOtherLayout(window, x, y, firstRow, lastRow));
}

TEST_F(OptionsWindowTest, TheRowsAreLaidOutBeforeThePaintAndThePainterLeavesThem) {
    struct Case {
        const char* name;
        int scroll, x, shownScroll;
        std::vector<RowProbe> probes;
    };
    const Case cases[] = {
        {"first scroll", 0, 0, 0,
            {{kFirstRow + 0, true, 11, 36}, {kFirstRow + 8, true, 11, 36 + 20 * 8}, {kFirstRow + 14, false},
                {kFirstRow + 6, false}}},
        {"a scroll past the end is kept to the last", 99, 0, 36,
            {{kFirstRow + 98, true, kAnyPlace, 36 + 20 * 12}, {kFirstRow + 35, false}, {kFirstRow + 90, false},
                {kFirstRow + 99, false}}},
        {"a dependent row indented", 10, 0, 10, {{kFirstRow + 22, true, 11 + 20, 36 + 20 * 12}}},
        {"the list off the target: no row takes hits", 0, 400, 0, {{kFirstRow + 0, false}, {kFirstRow + 8, false}}},
    };
    SetOptionValue(21, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiControlTable[1117].scrollPos = c.scroll;
        LayOutAndPaint(WindowOptions, c.x, 0, kFirstRow, kFirstRow + kOptionCount - 1, c.probes);
        EXPECT_EQ(UiControlTable[1117].scrollPos, c.shownScroll);
    }
}

TEST_F(OptionsWindowTest, TheShortcutEditorsRowsAreLaidOutBeforeThePaintAndThePainterLeavesThem) {
    constexpr int kFirstKeyRow = 1332;
    struct Case {
        int scroll, shownScroll;
        std::vector<RowProbe> probes;
    };
    const Case cases[] = {
        {-3, 0, {{kFirstKeyRow, true}, {kFirstKeyRow + 13, true}, {kFirstKeyRow + 14, false}}},
        {200, kShortcutListLastScroll,
            {{kFirstKeyRow + 47, false}, {kFirstKeyRow + 49, true}, {kFirstKeyRow + 50, false},
                {kFirstKeyRow + 61, false}}},
    };
    WindowTable[WindowShortcutEditor].open = 1;
    FrontDialog = WindowShortcutEditor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        UiControlTable[1331].scrollPos = c.scroll;
        LayOutAndPaint(WindowShortcutEditor, 0, 0, kFirstKeyRow, kFirstKeyRow + kShortcutListEntries - 1, c.probes);
        EXPECT_EQ(UiControlTable[1331].scrollPos, c.shownScroll);
    }
}

} // namespace
} // namespace kvtest
