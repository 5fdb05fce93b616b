// The train windows and their strips: the number in digit pictures, the
// picture and lamp of a train, a free slot at half alpha, the train list's
// narrower strip, the figures' load, the window's width set before it
// paints, and the train list's page, states and buy button, laid out before
// the list paints.
#include "LaidControls.h"
#include "TrainContentsSupport.h"

#include "platform/font/Font.h"
#include "ui/ControlLayout.h"
#include "ui/WindowClassTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/windows/TrainListWindowPaint.h"
#include "ui/contents/VehicleIcons.h"
#include "ui/windows/TrainWindows.h"
#include "ui/windows/TrainWindowsQuestions.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"

// Paints the train windows and the train list, then searches the draw log for textures and fill
// colours and reads the drawn marks in the control table. The train windows all stand at one place
// and the list at the origin, so the expected positions are plain sums. The log and the marks add
// up from paint to paint, so a test that paints repeatedly clears what it reads in between. The
// layout tests call BeforePaint and Paint separately, with other values put in between, to show
// which of the two changes the layout.
KV_THREADED_SUITE(TrainWindowTest);
KV_THREADED_SUITE(TrainListTest);

namespace kvtest {
namespace {

// The digits 0 to 9 are pictures 53 to 62, for which the base fixture writes picture files; digit
// 7, for example, is picture 60.
constexpr int kDigitPicture = 53; // + digit
constexpr int kLampControl = 828; // + lamp
constexpr int kEntryPicture = 52; // the strip's button

class TrainWindowTest : public TrainContentsTest {
protected:
    void SetUp() override {
        TrainContentsTest::SetUp();
        for (int id = WindowFirstTrain; id <= WindowLastTrain; ++id) {
            WindowTable[std::size_t(id)].x = 40;
            WindowTable[std::size_t(id)].y = 60;
            WindowTable[std::size_t(id)].height = 34;
        }
    }
    // The x of the digit pictures drawn, by digit.
    std::map<int, std::vector<float>> DigitsDrawn() const {
        // An entry is made only when a digit is found, so the map holds just the digits drawn and
        // can be compared whole; a stray digit fails the test too.
        std::map<int, std::vector<float>> xs;
        for (int d = 0; d < 10; ++d)
            for (const FoundDraw& f : WithTexture(UiPictureTexture(kDigitPicture + d))) xs[d].push_back(f.left);
        return xs;
    }
};

TEST_F(TrainWindowTest, TheNumberIsTheSlotPlusOneInTwoDigitPictures) {
    struct Case {
        int slot, tens, units;
    };
    // Slot 9 is train 10, so digit 1 is expected at x 45 and digit 0 at x 53. Slot 0 is train 1
    // and still draws its leading zero.
    for (const Case c : {Case{0, 0, 1}, Case{8, 0, 9}, Case{9, 1, 0}, Case{59, 6, 0}}) {
        log_.calls.clear();
        BeginFrame();
        DrawTrainWindow(WindowFirstTrain + c.slot, 40, 60, 255);
        Present();
        const auto digits = DigitsDrawn();
        std::map<int, std::vector<float>> expected;
        expected[c.tens].push_back(40 + 5);
        expected[c.units].push_back(40 + 13);
        if (c.tens == c.units) expected[c.tens] = {45, 53};
        EXPECT_EQ(digits, expected) << c.slot;
    }
}

TEST_F(TrainWindowTest, AFreeSlotIsDrawnAtHalfAlphaWithoutLampOrFigures) {
    BeginFrame();
    DrawTrainWindow(WindowFirstTrain + 3, 40, 60, 200);
    Present();
    const auto strip = WithTexture(UiPictureTexture(kEntryPicture));
    ASSERT_EQ(strip.size(), 1u);
    // The window is drawn at alpha 200, so half is 100 for the strip's picture, while the white
    // fill below stays at 200.
    EXPECT_EQ(strip[0].alpha, 100);
    for (int lamp = 0; lamp < 3; ++lamp) EXPECT_FALSE(Drawn(kLampControl + lamp));
    EXPECT_TRUE(icons_.loads.empty());
    // The white fill keeps the window's alpha.
    const auto fills = Fills(0xFFFFFF);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].alpha, 200);
}

