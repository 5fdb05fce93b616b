// The audio clock: timers on it fire only as a test moves it, a sound thread
// is seen to settle after each move, and the headless sink mixes exactly the
// moved time into its WAV capture.
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/WavWriter.h"
#include "platform/os/ByteIO.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/os/WaitableTimer.h"

#include "TestSupport.h"
#include "support/ThreadedSuites.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

KV_THREADED_SUITE(AudioClockTest);

namespace {

class AudioClockTest : public ::testing::Test {
protected:
    void SetUp() override { audio::UseManualClock(); }
    void TearDown() override { audio::UseSteadyClock(); }
};

TEST_F(AudioClockTest, ATimerOnTheManualClockIsDueOnlyWhenTheClockGetsThere) {
    os::Handle timer = audio::CreateAudioTimer(false);
    ASSERT_TRUE(timer);
    ASSERT_TRUE(os::WaitableTimer::Arm(timer, 10, 0));
    EXPECT_EQ(os::WaitOne(timer, 0), os::kWaitTimeout);
    audio::AdvanceClock(9);
    EXPECT_EQ(os::WaitOne(timer, 0), os::kWaitTimeout);
    audio::AdvanceClock(1);
    EXPECT_EQ(os::WaitOne(timer, 0), 0);
    EXPECT_EQ(os::WaitOne(timer, 0), os::kWaitTimeout); // one-shot, auto-reset
}

// A sound thread that counts the due times of a periodic 8 ms timer until
// it is told to stop.
struct Ticker {
    os::Handle timer = audio::CreateAudioTimer(false);
    os::Handle stop = os::Event::Create(true, false);
    std::atomic<int> ticks{0};

    static std::uint32_t Run(void* param) {
        auto& self = *static_cast<Ticker*>(param);
        audio::SoundThreadScope scope;
        os::WaitableObject* const objects[] = {self.stop.Get(), self.timer.Get()};
        while (os::WaitAnyObject(objects, os::kInfinite) == 1) ++self.ticks;
        return 0;
    }
};

TEST_F(AudioClockTest, ASoundThreadSettlesAfterEachMoveOfTheClock) {
    Ticker ticker;
    ASSERT_TRUE(os::WaitableTimer::Arm(ticker.timer, 8, 8));
    audio::AnnounceSoundThread();
    os::Handle thread = os::Thread::Start(&Ticker::Run, &ticker);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(ticker.ticks.load(), 0);
    audio::AdvanceClock(8);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(ticker.ticks.load(), 1);
    audio::AdvanceClock(7);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(ticker.ticks.load(), 1);
    audio::AdvanceClock(25); // missed periods count as one
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(ticker.ticks.load(), 2);
    ASSERT_TRUE(os::Event::Set(ticker.stop));
    EXPECT_EQ(os::WaitOne(thread, os::kInfinite), 0);
}

// An object that is never signalled and counts how often a waiter looked at
// it: each look is a waiter that woke (or first went to sleep).
struct LookCounter final : os::WaitableObject {
    bool IsSignalled(os::SyncClock::time_point) override {
        ++looks;
        return false;
    }
    std::atomic<int> looks{0};
};

// A sound thread asleep on a timer of the clock, that looks at `counter`
// first whenever it wakes.
struct CountedSleeper {
    os::Handle timer = audio::CreateAudioTimer(false);
    os::Handle stop = os::Event::Create(true, false);
    LookCounter counter;
    std::atomic<int> fired{0};

