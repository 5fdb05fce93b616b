#include "sim/GameClock.h"

#include "core/GameInfo.h"
#include "platform/os/ByteIO.h"
#include "sim/BusinessCycle.h"
#include "sim/CalendarMarks.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameSpeed.h"
#include "sim/Notices.h"
#include "sim/PeriodicProcessing.h"

#include <chrono>
#include <memory>

CalendarWindowStateRecord CalendarWindowState;
int32_t ViewRotationCopy = 0;
SavedViewCentreRecord SavedViewCentre;
int32_t SaveFormatVersion = kCurrentSaveFormatVersion;

namespace {

class SystemClockTimer final : public ClockTimer {
public:
    uint32_t Milliseconds() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return uint32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    }
};

SystemClockTimer g_systemTimer;
ClockTimer* g_timer = &g_systemTimer;

constexpr int kAverageFrames = 20;

bool ClockHeld() {
    return PlayState.captureHold != 0 || PlayState.suspended != 0 || PlayState.noticeHold != 0 ||
        PlayState.reservedHold != 0 || GameInfo.gameRunning == 0;
}

} // namespace

void SetClockTimer(ClockTimer* timer) { g_timer = timer ? timer : &g_systemTimer; }

uint32_t ReadClockTimer() { return g_timer->Milliseconds(); }

void ResetFrameTimer() {
    const uint32_t now = ReadClockTimer();
    PlayState.lastTimestamp = now;
    PlayState.thisTimestamp = now;
}

void ResetClock() {
    PlayState.realFrameMs = 0;
    PlayState.pauseFlag = 0;
    PlayState.fixedStep = 0;
    PlayState.gameTime = 0;
    PlayState.previousGameTime = 0;
    PlayState.frameAdvance = 0;
}

void SetDefaultCalendar() { GameCalendar = GameCalendarRecord{}; }

int32_t AdvanceGameClock() {
    // The train fleet consumes this frame's advance while it ticks; the
    // clock must not move under it.
    if (TrainFleetTickRunning()) return PlayState.realFrameMs;

    PlayState.previousHour = GameCalendar.hour;
    PlayState.previousMinute = GameCalendar.minute;

    const uint32_t now = ReadClockTimer();
    PlayState.thisTimestamp = now;
    uint32_t raw = 0;
    if (PlayState.lastTimestamp != 0)
        raw = now - PlayState.lastTimestamp; // unsigned: a wrap of the timer still gives the small delta
    else
        PlayState.previousGameTime = PlayState.gameTime;

    PlayState.rawFrameMs = int32_t(raw);
    PlayState.averageSum += raw;
    if (++PlayState.averageCount >= kAverageFrames) {
        PlayState.averageFrameMs = float(double(PlayState.averageSum) * 0.05);
        PlayState.averageSum = 0;
        PlayState.averageCount = 0;
    }

    const uint32_t clamped = raw < kMaxFrameMs ? raw : kMaxFrameMs;
    PlayState.lastTimestamp = now;
    PlayState.totalRealMs += clamped;

    const int64_t time = PlayState.gameTime;
    int64_t advance = PlayState.pauseFlag != 0 ? 0 : int64_t(PlayState.speedFactor) * int64_t(clamped);
    if (ClockHeld()) advance = 0;
    // A fixed step (movie capture) moves the time to the next multiple of the
    // step whatever holds the clock, so that every recorded frame advances.
    if (PlayState.fixedStep > 0) {
        const int64_t step = PlayState.fixedStep;
        advance = ((time + step) / step) * step - time;
    }

    if (advance >= 0) {
        const int64_t last = ((time + advance) / kTickPeriodMs) * kTickPeriodMs;
        for (int64_t t = ((time + kTickPeriodMs) / kTickPeriodMs) * kTickPeriodMs; t <= last; t += kTickPeriodMs) {
            if (RunClockTick() != 0) {
                // A notice waits for the player: the time stops on this
                // minute and the rest of the frame's advance is dropped.
                advance = t - time;
                break;
            }
        }
    }

    PlayState.gameTime = time + advance;
    if (PlayState.gameTime < 0) PlayState.gameTime = 0;
    const int64_t frameAdvance = PlayState.gameTime - PlayState.previousGameTime;
    PlayState.frameAdvance = frameAdvance < 0 ? 0 : frameAdvance;
    PlayState.fixedStep = 0;
    PlayState.previousGameTime = PlayState.gameTime;
    return int32_t(clamped);
}

