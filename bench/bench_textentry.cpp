// Still pictures and typing in place: a shown entry composited over a
// 1280 × 800 frame, the snapshot of a 1280 × 800 back buffer, and the
// capture preview's copy and drawing at 1280 × 800.
#include "BenchDevice.h"
#include "app/MainFrame.h"
#include "platform/shell/ViewHost.h"
#include "ui/BackBufferCopy.h"
#include "ui/TextEntrySet.h"
#include "ui/FamiliesFixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A copy whose main window is the whole back buffer.
class BenchCopy : public CBackBufferCopy {
public:
    int GetMainClientSize(CopySize& size) const override {
        size = {kBenchScreenWidth, kBenchScreenHeight};
        return 1;
    }
};

// The entry is shown once before the loop, so the timing covers Compose alone. The frame is not
// refilled between rounds, so each round after the first composites over the previous result.
void BM_ComposeShownEntry(benchmark::State& state) {
    shell::ViewHost host(nullptr);
    // The set holds a pointer to the host, so the host is declared first and destroyed last.
    CTextEntrySet set(&host, nullptr, kEntryBlack, kEntryWhite);
    FontSpec spec;
    InitFontSpec(spec, 16, 400, nullptr);
    if (!set.Show(0, EntryPoint{400, 300}, EntrySize{240, 24}, 3, 3, nullptr, 751, u"\u65b0\u5bbf\u99c5\u524d", 24, 0,
            kModeFree, 0, &spec, kEntryBlack, 0x00F4E3CA)) {
        state.SkipWithError("no entry shown");
        return;
    }
    // The size_t cast widens the product before it is formed: 1280 × 800 gives 1,024,000 pixels,
    // stored with no gap between rows.
    std::vector<uint32_t> frame(size_t(kBenchScreenWidth) * kBenchScreenHeight, 0x405060);
    for (auto _ : state) {
        host.Compose(frame.data(), kBenchScreenWidth, kBenchScreenWidth, kBenchScreenHeight);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_ComposeShownEntry)->Unit(benchmark::kMicrosecond);

void BM_TakeSnapshot(benchmark::State& state) {
    std::vector<uint32_t> back(size_t(kBenchScreenWidth) * kBenchScreenHeight, 0x405060);
    // The surface record points into the vector's pixels, so the vector must outlive it and keep
    // its size.
    const shell::SurfaceDC source{back.data(), kBenchScreenWidth, kBenchScreenWidth, kBenchScreenHeight};
    CDXForm form(nullptr);
    for (auto _ : state) {
        if (!form.TakeSnapshot(&source)) state.SkipWithError("no snapshot");
        benchmark::DoNotOptimize(form.HasSnapshot());
    }
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond);

void BM_PreviewRefreshAndDraw(benchmark::State& state) {
    BenchDevice device(kBenchScreenWidth, kBenchScreenHeight);
    BenchCopy copy;
    // The order of the test matters: with no device, the copy's Create is not attempted.
    if (!device.created() || !copy.Create(0.125f)) {
        state.SkipWithError("no device or copy");
        return;
    }
    // One round is a refresh followed by a draw, so the reported time is the sum of both.
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy.Refresh());
        benchmark::DoNotOptimize(copy.Draw({320, 200}, 100, 100));
    }
    // Releases the copy while the device still exists; the device is destroyed when the function
    // returns.
    copy.Release();
}
BENCHMARK(BM_PreviewRefreshAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
