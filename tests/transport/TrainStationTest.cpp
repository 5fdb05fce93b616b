// Station calls: braking to the stop point, the stop's passengers and fares,
// departures by the timetable, and trips beyond the map edge.
#include <gtest/gtest.h>

#include "TrainFixture.h"

#include <limits>

namespace {

using kvtest::TrainMap;

// Game time counts in milliseconds from midnight at the start of 1 January 2005, so 8 * kHour is
// 08:00 on that first day.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kMinute = 60'000;

class TrainStation : public TrainMap {
protected:
    // A line along x on row 100 with a station whose line 1 lies on it,
    // platform cells x = 71 - length .. 70; every entry of the timetable
    // starts plain (no rule) unless a test sets one.
    int LineWithStation(int length, int kind = kStationAtGround) {
        // The track runs well past both platform ends, so a train placed at x 40 can approach and
        // one leaving at x 70 has somewhere to go.
        LayAlongX(100, 10, 200);
        const int index = Build(kind, 1, length, 0, 70, 101, 0);
        // EXPECT, because ASSERT's bare return compiles only in a void function. The helpers below
        // that use ASSERT are void and keep the index in station_ instead.
        EXPECT_GE(index, 0);
        for (auto& train : timetables_->Record(index)->EntryFlags) std::fill(std::begin(train), std::end(train), 0);
        return index;
    }
    StationTimetableRecord& Timetable(int index) { return *timetables_->Record(index); }
    // Runs frames of 1,000 ms (at most one step each) until the predicate
    // holds; false after the limit.
    template<class P>
    bool RunUntil(P done, int limit = 20'000) {
        // The predicate is asked before each frame, so a condition that already holds costs no
        // game time, and once more after the last one. The default limit spans 20,000 s, a little
        // over five and a half hours of game time.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame(1'000);
        }
        return done();
    }
};

TEST_F(TrainStation, BrakingEndsAtTheStopPoint) {
    struct Case {
        // brakeAt and stopAt are distances to the platform end, below called G and B. B is half
        // the spare platform length at 32 units a cell: 7 cells less 4 cars leave 3, so B = 48 and
        // G = 144. The last case fills its platform: B = (5 - 5) x 16 = 0, so it brakes from 96
        // and halts at 0.
        int length, cars, brakeAt, stopAt;
    };
    const Case cases[] = {
        // B = (7 - 4) x 16, G = B + 96. The ramp's 96th step is taken standing
        // (the state machine runs before the move), so the train halts one
        // unit short of B.
        {7, 4, 144, 49},
        {5, 1, 156, 64}, // one car: B = (32 x 5 - 40) / 2; it halts at its stop point after 92 steps
        {5, 5, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "L " << c.length << ", n " << c.cars);
        // The framework has already run SetUp once, so each case first takes that world down and
        // builds a new one. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        LineWithStation(c.length);
        ASSERT_EQ(Place(0, kFast, c.cars, 40, 100), 0);
        // With at most one step per frame the loop ends right at the step that began the braking,
        // so the distance read next is still the full braking distance.
        ASSERT_TRUE(RunUntil([&] { return fleet_->Phase(0) == kPhaseBrakingForStop; }));
        EXPECT_EQ(fleet_->DistanceToPlatformEnd(0), c.brakeAt);
        EXPECT_EQ(fleet_->runState[0], kRunBraking);
        ASSERT_TRUE(RunUntil([&] { return fleet_->runState[0] == kRunAtPlatform; }));
        EXPECT_EQ(fleet_->DistanceToPlatformEnd(0), c.stopAt);
        EXPECT_EQ(fleet_->Phase(0), kPhaseStanding);
    }
}

