/*
 * Decodes small TGA, BMP and DDS files built in memory and compares pixels, palette indices,
 * palettes and header facts with values worked out by hand. Tables of good files feed one shared
 * comparison; tables of bad files feed a shared check that a refusal leaves the outputs as they
 * were. The good TGA and BMP tables are used again to hold the texture loader to the decoder's
 * results. The writers are mostly tested by decoding what they encode, so a decoder fault can show
 * up there too. Expected pixels run from the top left, whatever order the file stores.
 */
#include "platform/gpux/ImageFile.h"

#include "platform/gpux/ImageBuilders.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

KV_THREADED_SUITE(DecodeForTextures);

namespace {

using namespace gpuxtest;
using gpu::Format;
using gpux::Image;
using gpux::ImageFileFormat;
using gpux::ImageInfo;

// Four test colours (A8R8G8B8): a 2 × 2 image is A B on top, C D below.
constexpr uint32_t A = 0xFF102030, B = 0x80405060, C = 0x00708090, D = 0xFFA0B0C0;
// Expected value for files that store no alpha: the colour stays and alpha becomes 255, so B,
// 0x80405060, turns into 0xFF405060.
constexpr uint32_t Opaque(uint32_t c) { return c | 0xFF000000u; }

// One good file and all that decoding it must give. The last two members default to empty, so a
// case that leaves them out demands that the decoder return no indices and no palette.
struct DecodeCase {
    std::string name;
    Bytes file;
    uint32_t width, height;
    std::vector<uint32_t> pixels; // top row first
    Format format;
    std::vector<uint8_t> indices = {};
    std::vector<uint32_t> palette = {};
};

// Builds a colour-mapped TGA with one-byte indices. The size stays at the builder's 2 × 2 unless
// the caller changes it, and the default descriptor 0x20 means top row first. Stored indices count
// from zero, not from the first entry: with first = 2 and length = 2 the valid ones are 2 and 3,
// and the decoded palette gets two zero entries in front.
Tga Mapped(
    uint8_t type, uint8_t mapBits, uint16_t first, uint16_t length, Bytes map, Bytes data, uint8_t descriptor = 0x20) {
    Tga t;
    t.type = type;
    t.bits = 8;
    t.mapType = 1;
    t.mapBits = mapBits;
    t.mapFirst = first;
    t.mapLength = length;
    t.map = std::move(map);
    t.data = std::move(data);
    t.descriptor = descriptor;
    return t;
}

// Builds a TGA without a colour map, used for grey as well as true colour. In the descriptor 0x20
// means top row first, 0x10 right to left, and the low four bits give the number of alpha bits;
// 0x28 is thus top-down with 8 bits of alpha.
Tga True(uint8_t type, uint8_t bits, uint8_t descriptor, Bytes data, uint16_t w = 2, uint16_t h = 2) {
    Tga t;
    t.type = type;
    t.bits = bits;
    t.descriptor = descriptor;
    t.data = std::move(data);
    t.width = w;
    t.height = h;
    return t;
}

// Uses EXPECT throughout so that one run shows every field that differs. The format checked is the
// one the file stores, which for palette files is P8 although the pixels are also given as full
// 32-bit colours.
void ExpectDecoded(const DecodeCase& c, gpux::Image& img, const ImageInfo& info) {
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.pixels, c.pixels);
    EXPECT_EQ(img.indices, c.indices);
    EXPECT_EQ(img.palette, c.palette);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.format, c.format);
}

