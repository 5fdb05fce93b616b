/*
 * Works out the light colour of the moment from the game calendar, the season and the weather, and
 * holds it in a state object. ComputeLightColour picks a table row, blends two of its colours by
 * the minute and derives the shade from the blended tint. CPaletteState reaches it through
 * LightOfNow in Step, once for a settled weather or twice during a fade, when the two results are
 * mixed. The weather code comes from a replaceable source shared by the whole program, read in
 * Init and again at each step of a fade.
 */
#include "gfx/PaletteState.h"

#include "core/LifecycleTrace.h"
#include "core/ClockRecords.h"

// Indexed by weather, then season, then time slot. The first season's day colour has alpha 0 under
// each weather, so its shade comes out plain white.
const std::array<std::array<std::array<uint32_t, kLightColoursPerRow>, kSeasonCount>, kWeatherCodeCount>
    LightColourTable = {{
        {{
            {0x00000000, 0x789C5814, 0xC83B686C, 0x789C5814},
            {0x5ABADBE6, 0x5A798572, 0xC82A3637, 0x5A798572},
            {0x5A4A6757, 0x6E5C6656, 0xC8203738, 0x8C4A6E81},
            {0x5A5A7B69, 0x641B62A9, 0xC8315667, 0x8C4A6E81},
        }},
        {{
            {0x00000000, 0x6ED88900, 0xDC315667, 0x6ED88900},
            {0x46BADBE6, 0x5A7B9D8B, 0xDC2B4849, 0x5A5A7B69},
            {0x5A5A7B69, 0x645D7869, 0xC8203738, 0x5A5D7869},
            {0x5A5A7B69, 0x645D7869, 0xC8315667, 0x5A5D7869},
        }},
        {{
            {0x00000000, 0x789C5814, 0xC83B686C, 0x789C5814},
            {0x5ABADBE6, 0x5A798572, 0xC82A3637, 0x5A798572},
            {0x5A4A6757, 0x6E5C6656, 0xC822292A, 0x8C4A6E81},
            {0x5A5A7B69, 0x6E5C6656, 0xC822292A, 0x8C4A6E81},
        }},
        {{
            {0x00000000, 0x789C5814, 0xC83B686C, 0x789C5814},
            {0x78BADBE6, 0x5A798572, 0xC82A3637, 0x5A798572},
            {0x3C6C8E93, 0x6E5C6656, 0xC822292A, 0x8C4A6E81},
            {0x3C6C8E93, 0x6E5C6656, 0xC822292A, 0x8C4A6E81},
        }},
    }};

namespace {

// Minutes of the day where the light's bands begin.
constexpr int kDawnStart = 4 * 60;         // night to dawn colour
constexpr int kMorningStart = 5 * 60 + 30; // dawn to day colour
constexpr int kDayStart = 7 * 60;
constexpr int kEveningStart = 17 * 60;
constexpr int kDuskStart = 18 * 60 + 30; // evening to night colour
constexpr int kNightStart = 20 * 60;
// Each of the four blending bands is this long, such as 17:00 to 18:30, so t runs from 0 to 89/90
// and the next band takes over where it ends. Moving one band's start alone would make the colour
// jump.
constexpr int kTransitionMinutes = 90;
constexpr float kPerTransitionMinute = 1.0f / float(kTransitionMinutes);

// Darkness levels at the bands' ends.
constexpr int kDayLevel = 0;
// Used on both sides of 18:30 and of 5:30, which keeps the darkness continuous where two blends
// meet.
constexpr int kTwilightLevel = 128;
constexpr int kNightLevel = 255;

// Where the table's colours stand in a row.
enum : int { kDayColour = 0, kEveningColour = 1, kNightColour = 2, kDawnColour = 3 };

constexpr float kPerChannelStep = 1.0f / 255.0f;

// Truncates instead of rounding: 0 to 255 at t = 0.5 gives 127. At t = 0 the result is exactly
// from, at t = 1 exactly to.
int Mix(int from, int to, float t) { return int((1.0f - t) * float(from) + t * float(to)); }

// Blends the four bytes separately, alpha included, so no channel carries into its neighbour. t
// has to stay within 0 to 1, since the mask would wrap a result that no longer fits a byte.
uint32_t MixColour(uint32_t from, uint32_t to, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(Mix(int((from >> shift) & 0xFF), int((to >> shift) & 0xFF), t) & 0xFF) << shift;
    return out;
}

// Constant-initialised, so the order among the static objects that put the
// game's weather in does not matter.
const PaletteWeather g_steadyWeather;
const PaletteWeather* g_gameWeather = &g_steadyWeather;
const PaletteWeather* g_weather = nullptr; // null: the game's own

LightColour LightOfNow(int weather) {
    return ComputeLightColour(GameCalendar.hour, GameCalendar.minute, SeasonOfMonth(GameCalendar.month), weather);
}

} // namespace

int SeasonOfMonth(int month) {
    if (month >= 3 && month <= 5) return 0;
    if (month >= 6 && month <= 8) return 1;
    if (month >= 9 && month <= 11) return 2;
    // Months 12, 1 and 2 land here, as does a number outside 1 to 12.
    return 3;
}

