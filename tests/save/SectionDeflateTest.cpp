// A section's stream is one ordinary zlib stream: plain zlib reads it back to
// the section's bytes, and the section inflater reads both its own streams
// and those zlib writes (the saves of earlier versions), and nothing else;
// the save keeps the file and its refusals.
#include "SaveLoadTestSupport.h"
#include "save/SectionDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <random>
#include <utility>

namespace kvtest {
namespace {

// A size that is no multiple of any block or buffer size in sight.
constexpr std::size_t kLargeSection = 5 * 256 * 1024 + 12'345;

enum class Fill { Zeros, Pattern, Noise };

// A 20 KiB block of noise repeated: the repeats lie inside the 32 KiB
// window, so a compressor that finds them shrinks the bytes well.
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

Bytes ZlibCompressed(const Bytes& bytes, int level) {
    uLongf length = compressBound(bytes.size());
    Bytes out(length);
    EXPECT_EQ(compress2(out.data(), &length, bytes.data(), bytes.size(), level), Z_OK);
    out.resize(length);
    return out;
}

// A level-9 stream written in pieces, each ended with a full flush (an
// empty stored block that starts the next piece on a byte boundary), as
// earlier saves wrote their larger sections.
constexpr std::size_t kFlushedPiece = 256 * 1024;
Bytes ZlibCompressedInFlushedPieces(const Bytes& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    Bytes out(compressBound(bytes.size()) + 16 * (bytes.size() / kFlushedPiece + 1));
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    std::size_t at = 0;
    do {
        const std::size_t piece = std::min(kFlushedPiece, bytes.size() - at);
        stream.next_in = const_cast<Bytef*>(bytes.data() + at);
        stream.avail_in = uInt(piece);
        at += piece;
        const bool last = at == bytes.size();
        EXPECT_EQ(deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK);
    } while (at < bytes.size());
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes Deflated(const Bytes& bytes) {
    CSectionDeflater deflater;
    std::span<const std::uint8_t> stream;
    EXPECT_EQ(deflater.Deflate(bytes, stream), Z_OK);
    return Bytes(stream.begin(), stream.end());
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
    {"ZerosSmall", Fill::Zeros, 1000},
    {"PatternLarge", Fill::Pattern, kLargeSection},
    {"ZerosLarge", Fill::Zeros, kLargeSection},
    {"NoiseLarge", Fill::Noise, kLargeSection},
};

class SectionDeflate : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(SectionDeflate, PlainZlibAndTheInflaterReadTheStreamBack) {
    const Bytes bytes = Filled(GetParam().fill, GetParam().size);
    const Bytes stream = Deflated(bytes);
    EXPECT_TRUE(PlainInflate(stream, bytes.size()) == bytes);
    CSectionInflater inflater;
    Bytes out(bytes.size(), 0xEE);
    ASSERT_EQ(inflater.Inflate(stream, out), Z_OK);
    EXPECT_TRUE(out == bytes);
}

// The streams zlib writes, at its fastest and strongest levels and in
// flushed pieces, are what earlier saves hold.
TEST_P(SectionDeflate, TheInflaterReadsZlibsStreams) {
    const Bytes bytes = Filled(GetParam().fill, GetParam().size);
    const std::pair<const char*, Bytes> streams[] = {{"level 1", ZlibCompressed(bytes, 1)},
        {"level 9", ZlibCompressed(bytes, 9)}, {"flushed pieces", ZlibCompressedInFlushedPieces(bytes)}};
    CSectionInflater inflater;
    for (const auto& [name, stream] : streams) {
        Bytes out(bytes.size(), 0xEE);
        ASSERT_EQ(inflater.Inflate(stream, out), Z_OK) << name;
        EXPECT_TRUE(out == bytes) << name;
    }
}

// One deflater compresses every section of a save: what it compressed
// before leaves no trace in the next stream.
TEST_P(SectionDeflate, AReusedDeflaterGivesTheStreamOfAFreshOne) {
    const Bytes bytes = Filled(GetParam().fill, GetParam().size);
    CSectionDeflater reused;
    std::span<const std::uint8_t> stream;
    ASSERT_EQ(reused.Deflate(Filled(Fill::Noise, kLargeSection), stream), Z_OK);
    ASSERT_EQ(reused.Deflate(bytes, stream), Z_OK);
    EXPECT_TRUE(Bytes(stream.begin(), stream.end()) == Deflated(bytes));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SectionDeflate, ::testing::ValuesIn(kDeflateCases),
    [](const ::testing::TestParamInfo<DeflateCase>& info) { return std::string(info.param.name); });

// What the inflater refuses: anything but a whole intact stream of exactly
// the section's bytes.
struct DamageCase {
    const char* name;
    // The stream and the room for its bytes, changed in place.
    void (*damage)(Bytes& stream, std::size_t& size);
};

const DamageCase kDamageCases[] = {
    {"AByteOfTheDataTurned", [](Bytes& s, std::size_t&) { s[s.size() / 2] ^= 0x40; }},
    {"TheCheckValueTurned", [](Bytes& s, std::size_t&) { s.back() ^= 0x01; }},
    {"TheHeaderTurned", [](Bytes& s, std::size_t&) { s[1] ^= 0x01; }},
    {"CutShort", [](Bytes& s, std::size_t&) { s.resize(s.size() / 2); }},
    {"WithoutItsCheckValue", [](Bytes& s, std::size_t&) { s.resize(s.size() - 4); }},
    {"AByteBehindTheStream", [](Bytes& s, std::size_t&) { s.push_back(0); }},
    {"RoomOneByteShort", [](Bytes&, std::size_t& size) { --size; }},
    {"RoomOneByteLong", [](Bytes&, std::size_t& size) { ++size; }},
    {"Empty", [](Bytes& s, std::size_t&) { s.clear(); }},
};

class SectionInflateRefuses : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SectionInflateRefuses, ADamagedStream) {
    const Bytes bytes = Filled(Fill::Pattern, kLargeSection);
    for (const Bytes& written : {Deflated(bytes), ZlibCompressed(bytes, 9)}) {
        Bytes stream = written;
        std::size_t size = bytes.size();
        GetParam().damage(stream, size);
        Bytes out(size);
        CSectionInflater inflater;
        EXPECT_EQ(inflater.Inflate(stream, out), Z_DATA_ERROR);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, SectionInflateRefuses, ::testing::ValuesIn(kDamageCases),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A refused stream leaves the inflater fit for the next.
TEST(SectionInflate, ARefusalLeavesTheInflaterUsable) {
    const Bytes bytes = Filled(Fill::Pattern, kLargeSection);
    Bytes damaged = Deflated(bytes);
    damaged[damaged.size() / 3] ^= 0x10;
    CSectionInflater inflater;
    Bytes out(bytes.size());
    ASSERT_EQ(inflater.Inflate(damaged, out), Z_DATA_ERROR);
    ASSERT_EQ(inflater.Inflate(Deflated(bytes), out), Z_OK);
    EXPECT_TRUE(out == bytes);
}

class SavedSections : public SaveWorld {};

// Every section the file holds compressed is a stream plain zlib inflates
// to the bytes its owner writes.
TEST_F(SavedSections, PlainZlibReadsEverySavedSection) {
    ShapeGame(3);
    const GameSnapshot owners = SnapshotGame();
    const Bytes file = ReadFileBytes(Save("sections.kvd"));
    const std::vector<RawEntry> entries = EntriesOf(file);
    ASSERT_EQ(entries.size(), std::size_t(kSaveSectionCount));
    int compressed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        ASSERT_EQ(e.size, owners[i].size()) << i;
        if (e.storedSize == 0) {
            EXPECT_TRUE(e.stored == owners[i]) << i;
            continue;
        }
        EXPECT_TRUE(PlainInflate(e.stored, owners[i].size()) == owners[i]) << i;
        ++compressed;
    }
    EXPECT_GE(compressed, 1);
}

// The same game gives the same file, and the load gives the game back.
TEST_F(SavedSections, SavesAreEqualAndReadBack) {
    ShapeGame(11);
    const GameSnapshot saved = SnapshotGame();
    const std::string path = Save("a.kvd");
    EXPECT_TRUE(ReadFileBytes(path) == ReadFileBytes(Save("b.kvd")));
    ShapeGame(12);
    ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << HeldMessage();
    EXPECT_TRUE(SnapshotGame() == saved);
}

// A file whose every section zlib compressed, as the saves of earlier
// versions are, gives the same game as the file this version writes.
TEST_F(SavedSections, AFileCompressedByZlibReadsBack) {
    ShapeGame(13);
    const GameSnapshot saved = SnapshotGame();
    const Bytes file = ReadFileBytes(Save("new.kvd"));
    for (const int level : {1, 9}) {
        std::vector<RawEntry> entries = EntriesOf(file);
        int recompressed = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            RawEntry& e = entries[i];
            if (e.storedSize == 0) continue;
            e.stored = ZlibCompressed(saved[i], level);
            e.storedSize = e.stored.size();
            ++recompressed;
        }
        ASSERT_GE(recompressed, 1);
        const std::string path = tmp_.File("zlib" + std::to_string(level) + ".kvd");
        ASSERT_TRUE(WriteFile(path, ComposeFile(file, entries)));
        ShapeGame(14);
        ASSERT_EQ(saveLoad_->ReadFile(path, 1), 1) << level << ": " << HeldMessage();
        EXPECT_TRUE(SnapshotGame() == saved) << level;
    }
}

// A refusal is the one of the first entry that fails: a damaged stream in
// section 10 comes before a later entry larger than its section may be.
TEST_F(SavedSections, TheFirstFailingEntryGivesTheMessage) {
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
