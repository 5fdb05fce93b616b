// What untransformed draw calls and the depth buffer put into the render
// target: a lit, textured cube in a render-target texture, near-plane
// clipping, the depth comparisons and writes, culling, vertex blending,
// lighting and perspective-correct texturing.
#include "GpuTestSupport.h"

#include "platform/gpux/Math2D.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

KV_THREADED_SUITE(CubeTest);
KV_THREADED_SUITE(Device3DTest);
KV_THREADED_SUITE(LightingTest);

namespace {

using namespace gpu;
using gputest::TLVertex;

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr uint32_t kLitFvf = kFvfXyz | kFvfNormal | kFvfTex1;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
constexpr uint32_t kColourFvf = kFvfXyz | kFvfDiffuse;

struct BlendVertex {
    float x, y, z, weight;
    uint32_t colour;
};
constexpr uint32_t kBlendFvf = kFvfXyzB1 | kFvfDiffuse;

constexpr float kDegree = std::numbers::pi_v<float> / 180;

class Device3DTest : public gputest::DeviceTest {
protected:
    // A device whose back buffer is size × size, with identity transforms,
    // lighting off and culling off: untransformed x and y in −1..1 span the
    // viewport.
    DevicePtr Make2DLike(uint32_t size) {
        DevicePtr d = MakeDevice(size, size);
        EXPECT_EQ(d->SetRenderState(kRsLighting, 0), kOk);
        EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), kOk);
        EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbFalse), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
        return d;
    }
    static std::set<std::pair<int, int>> Written(Device& d, uint32_t clear = 0xFF000000u) {
        SurfacePtr rt;
        EXPECT_EQ(d.GetRenderTarget(0, rt), kOk);
        const auto px = gputest::Pixels(*rt);
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < rt->Height(); ++y)
            for (int x = 0; x < rt->Width(); ++x)
                if (px[size_t(y * rt->Width() + x)] != clear) out.insert({x, y});
        return out;
    }
    static uint32_t PixelAt(Device& d, int x, int y) {
        SurfacePtr rt;
        EXPECT_EQ(d.GetRenderTarget(0, rt), kOk);
        return gputest::Pixels(*rt)[size_t(y * rt->Width() + x)];
    }
    static float DepthAt(const Surface& depth, int x, int y) {
        float z;
        std::memcpy(&z, depth.Data() + size_t(y) * depth.Pitch() + size_t(x) * 4, 4);
        return z;
    }
};

// --- the cube ----------------------------------------------------------------

// A unit cube around the origin: six faces of two triangles, each face with
// its normal and the texture across it.
std::vector<LitVertex> CubeTriangles() {
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    std::vector<LitVertex> out;
    for (const Face& f : faces) {
        auto corner = [&](float su, float sv) {
            LitVertex v{};
            v.x = 0.5f * (f.n[0] + su * f.u[0] + sv * f.v[0]);
            v.y = 0.5f * (f.n[1] + su * f.u[1] + sv * f.v[1]);
            v.z = 0.5f * (f.n[2] + su * f.u[2] + sv * f.v[2]);
            v.nx = f.n[0], v.ny = f.n[1], v.nz = f.n[2];
            v.u = (su + 1) / 2, v.v = (sv + 1) / 2;
            return v;
        };
        const LitVertex a = corner(-1, -1), b = corner(1, -1), c = corner(-1, 1), e = corner(1, 1);
        for (const LitVertex& v : {a, b, c, c, b, e}) out.push_back(v);
    }
    return out;
}

std::vector<LitVertex> ReversedTriangles(const std::vector<LitVertex>& list) {
    std::vector<LitVertex> out;
    for (size_t t = list.size() / 3; t-- > 0;)
        out.insert(out.end(), list.begin() + ptrdiff_t(3 * t), list.begin() + ptrdiff_t(3 * t + 3));
    return out;
}

class CubeTest : public Device3DTest {
protected:
    static constexpr uint32_t kSide = 128;