LightColour ComputeLightColour(int hour, int minute, int season, int weather) {
    if (season < 0 || season >= kSeasonCount) season = 0;
    if (weather < 0 || weather >= kWeatherCodeCount) weather = 0;
    const auto& c = LightColourTable[size_t(weather)][size_t(season)];
    const int m = hour * 60 + minute;

    uint32_t from = c[kDayColour], to = c[kDayColour];
    int levelFrom = kDayLevel, levelTo = kDayLevel;
    int32_t phase = kLightDay;
    int start = m; // the unblended bands: t = 0
    if (m >= kDayStart && m < kEveningStart) {
        // the day colour as it stands
    } else if (m >= kEveningStart && m < kDuskStart) {
        to = c[kEveningColour];
        levelTo = kTwilightLevel;
        phase = kLightEvening;
        start = kEveningStart;
    } else if (m >= kDuskStart && m < kNightStart) {
        from = c[kEveningColour];
        to = c[kNightColour];
        levelFrom = kTwilightLevel;
        levelTo = kNightLevel;
        phase = kLightEvening;
        start = kDuskStart;
    } else if (m >= kNightStart || m < kDawnStart) {
        // The test joins its halves with "or" because night crosses midnight: 23:00 is minute
        // 1380, 3:00 is minute 180.
        from = to = c[kNightColour];
        levelFrom = levelTo = kNightLevel;
        phase = kLightNight;
    } else if (m < kMorningStart) {
        from = c[kNightColour];
        to = c[kDawnColour];
        levelFrom = kNightLevel;
        levelTo = kTwilightLevel;
        phase = kLightMorning;
        start = kDawnStart;
    } else {
        // The blend's goal stays the day colour and level 0 set above. At 6:15 m is 375 and t is
        // 45/90, so the level is 64.
        from = c[kDawnColour];
        levelFrom = kTwilightLevel;
        phase = kLightMorning;
        start = kMorningStart;
    }

    LightColour out;
    const float t = float(m - start) * kPerTransitionMinute;
    out.tint = MixColour(from, to, t);
    out.level = uint8_t(Mix(levelFrom, levelTo, t));
    out.phase = phase;
    out.shade = ShadeOfTint(out.tint);
    return out;
}

// For 0x789C5814 the alpha is 120/255, so white gives 135 to each channel and the tint adds 73, 41
// and 9: the shade is 0xFFD0B090. An alpha of 0 gives white.
uint32_t ShadeOfTint(uint32_t tint) {
    const float a = float(tint >> 24) * kPerChannelStep;
    uint32_t shade = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float channel = float((tint >> shift) & 0xFF);
        shade |= uint32_t(int((1.0f - a) * 255.0f + a * channel) & 0xFF) << shift;
    }
    return shade;
}

void SetPaletteWeather(const PaletteWeather* weather) { g_weather = weather; }

// Replacing null here keeps g_gameWeather non-null, which GetPaletteWeather relies on when it
// dereferences it. The object is not owned and must outlive its use.
void SetGamePaletteWeather(const PaletteWeather* weather) { g_gameWeather = weather ? weather : &g_steadyWeather; }

const PaletteWeather& GetPaletteWeather() { return g_weather ? *g_weather : *g_gameWeather; }

CPaletteState::CPaletteState() { TraceLifecycle("+CPaletteState"); }
CPaletteState::~CPaletteState() { TraceLifecycle("-CPaletteState"); }

int CPaletteState::Init() {
    lightColour = LightColour{};
    weatherCode = GetPaletteWeather().WeatherCode();
    mode = kLive;
    fadeElapsedMinutes = 0;
    fadeLengthMinutes = 0;
    accumulatedMs = 0;
    defaultColour = ComputeLightColour(12, 0, 0, 0);
    return 1;
}

void CPaletteState::Step(int64_t advanceMs) {
    if (advanceMs == 0) return;
    switch (mode) {
    case kOff: lightColour = defaultColour; break;
    case kLive:
        // Uses the stored code, not the source's present one, so a new weather does not show here
        // until a fade to it has ended.
        lightColour = LightOfNow(weatherCode);
        accumulatedMs = 0;
        break;
    case kWeatherFade: {
        accumulatedMs += advanceMs;
        if (accumulatedMs >= kMsPerMinute) {
            // An advance of 120,000 ms adds 2 minutes; shorter advances gather until they reach a
            // full minute.
            fadeElapsedMinutes += int32_t(accumulatedMs / kMsPerMinute);
            accumulatedMs = 0;
        }
        // Keeps t at 1 or below after a long advance; beyond that the mix would overshoot the new
        // colour.
        if (fadeElapsedMinutes > fadeLengthMinutes) fadeElapsedMinutes = fadeLengthMinutes;
        // A fade of no length is over at once.
        const float t = fadeLengthMinutes > 0 ? float(fadeElapsedMinutes) / float(fadeLengthMinutes) : 1.0f;
        // Read afresh each step, so a further change during the fade redirects it. Both ends are
        // computed for the present time, so the hour's light keeps moving while the weather
        // blends.
        const int32_t current = GetPaletteWeather().WeatherCode();
        const LightColour before = LightOfNow(weatherCode);
        const LightColour after = LightOfNow(current);
        lightColour.shade = MixColour(before.shade, after.shade, t);
        lightColour.tint = MixColour(before.tint, after.tint, t);
        lightColour.level = uint8_t(Mix(before.level, after.level, t));
        lightColour.phase = after.phase;
        if (fadeElapsedMinutes >= fadeLengthMinutes) {
            // Taking over the new code as the mode returns to live makes the next step continue
            // from the colour reached at t = 1.
            weatherCode = current;
            mode = kLive;
        }
        break;
    }
    default: break;
    }
}

// Asking for the state already in force changes nothing, so "on" during a fade leaves the fade
// running.
void CPaletteState::Apply(bool on) {
    if (on && mode == kOff) {
        mode = kLive;
        lightColour = LightOfNow(weatherCode);
    } else if (!on && mode != kOff) {
        mode = kOff;
        lightColour = defaultColour;
    }
}

void CPaletteState::StartWeatherFade() {
    if (mode == kOff) return;
    mode = kWeatherFade;
    fadeElapsedMinutes = 0;
    fadeLengthMinutes = kWeatherFadeMinutes;
}