    static std::uint32_t Run(void* param) {
        auto& self = *static_cast<CountedSleeper*>(param);
        audio::SoundThreadScope scope;
        os::WaitableObject* const objects[] = {&self.counter, self.stop.Get(), self.timer.Get()};
        while (os::WaitAnyObject(objects, os::kInfinite) == 2) ++self.fired;
        return 0;
    }
};

// A move of the clock wakes the threads asleep on it only when it reaches a
// timer's due time: moves short of it leave them asleep, a timer moved on by
// its period or fired once is due again only at its next time, and a
// cancelled or re-armed one at none or at its new one.
TEST_F(AudioClockTest, AMoveWakesTheSleepersOnlyWhenATimerOnTheClockComesDue) {
    CountedSleeper sleeper;
    audio::AnnounceSoundThread();
    os::Handle thread = os::Thread::Start(&CountedSleeper::Run, &sleeper);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    enum class Then { Move, ArmOnce10, ArmEvery8, Cancel };
    const struct {
        Then what;
        std::uint32_t ms;
        bool wakes;
    } steps[] = {
        {Then::Move, 8, false}, // nothing armed
        {Then::ArmOnce10, 0, true},
        {Then::Move, 4, false},
        {Then::Move, 5, false},
        {Then::Move, 1, true},   // 10: due
        {Then::Move, 30, false}, // fired once, not armed any more
        {Then::ArmEvery8, 0, true},
        {Then::Move, 3, false},
        {Then::Move, 3, false},
        {Then::Move, 3, true},  // 9: past 8
        {Then::Move, 6, false}, // 15, next due at 16
        {Then::Move, 1, true},
        {Then::Move, 25, true},   // 41: the missed ones count as one, next at 48
        {Then::Move, 6, false},   // 47
        {Then::Move, 1, true},    // 48
        {Then::Cancel, 0, false}, // a cancel wakes no one
        {Then::Move, 50, false},
        {Then::ArmOnce10, 0, true}, // an arm wakes the waiters to learn it
        {Then::Move, 9, false},
        {Then::Move, 1, true},
    };
    int fired = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        const int looks = sleeper.counter.looks.load();
        switch (step.what) {
        case Then::Move: audio::AdvanceClock(step.ms); break;
        case Then::ArmOnce10: ASSERT_TRUE(os::WaitableTimer::Arm(sleeper.timer, 10, 0)); break;
        case Then::ArmEvery8: ASSERT_TRUE(os::WaitableTimer::Arm(sleeper.timer, 8, 8)); break;
        case Then::Cancel: ASSERT_TRUE(os::WaitableTimer::Cancel(sleeper.timer)); break;
        }
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
        EXPECT_EQ(sleeper.counter.looks.load() != looks, step.wakes) << "step " << i;
        if (step.what == Then::Move && step.wakes) ++fired;
        EXPECT_EQ(sleeper.fired.load(), fired) << "step " << i;
    }
    ASSERT_TRUE(os::Event::Set(sleeper.stop));
    EXPECT_EQ(os::WaitOne(thread, os::kInfinite), 0);
}

// A timer destroyed while armed is not waited for: later moves past its due
// time wake no one.
TEST_F(AudioClockTest, ADestroyedTimerIsNoLongerDue) {
    CountedSleeper sleeper;
    audio::AnnounceSoundThread();
    os::Handle thread = os::Thread::Start(&CountedSleeper::Run, &sleeper);
    ASSERT_TRUE(thread);
    {
        os::Handle other = audio::CreateAudioTimer(true);
        ASSERT_TRUE(os::WaitableTimer::Arm(other, 5, 0));
    }
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    const int looks = sleeper.counter.looks.load();
    audio::AdvanceClock(10);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(sleeper.counter.looks.load(), looks);
    ASSERT_TRUE(os::Event::Set(sleeper.stop));
    EXPECT_EQ(os::WaitOne(thread, os::kInfinite), 0);
}

// What happens at one move, in order.
struct MoveLog {
    std::vector<std::string> lines;
    const std::atomic<int>* fired = nullptr;
    void Note(const char* what, os::SyncClock::time_point now, os::SyncClock::time_point start) {
        lines.push_back(std::string(what) + " " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()) + " fired " +
            std::to_string(fired->load()));
    }
};
struct LoggingOutput final : audio::ClockDrivenOutput {
    LoggingOutput(MoveLog& l, os::SyncClock::time_point s) : log(l), start(s) {}
    void OnClockAdvanced(os::SyncClock::time_point now) override { log.Note("mix", now, start); }
    MoveLog& log;
    const os::SyncClock::time_point start;
};
struct LoggingTicker final : audio::ClockDrivenTicker {
    LoggingTicker(MoveLog& l, os::SyncClock::time_point s) : log(l), start(s) {}
    void OnClockTicked(os::SyncClock::time_point now) override { log.Note("tick", now, start); }
    MoveLog& log;
    const os::SyncClock::time_point start;
};

// At each move the outputs mix first, the tickers run on the moving thread
// with the same time, and only then are the threads whose timer came due
// woken; an unregistered ticker runs no more.
TEST_F(AudioClockTest, TickersRunBetweenTheMixAndTheWakeOfTheTimersThreads) {
    CountedSleeper sleeper;
    ASSERT_TRUE(os::WaitableTimer::Arm(sleeper.timer, 8, 8));
    audio::AnnounceSoundThread();
    os::Handle thread = os::Thread::Start(&CountedSleeper::Run, &sleeper);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    MoveLog log;
    log.fired = &sleeper.fired;
    const os::SyncClock::time_point start = audio::AudioNow();
    LoggingOutput output(log, start);
    LoggingTicker ticker(log, start);
    audio::RegisterClockDrivenTicker(&ticker);
    audio::RegisterClockDrivenOutput(&output);
    const bool settled = audio::AdvanceClockInSteps(20, 8);
    audio::UnregisterClockDrivenTicker(&ticker);
    audio::AdvanceClock(8);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    audio::UnregisterClockDrivenOutput(&output);
    EXPECT_TRUE(settled);
    EXPECT_EQ(log.lines,
        (std::vector<std::string>{"mix 8 fired 0", "tick 8 fired 0", "mix 16 fired 1", "tick 16 fired 1",
            "mix 20 fired 2", "tick 20 fired 2", "mix 28 fired 2"}));
    EXPECT_EQ(sleeper.fired.load(), 3);
    ASSERT_TRUE(os::Event::Set(sleeper.stop));
    EXPECT_EQ(os::WaitOne(thread, os::kInfinite), 0);
}

