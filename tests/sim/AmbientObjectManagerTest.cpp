// The ambient object manager: the calendar rules that start the objects,
// the airports and the jet, the drawing order of the active list, the star
// trail, the frame's steps, the cell grid built from the land and the
// structures, the path search, the routes and section 20.
#include "AmbientObjectManagerTestSupport.h"
#include "core/SoundWaves.h"
#include "world/StructureTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

namespace kvtest {
namespace {

// --- the calendar rules ---

struct HourCase {
    const char* name;
    int month, day, hour;
    std::vector<int> started; // the kinds on the active list afterwards, in order
    std::vector<int32_t> music;
};

class AmbientHours : public AmbientFixture, public ::testing::WithParamInterface<HourCase> {};

TEST_P(AmbientHours, StartTheirObjectsOnlyAtTheirHours) {
    const HourCase& c = GetParam();
    // Three stations are enough for Santa's tour, and a top station for each of the classes 0, 1
    // and 2 gives each event object one of its own. No airport is built, so the jet has nothing to
    // serve and the lists show the calendar's rules alone.
    neighbours_.stations = {{40, 40, 0}, {80, 90, 0}, {120, 60, 0}};
    neighbours_.topStations = {{0, {50, 50, 0}}, {1, {60, 60, 0}}, {2, {70, 70, 0}}};
    manager_->SetEventDay(7);
    manager_->OnHour(c.month, c.day, c.hour);
    EXPECT_EQ(ActiveKinds(), c.started);
    EXPECT_EQ(neighbours_.music, c.music);
}

// The event day is 7 and its hour 12. In the months tested the kind goes round in threes, UFO,
// helicopter, airship: (10 - 1) % 3 = 0 as for January, so October brings the UFO again. Beside
// the hits stand near misses by an hour, a day or a month.
const HourCase kHourCases[] = {
    {"GullsFifthOfApril", 4, 5, 5, {kAmbientGull}, {}},
    {"GullsFirstOfOctober", 10, 1, 5, {kAmbientGull}, {}},
    {"NoGullsAnHourLater", 4, 5, 6, {}, {}},
    {"NoGullsTheDayAfter", 4, 6, 5, {}, {}},
    {"NoGullsOnTheFirstOfApril", 4, 1, 5, {}, {}},
    {"SantaOnChristmasEveWithHisMusic", 12, 24, 19, {kAmbientSanta}, {WaveSantaMusic}},
    {"NoSantaAnHourEarlier", 12, 24, 18, {}, {}},
    {"NoSantaOnChristmasDay", 12, 25, 19, {}, {}},
    {"WhaleInFebruaryAtThree", 2, 10, 3, {kAmbientWhale}, {}},
    {"WhaleInMayAtFour", 5, 3, 4, {kAmbientWhale}, {}},
    {"WhaleInAugustAtFive", 8, 28, 5, {kAmbientWhale}, {}},
    {"WhaleInNovember", 11, 1, 3, {kAmbientWhale}, {}},
    {"NoWhaleAtTwo", 2, 10, 2, {}, {}},
    {"NoWhaleAtSix", 2, 10, 6, {}, {}},
    {"NoWhaleInMarch", 3, 10, 3, {}, {}},
    {"UfoOnJanuarysEventDay", 1, 7, 12, {kAmbientUfo}, {}},
    {"HelicopterOnFebruarysEventDay", 2, 7, 12, {kAmbientHelicopter}, {}},
    {"AirshipOnMarchsEventDay", 3, 7, 12, {kAmbientAirship}, {}},
    {"UfoInOctober", 10, 7, 12, {kAmbientUfo}, {}},
    {"HelicopterInNovember", 11, 7, 12, {kAmbientHelicopter}, {}},
    {"AirshipInDecember", 12, 7, 12, {kAmbientAirship}, {}},
    {"NoEventObjectTheDayAfter", 1, 8, 12, {}, {}},
    {"NoEventObjectAtEleven", 1, 7, 11, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Calendar, AmbientHours, ::testing::ValuesIn(kHourCases),
    [](const auto& info) { return std::string(info.param.name); });

// The event objects fly over a station of their own class, or any station
// when none has that class.
TEST_F(AmbientFixture, EventObjectsAskForAStationOfTheirClassFirst) {
    struct Case {
        int month, kind, c;
    };
    for (const Case& c : {Case{1, kAmbientUfo, 1}, Case{2, kAmbientHelicopter, 2}, Case{3, kAmbientAirship, 0}}) {
        SCOPED_TRACE(c.month);
        neighbours_.topAsked.clear();
        // Only the request without a class, -1, has an answer. The first question, by class,
        // therefore comes back empty, and the second one decides the middle point of the route.
        neighbours_.topStations = {{-1, {90, 100, 0}}};
        manager_->SetEventDay(3);
        manager_->OnHour(c.month, 3, 12);
        EXPECT_EQ(neighbours_.topAsked, (std::vector<int>{c.c, -1}));
        ASSERT_EQ(Object(c.kind).routes.size(), 1u);
        const std::vector<AmbientRoutePoint>& route = Object(c.kind).routes.back();
        ASSERT_EQ(route.size(), 3u);
        EXPECT_EQ(route[1], (AmbientRoutePoint{90, 100, AmbientAltitudeTable[std::size_t(c.kind)]}));
        // Ends the object before the next month, so that nothing from this round stays on the
        // active list.
        Object(c.kind).End();
    }
}

TEST_F(AmbientFixture, TheRulesStartWithTheSerialAndCurvedRoutes) {
    manager_->OnHour(4, 5, 5);
    manager_->OnHour(2, 1, 3);
    ASSERT_EQ(Object(kAmbientGull).starts.size(), 1u);
    // starts holds a pair for each call, the serial and the route mode. The serial moves on once
    // for an object that has started: the gulls get 0, the whale gets 1, and the count then stands
    // at 2.
    EXPECT_EQ(Object(kAmbientGull).starts[0], (std::array<int32_t, 2>{0, kRouteMode}));
    EXPECT_EQ(Object(kAmbientWhale).starts[0][0], 1);
    EXPECT_EQ(manager_->Serial(), 2);
}

TEST_F(AmbientFixture, TheWhaleComesOnceInEachOfItsMonths) {
    manager_->OnHour(2, 10, 3);
    ASSERT_EQ(ActiveKinds(), std::vector<int>{kAmbientWhale});
    // The flags are indexed by the month less one, so [1] is February. The whale is ended right
    // after this and would be free to start again; it is the flag that keeps it away in the hours
    // tried next.
    EXPECT_EQ(manager_->WhaleFlags()[1], kWhaleCameFlag);
    Object(kAmbientWhale).End();
    manager_->OnHour(2, 10, 4);
    manager_->OnHour(2, 11, 3);
    EXPECT_TRUE(ActiveKinds().empty());
    // May has a flag of its own; the year's end clears them all.
    manager_->OnHour(5, 1, 3);
    EXPECT_EQ(ActiveKinds(), std::vector<int>{kAmbientWhale});
    Object(kAmbientWhale).End();
    manager_->ClearWhaleFlags();
    manager_->OnHour(2, 12, 5);
    EXPECT_EQ(ActiveKinds(), std::vector<int>{kAmbientWhale});
}

TEST_F(AmbientFixture, AWhaleThatCannotStartLeavesItsMonthOpen) {
    Object(kAmbientWhale).startSucceeds = false;
    manager_->OnHour(8, 1, 3);
    // The month's flag is set only once a start has worked. Set before that, the failure at three
    // o'clock would cost August its whale, which here comes an hour later.
    EXPECT_EQ(manager_->WhaleFlags()[7], 0);
    Object(kAmbientWhale).startSucceeds = true;
    manager_->OnHour(8, 1, 4);
    EXPECT_EQ(manager_->WhaleFlags()[7], kWhaleCameFlag);
}

TEST_F(AmbientFixture, SantaWithoutTwoStationsNeitherComesNorPlays) {
    neighbours_.stations = {{40, 40, 0}};
    manager_->OnHour(12, 24, 19);
    EXPECT_TRUE(ActiveKinds().empty());
    EXPECT_TRUE(neighbours_.music.empty());
    // One station makes no tour, so the rule gives up at the route and never asks Santa to start.
    EXPECT_TRUE(Object(kAmbientSanta).starts.empty());
}

TEST_F(AmbientFixture, AFailedStartPlaysNoMusicAndActivatesNothing) {
    neighbours_.stations = {{40, 40, 0}, {80, 90, 0}};
    Object(kAmbientSanta).startSucceeds = false;
    manager_->OnHour(12, 24, 19);
    EXPECT_TRUE(ActiveKinds().empty());
    // The music and the serial both wait for the answer of the start: a failed one plays nothing
    // and uses up no number.
    EXPECT_TRUE(neighbours_.music.empty());
    EXPECT_EQ(manager_->Serial(), 0);
}

TEST_F(AmbientFixture, ABusyObjectIsNotStartedAgain) {
    manager_->OnHour(4, 5, 5);
    // October's rule finds the gulls of April still in flight. An object has to be idle to be
    // started, so the flight under way keeps its route and its serial.
    manager_->OnHour(10, 1, 5);
    EXPECT_EQ(Object(kAmbientGull).starts.size(), 1u);
    EXPECT_EQ(ActiveKinds(), std::vector<int>{kAmbientGull});
}

// --- airports and the jet ---

TEST_F(AmbientFixture, AirportsComeAndGoWithTheirMainPart) {
    PutStructure(CategoryAirport, 0, 2, 100, 120, 1);
    PutStructure(CategoryAirport, 1, 2, 101, 120, 1); // a secondary part
    PutStructure(CategoryHouses, 0, 0, 10, 10, 1);
    // Of the two airport structures only the one put down with 0 as its second argument makes a
    // record, and the houses make none. Removing the other part must therefore leave the record
    // where it is.
    ASSERT_EQ(manager_->Airports().size(), 1u);
    const AmbientAirportRecord& a = manager_->Airports()[0];
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 120);
    EXPECT_EQ(a.level, 1);
    EXPECT_EQ(a.direction, 2);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
    EXPECT_EQ(manager_->NextAirportId(), 1);
    RemoveStructure(1, 101, 120, 1);
    EXPECT_EQ(manager_->Airports().size(), 1u);
    RemoveStructure(1, 100, 120, 1);
    EXPECT_TRUE(manager_->Airports().empty());
}

TEST_F(AmbientFixture, TheJetServesTheChosenAirportEveryHour) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->AddAirport(90, 40, 0, 1);
    // The third of June at two o'clock meets none of the calendar's other rules, so nothing but
    // the jet can come. Airport 0 was chosen when it was built, as the first one.
    manager_->OnHour(6, 3, 2);
    EXPECT_EQ(Object(kAmbientJet).airportsAsked, std::vector<int32_t>{0});
    EXPECT_EQ(ActiveKinds(), std::vector<int>{kAmbientJet});
    // A busy jet leaves the choice as it is.
    manager_->OnHour(6, 3, 3);
    EXPECT_EQ(Object(kAmbientJet).airportsAsked.size(), 1u);
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
}

TEST_F(AmbientFixture, AJetThatCannotStartMovesTheChoiceOn) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->AddAirport(90, 40, 0, 1);
    Object(kAmbientJet).startSucceeds = false;
    manager_->OnHour(6, 3, 2);
    // The choice moves on after each failure and goes round at the end: 0 is asked and fails, 1 is
    // asked and fails, and 0 is next again. An airport that cannot be served thus does not hold up
    // the others.
    EXPECT_EQ(manager_->ChosenAirportId(), 1);
    manager_->OnHour(6, 3, 3);
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
    EXPECT_EQ(Object(kAmbientJet).airportsAsked, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(ActiveKinds().empty());
}

TEST_F(AmbientFixture, ARestingAirportGetsNoJet) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->SetRestHours(0, kAirportRestHours);
    // The jet is not even asked, and the choice stays where it is: unlike a failed start, a rest
    // does not pass the turn on.
    manager_->OnHour(6, 3, 2);
    EXPECT_TRUE(Object(kAmbientJet).airportsAsked.empty());
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
}

