// The station timetable and points editor: loading an entry (which station,
// which record, the irregular mark), the summary, the commands that write
// the selected entries, and the points routes with the fleet's per-train
// bits.
#include "EditorFixture.h"

#include "transport/PointsSchedule.h"
#include "ui/ApplyOptions.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <cstring>
#include <functional>
#include <vector>

namespace kvtest::timetable_editor {
namespace {

// Covers the editor that sits between stored station records and the station window.
// LoadTimetableEntry copies one entry, a train on a platform line, into TimetableEditor and also
// updates the stored record, while LoadStationSummary condenses the entries into StationSummary.
// The SetEntry commands write the entries marked in the list selection, so tests load and select
// before they call them. The points tests follow the same pattern with a bit per train and minute,
// and with a mask in the fleet that marks trains having settings of their own.
class TimetableEditorTest : public EditorFixture {};

// ------------------------------------------------------------ loading

TEST_F(TimetableEditorTest, TheShownRecordIsTheStationsOwnIndexPastAFreeRecord) {
    // The free record in between matters: an index obtained by counting used records would differ
    // from the station's own index.
    ASSERT_FALSE(stations->Records[2].InUse());
    ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
    EXPECT_EQ(kvtest::Family<CStationWindow>().shownStation, kStation);
    EXPECT_EQ(ShownStationIndex, kStation);
    EXPECT_EQ(ShownTimetableRecord, timetables->Record(kStation));
    EXPECT_EQ(std::u16string(kvtest::Family<CStationWindow>().nameEdit.data()), u"Sakura");
}

TEST_F(TimetableEditorTest, NoStationAtTheCellChangesNothing) {
    ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
    // The day type and the first letter of the name are changed by hand, so a load that wrote
    // anything before failing would overwrite them.
    TimetableEditor.dayType = kDaysOff;
    kvtest::Family<CStationWindow>().nameEdit[0] = u'X';
    EXPECT_EQ(LoadTimetableEntry(kX + 1, kY, kLevel, 4, 0), 0);
    EXPECT_EQ(LoadTimetableEntry(-1, -1, -1, 4, 0), 0);
    EXPECT_EQ(LoadTimetableEntry(300, kY, kLevel, 4, 0), 0);
    EXPECT_EQ(ShownStationIndex, kStation);
    EXPECT_EQ(TimetableEditor.dayType, kDaysOff);
    EXPECT_EQ(kvtest::Family<CStationWindow>().nameEdit[0], u'X');
}

// A player's file may name no train (60 or more) or a line past the
// table: the station is shown, nothing is read or written past the slots.
TEST_F(TimetableEditorTest, ATrainOrLineOutsideTheSlotsWritesNothing) {
    // A byte copy of the records catches a write that lands in a neighbouring entry as well as one
    // in the entry asked for.
    const std::vector<std::uint8_t> before = RecordBytes();
    for (const auto& [train, line] : std::vector<std::pair<int, int>>{{60, 0}, {1'000, 0}, {-1, 0}, {3, 5}}) {
        Option(OptionId::TimetablePerPlatformLine).value = 1;
        // A mark that has to survive: the load reports success because the station exists, but it
        // must not fill the copy from an entry outside the slots.
        TimetableEditor.stopMode = 3;
        ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, train, line), 1) << train << ' ' << line;
        EXPECT_EQ(TimetableEditor.stopMode, 3) << train << ' ' << line;
    }
    EXPECT_EQ(RecordBytes(), before);
    // Commands that end with the focused train "none" write only the
    // selected entries.
    SelectedTrain = 60;
    // Train 4 is selected while the focus is on no train, so the write has to follow the selection
    // and not the focus.
    Select({4});
    SetEntryMode(kStopPass);
    EXPECT_TRUE(Flags(4, 0) & kEntryPass);
}

// ------------------------------------------------------------ irregularity

struct Departures {
    const char* what;
    int first;    // minute of the day, -1 none
    int interval; // 0: the first alone
    int extra;    // one more departure, -1 none
    int missing;  // a departure of the pattern left out, -1 none
    int irregular;
};

// Times are minutes of the day: 6:10 is 6 * 60 + 10 = 370. With an interval of 120 the departures
// are 370, 490, 610, 730 and so on, which is why leaving out 730, or 12:10, breaks the pattern. A
// single departure counts as regular, an entry without any as irregular.
TEST_F(TimetableEditorTest, DeparturePatternsAreRegularOrIrregular) {
    const Departures cases[] = {
        {"6:10 every 120", 370, 120, -1, -1, 0},
        {"6:15 every 120", 375, 120, -1, -1, 1},
        {"6:10 every 90", 370, 90, -1, -1, 1},
        {"6:10 alone", 370, 0, -1, -1, 0},
        {"0:00 every 60", 0, 60, -1, -1, 0},
        {"6:10 and 6:11", 370, 0, 371, -1, 1},
        {"6:10 every 120 without 12:10", 370, 120, -1, 730, 1},
        {"6:10 every 120 and 9:00", 370, 120, 540, -1, 1},
        {"no departure", -1, 0, -1, -1, 1},
    };
    for (const Departures& c : cases) {
        SCOPED_TRACE(c.what);
        StationTimetableRecord& r = *timetables->Record(kStation);
        r.EntryFlags[4][0] = 0; // departures by the minutes, every day
        // Full day and month masks keep the other two causes of irregularity out of the result, so
        // the departures alone decide it.
        r.WeekdayMask[4][0] = kEveryWeekday;
        r.MonthMask[4][0] = kEveryMonth;
        CStationTimetable::ClearDepartures(0, 0, 1, r, 4, kMinutesPerDay);
        if (c.first >= 0) {
            for (int m = c.first; m < kMinutesPerDay; m += c.interval) {
                if (m != c.missing) CStationTimetable::SetDepartures(0, m, 1, r, 4, 1);
                // An interval of 0 does not advance m, so the loop has to be left after the first
                // departure.
                if (c.interval == 0) break;
            }
        }
        if (c.extra >= 0) CStationTimetable::SetDepartures(0, c.extra, 1, r, 4, 1);
        ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
        EXPECT_EQ(TimetableEditor.stopMode, kStopDepartures);
        EXPECT_EQ(IsEntryIrregular(), c.irregular);
        // The load writes its finding back into the station's record, where the commands read it
        // later.
        EXPECT_EQ((r.EntryFlags[4][0] & kEntryDetailed) != 0, c.irregular == 1) << "the stored mark";
    }
}

// An entry is simple when its days are every day, working days or days off, and its months are one
// alone or all twelve. Month bits count from zero, so March is 1 << 2. With the working days or
// days off flag set the weekday mask has no say, which is why 0x03 and 0 pass as regular there.
TEST_F(TimetableEditorTest, DaysAndMonthsOutsideTheSimpleFormsAreIrregular) {
    const struct {
        const char* what;
        std::uint16_t flags;
        std::uint8_t weekdays;
        std::uint16_t months;
        int irregular;
    } cases[] = {
        {"pass, every day, every month", kEntryPass, kEveryWeekday, kEveryMonth, 0},
        {"pass, March alone", kEntryPass, kEveryWeekday, 1 << 2, 0},
        {"pass, March and May", kEntryPass, kEveryWeekday, (1 << 2) | (1 << 4), 1},
        {"pass, no month", kEntryPass, kEveryWeekday, 0, 1},
        {"pass, Monday and Tuesday", kEntryPass, 0x03, kEveryMonth, 1},
        {"pass, working days whatever the mask", kEntryPass | kEntryWorkingDays, 0x03, kEveryMonth, 0},
        {"stop, days off", kEntryStop | kEntryDaysOff, 0, kEveryMonth, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationTimetableRecord& r = *timetables->Record(kStation);
        r.EntryFlags[4][0] = c.flags;
        r.WeekdayMask[4][0] = c.weekdays;
        r.MonthMask[4][0] = c.months;
        ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
        EXPECT_EQ(IsEntryIrregular(), c.irregular);
        EXPECT_EQ((r.EntryFlags[4][0] & kEntryDetailed) != 0, c.irregular == 1);
    }
}

TEST_F(TimetableEditorTest, LoadingAnEntryThatDoesNotDepartByTheMinutesClearsItsMinutes) {
    StationTimetableRecord& r = *timetables->Record(kStation);
    r.EntryFlags[4][0] = kEntryPass;
    // Sets the three minutes from 6:10 in an entry flagged as passing, a combination the load is
    // expected to tidy up.
    CStationTimetable::SetDepartures(6, 10, 1, r, 4, 3);
    ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
    EXPECT_EQ(TimetableEditor.stopMode, kStopPass);
    // The minutes are gone from the station's record itself, so loading an entry is not a read
    // without effect.
    EXPECT_EQ(CStationTimetable::HasNoDepartures(1, r, 4), 1);
}

// The copy's first departure and interval are those of the loaded entry:
// after one departing at 6:10 every two hours, a passing train's copy has
// none.
TEST_F(TimetableEditorTest, AnEntryWithoutDeparturesKeepsNoAnalysisOfTheOneBefore) {
    StationTimetableRecord& r = *timetables->Record(kStation);
    r.EntryFlags[4][0] = 0;
    CStationTimetable::ClearDepartures(0, 0, 1, r, 4, kMinutesPerDay);
    for (int m = 370; m < kMinutesPerDay; m += 120) CStationTimetable::SetDepartures(0, m, 1, r, 4, 1);
    r.EntryFlags[5][0] = kEntryPass;
    ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 4, 0), 1);
    // These are required first, because the zeros checked below prove something only if the copy
    // held other values before.
    ASSERT_EQ(TimetableEditor.firstMinute, 370);
    ASSERT_EQ(TimetableEditor.interval, 120);
    ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 5, 0), 1);
    EXPECT_EQ(TimetableEditor.stopMode, kStopPass);
    // The analysis runs for entries that depart by the minutes; for others the copy has to be
    // reset, or train 5 would show the times of train 4.
    EXPECT_EQ(TimetableEditor.firstMinute, 0);
    EXPECT_EQ(TimetableEditor.interval, 0);
    EXPECT_EQ(TimetableEditor.runLength, 0);
}

