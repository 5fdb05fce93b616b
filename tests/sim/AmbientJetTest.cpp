// The jet: its flight in from the map edge, landing or going around by the
// airspace, the income of a landing, parking until a take-off hour, the
// departure and the airport's rest, its starts and its saved record.
#include "sim/AmbientKindsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kvtest::Income;

// An airport in the middle of the map, at level 1, facing a direction.
constexpr int kAirportX = 128, kAirportY = 120, kAirportLevel = 1;

// Fixture with one airport, run once for each airport direction. SetUp places the airport,
// StartJet sets a jet on its flight in, and the tests then call Step on that jet themselves until
// it reaches the state they want to check.
class JetTest : public kvtest::AmbientWorldFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AmbientWorldFixture::SetUp();
        // The airport can only be added after the base SetUp, which creates manager_.
        manager_->AddAirport(kAirportX, kAirportY, kAirportLevel, Direction());
    }
    // Virtual so that JetIncomeTest can fix the direction: its TEST_F tests carry no parameter,
    // and GetParam would abort there. SetUp may rely on the override because the fixture is fully
    // constructed by then.
    virtual int Direction() const { return GetParam(); }

    // Takes the airport the manager has chosen, which matters once a test adds a second one. The
    // jet is started first and activated afterwards, so the manager receives an object that is
    // already moving.
    CJet& StartJet() {
        CJet& jet = Idle<CJet>(kAmbientJet);
        const AmbientAirportRecord* airport = manager_->FindAirport(manager_->ChosenAirportId());
        EXPECT_NE(airport, nullptr);
        EXPECT_EQ(jet.StartAtAirport(manager_->Serial(), *airport), 1);
        manager_->Activate(&jet);
        return jet;
    }
    // Flies a started jet to its stand.
    void LandAndPark(CJet& jet) {
        // This wait ends on any change of state, so the check after it is what tells a landing
        // from a going around.
        ASSERT_TRUE(StepUntil(jet, [&] { return jet.state != kAmbientMoving; }));
        ASSERT_EQ(jet.state, kJetLanding);
        ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kJetParked; }));
    }
    // Blocks one cell of an airspace rectangle of the airport at a level
    // above it.
    void BlockAirspace(const JetAirspace& a, int above) {
        // dx and dy are offsets from the airport, and half the width and height lead to the
        // rectangle's middle cell. With the airport at level 1, 5 above it blocks level 6.
        Block(kAirportX + a.dx + a.width / 2, kAirportY + a.dy + a.height / 2, kAirportLevel + above);
    }
    const AmbientAirportRecord& Airport() { return manager_->Airports().front(); }
};

