// Blending by the destination's alpha, as the ambient objects' stars draw
// (source alpha, destination alpha), over targets with and without an alpha
// channel; and textures, render targets and depth surfaces made on another
// thread than the one that draws, as the loading thread makes the fireworks'
// and the ambient objects' pictures while the main thread draws the loading
// screen.
#include "platform/gpu/GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <thread>

KV_THREADED_SUITE(GpuAnyThread);
KV_THREADED_SUITE(GpuDestAlpha);

namespace {

using namespace gpu;
using gputest::DeviceTest;

using GpuDestAlpha = DeviceTest;

// Source 0x66FF3300 (alpha .4) over a destination; each product rounds to
// nearest. A target without alpha counts as fully opaque.
TEST_F(GpuDestAlpha, SourceAlphaPlusDestinationAlphaBlending) {
    struct Case {
        const char* name;
        Format format;
        uint32_t destination;
        uint32_t expected;
    };
    const Case cases[] = {
        // alpha .4·.4 + .8·.8, red .4·1, green .4·.2 + .8·.6, blue .8·1
        {"over alpha .8", Format::A8R8G8B8, 0xCC0099FFu, 0xCC668ECCu},
        {"over clear", Format::A8R8G8B8, 0x000099FFu, 0x29661400u},
        {"over an opaque target", Format::X8R8G8B8, 0x000099FFu, 0xFF66ADFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePtr d = MakeDevice(2, 2);
        SurfacePtr rt;
        ASSERT_EQ(d->CreateRenderTarget(2, 2, c.format, rt), kOk);
        ASSERT_EQ(d->SetRenderTarget(0, rt), kOk);
        EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, c.destination, 1, 0), kOk);
        EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), kOk);
        EXPECT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 1), kOk);
        EXPECT_EQ(d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha), kOk);
        EXPECT_EQ(d->SetRenderState(kRsDestBlend, kBlendDestAlpha), kOk);
        ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(0, 0, 1, 1, 0x66FF3300u)), kOk);
        const auto px = gputest::Pixels(*rt);
        EXPECT_EQ(px[0] | (c.format == Format::X8R8G8B8 ? 0xFF000000u : 0u), c.expected) << std::hex << px[0];
    }
}

using GpuAnyThread = DeviceTest;

// The resources are made on a second thread while the first draws on its
// back buffer; the first then draws into them.
TEST_F(GpuAnyThread, ResourcesMadeOnAnotherThreadAreDrawnInto) {
    DevicePtr d = MakeDevice(16, 16);
    TexturePtr texture;
    SurfacePtr depth, plain;
    Result made[3] = {kErrInvalidCall, kErrInvalidCall, kErrInvalidCall};
    std::thread loader([&] {
        made[0] = d->CreateTexture(256, 256, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, texture);
        made[1] = d->CreateDepthStencilSurface(256, 256, Format::D16, depth);
        made[2] = d->CreateOffscreenPlainSurface(256, 256, Format::A8R8G8B8, Pool::SystemMem, plain);
    });
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), kOk);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(0, 0, 16, 16, 0xFF102030u)), kOk);
    loader.join();
    for (Result r : made) EXPECT_EQ(r, kOk);
    ASSERT_TRUE(texture && depth && plain);

    SurfacePtr target = texture->GetSurfaceLevel(0);
    ASSERT_TRUE(target);
    ASSERT_EQ(d->SetRenderTarget(0, target), kOk);
    ASSERT_EQ(d->SetDepthStencilSurface(depth), kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0, 1, 0), kOk);
    ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(10, 10, 20, 20, 0xFFC08040u)), kOk);
    ASSERT_EQ(d->GetRenderTargetData(target, plain), kOk);
    const auto px = gputest::Pixels(*plain);
    EXPECT_EQ(px[15 * 256 + 15], 0xFFC08040u);
    EXPECT_EQ(px[0], 0u);
}

} // namespace