TEST_F(AmbientFixture, RemovingTheServedAirportEndsTheJet) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->AddAirport(90, 40, 0, 1);
    manager_->OnHour(6, 3, 2);
    ASSERT_EQ(ActiveKinds(), std::vector<int>{kAmbientJet});
    // The jet is flying for airport 0, so it has to end together with it, and the choice moves to
    // the airport that still stands. Had the other one gone, the jet would have flown on, as the
    // next test shows.
    manager_->RemoveAirport(30, 40, 0);
    EXPECT_TRUE(ActiveKinds().empty());
    EXPECT_EQ(Object(kAmbientJet).state, kAmbientIdle);
    EXPECT_EQ(manager_->ChosenAirportId(), 1);
    ASSERT_EQ(manager_->Airports().size(), 1u);
    EXPECT_EQ(manager_->Airports()[0].id, 1);
}

TEST_F(AmbientFixture, RemovingAnotherAirportLeavesTheJetFlying) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->AddAirport(90, 40, 0, 1);
    manager_->OnHour(6, 3, 2);
    manager_->RemoveAirport(90, 40, 0);
    EXPECT_EQ(ActiveKinds(), std::vector<int>{kAmbientJet});
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
    manager_->RemoveAirport(1, 2, 3); // none there
    EXPECT_EQ(manager_->Airports().size(), 1u);
}

TEST_F(AmbientFixture, AfterTheOnlyAirportGoesTheNextOneBuiltIsChosen) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->RemoveAirport(30, 40, 0);
    // With an empty list there is nothing to choose, and the old id stays. The next hour finds no
    // airport with that id and asks no jet. The freed id is not given out again: the next airport
    // built gets 1, and it becomes the choice.
    EXPECT_EQ(manager_->ChosenAirportId(), 0); // stale
    manager_->OnHour(6, 3, 2);
    EXPECT_TRUE(Object(kAmbientJet).airportsAsked.empty());
    manager_->AddAirport(50, 60, 0, 3);
    EXPECT_EQ(manager_->ChosenAirportId(), 1);
    manager_->OnHour(6, 3, 3);
    EXPECT_EQ(Object(kAmbientJet).airportsAsked, std::vector<int32_t>{1});
}

TEST_F(AmbientFixture, AStaleChoiceMovesToTheFirstAirport) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->AddAirport(90, 40, 0, 1);
    manager_->AddAirport(60, 40, 0, 1);
    manager_->NextAirport();
    manager_->NextAirport();
    EXPECT_EQ(manager_->ChosenAirportId(), 2);
    manager_->NextAirport();
    EXPECT_EQ(manager_->ChosenAirportId(), 0);
    // The chosen airport itself goes here, and the first of those left in the list, id 1, takes
    // over.
    manager_->RemoveAirport(30, 40, 0);
    EXPECT_EQ(manager_->ChosenAirportId(), 1);
}

TEST_F(AmbientFixture, AirportIdsWrapPastTheLargestWithoutTakingNone) {
    // The ids start two below -1, which stands for no airport: 0xFFFFFFFD is -3, then comes -2,
    // and -1 is passed over for 0. An airport with the id -1 could not be told from having none
    // chosen.
    manager_->SetNextAirportId(int32_t(0xFFFFFFFDu));
    manager_->AddAirport(1, 1, 0, 0);
    manager_->AddAirport(2, 1, 0, 0);
    manager_->AddAirport(3, 1, 0, 0);
    std::vector<int32_t> ids;
    for (const AmbientAirportRecord& a : manager_->Airports()) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{int32_t(0xFFFFFFFDu), int32_t(0xFFFFFFFEu), 0}));
    EXPECT_EQ(manager_->NextAirportId(), 1);
}

TEST_F(AmbientFixture, AirportsPayTheirFeeInTheWorkingDayAndRestTheirHoursOff) {
    manager_->AddAirport(30, 40, 2, 1);
    manager_->AddAirport(90, 40, 0, 1);
    manager_->SetRestHours(0, 2);
    // A jet that never starts stays out of the way. The airports are charged all the same, whether
    // a jet serves them or not, and a resting one pays like the other.
    Object(kAmbientJet).startSucceeds = false;
    struct Case {
        int hour;
        std::size_t charges;
        uint8_t rest;
    };
    // The working day runs from 7 to 21, both included. The two airports add two charges in each
    // such hour, 2, 4 and then 6 in all, and none at 6 or 22. Rest goes down in the same hours,
    // from 2 to 1 to 0, and at noon it stays at 0 instead of wrapping round its unsigned byte.
    for (const Case& c : {Case{6, 0, 2}, Case{7, 2, 1}, Case{21, 4, 0}, Case{22, 4, 0}, Case{12, 6, 0}}) {
        SCOPED_TRACE(c.hour);
        manager_->OnHour(3, 3, c.hour);
        EXPECT_EQ(neighbours_.charges.size(), c.charges);
        ASSERT_NE(manager_->FindAirport(0), nullptr);
        EXPECT_EQ(manager_->FindAirport(0)->restHours, c.rest);
    }
    EXPECT_EQ(neighbours_.charges[0], (AmbientCharge{30, 40, 2}));
    EXPECT_EQ(neighbours_.charges[1], (AmbientCharge{90, 40, 0}));
}

TEST_F(AmbientFixture, OnlyTheJetShowsOnTheMinimap) {
    manager_->AddAirport(30, 40, 0, 1);
    manager_->OnHour(6, 3, 2);
    manager_->OnHour(4, 5, 5);
    // The gulls are active as well but give no cell. What comes back is the jet's x and y, without
    // its level.
    Object(kAmbientJet).cell = {30, 41, 4};
    EXPECT_EQ(manager_->MinimapCells(), (std::vector<std::array<int, 2>>{{30, 41}}));
}

// --- the active list ---

