// The loading screen: its images, its layout at two window sizes, the
// indicator's turn and golden pictures of both forms.
#include "GoldenImage.h"
#include "GfxTestSupport.h"

#include "gfx/LoadingScreen.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

// Draws CLoadingScreen on a headless engine device and checks what comes out at three levels: the
// recorded 2D draw calls, the calls to the text panel hook, and finished pictures. A typical test
// creates the device, writes the images to a temporary game folder, loads them, installs the hooks
// and the draw log, and calls Draw. The log is read by position: background, six banner tiles,
// then indicator and caption when the flag is 1. The clock is replaced as well, so the indicator's
// angle depends on the test alone.
KV_THREADED_SUITE(LoadingScreenGolden);
KV_THREADED_SUITE(LoadingScreenImages);
KV_THREADED_SUITE(LoadingScreenIndicator);
KV_THREADED_SUITE(LoadingScreenLayout);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;
using gfxtest::GameFolder;

// Game paths of the eight images, '/' separated.
const char* const kImageFiles[8] = {
    "Graphics/nowload/load01a.tga",
    "Graphics/nowload/load01b.tga",
    "Graphics/nowload/load01c.tga",
    "Graphics/nowload/load01d.tga",
    "Graphics/nowload/load01e.tga",
    "Graphics/nowload/load01f.tga",
    "Graphics/nowload/load02.tga",
    "Graphics/nowload/load03.tga",
};

// Distinct, recognisable images: banner tiles in six colours with a darker
// frame, an indicator with one bright corner, a striped caption.
void WriteImages(const GameFolder& folder, int skip = -1) {
    const uint32_t tileColours[6] = {0xFFC03030u, 0xFF30C030u, 0xFF3030C0u, 0xFFC0C030u, 0xFF30C0C0u, 0xFFC030C0u};
    for (int k = 0; k < 6; ++k) {
        // The default of -1 matches no image, so all eight are written.
        if (k == skip) continue;
        const uint32_t colour = tileColours[k];
        // The mask clears the top bit of each colour channel and keeps alpha: 0xFFC03030 becomes
        // 0xFF403030 on the frame. An ASSERT that fails in here leaves just this helper; the
        // calling test runs on.
        ASSERT_TRUE(gfxtest::WriteTga(folder.Path(kImageFiles[k]), 16, 16, [colour](uint32_t x, uint32_t y) {
            return (x == 0 || y == 0 || x == 15 || y == 15) ? (colour & 0xFF7F7F7Fu) : colour;
        }));
    }
    if (skip != 6) {
        // The opaque white 3 by 3 corner makes the turn visible, which an even square would hide;
        // the rest has about half alpha.
        ASSERT_TRUE(gfxtest::WriteTga(folder.Path(kImageFiles[6]), 8, 8,
            [](uint32_t x, uint32_t y) { return (x < 3 && y < 3) ? 0xFFFFFFFFu : 0x80FF8000u; }));
    }
    if (skip != 7) {
        // Stripes two pixels wide: x 0 and 1 are fully transparent, 2 and 3 white, and so on
        // across the 16 pixels.
        ASSERT_TRUE(gfxtest::WriteTga(folder.Path(kImageFiles[7]), 16, 4,
            [](uint32_t x, uint32_t) { return (x / 2) % 2 ? 0xFFFFFFFFu : 0x00000000u; }));
    }
}

// Sets the clock and records the text panels for the scope.
class LoadingHooks {
public:
    // Both hooks capture this and read the members when called, so assigning now_ after installing
    // them is early enough. The panel hook also needs a device in the singleton table, so an
    // EngineDevice must be alive whenever Draw runs.
    explicit LoadingHooks(uint32_t now) {
        SetLoadingScreenClock([this] { return now_; });
        SetLoadingPanelHook([this](LoadingPanel panel, int x, int y) {
            // The viewport is taken during the call because Draw puts the old one back before it
            // returns.
            gpu::Viewport viewport;
            EXPECT_EQ(SingletonTable.d3dDevice->GetDevice()->GetViewport(viewport), gpu::kOk);
            panels.push_back({panel, x, y, viewport});
        });
        now_ = now;
    }
    // The hooks point at this object, so they must be gone before its members are.
    ~LoadingHooks() {
        SetLoadingScreenClock(nullptr);
        SetLoadingPanelHook(nullptr);
    }
    // A copy would have a clock and a panel list of its own while the installed hooks went on
    // using the first object.
    LoadingHooks(const LoadingHooks&) = delete;
    LoadingHooks& operator=(const LoadingHooks&) = delete;

