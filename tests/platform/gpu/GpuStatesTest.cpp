// Stored states: initial values, round trips (also of states the rasterizer
// ignores) and their return to the initial values on Reset.
#include "GpuTestSupport.h"
#include "TestSupport.h"

#include <bit>

namespace {

using namespace gpu;
using gputest::DeviceTest;

// Float-valued render states are stored as the raw bits of the float, so 1.0f is expected as
// 0x3F800000 and not as 1.
uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }

// One expected entry of a state table. The id has no meaning on its own: the loop that walks the
// table decides whether it is a render, texture stage or sampler state.
struct StateValue {
    uint32_t id;
    uint32_t value;
};

// Initial render states of a device with an automatic depth surface.
const StateValue kInitialRenderStates[] = {
    {kRsZEnable, 1},
    {kRsFillMode, kFillSolid},
    {kRsShadeMode, kShadeGouraud},
    {kRsZWriteEnable, 1},
    {kRsAlphaTestEnable, 0},
    {kRsLastPixel, 1},
    {kRsSrcBlend, kBlendOne},
    {kRsDestBlend, kBlendZero},
    {kRsCullMode, kCullCCW},
    {kRsZFunc, kCmpLessEqual},
    {kRsAlphaRef, 0},
    {kRsAlphaFunc, kCmpAlways},
    {kRsDitherEnable, 0},
    {kRsAlphaBlendEnable, 0},
    {kRsFogEnable, 0},
    {kRsSpecularEnable, 0},
    {kRsFogEnd, F(1.0f)},
    {kRsFogDensity, F(1.0f)},
    {kRsStencilEnable, 0},
    {kRsStencilFunc, kCmpAlways},
    {kRsStencilMask, 0xFFFFFFFFu},
    {kRsStencilWriteMask, 0xFFFFFFFFu},
    {kRsTextureFactor, 0xFFFFFFFFu},
    {kRsWrap0, 0},
    {kRsClipping, 1},
    {kRsLighting, 1},
    {kRsAmbient, 0},
    {kRsColorVertex, 1},
    {kRsLocalViewer, 1},
    {kRsNormalizeNormals, 0},
    {kRsDiffuseMaterialSource, 1},
    {kRsSpecularMaterialSource, 2},
    {kRsAmbientMaterialSource, 0},
    {kRsVertexBlend, 0},
    {kRsPointSize, F(1.0f)},
    {kRsColorWriteEnable, 0xF},
    {kRsBlendOp, kBlendOpAdd},
    {kRsScissorTestEnable, 0},
    {kRsSeparateAlphaBlendEnable, 0},
    {kRsSrcBlendAlpha, kBlendOne},
    {kRsDestBlendAlpha, kBlendZero},
    {kRsBlendOpAlpha, kBlendOpAdd},
};

