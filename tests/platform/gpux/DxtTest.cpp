#include "platform/gpux/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using gpu::Format;

struct BlockCase {
    std::string name;
    Format format;
    std::array<uint8_t, 16> block;
    std::array<uint32_t, 16> pixels;
};

// Pixel i of each case takes colour i mod 4 and, for DXT5, alpha i mod 8.
// Colours: c0 = pure red 565 (F800), c1 = pure blue (001F), then
// (2 × 255 + 1) / 3 = 170 and (255 + 1) / 3 = 85 mixed.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kMix1 = 0xAA0055, kMix2 = 0x5500AA;
constexpr std::array<uint32_t, 4> kColours = {kRed, kBlue, kMix1, kMix2};

std::array<uint32_t, 16> WithAlpha(const std::array<uint32_t, 8>& alpha, int period) {
    std::array<uint32_t, 16> out{};
    for (int i = 0; i < 16; ++i) out[size_t(i)] = (alpha[size_t(i % period)] << 24) | kColours[size_t(i % 4)];
    return out;
}

TEST(DxtBlock, DecodesHandComputedBlocks) {
    const std::vector<BlockCase> cases = {
        // a0 = 200 > a1 = 60: six steps of 20 between them.
        {"Dxt5EightAlphaSteps", Format::DXT5,
            {200, 60, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
            WithAlpha({200, 60, 180, 160, 140, 120, 100, 80}, 8)},
        // a0 = 40 <= a1 = 240: four steps of 40, then 0 and 255.
        {"Dxt5SixAlphaStepsWithZeroAndFull", Format::DXT5,
            {40, 240, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
            WithAlpha({40, 240, 80, 120, 160, 200, 0, 255}, 8)},
        // Explicit alpha: pixel i carries nibble i, widened i × 17.
        {"Dxt3ExplicitAlpha", Format::DXT3,
            {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4},
            [] {
                std::array<uint32_t, 16> out{};
                for (uint32_t i = 0; i < 16; ++i) out[i] = ((i * 17) << 24) | kColours[i % 4];
                return out;
            }()},
        // c0 < c1 still gives the four-colour palette in these formats.
        {"Dxt5SmallerFirstEndpoint", Format::DXT5,
            {255, 255, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4},
            [] {
                std::array<uint32_t, 16> out{};
                const uint32_t c[4] = {kBlue, kRed, kMix2, kMix1};
                for (int i = 0; i < 16; ++i) out[size_t(i)] = 0xFF000000u | c[i % 4];
                return out;
            }()},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint32_t, 16> out{};
        gpux::DecodeDxtBlock(c.format, c.block.data(), out.data());
        EXPECT_EQ(out, c.pixels);
    }
}

TEST(DxtBlock, FlatBlocksRoundTripAtRgb565Precision) {
    const struct {
        uint32_t in, out;
    } cases[] = {
        {0xFF123456, 0xFF103452}, // 18 → 2 → 16, 52 → 13 → 52, 86 → 10 → 82
        {0x80FF0000, 0x80FF0000},
        {0x00000000, 0x00000000},
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0x7F0A0B0C, 0x7F080C08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        uint32_t in[16], out[16];
        std::fill(in, in + 16, c.in);
        uint8_t block[16];
        gpux::EncodeDxt5Block(in, block);
        gpux::DecodeDxtBlock(Format::DXT5, block, out);
        for (uint32_t p : out) EXPECT_EQ(p, c.out);
    }
}

TEST(DxtBlock, TwoColourBlocksRoundTripExactly) {
    // Endpoints that 565 holds exactly: each pixel must get its own endpoint,
    // alpha included.
    // (The endpoints are the corners of the colours' bounding box, so each
    // pair lies on one diagonal of it.)
    const uint32_t dark = 0x00000000, light = 0xFFFFFFFF, red = 0x80FF0000, magenta = 0xF0FF00FF;
    const std::array<uint32_t, 2> pairs[] = {{dark, light}, {light, red}, {0x10000000, magenta}};
    for (const auto& pair : pairs) {
        uint32_t in[16], out[16];
        for (int i = 0; i < 16; ++i) in[i] = pair[size_t((i * 7 + i / 3) & 1)];
        uint8_t block[16];
        gpux::EncodeDxt5Block(in, block);
        gpux::DecodeDxtBlock(Format::DXT5, block, out);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], in[i]) << "pixel " << i;
    }
}

TEST(DxtBlock, EncoderPicksNearestColourAndAlpha) {
    // A grey ramp 0, 85, 170, 255 lies on the four palette colours; alpha
    // 0..255 in steps of 17 lies within 18 of an eight-step palette entry.
    uint32_t in[16], out[16];
    for (uint32_t i = 0; i < 16; ++i) in[i] = ((i * 17) << 24) | ((i % 4) * 85 * 0x010101u);
    uint8_t block[16];
    gpux::EncodeDxt5Block(in, block);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 0);
    gpux::DecodeDxtBlock(Format::DXT5, block, out);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "pixel " << i;
        const int da = int(out[i] >> 24) - int(in[i] >> 24);
        EXPECT_LE(std::abs(da), 18) << "pixel " << i;
    }
}

