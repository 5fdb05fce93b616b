/*
 * Builds block files, reads them back and spoils them to check the format from both ends. An image
 * holding header, user bytes, directory and entry records is made in memory, the writer turns it
 * into a file, and the reader checks the layout before it gives out data. Most of the file tests
 * go through WriteBlockFile, which makes the writer's calls in a working order, and then reopen
 * the result or patch its bytes first. Expected positions are mostly literal numbers, so a layout
 * change made in the writer and the reader alike still fails here.
 */
#include "core/BlockDataFile.h"

#include "platform/os/ByteIO.h"

#include "TestSupport.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kvtest::Bytes;
using kvtest::TempFolder;

// Reads a field straight from the raw bytes, so an expectation about the layout does not lean on
// ReadBlockFileHeader or ReadBlockFileEntry.
std::uint32_t GetU32(const Bytes& b, std::size_t pos) {
    os::ByteReader in(b);
    in.seek(pos);
    return in.u32();
}
std::uint64_t GetU64(const Bytes& b, std::size_t pos) {
    os::ByteReader in(b);
    in.seek(pos);
    return in.u64();
}
using kvtest::PutU32;
// Overwrites eight bytes in place and does not grow the buffer: pos + 8 must not exceed b.size(),
// since subspan does not have to check it.
void PutU64(Bytes& b, std::size_t pos, std::uint64_t v) {
    os::ByteWriter out(std::span<std::uint8_t>(b).subspan(pos, 8));
    out.u64(v);
}

// The i >> 8 term keeps the pattern from repeating every 256 bytes, as 31 * 256 is 0 modulo 256.
// With seed 1, byte 0 is 7 and byte 256 is 8, so data read from a place 256 bytes off is noticed.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// Adds one byte at a time, as the simple reference that ComputeByteSum and the sums stored in
// files are compared with.
std::uint64_t PlainSum(const Bytes& b) {
    std::uint64_t s = 0;
    for (std::uint8_t v : b) s += v;
    return s;
}

// What a test wants stored for one entry. For a plain entry, size equals stored.size(); for a
// compressed one the two are independent, and an empty `stored` makes WriteBlockFile place
// nothing.
struct EntryPlan {
    Bytes stored;            // the bytes placed in the data area
    std::uint64_t size = 0;  // the uncompressed size
    bool compressed = false; // stored is a compressed form of `size` bytes
};

// The size has to be taken before the move, because b may be empty afterwards.
EntryPlan Plain(Bytes b) {
    EntryPlan e;
    e.size = b.size();
    e.stored = std::move(b);
    return e;
}
// The bytes need not be real compressed data: nothing here expands them, so a 37-byte pattern can
// claim a size of 5000.
EntryPlan Compressed(Bytes b, std::uint64_t size) {
    EntryPlan e;
    e.size = size;
    e.stored = std::move(b);
    e.compressed = true;
    return e;
}

// With compressedFlag off, the entries must be plain ones, because their stored size is then
// ignored and the full size has to be present in the data area. With sums off, Finish is not
// called and the file carries no sums.
struct WriteOptions {
    Bytes user;
    bool compressedFlag = true;
    bool sums = true;
};

