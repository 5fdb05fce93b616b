// The notified stream player: a buffer refilled half by half on its own
// thread while the manual audio clock moves the play cursor.
#include <gtest/gtest.h>

#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundBuffer.h"
#include "sound/StreamSound.h"
#include "sound/WaveSource.h"
#include "WaveImage.h"
#include "support/ThreadedSuites.h"

#include <memory>
#include <vector>

KV_THREADED_SUITE(StreamSoundTest);

namespace {

// 200 ms of 22,050 Hz 16-bit mono: two halves of 100 ms.
constexpr std::uint32_t kBufferBytes = 8'820;
constexpr std::uint32_t kHalf = kBufferBytes / 2;
constexpr std::uint32_t kSourceBytes = 1'000;
constexpr std::uint32_t kStepMs = 8;
constexpr std::uint32_t kBytesPerStep = 22'050 * 2 * kStepMs / 1'000;
constexpr std::uint32_t kStreamFlags =
    audio::kBufferCtrlPositionNotify | audio::kBufferCtrlVolume | audio::kBufferGetCurrentPosition2;

class StreamSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::UseManualClock();
        ASSERT_EQ(audio::Device::Create(device_), audio::kOk);
        image_ = kvtest::SimpleWave(Samples());
        buffer_ = MakeBuffer(kStreamFlags);
        ASSERT_NE(buffer_, nullptr);
    }
    void TearDown() override {
        stream_.reset();
        buffer_.reset();
        device_.reset();
        audio::UseSteadyClock();
    }

    // Bytes 1, 2, ... so that no sample of the wave reads as silence.
    static std::vector<std::uint8_t> Samples() {
        std::vector<std::uint8_t> v(kSourceBytes);
        for (std::uint32_t i = 0; i < kSourceBytes; ++i) v[i] = static_cast<std::uint8_t>(1 + i % 250);
        return v;
    }

    std::shared_ptr<audio::Buffer> MakeBuffer(std::uint32_t flags) {
        const audio::WaveFormat format = audio::MakePcmFormat(1, 22'050, 16);
        CSoundBuffer holder;
        if (audio::Failed(CSoundBuffer::Create(&format, kBufferBytes, &holder, device_, flags, audio::kNullGuid)))
            return nullptr;
        std::shared_ptr<audio::Buffer> buffer;
        (void)holder.GetBuffer(&buffer);
        return buffer;
    }

    std::unique_ptr<CWaveSource> Source() {
        auto source = std::make_unique<CBankWaveSource>();
        EXPECT_EQ(source->Open(image_.data(), static_cast<std::uint32_t>(image_.size())), audio::kOk);
        return source;
    }

    // Attaches, starts the thread and waits until it has filled the first
    // half.
    void StartStream(std::int32_t loop) {
        stream_ = std::make_unique<CStreamSound>();
        auto source = Source();
        ASSERT_EQ(stream_->Attach(buffer_, source), audio::kOk);
        stream_->SetLooping(loop);
        ASSERT_EQ(stream_->StartStreaming(), 1);
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
        ASSERT_EQ(stream_->LastEvent(), StreamEvent::Refill);
    }

    // Moves the clock one step and lets the thread answer.
    void Step() {
        audio::AdvanceClock(kStepMs);
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    }

    std::vector<std::uint8_t> Half(std::uint32_t half) {
        CSoundBufferLock lock(buffer_);
        EXPECT_EQ(lock.LockRange(half * kHalf, kHalf), audio::kOk);
        return std::vector<std::uint8_t>(lock.Part(0), lock.Part(0) + lock.Length(0));
    }
    bool Plays() {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer_->GetStatus(status), audio::kOk);
        return (status & audio::kStatusPlaying) != 0;
    }

    std::shared_ptr<audio::Device> device_;
    std::shared_ptr<audio::Buffer> buffer_;
    std::vector<std::uint8_t> image_;
    std::unique_ptr<CStreamSound> stream_;
};