    // Takes effect at the next reading of the clock; the hook need not be installed again.
    void Set(uint32_t now) { now_ = now; }

    struct Panel {
        LoadingPanel panel;
        int x, y;
        gpu::Viewport viewport;
    };
    std::vector<Panel> panels;

private:
    uint32_t now_ = 0;
};

struct Quad {
    float x, y, width, height; // as placed (before the half-pixel offset)
};

// The axis-aligned quad a textured draw covers, with the half pixel taken off.
Quad TexturedQuad(const ScreenDrawCall& call) {
    // Vertex 0 is the top left corner and vertex 3 the bottom right. A tile placed at 51 with size
    // 256 has x from 50.5 to 306.5: adding the half pixel gives 51 again, and in the width it
    // cancels out.
    const ScreenVertex& tl = call.vertices[0];
    const ScreenVertex& br = call.vertices[3];
    return {tl.x + 0.5f, tl.y + 0.5f, br.x - tl.x, br.y - tl.y};
}

void ExpectQuad(const Quad& got, const Quad& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

// --- layout -------------------------------------------------------------------

TEST(LoadingScreenLayout, FollowsTheWindowWidthAndCentre) {
    struct Case {
        int width, height;
        std::vector<float> tileX;
        float tileY, tileSize;
        int memoryX, panelY, systemX;
        gpu::Viewport
            panelViewport; // of the memory panel (down to the window's bottom); the system panel's starts at systemX
        Quad indicator, caption;
    };
    // Sizes scale with width / 1600, and heights are counted from the window's middle. At 1600 the
    // tiles are 253 apart and end at the middle, 344 + 256 = 600; at 800 they are 126.5 apart and
    // 172 + 128 = 300. Panel positions are whole numbers, so 25.5 becomes 25 and a width of 355.5
    // becomes 355. The panel viewport reaches the bottom edge: 674 + 526 = 1200 and 337 + 263 =
    // 600.
    const Case cases[] = {
        {1600, 1200, {51, 304, 557, 810, 1063, 1316}, 344, 256, 51, 674, 800, {51, 674, 711, 526, 0, 1},
            {49, 624, 32, 32}, {90, 625, 256, 64}},
        {800, 600, {25.5f, 152, 278.5f, 405, 531.5f, 658}, 172, 128, 25, 337, 400, {25, 337, 355, 263, 0, 1},
            {24.5f, 312, 16, 16}, {45, 312.5f, 128, 32}},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EngineDevice engine(c.width, c.height);
        ASSERT_EQ(engine.created(), 1);
        GameFolder folder;
        WriteImages(folder);
        CLoadingScreen screen(&engine.d3d());
        ASSERT_EQ(screen.Load(), 1);
        LoadingHooks hooks(0);
        DrawLog log;
        screen.Draw(1);

        // An ASSERT, because the checks below index the log up to entry 8.
        ASSERT_EQ(log.calls.size(), 9u) << size;
        // The black background over the whole client area.
        EXPECT_EQ(log.calls[0].texture, nullptr) << size;
        EXPECT_EQ(log.calls[0].vertices[0].colour, 0xFF000000u) << size;
        // The background is placed without the half-pixel offset, so its last corner is exactly
        // the client size.
        EXPECT_FLOAT_EQ(log.calls[0].vertices[3].x, float(c.width)) << size;
        EXPECT_FLOAT_EQ(log.calls[0].vertices[3].y, float(c.height)) << size;
        for (int k = 0; k < 6; ++k) {
            const ScreenDrawCall& tile = log.calls[size_t(1 + k)];
            // Comparing texture pointers ties each position to its own image, so two swapped tiles
            // would be noticed even with the right layout.
            EXPECT_EQ(tile.texture, screen.images[size_t(k)]) << size << " tile " << k;
            ExpectQuad(TexturedQuad(tile), {c.tileX[size_t(k)], c.tileY, c.tileSize, c.tileSize},
                size + " tile " + std::to_string(k));
            EXPECT_EQ(tile.vertices[0].colour, 0xFFFFFFFFu);
        }
        // Clock 0: the indicator is not turned yet.
        EXPECT_EQ(log.calls[7].texture, screen.images[6]) << size;
        ExpectQuad(TexturedQuad(log.calls[7]), c.indicator, size + " indicator");
        EXPECT_EQ(log.calls[8].texture, screen.images[7]) << size;
        ExpectQuad(TexturedQuad(log.calls[8]), c.caption, size + " caption");

        ASSERT_EQ(hooks.panels.size(), 2u) << size;
        EXPECT_EQ(hooks.panels[0].panel, LoadingPanel::Memory);
        EXPECT_EQ(hooks.panels[0].x, c.memoryX) << size;
        EXPECT_EQ(hooks.panels[0].y, c.panelY) << size;
        EXPECT_EQ(hooks.panels[0].viewport, c.panelViewport) << size;
        gpu::Viewport system = c.panelViewport;
        // Only the left edge differs between the two panels; top, width and height are the same.
        system.x = uint32_t(c.systemX);
        EXPECT_EQ(hooks.panels[1].panel, LoadingPanel::SystemInfo);
        EXPECT_EQ(hooks.panels[1].x, c.systemX) << size;
        EXPECT_EQ(hooks.panels[1].y, c.panelY) << size;
        EXPECT_EQ(hooks.panels[1].viewport, system) << size;
    }
}

TEST(LoadingScreenLayout, FlagZeroLeavesOutIndicatorAndCaption) {
    EngineDevice engine(400, 300);
    ASSERT_EQ(engine.created(), 1);
    GameFolder folder;
    WriteImages(folder);
    CLoadingScreen screen(&engine.d3d());
    // Has to succeed for the checks below: the background is drawn with a null texture, which
    // would equal an image that failed to load.
    ASSERT_EQ(screen.Load(), 1);
    LoadingHooks hooks(500);
    DrawLog log;
    screen.Draw(0);
    // The background and the six tiles.
    ASSERT_EQ(log.calls.size(), 7u);
    for (const ScreenDrawCall& call : log.calls) {
        EXPECT_NE(call.texture, screen.images[6]);
        EXPECT_NE(call.texture, screen.images[7]);
    }
    // The flag does not affect the text panels; both are still drawn.
    EXPECT_EQ(hooks.panels.size(), 2u);
}

TEST(LoadingScreenLayout, RestoresFilteringAddressingAndViewport) {
    EngineDevice engine(400, 300);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    // Four different values, so mixing up the two filters or the two address modes on restoring
    // would show.
    EXPECT_EQ(d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfPoint), gpu::kOk);
    EXPECT_EQ(d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfAnisotropic), gpu::kOk);
    EXPECT_EQ(d.SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressWrap), gpu::kOk);
    EXPECT_EQ(d.SetSamplerState(0, gpu::kSampAddressV, gpu::kTaddressMirror), gpu::kOk);
    const gpu::Viewport viewport{5, 6, 300, 200, 0, 1};
    EXPECT_EQ(d.SetViewport(viewport), gpu::kOk);
    // Load is not called: the quads are drawn without images too, and the device state is what
    // counts here.
    CLoadingScreen screen(&engine.d3d());
    LoadingHooks hooks(0);
    DrawLog log;
    screen.Draw(1);
    uint32_t v = 0;
    EXPECT_EQ(d.GetSamplerState(0, gpu::kSampMagFilter, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTexfPoint));
    EXPECT_EQ(d.GetSamplerState(0, gpu::kSampMinFilter, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTexfAnisotropic));
    EXPECT_EQ(d.GetSamplerState(0, gpu::kSampAddressU, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTaddressWrap));
    EXPECT_EQ(d.GetSamplerState(0, gpu::kSampAddressV, v), gpu::kOk);
    EXPECT_EQ(v, uint32_t(gpu::kTaddressMirror));
    gpu::Viewport after;
    EXPECT_EQ(d.GetViewport(after), gpu::kOk);
    EXPECT_EQ(after, viewport);
    // The panels were drawn unfiltered inside their own viewports.
    ASSERT_EQ(hooks.panels.size(), 2u);
    // Shows that Draw did change the viewport on the way, so finding the old one afterwards means
    // it was put back.
    EXPECT_NE(hooks.panels[0].viewport, viewport);
}