    void SetUp() override {
        Device3DTest::SetUp();
        d = MakeDevice(64, 64);
        ASSERT_EQ(d->CreateTexture(kSide, kSide, 1, kUsageRenderTarget, Format::X8R8G8B8, Pool::Default, target), kOk);
        ASSERT_EQ(d->CreateDepthStencilSurface(kSide, kSide, Format::D16, depth), kOk);
        std::vector<uint32_t> checker(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) checker[size_t(y * 8 + x)] = ((x + y) & 1) ? 0xFFE0A040u : 0xFF3070D0u;
        texture = gputest::MakeTexture(*d, 8, 8, checker);
    }

    // Draws the triangles into the target texture with the camera, light
    // and material of the cube scene; culling is off so that the depth test
    // alone decides what shows.
    std::vector<uint32_t> Draw(const std::vector<LitVertex>& triangles, bool depthOn = true) {
        EXPECT_EQ(d->SetRenderTarget(0, target->GetSurfaceLevel(0)), kOk);
        EXPECT_EQ(d->SetDepthStencilSurface(depth), kOk);
        EXPECT_EQ(d->SetRenderState(kRsZEnable, depthOn ? kZbTrue : kZbFalse), kOk);
        EXPECT_EQ(d->SetRenderState(kRsZWriteEnable, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), kOk);
        EXPECT_EQ(d->SetRenderState(kRsLighting, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAmbient, 0x00404040u), kOk);
        Light light;
        light.type = kLightDirectional;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {-0.5f, -0.5f, 1.0f};
        EXPECT_EQ(d->SetLight(0, light), kOk);
        EXPECT_EQ(d->LightEnable(0, true), kOk);
        Material material;
        material.diffuse = {1, 1, 1, 1};
        material.ambient = {1, 1, 1, 1};
        EXPECT_EQ(d->SetMaterial(material), kOk);
        EXPECT_EQ(d->SetTexture(0, texture), kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, kTexfLinear), kOk);
        EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, kTexfLinear), kOk);
        // Turns and the projection from exact values (3-4-5 and 7-24-25
        // triangles, cot = 2.4), so that no sine or tangent of the maths
        // library, whose last bit may vary between processors, reaches the
        // golden picture.
        Matrix turnY, turnX, projection;
        turnY.m[0][0] = 0.8f, turnY.m[0][2] = -0.6f, turnY.m[2][0] = 0.6f, turnY.m[2][2] = 0.8f;
        turnX.m[1][1] = 0.96f, turnX.m[1][2] = -0.28f, turnX.m[2][1] = 0.28f, turnX.m[2][2] = 0.96f;
        projection.m[0][0] = projection.m[1][1] = 2.4f;
        projection.m[2][2] = 1000.0f / 999.0f, projection.m[2][3] = 1;
        projection.m[3][2] = -1000.0f / 999.0f, projection.m[3][3] = 0;
        EXPECT_EQ(d->SetTransform(kTsWorld, gpux::MatrixMultiply(turnY, turnX)), kOk);
        EXPECT_EQ(d->SetTransform(kTsView, gpux::MatrixLookAtLH({0.3f, 0.2f, -2.6f}, {0, 0, 0}, {0, 1, 0})), kOk);
        EXPECT_EQ(d->SetTransform(kTsProjection, projection), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030u, 1.0f, 0), kOk);
        EXPECT_EQ(d->SetFVF(kLitFvf), kOk);
        EXPECT_EQ(d->DrawPrimitiveUP(
                      PrimitiveType::TriangleList, uint32_t(triangles.size() / 3), triangles.data(), sizeof(LitVertex)),
            kOk);
        return gputest::Pixels(*target->GetSurfaceLevel(0));
    }

    DevicePtr d;
    TexturePtr target, texture;
    SurfacePtr depth;
};

