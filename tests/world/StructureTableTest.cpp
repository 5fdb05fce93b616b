// The structure type table: the compiled-in types, the (category, subtype)
// index, the footprint and size lookups, the textures each type draws with
// and the night-light records.
#include "gfx/GfxTestSupport.h"

#include "core/Random.h"
#include "world/StructureTable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Checks the structure type table against hand-written expectations, loading it from a game folder
// filled with generated pictures. The fixture writes one small picture per texture file, creates a
// device and loads the table, in that order, and the tests then trace a returned texture back to
// its file by colour and size. Two expectation tables, one of footprints and one of texture sets,
// drive the broad sweeps over the types, while short case lists cover the special rules. Some
// tests outside the fixture build their own table, to load it with no files, with a substitute
// loader, or with one missing and one damaged file.
KV_THREADED_SUITE(StructureTableFiles);
KV_THREADED_SUITE(StructureTableLoad);
KV_THREADED_SUITE(StructureTableTest);

namespace {

// The install file of a texture name.
std::string FileOf(const char* name) {
    // "Structure\route\rl_h01_p00" becomes "Graphics/Structure/route/rl_h01_p00.tga". The forward
    // slashes serve the test folder and the maps here; the paths the table itself asks for keep
    // their backslashes.
    std::string path = "Graphics/";
    for (const char* p = name; *p; ++p) path += (*p == '\\') ? '/' : *p;
    return path + ".tga";
}

// A game folder holding every texture the table names, each file a small
// picture of its own size and colour, so that a loaded texture tells which
// file it came from.
class StructureFiles {
public:
    StructureFiles() {
        // A set, because several names lead to the same file: texture sets 0 and 1 both start at
        // bl_h13_p03. Numbering the distinct files gives one file one size and one colour.
        std::set<std::string> files;
        for (int n = 0; n < kStructureTextureListCount; ++n) files.insert(FileOf(StructureTextureList[n].name));
        for (int k = 0; k < kStructureTextureSetCount; ++k)
            for (int i = 0; i < 4; ++i) {
                files.insert(FileOf(StructureTextureSetTable[k].textures[i]));
                // A set without masks holds null here, and FileOf would read through that pointer.
                if (StructureTextureSetTable[k].masks[i]) files.insert(FileOf(StructureTextureSetTable[k].masks[i]));
            }
        int id = 0;
        for (const std::string& file : files) {
            // Widths are unique to a file, while heights repeat every five files, so the width
            // alone can identify a picture. The file with id 7 is 23 wide and 8 + 7 % 5 = 10 high.
            const int width = 16 + id, height = 8 + id % 5;
            // For id 7 the product is 8 * 0x010305 = 0x081828, giving the opaque colour
            // 0xFF081828. Colours stay distinct while the product fits in 24 bits, which holds for
            // up to 253 files; beyond that it would spill into the alpha byte, where the OR hides
            // the overflow.
            const uint32_t colour = 0xFF000000u | uint32_t(0x010305 * (id + 1));
            ++id;
            widths_[file] = width;
            heights_[file] = height;
            byColour_[colour] = file;
            gfxtest::WriteSolidTga(folder_.Path(file), uint32_t(width), uint32_t(height), colour);
        }
    }

    // The file a texture was loaded from ("" for none).
    std::string FileOfTexture(const gpu::TexturePtr& texture) const {
        // A null texture gives "", which lets a test expect "no mask" as an ordinary string. A
        // failed lock or an unknown colour gives "?", which matches no file name.
        if (!texture) return "";
        gpu::LockedRect locked;
        if (texture->LockRect(0, locked, nullptr) != gpu::kOk) return "?";
        // The pictures are of one colour, so the first pixel of level 0 stands for the whole
        // texture. It is copied out before the unlock, because the locked pointer is not valid
        // afterwards.
        const uint32_t colour = *static_cast<const uint32_t*>(locked.bits);
        EXPECT_EQ(texture->UnlockRect(0), gpu::kOk);
        auto it = byColour_.find(colour);
        return it == byColour_.end() ? "?" : it->second;
    }
    // The native path of an install file ('/' separated).
    std::string Native(const std::string& file) const { return folder_.File(file); }
    int Width(const std::string& file) const { return widths_.at(file); }
    int Height(const std::string& file) const { return heights_.at(file); }

private:
    // Nothing passes this folder to the table; it has to stay alive while textures are loaded from
    // it.
    gfxtest::GameFolder folder_;
    std::map<std::string, int> widths_, heights_;
    std::map<uint32_t, std::string> byColour_;
};

// Every test in this suite starts from a freshly loaded table and its own set of generated files,
// so a test may release, reseed or reload the table without disturbing the next one.
class StructureTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can
        // rely on a device and a loaded table.
        ASSERT_EQ(device_.created(), 1);
        ASSERT_EQ(table_.Load(), 1);
    }

    // For pairs that have a type; the missing pairs are tested through GetRecord, which returns a
    // pointer.
    const StructureTypeRecord& Type(int category, int subtype) const {
        const StructureTypeRecord* r = table_.GetRecord(category, subtype);
        // The ASSERT macros return from a void function and cannot be used in one that returns a
        // reference, hence EXPECT with the pair in the message.
        EXPECT_NE(r, nullptr) << category << ", " << subtype;
        return *r;
    }

    // Member order matters: the files exist before the device and the table are built, and
    // destruction runs in reverse, so the table goes first, while the device is still there.
    StructureFiles files_;
    gfxtest::EngineDevice device_;
    CStructureTable table_;
};

// Types per category, as the table lists them.
constexpr int kCategoryCounts[45] = {0, 6, 4, 14, 7, 33, 217, 7, 6, 4, 2, 4, 2, 3, 2, 4, 2, 8, 4, 32, 32, 2, 1, 5, 3, 2,
    1, 1, 14, 1, 2, 2, 1, 3, 8, 5, 16, 2, 2, 1, 16, 6, 2, 0, 12};

