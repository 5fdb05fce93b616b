#pragma once
// A weather at its start-up state around each test, with the calendar, the
// clock's values and the options it reads put back afterwards, and a world
// that records what the weather draws and plays.
#include <gtest/gtest.h>

#include "core/OptionTable.h"
#include "core/Random.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"

#include <vector>

namespace weathertest {

class RecordingWeatherWorld : public WeatherWorld {
public:
    int direction = 0;
    float zoom = 1.0f;
    float viewX = 0.0f, viewY = 0.0f;
    int width = 1'024, height = 768;
    bool opening = false;
    int tintAlpha = 0;
    std::vector<WeatherSpriteDraw> sprites;
    std::vector<int> sounds;

    int ViewDirection() override { return direction; }
    float Zoom() override { return zoom; }
    void ViewPosition(float& x, float& y) override {
        x = viewX;
        y = viewY;
    }
    int ScreenWidth() override { return width; }
    int ScreenHeight() override { return height; }
    bool OpeningSequenceRunning() override { return opening; }
    int LightTintAlpha() override { return tintAlpha; }
    void DrawSprite(const WeatherSpriteDraw& sprite) override { sprites.push_back(sprite); }
    void PlaySound(int soundId) override { sounds.push_back(soundId); }
};

class WeatherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SetWeatherWorld(&world);
        SeedRandom(12'345);
    }
    void TearDown() override {
        SetWeatherWorld(nullptr);
        Reset();
    }
    static void Reset() {
        ResetWeather();
        ResetOptionTable();
        SetDefaultCalendar();
        ResetClock();
    }
    static void SetDate(int month, int day, int hour = 12, int minute = 0) {
        GameCalendar.month = month;
        GameCalendar.day = day;
        GameCalendar.hour = hour;
        GameCalendar.minute = minute;
    }
    static void SetDrops(bool weather, bool rain, bool snow) {
        Option(OptionId::Weather).value = weather ? 1 : 0;
        Option(OptionId::Rain).value = rain ? 1 : 0;
        Option(OptionId::Snow).value = snow ? 1 : 0;
    }
    static int CountLiveDrops() {
        int n = 0;
        for (int32_t live : WeatherState.drops.live) n += live != 0;
        return n;
    }
    // One frame of the drops with the game time moved on by `advance`.
    static void Frame(int64_t advance) {
        PlayState.frameAdvance = advance;
        PlayState.gameTime += advance;
        UpdatePrecipitation();
    }

    RecordingWeatherWorld world;
};

} // namespace weathertest
