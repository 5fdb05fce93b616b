// The points schedule window: it closes itself on the frame after its
// points record goes, numbers its rows from the scroll, marks a train with
// settings of its own at these points in blue, and shows nothing for a
// setting outside the texts; it is laid out before it paints.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "core/SingletonTable.h"
#include "save/SaveSections.h"
#include "transport/PointsSchedule.h"
#include "transport/TrainFleet.h"
#include "ui/ListRows.h"
#include "ui/WindowClassTable.h"
#include "ui/TimetableEditor.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/StationWindowPaint.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"
#include "ui/windows/StationWindow.h"
#include "ui/FamiliesFixture.h"

#include <memory>
#include <set>

// Runs the points window against a real schedule and train fleet, which the fixture owns and lends
// to the code through SingletonTable. One record at (40, 50), level 2, matches the station
// family's selection, and the window stays open only while that record can be found. Tests set the
// scroll, the row count or a train's setting, draw, and read back the control table or the text
// colours. The row count is global and not restored by the fixture, so a test that changes it puts
// it back.
KV_THREADED_SUITE(PointsWindowTest);

namespace kvtest {
namespace {

constexpr std::uint32_t kBlue = 0x0055BB;

class PointsWindowTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        // The arrays must exist before Init and AddRecord can use them, so a failure here ends the
        // set-up at once.
        ASSERT_EQ(schedule_->ConstructArray(), 1);
        schedule_->Init();
        ASSERT_NE(schedule_->AddRecord(40, 50, 2, 0), 0);
        SingletonTable.pointsSchedule = schedule_.get();
        SingletonTable.trainFleet = fleet_.get();
        kvtest::Family<CStationWindow>().pointsSelection = PointsSelectionRecord{};
        // These three values must equal the record added above; with any other place the window
        // would find no record and close on its first draw.
        kvtest::Family<CStationWindow>().pointsSelection.x = 40;
        kvtest::Family<CStationWindow>().pointsSelection.y = 50;
        kvtest::Family<CStationWindow>().pointsSelection.level = 2;
        WindowTable[WindowPointsTool].open = 1;
        (void)BringWindowToFront(WindowPointsTool);
        FindWindowControlRange(WindowPointsTool);
        ListSelectionArrays = ListSelectionRecord{};
        PointsRouteChoice.fill(0);
        UiControlTable[552].scrollPos = 0;
    }
    void TearDown() override {
        // SingletonTable holds plain pointers to objects owned by the fixture, so they are cleared
        // before those objects are destroyed.
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.trainFleet = nullptr;
        kvtest::Family<CStationWindow>().pointsSelection = PointsSelectionRecord{};
        ListSelectionArrays = ListSelectionRecord{};
        PointsRouteChoice.fill(0);
        ContentsTest::TearDown();
    }
    // Returns the distinct colours, without alpha, of the textured calls. Untextured shapes are
    // left out, so a panel or line in the same blue cannot be taken for blue text.
    std::set<std::uint32_t> Draw() {
        for (UiControlRecord& c : UiControlTable) c.drawn = 0;
        log_.calls.clear();
        (void)DrawWindowContents(WindowPointsTool, 0, 0, 255, 1.0f);
        std::set<std::uint32_t> colours;
        for (const auto& call : log_.calls)
            if (call.texture && !call.vertices.empty()) colours.insert(call.vertices[0].colour & 0xFFFFFFu);
        return colours;
    }
    void SetSetting(int slot, std::int32_t value) { PointsRouteChoice[std::size_t(slot)] = value; }

    std::unique_ptr<CPointsSchedule> schedule_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    FontSetScope fonts_;
};

