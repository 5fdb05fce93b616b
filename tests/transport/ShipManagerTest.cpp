// The ship manager: step timing, the hourly voyages, horns and port costs,
// the port registry, the sea map and its route search.
#include "transport/ShipTestSupport.h"

#include "app/GameState.h"

#include <cmath>

namespace {

using kvtest::SeaFixture;

class ShipTiming : public SeaFixture {};

// A container ship sailing east along a long straight leg moves 0.5 sea
// units per step, so its distance tells how many steps ran.
TEST_F(ShipTiming, StepsRunPerPeriodAtMostSixtyFourAndTheRestIsDropped) {
    // The accumulator field is the time expected to remain after the last advance. It stays
    // non-zero only when no step ran, as in the first row, where 15,000 is kept towards a later
    // frame.
    struct Case {
        int halfSpeed;
        std::vector<int64_t> advances;
        int steps;
        uint32_t accumulator;
    };
    // A period is 30,000 at full speed and 15,000 at half speed. So 105,000 gives three steps and
    // loses its remaining 15,000, while 45,000 at half speed divides evenly into three.
    const Case cases[] = {
        {0, {15'000}, 0, 15'000},       // half a period: no step
        {0, {15'000, 15'000}, 1, 0},    // together one period
        {0, {105'000}, 3, 0},           // 3.5 periods: the half is dropped
        {0, {30'000 * 100 + 7}, 64, 0}, // capped at 64
        {1, {45'000}, 3, 0},            // half speed: 15,000 a step
        {0, {0, 0}, 0, 0},              // paused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.advances.size() << " advances, steps " << c.steps);
        // Time left by one row must not count in the next: the 15,000 kept by the first row would
        // otherwise add to the second and change its steps.
        ships_->Reset();
        ships_->SetHalfSpeed(c.halfSpeed);
        CContainerShip& ship = Container();
        Launch(ship, {{10, 10}, {200, 10}});
        const float x0 = ship.position[0];
        for (const int64_t advance : c.advances) ships_->AccumulateTime(advance);
        // Even the capped row moves just 64 × 0.5 = 32 units on a leg of 190, so no row reaches
        // the end of the leg, where the distance would stop telling the steps.
        EXPECT_NEAR(ship.position[0] - x0, 0.5f * float(c.steps), 0.01f);
        EXPECT_EQ(ships_->accumulator, c.accumulator);
    }
}

TEST_F(ShipTiming, APausedFrameRefreshesFootprintAndPictureButHalfAPeriodCallsNoShip) {
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {20, 10}});
    // Both flags are raised by hand so that the zeros expected below prove that AccumulateTime
    // cleared them, rather than that nothing had set them.
    ships_->drawnThisFrame = {1, 1};
    ships_->AccumulateTime(0);
    EXPECT_EQ(ship.renderCount, 1);
    // The footprint reaches one cell out from the ship's own cell, diagonals included: (11, 11) is
    // held, while (12, 10) is two columns away and free.
    EXPECT_EQ(ships_->GetShipCount(10, 10), 1);
    EXPECT_EQ(ships_->GetShipCount(11, 11), 1);
    EXPECT_EQ(ships_->GetShipCount(12, 10), 0);
    EXPECT_EQ(ships_->drawnThisFrame, (std::array<int, 2>{0, 0}));

    ships_->drawnThisFrame = {1, 1};
    ships_->AccumulateTime(kShipPeriod / 2);
    // The count is still 1 from the paused call: an advance of zero refreshes the ships, but a
    // positive advance shorter than a period leaves them alone. The drawn flags are cleared in
    // both cases, since they belong to the frame and not to a step.
    EXPECT_EQ(ship.renderCount, 1);
    EXPECT_EQ(ships_->drawnThisFrame, (std::array<int, 2>{0, 0}));
}

class ShipHours : public SeaFixture {};

TEST_F(ShipHours, OneFleetOneVoyageAQuarterMonthMorning) {
    struct Case {
        int month, hour;
        bool starts;
    };
    // Each case starts from a fresh year; the ship is taken off the sea
    // after a start, so only the schedule can refuse the next.
    const Case cases[] = {
        {1, 5, false},
        {1, 6, true},
        {4, 7, true},
        {7, 8, true},
        {10, 6, true},
        {1, 9, false},
        {2, 6, false},
        {12, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.month << "/" << c.hour);
        ships_->ClearSchedule();
        // The calendar is given the same month as the argument of OnHour, so the two cannot
        // disagree.
        GameCalendar.month = c.month;
        const int32_t before = ships_->voyageCounter;
        ships_->OnHour(c.month, c.hour);
        EXPECT_EQ(ships_->ShipsAtSea(), c.starts ? 1u : 0u);
        EXPECT_EQ(ships_->voyageCounter, before + (c.starts ? 1 : 0));
        // The schedule has one entry a month, counted from zero, so month 1 is entry 0 and month
        // 10 is entry 9. Bit 0 records the started voyage and must stay clear when nothing
        // started.
        EXPECT_EQ(ships_->schedule[std::size_t(c.month - 1)] & 1, c.starts ? 1 : 0);
        if (c.starts) {
            const CShipType2& ship = Cruiser();
            EXPECT_EQ(ship.state, kShipCruising);
            // The voyage takes the counter's value from before the start, and the counter then
            // moves on by one, so the next voyage gets a different id.
            EXPECT_EQ(ship.voyageId, before);
            // Voyages begin on the rim of the sea map, whose coordinates run from 0 to 255, and
            // the ship's current cell must agree with that start.
            EXPECT_TRUE(ship.start.x == 0 || ship.start.y == 0 || ship.start.x == 255 || ship.start.y == 255);
            EXPECT_EQ(ship.cell, ship.start);
        }
        ships_->RemoveAll();
    }
}

// Hours 6, 7 and 8 could each start a voyage in month 1. With the first ship taken off the sea,
// the mark left in the schedule is what refuses 7 and 8; once it is cleared, the same hour 8
// starts a ship.
TEST_F(ShipHours, ASecondVoyageInTheSameMonthWaitsForNextYear) {
    ships_->OnHour(1, 6);
    ASSERT_EQ(ships_->ShipsAtSea(), 1u);
    ships_->RemoveAll();
    ships_->OnHour(1, 7);
    ships_->OnHour(1, 8);
    EXPECT_EQ(ships_->ShipsAtSea(), 0u);
    ships_->ClearSchedule();
    ships_->OnHour(1, 8);
    EXPECT_EQ(ships_->ShipsAtSea(), 1u);
}

TEST_F(ShipHours, TheShipLyingOffSoundsItsHornAtNoonAndNineInQuarterMonths) {
    CShipType2& ship = Cruiser();
    Launch(ship, {{40, 40}, {50, 40}});
    // The state is set by hand after Launch, which spares the test a whole voyage up to the point
    // where the ship lies off.
    ship.state = kShipLyingOff;
    struct Case {
        int month, hour, horns;
    };
    // Month and hour must both fit: 13 in month 1 fails by the hour alone, and 12 in month 2 or 21
    // in month 11 by the month alone.
    const Case cases[] = {{1, 12, 1}, {1, 21, 1}, {4, 12, 1}, {1, 13, 0}, {2, 12, 0}, {11, 21, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.month << "/" << c.hour);
        neighbours_.horns.clear();
        ships_->OnHour(c.month, c.hour);
        // This has to be an ASSERT, because the checks below index the first horn and would read
        // past the end of an empty list.
        ASSERT_EQ(int(neighbours_.horns.size()), c.horns);
        if (c.horns) {
            EXPECT_EQ(neighbours_.horns[0].x, ship.cell.x);
            EXPECT_EQ(neighbours_.horns[0].y, ship.cell.y);
            EXPECT_EQ(neighbours_.horns[0].level, 2);
            EXPECT_EQ(neighbours_.horns[0].kind, 1);
        }
    }
}

TEST_F(ShipHours, PortsAreChargedAtEvenHoursInRegistrationOrder) {
    ships_->RegisterPort(30, 40, 0);
    ships_->RegisterPort(10, 20, 1);
    // Month 3 is not a quarter month, so no cruise starts here and the port charges are looked at
    // by themselves. Hour 14 charges both ports, and the odd hour 15 charges none.
    ships_->OnHour(3, 14);
    ASSERT_EQ(neighbours_.costs.size(), 2u);
    EXPECT_EQ(neighbours_.costs[0], (SeaPoint{30, 40}));
    EXPECT_EQ(neighbours_.costs[1], (SeaPoint{10, 20}));
    neighbours_.costs.clear();
    ships_->OnHour(3, 15);
    EXPECT_TRUE(neighbours_.costs.empty());
}

TEST_F(ShipHours, TheContainerShipIsSentToTheCurrentPortAndAClosedPortIsPassedOver) {
    PutPort(100, 100, 0);
    PutPort(150, 100, 0);
    // Hour 1 finds port 0 closed, sends nothing and moves the current port on to 1. It does not
    // try port 1 in the same call; that happens at hour 3.
    ships_->SetPortClosed(0, 1);
    ships_->OnHour(3, 1);
    EXPECT_EQ(ships_->ShipsAtSea(), 0u);
    EXPECT_EQ(ships_->CurrentPortId(), 1);
    ships_->OnHour(3, 3);
    ASSERT_EQ(ships_->ShipsAtSea(), 1u);
    EXPECT_EQ(Container().state, kShipPlanning);
    EXPECT_EQ(Container().port.id, 1);
    // Sending a ship does not rotate the current port, which stays at 1. The counter of 1 shows
    // that the refused hour used up no voyage id.
    EXPECT_EQ(ships_->CurrentPortId(), 1);
    EXPECT_EQ(ships_->voyageCounter, 1);
}

class ShipPorts : public SeaFixture {
protected:
    // Gives the ids in registry order, which is also the order in which the current port goes
    // round.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const PortEntry& p : ships_->Ports()) ids.push_back(p.id);
        return ids;
    }
};

TEST_F(ShipPorts, TheFirstPortBecomesCurrentAndTheIdsRotate) {
    ships_->RegisterPort(1, 1, 0);
    ships_->RegisterPort(2, 2, 1);
    ships_->RegisterPort(3, 3, 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ships_->CurrentPortId(), 0);
    const PortEntry& first = ships_->Ports()[0];
    EXPECT_EQ(first.cargoFlag, 1);
    EXPECT_EQ(first.closed, 0);
    // With ids 0, 1 and 2 and the current port at 0, four advances give 1, 2, then round to 0 and
    // again 1.
    const int32_t expected[] = {1, 2, 0, 1};
    for (const int32_t id : expected) {
        ships_->AdvanceCurrentPort();
        EXPECT_EQ(ships_->CurrentPortId(), id);
    }
}

// Counting up from -2 would give -1, but that id is passed over: the two ports get -2 and 0, and
// the next one would get 1. A negative id such as -2 is still a valid current port.
TEST_F(ShipPorts, TheIdAfterMinusTwoIsZero) {
    ships_->SetNextPortId(-2);
    ships_->RegisterPort(1, 1, 0);
    ships_->RegisterPort(2, 2, 0);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{-2, 0}));
    EXPECT_EQ(ships_->CurrentPortId(), -2);
    EXPECT_EQ(ships_->NextPortId(), 1);
}

TEST_F(ShipPorts, RemovingTheCurrentPortMovesOnFirst) {
    ships_->RegisterPort(1, 1, 0);
    ships_->RegisterPort(2, 2, 0);
    ships_->RegisterPort(3, 3, 0);
    ships_->AdvanceCurrentPort(); // 1
    // Port 1 is current and in the middle of the list. The move to its successor has to happen
    // while its entry is still there to count from, which gives 2 and not a return to the first
    // port.
    ships_->UnregisterPort(2, 2);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(ships_->CurrentPortId(), 2);
    ships_->UnregisterPort(3, 3); // the last entry: round to the first
    EXPECT_EQ(ships_->CurrentPortId(), 0);
    ships_->UnregisterPort(9, 9); // no port there
    EXPECT_EQ(Ids(), (std::vector<int32_t>{0}));
}

TEST_F(ShipPorts, TheGridReportsPortsAndRemovingOneAbortsItsShip) {
    PutPort(100, 100, 0);
    EXPECT_EQ(ships_->Cell(100, 100).flags & kSeaObjectLevel2, kSeaObjectLevel2);
    ASSERT_EQ(Ids(), (std::vector<int32_t>{0}));
    EXPECT_EQ(ships_->Ports()[0].x, 100);
    ships_->OnHour(3, 1);
    ASSERT_EQ(Container().state, kShipPlanning);
    // Clearing the port's cell undoes what placing it did: the registry entry, the object flag and
    // the obstacle marks on the neighbours all go. The ship bound for it is merely flagged with
    // abort here and is not yet taken off the sea.
    ships_->OnCellCleared(2, 100, 100);
    EXPECT_TRUE(ships_->Ports().empty());
    EXPECT_EQ(Container().abort, 1);
    EXPECT_EQ(ships_->Cell(100, 100).flags & kSeaObjectLevel2, 0);
    EXPECT_EQ(ships_->Cell(101, 101).obstacleCount, 0);
    // Still planning: the ship disappears at its next step.
    ships_->AccumulateTime(kShipPeriod);
    EXPECT_EQ(ships_->ShipsAtSea(), 0u);
    EXPECT_EQ(Container().state, kShipIdle);
}

class SeaMap : public SeaFixture {};

TEST_F(SeaMap, ObstacleMarksAtTheCornerAreClampedOntoTheMap) {
    ships_->MarkObstacle(0, 0);
    struct Case {
        int x, y, count;
    };
    // Marking (0, 0) raises nine cells, from -1 to 1 on both axes, and -1 is clamped to 0. Two of
    // the three columns and two of the three rows thus land on 0, so (0, 0) gets 2 × 2 = 4, (1, 0)
    // gets 2 and (1, 1) gets 1.
    const Case cases[] = {{0, 0, 4}, {1, 0, 2}, {0, 1, 2}, {1, 1, 1}, {2, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ships_->Cell(c.x, c.y).obstacleCount, c.count) << c.x << "," << c.y;
        EXPECT_EQ((ships_->Cell(c.x, c.y).flags & kSeaNearObstacle) != 0, c.count > 0);
    }
    // Releasing has to clamp in the same way as marking. Otherwise the corner's count of 4 would
    // not come back to zero and the near-obstacle flag would stay set.
    ships_->ReleaseObstacle(0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(ships_->Cell(c.x, c.y).obstacleCount, 0);
        EXPECT_EQ(ships_->Cell(c.x, c.y).flags, 0);
    }
}

TEST_F(SeaMap, WaterBehindLandOrShapeIndexCellsIsEnclosed) {
    // A dry ring from (100, 100) to (110, 110) whose north side has a gap
    // at (105, 100) that is water with a shape index.
    Dry(100, 100, 110, 100);
    Dry(100, 110, 110, 110);
    Dry(100, 100, 100, 110);
    Dry(110, 100, 110, 110);
    // The gap is opened after the ring is laid, since Dry would turn it back into land. Being
    // water with a shape index, it still stops the flood from the edge, so the inside counts as
    // enclosed.
    land_->cells[100 * kLandCells + 105].waterClass = kLandUnderWater;
    ShapeIndex(105, 100);
    ships_->BuildSeaMap();
    EXPECT_EQ(ships_->Cell(105, 105).flags & kSeaEnclosed, kSeaEnclosed);
    EXPECT_EQ(ships_->Cell(105, 100).flags & kSeaShapeWater, kSeaShapeWater);
    EXPECT_EQ(ships_->Cell(50, 50).flags, 0);
    EXPECT_EQ(ships_->Cell(100, 100).flags & (kSeaLand | kSeaEnclosed), kSeaLand);
    EXPECT_EQ(ships_->Cell(99, 99).obstacleCount, 1);
    // Five dry cells touch (101, 101): (100, 100), (101, 100), (102, 100), (100, 101) and (100,
    // 102). From outside, (99, 99) touches just the corner (100, 100).
    EXPECT_EQ(ships_->Cell(101, 101).obstacleCount, 5);
    // The flood mark is working state of the build and must not remain on any cell once the map is
    // finished.
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x) ASSERT_EQ(ships_->Cell(x, y).flags & kSeaFloodMark, 0);
}

// Which cells of the sea map are enclosed, as a plain walk from the edge
// finds them: it starts at every edge cell that is not land and steps to the
// eight neighbours that are neither land nor water with a shape index.
std::vector<bool> EnclosedByWalk(const CShipManager& ships) {
    std::vector<bool> reached(std::size_t(kSeaSide) * kSeaSide, false);
    std::vector<SeaPoint> queue;
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x) {
            const bool edge = x == 0 || y == 0 || x == kSeaLastCell || y == kSeaLastCell;
            // Land alone bars an edge cell from being a start. Shape-index water on the edge
            // therefore counts as reached, though the steps below refuse to enter such water
            // further in.
            if (!edge || (ships.Cell(x, y).flags & kSeaLand)) continue;
            reached[std::size_t(y) * kSeaSide + std::size_t(x)] = true;
            queue.push_back({int16_t(x), int16_t(y)});
        }
    // The queue grows while it is walked, so it is read by index: push_back may move its storage,
    // which would leave iterators or references dangling.
    for (std::size_t i = 0; i < queue.size(); ++i)
        for (int d = 0; d < kSeaDirections; ++d) {
            const int x = queue[i].x + kSeaDirX[std::size_t(d)], y = queue[i].y + kSeaDirY[std::size_t(d)];
            if (!CShipManager::OnSea(x, y) || (ships.Cell(x, y).flags & (kSeaLand | kSeaShapeWater))) continue;
            const std::size_t at = std::size_t(y) * kSeaSide + std::size_t(x);
            if (reached[at]) continue;
            // A cell is marked when it is queued, not when it is visited, so it enters the queue
            // once and the walk must end.
            reached[at] = true;
            queue.push_back({int16_t(x), int16_t(y)});
        }
    std::vector<bool> enclosed(reached.size());
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x) {
            const std::size_t at = std::size_t(y) * kSeaSide + std::size_t(x);
            // Land is never enclosed, whether reached or not. Shape-index water away from the edge
            // is never stepped on and so comes out as enclosed.
            enclosed[at] = !reached[at] && !(ships.Cell(x, y).flags & kSeaLand);
        }
    return enclosed;
}

