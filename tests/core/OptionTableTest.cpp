// The option table's built-in values and the option file reader.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace {

class OptionTableTest : public ::testing::Test {
protected:
    void TearDown() override { ResetOptionTable(); }
    // A file of the version with `records` records, all switched on with
    // level 5 but the low-video-memory record, which is all zeros.
    std::vector<uint8_t> File(uint32_t version, size_t records) {
        os::ByteWriter w;
        w.u32(version);
        for (size_t i = 0; i < records; ++i)
            for (int f = 0; f < 7; ++f) w.i32(int32_t(i == size_t(OptionId::LowVideoMemory) ? 0 : (f == 4 ? 5 : 1)));
        return w.take();
    }
    kvtest::TempFolder tmp_{"options"};
};

// The option numbers are the places of the records in the table and in the
// option file; the options window's row order is another one (the route
// highlight, option 26, is row 29), so a name must not follow the rows.
TEST(OptionIdTest, NamesCarryTheOptionNumbers) {
    struct Case {
        OptionId id;
        int number;
    };
    const Case cases[] = {
        {OptionId::Lights, 1},
        {OptionId::Separator6, 6},
        {OptionId::LowVideoMemory, 12},
        {OptionId::HalfSpeed, 19},
        {OptionId::FullScreen, 21},
        {OptionId::RouteHighlight, 26},
        {OptionId::ZoomInBeyondOne, 28},
        {OptionId::ZoomOutBelowHalf, 29},
        {OptionId::Notices, 59},
        {OptionId::MoneyGoals, 60},
        {OptionId::CalendarNotices, 61},
        {OptionId::StockDescriptions, 63},
        {OptionId::TrainTags, 78},
        {OptionId::PlayList, 79},
        {OptionId::Language, 99},
    };
    for (const Case& c : cases) EXPECT_EQ(int(c.id), c.number);
}

TEST_F(OptionTableTest, BuiltInValuesOfTheOptionsTheCoreReads) {
    struct Case {
        OptionId id;
        int32_t value;
        int32_t level;
    };
    const Case cases[] = {
        {OptionId::LowVideoMemory, 1, 0},
        {OptionId::FullScreen, 0, 0},
        {OptionId::FramedWindow, 1, 0},
        {OptionId::AlwaysOnTop, 0, 0},
        {OptionId::ZoomInBeyondOne, 0, 0},
        {OptionId::ZoomOutBelowHalf, 0, 0},
        {OptionId::Separator6, -1, 0},
        {OptionId::HeightDisplay, 0, 3},
        {OptionId::DigitGrouping, 1, 4},
        {OptionId::Language, 0, 0}, // Japanese
        {OptionId{-1}, 0, 0},       // numbers outside the table
        {OptionId{kOptionCount}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionValue(c.id), c.value) << int(c.id);
        EXPECT_EQ(OptionLevel(c.id), c.level) << int(c.id);
    }
}

TEST_F(OptionTableTest, OptionFileReplacesValuesButNotDefaults) {
    const std::string path = tmp_.File("option.dat");
    kvtest::WriteFile(path, File(42, 100));
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionValue(OptionId::LowVideoMemory), 0);
    EXPECT_EQ(OptionValue(OptionId::FullScreen), 1);
    EXPECT_EQ(OptionLevel(OptionId::FullScreen), 5);
    EXPECT_EQ(Option(OptionId::FullScreen).defaultValue, 0); // defaults stay the program's
    EXPECT_EQ(Option(OptionId::HeightDisplay).defaultLevel, 3);
}

TEST_F(OptionTableTest, BadOptionFilesChangeNothing) {
    const std::string path = tmp_.File("option.dat");
    std::vector<uint8_t> longer = File(42, 100);
    longer.push_back(0);
    const std::vector<std::vector<uint8_t>> bad = {File(41, 100), File(42, 99), longer, {}};
    for (const auto& bytes : bad) {
        kvtest::WriteFile(path, bytes);
        EXPECT_EQ(LoadOptionFile(path), 0);
        EXPECT_EQ(OptionValue(OptionId::LowVideoMemory), 1);
    }
    EXPECT_EQ(LoadOptionFile(tmp_.File("missing.dat")), 0);
    // A folder where the file should be is not read as one.
    std::filesystem::create_directories(tmp_.File("folder.dat"));
    EXPECT_EQ(LoadOptionFile(tmp_.File("folder.dat")), 0);
    EXPECT_EQ(OptionValue(OptionId::LowVideoMemory), 1);
}