TEST_F(CubeTest, LitTexturedCubeMatchesTheGoldenImageInEitherDrawOrder) {
    const std::vector<LitVertex> cube = CubeTriangles();
    const std::vector<uint32_t> forward = Draw(cube);
    const std::vector<uint32_t> backward = Draw(ReversedTriangles(cube));
    EXPECT_EQ(forward, backward);
    gputest::ExpectGolden("gpu_cube", forward, kSide, kSide);
    // Lit faces, texture colours and the clear colour all show.
    EXPECT_GT(std::set<uint32_t>(forward.begin(), forward.end()).size(), 50u);
    EXPECT_EQ(forward.front(), 0xFF102030u);
}

TEST_F(CubeTest, WithoutTheDepthTestTheDrawOrderShows) {
    const std::vector<LitVertex> cube = CubeTriangles();
    EXPECT_NE(Draw(cube, false), Draw(ReversedTriangles(cube), false));
}

TEST_F(CubeTest, IndexedDrawingGivesTheSamePicture) {
    const std::vector<LitVertex> cube = CubeTriangles();
    // Four corners per face, two triangles of indices.
    std::vector<LitVertex> corners;
    std::vector<uint16_t> indices;
    for (size_t f = 0; f < 6; ++f) {
        const uint16_t base = uint16_t(corners.size());
        corners.push_back(cube[f * 6 + 0]);
        corners.push_back(cube[f * 6 + 1]);
        corners.push_back(cube[f * 6 + 2]);
        corners.push_back(cube[f * 6 + 5]);
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(base + i));
    }
    const std::vector<uint32_t> listed = Draw(cube);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030u, 1.0f, 0), kOk);
    ASSERT_EQ(d->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(corners.size()), 12, indices.data(),
                  corners.data(), sizeof(LitVertex)),
        kOk);
    EXPECT_EQ(gputest::Pixels(*target->GetSurfaceLevel(0)), listed);
}

// The render-target texture, once drawn, is a texture like any other: drawn
// 1:1 onto the back buffer and copied there with StretchRect it gives its
// own pixels, and a StretchRect back into it gives the back buffer's.
TEST_F(CubeTest, TheRenderedTextureCanBeSampledAndCopied) {
    const std::vector<uint32_t> cube = Draw(CubeTriangles());
    SurfacePtr back;
    ASSERT_EQ(d->GetBackBuffer(back), kOk);
    ASSERT_EQ(d->SetRenderTarget(0, back), kOk);
    EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbFalse), kOk);
    EXPECT_EQ(d->SetFVF(gputest::kTLFvf), kOk);
    EXPECT_EQ(d->SetTexture(0, target), kOk);
    EXPECT_EQ(d->SetSamplerState(0, kSampMagFilter, kTexfPoint), kOk);
    EXPECT_EQ(d->SetSamplerState(0, kSampMinFilter, kTexfPoint), kOk);
    // The back buffer is 64 × 64: the texture's top-left quarter.
    ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFFu, 0, 0, 0.5f, 0.5f)), kOk);
    const std::vector<uint32_t> drawn = gputest::Pixels(*back);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(drawn[size_t(y * 64 + x)], cube[size_t(y * 128 + x)]) << x << ", " << y;

    const Rect quarter{64, 64, 128, 128};
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
    ASSERT_EQ(d->StretchRect(target->GetSurfaceLevel(0), &quarter, back, nullptr, kTexfPoint), kOk);
    const std::vector<uint32_t> copied = gputest::Pixels(*back);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(copied[size_t(y * 64 + x)], cube[size_t((y + 64) * 128 + x + 64)]) << x << ", " << y;

    const Rect topLeft{0, 0, 64, 64};
    ASSERT_EQ(d->StretchRect(back, nullptr, target->GetSurfaceLevel(0), &topLeft, kTexfPoint), kOk);
    const std::vector<uint32_t> back2 = gputest::Pixels(*target->GetSurfaceLevel(0));
    EXPECT_EQ(back2[0], cube[size_t(64 * 128 + 64)]);
    EXPECT_EQ(back2[size_t(127 * 128 + 127)], cube[size_t(127 * 128 + 127)]);
}

// --- clipping ----------------------------------------------------------------

