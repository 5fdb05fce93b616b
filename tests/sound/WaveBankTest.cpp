#include "sound/WaveBank.h"

#include "core/BlockDataFile.h"
#include "sound/SoundInstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadAll(CWaveSource& source) {
    std::uint32_t size = 0;
    EXPECT_TRUE(audio::Succeeded(source.GetSize(size)));
    std::vector<std::uint8_t> out(size);
    std::uint32_t read = 0;
    EXPECT_TRUE(audio::Succeeded(source.Read(out.data(), size, &read)));
    out.resize(read);
    return out;
}

class WaveBankTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(list_.Build(), 1); }

    // Rewrites bytes of the bank file.
    void Patch(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> file = kvtest::ReadFileBytes(install_.BankPath());
        std::memcpy(file.data() + offset, bytes.data(), bytes.size());
        kvtest::WriteFile(install_.BankPath(), std::span<const std::uint8_t>(file));
    }

    kvtest::SoundInstall install_;
    CMusicList list_;
    CWaveBank bank_;
};

TEST_F(WaveBankTest, WrittenBankHasTheLayoutAndReadsBackEverySound) {
    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(install_.BankPath(), reader), 1);
    BlockFileHeader header;
    ASSERT_EQ(reader.GetHeader(header), 1);
    EXPECT_EQ(header.headerSize, 76u);
    EXPECT_EQ(header.userHeaderSize, 44u);
    EXPECT_EQ(header.directoryOffset, 80u);
    EXPECT_EQ(header.dataOffset, 5640u);
    EXPECT_EQ(reader.GetEntryCount(), 173u);
    EXPECT_EQ(reader.HasSums(), 1);
    EXPECT_EQ(reader.VerifyTotal(), 1);
    EXPECT_EQ(reader.VerifyEntrySums(), 1);
    CWaveBankHeader bankHeader;
    ASSERT_TRUE(bankHeader.Read(reader.GetUserHeader()));
    EXPECT_STREQ(bankHeader.title.data(), "Kelvoria Wave Block Data File.");
    EXPECT_EQ(bankHeader.entryCount, 173u);
    for (std::uint32_t i = 0; i < 173; ++i) {
        BlockFileEntry entry;
        ASSERT_EQ(reader.GetEntry(i, entry), 1);
        EXPECT_EQ(entry.offset % 8, 0u);
        EXPECT_EQ(entry.storedSize, 0u);
    }
    ASSERT_EQ(CloseMappedBlockFile(reader), 1);

    ASSERT_EQ(bank_.Load(list_, install_.BankPath(), 1), 1);
    for (SoundId id : {0, 57, 140, 158, 172}) {
        std::unique_ptr<CWaveSource> source;
        bank_.CreateReader(source, id);
        ASSERT_TRUE(source) << id;
        EXPECT_EQ(ReadAll(*source), kvtest::SoundSamples(id, kvtest::SoundInstall::kFrames)) << id;
    }
    std::unique_ptr<CWaveSource> none;
    bank_.CreateReader(none, 173);
    EXPECT_FALSE(none);
}

