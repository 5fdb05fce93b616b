// The sound engine over the install tree's "Data/Sound.Dat" (the kvdata bank
// in the "game" folder beside the benchmarks): a whole start (device, sound
// list, bank, one prototype per short sound, thread) and shut-down; and one
// engine tick over 100 playing handles, with the audio clock held so that
// the engine's own thread stays asleep and only the measured ticks run.
#include "core/GamePaths.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sound/SoundEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool BankPath(std::string& folder, std::string& bank) {
    std::string exe;
    if (!os::GetExecutablePath(exe)) return false;
    folder = os::JoinPath(os::FolderPart(exe), "game");
    bank = os::JoinPath(folder, "Data/Sound.Dat");
    return os::FileExists(bank);
}

void BM_SoundEngineInit(benchmark::State& state) {
    std::string folder, bank;
    if (!BankPath(folder, bank)) {
        state.SkipWithError("no install tree beside the benchmark (build install-data)");
        return;
    }
    SetGameCurrentFolder(folder);
    audio::UseManualClock();
    std::size_t prototypes = 0;
    for (auto _ : state) {
        CSoundEngine engine;
        if (!engine.Init(nullptr, bank)) {
            state.SkipWithError("the engine does not start over the bank");
            break;
        }
        prototypes = engine.PrototypeCount();
    }
    state.counters["prototypes"] = double(prototypes);
    audio::UseSteadyClock();
    SetGameCurrentFolder("");
}
BENCHMARK(BM_SoundEngineInit)->Unit(benchmark::kMillisecond);

void BM_SoundEngineTick100(benchmark::State& state) {
    std::string folder, bank;
    if (!BankPath(folder, bank)) {
        state.SkipWithError("no install tree beside the benchmark (build install-data)");
        return;
    }
    SetGameCurrentFolder(folder);
    audio::UseManualClock();
    {
        CSoundEngine engine;
        if (!engine.Init(nullptr, bank)) {
            state.SkipWithError("the engine does not start over the bank");
        } else {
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
    }
    audio::UseSteadyClock();
    SetGameCurrentFolder("");
}
BENCHMARK(BM_SoundEngineTick100)->Unit(benchmark::kMicrosecond);

} // namespace