// A floor triangle (y = −1) running from z = 2 to a corner behind the eye:
// the part in front of the near plane (z = 1) covers the bottom rows of the
// picture, rows 24 to 31 of 32. Not clipped, the corner behind the eye would
// turn up in the top half.
TEST_F(Device3DTest, ATriangleCrossingTheNearPlaneIsClippedNotWrapped) {
    DevicePtr d = Make2DLike(32);
    EXPECT_EQ(d->SetTransform(kTsProjection, gpux::MatrixPerspectiveFovLH(90 * kDegree, 1, 1, 100)), kOk);
    EXPECT_EQ(d->SetFVF(kColourFvf), kOk);
    const struct {
        const char* name;
        ColourVertex v[3];
        bool drawn;
    } cases[] = {
        {"one corner behind", {{-1, -1, 2, 0xFFFFFFFFu}, {1, -1, 2, 0xFFFFFFFFu}, {0, -1, -2, 0xFFFFFFFFu}}, true},
        {"two corners behind", {{-1, -1, -2, 0xFFFFFFFFu}, {1, -1, -2, 0xFFFFFFFFu}, {0, -1, 2, 0xFFFFFFFFu}}, true},
        {"all behind", {{-1, -1, -2, 0xFFFFFFFFu}, {1, -1, -2, 0xFFFFFFFFu}, {0, -1, -3, 0xFFFFFFFFu}}, false},
        {"beyond the far plane", {{-1, -1, 200, 0xFFFFFFFFu}, {1, -1, 200, 0xFFFFFFFFu}, {0, -1, 300, 0xFFFFFFFFu}},
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
        ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, c.v, sizeof(ColourVertex)), kOk);
        const auto written = Written(*d);
        EXPECT_EQ(!written.empty(), c.drawn);
        for (const auto& [x, y] : written) EXPECT_GE(y, 24) << x << ", " << y;
    }
    // With the corner behind: the bottom row is covered at the centre.
    const ColourVertex v[3] = {{-1, -1, 2, 0xFFFFFFFFu}, {1, -1, 2, 0xFFFFFFFFu}, {0, -1, -2, 0xFFFFFFFFu}};
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ColourVertex)), kOk);
    EXPECT_EQ(PixelAt(*d, 16, 31), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*d, 16, 25), 0xFFFFFFFFu);
    // A line along the floor to the same corner is cut the same way.
    const ColourVertex line[2] = {{0.1f, -1, 2, 0xFFFFFFFFu}, {0.1f, -1, -2, 0xFFFFFFFFu}};
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::LineList, 1, line, sizeof(ColourVertex)), kOk);
    const auto written = Written(*d);
    EXPECT_GE(written.size(), 6u);
    for (const auto& [x, y] : written) EXPECT_GE(y, 24) << x << ", " << y;
}

// --- depth -------------------------------------------------------------------

// The stored depth is 0.25, 0.5 and 0.75 in three bands; a quad at depth
// 0.5 is drawn over them with each comparison.
TEST_F(Device3DTest, DepthComparisonsAgainstTheStoredDepth) {
    const struct {
        uint32_t func;
        bool nearer, equal, farther; // stored depth 0.25, 0.5, 0.75
    } cases[] = {
        {kCmpNever, false, false, false},
        {kCmpLess, false, false, true},
        {kCmpEqual, false, true, false},
        {kCmpLessEqual, false, true, true},
        {kCmpGreater, true, false, false},
        {kCmpNotEqual, true, false, true},
        {kCmpGreaterEqual, true, true, false},
        {kCmpAlways, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        DevicePtr d = MakeDevice(6, 2);
        EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbTrue), kOk);
        EXPECT_EQ(d->SetRenderState(kRsZFunc, c.func), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
        const Rect bands[3] = {{0, 0, 2, 2}, {2, 0, 4, 2}, {4, 0, 6, 2}};
        const float stored[3] = {0.25f, 0.5f, 0.75f};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d->Clear(1, &bands[i], kClearZBuffer, 0, stored[i], 0), kOk);
        auto quad = gputest::Quad(-0.5f, -0.5f, 5.5f, 1.5f, 0xFFFFFFFFu);
        for (TLVertex& v : quad) v.z = 0.5f;
        ASSERT_EQ(gputest::DrawList(*d, quad), kOk);
        const bool want[3] = {c.nearer, c.equal, c.farther};
        SurfacePtr ds;
        ASSERT_EQ(d->GetDepthStencilSurface(ds), kOk);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(PixelAt(*d, 2 * i, 1), want[i] ? 0xFFFFFFFFu : 0xFF000000u) << "band " << i;
            // A pixel that passes stores its depth.
            EXPECT_EQ(DepthAt(*ds, 2 * i + 1, 0), want[i] ? 0.5f : stored[i]) << "band " << i;
        }
    }
}

