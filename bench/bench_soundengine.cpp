// The sound engine over the install tree's "Data/Sound.Dat" (the kvdata bank
// in the "game" folder beside the benchmarks), on the manual audio clock: a
// whole start (device, sound list, bank, one prototype per short sound; the
// ticks handed to the clock's mover) and shut-down; one engine tick over 100
// playing handles, the clock held so that only the measured ticks run; the
// start of a tune: its streaming voice, buffer and thread made, the buffer
// filled by the thread and playing, and all of it dropped again; and a frame
// of 100 ms of a run of fixed frames (the clock moved in steps of a tick)
// while a tune and ten short sounds play, its ticks run by the clock's mover
// (0) or by the engine's own thread (1), in the CPU time of the process.
#include "core/GamePaths.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sound/SoundDefinition.h"
#include "sound/SoundEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The install tree beside the benchmark made the game's folder, and the audio
// clock held, for the life of the object; `bank` is empty when kvdata's bank
// is not there.
class BankInstall {
public:
    BankInstall() {
        std::string exe;
        if (!os::GetExecutablePath(exe)) return;
        const std::string folder = os::JoinPath(os::FolderPart(exe), "game");
        const std::string path = os::JoinPath(folder, "Data/Sound.Dat");
        if (!os::FileExists(path)) return;
        bank = path;
        SetGameCurrentFolder(folder);
        audio::UseManualClock();
    }
    ~BankInstall() {
        if (bank.empty()) return;
        audio::UseSteadyClock();
        SetGameCurrentFolder("");
    }
    BankInstall(const BankInstall&) = delete;
    BankInstall& operator=(const BankInstall&) = delete;

    // Starts the engine; false (with the benchmark's error set) when it cannot.
    bool Start(CSoundEngine& engine, benchmark::State& state) const {
        if (bank.empty()) {
            state.SkipWithError("no install tree beside the benchmark (build install-data)");
            return false;
        }
        if (!engine.Init(nullptr, bank)) {
            state.SkipWithError("the engine does not start over the bank");
            return false;
        }
        return true;
    }

    std::string bank;
};

void BM_SoundEngineInit(benchmark::State& state) {
    const BankInstall install;
    std::size_t prototypes = 0;
    for (auto _ : state) {
        CSoundEngine engine;
        if (!install.Start(engine, state)) break;
        prototypes = engine.PrototypeCount();
    }
    state.counters["prototypes"] = double(prototypes);
}
BENCHMARK(BM_SoundEngineInit)->Unit(benchmark::kMillisecond);

void BM_SoundEngineTick100(benchmark::State& state) {
    const BankInstall install;
    CSoundEngine engine;
    if (!install.Start(engine, state)) return;
    // Looped sounds, so that every handle stays playing.
    const SoundId looped[] = {11, 12, 28, 29, 30, 37, 38, 39, 46, 47};
    std::vector<CSoundHandleRef> handles;
    for (int i = 0; i < 100; ++i) {
        CSoundHandleRef h;
        engine.CreateSound(h, looped[i % 10]);
        if (h) (void)engine.PlaySound(h, 0.5f, 0, 0);
        handles.push_back(h);
    }
    engine.Tick();
    for (auto _ : state) engine.Tick();
    state.counters["active"] = double(engine.ActiveCount());
}
BENCHMARK(BM_SoundEngineTick100)->Unit(benchmark::kMicrosecond);

void BM_SoundEngineTuneStart(benchmark::State& state) {
    const BankInstall install;
    CSoundEngine engine;
    if (!install.Start(engine, state)) return;
    for (auto _ : state) {
        CSoundHandleRef h;
        engine.CreateSound(h, kFirstMusic);
        if (!h || !engine.PlaySound(h, 1.0f, 0, 0) || !audio::WaitForIdleSoundThreads()) {
            state.SkipWithError("the tune does not start");
            break;
        }
        // The engine's tick takes the handle, then drops it once stopped.
        (void)engine.StopSound(h, 0);
        h.Release();
        if (!audio::WaitForIdleSoundThreads()) {
            state.SkipWithError("the tune does not stop");
            break;
        }
        engine.Tick();
        engine.Tick();
    }
    state.counters["active"] = double(engine.ActiveCount());
}
BENCHMARK(BM_SoundEngineTuneStart)->Unit(benchmark::kMicrosecond);

void BM_SoundClockFrame(benchmark::State& state) {
    const BankInstall install;
    CSoundEngine engine;
    engine.TickOnOwnThread(state.range(0) != 0);
    if (!install.Start(engine, state)) return;
    const SoundId looped[] = {11, 12, 28, 29, 30, 37, 38, 39, 46, 47};
    std::vector<CSoundHandleRef> handles;
    for (const SoundId id : looped) {
        CSoundHandleRef h;
        engine.CreateSound(h, id);
        if (h) (void)engine.PlaySound(h, 0.5f, 0, 0);
        handles.push_back(h);
    }
    CSoundHandleRef tune;
    engine.CreateSound(tune, kFirstMusic);
    if (!tune || !engine.PlaySound(tune, 1.0f, 0, 0)) {
        state.SkipWithError("the tune does not start");
        return;
    }
    for (auto _ : state) {
        // The tune starts again at its end, so that one always streams.
        if (!engine.IsSoundActive(tune) && !engine.PlaySound(tune, 1.0f, 0, 0)) {
            state.SkipWithError("the tune does not start again");
            break;
        }
        if (!audio::AdvanceClockInSteps(100, kSoundTickMs)) {
            state.SkipWithError("the sound threads do not settle");
            break;
        }
    }
    state.counters["active"] = double(engine.ActiveCount());
}
BENCHMARK(BM_SoundClockFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