TEST_F(StructureTableTest, IndexLeadsFromEveryPairToItsTypeAndNowhereElse) {
    const StructureTypeRecord* hotel = table_.GetRecord(15, 0);
    ASSERT_NE(hotel, nullptr);
    EXPECT_STREQ(hotel->name, "\x83\x7A\x83\x65\x83\x8B\x82\x50"); // ホテル１
    // Categories 0 and 43 have no types, so their whole index rows must hold the "no type" marker,
    // including subtypes that no other check here asks for.
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(table_.typeIndex[0][x], kNoStructureType) << x;
        EXPECT_EQ(table_.typeIndex[43][x], kNoStructureType) << x;
    }
    int total = 0;
    for (int c = 0; c < 45; ++c) {
        EXPECT_EQ(table_.GetCategoryCount(c), kCategoryCounts[c]) << "category " << c;
        // The sum ties the per-category counts to typeCount: 45 correct-looking counts that did
        // not add up to 501 would mean that a type was counted twice or lost.
        total += table_.GetCategoryCount(c);
    }
    EXPECT_EQ(total, 501);
    EXPECT_EQ(table_.typeCount, 501);
    // Track holds subtypes 1 and 3..218 only.
    EXPECT_EQ(table_.GetRecord(6, 0), nullptr);
    EXPECT_EQ(table_.GetRecord(6, 2), nullptr);
    EXPECT_EQ(table_.GetRecord(6, 219), nullptr);
    // 216 subtypes here plus subtype 1 make the 217 that kCategoryCounts lists for category 6.
    for (int s = 3; s <= 218; ++s) EXPECT_NE(table_.GetRecord(6, s), nullptr) << s;
    // Every type is found again under its own pair.
    for (int n = 0; n < 501; ++n) {
        // This also proves that no two rows share a pair: the index holds one number per pair, so
        // one of two such rows would come back under the other's number.
        const StructureTypeRecord& t = StructureTypeTable[n];
        EXPECT_EQ(table_.GetTypeNumber(t.category, t.subtype), n);
    }
}

TEST_F(StructureTableTest, NamesAreStoredAsCodePage932Text) {
    struct Case {
        int category, subtype;
        const char* name;
    };
    // The names are spelled as hex escapes so that the expected bytes do not depend on the
    // encoding of this source. An escape runs on through following hex digits; in the last name
    // the Y ends it, since Y is not one.
    const Case cases[] = {
        {6, 1, "\x90\xFC\x98\x48\x81\x45\x8C\xF9\x94\x7A"},                                   // 線路・勾配
        {28, 13, "\x8D\x60\x95\x74\x8E\x91\x8D\xDE\x82\x50\x82\x51\x8C\xC2"},                 // 港付資材１２個
        {20, 11, "\x92\xB4\x8D\x82\x91\x77\x83\x72\x83\x8B\x82\x63\x82\x52"},                 // 超高層ビルＤ３
        {44, 11, "\x94\x67\x91\xC5\x82\xBF\x8D\xDB\x82\x51\x8E\xCE\x82\xDF\x94\xBC\x92\x5B"}, // 波打ち際２斜め半端
        {41, 3, "\x82\x6A\x82\x75\x83\x72\x83\x8B(\x91\xE5)"},                                // ＫＶビル(大)
        {6, 147,
            "\x83\x56\x83\x93\x83\x4F\x83\x8B\x83\x58\x83\x8A\x83\x62\x83\x76Y,Z,ZA,ZB"}, // シングルスリップY,Z,ZA,ZB
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Type(c.category, c.subtype).name, c.name) << c.category << ", " << c.subtype;
    // Looks for the terminator inside the name array itself, so that reading a name as a C string
    // cannot run on into the next field.
    for (const StructureTypeRecord& t : StructureTypeTable)
        EXPECT_NE(std::memchr(t.name, 0, sizeof t.name), nullptr) << int(t.category) << ", " << int(t.subtype);
}

TEST_F(StructureTableTest, HotelRowHoldsItsExactValues) {
    const StructureTypeRecord& t = Type(15, 0);
    EXPECT_EQ(t.footprintWidth, 2);
    EXPECT_EQ(t.footprintDepth, 2);
    EXPECT_EQ(t.heightLevels, 5);
    EXPECT_EQ(t.variantKind, 4);
    // Compares the whole flag word, so the hotel must be lit and carry neither the high-rise nor
    // the sprite-path flag.
    EXPECT_EQ(t.flags, kStructureFlagLit);
    EXPECT_EQ(t.singleTexture, 31);
    EXPECT_EQ(t.textureSet, -1);
    // Four pictures side by side, a quarter of the texture apart. At 128 pixels each, the last one
    // ends at 0.75 * 512 + 128 = 512 in a texture 512 wide.
    const float us[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(t.spriteWidths[v], 128);
        EXPECT_EQ(t.spriteHeights[v], 256);
        EXPECT_EQ(t.textureU[v], us[v]);
        EXPECT_EQ(t.textureV[v], 0.0f);
    }
    // Minutes of the day: 1140 is 19:00 and 150 is 02:30, so the lit period runs over midnight and
    // the off time is smaller than the on time.
    EXPECT_EQ(t.lightsOnMinute, 1140);
    EXPECT_EQ(t.lightsOffMinute, 150);
    EXPECT_EQ(t.fadeInMinutes, 60);
    EXPECT_EQ(t.fadeOutMinutes, 60);
    EXPECT_EQ(t.reserved0, 0);
    EXPECT_EQ(t.reserved1, 0);
}

TEST_F(StructureTableTest, FlagsMarkExactlyTheTypesTheTableNames) {
    std::set<std::pair<int, int>> highRise, spritePath;
    int heightOne = 0, maxHeight = 0, fadeSixty = 0;
    for (const StructureTypeRecord& t : StructureTypeTable) {
        if (t.flags & kStructureFlagHighRise) highRise.insert({t.category, t.subtype});
        if (t.flags & kStructureFlagSpritePath) spritePath.insert({t.category, t.subtype});
        // A comparison counts as 1 or 0. The 411 expected below leaves 90 types taller than one
        // level, the same number the rows of kFootprints give.
        heightOne += t.heightLevels == 1;
        maxHeight = std::max(maxHeight, int(t.heightLevels));
        if (t.fadeInMinutes == 60) ++fadeSixty;
        // Two fade lengths exist, none and one hour, and fading out takes as long as fading in.
        // With 440 types at 60, the other 61 do not fade.
        EXPECT_TRUE(t.fadeInMinutes == 0 || t.fadeInMinutes == 60);
        EXPECT_EQ(t.fadeOutMinutes, t.fadeInMinutes);
        if (t.flags & kStructureFlagLit) {
            // Times must lie within one day of 1440 minutes. On is not required to come before
            // off, since a light may burn past midnight.
            EXPECT_GE(t.lightsOnMinute, 0);
            EXPECT_LT(t.lightsOnMinute, 1440);
            EXPECT_GE(t.lightsOffMinute, 0);
            EXPECT_LT(t.lightsOffMinute, 1440);
        } else {
            EXPECT_EQ(t.lightsOnMinute, 0) << int(t.category) << ", " << int(t.subtype);
        }
        EXPECT_TRUE(t.variantKind == 0 || t.variantKind == 1 || t.variantKind == 2 || t.variantKind == 4);
    }
    std::set<std::pair<int, int>> expectedHighRise;
    for (int c : {19, 20})
        for (int s = 0; s <= 11; ++s) expectedHighRise.insert({c, s});
    // Comparing whole sets catches a flag that is missing as well as one set on a wrong type. The
    // flag covers subtypes 0 to 11 of categories 19 and 20; the later subtypes there are one level
    // high.
    EXPECT_EQ(highRise, expectedHighRise);
    for (const auto& [c, s] : highRise) {
        EXPECT_GE(table_.GetHeightLevels(c, s), 5);
        EXPECT_LE(table_.GetHeightLevels(c, s), 10);
    }
    // These five also have rows in kSets, which means they draw from a texture set with masks. The
    // route sets of category 5 and the red light do not carry this flag.
    const std::set<std::pair<int, int>> expectedSpritePath = {{23, 2}, {25, 1}, {41, 3}, {34, 1}, {34, 2}};
    EXPECT_EQ(spritePath, expectedSpritePath);
    EXPECT_EQ(heightOne, 411);
    EXPECT_EQ(maxHeight, 14);
    EXPECT_EQ(fadeSixty, 440);
}