// Calls nothing but getters, so it can judge a device that was just created as well as one that
// was just reset. The ASSERT lines leave this function only; the calling test goes on after it.
// The depth argument tells whether the device has an automatic depth surface.
void ExpectInitialStates(Device& d, bool depth) {
    for (const StateValue& s : kInitialRenderStates) {
        // The start value matches no expected state, so a getter that returns kOk without writing
        // anything fails the comparison.
        uint32_t v = 0xDEADBEEF;
        ASSERT_EQ(d.GetRenderState(s.id, v), kOk);
        // The table holds 1 for kRsZEnable, but the right value follows the depth surface: 1 with
        // one, 0 without.
        EXPECT_EQ(v, s.id == kRsZEnable ? uint32_t(depth) : s.value) << "render state " << s.id;
    }
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        // Built anew for each stage because three entries depend on it. Stage 0 modulates colour
        // and selects the first alpha argument, later stages are disabled, and each stage starts
        // with its own coordinate set, so stage 3 expects index 3.
        const StateValue stageStates[] = {
            {kTssColorOp, stage == 0 ? uint32_t(kTopModulate) : uint32_t(kTopDisable)},
            {kTssColorArg1, kTaTexture},
            {kTssColorArg2, kTaCurrent},
            {kTssAlphaOp, stage == 0 ? uint32_t(kTopSelectArg1) : uint32_t(kTopDisable)},
            {kTssAlphaArg1, kTaTexture},
            {kTssAlphaArg2, kTaCurrent},
            {kTssTexCoordIndex, stage},
            {kTssTextureTransformFlags, 0},
            {kTssResultArg, kTaCurrent},
        };
        for (const StateValue& s : stageStates) {
            uint32_t v = 0xDEADBEEF;
            ASSERT_EQ(d.GetTextureStageState(stage, s.id, v), kOk);
            EXPECT_EQ(v, s.value) << "stage " << stage << " state " << s.id;
        }
        TexturePtr t;
        EXPECT_EQ(d.GetTexture(stage, t), kOk);
        EXPECT_EQ(t, nullptr);
    }
    const StateValue samplerStates[] = {
        {kSampAddressU, kTaddressWrap},
        {kSampAddressV, kTaddressWrap},
        {kSampAddressW, kTaddressWrap},
        {kSampBorderColor, 0},
        {kSampMagFilter, kTexfPoint},
        {kSampMinFilter, kTexfPoint},
        {kSampMipFilter, kTexfNone},
        {kSampMaxAnisotropy, 1},
        {kSampMipMapLodBias, 0},
    };
    for (uint32_t sampler = 0; sampler < kSamplerCount; ++sampler)
        for (const StateValue& s : samplerStates) {
            uint32_t v = 0xDEADBEEF;
            ASSERT_EQ(d.GetSamplerState(sampler, s.id, v), kOk);
            EXPECT_EQ(v, s.value) << "sampler " << sampler << " state " << s.id;
        }
    // A sample of the slots: view, projection, two texture slots and two world matrices 255 apart.
    for (uint32_t t : {uint32_t(kTsView), uint32_t(kTsProjection), uint32_t(kTsTexture0), uint32_t(kTsTexture7),
             uint32_t(kTsWorld), uint32_t(kTsWorld + 255)}) {
        Matrix m;
        // Makes the matrix differ from the identity, so the getter has to overwrite it. The
        // non-zero fvf and the power of 3 below serve the same end.
        m.m[0][1] = 5;
        ASSERT_EQ(d.GetTransform(t, m), kOk);
        EXPECT_EQ(m, Matrix::Identity()) << "transform " << t;
    }
    SurfacePtr rt;
    EXPECT_EQ(d.GetRenderTarget(0, rt), gpu::kOk);
    Viewport vp;
    EXPECT_EQ(d.GetViewport(vp), gpu::kOk);
    // The expected size comes from the bound target, so the check fits any back buffer. With 8 by
    // 6 pixels it is {0, 0, 8, 6, 0, 1}.
    EXPECT_EQ(vp, (Viewport{0, 0, uint32_t(rt->Width()), uint32_t(rt->Height()), 0.0f, 1.0f}));
    uint32_t fvf = 1;
    EXPECT_EQ(d.GetFVF(fvf), gpu::kOk);
    EXPECT_EQ(fvf, 0u);
    Material m;
    m.power = 3;
    EXPECT_EQ(d.GetMaterial(m), gpu::kOk);
    EXPECT_EQ(m, Material{});
    Light l;
    // A light does not exist until it is set or enabled, so reading light 0 is refused. After a
    // Reset this also shows that lights set earlier are gone.
    EXPECT_EQ(d.GetLight(0, l), kErrInvalidCall);
}

TEST_F(DeviceTest, InitialStatesAreTheDocumentedDefaults) {
    for (bool depth : {true, false}) {
        PresentParameters pp;
        // Width and height differ so that swapping them would show in the viewport check.
        pp.backBufferWidth = 8, pp.backBufferHeight = 6;
        pp.enableAutoDepthStencil = depth;
        DevicePtr d;
        // Created directly and not through MakeDevice, which sets a vertex format and would break
        // the check that the initial FVF is 0.
        ASSERT_EQ(Adapter::Get().CreateDevice(DeviceType::Hal, nullptr, kCreateMixedVertexProcessing, pp, d), kOk);
        SCOPED_TRACE(depth ? "with depth surface" : "without depth surface");
        ExpectInitialStates(*d, depth);
    }
}

