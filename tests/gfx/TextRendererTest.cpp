// Text into textures: the bitmap formats, the glyph path and the text-image
// path with its cache, and the quads both send to the device.
#include "GfxTestSupport.h"

#include "gfx/BitmapFont.h"
#include "gfx/TextRenderer.h"
#include "platform/font/Font.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Checks text drawing from the pixel-format table up to the quads that reach the device. The tests
// make an EngineDevice, then a renderer or bitmap font, and read the result from a DrawLog of the
// draw calls, a presented frame or a locked texture. Glyph-path text becomes one triangle list
// over an atlas, while text-image text is first rendered whole into a cached texture and then
// drawn as a quad. Expected positions are built from sizes the renderer itself reports, so they
// hold for whichever font is installed.
KV_THREADED_SUITE(TextGlyphPath);
KV_THREADED_SUITE(TextImagePath);
KV_THREADED_SUITE(TextRendererCreate);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on.
#define REQUIRE_FONTS()                                                                                                \
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed"

// The first number is the pixel height that the image tests expect back as textHeight: 12 here and
// 32 for kLarge.
const LogicalFont kSmall{12, 6, 400, 0, 128, "ＭＳ ゴシック"};
const LogicalFont kLarge{32, 0, 700, 0, 128, "ＭＳ ゴシック"};

TEST(TextBitmapFormats, TableRows) {
    struct Case {
        gpu::Format format;
        int32_t bits;
        uint32_t a, r, g, b;
        const char* name;
    };
    // The masks lie in the low bits of a pixel of the given size. R5G6B5 gives green the sixth bit
    // (0x7E0), and the X formats have an alpha mask of 0 although their pixels have bits to spare.
    const Case cases[] = {
        {gpu::Format::X8R8G8B8, 32, 0, 0xFF0000, 0xFF00, 0xFF, "D3DFMT_X8R8G8B8"},
        {gpu::Format::A8R8G8B8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, "D3DFMT_A8R8G8B8"},
        {gpu::Format::X1R5G5B5, 16, 0, 0x7C00, 0x3E0, 0x1F, "D3DFMT_X1R5G5B5"},
        {gpu::Format::R5G6B5, 16, 0, 0xF800, 0x7E0, 0x1F, "D3DFMT_R5G6B5"},
        {gpu::Format::A1R5G5B5, 16, 0x8000, 0x7C00, 0x3E0, 0x1F, "D3DFMT_A1R5G5B5"},
        {gpu::Format::A4R4G4B4, 16, 0xF000, 0xF00, 0xF0, 0xF, "D3DFMT_A4R4G4B4"},
    };
    for (const Case& c : cases) {
        const PixelFormatInfo* info = FindPixelFormat(c.format);
        // An assertion and not an expectation, since the lines below dereference info.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->bits, c.bits);
        EXPECT_EQ(info->alphaMask, c.a);
        EXPECT_EQ(info->redMask, c.r);
        EXPECT_EQ(info->greenMask, c.g);
        EXPECT_EQ(info->blueMask, c.b);
        EXPECT_STREQ(info->name, c.name);
    }
    // Formats with no row must give null and not a nearest match, and that includes a value
    // outside the enumeration.
    for (gpu::Format absent :
        {gpu::Format::Unknown, gpu::Format(0xFFFFFFFFu), gpu::Format::R8G8B8, gpu::Format::P8, gpu::Format::DXT5})
        EXPECT_EQ(FindPixelFormat(absent), nullptr) << uint32_t(absent);
}

TEST(TextBitmapFormats, CreateDibSizesAndRefusals) {
    CTextBitmapBase b;
    ASSERT_EQ(b.CreateDib(5, 3, gpu::Format::A4R4G4B4), 1);
    // Five 16-bit pixels take 10 bytes, and rows are padded to a multiple of four, which gives 12;
    // three such rows make the 36 bytes of imageSize.
    EXPECT_EQ(b.stride, 12);
    EXPECT_EQ(b.imageSize, 36);
    EXPECT_EQ(b.dibFormat, gpu::Format::A4R4G4B4);
    ASSERT_NE(b.bits, nullptr);
    // An unknown format leaves the bitmap made before.
    EXPECT_EQ(b.CreateDib(8, 8, gpu::Format::R8G8B8), 0);
    // A refused format must be found before the old bitmap is released, so the 5-pixel width and
    // its format are still there.
    EXPECT_EQ(b.dibWidth, 5);
    EXPECT_EQ(b.dibFormat, gpu::Format::A4R4G4B4);
    // Deleting resets the describing fields as well as the pixels, so nothing can go on using a
    // stale size or format.
    b.DeleteDib();
    EXPECT_EQ(b.dibFormat, gpu::Format::Unknown);
    EXPECT_EQ(b.imageSize, 0);
    EXPECT_EQ(b.bits, nullptr);
}

