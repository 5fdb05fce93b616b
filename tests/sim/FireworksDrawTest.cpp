// The fireworks on the screen: the burst model spreading over its
// animation, the shells drawn once a frame after the columns past the site
// in every view direction, each a tinted square centred on its burst point
// with the device's blend states put back, and a shell over a developed map
// drawn through the map's tile pass.
#include "FireworksTestSupport.h"
#include "GoldenImage.h"
#include "mapview/BusyMapScene.h"
#include "mapview/MapView.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <filesystem>

// Checks how bursting shells get from their model to the screen. The fixture fires one display,
// forces each shell to burst and renders it into its own texture; the tests then inspect that
// texture, the logged draw calls, or a whole presented frame. The view is shared through
// SingletonTable, so it has to be registered before shells are drawn and taken out again before it
// is destroyed. The golden scene builds its own engine, weather and fireworks instead of using the
// fixture.
KV_THREADED_SUITE(FireworksDraw);
KV_THREADED_SUITE(FireworksGolden);

namespace kvtest {
namespace {

class FireworksDraw : public FireworksFixture {
protected:
    static constexpr int kSiteX = 100, kSiteY = 60, kSiteLevel = 2;

    void SetUp() override {
        FireworksFixture::SetUp();
        view_.Init(nullptr);
        view_.mainView.viewport = MapViewport{0, 0, 320, 240};
        // At this zoom a shell's 256 texels cover 128 screen pixels, which the size and centring
        // checks below count on.
        view_.SetZoom(0.5f);
        SingletonTable.mapView = &view_;
        fireworks_->AddLaunchSite(kSiteX, kSiteY, kSiteLevel);
        FireDisplay();
        ASSERT_FALSE(fireworks_->active.empty());
        shell_ = fireworks_->active.front();
        // Burst at once, and render.
        for (CFireworksShell* s : fireworks_->active) s->countdown = 0;
        // A countdown of 0 still waits; the one step run here takes it past zero, so the shells
        // begin playing and have a rendered texture to draw.
        fireworks_->Update(kFireworksStepPeriod);
        ASSERT_EQ(shell_->state, kShellPlaying);
    }
    void TearDown() override {
        // The singleton points at a member of this fixture, so it is cleared while view_ still
        // exists.
        SingletonTable.mapView = nullptr;
        FireworksFixture::TearDown();
    }
    // The view turned to a direction, centred on the site's view cell.
    void Look(int direction) {
        view_.SetDirection(direction);
        int vx = 0, vy = 0;
        InverseViewTransformTable[std::size_t(direction)](kSiteX, kSiteY, vx, vy);
        view_.CentreOnCell(kSiteLevel, vx, vy);
    }
    // The view column after which the shells are drawn.
    static int DrawColumn(int direction) {
        int vx = 0, vy = 0;
        // The drawing threshold is taken from the cell two before the site on both axes, turned
        // into the view, plus two columns. Turning the cell first matters, because the offset in
        // world cells points another way in each direction.
        InverseViewTransformTable[std::size_t(direction)](kSiteX - 2, kSiteY - 2, vx, vy);
        return vx + 2;
    }

