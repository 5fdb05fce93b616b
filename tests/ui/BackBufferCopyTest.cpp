// The back-buffer copy of the capture dialogs' preview: its texture size,
// the fitting of the copied area, the copy and the drawn preview box.
#include "GoldenImage.h"
#include "gfx/GfxTestSupport.h"
#include "support/ThreadedSuites.h"
#include "ui/BackBufferCopy.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The engine device starts the raster workers.
KV_THREADED_SUITE(BackBufferCopyCreate);
KV_THREADED_SUITE(BackBufferCopyRefresh);
KV_THREADED_SUITE(BackBufferCopyDraw);

namespace {

using gfxtest::EngineDevice;

// A copy whose main window has a client size of the test's choice.
class TestCopy : public CBackBufferCopy {
public:
    // An empty client makes this return 0 and leave the size untouched, which is how a test stands
    // for having no main window.
    int GetMainClientSize(CopySize& size) const override {
        if (!client) return 0;
        size = *client;
        return 1;
    }
    // Starts empty, so a new copy cannot be refreshed until the test sets a client size.
    std::optional<CopySize> client;
};

// Reads the size from level 0 of the texture itself. A missing texture or a failed query gives a
// default size, so the caller's comparison fails instead of a null texture being used.
CopySize TextureSizeOf(const CBackBufferCopy& copy) {
    gpu::SurfaceDesc desc;
    if (!copy.texture || gpu::Failed(copy.texture->GetLevelDesc(0, desc))) return {};
    return {desc.width, desc.height};
}

// The caps are set first and the device is then created again, so that the copy made afterwards
// meets a device that requires power-of-two textures.
void UsePowerOfTwoTextures(EngineDevice& engine) {
    gpu::Caps caps;
    caps.pow2TexturesRequired = true;
    engine.d3d().direct3D->SetCaps(gpu::DeviceType::Hal, caps);
    ASSERT_EQ(engine.d3d().CreateDevice(), 1);
}

// One side of the area is kept and the other follows the content's ratio, rounded down: 100 × 190
// / 300 gives 63. The margin left over decides the rest: an odd one (37) is made even by adding a
// pixel, giving 64, and one below 3 is dropped, so the content fills the area. Sizes of zero or
// below are refused.
TEST(BackBufferCopyFit, FitAspectSizeTable) {
    const struct {
        CopySize area, content;
        int ok;
        CopySize result;
    } cases[] = {
        {{100, 100}, {300, 190}, 1, {100, 64}}, // 63, odd margin 37
        {{100, 100}, {300, 200}, 1, {100, 66}}, // margin 34 kept
        {{100, 100}, {100, 99}, 1, {100, 100}}, // margin 1 below 3
        {{100, 100}, {190, 300}, 1, {64, 100}}, // the same on the width
        {{128, 128}, {1024, 768}, 1, {128, 96}},
        {{100, 60}, {200, 120}, 1, {100, 60}}, // the same ratio
        {{0, 100}, {10, 10}, 0, {}},
        {{100, 100}, {10, -1}, 0, {}},
    };
    for (const auto& c : cases) {
        CopySize result;
        EXPECT_EQ(CBackBufferCopy::FitAspectSize(c.area, c.content, result), c.ok)
            << c.content.width << "x" << c.content.height;
        // A refused case checks the return value alone; what the result then holds is not laid
        // down here.
        if (c.ok) {
            EXPECT_EQ(result, c.result) << c.content.width << "x" << c.content.height;
        }
    }
}

TEST(BackBufferCopyCreate, AnEighthOfTheBackBufferRoundedToPowersOfTwoWhenNeeded) {
    {
        // This engine lives in a block of its own, so its device is gone before the second one is
        // built with other caps.
        EngineDevice engine(1024, 768);
        ASSERT_EQ(engine.created(), 1);
        TestCopy copy;
        ASSERT_EQ(copy.Create(0.125f), 1);
        EXPECT_EQ(TextureSizeOf(copy), (CopySize{128, 96}));
        EXPECT_FLOAT_EQ(copy.scale, 0.125f);
        copy.client = CopySize{1024, 768};
        ASSERT_EQ(copy.Refresh(), 1);
        EXPECT_EQ(*copy.copiedSize, (CopySize{128, 96}));
        copy.Release();
    }
    EngineDevice engine(1024, 768);
    UsePowerOfTwoTextures(engine);
    TestCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1);
    // 1024 / 8 is 128, a power of two already, while 768 / 8 gives 96, which goes up to 128. The
    // copied area below still keeps the 4:3 ratio inside the square texture.
    EXPECT_EQ(TextureSizeOf(copy), (CopySize{128, 128}));
    copy.client = CopySize{1024, 768};
    ASSERT_EQ(copy.Refresh(), 1);
    EXPECT_EQ(*copy.copiedSize, (CopySize{128, 96})); // margin 32, even
    copy.Release();
}