// Every stored state reads back what was set, whether the rasterizer uses it
// or not, and ids out of range are refused.
TEST_F(DeviceTest, StatesReadBackWhatWasSet) {
    DevicePtr d = MakeDevice();
    // The values are distinct and mostly not meaningful for their state; id 10 gets 71. All ids
    // are written before the first is read, so two ids sharing one slot would show the later
    // value.
    for (uint32_t id = 0; id < kRenderStateCount; ++id) ASSERT_EQ(d->SetRenderState(id, id * 7 + 1), kOk);
    for (uint32_t id = 0; id < kRenderStateCount; ++id) {
        uint32_t v = 0;
        ASSERT_EQ(d->GetRenderState(id, v), kOk);
        EXPECT_EQ(v, id * 7 + 1);
    }
    // Stage and id are both part of the value, so stage 2, id 11 holds 211 and a mix-up of stages
    // shows. The values stay unique as long as ids do not go above 100. Id 0 is left out here and
    // for the samplers.
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
        for (uint32_t id = 1; id < kStageStateCount; ++id)
            ASSERT_EQ(d->SetTextureStageState(stage, id, stage * 100 + id), kOk);
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
        for (uint32_t id = 1; id < kStageStateCount; ++id) {
            uint32_t v = 0;
            ASSERT_EQ(d->GetTextureStageState(stage, id, v), kOk);
            EXPECT_EQ(v, stage * 100 + id);
        }
    // Same scheme with a step of 50: sampler 3, id 5 holds 155.
    for (uint32_t s = 0; s < kSamplerCount; ++s)
        for (uint32_t id = 1; id < kSamplerStateCount; ++id) ASSERT_EQ(d->SetSamplerState(s, id, s * 50 + id), kOk);
    for (uint32_t s = 0; s < kSamplerCount; ++s)
        for (uint32_t id = 1; id < kSamplerStateCount; ++id) {
            uint32_t v = 0;
            ASSERT_EQ(d->GetSamplerState(s, id, v), kOk);
            EXPECT_EQ(v, s * 50 + id);
        }

    uint32_t v = 0;
    // Each count is the first index past the end, while the loops above have used the last one
    // inside it. Stage and id are tried out of range separately, so both need their own bound.
    EXPECT_EQ(d->SetRenderState(kRenderStateCount, 1), kErrInvalidCall);
    EXPECT_EQ(d->GetRenderState(kRenderStateCount, v), kErrInvalidCall);
    EXPECT_EQ(d->SetTextureStageState(kStageCount, kTssColorOp, 1), kErrInvalidCall);
    EXPECT_EQ(d->SetTextureStageState(0, kStageStateCount, 1), kErrInvalidCall);
    EXPECT_EQ(d->SetSamplerState(kSamplerCount, kSampAddressU, 1), kErrInvalidCall);
    EXPECT_EQ(d->SetSamplerState(0, kSamplerStateCount, 1), kErrInvalidCall);
    EXPECT_EQ(d->SetTexture(kStageCount, nullptr), kErrInvalidCall);

    // Transforms, each slot on its own.
    for (uint32_t t : {uint32_t(kTsView), uint32_t(kTsProjection), uint32_t(kTsTexture0 + 3), uint32_t(kTsWorld),
             uint32_t(kTsWorld + 1)}) {
        Matrix m;
        // Tags each matrix with its slot number. Two neighbouring world slots are among them, so
        // an index that is off by one reads back the wrong tag.
        m.m[3][0] = float(t);
        ASSERT_EQ(d->SetTransform(t, m), kOk);
    }
    for (uint32_t t : {uint32_t(kTsView), uint32_t(kTsProjection), uint32_t(kTsTexture0 + 3), uint32_t(kTsWorld),
             uint32_t(kTsWorld + 1)}) {
        Matrix m;
        ASSERT_EQ(d->GetTransform(t, m), kOk);
        EXPECT_EQ(m.m[3][0], float(t));
    }
    Matrix unused;
    EXPECT_EQ(d->SetTransform(1, unused), kErrInvalidCall);

    // Fits the 8 by 8 target that MakeDevice creates by default: 1 + 3 = 4 across and 2 + 4 = 6
    // down.
    const Viewport vp{1, 2, 3, 4, 0.25f, 0.75f};
    ASSERT_EQ(d->SetViewport(vp), kOk);
    Viewport got;
    EXPECT_EQ(d->GetViewport(got), gpu::kOk);
    EXPECT_EQ(got, vp);
    // 6 + 3 = 9 is more than the width of 8, while the height of 8 fits exactly, so the width
    // alone is the reason for the refusal.
    EXPECT_EQ(d->SetViewport(Viewport{6, 0, 3, 8, 0, 1}), kErrInvalidCall); // past the target's right edge

    Light light;
    light.type = kLightPoint;
    light.diffuse = {0.5f, 0.25f, 1, 1};
    light.position = {1, 2, 3};
    light.range = 10;
    for (uint32_t i = 0; i < 10; ++i) {
        // The same Light object is changed and passed again for each index, so the device must
        // keep a copy per light. Even indices are enabled and odd ones disabled.
        light.attenuation0 = float(i);
        ASSERT_EQ(d->SetLight(i, light), kOk);
        ASSERT_EQ(d->LightEnable(i, i % 2 == 0), kOk);
    }
    for (uint32_t i = 0; i < 10; ++i) {
        Light l;
        ASSERT_EQ(d->GetLight(i, l), kOk);
        // Rebuilds what was stored at this index, since the shared object still holds the value of
        // the last light written.
        light.attenuation0 = float(i);
        EXPECT_EQ(l, light);
        // Starts non-zero so that a getter that writes nothing fails for the odd, disabled lights.
        // Any non-zero result counts as enabled.
        int32_t on = -1;
        ASSERT_EQ(d->GetLightEnable(i, on), kOk);
        EXPECT_EQ(on != 0, i % 2 == 0);
    }
    // Enabling a light never set gives the default white directional light.
    ASSERT_EQ(d->LightEnable(20, true), kOk);
    Light def;
    ASSERT_EQ(d->GetLight(20, def), kOk);
    EXPECT_EQ(def.type, uint32_t(kLightDirectional));
    EXPECT_EQ(def.diffuse, (ColorValue{1, 1, 1, 0}));
    EXPECT_EQ(def.direction, (Vector3{0, 0, 1}));

    Material mat;
    mat.diffuse = {1, 0.5f, 0.25f, 1};
    mat.power = 8;
    EXPECT_EQ(d->SetMaterial(mat), gpu::kOk);
    Material gotMat;
    EXPECT_EQ(d->GetMaterial(gotMat), gpu::kOk);
    EXPECT_EQ(gotMat, mat);
    EXPECT_EQ(d->SetFVF(kFvfXyz | kFvfNormal | kFvfTex1), gpu::kOk);
    uint32_t fvf = 0;
    EXPECT_EQ(d->GetFVF(fvf), gpu::kOk);
    EXPECT_EQ(fvf, uint32_t(kFvfXyz | kFvfNormal | kFvfTex1));
}

