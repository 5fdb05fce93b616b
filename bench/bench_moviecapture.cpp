// Movie recording at 1280 × 800 through the real capture plug-in of the
// build's install tree: one recorded frame (the hand-over through the frame
// channel, the plug-in's copy, "MJPEG Encode" or not, "AVI Mux" and "File
// Writer" into a file in the temporary folder) in ms, against the 33 ms a
// frame has at 30 frames a second; the uncompressed chain also in MB/s of
// frames. Beside them, in the same run: the busy map frame at zoom 1 (the
// frame a recording adds to), and mixing 64 looping voices as a share of
// real time, alone and while a second thread records frames.
//
// A recorded frame's time is the steady state: the hand-over waits until the
// plug-in has finished the frame before (encoded and written it).
#include "BenchDevice.h"
#include "core/InstalledGame.h"
#include "mapview/BusyMapScene.h"
#include "support/TempFolder.h"

#include "gfx/MovieRecorder.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"
#include "shared/CaptureIds.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t kCaptureMixMs = 10;

// The build's plug-in and registration program in an install folder of the
// product records, the class registry and the channel's objects in
// temporary folders.
class RecordingSetup {
public:
    RecordingSetup() : configEnv_("XDG_CONFIG_HOME", config_.path()), runEnv_("XDG_RUNTIME_DIR", MakeRun(run_)) {
        std::filesystem::create_directories(root_.File("Data"));
        const std::string game = KV_BENCH_GAME_DIR;
        std::filesystem::create_symlink(game + "/" + kCaptureFilterLibrary, root_.File(kCaptureFilterLibrary));
        std::filesystem::create_symlink(
            game + "/Data/" + kRegistrationProgram, root_.File(std::string("Data/") + kRegistrationProgram));
        installed_ = std::make_unique<kvtest::InstalledGame>(root_.path());
    }
    std::string Movie(const char* name) const { return movies_.File(name); }

private:
    static std::string MakeRun(const kvtest::TempFolder& folder) {
        const std::string path = folder.File("run");
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    kvtest::TempFolder config_{"bench-config"};
    kvtest::TempFolder run_{"bench-run"};
    kvtest::ScopedEnv configEnv_;
    kvtest::ScopedEnv runEnv_;
    kvtest::TempFolder root_{"bench-install"};
    kvtest::TempFolder movies_{"bench-movies"};
    std::unique_ptr<kvtest::InstalledGame> installed_;
};

// A recorder of the device's whole back buffer into `path`, started.
bool StartRecorder(CMovieRecorder& r, gpu::Device& device, const std::string& path, int mode) {
    return media::Succeeded(r.Open()) && media::Succeeded(r.SetOutputFile(path.c_str())) &&
        media::Succeeded(r.SetSourceSize(kBenchScreenWidth, kBenchScreenHeight)) &&
        media::Succeeded(r.SetOutputSize(kBenchScreenWidth, kBenchScreenHeight)) &&
        media::Succeeded(r.SetPixelFormat(kMoviePixelRgb24)) && media::Succeeded(r.SetFrameRate(30)) &&
        media::Succeeded(r.Start(&device, mode));
}

// A map-like picture, changed a little every frame so the encoder never
// sees the same frame twice.
void Paint(gpu::Device& device, int k) {
    gpu::SurfacePtr back;
    if (gpu::Failed(device.GetBackBuffer(back))) return;
    uint32_t* words = back->Words();
    const size_t pitch = back->Pitch() / 4;
    for (int y = 0; y < kBenchScreenHeight; ++y)
        for (int x = 0; x < kBenchScreenWidth; ++x)
            words[size_t(y) * pitch + size_t(x)] = uint32_t((x / 16 * 37 + y / 16 * 11 + k) & 0xFF) << 16 |
                uint32_t((x ^ y) & 0xFF) << 8 | uint32_t(y & 0xFF);
}

void RecordedFrame(benchmark::State& state, int mode) {
    RecordingSetup setup;
    BenchDevice device(kBenchScreenWidth, kBenchScreenHeight);
    CMovieRecorder recorder;
    if (!device.created() || !StartRecorder(recorder, device.device(), setup.Movie("bench.avi"), mode)) {
        state.SkipWithError("the recording could not start");
        return;
    }
    Paint(device.device(), 0);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Paint(device.device(), ++k);
        state.ResumeTiming();
        if (recorder.DeliverFrame() != media::kOk) {
            state.SkipWithError("a frame was not taken");
            break;
        }
    }
    // The last frame's encoding and writing, and the file's end, count too.
    recorder.Stop();
    state.counters["share_of_33ms"] = benchmark::Counter(
        double(state.iterations()) * 0.033, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBenchScreenWidth * kBenchScreenHeight * 3);
}