// A sound thread that a busy machine runs late: each piece of work it is
// handed takes it a while before it is done.
struct LateWorker {
    os::Handle work = os::Event::Create(false, false);
    os::Handle stop = os::Event::Create(true, false);
    std::atomic<int> done{0};

    static std::uint32_t Run(void* param) {
        auto& self = *static_cast<LateWorker*>(param);
        audio::SoundThreadScope scope;
        os::WaitableObject* const objects[] = {self.stop.Get(), self.work.Get()};
        while (os::WaitAnyObject(objects, os::kInfinite) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++self.done;
        }
        return 0;
    }
};

// An output on the clock that notes, at each move, how far the clock has
// moved and how much work the worker had done by then.
struct WatchingOutput final : audio::ClockDrivenOutput {
    explicit WatchingOutput(const LateWorker& w) : worker(w), start(audio::AudioNow()) {}
    void OnClockAdvanced(os::SyncClock::time_point now) override {
        movedMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        doneBefore.push_back(worker.done.load());
    }
    const LateWorker& worker;
    const os::SyncClock::time_point start;
    std::vector<long long> movedMs;
    std::vector<int> doneBefore;
};

// A fixed frame's sound is mixed in steps of a tick, and only once the sound
// threads have done what the frame handed them: a late thread does not move
// a sound the frame started into a later step.
TEST_F(AudioClockTest, AFrameInStepsIsMixedOnlyAfterTheWorkHandedOverBeforeIt) {
    LateWorker worker;
    audio::AnnounceSoundThread();
    os::Handle thread = os::Thread::Start(&LateWorker::Run, &worker);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    WatchingOutput output(worker);
    audio::RegisterClockDrivenOutput(&output);
    ASSERT_TRUE(os::Event::Set(worker.work)); // what the frame asks of the thread
    const bool settled = audio::AdvanceClockInSteps(20, 8);
    audio::UnregisterClockDrivenOutput(&output);
    EXPECT_TRUE(settled);
    EXPECT_EQ(output.movedMs, (std::vector<long long>{8, 16, 20}));
    EXPECT_EQ(output.doneBefore, (std::vector<int>{1, 1, 1}));
    ASSERT_TRUE(os::Event::Set(worker.stop));
    EXPECT_EQ(os::WaitOne(thread, os::kInfinite), 0);
}

TEST_F(AudioClockTest, TheHeadlessSinkWritesWhatItMixedAsAWavFile) {
    kvtest::TempFolder folder;
    const std::string path = folder.File("mixed.wav");
    audio::SetWavCapturePath(path);
    {
        std::shared_ptr<audio::Device> device;
        ASSERT_EQ(audio::Device::Create(device), audio::kOk);
        const std::int16_t samples[] = {1000, -1000, 2000, -2000, 3000};
        const std::vector<std::uint8_t> bytes = kvtest::SampleBytes(samples);
        audio::BufferDesc desc;
        desc.bytes = static_cast<std::uint32_t>(bytes.size());
        desc.format = &kvtest::kMono16;
        std::shared_ptr<audio::Buffer> buffer;
        ASSERT_EQ(device->CreateBuffer(desc, buffer), audio::kOk);
        kvtest::Fill(*buffer, bytes);
        ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
        audio::AdvanceClock(1); // 22.05 frames: 22 whole ones
    }
    audio::SetWavCapturePath("");
    const kvtest::Bytes file = kvtest::ReadFileBytes(path);
    ASSERT_EQ(file.size(), audio::kWavHeaderBytes + 22 * 2);
    os::ByteReader in(file);
    EXPECT_EQ(in.u32(), 0x46464952u); // "RIFF"
    EXPECT_EQ(in.u32(), 36u + 44u);
    EXPECT_EQ(in.u32(), 0x45564157u); // "WAVE"
    EXPECT_EQ(in.u32(), 0x20746D66u); // "fmt "
    EXPECT_EQ(in.u32(), 16u);
    EXPECT_EQ(in.u16(), 1u);
    EXPECT_EQ(in.u16(), 1u);
    EXPECT_EQ(in.u32(), 22050u);
    EXPECT_EQ(in.u32(), 44100u);
    EXPECT_EQ(in.u16(), 2u);
    EXPECT_EQ(in.u16(), 16u);
    EXPECT_EQ(in.u32(), 0x61746164u); // "data"
    EXPECT_EQ(in.u32(), 44u);
    std::vector<std::int16_t> mixed;
    for (int i = 0; i < 22; ++i) mixed.push_back(in.i16());
    // The five samples, then silence: the buffer played once.
    std::vector<std::int16_t> expected = {1000, -1000, 2000, -2000, 3000};
    expected.resize(22, 0);
    EXPECT_EQ(mixed, expected);
}

