// The engine's tick over 200 static voices: one Update of 8 ms each, as the
// sound thread runs every 8 ms; one iteration is one tick, so the time per
// iteration is the microseconds per tick. Measured beside the same tick over 200 idle
// voices (the lock and the state test only), so that the figure of the
// playing voices reads as the cost of their status reads and buffer calls.
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundBuffer.h"
#include "sound/StaticSoundVoice.h"
#include "sound/WaveSource.h"
#include "sound/WaveImage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kVoices = 200;
constexpr std::uint32_t kTickMs = 8;
constexpr std::uint32_t kEngineFlags =
    audio::kBufferLocDefer | audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferGetCurrentPosition2;

// How the voices are set up before the ticks.
enum class Load { Idle, Playing, Ramping };

struct VoiceSet {
    std::shared_ptr<audio::Device> device;
    std::vector<std::uint8_t> image;
    CStaticSoundVoice prototype;
    std::vector<std::unique_ptr<CStaticSoundVoice>> voices;

    bool Build(Load load) {
        audio::UseManualClock();
        if (audio::Failed(audio::Device::Create(device))) return false;
        image = kvtest::SimpleWave(kvtest::CountingBytes(44'100));
        CBankWaveSource source;
        if (audio::Failed(source.Open(image.data(), static_cast<std::uint32_t>(image.size())))) return false;
        if (audio::Failed(CStaticSoundVoice::Create(&source, kEngineFlags, &prototype, device, audio::kNullGuid)))
            return false;
        for (int i = 0; i < kVoices; ++i) {
            std::unique_ptr<CStaticSoundVoice> voice;
            if (audio::Failed(CStaticSoundVoice::CreateDuplicate(voice, prototype))) return false;
            if (load != Load::Idle) {
                // Looping, so that no voice ends while the clock stands still.
                (void)voice->SetLooping(1);
                if (audio::Failed(voice->Play())) return false;
                (void)voice->Update(kTickMs, nullptr);
            }
            voices.push_back(std::move(voice));
        }
        return true;
    }
    ~VoiceSet() {
        voices.clear();
        prototype.Close();
        device.reset();
        audio::UseSteadyClock();
    }
};

void Tick(benchmark::State& state, Load load) {
    VoiceSet set;
    if (!set.Build(load)) {
        state.SkipWithError("no voices");
        return;
    }
    std::int64_t ticks = 0;
    for (auto _ : state) {
        if (load == Load::Ramping && ticks % 100 == 0) {
            // Long ramps, renewed before they end, so that every tick moves
            // a volume and a frequency ramp.
            for (auto& voice : set.voices) {
                (void)voice->SetVolumeRamp(ticks % 200 ? 1.0f : 0.2f, 1'000);
                (void)voice->SetFrequencyRamp(ticks % 200 ? 22'050 : 11'025, 1'000);
            }
        }
        for (auto& voice : set.voices) {
            VoiceState s;
            benchmark::DoNotOptimize(voice->Update(kTickMs, &s));
        }
        ++ticks;
    }
}

void BM_TickIdleVoices(benchmark::State& state) { Tick(state, Load::Idle); }
void BM_TickPlayingVoices(benchmark::State& state) { Tick(state, Load::Playing); }
void BM_TickRampingVoices(benchmark::State& state) { Tick(state, Load::Ramping); }

BENCHMARK(BM_TickIdleVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlayingVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickRampingVoices)->Unit(benchmark::kMicrosecond);

} // namespace