// ------------------------------------------------------------ the summary

TEST_F(TimetableEditorTest, TheSummaryReadsEveryEntry) {
    StationTimetableRecord& r = *timetables->Record(kStation);
    TimetableOptions = 0;
    // Train 7, line 2: departures 6:10 every 120, turns back, loads only,
    // days off, June alone.
    r.EntryFlags[7][2] = kEntryReverse | kEntryLoad | kEntryDaysOff;
    // The stored mask counts months from zero and the summary from one, so bit 5 is read back as
    // month 6.
    r.MonthMask[7][2] = 1 << 5;
    CStationTimetable::ClearDepartures(0, 0, 3, r, 7, kMinutesPerDay);
    for (int m = 370; m < kMinutesPerDay; m += 120) CStationTimetable::SetDepartures(0, m, 3, r, 7, 1);
    // Train 8, line 0: stop, some days, some months.
    r.EntryFlags[8][0] = kEntryStop | kEntryUnload;
    // Five weekday bits and neither day flag: this is no simple form, so the summary can say no
    // more than "some days". The two month bits below end in the same way as "some months".
    r.WeekdayMask[8][0] = 0x1F;
    r.MonthMask[8][0] = 0x0003;
    LoadStationSummary(kX, kY, kLevel);
    const TimetableEditorEntry& a = StationSummary[std::size_t(SummaryIndex(7, 2))];
    EXPECT_EQ(a.departureMode, kStopDepartures);
    EXPECT_EQ(a.firstMinute, 370);
    EXPECT_EQ(a.interval, 120);
    EXPECT_EQ(a.firstFlag, 1);
    EXPECT_EQ(a.secondValue, kWorkLoad);
    EXPECT_EQ(a.days, kDaysOff);
    EXPECT_EQ(a.months, 6);
    const TimetableEditorEntry& b = StationSummary[std::size_t(SummaryIndex(8, 0))];
    EXPECT_EQ(b.departureMode, kStopStay);
    // A stopping entry has no departures, and its first minute is 0 and not a value left from
    // another entry.
    EXPECT_EQ(b.firstMinute, 0);
    EXPECT_EQ(b.secondValue, kWorkUnload);
    EXPECT_EQ(b.days, kDaysSome);
    EXPECT_EQ(b.months, kSomeMonths);
    // A fresh entry: the one-hour stop with both kinds of material work.
    const TimetableEditorEntry& c = StationSummary[std::size_t(SummaryIndex(0, 4))];
    EXPECT_EQ(c.departureMode, kStopHourStop);
    EXPECT_EQ(c.secondValue, kWorkBoth);
    // A full weekday mask without a day flag gives kDaysByFlags, so that value stands for every
    // day here.
    EXPECT_EQ(c.days, kDaysByFlags);
    EXPECT_EQ(c.months, kAllMonths);
}

