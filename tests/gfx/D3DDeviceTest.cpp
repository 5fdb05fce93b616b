// The engine device: creation (colour depth, device attempts, depth format,
// default states), texture formats, the in-place reset pair and the texture
// loader's ".dds" rule.
#include "GfxTestSupport.h"

#include "app/GameState.h"
#include "text/StringResources.h"
#include "gfx/RenderStateBlock.h"
#include "platform/shell/MessageBox.h"
#include "core/OptionTable.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Drives the engine's device and its texture loader against an adapter whose display mode,
// capabilities and refusals the tests choose, then reads back what the device holds. Adapter
// conditions that creation depends on are put in place first, because the choices are made inside
// Create. The reset tests lend a local state block to the shared singleton table and take it back
// before the block goes out of scope. The loader tests write small image files into a temporary
// game folder and tell by the reported file format, the pixels or shared storage which file was
// used.
KV_THREADED_SUITE(D3DDeviceCreate);
KV_THREADED_SUITE(D3DDeviceRelease);
KV_THREADED_SUITE(D3DDeviceReset);
KV_THREADED_SUITE(D3DDeviceTextureFormats);
KV_THREADED_SUITE(LoadTextureTest);

namespace {

using gfxtest::AdapterControls;
using gfxtest::EngineDevice;

// --- creation ---------------------------------------------------------------

TEST(D3DDeviceCreate, SetsEveryDefaultState) {
    // Creation runs inside the helper's constructor, so the outcome has to be asserted before the
    // device reference is taken.
    EngineDevice engine;
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();

    // The kind selects the getter used below. For kinds 1 and 2 the index is the stage or sampler
    // number; for kind 0 it is not read and stands at 0.
    struct Row {
        const char* what;
        int kind; // 0 render, 1 stage, 2 sampler
        uint32_t index, state, value;
    };
    // Stage 1 is expected to be disabled for both colour and alpha, yet its arguments and
    // coordinate index are checked too, so dropping one of those settings fails here even though
    // the stage draws nothing.
    const Row rows[] = {
        {"AMBIENT", 0, 0, gpu::kRsAmbient, 0x00202020},
        {"FILLMODE", 0, 0, gpu::kRsFillMode, gpu::kFillSolid},
        {"SHADEMODE", 0, 0, gpu::kRsShadeMode, gpu::kShadeGouraud},
        {"LIGHTING", 0, 0, gpu::kRsLighting, 0},
        {"NORMALIZENORMALS", 0, 0, gpu::kRsNormalizeNormals, 0},
        {"SPECULARENABLE", 0, 0, gpu::kRsSpecularEnable, 1},
        {"CULLMODE", 0, 0, gpu::kRsCullMode, gpu::kCullCCW},
        {"ZWRITEENABLE", 0, 0, gpu::kRsZWriteEnable, 0},
        {"ZENABLE", 0, 0, gpu::kRsZEnable, 0},
        {"ALPHABLENDENABLE", 0, 0, gpu::kRsAlphaBlendEnable, 0},
        {"FOGENABLE", 0, 0, gpu::kRsFogEnable, 0},
        {"DITHERENABLE", 0, 0, gpu::kRsDitherEnable, 1},
        {"stage 0 COLOROP", 1, 0, gpu::kTssColorOp, gpu::kTopModulate},
        {"stage 0 COLORARG1", 1, 0, gpu::kTssColorArg1, gpu::kTaTexture},
        {"stage 0 COLORARG2", 1, 0, gpu::kTssColorArg2, gpu::kTaDiffuse},
        {"stage 0 ALPHAOP", 1, 0, gpu::kTssAlphaOp, gpu::kTopModulate},
        {"stage 0 ALPHAARG1", 1, 0, gpu::kTssAlphaArg1, gpu::kTaTexture},
        {"stage 0 ALPHAARG2", 1, 0, gpu::kTssAlphaArg2, gpu::kTaDiffuse},
        {"stage 1 COLOROP", 1, 1, gpu::kTssColorOp, gpu::kTopDisable},
        {"stage 1 COLORARG1", 1, 1, gpu::kTssColorArg1, gpu::kTaCurrent},
        {"stage 1 COLORARG2", 1, 1, gpu::kTssColorArg2, gpu::kTaDiffuse},
        {"stage 1 ALPHAOP", 1, 1, gpu::kTssAlphaOp, gpu::kTopDisable},
        {"stage 1 TEXCOORDINDEX", 1, 1, gpu::kTssTexCoordIndex, 1},
        {"sampler 0 MAGFILTER", 2, 0, gpu::kSampMagFilter, gpu::kTexfLinear},
        {"sampler 0 MINFILTER", 2, 0, gpu::kSampMinFilter, gpu::kTexfLinear},
        {"sampler 0 ADDRESSU", 2, 0, gpu::kSampAddressU, gpu::kTaddressClamp},
        {"sampler 0 ADDRESSV", 2, 0, gpu::kSampAddressV, gpu::kTaddressClamp},
        {"ALPHAREF", 0, 0, gpu::kRsAlphaRef, 0},
        {"ALPHAFUNC", 0, 0, gpu::kRsAlphaFunc, gpu::kCmpGreater},
        // Not set: alpha testing keeps its initial "off".
        {"ALPHATESTENABLE", 0, 0, gpu::kRsAlphaTestEnable, 0},
    };
    for (const Row& row : rows) {
        // Seeded afresh for each row with a value that no row expects. A getter that reported
        // success without writing would otherwise pass in the many rows that expect 0.
        uint32_t value = 0xDEADBEEF;
        if (row.kind == 0)
            EXPECT_EQ(d.GetRenderState(row.state, value), gpu::kOk);
        else if (row.kind == 1)
            EXPECT_EQ(d.GetTextureStageState(row.index, row.state, value), gpu::kOk);
        else
            EXPECT_EQ(d.GetSamplerState(row.index, row.state, value), gpu::kOk);
        EXPECT_EQ(value, row.value) << row.what;
    }
}

TEST(D3DDeviceCreate, TakesSurfacesAndPresentParameters) {
    AdapterControls controls;
    // The mode goes in before the engine device is made, so that creation runs against it. Its
    // size, 1280 by 800, differs from the 200 by 100 asked for, which lets the checks below show
    // that the back buffer follows the requested size and not the display.
    controls.adapter().SetDisplayMode({1280, 800, 60, gpu::Format::X8R8G8B8});
    EngineDevice engine(200, 100);
    ASSERT_EQ(engine.created(), 1);
    CD3DDevice& d3d = engine.d3d();
    const gpu::PresentParameters& pp = d3d.presentParams;
    // These fields are read after creation, so they are the parameters as the device object keeps
    // them, not a separate copy made by the test.
    EXPECT_TRUE(pp.windowed);
    EXPECT_EQ(pp.backBufferFormat, gpu::Format::X8R8G8B8);
    EXPECT_EQ(pp.backBufferCount, 1u);
    EXPECT_TRUE(pp.enableAutoDepthStencil);
    EXPECT_TRUE(pp.lockableBackBuffer);
    EXPECT_EQ(pp.presentationInterval, 0x80000000u);
    // Both surfaces are asserted, not merely expected, because the size checks that follow go
    // through the pointer.
    ASSERT_TRUE(d3d.GetBackBuffer());
    ASSERT_TRUE(d3d.GetDepthSurface());
    EXPECT_EQ(d3d.GetBackBuffer()->Width(), 200);
    EXPECT_EQ(d3d.GetBackBuffer()->Height(), 100);
    EXPECT_NE(d3d.GetSprite(), nullptr);
    ASSERT_NE(d3d.GetDiagnosticFont(), nullptr);
    EXPECT_EQ(d3d.GetDiagnosticFont()->height, 24);
    EXPECT_EQ(d3d.GetDiagnosticFont()->weight, 900);
    // The size comes back through the two references. Starting them at 0 makes a call that writes
    // nothing fail against 200 and 100.
    int w = 0, h = 0;
    d3d.GetClientSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    // Fresh formats until they are chosen.
    EXPECT_EQ(d3d.GetTextureFormat(), gpu::Format::A8R8G8B8);
    EXPECT_EQ(d3d.GetAlphaTextureFormat(), gpu::Format::A8R8G8B8);
}

TEST(D3DDeviceCreate, RefusesAn8BitDisplayWithTheTitleInBothTexts) {
    AdapterControls controls;
    // The depth of 8 bits has to be in force before Create, which refuses on it. The next test
    // gives the other side of the limit: 16 bits passes without a message box.
    shell::SetHeadlessDesktop(1024, 768, 8);
    // The box counter runs on through the process, so the test compares against its value here and
    // not against 0.
    const int boxesBefore = shell::MessageBoxCount();
    CD3DDevice d3d;
    EXPECT_EQ(d3d.Create(nullptr, nullptr, 1024, 768, 1), 0);
    EXPECT_EQ(d3d.GetDevice(), nullptr);
    // The depth is kept in the object even though creation was refused.
    EXPECT_EQ(d3d.colourDepth, 8);
    ASSERT_EQ(shell::MessageBoxCount(), boxesBefore + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    const std::string title = GetAppTitle();
    // With an empty title the two comparisons below would still hold for texts that leave the
    // title out, so an empty one ends the test here.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(box.request.caption, title + "起動エラー");
    EXPECT_EQ(
        box.request.text, "現在の表示モードでは " + title + "は起動できません。\nハイカラー以上で起動してください。");
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxOk | shell::kMessageBoxIconExclamation));
}