TEST_P(JetTest, LandsParks720StepsAndTakesOffOnlyAtTheTakeOffHours) {
    neighbours_.passengers = 4'567;
    // A gull flies high above; the jet is drawn after it.
    CGull& gull = Idle<CGull>(kAmbientGull);
    ASSERT_EQ(gull.Start(0, {{0, 128, 12}, {255, 128, 12}}, 0), 1);
    manager_->Activate(&gull);
    CJet& jet = StartJet();
    EXPECT_EQ(manager_->GetObject(1), &jet);
    EXPECT_EQ(jet.approach, 1);
    EXPECT_EQ(jet.ShowsOnMinimap(), 1);

    ASSERT_TRUE(StepUntil(jet, [&] { return jet.state != kAmbientMoving; }));
    ASSERT_EQ(jet.state, kJetLanding);
    EXPECT_EQ(jet.approach, 0);
    ASSERT_TRUE(StepUntil(jet, [&] { return jet.phase == kJetTouchingDown; }));
    // Landing, it is drawn below the other objects.
    EXPECT_EQ(manager_->GetObject(0), &jet);
    ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kJetParked; }));
    // The counter starts full on reaching the stand and runs down from there.
    EXPECT_EQ(jet.counter, kJetParkedSteps);
    EXPECT_EQ(jet.cell, jet.AirportPoint(JetStand));
    EXPECT_FLOAT_EQ(jet.scale, 0.4f);
    // 4,567 passengers: 45 units, booked once at the airport.
    EXPECT_EQ(neighbours_.income, (std::vector<Income>{{45, kAirportX, kAirportY}}));

    // 720 steps parked; then at 10:00 it stays.
    GameCalendar.hour = 10;
    // The 50 steps beyond the parking time show that the counter stops at 0 and that an hour
    // outside the take-off hours holds the jet however long it waits.
    for (int i = 0; i < kJetParkedSteps + 50; ++i) ASSERT_EQ(jet.Step(1), 1);
    EXPECT_EQ(jet.state, kJetParked);
    EXPECT_EQ(jet.counter, 0);
    // The hour before each take-off hour must not release the jet. This loop therefore also relies
    // on no two take-off hours following each other directly.
    for (const int hour : JetTakeOffHours) {
        GameCalendar.hour = hour - 1;
        ASSERT_EQ(jet.Step(1), 1);
        EXPECT_EQ(jet.state, kJetParked) << hour - 1;
    }
    GameCalendar.hour = 16;
    // The counter is already at 0, so a single step within a take-off hour is enough.
    ASSERT_EQ(jet.Step(1), 1);
    EXPECT_EQ(jet.state, kJetTakingOff);

    ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kAmbientMoving; }));
    EXPECT_FLOAT_EQ(jet.scale, 1.0f);
    // The flight in and the departure share the state kAmbientMoving; approach is what tells them
    // apart, 1 on the way in and 0 on the way out.
    EXPECT_EQ(jet.approach, 0);
    EXPECT_EQ(manager_->GetObject(1), &jet);
    // The departure leaves the map; the airport rests 6 hours.
    ASSERT_FALSE(StepUntil(jet, [&] { return false; }));
    // StepUntil also returns false when its 20,000 steps run out, so the idle state is what proves
    // that the jet ended.
    EXPECT_EQ(jet.state, kAmbientIdle);
    // The one object left is the gull, which was never stepped.
    EXPECT_EQ(manager_->ActiveObjects().size(), 1u);
    EXPECT_EQ(Airport().restHours, kAirportRestHours);
    EXPECT_EQ(neighbours_.income.size(), 1u);
}

TEST_P(JetTest, AnOccupiedArrivalOrDepartureAirspaceMakesItGoAroundAndLeave) {
    for (const bool arrival : {true, false}) {
        SCOPED_TRACE(arrival ? "arrival side" : "departure side");
        ClearGrid();
        // The first pass leaves the airport resting. Without this reset the check of restHours
        // below would pass in the second pass on the value left over from the first.
        manager_->SetRestHours(Airport().id, 0);
        const std::size_t d = std::size_t(Direction());
        BlockAirspace(arrival ? JetArrivalAirspace[d] : JetDepartureAirspace[d], 5);
        CJet& jet = StartJet();
        ASSERT_TRUE(StepUntil(jet, [&] { return jet.state != kAmbientMoving; }));
        EXPECT_EQ(jet.state, kJetGoingAround);
        ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kAmbientMoving; }));
        // Going around ends at the same point where a take-off would, and the ordinary departure
        // carries on from there.
        EXPECT_EQ(jet.cell, jet.AirportPoint(JetLiftOff));
        ASSERT_FALSE(StepUntil(jet, [&] { return false; }));
        EXPECT_EQ(jet.state, kAmbientIdle);
        EXPECT_EQ(Airport().restHours, kAirportRestHours);
        EXPECT_TRUE(neighbours_.income.empty());
    }
}

