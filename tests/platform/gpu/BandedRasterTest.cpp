// Rasterizing in bands on several threads: the same pixels as one thread
// (the busy map frame at several thread counts, the top-left rule on band
// edges), on devices whose frames a window shows (rasterized while they are
// recorded, also where the recording thread sits on a worker's core) and
// whose frames nobody may see (rasterized when read), recorded draws
// finished before anything reads or changes the surfaces they use, and the
// queues' lock letting one thread in at a time.
#include "GpuTestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "mapview/BusyMapScene.h"
#include "platform/gpu/DrawQueue.h"
#include "platform/gpu/PixelFill.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <latch>
#include <thread>
#include <tuple>
#include <vector>

#include <sched.h>

KV_THREADED_SUITE(BandedRaster);
KV_THREADED_SUITE(QueueLock);
KV_THREADED_SUITE(BandedBusyFrame);

namespace {

using gputest::DrawList;
using gputest::Quad;
using gputest::TLVertex;

// A window that shows every frame presented to it: keeps the last one.
class ShowingWindow : public gpu::PresentSink {
public:
    ShowingWindow(int32_t width, int32_t height) : width_(width), height_(height) {}
    void GetClientSize(int32_t& w, int32_t& h) override { w = width_, h = height_; }
    void PresentFrame(const gpu::FramePixels& frame, int32_t pitchPixels, int32_t w, int32_t h, const gpu::Rect&,
        const gpu::Rect&) override {
        const uint32_t* pixels = frame.Pixels();
        last.resize(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            std::copy(pixels + size_t(y) * size_t(pitchPixels), pixels + size_t(y) * size_t(pitchPixels) + size_t(w),
                last.begin() + ptrdiff_t(size_t(y) * size_t(w)));
    }
    bool ShowsFrames() const override { return true; }
    std::vector<uint32_t> last;

private:
    int32_t width_, height_;
};

// --- the busy map frame ---

// The frame as presented: what the window shows, else the device's last
// presented frame.
std::vector<uint32_t> BusyFrame(gpu::Device& d, kvtest::BusyMapScene& scene, int threads, ShowingWindow* window) {
    d.SetRasterThreads(threads);
    EXPECT_EQ(d.RasterThreads(), threads);
    EXPECT_EQ(d.BeginScene(), gpu::kOk);
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0), gpu::kOk);
    scene.view.Draw();
    EXPECT_EQ(d.EndScene(), gpu::kOk);
    EXPECT_EQ(d.Present(nullptr, nullptr), gpu::kOk);
    if (window) return window->last;
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    d.GetLastPresentedFrame(frame, w, h);
    return frame;
}

// Zoom; whether a window shows the frames.
class BandedBusyFrame : public ::testing::TestWithParam<std::tuple<float, bool>> {};

TEST_P(BandedBusyFrame, EveryThreadCountGivesTheOneThreadPixels) {
    ASSERT_TRUE(std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics"))
        << kvtest::BusyMapScene::InstallFolder() << " is built by kvdata";
    const auto [zoom, shown] = GetParam();
    constexpr int kWidth = 480, kHeight = 300;
    ShowingWindow window(kWidth, kHeight);
    gfxtest::EngineDevice engine(kWidth, kHeight, shown ? &window : nullptr);
    kvtest::BusyMapScene scene(engine.device(), kWidth, kHeight, zoom);
    gpu::Device& d = engine.device();
    ShowingWindow* showing = shown ? &window : nullptr;
    const std::vector<uint32_t> one = BusyFrame(d, scene, 1, showing);
    ASSERT_EQ(one.size(), size_t(kWidth) * kHeight);
    // Frames drawn back to back on each count: workers woken for one frame
    // may come to the next one's records late, and the draws kept from the
    // frames before are written again in bands.
    constexpr int kFramesEach = 3;
    for (const int threads : {2, 3, 4, 8})
        for (int frame = 0; frame < kFramesEach; ++frame) {
            const std::vector<uint32_t> banded = BusyFrame(d, scene, threads, showing);
            ASSERT_EQ(banded.size(), one.size());
            size_t differ = 0, first = one.size();
            for (size_t i = 0; i < one.size(); ++i)
                if (banded[i] != one[i]) {
                    if (first == one.size()) first = i;
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << threads << " threads, frame " << frame << "; first at (" << first % kWidth << ", "
                                  << first / kWidth << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(
    ZoomsAndWindows, BandedBusyFrame, ::testing::Combine(::testing::Values(1.0f, 0.25f), ::testing::Bool()));

// --- the device ---

class BandedRaster : public gputest::DeviceTest {
protected:
    // Adds 0x10 to every channel a primitive covers, so a pixel covered
    // twice or not at all shows.
    void Additive(gpu::Device& d) {
        EXPECT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsDestBlend, gpu::kBlendOne), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsCullMode, gpu::kCullNone), gpu::kOk);
        EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    }
    // A device of that size whose frames `window` shows.
    gpu::DevicePtr MakeShownDevice(ShowingWindow& window, uint32_t width, uint32_t height, bool depth) {
        gpu::PresentParameters pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.enableAutoDepthStencil = depth;
        gpu::DevicePtr device;
        EXPECT_EQ(gpu::Adapter::Get().CreateDevice(
                      gpu::DeviceType::Hal, &window, gpu::kCreateSoftwareVertexProcessing, pp, device),
            gpu::kOk);
        if (device) {
            EXPECT_EQ(device->SetFVF(gputest::kTLFvf), gpu::kOk);
        }
        return device;
    }
    // A headless device of kCanvasSize square pixels on `threads` threads,
    // its back buffer, and a texture target of the same size.
    static constexpr int kCanvasSize = 32;
    struct Canvas {
        gpu::DevicePtr device;
        gpu::SurfacePtr back;
        gpu::TexturePtr texture;
    };
    Canvas MakeCanvas(int threads) {
        Canvas c;
        c.device = MakeDevice(kCanvasSize, kCanvasSize, gpu::Format::X8R8G8B8, false);
        if (!c.device) return c;
        c.device->SetRasterThreads(threads);
        EXPECT_EQ(c.device->GetBackBuffer(c.back), gpu::kOk);
        EXPECT_EQ(c.device->CreateTexture(kCanvasSize, kCanvasSize, 1, gpu::kUsageRenderTarget, gpu::Format::X8R8G8B8,
                      gpu::Pool::Default, c.texture),
            gpu::kOk);
        return c;
    }
};

// Two triangles sharing an edge, and quads stacked on a row that is (or is
// next to) a band boundary, slanted or level: every pixel of the area is
// covered exactly once, on every thread count.
TEST_F(BandedRaster, SharedEdgesOnBandBoundariesCoverEachPixelOnce) {
    constexpr int kSize = 64;
    const gpu::DevicePtr d = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    constexpr uint32_t kOnce = 0xFF101010u;
    struct Case {
        float splitLeft, splitRight; // where the shared edge meets x = 0 and x = kSize
    };
    const Case cases[] = {{8, 8}, {16, 16}, {7.5f, 7.5f}, {8.5f, 8.5f}, {4, 28}, {30, 9}, {15.99f, 16.01f}};
    for (const Case& c : cases) {
        for (const int threads : {1, 2, 4, 8}) {
            d->SetRasterThreads(threads);
            Additive(*d);
            // Above and below the split, then a fan of thin slivers around
            // the middle of the target crossing several bands.
            const std::vector<TLVertex> shape = {
                {0, 0, 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), 0, 0, 1, 0xFF101010u, 0, 0},
                {0, c.splitLeft, 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), 0, 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), c.splitRight, 0, 1, 0xFF101010u, 0, 0},
                {0, c.splitLeft, 0, 1, 0xFF101010u, 0, 0},
                {0, c.splitLeft, 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), c.splitRight, 0, 1, 0xFF101010u, 0, 0},
                {0, float(kSize), 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), c.splitRight, 0, 1, 0xFF101010u, 0, 0},
                {float(kSize), float(kSize), 0, 1, 0xFF101010u, 0, 0},
                {0, float(kSize), 0, 1, 0xFF101010u, 0, 0},
            };
            ASSERT_EQ(DrawList(*d, shape), gpu::kOk);
            const std::vector<uint32_t> px = gputest::RenderTargetPixels(*d);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    ASSERT_EQ(px[size_t(y * kSize + x)], kOnce)
                        << "split " << c.splitLeft << "–" << c.splitRight << ", " << threads << " threads, pixel (" << x
                        << ", " << y << ")";
        }
    }
}