// Writes a file the way the saved games do: an image with each entry's
// bound, the file created at the upper bound, entries placed one after the
// other on multiples of 8, the used size set, sums filled in, cut on close.
// Gives the writer's Close result; `upperBound` receives the created size.
int WriteBlockFile(const std::string& path, const std::vector<EntryPlan>& entries, const WriteOptions& options,
    std::uint64_t* upperBound = nullptr) {
    BlockFileImage image;
    if (!CreateBlockFileImage(
            image, static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(options.user.size())))
        return 0;
    std::span<std::uint8_t> user = GetBlockFileUserHeader(image);
    // The copy below relies on the span having exactly the requested length.
    if (user.size() != options.user.size()) return 0;
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of zero.
    if (!user.empty()) std::memcpy(user.data(), options.user.data(), user.size());
    // Read back for its data offset, and written again once the bound is known. Until then the
    // total size equals the data offset.
    BlockFileHeader header;
    if (!ReadBlockFileHeader(image, header)) return 0;
    std::uint64_t bound = 0;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        BlockFileEntry e;
        e.size = entries[i].size;
        // For the three-entry file, 1000 stored bytes give 1013, rounded up to 1016, and 37 give
        // 50, rounded up to 56. The file is thus created with 160 + 1072 = 1232 bytes although
        // 1200 are used, which leaves Close something to cut.
        e.storedSize = entries[i].stored.empty() ? 0 : entries[i].stored.size() + 13; // some slack
        if (!WriteBlockFileEntry(image, i, e)) return 0;
        bound += BlockFileAlign8(e.storedSize);
    }
    // Has to be in the image before CreateFromImage, which takes the size of the file from it; the
    // entries are then copied into that room.
    header.totalSize = header.dataOffset + bound;
    if (!WriteBlockFileHeader(image, header)) return 0;
    if (upperBound) *upperBound = header.totalSize;

    CBlockFileWriter writer;
    if (!writer.CreateFromImage(image, path)) return 0;
    std::span<std::uint8_t> data = writer.GetDataArea();
    std::uint64_t pos = 0;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const EntryPlan& e = entries[i];
        if (e.stored.empty()) {
            // An empty entry points at offset 0 and takes no room, so pos stays where it is for
            // the next entry.
            if (!writer.SetEntryStoredSize(i, 0) || !writer.SetEntryOffset(i, 0)) return 0;
            continue;
        }
        std::memcpy(data.data() + pos, e.stored.data(), e.stored.size());
        // The image still holds the padded bound as stored size, and it must be replaced. Zero
        // marks an entry stored whole; a leftover 1013 would be taken as the length of the
        // 1000-byte entry once the compressed flag is set.
        if (!writer.SetEntryStoredSize(i, e.compressed ? e.stored.size() : 0) || !writer.SetEntryOffset(i, pos))
            return 0;
        // Rounding up keeps each offset a multiple of 8. In the three-entry file pos goes from 0
        // to 1000, and then by 40 for the 37 bytes to 1040.
        pos += BlockFileAlign8(e.stored.size());
    }
    // Must come before Finish, because the flag decides how many bytes are summed. Without it the
    // compressed entry would count as 5000 bytes from offset 1000, far past the 1040 in use.
    if (options.compressedFlag && !writer.SetDirectoryFlags(kBlockFileCompressed)) return 0;
    // Also needed before Finish, which fails when an entry reaches past the total size. The unused
    // tail stays in the file until it is cut.
    if (!writer.SetTotalSize(header.dataOffset + pos)) return 0;
    if (options.sums && !writer.Finish()) return 0;
    // Close has the last word: it gives 0 for a file whose layout the reader would refuse, even
    // when the calls before it succeeded.
    return writer.Close();
}

// Gives each test a temporary folder of its own and a standard set of entries whose positions are
// known by number.
class BlockDataFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // folder.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

    // Three entries: a plain one, an empty one and a compressed one, with a
    // five-byte user header. Header 37 bytes, directory at 40 (120 bytes),
    // data at 160, data area 1040 bytes.
    std::vector<EntryPlan> ThreeEntries() const {
        // The lengths are picked for their rounding: 1000 is a multiple of 8, so the third entry
        // begins right behind the first, while 37 is not and gets three bytes of padding.
        return {Plain(Pattern(1000, 1)), Plain({}), Compressed(Pattern(37, 2), 5000)};
    }
    // Five user bytes make the header 37 bytes long, which is no multiple of 8, so the gap of
    // three bytes before the directory is exercised too.
    WriteOptions ThreeEntriesOptions() const {
        WriteOptions o;
        o.user = {'u', 's', 'e', 'r', '!'};
        return o;
    }

    TempFolder dir{"block"};
};

// --- layout ---

