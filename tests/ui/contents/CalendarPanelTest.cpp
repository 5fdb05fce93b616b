// The calendar window: the neighbouring months' cells dimmed, unhittable
// and unmarked, their holidays taken from their own year, the title's day
// kept inside the month, today's outline, and the guard against a shown
// year before the calendar's first.
#include "ContentsTestSupport.h"

#include "core/GameInfo.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/GameClock.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/contents/WindowContents.h"

KV_THREADED_SUITE(CalendarPanelTest);

namespace kvtest {
namespace {

class CalendarPanelTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
    }
    void TearDown() override {
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        GameInfo.gameRunning = 0;
        ContentsTest::TearDown();
    }
    void Show(int year, int month, int day = 1) {
        CalendarWindowState.shownYear = year;
        CalendarWindowState.shownMonth = month;
        CalendarWindowState.selectedDay = day;
        (void)DrawWindowContents(WindowCalendar, 10, 10, 255, 1.0f);
    }
};

TEST_F(CalendarPanelTest, NeighbourCellsBelongToTheirOwnMonthAndYear) {
    struct Case {
        int cell, day, year, month;
        CalendarCellDate want;
    };
    const Case cases[] = {
        {0, 28, 2010, 1, {2009, 12, 28, true}}, // December before a January: the year before
        {6, 3, 2010, 1, {2010, 1, 3, false}}, {0, 1, 2010, 5, {2010, 5, 1, false}},
        {30, 2, 2010, 12, {2011, 1, 2, true}}, // January after a December: the year after
        {41, 15, 2010, 6, {2010, 7, 15, true}},
        {28, 16, 2010, 6, {2010, 6, 16, false}}, // row 4 with a day above 15: this month
    };
    for (const Case& c : cases) {
        const CalendarCellDate d = CalendarCellDateOf(c.cell, c.day, c.year, c.month);
        EXPECT_EQ(d.year, c.want.year) << c.cell;
        EXPECT_EQ(d.month, c.want.month) << c.cell;
        EXPECT_EQ(d.day, c.want.day) << c.cell;
        EXPECT_EQ(d.neighbour, c.want.neighbour) << c.cell;
    }
}

TEST_F(CalendarPanelTest, OnlyTheShownMonthsCellsAreHittable) {
    GameCalendar.year = 2010;
    GameCalendar.month = 6;
    GameCalendar.day = 15;
    Show(2010, 5); // May 2010 starts on a Saturday and ends on a Monday
    CalendarMonthGrid grid{};
    BuildCalendarMonthGrid(5, 2010, grid);
    for (int cell = 0; cell < kMonthGridCells; ++cell) {
        const bool neighbour = CalendarCellDateOf(cell, grid[std::size_t(cell)], 2010, 5).neighbour;
        EXPECT_EQ((UiControlTable[std::size_t(310 + cell)].flags & kControlHittable) == 0, neighbour) << cell;
    }
    EXPECT_EQ(grid[6], 1);
    EXPECT_EQ(UiControlTable[310].flags, 0);
    EXPECT_EQ(WindowTable[WindowCalendar].width, 227);
    EXPECT_EQ(WindowTable[WindowCalendar].height, 166);
}

TEST_F(CalendarPanelTest, AShownYearBefore2000ResetsOnlyTheShownDate) {
    GameCalendar.year = 2005;
    GameCalendar.month = 3;
    GameCalendar.day = 9;
    Show(1999, 7, 20);
    EXPECT_EQ(CalendarWindowState.shownYear, 2000);
    EXPECT_EQ(CalendarWindowState.shownMonth, 1);
    EXPECT_EQ(CalendarWindowState.selectedDay, 1);
    // The game's date is the clock's: untouched.
    EXPECT_EQ(GameCalendar.year, 2005);
    EXPECT_EQ(GameCalendar.month, 3);
    EXPECT_EQ(GameCalendar.day, 9);
    Show(2000, 2, 31); // a day beyond the month is only limited in the title
    EXPECT_EQ(CalendarWindowState.selectedDay, 31);
}

TEST_F(CalendarPanelTest, TodayIsOutlinedAndMarksFillOnlyTheShownMonth) {
    GameCalendar.year = 2010;
    GameCalendar.month = 5;
    GameCalendar.day = 31;
    GameInfo.gameRunning = 1;
    // 31 May is in row 5; 1 June (a neighbour cell of row 5) is marked.
    ASSERT_EQ(AddCalendarMark(2010, 6, 1, 0), 1);
    Show(2010, 5);
    int outlines = 0, fills = 0;
    for (const ScreenDrawCall& call : log_.calls) {
        const std::uint32_t rgb = call.vertices.empty() ? 0 : call.vertices[0].colour & 0xFFFFFFu;
        if (rgb == 0xB6E2D9u) ++fills;
        if (rgb == 0x4B799Eu && call.primitive == gpu::PrimitiveType::LineStrip) ++outlines;
    }
    EXPECT_EQ(fills, 0);        // the neighbour's mark is not shown
    EXPECT_EQ(outlines, 4 + 4); // today's outline and the window's inner frame
    log_.calls.clear();
    ASSERT_EQ(AddCalendarMark(2010, 5, 3, 0), 1);
    Show(2010, 5);
    fills = 0;
    for (const ScreenDrawCall& call : log_.calls)
        if (!call.vertices.empty() && (call.vertices[0].colour & 0xFFFFFFu) == 0xB6E2D9u) ++fills;
    EXPECT_EQ(fills, 1);
    ClearCalendarMarks();
}

} // namespace
} // namespace kvtest
