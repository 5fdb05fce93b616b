// The map view's frame: the order of its passes, what only the main view
// draws, the map window's background and follow fallback, the blinking
// alpha and the placement of clouds.
#include "mapview/MapViewTilePassTestSupport.h"

#include "core/OptionTable.h"
#include "sim/AmbientObjectManager.h"
#include "transport/TrainFleet.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// Checks a frame of CMapView from the outside: the tests build a scene, set the view's pass
// switches or options, call Draw or Update, and read what was left behind. The evidence comes from
// the pass observer that PassTrace installs, the scene's log of draw calls, and the view's own
// fields. FrameObjects fills global slots and resets the option table, so it is made before
// options are changed and before the scene. Most cloud tests skip the frame and compare the
// corners and alpha from ComputeCloudQuad with numbers worked out by hand.
KV_THREADED_SUITE(MapFrame);

namespace {

using kvtest::PassScene;

// The steps of the frames drawn while it exists, in order of their start.
class PassTrace {
public:
    // The lambda keeps this object's address, so a trace must not move or be copied while it is
    // installed; hence the deleted copy operations.
    PassTrace() {
        SetMapFramePassObserver([this](MapFramePass pass, bool begin) {
            // The observer hears of the start and the end of a pass. Keeping the starts alone
            // gives one entry per run of a pass.
            if (begin) passes.push_back(pass);
        });
    }
    // This clears the observer instead of restoring an earlier one, so the lifetimes of two traces
    // should not overlap.
    ~PassTrace() { SetMapFramePassObserver(nullptr); }
    PassTrace(const PassTrace&) = delete;
    PassTrace& operator=(const PassTrace&) = delete;

    // Tells whether a pass started at least once. Order and repeats can be checked only on the
    // vector itself.
    bool Has(MapFramePass pass) const { return std::find(passes.begin(), passes.end(), pass) != passes.end(); }

    std::vector<MapFramePass> passes;
};

// The singleton slots a frame reaches for, set for the scope.
class FrameObjects {
public:
    // The option table is reset here, so a test must set its options after making this object or
    // they are lost.
    FrameObjects() {
        ResetOptionTable();
        SingletonTable.ambientObjects = &ambient;
    }
    // The fleet slot is cleared too, although the constructor leaves it alone, because the train
    // follow test fills it by hand.
    ~FrameObjects() {
        SingletonTable.ambientObjects = nullptr;
        SingletonTable.trainFleet = nullptr;
        ResetOptionTable();
    }
    FrameObjects(const FrameObjects&) = delete;
    FrameObjects& operator=(const FrameObjects&) = delete;