TEST(BlockDataFileLayout, ImageSizesAndOffsets) {
    // Header size is 32 + U, the directory offset is that rounded up to 8, the directory size is
    // 24 + 32 N, and the data offset is the sum of the last two. For N = 1 and U = 3 this gives
    // 35, 40, 56 and 96.
    struct Case {
        std::uint32_t n, u;
        std::uint32_t headerSize, directoryOffset, directorySize, dataOffset;
    } cases[] = {
        {0, 0, 32, 32, 24, 56},
        {0, 1, 33, 40, 24, 64},
        {25, 0, 32, 32, 824, 856},
        {1, 3, 35, 40, 56, 96},
        {25, 65740 + 2 * 20, 65812, 65816, 824, 66640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.n << " U=" << c.u);
        Bytes image;
        ASSERT_EQ(CreateBlockFileImage(image, c.n, c.u), 1);
        // A new image holds no entry data, so it ends exactly where the data area would begin.
        ASSERT_EQ(image.size(), c.dataOffset);
        EXPECT_EQ(std::memcmp(image.data(), "TKBD", 4), 0);
        EXPECT_EQ(GetU32(image, 4), c.headerSize);
        EXPECT_EQ(GetU64(image, 8), c.dataOffset); // total size = data offset
        EXPECT_EQ(GetU32(image, 16), c.directoryOffset);
        EXPECT_EQ(GetU32(image, 20), c.dataOffset);
        EXPECT_EQ(GetU32(image, 24), 0u);
        EXPECT_EQ(GetU32(image, 28), c.u);
        EXPECT_EQ(GetU32(image, c.directoryOffset), c.directorySize);
        EXPECT_EQ(GetU32(image, c.directoryOffset + 4), c.n);
        EXPECT_EQ(GetU32(image, c.directoryOffset + 8), 0u);  // flags
        EXPECT_EQ(GetU64(image, c.directoryOffset + 16), 0u); // total
        // Covers the user bytes and the padding behind them. ASSERT stops at the first wrong byte,
        // where EXPECT could report tens of thousands of them in the largest case.
        for (std::size_t i = 32; i < c.directoryOffset; ++i) ASSERT_EQ(image[i], 0) << i;
        for (std::size_t i = c.directoryOffset + 24; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
        EXPECT_EQ(GetBlockFileUserHeader(image).size(), c.u);
    }
}

TEST(BlockDataFileLayout, EntryFieldsSitAtTheirOffsets) {
    Bytes image;
    ASSERT_EQ(CreateBlockFileImage(image, 3, 0), 1);
    BlockFileEntry e;
    // Eight different byte values, so that a swapped order or a cut to 32 bits shows in the checks
    // below.
    e.size = 0x1122334455667788ull;
    e.storedSize = 2;
    e.offset = 3;
    e.sum = 4;
    ASSERT_TRUE(WriteBlockFileEntry(image, 1, e));
    // Skips the 32-byte header, the 24-byte head of the directory and the record of entry 0, which
    // puts entry 1 at byte 88.
    const std::size_t at = 32 + 24 + 32;
    EXPECT_EQ(GetU64(image, at), 0x1122334455667788ull);
    EXPECT_EQ(image[at], 0x88); // little-endian
    EXPECT_EQ(GetU64(image, at + 8), 2u);
    EXPECT_EQ(GetU64(image, at + 16), 3u);
    EXPECT_EQ(GetU64(image, at + 24), 4u);
    // With three entries the valid indexes are 0 to 2; the count itself is already refused.
    EXPECT_FALSE(WriteBlockFileEntry(image, 3, e));
    BlockFileEntry back;
    ASSERT_TRUE(ReadBlockFileEntry(image, 1, back));
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.sum, 4u);
}

// Both sizes pass the 32-bit range: 32 bytes for each of 0xFFFFFFFF entries, and a header of
// 0xFFFFFFF0 + 32 = 0x100000010 bytes. A refused call must also leave the caller's buffer as it
// was.
TEST(BlockDataFileLayout, OffsetsThatDoNotFitTheirFieldsAreRefused) {
    Bytes image = {1, 2, 3};
    EXPECT_EQ(CreateBlockFileImage(image, 0xFFFFFFFFu, 0), 0);
    EXPECT_EQ(CreateBlockFileImage(image, 0, 0xFFFFFFF0u), 0);
    EXPECT_EQ(image, (Bytes{1, 2, 3}));
}

// --- sums ---

TEST(BlockDataFileSums, ByteSumIsThePlainSumOfUnsignedBytes) {
    // Lengths just below, at and above 8, 16, 32 and 2048 catch a sum that works block by block
    // and loses or repeats bytes at the edges.
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 2047u, 2048u, 2049u, 100000u}) {
        Bytes b = Pattern(n, static_cast<unsigned>(n));
        EXPECT_EQ(ComputeByteSum(b), PlainSum(b)) << n;
        // The same bytes starting at every place within a 16-byte block.
        for (std::size_t shift = 1; shift < 16 && n > 0; ++shift) {
            // The 0xAB bytes in front are not part of the summed span, so reading back to an
            // aligned address would change the result.
            Bytes shifted(shift, 0xAB);
            shifted.insert(shifted.end(), b.begin(), b.end());
            EXPECT_EQ(ComputeByteSum(std::span(shifted).subspan(shift)), PlainSum(b)) << n << " from " << shift;
        }
    }
    // The result, 17850000, does not fit 16 bits, and bytes taken as signed would each count as -1
    // instead of 255.
    EXPECT_EQ(ComputeByteSum(Bytes(70000, 0xFF)), 70000u * 255u);
}

