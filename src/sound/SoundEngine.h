#pragma once
// CSoundEngine: turns a wave id into a playing sound.
//
// It opens the sound device, lists every defined sound and the player's
// music (CMusicList), maps the wave bank, keeps one prototype voice per short
// sound, and hands out CSoundHandles. Its own thread ticks every 8 ms on the
// audio clock: it takes the handles made since the last tick into the active
// set, updates every active voice (ramps, fades, state), drops the finished
// handles nobody holds, and runs the deferred starts whose moment has come.
// A tick that leaves nothing to drive (no new handle, every voice silent or
// paused, no deferred start) lets the thread sleep on the real clock until a
// handle operation wakes it; then the ticks start again from that moment. On
// the tests' manual clock the ticks go on, so that a test and a run of fixed
// frames hear every tick they heard before; there the engine has no thread:
// whoever moves the clock runs each tick as its period comes due, right after
// the sound up to it is mixed (audio::ClockDrivenTicker), so that no move has
// to wake a thread and wait for it.
//
// Locks: the engine's lock guards only the set of new handles; the active set
// belongs to the tick (and to Shutdown, once the thread has ended). A
// handle's lock is taken before its voice's lock. Short sounds play from
// duplicates of their prototype, sharing its samples; every play of a
// streamed sound gets a streaming voice and thread of its own.
#include "platform/os/WorkerThread.h"
#include "platform/audio/AudioDevice.h"
#include "platform/os/CriticalSection.h"
#include "sound/MusicList.h"
#include "sound/SoundHandle.h"
#include "sound/StaticSoundVoice.h"
#include "sound/StreamSoundVoice.h"
#include "sound/WaveBank.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

namespace shell {
class Window;
}

// The engine's tick period.
inline constexpr std::uint32_t kSoundTickMs = 8;
// The device's cooperation level that lets the engine set the output format.
inline constexpr std::uint32_t kSoundPriorityLevel = 2;
// The buffer flags of every voice the engine makes: deferred placement,
// volume and frequency control; no pan, no 3D.
inline constexpr std::uint32_t kEngineVoiceFlags =
    audio::kBufferLocDefer | audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency;

class CSoundEngine : public CWorkerThread, private audio::ClockDrivenTicker {
public:
    CSoundEngine();
    ~CSoundEngine() override;

    // Opens the device, builds the sound list, loads the bank (from
    // `bankPath`, or every sound from its own file when it is empty), makes
    // the prototypes, reads the device's rates and starts the thread (on the
    // manual clock: hands the ticks to the clock's mover instead). 1 on
    // success (at once when already initialised), 0 after Shutdown on
    // failure.
    [[nodiscard]] int Init(shell::Window* window, std::string_view bankPath);
    // Back to the uninitialised state; the thread is not stopped here.
    void Shutdown();
    int IsInitialized() const { return initialized_.load(); }

    // A new handle for the wave (the caller's reference in `out`), or none.
    void CreateSound(CSoundHandleRef& out, SoundId waveId);
    // Gives a streamed handle another streamed sound, or makes a new handle.
    void SwitchStreamSound(CSoundHandleRef& out, CSoundHandleRef handle, SoundId waveId);

    // Queries by wave id; 0 or none while uninitialised or for an unlisted id.
    const char16_t* GetSoundTitle(SoundId waveId) const;
    int IsSoundLoopedById(SoundId waveId) const;
    int IsSoundStreamedById(SoundId waveId) const;
    int IsSoundListed(SoundId waveId) const;
    std::uint8_t GetSoundFlag(SoundId waveId) const;

    // The handle operations. A missing handle gives the value noted.
    [[nodiscard]] int PlaySound(
        CSoundHandleRef handle, float level, std::uint32_t frequency, std::int32_t fadeInMs);           // 0
    [[nodiscard]] int StopSound(CSoundHandleRef handle, std::int32_t fadeOutMs);                        // 0
    [[nodiscard]] int PauseSound(CSoundHandleRef handle, std::uint32_t fadeMs);                         // 0
    [[nodiscard]] int ResumeSound(CSoundHandleRef handle, std::uint32_t fadeMs);                        // 0
    [[nodiscard]] int SetSoundVolume(std::int32_t fadeMs, CSoundHandleRef handle, float level);         // 0
    float GetSoundVolume(CSoundHandleRef handle);                                                       // -1.0
    [[nodiscard]] int SetSoundFrequency(std::int32_t rampMs, CSoundHandleRef handle, std::uint32_t hz); // 0
    std::uint32_t GetSoundFrequency(CSoundHandleRef handle);                                            // 0
    std::uint32_t GetSoundBaseFrequency(CSoundHandleRef handle);                                        // 0
    VoiceState GetSoundState(CSoundHandleRef handle);                                                   // Idle
    int IsSoundActive(CSoundHandleRef handle);                                                          // 0
    int IsSoundEnding(CSoundHandleRef handle);                                                          // 1
    int IsSoundPending(CSoundHandleRef handle);                                                         // 0
    SoundId GetSoundWaveId(CSoundHandleRef handle);                                                     // -1
    int IsSoundLooped(CSoundHandleRef handle);                                                          // 0
    // Hands the record to the handle, which starts on a later tick; a start
    // relative to the source's position is turned into one from its start.
    [[nodiscard]] int ScheduleStart(std::unique_ptr<CSoundStartParams>& record, CSoundHandleRef handle); // 0
    void CancelStart(CSoundHandleRef handle);

