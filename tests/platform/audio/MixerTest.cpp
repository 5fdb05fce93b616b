// The mixer: volume and pan as gains, linear resampling at the buffer's
// frequency, looping without a gap, the end of a one-shot buffer, duplicates
// from their own cursor, and the notifications of passed positions and stops.
#include "platform/audio/AudioTestSupport.h"
#include "platform/os/Event.h"
#include "support/ThreadedSuites.h"

#include <cmath>
#include <numeric>

// Plays buffers of known samples and compares the mixed output with values worked out by hand.
// Most tests pull frames directly from the mixer with Render, which also moves the play cursors
// on; one lets the manual clock do this instead. The samples are 22,050 Hz like the output, so at
// the original frequency one buffer frame gives one output frame. Playing buffers add up in one
// mixer, so the table tests stop each looping buffer before starting the next case. The
// notification tests have a fixture of their own that ties events to byte offsets.
KV_THREADED_SUITE(MixerTest);

namespace {

using kvtest::ManualAudioTest;

// Far enough below 32767 that a single buffer at full volume does not clip, so the output shows
// the gain alone.
constexpr std::int16_t kLevel = 16000;

std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t value) {
    return std::vector<std::int16_t>(frames, value);
}

class MixerTest : public ManualAudioTest {};

// The gain is 10^(volume/2000). For -600 that is 0.50119, and 16000 times this is 8018.99, rounded
// to 8019; -2000 gives exactly a tenth, 1600. The lowest volume must be true silence.
TEST_F(MixerTest, VolumeScalesByTenToTheHundredthsOfADecibelOverTwoThousand) {
    struct Case {
        std::int32_t volume;
        std::int16_t expected;
    };
    const Case cases[] = {
        {0, kLevel},
        {-600, 8019}, // half the amplitude, within the rounding of 6 dB
        {-1200, 4019},
        {-2000, 1600},
        {audio::kMinVolume, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        const std::vector<std::int16_t> samples = Constant(64, kLevel);
        auto buffer = MakeBuffer(samples);
        ASSERT_EQ(buffer->SetVolume(c.volume), audio::kOk);
        ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
        const std::vector<std::int16_t> out = Render(32);
        EXPECT_EQ(out[0], c.expected);
        // The first and last frames must match: the gain holds from the start and does not fade
        // in.
        EXPECT_EQ(out[31], c.expected);
        // A looping buffer never ends by itself and would add to the next case's mix.
        ASSERT_EQ(buffer->Stop(), audio::kOk);
    }
}

TEST_F(MixerTest, MinusSixHundredIsHalfTheAmplitude) {
    auto buffer = MakeBuffer(Constant(64, kLevel));
    ASSERT_EQ(buffer->SetVolume(-600), audio::kOk);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    // The tolerance is 80 either way. The exact gain gives 8019, which is 19 above half.
    EXPECT_NEAR(Render(16)[8], kLevel / 2, kLevel * 0.005);
}

TEST_F(MixerTest, PanSilencesTheOtherSideOnAStereoOutput) {
    // The rate stays at 22,050 Hz so that only the channel count changes and no resampling comes
    // in.
    ASSERT_EQ(device->SetPrimaryFormat(audio::MakePcmFormat(2, 22050, 16)), audio::kOk);
    struct Case {
        std::int32_t pan;
        std::int16_t left, right;
    };
    // Pan turns one side down and leaves the other at full level. A pan of -600 lowers the right
    // side by the same law as a volume of -600, hence 8019 again.
    const Case cases[] = {
        {audio::kPanLeft, kLevel, 0},
        {audio::kPanRight, 0, kLevel},
        {audio::kPanCenter, kLevel, kLevel},
        {-600, kLevel, 8019},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        auto buffer = MakeBuffer(Constant(64, kLevel));
        ASSERT_EQ(buffer->SetPan(c.pan), audio::kOk);
        ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
        const std::vector<std::int16_t> out = Render(4);
        // The output is interleaved, so indexes 2 and 3 are the left and right samples of the
        // second frame.
        EXPECT_EQ(out[2], c.left);
        EXPECT_EQ(out[3], c.right);
        ASSERT_EQ(buffer->Stop(), audio::kOk);
    }
}

TEST_F(MixerTest, SamplesOfEveryFormatMixToTheSameOutput) {
    // One frame of full-scale positive and half-scale negative samples.
    struct Case {
        audio::WaveFormat format;
        std::vector<std::uint8_t> bytes;
        std::int16_t expected;
    };
    // 8-bit samples are unsigned around 0x80: 0xC0 is 64 above the middle and scales by 256 to
    // 16384. Stereo sources are averaged on a mono output: 0x1000 and 0x3000 give 0x2000, and +64
    // with -64 gives 0.
    const Case cases[] = {
        {audio::MakePcmFormat(1, 22050, 8), {0xC0, 0xC0, 0xC0, 0xC0}, 64 * 256},
        {audio::MakePcmFormat(1, 22050, 8), {0x80, 0x80, 0x80, 0x80}, 0},
        {audio::MakePcmFormat(2, 22050, 8), {0xC0, 0x40, 0xC0, 0x40}, 0}, // left and right cancel on mono
        {audio::MakePcmFormat(2, 22050, 16), {0x00, 0x10, 0x00, 0x30, 0x00, 0x10, 0x00, 0x30}, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format.channels << "x" << c.format.bitsPerSample);
        auto buffer = MakeBufferOfBytes(c.bytes, c.format);
        ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
        // The second frame exists in each case, since the buffers hold four, four, two and two
        // frames.
        EXPECT_EQ(Render(2)[1], c.expected);
        ASSERT_EQ(buffer->Stop(), audio::kOk);
    }
}

// Two buffers at 30000 sum to 60000, which must saturate at 32767 rather than wrap round to a
// negative sample.
TEST_F(MixerTest, TheSumClipsAtSixteenBits) {
    auto a = MakeBuffer(Constant(8, 30000));
    auto b = MakeBuffer(Constant(8, 30000));
    auto c = MakeBuffer(Constant(8, -30000));
    auto d = MakeBuffer(Constant(8, -30000));
    ASSERT_EQ(a->Play(0, audio::kPlayLooping), audio::kOk);
    ASSERT_EQ(b->Play(0, audio::kPlayLooping), audio::kOk);
    EXPECT_EQ(Render(1)[0], 32767);
    // The positive pair has to stop first. Together with the negative pair the sum would be 0 and
    // show no clipping.
    ASSERT_EQ(a->Stop(), audio::kOk);
    ASSERT_EQ(b->Stop(), audio::kOk);
    ASSERT_EQ(c->Play(0, audio::kPlayLooping), audio::kOk);
    ASSERT_EQ(d->Play(0, audio::kPlayLooping), audio::kOk);
    EXPECT_EQ(Render(1)[0], -32768);
}

// At 11,025 Hz the cursor moves half a source frame per output frame, so output 1 lies midway
// between 0 and 1000 and gives 500. Seven frames end exactly on the last sample, at position 3.0;
// an eighth would fall beyond it.
TEST_F(MixerTest, HalfTheFrequencyInterpolatesBetweenSamples) {
    const std::int16_t ramp[] = {0, 1000, 2000, 3000};
    auto buffer = MakeBuffer(ramp);
    ASSERT_EQ(buffer->SetFrequency(11025), audio::kOk);
    ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
    const std::vector<std::int16_t> out = Render(7);
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000}));
}

