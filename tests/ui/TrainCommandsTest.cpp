// The train commands through the dispatcher: buying from the catalogue for
// the selected free slots, selling, taking off the track and starting the
// selected trains, the car-count pop-ups with their bookings, the sort
// button, the tags and the train windows' frames.
#include "core/OptionTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/MapTallies.h"
#include "sim/Notices.h"
#include "transport/CatalogueFiles.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ListRows.h"
#include "ui/MainBarCommands.h"
#include "ui/PointerFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Controls named in the tests.
constexpr int kSell = 834, kOffTrack = 835, kStart = 837, kFollow = 839;
// Row controls are numbered consecutively, so row n of a list is its first id plus n: 1254 + 2 is
// the third catalogue row.
constexpr int kBuy = 1272, kSort = 1265, kFirstCatalogueRow = 1254;
// A row stands for an offset, not a car count: the chosen length is the vehicle's smallest
// formation plus the row. Row 3 means 4 cars for vehicle 0 (smallest 1) but 6 for vehicle 1
// (smallest 3).
constexpr int kFirstCarCountRow = 1564, kFirstCatalogueCarCountRow = 1571;
// Window numbers, not control ids: they index WindowTable and are passed to Front.
constexpr int kTrainCarCountPopup = 128, kCatalogueCarCountPopup = 129;
// The fixture's vehicles: 0 and 1 ordinary (1 has at least three cars),
// 99 and 100 of kind 5, which need the map-edge lines.
constexpr int kPlain = 0, kLong = 1, kMaglev = 99, kHighSpeed = 100;
// The price of n cars of vehicle 0: the first n − 1 car types of values
// 1,000 × (type + 1) and the last car of type 6 (7,000).
constexpr int64_t kPrice4 = 1'000 + 2'000 + 3'000 + 7'000;
// 22,000 in all, against 13,000 for 4 cars. At sixty percent these become 13,200 and 7,800, the
// figures behind the resale checks below.
constexpr int64_t kPrice6 = 1'000 + 2'000 + 3'000 + 4'000 + 5'000 + 7'000;

// Puts a small catalogue and an empty fleet of its own behind the global tables, then drives the
// dispatcher by control id. The tests set up trains and selection directly, send a command and
// read back the fleet, the accounts of company 0 and the notice queue. Since those globals outlive
// a test, both SetUp and TearDown reset them.
class TrainCommandsTest : public kvtest::PointerFixture {
protected:
    // The base fixture comes first, then the globals are cleared, so that balances start at 0 and
    // the tests can compare absolute amounts. The vehicle list is built last because it has to see
    // both batches of catalogue records.
    void SetUp() override {
        PointerFixture::SetUp();
        ResetCompanyAccounts();
        SetAccountsWorld(nullptr);
        ClearNotices();
        ClearNoticeMarks();
        MapTallyResults = MapTallyResultsRecord{};
        std::vector<CatalogueRecord> records(2, kvtest::TestCatalogueRecord());
        for (CatalogueRecord& r : records) {
            r.maxFormation = 7;
            r.defaultFormation = 4;
        }
        // Gives vehicle 1 a shortest formation above 1, so that a car count taken from the row
        // alone differs from one taken from the vehicle's own range.
        records[1].minFormation = 3;
        // The four top speeds (120 and 200 here, 100 and 150 below) are all different and out of
        // id order, so sorting by speed has exactly one result and it differs from the load order.
        records[0].topSpeed = 120;
        records[1].topSpeed = 200;
        // The second argument is the id of the first record and the rest follow on: this batch
        // becomes vehicles 0 and 1, the next one 99 and 100.
        ASSERT_EQ(catalog_.AddFileRecord(records, kPlain), 1);
        // Copied from record 0 after its changes, so these vehicles share its formations and
        // differ in kind and top speed.
        std::vector<CatalogueRecord> lineVehicles(2, records[0]);
        for (CatalogueRecord& r : lineVehicles) r.kind = 5;
        lineVehicles[0].topSpeed = 100;
        lineVehicles[1].topSpeed = 150;
        ASSERT_EQ(catalog_.AddFileRecord(lineVehicles, kMaglev), 1);
        // The global table only borrows these two objects. They belong to the fixture and die with
        // it, which is why TearDown sets both pointers back to null.
        SingletonTable.vehicleCatalog = &catalog_;
        SingletonTable.trainFleet = &fleet_;
        catalog_.BuildVehicleList(int(VehicleListOrder::ById));
        SelectedTrain = 0;
    }
    void TearDown() override {
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.trainFleet = nullptr;
        VehicleListSelection = VehicleListSelectionRecord{};
        VehicleListCount = 0;
        MapTallyResults = MapTallyResultsRecord{};
        ResetCompanyAccounts();
        ClearNotices();
        PointerFixture::TearDown();
    }

