#pragma once
// The marked days of the calendar window: reminders the player sets on
// dates, at most 20. The calendar's day cells toggle a mark, the calendar's
// painter looks marks up, and the daily step removes the mark of the day
// that has come and raises a notice.
//
// The list is kept in its stored form (20 entries of 12 bytes), which the
// clock's saved block (sim/GameClock.h) carries as it is. An entry: used (byte 0, 1 = a mark),
// year (bytes 4-7, little-endian), month (8), day (9), kind (10).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int kCalendarMarkCount = 20;
inline constexpr int kCalendarMarkBytes = 12;
inline constexpr std::size_t kCalendarMarkListBytes = std::size_t(kCalendarMarkCount) * kCalendarMarkBytes; // 240
extern std::array<uint8_t, kCalendarMarkListBytes> CalendarMarkList;
// The optional file form: a version word, then the list.
inline constexpr uint32_t kCalendarMarkFileVersion = 1;
inline constexpr std::size_t kCalendarMarkFileSize = 4 + kCalendarMarkCount * kCalendarMarkBytes;

struct CalendarMark {
    uint8_t used = 0;
    uint32_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t kind = 0;
    friend bool operator==(const CalendarMark&, const CalendarMark&) = default;
};

// Entry index of the list (0..19); a zero entry outside.
CalendarMark GetCalendarMark(int index);

// The first used entry with this year, month, day and kind, or −1.
int FindCalendarMark(int year, int month, int day, int kind);
// Marks the date in the lowest free entry: 1. A date marked already or a
// full list raises notice (2, 6) and changes nothing: 0.
int AddCalendarMark(int year, int month, int day, int kind);
// Clears the matching entry: 1, or 0 when there was none.
int RemoveCalendarMark(int year, int month, int day, int kind);
// Clears the date's mark when it has one, else adds one.
void ToggleCalendarMark(int year, int month, int day, int kind);
void SetCalendarMark(int index, int used, int year, int month, int day, int kind);
void ClearCalendarMarks();

// The file form: 0 for another version or a short file (the list is then
// unchanged), else 1 after taking the list.
[[nodiscard]] int ReadCalendarMarks(std::span<const uint8_t> file);
// The version and the list.
std::vector<uint8_t> WriteCalendarMarks();
// Reads or writes the file at a native path; 0 when it cannot be read or
// written.
[[nodiscard]] int LoadCalendarMarks(const std::string& path);
[[nodiscard]] int SaveCalendarMarks(const std::string& path);
