// The option table's built-in values and the option file reader.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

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

} // namespace