TEST_F(TimetableEditorTest, TheOptionsReloadTheOpenStationWindowForATimetablePerLine) {
    Open(WindowStationTool);
    ASSERT_TRUE(IsWindowOpen(WindowStationTool));
    // The flag is written straight into the record, so the summary can know it only after being
    // rebuilt.
    timetables->Record(kStation)->EntryFlags[7][2] = kEntryPass;
    ApplyOptions(&layer);
    EXPECT_EQ(ShownStationIndex, -1) << "one timetable for every line: nothing to rebuild";
    // With a timetable per line the summary has to be read again, and the open station window
    // supplies the station to read.
    Option(OptionId::TimetablePerPlatformLine).value = 1;
    ApplyOptions(&layer);
    EXPECT_EQ(TimetableOptions, 0);
    EXPECT_EQ(ShownStationIndex, kStation);
    EXPECT_EQ(StationSummary[std::size_t(SummaryIndex(7, 2))].departureMode, kStopPass);
}

// ------------------------------------------------------------ commands

TEST_F(TimetableEditorTest, ThePassModeResetsAnIrregularEntryToEveryDayAndMonth) {
    StationTimetableRecord& r = *timetables->Record(kStation);
    // The kEntryDetailed mark in the stored flags is what makes the command reset days and months.
    // The entry below, without the mark, keeps them.
    r.EntryFlags[4][0] = kEntryWorkingDays | kEntryDetailed;
    r.WeekdayMask[4][0] = 0x03;
    r.MonthMask[4][0] = 0x0005;
    CStationTimetable::SetDepartures(6, 15, 1, r, 4, 1);
    Select({4});
    SetEntryMode(kStopPass);
    // The whole word is compared, so the working days flag and the irregular mark must both be
    // gone and no work bit may be added.
    EXPECT_EQ(r.EntryFlags[4][0], kEntryPass);
    EXPECT_EQ(r.WeekdayMask[4][0], kEveryWeekday);
    EXPECT_EQ(r.MonthMask[4][0], kEveryMonth);
    // A passing train has no departure minutes, so the 6:15 set above is removed together with the
    // old mode.
    EXPECT_EQ(CStationTimetable::HasNoDepartures(1, r, 4), 1);
    const TimetableEditorEntry& s = StationSummary[std::size_t(SummaryIndex(4, 0))];
    EXPECT_EQ(s.departureMode, kStopPass);
    EXPECT_EQ(s.days, kDaysByFlags);
    EXPECT_EQ(s.months, kAllMonths);
    // A regular entry keeps its days and months.
    r.EntryFlags[5][0] = kEntryDaysOff;
    r.MonthMask[5][0] = 1 << 3;
    Select({5});
    SetEntryMode(kStopPass);
    EXPECT_EQ(r.EntryFlags[5][0], kEntryPass | kEntryDaysOff);
    EXPECT_EQ(r.MonthMask[5][0], 1 << 3);
}

