#include "platform/shell/SurfaceTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4 × 2 surface with a pitch of 5: every pixel distinct.
struct SmallSurface {
    std::vector<uint32_t> pixels = {
        0x00FF0000,
        0x0000FF00,
        0x000000FF,
        0x00FFFFFF,
        0xDEADBEEF, // the last is padding
        0x00000000,
        0x00808080,
        0x00123456,
        0x00F8FCF8,
        0xDEADBEEF,
    };
    shell::SurfaceDC dc{pixels.data(), 5, 4, 2};
};

TEST(SurfaceTableTest, TokensNameSurfacesUntilUnregistered) {
    SmallSurface s;
    const shell::SurfaceToken a = shell::RegisterSurface(s.dc);
    const shell::SurfaceToken b = shell::RegisterSurface(s.dc);
    ASSERT_NE(a, shell::kNoSurface);
    ASSERT_NE(b, shell::kNoSurface);
    EXPECT_NE(a, b);
    shell::SurfaceDC found;
    ASSERT_TRUE(shell::LookupSurface(a, found));
    EXPECT_EQ(found.pixels, s.pixels.data());
    EXPECT_EQ(found.HorzRes(), 4);
    EXPECT_EQ(found.VertRes(), 2);
    shell::UnregisterSurface(a);
    EXPECT_FALSE(shell::LookupSurface(a, found));
    EXPECT_TRUE(shell::LookupSurface(b, found));
    shell::UnregisterSurface(b);
    EXPECT_FALSE(shell::LookupSurface(shell::kNoSurface, found));
    EXPECT_FALSE(shell::LookupSurface(0xFFFFFFFFu, found));
}

TEST(SurfaceTableTest, RefusesSurfacesItCouldNotRead) {
    SmallSurface s;
    const shell::SurfaceDC refused[] = {
        {nullptr, 5, 4, 2},
        {s.pixels.data(), 3, 4, 2}, // pitch below the width
        {s.pixels.data(), 5, 0, 2},
        {s.pixels.data(), 5, 4, -1},
    };
    for (const auto& dc : refused) EXPECT_EQ(shell::RegisterSurface(dc), shell::kNoSurface);
}

TEST(SurfaceTableTest, TableIsBounded) {
    SmallSurface s;
    std::vector<shell::SurfaceToken> tokens;
    for (size_t i = 0; i < shell::kMaxSurfaces; ++i) tokens.push_back(shell::RegisterSurface(s.dc));
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), shell::kNoSurface), 0);
    EXPECT_EQ(shell::RegisterSurface(s.dc), shell::kNoSurface);
    for (auto t : tokens) shell::UnregisterSurface(t);
    const auto again = shell::RegisterSurface(s.dc);
    EXPECT_NE(again, shell::kNoSurface);
    shell::UnregisterSurface(again);
}

struct FormatCase {
    shell::DibFormat format;
    int bits;
    int64_t strideOf4;
    // The bytes of pixel (0, 0) (red) and (2, 1) (0x123456), bottom-up rows.
    std::vector<uint8_t> red;
    std::vector<uint8_t> mixed;
};

TEST(SurfaceTableTest, CopiesIntoBottomUpRowsOfEachFormat) {
    const FormatCase cases[] = {
        {shell::DibFormat::RGB32, 32, 16, {0x00, 0x00, 0xFF, 0x00}, {0x56, 0x34, 0x12, 0x00}},
        {shell::DibFormat::RGB24, 24, 12, {0x00, 0x00, 0xFF}, {0x56, 0x34, 0x12}},
        // 555: red 0x7C00; 0x123456 → r 2, g 6, b 10 → 0x08CA.
        {shell::DibFormat::RGB555, 16, 8, {0x00, 0x7C}, {0xCA, 0x08}},
        // 565: red 0xF800; 0x123456 → r 2, g 13, b 10 → 0x11AA.
        {shell::DibFormat::RGB565, 16, 8, {0x00, 0xF8}, {0xAA, 0x11}},
        // 3-3-2: red is 7 << 5; 0x123456 → r 0, g 1, b 1 → 0x05.
        {shell::DibFormat::RGB8, 8, 4, {0xE0}, {0x05}},
    };
    SmallSurface s;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(shell::DibBitCount(c.format), c.bits);
        EXPECT_EQ(shell::DibStride(4, c.bits), c.strideOf4);
        std::vector<uint8_t> out(size_t(c.strideOf4 * 2), 0xAA);
        ASSERT_TRUE(shell::CopySurfaceToDib(s.dc, {0, 0, 4, 2}, 4, 2, c.format, out));
        const size_t bytes = size_t(c.bits / 8);
        // Row 0 of the surface is the last row of the bitmap.
        const std::vector<uint8_t> red(out.begin() + c.strideOf4, out.begin() + c.strideOf4 + long(bytes));
        const std::vector<uint8_t> mixed(out.begin() + long(2 * bytes), out.begin() + long(3 * bytes));
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(mixed, c.mixed);
    }
}