TEST_F(TrainStation, PassingTrainsDoNotStop) {
    struct Case {
        bool passFlag;
        int cars;
    };
    // Two separate reasons to run through: the entry's pass flag, and a train of 6 cars that is
    // longer than the 5-cell platform.
    for (const Case c : {Case{true, 2}, Case{false, 6}}) {
        TearDown();
        SetUp();
        const int index = LineWithStation(5);
        if (c.passFlag) Timetable(index).EntryFlags[0][0] = kEntryPass;
        ASSERT_EQ(Place(0, kFast, c.cars, 40, 100), 0);
        // More than ten cells past the last platform cell, so even the sixth car has cleared the
        // station before the checks.
        ASSERT_TRUE(RunUntil([&] { return fleet_->cars[0][0].cellX > 80; }));
        EXPECT_EQ(trains_.fares.size(), 0u) << "pass flag " << c.passFlag << ", " << c.cars << " cars";
        // A stop would have written the station's position here; 0 shows that none was recorded.
        EXPECT_EQ(fleet_->runs[0].stopX, 0);
    }
}

// Tests on this fixture mostly call the fleet's stop and departure methods directly on a standing
// train, so no frame runs in between and each result comes from that one call.
class TrainStop : public TrainStation {
protected:
    // A 2-car train put on the platform: it stands there.
    void StandingTrain(int kind = kStationAtGround) {
        station_ = LineWithStation(5, kind);
        ASSERT_EQ(Place(0, kKindBase, 2, 68, 100), 0);
        ASSERT_EQ(fleet_->runState[0], kRunAtPlatform);
        // Being put on the platform was a stop of its own.
        trains_.fares.clear();
        trains_.samples.clear();
        fleet_->runs[0].revenue = 0;
    }
    int station_ = -1;
};

