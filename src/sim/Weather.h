#pragma once
// The weather: a slowly changing weather value, the sum of three sine waves
// over game hours with random periods, read against a climate table by month
// and third of a month. Once per game hour it gives a temperature and a
// weather code that goes into a 24-hour history. The map shows the code of
// eight hours before (the cloudiness follows the newest one, so clouds gather
// before the rain). Rain and snow fall as up to 900 drops over the map and a
// second set of 256 drops over the window layer's screens; a rain onset in
// the rainy season starts a timed event. The palettes, the passenger pool
// and the clouds read the shown codes. All of it is saved as one block.
//
// Main thread only. The state is static and lives for the whole run; a
// loaded game replaces it from its block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/Calendar.h"

// 0 fine, 1 cloudy, 2 rain, 3 snow.
enum WeatherCode : int32_t {
    kWeatherFine = 0,
    kWeatherCloudy = 1,
    kWeatherRain = 2,
    kWeatherSnow = 3,
};

inline constexpr int kWeatherHistoryLength = 24;  // hourly codes, newest first
inline constexpr int kWeatherShownDelayHours = 8; // the map shows this old a code
inline constexpr int kMapDropCount = 900;
inline constexpr int kInitialFillLiveDrops = 810;
inline constexpr int kScreenDropCount = 256;
inline constexpr int kScreenInitialFillLiveDrops = 230;
inline constexpr int kDropSizeClassLimit = 2; // size classes 0..2
inline constexpr int kScreenDropVariants = 8;
inline constexpr int32_t kScreenRainKind = 1;

// The hold a new game starts with: its shown weather stands for a day.
inline constexpr int64_t kNewGameWeatherHoldMs = kMsPerDay;
inline constexpr int64_t kTimedEventLengthMs = 3'420'000; // 57 game minutes

// The timed event's sounds.

// The window-layer sprites of the map drops: snow in size classes 0 to 2,
// then rain in 0 to 2 (the control layout gives them their pictures and
// sizes).
inline constexpr int kControlFirstWeatherDrop = 1825;
inline constexpr int kWeatherDropSpriteCount = 6;
// The window-layer sprites of the screen drops' eight variants.
inline constexpr std::array<int, kScreenDropVariants> kScreenDropSprites = {
    1834, 1836, 1837, 1838, 1839, 1840, 1841, 1842};

// The three waves and the value they make.
struct WeatherOscillator {
    int32_t phaseOffset = 0; // hours, 24..43
    int32_t periodA = 0;     // 96..119 hours
    int32_t periodB = 0;     // 168..239
    int32_t periodC = 0;     // 480..879; any period 0: reset at the next hour
    int32_t value = 0;       // roughly -100..100
};

struct WeatherValuesRecord {
    int32_t shownCloudiness = 0;
    int32_t shownPrecipitation = 0;
    int32_t previousShownPrecipitation = 0;
    int32_t fadedOutKind = 0;  // the precipitation kind a transition fades out
    int32_t frameToggle = 0;   // drops are spawned on frames where it is 0
    uint32_t clockValue = 0;   // a value of the clock's block the section carries; kept as read
    int64_t holdCountdown = 0; // game ms the shown codes stand still
    float windAngle = 4.712389f;
    float windStrength = 15.0f;
    int32_t drift = 0; // horizontal drift of the map drops
    int32_t liveDrops = 0;
    int32_t transitionCountdown = 0;
    int32_t transitionLength = 0;
    std::array<int32_t, 2> scratch{}; // kept as read
    int32_t fairness = 0;             // of the current third of a month
    int32_t temperature = 24;
};

struct MapDropsRecord {
    std::array<int32_t, kMapDropCount> live{};
    std::array<int32_t, kMapDropCount> kind{}; // 2 rain, 3 snow
    std::array<int32_t, kMapDropCount> sizeClass{};
    std::array<float, kMapDropCount> x{};
    std::array<float, kMapDropCount> y{};
    std::array<float, kMapDropCount> opacity{};
    // The view seen at the previous update; zoom 0: not seen yet.
    float viewX = 0.0f, viewY = 0.0f, viewZoom = 0.0f;
    int64_t sinceLastSpawn = 0;
    int64_t lastSpawn = 0;
    int32_t initialFill = 0; // asked for by the opening sequence; not saved
};

struct ScreenDropsRecord {
    std::array<int32_t, kScreenDropCount> live{};
    std::array<int32_t, kScreenDropCount> kind{};
    std::array<int32_t, kScreenDropCount> variant{};
    std::array<float, kScreenDropCount> x{};
    std::array<float, kScreenDropCount> y{};
    std::array<float, kScreenDropCount> opacity{};
    int32_t requestedKind = 0; // 1 rain, else none
    int32_t previousKind = 0;
    int32_t initialFill = 0;
    int32_t drift = 0;
    int32_t transitionCountdown = 0;
    int32_t transitionLength = 2'000;
};

