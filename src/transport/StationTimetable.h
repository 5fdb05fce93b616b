#pragma once
// The station timetables: one record per station index (0 to 99). For every
// platform line of the station and every train slot a record holds the
// minutes of the day at which that train departs from that line, a flag word
// (whether the train stops at all, how long it waits, on which kind of day it
// runs), the weekdays and the months on which it departs.
//
// An entry is addressed by a line index p (0 to 4) and a train slot t (0 to
// 59). The operations take the platform line L (1 to 5, the row position of
// a station cell) and map it to p: p = 0 while TimetableOptions is 1 (one
// timetable serves every line) or when L is below 1, else L - 1.
//
// The records are saved as they lie in memory (saved-game section 16).
#include "core/ChangeStamp.h"
#include "transport/MinuteBitmap.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

static_assert(std::endian::native == std::endian::little, "the saved records are little-endian memory images");

inline constexpr int kTimetableLines = 5;
inline constexpr int kTimetableTrains = 60;
inline constexpr int kTimetableRecords = 100;

// EntryFlags bits.
inline constexpr std::uint16_t kEntryPass = 0x0001;
inline constexpr std::uint16_t kEntryReverse = 0x0002;
inline constexpr std::uint16_t kEntryUnload = 0x0004;
inline constexpr std::uint16_t kEntryLoad = 0x0008;
inline constexpr std::uint16_t kEntryWaitOpposite = 0x0010;
inline constexpr std::uint16_t kEntryWaitOvertake = 0x0020;
inline constexpr std::uint16_t kEntryStop = 0x0040;
inline constexpr std::uint16_t kEntryDaysOff = 0x0080;
inline constexpr std::uint16_t kEntryWorkingDays = 0x0100;
inline constexpr std::uint16_t kEntryHourStop = 0x0200;
inline constexpr std::uint16_t kEntryWaitArrival = 0x0400;
inline constexpr std::uint16_t kEntryDetailed = 0x8000;

// What a fresh entry holds: material put down and taken on, the one-hour
// stop, every weekday and every month.
inline constexpr std::uint16_t kInitialEntryFlags = kEntryUnload | kEntryLoad | kEntryHourStop; // 524
inline constexpr std::uint8_t kEveryWeekday = 127;
inline constexpr std::uint16_t kEveryMonth = 4'095;

