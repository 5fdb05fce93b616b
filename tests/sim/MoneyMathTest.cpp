// Narrowing wide amounts into the 32-bit fields of the saved records.
#include "core/MoneyMath.h"

#include <gtest/gtest.h>

namespace {

TEST(ClampToInt32Test, SaturatesAtTheInt32RangeInsteadOfWrapping) {
    struct Case {
        int64_t wide;
        int32_t narrow;
    };
    const Case cases[] = {
        {0, 0},
        {-7, -7},
        {2'147'483'647, 2'147'483'647},
        {2'147'483'648, 2'147'483'647}, // would wrap to the most negative value
        {4'294'967'297, 2'147'483'647}, // would keep the low bits: 1
        {-2'147'483'648, -2'147'483'648},
        {-2'147'483'649, -2'147'483'648}, // would wrap to the most positive value
        {money::kMax64, 2'147'483'647},
        {money::kMin64, -2'147'483'648},
    };
    for (const Case& c : cases) EXPECT_EQ(money::ClampToInt32(c.wide), c.narrow) << c.wide;
}

} // namespace
