/*
 * Holds the station timetables in one block of records that is also their saved form, and reads
 * and edits single entries of it. The entry operations are static and work on a record the caller
 * fetched with Record; each checks the train slot and sends the platform line through
 * TimetableLineIndex, so TimetableOptions decides which entry is reached. The change counter
 * belongs to the list and not to a record: it moves when a writable record is handed out, and
 * ReadSection compares its stamp to skip a copy that is not needed. AnalyseDepartureMinutes turns
 * an entry's bitmap back into a first minute and an interval for the editor.
 */
#include "transport/StationTimetable.h"

#include "core/LifecycleTrace.h"
#include "core/Minutes.h"
#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <cstring>
#include <new>

std::int32_t TimetableOptions = 1;

namespace {

constexpr int kHighestEntryBit = 10;
constexpr int kDetailedBit = 15;

bool ValidTrain(int train) { return train >= 0 && train < kTimetableTrains; }

// Takes a bit number, not a mask. Bits 11 to 14 have no flag constant and are refused, so the flag
// operations can't set them in a saved word.
bool ValidFlagBit(int bit) { return (bit >= 0 && bit <= kHighestEntryBit) || bit == kDetailedBit; }

// The mapping brings any line into range, but the train is used as an index unchecked, so callers
// run ValidTrain first.
MinuteBitmap Bitmap(StationTimetableRecord& record, int line, int train) {
    return MinuteBitmap(record.DepartureBitmaps[TimetableLineIndex(line)][train], kMinuteBitmapBytes);
}

ConstMinuteBitmap Bitmap(const StationTimetableRecord& record, int line, int train) {
    return ConstMinuteBitmap(record.DepartureBitmaps[TimetableLineIndex(line)][train], kMinuteBitmapBytes);
}

} // namespace

int TimetableLineIndex(int line) {
    if (TimetableOptions == 1 || line < 1) return 0;
    return std::min(line, kTimetableLines) - 1;
}

CStationTimetable::CStationTimetable() { TraceLifecycle("+CStationTimetable"); }

CStationTimetable::~CStationTimetable() { TraceLifecycle("-CStationTimetable"); }

// Records held before are lost, even when the new allocation fails, so the stamp moves first in
// either case. The new records have no defined contents until the caller fills them.
int CStationTimetable::ConstructArray() {
    changes_.Move();
    records_.reset(new (std::nothrow) StationTimetableRecord[kTimetableRecords]);
    // Every record is written whole next (InitAll or a load): the pages are
    // made present in one call.
    if (records_) os::MakePagesPresent(records_.get(), sizeof(StationTimetableRecord) * kTimetableRecords);
    return records_ ? 1 : 0;
}

void CStationTimetable::DestroyArray() {
    changes_.Move();
    records_.reset();
}

// The option is set before the loop because Init places its departures through the line mapping:
// at 1, only bitmap index 0 gets minute 0.
void CStationTimetable::InitAll() {
    TimetableOptions = 1;
    if (!records_ && !ConstructArray()) return;
    changes_.Move();
    for (int i = 0; i < kTimetableRecords; ++i) Init(records_[std::size_t(i)]);
}

// Writes through the returned pointer can't be seen here, so the stamp moves at the hand-over. A
// pointer kept past a later Stamp call would change the records under an unchanged stamp; fetch it
// again before writing.
StationTimetableRecord* CStationTimetable::Record(int index) {
    if (!records_ || index < 0 || index >= kTimetableRecords) return nullptr;
    changes_.Move();
    return &records_[std::size_t(index)];
}

const StationTimetableRecord* CStationTimetable::Record(int index) const {
    if (!records_ || index < 0 || index >= kTimetableRecords) return nullptr;
    return &records_[std::size_t(index)];
}

// All five bitmaps of a train are cleared before the first departure is set. While the option is 1
// the five SetDepartures calls set the same bit in bitmap 0, and bitmaps 1 to 4 stay empty.
void CStationTimetable::Init(StationTimetableRecord& record) {
    for (int t = 0; t < kTimetableTrains; ++t) {
        for (int p = 0; p < kTimetableLines; ++p) std::memset(record.DepartureBitmaps[p][t], 0, kMinuteBitmapBytes);
        for (int line = 1; line <= kTimetableLines; ++line) SetDepartures(0, 0, line, record, t, 1);
    }
    // These go by index p without the mapping, so all five lines hold a usable entry if the option
    // changes later.
    for (int t = 0; t < kTimetableTrains; ++t) {
        for (int p = 0; p < kTimetableLines; ++p) {
            record.EntryFlags[t][p] = kInitialEntryFlags;
            record.WeekdayMask[t][p] = kEveryWeekday;
            record.MonthMask[t][p] = kEveryMonth;
        }
    }
    std::memset(record.Reserved, 0, sizeof record.Reserved);
}

