/*
 * Keeps the one live table of option records and moves it to and from the option file. A record is
 * reached either by option number or by options-window row; a row first goes through the row table
 * to find its option number. Each record holds its value and its level in three copies: in force,
 * default and committed. Setting or toggling a value changes the copy in force, committing and
 * reverting copy between that and the committed one, and a reset copies from the default. File
 * bytes are parsed into a scratch copy of the table, which replaces the live one only after every
 * check has passed.
 */
#include "core/OptionTable.h"

#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"

#include <vector>

namespace {

// The built-in options: value, default, committed value, dependency, level,
// default level, committed level. -1 marks a separator row of the options
// window. A dependency counts options-window rows, not option numbers.
constexpr std::array<OptionRecord, kOptionCount> kBuiltInOptions = {{
    {1, 1, 1, 0, 0, 0, 0},    // 0
    {1, 1, 1, 0, 0, 0, 0},    // 1
    {1, 1, 1, 0, 0, 0, 0},    // 2
    {1, 1, 1, 1, 0, 0, 0},    // 3
    {1, 1, 1, 2, 0, 0, 0},    // 4
    {1, 1, 1, 3, 0, 0, 0},    // 5
    {-1, -1, -1, 0, 0, 0, 0}, // 6
    {0, 0, 0, 0, 0, 0, 0},    // 7
    {1, 1, 1, 0, 0, 0, 0},    // 8
    {0, 0, 0, 1, 0, 0, 0},    // 9
    {1, 1, 1, 2, 0, 0, 0},    // 10
    {-1, -1, -1, 0, 0, 0, 0}, // 11
    {1, 1, 1, 0, 0, 0, 0},    // 12
    {1, 1, 1, 0, 0, 0, 0},    // 13
    {-1, -1, -1, 0, 0, 0, 0}, // 14
    {0, 0, 0, 0, 0, 0, 0},    // 15
    {0, 0, 0, 0, 0, 0, 0},    // 16
    {1, 1, 1, 1, 0, 0, 0},    // 17
    {1, 1, 1, 2, 0, 0, 0},    // 18
    {0, 0, 0, 0, 0, 0, 0},    // 19
    {-1, -1, -1, 0, 0, 0, 0}, // 20
    {0, 0, 0, 0, 0, 0, 0},    // 21
    {1, 1, 1, -1, 0, 0, 0},   // 22
    {0, 0, 0, -2, 0, 0, 0},   // 23
    {-1, -1, -1, 0, 0, 0, 0}, // 24
    {0, 0, 0, 0, 0, 0, 0},    // 25
    {1, 1, 1, 0, 0, 0, 0},    // 26
    {-1, -1, -1, 0, 0, 0, 0}, // 27
    {0, 0, 0, 0, 0, 0, 0},    // 28
    {0, 0, 0, 0, 0, 0, 0},    // 29
    {-1, -1, -1, 0, 0, 0, 0}, // 30
    {0, 0, 0, 0, 0, 0, 0},    // 31
    {1, 1, 1, 0, 0, 0, 0},    // 32
    {0, 0, 0, 0, 0, 0, 0},    // 33
    {0, 0, 0, 0, 0, 0, 0},    // 34
    {1, 1, 1, 0, 0, 0, 0},    // 35
    {1, 1, 1, 0, 0, 0, 0},    // 36
    {-1, -1, -1, 0, 0, 0, 0}, // 37
    {0, 0, 0, 0, 0, 0, 0},    // 38
    {0, 0, 0, 1, 0, 0, 0},    // 39
    {1, 1, 1, 2, 0, 0, 0},    // 40
    {1, 1, 1, 3, 0, 0, 0},    // 41
    {0, 0, 0, 0, 0, 0, 0},    // 42
    {0, 0, 0, 1, 0, 0, 0},    // 43
    {0, 0, 0, 0, 3, 3, 3},    // 44
    {1, 1, 1, 1, 0, 0, 0},    // 45
    {0, 0, 0, 2, 0, 0, 0},    // 46
    {0, 0, 0, 0, 3, 3, 3},    // 47
    {0, 0, 0, 0, 0, 0, 0},    // 48
    {1, 1, 1, 1, 0, 0, 0},    // 49
    {1, 1, 1, 2, 0, 0, 0},    // 50
    {0, 0, 0, 0, 0, 0, 0},    // 51
    {0, 0, 0, 0, 0, 0, 0},    // 52
    {1, 1, 1, 0, 0, 0, 0},    // 53
    {-1, -1, -1, 0, 0, 0, 0}, // 54
    {1, 1, 1, 0, 0, 0, 0},    // 55
    {1, 1, 1, 1, 0, 0, 0},    // 56
    {1, 1, 1, 2, 0, 0, 0},    // 57
    {-1, -1, -1, 0, 0, 0, 0}, // 58
    {1, 1, 1, 0, 0, 0, 0},    // 59
    {0, 0, 0, 0, 0, 0, 0},    // 60
    {0, 0, 0, 0, 0, 0, 0},    // 61
    {-1, -1, -1, 0, 0, 0, 0}, // 62
    {1, 1, 1, 0, 0, 0, 0},    // 63
    {1, 1, 1, 0, 0, 0, 0},    // 64
    {0, 0, 0, 0, 0, 0, 0},    // 65
    {0, 0, 0, 0, 0, 0, 0},    // 66
    {0, 0, 0, 0, 0, 0, 0},    // 67
    {1, 1, 1, 0, 0, 0, 0},    // 68
    {-1, -1, -1, 0, 0, 0, 0}, // 69
    {1, 1, 1, 0, 4, 4, 4},    // 70
    {0, 0, 0, 0, 0, 0, 0},    // 71
    {1, 1, 1, 0, 0, 0, 0},    // 72
    {0, 0, 0, 0, 0, 0, 0},    // 73
    {-1, -1, -1, 0, 0, 0, 0}, // 74
    {1, 1, 1, 0, 0, 0, 0},    // 75
    {-1, -1, -1, 0, 0, 0, 0}, // 76
    {0, 0, 0, 0, 0, 0, 0},    // 77
    {0, 0, 0, 0, 0, 0, 0},    // 78
    {0, 0, 0, 0, 0, 0, 0},    // 79
    {0, 0, 0, 1, 0, 0, 0},    // 80
    {0, 0, 0, 0, 0, 0, 0},    // 81
    {-1, -1, -1, 0, 0, 0, 0}, // 82
    {0, 0, 0, 0, 0, 0, 0},    // 83
    {0, 0, 0, 1, 0, 0, 0},    // 84
    {-1, -1, -1, 2, 0, 0, 0}, // 85
    {1, 1, 1, 0, 0, 0, 0},    // 86
    {0, 0, 0, 0, 0, 0, 0},    // 87
    {0, 0, 0, 1, 0, 0, 0},    // 88
    {1, 1, 1, 0, 0, 0, 0},    // 89
    {0, 0, 0, 0, 0, 0, 0},    // 90
    {0, 0, 0, 1, 0, 0, 0},    // 91
    {0, 0, 0, 2, 0, 0, 0},    // 92
    {1, 1, 1, 0, 0, 0, 0},    // 93
    {1, 1, 1, 1, 0, 0, 0},    // 94
    {1, 1, 1, 2, 0, 0, 0},    // 95
    {0, 0, 0, 0, 0, 0, 0},    // 96
    {-1, -1, -1, 0, 0, 0, 0}, // 97
    {0, 0, 0, 0, 0, 0, 0},    // 98
    {0, 0, 0, 0, 0, 0, 0},    // 99
}};

// Fields of a record in the option file, in memory order.
constexpr int kOptionFieldCount = 7;
// The reader steps over exactly this many 32-bit words for each record and the writer lists the
// fields one by one, so a field added to the record must be added in both places, and the file
// size changes with it.
static_assert(sizeof(OptionRecord) == kOptionFieldCount * sizeof(int32_t));

} // namespace