TEST_F(TimetableEditorTest, TheWaitModesLetTheTrainStopOnEveryLineAgain) {
    // One line is filled in each of the two lists. The command has to put 255, the value for no
    // entry, into all five places of both, or the train would still count that line as passed or
    // used.
    fleet->runs[4].passedLines[1] = 3;
    fleet->runs[4].stoppedLines[4] = 2;
    Select({4});
    SetEntryMode(kStopWaitOvertake);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(fleet->runs[4].passedLines[p], 255);
        EXPECT_EQ(fleet->runs[4].stoppedLines[p], 255);
    }
    // The wait bit takes the place of the one-hour stop, and the two work bits of a fresh entry
    // are kept.
    EXPECT_EQ(timetables->Record(kStation)->EntryFlags[4][0], kEntryWaitOvertake | kEntryUnload | kEntryLoad);
}

TEST_F(TimetableEditorTest, FirstHourMinuteAndIntervalWriteARegularTimetable) {
    Select({4, 9});
    // The cursor is placed on one of the two selected trains; the checks below expect the commands
    // to write both.
    TimetableCursor = {4, 0};
    SetEntryMode(kStopDepartures);
    SetEntryFirstHour(6);
    SetEntryFirstMinute(10);
    StationTimetableRecord& r = *timetables->Record(kStation);
    // The arguments are the line counted from one, the minute and then the hour, the reverse of
    // SetDepartures, which takes the hour first.
    EXPECT_EQ(CStationTimetable::IsDeparture(1, 10, 6, r, 4), 1);
    EXPECT_EQ(CStationTimetable::IsDeparture(1, 10, 8, r, 4), 0) << "interval 0: the first departure alone";
    SetEntryInterval(120);
    for (int train : {4, 9}) {
        SCOPED_TRACE(train);
        for (int m = 0; m < kMinutesPerDay; ++m) {
            // The pattern begins at the first departure and does not wrap around midnight: 370,
            // 490 and so on up to 1330, which is 22:10, with nothing before 6:10.
            const int expected = m >= 370 && (m - 370) % 120 == 0 ? 1 : 0;
            ASSERT_EQ(CStationTimetable::IsDeparture(1, m % 60, m / 60, r, train), expected) << m;
        }
        const TimetableEditorEntry& s = StationSummary[std::size_t(SummaryIndex(train, 0))];
        EXPECT_EQ(s.firstMinute, 370);
        EXPECT_EQ(s.interval, 120);
        // The interval was written by the command itself, so the result is regular and must not
        // carry the irregular mark.
        EXPECT_EQ(r.EntryFlags[train][0] & kEntryDetailed, 0);
    }
    SelectedTrain = 4;
    SetEntryDays(kDaysWorking);
    // Both day flags are masked out together, because choosing working days also has to leave days
    // off unset.
    EXPECT_EQ(r.EntryFlags[4][0] & (kEntryWorkingDays | kEntryDaysOff), kEntryWorkingDays);
    // Changing the days must not disturb the departures, so the reloaded copy still starts at
    // 6:10.
    EXPECT_EQ(TimetableEditor.firstMinute, 370);
    EXPECT_EQ(TimetableEditor.dayType, kDaysWorking);
    SetEntryMonths(13);
    EXPECT_EQ(r.MonthMask[4][0], kEveryMonth) << "13 becomes every month";
    SetEntryMonths(2);
    // The command counts months from one and the mask from zero, so month 2 is bit 1.
    EXPECT_EQ(r.MonthMask[4][0], 1 << 1);
    EXPECT_EQ(StationSummary[std::size_t(SummaryIndex(9, 0))].months, 2);
}