TEST_F(Device3DTest, DepthIsStoredOnlyWithZWriteAndNotWhereTheAlphaTestRejects) {
    const struct {
        const char* name;
        uint32_t zWrite;
        uint32_t alpha; // of the quad; the alpha test lets 0x80 and more through
        bool colour, depth;
    } cases[] = {
        {"write", 1, 0xFF, true, true},
        {"no write", 0, 0xFF, true, false},
        {"alpha rejected", 1, 0x10, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice(4, 4);
        EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbTrue), kOk);
        EXPECT_EQ(d->SetRenderState(kRsZWriteEnable, c.zWrite), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaTestEnable, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaRef, 0x80), kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0, 1.0f, 0), kOk);
        auto quad = gputest::Quad(-0.5f, -0.5f, 3.5f, 3.5f, c.alpha << 24 | 0x00FFFFFFu);
        for (TLVertex& v : quad) v.z = 0.25f;
        ASSERT_EQ(gputest::DrawList(*d, quad), kOk);
        SurfacePtr ds;
        ASSERT_EQ(d->GetDepthStencilSurface(ds), kOk);
        EXPECT_EQ(PixelAt(*d, 1, 1) != 0xFF000000u, c.colour);
        EXPECT_EQ(DepthAt(*ds, 1, 1), c.depth ? 0.25f : 1.0f);
    }
}

// A depth surface smaller than the target: drawing with the depth test
// stays inside the area the depth surface covers (nothing is read or written
// past its end).
TEST_F(Device3DTest, ASmallerDepthSurfaceLimitsDepthTestedDrawing) {
    DevicePtr d = MakeDevice(16, 16);
    SurfacePtr small;
    ASSERT_EQ(d->CreateDepthStencilSurface(8, 4, Format::D16, small), kOk);
    ASSERT_EQ(d->SetDepthStencilSurface(small), kOk);
    EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbTrue), kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
    ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu)), kOk);
    const auto written = Written(*d);
    EXPECT_EQ(written.size(), 32u);
    for (const auto& [x, y] : written) {
        EXPECT_LT(x, 8);
        EXPECT_LT(y, 4);
    }
    // Without the depth test the whole target is drawn.
    EXPECT_EQ(d->SetRenderState(kRsZEnable, kZbFalse), kOk);
    ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu)), kOk);
    EXPECT_EQ(Written(*d).size(), 256u);
}