// Starts as a copy of a constant, so it is filled in before any code runs and static initialisers
// elsewhere can already read it.
std::array<OptionRecord, kOptionCount> OptionTable = kBuiltInOptions;

// Each option number appears exactly once, so every record can be reached through some row. From
// row 26 on, row and number part: row 26 shows option 77, and option 26 is in row 29. Dependencies
// follow this order: option 88 sits in row 30 with dependency 1, which points to row 29, option
// 26, and not to option 87. Moving a row therefore means checking the dependencies around it.
const std::array<OptionIndexEntry, kOptionCount> OptionIndexTable = {{
    {0, kOptionRowOrdinary, {}},  // row 0
    {1, kOptionRowOrdinary, {}},  // row 1
    {2, kOptionRowOrdinary, {}},  // row 2
    {3, kOptionRowOrdinary, {}},  // row 3
    {4, kOptionRowOrdinary, {}},  // row 4
    {5, kOptionRowOrdinary, {}},  // row 5
    {6, kOptionRowOrdinary, {}},  // row 6
    {7, kOptionRowOrdinary, {}},  // row 7
    {8, kOptionRowOrdinary, {}},  // row 8
    {9, kOptionRowOrdinary, {}},  // row 9
    {10, kOptionRowOrdinary, {}}, // row 10
    {11, kOptionRowOrdinary, {}}, // row 11
    {12, kOptionRowOrdinary, {}}, // row 12
    {13, kOptionRowOrdinary, {}}, // row 13
    {14, kOptionRowOrdinary, {}}, // row 14
    {15, kOptionRowOrdinary, {}}, // row 15
    {16, kOptionRowOrdinary, {}}, // row 16
    {17, kOptionRowOrdinary, {}}, // row 17
    {18, kOptionRowOrdinary, {}}, // row 18
    {19, kOptionRowOrdinary, {}}, // row 19
    {20, kOptionRowOrdinary, {}}, // row 20
    {21, kOptionRowOrdinary, {}}, // row 21
    {22, kOptionRowOrdinary, {}}, // row 22
    {23, kOptionRowOrdinary, {}}, // row 23
    {24, kOptionRowOrdinary, {}}, // row 24
    {25, kOptionRowOrdinary, {}}, // row 25
    {77, kOptionRowDotted, {}},   // row 26
    {78, kOptionRowOrdinary, {}}, // row 27
    {84, kOptionRowDotted, {}},   // row 28
    {26, kOptionRowOrdinary, {}}, // row 29
    {88, kOptionRowOrdinary, {}}, // row 30
    {98, kOptionRowDotted, {}},   // row 31
    {27, kOptionRowOrdinary, {}}, // row 32
    {28, kOptionRowOrdinary, {}}, // row 33
    {29, kOptionRowOrdinary, {}}, // row 34
    {30, kOptionRowOrdinary, {}}, // row 35
    {31, kOptionRowOrdinary, {}}, // row 36
    {32, kOptionRowOrdinary, {}}, // row 37
    {33, kOptionRowOrdinary, {}}, // row 38
    {34, kOptionRowOrdinary, {}}, // row 39
    {35, kOptionRowOrdinary, {}}, // row 40
    {36, kOptionRowOrdinary, {}}, // row 41
    {37, kOptionRowOrdinary, {}}, // row 42
    {81, kOptionRowDotted, {}},   // row 43
    {83, kOptionRowOrdinary, {}}, // row 44
    {82, kOptionRowOrdinary, {}}, // row 45
    {86, kOptionRowDotted, {}},   // row 46
    {87, kOptionRowDotted, {}},   // row 47
    {89, kOptionRowDotted, {}},   // row 48
    {85, kOptionRowDotted, {}},   // row 49
    {38, kOptionRowOrdinary, {}}, // row 50
    {39, kOptionRowOrdinary, {}}, // row 51
    {40, kOptionRowOrdinary, {}}, // row 52
    {41, kOptionRowOrdinary, {}}, // row 53
    {42, kOptionRowOrdinary, {}}, // row 54
    {43, kOptionRowOrdinary, {}}, // row 55
    {44, kOptionRowOrdinary, {}}, // row 56
    {45, kOptionRowOrdinary, {}}, // row 57
    {46, kOptionRowOrdinary, {}}, // row 58
    {47, kOptionRowOrdinary, {}}, // row 59
    {48, kOptionRowOrdinary, {}}, // row 60
    {49, kOptionRowOrdinary, {}}, // row 61
    {50, kOptionRowOrdinary, {}}, // row 62
    {51, kOptionRowOrdinary, {}}, // row 63
    {52, kOptionRowOrdinary, {}}, // row 64
    {53, kOptionRowOrdinary, {}}, // row 65
    {54, kOptionRowOrdinary, {}}, // row 66
    {55, kOptionRowOrdinary, {}}, // row 67
    {56, kOptionRowOrdinary, {}}, // row 68
    {57, kOptionRowOrdinary, {}}, // row 69
    {79, kOptionRowOrdinary, {}}, // row 70
    {80, kOptionRowOrdinary, {}}, // row 71
    {58, kOptionRowOrdinary, {}}, // row 72
    {59, kOptionRowOrdinary, {}}, // row 73
    {60, kOptionRowOrdinary, {}}, // row 74
    {61, kOptionRowOrdinary, {}}, // row 75
    {62, kOptionRowOrdinary, {}}, // row 76
    {63, kOptionRowOrdinary, {}}, // row 77
    {64, kOptionRowOrdinary, {}}, // row 78
    {65, kOptionRowOrdinary, {}}, // row 79
    {66, kOptionRowOrdinary, {}}, // row 80
    {67, kOptionRowOrdinary, {}}, // row 81
    {68, kOptionRowOrdinary, {}}, // row 82
    {69, kOptionRowOrdinary, {}}, // row 83
    {90, kOptionRowDotted, {}},   // row 84
    {91, kOptionRowDotted, {}},   // row 85
    {92, kOptionRowDotted, {}},   // row 86
    {93, kOptionRowOrdinary, {}}, // row 87
    {94, kOptionRowOrdinary, {}}, // row 88
    {95, kOptionRowOrdinary, {}}, // row 89
    {96, kOptionRowHidden, {}},   // row 90
    {99, kOptionRowHidden, {}},   // row 91
    {97, kOptionRowOrdinary, {}}, // row 92
    {70, kOptionRowOrdinary, {}}, // row 93
    {71, kOptionRowOrdinary, {}}, // row 94
    {72, kOptionRowOrdinary, {}}, // row 95
    {73, kOptionRowOrdinary, {}}, // row 96
    {74, kOptionRowOrdinary, {}}, // row 97
    {75, kOptionRowOrdinary, {}}, // row 98
    {76, kOptionRowOrdinary, {}}, // row 99
}};

