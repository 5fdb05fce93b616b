// The ambient kinds other than the jet and the whale: each kind's constants,
// Santa's alpha by the calendar and his end in daylight from the 26th, the
// UFO's spin, the helicopter's rotor.
#include "sim/AmbientKindsTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

TEST(AmbientKindConstantsTest, EachKindIsMadeWithItsDrawingPassMarginAndSpeed) {
    struct Case {
        int kind, overlay, sizeClass;
        float speed;
    };
    const Case cases[] = {
        {kAmbientJet, 1, 2, 6.0f},
        {kAmbientUfo, 1, 0, 6.0f},
        {kAmbientSanta, 1, 1, 1.0f},
        {kAmbientAirship, 1, 1, 1.0f},
        {kAmbientHelicopter, 1, 0, 3.0f},
        {kAmbientGull, 1, 1, 2.0f},
        {kAmbientWhale, 0, 0, 0.25f},
    };
    CAmbientObjectManager manager;
    for (const Case& c : cases) {
        const std::unique_ptr<CAmbientObject> object = CreateAmbientObject(c.kind, manager);
        ASSERT_NE(object, nullptr) << c.kind;
        EXPECT_EQ(object->kind, c.kind);
        EXPECT_EQ(object->overlay, c.overlay) << c.kind;
        EXPECT_EQ(object->sizeClass, c.sizeClass) << c.kind;
        EXPECT_FLOAT_EQ(object->speed, c.speed) << c.kind;
        EXPECT_EQ(object->state, kAmbientIdle) << c.kind;
        // Without a device there is no model, so no picture.
        EXPECT_FALSE(object->HasRenderView()) << c.kind;
    }
    EXPECT_EQ(CreateAmbientObject(-1, manager), nullptr);
    EXPECT_EQ(CreateAmbientObject(kAmbientKindCount, manager), nullptr);
}

class AmbientKindsTest : public kvtest::AmbientWorldFixture {
protected:
    // A tour over four points at Santa's level.
    const std::vector<AmbientRoutePoint> tour_ = {
        {10, 10, 13}, {10, 10, 13}, {60, 40, 13}, {120, 90, 13}, {250, 100, 13}, {250, 100, 13}};
    // A straight line across the map at a level.
    static std::vector<AmbientRoutePoint> Across(int16_t level) { return {{0, 100, level}, {255, 100, level}}; }
};

TEST_F(AmbientKindsTest, SantasSquareFadesWithHisAlpha) {
    CSanta& santa = Idle<CSanta>(kAmbientSanta);
    GameCalendar.month = 12;
    GameCalendar.day = 24;
    GameCalendar.hour = 19;
    ASSERT_EQ(santa.Start(0, tour_, 1), 1);
    manager_->Activate(&santa);
    ASSERT_EQ(santa.Step(1), 1);
    EXPECT_EQ(santa.GetVertexColour(), 0xFFFFFFFFu);
    GameCalendar.day = 25;
    GameCalendar.hour = 10;
    ASSERT_EQ(santa.Step(1), 1);
    EXPECT_EQ(santa.GetVertexColour(), 0x66FFFFFFu); // 0.4 of 255
    GameCalendar.hour = 18;
    GameCalendar.minute = 30;
    ASSERT_EQ(santa.Step(1), 1);
    EXPECT_EQ(santa.GetVertexColour(), 0x7FFFFFFFu);
}

TEST_F(AmbientKindsTest, SantaSeenInDaylightFromThe26thEndsAtOnce) {
    CSanta& santa = Idle<CSanta>(kAmbientSanta);
    GameCalendar.month = 12;
    GameCalendar.day = 26;
    GameCalendar.hour = 3;
    GameCalendar.minute = 30;
    ASSERT_EQ(santa.Start(0, tour_, 1), 1);
    manager_->Activate(&santa);
    ASSERT_EQ(santa.Step(4), 1);
    EXPECT_FLOAT_EQ(santa.alpha, 0.5f);
    GameCalendar.hour = 4;
    GameCalendar.minute = 0;
    EXPECT_EQ(santa.Step(4), 0);
    EXPECT_EQ(santa.state, kAmbientIdle);
    EXPECT_TRUE(manager_->ActiveObjects().empty());
    // A new start brings him back at full alpha.
    GameCalendar.hour = 20;
    ASSERT_EQ(santa.Start(1, tour_, 1), 1);
    EXPECT_FLOAT_EQ(santa.alpha, 1.0f);
}

