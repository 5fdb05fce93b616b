// The calendar: day counts and weekdays, month lengths with the plain
// four-year cycle, game time to date, the day classes of the built-in
// holiday rules and of a language's holiday table, and the month grid.
#include <gtest/gtest.h>

#include "core/SingletonTable.h"
#include "sim/Calendar.h"

#include <vector>

namespace {

// The fields stand in the argument order of DaysSince2000: day, year, month. Weekdays run from 0
// for Sunday to 6 for Saturday.
struct DayCountCase {
    int day, year, month;
    int64_t days;
    int weekday;
};

// Day 0 is 1 January 2000. Up to 1 January 2005 there are two leap years, 2000 and 2004, so 5 ×
// 365 + 2 = 1,827. Up to 2101 there are 26, with 2100 among them: 101 × 365 + 26 = 36,891, one day
// more than the Gregorian calendar gives.
TEST(CalendarDays, DayCountsAndWeekdays) {
    const DayCountCase cases[] = {
        {1, 2000, 1, 0, 6},      // the origin is a Saturday
        {1, 2005, 1, 1'827, 6},  // the start-up default, a Saturday
        {0, 2005, 1, 1'827, 6},  // day 0 counts as the 1st
        {1, 2001, 1, 366, 1},    // 2000 has 366 days
        {1, 2000, 3, 60, 3},     // 29 February 2000 exists
        {1, 2005, 4, 1'917, 5},  // Friday 1 April 2005
        {1, 2101, 1, 36'891, 0}, // 2100 counts as a leap year
        {5, 1999, 3, 4, 3},      // before 2000 only the day part counts
    };
    for (const DayCountCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DaysSince2000(c.day, c.year, c.month), c.days);
        // The weekday is asked of the expected count, not of the count just computed, so an error
        // in one function does not show up as a failure of the other.
        EXPECT_EQ(WeekdayOfDayCount(c.days), c.weekday);
    }
}

// 2100 has a 29 February here, unlike in the Gregorian calendar; this must agree with the day
// counts above. Month numbers outside 1 to 12 give 0 days.
TEST(CalendarDays, MonthLengthsFollowThePlainFourYearCycle) {
    struct Case {
        int month, year, days;
    };
    const Case cases[] = {
        {2, 2004, 29},
        {2, 2008, 29},
        {2, 2100, 29},
        {2, 2000, 29},
        {2, 2001, 28},
        {2, 2005, 28},
        {2, 2101, 28},
        {1, 2005, 31},
        {4, 2005, 30},
        {12, 2005, 31},
        {0, 2005, 0},
        {13, 2005, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDaysInMonth(c.month, c.year), c.days) << c.year << "-" << c.month;
}

class GameTimeToDateTest : public ::testing::Test {
protected:
    // GameCalendar is global, so a base month left behind would shift the dates of later tests.
    // Each test sets its own base.
    void TearDown() override { GameCalendar = GameCalendarRecord{}; }
};

// Time 0 is the 1st of the base month, and part days are cut off: 29 days less 1 ms is still 29
// April. Negative times are held at the origin. The 29 April row needs the built-in holiday rules
// to be in force.
TEST_F(GameTimeToDateTest, DatesCountFromTheBaseMonth) {
    GameCalendar.baseYear = 2005;
    GameCalendar.baseMonth = 4;
    struct Case {
        int64_t time;
        int year, month, day, weekday, dayOff;
    };
    const Case cases[] = {
        {0, 2005, 4, 1, 5, 0},                                                            // Friday
        {365 * kMsPerDay, 2006, 4, 1, 6, 1},                                              // a Saturday
        {28 * kMsPerDay + kMsPerDay - 1, 2005, 4, 29, 5, 1},                              // the last ms of a holiday
        {kMsPerDay * (30 + 31 + 30 + 31 + 31), 2005, 9, 1, 4, 0}, {-5, 2005, 4, 1, 5, 0}, // never before the origin
    };
    for (const Case& c : cases) {
        // Values that no valid date has, so an output left unwritten fails the comparison. They
        // are set afresh for each case.
        int32_t year = 0, month = 0, day = 0, weekday = -1;
        // The result is a plain 0 or 1, not the day class: 29 April has class 5 but gives 1 here.
        EXPECT_EQ(GameTimeToDate(c.time, year, month, day, weekday), c.dayOff) << c.time;
        EXPECT_EQ(year, c.year) << c.time;
        EXPECT_EQ(month, c.month) << c.time;
        EXPECT_EQ(day, c.day) << c.time;
        EXPECT_EQ(weekday, c.weekday) << c.time;
    }
}

// With the base at January 2000, a count from DaysSince2000 times kMsPerDay is a game time, so
// these dates make a round trip through both functions.
TEST_F(GameTimeToDateTest, LeapDaysOfTheCycle) {
    GameCalendar.baseYear = 2000;
    GameCalendar.baseMonth = 1;
    const int64_t days2100 = DaysSince2000(29, 2100, 2);
    int32_t year = 0, month = 0, day = 0, weekday = 0;
    GameTimeToDate(days2100 * kMsPerDay, year, month, day, weekday);
    EXPECT_EQ(year, 2100);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    // The last day of the last year of a cycle, and the first of the next.
    GameTimeToDate(DaysSince2000(31, 2003, 12) * kMsPerDay, year, month, day, weekday);
    EXPECT_EQ(year, 2003);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);
    GameTimeToDate(DaysSince2000(1, 2004, 1) * kMsPerDay, year, month, day, weekday);
    EXPECT_EQ(year, 2004);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
}

// -1 stands for no equinox date and can never equal a day of the month.
TEST(CalendarEquinoxes, DaysOfMarchAndSeptember) {
    struct Case {
        int year, vernal, autumn;
    };
    const Case cases[] = {
        {1949, -1, -1},
        {2005, 20, 23},
        {2009, 20, 23},
        {2151, 21, 23},
        {3000, 21, 23},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetVernalEquinoxDay(c.year), c.vernal) << c.year;
        EXPECT_EQ(GetAutumnEquinoxDay(c.year), c.autumn) << c.year;
    }
}

// Among the built-in cases, 5 is a holiday itself, 4 the Monday after a holiday that fell on a
// Sunday, 3 another day off around holidays, and 0 an ordinary day. The text is printed when a
// case fails.
struct DayClassCase {
    int year, month, day;
    int expected;
    const char* what;
};

class DayClassTest : public ::testing::Test {
protected:
    // Both globals choose the rules: language 0 or a null table means the built-in ones. Resetting
    // them keeps later tests on those rules.
    void TearDown() override {
        SingletonTable.currentLanguage = 0;
        HolidayTable = nullptr;
    }
    // The tables a test points the calendar at live as long as the test, so
    // the global pointer never outlives what it points at.
    HolidayTableData table{};
    HolidayTableData other{};
    // IsHoliday takes the weekday from its caller; deriving it from the date keeps a case from
    // pairing a date with the wrong weekday.
    static int Classify(int year, int month, int day) {
        const int weekday = WeekdayOfDayCount(DaysSince2000(day, year, month));
        return IsHoliday(year, month, day, weekday);
    }
};

// A Sunday gets no class for being a Sunday: 4 May 2008 gives 0. In September 2009 the third
// Monday is the 21st and the equinox the 23rd, so the 22nd between them gets 3; in 2005 they fall
// on the 19th and 23rd.
TEST_F(DayClassTest, BuiltInRules) {
    const DayClassCase cases[] = {
        {2005, 1, 1, 5, "New Year's Day"},
        {2007, 1, 2, 3, "2 January on a Tuesday"},
        {2006, 1, 2, 4, "Monday 2 January after a Sunday 1 January"},
        {2005, 1, 3, 3, "3 January"},
        {2005, 1, 10, 5, "second Monday of January"},
        {2005, 1, 11, 0, "Tuesday of that week"},
        {2005, 2, 11, 5, "11 February"},
        {2005, 3, 20, 5, "vernal equinox (a Sunday)"},
        {2005, 3, 21, 4, "Monday after the Sunday equinox"},
        {2005, 4, 29, 5, "29 April"},
        {2007, 4, 30, 4, "Monday after a Sunday 29 April"},
        {2005, 5, 3, 5, "3 May"},
        {2005, 5, 4, 3, "4 May on a Wednesday"},
        {2009, 5, 4, 4, "4 May on a Monday"},
        {2008, 5, 4, 0, "4 May on a Sunday"},
        {2013, 5, 6, 4, "Monday after a Sunday 5 May"},
        {2005, 5, 5, 5, "5 May"},
        {2005, 6, 15, 0, "June has no date"},
        {2005, 7, 18, 5, "third Monday of July"},
        {2005, 7, 19, 0, "Tuesday of that week"},
        {2005, 8, 15, 0, "August has no date"},
        {2005, 9, 19, 5, "third Monday of September"},
        {2005, 9, 23, 5, "autumnal equinox"},
        {2009, 9, 21, 5, "Monday of the third week, 2009"},
        {2009, 9, 22, 3, "Tuesday before the equinox"},
        {2009, 9, 23, 5, "autumnal equinox 2009"},
        {2009, 9, 24, 0, "after the equinox"},
        {2005, 10, 10, 5, "second Monday of October"},
        {2005, 10, 9, 0, "Sunday of that week"},
        {2005, 10, 11, 0, "Tuesday of that week"},
        {2005, 11, 3, 5, "3 November"},
        {2005, 11, 23, 5, "23 November"},
        {2008, 11, 24, 4, "Monday after a Sunday 23 November"},
        {2005, 12, 23, 5, "23 December"},
        {2005, 12, 28, 0, "28 December"},
        {2005, 12, 29, 3, "29 December"},
        {2005, 12, 31, 3, "31 December"},
    };
    for (const DayClassCase& c : cases) EXPECT_EQ(Classify(c.year, c.month, c.day), c.expected) << c.what;
}

// June has no built-in holiday, so the weekday passed first decides the first three cases. The
// last is a Wednesday, off through class 3 alone.
TEST_F(DayClassTest, DaysOffIncludeWeekends) {
    EXPECT_EQ(IsDayOff(6, 2005, 6, 11), 1);
    EXPECT_EQ(IsDayOff(0, 2005, 6, 12), 1);
    EXPECT_EQ(IsDayOff(1, 2005, 6, 13), 0);
    EXPECT_EQ(IsDayOff(3, 2005, 5, 4), 1);
}

TEST_F(DayClassTest, OtherLanguagesUseTheirTable) {
    // The fields are the used flag, month, day and class.
    table[0] = HolidayEntry{1, 7, 4, 5};
    table[1] = HolidayEntry{1, 12, 26, 3};
    table[2] = HolidayEntry{1, 12, 26, 5}; // a later duplicate is never reached
    SingletonTable.currentLanguage = 1;
    HolidayTable = &table;
    EXPECT_EQ(Classify(2005, 7, 4), 5);
    EXPECT_EQ(Classify(2005, 12, 26), 3);
    EXPECT_EQ(Classify(2005, 1, 1), 0) << "the built-in rules do not apply";
    EXPECT_EQ(IsDayOff(6, 2005, 6, 11), 1) << "Saturdays stay days off";

    HolidayTable = &other; // every entry unused
    // A table without entries means no holidays at all, even on 1 January; only a null pointer
    // brings the built-in rules back.
    for (int day = 1; day <= 31; ++day) EXPECT_EQ(Classify(2005, 1, day), 0) << day;
}

TEST_F(DayClassTest, TheTableEndsAtTheFirstUnusedEntryOrAfterTwentyFour) {
    table[0] = HolidayEntry{1, 1, 1, 5};
    table[1] = HolidayEntry{0, 0, 0, 0};
    table[2] = HolidayEntry{1, 2, 2, 5}; // after the end
    SingletonTable.currentLanguage = 2;
    HolidayTable = &table;
    EXPECT_EQ(Classify(2005, 1, 1), 5);
    EXPECT_EQ(Classify(2005, 2, 2), 0);

    // No entry is unused here, so only the limit of 24 ends the search. 4 April sits in the last
    // slot and must still be found; 5 April matches nothing and must stop there.
    for (HolidayEntry& e : other) e = HolidayEntry{1, 3, 3, 5};
    other[23] = HolidayEntry{1, 4, 4, 3};
    HolidayTable = &other;
    EXPECT_EQ(Classify(2005, 4, 4), 3);
    EXPECT_EQ(Classify(2005, 4, 5), 0);
}

TEST_F(DayClassTest, WithoutATableTheBuiltInRulesDecide) {
    SingletonTable.currentLanguage = 3;
    HolidayTable = nullptr;
    EXPECT_EQ(Classify(2005, 1, 1), 5);
}

// Each entry takes four bytes in the order used, month, day, class. The remaining bytes are zero,
// so the third entry reads as unused.
TEST(CalendarHolidayTable, ParsesTheLanguageFilesBytes) {
    std::vector<uint8_t> bytes(kHolidayTableBytes, 0);
    const uint8_t first[] = {1, 12, 25, 5, 1, 1, 1, 0xFF};
    std::copy(std::begin(first), std::end(first), bytes.begin());
    HolidayTableData table{};
    ASSERT_EQ(ParseHolidayTable(bytes, table), 1);
    EXPECT_EQ(table[0].used, 1);
    EXPECT_EQ(table[0].month, 12);
    EXPECT_EQ(table[0].day, 25);
    EXPECT_EQ(table[0].dayClass, 5);
    EXPECT_EQ(table[1].dayClass, -1) << "the class byte is signed";
    EXPECT_EQ(table[2].used, 0);

    HolidayTableData untouched{};
    // Marker values: a block one byte short must be refused before anything is written, or the day
    // would become 25.
    untouched[0] = HolidayEntry{1, 2, 3, 4};
    bytes.pop_back();
    EXPECT_EQ(ParseHolidayTable(bytes, untouched), 0);
    EXPECT_EQ(untouched[0].day, 3);
}

// The same grid is filled three times, so each build must write all 42 cells or days of the month
// before would remain.
TEST(CalendarMonthGridTest, WeeksFromSundayWithTheNeighbouringMonths) {
    CalendarMonthGrid grid{};
    // February 2009 starts on a Sunday and has 28 days.
    BuildCalendarMonthGrid(2, 2009, grid);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(grid[i], i + 1) << i;
    // The next month starts right after the 28th: cell 28 holds 1.
    for (int i = 28; i < kMonthGridCells; ++i) EXPECT_EQ(grid[i], i - 27) << i;

    // January 2005 starts on a Saturday: six days of December 2004 first.
    BuildCalendarMonthGrid(1, 2005, grid);
    // The leading days come from December of the year before, 26 to 31. Six of them and 31 days of
    // January leave five cells for February.
    const CalendarMonthGrid expected = {26, 27, 28, 29, 30, 31, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 1, 2, 3, 4, 5};
    EXPECT_EQ(grid, expected);

    // March 2004 follows a leap February and starts on a Monday.
    BuildCalendarMonthGrid(3, 2004, grid);
    // A Monday start leaves one leading cell, which takes the last day of February and so shows
    // the leap year. March fills cells 1 to 31, and April begins at 32.
    EXPECT_EQ(grid[0], 29);
    EXPECT_EQ(grid[1], 1);
    EXPECT_EQ(grid[31], 31);
    EXPECT_EQ(grid[32], 1);
}

} // namespace
