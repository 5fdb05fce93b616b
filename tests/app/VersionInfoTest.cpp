/*
 * Tests reading version blocks and the version text and product name taken from them. Most cases
 * build a block in memory with os::VersionBlockBuilder and pass it to CVersionInfo::LoadFromBlock,
 * on an object made with a path that names no file so that it starts without a block. One case
 * reads the running program's own block and compares it with the same file opened by path. The
 * rest cover incomplete blocks, index limits, and copies that must outlive their source.
 */
#include "app/VersionInfo.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Language 0x0411 with code page 1200, which is 0x04B0. The program's own block reports this pair
// as 0x04B00411, with the code page in the upper half.
constexpr std::uint32_t kJapanese = os::MakeVersionTranslation(0x0411, 1200);

os::VersionFixedInfo FileVersion(unsigned major, unsigned minor, unsigned patch, unsigned tweak) {
    os::VersionFixedInfo f;
    f.fileVersionMS = (major << 16) | minor;
    f.fileVersionLS = (patch << 16) | tweak;
    f.productVersionMS = f.fileVersionMS;
    f.productVersionLS = f.fileVersionLS;
    return f;
}

std::vector<std::uint8_t> Block(
    unsigned major, unsigned minor, unsigned patch, unsigned tweak, const char* productName = "Kelvoria") {
    os::VersionBlockBuilder b;
    b.SetFixedInfo(FileVersion(major, minor, patch, tweak));
    b.AddTranslation(kJapanese);
    // A null name leaves the string out altogether. The block still loads, because fixed
    // information and a translation are all it needs.
    if (productName) b.AddString(kJapanese, "ProductName", productName);
    return b.Build();
}

// The minor number is padded to at least two digits and the build to at least three. These are
// minimum widths, so a longer build such as 131182 is printed in full.
TEST(VersionInfo, VersionText) {
    struct Case {
        unsigned major, minor, patch, tweak;
        const char* expected;
    } cases[] = {
        {1, 0, 0, 1, "Version 1.00 Build 001"},
        {1, 3, 0, 110, "Version 1.03 Build 110"},
        // The whole second word is the build: 2 × 65,536 + 110.
        {1, 3, 2, 110, "Version 1.03 Build 131182"},
        {2, 15, 0, 7, "Version 2.15 Build 007"},
        // A large patch part stays positive.
        {1, 0, 0xFFFF, 0xFFFF, "Version 1.00 Build 4294967295"},
    };
    for (const Case& c : cases) {
        CVersionInfo info("/nonexistent/file");
        ASSERT_EQ(info.LoadFromBlock(Block(c.major, c.minor, c.patch, c.tweak)), 1);
        EXPECT_EQ(FormatVersionText(&info), c.expected);
    }
}

// The two fallbacks differ. The version text is 1.00 Build 001 both without an object and without
// a block, but the product name falls back to "Kelvoria" only when there is no object; an object
// that lacks the block or the string gives an empty name.
TEST(VersionInfo, DefaultsWithoutObjectOrBlock) {
    EXPECT_EQ(FormatVersionText(nullptr), "Version 1.00 Build 001");
    EXPECT_EQ(GetVersionProductName(nullptr), "Kelvoria");

    CVersionInfo empty("/nonexistent/file");
    EXPECT_FALSE(empty.HasBlock());
    EXPECT_EQ(empty.GetFixedInfo(), nullptr);
    EXPECT_EQ(FormatVersionText(&empty), "Version 1.00 Build 001");
    EXPECT_EQ(GetVersionProductName(&empty), "");

    CVersionInfo noName("/nonexistent/file");
    ASSERT_EQ(noName.LoadFromBlock(Block(1, 2, 0, 3, nullptr)), 1);
    EXPECT_EQ(GetVersionProductName(&noName), "");
    CVersionInfo named("/nonexistent/file");
    ASSERT_EQ(named.LoadFromBlock(Block(1, 2, 0, 3, "Other Product")), 1);
    EXPECT_EQ(GetVersionProductName(&named), "Other Product");
}

