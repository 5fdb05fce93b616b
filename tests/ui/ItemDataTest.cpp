// The item data file: the records as bytes, the state bytes cleared on
// loading, short files and refusals.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "ui/ItemData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ItemDataTest : public ::testing::Test {
protected:
    // A game started by another test of the process leaves the shipped
    // items loaded: each test starts from the empty table.
    void SetUp() override { ResetItemData(); }
    void TearDown() override { ResetItemData(); }
    static std::vector<uint8_t> ItemFile(uint32_t version, size_t bytes, uint8_t fill) {
        std::vector<uint8_t> file(4 + bytes, fill);
        os::ByteWriter w(file);
        w.u32(version);
        return file;
    }
    kvtest::TempFolder tmp_{"items"};
};

TEST_F(ItemDataTest, LoadingClearsEveryStateByte) {
    const std::string path = tmp_.File("itemdata.dat");
    kvtest::WriteFile(path, ItemFile(5, kItemFileSize - 4, 0x5A));
    ASSERT_EQ(LoadItemData(path), 1);
    for (const ItemGroup& group : ItemDataTable)
        for (const ItemRecord& record : group)
            for (size_t i = 0; i < kItemRecordSize; ++i) ASSERT_EQ(record[i], i == 28 ? 0 : 0x5A) << i;
}

TEST_F(ItemDataTest, AShortFileReplacesOnlyTheBytesItHolds) {
    for (ItemGroup& group : ItemDataTable)
        for (ItemRecord& record : group) record.fill(0x11);
    // Item 0 whole and 10 bytes of item 1.
    ASSERT_EQ(ReadItemData(ItemFile(5, 64 + 10, 0x77)), 1);
    EXPECT_EQ(ItemDataTable[0][0][63], 0x77);
    EXPECT_EQ(ItemDataTable[0][1][9], 0x77);
    EXPECT_EQ(ItemDataTable[0][1][10], 0x11);
    EXPECT_EQ(ItemDataTable[57][31][63], 0x11);
    EXPECT_EQ(ItemDataTable[0][1][28], 0); // cleared in any case
    EXPECT_EQ(ItemDataTable[57][31][28], 0);
}

TEST_F(ItemDataTest, WrittenTableReadsBackTheSameButForTheStateBytes) {
    for (size_t g = 0; g < size_t(kItemGroupCount); ++g)
        for (size_t i = 0; i < size_t(kItemsPerGroup); ++i)
            for (size_t b = 0; b < kItemRecordSize; ++b) ItemDataTable[g][i][b] = uint8_t(g * 7 + i * 3 + b);
    const auto written = ItemDataTable;
    const std::string path = tmp_.File("itemdata.dat");
    ASSERT_EQ(SaveItemData(path), 1);
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    ASSERT_EQ(file.size(), 118'788u);
    EXPECT_EQ(file[4 + 28], 28); // the state byte is written as it is
    ResetItemData();
    ASSERT_EQ(LoadItemData(path), 1);
    for (size_t g = 0; g < size_t(kItemGroupCount); ++g)
        for (size_t i = 0; i < size_t(kItemsPerGroup); ++i)
            for (size_t b = 0; b < kItemRecordSize; ++b)
                ASSERT_EQ(ItemDataTable[g][i][b], b == kItemStateByte ? 0 : written[g][i][b]);
}

TEST_F(ItemDataTest, RefusedFilesChangeNothing) {
    ItemDataTable[3][4][28] = 2;
    const std::vector<std::vector<uint8_t>> bad = {
        ItemFile(4, kItemFileSize - 4, 1), ItemFile(6, kItemFileSize - 4, 1), {5, 0}, {}};
    for (const auto& file : bad) {
        EXPECT_EQ(ReadItemData(file), 0);
        EXPECT_EQ(ItemDataTable[3][4][28], 2);
        EXPECT_EQ(ItemDataTable[3][4][0], 0);
    }
    EXPECT_EQ(LoadItemData(tmp_.File("missing.dat")), 0);
}

} // namespace
