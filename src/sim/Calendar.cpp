#include "sim/Calendar.h"

#include "core/SingletonTable.h"


namespace {

// Day counts by leap phase (year mod 4); phase 0 is the leap year.
constexpr std::array<std::array<int32_t, 12>, 4> kMonthDays = {{
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

int LeapPhase(int64_t year) { return int(((year % 4) + 4) % 4); }

constexpr int32_t kMonday = 1;
constexpr int32_t kTuesday = 2;
constexpr int32_t kSunday = 0;

} // namespace

int32_t GetDaysInMonth(int32_t month, int32_t year) {
    if (month < 1 || month > 12) return 0;
    return kMonthDays[LeapPhase(year)][month - 1];
}

bool IsCalendarDate(int32_t year, int32_t month, int32_t day) {
    return year >= kEarliestCalendarYear && year <= kLatestCalendarYear && day >= 1 &&
        day <= GetDaysInMonth(month, year);
}

int64_t DaysSince2000(int32_t day, int32_t year, int32_t month) {
    int64_t days = day > 0 ? int64_t(day) - 1 : day;
    if (year < 2000) return days;
    // Whole years 2000 .. year - 1: 365 days each, one more for each year
    // divisible by 4 among them.
    const int64_t years = int64_t(year) - 2000;
    days += years * 365 + (years + 3) / 4;
    const int phase = LeapPhase(year);
    for (int m = 1; m < month && m <= 12; ++m) days += kMonthDays[phase][m - 1];
    return days;
}

int32_t WeekdayOfDayCount(int64_t days) {
    // The weekday is taken on the 32-bit day count, as the dates are.
    const int32_t n = int32_t(uint32_t(uint64_t(days)));
    return int32_t(((int64_t(n) + 6) % 7 + 7) % 7);
}

int32_t GameTimeToDate(int64_t time, int32_t& year, int32_t& month, int32_t& day, int32_t& weekday) {
    // A game time never goes below 0; one that does is read as the origin.
    if (time < 0) time = 0;
    const int64_t base = DaysSince2000(0, GameCalendar.baseYear, GameCalendar.baseMonth);
    int64_t t = 0;
    if (__builtin_mul_overflow(base, kMsPerDay, &t) || __builtin_add_overflow(t, time, &t) || t < 0) t = time;
    const int64_t dayCount = t / kMsPerDay;
    int64_t y = 2000 + 4 * (t / kMsPerLeapCycle);
    int64_t r = t % kMsPerLeapCycle;
    // The first year of each cycle has 366 days, the other three 365.
    if (r >= kMsPerLeapYear) {
        r -= kMsPerLeapYear;
        ++y;
        for (int i = 0; i < 2 && r >= kMsPerYear; ++i) {
            r -= kMsPerYear;
            ++y;
        }
    }
    int32_t d = int32_t(r / kMsPerDay);
    const auto& row = kMonthDays[LeapPhase(y)];
    int m = 0;
    while (m < 11 && d >= row[m]) {
        d -= row[m];
        ++m;
    }
    year = int32_t(y);
    month = m + 1;
    day = d + 1;
    weekday = WeekdayOfDayCount(dayCount);
    return IsDayOff(weekday, year, month, day);
}

int32_t IsHoliday(int32_t year, int32_t month, int32_t day, int32_t weekday) {
    if (SingletonTable.currentLanguage == 0 || HolidayTable == nullptr)
        return ClassifyCalendarDay(day, year, month, weekday);
    for (const HolidayEntry& entry : *HolidayTable) {
        if (entry.used == 0) return kWorkingDay;
        if (entry.month == month && entry.day == day) return entry.dayClass;
    }
    return kWorkingDay;
}

int32_t ClassifyCalendarDay(int32_t day, int32_t year, int32_t month, int32_t weekday) {
    int32_t dayClass = kWorkingDay;
    const int32_t week = (day - 1) / 7; // 1 for days 8..14, 2 for days 15..21
    switch (month) {
    case 1:
        if (day == 1) return kNationalHoliday;
        if (day == 2 || day == 3)
            dayClass = kOtherDayOff;
        else if (week == 1 && weekday == kMonday)
            return kNationalHoliday;
        break;
    case 2:
        if (day == 11) return kNationalHoliday;
        break;
    case 3:
        if (day == GetVernalEquinoxDay(year)) return kNationalHoliday;
        break;
    case 4:
        if (day == 29) return kNationalHoliday;
        break;
    case 5:
        if (day == 3 || day == 5) return kNationalHoliday;
        if (day == 4) {
            if (weekday == kSunday) return kWorkingDay;
            if (weekday != kMonday) dayClass = kOtherDayOff;
        }
        break;
    case 7:
        if (week == 2) return weekday == kMonday ? kNationalHoliday : kWorkingDay;
        break;
    case 9: {
        const int32_t equinox = GetAutumnEquinoxDay(year);
        if (day == equinox) return kNationalHoliday;
        if (week == 2 && weekday == kMonday) return kNationalHoliday;
        if (weekday == kTuesday) return day == equinox - 1 ? kOtherDayOff : kWorkingDay;
        break;
    }
    case 10:
        if (week == 1) return weekday == kMonday ? kNationalHoliday : kWorkingDay;
        break;
    case 11:
        if (day == 3 || day == 23) return kNationalHoliday;
        break;
    case 12:
        if (day == 23) return kNationalHoliday;
        if (day >= 29 && day <= 31) dayClass = kOtherDayOff;
        break;
    default: break;
    }
    // A Monday after a national holiday on Sunday is a substitute holiday.
    // The day before a Monday is a Sunday, so it is classified as one.
    if (weekday == kMonday && day > 1 && IsHoliday(year, month, day - 1, kSunday) == kNationalHoliday)
        dayClass = kSubstituteHoliday;
    return dayClass;
}

namespace {

int32_t EquinoxDay(int32_t year, double early, double main, double late, int32_t fixedLate) {
    if (year <= 1949) return -1;
    if (year >= 2151) return fixedLate;
    const double span = double(year - 1980);
    double value;
    if (year <= 1979)
        value = early + 0.242194 * span - double((year - 1983) / 4);
    else if (year <= 2099)
        value = main + 0.242194 * span - double((year - 1980) / 4);
    else
        value = late + 0.242194 * span - double((year - 1980) / 4);
    return int32_t(value);
}

} // namespace

int32_t GetVernalEquinoxDay(int32_t year) { return EquinoxDay(year, 20.8357, 20.8431, 21.851, 21); }

int32_t GetAutumnEquinoxDay(int32_t year) { return EquinoxDay(year, 23.2588, 23.2488, 24.2488, 23); }

int32_t IsDayOff(int32_t weekday, int32_t year, int32_t month, int32_t day) {
    if (weekday == 0 || weekday == 6) return 1;
    return IsHoliday(year, month, day, weekday) != 0 ? 1 : 0;
}

void BuildCalendarMonthGrid(int32_t month, int32_t year, CalendarMonthGrid& grid) {
    const int32_t first = WeekdayOfDayCount(DaysSince2000(1, year, month));
    int32_t length = GetDaysInMonth(month, year);
    if (length <= 0) length = 31;
    // December has 31 days in every year, so January's previous month needs
    // no previous year (which a stored year at the int32 limit would not have).
    const int32_t previous = month == 1 ? GetDaysInMonth(12, year) : GetDaysInMonth(month - 1, year);
    int32_t next;
    if (first > 0) {
        for (int32_t i = 0; i < first; ++i) grid[i] = previous - first + 1 + i;
        for (int32_t i = first; i < 7; ++i) grid[i] = i - first + 1;
        next = 8 - first;
    } else {
        for (int32_t i = 0; i < 7; ++i) grid[i] = i + 1;
        next = 8;
    }
    for (int i = 7; i < 28; ++i) grid[i] = next++;
    // The last two weeks run past the end of the month into the next one.
    for (int i = 28; i < kMonthGridCells; ++i) {
        if (next > length) next = 1;
        grid[i] = next++;
    }
}