namespace {

// Any integer can be cast to the enumeration, so both ends are tested; a negative number would
// otherwise turn into a huge index.
bool InTable(OptionId option) { return int(option) >= 0 && int(option) < kOptionCount; }
// Rows and option numbers share the range 0 to 99, so this test cannot tell one passed in place of
// the other.
bool IsRow(int row) { return row >= 0 && row < kOptionCount; }
// The record shown in a row; the row table holds option numbers 0-99 only.
OptionRecord& RowRecord(int row) { return OptionTable[size_t(OptionIndexTable[size_t(row)].option)]; }

} // namespace

// Throws std::out_of_range for a number outside the table, a negative one included, since it
// becomes a huge size_t. The reference is to the live record and stays valid for the whole run:
// loading and resetting assign into the same array, so a kept reference then shows the new values.
OptionRecord& Option(OptionId option) { return OptionTable.at(size_t(option)); }

// The range test comes first, so this never throws as Option does. A separator gives -1, which
// counts as true in a plain condition.
int32_t OptionValue(OptionId option) { return InTable(option) ? Option(option).value : 0; }

// A result of 0 does not prove a bad number: it is also a real level, such as the first language
// index.
int32_t OptionLevel(OptionId option) { return InTable(option) ? Option(option).level : 0; }

// Overwrites the committed copies too, so RevertOptions cannot bring the earlier settings back
// afterwards.
void ResetOptionTable() { OptionTable = kBuiltInOptions; }