enum WeatherEventState : int32_t { kEventIdle = 0, kEventArmed = 1, kEventRunning = 2 };
enum WeatherEventSound : int32_t { kEventSilent = 0, kEventStartSoundDue = 1, kEventEndSoundDue = 2 };

struct WeatherEventRecord {
    int64_t start = 0;
    int64_t end = 0;
    int32_t state = kEventIdle;
    int32_t sound = kEventSilent;
};

struct WeatherStateRecord {
    WeatherOscillator oscillator;
    WeatherValuesRecord values;
    std::array<int32_t, kWeatherHistoryLength> history{};
    std::array<uint32_t, 2> historyExtra{}; // stored with the history; kept as read
    MapDropsRecord drops;
    ScreenDropsRecord screen;
    WeatherEventRecord event;
};
extern WeatherStateRecord WeatherState;

// Back to start-up values (tests; a fresh run).
void ResetWeather();

// --- the hourly weather

// The climate of a third of a month (tables of 38 entries: one before
// January, 36 thirds, and the first third of January again).
inline constexpr int kClimateEntries = 38;
extern const std::array<float, kClimateEntries> ClimateTemperatures;
extern const std::array<float, kClimateEntries> ClimateFairness;

// Seeds the generator from the run's real time, the value 0, a new offset
// and three new periods.
void ResetWeatherOscillators();
// Draws again the periods selected by bits 0 (A), 1 (B) and 2 (C).
void RerollWeatherPeriods(int flags);
// The weather value at a game time, smoothed into the old one.
void UpdateWeatherValue(int64_t gameTime);
// The code of the calendar's date and hour from the weather value; keeps
// the temperature and the fairness it finds.
[[nodiscard]] int32_t ComputeWeatherCode();
// Run at minute 35 of every hour: value, chance redraws, the history.
void UpdateWeatherHourly(int64_t gameTime);

[[nodiscard]] int32_t GetWeatherTemperature();
[[nodiscard]] int32_t GetShownCloudiness();
[[nodiscard]] int32_t GetShownPrecipitation();
[[nodiscard]] int32_t GetWeatherValue();
[[nodiscard]] float GetWindAngle();

// --- set by the opening sequence and the game-session start

void SetWeatherHold(int64_t ms);
void RequestWeatherInitialFill();
// Arms the timed event; with sound 1 its start and end sounds play.
void ArmWeatherEvent(bool withSound);
void SetScreenPrecipitation(int32_t kind);
void SetScreenDropDrift(int32_t drift);

// --- the drops and the event, once per frame

// Wind, view tracking, spawning, the shown codes' step and the movement of
// the map drops.
void UpdatePrecipitation();
// The map drops over the map view.
void DrawWeatherParticles();
// The screen drops: spawned, moved and drawn.
void UpdateScreenPrecipitation();
// The 256 screen drops, their transition countdown and their drift cleared.
void ResetScreenPrecipitation();
// The timed event's step and its sounds.
void UpdateTimedEvent();

// What the weather reads of and does to its neighbours. The game's own
// (app/WeatherLinks.cpp) reads the game state, the map view, the palette
// state and the window layer's sprite sizes, draws through the window
// layer's sprite drawing and plays through the system sound player. Tests
// put in their own with SetWeatherWorld.
struct WeatherSpriteDraw {
    int sprite = 0; // window-layer sprite id
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    uint32_t colour = 0; // ARGB, the alpha the opacity
    float scale = 1.0f;
    float angle = 0.0f; // radians
};
class WeatherWorld {
public:
    virtual ~WeatherWorld() = default;
    virtual int ViewDirection();
    virtual float Zoom();
    // The main view's position in pixels.
    virtual void ViewPosition(float& x, float& y);
    virtual int ScreenWidth();
    virtual int ScreenHeight();
    virtual bool OpeningSequenceRunning();
    // The alpha (0..255) of the palette state's light tint.
    virtual int LightTintAlpha();
    // A window-layer sprite's size in pixels (0 by 0 for an id outside the
    // table).
    virtual void SpriteSize(int sprite, int& width, int& height);
    virtual void DrawSprite(const WeatherSpriteDraw& sprite);
    virtual void PlaySound(int soundId);
};
void SetWeatherWorld(WeatherWorld* world);
WeatherWorld& GetWeatherWorld();

// --- saved-game block

inline constexpr std::size_t kWeatherSectionSize = 21'880;
// The bytes the weather writes; the section's last 32 are its reserved area.
inline constexpr std::size_t kWeatherDataSize = kWeatherSectionSize - 32;
// Fills out (kWeatherSectionSize bytes, reserved area zero); 0 on a wrong size.
[[nodiscard]] int WriteWeatherSection(std::span<std::uint8_t> out);
// 1 when the block may be taken: its size, the shown and history codes 0..3
// and every live drop of size class 0..2. Changes nothing.
[[nodiscard]] int CheckWeatherSection(std::span<const std::uint8_t> in);
// Checks, then replaces the whole state; 0 (nothing changed) when refused.
[[nodiscard]] int ReadWeatherSection(std::span<const std::uint8_t> in);
