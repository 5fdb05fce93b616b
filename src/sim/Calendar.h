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

struct GameCalendarRecord {
    int32_t year = 2005;
    int32_t month = 1;   // 1..12
    int32_t day = 1;     // 1..days of the month
    int32_t hour = 7;    // 0..23
    int32_t minute = 0;  // 0..59
    int32_t second = 0;  // every clock tick clears it
    int32_t weekday = 6; // 0 Sunday .. 6 Saturday
    int32_t holiday = 1; // 1 when today is a day off
    int64_t tickPeriod = 60'000;
    // The origin of game time (00:00 on the base day of the base month); set
    // from the chosen map when a game starts.
    int32_t baseYear = 2000;
    int32_t baseMonth = 1;
    int32_t baseDay = 1;
    // The hour at which the game's map starts (set with the base date).
    int32_t startHour = 7;
};

extern GameCalendarRecord GameCalendar;

inline constexpr int64_t kMsPerHour = 3'600'000;
inline constexpr int64_t kMsPerDay = 86'400'000;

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

// One entry of a language's holiday table.
struct HolidayEntry {
    uint8_t used = 0; // the first entry with 0 ends the table
    int8_t month = 0;
    int8_t day = 0;
    int8_t dayClass = 0;
};
inline constexpr int kHolidayEntryCount = 24;
inline constexpr std::size_t kHolidayTableBytes = 96;
using HolidayTableData = std::array<HolidayEntry, kHolidayEntryCount>;

// The holiday table of the loaded language text. Null until the language
// text tables are loaded; while it is null, or while the language is the
// first one (index 0), the built-in rules decide.
extern const HolidayTableData* HolidayTable;
// Parses the 96 bytes of a language text file's holiday table (1 when the
// span holds exactly 96 bytes, else 0 and out is untouched).
int ParseHolidayTable(std::span<const uint8_t> bytes, HolidayTableData& out);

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
