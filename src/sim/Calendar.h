#pragma once
// The game calendar: the date and time the player sees, month lengths with a
// plain four-year leap cycle counted from 2000 (2100 is a leap year too), day
// counts and weekdays, game time to date, days off (weekends and holidays)
// and the month grid of the calendar window.
//
// Apart from the GameCalendar record itself, everything here is a pure
// function of its arguments, the current language and the holiday table.
#include <array>
#include <cstdint>
#include <span>

#include "core/ClockRecords.h"
#include "text/HolidayTable.h"

// The minute of the day (hour × 60 + minute) counted on through midnight
// for the night's lights: the minutes up to 12:00 come after 23:59 as 1,440
// and on, so that an evening and the following morning compare in order.
[[nodiscard]] constexpr int NightMinute(int minuteOfDay) {
    constexpr int kNightWrapMinute = 720;
    constexpr int kDayMinutes = 1'440;
    return minuteOfDay >= 0 && minuteOfDay <= kNightWrapMinute ? minuteOfDay + kDayMinutes : minuteOfDay;
}
inline constexpr int64_t kMsPerLeapYear = 31'622'400'000;   // 366 days
inline constexpr int64_t kMsPerYear = 31'536'000'000;       // 365 days
inline constexpr int64_t kMsPerLeapCycle = 126'230'400'000; // 1,461 days

// Day classes: any nonzero class is a day off.
enum DayClass : int32_t {
    kWorkingDay = 0,
    kOtherDayOff = 3,
    kSubstituteHoliday = 4,
    kNationalHoliday = 5,
};

// The years a stored date may name. A game starts in the 2000s and its game
// time is capped at 2^53 ms (about 285,000 years), so no date the game can
// reach, nor one a few years after it, lies outside; yet every year, month and
// day computation on a date in this range stays far from the int32 limits.
inline constexpr int32_t kEarliestCalendarYear = 0;
inline constexpr int32_t kLatestCalendarYear = 1'000'000;

// Days in a month (1..12) of a year; 0 for a month outside 1..12.
int32_t GetDaysInMonth(int32_t month, int32_t year);
// Whether the date is a day of the calendar: a year in the range above, a
// month 1..12 and a day 1..days of that month.
bool IsCalendarDate(int32_t year, int32_t month, int32_t day);
// Days from 2000-01-01 (day 0) to the given date; day 0 gives the 1st of
// the month. Before 2000 only the day part counts.
int64_t DaysSince2000(int32_t day, int32_t year, int32_t month);
// The weekday (0 Sunday .. 6 Saturday) of a day count.
int32_t WeekdayOfDayCount(int64_t days);
// The date of a game time (ms since 00:00 on day 1 of the base month of
// GameCalendar); 1 when that date is a day off, else 0.
int32_t GameTimeToDate(int64_t time, int32_t& year, int32_t& month, int32_t& day, int32_t& weekday);
// The day class of a date by the current language's rules. Saturdays and
// Sundays as such are the caller's to test.
int32_t IsHoliday(int32_t year, int32_t month, int32_t day, int32_t weekday);
// The day class by the built-in rules.
int32_t ClassifyCalendarDay(int32_t day, int32_t year, int32_t month, int32_t weekday);
// The equinox days (day of March, of September); -1 before 1950.
int32_t GetVernalEquinoxDay(int32_t year);
int32_t GetAutumnEquinoxDay(int32_t year);
// 1 for a Saturday, a Sunday or a holiday, else 0.
int32_t IsDayOff(int32_t weekday, int32_t year, int32_t month, int32_t day);

// The calendar window's month grid: 6 weeks of 7 days from Sunday, with the
// end of the previous month before the 1st and the next month after the end.
inline constexpr int kMonthGridCells = 42;
using CalendarMonthGrid = std::array<int32_t, kMonthGridCells>;
void BuildCalendarMonthGrid(int32_t month, int32_t year, CalendarMonthGrid& grid);
