/*
 * Edits a station's timetable, and the minute schedule of a set of points, for the trains selected
 * in the lists. A command finds the station's record again and changes the selected entries in it
 * and in the summary; commands that touch days, months, stop mode or minutes then rebuild the
 * summary and the editor copy from the record. The summary also carries input: WriteDepartures
 * takes the first minutes and the interval from it, so the setters change it before they write.
 * The state is held in globals, and a successful station lookup changes which station is shown,
 * even when a query makes it.
 */
#include "ui/TimetableEditor.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/Calendar.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"
#include "ui/windows/StationWindowQuestions.h"

#include <algorithm>
#include <bit>
#include <utility>

TimetableEditorRecord TimetableEditor;
StationSummaryTable StationSummary{};
TimetableCursorRecord TimetableCursor;
// One index serves both the station list and the timetable records; -1 until a station has been
// found.
std::int32_t ShownStationIndex = -1;
StationTimetableRecord* ShownTimetableRecord = nullptr;
PointsEditorRecord PointsEditor;
// Each train's setting at the current game minute, not for the whole day; LoadPointsRouteChoices
// refills it.
std::array<std::int32_t, kEditorTrains> PointsRouteChoice{};
TimetableTemplateRecord TimetableTemplate;

namespace kv_timetable_editor {
namespace {

constexpr int kFirstDepartureStep = 10; // a regular first departure lies on a 10-minute mark
constexpr std::uint8_t kLineStopsAny = 255;

// The flag-word bit of each stop mode (mode 5 has none), in the order a
// set bit overrides the one before when an entry is read.
constexpr std::array<std::uint16_t, kStopModeCount> kModeBits = {
    kEntryHourStop, kEntryPass, kEntryWaitOpposite, kEntryWaitOvertake, kEntryWaitArrival, 0, kEntryStop};
// Cleared as a whole before a new mode bit is set, so that a written entry holds at most one.
constexpr std::uint16_t kAllModeBits =
    kEntryHourStop | kEntryPass | kEntryWaitOpposite | kEntryWaitOvertake | kEntryWaitArrival | kEntryStop;
// The weekday mask's bit of each day flag (Sunday, Monday .. Saturday).
constexpr std::array<std::uint8_t, kDaysPerWeek> kDayBits = {64, 1, 2, 4, 8, 16, 32};
constexpr std::uint16_t kMonthBitsMask = 0x0FFF;
// The top four bits of the month word are not months; SetEntryMonths keeps them.
constexpr std::uint16_t kMonthWordTop = 0xF000;

bool IsTrain(int t) { return t >= 0 && t < kEditorTrains; }
bool IsLine(int p) { return p >= 0 && p < kEditorLines; }
bool OnGrid(int x, int y, int level) { return OnMap(x, y) && level >= 0 && level < CWorldGrid::kLevels; }

int PerLineOption() { return OptionValue(OptionId::TimetablePerPlatformLine); }

// The entry's fields through the line mapping (line p is passed as p + 1).
std::uint16_t& FlagWord(StationTimetableRecord& r, int t, int p) {
    return r.EntryFlags[std::size_t(t)][std::size_t(TimetableLineIndex(p + 1))];
}
std::uint8_t& WeekdayMask(StationTimetableRecord& r, int t, int p) {
    return r.WeekdayMask[std::size_t(t)][std::size_t(TimetableLineIndex(p + 1))];
}
std::uint16_t& MonthMask(StationTimetableRecord& r, int t, int p) {
    return r.MonthMask[std::size_t(t)][std::size_t(TimetableLineIndex(p + 1))];
}

// The last matching bit in table order wins: with the bits of modes 0 and 1 both set the answer is
// 1. A word with no mode bit reads as departures by minute, which is how that mode is stored.
int StopModeOf(std::uint16_t flags) {
    int mode = kStopDepartures;
    for (int m = 0; m < kStopModeCount; ++m)
        if (kModeBits[std::size_t(m)] != 0 && (flags & kModeBits[std::size_t(m)]) != 0) mode = m;
    return mode;
}

// The station record at the cell (resolved to its owner), or null.
StationRecord* StationAt(int x, int y, int level) {
    CStationList* stations = SingletonTable.stationList;
    if (!stations || !OnGrid(x, y, level)) return nullptr;
    if (const CWorldGrid* grid = SingletonTable.worldGrid) {
        (void)grid->ResolveCell(x, y, level);
        // The resolved cell can differ from the one tested above, so its range is checked again
        // before the lookup.
        if (!OnGrid(x, y, level)) return nullptr;
    }
    return stations->FindByCell(x, y, level);
}

// The station at the cell becomes the shown one, with its timetable record
// at the station's own index (a free record before it does not move it).
StationRecord* FindShownStation(int x, int y, int level) {
    StationRecord* station = StationAt(x, y, level);
    if (!station) return nullptr;
    ShownStationIndex = SingletonTable.stationList->IndexOf(station);
    SetShownStation(ShownStationIndex);
    CStationTimetable* timetables = SingletonTable.stationTimetable;
    ShownTimetableRecord = timetables ? timetables->Record(ShownStationIndex) : nullptr;
    return station;
}

// The selected entries as option 25 says.
template<typename F>
void ForEachSelectedEntry(F f) {
    const int option = PerLineOption();
    if (option != 0 && option != 1) return;
    for (int t = 0; t < kEditorTrains; ++t) {
        if (ListSelectionArrays.trainRows[std::size_t(t)] != 1) continue;
        if (option == 0) {
            f(t, 0);
            continue;
        }
        for (int p = 0; p < kEditorLines; ++p)
            if (ListSelectionArrays.trainLines[std::size_t(t)][std::size_t(p)] == 1) f(t, p);
    }
}

TimetableEditorEntry& Summary(int t, int p) { return StationSummary[std::size_t(SummaryIndex(t, p))]; }

// The cursor is clamped, so a train or line outside the table still names a valid row.
const TimetableEditorEntry& CursorRow() {
    const int t = std::clamp(TimetableCursor.train, 0, kEditorTrains - 1);
    const int p = std::clamp(TimetableCursor.line, 0, kEditorLines - 1);
    return StationSummary[std::size_t(SummaryIndex(t, p))];
}

// Works on ShownStationIndex, so FindShownStation must have succeeded first; the commands ensure
// this through CommandRecord.
void Restamp(int t) {
    if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->RestampStopAtStation(t, ShownStationIndex);
}

// The scan shared by the station and the points minute flags: the first run
// of set minutes, its length, the gap to the next set minute; the index of
// that second departure (-1 when there is none).
struct MinuteScan {
    int first = 0;
    int interval = 0;
    int runLength = 0;
    int second = -1;
    int setCount = 0;
};
// One pass over the day. Minutes 480, 481 and 540 give first 480, runLength 2, interval 60, second
// 540 and setCount 3. An empty day leaves first at 0, the same as a departure at midnight, so
// callers must tell the two apart by runLength or setCount.
MinuteScan ScanMinutes(const std::array<std::uint8_t, kMinutesPerDay>& flags) {
    MinuteScan s;
    int state = 0;
    for (int m = 0; m < kMinutesPerDay; ++m) {
        const bool set = flags[std::size_t(m)] != 0;
        if (set) ++s.setCount;
        switch (state) {
        case 0:
            if (set) {
                s.first = m;
                s.runLength = 1;
                state = 1;
            }
            break;
        case 1:
            if (set)
                ++s.runLength;
            else
                state = 2;
            break;
        case 2:
            if (set) {
                // Measured from the start of the first run, not from its last minute.
                s.interval = m - s.first;
                s.second = m;
                state = 3;
            }
            break;
        // The first two departures are known by now; from here on only setCount grows.
        default: break;
        }
    }
    return s;
}

// The editor copy from one entry of the shown timetable; re-marks the
// entry's irregular bit. Entries other than departures lose their minutes.
void LoadEntry(StationTimetableRecord& r, int t, int p) {
    TimetableEditorRecord& e = TimetableEditor;
    const std::uint16_t flags = FlagWord(r, t, p);
    e.stopMode = std::uint8_t(StopModeOf(flags));
    // When both day bits are set, days off win over working days; LoadStationSummary uses the same
    // order.
    e.dayType = std::uint8_t((flags & kEntryDaysOff) ? kDaysOff
            : (flags & kEntryWorkingDays)            ? kDaysWorking
                                                     : kDaysByFlags);
    const std::uint8_t weekdays = WeekdayMask(r, t, p);
    for (int d = 0; d < kDaysPerWeek; ++d) {
        const bool weekend = d == 0 || d == kDaysPerWeek - 1;
        std::uint8_t on = (weekdays & kDayBits[std::size_t(d)]) != 0 ? 1 : 0;
        // A day type of working days or days off replaces the stored weekday mask, which counts
        // only for kDaysByFlags.
        if (e.dayType == kDaysWorking) on = weekend ? 0 : 1;
        if (e.dayType == kDaysOff) on = weekend ? 1 : 0;
        e.dayFlags[std::size_t(d)] = on;
    }
    const std::uint16_t months = MonthMask(r, t, p);
    for (int m = 0; m < kMonthsPerYear; ++m) e.monthFlags[std::size_t(m)] = (months >> m) & 1 ? 1 : 0;
    if (e.stopMode == kStopDepartures) {
        // IsDeparture takes the minute before the hour, while the points functions take the hour
        // first. Minute 490 of the day is asked for as 10, 8.
        for (int m = 0; m < kMinutesPerDay; ++m)
            e.minuteFlags[std::size_t(m)] = std::uint8_t(
                CStationTimetable::IsDeparture(p + 1, m % kEditorMinutesPerHour, m / kEditorMinutesPerHour, r, t));
    } else {
        // No departures: the analysis of the empty minutes, not the one of
        // the entry loaded before.
        e.minuteFlags.fill(0);
        e.firstMinute = 0;
        e.interval = 0;
        e.runLength = 0;
        // The stored minutes go as well, so the record holds no departures that its stop mode does
        // not use.
        CStationTimetable::ClearDepartures(0, 0, p + 1, r, t, kMinutesPerDay);
    }
    // Must come after the copy is complete, because the test reads the copy and not the record.
    // For departures it also fills firstMinute, interval and runLength through
    // AnalyseEditorMinutes.
    if (IsEntryIrregular())
        CStationTimetable::SetSlotFlag15(p + 1, r, t);
    else
        CStationTimetable::ClearSlotFlag15(p + 1, r, t);
}

// The timetable the commands write: the station of stationSelection's cell,
// found again (a loaded game holds the cell, not the record).
StationTimetableRecord* CommandRecord() {
    const StationSelectionRecord s = ShownStationCell();
    return FindShownStation(s.x, s.y, s.level) ? ShownTimetableRecord : nullptr;
}

// The end of every command: the summary and the copy of the cursor's entry.
void Reload() {
    const StationSelectionRecord s = ShownStationCell();
    LoadStationSummary(s.x, s.y, s.level);
    (void)LoadTimetableEntry(s.x, s.y, s.level, SelectedTrain, SelectedLine);
}

// Day 0 is Sunday and day 6 Saturday: working days set 1 to 5, days off set 0 and 6, and another
// type sets all seven.
void SetDayFlags(TimetableEditorRecord& e, int dayType) {
    for (int d = 0; d < kDaysPerWeek; ++d) {
        const bool weekend = d == 0 || d == kDaysPerWeek - 1;
        e.dayFlags[std::size_t(d)] = dayType == kDaysWorking ? !weekend : dayType == kDaysOff ? weekend : 1;
    }
}

// The index is written in every case, -1 when there is no schedule or no matching record, so it
// can be stored without testing the pointer.
PointsScheduleRecord* PointsRecordAt(int x, int y, int level, int count, int& index) {
    CPointsSchedule* schedule = SingletonTable.pointsSchedule;
    index = schedule ? schedule->FindRecord(count, x, y, level) : -1;
    return index >= 0 ? schedule->Record(index) : nullptr;
}

} // namespace

// Returns 1 as soon as the station is found. With a train or line out of range, or no timetable
// record, the station's name is still loaded but the editor copy keeps its old entry.
static int LoadTimetableEntry(int x, int y, int level, int train, int line) {
    if (PerLineOption() == 0) line = 0;
    StationRecord* station = FindShownStation(x, y, level);
    if (!station) return 0;
    LoadStationNameEdit(*station);
    if (ShownTimetableRecord && IsTrain(train) && IsLine(line)) LoadEntry(*ShownTimetableRecord, train, line);
    return 1;
}

// Fills the rows of all trains and lines, not just the selected ones, and whatever the per-line
// option says. Without a station or a timetable record the old rows stay.
static void LoadStationSummary(int x, int y, int level) {
    if (!FindShownStation(x, y, level) || !ShownTimetableRecord) return;
    StationTimetableRecord& r = *ShownTimetableRecord;
    for (int t = 0; t < kEditorTrains; ++t) {
        for (int p = 0; p < kEditorLines; ++p) {
            TimetableEditorEntry& s = Summary(t, p);
            const std::uint16_t flags = FlagWord(r, t, p);
            s.departureMode = StopModeOf(flags);
            s.firstFlag = (flags & kEntryReverse) ? 1 : 0;
            // The two work bits are independent, so an entry with both gets the sum of the two
            // values.
            s.secondValue = ((flags & kEntryUnload) ? kWorkUnload : 0) + ((flags & kEntryLoad) ? kWorkLoad : 0);
            if (flags & kEntryDaysOff)
                s.days = kDaysOff;
            else if (flags & kEntryWorkingDays)
                s.days = kDaysWorking;
            else
                s.days = (WeekdayMask(r, t, p) & kEveryWeekday) == kEveryWeekday ? kDaysByFlags : kDaysSome;
            // The top bits are masked off, or they would be counted as months. Only bit 3 set
            // gives a count of 1 and month 4; no bit gives 0, and two to eleven bits give
            // kSomeMonths.
            const std::uint16_t months = MonthMask(r, t, p) & kMonthBitsMask;
            const int count = std::popcount(months);
            s.months = count == kMonthsPerYear ? kAllMonths
                : count > 1                    ? kSomeMonths
                : count == 1                   ? std::countr_zero(months) + 1
                                               : 0;
            // Zeroed first, so that no value of the station shown before can remain where the
            // analysis sets none.
            s.firstMinute = 0;
            s.interval = 0;
            (void)AnalyseDepartureMinutes(p, t, r, s);
        }
    }
}

// An entry is irregular when its minutes are, when it goes by day flags and a day is off, or when
// its months are neither exactly one nor all twelve. Three months, or none, are irregular whatever
// the rest says.
static int IsEntryIrregular() {
    const TimetableEditorRecord& e = TimetableEditor;
    // Run before the other tests decide, since it also stores the first minute, interval and run
    // length in the editor.
    int r = e.stopMode == kStopDepartures ? AnalyseEditorMinutes() : 0;
    if (e.dayType == kDaysByFlags && std::count(e.dayFlags.begin(), e.dayFlags.end(), 0) != 0) r = 1;
    const auto months = std::count_if(e.monthFlags.begin(), e.monthFlags.end(), [](std::uint8_t f) { return f != 0; });
    return months != 1 && months != kMonthsPerYear ? 1 : r;
}

// Returns 0 for a regular pattern, 1 otherwise. Departures at 490, 610, 730 and so on to 1330 are
// regular: 490 is ten past the hour, the interval of 120 is whole hours, and the next one, 1450,
// lies past the day's end. The three results are stored before the first return, so they are fresh
// for irregular entries too.
static int AnalyseEditorMinutes() {
    TimetableEditorRecord& e = TimetableEditor;
    const MinuteScan s = ScanMinutes(e.minuteFlags);
    e.firstMinute = s.first;
    e.interval = s.interval;
    e.runLength = s.runLength;
    // A departures entry without any departure counts as irregular.
    if (s.runLength == 0) return 1;
    if (s.first % kEditorMinutesPerHour % kFirstDepartureStep != 0) return 1;
    // Without a second departure only a single lone minute is regular; an unbroken run of several
    // is not.
    if (s.second < 0) return s.runLength == 1 ? 0 : 1;
    if (s.interval % kEditorMinutesPerHour != 0) return 1;
    // From the second departure's hour on, a departure one interval after
    // the last one must be set and every other minute clear.
    int last = s.second;
    // The loop starts at the full hour of the second departure: for 610 that is 600. The second
    // departure itself is skipped, as it is the starting point of the chain.
    for (int m = s.second / kEditorMinutesPerHour * kEditorMinutesPerHour; m < kMinutesPerDay; ++m) {
        if (m == s.second) continue;
        const bool set = e.minuteFlags[std::size_t(m)] != 0;
        if (m == last + s.interval) {
            if (!set) return 1;
            last = m;
        } else if (set) {
            return 1;
        }
    }
    return 0;
}

// The departures of the selected entries for the mode, each entry then
// reloaded; the stop mode command restamps its trains itself (only for the
// modes that depart by time).
static void WriteDepartures(int mode, bool restamp) {
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    // The cursor row's interval serves all selected entries, while each entry keeps its own first
    // minute. The lookup above does not refresh the summary, so values a setter has just put there
    // are still in place.
    const int interval = CursorRow().interval;
    ForEachSelectedEntry([&](int t, int p) {
        const int first = Summary(t, p).firstMinute;
        CStationTimetable::ClearDepartures(0, 0, p + 1, r, t, kMinutesPerDay);
        if (mode == kStopDepartures && first >= 0 && first < kMinutesPerDay) {
            CStationTimetable::SetDepartures(0, first, p + 1, r, t, 1);
            // An interval of 0 must not reach the loop, which would then never advance.
            if (interval >= 1)
                for (int k = first + interval; k < kMinutesPerDay; k += interval)
                    CStationTimetable::SetDepartures(0, k, p + 1, r, t, 1);
        }
        // Goes by the stored flags, not by the mode argument: an entry whose flags hold another
        // stop mode loses the minutes just written. It also renews the entry's irregular bit.
        LoadEntry(r, t, p);
        if (restamp) Restamp(t);
    });
    // Rebuilds the summary from the record, so the summary then shows what was really stored.
    Reload();
}

// A month from 1 to 12 leaves that single month set: 4 sets bit 3, the mask 0x0008. A value out of
// range means all months.
static void SetEntryMonths(int month) {
    if (month < 0 || month > kMonthsPerYear) month = kAllMonths;
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    ForEachSelectedEntry([&](int t, int p) {
        // The old months must go first, because the call below only adds bits.
        MonthMask(r, t, p) &= kMonthWordTop;
        Summary(t, p).months = month;
        CStationTimetable::SetSlotWordBits(
            p + 1, r, t, month == kAllMonths ? kMonthBitsMask : std::uint16_t(1u << (month - 1)));
        Restamp(t);
    });
    Reload();
}

// Sets one of the three plain day types; single weekdays cannot be chosen here.
static void SetEntryDays(int dayType) {
    if (dayType < 0 || dayType > kDaysOff) dayType = kDaysByFlags;
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    ForEachSelectedEntry([&](int t, int p) {
        Summary(t, p).days = dayType;
        // Every weekday bit is set for all types, so that only the two flags limit the days.
        // Without either flag the entry then runs every day and the summary reads it as
        // kDaysByFlags, not kDaysSome.
        WeekdayMask(r, t, p) |= kEveryWeekday;
        std::uint16_t& flags = FlagWord(r, t, p);
        flags = std::uint16_t(flags & ~(kEntryWorkingDays | kEntryDaysOff));
        if (dayType == kDaysWorking) flags |= kEntryWorkingDays;
        if (dayType == kDaysOff) flags |= kEntryDaysOff;
        Restamp(t);
    });
    Reload();
}

// Stores the mode in the flag word and the summary, then lets WriteDepartures rewrite the minutes.
// A mode out of range becomes kStopHourStop.
static void SetEntryMode(int mode) {
    if (mode < 0 || mode >= kStopModeCount) mode = kStopHourStop;
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    CTrainFleet* fleet = SingletonTable.trainFleet;
    ForEachSelectedEntry([&](int t, int p) {
        TimetableEditorEntry& s = Summary(t, p);
        s.departureMode = mode;
        std::uint16_t& flags = FlagWord(r, t, p);
        // The mode for departures has no bit of its own, so for it this only clears, and
        // StopModeOf reads the bare word back as departures.
        flags = std::uint16_t((flags & ~kAllModeBits) | kModeBits[std::size_t(mode)]);
        // The three waiting modes also reset the train's passed and stopped lines to 255. This
        // concerns the train's whole run record, not only this station.
        if (fleet && (mode == kStopWaitOpposite || mode == kStopWaitOvertake || mode == kStopWaitArrival)) {
            TrainRunRecord& run = fleet->runs[std::size_t(t)];
            std::fill(std::begin(run.passedLines), std::end(run.passedLines), kLineStopsAny);
            std::fill(std::begin(run.stoppedLines), std::end(run.stoppedLines), kLineStopsAny);
        }
        // WriteDepartures reads these rows afterwards, so they have to be settled inside this
        // loop.
        if (mode != kStopDepartures) s.firstMinute = s.interval = 0;
        // Must be tested before the bit is cleared below. The first minute goes too, so a detailed
        // entry switched to departures starts with the single minute 0.
        if (flags & kEntryDetailed) {
            // Back to the plain form: every day, every month.
            s.firstMinute = s.interval = 0;
            WeekdayMask(r, t, p) |= kEveryWeekday;
            flags = std::uint16_t(flags & ~(kEntryWorkingDays | kEntryDaysOff));
            MonthMask(r, t, p) |= kMonthBitsMask;
        }
        flags = std::uint16_t(flags & ~kEntryDetailed);
        if (mode == kStopHourStop || mode == kStopDepartures) Restamp(t);
    });
    // The trains that need it were restamped in the loop, so the write is told not to do it again.
    WriteDepartures(mode, false);
}

static void ApplyEntryDepartures(int mode) { WriteDepartures(mode, true); }

// Changes only the summary; the record is written by ApplyEntryDepartures, which reads the
// interval back from the cursor row. An interval out of range becomes 0, a single departure.
static void SetEntryInterval(int minutes) {
    if (minutes < 0 || minutes >= kMinutesPerDay) minutes = 0;
    ForEachSelectedEntry([&](int t, int p) { Summary(t, p).interval = minutes; });
    ApplyEntryDepartures(kStopDepartures);
}

// Replaces the minute within the hour and takes the hour from the cursor row for all selected
// entries. With the cursor row at 490, a minute of 30 gives 480 + 30 = 510.
static void SetEntryFirstMinute(int minute) {
    if (minute < 0 || minute >= kEditorMinutesPerHour) minute = 0;
    const int hourPart = CursorRow().firstMinute / kEditorMinutesPerHour * kEditorMinutesPerHour;
    ForEachSelectedEntry([&](int t, int p) { Summary(t, p).firstMinute = hourPart + minute; });
    ApplyEntryDepartures(kStopDepartures);
}

// The counterpart for the hour: with the cursor row at 490, hour 9 gives 10 + 540 = 550 in all
// selected entries.
static void SetEntryFirstHour(int hour) {
    if (hour < 0 || hour >= kEditorHoursPerDay) hour = 0;
    const int minutePart = CursorRow().firstMinute % kEditorMinutesPerHour;
    ForEachSelectedEntry([&](int t, int p) { Summary(t, p).firstMinute = minutePart + kEditorMinutesPerHour * hour; });
    ApplyEntryDepartures(kStopDepartures);
}

// Writes the summary and the flag word side by side, so no reload follows and the editor copy is
// left as it is. The trains are not restamped.
static void SetEntryCargoMode(int mode) {
    if (mode < 0 || mode > kWorkBoth) mode = 0;
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    ForEachSelectedEntry([&](int t, int p) {
        Summary(t, p).secondValue = mode;
        std::uint16_t& flags = FlagWord(r, t, p);
        // Both bits are cleared first, so that mode 0 leaves neither and a single work mode drops
        // the other one.
        flags = std::uint16_t(flags & ~(kEntryUnload | kEntryLoad));
        if (mode == kWorkUnload || mode == kWorkBoth) flags |= kEntryUnload;
        if (mode == kWorkLoad || mode == kWorkBoth) flags |= kEntryLoad;
    });
}

// Follows the cargo command: summary and record are written together, without a reload or a
// restamp.
static void SetEntryFirstFlag(int value) {
    const std::uint8_t v = std::uint8_t(value);
    StationTimetableRecord* record = CommandRecord();
    if (!record) return;
    StationTimetableRecord& r = *record;
    ForEachSelectedEntry([&](int t, int p) {
        Summary(t, p).firstFlag = v;
        std::uint16_t& flags = FlagWord(r, t, p);
        flags = v != 0 ? std::uint16_t(flags | kEntryReverse) : std::uint16_t(flags & ~kEntryReverse);
    });
}

// Compares the editor copy with one stored entry, cheap fields first and the minutes last. The
// answer is also 0 when there is nothing to compare with: train or line out of range, no station
// or no timetable record.
static int IsEntryModified(int train, int x, int y, int level, int line) {
    if (PerLineOption() == 0) line = 0;
    if (!IsTrain(train) || !IsLine(line) || !FindShownStation(x, y, level) || !ShownTimetableRecord) return 0;
    StationTimetableRecord& r = *ShownTimetableRecord;
    const TimetableEditorRecord& e = TimetableEditor;
    // While the template window is open the editor is measured against the template's stop mode,
    // otherwise against the summary's.
    const int storedMode = WindowTable[WindowTimetableTemplate].open != 0 ? TimetableTemplate.stopMode
                                                                          : Summary(train, line).departureMode;
    if (e.stopMode != storedMode) return 1;
    const std::uint16_t flags = FlagWord(r, train, line);
    if (e.dayType == kDaysWorking && !(flags & kEntryWorkingDays)) return 1;
    if (e.dayType == kDaysOff && !(flags & kEntryDaysOff)) return 1;
    // Single weekdays count only for this type; for the other two the flag alone decides. A stored
    // day flag is a difference by itself, whatever the weekday mask holds.
    if (e.dayType == kDaysByFlags) {
        if (flags & (kEntryWorkingDays | kEntryDaysOff)) return 1;
        for (int d = 0; d < kDaysPerWeek; ++d)
            if ((e.dayFlags[std::size_t(d)] != 0) != ((WeekdayMask(r, train, line) & kDayBits[std::size_t(d)]) != 0))
                return 1;
    }
    for (int m = 0; m < kMonthsPerYear; ++m)
        if ((e.monthFlags[std::size_t(m)] != 0) != (((MonthMask(r, train, line) >> m) & 1) != 0)) return 1;
    // For the other stop modes the minutes have no meaning and are not compared.
    if (e.stopMode == kStopDepartures)
        for (int m = 0; m < kMinutesPerDay; ++m)
            if ((e.minuteFlags[std::size_t(m)] != 0) !=
                (CStationTimetable::IsDeparture(
                     line + 1, m % kEditorMinutesPerHour, m / kEditorMinutesPerHour, r, train) != 0))
                return 1;
    return 0;
}

static int IsEditorModified(int x, int y, int level) {
    const int option = PerLineOption();
    if (option != 0 && option != 1) return 0;
    for (int t = 0; t < kEditorTrains; ++t) {
        if (ListSelectionArrays.trainRows[std::size_t(t)] != 1) continue;
        const int lines = option == 1 ? StationLines() : 1;
        for (int p = 0; p < lines; ++p) {
            if (option == 1 && ListSelectionArrays.trainLines[std::size_t(t)][std::size_t(p)] != 1) continue;
            if (IsEntryModified(t, x, y, level, p)) return 1;
        }
    }
    return 0;
}

// Fills the editor copy alone; the timetable record is not written. The station must exist, or
// nothing is changed and 0 is returned.
static int LoadEntryFromTemplate(int x, int y, int level) {
    if (!FindShownStation(x, y, level)) return 0;
    TimetableEditorRecord& e = TimetableEditor;
    const TimetableTemplateRecord& tp = TimetableTemplate;
    e.stopMode = std::uint8_t(std::clamp(tp.stopMode, 0, kStopModeCount - 1));
    if (tp.dayType >= kDaysByFlags && tp.dayType <= kDaysOff) {
        SetDayFlags(e, tp.dayType);
        e.dayType = std::uint8_t(tp.dayType);
    } else {
        // The type falls back to single days, but the day flags keep what the editor held before.
        e.dayType = kDaysByFlags;
    }
    if (tp.month == kAllMonths)
        e.monthFlags.fill(1);
    else if (tp.month >= 1 && tp.month <= kMonthsPerYear) {
        e.monthFlags.fill(0);
        e.monthFlags[std::size_t(tp.month - 1)] = 1;
    } else {
        // Here too the month flags stay as they were.
        e.monthType = 0;
    }
    e.minuteFlags.fill(0);
    const int start = tp.startHour * kEditorMinutesPerHour + tp.startMinute;
    // With this option value the minutes stay clear even for departures.
    const bool oneTimetable = TimetableOptions == 1;
    if (e.stopMode == kStopDepartures && !oneTimetable && start >= 0 && start < kMinutesPerDay &&
        tp.intervalHours >= 0 && tp.intervalHours < kEditorHoursPerDay) {
        const int step = tp.intervalHours * kEditorMinutesPerHour;
        // A start at 8:10 with an interval of 2 hours sets 490, 610 and on to 1330.
        for (int m = start; m < kMinutesPerDay; m += step) {
            e.minuteFlags[std::size_t(m)] = 1;
            // An interval of 0 hours means one departure; without this exit the loop would stay on
            // the same minute forever.
            if (step == 0) break;
        }
    }
    return 1;
}

// When no record matches, the editor gets a null record and index -1 while the route choices keep
// their old values. Callers should go by the record, not by the choices.
static void LoadPointsRouteChoices(int x, int y, int level, int count) {
    int index = -1;
    PointsScheduleRecord* record = PointsRecordAt(x, y, level, count, index);
    PointsEditor.record = record;
    PointsEditor.index = index;
    if (!record) return;
    for (int t = 0; t < kEditorTrains; ++t)
        PointsRouteChoice[std::size_t(t)] =
            CPointsSchedule::TestMinuteBit(t, GameCalendar.hour, GameCalendar.minute, *record);
}

// Copies one train's day into the editor and refreshes that train's bit in the fleet's mask for
// these points, so loading writes to the fleet as well.
static void LoadPointsMinutes(int x, int y, int level, int count, int train) {
    int index = -1;
    PointsScheduleRecord* record = PointsRecordAt(x, y, level, count, index);
    if (!record || !IsTrain(train)) return;
    for (int m = 0; m < kMinutesPerDay; ++m)
        PointsEditor.minuteFlags[std::size_t(m)] = std::uint8_t(
            CPointsSchedule::TestMinuteBit(train, m / kEditorMinutesPerHour, m % kEditorMinutesPerHour, *record));
    // The one is 64 bits wide before the shift; a plain int would not reach trains from 32 up.
    const std::uint64_t bit = std::uint64_t(1) << train;
    if (CTrainFleet* fleet = SingletonTable.trainFleet) {
        std::uint64_t& mask = fleet->pointsTrainMasks[std::size_t(index)];
        // The bit is set when the day is mixed and cleared when one setting holds all day. The
        // analysis reads the minutes copied just above.
        mask = AnalysePointsMinutes() ? mask | bit : mask & ~bit;
    }
}

// Returns 1 only when some minutes are set and some are clear. Unlike the station analysis it does
// not judge the spacing: a day with all 1440 minutes set gives 0, with a run length of 1440 and an
// interval of 0.
static int AnalysePointsMinutes() {
    const MinuteScan s = ScanMinutes(PointsEditor.minuteFlags);
    PointsEditor.firstMinute = s.first;
    PointsEditor.interval = s.interval;
    PointsEditor.runLength = s.runLength;
    return s.setCount != 0 && s.setCount != kMinutesPerDay ? 1 : 0;
}

// Gives the selected trains one setting for the whole day, replacing any mixed schedule they had.
static void SetPointsRouteForSelected(int setting) {
    const PointsSelectionRecord ps = ShownPointsCell();
    const int count = ps.values[kPointsPickCount];
    if (!OnGrid(ps.x, ps.y, ps.level)) return;
    // Points with a train on them are left alone: the player gets a notice and no schedule is
    // touched.
    if (FindTrainAtCell(ps.x, ps.y, ps.level) > 0) {
        RaiseTimedNotice(notice::kTrainOnPoints);
        return;
    }
    int index = -1;
    PointsScheduleRecord* record = PointsRecordAt(ps.x, ps.y, ps.level, count, index);
    if (!record) return;
    setting = setting != 0 ? 1 : 0;
    CTrainFleet* fleet = SingletonTable.trainFleet;
    for (int t = 0; t < kEditorTrains; ++t) {
        if (ListSelectionArrays.trainRows[std::size_t(t)] != 1) continue;
        // A constant day is not a mixed one, so the train's mask bit goes. LoadPointsMinutes below
        // renews the bit for SelectedTrain only, so the others depend on this line.
        if (fleet) fleet->pointsTrainMasks[std::size_t(index)] &= ~(std::uint64_t(1) << t);
        PointsRouteChoice[std::size_t(t)] = setting;
        if (setting)
            CPointsSchedule::SetMinuteBits(t, 0, 0, *record, kMinutesPerDay);
        else
            CPointsSchedule::ClearMinuteBits(t, 0, 0, *record, kMinutesPerDay);
    }
    // Reads the choices back from the record, then the minutes of the train now selected, so the
    // editor shows the stored state.
    LoadPointsRouteChoices(ps.x, ps.y, ps.level, count);
    LoadPointsMinutes(ps.x, ps.y, ps.level, count, SelectedTrain);
}

// One loaded day is compared with every selected train, so trains whose schedules differ give 1
// even before an edit. Without a record the answer is 0.
static int IsPointsEditorModified(int x, int y, int level) {
    int index = -1;
    const PointsScheduleRecord* record = PointsRecordAt(x, y, level, 0, index);
    if (!record) return 0;
    for (int t = 0; t < kEditorTrains; ++t) {
        if (ListSelectionArrays.trainRows[std::size_t(t)] != 1) continue;
        for (int m = 0; m < kMinutesPerDay; ++m)
            if ((PointsEditor.minuteFlags[std::size_t(m)] != 0) !=
                (CPointsSchedule::TestMinuteBit(t, m / kEditorMinutesPerHour, m % kEditorMinutesPerHour, *record) != 0))
                return 1;
    }
    return 0;
}

// Refreshes each part only while its window is open; the points and the station are independent of
// each other.
static void ReloadEditorWindows() {
    if (IsWindowOpen(WindowPointsTool)) {
        const PointsSelectionRecord p = ShownPointsCell();
        LoadPointsRouteChoices(p.x, p.y, p.level, p.values[kPointsPickCount]);
        LoadPointsMinutes(p.x, p.y, p.level, p.values[kPointsPickCount], SelectedTrain);
    }
    if (IsWindowOpen(WindowStationTool)) Reload();
}

// Also drops the pointers to the shown timetable record and the points record, so neither outlives
// the data it pointed to. The list selection and the fleet's masks are not reset here.
static void ResetTimetableEditorState() {
    TimetableEditor = TimetableEditorRecord{};
    StationSummary = StationSummaryTable{};
    TimetableCursor = TimetableCursorRecord{};
    ShownStationIndex = -1;
    ShownTimetableRecord = nullptr;
    PointsEditor = PointsEditorRecord{};
    PointsRouteChoice.fill(0);
    TimetableTemplate = TimetableTemplateRecord{};
}

} // namespace kv_timetable_editor

