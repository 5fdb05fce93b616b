// The off-screen camera: its camera maths, creation and its failures, and
// what an off-screen pass changes on the device and puts back.
#include "GfxTestSupport.h"

#include "gfx/MeshCache.h"
#include "gfx/RenderView.h"
#include "gfx/SkinMesh.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/Math2D.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

// Drives CRenderView in the order a caller would: camera fields are set and UpdateCamera turns
// them into viewMatrix, Create or CreateOrtho builds the projection and takes surfaces,
// BeginRender binds a target, and EndRender hands the device back. The camera tests need no
// device; the others build an EngineDevice first, which the view reaches without being given it.
// Device state is read back through the device's own getters and compared with the view's members
// or with worked values. RecordingMesh notes what a mesh draw received and which view transform
// was in force during the call.
KV_THREADED_SUITE(RenderViewCreate);
KV_THREADED_SUITE(RenderViewDraws);
KV_THREADED_SUITE(RenderViewPass);

namespace {

using gfxtest::EngineDevice;
using gpux::Vec3;

// Compares axis by axis, so one bad component does not hide the other two. The default tolerance
// absorbs float rounding from the trigonometry, such as a cosine of 90° that comes out near zero
// rather than as zero.
void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// A view matrix only turns and shifts, which keeps lengths, so this world-space distance is also
// the depth expected for the look-at point in view space.
float Distance(Vec3 a, Vec3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The view matrix puts the eye at the origin and the look-at point straight
// ahead on +z.
TEST(RenderViewCamera, EyeAndLookAtPointFromTheCamera) {
    // Each row holds camera fields and the two world points they should lead to. In the height row
    // both points rise to y = 4, so the line of sight stays level instead of tilting towards the
    // target.
    const struct {
        std::string name;
        Vec3 target;
        float pitch, yaw, side, height, distance;
        Vec3 at, eye;
    } cases[] = {
        {"straight on", {0, 0, 0}, 0, 0, 0, 0, 100, {0, 0, 0}, {0, 0, -100}},
        // The side offset along −z at yaw 90; the eye turned onto +x.
        {"yaw 90, side 10", {0, 0, 0}, 0, 90, 10, 0, 100, {0, 0, -10}, {100, 0, 10}},
        {"yaw 90, side 10, moved target", {5, 2, 3}, 0, 90, 10, 0, 100, {5, 2, -7}, {105, 2, 7}},
        {"height offset", {1, 0, 0}, 0, 0, 0, 4, 50, {1, 4, 0}, {1, 4, -50}},
        // Pitch turns (0, 0, 10) about X: y = −10 sin 30°, z = 10 cos 30°.
        {"pitch 30", {0, 0, 0}, 30, 0, 0, 0, 10, {0, 0, 0}, {0, -5, -8.660254f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each row, so no field set by an earlier row carries over.
        CRenderView view;
        view.target = c.target;
        view.pitch = c.pitch, view.yaw = c.yaw;
        view.sideOffset = c.side, view.heightOffset = c.height, view.distance = c.distance;
        // Comes after the fields are filled in, because the matrix read below is worked out from
        // them here.
        view.UpdateCamera();
        ExpectNear(gpux::TransformCoord(c.eye, view.viewMatrix), {0, 0, 0});
        // The expected depth is measured between the two points and is not simply the distance
        // field: at yaw 90 with side 10 they lie (100, 0, 20) apart, which is a depth of about
        // 101.98, not 100.
        ExpectNear(gpux::TransformCoord(c.at, view.viewMatrix), {0, 0, Distance(c.at, c.eye)});
    }
}

TEST(RenderViewCamera, ConstructionInitialisesThenResets) {
    CRenderView view;
    // The light's direction is the normalised (−0.5, −0.5, 1.0); Reset
    // leaves it and clears the colours.
    const float k = 1.0f / std::sqrt(1.5f);
    // The vector's length is √1.5 ≈ 1.2247, so k ≈ 0.8165 and the expected direction is about
    // (−0.408, −0.408, 0.816).
    EXPECT_EQ(view.light.type, gpu::kLightDirectional);
    EXPECT_NEAR(view.light.direction.x, -0.5f * k, 1e-6f);
    EXPECT_NEAR(view.light.direction.y, -0.5f * k, 1e-6f);
    EXPECT_NEAR(view.light.direction.z, k, 1e-6f);
    EXPECT_EQ(view.light.diffuse, gpu::ColorValue{});
    EXPECT_EQ(view.light.ambient, gpu::ColorValue{});
    // The source vector keeps its length; only the light's own copy is normalised. The outer
    // parentheses are needed because the preprocessor would split the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(view.lightDirectionSource, (Vec3{-0.5f, -0.5f, 1.0f}));
    EXPECT_EQ(view.clearColour, 0u);
    // Fills in the colours that construction leaves at zero. A test that wants a lit result has to
    // call Init or set the light's colours itself.
    view.Init();
    EXPECT_EQ(view.light.diffuse, (gpu::ColorValue{1, 1, 1, 1}));
    EXPECT_EQ(view.light.ambient, (gpu::ColorValue{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(view.Render(7), 0);
}

TEST(RenderViewCreate, PerspectiveAndOrthographicViews) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    CRenderView view;
    // The view is wider than the 64 × 64 frame, so the depth surface checked below has to be one
    // made for the view and not the device's own.
    ASSERT_EQ(view.Create(128, 64, CRenderView::kPerspective, 90.0f), 1);
    EXPECT_EQ(view.width, 128);
    EXPECT_EQ(view.height, 64);
    EXPECT_EQ(view.viewport, (gpu::Viewport{0, 0, 128, 64, 0.0f, 1.0f}));
    ASSERT_TRUE(view.depthSurface);
    EXPECT_EQ(view.depthSurface->GetFormat(), gpu::Format::D16);
    EXPECT_EQ(view.depthSurface->Width(), 128);
    EXPECT_EQ(view.depthSurface->Height(), 64);
    // Creation also takes hold of the frame's two surfaces. They are the ones expected to be bound
    // again after EndRender.
    EXPECT_EQ(view.backBuffer, engine.d3d().GetBackBuffer());
    EXPECT_EQ(view.deviceDepthSurface, engine.d3d().GetDepthSurface());
    // cot 45° on a 2:1 picture, depth 1 to 1000.
    const float yScale = 1.0f / std::tan(90.0f * CRenderView::kDegreesToRadians / 2);
    // yScale is 1 here, so the horizontal scale is 0.5: the 2:1 picture shows twice as much across
    // as up and down.
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[0][0], yScale / 2);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[1][1], yScale);
    // With the 1 copied from z into w by m[2][3], depth 1 gives (1000/999 − 1000/999) / 1 = 0 and
    // depth 1000 gives (1001.001 − 1.001) / 1000 = 1.
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[2][2], 1000.0f / 999.0f);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[3][2], -1000.0f / 999.0f);
    EXPECT_EQ(view.projectionMatrix.m[2][3], 1.0f);

    // Creating again on the same view replaces the depth surface and the projection. The scale
    // 2/100 takes x from −50..50 to −1..1, and depths 1 and 1000 again land on 0 and 1, this time
    // without a divide by depth.
    ASSERT_EQ(view.CreateOrtho(100, 50), 1);
    EXPECT_EQ(view.depthSurface->Width(), 100);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[0][0], 2.0f / 100);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[1][1], 2.0f / 50);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[2][2], 1.0f / 999.0f);
    EXPECT_FLOAT_EQ(view.projectionMatrix.m[3][2], -1.0f / 999.0f);
    EXPECT_EQ(view.projectionMatrix.m[3][3], 1.0f);
}