TEST(DxtImage, CompressAndDecompressHandleEdgeBlocks) {
    // 5 × 3: the second block column holds one real column, repeated.
    const uint32_t w = 5, h = 3;
    std::vector<uint32_t> src(w * h);
    for (uint32_t i = 0; i < w * h; ++i) src[i] = (i % 3 == 0) ? 0xFFFFFFFF : 0x00000000;
    const std::vector<uint8_t> blocks = gpux::CompressDxt5(src.data(), w, h);
    ASSERT_EQ(blocks.size(), 2u * 16);
    std::vector<uint32_t> out(w * h, 0x12345678);
    gpux::DecompressDxt(Format::DXT5, blocks.data(), w, h, out.data());
    EXPECT_EQ(out, src);
}

TEST(DxtImage, DecompressWritesOnlyTheImageArea) {
    // A 2 × 2 image from one block: the output holds exactly four pixels,
    // guarded by a canary on each side.
    const uint8_t block[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::vector<uint32_t> buf(6, 0xCAFEF00D);
    gpux::DecompressDxt(Format::DXT5, block, 2, 2, buf.data() + 1);
    EXPECT_EQ(buf, (std::vector<uint32_t>{0xCAFEF00D, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xCAFEF00D}));
}

TEST(PixelConversion, ConvertsBothWaysWithRoundingAndReplication) {
    const struct {
        Format format;
        uint32_t argb, packed, back;
    } cases[] = {
        {Format::A8R8G8B8, 0x12345678, 0x12345678, 0x12345678},
        {Format::X8R8G8B8, 0x00ABCDEF, 0xFFABCDEF, 0xFFABCDEF},
        // 128 → 8 (rounded), 127 → 7; widened 8 → 0x88, 7 → 0x77.
        {Format::A4R4G4B4, 0x80FF7F00, 0x8F70, 0x88FF7700},
        {Format::A4R4G4B4, 0x08080808, 0x0000, 0x00000000},
        {Format::A4R4G4B4, 0x09090909, 0x1111, 0x11111111},
        {Format::A1R5G5B5, 0x80FF0000, 0xFC00, 0xFFFF0000},
        {Format::A1R5G5B5, 0x7F00FF00, 0x03E0, 0x0000FF00},
        // 16 → 2 → 0x10, 32 → 4 → 0x21, 48 → 6 → 0x31; the X bit is written as 1.
        {Format::X1R5G5B5, 0x00102030, 0x8886, 0xFF102131},
        // 52 → 6 → 0x31, 86 → 21 → 0x55, 120 → 15 → 0x7B.
        {Format::R5G6B5, 0x12345678, 0x32AF, 0xFF31557B},
        {Format::R5G6B5, 0x00FFFFFF, 0xFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << uint32_t(c.format) << " " << std::hex << c.argb);
        EXPECT_EQ(gpux::ConvertFromArgb(c.format, c.argb), c.packed);
        EXPECT_EQ(gpux::ConvertToArgb(c.format, c.packed), c.back);
    }
}

// A row converted at once holds every pixel as ConvertFromArgb gives it,
// lowest byte first, in the format's bytes a pixel.
TEST(PixelConversion, ARowHoldsEachPixelAsItsOwnConversion) {
    const struct {
        Format format;
        size_t bytes;
    } formats[] = {{Format::A8R8G8B8, 4}, {Format::X8R8G8B8, 4}, {Format::R8G8B8, 3}, {Format::A4R4G4B4, 2},
        {Format::A1R5G5B5, 2}, {Format::X1R5G5B5, 2}, {Format::R5G6B5, 2}};
    std::vector<uint32_t> row(257);
    uint32_t x = 0x12345678u;
    for (uint32_t& p : row) p = x = x * 1664525u + 1013904223u;
    for (const auto& f : formats) {
        SCOPED_TRACE(uint32_t(f.format));
        std::vector<uint8_t> out(row.size() * f.bytes + 1, 0xCD);
        gpux::ConvertRowFromArgb(f.format, row.data(), row.size(), out.data());
        for (size_t i = 0; i < row.size(); ++i) {
            uint32_t stored = 0;
            for (size_t k = 0; k < f.bytes; ++k) stored |= uint32_t(out[i * f.bytes + k]) << (8 * k);
            ASSERT_EQ(stored, gpux::ConvertFromArgb(f.format, row[i])) << i;
        }
        EXPECT_EQ(out.back(), 0xCD); // nothing past the row
    }
}

TEST(PixelConversion, ReadingIgnoresUnusedBits) {
    EXPECT_EQ(gpux::ConvertToArgb(Format::X1R5G5B5, 0x0886), 0xFF102131u);
    EXPECT_EQ(gpux::ConvertToArgb(Format::X8R8G8B8, 0x00ABCDEF), 0xFFABCDEFu);
    EXPECT_EQ(gpux::ConvertToArgb(Format::R5G6B5, 0xFFFF0000), 0xFF000000u);
}

TEST(PixelConversion, EveryNarrowValueSurvivesAWideningAndBack) {
    // Widening then narrowing must give the same value for every 4-, 5- and 6-bit code.
    for (uint32_t v = 0; v < 0x10000; ++v) {
        EXPECT_EQ(gpux::ConvertFromArgb(Format::A4R4G4B4, gpux::ConvertToArgb(Format::A4R4G4B4, v)), v);
        EXPECT_EQ(gpux::ConvertFromArgb(Format::R5G6B5, gpux::ConvertToArgb(Format::R5G6B5, v)), v);
        EXPECT_EQ(gpux::ConvertFromArgb(Format::A1R5G5B5, gpux::ConvertToArgb(Format::A1R5G5B5, v)), v);
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