// ASSERT_EQ returns from this helper at the first differing cell, which keeps a wrong map from
// printing thousands of failures. The calling test goes on after it.
void ExpectEnclosedAsTheWalkFinds(const CShipManager& ships) {
    const std::vector<bool> expected = EnclosedByWalk(ships);
    for (int y = 0; y < kSeaSide; ++y)
        for (int x = 0; x < kSeaSide; ++x)
            ASSERT_EQ(
                (ships.Cell(x, y).flags & kSeaEnclosed) != 0, expected[std::size_t(y) * kSeaSide + std::size_t(x)])
                << x << "," << y;
}

TEST_F(SeaMap, EnclosedWaterOnScatteredCoastsIsWhatTheWalkFromTheEdgeCannotReach) {
    // Land and shape-index water scattered at several densities: coasts,
    // lakes, diagonal gaps and edge cells of every kind.
    for (const int landPercent : {10, 35, 45, 60}) {
        SCOPED_TRACE(landPercent);
        for (LandCell& c : land_->cells) {
            // Cells are reset in full because a coast texture left from the previous density would
            // turn plain water into shape-index water.
            c = LandCell{};
            c.waterClass = kLandUnderWater;
            // The roll runs from 0 to 99. At 35 percent, 0 to 34 become land, 35 to 44 shape-index
            // water and the rest plain water.
            const int roll = GameRandom() % 100;
            if (roll < landPercent)
                c.waterClass = kLandDry;
            else if (roll < landPercent + 10)
                c.coastTexture = 3;
        }
        ships_->BuildSeaMap();
        ExpectEnclosedAsTheWalkFinds(*ships_);
    }
}