    // Writes "Sound.Dat" from the listed sounds' own files.
    [[nodiscard]] int WriteBank(std::string_view path);

    // The sound list: wave id by position (-1 past the count), the count and
    // the bank count; the entry of a listed id.
    SoundId GetSoundListWaveId(std::int32_t index) const;
    std::int32_t GetSoundListCount() const;
    std::int32_t GetSoundListBankCount() const;
    const MusicListEntry* FindListEntry(SoundId waveId) const;
    // Sounds listed, those with a source in the bank, and prototypes made
    // (the start log).
    std::size_t ListedCount() const;
    std::size_t SourceCount() const;
    std::size_t PrototypeCount() const { return voiceTable_.size(); }
    // What plays the mix (and where it is copied), for the log.
    [[nodiscard]] std::string DescribeOutput() const { return device_ ? device_->DescribeOutput() : "no device"; }
    // Handles the tick drives now (tests, benchmarks).
    std::size_t ActiveCount() const;

    // One tick: the new handles, the updates and reaping, the deferred
    // starts. The thread (or the manual clock's mover) runs it every
    // kSoundTickMs; tests and benchmarks may run it themselves (a tick never
    // overlaps another).
    void Tick();
    // Ticks run as their period came due, by the thread or by the manual
    // clock's mover (tests).
    std::uint64_t PeriodTicks() const { return periodTicks_.load(); }
    // Tests: the ticks sleep while idle on the manual clock too.
    void SleepWhileIdleOnManualClock(bool sleep) { sleepOnManualClock_.store(sleep); }
    // Tests, before the first Init: the engine's own thread runs the ticks on
    // the manual clock too, as it does on the steady clock.
    void TickOnOwnThread(bool own) { tickOnOwnThread_ = own; }

    int OnStart() override;
    int Body() override;
    void OnEnd() override;

private:
    struct ByAddress {
        bool operator()(const CSoundHandleRef& a, const CSoundHandleRef& b) const { return a.Get() < b.Get(); }
    };
    using HandleSet = std::set<CSoundHandleRef, ByAddress>;

    [[nodiscard]] int CreateDevice(shell::Window* window);
    [[nodiscard]] int LoadSounds(std::string_view bankPath);
    [[nodiscard]] int BuildVoiceTable();
    std::unique_ptr<CStaticSoundVoice> CreatePrototypeVoice(SoundId waveId);
    std::unique_ptr<CSoundVoice> CreateStreamVoice(SoundId waveId);
    std::unique_ptr<CSoundVoice> CreateVoiceFor(SoundId waveId);
    [[nodiscard]] int ArmTick();
    void CancelTick();
    // The manual clock has moved to `now`: the tick when it is due.
    void OnClockTicked(os::SyncClock::time_point now) override;
    // After a tick: true when the thread may sleep and nothing is left to
    // drive; the timer is then reset and disarmed.
    [[nodiscard]] bool FallAsleep();
    [[nodiscard]] bool HasWork();
    // Every handle operation ends with this: a sleeping thread wakes.
    void Wake();
    // Held by a handle operation: Wake when it returns, by whichever path.
    struct WakeOnReturn {
        CSoundEngine& engine;
        ~WakeOnReturn() { engine.Wake(); }
    };

    void MovePending();
    void ReapFinished();
    void RunDeferredStarts();
    // With the handle's lock held.
    void CountDownStart(CSoundHandle& handle);
    void CheckRelativeStart(CSoundHandle& handle);
    void RunStart(CSoundHandle& handle);
    void CancelStartLocked(CSoundHandle& handle);
    [[nodiscard]] int StartVoice(std::int32_t fadeInMs, CSoundHandle& handle, float level, std::uint32_t frequency);
    float DefinitionVolume(SoundId waveId) const;
    template<typename Test>
    std::size_t CountListed(Test test) const;

    std::shared_ptr<audio::Device> device_;
    std::unique_ptr<CMusicList> soundList_;
    int soundListBuilt_ = 0;
    CWaveBank bank_;
    std::map<SoundId, std::unique_ptr<CStaticSoundVoice>> voiceTable_;
    os::Handle tickTimer_;
    // Set by a handle operation while the thread sleeps (auto-reset).
    os::Handle wakeEvent_;
    std::atomic<bool> asleep_{false};
    std::atomic<bool> sleepOnManualClock_{false};
    std::atomic<std::uint64_t> periodTicks_{0};
    // On the manual clock: the ticks are the mover's, due at nextTick_
    // unless asleep_ (both changed under driveMutex_).
    std::atomic<bool> driven_{false};
    bool tickOnOwnThread_ = false;
    std::mutex driveMutex_;
    os::SyncClock::time_point nextTick_{};
    std::atomic<int> initialized_{0};
    os::CriticalSection lock_;
    HandleSet pendingSet_;
    HandleSet activeSet_;
    // Keeps a tick run by hand from overlapping the thread's.
    mutable std::mutex tickMutex_;
    bool announced_ = false;
    std::atomic<bool> bodyRan_{false};
};