TEST_F(AmbientFixture, ActivatedObjectsAreDrawnLowestFirstAndTheJetLast) {
    const std::array<std::array<int, 2>, 6> order = {{{kAmbientGull, 12}, {kAmbientHelicopter, 10}, {kAmbientJet, 0},
        {kAmbientWhale, 0}, {kAmbientAirship, 11}, {kAmbientUfo, 14}}};
    // The gulls at 12 are alone; the helicopter at 10 goes before them; the jet goes to the end
    // whatever its level; the whale at 0 goes to the front and the airship at 11 between
    // helicopter and gulls. The UFO at 14 finds no level as high as its own and so lands behind
    // the jet: the jet is last when it is put in, not for good.
    for (const auto& [kind, level] : order) {
        Object(kind).state = kAmbientMoving;
        Object(kind).cell.level = int16_t(level);
        manager_->Activate(&Object(kind));
    }
    EXPECT_EQ(ActiveKinds(),
        (std::vector<int>{kAmbientWhale, kAmbientHelicopter, kAmbientAirship, kAmbientGull, kAmbientJet, kAmbientUfo}));
    EXPECT_EQ(manager_->Serial(), 6);
    EXPECT_EQ(manager_->GetObject(0), &Object(kAmbientWhale));
    EXPECT_EQ(manager_->GetObject(6), nullptr);
    // Equal levels go before the one already there.
    Object(kAmbientSanta).state = kAmbientMoving;
    // Santa's level equals that of the airship at index 2, so he takes that index and pushes the
    // airship on to 3.
    Object(kAmbientSanta).cell.level = 11;
    manager_->Activate(&Object(kAmbientSanta));
    EXPECT_EQ(manager_->GetObject(2), &Object(kAmbientSanta));
}

TEST_F(AmbientFixture, IdleObjectsAreFoundByKind) {
    EXPECT_EQ(manager_->GetIdleObject(kAmbientGull), &Object(kAmbientGull));
    Object(kAmbientGull).state = kAmbientMoving;
    // Three ways to get null: the object is busy, the kind is the count itself, or it is below 0.
    // The kind has to be held against both ends before it is used to find an object.
    EXPECT_EQ(manager_->GetIdleObject(kAmbientGull), nullptr);
    EXPECT_EQ(manager_->GetIdleObject(kAmbientKindCount), nullptr);
    EXPECT_EQ(manager_->GetIdleObject(-1), nullptr);
}

// --- the frame's steps and the star trail ---

TEST_F(AmbientFixture, StepsComeInWholePeriodsAtMost64AndTheRestIsDropped) {
    manager_->OnHour(4, 5, 5);
    RecordingAmbientObject& gulls = Object(kAmbientGull);
    struct Case {
        uint64_t advance;
        std::vector<int> steps;
    };
    // Step gets the whole periods of a frame in one call. Two halves make a step because a
    // remainder is carried over; 65 and 100 periods are cut to 64, and what lies beyond is lost
    // along with the remainder. In the last case a half carried over plus three periods less 1
    // still makes three whole ones. With less than one period there is no call at all.
    const Case cases[] = {
        {kAmbientStepPeriod / 2, {}},
        {kAmbientStepPeriod / 2, {1}},
        {kAmbientStepPeriod * 20, {20}},
        {kAmbientStepPeriod * 65, {64}},
        {kAmbientStepPeriod * 100 + kAmbientStepPeriod / 2, {64}},
        // The half period above was dropped with the rest; this one is
        // kept towards the next step.
        {kAmbientStepPeriod / 2, {}},
        {kAmbientStepPeriod * 3 - 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        gulls.steps.clear();
        manager_->Update(int64_t(c.advance));
        EXPECT_EQ(gulls.steps, c.steps);
    }
}

TEST_F(AmbientFixture, HalfSpeedHalvesThePeriod) {
    manager_->OnHour(4, 5, 5);
    manager_->SetHalfSpeed(1);
    // One half-speed period is worth one step while the flag is set, and setting the flag back to
    // 0 brings the normal period back at once.
    manager_->Update(kAmbientHalfSpeedPeriod);
    EXPECT_EQ(Object(kAmbientGull).steps, std::vector<int>{1});
    manager_->SetHalfSpeed(0);
    EXPECT_EQ(manager_->StepPeriod(), kAmbientStepPeriod);
}

TEST_F(AmbientFixture, APausedFrameOnlyRendersAgain) {
    manager_->OnHour(4, 5, 5);
    RecordingAmbientObject& gulls = Object(kAmbientGull);
    manager_->AddStar({});
    const AmbientObjectRecord before = [&] {
        AmbientObjectRecord r;
        r.position = gulls.position;
        return r;
    }();
    manager_->Update(0);
    // A frame in which no time has passed still calls Step, with 0, unlike a frame with too little
    // time for a step, which makes no call. The 0 has the object render once; it does not move,
    // and the star keeps its full life.
    EXPECT_EQ(gulls.steps, std::vector<int>{0});
    EXPECT_EQ(gulls.models.size(), 1u);
    EXPECT_EQ(gulls.position, before.position);
    ASSERT_EQ(manager_->Stars().size(), 1u);
    EXPECT_EQ(manager_->Stars()[0].life, kAmbientStarLife);
}

TEST_F(AmbientFixture, AnEndedObjectLeavesAndTheNextIsStillStepped) {
    neighbours_.topStations = {{-1, {50, 50, 0}}};
    manager_->OnHour(4, 5, 5);
    manager_->SetEventDay(5);
    manager_->OnHour(4, 5, 12);
    ASSERT_EQ(ActiveKinds().size(), 2u);
    CAmbientObject* first = manager_->GetObject(0);
    // The first object ends inside its own Step and so takes itself off the list that Update is
    // walking. The second moves down to index 0 and must still get its step in this frame; a loop
    // that simply went on to index 1 would pass it by.
    static_cast<RecordingAmbientObject*>(first)->endOnStep = true;
    manager_->Update(kAmbientStepPeriod);
    ASSERT_EQ(manager_->ActiveObjects().size(), 1u);
    EXPECT_EQ(static_cast<RecordingAmbientObject*>(manager_->GetObject(0))->steps, std::vector<int>{1});
    EXPECT_EQ(first->state, kAmbientIdle);
}

TEST_F(AmbientFixture, StarsAreCappedAt128AndAgeByTheSteps) {
    std::array<ViewPoint, kViewCount> points{};
    for (int i = 0; i < 130; ++i) {
        points[0].x = float(i);
        manager_->AddStar(points);
    }
    // A reference, so the checks after each Update read the live list. The last star has x = 127,
    // which shows that numbers 128 and 129 were turned away and that no older star made room for
    // them.
    const std::vector<AmbientStar>& stars = manager_->Stars();
    ASSERT_EQ(stars.size(), kAmbientMostStars);
    EXPECT_EQ(stars.back().points[0].x, 127.0f);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        EXPECT_EQ(stars[i].index, int16_t(i));
        EXPECT_LT(stars[i].colour, 7);
        EXPECT_GE(stars[i].spin, 4);
        EXPECT_LE(stars[i].spin, 8);
    }
    // Copies, because the update changes the stars in place. Life falls by the ten steps, but the
    // angle moves by one spin for the whole Update. Even indexes turn forwards and odd ones back,
    // and there 360 is added so that the remainder does not come out below 0.
    const AmbientStar even = stars[0], odd = stars[1];
    manager_->Update(kAmbientStepPeriod * 10);
    EXPECT_EQ(stars[0].life, kAmbientStarLife - 10);
    EXPECT_EQ(stars[0].angle, (even.angle + even.spin) % 360);
    EXPECT_EQ(stars[1].angle, (odd.angle - odd.spin + 360) % 360);
    manager_->Update(kAmbientStepPeriod * 64);
    // Ten and then 64 steps leave 16, so a star lives for 90 steps in all. Another 16 bring it to
    // 0, and with that it leaves the list.
    EXPECT_EQ(stars[0].life, 16);
    manager_->Update(kAmbientStepPeriod * 16);
    EXPECT_TRUE(stars.empty());
}

TEST(AmbientNightAlphaRule, FollowsTheClock) {
    struct Case {
        int day, hour, minute;
        float alpha;
    };
    // After 3:00 the value falls as 1 - minute / 60, which is 0.25 at 3:45, and after 18:00 it
    // climbs as minute / 60, which is 0.1 at 18:06. It is 0 in the day and 1 through the night. On
    // the 24th and 25th it does not go below 0.4: the 0.25 of 3:45 is lifted to 0.4, while the 0.5
    // of 3:30 stands.
    const Case cases[] = {
        {24, 0, 0, 1.0f},
        {24, 2, 59, 1.0f},
        {24, 3, 0, 1.0f},
        {24, 3, 30, 0.5f},
        {24, 3, 45, 0.4f},
        {25, 3, 0, 1.0f},
        {26, 3, 45, 0.25f},
        {26, 3, 59, 1.0f / 60.0f},
        {26, 4, 0, 0.0f},
        {24, 12, 0, 0.4f},
        {26, 12, 0, 0.0f},
        {25, 17, 59, 0.4f},
        {31, 17, 59, 0.0f},
        {25, 18, 0, 0.4f},
        {26, 18, 0, 0.0f},
        {26, 18, 15, 0.25f},
        {26, 18, 30, 0.5f},
        {26, 18, 6, 0.1f},
        {24, 18, 6, 0.4f},
        {25, 19, 0, 1.0f},
        {26, 19, 0, 1.0f},
        {31, 23, 59, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.day << " " << c.hour << ":" << c.minute);
        EXPECT_NEAR(AmbientNightAlpha(c.day, c.hour, c.minute), c.alpha, 1e-6f);
    }
}

// --- the cell grid ---

class AmbientGrid : public AmbientFixture {
protected:
    // The order of arguments differs between the grids: CellFlags and the manager's CellAt take x,
    // y, level, the world grid's CellAt takes the level first, and NodeCount takes level, y, x.
    // The compiler does not notice when they are mixed up.
    int Flags(int x, int y, int level = 0) const { return manager_->CellFlags(x, y, level); }
};

TEST_F(AmbientGrid, OpenSeaIsFreeAndAnEnclosedLakeIsNot) {
    // An island with a lake in the middle, dry land along the east edge.
    Dry(50, 50, 70, 70);
    for (int y = 58; y <= 62; ++y)
        for (int x = 58; x <= 62; ++x) {
            Land(x, y).waterClass = kLandUnderWater;
            SetCorners(x, y, 0);
        }
    // The whole east edge is land, so the sea cannot be entered from that side. Water next to it,
    // such as (249, 128), must still come out as free, because it joins the sea elsewhere.
    Dry(250, 0, 255, 255);
    Rebuild();
    EXPECT_EQ(Flags(10, 10), 0);
    EXPECT_EQ(Flags(0, 0), 0);
    EXPECT_EQ(Flags(249, 128), 0);
    EXPECT_EQ(Flags(55, 55), kAmbientSolid);
    // This water is as low as the sea, but the island's dry land lies all round it. What the flood
    // cannot reach from outside is marked enclosed, so that it does not pass for open sea.
    EXPECT_EQ(Flags(60, 60), kAmbientEnclosed);
    EXPECT_EQ(Flags(252, 3), kAmbientSolid);
    // The flood's mark is gone everywhere.
    for (int y = 0; y < kAmbientSide; ++y)
        for (int x = 0; x < kAmbientSide; ++x) ASSERT_EQ(Flags(x, y) & kAmbientFloodMark, 0) << x << "," << y;
}

TEST_F(AmbientGrid, WaterBySteepLandIsShoreWithItsNeighbours) {
    Land(100, 100).coastTexture = 3;
    SetCorners(120, 100, 3); // under water, but its lowest corner above 2
    SetCorners(140, 100, 2);
    Land(0, 0).coastTexture = 3; // at the corner the neighbours are held on the map
    Rebuild();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The mark spreads by one cell, diagonals included, and (102, 100) is free again.
            // These cells lie in the open sea and still carry the enclosed mark, as the flood does
            // not take shore cells for open water.
            EXPECT_EQ(Flags(100 + dx, 100 + dy), kAmbientShore | kAmbientEnclosed);
            EXPECT_EQ(Flags(120 + dx, 100 + dy), kAmbientShore | kAmbientEnclosed);
        }
    EXPECT_EQ(Flags(102, 100), 0);
    EXPECT_EQ(Flags(140, 100), 0);
    EXPECT_EQ(Flags(1, 1) & kAmbientShore, kAmbientShore);
    EXPECT_EQ(Flags(2, 2), 0);
}

TEST_F(AmbientGrid, GroundFillsTheLevelsBelowTheLowestCorner) {
    struct Case {
        int height;
        int solidLevels; // above level 0
    };
    // A level is solid when four times its number is below the height. For 12 these are levels 1
    // and 2, since 4 and 8 are below it and 12 is not; 13 takes in level 3 as well, and 48 stops
    // at 11 in the same way.
    for (const Case& c : {Case{8, 1}, Case{12, 2}, Case{13, 3}, Case{48, 11}}) {
        SCOPED_TRACE(c.height);
        Dry(30, 30, 30, 30, c.height);
        Rebuild();
        EXPECT_EQ(Flags(30, 30, 0), kAmbientSolid);
        for (int level = 1; level < kAmbientLevels; ++level)
            EXPECT_EQ(Flags(30, 30, level), level <= c.solidLevels ? kAmbientSolid : 0) << level;
    }
}

TEST_F(AmbientGrid, StructuresMarkTheirCellsAndLeaveThemClearOnRemoval) {
    // Written straight into the world, so the manager learns of it from the rebuild. PutStructure
    // and RemoveStructure below change the manager's flags without one.
    grid_->CellAt(3, 20, 30)->category = CategoryHouses;
    Rebuild();
    EXPECT_EQ(Flags(20, 30, 3), kAmbientStructure);
    EXPECT_EQ(Flags(20, 30, 4), 0);
    PutStructure(CategoryHouses, 0, 0, 21, 30, 15);
    EXPECT_EQ(Flags(21, 30, 15), kAmbientStructure);
    RemoveStructure(3, 20, 30, 3);
    EXPECT_EQ(Flags(20, 30, 3), 0);
    // An empty cell reports nothing and changes nothing.
    manager_->OnStructureRemoved(1, 21, 30, 14);
    EXPECT_EQ(Flags(21, 30, 15), kAmbientStructure);
    // Neither column 300 nor level 16 is on the grid. Such a report has to be passed over, as
    // using it for an index would reach outside the cells.
    manager_->OnStructurePlaced(300, 0, 0);
    manager_->OnStructurePlaced(0, 0, 16);
}

TEST_F(AmbientGrid, ALandEditRecomputesGroundAndShoreOfItsRectangleOnly) {
    Dry(60, 60, 62, 62);
    Rebuild();
    ASSERT_EQ(Flags(61, 61), kAmbientSolid);
    // The land changes under the grid: one island cell drowns, a sea cell
    // turns dry.
    Land(61, 61).waterClass = kLandUnderWater;
    SetCorners(61, 61, 0);
    Dry(80, 80, 80, 80, 12);
    // The arguments are x, y, width and height. The drowned cell loses its ground, but the flood
    // is not run again, so it comes out as 0 and not as enclosed, although land still lies all
    // round it.
    UpdateRect(61, 61, 1, 1);
    EXPECT_EQ(Flags(61, 61), 0); // the enclosed mark is not redone
    EXPECT_EQ(Flags(80, 80), 0); // outside the rectangle
    // Covers columns and rows 78 to 82 and so takes in (80, 80). Its height of 12 makes levels 1
    // and 2 solid as well as level 0.
    UpdateRect(78, 78, 5, 5);
    EXPECT_EQ(Flags(80, 80), kAmbientSolid);
    EXPECT_EQ(Flags(80, 80, 2), kAmbientSolid);
    // Rectangles reaching off the map are clipped.
    UpdateRect(-5, -5, 10, 10);
    UpdateRect(250, 250, 100, 100);
    EXPECT_EQ(Flags(0, 0), 0);
}

TEST_F(AmbientGrid, LinkedObjectsAreCountedAndDrawnFromTheirCells) {
    struct Case {
        int direction;
        std::vector<int> drawnFrom; // node indices in the block
    };
    UseView();
    RecordingAmbientObject& whale = Object(kAmbientWhale);
    whale.state = kAmbientMoving;
    whale.cell = {40, 50, 0};
    whale.LinkBlock();
    // The block is three by three around the whale's cell: rows 49 to 51 and columns 39 to 41. The
    // corner at row 51, column 41 belongs to it, row 52 does not, and a column off the map, 300,
    // simply counts 0.
    ASSERT_EQ(whale.linkCount, 9);
    EXPECT_EQ(manager_->NodeCount(0, 50, 40), 1);
    EXPECT_EQ(manager_->NodeCount(0, 51, 41), 1);
    EXPECT_EQ(manager_->NodeCount(0, 52, 40), 0);
    EXPECT_EQ(manager_->NodeCount(0, 50, 300), 0);
    // The nodes are numbered row by row, so 7 is row 51, column 40. Two of the nine cells draw the
    // whale, and which two goes round the block with the view: the third row, the first column,
    // the first row, the third column. Drawing from all nine would paint it nine times.
    for (const Case& c : {Case{0, {7, 8}}, Case{1, {3, 6}}, Case{2, {0, 1}}, Case{3, {2, 5}}}) {
        SCOPED_TRACE(c.direction);
        view_->direction = c.direction;
        std::vector<int> drawn;
        for (int index = 0; index < 9; ++index) {
            whale.draws.clear();
            manager_->DrawCell(0, 49 + index / 3, 39 + index % 3, 0.0f, 0.0f, 1.0f);
            if (!whale.draws.empty()) drawn.push_back(index);
        }
        EXPECT_EQ(drawn, c.drawnFrom);
    }
    manager_->DrawCell(16, 0, 0, 0.0f, 0.0f, 1.0f);
    whale.End();
    EXPECT_EQ(manager_->NodeCount(0, 50, 40), 0);
}

TEST_F(AmbientGrid, ABlockAtTheMapsEdgeLinksOnlyItsCellsOnTheMap) {
    RecordingAmbientObject& whale = Object(kAmbientWhale);
    whale.cell = {0, 0, 0};
    whale.LinkBlock();
    // Five of the nine cells around (0, 0) lie off the map, which leaves (0, 0), (1, 0), (0, 1)
    // and (1, 1). The count has to be that of the links really made, so that Unlink takes out
    // these and no others.
    EXPECT_EQ(whale.linkCount, 4);
    whale.Unlink();
    EXPECT_EQ(manager_->NodeCount(0, 0, 0), 0);
}

