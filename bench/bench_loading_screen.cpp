// One frame of the loading screen at 1280 × 800 on the headless device:
// clear, the black background, six banner tiles, the turning indicator and
// the caption, present.
#include "BenchScreen.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/LoadingScreen.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"
#include "support/GameFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The images at the sizes an install would have: 256 × 256 tiles, a 32 × 32
// indicator, a 256 × 64 caption, with some texture to them.
bool WriteImages(const std::string& root) {
    const std::filesystem::path folder = std::filesystem::path(root) / "Graphics" / "nowload";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    struct Image {
        const char* name;
        uint32_t width, height;
    };
    const Image images[] = {
        {"load01a.tga", 256, 256},
        {"load01b.tga", 256, 256},
        {"load01c.tga", 256, 256},
        {"load01d.tga", 256, 256},
        {"load01e.tga", 256, 256},
        {"load01f.tga", 256, 256},
        {"load02.tga", 32, 32},
        {"load03.tga", 256, 64},
    };
    uint32_t seed = 1;
    for (const Image& image : images) {
        std::vector<uint32_t> pixels(size_t(image.width) * image.height);
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                pixels[size_t(y) * image.width + x] = 0xFF000000u | (x * 0x010000u * seed) | (y * 0x0100u) | (x ^ y);
        ++seed;
        const std::vector<uint8_t> bytes = gpux::EncodeTga32(pixels.data(), image.width, image.height);
        std::ofstream out(folder / image.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    return true;
}

void BM_LoadingScreenFrame(benchmark::State& state) {
    const kvtest::GameFolder folder("bench");
    if (!WriteImages(folder.path())) {
        state.SkipWithError("cannot write the images");
        return;
    }
    gpu::Adapter::Get().ResetTestControls();
    gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
    CD3DDevice d3d;
    if (!d3d.Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1)) {
        state.SkipWithError("no device");
        return;
    }
    SingletonTable.d3dDevice = &d3d;
    CLoadingScreen screen(&d3d);
    if (!screen.Load()) {
        state.SkipWithError("images did not load");
        SingletonTable.d3dDevice = nullptr;
        return;
    }
    gpu::Device& device = *d3d.GetDevice();
    for (auto _ : state) {
        // Scenes open and close in turn on a device made above, so none of
        // these is refused.
        (void)device.BeginScene();
        (void)device.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);
        screen.Draw(1);
        (void)device.EndScene();
        (void)device.Present(nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    screen.ReleaseImages();
    SingletonTable.d3dDevice = nullptr;
    d3d.Release();
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace
