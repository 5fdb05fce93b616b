#include "platform/os/MemoryPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Making pages present is advice only: whatever the block and its edges,
// every byte keeps its value, those of the pages the block shares with
// its neighbours included.
TEST(MakePagesPresent, LeavesEveryByteAsItWas) {
    const size_t total = 4 * os::kPresentBlockBytes;
    std::vector<uint8_t> bytes(total);
    std::iota(bytes.begin(), bytes.end(), uint8_t(7));
    const std::vector<uint8_t> before = bytes;
    struct Case {
        size_t offset, size;
    } cases[] = {
        {0, total},                         // whole
        {1, os::kPresentBlockBytes + 4093}, // edges inside pages
        {4095, 2 * os::kPresentBlockBytes}, // starts one byte before a page edge
        {100, os::kPresentBlockBytes - 1},  // below the size that is made present
        {total - 10, 10},                   // a tail shorter than a page
    };
    for (const Case& c : cases) {
        os::MakePagesPresent(bytes.data() + c.offset, c.size);
        EXPECT_EQ(bytes, before) << "offset " << c.offset << ", size " << c.size;
    }
    os::MakePagesPresent(nullptr, total);
}

// Huge-page blocks are served for the powers of two from the smallest to the
// largest size and refused for every other size.
TEST(HugePageBlocks, ServesThePowersOfTwoInRangeOnly) {
    for (size_t bytes = os::kSmallestHugePageBlock; bytes <= os::kLargestHugePageBlock; bytes *= 2) {
        void* block = os::TakeHugePageBlock(bytes);
        ASSERT_NE(block, nullptr) << bytes;
        std::memset(block, 0x5A, bytes);
        EXPECT_TRUE(os::GiveBackHugePageBlock(block, bytes)) << bytes;
    }
    for (size_t bytes : {size_t(0), size_t(4096), os::kSmallestHugePageBlock - 1, os::kSmallestHugePageBlock / 2,
             os::kSmallestHugePageBlock * 3, os::kLargestHugePageBlock + 4096, os::kLargestHugePageBlock * 2})
        EXPECT_EQ(os::TakeHugePageBlock(bytes), nullptr) << bytes;
}

// Blocks taken together never overlap, across the regions they are cut from,
// and each keeps what was written to it.
TEST(HugePageBlocks, BlocksTakenTogetherAreDistinct) {
    const size_t bytes = 128 * 1024;
    const size_t count = 3 * (2 * 1024 * 1024) / bytes + 5; // more than three regions' worth
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < count; ++i) {
        auto* block = static_cast<uint8_t*>(os::TakeHugePageBlock(bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, int(i & 0xFF), bytes);
        blocks.push_back(block);
    }
    std::vector<uint8_t*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], ptrdiff_t(bytes));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* block = blocks[i];
        EXPECT_TRUE(std::all_of(block, block + bytes, [i](uint8_t b) { return b == uint8_t(i & 0xFF); })) << i;
    }
    for (uint8_t* block : blocks) EXPECT_TRUE(os::GiveBackHugePageBlock(block, bytes));
}

// A block given back serves the next block of its size; memory that is not
// one of its blocks is refused.
TEST(HugePageBlocks, GivenBackBlocksServeAgainAndOtherMemoryIsRefused) {
    const size_t bytes = 256 * 1024;
    void* first = os::TakeHugePageBlock(bytes);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(os::GiveBackHugePageBlock(first, bytes));
    void* again = os::TakeHugePageBlock(bytes);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(os::GiveBackHugePageBlock(again, bytes));

    void* ordinary = std::malloc(bytes);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_FALSE(os::GiveBackHugePageBlock(ordinary, bytes));
    std::free(ordinary);
    EXPECT_FALSE(os::GiveBackHugePageBlock(nullptr, bytes));
}

} // namespace