// Footprint width x depth and height of every type, by subtype range.
struct FootprintRow {
    // first and last are inclusive, and the sizes are those of the unrotated type. The row {6, 1,
    // 1, 1, 4, 2} is one subtype, one cell wide, four deep and two levels high.
    int category, first, last, width, depth, height;
};
const FootprintRow kFootprints[] = {
    {1, 0, 5, 1, 1, 1},
    {2, 0, 3, 1, 1, 1},
    {3, 0, 13, 1, 1, 1},
    {7, 0, 6, 1, 1, 1},
    {8, 0, 5, 1, 1, 1},
    {9, 0, 3, 1, 1, 1},
    {10, 0, 1, 1, 1, 1},
    {11, 0, 3, 1, 1, 1},
    {21, 0, 1, 1, 1, 1},
    {22, 0, 0, 1, 1, 1},
    {44, 0, 11, 1, 1, 1},
    {4, 0, 4, 1, 1, 1},
    {4, 5, 6, 1, 2, 1},
    {5, 0, 0, 5, 2, 1},
    {5, 1, 1, 5, 3, 1},
    {5, 2, 2, 5, 4, 1},
    {5, 3, 3, 5, 5, 1},
    {5, 4, 4, 5, 6, 1},
    {5, 5, 16, 5, 1, 1},
    {5, 17, 18, 1, 2, 1},
    {5, 19, 20, 1, 1, 1},
    {5, 21, 32, 7, 1, 1},
    {6, 1, 1, 1, 4, 2},
    {6, 3, 218, 1, 1, 1},
    {12, 0, 0, 1, 1, 1},
    {12, 1, 1, 2, 1, 2},
    {14, 0, 0, 1, 1, 1},
    {14, 1, 1, 2, 1, 2},
    {13, 0, 0, 4, 2, 5},
    {13, 1, 1, 3, 3, 5},
    {13, 2, 2, 2, 2, 3},
    {15, 0, 0, 2, 2, 5},
    {15, 1, 1, 3, 3, 6},
    {15, 2, 2, 2, 2, 4},
    {15, 3, 3, 3, 3, 6},
    {16, 0, 0, 2, 2, 1},
    {16, 1, 1, 3, 2, 4},
    {17, 0, 0, 1, 1, 1},
    {17, 1, 5, 1, 1, 2},
    {17, 6, 6, 2, 2, 3},
    {17, 7, 7, 1, 1, 2},
    {18, 0, 0, 2, 2, 4},
    {18, 1, 1, 2, 2, 5},
    {18, 2, 2, 2, 1, 4},
    {18, 3, 3, 2, 2, 4},
    {19, 0, 0, 3, 2, 5},
    {19, 1, 1, 3, 2, 7},
    {19, 2, 2, 3, 2, 9},
    {19, 3, 3, 3, 2, 5},
    {19, 4, 4, 3, 2, 7},
    {19, 5, 5, 3, 2, 9},
    {19, 6, 6, 2, 2, 5},
    {19, 7, 7, 2, 2, 7},
    {19, 8, 8, 2, 2, 9},
    {19, 9, 9, 2, 2, 5},
    {19, 10, 10, 2, 2, 7},
    {19, 11, 11, 2, 2, 9},
    {19, 12, 21, 3, 2, 1},
    {19, 22, 31, 2, 2, 1},
    {20, 0, 0, 3, 3, 6},
    {20, 1, 1, 3, 3, 8},
    {20, 2, 2, 3, 3, 10},
    {20, 3, 3, 3, 3, 6},
    {20, 4, 4, 3, 3, 8},
    {20, 5, 5, 3, 3, 10},
    {20, 6, 6, 3, 3, 6},
    {20, 7, 7, 3, 3, 8},
    {20, 8, 8, 3, 3, 10},
    {20, 9, 9, 3, 3, 6},
    {20, 10, 10, 3, 3, 8},
    {20, 11, 11, 3, 3, 10},
    {20, 12, 31, 3, 3, 1},
    {23, 0, 0, 3, 3, 4},
    {23, 1, 1, 2, 2, 3},
    {23, 2, 2, 5, 4, 6},
    {23, 3, 3, 3, 2, 3},
    {23, 4, 4, 2, 1, 2},
    {24, 0, 0, 3, 2, 3},
    {24, 1, 1, 2, 1, 2},
    {24, 2, 2, 2, 2, 2},
    {25, 0, 0, 5, 6, 7},
    {25, 1, 1, 5, 5, 6},
    {26, 0, 0, 3, 3, 5},
    {27, 0, 0, 2, 3, 3},
    {28, 0, 0, 5, 2, 5},
    {28, 1, 13, 1, 1, 1},
    {29, 0, 0, 4, 2, 4},
    {30, 0, 0, 3, 3, 9},
    {30, 1, 1, 2, 2, 8},
    {31, 0, 0, 4, 3, 4},
    {31, 1, 1, 4, 4, 5},
    {32, 0, 0, 1, 2, 2},
    {33, 0, 0, 1, 2, 2},
    {33, 1, 1, 2, 1, 2},
    {33, 2, 2, 2, 3, 3},
    {34, 0, 0, 12, 5, 14},
    {34, 3, 3, 12, 5, 14},
    {34, 1, 2, 6, 5, 1},
    {34, 4, 7, 1, 1, 14},
    {35, 0, 0, 5, 2, 6},
    {35, 1, 1, 4, 3, 4},
    {35, 2, 2, 5, 5, 7},
    {35, 3, 3, 2, 3, 3},
    {35, 4, 4, 3, 3, 3},
    {36, 0, 0, 2, 1, 2},
    {36, 1, 1, 3, 2, 3},
    {36, 2, 2, 4, 2, 4},
    {36, 3, 15, 1, 1, 1},
    {37, 0, 0, 2, 1, 1},
    {37, 1, 1, 2, 3, 3},
    {38, 0, 0, 4, 3, 3},
    {38, 1, 1, 2, 3, 2},
    {39, 0, 0, 4, 4, 5},
    {40, 0, 12, 1, 1, 1},
    {40, 13, 13, 2, 2, 1},
    {40, 14, 14, 3, 3, 1},
    {40, 15, 15, 4, 4, 1},
    {41, 0, 0, 1, 1, 1},
    {41, 1, 1, 2, 1, 3},
    {41, 2, 2, 2, 2, 5},
    {41, 3, 3, 3, 4, 10},
    {41, 4, 4, 2, 3, 3},
    {41, 5, 5, 1, 1, 1},
    {42, 0, 0, 1, 1, 1},
    {42, 1, 1, 2, 2, 1},
};

