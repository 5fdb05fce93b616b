/*
 * Lays out and paints the month calendar window. PrepareCalendarPanel sets the control sizes,
 * corrects the shown date and decides which day cells can be clicked; DrawCalendarPanel then
 * builds the same month grid again and paints it. Both pass each cell through CalendarCellDateOf,
 * so the cells that refuse a click are also the ones painted faintly. The shown month lives in
 * CalendarWindowState and the current date in GameCalendar. Preparation has to come first, because
 * drawing uses the shown year and month without checking them.
 */
#include "ui/ControlHits.h"
#include "ui/windows/SidePanelWindowsPaint.h"

#include "core/GameInfo.h"
#include "sim/Calendar.h"
#include "sim/CalendarMarks.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/SidePanelWindows.h"

#include <algorithm>

namespace kv_calendar_panel {
namespace {

constexpr int kWidth = 227;
constexpr int kHeight = 166;
// Cells stand 32 pixels apart but are 33 wide, so neighbours share a border column. Seven of them
// cover 7 * 32 + 1 = 225 pixels, which is kWeekdayRowWidth.
constexpr int kCellWidth = 33;
constexpr int kMonthCaptionWidth = 161;
constexpr int kWeekdayRowWidth = 225;
// Equals (kWidth - 2) / 16 = 225 / 16, so it has to change together with kWidth.
constexpr float kTitleBandStretch = 14.0625f;
constexpr int kWeeks = 6;
constexpr int kWeekdays = 7;
// Splits the two meanings of a day number in the outer rows. Six rows leave at most 14 cells after
// the shortest month, so a following month's days stay below 15, while the shown month's own days
// in those rows are above it.
constexpr int kHalfMonth = 15;
constexpr std::uint32_t kText = 0x101820;
constexpr std::uint32_t kSunday = 0xFF0000;
constexpr std::uint32_t kSaturday = 0x0000FF;
constexpr std::uint32_t kToday = 0x4B799E;
constexpr std::uint32_t kMarked = 0xB6E2D9;
constexpr int kMarkKind = 0;

void DrawAt(int id, int offsetX, int offsetY, int alpha) { DrawControlPressed(id, alpha, offsetX, offsetY, 0); }

} // namespace
} // namespace kv_calendar_panel

