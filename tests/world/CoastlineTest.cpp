// The coastline table: shape keys, the file's records and their index.
#include "TestSupport.h"
#include "support/CoastlineFile.h"
#include "support/GameFolder.h"

#include "world/Coastline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A coastline file whose unread filler bytes are not zero.
kvtest::Bytes FileOf(const std::vector<kvtest::CoastlineRow>& records) {
    return kvtest::CoastlineFileBytes(records, 0xEE);
}

// The expected keys read as four base-17 digits, h0 first, plus 83521 (17 to the fourth power) for
// the diagonal. Corners are rounded up to a multiple of 4 and then capped at 16: {8, 0, 0, 4}
// gives 8 × 4913 + 4 = 39308, and four corners of 4 give 4 × (4913 + 289 + 17 + 1) = 4 × 5220.
TEST(CoastlineKey, FollowsTheRoundedCornersAndTheDiagonal) {
    struct Case {
        uint32_t h0, h1, h2, h3, diagonal, key;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {8, 0, 0, 4, 0, 39308},
        {7, 8, 8, 8, 0, 41760},    // 7 rounds up to 8
        {1, 2, 3, 4, 0, 4 * 5220}, // every corner rounds up to 4
        {16, 16, 16, 16, 0, 83520},
        {40, 48, 17, 20, 0, 83520}, // capped at 16
        {0, 0, 0, 0, 1, 83521},
        {48, 48, 48, 48, 1, 167041}, // the largest key
        {8, 0, 0, 4, 1, 39308 + 83521},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoastlineKey(c.h0, c.h1, c.h2, c.h3, c.diagonal), c.key)
            << c.h0 << "," << c.h1 << "," << c.h2 << "," << c.h3 << " diagonal " << c.diagonal;
    EXPECT_EQ(kCoastlineMaxKey, 167041u);
}

TEST(CoastlineTable, CountsWholeRecordsAndIgnoresTheRemainder) {
    // A row lists key, first coast value, second coast value and texture, the order in which the
    // checks below read it back.
    kvtest::Bytes bytes = FileOf({{5, 1, 2, 0}, {6, 3, 4, 1}});
    bytes.push_back(0x55); // 33 bytes
    CCoastlineTable table;
    table.LoadFromBytes(bytes);
    EXPECT_EQ(table.RecordCount(), 2u);
    ASSERT_NE(table.Find(6), nullptr);
    EXPECT_EQ(table.Find(6)->texture, 1);
    EXPECT_EQ(table.Find(6)->coastValue1, 3);
    EXPECT_EQ(table.Find(6)->coastValue2, 4);

    // Loading again replaces the earlier records. 15 bytes fall one short of a record, so key 0
    // must not be found although the bytes given are all zero.
    table.LoadFromBytes(kvtest::Bytes(15, 0));
    EXPECT_EQ(table.RecordCount(), 0u);
    EXPECT_EQ(table.Find(0), nullptr);
}

TEST(CoastlineTable, LaterRecordWithTheSameKeyWins) {
    CCoastlineTable table;
    // Each row has its own texture, so texture 2 shows that the third row answered. That number is
    // in range, since three records give slots 0 to 2.
    table.LoadFromBytes(FileOf({{41760, 1, 1, 0}, {7, 0, 0, 1}, {41760, 2, 3, 2}}));
    const CoastlineRecord* found = table.Find(41760);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->texture, 2);
    EXPECT_EQ(found->coastValue1, 2);
    EXPECT_EQ(found->coastValue2, 3);
}

TEST(CoastlineTable, KeysSharingABucketOrAQuickValueStayApart) {
    // 100 and 100 + 16 × 1071 share a bucket; 32 and 33 share key / 16.
    const uint32_t a = 100, b = 100 + 16 * 1071, c = 32, d = 33;
    // b is 17236, so its key / 16 is 1077 against 6 for a: these two share the bucket but not the
    // quotient, while 32 and 33 both give 2. The assertion stops the test if a changed hash
    // separates a and b, since the pair would then no longer test a collision.
    ASSERT_EQ(CCoastlineTable::Bucket(a), CCoastlineTable::Bucket(b));
    CCoastlineTable table;
    table.LoadFromBytes(FileOf({{a, 0, 0, 0}, {b, 0, 0, 1}, {c, 0, 0, 2}, {d, 0, 0, 3}}));
    const uint32_t keys[] = {a, b, c, d};
    // The texture equals the row number, so it tells which record Find returned.
    for (uint16_t i = 0; i < 4; ++i) {
        const CoastlineRecord* found = table.Find(keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(found->texture, i) << keys[i];
    }
    // Absent keys must miss even next to present ones: 101 has the same key / 16 as a, and 34372
    // lies one more step of 16 × 1071 past b.
    EXPECT_EQ(table.Find(a + 1), nullptr);
    EXPECT_EQ(table.Find(b + 16 * 1071), nullptr);
}

TEST(CoastlineTable, TextureNumberPastTheTableIsDropped) {
    // Two records, so only textures 0 and 1 have slots.
    CCoastlineTable table;
    // Both records count, but texture 2 has no slot, so the second one cannot replace the first
    // under key 10 and texture 1 remains.
    table.LoadFromBytes(FileOf({{10, 1, 1, 1}, {10, 9, 9, 2}}));
    EXPECT_EQ(table.RecordCount(), 2u);
    const CoastlineRecord* found = table.Find(10);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->texture, 1);

    // With a single record only texture 0 has a slot, and with no earlier record to fall back on
    // the key is not found at all.
    table.LoadFromBytes(FileOf({{11, 0, 0, 0xFFFF}}));
    EXPECT_EQ(table.Find(11), nullptr);
}

