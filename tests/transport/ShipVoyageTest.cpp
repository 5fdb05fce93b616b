// The ships: legs and corners, turning, meeting another ship, and the
// voyages of both classes.
#include "transport/ShipTestSupport.h"
#include "core/Numeric.h"

#include <cmath>
#include <numbers>

namespace {

using kvtest::SeaFixture;

// Steps a ship one at a time until a condition holds; the number of steps.
template<typename Done>
int StepUntil(CShip& ship, Done done, int most = 100'000) {
    // The condition is tested before each step, so a condition that already holds gives 0. If it
    // never holds the result is the limit, and the caller learns of it from the count or from a
    // check of the ship afterwards.
    int steps = 0;
    while (!done() && steps < most) {
        ship.Step(1);
        ++steps;
    }
    return steps;
}

class ShipMotion : public SeaFixture {};

TEST_F(ShipMotion, AOneCellLegAtHalfAUnitTakesSixtyFourSteps) {
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {11, 10}});
    for (int i = 0; i < 63; ++i) ship.Step(1);
    EXPECT_EQ(ship.state, kShipSailing);
    // Cells are 32 units wide with the route through their centres: cell 10 is at 10 * 32 + 16 =
    // 336. After 63 steps of half a unit the ship is 31.5 further, and the 64th brings it to 368,
    // the centre of cell 11.
    EXPECT_FLOAT_EQ(ship.position[0], 336.0f + 31.5f);
    ship.Step(1);
    EXPECT_EQ(ship.state, kShipBerthing); // the outbound route's end
    EXPECT_FLOAT_EQ(ship.position[0], 368.0f);
    // Z is the negative of the row's distance, so row 10 lies at -336.
    EXPECT_FLOAT_EQ(ship.position[2], -336.0f);
    EXPECT_EQ(ship.cell, (SeaPoint{11, 10}));
}

TEST_F(ShipMotion, ACornerIsLineCurveLine) {
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {20, 10}, {20, 20}});
    ASSERT_EQ(ship.route.size(), 5u);
    // The corner at cell (20, 10) has its centre at (656, -336). The line stops one cell short of
    // it at 624 and goes on one cell after it at -368; the corner itself stays in the route as the
    // control point that the curve bends towards without touching.
    const float expected[5][2] = {{336, -336}, {624, -336}, {656, -336}, {656, -368}, {656, -656}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(ship.route[i].X, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(ship.route[i].Z, expected[i][1]) << i;
        EXPECT_EQ(ship.route[i].control, i == 2 ? 1 : 0) << i;
    }
    EXPECT_EQ(ship.route[1].cellX, 19);
    EXPECT_EQ(ship.route[3].cellY, 11);

    // 288 units of line, then 64 of curve at 1/128 a step, then the line.
    EXPECT_NEAR(StepUntil(ship, [&] { return ship.segment == 1; }), 576, 1);
    // 64 steps at 1/128 are a blend of 0.5. A quadratic curve then weighs its three points 1/4,
    // 1/2, 1/4: X is 624/4 + 656/2 + 656/4 = 648 and Z is -(336/4 + 336/2 + 368/4) = -344.
    for (int i = 0; i < 64; ++i) ship.Step(1);
    EXPECT_EQ(ship.segment, 1);
    EXPECT_NEAR(ship.position[0], 648.0f, 0.01f);
    EXPECT_NEAR(ship.position[2], -344.0f, 0.01f);
    // The segment goes from 1 straight to 3, since point 2 is the control point and no leg starts
    // there.
    EXPECT_NEAR(StepUntil(ship, [&] { return ship.segment == 3; }), 64, 1);
    EXPECT_NEAR(StepUntil(ship, [&] { return ship.state != kShipSailing; }), 576, 1);
    EXPECT_EQ(ship.state, kShipBerthing);
}