// Pixel data are written in file order and the expected pixels in top-left order, so each case
// shows the reordering. Five-bit channels widen by repeating their high bits: 0x8886 has alpha 1,
// red 2, green 4 and blue 6, which become 0xFF, 0x10, 0x21 and 0x31.
std::vector<DecodeCase> TgaCases() {
    Tga withId = Mapped(1, 24, 0, 3, Bgr({0x112233, 0x445566, 0x778899}), {2, 0, 1, 2});
    // The ID text lies between the header and the colour map. A reader that did not step over
    // these 5 bytes would take them for palette entries.
    withId.id = "hello";
    // A true-colour file may carry a colour map it does not use. Its 2 entries of 3 bytes come
    // before the pixels, so the reader has to skip 6 bytes to find A.
    Tga skippedMap = True(2, 32, 0x28, Bgra({A, B, C, D}));
    skippedMap.mapType = 1;
    skippedMap.mapLength = 2;
    skippedMap.mapBits = 24;
    skippedMap.map = {9, 9, 9, 9, 9, 9};
    return {
        {"True32BottomUp", True(2, 32, 0x08, Bgra({C, D, A, B})).Build(), 2, 2, {A, B, C, D}, Format::A8R8G8B8},
        {"True32TopDown", True(2, 32, 0x28, Bgra({A, B, C, D})).Build(), 2, 2, {A, B, C, D}, Format::A8R8G8B8},
        {"True24TopDownRightToLeft", True(2, 24, 0x30, Bgr({B, A, D, C})).Build(), 2, 2,
            {Opaque(A), Opaque(B), Opaque(C), Opaque(D)}, Format::R8G8B8},
        {"True24TallBottomUp", True(2, 24, 0x00, Bgr({C, B, A}), 1, 3).Build(), 1, 3, {Opaque(A), Opaque(B), Opaque(C)},
            Format::R8G8B8},
        {"True16WithAlphaBit", True(2, 16, 0x21, Le16({0x8886, 0x0886, 0x7FFF, 0xFC00})).Build(), 2, 2,
            {0xFF102131, 0x00102131, 0x00FFFFFF, 0xFFFF0000}, Format::A1R5G5B5},
        {"True15", True(2, 15, 0x20, Le16({0x8886, 0x0886, 0x7FFF, 0x001F})).Build(), 2, 2,
            {0xFF102131, 0xFF102131, 0xFFFFFFFF, 0xFF0000FF}, Format::X1R5G5B5},
        {"Grey", True(3, 8, 0x20, {0x00, 0x7F, 0x80, 0xFF}).Build(), 2, 2,
            {0xFF000000, 0xFF7F7F7F, 0xFF808080, 0xFFFFFFFF}, Format::X8R8G8B8},
        {"TrueColourSkipsColourMap", skippedMap.Build(), 2, 2, {A, B, C, D}, Format::A8R8G8B8},
        {"MappedPalette24WithId", withId.Build(), 2, 2, {0xFF778899, 0xFF112233, 0xFF445566, 0xFF778899}, Format::P8,
            {2, 0, 1, 2}, {0xFF112233, 0xFF445566, 0xFF778899}},
        {"MappedPalette32FirstEntryTwoBottomUp", Mapped(1, 32, 2, 2, Bgra({A, B}), {3, 3, 2, 3}, 0x08).Build(), 2, 2,
            {A, B, B, B}, Format::P8, {2, 3, 3, 3}, {0, 0, A, B}},
        {"MappedPalette16", Mapped(1, 16, 0, 2, Le16({0x8886, 0x0886}), {0, 1, 1, 0}, 0x21).Build(), 2, 2,
            {0xFF102131, 0x00102131, 0x00102131, 0xFF102131}, Format::P8, {0, 1, 1, 0}, {0xFF102131, 0x00102131}},
        {"MappedPalette15", Mapped(1, 15, 0, 2, Le16({0x0886, 0x001F}), {0, 1, 1, 1}).Build(), 2, 2,
            {0xFF102131, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, Format::P8, {0, 1, 1, 1}, {0xFF102131, 0xFF0000FF}},
        {"Rle32RunAcrossRows",
            True(10, 32, 0x28,
                [] {
                    // In a packet byte the top bit marks a run and the low seven bits hold the
                    // count less one. 0x82 repeats A three times, through the first row and into
                    // the second; 0x00 then brings one literal pixel.
                    Bytes d{0x82};
                    Append(d, Bgra({A}));
                    d.push_back(0x00);
                    Append(d, Bgra({D}));
                    return d;
                }())
                .Build(),
            2, 2, {A, A, A, D}, Format::A8R8G8B8},
        {"Rle24RawThenRunBottomUp",
            True(10, 24, 0x00,
                [] {
                    // 0x01 announces two literal pixels, C and D, which fill the bottom row
                    // because that row is stored first; the run 0x81 puts A twice in the top row.
                    Bytes d{0x01};
                    Append(d, Bgr({C, D}));
                    d.push_back(0x81);
                    Append(d, Bgr({A}));
                    return d;
                }())
                .Build(),
            2, 2, {Opaque(A), Opaque(A), Opaque(C), Opaque(D)}, Format::R8G8B8},
        {"RleMapped", Mapped(9, 24, 0, 2, Bgr({0x112233, 0x445566}), {0x83, 1}).Build(), 2, 2,
            {0xFF445566, 0xFF445566, 0xFF445566, 0xFF445566}, Format::P8, {1, 1, 1, 1}, {0xFF112233, 0xFF445566}},
        {"RleGrey", True(11, 8, 0x20, {0x01, 0x10, 0x20, 0x81, 0x30}).Build(), 2, 2,
            {0xFF101010, 0xFF202020, 0xFF303030, 0xFF303030}, Format::X8R8G8B8},
        {"Rle32RightToLeftBottomUp",
            True(
                10, 32, 0x18,
                [] {
                    // The stream is A, D, D, C, B, A. Its first three pixels fill the bottom row
                    // from the right, giving D D A, and the rest fill the top row as A B C.
                    Bytes d{0x00};
                    Append(d, Bgra({A}));
                    d.push_back(0x81);
                    Append(d, Bgra({D}));
                    d.push_back(0x02);
                    Append(d, Bgra({C, B, A}));
                    return d;
                }(),
                3, 2)
                .Build(),
            3, 2, {A, B, C, D, D, A}, Format::A8R8G8B8},
        // Packets run on from one row to the next whatever order the rows
        // and columns are stored in.
        {"Rle32RawAcrossRowsRightToLeftBottomUp",
            True(
                10, 32, 0x18,
                [] {
                    // Four literal pixels in rows of three: D is already the rightmost pixel of
                    // the top row, and the run of two A follows to its left.
                    Bytes d{0x03};
                    Append(d, Bgra({A, B, C, D}));
                    d.push_back(0x81);
                    Append(d, Bgra({A}));
                    return d;
                }(),
                3, 2)
                .Build(),
            3, 2, {A, A, D, C, B, A}, Format::A8R8G8B8},
        {"Rle24RunAcrossRowsRightToLeftTopDown",
            True(
                10, 24, 0x30,
                [] {
                    // The run of four C starts at the second pixel of the top row and ends at the
                    // second of the bottom row, each row being filled from the right.
                    Bytes d{0x00};
                    Append(d, Bgr({B}));
                    d.push_back(0x83);
                    Append(d, Bgr({C}));
                    d.push_back(0x00);
                    Append(d, Bgr({D}));
                    return d;
                }(),
                3, 2)
                .Build(),
            3, 2, {Opaque(C), Opaque(C), Opaque(B), Opaque(D), Opaque(C), Opaque(C)}, Format::R8G8B8},
        {"RleMappedRunAcrossRowsBottomUp",
            [] {
                // Four times index 1, then 0 and 1. The first three fill the bottom row, so the
                // top row reads 1, 0, 1. The width is set afterwards since Mapped leaves it at 2.
                Tga t = Mapped(9, 24, 0, 2, Bgr({0x112233, 0x445566}), {0x83, 1, 0x01, 0, 1}, 0x00);
                t.width = 3;
                return t.Build();
            }(),
            3, 2, {0xFF445566, 0xFF112233, 0xFF445566, 0xFF445566, 0xFF445566, 0xFF445566}, Format::P8,
            {1, 0, 1, 1, 1, 1}, {0xFF112233, 0xFF445566}},
        {"RleMappedRightToLeftBottomUp",
            Mapped(9, 24, 0, 3, Bgr({0x112233, 0x445566, 0x778899}), {0x81, 2, 0x01, 1, 0}, 0x10).Build(), 2, 2,
            {0xFF112233, 0xFF445566, 0xFF778899, 0xFF778899}, Format::P8, {0, 1, 2, 2},
            {0xFF112233, 0xFF445566, 0xFF778899}},
    };
}

TEST(DecodeTga, DecodesEveryKindAndRowOrder) {
    for (const DecodeCase& c : TgaCases()) {
        SCOPED_TRACE(c.name);
        Image img;
        ImageInfo info;
        // A failed decode ends the whole test, so later cases in the table are not tried until
        // this one passes.
        ASSERT_EQ(gpux::DecodeTga(c.file, img, &info), gpu::kOk);
        ExpectDecoded(c, img, info);
        EXPECT_EQ(info.fileFormat, ImageFileFormat::Tga);
        EXPECT_EQ(info.mipLevels, 1u);
    }
}

// A file that must be refused, with the name its failure is reported under.
struct BadCase {
    std::string name;
    Bytes file;
};

// A sentinel image and info that a refused file must leave as they were.
void ExpectRefusedUntouched(const BadCase& c, gpu::Result (*decode)(std::span<const uint8_t>, Image&, ImageInfo*)) {
    SCOPED_TRACE(c.name);
    // The members are filled with values a decode of these files would replace, so output written
    // before the refusal is noticed.
    Image img;
    img.width = 7;
    img.pixels = {1, 2, 3};
    img.indices = {4};
    ImageInfo info;
    info.width = 99;
    // Png is a kind none of the tested readers reports, so a reader that stores its own kind too
    // early is caught.
    info.fileFormat = ImageFileFormat::Png;
    EXPECT_EQ(decode(c.file, img, &info), gpu::kErrInvalidData);
    EXPECT_EQ(img.width, 7u);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(img.indices, (std::vector<uint8_t>{4}));
    EXPECT_EQ(info.width, 99u);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Png);
}