TEST(LoadingScreenIndicator, TurnsTwoRadiansBackwardPerSecondOfSystemTime) {
    EngineDevice engine(1600, 1200);
    ASSERT_EQ(engine.created(), 1);
    CLoadingScreen screen(&engine.d3d());
    LoadingHooks hooks(0);
    const double kTwoPi = 2.0 * 3.14159265358979323846;
    for (uint32_t ms : {0u, 250u, 1000u, 1500u, 3000u}) {
        hooks.Set(ms);
        // A new log for each time, so the indicator is again entry 7.
        DrawLog log;
        screen.Draw(1);
        ASSERT_EQ(log.calls.size(), 9u);
        const ScreenDrawCall& indicator = log.calls[7];
        // The direction of the top edge (top-left to top-right) is the angle.
        const double dx = indicator.vertices[1].x - indicator.vertices[0].x;
        const double dy = indicator.vertices[1].y - indicator.vertices[0].y;
        const double angle = std::atan2(dy, dx);
        // At 1000 ms the angle is -2 radians. At 3000 ms it is -6, which remainder brings into the
        // range of atan2 as about 0.283.
        double want = std::remainder(-0.002 * ms, kTwoPi);
        // The difference is wrapped as well: two nearly equal directions on either side of pi
        // would otherwise seem a full turn apart.
        EXPECT_NEAR(std::remainder(angle - want, kTwoPi), 0.0, 1e-4) << ms;
        // About its centre: the middle of the diagonal stays at (65, 640) - 0.5.
        EXPECT_NEAR((indicator.vertices[0].x + indicator.vertices[3].x) / 2, 64.5, 1e-3) << ms;
        EXPECT_NEAR((indicator.vertices[0].y + indicator.vertices[3].y) / 2, 639.5, 1e-3) << ms;
    }
}

