// The install tree's pictures read as the start reads them: the TGA files
// under Graphics, read into memory beforehand, decoded (DecodeTga), and made
// textures at the next powers of two with their full mip chains
// (CreateTextureFromMemory). Argument: the files' kind, 1 colour-mapped (most
// of them run-length coded), 2 true colour (32-bit). Items: the files'
// pixels. Needs the install tree beside the program (kvdata).
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int64_t kColourMapped = 1, kTrueColour = 2;

struct Pictures {
    std::vector<std::vector<uint8_t>> files;
    int64_t pixels = 0;
};

// The TGA files of a kind (by the header's image type, run-length coded or
// not), read whole.
Pictures ReadPictures(int64_t kind) {
    Pictures p;
    const fs::path root = fs::path(KV_BENCH_GAME_DIR) / "Graphics";
    if (!fs::exists(root)) return p;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        gpux::ImageInfo info;
        if (file.size() < 18 || gpux::ReadImageInfo(file, info) != gpu::kOk ||
            info.fileFormat != gpux::ImageFileFormat::Tga)
            continue;
        const int64_t type = file[2] & 7; // 1 colour-mapped, 2 true colour, 3 grey
        if (type != kind) continue;
        p.pixels += int64_t(info.width) * info.height;
        p.files.push_back(std::move(file));
    }
    return p;
}

void BM_DecodeInstalledTga(benchmark::State& state) {
    const Pictures p = ReadPictures(state.range(0));
    if (p.files.empty()) {
        state.SkipWithError("no install tree with TGA pictures of that kind");
        return;
    }
    for (auto _ : state)
        for (const std::vector<uint8_t>& file : p.files) {
            gpux::Image image;
            benchmark::DoNotOptimize(gpux::DecodeTga(file, image));
        }
    state.counters["files"] = double(p.files.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * p.pixels);
}
BENCHMARK(BM_DecodeInstalledTga)->Arg(kColourMapped)->Arg(kTrueColour)->Unit(benchmark::kMillisecond);

void BM_TextureFromInstalledTga(benchmark::State& state) {
    const Pictures p = ReadPictures(state.range(0));
    gpu::Adapter::Get().ResetTestControls();
    gpu::PresentParameters pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    gpu::DevicePtr device;
    if (p.files.empty() ||
        gpu::Adapter::Get().CreateDevice(
            gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, device) != gpu::kOk) {
        state.SkipWithError("no install tree with TGA pictures of that kind, or no device");
        return;
    }
    for (auto _ : state)
        for (const std::vector<uint8_t>& file : p.files) {
            gpu::TexturePtr texture;
            benchmark::DoNotOptimize(gpux::CreateTextureFromMemory(*device, file, {}, texture));
        }
    state.counters["files"] = double(p.files.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * p.pixels);
}
BENCHMARK(BM_TextureFromInstalledTga)->Arg(kColourMapped)->Arg(kTrueColour)->Unit(benchmark::kMillisecond);

} // namespace
