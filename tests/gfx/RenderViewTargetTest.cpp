// Render targets: creation (sizes from the back buffer, power-of-two
// rounding), the reference-adding getters, and the copies to and from the
// back buffer with their whole-target rectangle.
#include "GfxTestSupport.h"

#include "gfx/RenderTarget.h"
#include "platform/gpu/GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Creates render targets on a headless device and checks three things: the sizes kept against the
// sizes allocated, who holds the texture and surface, and which pixels a copy touches. The thread
// running through them is that a target remembers the size asked for even when its texture is
// rounded up to powers of two, and the copies use the remembered size. Tests that need rounding
// set the caps and then create the device again, before they create the target.
KV_THREADED_SUITE(RenderTargetCopy);
KV_THREADED_SUITE(RenderTargetCreate);
KV_THREADED_SUITE(RenderTargetGetters);

namespace {

using gfxtest::EngineDevice;

// Needs a target that holds a texture, so call it after a successful Create.
gpu::SurfaceDesc TextureDesc(const CRenderTarget& t) {
    gpu::SurfaceDesc desc;
    EXPECT_EQ(t.texture->GetLevelDesc(0, desc), gpu::kOk);
    return desc;
}

TEST(RenderTargetCreate, SizesFormatsAndPowerOfTwoRounding) {
    const struct {
        std::string name;
        bool pow2;
        int32_t width, height;
        gpu::Format format;
        // Kept is what the getters report, texture is what was allocated: 100 × 60 stays 100 × 60
        // in a 128 × 64 texture. Rounding starts at 2, so a width of 1 becomes 2. A zero side or
        // an unknown format is taken from the 80 × 50 back buffer.
        int32_t keptWidth, keptHeight, textureWidth, textureHeight;
        gpu::Format keptFormat;
    } cases[] = {
        {"as asked", false, 100, 60, gpu::Format::A8R8G8B8, 100, 60, 100, 60, gpu::Format::A8R8G8B8},
        {"powers of two", true, 100, 60, gpu::Format::X8R8G8B8, 100, 60, 128, 64, gpu::Format::X8R8G8B8},
        {"powers of two from 2", true, 1, 3, gpu::Format::X8R8G8B8, 1, 3, 2, 4, gpu::Format::X8R8G8B8},
        {"width from the back buffer", false, 0, 20, gpu::Format::A8R8G8B8, 80, 20, 80, 20, gpu::Format::A8R8G8B8},
        {"height and format from the back buffer", false, 16, 0, gpu::Format::Unknown, 16, 50, 16, 50,
            gpu::Format::X8R8G8B8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDevice engine(80, 50);
        ASSERT_EQ(engine.created(), 1);
        if (c.pow2) {
            // Caps are read when the device is made: a device of its own.
            gpu::Caps caps;
            caps.pow2TexturesRequired = true;
            engine.d3d().direct3D->SetCaps(gpu::DeviceType::Hal, caps);
            ASSERT_EQ(engine.d3d().CreateDevice(), 1);
        }
        CRenderTarget t;
        ASSERT_EQ(t.Create(engine.d3d().device, c.width, c.height, c.format), 1);
        EXPECT_EQ(t.GetWidth(), c.keptWidth);
        EXPECT_EQ(t.GetHeight(), c.keptHeight);
        EXPECT_EQ(t.GetFormat(), c.keptFormat);
        const gpu::SurfaceDesc desc = TextureDesc(t);
        EXPECT_EQ(desc.width, c.textureWidth);
        EXPECT_EQ(desc.height, c.textureHeight);
        EXPECT_EQ(desc.format, c.keptFormat);
        EXPECT_EQ(desc.usage & gpu::kUsageRenderTarget, uint32_t(gpu::kUsageRenderTarget));
        EXPECT_EQ(desc.pool, gpu::Pool::Default);
        // A single level: the target has no mip chain.
        EXPECT_EQ(t.texture->GetLevelCount(), 1);
    }
}

TEST(RenderTargetCreate, FailuresKeepWhatWasHeld) {
    EngineDevice engine(32, 32);
    ASSERT_EQ(engine.created(), 1);
    CRenderTarget t;
    // A null device is refused while the target is still empty, and it stays empty.
    EXPECT_EQ(t.Create(nullptr, 16, 16, gpu::Format::X8R8G8B8), 0);
    EXPECT_FALSE(t.HasTexture());
    ASSERT_EQ(t.Create(engine.d3d().device, 16, 16, gpu::Format::X8R8G8B8), 1);
    // This extra reference keeps the old texture alive, so a new one cannot turn up at the same
    // address and make the comparison below pass by chance.
    const gpu::TexturePtr held = t.texture;
    const struct {
        std::string name;
        int32_t width, height;
        gpu::Format format;
    } refused[] = {
        {"not a target format", 16, 16, gpu::Format::DXT5},
        {"a negative side", -4, 16, gpu::Format::X8R8G8B8},
        {"wider than any texture", 1 << 20, 16, gpu::Format::X8R8G8B8},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.Create(engine.d3d().device, c.width, c.height, c.format), 0);
        // The same object as before, so a refused Create must not let go of the old texture first.
        EXPECT_EQ(t.texture, held);
        EXPECT_EQ(t.GetWidth(), 16);
    }
}

TEST(RenderTargetGetters, AddAReferenceOrRefuse) {
    EngineDevice engine(32, 32);
    ASSERT_EQ(engine.created(), 1);
    CRenderTarget t;
    gpu::TexturePtr texture;
    gpu::SurfacePtr surface;
    // Before Create there is nothing to hand out, and the getters answer 0.
    EXPECT_EQ(t.GetTexture(&texture), 0);
    EXPECT_EQ(t.GetSurface(&surface), 0);
    ASSERT_EQ(t.Create(engine.d3d().device, 8, 8, gpu::Format::A8R8G8B8), 1);
    // A null out pointer is refused even though the target now holds a texture.
    EXPECT_EQ(t.GetTexture(nullptr), 0);
    EXPECT_EQ(t.GetSurface(nullptr), 0);
    ASSERT_EQ(t.GetTexture(&texture), 1);
    ASSERT_EQ(t.GetSurface(&surface), 1);
    EXPECT_EQ(texture, t.texture);
    EXPECT_EQ(surface, texture->GetSurfaceLevel(0));
    // Release drops the device reference too, so the target needs a new Create before it can be
    // used again.
    t.Release();
    EXPECT_FALSE(t.HasTexture());
    EXPECT_FALSE(t.device);
    // The references given out outlive the release.
    EXPECT_EQ(surface->Width(), 8);
    EXPECT_EQ(t.GetTexture(&texture), 0);
}

// A 100 × 60 target in a 128 × 64 texture: its whole-target rectangle is the
// 100 × 60 it was asked for, so a copy onto a 100 × 60 back buffer is one to
// one and never reaches the padding.
TEST(RenderTargetCopy, WholeTargetIsTheRequestedSize) {
    EngineDevice engine(100, 60);
    ASSERT_EQ(engine.created(), 1);
    gpu::Caps caps;
    caps.pow2TexturesRequired = true;
    engine.d3d().direct3D->SetCaps(gpu::DeviceType::Hal, caps);
    ASSERT_EQ(engine.d3d().CreateDevice(), 1);
    gpu::Device& d = engine.device();
    CRenderTarget t;
    ASSERT_EQ(t.Create(engine.d3d().device, 100, 60, gpu::Format::X8R8G8B8), 1);
    // Makes sure there is padding at all; the pixel indices below also count on rows of 128.
    ASSERT_EQ(t.texture->Width(), 128);

    // The target: a gradient over the requested area, red padding.
    ASSERT_EQ(d.SetRenderTarget(0, t.surface), gpu::kOk);
    // Red goes over the whole 128 × 64 surface first. The columns then cover x 0 to 99 and y 0 to
    // 59, each with its own x as blue, so red remains in the padding alone.
    ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFFFF0000u, 1, 0), gpu::kOk);
    for (int32_t x = 0; x < 100; ++x) {
        const gpu::Rect column{x, 0, x + 1, 60};
        ASSERT_EQ(d.Clear(1, &column, gpu::kClearTarget, 0xFF000000u | uint32_t(x), 1, 0), gpu::kOk);
    }
    // The back buffer is bound again so that the target is no longer being drawn to when it
    // becomes the source of the copy.
    ASSERT_EQ(d.SetRenderTarget(0, engine.d3d().GetBackBuffer()), gpu::kOk);

    // The three nulls stand for the whole target, the whole back buffer and the default device.
    // Point filtering keeps the pixel values exact.
    ASSERT_EQ(t.CopyToBackBuffer(nullptr, nullptr, nullptr, gpu::kTexfPoint), 1);
    const std::vector<uint32_t> back = gputest::Pixels(*engine.d3d().GetBackBuffer());
    for (int32_t y = 0; y < 60; y += 7)
        for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(back[size_t(y * 100 + x)], 0xFF000000u | uint32_t(x)) << x;

    // And back: the back buffer's right half into the target's left part.
    const gpu::Rect right{50, 0, 100, 60}, left{0, 0, 50, 60};
    // The source rectangle comes first, then the destination. Back buffer column 50 (0x32) lands
    // in target column 0 and column 99 (0x63) in column 49. Target column 99 lies outside the
    // destination and still has its own 0x63, and the corner of the padding is still red.
    ASSERT_EQ(t.CopyFromBackBuffer(&right, &left, &d, gpu::kTexfPoint), 1);
    const std::vector<uint32_t> target = gputest::Pixels(*t.surface);
    EXPECT_EQ(target[0], 0xFF000032u);
    EXPECT_EQ(target[size_t(59 * 128 + 49)], 0xFF000063u);
    EXPECT_EQ(target[size_t(59 * 128 + 99)], 0xFF000063u);
    EXPECT_EQ(target[size_t(63 * 128 + 127)], 0xFFFF0000u);
    // A null target rectangle fills the requested area only.
    ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF00FF00u, 1, 0), gpu::kOk);
    // The back buffer is green now. Even with linear filtering the copy is one to one, so the edge
    // is sharp: column 99 turns green, while column 100 and row 60 stay red.
    ASSERT_EQ(t.CopyFromBackBuffer(nullptr, nullptr, nullptr, gpu::kTexfLinear), 1);
    const std::vector<uint32_t> filled = gputest::Pixels(*t.surface);
    EXPECT_EQ(filled[size_t(59 * 128 + 99)], 0xFF00FF00u);
    EXPECT_EQ(filled[size_t(59 * 128 + 100)], 0xFFFF0000u);
    EXPECT_EQ(filled[size_t(60 * 128 + 10)], 0xFFFF0000u);
}

