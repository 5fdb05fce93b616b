// The zoom steps and their factors, the zoom range of options 28 and 29,
// the minimap rectangles, the speed slider, and the small accessors of the
// catalogue, the fleet and the mouse.
#include "WindowLayerFixture.h"

#include "app/GameState.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "mapview/MapView.h"
#include "sim/GameSpeed.h"
#include "sim/PropertyMarkers.h"
#include "transport/TrainFleet.h"
#include "ui/ViewAccessors.h"
#include "ui/WindowLayerState.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/FinanceWindow.h"
#include "world/Land.h"
#include "ui/FamiliesFixture.h"

namespace {

using kvtest::WindowLayerFixture;

// The zoom tests follow one value from a requested step through the range set by the options to
// the places that must agree: the slider control, the global ZoomFactor and the zoom in the game
// state. The fixture therefore hangs its own CGameState into SingletonTable after the base set-up,
// and takes the pointer out again before the object dies with the test. The map view test does the
// same with a local CMapView. The fleet and mouse tests pass their objects as arguments and need
// no fixture.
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
    // The factor runs in straight lines between steps 0, 28, 56 and 84. Step 42, halfway from 28
    // to 56, gives 0.75, and step 70, halfway from 56 to 84, gives 0.375. Outside 0 to 84 the
    // answer is 1.0.
    const std::pair<int, float> cases[] = {
        {-1, 1.0f}, {0, 1.5f}, {14, 1.25f}, {28, 1.0f}, {42, 0.75f}, {56, 0.5f}, {70, 0.375f}, {84, 0.25f}, {85, 1.0f}};
    // Exact comparison is possible because these factors are sums of powers of two, which a float
    // holds without rounding.
    for (const auto& [step, factor] : cases) EXPECT_EQ(ZoomForStep(step), factor) << step;
}

TEST_F(ZoomStepsTest, TheOptionsSetTheStepRange) {
    struct Case {
        int nearer, farther, asked;
        int step;
        float zoom;
    };
    // With both options off the steps run from 28 to 56, so 0 becomes 28 and 100 becomes 56. The
    // first option moves the lower end to 0, the second moves the upper end to 84.
    const Case cases[] = {
        {0, 0, 0, 28, 1.0f},
        {0, 0, 100, 56, 0.5f},
        {1, 0, 0, 0, 1.5f},
        {0, 1, 100, 84, 0.25f},
        {1, 1, 70, 70, 0.375f},
    };
    for (const Case& c : cases) {
        // The options must be set before the step, since the call limits the step by their values
        // at that moment.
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
    // Planting 40, the same number as the requested step, shows that the 15 below is written by
    // the call and is not the step passed on.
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
    EXPECT_EQ(GameSpeedSetting(), 90);
    EXPECT_EQ(PlayState.pauseFlag, 0);
    UiControlTable[kControlSpeedSlider].x = -4;
    // With both pause options on and the options window open, the pause has a reason to last, so
    // the slider call keeps it. In the first half nothing held it and the call cleared it. The
    // return value equals the pause flag in both cases.
    SetOption(OptionId::PauseWhileWindowsOpen, 1);
    SetOption(OptionId::PauseForFlaggedWindows, 1);
    Open(WindowOptions);
    // The flag is set again after the window is opened, so the check does not depend on what
    // opening does to it.
    PlayState.pauseFlag = 1;
    EXPECT_EQ(ApplySpeedSlider(), 1);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 0);
    EXPECT_EQ(GameSpeedSetting(), 0);
    EXPECT_EQ(PlayState.pauseFlag, 1);
}

TEST_F(ZoomStepsTest, MinimapRectanglesAreWidenedAndClampedToTheMap) {
    // The arguments are inclusive corners and the result is a start with a size. Columns −5 to 4
    // are cut to 0 to 4, five cells, and rows 250 to 269 to 250 to 255, six cells, as 255 is the
    // last one.
    EXPECT_EQ(ClampCellsToMap(-5, 250, 4, 269), (MapCellRect{0, 250, 5, 6}));
    // An area wholly off the map gives an empty rectangle, not one squeezed onto the border.
    EXPECT_EQ(ClampCellsToMap(300, 0, 310, 5), MapCellRect{});
    // A one-cell footprint (category 0) widened by 2 and by 3.
    EXPECT_EQ(StructureCellsAround(0, 0, 0, 100, 50, 2), (MapCellRect{98, 48, 5, 5}));
    // Around row 255 the widened rows 252 to 258 end at 255, and columns −3 to 3 begin at 0, so
    // four cells are left each way.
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
    // The function answers with the end away from the lead car: lead 0 gives car 4 at 104, 204,
    // and lead 4 gives car 0.
    fleet->leadCar[3] = 0;
    GetTrainEndCarPosition(3, *fleet, x, y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 204);
    fleet->leadCar[3] = 4;
    GetTrainEndCarPosition(3, *fleet, x, y);
    EXPECT_EQ(x, 100);
    // For a train number with no train the outputs are set to 0, so the 100 from the call before
    // does not remain.
    GetTrainEndCarPosition(60, *fleet, x, y);
    EXPECT_EQ(x, 0);
}

