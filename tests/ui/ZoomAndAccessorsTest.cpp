// The zoom steps and their factors, the zoom range of options 28 and 29,
// the minimap rectangles, the speed slider, and the small accessors of the
// catalogue, the fleet and the mouse.
#include "WindowLayerFixture.h"

#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "transport/TrainFleet.h"
#include "ui/ViewAccessors.h"
#include "ui/ZoomSteps.h"
#include "world/Land.h"

namespace {

using kvtest::WindowLayerFixture;

class ZoomStepsTest : public WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.gameState = &state_;
    }
    void TearDown() override {
        SingletonTable.gameState = nullptr;
        WindowLayerFixture::TearDown();
    }
    CGameState state_;
};

TEST_F(ZoomStepsTest, StepsGiveTheirFactorsInSinglePrecision) {
    const std::pair<int, float> cases[] = {
        {-1, 1.0f}, {0, 1.5f}, {14, 1.25f}, {28, 1.0f}, {42, 0.75f}, {56, 0.5f}, {70, 0.375f}, {84, 0.25f}, {85, 1.0f}};
    for (const auto& [step, factor] : cases) EXPECT_EQ(ZoomForStep(step), factor) << step;
}

TEST_F(ZoomStepsTest, TheOptionsSetTheStepRange) {
    struct Case {
        int nearer, farther, asked;
        int step;
        float zoom;
    };
    const Case cases[] = {
        {0, 0, 0, 28, 1.0f},
        {0, 0, 100, 56, 0.5f},
        {1, 0, 0, 0, 1.5f},
        {0, 1, 100, 84, 0.25f},
        {1, 1, 70, 70, 0.375f},
    };
    for (const Case& c : cases) {
        SetOption(OptionId::ZoomInBeyondOne, c.nearer);
        SetOption(OptionId::ZoomOutBelowHalf, c.farther);
        SetZoomStep(c.asked);
        EXPECT_EQ(ZoomStep(), c.step) << c.asked;
        EXPECT_EQ(UiControlTable[kControlZoomSlider].y, c.step);
        EXPECT_EQ(state_.zoom, c.zoom) << c.asked;
        EXPECT_EQ(ZoomFactor, ZoomForStep(c.step));
    }
}

TEST_F(ZoomStepsTest, TheQuietSetterPutsTheMapWindowZoomBack) {
    UiControlTable[kControlMapWindowZoom].y = 40;
    SetZoomStepQuiet(40);
    EXPECT_EQ(ZoomStep(), 40);
    EXPECT_EQ(UiControlTable[kControlMapWindowZoom].y, 15);
}

TEST_F(ZoomStepsTest, TheSpeedSliderStaysInRangeAndClearsAWindowPause) {
    UiControlTable[kControlSpeedSlider].x = 120;
    PlayState.pauseFlag = 1;
    SetOption(OptionId::PauseWhileWindowsOpen, 0);
    EXPECT_EQ(ApplySpeedSlider(), 0);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 90);
    EXPECT_EQ(PlayState.pauseFlag, 0);
    UiControlTable[kControlSpeedSlider].x = -4;
    SetOption(OptionId::PauseWhileWindowsOpen, 1);
    SetOption(OptionId::PauseForFlaggedWindows, 1);
    Open(WindowOptions);
    PlayState.pauseFlag = 1;
    EXPECT_EQ(ApplySpeedSlider(), 1);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 0);
    EXPECT_EQ(PlayState.pauseFlag, 1);
}

TEST_F(ZoomStepsTest, MinimapRectanglesAreWidenedAndClampedToTheMap) {
    EXPECT_EQ(ClampCellsToMap(-5, 250, 4, 269), (MapCellRect{0, 250, 5, 6}));
    EXPECT_EQ(ClampCellsToMap(300, 0, 310, 5), MapCellRect{});
    // A one-cell footprint (category 0) widened by 2 and by 3.
    EXPECT_EQ(StructureCellsAround(0, 0, 0, 100, 50, 2), (MapCellRect{98, 48, 5, 5}));
    EXPECT_EQ(StructureCellsAround(0, 0, 0, 0, 255, 3), (MapCellRect{0, 252, 4, 4}));
}

TEST(ViewAccessorsTest, TheEndCarIsTheFirstOrTheLast) {
    auto fleet = std::make_unique<CTrainFleet>();
    fleet->formation[3] = 5; // five cars
    for (int car = 0; car < 5; ++car) {
        fleet->cars[3][std::size_t(car)].refX = 100 + car;
        fleet->cars[3][std::size_t(car)].refY = 200 + car;
    }
    int x = 0, y = 0;
    fleet->leadCar[3] = 0;
    GetTrainEndCarPosition(3, *fleet, x, y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 204);
    fleet->leadCar[3] = 4;
    GetTrainEndCarPosition(3, *fleet, x, y);
    EXPECT_EQ(x, 100);
    GetTrainEndCarPosition(60, *fleet, x, y);
    EXPECT_EQ(x, 0);
}

TEST(ViewAccessorsTest, AButtonIsReleasedOnlyInTheFirstPollAfterItWentUp) {
    CInputDevices devices;
    struct Case {
        uint8_t now, before;
        int released;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0x80, 0, 0}, Case{0x80, 0x80, 0}, Case{0, 0x80, 1}}) {
        devices.mouse.buttons[1] = c.now;
        devices.previousMouse.buttons[1] = c.before;
        EXPECT_EQ(IsMouseButtonReleased(devices, 1), c.released) << int(c.now) << " " << int(c.before);
    }
    EXPECT_EQ(IsMouseButtonReleased(devices, 8), 0);
}

} // namespace