TEST(BlockDataFileSums, SumsOnBytesThatDoNotHoldTheEntriesFail) {
    // A value no call here would produce, which shows that a failing call does not write its
    // output.
    std::uint64_t sum = 99;
    EXPECT_EQ(ComputeBlockFileEntrySum(0, {}, sum), 0);
    EXPECT_EQ(SumBlockFileEntrySums(sum, {}), 0);
    EXPECT_EQ(sum, 99u);

    Bytes image;
    ASSERT_EQ(CreateBlockFileImage(image, 2, 0), 1);
    BlockFileEntry e;
    e.size = 10;
    e.sum = 5;
    ASSERT_TRUE(WriteBlockFileEntry(image, 0, e));
    // An image ends at its data offset: the entry's bytes are not in it.
    EXPECT_EQ(ComputeBlockFileEntrySum(0, image, sum), 0);
    EXPECT_EQ(ComputeBlockFileEntrySum(1, image, sum), 1); // empty entry
    EXPECT_EQ(sum, 0u);
    // There are two entries, so index 2 is refused, unlike the empty entry 1, which is valid and
    // sums to 0.
    EXPECT_EQ(ComputeBlockFileEntrySum(2, image, sum), 0);
    // Adds up the sums recorded in the directory, here 5 + 0, without looking at entry data. It
    // therefore works on an image where ComputeBlockFileEntrySum fails for entry 0.
    EXPECT_EQ(SumBlockFileEntrySums(sum, image), 1);
    EXPECT_EQ(sum, 5u);
}

// The stored size counts only when the flag is set and the value is not zero; otherwise the entry
// occupies its full size. That is how whole and compressed entries can stand in one file.
TEST(BlockDataFileSums, StoredLengthFollowsTheCompressedFlag) {
    BlockFileEntry e;
    e.size = 100;
    e.storedSize = 30;
    EXPECT_EQ(GetBlockFileStoredLength(e, kBlockFileCompressed), 30u);
    EXPECT_EQ(GetBlockFileStoredLength(e, 0), 100u);
    e.storedSize = 0;
    EXPECT_EQ(GetBlockFileStoredLength(e, kBlockFileCompressed | kBlockFileHasSums), 100u);
}

// --- writing and reading back ---

TEST_F(BlockDataFileTest, WrittenFileReadsBackAndIsCutToItsTotalSize) {
    const std::string path = dir.File("three.kvd");
    const auto entries = ThreeEntries();
    std::uint64_t upperBound = 0;
    ASSERT_EQ(WriteBlockFile(path, entries, ThreeEntriesOptions(), &upperBound), 1);
    // 1000 bytes, then the 37 stored bytes at 1000, padded to 8: the data
    // area ends at 1040.
    const std::uint64_t total = 160 + 1040;
    EXPECT_EQ(fs::file_size(path), total);
    EXPECT_GT(upperBound, total);

    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(std::memcmp(reader.GetView(), "TKBD", 4), 0);
    EXPECT_EQ(reader.GetSize(), total);
    EXPECT_EQ(reader.HasSums(), 1);
    EXPECT_EQ(reader.VerifyTotal(), 1);
    EXPECT_EQ(reader.VerifyEntrySums(), 1);
    ASSERT_EQ(reader.GetEntryCount(), 3u);

    const auto user = reader.GetUserHeader();
    EXPECT_EQ(Bytes(user.begin(), user.end()), ThreeEntriesOptions().user);

    BlockFileDirectory directory;
    ASSERT_EQ(reader.GetDirectory(directory), 1);
    EXPECT_EQ(directory.flags, kBlockFileHasSums | kBlockFileCompressed);
    // The directory's total adds the sums of the entries' stored bytes. The empty entry
    // contributes 0 and is left out here.
    EXPECT_EQ(directory.total, PlainSum(entries[0].stored) + PlainSum(entries[2].stored));

    BlockFileEntry e;
    std::uint64_t size = 0;
    ASSERT_EQ(reader.GetEntry(0, e), 1);
    EXPECT_EQ(e.size, 1000u);
    EXPECT_EQ(e.storedSize, 0u);
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.sum, PlainSum(entries[0].stored));
    const std::uint8_t* data = reader.GetEntryData(0, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(Bytes(data, data + 1000), entries[0].stored);

    // An empty entry: nothing stored, sum 0, and its data is the start of the
    // data area.
    ASSERT_EQ(reader.GetEntry(1, e), 1);
    EXPECT_EQ(e.size, 0u);
    EXPECT_EQ(e.storedSize, 0u);
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.sum, 0u);
    EXPECT_EQ(reader.GetEntryData(1, &size), reader.GetView() + 160);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(reader.GetEntryStoredBytes(1).empty());

    // A compressed entry is summed over its stored bytes, not its size.
    ASSERT_EQ(reader.GetEntry(2, e), 1);
    EXPECT_EQ(e.size, 5000u);
    EXPECT_EQ(e.storedSize, 37u);
    EXPECT_EQ(e.offset, 1000u);
    EXPECT_EQ(e.offset % 8, 0u);
    EXPECT_EQ(e.sum, PlainSum(entries[2].stored));
    // The size given is the uncompressed one, though only 37 stored bytes lie at the pointer. Code
    // that reads the raw bytes must take their length from GetEntryStoredBytes, as reading 5000
    // from here would run past the end of the file.
    data = reader.GetEntryData(2, &size);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(data, reader.GetView() + 160 + 1000);
    const auto stored = reader.GetEntryStoredBytes(2);
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), entries[2].stored);

    // Index 3 equals the entry count, the first one out of range.
    EXPECT_EQ(reader.GetEntryData(3), nullptr);
    EXPECT_EQ(reader.GetEntry(3, e), 0);
    EXPECT_EQ(reader.VerifyEntrySum(3), 0);

    EXPECT_EQ(CloseMappedBlockFile(reader), 1);
    EXPECT_FALSE(reader.IsOpen());
    // A closed reader answers 0 to the verifications, whereas an open file without sums answers 1.
    EXPECT_EQ(reader.HasSums(), 0);
    EXPECT_EQ(reader.VerifyTotal(), 0);
    EXPECT_EQ(reader.VerifyEntrySums(), 0);
    EXPECT_EQ(reader.GetEntryData(0), nullptr);
}

