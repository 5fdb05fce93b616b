#include "platform/audio/AudioClock.h"

#include "platform/os/WaitableTimer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace audio {
namespace {

using Rep = os::SyncClock::duration::rep;

struct ClockState {
    std::atomic<bool> manual{false};
    // The manual time, as a count of the steady clock's ticks.
    std::atomic<Rep> manualTicks{0};
    std::mutex outputsMutex;
    std::vector<ClockDrivenOutput*> outputs;
    // Held while the tickers run, so that one is not unregistered mid-tick.
    std::mutex tickersMutex;
    std::vector<ClockDrivenTicker*> tickers;
    // The armed timers on the clock and when each comes due, guarded by the
    // sync lock (their owners report them with it held).
    std::vector<std::pair<const os::WaitableObject*, os::SyncClock::time_point>> timerDues;
};

// Lives for the whole process: sound threads may still read it while static
// objects are destroyed.
ClockState& State() {
    static ClockState* state = new ClockState;
    return *state;
}

} // namespace

os::SyncClock::time_point AudioClock::Now() const {
    const ClockState& state = State();
    if (!state.manual.load()) return os::SyncClock::now();
    return os::SyncClock::time_point(os::SyncClock::duration(state.manualTicks.load()));
}

bool AudioClock::MovesByItself() const { return !State().manual.load(); }

void AudioClock::OnTimerDue(const os::WaitableObject* timer, os::SyncClock::time_point due) const {
    auto& dues = State().timerDues;
    const auto it = std::find_if(dues.begin(), dues.end(), [timer](const auto& entry) { return entry.first == timer; });
    if (due == os::SyncClock::time_point::max()) {
        if (it != dues.end()) dues.erase(it);
    } else if (it != dues.end()) {
        it->second = due;
    } else {
        dues.emplace_back(timer, due);
    }
}

const std::shared_ptr<AudioClock>& GetAudioClock() {
    static const std::shared_ptr<AudioClock>* clock = new std::shared_ptr<AudioClock>(std::make_shared<AudioClock>());
    return *clock;
}

os::SyncClock::time_point AudioNow() { return GetAudioClock()->Now(); }

bool AudioClockIsManual() { return State().manual.load(); }

void UseManualClock() {
    ClockState& state = State();
    {
        auto lock = os::SyncLock();
        state.manualTicks.store(os::SyncClock::now().time_since_epoch().count());
        state.manual.store(true);
    }
    os::NotifyWaiters();
}

void UseSteadyClock() {
    {
        auto lock = os::SyncLock();
        State().manual.store(false);
    }
    os::NotifyWaiters();
}

void AdvanceClock(std::uint32_t ms) {
    ClockState& state = State();
    if (!state.manual.load()) return;
    os::SyncClock::time_point now;
    {
        std::lock_guard<std::mutex> outputs(state.outputsMutex);
        {
            auto lock = os::SyncLock();
            state.manualTicks.fetch_add(
                std::chrono::duration_cast<os::SyncClock::duration>(std::chrono::milliseconds(ms)).count());
        }
        now = AudioNow();
        for (ClockDrivenOutput* output : state.outputs) output->OnClockAdvanced(now);
    }
    {
        std::lock_guard<std::mutex> tickers(state.tickersMutex);
        for (ClockDrivenTicker* ticker : state.tickers) ticker->OnClockTicked(now);
    }
    // A thread asleep on the clock waits for a timer on it (whatever else it
    // waits for wakes it by itself): with none due, waking every sleeper
    // would only have each look and sleep again.
    bool due = false;
    {
        auto lock = os::SyncLock();
        due = std::any_of(
            state.timerDues.begin(), state.timerDues.end(), [now](const auto& entry) { return entry.second <= now; });
    }
    if (due) os::NotifyWaiters();
}

bool AdvanceClockInSteps(std::uint32_t ms, std::uint32_t stepMs) {
    bool settled = true;
    const std::uint32_t step = std::max<std::uint32_t>(stepMs, 1);
    for (std::uint32_t left = ms; left > 0;) {
        const std::uint32_t now = std::min(left, step);
        if (!WaitForIdleSoundThreads()) settled = false;
        AdvanceClock(now);
        left -= now;
    }
    if (!WaitForIdleSoundThreads()) settled = false;
    return settled;
}

void RegisterClockDrivenOutput(ClockDrivenOutput* output) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.outputsMutex);
    state.outputs.push_back(output);
}

void UnregisterClockDrivenOutput(ClockDrivenOutput* output) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.outputsMutex);
    std::erase(state.outputs, output);
}

void RegisterClockDrivenTicker(ClockDrivenTicker* ticker) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.tickersMutex);
    state.tickers.push_back(ticker);
}

void UnregisterClockDrivenTicker(ClockDrivenTicker* ticker) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.tickersMutex);
    std::erase(state.tickers, ticker);
}

os::Handle CreateAudioTimer(bool manualReset) { return os::WaitableTimer::Create(manualReset, GetAudioClock()); }

void AnnounceSoundThread() { os::IdleWatch::Expect(); }
void WithdrawSoundThread() { os::IdleWatch::Withdraw(); }

bool WaitForIdleSoundThreads() { return os::WaitForWatchedThreadsIdle(kIdleWaitLimitMs); }

} // namespace audio