TEST_F(AmbientGrid, RebuildingEndsTheLinkedObjects) {
    RecordingAmbientObject& whale = Object(kAmbientWhale);
    whale.state = kAmbientMoving;
    whale.cell = {40, 50, 0};
    manager_->Activate(&whale);
    // A rebuild starts the cells' lists afresh. An object that still counted on its old links
    // would later unlink itself from lists it is no longer in, so it is ended along with them.
    whale.LinkBlock();
    Rebuild();
    EXPECT_EQ(whale.state, kAmbientIdle);
    EXPECT_TRUE(ActiveKinds().empty());
    EXPECT_EQ(manager_->NodeCount(0, 50, 40), 0);
}

// --- a load over the kept grid ---

// What a build makes of every cell, and the length of its list: the flags
// of every cell, then the node counts.
std::vector<uint8_t> GridImage(const CAmbientObjectManager& manager) {
    std::vector<uint8_t> image;
    // Flags and counts take 16 * 256 * 256 bytes each, about two million together, so the room is
    // set aside once instead of growing on the way.
    image.reserve(2 * std::size_t(kAmbientLevels) * kAmbientSide * kAmbientSide);
    for (int level = 0; level < kAmbientLevels; ++level)
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x) image.push_back(uint8_t(manager.CellFlags(x, y, level)));
    for (int level = 0; level < kAmbientLevels; ++level)
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x) image.push_back(uint8_t(manager.NodeCount(level, y, x)));
    return image;
}

// A structure type three levels tall or more, standing alone in its cell.
const StructureTypeRecord& TallType() {
    // The first type that fits is taken, so the result is the same at each call, and the reference
    // stays good because the table is a global one. Should no type fit, the exception makes the
    // test fail with its reason.
    for (const StructureTypeRecord& type : StructureTypeTable)
        if (type.heightLevels >= 3 && type.category != CategoryPort && type.category != CategoryAirport &&
            type.category != CategoryFactory && type.category != CategoryMaterialYard)
            return type;
    throw std::logic_error("no structure type of three levels");
}

// Declared ahead because the two need each other: a change is a function on the fixture, and the
// fixture has a change as its parameter. A plain function pointer means that the lambdas in the
// table below cannot capture anything.
class AmbientKeptGrid;
struct GridChange {
    const char* name;
    void (*apply)(AmbientKeptGrid&);
};

// A built grid under an island with a lake, a tall structure and a whale
// linked into its cells; then a change, and a load.
class AmbientKeptGrid : public AmbientGrid, public ::testing::WithParamInterface<GridChange> {
public:
    void SetUp() override {
        AmbientGrid::SetUp();
        Dry(50, 50, 70, 70);
        for (int y = 58; y <= 62; ++y)
            for (int x = 58; x <= 62; ++x) {
                Land(x, y).waterClass = kLandUnderWater;
                SetCorners(x, y, 0);
            }
        // The tall structure stands in the world before the build, while the structure table is
        // not loaded yet. The case that loads the table relies on this: with the heights known, a
        // fresh build marks other cells than this one did.
        CellRecord& tall = *grid_->CellAt(2, 30, 30);
        tall.category = TallType().category;
        tall.subtype = TallType().subtype;
        Rebuild();
        RecordingAmbientObject& whale = Object(kAmbientWhale);
        whale.state = kAmbientMoving;
        whale.cell = {40, 50, 0};
        manager_->Activate(&whale);
        // Linked after the build, since Rebuild ends the objects that are linked and would leave
        // the cases without a whale.
        whale.LinkBlock();
    }
    void TearDown() override {
        // types_ belongs to this fixture and goes with it, so the global pointer is cleared first
        // and does not outlive the table.
        SingletonTable.structureTable = nullptr;
        AmbientGrid::TearDown();
    }
    // The grid a manager that never built one makes of the world and land
    // as they are now.
    static std::vector<uint8_t> FreshImage() {
        // It reads the same global world, land and structure table as manager_ but has no earlier
        // grid to fall back on, so its cells depend on their present state alone. It also has no
        // objects linked, so its node counts are 0.
        CAmbientObjectManager fresh;
        fresh.RebuildGrid();
        return GridImage(fresh);
    }
    void LoadStructureTable() {
        // The loader hands back an empty texture, so that loading the types needs no images.
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
        SingletonTable.structureTable = types_.get();
    }

    using AmbientGrid::Dry;
    using AmbientGrid::Land;
    using AmbientGrid::SetCorners;
    using AmbientGrid::SettleLand;
    using AmbientGrid::UpdateRect;
    std::unique_ptr<CWorldGrid> otherWorld_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    CWorldGrid& World() { return *grid_; }
    CAmbientObjectManager& Manager() { return *manager_; }
};

TEST_P(AmbientKeptGrid, ALoadAfterTheChangeGivesTheGridOfAFreshBuild) {
    GetParam().apply(*this);
    // Taken after the change and before the load. The assertion that follows guards the test
    // itself: were the two grids equal already, a load that did nothing to the cells would pass.
    const std::vector<uint8_t> fresh = FreshImage();
    // The change shows: the grid as it stands is not the fresh one.
    ASSERT_NE(GridImage(*manager_), fresh);
    // The block holds no airports and no objects, so what is left to compare is the grid. A load
    // may keep the cells it has when nothing beneath them has changed; each case is a change that
    // it has to notice, and the whale's links have to go as well.
    ASSERT_EQ(manager_->Load(BlockOf({}, {})), 1);
    EXPECT_EQ(GridImage(*manager_), fresh);
}

// The first case changes nothing, so there the two images differ by the whale's node counts alone.
// The others alter the world, the land, the structure heights or the manager's own flags, mostly
// without telling the manager, and some swap a global pointer for another one or for null.
const GridChange kGridChanges[] = {
    {"NoneButTheObjectsLinks", [](AmbientKeptGrid&) {}},
    {"AStructureWrittenIntoTheWorld",
        [](AmbientKeptGrid& t) { t.World().CellAt(5, 40, 40)->category = CategoryHouses; }},
    {"AStructureClearedFromTheWorld", [](AmbientKeptGrid& t) { *t.World().CellAt(2, 30, 30) = CellRecord{}; }},
    {"AnotherWorldGrid", [](AmbientKeptGrid& t) { SingletonTable.worldGrid = t.otherWorld_.get(); }},
    {"NoWorldGrid", [](AmbientKeptGrid&) { SingletonTable.worldGrid = nullptr; }},
    {"TheStructureHeightsArrive", [](AmbientKeptGrid& t) { t.LoadStructureTable(); }},
    {"LandTurnedDry",
        [](AmbientKeptGrid& t) {
            t.Dry(120, 120, 121, 121, 8);
            t.SettleLand();
        }},
    {"LandRaised",
        [](AmbientKeptGrid& t) {
            t.SetCorners(55, 55, 30);
            t.SettleLand();
        }},
    {"ACoastOnTheWater", [](AmbientKeptGrid& t) { t.Land(100, 100).coastTexture = 3; }},
    {"NoLand", [](AmbientKeptGrid&) { SingletonTable.land = nullptr; }},
    {"ACellChangedByHand", [](AmbientKeptGrid& t) { t.Manager().CellAt(10, 10, 0)->flags = kAmbientSolid; }},
    // The land comes back to what the grid was built from, but the update
    // of the drowned cell's rectangle has taken its ground away.
    {"ALandEditTakenBackWithoutNotice",
        [](AmbientKeptGrid& t) {
            t.Land(52, 52).waterClass = kLandUnderWater;
            t.SetCorners(52, 52, 0);
            t.UpdateRect(52, 52, 1, 1);
            t.Dry(52, 52, 52, 52);
            t.SettleLand();
        }},
};

INSTANTIATE_TEST_SUITE_P(Changes, AmbientKeptGrid, ::testing::ValuesIn(kGridChanges),
    [](const auto& info) { return std::string(info.param.name); });

// --- the path search ---

class AmbientPaths : public AmbientGrid {
protected:
    void SetUp() override {
        AmbientGrid::SetUp();
        // A wall across the sea with one gap.
        Dry(100, 0, 100, 255);
        // The wall takes up column 100 from the top of the map to the bottom, so a way from one
        // side to the other has to go through this one cell.
        Land(100, 200).waterClass = kLandUnderWater;
        SetCorners(100, 200, 0);
        Rebuild();
    }
    static bool Adjacent(AmbientRoutePoint a, AmbientRoutePoint b) {
        // A step may go straight or diagonally, but it may not stay in place or change the level.
        return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && a.level == b.level && !(a == b);
    }
    // The unsmoothed way from (90, 150) to (110, 150) through the gap at
    // `gap` (50 rows off): 50 rows there and back, the 10 columns on each
    // side taken diagonally on the way, every step to a free neighbour.
    void ExpectWayThrough(const std::vector<AmbientRoutePoint>& route, AmbientRoutePoint gap) {
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(route.front(), (AmbientRoutePoint{90, 150, 0}));
        EXPECT_EQ(route.back(), (AmbientRoutePoint{110, 150, 0}));
        EXPECT_EQ(route.size(), 101u);
        for (std::size_t i = 1; i < route.size(); ++i) {
            EXPECT_TRUE(Adjacent(route[i - 1], route[i])) << i;
            EXPECT_EQ(Flags(route[i].x, route[i].y), 0) << i;
        }
        EXPECT_NE(std::find(route.begin(), route.end(), gap), route.end());
    }
};

