// The game sound's players at their busiest, over the install tree's bank:
// the per-frame UpdateView with the system player holding eight interface
// sounds, the point player 22 records (two of each kind) and the music
// player a tune; and the mixing of that scene with a second tune cross-fading
// in, per 10 ms of output (a share of real time: the time per iteration over
// 10 ms). The audio clock is manual, so only the measured work mixes.
#include "BenchSoundGame.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/InstalledGame.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sim/GameClock.h"
#include "sound/GameSound.h"
#include "support/TempFolder.h"
#include "transport/StationList.h"
#include "world/TileRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr SoundId kInterfaceLoop = 11;
constexpr int kInterfaceSounds = 8;
constexpr SoundId kTune = 159;
constexpr SoundId kSecondTune = 160;
constexpr uint32_t kGameSoundMixMs = 10;

// A started game sound in the game state with every N3 player busy; skips
// the benchmark when the install tree is not beside it.
class BusyScene {
public:
    explicit BusyScene(benchmark::State& state) : game_(state, "bench-sound") {
        if (!game_.laidOut) return;
        (void)renderer_.Init();
        SingletonTable.tileRenderer = &renderer_;
        SingletonTable.stationList = &stations_;
        sound_ = std::make_unique<CGameSound>();
        if (!sound_->Start(nullptr)) {
            state.SkipWithError("the game sound does not start");
            return;
        }
        SingletonTable.gameSound = sound_.get();
        for (int i = 0; i < kInterfaceSounds; ++i) held_.push_back(sound_->systemPlayer.Play(kInterfaceLoop, 0.5f));
        if (!sound_->musicPlayer.Play(kTune, 1.0f, -1, 0, 1, 1, 1, 1)) state.SkipWithError("the tune does not start");
        // The view over the middle of the map, so that the points are heard.
        const SoundScreenPoint c = SoundCellScreenPoint(0, 128, 128, 0);
        sound_->viewRect = {c.x - 600, c.y - 400, c.x + 600, c.y + 400};
        sound_->outerRect = {c.x - 1400, c.y - 1200, c.x + 1400, c.y + 1200};
        ready = true;
        FillPointRecords();
    }
    ~BusyScene() {
        held_.clear();
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.stationList = nullptr;
    }
    BusyScene(const BusyScene&) = delete;
    BusyScene& operator=(const BusyScene&) = delete;

    // Two records of every kind: requests in two frames (one record per
    // frame and kind), each promoted by a point-player update.
    void FillPointRecords() {
        for (int round = 0; round < kPointSoundsPerKind; ++round) {
            for (int32_t kind = 0; kind < kPointSoundKinds; ++kind)
                if (sound_->pointPlayer.RecordCount(kind) < std::size_t(kPointSoundsPerKind))
                    (void)sound_->pointPlayer.AddSound(kind, SoundPoint{120 + kind, 130 - round, 2});
            KeepView([&] { sound_->pointPlayer.Update(); });
        }
    }
    std::size_t PointRecords() const {
        std::size_t n = 0;
        for (int32_t kind = 0; kind < kPointSoundKinds; ++kind) n += sound_->pointPlayer.RecordCount(kind);
        return n;
    }
    // Runs a step that would recompute the view rectangles without a map
    // view, keeping the ones set above.
    template<typename Step>
    void KeepView(Step step) {
        const SoundRect v = sound_->viewRect, o = sound_->outerRect;
        step();
        sound_->viewRect = v;
        sound_->outerRect = o;
    }
    CGameSound& sound() { return *sound_; }

    bool ready = false;

private:
    BenchSoundGame game_;
    CTileRenderer renderer_;
    CStationList stations_;
    std::unique_ptr<CGameSound> sound_;
    std::vector<CSoundHandleRef> held_;
};

void BM_GameSoundUpdateViewBusy(benchmark::State& state) {
    BusyScene scene(state);
    if (!scene.ready) return;
    for (auto _ : state) scene.KeepView([&] { scene.sound().UpdateView(); });
    state.counters["point_records"] = double(scene.PointRecords());
    state.counters["interface_sounds"] = double(scene.sound().systemPlayer.SoundCount());
}
BENCHMARK(BM_GameSoundUpdateViewBusy)->Unit(benchmark::kMicrosecond);

void BM_GameSoundMixBusiest10ms(benchmark::State& state) {
    BusyScene scene(state);
    if (!scene.ready) return;
    // A second tune cross-fades in: two streams from here on.
    if (!scene.sound().musicPlayer.Play(kSecondTune, 1.0f, 60'000, 0, 1, 0, 1, 1)) {
        state.SkipWithError("the second tune does not start");
        return;
    }
    audio::AdvanceClock(kSoundTickMs * 20);
    (void)audio::WaitForIdleSoundThreads();
    for (auto _ : state) {
        audio::AdvanceClock(kGameSoundMixMs);
        if (!audio::WaitForIdleSoundThreads()) {
            state.SkipWithError("the sound threads do not settle");
            break;
        }
        state.PauseTiming();
        // One-shot point sounds that ended are asked for again.
        if (scene.PointRecords() < std::size_t(kPointSoundKinds * kPointSoundsPerKind)) scene.FillPointRecords();
        state.ResumeTiming();
    }
    state.counters["active"] = double(scene.sound().ActiveCount());
    state.counters["point_records"] = double(scene.PointRecords());
    // The share of real time the mixing of 10 ms takes.
    state.counters["share_of_real_time"] = benchmark::Counter(
        double(kGameSoundMixMs) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameSoundMixBusiest10ms)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