TEST_F(TrainWindowTest, TheLampFollowsTheRunState) {
    struct Case {
        int runState, lamp;
    };
    // Lamp 1 goes with stopping and braking, lamp 2 with the states in which the train moves on,
    // and lamp 0 with the remaining three. The number is added to kLampControl, so a running train
    // marks control 830.
    const Case cases[] = {{kRunStopped, 1}, {kRunBraking, 1}, {kRunBrakingToTurn, 1}, {kRunRunning, 2},
        {kRunAccelerating, 2}, {kRunApproachingStop, 2}, {kRunAtPlatform, 0}, {kRunDerailed, 0},
        {kRunEmergencyHalt, 0}};
    for (const Case& c : cases) {
        Train(5, 1, 2, true, c.runState);
        // The marks stay set until cleared, so without this a lamp from the case before would
        // count as drawn.
        ClearDrawn();
        DrawTrainWindow(WindowFirstTrain + 5, 40, 60, 255);
        for (int lamp = 0; lamp < 3; ++lamp) EXPECT_EQ(Drawn(kLampControl + lamp), lamp == c.lamp) << c.runState;
    }
    // A train that is not on the track shows no lamp.
    Train(5, 1, 2, false, kRunRunning);
    // The run state is still the running one, so it is the train being off the track that puts the
    // lamps out.
    ClearDrawn();
    DrawTrainWindow(WindowFirstTrain + 5, 40, 60, 255);
    for (int lamp = 0; lamp < 3; ++lamp) EXPECT_FALSE(Drawn(kLampControl + lamp));
}

TEST_F(TrainWindowTest, TheTrainsPictureIsItsSmallIconClippedToTheStrip) {
    Train(2, 4, 2, true);
    BeginFrame();
    DrawTrainWindow(WindowFirstTrain + 2, 40, 60, 255);
    Present();
    // The icon's texture exists only once the drawing has loaded it, so it is looked up after the
    // draw; earlier the lookup would give null and no picture would be found.
    const auto pictures = WithTexture(icons_.Texture(4, int(VehicleIconSize::Small)));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].left, 40 + 19);
    EXPECT_EQ(pictures[0].top, 60);
    EXPECT_EQ(pictures[0].right - pictures[0].left, 32);
}

// A train window and its frame are given their fixed width before the
// window paints, whatever width they had; the painter leaves the width.
TEST_F(TrainWindowTest, TheWidthIsSetBeforeTheWindowPaints) {
    Train(2, 4, 2, true);
    // Only slot 2 holds a train. Slots 0 and 59 are free, so the width is shown to be set whether
    // or not the slot is used.
    for (const int slot : {0, 2, 59}) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        const int id = WindowFirstTrain + slot;
        // The frame is a control of its own, found by adding the window's id to a fixed offset,
        // and its width is kept apart from the window's.
        const std::size_t frame = std::size_t(kTrainWindowControlOffset + id);
        WindowTable[std::size_t(id)].width = 100;
        UiControlTable[frame].width = 90;
        CWindowClass& family = WindowObject(id);
        family.BeforePaint(id, 40, 60);
        EXPECT_EQ(WindowTable[std::size_t(id)].width, kTrainWindowWidth);
        EXPECT_EQ(UiControlTable[frame].width, kTrainWindowWidth);
        // Other widths in, which a painter that set the width would undo.
        WindowTable[std::size_t(id)].width = 100;
        UiControlTable[frame].width = 90;
        BeginFrame();
        (void)family.Paint(id, 40, 60, 255, 1.0f);
        Present();
        EXPECT_EQ(WindowTable[std::size_t(id)].width, 100);
        EXPECT_EQ(UiControlTable[frame].width, 90);
    }
}

