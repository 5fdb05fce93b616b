// The seasonal palettes: the column of a date and its hourly rules, group
// names, colour-map and picture readers with their refusals, the 16-bit
// conversions, loading a column at once, and the blend of twelve palettes
// one step every six game hours.
#include "PaletteTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

// The first tests feed plain values and in-memory files to the free functions that pick a season's
// column, read a group from a name, convert colours and parse pictures. The later ones run a
// CPaletteSet over palette images and pictures in the fixture's folder: they load a picture, set
// loadedColumn and wantedColumn by hand, call Update with game milliseconds and compare texels
// with ImageColour for a group, column and index. A blend step reaches the textures lazily, so
// Texels shows what a texture holds now, while Drawn first has the set write what is pending.
KV_THREADED_SUITE(PaletteSetTest);

namespace {

using palettetest::ImageColour;
using palettetest::ImagePalette;
using palettetest::MakeTga;
using palettetest::PaletteWorld;
using palettetest::Texels;
using palettetest::TgaFields;

// --- the column of a date ----------------------------------------------------

TEST(SeasonFromDate, GivesTheColumnOfEachMonthAndTheTurnOfTheYear) {
    // The columns do not follow the calendar: October gives 3 and November 2. Winter climbs from 4
    // through 5 on December 14th to 6, and comes back through 5 on January 15th to 4 on the 16th.
    const struct {
        int month, day, column;
    } cases[] = {
        {3, 1, 0},
        {4, 15, 0},
        {5, 31, 0},
        {6, 1, 1},
        {8, 31, 1},
        {9, 30, 1},
        {10, 1, 3},
        {10, 31, 3},
        {11, 1, 2},
        {11, 30, 2},
        {2, 1, 4},
        {2, 29, 4},
        // December and January around the turn of the year.
        {12, 1, 4},
        {12, 13, 4},
        {12, 14, 5},
        {12, 15, 6},
        {12, 31, 6},
        {1, 1, 6},
        {1, 14, 6},
        {1, 15, 5},
        {1, 16, 4},
        {1, 31, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(SeasonFromDate(c.month, c.day), c.column) << c.month << "/" << c.day;
}

// One call of UpdateSeasonIndex: wanted is the column before it and expected the column after,
// with -1 for a set that has none yet. In the December rows a weather of 3 stands for snow.
struct SeasonRule {
    const char* what;
    int wanted, month, day, hour, temperature, weather, expected;
};

// Many rows come in pairs on the two sides of a limit: on September 20th a temperature of 15 moves
// column 1 to 3, while 16 on the 25th leaves it. The column already wanted counts too: in December
// snow or the 15th takes 4 to 5, and the 20th takes 5 to 6.
constexpr SeasonRule kSeasonRules[] = {
    {"spring whatever was wanted", 6, 4, 10, 5, 10, 0, 0},
    {"summer", 0, 7, 10, 5, 10, 0, 1},
    {"a column first from the date", -1, 9, 5, 0, 30, 0, 1},
    {"September before the 20th stays", 1, 9, 19, 0, 0, 0, 1},
    {"September from the 20th when 15 or cooler", 1, 9, 20, 0, 15, 0, 3},
    {"September from the 20th but warmer", 1, 9, 25, 0, 16, 0, 1},
    {"October early and warm stays", 1, 10, 10, 0, 16, 0, 1},
    {"October early but cool", 1, 10, 10, 0, 15, 0, 3},
    {"October after the 10th", 1, 10, 11, 0, 30, 0, 3},
    {"November early and mild stays", 3, 11, 15, 0, 9, 0, 3},
    {"November early but cold", 3, 11, 15, 0, 8, 0, 2},
    {"November after the 15th", 3, 11, 16, 0, 30, 0, 2},
    {"December 1st at hour 0 is winter", 6, 12, 1, 0, 10, 3, 4},
    {"December 1st at hour 1 stays", 2, 12, 1, 1, 10, 0, 2},
    {"December with snow", 4, 12, 10, 5, 10, 3, 5},
    {"December without snow stays", 4, 12, 10, 5, 10, 0, 4},
    {"December from the 15th", 4, 12, 15, 5, 10, 0, 5},
    {"December from the 20th", 5, 12, 20, 5, 10, 0, 6},
    {"December's third winter stays", 6, 12, 25, 5, 10, 3, 6},
    {"January early and cold stays", 6, 1, 5, 0, 11, 0, 6},
    {"January early but mild", 6, 1, 5, 0, 12, 0, 5},
    {"January from the 15th", 6, 1, 15, 0, 0, 0, 5},
    {"January's second winter before the 20th stays", 5, 1, 19, 0, 0, 0, 5},
    {"January from the 20th", 5, 1, 20, 0, 0, 0, 4},
    {"January's winter stays even when mild", 4, 1, 5, 0, 12, 0, 4},
    {"February", 6, 2, 1, 0, 10, 0, 4},
};

TEST(UpdateSeasonIndex, MovesTheWantedColumnByTheMonthsRules) {
    // UpdateSeasonIndex has no weather parameters; the temperature and weather code of a row reach
    // it through this object.
    palettetest::ScopedWeather weather;
    for (const SeasonRule& c : kSeasonRules) {
        SCOPED_TRACE(c.what);
        // A new set for each row, so that the column left by one rule is not the start of the
        // next.
        CPaletteSet set;
        set.wantedColumn = c.wanted;
        weather.temperature = c.temperature;
        weather.code = c.weather;
        // The call takes the hour before the day, whereas the rows list the day before the hour.
        set.UpdateSeasonIndex(c.month, c.hour, c.day);
        EXPECT_EQ(set.wantedColumn, c.expected);
    }
}

// --- names and conversions -----------------------------------------------------

TEST(PaletteGroupFromName, ReadsTheTwoDigitsAfterThePAtIndexSeven) {
    // The name is taken after the last slash of either kind and without its extension, and must
    // then be ten characters long: in bl_h19_p03 the p stands at index 7 and the digits at 8 and
    // 9. The letter may be upper case, the extension may be absent, and a dot in a folder name
    // does not count as one.
    const struct {
        const char* path;
        int group;
    } cases[] = {
        {"Graphics\\Structure\\building\\bl_h19_p03.tga", 3},
        {"Graphics/land/ln_h01_p02.tga", 2},
        {"ln_h01_P04.TGA", 4},
        {"ab_h01_p12", 12},
        {"Graphics\\a.b\\bl_h19_p03", 3},
        {"bl_h19_p03a.tga", -1}, // eleven characters
        {"bl_h9_p03.tga", -1},   // nine
        {"bl_h19_x03.tga", -1},  // no 'p' at index 7
        {"bl_h1p_03x.tga", -1},
        {"bl_h19_p0x.tga", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PaletteGroupFromName(c.path), c.group) << c.path;
}

TEST(ConvertPalette, PacksSixteenBitColoursInTheLowHalf) {
    // For 0x80FF8040 in 1555 the parts are alpha 1, red 31, green 16 and blue 8: 0x8000 + 0x7C00 +
    // 0x0200 + 0x0008 = 0xFE08. In 4444 the top four bits of each channel remain: 8, F, 8, 4.
    const struct {
        int mode;
        uint32_t argb, converted;
    } cases[] = {
        {kPaletteArgb1555, 0x80FF8040, 0xFE08},
        {kPaletteArgb4444, 0x80FF8040, 0x8F84},
        {kPaletteArgb1555, 0x00FF8040, 0x7E08}, // no alpha, no top bit
        {kPaletteArgb4444, 0x00000000, 0x0000},
        {kPaletteArgb8888, 0x80FF8040, 0x80FF8040},
    };
    for (const auto& c : cases) {
        Palette palette{};
        palette[7] = c.argb;
        ConvertPalette(c.mode, palette);
        EXPECT_EQ(palette[7], c.converted) << "mode " << c.mode << " " << std::hex << c.argb;
        // The single-entry conversion must agree with the one that goes over a whole palette.
        EXPECT_EQ(ConvertPaletteEntry(c.mode, c.argb), c.converted);
    }
}

// --- the readers ---------------------------------------------------------------

TEST(ParseTgaColourMap, ReadsThirtyTwoAndTwentyFourBitEntriesPastTheIdField) {
    TgaFields s;
    // Five id bytes stand between the 18-byte header and the colour map, so a reader that ignored
    // them would take its colours from the wrong place.
    s.idLength = 5;
    s.entries = 3;
    Palette palette{};
    ASSERT_TRUE(ParseTgaColourMap(MakeTga(s, {0x11223344, 0x80FF8040, 0x00000001}, {0}), palette));
    EXPECT_EQ(palette[0], 0x11223344u);
    EXPECT_EQ(palette[1], 0x80FF8040u);
    EXPECT_EQ(palette[2], 0x00000001u);
    EXPECT_EQ(palette[3], 0u) << "entries past the map";
    // The entries are now three bytes wide, so both the stride and the missing alpha are put to
    // the test.
    s.entryBits = 24;
    ASSERT_TRUE(ParseTgaColourMap(MakeTga(s, {0x00123456, 0x00ABCDEF}, {0}), palette));
    EXPECT_EQ(palette[0], 0xFF123456u) << "24-bit entries are opaque";
    EXPECT_EQ(palette[1], 0xFFABCDEFu);
}

// A picture refused: each damage gives no image, and the out values are kept.
struct Damage {
    const char* what;
    std::vector<uint8_t> file;
};

// Starts from a readable 4 by 3 picture and spoils one thing at a time, so that a refusal can be
// laid to the damage named. The set's tests use the same list, and one of them takes its first
// item as a file that can be read but is refused.
std::vector<Damage> DamagedPictures() {
    const auto good = [](TgaFields s) {
        // The index count follows the changed sides, so the 4097-wide picture has all its 12,291
        // indices and is refused for its width, not for being short.
        const size_t pixels = size_t(s.width) * s.height;
        return MakeTga(s, ImagePalette(3, 0), std::vector<uint8_t>(pixels, 1));
    };
    std::vector<Damage> out;
    const auto add = [&](const char* what, auto change) {
        TgaFields s;
        s.width = 4;
        s.height = 3;
        change(s);
        out.push_back({what, good(s)});
    };
    add("run-length packed", [](TgaFields& s) { s.imageType = 9; });
    add("true colour", [](TgaFields& s) { s.imageType = 2; });
    add("no colour map", [](TgaFields& s) { s.mapType = 0; });
    add("map from entry 1", [](TgaFields& s) { s.firstEntry = 1; });
    add("16-bit entries", [](TgaFields& s) { s.entryBits = 16; });
    add("15-bit entries", [](TgaFields& s) { s.entryBits = 15; });
    add("no entries", [](TgaFields& s) { s.entries = 0; });
    // One more than an eight-bit index can reach.
    add("257 entries", [](TgaFields& s) { s.entries = 257; });
    add("width 0", [](TgaFields& s) { s.width = 0; });
    add("height 0", [](TgaFields& s) { s.height = 0; });
    add("width 4097", [](TgaFields& s) { s.width = 4097; });
    add("height 4097", [](TgaFields& s) { s.height = 4097; });
    add("16-bit indices", [](TgaFields& s) { s.pixelBits = 16; });
    TgaFields s;
    s.width = 4;
    s.height = 3;
    std::vector<uint8_t> file = good(s);
    // Eleven indices are left for a picture of twelve.
    file.pop_back();
    out.push_back({"one index short", file});
    // The same bytes are cut further: after the header 255 four-byte entries remain, one less than
    // a full palette.
    file.resize(18 + 255 * 4);
    out.push_back({"colour map cut", file});
    // One byte less than the fixed TGA header.
    file.resize(17);
    out.push_back({"header cut", file});
    s.idLength = 255;
    file = good(s);
    // The header promises 255 id bytes but the file ends after 200 of them, so the colour map
    // would begin beyond the end, at 273 in a file of 218 bytes.
    file.resize(18 + 200);
    out.push_back({"inside the id field", file});
    return out;
}

TEST(ParsePaletteIndexImage, RefusesWhatItDoesNotTakeAndKeepsItsOutput) {
    for (const Damage& d : DamagedPictures()) {
        SCOPED_TRACE(d.what);
        PaletteIndexImage image;
        // A mark that must survive: a refused file may not leave a half-filled image behind.
        image.width = 77;
        // A copy of exactly the file's bytes, so that a read past them is
        // seen by the sanitizers.
        const std::vector<uint8_t> bytes(d.file);
        EXPECT_FALSE(ParsePaletteIndexImage(bytes, image));
        EXPECT_EQ(image.width, 77u);
    }
}

TEST(ParsePaletteIndexImage, TakesTheLargestSideAndTurnsTheRowsTopFirst) {
    TgaFields s;
    s.width = 4096;
    s.height = 1;
    PaletteIndexImage image;
    // 4096 is the last side accepted; the damaged pictures show 4097 refused in both directions.
    EXPECT_TRUE(ParsePaletteIndexImage(MakeTga(s, {}, std::vector<uint8_t>(4096, 2)), image));
    s.width = 3;
    s.height = 2;
    // The file's rows: bottom (1 2 3), then top (4 5 6).
    ASSERT_TRUE(ParsePaletteIndexImage(MakeTga(s, {}, {1, 2, 3, 4, 5, 6}), image));
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

// --- the set -------------------------------------------------------------------

class PaletteSetTest : public PaletteWorld {
protected:
    // The texels a draw would sample: the set's last blend step written first.
    std::vector<uint32_t> Drawn(gpu::Texture& texture) {
        // Without this call a step that Update has counted but not yet written would not appear in
        // the texels.
        set_->MakeTexturesCurrent();
        return Texels(texture);
    }
};

TEST_F(PaletteSetTest, StartsIdleWithNoColumn) {
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(set_->blendStep, 0);
    EXPECT_EQ(set_->loadedColumn, -1);
    EXPECT_EQ(set_->wantedColumn, -1);
    // Reset reports success with 1 and leaves a full 256-colour table for each group, even before
    // a column is loaded.
    EXPECT_EQ(set_->Reset(), 1);
    for (int g = 0; g < kPaletteGroupCount; ++g) EXPECT_EQ(set_->BlendPalette(g, kLastBlendStep).size(), 256u);
}

TEST_F(PaletteSetTest, LoadsAPictureWithItsRowsFlippedAndItsOwnColours) {
    gpux::ImageInfo info;
    // The two rows differ, and the texels must come back in the order of this list, so a picture
    // left upside down would show.
    const std::vector<uint8_t> indices = {10, 11, 12, 20, 21, 22};
    ASSERT_TRUE(palettetest::WritePaletteTexture(
        folder_.Path("Graphics/test/ab_h01_p04.tga"), 3, 2, indices, ImagePalette(4, 1)));
    const gpu::TexturePtr texture = set_->LoadTexture("Graphics\\test\\ab_h01_p04.tga", 1, &info);
    ASSERT_TRUE(texture);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.format, gpu::Format::A8R8G8B8);
    EXPECT_EQ(info.fileFormat, gpux::ImageFileFormat::Tga);
    std::vector<uint32_t> expected;
    // The colours expected are those of the picture's own map, written here for group 4 and column
    // 1; no column has been loaded into the set by this test.
    for (uint8_t i : indices) expected.push_back(ImageColour(4, 1, i));
    EXPECT_EQ(Texels(*texture), expected);
    ASSERT_EQ(set_->Textures().size(), 1u);
    // The group comes from p04 in the name, the kind from the argument of LoadTexture.
    EXPECT_EQ(set_->Textures()[0]->group, 4);
    EXPECT_EQ(set_->Textures()[0]->kind, 1);
}

TEST_F(PaletteSetTest, SixteenBitModesFillTheLowHalves) {
    // The mode is set before loading because the texture's format follows from it.
    set_->formatMode = kPaletteArgb1555;
    ASSERT_TRUE(palettetest::WritePaletteTexture(
        folder_.Path("Graphics/test/ab_h01_p03.tga"), 2, 1, {1, 2}, {0, 0x80FF8040, 0x00FF8040}));
    const gpu::TexturePtr texture = set_->LoadTexture("Graphics\\test\\ab_h01_p03.tga", 1, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetFormat(), gpu::Format::A1R5G5B5);
    // Index 1 has alpha and gives 0xFE08; index 2 is the same colour without alpha and loses the
    // top bit, giving 0x7E08.
    EXPECT_EQ(Texels(*texture), (std::vector<uint32_t>{0xFE08, 0x7E08}));
}

// The texture's storage is not cleared before the fill: every texel of
// every row is written, and the two bytes of the last word past an odd
// number of 16-bit texels stay zero, as in a cleared texture.
TEST_F(PaletteSetTest, AFillWritesEveryTexelOfStorageItDidNotClear) {
    set_->formatMode = kPaletteArgb4444;
    // Nine texels of two bytes make 18 bytes, so the last four-byte word is half used.
    const std::vector<uint8_t> indices = {1, 2, 3, 3, 2, 1, 1, 1, 2};
    ASSERT_TRUE(palettetest::WritePaletteTexture(
        folder_.Path("Graphics/test/ab_h01_p02.tga"), 3, 3, indices, {0, 0xFF112233, 0x80445566, 0x10778899}));
    const gpu::TexturePtr texture = set_->LoadTexture("Graphics\\test\\ab_h01_p02.tga", 1, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetFormat(), gpu::Format::A4R4G4B4);
    // The top four bits of each channel: 0xFF112233 becomes 0xF123, 0x80445566 becomes 0x8456 and
    // 0x10778899 becomes 0x1789.
    const uint32_t colour[4] = {0, 0xF123, 0x8456, 0x1789};
    std::vector<uint32_t> expected;
    for (uint8_t i : indices) expected.push_back(colour[i]);
    EXPECT_EQ(Texels(*texture), expected);
    const gpu::SurfacePtr level = texture->GetSurfaceLevel(0);
    ASSERT_TRUE(level);
    ASSERT_EQ(level->SizeBytes(), 18u);
    // Starts with all bits set, so the zero expected has to come from the texture's memory.
    uint16_t past = 0xFFFF;
    // This reads the two bytes after SizeBytes on purpose. It relies on the storage being
    // allocated in whole words and would overrun for an even number of texels.
    std::memcpy(&past, level->Data() + level->SizeBytes(), sizeof past);
    EXPECT_EQ(past, 0u);
}

TEST_F(PaletteSetTest, RefusesPicturesItDoesNotTakeWithoutRegisteringThem) {
    // Names: no group 2 to 4, not a ".tga", no 'p' at index 7.
    for (const char* name : {"ab_h01_p05.tga", "ab_h01_p01.tga", "ab_h01_p03.bmp", "ab_h01_x03.tga", "ab_h1_p03.tga"}) {
        // A good picture is written under each name, so the name alone can be the cause of the
        // refusal.
        ASSERT_TRUE(palettetest::WritePaletteTexture(
            folder_.Path(std::string("Graphics/test/") + name), 1, 1, {1}, ImagePalette(3, 0)));
        EXPECT_FALSE(set_->LoadTexture(std::string("Graphics\\test\\") + name, 1, nullptr)) << name;
    }
    EXPECT_FALSE(set_->LoadTexture("Graphics\\test\\ab_h09_p03.tga", 1, nullptr)) << "missing";
    // The path exists but is a directory, so checking for existence is not enough to read a
    // picture from it.
    std::filesystem::create_directories(folder_.Path("Graphics/test/ab_h02_p03.tga"));
    EXPECT_FALSE(set_->LoadTexture("Graphics\\test\\ab_h02_p03.tga", 1, nullptr)) << "a folder";
    for (const Damage& d : DamagedPictures()) {
        // Each damaged file replaces the last under a name the set would accept.
        ASSERT_TRUE(kvtest::WriteFile(folder_.Path("Graphics/test/ab_h03_p03.tga"), d.file));
        gpux::ImageInfo info;
        // A refusal must leave the caller's image information as it was.
        info.width = 5;
        EXPECT_FALSE(set_->LoadTexture("Graphics\\test\\ab_h03_p03.tga", 1, &info)) << d.what;
        EXPECT_EQ(info.width, 5u) << d.what;
    }
    // Checked after all the refusals: none of them may leave a record in the set.
    EXPECT_TRUE(set_->Textures().empty());
}

// Pictures are decoded side by side and filed afterwards: preparing
// changes nothing in the set, and the set lists what it files in the order
// it is filed, whichever preparation ended first.
TEST_F(PaletteSetTest, PreparedPicturesAreFiledInTheOrderGivenAndOnlyThen) {
    // The pictures differ in group, kind and width, so a result filed under another's name is
    // noticed.
    const struct {
        const char* name;
        int group, kind;
        std::vector<uint8_t> indices;
    } pictures[] = {
        {"ab_h01_p02.tga", 2, 0, {1, 2, 3, 4}},
        {"ab_h02_p04.tga", 4, 1, {9, 8}},
        {"ab_h03_p03.tga", 3, 4, {5, 6, 7}},
    };
    std::vector<std::future<PreparedPaletteTexture>> prepared;
    for (const auto& p : pictures) {
        const std::string native = folder_.Path(std::string("Graphics/test/") + p.name);
        ASSERT_TRUE(palettetest::WritePaletteTexture(
            native, uint16_t(p.indices.size()), 1, p.indices, ImagePalette(p.group, 2)));
        ASSERT_TRUE(set_->TakesPath(std::string("Graphics\\test\\") + p.name));
        // The path and the kind are captured by value because the loop's variables are gone before
        // the task may have run. Each task also has its own byte buffer, since the preparations
        // use the one set at the same time.
        prepared.push_back(std::async(std::launch::async, [this, native, kind = p.kind] {
            std::vector<uint8_t> bytes;
            return set_->PrepareTexture(native, kind, bytes);
        }));
    }
    // Waits for all of them first, so the empty list below proves that finished preparations
    // register nothing.
    for (auto& f : prepared) f.wait();
    EXPECT_TRUE(set_->Textures().empty());
    // Filed last to first.
    for (int i = 2; i >= 0; --i) {
        gpux::ImageInfo info;
        const gpu::TexturePtr texture =
            set_->FileTexture(std::string("Graphics\\test\\") + pictures[i].name, prepared[size_t(i)].get(), &info);
        ASSERT_TRUE(texture) << pictures[i].name;
        EXPECT_EQ(info.width, pictures[i].indices.size());
        std::vector<uint32_t> expected;
        for (uint8_t k : pictures[i].indices) expected.push_back(ImageColour(pictures[i].group, 2, k));
        EXPECT_EQ(Texels(*texture), expected) << pictures[i].name;
    }
    ASSERT_EQ(set_->Textures().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Filed backwards, so the first record is the last picture, with group 3 and kind 4, and
        // the third is the first picture.
        EXPECT_EQ(set_->Textures()[size_t(i)]->group, pictures[2 - i].group);
        EXPECT_EQ(set_->Textures()[size_t(i)]->kind, pictures[2 - i].kind);
    }
    // A file that is read but refused is told apart and files nothing.
    const std::string damaged = folder_.Path("Graphics/test/ab_h04_p03.tga");
    ASSERT_TRUE(kvtest::WriteFile(damaged, DamagedPictures().front().file));
    std::vector<uint8_t> bytes;
    PreparedPaletteTexture refused = set_->PrepareTexture(damaged, 1, bytes);
    // The refused flag tells a file that was read but not accepted from one that could not be
    // read.
    EXPECT_TRUE(refused.refused);
    EXPECT_FALSE(set_->FileTexture("Graphics\\test\\ab_h04_p03.tga", std::move(refused), nullptr));
    EXPECT_EQ(set_->Textures().size(), 3u);
}

TEST_F(PaletteSetTest, ReadTgaColourMapNeedsATgaFileItCanOpen) {
    Palette palette{};
    // A mark that shows whether a failed read touched the palette; it is checked after the three
    // failures.
    palette[0] = 9;
    EXPECT_EQ(ReadTgaColourMap(nullptr, palette), 0);
    EXPECT_EQ(ReadTgaColourMap("Graphics\\palette\\missing.tga", palette), 0);
    // The bytes are a well-formed TGA, so it is the .bmp name that makes the reader refuse.
    ASSERT_TRUE(kvtest::WriteFile(
        folder_.Path("Graphics/palette/p03s0w0t00.bmp"), MakeTga(TgaFields{}, ImagePalette(3, 0), {0})));
    EXPECT_EQ(ReadTgaColourMap("Graphics\\palette\\p03s0w0t00.bmp", palette), 0);
    EXPECT_EQ(palette[0], 9u);
    // The path is matched without regard to case, and column 0 of group 3 is read.
    EXPECT_EQ(ReadTgaColourMap("GRAPHICS\\PALETTE\\P03S0W0T00.TGA", palette), 1);
    EXPECT_EQ(palette[0], ImageColour(3, 0, 0));
}

TEST_F(PaletteSetTest, LoadAllFillsGroupsTwoToFourAndSkipsAnImageItCannotRead) {
    const gpu::TexturePtr land = LoadPicture("ln_h01_p02.tga", 4, 1);
    const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 4, 1);
    const gpu::TexturePtr shop = LoadPicture("hs_h01_p04.tga", 4, 1);
    ASSERT_TRUE(land && house && shop);
    // Takes away the image of group 4 for column 6, the column loaded next.
    std::filesystem::remove(folder_.Path("Graphics/palette/p04s3w0t02.tga"));
    // The result is still 1 with an image missing: the groups that can be read are filled and the
    // other is left as it was.
    EXPECT_EQ(set_->LoadAll(6), 1);
    EXPECT_EQ(Texels(*land)[3], ImageColour(2, 6, 3));
    EXPECT_EQ(Texels(*house)[3], ImageColour(3, 6, 3));
    EXPECT_EQ(Texels(*shop)[3], ImageColour(4, 0, 3)) << "kept its colours";
    // The columns run from 0 to 6, and the values just outside on both sides are refused.
    EXPECT_EQ(set_->LoadAll(-1), 0);
    EXPECT_EQ(set_->LoadAll(7), 0);
}

TEST_F(PaletteSetTest, ATextureItsOwnerLetGoIsNotRefilled) {
    gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 4, 1);
    ASSERT_TRUE(house);
    // The test held the texture's owner; the set keeps a record of it that LoadAll must pass over
    // and still succeed.
    house.reset();
    EXPECT_EQ(set_->LoadAll(1), 1);
}

// The blend: from column 3 to column 2 in eleven steps, one for every
// 21,600,000 game milliseconds crossed.
TEST_F(PaletteSetTest, ABlendTakesElevenStepsOfSixGameHours) {
    // A 16 by 16 picture has 256 texels, one for each palette index, so texel 200 shows entry 200.
    const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 16, 16);
    ASSERT_TRUE(house);
    const int index = 200;
    const uint32_t from = ImageColour(3, 3, index), to = ImageColour(3, 2, index);
    ASSERT_EQ(set_->LoadAll(3), 1);
    // The loaded column is set by hand here, after LoadAll has put its colours into the texture.
    set_->loadedColumn = 3;
    set_->wantedColumn = 2;

    // The first update starts the blend and already counts its one millisecond. The target becomes
    // the loaded column at once, although the texture still shows the old colours.
    set_->Update(1);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendRunning);
    EXPECT_EQ(set_->loadedColumn, 2);
    EXPECT_EQ(set_->BlendPalette(3, 0)[index], from) << "step 0 is the old palette";
    EXPECT_EQ(set_->BlendPalette(3, kLastBlendStep)[index], to) << "step 11 the new one";
    EXPECT_EQ(Drawn(*house)[index], from);

