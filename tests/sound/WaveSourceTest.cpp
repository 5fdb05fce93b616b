// Wave sources: the chunk walk over WAVE images and files, the format copy,
// reads and positions at the end of the data, and readers made by Clone.
#include <gtest/gtest.h>

#include "sound/MappedWaveSource.h"
#include "sound/RiffWaveSource.h"
#include "sound/WaveSource.h"
#include "support/TempFolder.h"
#include "WaveImage.h"

#include <functional>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

using kvtest::CountingBytes;
using kvtest::FormatBody;
using kvtest::WaveFields;
using kvtest::WaveImage;

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

struct WalkCase {
    const char* name;
    std::vector<std::uint8_t> image;
    audio::Result bank;       // CBankWaveSource::Open over the bytes
    audio::Result file;       // CRiffWaveSource::Open over the same bytes as a file
    std::uint32_t size;       // the data size when both open
    std::uint8_t firstSample; // the first data byte when they open
};

std::vector<WalkCase> WalkCases() {
    WaveFields mono;
    WaveFields noChannels;
    noChannels.channels = 0;
    WaveFields noRate;
    noRate.rate = 0;
    const auto samples = CountingBytes(40);
    const auto plain = kvtest::SimpleWave(samples);
    return {
        {"plain", plain, audio::kOk, audio::kOk, 40, 0},
        // A 3-byte chunk is followed by its pad byte; the walk steps over both.
        {"odd LIST before data", WaveImage().Format(mono).Chunk("LIST", {'a', 'b', 'c'}).Data(CountingBytes(6)).Bytes(),
            audio::kOk, audio::kOk, 6, 0},
        {"LIST before fmt", WaveImage().Chunk("LIST", {9}).Format(mono).Data({7, 8}).Bytes(), audio::kOk, audio::kOk, 2,
            7},
        // The image walk needs the format first; the file reader looks for
        // each chunk from the start of the form.
        {"data before fmt", WaveImage().Data({5, 6}).Format(mono).Bytes(), audio::kErrInvalidArg, audio::kOk, 2, 5},
        // A recording cut short keeps what is there.
        {"data cut short", Cut(plain, plain.size() - 15), audio::kOk, audio::kOk, 25, 0},
        {"data length past the end", WaveImage().Format(mono).Chunk("data", {1, 2, 3, 4}, 0x7FFFFFFF).Bytes(),
            audio::kOk, audio::kOk, 4, 1},
        {"data header cut", Cut(plain, 12 + 24 + 5), audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"no data chunk", WaveImage().Format(mono).Bytes(), audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        // A chunk that claims to run past the image ends the walk.
        {"huge chunk before data", WaveImage().Format(mono).Chunk("LIST", {1, 2}, 0xFFFFFFF0).Data({1}).Bytes(),
            audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"no fmt chunk", WaveImage().Data({1, 2}).Bytes(), audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"fmt of 14 bytes", WaveImage().Chunk("fmt ", Cut(FormatBody(mono), 14)).Data({1, 2}).Bytes(),
            audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"fmt cut by the end of the image", Cut(plain, 12 + 8 + 10), audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"no channels", kvtest::SimpleWave(samples, noChannels), audio::kErrInvalidArg, audio::kErrInvalidArg, 0, 0},
        {"no sample rate", kvtest::SimpleWave(samples, noRate), audio::kErrInvalidArg, audio::kErrInvalidArg, 0, 0},
        {"no block alignment", WaveImage().Chunk("fmt ", FormatBody(mono, 0)).Data({1, 2}).Bytes(),
            audio::kErrInvalidArg, audio::kErrInvalidArg, 0, 0},
        {"not RIFF",
            [&] {
                auto b = plain;
                b[0] = 'X';
                return b;
            }(),
            audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"not WAVE",
            [&] {
                auto b = plain;
                b[8] = 'A';
                return b;
            }(),
            audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"header only", Cut(plain, 12), audio::kErrInvalidArg, audio::kErrFail, 0, 0},
        {"empty data", kvtest::SimpleWave({}), audio::kOk, audio::kOk, 0, 0},
    };
}

TEST(WaveChunkWalk, ImagesAndFilesOpenOrAreRefused) {
    kvtest::TempFolder folder("wave");
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.name);
        CBankWaveSource bank;
        EXPECT_EQ(bank.Open(c.image.data(), static_cast<std::uint32_t>(c.image.size())), c.bank);
        const std::string path = folder.File("case.wav");
        ASSERT_TRUE(kvtest::WriteFile(path, c.image));
        CRiffWaveSource file;
        EXPECT_EQ(file.Open(path), c.file);
        // A music file read from disk opens as its image would.
        CMappedWaveSource music;
        EXPECT_EQ(music.Open(path), c.bank);

        for (CWaveSource* source :
            {static_cast<CWaveSource*>(&bank), static_cast<CWaveSource*>(&file), static_cast<CWaveSource*>(&music)}) {
            const bool opened = source == &file ? audio::Succeeded(c.file) : audio::Succeeded(c.bank);
            if (!opened) {
                EXPECT_EQ(source->IsOpen(), audio::kErrNotInitialized);
                continue;
            }
            std::uint32_t size = 0;
            ASSERT_EQ(source->GetSize(size), audio::kOk);
            EXPECT_EQ(size, c.size);
            std::uint8_t first = 0xEE;
            std::uint32_t read = 99;
            EXPECT_EQ(source->Read(&first, 1, &read), c.size <= 1 ? audio::kFalse : audio::kOk);
            EXPECT_EQ(read, c.size ? 1u : 0u);
            if (c.size) {
                EXPECT_EQ(first, c.firstSample);
            }
        }
    }
}