// A line down the target crosses every band; its pixels are those of one
// thread.
TEST_F(BandedRaster, LinesAcrossBandsMatchOneThread) {
    constexpr int kSize = 64;
    const gpu::DevicePtr d = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    const std::vector<TLVertex> lines = {
        {3.5f, 0.25f, 0, 1, 0xFFFF0000u, 0, 0},
        {40.2f, 63.7f, 0, 1, 0xFF00FF00u, 0, 0},
        {0, 7.5f, 0, 1, 0xFF0000FFu, 0, 0},
        {63, 8.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
        {60, 2, 0, 1, 0xFF808080u, 0, 0},
        {2, 62, 0, 1, 0xFF404040u, 0, 0},
    };
    std::vector<uint32_t> reference;
    for (const int threads : {1, 2, 3, 8}) {
        d->SetRasterThreads(threads);
        Additive(*d);
        ASSERT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::LineList, 3, lines.data(), sizeof(TLVertex)), gpu::kOk);
        const std::vector<uint32_t> px = gputest::RenderTargetPixels(*d);
        if (threads == 1)
            reference = px;
        else
            EXPECT_EQ(px, reference) << threads << " threads";
    }
}

// A long frame, its recorded arrays grown several times over: large blended
// triangles and draws of many small ones, every pixel depending on the
// order of the draws that cover it. Shown in a window (handed on while
// recorded, the bands drained where an array grows) or not (rasterized when
// read), it comes out as one thread makes it.
TEST_F(BandedRaster, DrawsHandedOnWhileRecordingKeepTheirOrder) {
    constexpr int kSize = 256;
    ShowingWindow window(kSize, kSize);
    const gpu::DevicePtr unseen = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    const gpu::DevicePtr shown = MakeShownDevice(window, kSize, kSize, false);
    ASSERT_TRUE(unseen && shown);
    gpu::DevicePtr d;
    auto frame = [&](int threads) {
        d->SetRasterThreads(threads);
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha), gpu::kOk);
        for (int i = 0; i < 24; ++i) {
            const uint32_t colour = 0x80000000u | (uint32_t(i) * 0x0A1B2Cu & 0xFFFFFFu);
            const float shift = float(i * 9 % kSize);
            const std::vector<TLVertex> large = {
                {shift, 0, 0, 1, colour, 0, 0},
                {float(kSize), shift / 2, 0, 1, colour ^ 0x00FFFF00u, 0, 0},
                {0, float(kSize) - shift / 3, 0, 1, colour ^ 0x0000FFFFu, 0, 0},
            };
            EXPECT_EQ(DrawList(*d, large), gpu::kOk);
            std::vector<TLVertex> small;
            for (int k = 0; k < 1200; ++k) {
                const float x = float((k * 37 + i * 11) % (kSize - 6)), y = float((k * 53 + i * 7) % (kSize - 6));
                const uint32_t c = 0x60000000u | (uint32_t(k + i) * 0x13579Bu & 0xFFFFFFu);
                small.push_back({x, y, 0, 1, c, 0, 0});
                small.push_back({x + 5.5f, y + 1.25f, 0, 1, c, 0, 0});
                small.push_back({x + 0.5f, y + 5.75f, 0, 1, c, 0, 0});
            }
            EXPECT_EQ(DrawList(*d, small), gpu::kOk);
        }
        return gputest::RenderTargetPixels(*d);
    };
    d = unseen;
    const std::vector<uint32_t> one = frame(1);
    for (const gpu::DevicePtr& device : {unseen, shown}) {
        d = device;
        for (const int threads : {2, 3, 4, 8})
            EXPECT_EQ(frame(threads), one) << threads << " threads" << (d == shown ? ", shown" : "");
    }
}