TEST(RenderViewCreate, FailsWhenASurfaceCannotBeMadeOrTaken) {
    const struct {
        std::string name;
        int32_t width, height;
        bool dropDeviceDepth;
    } cases[] = {
        {"no depth surface of that size", 0, 64, false},
        {"a negative size", 64, -1, false},
        {"the device has no depth surface", 64, 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDevice engine(64, 64);
        ASSERT_EQ(engine.created(), 1);
        if (c.dropDeviceDepth) {
            // Unbinds the frame's depth surface, so there is none for the view to take and even
            // the first creation below fails.
            ASSERT_EQ(engine.device().SetDepthStencilSurface(nullptr), gpu::kOk);
        }
        CRenderView view;
        // In the two size cases a good creation comes first, so the view already holds surfaces
        // when the second one fails and the checks below show that they were let go.
        ASSERT_EQ(view.Create(64, 64, CRenderView::kPerspective, 45.0f), c.dropDeviceDepth ? 0 : 1);
        EXPECT_EQ(view.Create(c.width, c.height, CRenderView::kPerspective, 45.0f), 0);
        // A failed creation holds nothing, and a pass cannot begin.
        EXPECT_FALSE(view.depthSurface);
        EXPECT_FALSE(view.backBuffer);
        EXPECT_FALSE(view.deviceDepthSurface);
        CRenderTarget target;
        // The target itself is valid, so the 0 from BeginRender can only be due to the view.
        ASSERT_EQ(target.Create(engine.d3d().device, 64, 64, gpu::Format::X8R8G8B8), 1);
        EXPECT_EQ(view.BeginRender(target), 0);
    }
    // The loop's engine devices are destroyed at the end of each round, so none exists by this
    // point.
    CRenderView orphan; // no engine device
    EXPECT_EQ(orphan.Create(64, 64, CRenderView::kPerspective, 45.0f), 0);
}

// An off-screen pass: the target and the view's depth, viewport and states
// while it runs; afterwards the frame's target, depth surface and viewport
// and the stage-0 filters that were in force before it.
TEST(RenderViewPass, EndRenderPutsTheDeviceBack) {
    EngineDevice engine(64, 48);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    CRenderView view;
    ASSERT_EQ(view.Create(32, 32, CRenderView::kPerspective, 45.0f), 1);
    // Zero alpha on purpose: the target has an alpha channel, so the pixel read back shows that
    // all four channels of the clear colour arrived.
    view.clearColour = 0x00FFFFFFu;
    CRenderTarget target;
    ASSERT_EQ(target.Create(engine.d3d().device, 32, 32, gpu::Format::A8R8G8B8), 1);

    // Point and anisotropic differ from each other and from the linear filter the pass sets, so a
    // filter left alone, swapped or reset to linear would show up after EndRender.
    ASSERT_EQ(d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfPoint), gpu::kOk);
    ASSERT_EQ(d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfAnisotropic), gpu::kOk);
    // Neither the whole frame nor at its corner, so restoring a full-size viewport would fail the
    // test. It covers x 2 to 42 and y 3 to 33, which includes pixel (10, 10) read at the end.
    const gpu::Viewport frameViewport{2, 3, 40, 30, 0.0f, 1.0f};
    ASSERT_EQ(d.SetViewport(frameViewport), gpu::kOk);
    ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF123456u, 1, 0), gpu::kOk);

    ASSERT_EQ(view.BeginRender(target), 1);
    auto state = [&](uint32_t id) {
        uint32_t v = 0;
        EXPECT_EQ(d.GetRenderState(id, v), gpu::kOk);
        return v;
    };
    auto sampler = [&](uint32_t id) {
        uint32_t v = 0;
        EXPECT_EQ(d.GetSamplerState(0, id, v), gpu::kOk);
        return v;
    };
    gpu::SurfacePtr rt, ds;
    gpu::Viewport vp;
    ASSERT_EQ(d.GetRenderTarget(0, rt), gpu::kOk);
    ASSERT_EQ(d.GetDepthStencilSurface(ds), gpu::kOk);
    ASSERT_EQ(d.GetViewport(vp), gpu::kOk);
    EXPECT_EQ(rt, target.surface);
    EXPECT_EQ(ds, view.depthSurface);
    EXPECT_EQ(vp, view.viewport);
    EXPECT_EQ(view.savedViewport, frameViewport);
    EXPECT_EQ(sampler(gpu::kSampMagFilter), uint32_t(gpu::kTexfLinear));
    EXPECT_EQ(sampler(gpu::kSampMinFilter), uint32_t(gpu::kTexfLinear));
    EXPECT_EQ(sampler(gpu::kSampAddressU), uint32_t(gpu::kTaddressWrap));
    EXPECT_EQ(sampler(gpu::kSampAddressV), uint32_t(gpu::kTaddressWrap));
    EXPECT_EQ(state(gpu::kRsAlphaBlendEnable), 1u);
    EXPECT_EQ(state(gpu::kRsCullMode), uint32_t(gpu::kCullCCW));
    EXPECT_EQ(state(gpu::kRsZEnable), 1u);
    EXPECT_EQ(state(gpu::kRsZWriteEnable), 1u);
    EXPECT_EQ(state(gpu::kRsAmbient), 0x00202020u);
    EXPECT_EQ(state(gpu::kRsLighting), 0u);
    // Starts at 1 so that the expected 0 has to come from the device.
    int32_t enabled = 1;
    EXPECT_EQ(d.GetLightEnable(0, enabled), gpu::kOk);
    EXPECT_EQ(enabled, 0);
    // The target was cleared to the view's colour.
    EXPECT_EQ(gputest::Pixels(*target.surface)[0], 0x00FFFFFFu);

    view.EndRender();
    ASSERT_EQ(d.GetRenderTarget(0, rt), gpu::kOk);
    ASSERT_EQ(d.GetDepthStencilSurface(ds), gpu::kOk);
    ASSERT_EQ(d.GetViewport(vp), gpu::kOk);
    EXPECT_EQ(rt, engine.d3d().GetBackBuffer());
    EXPECT_EQ(ds, engine.d3d().GetDepthSurface());
    EXPECT_EQ(vp, frameViewport);
    EXPECT_EQ(sampler(gpu::kSampMagFilter), uint32_t(gpu::kTexfPoint));
    EXPECT_EQ(sampler(gpu::kSampMinFilter), uint32_t(gpu::kTexfAnisotropic));
    // The test set none of these states before the pass. They are what EndRender is expected to
    // leave: clamped addressing, no depth test or depth writes, no blending and no culling. Later
    // draws that need anything else must set it.
    EXPECT_EQ(sampler(gpu::kSampAddressU), uint32_t(gpu::kTaddressClamp));
    EXPECT_EQ(sampler(gpu::kSampAddressV), uint32_t(gpu::kTaddressClamp));
    EXPECT_EQ(state(gpu::kRsZEnable), 0u);
    EXPECT_EQ(state(gpu::kRsZWriteEnable), 0u);
    EXPECT_EQ(state(gpu::kRsAlphaBlendEnable), 0u);
    EXPECT_EQ(state(gpu::kRsCullMode), uint32_t(gpu::kCullNone));
    // The frame's picture was not touched by the pass.
    EXPECT_EQ(gputest::Pixels(*engine.d3d().GetBackBuffer())[size_t(10 * 64 + 10)], 0xFF123456u);
}

