// Static voices ticked by hand: the state machine, pause and resume fades,
// volume ramps that stop the voice, the start and stop limits, lost buffers,
// and byte and time conversions of long waves.
//
// The audio clock stands still (manual), so no buffer plays past its start
// unless a test says so; the tests drive Update with the engine's 8-ms tick
// and steer the buffer directly where the voice waits for it.
#include <gtest/gtest.h>

#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundBuffer.h"
#include "sound/StaticSoundVoice.h"
#include "sound/MappedWaveSource.h"
#include "sound/WaveSource.h"
#include "support/TempFolder.h"
#include "WaveImage.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// The engine's tick and its buffer flags (volume and frequency control,
// deferred placement, the current-position mode).
constexpr std::uint32_t kTickMs = 8;
// A level read back from the buffer may differ from the level set by one
// hundredth of a decibel (the conversion truncates): about 0.15 % of it.
constexpr float kOneStep = 0.002f;
// Pan control is left out on purpose of the flags: PanNeedsPanControl expects the fixture's voice
// to refuse SetPan and adds kBufferCtrlPan for a voice of its own.
constexpr std::uint32_t kEngineFlags =
    audio::kBufferLocDefer | audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferGetCurrentPosition2;

// Each test starts with voice_ attached to a 4,000-byte wave and Idle. Helpers that ask voice_
// report what the voice believes, while BufferPlays asks the buffer itself; the two differ during
// a pause fade, so tests check both.
class StaticVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::UseManualClock();
        ASSERT_EQ(audio::Device::Create(device_), audio::kOk);
        image_ = kvtest::SimpleWave(kvtest::CountingBytes(4'000));
        ASSERT_EQ(AttachOver(image_, voice_, kEngineFlags), audio::kOk);
    }
    // The voice is closed before the fixture drops its own references to the buffer and the
    // device. The clock is switched back last, so that the manual clock does not carry over into
    // the next fixture.
    void TearDown() override {
        voice_.Close();
        buffer_.reset();
        device_.reset();
        audio::UseSteadyClock();
    }

    // Attaches `voice` to a buffer of the image's wave made here, keeping the
    // buffer in buffer_ so that the test can steer it.
    audio::Result AttachOver(
        const std::vector<std::uint8_t>& image, CStaticSoundVoice& voice, std::uint32_t flags, bool fill = true) {
        // Every early return below comes before Attach, so a failure there leaves the voice as it
        // was.
        auto source = std::make_unique<CBankWaveSource>();
        if (const audio::Result r = source->Open(image.data(), static_cast<std::uint32_t>(image.size()));
            audio::Failed(r))
            return r;
        // Stays 0 for a wave without data. The results of the two getters are dropped because the
        // source has just opened successfully.
        std::uint32_t size = 0;
        WaveFormatCopy format;
        (void)source->GetSize(size);
        (void)source->GetFormat(format);
        auto holder = std::make_unique<CSoundBuffer>();
        // A wave shorter than the smallest buffer, even an empty one, still asks for a buffer of
        // legal size, so the request never falls below the minimum.
        const std::uint32_t bytes = std::max(size, audio::kMinBufferBytes);
        if (const audio::Result r =
                CSoundBuffer::Create(&format.format, bytes, holder.get(), device_, flags, audio::kNullGuid);
            audio::Failed(r))
            return r;
        // Each call points buffer_ at the newest buffer. After a test attaches a second voice,
        // buffer_ and BufferPlays no longer speak of voice_, while State, Tick, BufferLevel and
        // Cursor still do.
        if (const audio::Result r = holder->GetBuffer(&buffer_); audio::Failed(r)) return r;
        // Attach is given a named pointer of the base type, so the concrete reader is moved into
        // one first.
        std::unique_ptr<CWaveSource> reader = std::move(source);
        return CStaticSoundVoice::Attach(&voice, holder, reader, fill);
    }

    // Returns the state after the last tick and ignores the results of Update. Tick(63) passes 504
    // ms in 63 steps, not in one long one, so limits and fades are met at 8-ms grain. Zero ticks
    // would return Idle whatever the voice's state.
    VoiceState Tick(std::uint32_t ticks = 1) {
        VoiceState state = VoiceState::Idle;
        for (std::uint32_t i = 0; i < ticks; ++i) (void)voice_.Update(kTickMs, &state);
        return state;
    }
    // Reads the state without passing time, so it can be called between two ticks without moving a
    // fade or a limit.
    VoiceState State() {
        VoiceState state = VoiceState::Idle;
        EXPECT_EQ(voice_.GetState(state), audio::kOk);
        return state;
    }
    bool BufferPlays() {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer_->GetStatus(status), audio::kOk);
        return (status & audio::kStatusPlaying) != 0;
    }
    // What the buffer is set to right now, which a fade or ramp moves. GetVolume gives the
    // standing level instead. The start value of -1 keeps a failed read from passing for silence.
    float BufferLevel() {
        float level = -1.0f;
        EXPECT_EQ(voice_.GetBufferVolume(level), audio::kOk);
        return level;
    }
    // Exact comparisons with this value hold because the manual clock does not move the cursor
    // between calls.
    std::uint32_t Cursor() {
        std::uint32_t bytes = 0;
        EXPECT_EQ(voice_.GetPositionBytes(bytes), audio::kOk);
        return bytes;
    }

    // Uses up one tick, since Play alone only reaches Starting; times in the tests count from
    // after it. A failed ASSERT here leaves this helper only, not the test that called it.
    void ToPlaying() {
        ASSERT_EQ(voice_.Play(), audio::kOk);
        ASSERT_EQ(Tick(), VoiceState::Playing);
    }

    std::shared_ptr<audio::Device> device_;
    std::shared_ptr<audio::Buffer> buffer_;
    // Declared before voice_ and so destroyed after it, which keeps the bytes alive for as long as
    // the voice may read them.
    std::vector<std::uint8_t> image_;
    CStaticSoundVoice voice_;
};

