#pragma once
// The holiday table a language text file carries: up to 24 dated days off
// that the calendar takes instead of its built-in rules while a language other
// than the first is in use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One entry of a language's holiday table.
struct HolidayEntry {
    uint8_t used = 0; // the first entry with 0 ends the table
    int8_t month = 0;
    int8_t day = 0;
    int8_t dayClass = 0;
};
inline constexpr int kHolidayEntryCount = 24;
inline constexpr std::size_t kHolidayTableBytes = 96;
using HolidayTableData = std::array<HolidayEntry, kHolidayEntryCount>;

// The holiday table of the loaded language text. Null until the language
// text tables are loaded; while it is null, or while the language is the
// first one (index 0), the built-in rules decide.
extern const HolidayTableData* HolidayTable;
// Parses the 96 bytes of a language text file's holiday table (1 when the
// span holds exactly 96 bytes, else 0 and out is untouched).
[[nodiscard]] int ParseHolidayTable(std::span<const uint8_t> bytes, HolidayTableData& out);
