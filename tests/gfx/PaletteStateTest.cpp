// The light colour of the moment: the time-of-day bands and their blends
// against the colour table, the shade as the tint laid over white, and the
// weather fade of a live light.
#include "PaletteTestSupport.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

// Checks the light in two layers: free functions that turn a time, season and weather code into a
// tint and a tint into a shade, and the state object that holds the current colour. The fixture
// tests drive that object by setting the global calendar and a fake weather, then calling the
// palette set and the state in turn. The order counts: the set's Update is what notices a new
// weather code and starts a fade, and the state's Step carries it on. The table tests need no
// world, so the suite named here is the one whose fixture makes a device.
KV_THREADED_SUITE(PaletteStateTest);

namespace {

using palettetest::PaletteWorld;

// --- ComputeLightColour ------------------------------------------------------

struct LightCase {
    const char* what;
    int hour, minute, season, weather;
    uint32_t tint;
    // Level runs from 0 by day through 128 at the evening or dawn colour to 255 at night, and
    // blends like the colour channels: 19:59 gives 128 × 1/90 + 255 × 89/90 = 253.6, cut to 253.
    int level, phase;
};

// Table colours and the blends' ends: the truncations of (1 − t) × from +
// t × to with t = minutes into the blend × (1/90) as a 32-bit float.
constexpr LightCase kLightCases[] = {
    {"midday", 12, 0, 0, 0, 0x00000000, 0, kLightDay},
    {"day starts at 07:00", 7, 0, 1, 0, 0x5ABADBE6, 0, kLightDay},
    {"day lasts to 16:59", 16, 59, 1, 0, 0x5ABADBE6, 0, kLightDay},
    {"17:00 starts the evening blend at the day colour", 17, 0, 1, 0, 0x5ABADBE6, 0, kLightEvening},
    {"17:45 is half-way to the evening colour", 17, 45, 0, 0, 0x3C4E2C0A, 64, kLightEvening},
    {"18:30 is the evening colour", 18, 30, 3, 0, 0x641B62A9, 128, kLightEvening},
    {"19:59 is one minute short of night", 19, 59, 0, 0, 0xC73C676B, 253, kLightEvening},
    {"20:00 is night", 20, 0, 2, 1, 0xC8203738, 255, kLightNight},
    {"midnight is night", 0, 0, 3, 3, 0xC822292A, 255, kLightNight},
    {"03:59 is night", 3, 59, 0, 0, 0xC83B686C, 255, kLightNight},
    {"04:00 starts the dawn blend at the night colour", 4, 0, 0, 0, 0xC83B686C, 255, kLightMorning},
    {"04:01 moves toward dawn", 4, 1, 0, 0, 0xC73C676B, 253, kLightMorning},
    {"05:30 is the dawn colour", 5, 30, 1, 1, 0x5A5A7B69, 128, kLightMorning},
    {"06:59 is one minute short of day", 6, 59, 0, 0, 0x01010000, 1, kLightMorning},
};

TEST(ComputeLightColour, FollowsTheBandsOfTheDay) {
    for (const LightCase& c : kLightCases) {
        SCOPED_TRACE(c.what);
        const LightColour light = ComputeLightColour(c.hour, c.minute, c.season, c.weather);
        EXPECT_EQ(light.tint, c.tint);
        EXPECT_EQ(light.level, c.level);
        EXPECT_EQ(light.phase, c.phase);
        EXPECT_EQ(light.shade, ShadeOfTint(light.tint));
    }
}

// The times stand in the order of the table's colours, so k picks both. The two blend bands give
// an unmixed table colour just at their turning points, 18:30 and 05:30, which is why those
// minutes are used.
TEST(ComputeLightColour, EveryTableColourStandsAloneInItsBand) {
    // Day at 12:00, evening at 18:30, night at 22:00, dawn at 05:30.
    const int times[4][2] = {{12, 0}, {18, 30}, {22, 0}, {5, 30}};
    for (int w = 0; w < kWeatherCodeCount; ++w)
        for (int s = 0; s < kSeasonCount; ++s)
            for (int k = 0; k < kLightColoursPerRow; ++k)
                EXPECT_EQ(ComputeLightColour(times[k][0], times[k][1], s, w).tint, LightColourTable[w][s][k])
                    << "weather " << w << " season " << s << " colour " << k;
}

// Each channel is 255 × (1 − a) + colour × a, cut to a whole number, and the result is opaque. For
// 0x3C4E2C0A a is 60/255, so red is 195 + 78 × 60/255 = 213.4, which gives 0xD5.
TEST(ShadeOfTint, LaysTheTintOverWhiteByItsAlpha) {
    const struct {
        uint32_t tint, shade;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF},
        {0x00FFFFFF, 0xFFFFFFFF}, // alpha 0: white whatever the colour
        {0x00123456, 0xFFFFFFFF},
        {0x3C4E2C0A, 0xFFD5CDC5},
        {0xC83B686C, 0xFF65888B},
        {0x5ABADBE6, 0xFFE6F2F6},
    };
    for (const auto& c : cases) EXPECT_EQ(ShadeOfTint(c.tint), c.shade) << std::hex << c.tint;
}

// --- CPaletteState -----------------------------------------------------------

