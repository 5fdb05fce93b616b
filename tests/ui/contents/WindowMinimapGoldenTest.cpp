// Golden pictures of the minimap window in Japanese and in US English: an
// L-shaped island with a line of track and a station, the outline of a
// zoomed-out view, the title bar and its weather icons. Rewrite them
// on purpose with KV_UPDATE_GOLDEN=1.
#include "ContentsTestSupport.h"
#include "GoldenImage.h"
#include "UsEnglishText.h"
#include "world/MinimapTestSupport.h"

#include "app/GameState.h"
#include "mapview/MapView.h"
#include "platform/font/Font.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/SidePanelWindowsPaint.h"
#include "ui/contents/WindowContents.h"
#include "world/Land.h"
#include "world/LandMinimap.h"

KV_THREADED_SUITE(WindowMinimapGoldenTest);

namespace kvtest {
namespace {

class WindowMinimapGoldenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 300;
    static constexpr int kWindowLeft = 5;
    static constexpr int kWindowTop = 5;

    void SetUp() override {
        ResetTables();
        ResetLanguageText();
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.stationList = stations_.get();
        SingletonTable.gameState = &game_;
        ASSERT_EQ(engine_.created(), 1);
        (void)land_.Init(); // no coastline file: all open sea
        SingletonTable.land = &land_;
        for (int y = 60; y < 220; ++y)
            for (int x = 40; x < 200; ++x)
                if (y < 120 || x < 90) {
                    LandCell& c = land_.Cell(x, y);
                    c.groundLevel = std::uint8_t(x < 60 ? 6 : 3);
                    c.sloped = 0;
                    c.coastTexture = kNoCoastTexture;
                }
        for (int x = 50; x < 180; ++x) grid_->CellAt(3, x, 90)->category = CategoryTrack;
        for (int y = 90; y < 200; ++y) grid_->CellAt(3, 60, y)->category = CategoryTrack;
        PutStation(*stations_, *grid_, 0, {kStationAtGround, 2, 7, 0, 150, 95, 3});
        land_.UpdateMinimapRect(0, 0, 256, 256, kMinimapAllLayers);
        view_.Init(&land_);
        // A full screen's view zoomed out, so that its outline spans part of
        // the island and part of the sea.
        view_.mainView.viewport = MapViewport{0, 0, 1280, 800};
        view_.SetZoom(0.25f);
        view_.CentreOnCell(0, 110, 120);
        SingletonTable.mapView = &view_;
    }
    void TearDown() override {
        SingletonTable.mapView = nullptr;
        SingletonTable.land = nullptr;
        land_.Destroy();
        SingletonTable.gameState = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.worldGrid = nullptr;
        ResetLanguageText();
        ResetTables();
    }
    static void ResetTables() { ResetContentsTables(kWidth, kHeight); }

    // Draws window 64 at (5, 5) with the needle already at rest and compares
    // the window's rectangle.
    void ExpectWindow(const std::string& name) {
        WindowRecord& w = WindowTable[WindowMinimap];
        w.open = 1;
        w.x = kWindowLeft;
        w.y = kWindowTop;
        ASSERT_LE(kWindowLeft + w.width, kWidth);
        ASSERT_LE(kWindowTop + w.height, kHeight);
        MinimapNeedleAngle() = MinimapNeedleTargets[0];
        gpu::Device& d = engine_.device();
        ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
        ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
        (void)DrawWindowContents(WindowMinimap, kWindowLeft, kWindowTop, 255, 1.0f);
        ExpectPresentedPartMatchesGolden(d, name, kWidth, kWindowLeft, kWindowTop, w.width, w.height);
    }

    gfxtest::EngineDevice engine_{kWidth, kHeight};
    GameFolder folder_{"minimap-golden"};
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    CGameState game_;
    CLand land_;
    CMapView view_;
};

TEST_F(WindowMinimapGoldenTest, InJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    ExpectWindow("window_minimap_ja.bmp");
}

TEST_F(WindowMinimapGoldenTest, InEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    ExpectWindow("window_minimap_en.bmp");
}

} // namespace
} // namespace kvtest