struct StationTimetableRecord {
    // [p][t]: at p x 10,800 + t x 180.
    std::uint8_t DepartureBitmaps[kTimetableLines][kTimetableTrains][kMinuteBitmapBytes];
    // [t][p] from here on.
    std::uint16_t EntryFlags[kTimetableTrains][kTimetableLines];
    std::uint8_t WeekdayMask[kTimetableTrains][kTimetableLines]; // bit 0 Monday .. bit 6 Sunday
    std::uint16_t MonthMask[kTimetableTrains][kTimetableLines];  // bit m - 1 for month m
    std::uint8_t Reserved[2'400];
};
static_assert(sizeof(StationTimetableRecord) == 57'900);
static_assert(offsetof(StationTimetableRecord, EntryFlags) == 54'000);
static_assert(offsetof(StationTimetableRecord, WeekdayMask) == 54'600);
static_assert(offsetof(StationTimetableRecord, MonthMask) == 54'900);
static_assert(offsetof(StationTimetableRecord, Reserved) == 55'500);

inline constexpr std::size_t kTimetableSectionSize = sizeof(StationTimetableRecord) * kTimetableRecords; // 5,790,000

// 1: line index 0 serves every platform line. Not saved; the window layer
// sets it from its per-line timetable option.
extern std::int32_t TimetableOptions;

// The line index an operation uses for platform line L.
int TimetableLineIndex(int line);

class CStationTimetable {
public:
    CStationTimetable();
    virtual ~CStationTimetable();
    CStationTimetable(const CStationTimetable&) = delete;
    CStationTimetable& operator=(const CStationTimetable&) = delete;

    // The 100 records: allocated and freed whole. ConstructArray returns 0
    // when memory runs out.
    [[nodiscard]] int ConstructArray();
    void DestroyArray();
    // TimetableOptions 1, then Init for every record.
    void InitAll();

    // Record i, or null outside 0 to 99 and before ConstructArray.
    StationTimetableRecord* Record(int index);
    const StationTimetableRecord* Record(int index) const;

    // The fresh form of one record: every bitmap empty but minute 0 of the
    // lines the line mapping reaches, the initial flags and masks, a zero tail.
    static void Init(StationTimetableRecord& record);

    // Flag bits of one entry. n is 0 to 10 or 15; any other n is a caller
    // fault and changes or finds nothing.
    static void SetSlotFlag(int bit, int line, StationTimetableRecord& record, int train);
    static void ClearSlotFlag(int bit, int line, StationTimetableRecord& record, int train);
    [[nodiscard]] static int TestSlotFlag(int bit, int line, const StationTimetableRecord& record, int train);
    static void SetSlotFlag15(int line, StationTimetableRecord& record, int train) {
        SetSlotFlag(15, line, record, train);
    }
    static void ClearSlotFlag15(int line, StationTimetableRecord& record, int train) {
        ClearSlotFlag(15, line, record, train);
    }
    // Month mask and weekday mask; the tests are 1 when any bit of the mask
    // is set.
    static void SetSlotWordBits(int line, StationTimetableRecord& record, int train, std::uint16_t mask);
    static void ClearSlotWordBits(int line, StationTimetableRecord& record, int train, std::uint16_t mask);
    [[nodiscard]] static int TestSlotWordBits(
        int line, const StationTimetableRecord& record, int train, std::uint16_t mask);
    static void SetSlotByteBits(int line, StationTimetableRecord& record, int train, std::uint8_t mask);
    static void ClearSlotByteBits(int line, StationTimetableRecord& record, int train, std::uint8_t mask);
    [[nodiscard]] static int TestSlotByteBits(
        int line, const StationTimetableRecord& record, int train, std::uint8_t mask);

    // Departure bitmap of one entry: minutes hour x 60 + minute ... + count - 1,
    // clamped to the day.
    static void SetDepartures(int hour, int minute, int line, StationTimetableRecord& record, int train, int count);
    static void ClearDepartures(int hour, int minute, int line, StationTimetableRecord& record, int train, int count);
    [[nodiscard]] static int IsDeparture(
        int line, int minute, int hour, const StationTimetableRecord& record, int train);
    [[nodiscard]] static int HasNoDepartures(int line, const StationTimetableRecord& record, int train);

    // For every record, train and platform line 1 to 5 whose flag word (read
    // through the line mapping) runs only on days off or only on working
    // days: the weekday mask of that train and line (index L - 1, without the
    // mapping) becomes every day. Run when a game starts or is loaded.
    void ResetWeekdayMasks();

    // Saved-game section 16: the records as they lie in memory.
    static constexpr std::size_t GetSectionSize() { return kTimetableSectionSize; }
    [[nodiscard]] int WriteSection(std::span<std::uint8_t> destination) const;
    // The bytes WriteSection writes, where they are (empty without records).
    [[nodiscard]] std::span<const std::uint8_t> SectionBytes() const;
    // Any bytes of the right size are a valid timetable; 0 for another size
    // (nothing changes).
    [[nodiscard]] int ReadSection(std::span<const std::uint8_t> source);
    // The same; records that hold what was handed at `handedAt` (the stamp
    // `after` gave then) and are untouched since already hold those bytes
    // and are not copied again. `after` names the records as the read left
    // them.
    [[nodiscard]] int ReadSection(std::span<const std::uint8_t> source, ChangeStamp handedAt, ChangeStamp& after);

    // Names the records as they are now: every writable access and every
    // operation that writes them moves it (see ChangeStamp).
    ChangeStamp Stamp() const { return changes_.Stamp(); }

private:
    std::unique_ptr<StationTimetableRecord[]> records_;
    ChangeCounter changes_;
};

// What the timetable editor shows of one entry (per train slot and line):
// the stop mode, the departures' first minute and interval with the two
// flags of the analysis below, and the summaries of the flag word, the
// weekdays and the months.
struct TimetableEditorEntry {
    std::int32_t departureMode = 0; // the stop mode; kDepartureFromBitmap: departures from the bitmap
    std::int32_t firstMinute = 0;
    std::int32_t interval = 0;
    std::int32_t noPattern = 0;
    std::int32_t irregular = 0;
    std::int32_t firstFlag = 0;   // flag bit 1: the train turns back
    std::int32_t secondValue = 0; // 2 x flag bit 2 + flag bit 3: the material work
    std::int32_t days = 0;        // 0 every day, 1 working days, 2 days off, 3 some days
    std::int32_t months = 0;      // 0 every month, 1 to 12 that month alone, 13 some months
    friend bool operator==(const TimetableEditorEntry&, const TimetableEditorEntry&) = default;
};
inline constexpr std::int32_t kDepartureFromBitmap = 5;

// Reads the departures of line index p, train t of a record into the
// editor's entry: the first departure and a repeat interval of whole hours
// when the departures follow one, else the no-pattern or irregular flag.
// Returns 0 for a regular pattern (or a single departure), 1 otherwise
// (and 0 at once when the entry's mode is not departures from the bitmap).
int AnalyseDepartureMinutes(int line, int train, const StationTimetableRecord& record, TimetableEditorEntry& entry);