TEST_F(TrainWindowTest, AVehicleMissingFromTheCatalogueDrawsNoPictureAndLeavesTheCache) {
    Train(2, kUnknownVehicle, 2, true);
    // Slot 0 is filled with vehicle 3 beforehand, so the checks below would notice if the unknown
    // vehicle pushed it out or had it loaded again.
    IconCacheD().LoadIntoSlot(0, 3);
    const int loads = icons_.loads[3];
    DrawTrainWindow(WindowFirstTrain + 2, 40, 60, 255);
    // This uses count because indexing the map would itself add an entry for the unknown vehicle.
    EXPECT_EQ(icons_.loads.count(kUnknownVehicle), 0u);
    EXPECT_EQ(icons_.loads[3], loads);
    EXPECT_EQ(IconCacheD().GetSlot(0).key, 3);
    // The fixture sets the keys to -1, so any other value would mean that the missing vehicle had
    // taken a slot.
    for (int k = 1; k < IconCacheD().SlotCount(); ++k) EXPECT_EQ(IconCacheD().GetSlot(k).key, -1);
}

TEST_F(TrainWindowTest, TheTrainListsStripIsThreePixelsNarrower) {
    WindowTable[WindowTrainList].x = 40;
    WindowTable[WindowTrainList].y = 60;
    // Gives the right edge of the first white fill, or -1 when there is none, which matches
    // neither expected edge. Those are 91 for a train window and 88 for the list.
    const auto rightOfWhiteFill = [&](int window) {
        log_.calls.clear();
        DrawIconPanel(1, window, 0, 0, 0, 255);
        const auto fills = Fills(0xFFFFFF);
        return fills.empty() ? -1.0f : fills[0].right;
    };
    EXPECT_EQ(rightOfWhiteFill(WindowFirstTrain), 40 + 50 + 1);
    EXPECT_EQ(rightOfWhiteFill(WindowTrainList), 40 + 47 + 1);
}

TEST_F(TrainWindowTest, TheSelectedTrainIsFilledPressedOverHover) {
    Train(1, 1, 2, false);
    // This hover state stays set for both calls, so in the second one the train is hovered and
    // selected at once and the pressed colour has to win.
    UiControlTable[kControlFirstTrainWindow + 1].state = 1;
    const auto fillColour = [&]() {
        log_.calls.clear();
        DrawIconPanel(1, WindowFirstTrain + 1, 0, 0, 0, 255);
        // The pressed colour is looked for first, so an answer of HoverColour also shows that
        // nothing was filled as pressed.
        for (std::uint32_t rgb : {PressedColour, HoverColour, 0xFFFFFFu})
            if (!Fills(rgb).empty()) return rgb;
        return 0u;
    };
    EXPECT_EQ(fillColour(), HoverColour);
    SelectedTrain = 1;
    EXPECT_EQ(fillColour(), PressedColour);
}

