/*
 * Plays the rain loop and the city's background sounds, following the shown weather, the view and
 * the hour. In CWeatherLoopSound, Advance decides whether the loop is swapped and how far its
 * volume curve has come, and Update turns that into level, rate and a swap. CCityAmbienceSound
 * stores the measured density and road cells first, and its loops and one-shots then work from
 * them. Both classes keep the last level and rate, which Follow takes beside the new ones, so they
 * are overwritten only after it has run.
 */
#include "sound/WeatherCitySounds.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kWeatherFadeMs = 100;
constexpr int32_t kWeatherSwapFadeMs = 1'000;
// The speed factors between which the weather curve runs one to five times
// as fast as real time.
constexpr float kNormalSpeedFactor = 1'800.0f;
constexpr float kTopSpeedFactor = 48'600.0f;
constexpr float kTopCurveSpeed = 4.0f;

constexpr uint32_t kCityFadeMs = 100;
constexpr SoundId kCityLoopWaves[kCityLoops] = {WaveCityTraffic, WaveCityCrowd};
constexpr SoundId kCityOneShotWaves[kCityOneShotKinds] = {WaveCityOneShot1, WaveCityOneShot2, WaveCityOneShot3,
    WaveCityOneShot4, WaveCityOneShot5, WaveCityOneShot6, WaveCityOneShot7, WaveCityOneShot8, WaveCityOneShot9,
    WaveCityOneShot10};
// The night one-shot, heard from 21:00 to 3:59 twice as often as any other.
constexpr int32_t kNightOneShot = 9;
constexpr int32_t kRoadCategory = 9;
// The structure categories that do not count as built up.
constexpr int32_t kOpenCategories[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 34, 40, 42, 43, 44};
constexpr uint32_t kSpawnMinMs = 500;
constexpr uint32_t kSpawnSureMs = 10'000;

bool IsOpenCategory(int32_t category) {
    return std::find(std::begin(kOpenCategories), std::end(kOpenCategories), category) != std::end(kOpenCategories);
}

uint32_t FrameStep() { return uint32_t(std::max(PlayState.realFrameMs, 0)); }

} // namespace

float WeatherLevelCurve(uint32_t level) {
    if (level >= kWeatherCurveEnd) return kWeatherSettledLevel;
    // Handing the ramp its ends in reverse makes it fall, from 1 at 7,000 to 0 at 10,000, which
    // the scaling turns into 1 down to 0.3.
    if (level >= kWeatherSettleStart)
        return SmoothRamp(float(kWeatherCurveEnd), float(kWeatherSettleStart), float(level)) *
            (1.0f - kWeatherSettledLevel) +
            kWeatherSettledLevel;
    if (level >= kWeatherSwellEnd) return 1.0f;
    return SmoothRamp(0.0f, float(kWeatherSwellEnd), float(level));
}

// --- CWeatherLoopSound ---

CWeatherLoopSound::~CWeatherLoopSound() { StopAll(); }

int CWeatherLoopSound::Init(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    volume_ = 1.0f;
    sound_.Release();
    current_ = pending_ = -1;
    counter_ = 0;
    lastLevel_ = 0.0f;
    lastRate_ = 1.0f;
    level_ = 0;
    return 1;
}

void CWeatherLoopSound::Pause() { PauseSound(sound_); }
void CWeatherLoopSound::Resume() { ResumeSound(sound_); }

void CWeatherLoopSound::StopAll() {
    StopFaded(sound_);
    sound_.Release();
}

int CWeatherLoopSound::Advance(bool play) {
    // A 16 ms frame gives 16 units at a speed factor of 1,800 and 80 at 48,600.
    const auto step = uint32_t(
        (1.0f + kTopCurveSpeed * LinearRamp(kNormalSpeedFactor, kTopSpeedFactor, float(PlayState.speedFactor))) *
        float(FrameStep()));
    const int32_t weather = GetShownPrecipitation();
    // Equal codes mean that no change is under way. While they differ, the old loop goes on and
    // level_ stands still until the delay has run.
    if (current_ == pending_) {
        if (weather != current_) {
            pending_ = weather;
            counter_ = 0;
        } else if (level_ < kWeatherCurveEnd) {
            // Without play the curve jumps to its end, so a loop started later begins at the
            // settled level instead of swelling.
            level_ = play ? std::min(kWeatherCurveEnd, level_ + step) : kWeatherCurveEnd;
        }
        return 0;
    }
    if (weather != pending_) {
        // Changed again while waiting: the change is abandoned.
        current_ = pending_ = -1;
        // Returning 1 also ends the running loop. If rain (2) gives way to 0 and comes back within
        // the delay, its loop stops here and the next call starts a new wait for 2.
        counter_ = 0;
        level_ = 0;
        return 1;
    }
    if (!play) {
        current_ = pending_;
        level_ = kWeatherCurveEnd;
        return 1;
    }
    counter_ += step;
    if (counter_ <= kWeatherSwitchDelay) return 0;
    current_ = pending_;
    level_ = 0;
    return 1;
}

