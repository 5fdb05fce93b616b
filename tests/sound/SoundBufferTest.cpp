// CSoundBuffer and CSoundBufferLock over a device on the manual clock, the
// 3D algorithm table, and the level, pan and size conversions with the
// values of their tables.
#include "sound/SoundBuffer.h"

#include "platform/audio/AudioTestSupport.h"
#include "sound/RiffWaveSource.h"
#include "WaveImage.h"
#include "support/TempFolder.h"

#include <cmath>
#include <limits>

namespace {

using kvtest::kMono16;

TEST(LevelConversion, LinearToMillibels) {
    // The expected values fit 1551 times the base-6 logarithm of the level, truncated toward zero:
    // 0.5 gives -600.009 and so -600, 0.1 gives -1993.19 and so -1993. Near the bottom 0.00001
    // still has a value of its own, while 0.000009 would come to about -10057 and is held at
    // -10000, the same value as silence.
    struct Case {
        double level;
        std::int32_t volume;
    };
    const Case cases[] = {
        {1.0, 0},
        {0.5, -600},
        {0.25, -1200},
        {0.1, -1993},
        {0.0, -10000},
        {0.000009, -10000},
        {0.00001, -9965},
    };
    for (const Case& c : cases) EXPECT_EQ(LinearToMillibels(c.level), c.volume) << c.level;
}

TEST(LevelConversion, MillibelsToLinearIsExactAtTheEnds) {
    // The power formula alone would give about 0.0000096 for -10000. The exact comparison demands
    // a true zero, so that a silenced sound reads back as silent.
    EXPECT_EQ(MillibelsToLinear(-10000), 0.0);
    EXPECT_EQ(MillibelsToLinear(0), 1.0);
    EXPECT_NEAR(MillibelsToLinear(-600), 0.5, 0.0001);
    EXPECT_NEAR(MillibelsToLinear(-1200), 0.25, 0.0001);
}

TEST(LevelConversion, ALevelReadBackIsTheLevelSetWithinTheTruncation) {
    // One hundredth of a decibel more is a factor of 6^(1/1551).
    const double step = std::pow(6.0, 1.0 / 1551.0);
    // Truncating toward zero stores slightly too little attenuation, so the level read back lies
    // at or above the level set, by no more than one step. The 1e-12 leaves room for
    // floating-point rounding. Starting at 0.001 keeps the loop clear of the clamp at -10000,
    // where this bound would not hold.
    for (double level = 0.001; level <= 1.0; level *= 1.37) {
        const double back = MillibelsToLinear(LinearToMillibels(level));
        EXPECT_LE(back, level * step) << level;
        EXPECT_GE(back, level * (1.0 - 1e-12)) << level;
    }
}

TEST(LevelConversion, PanBothWays) {
    struct Case {
        double pan;
        std::int32_t value;
    };
    // The magnitude is the level conversion of 1 - |pan| and the sign gives the side: 0.5 leaves
    // 0.5, hence 600. For 0.999995 only 0.000005 is left, which is below the clamp and gives the
    // full 10000.
    const Case cases[] = {
        {-1.0, -10000}, {1.0, 10000}, {0.0, 0}, {-0.5, -600}, {0.5, 600}, {-0.999995, -10000}, {0.999995, 10000}};
    for (const Case& c : cases) EXPECT_EQ(PanToDirectSound(c.pan), c.value) << c.pan;
    // As with levels, both ends and the centre must come back exactly; values between them carry
    // the truncation error and get a tolerance.
    EXPECT_EQ(PanFromDirectSound(-10000), -1.0);
    EXPECT_EQ(PanFromDirectSound(10000), 1.0);
    EXPECT_EQ(PanFromDirectSound(0), 0.0);
    EXPECT_NEAR(PanFromDirectSound(600), 0.5, 0.0001);
    EXPECT_NEAR(PanFromDirectSound(-600), -0.5, 0.0001);
}

TEST(LevelConversion, BytesAndMilliseconds) {
    // The arguments are the amount, the bytes per sample frame and the frames per second: 44100
    // bytes / 2 = 22050 frames, which is one second at 22050 Hz.
    EXPECT_EQ(BytesToMilliseconds(44100, 2, 22050), 1000u);
    EXPECT_EQ(MillisecondsToBytes(1000, 2, 22050), 44100u);
    // Products beyond 32 bits are taken whole.
    EXPECT_EQ(MillisecondsToBytes(30000, 4, 44100), 5292000u);
    // 4294967295 * 1000 / 176400 is 24347887.16, and the fraction is dropped.
    EXPECT_EQ(BytesToMilliseconds(0xFFFFFFFF, 4, 44100), 24347887u);
    // The true result is 800 times the input and does not fit 32 bits, so the largest value is
    // returned instead of a wrapped one.
    EXPECT_EQ(MillisecondsToBytes(0xFFFFFFFF, 4, 200000), 0xFFFFFFFFu);
    // A format without samples has no time to convert.
    EXPECT_EQ(BytesToMilliseconds(100, 0, 22050), 0u);
    // Either zero, frame size or rate, would make the divisor zero; the answer is 0 ms.
    EXPECT_EQ(BytesToMilliseconds(100, 2, 0), 0u);
}

TEST(Sound3DAlgorithms, IndexAndIdentifierBothWays) {
    const audio::Guid hrtfLight{0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
    // The round trip covers the whole table, so two indices sharing one identifier would show up
    // as a wrong index on the way back.
    for (std::int32_t index = 0; index < kSound3DAlgorithmCount; ++index) {
        audio::Guid guid;
        ASSERT_EQ(GetAlgorithmGuid(guid, index), audio::kOk);
        std::int32_t back = -1;
        ASSERT_EQ(GetAlgorithmIndex(guid, back), audio::kOk);
        EXPECT_EQ(back, index);
    }
    audio::Guid guid;
    ASSERT_EQ(GetAlgorithmGuid(guid, 3), audio::kOk);
    EXPECT_EQ(guid, hrtfLight);
    // Index 0 stands for the null identifier, which is therefore a valid algorithm and not an
    // error.
    ASSERT_EQ(GetAlgorithmGuid(guid, 0), audio::kOk);
    EXPECT_EQ(guid, audio::kNullGuid);
    EXPECT_EQ(GetAlgorithmGuid(guid, 4), audio::kErrInvalidArg);
    EXPECT_EQ(GetAlgorithmGuid(guid, -1), audio::kErrInvalidArg);
    audio::Guid unknown = hrtfLight;
    // One bit off in the first field is enough to make the identifier unknown: the whole value has
    // to match.
    unknown.data1 = 0xC2413341;
    std::int32_t index = 7;
    EXPECT_EQ(GetAlgorithmIndex(unknown, index), audio::kErrInvalidArg);
}

class SoundBufferTest : public kvtest::ManualAudioTest {
protected:
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value; a bad
    // index fails the test but still returns a Guid.
    static audio::Guid Algorithm(std::int32_t index) {
        audio::Guid guid;
        EXPECT_EQ(GetAlgorithmGuid(guid, index), audio::kOk);
        return guid;
    }
    // CreateFillsTheHolderAndACopyIsAnEmptyBufferLikeIt compares the flags a copy reports with
    // exactly this set.
    static constexpr std::uint32_t kFlags =
        audio::kBufferLocDefer | audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency;
};

TEST_F(SoundBufferTest, CreateRefusesBadSizesAndAlgorithmsWithoutAskingTheDevice) {
    // A table identifier with its last byte changed, so that it looks plausible but matches no
    // entry.
    audio::Guid unknown = Algorithm(1);
    unknown.data4[7] = 0;
    struct Case {
        const char* what;
        std::uint32_t bytes;
        audio::Guid algorithm;
    };
    // The two sizes lie just outside the range DirectSound allows, 4 to 0x0FFFFFFF bytes. Each row
    // has one bad argument, so the refusal can be traced to it.
    const Case cases[] = {
        {"3 bytes", 3, Algorithm(0)},
        {"0x10000000 bytes", 0x10000000, Algorithm(0)},
        {"an unknown algorithm", 64, unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSoundBuffer holder;
        // The device's next creation fails: had the device been asked, the
        // answer would be its failure.
        audio::FailNextBufferCreation();
        EXPECT_EQ(CSoundBuffer::Create(&kMono16, c.bytes, &holder, device, kFlags, c.algorithm), audio::kErrInvalidArg);
        EXPECT_EQ(holder.IsValid(), audio::kErrNotInitialized);
        // A valid request now meets the armed failure. This proves that the refused call above did
        // not use it up, and it clears the failure before the next case.
        EXPECT_EQ(CSoundBuffer::Create(&kMono16, 64, &holder, device, kFlags, Algorithm(0)), audio::kErrOutOfMemory);
    }
    CSoundBuffer holder;
    EXPECT_EQ(CSoundBuffer::Create(nullptr, 64, &holder, device, kFlags, Algorithm(0)), audio::kErrPointer);
    EXPECT_EQ(CSoundBuffer::Create(&kMono16, 64, &holder, nullptr, kFlags, Algorithm(0)), audio::kErrPointer);
}

TEST_F(SoundBufferTest, CreateFillsTheHolderAndACopyIsAnEmptyBufferLikeIt) {
    CSoundBuffer holder;
    EXPECT_EQ(holder.AlgorithmIndex(), kNoSound3DAlgorithm);
    ASSERT_EQ(CSoundBuffer::Create(&kMono16, 64, &holder, device, kFlags, Algorithm(2)), audio::kOk);
    EXPECT_EQ(holder.IsValid(), audio::kOk);
    EXPECT_EQ(holder.AlgorithmIndex(), 2);
    std::shared_ptr<audio::Buffer> buffer;
    ASSERT_EQ(holder.GetBuffer(&buffer), audio::kOk);
    // The nonzero fill makes the check of the copy meaningful: zeros there show that the size,
    // flags and algorithm are taken over but the samples are not.
    kvtest::Fill(*buffer, std::vector<std::uint8_t>(64, 0x55));

    std::unique_ptr<CSoundBuffer> copy;
    ASSERT_EQ(CSoundBuffer::CreateCopy(holder, copy), audio::kOk);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AlgorithmIndex(), 2);
    std::shared_ptr<audio::Buffer> copied;
    ASSERT_EQ(copy->GetBuffer(&copied), audio::kOk);
    audio::BufferCaps caps;
    ASSERT_EQ(copied->GetCaps(caps), audio::kOk);
    EXPECT_EQ(caps.bytes, 64u);
    EXPECT_EQ(caps.flags, kFlags);
    EXPECT_EQ(kvtest::Contents(*copied), std::vector<std::uint8_t>(64, 0));

    // Copying an empty holder fails and leaves the output pointer null, so a caller cannot mistake
    // it for a copy.
    CSoundBuffer empty;
    std::unique_ptr<CSoundBuffer> none;
    EXPECT_EQ(CSoundBuffer::CreateCopy(empty, none), audio::kErrNotInitialized);
    EXPECT_EQ(none, nullptr);
}

TEST_F(SoundBufferTest, ABufferForAWaveFileTakesItsDataSizeAndFormat) {
    kvtest::TempFolder folder("bufferfile");
    const std::string path = folder.File("tone.wav");
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::SimpleWave(kvtest::CountingBytes(200))));

