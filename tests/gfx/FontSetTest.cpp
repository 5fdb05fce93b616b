// The font set: its slots, the language switch, the full-colour switch of
// the settings file; the bitmap fonts' widths, glyph cells and image reader.
#include "GfxTestSupport.h"

#include "core/SettingsFile.h"
#include "gfx/BitmapFont.h"
#include "gfx/FontSet.h"
#include "platform/font/Font.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <fstream>

// Checks text drawing from two sides: bitmap fonts that take their glyphs from a colour-mapped
// image, and the set that holds them beside the fonts made from installed faces. Image files are
// built byte by byte in memory, so that each header field can be made wrong by itself. The set is
// given a temporary settings folder and the shared current language, both of which have to be in
// place before it is constructed. Tests that need an installed font skip themselves when there is
// none.
KV_THREADED_SUITE(FontSetBitmapFont);
KV_THREADED_SUITE(FontSetFullColour);
KV_THREADED_SUITE(FontSetLanguage);
KV_THREADED_SUITE(FontSetSlots);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;
using gfxtest::GameFolder;

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body, before anything that needs a font.
#define REQUIRE_FONTS()                                                                                                \
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed"

// Puts the fonts' language back to Japanese at the end of the scope.
struct LanguageScope {
    // The destructor sets 0 and not the value found on entry, so later tests start from Japanese
    // even when an assertion leaves the test early.
    explicit LanguageScope(int language) { SetCurrentFontLanguage(language); }
    ~LanguageScope() { SetCurrentFontLanguage(0); }
};

// An 8-bit colour-mapped TGA: header fields, an optional identification
// field, a colour map of `entries` entries of `entryBits`, then indices.
struct Tga {
    // The defaults make a small valid image, 2 by 2 with a transparent and a white entry. The
    // fields are independent of the data: a map length that disagrees with the map is written as
    // it stands, which is how the refusal cases are made.
    uint8_t idLength = 0, mapType = 1, imageType = 1;
    uint16_t mapFirst = 0, mapLength = 2;
    uint8_t entryBits = 32;
    uint16_t width = 2, height = 2;
    uint8_t depth = 8, descriptor = 0;
    std::vector<uint32_t> map = {0x00000000u, 0xFFFFFFFFu};
    std::vector<uint8_t> indices = {0, 1, 1, 0};

    // Writes the 18-byte header, the identification bytes, the map and the indices in file order,
    // with the low byte of each number first.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        auto u8 = [&](uint32_t v) { out.push_back(uint8_t(v)); };
        auto u16 = [&](uint32_t v) {
            u8(v & 0xFF);
            u8(v >> 8);
        };
        u8(idLength), u8(mapType), u8(imageType), u16(mapFirst), u16(mapLength), u8(entryBits);
        u16(0), u16(0), u16(width), u16(height), u8(depth), u8(descriptor);
        for (int i = 0; i < idLength; ++i) u8(0xEE);
        // An entry takes its bits rounded up to whole bytes: 4 for 32 bits, 3 for 24. Low byte
        // first turns 0xAARRGGBB into blue, green, red and then alpha where there is one.
        for (uint32_t c : map)
            for (int b = 0; b < (entryBits + 7) / 8; ++b) u8(c >> (8 * b));
        out.insert(out.end(), indices.begin(), indices.end());
        return out;
    }
};

// --- bitmap fonts -------------------------------------------------------------------------

TEST(FontSetBitmapFont, ExtentsFromTheWidthTables) {
    struct Case {
        int font;
        const char* text;
        TextSize size;
    };
    // A width is the sum of the characters' widths: "Ab" in font 4 is 8 + 7 = 15. The kanji takes
    // three bytes in UTF-8 but counts as one character, and an empty text keeps the line height.
    const Case cases[] = {
        {4, "Ab", {15, 13}},
        {4, "日", {8, 13}},   // counts as "*"
        {4, "\x01", {8, 13}}, // below 32 as well
        {4, "", {0, 13}},
        {3, "Ab", {10 + 7, 13}},
        {3, " ~", {4 + 9, 13}},
        {5, "Ab", {12 + 10, 14}},
        {5, "W|", {15 + 5, 14}},
    };
    for (const Case& c : cases) {
        CBitmapFont f(c.font); // no device: no image, widths still hold
        EXPECT_EQ(f.TextExtent(c.text), c.size) << c.font << " " << c.text;
    }
}