TEST_F(AmbientPaths, FindsAStepByStepWayThroughTheGap) {
    std::vector<AmbientRoutePoint> route;
    // The last two arguments are the smoothing, off with 0, and the most points the way may have,
    // with -1 for no limit.
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, -1), 1);
    ExpectWayThrough(route, {100, 200, 0});
}

TEST_F(AmbientPaths, GivesUpPastTheLimit) {
    std::vector<AmbientRoutePoint> route;
    EXPECT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, 100), 0);
    EXPECT_TRUE(route.empty());
    // The limit counts points with the start included. The way has 101, so 100 was too few and 101
    // is enough; ten columns along the open sea likewise need 11. The search that gave up has left
    // the route empty.
    EXPECT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, 101), 1);
    EXPECT_EQ(manager_->FindPath({10, 10, 0}, {20, 10, 0}, route, 0, 11), 1);
    EXPECT_EQ(manager_->FindPath({10, 10, 0}, {20, 10, 0}, route, 0, 10), 0);
}

// A search leaves nothing behind: after a found way and a given-up one over
// this sea, the gap moves and the next search takes the new gap exactly as
// a first search would.
TEST_F(AmbientPaths, ASearchOverAChangedSeaIgnoresTheLastOne) {
    std::vector<AmbientRoutePoint> route;
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, -1), 1);
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, 100), 0);
    // The old gap is closed and a new one opened at row 100, which is 50 rows to the other side of
    // row 150, so the way is again 101 points long. Costs or marks left over from the two earlier
    // searches would cut it short or lead it elsewhere.
    Dry(100, 200, 100, 200);
    Land(100, 100).waterClass = kLandUnderWater;
    SetCorners(100, 100, 0);
    Rebuild();
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 0, -1), 1);
    ExpectWayThrough(route, {100, 100, 0});
    // Back the other way over the same sea: the mirror of that way.
    std::vector<AmbientRoutePoint> back;
    ASSERT_EQ(manager_->FindPath({110, 150, 0}, {90, 150, 0}, back, 0, -1), 1);
    EXPECT_EQ(back.size(), 101u);
    EXPECT_NE(std::find(back.begin(), back.end(), AmbientRoutePoint{100, 100, 0}), back.end());
}

TEST_F(AmbientPaths, RefusesBlockedEndsAndOtherLevels) {
    std::vector<AmbientRoutePoint> route;
    EXPECT_EQ(manager_->FindPath({100, 10, 0}, {110, 150, 0}, route, 0, -1), 0);
    EXPECT_EQ(manager_->FindPath({90, 150, 0}, {100, 10, 0}, route, 0, -1), 0);
    EXPECT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 1}, route, 0, -1), 0);
    EXPECT_EQ(manager_->FindPath({90, 150, 0}, {256, 150, 0}, route, 0, -1), 0);
    // A start that is also the goal gives a way of one point, even with smoothing on, since there
    // is no leg to look at.
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {90, 150, 0}, route, 1, -1), 1);
    EXPECT_EQ(route, (std::vector<AmbientRoutePoint>{AmbientRoutePoint{90, 150, 0}}));
}

TEST_F(AmbientPaths, SmoothingKeepsOnlyClearStraightLegs) {
    std::vector<AmbientRoutePoint> route;
    ASSERT_EQ(manager_->FindPath({90, 150, 0}, {110, 150, 0}, route, 1, -1), 1);
    EXPECT_EQ(route.front(), (AmbientRoutePoint{90, 150, 0}));
    EXPECT_EQ(route.back(), (AmbientRoutePoint{110, 150, 0}));
    // The hundred steps come down to a few legs, one of them through the gap.
    EXPECT_LE(route.size(), 6u);
    EXPECT_NE(std::find(route.begin(), route.end(), AmbientRoutePoint{100, 200, 0}), route.end());
    for (std::size_t i = 1; i < route.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(manager_->LineClear(route[i - 1], route[i]));
        // Walked in fine steps, no leg touches the wall.
        for (int k = 0; k <= 1000; ++k) {
            // LineClear cannot vouch for itself, so the leg is walked a second time without it.
            // The 0.5 moves from a cell's corner to its centre, the cast to int gives the cell,
            // and column 100 may be entered at row 200 alone. A leg of 50 rows is looked at every
            // 0.05 of a row.
            const float t = float(k) / 1000.0f;
            const float x = float(route[i - 1].x) + 0.5f + t * float(route[i].x - route[i - 1].x);
            const float y = float(route[i - 1].y) + 0.5f + t * float(route[i].y - route[i - 1].y);
            ASSERT_FALSE(int(x) == 100 && int(y) != 200) << x << "," << y;
        }
    }
}

TEST_F(AmbientPaths, LinesAcrossTheWallAreNotClear) {
    // Three lines: one straight through the wall, one along the gap's own row, and a long slanting
    // one that stays west of the wall all the way.
    EXPECT_FALSE(manager_->LineClear({90, 150, 0}, {110, 150, 0}));
    EXPECT_TRUE(manager_->LineClear({90, 200, 0}, {110, 200, 0}));
    EXPECT_TRUE(manager_->LineClear({10, 10, 0}, {90, 250, 0}));
}

// --- routes ---

TEST_F(AmbientFixture, GullsCrossTheMapNorthInAprilAndSouthOtherwise) {
    for (const int month : {4, 10}) {
        SCOPED_TRACE(month);
        // April's gulls enter at row 255 and leave at row 0, and for October the ends change
        // places. The columns are not fixed, so the test asks for the range from 64 to 192, the
        // middle half of the map, instead of one value.
        ASSERT_EQ(manager_->BuildRoute(kAmbientGull, month), 1);
        const std::vector<AmbientRoutePoint>& route = manager_->Route();
        ASSERT_EQ(route.size(), 3u);
        EXPECT_EQ(route[0].y, month == 4 ? 255 : 0);
        EXPECT_EQ(route[1].y, 128);
        EXPECT_EQ(route[2].y, month == 4 ? 0 : 255);
        for (const AmbientRoutePoint& p : route) {
            EXPECT_GE(p.x, 64);
            EXPECT_LE(p.x, 192);
            EXPECT_EQ(p.level, 12);
        }
    }
}

// Entry and exit on opposite sides of the map.
bool Opposite(AmbientRoutePoint a, AmbientRoutePoint b) {
    return (
        (a.y == 0 && b.y == 255) || (a.y == 255 && b.y == 0) || (a.x == 0 && b.x == 255) || (a.x == 255 && b.x == 0));
}

TEST_F(AmbientFixture, SantaToursTheRankedStationsWithDoubledEnds) {
    neighbours_.stations = {{40, 40, 2}, {80, 90, 1}, {120, 60, 0}};
    // The sides of entry and exit depend on the random numbers, so several seeds are tried; the
    // stations between them must be the same each time.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SeedRandom(seed);
        ASSERT_EQ(manager_->BuildRoute(kAmbientSanta, -1), 1);
        const std::vector<AmbientRoutePoint>& route = manager_->Route();
        // Two points for the entry, three stations in the order of their rank and two for the
        // exit. The midpoint of two equal points is the point itself, so a flight through the
        // midpoints, as MoveByTime makes it, would begin and end right at the map's edge.
        ASSERT_EQ(route.size(), 7u);
        EXPECT_EQ(route[0], route[1]);
        EXPECT_EQ(route[5], route[6]);
        EXPECT_EQ(route[2], (AmbientRoutePoint{40, 40, 13}));
        EXPECT_EQ(route[3], (AmbientRoutePoint{80, 90, 13}));
        EXPECT_EQ(route[4], (AmbientRoutePoint{120, 60, 13}));
        EXPECT_TRUE(Opposite(route[0], route[6]));
    }
    EXPECT_EQ(neighbours_.rankedAsked.back(), (std::array<int, 2>{kSantaStations, -1}));
}

TEST_F(AmbientFixture, TheEventObjectsFlyOverOneStationOrFailWithoutAny) {
    neighbours_.topStations = {{-1, {10, 20, 0}}};
    for (const int kind : {kAmbientAirship, kAmbientHelicopter, kAmbientUfo}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(manager_->BuildRoute(kind, 0), 1);
        const std::vector<AmbientRoutePoint>& route = manager_->Route();
        ASSERT_EQ(route.size(), 3u);
        EXPECT_EQ(route[1], (AmbientRoutePoint{10, 20, AmbientAltitudeTable[std::size_t(kind)]}));
        EXPECT_TRUE(Opposite(route[0], route[2]));
    }
    neighbours_.topStations.clear();
    // A build that fails also empties the route, so a caller does not find the one built for the
    // kind before.
    EXPECT_EQ(manager_->BuildRoute(kAmbientAirship, 0), 0);
    EXPECT_TRUE(manager_->Route().empty());
    EXPECT_EQ(manager_->BuildRoute(kAmbientKindCount, 0), 0);
    // The whale finds its own way.
    EXPECT_EQ(manager_->BuildRoute(kAmbientWhale, 0), 1);
    EXPECT_TRUE(manager_->Route().empty());
}

