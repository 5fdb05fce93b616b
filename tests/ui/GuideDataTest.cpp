// The guide data file: the guide blocks' file order, write and read back,
// short files and refusals.
#include "TestSupport.h"

#include "platform/os/ByteIO.h"
#include "ui/GuideData.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks the translation between the guide table in memory, indexed by window, and the file, whose
// blocks follow an order of their own given by GuideWindowOrder. A file is a 32-bit version
// followed by one block per window, each of 96 records of 20 bytes. The tests build such files as
// bytes, or save the table, then load them and look at the table. That table is global, so the
// fixture empties it after each test.
class GuideDataTest : public ::testing::Test {
protected:
    void TearDown() override { ResetGuideData(); }
    // A guide file of the version whose file block `block` holds one marker
    // as its record `record`.
    static std::vector<uint8_t> FileWithMarker(uint32_t version, int block, int record, size_t size = kGuideFileSize) {
        std::vector<uint8_t> file(size, 0);
        os::ByteWriter w(file);
        w.u32(version);
        // Block 137, record 5 starts at 4 + (137 × 96 + 5) × 20 = 263,144.
        const size_t at = 4 + (size_t(block) * kGuideRecordsPerWindow + size_t(record)) * kGuideRecordFileSize;
        // A size too small for the record gives a file without a marker instead of a write past
        // its end.
        if (at + kGuideRecordFileSize <= size) {
            os::ByteWriter m(std::span<uint8_t>(file).subspan(at, kGuideRecordFileSize));
            for (int32_t v : {-5, 7, 300, -400}) m.i32(v);
            m.u8(1);
            m.u8(0xAA); // padding, not taken
        }
        return file;
    }
    kvtest::TempFolder tmp_{"guide"};
};

TEST(GuideWindowOrderTest, MapsEveryWindowToItsOwnFileBlock) {
    const std::set<int> blocks(GuideWindowOrder.begin(), GuideWindowOrder.end());
    // A set drops duplicates, so two windows sharing a block would make it smaller than the window
    // count.
    EXPECT_EQ(blocks.size(), size_t(kWindowCount));
    EXPECT_EQ(*blocks.rbegin(), kWindowCount - 1);
    struct Case {
        int window;
        int block;
    };
    // Several neighbouring cases are the two ends of a run with one offset: windows 74 and 83 both
    // lie 5 above their blocks, 69 and 78.
    const Case cases[] = {
        {0, 0},
        {68, 68},
        {69, 137},
        {73, 141},
        {74, 69},
        {83, 78},
        {84, 111},
        {86, 113},
        {87, 135},
        {88, 79},
        {102, 93},
        {103, 136},
        {104, 114},
        {116, 126},
        {117, 142},
        {123, 148},
        {124, 94},
        {129, 99},
        {130, 127},
        {137, 134},
        {138, 100},
        {148, 110},
    };
    for (const Case& c : cases) EXPECT_EQ(GuideWindowOrder[size_t(c.window)], c.block) << c.window;
}

TEST_F(GuideDataTest, AMarkerInBlock137BelongsToWindow69) {
    const std::string path = tmp_.File("guidedata.dat");
    kvtest::WriteFile(path, FileWithMarker(1, 137, 5));
    ASSERT_EQ(LoadGuideData(path), 1);
    const GuideRecord& r = GetGuideRecord(69, 5);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, -400);
    EXPECT_EQ(r.colourFlag, 1);
    // Window 137 stays empty, which shows that the block number was translated and not used as the
    // window index.
    EXPECT_EQ(GetGuideRecord(137, 5).right, 0);
    EXPECT_EQ(GetGuideRecord(69, 4).right, 0);
    // Outside the table: an empty record.
    for (auto [w, k] : {std::pair{-1, 0}, {kWindowCount, 0}, {0, -1}, {0, kGuideRecordsPerWindow}})
        EXPECT_EQ(GetGuideRecord(w, k).right, 0);
}

TEST_F(GuideDataTest, WrittenTableReadsBackTheSame) {
    // Left and top hold the window and record numbers, so a record that comes back in the wrong
    // place cannot match.
    for (int w = 0; w < kWindowCount; ++w)
        for (int k = 0; k < kGuideRecordsPerWindow; ++k)
            GuideDataTable[size_t(w)][size_t(k)] = {w, k, -w * k, w + k, uint8_t((w + k) % 2)};
    const auto written = GuideDataTable;
    const std::string path = tmp_.File("guidedata.dat");
    ASSERT_EQ(SaveGuideData(path), 1);
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    // 4 + 149 × 96 × 20 bytes: the version, then the blocks of 149 windows.
    ASSERT_EQ(file.size(), 286'084u);
    // Window 69's first record is the first of file block 137, padded with zeros.
    os::ByteReader r(file);
    (void)r.seek(4 + 137 * 96 * 20);
    EXPECT_EQ(r.i32(), 69);
    (void)r.skip(13);
    // The 13 bytes skipped are top, right, bottom and the colour flag, which leaves 3 of the
    // record's 20 bytes as padding.
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.u16(), 0);
    ResetGuideData();
    ASSERT_EQ(LoadGuideData(path), 1);
    for (int w = 0; w < kWindowCount; ++w)
        for (int k = 0; k < kGuideRecordsPerWindow; ++k) {
            const GuideRecord& a = GuideDataTable[size_t(w)][size_t(k)];
            const GuideRecord& b = written[size_t(w)][size_t(k)];
            ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                a.colourFlag == b.colourFlag)
                << w << "/" << k;
        }
}

TEST_F(GuideDataTest, AShortFileLeavesTheRestEmpty) {
    // Old values are planted in both windows to show that a load also clears what the file does
    // not supply.
    GuideDataTable[100][0].left = 9; // window 100 is file block 133
    GuideDataTable[0][0].left = 9;
    // The file ends inside block 1: window 0's marker is read, the rest is empty.
    ASSERT_EQ(ReadGuideData(FileWithMarker(1, 0, 2, 4 + 96 * 20 + 10)), 1);
    // Block 0 ends at byte 1,924 and record 2 takes bytes 44 to 63, so it is complete; only 10
    // bytes of block 1 follow.
    EXPECT_EQ(GuideDataTable[0][2].right, 300);
    EXPECT_EQ(GuideDataTable[0][0].left, 0);
    EXPECT_EQ(GuideDataTable[100][0].left, 0);
}

TEST_F(GuideDataTest, RefusedFilesChangeNothing) {
    GuideDataTable[7][3] = {1, 2, 3, 4, 1};
    const std::string path = tmp_.File("guidedata.dat");
    // Versions on either side of the accepted 1, then a file too short to hold a version, and an
    // empty one.
    const std::vector<std::vector<uint8_t>> bad = {FileWithMarker(0, 7, 3), FileWithMarker(2, 7, 3), {1, 0, 0}, {}};
    for (const auto& file : bad) {
        EXPECT_EQ(ReadGuideData(file), 0);
        kvtest::WriteFile(path, file);
        EXPECT_EQ(LoadGuideData(path), 0);
        // The refused files with a marker carry −400 as its bottom, so a 4 here means the old
        // record survived.
        EXPECT_EQ(GuideDataTable[7][3].bottom, 4);
    }
    EXPECT_EQ(LoadGuideData(tmp_.File("missing.dat")), 0);
    EXPECT_EQ(GuideDataTable[7][3].bottom, 4);
}

} // namespace