    CMapView view_;
    CFireworksShell* shell_ = nullptr;
};

TEST_F(FireworksDraw, TheBurstModelLoadsByNameAndSpreadsOverItsAnimation) {
    // The width of the texels drawn at a time of the burst.
    const auto spread = [&](double time) {
        // AdvanceAnimation adds to the current time, so restarting first makes the argument an
        // absolute time. The scale is fixed as well, since Launch draws it at random and it would
        // otherwise alter the texel count.
        shell_->model->RestartAnimation();
        EXPECT_EQ(shell_->model->AdvanceAnimation(time), gpu::kOk);
        shell_->scale = 2.0f;
        shell_->Render(0.0f);
        return DrawnTexels(*shell_);
    };
    ASSERT_TRUE(shell_->IsReady());
    const std::size_t early = spread(0.1), late = spread(1.4);
    EXPECT_GT(early, 0u);
    // The declarators run left to right, so the model is left at 1.4 and the advance of 0.1 below
    // lands on the burst's end.
    EXPECT_GT(late, early);
    // The animation runs to the burst's end.
    ASSERT_EQ(shell_->model->AdvanceAnimation(0.1), gpu::kOk);
    EXPECT_NEAR(shell_->model->GetAnimationTime(), kShellBurstEnd, 1e-9);
}

TEST_F(FireworksDraw, ShellsAreDrawnOnceAFrameAfterTheColumnsPastTheSite) {
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        Look(direction);
        // One time unit is less than a period, so no step runs and the shells stay as they are,
        // but it opens a new frame; the once-a-frame rule would otherwise keep the next direction
        // from drawing.
        fireworks_->Update(1); // a new frame between steps
        gfxtest::DrawLog log;
        const int column = DrawColumn(direction);
        for (int y = 0; y < 256; y += 64) fireworks_->Draw(direction, column, y);
        EXPECT_TRUE(log.calls.empty());
        fireworks_->Draw(direction, column + 1, 0);
        EXPECT_EQ(log.calls.size(), fireworks_->active.size());
        // Neither a later row of the same column nor a later column may draw the shells a second
        // time.
        fireworks_->Draw(direction, column + 1, 1);
        fireworks_->Draw(direction, column + 5, 0);
        EXPECT_EQ(log.calls.size(), fireworks_->active.size());
    }
}

TEST_F(FireworksDraw, AShellIsASquareOfItsTextureCentredOnItsBurstAndTinted) {
    struct Case {
        int32_t colour;
        float alpha;
        uint32_t argb;
    };
    // The top byte is alpha times 255 with the fraction dropped: 0.5 gives 127.5, stored as 0x7F,
    // and 0.9 gives about 229.5, stored as 0xE5. The lower bytes are the tint chosen by the colour
    // index. Even at alpha 0 the square is still submitted.
    const Case cases[] = {
        {0, 1.0f, 0xFFFFFFFFu},
        {1, 1.0f, 0xFFFFAAAAu},
        {2, 0.5f, 0x7F3AC1FFu},
        {3, 0.0f, 0x00AEF2AEu},
        {4, 0.9f, 0xE5FFF583u},
    };
    Look(0);
    gpu::Device& device = engine_.device();
    ASSERT_EQ(device.SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
    // These factors differ from the ones the shells draw with, so a missing restore would show in
    // the checks at the end of the loop.
    ASSERT_EQ(device.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne), gpu::kOk);
    ASSERT_EQ(device.SetRenderState(gpu::kRsDestBlend, gpu::kBlendZero), gpu::kOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        shell_->colourIndex = c.colour;
        shell_->alpha = c.alpha;
        gfxtest::DrawLog log;
        fireworks_->DrawActiveShells(0);
        ASSERT_EQ(log.calls.size(), fireworks_->active.size());
        // Shells are drawn in the order of the active list, so the first call belongs to shell_,
        // which is its front.
        const ScreenDrawCall& call = log.calls.front();
        EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleStrip);
        EXPECT_EQ(call.primitiveCount, 2u);
        EXPECT_EQ(call.alphaBlend, 1u);
        EXPECT_EQ(call.srcBlend, uint32_t(gpu::kBlendSrcAlpha));
        EXPECT_EQ(call.destBlend, uint32_t(gpu::kBlendInvSrcAlpha));
        gpu::TexturePtr texture;
        ASSERT_EQ(shell_->Target().GetTexture(&texture), 1);
        EXPECT_EQ(call.texture, texture);
        // 256 texels at zoom 0.5, centred on the burst point on the screen.
        int px = 0, py = 0;
        CellToMapPixel(shell_->burstX, shell_->burstY, shell_->burstLevel, view_, 0, px, py);
        float sx = 0, sy = 0;
        view_.ViewToScreen(float(px), float(py), sx, sy);
        ASSERT_EQ(call.vertices.size(), 4u);
        // Half of 128 pixels is 64, and the extra 0.5 moves the square half a pixel left and up.
        // Vertex 3 is the opposite corner of the strip and has the same shift, so the sides remain
        // exactly 128.
        EXPECT_FLOAT_EQ(call.vertices[0].x, sx - 64.0f - 0.5f);
        EXPECT_FLOAT_EQ(call.vertices[0].y, sy - 64.0f - 0.5f);
        EXPECT_FLOAT_EQ(call.vertices[3].x - call.vertices[0].x, 128.0f);
        EXPECT_FLOAT_EQ(call.vertices[3].y - call.vertices[0].y, 128.0f);
        for (const ScreenVertex& v : call.vertices) {
            EXPECT_EQ(v.colour, c.argb);
            EXPECT_EQ(v.z, 1.0f);
        }
        // The blend states as they were.
        uint32_t blend = 0, source = 0, destination = 0;
        EXPECT_EQ(device.GetRenderState(gpu::kRsAlphaBlendEnable, blend), gpu::kOk);
        EXPECT_EQ(device.GetRenderState(gpu::kRsSrcBlend, source), gpu::kOk);
        EXPECT_EQ(device.GetRenderState(gpu::kRsDestBlend, destination), gpu::kOk);
        EXPECT_EQ(blend, 1u);
        EXPECT_EQ(source, uint32_t(gpu::kBlendOne));
        EXPECT_EQ(destination, uint32_t(gpu::kBlendZero));
    }
}