TEST(D3DDeviceCreate, SixteenBitsIsEnough) {
    AdapterControls controls;
    shell::SetHeadlessDesktop(1024, 768, 16);
    // Success alone would not show that the user was left undisturbed, so the count of message
    // boxes must also stay where it was.
    const int boxesBefore = shell::MessageBoxCount();
    CD3DDevice d3d;
    EXPECT_EQ(d3d.Create(nullptr, nullptr, 1024, 768, 1), 1);
    EXPECT_EQ(shell::MessageBoxCount(), boxesBefore);
}

TEST(D3DDeviceCreate, TriesHardwareThenSoftwareThenReference) {
    // The three flag sets share bit 0x04 and differ in one further bit: 0x40 for hardware, 0x80
    // for mixed and 0x20 for software processing.
    constexpr uint32_t kHw = 0x44, kMixed = 0x84, kSw = 0x24;
    // A case lists the pairs of device type and flags that the adapter must refuse; a pair that is
    // not listed can succeed. The expected flags are compared only when the result is 1.
    struct Case {
        const char* what;
        uint32_t vertexShader;
        int hardware;
        std::vector<std::pair<gpu::DeviceType, uint32_t>> failing;
        int result;
        uint32_t flags; // of the device made
    };
    // The unlisted pairs carry as much meaning as the listed ones. In "everything fails" the
    // shader version is 1.1 and the mixed pair is not refused, so a result of 0 shows that mixed
    // processing was not tried after hardware failed. In the first "no hardware" row the hal pairs
    // are not refused either, so 0 shows that the hal device was passed over altogether.
    const Case cases[] = {
        {"vertex shader 1.1: hardware processing", 0x0101, 1, {}, 1, kHw},
        {"vertex shader 2.0: hardware processing", 0x0200, 1, {}, 1, kHw},
        {"no vertex shader 1.1: mixed processing", 0x0100, 1, {}, 1, kMixed},
        {"mixed fails: software processing", 0x0000, 1, {{gpu::DeviceType::Hal, kMixed}}, 1, kSw},
        {"hal fails: the reference device", 0x0000, 1, {{gpu::DeviceType::Hal, kMixed}, {gpu::DeviceType::Hal, kSw}}, 1,
            kSw},
        {"everything fails", 0x0101, 1,
            {{gpu::DeviceType::Hal, kHw}, {gpu::DeviceType::Hal, kSw}, {gpu::DeviceType::Ref, kSw}}, 0, 0},
        {"no hardware: the reference device only", 0x0101, 0, {{gpu::DeviceType::Ref, kSw}}, 0, 0},
        {"no hardware, reference works", 0x0101, 0, {{gpu::DeviceType::Hal, kSw}}, 1, kSw},
    };
    for (const Case& c : cases) {
        // Settings must not carry over between cases: the last row needs the reference device to
        // work, and the row before it made exactly that pair fail.
        AdapterControls controls;
        gpu::Caps caps;
        caps.vertexShaderVersion = c.vertexShader;
        // The shader version is set for the hal type. It decides the first attempt: 0x0101 and
        // 0x0200 lead to hardware processing, while 0x0100 and 0 lead to mixed.
        controls.adapter().SetCaps(gpu::DeviceType::Hal, caps);
        // Refusals have to be registered before Create, which makes its attempts one after the
        // other within a single call.
        for (const auto& [type, flags] : c.failing) controls.adapter().SetCreateFails(type, flags, true);
        CD3DDevice d3d;
        EXPECT_EQ(d3d.Create(nullptr, nullptr, 640, 480, c.hardware), c.result) << c.what;
        if (c.result) {
            ASSERT_NE(d3d.GetDevice(), nullptr) << c.what;
            // In two rows the flags are software processing after a hal refusal of that same pair.
            // There the flags, together with the refusal, show that the reference device was the
            // one made.
            EXPECT_EQ(d3d.GetDevice()->GetCreateFlags(), c.flags) << c.what;
        } else {
            // A failed creation must leave no device behind, since callers can tell by the
            // pointer.
            EXPECT_EQ(d3d.GetDevice(), nullptr) << c.what;
        }
    }
}