// Clears recorded among the draws: partial and whole, of the target and of
// a depth surface taller than the target (a clear stops at the viewport),
// inside a narrowed viewport, between depth-tested draws.
// Target and depth come out as one thread makes them, shown in a window or
// not.
TEST_F(BandedRaster, ClearsKeepTheirPlaceAmongTheDraws) {
    constexpr int kSize = 96, kDepthRows = 140;
    ShowingWindow window(kSize, kSize);
    const gpu::DevicePtr unseen = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    const gpu::DevicePtr shown = MakeShownDevice(window, kSize, kSize, false);
    ASSERT_TRUE(unseen && shown);
    gpu::DevicePtr d;
    gpu::SurfacePtr depth;
    for (const gpu::DevicePtr& device : {unseen, shown}) {
        gpu::SurfacePtr own;
        ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kDepthRows, gpu::Format::D32, own), gpu::kOk);
        ASSERT_EQ(device->SetDepthStencilSurface(own), gpu::kOk);
    }
    auto at = [](std::vector<TLVertex> quad, float z) {
        for (TLVertex& v : quad) v.z = z;
        return quad;
    };
    auto frame = [&](int threads) {
        d->SetRasterThreads(threads);
        EXPECT_EQ(d->GetDepthStencilSurface(depth), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsZEnable, gpu::kZbTrue), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsZWriteEnable, 1), gpu::kOk);
        EXPECT_EQ(d->SetRenderState(gpu::kRsCullMode, gpu::kCullNone), gpu::kOk);
        EXPECT_EQ(d->SetViewport(gpu::Viewport{0, 0, kSize, kSize, 0.0f, 1.0f}), gpu::kOk);
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0), gpu::kOk);
        EXPECT_EQ(DrawList(*d, at(Quad(0, 0, kSize, kSize, 0xFFFF0000u), 0.5f)), gpu::kOk);
        const gpu::Rect targetRects[] = {{5, 7, 40, 50}, {30, -10, 200, 21}, {60, 80, 61, 96}};
        EXPECT_EQ(d->Clear(3, targetRects, gpu::kClearTarget, 0xFF00FF00u, 1.0f, 0), gpu::kOk);
        const gpu::Rect depthRect{0, 40, kSize, 60};
        EXPECT_EQ(d->Clear(1, &depthRect, gpu::kClearZBuffer, 0, 0.6f, 0), gpu::kOk);
        EXPECT_EQ(DrawList(*d, at(Quad(8, 0, 88, kSize, 0xFF0000FFu), 0.55f)), gpu::kOk);
        EXPECT_EQ(d->SetViewport(gpu::Viewport{10, 20, 50, 33, 0.0f, 1.0f}), gpu::kOk);
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF808080u, 0.25f, 0), gpu::kOk);
        EXPECT_EQ(d->SetViewport(gpu::Viewport{0, 0, kSize, kSize, 0.0f, 1.0f}), gpu::kOk);
        EXPECT_EQ(DrawList(*d, at(Quad(0, 30, kSize, 50, 0xFFFFFF00u), 0.3f)), gpu::kOk);
        // A rectangle reaching past the target's rows.
        const gpu::Rect below{0, 90, kSize, kDepthRows};
        EXPECT_EQ(d->Clear(1, &below, gpu::kClearZBuffer, 0, 0.75f, 0), gpu::kOk);
        std::vector<uint32_t> out = gputest::RenderTargetPixels(*d);
        const std::vector<uint32_t> z = gputest::Pixels(*depth);
        out.insert(out.end(), z.begin(), z.end());
        return out;
    };
    d = unseen;
    const std::vector<uint32_t> one = frame(1);
    // A few pixels made by each step, so that one thread is not wrong too.
    EXPECT_EQ(one[size_t(10 * kSize + 6)], 0xFF00FF00u);  // second clear, left of the blue quad
    EXPECT_EQ(one[size_t(45 * kSize + 20)], 0xFF808080u); // the viewport's clear, over the yellow quad
    EXPECT_EQ(one[size_t(45 * kSize + 70)], 0xFFFFFF00u); // yellow beside the viewport
    EXPECT_EQ(one[size_t(85 * kSize + 60)], 0xFF00FF00u); // the target's clear left the red quad's depth
    EXPECT_EQ(one[size_t(55 * kSize + 75)], 0xFF0000FFu); // blue where the depth was cleared
    float z = 0;
    std::memcpy(&z, &one[size_t(kSize * kSize + 95 * kSize + 3)], 4);
    EXPECT_EQ(z, 0.75f);
    std::memcpy(&z, &one[size_t(kSize * kSize + 45 * kSize + 20)], 4);
    EXPECT_EQ(z, 0.25f);
    for (const gpu::DevicePtr& device : {unseen, shown}) {
        d = device;
        for (const int threads : {2, 3, 4, 8})
            EXPECT_EQ(frame(threads), one) << threads << " threads" << (d == shown ? ", shown" : "");
    }
}