TEST_F(DeviceTest, ResetRestoresInitialStatesAndKeepsManagedTextures) {
    DevicePtr d = MakeDevice(8, 8);
    TexturePtr managed = gputest::MakeTexture(*d, 2, 1, {0x11223344u, 0x55667788u});
    // The binding must be gone after Reset, which ExpectInitialStates checks by reading null from
    // each stage, while the local pointer keeps the texture available for the texel check at the
    // end.
    EXPECT_EQ(d->SetTexture(0, managed), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsCullMode, kCullNone), gpu::kOk);
    EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), gpu::kOk);
    // Changed here and read back on its own after Reset, where 0 is expected.
    EXPECT_EQ(d->SetRenderState(200, 77), gpu::kOk);
    EXPECT_EQ(d->SetTextureStageState(1, kTssColorOp, kTopModulate), gpu::kOk);
    EXPECT_EQ(d->SetSamplerState(3, kSampMagFilter, kTexfLinear), gpu::kOk);
    Matrix m;
    m.m[0][0] = 2;
    EXPECT_EQ(d->SetTransform(kTsWorld, m), gpu::kOk);
    EXPECT_EQ(d->SetViewport(Viewport{1, 1, 2, 2, 0, 1}), gpu::kOk);
    EXPECT_EQ(d->SetLight(0, Light{}), gpu::kOk);
    EXPECT_EQ(d->SetFVF(kFvfXyz), gpu::kOk);
    // Puts the device into the condition that Reset has to end; TestCooperativeLevel must report
    // kOk afterwards.
    d->SetCondition(DeviceCondition::NeedsReset);

    PresentParameters pp;
    // A size other than the old 8 by 8, so surfaces or a viewport left over from before would be
    // noticed. ExpectInitialStates now wants a viewport of 12 by 10.
    pp.backBufferWidth = 12, pp.backBufferHeight = 10;
    ASSERT_EQ(d->Reset(pp), kOk);
    EXPECT_EQ(d->TestCooperativeLevel(), kOk);
    EXPECT_EQ(d->ResetCount(), 1);
    // True because pp leaves enableAutoDepthStencil at its default, which is expected to give a
    // depth surface; its width is checked below.
    ExpectInitialStates(*d, true);
    uint32_t v = 1;
    EXPECT_EQ(d->GetRenderState(200, v), gpu::kOk);
    EXPECT_EQ(v, 0u);
    SurfacePtr bb;
    EXPECT_EQ(d->GetBackBuffer(bb), gpu::kOk);
    EXPECT_EQ(bb->Width(), 12);
    EXPECT_EQ(bb->Height(), 10);
    SurfacePtr ds;
    ASSERT_EQ(d->GetDepthStencilSurface(ds), kOk);
    EXPECT_EQ(ds->Width(), 12);

    // The managed texture keeps its texels.
    LockedRect lr;
    ASSERT_EQ(managed->LockRect(0, lr, nullptr, kLockReadOnly), kOk);
    // Index 1 is the second texel of the single row, so the pitch plays no part.
    EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[1], 0x55667788u);
    EXPECT_EQ(managed->UnlockRect(0), gpu::kOk);
}