TEST_P(JetTest, AnOccupiedDepartureAirspaceKeepsItParkedAnother720Steps) {
    // Only levels 4 to 7 above the airport count.
    struct Case {
        int above;
        bool staysParked;
    };
    // The cases sit on both sides of each limit: with the airport at level 1 they block levels 4,
    // 5, 8 and 9, of which only 5 and 8 hold the jet.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{7, true}, Case{8, false}}) {
        SCOPED_TRACE(c.above);
        ClearGrid();
        // The jet of the previous case is still parked or taking off and has to end first.
        manager_->EndAll();
        CJet& jet = StartJet();
        LandAndPark(jet);
        // Blocked only once the jet is parked, since an occupied departure side during the flight
        // in would send it around instead.
        BlockAirspace(JetDepartureAirspace[std::size_t(Direction())], c.above);
        GameCalendar.hour = 8;
        // The last of these steps both runs the counter out and decides: a free airspace starts
        // the take-off, an occupied one fills the counter again.
        for (int i = 0; i < kJetParkedSteps; ++i) ASSERT_EQ(jet.Step(1), 1);
        EXPECT_EQ(jet.state == kJetParked, c.staysParked);
        if (c.staysParked) {
            EXPECT_EQ(jet.counter, kJetParkedSteps);
        }
        // Back to the fixture's hour, so that each case flies in under the same clock.
        GameCalendar.hour = 10;
    }
}

INSTANTIATE_TEST_SUITE_P(AirportDirections, JetTest, ::testing::Values(0, 1, 2, 3));

// Runs the tests that need no sweep over directions, with the airport fixed at direction 0.
class JetIncomeTest : public JetTest {
protected:
    int Direction() const override { return 0; }
};

