// What a player sees on opening each shipped scenario: the opening view at
// noon on a fine day, drawn with the install tree's own pictures, kept as a
// small golden picture per scenario (the middle of the frame), so
// that any change to the maps, the art or the drawing shows in review. A
// guard on the pictures: a fine noon reads as a sunny day, not as fog.
#include "app/GameFixture.h"
#include "GoldenImage.h"
#include "ShippedInstall.h"

#include "app/GameFiles.h"
#include "core/ScenarioTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteState.h"
#include "mapview/MapView.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

KV_THREADED_SUITE(ScenarioViewTest);

namespace {

namespace fs = std::filesystem;

constexpr int kViewWidth = 160, kViewHeight = 100;
constexpr int kNoon = 12;
constexpr int kNight = 22;
// The least span of luminance levels a fine noon's view shows.
constexpr int kLeastNoonSpan = 100;

fs::path ScenarioInstallTree() { return kvtest::ShippedInstallTree(); }

// The title fixture on the install tree's pictures, data and vehicles.
class ScenarioViewTest : public kvtest::ShippedTitleFixture {
protected:
    // Opens the row's shipped file at the hour on a fine day, zoomed, and
    // gives the frame it shows.
    std::vector<std::uint32_t> OpenAndDraw(int row, int hour, float zoom) {
        const std::string name = "NEWGAME0" + std::to_string(row + 1) + ".kvd";
        std::string message;
        EXPECT_EQ(OpenGameFile((ScenarioInstallTree() / "Data" / "NEWGAME" / name).string(), message), 1) << message;
        GameCalendar.hour = hour;
        GameCalendar.minute = 0;
        SetGameTimeFromCalendar();
        WeatherState.history.fill(kWeatherFine);
        WeatherState.values.shownPrecipitation = kWeatherFine;
        // The light follows the clock only while it runs: take the light of
        // the hour set, as a running game has it.
        if (CPaletteState* light = SingletonTable.paletteState) {
            light->weatherCode = kWeatherFine;
            light->mode = CPaletteState::kLive;
            light->Step(1);
        }
        app_->gameState->zoom = zoom;
        if (CMapView* view = SingletonTable.mapView) view->SetZoom(zoom);
        for (int frame = 0; frame < 2; ++frame) {
            PlayState.pauseFlag = 1; // the clock stands at the hour set
            RunFrame(app_->gameState);
        }
        EXPECT_EQ(app_->gameState->state, kStateGame);
        // The middle of the frame, where the view opens.
        const gpu::SurfacePtr& frame = SingletonTable.d3dDevice->GetBackBuffer();
        EXPECT_GE(frame->Width(), kViewWidth);
        EXPECT_GE(frame->Height(), kViewHeight);
        const int left = (frame->Width() - kViewWidth) / 2, top = (frame->Height() - kViewHeight) / 2;
        std::vector<std::uint32_t> pixels;
        const std::size_t pitch = frame->Pitch() / 4;
        for (int y = top; y < top + kViewHeight; ++y)
            for (int x = left; x < left + kViewWidth; ++x)
                pixels.push_back(frame->Words()[std::size_t(y) * pitch + std::size_t(x)]);
        return pixels;
    }

    static int Luminance(std::uint32_t p) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return (299 * r + 587 * g + 114 * b) / 1000;
    }

    static int LuminanceSpan(const std::vector<std::uint32_t>& pixels) {
        int low = 255, high = 0;
        for (std::uint32_t p : pixels) {
            low = std::min(low, Luminance(p));
            high = std::max(high, Luminance(p));
        }
        return high - low;
    }

    static int MeanLuminance(const std::vector<std::uint32_t>& pixels) {
        long sum = 0;
        for (std::uint32_t p : pixels) sum += Luminance(p);
        return pixels.empty() ? 0 : int(sum / long(pixels.size()));
    }
};

TEST_F(ScenarioViewTest, EachScenarioOpensOnASunlitMap) {
    for (int row = 0; row < kScenarioCount; ++row) {
        const std::vector<std::uint32_t> frame = OpenAndDraw(row, kNoon, 1.0f);
        EXPECT_GE(LuminanceSpan(frame), kLeastNoonSpan) << "row " << row << " reads as fog at noon";
        kvtest::ExpectMatchesGolden(
            "scenario_" + std::to_string(row) + "_noon_z100.bmp", frame, kViewWidth, kViewHeight);
    }
}

// The seaside city, the first scenario, seen whole at a quarter of the
// scale and at night: the far view still shows town and fields, and the
// night is darker than the noon but not black.
TEST_F(ScenarioViewTest, TheSeasideCityFromAfarAndAtNight) {
    constexpr int kSeaside = 0;
    // A night at most three quarters as bright as the noon, on the mean,
    // reads as night; its luminance still spans this many levels, so that
    // it can be read.
    constexpr int kNightQuarters = 3;
    constexpr int kLeastNightSpan = 40;
    const std::vector<std::uint32_t> far = OpenAndDraw(kSeaside, kNoon, 0.25f);
    EXPECT_GE(LuminanceSpan(far), kLeastNoonSpan);
    kvtest::ExpectMatchesGolden("scenario_0_noon_z025.bmp", far, kViewWidth, kViewHeight);

    const int noonMean = MeanLuminance(OpenAndDraw(kSeaside, kNoon, 1.0f));
    const std::vector<std::uint32_t> night = OpenAndDraw(kSeaside, kNight, 1.0f);
    EXPECT_LE(MeanLuminance(night) * 4, noonMean * kNightQuarters);
    EXPECT_GE(LuminanceSpan(night), kLeastNightSpan) << "the night is readable";
    // No golden of the night: which windows are lit follows the game's
    // random draws, which differ from run to run.
}

} // namespace