TEST(TextRendererCreate, FormatsFollowTheFullColourSwitch) {
    REQUIRE_FONTS();
    // The renderer is handed no device, so the engine has to exist before it is constructed.
    // Declaring it first also means it is destroyed last.
    EngineDevice engine;
    // The third constructor argument picks the depth: false gives 4 bits a channel, true gives 8.
    // The texture and the bitmap behind it share one format.
    CTextRenderer sixteen(&kSmall, false, false);
    EXPECT_EQ(sixteen.GetTextFormat(), gpu::Format::A4R4G4B4);
    EXPECT_EQ(sixteen.GetTextDibFormat(), gpu::Format::A4R4G4B4);
    CTextRenderer full(&kSmall, false, true);
    EXPECT_EQ(full.GetTextFormat(), gpu::Format::A8R8G8B8);
    EXPECT_EQ(full.dibWidth, CTextRenderer::kBitmapWidth);
    EXPECT_EQ(full.dibHeight, CTextRenderer::kBitmapHeight);
}

TEST(TextRendererCreate, WithoutDeviceOrFontNothingDraws) {
    {
        // The inner scope ends this renderer before the engine below is made, so it never sees a
        // device. Construction still succeeds; the failure shows in IsReady and in the return
        // values, -1 for an index and 0 for a draw.
        CTextRenderer noDevice(&kSmall, true); // no engine device
        EXPECT_FALSE(noDevice.IsReady());
        EXPECT_EQ(noDevice.AddTextImage("日本"), -1);
        EXPECT_EQ(noDevice.DrawTextImage("日本", 0, 0, 0xFFFFFFFFu, 1.0f), 0);
    }
    EngineDevice engine;
    // Now the device is there and the font is missing, so the two causes are tested apart. Neither
    // case needs an installed font, hence no skip.
    CTextRenderer noFont(nullptr, true);
    EXPECT_FALSE(noFont.IsReady());
    EXPECT_EQ(noFont.DrawTextAt(0xFFFFFFFFu, "AB", 0, 0, 1.0f), 0);
    EXPECT_EQ(noFont.AddTextImage("AB"), -1);
}

// --- the glyph path ------------------------------------------------------------------

TEST(TextGlyphPath, ScaledQuadsAdvanceByTheUnscaledCell) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, true);
    ASSERT_TRUE(r.IsReady());
    const TextSize cell = r.GlyphAdvance('A');
    ASSERT_GT(cell.width, 0);
    DrawLog log;
    ASSERT_EQ(r.DrawTextAt(0xFF00FF00u, "AB", 10.0f, 20.0f, 2.0f), 1);
    // The glyphs go out as one draw: a list of two triangles a glyph, in the
    // corner order of a strip of four.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].primitive, gpu::PrimitiveType::TriangleList);
    EXPECT_EQ(log.calls[0].primitiveCount, 4u);
    // The strip corners 0 1 2 3 become the triangles 0 1 2 and 2 1 3, which keeps the winding the
    // same for both. The second glyph repeats the pattern with 4 added.
    EXPECT_EQ(log.calls[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    const auto& all = log.calls[0].vertices;
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < 2; ++i) {
        const ScreenVertex* v = all.data() + 4 * i;
        // Positions are moved by half a pixel, so 10 becomes 9.5, to line texels up with pixels.
        // Only the quad grows with the scale, not the step: with a cell 6 wide the quads start at
        // 9.5 and 15.5 but are 12 wide, so they overlap.
        EXPECT_FLOAT_EQ(v[0].x, 9.5f + float(i) * float(cell.width));
        EXPECT_FLOAT_EQ(v[0].y, 19.5f);
        EXPECT_FLOAT_EQ(v[3].x - v[0].x, 2.0f * float(cell.width));
        EXPECT_FLOAT_EQ(v[3].y - v[0].y, 2.0f * float(cell.height));
        EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    }
    // Starts at 1 so that the 0 expected below can only come from the device: drawing must leave
    // alpha blending switched off.
    uint32_t blend = 1;
    EXPECT_EQ(engine.device().GetRenderState(gpu::kRsAlphaBlendEnable, blend), gpu::kOk);
    EXPECT_EQ(blend, 0u);
}