// --- the state table ---

struct TransitionCase {
    const char* name;
    // Brings a freshly attached voice into the state the case starts from. It returns nothing
    // because the ASSERT macros need a void function.
    std::function<void(StaticVoiceTest&, CStaticSoundVoice&, audio::Buffer&)> from;
    // Makes the one request or tick under test and hands back its result for comparison. Helpers
    // of this kind use EXPECT, as ASSERT does not compile in a function that returns a value.
    std::function<audio::Result(StaticVoiceTest&, CStaticSoundVoice&, audio::Buffer&)> event;
    audio::Result result;
    VoiceState to;
};

// Nothing to do: a voice is Idle once attached.
void FromIdle(StaticVoiceTest&, CStaticSoundVoice&, audio::Buffer&) {}
// No tick follows, because the first one would already find the buffer playing and move the voice
// on to Playing.
void FromStarting(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { ASSERT_EQ(v.Play(), audio::kOk); }
void FromPlaying(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) {
    ASSERT_EQ(v.Play(), audio::kOk);
    VoiceState s;
    (void)v.Update(kTickMs, &s);
    ASSERT_EQ(s, VoiceState::Playing);
}
void FromPaused(StaticVoiceTest& t, CStaticSoundVoice& v, audio::Buffer& b) {
    FromPlaying(t, v, b);
    ASSERT_EQ(v.Pause(0), audio::kOk);
}
// Ends before any tick, since the next Update sees the stopped buffer and takes the voice to Idle.
void FromStopping(StaticVoiceTest& t, CStaticSoundVoice& v, audio::Buffer& b) {
    FromPlaying(t, v, b);
    ASSERT_EQ(v.Stop(), audio::kOk);
}

audio::Result DoPlay(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.Play(); }
audio::Result DoStop(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.Stop(); }
audio::Result DoPause(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.Pause(0); }
audio::Result DoResume(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.Resume(0); }
audio::Result DoTick(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.Update(kTickMs, nullptr); }
// The value has to differ from the voice's current priority: the table expects a real change to
// send a Playing voice back to Starting.
audio::Result DoPriority(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.SetPriority(7); }
audio::Result DoLooping(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) { return v.SetLooping(1); }
// Stopping the buffer behind the voice's back stands for the wave running out, which cannot happen
// by itself while the clock stands still. The state pointer may be null.
audio::Result BufferEndsThenTick(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer& b) {
    EXPECT_EQ(b.Stop(), audio::kOk);
    return v.Update(kTickMs, nullptr);
}
// No pan ramp exists here, and the flag still fires on the very next tick: a ramp that is absent
// counts as one that has ended.
audio::Result StopFlagWithoutRampThenTick(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer&) {
    EXPECT_EQ(v.SetStopFlags(StopAtPanRampEnd), audio::kOk);
    return v.Update(kTickMs, nullptr);
}
audio::Result BufferLostThenTick(StaticVoiceTest&, CStaticSoundVoice& v, audio::Buffer& b) {
    b.MarkLost();
    return v.Update(kTickMs, nullptr);
}

TEST_F(StaticVoiceTest, StateTable) {
    const TransitionCase cases[] = {
        {"Idle: Play", FromIdle, DoPlay, audio::kOk, VoiceState::Starting},
        {"Paused: Play", FromPaused, DoPlay, audio::kOk, VoiceState::Starting},
        {"Stopping: Play", FromStopping, DoPlay, audio::kOk, VoiceState::Starting},
        {"Paused: Resume", FromPaused, DoResume, audio::kOk, VoiceState::Starting},
        {"Playing: SetPriority with a change", FromPlaying, DoPriority, audio::kOk, VoiceState::Starting},
        {"Starting: SetLooping with a change", FromStarting, DoLooping, audio::kOk, VoiceState::Starting},
        {"Starting: the buffer plays at a tick", FromStarting, DoTick, audio::kOk, VoiceState::Playing},
        {"Playing: the buffer ends", FromPlaying, BufferEndsThenTick, audio::kOk, VoiceState::Stopping},
        {"Playing: a stop flag fires", FromPlaying, StopFlagWithoutRampThenTick, audio::kOk, VoiceState::Stopping},
        {"Playing: Stop", FromPlaying, DoStop, audio::kOk, VoiceState::Stopping},
        {"Starting: Stop", FromStarting, DoStop, audio::kOk, VoiceState::Stopping},
        {"Paused: Stop", FromPaused, DoStop, audio::kOk, VoiceState::Stopping},
        {"Playing: Pause", FromPlaying, DoPause, audio::kOk, VoiceState::Paused},
        {"Starting: Pause", FromStarting, DoPause, audio::kOk, VoiceState::Paused},
        {"Idle: Pause", FromIdle, DoPause, audio::kOk, VoiceState::Paused},
        {"Stopping: Pause", FromStopping, DoPause, audio::kOk, VoiceState::Paused},
        {"Stopping: the buffer has stopped", FromStopping, DoTick, audio::kOk, VoiceState::Idle},
        {"Stopping: the buffer is lost", FromStopping, BufferLostThenTick, audio::kOk, VoiceState::Idle},
        // Requests that change nothing.
        {"Playing: Play", FromPlaying, DoPlay, audio::kFalse, VoiceState::Playing},
        {"Starting: Play", FromStarting, DoPlay, audio::kFalse, VoiceState::Starting},
        {"Idle: Stop", FromIdle, DoStop, audio::kFalse, VoiceState::Idle},
        {"Stopping: Stop", FromStopping, DoStop, audio::kFalse, VoiceState::Stopping},
        {"Paused: Pause", FromPaused, DoPause, audio::kFalse, VoiceState::Paused},
        {"Playing: Resume", FromPlaying, DoResume, audio::kFalse, VoiceState::Playing},
        {"Idle: Resume", FromIdle, DoResume, audio::kErrFail, VoiceState::Idle},
        {"Idle: a tick", FromIdle, DoTick, audio::kOk, VoiceState::Idle},
        {"Paused: a tick", FromPaused, DoTick, audio::kOk, VoiceState::Paused},
    };
    // Every case gets a voice and a buffer of its own, so no state leaks from one row to the next.
    // A wrong result or state is reported under the case's name and the loop goes on; only a
    // failed attach ends the table.
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CStaticSoundVoice voice;
        ASSERT_EQ(AttachOver(image_, voice, kEngineFlags), audio::kOk);
        // AttachOver has just replaced buffer_, so this is the buffer of the case's voice and not
        // the one made in SetUp.
        c.from(*this, voice, *buffer_);
        EXPECT_EQ(c.event(*this, voice, *buffer_), c.result);
        // Read with GetState and not with another tick, which could itself change the state:
        // Stopping would become Idle.
        VoiceState state = VoiceState::Idle;
        EXPECT_EQ(voice.GetState(state), audio::kOk);
        EXPECT_EQ(state, c.to);
    }
}