TEST_F(StructureTableTest, FootprintGettersSwapWidthAndDepthOnOddRotations) {
    int covered = 0;
    for (const FootprintRow& row : kFootprints)
        for (int s = row.first; s <= row.last; ++s) {
            // Counts the pairs visited, so that a type added to the table without a row in
            // kFootprints shows up as a total other than 501.
            ++covered;
            SCOPED_TRACE(::testing::Message() << row.category << ", " << s);
            EXPECT_EQ(table_.GetHeightLevels(row.category, s), row.height);
            EXPECT_EQ(table_.GetUnrotatedWidth(row.category, s), row.width);
            EXPECT_EQ(table_.GetUnrotatedDepth(row.category, s), row.depth);
            for (int r = 0; r < 4; ++r) {
                // A quarter or three-quarter turn swaps the two sides, a half turn does not. A 5
                // by 2 type is 5, 2, 5, 2 cells wide for rotations 0 to 3.
                EXPECT_EQ(table_.GetFootprintWidth(row.category, s, r), r % 2 ? row.depth : row.width);
                EXPECT_EQ(table_.GetFootprintDepth(row.category, s, r), r % 2 ? row.width : row.depth);
            }
        }
    EXPECT_EQ(covered, 501);
    // The slope piece turned a quarter: four cells wide, one deep.
    EXPECT_EQ(table_.GetFootprintWidth(6, 1, 1), 4);
    EXPECT_EQ(table_.GetFootprintDepth(6, 1, 1), 1);
}

TEST_F(StructureTableTest, PairsWithoutATypeAreOneLevelHighAndNeverReadOutsideTheTable) {
    const std::pair<int, int> missing[] = {
        {0, 0}, {0, 255}, {43, 0}, {6, 0}, {6, 2}, {6, 219}, {1, 6}, {44, 12}, {45, 0}, {-1, 0}, {15, 256}, {15, -1}};
    // The list takes in empty categories, gaps between subtypes, the first subtype past the end,
    // and numbers outside the index on both sides. Subtype 256 matters most: in a flat index
    // without a range check, (15, 256) would land on (16, 0), which is a real type.
    for (const auto& [c, s] : missing) {
        SCOPED_TRACE(::testing::Message() << c << ", " << s);
        // A missing type still answers with a usable block of 1 by 1 by 1, while its texture is
        // null and the texture width 0.
        EXPECT_EQ(table_.GetHeightLevels(c, s), 1);
        EXPECT_EQ(table_.GetTypeNumber(c, s), kNoStructureType);
        EXPECT_EQ(table_.GetRecord(c, s), nullptr);
        EXPECT_EQ(table_.GetTexture(c, s, 0, 0, 0), nullptr);
        EXPECT_EQ(table_.GetTextureWidth(c, s, 0), 0);
        EXPECT_EQ(table_.GetFootprintWidth(c, s, 0), 1);
        EXPECT_EQ(table_.GetFootprintDepth(c, s, 1), 1);
    }
}

// The 18 texture sets: their type, first texture and whether they have masks.
struct SetRow {
    // The row's position is its set number, which the tests compare with textureSet, so rows must
    // stay in the order of the set table.
    int category, subtype;
    const char* first; // texture 0; textures 1..3 are the next numbers
    bool masks;
};
const SetRow kSets[18] = {
    {23, 2, "building/bl_h13_p03", true},
    {25, 1, "building/bl_h13_p03", true},
    {5, 22, "route/rl_h20_p00", true},
    {5, 25, "route/rl_h20_p00", true},
    {5, 23, "route/rl_h24_p00", false},
    {5, 26, "route/rl_h24_p00", false},
    {5, 21, "route/rl_h28_p00", true},
    {5, 24, "route/rl_h28_p00", true},
    {5, 28, "route/rl_h32_p00", true},
    {5, 31, "route/rl_h32_p00", true},
    {5, 29, "route/rl_h36_p00", false},
    {5, 32, "route/rl_h36_p00", false},
    {5, 27, "route/rl_h40_p00", true},
    {5, 30, "route/rl_h40_p00", true},
    {41, 3, "building/bl_h48_p03", true},
    {34, 1, "building/bl_h19_p03", true},
    {34, 2, "building/bl_h19_p03", true},
    {41, 5, "building/redlight", false},
};

// "route/rl_h20_p00" + i → "Graphics/Structure/route/rl_h2<i>_p00.tga" (the
// number counts up; redlight stays).
std::string SetFile(const char* first, int i, bool mask) {
    // SetFile("building/bl_h13_p03", 2, true) gives
    // "Graphics/Structure/building/bl_h15_p03_m.tga". A name without "_h", such as redlight, keeps
    // its text whatever i is.
    std::string name = first;
    const size_t h = name.find("_h");
    if (h != std::string::npos) {
        const int number = std::stoi(name.substr(h + 2, 2)) + i;
        // The number is written back with two digits, so a value below ten needs its leading zero
        // to match the file name.
        name.replace(h + 2, 2, (number < 10 ? "0" : "") + std::to_string(number));
    }
    return "Graphics/Structure/" + name + (mask ? "_m" : "") + ".tga";
}