TEST(TextGlyphPath, AtlasLayoutAndUnprintableCharacters) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, true);
    ASSERT_TRUE(r.IsReady());
    const TextSize cell = r.GlyphAdvance('A');
    // Code 32 + 16 × row + column sits at (2 × column, row) cells.
    struct Case {
        char16_t c;
        int column, row;
    };
    // Worked through for "A": 65 is 32 + 16 × 2 + 1, so row 2 and column 1. "~" is 126, or 32 + 16
    // × 5 + 14. The last two have no cell of their own and fall back to "*", which is 42, row 0
    // and column 10.
    const Case cases[] = {{' ', 0, 0}, {'A', 1, 2}, {'~', 14, 5}, {'*', 10, 0}, {u'×', 10, 0}, {u'\t', 10, 0}};
    for (const Case& c : cases) {
        const gpu::Rect rect = r.GlyphRect(c.c);
        // Columns are two cells apart while a glyph's rectangle is one cell wide, which leaves a
        // cell's gap between neighbours in a row.
        EXPECT_EQ(rect.left, 2 * c.column * cell.width) << int(c.c);
        EXPECT_EQ(rect.top, c.row * cell.height) << int(c.c);
        EXPECT_EQ(rect.Width(), cell.width);
    }
    // "×" (no letter the glyph path composes) and a tab draw as "*": the
    // same texture coordinates.
    DrawLog log;
    r.DrawTextAt(0xFFFFFFFFu, "*×\t", 0, 0, 1.0f);
    ASSERT_EQ(log.calls.size(), 1u);
    const auto& v = log.calls[0].vertices;
    // Three quads of four corners: the "×" counts as one character here, however many bytes it
    // takes in the source string.
    ASSERT_EQ(v.size(), 12u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[4 * i].u, v[0].u);
        EXPECT_FLOAT_EQ(v[4 * i].v, v[0].v);
    }
    // The extent counts UTF-16 units.
    EXPECT_EQ(r.TextExtent("a日b"), (TextSize{3 * cell.width, cell.height}));
    EXPECT_EQ(r.DrawTextAt(0xFFFFFFFFu, "", 0, 0, 1.0f), 0);
}