TEST_F(FireworksDraw, ShellsFarFromTheViewAreNotDrawn) {
    // The shells stay active and rendered; their burst points near cell (100, 60) simply fall
    // outside a view centred on (250, 250).
    view_.CentreOnCell(0, 250, 250);
    gfxtest::DrawLog log;
    fireworks_->DrawActiveShells(0);
    EXPECT_TRUE(log.calls.empty());
}

// A shell bursting over the town, drawn by the map's tile pass.
TEST(FireworksGolden, AShellOverTheMap) {
    constexpr int kWidth = 480, kHeight = 300;
    ASSERT_TRUE(std::filesystem::exists(BusyMapScene::InstallFolder() / "Model" / "hanabi"))
        << BusyMapScene::InstallFolder() << " is built by kvdata";
    gfxtest::EngineDevice engine(kWidth, kHeight);
    BusyMapScene scene(engine.device(), kWidth, kHeight, 1.0f);
    CTextureCache textures;
    SingletonTable.textureCache = &textures;
    SingletonTable.mapView = &scene.view;
    {
        // WeatherState is global, so it is copied here and put back at the end of the block. The
        // block also ends the life of the fireworks before the texture cache is destroyed.
        const WeatherStateRecord savedWeather = WeatherState;
        WeatherState.values.shownPrecipitation = kWeatherFine;
        CFireworks fireworks;
        SingletonTable.fireworks = &fireworks;
        const int x = BusyMapScene::kTownX + 3, y = BusyMapScene::kTownY + 3;
        fireworks.AddLaunchSite(x, y, scene.land->GetCellHeight(x, y));
        // The golden picture depends on the random burst place, scale and colour, so the seed must
        // be set before the hour fires.
        SeedRandom(3);
        fireworks.OnHour(kFireworksMonth, kFireworksFirstHour, kFireworksWeekday);
        ASSERT_FALSE(fireworks.active.empty());
        // The first shell bursts, well spread, at full alpha.
        while (fireworks.active.size() > 1) {
            // A shell dropped from the active list has to be reset too, or it would not be idle in
            // the pool.
            fireworks.active.back()->ResetState();
            fireworks.active.pop_back();
        }
        CFireworksShell& shell = *fireworks.active.front();
        shell.countdown = 0;
        fireworks.Update(kFireworksStepPeriod);
        ASSERT_EQ(shell.model->AdvanceAnimation(0.8), gpu::kOk);
        // Advancing the model does not redraw the texture; this further step renders the burst at
        // its new time, still well before the fade begins at 1.2.
        fireworks.Update(kFireworksStepPeriod);
        ASSERT_EQ(shell.state, kShellPlaying);

        gpu::Device& d = engine.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0), gpu::kOk);
        scene.view.Draw();
        EXPECT_TRUE(fireworks.drawnThisFrame);
        kvtest::ExpectPresentedFrameMatchesGolden(d, "fireworks_shell.bmp", kWidth, kHeight);
        SingletonTable.fireworks = nullptr;
        WeatherState = savedWeather;
    }
    SingletonTable.mapView = nullptr;
    textures.Destroy();
    SingletonTable.textureCache = nullptr;
}

} // namespace
} // namespace kvtest