TEST_F(StructureTableTest, EveryTypeDrawsWithTheTextureItsTableNames) {
    EXPECT_EQ(table_.textureSetCount, 18);
    int withSet = 0;
    for (const StructureTypeRecord& t : StructureTypeTable) {
        SCOPED_TRACE(::testing::Message() << int(t.category) << ", " << int(t.subtype));
        const bool hasSet = t.textureSet >= 0;
        // Both sides are bool, so unequal means that one holds and the other does not: a type with
        // neither source, or with both, fails.
        EXPECT_NE(hasSet, t.singleTexture >= 0); // exactly one of the two
        EXPECT_EQ(table_.HasSingleTexture(t.category, t.subtype), !hasSet);
        for (int v = 0; v < 4; ++v) {
            // The arguments after the pair are variant, side and mask. Side 0 and mask 0 ask for
            // the plain picture.
            const gpu::TexturePtr texture = table_.GetTexture(t.category, t.subtype, v, 0, 0);
            ASSERT_NE(texture, nullptr) << "variant " << v;
            if (!hasSet) {
                const std::string file = FileOf(StructureTextureList[t.singleTexture].name);
                EXPECT_EQ(files_.FileOfTexture(texture), file);
                // The size getters are checked against the generated file, whose width no other
                // file has, so a size taken from a neighbouring texture would be noticed.
                EXPECT_EQ(table_.GetTextureWidth(t.category, t.subtype, v), files_.Width(file));
                EXPECT_EQ(table_.GetTextureHeight(t.category, t.subtype, v), files_.Height(file));
            }
            // A type lit at night has a mask to draw its windows with.
            const gpu::TexturePtr mask = table_.GetTexture(t.category, t.subtype, v, 0, 1);
            if (t.flags & kStructureFlagLit) {
                ASSERT_NE(mask, nullptr) << "variant " << v;
                const std::string base = files_.FileOfTexture(texture);
                // Drops the four characters of ".tga" and adds the mask ending, so the mask must
                // belong to the very picture that this variant draws.
                EXPECT_EQ(files_.FileOfTexture(mask), base.substr(0, base.size() - 4) + "_m.tga");
            }
        }
        withSet += hasSet;
    }
    // With 18 sets and 18 types using one, the remaining 483 types draw from a single texture.
    EXPECT_EQ(withSet, 18);
}

TEST_F(StructureTableTest, SetTypesReachTheirTexturesAndMasksThroughTheirSet) {
    for (int k = 0; k < 18; ++k) {
        const SetRow& row = kSets[k];
        SCOPED_TRACE(::testing::Message() << "set " << k);
        const StructureTypeRecord& t = Type(row.category, row.subtype);
        EXPECT_EQ(t.textureSet, k);
        EXPECT_EQ(t.singleTexture, -1);
        for (int v = 0; v < 4; ++v) {
            // The variant kind says how many pictures are told apart: kind 1 shows entry 0 in all
            // four views, kind 2 alternates between entries 0 and 1, and otherwise the view picks
            // its own entry. View 3 therefore reads entry 0, 1 or 3.
            const int entry = t.variantKind == 1 ? 0 : (t.variantKind == 2 ? v % 2 : v);
            const bool redlight = row.category == 41 && row.subtype == 5;
            EXPECT_EQ(files_.FileOfTexture(table_.GetTexture(row.category, row.subtype, v, 0, 0)),
                SetFile(row.first, redlight ? 0 : entry, false));
            // Asking for a mask in a set without masks must give null, which FileOfTexture turns
            // into "", and not fall back to the plain picture.
            EXPECT_EQ(files_.FileOfTexture(table_.GetTexture(row.category, row.subtype, v, 0, 1)),
                row.masks ? SetFile(row.first, entry, true) : "");
        }
    }
    // The department store's lit windows are slot 0 entries 4..7.
    for (int v = 0; v < 4; ++v) {
        // A slot row holds the four pictures first and the four masks after them, so the mask of
        // view 2 is entry 6. The texture must be the same object that GetTexture returns, not a
        // second copy.
        const StructureTextureSlot* slot = table_.GetSlot(0, 4 + v);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(table_.GetTexture(23, 2, v, 0, 1), slot->texture);
        EXPECT_EQ(files_.FileOfTexture(slot->texture), SetFile("building/bl_h13_p03", v, true));
    }
}

TEST_F(StructureTableTest, SideAndMaskPickTheNeighbouringSingleTextures) {
    // The first type drawing with each single texture in question.
    auto typeWith = [](int n) -> const StructureTypeRecord* {
        // Textures can be asked for only through a type, so the first type with that number stands
        // in for it. Null means no type uses the number, and the caller stops there.
        for (const StructureTypeRecord& t : StructureTypeTable)
            if (t.singleTexture == n) return &t;
        return nullptr;
    };
    struct Case {
        int single, side, mask, expected;
    };
    // The offsets add up. From texture 9 a negative side moves one on, and so does the mask,
    // giving 9 + 1 + 1 = 11. From 0, 3, 5 and 7 a positive side moves one on, by a single step
    // even for side 2. From 31 the side changes nothing and the mask leads to 32.
    const Case cases[] = {
        {9, -1, 0, 10},
        {9, -1, 1, 11},
        {9, 0, 0, 9},
        {9, 1, 0, 9},
        {9, 0, 1, 10},
        {0, 1, 0, 1},
        {0, 2, 0, 1},
        {0, 0, 0, 0},
        {0, -1, 0, 0},
        {3, 1, 0, 4},
        {5, 1, 0, 6},
        {7, 1, 0, 8},
        {7, 1, 1, 9},
        {31, 1, 0, 31},
        {31, 0, 1, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "texture " << c.single << " side " << c.side << " mask " << c.mask);
        const StructureTypeRecord* t = typeWith(c.single);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(files_.FileOfTexture(table_.GetTexture(t->category, t->subtype, 0, c.side, c.mask)),
            FileOf(StructureTextureList[c.expected].name));
    }
}

TEST_F(StructureTableTest, RedLightTakesItsPictureSizeFromTheLoadedTexture) {
    const std::string file = "Graphics/Structure/building/redlight.tga";
    // The generated size is unlikely to match a size written into the table, so these checks show
    // that the numbers come from the loaded picture.
    const int w = files_.Width(file), h = files_.Height(file);
    const StructureTypeRecord& t = Type(41, 5);
    const StructureSpriteRecord* record = table_.GetSpriteRecord(41, 5);
    ASSERT_NE(record, nullptr);
    for (int v = 0; v < 4; ++v) {
        // Loading leaves the picture size in the type record as well, and the part-size getters
        // and the sprite record must agree with it.
        EXPECT_EQ(t.spriteWidths[v], w);
        EXPECT_EQ(t.spriteHeights[v], h);
        EXPECT_EQ(table_.GetPartSizeX(41, 5, v), w);
        EXPECT_EQ(table_.GetPartSizeY(41, 5, v), h);
        // Size mode 3: the texture is taken to be the sprite's size.
        EXPECT_EQ(record->textureWidth[v], w);
        EXPECT_EQ(record->textureHeight[v], h);
    }
    EXPECT_EQ(record->spriteWidth, float(w));
    EXPECT_EQ(record->spriteHeight, float(h));
}