    CSoundBuffer holder;
    ASSERT_EQ(CSoundBuffer::CreateForFile(&holder, path, kFlags, device, Algorithm(0)), audio::kOk);
    std::shared_ptr<audio::Buffer> buffer;
    ASSERT_EQ(holder.GetBuffer(&buffer), audio::kOk);
    audio::BufferCaps caps;
    ASSERT_EQ(buffer->GetCaps(caps), audio::kOk);
    // The 200 bytes are the sample data alone; the file's headers are not counted in the buffer.
    EXPECT_EQ(caps.bytes, 200u);

    CSoundBuffer other;
    EXPECT_EQ(CSoundBuffer::CreateForFile(nullptr, path, kFlags, device, Algorithm(0)), audio::kErrPointer);
    EXPECT_TRUE(
        audio::Failed(CSoundBuffer::CreateForFile(&other, folder.File("none.wav"), kFlags, device, Algorithm(0))));
    // A source that was not opened has no format to build a buffer from. Neither this refusal nor
    // the absent file may leave anything in the holder.
    CRiffWaveSource closed;
    EXPECT_EQ(CSoundBuffer::CreateForSource(&closed, &other, kFlags, device, Algorithm(0)), audio::kErrInvalidArg);
    EXPECT_EQ(other.IsValid(), audio::kErrNotInitialized);
}