TEST(D3DDeviceCreate, ChoosesTheFirstAcceptedDepthFormat) {
    using F = gpu::Format;
    struct Case {
        std::vector<F> refused;
        F chosen;
    };
    // Each row refuses one more format than the row before, always the one just chosen, so the
    // rows together fix the whole order: D16, D32, D24X4S4, D24S8, D24X8, D15S1.
    const Case cases[] = {
        {{}, F::D16},
        {{F::D16}, F::D32},
        {{F::D16, F::D32}, F::D24X4S4},
        {{F::D16, F::D32, F::D24X4S4}, F::D24S8},
        {{F::D16, F::D32, F::D24X4S4, F::D24S8}, F::D24X8},
        {{F::D16, F::D32, F::D24X4S4, F::D24S8, F::D24X8}, F::D15S1},
        // None accepted: D16 all the same.
        {{F::D16, F::D32, F::D24X4S4, F::D24S8, F::D24X8, F::D15S1}, F::D16},
    };
    for (const Case& c : cases) {
        AdapterControls controls;
        for (F f : c.refused) controls.adapter().SetFormatRefused(f, true);
        CD3DDevice d3d;
        // The choice is asked for on an object that has not been created yet, so it must not
        // depend on an existing device; it is handed the format of the back buffer.
        EXPECT_EQ(d3d.ChooseDepthFormat(F::X8R8G8B8), c.chosen) << c.refused.size() << " refused";
        // With all six refused the choice falls back to D16, which the adapter refuses as well, so
        // creation is left out for that row and the choice alone is checked.
        if (c.refused.size() < 6) {
            ASSERT_EQ(d3d.Create(nullptr, nullptr, 64, 64, 1), 1);
            // Creation must come to the same answer by itself. It is checked in the parameters and
            // again in the surface, because one could be right without the other.
            EXPECT_EQ(d3d.presentParams.autoDepthStencilFormat, c.chosen);
            EXPECT_EQ(d3d.GetDepthSurface()->GetFormat(), c.chosen);
        }
    }
}

// --- texture formats --------------------------------------------------------