// --- images ---------------------------------------------------------------------

TEST(LoadingScreenImages, LoadsTheEightImagesOrNone) {
    // Starts at -1, the run with nothing missing; the others leave out one image each.
    for (int missing = -1; missing < 8; ++missing) {
        EngineDevice engine(64, 64);
        ASSERT_EQ(engine.created(), 1);
        GameFolder folder;
        WriteImages(folder, missing);
        CLoadingScreen screen(&engine.d3d());
        EXPECT_EQ(screen.Load(), missing < 0 ? 1 : 0) << "missing " << missing;
        // One missing image must leave every pointer null, including those of images that are
        // present in the folder.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(screen.images[size_t(i)] != nullptr, missing < 0) << "missing " << missing << " image " << i;
        // Called after failed loads too, where there is nothing left to release.
        screen.ReleaseImages();
        for (const gpu::TexturePtr& image : screen.images) EXPECT_EQ(image, nullptr);
    }
}

TEST(LoadingScreenImages, LoadsInTheDevicesTextureFormat) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    // Has to be set before Load, which creates the textures in this format.
    engine.d3d().textureFormat = gpu::Format::A4R4G4B4;
    GameFolder folder;
    WriteImages(folder);
    CLoadingScreen screen(&engine.d3d());
    ASSERT_EQ(screen.Load(), 1);
    for (const gpu::TexturePtr& image : screen.images) EXPECT_EQ(image->GetFormat(), gpu::Format::A4R4G4B4);
}