// The row that shows an option.
int RowOf(int option) {
    for (int row = 0; row < kOptionCount; ++row)
        if (OptionIndexTable[size_t(row)].option == option) return row;
    return -1;
}

// The built-in options file: every field of every record as the table holds
// it, after the version word.
os::ByteReader RecordsOf(const std::vector<uint8_t>& file, int option) {
    os::ByteReader r(file);
    (void)r.seek(4 + size_t(option) * sizeof(OptionRecord));
    return r;
}

TEST(OptionIndexTableTest, RowsShowEveryOptionOnceInTheWindowsOrder) {
    std::set<int> options;
    for (const OptionIndexEntry& e : OptionIndexTable) options.insert(e.option);
    EXPECT_EQ(options.size(), size_t(kOptionCount));
    EXPECT_EQ(*options.begin(), 0);
    EXPECT_EQ(*options.rbegin(), kOptionCount - 1);
    for (int row = 0; row <= 25; ++row) EXPECT_EQ(OptionIndexTable[size_t(row)].option, row);
    const int later[] = {77, 78, 84, 26, 88, 98, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 81, 83, 82, 86, 87, 89, 85,
        38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 79, 80, 58, 59, 60, 61, 62, 63,
        64, 65, 66, 67, 68, 69, 90, 91, 92, 93, 94, 95, 96, 99, 97, 70, 71, 72, 73, 74, 75, 76};
    for (size_t i = 0; i < std::size(later); ++i) EXPECT_EQ(OptionIndexTable[26 + i].option, later[i]) << 26 + i;
}

TEST(OptionIndexTableTest, DisplayBytes) {
    const std::set<int> dotted = {77, 84, 98, 81, 86, 87, 89, 85, 90, 91, 92};
    const std::set<int> hidden = {96, 99};
    for (const OptionIndexEntry& e : OptionIndexTable) {
        const int8_t expected = dotted.count(e.option) ? kOptionRowDotted
            : hidden.count(e.option)                   ? kOptionRowHidden
                                                       : kOptionRowOrdinary;
        EXPECT_EQ(e.display, expected) << "option " << e.option;
    }
}

// A dependency counts rows up from its own row to the option it follows:
// positive while that option must be on, negative while it must be off.
TEST_F(OptionTableTest, DependenciesNameTheRowOfTheOptionTheyFollow) {
    struct Case {
        int option;
        int follows;
        bool whileOn;
        int32_t dependency;
    };
    const Case cases[] = {
        {3, 2, true, 1},
        {4, 2, true, 2},
        {5, 2, true, 3},
        {9, 8, true, 1},
        {10, 8, true, 2},
        {17, 16, true, 1},
        {18, 16, true, 2},
        {22, 21, false, -1},
        {23, 21, false, -2},
        {39, 38, true, 1},
        {40, 38, true, 2},
        {41, 38, true, 3},
        {43, 42, true, 1},
        {45, 44, true, 1},
        {46, 44, true, 2},
        {49, 48, true, 1},
        {50, 48, true, 2},
        {56, 55, true, 1},
        {57, 55, true, 2},
        {80, 79, true, 1},
        {84, 78, true, 1},
        {85, 87, true, 2},
        {88, 26, true, 1},
        {91, 90, true, 1},
        {92, 90, true, 2},
        {94, 93, true, 1},
        {95, 93, true, 2},
    };
    std::set<int> dependent;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "option " << c.option);
        dependent.insert(c.option);
        const int row = RowOf(c.option);
        EXPECT_EQ(OptionTable[size_t(c.option)].dependency, c.dependency);
        EXPECT_EQ(GetOptionDependency(row), c.dependency);
        EXPECT_EQ(c.dependency > 0, c.whileOn);
        const int above = row - std::abs(c.dependency);
        ASSERT_GE(above, 0);
        EXPECT_EQ(OptionIndexTable[size_t(above)].option, c.follows);
    }
    for (int option = 0; option < kOptionCount; ++option)
        if (!dependent.count(option)) {
            EXPECT_EQ(OptionTable[size_t(option)].dependency, 0) << option;
        }
}

