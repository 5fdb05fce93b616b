// Streaming voices on the manual audio clock: the buffer's size and timer,
// where a stream ends for data of every length, looping around the data,
// the order of posted commands, position requests at and past the end,
// pause and resume, and a stream thread that has ended.
//
// Each step moves the clock by the engine's 8 ms (the buffer plays that much
// and the stream thread's timer fires when due), waits until the stream
// thread sleeps again, and ticks the voice as the engine would.
#include <gtest/gtest.h>

#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundStreamThread.h"
#include "sound/StreamSoundVoice.h"
#include "sound/WaveSource.h"
#include "WaveImage.h"
#include "support/ThreadedSuites.h"

#include <atomic>
#include <memory>
#include <vector>

KV_THREADED_SUITE(StreamVoiceTest);

namespace {

constexpr std::uint32_t kVoiceStepMs = 8;
constexpr std::uint32_t kRate = 22'050;
// 22,050 Hz 16-bit mono: 44,100 bytes a second; the stream buffer is three
// quarters of that in three segments of 250 ms.
constexpr std::uint32_t kBytesPerSecond = 44'100;
constexpr std::uint32_t kVoiceBufferBytes = 33'072;
constexpr std::uint32_t kSegment = kVoiceBufferBytes / 3;
constexpr std::uint32_t kSegmentMs = 250;
// The timer wakes the thread every quarter segment: a stream's end is seen
// within that (and a step) of the cursor entering its end segment.
constexpr std::uint32_t kSeenWithinMs = kSegmentMs / 4 + 3 * kVoiceStepMs;
constexpr std::uint32_t kStreamVoiceFlags =
    audio::kBufferLocDefer | audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferGetCurrentPosition2;

// Bytes 1..250 over and over, so that no sample reads as silence and every
// offset tells where it came from.
std::vector<std::uint8_t> Data(std::uint32_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(1 + i % 250);
    return v;
}

// A bank source whose reads can be made to fail, as a file read can.
class FailingSource final : public CWaveSource {
public:
    FailingSource(std::unique_ptr<CWaveSource> inner, std::shared_ptr<std::atomic<bool>> fail)
        : inner_(std::move(inner)), fail_(std::move(fail)) {}
    audio::Result Read(void* to, std::uint32_t count, std::uint32_t* read) override {
        if (fail_->load()) return audio::kErrFail;
        return inner_->Read(to, count, read);
    }
    audio::Result SetPosition(std::uint32_t offset) override { return inner_->SetPosition(offset); }
    audio::Result GetPosition(std::uint32_t& offset) override { return inner_->GetPosition(offset); }
    audio::Result IsOpen() override { return inner_->IsOpen(); }
    audio::Result GetSize(std::uint32_t& size) override { return inner_->GetSize(size); }
    audio::Result GetFormatFields(audio::WaveFormat& f) override { return inner_->GetFormatFields(f); }
    audio::Result GetFormat(WaveFormatCopy& f) override { return inner_->GetFormat(f); }
    audio::Result CheckOpen() override { return inner_->CheckOpen(); }
    audio::Result Clone(std::unique_ptr<CWaveSource>& out) override {
        std::unique_ptr<CWaveSource> copy;
        if (const audio::Result r = inner_->Clone(copy); audio::Failed(r)) return r;
        out = std::make_unique<FailingSource>(std::move(copy), fail_);
        return audio::kOk;
    }
    audio::Result Close() override { return inner_->Close(); }

private:
    std::unique_ptr<CWaveSource> inner_;
    std::shared_ptr<std::atomic<bool>> fail_;
};

class StreamVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::UseManualClock();
        ASSERT_EQ(audio::Device::Create(device_), audio::kOk);
    }
    void TearDown() override {
        voice_.Close();
        buffer_.reset();
        device_.reset();
        audio::UseSteadyClock();
    }

    std::unique_ptr<CWaveSource> Source(std::uint32_t bytes) {
        images_.push_back(std::make_unique<std::vector<std::uint8_t>>(kvtest::SimpleWave(Data(bytes))));
        auto source = std::make_unique<CBankWaveSource>();
        EXPECT_EQ(source->Open(images_.back()->data(), static_cast<std::uint32_t>(images_.back()->size())), audio::kOk);
        return source;
    }

    // A stream buffer kept here, so that the test can look into it.
    std::unique_ptr<CSoundBuffer> Holder() {
        const audio::WaveFormat format = audio::MakePcmFormat(1, kRate, 16);
        auto holder = std::make_unique<CSoundBuffer>();
        EXPECT_EQ(CSoundBuffer::Create(
                      &format, kVoiceBufferBytes, holder.get(), device_, kStreamVoiceFlags, audio::kNullGuid),
            audio::kOk);
        EXPECT_EQ(holder->GetBuffer(&buffer_), audio::kOk);
        return holder;
    }

    void AttachVoice(std::unique_ptr<CWaveSource> source) {
        auto holder = Holder();
        ASSERT_EQ(CStreamSoundVoice::Attach(&voice_, holder, source), audio::kOk);
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    }
    void AttachVoice(std::uint32_t bytes) { AttachVoice(Source(bytes)); }

    void Settle() { ASSERT_TRUE(audio::WaitForIdleSoundThreads()); }
    VoiceState Step() {
        audio::AdvanceClock(kVoiceStepMs);
        EXPECT_TRUE(audio::WaitForIdleSoundThreads());
        VoiceState state = VoiceState::Idle;
        last_ = voice_.Update(kVoiceStepMs, &state);
        return state;
    }
    bool Plays() {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer_->GetStatus(status), audio::kOk);
        return (status & audio::kStatusPlaying) != 0;
    }
    // Steps until the buffer no longer plays; the ms played, or -1.
    int PlayedUntilStopped(std::uint32_t limitMs) {
        for (std::uint32_t ms = kVoiceStepMs; ms <= limitMs; ms += kVoiceStepMs) {
            Step();
            if (!Plays()) return static_cast<int>(ms);
        }
        return -1;
    }
    std::vector<std::uint8_t> Bytes(std::uint32_t offset, std::uint32_t count) {
        CSoundBufferLock lock(buffer_);
        EXPECT_EQ(lock.LockRange(offset, count), audio::kOk);
        return std::vector<std::uint8_t>(lock.Part(0), lock.Part(0) + lock.Length(0));
    }
    // `count` bytes of the data of `length` bytes from `from`, around it.
    static std::vector<std::uint8_t> Expected(std::uint32_t length, std::uint64_t from, std::uint32_t count) {
        const std::vector<std::uint8_t> data = Data(length);
        std::vector<std::uint8_t> v(count);
        for (std::uint32_t i = 0; i < count; ++i) v[i] = data[(from + i) % length];
        return v;
    }

    std::shared_ptr<audio::Device> device_;
    std::shared_ptr<audio::Buffer> buffer_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> images_;
    CStreamSoundVoice voice_;
    audio::Result last_ = audio::kOk;
};