TEST_F(StructureTableTest, SpriteRecordsTakeTextureSizesBySizeMode) {
    struct Case {
        int category, subtype;
        int widths[4], heights[4]; // -1: the type's sprite size of that variant
    };
    // As the cases show, mode 0 gives 512 by 512, while mode 2 takes the width from the sprite and
    // keeps a height of 512. The generated pictures are far smaller, so 512 cannot have come from
    // a loaded file.
    const Case cases[] = {
        {23, 2, {512, 512, 512, 512}, {512, 512, 512, 512}}, // modes 0 0 0 0
        {5, 22, {512, -1, 512, -1}, {512, 512, 512, 512}},   // modes 0 2 0 2
        {41, 3, {-1, -1, -1, -1}, {512, 512, 512, 512}},     // modes 2 2 2 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.category << ", " << c.subtype);
        const StructureTypeRecord& t = Type(c.category, c.subtype);
        const StructureSpriteRecord* record = table_.GetSpriteRecord(c.category, c.subtype);
        ASSERT_NE(record, nullptr);
        for (int v = 0; v < 4; ++v) {
            // A negative entry switches the expectation to the type's own sprite size for that
            // variant; for type (5, 22) that applies to the widths of variants 1 and 3.
            EXPECT_EQ(record->textureWidth[v], c.widths[v] < 0 ? t.spriteWidths[v] : c.widths[v]) << v;
            EXPECT_EQ(record->textureHeight[v], c.heights[v] < 0 ? t.spriteHeights[v] : c.heights[v]) << v;
        }
    }
    // A single-texture type: the loaded texture's size for every variant.
    const std::string hotelFile = FileOf(StructureTextureList[31].name);
    const StructureSpriteRecord* hotel = table_.GetSpriteRecord(15, 0);
    ASSERT_NE(hotel, nullptr);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(hotel->textureWidth[v], files_.Width(hotelFile));
        EXPECT_EQ(hotel->textureHeight[v], files_.Height(hotelFile));
    }
    EXPECT_EQ(table_.GetSingleTextureWidth(15, 0), files_.Width(hotelFile));
    EXPECT_EQ(table_.GetSingleTextureHeight(15, 0), files_.Height(hotelFile));
    // A type that draws from a set has no single texture, and its single-texture width is 0.
    EXPECT_EQ(table_.GetSingleTextureWidth(23, 2), 0);
}

TEST_F(StructureTableTest, SpriteRecordsCarryEachVariantsPicturePlacement) {
    // A building: its own four placements.
    const StructureSpriteRecord* hotel = table_.GetSpriteRecord(15, 0);
    ASSERT_NE(hotel, nullptr);
    const float us[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(hotel->textureU[v], us[v]);
        EXPECT_EQ(hotel->textureV[v], 0.0f);
    }
    EXPECT_EQ(hotel->variantKind, 4);
    EXPECT_EQ(hotel->category, 15);
    EXPECT_EQ(hotel->subtype, 0);
    EXPECT_EQ(hotel->width, 2);
    EXPECT_EQ(hotel->depth, 2);
    EXPECT_EQ(hotel->heightLevels, 5);
    EXPECT_EQ(hotel->columnCount, 3);
    // Twelve vertices are four for each of the three columns.
    EXPECT_EQ(hotel->vertices.size(), 12u);
    EXPECT_EQ(hotel->spriteWidth, 128.0f);
    EXPECT_EQ(hotel->spriteHeight, 256.0f);
    // A track piece of one picture: a turned view shows the turned piece
    // (a quarter turn takes curve 8 to 14, 26 to 8).
    struct Case {
        int subtype, variant, shownAs;
    };
    // The {8, 0, 8} case is the control: an unturned view shows the piece itself. The turned cases
    // read entry 0 of another subtype's record, not entry 1 of their own.
    const Case cases[] = {{8, 1, 14}, {26, 1, 8}, {8, 0, 8}, {199, 1, 211}, {59, 1, 62}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.subtype << " variant " << c.variant);
        const StructureSpriteRecord* record = table_.GetSpriteRecord(6, c.subtype);
        ASSERT_NE(record, nullptr);
        const StructureTypeRecord& shown = Type(6, c.shownAs);
        // Record and getters are checked separately, so both ways of reaching a placement have to
        // apply the same turn.
        EXPECT_EQ(record->textureU[c.variant], shown.textureU[0]);
        EXPECT_EQ(record->textureV[c.variant], shown.textureV[0]);
        EXPECT_EQ(table_.GetTextureU(6, c.subtype, c.variant), shown.textureU[0]);
        EXPECT_EQ(table_.GetTextureV(6, c.subtype, c.variant), shown.textureV[0]);
    }
    // A level crossing has a picture for each parity of its direction, a
    // bridge or tunnel piece one for each direction.
    const StructureTypeRecord& crossing = Type(6, 52);
    const StructureSpriteRecord* crossingRecord = table_.GetSpriteRecord(6, 52);
    ASSERT_NE(crossingRecord, nullptr);
    // Variant 3 falls back on entry 3 % 2 = 1.
    EXPECT_EQ(crossingRecord->textureU[3], crossing.textureU[1]);
    EXPECT_EQ(crossingRecord->textureV[3], crossing.textureV[1]);
    // Without this the two checks above would prove little: if both entries were the same place,
    // choosing the wrong one would go unnoticed.
    EXPECT_FALSE(crossing.textureU[0] == crossing.textureU[1] && crossing.textureV[0] == crossing.textureV[1]);
    for (int subtype : {4, 5, 6, 7, 121, 122}) {
        const StructureTypeRecord& t = Type(6, subtype);
        EXPECT_EQ(t.variantKind, 4) << subtype;
        // Compares each pair of variants once, six in all. Two places may share u or v, but not
        // both.
        for (int v = 1; v < 4; ++v)
            for (int w = 0; w < v; ++w)
                EXPECT_FALSE(t.textureU[v] == t.textureU[w] && t.textureV[v] == t.textureV[w]) << subtype << " " << v;
    }
    // Distinct pieces lie at distinct places of their atlas.
    EXPECT_FALSE(
        Type(6, 8).textureU[0] == Type(6, 14).textureU[0] && Type(6, 8).textureV[0] == Type(6, 14).textureV[0]);
}

