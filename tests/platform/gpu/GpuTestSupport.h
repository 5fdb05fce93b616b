/*
 * Creates a device, feeds it triangles from plain vectors and copies its render target into a
 * vector of 32-bit pixels, which tests compare with each other or with an image on disk.
 * MakeDevice selects the vertex format that DrawList relies on, so a test that changes it or
 * resets the device must set kTLFvf again before drawing. Helpers that return a value report
 * failures with EXPECT, because the ASSERT macros of GoogleTest need a void function.
 */
#pragma once
// Helpers for the device tests: a small headless device, pre-transformed
// vertices, quads, pixel read-back and a tiny BMP reader/writer for golden
// images.
#include "platform/gpu/Gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gputest {

// The field order must match kTLFvf: position with rhw, diffuse colour, one texture coordinate
// pair. DrawList passes its size as the stride, so an added field needs a matching format flag.
struct TLVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
inline constexpr uint32_t kTLFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex1;

// A headless device with a back buffer of the given size; the adapter's test
// controls are reset before and after.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { gpu::Adapter::Get().ResetTestControls(); }
    void TearDown() override { gpu::Adapter::Get().ResetTestControls(); }

    gpu::DevicePtr MakeDevice(
        uint32_t width = 8, uint32_t height = 8, gpu::Format format = gpu::Format::X8R8G8B8, bool depth = true) {
        gpu::PresentParameters pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = format;
        pp.enableAutoDepthStencil = depth;
        gpu::DevicePtr device;
        EXPECT_EQ(gpu::Adapter::Get().CreateDevice(
                      gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, device),
            gpu::kOk);
        // After a failed creation the test has a recorded failure and may get a null pointer,
        // which callers can check with ASSERT_TRUE.
        if (device) {
            EXPECT_EQ(device->SetFVF(kTLFvf), gpu::kOk);
        }
        return device;
    }
};

// The pixels of a 32-bit surface, row by row.
inline std::vector<uint32_t> Pixels(const gpu::Surface& s) {
    // The result is tightly packed, with pixel (x, y) at y * width + x. Rows are copied one by one
    // because the pitch, counted in bytes, may exceed width * 4.
    std::vector<uint32_t> out(size_t(s.Width()) * size_t(s.Height()));
    for (int32_t y = 0; y < s.Height(); ++y)
        std::memcpy(
            out.data() + size_t(y) * size_t(s.Width()), s.Data() + size_t(y) * s.Pitch(), size_t(s.Width()) * 4);
    return out;
}
inline std::vector<uint32_t> RenderTargetPixels(gpu::Device& d) {
    gpu::SurfacePtr rt;
    EXPECT_EQ(d.GetRenderTarget(0, rt), gpu::kOk);
    return Pixels(*rt);
}

// A rectangle as two triangles (a list), clockwise on screen.
inline std::vector<TLVertex> Quad(
    float x0, float y0, float x1, float y1, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    const TLVertex a{x0, y0, 0, 1, colour, u0, v0}, b{x1, y0, 0, 1, colour, u1, v0};
    const TLVertex c{x0, y1, 0, 1, colour, u0, v1}, d{x1, y1, 0, 1, colour, u1, v1};
    // The triangles share the edge from b to c, and both run clockwise with y pointing down, so
    // the default culling of counter-clockwise faces keeps them.
    return {a, b, c, c, b, d};
}
inline gpu::Result DrawList(gpu::Device& d, const std::vector<TLVertex>& v) {
    // Vertices left over after the last full triangle are ignored: 7 vertices draw 2 triangles.
    return d.DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, uint32_t(v.size() / 3), v.data(), sizeof(TLVertex));
}

// A texture of A8R8G8B8 texels given row by row.
inline gpu::TexturePtr MakeTexture(gpu::Device& d, int32_t w, int32_t h, const std::vector<uint32_t>& texels,
    gpu::Format format = gpu::Format::A8R8G8B8) {
    gpu::TexturePtr t;
    EXPECT_EQ(d.CreateTexture(uint32_t(w), uint32_t(h), 1, 0, format, gpu::Pool::Managed, t), gpu::kOk);
    gpu::LockedRect lr;
    EXPECT_EQ(t->LockRect(0, lr, nullptr), gpu::kOk);
    // Needs at least w * h texels and a format of four bytes per texel.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch), texels.data() + size_t(y * w),
            size_t(w) * 4);
    EXPECT_EQ(t->UnlockRect(0), gpu::kOk);
    return t;
}

// 32-bit BMP (bottom-up, BGRA) of width × height pixels.
inline bool WriteBmp(const std::string& path, const std::vector<uint32_t>& px, int32_t w, int32_t h) {
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Fields not written below
    // stay 0, among them the compression field, which means uncompressed.
    std::vector<uint8_t> f(54 + px.size() * 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // Writes the low byte first on any host, as BMP requires, so a pixel 0xAARRGGBB lands as
        // B, G, R, A.
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1, f[28] = 32;
    put32(34, uint32_t(px.size() * 4));
    // Turns the rows upside down: with h = 2, row 0 is stored second.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            put32(54 + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4, px[size_t(y * w + x)]);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    // False if opening or writing failed.
    return bool(out);
}
inline bool ReadBmp(const std::string& path, std::vector<uint32_t>& px, int32_t& w, int32_t& h) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields an empty vector and is refused here, before any header
    // byte is read.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || f[28] != 32) return false;
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(f[at + size_t(i)]) << (8 * i);
        return v;
    };
    w = int32_t(get32(18)), h = int32_t(get32(22));
    const size_t offset = get32(10);
    // Refuses top-down images, whose height is negative, and data running past the end of the
    // file. The limit of 4096 keeps the size at 64 MiB or less. On this path w and h are already
    // overwritten, px is not.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || offset + size_t(w) * size_t(h) * 4 > f.size()) return false;
    px.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[size_t(y * w + x)] = get32(offset + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4);
    return true;
}

// Compares pixels with tests/golden/<name>.bmp; KV_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectGolden(const std::string& name, const std::vector<uint32_t>& px, int32_t w, int32_t h) {
    const std::string path = std::string(KV_GOLDEN_DIR) + "/" + name + ".bmp";
    const char* update = std::getenv("KV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        // Rewriting skips the comparison, so such a run passes whatever the picture shows.
        ASSERT_TRUE(WriteBmp(path, px, w, h)) << path;
        return;
    }
    std::vector<uint32_t> golden;
    int32_t gw = 0, gh = 0;
    ASSERT_TRUE(ReadBmp(path, golden, gw, gh))
        << "missing golden image " << path << "; to (re)generate it on purpose run the test with KV_UPDATE_GOLDEN=1";
    // Sizes are compared before pixels, because the loop below indexes golden by positions in px,
    // which must hold w * h entries.
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    // A value of px.size() in first means that no difference was found yet. The message turns it
    // into coordinates: index 100 at width 48 is (4, 2).
    size_t differ = 0, first = px.size();
    for (size_t i = 0; i < px.size(); ++i)
        if (px[i] != golden[i]) {
            if (first == px.size()) first = i;
            ++differ;
        }
    EXPECT_EQ(differ, 0u) << "first differing pixel (" << first % size_t(w) << ", " << first / size_t(w)
                          << ") differs from " << path
                          << "; if the change is intended, regenerate with KV_UPDATE_GOLDEN=1";
}

} // namespace gputest
