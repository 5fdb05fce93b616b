// The weather's hours: the code of a date and weather value, the waves and
// their reset, the history and the codes the map shows from it, the hold a
// new game starts with, the timed event, and the saved block.
#include "WeatherTestSupport.h"

#include "core/SoundWaves.h"
#include "gfx/PaletteState.h"
#include "sim/MapTallies.h"

#include <cstring>

namespace {

using weathertest::WeatherFixture;
using Bytes = std::vector<std::uint8_t>;

// --- the code of an hour

struct CodeCase {
    // Becomes the end of the test's name, so googletest needs it unique and made of letters and
    // digits.
    const char* name;
    int month, day, hour, minute;
    // The smoothed wave value put into the oscillator; the climate's fairness is added to it
    // before the limits apply.
    int32_t value;
    int32_t code;
    int32_t temperature;
};

class WeatherCodeTest : public WeatherFixture, public ::testing::WithParamInterface<CodeCase> {};

// The sum of value and fairness decides: above 40 is fair, -5 to 40 cloudy, below -5 rain, or snow
// at 0 degrees or less. On 1 April 37 + 4 = 41 is fair and 36 + 4 = 40 cloudy. The temperatures
// fit the climate's degrees plus value / 14, truncated: 10 - 140 / 14 = 0 snows, 10 - 126 / 14 = 1
// rains. From noon on 24 December and on the 25th the code is snow whatever the sum.
TEST_P(WeatherCodeTest, FollowsTheClimateOfTheThirdAndTheValue) {
    const CodeCase& c = GetParam();
    SetDate(c.month, c.day, c.hour, c.minute);
    WeatherState.oscillator.value = c.value;
    EXPECT_EQ(ComputeWeatherCode(), c.code);
    EXPECT_EQ(GetWeatherTemperature(), c.temperature);
}

// 1 April (k 0): fairness 4. 12 February: 10 degrees, fairness 8.
// 15 July (third 1, k 3): fairness trunc((7 × −22 + 3 × 20) / 10) = −9,
// 28 degrees. 24 December (k 1): −9 degrees, fairness −14. 31 December reads
// the repeated first third of January: −8 degrees, fairness −7.
const CodeCase kCodes[] = {
    {"FairAboveForty", 4, 1, 12, 0, 37, 0, 24},
    {"CloudyAtForty", 4, 1, 12, 0, 36, 1, 24},
    {"CloudyAtMinusFive", 4, 1, 12, 0, -9, 1, 22},
    {"RainBelowMinusFive", 4, 1, 12, 0, -10, 2, 22},
    {"RainOnFifteenJulyAtValueZero", 7, 15, 12, 0, 0, 2, 28},
    {"SnowInWinterAtZeroDegrees", 2, 12, 12, 0, -140, 3, 0},
    {"RainInWinterAtOneDegree", 2, 12, 12, 0, -126, 2, 1},
    {"ChristmasEveMorningFollowsTheValue", 12, 24, 11, 59, 100, 0, -2},
    {"ChristmasEveFromNoonSnows", 12, 24, 12, 0, 100, 3, -2},
    {"ChristmasDaySnows", 12, 25, 23, 59, 100, 3, -2},
    {"EndOfDecemberReadsJanuary", 12, 31, 12, 0, 0, 3, -8},
};
INSTANTIATE_TEST_SUITE_P(
    Dates, WeatherCodeTest, ::testing::ValuesIn(kCodes), [](const auto& info) { return std::string(info.param.name); });

// --- the waves

TEST_F(WeatherFixture, TheWavesSumTruncatedAndSmoothIntoTheValue) {
    WeatherOscillator& o = WeatherState.oscillator;
    // The order is phase offset, periods A, B and C, then the value. At time 0 the hour is the
    // offset alone, 24, which is a quarter of period A and so the crest of the short wave.
    o = {24, 96, 168, 480, 0};
    // h = 24: 20 sin(π/10) gives 6, 60 sin(2π/7) 46, and the crest of the
    // short wave, worked from the single-precision 2π, 119 (not 120):
    // W = 171 / 2 = 85, smoothed into 0 gives 17.
    UpdateWeatherValue(0);
    EXPECT_EQ(o.value, 17);
    UpdateWeatherValue(0);
    // The time is the same, so the wave sum is again 85 and only the smoothing goes on: one fifth
    // new and four fifths old, (85 + 68) / 5 = 30. The value nears the sum step by step and never
    // jumps to it.
    EXPECT_EQ(o.value, (85 + 4 * 17) / 5);
}

// One zero period is enough to draw all three periods and the offset anew; the other two, though
// usable, are not kept. The limits checked are the inclusive ends of the random ranges.
TEST_F(WeatherFixture, AnyPeriodOfZeroStartsTheWavesOver) {
    for (int zero = 0; zero < 3; ++zero) {
        SCOPED_TRACE(zero);
        WeatherOscillator& o = WeatherState.oscillator;
        o = {30, 100, 200, 500, 60};
        (zero == 0 ? o.periodA : zero == 1 ? o.periodB : o.periodC) = 0;
        UpdateWeatherHourly(5 * kMsPerHour);
        EXPECT_GE(o.phaseOffset, 24);
        EXPECT_LE(o.phaseOffset, 43);
        EXPECT_GE(o.periodA, 96);
        EXPECT_LE(o.periodA, 119);
        EXPECT_GE(o.periodB, 168);
        EXPECT_LE(o.periodB, 239);
        EXPECT_GE(o.periodC, 480);
        EXPECT_LE(o.periodC, 879);
        // Started from 0: a fifth of one wave sum.
        EXPECT_LE(std::abs(o.value), 200 / 2 / 5 + 1);
    }
}

// --- the history and the shown codes

// Waves of period 1 are flat: the value stays 0 and the code is the
// climate's alone.
void FlatWaves() { WeatherState.oscillator = {24, 1, 1, 1, 0}; }

TEST_F(WeatherFixture, RainIsShownEightHoursLateAndTheCloudinessAtOnce) {
    FlatWaves();
    SetDrops(false, false, false); // the codes go on without the drops
    // One game hour: the hourly update puts the code of the date at the front of the history, then
    // a frame of an hour lets the shown codes follow, and a second frame passes no time. With flat
    // waves the date alone picks the code: 1 April is cloudy (fairness 4), 15 July rainy (-9).
    auto hour = [&](int month, int day) {
        SetDate(month, day);
        UpdateWeatherHourly(PlayState.gameTime);
        Frame(kMsPerHour);
        Frame(0);
    };
    // Ten dry hours first fill the history past the delayed slot, so that the rain shown later can
    // only come from the one rainy hour.
    for (int h = 0; h < 10; ++h) hour(4, 1);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherCloudy);
    hour(7, 15); // a rainy hour
    EXPECT_EQ(WeatherState.history[0], kWeatherRain);
    EXPECT_EQ(GetShownCloudiness(), kWeatherRain);
    // The rain moves one slot back each hour and is still short of the delayed slot throughout
    // this loop. The cloudiness reads the newest slot, so it is cloudy again after the first of
    // these hours.
    for (int h = 1; h < kWeatherShownDelayHours; ++h) {
        hour(4, 1);
        EXPECT_EQ(GetShownPrecipitation(), kWeatherCloudy) << h;
        EXPECT_EQ(GetShownCloudiness(), kWeatherCloudy);
    }
    hour(4, 1);
    EXPECT_EQ(WeatherState.history[kWeatherShownDelayHours], kWeatherRain);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherRain);
    // The rain has moved past the delayed slot, so one rainy hour is shown for exactly one hour.
    hour(4, 1);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherCloudy);
}