TEST(LoadingScreenImages, WithoutImagesTheQuadsAreStillDrawn) {
    EngineDevice engine(160, 120);
    ASSERT_EQ(engine.created(), 1);
    GameFolder folder;
    CLoadingScreen screen(&engine.d3d());
    // The folder is empty, so the relative paths find nothing.
    EXPECT_EQ(screen.Load(), 0);
    LoadingHooks hooks(0);
    DrawLog log;
    screen.Draw(1);
    EXPECT_EQ(log.calls.size(), 9u);
}

// --- golden pictures ------------------------------------------------------------

// Draws one frame at 160 × 120 and compares it with the golden BMP (colour
// channels only), or rewrites the golden when KV_UPDATE_GOLDEN=1.
void CheckGolden(int flag, const char* name) {
    EngineDevice engine(160, 120);
    ASSERT_EQ(engine.created(), 1);
    GameFolder folder;
    WriteImages(folder);
    CLoadingScreen screen(&engine.d3d());
    ASSERT_EQ(screen.Load(), 1);
    // At 700 ms the indicator is turned by -1.4 radians, so the picture with the flag set also
    // covers a rotated quad.
    LoadingHooks hooks(700);
    gpu::Device& d = engine.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    // A colour the loading screen does not use as its background: any spot the black quad failed
    // to cover would show in the picture.
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF405060u, 1.0f, 0), gpu::kOk);
    screen.Draw(flag);
    kvtest::ExpectPresentedFrameMatchesGolden(d, name, 160, 120);
}

TEST(LoadingScreenGolden, WithoutIndicator) { CheckGolden(0, "gfx_loading_flag0.bmp"); }
TEST(LoadingScreenGolden, WithIndicatorAndCaption) { CheckGolden(1, "gfx_loading_flag1.bmp"); }

TEST(LoadingScreenGolden, TheTwoFormsDifferOnlyWhereIndicatorAndCaptionLie) {
    // Compares the two stored pictures and draws nothing, so a wrongly updated golden is caught
    // even if it matches the current output.
    const kvtest::Bytes a = kvtest::ReadFileBytes(std::string(KV_GOLDEN_DIR) + "/gfx_loading_flag0.bmp");
    const kvtest::Bytes b = kvtest::ReadFileBytes(std::string(KV_GOLDEN_DIR) + "/gfx_loading_flag1.bmp");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    gpux::Image ia, ib;
    ASSERT_TRUE(gpu::Succeeded(gpux::DecodeBmp(a, ia)));
    ASSERT_TRUE(gpu::Succeeded(gpux::DecodeBmp(b, ib)));
    // u = 0.1: indicator around (4.9 .. 8.1, 62.4 .. 65.6), caption from
    // (9, 62.5) to (34.6, 68.9). Outside a box around both the frames agree.
    int inside = 0;
    for (uint32_t y = 0; y < 120; ++y)
        for (uint32_t x = 0; x < 160; ++x) {
            // Rows of 160 pixels, the size CheckGolden draws at; both pictures must have it for
            // the index to be valid.
            const size_t i = size_t(y) * 160 + x;
            const bool same = (ia.pixels[i] & 0xFFFFFFu) == (ib.pixels[i] & 0xFFFFFFu);
            // Leaves room for the turned indicator: a square of side 3.2 about (6.5, 64) reaches
            // at most 2.3 from its centre, so x stays above 4.2 and y between 61.7 and 66.3.
            const bool inBox = x >= 3 && x <= 36 && y >= 60 && y <= 71;
            if (!inBox) {
                EXPECT_TRUE(same) << x << ", " << y;
            } else if (!same) {
                ++inside;
            }
        }
    // Without this, two identical pictures would pass.
    EXPECT_GT(inside, 0);
}

} // namespace
