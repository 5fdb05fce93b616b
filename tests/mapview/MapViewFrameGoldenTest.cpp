// Golden pictures of a whole map frame over a developed map (hills, sea, a
// town of buildings with roads, a railway line with crossings and a station,
// clouds) drawn by CMapView::Draw on the software device with the install
// data's structure pictures: close up, far out and turned.
#include "GoldenImage.h"
#include "gfx/GfxTestSupport.h"
#include "mapview/BusyMapScene.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

KV_THREADED_SUITE(MapFrameGolden);

namespace {

constexpr int kWidth = 480, kHeight = 300;

void CheckFrame(float zoom, int direction, const std::string& name) {
    ASSERT_TRUE(std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics"))
        << kvtest::BusyMapScene::InstallFolder() << " is built by kvdata";
    gfxtest::EngineDevice engine(kWidth, kHeight);
    kvtest::BusyMapScene scene(engine.device(), kWidth, kHeight, zoom);
    scene.view.SetDirection(direction);
    gpu::Device& d = engine.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF000000u, 1.0f, 0), gpu::kOk);
    scene.view.Draw();
    kvtest::ExpectPresentedFrameMatchesGolden(d, name, kWidth, kHeight);
}

TEST(MapFrameGolden, TownAtZoomOne) { CheckFrame(1.0f, 0, "mapview_frame_z100.bmp"); }
TEST(MapFrameGolden, TownAtZoomQuarter) { CheckFrame(0.25f, 0, "mapview_frame_z025.bmp"); }
TEST(MapFrameGolden, TownTurnedTwiceAtZoomHalf) { CheckFrame(0.5f, 2, "mapview_frame_z050_dir2.bmp"); }

} // namespace