// With ZENABLE off the depth surface is neither read nor written: a scene
// drawn over a depth buffer that would reject everything comes out as on a
// device without a depth surface.
TEST_F(Device3DTest, DepthOffLeavesTheTwoDimensionalPictureUnchanged) {
    auto scene = [](Device& d) {
        EXPECT_EQ(d.SetRenderState(kRsZEnable, kZbFalse), kOk);
        EXPECT_EQ(d.SetRenderState(kRsCullMode, kCullNone), kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaBlendEnable, 1), kOk);
        EXPECT_EQ(d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha), kOk);
        EXPECT_EQ(d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), kOk);
        EXPECT_EQ(d.Clear(0, nullptr, kClearTarget, 0xFF203040u, 1, 0), kOk);
        auto a = gputest::Quad(1.3f, 2.2f, 20.5f, 14.8f, 0xC0FF8040u);
        auto b = gputest::Quad(6.1f, 5.4f, 30.2f, 29.6f, 0x8040FF80u);
        for (TLVertex& v : a) v.z = 0.9f;
        for (TLVertex& v : b) v.z = 0.1f;
        EXPECT_EQ(gputest::DrawList(d, a), kOk);
        EXPECT_EQ(gputest::DrawList(d, b), kOk);
        return gputest::RenderTargetPixels(d);
    };
    DevicePtr withDepth = MakeDevice(32, 32);
    EXPECT_EQ(withDepth->Clear(0, nullptr, kClearZBuffer, 0, 0.0f, 0), kOk);
    DevicePtr without = MakeDevice(32, 32, Format::X8R8G8B8, false);
    EXPECT_EQ(scene(*withDepth), scene(*without));
    SurfacePtr ds;
    ASSERT_EQ(withDepth->GetDepthStencilSurface(ds), kOk);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(DepthAt(*ds, x, y), 0.0f);
}

// --- culling -----------------------------------------------------------------

TEST_F(Device3DTest, CullModesDropTrianglesByTheirWindingOnScreen) {
    // Clockwise as seen (y up in clip space, y down on the screen alike).
    const ColourVertex clockwise[3] = {
        {-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu}, {0, 0.5f, 0.5f, 0xFFFFFFFFu}, {0.5f, -0.5f, 0.5f, 0xFFFFFFFFu}};
    const ColourVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    const struct {
        uint32_t mode;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{kCullNone, true, true}, {kCullCW, false, true}, {kCullCCW, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DevicePtr d = Make2DLike(16);
        EXPECT_EQ(d->SetRenderState(kRsCullMode, c.mode), kOk);
        EXPECT_EQ(d->SetFVF(kColourFvf), kOk);
        ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, clockwise, sizeof(ColourVertex)), kOk);
        EXPECT_EQ(!Written(*d).empty(), c.clockwiseDrawn);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
        ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, counter, sizeof(ColourVertex)), kOk);
        EXPECT_EQ(!Written(*d).empty(), c.counterDrawn);
    }
}

// --- vertex blending ---------------------------------------------------------

// Weight 0.25 on WORLDMATRIX(0) (x + 0.5) and the rest on WORLDMATRIX(1)
// (y − 0.5) moves the vertex by (0.125, −0.375): the same pixels as the
// unblended triangle under that translation.
TEST_F(Device3DTest, TwoMatrixBlendingGivesTheWeightedPosition) {
    const BlendVertex blended[3] = {{-0.5f, -0.25f, 0.5f, 0.25f, 0xFFFFFFFFu}, {0, 0.5f, 0.5f, 0.25f, 0xFFFFFFFFu},
        {0.25f, -0.5f, 0.5f, 0.25f, 0xFFFFFFFFu}};
    DevicePtr d = Make2DLike(64);
    EXPECT_EQ(d->SetFVF(kBlendFvf), kOk);
    EXPECT_EQ(d->SetTransform(WorldMatrix(0), gpux::MatrixTranslation(0.5f, 0, 0)), kOk);
    EXPECT_EQ(d->SetTransform(WorldMatrix(1), gpux::MatrixTranslation(0, -0.5f, 0)), kOk);
    EXPECT_EQ(d->SetRenderState(kRsVertexBlend, 1), kOk);
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, blended, sizeof(BlendVertex)), kOk);
    const auto byBlending = Written(*d);

    DevicePtr e = Make2DLike(64);
    EXPECT_EQ(e->SetFVF(kBlendFvf), kOk); // the weights are there but not used
    EXPECT_EQ(e->SetTransform(kTsWorld, gpux::MatrixTranslation(0.125f, -0.375f, 0)), kOk);
    ASSERT_EQ(e->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, blended, sizeof(BlendVertex)), kOk);
    EXPECT_FALSE(byBlending.empty());
    EXPECT_EQ(byBlending, Written(*e));
}