TEST(RenderTargetCopy, WithoutATextureOrABackBufferNothingIsCopied) {
    EngineDevice engine(32, 32);
    ASSERT_EQ(engine.created(), 1);
    CRenderTarget t;
    // A device is passed in, so the missing texture is what makes both copies return 0.
    EXPECT_EQ(t.CopyToBackBuffer(nullptr, nullptr, &engine.device(), gpu::kTexfPoint), 0);
    EXPECT_EQ(t.CopyFromBackBuffer(nullptr, nullptr, &engine.device(), gpu::kTexfPoint), 0);
    ASSERT_EQ(t.Create(engine.d3d().device, 16, 16, gpu::Format::X8R8G8B8), 1);
    // A rectangle outside the back buffer makes the copy fail.
    const gpu::Rect outside{0, 0, 64, 64};
    // The rectangle is 64 × 64 and the back buffer 32 × 32. The failure leaves the target usable:
    // the next copy succeeds, although the 16 × 16 target and the back buffer differ in size.
    EXPECT_EQ(t.CopyToBackBuffer(nullptr, &outside, nullptr, gpu::kTexfPoint), 0);
    EXPECT_EQ(t.CopyToBackBuffer(nullptr, nullptr, nullptr, gpu::kTexfPoint), 1);
}

} // namespace