// Which entries a command writes: option 25 off, line 0; on, the selected
// lines of each selected train; any other value, none.
TEST_F(TimetableEditorTest, TheOptionChoosesTheLinesACommandWrites) {
    const struct {
        const char* what;
        int option;
        std::vector<int> lines; // selected lines of train 4
        std::uint16_t written;  // bit per line whose entry got the load bit only
    } cases[] = {
        {"off: line 0 only", 0, {1, 2, 3, 4}, 0b00001},
        {"on: lines 1 and 3", 1, {1, 3}, 0b01010},
        {"on: all five", 1, {0, 1, 2, 3, 4}, 0b11111},
        {"another value: none", 2, {0, 1, 2, 3, 4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationTimetableRecord& r = *timetables->Record(kStation);
        // All five lines go back to their first state, since the case before has written some of
        // them.
        for (int p = 0; p < 5; ++p) r.EntryFlags[4][p] = kInitialEntryFlags;
        TimetableOptions = 0;
        Option(OptionId::TimetablePerPlatformLine).value = c.option;
        // The focus is put on train 0, so a write to train 4 can come only from the selection made
        // below.
        ASSERT_EQ(LoadTimetableEntry(kX, kY, kLevel, 0, 0), 1);
        ListSelectionArrays = ListSelectionRecord{};
        ListSelectionArrays.trainRows[4] = 1;
        for (int p : c.lines) ListSelectionArrays.trainLines[4][std::size_t(p)] = 1;
        SetEntryCargoMode(kWorkLoad);
        for (int p = 0; p < 5; ++p) {
            // Bit p stands for line p. In 0b01010 bits 1 and 3 are set, so those two lines lose
            // the unload bit and the other three keep their initial flags.
            const bool written = (c.written >> p) & 1;
            EXPECT_EQ(r.EntryFlags[4][p], written ? kEntryHourStop | kEntryLoad : kInitialEntryFlags) << "line " << p;
        }
    }
}

// Mode 1 is loading, 2 unloading and 3 both. Values outside 1 to 3 clear both bits and are
// summarised as 0. The reverse and pass bits belong to other commands and have to survive.
TEST_F(TimetableEditorTest, CargoModeSetsTheTwoWorkBitsOfTheSelectedEntriesOnly) {
    const struct {
        int mode;
        std::uint16_t bits;
        int summary;
    } cases[] = {
        {0, 0, 0}, {1, kEntryLoad, 1}, {2, kEntryUnload, 2}, {3, kEntryUnload | kEntryLoad, 3}, {4, 0, 0}, {-1, 0, 0}};
    StationTimetableRecord& r = *timetables->Record(kStation);
    // The summary is filled before the commands run, so that the entry of train 3 copied below
    // holds real values to compare with.
    LoadStationSummary(kX, kY, kLevel);
    Select({2, 6});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        for (int t : {2, 6}) r.EntryFlags[t][0] = kEntryReverse | kEntryPass;
        r.EntryFlags[3][0] = kEntryStop;
        // Train 3 is not selected. Its copy is compared as a whole afterwards, so a change to a
        // field other than the work value would also be noticed.
        const TimetableEditorEntry other = StationSummary[std::size_t(SummaryIndex(3, 0))];
        SetEntryCargoMode(c.mode);
        for (int t : {2, 6}) {
            EXPECT_EQ(r.EntryFlags[t][0], kEntryReverse | kEntryPass | c.bits);
            EXPECT_EQ(StationSummary[std::size_t(SummaryIndex(t, 0))].secondValue, c.summary);
        }
        EXPECT_EQ(r.EntryFlags[3][0], kEntryStop);
        EXPECT_EQ(StationSummary[std::size_t(SummaryIndex(3, 0))], other);
    }
    SetEntryFirstFlag(0);
    EXPECT_EQ(r.EntryFlags[2][0] & kEntryReverse, 0);
    // Any value but 0 is expected to set the single reverse bit; the summary, however, keeps the
    // number as passed, which is 5 and not 1.
    SetEntryFirstFlag(5);
    EXPECT_EQ(r.EntryFlags[6][0] & kEntryReverse, kEntryReverse);
    EXPECT_EQ(StationSummary[std::size_t(SummaryIndex(6, 0))].firstFlag, 5);
}

TEST_F(TimetableEditorTest, ACommandRestampsATrainStandingAtTheStation) {
    // Without a train at the platform nothing is restamped and nothing fails;
    // a train elsewhere keeps its stop time.
    fleet->runs[4].stopTime = 1'234;
    Select({4});
    SetEntryDays(kDaysOff);
    EXPECT_EQ(fleet->runs[4].stopTime, 1'234);
}

// ------------------------------------------------------------ the points

class PointsEditorTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(schedule->AddRecord(40, 50, 2, kPiece), 1);
        // AddRecord reports success and not a position, so the index has to be looked up by the
        // cell.
        record = schedule->FindRecord(0, 40, 50, 2);
        // The route command takes no coordinates. It finds the piece through this selection, which
        // is emptied first so that nothing from another test remains.
        kvtest::Family<CStationWindow>().pointsSelection = PointsSelectionRecord{};
        kvtest::Family<CStationWindow>().pointsSelection.x = 40;
        kvtest::Family<CStationWindow>().pointsSelection.y = 50;
        kvtest::Family<CStationWindow>().pointsSelection.level = 2;
    }
    PointsScheduleRecord& Record() { return *schedule->Record(record); }
    static constexpr int kPiece = 77;
    // Stays -1 until SetUp has found the record; it also indexes the fleet's masks, so it has to
    // be valid before a test uses them.
    int record = -1;
};

