// What one movie frame costs the streaming thread: decoding a 640 × 480
// frame (motion JPEG, uncompressed 24-bit) into RGB32 and copying it into the
// texture (in one piece, and row by row into a power-of-two texture), each
// beside a plain copy of the same bytes as the baseline.
#include "platform/media/AviBuilder.h"

#include "gfx/TextureVideoRenderer.h"
#include "platform/gpu/Gpu.h"
#include "platform/media/AviSource.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int32_t kMovieWidth = 640, kMovieHeight = 480;
// 640 × 480 × 4 = 1,228,800 bytes. Every benchmark here reports its throughput against this size,
// so the rates compare directly with the plain copy.
constexpr size_t kRgb32FrameBytes = size_t(kMovieWidth) * kMovieHeight * 4;

// Adds x into the blue and green bytes and y into the red one, so x = 3, y = 2 gives 0xFF020303.
// Coordinates above 255 carry into the next byte: x = 256, y = 0 gives 0xFF010100. The OR keeps
// alpha at 0xFF even where y carries past red.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> p(size_t(kMovieWidth) * kMovieHeight);
    for (int32_t y = 0; y < kMovieHeight; ++y)
        for (int32_t x = 0; x < kMovieWidth; ++x)
            p[size_t(y) * kMovieWidth + x] = 0xFF000000u | uint32_t(x * 0x0101 + y * 0x10000);
    return p;
}

// Builds a movie of one frame in memory, so no file access enters the measurements.
std::shared_ptr<media::AviSource> Source(uint32_t compression, uint16_t bits) {
    mediatest::AviRecipe s;
    s.width = kMovieWidth, s.height = kMovieHeight, s.bitCount = bits, s.compression = compression;
    const std::vector<uint32_t> picture = Picture();
    // The bit depth shapes the pixel data of an uncompressed frame; for motion JPEG it goes only
    // into the recipe.
    s.frames.push_back(compression == mediatest::kMjpg
            ? mediatest::JpegFrame(picture, kMovieWidth, kMovieHeight)
            : mediatest::UncompressedFrame(picture, kMovieWidth, kMovieHeight, bits, true));
    std::shared_ptr<media::AviSource> source;
    if (media::AviSource::FromBytes(mediatest::BuildAvi(s), source, nullptr) != media::kOk) std::abort();
    return source;
}

// Encoding and parsing happen before the loop. Each round decodes frame 0, the only one, into the
// same vector, so its storage can be kept between rounds.
void Decode(benchmark::State& state, uint32_t compression, uint16_t bits) {
    const std::shared_ptr<media::AviSource> source = Source(compression, bits);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!source->DecodeFrame(0, out)) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes, not the compressed input, so a small JPEG frame is credited with the
    // full 1,228,800 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRgb32FrameBytes));
}

void BM_DecodeMjpegFrame(benchmark::State& state) { Decode(state, mediatest::kMjpg, 24); }
void BM_DecodeRgb24Frame(benchmark::State& state) { Decode(state, mediatest::kRgb, 24); }

void BM_BaselineCopyFrame(benchmark::State& state) {
    const std::vector<uint8_t> in(kRgb32FrameBytes, 7);
    std::vector<uint8_t> out(kRgb32FrameBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        // Keeps the compiler from dropping a copy whose result is never read.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRgb32FrameBytes));
}

// range(0): 1 when the device needs power-of-two textures (a 1024 × 512
// texture, copied row by row).
void BM_CopySampleIntoTexture(benchmark::State& state) {
    gpu::Caps caps;
    caps.pow2TexturesRequired = state.range(0) != 0;
    // The caps go to the shared adapter before the device is created from it, so they are in place
    // when the renderer receives that device.
    gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, caps);
    gpu::PresentParameters pp;
    pp.backBufferWidth = 64, pp.backBufferHeight = 64;
    gpu::DevicePtr device;
    if (gpu::Adapter::Get().CreateDevice(
            gpu::DeviceType::Hal, nullptr, gpu::kCreateHardwareVertexProcessing, pp, device) != gpu::kOk)
        std::abort();
    CTextureVideoRenderer renderer(device, true);
    // The media type gives the renderer the frame size, so it must be accepted before the first
    // CopySample.
    if (renderer.SetMediaType(media::MakeVideoType(media::Subtype::RGB32, kMovieWidth, kMovieHeight, 400'000)) !=
        media::kOk)
        std::abort();
    const std::vector<uint8_t> frame(kRgb32FrameBytes, 9);
    media::MediaSample sample;
    sample.data = frame;
    for (auto _ : state) {
        if (renderer.CopySample(sample) != gpu::kOk) std::abort();
        benchmark::DoNotOptimize(renderer.GetVideoTexture()->Read().Texture().get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRgb32FrameBytes));
    // The adapter outlives this function, so without the reset the changed caps would carry over
    // into later benchmarks.
    gpu::Adapter::Get().ResetTestControls();
}

// Benchmarks run in the order they are registered, so the baseline's figure comes first. The last
// one runs twice, once for each argument.
BENCHMARK(BM_BaselineCopyFrame);
BENCHMARK(BM_DecodeRgb24Frame);
BENCHMARK(BM_DecodeMjpegFrame);
BENCHMARK(BM_CopySampleIntoTexture)->Arg(0)->Arg(1);

} // namespace
