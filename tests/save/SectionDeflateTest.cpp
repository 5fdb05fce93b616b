// A section compressed in chunks on the work pool is one ordinary zlib
// stream: plain zlib reads it back to the bytes the single-call compression
// of the serial save gave, whatever the number of workers; and the save and
// load that run their sections side by side keep the file and its refusals.
#include "SaveLoadTestSupport.h"
#include "save/SectionDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include "support/ThreadedSuites.h"

KV_THREADED_SUITE(SaveOnWorkPool);
KV_THREADED_SUITE(SectionDeflate);
KV_THREADED_SUITE(SectionDeflateSideBySide);

namespace kvtest {
namespace {

constexpr std::size_t kChunk = CSectionDeflate::kChunkSize;

enum class Fill { Zeros, Pattern, Noise };

// A 20 KiB block of noise repeated: the repeats lie inside the 32 KiB
// window, so a chunk that is not primed with the bytes before it pays for
// the whole block again.
constexpr std::size_t kPatternBlock = 20 * 1024;

Bytes Filled(Fill fill, std::size_t size) {
    Bytes out(size, 0);
    std::mt19937 random(7);
    if (fill == Fill::Noise)
        for (std::uint8_t& b : out) b = std::uint8_t(random());
    if (fill == Fill::Pattern) {
        Bytes block(kPatternBlock);
        for (std::uint8_t& b : block) b = std::uint8_t(random());
        for (std::size_t i = 0; i < size; ++i) out[i] = block[i % block.size()];
    }
    return out;
}

Bytes Compress2(const Bytes& bytes) {
    uLongf length = compressBound(bytes.size());
    Bytes out(length);
    EXPECT_EQ(compress2(out.data(), &length, bytes.data(), bytes.size(), 9), Z_OK);
    out.resize(length);
    return out;
}

// What plain zlib makes of a stream for `size` bytes; empty when it refuses
// it or the stream does not decompress to exactly that many bytes.
Bytes PlainInflate(const Bytes& stream, std::size_t size) {
    Bytes out(size + 1);
    uLongf length = out.size();
    uLong consumed = stream.size();
    if (uncompress2(out.data(), &length, stream.data(), &consumed) != Z_OK || consumed != stream.size() ||
        length != size)
        return {};
    out.resize(length);
    return out;
}

struct DeflateCase {
    const char* name;
    Fill fill;
    std::size_t size;
};

const DeflateCase kDeflateCases[] = {
    {"OneByte", Fill::Noise, 1},
    {"ZerosJustUnderAChunk", Fill::Zeros, kChunk - 1},
    {"PatternOneChunk", Fill::Pattern, kChunk},
    {"PatternOneByteIntoTheSecondChunk", Fill::Pattern, kChunk + 1},
    {"PatternManyChunks", Fill::Pattern, 5 * kChunk + 12'345},
    {"ZerosManyChunks", Fill::Zeros, 4 * kChunk + 3},
    {"NoiseManyChunks", Fill::Noise, 3 * kChunk + 77},
};

class SectionDeflate : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(SectionDeflate, PlainZlibReadsTheSerialSavesBytes) {
    const Bytes bytes = Filled(GetParam().fill, GetParam().size);
    const Bytes serial = Compress2(bytes);
    Bytes stream;
    ASSERT_EQ(DeflateSection(bytes, stream), Z_OK);
    const Bytes read = PlainInflate(stream, bytes.size());
    ASSERT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == PlainInflate(serial, bytes.size()));
    if (bytes.size() <= kChunk) {
        // One chunk is the single-call stream itself.
        EXPECT_TRUE(stream == serial);
    } else {
        // Each chunk primed with the window before it compresses like the
        // single stream, but for its flush marker.
        const std::size_t chunks = (bytes.size() + kChunk - 1) / kChunk;
        EXPECT_LE(stream.size(), serial.size() + 64 * chunks);
    }
}

TEST_P(SectionDeflate, TheStreamIsTheSameWithWorkers) {
    const Bytes bytes = Filled(GetParam().fill, GetParam().size);
    Bytes onCaller, onWorkers;
    ASSERT_EQ(DeflateSection(bytes, onCaller), Z_OK);
    CDeflateShelf shelf;
    os::WorkPool pool(3);
    CSectionDeflate deflate;
    deflate.Start(bytes, pool, shelf);
    ASSERT_EQ(deflate.Finish(onWorkers), Z_OK);
    EXPECT_TRUE(onWorkers == onCaller);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SectionDeflate, ::testing::ValuesIn(kDeflateCases),
    [](const ::testing::TestParamInfo<DeflateCase>& info) { return std::string(info.param.name); });

// Several sections in flight on one pool and one shelf each get their own
// stream.
TEST(SectionDeflateSideBySide, SectionsOnOnePoolKeepTheirOwnStreams) {
    const std::array<Bytes, 3> sections = {
        Filled(Fill::Pattern, 3 * kChunk + 5), Filled(Fill::Noise, 2 * kChunk), Filled(Fill::Zeros, kChunk / 2)};
    CDeflateShelf shelf;
    os::WorkPool pool(4);
    std::array<CSectionDeflate, 3> deflates;
    for (std::size_t i = 0; i < sections.size(); ++i) deflates[i].Start(sections[i], pool, shelf);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Bytes stream;
        ASSERT_EQ(deflates[i].Finish(stream), Z_OK);
        EXPECT_TRUE(PlainInflate(stream, sections[i].size()) == sections[i]) << i;
    }
}

class SaveOnWorkPool : public SaveWorld {};

// Every section the file holds compressed is a stream plain zlib inflates
// to the bytes its owner writes, the sections of many chunks among them.
TEST_F(SaveOnWorkPool, PlainZlibReadsEverySavedSection) {
    ShapeGame(3);
    const GameSnapshot owners = SnapshotGame();
    const Bytes file = ReadFileBytes(Save("pool.kvd"));
    const std::vector<RawEntry> entries = EntriesOf(file);
    ASSERT_EQ(entries.size(), std::size_t(kSaveSectionCount));
    int manyChunks = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        ASSERT_EQ(e.size, owners[i].size()) << i;
        if (e.storedSize == 0) {
            EXPECT_TRUE(e.stored == owners[i]) << i;
            continue;
        }
        EXPECT_TRUE(PlainInflate(e.stored, owners[i].size()) == owners[i]) << i;
        if (e.size > kChunk) ++manyChunks;
    }
    EXPECT_GE(manyChunks, 1);
}