// The smallest file: 32 bytes of header and 24 of directory, 56 in all. With no entries to go
// through, both verifications still succeed.
TEST_F(BlockDataFileTest, AFileWithoutEntriesIsItsHeaderAndDirectory) {
    const std::string path = dir.File("empty.kvd");
    ASSERT_EQ(WriteBlockFile(path, {}, {}), 1);
    EXPECT_EQ(fs::file_size(path), 56u);
    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    EXPECT_EQ(reader.GetEntryCount(), 0u);
    EXPECT_EQ(reader.VerifyTotal(), 1);
    EXPECT_EQ(reader.VerifyEntrySums(), 1);
}

TEST_F(BlockDataFileTest, WithoutTheCompressedFlagEveryEntryIsStoredWhole) {
    const std::string path = dir.File("plain.kvd");
    WriteOptions options;
    options.compressedFlag = false;
    const Bytes a = Pattern(20, 3);
    ASSERT_EQ(WriteBlockFile(path, {Plain(a), Plain(Pattern(9, 4))}, options), 1);
    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    BlockFileEntry e;
    ASSERT_EQ(reader.GetEntry(1, e), 1);
    EXPECT_EQ(e.offset, 24u); // 20 rounded up to 8
    EXPECT_EQ(reader.VerifyEntrySums(), 1);
    // Header 32, directory 24 + 2 * 32 = 88, then 20 bytes padded to 24 and 9 padded to 16, in all
    // 160. The last entry is padded as well.
    EXPECT_EQ(fs::file_size(path), 32 + 88 + 24 + 16u);
}

// --- verification ---

TEST_F(BlockDataFileTest, AChangedStoredByteFailsTheEntrySumsButNotTheTotal) {
    const std::string path = dir.File("changed.kvd");
    ASSERT_EQ(WriteBlockFile(path, ThreeEntries(), ThreeEntriesOptions()), 1);
    Bytes bytes = kvtest::ReadFileBytes(path);
    // Byte 1165 of the file. The patch comes after the sums were written, and flipping one bit
    // moves the byte sum by 64, so the recorded sum no longer matches; the layout stays valid and
    // the file still opens.
    bytes[160 + 1000 + 5] ^= 0x40; // inside the compressed entry's stored bytes
    kvtest::WriteFile(path, bytes);

    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    EXPECT_EQ(reader.VerifyTotal(), 1); // compares the stored sums only
    EXPECT_EQ(reader.VerifyEntrySums(), 0);
    EXPECT_EQ(reader.VerifyEntrySum(0), 1);
    EXPECT_EQ(reader.VerifyEntrySum(1), 1);
    EXPECT_EQ(reader.VerifyEntrySum(2), 0);
}

TEST_F(BlockDataFileTest, AChangedStoredSumFailsTheTotal) {
    const std::string path = dir.File("sum.kvd");
    ASSERT_EQ(WriteBlockFile(path, ThreeEntries(), ThreeEntriesOptions()), 1);
    Bytes bytes = kvtest::ReadFileBytes(path);
    // The directory begins at 40, its records at 64, and the sum is the last 8 bytes of a record,
    // which puts that of entry 0 at 88.
    const std::size_t sumAt = 40 + 24 + 0 * 32 + 24;
    // Raises only the entry's own sum. It then disagrees with the directory's total and also with
    // the unchanged data.
    PutU64(bytes, sumAt, GetU64(bytes, sumAt) + 1);
    kvtest::WriteFile(path, bytes);

    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    EXPECT_EQ(reader.VerifyTotal(), 0);
    EXPECT_EQ(reader.VerifyEntrySum(0), 0);
}

