// A screen of 200 short labels drawn through the text-image cache of the
// 12-pixel font on the headless device (1280 × 800): the cached frame (every
// label already has its texture) and the first frame (every label rendered
// and uploaded, from an empty cache).
#include "BenchScreen.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/TextRenderer.h"
#include "platform/gpu/Gpu.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLabels = 200;
const LogicalFont kFont{12, 6, 400, 0, 128, "ＭＳ ゴシック"};

std::vector<std::string> Labels() {
    std::vector<std::string> out;
    const char* words[] = {"駅", "列車", "Station", "線路", "Depot", "港", "街", "Line"};
    for (int i = 0; i < kLabels; ++i) out.push_back(std::string(words[i % 8]) + " " + std::to_string(i));
    return out;
}

struct TextEngine {
    TextEngine() {
        gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
        d3d = std::make_unique<CD3DDevice>();
        ok = d3d->Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1) == 1;
        SingletonTable.d3dDevice = d3d.get();
    }
    ~TextEngine() {
        SingletonTable.d3dDevice = nullptr;
        d3d->Release();
    }
    std::unique_ptr<CD3DDevice> d3d;
    bool ok = false;
};

void DrawScreen(gpu::Device& d, CTextRenderer& r, const std::vector<std::string>& labels) {
    // Scenes open and close in turn, so neither call is refused.
    (void)d.BeginScene();
    for (int i = 0; i < kLabels; ++i)
        r.DrawTextImage(labels[size_t(i)], float((i % 10) * 120 + 8), float((i / 10) * 36 + 8), 0xFFFFFFFFu, 1.0f);
    (void)d.EndScene();
}

void BM_TextLabelsCached(benchmark::State& state) {
    TextEngine engine;
    if (!engine.ok) {
        state.SkipWithError("no device");
        return;
    }
    CTextRenderer r(&kFont, false);
    const auto labels = Labels();
    gpu::Device& d = *engine.d3d->GetDevice();
    DrawScreen(d, r, labels); // fills the cache
    for (auto _ : state) DrawScreen(d, r, labels);
    state.counters["images"] = double(r.TextImageCount());
}
BENCHMARK(BM_TextLabelsCached)->Unit(benchmark::kMicrosecond);

void BM_TextLabelsFirstFrame(benchmark::State& state) {
    TextEngine engine;
    if (!engine.ok) {
        state.SkipWithError("no device");
        return;
    }
    const auto labels = Labels();
    gpu::Device& d = *engine.d3d->GetDevice();
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<CTextRenderer>(&kFont, false);
        state.ResumeTiming();
        DrawScreen(d, *r, labels);
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextLabelsFirstFrame)->Unit(benchmark::kMicrosecond);

} // namespace
