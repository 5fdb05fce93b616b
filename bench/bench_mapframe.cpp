// The busy map frame: CMapView::Draw at 1280 × 800 over a developed map
// (hills, sea, a town of buildings of several heights and roads, a railway
// line with crossings, flat and sunken track, a station, clouds) with the
// install data's pictures at zoom 1 and 0.25, on the software device of a
// window that shows every frame (so the bands are rasterized while the frame
// is recorded, as in the game's window), on 1, 2, 4 and 8 rasterization
// threads (the second argument). Reported per
// frame: milliseconds (clearing the target and depth, drawing and
// rasterizing all of it; ms_drawn: until the draw calls return, the rest
// being the rasterizing left when they do), and per pass draw calls, runs
// of draws with the same states (the fewest draws merging neighbours could
// reach), triangles (and of them those that cover no pixel of the
// viewport, and those of no area), pixels covered and milliseconds (with
// more than one thread a pass records its triangles while workers rasterize
// what is recorded, so a pass's time is mostly its recording); beside them
// the time a plain copy takes to write as many pixels (the bandwidth floor)
// and the frame's time as a multiple of it. Beside it, the same figures for
// the opening view of the first shipped new game.
#include "BenchDevice.h"
#include "ShippedMapScene.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "mapview/BusyMapScene.h"
#include "platform/gpu/Gpu.h"
#include "platform/shell/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Frames drawn before the timed ones.
constexpr int kWarmUpFrames = 3;
constexpr size_t kPasses = size_t(MapFramePass::Count);
constexpr const char* kPassNames[kPasses] = {
    "background", "structures", "water", "tiles", "edges", "ambient", "weather", "clouds"};