TEST(WaveChunkWalk, AFailedOpenClosesTheSource) {
    const auto good = kvtest::SimpleWave(CountingBytes(8));
    const auto bad = WaveImage().Data({1}).Bytes();
    CBankWaveSource bank;
    ASSERT_EQ(bank.Open(good.data(), static_cast<std::uint32_t>(good.size())), audio::kOk);
    EXPECT_EQ(bank.Open(bad.data(), static_cast<std::uint32_t>(bad.size())), audio::kErrInvalidArg);
    EXPECT_EQ(bank.IsOpen(), audio::kErrNotInitialized);
    EXPECT_EQ(bank.Open(nullptr, 100), audio::kErrInvalidArg);
    EXPECT_EQ(bank.Close(), audio::kFalse);
}

// --- the format copy ---

struct FormatCase {
    const char* name;
    std::vector<std::uint8_t> fmtBody;
    std::uint16_t tag;
    std::vector<std::uint8_t> extra;
};

TEST(WaveFormatCopy, ExtraBytesComeOnlyFromTheFormatBody) {
    WaveFields pcm;
    WaveFields adpcm;
    adpcm.tag = 2;
    auto withExtra = [](std::vector<std::uint8_t> body, std::vector<std::uint8_t> tail) {
        body.insert(body.end(), tail.begin(), tail.end());
        return body;
    };
    const FormatCase cases[] = {
        // The 16-byte PCM body is followed by "data": its "da" is no count.
        {"16-byte PCM", FormatBody(pcm), 1, {}},
        {"18-byte PCM with a count", withExtra(FormatBody(pcm), {4, 0}), 1, {}},
        {"non-PCM with its extra bytes", withExtra(FormatBody(adpcm), {4, 0, 0xA1, 0xA2, 0xA3, 0xA4}), 2,
            {0xA1, 0xA2, 0xA3, 0xA4}},
        {"non-PCM claiming more than it holds", withExtra(FormatBody(adpcm), {0x20, 0, 0xB1, 0xB2}), 2, {0xB1, 0xB2}},
        {"non-PCM of 16 bytes", FormatBody(adpcm), 2, {}},
    };
    kvtest::TempFolder folder("wavefmt");
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = WaveImage().Chunk("fmt ", c.fmtBody).Data(CountingBytes(4)).Bytes();
        CBankWaveSource bank;
        ASSERT_EQ(bank.Open(image.data(), static_cast<std::uint32_t>(image.size())), audio::kOk);
        const std::string path = folder.File("f.wav");
        ASSERT_TRUE(kvtest::WriteFile(path, image));
        CRiffWaveSource file;
        ASSERT_EQ(file.Open(path), audio::kOk);
        for (CWaveSource* source : {static_cast<CWaveSource*>(&bank), static_cast<CWaveSource*>(&file)}) {
            WaveFormatCopy copy;
            copy.extra = {9, 9, 9};
            ASSERT_EQ(source->GetFormat(copy), audio::kOk);
            EXPECT_EQ(copy.format.formatTag, c.tag);
            EXPECT_EQ(copy.format.extraSize, c.extra.size());
            EXPECT_EQ(copy.extra, c.extra);
            EXPECT_EQ(copy.format.samplesPerSec, 22'050u);
        }
    }
}

