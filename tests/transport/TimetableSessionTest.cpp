// The station timetables across a saved game: an entry that runs only on
// days off or only on working days departs on every day of its kind once
// the game is loaded (its weekday mask opens to every day before the trains
// run); an entry without a day rule keeps its own weekdays.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "transport/StationTimetable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>

KV_THREADED_SUITE(TimetableSession);

namespace {

using TimetableSession = kvtest::ShippedNewGameFixture;

constexpr std::uint8_t kMondayOnly = 0x01;
constexpr std::uint8_t kTuesdayBit = 0x02;

TEST_F(TimetableSession, ADayRuleEntryRunsOnEveryDayOfItsKindAfterLoading) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    CStationTimetable& timetables = *SingletonTable.stationTimetable;
    StationTimetableRecord& record = *timetables.Record(3);
    record.EntryFlags[0][0] = kEntryWorkingDays; // working days, but Monday only
    record.WeekdayMask[0][0] = kMondayOnly;
    record.EntryFlags[1][0] = 0; // no day rule, Monday only
    record.WeekdayMask[1][0] = kMondayOnly;
    record.EntryFlags[2][0] = kEntryDaysOff; // days off, Monday only
    record.WeekdayMask[2][0] = kMondayOnly;
    const std::string saved = tmp_.File("User/Data/masks.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;

    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    const StationTimetableRecord& loaded = *SingletonTable.stationTimetable->Record(3);
    EXPECT_EQ(loaded.WeekdayMask[0][0], kEveryWeekday);
    EXPECT_NE(loaded.WeekdayMask[0][0] & kTuesdayBit, 0) << "a working Tuesday is a day of departure";
    EXPECT_EQ(loaded.WeekdayMask[1][0], kMondayOnly);
    EXPECT_EQ(loaded.WeekdayMask[2][0], kEveryWeekday);
}

} // namespace
