// One off-screen pass of the software device's 3D path: a 1,000-triangle
// lit, textured sphere drawn indexed into a 128 × 128 render-target texture
// with depth, as a render view draws a model sprite. Measured beside the
// same pass unlit and untextured, and beside the same triangles projected
// once on the CPU and drawn pre-transformed without depth (the 2D path), so
// the figures read as the cost of vertex processing, lighting, clipping,
// perspective texturing and the depth test.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Math2D.h"
#include "core/Numeric.h"
#include "gfx/ScreenVertex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Sphere builds the mesh, MakePass makes a device and sets the state that lasts the whole run, and
// each timed loop then only clears and draws, so setup stays out of the figures. OffScreenPass
// hands the raw vertices to the device with the three transforms. PretransformedBaseline starts
// from the unlit pass, overrides its depth state and vertex format, and submits vertices it
// projected before timing. Both use the same index list and matrices, so the sphere lands on the
// same part of the target.
constexpr uint32_t kTargetSide = 128;
constexpr int kStacks = 20, kSlices = 25; // 2 × 20 × 25 = 1,000 triangles

// The field order must match the format set in MakePass: position, normal, then one texture
// coordinate pair, eight floats with no gaps.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// A unit sphere of kStacks × kSlices quads, two triangles each.
Mesh Sphere() {
    // There are (20 + 1) × (25 + 1) = 546 vertices, which 16-bit indices can address; much finer
    // stacks and slices would overflow them.
    Mesh m;
    for (int i = 0; i <= kStacks; ++i) {
        const float phi = kPi * float(i) / kStacks;
        // The last column repeats the positions of the first but has u = 4 instead of 0, so the
        // closing quads don't run the texture backwards.
        for (int j = 0; j <= kSlices; ++j) {
            const float theta = 2 * kPi * float(j) / kSlices;
            const float x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
            // On a unit sphere the normal equals the position. At i = 10, j = 5 the vertex lies on
            // the equator with u = 0.8 and v = 1.
            m.vertices.push_back({x, y, z, x, y, z, float(j) / kSlices * 4, float(i) / kStacks * 2});
        }
    }
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            // A row holds kSlices + 1 vertices, so i = 1, j = 2 gives a = 28, b = 29, c = 54, d =
            // 55. In the first row a and b coincide at the pole, so the first triangle of each
            // quad there has no area.
            const uint16_t a = uint16_t(i * (kSlices + 1) + j), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + kSlices + 1), d = uint16_t(c + 1);
            for (uint16_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
        }
    return m;
}

gpu::Matrix World() { return gpux::MatrixMultiply(gpux::MatrixRotationY(0.6f), gpux::MatrixRotationX(-0.3f)); }
gpu::Matrix View() { return gpux::MatrixLookAtLH({0, 0, -3}, {0, 0, 0}, {0, 1, 0}); }
// With the eye 3 units from a unit sphere, depths run from 2 to 4, inside the planes at 1 and
// 1000.
gpu::Matrix Projection() { return gpux::MatrixPerspectiveFovLH(kPi / 4, 1, 1, 1000); }

// The device is declared first, so it is released after the texture and surface pointers.
struct Pass {
    gpu::DevicePtr device;
    gpu::TexturePtr target, texture;
    gpu::SurfacePtr depth;
};