    CAmbientObjectManager ambient;
};

// Fields without a parameter (angles, end cell, duration, kind) keep the defaults of MapViewCloud;
// a test that needs them sets them afterwards.
MapViewCloud MakeCloud(int width, int height, int x, int y, float scale, uint8_t fade1, uint8_t fade2) {
    MapViewCloud cloud;
    cloud.width = width;
    cloud.height = height;
    cloud.startX = x;
    cloud.startY = y;
    cloud.positionScale = scale;
    cloud.fade1 = fade1;
    cloud.fade2 = fade2;
    return cloud;
}

// Corners are compared in strip order: top left, top right, bottom left, bottom right. For the
// viewport {40, 30, 100, 80} x is 40 or 140 and y is 30 or 110. Exact comparison works because
// such small whole numbers convert to float without rounding.
bool IsBlackViewportQuad(const ScreenDrawCall& d, const MapViewport& v) {
    if (d.vertices.size() != 4 || d.primitive != gpu::PrimitiveType::TriangleStrip) return false;
    const float xs[4] = {float(v.x), float(v.x + v.width), float(v.x), float(v.x + v.width)};
    const float ys[4] = {float(v.y), float(v.y), float(v.y + v.height), float(v.y + v.height)};
    for (size_t i = 0; i < 4; ++i)
        if (d.vertices[i].colour != 0xFF000000u || d.vertices[i].x != xs[i] || d.vertices[i].y != ys[i]) return false;
    return true;
}

TEST(MapFrame, PassesInPainterOrder) {
    FrameObjects objects;
    PassScene s;
    PassTrace trace;
    s.view().structurePass = 1;
    s.view().waterPass = 1;
    s.view().tilePass = 1;
    s.view().Draw();
    const std::vector<MapFramePass> want = {MapFramePass::Background, MapFramePass::Structures, MapFramePass::Water,
        MapFramePass::Tiles, MapFramePass::MapEdges, MapFramePass::AmbientObjects, MapFramePass::Weather,
        MapFramePass::Clouds};
    EXPECT_EQ(trace.passes, want);
}

// A frame nobody looks at is walked as a frame that is looked at (every
// pass, the blink and tint moved alike), but its tile pass builds no ground
// tile and nothing of it reaches the screen.
TEST(MapFrame, AFrameNobodyLooksAtIsWalkedButLeavesTheScreenAlone) {
    constexpr uint32_t kCleared = 0xFF123456u;
    struct After {
        int blinkAlpha = 0;
        std::optional<uint32_t> tint;
        size_t calls = 0, groundCalls = 0;
        size_t changedPixels = 0;
        std::vector<MapFramePass> passes;
        bool droppedAfter = true;
    };
    // Both sights start from a freshly built scene and option table, so a difference in the
    // results can come only from the sight given to Draw.
    auto drawThree = [](MapFrameSight sight) {
        FrameObjects objects;
        PassScene s;
        s.view().CentreOnCell(-1, 100, 100);
        s.view().structurePass = 1;
        s.view().waterPass = 1;
        s.view().tilePass = 1;
        gpu::Device& device = s.scene.engine.device();
        EXPECT_EQ(device.Clear(0, nullptr, gpu::kClearTarget, kCleared, 1.0f, 0), gpu::kOk);
        PassTrace trace;
        for (int frame = 0; frame < 3; ++frame) s.view().Draw(sight);
        // The pixel count starts at 0 and is filled in below, while the device's dropping state is
        // read here, after the last frame has ended.
        After after{s.view().blinkAlpha, s.view().lastTint, s.log.calls.size(), s.GroundDraws().size(), 0, trace.passes,
            device.BackBufferDrawsDropped()};
        gpu::SurfacePtr back;
        EXPECT_EQ(device.GetBackBuffer(back), gpu::kOk);
        // The pitch is in bytes and a pixel takes four, hence the division by 4 when a row is
        // indexed. Each comparison adds 0 or 1 to the count.
        const uint32_t* words = back->Words();
        for (int y = 0; y < back->Height(); ++y)
            for (int x = 0; x < back->Width(); ++x)
                after.changedPixels += words[size_t(y) * (back->Pitch() / 4) + size_t(x)] != kCleared;
        return after;
    };
    const After seen = drawThree(MapFrameSight::Seen);
    const After unseen = drawThree(MapFrameSight::Unseen);
    // Without ground draws in the seen frames, the zero expected of the unseen ones would prove
    // nothing.
    ASSERT_GT(seen.groundCalls, 0u);
    EXPECT_GT(seen.changedPixels, 0u);
    EXPECT_EQ(unseen.changedPixels, 0u);
    EXPECT_EQ(unseen.passes, seen.passes);
    EXPECT_EQ(unseen.groundCalls, 0u);
    EXPECT_LT(unseen.calls, seen.calls);
    // The blink alpha starts at 0 and rises by one a frame, so three frames give 3 even when
    // nobody looks.
    EXPECT_EQ(unseen.blinkAlpha, 3);
    EXPECT_EQ(unseen.blinkAlpha, seen.blinkAlpha);
    EXPECT_EQ(unseen.tint, seen.tint);
    EXPECT_FALSE(unseen.droppedAfter) << "the device draws again after the frame";
}

// With the tile pass off and the objects-only pass on, the tile walk still has to log calls, but
// none of them may be ground. The running mark must be back at 0 after the frame, or a later walk
// would still count as objects-only.
TEST(MapFrame, ObjectsOnlyPassRunsTheTileWalkWithoutGround) {
    FrameObjects objects;
    PassScene s;
    s.view().CentreOnCell(-1, 100, 100);
    s.view().tilePass = 0;
    s.view().objectsOnlyPass = 1;
    s.view().structurePass = 0;
    s.view().Draw();
    EXPECT_FALSE(s.calls.empty());
    EXPECT_TRUE(s.GroundDraws().empty());
    EXPECT_EQ(s.view().objectsOnlyRunning, 0);
}

TEST(MapFrame, LevelDisplayAndCutAwaySuppressWeatherAndClouds) {
    const struct {
        int levelDisplay, cutAway;
        bool weather;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}};
    // The four rows are the full set of on and off pairs; either option alone is enough to drop
    // both passes.
    for (const auto& c : cases) {
        FrameObjects objects;
        Option(OptionId::HeightDisplay).value = c.levelDisplay;
        Option(OptionId::CutAwayView).value = c.cutAway;
        PassScene s;
        PassTrace trace;
        s.view().Draw();
        EXPECT_EQ(trace.Has(MapFramePass::Weather), c.weather) << c.levelDisplay << c.cutAway;
        EXPECT_EQ(trace.Has(MapFramePass::Clouds), c.weather) << c.levelDisplay << c.cutAway;
    }
}