TEST(DecodeTga, RefusesMalformedFilesWithoutTouchingOutput) {
    const Bytes good = True(2, 32, 0x28, Bgra({A, B, C, D})).Build();
    // Makes 32-bit files of a chosen size and type whose data need not match it, which is how most
    // of the size and packet cases are built.
    auto sized = [](uint16_t w, uint16_t h, uint8_t type, Bytes data) {
        return True(type, 32, 0x28, std::move(data), w, h).Build();
    };
    Bytes idPastEnd = good;
    // Byte 0 is the length of the ID field. With 255 there, the pixels would begin at byte 273 of
    // a 34-byte file.
    idPastEnd[0] = 255;
    // A run of five pixels for an image that holds four.
    Bytes runPastEnd{0x84};
    Append(runPastEnd, Bgra({A}));
    // Five literal pixels with all their bytes present, so the refusal must come from the image's
    // four pixels and not from a short file.
    Bytes rawPastEnd{0x04};
    Append(rawPastEnd, Bgra({A, B, C, D, A}));
    Bytes runAfterFull{0x82};
    Append(runAfterFull, Bgra({A}));
    runAfterFull.push_back(0x81); // two more where one is left
    Append(runAfterFull, Bgra({B}));
    // The map's bytes are still written, but the header says that there is none.
    Tga mappedNoMap = Mapped(1, 24, 0, 2, Bgr({1, 2}), {0, 0, 0, 0});
    mappedNoMap.mapType = 0;
    Tga mapBitsBad = Mapped(1, 8, 0, 2, {1, 2}, {0, 0, 0, 0});
    // Eight data bytes are enough for four 16-bit indices, so only the index width is wrong.
    Tga mappedWide = Mapped(1, 24, 0, 2, Bgr({1, 2}), {0, 0, 0, 0, 0, 0, 0, 0});
    mappedWide.bits = 16;
    // Each file is meant to break one rule, with the rest kept right. WidthTooLarge, for example,
    // supplies all 16385 * 4 pixel bytes, so it is not refused for being short. IndexOutOfPalette
    // uses index 2 with entries 0 and 1, and IndexBeforeFirstEntry uses index 0 where the map
    // starts at 1.
    const std::vector<BadCase> cases = {
        {"Empty", {}},
        {"HeaderCut", Bytes(good.begin(), good.begin() + 17)},
        {"PixelsCut", Bytes(good.begin(), good.end() - 1)},
        {"IdPastEnd", idPastEnd},
        {"WidthZero", sized(0, 2, 2, {})},
        {"HeightZero", sized(2, 0, 2, {})},
        {"WidthTooLarge", sized(16385, 1, 2, Bytes(16385 * 4, 0))},
        {"HeightTooLarge", sized(1, 16385, 2, Bytes(16385 * 4, 0))},
        {"GiantUncompressed", sized(16384, 16384, 2, Bgra({A}))},
        {"GiantRle",
            sized(16384, 16384, 10,
                [] {
                    // Five bytes that stand for 128 pixels, far fewer than the 16384 × 16384
                    // declared.
                    Bytes d{0xFF};
                    Append(d, Bgra({A}));
                    return d;
                }())},
        {"RleRunPastEnd", sized(2, 2, 10, runPastEnd)},
        {"RleRawPastEnd", sized(2, 2, 10, rawPastEnd)},
        {"RleSecondPacketPastEnd", sized(2, 2, 10, runAfterFull)},
        {"RleRunValueCut", sized(2, 2, 10, {0x83, 1, 2})},
        {"RleRawDataCut",
            sized(2, 2, 10,
                [] {
                    // Promises four literal pixels and stores three.
                    Bytes d{0x03};
                    Append(d, Bgra({A, B, C}));
                    return d;
                }())},
        {"RlePacketsMissing", sized(2, 2, 10, {})},
        {"IndexOutOfPalette", Mapped(1, 24, 0, 2, Bgr({1, 2}), {0, 1, 2, 0}).Build()},
        {"IndexBeforeFirstEntry", Mapped(1, 24, 1, 2, Bgr({1, 2}), {1, 2, 0, 1}).Build()},
        {"RleIndexOutOfPalette", Mapped(9, 24, 0, 2, Bgr({1, 2}), {0x83, 5}).Build()},
        {"ColourMapPastEnd", Mapped(1, 24, 0, 200, Bgr({1, 2}), {0, 0, 0, 0}).Build()},
        {"MappedWithoutColourMap", mappedNoMap.Build()},
        {"MappedEntryBitsUnknown", mapBitsBad.Build()},
        {"MappedWithWideIndices", mappedWide.Build()},
        {"UnknownImageType", True(4, 32, 0x28, Bgra({A, B, C, D})).Build()},
        {"NoImageData", True(0, 32, 0x28, Bgra({A, B, C, D})).Build()},
        {"TrueColourEightBits", True(2, 8, 0x28, {1, 2, 3, 4}).Build()},
        {"GreySixteenBits", True(3, 16, 0x28, Le16({1, 2, 3, 4})).Build()},
    };
    for (const BadCase& c : cases) ExpectRefusedUntouched(c, gpux::DecodeTga);
}