TEST_F(SeaMap, AChannelWindingBackAndForthToTheEdgeIsOpenSea) {
    // Dry land with a channel from the west edge that runs east along row 2,
    // turns down at the east end, runs west along row 4 and so on down the
    // map; the rows between are dry. One cell beside it, cut off, is a lake.
    Dry(0, 0, kSeaLastCell, kSeaLastCell);
    auto wet = [&](int x, int y) {
        land_->cells[std::size_t(y) * kLandCells + std::size_t(x)].waterClass = kLandUnderWater;
    };
    // This is the channel's one opening on the edge; the rows below start at column 1 and stop at
    // column 254.
    wet(0, 2);
    for (int y = 2; y + 2 < kSeaLastCell; y += 2) {
        for (int x = 1; x < kSeaLastCell; ++x) wet(x, y);
        // Joins one wet row to the next through the dry row between them: at column 254 below rows
        // 2, 6, 10 and so on, at column 1 below rows 4, 8, 12. The flood thus has to reverse
        // direction on each row.
        wet(y % 4 == 2 ? kSeaLastCell - 1 : 1, y + 1);
    }
    wet(128, 254);
    ships_->BuildSeaMap();
    // Row 252 is the last one and runs west, so (1, 252) is about as far from the opening as the
    // channel goes: 126 rows of 254 cells. Missing it would mean that the flood stopped early.
    EXPECT_EQ(ships_->Cell(1, 252).flags & kSeaEnclosed, 0);
    EXPECT_EQ(ships_->Cell(128, 252).flags & kSeaEnclosed, 0);
    EXPECT_EQ(ships_->Cell(128, 254).flags & kSeaEnclosed, kSeaEnclosed);
    ExpectEnclosedAsTheWalkFinds(*ships_);
}