    // Choosing a row in a car-count pop-up closes it, so a test calls this again before each
    // further choice there.
    void Front(int window) {
        Open(window);
        FrontDialog = window;
    }
    // A negative id stands for a right click: the sign goes in with the injected command and also
    // sets the matching mouse button state. Both must be in place before the dispatcher runs.
    int Command(int id) {
        InjectCommand(id);
        SetMouse(0, 0, false, id < 0, 0);
        return DispatchCommand(nullptr);
    }
    // Replaces the whole selection rather than adding to it, and leaves SelectedTrain as it was.
    static void Select(std::initializer_list<int> slots) {
        ListSelectionArrays.trainRows.fill(0);
        for (int s : slots) ListSelectionArrays.trainRows[std::size_t(s)] = 1;
    }
    // Writes straight to the fleet without any booking, so trains placed this way leave the cash
    // at 0 until a command changes it.
    void Train(int slot, int vehicle, int cars, bool placed) {
        fleet_.AssignVehicleType(slot, vehicle, cars);
        fleet_.onTrack[std::size_t(slot)] = placed ? 1 : 0;
    }
    static int64_t Cash() { return CompanyAccounts[0][kCash]; }
    static int64_t Account(int k) { return CompanyAccounts[0][k]; }
    // Lists the used slots as (group, index) pairs in slot order. Comparing the whole list
    // therefore also fails on an extra notice, not just on a missing one.
    static std::vector<std::pair<int, int>> Notices() {
        std::vector<std::pair<int, int>> out;
        for (const NoticeSlot& s : NoticeQueue.slots)
            if (s.used) out.emplace_back(s.group, s.index);
        return out;
    }
    // A purchase needs both parts: the vehicle chosen in the list and the length stored in the
    // catalogue for that vehicle.
    void Choose(int vehicle, int cars) {
        VehicleListSelection.vehicleId = vehicle;
        catalog_.SetSelectedFormation(vehicle, cars);
    }

    CVehicleCatalog catalog_;
    CTrainFleet fleet_;
};

// --- buying

TEST_F(TrainCommandsTest, BuyingFillsEverySelectedFreeSlotAtThePriceOfTheChosenLength) {
    Front(WindowVehicleCatalogue);
    // Slot 1 is selected as well but already taken, so three purchases are expected from four
    // selected slots.
    Train(1, kLong, 3, false);
    Select({0, 1, 2, 5});
    Choose(kPlain, 4);
    (void)Command(kBuy);
    for (int slot : {0, 2, 5}) {
        EXPECT_EQ(fleet_.GetVehicleId(slot), kPlain) << slot;
        EXPECT_EQ(fleet_.CarCount(slot), 4) << slot;
    }
    EXPECT_EQ(fleet_.GetVehicleId(1), kLong) << "a slot in use keeps its train";
    EXPECT_FALSE(fleet_.IsSlotUsed(3));
    // Three trains at 13,000 each: cash falls to -39,000, and the same sum appears as a positive
    // amount under expenses.
    EXPECT_EQ(Cash(), -3 * kPrice4);
    EXPECT_EQ(Account(kRailwayExpenses), 3 * kPrice4);
    EXPECT_EQ(Account(kTrainAssets), GetAllTrainsValue());
}

TEST_F(TrainCommandsTest, WhatIsNotForSaleBuysNothing) {
    Front(WindowVehicleCatalogue);
    Select({0});
    const struct {
        const char* what;
        int vehicle, cars;
        std::vector<std::pair<int, int>> notices;
    } cases[] = {
        {"no vehicle chosen (an empty list)", -1, 2, {}},
        {"a vehicle without a record", 55, 2, {}},
        {"no car count chosen", kPlain, -1, {}},
        {"a car count past the vehicle's longest", kPlain, 8, {}},
        {"a car count below the vehicle's shortest", kLong, 2, {}},
        {"vehicle 99 before the maglev line", kMaglev, 4, {{1, 2}}},
        {"kind 5 before the high-speed line", kHighSpeed, 4, {{1, 1}}},
    };
    // Slot 0 stays free as long as every case is refused, so the cases can share it; only the
    // notices need clearing between them.
    for (const auto& c : cases) {
        ClearNotices();
        VehicleListSelection.vehicleId = c.vehicle;
        // With -1 there is no vehicle to store a length for, so the call is left out.
        if (c.vehicle >= 0) catalog_.SetSelectedFormation(c.vehicle, c.cars);
        (void)Command(kBuy);
        EXPECT_FALSE(fleet_.IsSlotUsed(0)) << c.what;
        EXPECT_EQ(Cash(), 0) << c.what;
        // The first five refusals are silent; only a missing line is reported, with a different
        // notice for each of the two lines.
        EXPECT_EQ(Notices(), c.notices) << c.what;
    }
}