TEST_F(AmbientKindsTest, SantaFliesHisTourThroughTheMidpointsAndEndsAtItsEnd) {
    CSanta& santa = Idle<CSanta>(kAmbientSanta);
    GameCalendar.hour = 21;
    ASSERT_EQ(santa.Start(0, tour_, 0), 1);
    manager_->Activate(&santa);
    const std::size_t points = santa.path.size();
    ASSERT_GT(points, 3u);
    // t grows by 0.005 a step: 200 steps a point.
    ASSERT_EQ(santa.Step(100), 1);
    EXPECT_EQ(santa.pathIndex, 0);
    EXPECT_NEAR(santa.t, 0.5f, 1e-4f);
    int steps = 100;
    while (santa.Step(1)) ++steps;
    // Each of the points but the last two starts a curve of about 200 steps
    // (t adds up in floats).
    EXPECT_NEAR(double(steps + 1), double(points - 2) * 200.0, double(points));
    EXPECT_EQ(santa.state, kAmbientIdle);
}

TEST_F(AmbientKindsTest, TheUfoSpins8DegreesAStepAlongItsWholePath) {
    CUfo& ufo = Idle<CUfo>(kAmbientUfo);
    ASSERT_EQ(ufo.Start(0, Across(14), 0), 1);
    manager_->Activate(&ufo);
    ASSERT_EQ(ufo.Step(5), 1);
    for (const float h : ufo.headings) EXPECT_NEAR(h, 5 * CUfo::kSpinPerStep, 1e-5f);
    // It keeps spinning until it has crossed the map (255 cells at 6 units
    // a step).
    int steps = 5;
    while (ufo.Step(1)) {
        ++steps;
        ASSERT_NEAR(ufo.headings[0], float(steps) * CUfo::kSpinPerStep, 1e-2f);
    }
    EXPECT_GT(steps, 1'300);
    // The airship on the same line faces its way and does not turn.
    CAirship& airship = Idle<CAirship>(kAmbientAirship);
    ASSERT_EQ(airship.Start(1, Across(11), 0), 1);
    manager_->Activate(&airship);
    ASSERT_EQ(airship.Step(5), 1);
    const float heading = airship.headings[0];
    ASSERT_EQ(airship.Step(64), 1);
    EXPECT_NEAR(airship.headings[0], heading, 1e-3f);
}

TEST_F(AmbientKindsTest, TheHelicoptersRotorTurns4DegreesAFlightStep) {
    CHelicopter& helicopter = Idle<CHelicopter>(kAmbientHelicopter);
    ASSERT_EQ(helicopter.Start(0, Across(10), 0), 1);
    manager_->Activate(&helicopter);
    ASSERT_EQ(helicopter.Step(3), 1);
    ASSERT_EQ(helicopter.Step(7), 1);
    EXPECT_NEAR(helicopter.rotorAngle, 10 * CHelicopter::kRotorPerStep, 1e-5f);
    EXPECT_NEAR(CHelicopter::kRotorPerStep, 4.0f * std::numbers::pi_v<float> / 180.0f, 1e-6f);
    EXPECT_NEAR(CUfo::kSpinPerStep, 8.0f * std::numbers::pi_v<float> / 180.0f, 1e-6f);
}

TEST_F(AmbientKindsTest, AStartOnACellThatIsNotFreeFails) {
    Block(0, 100, 10);
    CHelicopter& helicopter = Idle<CHelicopter>(kAmbientHelicopter);
    EXPECT_EQ(helicopter.Start(0, Across(10), 0), 0);
    EXPECT_EQ(helicopter.state, kAmbientIdle);
    EXPECT_EQ(helicopter.Start(0, Across(11), 0), 1);
}

TEST_F(AmbientKindsTest, ALoadedObjectInAStateItsKindNeverTakesEndsAtItsFirstStep) {
    struct Case {
        int kind, state;
    };
    for (const Case c : {Case{kAmbientUfo, 4}, Case{kAmbientGull, 7}, Case{kAmbientSanta, kAmbientTurning},
             Case{kAmbientJet, kAmbientTurning}, Case{kAmbientWhale, 7}}) {
        AmbientObjectRecord record;
        record.kind = c.kind;
        record.state = c.state;
        record.cell = record.home = {100, 100, 0};
        record.kindFields[0] = record.kindFields[2] = 100; // a jet's airport at (100, 100)
        ASSERT_TRUE(record.IsRunnable()) << c.kind;
        CAmbientObject& object = *manager_->GetIdleObject(c.kind);
        ASSERT_EQ(object.Load(record), record.Size());
        manager_->Activate(&object);
        EXPECT_EQ(object.Step(3), 0) << c.kind;
        EXPECT_EQ(object.state, kAmbientIdle) << c.kind;
        EXPECT_TRUE(manager_->ActiveObjects().empty()) << c.kind;
    }
}

} // namespace