void AdvanceCalendarMinute() {
    GameCalendarRecord& c = GameCalendar;
    PlayState.hourFlag = 0;
    PlayState.dayFlag = 0;
    PlayState.monthFlag = 0;
    PlayState.yearFlag = 0;
    PlayState.minuteFlag = 1;
    if (++c.minute < 60) return;
    c.minute = 0;
    PlayState.hourFlag = 1;
    if (++c.hour < 24) return;
    c.hour = 0;
    c.weekday = (c.weekday + 1) % 7;
    // The calendar window follows the calendar into the next month when it
    // shows the month that is ending now.
    CalendarWindowState.followFlag =
        CalendarWindowState.shownYear == c.year && CalendarWindowState.shownMonth == c.month ? 1 : 0;
    ++c.day;
    PlayState.dayFlag = 1;
    if (c.day <= GetDaysInMonth(c.month, c.year)) return;
    c.day = 1;
    ++c.month;
    PlayState.monthFlag = 1;
    if (c.month <= 12) return;
    c.month = 1;
    OnNewMonthEvent();
    ++c.year;
    PlayState.yearFlag = 1;
}

int32_t RunClockTick() {
    GameCalendar.second = 0;
    AdvanceCalendarMinute();
    if (CalendarWindowState.followFlag != 0) {
        CalendarWindowState.followFlag = 0;
        CalendarWindowState.shownYear = GameCalendar.year;
        CalendarWindowState.shownMonth = GameCalendar.month;
    }
    if (PlayState.yearFlag != 0) ShiftYearlyHistory();
    if (PlayState.monthFlag != 0) RunMonthStep();
    int32_t result = 0;
    if (PlayState.dayFlag != 0) {
        result = OnNewDay();
        const GameCalendarRecord& c = GameCalendar;
        GameCalendar.holiday = IsDayOff(c.weekday, c.year, c.month, c.day);
    }
    if (PlayState.hourFlag != 0) OnHourTick();
    OnMinuteTick(); // the minute flag is always set
    return result;
}

void SetGameTimeFromCalendar() {
    GameCalendarRecord& c = GameCalendar;
    PlayState.gameTime = ((((int64_t(c.day) - 1) * 24 + c.hour) * 60 + c.minute) * 60 + c.second) * 1000;
    PlayState.previousGameTime = PlayState.gameTime;
    PlayState.frameAdvance = 0;
    c.weekday = WeekdayOfDayCount(DaysSince2000(c.day, c.year, c.month));
    c.holiday = IsDayOff(c.weekday, c.year, c.month, c.day);
}

// ------------------------------------------------------------ saved block