TEST_F(TrainCommandsTest, TheLineVehiclesNeedTheirOwnLine) {
    Front(WindowVehicleCatalogue);
    Select({0});
    // The high-speed line alone does not serve vehicle 99.
    MapTallyResults.linesCompleted = {1, 0};
    Choose(kMaglev, 4);
    (void)Command(kBuy);
    EXPECT_FALSE(fleet_.IsSlotUsed(0));
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{1, 2}}));
    Choose(kHighSpeed, 4);
    (void)Command(kBuy);
    // The refused purchase left slot 0 free, so the same selection can take this train.
    EXPECT_EQ(fleet_.GetVehicleId(0), kHighSpeed);
    // Now only the second line, the one vehicle 99 needs, is complete. Slot 0 is taken by this
    // point, hence the move to slot 1.
    MapTallyResults.linesCompleted = {0, 1};
    Select({1});
    Choose(kMaglev, 4);
    (void)Command(kBuy);
    EXPECT_EQ(fleet_.GetVehicleId(1), kMaglev);
}

// --- selling, off the track, starting

TEST_F(TrainCommandsTest, SellingTakesOnlyTrainsOffTheTrackAndTakingOffChargesPerCar) {
    Front(WindowTrainList);
    Train(0, kPlain, 4, false);
    Train(1, kPlain, 6, true);
    Select({0, 1, 2});
    (void)Command(kSell);
    EXPECT_FALSE(fleet_.IsSlotUsed(0));
    EXPECT_TRUE(fleet_.IsSlotUsed(1)) << "a train on the track is not sold";
    // Sixty percent of 13,000, that is 7,800.
    EXPECT_EQ(Cash(), SixtyPercent(kPrice4));
    EXPECT_EQ(Account(kRailwayRevenue), SixtyPercent(kPrice4));
    // What remains is train 1 at 13,200. It was placed without a booking, so the asset account
    // must be worked out from the fleet and not from past purchases.
    EXPECT_EQ(Account(kTrainAssets), SixtyPercent(kPrice6));

    (void)Command(kOffTrack);
    EXPECT_EQ(fleet_.IsActive(1), 0);
    // Six cars at 500,000 cost 3,000,000, which takes the cash from 7,800 to -2,992,200.
    EXPECT_EQ(Cash(), SixtyPercent(kPrice4) - 6 * 500'000);
    (void)Command(kOffTrack);
    EXPECT_EQ(Cash(), SixtyPercent(kPrice4) - 6 * 500'000) << "already off: nothing charged";
    (void)Command(kSell);
    // The selection has not changed; the same command that skipped this train earlier sells it now
    // that it is off the track.
    EXPECT_FALSE(fleet_.IsSlotUsed(1));
    EXPECT_EQ(Account(kTrainAssets), 0);
}

TEST_F(TrainCommandsTest, StartingSkipsATrainWithACarBeyondTheMapEdge) {
    Front(WindowTrainList);
    Train(0, kPlain, 2, true);
    Train(1, kPlain, 2, true);
    Train(2, kPlain, 2, true);
    Train(3, kPlain, 2, false);
    fleet_.carAtPathEnd[1][0] = 1;
    fleet_.SetPhase(2, kPhaseStanding);
    // All four begin in the same halted state, so a changed state can only come from the command.
    for (int slot = 0; slot < 4; ++slot) fleet_.runState[std::size_t(slot)] = kRunEmergencyHalt;
    Select({0, 1, 2, 3});
    (void)Command(kStart);
    EXPECT_EQ(fleet_.runState[0], kRunAccelerating);
    EXPECT_EQ(fleet_.runState[1], kRunEmergencyHalt);
    EXPECT_EQ(fleet_.runState[2], kRunEmergencyHalt) << "standing at a platform: its departure starts it";
    EXPECT_EQ(fleet_.runState[3], kRunEmergencyHalt) << "off the track";
    // One notice in total, although three of the four selected trains were not started.
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{7, 2}}));
}

// --- the car-count pop-ups