std::vector<DecodeCase> BmpCases() {
    // Rows are padded to a multiple of 4 bytes and stored from the bottom up. The 0xEE bytes are
    // padding; taken as indices they would point past the three-entry palette.
    Bmp pal8;
    pal8.width = 3;
    pal8.height = 2;
    pal8.bits = 8;
    pal8.coloursUsed = 3;
    pal8.palette = Bgra({0x00112233, 0x00445566, 0x00778899});
    pal8.data = {2, 1, 0, 0xEE, 0, 1, 2, 0xEE};

    // The count of used colours stays 0, which for 8-bit files means all 256 entries. Index 255
    // checks that the last one is reached.
    Bmp full8;
    full8.width = 1;
    full8.height = 1;
    full8.bits = 8;
    full8.palette = Bytes(256 * 4, 0);
    full8.palette[255 * 4 + 0] = 0xEF;
    full8.palette[255 * 4 + 1] = 0xCD;
    full8.palette[255 * 4 + 2] = 0xAB;
    full8.palette[255 * 4 + 3] = 0x12; // the fourth byte is not alpha
    full8.data = {255, 0, 0, 0};

    // A negative height means top row first. Two 24-bit pixels take 6 bytes, so each row ends with
    // 2 bytes of padding.
    Bmp top24;
    top24.height = -2;
    top24.data = Bgr({A, B});
    Append(top24.data, {0xEE, 0xEE});
    Append(top24.data, Bgr({C, D}));
    Append(top24.data, {0xEE, 0xEE});

    // One pixel a row is 3 bytes and 1 of padding; C is stored first and ends up at the bottom.
    Bmp tall24;
    tall24.width = 1;
    tall24.height = 3;
    for (uint32_t c : {C, B, A}) {
        Append(tall24.data, Bgr({c}));
        tall24.data.push_back(0xEE);
    }

    // C has alpha 0 and must keep it, because other pixels of the image have alpha. The choice
    // between stored and opaque alpha is therefore made for the image, not for each pixel.
    Bmp argb32;
    argb32.bits = 32;
    argb32.data = Bgra({C, D, A, B});

    // With alpha 0 in both pixels the fourth byte counts as unused: the pixels come out opaque and
    // the format is X8R8G8B8.
    Bmp xrgb32;
    xrgb32.bits = 32;
    xrgb32.height = 1;
    xrgb32.data = Bgra({0x00102030, 0x00405060});

    // Compression 3 means that three channel masks follow the 40-byte header. They push the pixels
    // from byte 54 to byte 66, and the builder writes that offset.
    Bmp fields32;
    fields32.bits = 32;
    fields32.width = 1;
    fields32.height = 1;
    fields32.compression = 3;
    fields32.masks = Bgra({0x00FF0000, 0x0000FF00, 0x000000FF});
    fields32.data = Bgra({0x00ABCDEF});

    // The 255 zeroed palette entries are expected as opaque black, since the palette's fourth byte
    // does not count.
    std::vector<uint32_t> full256(256, 0xFF000000u);
    full256[255] = 0xFFABCDEF;
    std::vector<uint8_t> idx255{255};
    return {
        {"Palette8BottomUpPadded", pal8.Build(), 3, 2,
            {0xFF112233, 0xFF445566, 0xFF778899, 0xFF778899, 0xFF445566, 0xFF112233}, Format::P8, {0, 1, 2, 2, 1, 0},
            {0xFF112233, 0xFF445566, 0xFF778899}},
        {"Palette8AllEntries", full8.Build(), 1, 1, {0xFFABCDEF}, Format::P8, idx255, full256},
        {"Rgb24TopDown", top24.Build(), 2, 2, {Opaque(A), Opaque(B), Opaque(C), Opaque(D)}, Format::R8G8B8},
        {"Rgb24TallBottomUp", tall24.Build(), 1, 3, {Opaque(A), Opaque(B), Opaque(C)}, Format::R8G8B8},
        {"Argb32KeepsAlpha", argb32.Build(), 2, 2, {A, B, C, D}, Format::A8R8G8B8},
        {"Xrgb32ZeroAlphaIsOpaque", xrgb32.Build(), 2, 1, {0xFF102030, 0xFF405060}, Format::X8R8G8B8},
        {"BitFields32", fields32.Build(), 1, 1, {0xFFABCDEF}, Format::X8R8G8B8},
    };
}

TEST(DecodeBmp, DecodesEveryDepthAndRowOrder) {
    for (const DecodeCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        Image img;
        ImageInfo info;
        ASSERT_EQ(gpux::DecodeBmp(c.file, img, &info), gpu::kOk);
        ExpectDecoded(c, img, info);
        EXPECT_EQ(info.fileFormat, ImageFileFormat::Bmp);
    }
}