// A label font whose atlas inks the full stop at (1, 11) of its cell and
// "u" over rows 5 to 11, columns 0 to 5: "ü" is the "u" glyph and two dots
// a row above its ink with a row between; "ß" is two "s" glyphs, "¿" the
// "?" glyph turned; the extent counts the base glyphs.
TEST(TextGlyphPath, AccentedLettersAreTheirBaseGlyphAndAMark) {
    // The atlas is painted by hand, so this test needs no installed font and can expect exact
    // pixels.
    EngineDevice engine;
    CBitmapFont f(4);
    FontImage image;
    image.width = 16 * kBitmapFontCell;
    image.height = 6 * kBitmapFontCell;
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    // Sets one opaque white pixel at a place counted from the top left of the character's cell. It
    // asks GlyphRect for the cell, so the test does not repeat the atlas layout.
    const auto ink = [&](char16_t c, int x, int y) {
        const gpu::Rect r = f.GlyphRect(c);
        image.pixels[size_t(r.top + y) * size_t(image.width) + size_t(r.left + x)] = 0xFFFFFFFFu;
    };
    ink('.', 1, 11);
    // Two upright strokes are enough, since the mark is placed by the outer bounds of the ink:
    // columns 0 to 5 and a top row of 5.
    for (int y = 5; y <= 11; ++y) ink('u', 0, y), ink('u', 5, y);
    ASSERT_EQ(f.SetImage(image), 1);

    DrawLog log;
    ASSERT_EQ(f.DrawTextAt(0xFFFFFFFFu, std::u16string_view(u"\u00FC"), 10.0f, 20.0f, 1.0f), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    const auto& v = log.calls[0].vertices;
    ASSERT_EQ(v.size(), 12u) << "the letter's cell and two dots";
    const gpu::Rect u = f.GlyphRect('u');
    EXPECT_FLOAT_EQ(v[0].u, float(u.left) / float(image.width));
    EXPECT_FLOAT_EQ(v[0].v, float(u.top) / float(image.height));
    // Centred on the ink (columns 0-5): columns 1 and 4, row 3.
    for (size_t dot = 0; dot < 2; ++dot) {
        // Skips the letter's own quad. Row 3 follows from the ink's top at row 5 with row 4 left
        // blank. Each dot is one pixel square, the size of the inked full stop, and columns 1 and
        // 4 leave one free column on either side.
        const ScreenVertex* d = v.data() + 4 * (dot + 1);
        EXPECT_FLOAT_EQ(d[0].x, 9.5f + (dot == 0 ? 1.0f : 4.0f));
        EXPECT_FLOAT_EQ(d[0].y, 19.5f + 3.0f);
        EXPECT_FLOAT_EQ(d[3].x - d[0].x, 1.0f);
        EXPECT_FLOAT_EQ(d[3].y - d[0].y, 1.0f);
    }

    const std::u16string_view umlauts = u"Z\u00FCge", plain = u"Zuge";
    // An accent adds no width, so a text can be measured by its base letters; "ß" is the exception
    // that counts as two.
    EXPECT_EQ(f.TextExtent(umlauts), f.TextExtent(plain));
    EXPECT_EQ(f.TextExtent(std::u16string_view(u"\u00DF")), f.TextExtent(std::u16string_view(u"ss")));

    DrawLog turned;
    ASSERT_EQ(f.DrawTextAt(0xFFFFFFFFu, std::u16string_view(u"\u00BF"), 0.0f, 0.0f, 1.0f), 1);
    ASSERT_EQ(turned.calls.size(), 1u);
    const auto& t = turned.calls[0].vertices;
    ASSERT_EQ(t.size(), 4u);
    // Turning is done in the texture coordinates alone: the first corner takes the larger u and v,
    // and one quad is still enough.
    EXPECT_GT(t[0].u, t[3].u) << "turned half round";
    EXPECT_GT(t[0].v, t[3].v);
}

TEST(TextGlyphPath, OnlyTextOfComposedLettersStaysOnTheGlyphPath) {
    struct Case {
        std::u16string_view text;
        bool glyphPath;
    };
    // A single character decides for the whole text: "10 × 2" is refused for its "×" although the
    // digits and spaces could be drawn. Accents, "¿" and the ellipsis are composed, but guillemets
    // are not.
    const Case cases[] = {
        {u"Trains", true},
        {u"Z\u00FCge Geb\u00E4ude \u00D6ffnen\u2026", true},
        {u"Fran\u00E7ais", true},
        {u"Espa\u00F1ol \u00BFs\u00ED?", true},
        {u"\u65E5\u672C\u8A9E", false},
        {u"10 \u00D7 2", false},
        {u"\u00ABVille\u00BB", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GlyphPathDraws(c.text), c.glyphPath) << int(c.text[0]);
}

TEST(TextGlyphPath, TheAtlasHoldsTheCharacters) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, true, true);
    ASSERT_TRUE(r.IsReady());
    // Read the atlas through a quad of "H" and of " " drawn 1:1 on black.
    auto coverage = [&](const char* text) {
        gpu::Device& d = engine.device();
        EXPECT_EQ(d.BeginScene(), gpu::kOk);
        EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        r.DrawTextAt(0xFFFFFFFFu, text, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(d.EndScene(), gpu::kOk);
        EXPECT_EQ(d.Present(nullptr, nullptr), gpu::kOk);
        std::vector<uint32_t> frame;
        int32_t w = 0, h = 0;
        // Reads the presented frame, so it has to come after Present. Rows are stepped by the
        // returned width w and not by the cell's width.
        d.GetLastPresentedFrame(frame, w, h);
        int lit = 0;
        const TextSize cell = r.GlyphAdvance('H');
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x) lit += (frame[size_t(y) * size_t(w) + size_t(x)] & 0xFF) != 0;
        return lit;
    };
    EXPECT_GT(coverage("H"), 6);
    // Exactly none: a blank glyph must add nothing, and no ink from a neighbouring atlas cell may
    // leak into its quad.
    EXPECT_EQ(coverage(" "), 0);
}

