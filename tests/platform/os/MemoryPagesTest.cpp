#include "platform/os/MemoryPages.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
