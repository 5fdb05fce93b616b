// Road vehicles: the lane tables and lane rules, waiting at signals, level
// crossings and behind another vehicle, a truck's trips and its broken
// route, a lingering entry behind a turn, and a car's lifetime.
#include "RoadTrafficSupport.h"

#include <limits>
#include <set>
#include <utility>

namespace {

// Every lane of every piece leaves through a side the piece has an exit on,
// turns as its code says, and every exit side is a way in.
TEST(RoadMoveTableTest, LanesAgreeWithTheExitsAndTurnCodes) {
    // Checks every combination of the four shapes, four directions and four entry sides.
    for (int shape = 0; shape < 4; ++shape)
        for (int direction = 0; direction < 4; ++direction)
            for (int entry = 0; entry < 4; ++entry) {
                const RoadMoves& moves = GetRoadMoves(shape, direction, entry);
                SCOPED_TRACE(
                    testing::Message() << "shape " << shape << " direction " << direction << " entry " << entry);
                // A side without an exit has no lanes at all, so `count` doubles as the test for
                // whether a vehicle can come in there.
                EXPECT_EQ(moves.count > 0, RoadPieceHasExit(shape, direction, entry) == 1);
                // The number of lanes is the number of exits other than the way in: one for shapes
                // 0 and 1, two for shape 2 and three for shape 3.
                EXPECT_EQ(moves.count, moves.count == 0 ? 0 : std::max(1, shape == 2 ? 2 : shape == 3 ? 3 : 1));
                // A vehicle that comes in through side 3 is heading for side 1, the opposite one.
                const int heading = OppositeSide(entry);
                for (int i = 0; i < moves.count; ++i) {
                    const RoadMove& m = moves.moves[std::size_t(i)];
                    EXPECT_EQ(RoadPieceHasExit(shape, direction, m.exitSide), 1);
                    // Sides count clockwise modulo 4, so a left turn adds 3 and a right turn adds
                    // 1. Heading 1 leads to side 0 on the left and side 2 on the right.
                    const int expected = m.turn == 0 ? heading : m.turn == 1 ? (heading + 3) % 4 : (heading + 1) % 4;
                    EXPECT_EQ(m.exitSide, expected);
                }
            }
}

// --- the lane rules ---

// A vehicle on (10, 10) heading east (entered through side 3, leaving
// through 1) and the cell ahead, (11, 10), with one entry of another
// vehicle on it.
struct EnterCase {
    const char* what;
    int nextShape;      // -1: no road ahead; 52/54: a level crossing with that light
    std::uint8_t phase; // the junction flag of heading east
    int otherHeading;   // -1: the cell ahead is empty
    int otherTurn;
    int otherPosition;
    // 1 is moving, 2 waiting at the end of the cell and 3 waiting behind another vehicle.
    int otherState;
    // 0 is straight on, 1 left and 2 right; 4 stands for no wish.
    int wish;
    bool free;
};
// Parameterised tests are named by their case, not by the struct's bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.what; }

// The rows come largely in pairs around a limit. In the same direction a vehicle at position 3
// blocks and one at 4 does not, but inside a junction a waiting one blocks even at 5. A right turn
// crosses the oncoming lane, so it waits until straight traffic there has reached 4. An oncoming
// right turn blocks straight on and left as soon as it is past position 0. Without a wish, or on a
// plain road, oncoming vehicles do not count.
const EnterCase kEnterCases[] = {
    {"empty straight ahead", 0, 1, -1, 0, 0, 1, 4, true},
    {"no road ahead: the next-cell step decides", -1, 1, -1, 0, 0, 1, 4, true},
    {"junction on red", 3, 0, -1, 0, 0, 1, 4, false},
    {"junction on green", 3, 1, -1, 0, 0, 1, 4, true},
    {"level crossing closed", 54, 1, -1, 0, 0, 1, 4, false},
    {"level crossing clear", 52, 1, -1, 0, 0, 1, 4, true},
    {"same way, near the start", 0, 1, 1, 0, 3, 1, 4, false},
    {"same way, far enough", 0, 1, 1, 0, 4, 1, 4, true},
    {"same way in a junction, waiting", 3, 1, 1, 0, 5, 2, 4, false},
    {"same way in a junction, behind another", 3, 1, 1, 0, 5, 3, 4, false},
    {"same way in a junction, moving", 3, 1, 1, 0, 5, 1, 4, true},
    {"turning right across oncoming straight traffic", 3, 1, 3, 0, 3, 1, 2, false},
    {"turning right, the oncoming one far in", 3, 1, 3, 0, 4, 1, 2, true},
    {"turning right, the oncoming one turns left", 3, 1, 3, 1, 0, 1, 2, true},
    {"straight on, the oncoming one turns right", 3, 1, 3, 2, 1, 1, 0, false},
    {"straight on, the oncoming one turning right has not moved", 3, 1, 3, 2, 0, 1, 0, true},
    {"left, the oncoming one turns right", 3, 1, 3, 2, 1, 1, 1, false},
    {"no wish ignores oncoming traffic", 3, 1, 3, 2, 5, 1, 4, true},
    {"oncoming traffic on a plain road", 0, 1, 3, 0, 0, 1, 2, true},
};

class RoadLaneTest : public RoadTrafficFixture, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(RoadLaneTest, EnteringTheNextCell) {
    const EnterCase& c = GetParam();
    Road(10, 10, 0, kStraightAlongX);
    if (c.nextShape == 52 || c.nextShape == 54) {
        Road(11, 10, 52, 0); // a level crossing of a track along y
        // The light belongs to drawing and not to the piece, so it is set by a draw that passes 52
        // or 54 as the value.
        traffic->DrawCell(0, 10, 11, 0, 0, c.nextShape, 1);
    } else if (c.nextShape >= 0) {
        Road(11, 10, c.nextShape, kStraightAlongX);
    }
    // Flags are indexed by heading, and 1 is east. Its starting value is 0, so a case that needs
    // green has to set it.
    traffic->junctionPhase[1] = c.phase;
    // This vehicle is not placed on the road or taken from a pool. It exists so that the entry
    // below has a `vehicle` whose state can be read.
    CRoadVehicleB other(*traffic);
    RoadCellEntry entry;
    if (c.otherHeading >= 0) {
        other.state = c.otherState;
        entry.heading = std::uint8_t(c.otherHeading);
        entry.exitSide = std::uint8_t(c.otherHeading);
        entry.turn = c.otherTurn;
        entry.position = std::uint8_t(c.otherPosition);
        entry.length = 6;
        entry.vehicle = &other;
        RoadTrafficCell* next = traffic->CellAt(0, 11, 10);
        // Links the single entry by hand as both head and tail, with the count to match, in place
        // of what driving into the cell would do.
        next->head = next->tail = &entry;
        next->entryCount = 1;
    }
    EXPECT_EQ(CanEnterNextRoadCell(*traffic, traffic->CellAt(0, 10, 10), 3, 0, 1, c.wish), c.free) << c.what;
    // The entry lives on this function's stack and the cell outlives it, so the links have to go
    // before the function returns.
    if (RoadTrafficCell* next = traffic->CellAt(0, 11, 10)) next->head = next->tail = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Lanes, RoadLaneTest, ::testing::ValuesIn(kEnterCases));

struct AheadCase {
    const char* what;
    // These describe the other vehicle's entry; the moving one is the same in each case.
    int heading, turn, position, exitSide;
    bool free;
};
void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.what; }

