/*
 * Checks CZFile, a file edited in memory whose disk form is a zlib stream. Open inflates the disk
 * file or starts empty depending on the mode, Read, Write and Seek work on the content in memory,
 * and closing packs it back to disk if write-back is on. The tests prepare streams on disk, run
 * these steps and unpack the result with zlib itself. Damaged streams, size limits and the handing
 * over of buffers are covered too.
 */
#include "text/ZFile.h"

#include "TestSupport.h"
#include "text/Deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

using kvtest::Bytes;

using kvtest::Deflate;

// The buffer has one byte to spare, so content that is one byte too long still unpacks and then
// fails the caller's comparison.
Bytes Inflate(const Bytes& packed, std::size_t size) {
    Bytes out(size + 1);
    uLongf got = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &got, packed.data(), uLong(packed.size())), Z_OK);
    out.resize(got);
    return out;
}

// Gives the same bytes for the same length, so a test can rebuild what it expects. The i / 300
// term breaks the repetition every 256 bytes, which could hide misplaced blocks: b[300] is (2100 +
// 1) & 0xFF = 53, while b[44] is 52.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t((i * 7 + i / 300) & 0xFF);
    return b;
}

class ZFileTest : public kvtest::OneFileTest {
protected:
    ZFileTest() : OneFileTest("zfile", "text.dat") {}
};

TEST_F(ZFileTest, ModeOneWritesOnCloseWithoutReading) {
    // Garbage on disk: mode 1 must not try to read it.
    kvtest::WriteFile(path_, std::string("not a zlib stream"));
    const Bytes content = Pattern(5000);
    {
        CZFile file;
        ASSERT_EQ(file.Open(path_, 1), 1);
        EXPECT_EQ(file.GetLength(), 0u);
        EXPECT_EQ(file.GetWriteBack(), 1);
        file.Write(content.data(), content.size());
    } // the destructor closes
    EXPECT_EQ(Inflate(kvtest::ReadFileBytes(path_), content.size()), content);
}

TEST_F(ZFileTest, ModeZeroReadsAndNeverWritesBack) {
    const Bytes content = Pattern(3000);
    const Bytes packed = Deflate(content);
    kvtest::WriteFile(path_, packed);
    CZFile file;
    ASSERT_EQ(file.Open(path_, 0), 1);
    EXPECT_EQ(file.GetWriteBack(), 0);
    EXPECT_EQ(file.GetPosition(), 0u);
    ASSERT_EQ(file.GetLength(), content.size());
    Bytes read(100);
    EXPECT_EQ(file.Read(read.data(), read.size()), 100u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), content.begin()));
    file.Seek(0, 0);
    // Write-back is off, so whatever this does to the content in memory, the packed file must stay
    // the same byte for byte.
    file.Write("xyz", 3);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(kvtest::ReadFileBytes(path_), packed);
    EXPECT_EQ(file.GetPath(), "");
}

TEST_F(ZFileTest, ModeTwoReadsAndWritesBack) {
    kvtest::WriteFile(path_, Deflate(Pattern(2000)));
    CZFile file;
    ASSERT_EQ(file.Open(path_, 2), 1);
    // Origin 2 counts from the end, so the write appends.
    file.Seek(0, 2);
    file.Write("end", 3);
    ASSERT_EQ(file.Close(), 1);
    Bytes expected = Pattern(2000);
    expected.insert(expected.end(), {'e', 'n', 'd'});
    EXPECT_EQ(Inflate(kvtest::ReadFileBytes(path_), expected.size()), expected);
}

TEST_F(ZFileTest, OnlyTheLowFourBitsChooseTheMode) {
    kvtest::WriteFile(path_, Deflate(Pattern(10)));
    // 0x10 & 15 is 0 and 0x21 & 15 is 1, so both open; 3, 7 and 15 are no modes. The reading case
    // comes first because it needs the stream written above, while 0x21 opens the file for
    // writing.
    const struct {
        unsigned mode;
        int result;
    } cases[] = {{0x10, 1}, {0x21, 1}, {3, 0}, {7, 0}, {15, 0}};
    for (const auto& c : cases) {
        CZFile file;
        EXPECT_EQ(file.Open(path_, c.mode), c.result) << c.mode;
    }
    CZFile missing;
    EXPECT_EQ(missing.Open(tmp_.File("absent.dat"), 0), 0);
    EXPECT_EQ(missing.TransferFile("", 0), 0);
    // A folder where the file should be is refused like a missing file.
    std::filesystem::create_directories(tmp_.File("folder.dat"));
    CZFile folder;
    EXPECT_EQ(folder.Open(tmp_.File("folder.dat"), 0), 0);
}

