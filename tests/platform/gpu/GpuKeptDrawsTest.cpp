// Draws whose pixels do not depend on the target's, made again unchanged
// scene after scene on a device whose frames are shown, are kept and written
// again as they were: every scene's
// pixels are those a new device draws for the same scene, whatever changes
// between scenes (a texel, a vertex, a state, the viewport, the texture), on
// one raster thread and on several (the kept pixels split into bands).
#include "GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

KV_THREADED_SUITE(KeptDrawsTest);

namespace keptdraws {
namespace {

using namespace gpu;
using namespace gputest;

constexpr uint32_t kKeptW = 61, kKeptH = 47;

std::vector<uint32_t> Texels(uint32_t seed) {
    std::vector<uint32_t> t(16 * 16);
    for (uint32_t& v : t) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    return t;
}

// What a scene draws; a case changes it from one scene on.
struct Scene {
    std::vector<uint32_t> texels = Texels(7);
    float shiftX = 0;                 // added to the second quad's x
    uint32_t filter = kTexfLinear;    // of the sampler
    uint32_t colourOp = kTopModulate; // of stage 0
    Viewport viewport{0, 0, kKeptW, kKeptH, 0, 1};
    uint32_t gouraud = 0xFF20C040u;    // a corner colour of the fan
    bool texelsOfTheirOwn = false;     // a texture made for the scene (same texels)
    uint32_t gridMiddle = 0xFF808080u; // the colour of a vertex in the middle of the grid
};

// A strip along the bottom cut into many small Gouraud-shaded quads, drawn
// as one list of triangles (the ground is drawn so): a draw of thousands of
// vertex bytes, one of them in the middle given the scene's colour.
std::vector<TLVertex> Grid(uint32_t middleColour) {
    constexpr int kColumns = 40, kRows = 4;
    std::vector<TLVertex> v;
    auto colour = [](int i, int j) { return 0xFF000000u | uint32_t(i * 6) << 16 | uint32_t(j * 60) << 8 | 0x40u; };
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const float x0 = 1 + i * 1.5f, x1 = x0 + 1.5f, y0 = 36 + j * 2.5f, y1 = y0 + 2.5f;
            const TLVertex a{x0, y0, 0, 1, colour(i, j), 0, 0}, b{x1, y0, 0, 1, colour(i + 1, j), 0, 0};
            const TLVertex c{x1, y1, 0, 1, colour(i + 1, j + 1), 0, 0}, e{x0, y1, 0, 1, colour(i, j + 1), 0, 0};
            v.insert(v.end(), {a, b, c, a, c, e});
        }
    v[v.size() / 2 + 1].colour = middleColour;
    return v;
}

// Clears, then draws a textured quad drawn at a scale of its texture's, a
// Gouraud-shaded fan, a line strip, the grid (all replacing the target's
// pixels), and a quad blended over them.
void DrawScene(Device& d, const Scene& s, const TexturePtr& shared) {
    ASSERT_EQ(d.BeginScene(), kOk);
    ASSERT_EQ(d.SetViewport(Viewport{0, 0, kKeptW, kKeptH, 0, 1}), kOk);
    ASSERT_EQ(d.Clear(0, nullptr, kClearTarget, 0xFF102030u, 1.0f, 0), kOk);
    ASSERT_EQ(d.SetViewport(s.viewport), kOk);
    const TexturePtr texture = s.texelsOfTheirOwn ? MakeTexture(d, 16, 16, s.texels) : shared;
    ASSERT_EQ(d.SetTexture(0, texture), kOk);
    ASSERT_EQ(d.SetSamplerState(0, kSampMagFilter, s.filter), kOk);
    ASSERT_EQ(d.SetSamplerState(0, kSampMinFilter, s.filter), kOk);
    ASSERT_EQ(d.SetSamplerState(0, kSampAddressU, kTaddressClamp), kOk);
    ASSERT_EQ(d.SetSamplerState(0, kSampAddressV, kTaddressClamp), kOk);
    ASSERT_EQ(d.SetTextureStageState(0, kTssColorOp, s.colourOp), kOk);
    ASSERT_EQ(d.SetRenderState(kRsAlphaBlendEnable, 0), kOk);
    ASSERT_EQ(DrawList(d, Quad(3, 2, 35, 34, 0xFFFFFFFFu, 0, 0, 1, 1)), kOk);
    ASSERT_EQ(
        DrawList(d, Quad(30.5f + s.shiftX, 20.25f, 58.5f + s.shiftX, 45.75f, 0xFFC0A080u, 0.1f, 0, 0.9f, 1)), kOk);
    const TLVertex fan[] = {{20, 40, 0, 1, s.gouraud, 0, 0}, {5, 10, 0, 1, 0xFF0000FFu, 1, 0},
        {40, 5, 0, 1, 0xFFFF0000u, 1, 1}, {55, 30, 0, 1, 0xFF00FF00u, 0, 1}};
    ASSERT_EQ(d.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, fan, sizeof(TLVertex)), kOk);
    ASSERT_EQ(d.SetTexture(0, nullptr), kOk);
    const TLVertex strip[] = {
        {1, 45, 0, 1, 0xFFFFFF00u, 0, 0}, {59, 1, 0, 1, 0xFF00FFFFu, 0, 0}, {59, 45, 0, 1, 0xFFFF00FFu, 0, 0}};
    ASSERT_EQ(d.DrawPrimitiveUP(PrimitiveType::LineStrip, 2, strip, sizeof(TLVertex)), kOk);
    const std::vector<TLVertex> grid = Grid(s.gridMiddle);
    ASSERT_EQ(
        d.DrawPrimitiveUP(PrimitiveType::TriangleList, uint32_t(grid.size() / 3), grid.data(), sizeof(TLVertex)), kOk);
    ASSERT_EQ(d.SetRenderState(kRsAlphaBlendEnable, 1), kOk);
    ASSERT_EQ(d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha), kOk);
    ASSERT_EQ(d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha), kOk);
    ASSERT_EQ(DrawList(d, Quad(10, 12, 50, 30, 0x80FFFFFFu)), kOk);
    ASSERT_EQ(d.EndScene(), kOk);
}