    // With the millisecond already counted the total is 21,599,999, one short of a step.
    set_->Update(kPaletteBlendStepMs - 2);
    EXPECT_EQ(set_->blendStep, 0) << "one millisecond short";
    set_->Update(1);
    EXPECT_EQ(set_->blendStep, 1);
    EXPECT_EQ(Drawn(*house)[index], set_->BlendPalette(3, 1)[index]);
    // Green goes from 3 × 36 to 2 × 36 in elevenths: 10/11 × 108 + 1/11 × 72,
    // truncated.
    EXPECT_EQ((Drawn(*house)[index] >> 8) & 0xFF, 104u);

    // Three and a half steps in one update move the blend from 1 to 4, and the remainder is not
    // carried into the next step.
    set_->Update(kPaletteBlendStepMs * 3 + kPaletteBlendStepMs / 2);
    EXPECT_EQ(set_->blendStep, 4) << "three steps; the half is dropped";
    EXPECT_EQ(set_->accumulatedMs, 0);
    // Seven more updates reach step 11, and arriving there ends the blend.
    for (int step = 5; step <= kLastBlendStep; ++step) set_->Update(kPaletteBlendStepMs);
    EXPECT_EQ(set_->blendStep, kLastBlendStep);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(Drawn(*house)[index], to);
}