TEST_F(WeatherFixture, ANewGameShowsItsWeatherForOneDay) {
    SetDrops(true, true, true);
    // The history is rainy throughout, so only the hold can keep the shown code fine. After 23
    // hours one is left; the frame that uses it up already shows the rain.
    WeatherState.history.fill(kWeatherRain);
    SetWeatherHold(kNewGameWeatherHoldMs);
    for (int h = 0; h < 23; ++h) {
        Frame(kMsPerHour);
        Frame(0);
    }
    EXPECT_EQ(GetShownPrecipitation(), kWeatherFine);
    EXPECT_GT(WeatherState.values.holdCountdown, 0);
    Frame(kMsPerHour);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherRain);
    EXPECT_EQ(WeatherState.values.holdCountdown, 0);
}

TEST_F(WeatherFixture, TheOpeningSequenceHoldsTheShownCodes) {
    WeatherState.history.fill(kWeatherSnow);
    world.opening = true;
    Frame(kMsPerHour);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherFine);
    // The history has been snowy all along, so the snow appears on the next frame of an hour once
    // the flag is off, without a new hourly code.
    world.opening = false;
    Frame(0);
    Frame(kMsPerHour);
    EXPECT_EQ(GetShownPrecipitation(), kWeatherSnow);
}

// --- the timed event