class CoastlineFile : public ::testing::Test {
protected:
    void Write(const std::string& relative, const kvtest::Bytes& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path(relative), bytes));
    }

    kvtest::GameFolder folder{"coast"};
};

TEST_F(CoastlineFile, ReadsTheGamePathInAnyLetterCaseOnce) {
    Write("data/Coastline.dat", FileOf({{0, 4, 5, 0}}));
    CCoastlineTable table;
    EXPECT_EQ(table.Load(), 1);
    EXPECT_TRUE(table.IsLoaded());
    ASSERT_NE(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(0)->coastValue1, 4);

    // A second load keeps what was read.
    Write("data/Coastline.dat", FileOf({{1, 0, 0, 0}, {2, 0, 0, 0}}));
    EXPECT_EQ(table.Load(), 1);
    EXPECT_EQ(table.RecordCount(), 1u);
}

TEST_F(CoastlineFile, MissingFileIsAnErrorAndIsTriedAgain) {
    CCoastlineTable table;
    // A failed load leaves the table unloaded, and the same object can try again once the file
    // exists.
    EXPECT_EQ(table.Load(), 0);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.RecordCount(), 0u);

    Write("DATA/COASTLINE.DAT", FileOf({{3, 0, 0, 0}}));
    EXPECT_EQ(table.Load(), 1);
    EXPECT_NE(table.Find(3), nullptr);
}

// Unlike LoadFromBytes, Load refuses a file with a remainder. Comparing the whole captured text
// with one line also proves that nothing else was logged.
TEST_F(CoastlineFile, ADamagedOrWrongKindOfFileIsLoggedOnceAndNotTaken) {
    struct Case {
        const char* name;
        std::function<void(const std::string& native)> make;
        const char* line;
    };
    const std::string prefix = "kelvoria: error [land]: coastline file DATA\\COASTLINE.DAT ";
    const Case cases[] = {
        {"empty", [](const std::string& p) { ASSERT_TRUE(kvtest::WriteFile(p, "")); }, "is damaged: it is empty"},
        {"cut short",
            [](const std::string& p) {
                const kvtest::Bytes whole = FileOf({{5, 1, 2, 0}, {6, 3, 4, 1}});
                ASSERT_TRUE(kvtest::WriteFile(p, kvtest::Bytes(whole.begin(), whole.begin() + 23)));
            },
            "is damaged: it is cut short (23 bytes is not a whole number of 16-byte records)"},
        {"garbage", [](const std::string& p) { ASSERT_TRUE(kvtest::WriteFile(p, kvtest::Bytes(32, 0xA5))); },
            "is damaged: record 0 has key 2779096485, not a shape key (0 to 167041)"},
        {"key past the largest",
            [](const std::string& p) {
                ASSERT_TRUE(kvtest::WriteFile(p, FileOf({{5, 1, 2, 0}, {kCoastlineMaxKey + 1, 0, 0, 0}})));
            },
            "is damaged: record 1 has key 167042, not a shape key (0 to 167041)"},
        {"more records than keys",
            [](const std::string& p) {
                ASSERT_TRUE(kvtest::WriteFile(p, ""));
                // truncate extends the empty file with zero bytes to one record over the limit.
                // Zero is a valid key, so the size alone has to be what is refused.
                ASSERT_EQ(::truncate(p.c_str(), off_t(kMaxCoastlineFileSize + kCoastlineRecordSize)), 0);
            },
            "is too large for its kind"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "is not a regular file"},
        {"missing", [](const std::string&) {}, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string native = folder.Path("DATA/COASTLINE.DAT");
        // remove_all also clears the folder that an earlier case left under this name, which a
        // plain file write could not replace.
        std::filesystem::remove_all(native);
        c.make(native);
        CCoastlineTable table;
        testing::internal::CaptureStderr();
        EXPECT_EQ(table.Load(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), prefix + c.line + "\n");
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_EQ(table.RecordCount(), 0u);
    }
    // A whole file with keys in any order, repeats included, is taken quietly.
    std::filesystem::remove_all(folder.Path("DATA/COASTLINE.DAT"));
    // Key 41760 comes twice: the count includes the repeat, and the later record, with texture 2,
    // answers Find.
    Write(
        "DATA/COASTLINE.DAT", FileOf({{41760, 1, 1, 0}, {kCoastlineMaxKey, 0, 0, 1}, {0, 0, 0, 1}, {41760, 2, 3, 2}}));
    CCoastlineTable table;
    testing::internal::CaptureStderr();
    EXPECT_EQ(table.Load(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(table.RecordCount(), 4u);
    ASSERT_NE(table.Find(41760), nullptr);
    EXPECT_EQ(table.Find(41760)->texture, 2);
}

} // namespace
