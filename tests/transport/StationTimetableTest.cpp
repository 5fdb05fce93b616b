// The station timetables: where a minute lies in a departure bitmap, the
// line mapping of the per-line option, the fresh record, the clamped minute
// ranges, the editor's reading of a bitmap and the weekday reset.
#include <gtest/gtest.h>

#include "transport/StationTimetable.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Checks the station timetables by writing through the static helpers of CStationTimetable and
// comparing with the raw bitmaps, flag words and masks of a record. The fixture builds a full set
// of timetables before each test and hands out record 0, which arrives with fresh defaults and not
// empty, so tests that need exact minutes clear a bitmap first. TimetableOptions is a global that
// decides which line index a line number reaches, both when a record is initialised and when it is
// accessed. Tests may switch it midway, and the teardown puts it back.
class TimetableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The array has to exist before InitAll and Record can use it. A failed ASSERT here also
        // keeps the test body from running with a null record_.
        ASSERT_EQ(timetables_.ConstructArray(), 1);
        timetables_.InitAll();
        record_ = timetables_.Record(0);
        ASSERT_NE(record_, nullptr);
    }
    // The option outlives the fixture, so a test that leaves it at 0 would change the line mapping
    // for the tests after it.
    void TearDown() override { TimetableOptions = 1; }

    // A bitmap with exactly the listed minutes, on line index 0 of train t.
    void SetOnly(int train, std::initializer_list<int> minutes) {
        // A fresh record already departs at 00:00, so without this clear minute 0 would be set in
        // every list.
        CStationTimetable::ClearDepartures(0, 0, 1, *record_, train, kMinutesPerDay);
        for (int m : minutes) CStationTimetable::SetDepartures(m / 60, m % 60, 1, *record_, train, 1);
    }

    CStationTimetable timetables_;
    // Points into the storage held by timetables_, so it is not freed here.
    StationTimetableRecord* record_ = nullptr;
};