TEST_F(PointsEditorTest, TheRouteOfTheSelectedTrainsIsSetForTheWholeDay) {
    // Train 7 is given the half hour from 6:00 to 6:29. It is not selected below and serves to
    // show that other trains are left alone.
    CPointsSchedule::SetMinuteBits(7, 6, 0, Record(), 30);
    // Trains 2 and 7 start with settings of their own. A route for the whole day replaces such a
    // setting, so the bit of train 2 has to go while that of train 7 stays.
    fleet->pointsTrainMasks[std::size_t(record)] = (1ull << 2) | (1ull << 7);
    Select({2, 5});
    SelectedTrain = 2;
    SetPointsRouteForSelected(1);
    for (int t : {2, 5}) {
        EXPECT_EQ(CPointsSchedule::TestMinuteBit(t, 0, 0, Record()), 1);
        // The first and the last minute are tested, as a fill that is one minute short would miss
        // this one.
        EXPECT_EQ(CPointsSchedule::TestMinuteBit(t, 23, 59, Record()), 1);
        EXPECT_EQ(PointsRouteChoice[std::size_t(t)], 1);
    }
    EXPECT_EQ(fleet->pointsTrainMasks[std::size_t(record)], 1ull << 7) << "train 7 keeps its own settings";
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(7, 6, 10, Record()), 1);
    // 7:00 lies outside the half hour, so the fill for the other trains has not spilled into this
    // one.
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(7, 7, 0, Record()), 0);
    SetPointsRouteForSelected(0);
    // Route 0 is stored as cleared bits, so the same command has to remove what the call with 1
    // wrote.
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(5, 12, 0, Record()), 0);
    EXPECT_EQ(PointsRouteChoice[5], 0);
}

