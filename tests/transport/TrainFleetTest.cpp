// The train fleet's slots, speeds, capacities and run states.
#include <gtest/gtest.h>

#include "TrainFixture.h"

namespace {

using kvtest::TrainMap;

// The base fixture is enough here: the tests assign vehicles straight to slots, and only the
// marking test lays track and places a train.
class TrainSlots : public TrainMap {};

// The type code is a single byte, so an id such as 300 can't fit. The slot then holds 254 as a
// marker and GetVehicleId takes the id from vehicleId.
TEST_F(TrainSlots, LargeVehicleIdsKeepTheirIdBehindTypeCode254) {
    std::vector<CatalogueRecord> records(1, kvtest::TestCatalogueRecord());
    ASSERT_EQ(catalog_->AddFileRecord(records, 300), 1);
    fleet_->AssignVehicleType(4, 300, 2);
    EXPECT_EQ(fleet_->typeByte[4], 254);
    EXPECT_EQ(fleet_->vehicleId[4], 300);
    EXPECT_EQ(fleet_->GetVehicleId(4), 300);
    EXPECT_EQ(fleet_->CarCount(4), 2);
    EXPECT_EQ(fleet_->runState[4], kRunStopped);

    // Both fields must go back to their free values: 254 left behind would still send a reader to
    // vehicleId for an id.
    fleet_->ClearTrain(4);
    EXPECT_EQ(fleet_->typeByte[4], CTrainFleet::kFreeSlot);
    EXPECT_EQ(fleet_->vehicleId[4], CTrainFleet::kNoVehicle);
    EXPECT_EQ(fleet_->GetVehicleId(4), -1);
    EXPECT_EQ(fleet_->IsSlotUsed(4), 0);
}

// The step time is grade * 60,000 / 32, so grade 20 gives 37,500 and the halved grade 10 gives
// 18,750. A grade of 0 would make the step time 0, which is what a standing train has, hence the
// floor of 1.
TEST_F(TrainSlots, HalfSpeedDividesTheGrade) {
    struct Case {
        int vehicle, halfSpeed, grade;
        std::int64_t stepTime;
    };
    const Case cases[] = {
        {kFast, 0, 1, 1'875},
        {kSlow, 0, 20, 37'500},
        {kFast, 1, 1, 1'875}, // the quotient 0 is raised to 1
        {kSlow, 1, 10, 18'750},
    };
    for (const Case& c : cases) {
        // The option has to be set before the assignment, because AssignVehicleType works out the
        // grade and step time from it.
        Option(OptionId::HalfSpeed).value = c.halfSpeed;
        fleet_->AssignVehicleType(0, c.vehicle, 1);
        EXPECT_EQ(fleet_->speedGrade[0], c.grade) << c.vehicle << " half " << c.halfSpeed;
        EXPECT_EQ(fleet_->stepTime[0], c.stepTime) << c.vehicle << " half " << c.halfSpeed;
    }
}

// Both ramps fall from four times the running step time, 4 * 1,875 = 7,500, to 1,875 itself. The
// fall flattens out: the first step of the start ramp takes off 179, the last only 1. The station
// ramp covers the same span in 95 steps instead of 63.
TEST_F(TrainSlots, RampsOfTheFastestGrade) {
    fleet_->AssignVehicleType(0, kFast, 1);
    const auto& start = fleet_->startStopRamp[0];
    EXPECT_EQ(start[0], 7'500);
    EXPECT_EQ(start[1], 7'321);
    EXPECT_EQ(start[32], 3'236);
    EXPECT_EQ(start[62], 1'876);
    EXPECT_EQ(start[63], 1'875);
    const auto& station = fleet_->stationStopRamp[0];
    EXPECT_EQ(station[0], 7'500);
    EXPECT_EQ(station[48], 3'250);
    EXPECT_EQ(station[95], 1'875);
}

// The figures fit a formation sum scaled by kind: three cars sum to 450, doubled for kinds 0 and
// 8, times 1.8 for kind 1 and unchanged for kind 6. The sum -1 therefore gives -2 for the doubled
// kinds, while -1.8 is cut to -1.
TEST_F(TrainSlots, CapacityByKindAndCarCount) {
    struct Case {
        int kind, cars, capacity;
    };
    const Case cases[] = {
        {0, 3, 900},
        {1, 3, 810},
        {2, 3, 720},
        {3, 3, 630},
        {4, 3, 540},
        {5, 3, 495},
        {6, 3, 450},
        {7, 3, 450},
        {8, 3, 900},
        {9, 3, 450},
        {0, 1, 300},
        // Beyond the vehicle's three cars the formation sum is -1.
        {0, 4, -2},
        {8, 4, -2},
        {1, 4, -1},
        {6, 4, -1},
    };
    for (const Case& c : cases) {
        fleet_->AssignVehicleType(7, kKindBase + c.kind, c.cars);
        EXPECT_EQ(fleet_->GetTrainCapacity(7), c.capacity) << "kind " << c.kind << ", " << c.cars << " cars";
    }
    EXPECT_EQ(fleet_->GetTrainCapacity(8), 0) << "a free slot";
    EXPECT_EQ(fleet_->GetTrainCapacity(60), 0) << "a link slot";
}

// A cell's mark is the slot number plus one, so slot 2 marks 3 and 0 remains free to mean no
// train. The three cars stand on x 18 to 20, with the lead at 20.
TEST_F(TrainSlots, MarkingClearsStrayMarksAndMarksEveryCar) {
    LayAlongX(40, 10, 30);
    ASSERT_EQ(Place(2, kFast, 3, 20, 40), 0);
    grid_->CellAt(0, 12, 40)->marks = 9; // a stray mark on track
    grid_->CellAt(0, 20, 40)->marks = 0; // a lost one under the train
    fleet_->MarkOccupiedCells();
    EXPECT_EQ(grid_->CellAt(0, 12, 40)->marks, 0);
    for (int x = 18; x <= 20; ++x) EXPECT_EQ(grid_->CellAt(0, x, 40)->marks, 3) << x;
}

class TrainRunStates : public TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        LayAlongX(40, 10, 60);
        ASSERT_EQ(Place(0, kFast, 1, 30, 40), 0);
    }
};

// Braking reads the start ramp backwards, at 63 - counter, so counter 5 takes ramp[58]. A state
// outside the known ones gives 1, not 0, and so doesn't count as standing.
TEST_F(TrainRunStates, StepTimeByState) {
    const auto& ramp = fleet_->startStopRamp[0];
    struct Case {
        std::uint8_t state;
        int counter;
        int stepTime;
    };
    const Case cases[] = {
        {kRunStopped, 5, 0},
        {kRunRunning, 5, 1'875},
        {kRunAccelerating, 5, ramp[5]},
        {kRunApproachingStop, 5, ramp[5]},
        {kRunBraking, 5, ramp[58]},
        {kRunBrakingToTurn, 5, ramp[58]},
        {kRunEmergencyHalt, 0, ramp[63]},
        {kRunAtPlatform, 5, 0},
        {kRunDerailed, 5, 0},
        {0x33, 5, 1},
    };
    for (const Case& c : cases) {
        fleet_->runState[0] = c.state;
        fleet_->stepCounter[0] = std::uint8_t(c.counter);
        // Set anew for each case, since a standing state clears both the budget and the counter.
        fleet_->timeBudget[0] = 50'000;
        EXPECT_EQ(fleet_->StepTimeNow(0), c.stepTime) << int(c.state);
        if (c.stepTime == 0) {
            EXPECT_EQ(fleet_->timeBudget[0], 0) << "a standing train keeps no budget";
            EXPECT_EQ(fleet_->stepCounter[0], 0);
        }
    }
}

// Counter 63 is the last ramp entry, so the step taken there ends the phase and the next state
// starts from 0. An emergency halt ends after counter 9 instead.
TEST_F(TrainRunStates, TransitionsAfterAStep) {
    struct Case {
        std::uint8_t state;
        int counter;
        std::uint8_t after;
        int counterAfter;
    };
    const Case cases[] = {
        {kRunAccelerating, 10, kRunAccelerating, 11},
        {kRunAccelerating, 63, kRunRunning, 0},
        {kRunBrakingToTurn, 20, kRunBrakingToTurn, 21},
        {kRunBrakingToTurn, 63, kRunAccelerating, 0},
        {kRunEmergencyHalt, 3, kRunEmergencyHalt, 4},
        {kRunEmergencyHalt, 9, kRunStopped, 0},
        {kRunBraking, 63, kRunStopped, 0}, // braking on the open track ends stopped
        {kRunRunning, 0, kRunRunning, 0},
        {kRunStopped, 0, kRunStopped, 0},
        {kRunDerailed, 0, kRunDerailed, 0},
    };
    for (const Case& c : cases) {
        fleet_->runState[0] = c.state;
        fleet_->stepCounter[0] = std::uint8_t(c.counter);
        fleet_->StepRunState(0, 1'875, 0);
        EXPECT_EQ(fleet_->runState[0], c.after) << int(c.state) << " at " << c.counter;
        EXPECT_EQ(fleet_->stepCounter[0], c.counterAfter) << int(c.state) << " at " << c.counter;
    }
}

TEST_F(TrainRunStates, TurningAtTheEndOfBrakingReversesTheTrain) {
    const int before = fleet_->HeadingQuadrant(0);
    fleet_->runState[0] = kRunBrakingToTurn;
    fleet_->stepCounter[0] = 63;
    fleet_->StepRunState(0, 1'875, 0);
    EXPECT_EQ(fleet_->HeadingQuadrant(0), (before + 2) % 4);
    EXPECT_LT(fleet_->cars[0][0].orientation, 0);
}

// The halt runs through counters 0 to 9, ten steps in all. A counter already past 9, such as 30,
// ends it with the very next step.
TEST_F(TrainRunStates, EmergencyHaltLengthDependsOnTheCounter) {
    struct Case {
        int counter, steps;
    };
    for (const Case c : {Case{0, 10}, Case{9, 1}, Case{30, 1}}) {
        fleet_->runState[0] = kRunEmergencyHalt;
        fleet_->stepCounter[0] = std::uint8_t(c.counter);
        std::vector<int> times;
        // The limit of 20 keeps a halt that never ends from hanging the test.
        while (fleet_->runState[0] == kRunEmergencyHalt && times.size() < 20) {
            fleet_->timeBudget[0] = 100'000;
            const int q = fleet_->StepTimeNow(0);
            times.push_back(q);
            fleet_->StepRunState(0, q, 0);
        }
        EXPECT_EQ(int(times.size()), c.steps) << "from " << c.counter;
        EXPECT_EQ(fleet_->runState[0], kRunStopped);
        if (c.counter == 0) {
            EXPECT_EQ(times.front(), 1'875) << "the first step at full speed";
            EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << "each further step a little slower";
        }
    }
}

// SetRunState returns 1 only when the state changes. Accelerating and approaching a stop read the
// same ramp entry, so keeping counter 12 across that change keeps the step time too.
TEST_F(TrainRunStates, SetRunStateKeepsTheCounterUnlessItResets) {
    fleet_->runState[0] = kRunAccelerating;
    fleet_->stepCounter[0] = 12;
    EXPECT_EQ(fleet_->SetRunState(0, kRunAccelerating), 0);
    EXPECT_EQ(fleet_->stepCounter[0], 12);
    EXPECT_EQ(fleet_->SetRunState(0, kRunApproachingStop), 1);
    EXPECT_EQ(fleet_->stepCounter[0], 12) << "the train keeps the speed it entered with";
    EXPECT_EQ(fleet_->SetRunState(0, kRunRunning), 1);
    EXPECT_EQ(fleet_->stepCounter[0], 0);
}

// With keepLead the leading car is left as it is, and in a train of one that is the whole train.
TEST_F(TrainRunStates, ReversingOneCarWithKeepLeadFlipsNothing) {
    const TrainCarRecord before = fleet_->cars[0][0];
    fleet_->ReverseTrain(0, 1);
    EXPECT_EQ(fleet_->cars[0][0].orientation, before.orientation);
    EXPECT_EQ(fleet_->cars[0][0].direction, before.direction);
    fleet_->ReverseTrain(0, 0);
    EXPECT_EQ(fleet_->cars[0][0].orientation, -before.orientation);
    EXPECT_EQ(fleet_->modelReversed[0], 1);
}

// The second reversal hands the lead from car 2 back to car 0. Car 2 led at that moment, so it
// alone keeps its negative orientation while the others flip back.
TEST_F(TrainRunStates, ReversingThreeCarsHandsTheLeadToTheLastCar) {
    LayAlongX(44, 10, 60);
    ASSERT_EQ(Place(1, kFast, 3, 30, 44), 0);
    fleet_->ReverseTrain(1, 0);
    EXPECT_EQ(fleet_->leadCar[1], 2);
    for (int c = 0; c < 3; ++c) EXPECT_LT(fleet_->cars[1][std::size_t(c)].orientation, 0) << c;
    EXPECT_EQ(fleet_->HeadingQuadrant(1), 3) << "now heading toward -x";
    fleet_->ReverseTrain(1, 1);
    EXPECT_EQ(fleet_->leadCar[1], 0);
    EXPECT_LT(fleet_->cars[1][2].orientation, 0) << "keepLead leaves the leading car as it was";
    EXPECT_GT(fleet_->cars[1][0].orientation, 0);
}

} // namespace
