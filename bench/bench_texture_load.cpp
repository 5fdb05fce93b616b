// Loading a list of structure-sized images into the 16-bit alpha format:
// one after the other (LoadTexture) against the batch through the work pool
// with 1, 2, 4 and the machine's workers. The file table is emptied before
// each round so every round decodes and converts every file.
#include "gfx/D3DDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"
#include "platform/os/WorkPool.h"
#include "support/GameFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kImageCount = 48;
constexpr gpu::Format kFormat = gpu::Format::A4R4G4B4;

// Cut-out pictures of the sizes the structure table loads (wide sprites and
// small tiles, some not a power of two).
std::vector<TextureLoadRequest> WriteImages(const kvtest::GameFolder& folder) {
    static constexpr uint32_t kSizes[][2] = {{256, 256}, {152, 200}, {512, 256}, {76, 90}, {128, 64}, {300, 180}};
    std::vector<TextureLoadRequest> requests;
    for (int i = 0; i < kImageCount; ++i) {
        const uint32_t w = kSizes[i % 6][0], h = kSizes[i % 6][1];
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] =
                    ((x + y) % 7 ? 0xFF000000u : 0u) | (x * 0x010300u) | (y * 0x0107u) | uint32_t(i);
        const std::string name = "Graphics/s" + std::to_string(i) + ".tga";
        const std::vector<uint8_t> bytes = gpux::EncodeTga32(pixels.data(), w, h);
        std::ofstream out(folder.Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return {};
        requests.push_back({"Graphics\\s" + std::to_string(i) + ".tga", kFormat});
    }
    return requests;
}

// The device and the images for one benchmark.
struct TextureFixture {
    kvtest::GameFolder folder{"bench"};
    CD3DDevice d3d;
    std::vector<TextureLoadRequest> requests;
    bool ready = false;
    TextureFixture() {
        gpu::Adapter::Get().ResetTestControls();
        requests = WriteImages(folder);
        ready = !requests.empty() && d3d.Create(nullptr, nullptr, 320, 240, 1);
    }
    ~TextureFixture() { d3d.Release(); }
};

void BM_TextureLoadSerial(benchmark::State& state) {
    TextureFixture f;
    if (!f.ready) {
        state.SkipWithError("no device or images");
        return;
    }
    for (auto _ : state) {
        f.d3d.sharedFiles.Clear();
        for (const TextureLoadRequest& r : f.requests) {
            gpu::TexturePtr texture;
            benchmark::DoNotOptimize(f.d3d.LoadTexture(r.path, r.format, texture, nullptr, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_TextureLoadSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: workers; 0 stands for the machine's count.
void BM_TextureLoadPool(benchmark::State& state) {
    TextureFixture f;
    if (!f.ready) {
        state.SkipWithError("no device or images");
        return;
    }
    const unsigned workers = state.range(0) ? unsigned(state.range(0)) : os::WorkPool::WorkersForThisMachine();
    state.counters["workers"] = double(workers);
    for (auto _ : state) {
        f.d3d.sharedFiles.Clear();
        os::WorkPool pool(workers);
        benchmark::DoNotOptimize(f.d3d.LoadTextures(f.requests, pool));
    }
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_TextureLoadPool)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