// A lit triangle drawn through the view's camera lands in the target, lit by
// the view's light and the ambient colour given to SetAmbientLight.
TEST(RenderViewPass, AmbientLightAndCameraReachTheDraw) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    CRenderView view;
    // A 16 × 16 orthographic view on a 16 × 16 target makes one world unit one pixel.
    ASSERT_EQ(view.CreateOrtho(16, 16), 1);
    view.distance = 10;
    view.UpdateCamera();
    // Construction leaves the diffuse colour black, which would add nothing to the triangle. The
    // light's own ambient colour stays zero, so ambient comes from SetAmbientLight alone.
    view.light.diffuse = {1, 1, 1, 1};
    CRenderTarget target;
    ASSERT_EQ(target.Create(engine.d3d().device, 16, 16, gpu::Format::X8R8G8B8), 1);

    ASSERT_EQ(view.BeginRender(target), 1);
    // Has to follow BeginRender, which turns lighting off and sets the ambient state to
    // 0x00202020.
    SetAmbientLight(view, 0x00404040u);
    uint32_t lighting = 0, ambient = 0;
    EXPECT_EQ(d.GetRenderState(gpu::kRsLighting, lighting), gpu::kOk);
    EXPECT_EQ(d.GetRenderState(gpu::kRsAmbient, ambient), gpu::kOk);
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(ambient, 0x00404040u);
    gpu::Light light;
    EXPECT_EQ(d.GetLight(0, light), gpu::kOk);
    EXPECT_EQ(light, view.light);
    view.SetTransforms();
    gpu::Matrix m;
    EXPECT_EQ(d.GetTransform(gpu::kTsView, m), gpu::kOk);
    EXPECT_EQ(m, view.viewMatrix);
    EXPECT_EQ(d.GetTransform(gpu::kTsProjection, m), gpu::kOk);
    EXPECT_EQ(m, view.projectionMatrix);

    // A triangle at the target, facing the camera (normal −z): ambient
    // 0x40 plus the light at N·L = 1/√1.5 on a half-grey material.
    gpu::Material material;
    material.diffuse = {0.5f, 0.5f, 0.5f, 1};
    material.ambient = {1, 1, 1, 1};
    ASSERT_EQ(d.SetMaterial(material), gpu::kOk);
    // BeginRender turned blending on; without it the pixel is the lit colour alone.
    ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 0), gpu::kOk);
    ASSERT_EQ(d.SetFVF(gpu::kFvfXyz | gpu::kFvfNormal), gpu::kOk);
    // Position and normal for each corner, 24 bytes apart. Seen from the camera the corners run
    // clockwise, so the pass's counter-clockwise culling keeps the triangle.
    const float tri[3][6] = {{-8, -8, 0, 0, 0, -1}, {0, 8, 0, 0, 0, -1}, {8, -8, 0, 0, 0, -1}};
    ASSERT_EQ(d.DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, tri, sizeof tri[0]), gpu::kOk);
    const uint32_t lit = gputest::Pixels(*target.surface)[size_t(8 * 16 + 8)];
    // Worked through: 64 + 0.5 × 0.8165 × 255 ≈ 168.1, rounded to 168 or 0xA8. The multiplication
    // below repeats it in red, green and blue, giving 0xFFA8A8A8.
    const uint32_t want = uint32_t(std::floor((64.0 / 255.0 + 0.5 / std::sqrt(1.5)) * 255.0 + 0.5));
    EXPECT_EQ(lit, 0xFF000000u | want * 0x010101u);

    SetLightingOff(view);
    EXPECT_EQ(d.GetRenderState(gpu::kRsLighting, lighting), gpu::kOk);
    EXPECT_EQ(lighting, 0u);
    int32_t enabled = 1;
    EXPECT_EQ(d.GetLightEnable(0, enabled), gpu::kOk);
    EXPECT_EQ(enabled, 0);
    view.EndRender();
}