// Order matters against loading the option file. Called after it, this replaces the player's saved
// choice; called before it, the file's values win and only the defaults set here remain.
void SetDigitGroupingForLanguage(int32_t language) {
    // A number outside the language range matches none of the three and gets groups of three.
    const bool ofFour = language == kLanguageJapanese || language == kLanguageSimplifiedChinese ||
        language == kLanguageTraditionalChinese;
    OptionRecord& record = Option(OptionId::DigitGrouping);
    // Switch and level must change together: language 7 gives switch 1 and level 4, language 3
    // gives switch 0 and level 3.
    record.value = record.defaultValue = record.committedValue = ofFour ? 1 : 0;
    record.level = record.defaultLevel = record.committedLevel = ofFour ? kDigitGroupOn : kDigitGroupOff;
}

// The argument is a row, so GetOptionValue(26) reads option 77, while OptionValue with number 26
// reads option 26.
int32_t GetOptionValue(int row) { return IsRow(row) ? RowRecord(row).value : 0; }

// Leaves the committed copy alone, so the change can be undone with RevertOptions until
// CommitOptions is called.
void SetOptionValue(int row, int32_t value) {
    if (IsRow(row)) RowRecord(row).value = value;
}

int32_t ToggleOptionEntry(int row) {
    if (!IsRow(row)) return 0;
    OptionRecord& record = RowRecord(row);
    // Flips the lowest bit only: 1 becomes 0 and 0 becomes 1, but a separator's -1 would become -2
    // and no longer be recognised as a separator.
    record.value ^= 1;
    return record.value;
}