namespace {

// A loaded game time beyond this (about 285,000 years) is refused, so that
// the tick arithmetic never nears the 64-bit limit.
constexpr int64_t kMaxGameTime = int64_t(1) << 53;

template<std::size_t N>
void PutBytes(os::ByteWriter& w, const std::array<uint8_t, N>& a) {
    w.bytes(a.data(), N);
}
template<std::size_t N>
void GetBytes(os::ByteReader& r, std::array<uint8_t, N>& a) {
    r.bytes(a.data(), N);
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

} // namespace

std::size_t GetClockBlockSize() { return kClockBlockSize; }

int SaveClockBlock(std::span<uint8_t> out) {
    if (out.size() != kClockBlockSize) return 0;
    SaveFormatVersion = kCurrentSaveFormatVersion;
    const GameCalendarRecord& c = GameCalendar;
    const ClockBlockCarry& k = ClockCarry;
    os::ByteWriter w(out);
    w.i64(PlayState.totalRealMs);
    w.i64(PlayState.gameTime);
    w.i64(PlayState.previousGameTime);
    w.i64(PlayState.frameAdvance);
    for (int32_t v : {c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday, c.holiday}) w.i32(v);
    w.i32(PlayState.previousHour);
    w.i32(PlayState.previousMinute);
    w.i32(CalendarWindowState.shownYear);
    w.i32(CalendarWindowState.shownMonth);
    w.i32(CalendarWindowState.selectedDay);
    PutBytes(w, CalendarMarkList); // 84
    w.i32(SavedViewCentre.x);      // 324
    w.i32(SavedViewCentre.y);
    w.i32(ViewRotationCopy);        // 332
    for (int32_t v : k.layoutFlags) // 336
        w.i32(v);
    w.i32(GameSpeedSetting()); // 348
    w.i32(SaveFormatVersion);  // 352
    w.i32(k.reserved356);
    w.i32(PlayState.reservedHold); // 360
    w.i32(PlayState.noticeHold);
    w.i32(PlayState.realFrameMs); // 368
    w.f32(PlayState.averageFrameMs);
    w.i32(PlayState.pauseFlag);
    w.i32(PlayState.fixedStep);
    w.i64(0);          // 384: a counter nothing advances
    w.i32(c.baseYear); // 392
    w.i32(c.baseMonth);
    w.i32(c.baseDay);
    w.i32(c.startHour);
    w.i32(k.reserved408);
    w.i32(k.reserved412);
    w.i32(k.reserved416[0]);
    w.i32(k.reserved416[1]);
    const BusinessCycleRecord& b = BusinessCycle; // 424
    for (int32_t v : {b.phase, b.periodA, b.periodB, b.periodC, b.economyIndex}) w.i32(v);
    PutBytes(w, k.linkGoalRecords);  // 444
    PutBytes(w, k.reserved860);      // 860
    w.i64(MoneyGoals.cashMilestone); // 988
    w.i32(MoneyGoals.countMilestone);
    w.i32(MoneyGoals.yearlyTallyMilestone);
    w.i32(MoneyGoals.linkGoalDone[0]);
    w.i32(MoneyGoals.linkGoalDone[1]);
    for (int32_t v : k.reserved1012) // 1012
        w.i32(v);
    for (int32_t v : NoticeQueue.display) // 1024
        w.i32(v);
    for (const NoticeSlot& s : NoticeQueue.slots) { // 1040
        w.i32(s.used);
        w.i32(s.group);
        w.i32(s.index);
        w.i32(s.value);
    }
    PutBytes(w, k.reserved1200);      // 1200
    w.i32(k.windowContentsValues[0]); // 1232
    w.i32(k.windowContentsValues[1]);
    PutBytes(w, k.reserved1240); // 1240
    return w.ok() && w.pos() == kClockBlockSize ? 1 : 0;
}

namespace {

// The block read into copies of its owners' values, so that the clock
// changes only when the whole block is sound.
struct ClockBlockValues {
    PlayStateRecord play = PlayState;
    GameCalendarRecord c = GameCalendar;
    CalendarWindowStateRecord window = CalendarWindowState;
    ClockBlockCarry k = ClockCarry;
    BusinessCycleRecord b = BusinessCycle;
    MoneyGoalRecord goals = MoneyGoals;
    NoticeQueueRecord notices = NoticeQueue;
    std::array<uint8_t, kCalendarMarkListBytes> marks{};
    SavedViewCentreRecord viewCentre;
    int32_t viewRotation = 0;
    int32_t speedSetting = 0;
    int32_t version = 0;
};

// A queued notice indexes the notice table with its group and index.
bool NoticeSlotsSound(const NoticeQueueRecord& notices) {
    for (const NoticeSlot& s : notices.slots)
        if (s.used != 0 &&
            (!InRange(s.group, 0, kNoticeGroupCount - 1) || !InRange(s.index, 0, kNoticeEntriesPerGroup - 1)))
            return false;
    return true;
}

// Reads the block into `v`; false when its size is wrong or a value lies
// outside the range the game relies on.
bool ReadClockValues(std::span<const uint8_t> in, ClockBlockValues& v) {
    if (in.size() != kClockBlockSize) return false;
    os::ByteReader r(in);
    PlayStateRecord& play = v.play;
    GameCalendarRecord& c = v.c;
    CalendarWindowStateRecord& window = v.window;
    ClockBlockCarry& k = v.k;
    BusinessCycleRecord& b = v.b;
    MoneyGoalRecord& goals = v.goals;
    NoticeQueueRecord& notices = v.notices;

    r.skip(8); // the total real time belongs to this run
    play.gameTime = r.i64();
    play.previousGameTime = r.i64();
    play.frameAdvance = r.i64();
    for (int32_t* field : {&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday, &c.holiday})
        *field = r.i32();
    play.previousHour = r.i32();
    play.previousMinute = r.i32();
    window.shownYear = r.i32();
    window.shownMonth = r.i32();
    window.selectedDay = r.i32();
    GetBytes(r, v.marks);
    v.viewCentre.x = r.i32();
    v.viewCentre.y = r.i32();
    v.viewRotation = r.i32();
    r.skip(12); // the layout flags are the running window layer's
    v.speedSetting = r.i32();
    v.version = r.i32();
    k.reserved356 = r.i32();
    play.reservedHold = r.i32();
    play.noticeHold = r.i32();
    play.realFrameMs = r.i32();
    play.averageFrameMs = r.f32();
    play.pauseFlag = r.i32();
    play.fixedStep = r.i32();
    r.skip(8); // the counter nothing advances
    c.baseYear = r.i32();
    c.baseMonth = r.i32();
    c.baseDay = r.i32();
    c.startHour = r.i32();
    k.reserved408 = r.i32();
    k.reserved412 = r.i32();
    k.reserved416[0] = r.i32();
    k.reserved416[1] = r.i32();
    for (int32_t* field : {&b.phase, &b.periodA, &b.periodB, &b.periodC, &b.economyIndex}) *field = r.i32();
    GetBytes(r, k.linkGoalRecords);
    GetBytes(r, k.reserved860);
    goals.cashMilestone = r.i64();
    goals.countMilestone = r.i32();
    goals.yearlyTallyMilestone = r.i32();
    goals.linkGoalDone[0] = r.i32();
    goals.linkGoalDone[1] = r.i32();
    for (int32_t& field : k.reserved1012) field = r.i32();
    for (int32_t& field : notices.display) field = r.i32();
    for (NoticeSlot& s : notices.slots) {
        s.used = r.i32();
        s.group = r.i32();
        s.index = r.i32();
        s.value = r.i32();
    }
    GetBytes(r, k.reserved1200);
    k.windowContentsValues[0] = r.i32();
    k.windowContentsValues[1] = r.i32();
    GetBytes(r, k.reserved1240);
    if (!r.ok() || !r.atEnd()) return false;

    // The calendar cascade, the weekday arithmetic and the tick loop rely on
    // these ranges; the speed factor is made from the setting as unsigned
    // (a negative one would run the clock backwards); the rotation picks a
    // view transform; a queued notice is looked up in the notice table; the
    // calendar window indexes its month tables with the shown month and day.
    // A block outside them is refused.
    return play.gameTime >= 0 && play.gameTime <= kMaxGameTime && play.previousGameTime >= 0 &&
        play.previousGameTime <= kMaxGameTime && play.frameAdvance >= 0 && IsCalendarDate(c.year, c.month, c.day) &&
        InRange(c.hour, 0, 23) && InRange(c.minute, 0, 59) && InRange(c.second, 0, 59) && InRange(c.weekday, 0, 6) &&
        InRange(c.baseYear, kEarliestCalendarYear, kLatestCalendarYear) && InRange(c.baseMonth, 1, 12) &&
        InRange(c.baseDay, 1, 31) && play.fixedStep >= 0 && InRange(v.speedSetting, 0, kSpeedSettingMax) &&
        InRange(v.viewRotation, 0, 3) && InRange(window.shownMonth, 1, 12) && InRange(window.selectedDay, 1, 31) &&
        NoticeSlotsSound(notices);
}

} // namespace

int CheckClockBlock(std::span<const uint8_t> in) {
    // About 1.5 kB of copies: on the heap, as the check may run on a small
    // stack.
    auto values = std::make_unique<ClockBlockValues>();
    return ReadClockValues(in, *values) ? 1 : 0;
}

int LoadClockBlock(std::span<const uint8_t> in) {
    auto values = std::make_unique<ClockBlockValues>();
    if (!ReadClockValues(in, *values)) return 0;
    const ClockBlockValues& v = *values;
    const PlayStateRecord& play = v.play;

    // Restored: the game time and calendar, the holds that were saved, the
    // window and economy values. The total real time and the layout flags
    // stay those of this run.
    PlayState.gameTime = play.gameTime;
    PlayState.previousGameTime = play.previousGameTime;
    PlayState.frameAdvance = play.frameAdvance;
    PlayState.previousHour = play.previousHour;
    PlayState.previousMinute = play.previousMinute;
    PlayState.reservedHold = play.reservedHold;
    PlayState.noticeHold = play.noticeHold;
    PlayState.realFrameMs = play.realFrameMs;
    PlayState.averageFrameMs = play.averageFrameMs;
    PlayState.pauseFlag = play.pauseFlag;
    PlayState.fixedStep = play.fixedStep;
    GameCalendar = v.c;
    CalendarWindowState = v.window;
    ClockCarry = v.k;
    BusinessCycle = v.b;
    MoneyGoals = v.goals;
    NoticeQueue = v.notices;
    CalendarMarkList = v.marks;
    SavedViewCentre = v.viewCentre;
    ViewRotationCopy = v.viewRotation;
    SetGameSpeedSetting(v.speedSetting);
    SaveFormatVersion = v.version;
    return 1;
}