// The mesh draws see the view's transforms set and get their arguments as
// given; the skinned mesh gets the projection as its view-projection matrix,
// the light direction with w = 0 and the time step widened.
class RecordingMesh : public CMeshItem {
public:
    RecordingMesh() : CMeshItem(nullptr) {}
    // Must be set before a draw, since Record reads through it; the base class is given no device.
    gpu::Device* recordDevice = nullptr;
    gpu::Matrix world, transformAtDraw;
    std::string call;
    gpu::TexturePtr texture;
    // Reads the view transform from inside the draw call, which shows that it was set before the
    // mesh ran and not merely by the time the call returned.
    void Record(const char* name, const gpu::Matrix& w) {
        call = name, world = w;
        EXPECT_EQ(recordDevice->GetTransform(gpu::kTsView, transformAtDraw), gpu::kOk);
    }
    int DrawWithTexture(const gpu::Matrix& w, const gpu::TexturePtr& t) override {
        Record("DrawWithTexture", w), texture = t;
        return 1;
    }
    int Draw(const gpu::Matrix& w) override {
        Record("Draw", w);
        return 1;
    }
};

TEST(RenderViewDraws, MeshDrawsRunWithTheViewsTransforms) {
    EngineDevice engine(32, 32);
    ASSERT_EQ(engine.created(), 1);
    CRenderView view;
    ASSERT_EQ(view.Create(16, 16, CRenderView::kPerspective, 60.0f), 1);
    // A camera away from its defaults, so its matrix is not mistaken for one already on the
    // device.
    view.distance = 20, view.yaw = 30;
    view.UpdateCamera();
    view.Init(); // the light's direction with its colours
    const gpu::Matrix world = gpux::MatrixTranslation(1, 2, 3);
    RecordingMesh mesh;
    mesh.recordDevice = &engine.device();
    gpu::TexturePtr texture;
    ASSERT_EQ(engine.device().CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture), gpu::kOk);

    CRenderView::CallWithView(view, mesh, world, texture);
    EXPECT_EQ(mesh.call, "DrawWithTexture");
    EXPECT_EQ(mesh.texture, texture);
    EXPECT_EQ(mesh.world, world);
    EXPECT_EQ(mesh.transformAtDraw, view.viewMatrix);
    gpu::Matrix projection;
    EXPECT_EQ(engine.device().GetTransform(gpu::kTsProjection, projection), gpu::kOk);
    EXPECT_EQ(projection, view.projectionMatrix);

    // The call without a texture must reach the plain Draw override; the recorded name tells the
    // two apart.
    CRenderView::CallWithView1(view, mesh, world);
    EXPECT_EQ(mesh.call, "Draw");

    // The skinned mesh keeps the view matrix and hands the light direction
    // (w = 0) to its shader constants.
    CSkinMesh skin(&engine.device());
    CRenderView::BeginDraw(view, skin, world, 0.1f);
    EXPECT_EQ(skin.viewMatrix, view.viewMatrix);
    std::array<float, 4> light{};
    // Reads one register of four floats, starting at register 1.
    ASSERT_EQ(engine.device().GetVertexShaderConstantF(1, light.data(), 1), gpu::kOk);
    EXPECT_EQ(
        light, (std::array<float, 4>{view.light.direction.x, view.light.direction.y, view.light.direction.z, 0.0f}));
}

} // namespace