TEST(D3DDeviceTextureFormats, FollowDisplayMemoryOptionAndAdapter) {
    using F = gpu::Format;
    // The memory size is text, as the system information holds it, and its leading number is what
    // counts. The alpha format is expected to serve also as the fallback for the other texture
    // format.
    struct Case {
        const char* displayMemory;
        int lowMemoryOption;
        std::vector<F> refused;
        F alpha, texture;
    };
    // Below 128, or with the option on, alpha takes the first accepted of A4R4G4B4 and A1R5G5B5,
    // and A8R8G8B8 if both are refused. From 128 with the option off it is A8R8G8B8 at once. The
    // other format is DXT5 where accepted and otherwise equals alpha. So "128" with option 1 and
    // DXT5 refused gives A4R4G4B4 twice, while "128 MB" with option 0 gives A8R8G8B8 twice.
    const Case cases[] = {
        {"64 MB", 0, {}, F::A4R4G4B4, F::DXT5},
        {"64 MB", 0, {F::DXT5}, F::A4R4G4B4, F::A4R4G4B4},
        {"64 MB", 0, {F::A4R4G4B4}, F::A1R5G5B5, F::DXT5},
        {"64 MB", 0, {F::A4R4G4B4, F::A1R5G5B5}, F::A8R8G8B8, F::DXT5},
        {"64 MB", 0, {F::A4R4G4B4, F::A1R5G5B5, F::DXT5}, F::A8R8G8B8, F::A8R8G8B8},
        {"127 MB", 0, {}, F::A4R4G4B4, F::DXT5},
        {"128 MB", 0, {}, F::A8R8G8B8, F::DXT5},
        {"128 MB", 0, {F::DXT5}, F::A8R8G8B8, F::A8R8G8B8},
        {"256 MB", 0, {}, F::A8R8G8B8, F::DXT5},
        {"256 MB", 1, {}, F::A4R4G4B4, F::DXT5},
        {"256 MB", 1, {F::A4R4G4B4}, F::A1R5G5B5, F::DXT5},
        {"256 MB", 1, {F::A4R4G4B4, F::A1R5G5B5, F::DXT5}, F::A8R8G8B8, F::A8R8G8B8},
        {"128", 1, {F::DXT5}, F::A4R4G4B4, F::A4R4G4B4},
        // The leading whole number only; no digit reads as 0.
        {"1024MB", 0, {}, F::A8R8G8B8, F::DXT5},
        {"n/a", 0, {}, F::A4R4G4B4, F::DXT5},
        {"", 0, {}, F::A4R4G4B4, F::DXT5},
    };
    for (const Case& c : cases) {
        EngineDevice engine(64, 64);
        ASSERT_EQ(engine.created(), 1);
        gpu::Adapter& adapter = gpu::Adapter::Get();
        // Refused after the device was made, so creation is not disturbed and just the format
        // choice sees it. The refusals must not outlive the case: the second row refuses DXT5 and
        // the third expects it again.
        for (F f : c.refused) adapter.SetFormatRefused(f, true);
        // The choice below takes no arguments, so the memory text and the option reach it through
        // shared state: this game state object and the option table.
        CGameState state;
        state.systemInfo.displayMemory = c.displayMemory;
        // The option table is shared by the process. It is reset here so that the case starts from
        // known options, and again at the end so that the low memory setting does not leak into
        // later tests.
        ResetOptionTable();
        Option(OptionId::LowVideoMemory).value = c.lowMemoryOption;
        engine.d3d().ChooseTextureFormats();
        EXPECT_EQ(engine.d3d().GetAlphaTextureFormat(), c.alpha)
            << c.displayMemory << " option " << c.lowMemoryOption << " refused " << c.refused.size();
        EXPECT_EQ(engine.d3d().GetTextureFormat(), c.texture)
            << c.displayMemory << " option " << c.lowMemoryOption << " refused " << c.refused.size();
        ResetOptionTable();
    }
}

TEST(D3DDeviceTextureFormats, LeadingWholeNumber) {
    // Reading starts at the very first character: " 256" gives 0 because a blank is not skipped.
    // Leading zeros are plain decimal, so "0128MB" is 128, and a number too large for an int stops
    // at 2147483647 instead of wrapping.
    const std::pair<const char*, int> cases[] = {
        {"256 MB", 256},
        {"64", 64},
        {"0128MB", 128},
        {"", 0},
        {"MB 256", 0},
        {" 256", 0},
        {"99999999999999999999", 2147483647},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingWholeNumber(text), value) << text;
}

// --- the in-place reset pair -------------------------------------------------

