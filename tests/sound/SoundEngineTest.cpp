// The sound engine over a small installed game: start-up with and without a
// bank, handles of short sounds, the tick's reaping and the deferred starts.
//
// The audio clock is manual: every Ticks(n) moves it by n engine periods,
// each tick run as the clock moves (or, where a test asks, by the engine's
// own thread, which the move then waits for), so that sound is mixed and
// voices are updated exactly as far as the test says.
#include "sound/SoundEngine.h"

#include "platform/audio/AudioClock.h"
#include "platform/audio/WavWriter.h"
#include "sound/SoundInstall.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

KV_THREADED_SUITE(SoundEngineTest);

namespace {

// A 10-frame wave is 0 ms long at 8-ms ticks; this many ms of samples make a
// source that sounds for the given time.
std::size_t FramesOf(std::uint32_t ms) { return std::size_t{ms} * 22'050 / 1000; }

// Sound 0 is an effect (fade-out 100 ms), 11 a looped one, 83 a quiet
// variant (fade-out 50 ms); 159 and 160 are tunes, streamed and not looped.
constexpr SoundId kEffect = 0;
constexpr SoundId kOther = 1;
constexpr SoundId kTune = 159;
constexpr SoundId kOtherTune = 160;

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override { audio::UseManualClock(); }
    void TearDown() override {
        engine_.reset();
        audio::UseSteadyClock();
    }

    // Makes sound `id` `ms` long and writes the bank again.
    void Lengthen(SoundId id, std::uint32_t ms) {
        install_.WriteSound(SoundDefinitionTable[static_cast<std::size_t>(id)].body.path, id, FramesOf(ms));
        install_.WriteBank();
    }
    void Start(bool ownThread = false) {
        engine_ = std::make_unique<CSoundEngine>();
        engine_->TickOnOwnThread(ownThread);
        ASSERT_EQ(engine_->Init(nullptr, install_.BankPath()), 1);
        // The thread arms its first tick once it runs: before the clock
        // moves, so that the tick falls in the first period.
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            audio::AdvanceClock(kSoundTickMs);
            ASSERT_TRUE(audio::WaitForIdleSoundThreads());
        }
    }
    CSoundHandleRef Create(SoundId id) {
        CSoundHandleRef h;
        engine_->CreateSound(h, id);
        return h;
    }
    CSoundHandleRef Playing(SoundId id) {
        CSoundHandleRef h = Create(id);
        EXPECT_TRUE(h);
        EXPECT_EQ(engine_->PlaySound(h, 1.0f, 0, 0), 1);
        return h;
    }
    std::uint32_t PositionMs(const CSoundHandleRef& h) {
        std::uint32_t ms = 0;
        EXPECT_TRUE(audio::Succeeded(h->voice()->GetPosition(ms)));
        return ms;
    }
    // Ticks until the handle's voice is no longer idle or the limit runs out;
    // the ticks it took.
    int TicksUntilStarted(const CSoundHandleRef& h, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Ticks(1);
            VoiceState s = VoiceState::Idle;
            EXPECT_TRUE(audio::Succeeded(h->voice()->GetState(s)));
            if (s != VoiceState::Idle) return i;
        }
        return -1;
    }

    // Whether the engine ran no tick over the next n periods.
    bool SleepsThrough(int n) {
        // A wake that an operation just gave is taken before the clock moves.
        EXPECT_TRUE(audio::WaitForIdleSoundThreads());
        const std::uint64_t before = engine_->PeriodTicks();
        Ticks(n);
        return engine_->PeriodTicks() == before;
    }

    kvtest::SoundInstall install_;
    std::unique_ptr<CSoundEngine> engine_;
};

// Who runs the ticks on the manual clock: the clock's mover, or the
// engine's own thread as on the steady clock.
constexpr bool kTickers[] = {false, true};
const char* TickerName(bool ownThread) { return ownThread ? "own thread" : "clock's mover"; }

