// The road traffic manager: its step period, spawning around stations,
// trucks for construction sites, the route search, the mirror of the world
// grid, the hourly junction swap, and saved-game section 18.
#include "RoadTrafficSupport.h"

#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "world/WorldGrid.h"

#include <cstring>

namespace {

// The number of draws of the process-wide generator that `run` makes.
template<class Run>
int CountDraws(Run run) {
    // The first draw after `run` marks how far the generator got: replaying seed 99 from the
    // start, the count of draws before that same value turns up is the number `run` made. A `run`
    // that draws nothing gives 0, since the first replayed value already matches. -1 means no
    // match within 100,000 draws.
    SeedRandom(99);
    run();
    const int next = GameRandom();
    SeedRandom(99);
    for (int k = 0; k < 100'000; ++k)
        if (GameRandom() == next) return k;
    return -1;
}

// --- stepping ---

TEST_F(RoadTrafficFixture, TickRunsWholePeriodsUpToSixtyFourAndDropsTheRest) {
    RoadAlongX(10, 110, 10);
    neighbours.cells = {P(60, 10)};
    traffic->SpawnAroundStation(40'000);
    ASSERT_EQ(traffic->Active().size(), 1u);
    CRoadVehicle& car = *traffic->Active()[0];
    const struct {
        std::int64_t advance;
        int steps;
    } cases[] = {
        {CRoadTraffic::kPeriod - 1, 0},
        {1, 1}, // the remainder of the row above completes a period
        {10 * std::int64_t{CRoadTraffic::kPeriod} + 1'234, 10},
        {100 * std::int64_t{CRoadTraffic::kPeriod}, 64},
    };
    // The rows share one traffic object, so their order matters. The first leaves kPeriod - 1 in
    // the accumulator and the second adds the missing 1, which makes one step. Once a row has
    // stepped, the accumulator is expected at 0: the 1,234 left over after ten periods is dropped,
    // and so are the 36 periods beyond 64.
    for (const auto& c : cases) {
        const int before = car.lifetime;
        traffic->Tick(c.advance);
        EXPECT_EQ(before - car.lifetime, c.steps) << c.advance;
        EXPECT_EQ(traffic->accumulator, c.steps ? 0u : std::uint32_t(c.advance));
    }
    // With this switch on, a single period takes two off the lifetime instead of one.
    traffic->SetHalfSpeed(true);
    const int before = car.lifetime;
    traffic->Tick(CRoadTraffic::kPeriod);
    EXPECT_EQ(before - car.lifetime, 2);
}

// --- spawning ---

TEST_F(RoadTrafficFixture, SpawnAttemptsFollowTheAmountInThousands) {
    // A cell that takes no car: every attempt draws its cell and nothing else.
    neighbours.cells = {P(5, 5)};
    // The number of attempts is the amount divided by 1,000, rounded down and held between 1 and
    // 20: 999 still gives one attempt, 5,999 gives five, and 1,000,000 gives no more than 20,000
    // does.
    for (const auto& [amount, attempts] :
        {std::pair<std::uint32_t, int>{0, 1}, {999, 1}, {5'999, 5}, {20'000, 20}, {1'000'000, 20}})
        EXPECT_EQ(CountDraws([&] { traffic->SpawnAroundStation(amount); }), attempts) << amount;
    neighbours.cells.clear();
    // Without a candidate cell there is nothing to choose from, so not even the smallest number of
    // attempts draws.
    EXPECT_EQ(CountDraws([&] { traffic->SpawnAroundStation(20'000); }), 0);
}

TEST_F(RoadTrafficFixture, ACrowdedBlockGetsNoNewCar) {
    RoadAlongX(10, 12, 10);
    neighbours.cells = {P(11, 10)};
    // The limit lies between 40 and 41: at 41 the block refuses a car, and after one is taken off
    // it accepts one, which brings the count back to 41. Block (0, 0) covers the whole short road,
    // and the amount 0 means a single attempt per call.
    traffic->AddBlockCount(0, 0, 41);
    traffic->SpawnAroundStation(0);
    EXPECT_TRUE(traffic->Active().empty());
    traffic->AddBlockCount(0, 0, -1);
    traffic->SpawnAroundStation(0);
    ASSERT_EQ(traffic->Active().size(), 1u);
    EXPECT_EQ(traffic->GetBlockCount(11, 10), 41);
}

TEST_F(RoadTrafficFixture, BlockCountsNeverGoBelowZeroAndAreMinusOneOffTheMap) {
    // (40, 70), (63, 95) and (32, 64) share the block with x 32 to 63 and y 64 to 95. Taking 3
    // from its count of 0 leaves 0, so the 2 added next is read back as 2 and not as -1.
    EXPECT_EQ(traffic->AddBlockCount(40, 70, -3), 0);
    EXPECT_EQ(traffic->AddBlockCount(63, 95, 2), 2);
    EXPECT_EQ(traffic->GetBlockCount(32, 64), 2) << "one block of 32 x 32";
    // 256 is the first coordinate past the edge. The -1 is a marker for "no such block" and not a
    // count, so a caller has to tell it from 0.
    EXPECT_EQ(traffic->GetBlockCount(256, 0), -1);
    EXPECT_EQ(traffic->AddBlockCount(0, -1, 1), -1);
}

TEST_F(RoadTrafficFixture, NoTrucksJoinAFullRoad) {
    // 1,024 vehicles: every car and truck of the pools, each on its own cell.
    for (int y = 0; y < 8; ++y) RoadAlongX(0, 255, 10 + 2 * y);
    // The eight rows offer 254 cells each, 2,032 in all, which is more than the 1,024 vehicles
    // need. The rows are two apart, so they do not touch, and x stops at 254 so that the goal at x
    // + 1 is still road.
    neighbours.cells.clear();
    for (int y = 0; y < 8; ++y)
        for (int x = 1; x < 255; ++x) neighbours.cells.push_back(P(x, 10 + 2 * y));
    int added = 0;
    for (std::size_t i = 0; i < neighbours.cells.size() && added < CRoadTraffic::kTruckPoolSize; ++i) {
        // Each call asks for one truck, on a cell of its own, with the neighbouring cell as its
        // goal. That keeps a crowded cell from being the reason for a refusal before the pool is
        // empty.
        const RoadPoint p = neighbours.cells[i];
        added += traffic->AddVehicles(p, P(p.x + 1, p.y), 1, 1);
    }
    ASSERT_EQ(added, CRoadTraffic::kTruckPoolSize);
    EXPECT_EQ(traffic->AddVehicles(P(0, 10), P(1, 10), 1, 1), 0) << "the truck pool is used up";
    for (RoadPoint p : neighbours.cells) {
        // A car is taken for each cell, also for those where a truck stands and it is then not
        // placed. Such a car has to remain available to a later call, or the list would not fill
        // up to kMostActive.
        CRoadVehicleB* car = traffic->TakeCar();
        if (car && traffic->CellAt(p)->entryCount == 0 && car->Place(p, 0) == 1) traffic->AppendActive(car);
    }
    ASSERT_EQ(traffic->Active().size(), std::size_t(CRoadTraffic::kMostActive));
    // Both the truck pool and the active list are exhausted now, and the request has to return 0
    // without adding anything.
    EXPECT_EQ(traffic->AddVehicles(P(0, 10), P(1, 10), 1, 1), 0);
}

// --- routes ---

TEST_F(RoadTrafficFixture, RoutesAreFoundWithinTheirLimitOnOneLevelOnly) {
    RoadAlongX(0, 140, 20);
    RoadAlongX(0, 10, 20, 3);
    std::vector<RoadPoint> route;
    // The limit counts cells with both ends included: x 0 to 127 is 128 cells and just fits. The
    // goal at x = 129 would need 130.
    EXPECT_EQ(traffic->FindRoute(P(0, 20), P(127, 20), route, 128), 1);
    EXPECT_EQ(route.size(), 128u);
    EXPECT_EQ(route.front(), P(0, 20));
    EXPECT_EQ(route.back(), P(127, 20));
    // `route` still holds the 128 points of the search before, so this also shows that a failed
    // search empties the caller's vector.
    EXPECT_EQ(traffic->FindRoute(P(0, 20), P(129, 20), route, 128), 0);
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(traffic->FindRoute(P(0, 20), P(129, 20), route, -1), 1) << "no limit";
    EXPECT_EQ(traffic->FindRoute(P(0, 20), P(5, 20, 3), route, 128), 0) << "another level";
    EXPECT_EQ(traffic->FindRoute(P(5, 20), P(5, 20), route, 128), 0) << "the start is never labelled again";
    EXPECT_EQ(traffic->FindRoute(P(5, 20), P(5, 21), route, 128), 0) << "no road at the goal";
    // The pair with equal ends has no route, so the request for three trips between them adds no
    // truck.
    EXPECT_EQ(traffic->AddVehicles(P(5, 20), P(5, 20), 1, 3), 0);
}

TEST_F(RoadTrafficFixture, TheRouteBackPrefersTheStepNearestTheGoalThenTheLowerSide) {
    // Nine four-way pieces give several routes of equal length, so only the tie rules decide.
    // Traced back from (12, 12), (12, 11) wins over (11, 12) by its lower side, 0 against 3. Next
    // (11, 11) wins over (12, 10) by distance, and then (11, 10) over (10, 11) by side again.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) Road(10 + x, 10 + y, 3, 0);
    std::vector<RoadPoint> route;
    ASSERT_EQ(traffic->FindRoute(P(10, 10), P(12, 12), route, 128), 1);
    EXPECT_EQ(route, (std::vector<RoadPoint>{P(10, 10), P(11, 10), P(11, 11), P(12, 11), P(12, 12)}));
}

// --- the mirror ---

TEST_F(RoadTrafficFixture, RemovingACellTakesOffEveryVehicleWithAnEntryOnIt) {
    RoadAlongX(10, 20, 10);
    CRoadVehicleA* truck = Truck(P(11, 10), P(19, 10));
    ASSERT_NE(truck, nullptr);
    while (truck->entryCount < 2) ASSERT_EQ(Steps(*truck, 1), 1);
    // The head has moved on to (12, 10) while the tail still covers (11, 10), so the truck is
    // linked into two cells at once.
    ASSERT_EQ(truck->cell, P(12, 10));
    traffic->RemoveVehiclesAtCell(0, 11, 10); // the tail's cell
    EXPECT_TRUE(truck->IsFree());
    EXPECT_TRUE(traffic->Active().empty());
    // Removal through the tail's cell has to unlink the head's entry as well. An entry left there
    // would point into a truck that is back in the pool.
    EXPECT_EQ(traffic->CellAt(0, 12, 10)->entryCount, 0);
    EXPECT_EQ(traffic->CellAt(0, 12, 10)->head, nullptr);
    EXPECT_EQ(traffic->GetBlockCount(12, 10), 0);
    // Mind the argument order: IsRoadCell, CanExit and DrawCell take the level, then y, then x,
    // while CellAt and RemoveVehiclesAtCell take x before y. The emptied cell (11, 10) is no
    // longer road, and its neighbour (12, 10) still is.
    EXPECT_EQ(traffic->IsRoadCell(0, 10, 11), 0);
    EXPECT_EQ(traffic->IsRoadCell(0, 10, 12), 1);
}

TEST_F(RoadTrafficFixture, TheMirrorFollowsTheWorldGridsRoadsAndCrossings) {
    auto grid = std::make_unique<CWorldGrid>();
    *grid->CellAt(2, 30, 40) = CellRecord{CategoryRoad, 2, 3};
    *grid->CellAt(0, 31, 40) = CellRecord{CategoryTrack, kLevelCrossingHalfway, 1};
    *grid->CellAt(0, 32, 40) = CellRecord{CategoryTrack, 10, 1};
    // The table holds a plain pointer to a grid that this test owns, so it is cleared again as
    // soon as the rebuild is done.
    SingletonTable.worldGrid = grid.get();
    // This road is put into the mirror alone and is missing from the world grid, so the rebuild
    // has to wipe it.
    Road(50, 50, 0, 0);
    traffic->RebuildGrid();
    SingletonTable.worldGrid = nullptr;
    const RoadTrafficCell* road = traffic->CellAt(2, 30, 40);
    EXPECT_EQ(road->category, kRoadTrafficCategory);
    EXPECT_EQ(road->shape, kRoadJunction);
    EXPECT_EQ(road->direction, 3);
    EXPECT_EQ(road->crossing, 0);
    const RoadTrafficCell* crossing = traffic->CellAt(0, 31, 40);
    EXPECT_EQ(crossing->shape, kRoadStraight);
    // The grid's record describes the track, with direction 1, whereas the mirror describes the
    // road across it, which gets direction 2 and the shape of a plain straight.
    EXPECT_EQ(crossing->direction, 2);
    EXPECT_EQ(crossing->crossing, 1);
    EXPECT_EQ(crossing->light, kCrossingClear);
    // The list holds pointers to the mirror's own cells, so it has to be refilled together with
    // them at each rebuild.
    EXPECT_EQ(traffic->crossings, (std::vector<RoadTrafficCell*>{traffic->CellAt(0, 31, 40)}));
    EXPECT_EQ(traffic->IsRoadCell(0, 40, 32), 0) << "plain track";
    EXPECT_EQ(traffic->IsRoadCell(0, 50, 50), 0) << "the old mirror is gone";
    // This three-way piece has direction 3 and no exit on side 3, while side 0 is open. A cell off
    // the map, here y = -1, has no exit at all.
    EXPECT_EQ(traffic->CanExit(2, 40, 30, 3), 0);
    EXPECT_EQ(traffic->CanExit(2, 40, 30, 0), 1);
    EXPECT_EQ(traffic->CanExit(0, -1, 30, 0), 0);
}

TEST_F(RoadTrafficFixture, EachRebuildTakesTheWorldGridsCellsAsTheyAreThen) {
    auto grid = std::make_unique<CWorldGrid>();
    *grid->CellAt(0, 30, 40) = CellRecord{CategoryRoad, 0, 1};
    SingletonTable.worldGrid = grid.get();
    traffic->RebuildGrid();
    // The same grid again, unchanged, then with one road moved, then a
    // fresh grid with the first one's roads: each rebuild shows its cells.
    traffic->RebuildGrid();
    EXPECT_EQ(traffic->IsRoadCell(0, 40, 30), 1);
    *grid->CellAt(0, 30, 40) = CellRecord{};
    *grid->CellAt(3, 31, 40) = CellRecord{CategoryRoad, 0, 1};
    traffic->RebuildGrid();
    // Moving a road means two changes for the mirror: the old cell on level 0 must be emptied and
    // the new one on level 3 filled.
    EXPECT_EQ(traffic->IsRoadCell(0, 40, 30), 0);
    EXPECT_EQ(traffic->IsRoadCell(3, 40, 31), 1);
    // The first grid is freed before the second is made, so the second may get the same address. A
    // rebuild that skipped its work because the pointer had not changed would miss the new
    // contents.
    grid.reset();
    auto other = std::make_unique<CWorldGrid>();
    *other->CellAt(0, 30, 40) = CellRecord{CategoryRoad, 0, 1};
    SingletonTable.worldGrid = other.get();
    traffic->RebuildGrid();
    SingletonTable.worldGrid = nullptr;
    EXPECT_EQ(traffic->IsRoadCell(0, 40, 30), 1);
    EXPECT_EQ(traffic->IsRoadCell(3, 40, 31), 0);
}

TEST_F(RoadTrafficFixture, ARebuildFromAnEmptyGridLeavesNoCellBehind) {
    // Roads reported one by one, a crossing, and vehicles standing on them.
    RoadAlongX(10, 20, 10);
    // The crossing gives the list of crossings something to lose as well.
    Road(21, 10, kLevelCrossingRaised, 0);
    RoadAlongX(10, 20, 12, 3);
    neighbours.cells = {P(12, 10), P(15, 12, 3)};
    traffic->SpawnAroundStation(3'000);
    ASSERT_FALSE(traffic->Active().empty());
    auto empty = std::make_unique<CWorldGrid>();
    SingletonTable.worldGrid = empty.get();
    traffic->RebuildGrid();
    // The second pass runs on a mirror that is already empty and must leave it that way.
    traffic->RebuildGrid();
    SingletonTable.worldGrid = nullptr;
    EXPECT_TRUE(traffic->Active().empty());
    EXPECT_TRUE(traffic->crossings.empty());
    int filled = 0;
    for (int level = 0; level < CRoadTraffic::kLevels; ++level)
        for (int y = 0; y < CRoadTraffic::kSide; ++y)
            for (int x = 0; x < CRoadTraffic::kSide; ++x) {
                const RoadTrafficCell* c = traffic->CellAt(level, x, y);
                // An emptied cell is reset in full, including the links to vehicle entries, the
                // crossing flag and its own coordinates. Any single leftover counts the cell as
                // filled.
                filled += c->category != 0 || c->head || c->tail || c->entryCount || c->crossing || c->x || c->y;
            }
    EXPECT_EQ(filled, 0);
}

TEST_F(RoadTrafficFixture, AReleasedTrafficHearsTheGridWithoutHarm) {
    RoadAlongX(10, 12, 10);
    // After Release each of the following calls still has to return: the notifications, the
    // rebuild and the tick do nothing harmful to the test, and the queries answer 0, even for (11,
    // 10), which was road a moment ago.
    traffic->Release();
    traffic->OnRoadCellChanged(11, 10, 0, 0, kStraightAlongX);
    traffic->RemoveVehiclesAtCell(0, 11, 10);
    traffic->RebuildGrid();
    traffic->Tick(CRoadTraffic::kPeriod);
    std::vector<RoadPoint> route;
    EXPECT_EQ(traffic->FindRoute(P(10, 10), P(12, 10), route, 128), 0);
    EXPECT_EQ(traffic->AddVehicles(P(10, 10), P(12, 10), 1, 3), 0);
    EXPECT_EQ(traffic->IsRoadCell(0, 10, 11), 0);
}

TEST_F(RoadTrafficFixture, TheHourlyStepSwapsTheJunctionPhase) {
    // OnHourTick takes no argument and finds the traffic through the table, so the fixture's
    // object has to be entered there first.
    SingletonTable.roadTraffic = traffic.get();
    GameCalendar = GameCalendarRecord{};
    GameCalendar.hour = 9;
    OnHourTick();
    // The phase starts as {1, 0, 1, 0}. Each hour flips all four flags, so two hours bring back
    // the start.
    EXPECT_EQ(traffic->junctionPhase, (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
    OnHourTick();
    EXPECT_EQ(traffic->junctionPhase, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
    // The table and the calendar are shared by the whole process. Left as they are, they would
    // hand later tests a pointer to a destroyed traffic and a changed hour.
    SingletonTable.roadTraffic = nullptr;
    GameCalendar = GameCalendarRecord{};
}

// --- section 18 ---

class RoadSectionTest : public RoadTrafficFixture {
protected:
    // Two traffics share one world grid and one set of neighbours: `traffic` produces the section
    // and `other` loads it. Only `traffic` is rebuilt here, because loading makes `other` build
    // its own mirror.
    void SetUp() override {
        RoadTrafficFixture::SetUp();
        for (int x = 10; x <= 30; ++x) *grid->CellAt(0, x, 10) = CellRecord{CategoryRoad, 0, kStraightAlongX};
        *grid->CellAt(0, 31, 10) = CellRecord{CategoryTrack, kLevelCrossingRaised, 0};
        SingletonTable.worldGrid = grid.get();
        traffic->RebuildGrid();
        other->SetNeighbours(&neighbours);
    }
    void TearDown() override { SingletonTable.worldGrid = nullptr; }

    // A car, then a truck on its way with its tail on the previous cell.
    std::vector<std::uint8_t> Section() {
        // The order of the vehicles is part of the contract with the tests below: the car comes
        // first and the truck second, and the fixed byte offsets rely on it. There is one
        // candidate cell, so the three attempts leave just one car.
        neighbours.cells = {P(12, 10)};
        traffic->SpawnAroundStation(3'000);
        CRoadVehicleA* truck = Truck(P(20, 10), P(28, 10), 2);
        EXPECT_NE(truck, nullptr);
        while (truck && truck->entryCount < 2) EXPECT_EQ(Steps(*truck, 1), 1);
        // One swap makes the phase {0, 1, 0, 1}, which differs from the starting phase, so a load
        // that ignored the saved flags would show.
        traffic->SwapJunctionPhase();
        return Save(*traffic);
    }
    static std::vector<std::uint8_t> Save(const CRoadTraffic& t) {
        // The buffer has exactly the size that GetSaveSize announces, so the check on `written`
        // ties the announced size to what Save really produces.
        std::vector<std::uint8_t> bytes(std::size_t(t.GetSaveSize()));
        std::uint64_t written = 0;
        EXPECT_EQ(t.Save(bytes, written), 1);
        EXPECT_EQ(written, bytes.size());
        return bytes;
    }

    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CRoadTraffic> other = std::make_unique<CRoadTraffic>();
};

// Offsets of the two records in the bytes from Section(). The header takes 16 bytes and the car's
// record 160, so the truck's record starts at 176.
constexpr std::size_t kCar = 16;
constexpr std::size_t kTruck = 16 + 160;

TEST_F(RoadSectionTest, TrafficRoundTripsThroughItsSection) {
    const std::vector<std::uint8_t> bytes = Section();
    // The truck's record is followed by its route: x 20 to 28 is nine points of 6 bytes each, 54
    // in all. The section is therefore 16 + 160 + 214 = 390 bytes long.
    ASSERT_EQ(bytes.size(), 16u + 160 + 160 + 6 * 9);
    os::ByteReader header(bytes);
    // The header is three 32-bit words, namely version, total size and number of vehicles,
    // followed by the four junction flags as single bytes from offset 12.
    EXPECT_EQ(header.u32(), 2u);
    EXPECT_EQ(header.u32(), bytes.size());
    EXPECT_EQ(header.u32(), 2u);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13], 1);

    ASSERT_EQ(other->Load(bytes), 1);
    EXPECT_EQ(Save(*other), bytes);
    EXPECT_EQ(other->junctionPhase, traffic->junctionPhase);
    EXPECT_EQ(other->blockCounts, traffic->blockCounts);
    EXPECT_EQ(other->crossings.size(), 1u) << "the mirror is rebuilt from the grid";
    // Both go on alike.
    SeedRandom(5);
    // The generator is shared by the process, so it is seeded again before each run; otherwise the
    // second traffic would draw other numbers. Equal sections after 20 steps show that the load
    // restored what the movement depends on.
    traffic->Tick(20 * std::int64_t{CRoadTraffic::kPeriod});
    SeedRandom(5);
    other->Tick(20 * std::int64_t{CRoadTraffic::kPeriod});
    EXPECT_EQ(Save(*other), Save(*traffic));
}

TEST_F(RoadSectionTest, EmptyAndOtherVersionsLoadAsNoVehicles) {
    const std::vector<std::uint8_t> bytes = Section();
    ASSERT_EQ(other->Load(bytes), 1);
    // `other` holds two vehicles at this point, so an empty section has to clear them and their
    // block counts while the roads stay.
    ASSERT_EQ(other->Load({}), 1);
    EXPECT_TRUE(other->Active().empty());
    EXPECT_EQ(other->GetBlockCount(20, 10), 0);
    EXPECT_EQ(other->IsRoadCell(0, 10, 20), 1);
    std::vector<std::uint8_t> version1 = bytes;
    // The version word is stored low byte first, so this turns 2 into 1. The rest remains a
    // well-formed section with two vehicles, and the load succeeds without taking them over.
    version1[0] = 1;
    ASSERT_EQ(other->Load(bytes), 1);
    ASSERT_EQ(other->Load(version1), 1);
    EXPECT_TRUE(other->Active().empty());
}

TEST_F(RoadSectionTest, TheFreshSectionHasNoVehiclesAndTheStartingPhase) {
    std::vector<std::uint8_t> fresh(16);
    ASSERT_EQ(CRoadTraffic::WriteFreshSection(fresh), 1);
    // Read as words: version 2, size 16, no vehicles, then the flags 1, 0, 1, 0. An untouched
    // traffic has to save the very same bytes.
    EXPECT_EQ(fresh, (std::vector<std::uint8_t>{2, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Save(*other), fresh);
}

// One edit to a well-formed section: the low `bytes` bytes of `value` replace those at `offset`,
// and the result must be refused.
struct Refusal {
    const char* what;
    std::size_t offset;
    int bytes; // 1, 2 or 4
    std::int64_t value;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

// Offsets count from a record's start. The two entries begin at 28 and take 32 bytes each, so
// kTruck + 28 + 32 + 14 lies in the truck's second slot. The route begins at 160 with 6 bytes a
// point, so + 6 is its second point. Many rows hold the first value outside a range, such as
// heading 4 after 0 to 3; "route count against the size" claims 8 points where the record has room
// for 9.
const Refusal kRefusals[] = {
    {"size word", 4, 4, 17},
    {"more records than there are", 8, 4, 3},
    {"a record larger than the rest", kCar, 4, 100'000},
    {"a record smaller than its layout", kCar, 4, 159},
    {"kind 2", kCar + 4, 4, 2},
    {"state 0", kCar + 12, 4, 0},
    {"state 4", kCar + 12, 4, 4},
    {"three entries", kCar + 92, 4, 3},
    {"ring start 2", kCar + 96, 4, 2},
    {"heading 4", kCar + 28 + 2, 1, 4},
    {"exit side 4", kCar + 28 + 3, 1, 4},
    {"turn 3", kCar + 28 + 4, 4, 3},
    {"turn -1", kCar + 28 + 4, 4, -1},
    {"length 5", kCar + 28 + 1, 1, 5},
    {"length 9", kCar + 28 + 1, 1, 9},
    {"position past the length", kCar + 28, 1, 7},
    {"entry off the map", kCar + 28 + 12, 2, 256},
    {"entry below the levels", kCar + 28 + 16, 2, -1},
    {"truck's head entry off the map", kTruck + 28 + 32 + 14, 2, 256},
    {"truck mode 5", kTruck + 140, 4, 5},
    {"route count against the size", kTruck + 144, 4, 8},
    {"route index past the route", kTruck + 148, 4, 9},
    {"route index below", kTruck + 148, 4, -1},
    {"route point off the map", kTruck + 160 + 6, 2, -3},
    {"entry appearance 4", kCar + 28 + 8, 4, 4},
    {"appearance -1", kCar + 8, 4, -1},
    {"appearance 4", kCar + 8, 4, 4},
    {"vehicle turn 3", kCar + 16, 4, 3},
    {"vehicle turn 5", kCar + 16, 4, 5},
    {"vehicle turn -1", kCar + 16, 4, -1},
    {"vehicle heading 4", kCar + 20, 4, 4},
    {"vehicle heading -1", kCar + 20, 4, -1},
    {"vehicle heading at the top of its type", kCar + 20, 4, 2'147'483'647},
    {"vehicle exit side 4", kCar + 24, 4, 4},
    {"vehicle exit side -1", kCar + 24, 4, -1},
    {"vehicle off the map", kCar + 100, 2, 256},
    {"vehicle below the levels", kCar + 104, 2, -1},
    {"truck's cell off the map", kTruck + 102, 2, -1},
    {"choice 3", kCar + 112, 4, 3},
    {"choice -1", kCar + 112, 4, -1},
    {"wished turn 3", kCar + 128, 4, 3},
    {"wished turn -1", kCar + 128, 4, -1},
    {"next exit side 4", kCar + 132, 4, 4},
    {"next exit side -2", kCar + 132, 4, -2},
    {"next choice 3", kCar + 136, 4, 3},
    {"next choice -2", kCar + 136, 4, -2},
    {"truck's heading", kTruck + 20, 4, -2'147'483'648},
    {"truck's next choice", kTruck + 136, 4, 7},
    {"park counter 3", kTruck + 152, 4, 3},
    {"park counter -1", kTruck + 152, 4, -1},
    {"trips below none", kTruck + 156, 4, -2'147'483'648},
    {"wait counter -1", kCar + 116, 4, -1},
    {"truck's wait counter at the bottom of its type", kTruck + 116, 4, -2'147'483'648},
    {"four samples held", kCar + 124, 4, 4},
    {"sample count -1", kCar + 124, 4, -1},
};

class RoadSectionRefusalTest : public RoadSectionTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RoadSectionRefusalTest, AMalformedSectionIsRefusedAndTheTrafficKept) {
    const Refusal& r = GetParam();
    std::vector<std::uint8_t> bytes = Section();
    // `other` first gets the good section, so that a refused load has vehicles to lose. Starting
    // empty, it could not show that the old state is kept.
    ASSERT_EQ(other->Load(bytes), 1);
    const std::vector<std::uint8_t> kept = Save(*other);
    ASSERT_EQ(traffic->Active()[1]->ringStart, 1) << "the fixture's truck has its head in slot 1";
    // Going through 64 bits lets one copy serve all widths: the lowest bytes come first, so -1
    // with a width of 2 writes FF FF.
    std::uint64_t v = static_cast<std::uint64_t>(r.value);
    std::memcpy(&bytes[r.offset], &v, std::size_t(r.bytes));
    // The check alone and the load have to agree. Load must also reach its verdict before it
    // changes anything, since the state is compared with `kept` afterwards.
    EXPECT_EQ(CRoadTraffic::CheckSection(bytes), 0) << r.what;
    EXPECT_EQ(other->Load(bytes), 0) << r.what;
    EXPECT_EQ(Save(*other), kept);
}

INSTANTIATE_TEST_SUITE_P(Section18, RoadSectionRefusalTest, ::testing::ValuesIn(kRefusals));

// The ends of each vehicle field's range load: no wish for a turn, nothing
// chosen yet for the next cell, the last choice of a crossing.
TEST_F(RoadSectionTest, TheEndsOfTheVehicleFieldsRangesAreTaken) {
    const struct {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } kTaken[] = {
        {"turn without a wish", kCar + 16, kNoTurnWish},
        {"heading 3", kCar + 20, 3},
        {"exit side 0", kCar + 24, 0},
        {"choice 2", kCar + 112, 2},
        {"wished turn without a wish", kCar + 128, kNoTurnWish},
        {"wished turn 2", kCar + 128, kTurnRight},
        {"next exit side not chosen", kCar + 132, -1},
        {"next exit side 3", kCar + 132, 3},
        {"next choice not chosen", kCar + 136, -1},
        {"next choice 2", kCar + 136, 2},
        {"appearance 0", kCar + 8, 0},
        {"park counter 2", kTruck + 152, 2},
        {"no trips left", kTruck + 156, 0},
        {"wait counter at the top of its type", kCar + 116, 2'147'483'647},
        {"three samples held", kCar + 124, 3},
        {"lifetime below 0", kCar + 108, -400},
    };
    const std::vector<std::uint8_t> bytes = Section();
    // Each row edits a new copy, so the changes do not add up. The rows are the counterpart of the
    // refusals: heading 3 loads where 4 does not, and the value for "no wish" loads although 3 and
    // 5 on either side of it are refused.
    for (const auto& t : kTaken) {
        std::vector<std::uint8_t> edited = bytes;
        std::memcpy(&edited[t.offset], &t.value, 4);
        EXPECT_EQ(CRoadTraffic::CheckSection(edited), 1) << t.what;
        EXPECT_EQ(other->Load(edited), 1) << t.what;
    }
}

// A vehicle kept waiting on screen counts on to the top of its counter and
// stays there.
TEST_F(RoadSectionTest, AWaitCounterAtTheTopOfItsTypeStaysThere) {
    std::vector<std::uint8_t> bytes = Section();
    const std::int32_t waitingBehind = kRoadVehicleWaitingBehind;
    const std::int32_t top = 2'147'483'647;
    // Offset 12 of a record is the state and 116 the wait counter, so the truck loads as already
    // waiting with its counter full.
    std::memcpy(&bytes[kTruck + 12], &waitingBehind, 4);
    std::memcpy(&bytes[kTruck + 116], &top, 4);
    ASSERT_EQ(other->Load(bytes), 1);
    // A stuck car may vanish off screen once it has waited long enough. Being visible, the truck
    // has to stay on the road and go through the counting step.
    neighbours.visible = true;
    CRoadVehicle* truck = other->Active()[1];
    ASSERT_EQ(truck->kind, kRoadVehicleTruck);
    ASSERT_EQ(Steps(*truck, 1), 1);
    EXPECT_EQ(truck->waitCounter, top);
}

TEST_F(RoadSectionTest, ShortSectionsAndTrailingBytesAreRefused) {
    std::vector<std::uint8_t> bytes = Section();
    // 15 bytes is one short of the header.
    const std::vector<std::uint8_t> shortHeader(bytes.begin(), bytes.begin() + 15);
    EXPECT_EQ(CRoadTraffic::CheckSection(shortHeader), 0);
    bytes.resize(bytes.size() + 4);
    // The size word is corrected to the new length, so the four bytes after the last record are
    // the only reason left to refuse.
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(&bytes[4], &size, 4);
    EXPECT_EQ(CRoadTraffic::CheckSection(bytes), 0);
    // A truck roaming without a route is a truck the game can run.
    std::vector<std::uint8_t> roaming(bytes.begin(), bytes.begin() + kTruck + 160);
    // The cut leaves the header, the car and the truck's fixed 160 bytes, 336 in all, without the
    // route. The section's size and the record's size both have to follow, or the check would stop
    // at them.
    const std::uint32_t roamingSize = static_cast<std::uint32_t>(roaming.size());
    std::memcpy(&roaming[4], &roamingSize, 4);
    const std::uint32_t recordSize = 160;
    std::memcpy(&roaming[kTruck], &recordSize, 4);
    // Zeroes the last five words of the fixed part: mode, route count, route index, park counter
    // and trips.
    std::memset(&roaming[kTruck + 140], 0, 20);
    EXPECT_EQ(CRoadTraffic::CheckSection(roaming), 1);
}

TEST_F(RoadSectionTest, NoMoreCarsThanThePoolHolds) {
    const std::vector<std::uint8_t> bytes = Section();
    for (const std::uint32_t cars : {768u, 769u}) {
        std::vector<std::uint8_t> many(16);
        std::copy_n(bytes.begin(), 16, many.begin());
        // The same car is repeated, all copies on one cell. Size and count are set to match, for
        // 768 cars 16 + 768 * 160 = 122,896 bytes, so the pool's limit alone separates the two
        // cases.
        for (std::uint32_t i = 0; i < cars; ++i) many.insert(many.end(), bytes.begin() + kCar, bytes.begin() + kTruck);
        const std::uint32_t size = static_cast<std::uint32_t>(many.size());
        std::memcpy(&many[4], &size, 4);
        std::memcpy(&many[8], &cars, 4);
        EXPECT_EQ(CRoadTraffic::CheckSection(many), cars <= 768 ? 1 : 0) << cars;
    }
}

TEST_F(RoadSectionTest, SavingIntoTooSmallARoomFails) {
    (void)Section();
    // One byte too few is enough to fail, and even then `written` may not claim more than the room
    // holds.
    std::vector<std::uint8_t> room(std::size_t(traffic->GetSaveSize()) - 1);
    std::uint64_t written = 0;
    EXPECT_EQ(traffic->Save(room, written), 0);
    EXPECT_LE(written, room.size());
}

} // namespace
