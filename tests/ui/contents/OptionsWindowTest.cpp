// The options window (window 93): which rows show at the first and the last
// scroll, separators, the empty-box rows and the empty rows, and a
// dependent row that follows its parent from the next frame.
#include "ContentsTestSupport.h"

#include "core/OptionTable.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"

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

} // namespace
} // namespace kvtest