TEST_F(OptionTableTest, RowAccessorsActOnTheRowsOption) {
    // Row 33 shows option 28 (zoom beyond 1.0), not option 33.
    EXPECT_EQ(ToggleOptionEntry(33), 1);
    EXPECT_EQ(OptionValue(OptionId::ZoomInBeyondOne), 1);
    EXPECT_EQ(OptionTable[33].value, 0);
    EXPECT_EQ(GetOptionValue(33), 1);
    EXPECT_EQ(ToggleOptionEntry(33), 0);
    EXPECT_EQ(OptionValue(OptionId::ZoomInBeyondOne), 0);

    // Row 56 shows option 44, the height display with its level.
    EXPECT_EQ(GetOptionLevel(56), 3);
    SetOptionLevel(56, 7);
    SetOptionDefaultLevel(56, 5);
    SetOptionValue(56, 1);
    EXPECT_EQ(Option(OptionId::HeightDisplay).level, 7);
    EXPECT_EQ(Option(OptionId::HeightDisplay).defaultLevel, 5);
    EXPECT_EQ(Option(OptionId::HeightDisplay).value, 1);

    // Rows outside the table read 0 and change nothing.
    const std::array<OptionRecord, kOptionCount> before = OptionTable;
    for (int row : {-1, kOptionCount}) {
        EXPECT_EQ(GetOptionValue(row), 0);
        EXPECT_EQ(ToggleOptionEntry(row), 0);
        SetOptionValue(row, 5);
        SetOptionLevel(row, 5);
        SetOptionDefaultLevel(row, 5);
        EXPECT_EQ(GetOptionLevel(row), 0);
        EXPECT_EQ(GetOptionDependency(row), 0);
    }
    EXPECT_EQ(std::memcmp(&before, &OptionTable, sizeof before), 0);
}

TEST_F(OptionTableTest, RevertCommitAndResets) {
    Option(OptionId::Weather).value = 0;
    Option(OptionId::HeightDisplay).level = 9;
    CommitOptions();
    EXPECT_EQ(Option(OptionId::Weather).committedValue, 0);
    EXPECT_EQ(Option(OptionId::HeightDisplay).committedLevel, 9);

    Option(OptionId::Weather).value = 1;
    Option(OptionId::HeightDisplay).level = 2;
    RevertOptions();
    EXPECT_EQ(Option(OptionId::Weather).value, 0);
    EXPECT_EQ(Option(OptionId::HeightDisplay).level, 9);

    // The defaults button: everything back but the committed fields.
    Option(OptionId::FullScreen).value = 1;
    Option(OptionId::FramedWindow).value = 0;
    Option(OptionId::AlwaysOnTop).value = 1;
    ResetOptionsExceptDisplay();
    EXPECT_EQ(Option(OptionId::Weather).value, 1);
    EXPECT_EQ(Option(OptionId::HeightDisplay).level, 3);
    EXPECT_EQ(Option(OptionId::Weather).committedValue, 0);
    EXPECT_EQ(OptionValue(OptionId::FullScreen), 1);
    EXPECT_EQ(OptionValue(OptionId::FramedWindow), 0);
    EXPECT_EQ(OptionValue(OptionId::AlwaysOnTop), 1);
    ResetOptionsToDefaults();
    EXPECT_EQ(OptionValue(OptionId::FullScreen), 0);
    EXPECT_EQ(OptionValue(OptionId::FramedWindow), 1);
    EXPECT_EQ(OptionValue(OptionId::AlwaysOnTop), 0);
}

