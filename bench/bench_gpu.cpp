// Fill rate of the software device at 1280 × 800: opaque textured,
// alpha-blended textured and untextured quads, drawn as 64 × 64 sprites (one
// draw call each, as the game's 2D code does) and as full-screen quads.
#include "BenchScreen.h"
#include "gfx/ScreenVertex.h"
#include "platform/gpu/Gpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

enum class Kind { OpaqueTextured, BlendedTextured, Untextured, LinearTextured };

gpu::DevicePtr MakeDevice(Kind kind) {
    gpu::PresentParameters pp;
    pp.backBufferWidth = kBenchScreenWidth;
    pp.backBufferHeight = kBenchScreenHeight;
    gpu::DevicePtr d;
    if (gpu::Failed(gpu::Adapter::Get().CreateDevice(
            gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, d)))
        return nullptr;
    if (!d) return d;
    // Fixed, in-range states: the device refuses none of them.
    (void)d->SetFVF(gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex1);
    (void)d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    // The game draws its 2D pictures with the depth test off.
    (void)d->SetRenderState(gpu::kRsZEnable, gpu::kZbFalse);
    if (kind == Kind::Untextured) {
        (void)d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopDisable);
        return d;
    }
    gpu::TexturePtr t;
    gpu::LockedRect lr;
    if (gpu::Failed(d->CreateTexture(64, 64, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, t)) ||
        gpu::Failed(t->LockRect(0, lr, nullptr)))
        return nullptr;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t c = 0x80000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 4);
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
        }
    (void)t->UnlockRect(0); // the level locked above
    (void)d->SetTexture(0, t);
    (void)d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)d->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse);
    if (kind == Kind::BlendedTextured) {
        (void)d->SetRenderState(gpu::kRsAlphaBlendEnable, 1);
        (void)d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha);
        (void)d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha);
    }
    if (kind == Kind::LinearTextured) {
        (void)d->SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
        (void)d->SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    }
    return d;
}

// The device records draws and rasterizes them later, when a surface they
// write is read or its queue fills. Reading the target at the end of an
// iteration times the pixels of that iteration's draws, not only their
// recording (left to the end, a single full-screen draw an iteration piles
// up minutes of pixels for the device's teardown).
void FinishDraws(const gpu::Device& d) {
    gpu::SurfacePtr target;
    if (gpu::Succeeded(d.GetRenderTarget(0, target)) && target)
        benchmark::DoNotOptimize(std::as_const(*target).Words());
}

void Quad(float x0, float y0, float x1, float y1, float u1, float v1, ScreenVertex out[4]) {
    const uint32_t c = 0xFFFFFFFFu;
    out[0] = {x0, y0, 0, 1, c, 0, 0};
    out[1] = {x1, y0, 0, 1, c, u1, 0};
    out[2] = {x0, y1, 0, 1, c, 0, v1};
    out[3] = {x1, y1, 0, 1, c, u1, v1};
}

void SpritesOfSize(benchmark::State& state, Kind kind, uint32_t w, uint32_t h) {
    gpu::DevicePtr d = MakeDevice(kind);
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<ScreenVertex> v;
    for (uint32_t y = 0; y + h <= kBenchScreenHeight; y += h)
        for (uint32_t x = 0; x + w <= kBenchScreenWidth; x += w) {
            ScreenVertex q[4];
            Quad(float(x) - 0.5f, float(y) - 0.5f, float(x + w) - 0.5f, float(y + h) - 0.5f, float(w) / 64,
                float(h) / 64, q);
            v.insert(v.end(), q, q + 4);
        }
    const size_t sprites = v.size() / 4;
    for (auto _ : state) {
        for (size_t i = 0; i < sprites; ++i)
            // The device and the vertices are set up above; the draw has
            // nothing to report that the figures could use.
            (void)d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, &v[i * 4], sizeof(ScreenVertex));
        FinishDraws(*d);
        benchmark::ClobberMemory();
    }
    const double pixels = double(sprites) * double(w) * double(h) * double(state.iterations());
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["draws/s"] =
        benchmark::Counter(double(sprites) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Sprites(benchmark::State& state, Kind kind) { SpritesOfSize(state, kind, 64, 64); }
// Text-sized sprites: one draw call per 8 × 16 glyph.
void Glyphs(benchmark::State& state, Kind kind) { SpritesOfSize(state, kind, 8, 16); }

// A texel per pixel; the quad's corners half a pixel up and left put pixel
// centres on texel centres, on whole pixels they put them on texel corners
// (where a linear filter blends four texels, as the ground tiles are drawn).
void FullScreenAt(benchmark::State& state, Kind kind, float offset) {
    gpu::DevicePtr d = MakeDevice(kind);
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    ScreenVertex q[4];
    Quad(offset, offset, float(kBenchScreenWidth) + offset, float(kBenchScreenHeight) + offset,
        float(kBenchScreenWidth) / 64, float(kBenchScreenHeight) / 64, q);
    for (auto _ : state) {
        // As above: the draw has nothing to report that the figures could use.
        (void)d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex));
        FinishDraws(*d);
        benchmark::ClobberMemory();
    }
    const double pixels = double(kBenchScreenWidth) * double(kBenchScreenHeight) * double(state.iterations());
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}
void FullScreen(benchmark::State& state, Kind kind) { FullScreenAt(state, kind, -0.5f); }
void FullScreenOnTexelCorners(benchmark::State& state, Kind kind) { FullScreenAt(state, kind, 0.0f); }