TEST(SurfaceTableTest, RowsArePaddedWithZeros) {
    SmallSurface s;
    // 3 pixels of 24 bits: 9 bytes and 3 of padding a row.
    std::vector<uint8_t> out(24, 0xAA);
    ASSERT_TRUE(shell::CopySurfaceToDib(s.dc, {0, 0, 3, 2}, 3, 2, shell::DibFormat::RGB24, out));
    for (size_t row = 0; row < 2; ++row)
        for (size_t i = 9; i < 12; ++i) EXPECT_EQ(out[row * 12 + i], 0) << row << " " << i;
}

TEST(SurfaceTableTest, StretchTakesTheNearestPixelAndTopDownKeepsTheOrder) {
    SmallSurface s;
    // The 2 × 1 rectangle at (1, 1) doubled to 4 × 2, top-down, 32 bits.
    std::vector<uint8_t> out(32);
    ASSERT_TRUE(shell::CopySurfaceToDib(s.dc, {1, 1, 2, 1}, 4, 2, shell::DibFormat::RGB32, out, true));
    const uint32_t expect[] = {0x808080, 0x808080, 0x123456, 0x123456};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = out.data() + row * 16 + x * 4;
            EXPECT_EQ(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], expect[x]) << row << " " << x;
        }
    // Shrinking 4 × 2 to 2 × 1 keeps the pixels at even x of the top row.
    std::vector<uint8_t> small(8);
    ASSERT_TRUE(shell::CopySurfaceToDib(s.dc, {0, 0, 4, 2}, 2, 1, shell::DibFormat::RGB32, small));
    EXPECT_EQ(small[2], 0xFF); // red
    EXPECT_EQ(small[4], 0xFF); // blue
}

TEST(SurfaceTableTest, RefusedCopiesWriteNothing) {
    SmallSurface s;
    struct Case {
        shell::SurfaceRect rect;
        int32_t w, h;
        size_t bytes;
    } cases[] = {
        {{0, 0, 5, 2}, 4, 2, 32},  // wider than the surface
        {{1, 0, 4, 2}, 4, 2, 32},  // runs off the right edge
        {{0, 1, 4, 2}, 4, 2, 32},  // runs off the bottom
        {{-1, 0, 2, 2}, 4, 2, 32}, // starts before it
        {{0, 0, 0, 2}, 4, 2, 32},  // an empty rectangle
        {{0, 0, 4, 2}, 0, 2, 32},  // no output
        {{0, 0, 4, 2}, 4, 2, 31},  // a buffer a byte short
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.bytes, 0xAA);
        EXPECT_FALSE(shell::CopySurfaceToDib(s.dc, c.rect, c.w, c.h, shell::DibFormat::RGB32, out));
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xAA), long(c.bytes));
    }
}

TEST(SurfaceTableTest, FixedPaletteHoldsItsOwnColours) {
    EXPECT_EQ(shell::FixedPaletteColour(0), 0x000000u);
    EXPECT_EQ(shell::FixedPaletteColour(255), 0xFFFFFFu);
    EXPECT_EQ(shell::FixedPaletteColour(0xE0), 0xFF0000u);
    EXPECT_EQ(shell::FixedPaletteColour(0x1C), 0x00FF00u);
    EXPECT_EQ(shell::FixedPaletteColour(0x03), 0x0000FFu);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(shell::FixedPaletteIndex(shell::FixedPaletteColour(i)), i);
}

} // namespace