TEST(MapFrame, MapWindowHasABlackBackgroundAndNoWeather) {
    FrameObjects objects;
    PassScene s;
    s.view().CentreOnCell(-1, 120, 120);
    {
        // The inner block ends the first trace, so the window's trace below starts empty and does
        // not inherit the clouds of the main frame.
        PassTrace trace;
        s.view().Draw();
        EXPECT_TRUE(trace.Has(MapFramePass::Clouds));
        for (const ScreenDrawCall& d : s.log.calls) EXPECT_FALSE(IsBlackViewportQuad(d, s.view().mainView.viewport));
    }
    // Emptying the log makes calls[0] the first draw of the window, which must be its background.
    s.log.calls.clear();
    PassTrace trace;
    s.view().Update(40, 30, 100, 80);
    ASSERT_FALSE(s.log.calls.empty());
    EXPECT_TRUE(IsBlackViewportQuad(s.log.calls[0], MapViewport{40, 30, 100, 80}));
    EXPECT_FALSE(trace.Has(MapFramePass::Weather));
    EXPECT_FALSE(trace.Has(MapFramePass::Clouds));
    // Update switches to the window's record for its drawing and has to switch back, or later main
    // view work would act on the window.
    EXPECT_TRUE(s.view().MainRecordActive());
}

TEST(MapFrame, TrainFollowWithoutATrainFallsBackToTheMainView) {
    // Slot 60 (a map-edge slot) and a free slot both show what the main view
    // shows behind the window, at the window's zoom.
    const struct {
        int slot;
        float windowScale;
    } cases[] = {{60, -1.0f}, {5, -1.0f}, {5, 0.5f}, {-1, 1.0f}};
    // A negative windowScale means that SetScale is not called, and zoom 1 is expected then.
    for (const auto& c : cases) {
        FrameObjects objects;
        // The fleet holds no trains, so following a slot finds nothing to show. It is declared
        // before the scene and therefore outlives it.
        auto fleet = std::make_unique<CTrainFleet>();
        SingletonTable.trainFleet = fleet.get();
        PassScene s;
        s.view().CentreOnCell(-1, 120, 120);
        const int mainX = s.view().mainView.scrollX, mainY = s.view().mainView.scrollY;
        if (c.windowScale > 0.0f) s.view().SetScale(c.windowScale);
        s.view().FollowTarget(c.slot);
        s.view().Update(40, 30, 100, 80);
        const float zoom = c.windowScale > 0.0f ? c.windowScale : 1.0f;
        // The window's middle is scaled and half its size (50 by 40) taken off again, so the same
        // map point stays in the middle. With mainX = 1000 and zoom 0.5 this is (1040 + 50) · 0.5
        // − 50 = 495.
        const int wantX = TruncToInt((float(40 + mainX) + 50.0f) * zoom - 50.0f);
        const int wantY = TruncToInt((float(30 + mainY) + 40.0f) * zoom - 40.0f);
        EXPECT_EQ(WindowFollowPosition.x, wantX) << c.slot << " " << c.windowScale;
        EXPECT_EQ(WindowFollowPosition.y, wantY) << c.slot << " " << c.windowScale;
        EXPECT_EQ(s.view().windowView.scrollX, wantX);
        EXPECT_EQ(s.view().windowView.scrollY, wantY);
        // The main view is left as it was.
        EXPECT_EQ(s.view().mainView.scrollX, mainX);
        EXPECT_FLOAT_EQ(s.view().zoom, 1.0f);
    }
}

