#pragma once
// Two sub-players of the environment player that give the world its steady
// background: the loop of the weather that is shown (it waits a little after
// a change, swaps, swells and settles lower, all faster at higher game
// speeds), and the city: two loops that follow how built up the view is and
// the hour, and short city sounds that come and go near roads.
#include "sound/EnvironmentSubPlayer.h"

#include <array>
#include <cstdint>
#include <map>

// The progress of the weather loop's volume curve: full level from
// kWeatherSwellEnd to kWeatherSettleStart, settled from kWeatherCurveEnd.
inline constexpr uint32_t kWeatherSwellEnd = 3'000;
inline constexpr uint32_t kWeatherSettleStart = 7'000;
inline constexpr uint32_t kWeatherCurveEnd = 10'000;
// Step units a weather change waits before its loop is swapped.
inline constexpr uint32_t kWeatherSwitchDelay = 4'000;
inline constexpr float kWeatherSettledLevel = 0.3f;
// The shown precipitation code that has a loop (rain).
inline constexpr int32_t kRainWeather = 2;

[[nodiscard]] float WeatherLevelCurve(uint32_t level);

class CWeatherLoopSound : public EnvironmentSubPlayer {
public:
    ~CWeatherLoopSound();
    [[nodiscard]] int Init(CGameSound* owner);
    void Pause();
    void Resume();
    void StopAll();
    // 1 when the loop must be swapped this frame.
    [[nodiscard]] int Advance(bool play);
    [[nodiscard]] CSoundHandleRef Start() const;
    void Update(bool play);

    [[nodiscard]] const CSoundHandleRef& Sound() const { return sound_; }
    [[nodiscard]] int32_t Current() const { return current_; }
    [[nodiscard]] int32_t Pending() const { return pending_; }
    [[nodiscard]] uint32_t Level() const { return level_; }
    [[nodiscard]] float LastLevel() const { return lastLevel_; }

private:
    CSoundHandleRef sound_;
    int32_t current_ = -1;
    int32_t pending_ = -1;
    uint32_t counter_ = 0;
    float lastLevel_ = 0.0f;
    float lastRate_ = 1.0f;
    uint32_t level_ = 0;
};

inline constexpr int kCityLoops = 2;
inline constexpr int32_t kCityOneShotKinds = 10;
inline constexpr std::size_t kCityMaxOneShots = 3;
// One-shots need this many road cells around the view.
inline constexpr int32_t kCityMinRoadCells = 16;

// The built-up share of the tallied view cells and the road cells among
// them; zero without the game sound or a tally.
struct CityDensity {
    float density = 0.0f;
    int32_t roadCells = 0;
};
[[nodiscard]] CityDensity MeasureCityDensity();
// The time-of-day factor of a city loop at an hour and minute.
[[nodiscard]] float CityTimeFactor(int loop, int32_t hour, int32_t minute);

class CCityAmbienceSound : public EnvironmentSubPlayer {
public:
    ~CCityAmbienceSound();
    [[nodiscard]] int Init(CGameSound* owner);
    void Pause();
    void Resume();
    void StopAll();
    void Measure();
    void UpdateLoops(bool play);
    void UpdateOneShots(bool play);
    // A free one-shot index (9 doubled at night), -1 when none is free.
    [[nodiscard]] int32_t PickOneShot() const;
    void Update(bool play) {
        Measure();
        UpdateLoops(play);
        UpdateOneShots(play);
    }

    [[nodiscard]] const CSoundHandleRef& Loop(int k) const { return loops_[std::size_t(k)]; }
    [[nodiscard]] const std::map<int32_t, CSoundHandleRef>& OneShots() const { return oneShots_; }
    [[nodiscard]] float Density() const { return density_; }
    [[nodiscard]] float LastLoopLevel(int k) const { return lastLoopLevels_[std::size_t(k)]; }

private:
    std::array<CSoundHandleRef, kCityLoops> loops_;
    std::map<int32_t, CSoundHandleRef> oneShots_;
    std::array<float, kCityLoops> lastLoopLevels_{1.0f, 1.0f};
    float lastOneShotLevel_ = 1.0f;
    float lastLoopRate_ = 1.0f;
    float lastOneShotRate_ = 1.0f;
    float density_ = 1.0f;
    int32_t roadCells_ = 0;
    uint32_t spawnTimer_ = 0;
};