class PaletteStateTest : public PaletteWorld {
protected:
    // The month picks the season; the day is fixed in mid-month so that a case never sits on a
    // month's edge.
    void At(int month, int hour, int minute) {
        GameCalendar.month = month;
        GameCalendar.day = 10;
        GameCalendar.hour = hour;
        GameCalendar.minute = minute;
    }
    static constexpr int64_t kMinute = CPaletteState::kMsPerMinute;
};

TEST_F(PaletteStateTest, InitStartsLiveInWhiteWithTheWeathersCode) {
    // The code is set before Init because Init reads it; the colour stays white until a first
    // Step.
    weather_.code = 2;
    CPaletteState state;
    ASSERT_EQ(state.Init(), 1);
    EXPECT_EQ(state.mode, CPaletteState::kLive);
    EXPECT_EQ(state.weatherCode, 2);
    EXPECT_EQ(state.lightColour.shade, 0xFFFFFFFFu);
    EXPECT_EQ(state.lightColour.tint, 0u);
    EXPECT_EQ(state.defaultColour.shade, 0xFFFFFFFFu);
    EXPECT_EQ(state.defaultColour.level, 0);
}

TEST_F(PaletteStateTest, ALiveLightFollowsTheClockAndTheSeason) {
    At(7, 22, 0); // summer night
    // One millisecond is enough: the live colour is worked out from the calendar, not from the
    // time passed in.
    state_->Step(1);
    EXPECT_EQ(state_->lightColour.tint, 0xC82A3637u);
    EXPECT_EQ(state_->lightColour.level, 255);
    At(1, 12, 0); // winter day
    state_->Step(1);
    EXPECT_EQ(state_->lightColour.tint, 0x5A5A7B69u);
    // No advance, no change.
    At(1, 22, 0);
    // The clock now says 22:00, yet the noon colour must stay.
    state_->Step(0);
    EXPECT_EQ(state_->lightColour.tint, 0x5A5A7B69u);
}

TEST_F(PaletteStateTest, AWeatherChangeFadesOverOneHundredAndEightyMinutes) {
    At(6, 12, 0); // summer day: weather 0 0x5ABADBE6, weather 3 0x78BADBE6
    // Run once under weather 0, so that the next Update sees a change of code. Noon lies in the
    // day band, which leaves the weather as the one cause of a new tint.
    set_->Update(1);
    state_->Step(1);
    ASSERT_EQ(state_->lightColour.tint, 0x5ABADBE6u);

    weather_.code = 3;
    set_->Update(1);
    EXPECT_EQ(state_->mode, CPaletteState::kWeatherFade);
    // Alpha goes from 0x5A (90) to 0x78 (120), so half-way is 105, or 0x69. The state keeps the
    // old weather code until the fade is over.
    state_->Step(90 * kMinute);
    EXPECT_EQ(state_->lightColour.tint, 0x69BADBE6u) << "half-way";
    EXPECT_EQ(state_->mode, CPaletteState::kWeatherFade);
    EXPECT_EQ(state_->weatherCode, 0);
    // One millisecond short of 90 more minutes counts as 89, and 90 + 89 = 179 leaves the fade one
    // minute from its end.
    state_->Step(89 * kMinute + kMinute - 1);
    EXPECT_EQ(state_->mode, CPaletteState::kWeatherFade) << "179 minutes: the remainder was dropped";
    state_->Step(kMinute);
    EXPECT_EQ(state_->lightColour.tint, 0x78BADBE6u);
    EXPECT_EQ(state_->lightColour.shade, ShadeOfTint(0x78BADBE6u));
    EXPECT_EQ(state_->mode, CPaletteState::kLive);
    EXPECT_EQ(state_->weatherCode, 3);
    // One change starts one fade.
    set_->Update(1);
    EXPECT_EQ(state_->mode, CPaletteState::kLive);
}

TEST_F(PaletteStateTest, WithTheLightOffTheDefaultColourStays) {
    At(6, 22, 0);
    state_->Apply(false);
    EXPECT_EQ(state_->mode, CPaletteState::kOff);
    weather_.code = 3;
    set_->Update(1);
    EXPECT_EQ(state_->mode, CPaletteState::kOff) << "no fade starts";
    // Longer than a whole fade, so a fade begun in secret would show in the colour.
    state_->Step(200 * kMinute);
    EXPECT_EQ(state_->lightColour.shade, 0xFFFFFFFFu);
    EXPECT_EQ(state_->lightColour.level, 0);
    // On again: the colour of now, for the weather the state had.
    state_->Apply(true);
    // Apply sets the colour at once, with no Step between. The tint is the summer night of weather
    // 0, although the fake weather already reports 3.
    EXPECT_EQ(state_->mode, CPaletteState::kLive);
    EXPECT_EQ(state_->lightColour.tint, 0xC82A3637u);
}

TEST_F(PaletteStateTest, WithTheSeasonalPalettesOffNoWeatherChangeIsSeen) {
    Option(OptionId::DayNightPalette).value = 0;
    weather_.code = 2;
    // With the option at 0 even an hour-long Update leaves the set's last code at 0, so nothing
    // tells the state to fade.
    set_->Update(60 * kMinute);
    EXPECT_EQ(state_->mode, CPaletteState::kLive);
    EXPECT_EQ(set_->lastWeatherCode, 0);
}

} // namespace