TEST(D3DDeviceReset, KeepsTheStatesAcrossAReset) {
    EngineDevice engine(160, 120);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    CRenderStateBlock block;
    // The reset path finds the state block through the singleton table, so the pointer must be set
    // before the reset. It refers to a local object and must be cleared again before the test
    // ends.
    SingletonTable.renderStateBlock = &block;

    // These values differ from what creation sets: alpha blending is off by default, stage 0
    // modulates and sampler 0 filters linearly. A reset that just applied the defaults again would
    // therefore fail the comparisons below.
    EXPECT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
    EXPECT_EQ(d.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne), gpu::kOk);
    EXPECT_EQ(d.SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne), gpu::kOk);
    EXPECT_EQ(d.SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopSelectArg1), gpu::kOk);
    // Stage 2 and sampler 5 lie beyond the stages and the sampler covered by the creation
    // defaults, so the snapshot has to reach further than those.
    EXPECT_EQ(d.SetTextureStageState(2, gpu::kTssAlphaArg1, gpu::kTaTFactor), gpu::kOk);
    EXPECT_EQ(d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfPoint), gpu::kOk);
    EXPECT_EQ(d.SetSamplerState(5, gpu::kSampAddressU, gpu::kTaddressMirror), gpu::kOk);
    // Each matrix gets its own mark in a different element, so a view and a projection restored in
    // each other's place would not compare equal.
    gpu::Matrix view, projection, world;
    view.m[3][0] = 5.0f;
    projection.m[2][3] = 1.0f;
    world.m[3][2] = -7.0f;
    EXPECT_EQ(d.SetTransform(gpu::kTsView, view), gpu::kOk);
    EXPECT_EQ(d.SetTransform(gpu::kTsProjection, projection), gpu::kOk);
    // The world transform is changed as well, so that finding the identity after the reset shows
    // it was lost and not simply never set.
    EXPECT_EQ(d.SetTransform(gpu::kTsWorld, world), gpu::kOk);
    // The rectangle fits inside the 160 by 120 target (10 + 100 and 20 + 80) but does not fill it,
    // so a viewport left at full size by the reset would be noticed.
    const gpu::Viewport viewport{10, 20, 100, 80, 0.0f, 1.0f};
    EXPECT_EQ(d.SetViewport(viewport), gpu::kOk);
    gpu::Light light;
    light.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.direction = {0.0f, -1.0f, 0.0f};
    EXPECT_EQ(d.SetLight(0, light), gpu::kOk);
    EXPECT_EQ(d.LightEnable(0, true), gpu::kOk);
    EXPECT_EQ(d.SetFVF(kScreenVertexFvf), gpu::kOk);

    // The condition has to be the resettable one; in the healthy or lost condition the call that
    // follows does no reset.
    d.SetCondition(gpu::DeviceCondition::NeedsReset);
    engine.d3d().ResetIfNeeded();
    SingletonTable.renderStateBlock = nullptr;

    // Exactly one reset is expected: none would make the state checks below pass without having
    // tested anything.
    EXPECT_EQ(d.ResetCount(), 1);
    EXPECT_EQ(d.TestCooperativeLevel(), gpu::kOk);
    // The same variable receives each value in turn, and each read checks its return code too,
    // because a failed read could leave the previous value in place.
    uint32_t v = 0;
    EXPECT_EQ(d.GetRenderState(gpu::kRsAlphaBlendEnable, v), gpu::kOk);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(d.GetRenderState(gpu::kRsSrcBlend, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kBlendOne));
    EXPECT_EQ(d.GetTextureStageState(0, gpu::kTssColorOp, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTopSelectArg1));
    EXPECT_EQ(d.GetTextureStageState(2, gpu::kTssAlphaArg1, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTaTFactor));
    EXPECT_EQ(d.GetSamplerState(0, gpu::kSampMagFilter, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTexfPoint));
    EXPECT_EQ(d.GetSamplerState(5, gpu::kSampAddressU, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTaddressMirror));
    gpu::Matrix m;
    EXPECT_EQ(d.GetTransform(gpu::kTsView, m), gpu::kOk);
    EXPECT_EQ(m, view);
    EXPECT_EQ(d.GetTransform(gpu::kTsProjection, m), gpu::kOk);
    EXPECT_EQ(m, projection);
    // The world transform is not part of the snapshot.
    EXPECT_EQ(d.GetTransform(gpu::kTsWorld, m), gpu::kOk);
    // Drawing code that relies on a world transform has to set it again after a reset.
    EXPECT_EQ(m, gpu::Matrix::Identity());
    gpu::Viewport vp;
    EXPECT_EQ(d.GetViewport(vp), gpu::kOk);
    EXPECT_EQ(vp, viewport);
    int32_t enabled = 0;
    EXPECT_EQ(d.GetLightEnable(0, enabled), gpu::kOk);
    // The flag comes back as an integer and any value other than 0 counts as enabled.
    EXPECT_NE(enabled, 0);
    gpu::Light got;
    EXPECT_EQ(d.GetLight(0, got), gpu::kOk);
    EXPECT_EQ(got, light);
    EXPECT_EQ(d.GetFVF(v), gpu::kOk);
    EXPECT_EQ(v, kScreenVertexFvf);

    // The surfaces are those of the reset device.
    gpu::SurfacePtr target, depth;
    // Comparing with the surfaces that the device reports now catches an engine object that still
    // holds those from before the reset.
    EXPECT_EQ(d.GetRenderTarget(0, target), gpu::kOk);
    EXPECT_EQ(d.GetDepthStencilSurface(depth), gpu::kOk);
    EXPECT_EQ(engine.d3d().GetBackBuffer(), target);
    EXPECT_EQ(engine.d3d().GetDepthSurface(), depth);
}