TEST(VersionInfo, TheProgramsOwnBlock) {
    // A null path selects the running program's own file.
    CVersionInfo info(nullptr);
    ASSERT_TRUE(info.HasBlock());
    ASSERT_NE(info.GetFixedInfo(), nullptr);
    EXPECT_EQ(info.GetFixedInfo()->signature, os::kVersionFixedSignature);
    ASSERT_EQ(info.GetTranslationCount(), 1);
    EXPECT_EQ(info.GetTranslation(0), 0x04B00411u);
    EXPECT_STREQ(info.GetStringOfTranslation(0, kVersionProductName), "Kelvoria");
    EXPECT_STREQ(info.GetStringOfTranslation(0, kVersionCompanyName), "TORNIKA");
    EXPECT_STREQ(info.GetStringOfTranslation(0, kVersionInternalName), "Kelvoria");
    EXPECT_STREQ(info.GetStringOfTranslation(0, kVersionOriginalFilename), "kelvoria");
    // A string missing from the block is reported as null, not as an empty string.
    EXPECT_EQ(info.GetStringOfTranslation(0, kVersionComments), nullptr);

    // The version strings agree with the fixed information.
    const os::VersionFixedInfo& f = *info.GetFixedInfo();
    const std::string dotted = std::to_string(f.fileVersionMS >> 16) + "." + std::to_string(f.fileVersionMS & 0xFFFF) +
        "." + std::to_string(f.fileVersionLS >> 16) + "." + std::to_string(f.fileVersionLS & 0xFFFF);
    EXPECT_STREQ(info.GetString(kVersionFileVersion, kJapanese), dotted.c_str());
    EXPECT_STREQ(info.GetString(kVersionProductVersion, kJapanese), dotted.c_str());
    EXPECT_EQ(GetVersionProductName(&info), "Kelvoria");

    // The program's file named by its path gives the same block.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    CVersionInfo byPath(self.c_str());
    EXPECT_TRUE(byPath.HasBlock());
    EXPECT_EQ(byPath.GetPath(), self);
    EXPECT_EQ(FormatVersionText(&byPath), FormatVersionText(&info));
}

TEST(VersionInfo, OtherFilesHaveNoBlock) {
    const kvtest::TempFolder tmp("ver");
    const std::string file = tmp.File("other.exe");
    kvtest::WriteFile(file, "not a program");
    CVersionInfo info(file.c_str());
    EXPECT_FALSE(info.HasBlock());
    // The constructor has no return value to show the failure, so the load is repeated to check
    // that it answers 0.
    EXPECT_EQ(info.Load(file.c_str()), 0);
    EXPECT_EQ(info.GetTranslationCount(), 0);
}