TEST_F(StructureTableTest, PicturesLieInsideTheTexturesTheyAreCutFrom) {
    for (const StructureTypeRecord& t : StructureTypeTable) {
        // Types that draw from a set have no entry in the size list, so they are left out.
        if (t.singleTexture < 0) continue;
        SCOPED_TRACE(::testing::Message() << int(t.category) << ", " << int(t.subtype));
        // Sizes come from the compiled-in list and not from the loaded textures, because the
        // generated pictures are much smaller than the sprites cut from them.
        const StructureTextureSize size = StructureTextureListSizes[t.singleTexture];
        for (int v = 0; v < 4; ++v) {
            EXPECT_GT(t.spriteWidths[v], 0);
            EXPECT_GT(t.spriteHeights[v], 0);
            // The placement is a fraction of the texture and the sprite size is in pixels, so the
            // fraction is scaled first. Ending exactly on the edge is allowed.
            EXPECT_LE(t.textureU[v] * float(size.width) + float(t.spriteWidths[v]), float(size.width)) << v;
            EXPECT_LE(t.textureV[v] * float(size.height) + float(t.spriteHeights[v]), float(size.height)) << v;
        }
    }
    // A night mask is its picture's twin; the raised and sunken track
    // atlases repeat their ground atlas.
    for (int n = 1; n < kStructureTextureListCount; ++n) {
        const std::string name = StructureTextureList[n].name;
        // Masks are recognised by their name ending; the five track atlases have no such ending
        // and are listed by number. A twin directly follows its original, so texture 32 must be as
        // large as texture 31.
        const bool mask = name.size() > 2 && name.substr(name.size() - 2) == "_m";
        const bool twin = mask || n == 1 || n == 4 || n == 6 || n == 8 || n == 10;
        if (!twin) continue;
        const int of = n == 10 ? 9 : n - 1;
        EXPECT_EQ(StructureTextureListSizes[n].width, StructureTextureListSizes[of].width) << name;
        EXPECT_EQ(StructureTextureListSizes[n].height, StructureTextureListSizes[of].height) << name;
    }
}

TEST_F(StructureTableTest, TextureListAndSetTableHoldTheirNamesInOrder) {
    struct Case {
        int index;
        const char* name;
    };
    const Case cases[] = {{0, "Structure\\route\\rl_h01_p00"}, {3, "Structure\\route\\rl_h02_p00"},
        {10, "Structure\\route\\rl_h48_p00"}, {11, "Structure\\building\\bl_h01_p03"},
        {21, "Structure\\building\\hs_h01_p04"}, {23, "Structure\\nature\\nt_h01_p02"},
        {31, "Structure\\building\\bl_h03_p03"}, {32, "Structure\\building\\bl_h03_p03_m"},
        {69, "Structure\\building\\fc_h03_p03"}, {131, "Structure\\nature\\nt_h05_p02"},
        {133, "Structure\\building\\bl_h19_p03_m"}};
    for (const Case& c : cases) EXPECT_STREQ(StructureTextureList[c.index].name, c.name) << c.index;
    // Tags count from 1, in step with the list, so inserting or moving an entry means renumbering
    // those after it.
    for (int n = 0; n < kStructureTextureListCount; ++n) EXPECT_EQ(StructureTextureList[n].tag, n + 1);
    // Entry 134 ends the list with a null name and tag -1. It must stay outside the count, because
    // loops over the list pass the name straight to FileOf.
    EXPECT_EQ(StructureTextureList[134].name, nullptr);
    EXPECT_EQ(StructureTextureList[134].tag, -1);
    // The set table closes the same way, one entry after its 18 sets.
    EXPECT_EQ(StructureTextureSetTable[18].category, -1);
    EXPECT_EQ(StructureTextureSetTable[18].textures[0], nullptr);
    // Set 2 starts at rl_h20, so its fourth mask is number 23.
    EXPECT_STREQ(StructureTextureSetTable[2].masks[3], "Structure\\route\\rl_h23_p00_m");
    EXPECT_EQ(StructureTextureSetTable[17].sizeFlag, 1);
}

TEST_F(StructureTableTest, TimedRecordsStartFreshAndSeedFromTheirType) {
    // The first, second and last records, with one more between them. There are 256 * 256 = 65536,
    // so 65535 is the last valid number, and the two numbers just outside the range must give
    // null.
    for (int column : {0, 1, 256, 65535}) {
        const TimedStructureRecord* r = table_.GetTimedRecord(column);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, 0);
        EXPECT_EQ(r->intensity, 255);
        EXPECT_EQ(r->fadeInMinutes, 0);
        EXPECT_EQ(r->onMinute, 0);
        EXPECT_EQ(r->offMinute, 0);
        EXPECT_EQ(r->lastMinute, 0);
    }
    EXPECT_EQ(table_.GetTimedRecord(-1), nullptr);
    EXPECT_EQ(table_.GetTimedRecord(65536), nullptr);

    // Four draws in order: on, fade-in, off, fade-out.
    SeedRandom(1234);
    // Draws the four numbers ahead of time and then sets the same seed again, so SeedTimedRecord
    // receives the same ones. The declarators are evaluated from left to right, so r1 is the first
    // draw; an extra or reordered draw in the seeding would break the match.
    const int r1 = GameRandom(), r2 = GameRandom(), r3 = GameRandom(), r4 = GameRandom();
    SeedRandom(1234);
    const int column = 37 * 256 + 12;
    // Spoils two fields on purpose, so the zeros expected afterwards show that seeding clears them
    // and does not just find them clear.
    table_.GetTimedRecord(column)->lastMinute = 500;
    table_.GetTimedRecord(column)->state = 2;
    table_.SeedTimedRecord(column, 15, 0);
    const TimedStructureRecord& r = *table_.GetTimedRecord(column);
    // The random part spreads the lights of equal buildings: on between 1140 and 1199, off between
    // 150 and 269, and fades of 60 to 89 minutes. The modulo keeps the times within one day.
    EXPECT_EQ(r.onMinute, (1140 + r1 % 60) % 1440);
    EXPECT_EQ(r.fadeInMinutes, 60 + r2 % 30);
    EXPECT_EQ(r.offMinute, (150 + r3 % 120) % 1440);
    EXPECT_EQ(r.fadeOutMinutes, 60 + r4 % 30);
    EXPECT_EQ(r.lastMinute, 0);
    EXPECT_EQ(r.intensity, 255);
    EXPECT_EQ(r.state, 0);

    table_.ResetTimedRecord(column);
    // The on time was at least 1140 after seeding, so 0 here can only come from the reset.
    EXPECT_EQ(table_.GetTimedRecord(column)->onMinute, 0);
    EXPECT_EQ(table_.GetTimedRecord(column)->intensity, 255);
}