TEST_F(StaticVoiceTest, PlayRewindsOnlyAVoiceThatIsNotSounding) {
    ToPlaying();
    ASSERT_EQ(voice_.SetPositionBytes(1'000), audio::kOk);
    // The voice is sounding, so Play answers kFalse and leaves the cursor at 1,000. From Paused
    // the same call succeeds and starts over at 0; keeping the position is what Resume is for.
    EXPECT_EQ(voice_.Play(), audio::kFalse);
    EXPECT_EQ(Cursor(), 1'000u);
    ASSERT_EQ(voice_.Pause(0), audio::kOk);
    EXPECT_EQ(voice_.Play(), audio::kOk);
    EXPECT_EQ(Cursor(), 0u);
}

TEST_F(StaticVoiceTest, AnEmptyVoiceAnswersNotInitialized) {
    CStaticSoundVoice empty;
    // Starts as Playing so that the Idle expected below proves Update wrote the state even though
    // it failed.
    VoiceState state = VoiceState::Playing;
    EXPECT_EQ(empty.Play(), audio::kErrNotInitialized);
    EXPECT_EQ(empty.IsReady(), audio::kErrNotInitialized);
    EXPECT_EQ(empty.SetVolume(0.5f), audio::kErrNotInitialized);
    EXPECT_EQ(empty.Update(kTickMs, &state), audio::kErrNotInitialized);
    EXPECT_EQ(state, VoiceState::Idle);
    EXPECT_EQ(voice_.IsReady(), audio::kOk);
}

// --- fades and ramps ---

TEST_F(StaticVoiceTest, APauseFadeOf500MsEndsOnTheSixtyThirdTick) {
    ToPlaying();
    ASSERT_EQ(voice_.SetVolume(0.5f), audio::kOk);
    // Taken from the buffer and not written as 0.5, because the level loses a little in the
    // conversion; only the value read back can be compared exactly later.
    const float before = BufferLevel();
    ASSERT_EQ(voice_.SetPositionBytes(600), audio::kOk);

    // The fade ends on the first tick that reaches 500 ms: 62 ticks make 496 ms and the 63rd makes
    // 504.
    ASSERT_EQ(voice_.Pause(500), audio::kOk);
    EXPECT_EQ(State(), VoiceState::Paused); // at once
    float standing = 0.0f;
    // The standing level ignores the fade, so callers see the volume the voice will return to and
    // not the falling one.
    EXPECT_EQ(voice_.GetVolume(standing), audio::kOk);
    EXPECT_EQ(standing, before);

    // The level falls (in whole hundredths of a decibel, so the flat ends of
    // the curve may repeat a value) and is not silent before the last tick.
    float last = before;
    // The voice has been Paused since the call, yet its buffer has to keep playing through all of
    // these ticks, or the fade could not be heard.
    for (int tick = 1; tick <= 62; ++tick) {
        Tick();
        ASSERT_TRUE(BufferPlays()) << tick;
        const float level = BufferLevel();
        ASSERT_LE(level, last) << tick;
        // 31 ticks are 248 of 500 ms, where a fall from about 0.5 should be near 0.25; the bound
        // leaves room for rounding.
        if (tick == 31) {
            EXPECT_LT(level, 0.3f); // half way
        }
        last = level;
    }
    EXPECT_GT(last, 0.0f);
    Tick(); // 504 ms
    EXPECT_FALSE(BufferPlays());
    EXPECT_EQ(State(), VoiceState::Paused);
    EXPECT_EQ(BufferLevel(), before); // back at the level from before the fade
    EXPECT_EQ(Cursor(), 600u);        // kept for the resume

    EXPECT_EQ(voice_.Resume(0), audio::kOk);
    // The buffer was really stopped, so the voice passes through Starting again, from byte 600 and
    // not from the beginning as with Play.
    EXPECT_EQ(State(), VoiceState::Starting);
    EXPECT_TRUE(BufferPlays());
    EXPECT_EQ(Cursor(), 600u);
    EXPECT_EQ(BufferLevel(), before);
}

TEST_F(StaticVoiceTest, ResumeDuringAPauseFadeEndsItAtTheEarlierLevel) {
    ToPlaying();
    ASSERT_EQ(voice_.SetVolume(0.5f), audio::kOk);
    const float before = BufferLevel();
    ASSERT_EQ(voice_.Pause(500), audio::kOk);
    // 160 of 500 ms: well inside the fade, so the buffer has not been stopped yet.
    Tick(20);
    EXPECT_EQ(voice_.Play(), audio::kFalse); // the buffer still plays
    // Also kFalse, as nothing has to be restarted. After it the voice is Playing directly, without
    // passing through Starting, and the level is back at once instead of rising.
    EXPECT_EQ(voice_.Resume(0), audio::kFalse);
    EXPECT_EQ(State(), VoiceState::Playing);
    EXPECT_EQ(BufferLevel(), before);
}

TEST_F(StaticVoiceTest, AResumeFadeRisesFromSilenceToTheEarlierLevel) {
    ToPlaying();
    ASSERT_EQ(voice_.SetVolume(0.5f), audio::kOk);
    const float before = BufferLevel();
    ASSERT_EQ(voice_.Pause(0), audio::kOk);
    ASSERT_EQ(voice_.Resume(300), audio::kOk);
    // Silent before any tick, so the buffer never sounds at full level ahead of the fade.
    EXPECT_EQ(BufferLevel(), 0.0f);
    float standing = 0.0f;
    EXPECT_EQ(voice_.GetVolume(standing), audio::kOk);
    EXPECT_EQ(standing, before);
    EXPECT_EQ(voice_.SetVolume(1.0f), audio::kFalse); // no fighting the fade
    ASSERT_EQ(Tick(), VoiceState::Playing);           // the start tick
    // The start tick does not count towards the fade. If it did, the check at 296 ms would already
    // stand at 304, past the 300 ms, and SetVolume would be accepted there.
    Tick(19);                                         // 152 ms of fade: about half way
    EXPECT_GT(BufferLevel(), 0.2f);
    EXPECT_LT(BufferLevel(), 0.3f);
    Tick(18); // 296 ms
    EXPECT_EQ(voice_.SetVolume(1.0f), audio::kFalse);
    Tick(); // 304 ms
    EXPECT_NEAR(BufferLevel(), before, kOneStep);
    EXPECT_EQ(voice_.SetVolume(1.0f), audio::kOk); // the fade is gone
}

TEST_F(StaticVoiceTest, AVolumeRampWithStopAtItsEndStopsAtOneSecondAndRestoresTheLevel) {
    ToPlaying();
    ASSERT_EQ(voice_.SetVolume(0.8f), audio::kOk);
    const float before = BufferLevel();
    ASSERT_EQ(voice_.SetVolumeRamp(0.0f, 1'000), audio::kOk);
    // Flag and ramp are both set before the next tick. A stop flag left without its ramp fires at
    // once, as StopFlagWithoutRampThenTick shows for pan.
    ASSERT_EQ(voice_.SetStopFlags(StopAtVolumeRampEnd), audio::kOk);
    float standing = 0.0f;
    EXPECT_EQ(voice_.GetVolume(standing), audio::kOk);
    EXPECT_EQ(standing, before);
    EXPECT_EQ(voice_.SetVolume(1.0f), audio::kFalse);

    // 124 ticks are 992 ms, one short of the end. The 125th makes exactly 1,000, and reaching the
    // duration is enough to end a ramp, unlike the start and stop limits, which must be exceeded.
    EXPECT_EQ(Tick(124), VoiceState::Playing); // 992 ms
    EXPECT_LT(BufferLevel(), 0.01f);
    EXPECT_EQ(Tick(), VoiceState::Stopping); // 1,000 ms
    EXPECT_FALSE(BufferPlays());
    EXPECT_NEAR(BufferLevel(), before, kOneStep); // ready for the next play
    EXPECT_EQ(voice_.GetVolumeRamp(nullptr), audio::kFalse);
    // Starts nonzero so that the 0 below has to come from the call. kFalse means that no flag is
    // set, since firing clears it.
    VoiceStopFlags flags = 1;
    EXPECT_EQ(voice_.GetStopFlags(flags), audio::kFalse);
    EXPECT_EQ(flags, 0u);
}

TEST_F(StaticVoiceTest, ARampWithoutStopFlagEndsAtItsTargetAndIsDropped) {
    ToPlaying();
    ASSERT_EQ(voice_.SetVolumeRamp(0.25f, 100), audio::kOk);
    // The second ramp is accepted although the answer is kFalse: GetVolumeRamp then reports the
    // new target of 0.5.
    EXPECT_EQ(voice_.SetVolumeRamp(0.5f, 100), audio::kFalse); // replaced
    CEasedValue ramp;
    EXPECT_EQ(voice_.GetVolumeRamp(&ramp), audio::kOk);
    EXPECT_EQ(ramp.to, 0.5f);
    // A ramp needs a duration. The refused call leaves the running ramp alone, which still ends
    // near 0.5 below.
    EXPECT_EQ(voice_.SetVolumeRamp(0.5f, 0), audio::kErrInvalidArg);
    Tick(13); // 104 ms
    EXPECT_EQ(State(), VoiceState::Playing);
    EXPECT_EQ(voice_.GetVolumeRamp(nullptr), audio::kFalse);
    EXPECT_NEAR(BufferLevel(), 0.5f, 0.002f);
}

TEST_F(StaticVoiceTest, FrequencyRampsRunInWholeHertzWithinTheDeviceRange) {
    ToPlaying();
    ASSERT_EQ(voice_.SetFrequencyRamp(11'025, 64), audio::kOk);
    // While a ramp runs, a direct set answers kFalse and changes nothing, but a reset answers with
    // an error. Both work again once the ramp is cancelled.
    EXPECT_EQ(voice_.SetFrequency(30'000), audio::kFalse);
    EXPECT_EQ(voice_.ResetFrequency(), audio::kErrFail);
    Tick(2); // 16 of 64 ms
    std::uint32_t hz = 0;
    EXPECT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, 19'293u); // 22,050 - 11,025 / 4, truncated
    ASSERT_EQ(voice_.CancelFrequencyRamp(), audio::kOk);
    EXPECT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, 19'293u); // kept where the ramp left it
    EXPECT_EQ(voice_.SetFrequency(0), audio::kOk);
    EXPECT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, audio::kMinFrequency); // 0 clamps; only ResetFrequency goes back
    EXPECT_EQ(voice_.ResetFrequency(), audio::kOk);
    EXPECT_EQ(voice_.GetFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, 22'050u);
}

TEST_F(StaticVoiceTest, PanNeedsPanControl) {
    // Starts away from the centre, so the 0 read from the panned voice below must have been
    // written by GetPan.
    float pan = 1.0f;
    EXPECT_EQ(voice_.SetPan(0.5f), audio::kErrControlUnavailable);
    EXPECT_EQ(voice_.SetPanRamp(0.5f, 100), audio::kErrControlUnavailable);
    CStaticSoundVoice panned;
    ASSERT_EQ(AttachOver(image_, panned, kEngineFlags | audio::kBufferCtrlPan), audio::kOk);
    EXPECT_EQ(panned.GetPan(pan), audio::kOk);
    EXPECT_EQ(pan, 0.0f);
    EXPECT_EQ(panned.SetPan(-0.5f), audio::kOk);
    EXPECT_EQ(panned.GetPan(pan), audio::kOk);
    EXPECT_NEAR(pan, -0.5f, 0.001f);
    ASSERT_EQ(panned.SetPanRamp(0.5f, 80), audio::kOk);
    EXPECT_EQ(panned.GetPanRamp(nullptr), audio::kOk);
    EXPECT_EQ(panned.SetPan(0.0f), audio::kFalse);
}

// --- the limits ---

TEST_F(StaticVoiceTest, ABufferThatNeverPlaysLeavesStartingAfterTenSeconds) {
    ASSERT_EQ(voice_.Play(), audio::kOk);
    // Stopped directly, so the voice goes on waiting for a buffer that does not sound.
    ASSERT_EQ(buffer_->Stop(), audio::kOk);
    // 1,250 ticks of 8 ms only reach the limit and the voice still waits; the next tick, at 10,008
    // ms, exceeds it.
    EXPECT_EQ(Tick(1'250), VoiceState::Starting); // exactly 10,000 ms
    EXPECT_EQ(Tick(), VoiceState::Stopping);
}

TEST_F(StaticVoiceTest, ABufferThatNeverStopsLeavesStoppingAfterOneSecond) {
    ToPlaying();
    ASSERT_EQ(voice_.Stop(), audio::kOk);
    // Restarted behind the voice's back, and looping, so that the buffer cannot come to an end by
    // itself. Only the limit can then bring the voice to Idle, on tick 126 at 1,008 ms.
    ASSERT_EQ(buffer_->Play(0, audio::kPlayLooping), audio::kOk);
    EXPECT_EQ(Tick(125), VoiceState::Stopping); // exactly 1,000 ms
    EXPECT_EQ(Tick(), VoiceState::Idle);
}

// --- lost buffers ---

TEST_F(StaticVoiceTest, ABufferLostAtPlayIsRefilledAndPlaysOnTheNextTick) {
    buffer_->MarkLost();
    EXPECT_EQ(voice_.Play(), audio::kOk);
    EXPECT_EQ(State(), VoiceState::Starting);
    EXPECT_TRUE(BufferPlays());
    EXPECT_EQ(Tick(), VoiceState::Playing);

    // The wave is in the buffer again.
    CSoundBufferLock lock(buffer_);
    ASSERT_EQ(lock.LockAll(), audio::kOk);
    // Asserted before the comparison because std::equal reads as many bytes from the lock as
    // expected holds.
    ASSERT_EQ(lock.Length(0), 4'000u);
    const auto expected = kvtest::CountingBytes(4'000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lock.Part(0)));
}

TEST_F(StaticVoiceTest, ABufferLostBeforeTheFirstTickIsRefilledAndPlayed) {
    EXPECT_EQ(voice_.Play(), audio::kOk);
    buffer_->MarkLost();
    EXPECT_FALSE(BufferPlays());
    // This tick is spent on refilling and replaying, so the voice stays in Starting and needs a
    // second one to see the buffer play.
    EXPECT_EQ(Tick(), VoiceState::Starting);
    EXPECT_TRUE(BufferPlays()) << "played again at once, not left silent until the start limit";
    EXPECT_EQ(Tick(), VoiceState::Playing);

    CSoundBufferLock lock(buffer_);
    ASSERT_EQ(lock.LockAll(), audio::kOk);
    ASSERT_EQ(lock.Length(0), 4'000u);
    const auto expected = kvtest::CountingBytes(4'000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lock.Part(0)));
}

TEST_F(StaticVoiceTest, ABufferLostWhilePlayingStopsTheVoice) {
    ToPlaying();
    buffer_->MarkLost();
    // Unlike a loss in Starting, one in Playing is not repaired by the tick: the voice stops, and
    // the next Play restores the buffer.
    EXPECT_EQ(Tick(), VoiceState::Stopping);
    EXPECT_EQ(Tick(), VoiceState::Idle);
    EXPECT_EQ(voice_.Play(), audio::kOk); // the restored buffer plays again
    EXPECT_EQ(Tick(), VoiceState::Playing);
}

// --- attaching ---

TEST_F(StaticVoiceTest, AWaveWithoutDataCannotBeAttached) {
    CStaticSoundVoice voice;
    EXPECT_EQ(AttachOver(kvtest::SimpleWave({}), voice, kEngineFlags), audio::kErrInvalidArg);
    // A failed attach leaves the voice empty, not half set up.
    EXPECT_EQ(voice.IsReady(), audio::kErrNotInitialized);
}

TEST_F(StaticVoiceTest, AShortWaveIsPaddedWithTheSilenceOfItsSampleSize) {
    for (std::uint16_t bits : {8, 16}) {
        SCOPED_TRACE(bits);
        kvtest::WaveFields f;
        f.bits = bits;
        const auto image = kvtest::SimpleWave({1, 2, 3, 4, 5, 6}, f);
        auto source = std::make_unique<CBankWaveSource>();
        ASSERT_EQ(source->Open(image.data(), static_cast<std::uint32_t>(image.size())), audio::kOk);
        WaveFormatCopy format;
        ASSERT_EQ(source->GetFormat(format), audio::kOk);
        CSoundBuffer holder;
        ASSERT_EQ(
            CSoundBuffer::Create(&format.format, 10, &holder, device_, kEngineFlags, audio::kNullGuid), audio::kOk);
        std::shared_ptr<audio::Buffer> buffer;
        ASSERT_EQ(holder.GetBuffer(&buffer), audio::kOk);
        // Called without a voice. Six bytes of wave go into a ten-byte buffer, so four bytes of
        // padding remain.
        ASSERT_EQ(CStaticSoundVoice::FillBuffer(buffer, *source), audio::kOk);
        CSoundBufferLock lock(buffer);
        ASSERT_EQ(lock.LockAll(), audio::kOk);
        // Unsigned 8-bit samples rest at 0x80 and signed 16-bit ones at 0; the wrong value would
        // add a click after the wave.
        const std::uint8_t pad = bits == 8 ? 0x80 : 0x00;
        const std::vector<std::uint8_t> expected = {1, 2, 3, 4, 5, 6, pad, pad, pad, pad};
        EXPECT_EQ(std::vector<std::uint8_t>(lock.Part(0), lock.Part(0) + lock.Length(0)), expected);
    }
}

TEST_F(StaticVoiceTest, DuplicatesSoundTogetherAndStopApart) {
    std::unique_ptr<CStaticSoundVoice> a, b;
    ASSERT_EQ(CStaticSoundVoice::CreateDuplicate(a, voice_), audio::kOk);
    ASSERT_EQ(CStaticSoundVoice::CreateDuplicate(b, voice_), audio::kOk);
    ASSERT_EQ(a->Play(), audio::kOk);
    ASSERT_EQ(b->Play(), audio::kOk);
    VoiceState sa, sb;
    (void)a->Update(kTickMs, &sa);
    (void)b->Update(kTickMs, &sb);
    EXPECT_EQ(sa, VoiceState::Playing);
    EXPECT_EQ(sb, VoiceState::Playing);
    // One tick after the stop a is Idle while b still plays, so duplicates share neither their
    // state nor the playing of their buffers.
    ASSERT_EQ(a->Stop(), audio::kOk);
    (void)a->Update(kTickMs, &sa);
    (void)b->Update(kTickMs, &sb);
    EXPECT_EQ(sa, VoiceState::Idle);
    EXPECT_EQ(sb, VoiceState::Playing);
    EXPECT_EQ(State(), VoiceState::Idle); // the prototype never plays

    CStaticSoundVoice empty;
    std::unique_ptr<CStaticSoundVoice> none;
    EXPECT_EQ(CStaticSoundVoice::CreateDuplicate(none, empty), audio::kErrNotInitialized);
    // On failure the caller's pointer stays null.
    EXPECT_EQ(none, nullptr);
}

TEST_F(StaticVoiceTest, AVoiceMadeFromAMappedFileKeepsItsOwnReader) {
    kvtest::TempFolder folder("voice");
    const std::string path = folder.File("w.wav");
    ASSERT_TRUE(kvtest::WriteFile(path, image_));
    // Held by pointer so that it can be destroyed in mid-test, while the voice lives on.
    auto file = std::make_unique<CMappedWaveFile>();
    ASSERT_EQ(file->Open(path), audio::kOk);
    CStaticSoundVoice voice;
    ASSERT_EQ(CStaticSoundVoice::Create(file.get(), kEngineFlags, &voice, device_, audio::kNullGuid), audio::kOk);
    file.reset(); // the voice's reader has its own view
    std::uint32_t bytes = 0, ms = 0, hz = 0;
    EXPECT_EQ(voice.GetLengthBytes(bytes), audio::kOk);
    EXPECT_EQ(bytes, 4'000u);
    // 4,000 * 1,000 / 44,100 is 90.7, and the fraction is dropped.
    EXPECT_EQ(voice.GetLength(ms), audio::kOk);
    EXPECT_EQ(ms, 90u); // 4,000 bytes at 44,100 bytes a second
    EXPECT_EQ(voice.GetOriginalFrequency(hz), audio::kOk);
    EXPECT_EQ(hz, 22'050u);
    EXPECT_EQ(voice.Play(), audio::kOk);
    VoiceState state;
    EXPECT_EQ(voice.Update(kTickMs, &state), audio::kOk);
    EXPECT_EQ(state, VoiceState::Playing);

    CMappedWaveFile closed;
    CStaticSoundVoice none;
    EXPECT_EQ(
        CStaticSoundVoice::Create(&closed, kEngineFlags, &none, device_, audio::kNullGuid), audio::kErrNotInitialized);
    EXPECT_EQ(none.IsReady(), audio::kErrNotInitialized);
}

// --- positions and lengths ---

TEST_F(StaticVoiceTest, PositionsBeyondTheBufferWrapOnlyWhenLooping) {
    // Without looping the position is passed on and refused, as 4,100 lies past the 4,000 bytes.
    // With looping it is taken modulo the length, which gives 100.
    EXPECT_EQ(voice_.SetPositionBytes(4'100), audio::kErrInvalidArg); // the buffer's answer to its own size
    ASSERT_EQ(voice_.SetLooping(1), audio::kOk);
    EXPECT_EQ(voice_.SetPositionBytes(4'100), audio::kOk);
    EXPECT_EQ(Cursor(), 100u);
}

TEST_F(StaticVoiceTest, AFiveMinuteStereoWaveConvertsWithoutOverflow) {
    // 5 minutes of 44,100 Hz 16-bit stereo: 52,920,000 bytes. Byte counts of
    // this size times 1,000 do not fit 32 bits.
    constexpr std::uint32_t kBytes = 52'920'000;
    kvtest::WaveFields stereo;
    stereo.channels = 2;
    stereo.rate = 44'100;
    std::vector<std::uint8_t> image = kvtest::WaveImage().Format(stereo).Chunk("data", {}, kBytes).Bytes();
    // The chunk above declares kBytes without carrying them; the resize appends that many zero
    // bytes so that the image is as long as its header says.
    image.resize(image.size() + kBytes);
    CStaticSoundVoice voice;
    // Passes false for fill, as only the conversions are tested and the contents of the buffer do
    // not matter.
    ASSERT_EQ(AttachOver(image, voice, kEngineFlags, false), audio::kOk);

    std::uint32_t bytes = 0, ms = 0;
    EXPECT_EQ(voice.GetLengthBytes(bytes), audio::kOk);
    EXPECT_EQ(bytes, kBytes);
    EXPECT_EQ(voice.GetLength(ms), audio::kOk);
    EXPECT_EQ(ms, 300'000u);

    struct Case {
        std::uint32_t ms, bytes;
    };
    // At 44,100 * 4 = 176,400 bytes a second each pair converts exactly, so both directions can be
    // checked without rounding.
    const Case cases[] = {{300'000, 52'920'000}, {240'000, 42'336'000}, {1'000, 176'400}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(voice.MsToBytes(c.ms, bytes), audio::kOk);
        EXPECT_EQ(bytes, c.bytes) << c.ms;
        EXPECT_EQ(voice.BytesToMs(c.bytes, ms), audio::kOk);
        EXPECT_EQ(ms, c.ms) << c.bytes;
    }
    // A day of milliseconds saturates instead of wrapping.
    EXPECT_EQ(voice.MsToBytes(86'400'000, bytes), audio::kOk);
    // The true product, 86,400 s * 176,400, is about 15.2 billion bytes, so the result is held at
    // the largest 32-bit value.
    EXPECT_EQ(bytes, 4'294'967'295u);

    ASSERT_EQ(voice.SetPosition(180'000), audio::kOk);
    EXPECT_EQ(voice.GetPosition(ms), audio::kOk);
    EXPECT_EQ(ms, 180'000u);
    EXPECT_EQ(voice.GetPositionBytes(bytes), audio::kOk);
    EXPECT_EQ(bytes, 31'752'000u);

    // At half the rate the same time is half the bytes.
    ASSERT_EQ(voice.SetFrequency(22'050), audio::kOk);
    EXPECT_EQ(voice.MsToBytes(300'000, bytes), audio::kOk);
    EXPECT_EQ(bytes, 26'460'000u);
    EXPECT_EQ(voice.GetLength(ms), audio::kOk);
    EXPECT_EQ(ms, 600'000u);
}

} // namespace
