// The weather's drops and timed event, once per frame: the rain and snow over
// the map (spawned in a band around the screen, carried along when the view
// scrolls, fading between kinds when the shown weather changes), the drops
// over the window layer's screens, and the event a rainy-season rain starts.
// What the drops read of the view and the sprites, and their drawing, go
// through WeatherWorld.
#include "core/SoundWaves.h"
#include "sim/Weather.h"

#include "core/Numeric.h"
#include "core/OptionTable.h"
#include "core/Random.h"
#include "platform/gpu/Argb.h"
#include "sim/GameClock.h"
#include "core/MoneyMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The band the drops live in: 1,920 pixels wide plus a margin of D on each
// side, from 2t above the screen down to 1,200.
constexpr int kBandWidth = 1'920;
constexpr int kBandBottom = 1'200;
constexpr float kWindAngle = 4.712389f; // 3π/2
constexpr float kWindStrength = 15.0f;
constexpr int32_t kMapTransitionMs = 4'000;
constexpr int32_t kSnowTransitionMs = 10'000;
constexpr int32_t kScreenTransitionMs = 2'000;
// Elapsed game ms per new drop, divided further for rain and, thinner, snow.
constexpr int64_t kSpawnMsPerDrop = 1'800;
constexpr int64_t kRainSpawnDivisor = 4;
constexpr int64_t kSnowSpawnDivisor = 18;
// Spawning re-seeds the generator at game times that are multiples of this.
constexpr int64_t kReseedPeriodMs = 1'003;
constexpr int kRainSpriteOffset = 3; // of the map drops' sprites: snow 0..2, rain 3..5
constexpr float kSnowSmallSize = 16.0f;
constexpr float kRainSmallWidth = 8.0f;
constexpr int kFullOpacity = 255;
constexpr int kNewKindFloor = 10;    // a drop of the new kind fades in from this
constexpr int kScreenDropFloor = 50; // the screen drops' equivalent
// A frame advance beyond this dims the drops (fast play shows fewer).
constexpr int64_t kDimmingAdvanceMs = 100'000;
constexpr int64_t kDimmingStepMs = 50'000;
// The speed factor above which the drops fall no further per frame.
constexpr int32_t kFallSpeedLimit = 14'400;

// The sideways sway of snow: cos(6° j) for j = 0..59.
const std::array<float, 60> kSwayCosines = [] {
    std::array<float, 60> t{};
    for (int j = 0; j < 60; ++j) t[size_t(j)] = float(std::cos(j * 6.0 * 3.14159265358979323846 / 180.0));
    return t;
}();

bool IsDropKind(int32_t kind) { return kind == kWeatherRain || kind == kWeatherSnow; }

// Weather effects on with rain or snow on: the drops move and show.
bool DropsSwitchedOn() {
    return OptionValue(OptionId::Weather) != 0 &&
        (OptionValue(OptionId::Rain) != 0 || OptionValue(OptionId::Snow) != 0);
}
bool KindSwitchedOn(int32_t kind) {
    return (kind == kWeatherRain && OptionValue(OptionId::Rain) != 0) ||
        (kind == kWeatherSnow && OptionValue(OptionId::Snow) != 0);
}
bool HalfSpeed() { return OptionValue(OptionId::HalfSpeed) != 0; }

int MapDropSprite(int32_t kind, int32_t sizeClass) {
    const int first = kind == kWeatherSnow ? 0 : kRainSpriteOffset;
    return kControlFirstWeatherDrop + first + std::clamp(sizeClass, 0, kDropSizeClassLimit);
}
int SpriteHeight(WeatherWorld& world, int sprite) {
    int width = 0, height = 0;
    world.SpriteSize(sprite, width, height);
    return height;
}
// t: the height of the map drops' sprite (the small rain drop's).
int MapDropHeight(WeatherWorld& world) { return SpriteHeight(world, kControlFirstWeatherDrop + kRainSpriteOffset); }
// u: the height of the screen drops' sprite.
int ScreenDropHeight(WeatherWorld& world) { return SpriteHeight(world, kScreenDropSprites[0]); }

// The band's margin beside the screen.
int BandMargin(int screenHeight) { return 4 * screenHeight / 10; }

// A value into [low, low + period): one period up or down.
float WrapOnce(float v, float low, float period) {
    if (v < low) return v + period;
    if (v >= low + period) return v - period;
    return v;
}

// The depth of a drop in its column of 30 (16 for the screen drops): the
// last of a column falls nearest, twice as deep.
float MapDropDepth(int index, int32_t sizeClass) {
    const int k = index % 30;
    return float(k == 29 && sizeClass == 0 ? 60 : k);
}
float ScreenDropDepth(int index) {
    const int k = index % 16;
    return float(k == 15 ? 30 : k);
}