// Each Update goes half of the remaining way: 6000 to 7000 gives 6500, and 4000 to 5001 gives 4500
// because half of 1001 is cut to 500. Here the position is the window's middle, so the scroll is
// smaller by 50 and 40.
TEST(MapFrame, PointFollowHalvesTheWayEachFrame) {
    FrameObjects objects;
    PassScene s;
    WindowFollowPosition = {6000, 4000};
    s.view().FollowPoint(7000, 5001);
    s.view().Update(0, 0, 100, 80);
    EXPECT_EQ(WindowFollowPosition.x, 6500);
    EXPECT_EQ(WindowFollowPosition.y, 4500);
    EXPECT_EQ(s.view().windowView.scrollX, 6500 - 50);
    EXPECT_EQ(s.view().windowView.scrollY, 4500 - 40);
}

// The first 255 frames climb by one, so alphas[i] is i + 1. After that the alpha moves in steps of
// 16 and turns at a clamped end: 255 − 16 · 15 = 15, then −1 becomes 0, and the way up begins with
// 16.
TEST(MapFrame, BlinkAlphaRisesThenSwingsInSteps) {
    gfxtest::EngineDevice engine;
    CMapView view;
    view.Init(nullptr);
    view.mainView.viewport = MapViewport{0, 0, 64, 64};
    view.SetZoom(1.0f);
    std::vector<int> alphas;
    for (int frame = 0; frame < 255 + 40; ++frame) {
        view.Draw();
        alphas.push_back(view.blinkAlpha);
    }
    EXPECT_EQ(alphas[0], 1);
    EXPECT_EQ(alphas[254], 255);
    EXPECT_EQ(alphas[255], 255); // 256 clamped
    EXPECT_EQ(alphas[256], 239);
    EXPECT_EQ(alphas[255 + 15], 15);
    EXPECT_EQ(alphas[255 + 16], 0); // -1 clamped
    EXPECT_EQ(alphas[255 + 17], 16);
    EXPECT_EQ(alphas[255 + 31], 240);
    EXPECT_EQ(alphas[255 + 32], 255); // 256 clamped: a cycle of 32 frames
    EXPECT_EQ(alphas[255 + 33], 239);
}

// The shift is the scroll change divided by the cloud's scale, in each of the four directions. It
// is taken as before minus after because scrolling forward moves the picture back.
TEST(MapFrame, CloudLayerScrollsAtItsPositionScale) {
    // Scrolling the map by 200 pixels moves a cloud of scale 1 by 200 and a
    // cloud of scale 2 by 100.
    const struct {
        float scale;
        float moved;
    } cases[] = {{1.0f, 200.0f}, {2.0f, 100.0f}, {4.0f, 50.0f}};
    for (const auto& c : cases) {
        for (int direction = 0; direction < 4; ++direction) {
            CMapView view;
            view.zoom = 1.0f;
            view.direction = direction;
            view.mainView.scrollX = 4000;
            view.mainView.scrollY = 3000;
            const MapViewCloud cloud = MakeCloud(6, 4, 100, 90, c.scale, 255, 255);
            const CloudQuad before = ComputeCloudQuad(view, cloud);
            view.mainView.scrollX += 200;
            view.mainView.scrollY += 200;
            const CloudQuad after = ComputeCloudQuad(view, cloud);
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(before.x[i] - after.x[i], c.moved, 1e-2) << c.scale << " " << direction;
                EXPECT_NEAR(before.y[i] - after.y[i], c.moved, 1e-2) << c.scale << " " << direction;
            }
        }
    }
}