// On the steady clock the sink sleeps while nothing plays: a buffer played
// after a silent spell is still mixed to its end (its notification set), and
// the capture holds the silent time too, as long as the device was open.
TEST_F(AudioClockTest, TheSteadyClockSinkWakesForABufferAndKeepsTheSilenceInItsCapture) {
    audio::UseSteadyClock();
    kvtest::TempFolder folder;
    const std::string path = folder.File("steady.wav");
    audio::SetWavCapturePath(path);
    using Clock = std::chrono::steady_clock;
    Clock::duration open{};
    {
        std::shared_ptr<audio::Device> device;
        ASSERT_EQ(audio::Device::Create(device), audio::kOk);
        const Clock::time_point opened = Clock::now();
        const std::vector<std::int16_t> samples(441, 1234); // 20 ms
        const std::vector<std::uint8_t> bytes = kvtest::SampleBytes(samples);
        audio::BufferDesc desc;
        desc.bytes = static_cast<std::uint32_t>(bytes.size());
        desc.format = &kvtest::kMono16;
        desc.flags = audio::kBufferCtrlPositionNotify;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            std::shared_ptr<audio::Buffer> buffer;
            ASSERT_EQ(device->CreateBuffer(desc, buffer), audio::kOk);
            kvtest::Fill(*buffer, bytes);
            os::Handle ended = os::Event::Create(true, false);
            std::unique_ptr<audio::BufferNotify> notify;
            ASSERT_EQ(buffer->QueryNotify(notify), audio::kOk);
            const audio::NotifyPosition at[] = {{audio::kNotifyAtStop, ended.Duplicate()}};
            ASSERT_EQ(notify->SetNotificationPositions(at), audio::kOk);
            std::this_thread::sleep_for(std::chrono::milliseconds(60)); // nothing plays
            ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
            EXPECT_EQ(os::WaitOne(ended, 5000), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        open = Clock::now() - opened;
    }
    audio::SetWavCapturePath("");
    const kvtest::Bytes file = kvtest::ReadFileBytes(path);
    ASSERT_GE(file.size(), audio::kWavHeaderBytes);
    const std::size_t frames = (file.size() - audio::kWavHeaderBytes) / 2;
    EXPECT_GE(frames, std::size_t(std::chrono::duration<double>(open).count() * 22050.0));
    std::size_t sounding = 0;
    for (std::size_t i = audio::kWavHeaderBytes; i + 1 < file.size(); i += 2)
        if (file[i] == (1234 & 0xFF) && file[i + 1] == (1234 >> 8)) ++sounding;
    EXPECT_EQ(sounding, 2u * 441u);
}

TEST_F(AudioClockTest, TheWavCaptureFollowsTheOutputFormatUntilItHoldsSamples) {
    kvtest::TempFolder folder;
    const std::string path = folder.File("stereo.wav");
    audio::SetWavCapturePath(path);
    {
        std::shared_ptr<audio::Device> device;
        ASSERT_EQ(audio::Device::Create(device), audio::kOk);
        ASSERT_EQ(device->SetPrimaryFormat(audio::MakePcmFormat(2, 44100, 16)), audio::kOk);
        audio::AdvanceClock(1); // 44.1 frames: 44 of silence
        // Samples written: a later format ends the capture where it is.
        ASSERT_EQ(device->SetPrimaryFormat(audio::MakePcmFormat(1, 11025, 16)), audio::kOk);
        audio::AdvanceClock(10);
    }
    audio::SetWavCapturePath("");
    const kvtest::Bytes file = kvtest::ReadFileBytes(path);
    ASSERT_EQ(file.size(), audio::kWavHeaderBytes + 44 * 4);
    os::ByteReader in(file);
    ASSERT_TRUE(in.skip(22)); // to the channel count
    EXPECT_EQ(in.u16(), 2u);
    EXPECT_EQ(in.u32(), 44100u);
}

} // namespace