TEST_F(TrainWindowTest, TheLoadIsAShareOfTheFormationsCapacityAndZeroWithoutOne) {
    struct Case {
        int passengers, capacity, load;
    };
    // The load is passengers times 100 over capacity, rounded down: 401 of 400 gives 100. It has
    // no upper limit, as 32,767 passengers over a capacity of 1 give 3,276,700. A capacity of 0 or
    // less gives 0, which also keeps the division from being made by zero.
    for (const Case c : {Case{120, 400, 30}, Case{0, 400, 0}, Case{401, 400, 100}, Case{50, 0, 0}, Case{50, -1, 0},
             Case{32'767, 1, 3'276'700}})
        EXPECT_EQ(TrainLoadPercent(c.passengers, c.capacity), c.load) << c.passengers << "/" << c.capacity;
}

TEST_F(TrainWindowTest, AStoppedOrFreeTrainDrawsDashesOnlyWhenItsSlotIsUsed) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    // No figure text for a free slot; four dash texts for a train off the
    // track; figures (no dash) for a running train.
    const auto texts = [&]() {
        log_.calls.clear();
        DrawTrainWindow(WindowFirstTrain + 7, 40, 60, 255);
        // Counts the textured draws that start at x 91 or beyond. The number and the train's
        // picture, which starts at x 59, stay out of the count, so a difference between two calls
        // comes from the figures.
        int textured = 0;
        for (const auto& call : log_.calls)
            if (call.texture && !call.vertices.empty() && call.vertices[0].x >= 40 + 51) ++textured;
        return textured;
    };
    const int free = texts();
    Train(7, 1, 2, false);
    const int stopped = texts();
    EXPECT_GT(stopped, free);
    Train(7, 1, 2, true);
    fleet_->runs[7].passengers = 120;
    fleet_->runs[7].revenue = 12'345;
    EXPECT_GT(texts(), stopped);
}

class TrainListTest : public TrainContentsTest {
protected:
    void SetUp() override {
        TrainContentsTest::SetUp();
        WindowRecord& w = WindowTable[WindowTrainList];
        w.x = 0;
        w.y = 0;
        w.open = 1;
        w.width = 277;
        w.height = 404;
        // The tests below read the list's firstControl and lastControl, so the range is found once
        // here, before any of them runs.
        FindWindowControlRange(WindowTrainList);
        FrontDialog = WindowTrainList;
    }
    void TearDown() override {
        FrontDialog = 0;
        TrainContentsTest::TearDown();
    }
    void Draw() {
        // Clearing the marks and the log first means that the checks after a call see this paint
        // alone.
        ClearDrawn();
        log_.calls.clear();
        (void)DrawWindowContents(WindowTrainList, 0, 0, 240, 1.0f);
    }
};

TEST_F(TrainListTest, AScrollStepMovesThePageByFiveTrains) {
    for (int scroll : {0, 1, 6}) {
        UiControlTable[766].scrollPos = scroll;
        Draw();
        for (int slot = 0; slot < 60; ++slot) {
            // Each scroll step is a row of five trains and a page holds 30, so scroll 1 shows
            // slots 5 to 34. Scroll 6 shows 30 to 59 and is the last full page, which is why 9 is
            // brought back to 6 below.
            const bool shown = slot >= 5 * scroll && slot < 5 * scroll + 30;
            EXPECT_EQ(Drawn(kControlFirstTrainEntry + slot), shown) << scroll << " " << slot;
        }
    }
    // Past the last page the index is brought back.
    UiControlTable[766].scrollPos = 9;
    Draw();
    EXPECT_EQ(UiControlTable[766].scrollPos, 6);
    EXPECT_TRUE(Drawn(kControlFirstTrainEntry + 59));
    UiControlTable[766].scrollPos = -2;
    Draw();
    EXPECT_EQ(UiControlTable[766].scrollPos, 0);
}

TEST_F(TrainListTest, TheStatusStripFollowsTheSelectedTrainsState) {
    Train(3, 1, 2, false);
    Train(4, 1, 2, true);
    struct Case {
        int selected, page, button;
        bool activeButtons;
    };
    // No selection and a free slot such as 10 both give page 1 with button 833. A train off the
    // track gives page 2 with 834, and one on the track gives page 3 with 835 and the four further
    // buttons.
    for (const Case c :
        {Case{-1, 1, 833, false}, Case{10, 1, 833, false}, Case{3, 2, 834, false}, Case{4, 3, 835, true}}) {
        SelectedTrain = c.selected;
        Draw();
        EXPECT_EQ(GuidePage, c.page) << c.selected;
        for (int b = 833; b <= 836; ++b) EXPECT_EQ(Drawn(b), b == c.button) << c.selected << " " << b;
        for (int b : {837, 838, 839, 840}) EXPECT_EQ(Drawn(b), c.activeButtons) << c.selected << " " << b;
        // The car count's field shows only for a train off the track.
        EXPECT_EQ(Drawn(827), c.page == 2) << c.selected;
    }
}

// Before the list paints, its scroll is brought into its rows and the
// status strip's button of the selected train's state is placed and made
// hittable; the painter leaves both as they were.
TEST_F(TrainListTest, TheScrollAndTheStateButtonAreLaidOutBeforeTheListPaints) {
    Train(3, 1, 2, false);
    Train(4, 1, 2, true);
    struct Case {
        int selected, scroll, clamped, button;
    };
    const WindowRecord& w = WindowTable[WindowTrainList];
    for (const Case c : {Case{-1, 9, 6, 833}, Case{3, -2, 0, 834}, Case{4, 2, 2, 835}}) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selected);
        SelectedTrain = c.selected;
        UiControlTable[766].scrollPos = c.scroll;
        // The flags are cleared so that the hittable state checked below can only have come from
        // BeforePaint.
        UiControlTable[std::size_t(c.button)].flags = 0;
        CWindowClass& family = WindowObject(WindowTrainList);
        family.BeforePaint(WindowTrainList, 0, 0);
        EXPECT_EQ(UiControlTable[766].scrollPos, c.clamped);
        const UiControlRecord& button = UiControlTable[std::size_t(c.button)];
        EXPECT_EQ(button.x, 11);
        EXPECT_EQ(button.y, 348);
        EXPECT_EQ(button.flags, kControlImageAlways | kControlHittable);
        // Other values in, which a painter that laid the list out would undo.
        ASSERT_TRUE(c.button >= w.firstControl && c.button <= w.lastControl);
        PutOtherLayout(w.firstControl, w.lastControl);
        // A clamped scroll of 6 becomes 5, 0 becomes 1 and 2 becomes 1, so the painter starts from
        // a row that BeforePaint did not leave.
        UiControlTable[766].scrollPos = c.clamped == 0 ? 1 : c.clamped - 1; // another row in range
        // The copy is taken after the other values are in, so finding it equal after Paint shows
        // that the painter moved none of what it holds. The check above makes sure that the state
        // button lies within the copied range.
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        (void)family.Paint(WindowTrainList, 0, 0, 240, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
    }
}

TEST_F(TrainListTest, TheBuyButtonStaysAvailableButDimsWhileTheCatalogueIsOpen) {
    WritePicture(89, 154, 17, 0xFF808080u);
    const auto buyAlpha = [&]() {
        Draw();
        const UiControlRecord& buy = UiControlTable[833];
        // The draw is matched by texture and by the control's corner, so the same picture drawn
        // elsewhere does not count; -1 means the button was not drawn.
        for (const FoundDraw& f : WithTexture(UiPictureTexture(89)))
            if (int(f.left) == buy.left && int(f.top) == buy.top) return f.alpha;
        return -1;
    };
    EXPECT_EQ(buyAlpha(), 240);
    EXPECT_NE(UiControlTable[833].flags & kControlHittable, 0);
    WindowTable[WindowVehicleCatalogue].open = 1;
    // The list is painted at alpha 240, so the dimmed button comes out at a third of it.
    EXPECT_EQ(buyAlpha(), 80);
    EXPECT_TRUE(Drawn(833));
}

TEST_F(TrainListTest, TheFollowButtonIsPressedWhileFollowing) {
    // Control 839 is one of the four buttons drawn only for a train on the track, so the selected
    // train has to be running for the button to appear at all.
    Train(4, 1, 2, true);
    SelectedTrain = 4;
    FollowTrain = 1;
    Draw();
    EXPECT_TRUE(Drawn(839));
    EXPECT_EQ(UiControlTable[839].state, 0) << "the pressed look lasts only for the draw";
}

} // namespace
} // namespace kvtest
