#pragma once
// The player's options: 100 records, read directly by every subsystem.
#include <array>
#include <cstdint>
#include <string>

struct OptionRecord {
    int32_t value; // 1 on, 0 off, -1 a separator row
    int32_t defaultValue;
    int32_t committedValue;
    int32_t dependency;
    int32_t level;
    int32_t defaultLevel;
    int32_t committedLevel;
};
static_assert(sizeof(OptionRecord) == 28);

inline constexpr int kOptionCount = 100;
extern std::array<OptionRecord, kOptionCount> OptionTable;

// The switch value and the level of an option (0 for numbers outside 0-99).
int32_t OptionValue(int option);
int32_t OptionLevel(int option);
// Puts the built-in values back (tests, and before a new option file).
void ResetOptionTable();
// Reads the option file ("data\option.dat" resolved by the caller) over the
// table: 1 when read, 0 when it cannot be opened or is not a valid option
// file (the table is then unchanged).
int LoadOptionFile(const std::string& path);