TEST(BackBufferCopyCreate, AScaleOfZeroOrBelowLeavesAnInertCopy) {
    EngineDevice engine(320, 240);
    for (const float scale : {0.0f, -0.5f}) {
        TestCopy copy;
        // The client is valid, so the zero from Refresh comes from the copy not being created and
        // not from a missing window.
        copy.client = CopySize{320, 240};
        EXPECT_EQ(copy.Create(scale), 0);
        EXPECT_FALSE(copy.IsCreated());
        EXPECT_EQ(copy.Refresh(), 0);
        EXPECT_EQ(copy.Draw({100, 100}, 0, 0), 0);
    }
}

TEST(BackBufferCopyRefresh, AClientLargerThanTheBackBufferCopiesTheBackBuffersExtent) {
    EngineDevice engine(320, 240);
    TestCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1); // 40 × 30
    // Each axis is limited by itself: the width 640 is cut to 320, the height 120 stays. Fitted
    // into 40 × 30, the height is 40 × 120 / 320 = 15.
    copy.client = CopySize{640, 120};  // wider, lower: 320 × 120 copied
    ASSERT_EQ(copy.Refresh(), 1);
    EXPECT_EQ(*copy.copiedSize, (CopySize{40, 16})); // 15, odd margin 15
    copy.Release();
}

TEST(BackBufferCopyDraw, NothingBeforeACopyNorAfterAFailedRefresh) {
    EngineDevice engine(320, 240);
    TestCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1);
    // The texture exists by now but nothing has been copied into it, so there is nothing to draw.
    EXPECT_EQ(copy.Draw({100, 80}, 0, 0), 0);
    EXPECT_EQ(copy.Refresh(), 0); // no main window
    EXPECT_EQ(copy.Draw({100, 80}, 0, 0), 0);
    copy.client = CopySize{320, 240};
    ASSERT_EQ(copy.Refresh(), 1);
    EXPECT_EQ(copy.Draw({100, 80}, 0, 0), 1);
    // A size that cannot be fitted keeps the copy.
    copy.client = CopySize{0, 240};
    // The return value reports the failure, yet the earlier copied size survives, which is why the
    // next Draw still succeeds.
    EXPECT_EQ(copy.Refresh(), 0);
    EXPECT_EQ(copy.Draw({100, 80}, 0, 0), 1);
    EXPECT_EQ(copy.Draw({0, 80}, 0, 0), 0);
    copy.Release();
    EXPECT_EQ(copy.copiedSize, nullptr);
}

// A 160 × 120 back buffer of four coloured quarters, copied and drawn into
// a 100 × 50 box at (20, 30) over grey.
TEST(BackBufferCopyDraw, PreviewBoxGolden) {
    EngineDevice engine(160, 120);
    gpu::Device& d = engine.device();
    const gpu::Rect quarters[] = {{0, 0, 80, 60}, {80, 0, 160, 60}, {0, 60, 80, 120}, {80, 60, 160, 120}};
    const uint32_t colours[] = {0xFFC03020, 0xFF20A040, 0xFF2040C0, 0xFFE0E0E0};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(d.Clear(1, &quarters[i], gpu::kClearTarget, colours[i], 1.0f, 0), gpu::kOk);
    TestCopy copy;
    ASSERT_EQ(copy.Create(0.125f), 1);
    copy.client = CopySize{160, 120};
    ASSERT_EQ(copy.Refresh(), 1);
    // Painting the back buffer grey after the copy was taken means that colours found in the box
    // can only come from the copy's texture.
    ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF808080, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(copy.Draw({100, 50}, 20, 30), 1);
    gpu::SurfacePtr back;
    ASSERT_EQ(d.GetBackBuffer(back), gpu::kOk);
    std::vector<uint32_t> frame(size_t(160) * 120);
    // Rows are located by the surface's pitch, which may be larger than 160 pixels, and packed
    // without gaps for the comparison.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            frame[size_t(y) * 160 + size_t(x)] =
                reinterpret_cast<const uint32_t*>(back->Data() + size_t(y) * back->Pitch())[x];
    kvtest::ExpectMatchesGolden("backbuffer_copy_preview.bmp", frame, 160, 120);
    copy.Release();
}

} // namespace
