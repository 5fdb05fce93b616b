// Golden picture of an ambient object in the map view: the jet, flying in
// towards its airport, rendered from the install data's model into its own
// target and drawn by the manager's overlay pass as a square at its place.
#include "GoldenImage.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/TextureCache.h"
#include "sim/AmbientKindsTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

KV_THREADED_SUITE(AmbientObjectGolden);

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kBackground = 0xFF305070u;

std::filesystem::path InstallFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "game";
}

class AmbientObjectGolden : public kvtest::AmbientWorldFixture {
protected:
    void SetUp() override {
        const std::filesystem::path install = InstallFolder();
        ASSERT_TRUE(std::filesystem::exists(install / "Model" / "jet")) << install << " is built by kvdata";
        SetGameCurrentFolder(install.string());
        SingletonTable.textureCache = &textures_;
        SingletonTable.meshCache = &meshes_;
        EXPECT_EQ(meshes_.Init(), 1);
        // The manager makes its objects, with their models, after the engine.
        AmbientWorldFixture::SetUp();
    }
    void TearDown() override {
        AmbientWorldFixture::TearDown();
        meshes_.Destroy();
        textures_.Destroy();
        SingletonTable.meshCache = nullptr;
        SingletonTable.textureCache = nullptr;
        SetGameCurrentFolder("");
    }
    // Scrolls the view so that a map-pixel point lies in the window's middle,
    // with everything around it on screen.
    void CentreOn(const ViewPoint& p, float zoom) {
        view_->zoom = zoom;
        MapViewRecord& r = *view_->activeView;
        r.viewport = MapViewport{0, 0, kWidth, kHeight};
        r.scrollX = int(p.x * zoom) - kWidth / 2;
        r.scrollY = int(p.y * zoom) - kHeight / 2;
        r.clipLeft = int(p.x) - 2 * kWidth;
        r.clipRight = int(p.x) + 2 * kWidth;
        r.clipTop = int(p.y) - 2 * kHeight;
        r.clipBottom = int(p.y) + 2 * kHeight + 594;
    }

    gfxtest::EngineDevice engine_{kWidth, kHeight};
    CTextureCache textures_;
    CMeshCache meshes_;
};

TEST_F(AmbientObjectGolden, TheJetInFlight) {
    manager_->AddAirport(150, 120, 1, 0);
    CJet& jet = Idle<CJet>(kAmbientJet);
    ASSERT_TRUE(jet.HasRenderView());
    ASSERT_EQ(jet.StartAtAirport(0, manager_->Airports().front()), 1);
    manager_->Activate(&jet);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(jet.Step(1), 1);
    CentreOn(jet.screenPoints[0], 0.5f);
    jet.Redraw();

    gpu::Device& d = engine_.device();
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kBackground, 1.0f, 0), gpu::kOk);
    manager_->Draw();
    kvtest::ExpectPresentedFrameMatchesGolden(d, "ambient_object.bmp", kWidth, kHeight);
}

} // namespace