struct OnsetCase {
    int month, day;
    bool armed;
};

// The season includes both its ends, 20 June and 10 July, and the cases stand on either side of
// each. An onset is a change of the shown code to rain; on the second frame rain is already shown,
// so the state put back to idle by hand stays idle.
TEST_F(WeatherFixture, RainStartingInTheRainySeasonArmsTheEvent) {
    const OnsetCase cases[] = {{6, 19, false}, {6, 20, true}, {7, 10, true}, {7, 11, false}, {9, 1, false}};
    for (const OnsetCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.month << "-" << c.day);
        ResetWeather();
        SetDate(c.month, c.day);
        WeatherState.history.fill(kWeatherRain);
        Frame(kMsPerHour);
        EXPECT_EQ(WeatherState.event.state, c.armed ? kEventArmed : kEventIdle);
        // Rain going on is no new onset.
        WeatherState.event.state = kEventIdle;
        Frame(0);
        Frame(kMsPerHour);
        EXPECT_EQ(WeatherState.event.state, kEventIdle);
    }
}

// The silent event becomes idle after four sevenths of its length: 4 × 3,420,000 / 7 = 1,954,285
// ms after the start, and one millisecond earlier it still runs. The recorded end stays at the
// full 57 minutes, and passing it later plays nothing.
TEST_F(WeatherFixture, AnArmedEventRunsFiftySevenMinutesSilently) {
    PlayState.gameTime = 1'000'000;
    ArmWeatherEvent(false);
    UpdateTimedEvent();
    EXPECT_EQ(WeatherState.event.state, kEventRunning);
    EXPECT_EQ(WeatherState.event.start, 1'000'000);
    EXPECT_EQ(WeatherState.event.end, 1'000'000 + 3'420'000);
    PlayState.gameTime += 4 * 3'420'000 / 7 - 1;
    UpdateTimedEvent();
    EXPECT_EQ(WeatherState.event.state, kEventRunning);
    PlayState.gameTime += 1;
    UpdateTimedEvent();
    EXPECT_EQ(WeatherState.event.state, kEventIdle);
    PlayState.gameTime += 3'420'000;
    UpdateTimedEvent();
    EXPECT_TRUE(world.sounds.empty());
}

TEST_F(WeatherFixture, TheOpeningSequencesEventPlaysItsStartAndEndSounds) {
    PlayState.gameTime = 0;
    ArmWeatherEvent(true);
    // The first update only starts the event; the start sound comes with the next one. Starting at
    // time 0 makes the end equal to the length.
    UpdateTimedEvent();
    EXPECT_TRUE(world.sounds.empty());
    UpdateTimedEvent();
    EXPECT_EQ(world.sounds, std::vector<int>{WaveWeatherEventStart});
    PlayState.gameTime = kTimedEventLengthMs;
    // The end has to be passed, not just reached: at exactly the length no sound is added, one
    // millisecond later it is. The two updates after that still give only one end sound.
    UpdateTimedEvent();
    EXPECT_EQ(world.sounds.size(), 1u);
    PlayState.gameTime = kTimedEventLengthMs + 1;
    UpdateTimedEvent();
    UpdateTimedEvent();
    EXPECT_EQ(world.sounds, (std::vector<int>{WaveWeatherEventStart, WaveWeatherEventEnd}));
}