TEST_F(DeviceTest, SettingARenderTargetCoversItWithTheViewport) {
    DevicePtr d = MakeDevice(8, 8);
    // A small viewport set beforehand proves that SetRenderTarget replaces it: it must become the
    // full 4 by 2 of the new target.
    EXPECT_EQ(d->SetViewport(Viewport{1, 1, 2, 2, 0, 1}), gpu::kOk);
    TexturePtr t;
    ASSERT_EQ(d->CreateTexture(4, 2, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, t), kOk);
    ASSERT_EQ(d->SetRenderTarget(0, t->GetSurfaceLevel(0)), kOk);
    Viewport vp;
    EXPECT_EQ(d->GetViewport(vp), gpu::kOk);
    EXPECT_EQ(vp, (Viewport{0, 0, 4, 2, 0, 1}));
    SurfacePtr rt;
    EXPECT_EQ(d->GetRenderTarget(0, rt), gpu::kOk);
    // Compares surface pointers, so the texture has to hand out the same level surface on both
    // calls.
    EXPECT_EQ(rt, t->GetSurfaceLevel(0));

    // Only render-target surfaces can be bound.
    TexturePtr plain = gputest::MakeTexture(*d, 1, 1, {0});
    EXPECT_EQ(d->SetRenderTarget(0, plain->GetSurfaceLevel(0)), kErrInvalidCall);
    EXPECT_EQ(d->SetRenderTarget(0, nullptr), kErrInvalidCall);
    // Here rt is a valid target, so the refusal comes from index 1.
    EXPECT_EQ(d->SetRenderTarget(1, rt), kErrInvalidCall);
}