TEST_F(ShipMotion, ATurnEndsWithinAThousandthBeforeTheBlendIsFull) {
    struct Case {
        float from, to;
        float afterFirstStep; // the short way round, not through zero
    };
    // From 3 to -3 the direct way is 6 radians, the way across pi only 2 * pi - 6, about 0.283.
    // The yaw is therefore carried over to 3 - 2 * pi, about -3.283, and rises from there to -3.
    // The first step adds 0.000025 of the difference.
    const Case cases[] = {{0.0f, 1.0f, 0.000025f}, {3.0f, -3.0f, 3.0f - 2 * kPi + 0.000025f * (2 * kPi - 6.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ships_->Reset();
        CShipType2& ship = Cruiser();
        Launch(ship, {{40, 40}, {60, 40}});
        ship.state = kShipTurning;
        ship.yaw.fill(c.from);
        ship.targetYaw.fill(c.to);
        ship.Step(1);
        EXPECT_NEAR(ship.yaw[0], c.afterFirstStep, 1e-4f);
        const float target = ship.targetYaw[0];
        float lastYaw = ship.yaw[0];
        int steps = 1;
        while (ship.state == kShipTurning && steps < 40'000) {
            // Keeps the yaw from before the last step, so the checks below can show that the turn
            // ended on the very step that came within 0.001 and not later.
            lastYaw = ship.yaw[0];
            ship.Step(1);
            ++steps;
        }
        EXPECT_EQ(ship.state, kShipSailing);
        // At 0.000025 a step the blend would need 40,000 steps to reach 1, so a smaller count
        // proves that closeness to the target ended the turn.
        EXPECT_LT(steps, 40'000); // the blend of 0.000025 a step is far from 1
        EXPECT_GT(std::fabs(lastYaw - target), 0.001f);
        EXPECT_LT(std::fabs(ship.yaw[0] - target), 0.001f);
        // The turn hands over a route at its very start; a leftover blend would put the ship some
        // way along the first leg at once.
        EXPECT_EQ(ship.segment, 0);
        EXPECT_EQ(ship.blend, 0.0f);
    }
}

class ShipMeeting : public SeaFixture {
protected:
    // The fleet-1 ship at (50, 50) heading east, the container ship at
    // (53, 50), whose footprint overlaps the other's, heading for `goal`.
    void Meet(SeaPoint goal) {
        // Both ships are on row 50, three cells apart. The cruiser's route leads east through the
        // other's cell, so whether it may go on depends on where the container ship is bound.
        Launch(Cruiser(), {{50, 50}, {70, 50}}, 1);
        Launch(Container(), {{53, 50}, goal}, 2);
        Cruiser().Step(0);
        Container().Step(0);
    }
};

TEST_F(ShipMeeting, TheShipWhoseDestinationLiesInTheOthersFootprintGoesOn) {
    // The container ship's goal lies beside the cruiser's own cell. It could not get there while
    // the cruiser stays, so the cruiser must not be held; if both waited, neither would ever move.
    Meet({50, 51});
    EXPECT_FALSE(Cruiser().IsOverlapped());
    const float x = Cruiser().position[0];
    Cruiser().Step(1);
    EXPECT_GT(Cruiser().position[0], x);
}

TEST_F(ShipMeeting, OtherwiseTheFleetOneShipWaitsAndGivesUpOutsideTheVoyageMonths) {
    // The container ship is bound for the west, past the cruiser, and its goal is clear of it. Now
    // the cruiser is the one that waits: its position stays and waitCounter rises by one a step.
    Meet({30, 50});
    EXPECT_TRUE(Cruiser().IsOverlapped());
    const float x = Cruiser().position[0];
    Cruiser().Step(1);
    Cruiser().Step(1);
    EXPECT_EQ(Cruiser().position[0], x);
    EXPECT_EQ(Cruiser().waitCounter, 2);
    EXPECT_EQ(Cruiser().state, kShipSailing);
    // SetUp starts the calendar in month 1, in which the cruiser goes on waiting. The month is
    // looked at while it waits, so a single step after the change is enough to end the cruise.
    GameCalendar.month = 2;
    Cruiser().Step(1);
    EXPECT_EQ(Cruiser().state, kShipLeaving);
}

TEST_F(ShipMeeting, ALongWaitEndsTheCruise) {
    Meet({30, 50});
    // The wait lasts 2,880 steps: after 2,879 the ship is still sailing and the next one ends the
    // cruise. The counter goes back to 0 with it, so that a later wait starts afresh.
    for (int i = 0; i < 2'879; ++i) Cruiser().Step(1);
    EXPECT_EQ(Cruiser().state, kShipSailing);
    Cruiser().Step(1);
    EXPECT_EQ(Cruiser().state, kShipLeaving);
    EXPECT_EQ(Cruiser().waitCounter, 0);
}

class FleetOneVoyage : public SeaFixture {};

TEST_F(FleetOneVoyage, AtTheMonthsChangeTheShipLeavesOnceOutOfSight) {
    for (const bool inSight : {true, false}) {
        SCOPED_TRACE(inSight);
        ships_->Reset();
        // The clip is either wide enough to take in the whole map or empty, which puts the ship in
        // sight or out of it wherever it lies.
        ShowMapPixels(inSight ? -100'000 : 0, inSight ? -100'000 : 0, inSight ? 100'000 : 0, inSight ? 100'000 : 0);
        GameCalendar.month = 1;
        CShipType2& ship = Cruiser();
        Launch(ship, {{10, 10}, {11, 10}});
        // The month changes only after the launch, so the ship first finishes its leg and turns to
        // leaving at the leg's end.
        GameCalendar.month = 2;
        for (int i = 0; i < 200 && ship.state == kShipSailing; ++i) ships_->AccumulateTime(kShipPeriod);
        ASSERT_EQ(ship.state, kShipLeaving);
        ships_->AccumulateTime(kShipPeriod);
        // Leaving is a wait for the player to look elsewhere: as long as the ship is in view it
        // stays at sea, and out of view it goes back to idle within one period and is no longer
        // counted.
        EXPECT_EQ(ship.state, inSight ? kShipLeaving : kShipIdle);
        EXPECT_EQ(ships_->ShipsAtSea(), inSight ? 1u : 0u);
    }
}

TEST_F(FleetOneVoyage, SevenFailedLegsAndTheShipLiesOff) {
    CShipType2& ship = Cruiser();
    Launch(ship, {{40, 40}, {60, 40}});
    ship.state = kShipCruising;
    // With the counter at 6 and no area open, six failed steps leave the ship cruising and the
    // seventh makes it lie off. The counter then changes its meaning and holds the weekday on
    // which this began, here 4.
    ship.counter = 6;
    ship.visited.fill(1); // no area left to go to
    GameCalendar.weekday = 4;
    for (int i = 0; i < 6; ++i) ship.Step(1);
    EXPECT_EQ(ship.state, kShipCruising);
    ship.Step(1);
    EXPECT_EQ(ship.state, kShipLyingOff);
    EXPECT_EQ(ship.counter, 4);
}

TEST_F(FleetOneVoyage, ACruiseLegGoesToANeighbouringArea) {
    CShipType2& ship = Cruiser();
    Launch(ship, {{40, 40}, {60, 40}});
    ship.state = kShipCruising;
    ship.area = 0;
    ship.visited[0] = 1;
    ship.counter = 6;
    ship.Step(1);
    ASSERT_EQ(ship.state, kShipTurning);
    // Areas form a grid of four by four, numbered along the rows, so area 0 in the corner has the
    // neighbours 1 to the east and 4 in the next row. The diagonal area 5 does not count as one.
    EXPECT_TRUE(ship.area == 1 || ship.area == 4) << ship.area;
    EXPECT_EQ(ship.visited[std::size_t(ship.area)], 1);
    const RoutePoint& goal = ship.route.back();
    // An area is 64 cells wide: a goal at cell (70, 10) gives 70 / 64 + 4 * (10 / 64) = 1.
    EXPECT_EQ(goal.cellX / 64 + 4 * (goal.cellY / 64), ship.area);
    // The new route begins where the ship lies, not at a cell centre chosen afresh, so it does not
    // jump when it sets off.
    EXPECT_EQ(ship.route.front().X, ship.position[0]);
}

TEST_F(FleetOneVoyage, TheShipLyingOffSetsOutHomeOnTheSixthDayFromNoon) {
    struct Case {
        int weekday, hour, month;
        int32_t state;
    };
    // Lying off since a Wednesday (3): home from Tuesday noon.
    const Case cases[] = {
        {2, 11, 1, kShipLyingOff},
        {2, 12, 1, kShipTurning},
        {3, 12, 1, kShipLyingOff},
        {2, 12, 2, kShipTurning},
        {4, 15, 2, kShipLeaving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weekday << " " << c.hour << ":00 month " << c.month);
        ships_->Reset();
        CShipType2& ship = Cruiser();
        Launch(ship, {{40, 40}, {60, 40}});
        ship.start = {10, 10};
        ship.state = kShipLyingOff;
        ship.counter = 3;
        GameCalendar.weekday = c.weekday;
        GameCalendar.hour = c.hour;
        GameCalendar.month = c.month;
        ship.Step(1);
        EXPECT_EQ(ship.state, c.state);
        if (c.state == kShipTurning) {
            EXPECT_EQ(ship.outbound, 0);
            EXPECT_EQ(ship.route.back().cellX, 10);
            EXPECT_EQ(ship.route.back().cellY, 10);
        }
    }
}

class ContainerVoyage : public SeaFixture {};

TEST_F(ContainerVoyage, AVoyageFromTheNearestEdgeToThePortAndBack) {
    PutPort(100, 100, 0);
    // The port would take ten containers but the ship carries four, so four moves are expected and
    // the ship running empty ends the unloading.
    neighbours_.takeLeft = 10;
    ships_->OnHour(3, 1);
    CContainerShip& ship = Container();
    ASSERT_EQ(ship.state, kShipPlanning);
    EXPECT_EQ(ship.approach, (SeaPoint{99, 102}));
    // A state is noted only when it differs from the last one noted, so the list shows the order
    // of the phases and not their length. Sailing appears twice, once for the way in and once for
    // the way out.
    std::vector<int32_t> states{ship.state};
    for (int i = 0; i < 20'000 && ships_->ShipsAtSea() > 0; ++i) {
        ships_->AccumulateTime(kShipPeriod);
        if (ship.state != states.back()) states.push_back(ship.state);
    }
    EXPECT_EQ(ships_->ShipsAtSea(), 0u);
    EXPECT_EQ(states,
        (std::vector<int32_t>{
            kShipPlanning, kShipSailing, kShipBerthing, kShipUnloading, kShipUnberthing, kShipSailing, kShipIdle}));
    ASSERT_EQ(neighbours_.moves.size(), 4u);
    for (const kvtest::Horn& move : neighbours_.moves) {
        // Cargo is moved at the port's main cell, while the horn below sounds at the approach cell
        // (99, 102) where the ship lies.
        EXPECT_EQ(move.x, 100);
        EXPECT_EQ(move.y, 100);
        EXPECT_EQ(move.level, 2);
        EXPECT_EQ(move.kind, 1); // unloading
    }
    EXPECT_EQ(ships_->Ports()[0].cargoFlag, 1);
    bool departureHorn = false;
    for (const kvtest::Horn& horn : neighbours_.horns)
        departureHorn = departureHorn || (horn.x == 99 && horn.y == 102 && horn.kind == 0 && horn.level == 2);
    EXPECT_TRUE(departureHorn);
}

TEST_F(ContainerVoyage, AfterFourEdgesTheNearestWayInIsTaken) {
    PutPort(100, 100, 0);
    ships_->OnHour(3, 1);
    CContainerShip& ship = Container();
    // An edge is tried every 60 steps, so the fourth try comes on step 240. One step earlier three
    // tries are counted and the ship is still planning.
    for (int i = 0; i < 239; ++i) ship.Step(1);
    EXPECT_EQ(ship.state, kShipPlanning);
    EXPECT_EQ(ship.approachAttempt, 3);
    ship.Step(1);
    EXPECT_EQ(ship.state, kShipSailing);
    // From the approach cell (99, 102) the west edge is 99 cells away, the north 102, the south
    // 153 and the east 156. The ship starts at the west edge in the same row.
    EXPECT_EQ(ship.start, (SeaPoint{0, 102}));
    EXPECT_EQ(ship.cell, (SeaPoint{0, 102}));
}

TEST_F(ContainerVoyage, APortWithoutAWayInIsClosedAndTheNextBecomesCurrent) {
    // Dry land but for a bay reaching the west edge, barred at x = 20 by a
    // row of objects on level 2: water on both sides is connected, but no
    // ship passes the bar.
    Dry(0, 0, 255, 255);
    for (int y = 96; y <= 108; ++y) {
        for (int x = 0; x <= 40; ++x)
            land_->cells[std::size_t(y) * kLandCells + std::size_t(x)].waterClass = kLandUnderWater;
        grid_->CellAt(2, 20, y)->category = CategoryTrees;
    }
    // The sea map is built again once the water and the bar are in place and before the port is
    // reported. It joins water by the land alone, which is why the edge cell counts as reachable
    // below although the bar stops a ship.
    ships_->BuildSeaMap();
    PutPort(30, 100, 0);
    ships_->RegisterPort(200, 100, 0);
    ships_->OnHour(3, 1);
    ASSERT_EQ(Container().state, kShipPlanning);
    EXPECT_TRUE(ships_->IsReachable(0, 100));
    // Four tries, 60 steps apart. After the last one there is no way in to fall back on, so the
    // voyage is given up and the port closed, and the next port takes its place as the current
    // one.
    for (int i = 0; i < 240; ++i) ships_->AccumulateTime(kShipPeriod);
    EXPECT_EQ(ships_->ShipsAtSea(), 0u);
    EXPECT_EQ(ships_->Ports()[0].closed, 1);
    EXPECT_EQ(ships_->Ports()[1].closed, 0);
    EXPECT_EQ(ships_->CurrentPortId(), 1);
}

TEST_F(ContainerVoyage, CargoMovesUntilTheShipOrThePortHasNoMore) {
    struct Case {
        const char* what;
        uint8_t cargoFlag;
        int available; // what the port takes or gives
        int16_t containersAfter;
        uint8_t cargoFlagAfter;
    };
    // Flag 0 sends an empty ship to load, flag 1 a full ship of four to unload. The flag changes
    // when the port stops the work: with two containers to give, the ship leaves with 2 and the
    // flag becomes 1. When the ship is the one to finish, at 4 or at 0, the flag stays.
    const Case cases[] = {
        {"an empty ship loads until the port has none", 0, 2, 2, 1},
        {"an empty ship loads four", 0, 10, 4, 0},
        {"a full ship unloads until the port takes none", 1, 1, 3, 0},
        {"a full ship unloads four", 1, 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ships_->Reset();
        ships_->RegisterPort(100, 100, 0);
        ships_->SetPortCargoFlag(0, c.cargoFlag);
        neighbours_.moves.clear();
        neighbours_.takeLeft = neighbours_.giveLeft = c.available;
        ASSERT_EQ(Container().StartToPort(0, ships_->Ports()[0]), 1);
        CContainerShip& ship = Container();
        EXPECT_EQ(ship.containers, c.cargoFlag ? 4 : 0);
        // StartToPort settles the cargo and the port; Launch then replaces the search for a way in
        // with a short route to the approach cell. The order matters, as the ship needs its port
        // before it berths.
        Launch(ship, {{99, 104}, {99, 102}});
        StepUntil(ship, [&] { return ship.state == kShipUnberthing; });
        EXPECT_EQ(ship.containers, c.containersAfter);
        EXPECT_EQ(ship.subPhase, 2);
        EXPECT_EQ(ship.cell, (SeaPoint{99, 101})); // at the quay
        EXPECT_EQ(ships_->Ports()[0].cargoFlag, c.cargoFlagAfter);
    }
}

// A batch of n steps is n steps: the blocked ship's re-check, the planning
// ship's edge attempts and the loading ship's containers come on the same
// step whether the ship is stepped one step at a time or in batches.
class ShipBatches : public SeaFixture {
protected:
    // The saved section covers what a loaded game would see. The separate members repeat a few of
    // its values so that a failure can name the one that differs, and the number of moves counts
    // calls that leave no trace in the section.
    struct Seen {
        std::vector<uint8_t> section;
        int32_t state, counter, approachAttempt, cargoTimer;
        int16_t containers;
        std::size_t moves;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    // Sets a scenario up afresh and steps its ship in the batches given,
    // noting what it looks like after each batch.
    template<typename SetUp>
    std::vector<Seen> Run(SetUp setUp, const std::vector<int>& batches) {
        ships_ = std::make_unique<CShipManager>();
        ships_->SetNeighbours(&neighbours_);
        neighbours_.moves.clear();
        neighbours_.takeLeft = neighbours_.giveLeft = 10;
        // A fresh manager, refilled neighbours and the same seed give both runs the same start, so
        // a difference can only come from the way the steps are grouped. The scenario is set up
        // after this and the ship fetched last, because both belong to the new manager.
        SeedRandom(1);
        setUp();
        CContainerShip& ship = Container();
        std::vector<Seen> seen;
        for (const int n : batches) {
            ship.Step(n);
            Seen now{{}, ship.state, ship.counter, ship.approachAttempt, ship.cargoTimer, ship.containers,
                neighbours_.moves.size()};
            uint64_t size = 0;
            ships_->GetSaveSize(size);
            now.section.resize(size);
            EXPECT_EQ(ships_->Save(now.section, size), 1);
            seen.push_back(std::move(now));
        }
        return seen;
    }
    // The same scenario as 130 batches of one and as 64 + 64 + 2, seen after
    // steps 64, 128 and 130.
    template<typename SetUp>
    void ExpectSameSteps(SetUp setUp) {
        std::vector<int> ones(130, 1);
        std::vector<Seen> single = Run(setUp, ones);
        const std::vector<Seen> batched = Run(setUp, {64, 64, 2});
        ASSERT_EQ(single.size(), 130u);
        // Index 63 is the state after 64 steps, so these three are the moments at which the
        // batches of 64, 64 and 2 end.
        const std::vector<Seen> atBatchEnds = {single[63], single[127], single[129]};
        EXPECT_TRUE(atBatchEnds == batched);
        for (std::size_t i = 0; i < batched.size(); ++i) {
            EXPECT_EQ(batched[i].state, atBatchEnds[i].state) << "after batch " << i;
            EXPECT_EQ(batched[i].counter, atBatchEnds[i].counter) << "after batch " << i;
            EXPECT_EQ(batched[i].approachAttempt, atBatchEnds[i].approachAttempt) << "after batch " << i;
            EXPECT_EQ(batched[i].containers, atBatchEnds[i].containers) << "after batch " << i;
        }
    }
};

TEST_F(ShipBatches, ABlockedShipLooksAgainAfterTheSameSteps) {
    ExpectSameSteps([&] {
        CContainerShip& ship = Container();
        Launch(ship, {{10, 10}, {40, 10}});
        ship.Step(1);
        // Set by hand after one ordinary step. The re-check on step 121 falls inside the second
        // batch, seven steps before its end, so a batch that only acted at its end would leave the
        // ship too far back.
        ship.state = kShipBlocked; // the look-ahead cell is free: it sails on after the re-check
        ship.counter = 0;
    });
    // The re-check comes on step 121; nine steps of sailing follow.
    const std::vector<Seen> single = Run(
        [&] {
            CContainerShip& ship = Container();
            Launch(ship, {{10, 10}, {40, 10}});
            ship.Step(1);
            ship.state = kShipBlocked;
            ship.counter = 0;
        },
        std::vector<int>(121, 1));
    EXPECT_EQ(single[119].state, kShipBlocked);
    EXPECT_EQ(single[120].state, kShipSailing);
}

TEST_F(ShipBatches, APlanningShipTriesAnEdgeEverySixtySteps) {
    ExpectSameSteps([&] {
        PutPort(100, 100, 0);
        ships_->OnHour(3, 1);
        ASSERT_EQ(Container().state, kShipPlanning);
    });
    const std::vector<Seen> batched = Run(
        [&] {
            PutPort(100, 100, 0);
            ships_->OnHour(3, 1);
        },
        {64, 64, 2});
    // Tries come on steps 60 and 120. The first batch ends at 64 with one done, and at 130 there
    // are two; a timer that restarted with each batch would drift from this.
    EXPECT_EQ(batched[0].approachAttempt, 1);
    EXPECT_EQ(batched[2].approachAttempt, 2);
}

TEST_F(ShipBatches, ALoadingShipMovesAContainerEverySixtyOneSteps) {
    auto atTheQuay = [&] {
        ships_->RegisterPort(100, 100, 0);
        ships_->SetPortCargoFlag(0, 0);
        CContainerShip& ship = Container();
        ASSERT_EQ(ship.StartToPort(0, ships_->Ports()[0]), 1);
        Launch(ship, {{99, 104}, {99, 102}});
        StepUntil(ship, [&] { return ship.state == kShipLoading; });
        ASSERT_EQ(ship.state, kShipLoading);
    };
    ExpectSameSteps(atTheQuay);
    const std::vector<Seen> batched = Run(atTheQuay, {64, 64, 2});
    // Containers are 61 steps apart, as the timer runs from 60 down to -1. The first falls within
    // 64 steps and the second, by step 122, within 130.
    EXPECT_EQ(batched[0].containers, 1);
    EXPECT_EQ(batched[2].containers, 2);
}

} // namespace