bool MakePass(Pass& p, bool lit) {
    gpu::PresentParameters pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    if (gpu::Failed(gpu::Adapter::Get().CreateDevice(
            gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, p.device)) ||
        !p.device)
        return false;
    gpu::Device& d = *p.device;
    gpu::LockedRect lr;
    // The chain stops at the first failure, and the lock comes last, so past this test lr
    // describes a locked texture.
    if (gpu::Failed(d.CreateTexture(kTargetSide, kTargetSide, 1, gpu::kUsageRenderTarget, gpu::Format::X8R8G8B8,
            gpu::Pool::Default, p.target)) ||
        gpu::Failed(d.CreateDepthStencilSurface(kTargetSide, kTargetSide, gpu::Format::D16, p.depth)) ||
        gpu::Failed(d.CreateTexture(64, 64, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, p.texture)) ||
        gpu::Failed(p.texture->LockRect(0, lr, nullptr)))
        return false;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Values reach at most 63 × 4 = 252, so no channel spills into the next. Texel x = 10,
            // y = 3 becomes 0xFF280C24.
            const uint32_t c = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 4);
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
        }
    // Fixed, valid states and transforms: the device refuses none of them.
    (void)p.texture->UnlockRect(0);
    (void)d.SetRenderTarget(0, p.target->GetSurfaceLevel(0));
    (void)d.SetDepthStencilSurface(p.depth);
    (void)d.SetRenderState(gpu::kRsZEnable, gpu::kZbTrue);
    (void)d.SetRenderState(gpu::kRsLighting, lit ? 1 : 0);
    (void)d.SetRenderState(gpu::kRsAmbient, 0x00202020u);
    // The texture is bound only here, so the unlit pass is untextured too, though its vertices
    // still carry coordinates.
    if (lit) {
        gpu::Light light;
        light.diffuse = {1, 1, 1, 1};
        light.specular = {1, 1, 1, 1};
        light.direction = {-0.5f, -0.5f, 1.0f};
        (void)d.SetLight(0, light);
        (void)d.LightEnable(0, true);
        gpu::Material material;
        material.diffuse = material.ambient = {1, 1, 1, 1};
        material.specular = {0.3f, 0.3f, 0.3f, 1};
        material.power = 8;
        (void)d.SetMaterial(material);
        (void)d.SetRenderState(gpu::kRsSpecularEnable, 1);
        (void)d.SetTexture(0, p.texture);
        (void)d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
        (void)d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    }
    (void)d.SetTransform(gpu::kTsWorld, World());
    (void)d.SetTransform(gpu::kTsView, View());
    (void)d.SetTransform(gpu::kTsProjection, Projection());
    (void)d.SetFVF(gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1);
    return true;
}

void OffScreenPass(benchmark::State& state, bool lit) {
    const Mesh mesh = Sphere();
    Pass p;
    if (!MakePass(p, lit)) {
        state.SkipWithError("no device");
        return;
    }
    gpu::Device& d = *p.device;
    for (auto _ : state) {
        // As above: the pass's calls have nothing to report that the figures could use.
        (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);
        (void)d.DrawIndexedPrimitiveUP(gpu::PrimitiveType::TriangleList, 0, uint32_t(mesh.vertices.size()),
            uint32_t(mesh.indices.size() / 3), mesh.indices.data(), mesh.vertices.data(), sizeof(MeshVertex));
        benchmark::ClobberMemory();
    }
    // Triangles per iteration times iterations, which kIsRate divides by the measured time.
    state.counters["triangles/s"] =
        benchmark::Counter(double(mesh.indices.size() / 3) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The baseline: the same triangles projected once, drawn pre-transformed
// with the vertex colour and no depth.
void PretransformedBaseline(benchmark::State& state) {
    const Mesh mesh = Sphere();
    Pass p;
    if (!MakePass(p, false)) {
        state.SkipWithError("no device");
        return;
    }
    gpu::Device& d = *p.device;
    const gpu::Matrix wvp = gpux::MatrixMultiply(gpux::MatrixMultiply(World(), View()), Projection());
    std::vector<ScreenVertex> screen;
    for (const MeshVertex& v : mesh.vertices) {
        const gpux::Vec3 c = gpux::TransformCoord({v.x, v.y, v.z}, wvp);
        // Maps -1..1 to 0..128 with y flipped: c.x = 0 gives 64 and c.y = 1 gives 0. The constant
        // 1 after the depth stands for the reciprocal w, so there is no perspective correction.
        screen.push_back({(c.x + 1) * kTargetSide / 2, (1 - c.y) * kTargetSide / 2, c.z, 1, 0xFFC0C0C0u, v.u, v.v});
    }
    (void)d.SetRenderState(gpu::kRsZEnable, gpu::kZbFalse);
    (void)d.SetFVF(gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex1);
    for (auto _ : state) {
        (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);
        (void)d.DrawIndexedPrimitiveUP(gpu::PrimitiveType::TriangleList, 0, uint32_t(screen.size()),
            uint32_t(mesh.indices.size() / 3), mesh.indices.data(), screen.data(), sizeof(ScreenVertex));
        benchmark::ClobberMemory();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(mesh.indices.size() / 3) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(OffScreenPass, lit_textured_1000_triangles, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OffScreenPass, unlit_untextured_1000_triangles, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(PretransformedBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