// While nothing plays the ticks go on on the manual clock, so that a test
// or a run of fixed frames hears every tick it heard before. Ticks that may
// sleep (as on the real clock) stop: a thread's timer, signalled by the last
// tick, must not wake it again, and the idle wait finds it asleep.
TEST_F(SoundEngineTest, IdleTicksGoOnOnTheManualClockAndStopWhereTheyMaySleep) {
    for (const bool ownThread : kTickers) {
        for (const bool maySleep : {false, true}) {
            Start(ownThread);
            engine_->SleepWhileIdleOnManualClock(maySleep);
            Ticks(1); // the tick that finds nothing to drive
            const std::uint64_t before = engine_->PeriodTicks();
            Ticks(5);
            EXPECT_EQ(engine_->PeriodTicks() - before, maySleep ? 0u : 5u)
                << TickerName(ownThread) << (maySleep ? ", may sleep" : ", manual clock");
            engine_.reset();
        }
    }
}

// A sleeping thread wakes for every operation that leaves it something to
// drive, ticks from then on as long as something plays or waits, and sleeps
// again once the sound has ended.
TEST_F(SoundEngineTest, ASleepingThreadWakesForWhatItMustDriveAndSleepsOnceItEnded) {
    Lengthen(kEffect, 80);
    using Step = std::function<void(CSoundEngine&, CSoundHandleRef&)>;
    const struct {
        const char* name;
        Step before; // run before the thread falls asleep
        Step wake;   // run while it sleeps
    } cases[] = {
        {"a new sound played", [](CSoundEngine&, CSoundHandleRef&) {},
            [](CSoundEngine& e, CSoundHandleRef& h) {
                e.CreateSound(h, kEffect);
                ASSERT_EQ(e.PlaySound(h, 1.0f, 0, 0), 1);
            }},
        {"a paused sound resumed",
            [](CSoundEngine& e, CSoundHandleRef& h) {
                e.CreateSound(h, kEffect);
                ASSERT_EQ(e.PlaySound(h, 1.0f, 0, 0), 1);
                ASSERT_EQ(e.PauseSound(h, 0), 1);
            },
            [](CSoundEngine& e, CSoundHandleRef& h) { ASSERT_EQ(e.ResumeSound(h, 0), 1); }},
        {"a start deferred on a held silent sound",
            [](CSoundEngine& e, CSoundHandleRef& h) { e.CreateSound(h, kEffect); },
            [](CSoundEngine& e, CSoundHandleRef& h) {
                auto record = MakeStartParamsMs(CSoundHandleRef(), StartMode::AfterSourceStart, 40, 1.0f, 0, 0);
                ASSERT_EQ(e.ScheduleStart(record, h), 1);
            }},
    };
    for (const bool ownThread : kTickers) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + " (" + TickerName(ownThread) + ")";
            Start(ownThread);
            engine_->SleepWhileIdleOnManualClock(true);
            CSoundHandleRef h;
            c.before(*engine_, h);
            Ticks(1);
            EXPECT_TRUE(SleepsThrough(5)) << name << ": asleep before";
            c.wake(*engine_, h);
            ASSERT_TRUE(h) << name;
            EXPECT_FALSE(SleepsThrough(1)) << name << ": awake after";
            // 40 ms of waiting and 80 of sound, with room: the sound has been
            // heard to its end, and the ticks sleep again.
            const int started = TicksUntilStarted(h, 10);
            EXPECT_GE(started, 0) << name;
            Ticks(20);
            EXPECT_EQ(engine_->IsSoundActive(h), 0) << name;
            Ticks(1);
            EXPECT_TRUE(SleepsThrough(5)) << name << ": asleep after";
            h.Release();
            engine_.reset();
        }
    }
}