TEST_F(ZFileTest, BadStreamsFailAndLeaveTheFileEmpty) {
    const Bytes content = Pattern(4096);
    const Bytes packed = Deflate(content);
    // Takes off the four checksum bytes that end a zlib stream and two bytes of the compressed
    // data before them.
    Bytes cut(packed.begin(), packed.end() - 6);
    Bytes trailing = packed;
    trailing.push_back(0);
    Bytes corrupt = packed;
    corrupt[packed.size() / 2] ^= 0x55;
    const struct {
        const char* name;
        Bytes disk;
        std::size_t limit;
    } cases[] = {
        {"cut short", cut, CZFile::kDefaultInflateLimit},
        {"header only", Bytes(packed.begin(), packed.begin() + 2), CZFile::kDefaultInflateLimit},
        {"empty", Bytes{}, CZFile::kDefaultInflateLimit},
        {"trailing byte", trailing, CZFile::kDefaultInflateLimit},
        {"corrupt", corrupt, CZFile::kDefaultInflateLimit},
        {"not zlib", Bytes{'h', 'e', 'l', 'l', 'o'}, CZFile::kDefaultInflateLimit},
        {"one byte over the limit", packed, content.size() - 1},
    };
    for (const auto& c : cases) {
        CZFile file;
        file.SetInflateLimit(c.limit);
        // Old content is put in first, so the length of 0 below shows that a failed Decompress
        // clears it.
        file.Attach(Pattern(7));
        EXPECT_NE(file.Decompress(c.disk), Z_OK) << c.name;
        EXPECT_EQ(file.GetLength(), 0u) << c.name;
        EXPECT_NE(file.GetZResult(), Z_OK) << c.name;
    }
    CZFile exact;
    // The limit is inclusive: 4096 bytes pass with a limit of 4096 and fail with 4095 above.
    exact.SetInflateLimit(content.size());
    EXPECT_EQ(exact.Decompress(packed), Z_OK);
    EXPECT_EQ(Bytes(exact.Contents().begin(), exact.Contents().end()), content);
}

// A disk file longer than any stream that fits the limit is refused before
// it is read; one just inside is inflated.
TEST_F(ZFileTest, AFileLongerThanTheLimitAllowsIsNotRead) {
    std::mt19937 random(7);
    Bytes noise(4096);
    for (auto& b : noise) b = std::uint8_t(random());
    const Bytes packed = Deflate(noise); // incompressible: longer than the data
    ASSERT_GT(packed.size(), noise.size());
    kvtest::WriteFile(path_, packed);

    CZFile tight;
    // The limit is 2048 bytes while the packed file has more than 4096, so its size alone rules it
    // out.
    tight.SetInflateLimit(noise.size() / 2);
    EXPECT_EQ(tight.Open(path_, 0), 0);
    EXPECT_EQ(tight.GetZMessage(), "file too large");

    CZFile enough;
    // The packed file is slightly longer than this limit, yet it must open: the check on the disk
    // size has to allow for the overhead of data that does not compress.
    enough.SetInflateLimit(noise.size());
    ASSERT_EQ(enough.Open(path_, 0), 1);
    EXPECT_EQ(Bytes(enough.Contents().begin(), enough.Contents().end()), noise);
}

TEST_F(ZFileTest, AttachAndDetachHandTheBufferOverAndDropTheWriteBack) {
    CZFile file;
    ASSERT_EQ(file.Open(path_, 1), 1);
    // Open in mode 1 had turned write-back on; Attach turns it off, so the Close below succeeds
    // without writing.
    file.Attach(Pattern(50));
    EXPECT_EQ(file.GetWriteBack(), 0);
    EXPECT_EQ(file.GetLength(), 50u);
    EXPECT_EQ(file.Detach(), Pattern(50));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_FALSE(kvtest::ReadFileBytes(path_).size() > 0); // nothing written back
}

TEST_F(ZFileTest, SeekingBeforeTheStartFails) {
    CZFile file;
    file.Write("abcdef", 6);
    // With six bytes, -7 from the end would be position -1. The next two calls reach 6 - 2 = 4 and
    // 4 + 1 = 5.
    EXPECT_EQ(file.Seek(-7, 2), -1);
    EXPECT_EQ(file.Seek(-2, 2), 4);
    EXPECT_EQ(file.Seek(1, 1), 5);
    // An unknown origin fails and leaves the position at 5, which is why the read below gets 'f'.
    EXPECT_EQ(file.Seek(0, 5), -1);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'f');
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

} // namespace