// The interface forwards to the implementation, which keeps its helpers to
// itself.
int LoadTimetableEntry(int x, int y, int level, int train, int line) {
    return kv_timetable_editor::LoadTimetableEntry(x, y, level, train, line);
}
void LoadStationSummary(int x, int y, int level) { kv_timetable_editor::LoadStationSummary(x, y, level); }
// The one forward under a different name. It makes the found station the shown one but loads
// neither its summary nor an entry.
StationRecord* ShowStationAtCell(int x, int y, int level) { return kv_timetable_editor::FindShownStation(x, y, level); }
int IsEntryIrregular() { return kv_timetable_editor::IsEntryIrregular(); }
int AnalyseEditorMinutes() { return kv_timetable_editor::AnalyseEditorMinutes(); }
void SetEntryMonths(int month) { kv_timetable_editor::SetEntryMonths(month); }
void SetEntryDays(int dayType) { kv_timetable_editor::SetEntryDays(dayType); }
void SetEntryMode(int mode) { kv_timetable_editor::SetEntryMode(mode); }
// Always restamps the trains of the selected entries; the variant that does not is reached only
// through SetEntryMode.
void ApplyEntryDepartures(int mode) { kv_timetable_editor::ApplyEntryDepartures(mode); }
void SetEntryInterval(int minutes) { kv_timetable_editor::SetEntryInterval(minutes); }
void SetEntryFirstMinute(int minute) { kv_timetable_editor::SetEntryFirstMinute(minute); }
void SetEntryFirstHour(int hour) { kv_timetable_editor::SetEntryFirstHour(hour); }
void SetEntryCargoMode(int mode) { kv_timetable_editor::SetEntryCargoMode(mode); }
void SetEntryFirstFlag(int value) { kv_timetable_editor::SetEntryFirstFlag(value); }
int IsEntryModified(int train, int x, int y, int level, int line) {
    return kv_timetable_editor::IsEntryModified(train, x, y, level, line);
}
int IsEditorModified(int x, int y, int level) { return kv_timetable_editor::IsEditorModified(x, y, level); }
int LoadEntryFromTemplate(int x, int y, int level) { return kv_timetable_editor::LoadEntryFromTemplate(x, y, level); }
void LoadPointsRouteChoices(int x, int y, int level, int count) {
    kv_timetable_editor::LoadPointsRouteChoices(x, y, level, count);
}
void LoadPointsMinutes(int x, int y, int level, int count, int train) {
    kv_timetable_editor::LoadPointsMinutes(x, y, level, count, train);
}
int AnalysePointsMinutes() { return kv_timetable_editor::AnalysePointsMinutes(); }
void SetPointsRouteForSelected(int setting) { kv_timetable_editor::SetPointsRouteForSelected(setting); }
int IsPointsEditorModified(int x, int y, int level) { return kv_timetable_editor::IsPointsEditorModified(x, y, level); }
void ReloadEditorWindows() { kv_timetable_editor::ReloadEditorWindows(); }
void ResetTimetableEditorState() { kv_timetable_editor::ResetTimetableEditorState(); }