// --- what the others read

TEST_F(WeatherFixture, PalettesPoolAndTalliesReadTheShownWeather) {
    // The values are written straight into the shared state and differ from those of a fresh game,
    // so each reader must take them from there and not work out its own.
    WeatherState.values.shownPrecipitation = kWeatherSnow;
    WeatherState.values.temperature = -3;
    EXPECT_EQ(GetPaletteWeather().WeatherCode(), kWeatherSnow);
    EXPECT_EQ(GetPaletteWeather().Temperature(), -3);
    EXPECT_EQ(GetMapTallyWorld().WeatherCode(), kWeatherSnow);
}

// --- the saved block

constexpr std::size_t kHistoryAt = 21'744;
// This fits two arrays of 900 four-byte entries after the live flags' start at 72: 72 + 2 × 3,600
// = 7,272.
constexpr std::size_t kSizeClassAt = 7'272;

// The copy through memcpy works at any offset without alignment trouble. Nothing checks the range,
// so at + 4 must not exceed the size of the block.
void PutI32(Bytes& b, std::size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
int32_t I32(const Bytes& b, std::size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

Bytes Written() {
    // The filler is not zero, so a byte that the writer leaves out shows up in the comparisons,
    // also in the reserved area, which must come out as zero.
    Bytes b(kWeatherSectionSize, 0xCC);
    EXPECT_EQ(WriteWeatherSection(b), 1);
    return b;
}

// A block of arbitrary bytes that the reader takes: the codes and the live
// drops' size classes brought into range.
Bytes AnyValidBlock() {
    Bytes b(kWeatherSectionSize, 0);
    // The i / 97 term keeps the pattern from repeating every 256 bytes, so a field read from a
    // shifted place is noticed. The bytes after kWeatherDataSize stay zero, since the writer puts
    // zeros there and the whole block is compared.
    for (std::size_t i = 0; i < kWeatherDataSize; ++i) b[i] = std::uint8_t(i * 13 + i / 97 + 5);
    for (std::size_t at = 0; at < 12; at += 4) PutI32(b, at, int32_t(at / 4));
    for (int h = 0; h < kWeatherHistoryLength; ++h) PutI32(b, kHistoryAt + 4 * std::size_t(h), h % 4);
    // All drops are made live because the size class is only checked for live ones; i % 3 stays
    // within the allowed 0 to 2.
    for (int i = 0; i < kMapDropCount; ++i) {
        PutI32(b, 72 + 4 * std::size_t(i), 1); // live
        PutI32(b, kSizeClassAt + 4 * std::size_t(i), i % 3);
    }
    return b;
}

TEST_F(WeatherFixture, TheBlockComesBackByteForByteWithTheValuesItDoesNotUse) {
    const Bytes block = AnyValidBlock();
    ASSERT_EQ(ReadWeatherSection(block), 1);
    // Bytes are compared, not values: arbitrary bits in a float field can be a NaN, which is
    // unequal to itself.
    EXPECT_EQ(Written(), block);
    // Fields at their offsets.
    EXPECT_EQ(GetShownCloudiness(), 0);
    EXPECT_EQ(GetShownPrecipitation(), 1);
    EXPECT_EQ(WeatherState.values.clockValue, std::uint32_t(I32(block, 20)));
    EXPECT_EQ(WeatherState.values.temperature, I32(block, 68));
    EXPECT_EQ(WeatherState.oscillator.periodC, I32(block, 21'736));
    EXPECT_EQ(WeatherState.history[23], 3);
    EXPECT_EQ(WeatherState.historyExtra[1], std::uint32_t(I32(block, 21'844)));
    // The reserved area is written as zero (its owner fills it).
    for (std::size_t i = kWeatherDataSize; i < kWeatherSectionSize; ++i) ASSERT_EQ(Written()[i], 0);
}

TEST_F(WeatherFixture, AGameRoundTripsThroughTheBlock) {
    WeatherState.oscillator = {31, 100, 200, 600, -42};
    WeatherState.history[kWeatherShownDelayHours] = kWeatherRain;
    WeatherState.values.holdCountdown = 12'345;
    WeatherState.drops.live[899] = 1;
    WeatherState.drops.x[899] = -12.5f;
    WeatherState.event = {10, 20, kEventRunning, kEventEndSoundDue};
    const Bytes saved = Written();
    // The reset in between makes sure that the values checked below come from the block and not
    // from the state before it.
    ResetWeather();
    ASSERT_EQ(ReadWeatherSection(saved), 1);
    EXPECT_EQ(WeatherState.oscillator.value, -42);
    EXPECT_EQ(WeatherState.history[kWeatherShownDelayHours], kWeatherRain);
    EXPECT_EQ(WeatherState.values.holdCountdown, 12'345);
    EXPECT_EQ(WeatherState.drops.x[899], -12.5f);
    EXPECT_EQ(WeatherState.event.sound, kEventEndSoundDue);
    EXPECT_EQ(Written(), saved);
}

TEST_F(WeatherFixture, AFreshGamesPeriodsOfZeroResetAtItsFirstHour) {
    // A fresh state has periods of 0, and the reader takes them as they are. The zero is what
    // tells the first hourly update to draw new periods.
    ASSERT_EQ(ReadWeatherSection(Written()), 1);
    EXPECT_EQ(WeatherState.oscillator.periodC, 0);
    UpdateWeatherHourly(0);
    EXPECT_GE(WeatherState.oscillator.periodC, 480);
}

struct RefusalCase {
    const char* name;
    std::size_t offset;
    int32_t value;
    // True when the reader must accept the block in spite of the changed field.
    bool taken;
};

class WeatherBlockRefusalTest : public WeatherFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WeatherBlockRefusalTest, RefusesCodesAndSizesOutOfRangeAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // A temperature that a fresh state does not have, so a refusal that reset or partly overwrote
    // the state would change the bytes compared below.
    WeatherState.values.temperature = 7;
    const Bytes before = Written();
    Bytes block = AnyValidBlock();
    PutI32(block, c.offset, c.value);
    // The drop is made dead to show that its size class no longer matters: with the live flag left
    // at 1 the 99 would be refused.
    if (c.offset == kSizeClassAt + 4 * 5) PutI32(block, 72 + 4 * 5, 0); // drop 5 not live
    EXPECT_EQ(CheckWeatherSection(block), c.taken ? 1 : 0);
    EXPECT_EQ(ReadWeatherSection(block), c.taken ? 1 : 0);
    if (!c.taken) {
        EXPECT_EQ(Written(), before);
    }
}

// The refused values lie just outside the ranges: 0 to 3 for codes, 0 to 2 for size classes. The
// history row changes the last of the 24 hours, so the check must reach the end. The clock value
// is unsigned and has no limit, so -1 is simply its largest value.
const RefusalCase kRefusals[] = {
    {"ShownCloudinessFour", 0, 4, false},
    {"ShownPrecipitationMinusOne", 4, -1, false},
    {"PreviousShownCodeFour", 8, 4, false},
    {"OldestHistoryCodeFour", kHistoryAt + 4 * 23, 4, false},
    {"LiveDropOfSizeClassThree", kSizeClassAt + 4 * 7, 3, false},
    {"LiveDropOfSizeClassMinusOne", kSizeClassAt, -1, false},
    {"DeadDropOfAnySize", kSizeClassAt + 4 * 5, 99, true},
    {"AnyClockValue", 20, -1, true},
};
INSTANTIATE_TEST_SUITE_P(Blocks, WeatherBlockRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeatherFixture, ABlockOfAnotherSizeIsRefused) {
    // The size must match exactly, for writing as well; one byte too few or too many is enough to
    // refuse.
    for (std::size_t size : {std::size_t(0), kWeatherSectionSize - 1, kWeatherSectionSize + 1}) {
        const Bytes block(size, 0);
        EXPECT_EQ(CheckWeatherSection(block), 0);
        EXPECT_EQ(ReadWeatherSection(block), 0);
        Bytes out(size, 0);
        EXPECT_EQ(WriteWeatherSection(out), 0);
    }
}

} // namespace