// A blend step is written into the textures when they are next drawn with,
// not at the step: what comes between keeps the colours a step written at
// once would have given.
TEST_F(PaletteSetTest, ABlendStepIsWrittenWhenTheTexturesAreNextUsed) {
    enum class Between { Nothing, NewBlendStarted, ColumnLoadedWithGroupMissing, TextureFiled };
    struct Case {
        const char* what;
        Between between;
    };
    const Case cases[] = {
        {"nothing: the step is written when asked for", Between::Nothing},
        {"a blend toward another column: the step is written before its tables go", Between::NewBlendStarted},
        {"a column loaded whose image of the group is missing: the group keeps the step",
            Between::ColumnLoadedWithGroupMissing},
        {"a texture filed after the step: it keeps its file's colours", Between::TextureFiled},
    };
    const int index = 200;
    const std::string missing = folder_.Path("Graphics/palette/p03s3w0t01.tga"); // group 3, column 5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one set, so the records, tables and blend of the previous case are
        // cleared first.
        ASSERT_EQ(set_->Reset(), 1);
        const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 16, 16);
        ASSERT_TRUE(house);
        ASSERT_EQ(set_->LoadAll(3), 1);
        set_->loadedColumn = 3;
        set_->wantedColumn = 2;
        set_->Update(1);
        ASSERT_EQ(set_->blendState, CPaletteSet::kBlendRunning);
        const uint32_t before = ImageColour(3, 3, index);
        // Copied now because a later blend replaces the tables it is read from.
        const uint32_t stepOne = set_->BlendPalette(3, 1)[index];
        // If the two colours were equal, the checks below could not tell a written step from a
        // pending one.
        ASSERT_NE(stepOne, before);

        set_->Update(kPaletteBlendStepMs);
        ASSERT_EQ(set_->blendStep, 1);
        // The step is counted but still owed to the textures, which TexturesBehind reports.
        EXPECT_TRUE(set_->TexturesBehind());
        EXPECT_EQ(Texels(*house)[index], before) << "the step is not written at once";

        gpu::TexturePtr filed;
        switch (c.between) {
        case Between::Nothing: break;
        case Between::NewBlendStarted:
            // Column 2 became the loaded column when the first blend started, so the new blend
            // runs from 2 to 4 and not from the mixed colours. The pending step has to be written
            // before the old tables are overwritten.
            set_->wantedColumn = 4;
            set_->Update(1);
            ASSERT_EQ(set_->blendState, CPaletteSet::kBlendRunning);
            ASSERT_EQ(set_->blendStep, 0);
            EXPECT_EQ(set_->BlendPalette(3, 0)[index], ImageColour(3, 2, index)) << "the new tables start at 2";
            break;
        case Between::ColumnLoadedWithGroupMissing:
            // With its image away, group 3 gets nothing from column 5, so the step it is owed must
            // not be dropped along with those of the groups that were loaded.
            std::filesystem::rename(missing, missing + ".away");
            EXPECT_EQ(set_->LoadAll(5), 1);
            // Put back for the next case, which uses the same folder.
            std::filesystem::rename(missing + ".away", missing);
            break;
        case Between::TextureFiled:
            filed = LoadPicture("bl_h02_p03.tga", 16, 16);
            ASSERT_TRUE(filed);
            break;
        }
        // Whatever came between, the first texture ends with the colours of step 1.
        EXPECT_EQ(Drawn(*house)[index], stepOne);
        EXPECT_FALSE(set_->TexturesBehind());
        if (filed) {
            // The later texture keeps column 0 from its own file: the pending step was made before
            // it was filed and does not apply to it.
            EXPECT_EQ(Texels(*filed)[index], ImageColour(3, 0, index));
        }
    }
}

