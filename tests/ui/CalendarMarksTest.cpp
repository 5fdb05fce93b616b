// The calendar's marked days: at most 20, the lowest free entry reused, a
// mark per date and year, the refusal notice, the stored form in the
// clock's block, and the daily step that removes today's mark.
#include "WindowLayerFixture.h"

#include "TestSupport.h"
#include "sim/CalendarMarks.h"
#include "sim/PeriodicProcessing.h"

namespace {

using kvtest::WindowLayerFixture;

class CalendarMarksTest : public WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        // Notices are switched on because the tests below check that they are queued.
        SetOption(OptionId::Notices, 1);
    }
    // Looks at the first slot alone, so a test calls ClearNotices before it checks for a further
    // notice.
    static bool NoticeQueued(NoticeId id) {
        const NoticeSlot& s = NoticeQueue.slots[0];
        return s.used == 1 && s.group == int(id.group) && s.index == id.index;
    }
};

TEST_F(CalendarMarksTest, TwentyMarksFillTheListAndTheNextIsRefused) {
    for (int day = 1; day <= kCalendarMarkCount; ++day) ASSERT_EQ(AddCalendarMark(2010, 3, day, 0), 1) << day;
    // A copy of the whole list, to show that the refused call changes no entry.
    const auto before = CalendarMarkList;
    EXPECT_EQ(AddCalendarMark(2010, 3, 21, 0), 0);
    EXPECT_EQ(CalendarMarkList, before);
    EXPECT_TRUE(NoticeQueued(notice::kCalendarMarkRefused));
    EXPECT_EQ(NoticeQueue.slots[0].value, 7000);

    ClearNotices();
    EXPECT_EQ(AddCalendarMark(2010, 3, 4, 0), 0) << "a date marked already";
    EXPECT_TRUE(NoticeQueued(notice::kCalendarMarkRefused));

    // 7 March was the seventh mark added and so sits in entry 6; the new mark must land there.
    EXPECT_EQ(RemoveCalendarMark(2010, 3, 7, 0), 1);
    EXPECT_EQ(AddCalendarMark(2011, 8, 30, 0), 1);
    EXPECT_EQ(FindCalendarMark(2011, 8, 30, 0), 6) << "the lowest free entry";
}

// The first toggle of a date adds its mark and the second removes it. Lookups give the entry's
// index or -1, and a date that differs in year, day or kind alone does not match.
TEST_F(CalendarMarksTest, YearMonthDayAndKindMakeAMark) {
    ToggleCalendarMark(2010, 5, 5, 0);
    ToggleCalendarMark(2011, 5, 5, 0);
    EXPECT_EQ(FindCalendarMark(2010, 5, 5, 0), 0);
    EXPECT_EQ(FindCalendarMark(2011, 5, 5, 0), 1);
    EXPECT_EQ(FindCalendarMark(2010, 5, 5, 1), -1);
    EXPECT_EQ(FindCalendarMark(2010, 5, 6, 0), -1);
    ToggleCalendarMark(2011, 5, 5, 0);
    EXPECT_EQ(FindCalendarMark(2011, 5, 5, 0), -1);
    EXPECT_EQ(RemoveCalendarMark(2011, 5, 5, 0), 0);
}

TEST_F(CalendarMarksTest, TheListKeepsItsStoredForm) {
    SetCalendarMark(2, 1, 0x01020304, 12, 31, 0);
    // An entry takes 12 bytes, so entry 2 starts at byte 24. The used flag and the year are four
    // bytes each, lowest byte first (0x01020304 is stored as 4, 3, 2, 1), followed by the month
    // and the day in one byte each.
    const std::uint8_t expected[12] = {1, 0, 0, 0, 4, 3, 2, 1, 12, 31, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(CalendarMarkList[std::size_t(24 + i)], expected[i]) << i;
    EXPECT_EQ(GetCalendarMark(2), (CalendarMark{1, 0x01020304, 12, 31, 0}));

    const std::vector<uint8_t> file = WriteCalendarMarks();
    ASSERT_EQ(file.size(), kCalendarMarkFileSize);
    ClearCalendarMarks();
    EXPECT_EQ(ReadCalendarMarks(std::span(file).first(file.size() - 1)), 0) << "a short file";
    std::vector<uint8_t> otherVersion = file;
    // The first byte must match for the file to be accepted. Both refused reads leave the cleared
    // list as it was, which the check of entry 2 shows.
    otherVersion[0] = 2;
    EXPECT_EQ(ReadCalendarMarks(otherVersion), 0);
    EXPECT_EQ(GetCalendarMark(2).used, 0);
    EXPECT_EQ(ReadCalendarMarks(file), 1);
    EXPECT_EQ(GetCalendarMark(2).year, 0x01020304u);

    kvtest::TempFolder tmp{"calmarks"};
    const std::string path = tmp.File("marks.dat");
    ASSERT_EQ(SaveCalendarMarks(path), 1);
    ClearCalendarMarks();
    ASSERT_EQ(LoadCalendarMarks(path), 1);
    EXPECT_EQ(GetCalendarMark(2).day, 31);
    EXPECT_EQ(LoadCalendarMarks(tmp.File("none.dat")), 0);
}

TEST_F(CalendarMarksTest, TheDailyStepRemovesTodaysMarkOnce) {
    GameCalendar.year = 2012;
    GameCalendar.month = 6;
    GameCalendar.day = 14;
    ASSERT_EQ(AddCalendarMark(2012, 6, 14, 0), 1);
    // The same day in another year, in entry 1: the daily step must compare the year too.
    ASSERT_EQ(AddCalendarMark(2013, 6, 14, 0), 1);
    EXPECT_EQ(OnNewDay(), 1);
    EXPECT_EQ(FindCalendarMark(2012, 6, 14, 0), -1);
    EXPECT_EQ(FindCalendarMark(2013, 6, 14, 0), 1) << "another year's mark stays";
    EXPECT_TRUE(NoticeQueued(notice::kMarkedDay));
    EXPECT_EQ(NoticeQueue.slots[0].value, 0);
    // With the queue emptied, an unused first slot proves that the second call raised no notice of
    // its own.
    ClearNotices();
    EXPECT_EQ(OnNewDay(), 0);
    EXPECT_EQ(NoticeQueue.slots[0].used, 0);
}

} // namespace