TEST(VersionInfo, StringLookupsAreBounded) {
    os::VersionBlockBuilder b;
    b.SetFixedInfo(FileVersion(1, 0, 0, 1));
    const std::uint32_t english = os::MakeVersionTranslation(0x0409, 1252);
    // Translations are numbered in the order they are added, so Japanese is index 0 and English
    // index 1 in the lookups below.
    b.AddTranslation(kJapanese);
    b.AddTranslation(english);
    b.AddString(kJapanese, "ProductName", "ケルヴォリア");
    b.AddString(english, "ProductName", "Kelvoria");
    b.AddString(kJapanese, "LegalCopyright", "(C) TORNIKA");
    b.AddString(kJapanese, "SpecialBuild", "special");
    CVersionInfo info("/nonexistent/file");
    ASSERT_EQ(info.LoadFromBlock(b.Build()), 1);

    ASSERT_EQ(info.GetTranslationCount(), 2);
    EXPECT_EQ(info.GetTranslation(1), english);
    // An index just past the end or below zero gives 0 for a translation and null for a string.
    EXPECT_EQ(info.GetTranslation(2), 0u);
    EXPECT_EQ(info.GetTranslation(-1), 0u);
    EXPECT_STREQ(info.GetStringOfTranslation(0, kVersionProductName), "ケルヴォリア");
    EXPECT_STREQ(info.GetStringOfTranslation(1, kVersionProductName), "Kelvoria");
    EXPECT_EQ(info.GetStringOfTranslation(2, kVersionProductName), nullptr);
    EXPECT_EQ(info.GetStringOfTranslation(-1, kVersionProductName), nullptr);
    // The plain numbers index the key names listed further down: 5 is LegalCopyright, 11 is
    // SpecialBuild, and 12 is one past the last.
    EXPECT_STREQ(info.GetString(5, kJapanese), "(C) TORNIKA");
    EXPECT_STREQ(info.GetString(11, kJapanese), "special");
    EXPECT_EQ(info.GetString(12, kJapanese), nullptr);
    EXPECT_EQ(info.GetString(-1, kJapanese), nullptr);
    EXPECT_EQ(info.GetString(kVersionProductName, 0x12345678), nullptr);

    const char* names[] = {"Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
        "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "PrivateBuild",
        "SpecialBuild"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(CVersionInfo::GetKeyName(i), names[i]);
    EXPECT_EQ(CVersionInfo::GetKeyName(12), nullptr);
}

TEST(VersionInfo, ABlockMustHoldFixedInformationAndTranslations) {
    const std::uint8_t junk[] = {1, 2, 3};
    os::VersionBlockBuilder noFixed;
    noFixed.AddTranslation(kJapanese);
    os::VersionBlockBuilder noTranslation;
    noTranslation.SetFixedInfo(FileVersion(1, 0, 0, 1));
    os::VersionBlockBuilder badFixed;
    // The fixed information sits under the key "\\"; three bytes are too short to hold it.
    badFixed.AddValue("\\", junk);
    badFixed.AddTranslation(kJapanese);

    CVersionInfo info("/nonexistent/file");
    ASSERT_EQ(info.LoadFromBlock(Block(1, 0, 0, 1)), 1);
    for (const auto& block : {noFixed.Build(), noTranslation.Build(), badFixed.Build(), std::vector<std::uint8_t>()}) {
        // A failed load must also drop the block held before it, so no old data shows through. The
        // good block loaded at the end of each pass gives the next bad one something to drop.
        EXPECT_EQ(info.LoadFromBlock(block), 0);
        EXPECT_FALSE(info.HasBlock());
        EXPECT_EQ(info.GetFixedInfo(), nullptr);
        EXPECT_EQ(info.GetTranslationCount(), 0);
        ASSERT_EQ(info.LoadFromBlock(Block(1, 0, 0, 1)), 1);
    }
}

TEST(VersionInfo, CopiesHoldTheirOwnBlock) {
    // Held by pointer so that the original can be destroyed while both copies are still in use.
    auto original = std::make_unique<CVersionInfo>("/nonexistent/file");
    ASSERT_EQ(original->LoadFromBlock(Block(1, 3, 0, 110, "Copied")), 1);
    CVersionInfo copy(*original);
    CVersionInfo assigned("/nonexistent/file");
    assigned = *original;
    original.reset(); // the copies must not point into the original's block
    for (const CVersionInfo* c : {&copy, &assigned}) {
        EXPECT_EQ(FormatVersionText(c), "Version 1.03 Build 110");
        EXPECT_STREQ(c->GetStringOfTranslation(0, kVersionProductName), "Copied");
    }
    // Copying an empty object empties the target.
    const CVersionInfo empty("/nonexistent/file");
    assigned = empty;
    EXPECT_FALSE(assigned.HasBlock());
    EXPECT_EQ(FormatVersionText(&assigned), "Version 1.00 Build 001");
    CVersionInfo& same = assigned;
    // The object is empty at this point, so assigning it to itself must leave it empty.
    assigned = same;
    EXPECT_FALSE(assigned.HasBlock());
}

} // namespace