TEST(MapFrame, CloudPlacementAndFade) {
    // A cloud without turn at scale 1 in direction 0: its first corner lies
    // at the start cell's tile box, moved by (-38·0 + 25·0) and the corner's
    // own projection (26, 0); the alpha is b1·f·b2/255 with f = 1/(0.8·zoom)
    // held to 0.2..1.
    const struct {
        float zoom;
        uint8_t fade1, fade2;
        int alpha;
    } cases[] = {{1.0f, 255, 255, 255}, {1.0f, 200, 100, 78}, {2.0f, 255, 255, 159}, {0.25f, 255, 255, 255}};
    // At zoom 1 the factor 1.25 is held to 1, so 200 · 100 / 255 gives 78. At zoom 2 it is 1 / 1.6
    // = 0.625 and 255 becomes 159. For cell (10, 20) the box is at x 6254 and y 690, which puts
    // the first corner at (6180, 640) at zoom 1.
    for (const auto& c : cases) {
        CMapView view;
        view.zoom = c.zoom;
        view.mainView.scrollX = 100;
        view.mainView.scrollY = 50;
        const CloudQuad quad = ComputeCloudQuad(view, MakeCloud(2, 2, 10, 20, 1.0f, c.fade1, c.fade2));
        EXPECT_EQ(quad.alpha, c.alpha) << c.zoom;
        const float boxX = 38.0f * 10 - 25.0f * 20 + 6374.0f, boxY = 19.0f * 10 + 25.0f * 20;
        EXPECT_NEAR(quad.x[0], (boxX + 26.0f) * c.zoom - 100.0f, 1e-2) << c.zoom;
        EXPECT_NEAR(quad.y[0], boxY * c.zoom - 50.0f, 1e-2) << c.zoom;
        // Corner 1 is two cells along x.
        EXPECT_NEAR(quad.x[1] - quad.x[0], 76.0f * c.zoom, 1e-2);
        EXPECT_NEAR(quad.y[1] - quad.y[0], 38.0f * c.zoom, 1e-2);
    }
}

// The unequal sides, 3 by 2, make a swap of the two axes visible. Corners are numbered so that i
// and 3 − i lie opposite each other.
TEST(MapFrame, CloudTurnsAboutItsMiddle) {
    // Half a turn swaps opposite corners; halfway through a duration from 0
    // to a whole turn is half a turn too.
    CMapView view;
    view.zoom = 1.0f;
    MapViewCloud still = MakeCloud(3, 2, 40, 40, 1.0f, 255, 255);
    MapViewCloud half = still;
    half.startAngle = 3.14159265f;
    MapViewCloud turning = still;
    turning.endAngle = 2.0f * 3.14159265f;
    turning.duration = 10.0f;
    turning.elapsed = 5.0f;
    turning.endX = turning.endY = 40; // it stays where it is
    const CloudQuad a = ComputeCloudQuad(view, still);
    for (const MapViewCloud& cloud : {half, turning}) {
        const CloudQuad b = ComputeCloudQuad(view, cloud);
        const size_t opposite[4] = {3, 2, 1, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(b.x[i], a.x[opposite[i]], 1e-2) << i;
            EXPECT_NEAR(b.y[i], a.y[opposite[i]], 1e-2) << i;
        }
    }
}

// The kind is an index into the three textures. Kind 7 lies outside them, and its quad is still
// drawn, with a null texture instead of a read past the array. Its fades were not set, and its
// alpha comes out as 0.
TEST(MapFrame, CloudQuadsDrawnBlendedWithTheirKindsTexture) {
    PassScene s;
    std::array<gpu::TexturePtr, 3> textures{};
    ASSERT_EQ(s.scene.engine.device().CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, textures[1]),
        gpu::kOk);
    std::vector<MapViewCloud> clouds(2);
    clouds[0].kind = 1;
    clouds[0].fade1 = clouds[0].fade2 = 255;
    clouds[1].kind = 7; // no texture
    DrawCloudQuads(s.view(), clouds, textures);
    ASSERT_EQ(s.log.calls.size(), 2u);
    EXPECT_EQ(s.log.calls[0].texture, textures[1]);
    EXPECT_EQ(s.log.calls[0].alphaBlend, 1u);
    EXPECT_EQ(s.log.calls[0].vertices[0].colour >> 24, 255u);
    EXPECT_EQ(s.log.calls[1].texture, nullptr);
    EXPECT_EQ(s.log.calls[1].vertices[0].colour >> 24, 0u);
}

} // namespace