TEST(StreamBufferSize, IsThreeQuartersOfASecondInWholeFramesPerSegment) {
    const struct {
        std::uint32_t requested, bytesPerSecond;
        std::uint16_t blockAlign;
        std::uint32_t expected;
    } cases[] = {
        {0, 88'200, 4, 66'144},       // 22,050 Hz 16-bit stereo: three segments of 22,048
        {0, 44'100, 2, 33'072},       // mono
        {0, 22'050, 1, 16'536},       // 8-bit mono: a multiple of 3
        {44'100, 44'100, 2, 44'100},  // a second asked for
        {100'000, 88'200, 4, 99'996}, // rounded down to lcm(3, 4)
        {0, 44'100, 0, 0},            // no whole frames at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamBufferSize(c.requested, c.bytesPerSecond, c.blockAlign), c.expected)
            << c.requested << " " << c.bytesPerSecond << " " << c.blockAlign;
    }
}

TEST_F(StreamVoiceTest, AStereoStreamWakesEveryQuarterSegment) {
    const audio::WaveFormat format = audio::MakePcmFormat(2, kRate, 16);
    CSoundBuffer holder;
    ASSERT_EQ(CSoundBuffer::Create(&format, StreamBufferSize(0, format.avgBytesPerSec, format.blockAlign), &holder,
                  device_, kStreamVoiceFlags, audio::kNullGuid),
        audio::kOk);
    std::shared_ptr<audio::Buffer> buffer;
    ASSERT_EQ(holder.GetBuffer(&buffer), audio::kOk);
    CSoundStreamThread thread;
    const std::vector<std::uint8_t> image = kvtest::SimpleWave(Data(4'000), {1, 2, kRate, 16});
    auto bank = std::make_unique<CBankWaveSource>();
    ASSERT_EQ(bank->Open(image.data(), static_cast<std::uint32_t>(image.size())), audio::kOk);
    std::unique_ptr<CWaveSource> source = std::move(bank);
    ASSERT_EQ(thread.Attach(buffer, source), audio::kOk);
    EXPECT_EQ(thread.SegmentBytes(), 22'048u);
    std::int64_t due = 0;
    // A quarter segment: 62.5 ms at the wave's own rate, twice that at half.
    const struct {
        std::uint32_t hz;
        std::int64_t due;
    } rates[] = {{audio::kOriginalFrequency, -624'943}, {kRate / 2, -1'249'886}, {kRate, -624'943}};
    for (const auto& r : rates) {
        ASSERT_EQ(buffer->SetFrequency(r.hz), audio::kOk);
        ASSERT_EQ(thread.PlayTimeOf(thread.SegmentBytes() / 4, due), audio::kOk);
        EXPECT_EQ(due, r.due) << r.hz;
    }
    ASSERT_EQ(thread.PlayTimeOf(0, due), audio::kOk);
    EXPECT_EQ(due, kShortestDueTime);
    ASSERT_EQ(thread.PlayTimeOf(4, due), audio::kOk); // one frame: 45 microseconds
    EXPECT_EQ(due, kShortestDueTime);
    thread.Close(nullptr);
}

TEST_F(StreamVoiceTest, AStreamEndsOnceItsDataHasBeenHeard) {
    // Where the data ends, in segments, and how far the cursor has played
    // when it enters the end segment. Data of 2.5 segments ends in the last
    // segment: its end is segment 0 again, one lap on.
    const struct {
        std::uint32_t bytes;
        std::uint32_t endsAtMs;
    } cases[] = {
        {kSegment / 2, 1 * kSegmentMs},
        {kSegment, 1 * kSegmentMs}, // on a boundary when priming: the first silent segment
        {2 * kSegment, 2 * kSegmentMs},
        {5 * kSegment / 2, 3 * kSegmentMs}, // never ended before: the clip repeated for ever
        {7 * kSegment / 2, 4 * kSegmentMs},
        {4 * kSegment, 5 * kSegmentMs}, // on a boundary during a refill: a whole silent segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes << " bytes");
        AttachVoice(c.bytes);
        ASSERT_EQ(voice_.Play(), audio::kOk);
        Settle();
        EXPECT_EQ(Step(), VoiceState::Playing);
        const int stoppedAt = PlayedUntilStopped(3'000);
        ASSERT_GE(stoppedAt, 0) << "the stream never ended";
        const std::uint32_t played = static_cast<std::uint32_t>(stoppedAt) + kVoiceStepMs; // and the first step
        EXPECT_GE(played, c.endsAtMs);
        EXPECT_LE(played, c.endsAtMs + kSeenWithinMs);
        // The tick that finds the buffer stopped stops the voice, the next
        // one finds it idle.
        EXPECT_EQ(Step(), VoiceState::Idle);
        std::uint32_t position = 1;
        ASSERT_EQ(voice_.GetPositionBytes(position), audio::kOk);
        EXPECT_EQ(position, 0u); // rewound for the next play
        voice_.Close();
    }
}

TEST_F(StreamVoiceTest, AStreamHeardToItsEndBeforeTheFirstTickIsIdleAtThatTick) {
    // 5 ms of data; the engine's first tick comes only after the thread has
    // heard it out and stopped the buffer.
    AttachVoice(220);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    std::uint32_t ms = 0;
    for (; ms < 2'000 && Plays(); ms += kVoiceStepMs) {
        audio::AdvanceClock(kVoiceStepMs);
        Settle();
    }
    ASSERT_FALSE(Plays()) << "the thread never stopped the buffer";
    EXPECT_EQ(Step(), VoiceState::Idle) << "not left waiting to start until the start limit";
    EXPECT_TRUE(audio::Succeeded(last_));
    // It plays again from its start.
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    EXPECT_EQ(Step(), VoiceState::Playing);
}

TEST_F(StreamVoiceTest, ALoopingStreamGoesAroundItsDataWithoutAGap) {
    const std::uint32_t length = 3 * kSegment / 2;
    AttachVoice(length);
    ASSERT_EQ(voice_.SetLooping(1), audio::kOk);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    EXPECT_EQ(Bytes(0, kVoiceBufferBytes), Expected(length, 0, kVoiceBufferBytes));
    // 880 ms: the cursor is in segment 0 on its second lap; segment 0 was
    // refilled with the bytes after the first buffer while the cursor was in
    // segment 2, and segment 1 since.
    for (int i = 0; i < 110; ++i) Step();
    EXPECT_EQ(Bytes(0, kSegment), Expected(length, kVoiceBufferBytes, kSegment));
    EXPECT_EQ(Bytes(kSegment, kSegment), Expected(length, kVoiceBufferBytes + kSegment, kSegment));
    EXPECT_TRUE(Plays());
    EXPECT_EQ(PlayedUntilStopped(3'000), -1);
}

TEST_F(StreamVoiceTest, LoopingTurnedOnAfterTheEndKeepsTheStreamGoing) {
    AttachVoice(kSegment / 2);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    ASSERT_EQ(voice_.SetLooping(1), audio::kOk);
    Settle();
    EXPECT_EQ(PlayedUntilStopped(2'000), -1);
    EXPECT_EQ(Step(), VoiceState::Playing);
}

TEST_F(StreamVoiceTest, CommandsRunInTheOrderPosted) {
    // Posted in one burst, before the thread wakes.
    const std::uint32_t length = 48'000;
    const struct {
        bool positionFirst;
        bool beforeStart; // posted before the thread runs
        std::uint64_t segment0From, segment1From;
    } cases[] = {
        // The position, then Play: the buffer is primed from the position.
        {true, false, 4'000, 4'000 + kSegment},
        {true, true, 4'000, 4'000 + kSegment},
        // Play, then the position: the segment after the cursor's is filled
        // from the position at once.
        {false, false, 0, 4'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << (c.positionFirst ? "position first" : "play first") << (c.beforeStart ? ", before the start" : ""));
        const audio::WaveFormat format = audio::MakePcmFormat(1, kRate, 16);
        CSoundBuffer holder;
        ASSERT_EQ(
            CSoundBuffer::Create(&format, kVoiceBufferBytes, &holder, device_, kStreamVoiceFlags, audio::kNullGuid),
            audio::kOk);
        ASSERT_EQ(holder.GetBuffer(&buffer_), audio::kOk);
        CSoundStreamThread thread;
        std::unique_ptr<CWaveSource> source = Source(length);
        ASSERT_EQ(thread.Attach(buffer_, source), audio::kOk);
        if (!c.beforeStart) {
            ASSERT_EQ(thread.StartStreaming(), 1);
            Settle();
        }
        const auto post = [&](StreamCommandCode code, std::uint32_t value) {
            ASSERT_EQ(thread.PostCommand(code, value, 0), audio::kOk);
        };
        if (c.positionFirst) post(StreamCommandCode::SetPosition, 4'000);
        post(StreamCommandCode::Play, 0);
        if (!c.positionFirst) post(StreamCommandCode::SetPosition, 4'000);
        if (c.beforeStart) {
            ASSERT_EQ(thread.StartStreaming(), 1);
        }
        Settle();
        EXPECT_EQ(Bytes(0, kSegment), Expected(length, c.segment0From, kSegment));
        EXPECT_EQ(Bytes(kSegment, kSegment), Expected(length, c.segment1From, kSegment));
        EXPECT_TRUE(Plays());
        thread.Close(nullptr);
    }
}

// On the manual clock what a post asked for is done when the post returns:
// what the poster reads next and the next mix do not wait on the machine.
TEST_F(StreamVoiceTest, OnTheManualClockACommandHasRunWhenItsPostReturns) {
    const std::uint32_t length = 48'000;
    const audio::WaveFormat format = audio::MakePcmFormat(1, kRate, 16);
    CSoundBuffer holder;
    ASSERT_EQ(CSoundBuffer::Create(&format, kVoiceBufferBytes, &holder, device_, kStreamVoiceFlags, audio::kNullGuid),
        audio::kOk);
    ASSERT_EQ(holder.GetBuffer(&buffer_), audio::kOk);
    CSoundStreamThread thread;
    std::unique_ptr<CWaveSource> source = Source(length);
    ASSERT_EQ(thread.Attach(buffer_, source), audio::kOk);
    ASSERT_EQ(thread.StartStreaming(), 1);
    Settle();
    ASSERT_EQ(thread.PostCommand(StreamCommandCode::SetPosition, 4'000, 0), audio::kOk);
    std::uint32_t position = 0;
    ASSERT_EQ(thread.ReadPosition(position), audio::kOk);
    EXPECT_EQ(position, 4'000u);
    ASSERT_EQ(thread.PostCommand(StreamCommandCode::Play, 0, 0), audio::kOk);
    EXPECT_TRUE(Plays());
    EXPECT_EQ(Bytes(0, kSegment), Expected(length, 4'000, kSegment));
    ASSERT_EQ(thread.ReadPosition(position), audio::kOk);
    EXPECT_EQ(position, 4'000u + kVoiceBufferBytes);
    thread.Close(nullptr);
    // A closed thread takes no more commands.
    EXPECT_EQ(thread.PostCommand(StreamCommandCode::Stop, 0, 0), audio::kErrNotInitialized);
}

TEST_F(StreamVoiceTest, APositionAtOrPastTheEndWrapsOrEndsTheStream) {
    const std::uint32_t length = 2 * kVoiceBufferBytes;
    const struct {
        std::uint32_t looping;
        std::uint32_t request;
        bool ends;
    } cases[] = {
        {1, length, false}, // wraps to byte 0
        {1, length + 600, false},
        {0, length, true}, // as if the data had been heard
        {0, length + 600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.looping << " " << c.request);
        AttachVoice(length);
        ASSERT_EQ(voice_.SetLooping(c.looping), audio::kOk);
        ASSERT_EQ(voice_.Play(), audio::kOk);
        Settle();
        EXPECT_EQ(Step(), VoiceState::Playing);
        ASSERT_EQ(voice_.SetPositionBytes(c.request), audio::kOk);
        Settle();
        if (c.ends) {
            // The segment under the cursor and the silent one after it.
            const int stoppedAt = PlayedUntilStopped(1'000);
            ASSERT_GE(stoppedAt, 0);
            EXPECT_LE(static_cast<std::uint32_t>(stoppedAt), 2 * kSegmentMs + kSeenWithinMs);
            EXPECT_EQ(Step(), VoiceState::Idle);
        } else {
            // The segment after the cursor's holds the data from the wrapped
            // position.
            EXPECT_EQ(Bytes(kSegment, kSegment), Expected(length, c.request % length, kSegment));
            EXPECT_EQ(PlayedUntilStopped(1'000), -1);
        }
        EXPECT_TRUE(audio::Succeeded(last_));
        // The thread lives on: the voice plays again.
        EXPECT_TRUE(audio::Succeeded(voice_.Stop()));
        Step();
        ASSERT_EQ(voice_.Play(), audio::kOk);
        Settle();
        EXPECT_EQ(Step(), VoiceState::Playing);
        voice_.Close();
    }
}

TEST_F(StreamVoiceTest, AResumedStreamGoesOnAfterWhatItHadRead) {
    const std::uint32_t length = 5 * kBytesPerSecond;
    AttachVoice(length);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    for (int i = 0; i < 80; ++i) Step(); // 640 ms: segment 0 refilled once
    ASSERT_EQ(voice_.Pause(0), audio::kOk);
    Settle();
    EXPECT_FALSE(Plays());
    std::uint32_t read = 0;
    ASSERT_EQ(voice_.GetPositionBytes(read), audio::kOk);
    EXPECT_EQ(read, kVoiceBufferBytes + kSegment);
    std::uint32_t ms = 0;
    ASSERT_EQ(voice_.GetPosition(ms), audio::kOk);
    EXPECT_EQ(ms, (kVoiceBufferBytes + kSegment) * 1000 / kBytesPerSecond);
    ASSERT_EQ(voice_.Resume(0), audio::kOk);
    Settle();
    EXPECT_EQ(Bytes(0, kSegment), Expected(length, read, kSegment));
    EXPECT_EQ(Step(), VoiceState::Playing);
    std::uint32_t total = 0;
    ASSERT_EQ(voice_.GetLength(total), audio::kOk);
    EXPECT_EQ(total, 5'000u);
}

TEST_F(StreamVoiceTest, FrequencyChangesReachThePlayingBuffer) {
    AttachVoice(2 * kVoiceBufferBytes);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    EXPECT_EQ(Step(), VoiceState::Playing);
    ASSERT_EQ(voice_.SetFrequency(kRate / 2), audio::kOk);
    Settle();
    std::uint32_t hz = 0;
    ASSERT_EQ(buffer_->GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, kRate / 2);
    ASSERT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, kRate / 2);
    std::uint32_t bytes = 0;
    ASSERT_EQ(voice_.MsToBytes(1000, bytes), audio::kOk);
    EXPECT_EQ(bytes, kBytesPerSecond / 2);
    // A ramp sets the buffer itself at every tick; meanwhile a plain change
    // is refused and a reset fails.
    ASSERT_EQ(voice_.SetFrequencyRamp(kRate, 80), audio::kOk);
    EXPECT_EQ(voice_.SetFrequency(kRate / 4), audio::kFalse);
    EXPECT_EQ(voice_.ResetFrequency(), audio::kErrFail);
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_EQ(buffer_->GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, kRate);
    ASSERT_EQ(voice_.SetFrequency(kRate / 4), audio::kOk);
    Settle();
    ASSERT_EQ(voice_.ResetFrequency(), audio::kOk);
    Settle();
    ASSERT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, kRate); // the wave's own
    EXPECT_EQ(Step(), VoiceState::Playing);
}

TEST_F(StreamVoiceTest, AnEndedStreamThreadIsReportedByPlayAndUpdate) {
    auto fail = std::make_shared<std::atomic<bool>>(false);
    AttachVoice(std::make_unique<FailingSource>(Source(4 * kVoiceBufferBytes), fail));
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    EXPECT_EQ(Step(), VoiceState::Playing);
    // The next refill (once the cursor is in the last segment) cannot read:
    // the thread ends and lets go of the buffer.
    fail->store(true);
    for (int i = 0; i < 100 && audio::Succeeded(last_); ++i) Step();
    EXPECT_EQ(last_, kErrStreamThreadEnded);
    VoiceState state = VoiceState::Idle;
    EXPECT_EQ(voice_.Update(kVoiceStepMs, &state), kErrStreamThreadEnded);
    EXPECT_EQ(voice_.Play(), kErrStreamThreadEnded);
    EXPECT_FALSE(Plays());

    // Another source gives the voice a new thread.
    fail->store(false);
    std::unique_ptr<CWaveSource> next = Source(kVoiceBufferBytes);
    ASSERT_EQ(voice_.ReplaceSource(next), audio::kOk);
    EXPECT_EQ(Step(), VoiceState::Idle);
    ASSERT_EQ(voice_.Play(), audio::kOk);
    Settle();
    EXPECT_EQ(Step(), VoiceState::Playing);
    std::uint32_t bytes = 0;
    ASSERT_EQ(voice_.GetLengthBytes(bytes), audio::kOk);
    EXPECT_EQ(bytes, kVoiceBufferBytes);
}

TEST_F(StreamVoiceTest, RefusesWhatItCannotStream) {
    CStreamSoundVoice voice;
    std::unique_ptr<CWaveSource> empty = Source(0);
    EXPECT_TRUE(
        audio::Failed(CStreamSoundVoice::Create(empty.get(), &voice, device_, 0, kStreamVoiceFlags, audio::kNullGuid)));
    EXPECT_EQ(voice.IsReady(), audio::kErrNotInitialized);
    EXPECT_EQ(voice.Play(), audio::kErrNotInitialized);

    std::unique_ptr<CWaveSource> tune = Source(4'000);
    ASSERT_EQ(
        CStreamSoundVoice::Create(tune.get(), &voice, device_, 0, kStreamVoiceFlags, audio::kNullGuid), audio::kOk);
    EXPECT_EQ(voice.IsReady(), audio::kOk);
    EXPECT_EQ(voice.SegmentBytes(), kSegment);
    // Another format would play on this buffer at the wrong speed.
    const std::vector<std::uint8_t> stereo = kvtest::SimpleWave(Data(4'000), {1, 2, kRate, 16});
    auto other = std::make_unique<CBankWaveSource>();
    ASSERT_EQ(other->Open(stereo.data(), static_cast<std::uint32_t>(stereo.size())), audio::kOk);
    std::unique_ptr<CWaveSource> otherSource = std::move(other);
    EXPECT_EQ(voice.ReplaceSource(otherSource), audio::kErrBadFormat);
    std::unique_ptr<CWaveSource> none;
    EXPECT_EQ(voice.ReplaceSource(none), audio::kErrPointer);
    voice.Close();
}

} // namespace
