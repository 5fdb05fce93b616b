/*
 * Builds version blocks in memory, queries them by path-like names and checks that damaged ones
 * are refused. A successful query hands out a view into the block instead of a copy, so the block
 * must outlive the result; a failed one leaves an empty span or a null pointer. The last test asks
 * for the blocks of files, where just the running program has one to give.
 */
#include "platform/os/VersionBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The language goes into the low half and the code page into the high half: 1200 is 0x04B0, which
// gives 0x04B00411. String names put the language first, hence 041104b0.
constexpr std::uint32_t kJapanese = os::MakeVersionTranslation(0x0411, 1200);

std::vector<std::uint8_t> SampleBlock() {
    os::VersionBlockBuilder b;
    os::VersionFixedInfo f;
    f.fileVersionMS = 0x00010003;
    f.fileVersionLS = 0x0002006E;
    b.SetFixedInfo(f);
    b.AddTranslation(kJapanese);
    b.AddString(kJapanese, "ProductName", "Kelvoria");
    b.AddString(kJapanese, "CompanyName", "TORNIKA");
    return b.Build();
}

TEST(VersionInfoBlock, SubBlockNames) {
    EXPECT_EQ(kJapanese, 0x04B00411u);
    EXPECT_EQ(os::VersionStringName(kJapanese, "ProductName"), "\\StringFileInfo\\041104b0\\ProductName");
    EXPECT_EQ(os::VersionStringName(os::MakeVersionTranslation(0x0409, 0x04E4), "X"), "\\StringFileInfo\\040904e4\\X");
}

TEST(VersionInfoBlock, QueriesByNameIgnoringCase) {
    const std::vector<std::uint8_t> block = SampleBlock();
    std::span<const std::uint8_t> value;
    ASSERT_TRUE(os::QueryVersionValue(block, "\\", value));
    os::VersionFixedInfo f;
    ASSERT_TRUE(os::DecodeVersionFixedInfo(value, f));
    EXPECT_EQ(f.fileVersionMS, 0x00010003u);
    EXPECT_EQ(f.fileVersionLS, 0x0002006Eu);

    // One translation was added, so the value is a single 32-bit entry.
    ASSERT_TRUE(os::QueryVersionValue(block, "\\varfileinfo\\TRANSLATION", value));
    EXPECT_EQ(value.size(), 4u);
    const char* text = nullptr;
    ASSERT_TRUE(os::QueryVersionString(block, "\\STRINGFILEINFO\\041104B0\\productname", text));
    EXPECT_STREQ(text, "Kelvoria");
    // The text must lie inside the block's own bytes.
    EXPECT_GE(text, reinterpret_cast<const char*>(block.data()));
    EXPECT_LT(text, reinterpret_cast<const char*>(block.data() + block.size()));
    // text still holds the previous answer here, so the null below shows that a failed query
    // clears it.
    EXPECT_FALSE(os::QueryVersionString(block, "\\StringFileInfo\\041104b0\\Comments", text));
    EXPECT_EQ(text, nullptr);
}

TEST(VersionInfoBlock, DamagedBlocksAnswerNothing) {
    const std::vector<std::uint8_t> good = SampleBlock();
    std::span<const std::uint8_t> value;
    // Every cut-off copy is refused, without reading past its end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(os::QueryVersionValue(cut, "\\", value)) << n;
        EXPECT_TRUE(value.empty());
    }

    // Each call changes one byte in a fresh copy, so a refusal comes from that field alone and
    // damage doesn't add up.
    auto patched = [&](std::size_t offset, std::uint8_t byte) {
        std::vector<std::uint8_t> b = good;
        b[offset] = byte;
        return b;
    };
    EXPECT_FALSE(os::QueryVersionValue(patched(0, 'X'), "\\", value)) << "magic";
    EXPECT_FALSE(os::QueryVersionValue(patched(4, 2), "\\", value)) << "format";
    EXPECT_FALSE(os::QueryVersionValue(patched(6, 200), "\\", value)) << "more values than the block holds";
    EXPECT_FALSE(os::QueryVersionValue(patched(11, 0x7F), "\\", value)) << "total size beyond the block";
    EXPECT_FALSE(os::QueryVersionValue(patched(14, 1), "\\", value)) << "reserved field";
    EXPECT_FALSE(os::QueryVersionValue(patched(16, 0xFF), "\\", value)) << "data length beyond the block";
    EXPECT_FALSE(os::QueryVersionValue(patched(12, 0xFF), "\\", value)) << "name length beyond the block";

    // A string without its terminating zero is not a string.
    os::VersionBlockBuilder b;
    // An array of single characters, because a string literal would bring its own terminating
    // zero.
    const std::uint8_t unterminated[] = {'a', 'b'};
    b.AddValue("\\S", unterminated);
    const char* text = "junk";
    EXPECT_FALSE(os::QueryVersionString(b.Build(), "\\S", text));
    EXPECT_EQ(text, nullptr);
}

TEST(VersionInfoBlock, ProgramBlockOnlyForTheProgramsFile) {
    std::vector<std::uint8_t> block;
    // A null path stands for the running program.
    ASSERT_TRUE(os::GetFileVersionBlock(nullptr, block));
    const std::span<const std::uint8_t> own = os::GetProgramVersionBlock();
    EXPECT_EQ(block, std::vector<std::uint8_t>(own.begin(), own.end()));
    // On Linux this path leads to the running executable, so the program is recognised by its
    // file, not just by the null path. It also leaves block filled, so the empty block after the
    // next call shows that a failure clears it.
    ASSERT_TRUE(os::GetFileVersionBlock("/proc/self/exe", block));
    EXPECT_FALSE(os::GetFileVersionBlock("/bin/sh", block));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(os::GetFileVersionBlock("/nonexistent", block));
}

} // namespace