// The moving entry: heading east, straight on, at position 3.
const AheadCase kAheadCases[] = {
    {"right in front in the lane", 1, 0, 4, 1, false},
    {"two in front", 1, 0, 5, 1, true},
    {"in front but turning", 1, 1, 4, 1, true},
    {"crossing toward the same exit, well in", 2, 1, 3, 1, false},
    {"crossing toward the same exit, just in", 2, 1, 2, 1, true},
    {"oncoming to another exit", 3, 0, 5, 3, true},
};

class RoadAheadTest : public RoadTrafficFixture, public ::testing::WithParamInterface<AheadCase> {};

// In the same lane, position 4 is too close to a vehicle at 3, and 5 is far enough. A vehicle
// heading 2 that turns left leaves through (2 + 3) % 4 = 1, the same exit, and is in the way from
// position 3 on but not at 2. A different exit does not block, even from 5.
TEST_P(RoadAheadTest, MovingOnWithinTheCell) {
    const AheadCase& c = GetParam();
    Road(10, 10, 3, 0);
    RoadCellEntry mine{3, 6, 1, 1, 0, 2, P(10, 10)};
    RoadCellEntry theirs{
        std::uint8_t(c.position), 6, std::uint8_t(c.heading), std::uint8_t(c.exitSide), c.turn, 2, P(10, 10)};
    RoadTrafficCell* cell = traffic->CellAt(0, 10, 10);
    cell->head = &mine;
    // Both entries share the cell's doubly linked list, the moving one at its head. Both
    // directions of the link and the count are filled in as a real cell would have them.
    mine.next = &theirs;
    theirs.previous = &mine;
    cell->tail = &theirs;
    cell->entryCount = 2;
    EXPECT_EQ(RoadFreeAhead(*traffic, mine), c.free) << c.what;
    // Takes the two stack entries out of the cell before they go out of scope.
    cell->head = cell->tail = nullptr;
    cell->entryCount = 0;
}