TEST(D3DDeviceReset, ActsOnlyOnTheMatchingCondition) {
    // A surface counts as kept when the engine object holds one afterwards. In the row that
    // resets, it is the surface taken from the reset device, not necessarily the earlier object.
    struct Case {
        const char* what;
        gpu::DeviceCondition condition;
        int active;
        int resets;
        bool surfacesKept;
        bool spriteKept;
    };
    // Activation can lead to a reset and deactivation to a release, and the condition decides
    // whether either happens. Activation resets just in the resettable condition; deactivation
    // releases in both unhealthy conditions and leaves a healthy device alone.
    const Case cases[] = {
        {"healthy, activated: no reset", gpu::DeviceCondition::Ok, 1, 0, true, true},
        {"healthy, deactivated: nothing released", gpu::DeviceCondition::Ok, 0, 0, true, true},
        {"lost, activated: not resettable yet", gpu::DeviceCondition::Lost, 1, 0, true, true},
        {"lost, deactivated: surfaces and sprite released", gpu::DeviceCondition::Lost, 0, 0, false, false},
        {"needs reset, deactivated: released", gpu::DeviceCondition::NeedsReset, 0, 0, false, false},
        {"needs reset, activated: reset, sprite stays", gpu::DeviceCondition::NeedsReset, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        EngineDevice engine(64, 64);
        ASSERT_EQ(engine.created(), 1);
        CRenderStateBlock block;
        // The block is supplied in every case, including those that should not reset, so that a
        // wrong reset shows up in the count below.
        SingletonTable.renderStateBlock = &block;
        engine.device().SetCondition(c.condition);
        engine.d3d().OnActivate(c.active);
        SingletonTable.renderStateBlock = nullptr;
        EXPECT_EQ(engine.device().ResetCount(), c.resets) << c.what;
        EXPECT_EQ(bool(engine.d3d().GetBackBuffer()), c.surfacesKept) << c.what;
        EXPECT_EQ(bool(engine.d3d().GetDepthSurface()), c.surfacesKept) << c.what;
        // The sprite is checked apart from the surfaces because the two part ways in the next
        // test, where a reset brings back the surfaces alone.
        EXPECT_EQ(engine.d3d().GetSprite() != nullptr, c.spriteKept) << c.what;
    }
}

TEST(D3DDeviceReset, TheResetAfterALossTakesTheSurfacesButNotTheSprite) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    CRenderStateBlock block;
    SingletonTable.renderStateBlock = &block;
    // The order follows a real loss: the device is lost, the surfaces and the sprite are let go,
    // the device becomes resettable, and only then is it reset. Going straight to the resettable
    // condition would skip the release and leave the sprite in place, as in the last row of the
    // table above.
    engine.device().SetCondition(gpu::DeviceCondition::Lost);
    engine.d3d().ReleaseSurfacesIfLost();
    engine.device().SetCondition(gpu::DeviceCondition::NeedsReset);
    engine.d3d().ResetIfNeeded();
    SingletonTable.renderStateBlock = nullptr;
    EXPECT_TRUE(engine.d3d().GetBackBuffer());
    EXPECT_TRUE(engine.d3d().GetDepthSurface());
    // The reset does not make a new sprite, so code that runs after this sequence has to expect a
    // null pointer here.
    EXPECT_EQ(engine.d3d().GetSprite(), nullptr);
}

TEST(D3DDeviceRelease, DropsEverything) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    // Release is called by hand while the helper still owns the object, so whatever clean-up
    // follows at the end of the scope meets an already released device.
    engine.d3d().Release();
    EXPECT_EQ(engine.d3d().GetDevice(), nullptr);
    EXPECT_FALSE(engine.d3d().GetBackBuffer());
    EXPECT_FALSE(engine.d3d().GetDepthSurface());
    EXPECT_EQ(engine.d3d().GetSprite(), nullptr);
    EXPECT_EQ(engine.d3d().GetDiagnosticFont(), nullptr);
    engine.d3d().Release(); // twice is harmless
}

// --- LoadTexture -------------------------------------------------------------

class LoadTextureTest : public ::testing::Test {
protected:
    // Writes a 4 by 4 image of one colour, which is exactly one DXT5 block, with a single level.
    // The function returns void because gtest's ASSERT macros need that; a failure leaves this
    // helper and not the test that called it.
    void WriteDds(const std::string& path) {
        std::vector<uint32_t> pixels(16, 0xFF336699u);
        gpux::CompressedImage image;
        image.format = gpu::Format::DXT5;
        image.width = 4;
        image.height = 4;
        image.levels.push_back(gpux::CompressDxt5(pixels.data(), 4, 4));
        ASSERT_TRUE(kvtest::WriteFile(path, gpux::EncodeDds(image)));
    }

    // gtest builds the fixture anew for each test, so every loader test has its own device and its
    // own empty game folder. Members are destroyed in reverse order, the folder before the device.
    EngineDevice engine_{64, 64};
    gfxtest::GameFolder folder_;
};

TEST_F(LoadTextureTest, PrefersAPreparedDdsOnlyForCompressedRequests) {
    // The files are written with forward slashes, while the requests below use backslashes as the
    // game's own paths do, so the loader has to translate them.
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/land/with.tga"), 8, 8, 0xFF102030u));
    WriteDds(folder_.Path("Graphics/land/with.dds"));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/land/without.tga"), 8, 8, 0xFF102030u));

    struct Case {
        const char* path;
        gpu::Format format;
        gpux::ImageFileFormat loaded;
    };
    // Both compressed formats look for the ".dds" file, although the one on disk holds DXT5 data.
    // Without such a file the named one is loaded. The last two rows ask for uncompressed formats
    // and must ignore the ".dds" that lies beside the image.
    const Case cases[] = {
        {"Graphics\\land\\with.tga", gpu::Format::DXT5, gpux::ImageFileFormat::Dds},
        {"Graphics\\land\\with.tga", gpu::Format::DXT3, gpux::ImageFileFormat::Dds},
        {"Graphics\\land\\without.tga", gpu::Format::DXT5, gpux::ImageFileFormat::Tga},
        {"Graphics\\land\\with.tga", gpu::Format::A8R8G8B8, gpux::ImageFileFormat::Tga},
        {"Graphics\\land\\with.tga", gpu::Format::A4R4G4B4, gpux::ImageFileFormat::Tga},
    };
    for (const Case& c : cases) {
        gpu::TexturePtr texture;
        gpux::ImageInfo info;
        // The image information is what tells the two files apart: it reports the format of the
        // file that was really read, whatever format the texture has.
        const gpu::Result r = LoadTexture(c.path, c.format, texture, &info, nullptr);
        ASSERT_TRUE(gpu::Succeeded(r)) << c.path;
        ASSERT_TRUE(texture) << c.path;
        EXPECT_EQ(info.fileFormat, c.loaded) << c.path << " format " << uint32_t(c.format);
    }
}