TEST_F(OptionTableTest, BuiltInsAreWrittenWholeAndReadBack) {
    const std::string path = tmp_.File("option.dat");
    ASSERT_EQ(SaveOptionFile(path), 1);
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    ASSERT_EQ(file.size(), 2'804u);
    os::ByteReader version(file);
    EXPECT_EQ(version.u32(), 42u);
    // Exact records of the options window's table: value, default, committed,
    // dependency, level, default level, committed level.
    struct Case {
        int option;
        int32_t fields[7];
    };
    const Case cases[] = {
        {0, {1, 1, 1, 0, 0, 0, 0}},
        {6, {-1, -1, -1, 0, 0, 0, 0}},
        {23, {0, 0, 0, -2, 0, 0, 0}},
        {44, {0, 0, 0, 0, 3, 3, 3}},
        {70, {1, 1, 1, 0, 4, 4, 4}},
        {85, {-1, -1, -1, 2, 0, 0, 0}},
        {95, {1, 1, 1, 2, 0, 0, 0}},
        {99, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        os::ByteReader r = RecordsOf(file, c.option);
        for (int32_t f : c.fields) EXPECT_EQ(r.i32(), f) << "option " << c.option;
    }

    // What was saved comes back.
    Option(OptionId::Sound).value = 0;
    Option(OptionId::Language).level = 4;
    ASSERT_EQ(SaveOptionFile(path), 1);
    ResetOptionTable();
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionValue(OptionId::Sound), 0);
    EXPECT_EQ(OptionLevel(OptionId::Language), 4);
}

TEST_F(OptionTableTest, FileDefaultsAndDependenciesAreIgnored) {
    std::vector<uint8_t> file = File(42, 100);
    // Option 3 (rain under weather) claims a default of 0 and no dependency.
    os::ByteWriter patch(std::span<uint8_t>(file).subspan(4 + 3 * sizeof(OptionRecord), sizeof(OptionRecord)));
    for (int32_t f : {0, 0, 0, 0, 0, 0, 0}) patch.i32(f);
    ASSERT_EQ(ReadOptionTable(file), 1);
    EXPECT_EQ(Option(OptionId::Clouds).value, 0);
    EXPECT_EQ(Option(OptionId::Clouds).defaultValue, 1);
    EXPECT_EQ(Option(OptionId::Clouds).dependency, 1);
    EXPECT_EQ(Option(OptionId::Weather).defaultValue, 1);
    EXPECT_EQ(Option(OptionId::Weather).dependency, 0);
    EXPECT_EQ(Option(OptionId::Weather).committedValue, 1);
    EXPECT_EQ(Option(OptionId::Weather).committedLevel, 1);
}

// The language level indexes the tables of the nine languages; so does the
// committed one, which becomes the level in force when the options window is
// cancelled.
TEST_F(OptionTableTest, FilesNamingNoLanguageAreRefused) {
    const std::string path = tmp_.File("option.dat");
    constexpr size_t kLevel = 16, kCommittedLevel = 24;
    struct Case {
        size_t field;
        int32_t level;
        int result;
    };
    const Case cases[] = {{kLevel, 0, 1}, {kLevel, 8, 1}, {kLevel, 9, 0}, {kLevel, -1, 0}, {kLevel, INT32_MIN, 0},
        {kLevel, INT32_MAX, 0}, {kCommittedLevel, 8, 1}, {kCommittedLevel, 9, 0}, {kCommittedLevel, -1, 0}};
    for (const Case& c : cases) {
        ResetOptionTable();
        std::vector<uint8_t> file = File(42, 100);
        os::ByteWriter patch(std::span<uint8_t>(file).subspan(4 + 99 * sizeof(OptionRecord) + c.field, 4));
        patch.i32(c.level);
        kvtest::WriteFile(path, file);
        EXPECT_EQ(LoadOptionFile(path), c.result) << c.field << " " << c.level;
        EXPECT_EQ(ReadOptionTable(file), c.result) << c.field << " " << c.level;
        const int32_t& read =
            c.field == kLevel ? Option(OptionId::Language).level : Option(OptionId::Language).committedLevel;
        EXPECT_EQ(read, c.result ? c.level : 0) << c.field << " " << c.level;
        EXPECT_EQ(OptionValue(OptionId::LowVideoMemory), c.result ? 0 : 1) << c.field << " " << c.level;
    }
    // A refused file leaves the committed language in place for a revert.
    RevertOptions();
    EXPECT_EQ(OptionLevel(OptionId::Language), 0);
}

TEST_F(OptionTableTest, AReadOnlyFileIsReplaced) {
    const std::string path = tmp_.File("option.dat");
    kvtest::WriteFile(path, File(42, 100));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(SaveOptionFile(path), 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionValue(OptionId::LowVideoMemory), 1); // the built-ins, not the old file
}

TEST_F(OptionTableTest, AFailedWriteKeepsTheOldFileAndTheTable) {
    const std::string path = tmp_.File("option.dat");
    const std::vector<uint8_t> old = File(42, 100);
    kvtest::WriteFile(path, old);
    Option(OptionId::Sound).value = 0;
    // Files can grow to 1,000 bytes only: the new file cannot be written whole.
    const int code = kvtest::RunWithFileSizeLimit(1'000, [&] {
        if (SaveOptionFile(path) != 0) return 1;
        if (OptionValue(OptionId::Sound) != 0 || Option(OptionId::Sound).committedValue != 1) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kvtest::ReadFileBytes(path), old);
    // Nothing of the new file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp_.path()), {}), 1);
    // A folder where the file should be is not replaced.
    EXPECT_EQ(SaveOptionFile(tmp_.path()), 0);
}

} // namespace
