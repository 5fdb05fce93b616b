// The game clock: real frame time to game time (the 100 ms clamp, the speed
// factor, pause and holds, the fixed step, the timer wrap, the first frame),
// the minute ticks with their calendar cascade and flags, the cut of a
// frame's catch-up at a notice, and the clock's block of a saved game.
#include "ClockTestSupport.h"

#include "core/SingletonTable.h"
#include "sim/BusinessCycle.h"
#include "sim/CalendarMarks.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameSpeed.h"
#include "transport/TrainFleet.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"

#include <cstring>
#include <vector>

namespace kvtest {
namespace {

// Minutes since 2005-01-01 00:00 by the calendar, to count the ticks run.
int64_t CalendarMinutes() {
    const GameCalendarRecord& c = GameCalendar;
    // The tests use only differences of this value, so the day from which the count starts cancels
    // out. DaysSince2000 takes the day, then the year, then the month.
    return (DaysSince2000(c.day, c.year, c.month) * 24 + c.hour) * 60 + c.minute;
}

// One row of the frame table: the state before the frame, then what Frame() must return and leave
// behind. The rows are filled by position, so a new field has to be added to each row at the same
// place.
struct FrameCase {
    const char* what;
    int64_t time;
    int32_t speed;
    uint32_t last; // 0: no previous frame
    uint32_t now;
    int pause, capture, suspended, notice, reserved, running, fixedStep;
    // Expected:
    int32_t ret;
    // Game milliseconds added by the frame: clamped real time times speed, as in 33 * 1800 =
    // 59'400, or the distance to the next multiple of the fixed step if one is set.
    int64_t advance;
    // Minute boundaries reached between the start and end times. From 600 the advance of 59'400
    // lands exactly on 60'000 and counts as one tick; from 0 it stops short and runs none.
    int ticks;
    int64_t end;
};

using ClockFrameTest = ClockFixture;

TEST_F(ClockFrameTest, FrameAdvanceTable) {
    // The holds stop game time but not the real time returned, hence 33 beside an advance of 0. A
    // fixed step overrides the holds and a game that is not running. It goes to the next multiple,
    // so 59'000 with a step of 40'000 moves 21'000 to 80'000, while 80'000, already a multiple,
    // moves the full 40'000.
    const FrameCase cases[] = {
        {"first frame", 0, 1800, 0, 5000, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"33 ms at the default speed", 0, 1800, 1000, 1033, 0, 0, 0, 0, 0, 1, 0, 33, 59'400, 0, 59'400},
        {"ends exactly on a minute", 600, 1800, 1000, 1033, 0, 0, 0, 0, 0, 1, 0, 33, 59'400, 1, 60'000},
        {"a 250 ms frame counts as 100", 0, 1800, 1000, 1250, 0, 0, 0, 0, 0, 1, 0, 100, 180'000, 3, 180'000},
        {"fastest speed: 72 ticks", 0, 43'200, 1000, 1100, 0, 0, 0, 0, 0, 1, 0, 100, 4'320'000, 72, 4'320'000},
        {"the timer wraps", 0, 1800, 0xFFFF'FFF0u, 0x10, 0, 0, 0, 0, 0, 1, 0, 32, 57'600, 0, 57'600},
        {"paused", 5000, 1800, 1000, 1033, 1, 0, 0, 0, 0, 1, 0, 33, 0, 0, 5000},
        {"capture hold", 5000, 1800, 1000, 1033, 0, 1, 0, 0, 0, 1, 0, 33, 0, 0, 5000},
        {"suspended", 5000, 1800, 1000, 1033, 0, 0, 1, 0, 0, 1, 0, 33, 0, 0, 5000},
        {"notice hold", 5000, 1800, 1000, 1033, 0, 0, 0, 1, 0, 1, 0, 33, 0, 0, 5000},
        {"reserved hold of any nonzero value", 5000, 1800, 1000, 1033, 0, 0, 0, 0, 2, 1, 0, 33, 0, 0, 5000},
        {"no game running", 5000, 1800, 1000, 1033, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 5000},
        {"fixed step while paused", 59'000, 1800, 1000, 1033, 1, 0, 0, 0, 0, 1, 40'000, 33, 21'000, 1, 80'000},
        {"fixed step from a multiple, held", 80'000, 1800, 1000, 1033, 0, 1, 0, 0, 0, 0, 40'000, 33, 40'000, 1,
            120'000},
        {"fixed step replaces the speed advance", 0, 1800, 1000, 1033, 0, 0, 0, 0, 0, 1, 1000, 33, 1000, 0, 1000},
        {"fixed step on the first frame", 0, 1800, 0, 1033, 0, 0, 0, 0, 0, 1, 500, 0, 500, 0, 500},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh state for each row: totalRealMs is a running sum, and the check below expects it
        // to hold this one frame.
        SetUp();
        SetDate(2005, 6, 7, 10, 0);
        PlayState.gameTime = c.time;
        // Both times start equal, so no minutes are left to catch up from before the frame.
        PlayState.previousGameTime = c.time;
        PlayState.speedFactor = c.speed;
        PlayState.lastTimestamp = c.last;
        PlayState.pauseFlag = c.pause;
        PlayState.captureHold = c.capture;
        PlayState.suspended = c.suspended;
        PlayState.noticeHold = c.notice;
        PlayState.reservedHold = c.reserved;
        PlayState.fixedStep = c.fixedStep;
        GameInfo.gameRunning = c.running;
        const int64_t minutesBefore = CalendarMinutes();

        EXPECT_EQ(Frame(c.now), c.ret);
        EXPECT_EQ(PlayState.frameAdvance, c.advance);
        EXPECT_EQ(CalendarMinutes() - minutesBefore, c.ticks);
        EXPECT_EQ(PlayState.gameTime, c.end);
        // The catch-up has brought the previous time level with the game time by the end of the
        // frame.
        EXPECT_EQ(PlayState.previousGameTime, c.end);
        EXPECT_EQ(PlayState.totalRealMs, c.ret);
        EXPECT_EQ(PlayState.fixedStep, 0) << "the fixed step lasts one frame";
        EXPECT_EQ(PlayState.lastTimestamp, c.now);
        // The raw time is not clamped: the 250 ms row expects 250 here and 100 from Frame().
        // Unsigned subtraction also carries it across the timer wrap, where 0x10 - 0xFFFF'FFF0 is
        // 32.
        EXPECT_EQ(PlayState.rawFrameMs, c.last ? int32_t(c.now - c.last) : 0);
    }
}

TEST_F(ClockFrameTest, TicksRunTheStepsOncePerMinuteInOrder) {
    SetDate(2005, 6, 7, 10, 0); // a Tuesday
    // At this speed a 100 ms frame is 100 * 43'200 = 4'320'000 ms of game time, or 72 minutes,
    // which takes the clock from 10:00 to 11:12.
    PlayState.speedFactor = 43'200;
    PlayState.lastTimestamp = 1000;
    Frame(1100);
    EXPECT_EQ(owners.Count("UpdateAccountHistory"), 72);
    EXPECT_EQ(owners.Count("UpdatePaletteHour"), 1) << "11:00 is the only hour crossed";
    EXPECT_EQ(GameCalendar.hour, 11);
    EXPECT_EQ(GameCalendar.minute, 12);
    // The previous hour and minute are those at the start of the frame, 10:00, and not those of
    // the tick before the last, 11:11.
    EXPECT_EQ(PlayState.previousHour, 10);
    EXPECT_EQ(PlayState.previousMinute, 0);
}

TEST_F(ClockFrameTest, AfterAResetTheNextFrameCountsFromTheReset) {
    PlayState.lastTimestamp = 1000;
    Frame(1010);
    // The reset takes the current timer value as the previous timestamp, so the next frame lasts
    // 20 ms. Counted from 1010 it would have been cut to the 100 ms clamp.
    FakeNow = 900'000;
    ResetFrameTimer();
    EXPECT_EQ(Frame(900'020), 20);
    EXPECT_EQ(PlayState.frameAdvance, 20 * 1800);
}

TEST_F(ClockFrameTest, AverageOverTwentyRawFrames) {
    PlayState.lastTimestamp = 1000;
    // The frames start from a nonzero timestamp, so the first of them already has a raw time of
    // 150 ms and counts towards the twenty.
    uint32_t now = 1000;
    for (int i = 0; i < 19; ++i) Frame(now += 150);
    EXPECT_EQ(PlayState.averageFrameMs, 0.0f) << "no average before the 20th frame";
    Frame(now += 150);
    EXPECT_FLOAT_EQ(PlayState.averageFrameMs, 150.0f) << "the raw, unclamped times";
    // The sum of 20 * 150 = 3000 has been turned into the average, and count and sum start again
    // for the next twenty frames.
    EXPECT_EQ(PlayState.averageCount, 0);
    EXPECT_EQ(PlayState.averageSum, 0u);
    // The total takes the clamped time, 100 ms a frame, where the average takes the raw 150.
    EXPECT_EQ(PlayState.totalRealMs, 20 * 100);
}

TEST_F(ClockFrameTest, StandsWhileTheTrainFleetTicks) {
    CTrainFleet fleet;
    fleet.tickFlag = 1;
    SingletonTable.trainFleet = &fleet;
    // A value unlike the 33 ms of this frame, so the result shows that Frame() hands back the
    // stored time without measuring a new one.
    PlayState.realFrameMs = 17;
    PlayState.lastTimestamp = 1000;
    PlayState.gameTime = 5000;
    const int32_t result = Frame(1033);
    // The table points at a local object, so the pointer is cleared before the checks and before
    // the fleet goes out of scope.
    SingletonTable.trainFleet = nullptr;
    EXPECT_EQ(result, 17);
    EXPECT_EQ(PlayState.gameTime, 5000);
    // The timestamp stays too, so the time spent standing is still ahead of the next frame that
    // runs.
    EXPECT_EQ(PlayState.lastTimestamp, 1000u);
    EXPECT_EQ(PlayState.totalRealMs, 0);
}

// A daily step that raises a notice waiting for the player ends the frame's
// catch-up on its minute; the rest of the frame's advance is dropped.
struct NoticeCutCase {
    const char* what;
    int year, month, day, hour, minute;
    bool newYearOption;
    // Month 0 means that the row sets no mark.
    int markMonth, markDay;
    int ticks; // run up to and including the notice's minute
    int group, index;
};

TEST_F(ClockFrameTest, ANoticeEndsTheCatchUpAtItsMinute) {
    // Both rows reach midnight within the 72 minutes of the frame: 23:58 after 2 ticks and 23:30
    // after 30. The second row has the option off, so its notice comes from the mark alone.
    const NoticeCutCase cases[] = {
        {"New-Year notice", 2005, 12, 31, 23, 58, true, 0, 0, 2, 2, 8},
        {"calendar mark", 2005, 3, 14, 23, 30, false, 3, 15, 30, 2, 9},
    };
    for (const NoticeCutCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        owners.Clear();
        Option(OptionId::CalendarNotices).value = c.newYearOption ? 1 : 0;
        if (c.markMonth) owners.marks[{c.markMonth, c.markDay}] = 4;
        SetDate(c.year, c.month, c.day, c.hour, c.minute);
        PlayState.speedFactor = 43'200;
        // A whole number of minutes, 10 * 60'000, so that the cut lands exactly on a multiple of
        // the tick period.
        PlayState.gameTime = 600'000;
        PlayState.previousGameTime = 600'000;
        PlayState.lastTimestamp = 1000;
        Frame(1100);
        EXPECT_EQ(PlayState.gameTime, 600'000 + c.ticks * kTickPeriodMs);
        // The recorded advance is cut along with the time: 2 ticks leave 120'000 of the 4'320'000
        // that the frame would have added.
        EXPECT_EQ(PlayState.frameAdvance, c.ticks * kTickPeriodMs);
        EXPECT_EQ(GameCalendar.hour, 0);
        EXPECT_EQ(GameCalendar.minute, 0);
        EXPECT_EQ(owners.Count("UpdateAccountHistory"), c.ticks) << "the notice's minute still runs its steps";
        ASSERT_EQ(NoticeCount(), 1);
        EXPECT_EQ(NoticeQueue.slots[0].group, c.group);
        EXPECT_EQ(NoticeQueue.slots[0].index, c.index);
        // The day step takes the mark out when it raises the notice, so a mark serves once.
        EXPECT_TRUE(owners.marks.empty());

        // The next frame continues from that minute.
        Frame(1200);
        // The notice is still queued, yet the full 72 minutes run and end at 01:12. Raising a
        // notice cuts the frame; one that is already waiting does not.
        EXPECT_EQ(PlayState.gameTime, 600'000 + (c.ticks + 72) * kTickPeriodMs);
        EXPECT_EQ(GameCalendar.hour, 1);
        EXPECT_EQ(GameCalendar.minute, 12);
        EXPECT_EQ(NoticeCount(), 1);
    }
}

using ClockTickTest = ClockFixture;

TEST_F(ClockTickTest, NewYearSetsEveryFlagAndRunsTheMonthStepTwice) {
    // One minute before the year ends, so a single tick carries through minute, hour, day, month
    // and year.
    SetDate(2005, 12, 31, 23, 59);
    EXPECT_EQ(RunClockTick(), 0);
    EXPECT_EQ(PlayState.minuteFlag, 1);
    EXPECT_EQ(PlayState.hourFlag, 1);
    EXPECT_EQ(PlayState.dayFlag, 1);
    EXPECT_EQ(PlayState.monthFlag, 1);
    EXPECT_EQ(PlayState.yearFlag, 1);
    EXPECT_EQ(GameCalendar.year, 2006);
    EXPECT_EQ(GameCalendar.month, 1);
    EXPECT_EQ(GameCalendar.day, 1);
    EXPECT_EQ(GameCalendar.hour, 0);
    EXPECT_EQ(GameCalendar.minute, 0);
    // 1 January 2006 is a Sunday, and weekdays count from Sunday as 0.
    EXPECT_EQ(GameCalendar.weekday, 0);
    EXPECT_EQ(GameCalendar.holiday, 1);

    // The cascade's month event, the year step, the tick's month step, the
    // day step, in that order.
    const std::vector<std::string> head(owners.calls.begin(), owners.calls.begin() + 11);
    const std::vector<std::string> expected = {
        "SetAmbientEventDay",
        "YearlyTallySeries",
        "ClearWhaleFlags",
        "ClearShipYearlyCounters",
        "SetAmbientEventDay",
        "CloseDailyAccounts",
        "FindCalendarMark",
        "UpdateStockPrices",
        "ProcessDuePayments",
        "CheckPaymentReminder",
        "StepInterestRate",
    };
    EXPECT_EQ(head, expected);
    // The day passed is not fixed by the test, so each of the two calls is held to its range, 1 to
    // 25.
    for (int i = 0; i < 2; ++i) {
        const int64_t day = owners.ArgsOf("SetAmbientEventDay", i).at(0);
        EXPECT_GE(day, 1);
        EXPECT_LE(day, 25);
    }
    EXPECT_EQ(owners.calls.back(), "UpdateCraneArms") << "the minute step comes last";
    EXPECT_EQ(owners.Count("UpdatePaletteHour"), 1);
}

TEST_F(ClockTickTest, AnOrdinaryMinuteSetsOnlyTheMinuteFlag) {
    SetDate(2005, 6, 7, 10, 0);
    // Flags left over from an earlier tick: an ordinary minute has to clear them as well as set
    // its own, or the hour, day, month and year steps would look due again.
    PlayState.hourFlag = PlayState.dayFlag = PlayState.monthFlag = PlayState.yearFlag = 1;
    RunClockTick();
    EXPECT_EQ(PlayState.minuteFlag, 1);
    EXPECT_EQ(PlayState.hourFlag + PlayState.dayFlag + PlayState.monthFlag + PlayState.yearFlag, 0);
    EXPECT_EQ(owners.Count("CloseDailyAccounts"), 0);
    EXPECT_EQ(owners.Count("UpdatePaletteHour"), 0);
}

TEST_F(ClockTickTest, MonthEndsFollowThePlainLeapCycle) {
    struct Case {
        int year, month, day;
        int nextMonth, nextDay;
    };
    // Each year divisible by 4 is a leap year, with no exception for centuries, so 2100 has a 29
    // February while 2101 goes straight to 1 March.
    const Case cases[] = {
        {2100, 2, 28, 2, 29},
        {2004, 2, 28, 2, 29},
        {2004, 2, 29, 3, 1},
        {2101, 2, 28, 3, 1},
        {2005, 4, 30, 5, 1},
        {2005, 5, 30, 5, 31},
    };
    for (const Case& c : cases) {
        SetDate(c.year, c.month, c.day, 23, 59);
        RunClockTick();
        EXPECT_EQ(GameCalendar.month, c.nextMonth) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(GameCalendar.day, c.nextDay) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(GameCalendar.year, c.year);
    }
}

TEST_F(ClockTickTest, DividendsInJune) {
    // The tick passes into 1 June, so the month that counts for the dividends is the one that
    // begins and not the one that ends.
    SetDate(2005, 5, 31, 23, 59);
    RunClockTick();
    EXPECT_EQ(owners.Count("PayStockDividends"), 1);
    SetDate(2005, 6, 30, 23, 59);
    // The log is emptied so that the June payment is not counted again for the tick into July.
    owners.Clear();
    RunClockTick();
    EXPECT_EQ(owners.Count("PayStockDividends"), 0);
    // Once here, against twice at New Year: outside January the cascade adds no month event of its
    // own.
    EXPECT_EQ(owners.Count("SetAmbientEventDay"), 1);
}

TEST_F(ClockTickTest, TheDayOffFlagFollowsTheNewDay) {
    struct Case {
        int year, month, day;
        int holidayAfter;
    };
    // The dates are those before midnight, and the expected flag belongs to the day after. The row
    // into Tuesday expects 0, so the flag has to be cleared as well as set.
    const Case cases[] = {
        {2005, 1, 7, 1},  // Friday -> Saturday
        {2005, 1, 9, 1},  // Sunday -> the second Monday of January
        {2005, 1, 10, 0}, // -> Tuesday
        {2005, 3, 20, 1}, // the equinox on a Sunday -> its substitute Monday
    };
    for (const Case& c : cases) {
        SetDate(c.year, c.month, c.day, 23, 59);
        RunClockTick();
        EXPECT_EQ(GameCalendar.holiday, c.holidayAfter) << c.month << "-" << c.day;
    }
}

TEST_F(ClockTickTest, TheCalendarWindowFollowsTheMonthItShows) {
    // The window shows the month that is about to end, so it moves on with the calendar.
    CalendarWindowState.shownYear = 2005;
    CalendarWindowState.shownMonth = 1;
    SetDate(2005, 1, 31, 23, 59);
    RunClockTick();
    EXPECT_EQ(CalendarWindowState.shownYear, 2005);
    EXPECT_EQ(CalendarWindowState.shownMonth, 2);
    EXPECT_EQ(CalendarWindowState.followFlag, 0);

    // The window shows some other month, so the change of month leaves it where the player put it.
    CalendarWindowState.shownYear = 2004;
    CalendarWindowState.shownMonth = 7;
    SetDate(2005, 2, 28, 23, 59);
    RunClockTick();
    EXPECT_EQ(CalendarWindowState.shownYear, 2004);
    EXPECT_EQ(CalendarWindowState.shownMonth, 7);
}

TEST_F(ClockTickTest, SuspendedTheCalendarCountsButNoStepRuns) {
    PlayState.suspended = 1;
    SetDate(2005, 12, 31, 23, 59);
    RunClockTick();
    EXPECT_EQ(GameCalendar.year, 2006);
    // Not even the minute steps run, although the tick crosses minute, hour, day, month and year
    // at once.
    EXPECT_TRUE(owners.calls.empty());
}

TEST_F(ClockTickTest, SettingTheTimeFromTheCalendar) {
    SetDate(2005, 1, 4, 7, 30); // a Tuesday
    GameCalendar.second = 15;
    // Weekday and day-off flag are set wrong on purpose: they have to be worked out again from the
    // date.
    GameCalendar.weekday = 6;
    GameCalendar.holiday = 1;
    PlayState.frameAdvance = 99;
    SetGameTimeFromCalendar();
    // Milliseconds from 2005-01-01 00:00: 3 days, 7 hours, 30 minutes and 15 seconds are 259'200 +
    // 25'200 + 1'800 + 15 = 286'215 seconds.
    EXPECT_EQ(PlayState.gameTime, 286'215'000);
    // Both times are set together and the advance is dropped, so the jump is not run as minutes to
    // catch up.
    EXPECT_EQ(PlayState.previousGameTime, 286'215'000);
    EXPECT_EQ(PlayState.frameAdvance, 0);
    EXPECT_EQ(GameCalendar.weekday, 2);
    EXPECT_EQ(GameCalendar.holiday, 0);
}

// ----------------------------------------------------------- saved block

int32_t I32At(const std::vector<uint8_t>& b, std::size_t at) {
    int32_t v;
    // Copying the bytes reads a value at whatever offset it has, free of alignment rules. The
    // caller must leave four bytes from there inside the block.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int64_t I64At(const std::vector<uint8_t>& b, std::size_t at) {
    int64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
// Overwrites bytes in place and does not grow the vector, so the block must already have its full
// size.
void PutI32(std::vector<uint8_t>& b, std::size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutI64(std::vector<uint8_t>& b, std::size_t at, int64_t v) { std::memcpy(b.data() + at, &v, 8); }

// The block touches globals that belong to several owners. This fixture keeps copies of two of
// them and sets the others back to their starting values, so that no test here leaks into the
// next.
class ClockBlockTest : public ClockFixture {
protected:
    void SetUp() override {
        ClockFixture::SetUp();
        savedCycle = BusinessCycle;
        savedGoals = MoneyGoals;
        ClockCarry = ClockBlockCarry{};
    }
    void TearDown() override {
        BusinessCycle = savedCycle;
        MoneyGoals = savedGoals;
        ClockCarry = ClockBlockCarry{};
        // Loading leaves the version of the loaded block in this global, so it is put back for the
        // tests that follow.
        SaveFormatVersion = kCurrentSaveFormatVersion;
        CalendarMarkList.fill(0);
        SavedViewCentre = SavedViewCentreRecord{};
        ViewRotationCopy = 0;
        SetGameSpeedSetting(kStartSpeedSetting);
        ClockFixture::TearDown();
    }

    // Gives the fields mostly different, nonzero values, so that one saved at the wrong offset or
    // left out shows up in a comparison.
    static void FillState() {
        PlayState.totalRealMs = 123'456;
        PlayState.gameTime = 987'654'321;
        PlayState.previousGameTime = 987'654'000;
        PlayState.frameAdvance = 321;
        PlayState.previousHour = 13;
        PlayState.previousMinute = 59;
        PlayState.noticeHold = 1;
        PlayState.reservedHold = 3;
        PlayState.realFrameMs = 33;
        PlayState.averageFrameMs = 16.5f;
        PlayState.pauseFlag = 1;
        PlayState.fixedStep = 40;
        GameCalendar = GameCalendarRecord{2007, 8, 9, 14, 5, 0, 4, 0, 60'000, 2006, 4, 1, 9};
        CalendarWindowState = CalendarWindowStateRecord{2007, 9, 12, 0};
        // The 240 marks take the values 1 to 240, which still fit a byte and leave none at 0.
        for (std::size_t i = 0; i < CalendarMarkList.size(); ++i) CalendarMarkList[i] = uint8_t(i + 1);
        SavedViewCentre = SavedViewCentreRecord{8200, 5880};
        ViewRotationCopy = 3;
        ClockCarry.layoutFlags = {1, 1, 1};
        SetGameSpeedSetting(30);
        // The values run from 255 down to 56 and then repeat, so none is 0 and the first one is
        // 255.
        for (std::size_t i = 0; i < ClockCarry.linkGoalRecords.size(); ++i)
            ClockCarry.linkGoalRecords[i] = uint8_t(255 - i % 200);
        ClockCarry.windowContentsValues = {11, 12};
        BusinessCycle = BusinessCycleRecord{120, 200, 1500, 9000, 77};
        // Larger than 32 bits can hold, so a field saved too narrow would lose its upper part.
        MoneyGoals.cashMilestone = 5'000'000'000;
        MoneyGoals.countMilestone = 7;
        MoneyGoals.yearlyTallyMilestone = 3;
        MoneyGoals.linkGoalDone = {1, 0};
        NoticeQueue.display = {1, 2, 3, 4};
        NoticeQueue.slots[0] = NoticeSlot{1, 2, 8, 0};
        // Slot 9 is filled as well as slot 0, which pins the slot size: its fields start at 1040 +
        // 9 * 16 = 1184.
        NoticeQueue.slots[9] = NoticeSlot{1, 7, 10, 7000};
    }

    BusinessCycleRecord savedCycle;
    MoneyGoalRecord savedGoals;
};

TEST_F(ClockBlockTest, LayoutOfTheBlock) {
    FillState();
    // The filler shows which bytes the save wrote: a field expected to be 0 would read as 0xEE
    // bytes if it were skipped.
    std::vector<uint8_t> block(GetClockBlockSize(), 0xEE);
    ASSERT_EQ(block.size(), 1'432u);
    ASSERT_EQ(SaveClockBlock(block), 1);
    struct Field {
        std::size_t offset;
        int64_t value;
        bool wide;
    };
    // Offsets are in bytes from the start of the block, and wide marks a 64-bit field. The entry
    // at 84 reads the first four marks 1, 2, 3, 4 as one little-endian number, 0x04030201.
    const Field fields[] = {
        {0, 123'456, true},
        {8, 987'654'321, true},
        {16, 987'654'000, true},
        {24, 321, true},
        {32, 2007, false},
        {36, 8, false},
        {40, 9, false},
        {44, 14, false},
        {48, 5, false},
        {56, 4, false},
        {64, 13, false},
        {68, 59, false},
        {72, 2007, false},
        {76, 9, false},
        {80, 12, false},
        {84, 0x04030201, false},
        {324, 8200, false},
        {328, 5880, false},
        {332, 3, false},
        {336, 1, false},
        {344, 1, false},
        {348, 30, false},
        {352, 2, false},
        {356, 0, false},
        {360, 3, false},
        {364, 1, false},
        {368, 33, false},
        {376, 1, false},
        {380, 40, false},
        {384, 0, true},
        {392, 2006, false},
        {396, 4, false},
        {400, 1, false},
        {404, 9, false},
        {424, 120, false},
        {436, 9000, false},
        {440, 77, false},
        {988, 5'000'000'000, true},
        {996, 7, false},
        {1000, 3, false},
        {1004, 1, false},
        {1008, 0, false},
        {1024, 1, false},
        {1036, 4, false},
        {1040, 1, false},
        {1044, 2, false},
        {1048, 8, false},
        {1184, 1, false},
        {1188, 7, false},
        {1196, 7000, false},
        {1200, 0, false},
        {1232, 11, false},
        {1236, 12, false},
        {1428, 0, false},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.wide ? I64At(block, f.offset) : int64_t(I32At(block, f.offset)), f.value) << "offset " << f.offset;
    float average;
    // The average is kept as the bits of a float, so it cannot go through the integer table.
    std::memcpy(&average, block.data() + 372, 4);
    EXPECT_EQ(average, 16.5f);
    EXPECT_EQ(block[444], 255);
    EXPECT_EQ(SaveFormatVersion, 2);
}

TEST_F(ClockBlockTest, RoundTripKeepsReservedBytesAndSkipsTheRunsOwnValues) {
    FillState();
    std::vector<uint8_t> block(kClockBlockSize);
    ASSERT_EQ(SaveClockBlock(block), 1);
    // Reserved areas as a later version might fill them, and an older layout.
    for (std::size_t at : {356u, 408u, 412u, 416u, 420u, 1012u, 1016u, 1020u}) PutI32(block, at, int32_t(at * 3));
    // Patterns made from the offset give neighbouring bytes different values, so a reserved area
    // that comes back shifted is noticed too.
    for (std::size_t at = 860; at < 988; ++at) block[at] = uint8_t(at);
    for (std::size_t at = 1200; at < 1232; ++at) block[at] = uint8_t(at * 7);
    for (std::size_t at = 1240; at < 1432; ++at) block[at] = uint8_t(at * 5);
    // Layout version 1 in place of the 2 just saved, to see which version holds after the load and
    // which after the next save.
    PutI32(block, 352, 1);
    PutI64(block, 384, 777); // the counter is not restored either

    // A different running state: the run's total real time and the layout
    // flags stay as they are.
    PlayState = PlayStateRecord{};
    // Unlike the 123'456 in the block, so the check after the load tells whether the run's own
    // total was kept.
    PlayState.totalRealMs = 5;
    GameCalendar = GameCalendarRecord{};
    CalendarWindowState = CalendarWindowStateRecord{};
    // Emptied so that the reserved bytes in the second save can come only from the load.
    ClockCarry = ClockBlockCarry{};
    BusinessCycle = BusinessCycleRecord{};
    MoneyGoals = MoneyGoalRecord{};
    ClearNotices();

    ASSERT_EQ(LoadClockBlock(block), 1);
    EXPECT_EQ(PlayState.totalRealMs, 5);
    EXPECT_EQ(ClockCarry.layoutFlags, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(SaveFormatVersion, 1) << "the file's layout version until the next save";
    EXPECT_EQ(PlayState.gameTime, 987'654'321);
    EXPECT_EQ(PlayState.previousGameTime, 987'654'000);
    EXPECT_EQ(PlayState.frameAdvance, 321);
    EXPECT_EQ(PlayState.noticeHold, 1);
    EXPECT_EQ(PlayState.reservedHold, 3);
    EXPECT_EQ(PlayState.pauseFlag, 1);
    EXPECT_EQ(PlayState.fixedStep, 40);
    EXPECT_EQ(PlayState.averageFrameMs, 16.5f);
    EXPECT_EQ(GameCalendar.year, 2007);
    EXPECT_EQ(GameCalendar.minute, 5);
    EXPECT_EQ(GameCalendar.baseYear, 2006);
    EXPECT_EQ(GameCalendar.startHour, 9);
    EXPECT_EQ(CalendarWindowState.shownMonth, 9);
    EXPECT_EQ(CalendarWindowState.selectedDay, 12);
    EXPECT_EQ(BusinessCycle.economyIndex, 77);
    EXPECT_EQ(BusinessCycle.periodB, 1500);
    EXPECT_EQ(MoneyGoals.cashMilestone, 5'000'000'000);
    EXPECT_EQ(MoneyGoals.linkGoalDone[0], 1);
    EXPECT_EQ(NoticeQueue.slots[9].value, 7000);
    EXPECT_EQ(NoticeQueue.display[3], 4);
    EXPECT_EQ(ViewRotationCopy, 3);
    EXPECT_EQ(CalendarMarkList[239], 240);
    EXPECT_EQ(GameSpeedSetting(), 30);

    std::vector<uint8_t> again(kClockBlockSize);
    ASSERT_EQ(SaveClockBlock(again), 1);
    EXPECT_EQ(I64At(again, 0), 5);
    EXPECT_EQ(I32At(again, 336), 0);
    // The save writes the current layout version again, although the loaded block carried 1.
    EXPECT_EQ(I32At(again, 352), 2);
    EXPECT_EQ(I64At(again, 384), 0);
    // Everything else comes back byte for byte.
    for (std::size_t at = 0; at < kClockBlockSize; ++at) {
        // The bytes that belong to the run: total real time (0 to 7), the three layout flags (336
        // to 347), the layout version (352 to 355) and the counter (384 to 391).
        const bool runOwn = at < 8 || (at >= 336 && at < 348) || (at >= 352 && at < 356) || (at >= 384 && at < 392);
        if (!runOwn) {
            EXPECT_EQ(again[at], block[at]) << "offset " << at;
        }
    }
}

TEST_F(ClockBlockTest, RefusedBlocksChangeNothing) {
    FillState();
    std::vector<uint8_t> good(kClockBlockSize);
    ASSERT_EQ(SaveClockBlock(good), 1);
    // Each case writes one or two fields over the good block.
    struct Case {
        const char* what;
        std::size_t offset;
        int64_t value;
        bool wide;
        // Offset 0 means that there is no second field, so a row cannot use it to write at the
        // start of the block.
        std::size_t offset2;
        int32_t value2;
    };
    // The good block holds 9 August 2007 and a used notice slot 0, and the rows build on that. "31
    // September" therefore changes month and day together, and 29 February fails because 2007 is
    // not a leap year.
    const Case cases[] = {
        {"negative game time", 8, -1, true, 0, 0},
        {"negative previous game time", 16, -60'000, true, 0, 0},
        {"month 13", 36, 13, false, 0, 0},
        {"day 32", 40, 32, false, 0, 0},
        {"31 September", 36, 9, false, 40, 31},
        {"29 February of 2007", 36, 2, false, 40, 29},
        {"hour 24", 44, 24, false, 0, 0},
        {"minute 60", 48, 60, false, 0, 0},
        {"weekday 7", 56, 7, false, 0, 0},
        {"base month 0", 396, 0, false, 0, 0},
        {"negative fixed step", 380, -5, false, 0, 0},
        {"speed setting -5", 348, -5, false, 0, 0},
        {"speed setting 91", 348, 91, false, 0, 0},
        {"view rotation 4", 332, 4, false, 0, 0},
        {"view rotation -1", 332, -1, false, 0, 0},
        {"used notice slot of group 8", 1044, 8, false, 0, 0},
        {"used notice slot of group -1", 1044, -1, false, 0, 0},
        {"used notice slot with index 40", 1048, 40, false, 0, 0},
        {"used notice slot with index -1", 1048, -1, false, 0, 0},
        {"calendar window month 0", 76, 0, false, 0, 0},
        {"calendar window month 13", 76, 13, false, 0, 0},
        {"calendar window day 0", 80, 0, false, 0, 0},
        {"calendar window day 32", 80, 32, false, 0, 0},
    };
    // The running state is made to differ from the good block, 2005 against 2007 and no used
    // notices, so that even a partly loaded block would be seen.
    ClearNotices();
    GameCalendar = GameCalendarRecord{};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.wide)
            PutI64(bad, c.offset, c.value);
        else
            PutI32(bad, c.offset, int32_t(c.value));
        if (c.offset2) PutI32(bad, c.offset2, c.value2);
        EXPECT_EQ(CheckClockBlock(bad), 0) << c.what;
        // The field at fault may lie far behind valid ones, so loading has to check the whole
        // block before it stores a first value.
        EXPECT_EQ(LoadClockBlock(bad), 0) << c.what;
        EXPECT_EQ(GameCalendar.year, 2005) << c.what;
        EXPECT_EQ(GameSpeedSetting(), 30) << c.what;
        EXPECT_EQ(NoticeQueue.slots[0].used, 0) << c.what;
    }
    // Empty, one byte short and one byte long: the size must match exactly, for saving as well as
    // for loading.
    for (std::size_t size : {std::size_t(0), kClockBlockSize - 1, kClockBlockSize + 1}) {
        std::vector<uint8_t> wrong(size, 0);
        EXPECT_EQ(LoadClockBlock(wrong), 0) << size;
        EXPECT_EQ(SaveClockBlock(wrong), 0) << size;
    }
    EXPECT_EQ(GameCalendar.year, 2005);
}

TEST_F(ClockBlockTest, TheWindowValuesGoToTheirOwnersAtTheEdgesOfTheirRanges) {
    FillState();
    std::vector<uint8_t> block(kClockBlockSize);
    ASSERT_EQ(SaveClockBlock(block), 1);
    EXPECT_EQ(I32At(block, 324), 8200);
    EXPECT_EQ(I32At(block, 328), 5880);
    EXPECT_EQ(I32At(block, 332), 3);
    EXPECT_EQ(I32At(block, 348), 30);
    EXPECT_EQ(block[84], 1);
    struct Case {
        int32_t speed, rotation, slotGroup, slotIndex, slotUsed;
    };
    // A slot that is not used may hold anything.
    const Case cases[] = {{0, 0, 7, 39, 1}, {90, 3, 0, 0, 1}, {45, 1, 99, -7, 0}};
    // Each row changes a copy of the same block. The used slots sit at the limits, group 7 with
    // index 39 and group 0 with index 0, and the speed settings at 0 and 90.
    for (const Case& c : cases) {
        std::vector<uint8_t> b = block;
        PutI32(b, 348, c.speed);
        PutI32(b, 332, c.rotation);
        PutI32(b, 1040, c.slotUsed);
        PutI32(b, 1044, c.slotGroup);
        PutI32(b, 1048, c.slotIndex);
        // The view centre has no range check: -12 and 99'999 come through unchanged.
        PutI32(b, 324, -12);
        PutI32(b, 328, 99'999);
        // The targets are cleared first, so the values checked below must have come from this
        // load.
        SavedViewCentre = SavedViewCentreRecord{};
        ViewRotationCopy = 0;
        CalendarMarkList.fill(0);
        EXPECT_EQ(CheckClockBlock(b), 1) << c.speed;
        ASSERT_EQ(LoadClockBlock(b), 1) << c.speed;
        EXPECT_EQ(GameSpeedSetting(), c.speed);
        EXPECT_EQ(ViewRotationCopy, c.rotation);
        EXPECT_EQ(SavedViewCentre.x, -12);
        EXPECT_EQ(SavedViewCentre.y, 99'999);
        EXPECT_EQ(CalendarMarkList[0], 1);
        // The group is loaded even for the unused slot, where it is 99 and would be refused if the
        // slot were in use.
        EXPECT_EQ(NoticeQueue.slots[0].group, c.slotGroup);
    }
}

} // namespace
} // namespace kvtest