TEST_F(LoadTextureTest, LoadsAFullMipChainInTheManagedPool) {
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/a.tga"), 6, 16, 0xFF102030u));
    gpu::TexturePtr texture;
    // The path differs from the file on disk in letter case and in separator, and must still find
    // it.
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("graphics\\A.TGA", gpu::Format::A8R8G8B8, texture, nullptr, nullptr)));
    ASSERT_TRUE(texture);
    gpu::SurfaceDesc desc;
    ASSERT_TRUE(gpu::Succeeded(texture->GetLevelDesc(0, desc)));
    EXPECT_EQ(desc.width, 8); // rounded up to a power of two
    EXPECT_EQ(desc.height, 16);
    EXPECT_EQ(desc.pool, gpu::Pool::Managed);
    EXPECT_EQ(desc.format, gpu::Format::A8R8G8B8);
    // Each level halves both sides and holds a side at 1 once it gets there: 8x16, 4x8, 2x4, 1x2,
    // 1x1.
    EXPECT_EQ(texture->GetLevelCount(), 5); // 8x16 down to 1x1
}

// A file loaded twice in one format is one storage shared by two textures
// until one is locked for writing; both keep identical pixels. Another
// format, or a file changed on disk, is a load of its own.
TEST_F(LoadTextureTest, LoadsOfOneFileShareStorageUntilWritten) {
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/shared.tga"), 8, 8, 0xFF102030u));
    gpu::TexturePtr first, second, other;
    gpux::ImageInfo info1, info2;
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("Graphics\\shared.tga", gpu::Format::A4R4G4B4, first, &info1, nullptr)));
    // The second request spells the path differently, so sharing has to go by the file found and
    // not by the text of the path.
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("graphics\\SHARED.TGA", gpu::Format::A4R4G4B4, second, &info2, nullptr)));
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("Graphics\\shared.tga", gpu::Format::A8R8G8B8, other, nullptr, nullptr)));
    // Sharing concerns the storage alone: each load still hands out a texture object of its own.
    ASSERT_NE(first, second);
    // A load served from shared storage must fill in the image information just as the first one
    // did.
    EXPECT_EQ(info2.width, info1.width);
    EXPECT_EQ(info2.fileFormat, info1.fileFormat);
    ASSERT_EQ(second->GetLevelCount(), first->GetLevelCount());
    for (int32_t level = 0; level < first->GetLevelCount(); ++level)
        EXPECT_TRUE(second->GetSurfaceLevel(level)->SharesStorageWith(*first->GetSurfaceLevel(level)));
    EXPECT_FALSE(other->GetSurfaceLevel(0)->SharesStorageWith(*first->GetSurfaceLevel(0)));

    gpu::LockedRect lr;
    // Flags of 0 ask for a writable lock, and that alone ends the sharing, even though nothing is
    // written before the unlock. A null rectangle means the whole level.
    ASSERT_TRUE(gpu::Succeeded(second->LockRect(0, lr, nullptr, 0)));
    ASSERT_TRUE(gpu::Succeeded(second->UnlockRect(0)));
    EXPECT_FALSE(second->GetSurfaceLevel(0)->SharesStorageWith(*first->GetSurfaceLevel(0)));
    EXPECT_EQ(second->GetSurfaceLevel(0)->DecodePixels(), first->GetSurfaceLevel(0)->DecodePixels());
    // A4R4G4B4 keeps four bits a channel, so 0x10, 0x20 and 0x30 become 1, 2 and 3 and decode as
    // 0x11, 0x22 and 0x33.
    EXPECT_EQ(first->GetSurfaceLevel(0)->DecodePixels()[0], 0xFF112233u);

    // The written texture no longer stands for the file; the first still does.
    gpu::TexturePtr third;
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("Graphics\\shared.tga", gpu::Format::A4R4G4B4, third, nullptr, nullptr)));
    EXPECT_TRUE(third->GetSurfaceLevel(0)->SharesStorageWith(*first->GetSurfaceLevel(0)));

    // A file rewritten with other pixels is read again.
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("Graphics/shared.tga"), 16, 8, 0xFF405060u));
    gpu::TexturePtr fresh;
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("Graphics\\shared.tga", gpu::Format::A4R4G4B4, fresh, nullptr, nullptr)));
    EXPECT_FALSE(fresh->GetSurfaceLevel(0)->SharesStorageWith(*first->GetSurfaceLevel(0)));
    EXPECT_EQ(fresh->Width(), 16);
}

