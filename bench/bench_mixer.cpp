// Mixing playing sound buffers into the engine's output (16-bit mono at
// 22,050 Hz). One iteration mixes 10 ms of output, so the time per iteration
// is the figure (µs per 10 ms); the counter "share" is the part of real time
// the mixing takes, as a fraction (shown with SI prefixes: 4m is 0.4 %). The baseline beside it mixes one buffer at its own rate.
//
// The 64 buffers are a busy scene: 8- and 16-bit, mono and stereo, at rates
// from 8,000 to 48,000 Hz played at frequencies around them, at volumes from
// 0 to -4,000, all looping.
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kMixerOutputMs = 10;

struct Scene {
    std::shared_ptr<audio::Device> device;
    std::vector<std::shared_ptr<audio::Buffer>> buffers;
};

Scene MakeScene(int count) {
    Scene scene;
    audio::UseManualClock(); // the headless sink stays idle: only the benchmark pulls
    if (audio::Device::Create(scene.device) != audio::kOk) return scene;
    const std::uint32_t rates[] = {8000, 11025, 22050, 44100, 48000};
    for (int i = 0; i < count; ++i) {
        const std::uint16_t channels = static_cast<std::uint16_t>(1 + i % 2);
        const std::uint16_t bits = static_cast<std::uint16_t>(i % 3 == 0 ? 8 : 16);
        const std::uint32_t rate = count == 1 ? 22050 : rates[i % 5];
        const audio::WaveFormat format = audio::MakePcmFormat(channels, rate, bits);
        audio::BufferDesc desc;
        desc.flags = audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferCtrlPan;
        desc.bytes = rate * format.blockAlign; // one second
        desc.format = &format;
        std::shared_ptr<audio::Buffer> buffer;
        if (scene.device->CreateBuffer(desc, buffer) != audio::kOk) continue;
        audio::LockRegions regions;
        if (buffer->Lock(0, 0, regions, audio::kLockEntireBuffer) == audio::kOk) {
            for (std::uint32_t b = 0; b < regions.length1; ++b)
                regions.part1[b] = static_cast<std::uint8_t>(128 + 100 * std::sin(b * 0.05 + i));
            (void)buffer->Unlock(regions); // the benchmark mixes whatever the buffer holds
        }
        if (count > 1) {
            (void)buffer->SetVolume(-(i * 4000 / count));           // in range by construction
            (void)buffer->SetFrequency(rate + (i % 7) * rate / 20); // within the device's range
            (void)buffer->SetPan((i % 5 - 2) * 2000);               // in range by construction
        }
        (void)buffer->Play(0, audio::kPlayLooping); // a new buffer plays
        scene.buffers.push_back(std::move(buffer));
    }
    return scene;
}

void MixScene(benchmark::State& state, int count) {
    Scene scene = MakeScene(count);
    if (!scene.device || static_cast<int>(scene.buffers.size()) != count) {
        state.SkipWithError("the scene could not be built");
        audio::UseSteadyClock();
        return;
    }
    const audio::WaveFormat format = scene.device->PrimaryFormat();
    std::vector<std::int16_t> out(format.samplesPerSec * kMixerOutputMs / 1000 * format.channels);
    for (auto _ : state) {
        scene.device->GetMixer().Render(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMixerOutputMs / 1000.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene = Scene{};
    audio::UseSteadyClock();
}

void BM_MixOneBuffer(benchmark::State& state) { MixScene(state, 1); }
void BM_Mix64Buffers(benchmark::State& state) { MixScene(state, 64); }

BENCHMARK(BM_MixOneBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix64Buffers)->Unit(benchmark::kMicrosecond);

} // namespace
