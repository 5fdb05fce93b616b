// One step of a palette blend: every palette texture of the install tree's
// world (the land atlas and the structure pictures of groups 2 to 4)
// refilled from the blend tables. The step lands in a single game frame
// once every six game hours, so its time is set against a frame of 4 ms on
// one core. Baseline: copying the same texels into the same textures
// without the palette lookup. Argument: the format mode (0 32-bit, 2
// 16-bit). Needs the install tree beside the program (kvdata).
#include "core/GamePaths.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteSet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path InstallTree() { return fs::read_symlink("/proc/self/exe").parent_path() / "game"; }

// The install tree's world of palette textures in a format mode.
struct PaletteWorld {
    explicit PaletteWorld(int mode) {
        SetGameCurrentFolder(InstallTree().string());
        gpu::Adapter::Get().SetHeadlessClientSize(64, 64);
        ok = device.Create(nullptr, nullptr, 64, 64, 1) == 1;
        set = std::make_unique<CPaletteSet>(&device);
        set->formatMode = mode;
        const fs::path root = InstallTree();
        if (!ok || !fs::exists(root / "Graphics")) {
            ok = false;
            return;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / "Graphics")) {
            if (!entry.is_regular_file()) continue;
            if (gpu::TexturePtr t =
                    set->LoadTexture(fs::relative(entry.path(), root).string(), kPaletteKindStructure, nullptr)) {
                texels += int64_t(t->Width()) * t->Height();
                textures.push_back(std::move(t));
            }
        }
        // A blend from autumn to late autumn: the tables of every group.
        ok = set->LoadAll(3) == 1;
        set->loadedColumn = 3;
        set->wantedColumn = 2;
        set->Update(1);
        ok = ok && set->blendState == CPaletteSet::kBlendRunning && !textures.empty();
    }
    ~PaletteWorld() {
        set.reset();
        textures.clear();
        device.Release();
        SetGameCurrentFolder("");
    }

    bool ok = false;
    CD3DDevice device;
    std::unique_ptr<CPaletteSet> set;
    std::vector<gpu::TexturePtr> textures;
    int64_t texels = 0;
};

void Report(benchmark::State& state, const PaletteWorld& world) {
    state.counters["textures"] = double(world.textures.size());
    state.counters["texels"] = double(world.texels);
    state.SetItemsProcessed(int64_t(state.iterations()) * world.texels);
}

void BM_BlendStepRefill(benchmark::State& state) {
    PaletteWorld world(int(state.range(0)));
    if (!world.ok) {
        state.SkipWithError("no install tree with palette pictures beside the program");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        world.set->FillFromBlendTables(step);
        step = step % kLastBlendStep + 1;
    }
    Report(state, world);
}
BENCHMARK(BM_BlendStepRefill)->Arg(kPaletteArgb8888)->Arg(kPaletteArgb4444)->Unit(benchmark::kMillisecond);

// The same texels copied in without a palette: the floor of any refill.
void BM_CopySameTexels(benchmark::State& state) {
    PaletteWorld world(int(state.range(0)));
    if (!world.ok) {
        state.SkipWithError("no install tree with palette pictures beside the program");
        return;
    }
    const std::size_t texelBytes = state.range(0) == kPaletteArgb8888 ? 4 : 2;
    std::vector<uint8_t> source;
    for (auto _ : state) {
        for (const gpu::TexturePtr& t : world.textures) {
            const std::size_t row = std::size_t(t->Width()) * texelBytes;
            source.resize(row * std::size_t(t->Height()), 0x5A);
            gpu::LockedRect locked;
            if (t->LockRect(0, locked, nullptr) != gpu::kOk) continue;
            for (int y = 0; y < t->Height(); ++y)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch),
                    source.data() + std::size_t(y) * row, row);
            (void)t->UnlockRect(0);
        }
        benchmark::ClobberMemory();
    }
    Report(state, world);
}
BENCHMARK(BM_CopySameTexels)->Arg(kPaletteArgb8888)->Arg(kPaletteArgb4444)->Unit(benchmark::kMillisecond);

} // namespace