TEST_F(TrainCommandsTest, ShorteningRefundsSixtyPercentAndLengtheningChargesTheDifference) {
    Train(0, kPlain, 6, false);
    Select({0});
    Front(kTrainCarCountPopup);
    (void)Command(kFirstCarCountRow + 3); // smallest formation 1 + 3 = 4 cars
    EXPECT_EQ(fleet_.CarCount(0), 4);
    // The refund is the difference between two resale values, 13,200 - 7,800, and not between the
    // purchase prices.
    const int64_t refund = SixtyPercent(kPrice6) - SixtyPercent(kPrice4);
    EXPECT_EQ(refund, 5'400);
    EXPECT_EQ(Cash(), refund);
    EXPECT_EQ(Account(kRailwayRevenue), refund);
    EXPECT_EQ(WindowTable[kTrainCarCountPopup].open, 0);
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{0, 19}}));

    Front(kTrainCarCountPopup);
    (void)Command(kFirstCarCountRow + 5); // 6 cars
    EXPECT_EQ(fleet_.CarCount(0), 6);
    // Lengthening costs the full price difference of 9,000, so going from 6 to 4 cars and back
    // ends at 5,400 - 9,000 = -3,600.
    EXPECT_EQ(Cash(), refund - (kPrice6 - kPrice4));
    // The earlier refund stays under revenue and is not set off against this expense.
    EXPECT_EQ(Account(kRailwayExpenses), kPrice6 - kPrice4);
    EXPECT_EQ(Account(kTrainAssets), SixtyPercent(kPrice6));
}