CSoundHandleRef CWeatherLoopSound::Start() const {
    if (current_ != kRainWeather) return {};
    return PlayWave(WaveRain, lastLevel_, lastRate_);
}

void CWeatherLoopSound::Update(bool play) {
    if (!owner_) return;
    const int swap = Advance(play);
    const float level = WeatherLevelCurve(level_) * LevelFactor();
    const float rate = RateFactor(0);
    Follow(sound_, level, lastLevel_, rate, lastRate_, kWeatherFadeMs);
    lastLevel_ = level;
    lastRate_ = rate;
    if (swap) {
        if (sound_) (void)owner_->StopSound(sound_, play ? kWeatherSwapFadeMs : 0);
        // Start reads lastLevel_ and lastRate_, so both must be set by now. A swap in play has put
        // level_ back to 0, so the new loop begins silent and swells.
        sound_ = play ? Start() : CSoundHandleRef{};
    } else if (play && !sound_) {
        // Tried on each playing frame without a sound, which brings the rain back after a time
        // without play; for other weather Start gives an empty handle.
        sound_ = Start();
    }
}

// --- CCityAmbienceSound ---

CityDensity MeasureCityDensity() {
    CityDensity d;
    const CGameSound* sound = SingletonTable.gameSound;
    if (!sound || sound->talliedCells == 0) return d;
    int64_t built = 0;
    for (std::size_t c = 0; c < sound->viewTally.size(); ++c)
        if (!IsOpenCategory(int32_t(c))) built += sound->viewTally[c];
    d.density = float(built) / float(sound->talliedCells);
    if (sound->viewTally.size() > std::size_t(kRoadCategory)) d.roadCells = sound->viewTally[kRoadCategory];
    return d;
}

// From 6:00 the factor climbs over 180 minutes (7:30 is minute 90), and from 21:00 it falls back
// over the same span. From 0:00 to 5:59 `s` stays 0, which gives 0.5 for loop 0 and 0 for the
// other.
float CityTimeFactor(int loop, int32_t hour, int32_t minute) {
    if (hour >= 9 && hour <= 20) return 1.0f;
    float s = 0.0f;
    if (hour >= 6 && hour <= 8)
        s = SmoothRamp(0.0f, 180.0f, float((hour - 6) * 60 + minute));
    else if (hour >= 21 && hour <= 23)
        s = SmoothRamp(180.0f, 0.0f, float((hour - 21) * 60 + minute));
    // The first loop never drops below half by night.
    return loop == 0 ? 0.5f + 0.5f * s : s;
}

CCityAmbienceSound::~CCityAmbienceSound() { StopAll(); }

int CCityAmbienceSound::Init(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    volume_ = 1.0f;
    for (CSoundHandleRef& loop : loops_) loop.Release();
    lastLoopLevels_ = {1.0f, 1.0f};
    lastOneShotLevel_ = lastLoopRate_ = lastOneShotRate_ = density_ = 1.0f;
    roadCells_ = 0;
    spawnTimer_ = 0;
    return 1;
}

void CCityAmbienceSound::Pause() {
    for (const CSoundHandleRef& loop : loops_) PauseSound(loop);
    for (const auto& [index, sound] : oneShots_) PauseSound(sound);
}

void CCityAmbienceSound::Resume() {
    for (const CSoundHandleRef& loop : loops_) ResumeSound(loop);
    for (const auto& [index, sound] : oneShots_) ResumeSound(sound);
}

void CCityAmbienceSound::StopAll() {
    for (CSoundHandleRef& loop : loops_) {
        StopFaded(loop);
        loop.Release();
    }
    for (const auto& [index, sound] : oneShots_) StopFaded(sound);
    oneShots_.clear();
}

void CCityAmbienceSound::Measure() {
    const CityDensity d = MeasureCityDensity();
    density_ = d.density;
    roadCells_ = d.roadCells;
}