// The ticks the clock's mover runs are the ticks the engine's own thread
// runs: the same moments in frames that are no whole number of ticks, the
// same fades, chained starts, pauses and tunes, so the same sound to the
// byte (and the same count of ticks) either way.
TEST_F(SoundEngineTest, TheClocksMoverTicksAsTheEnginesThreadDoes) {
    Lengthen(kEffect, 600);
    Lengthen(kOther, 300);
    Lengthen(kTune, 3000);
    kvtest::TempFolder out{"ticks"};
    struct Heard {
        kvtest::Bytes wav;
        std::uint64_t ticks = 0;
        std::vector<int> states;
    };
    // Frames of 100 ms, as a run of fixed frames moves the clock.
    const auto frame = [] { ASSERT_TRUE(audio::AdvanceClockInSteps(100, kSoundTickMs)); };
    const auto play = [&](bool ownThread) {
        Heard heard;
        const std::string wav = out.File(ownThread ? "thread.wav" : "mover.wav");
        audio::SetWavCapturePath(wav);
        Start(ownThread);
        CSoundHandleRef effect = Create(kEffect), tune = Create(kTune), next = Create(kOther);
        EXPECT_EQ(engine_->PlaySound(effect, 0.8f, 0, 70), 1); // faded in over 70 ms
        EXPECT_EQ(engine_->PlaySound(tune, 0.5f, 0, 0), 1);
        frame();
        auto record = MakeStartParamsMs(effect, StartMode::AfterSourceStart, 130, 0.6f, 0, 0);
        EXPECT_EQ(engine_->ScheduleStart(record, next), 1);
        frame();
        EXPECT_EQ(engine_->PauseSound(tune, 30), 1);
        EXPECT_EQ(engine_->SetSoundVolume(60, effect, 0.3f), 1);
        frame();
        EXPECT_EQ(engine_->ResumeSound(tune, 30), 1);
        EXPECT_EQ(engine_->StopSound(effect, 90), 1);
        for (int i = 0; i < 4; ++i) {
            frame();
            heard.states.push_back(static_cast<int>(engine_->GetSoundState(effect)));
            heard.states.push_back(static_cast<int>(engine_->GetSoundState(next)));
            heard.states.push_back(static_cast<int>(engine_->GetSoundState(tune)));
        }
        EXPECT_EQ(engine_->StopSound(tune, 120), 1);
        frame();
        frame();
        heard.ticks = engine_->PeriodTicks();
        effect.Release();
        tune.Release();
        next.Release();
        engine_.reset();
        audio::SetWavCapturePath("");
        heard.wav = kvtest::ReadFileBytes(wav);
        return heard;
    };
    const Heard mover = play(false), thread = play(true);
    ASSERT_GT(mover.wav.size(), audio::kWavHeaderBytes);
    EXPECT_EQ(mover.ticks, thread.ticks);
    EXPECT_EQ(mover.states, thread.states);
    EXPECT_TRUE(mover.wav == thread.wav) << "the mixed sound differs";
}

TEST_F(SoundEngineTest, StartsOverTheBankAndListsEverySound) {
    Start();
    EXPECT_EQ(engine_->IsInitialized(), 1);
    EXPECT_EQ(engine_->GetSoundListBankCount(), 173);
    EXPECT_EQ(engine_->SourceCount(), 173u);
    // Every listed sound that is not music has its prototype.
    EXPECT_EQ(engine_->PrototypeCount(), 159u);
    EXPECT_EQ(engine_->IsSoundListed(172), 1);
    EXPECT_EQ(engine_->IsSoundListed(177), 0);
    EXPECT_EQ(engine_->IsSoundStreamedById(160), 1);
    EXPECT_EQ(engine_->IsSoundLoopedById(11), 1);
    EXPECT_EQ(std::u16string(engine_->GetSoundTitle(159)), u"ＫＶ プロローグ");
    // A second Init changes nothing.
    EXPECT_EQ(engine_->Init(nullptr, ""), 1);
    EXPECT_EQ(engine_->SourceCount(), 173u);
}

TEST_F(SoundEngineTest, StartsWithoutABankWhenEveryOwnFileOpens) {
    engine_ = std::make_unique<CSoundEngine>();
    ASSERT_EQ(engine_->Init(nullptr, ""), 1);
    EXPECT_EQ(engine_->PrototypeCount(), 159u);
}

TEST_F(SoundEngineTest, FailsWithoutABankWhenAShortSoundHasNoFile) {
    std::filesystem::remove(install_.File("SoundData/se_c/se_c23.wav"));
    engine_ = std::make_unique<CSoundEngine>();
    EXPECT_EQ(engine_->Init(nullptr, ""), 0);
    EXPECT_EQ(engine_->IsInitialized(), 0);
    EXPECT_EQ(engine_->IsSoundListed(0), 0);
    EXPECT_FALSE(Create(kEffect));
    // Streamed sounds are needed only when played: a missing tune is fine.
    std::filesystem::remove_all(install_.File("SoundData/bgm"));
    install_.WriteSound("SoundData\\se_c\\se_c23.wav", 24, 10);
    EXPECT_EQ(engine_->Init(nullptr, ""), 1);
}