TEST(DecodeBmp, RefusesMalformedFilesWithoutTouchingOutput) {
    // Returns the builder, not the bytes, so that a case can still change a header field before
    // calling Build.
    auto rgb = [](int32_t w, int32_t h, Bytes data) {
        Bmp b;
        b.width = w;
        b.height = h;
        b.data = std::move(data);
        return b;
    };
    // One row of two indices, padded to 4 bytes. A used count of 0 stands for 256 colours, so
    // PaletteCut with its 12 palette bytes is far too short.
    auto pal = [](uint32_t used, Bytes palette, Bytes data) {
        Bmp b;
        b.bits = 8;
        b.height = 1;
        b.coloursUsed = used;
        b.palette = std::move(palette);
        b.data = std::move(data);
        return b;
    };
    const Bytes good = rgb(2, 2, Bytes(16, 0)).Build();
    Bmp rle8 = pal(2, Bytes(8, 0), {0, 1, 0, 0});
    rle8.compression = 1;
    Bmp bits16 = rgb(2, 1, Bytes(4, 0));
    bits16.bits = 16;
    Bmp planes2 = rgb(2, 1, Bytes(8, 0));
    planes2.planes = 2;
    // The file is 62 bytes long, so pixels said to start at byte 100 lie outside it.
    Bmp offsetPast = rgb(2, 1, Bytes(8, 0));
    offsetPast.pixelOffset = 100;
    Bmp offsetInHeader = rgb(2, 1, Bytes(8, 0));
    offsetInHeader.pixelOffset = 10;
    // Red and blue masks change places; the depth and the data length are right.
    Bmp swapped = rgb(1, 1, Bgra({0}));
    swapped.bits = 32;
    swapped.compression = 3;
    swapped.masks = Bgra({0x000000FF, 0x0000FF00, 0x00FF0000});
    // The masks are the accepted ones, but they come with 24-bit pixels.
    Bmp fields24 = rgb(1, 1, {1, 2, 3, 0});
    fields24.compression = 3;
    fields24.masks = Bgra({0x00FF0000, 0x0000FF00, 0x000000FF});
    // LastRowCut has 13 data bytes where the first row takes 8 and the second needs 6 even without
    // padding, so it is one short. HeightMostNegative is a case of its own because the positive of
    // INT32_MIN does not fit in an int32_t, and plain negation would overflow.
    const std::vector<BadCase> cases = {
        {"Empty", {}},
        {"HeaderCut", Bytes(good.begin(), good.begin() + 40)},
        {"LastRowCut", rgb(2, 2, Bytes(13, 0)).Build()},
        {"NotBm",
            [&] {
                Bytes b = good;
                b[1] = 'A';
                return b;
            }()},
        {"IndexPastPalette", pal(2, Bytes(8, 0), {0, 2, 0, 0}).Build()},
        {"TooManyColours", pal(257, Bytes(257 * 4, 0), {0, 0, 0, 0}).Build()},
        {"PaletteCut", pal(0, Bytes(12, 0), {0, 0, 0, 0}).Build()},
        {"RunLengthCoded", rle8.Build()},
        {"SixteenBits", bits16.Build()},
        {"TwoPlanes", planes2.Build()},
        {"WidthZero", rgb(0, 1, Bytes(4, 0)).Build()},
        {"WidthNegative", rgb(-2, 1, Bytes(8, 0)).Build()},
        {"WidthTooLarge", rgb(16385, 1, Bytes(16385 * 3 + 1, 0)).Build()},
        {"HeightZero", rgb(2, 0, Bytes(8, 0)).Build()},
        {"HeightMostNegative", rgb(2, INT32_MIN, Bytes(8, 0)).Build()},
        {"HeightTooLarge", rgb(1, 16385, Bytes(16385 * 4, 0)).Build()},
        {"HeightTooLargeTopDown", rgb(1, -16385, Bytes(16385 * 4, 0)).Build()},
        {"GiantWithLittleData", rgb(16384, 16384, Bytes(64, 0)).Build()},
        {"PixelOffsetPastEnd", offsetPast.Build()},
        {"PixelOffsetInsideHeader", offsetInHeader.Build()},
        {"BitFieldsNotXrgb", swapped.Build()},
        {"BitFieldsOn24Bits", fields24.Build()},
    };
    for (const BadCase& c : cases) ExpectRefusedUntouched(c, gpux::DecodeBmp);
}

// All three levels, 4 × 4, 2 × 2 and 1 × 1, take one 16-byte block each. Only the first is decoded
// to pixels: colour 0xF800 is pure red in 5-6-5 and alpha is 0x80, giving sixteen times
// 0x80FF0000.
TEST(DecodeDds, KeepsStoredBlocksAndDecodesLevelZero) {
    const Dds d = ThreeLevelDxt5();
    Image img;
    gpux::CompressedImage comp;
    ImageInfo info;
    ASSERT_EQ(gpux::DecodeDds(d.Build(), img, &comp, &info), gpu::kOk);
    EXPECT_EQ(img.width, 4u);
    EXPECT_EQ(img.height, 4u);
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(16, 0x80FF0000));
    EXPECT_EQ(comp.format, Format::DXT5);
    EXPECT_EQ(comp.width, 4u);
    EXPECT_EQ(comp.height, 4u);
    // Stops the test if the count is wrong, since the lines below index the three levels.
    ASSERT_EQ(comp.levels.size(), 3u);
    EXPECT_EQ(comp.levels[0], FlatDxt5Block(0x80, 0xF800));
    EXPECT_EQ(comp.levels[1], FlatDxt5Block(0xFF, 0x07E0));
    EXPECT_EQ(comp.levels[2], FlatDxt5Block(0x00, 0x001F));
    EXPECT_EQ(info.mipLevels, 3u);
    EXPECT_EQ(info.format, Format::DXT5);
    EXPECT_EQ(info.fileFormat, ImageFileFormat::Dds);
}

