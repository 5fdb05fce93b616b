// Eased values: the sine, linear and integer curves at their ends and in
// between, the cache, and the copy handed to callers.
#include <gtest/gtest.h>

#include "sound/EasedValue.h"

namespace {

// Checks the sine, linear and integer ramps against worked values, then how their cache, Set and
// CopyRampOut treat the flags. Eased builds a sine record through Set, while the linear ones are
// filled directly in the order from, to, value, steps, position, valid, cached. GetValue keeps its
// result until the cached flag is cleared, so the curve tests build a fresh record for each
// position.
CEasedValue Eased(float from, float to, std::uint32_t steps, std::uint32_t position) {
    CEasedValue v;
    EXPECT_EQ(v.Set(from, to, steps, position), 1);
    return v;
}

TEST(EasedValue, SineRampFromZeroToOne) {
    struct Case {
        std::uint32_t position;
        float value;
    };
    // Position 150 lies past the 100 steps and stays at the target.
    const Case cases[] = {{0, 0.0f}, {50, 0.5f}, {100, 1.0f}, {150, 1.0f}};
    for (const Case& c : cases) {
        CEasedValue v = Eased(0.0f, 1.0f, 100, c.position);
        EXPECT_FLOAT_EQ(v.GetValue(), c.value) << c.position;
    }
}

TEST(EasedValue, TheCurveStartsAndEndsFlat) {
    // A quarter of the way the sine ease has covered far less than a quarter
    // of the distance, and three quarters of the way far more.
    CEasedValue early = Eased(0.0f, 1.0f, 100, 25);
    // The curve is (1 - cos(pi * t)) / 2: t = 0.25 gives 0.1464 and t = 0.75 gives 0.8536, mirror
    // images that add up to 1.
    CEasedValue late = Eased(0.0f, 1.0f, 100, 75);
    EXPECT_NEAR(early.GetValue(), 0.14644661f, 1e-6f);
    EXPECT_NEAR(late.GetValue(), 0.85355339f, 1e-6f);
}

TEST(EasedValue, EqualEndsGiveTheTargetEvenAtPositionZero) {
    // The positions lie on both sides of the 8 steps, and the comparison is exact: equal ends must
    // give the target without rounding.
    for (std::uint32_t position : {0u, 1u, 7u, 8u, 100u}) {
        CEasedValue eased = Eased(0.25f, 0.25f, 8, position);
        EXPECT_EQ(eased.GetValue(), 0.25f) << position;
        CLinearValue linear{-0.5f, -0.5f, 0.0f, 8, position, 1, 0};
        EXPECT_EQ(linear.GetValue(), -0.5f) << position;
        CLinearIntValue integer{11'025, 11'025, 0, 8, position, 1, 0};
        EXPECT_EQ(integer.GetValue(), 11'025u) << position;
    }
}

TEST(EasedValue, SettingZeroStepsLeavesTheRecordAsItWas) {
    CEasedValue v = Eased(1.0f, 0.0f, 500, 40);
    // This read fills the cache, which is why cached is expected to be 1 after the refused Set.
    const float before = v.GetValue();
    EXPECT_EQ(v.Set(0.0f, 1.0f, 0, 0), 1); // answers the record's valid flag
    EXPECT_EQ(v.from, 1.0f);
    EXPECT_EQ(v.to, 0.0f);
    EXPECT_EQ(v.steps, 500u);
    EXPECT_EQ(v.position, 40u);
    EXPECT_EQ(v.cached, 1);
    EXPECT_EQ(v.GetValue(), before);

    // A fresh record is not valid, and a Set with zero steps must not make it so.
    CEasedValue empty;
    EXPECT_EQ(empty.Set(0.0f, 1.0f, 0, 0), 0);
    EXPECT_EQ(empty.valid, 0);
}

TEST(EasedValue, SetClearsTheCache) {
    CEasedValue v = Eased(0.0f, 1.0f, 100, 100);
    EXPECT_EQ(v.GetValue(), 1.0f);
    // The read above cached 1.0. If Set kept the flag, the next read would give 1.0 again instead
    // of 0.0.
    EXPECT_EQ(v.Set(0.0f, 1.0f, 100, 0), 1);
    EXPECT_EQ(v.cached, 0);
    EXPECT_EQ(v.GetValue(), 0.0f);
}

TEST(EasedValue, TheValueIsCachedUntilTheCacheIsCleared) {
    CEasedValue v = Eased(0.0f, 1.0f, 100, 50);
    EXPECT_FLOAT_EQ(v.GetValue(), 0.5f);
    v.position = 100; // moved without clearing the flag: still the old value
    EXPECT_FLOAT_EQ(v.GetValue(), 0.5f);
    v.cached = 0;
    EXPECT_EQ(v.GetValue(), 1.0f);
}

TEST(LinearValue, PanRampsRunStraight) {
    struct Case {
        float from, to;
        std::uint32_t steps, position;
        float value;
    };
    // The value is from + (to - from) * position / steps: -1 + 2 * 25 / 100 = -0.5, and 0.5 - 0.5
    // * 2 / 8 = 0.375. The huge position must stop at the target.
    const Case cases[] = {
        {-1.0f, 1.0f, 100, 0, -1.0f},
        {-1.0f, 1.0f, 100, 25, -0.5f},
        {-1.0f, 1.0f, 100, 50, 0.0f},
        {-1.0f, 1.0f, 100, 100, 1.0f},
        {-1.0f, 1.0f, 100, 4'000'000'000u, 1.0f},
        {0.5f, 0.0f, 8, 2, 0.375f},
    };
    for (const Case& c : cases) {
        CLinearValue v{c.from, c.to, 0.0f, c.steps, c.position, 1, 0};
        EXPECT_FLOAT_EQ(v.GetValue(), c.value) << c.from << "->" << c.to << " at " << c.position;
    }
}

TEST(LinearIntValue, FrequencyRampsTruncateTowardZero) {
    struct Case {
        std::uint32_t from, to, steps, position, value;
    };
    // The result is truncated, not the distance covered: 22,050 - 2,756.25 = 19,293.75 gives
    // 19,293, whereas cutting the distance first would give 19,294.
    const Case cases[] = {
        {22'050, 11'025, 8, 2, 19'293}, // falling: 19,293.75
        {22'050, 11'025, 8, 0, 22'050},
        {22'050, 11'025, 8, 8, 11'025},
        {22'050, 11'025, 8, 9, 11'025},
        {11'025, 22'050, 8, 2, 13'781}, // rising: 13,781.25
        {100, 200'000, 3, 1, 66'733},   // 66,733.33
        // The whole u32 range, falling, without wrapping below zero.
        {4'294'967'295u, 0, 4, 3, 1'073'741'823},
    };
    for (const Case& c : cases) {
        CLinearIntValue v{c.from, c.to, 0, c.steps, c.position, 1, 0};
        EXPECT_EQ(v.GetValue(), c.value) << c.from << "->" << c.to << " at " << c.position << "/" << c.steps;
    }
}

TEST(RampCopy, AValidRecordIsCopiedWhole) {
    CEasedValue source = Eased(0.0f, 1.0f, 100, 50);
    (void)source.GetValue();
    // The source was read first, so the copy has to carry a computed value and a set cached flag
    // as well as the ramp.
    CEasedValue target;
    CopyRampOut(source, target);
    EXPECT_EQ(target.valid, 1);
    EXPECT_EQ(target.cached, 1);
    EXPECT_EQ(target.from, 0.0f);
    EXPECT_EQ(target.to, 1.0f);
    EXPECT_FLOAT_EQ(target.value, 0.5f);
    EXPECT_EQ(target.steps, 100u);
    EXPECT_EQ(target.position, 50u);
}

TEST(RampCopy, AnInvalidRecordOnlyClearsTheTargetsValidFlag) {
    const CLinearIntValue source{};
    // Each number field holds a different value, so an unwanted write from the all-zero source
    // would show.
    CLinearIntValue target{1, 2, 3, 4, 5, 1, 1};
    CopyRampOut(source, target);
    EXPECT_EQ(target.valid, 0);
    EXPECT_EQ(target.from, 1u);
    EXPECT_EQ(target.position, 5u);
    EXPECT_EQ(target.cached, 1);
}

} // namespace