TEST_F(MixerTest, LoopingWrapsWithoutAGap) {
    // The values are distinct and start at 1, so a repeated or skipped frame shows up, and so does
    // a silent one.
    std::vector<std::int16_t> ramp(50);
    std::iota(ramp.begin(), ramp.end(), std::int16_t{1});
    auto buffer = MakeBuffer(ramp);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    // 125 frames are two and a half passes of the 50-frame buffer. The cursor ends on frame 25,
    // which is byte 50.
    const std::vector<std::int16_t> out = Render(125);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], ramp[i % ramp.size()]) << i;
    EXPECT_TRUE(IsPlaying(*buffer));
    std::uint32_t play = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), audio::kOk);
    EXPECT_EQ(play, 25u * 2);
}

TEST_F(MixerTest, AOneShotBufferStopsAtItsEndAndTheRestIsSilence) {
    auto buffer = MakeBuffer(Constant(10, kLevel));
    ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
    const std::vector<std::int16_t> out = Render(20);
    EXPECT_EQ(out[9], kLevel);
    EXPECT_EQ(out[10], 0);
    EXPECT_FALSE(IsPlaying(*buffer));
    // The status flag is not enough: the mixer itself must no longer count the buffer as playing.
    EXPECT_EQ(device->GetMixer().PlayingCount(), 0u);
}