// The area of a triangle inside the viewport (Sutherland–Hodgman against
// the four edges, then the shoelace formula).
double ClippedArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    struct P {
        double x, y;
    };
    std::vector<P> poly = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<P> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const P& p = poly[i];
            const P& q = poly[(i + 1) % poly.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) out.push_back(cross(p, q));
        }
        poly = std::move(out);
    };
    auto atX = [](double x) {
        return [x](const P& p, const P& q) { return P{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
    };
    auto atY = [](double y) {
        return [y](const P& p, const P& q) { return P{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
    };
    clip([](const P& p) { return p.x >= 0; }, atX(0));
    clip([](const P& p) { return p.x <= kBenchScreenWidth; }, atX(kBenchScreenWidth));
    clip([](const P& p) { return p.y >= 0; }, atY(0));
    clip([](const P& p) { return p.y <= kBenchScreenHeight; }, atY(kBenchScreenHeight));
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % poly.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return std::abs(area) / 2;
}

struct PassFigures {
    double calls = 0, triangles = 0, pixels = 0, seconds = 0;
    // Triangles sent with no area inside the viewport (`out`), and with no
    // area at all (`flat`): work that changes no pixel.
    double outside = 0, flat = 0;
    // Runs of consecutive triangle draws with the same texture, vertex
    // format, blending and coordinate set: the fewest draws that merging
    // neighbours on those states could reach.
    double runs = 0;
};

// What a draw's merging with the one before depends on, of what the
// recorder sees.
struct RunKey {
    bool triangles = false;
    uint32_t fvf = 0, alphaBlend = 0, srcBlend = 0, destBlend = 0, texCoordIndex = 0;
    const void* texture = nullptr;
    bool operator==(const RunKey&) const = default;
};

RunKey RunKeyOf(const ScreenDrawCall& call) {
    const bool triangles = call.primitive == gpu::PrimitiveType::TriangleList ||
        call.primitive == gpu::PrimitiveType::TriangleStrip || call.primitive == gpu::PrimitiveType::TriangleFan;
    return {
        triangles, call.fvf, call.alphaBlend, call.srcBlend, call.destBlend, call.texCoordIndex, call.texture.get()};
}

// One recorded frame: draw calls, triangles and pixels covered per pass.
std::array<PassFigures, kPasses> RecordFrame(CMapView& view) {
    std::array<PassFigures, kPasses> figures{};
    size_t current = 0;
    std::optional<RunKey> last;
    SetMapFramePassObserver([&current, &last](MapFramePass pass, bool begin) {
        if (begin) current = size_t(pass);
        last.reset();
    });
    SetScreenDrawRecorder([&](const ScreenDrawCall& call) {
        PassFigures& f = figures[current];
        f.calls += 1;
        const RunKey key = RunKeyOf(call);
        if (!key.triangles || !last || !(*last == key)) f.runs += 1;
        last = key;
        auto vertex = [&call](size_t i) -> const ScreenVertex& {
            return call.vertices[call.indices.empty() ? i : call.indices[i]];
        };
        for (uint32_t t = 0; t < call.primitiveCount; ++t) {
            size_t i0 = 0, i1 = 0, i2 = 0;
            if (call.primitive == gpu::PrimitiveType::TriangleList)
                i0 = 3 * t, i1 = 3 * t + 1, i2 = 3 * t + 2;
            else if (call.primitive == gpu::PrimitiveType::TriangleStrip)
                i0 = t, i1 = t + 1, i2 = t + 2;
            else if (call.primitive == gpu::PrimitiveType::TriangleFan)
                i0 = 0, i1 = t + 1, i2 = t + 2;
            else
                continue;
            f.triangles += 1;
            const ScreenVertex &a = vertex(i0), &b = vertex(i1), &c = vertex(i2);
            const double inside = ClippedArea(a, b, c);
            f.pixels += inside;
            if (inside == 0) f.outside += 1;
            if ((double(b.x) - a.x) * (double(c.y) - a.y) == (double(c.x) - a.x) * (double(b.y) - a.y)) f.flat += 1;
        }
    });
    view.Draw();
    SetScreenDrawRecorder(nullptr);
    SetMapFramePassObserver(nullptr);
    return figures;
}

// Seconds to write `pixels` 32-bit pixels by copying whole frames between
// two frame buffers made once by the caller.
double CopySeconds(double pixels, const std::vector<uint32_t>& from, std::vector<uint32_t>& to) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t left = size_t(std::ceil(pixels)); left > 0;) {
        const size_t n = std::min(left, from.size());
        std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        left -= n;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where the device's frames go: a window that shows each (reads its
// pixels), of the benchmark's size.
class ShownFrames : public gpu::PresentSink {
public:
    void GetClientSize(int32_t& width, int32_t& height) override {
        width = kBenchScreenWidth, height = kBenchScreenHeight;
    }
    void PresentFrame(
        const gpu::FramePixels& frame, int32_t, int32_t, int32_t, const gpu::Rect&, const gpu::Rect&) override {
        benchmark::DoNotOptimize(frame.Pixels());
    }
    bool ShowsFrames() const override { return true; }
};

// Draws the view's frame over and over on the device with the given
// rasterization threads and reports the figures above.
void MeasureFrames(benchmark::State& state, gpu::Device& d, CMapView& view, int threads) {
    d.SetRasterThreads(threads);
    gpu::SurfacePtr backBuffer;
    (void)d.GetBackBuffer(backBuffer);
    const std::vector<uint32_t> copyFrom(size_t(kBenchScreenWidth) * kBenchScreenHeight, 0xFF336699u);
    std::vector<uint32_t> copyTo(copyFrom.size());
    // One frame as the game draws it: the clear (recorded with the draws)
    // and the map; its recording time and its whole time (reading the back
    // buffer waits for every pixel of the frame) are added to the totals.
    const auto drawFrame = [&](double& recorded, double& whole) {
        (void)d.BeginScene();
        const auto start = std::chrono::steady_clock::now();
        (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        view.Draw();
        recorded += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(std::as_const(*backBuffer).Words());
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (void)d.EndScene();
    };
    // The first frames grow the device's recorded arrays, its pipelines and
    // the view's caches to their steady size: they run before the timing,
    // so the figures are those of the frames a player sees after the first.
    double warmUpRecorded = 0, warmUpWhole = 0;
    for (int i = 0; i < kWarmUpFrames; ++i) drawFrame(warmUpRecorded, warmUpWhole);
    std::array<PassFigures, kPasses> figures = RecordFrame(view);

    std::array<std::chrono::steady_clock::time_point, kPasses> began{};
    SetMapFramePassObserver([&](MapFramePass pass, bool begin) {
        const auto now = std::chrono::steady_clock::now();
        if (begin)
            began[size_t(pass)] = now;
        else
            figures[size_t(pass)].seconds += std::chrono::duration<double>(now - began[size_t(pass)]).count();
    });
    double pixels = 0;
    for (const PassFigures& f : figures) pixels += f.pixels;
    double frameSeconds = 0, recordSeconds = 0, copySeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        drawFrame(recordSeconds, frameSeconds);
        state.PauseTiming();
        copySeconds += CopySeconds(pixels, copyFrom, copyTo);
        state.ResumeTiming();
        ++frames;
    }
    SetMapFramePassObserver(nullptr);

    const double n = double(std::max<int64_t>(frames, 1));
    state.counters["ms_frame"] = frameSeconds / n * 1e3;
    state.counters["ms_drawn"] = recordSeconds / n * 1e3;
    state.counters["ms_copy_floor"] = copySeconds / n * 1e3;
    state.counters["x_floor"] = copySeconds > 0 ? frameSeconds / copySeconds : 0;
    double calls = 0, triangles = 0, runs = 0;
    for (size_t p = 0; p < kPasses; ++p) {
        const PassFigures& f = figures[p];
        calls += f.calls;
        triangles += f.triangles;
        runs += f.runs;
        if (f.calls == 0 && f.seconds == 0) continue;
        const std::string name = kPassNames[p];
        state.counters[name + "_calls"] = f.calls;
        state.counters[name + "_runs"] = f.runs;
        state.counters[name + "_tris"] = f.triangles;
        state.counters[name + "_px"] = f.pixels;
        state.counters[name + "_out"] = f.outside;
        state.counters[name + "_flat"] = f.flat;
        state.counters[name + "_ms"] = f.seconds / n * 1e3;
    }
    state.counters["calls"] = calls;
    state.counters["runs"] = runs;
    state.counters["tris"] = triangles;
    state.counters["px"] = pixels;
}
void BM_MapFrame(benchmark::State& state) {
    const float zoom = float(state.range(0)) / 100.0f;
    ShownFrames window;
    BenchDevice device(kBenchScreenWidth, kBenchScreenHeight, &window);
    if (!device.created()) {
        state.SkipWithError("no device");
        return;
    }
    if (!std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics")) {
        state.SkipWithError("no install data beside the program (built by kvdata)");
        return;
    }
    kvtest::BusyMapScene scene(device.device(), kBenchScreenWidth, kBenchScreenHeight, zoom);
    MeasureFrames(state, device.device(), scene.view, int(state.range(1)));
}
BENCHMARK(BM_MapFrame)
    ->ArgNames({"zoom", "threads"})
    ->ArgsProduct({{100, 25}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The opening view of the first shipped new game, the seaside city (its
// town, fields, port and sea), as a player first sees it, read from the
// file kvdata writes by the game's own loader: beside the busy scene in the
// same run.
void BM_ShippedMapFrame(benchmark::State& state) {
    constexpr int kSeasideRow = 0;
    const float zoom = float(state.range(0)) / 100.0f;
    ShownFrames window;
    BenchDevice device(kBenchScreenWidth, kBenchScreenHeight, &window);
    if (!device.created()) {
        state.SkipWithError("no device");
        return;
    }
    if (!std::filesystem::exists(kvbench::ShippedMapScene::ShippedFile(kSeasideRow))) {
        state.SkipWithError("no shipped new game beside the program (built by kvdata)");
        return;
    }
    kvbench::ShippedMapScene scene(kSeasideRow, kBenchScreenWidth, kBenchScreenHeight, zoom);
    if (!scene.loaded()) {
        state.SkipWithError("the game's loader refused the shipped file");
        return;
    }
    MeasureFrames(state, device.device(), scene.view, int(state.range(1)));
}
BENCHMARK(BM_ShippedMapFrame)
    ->ArgNames({"zoom", "threads"})
    ->ArgsProduct({{100, 25}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
