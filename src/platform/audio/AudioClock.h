#pragma once
// The sound's clock: the one time base of the sound output and of the timers
// the sound threads wait on.
//
// It runs on the steady clock. A test switches it to manual: time then stands
// still until the test moves it with AdvanceClock, which first lets every
// output that runs on the clock mix the sound of that time, then runs the
// periodic work registered with the clock on its own thread, then wakes the
// threads whose timers became due (no thread when no timer did).
// WaitForIdleSoundThreads then waits until those threads have done their work
// and sleep again, so tests hand over to the sound threads without a single
// sleep.
#include "platform/os/Sync.h"

#include <cstdint>
#include <memory>

namespace audio {

// An output that mixes sound for the time the manual clock moves.
class ClockDrivenOutput {
public:
    virtual ~ClockDrivenOutput() = default;
    // Called on the thread that moves the clock, with the new time.
    virtual void OnClockAdvanced(os::SyncClock::time_point now) = 0;
};

// Periodic work that, on the manual clock, runs on the thread that moves the
// clock instead of on a thread of its own that every move would have to wake
// and wait for (the sound engine's ticks).
class ClockDrivenTicker {
public:
    virtual ~ClockDrivenTicker() = default;
    // Called on the thread that moves the clock, with the new time, after the
    // outputs have mixed up to it and before the timers' waiters are woken.
    virtual void OnClockTicked(os::SyncClock::time_point now) = 0;
};

class AudioClock final : public os::TimeSource {
public:
    os::SyncClock::time_point Now() const override;
    bool MovesByItself() const override;
    void OnTimerDue(const os::WaitableObject* timer, os::SyncClock::time_point due) const override;
};

// The process's audio clock.
const std::shared_ptr<AudioClock>& GetAudioClock();
os::SyncClock::time_point AudioNow();
bool AudioClockIsManual();

// Test controls. UseManualClock stops the time where it is; UseSteadyClock
// goes back to the steady clock.
void UseManualClock();
void UseSteadyClock();
// Moves the manual clock forward (nothing on the steady clock): the outputs
// on the clock mix that much sound, the tickers run, then the waiters are
// woken when a timer on the clock has come due.
void AdvanceClock(std::uint32_t ms);

// Moves the manual clock on by `ms` the way a run of fixed frames does, in
// steps of at most `stepMs` (so a thread that works once per step gets every
// step it would get in real time). Before each step the sound threads finish
// what they were handed, so the step's sound holds everything asked for
// before it however late a busy machine lets those threads run; after the
// last step they settle again. False when they did not settle within
// kIdleWaitLimitMs at some point (the clock still moves the whole way).
[[nodiscard]] bool AdvanceClockInSteps(std::uint32_t ms, std::uint32_t stepMs);

// Outputs on the manual clock register while they are open. Lock order: the
// clock's registry lock, then the mixer's lock.
void RegisterClockDrivenOutput(ClockDrivenOutput* output);
void UnregisterClockDrivenOutput(ClockDrivenOutput* output);
// Tickers, likewise; Unregister returns once a tick that runs has ended. A
// ticker must not register or unregister one from its tick.
void RegisterClockDrivenTicker(ClockDrivenTicker* ticker);
void UnregisterClockDrivenTicker(ClockDrivenTicker* ticker);

// A waitable timer that runs on the audio clock (os::WaitableTimer::Arm,
// Cancel and the waits work on it as on any timer). Empty on failure.
os::Handle CreateAudioTimer(bool manualReset);

// A sound thread holds one of these while it runs, so that tests can wait
// for it to settle. Its creator calls AnnounceSoundThread before it lets the
// thread run (WithdrawSoundThread when it could not start it), so that the
// thread counts as busy until it first sleeps.
void AnnounceSoundThread();
void WithdrawSoundThread();
class SoundThreadScope {
public:
    SoundThreadScope() = default;

private:
    os::IdleWatch watch_;
};

// The bound on how long a test waits for the sound threads to settle; running
// out of it means a thread never went back to sleep.
inline constexpr std::uint32_t kIdleWaitLimitMs = 10000;

// Waits until every sound thread sleeps in a wait nothing has woken; false
// when one did not settle within kIdleWaitLimitMs.
[[nodiscard]] bool WaitForIdleSoundThreads();

} // namespace audio