TEST_F(AmbientFixture, TheUfoToursOnlyWhenMoreThanEightStationsRank) {
    neighbours_.topStations = {{1, {10, 20, 0}}};
    // Together with the rule of more than eight, these stations are one too few, so no seed may
    // bring a tour and the route keeps its three points.
    for (int i = 0; i < 8; ++i) neighbours_.stations.push_back({int16_t(10 + i), 30, 0});
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        ASSERT_EQ(manager_->BuildRoute(kAmbientUfo, 1), 1);
        ASSERT_EQ(manager_->Route().size(), 3u) << seed;
    }
    // With a ninth the chance is 3 in 1,001: some of many draws tour.
    neighbours_.stations.push_back({90, 30, 0});
    int tours = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        SeedRandom(seed);
        ASSERT_EQ(manager_->BuildRoute(kAmbientUfo, 1), 1);
        // Nine stations and the two doubled ends make 9 + 4 = 13 points, which tells a tour from
        // the flight over one station. About nine tours are to be expected from 3,000 draws, so
        // the bounds of 1 and 29 leave wide room; with fixed seeds the count does not change from
        // run to run.
        if (manager_->Route().size() == 13u) {
            ++tours;
            EXPECT_EQ(manager_->Route()[2], (AmbientRoutePoint{10, 30, 14}));
        }
    }
    EXPECT_GT(tours, 0);
    EXPECT_LT(tours, 30);
}

// --- section 20 ---

using Bytes = std::vector<uint8_t>;

Bytes SaveOf(const CAmbientObjectManager& manager) {
    Bytes bytes(std::size_t(manager.GetSaveSize()), 0xAA);
    // An EXPECT and not an ASSERT, which cannot be used in a function that returns a value. The
    // caller therefore gets its bytes even after a failed save, with 0xAA wherever nothing was
    // written.
    EXPECT_EQ(manager.Save(bytes, bytes.size()), 1);
    return bytes;
}

class AmbientSection : public AmbientFixture {
protected:
    // Two objects under way, two airports, whale flags and an event day.
    void FillManager() {
        neighbours_.topStations = {{0, {60, 70, 0}}};
        // With the jet refusing to start, the active list holds the calendar's objects alone,
        // although there are two airports to serve.
        Object(kAmbientJet).startSucceeds = false;
        manager_->AddAirport(30, 40, 2, 1);
        manager_->AddAirport(90, 40, 0, 3);
        // Airport 1 begins with four hours of rest. Of the three hours passed below, 5, 12 and 3,
        // only noon lies in the working day, so 3 are left when the state is saved.
        manager_->SetRestHours(1, 4);
        manager_->OnHour(4, 5, 5);
        manager_->SetEventDay(9);
        manager_->OnHour(3, 9, 12);
        manager_->OnHour(2, 1, 3);
        // Five steps take the objects off their starting points, so a load that merely put them
        // back at the start of their paths would be found out.
        manager_->Update(kAmbientStepPeriod * 5);
        // The order is by level, lowest first, and not by the time of starting: the gulls started
        // first and stand last.
        ASSERT_EQ(ActiveKinds(), (std::vector<int>{kAmbientWhale, kAmbientAirship, kAmbientGull}));
    }
};

// A saved game may hold any serial: past the top of its type the serials
// run on below 0.
TEST_F(AmbientSection, TheSerialRunsOnPastTheTopOfItsType) {
    Bytes saved = SaveOf(*manager_);
    const int32_t top = std::numeric_limits<int32_t>::max();
    // The serial follows the four 32-bit words for layout, size, number of objects and number of
    // airports, hence byte 16.
    std::memcpy(&saved[16], &top, 4);
    ASSERT_EQ(manager_->Load(saved), 1);
    ASSERT_EQ(manager_->Serial(), top);
    manager_->OnHour(4, 5, 5);
    ASSERT_EQ(Object(kAmbientGull).starts.size(), 1u);
    EXPECT_EQ(Object(kAmbientGull).starts[0][0], top);
    // Adding 1 to the largest int32_t in signed arithmetic is undefined in C++, so the count has
    // to be made to wrap, for example by adding in uint32_t.
    EXPECT_EQ(manager_->Serial(), std::numeric_limits<int32_t>::min());
}

TEST_F(AmbientSection, RoundTripsTheAirportsTheCalendarAndTheObjectsUnderWay) {
    FillManager();
    const Bytes saved = SaveOf(*manager_);
    ASSERT_EQ(CAmbientObjectManager::CheckSection(saved), 1);
    os::ByteReader header(saved);
    EXPECT_EQ(header.u32(), kAmbientSectionLayout);
    EXPECT_EQ(header.u32(), saved.size());
    EXPECT_EQ(header.u32(), 3u);
    EXPECT_EQ(header.u32(), 2u);

    const auto positions = [&] {
        std::vector<std::array<float, 3>> p;
        for (const CAmbientObject* o : manager_->ActiveObjects()) p.push_back(o->position);
        return p;
    }();
    const int32_t serial = manager_->Serial();
    const int32_t chosen = manager_->ChosenAirportId();
    const std::vector<AmbientAirportRecord> airports = manager_->Airports();
    // Ends the flights and adds a third airport, so that the load has to replace what is there and
    // cannot merely find the right state in place.
    manager_->EndAll();
    manager_->AddAirport(1, 1, 0, 0);
    ASSERT_EQ(manager_->Load(saved), 1);
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{kAmbientWhale, kAmbientAirship, kAmbientGull}));
    std::vector<std::array<float, 3>> loaded;
    for (const CAmbientObject* o : manager_->ActiveObjects()) loaded.push_back(o->position);
    EXPECT_EQ(loaded, positions);
    EXPECT_EQ(manager_->Serial(), serial);
    EXPECT_EQ(manager_->EventDay(), 9);
    EXPECT_EQ(manager_->WhaleFlags()[1], kWhaleCameFlag);
    ASSERT_EQ(manager_->Airports().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const AmbientAirportRecord &a = manager_->Airports()[i], &b = airports[i];
        EXPECT_EQ(std::tie(a.x, a.y, a.level, a.id, a.direction, a.restHours),
            std::tie(b.x, b.y, b.level, b.id, b.direction, b.restHours));
    }
    EXPECT_EQ(manager_->Airports()[1].restHours, 3); // one hour of fees passed
    EXPECT_EQ(manager_->NextAirportId(), 2);
    EXPECT_EQ(manager_->ChosenAirportId(), chosen);
    // A second save has to give the same bytes, which also covers the fields that were not
    // compared one by one above.
    EXPECT_EQ(SaveOf(*manager_), saved);
}

TEST_F(AmbientSection, AGroundedJetIsLoadedFirst) {
    AmbientObjectRecord jet = RecordOf(kAmbientJet);
    // State 6 puts the jet ahead of the gulls although its record comes second in the block. With
    // state 7 further down the jet stays behind them. The second load runs over the objects of the
    // first, which it has to replace.
    jet.state = 6;
    const Bytes block = BlockOf({}, {RecordOf(kAmbientGull), jet});
    ASSERT_EQ(manager_->Load(block), 1);
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{kAmbientJet, kAmbientGull}));
    jet.state = 7;
    ASSERT_EQ(manager_->Load(BlockOf({}, {RecordOf(kAmbientGull), jet})), 1);
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{kAmbientGull, kAmbientJet}));
}

TEST_F(AmbientSection, AnEmptyBlockOrAnotherLayoutIsTheEmptyState) {
    FillManager();
    // The layout word here is 7 instead of 8, and the block with two bytes is too short to hold
    // that word at all. Both are treated like an empty block: the check takes them, and the load
    // gives the empty state instead of a refusal.
    const Bytes otherLayout = {7, 0, 0, 0, 1, 2, 3};
    for (const Bytes& block : {Bytes{}, otherLayout, Bytes{8, 0}}) {
        SCOPED_TRACE(block.size());
        // Set again in each round, so that each of the three blocks has an airport and an event
        // day to clear away.
        manager_->AddAirport(1, 1, 0, 0);
        manager_->SetEventDay(30);
        EXPECT_EQ(CAmbientObjectManager::CheckSection(block), 1);
        ASSERT_EQ(manager_->Load(block), 1);
        EXPECT_TRUE(ActiveKinds().empty());
        EXPECT_TRUE(manager_->Airports().empty());
        EXPECT_EQ(manager_->ChosenAirportId(), -1);
        // The event day is drawn anew from 1 to 25, so the 30 set above lies outside the range and
        // cannot pass for a fresh one.
        EXPECT_GE(manager_->EventDay(), 1);
        EXPECT_LE(manager_->EventDay(), 25);
    }
}