// The opacity a drop is drawn with: fainter the deeper it lies and the lower
// it has fallen.
// Worked in 64 bits: a loaded drop's opacity can be any number, and the
// colour clamps the result anyway.
int FadedOpacity(float opacity, float y, float height, float depthTerm) {
    int64_t o = TruncToInt(opacity);
    if (y > -2.0f * height) {
        o += TruncToInt(depthTerm * float(o));
        o -= TruncToInt((y + height) * float(o) / (3.0f * height + float(kBandBottom) - height));
    }
    return int(std::clamp<int64_t>(o, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A drop at (x, y) leans toward the screen's middle from its drift; where
// it is drawn, and at which angle.
struct Slant {
    float x = 0.0f;
    float angle = 0.0f;
};
Slant SlantOf(float x, float y, int32_t drift, int screenWidth, int screenHeight) {
    const float a = float(screenWidth / 2 - x + float(drift)) / float(7 * screenHeight);
    return {y * a + x - float(drift / 8), -std::atan(a)};
}

void DrawIfVisible(WeatherWorld& world, WeatherSpriteDraw& draw, int screenWidth) {
    const float margin = 2.0f * draw.width;
    if (draw.x > -margin && draw.x < float(screenWidth) + margin) world.DrawSprite(draw);
}

// --- the map drops

struct ViewShift {
    int dx = 0, dy = 0;
    int sx = 1, sy = 1;
};

// How far the view moved since the last update, as a shift of the band.
ViewShift TrackView(WeatherWorld& world, int bandWidth, int bandHeight) {
    MapDropsRecord& d = WeatherState.drops;
    ViewShift shift;
    float x = 0.0f, y = 0.0f;
    world.ViewPosition(x, y);
    const float zoom = world.Zoom();
    if (zoom == d.viewZoom) {
        const int rawX = TruncToInt(d.viewX - x);
        const int rawY = TruncToInt(d.viewY - y);
        shift.sx = rawX < 0 ? -1 : 1;
        shift.sy = rawY < 0 ? -1 : 1;
        shift.dx = rawX % bandWidth;
        if (shift.dx < 0) shift.dx += bandWidth;
        shift.dy = rawY % bandHeight;
        if (shift.dy < 0) shift.dy += bandHeight;
    }
    d.viewX = x;
    d.viewY = y;
    d.viewZoom = zoom;
    return shift;
}

// A transition with no length (a damaged block) is no transition: the
// opacities divide by it.
void DropLengthlessTransition(int32_t& countdown, int32_t length) {
    if (length <= 0) countdown = 0;
}

// Steps b to e: the transition, the number of new drops and their spawn.
void SpawnMapDrops(int64_t elapsed, int64_t now, int margin, int t) {
    WeatherValuesRecord& v = WeatherState.values;
    MapDropsRecord& d = WeatherState.drops;
    const int32_t shown = v.shownPrecipitation;
    const bool fill = d.initialFill != 0;
    if (shown != v.previousShownPrecipitation) {
        const bool snow = shown == kWeatherSnow || v.previousShownPrecipitation == kWeatherSnow;
        v.transitionCountdown = v.transitionLength = snow ? kSnowTransitionMs : kMapTransitionMs;
        v.fadedOutKind = v.previousShownPrecipitation;
    }
    const int64_t speed = PlayState.speedFactor == 0 ? 1 : PlayState.speedFactor;
    v.transitionCountdown = int32_t(std::max<int64_t>(0, v.transitionCountdown - elapsed / speed));
    DropLengthlessTransition(v.transitionCountdown, v.transitionLength);

    int64_t count = kMapDropCount;
    if (!fill) count = elapsed / kSpawnMsPerDrop / (shown == kWeatherSnow ? kSnowSpawnDivisor : kRainSpawnDivisor);
    if (count >= 1) d.lastSpawn = now;
    if (now % kReseedPeriodMs == 0) SeedRandom(static_cast<uint32_t>(PlayState.totalRealMs));

    // The sprite's height picks the rows drops start in; without one no
    // drop can start.
    if (t >= 1) {
        const int bandWidth = 2 * margin + kBandWidth;
        const int fillHeight = 2 * t + kBandBottom;
        const int32_t countdown = v.transitionCountdown, length = v.transitionLength;
        for (int i = 0; i < kMapDropCount && count > 0; ++i) {
            if (!fill && d.live[size_t(i)]) continue;
            --count;
            const size_t s = size_t(i);
            d.opacity[s] = float(kFullOpacity);
            d.sizeClass[s] = kDropSizeClassLimit;
            d.x[s] = float(GameRandom() % bandWidth - margin);
            if (fill) {
                d.y[s] = float(GameRandom() % fillHeight - 2 * t);
                d.kind[s] = shown;
                d.live[s] = i < kInitialFillLiveDrops && IsDropKind(shown) ? 1 : 0;
                continue;
            }
            d.y[s] = float(GameRandom() % t - 2 * t);
            const bool old = countdown > length / 10 && GameRandom() % length < countdown;
            d.kind[s] = old ? v.fadedOutKind : shown;
            d.live[s] = IsDropKind(d.kind[s]) ? 1 : 0;
            if (countdown <= 0) continue;
            if (!old) {
                d.sizeClass[s] = countdown < length / 2 ? 1 : 0;
                d.opacity[s] = float(kFullOpacity - int64_t{kFullOpacity - kNewKindFloor} * countdown / length);
            } else {
                // Wide: a loaded block may hold any countdown and length.
                const int64_t fade =
                    int64_t{kFullOpacity} * (int64_t{countdown} - length / 4) / (int64_t{length} - length / 4);
                d.opacity[s] = float(std::max<int64_t>(0, fade));
                if (countdown >= length / 2) d.sizeClass[s] = 1;
            }
        }
        if (fill) v.transitionCountdown = 0;
    }
    d.initialFill = 0;
    v.previousShownPrecipitation = shown;
}

bool InRainySeason(const GameCalendarRecord& c) { return (c.month == 6 && c.day > 19) || (c.month == 7 && c.day < 11); }

// Step f: once the hold has run out the map shows the history's codes.
void StepShownCodes(int64_t elapsed, bool openingRunning) {
    WeatherValuesRecord& v = WeatherState.values;
    if (v.holdCountdown > elapsed) {
        v.holdCountdown -= elapsed;
        return;
    }
    v.holdCountdown = 0;
    if (openingRunning) return;
    const int32_t before = v.shownPrecipitation;
    v.shownCloudiness = WeatherState.history[0];
    v.shownPrecipitation = WeatherState.history[kWeatherShownDelayHours];
    if (v.shownPrecipitation == kWeatherRain && before != kWeatherRain && InRainySeason(GameCalendar))
        WeatherState.event.state = kEventArmed;
}

// Step 6: every live drop of a switched-on kind falls, drifts and follows
// the view.
void MoveMapDrops(const ViewShift& shift, int margin, int t) {
    const WeatherValuesRecord& v = WeatherState.values;
    MapDropsRecord& d = WeatherState.drops;
    const int64_t r = PlayState.speedFactor > kFallSpeedLimit ? PlayState.speedFactor / kFallSpeedLimit : 1;
    int64_t steps = PlayState.frameAdvance / kSpawnMsPerDrop / r;
    if (HalfSpeed()) steps *= 2;
    const float S = float(steps);
    const float top = -2.0f * float(t), bandHeight = 2.0f * float(t) + float(kBandBottom);
    const float left = -float(margin), bandWidth = 2.0f * float(margin) + float(kBandWidth);
    int32_t live = 0;
    for (int i = 0; i < kMapDropCount; ++i) {
        const size_t s = size_t(i);
        if (!d.live[s]) continue;
        if (!KindSwitchedOn(d.kind[s])) {
            ++live;
            continue;
        }
        const float k = MapDropDepth(i, d.sizeClass[s]);
        const float f = d.kind[s] == kWeatherSnow ? 9.0f : 1.0f;
        float y = d.y[s] + float(shift.dy);
        if (shift.dy != 0) y = y + (k * 0.008333334f + 1.0f) * float(shift.sy) + 1.0f;
        y = WrapOnce(y, top, bandHeight);
        y += (k * 0.026666667f + 1.0f) / f * S * 0.5f;
        d.y[s] = y;
        if (y >= float(kBandBottom)) {
            d.live[s] = 0;
            continue;
        }
        float x = d.x[s] + float(v.drift) * k * S * 1.8518519e-07f + float(shift.dx);
        if (shift.dx != 0) x += (k * 0.13333334f + 2.0f) * float(shift.sx);
        d.x[s] = WrapOnce(x, left, bandWidth);
        ++live;
    }
    WeatherState.values.liveDrops = live;
}

// --- the game's own world

class GameWeatherWorld final : public WeatherWorld {};
GameWeatherWorld g_gameWorld;
WeatherWorld* g_world = &g_gameWorld;

} // namespace

void SetWeatherWorld(WeatherWorld* world) { g_world = world ? world : &g_gameWorld; }
WeatherWorld& GetWeatherWorld() { return *g_world; }

void UpdatePrecipitation() {
    WeatherWorld& world = *g_world;
    WeatherValuesRecord& v = WeatherState.values;
    MapDropsRecord& d = WeatherState.drops;
    v.windAngle = kWindAngle;
    v.windStrength = kWindStrength;
    const float r = float(world.ViewDirection());
    v.drift = TruncToInt(1'500.0f * std::cos(r * 1.57f + 4.712389f + 0.58875f));

    // With the drops off the shown codes still follow the hours; only the
    // drops stand still.
    const bool dropsOn = DropsSwitchedOn();
    const int margin = BandMargin(world.ScreenHeight());
    const int t = MapDropHeight(world);
    ViewShift shift;
    if (dropsOn) shift = TrackView(world, 2 * margin + kBandWidth, 2 * t + kBandBottom);

    const int64_t now = PlayState.gameTime;
    if (v.frameToggle == 0 || d.initialFill) {
        if (d.lastSpawn > now || d.lastSpawn < money::SatSub(now, kMsPerDay)) d.lastSpawn = now;
        int64_t elapsed = now - d.lastSpawn;
        if (HalfSpeed()) elapsed *= 2;
        d.sinceLastSpawn = elapsed;
        if (dropsOn && (elapsed > 0 || d.initialFill)) SpawnMapDrops(elapsed, now, margin, t);
        StepShownCodes(elapsed, world.OpeningSequenceRunning());
        if (!dropsOn) d.lastSpawn = now;
    }
    v.frameToggle = v.frameToggle == 0 ? 1 : 0;
    if (dropsOn) MoveMapDrops(shift, margin, t);
}

void DrawWeatherParticles() {
    if (!DropsSwitchedOn()) return;
    WeatherWorld& world = *g_world;
    const int width = world.ScreenWidth(), height = world.ScreenHeight();
    if (height <= 0) return;
    const MapDropsRecord& d = WeatherState.drops;
    const int32_t drift = WeatherState.values.drift;
    const int grey = kFullOpacity - world.LightTintAlpha() * 30 / 100;
    const float T = float(MapDropHeight(world));
    const int64_t advance = PlayState.frameAdvance;
    const int64_t swaySpeed = HalfSpeed() ? 2 : 1;
    for (int i = 0; i < kMapDropCount; ++i) {
        const size_t s = size_t(i);
        if (!d.live[s] || !KindSwitchedOn(d.kind[s])) continue;
        const bool snow = d.kind[s] == kWeatherSnow;
        const float k = MapDropDepth(i, d.sizeClass[s]);
        const float y = d.y[s];
        int o = FadedOpacity(d.opacity[s], y, T, (30.0f - k) * -0.011111111f);
        if (advance > kDimmingAdvanceMs) o -= int((advance - kDimmingAdvanceMs) / kDimmingStepMs);
        o = std::clamp(o, 0, kFullOpacity);
        if (!(y > -T && y < float(height))) continue;

        const float scale = snow ? 0.8f + k * 0.006666667f : 1.0f + k * 0.01f;
        Slant slant = SlantOf(d.x[s], y, drift, width, height);
        if (snow) {
            const double phase = double(PlayState.gameTime) * double(swaySpeed) / scale * 0.00005;
            int64_t j = (int64_t(std::trunc(phase)) + 6 * (i / 30)) % 180;
            if (j < 0) j += 180;
            slant.x += (k * 0.033333335f + 2.0f) * kSwayCosines[size_t(j / 3)] * scale;
        }
        WeatherSpriteDraw draw;
        draw.sprite = MapDropSprite(d.kind[s], d.sizeClass[s]);
        int spriteWidth = 0, spriteHeight = 0;
        world.SpriteSize(draw.sprite, spriteWidth, spriteHeight);
        draw.x = slant.x;
        draw.y = y;
        draw.width = float(spriteWidth);
        draw.height = float(spriteHeight);
        if (d.sizeClass[s] == 0) {
            draw.width = snow ? kSnowSmallSize : kRainSmallWidth;
            draw.height = snow ? kSnowSmallSize : T;
        }
        draw.colour = gpu::ArgbClamped(o, grey, grey, grey);
        draw.scale = scale;
        draw.angle = slant.angle;
        DrawIfVisible(world, draw, width);
    }
}

void UpdateScreenPrecipitation() {
    ScreenDropsRecord& s = WeatherState.screen;
    const int32_t step = PlayState.realFrameMs;
    if (step <= 0) return;
    WeatherWorld& world = *g_world;
    if (s.requestedKind != s.previousKind) {
        s.transitionCountdown = s.transitionLength = kScreenTransitionMs;
        s.previousKind = s.requestedKind;
    }
    s.transitionCountdown = std::max(0, s.transitionCountdown - step);
    DropLengthlessTransition(s.transitionCountdown, s.transitionLength);
    const bool fill = s.initialFill != 0;
    int count = fill ? kScreenDropCount : step / 4 + 1;
    SeedRandom(static_cast<uint32_t>(PlayState.totalRealMs));

    const int width = world.ScreenWidth(), height = world.ScreenHeight();
    const int margin = BandMargin(height);
    const int bandWidth = 2 * margin + kBandWidth;
    const int u = ScreenDropHeight(world);
    if (u >= 1) {
        for (int i = 0; i < kScreenDropCount && count > 0; ++i) {
            const size_t d = size_t(i);
            if (!fill && s.live[d]) continue;
            --count;
            s.kind[d] = s.requestedKind;
            s.x[d] = float(GameRandom() % bandWidth - margin);
            s.variant[d] = GameRandom() % kScreenDropVariants;
            s.opacity[d] = float(kFullOpacity);
            if (fill) {
                s.y[d] = float(GameRandom() % (2 * u + kBandBottom) - 2 * u);
                s.variant[d] = kScreenDropVariants - 1;
                s.live[d] = i < kScreenInitialFillLiveDrops && s.requestedKind == kScreenRainKind ? 1 : 0;
                continue;
            }
            s.y[d] = float(GameRandom() % u - 2 * u);
            s.live[d] = s.requestedKind == kScreenRainKind ? 1 : 0;
            if (s.transitionCountdown > 0)
                s.opacity[d] = float(kFullOpacity -
                    int64_t{kFullOpacity - kScreenDropFloor} * s.transitionCountdown / s.transitionLength);
        }
    }
    s.initialFill = 0;

    const float left = -float(margin), bandSpan = float(bandWidth);
    for (int i = 0; i < kScreenDropCount; ++i) {
        const size_t d = size_t(i);
        if (!s.live[d]) continue;
        const float k = ScreenDropDepth(i);
        const float y = s.y[d] + (k * 0.05f + 1.0f) * float(step) * 0.5f;
        s.y[d] = y;
        if (y >= float(kBandBottom)) {
            s.live[d] = 0;
            continue;
        }
        s.x[d] = WrapOnce(s.x[d] + float(s.drift) * k * float(step) * 3.4722223e-07f, left, bandSpan);
        if (height <= 0 || !(y > -float(u) && y < float(height))) continue;
        const int o = std::clamp(FadedOpacity(s.opacity[d], y, float(u), (16.0f - k) * -0.020833334f), 0, kFullOpacity);
        const Slant slant = SlantOf(s.x[d], y, s.drift, width, height);
        const int sprite = kScreenDropSprites[size_t(s.variant[d] & (kScreenDropVariants - 1))];
        WeatherSpriteDraw draw;
        draw.sprite = sprite;
        draw.x = slant.x;
        draw.y = y;
        int spriteWidth = 0, spriteHeight = 0;
        world.SpriteSize(sprite, spriteWidth, spriteHeight);
        draw.width = float(spriteWidth);
        draw.height = float(spriteHeight);
        draw.colour = gpu::ArgbClamped(o, kFullOpacity, kFullOpacity, kFullOpacity);
        draw.scale = s.kind[d] == kScreenRainKind ? 1.0f + k * 0.01875f : 1.0f;
        draw.angle = slant.angle;
        DrawIfVisible(world, draw, width);
    }
}

void ResetScreenPrecipitation() {
    ScreenDropsRecord& s = WeatherState.screen;
    s.live.fill(0);
    s.transitionCountdown = 0;
    s.drift = 0;
}

void UpdateTimedEvent() {
    WeatherEventRecord& e = WeatherState.event;
    const int64_t now = PlayState.gameTime;
    if (e.state == kEventArmed) {
        e.start = now;
        e.end = money::SatAdd(now, kTimedEventLengthMs);
        e.state = kEventRunning;
        return;
    }
    if (e.sound == kEventStartSoundDue) {
        g_world->PlaySound(WaveWeatherEventStart);
        e.sound = kEventEndSoundDue;
    } else if (now <= e.end) {
        // Wide: the times may come from a file.
        const __int128 into = __int128{now} - e.start;
        const __int128 length = __int128{e.end} - e.start;
        if (e.state == kEventRunning && into >= length * 4 / 7) e.state = kEventIdle;
    } else if (e.sound == kEventEndSoundDue) {
        g_world->PlaySound(WaveWeatherEventEnd);
        e.sound = kEventSilent;
    }
}
