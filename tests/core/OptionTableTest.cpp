// The option table's built-in values and the option file reader.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

namespace {

class OptionTableTest : public ::testing::Test {
protected:
    void TearDown() override { ResetOptionTable(); }
    std::vector<uint8_t> File(uint32_t version, size_t records) {
        os::ByteWriter w;
        w.u32(version);
        for (size_t i = 0; i < records; ++i)
            for (int f = 0; f < 7; ++f) w.i32(int32_t(i == 12 ? 0 : (f == 4 ? 5 : 1)));
        return w.take();
    }
    kvtest::TempFolder tmp_{"options"};
};

TEST_F(OptionTableTest, BuiltInValuesOfTheOptionsTheCoreReads) {
    EXPECT_EQ(OptionValue(12), 1); // low video memory
    EXPECT_EQ(OptionValue(21), 0); // full screen
    EXPECT_EQ(OptionValue(22), 1); // framed
    EXPECT_EQ(OptionValue(23), 0); // topmost
    EXPECT_EQ(OptionValue(28), 0);
    EXPECT_EQ(OptionValue(29), 0);
    EXPECT_EQ(OptionValue(6), -1); // a separator row
    EXPECT_EQ(OptionLevel(44), 3);
    EXPECT_EQ(OptionLevel(70), 4);
    EXPECT_EQ(OptionLevel(99), 0); // the language: Japanese
    EXPECT_EQ(OptionValue(-1), 0);
    EXPECT_EQ(OptionValue(100), 0);
}

TEST_F(OptionTableTest, OptionFileReplacesValuesButNotDefaults) {
    const std::string path = tmp_.File("option.dat");
    kvtest::WriteFile(path, File(42, 100));
    ASSERT_EQ(LoadOptionFile(path), 1);
    EXPECT_EQ(OptionValue(12), 0);
    EXPECT_EQ(OptionValue(21), 1);
    EXPECT_EQ(OptionLevel(21), 5);
    EXPECT_EQ(OptionTable[21].defaultValue, 0); // defaults stay the program's
    EXPECT_EQ(OptionTable[44].defaultLevel, 3);
}

TEST_F(OptionTableTest, BadOptionFilesChangeNothing) {
    const std::string path = tmp_.File("option.dat");
    std::vector<uint8_t> longer = File(42, 100);
    longer.push_back(0);
    const std::vector<std::vector<uint8_t>> bad = {File(41, 100), File(42, 99), longer, {}};
    for (const auto& bytes : bad) {
        kvtest::WriteFile(path, bytes);
        EXPECT_EQ(LoadOptionFile(path), 0);
        EXPECT_EQ(OptionValue(12), 1);
    }
    EXPECT_EQ(LoadOptionFile(tmp_.File("missing.dat")), 0);
}

} // namespace