TEST(WaveFormatCopy, FieldQueriesReadTheFormat) {
    WaveFields stereo;
    stereo.channels = 2;
    stereo.rate = 44'100;
    stereo.bits = 16;
    const auto image = kvtest::SimpleWave(CountingBytes(16), stereo);
    CBankWaveSource source;
    ASSERT_EQ(source.Open(image.data(), static_cast<std::uint32_t>(image.size())), audio::kOk);
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0, bytesPerSec = 0;
    EXPECT_EQ(source.GetFormatTag(tag), audio::kOk);
    EXPECT_EQ(source.GetChannels(channels), audio::kOk);
    EXPECT_EQ(source.GetSampleRate(rate), audio::kOk);
    EXPECT_EQ(source.GetAvgBytesPerSec(bytesPerSec), audio::kOk);
    EXPECT_EQ(source.GetBlockAlign(blockAlign), audio::kOk);
    EXPECT_EQ(source.GetBitsPerSample(bits), audio::kOk);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44'100u);
    EXPECT_EQ(bytesPerSec, 176'400u);
    EXPECT_EQ(blockAlign, 4);
    EXPECT_EQ(bits, 16);
}

// --- reads and positions, the same for every readable source ---

class WaveReadTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        image_ = kvtest::SimpleWave(CountingBytes(10));
        path_ = folder_.File("read.wav");
        ASSERT_TRUE(kvtest::WriteFile(path_, image_));
        const std::string kind = GetParam();
        if (kind == "bank") {
            auto s = std::make_unique<CBankWaveSource>();
            ASSERT_EQ(s->Open(image_.data(), static_cast<std::uint32_t>(image_.size())), audio::kOk);
            source_ = std::move(s);
        } else if (kind == "mapped") {
            auto s = std::make_unique<CMappedWaveSource>();
            ASSERT_EQ(s->Open(path_), audio::kOk);
            source_ = std::move(s);
        } else {
            auto s = std::make_unique<CNamedRiffWaveSource>();
            ASSERT_EQ(s->Open(path_), audio::kOk);
            source_ = std::move(s);
        }
    }

    kvtest::TempFolder folder_{"waveread"};
    std::vector<std::uint8_t> image_;
    std::string path_;
    std::unique_ptr<CWaveSource> source_;
};

TEST_P(WaveReadTest, AReadAtTheEndReturnsWhatRemains) {
    ASSERT_EQ(source_->SetPosition(7), audio::kOk);
    std::uint8_t out[8] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(source_->Read(out, 8, &read), audio::kFalse);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(source_->Read(out, 8, &read), audio::kFalse);
    EXPECT_EQ(read, 0u);
    std::uint32_t position = 0;
    EXPECT_EQ(source_->GetPosition(position), audio::kOk);
    EXPECT_EQ(position, 10u);
}

TEST_P(WaveReadTest, AReadThatEndsBeforeTheEndIsOk) {
    std::uint8_t out[4] = {};
    EXPECT_EQ(source_->Read(out, 4, nullptr), audio::kOk);
    EXPECT_EQ(out[3], 3);
}

TEST_P(WaveReadTest, PositionsMustLieInsideTheData) {
    EXPECT_EQ(source_->SetPosition(10), audio::kErrInvalidArg);
    EXPECT_EQ(source_->SetPosition(0xFFFFFFFF), audio::kErrInvalidArg);
    EXPECT_EQ(source_->SetPosition(9), audio::kOk);
    std::uint8_t last = 0;
    EXPECT_EQ(source_->Read(&last, 1, nullptr), audio::kFalse);
    EXPECT_EQ(last, 9);
}