TEST(FontSetBitmapFont, GlyphCellsAndAdvances) {
    CBitmapFont f(4);
    struct Case {
        char16_t c;
        int left, top, advance;
    };
    // Cells are 16 pixels square, 16 to a row, starting with the blank. 'A' is 65 - 32 = 33, so
    // column 1 and row 2 give 16, 32; '~' is 94, giving 224, 80. Characters outside the range use
    // the cell of '*', number 10, at 160, 0.
    const Case cases[] = {{' ', 0, 0, 3}, {'A', 16, 32, 8}, {'~', 224, 80, 10}, {u'é', 160, 0, 8}, {'\n', 160, 0, 8}};
    for (const Case& c : cases) {
        const gpu::Rect r = f.GlyphRect(c.c);
        EXPECT_EQ(r.left, c.left) << int(c.c);
        EXPECT_EQ(r.top, c.top) << int(c.c);
        EXPECT_EQ(r.Width(), 16);
        EXPECT_EQ(r.Height(), 16);
        EXPECT_EQ(f.GlyphAdvance(c.c), (TextSize{c.advance, 13})) << int(c.c);
    }
}

TEST(FontSetBitmapFont, DrawsProportionallyFromItsImage) {
    EngineDevice engine;
    GameFolder folder;
    Tga tga;
    // 256 by 96 holds 16 columns and 6 rows of cells, enough for the 95 characters from the blank
    // to '~'. Every pixel uses the white entry.
    tga.width = 256, tga.height = 96;
    tga.indices.assign(256u * 96u, 1);
    ASSERT_TRUE(kvtest::WriteFile(folder.Path("Font/myriad.tga"), tga.Bytes()));
    // The font loads its image while it is constructed, so the device and the file have to exist
    // by now.
    CBitmapFont f(4);
    ASSERT_TRUE(f.IsReady());
    DrawLog log;
    ASSERT_EQ(f.DrawTextAt(0xFFFFFFFFu, "Ab", 10.0f, 20.0f, 1.0f), 1);
    // One draw, four corners a glyph.
    ASSERT_EQ(log.calls.size(), 1u);
    ASSERT_EQ(log.calls[0].vertices.size(), 8u);
    // The corner lies half a pixel left of the requested 10, which lines texels up with pixels in
    // Direct3D 9 style rasterising.
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].x, 9.5f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[4].x, 17.5f); // after the 8 of "A"
    // The quad is a full cell wide although "A" advances by just 8, so neighbouring cells overlap
    // on screen.
    EXPECT_FLOAT_EQ(log.calls[0].vertices[3].x - log.calls[0].vertices[0].x, 16.0f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].u, 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].v, 32.0f / 96.0f);
    // Centred in a rectangle by the table widths: "Ab" is 15 × 13.
    log.calls.clear();
    ASSERT_EQ(f.DrawTextInRect("Ab", TextRect{0, 0, 100, 20}, kAlignCentre | kAlignMiddle, 0xFFFFFFFFu), 1);
    // The free space is halved on both axes: (100 - 15) / 2 = 42.5 and (20 - 13) / 2 = 3.5, each
    // then moved by the half pixel.
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].x, 42.5f - 0.5f);
    EXPECT_FLOAT_EQ(log.calls[0].vertices[0].y, 3.5f - 0.5f);
}

TEST(FontSetBitmapFont, WithoutItsImageItDrawsNothing) {
    EngineDevice engine;
    GameFolder folder;
    CBitmapFont missing(3);
    EXPECT_FALSE(missing.IsReady());
    EXPECT_EQ(missing.DrawTextAt(0xFFFFFFFFu, "Ab", 0, 0, 1.0f), 0);
    // The widths come from tables and not from the image, so layout still works when nothing can
    // be drawn.
    EXPECT_EQ(missing.TextExtent("Ab"), (TextSize{17, 13}));
    EXPECT_EQ(missing.LoadImage("Font\\myriad.bmp"), 0); // only ".tga" files
}