TEST_F(TrainStop, PassengersAlightAndPayByDistance) {
    StandingTrain();
    TrainRunRecord& run = fleet_->runs[0];
    run.passengers = 120;
    run.prevX = 40, run.prevY = 60, run.prevLevel = 0; // 30 and 41 cells away: 50
    fleet_->OnStopAtStation(0);
    ASSERT_EQ(trains_.fares.size(), 1u);
    EXPECT_EQ(trains_.fares[0].passengers, 120);
    // The stop point is the station's cell (70, 101), not the train's own. The root of 30 x 30 +
    // 41 x 41 = 2,581 is about 50.8, and the fraction is dropped.
    EXPECT_EQ(trains_.fares[0].distance, 50);
    EXPECT_EQ(run.passengers, 0);
    EXPECT_EQ(run.revenue, 1'000u);
    const StationData& data = stations_->Records[station_].Data;
    EXPECT_EQ(data.AlightedToday, 120);
    EXPECT_EQ(data.AlightedTotal, 120);
    ASSERT_EQ(trains_.samples.size(), 1u);
    EXPECT_EQ(trains_.samples[0].passengers, 120);
}

// The station's counts run on over the years: at the top of their type
// they stay there.
TEST_F(TrainStop, PassengerCountsAtTheTopOfTheirTypeStayThere) {
    StandingTrain();
    TrainRunRecord& run = fleet_->runs[0];
    run.passengers = 120;
    run.prevX = 40, run.prevY = 60, run.prevLevel = 0;
    StationData& data = stations_->Records[station_].Data;
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // Adding 120 would pass the top by 20 here and by the full 120 in the total, so both ways of
    // reaching the limit are covered. A plain signed addition would overflow, which is undefined
    // in C++.
    data.AlightedToday = top - 100;
    data.AlightedTotal = top;
    fleet_->OnStopAtStation(0);
    EXPECT_EQ(data.AlightedToday, top);
    EXPECT_EQ(data.AlightedTotal, top);
}

TEST_F(TrainStop, TheSameStationAgainPaysTheBaseFareOnly) {
    StandingTrain();
    TrainRunRecord& run = fleet_->runs[0];
    run.passengers = 80;
    // The distance is measured from the prev fields as they are when the call comes, so copying
    // the current stop into them makes it a return to the same station. The 80 passengers still
    // leave the train, and one fare of distance 0 is booked.
    run.prevX = run.stopX, run.prevY = run.stopY, run.prevLevel = run.stopLevel;
    fleet_->OnStopAtStation(0);
    ASSERT_EQ(trains_.fares.size(), 1u);
    EXPECT_EQ(trains_.fares[0].distance, 0);
    EXPECT_EQ(stations_->Records[station_].Data.AlightedToday, 0) << "nobody counted as alighting";
    EXPECT_TRUE(trains_.samples.empty());
    EXPECT_EQ(run.passengers, 0);
}

TEST_F(TrainStop, ADepotTakesPassengersOffWithoutFare) {
    StandingTrain(kStationDepot);
    fleet_->runs[0].passengers = 80;
    fleet_->OnStopAtStation(0);
    EXPECT_TRUE(trains_.fares.empty());
    EXPECT_EQ(fleet_->runs[0].passengers, 0);
    EXPECT_EQ(stations_->Records[station_].Data.AlightedToday, 0);
}

TEST_F(TrainStop, TheDaysFaresStopAtTheirCap) {
    StandingTrain();
    // Only 500 fits below the cap, so a larger fare is cut to that and the second stop adds
    // nothing. The cap is above the signed 32-bit range, hence the unsigned literals.
    fleet_->runs[0].revenue = 2'999'999'500u;
    fleet_->OnStopAtStation(0);
    EXPECT_EQ(fleet_->runs[0].revenue, 3'000'000'000u);
    fleet_->OnStopAtStation(0);
    EXPECT_EQ(fleet_->runs[0].revenue, 3'000'000'000u);
}

TEST_F(TrainStop, LeavingBoardsPassengersUpToTheCapacity) {
    StandingTrain();
    Timetable(station_).EntryFlags[0][0] = kEntryHourStop;
    trains_.waiting = 5'000;
    // Puts the end of the frame 5,000 ms after the moment the one-hour rule falls due. The call
    // below passes the frame's start, which is exactly that moment.
    PlayState.gameTime = fleet_->runs[0].stopTime + kHour + 5'000;
    std::int64_t ref = 0;
    // Despite its name this is more than a query: when the train is due it also boards the
    // passengers, counts them at the station and sets the train moving.
    fleet_->GetDepartureTime(0, PlayState.gameTime - 5'000, ref);
    EXPECT_EQ(fleet_->runs[0].passengers, 600) << "2 cars of 150 at 200 per cent";
    EXPECT_EQ(stations_->Records[station_].Data.BoardedToday, 600);
    EXPECT_EQ(fleet_->runState[0], kRunAccelerating);
    EXPECT_EQ(fleet_->Phase(0), kPhasePassing);

    // A car count the vehicle does not have boards nobody.
    TearDown();
    SetUp();
    StandingTrain();
    Timetable(station_).EntryFlags[0][0] = kEntryPass;
    fleet_->SetCarCount(0, 4);
    trains_.waiting = 5'000;
    fleet_->GetDepartureTime(0, PlayState.gameTime, ref);
    EXPECT_EQ(fleet_->runs[0].passengers, 0);
    EXPECT_EQ(trains_.waiting, 5'000);
}

class TrainDeparture : public TrainStation {
protected:
    // The clock and the flags must be set before Place, because being put on the platform already
    // counts as a stop: it fixes the time from which the one-hour rule runs.
    void StandAt(std::int64_t time, std::uint16_t flags) {
        PlayState.gameTime = time;
        station_ = LineWithStation(5);
        Timetable(station_).EntryFlags[0][0] = flags;
        ASSERT_EQ(Place(0, kFast, 2, 68, 100), 0);
        ASSERT_EQ(fleet_->runState[0], kRunAtPlatform);
    }
    // Frames of 10,000 ms until the train leaves; the start of the frame in
    // which it left.
    std::int64_t FrameOfDeparture() {
        for (int i = 0; i < 2'000; ++i) {
            // Taken before Frame, which moves the clock on. For a departure at 08:00:00 the frame
            // ending at that moment still leaves the train standing, and the one starting there
            // sends it off.
            const std::int64_t start = PlayState.gameTime;
            Frame(10'000);
            if (fleet_->runState[0] != kRunAtPlatform) return start;
        }
        return -1;
    }
    int station_ = -1;
};

TEST_F(TrainDeparture, AtASetMinute) {
    StandAt(7 * kHour + 59 * kMinute + 30'000, 0);
    CStationTimetable::SetDepartures(8, 0, 1, Timetable(station_), 0, 1);
    EXPECT_EQ(FrameOfDeparture(), 8 * kHour);
    EXPECT_EQ(stations_->TrainTimes[2][0], 8 * kHour) << "the departure moment";
    EXPECT_EQ(stations_->TrainTimes[3][0], 10'000) << "the time from 08:00:00 to the end of the frame";
}

TEST_F(TrainDeparture, OneHourAfterTheStop) {
    // Due at 11:15, after 360 frames of 10 s, well inside the 2,000 frames that FrameOfDeparture
    // allows before it returns -1.
    StandAt(10 * kHour + 15 * kMinute, kEntryHourStop);
    EXPECT_EQ(FrameOfDeparture(), 11 * kHour + 15 * kMinute);
    EXPECT_EQ(stations_->TrainTimes[2][0], 11 * kHour + 15 * kMinute);
    EXPECT_EQ(stations_->TrainTimes[3][0], 10'000);
}

TEST_F(TrainDeparture, MasksRestrictTheMinutes) {
    struct Case {
        // One bit a day with Monday as bit 0, so Saturday is bit 5 (32) and Sunday bit 6 (64).
        std::uint8_t weekdays;
        // One bit a month with January as bit 0, so 1 allows January and 2 allows February.
        std::uint16_t months;
        std::uint16_t flags;
        bool leaves;
    };
    // Game time 0 is Saturday 1 January 2005 (a day off).
    const Case cases[] = {
        {kEveryWeekday, kEveryMonth, 0, true},
        {32, kEveryMonth, 0, true},   // Saturday
        {64, kEveryMonth, 0, false},  // Sunday only
        {kEveryWeekday, 2, 0, false}, // February only
        {kEveryWeekday, 1, 0, true},
        {kEveryWeekday, kEveryMonth, kEntryDaysOff, true},
        {kEveryWeekday, kEveryMonth, kEntryWorkingDays, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        StandAt(8 * kHour, c.flags);
        StationTimetableRecord& t = Timetable(station_);
        CStationTimetable::SetDepartures(8, 1, 1, t, 0, 1);
        t.WeekdayMask[0][0] = c.weekdays;
        t.MonthMask[0][0] = c.months;
        // Twelve frames of 10 s run from 08:00 to 08:02, so the set minute 08:01 lies inside them.
        // A train still standing afterwards was held by a mask or a day flag.
        for (int i = 0; i < 12; ++i) Frame(10'000);
        EXPECT_EQ(fleet_->runState[0] != kRunAtPlatform, c.leaves)
            << "weekdays " << int(c.weekdays) << " months " << c.months << " flags " << c.flags;
    }
}

TEST_F(TrainDeparture, ARuleWithoutItsConnectionWaits) {
    for (const std::uint16_t rule : {kEntryWaitOpposite, kEntryWaitOvertake, kEntryWaitArrival, kEntryStop}) {
        TearDown();
        SetUp();
        StandAt(8 * kHour, rule);
        // Six hours of game time, so neither a time-out nor the one-hour rule may release these
        // entries.
        for (int i = 0; i < 6 * 60; ++i) Frame(60'000);
        EXPECT_EQ(fleet_->runState[0], kRunAtPlatform) << rule;
    }
}

TEST_F(TrainDeparture, ATrainStoppingAlongsideReleasesAWaitingTrain) {
    PlayState.gameTime = 8 * kHour;
    LayAlongX(100, 10, 200);
    LayAlongX(99, 10, 200);
    station_ = Build(0, 2, 5, 0, 70, 101, 0); // lines 1 and 2 on rows 100 and 99
    ASSERT_GE(station_, 0);
    Timetable(station_).EntryFlags[0][0] = kEntryWaitArrival;
    // The second train gets the one-hour rule, so it stays at its own platform and needs no
    // connection itself.
    Timetable(station_).EntryFlags[1][1] = kEntryHourStop;
    ASSERT_EQ(Place(0, kFast, 2, 68, 100), 0);
    Frame(10'000);
    ASSERT_EQ(fleet_->runState[0], kRunAtPlatform);
    // No frame runs between this and the checks: the second train's stop releases the waiting one
    // at once, inside the call.
    ASSERT_EQ(Place(1, kFast, 2, 68, 99), 0);
    EXPECT_EQ(fleet_->runState[0], kRunAccelerating) << "it left when the other train stopped";
    EXPECT_EQ(fleet_->connectionTime[0], 0) << "the connection is used up by leaving";
}

// The rules that wait for another train leave only when the platform has
// track at one end; while it has none the train stays, and once the track is
// back it leaves with no more than the rest of that frame to spend.
TEST_F(TrainDeparture, AHeldTrainLeavesOnceTheTrackIsBack) {
    PlayState.gameTime = 8 * kHour;
    station_ = Build(0, 1, 5, 0, 70, 101, 0); // platform cells 66..70, no track beyond
    for (auto& train : Timetable(station_).EntryFlags) std::fill(std::begin(train), std::end(train), 0);
    Timetable(station_).EntryFlags[0][0] = kEntryWaitArrival;
    ASSERT_EQ(Place(0, kFast, 2, 68, 100), 0);
    // Sets by hand the connection that another train's stop would leave, due at 08:01, since this
    // test has only one train.
    fleet_->connectionTime[0] = 8 * kHour + kMinute;
    fleet_->runs[0].stoppedLines[1] = 2;
    for (int i = 0; i < 3 * 60; ++i) Frame(60'000);
    EXPECT_EQ(fleet_->runState[0], kRunAtPlatform) << "no track: it stays";
    EXPECT_NE(fleet_->connectionTime[0], 0) << "and keeps its connection";
    // Joins the platform's last cell at x 70. Track at this one end is enough for the train to
    // leave.
    LayAlongX(100, 71, 120);
    Frame(60'000);
    EXPECT_EQ(fleet_->runState[0], kRunAccelerating);
    // The frame ends at 11:01, three hours after the connection fell due. Time counted from that
    // moment would give the train 10,800,000 ms to spend at once.
    EXPECT_LE(stations_->TrainTimes[3][0], 60'000) << "not hours of steps in one frame";
    EXPECT_EQ(fleet_->connectionTime[0], 0);
}

class TrainAway : public TrainStation {};

TEST_F(TrainAway, ATrainOffTheMapComesBackEightHoursLater) {
    LayAlongX(100, 200, 255);
    PlayState.gameTime = 10 * kHour - 60'000;
    ASSERT_EQ(Place(0, kKindBase, 3, 250, 100), 0);
    fleet_->runs[0].passengers = 200;
    // The last stop is put on the track's own row, so the distance to the edge is simply 255 - 100
    // = 155.
    fleet_->runs[0].prevX = 100, fleet_->runs[0].prevY = 100;
    trains_.economy = 100;
    std::int64_t leftAt = -1, backAt = -1;
    for (int i = 0; i < 24 * 60 * 6 && backAt < 0; ++i) {
        Frame(10'000);
        // Noted once, when the last car has gone over the edge. The absence is counted from the
        // fleet's own path-end time, not from the end of a frame.
        if (leftAt < 0 && fleet_->AreAllCarsFlagged(0)) leftAt = fleet_->pathEndTime[0];
        // State 3 and above mean the train is on its way back in. The clock is read at the end of
        // that frame, so it may be up to one frame later than the true return.
        if (leftAt >= 0 && fleet_->exitState[0] >= 3 && backAt < 0) backAt = PlayState.gameTime;
    }
    ASSERT_GE(leftAt, 0);
    ASSERT_GE(backAt, 0);
    EXPECT_GE(backAt - leftAt, 8 * kHour);
    EXPECT_LT(backAt - leftAt, 8 * kHour + 10'000) << "back in the frame of its return moment";
    ASSERT_EQ(trains_.fares.size(), 1u);
    EXPECT_EQ(trains_.fares[0].passengers, 200);
    EXPECT_EQ(trains_.fares[0].distance, 155 + 30) << "the last stop to the edge and the journey beyond";
    EXPECT_EQ(fleet_->runs[0].passengers, 900) << "(900 + 1,800) / 3 at economy index 100";
    // The three cars come back 32 steps apart.
    int steps = 0;
    // The state falls back to 0 only when the whole train is on the map again: the third car
    // follows the first by 64 steps. The limit ends the loop if that never happens.
    while (fleet_->exitState[0] != 0 && steps < 1'000) {
        Frame(1'875);
        ++steps;
    }
    EXPECT_EQ(fleet_->HasFlaggedCar(0), 0);
    EXPECT_EQ(fleet_->exitFlag[0], 0);
    EXPECT_EQ(fleet_->HeadingQuadrant(0), 3) << "it runs back into the map";
}

TEST_F(TrainAway, AReturningTrainWaitsWhileTheEdgeTrackIsTaken) {
    LayAlongX(100, 200, 255);
    ASSERT_EQ(Place(0, kFast, 1, 250, 100), 0);
    fleet_->runState[0] = kRunRunning;
    for (int i = 0; i < 200 && !fleet_->AreAllCarsFlagged(0); ++i) Frame(1'875);
    ASSERT_TRUE(fleet_->AreAllCarsFlagged(0));
    // Set only once every car is off the map, so that it bears on the return and not on the way
    // out.
    trains_.edgeOccupied = 1;
    // Nine hours, one more than the train stays away, so its return has fallen due and only the
    // taken track holds it.
    for (int i = 0; i < 9 * 6 * 60; ++i) Frame(10'000);
    EXPECT_EQ(fleet_->exitState[0], 2);
    // The time spent waiting must not pile up, or the train would run through it all in the frame
    // in which the track comes free.
    EXPECT_EQ(fleet_->timeBudget[0], 0);
    trains_.edgeOccupied = 0;
    Frame(10'000);
    EXPECT_GE(fleet_->exitState[0], 3);
}

TEST_F(TrainAway, MaterialIsBoughtWhenEmptyAndSoldWhenLoaded) {
    LayAlongX(100, 200, 255);
    for (const int load : {0, 50}) {
        TearDown();
        SetUp();
        LayAlongX(100, 200, 255);
        ASSERT_EQ(Place(0, kMaterial, 2, 250, 100), 0);
        fleet_->runs[0].load = std::int16_t(load);
        fleet_->runState[0] = kRunRunning;
        // Ends as soon as the train reaches the waiting state beyond the edge, so the trade must
        // be done by then and not at the return.
        for (int i = 0; i < 9 * 6 * 60 && fleet_->exitState[0] < 2; ++i) Frame(10'000);
        if (load == 0) {
            EXPECT_EQ(trains_.bought, 80);
            EXPECT_EQ(fleet_->runs[0].load, 80);
        } else {
            EXPECT_EQ(trains_.sold, 50);
            // Selling empties the train, and it does not buy a new load on the same trip.
            EXPECT_EQ(fleet_->runs[0].load, 0);
        }
    }
}

} // namespace

namespace {

TEST_F(TrainStop, AStationWithATrainIsNotEmpty) {
    StandingTrain();
    EXPECT_EQ(fleet_->IsStationEmptyOfTrains(70, 101, 0), 0) << "any cell of the station";
    EXPECT_EQ(fleet_->IsStationEmptyOfTrains(66, 100, 0), 0);
    // The answer 0 therefore does not prove that a train is there: a plain track cell gives it
    // too.
    EXPECT_EQ(fleet_->IsStationEmptyOfTrains(40, 100, 0), 0) << "not a station cell";
    SetStationWorld(nullptr); // the game's own neighbours: the station list asks the fleet
    EXPECT_EQ(GetStationWorld().IsStationEmptyOfTrains(70, 101, 0), 0);
    // With the train gone the same cell answers 1, which shows that the train was the reason for
    // the earlier 0.
    fleet_->TakeOffTrack(0);
    EXPECT_EQ(fleet_->IsStationEmptyOfTrains(70, 101, 0), 1);
}

} // namespace