// What a recorded draw wrote is there for every way of reaching the
// target's pixels, and a texture a recorded draw samples is read as it was
// when the draw was made.
TEST_F(BandedRaster, RecordedDrawsAreFinishedBeforeTheirSurfacesAreUsed) {
    const gpu::DevicePtr d = MakeDevice(32, 32, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    d->SetRasterThreads(4);
    auto drawRed = [&] {
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        EXPECT_EQ(DrawList(*d, Quad(0, 0, 32, 32, 0xFFFF0000u)), gpu::kOk);
    };
    gpu::SurfacePtr rt;
    ASSERT_EQ(d->GetRenderTarget(0, rt), gpu::kOk);

    drawRed();
    gpu::LockedRect lr;
    ASSERT_EQ(rt->LockRect(lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
    EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[31 * 32 + 31], 0xFFFF0000u) << "lock";
    ASSERT_EQ(rt->UnlockRect(), gpu::kOk);

    drawRed();
    gpu::SurfacePtr copy;
    ASSERT_EQ(d->CreateOffscreenPlainSurface(32, 32, gpu::Format::X8R8G8B8, gpu::Pool::SystemMem, copy), gpu::kOk);
    ASSERT_EQ(d->GetRenderTargetData(rt, copy), gpu::kOk);
    EXPECT_EQ(gputest::Pixels(*copy)[0], 0xFFFF0000u) << "read-back";

    drawRed();
    gpu::SurfacePtr other;
    ASSERT_EQ(d->CreateRenderTarget(32, 32, gpu::Format::X8R8G8B8, other), gpu::kOk);
    ASSERT_EQ(d->StretchRect(rt, nullptr, other, nullptr, gpu::kTexfPoint), gpu::kOk);
    EXPECT_EQ(gputest::Pixels(*other)[0], 0xFFFF0000u) << "copy";

    drawRed();
    ASSERT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    d->GetLastPresentedFrame(frame, w, h);
    ASSERT_EQ(frame.size(), 32u * 32u);
    EXPECT_EQ(frame[0], 0xFFFF0000u) << "present";

    // Drawn into a texture, then the texture drawn on the back buffer.
    gpu::TexturePtr canvas;
    ASSERT_EQ(d->CreateTexture(32, 32, 1, gpu::kUsageRenderTarget, gpu::Format::X8R8G8B8, gpu::Pool::Default, canvas),
        gpu::kOk);
    ASSERT_EQ(d->SetRenderTarget(0, canvas->GetSurfaceLevel(0)), gpu::kOk);
    drawRed();
    ASSERT_EQ(d->SetRenderTarget(0, rt), gpu::kOk);
    ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(d->SetTexture(0, canvas), gpu::kOk);
    ASSERT_EQ(DrawList(*d, Quad(0, 0, 32, 32, 0xFFFFFFFFu)), gpu::kOk);
    EXPECT_EQ(gputest::RenderTargetPixels(*d)[5 * 32 + 5], 0xFFFF0000u) << "render to texture";

    // A texture changed after a draw that samples it: the draw shows the
    // texels it was made with.
    const gpu::TexturePtr blue = gputest::MakeTexture(*d, 2, 2, std::vector<uint32_t>(4, 0xFF0000FFu));
    ASSERT_EQ(d->SetTexture(0, blue), gpu::kOk);
    ASSERT_EQ(DrawList(*d, Quad(0, 0, 32, 32, 0xFFFFFFFFu)), gpu::kOk);
    ASSERT_EQ(blue->LockRect(0, lr, nullptr), gpu::kOk);
    static_cast<uint32_t*>(lr.bits)[0] = 0xFF00FF00u;
    ASSERT_EQ(blue->UnlockRect(0), gpu::kOk);
    EXPECT_EQ(gputest::RenderTargetPixels(*d)[0], 0xFF0000FFu) << "texture written after the draw";
    ASSERT_EQ(d->SetTexture(0, nullptr), gpu::kOk);
}

// Textures not stored as 32-bit words (16-bit and block formats), rewritten
// between two draws that sample them, on one thread and in bands: each draw
// shows the texels the texture held when it was made.
TEST_F(BandedRaster, RewrittenStoredFormatsShowTheTexelsOfEachDraw) {
    // A 4 × 4 texture of one colour in each format's own bytes.
    auto dxt5Solid = [](uint16_t rgb565) {
        std::vector<uint8_t> block(16, 0);
        block[0] = block[1] = 0xFF; // both alphas opaque, every index 0
        block[8] = block[10] = uint8_t(rgb565), block[9] = block[11] = uint8_t(rgb565 >> 8);
        return block;
    };
    auto a4r4g4b4Solid = [](uint16_t texel) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {uint8_t(texel), uint8_t(texel >> 8)});
        return bytes;
    };
    struct Case {
        gpu::Format format;
        std::vector<uint8_t> first, second;
        uint32_t firstColour, secondColour;
    };
    const Case cases[] = {
        {gpu::Format::DXT5, dxt5Solid(0xF800), dxt5Solid(0x07E0), 0xFFFF0000u, 0xFF00FF00u},
        {gpu::Format::A4R4G4B4, a4r4g4b4Solid(0xF00F), a4r4g4b4Solid(0xFF00), 0xFF0000FFu, 0xFFFF0000u},
    };
    const gpu::DevicePtr d = MakeDevice(32, 32, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    for (const Case& c : cases)
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(::testing::Message() << "format " << uint32_t(c.format) << ", " << threads << " threads");
            d->SetRasterThreads(threads);
            gpu::TexturePtr t;
            ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, c.format, gpu::Pool::Managed, t), gpu::kOk);
            auto fill = [&](const std::vector<uint8_t>& bytes) {
                gpu::LockedRect lr;
                ASSERT_EQ(t->LockRect(0, lr, nullptr), gpu::kOk);
                const size_t rowBytes = bytes.size() / size_t(gpu::PitchRows(c.format, 4));
                for (int row = 0; row < gpu::PitchRows(c.format, 4); ++row)
                    std::memcpy(static_cast<uint8_t*>(lr.bits) + size_t(row) * size_t(lr.pitch),
                        bytes.data() + size_t(row) * rowBytes, rowBytes);
                ASSERT_EQ(t->UnlockRect(0), gpu::kOk);
            };
            fill(c.first);
            EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
            ASSERT_EQ(d->SetTexture(0, t), gpu::kOk);
            ASSERT_EQ(DrawList(*d, Quad(0, 0, 16, 32, 0xFFFFFFFFu)), gpu::kOk);
            fill(c.second);
            ASSERT_EQ(DrawList(*d, Quad(16, 0, 32, 32, 0xFFFFFFFFu)), gpu::kOk);
            const std::vector<uint32_t> px = gputest::RenderTargetPixels(*d);
            EXPECT_EQ(px[5 * 32 + 3], c.firstColour);
            EXPECT_EQ(px[20 * 32 + 28], c.secondColour);
            ASSERT_EQ(d->SetTexture(0, nullptr), gpu::kOk);
        }
}

// A loading thread fills textures, one of them sampled by recorded draws,
// while the drawing thread records and presents frames.
TEST_F(BandedRaster, LoadingThreadLocksTexturesWhileFramesAreDrawn) {
    const gpu::DevicePtr d = MakeDevice(64, 64, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    d->SetRasterThreads(4);
    const gpu::TexturePtr shared = gputest::MakeTexture(*d, 4, 4, std::vector<uint32_t>(16, 0xFF204060u));
    ASSERT_EQ(d->SetTexture(0, shared), gpu::kOk);
    std::thread loader([&] {
        for (int i = 0; i < 50; ++i) {
            gpu::TexturePtr fresh;
            ASSERT_EQ(d->CreateTexture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, fresh), gpu::kOk);
            gpu::LockedRect lr;
            ASSERT_EQ(fresh->LockRect(0, lr, nullptr), gpu::kOk);
            static_cast<uint32_t*>(lr.bits)[0] = uint32_t(i);
            ASSERT_EQ(fresh->UnlockRect(0), gpu::kOk);
            ASSERT_EQ(shared->LockRect(0, lr, nullptr, gpu::kLockReadOnly), gpu::kOk);
            EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[0], 0xFF204060u);
            ASSERT_EQ(shared->UnlockRect(0), gpu::kOk);
        }
    });
    for (int frame = 0; frame < 50; ++frame) {
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(DrawList(*d, Quad(float(i), 0, 64, 64, 0xFFFFFFFFu)), gpu::kOk);
        EXPECT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
    }
    loader.join();
    EXPECT_EQ(gputest::RenderTargetPixels(*d)[63 * 64 + 63], 0xFF204060u);
}