TEST(FontSetImageReader, Refusals) {
    struct Case {
        const char* what;
        std::function<void(Tga&)> change;
        size_t cut = 0; // bytes dropped from the end
    };
    // Each case spoils a valid image in its own way, either through a header field or by leaving
    // out data that the header promises.
    const Case cases[] = {
        {"true-colour image", [](Tga& t) { t.imageType = 2; }},
        {"run-length image", [](Tga& t) { t.imageType = 9; }},
        {"no colour map", [](Tga& t) { t.mapType = 0; }},
        {"16-bit indices", [](Tga& t) { t.depth = 16; }},
        {"odd entry size", [](Tga& t) { t.entryBits = 8; }},
        {"zero width", [](Tga& t) { t.width = 0; }},
        {"too high", [](Tga& t) { t.height = 4097; }},
        {"pixels cut", [](Tga&) {}, 1},
        {"colour map cut",
            [](Tga& t) {
                // The header promises three entries of 4 bytes and the file ends after two, so the
                // reader must count before it reads.
                t.indices.clear();
                t.mapLength = 3;
            }},
        {"identification field cut",
            [](Tga& t) {
                // With the map and the indices gone, 18 + 200 bytes are left. The cut of 100 then
                // ends the file in the middle of the identification field.
                t.idLength = 200;
                t.map.clear();
                t.indices.clear();
            },
            100},
    };
    for (const Case& c : cases) {
        Tga tga;
        c.change(tga);
        std::vector<uint8_t> bytes = tga.Bytes();
        bytes.resize(bytes.size() - std::min(c.cut, bytes.size()));
        FontImage image;
        // A marker that shows whether a refused file has changed the caller's image.
        image.width = 77;
        std::string error;
        EXPECT_FALSE(ReadFontImage(bytes, image, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(image.width, 77) << c.what; // untouched
    }
    // Sizes below the 18-byte header, with 17 as the nearest miss. The error text is left out
    // here, so the reader has to accept being called without one.
    for (size_t size : {0, 1, 17}) {
        std::vector<uint8_t> header(size, 0);
        FontImage image;
        EXPECT_FALSE(ReadFontImage(header, image)) << size;
    }
}

TEST(FontSetImageReader, ReadsColourMappedImages) {
    // Bottom-up rows: the file's last row is the top row.
    Tga tga;
    FontImage image;
    ASSERT_TRUE(ReadFontImage(tga.Bytes(), image));
    // The file holds the rows 0, 1 and 1, 0; with the order turned round, white comes first.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFFFFFFu, 0x00000000u, 0x00000000u, 0xFFFFFFFFu}));

    // An identification field is skipped, 24-bit entries are opaque, an
    // index past the map is transparent, a top-down image keeps its rows.
    tga.idLength = 5;
    tga.entryBits = 24;
    tga.map = {0x123456u, 0xABCDEFu};
    tga.indices = {0, 1, 2, 255};
    tga.descriptor = 0x20;
    ASSERT_TRUE(ReadFontImage(tga.Bytes(), image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF123456u, 0xFFABCDEFu, 0u, 0u}));

    // A map of 300 entries: the first 256 are used and the rest skipped.
    Tga big;
    // The 44 entries beyond 256 take 176 bytes. If they were not skipped, the reader would take
    // map bytes for pixel indices.
    big.mapLength = 300;
    big.map.assign(300, 0x80808080u);
    big.map[255] = 0xFF00FF00u;
    big.indices = {255, 0, 0, 255};
    ASSERT_TRUE(ReadFontImage(big.Bytes(), image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x80808080u, 0xFF00FF00u, 0xFF00FF00u, 0x80808080u}));

    // Indices count from the map's first entry.
    Tga offset;
    offset.mapFirst = 10;
    // Index 10 is the first entry and 11 the second, while 9 lies before the map and 12 past it,
    // so both give 0. The rows are turned round again, which puts those two first.
    offset.indices = {10, 11, 9, 12};
    ASSERT_TRUE(ReadFontImage(offset.Bytes(), image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0u, 0u, 0x00000000u, 0xFFFFFFFFu}));
}

// --- the set ------------------------------------------------------------------------------

TEST(FontSetSlots, CreateFillsEverySlot) {
    REQUIRE_FONTS();
    EngineDevice engine;
    kvtest::TempFolder settings("fontset");
    CFontSet set(settings.path());
    // Before Create a valid slot is empty too, so callers can meet a null pointer for any number.
    EXPECT_EQ(set.GetFont(0), nullptr);
    ASSERT_EQ(set.Create(), 1);
    for (int slot = 0; slot < CFontSet::kSlotCount; ++slot) EXPECT_NE(set.GetFont(slot), nullptr) << slot;
    // One below, one just past the end and one far out. Every call has its own harmless answer,
    // and for adding a text image it is -1 because 0 can be a real index.
    for (int bad : {-1, 6, 100}) {
        EXPECT_EQ(set.GetFont(bad), nullptr);
        EXPECT_EQ(set.DrawTextAt(bad, 0xFFFFFFFFu, "A", 0, 0, 1.0f), 0);
        EXPECT_EQ(set.AddTextImage(bad, "A"), -1);
        EXPECT_EQ(set.TextExtent(bad, "A"), TextSize{});
    }
    EXPECT_EQ(set.GetFaceName(), "ＭＳ ゴシック");
    EXPECT_TRUE(set.GetFont(0)->IsReady());  // the 12-pixel font has its atlas
    EXPECT_FALSE(set.GetFont(1)->IsReady()); // the large ones do not
    EXPECT_EQ(set.GetDefaultRenderer(), set.GetFont(3));
    EXPECT_EQ(set.TextExtent(4, "Ab"), (TextSize{15, 13}));
    EXPECT_EQ(set.GetFont(1)->GetFontHeight(), 32);
    EXPECT_EQ(set.GetFont(2)->GetFontHeight(), 48);
}