// Finds the real date of a grid cell from its row and the size of its day number. A large number
// in the first row belongs to the month before, a small one in the last two rows to the month
// after, and the rows between are the shown month's own. With January shown, cell 2 holding 31
// becomes 31 December of the previous year.
CalendarCellDate CalendarCellDateOf(int cell, int day, int shownYear, int shownMonth) {
    using namespace kv_calendar_panel;
    CalendarCellDate d{shownYear, shownMonth, day, false};
    const int row = cell / kWeekdays;
    if (row == 0 && day > kHalfMonth) {
        d.neighbour = true;
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
    } else if (row >= 4 && day <= kHalfMonth) {
        d.neighbour = true;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

// Writes the layout into the shared window and control tables, then rebuilds the click flags from
// the shown month, so a month change takes effect at the next preparation.
void PrepareCalendarPanel() {
    using namespace kv_calendar_panel;
    WindowRecord& w = WindowTable[WindowCalendar];
    w.width = kWidth;
    w.height = kHeight;
    UiControlTable[CalendarBody].width = kWidth;
    UiControlTable[CalendarBody].height = kHeight;
    UiControlTable[CalendarHelp].x = 181;
    UiControlTable[CalendarClose].x = 204;
    UiControlTable[CalendarToday].width = kMonthCaptionWidth;
    UiControlTable[CalendarPrevious].width = kCellWidth;
    UiControlTable[CalendarNext].width = kCellWidth;
    UiControlTable[CalendarWeekdays].width = kWeekdayRowWidth;
    for (int c = 0; c < kWeeks * kWeekdays; ++c) UiControlTable[std::size_t(CalendarFirstCell + c)].width = kCellWidth;

    // A shown date before the calendar's first year (a saved game's value)
    // goes back to its first day. Only the shown date: the game's own date
    // is the clock's, which never runs before it.
    CalendarWindowStateRecord& shown = CalendarWindowState;
    if (shown.shownYear < kCalendarFirstYear) {
        shown.shownYear = kCalendarFirstYear;
        shown.shownMonth = 1;
        shown.selectedDay = 1;
    }
    // The loaded block's shown month and day are checked; a value set in
    // this run stays inside the tables too.
    shown.shownMonth = std::clamp(shown.shownMonth, 1, 12);

    // The days of the neighbouring months take no click.
    CalendarMonthGrid grid{};
    // The year and month must be corrected by this point. The selected day is not checked against
    // the month's length here; drawing does that.
    BuildCalendarMonthGrid(shown.shownMonth, shown.shownYear, grid);
    for (int cell = 0; cell < kWeeks * kWeekdays; ++cell) {
        const CalendarCellDate date =
            CalendarCellDateOf(cell, grid[std::size_t(cell)], shown.shownYear, shown.shownMonth);
        // This assigns the whole flags field, so any other flag set on a day cell is lost.
        UiControlTable[std::size_t(CalendarFirstCell + cell)].flags = date.neighbour ? 0 : kControlHittable;
    }
}

// Paints from back to front: title band, body, month row, day cells, then the outer frames and
// ornaments, so the frames lie over the cells' borders.
void DrawCalendarPanel(int x, int y, int alpha) {
    using namespace kv_calendar_panel;
    const int a = alpha;

    // The band and its outline use a fixed 255, so they stay opaque while the rest follows alpha.
    DrawFillRectScreen(0xFFFFFF, 255, x, y, x + kWidth - 1, y + 19);
    DrawFrameRect(0x000000, 255, x, y, x + kWidth - 1, y + 19);
    DrawControlScaled(CalendarTitleIcon, a / 2, kTitleBandStretch, 1.0f);
    DrawTextAt(FontKindAuto, GetWindowText(WindowCalendar, 0), x + 10, y + 5, AlignLeft, a / 3, kText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowCalendar, 0), x + 9, y + 5, AlignLeft, a, kText);
    DrawControl(CalendarHelp, a);
    DrawControl(CalendarClose, a);
    // The second line is stronger and one pixel shorter at both ends, which makes the separator
    // fade out at its tips.
    DrawLineScreen(0x000000, a / 5, x + 181, y + 2, x + 181, y + 18);
    DrawLineScreen(0x000000, 2 * a / 5, x + 181, y + 3, x + 181, y + 17);
    DrawFrameRect(0x000000, a, x, y, x + kWidth - 1, y + kHeight - 1);
    DrawControl(CalendarBody, a);

    // Each offset is the wanted place minus the control's table position, so the control lands at
    // a fixed spot in the window whatever the table holds.
    DrawAt(CalendarPrevious, 1 - UiControlTable[CalendarPrevious].x, 20 - UiControlTable[CalendarPrevious].y, a);
    DrawAt(CalendarToday, 33 - UiControlTable[CalendarToday].x, 20 - UiControlTable[CalendarToday].y, a);
    DrawAt(CalendarNext, 193 - UiControlTable[CalendarNext].x, 20 - UiControlTable[CalendarNext].y, a);

    const CalendarWindowStateRecord& shown = CalendarWindowState;
    const int year = shown.shownYear, month = shown.shownMonth;
    const GameCalendarRecord& today = GameCalendar;
    // The current month shows today's date. Other months show the selected day, limited to the
    // month's length: a selected 31 becomes 30 in April.
    if (year == today.year && month == today.month)
        DrawDateText(today.year, today.month, today.day, x + 113, y + 24, AlignCentre, a, kText);
    else
        DrawDateText(year, month, std::clamp(shown.selectedDay, 1, GetDaysInMonth(month, year)), x + 113, y + 24,
            AlignCentre, a, kText);
    DrawAt(CalendarWeekdays, 1 - UiControlTable[CalendarWeekdays].x, 39 - UiControlTable[CalendarWeekdays].y, a);

    CalendarMonthGrid grid{};
    BuildCalendarMonthGrid(month, year, grid);
    const bool running = GameInfo.gameRunning != 0;
    for (int r = 0; r < kWeeks; ++r)
        for (int c = 0; c < kWeekdays; ++c) {
            const int cell = kWeekdays * r + c;
            const int id = CalendarFirstCell + cell;
            const int d = grid[std::size_t(cell)];
            const CalendarCellDate date = CalendarCellDateOf(cell, d, year, month);
            std::uint32_t colour = c == 0 ? kSunday : c == kWeekdays - 1 ? kSaturday : kText;
            const UiControlRecord& control = UiControlTable[std::size_t(id)];
            const int cellAlpha = date.neighbour ? a / 3 : a;
            DrawAt(id, 32 * c + 1 - control.x, 55 + 18 * r - control.y, cellAlpha);
            if (!date.neighbour) {
                // Read after the cell is drawn, so the frame and the mark follow the recorded
                // rectangle instead of a second calculation of the position.
                const ControlHitRecord drawn = ControlHit(id);
                if (date.year == today.year && date.month == today.month && d == today.day)
                    DrawFrameRectNoSlide(kToday, a, drawn.left + 2, drawn.top + 2, drawn.right - 2, drawn.bottom - 1);
                if (running && FindCalendarMark(date.year, date.month, d, kMarkKind) >= 0)
                    DrawFillRect(kMarked, float(drawn.left + 4), float(drawn.top + 6), float(drawn.right - 4),
                        float(drawn.bottom - 5), a);
            }
            // Uses the cell's real date, so holidays in the faint neighbouring days turn red as
            // well. Coming after the weekday choice, it also overrides the Saturday colour.
            if (IsHoliday(date.year, date.month, d, c) != 0) colour = kSunday;
            // 32 * c + 17 is the middle of a 33 pixel cell that starts at 32 * c + 1. The numbers
            // 10 to 19 move one pixel further left.
            const int textX = x + 32 * c + 17 - (d >= 10 && d <= 19 ? 1 : 0);
            DrawInt64Text(textX, y + 59 + 18 * r, d, 0, AlignCentre, cellAlpha, colour);
            if (r == 0) DrawTextAt(FontKindAuto, GetWeekdayName(c), x + 32 * c + 19, y + 42, AlignCentre, a / 2, kText);
        }
    DrawFrameRect(0x000000, a, x, y + 38, x + kWidth - 1, y + kHeight - 1);
    DrawFrameRect(kToday, a, x + 1, y + 1, x + kWidth - 2, y + kHeight - 2);
    const UiControlRecord& ornament = UiControlTable[CalendarOrnament];
    DrawControlScaledIn(CalendarOrnament, WindowCalendar, 205 - ornament.x, 26 - ornament.y, a, 1.0f, 1.0f);
    // The same picture again, with a horizontal scale of -1 to mirror it for the left side.
    DrawControlScaledIn(CalendarOrnament, WindowCalendar, 13 - ornament.x, 26 - ornament.y, a, -1.0f, 1.0f);
}