int32_t GetOptionLevel(int row) { return IsRow(row) ? RowRecord(row).level : 0; }

void SetOptionLevel(int row, int32_t level) {
    if (IsRow(row)) RowRecord(row).level = level;
}

// Changes nothing in force; it only moves the target of a later reset. The new default survives
// loading an option file, which keeps the defaults in the table, but not ResetOptionTable.
void SetOptionDefaultLevel(int row, int32_t level) {
    if (IsRow(row)) RowRecord(row).defaultLevel = level;
}

// The distance is in rows, so the governing row is the given row minus the size of the number: row
// 23 gives -2, which means active while row 21 is off.
int32_t GetOptionDependency(int row) { return IsRow(row) ? RowRecord(row).dependency : 0; }

// Restores the state of the last commit, or the committed copies taken from the last file loaded,
// whichever came later.
void RevertOptions() {
    for (OptionRecord& record : OptionTable) {
        record.value = record.committedValue;
        record.level = record.committedLevel;
    }
}

// From here on the earlier committed state is gone, and RevertOptions changes nothing until the
// next edit.
void CommitOptions() {
    for (OptionRecord& record : OptionTable) {
        record.committedValue = record.value;
        record.committedLevel = record.level;
    }
}

namespace {

// The committed copy is left as it was, so a reset can still be taken back with RevertOptions.
void ResetToDefault(OptionRecord& record) {
    record.value = record.defaultValue;
    record.level = record.defaultLevel;
}

// Compares option numbers, not rows.
bool IsWindowModeOption(int option) {
    return option == int(OptionId::FullScreen) || option == int(OptionId::FramedWindow) ||
        option == int(OptionId::AlwaysOnTop);
}

} // namespace

// The language option is reset as well: its level returns to the built-in 0 unless
// SetOptionDefaultLevel has set another for its row, 91.
void ResetOptionsToDefaults() {
    for (OptionRecord& record : OptionTable) ResetToDefault(record);
}

void ResetOptionsExceptDisplay() {
    for (int option = 0; option < kOptionCount; ++option)
        if (!IsWindowModeOption(option)) ResetToDefault(OptionTable[size_t(option)]);
}

