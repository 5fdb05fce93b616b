#pragma once
// The light colour of the moment: a colour for the time of day (day,
// evening, night and dawn with 90-minute transitions between them), the
// season and the weather. The three-dimensional objects, the tile renderer
// and the traffic take its shade as their ambient light, the map view and
// the weather particles its tint, the road traffic its darkness level. A
// change of weather fades in over 180 game minutes.
#include <array>
#include <cstdint>

// One light colour.
struct LightColour {
    uint32_t shade = 0xFFFFFFFFu; // opaque: the tint laid over white by the tint's alpha
    uint32_t tint = 0;            // ARGB; the alpha is the tint's strength
    int32_t phase = 0;            // 0 day, 1 evening, 2 night, 3 morning
    uint8_t level = 0;            // darkness of the hour: 0 by day, 255 at night
};
static_assert(sizeof(LightColour) == 16);

enum LightPhase : int32_t { kLightDay = 0, kLightEvening = 1, kLightNight = 2, kLightMorning = 3 };

inline constexpr int kWeatherCodeCount = 4; // 0 fine, 1 cloudy, 2 rain, 3 snow
inline constexpr int kSeasonCount = 4;      // as SeasonOfMonth numbers them
inline constexpr int kLightColoursPerRow = 4;

// The season of a month: 0 spring (3-5), 1 summer (6-8), 2 autumn (9-11),
// 3 winter (12, 1, 2).
int SeasonOfMonth(int month);

// The tint colours by weather, season and time of day (day, evening, night,
// dawn), ARGB.
extern const std::array<std::array<std::array<uint32_t, kLightColoursPerRow>, kSeasonCount>, kWeatherCodeCount>
    LightColourTable;

// The shade of a tint: the tint laid over opaque white by its own alpha.
uint32_t ShadeOfTint(uint32_t tint);

// The light colour at a time of day (hour 0 to 23, minute 0 to 59) in a
// season (0 to 3) and a weather (0 to 3); a season or weather outside its
// range is taken as 0.
LightColour ComputeLightColour(int hour, int minute, int season, int weather);

// What the palettes read of the weather state: its shown weather code (0 to
// 3) and its temperature. The game's own weather (sim/Weather.cpp) puts itself
// in before the program starts; a program without it sees a steady fine
// weather. Tests put in their own.
class PaletteWeather {
public:
    virtual ~PaletteWeather() = default;
    virtual int32_t WeatherCode() const { return 0; }
    virtual int32_t Temperature() const { return kSteadyTemperature; }

    // Warmer than the cold-November rule (8 or lower), cooler than the
    // mild-January rule (12 or more).
    static constexpr int32_t kSteadyTemperature = 10;
};
// Puts in the weather the palettes read; null puts the game's own back.
void SetPaletteWeather(const PaletteWeather* weather);
// Puts in the game's own weather (null: the steady one).
void SetGamePaletteWeather(const PaletteWeather* weather);
const PaletteWeather& GetPaletteWeather();

class CPaletteState {
public:
    CPaletteState();
    virtual ~CPaletteState();
    CPaletteState(const CPaletteState&) = delete;
    CPaletteState& operator=(const CPaletteState&) = delete;

    // Opaque white with no tint, the weather state's code, mode live, the
    // counters cleared and the default colour (12:00, season 0, weather 0)
    // computed. 1.
    int Init();
    // Once per game frame, with the frame's advance of game milliseconds:
    // the colour for the calendar's time (mode live), the fade toward the
    // weather state's code (mode fade) or the default colour (mode off).
    void Step(int64_t advanceMs);
    // Time-of-day light on or off: on from off takes the colour of now, off
    // puts the default colour in.
    void Apply(bool on);
    // A weather change seen by the palette set: a live light fades to it.
    void StartWeatherFade();

    enum Mode : int32_t { kOff = 0, kLive = 1, kWeatherFade = 2 };
    static constexpr int32_t kWeatherFadeMinutes = 180;
    static constexpr int64_t kMsPerMinute = 60'000;

    LightColour lightColour;
    LightColour defaultColour;
    int32_t mode = kLive;
    int32_t fadeElapsedMinutes = 0;
    int32_t fadeLengthMinutes = 0;
    int64_t accumulatedMs = 0;
    int32_t weatherCode = 0;
};
