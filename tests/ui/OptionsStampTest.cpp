// The timetable-per-line row of the options window stamps the stop time of
// every train standing at a platform, each time it is clicked.
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "transport/StationList.h"
#include "transport/TrainFixture.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/OptionsWindow.h"

#include <gtest/gtest.h>

namespace {

// Runs a train along a short track until it stands at a platform, then sends the same options row
// twice with the game clock moved on before each click. The fixture puts the control, window and
// pointer tables back to their start values and switches both options off, so the first click
// turns the row on and the second turns it off. The stop time must follow the clock on both
// clicks, whichever way the option goes.
constexpr int kTimetableRow = 25;

class OptionsStampTest : public kvtest::TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        UiControlTable = InitialControlTable();
        ResetWindowTablesToInitial();
        FindAllWindowControlRanges();
        ResetWindowLayerState();
        ResetPointerState();
        Option(OptionId::AutoSaveOptions).value = 0;
        Option(OptionId::TimetablePerPlatformLine).value = 0;
    }
    void TearDown() override {
        ResetWindowTablesToInitial();
        ResetWindowLayerState();
        ResetPointerState();
        ResetOptionTable();
        TrainMap::TearDown();
    }
    static void ClickRow(int row) {
        WindowTable[WindowOptions].open = 1;
        BringWindowToFront(WindowOptions);
        InjectCommand(OptionsFirstRow + row);
        (void)DispatchCommand(nullptr);
    }
};

TEST_F(OptionsStampTest, EachClickOnTheTimetableRowStampsTheStandingTrains) {
    LayAlongX(100, 10, 200);
    ASSERT_GE(Build(kStationAtGround, 1, 5, 0, 70, 101, 0), 0);
    ASSERT_EQ(Place(0, kFast, 5, 40, 100), 0);
    // The cap of 20'000 frames ends the wait for a train that never arrives, and the assertion
    // below then reports it.
    for (int i = 0; i < 20'000 && fleet_->runState[0] != kRunAtPlatform; ++i) Frame(1'000);
    ASSERT_EQ(fleet_->runState[0], kRunAtPlatform);

    // Read once before the clicks, so both expected times count from the same arrival: +60'000,
    // then +120'000.
    const std::int64_t arrived = fleet_->runs[0].stopTime;
    PlayState.gameTime = arrived + 60'000;
    ClickRow(kTimetableRow);
    EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), 1);
    EXPECT_EQ(fleet_->runs[0].stopTime, arrived + 60'000);
    PlayState.gameTime = arrived + 120'000;
    ClickRow(kTimetableRow);
    EXPECT_EQ(OptionValue(OptionId::TimetablePerPlatformLine), 0);
    EXPECT_EQ(fleet_->runs[0].stopTime, arrived + 120'000);
}

} // namespace
