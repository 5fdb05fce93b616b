// Fonts from face names, text extents and text drawn into bit-field bitmaps.
#include "platform/font/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using font::DibSection;
using font::Font;
using font::FontDesc;
using font::PixelLayout;

// The fields are the bits per pixel, then the masks for alpha, red, green and blue. Pixel values
// in these tests are raw words in the given layout, while the colours passed to Draw are 0xRRGGBB
// whatever the layout.
constexpr PixelLayout kArgb32{32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu};
constexpr PixelLayout kArgb4444{16, 0xF000u, 0xF00u, 0xF0u, 0xFu};
// An alpha mask of 0 means the layout has no alpha, which leaves the top byte of the pixel unused.
constexpr PixelLayout kXrgb32{32, 0, 0xFF0000u, 0xFF00u, 0xFFu};

// Skips the test when the machine offers no font at all.
#define REQUIRE_FONTS()                                                                                                \
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed"

// The value is written as it stands, without conversion from a colour. Size and layout must be
// ones that Create accepts, because the result is used without a null check.
std::unique_ptr<DibSection> Filled(int w, int h, const PixelLayout& layout, uint32_t value) {
    auto dib = DibSection::Create(w, h, layout);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) dib->SetPixel(x, y, value);
    return dib;
}

TEST(FontDib, RefusesImpossibleBitmaps) {
    struct Case {
        const char* what;
        int width, height;
        PixelLayout layout;
    };
    // Each case breaks a single rule. In the overlapping masks, red 0xFF8000 and green 0xFF00
    // share bit 0x8000; in the last case, 0x10000 lies just above the 16 bits of the pixel.
    const Case cases[] = {
        {"zero width", 0, 4, kArgb32},
        {"zero height", 4, 0, kArgb32},
        {"too wide", DibSection::kMaxSide + 1, 4, kArgb32},
        {"too high", 4, DibSection::kMaxSide + 1, kArgb32},
        {"24 bits", 4, 4, PixelLayout{24, 0, 0xFF0000u, 0xFF00u, 0xFFu}},
        {"overlapping masks", 4, 4, PixelLayout{32, 0xFF000000u, 0xFF8000u, 0xFF00u, 0xFFu}},
        {"16-bit masks past 16 bits", 4, 4, PixelLayout{16, 0x10000u, 0xF00u, 0xF0u, 0xFu}},
    };
    for (const Case& c : cases) EXPECT_EQ(DibSection::Create(c.width, c.height, c.layout), nullptr) << c.what;
}

TEST(FontDib, RowsAreRoundedToFourBytes) {
    struct Case {
        int width, height;
        PixelLayout layout;
        int stride;
    };
    // Five 16-bit pixels take 10 bytes and are padded to 12, while four take 8 and need no
    // padding. The image size counts the padding: three rows of 12 are 36 bytes.
    const Case cases[] = {{3, 2, kArgb4444, 8}, {4, 2, kArgb4444, 8}, {5, 3, kArgb4444, 12}, {5, 3, kArgb32, 20}};
    for (const Case& c : cases) {
        auto dib = DibSection::Create(c.width, c.height, c.layout);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->Stride(), c.stride);
        EXPECT_EQ(dib->ImageSize(), size_t(c.stride) * size_t(c.height));
    }
}

