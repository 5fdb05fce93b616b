/*
 * Keeps the player's calendar marks in a fixed byte array that doubles as their saved form, and
 * moves that array to and from a small versioned file. Single entries are decoded by
 * GetCalendarMark and encoded by Store, while clearing, loading and saving handle the whole array
 * at once. Adding, removing and toggling rest on FindCalendarMark, and an entry counts as free
 * whenever its used byte is not 1.
 */
#include "sim/CalendarMarks.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"

#include <algorithm>
#include <vector>

std::array<uint8_t, kCalendarMarkListBytes> CalendarMarkList{};

namespace {

constexpr std::size_t kYearOffset = 4;
constexpr std::size_t kMonthOffset = 8;
constexpr std::size_t kDayOffset = 9;
constexpr std::size_t kKindOffset = 10;

std::span<uint8_t, kCalendarMarkBytes> Entry(int index) {
    return std::span<uint8_t, kCalendarMarkBytes>(
        CalendarMarkList.data() + index * kCalendarMarkBytes, kCalendarMarkBytes);
}

// Zeroes the entry first, so that the bytes without a field (1-3 and 11) are stored as 0. The
// index is not checked here; the callers pass one in 0..19.
void Store(int index, const CalendarMark& m) {
    std::span<uint8_t, kCalendarMarkBytes> e = Entry(index);
    std::fill(e.begin(), e.end(), uint8_t(0));
    e[0] = m.used;
    // Low byte first whatever the machine's byte order: the year 2005 (0x7D5) is stored as D5 07
    // 00 00.
    for (std::size_t i = 0; i < 4; ++i) e[kYearOffset + i] = uint8_t(m.year >> (8 * i));
    e[kMonthOffset] = m.month;
    e[kDayOffset] = m.day;
    e[kKindOffset] = m.kind;
}


} // namespace

CalendarMark GetCalendarMark(int index) {
    if (index < 0 || index >= kCalendarMarkCount) return {};
    const std::span<uint8_t, kCalendarMarkBytes> e = Entry(index);
    CalendarMark m;
    m.used = e[0];
    for (std::size_t i = 0; i < 4; ++i) m.year |= uint32_t(e[kYearOffset + i]) << (8 * i);
    m.month = e[kMonthOffset];
    m.day = e[kDayOffset];
    m.kind = e[kKindOffset];
    return m;
}

int FindCalendarMark(int year, int month, int day, int kind) {
    for (int i = 0; i < kCalendarMarkCount; ++i) {
        const CalendarMark m = GetCalendarMark(i);
        // The arguments are cut to the stored widths, as AddCalendarMark cuts them, so the same
        // arguments find the mark again.
        if (m.used == 1 && m.year == uint32_t(year) && m.month == uint8_t(month) && m.day == uint8_t(day) &&
            m.kind == uint8_t(kind))
            return i;
    }
    return -1;
}

int AddCalendarMark(int year, int month, int day, int kind) {
    // This test covers the whole loop, so a date already marked and a list without a free entry
    // both fall through to the notice.
    if (FindCalendarMark(year, month, day, kind) < 0)
        for (int i = 0; i < kCalendarMarkCount; ++i)
            if (GetCalendarMark(i).used != 1) {
                Store(i, CalendarMark{1, uint32_t(year), uint8_t(month), uint8_t(day), uint8_t(kind)});
                return 1;
            }
    RaiseNotice(notice::kCalendarMarkRefused, kNoticeShownMs);
    return 0;
}

int RemoveCalendarMark(int year, int month, int day, int kind) {
    const int index = FindCalendarMark(year, month, day, kind);
    if (index < 0) return 0;
    Store(index, CalendarMark{});
    return 1;
}

void ToggleCalendarMark(int year, int month, int day, int kind) {
    // The removal doubles as the test: 0 means that there was no such mark to clear.
    if (RemoveCalendarMark(year, month, day, kind) == 0) (void)AddCalendarMark(year, month, day, kind);
}

// Overwrites the entry without looking for a duplicate; an index outside 0..19 changes nothing.
void SetCalendarMark(int index, int used, int year, int month, int day, int kind) {
    if (index < 0 || index >= kCalendarMarkCount) return;
    Store(index, CalendarMark{uint8_t(used), uint32_t(year), uint8_t(month), uint8_t(day), uint8_t(kind)});
}

void ClearCalendarMarks() { CalendarMarkList.fill(0); }

int ReadCalendarMarks(std::span<const uint8_t> file) {
    os::ByteReader in(file);
    // The version word has been consumed by the time the size is tested, so need() asks for the
    // list's 240 bytes alone.
    if (in.u32() != kCalendarMarkFileVersion || !in.need(CalendarMarkList.size())) return 0;
    std::copy_n(file.begin() + 4, CalendarMarkList.size(), CalendarMarkList.begin());
    return 1;
}

std::vector<uint8_t> WriteCalendarMarks() {
    os::ByteWriter out;
    out.u32(kCalendarMarkFileVersion);
    out.bytes(CalendarMarkList.data(), CalendarMarkList.size());
    return out.take();
}

int LoadCalendarMarks(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (os::ReadRegularFile(path, kCalendarMarkFileSize, bytes) != os::FileReadResult::Ok) return 0;
    return ReadCalendarMarks(bytes);
}

int SaveCalendarMarks(const std::string& path) {
    const std::vector<uint8_t> bytes = WriteCalendarMarks();
    return os::ReplaceFileBytes(path, bytes) ? 1 : 0;
}