TEST_F(WaveBankTest, HeaderMustMatchTheList) {
    const struct {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        int loads;
    } cases[] = {
        {"byte 31 of the title is not significant", 32 + 31, {0x5A}, 1},
        {"a title that differs", 32 + 3, {'X'}, 0},
        {"a count of 172", 32 + 32, {172}, 0},
        {"the first reserved word", 32 + 36, {1}, 0},
        {"the second reserved word is not compared", 32 + 40, {1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bank_.Release();
        install_.WriteBank();
        Patch(c.offset, c.bytes);
        EXPECT_EQ(bank_.Load(list_, install_.BankPath(), 0), c.loads);
    }
}

TEST_F(WaveBankTest, RefusesWhatItCannotUse) {
    CMusicList unbuilt;
    EXPECT_EQ(bank_.Load(unbuilt, install_.BankPath(), 0), 0);
    EXPECT_EQ(bank_.Load(list_, "", 0), 0);
    EXPECT_EQ(bank_.Load(list_, install_.File("Data/none.dat"), 0), 0);
    EXPECT_EQ(bank_.LoadFromSources(unbuilt), 0);
    EXPECT_EQ(bank_.Write(unbuilt, install_.File("Data/x.dat")), 0);
    // A changed sample breaks its sum: refused only when asked to verify.
    Patch(5640 + 60, {0xEE});
    EXPECT_EQ(bank_.Load(list_, install_.BankPath(), 1), 0);
    EXPECT_EQ(bank_.Load(list_, install_.BankPath(), 0), 1);
}

TEST_F(WaveBankTest, ABankReadIntoABufferLoadsAsAMappedOne) {
    // The same files, read into one kept buffer one after another, are
    // taken or refused as when mapped, and their sounds read the same.
    const std::vector<std::uint8_t> whole = kvtest::ReadFileBytes(install_.BankPath());
    std::vector<std::uint8_t> changedSample = whole;
    changedSample[5640 + 60] ^= 0xFF;
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    const std::vector<std::uint8_t> notABank(whole.size(), 0x41);
    const struct {
        const char* what;
        const std::vector<std::uint8_t>* file;
        int verify;
        int loads;
    } cases[] = {
        {"a whole bank", &whole, 1, 1},
        {"a changed sample, verified", &changedSample, 1, 0},
        {"a changed sample, not verified", &changedSample, 0, 1},
        {"a bank cut to half", &cut, 0, 0},
        {"not a block data file", &notABank, 0, 0},
        {"a whole bank again", &whole, 1, 1},
    };
    std::vector<std::uint8_t> buffer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::WriteFile(install_.BankPath(), std::span<const std::uint8_t>(*c.file));
        CWaveBank mapped;
        EXPECT_EQ(mapped.Load(list_, install_.BankPath(), c.verify), c.loads);
        bank_.Release();
        EXPECT_EQ(bank_.Load(list_, install_.BankPath(), c.verify, &buffer), c.loads);
        if (!c.loads) continue;
        for (SoundId id : {0, 57, 172}) {
            std::unique_ptr<CWaveSource> fromMap, fromBuffer;
            mapped.CreateReader(fromMap, id);
            bank_.CreateReader(fromBuffer, id);
            ASSERT_TRUE(fromMap && fromBuffer) << id;
            EXPECT_EQ(ReadAll(*fromBuffer), ReadAll(*fromMap)) << id;
        }
    }
    bank_.Release();
    EXPECT_EQ(bank_.Load(list_, install_.File("Data/none.dat"), 0, &buffer), 0);
}

// Sounds of several pages each, their pages given back in runs and alone,
// beside sounds that are kept: every sound of the bank still reads its own
// samples afterwards, from a mapped bank and from one read into a buffer
// (whose memory must not be given back at all).
TEST(WaveBankPages, EverySoundReadsTheSameAfterPagesAreGivenBack) {
    constexpr std::size_t kFrames = 6000; // 12,000 bytes: pages of their own
    const kvtest::SoundInstall install(true, kFrames);
    CMusicList list;
    ASSERT_EQ(list.Build(), 1);
    std::vector<SoundId> sounds, everyOther, lowRun;
    for (SoundId id = 0; id < list.BankCount(); ++id) {
        sounds.push_back(id);
        if (id % 2 == 1) everyOther.push_back(id);
        if (id < 40) lowRun.push_back(id);
    }
    const struct {
        const char* what;
        std::vector<SoundId> givenBack;
    } cases[] = {
        {"nothing", {}},
        {"every other sound", everyOther},
        {"the first forty sounds", lowRun},
        {"every sound", sounds},
        {"an unknown sound", {SoundId{9999}}},
    };
    std::vector<std::uint8_t> buffer;
    for (const bool mapped : {true, false}) {
        CWaveBank bank;
        ASSERT_EQ(bank.Load(list, install.BankPath(), 0, mapped ? nullptr : &buffer), 1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mapped ? ", mapped" : ", read into a buffer"));
            bank.GiveBackPages(c.givenBack);
            for (const SoundId id : sounds) {
                std::unique_ptr<CWaveSource> reader;
                bank.CreateReader(reader, id);
                ASSERT_TRUE(reader) << id;
                ASSERT_EQ(ReadAll(*reader), kvtest::SoundSamples(id, kFrames)) << id;
            }
        }
    }
}

TEST_F(WaveBankTest, EntriesItCannotReadGetNoSource) {
    CBlockFileReader reader;
    ASSERT_EQ(OpenMappedBlockFile(install_.BankPath(), reader), 1);
    BlockFileHeader header;
    ASSERT_EQ(reader.GetHeader(header), 1);
    ASSERT_EQ(CloseMappedBlockFile(reader), 1);
    const std::size_t entries = header.directoryOffset + BlockFileDirectory::kSize;
    // Entry 3 claims to be stored compressed; entry 4's image loses its
    // "RIFF".
    Patch(entries + 3 * BlockFileEntry::kSize + 8, {0x10});
    BlockFileEntry fourth;
    {
        CBlockFileReader again;
        ASSERT_EQ(OpenMappedBlockFile(install_.BankPath(), again), 1);
        ASSERT_EQ(again.GetEntry(4, fourth), 1);
        ASSERT_EQ(CloseMappedBlockFile(again), 1);
    }
    Patch(header.dataOffset + fourth.offset, {'X'});
    ASSERT_EQ(bank_.Load(list_, install_.BankPath(), 0), 1);
    EXPECT_FALSE(bank_.Contains(3));
    EXPECT_FALSE(bank_.Contains(4));
    EXPECT_TRUE(bank_.Contains(5));
}

TEST_F(WaveBankTest, OwnFilesServeWithoutABankAndForKitMusic) {
    install_.WriteSound("Works_Loco\\Sound\\bgm14.wav", 173, 30);
    ASSERT_EQ(list_.Build(), 1);
    ASSERT_EQ(bank_.LoadFromSources(list_), 1);
    EXPECT_TRUE(bank_.Contains(0));
    EXPECT_TRUE(bank_.Contains(173));
    ASSERT_EQ(bank_.Load(list_, install_.BankPath(), 0), 1);
    std::unique_ptr<CWaveSource> kit;
    bank_.CreateReader(kit, 173);
    ASSERT_TRUE(kit);
    EXPECT_EQ(ReadAll(*kit), kvtest::SoundSamples(173, 30));
    // The stored source of a file outside the bank has no view: only its
    // readers read.
    WaveFormatCopy format;
    EXPECT_EQ(bank_.GetFormat(173, format), 0);
    ASSERT_EQ(bank_.GetFormat(0, format), 1);
    EXPECT_EQ(format.format.samplesPerSec, 22050u);
    bank_.Release();
    EXPECT_FALSE(bank_.Contains(0));
}

} // namespace