TEST_F(LoadTextureTest, FailuresComeBackAsResults) {
    gpu::TexturePtr texture;
    EXPECT_TRUE(gpu::Failed(LoadTexture("Graphics\\missing.tga", gpu::Format::DXT5, texture, nullptr, nullptr)));
    EXPECT_FALSE(texture);
    EXPECT_TRUE(gpu::Failed(LoadTexture("..\\outside.tga", gpu::Format::A8R8G8B8, texture, nullptr, nullptr)));
    // This file exists and can be read, so the failure has to come from decoding its content and
    // not from looking it up.
    ASSERT_TRUE(kvtest::WriteFile(folder_.Path("bad.tga"), std::string_view("not an image")));
    EXPECT_TRUE(gpu::Failed(LoadTexture("bad.tga", gpu::Format::A8R8G8B8, texture, nullptr, nullptr)));
    EXPECT_FALSE(texture);
}

TEST_F(LoadTextureTest, GivesTheColourTableOfAColourMappedFile) {
    std::vector<uint32_t> palette(256, 0xFF000000u);
    // One entry stands out from the black ones, so the check sees the position of an entry and not
    // merely the size of the table.
    palette[1] = 0xFFFF8000u;
    const uint8_t indices[4] = {1, 1, 0, 1};
    ASSERT_TRUE(kvtest::WriteFile(folder_.Path("mapped.tga"), gpux::EncodeTga8(indices, palette.data(), 2, 2)));
    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path("plain.tga"), 2, 2, 0xFF000000u));

    gpu::TexturePtr texture;
    // The list starts with three values, so a size of 256 shows that the loader replaces the
    // content and does not append to it.
    std::vector<uint32_t> got = {1, 2, 3};
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("mapped.tga", gpu::Format::A8R8G8B8, texture, nullptr, &got)));
    ASSERT_EQ(got.size(), 256u);
    EXPECT_EQ(got[1], 0xFFFF8000u);
    // The list still holds 256 entries from the load before. A file without a colour table must
    // empty it, or the caller would take the old table for this file's own.
    ASSERT_TRUE(gpu::Succeeded(LoadTexture("plain.tga", gpu::Format::A8R8G8B8, texture, nullptr, &got)));
    EXPECT_TRUE(got.empty());
}

TEST(LoadTextureDdsPath, ReplacesTheExtensionOfTheFileName) {
    // The extension is what follows the last dot of the file name itself. In "dir.v2\file" the dot
    // belongs to the folder, so ".dds" is appended, and in "a.b.tga" just the last part is
    // replaced. Both kinds of separator occur.
    const std::pair<const char*, const char*> cases[] = {
        {"Graphics\\nowload\\load01a.tga", "Graphics\\nowload\\load01a.dds"},
        {"Graphics/land/ln.TGA", "Graphics/land/ln.dds"},
        {"dir.v2\\file", "dir.v2\\file.dds"},
        {"a.b.tga", "a.b.dds"},
        {"plain", "plain.dds"},
    };
    for (const auto& [path, dds] : cases) EXPECT_EQ(DdsSiblingPath(path), dds) << path;
}

TEST(LoadTextureWithoutDevice, FailsQuietly) {
    // This test stands outside the fixture because it needs the device to be absent. The assertion
    // also catches an earlier test that left its device in the singleton table.
    ASSERT_EQ(SingletonTable.d3dDevice, nullptr);
    gpu::TexturePtr texture;
    EXPECT_TRUE(gpu::Failed(LoadTexture("a.tga", gpu::Format::A8R8G8B8, texture, nullptr, nullptr)));
}

} // namespace

// The palette re-read refuses what is not a readable image file and then
// leaves the caller's palette as it was.
TEST(ReadImageFilePalette, RefusesWhatIsNotAnImageFileAndKeepsThePalette) {
    kvtest::TempFolder tmp("palette");
    // All five names end in ".tga", so a refusal has to come from what is found on disk and not
    // from the extension. The first one is never created.
    const std::string missing = tmp.File("missing.tga");
    const std::string folder = tmp.File("folder.tga");
    const std::string pipe = tmp.File("pipe.tga");
    const std::string text = tmp.File("text.tga");
    const std::string empty = tmp.File("empty.tga");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(kvtest::WriteFile(text, std::string_view("not an image")));
    ASSERT_TRUE(kvtest::WriteFile(empty, std::string_view("")));
    // A pipe is opened without waiting for a writer, so that refusing it
    // cannot hang: a writer end is held open here.
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    for (const std::string& path : {missing, folder, pipe, text, empty}) {
        // Two marker values are set again for each path, so that a palette cleared or partly
        // filled before the refusal would show.
        std::vector<uint32_t> palette = {7, 8};
        EXPECT_FALSE(ReadImageFilePalette(path, palette)) << path;
        EXPECT_EQ(palette, (std::vector<uint32_t>{7, 8})) << path;
    }
    ::close(writer);

    // The readable counterpart: a reader that refused everything would pass the loop above but
    // fail here.
    std::vector<uint32_t> colours(256, 0xFF000000u);
    colours[3] = 0xFF00FF00u;
    const uint8_t indices[4] = {3, 0, 0, 3};
    const std::string mapped = tmp.File("mapped.tga");
    ASSERT_TRUE(kvtest::WriteFile(mapped, gpux::EncodeTga8(indices, colours.data(), 2, 2)));
    std::vector<uint32_t> palette = {7, 8};
    ASSERT_TRUE(ReadImageFilePalette(mapped, palette));
    // The two marker values are gone: a successful read replaces the palette, giving 256 entries
    // and not 258.
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[3], 0xFF00FF00u);
}