// The block is made by a function that the test calls, so a case in the table is no more than its
// name and a pointer.
struct SectionRefusal {
    const char* name;
    Bytes (*make)();
};

// A record that the check takes as it stands, so that a case which changes one field of it is
// refused on account of that field.
AmbientAirportRecord Airport() { return AmbientAirportRecord{30, 40, 2, 0, 1, 0}; }
Bytes Patched(Bytes b, std::size_t at, uint32_t value) {
    // The writer is given just the four bytes to change, so a patch cannot run into the next
    // field. The block came in by value, and the caller's own stays as it was.
    os::ByteWriter out(std::span<uint8_t>(b).subspan(at, 4));
    out.u32(value);
    return b;
}
// The offset of the first object record of a block with n airports.
constexpr std::size_t FirstRecord(std::size_t airports) { return kAmbientSectionHeaderSize + 16 * airports; }

// Bytes 8 and 12 of a block hold the numbers of objects and of airports. 0x10000000 airports of 16
// bytes come to 2^32, which is 0 in 32 bits, so a size worked out in that width would let the
// number through. A record's size and its number of points are patched one at a time, as either
// may contradict the other.
const SectionRefusal kSectionRefusals[] = {
    {"HeaderCutShort",
        [] {
            // The layout word is 8, so the block is not passed over as one of another layout. It
            // claims 56 bytes and holds eight.
            return Bytes{8, 0, 0, 0, 56, 0, 0, 0};
        }},
    {"AirportOffTheMap",
        [] {
            AmbientAirportRecord a = Airport();
            // Columns run from 0 to 255, levels from 0 to 15 and directions from 0 to 3; this case
            // and the next two each take the first value past the end.
            a.x = 256;
            return BlockOf({a}, {});
        }},
    {"AirportAboveTheTopLevel",
        [] {
            AmbientAirportRecord a = Airport();
            a.level = 16;
            return BlockOf({a}, {});
        }},
    {"AirportFacingPastTheLastDirection",
        [] {
            AmbientAirportRecord a = Airport();
            a.direction = 4;
            return BlockOf({a}, {});
        }},
    {"MoreAirportsThanBytes", [] { return Patched(BlockOf({Airport()}, {}), 12, 0x10000000u); }},
    {"MoreObjectsThanBytes", [] { return Patched(BlockOf({}, {RecordOf(5)}), 8, 0xFFFFFFFFu); }},
    {"ATrailingByte",
        [] {
            Bytes b = BlockOf({}, {RecordOf(5)});
            // The records are right in themselves, but the block is now one byte longer than they
            // and the header account for.
            b.push_back(0);
            return b;
        }},
    {"RecordSizeNotItsPoints", [] { return Patched(BlockOf({}, {RecordOf(5)}), FirstRecord(0), 232 + 56 * 2); }},
    {"PointCountNotItsSize", [] { return Patched(BlockOf({}, {RecordOf(5)}), FirstRecord(0) + 224, 2); }},
    {"KindPastTheLast",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.kind = 7;
            return BlockOf({}, {r});
        }},
    {"TwoObjectsOfOneKind",
        [] {
            // The manager has one object for each kind, so a second record of the same kind would
            // have nowhere of its own to go.
            return BlockOf({}, {RecordOf(5), RecordOf(5)});
        }},
    {"AnIdleObject",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.state = kAmbientIdle;
            return BlockOf({}, {r});
        }},
    {"PathIndexBeyondThePath",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            // The record has three points, so 2 is the last index there is, and 3 would read past
            // the end of the path.
            r.pathIndex = 3;
            return BlockOf({}, {r});
        }},
    {"NegativePathIndex",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.pathIndex = -1;
            return BlockOf({}, {r});
        }},
    {"CellOffTheGrid",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.cell.level = 16;
            return BlockOf({}, {r});
        }},
    {"PathPointOffTheGrid",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.path[2].cell.x = -1;
            return BlockOf({}, {r});
        }},
    {"PositionNotANumber",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            // Comparisons with NaN are false, so a test for values below the least or above the
            // greatest would let it through. The question has to be whether the value lies inside
            // the range.
            r.position[0] = std::numeric_limits<float>::quiet_NaN();
            return BlockOf({}, {r});
        }},
    // A point far off the map flung its object off the grid.
    {"PathPointPositionFarOffTheMap",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            // These numbers are finite, so it is not enough to ask for that; each point has to be
            // held against the bounds of the map.
            r.path[1].position = {6416.0f, -128.0f, -4.9e32f};
            return BlockOf({}, {r});
        }},
    {"PositionOffTheMap",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            // Rows grow towards negative z, so on the map z is not above 0, and 1 lies just
            // outside row 0.
            r.position[2] = 1.0f;
            return BlockOf({}, {r});
        }},
    {"SegmentBlendBelowZero",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            // t is the part of the segment already behind the object, from 0 to 1. A value outside
            // that would carry the position beyond the segment's ends even though the points are
            // on the map.
            r.t = -1e30f;
            return BlockOf({}, {r});
        }},
    {"SegmentBlendPastOne",
        [] {
            AmbientObjectRecord r = RecordOf(5);
            r.t = 1.5f;
            return BlockOf({}, {r});
        }},
    {"JetAirportFacingPastTheLastDirection",
        [] {
            AmbientObjectRecord r = RecordOf(kAmbientJet);
            r.kindFields[kJetAirportDirectionField] = 4;
            return BlockOf({}, {r});
        }},
    {"WhaleRegionPastTheLast",
        [] {
            AmbientObjectRecord r = RecordOf(kAmbientWhale);
            r.kindFields[kWhaleRegionField] = 16;
            return BlockOf({}, {r});
        }},
    {"WhaleRegionNegative",
        [] {
            AmbientObjectRecord r = RecordOf(kAmbientWhale);
            // Four bytes of 0xFF read as -1 in a signed 32-bit field, so a check of the upper end
            // alone, 15, would miss this one.
            std::fill_n(r.kindFields.begin() + kWhaleRegionField, 4, uint8_t(0xFF));
            return BlockOf({}, {r});
        }},
};

class AmbientSectionRefusal : public AmbientSection, public ::testing::WithParamInterface<SectionRefusal> {};

// A refused block changes nothing: the objects fly on, the airports and the
// calendar values stay, and the grid is not built again (a build would take
// the mark set by hand away).
TEST_P(AmbientSectionRefusal, IsRefusedByTheCheckAndTheLoadAndChangesNothing) {
    const Bytes block = GetParam().make();
    EXPECT_EQ(CAmbientObjectManager::CheckSection(block), 0);
    FillManager();
    manager_->CellAt(3, 3, 0)->flags = kAmbientSolid;
    const std::vector<int> kinds = ActiveKinds();
    // Comparing saved sections covers the objects, the airports and the calendar values in one go.
    // For them to stay equal, Load has to look through the whole block before it ends the first
    // object.
    const Bytes saved = SaveOf(*manager_);
    EXPECT_EQ(manager_->Load(block), 0);
    EXPECT_EQ(ActiveKinds(), kinds);
    EXPECT_EQ(SaveOf(*manager_), saved);
    EXPECT_EQ(manager_->CellFlags(3, 3, 0), kAmbientSolid);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AmbientSectionRefusal, ::testing::ValuesIn(kSectionRefusals),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmbientSection, ABlockOfAKindWithoutItsObjectIsRefusedAndChangesNothing) {
    FillManager();
    manager_->ReplaceObject(kAmbientSanta, nullptr);
    const Bytes saved = SaveOf(*manager_);
    // The gulls' record comes first and is in order. A load that worked through the records one by
    // one would have put it over the flying gulls before it noticed that there is no Santa, so the
    // objects have to be looked up beforehand.
    EXPECT_EQ(manager_->Load(BlockOf({}, {RecordOf(kAmbientGull), RecordOf(kAmbientSanta)})), 0);
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{kAmbientWhale, kAmbientAirship, kAmbientGull}));
    EXPECT_EQ(SaveOf(*manager_), saved);
}

TEST_F(AmbientSection, TheBlocksOfTheRefusalsAreOtherwiseTaken) {
    // The counterpart to the refusals, with the records just as Airport and RecordOf give them. If
    // one of those were refused by itself, the cases above would pass without having tested their
    // own change.
    const Bytes block = BlockOf({Airport()}, {RecordOf(kAmbientJet), RecordOf(kAmbientWhale), RecordOf(5)});
    EXPECT_EQ(CAmbientObjectManager::CheckSection(block), 1);
    EXPECT_EQ(manager_->Load(block), 1);
    EXPECT_EQ(ActiveKinds().size(), 3u);
}

TEST_F(AmbientSection, SaveRefusesASizeOtherThanItsOwn) {
    FillManager();
    // The buffer is one byte longer than the section. In the second call the size given is one
    // byte too small while the buffer has room enough, so it is the stated size that Save refuses
    // and not a lack of space.
    Bytes bytes(std::size_t(manager_->GetSaveSize()) + 1, 0);
    EXPECT_EQ(manager_->Save(bytes, bytes.size()), 0);
    EXPECT_EQ(manager_->Save(bytes, bytes.size() - 2), 0);
}

} // namespace
} // namespace kvtest