TEST_F(Device3DTest, BlendSettingsTheVerticesOrTheCapsCannotServeAreRefused) {
    struct TwoWeights {
        float x, y, z, w0, w1;
        uint32_t colour;
    };
    const TwoWeights v[3] = {{-0.5f, -0.5f, 0.5f, 0.5f, 0.25f, 0xFFFFFFFFu}, {0, 0.5f, 0.5f, 0.5f, 0.25f, 0xFFFFFFFFu},
        {0.5f, -0.5f, 0.5f, 0.5f, 0.25f, 0xFFFFFFFFu}};
    const struct {
        const char* name;
        uint32_t maxMatrices;
        bool software;
        uint32_t blend;
        Result want;
    } cases[] = {
        {"two weights, three matrices", 4, false, 2, kOk},
        {"more weights than the vertex has", 4, false, 3, kErrInvalidCall},
        {"tweening", 4, false, kVertexBlendTweening, kErrInvalidCall},
        {"no weights: world 0 alone", 1, false, kVertexBlend0Weights, kOk},
        {"beyond the caps in hardware", 2, false, 2, kErrInvalidCall},
        {"beyond the caps with software processing", 2, true, 2, kOk},
        {"an unknown value", 4, false, 7, kErrInvalidCall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Caps caps;
        caps.maxVertexBlendMatrices = c.maxMatrices;
        Adapter::Get().SetCaps(DeviceType::Hal, caps);
        DevicePtr d = Make2DLike(16);
        EXPECT_EQ(d->SetFVF(kFvfXyzB2 | kFvfDiffuse), kOk);
        EXPECT_EQ(d->SetSoftwareVertexProcessing(c.software), kOk);
        EXPECT_EQ(d->SetRenderState(kRsVertexBlend, c.blend), kOk);
        EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(TwoWeights)), c.want);
        EXPECT_EQ(Written(*d).empty(), c.want != kOk);
    }
}

// --- lighting ----------------------------------------------------------------

// A triangle facing the camera that covers the centre of an 8 × 8 target,
// lit by light 0 shining at 60° to its normal (N·L = ½).
class LightingTest : public Device3DTest {
protected:
    uint32_t DrawLit(uint32_t ambient, bool lightOn, bool specular, const Material& material) {
        DevicePtr d = Make2DLike(8);
        EXPECT_EQ(d->SetRenderState(kRsLighting, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAmbient, ambient), kOk);
        EXPECT_EQ(d->SetRenderState(kRsSpecularEnable, specular ? 1 : 0), kOk);
        EXPECT_EQ(d->SetRenderState(kRsLocalViewer, 0), kOk);
        Light light;
        light.type = kLightDirectional;
        light.diffuse = {1, 1, 1, 1};
        light.specular = {1, 1, 1, 1};
        light.direction = {0, std::sqrt(3.0f) / 2, 0.5f};
        EXPECT_EQ(d->SetLight(0, light), kOk);
        EXPECT_EQ(d->LightEnable(0, lightOn), kOk);
        EXPECT_EQ(d->SetMaterial(material), kOk);
        EXPECT_EQ(d->SetFVF(kFvfXyz | kFvfNormal), kOk);
        const float v[3][6] = {{-1, -1, 0.5f, 0, 0, -1}, {0, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
        EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]), kOk);
        return PixelAt(*d, 4, 4);
    }
};

TEST_F(LightingTest, AmbientOnly) {
    Material m;
    m.ambient = {1.0f, 0.5f, 0.25f, 1};
    m.diffuse = {1, 1, 1, 1};
    // 0x40 × (1, ½, ¼); the light is off.
    EXPECT_EQ(DrawLit(0x00404040u, false, false, m), 0xFF402010u);
}

TEST_F(LightingTest, DiffuseAtSixtyDegrees) {
    Material m;
    m.diffuse = {0.9f, 0.5f, 0.3f, 1};
    // ½ × (0.9, 0.5, 0.3) × 255 = (114.75, 63.75, 38.25).
    EXPECT_EQ(DrawLit(0, true, false, m), 0xFF734026u);
}