// With the pixel filling off, a frame's clear, rectangle, triangles and
// lines are handed to the band threads all the same, as many as when it is
// on, and the target keeps the pixels it held; on (as by default) the same
// frame is drawn.
TEST_F(BandedRaster, UnfilledFramesAreHandedOnAndLeaveTheirPixels) {
    constexpr int kSize = 64;
    const gpu::DevicePtr d = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(d);
    d->SetRasterThreads(4);
    EXPECT_TRUE(gpu::PixelsFilled());
    constexpr uint32_t kHeld = 0xFF123456u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, kHeld, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
    {
        // Asked for, so that it is not rasterized within the frames below.
        std::vector<uint32_t> held;
        int32_t w = 0, h = 0;
        d->GetLastPresentedFrame(held, w, h);
        EXPECT_EQ(held, std::vector<uint32_t>(size_t(kSize) * kSize, kHeld));
    }
    struct Shown {
        uint64_t taken = 0;
        std::vector<uint32_t> pixels;
    };
    auto frame = [&](bool filled) {
        gpu::SetPixelsFilled(filled);
        const uint64_t before = gpu::detail::DrawQueue::Taken();
        EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
        EXPECT_EQ(DrawList(*d, Quad(0, 0, kSize, kSize / 2, kRed)), gpu::kOk);
        EXPECT_EQ(
            DrawList(*d, {{0, 32, 0, 1, kGreen, 0, 0}, {64, 40, 0, 1, kGreen, 0, 0}, {8, 64, 0, 1, kGreen, 0, 0}}),
            gpu::kOk);
        const std::vector<TLVertex> line = {{1, 1, 0, 1, kGreen, 0, 0}, {62, 60, 0, 1, kGreen, 0, 0}};
        EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::LineList, 1, line.data(), sizeof(TLVertex)), gpu::kOk);
        EXPECT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
        Shown shown;
        int32_t w = 0, h = 0;
        d->GetLastPresentedFrame(shown.pixels, w, h);
        shown.taken = gpu::detail::DrawQueue::Taken() - before;
        gpu::SetPixelsFilled(true);
        return shown;
    };
    const Shown unfilled = frame(false);
    EXPECT_GT(unfilled.taken, 0u);
    EXPECT_EQ(unfilled.pixels, std::vector<uint32_t>(size_t(kSize) * kSize, kHeld));
    const Shown filled = frame(true);
    EXPECT_EQ(filled.taken, unfilled.taken);
    ASSERT_EQ(filled.pixels.size(), size_t(kSize) * kSize);
    EXPECT_EQ(filled.pixels[size_t(10 * kSize + 40)], kRed);
    EXPECT_EQ(filled.pixels[size_t(40 * kSize + 20)], kGreen);
    EXPECT_EQ(filled.pixels[size_t(62 * kSize + 60)], 0xFF000000u);
}

// --- work nobody reads ---

// Primitives the band threads take while `work` runs.
template<class F>
uint64_t TakenBy(F&& work) {
    const uint64_t before = gpu::detail::DrawQueue::Taken();
    work();
    return gpu::detail::DrawQueue::Taken() - before;
}

// Draws a clear wholly covers before anything reads them are dropped unrun
// (the bands take no more than the clear alone); a clear that leaves part
// of the target, or of the depth the draws wrote, keeps them, and what they
// left shows.
TEST_F(BandedRaster, DrawsWhollyClearedBeforeAnyReadAreDropped) {
    constexpr int kSize = 32;
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGrey = 0xFF808080u;
    struct Case {
        const char* name;
        bool depthSurface;
        uint32_t clearFlags;
        bool partRect; // the clear covers the top-left quarter only
        bool dropped;
    };
    const Case cases[] = {
        {"the whole target, no depth surface", false, gpu::kClearTarget, false, true},
        {"the whole target and depth", true, gpu::kClearTarget | gpu::kClearZBuffer, false, true},
        {"part of the target", false, gpu::kClearTarget, true, false},
        {"the target, not the depth the draws wrote", true, gpu::kClearTarget, false, false},
    };
    for (const Case& c : cases)
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
            const gpu::DevicePtr d = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, c.depthSurface);
            ASSERT_TRUE(d);
            d->SetRasterThreads(threads);
            const gpu::Rect quarter{0, 0, kSize / 2, kSize / 2};
            auto clear = [&] {
                EXPECT_EQ(d->Clear(c.partRect ? 1 : 0, c.partRect ? &quarter : nullptr, c.clearFlags, kGrey, 1.0f, 0),
                    gpu::kOk);
            };
            const uint64_t clearAlone = TakenBy([&] {
                clear();
                (void)gputest::RenderTargetPixels(*d);
            });
            std::vector<uint32_t> px;
            const uint64_t withDraws = TakenBy([&] {
                for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawList(*d, Quad(0, 0, kSize, kSize, kRed)), gpu::kOk);
                clear();
                px = gputest::RenderTargetPixels(*d);
            });
            EXPECT_EQ(withDraws == clearAlone, c.dropped) << withDraws << " taken, the clear alone " << clearAlone;
            EXPECT_EQ(px[size_t(5 * kSize + 5)], kGrey);
            EXPECT_EQ(px[size_t(25 * kSize + 25)], c.partRect ? kRed : kGrey);
            if (c.depthSurface) {
                // The depth the kept draws wrote turns a second draw away.
                ASSERT_EQ(d->SetRenderState(gpu::kRsZFunc, gpu::kCmpLess), gpu::kOk);
                ASSERT_EQ(DrawList(*d, Quad(0, 0, kSize, kSize, kBlue)), gpu::kOk);
                EXPECT_EQ(gputest::RenderTargetPixels(*d)[size_t(25 * kSize + 25)], c.dropped ? kBlue : kGrey);
            }
        }
}