TEST_F(TimetableTest, MinutesLieMostSignificantBitFirst) {
    struct Case {
        int minute;
        std::size_t byte;
        std::uint8_t bit;
    };
    // Byte is minute / 8 and the bit is 0x80 shifted right by minute % 8. For 510 (08:30) that is
    // byte 63, remainder 6, hence 0x02; 1439 is the last bit of byte 179.
    for (const Case& c : {Case{0, 0, 0x80}, Case{7, 0, 0x01}, Case{1'439, 179, 0x01}, Case{510, 63, 0x02}}) {
        SCOPED_TRACE(c.minute);
        // Drops the 00:00 default and the bit of the case before, since every byte of the bitmap
        // is compared below.
        std::memset(record_->DepartureBitmaps[0][3], 0, kMinuteBitmapBytes);
        CStationTimetable::SetDepartures(c.minute / 60, c.minute % 60, 1, *record_, 3, 1);
        for (std::size_t b = 0; b < kMinuteBitmapBytes; ++b)
            EXPECT_EQ(record_->DepartureBitmaps[0][3][b], b == c.byte ? c.bit : 0) << "byte " << b;
        // IsDeparture takes line, minute, hour, while SetDepartures takes hour, minute, line. All
        // are plain ints, so a swapped call still compiles.
        EXPECT_EQ(CStationTimetable::IsDeparture(1, c.minute % 60, c.minute / 60, *record_, 3), 1);
    }
}

TEST_F(TimetableTest, LineMappingFollowsTheOption) {
    // One timetable for every line: line 3 writes line index 0.
    TimetableOptions = 1;
    SetOnly(5, {});
    CStationTimetable::SetDepartures(8, 30, 3, *record_, 5, 1);
    EXPECT_EQ(CStationTimetable::IsDeparture(1, 30, 8, *record_, 5), 1);
    EXPECT_EQ(record_->DepartureBitmaps[0][5][63], 0x02);

    // A timetable per line: line 3 is line index 2, which line 1 does not see.
    TimetableOptions = 0;
    CStationTimetable::ClearDepartures(0, 0, 3, *record_, 5, kMinutesPerDay);
    CStationTimetable::ClearDepartures(0, 0, 1, *record_, 5, kMinutesPerDay);
    CStationTimetable::SetDepartures(8, 30, 3, *record_, 5, 1);
    EXPECT_EQ(record_->DepartureBitmaps[2][5][63], 0x02);
    EXPECT_EQ(CStationTimetable::IsDeparture(1, 30, 8, *record_, 5), 0);
    EXPECT_EQ(CStationTimetable::IsDeparture(3, 30, 8, *record_, 5), 1);

    // Lines 0 and below always use index 0; the flag word follows the same
    // mapping.
    for (int line : {0, -4}) EXPECT_EQ(TimetableLineIndex(line), 0) << line;
    CStationTimetable::SetSlotFlag(0, 4, *record_, 7);
    EXPECT_EQ(record_->EntryFlags[7][3] & kEntryPass, kEntryPass);
    EXPECT_EQ(CStationTimetable::TestSlotFlag(0, 1, *record_, 7), 0);
}

TEST_F(TimetableTest, AFreshRecord) {
    for (int t = 0; t < kTimetableTrains; ++t) {
        for (int line = 1; line <= kTimetableLines; ++line) {
            SCOPED_TRACE(::testing::Message() << "train " << t << " line " << line);
            EXPECT_EQ(CStationTimetable::TestSlotFlag(9, line, *record_, t), 1);
            EXPECT_EQ(CStationTimetable::TestSlotFlag(2, line, *record_, t), 1);
            EXPECT_EQ(CStationTimetable::TestSlotFlag(3, line, *record_, t), 1);
            EXPECT_EQ(CStationTimetable::TestSlotFlag(0, line, *record_, t), 0);
            for (int day = 0; day < 7; ++day)
                EXPECT_EQ(CStationTimetable::TestSlotByteBits(line, *record_, t, std::uint8_t(1 << day)), 1);
            for (int month = 0; month < 12; ++month)
                EXPECT_EQ(CStationTimetable::TestSlotWordBits(line, *record_, t, std::uint16_t(1 << month)), 1);
            EXPECT_EQ(CStationTimetable::HasNoDepartures(line, *record_, t), 0);
            // 524 is 512 + 8 + 4, the bits 9, 3 and 2 tested above, so no other flag may be set.
            EXPECT_EQ(record_->EntryFlags[t][line - 1], 524);
        }
        // With one timetable for every line only line index 0 departs at 00:00.
        EXPECT_EQ(record_->DepartureBitmaps[0][t][0], 0x80);
        for (int p = 1; p < kTimetableLines; ++p) EXPECT_EQ(record_->DepartureBitmaps[p][t][0], 0) << p;
    }
    for (std::uint8_t b : record_->Reserved) ASSERT_EQ(b, 0);

    // Per-line timetables: every line departs at 00:00.
    TimetableOptions = 0;
    // The option is applied when the record is initialised: the one from SetUp has 00:00 on index
    // 0 only, so it must be made again.
    CStationTimetable::Init(*record_);
    for (int p = 0; p < kTimetableLines; ++p) EXPECT_EQ(record_->DepartureBitmaps[p][0][0], 0x80) << p;
}

// A minute range that reaches past the day changes only the day's minutes:
// the next entry's bitmap and the flag words behind the last stay.
TEST_F(TimetableTest, MinuteRangesStayWithinTheDay) {
    struct Case {
        const char* name;
        int hour, minute, count;
        int firstSet, lastSet; // -1: none
    };
    // The part outside the day is cut off, not moved: 23:50 is minute 1430 and 100 minutes would
    // end at 1529, so 1430 to 1439 remain. Ten minutes before midnight with a count of 15 covers
    // -10 to 4, so 0 to 4 remain.
    const Case cases[] = {
        {"PastMidnight", 23, 50, 100, 1'430, 1'439},
        {"FromBeforeMidnight", 0, -10, 15, 0, 4},
        {"WholeDayAndMore", 0, 0, 5'000, 0, 1'439},
        {"NoMinutes", 5, 0, 0, -1, -1},
        {"NegativeCount", 5, 0, -3, -1, -1},
    };
    // The last train's bitmap on index 0 is followed in memory by the first one of index 1, so a
    // write past the day would show up in the comparison of DepartureBitmaps[1].
    const int train = kTimetableTrains - 1;
    const int line = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timetables_.InitAll();
        const StationTimetableRecord before = *record_;
        CStationTimetable::ClearDepartures(0, 0, line, *record_, train, kMinutesPerDay);
        CStationTimetable::SetDepartures(c.hour, c.minute, line, *record_, train, c.count);
        for (int m = 0; m < kMinutesPerDay; ++m) {
            const int expected = c.firstSet >= 0 && m >= c.firstSet && m <= c.lastSet ? 1 : 0;
            ASSERT_EQ(CStationTimetable::IsDeparture(line, m % 60, m / 60, *record_, train), expected) << m;
        }
        // Everything but that bitmap is as before.
        EXPECT_EQ(std::memcmp(record_->EntryFlags, before.EntryFlags, sizeof before.EntryFlags), 0);
        EXPECT_EQ(
            std::memcmp(record_->DepartureBitmaps[1], before.DepartureBitmaps[1], sizeof before.DepartureBitmaps[1]),
            0);
        // The same range must be clipped the same way when clearing, so that it removes just what
        // was set and leaves the bitmap empty.
        CStationTimetable::ClearDepartures(c.hour, c.minute, line, *record_, train, c.count);
        EXPECT_EQ(CStationTimetable::HasNoDepartures(line, *record_, train), 1);
        EXPECT_EQ(std::memcmp(record_->EntryFlags, before.EntryFlags, sizeof before.EntryFlags), 0);
    }
}

TEST_F(TimetableTest, AnalyseDepartureMinutesReadsThePattern) {
    struct Case {
        const char* name;
        std::vector<int> minutes;
        int result, first, interval, noPattern, irregular;
    };
    std::vector<int> hourly;
    for (int h = 6; h <= 23; ++h) hourly.push_back(h * 60);
    // The result is 1 in the rows where either flag is set, and interval stays 0 unless a repeat
    // is found. A repeat must run to the end of the day: 360 and 480 would need 600 next, so that
    // row is irregular.
    const Case cases[] = {
        {"HourlyFromSix", hourly, 0, 360, 60, 0, 0},
        {"SixOFiveAlone", {365}, 1, 365, 0, 1, 0},
        {"HalfHour", {360, 390}, 1, 360, 0, 0, 1},
        {"GapThenHour", {360, 480, 540}, 1, 360, 0, 0, 1},
        {"SixTenAlone", {370}, 0, 370, 0, 0, 0},
        {"None", {}, 1, 0, 0, 1, 1},
        {"PatternStopsEarly", {360, 480}, 1, 360, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStationTimetable::ClearDepartures(0, 0, 1, *record_, 2, kMinutesPerDay);
        for (int m : c.minutes) CStationTimetable::SetDepartures(m / 60, m % 60, 1, *record_, 2, 1);
        TimetableEditorEntry entry;
        entry.departureMode = kDepartureFromBitmap;
        // 7 is neither expected value, so a flag that the call leaves unwritten fails the row.
        entry.noPattern = entry.irregular = 7;
        EXPECT_EQ(AnalyseDepartureMinutes(0, 2, *record_, entry), c.result);
        EXPECT_EQ(entry.firstMinute, c.first);
        EXPECT_EQ(entry.interval, c.interval);
        EXPECT_EQ(entry.noPattern, c.noPattern);
        EXPECT_EQ(entry.irregular, c.irregular);
    }

    // Every four hours from 02:00 to the end of the day is a pattern.
    SetOnly(2, {120, 360, 600, 840, 1'080, 1'320});
    TimetableEditorEntry entry;
    entry.departureMode = kDepartureFromBitmap;
    EXPECT_EQ(AnalyseDepartureMinutes(0, 2, *record_, entry), 0);
    EXPECT_EQ(entry.interval, 240);

    // Another departure mode: only the flags are cleared.
    entry = TimetableEditorEntry{};
    entry.departureMode = 1;
    entry.noPattern = entry.irregular = 1;
    // The bitmap still holds the pattern from 02:00, so reading it in this mode would replace 99
    // with 120.
    entry.firstMinute = 99;
    EXPECT_EQ(AnalyseDepartureMinutes(0, 2, *record_, entry), 0);
    EXPECT_EQ(entry.noPattern, 0);
    EXPECT_EQ(entry.irregular, 0);
    EXPECT_EQ(entry.firstMinute, 99);
}

TEST_F(TimetableTest, ResetWeekdayMasksOnlyForDayTypeEntries) {
    TimetableOptions = 0;
    StationTimetableRecord& r = *timetables_.Record(42);
    r.WeekdayMask[4][0] = 0x05; // days off only: reset
    // Adds to the fresh flags, which hold neither day rule; the entries left alone below rely on
    // that.
    r.EntryFlags[4][0] |= kEntryDaysOff;
    r.WeekdayMask[4][1] = 0x06; // working days only: reset
    r.EntryFlags[4][1] |= kEntryWorkingDays;
    r.WeekdayMask[4][2] = 0x07; // neither: kept
    r.WeekdayMask[9][4] = 0x11; // neither: kept
    timetables_.ResetWeekdayMasks();
    EXPECT_EQ(r.WeekdayMask[4][0], kEveryWeekday);
    EXPECT_EQ(r.WeekdayMask[4][1], kEveryWeekday);
    EXPECT_EQ(r.WeekdayMask[4][2], 0x07);
    EXPECT_EQ(r.WeekdayMask[9][4], 0x11);

    // With one timetable for every line, line index 0's flags decide for
    // all five weekday masks of the train.
    TimetableOptions = 1;
    // Indexes 1 to 4 keep their fresh flags, so their masks can open only through index 0.
    r.EntryFlags[11][0] |= kEntryWorkingDays;
    for (int p = 0; p < kTimetableLines; ++p) r.WeekdayMask[11][p] = 0x01;
    timetables_.ResetWeekdayMasks();
    for (int p = 0; p < kTimetableLines; ++p) EXPECT_EQ(r.WeekdayMask[11][p], kEveryWeekday) << p;
}

TEST_F(TimetableTest, SectionRoundTripsAndRefusesOtherSizes) {
    StationTimetableRecord& r = *timetables_.Record(99);
    CStationTimetable::SetDepartures(12, 0, 1, r, 59, 30);
    // The last byte of the last record, and so of the whole section: 99 * 57,900 + 57,899 =
    // 5,789,999.
    r.Reserved[2'399] = 0xAB;
    std::vector<std::uint8_t> bytes(CStationTimetable::GetSectionSize());
    ASSERT_EQ(timetables_.WriteSection(bytes), 1);
    EXPECT_EQ(bytes.size(), 5'790'000u);
    EXPECT_EQ(bytes[99 * 57'900 + 55'500 + 2'399], 0xAB);

    CStationTimetable other;
    ASSERT_EQ(other.ConstructArray(), 1);
    other.InitAll();
    // The state before the refused read. Comparing with it afterwards shows that a section one
    // byte short changes nothing, not even the records it holds in full.
    std::vector<std::uint8_t> fresh(bytes.size());
    ASSERT_EQ(other.WriteSection(fresh), 1);
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(other.ReadSection(shorter), 0);
    std::vector<std::uint8_t> after(bytes.size());
    ASSERT_EQ(other.WriteSection(after), 1);
    EXPECT_EQ(after, fresh);

    ASSERT_EQ(other.ReadSection(bytes), 1);
    ASSERT_EQ(other.WriteSection(after), 1);
    EXPECT_EQ(after, bytes);
}

} // namespace