TEST_P(WaveReadTest, AClosedSourceAnswersNotInitialized) {
    EXPECT_EQ(source_->Close(), audio::kOk);
    EXPECT_EQ(source_->Close(), audio::kFalse);
    std::uint8_t b = 0;
    std::uint32_t u32 = 0;
    std::uint16_t u16 = 0;
    WaveFormatCopy format;
    std::unique_ptr<CWaveSource> clone;
    EXPECT_EQ(source_->Read(&b, 1, nullptr), audio::kErrNotInitialized);
    EXPECT_EQ(source_->SetPosition(0), audio::kErrNotInitialized);
    EXPECT_EQ(source_->GetPosition(u32), audio::kErrNotInitialized);
    EXPECT_EQ(source_->GetSize(u32), audio::kErrNotInitialized);
    EXPECT_EQ(source_->GetBlockAlign(u16), audio::kErrNotInitialized);
    EXPECT_EQ(source_->GetFormat(format), audio::kErrNotInitialized);
    EXPECT_EQ(source_->CheckOpen(), audio::kErrNotInitialized);
    EXPECT_EQ(source_->Clone(clone), audio::kErrNotInitialized);
    EXPECT_EQ(clone, nullptr);
}

TEST_P(WaveReadTest, ClonesReadAtTheirOwnPositions) {
    ASSERT_EQ(source_->SetPosition(5), audio::kOk);
    std::unique_ptr<CWaveSource> a, b;
    ASSERT_EQ(source_->Clone(a), audio::kOk);
    ASSERT_EQ(source_->Clone(b), audio::kOk);
    std::uint32_t position = 99;
    EXPECT_EQ(a->GetPosition(position), audio::kOk);
    EXPECT_EQ(position, 0u); // a clone starts at 0, not where its original stands
    ASSERT_EQ(b->SetPosition(8), audio::kOk);
    std::uint8_t fromA = 0, fromB = 0, fromSource = 0;
    ASSERT_TRUE(audio::Succeeded(a->Read(&fromA, 1, nullptr)));
    ASSERT_TRUE(audio::Succeeded(b->Read(&fromB, 1, nullptr)));
    ASSERT_TRUE(audio::Succeeded(source_->Read(&fromSource, 1, nullptr)));
    EXPECT_EQ(fromA, 0);
    EXPECT_EQ(fromB, 8);
    EXPECT_EQ(fromSource, 5);
}

INSTANTIATE_TEST_SUITE_P(Sources, WaveReadTest, ::testing::Values("bank", "mapped", "namedRiff"));

// --- readers of mapped files ---

// The bank's holder of a music file (which only makes readers), or a
// reader of its own; null when the file does not open.
std::unique_ptr<CWaveSource> OpenMusicFile(bool viewless, const std::string& path) {
    if (viewless) {
        auto file = std::make_unique<CMappedWaveFile>();
        if (audio::Failed(file->Open(path))) return nullptr;
        return file;
    }
    auto reader = std::make_unique<CMappedWaveSource>();
    if (audio::Failed(reader->Open(path))) return nullptr;
    return reader;
}

TEST(MappedWaveReaders, AReaderOutlivesTheSourceThatMadeIt) {
    kvtest::TempFolder folder("wavemap");
    const std::string path = folder.File("m.wav");
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::SimpleWave(CountingBytes(12))));
    for (bool viewless : {true, false}) {
        SCOPED_TRACE(viewless ? "CMappedWaveFile" : "CMappedWaveSource");
        std::unique_ptr<CWaveSource> reader;
        {
            const std::unique_ptr<CWaveSource> source = OpenMusicFile(viewless, path);
            ASSERT_NE(source, nullptr);
            ASSERT_EQ(source->Clone(reader), audio::kOk);
        }
        std::uint8_t bytes[12] = {};
        std::uint32_t read = 0;
        EXPECT_EQ(reader->Read(bytes, 12, &read), audio::kFalse);
        EXPECT_EQ(read, 12u);
        EXPECT_EQ(bytes[11], 11);
    }
}