// Frames presented headless that nobody asks for are not rasterized; the
// last one, asked for, shows its own pixels, whatever has been drawn into
// the back buffer since, and the back buffer holds the frame with the later
// draws over it (the depth the frame wrote included).
TEST_F(BandedRaster, HeadlessFramesAreRasterizedWhenAskedFor) {
    constexpr int kSize = 32;
    constexpr uint32_t kBlue = 0xFF0000FFu;
    auto background = [](int frame) { return 0xFF000000u | uint32_t(frame * 0x10); };
    auto square = [](int frame) { return 0xFF000000u | (uint32_t(frame * 0x10) << 16); };
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const gpu::DevicePtr d = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, true);
        ASSERT_TRUE(d);
        d->SetRasterThreads(threads);
        constexpr int kFrames = 10;
        const uint64_t unseen = TakenBy([&] {
            for (int f = 1; f <= kFrames; ++f) {
                EXPECT_EQ(
                    d->Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, background(f), 1.0f, 0), gpu::kOk);
                EXPECT_EQ(DrawList(*d, Quad(8, 8, 24, 24, square(f))), gpu::kOk);
                EXPECT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
            }
        });
        EXPECT_EQ(unseen, 0u);
        // Over the presented frame, in the back buffer only: a blue band at
        // the depth of the frame's square, which turns it away there.
        std::vector<uint32_t> frame;
        int32_t w = 0, h = 0;
        EXPECT_GT(TakenBy([&] {
            ASSERT_EQ(d->SetRenderState(gpu::kRsZFunc, gpu::kCmpLess), gpu::kOk);
            ASSERT_EQ(DrawList(*d, Quad(0, 12, kSize, 20, kBlue)), gpu::kOk);
            d->GetLastPresentedFrame(frame, w, h);
        }),
            0u);
        ASSERT_EQ(frame.size(), size_t(kSize) * kSize);
        EXPECT_EQ(frame[size_t(2 * kSize + 2)], background(kFrames));
        EXPECT_EQ(frame[size_t(16 * kSize + 16)], square(kFrames));
        EXPECT_EQ(frame[size_t(16 * kSize + 2)], background(kFrames));

        const std::vector<uint32_t> back = gputest::RenderTargetPixels(*d);
        EXPECT_EQ(back[size_t(2 * kSize + 2)], background(kFrames));
        EXPECT_EQ(back[size_t(16 * kSize + 16)], square(kFrames)); // behind the square's depth
        EXPECT_EQ(back[size_t(16 * kSize + 2)], kBlue);
        ASSERT_EQ(d->SetRenderState(gpu::kRsZFunc, gpu::kCmpLessEqual), gpu::kOk);
    }
}

// A window that shows nothing (a headless one) leaves the frames presented
// to it unmade; one that says so but looks all the same gets the pixels of
// each.
TEST_F(BandedRaster, FramesAWindowDoesNotLookAtAreNotRasterized) {
    class Sink : public gpu::PresentSink {
    public:
        void GetClientSize(int32_t& w, int32_t& h) override { w = h = 16; }
        void PresentFrame(const gpu::FramePixels& frame, int32_t pitchPixels, int32_t, int32_t, const gpu::Rect&,
            const gpu::Rect&) override {
            if (looks) centre = frame.Pixels()[8 * size_t(pitchPixels) + 8];
        }
        bool ShowsFrames() const override { return false; }
        bool looks = false;
        uint32_t centre = 0;
    };
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        Sink sink;
        gpu::PresentParameters pp;
        pp.enableAutoDepthStencil = false;
        gpu::DevicePtr d;
        ASSERT_EQ(gpu::Adapter::Get().CreateDevice(gpu::DeviceType::Hal, &sink, 0, pp, d), gpu::kOk);
        ASSERT_EQ(d->SetFVF(gputest::kTLFvf), gpu::kOk);
        d->SetRasterThreads(threads);
        auto frames = [&](int count) {
            return TakenBy([&] {
                for (int f = 1; f <= count; ++f) {
                    EXPECT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
                    EXPECT_EQ(DrawList(*d, Quad(4, 4, 12, 12, 0xFF000000u | uint32_t(f))), gpu::kOk);
                    EXPECT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
                }
            });
        };
        EXPECT_EQ(frames(5), 0u);
        sink.looks = true;
        EXPECT_GT(frames(3), 0u);
        EXPECT_EQ(sink.centre, 0xFF000003u);
    }
}

// A whole clear of the depth surface to the value a whole clear left in it,
// with nothing written there since, changes no word and is left out: each
// frame of a run that writes depth, clears to another value or not at all
// between such clears shows what the same frame shows on a new device.
TEST_F(BandedRaster, DepthClearsLeftOutChangeNoPixel) {
    constexpr int kSize = 32;
    struct Frame {
        uint32_t flags; // what the frame clears
        float z;        // to what depth
        bool nearQuad;  // a quad drawn in front, writing depth
    };
    const uint32_t both = gpu::kClearTarget | gpu::kClearZBuffer;
    const Frame frames[] = {
        {both, 1.0f, false},
        {both, 1.0f, false},
        {both, 1.0f, true},
        {both, 1.0f, false},
        {both, 0.5f, false},
        {both, 0.5f, false},
        {gpu::kClearZBuffer, 1.0f, false},
        {gpu::kClearZBuffer, 1.0f, true},
        {gpu::kClearTarget, 1.0f, false},
        {both, 1.0f, false},
    };
    auto draw = [](gpu::Device& d, int threads, const Frame& f) {
        d.SetRasterThreads(threads);
        EXPECT_EQ(d.BeginScene(), gpu::kOk);
        EXPECT_EQ(d.Clear(0, nullptr, f.flags, 0xFF000000u, f.z, 0), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsZEnable, 1), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsZWriteEnable, 1), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsZFunc, gpu::kCmpLessEqual), gpu::kOk);
        EXPECT_EQ(d.SetRenderState(gpu::kRsCullMode, gpu::kCullNone), gpu::kOk);
        auto quad = [](float x0, float y0, float x1, float y1, float z, uint32_t colour) {
            return std::vector<TLVertex>{{x0, y0, z, 1, colour, 0, 0}, {x1, y0, z, 1, colour, 0, 0},
                {x1, y1, z, 1, colour, 0, 0}, {x0, y0, z, 1, colour, 0, 0}, {x1, y1, z, 1, colour, 0, 0},
                {x0, y1, z, 1, colour, 0, 0}};
        };
        if (f.nearQuad) {
            EXPECT_EQ(DrawList(d, quad(4, 4, 20, 20, 0.2f, 0xFFFF0000u)), gpu::kOk);
        }
        EXPECT_EQ(DrawList(d, quad(0, 0, kSize, kSize, 0.6f, 0xFF00FF00u)), gpu::kOk);
        EXPECT_EQ(d.EndScene(), gpu::kOk);
        EXPECT_EQ(d.Present(nullptr, nullptr), gpu::kOk);
    };
    for (const int threads : {1, 3}) {
        ShowingWindow window(kSize, kSize);
        const gpu::DevicePtr d = MakeShownDevice(window, kSize, kSize, true);
        ASSERT_TRUE(d);
        for (size_t k = 0; k < std::size(frames); ++k) {
            SCOPED_TRACE(::testing::Message() << "frame " << k << ", " << threads << " raster threads");
            draw(*d, threads, frames[k]);
            // The frames before, as far back as the last that cleared both.
            ShowingWindow freshWindow(kSize, kSize);
            const gpu::DevicePtr fresh = MakeShownDevice(freshWindow, kSize, kSize, true);
            ASSERT_TRUE(fresh);
            size_t from = k;
            while (frames[from].flags != both) --from;
            for (size_t j = from; j <= k; ++j) draw(*fresh, threads, frames[j]);
            EXPECT_EQ(window.last, freshWindow.last);
        }
    }
}