TEST_F(SeaMap, ObjectsOnLevelsTwoAndThreeAndWhoMayPass) {
    grid_->CellAt(2, 40, 40)->category = CategoryPort;
    grid_->CellAt(3, 60, 60)->category = CategoryPort;
    ships_->BuildSeaMap();
    struct Case {
        int x, y;
        uint8_t flags;
        bool strict, lenient;
    };
    // An object on level 2 blocks both kinds of passage and marks its neighbours. An object on
    // level 3 marks nothing around it and, like nearness to an obstacle, blocks just the strict
    // kind.
    const Case cases[] = {
        {40, 40, kSeaObjectLevel2 | kSeaNearObstacle, false, false},
        {41, 41, kSeaNearObstacle, false, true},
        {60, 60, kSeaObjectLevel3, false, true},
        {70, 70, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(ships_->Cell(c.x, c.y).flags, c.flags);
        EXPECT_EQ(ships_->IsSeaCellPassable(c.x, c.y, 1), c.strict);
        EXPECT_EQ(ships_->IsSeaCellPassable(c.x, c.y, 0), c.lenient);
    }
    EXPECT_FALSE(ships_->IsSeaCellPassable(-1, 0, 0));
    EXPECT_FALSE(ships_->IsSeaCellPassable(0, 256, 0));
}

TEST_F(SeaMap, RebuildingAnAreaFollowsTheLandAndKeepsOldCounts) {
    ships_->BuildSeaMap();
    grid_->CellAt(2, 50, 50)->category = CategoryPort;
    ships_->OnCellSet(2, 50, 50);
    Dry(50, 50, 51, 50);
    ships_->RebuildSeaArea(50, 50, 2, 1);
    EXPECT_EQ(ships_->Cell(50, 50).flags, kSeaLand | kSeaObjectLevel2 | kSeaNearObstacle);
    EXPECT_EQ(ships_->Cell(51, 50).flags, kSeaLand | kSeaNearObstacle);
    // The port's mark and both dry cells' marks; nothing was lowered first.
    EXPECT_EQ(ships_->Cell(50, 50).obstacleCount, 3);
    // (49, 49) touches (50, 50), which counts twice, once for the port and once as dry land. (52,
    // 50) touches only the dry cell (51, 50).
    EXPECT_EQ(ships_->Cell(49, 49).obstacleCount, 2);
    EXPECT_EQ(ships_->Cell(52, 50).obstacleCount, 1);
    // Off the map is left alone.
    ships_->RebuildSeaArea(250, 250, 20, 20);
    // The first area would run to 269, past the last cell at 255, and this one lies wholly
    // outside, from -5 to -3.
    ships_->RebuildSeaArea(-5, -5, 3, 3);
}

TEST_F(SeaMap, TheLandReportsRecomputedCells) {
    CLand land;
    land.Init();
    SingletonTable.land = &land;
    SingletonTable.shipManager = ships_.get();
    CGameState game;
    SingletonTable.gameState = &game;
    ships_->BuildSeaMap();
    ASSERT_EQ(ships_->Cell(40, 40).flags, 0);
    // These are the four corners of the one cell (40, 40). Heights are stored by corner, so the
    // row stride is kLandCorners and not the number of cells.
    for (int y = 40; y <= 41; ++y)
        for (int x = 40; x <= 41; ++x) land.heights[std::size_t(y) * kLandCorners + std::size_t(x)] = 12;
    // Outside play the sea map is left alone; in play it follows.
    for (const int state : {int(kStateTitle), int(kStateGame)}) {
        game.state = state;
        // The title state has to come before play: once the cell has become land in the sea map, a
        // pass that should change nothing could no longer be told apart.
        land.ResetDirtyRect();
        land.ExtendDirtyRect(40, 40);
        land.RefreshDirtyRect();
        EXPECT_EQ(ships_->Cell(40, 40).flags & kSeaLand, state == kStateGame ? kSeaLand : 0) << state;
    }
    // The neighbour shares the raised corner (40, 40) but stays water, so one high corner is not
    // enough to make a cell land.
    EXPECT_EQ(ships_->Cell(39, 39).flags & kSeaLand, 0);
    SingletonTable.gameState = nullptr;
    land.Destroy();
}

class SeaPaths : public SeaFixture {
protected:
    void SetUp() override {
        SeaFixture::SetUp();
        // A wall along x = 50 from y = 0 to y = 80.
        Dry(50, 0, 50, 80);
        // The searches read the sea map and not the land, so the wall counts only after this
        // rebuild. It also marks the columns on both sides of the wall as near an obstacle.
        ships_->BuildSeaMap();
    }
    std::vector<SeaPoint> route_;
};

TEST_F(SeaPaths, OpenSeaIsOneStraightLegWhenSimplified) {
    ASSERT_EQ(ships_->FindPath(1, {10, 10}, {30, 20}, route_, 1, kShipSearchDistance, nullptr), 1);
    EXPECT_EQ(route_, (std::vector<SeaPoint>{{10, 10}, {30, 20}}));
    // Without simplifying, the route lists each cell including both ends, so columns 10 to 30 make
    // 21 points. They replace the two points left in route_ by the first search.
    ASSERT_EQ(ships_->FindPath(1, {10, 10}, {30, 10}, route_, 0, kShipSearchDistance, nullptr), 1);
    ASSERT_EQ(route_.size(), 21u);
    for (std::size_t i = 0; i < route_.size(); ++i) EXPECT_EQ(route_[i], (SeaPoint{int16_t(10 + i), 10}));
}

TEST_F(SeaPaths, RefusedSearches) {
    struct Case {
        const char* what;
        int strict;
        SeaPoint from, to;
        int maxDistance;
    };
    // The dry start is tried with the lenient rule to show that land is refused even there. The
    // row that is too far needs 30 cells with a limit of 20.
    const Case cases[] = {
        {"the same cell", 1, {10, 10}, {10, 10}, kShipSearchDistance},
        {"a dry goal", 1, {10, 10}, {50, 10}, kShipSearchDistance},
        {"a dry start", 0, {50, 10}, {10, 10}, kShipSearchDistance},
        {"a goal off the map", 1, {10, 10}, {256, 10}, kShipSearchDistance},
        {"too far", 1, {10, 10}, {40, 10}, 20},
        {"beside the wall when strict", 1, {49, 10}, {10, 10}, kShipSearchDistance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ships_->FindPath(c.strict, c.from, c.to, route_, 1, c.maxDistance, nullptr), 0);
    }
    // The last refused pair passes under the lenient rule, so nearness to the wall was the sole
    // reason for refusing it.
    EXPECT_EQ(ships_->FindPath(0, {49, 10}, {10, 10}, route_, 1, kShipSearchDistance, nullptr), 1);
}

TEST_F(SeaPaths, ARouteAroundTheWallHasClearLegs) {
    ASSERT_EQ(ships_->FindPath(1, {40, 10}, {60, 10}, route_, 1, kShipSearchDistance, nullptr), 1);
    // The wall begins at the map's edge, so the way round leads past its end at y = 80. A straight
    // leg is impossible, and at least one turning point must lie between start and goal.
    ASSERT_GE(route_.size(), 3u);
    EXPECT_EQ(route_.front(), (SeaPoint{40, 10}));
    EXPECT_EQ(route_.back(), (SeaPoint{60, 10}));
    for (std::size_t i = 0; i + 1 < route_.size(); ++i)
        EXPECT_TRUE(ships_->IsLineClear(route_[i], route_[i + 1], 1, nullptr)) << i;
    for (const SeaPoint& p : route_) EXPECT_TRUE(ships_->IsSeaCellPassable(p.x, p.y, 1)) << p.x << "," << p.y;
}

TEST_F(SeaPaths, AShipAvoidsCellsHeldByAnotherVoyage) {
    CContainerShip& other = Container();
    Launch(other, {{20, 10}, {20, 30}}, 7);
    other.Step(0);
    CShipType2& ship = Cruiser();
    ship.voyageId = 8;
    // The other ship holds cells around (20, 10), right on the straight line, so the route has to
    // bend. The last argument names the searching ship, whose voyage id decides which held cells
    // block it.
    ASSERT_EQ(ships_->FindPath(1, {10, 10}, {30, 10}, route_, 0, kShipSearchDistance, &ship), 1);
    for (const SeaPoint& p : route_) EXPECT_EQ(ships_->GetShipCount(p.x, p.y), 0) << p.x << "," << p.y;
    ship.voyageId = 7; // the same voyage does not block
    ASSERT_EQ(ships_->FindPath(1, {10, 10}, {30, 10}, route_, 1, kShipSearchDistance, &ship), 1);
    EXPECT_EQ(route_.size(), 2u);
}

TEST_F(SeaPaths, GetShipPastTheEndIsNull) {
    // The index counts ships at sea and not the fleets, so index 0 is empty until the first
    // launch.
    EXPECT_EQ(ships_->GetShip(0), nullptr);
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {20, 10}});
    EXPECT_EQ(ships_->GetShip(0), &ship);
    EXPECT_EQ(ships_->GetShip(1), nullptr);
}

} // namespace