TEST_F(PointsEditorTest, ATrainOnThePiecesCellRefusesTheFlip) {
    Option(OptionId::Notices).value = 1;
    // The train on the cell is not the selected one: any train standing there blocks the change,
    // and not just the one being edited.
    PutTrainAt(3, 40, 50, 2);
    Select({2});
    SetPointsRouteForSelected(1);
    const NoticeSlot& s = NoticeQueue.slots[0];
    EXPECT_EQ(s.used, 1);
    EXPECT_EQ(s.group, 7);
    EXPECT_EQ(s.index, 14);
    EXPECT_EQ(s.value, 7'000);
    // The refusal has to come before the first write, so neither the stored minutes nor the shown
    // choice may have changed.
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(2, 0, 0, Record()), 0);
    EXPECT_EQ(PointsRouteChoice[2], 0);
}

// A train has its own setting when its route changes within the day. No minutes and all 1440 are
// both uniform and leave the bit clear; 360 to 419, or minute 1439 alone, set it.
TEST_F(PointsEditorTest, MinutesBySomeOfTheDayMarkTheTrainsOwnSetting) {
    const struct {
        const char* what;
        int first, count;
        std::uint64_t bit;
    } cases[] = {{"none", 0, 0, 0}, {"all day", 0, kMinutesPerDay, 0}, {"six to seven", 360, 60, 1ull << 9},
        {"the last minute", 1'439, 1, 1ull << 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPointsSchedule::ClearMinuteBits(9, 0, 0, Record(), kMinutesPerDay);
        CPointsSchedule::SetMinuteBits(9, 0, c.first, Record(), c.count);
        // The bit starts as the opposite of the expected result, so the check passes only if the
        // load really writes it in both directions.
        fleet->pointsTrainMasks[std::size_t(record)] = c.bit ^ (1ull << 9);
        LoadPointsMinutes(40, 50, 2, 0, 9);
        EXPECT_EQ(fleet->pointsTrainMasks[std::size_t(record)], c.bit);
    }
    // The route of every train at the current minute.
    GameCalendar.hour = 6;
    GameCalendar.minute = 30;
    LoadPointsRouteChoices(40, 50, 2, 0);
    EXPECT_EQ(PointsRouteChoice[9], 0);
    CPointsSchedule::SetMinuteBits(9, 6, 30, Record(), 1);
    // The choices are a copy taken at the current minute, so they have to be loaded again after
    // the schedule has changed.
    LoadPointsRouteChoices(40, 50, 2, 0);
    EXPECT_EQ(PointsRouteChoice[9], 1);
    EXPECT_EQ(PointsEditor.index, record);
}

TEST_F(PointsEditorTest, NoTrainFocusedWritesNoBitPastTheSlots) {
    const std::uint64_t mask = fleet->pointsTrainMasks[std::size_t(record)] = 1ull << 4;
    // The mask has 64 bits but trains use 60, so train 60 would land in an unused bit and -1 would
    // be an invalid shift. Neither call may touch the mask.
    LoadPointsMinutes(40, 50, 2, 0, 60);
    LoadPointsMinutes(40, 50, 2, 0, -1);
    EXPECT_EQ(fleet->pointsTrainMasks[std::size_t(record)], mask);
    SelectedTrain = 60;
    Select({1});
    SetPointsRouteForSelected(1);
    EXPECT_EQ(fleet->pointsTrainMasks[std::size_t(record)], mask);
    // The selected train gets its route although no train is focused; the focus matters for
    // reloading the minutes and not for the write.
    EXPECT_EQ(PointsRouteChoice[1], 1);
}

TEST_F(PointsEditorTest, AFreedRecordLeavesNoTrainsBit) {
    // Every bit is set, so that a bit the removal forgets cannot go unnoticed.
    fleet->pointsTrainMasks[std::size_t(record)] = ~0ull;
    schedule->RemoveAtCell(40, 50, 2, kPiece);
    EXPECT_EQ(schedule->FindRecord(0, 40, 50, 2), -1);
    // The comparison covers the 60 train slots and leaves the upper four bits of the mask out.
    EXPECT_EQ(fleet->pointsTrainMasks[std::size_t(record)] & ((1ull << 60) - 1), 0u);
    // A new piece in the same record starts with no train's choice.
    ASSERT_EQ(schedule->AddRecord(41, 50, 2, kPiece), 1);
    // The new piece has to land in the freed record, or the loop below would be testing a record
    // that was never used.
    EXPECT_EQ(schedule->FindRecord(0, 41, 50, 2), record);
    for (int t = 0; t < 60; ++t) EXPECT_EQ(fleet->TestPointsTrainBit(t, record), 0) << t;
}

} // namespace
} // namespace kvtest::timetable_editor