TEST(DecodeDds, DecodesEachStoredKind) {
    // DXT3, 6 × 2 (two blocks, the second cut to two columns); the mip count
    // is ignored without its header flag.
    Dds dxt3;
    dxt3.fourCC = FourCC("DXT3");
    dxt3.width = 6;
    dxt3.height = 2;
    dxt3.flags = 0x1 | 0x2 | 0x4 | 0x1000;
    dxt3.mipCount = 3;
    // A DXT3 block starts with 4 bits of alpha a pixel, low half first, two bytes a row. In the
    // second block 0x21 gives 0x11 and 0x22 for the top row and 0x65 gives 0x55 and 0x66 for the
    // next; 0x43 and 0x87 belong to the columns cut off.
    dxt3.data = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x21, 0x43, 0x65,
        0x87, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    Dds argb = Dds::Argb32(2, 1, true);
    argb.mipCount = 2;
    // A and B are the 2 × 1 level and D is the 1 × 1 level after it, which counts in the info but
    // must not show in the pixels.
    argb.data = Bgra({A, B, D});
    Dds xrgb = Dds::Argb32(2, 1, false);
    // The 0x12 in the unused top byte must be dropped, not returned as alpha.
    xrgb.data = Bgra({0x00102030, 0x12405060});
    const std::vector<DecodeCase> cases = {
        {"Dxt3", dxt3.Build(), 6, 2,
            {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x110000FF, 0x220000FF, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000,
                0xFFFF0000, 0x550000FF, 0x660000FF},
            Format::DXT3},
        {"A8R8G8B8", argb.Build(), 2, 1, {A, B}, Format::A8R8G8B8},
        {"X8R8G8B8", xrgb.Build(), 2, 1, {0xFF102030, 0xFF405060}, Format::X8R8G8B8},
    };
    // Matched to the cases by position, so the two lists must keep the same order.
    const std::vector<uint32_t> levels = {1, 2, 1};
    for (size_t i = 0; i < cases.size(); ++i) {
        const DecodeCase& c = cases[i];
        SCOPED_TRACE(c.name);
        Image img;
        ImageInfo info;
        gpux::CompressedImage comp;
        // A leftover level from before the call: the uncompressed cases must clear it and the DXT3
        // case must replace it, not add to it.
        comp.levels = {{1}};
        ASSERT_EQ(gpux::DecodeDds(c.file, img, &comp, &info), gpu::kOk);
        ExpectDecoded(c, img, info);
        EXPECT_EQ(info.mipLevels, levels[i]);
        // Only block-compressed files hand out their levels.
        EXPECT_EQ(comp.levels.size(), c.format == Format::DXT3 ? 1u : 0u);
    }
}

// Gives DecodeDds the three-parameter shape the shared refusal check takes, and covers a caller
// that passes null because it does not want the stored levels.
gpu::Result DecodeDdsNoLevels(std::span<const uint8_t> file, Image& img, ImageInfo* info) {
    return gpux::DecodeDds(file, img, nullptr, info);
}

TEST(DecodeDds, RefusesMalformedFilesWithoutTouchingOutput) {
    const Bytes good = ThreeLevelDxt5().Build();
    // Applies one change to a fresh copy of the good three-level file, so a refusal can be traced
    // to that change.
    auto with = [](auto change) {
        Dds d = ThreeLevelDxt5();
        change(d);
        return d.Build();
    };
    // FirstLevelCut keeps 15 of the first block's 16 bytes and LastLevelCut 47 of 48. The order
    // matters to the check after the loop, which picks a case by its index.
    const std::vector<BadCase> cases = {
        {"Empty", {}},
        {"HeaderCut", Bytes(good.begin(), good.begin() + 127)},
        {"BadMagic",
            [&] {
                Bytes b = good;
                b[3] = 'X';
                return b;
            }()},
        {"HeaderSizeWrong", with([](Dds& d) { d.headerSize = 123; })},
        {"PixelFormatSizeWrong", with([](Dds& d) { d.pfSize = 24; })},
        {"FirstLevelCut", with([](Dds& d) { d.data.resize(15); })},
        {"LastLevelCut", with([](Dds& d) { d.data.resize(47); })},
        {"MoreLevelsThanTheChain", with([](Dds& d) {
             // A 4 × 4 image has three levels down to 1 × 1. The fourth gets its own block of
             // data, so the refusal is about the count and not about missing bytes.
             d.mipCount = 4;
             Append(d.data, FlatDxt5Block(0, 0));
         })},
        {"Dxt1", with([](Dds& d) { d.fourCC = FourCC("DXT1"); })},
        {"CubeMap", with([](Dds& d) { d.caps2 = 0x200 | 0xFC00; })},
        {"Volume", with([](Dds& d) { d.caps2 = 0x200000; })},
        {"NeitherFourCCNorRgb", with([](Dds& d) { d.pfFlags = 0; })},
        {"WidthZero", with([](Dds& d) { d.width = 0; })},
        {"WidthTooLarge", with([](Dds& d) { d.width = 16385; })},
        {"GiantWithLittleData", with([](Dds& d) {
             d.width = d.height = 16384;
             // One level only, so that the size against the data is what is tested.
             d.mipCount = 1;
         })},
        {"RgbMasksSwapped",
            [] {
                // An otherwise good one-pixel file with the red and blue masks exchanged.
                Dds d = Dds::Argb32(1, 1, true);
                d.rMask = 0xFF;
                d.bMask = 0xFF0000;
                d.data = Bgra({A});
                return d.Build();
            }()},
        {"Rgb24Bits",
            [] {
                Dds d = Dds::Argb32(1, 1, false);
                d.rgbBits = 24;
                d.data = Bgra({A});
                return d.Build();
            }()},
        {"RgbOddAlphaMask",
            [] {
                Dds d = Dds::Argb32(1, 1, true);
                d.aMask = 0x0F000000;
                d.data = Bgra({A});
                return d.Build();
            }()},
    };
    for (const BadCase& c : cases) ExpectRefusedUntouched(c, DecodeDdsNoLevels);

    // A refused file leaves the compressed levels alone too.
    Image img;
    gpux::CompressedImage comp;
    comp.levels = {{7, 7}};
    // Index 5 is FirstLevelCut; a case inserted before it would change which file is used here.
    // The call also covers a null info pointer.
    EXPECT_EQ(gpux::DecodeDds(cases[5].file, img, &comp, nullptr), gpu::kErrInvalidData);
    EXPECT_EQ(comp.levels, (std::vector<std::vector<uint8_t>>{{7, 7}}));
}