// Blended triangles over the whole of a `size` square target on `threads`
// threads, many more pixels than a draw waits for before it is handed on.
void DrawOverlappingTriangles(gpu::Device& d, int size, int threads) {
    d.SetRasterThreads(threads);
    EXPECT_EQ(d.SetRenderState(gpu::kRsCullMode, gpu::kCullNone), gpu::kOk);
    EXPECT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
    EXPECT_EQ(d.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendSrcAlpha), gpu::kOk);
    EXPECT_EQ(d.SetRenderState(gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha), gpu::kOk);
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    const float side = float(size);
    for (int i = 0; i < 16; ++i) {
        const uint32_t colour = 0x90000000u | (uint32_t(i + 1) * 0x2B3C4Du & 0xFFFFFFu);
        const float shift = float(i * 7);
        EXPECT_EQ(DrawList(d,
                      {{shift, 0, 0, 1, colour, 0, 0}, {side, shift, 0, 1, colour ^ 0xFFFFu, 0, 0},
                          {0, side - shift, 0, 1, colour ^ 0xFF00FFu, 0, 0}}),
            gpu::kOk);
    }
}

// Waits until the band threads have taken some of what was recorded since
// Taken() was `before` (nothing read meanwhile); false when they never do.
bool TakenWhileUnread(uint64_t before) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gpu::detail::DrawQueue::Taken() == before)
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// A device whose window shows every frame hands the frame's bands to its
// workers while the frame is still recorded: they are rasterized before
// anything reads a pixel, and the window is shown the pixels of a device
// whose frames nobody sees. Draws handed on before a clear that covers the
// whole target are drawn all the same (their bands may be running), and the
// clear comes over them.
TEST_F(BandedRaster, FramesAWindowShowsAreRasterizedWhileRecorded) {
    constexpr int kSize = 128;
    constexpr uint32_t kGrey = 0xFF808080u;
    ShowingWindow window(kSize, kSize);
    const gpu::DevicePtr shown = MakeShownDevice(window, kSize, kSize, false);
    const gpu::DevicePtr unseen = MakeDevice(kSize, kSize, gpu::Format::X8R8G8B8, false);
    ASSERT_TRUE(shown && unseen);
    auto draw = [](gpu::Device& d) { DrawOverlappingTriangles(d, kSize, 4); };

    const uint64_t before = gpu::detail::DrawQueue::Taken();
    draw(*shown);
    EXPECT_TRUE(TakenWhileUnread(before));
    ASSERT_EQ(shown->Present(nullptr, nullptr), gpu::kOk);
    draw(*unseen);
    ASSERT_EQ(unseen->Present(nullptr, nullptr), gpu::kOk);
    std::vector<uint32_t> unseenFrame;
    int32_t w = 0, h = 0;
    unseen->GetLastPresentedFrame(unseenFrame, w, h);
    ASSERT_EQ(unseenFrame.size(), size_t(kSize) * kSize);
    EXPECT_NE(unseenFrame[size_t(64 * kSize + 64)], 0xFF000000u);
    EXPECT_EQ(window.last, unseenFrame);

    // Handed on, then wholly cleared before anything reads them.
    const uint64_t again = gpu::detail::DrawQueue::Taken();
    draw(*shown);
    EXPECT_TRUE(TakenWhileUnread(again));
    ASSERT_EQ(shown->Clear(0, nullptr, gpu::kClearTarget, kGrey, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(shown->Present(nullptr, nullptr), gpu::kOk);
    EXPECT_EQ(window.last, std::vector<uint32_t>(size_t(kSize) * kSize, kGrey));
}

// The recording thread is not kept on a core, and the scheduler may leave
// it on the one core a worker is kept on (a window's program on two cores
// has one worker). That worker leaves its core to the recording thread;
// moved to the other core, it still takes the bands of a shown frame while
// the frame is recorded.
TEST_F(BandedRaster, AWorkerOnTheRecordingThreadsCoreStillTakesBands) {
    // The thread's cores, put back however the test ends.
    struct Cores {
        cpu_set_t old;
        Cores() {
            CPU_ZERO(&old);
            (void)sched_getaffinity(0, sizeof old, &old);
        }
        ~Cores() { (void)sched_setaffinity(0, sizeof old, &old); }
    } const was;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE && cores.size() < 2; ++c)
        if (CPU_ISSET(c, &was.old)) cores.push_back(c);
    if (cores.size() < 2) GTEST_SKIP() << "one core: the worker has nowhere else to go";
    auto keepOn = [](std::initializer_list<int> on) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int c : on) CPU_SET(c, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    constexpr int kSize = 128;
    ShowingWindow window(kSize, kSize);
    // Made on two cores, the device's one worker is kept on the second.
    ASSERT_TRUE(keepOn({cores[0], cores[1]}));
    const gpu::DevicePtr shown = MakeShownDevice(window, kSize, kSize, false);
    ASSERT_TRUE(shown);
    shown->SetRasterThreads(2);
    ASSERT_TRUE(keepOn({cores[1]}));
    for (int frame = 0; frame < 3; ++frame) {
        const uint64_t before = gpu::detail::DrawQueue::Taken();
        DrawOverlappingTriangles(*shown, kSize, 2);
        ASSERT_TRUE(TakenWhileUnread(before)) << "frame " << frame;
        ASSERT_EQ(shown->Present(nullptr, nullptr), gpu::kOk);
    }
}

// A texture target drawn, sampled by a frame presented headless, then
// wholly redrawn: the frame, asked for afterwards, shows what it sampled,
// and the back buffer what was drawn after.
TEST_F(BandedRaster, PresentedFramesKeepTheTexturesTheySampled) {
    constexpr int kSize = kCanvasSize;
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const Canvas made = MakeCanvas(threads);
        const gpu::DevicePtr& d = made.device;
        ASSERT_TRUE(d && made.back && made.texture);
        const gpu::SurfacePtr& back = made.back;
        const gpu::TexturePtr& canvas = made.texture;
        auto frame = [&](uint32_t canvasColour, float right) {
            ASSERT_EQ(d->SetRenderTarget(0, canvas->GetSurfaceLevel(0)), gpu::kOk);
            ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, canvasColour, 1.0f, 0), gpu::kOk);
            ASSERT_EQ(d->SetRenderTarget(0, back), gpu::kOk);
            ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, kBlack, 1.0f, 0), gpu::kOk);
            ASSERT_EQ(d->SetTexture(0, canvas), gpu::kOk);
            ASSERT_EQ(DrawList(*d, Quad(0, 0, right, kSize, 0xFFFFFFFFu)), gpu::kOk);
            ASSERT_EQ(d->SetTexture(0, nullptr), gpu::kOk);
        };
        frame(kRed, kSize);
        ASSERT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
        frame(kGreen, kSize / 2);
        std::vector<uint32_t> shown;
        int32_t w = 0, h = 0;
        d->GetLastPresentedFrame(shown, w, h);
        EXPECT_EQ(shown, std::vector<uint32_t>(size_t(kSize) * kSize, kRed));
        const std::vector<uint32_t> now = gputest::Pixels(*back);
        EXPECT_EQ(now[size_t(5 * kSize + 5)], kGreen);
        EXPECT_EQ(now[size_t(5 * kSize + 25)], kBlack);
    }
}