// The ground seen from far: diamonds 16 pixels wide and 8 high tiling the
// screen, each two triangles with the texture turned a quarter and
// filtered linearly, many to a draw call as the batched map draws them.
// Costs little per pixel, so it shows the set-up per small triangle.
void SmallDiamonds(benchmark::State& state) {
    gpu::DevicePtr d = MakeDevice(Kind::LinearTextured);
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    constexpr float kW = 16, kH = 8;
    std::vector<ScreenVertex> v;
    for (float cy = 0; cy <= float(kBenchScreenHeight); cy += kH / 2)
        for (float cx = std::fmod(cy, kH) == 0 ? 0 : kW / 2; cx <= float(kBenchScreenWidth); cx += kW) {
            // Corners left, top, right, bottom; the texture turned, every
            // footprint inside it.
            const ScreenVertex l{cx - kW / 2, cy, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f},
                t{cx, cy - kH / 2, 0, 1, 0xFFFFFFFFu, 0.75f, 0.25f},
                r{cx + kW / 2, cy, 0, 1, 0xFFFFFFFFu, 0.75f, 0.75f},
                b{cx, cy + kH / 2, 0, 1, 0xFFFFFFFFu, 0.25f, 0.75f};
            const ScreenVertex tri[6] = {l, t, r, l, r, b};
            v.insert(v.end(), tri, tri + 6);
        }
    constexpr size_t kPerCall = 128; // triangles
    const size_t triangles = v.size() / 3;
    for (auto _ : state) {
        for (size_t i = 0; i < triangles; i += kPerCall)
            // As above: the draw has nothing to report that the figures could use.
            (void)d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, uint32_t(std::min(kPerCall, triangles - i)),
                &v[i * 3], sizeof(ScreenVertex));
        FinishDraws(*d);
        benchmark::ClobberMemory();
    }
    state.counters["tris/s"] =
        benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ns/tri"] = benchmark::Counter(double(triangles) * double(state.iterations()) / 1e9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Rain seen from far: drops as the weather draws them, each its own draw of
// a 16 × 64 picture turned a little and blended, linear and clamped, whose
// texels are clear but for a thin slanted streak; stored with 4-bit alpha,
// as a device short of display memory keeps its textures.
void TurnedDrops(benchmark::State& state) {
    gpu::DevicePtr d = MakeDevice(Kind::BlendedTextured);
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    constexpr uint32_t kW = 16, kH = 64;
    gpu::TexturePtr t;
    gpu::LockedRect lr;
    if (gpu::Failed(d->CreateTexture(kW, kH, 1, 0, gpu::Format::A4R4G4B4, gpu::Pool::Managed, t)) ||
        gpu::Failed(t->LockRect(0, lr, nullptr))) {
        state.SkipWithError("no texture");
        return;
    }
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t streak = 6 + y / 16;
            const uint16_t c = uint16_t((x >= streak && x <= streak + 1 && y >= 4 && y < kH - 4) ? 0xBCCD : 0x0CCD);
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 2, &c, 2);
        }
    (void)t->UnlockRect(0); // the level locked above
    (void)d->SetTexture(0, t);
    for (uint32_t s : {gpu::kSampMagFilter, gpu::kSampMinFilter}) (void)d->SetSamplerState(0, s, gpu::kTexfLinear);
    for (uint32_t s : {gpu::kSampAddressU, gpu::kSampAddressV}) (void)d->SetSamplerState(0, s, gpu::kTaddressClamp);
    std::vector<ScreenVertex> v;
    constexpr float kScale = 1.3f, kTurn = 0.35f;
    const float c = std::cos(kTurn) * kScale, s = std::sin(kTurn) * kScale;
    for (uint32_t y = 0; y + kH <= kBenchScreenHeight; y += kH / 2)
        for (uint32_t x = 0; x + kW <= kBenchScreenWidth; x += 3 * kW) {
            auto at = [&](float px, float py, float u, float tv) {
                return ScreenVertex{float(x) + px * c - py * s, float(y) + px * s + py * c, 0, 1, 0xB0FFFFFFu, u, tv};
            };
            const ScreenVertex q[4] = {at(0, 0, 0, 0), at(kW, 0, 1, 0), at(0, kH, 0, 1), at(kW, kH, 1, 1)};
            v.insert(v.end(), q, q + 4);
        }
    const size_t drops = v.size() / 4;
    for (auto _ : state) {
        for (size_t i = 0; i < drops; ++i)
            // As above: the draw has nothing to report that the figures could use.
            (void)d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, &v[i * 4], sizeof(ScreenVertex));
        FinishDraws(*d);
        benchmark::ClobberMemory();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(drops) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Buildings seen from far: 64 × 128 pictures of 512 × 256 sheets stored