TEST(FontFaces, FaceNamesMapToFreeFamilies) {
    struct Case {
        const char* face;
        int charSet;
        std::vector<std::string> families;
    };
    // The lists are compared in order, as the order is the preference. Known faces become
    // substitutes, and an unknown one is tried under its own name first. The character set picks
    // the CJK family to add: 128 the JP one, 134 SC, 136 TC. For Arial it comes after DejaVu Sans,
    // for the Japanese faces before it, and a family already listed is not repeated.
    const Case cases[] = {
        {"ＭＳ ゴシック", 128, {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "DejaVu Sans"}},
        {"ＭＳ Ｐゴシック", 128, {"Noto Sans CJK JP", "DejaVu Sans"}},
        {"Arial", 128, {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK JP"}},
        {"Arial", 134, {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK SC"}},
        {"Arial", 136, {"Liberation Sans", "DejaVu Sans", "Noto Sans CJK TC"}},
        {"ＭＳ ゴシック", 134, {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "Noto Sans CJK SC", "DejaVu Sans"}},
        {"Some Face", 0, {"Some Face", "DejaVu Sans", "Noto Sans CJK JP"}},
    };
    for (const Case& c : cases) EXPECT_EQ(font::CandidateFamilies(c.face, c.charSet), c.families) << c.face;
}

TEST(FontFaces, JapaneseAndLatinFacesAreFound) {
    REQUIRE_FONTS();
    auto japanese = Font::Create({12, 6, 400, false, 128, "ＭＳ ゴシック"});
    ASSERT_NE(japanese, nullptr);
    // Matches the monospaced and the proportional family alike. REQUIRE_FONTS skips only when no
    // font is installed at all, so a machine with other fonts but no such family fails here.
    EXPECT_NE(japanese->Family().find("CJK JP"), std::string::npos) << japanese->Family();
    auto latin = Font::Create({12, 0, 400, false, 0, "Arial"});
    ASSERT_NE(latin, nullptr);
    EXPECT_TRUE(latin->Family() == "Liberation Sans" || latin->Family() == "DejaVu Sans") << latin->Family();
    // A face nobody has still gives a font.
    EXPECT_NE(Font::Create({12, 0, 400, false, 0, "No Such Face At All"}), nullptr);
}

TEST(FontExtent, CellHeightAndAdvances) {
    REQUIRE_FONTS();
    auto f = Font::Create({12, 6, 400, false, 128, "ＭＳ ゴシック"});
    ASSERT_NE(f, nullptr);
    // Empty text has no width but keeps the full cell height.
    EXPECT_EQ(f->Extent(std::string_view("")), (font::TextSize{0, 12}));
    const int a = f->Extent(std::string_view("A")).width;
    // Needed for the comparison with 2 * a below, which two zero widths would pass.
    EXPECT_GT(a, 0);
    // Advances simply add up, with no kerning between the letters.
    EXPECT_EQ(f->Extent(std::string_view("AB")).width, a + f->Extent(std::string_view("B")).width);
    // The Japanese gothic face sets Latin letters half as wide as kanji.
    EXPECT_EQ(f->Extent(std::string_view("日")).width, 2 * a);
    for (int height : {12, 32, 48}) {
        auto sized = Font::Create({height, 0, 700, false, 128, "ＭＳ ゴシック"});
        ASSERT_NE(sized, nullptr);
        // The height given to Create is that of the whole cell, and Extent must return it
        // unchanged.
        EXPECT_EQ(sized->Extent(std::string_view("日本")).height, height);
    }
}

TEST(FontDraw, CoveredPixelsTurnToTheColourAndLoseAlpha) {
    REQUIRE_FONTS();
    auto f = Font::Create({12, 6, 400, false, 128, "ＭＳ ゴシック"});
    ASSERT_NE(f, nullptr);
    // Opaque black, so a pixel touched by the text differs from the background in both colour and
    // alpha.
    auto dib = Filled(32, 12, kArgb32, 0xFF000000u);
    f->Draw(*dib, 0, 0, std::string_view("日"), 0xFFFFFF);
    int covered = 0, strong = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = dib->Pixel(x, y);
            if (p == 0xFF000000u) continue;
            ++covered;
            // The colour is set in full even on partly covered edge pixels; only the alpha tells
            // how much of the pixel is covered.
            EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
            EXPECT_LT(p >> 24, 0xFFu);
            // Counts pixels that have lost about three quarters of their alpha or more, so the
            // glyph must have a solid core and not just faint edges.
            if ((p >> 24) < 0x40) ++strong;
            EXPECT_LT(x, 12) << "drawn past the character's advance";
        }
    // Without these minimum counts, a Draw that did nothing would pass, since the loop skips
    // untouched pixels.
    EXPECT_GT(covered, 10);
    EXPECT_GT(strong, 4);

    // The same text gives the same pixels.
    auto again = Filled(32, 12, kArgb32, 0xFF000000u);
    f->Draw(*again, 0, 0, std::string_view("日"), 0xFFFFFF);
    EXPECT_TRUE(std::equal(dib->Bits(), dib->Bits() + dib->ImageSize(), again->Bits()));
}

TEST(FontDraw, FourBitAlphaAndNoAlphaLayouts) {
    REQUIRE_FONTS();
    auto f = Font::Create({12, 6, 400, false, 128, "ＭＳ ゴシック"});
    ASSERT_NE(f, nullptr);
    auto small = Filled(16, 12, kArgb4444, 0xF000u);
    f->Draw(*small, 0, 0, std::string_view("H"), 0xFFFFFF);
    bool any = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = small->Pixel(x, y);
            if (p == 0xF000u) continue;
            any = true;
            // The colour bits must be full white as in the 32-bit case. The four alpha bits are
            // left unchecked.
            EXPECT_EQ(p & 0x0FFFu, 0x0FFFu);
        }
    EXPECT_TRUE(any);

    // Without alpha bits the colour is blended by coverage and the unused
    // byte is kept.
    auto plain = Filled(16, 12, kXrgb32, 0x7F000000u);
    // Green on black leaves red and blue at zero, so any change outside the green bits is an
    // error. The 0x7F filled into the unused byte makes it visible if Draw overwrites that byte.
    f->Draw(*plain, 0, 0, std::string_view("H"), 0x00FF00);
    bool blended = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = plain->Pixel(x, y);
            // Applies to untouched pixels as well as covered ones.
            EXPECT_EQ(p & 0xFFFF00FFu, 0x7F000000u);
            if (p & 0xFF00u) blended = true;
        }
    EXPECT_TRUE(blended);
}

TEST(FontDraw, TextOutsideTheBitmapIsClipped) {
    REQUIRE_FONTS();
    auto f = Font::Create({32, 0, 700, false, 128, "ＭＳ ゴシック"});
    ASSERT_NE(f, nullptr);
    // The first two positions overlap the 8 by 8 bitmap in part: a 32-pixel cell at -20 still
    // reaches over it, and one at 6 runs off the right and bottom edges. The last two lie wholly
    // outside. Draw has to cut the text to the bitmap and return normally from each of them.
    for (auto [x, y] : {std::pair{-20, -20}, std::pair{6, 6}, std::pair{-1000, 0}, std::pair{1000, 1000}}) {
        auto dib = Filled(8, 8, kArgb32, 0xFF000000u);
        f->Draw(*dib, x, y, std::string_view("日本語"), 0xFFFFFF);
        EXPECT_EQ(dib->Width(), 8);
    }
}

} // namespace