namespace {

// Why a file was refused, for the log; null when it was taken.
const char* ParseOptionFile(std::span<const uint8_t> file, std::array<OptionRecord, kOptionCount>& loaded) {
    // The exact size is 4 + 100 * 28 = 2804 bytes, so a longer file is refused as well as a
    // shorter one.
    if (file.size() != kOptionFileSize) return "has the wrong size";
    os::ByteReader reader(file);
    if (reader.u32() != kOptionFileVersion) return "has another version";
    // Only the values in force and the committed ones come from the file; the
    // defaults and the dependencies are the program's.
    for (OptionRecord& record : loaded) {
        // All seven words are read though three are dropped, because the reader must move past
        // them to reach the next record.
        int32_t f[kOptionFieldCount];
        for (int32_t& v : f) v = reader.i32();
        // The positions follow the order in which WriteOptionTable puts the fields out: 1, 3 and 5
        // are the default, the dependency and the default level, which are ignored.
        record.value = f[0];
        record.committedValue = f[2];
        record.level = f[4];
        record.committedLevel = f[6];
    }
    // One result covers all the reads above, so it has to be tested before the values are used.
    if (!reader.ok()) return "is cut short";
    // The language level indexes the per-language tables; the committed one
    // becomes the level in force when the options are reverted.
    const OptionRecord& language = loaded[size_t(OptionId::Language)];
    // By now the records passed in have been overwritten, even when a level such as 9 is refused
    // here. Callers must therefore pass a scratch copy and not the live table.
    for (int32_t level : {language.level, language.committedLevel})
        if (level < 0 || level >= kLanguageCount) return "names no language";
    return nullptr;
}

} // namespace

int ReadOptionTable(std::span<const uint8_t> file) {
    // Starting from the live table, not from an empty one, carries over the defaults and
    // dependencies that the parser does not fill in.
    std::array<OptionRecord, kOptionCount> loaded = OptionTable;
    // A non-null result means refusal; the reason is dropped here, and LoadOptionFile repeats
    // these steps so that it can log it.
    if (ParseOptionFile(file, loaded)) return 0;
    OptionTable = loaded;
    return 1;
}

int WriteOptionTable(os::ByteWriter& out) {
    out.u32(kOptionFileVersion);
    // Writes 700 values after the version word. The defaults and dependencies are not used on
    // reading, but leaving them out would change the file size and the refusal test with it.
    for (const OptionRecord& r : OptionTable) {
        for (int32_t v :
            {r.value, r.defaultValue, r.committedValue, r.dependency, r.level, r.defaultLevel, r.committedLevel})
            out.i32(v);
    }
    return 1;
}

int LoadOptionFile(const std::string& path) {
    // A regular file no longer than the option file; anything else (a folder,
    // a pipe, a longer file) is not an option file.
    std::vector<uint8_t> bytes;
    // The limit stops only files that are too long; a shorter one is read normally and refused by
    // the parser's size test.
    const os::FileReadResult read = os::ReadRegularFile(path, kOptionFileSize, bytes);
    // A missing file and a refused one both give 0; only the level of the log message tells them
    // apart.
    if (read == os::FileReadResult::NotFound) {
        KV_LOG_INFO("options", "%s not found; the options stay as they are", path.c_str());
        return 0;
    }
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("options", "%s %s; the options stay as they are", path.c_str(), os::DescribeFileRead(read));
        return 0;
    }
    std::array<OptionRecord, kOptionCount> loaded = OptionTable;
    if (const char* why = ParseOptionFile(bytes, loaded)) {
        KV_LOG_WARN("options", "%s %s; the options stay as they are", path.c_str(), why);
        return 0;
    }
    // Reached only when every check has passed, so the table never holds part of a file.
    OptionTable = loaded;
    return 1;
}

// Saves without committing: an edit still pending is written beside its older committed value, and
// after loading that file RevertOptions still goes back to the older one.
int SaveOptionFile(const std::string& path) {
    os::ByteWriter out;
    (void)WriteOptionTable(out); // a growing writer cannot fail
    // The whole file is built in memory first, so the replacement is handed complete contents in a
    // single call.
    if (!os::ReplaceFileBytes(path, out.buffer())) {
        KV_LOG_WARN("options", "cannot write %s", path.c_str());
        return 0;
    }
    return 1;
}