TEST_F(BlockDataFileTest, AFileWithoutSumsPassesBothVerifications) {
    const std::string path = dir.File("nosums.kvd");
    WriteOptions options = ThreeEntriesOptions();
    options.sums = false;
    ASSERT_EQ(WriteBlockFile(path, ThreeEntries(), options), 1);
    Bytes bytes = kvtest::ReadFileBytes(path);
    // Changes the first data byte, which goes unnoticed because there is nothing to compare it
    // with. A result of 1 from the verifications means no mismatch was found, so code that needs a
    // real check must ask HasSums as well.
    bytes[160] ^= 1;
    kvtest::WriteFile(path, bytes);

    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
    EXPECT_EQ(reader.HasSums(), 0);
    EXPECT_EQ(reader.VerifyTotal(), 1);
    EXPECT_EQ(reader.VerifyEntrySums(), 1);
    EXPECT_EQ(reader.VerifyEntrySum(0), 1);
}

// --- refusing malformed files ---

TEST_F(BlockDataFileTest, EveryMalformedHeaderOrEntryIsRefused) {
    const std::string goodPath = dir.File("good.kvd");
    ASSERT_EQ(WriteBlockFile(goodPath, ThreeEntries(), ThreeEntriesOptions()), 1);
    const Bytes good = kvtest::ReadFileBytes(goodPath);
    // The unchanged file has to pass first; otherwise the refusals below would prove nothing about
    // the single changes.
    ASSERT_TRUE(IsBlockFileLayoutValid(good));
    // U = 5: header 37, directory at 40 (120 bytes), data at 160, data area
    // 1040 bytes. Entry i begins at 64 + 32 i.
    const std::uint64_t dataSize = good.size() - 160;
    // Fields count in 8-byte steps: 0 is the size, 1 the stored size, 2 the offset and 3 the sum.
    // The offset of entry 2, for example, is at 64 + 64 + 16 = 144.
    auto entryField = [](int i, int field) { return static_cast<std::size_t>(64 + 32 * i + 8 * field); };

    struct Case {
        const char* what;
        std::function<void(Bytes&)> corrupt;
    } cases[] = {
        {"bad magic", [](Bytes& b) { b[3] = 'X'; }},
        {"header size not 32 + U", [](Bytes& b) { PutU32(b, 4, 38); }},
        {"user header size changed alone", [](Bytes& b) { PutU32(b, 28, 8); }},
        {"header and user sizes agree, directory not after them",
            [](Bytes& b) {
                // 44 = 32 + 12, so the two sizes agree with each other, but the directory would
                // then have to begin at 48 and not at 40.
                PutU32(b, 4, 44);
                PutU32(b, 28, 12);
            }},
        {"directory offset moved", [](Bytes& b) { PutU32(b, 16, 48); }},
        {"directory offset past the end", [](Bytes& b) { PutU32(b, 16, 0xFFFFFFF8u); }},
        {"total size one smaller", [](Bytes& b) { PutU64(b, 8, GetU64(b, 8) - 1); }},
        {"total size one larger", [](Bytes& b) { PutU64(b, 8, GetU64(b, 8) + 1); }},
        {"file one byte longer", [](Bytes& b) { b.push_back(0); }},
        {"file one byte shorter", [](Bytes& b) { b.pop_back(); }},
        {"directory size not 24 + 32 N", [](Bytes& b) { PutU32(b, 40, 24 + 32 * 4); }},
        {"entry count raised", [](Bytes& b) { PutU32(b, 44, 4); }},
        {"entry count and directory size raised together",
            [](Bytes& b) {
                // Count and size fit each other at four entries, yet the directory would end at 40
                // + 152 = 192 while the data offset still says 160.
                PutU32(b, 40, 24 + 32 * 4);
                PutU32(b, 44, 4);
            }},
        {"huge entry count", [](Bytes& b) { PutU32(b, 44, 0xFFFFFFFFu); }},
        {"data offset moved", [](Bytes& b) { PutU32(b, 20, 168); }},
        {"data offset past the end of a cut file",
            [](Bytes& b) {
                // The total size is set to the new length, so that comparison holds and the data
                // offset of 160 is what lies outside the file.
                b.resize(100);
                PutU64(b, 8, 100);
            }},
        {"entry offset past the data area", [&](Bytes& b) { PutU64(b, entryField(0, 2), dataSize + 8); }},
        {"entry runs one byte past the end", [&](Bytes& b) { PutU64(b, entryField(2, 2), dataSize - 37 + 1); }},
        {"entry offset plus length overflows", [&](Bytes& b) { PutU64(b, entryField(0, 2), 0xFFFFFFFFFFFFFFF8ull); }},
        {"entry size larger than the file", [&](Bytes& b) { PutU64(b, entryField(0, 0), 0x100000000ull); }},
        {"stored size larger than the data area", [&](Bytes& b) { PutU64(b, entryField(2, 1), dataSize + 1); }},
        {"compressed flag cleared: the full size must be stored", [](Bytes& b) { PutU32(b, 48, kBlockFileHasSums); }},
        {"empty entry placed past the end", [&](Bytes& b) { PutU64(b, entryField(1, 2), dataSize + 8); }},
        {"only a header",
            [](Bytes& b) {
                b.resize(32);
                PutU64(b, 8, 32);
            }},
        {"shorter than a header", [](Bytes& b) { b.resize(20); }},
        {"empty file", [](Bytes& b) { b.clear(); }},
    };
    const std::string path = dir.File("bad.kvd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new copy of the good bytes, so changes do not add up.
        Bytes bytes = good;
        c.corrupt(bytes);
        EXPECT_FALSE(IsBlockFileLayoutValid(bytes));
        kvtest::WriteFile(path, bytes);
        // The reader held a good file: a refused open leaves it holding nothing.
        CBlockFileReader reader;
        ASSERT_EQ(OpenMappedBlockFile(goodPath, reader), 1);
        EXPECT_EQ(OpenMappedBlockFile(path, reader), 0);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_FALSE(reader.HasView());
        EXPECT_EQ(reader.GetEntryData(0), nullptr);
    }
    CBlockFileReader reader;
    EXPECT_EQ(OpenMappedBlockFile(dir.File("missing.kvd"), reader), 0);
}