TEST_F(StructureTableTest, ReleaseFreesEverythingAndLoadRebuildsIt) {
    // After a release the lookups must answer null or 0, not hand out what was freed, and a second
    // Load on the same object has to bring it all back.
    table_.Release();
    EXPECT_EQ(table_.GetTimedRecord(0), nullptr);
    EXPECT_EQ(table_.GetTexture(15, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(table_.GetSpriteRecord(15, 0), nullptr);
    EXPECT_EQ(table_.GetTextureWidth(15, 0, 0), 0);
    ASSERT_EQ(table_.Load(), 1);
    EXPECT_NE(table_.GetTexture(15, 0, 0, 0, 0), nullptr);
    EXPECT_NE(table_.GetSpriteRecord(15, 0), nullptr);
    EXPECT_EQ(Type(23, 2).textureSet, 0);
}

TEST(StructureTableLoad, MissingTexturesLeaveEmptySlotsAndLoadGoesOn) {
    // Used by its presence alone: it holds no pictures, so every texture lookup during the load
    // comes up empty.
    gfxtest::GameFolder empty;
    gfxtest::EngineDevice device;
    CStructureTable table;
    ASSERT_EQ(table.Load(), 1);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(table.GetTexture(15, 0, v, 0, 0), nullptr);
        EXPECT_EQ(table.GetTexture(23, 2, v, 0, 1), nullptr);
        EXPECT_EQ(table.GetTextureWidth(15, 0, v), 0);
    }
    // Sprite and timed records are built even when no texture was found; callers have to expect a
    // null texture next to a valid record.
    EXPECT_NE(table.GetSpriteRecord(15, 0), nullptr);
    EXPECT_NE(table.GetTimedRecord(0), nullptr);
    // Lookups that need no texture still answer.
    EXPECT_EQ(table.GetHeightLevels(15, 0), 5);
    // The part size comes from the type's sprite width, so it stays 128 although the texture width
    // is 0.
    EXPECT_EQ(table.GetPartSizeX(15, 0, 1), 128);
}

TEST(StructureTableLoad, LoaderIsAskedForTheGamePathOfEveryTexture) {
    std::vector<std::string> asked;
    CStructureTable table;
    // Has to be set before Load. The substitute notes each path and returns no texture, so this
    // test needs neither a device nor files.
    table.SetTextureLoader([&](const std::string& path, gpux::ImageInfo& info) {
        asked.push_back(path);
        info = gpux::ImageInfo{};
        return gpu::TexturePtr{};
    });
    ASSERT_EQ(table.Load(), 1);
    // 18 sets of four textures, 13 of them with four masks, then the list.
    ASSERT_EQ(asked.size(), size_t(18 * 4 + 13 * 4 + 134));
    EXPECT_EQ(asked[0], "Graphics\\Structure\\building\\bl_h13_p03.tga");
    // Within a set the four textures come first and the masks follow, so request 4 is the first
    // mask of set 0.
    EXPECT_EQ(asked[4], "Graphics\\Structure\\building\\bl_h13_p03_m.tga");
    EXPECT_EQ(asked.back(), "Graphics\\Structure\\building\\bl_h19_p03_m.tga");
    // The list starts after the 124 set requests, so this is the request with index 124.
    EXPECT_EQ(asked[asked.size() - 134], "Graphics\\Structure\\route\\rl_h01_p00.tga");
}

TEST(StructureTexturePaths, DerivedNamesTakeTheLetterOfTheVariantKind) {
    struct Case {
        int kind, index;
        const char* path;
    };
    // Kind 4 uses the letters a to d, kind 2 takes the index modulo 2, so index 3 gives b, and
    // kind 1 uses a for its index. Kinds 0 and 3 add no letter.
    const Case cases[] = {
        {4, 0, "Graphics\\x\\pica.tga"},
        {4, 3, "Graphics\\x\\picd.tga"},
        {2, 2, "Graphics\\x\\pica.tga"},
        {2, 3, "Graphics\\x\\picb.tga"},
        {1, 3, "Graphics\\x\\pica.tga"},
        {0, 2, "Graphics\\x\\pic.tga"},
        {3, 1, "Graphics\\x\\pic.tga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DerivedStructureTexturePath("x\\pic", c.kind, c.index), c.path) << c.kind << " " << c.index;
    EXPECT_EQ(StructureTexturePath("Structure\\nature\\nt_h01_p02"), "Graphics\\Structure\\nature\\nt_h01_p02.tga");
}

} // namespace

namespace {

// How many of the table's texture names give that file.
int NamesOfFile(const std::string& file) {
    // Counts names and not files, over the list, the sets and their masks. A file named twice
    // would be loaded twice and could be reported twice.
    int n = 0;
    for (int i = 0; i < kStructureTextureListCount; ++i) n += FileOf(StructureTextureList[i].name) == file;
    for (int k = 0; k < kStructureTextureSetCount; ++k)
        for (int i = 0; i < 4; ++i) {
            n += FileOf(StructureTextureSetTable[k].textures[i]) == file;
            if (StructureTextureSetTable[k].masks[i]) n += FileOf(StructureTextureSetTable[k].masks[i]) == file;
        }
    return n;
}

TEST(StructureTableFiles, AMissingOrDamagedTextureIsLoggedOnceAndTheTableStillLoads) {
    StructureFiles files;
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    // Two textures named once each: one goes, one is overwritten with garbage.
    std::vector<int> single;
    // Takes the first two files that are named once, in list order. Textures load in that order,
    // so the missing file is reported before the damaged one.
    for (int i = 0; i < kStructureTextureListCount && single.size() < 2; ++i)
        if (NamesOfFile(FileOf(StructureTextureList[i].name)) == 1) single.push_back(i);
    ASSERT_EQ(single.size(), 2u);
    const char* missing = StructureTextureList[single[0]].name;
    const char* damaged = StructureTextureList[single[1]].name;
    // Removal returns false if the file was not there, so this also confirms that the name leads
    // to a file that was really written.
    ASSERT_TRUE(std::filesystem::remove(files.Native(FileOf(missing))));
    ASSERT_TRUE(kvtest::WriteFile(files.Native(FileOf(damaged)), "not a picture at all"));

    CStructureTable table;
    // Capturing starts after the setup, so just the output of Load is compared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(table.Load(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    // An exact match of the whole output, so a repeated warning, or one about another texture,
    // fails as well. The two texts differ: one for a file that is not there, one for a file that
    // cannot be read as a picture.
    EXPECT_EQ(log,
        "kelvoria: warning [structure]: structure texture " + StructureTexturePath(missing) +
            " not found (or not a regular file)\n"
            "kelvoria: warning [structure]: structure texture " +
            StructureTexturePath(damaged) + " is damaged or too large\n");
    table.Release();
}

} // namespace
