// The fleet's tick: sub-steps and budgets, the stop check, the crossing
// sounds, and a long run of several trains that keeps the cell marks true.
#include <gtest/gtest.h>

#include "TrainFixture.h"
#include "core/Random.h"
#include "sim/Calendar.h"
#include "sim/CompanyAccounts.h"
#include "sim/Notices.h"
#include "sim/PeriodicProcessing.h"

#include <map>
#include <set>
#include <tuple>

namespace {

using kvtest::TrainMap;

class TrainTick : public TrainMap {
protected:
    // A one-car train of grade 1 running at full speed on a long line.
    void RunningTrain(int slot, int y) {
        LayAlongX(y, 10, 240);
        ASSERT_EQ(Place(slot, kFast, 1, 20, y), 0);
        fleet_->runState[std::size_t(slot)] = kRunRunning;
    }
};

TEST_F(TrainTick, AFrameIsSpentInSubStepsAndTheRestCarriesOver) {
    RunningTrain(0, 50);
    // 10,000 + 10,000 + 5,000 ms at 1,875 ms a step: 13 steps, 625 ms left.
    Frame(25'000);
    EXPECT_EQ(fleet_->runs[0].steps, 13);
    EXPECT_EQ(fleet_->timeBudget[0], 625);
    EXPECT_EQ(fleet_->frameBudget[0], 25'000);
    EXPECT_EQ(fleet_->subStepStart, 20'000) << "the last sub-step began 5,000 ms before the frame's end";
    // 625 + 1,250 ms pay for one more step.
    Frame(1'250);
    EXPECT_EQ(fleet_->runs[0].steps, 14);
    EXPECT_EQ(fleet_->timeBudget[0], 0);
    EXPECT_EQ(trains_.linkSteps, 2) << "the map-edge links step once per tick";
}

TEST_F(TrainTick, APausedFrameMovesNothing) {
    RunningTrain(0, 50);
    const TrainCarRecord before = fleet_->cars[0][0];
    Frame(0);
    EXPECT_EQ(fleet_->runs[0].steps, 0);
    EXPECT_EQ(fleet_->cars[0][0].frontX, before.frontX);
    EXPECT_EQ(fleet_->tickFlag, 0) << "the clock may run again";
}

TEST_F(TrainTick, AStandingTrainDropsItsBudget) {
    RunningTrain(0, 50);
    Frame(25'000);
    ASSERT_EQ(fleet_->timeBudget[0], 625);
    fleet_->runState[0] = kRunStopped;
    // Nothing stands in the way: the stopped train starts again in the tick,
    // but the 625 ms it had left are gone.
    Frame(0);
    EXPECT_EQ(fleet_->timeBudget[0], 0);
    EXPECT_EQ(fleet_->subStepTime[0], 0);
    EXPECT_EQ(fleet_->runState[0], kRunAccelerating);
}

TEST_F(TrainTick, ATrainCloseBehindAnotherHalts) {
    LayAlongX(50, 10, 240);
    ASSERT_EQ(Place(0, kFast, 1, 40, 50), 0); // standing in front
    fleet_->runState[0] = kRunStopped;
    ASSERT_EQ(Place(1, kFast, 1, 37, 50), 0);
    fleet_->runState[1] = kRunRunning;
    std::uint8_t seen = 0;
    for (int i = 0; i < 200 && fleet_->runState[1] != kRunStopped; ++i) {
        fleet_->runState[0] = kRunStopped;
        Frame(1'875);
        seen |= fleet_->runState[1] == kRunEmergencyHalt ? 1 : 0;
    }
    EXPECT_EQ(seen, 1) << "the follower made an emergency halt";
    EXPECT_EQ(fleet_->runState[1], kRunStopped);
    EXPECT_LT(fleet_->cars[1][0].cellX, 40) << "and never ran into the other train";
    Frame(1'875);
    EXPECT_EQ(fleet_->runState[1], kRunStopped) << "it does not start while the way is taken";
}

TEST_F(TrainTick, CrossingsSoundWhileATrainIsOnThem) {
    LayAlongX(50, 10, 240);
    LayPiece(30, 50, 0, 52);
    ASSERT_EQ(Place(0, kFast, 1, 25, 50), 0);
    fleet_->runState[0] = kRunRunning;
    for (int i = 0; i < 40 * 32 && trains_.crossings.size() < 2; ++i) Frame(1'875);
    ASSERT_EQ(trains_.crossings.size(), 2u);
    EXPECT_EQ(trains_.crossings[0], "+30,50,0");
    EXPECT_EQ(trains_.crossings[1], "-30,50,0");
    EXPECT_TRUE(fleet_->trainCellSet.empty());
}

// Within a tick a look-ahead from the piece end an earlier one walked from
// replays the kept walk; whatever other trains' marks came into or left the
// cells ahead since, it answers as a fresh walk does.
TEST_F(TrainTick, AKeptLookAheadAnswersAsAFreshWalk) {
    LayAlongX(50, 10, 240);
    LayPiece(23, 50, 0, 52); // a level crossing in the third piece ahead
    ASSERT_EQ(Place(0, kFast, 1, 20, 50), 0);
    // The cell ahead marked by another train (slot 2): none, each piece the
    // look-ahead walks, and cells past it.
    const int marked[] = {0, 21, 22, 23, 24, 25, 30};
    const auto mark = [&](int x) {
        for (int cx = 21; cx <= 30; ++cx) grid_->CellAt(0, cx, 50)->marks = cx == x ? 3 : 0;
    };
    for (const int primed : marked) {
        for (const int now : marked) {
            SCOPED_TRACE(testing::Message() << "walked with a mark at " << primed << ", asked with one at " << now);
            fleet_->lookPaths[0].valid = false;
            fleet_->tickFlag = 1;
            mark(primed);
            LookAheadReport first;
            (void)fleet_->LookAhead(0, 0, 4, first, nullptr);
            mark(now);
            LookAheadReport kept;
            std::set<TrainCell> keptCells;
            const int keptResult = fleet_->LookAhead(0, 0, 4, kept, &keptCells);
            fleet_->tickFlag = 0;
            LookAheadReport fresh;
            std::set<TrainCell> freshCells;
            const int freshResult = fleet_->LookAhead(0, 0, 4, fresh, &freshCells);
            EXPECT_EQ(keptResult, freshResult);
            EXPECT_EQ(std::tie(kept.kind, kept.pieces, kept.distance, kept.train),
                std::tie(fresh.kind, fresh.pieces, fresh.distance, fresh.train));
            EXPECT_EQ(keptCells, freshCells);
        }
    }
    // The walk itself: the mark in the second piece stops it there.
    mark(22);
    LookAheadReport report;
    (void)fleet_->LookAhead(0, 0, 4, report, nullptr);
    EXPECT_EQ(report.kind, kLookTrain);
    EXPECT_EQ(report.pieces, 2);
    EXPECT_EQ(report.train, 3);
}

// The stop check asks a kept walk only whether a train is on the first
// piece: where the walk was kept whole the answer is a fresh walk's; a walk
// that stopped at a train (more pieces to walk) or that holds a crossing to
// close gives no answer.
TEST_F(TrainTick, AKeptWalkTellsATrainOnTheFirstPieceAsAFreshWalk) {
    LayAlongX(50, 10, 240);
    ASSERT_EQ(Place(0, kFast, 1, 20, 50), 0);
    const auto mark = [&](int x) {
        for (int cx = 21; cx <= 30; ++cx) grid_->CellAt(0, cx, 50)->marks = cx == x ? 3 : 0;
    };
    struct Case {
        int primed;    // the mark when the walk was kept
        bool crossing; // a level crossing in the third piece ahead
        bool answers;
    };
    const Case cases[] = {
        {0, false, true}, {30, false, true}, {21, false, false}, {22, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        LayPiece(23, 50, 0, c.crossing ? 52 : 32);
        for (const int now : {0, 21, 22, 25}) {
            SCOPED_TRACE(testing::Message() << "walked with a mark at " << c.primed
                                            << (c.crossing ? " and a crossing" : "") << ", asked with one at " << now);
            fleet_->lookPaths[0].valid = false;
            fleet_->tickFlag = 1;
            mark(c.primed);
            LookAheadReport first;
            (void)fleet_->LookAhead(0, 0, 4, first, nullptr);
            mark(now);
            const int answer = fleet_->TrainOnFirstPiece(0, 0, 4);
            fleet_->tickFlag = 0;
            LookAheadReport fresh;
            (void)fleet_->LookAhead(0, 0, 4, fresh, nullptr);
            if (!c.answers) {
                EXPECT_EQ(answer, -1);
                continue;
            }
            EXPECT_EQ(answer, fresh.kind == kLookTrain && fresh.pieces <= 1 ? fresh.train : 0);
        }
    }
}

TEST_F(TrainTick, ADerailedTrainIsSkipped) {
    RunningTrain(0, 50);
    fleet_->runState[0] = kRunDerailed;
    const int before = fleet_->cars[0][0].frontX;
    Frame(25'000);
    EXPECT_EQ(fleet_->cars[0][0].frontX, before);
    EXPECT_EQ(fleet_->runs[0].steps, 0);
}

// Several trains shuttle for hours on lines with stations and dead ends;
// after every frame each car on the map marks its cell with its slot + 1 and
// no other track or station cell is marked.
TEST_F(TrainTick, CellMarksStayTrueOverALongRun) {
    SeedRandom(1234);
    // Two lines along x with a station on each, and a line along y.
    LayAlongX(100, 20, 120);
    LayAlongX(120, 20, 200);
    LayAlongY(60, 130, 230);
    ASSERT_GE(Build(0, 1, 7, 0, 70, 101, 0), 0);  // platform cells x 64..70 of row 100
    ASSERT_GE(Build(0, 2, 5, 0, 160, 121, 0), 0); // platform line 1 on row 120
    struct Train {
        int slot, vehicle, cars, x, y;
    };
    const Train trains[] = {
        {0, kFast, 3, 40, 100},
        {1, kSlow, 2, 100, 100},
        {2, kFast, 4, 60, 120},
        {3, kFast, 1, 180, 120},
        {4, kSlow, 3, 60, 150},
        {5, kFast, 2, 60, 200},
    };
    for (const Train& t : trains) ASSERT_EQ(Place(t.slot, t.vehicle, t.cars, t.x, t.y), 0) << t.slot;
    PlayState.gameTime = 6 * 3'600'000LL;
    auto check = [&](int frame) {
        std::map<std::tuple<int, int, int>, int> expected;
        for (const Train& t : trains)
            for (int c = 0; c < fleet_->CarCount(t.slot); ++c) {
                if (fleet_->carAtPathEnd[std::size_t(t.slot)][std::size_t(c)]) continue;
                const TrainCarRecord& car = fleet_->cars[std::size_t(t.slot)][std::size_t(c)];
                expected[{car.level, car.cellX, car.cellY}] = t.slot + 1;
            }
        for (int level = 0; level < 2; ++level)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const CellRecord& cell = *grid_->CellAt(level, x, y);
                    const auto it = expected.find({level, x, y});
                    const int want = it == expected.end() ? 0 : it->second;
                    if (cell.marks != want) {
                        ADD_FAILURE() << "frame " << frame << ": cell " << x << "," << y << " marked "
                                      << int(cell.marks) << ", expected " << want;
                        return false;
                    }
                }
        return true;
    };
    // About five game hours in frames of 20 to 120 ms at the default speed.
    std::int64_t moved = 0;
    for (int frame = 0; PlayState.gameTime < 11 * 3'600'000LL; ++frame) {
        Frame(1'800 * (20 + GameRandom() % 100));
        if (!check(frame)) break;
        for (const Train& t : trains) ASSERT_NE(fleet_->runState[std::size_t(t.slot)], kRunDerailed) << t.slot;
    }
    EXPECT_TRUE(check(-1));
    for (const Train& t : trains) moved += fleet_->runs[std::size_t(t.slot)].steps;
    EXPECT_GT(moved, 6 * 32 * 20) << "the trains ran";
}

} // namespace

namespace {

// The minute step of the periodic processing books the fleet's running
// costs from its running records and raises the notice of a derailed train.
class TrainMinuteStep : public kvtest::TrainMap {
protected:
    void SetUp() override {
        TrainMap::SetUp();
        ResetCompanyAccounts();
        // A notice raised by an earlier test keeps its once-a-run or cooldown
        // mark, which would hold this fixture's notices back.
        ClearNotices();
        ClearNoticeMarks();
        LayAlongX(50, 10, 100);
        ASSERT_EQ(Place(0, kKindBase, 2, 40, 50), 0);
    }
    void TearDown() override {
        ClearNotices();
        ClearNoticeMarks();
        ResetCompanyAccounts();
        GameCalendar = GameCalendarRecord{};
        TrainMap::TearDown();
    }
    void Minute(int hour, int minute) {
        GameCalendar.hour = hour;
        GameCalendar.minute = minute;
        OnMinuteTick();
    }
    static int NoticeCount() {
        int n = 0;
        for (const NoticeSlot& slot : NoticeQueue.slots) n += slot.used;
        return n;
    }
};

TEST_F(TrainMinuteStep, RunningCostsAreBookedFromTheSteps) {
    TrainRunRecord& run = fleet_->runs[0];
    run.steps = 70; // two whole minutes and 6 / 32 of one
    run.revenue = 5'000;
    Minute(9, 10);
    EXPECT_EQ(run.steps, 6);
    EXPECT_GT(run.cost, 0u) << "the day's running cost";
    EXPECT_EQ(run.revenue, 5'000u);
    EXPECT_EQ(NoticeCount(), 0);
    Minute(0, 0);
    EXPECT_EQ(run.cost, 0u) << "midnight clears the day";
    EXPECT_EQ(run.revenue, 0u);
}

TEST_F(TrainMinuteStep, ADerailedTrainRaisesTheNotice) {
    fleet_->runState[0] = kRunDerailed;
    Minute(9, 20);
    ASSERT_EQ(NoticeCount(), 1);
    EXPECT_EQ(NoticeQueue.slots[0].group, int(notice::kTrainsStopped.group));
    EXPECT_EQ(NoticeQueue.slots[0].index, notice::kTrainsStopped.index);
}

} // namespace