// with 4-bit alpha, each drawn at half its size (two texels a pixel, pixel
// centres on texel corners) as its own blended, linear and clamped draw, a
// clear margin on either side of each picture; rows of them overlapping as
// the town's houses do, the pictures taken from eight sheets in turn (more
// texels than the caches hold, as in the game).
void HalvedSprites(benchmark::State& state) {
    gpu::DevicePtr d = MakeDevice(Kind::BlendedTextured);
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    constexpr uint32_t kSheets = 8, kSheetW = 512, kSheetH = 256, kW = 64, kH = 128;
    std::vector<gpu::TexturePtr> sheets(kSheets);
    for (uint32_t k = 0; k < kSheets; ++k) {
        gpu::LockedRect lr;
        if (gpu::Failed(
                d->CreateTexture(kSheetW, kSheetH, 1, 0, gpu::Format::A4R4G4B4, gpu::Pool::Managed, sheets[k])) ||
            gpu::Failed(sheets[k]->LockRect(0, lr, nullptr))) {
            state.SkipWithError("no texture");
            return;
        }
        for (uint32_t y = 0; y < kSheetH; ++y)
            for (uint32_t x = 0; x < kSheetW; ++x) {
                // A house: a wall widening downwards to the picture's width.
                const uint32_t px = x % kW, py = y % kH, margin = py < kH / 2 ? (kH / 2 - py) / 3 + 2 : 2;
                const bool wall = px >= margin && px < kW - margin;
                const uint16_t c = uint16_t(wall ? 0xF000 | ((x * 7 + y * 3 + k * 5) & 0x0FFF) : 0x0777);
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 2, &c, 2);
            }
        (void)sheets[k]->UnlockRect(0); // the level locked above
    }
    for (uint32_t s : {gpu::kSampMagFilter, gpu::kSampMinFilter}) (void)d->SetSamplerState(0, s, gpu::kTexfLinear);
    for (uint32_t s : {gpu::kSampAddressU, gpu::kSampAddressV}) (void)d->SetSamplerState(0, s, gpu::kTaddressClamp);
    std::vector<ScreenVertex> v;
    uint32_t picture = 0;
    for (uint32_t y = 0; y + kH / 2 <= kBenchScreenHeight; y += kH / 4)
        for (uint32_t x = (y / (kH / 4)) % 2 * (kW / 4); x + kW / 2 <= kBenchScreenWidth; x += kW / 2, ++picture) {
            const uint32_t onSheet = picture / kSheets;
            const float u0 = float(onSheet % (kSheetW / kW) * kW) / kSheetW,
                        v0 = float(onSheet / (kSheetW / kW) % (kSheetH / kH) * kH) / kSheetH;
            const float u1 = u0 + float(kW) / kSheetW, v1 = v0 + float(kH) / kSheetH;
            const float x0 = float(x), y0 = float(y), x1 = x0 + kW / 2, y1 = y0 + kH / 2;
            const uint32_t c = 0xFFFFFFFFu;
            const ScreenVertex q[4] = {{x0, y0, 0, 1, c, u0, v0}, {x1, y0, 0, 1, c, u1, v0}, {x0, y1, 0, 1, c, u0, v1},
                {x1, y1, 0, 1, c, u1, v1}};
            v.insert(v.end(), q, q + 4);
        }
    const size_t sprites = v.size() / 4;
    for (auto _ : state) {
        for (size_t i = 0; i < sprites; ++i) {
            (void)d->SetTexture(0, sheets[i % kSheets]); // a texture of the device
            // As above: the draw has nothing to report that the figures could use.
            (void)d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, &v[i * 4], sizeof(ScreenVertex));
        }
        FinishDraws(*d);
        benchmark::ClobberMemory();
    }
    state.counters["draws/s"] =
        benchmark::Counter(double(sprites) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(SmallDiamonds)->Unit(benchmark::kMillisecond);
BENCHMARK(HalvedSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnedDrops)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sprites, opaque_textured_64x64, Kind::OpaqueTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sprites, blended_textured_64x64, Kind::BlendedTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sprites, untextured_64x64, Kind::Untextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Glyphs, blended_textured_8x16, Kind::BlendedTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullScreen, opaque_textured, Kind::OpaqueTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullScreen, blended_textured, Kind::BlendedTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullScreen, untextured, Kind::Untextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullScreen, linear_textured, Kind::LinearTextured)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullScreenOnTexelCorners, linear_textured, Kind::LinearTextured)->Unit(benchmark::kMillisecond);

} // namespace