void CCityAmbienceSound::UpdateLoops(bool play) {
    const float rate = RateFactor(0);
    // The densities between which each loop fades in, in the order of kCityLoopWaves. At 0.22 the
    // first has its full share while the second is still silent.
    const float thresholds[kCityLoops][2] = {{0.0f, 0.2f}, {0.25f, 0.5f}};
    for (int k = 0; k < kCityLoops; ++k) {
        const float factor = SmoothRamp(thresholds[k][0], thresholds[k][1], density_) *
            CityTimeFactor(k, GameCalendar.hour, GameCalendar.minute);
        const float level = factor * LevelFactor();
        CSoundHandleRef& loop = loops_[std::size_t(k)];
        if (!play && level <= 0.0f) {
            StopNow(loop);
            loop.Release();
        } else if (!loop) {
            if (play && level > 0.0f) loop = PlayWave(kCityLoopWaves[k], level, rate);
        } else {
            Follow(loop, level, lastLoopLevels_[std::size_t(k)], rate, lastLoopRate_, kCityFadeMs);
        }
        lastLoopLevels_[std::size_t(k)] = level;
    }
    // Shared by both loops, so it is stored after the last Follow; set inside the loop, the second
    // would get the new rate as its old one.
    lastLoopRate_ = rate;
}

int32_t CCityAmbienceSound::PickOneShot() const {
    int32_t candidates[kCityOneShotKinds + 1];
    int count = 0;
    for (int32_t i = 0; i < kNightOneShot; ++i)
        if (!oneShots_.count(i)) candidates[count++] = i;
    const int32_t hour = GameCalendar.hour;
    if ((hour >= 21 || hour < 4) && !oneShots_.count(kNightOneShot)) {
        // Entered twice to double its chance: at night with nothing playing it holds 2 of 11
        // entries, which is why the array has one spare slot.
        candidates[count++] = kNightOneShot;
        candidates[count++] = kNightOneShot;
    }
    if (count == 0) return -1;
    return candidates[GameRandom() % count];
}

void CCityAmbienceSound::UpdateOneShots(bool play) {
    const float level = SmoothRamp(0.0f, 0.02f, density_) * LevelFactor();
    const float rate = RateFactor(0);
    if (!play && level <= 0.0f) {
        for (const auto& [index, sound] : oneShots_) StopNow(sound);
        oneShots_.clear();
    } else {
        // Finished sounds go first, which frees their index and their place under the
        // kCityMaxOneShots limit below.
        std::erase_if(oneShots_, [&](const auto& item) { return !IsActive(item.second); });
        for (const auto& [index, sound] : oneShots_)
            Follow(sound, level, lastOneShotLevel_, rate, lastOneShotRate_, kCityFadeMs);
    }
    lastOneShotLevel_ = level;
    lastOneShotRate_ = rate;
    // Returning here leaves spawnTimer_ as it is, so time in which no one-shot may start is not
    // counted.
    if (!play || oneShots_.size() >= kCityMaxOneShots || roadCells_ < kCityMinRoadCells || density_ < 0.001f) return;
    if (density_ < 0.2f) {
        // Density 0.05 gives 1 + int(1.5) = 2, so about half the frames return before the timer
        // moves and it runs at half speed; 0.15 gives 1 and drops none.
        const int n = 1 + int(10.0f * (0.2f - density_));
        if (GameRandom() % n != 0) return;
    }
    spawnTimer_ += FrameStep();
    if (spawnTimer_ < kSpawnMinMs) return;
    if (spawnTimer_ < kSpawnSureMs) {
        const int32_t hour = GameCalendar.hour;
        const int divisor = hour >= 6 && hour <= 20 ? 100 : 50;
        // The odds improve as the timer nears 10,000: at 1,000 they are 1 in 91 by day and 1 in
        // 181 by night, rolled anew each frame. The added 1 keeps the divisor above 0.
        const int d = int(kSpawnSureMs - spawnTimer_) / divisor + 1;
        if (GameRandom() % d != 0) return;
    }
    // Reset before the pick and the start, so a failed start also waits at least kSpawnMinMs for
    // the next try.
    spawnTimer_ = 0;
    const int32_t index = PickOneShot();
    if (index < 0) return;
    CSoundHandleRef sound = PlayWave(kCityOneShotWaves[index], lastOneShotLevel_, lastOneShotRate_);
    if (sound) oneShots_[index] = std::move(sound);
}