// TGA has no signature at its start, while DDS and BMP do. A file that starts like one of those
// two must be judged by that reader alone, with no second try as TGA.
TEST(DecodeImage, ChoosesTheReaderByContent) {
    Bmp bmp;
    bmp.data = Bytes(16, 0);
    const struct {
        std::string name;
        Bytes file;
        gpu::Result result;
        ImageFileFormat kind;
    } cases[] = {
        {"Dds", ThreeLevelDxt5().Build(), gpu::kOk, ImageFileFormat::Dds},
        {"Bmp", bmp.Build(), gpu::kOk, ImageFileFormat::Bmp},
        {"Tga", True(2, 32, 0x28, Bgra({A, B, C, D})).Build(), gpu::kOk, ImageFileFormat::Tga},
        // "BM" followed by garbage is a bad bitmap, not a TGA.
        {"BrokenBmp", {'B', 'M', 2, 32, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28}, gpu::kErrInvalidData,
            ImageFileFormat::Png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        ImageInfo info;
        // Refused files must leave this value alone, which is why BrokenBmp expects Png as its
        // kind.
        info.fileFormat = ImageFileFormat::Png;
        EXPECT_EQ(gpux::DecodeImage(c.file, img, &info), c.result);
        EXPECT_EQ(info.fileFormat, c.kind);
    }
}

TEST(DecodeForTextures, TheTextureLoaderReadsThePixelsDecodeImageGives) {
    // The loader decodes into memory of its own; at the image's own size in
    // A8R8G8B8 its one level holds the decoded pixels as they are.
    const gpu::DevicePtr device = SmallDevice();
    ASSERT_TRUE(device);
    std::vector<DecodeCase> cases = TgaCases();
    // Moving the cases out is fine because the temporary vector lives until the loop ends and is
    // not used again.
    for (DecodeCase& c : BmpCases()) cases.push_back(std::move(c));
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        ImageInfo want, got;
        ASSERT_EQ(gpux::DecodeImage(c.file, img, &want), gpu::kOk);
        gpux::TextureLoadOptions o;
        // Asks for the image's own size, a single level and the decoder's pixel layout, so that
        // neither scaling nor conversion can alter the words compared below.
        o.width = c.width;
        o.height = c.height;
        o.mipLevels = 1;
        o.format = Format::A8R8G8B8;
        gpu::TexturePtr tex;
        ASSERT_EQ(gpux::CreateTextureFromMemory(*device, c.file, o, tex, &got), gpu::kOk);
        // Held in a variable so that the surface stays alive while its words are read.
        const gpu::SurfacePtr level = tex->GetSurfaceLevel(0);
        const uint32_t* words = std::as_const(*level).Words();
        // Reads the level as one block, which relies on rows that follow each other without a gap.
        EXPECT_EQ(std::vector<uint32_t>(words, words + c.pixels.size()), c.pixels);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.mipLevels, want.mipLevels);
        // Both name the format stored in the file, such as P8, not the A8R8G8B8 the texture was
        // asked to have.
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.fileFormat, want.fileFormat);
    }
}

TEST(ReadImageInfo, ReportsHeaderFactsWithoutPixels) {
    // The pixel data are cut off: the header alone answers.
    Bytes tga = Mapped(1, 24, 0, 2, Bgr({1, 2}), {}).Build();
    // A top-down file: the stored height is -3 and the reported one must be 3. The 60 data bytes
    // are 5 × 3 pixels of 4 bytes.
    Bmp bmp;
    bmp.width = 5;
    bmp.height = -3;
    bmp.bits = 32;
    bmp.data = Bytes(60, 0);
    const struct {
        std::string name;
        Bytes file;
        uint32_t width, height, levels;
        Format format;
        ImageFileFormat kind;
    } cases[] = {
        {"Tga", tga, 2, 2, 1, Format::P8, ImageFileFormat::Tga},
        {"Bmp", bmp.Build(), 5, 3, 1, Format::X8R8G8B8, ImageFileFormat::Bmp},
        {"Dds", ThreeLevelDxt5().Build(), 4, 4, 3, Format::DXT5, ImageFileFormat::Dds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        ASSERT_EQ(gpux::ReadImageInfo(c.file, info), gpu::kOk);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.mipLevels, c.levels);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.fileFormat, c.kind);
    }
    ImageInfo info;
    info.width = 42;
    // Ten bytes are fewer than the header of any of the three kinds, and the refusal must leave
    // the info alone.
    EXPECT_EQ(gpux::ReadImageInfo(Bytes(10, 0), info), gpu::kErrInvalidData);
    EXPECT_EQ(info.width, 42u);
}

// ------------------------------------------------------------ writers ----

TEST(ImageWriters, Bmp24RoundTripsBottomUpWithPaddedRows) {
    // Three pixels a row, stored with a pitch of four: the fourth is not written.
    const uint32_t src[] = {A, B, C, 0xDEADBEEF, D, 0x01020304, 0xFFFFFFFF, 0xDEADBEEF};
    const Bytes file = gpux::EncodeBmp24(src, 3, 2, 4);
    // Three pixels take 9 bytes, padded to 12 a row, after 54 bytes of headers.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[10], 54); // pixel offset
    // Bottom row first: D's blue byte leads the pixel data.
    EXPECT_EQ(file[54], 0xC0);
    Image img;
    ASSERT_EQ(gpux::DecodeBmp(file, img), gpu::kOk);
    EXPECT_EQ(img.width, 3u);
    EXPECT_EQ(img.height, 2u);
    // Alpha is lost in 24 bits, so 0x01020304 comes back as 0xFF020304. The 0xDEADBEEF fillers
    // must not turn up.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{Opaque(A), Opaque(B), Opaque(C), Opaque(D), 0xFF020304, 0xFFFFFFFF}));
}