TEST_F(SoundEngineTest, RefusesABankOfAnotherSoundCount) {
    std::vector<std::uint8_t> file = kvtest::ReadFileBytes(install_.BankPath());
    file[32 + 32] = 172;
    kvtest::WriteFile(install_.BankPath(), std::span<const std::uint8_t>(file));
    engine_ = std::make_unique<CSoundEngine>();
    EXPECT_EQ(engine_->Init(nullptr, install_.BankPath()), 0);
    EXPECT_EQ(engine_->GetSoundListCount(), 0);
}

TEST_F(SoundEngineTest, GivesNoHandleBeforeInitOrForAnUnlistedSound) {
    engine_ = std::make_unique<CSoundEngine>();
    EXPECT_FALSE(Create(kEffect));
    ASSERT_EQ(engine_->Init(nullptr, install_.BankPath()), 1);
    EXPECT_FALSE(Create(177));
    EXPECT_FALSE(Create(231));
    EXPECT_FALSE(Create(kNoSound));
}

TEST_F(SoundEngineTest, EveryPlayOfAShortSoundHasItsOwnVoice) {
    Start();
    CSoundHandleRef a = Playing(kEffect), b = Playing(kEffect);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a->voice(), b->voice());
    // The pending set's reference and the caller's.
    EXPECT_EQ(a.Count(), 2);
    Ticks(1);
    EXPECT_EQ(engine_->ActiveCount(), 2u);
    EXPECT_EQ(engine_->GetSoundState(a), VoiceState::Playing);
    EXPECT_EQ(engine_->GetSoundWaveId(b), kEffect);
}