void BM_RecordedFrameMjpeg(benchmark::State& state) { RecordedFrame(state, 1); }
void BM_RecordedFrameUncompressed(benchmark::State& state) { RecordedFrame(state, 0); }

void BM_MapFrameBeside(benchmark::State& state) {
    BenchDevice device(kBenchScreenWidth, kBenchScreenHeight);
    if (!device.created() || !std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics")) {
        state.SkipWithError("no device or no install data beside the program");
        return;
    }
    kvtest::BusyMapScene scene(device.device(), kBenchScreenWidth, kBenchScreenHeight, 1.0f);
    gpu::Device& d = device.device();
    gpu::SurfacePtr back;
    (void)d.GetBackBuffer(back);
    for (auto _ : state) {
        (void)d.BeginScene();
        (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        scene.view.Draw();
        benchmark::DoNotOptimize(std::as_const(*back).Words());
        (void)d.EndScene();
    }
}

// 64 looping voices of mixed formats, mixed 10 ms an iteration.
void Mix64(benchmark::State& state, bool whileRecording) {
    audio::UseManualClock();
    std::shared_ptr<audio::Device> audioDevice;
    if (audio::Device::Create(audioDevice) != audio::kOk) {
        state.SkipWithError("no sound device");
        audio::UseSteadyClock();
        return;
    }
    std::vector<std::shared_ptr<audio::Buffer>> buffers;
    const uint32_t rates[] = {8000, 11025, 22050, 44100, 48000};
    for (int i = 0; i < 64; ++i) {
        const audio::WaveFormat format =
            audio::MakePcmFormat(uint16_t(1 + i % 2), rates[i % 5], uint16_t(i % 3 == 0 ? 8 : 16));
        audio::BufferDesc desc;
        desc.flags = audio::kBufferCtrlVolume | audio::kBufferCtrlFrequency | audio::kBufferCtrlPan;
        desc.bytes = rates[i % 5] * format.blockAlign;
        desc.format = &format;
        std::shared_ptr<audio::Buffer> buffer;
        if (audioDevice->CreateBuffer(desc, buffer) != audio::kOk) continue;
        audio::LockRegions regions;
        if (buffer->Lock(0, 0, regions, audio::kLockEntireBuffer) == audio::kOk) {
            for (uint32_t b = 0; b < regions.length1; ++b)
                regions.part1[b] = uint8_t(128 + 100 * std::sin(b * 0.05 + i));
            (void)buffer->Unlock(regions); // the benchmark mixes whatever the buffer holds
        }
        (void)buffer->SetVolume(-(i * 4000 / 64)); // in range by construction
        (void)buffer->Play(0, audio::kPlayLooping);
        buffers.push_back(std::move(buffer));
    }

    std::unique_ptr<RecordingSetup> setup;
    std::unique_ptr<BenchDevice> device;
    std::atomic<bool> stop{false};
    std::atomic<int> recorded{0};
    std::thread recording;
    if (whileRecording) {
        setup = std::make_unique<RecordingSetup>();
        device = std::make_unique<BenchDevice>(kBenchScreenWidth, kBenchScreenHeight);
        Paint(device->device(), 0);
        recording = std::thread([&] {
            CMovieRecorder recorder;
            if (!StartRecorder(recorder, device->device(), setup->Movie("mix.avi"), 1)) return;
            while (!stop.load() && recorder.DeliverFrame() == media::kOk) recorded.fetch_add(1);
            recorder.Stop();
        });
        // The mixing is measured once frames are being encoded.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (recorded.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const audio::WaveFormat format = audioDevice->PrimaryFormat();
    std::vector<int16_t> out(format.samplesPerSec * kCaptureMixMs / 1000 * format.channels);
    for (auto _ : state) {
        audioDevice->GetMixer().Render(out);
        benchmark::DoNotOptimize(out.data());
    }
    stop.store(true);
    if (recording.joinable()) recording.join();
    if (whileRecording && recorded.load() == 0) state.SkipWithError("no frame was recorded meanwhile");
    state.counters["share"] = benchmark::Counter(
        double(state.iterations()) * kCaptureMixMs / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames_recorded"] = double(recorded.load());
    buffers.clear();
    audioDevice.reset();
    audio::UseSteadyClock();
}

void BM_Mix64Voices(benchmark::State& state) { Mix64(state, false); }
void BM_Mix64VoicesWhileRecording(benchmark::State& state) { Mix64(state, true); }

BENCHMARK(BM_RecordedFrameMjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordedFrameUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapFrameBeside)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mix64Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix64VoicesWhileRecording)->Unit(benchmark::kMicrosecond);

} // namespace