TEST(ViewAccessorsTest, AButtonIsReleasedOnlyInTheFirstPollAfterItWentUp) {
    CInputDevices devices;
    struct Case {
        uint8_t now, before;
        int released;
    };
    // A set 0x80 bit means the button is down. Only the last pair, up now and down in the previous
    // poll, counts as a release.
    for (const Case& c : {Case{0, 0, 0}, Case{0x80, 0, 0}, Case{0x80, 0x80, 0}, Case{0, 0x80, 1}}) {
        devices.mouse.buttons[1] = c.now;
        devices.previousMouse.buttons[1] = c.before;
        EXPECT_EQ(IsMouseButtonReleased(devices, 1), c.released) << int(c.now) << " " << int(c.before);
    }
    EXPECT_EQ(IsMouseButtonReleased(devices, 8), 0);
}

} // namespace

namespace {

// The map view's switches: each setter changes only its own switch, and
// the overlay colours are recomputed only where the switch needs them.
TEST_F(ZoomStepsTest, MapViewSwitchSettersRecolourOnlyWhereNeeded) {
    CMapView view;
    SingletonTable.mapView = &view;
    struct Case {
        const char* name;
        void (*set)(int);
        int CMapView::*field;
        int grid, before, on;
        bool recoloured;
    };
    // Turning the grid or the tint on recolours, turning it off does not. The outline needs it
    // only while the grid is shown, and the level display on any change. Setting a value that is
    // already there does nothing.
    const Case cases[] = {
        {"grid on", SetGridSwitch, &CMapView::gridLines, 0, 0, 1, true},
        {"grid off", SetGridSwitch, &CMapView::gridLines, 1, 1, 0, false},
        {"grid unchanged", SetGridSwitch, &CMapView::gridLines, 1, 1, 1, false},
        {"outline with grid", SetOutlineSwitch, &CMapView::cutFaceColoursOn, 1, 1, 0, true},
        {"outline without grid", SetOutlineSwitch, &CMapView::cutFaceColoursOn, 0, 0, 1, false},
        {"tint on", SetTintSwitch, &CMapView::selectionTint, 0, 0, 1, true},
        {"tint off", SetTintSwitch, &CMapView::selectionTint, 0, 1, 0, false},
        {"level display on", SetLevelDisplay, &CMapView::levelDisplay, 0, 0, 1, true},
        {"level display off", SetLevelDisplay, &CMapView::levelDisplay, 0, 1, 0, true},
        {"level display unchanged", SetLevelDisplay, &CMapView::levelDisplay, 0, 1, 1, false},
        {"ground texture", SetGroundTextureSwitch, &CMapView::landTexturesOn, 0, 1, 0, false},
        {"view limit A", SetViewLimitSwitchA, &CMapView::waterShown, 0, 1, 0, false},
        {"view limit B", SetViewLimitSwitchB, &CMapView::waterTranslucent, 0, 0, 1, false},
        {"tile mask", SetTileMaskSwitch, &CMapView::levelCutOn, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.gridLines = c.grid;
        // This must follow the grid assignment, because in the grid rows both lines write the same
        // field and the later value counts.
        view.*c.field = c.before;
        // An empty lastTint is how the test sees a recolouring: it holds a value afterwards only
        // if the setter computed the colours.
        view.lastTint.reset();
        c.set(c.on);
        EXPECT_EQ(view.*c.field, c.on);
        EXPECT_EQ(view.lastTint.has_value(), c.recoloured);
    }
    // The view is a local object, so the pointer must not stay in the table after the test.
    SingletonTable.mapView = nullptr;
    SetGridSwitch(1); // without a map view nothing happens
}

// The property list scrolls only when the selected marker is out of its
// twelve visible rows, and then shows it six rows down.
TEST_F(ZoomStepsTest, ThePropertyListScrollsToTheSelectedMarker) {
    int32_t& scroll = UiControlTable[1094].scrollPos;
    // Forty markers listed: the list scrolls from row 0 to row 27, so the
    // thumb's update keeps every scroll position below.
    const PropertyMarkerListRecord saved = PropertyMarkerList;
    PropertyMarkerList.shownCount = 40;
    const struct {
        int scroll, marker, after;
    } cases[] = {{0, 0, 0}, {0, 11, 0}, {0, 12, 6}, {20, 19, 13}, {20, 31, 20}, {20, 32, 26}, {3, 2, 0}};
    // The visible rows are scroll to scroll + 11. From row 20, marker 31 is still in view, while
    // 32 scrolls to 32 − 6 = 26. Marker 2 would give −4 and stops at 0.
    for (const auto& c : cases) {
        scroll = c.scroll;
        kvtest::Family<CFinanceWindow>().selectedPropertyMarker = c.marker;
        ScrollPropertyListToMarker();
        EXPECT_EQ(scroll, c.after) << c.scroll << ", " << c.marker;
    }
    // The selection and the marker list are shared objects that outlive the test, so both are put
    // back.
    kvtest::Family<CFinanceWindow>().selectedPropertyMarker = -1;
    PropertyMarkerList = saved;
}

} // namespace