TEST(TextGlyphPath, AlignmentInARectangle) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, true);
    ASSERT_TRUE(r.IsReady());
    const TextSize size = r.TextExtent("Hello");
    const TextRect rect{10, 20, 110, 40};
    struct Case {
        int flags;
        float x, y;
    };
    // The rectangle is 100 by 20, so a text 30 wide and 12 high would be centred at x 10 + 35 = 45
    // and y 20 + 4 = 24. The last two rows fix the precedence when flags clash: centre wins over
    // right, and middle over bottom.
    const Case cases[] = {
        {0, 10.0f, 20.0f},
        {kAlignCentre | kAlignMiddle, 10.0f + float(100 - size.width) / 2, 20.0f + float(20 - size.height) / 2},
        {kAlignRight | kAlignBottom, float(110 - size.width), float(40 - size.height)},
        {kAlignCentre | kAlignRight, 10.0f + float(100 - size.width) / 2, 20.0f},
        {kAlignMiddle | kAlignBottom, 10.0f, 20.0f + float(20 - size.height) / 2},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that calls[0] is this case's draw.
        DrawLog log;
        ASSERT_EQ(r.DrawTextInRect("Hello", rect, c.flags, 0xFFFFFFFFu), 1);
        ASSERT_FALSE(log.calls.empty());
        EXPECT_FLOAT_EQ(log.calls[0].vertices[0].x, c.x - 0.5f) << c.flags;
        EXPECT_FLOAT_EQ(log.calls[0].vertices[0].y, c.y - 0.5f) << c.flags;
    }
}

// --- the text-image path ----------------------------------------------------------------

TEST(TextImagePath, OneTextureServesEveryColour) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, true);
    DrawLog log;
    ASSERT_EQ(r.DrawTextImage("日本語の文字", 5, 6, 0xFFFF0000u, 1.0f), 1);
    ASSERT_EQ(r.DrawTextImage("日本語の文字", 5, 30, 0xFF0000FFu, 1.0f), 1);
    EXPECT_EQ(r.TextImageCount(), 1u);
    ASSERT_EQ(log.calls.size(), 2u);
    ASSERT_NE(log.calls[0].texture, nullptr);
    // Colour travels in the vertices and not in the texture, so a second colour reuses the cached
    // image instead of adding another.
    EXPECT_EQ(log.calls[0].texture, log.calls[1].texture);
    EXPECT_EQ(log.calls[0].vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(log.calls[1].vertices[0].colour, 0xFF0000FFu);
    const TextImage* image = r.FindTextImage("日本語の文字");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->index, 0u);
    // Six kanji and kana of a 12-pixel font, the texture a multiple of 8
    // wide (16-bit text bitmap).
    EXPECT_EQ(image->textHeight, 12);
    EXPECT_EQ(image->textureWidth % 8, 0);
    EXPECT_GE(image->textureWidth, image->textWidth);
    // Together with the two checks above, this says the width is the text's width rounded up to
    // the next multiple of 8 and no further: 36 would become 40.
    EXPECT_LT(image->textureWidth - image->textWidth, 8);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].x, 4.5f);
    // The quad spans the whole texture, padding included, which is why u runs to 1.
    EXPECT_FLOAT_EQ(log.calls[0].vertices[3].x, 4.5f + float(image->textureWidth));
    EXPECT_FLOAT_EQ(log.calls[0].vertices[3].u, 1.0f);
}

TEST(TextImagePath, EmptyTextAndIndices) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, false);
    EXPECT_EQ(r.AddTextImage(""), -1);
    EXPECT_EQ(r.TextImageCount(), 0u);
    EXPECT_EQ(r.DrawTextImage("", 0, 0, 0xFFFFFFFFu, 1.0f), 0);
    // Indices are handed out in the order of adding, from 0. The empty text refused above used
    // none up.
    EXPECT_EQ(r.AddTextImage("一"), 0);
    EXPECT_EQ(r.AddTextImage("二"), 1);
    EXPECT_EQ(r.FindTextImage("二")->index, 1u);
    EXPECT_EQ(r.FindTextImage("三"), nullptr);
    DrawLog log;
    EXPECT_EQ(r.DrawTextImage(1, 0, 0, 0xFFFFFFFFu, 1.0f), 1);
    // -1 is what a failed AddTextImage returns, so passing it straight on must be harmless; 2 is
    // the first index past the end.
    for (int bad : {-1, 2, 1000}) EXPECT_EQ(r.DrawTextImage(bad, 0, 0, 0xFFFFFFFFu, 1.0f), 0) << bad;
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST(TextImagePath, AlignedByTheTextNotTheTexture) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, false);
    const int index = r.AddTextImage("日本語");
    ASSERT_GE(index, 0);
    const TextImage* image = r.GetTextImage(index);
    DrawLog log;
    ASSERT_EQ(r.DrawTextImageInRect(index, TextRect{0, 0, 100, 20}, kAlignCentre | kAlignMiddle, 0xFFFFFFFFu), 1);
    ASSERT_EQ(log.calls.size(), 1u);
    // The padding on the right must not count. A text 18 wide in a texture 24 wide belongs at 41
    // in this rectangle; centring the texture would put it at 38.
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].x, float(100 - image->textWidth) / 2 - 0.5f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].y, float(20 - image->textHeight) / 2 - 0.5f);
}