TEST_F(PaletteSetTest, NothingMovesWithTheOptionOffOrNoAdvance) {
    const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 4, 1);
    ASSERT_EQ(set_->LoadAll(3), 1);
    set_->loadedColumn = 3;
    set_->wantedColumn = 2;
    // No game time has passed, so not even the start of the blend may happen, though the two
    // columns differ.
    set_->Update(0);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    Option(OptionId::DayNightPalette).value = 0;
    // Time for twenty steps goes by with the option off. It is not saved up either, so turning the
    // option on again would not make the palette jump.
    set_->Update(kPaletteBlendStepMs * 20);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(set_->loadedColumn, 3);
    EXPECT_EQ(set_->accumulatedMs, 0);
    EXPECT_EQ(Drawn(*house)[3], ImageColour(3, 3, 3));
}

TEST_F(PaletteSetTest, ABlendWhoseImageIsMissingWaitsForIt) {
    ASSERT_EQ(set_->LoadAll(3), 1);
    set_->loadedColumn = 3;
    set_->wantedColumn = 2;
    // This is group 5 in column 2. LoadAll and LoadTexture deal with groups 2 to 4, but a blend
    // also needs the images of the groups beyond them.
    const std::string image = folder_.Path("Graphics/palette/p05s2w0t00.tga");
    std::filesystem::rename(image, image + ".away");
    set_->Update(1);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    // Since the loaded column is unchanged, it still differs from the wanted one, and the next
    // update tries again.
    EXPECT_EQ(set_->loadedColumn, 3);
    std::filesystem::rename(image + ".away", image);
    set_->Update(1);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendRunning);
}