INSTANTIATE_TEST_SUITE_P(Lanes, RoadAheadTest, ::testing::ValuesIn(kAheadCases));

// --- waiting ---

TEST_F(RoadTrafficFixture, ARedJunctionHoldsACarUntilItsFortyFirstWait) {
    // With all four flags at 0 it does not matter which way the car was placed. The amount of
    // 40,000 gives it a lifetime of at least 35 * 480 steps, far more than the 44 made here.
    traffic->junctionPhase = {0, 0, 0, 0};
    CRoadVehicle* placed = CarBetween(3, 40'000);
    ASSERT_NE(placed, nullptr);
    CRoadVehicle& car = *placed;
    // The head starts at position 2: two steps bring it to 4, and the third finds the way shut and
    // changes the state.
    EXPECT_EQ(Steps(car, 3), 1);
    EXPECT_EQ(car.state, kRoadVehicleWaitingAtEnd);
    EXPECT_EQ(car.Head().position, 4);
    EXPECT_EQ(Steps(car, 40), 1);
    EXPECT_EQ(car.state, kRoadVehicleWaitingAtEnd);
    // The release only lets the car test the junction again. The light is still red, so the next
    // try would hold it once more with the counter running on.
    EXPECT_EQ(Steps(car, 1), 1);
    EXPECT_EQ(car.state, kRoadVehicleMoving) << "released after 41 waits to try again";
}

TEST_F(RoadTrafficFixture, AClosedLevelCrossingHoldsTrafficUntilTheStepAfterItClears) {
    CRoadVehicle* placed = CarBetween(52, 40'000);
    ASSERT_NE(placed, nullptr);
    CRoadVehicle& car = *placed;
    // Both neighbours are closed because the car may have been placed facing either way.
    for (int x : {9, 11}) traffic->DrawCell(0, 10, x, 0, 0, 54, 1);
    // 50 steps are more than the 41 waits after which a junction would let the car go.
    EXPECT_EQ(Steps(car, 50), 1);
    EXPECT_EQ(car.state, kRoadVehicleWaitingAtEnd) << "a crossing is no junction: no release";
    // The traffic step still sees the light of the last draw, then clears it.
    traffic->Tick(CRoadTraffic::kPeriod);
    EXPECT_EQ(car.state, kRoadVehicleWaitingAtEnd);
    EXPECT_EQ(traffic->CellAt(0, 11, 10)->light, kCrossingClear);
    traffic->Tick(CRoadTraffic::kPeriod);
    EXPECT_EQ(car.state, kRoadVehicleMoving);
}

// A frame that is not drawn keeps a crossing's light as a drawn one keeps
// it, and leaves the light of any other cell alone.
TEST_F(RoadTrafficFixture, AnUndrawnFrameKeepsTheCrossingLightsADrawnOneKeeps) {
    Road(11, 10, 52, 0); // a level crossing of a track along y
    RoadAlongX(12, 12, 10);
    // A value that none of the cases expects as a new light, so an untouched cell can be told from
    // a written one.
    constexpr std::uint8_t kBefore = 7;
    struct Case {
        const char* what;
        int x;
        int value;
        int light; // afterwards
    };
    const Case cases[] = {
        {"crossing closed", 11, 54, 54},
        {"crossing cleared", 11, 52, 52},
        {"only the value's low byte", 11, 0x134, 0x34},
        {"plain road", 12, 54, kBefore},
        {"no road", 13, 54, kBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadTrafficCell* cell = traffic->CellAt(0, c.x, 10);
        ASSERT_NE(cell, nullptr);
        // The light is put back before each of the two calls, so that each has to produce the
        // result by itself and the second cannot pass on what the first left.
        cell->light = kBefore;
        traffic->SetCrossingLight(0, 10, c.x, c.value);
        EXPECT_EQ(cell->light, c.light);
        cell->light = kBefore;
        traffic->DrawCell(0, 10, c.x, 0, 0, c.value, 1);
        EXPECT_EQ(cell->light, c.light);
    }
}

TEST_F(RoadTrafficFixture, TheRearVehicleWaitsTwoPositionsBehind) {
    RoadAlongX(10, 11, 10);
    Road(12, 10, 52, 0);
    RoadAlongX(13, 13, 10);
    traffic->DrawCell(0, 10, 12, 0, 0, 54, 1);
    CRoadVehicleA* front = Truck(P(11, 10), P(13, 10));
    ASSERT_NE(front, nullptr);
    // Trucks appear at position 2. Two steps take the front one to 4 and make room in the same
    // cell for the second.
    ASSERT_EQ(Steps(*front, 2), 1);
    CRoadVehicleA* rear = Truck(P(11, 10), P(13, 10));
    ASSERT_NE(rear, nullptr);
    ASSERT_EQ(rear->Head().position, 2);
    // The front truck steps first, here and after the crossing clears, so the rear one sees its
    // current place and not that of the step before.
    ASSERT_EQ(Steps(*front, 1), 1);
    ASSERT_EQ(Steps(*rear, 1), 1);
    EXPECT_EQ(front->state, kRoadVehicleWaitingAtEnd);
    EXPECT_EQ(front->Head().position, 4);
    EXPECT_EQ(rear->state, kRoadVehicleWaitingBehind);
    EXPECT_EQ(rear->Head().position, 2);
    // The crossing clears: both go on.
    traffic->DrawCell(0, 10, 12, 0, 0, 52, 1);
    ASSERT_EQ(Steps(*front, 1), 1);
    ASSERT_EQ(Steps(*rear, 1), 1);
    EXPECT_EQ(front->state, kRoadVehicleMoving);
    EXPECT_EQ(rear->state, kRoadVehicleMoving);
}

// --- trucks ---

TEST_F(RoadTrafficFixture, ATruckWithThreeTripsDrivesOutAndBackThreeTimes) {
    RoadAlongX(10, 16, 10);
    CRoadVehicleA* truck = Truck(P(11, 10), P(15, 10), 3);
    ASSERT_NE(truck, nullptr);
    // The route includes both ends: x 11 to 15 is five cells.
    EXPECT_EQ(truck->route.size(), 5u);
    EXPECT_EQ(traffic->GetBlockCount(11, 10), 1);
    std::vector<int> modes = {truck->mode};
    std::vector<int> appearances = {truck->appearance};
    // The limit of 2,000 steps ends the loop for a truck that does not finish. IsFree is asked
    // again after the step because the last step puts the truck back in its pool.
    for (int step = 0; step < 2'000 && !truck->IsFree(); ++step) {
        (void)Steps(*truck, 1);
        if (!truck->IsFree() && truck->mode != modes.back()) {
            modes.push_back(truck->mode);
            appearances.push_back(truck->appearance);
        }
    }
    // One trip runs through four modes: 1 on the way out, 4 at the far end, 2 on the way back and
    // 3 at the start. Three trips repeat that three times. The appearance changes from 1 to 0
    // between modes 4 and 2, so it differs between the way out and the way back.
    EXPECT_EQ(modes, (std::vector<int>{1, 4, 2, 3, 1, 4, 2, 3, 1, 4, 2, 3}));
    EXPECT_EQ(appearances, (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}));
    EXPECT_TRUE(truck->IsFree()) << "it leaves the road at its start";
    EXPECT_TRUE(traffic->Active().empty());
    EXPECT_EQ(traffic->GetBlockCount(11, 10), 0);
    EXPECT_EQ(traffic->CellAt(0, 11, 10)->entryCount, 0);
}

TEST_F(RoadTrafficFixture, ATruckWhoseRouteBreaksRoamsFor480Steps) {
    RoadAlongX(10, 20, 10);
    CRoadVehicleA* truck = Truck(P(11, 10), P(19, 10));
    ASSERT_NE(truck, nullptr);
    // No vehicle stands on (14, 10) yet, so the truck survives the removal and keeps a route with
    // a gap in it. It finds out only when it gets there.
    traffic->RemoveVehiclesAtCell(0, 14, 10);
    for (int step = 0; step < 100 && truck->mode == kTruckForward; ++step) ASSERT_EQ(Steps(*truck, 1), 1);
    EXPECT_EQ(truck->mode, kTruckRoaming);
    EXPECT_EQ(truck->lifetime, kRoadWaitLimit);
    // (13, 10) is the last cell before the gap. The truck turns there, from heading 1 to 3, and
    // begins the cell again at position 2.
    EXPECT_EQ(truck->cell, P(13, 10));
    EXPECT_EQ(truck->heading, 3) << "it turned back in its cell";
    EXPECT_EQ(truck->Head().position, 2);
}

TEST_F(RoadTrafficFixture, AnEntryLingersBehindALeftTurn) {
    // East along y = 10, then a curve to the north at (11, 10).
    RoadAlongX(10, 10, 10);
    // The curve joins side 3 with side 0, so a truck that comes in heading east leaves to the
    // north, which is a left turn.
    Road(11, 10, 1, 1);
    Road(11, 9, 0, kStraightAlongY);
    Road(11, 8, 0, kStraightAlongY);
    CRoadVehicleA* truck = Truck(P(10, 10), P(11, 8));
    ASSERT_NE(truck, nullptr);
    ASSERT_EQ(Steps(*truck, 3), 1);
    ASSERT_EQ(truck->entryCount, 2);
    EXPECT_EQ(truck->cell, P(11, 10));
    EXPECT_EQ(truck->turn, kTurnLeft);
    // The two entries form a ring: ringStart is the head's slot, and 1 - ringStart is the other
    // one. The reference stays valid through the steps because the slots are part of the truck.
    const RoadCellEntry& tail = truck->entries[std::size_t(1 - truck->ringStart)];
    EXPECT_EQ(tail.position, 5);
    ASSERT_EQ(Steps(*truck, 1), 1);
    EXPECT_EQ(truck->entryCount, 2);
    // The length goes from the usual 6 to 7, which keeps the old cell occupied during this step.
    // The next step drops the entry and empties the cell.
    EXPECT_EQ(tail.length, 7) << "one position longer";
    ASSERT_EQ(Steps(*truck, 1), 1);
    EXPECT_EQ(truck->entryCount, 1);
    EXPECT_EQ(traffic->CellAt(0, 10, 10)->entryCount, 0);
}

// --- cars ---

TEST_F(RoadTrafficFixture, ACarsLifetimeGrowsWithTheAmountUpToACap) {
    RoadAlongX(10, 12, 10);
    // The base is 480 times 4 plus the amount in thousands, with a cap on that part: 5,500 gives 4
    // + 5 = 9, while 40,000 gives 35 and not 44. A random share of up to 3,840, which is 8 * 480,
    // comes on top.
    const std::pair<std::uint32_t, int> cases[] = {{0, 4 * 480}, {5'500, 9 * 480}, {40'000, 35 * 480}};
    for (const auto& [amount, base] : cases) {
        CRoadVehicleB* car = traffic->TakeCar();
        ASSERT_NE(car, nullptr);
        // Placing can fail, so the same car gets up to eight tries. The check of its state below
        // catches the case where none succeeded.
        for (int tries = 0; tries < 8 && car->Place(P(11, 10), amount) != 1; ++tries) {}
        ASSERT_EQ(car->state, kRoadVehicleMoving);
        EXPECT_GE(car->lifetime, base) << amount;
        EXPECT_LE(car->lifetime, base + 3'840) << amount;
        // The car has to be in the active list before Remove takes it off the road. Doing so in
        // each round keeps (11, 10) free for the next car.
        traffic->AppendActive(car);
        EXPECT_EQ(car->Remove(), 1);
    }
}

TEST_F(RoadTrafficFixture, EveryFourCellsACarLivesLongerByTheAverageSample) {
    CRoadVehicle* spawned = CarOnAStraightRoad();
    ASSERT_NE(spawned, nullptr);
    CRoadVehicle& car = *spawned;
    const int start = car.lifetime;
    int steps = 0;
    RoadPoint last = car.cell;
    int cells = 0;
    while (cells < 4) {
        ASSERT_EQ(Steps(car, 1), 1);
        ++steps;
        if (!(car.cell == last)) {
            ++cells;
            last = car.cell;
        }
    }
    // Each step costs one, and the fourth cell adds the average of the four samples, 400 / 4 =
    // 100.
    EXPECT_EQ(car.lifetime, start - steps + 100);
}

TEST_F(RoadTrafficFixture, LifetimeCountersFromAFileStopAtTheirEnds) {
    // A saved game from outside may hold any value in a vehicle's counters;
    // the sums a cell's sample adds stop at the type's ends instead of
    // overflowing. Each sample here is 100; a car loses one of its lifetime
    // a step.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::int32_t lifetime, sampleSum, sampleCount; // before the cell
        bool topped;                                   // the lifetime ends at the top
        std::int32_t gained;                           // else the lifetime less the steps, plus this
        std::int32_t wantSum, wantCount;
    };
    // In the first row (209,649,564 + 100) / 4 = 52,412,416, and with the lifetime that makes
    // about 2,186 million, past the top of 2,147,483,647. A sum already at the top stays there
    // while the count goes on to 1. A count of 3 or more closes the group: the sum is divided by
    // four, not by the count, and both restart at 0.
    const Case cases[] = {
        {"lifetime near the top", 2'133'852'145, 209'649'564, 3, true, 0, 0, 0},
        {"sum at the top", 1'000, kMax, 0, false, 0, kMax, 1},
        {"count at the top", 1'000, 300, kMax, false, 100, 0, 0},
        {"an ordinary fourth cell", 1'000, 300, 3, false, 100, 0, 0},
    };
    CRoadVehicle* spawned = CarOnAStraightRoad();
    ASSERT_NE(spawned, nullptr);
    CRoadVehicle& car = *spawned;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.lifetime = c.lifetime;
        car.sampleSum = c.sampleSum;
        car.sampleCount = c.sampleCount;
        const RoadPoint from = car.cell;
        int steps = 0;
        // Runs just until the cell changes, since that is when a sample is added. The rows go on
        // with the same car, so the number of steps can differ and is counted.
        while (car.cell == from && steps < 100) {
            ASSERT_EQ(Steps(car, 1), 1);
            ++steps;
        }
        ASSERT_FALSE(car.cell == from);
        // The topped lifetime is exactly the maximum, so the step's own loss of one must come
        // before the sum and not after it.
        EXPECT_EQ(car.lifetime, c.topped ? kMax : c.lifetime - steps + c.gained);
        EXPECT_EQ(car.sampleSum, c.wantSum);
        EXPECT_EQ(car.sampleCount, c.wantCount);
    }
}

TEST_F(RoadTrafficFixture, AStuckCarOffScreenVanishesAtRandomOnlyAfter480Waits) {
    CRoadVehicle* placed = CarBetween(3, 1'000'000);
    ASSERT_NE(placed, nullptr);
    CRoadVehicle& car = *placed;
    traffic->junctionPhase = {0, 0, 0, 0};
    // Three steps bring the car to the end of its cell, where the red junction holds it.
    ASSERT_EQ(Steps(car, 3), 1);
    // Released after 41 waits and held again at once: the counter keeps
    // rising until the cell is left.
    neighbours.visible = true;
    while (car.waitCounter <= kRoadWaitLimit) ASSERT_EQ(Steps(car, 1), 1);
    // The counter is already past the limit, so visibility is all that keeps the car through these
    // 2,000 steps.
    EXPECT_EQ(Steps(car, 2'000), 1) << "never where the player looks";
    neighbours.visible = false;
    // Steps returns something other than 1 once the car is gone, which ends the loop. The bound of
    // 100,000 keeps a car that stays from running the test forever.
    for (int step = 0; step < 100'000 && Steps(car, 1) == 1; ++step) {}
    EXPECT_TRUE(car.IsFree());
    EXPECT_TRUE(traffic->Active().empty());
}

} // namespace