// A frame that draws into a texture target between its draws into the back
// buffer (a picture made for the frame) leaves the frame presented before
// it unrun where it clears the texture wholly first, and has that frame run
// first where it draws over the texture that frame sampled: the later frame
// takes as much as the first one did, or more. Either way the frame before,
// asked for, shows what it sampled, and the back buffer the later frame.
TEST_F(BandedRaster, AFrameBeforeRunsFirstOnlyWhereALaterFrameMeetsIt) {
    constexpr int kSize = kCanvasSize;
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
    struct Case {
        const char* name;
        bool clearTexture; // else a quad is drawn over it
        bool frameBeforeRuns;
    };
    const Case cases[] = {
        {"the texture wholly cleared", true, false},
        {"the texture drawn over", false, true},
    };
    for (const Case& c : cases)
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
            const Canvas made = MakeCanvas(threads);
            const gpu::DevicePtr& d = made.device;
            ASSERT_TRUE(d && made.back && made.texture);
            const gpu::SurfacePtr& back = made.back;
            const gpu::TexturePtr& canvas = made.texture;
            // Blue over the top half, the texture made anew in between, and
            // the texture over the bottom half.
            auto frame = [&](uint32_t canvasColour) {
                ASSERT_EQ(d->SetRenderTarget(0, back), gpu::kOk);
                ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, kBlack, 1.0f, 0), gpu::kOk);
                ASSERT_EQ(DrawList(*d, Quad(0, 0, kSize, kSize / 2, kBlue)), gpu::kOk);
                ASSERT_EQ(d->SetRenderTarget(0, canvas->GetSurfaceLevel(0)), gpu::kOk);
                if (c.clearTexture)
                    ASSERT_EQ(d->Clear(0, nullptr, gpu::kClearTarget, canvasColour, 1.0f, 0), gpu::kOk);
                else
                    ASSERT_EQ(DrawList(*d, Quad(0, 0, kSize, kSize, canvasColour)), gpu::kOk);
                ASSERT_EQ(d->SetRenderTarget(0, back), gpu::kOk);
                ASSERT_EQ(d->SetTexture(0, canvas), gpu::kOk);
                ASSERT_EQ(DrawList(*d, Quad(0, kSize / 2, kSize, kSize, 0xFFFFFFFFu)), gpu::kOk);
                ASSERT_EQ(d->SetTexture(0, nullptr), gpu::kOk);
            };
            const uint64_t first = TakenBy([&] { frame(kRed); });
            ASSERT_EQ(d->Present(nullptr, nullptr), gpu::kOk);
            const uint64_t later = TakenBy([&] { frame(kGreen); });
            EXPECT_EQ(later > first, c.frameBeforeRuns) << later << " taken, the first frame " << first;
            EXPECT_GE(later, first);

            std::vector<uint32_t> shown;
            int32_t w = 0, h = 0;
            d->GetLastPresentedFrame(shown, w, h);
            ASSERT_EQ(shown.size(), size_t(kSize) * kSize);
            EXPECT_EQ(shown[size_t(5 * kSize + 5)], kBlue);
            EXPECT_EQ(shown[size_t(25 * kSize + 5)], kRed);
            const std::vector<uint32_t> now = gputest::Pixels(*back);
            EXPECT_EQ(now[size_t(5 * kSize + 5)], kBlue);
            EXPECT_EQ(now[size_t(25 * kSize + 5)], kGreen);
        }
}

TEST(QueueLock, LetsOneThreadInAtATime) {
    // Threads that take it short and long (a draw, a finish that sleeps),
    // each adding to a count the lock alone guards: none is lost, and no
    // thread sees another inside. The long holds make the others wait past
    // their spinning.
    gpu::detail::QueueLock lock;
    int64_t count = 0;
    int inside = 0;
    bool overlapped = false;
    constexpr int kThreads = 4, kRounds = 20000;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard hold(lock);
                // Read, yield the core now and then, write back: two threads
                // inside at once lose counts.
                const int64_t seen = count;
                if (++inside != 1) overlapped = true;
                if (i % 64 == 0) std::this_thread::yield();
                count = seen + 1;
                if (t == 0 && i % 2000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --inside;
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(count, int64_t(kThreads) * kRounds);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}

} // namespace