// The same game gives the same file, and the load that inflates its
// sections side by side gives the game back.
TEST_F(SaveOnWorkPool, SavesAreEqualAndReadBack) {
    ShapeGame(11);
    const GameSnapshot saved = SnapshotGame();
    const std::string path = Save("a.kvd");
    EXPECT_TRUE(ReadFileBytes(path) == ReadFileBytes(Save("b.kvd")));
    ShapeGame(12);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
}

// With sections inflated side by side, a refusal is still the one of the
// first entry that fails: a damaged stream in section 10 comes before a
// later entry larger than its section may be.
TEST_F(SaveOnWorkPool, TheFirstFailingEntryGivesTheMessage) {
    ShapeGame(5);
    const Bytes saved = ReadFileBytes(Save("damaged.kvd"));
    std::vector<RawEntry> entries = EntriesOf(saved);
    ASSERT_NE(entries[10].storedSize, 0u);
    entries[10].stored[entries[10].stored.size() / 2] ^= 0x40;
    entries[23].size = GetSectionMaxSize(23) + 1;
    const std::string path = tmp_.File("damaged2.kvd");
    ASSERT_TRUE(WriteFile(path, ComposeFile(saved, entries)));
    const GameSnapshot before = SnapshotGame();
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 0);
    EXPECT_EQ(HeldMessage(), ExpectedMessage(22, {path}));
    EXPECT_TRUE(SnapshotGame() == before);
}

} // namespace
} // namespace kvtest