TEST(TextImagePath, WideTextIsCutAtTheBitmap) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kLarge, false);
    const int index = r.AddTextImage("日本語の長い文字列はここで切れます");
    ASSERT_GE(index, 0);
    // Seventeen characters of the large font are wider than the bitmap. The text is cut rather
    // than refused, and the image records the cut width, so alignment works with what is really
    // drawn.
    EXPECT_EQ(r.GetTextImage(index)->textWidth, CTextRenderer::kBitmapWidth);
    EXPECT_EQ(r.GetTextImage(index)->textureWidth, CTextRenderer::kBitmapWidth);
    EXPECT_EQ(r.GetTextImage(index)->textHeight, 32);
}

TEST(TextImagePath, TexelsAreWhiteWithCoverageAsAlpha) {
    REQUIRE_FONTS();
    EngineDevice engine;
    for (bool fullColour : {false, true}) {
        CTextRenderer r(&kLarge, false, fullColour);
        const TextImage* image = r.GetTextImage(r.AddTextImage("日"));
        ASSERT_NE(image, nullptr);
        gpu::LockedRect locked;
        ASSERT_TRUE(gpu::Succeeded(image->texture->LockRect(0, locked, nullptr)));
        int opaque = 0, clear = 0;
        for (int y = 0; y < image->textureHeight; ++y)
            for (int x = 0; x < image->textureWidth; ++x) {
                // Rows are found through the pitch, in bytes, since a locked row may be longer
                // than its visible pixels.
                const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch;
                uint32_t alpha, colour, white;
                if (fullColour) {
                    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
                    alpha = p >> 24, colour = p & 0xFFFFFF, white = 0xFFFFFF;
                } else {
                    const uint16_t p = reinterpret_cast<const uint16_t*>(row)[x];
                    // A4R4G4B4 keeps alpha in the top four bits, so 0xF800 would be alpha 15 with
                    // a colour of 0x800. The 32-bit branch does the same with eight bits.
                    alpha = p >> 12, colour = p & 0xFFF, white = 0xFFF;
                }
                if (alpha == 0) ++clear;
                if (alpha == (fullColour ? 0xFFu : 0xFu)) ++opaque;
                // Black is let through, so a texel without colour is accepted; any other colour
                // must be full white, or the vertex colour would be tinted by the texture.
                if (colour != 0) {
                    EXPECT_EQ(colour, white) << x << "," << y;
                }
            }
        EXPECT_EQ(image->texture->UnlockRect(0), gpu::kOk);
        // Both ends of the coverage range must appear in number, so an image that is all blank or
        // all solid fails.
        EXPECT_GT(opaque, 20) << fullColour;
        EXPECT_GT(clear, 20) << fullColour;
    }
}

TEST(TextImagePath, TheCacheStartsAgainWhenFull) {
    REQUIRE_FONTS();
    EngineDevice engine;
    CTextRenderer r(&kSmall, false);
    // Each number is a new text, so every call adds an entry and the cache ends exactly full.
    for (size_t i = 0; i < CTextRenderer::kMaxTextImages; ++i) ASSERT_EQ(r.AddTextImage(std::to_string(i)), int(i));
    EXPECT_EQ(r.TextImageCount(), CTextRenderer::kMaxTextImages);
    // The addition that finds the cache full drops every image and takes index 0, which belonged
    // to "0" until now. An index kept across an addition may therefore name another text or none.
    EXPECT_EQ(r.AddTextImage("one more"), 0);
    EXPECT_EQ(r.TextImageCount(), 1u);
    EXPECT_EQ(r.FindTextImage("0"), nullptr);
    EXPECT_NE(r.FindTextImage("one more"), nullptr);
}

} // namespace