TEST(MappedWaveReaders, AFileCutWhileReadEndsTheDataThere) {
    // Another program shortens a music file while a track streams from it:
    // the read comes back short and the data ends, without a fault.
    kvtest::TempFolder folder("wavemap");
    const std::string path = folder.File("cut.wav");
    const auto image = kvtest::SimpleWave(CountingBytes(4'000));
    const std::size_t header = image.size() - 4'000;
    for (bool viewless : {true, false}) {
        SCOPED_TRACE(viewless ? "CMappedWaveFile" : "CMappedWaveSource");
        ASSERT_TRUE(kvtest::WriteFile(path, image));
        const std::unique_ptr<CWaveSource> source = OpenMusicFile(viewless, path);
        ASSERT_NE(source, nullptr);
        std::unique_ptr<CWaveSource> reader;
        ASSERT_EQ(source->Clone(reader), audio::kOk);
        std::vector<std::uint8_t> out(4'000);
        std::uint32_t read = 0;
        ASSERT_EQ(reader->Read(out.data(), 1'000, &read), audio::kOk);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header + 1'500)), 0);
        EXPECT_EQ(reader->Read(out.data(), 3'000, &read), audio::kFalse);
        EXPECT_EQ(read, 500u);
        EXPECT_EQ(out[0], 1'000 % 251);
        EXPECT_EQ(reader->Read(out.data(), 3'000, &read), audio::kFalse);
        EXPECT_EQ(read, 0u);
        std::uint32_t position = 0;
        EXPECT_EQ(reader->GetPosition(position), audio::kOk);
        EXPECT_EQ(position, 4'000u) << "the end of the data";
    }
}

TEST(MappedWaveReaders, TheViewlessFileOnlyMakesReaders) {
    kvtest::TempFolder folder("wavemap");
    const std::string path = folder.File("m.wav");
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::SimpleWave(CountingBytes(4))));
    CMappedWaveFile file;
    ASSERT_EQ(file.Open(path), audio::kOk);
    std::uint8_t b = 0;
    std::uint32_t size = 0;
    WaveFormatCopy format;
    EXPECT_EQ(file.Read(&b, 1, nullptr), audio::kErrFail);
    EXPECT_EQ(file.GetSize(size), audio::kErrFail);
    EXPECT_EQ(file.GetFormat(format), audio::kErrFail);
    EXPECT_EQ(file.IsOpen(), audio::kOk);
    EXPECT_EQ(file.Close(), audio::kOk);
    std::unique_ptr<CWaveSource> reader;
    EXPECT_EQ(file.Clone(reader), audio::kErrNotInitialized);
    EXPECT_EQ(reader, nullptr);
}

TEST(MappedWaveReaders, FilesThatAreNotWavesAreRefused) {
    kvtest::TempFolder folder("wavemap");
    const std::string notWave = folder.File("n.wav");
    ASSERT_TRUE(kvtest::WriteFile(notWave, "not a wave!!!"));
    const std::string empty = folder.File("e.wav");
    ASSERT_TRUE(kvtest::WriteFile(empty, std::string_view()));
    const std::string missing = folder.File("missing.wav");

    CMappedWaveSource source;
    EXPECT_EQ(source.Open(missing), audio::kErrInvalidArg);
    EXPECT_EQ(source.Open(empty), audio::kErrInvalidArg);
    EXPECT_EQ(source.Open(notWave), audio::kErrInvalidArg);
    EXPECT_EQ(source.IsOpen(), audio::kErrNotInitialized);

    // The viewless file opens anything that maps; its reader finds out.
    CMappedWaveFile file;
    EXPECT_EQ(file.Open(missing), audio::kErrInvalidArg);
    ASSERT_EQ(file.Open(notWave), audio::kOk);
    std::unique_ptr<CWaveSource> reader;
    EXPECT_EQ(file.Clone(reader), audio::kErrInvalidArg);
    EXPECT_EQ(reader, nullptr);
}

TEST(RiffWaveReaders, OnlyTheNamedSourceCanMakeReaders) {
    kvtest::TempFolder folder("waveriff");
    const std::string path = folder.File("r.wav");
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::SimpleWave(CountingBytes(4))));
    CRiffWaveSource plain;
    ASSERT_EQ(plain.Open(path), audio::kOk);
    std::unique_ptr<CWaveSource> reader;
    EXPECT_EQ(plain.Clone(reader), audio::kErrNotImplemented);
    EXPECT_EQ(plain.CheckOpen(), audio::kErrFail);

    CNamedRiffWaveSource named;
    ASSERT_EQ(named.Open(path), audio::kOk);
    EXPECT_EQ(named.Path(), path);
    EXPECT_EQ(named.CheckOpen(), audio::kOk);
    ASSERT_EQ(named.Clone(reader), audio::kOk);
    std::uint32_t size = 0;
    EXPECT_EQ(reader->GetSize(size), audio::kOk);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(named.Close(), audio::kOk);
    EXPECT_EQ(named.Path(), "");
}

} // namespace