TEST_F(PointsWindowTest, ItClosesTheFrameAfterItsRecordGoes) {
    Draw();
    EXPECT_EQ(WindowTable[WindowPointsTool].open, 1);
    // Twelve rows at 17 plus 23 give 227.
    EXPECT_EQ(WindowTable[WindowPointsTool].height, 12 * 17 + 23);
    // Init drops the record while the window is open. The next draw has to notice it, close the
    // window and draw nothing in that same frame.
    schedule_->Init();
    log_.calls.clear();
    (void)DrawWindowContents(WindowPointsTool, 0, 0, 255, 1.0f);
    EXPECT_EQ(WindowTable[WindowPointsTool].open, 0);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(PointsWindowTest, RowsAreNumberedFromTheScroll) {
    UiControlTable[552].scrollPos = 5;
    // With the scroll at 5, train 5 falls on the first row, control 554. Its selection may set the
    // control's state for the draw, but the state must be back at 0 afterwards.
    ListSelectionArrays.trainRows[5] = 1;
    Draw();
    EXPECT_TRUE(UiControlTable[554].drawn);
    EXPECT_TRUE(UiControlTable[566].drawn);
    EXPECT_EQ(UiControlTable[554].width, 71);
    EXPECT_EQ(UiControlTable[566].width, 61);
    EXPECT_EQ(UiControlTable[554].state, 0) << "pressed only while drawn";
    // The last page: the scroll stays within the sixty trains.
    UiControlTable[552].scrollPos = 70;
    Draw();
    EXPECT_EQ(UiControlTable[552].scrollPos, 60 - 12);
}

// Before the window paints, it is sized for its rows, its scroll kept to
// the sixty trains and its rows' cells sized; the painter leaves it all.
TEST_F(PointsWindowTest, TheWindowIsLaidOutBeforeItPaints) {
    struct Case {
        int rows, scroll, clamped;
    };
    const WindowRecord& w = WindowTable[WindowPointsTool];
    // The cases cover a scroll in range, one past the end and one below zero. Three rows also give
    // another height, 3 * 17 + 23 = 74, so the size has to follow ListVisibleRows.
    for (const Case c : {Case{12, 5, 5}, Case{12, 70, 48}, Case{3, -3, 0}}) {
        SCOPED_TRACE(::testing::Message() << "rows " << c.rows << " scroll " << c.scroll);
        ListVisibleRows = c.rows;
        UiControlTable[552].scrollPos = c.scroll;
        CWindowClass& family = WindowObject(WindowPointsTool);
        family.BeforePaint(WindowPointsTool, 0, 0);
        EXPECT_EQ(w.width, kPointsWindowWidth);
        EXPECT_EQ(w.height, c.rows * 17 + 23);
        EXPECT_EQ(UiControlTable[552].scrollPos, c.clamped);
        EXPECT_EQ(UiControlTable[554].width, 71);
        EXPECT_EQ(UiControlTable[566].width, 61);
        // Other values in, which a painter that laid the window out would
        // undo.
        PutOtherLayout(w.firstControl, w.lastControl);
        // The new scroll differs from the laid one but stays valid: 5 becomes 4, 48 becomes 47 and
        // 0 becomes 1.
        UiControlTable[552].scrollPos = c.clamped == 0 ? 1 : c.clamped - 1; // another row in range
        WindowTable[WindowPointsTool].height += 1;
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        const int height = w.height;
        (void)family.Paint(WindowPointsTool, 0, 0, 255, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
        EXPECT_EQ(w.height, height);
        // The record still exists, so painting must not close the window.
        EXPECT_EQ(w.open, 1);
    }
    ListVisibleRows = kStartListVisibleRows;
}

TEST_F(PointsWindowTest, ATrainWithItsOwnSettingsShowsTheDetailedEntryInBlue) {
    SetSetting(0, 1);
    // A route setting alone does not turn the entry blue; that takes the train's bit in the mask
    // of this record.
    EXPECT_FALSE(Draw().count(kBlue));
    const int record = schedule_->FindRecord(0, 40, 50, 2);
    ASSERT_GE(record, 0);
    // The mask is indexed by record and has one bit per train, so the value 1 marks train 0 only.
    fleet_->pointsTrainMasks[std::size_t(record)] = 1;
    EXPECT_TRUE(Draw().count(kBlue));
    EXPECT_EQ(fleet_->TestPointsTrainBit(0, record), 1);
    EXPECT_EQ(fleet_->TestPointsTrainBit(1, record), 0);
    // A record or train outside the tables reads as 0 instead of failing. Trains run from 0 to 59,
    // so 60 is the first one outside.
    EXPECT_EQ(fleet_->TestPointsTrainBit(0, 500), 0);
    EXPECT_EQ(fleet_->TestPointsTrainBit(60, record), 0);
}

TEST_F(PointsWindowTest, SettingsAreReadPerTrainAndOutOfRangeOnesAreEmpty) {
    SetSetting(3, 2);
    // A stored -7 is returned as it is, while -1 is the answer for a train outside 0 to 59. The
    // setting's own range matters only when its text is looked up.
    SetSetting(4, -7);
    EXPECT_EQ(PointsSettingOfTrain(3), 2);
    EXPECT_EQ(PointsSettingOfTrain(4), -7);
    EXPECT_EQ(PointsSettingOfTrain(60), -1);
    EXPECT_EQ(PointsSettingOfTrain(-1), -1);
    // Draws without touching anything outside the texts.
    SetSetting(0, 1 << 30);
    Draw();
    // The row count is kept between 1 and 12, since the window has controls for twelve rows: 99
    // gives 12 and 0 gives 1.
    ListVisibleRows = 99;
    EXPECT_EQ(PointsWindowRows(), 12);
    ListVisibleRows = 0;
    EXPECT_EQ(PointsWindowRows(), 1);
    ListVisibleRows = kStartListVisibleRows;
}

} // namespace
} // namespace kvtest