// --- the writer's checks ---

TEST_F(BlockDataFileTest, CreateFromImageRefusesABadImageAndMakesNoFile) {
    Bytes image;
    ASSERT_EQ(CreateBlockFileImage(image, 1, 0), 1);
    // Each change is made to an image of one entry and no user bytes, whose data offset is 32 + 24
    // + 32 = 88. A total size of 87 is therefore the nearest one too small.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        bool emptyPath;
    } cases[] = {
        {"no path", [](Bytes&) {}, true},
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }, false},
        {"total size below the data offset", [](Bytes& b) { PutU64(b, 8, 87); }, false},
        {"image shorter than its data offset", [](Bytes& b) { b.resize(80); }, false},
        {"image shorter than a header", [](Bytes& b) { b.resize(31); }, false},
    };
    const std::string path = dir.File("refused.kvd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = image;
        c.change(bad);
        CBlockFileWriter writer;
        EXPECT_EQ(writer.CreateFromImage(bad, c.emptyPath ? std::string() : path), 0);
        EXPECT_FALSE(writer.IsOpen());
        // The cases share one path, so a file left by one of them would fail the later ones too.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(BlockDataFileTest, CloseReportsAFileTheReaderWouldRefuse) {
    Bytes image;
    ASSERT_EQ(CreateBlockFileImage(image, 1, 0), 1);
    // The file is created with 152 bytes: 88 up to the data area and 64 of room for the entry.
    PutU64(image, 8, 88 + 64); // 64 bytes of data room
    const std::string path = dir.File("w.kvd");

    {
        CBlockFileWriter writer;
        EXPECT_EQ(writer.Close(), 0); // nothing open
        EXPECT_EQ(writer.Finish(), 0);
        EXPECT_EQ(writer.GetEntryData(0), nullptr);
    }
    {
        // The header claims more than the file holds.
        CBlockFileWriter writer;
        ASSERT_EQ(writer.CreateFromImage(image, path), 1);
        // The setter accepts 153 although the file has 152 bytes. The mismatch only comes out in
        // Finish and Close, so their results must not be ignored.
        ASSERT_EQ(writer.SetTotalSize(88 + 65), 1);
        EXPECT_EQ(writer.Finish(), 0);
        EXPECT_EQ(writer.Close(), 0);
        EXPECT_FALSE(writer.IsOpen());
    }
    {
        // An entry reaching past the used size.
        CBlockFileWriter writer;
        ASSERT_EQ(writer.CreateFromImage(image, path), 1);
        ASSERT_EQ(writer.SetEntrySize(0, 16), 1);
        ASSERT_EQ(writer.SetEntryOffset(0, 8), 1);
        // The entry covers data bytes 8 to 23, but only 16 are declared as used. Each setter
        // succeeds by itself, as the values are judged together later.
        ASSERT_EQ(writer.SetTotalSize(88 + 16), 1);
        EXPECT_EQ(writer.Finish(), 0);
        EXPECT_EQ(writer.Close(), 0);
        // The file is cut to its total size even though Close reports failure, so a file of the
        // right length on disk is no sign of success.
        EXPECT_EQ(fs::file_size(path), 88 + 16u);
    }
    {
        // The same entry inside the used size is fine.
        CBlockFileWriter writer;
        ASSERT_EQ(writer.CreateFromImage(image, path), 1);
        std::uint8_t* data = writer.GetEntryData(0);
        ASSERT_EQ(data, writer.GetView() + 88);
        ASSERT_EQ(writer.SetEntrySize(0, 16), 1);
        ASSERT_EQ(writer.SetEntryOffset(0, 8), 1);
        // The pointer is fetched again because it follows the entry's offset: the earlier one
        // still shows the start of the data area, 8 bytes before the entry. Sixteen bytes of value
        // 2 give the sum of 32 checked below.
        std::memset(writer.GetEntryData(0), 2, 16);
        ASSERT_EQ(writer.SetTotalSize(88 + 24), 1);
        EXPECT_EQ(writer.Finish(), 1);
        EXPECT_EQ(writer.Close(), 1);
        CBlockFileReader reader;
        ASSERT_EQ(OpenMappedBlockFile(path, reader), 1);
        BlockFileEntry e;
        ASSERT_EQ(reader.GetEntry(0, e), 1);
        EXPECT_EQ(e.sum, 32u);
        EXPECT_EQ(reader.VerifyEntrySums(), 1);
    }
}