TEST_F(PaletteSetTest, LoadAtOnceOrNothingLoadedAppliesTheWantedColumnWithoutBlending) {
    const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 4, 1);
    set_->wantedColumn = 5;
    set_->Update(1); // nothing loaded yet: no blend from column -1
    EXPECT_EQ(set_->loadedColumn, 5);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(Drawn(*house)[2], ImageColour(3, 5, 2));
    // A request for one update: the column is applied whole and the state returns to idle.
    set_->blendState = CPaletteSet::kBlendLoadAtOnce;
    set_->wantedColumn = 1;
    set_->Update(1);
    EXPECT_EQ(set_->loadedColumn, 1);
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
    EXPECT_EQ(Drawn(*house)[2], ImageColour(3, 1, 2));
}

TEST_F(PaletteSetTest, FreeDropsTheRecordsButNotTheTextures) {
    const gpu::TexturePtr house = LoadPicture("bl_h01_p03.tga", 4, 1);
    set_->Free();
    EXPECT_TRUE(set_->Textures().empty());
    // The blend tables go too, so a step's palette is empty here, while after Reset it has 256
    // entries.
    EXPECT_TRUE(set_->BlendPalette(3, 0).empty());
    // The caller still owns the texture and its colours are untouched.
    EXPECT_EQ(Texels(*house)[1], ImageColour(3, 0, 1));
    // The two columns differ, which would normally start a blend, so the next update has to notice
    // that the tables are gone.
    set_->wantedColumn = 4;
    set_->loadedColumn = 3;
    set_->Update(1); // no tables: no blend, and nothing breaks
    EXPECT_EQ(set_->blendState, CPaletteSet::kBlendIdle);
}

} // namespace