TEST_F(LightingTest, SpecularOnlyWhenEnabled) {
    Material m;
    m.diffuse = {0.9f, 0.5f, 0.3f, 1};
    m.specular = {0.5f, 0.5f, 0.5f, 1};
    m.power = 1;
    EXPECT_EQ(DrawLit(0, true, false, m), 0xFF734026u);
    // The halfway vector between the light and −z lies at 30° to the normal:
    // ½ × cos 30° × 255 = 110.4 added to each channel.
    EXPECT_EQ(DrawLit(0, true, true, m), 0xFFE1AE94u);
}

// A point light 3 in front of the triangle on the axis through its
// circumcentre (0, −0.25), so that every corner is 3.25 from it:
// N·L = 3 / 3.25 and attenuation 1 / (0.5 · 3.25).
TEST_F(Device3DTest, PointLightsFallOffWithDistanceAndEndAtTheirRange) {
    const struct {
        const char* name;
        float range;
        bool normals;
        uint32_t want;
    } cases[] = {
        {"within range", 10, true, 0xFFA1A1A1u}, // 16 + 3/3.25 / 1.625 × 255 = 160.85
        {"beyond range", 3, true, 0xFF101010u},  // the ambient 0x10 alone
        {"no normals", 10, false, 0xFF101010u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = Make2DLike(8);
        EXPECT_EQ(d->SetRenderState(kRsLighting, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAmbient, 0x00101010u), kOk);
        Light light;
        light.type = kLightPoint;
        light.diffuse = {1, 1, 1, 1};
        light.position = {0, -0.25f, -2.5f};
        light.range = c.range;
        light.attenuation1 = 0.5f;
        EXPECT_EQ(d->SetLight(0, light), kOk);
        EXPECT_EQ(d->LightEnable(0, true), kOk);
        Material m;
        m.diffuse = m.ambient = {1, 1, 1, 1};
        EXPECT_EQ(d->SetMaterial(m), kOk);
        const float v[3][6] = {{-1, -1, 0.5f, 0, 0, -1}, {0, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
        EXPECT_EQ(d->SetFVF(c.normals ? kFvfXyz | kFvfNormal : kFvfXyz), kOk);
        ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, c.normals ? sizeof v[0] : 24), kOk);
        EXPECT_EQ(PixelAt(*d, 4, 4), c.want);
    }
}

// --- perspective -------------------------------------------------------------

// A wall receding to the right (z from 1 to 3) with a texture red on its
// left half and white on its right: the change at u = ½ lies where the
// wall's middle (x = 0, z = 2) projects, the centre column, not half-way
// across the wall's picture as affine texturing would put it.
TEST_F(Device3DTest, TexturesArePerspectiveCorrect) {
    DevicePtr d = Make2DLike(32);
    EXPECT_EQ(d->SetTransform(kTsProjection, gpux::MatrixPerspectiveFovLH(90 * kDegree, 1, 0.5f, 100)), kOk);
    EXPECT_EQ(d->SetTexture(0, gputest::MakeTexture(*d, 2, 1, {0xFFFF0000u, 0xFFFFFFFFu})), kOk);
    EXPECT_EQ(d->SetFVF(kFvfXyz | kFvfTex1), kOk);
    struct UvVertex {
        float x, y, z, u, v;
    };
    const UvVertex wall[4] = {{-1, 1, 1, 0, 0}, {1, 3, 3, 1, 0}, {-1, -1, 1, 0, 1}, {1, -3, 3, 1, 1}};
    ASSERT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, wall, sizeof(UvVertex)), kOk);
    // The wall spans columns 0 to 21 (x/w from −1 to ⅓).
    for (int x = 0; x <= 14; ++x) EXPECT_EQ(PixelAt(*d, x, 16), 0xFFFF0000u) << x;
    for (int x = 17; x <= 20; ++x) EXPECT_EQ(PixelAt(*d, x, 16), 0xFFFFFFFFu) << x;
}

} // namespace