// Draws that alternate more textures and state sets than the device keeps
// pipelines for, coming back to earlier ones after other states were set:
// each draw has the pixels a fresh device gives it, on one thread and
// recorded for several.
TEST_F(DeviceTest, AlternatingTexturesAndStatesGiveEachDrawItsOwnPixels) {
    // 128 / 8 gives 16 cells per row and 256 in all, enough for the 160 draws below to have one
    // each. Raising the number of draws past 256 would run off the target.
    constexpr int kSize = 128, kCell = 8, kCells = kSize / kCell;
    constexpr uint32_t kBackground = 0xFF406080u;
    std::vector<std::vector<uint32_t>> texels;
    for (uint32_t t = 0; t < 4; ++t) {
        std::vector<uint32_t> px(16);
        // In texture 0 alpha climbs in steps of 0x11 from 0x00 to 0xFF, so the alpha test against
        // 0x60 has texels on both sides: 0x55 fails and 0x66 passes. The other textures shift
        // alpha and colour, and bits above the top byte drop out.
        for (uint32_t i = 0; i < 16; ++i) px[i] = (i * 0x11u + t * 0x1Fu) << 24 | (t * 0x3A7F15u + i * 0x0B0D07u);
        texels.push_back(px);
    }
    // Blending, filtering and the alpha test in six combinations.
    auto applyStates = [](Device& d, int set) {
        // Writes each state it varies even when switching it off, so the result does not depend on
        // the set applied before. Bit 0 of set turns on blending, bit 1 linear filtering, and 4 or
        // 5 the alpha test: set 3 blends with linear filtering, set 5 blends with point filtering
        // and tests alpha.
        EXPECT_EQ(d.SetRenderState(kRsCullMode, kCullNone), kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaBlendEnable, set & 1), kOk);
        EXPECT_EQ(d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha), kOk);
        EXPECT_EQ(d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), kOk);
        const uint32_t filter = (set & 2) ? kTexfLinear : kTexfPoint;
        EXPECT_EQ(d.SetSamplerState(0, kSampMagFilter, filter), kOk);
        EXPECT_EQ(d.SetSamplerState(0, kSampMinFilter, filter), kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaTestEnable, set >= 4 ? 1 : 0), kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaRef, 0x60), kOk);
        EXPECT_EQ(d.SetRenderState(kRsAlphaFunc, kCmpGreater), kOk);
    };
    struct Draw {
        int texture, states, cell;
    };
    std::vector<Draw> draws;
    // Four textures by six state sets in a scrambled order: pipelines are
    // both reused and replaced.
    uint32_t scramble = 12345;
    for (int i = 0; i < 160; ++i) {
        // A fixed seed gives the same order on each run, and unsigned overflow simply wraps. The
        // upper bits are used because the low bits of such a generator repeat quickly. The first
        // step yields 0xD3DC167E, which gives texture 0 and state set 5.
        scramble = scramble * 1103515245u + 12345u;
        draws.push_back({int(scramble >> 16) % 4, int(scramble >> 20) % 6, i});
    }
    auto quadOf = [](int cell) {
        // Cells run row by row: cell 17 is column 1, row 1, with its corner at (8, 8).
        const float x = float(cell % kCells * kCell), y = float(cell / kCells * kCell);
        // Slightly magnified and shifted so filtering shows.
        return gputest::Quad(x, y, x + kCell, y + kCell, 0xFFFFFFFFu, 0.1f, 0.05f, 0.9f, 0.8f);
    };
    // Cuts the 64 pixels of one cell out of a full picture, using the same layout as quadOf; for
    // cell 17 the first index is 8 * 128 + 8 = 1032.
    auto cellOf = [](const std::vector<uint32_t>& px, int cell) {
        std::vector<uint32_t> out;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                out.push_back(px[size_t((cell / kCells * kCell + y) * kSize + cell % kCells * kCell + x)]);
        return out;
    };

    // The fresh devices rasterize as they draw: starting and ending a crew
    // of workers for each of them would cost more than all the draws, and
    // the pixels are those of one thread on any crew (checked below).
    std::vector<std::vector<uint32_t>> expected;
    {
        const kvtest::ScopedEnv oneThread("KELVORIA_RASTER_THREADS", "1");
        for (const Draw& draw : draws) {
            // A new device per draw has no pipeline or state from an earlier draw, which makes its
            // pixels the reference.
            const DevicePtr fresh = MakeDevice(kSize, kSize, Format::X8R8G8B8, false);
            ASSERT_TRUE(fresh);
            // Stops the test if the environment setting did not reach the device.
            ASSERT_EQ(fresh->RasterThreads(), 1);
            ASSERT_EQ(fresh->Clear(0, nullptr, kClearTarget, kBackground, 1.0f, 0), kOk);
            const TexturePtr t = gputest::MakeTexture(*fresh, 4, 4, texels[size_t(draw.texture)]);
            ASSERT_EQ(fresh->SetTexture(0, t), kOk);
            applyStates(*fresh, draw.states);
            ASSERT_EQ(gputest::DrawList(*fresh, quadOf(draw.cell)), kOk);
            expected.push_back(cellOf(gputest::RenderTargetPixels(*fresh), draw.cell));
        }
    }

    for (const int threads : {1, 4}) {
        const DevicePtr d = MakeDevice(kSize, kSize, Format::X8R8G8B8, false);
        ASSERT_TRUE(d);
        d->SetRasterThreads(threads);
        std::vector<TexturePtr> textures;
        for (const std::vector<uint32_t>& px : texels) textures.push_back(gputest::MakeTexture(*d, 4, 4, px));
        ASSERT_EQ(d->Clear(0, nullptr, kClearTarget, kBackground, 1.0f, 0), kOk);
        for (const Draw& draw : draws) {
            // Nothing is reset between draws, so a pipeline kept for another texture or state set
            // would give this cell wrong pixels.
            ASSERT_EQ(d->SetTexture(0, textures[size_t(draw.texture)]), kOk);
            applyStates(*d, draw.states);
            ASSERT_EQ(gputest::DrawList(*d, quadOf(draw.cell)), kOk);
        }
        // One read-back after the last draw is enough, since no draw touches the cell of another.
        const std::vector<uint32_t> px = gputest::RenderTargetPixels(*d);
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ(cellOf(px, draws[i].cell), expected[i])
                << "draw " << i << " (texture " << draws[i].texture << ", states " << draws[i].states << "), "
                << threads << " threads";
    }
}

} // namespace