// The bit is a number: 6 gives 1 << 6 = 0x0040, which is kEntryStop. For a mask such as kEntryStop
// itself the check fails and nothing changes.
void CStationTimetable::SetSlotFlag(int bit, int line, StationTimetableRecord& record, int train) {
    if (!ValidFlagBit(bit) || !ValidTrain(train)) return;
    std::uint16_t& word = record.EntryFlags[train][TimetableLineIndex(line)];
    word = std::uint16_t(word | (1u << bit));
}

void CStationTimetable::ClearSlotFlag(int bit, int line, StationTimetableRecord& record, int train) {
    if (!ValidFlagBit(bit) || !ValidTrain(train)) return;
    std::uint16_t& word = record.EntryFlags[train][TimetableLineIndex(line)];
    word = std::uint16_t(word & ~(1u << bit));
}

int CStationTimetable::TestSlotFlag(int bit, int line, const StationTimetableRecord& record, int train) {
    if (!ValidFlagBit(bit) || !ValidTrain(train)) return 0;
    return (record.EntryFlags[train][TimetableLineIndex(line)] & (1u << bit)) != 0 ? 1 : 0;
}

// Works on the month mask and takes a mask, unlike the flag operations: March is bit 2, so its
// mask is 4.
void CStationTimetable::SetSlotWordBits(int line, StationTimetableRecord& record, int train, std::uint16_t mask) {
    if (!ValidTrain(train)) return;
    std::uint16_t& word = record.MonthMask[train][TimetableLineIndex(line)];
    word = std::uint16_t(word | mask);
}

void CStationTimetable::ClearSlotWordBits(int line, StationTimetableRecord& record, int train, std::uint16_t mask) {
    if (!ValidTrain(train)) return;
    std::uint16_t& word = record.MonthMask[train][TimetableLineIndex(line)];
    word = std::uint16_t(word & ~mask);
}

int CStationTimetable::TestSlotWordBits(int line, const StationTimetableRecord& record, int train, std::uint16_t mask) {
    if (!ValidTrain(train)) return 0;
    return (record.MonthMask[train][TimetableLineIndex(line)] & mask) != 0 ? 1 : 0;
}

// Works on the weekday mask: Saturday and Sunday are bits 5 and 6, so the mask for both is 32 + 64
// = 96.
void CStationTimetable::SetSlotByteBits(int line, StationTimetableRecord& record, int train, std::uint8_t mask) {
    if (!ValidTrain(train)) return;
    std::uint8_t& byte = record.WeekdayMask[train][TimetableLineIndex(line)];
    byte = std::uint8_t(byte | mask);
}

void CStationTimetable::ClearSlotByteBits(int line, StationTimetableRecord& record, int train, std::uint8_t mask) {
    if (!ValidTrain(train)) return;
    std::uint8_t& byte = record.WeekdayMask[train][TimetableLineIndex(line)];
    byte = std::uint8_t(byte & ~mask);
}

int CStationTimetable::TestSlotByteBits(int line, const StationTimetableRecord& record, int train, std::uint8_t mask) {
    if (!ValidTrain(train)) return 0;
    return (record.WeekdayMask[train][TimetableLineIndex(line)] & mask) != 0 ? 1 : 0;
}

// Adds to what the bitmap holds; minutes outside the range keep their state. Hour 7, minute 30 and
// count 1 mark minute 450.
void CStationTimetable::SetDepartures(
    int hour, int minute, int line, StationTimetableRecord& record, int train, int count) {
    if (!ValidTrain(train)) return;
    SetMinuteRange(Bitmap(record, line, train), hour * kMinutesPerHour + minute, count, true);
}

void CStationTimetable::ClearDepartures(
    int hour, int minute, int line, StationTimetableRecord& record, int train, int count) {
    if (!ValidTrain(train)) return;
    SetMinuteRange(Bitmap(record, line, train), hour * kMinutesPerHour + minute, count, false);
}

// Minute comes before hour here, the other way round from SetDepartures. All are ints, so the
// compiler won't catch a swap.
int CStationTimetable::IsDeparture(int line, int minute, int hour, const StationTimetableRecord& record, int train) {
    if (!ValidTrain(train)) return 0;
    return TestMinute(Bitmap(record, line, train), hour * kMinutesPerHour + minute);
}

// An invalid train answers 1, in keeping with IsDeparture, which finds nothing for it.
int CStationTimetable::HasNoDepartures(int line, const StationTimetableRecord& record, int train) {
    if (!ValidTrain(train)) return 1;
    const ConstMinuteBitmap bits = Bitmap(record, line, train);
    return std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0; }) ? 1 : 0;
}