TEST_F(JetIncomeTest, ALandingEarnsItsPassengersInHundredsFrom0To300Units) {
    struct Case {
        int32_t passengers, units;
    };
    // Whole hundreds count, so 99 gives 0 and 250 gives 2. 30,099 reaches 300 by division alone;
    // 1,000,000 would give 10,000 and shows the cap. A landing worth 0 units is still booked as an
    // entry.
    for (const Case c :
        {Case{-500, 0}, Case{0, 0}, Case{99, 0}, Case{250, 2}, Case{30'099, 300}, Case{1'000'000, 300}}) {
        neighbours_.income.clear();
        neighbours_.passengers = c.passengers;
        manager_->EndAll();
        CJet& jet = StartJet();
        LandAndPark(jet);
        EXPECT_EQ(neighbours_.income, (std::vector<Income>{{c.units, kAirportX, kAirportY}})) << c.passengers;
    }
}

TEST_F(JetIncomeTest, TheNextAirportIsChosenWhenTheJetHasLeft) {
    manager_->AddAirport(60, 60, 0, 2);
    const int32_t first = manager_->ChosenAirportId();
    CJet& jet = StartJet();
    // Going around makes the jet leave without parking. Once landed it would stay, because the
    // hour remains 10, which is no take-off hour.
    BlockAirspace(JetArrivalAirspace[0], 4);
    ASSERT_FALSE(StepUntil(jet, [&] { return false; }));
    EXPECT_NE(manager_->ChosenAirportId(), first);
    EXPECT_EQ(manager_->ChosenAirportId(), manager_->Airports()[1].id);
}

TEST_F(JetIncomeTest, AStartNeedsItsApproachAndLiftOffPointsOnTheMap) {
    struct Case {
        int x, y, level, direction, started;
    };
    // Direction 0 approaches from x − 25 and lifts off at x + 35; the
    // approach point lies x − 25 cells from the west edge.
    const Case cases[] = {
        {100, 100, 0, 0, 1},
        {26, 100, 0, 0, 1},
        {25, 100, 0, 0, 0},  // approach point on the edge: no flight in
        {24, 100, 0, 0, 0},  // approach point off the map
        {219, 100, 0, 0, 1}, // lift-off at 254
        {220, 100, 0, 0, 0}, // lift-off at 255
        {100, 100, 15, 0, 1},
        {100, 100, 16, 0, 0},
        {100, 240, 0, 1, 1}, // approach at y 254
        {100, 241, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CJet& jet = Idle<CJet>(kAmbientJet);
        // A record filled by hand and not added to the manager, so each case can try its own
        // place, level and direction.
        AmbientAirportRecord airport;
        airport.x = int16_t(c.x), airport.y = int16_t(c.y), airport.level = int16_t(c.level);
        airport.direction = uint8_t(c.direction);
        EXPECT_EQ(jet.StartAtAirport(7, airport), c.started) << c.x << "," << c.y << " level " << c.level;
        EXPECT_EQ(jet.state, c.started ? kAmbientMoving : kAmbientIdle);
        // The jet was never activated, so Reset alone readies it for the next case.
        jet.Reset();
    }
}

TEST_F(JetIncomeTest, ALandingJetsRecordReadsBackIntoAnIdleJet) {
    CJet& jet = StartJet();
    ASSERT_TRUE(StepUntil(jet, [&] { return jet.state == kJetLanding && jet.phase == kJetRollingOut; }));
    // Five steps into the roll, so that the record is taken in the middle of a phase.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(jet.Step(1), 1);
    const std::vector<uint8_t> bytes = SavedRecord(jet);
    AmbientObjectRecord record = ReadRecord(bytes);
    ASSERT_TRUE(record.IsRunnable());
    EXPECT_EQ(record.kind, kAmbientJet);
    // A second manager supplies the copy, so what it knows of the landing comes from the record.
    CAmbientObjectManager other;
    other.SetNeighbours(&neighbours_);
    CJet& copy = dynamic_cast<CJet&>(*other.GetIdleObject(kAmbientJet));
    ASSERT_EQ(copy.Load(record), bytes.size());
    EXPECT_EQ(copy.state, kJetLanding);
    EXPECT_EQ(copy.phase, kJetRollingOut);
    EXPECT_EQ(copy.airport.x, kAirportX);
    EXPECT_EQ(copy.airport.y, kAirportY);
    EXPECT_EQ(copy.airport.level, kAirportLevel);
    EXPECT_EQ(copy.airport.id, jet.airport.id);
    EXPECT_EQ(copy.approach, 0);
    EXPECT_FLOAT_EQ(copy.scale, jet.scale);
    EXPECT_FLOAT_EQ(copy.pitch, jet.pitch);
    EXPECT_EQ(copy.path.size(), jet.path.size());
    // Saving the copy again must give identical bytes, which also covers saved fields not compared
    // one by one above.
    EXPECT_EQ(SavedRecord(copy), bytes);
    // The copy rolls on to its stand like the original.
    ASSERT_TRUE(StepUntil(copy, [&] { return copy.state == kJetParked; }));
}

TEST_F(JetIncomeTest, AJetRecordThatCouldNotRunIsRefused) {
    // Saved straight after the start, while the jet is still flying in.
    const std::vector<uint8_t> bytes = SavedRecord(StartJet());
    struct Patch {
        const char* what;
        std::size_t at; // in the record
        std::vector<uint8_t> bytes;
    };
    const float nan = std::nanf("");
    std::array<uint8_t, 4> nanBytes{};
    std::memcpy(nanBytes.data(), &nan, 4);
    // Integers are patched low byte first, so four 0xFF bytes make -1. With direction 0, x 230
    // puts the lift-off at 265 and x 20 puts the approach at -5, both outside 0 to 255.
    const Patch patches[] = {
        {"airport direction 4", 44, {4}},
        {"phase 8", 48, {8, 0, 0, 0}},
        {"phase -1", 48, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"airport x 230: lift-off off the map", 32, {230, 0}},
        {"airport x 20: approach off the map", 32, {20, 0}},
        {"airport level 16", 36, {16, 0}},
        {"scale not a number", 60, {nanBytes.begin(), nanBytes.end()}},
        {"pitch not a number", 64, {nanBytes.begin(), nanBytes.end()}},
    };
    for (const Patch& p : patches) {
        // Each patch goes into a fresh copy, so a refusal has a single cause.
        std::vector<uint8_t> patched = bytes;
        std::copy(p.bytes.begin(), p.bytes.end(), patched.begin() + std::ptrdiff_t(p.at));
        EXPECT_FALSE(ReadRecord(patched).IsRunnable()) << p.what;
    }
    // The unpatched record must pass, or the refusals above would prove nothing about the patches.
    EXPECT_TRUE(ReadRecord(bytes).IsRunnable());
}

} // namespace