// A window that shows every frame: its device rasterizes as it records,
// and keeps draws (a headless one rasterizes only what is read).
class ShowingWindow : public PresentSink {
public:
    void GetClientSize(int32_t& w, int32_t& h) override { w = int32_t(kKeptW), h = int32_t(kKeptH); }
    void PresentFrame(const FramePixels&, int32_t, int32_t, int32_t, const Rect&, const Rect&) override {}
    bool ShowsFrames() const override { return true; }
};

class KeptDrawsTest : public DeviceTest {
protected:
    DevicePtr MakeShownDevice() {
        PresentParameters pp;
        pp.backBufferWidth = kKeptW;
        pp.backBufferHeight = kKeptH;
        pp.backBufferFormat = Format::X8R8G8B8;
        pp.enableAutoDepthStencil = false;
        DevicePtr device;
        EXPECT_EQ(
            Adapter::Get().CreateDevice(DeviceType::Hal, &window_, kCreateSoftwareVertexProcessing, pp, device), kOk);
        if (device) {
            EXPECT_EQ(device->SetFVF(kTLFvf), kOk);
        }
        return device;
    }

private:
    ShowingWindow window_;
};

TEST_F(KeptDrawsTest, ScenesGiveTheNewDevicesPixelsWhateverChangesBetweenThem) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"nothing", [](Scene&) {}},
        {"a texel", [](Scene& s) { s.texels[5 * 16 + 9] ^= 0x00FF8001u; }},
        {"a quad moved by a pixel", [](Scene& s) { s.shiftX = -1; }},
        {"a quad moved by a fraction", [](Scene& s) { s.shiftX = 0.25f; }},
        {"a vertex colour", [](Scene& s) { s.gouraud = 0xFF21C040u; }},
        {"a vertex colour in the middle of a large draw", [](Scene& s) { s.gridMiddle = 0xFF8180FFu; }},
        {"the filter", [](Scene& s) { s.filter = kTexfPoint; }},
        {"the stage's operation", [](Scene& s) { s.colourOp = kTopSelectArg1; }},
        {"the viewport",
            [](Scene& s) {
                s.viewport = Viewport{4, 3, kKeptW - 9, kKeptH - 5, 0, 1};
            }},
        {"a texture of its own", [](Scene& s) { s.texelsOfTheirOwn = true; }},
    };
    constexpr int kScenes = 6, kChangedFrom = 3;
    for (const int threads : {1, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " raster threads");
            const DevicePtr d = MakeShownDevice();
            ASSERT_TRUE(d);
            d->SetRasterThreads(threads);
            Scene scene;
            const TexturePtr texture = MakeTexture(*d, 16, 16, scene.texels);
            for (int k = 0; k < kScenes; ++k) {
                // The change holds from one scene on, and then comes and
                // goes every other scene.
                Scene now;
                if (k == kChangedFrom || (k > kChangedFrom && k % 2 == 0)) c.change(now);
                if (now.texels != scene.texels) {
                    LockedRect lr;
                    ASSERT_EQ(texture->LockRect(0, lr, nullptr), kOk);
                    for (size_t y = 0; y < 16; ++y)
                        std::memcpy(
                            static_cast<uint8_t*>(lr.bits) + y * size_t(lr.pitch), now.texels.data() + y * 16, 16 * 4);
                    ASSERT_EQ(texture->UnlockRect(0), kOk);
                }
                scene = now;
                DrawScene(*d, scene, texture);
                const DevicePtr fresh = MakeDevice(kKeptW, kKeptH, Format::X8R8G8B8, false);
                ASSERT_TRUE(fresh);
                DrawScene(*fresh, scene, MakeTexture(*fresh, 16, 16, scene.texels));
                EXPECT_EQ(RenderTargetPixels(*d), RenderTargetPixels(*fresh)) << "scene " << k;
            }
        }
}