TEST_F(StreamSoundTest, AShortSourcePlaysOnceAndStopsAtTheFirstHalfBoundaryAfterItsEnd) {
    StartStream(0);
    // The first half: the whole wave, then silence.
    std::vector<std::uint8_t> expected = Samples();
    expected.resize(kHalf, 0);
    EXPECT_EQ(Half(0), expected);

    ASSERT_EQ(buffer_->Play(0, audio::kPlayLooping), audio::kOk);
    // 100 ms play the first half; the step that crosses into the second half
    // stops the buffer.
    for (std::uint32_t ms = kStepMs; ms <= 96; ms += kStepMs) {
        Step();
        ASSERT_TRUE(Plays()) << ms << " ms";
    }
    Step();
    EXPECT_FALSE(Plays());
    EXPECT_EQ(stream_->LastEvent(), StreamEvent::Stopped);
    std::uint32_t play = 0;
    ASSERT_EQ(buffer_->GetCurrentPosition(&play, nullptr), audio::kOk);
    EXPECT_GE(play, kHalf);
    EXPECT_LT(play, kHalf + kBytesPerStep);
}

TEST_F(StreamSoundTest, ALoopingSourceFillsHalfAfterHalfAroundItsData) {
    StartStream(1);
    const std::vector<std::uint8_t> samples = Samples();
    auto streamed = [&](std::uint64_t from) {
        std::vector<std::uint8_t> v(kHalf);
        for (std::uint32_t i = 0; i < kHalf; ++i) v[i] = samples[(from + i) % kSourceBytes];
        return v;
    };
    EXPECT_EQ(Half(0), streamed(0));
    ASSERT_EQ(buffer_->Play(0, audio::kPlayLooping), audio::kOk);
    Step(); // the cursor starts in the first half: the second is filled
    EXPECT_EQ(Half(1), streamed(kHalf));
    for (int i = 0; i < 13; ++i) Step(); // 112 ms: in the second half, the first refilled
    EXPECT_EQ(Half(0), streamed(2 * kHalf));
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_TRUE(Plays());
}

TEST_F(StreamSoundTest, PositionsBeyondTheDataWrapOrClamp) {
    struct Case {
        std::int32_t loop;
        std::uint32_t to, position;
    };
    const Case cases[] = {
        {1, 2'500, 500},          // wraps
        {1, 1'001, 0},            // 1 byte: rounded down to the frame
        {1, 999, 998},            // rounded down to whole frames
        {0, 2'500, kSourceBytes}, // clamps to the end
        {0, 1'000, kSourceBytes},
        {0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loop << " " << c.to);
        CStreamSound stream;
        auto source = Source();
        ASSERT_EQ(stream.Attach(buffer_, source), audio::kOk);
        stream.SetLooping(c.loop);
        EXPECT_EQ(stream.SetPosition(c.to), audio::kOk);
        std::uint32_t position = 0;
        EXPECT_EQ(stream.GetSourcePosition(position), audio::kOk);
        EXPECT_EQ(position, c.position);
        std::unique_ptr<CWaveSource> back;
        EXPECT_EQ(stream.Detach(&back), audio::kOk);
        EXPECT_NE(back, nullptr);
        EXPECT_EQ(stream.IsValid(), audio::kErrNotInitialized);
    }
}

TEST_F(StreamSoundTest, AttachRefusesWhatItCannotStream) {
    CStreamSound stream;
    std::unique_ptr<CWaveSource> none;
    EXPECT_EQ(stream.Attach(buffer_, none), audio::kErrPointer);

    // No data: a looping fill over it would never end.
    const auto emptyImage = kvtest::SimpleWave({});
    auto empty = std::make_unique<CBankWaveSource>();
    ASSERT_EQ(empty->Open(emptyImage.data(), static_cast<std::uint32_t>(emptyImage.size())), audio::kOk);
    std::unique_ptr<CWaveSource> emptySource = std::move(empty);
    EXPECT_EQ(stream.Attach(buffer_, emptySource), audio::kErrInvalidArg);
    EXPECT_NE(emptySource, nullptr); // still the caller's

    auto source = Source();
    EXPECT_EQ(stream.Attach(MakeBuffer(audio::kBufferCtrlVolume), source), audio::kErrNoInterface);
    EXPECT_EQ(stream.SetPosition(0), audio::kErrNotInitialized);
    EXPECT_EQ(stream.RequestRefill(), audio::kErrNotInitialized);

    ASSERT_EQ(stream.Attach(buffer_, source), audio::kOk);
    EXPECT_EQ(source, nullptr);
    auto second = Source();
    EXPECT_EQ(stream.Attach(buffer_, second), kErrAlreadyInitialized);
}

} // namespace
