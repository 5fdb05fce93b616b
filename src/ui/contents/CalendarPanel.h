#pragma once
// The calendar window (67): one month as 6 weeks of 7 days from Sunday, the
// days of the neighbouring months dimmed and unhittable, Sundays and
// holidays in red, Saturdays in blue, today outlined and the marked days
// filled. The month is the calendar's shown date (CalendarWindowState).
//
// Main thread only, inside the frame's scene.

void DrawCalendarPanel(int x, int y, int alpha);

// The date of grid cell `cell` (0-41) whose day number is `day` in the month
// shown: the previous month for a day above 15 in the first row, the next
// month for a day of 15 or less in the last two rows (across the year's
// ends). neighbour tells whether the cell lies outside the shown month.
struct CalendarCellDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool neighbour = false;
};
CalendarCellDate CalendarCellDateOf(int cell, int day, int shownYear, int shownMonth);

// The earliest year the calendar shows; a shown date before it is reset to
// 1 January of it.
inline constexpr int kCalendarFirstYear = 2000;
