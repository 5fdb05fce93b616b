// Zeroed arrays, from the allocator and, large, from the system's pages
// (all from the allocator under the address checker, which then sees them).
#include "core/ZeroedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace {

struct Cell {
    uint32_t flags;
    void* first;
    void* last;
};

// Counts on both sides of the size that moves to whole pages.
TEST(ZeroedArrayTest, EveryCellStartsZeroAndKeepsWhatIsWritten) {
    constexpr std::size_t kPagesFrom = core::kZeroedPagesFromBytes / sizeof(Cell);
    for (const std::size_t count :
        {std::size_t(1), std::size_t(1000), kPagesFrom - 1, kPagesFrom + 1, 3 * kPagesFrom}) {
        core::ZeroedArray<Cell> cells = core::MakeZeroedArray<Cell>(count);
        ASSERT_NE(cells, nullptr) << count;
        for (std::size_t i = 0; i < count; i += 97)
            EXPECT_TRUE(cells[i].flags == 0 && !cells[i].first && !cells[i].last) << count << " cell " << i;
        EXPECT_TRUE(cells[count - 1].flags == 0 && !cells[count - 1].last) << count;
        cells[0].flags = 7;
        cells[count - 1].last = &cells[0];
        // A move keeps the block and how it is given back.
        core::ZeroedArray<Cell> moved = std::move(cells);
        EXPECT_EQ(moved[0].flags, 7u);
        EXPECT_EQ(moved[count - 1].last, &moved[0]);
        moved.reset();
        EXPECT_EQ(moved, nullptr);
    }
}

TEST(ZeroedArrayTest, ACountBeyondTheAddressSpaceIsRefused) {
    EXPECT_THROW((void)core::MakeZeroedArray<Cell>(std::numeric_limits<std::size_t>::max() / 4), std::bad_alloc);
}

} // namespace
