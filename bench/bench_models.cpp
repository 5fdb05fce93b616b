// Loading a 1,000-triangle model through the mesh cache: from the scrambled
// container (".tkx") against the same model as a plain ".x" file, and the
// container's restoring alone. Every round releases the item, so every
// round reads, restores, imports, scales, clones and sorts the model.
#include "../tools/kvdata/XModelText.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/ModelContainer.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/Gpu.h"
#include "support/GameFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 25 × 20 cells of two triangles.
constexpr uint32_t kColumns = 25, kRows = 20;
// Both container benchmarks scramble the same model text with this seed, so the bytes restored
// alone are the ones the cache loads from disk.
constexpr uint32_t kContainerSeed = 7;
constexpr float kScale = 2.8f; // a scale the callers pass, so the scaling runs

// The grid gives 25 × 20 × 2 = 1,000 triangles and carries one default material. The fixture
// writes these bytes once scrambled and once as they are, so both load benchmarks end in the same
// mesh.
std::vector<uint8_t> ModelText() {
    kvdata::XMesh grid = kvdata::GridMesh(kColumns, kRows);
    grid.materials = {kvdata::XMaterial{}};
    const std::string text = kvdata::StaticModelText(grid);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A file that cannot be opened leaves the stream failed, so the write does nothing and the result
// is false.
bool Write(const kvtest::GameFolder& folder, const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder.Path(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Publishes its own device and texture cache through SingletonTable and nulls both entries at the
// end, so two fixtures must not be alive at once.
struct ModelFixture {
    kvtest::GameFolder folder{"bench"};
    CD3DDevice d3d;
    CTextureCache textures;
    CMeshCache meshes;
    bool ready = false;
    ModelFixture() {
        gpu::Adapter::Get().ResetTestControls();
        const std::vector<uint8_t> text = ModelText();
        // The chain stops at the first failure: without both files no device is created, and ready
        // stays false.
        ready = Write(folder, "Model/grid/tkx.tkx", ScrambleAsset(text, kContainerSeed)) &&
            Write(folder, "Model/grid/plain.x", text) && d3d.Create(nullptr, nullptr, 320, 240, 1);
        SingletonTable.d3dDevice = &d3d;
        SingletonTable.textureCache = &textures;
        // Runs even after an earlier failure, but can only clear ready, never set it.
        if (!meshes.Init()) ready = false;
    }
    // The caches are emptied while the table entries still point to live objects; the device goes
    // last.
    ~ModelFixture() {
        meshes.Destroy();
        textures.Destroy();
        SingletonTable.textureCache = nullptr;
        SingletonTable.d3dDevice = nullptr;
        d3d.Release();
    }
};

void LoadThroughCache(benchmark::State& state, const char* baseName) {
    ModelFixture f;
    if (!f.ready) {
        state.SkipWithError("fixture not made");
        return;
    }
    for (auto _ : state) {
        CMeshItem* item = f.meshes.GetByBaseName(baseName, kScale);
        // A null item is caught before its mesh is read; a wrong face count also ends the run, so
        // a partial load is never timed as a full one.
        if (!item || item->mesh->GetNumFaces() != 2 * kColumns * kRows) {
            state.SkipWithError("model not loaded");
            return;
        }
        f.meshes.Release(item);
    }
}

void BM_MeshCacheLoadContainer(benchmark::State& state) { LoadThroughCache(state, "Model\\grid\\tkx"); }
void BM_MeshCacheLoadPlainX(benchmark::State& state) { LoadThroughCache(state, "Model\\grid\\plain"); }

void BM_RestoreContainerOnly(benchmark::State& state) {
    const std::vector<uint8_t> file = ScrambleAsset(ModelText(), kContainerSeed);
    std::vector<uint8_t> work;
    for (auto _ : state) {
        // The restore gets a writable buffer, so each round starts from a fresh copy of the
        // scrambled bytes. That copy is part of the measured time.
        work = file;
        std::span<const uint8_t> model;
        if (!RestoreModelContainer(work, model)) {
            state.SkipWithError("container not restored");
            return;
        }
        benchmark::DoNotOptimize(model.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

BENCHMARK(BM_MeshCacheLoadContainer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCacheLoadPlainX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreContainerOnly)->Unit(benchmark::kMicrosecond);

} // namespace