TEST_F(SoundBufferTest, ADuplicateSharesTheSamples) {
    CSoundBuffer holder;
    ASSERT_EQ(CSoundBuffer::Create(&kMono16, 16, &holder, device, kFlags, Algorithm(1)), audio::kOk);
    CSoundBuffer duplicate;
    ASSERT_EQ(duplicate.DuplicateFrom(holder), audio::kOk);
    EXPECT_EQ(duplicate.AlgorithmIndex(), 1);
    std::shared_ptr<audio::Buffer> original;
    std::shared_ptr<audio::Buffer> shared;
    ASSERT_EQ(holder.GetBuffer(&original), audio::kOk);
    ASSERT_EQ(duplicate.GetBuffer(&shared), audio::kOk);
    // Two distinct buffer objects over one block of samples: writing through the original must be
    // visible through the duplicate. A change to either one's contents therefore affects both.
    EXPECT_NE(original, shared);
    kvtest::Fill(*original, std::vector<std::uint8_t>(16, 0x21));
    EXPECT_EQ(kvtest::Contents(*shared), std::vector<std::uint8_t>(16, 0x21));
    CSoundBuffer empty;
    EXPECT_EQ(duplicate.DuplicateFrom(empty), audio::kErrNotInitialized);
    EXPECT_EQ(duplicate.IsValid(), audio::kOk); // a refused duplicate keeps what the holder had
}