TEST(FontSetLanguage, OnlyAChangeOfFaceMakesTheFontsAgain) {
    REQUIRE_FONTS();
    EngineDevice engine;
    kvtest::TempFolder settings("fontset");
    LanguageScope japanese(0);
    CFontSet set(settings.path());
    set.Create();
    // The stored image serves as a marker: making a font again drops its images, so the count
    // tells whether slot 0 was replaced.
    ASSERT_GE(set.AddTextImage(0, "日本"), 0);
    CTextRenderer* bitmap = set.GetFont(4);

    SetCurrentFontLanguage(1);
    // Setting the current language changes nothing in the set by itself; this call compares the
    // faces and applies the change.
    set.SetLanguage();
    EXPECT_EQ(set.GetFaceName(), "Arial");
    EXPECT_EQ(set.TextImageCount(0), 0); // slot 0 was made again
    EXPECT_EQ(set.GetFont(4), bitmap);   // the bitmap fonts stay
    ASSERT_GE(set.AddTextImage(0, "Arial text"), 0);
    ASSERT_GE(set.AddTextImage(1, "Big"), 0);

    // These languages all use Arial, so the face stays the same and the one image in each slot
    // must survive every switch.
    for (int language : {5, 2, 6, 1}) {
        SetCurrentFontLanguage(language);
        set.SetLanguage();
        EXPECT_EQ(set.GetFaceName(), "Arial");
        EXPECT_EQ(set.TextImageCount(0), 1) << language;
        EXPECT_EQ(set.TextImageCount(1), 1) << language;
    }
    SetCurrentFontLanguage(0);
    set.SetLanguage();
    EXPECT_EQ(set.GetFaceName(), "ＭＳ ゴシック");
    EXPECT_EQ(set.TextImageCountAll(), 0);
}

TEST(FontSetLanguage, FacesAndCharacterSetsByLanguage) {
    const char* faces[] = {"ＭＳ ゴシック", "Arial", "Arial", "Arial", "Arial", "Arial", "Arial", "Arial", "Arial"};
    for (int language = 0; language < 9; ++language) EXPECT_STREQ(LanguageFace(language), faces[language]);
    // A number outside the nine languages falls back to the face of language 0.
    EXPECT_STREQ(LanguageFace(-1), "ＭＳ ゴシック");
    EXPECT_STREQ(LanguageFace(9), "ＭＳ ゴシック");
    EXPECT_EQ(LanguageCharSet(0), 128);
    EXPECT_EQ(LanguageCharSet(3), 128);
    // Languages 7 and 8 share the Arial face but not the character set, so neither lookup can
    // stand in for the other.
    EXPECT_EQ(LanguageCharSet(7), 134);
    EXPECT_EQ(LanguageCharSet(8), 136);
}

TEST(FontSetFullColour, SwitchAndShaderCapabilities) {
    REQUIRE_FONTS();
    EngineDevice engine;
    gpu::Caps shaders;
    shaders.pixelShaderVersion = shaders.vertexShaderVersion = 0x0200;
    struct Case {
        const char* ini; // settings file text (null: none)
        bool withShaders;
        int flag;
        gpu::Format format;
        int written; // "FIXED" in the file afterwards
    };
    // The stored switch and the one in effect can differ. In the last row the file says 0 but
    // there are no shaders, so full colour is forced on while the file keeps its 0. A 7 counts as
    // on and is written back as 1.
    const Case cases[] = {
        {nullptr, true, 0, gpu::Format::A4R4G4B4, 0},
        {"[FONT]\nFIXED=1\n", true, 1, gpu::Format::A8R8G8B8, 1},
        {"[FONT]\nFIXED=7\n", true, 1, gpu::Format::A8R8G8B8, 1},
        {"[FONT]\nFIXED=0\n", false, 1, gpu::Format::A8R8G8B8, 0},
    };
    for (const Case& c : cases) {
        // The capabilities and the settings file come first because the constructor already
        // settles the switch, which is read before Create.
        gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, c.withShaders ? shaders : gpu::Caps{});
        kvtest::TempFolder folder("fontset");
        if (c.ini) {
            ASSERT_TRUE(kvtest::WriteFile(folder.File("Kelvoria.ini"), std::string(c.ini)));
        }
        CFontSet set(folder.path());
        EXPECT_EQ(set.GetFullColourText(), c.flag) << (c.ini ? c.ini : "no file");
        set.Create();
        // Slots 0 to 2 hold the fonts made from an installed face, and those are the ones whose
        // text format follows the switch.
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(set.GetFont(slot)->GetTextFormat(), c.format) << slot;
        // The switch is in the file afterwards, normalised.
        CSettingsFile written(folder.path());
        // The default of -1 is no valid setting, so a key that was never written shows up, which
        // matters most in the case that started without a file.
        EXPECT_EQ(written.ReadInt(kSettingsFont, "FIXED", -1), c.written);
    }
}

} // namespace