TEST_F(BlockDataFileTest, TruncateCutsAndKeepsTheFileOpen) {
    Bytes image;
    ASSERT_EQ(CreateBlockFileImage(image, 0, 0), 1);
    // Room for 4096 data bytes that are not used, so cutting to 56 bytes makes a visible
    // difference.
    PutU64(image, 8, 56 + 4096);
    const std::string path = dir.File("t.kvd");
    CBlockFileWriter writer;
    ASSERT_EQ(writer.CreateFromImage(image, path), 1);
    ASSERT_EQ(writer.SetTotalSize(56), 1);
    EXPECT_EQ(writer.Truncate(), 1);
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(fs::file_size(path), 56u);
    // Nothing is left to cut at this point, and Close must still succeed and keep the length.
    EXPECT_EQ(writer.Close(), 1);
    EXPECT_EQ(fs::file_size(path), 56u);
}

TEST_F(BlockDataFileTest, WriterFailsCleanlyWhenTheDiskHasNoRoom) {
    const std::string path = dir.File("full.kvd");
    // The callback returns a number in place of using assertions: 1 to 5 tell which step went
    // wrong, and 0 means that creation was refused and the writer stayed closed.
    const int code = kvtest::RunWithFileSizeLimit(64 * 1024, [&] {
        BlockFileImage image;
        if (!CreateBlockFileImage(image, 1, 0)) return 1;
        BlockFileHeader header;
        if (!ReadBlockFileHeader(image, header)) return 2;
        // 16 MiB against a limit of 64 KiB, so the file cannot be brought to its size.
        header.totalSize = 16 << 20;
        if (!WriteBlockFileHeader(image, header)) return 3;
        CBlockFileWriter writer;
        if (writer.CreateFromImage(image, path) != 0) return 4;
        if (writer.IsOpen()) return 5;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The refused creation must not leave a partly made file behind.
    EXPECT_FALSE(fs::exists(path));
}

// --- sharing a reader ---

TEST_F(BlockDataFileTest, CopiedReadersShareTheFileWithViewsOfTheirOwn) {
    const std::string path = dir.File("copy.kvd");
    ASSERT_EQ(WriteBlockFile(path, ThreeEntries(), ThreeEntriesOptions()), 1);
    // Held by pointer so that it can be destroyed in the middle of the test while the copy lives
    // on.
    auto original = std::make_unique<CBlockFileReader>();
    ASSERT_EQ(OpenMappedBlockFile(path, *original), 1);
    CBlockFileReader copy(*original);
    ASSERT_TRUE(copy.HasView());
    EXPECT_NE(copy.GetView(), original->GetView());
    // Destroyed before the copy is used: if the copy depended on the original's view or handle,
    // the reads below would fail.
    original.reset();
    EXPECT_EQ(copy.VerifyTotal(), 1);
    EXPECT_EQ(copy.VerifyEntrySums(), 1);
    std::uint64_t size = 0;
    const std::uint8_t* data = copy.GetEntryData(0, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), Pattern(1000, 1));
}

} // namespace