TEST_F(SoundBufferTest, MoveAndReleaseEmptyTheHolder) {
    CSoundBuffer holder;
    ASSERT_EQ(CSoundBuffer::Create(&kMono16, 16, &holder, device, kFlags, Algorithm(3)), audio::kOk);
    CSoundBuffer taker;
    ASSERT_EQ(taker.MoveFrom(holder), audio::kOk);
    EXPECT_EQ(holder.IsValid(), audio::kErrNotInitialized);
    EXPECT_EQ(holder.AlgorithmIndex(), kNoSound3DAlgorithm);
    EXPECT_EQ(taker.AlgorithmIndex(), 3);
    // The holder was emptied by the first move. Moving from it again is refused and the taker
    // keeps its buffer instead of being emptied too.
    EXPECT_EQ(taker.MoveFrom(holder), audio::kErrNoInterface);
    EXPECT_EQ(taker.IsValid(), audio::kOk);
    std::shared_ptr<audio::Device> owner;
    EXPECT_EQ(taker.GetDevice(nullptr), audio::kErrPointer);
    ASSERT_EQ(taker.GetDevice(&owner), audio::kOk);
    EXPECT_EQ(owner, device);
    taker.Release();
    // An empty holder answers with different codes: no interface for the device, not initialized
    // for the algorithm. Callers comparing codes depend on which call they made.
    EXPECT_EQ(taker.GetDevice(&owner), audio::kErrNoInterface);
    audio::Guid guid;
    EXPECT_EQ(taker.GetAlgorithm(guid), audio::kErrNotInitialized);
}

class SoundBufferLockTest : public kvtest::ManualAudioTest {
protected:
    void SetUp() override {
        ManualAudioTest::SetUp();
        // A nonzero fill, so that restored silence can be told from the old contents.
        buffer = MakeBufferOfBytes(std::vector<std::uint8_t>(16, 0x10));
    }
    std::shared_ptr<audio::Buffer> buffer;
};

TEST_F(SoundBufferLockTest, RangesAcrossTheEndHaveTwoPartsAndTheWholeBufferOne) {
    CSoundBufferLock lock(buffer);
    // With a buffer attached but nothing locked, Unlock reports kFalse, which is not an error;
    // without a buffer it is one.
    EXPECT_EQ(lock.Unlock(), audio::kFalse);
    // Bytes 10 to 19 of a 16-byte buffer: 6 up to the end, then 4 from the start.
    ASSERT_EQ(lock.LockRange(10, 10), audio::kOk);
    EXPECT_EQ(lock.IsLocked(), audio::kOk);
    EXPECT_EQ(lock.Parts(), 2u);
    EXPECT_EQ(lock.Length(0), 6u);
    EXPECT_EQ(lock.Length(1), 4u);
    EXPECT_EQ(lock.TotalLength(), 10u);
    // The second part begins at byte 0 of the buffer, which is why this value appears at the front
    // of the full lock below.
    lock.Part(1)[0] = 0x99;
    ASSERT_EQ(lock.LockAll(), audio::kOk); // unlocks the range first
    EXPECT_EQ(lock.Parts(), 1u);
    EXPECT_EQ(lock.Length(0), 16u);
    EXPECT_EQ(lock.Part(1), nullptr);
    EXPECT_EQ(lock.Part(0)[0], 0x99);
    ASSERT_EQ(lock.Unlock(), audio::kOk);
    EXPECT_EQ(lock.IsLocked(), audio::kFalse);
    EXPECT_EQ(lock.Parts(), 0u);
}

TEST_F(SoundBufferLockTest, ALostBufferIsRestoredOnceAndLocked) {
    CSoundBufferLock lock(buffer);
    // The lock call has to notice the loss, restore the buffer and try again by itself; the test
    // does not call a restore.
    buffer->MarkLost();
    ASSERT_EQ(lock.LockFromWriteCursor(4), audio::kOk);
    EXPECT_EQ(lock.Parts(), 1u);
    // Restored as silence: the caller writes the contents again.
    EXPECT_EQ(std::vector<std::uint8_t>(lock.Part(0), lock.Part(0) + 4), std::vector<std::uint8_t>(4, 0));
}

TEST_F(SoundBufferLockTest, WithoutABufferNothingLocks) {
    CSoundBufferLock lock;
    EXPECT_EQ(lock.Unlock(), audio::kErrNoInterface);
    EXPECT_EQ(lock.LockAll(), audio::kErrNoInterface);
    EXPECT_EQ(lock.Attach(nullptr), audio::kErrPointer);
    ASSERT_EQ(lock.Attach(buffer), audio::kOk);
    ASSERT_EQ(lock.LockRange(0, 2), audio::kOk);
    lock.Part(0)[0] = 0x42;
    lock.Detach(); // unlocks: the byte is written
    // After Detach the lock is back in its first state, so the code is the one for a missing
    // buffer and not kFalse.
    EXPECT_EQ(lock.Unlock(), audio::kErrNoInterface);
    EXPECT_EQ(kvtest::Contents(*buffer)[0], 0x42);
}

} // namespace