// A draw kept from a scene is written again into a target that now holds
// other pixels: only the pixels it wrote change, the others keep what the
// target holds.
TEST_F(KeptDrawsTest, KeptPixelsLeaveTheRestOfTheTargetAlone) {
    const DevicePtr d = MakeShownDevice();
    ASSERT_TRUE(d);
    const Scene scene;
    const TexturePtr texture = MakeTexture(*d, 16, 16, scene.texels);
    for (int k = 0; k < 4; ++k) {
        const uint32_t background = 0xFF000000u | (0x00102030u * uint32_t(k + 1));
        ASSERT_EQ(d->BeginScene(), kOk);
        ASSERT_EQ(d->Clear(0, nullptr, kClearTarget, background, 1.0f, 0), kOk);
        ASSERT_EQ(d->SetTexture(0, texture), kOk);
        ASSERT_EQ(d->SetRenderState(kRsAlphaBlendEnable, 0), kOk);
        ASSERT_EQ(DrawList(*d, Quad(10.5f, 7.25f, 30.5f, 20.75f, 0xFFFFFFFFu)), kOk);
        ASSERT_EQ(d->EndScene(), kOk);
        const DevicePtr fresh = MakeDevice(kKeptW, kKeptH, Format::X8R8G8B8, false);
        ASSERT_TRUE(fresh);
        ASSERT_EQ(fresh->BeginScene(), kOk);
        ASSERT_EQ(fresh->Clear(0, nullptr, kClearTarget, background, 1.0f, 0), kOk);
        ASSERT_EQ(fresh->SetTexture(0, MakeTexture(*fresh, 16, 16, scene.texels)), kOk);
        ASSERT_EQ(DrawList(*fresh, Quad(10.5f, 7.25f, 30.5f, 20.75f, 0xFFFFFFFFu)), kOk);
        ASSERT_EQ(fresh->EndScene(), kOk);
        EXPECT_EQ(RenderTargetPixels(*d), RenderTargetPixels(*fresh)) << "scene " << k;
    }
}

} // namespace
} // namespace keptdraws