TEST_F(MixerTest, AHigherFrequencyEndsSoonerOnTheClock) {
    // 2,205 frames: 100 ms at the wave's own 22,050 Hz.
    struct Case {
        std::uint32_t frequency;
        std::uint32_t endMs;
    };
    const Case cases[] = {{22050, 100}, {44100, 50}, {11025, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        auto buffer = MakeBuffer(Constant(2205, kLevel));
        ASSERT_EQ(buffer->SetFrequency(c.frequency), audio::kOk);
        ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
        // Checks 1 ms before the end and 1 ms after it, leaving the exact moment of the end open.
        // At 44,100 Hz, 2,205 frames last 50 ms, so the checks fall at 49 and 51 ms.
        audio::AdvanceClock(c.endMs - 1);
        EXPECT_TRUE(IsPlaying(*buffer));
        audio::AdvanceClock(2);
        EXPECT_FALSE(IsPlaying(*buffer));
    }
}

TEST_F(MixerTest, ADuplicateSoundsThePrototypesSamplesFromItsOwnCursor) {
    std::vector<std::int16_t> ramp(40);
    std::iota(ramp.begin(), ramp.end(), std::int16_t{100});
    auto prototype = MakeBuffer(ramp);
    ASSERT_EQ(prototype->SetVolume(-600), audio::kOk);
    std::shared_ptr<audio::Buffer> duplicate;
    ASSERT_EQ(device->DuplicateBuffer(prototype, duplicate), audio::kOk);
    // The prototype was at -600 when it was duplicated. Full volume here lets the ramp come
    // through unscaled, and the prototype must still report -600 afterwards.
    ASSERT_EQ(duplicate->SetVolume(0), audio::kOk);
    // Positions are in bytes: byte 20 is frame 10, whose sample is 110.
    ASSERT_EQ(duplicate->SetCurrentPosition(10 * 2), audio::kOk);
    ASSERT_EQ(duplicate->Play(0, 0), audio::kOk);
    const std::vector<std::int16_t> out = Render(5);
    EXPECT_EQ(out, (std::vector<std::int16_t>{110, 111, 112, 113, 114}));
    // The prototype kept its own cursor, state and volume.
    std::uint32_t play = 1;
    ASSERT_EQ(prototype->GetCurrentPosition(&play, nullptr), audio::kOk);
    EXPECT_EQ(play, 0u);
    EXPECT_FALSE(IsPlaying(*prototype));
    std::int32_t volume = 0;
    ASSERT_EQ(prototype->GetVolume(volume), audio::kOk);
    EXPECT_EQ(volume, -600);
    // Samples written through the prototype sound in the duplicate.
    kvtest::Fill(*prototype, kvtest::SampleBytes(Constant(40, 7)));
    // The duplicate is still playing, now at frame 15 of 40. It reads the new value because both
    // buffers share one set of samples.
    EXPECT_EQ(Render(1)[0], 7);
}

// Arm has to come before Play, because positions are refused while the buffer plays. The failed
// ASSERTs inside it leave only Arm, not the test that called it.
class MixerNotificationTest : public ManualAudioTest {
protected:
    // A 100-frame buffer with events at the given byte offsets.
    void Arm(std::span<const std::uint32_t> offsets) {
        buffer = MakeBuffer(Constant(100, kLevel));
        std::unique_ptr<audio::BufferNotify> notify;
        ASSERT_EQ(buffer->QueryNotify(notify), audio::kOk);
        std::vector<audio::NotifyPosition> positions;
        for (const std::uint32_t offset : offsets) {
            events.push_back(os::Event::Create(true, false));
            // The buffer gets its own handle to the event, while the one in events stays here for
            // SetEvents to query.
            positions.push_back({offset, events.back().Duplicate()});
        }
        ASSERT_EQ(notify->SetNotificationPositions(positions), audio::kOk);
    }
    // Gives the state of the events in the order of the offsets passed to Arm.
    std::vector<bool> SetEvents() {
        std::vector<bool> set;
        for (const os::Handle& event : events) set.push_back(os::Event::IsSet(event));
        return set;
    }

    std::shared_ptr<audio::Buffer> buffer;
    std::vector<os::Handle> events;
};

// At 2 bytes a frame, offsets 40, 80 and 120 are frames 20, 40 and 60. The second render takes 21
// frames so that it includes frame 60. The expected lists add up, since events set earlier stay
// set.
TEST_F(MixerNotificationTest, PassedPositionsAreSetAndTheOthersNot) {
    const std::uint32_t offsets[] = {0, 40, 80, 120, audio::kNotifyAtStop};
    Arm(offsets);
    ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
    (void)Render(40); // frames 0 to 39: bytes 0 and 40 passed, 80 not yet
    EXPECT_EQ(SetEvents(), (std::vector<bool>{true, true, false, false, false}));
    (void)Render(21); // frames 40 to 60
    EXPECT_EQ(SetEvents(), (std::vector<bool>{true, true, true, true, false}));
    (void)Render(100); // the end: the stop position
    EXPECT_EQ(SetEvents(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(MixerNotificationTest, StopSetsOnlyTheStopPositions) {
    // Byte 100 is frame 50, which ten rendered frames do not reach. Stopping must not set it.
    const std::uint32_t offsets[] = {100, audio::kNotifyAtStop};
    Arm(offsets);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    (void)Render(10);
    EXPECT_EQ(SetEvents(), (std::vector<bool>{false, false}));
    ASSERT_EQ(buffer->Stop(), audio::kOk);
    EXPECT_EQ(SetEvents(), (std::vector<bool>{false, true}));
}

TEST_F(MixerNotificationTest, PositionsAreRefusedPastTheEndAndWhilePlaying) {
    Arm({});
    std::unique_ptr<audio::BufferNotify> notify;
    ASSERT_EQ(buffer->QueryNotify(notify), audio::kOk);
    os::Handle event = os::Event::Create(true, false);
    std::vector<audio::NotifyPosition> past;
    // The buffer is 200 bytes long, so its last valid offset is 199 and 200 is the first one
    // refused.
    past.push_back({200, event.Duplicate()});
    EXPECT_EQ(notify->SetNotificationPositions(past), audio::kErrInvalidArg);
    // The offset is fine here, but the entry has no event to set.
    std::vector<audio::NotifyPosition> empty(1);
    empty[0].offset = 0;
    EXPECT_EQ(notify->SetNotificationPositions(empty), audio::kErrInvalidArg);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    std::vector<audio::NotifyPosition> fine;
    fine.push_back({0, event.Duplicate()});
    // Both offset and event are valid now, so the different error code points to the playing
    // state.
    EXPECT_EQ(notify->SetNotificationPositions(fine), audio::kErrInvalidCall);
}

} // namespace