void CStationTimetable::ResetWeekdayMasks() {
    if (!records_) return;
    changes_.Move();
    for (int i = 0; i < kTimetableRecords; ++i) {
        StationTimetableRecord& record = records_[std::size_t(i)];
        for (int t = 0; t < kTimetableTrains; ++t) {
            for (int line = 1; line <= kTimetableLines; ++line) {
                // The flags are read through the mapping but the mask is written at line - 1. With
                // the option at 1, a flag in entry 0 therefore resets all five weekday masks of
                // the train.
                const std::uint16_t flags = record.EntryFlags[t][TimetableLineIndex(line)];
                if (flags & (kEntryDaysOff | kEntryWorkingDays)) record.WeekdayMask[t][line - 1] = kEveryWeekday;
            }
        }
    }
}

int CStationTimetable::WriteSection(std::span<std::uint8_t> destination) const {
    const std::span<const std::uint8_t> bytes = SectionBytes();
    if (bytes.empty() || destination.size() != bytes.size()) return 0;
    std::memcpy(destination.data(), bytes.data(), bytes.size());
    return 1;
}

// A view, not a copy: it follows later changes and ends when the records are freed or allocated
// anew.
std::span<const std::uint8_t> CStationTimetable::SectionBytes() const {
    if (!records_) return {};
    return {reinterpret_cast<const std::uint8_t*>(records_.get()), kTimetableSectionSize};
}

int CStationTimetable::ReadSection(std::span<const std::uint8_t> source) {
    ChangeStamp after;
    return ReadSection(source, {}, after);
}

int CStationTimetable::ReadSection(std::span<const std::uint8_t> source, ChangeStamp handedAt, ChangeStamp& after) {
    if (source.size() != kTimetableSectionSize) return 0;
    // On a matching stamp the source is not compared, so the caller must hand in the same bytes as
    // at that stamp. On a failure `after` is left as it was.
    if (!records_ || Stamp() != handedAt) {
        if (!records_ && !ConstructArray()) return 0;
        changes_.Move();
        std::memcpy(static_cast<void*>(records_.get()), source.data(), kTimetableSectionSize);
    }
    after = Stamp();
    return 1;
}

// The line is an index from 0, hence line + 1 in the calls, which map it again. Departures every
// two hours from 6:00 to 22:00 give first 360, interval 120 and result 0. In any other mode
// firstMinute and interval keep their old values.
int AnalyseDepartureMinutes(int line, int train, const StationTimetableRecord& record, TimetableEditorEntry& entry) {
    entry.noPattern = 0;
    entry.irregular = 0;
    if (entry.departureMode != kDepartureFromBitmap) return 0;

    int count = 0;
    int first = -1;
    for (int m = 0; m < kMinutesPerDay; ++m) {
        if (!CStationTimetable::IsDeparture(line + 1, m % kMinutesPerHour, m / kMinutesPerHour, record, train))
            continue;
        if (count++ == 0) first = m;
    }

    int result = 0;
    int interval = 0;
    bool noPattern = false;
    bool irregular = false;
    if (count == 0) {
        first = 0;
        noPattern = irregular = true;
        result = 1;
    } else if (count >= 2) {
        // The first later departure gives the interval; every later one
        // must follow the one before by exactly that much, and the pattern
        // must run on to the end of the day.
        int previous = first;
        for (int m = first + 1; m < kMinutesPerDay; ++m) {
            if (!CStationTimetable::IsDeparture(line + 1, m % kMinutesPerHour, m / kMinutesPerHour, record, train))
                continue;
            if (interval == 0) {
                interval = m - first;
                if (interval % kMinutesPerHour != 0) irregular = true;
            } else if (m - previous != interval) {
                // Needed beside the loop below: with an extra departure at 9:00 among 6:00, 8:00,
                // 10:00 and so on, that loop would still find each step it looks for.
                irregular = true;
            }
            previous = m;
        }
        // Two or more departures make the interval at least 1, so the loop advances. Departures at
        // 6:00 and 8:00 alone fail at 10:00.
        for (int m = first; m < kMinutesPerDay; m += interval) {
            if (!CStationTimetable::IsDeparture(line + 1, m % kMinutesPerHour, m / kMinutesPerHour, record, train)) {
                irregular = true;
                break;
            }
        }
    }

    entry.firstMinute = first;
    // The first departure must fall on a full ten minutes: 6:25 is minute 385, 385 % 60 = 25 and
    // 25 % 10 = 5, so there is no pattern. This holds for a single departure too, and the
    // irregular flag stays as found.
    if (first % kMinutesPerHour % 10 != 0) {
        noPattern = true;
        interval = 0;
        result = 1;
    } else if (irregular) {
        interval = 0;
        result = 1;
    }
    entry.noPattern = noPattern ? 1 : 0;
    entry.irregular = irregular ? 1 : 0;
    entry.interval = interval;
    return result;
}