TEST_F(SoundEngineTest, ReapsReleasedIdleHandlesOnly) {
    Start();
    CSoundHandleRef released = Playing(kEffect);
    CSoundHandleRef held = Playing(kEffect);
    CSoundHandleRef waiting = Create(kOther);
    auto record = MakeStartParamsMs(CSoundHandleRef(), StartMode::AfterSourceStart, 10'000, 1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, waiting), 1);
    CSoundHandle* watched = waiting.Get();
    released.Release();
    waiting.Release();
    Ticks(10); // the 20-ms sounds end, their voices go idle
    EXPECT_EQ(engine_->ActiveCount(), 2u);
    EXPECT_EQ(held.Count(), 2);
    EXPECT_EQ(engine_->GetSoundState(held), VoiceState::Idle);
    // The waiting handle is still there, still waiting.
    EXPECT_EQ(watched->Count(), 1);
    EXPECT_EQ(engine_->IsSoundPending(CSoundHandleRef(watched)), 1);
    held.Release();
    Ticks(1);
    EXPECT_EQ(engine_->ActiveCount(), 1u);
}

TEST_F(SoundEngineTest, StopFadesOutOverTheDefinitionsTimeOrStopsAtOnce) {
    Lengthen(kEffect, 1000);
    Lengthen(83, 1000);
    Start();
    CSoundHandleRef effect = Playing(kEffect), variant = Playing(83);
    Ticks(2);
    ASSERT_EQ(engine_->StopSound(effect, -1), 1);
    ASSERT_EQ(engine_->StopSound(variant, -1), 1);
    EXPECT_EQ(engine_->IsSoundEnding(effect), 1);
    Ticks(7); // 56 ms: the variant's 50 ms fade has ended, the effect's not
    EXPECT_EQ(engine_->IsSoundActive(effect), 1);
    EXPECT_EQ(engine_->IsSoundActive(variant), 0);
    Ticks(7);
    EXPECT_EQ(engine_->IsSoundActive(effect), 0);

    CSoundHandleRef paused = Playing(kEffect);
    Ticks(1);
    ASSERT_EQ(engine_->PauseSound(paused, 0), 1);
    EXPECT_EQ(engine_->GetSoundState(paused), VoiceState::Paused);
    ASSERT_EQ(engine_->StopSound(paused, -1), 1);
    EXPECT_NE(engine_->GetSoundState(paused), VoiceState::Paused);
    EXPECT_EQ(engine_->IsSoundActive(paused), 0);
}

TEST(SoundStartParams, ModesClampTheirOffsets) {
    const struct {
        StartMode mode;
        std::int32_t offset;
        bool made;
        std::int32_t expected;
    } cases[] = {
        {StartMode::BeforeSourceEnd, 500, true, 0},
        {StartMode::BeforeSourceEnd, -500, true, -500},
        {StartMode::AfterSourceStart, -100, true, 0},
        {StartMode::AfterSourceStart, 100, true, 100},
        {StartMode::FromSourcePosition, -100, true, -100},
        {static_cast<StartMode>(3), 0, false, 0},
    };
    for (const auto& c : cases) {
        auto ms = MakeStartParamsMs(CSoundHandleRef(), c.mode, c.offset, 0.5f, 0, -1);
        auto bytes = MakeStartParamsBytes(CSoundHandleRef(), c.mode, c.offset, 0.5f, 0, -1);
        ASSERT_EQ(bool(ms), c.made);
        ASSERT_EQ(bool(bytes), c.made);
        if (!c.made) continue;
        EXPECT_EQ(ms->offset, c.expected);
        EXPECT_EQ(ms->unit, StartUnit::Milliseconds);
        EXPECT_EQ(bytes->unit, StartUnit::Bytes);
    }
}

TEST_F(SoundEngineTest, AStartBeforeTheEndRunsWhenLessIsLeft) {
    Lengthen(kEffect, 500);
    Start();
    CSoundHandleRef source = Playing(kEffect);
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(source, StartMode::BeforeSourceEnd, -100, 1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    EXPECT_EQ(engine_->GetSoundState(next), VoiceState::Playing); // reported while it waits
    const int ticks = TicksUntilStarted(next, 100);
    // The first tick after the source passed 400 ms.
    EXPECT_GE(ticks * 8, 400);
    EXPECT_LE(ticks * 8, 400 + 2 * 8);
    EXPECT_EQ(engine_->IsSoundPending(next), 0);
}

TEST_F(SoundEngineTest, AStartAfterASourceThatStoppedCountsItsOffsetFromTheStop) {
    Lengthen(kEffect, 2000);
    Start();
    CSoundHandleRef source = Playing(kEffect);
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(source, StartMode::AfterSourceStart, 300, 1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    Ticks(12); // about 100 ms
    ASSERT_EQ(engine_->StopSound(source, 0), 1);
    const int ticks = TicksUntilStarted(next, 100);
    EXPECT_GE(ticks * 8, 300);
    EXPECT_LE(ticks * 8, 300 + 3 * 8);
}

TEST_F(SoundEngineTest, AStartFromTheSourcesPositionCountsOnlyItsOffsetOnceTheSourceStopped) {
    Lengthen(kEffect, 2000);
    Start();
    CSoundHandleRef source = Playing(kEffect);
    Ticks(63); // about 500 ms in
    const std::uint32_t at = PositionMs(source);
    ASSERT_GE(at, 450u);
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(source, StartMode::FromSourcePosition, 100, 1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    Ticks(2);
    ASSERT_EQ(engine_->StopSound(source, 0), 1);
    // About 100 ms after the stop, not the source's position and more.
    const int ticks = TicksUntilStarted(next, 200);
    EXPECT_GE(ticks * 8, 100 - 2 * 8);
    EXPECT_LE(ticks * 8, 100 + 3 * 8);
}

TEST_F(SoundEngineTest, EveryPlayOfATuneStreamsOnItsOwn) {
    Lengthen(kTune, 2000);
    Start();
    CSoundHandleRef a = Playing(kTune), b = Playing(kTune);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->voice(), b->voice());
    EXPECT_NE(dynamic_cast<CStreamSoundVoice*>(a->voice()), nullptr);
    EXPECT_NE(dynamic_cast<CStreamSoundVoice*>(b->voice()), nullptr);
    Ticks(3);
    EXPECT_EQ(engine_->GetSoundState(a), VoiceState::Playing);
    EXPECT_EQ(engine_->GetSoundState(b), VoiceState::Playing);
    ASSERT_EQ(engine_->StopSound(a, 0), 1);
    Ticks(2);
    EXPECT_EQ(engine_->IsSoundActive(a), 0);
    EXPECT_EQ(engine_->GetSoundState(b), VoiceState::Playing);
}

TEST_F(SoundEngineTest, AStartFromTheReadPositionOfATuneInItsLastSecondFollowsItsEndByItsOffset) {
    Lengthen(kTune, 2000);
    Start();
    CSoundHandleRef tune = Playing(kTune);
    // A stream reads a second ahead: in its last second its position is its
    // length.
    std::uint32_t length = 0, read = 0;
    ASSERT_EQ(tune->voice()->GetLengthBytes(length), audio::kOk);
    for (int i = 0; i < 300 && read < length; ++i) {
        Ticks(1);
        ASSERT_EQ(tune->voice()->GetPositionBytes(read), audio::kOk);
    }
    ASSERT_EQ(read, length);
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(tune, StartMode::FromSourcePosition, 100, 1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    for (int i = 0; i < 200 && engine_->GetSoundState(tune) == VoiceState::Playing; ++i) {
        Ticks(1);
        ASSERT_EQ(engine_->IsSoundPending(next), 1);
    }
    ASSERT_NE(engine_->GetSoundState(tune), VoiceState::Playing);
    // About 100 ms after the tune stopped, not its whole length later.
    const int ticks = TicksUntilStarted(next, 400);
    EXPECT_GE(ticks * 8, 100 - 2 * 8);
    EXPECT_LE(ticks * 8, 100 + 3 * 8);
}

TEST_F(SoundEngineTest, SwitchingATuneGivesItsStreamTheOtherTune) {
    Lengthen(kTune, 2000);
    Lengthen(kOtherTune, 3000);
    Start();
    CSoundHandleRef tune = Playing(kTune);
    Ticks(2);
    CSoundHandleRef same;
    engine_->SwitchStreamSound(same, tune, kOtherTune);
    ASSERT_EQ(same, tune);
    EXPECT_EQ(engine_->GetSoundWaveId(same), kOtherTune);
    std::uint32_t ms = 0;
    ASSERT_EQ(same->voice()->GetLength(ms), audio::kOk);
    EXPECT_EQ(ms, 3000u);
    ASSERT_EQ(engine_->PlaySound(same, 1.0f, 0, 0), 1);
    Ticks(2);
    EXPECT_EQ(engine_->GetSoundState(same), VoiceState::Playing);
    // The same tune keeps its handle; a short sound gets one of its own.
    CSoundHandleRef again;
    engine_->SwitchStreamSound(again, same, kOtherTune);
    EXPECT_EQ(again, same);
    CSoundHandleRef effect;
    engine_->SwitchStreamSound(effect, same, kEffect);
    ASSERT_TRUE(effect);
    EXPECT_NE(effect, same);
    EXPECT_EQ(engine_->GetSoundWaveId(effect), kEffect);
}

TEST_F(SoundEngineTest, ATuneOfAnotherFormatGetsAStreamOfItsOwn) {
    Lengthen(kTune, 2000);
    // The other tune in stereo: it cannot play on the first one's buffer.
    kvtest::WriteFile(install_.File("SoundData/bgm/bgm01.wav"),
        kvtest::SimpleWave(kvtest::SoundSamples(kOtherTune, FramesOf(1000)), {1, 2, 22'050, 16}));
    install_.WriteBank();
    Start();
    CSoundHandleRef tune = Playing(kTune);
    Ticks(2);
    CSoundHandleRef other;
    engine_->SwitchStreamSound(other, tune, kOtherTune);
    ASSERT_TRUE(other);
    EXPECT_NE(other, tune);
    EXPECT_EQ(engine_->GetSoundWaveId(other), kOtherTune);
    EXPECT_EQ(engine_->GetSoundWaveId(tune), kTune);
    EXPECT_EQ(engine_->GetSoundBaseFrequency(other), 22'050u);
    std::uint32_t ms = 0;
    ASSERT_EQ(other->voice()->GetLength(ms), audio::kOk);
    EXPECT_EQ(ms, 500u); // the samples of 1,000 ms of mono as stereo frames
}

TEST_F(SoundEngineTest, ADeferredStartTakesTheLevelOfAFadingSourceBeforeItsFade) {
    Lengthen(kEffect, 2000);
    Start();
    CSoundHandleRef source = Playing(kEffect);
    ASSERT_EQ(engine_->SetSoundVolume(0, source, 0.5f), 1);
    Ticks(2);
    ASSERT_EQ(engine_->StopSound(source, 500), 1);
    Ticks(10);
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(source, StartMode::AfterSourceStart, 0, -1.0f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    ASSERT_GT(TicksUntilStarted(next, 5), 0);
    EXPECT_NEAR(engine_->GetSoundVolume(next), 0.5f, 0.01f);
}

TEST_F(SoundEngineTest, AWaitingStartTakesNewLevelsAndFrequencies) {
    Start();
    CSoundHandleRef next = Create(kOther);
    auto record = MakeStartParamsMs(CSoundHandleRef(), StartMode::AfterSourceStart, 40, 0.5f, 0, 0);
    ASSERT_EQ(engine_->ScheduleStart(record, next), 1);
    EXPECT_EQ(engine_->SetSoundVolume(0, next, 0.8f), 1);
    // A record without a frequency of its own is left alone: the voice
    // itself goes to the wave's rate.
    EXPECT_EQ(engine_->SetSoundFrequency(0, next, 0), 1);
    EXPECT_EQ(engine_->GetSoundFrequency(next), 22'050u);
    ASSERT_GT(TicksUntilStarted(next, 10), 0);
    EXPECT_NEAR(engine_->GetSoundVolume(next), 0.8f, 0.01f);
    // Played, the definition's volume applies: 80 % for sound 52.
    CSoundHandleRef quiet = Create(52);
    ASSERT_EQ(engine_->PlaySound(quiet, 1.0f, 0, 0), 1);
    EXPECT_NEAR(engine_->GetSoundVolume(quiet), 0.8f, 0.01f);
}

TEST_F(SoundEngineTest, EverySoundOfTheBankIsHeard) {
    kvtest::TempFolder out{"mix"};
    const std::string wav = out.File("all.wav");
    audio::SetWavCapturePath(wav);
    Start();
    // The start's log line names what plays the mix and where it is copied.
    EXPECT_EQ(engine_->DescribeOutput(), "headless sink, copied to \"" + wav + "\"");
    std::vector<SoundId> played;
    for (std::int32_t i = 0; i < engine_->GetSoundListCount(); ++i) {
        const SoundId id = engine_->GetSoundListWaveId(i);
        // The kits' and the player's music are not installed here.
        if (id == kNoSound || id >= engine_->GetSoundListBankCount()) continue;
        CSoundHandleRef h = Playing(id);
        ASSERT_TRUE(h) << id;
        // A tune's thread fills its buffer before the clock moves.
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
        Ticks(3);                               // 24 ms: the 20-ms sound and a little silence
        ASSERT_EQ(engine_->StopSound(h, 0), 1); // the looped ones too
        played.push_back(id);
    }
    engine_.reset();
    audio::SetWavCapturePath("");
    const kvtest::Bytes file = kvtest::ReadFileBytes(wav);
    ASSERT_GT(file.size(), audio::kWavHeaderBytes);
    // Each sound's window of 24 ms holds sound in its middle.
    const std::size_t window = 24 * 22'050 / 1000;
    for (std::size_t k = 0; k < played.size(); ++k) {
        bool heard = false;
        for (std::size_t f = k * window + window / 4; f < k * window + window / 2; ++f) {
            const std::size_t at = audio::kWavHeaderBytes + 2 * f;
            ASSERT_LT(at + 1, file.size());
            if (file[at] != 0 || file[at + 1] != 0) heard = true;
        }
        EXPECT_TRUE(heard) << "sound " << played[k];
    }
}

} // namespace