TEST(ImageWriters, Tga32RoundTripsWithAlphaTopDown) {
    // Includes alpha 0 and alpha 0x7F, which must come back as given and not be made opaque.
    const uint32_t src[] = {A, B, C, D, 0x00000000, 0x7F010203};
    const Bytes file = gpux::EncodeTga32(src, 2, 3);
    ASSERT_EQ(file.size(), 18u + 6 * 4);
    EXPECT_EQ(file[17] & 0x20, 0x20); // top-left origin
    Image img;
    ASSERT_EQ(gpux::DecodeTga(file, img), gpu::kOk);
    EXPECT_EQ(img.width, 2u);
    EXPECT_EQ(img.height, 3u);
    EXPECT_EQ(img.pixels, std::vector<uint32_t>(std::begin(src), std::end(src)));
}

TEST(ImageWriters, Tga8RoundTripsIndicesAndPaletteWithAlpha) {
    std::vector<uint32_t> palette(256);
    // Gives each entry an alpha equal to its index and a colour that follows from it, so a swapped
    // entry or channel shows: entry 7 is 0x07070E15. At 255 the product is 0x010100FD, and the
    // mask drops its top byte.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 24) | (i * 0x010203u & 0xFFFFFF);
    const uint8_t indices[] = {0, 255, 128, 7, 7, 1};
    const Bytes file = gpux::EncodeTga8(indices, palette.data(), 3, 2);
    // An 18-byte header, 256 palette entries of 4 bytes and 6 indices of one byte: 1048 in all.
    ASSERT_EQ(file.size(), 18u + 256 * 4 + 6);
    Image img;
    ImageInfo info;
    ASSERT_EQ(gpux::DecodeTga(file, img, &info), gpu::kOk);
    EXPECT_EQ(info.format, Format::P8);
    EXPECT_EQ(img.indices, std::vector<uint8_t>(std::begin(indices), std::end(indices)));
    EXPECT_EQ(img.palette, palette);
    EXPECT_EQ(img.pixels,
        (std::vector<uint32_t>{palette[0], palette[255], palette[128], palette[7], palette[7], palette[1]}));
}

TEST(ImageWriters, DdsRoundTripsLevels) {
    gpux::CompressedImage dxt;
    dxt.format = Format::DXT5;
    dxt.width = 8;
    dxt.height = 4;
    // The whole chain of an 8 × 4 image: 8 × 4, 4 × 2, 2 × 1 and 1 × 1. Each block has different
    // contents, so levels that change places are noticed.
    dxt.levels = {FlatDxt5Block(1, 2), FlatDxt5Block(3, 4), FlatDxt5Block(5, 6), FlatDxt5Block(7, 8)};
    Append(dxt.levels[0], FlatDxt5Block(9, 10)); // level 0 is two blocks wide
    gpux::CompressedImage argb;
    argb.format = Format::A8R8G8B8;
    argb.width = 2;
    argb.height = 2;
    argb.levels = {Bgra({A, B, C, D}), Bgra({0x12345678})};
    for (const gpux::CompressedImage* src : {&dxt, &argb}) {
        const Bytes file = gpux::EncodeDds(*src);
        ASSERT_FALSE(file.empty());
        Image img;
        gpux::CompressedImage back;
        ImageInfo info;
        ASSERT_EQ(gpux::DecodeDds(file, img, &back, &info), gpu::kOk);
        EXPECT_EQ(info.width, src->width);
        EXPECT_EQ(info.height, src->height);
        EXPECT_EQ(info.format, src->format);
        EXPECT_EQ(info.mipLevels, src->levels.size());
        // Stored levels are handed back for block-compressed files only. For A8R8G8B8 just the
        // first level can be compared, through its pixels; the second is covered by the level
        // count.
        if (src->format == Format::DXT5) {
            EXPECT_EQ(back.levels, src->levels);
        } else {
            EXPECT_EQ(img.pixels, (std::vector<uint32_t>{A, B, C, D}));
        }
    }
}

// The writer reports a bad description by returning no bytes. The cases are data too short for the
// size, a second level for a 1 × 1 image, no level at all, and a format it does not write, given
// with the right two bytes for one pixel.
TEST(ImageWriters, DdsRefusesInconsistentLevels) {
    gpux::CompressedImage wrongSize;
    wrongSize.format = Format::DXT5;
    wrongSize.width = wrongSize.height = 8;
    wrongSize.levels = {FlatDxt5Block(1, 2)}; // 8 × 8 needs four blocks
    gpux::CompressedImage tooMany;
    tooMany.format = Format::DXT5;
    tooMany.width = tooMany.height = 1;
    tooMany.levels = {FlatDxt5Block(1, 2), FlatDxt5Block(1, 2)};
    gpux::CompressedImage noLevels;
    noLevels.format = Format::DXT5;
    noLevels.width = noLevels.height = 4;
    gpux::CompressedImage badFormat;
    badFormat.format = Format::R5G6B5;
    badFormat.width = badFormat.height = 1;
    badFormat.levels = {{0, 0}};
    for (const auto* c : {&wrongSize, &tooMany, &noLevels, &badFormat}) EXPECT_TRUE(gpux::EncodeDds(*c).empty());
}

// The buffers hold a single element, so the oversized calls have to be refused before any pixel is
// read; otherwise they would run past the array.
TEST(ImageWriters, RefuseEmptyOrOversizedImages) {
    const uint32_t px[1] = {A};
    const uint8_t idx[1] = {0};
    std::vector<uint32_t> pal(256);
    EXPECT_TRUE(gpux::EncodeBmp24(px, 0, 1, 1).empty());
    EXPECT_TRUE(gpux::EncodeBmp24(px, 2, 1, 1).empty()); // pitch below the width
    EXPECT_TRUE(gpux::EncodeTga32(px, 1, 0).empty());
    EXPECT_TRUE(gpux::EncodeTga32(px, 16385, 1).empty());
    EXPECT_TRUE(gpux::EncodeTga8(idx, pal.data(), 0, 1).empty());
}

} // namespace