// Each train takes its own vehicle's smallest formation + the row; a train
// whose vehicle has no such formation, a train on the track and one of the
// same length are left alone.
TEST_F(TrainCommandsTest, ACarCountOutsideATrainsOwnFormationsCreditsNothing) {
    // Row 6 asks for 1 + 6 = 7 cars here, a valid change. The other three trains each give a
    // different reason to be left alone.
    Train(0, kPlain, 6, false); // rows give 1 to 7 cars
    Train(1, kLong, 7, false);  // rows give 3 to 9 cars: 9 is none
    Train(2, kPlain, 2, true);
    Train(3, kPlain, 7, false);
    Select({0, 1, 2, 3});
    Front(kTrainCarCountPopup);
    (void)Command(kFirstCarCountRow + 6);
    EXPECT_EQ(fleet_.CarCount(0), 7);
    EXPECT_EQ(fleet_.CarCount(1), 7);
    EXPECT_EQ(fleet_.CarCount(2), 2);
    EXPECT_EQ(Cash(), -(catalog_.GetFormationPrice(kPlain, 7) - kPrice6)) << "only train 0 booked";
    // Refunds are booked as revenue, so 0 shows that train 1, asked for 9 cars, was not treated as
    // shortened.
    EXPECT_EQ(Account(kRailwayRevenue), 0);

    // Nothing changes: no notice.
    ClearNotices();
    // Train 3 already has 7 cars, so the command has nothing to do for the whole selection.
    Select({3});
    Front(kTrainCarCountPopup);
    (void)Command(kFirstCarCountRow + 6);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(TrainCommandsTest, TheCataloguePopUpSetsTheLengthOfNewTrainsFromTheVehiclesShortest) {
    VehicleListSelection.vehicleId = kLong;
    Front(kCatalogueCarCountPopup);
    (void)Command(kFirstCatalogueCarCountRow + 2);
    // Vehicle 1 starts at 3 cars, so row 2 gives 3 + 2 = 5. This is the stored length that a later
    // purchase reads.
    EXPECT_EQ(catalog_.GetSelectedFormation(kLong), 5);
    EXPECT_EQ(WindowTable[kCatalogueCarCountPopup].open, 0);
}

// --- the catalogue list

TEST_F(TrainCommandsTest, TheSortButtonStepsThroughTheFourOrdersAndBack) {
    Front(WindowVehicleCatalogue);
    // By top speed the list reads 99, 0, 100, 1; by kind, company or id
    // it keeps the load order.
    const std::vector<int32_t> bySpeed = {kMaglev, kPlain, kHighSpeed, kLong};
    const std::vector<int32_t> byLoad = {kPlain, kLong, kMaglev, kHighSpeed};
    // Copies only the first VehicleListCount entries, the part of the id array that is in use.
    const auto list = [] {
        return std::vector<int32_t>(VehicleIdList.begin(), VehicleIdList.begin() + VehicleListCount);
    };
    // The window's mode and the list are set separately, so both are put at order 0 before the
    // first step.
    kvtest::Family<CTrainListWindow>().catalogueListMode = 0;
    catalog_.BuildVehicleList(0);
    // Vehicle 100 is at index 3 in load order but at index 2 by speed, so the choice has to be
    // kept by vehicle id across a re-sort.
    VehicleListSelection = {3, kHighSpeed};
    const std::vector<std::pair<int, std::vector<int32_t>>> steps = {
        {1, bySpeed}, {2, byLoad}, {3, byLoad}, {0, byLoad}};
    for (const auto& [mode, ids] : steps) {
        (void)Command(kSort);
        EXPECT_EQ(kvtest::Family<CTrainListWindow>().catalogueListMode, mode);
        EXPECT_EQ(list(), ids) << mode;
        EXPECT_EQ(VehicleListSelection.vehicleId, kHighSpeed) << "the chosen vehicle stays chosen";
    }
    (void)Command(-kSort);
    EXPECT_EQ(kvtest::Family<CTrainListWindow>().catalogueListMode, 3) << "below 0 wraps to 3";
    EXPECT_EQ(list(), byLoad);
    (void)Command(-kSort);
    (void)Command(-kSort);
    // Two more steps back from 3 pass through 2 and end at 1, the order by speed.
    EXPECT_EQ(kvtest::Family<CTrainListWindow>().catalogueListMode, 1);
    EXPECT_EQ(list(), bySpeed);
}

TEST_F(TrainCommandsTest, ARowChoosesItsVehicleAndARowPastTheListNothing) {
    Front(WindowVehicleCatalogue);
    // With four entries, rows 0 to 3 are valid and row 4 is the first one past the end, which is
    // the row tried below.
    ASSERT_EQ(VehicleListCount, 4);
    (void)Command(kFirstCatalogueRow + 2);
    EXPECT_EQ(VehicleListSelection.index, 2);
    EXPECT_EQ(VehicleListSelection.vehicleId, kMaglev);
    (void)Command(kFirstCatalogueRow + 4);
    EXPECT_EQ(VehicleListSelection.index, 2);
    EXPECT_EQ(VehicleListSelection.vehicleId, kMaglev);
}

// --- tags, frames and follow

TEST_F(TrainCommandsTest, ATagOrAFrameSelectsItsTrainAndARightClickOnAFrameClosesWindows) {
    (void)Command(kControlFirstTrainTag + 12);
    EXPECT_EQ(SelectedTrain, 12);
    EXPECT_EQ(ListSelectionArrays.trainRows[12], 1);
    (void)Command(kControlFirstTrainWindow + 7);
    EXPECT_EQ(SelectedTrain, 7);
    // A plain click replaces the selection, so the train picked by its tag is dropped.
    EXPECT_EQ(ListSelectionArrays.trainRows[12], 0);

    for (int slot : {3, 4, 5}) Open(WindowFirstTrain + slot);
    Select({3, 4});
    (void)Command(-(kControlFirstTrainWindow + 5)); // not selected: only its own
    EXPECT_EQ(WindowTable[WindowFirstTrain + 5].open, 0);
    EXPECT_EQ(WindowTable[WindowFirstTrain + 3].open, 1);
    // Opened again so that the next click can show that it leaves the window of an unselected
    // train alone.
    Open(WindowFirstTrain + 5);
    (void)Command(-(kControlFirstTrainWindow + 3)); // selected: every selected train's
    EXPECT_EQ(WindowTable[WindowFirstTrain + 3].open, 0);
    EXPECT_EQ(WindowTable[WindowFirstTrain + 4].open, 0);
    EXPECT_EQ(WindowTable[WindowFirstTrain + 5].open, 1);
}

TEST_F(TrainCommandsTest, FollowNeedsATrainOnTheTrackAndSwitchesOff) {
    Front(WindowTrainList);
    Train(2, kPlain, 2, false);
    SelectedTrain = 2;
    Select({1, 2});
    (void)Command(kFollow);
    EXPECT_EQ(FollowTrain, 0) << "off the track";
    // Even the refused press narrows the selection to SelectedTrain.
    EXPECT_EQ(ListSelectionArrays.trainRows[1], 0);
    EXPECT_EQ(ListSelectionArrays.trainRows[2], 1);
    fleet_.onTrack[2] = 1;
    Open(WindowFinance);
    (void)Command(kFollow);
    EXPECT_EQ(FollowTrain, 1);
    // The queue is not cleared between the two presses, so this single entry also shows that the
    // refused one queued nothing.
    EXPECT_EQ(Notices(), (std::vector<std::pair<int, int>>{{2, 4}}));
    (void)Command(kFollow);
    // The train is still on the track; pressing again is enough to end following.
    EXPECT_EQ(FollowTrain, 0);
}

} // namespace
