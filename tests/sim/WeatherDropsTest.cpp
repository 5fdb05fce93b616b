// The rain and snow drops: the initial fill, the transitions between kinds,
// how many drops the elapsed time brings, falling, following the view, the
// options that stop them, how they are drawn, and the screen drops.
#include "WeatherTestSupport.h"

#include "ui/ControlLayout.h"

#include <cmath>

namespace {

using weathertest::WeatherFixture;

// Tests write straight into the global WeatherState and PlayState through these helpers, call one
// update or draw, and read back the state or the sprites recorded in world. Nothing random enters
// a test that places its drops by hand.
class WeatherDropsTest : public WeatherFixture {
protected:
    void SetUp() override {
        WeatherFixture::SetUp();
        SetDrops(true, true, true);
        // The view seen at the last update: no scroll unless a test makes one.
        WeatherState.drops.viewZoom = world.zoom;
        // Ten million leaves room to put lastSpawn as much as 3,600,000 ms back and stay above
        // zero. With lastSpawn equal to the game time no time has elapsed, so no drop spawns until
        // a test moves one of the two.
        PlayState.gameTime = 10'000'000;
        WeatherState.drops.lastSpawn = PlayState.gameTime;
    }
    // The shown weather as it stood for a while: no transition.
    static void Showing(int32_t code) {
        WeatherState.values.shownPrecipitation = code;
        // A transition starts when the shown code differs from the previous one, so both get the
        // same value. The history is filled as well because the update takes the shown code from
        // it and would otherwise replace the value set here.
        WeatherState.values.previousShownPrecipitation = code;
        WeatherState.history.fill(code);
    }
    // Fills one slot by hand at full opacity and leaves the other slots alone. The index matters:
    // a column has 30 slots, and a drop's place in its column changes its fall speed. The
    // liveDrops count is not touched here; the next update sets it.
    static void OneDrop(int index, int32_t kind, int32_t sizeClass, float x, float y) {
        MapDropsRecord& d = WeatherState.drops;
        d.live[size_t(index)] = 1;
        d.kind[size_t(index)] = kind;
        d.sizeClass[size_t(index)] = sizeClass;
        d.x[size_t(index)] = x;
        d.y[size_t(index)] = y;
        d.opacity[size_t(index)] = 255.0f;
    }
    // One update on a frame that does not spawn (the toggle is 1).
    static void MoveOnly(int64_t advance) {
        WeatherState.values.frameToggle = 1;
        PlayState.frameAdvance = advance;
        UpdatePrecipitation();
    }
    // Integer division makes this 307, so a filled drop's x runs from -307 up to but not including
    // 2,227.
    static constexpr int kMargin = 4 * 768 / 10;
    // Together with the 1,200 lower limit this gives the vertical band of the drops: from -512 to
    // 1,200, a period of 1,712.
    static constexpr float kT = 256.0f; // the rain drop sprite's height
};

TEST_F(WeatherDropsTest, AnInitialFillMakesEightHundredAndTenLiveDrops) {
    Showing(kWeatherRain);
    // A transition is left half done on purpose. The fill must cancel it, since it shows settled
    // weather: the countdown goes to 0 and each drop has full opacity and the largest size class.
    WeatherState.values.transitionCountdown = 300;
    WeatherState.values.transitionLength = 4'000;
    RequestWeatherInitialFill();
    UpdatePrecipitation();
    EXPECT_EQ(CountLiveDrops(), kInitialFillLiveDrops);
    EXPECT_EQ(WeatherState.values.liveDrops, kInitialFillLiveDrops);
    EXPECT_EQ(WeatherState.values.transitionCountdown, 0);
    // The request is used up by one update; were it to stay set, the next update would fill the
    // map again.
    EXPECT_EQ(WeatherState.drops.initialFill, 0);
    const MapDropsRecord& d = WeatherState.drops;
    for (int i = 0; i < kMapDropCount; ++i) {
        SCOPED_TRACE(i);
        // The live drops take the first slots without a gap. The dead slots are checked as well,
        // because the fill gives them a kind, size, opacity and place too. ASSERT stops at the
        // first bad slot instead of reporting hundreds.
        ASSERT_EQ(d.live[size_t(i)] != 0, i < kInitialFillLiveDrops);
        ASSERT_EQ(d.kind[size_t(i)], kWeatherRain);
        ASSERT_EQ(d.sizeClass[size_t(i)], 2);
        ASSERT_EQ(d.opacity[size_t(i)], 255.0f);
        ASSERT_GE(d.x[size_t(i)], -kMargin);
        ASSERT_LT(d.x[size_t(i)], kMargin + 1'920);
        ASSERT_GE(d.y[size_t(i)], -2 * kT);
        ASSERT_LT(d.y[size_t(i)], 1'200.0f);
    }
}

TEST_F(WeatherDropsTest, AFillOfFineWeatherLeavesNoDrop) {
    Showing(kWeatherCloudy);
    RequestWeatherInitialFill();
    UpdatePrecipitation();
    EXPECT_EQ(CountLiveDrops(), 0);
}

// The length is in countdown units, not in milliseconds of game time: 10,000 when snow (3) is the
// old or the new code, otherwise 4,000.
struct TransitionCase {
    int32_t from, to;
    int32_t length;
};

// The cases share one state without a reset between them. That works because a new transition sets
// length and countdown afresh, so what the case before left over (3,960 after the first) has no
// effect.
TEST_F(WeatherDropsTest, AChangeOfTheShownCodeStartsATransitionLongerForSnow) {
    const TransitionCase cases[] = {{0, 2, 4'000}, {1, 2, 4'000}, {2, 3, 10'000}, {3, 2, 10'000}, {3, 0, 10'000}};
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        WeatherState.values.previousShownPrecipitation = c.from;
        WeatherState.values.shownPrecipitation = c.to;
        WeatherState.history.fill(c.to);
        // The toggle changes from frame to frame, and with 1 the update does not spawn, so it is
        // put back to 0 for each case.
        WeatherState.values.frameToggle = 0;
        // 72,000 game ms since the last spawn at speed 1,800: 40 off the countdown.
        WeatherState.drops.lastSpawn = PlayState.gameTime - 72'000;
        UpdatePrecipitation();
        EXPECT_EQ(WeatherState.values.transitionLength, c.length);
        EXPECT_EQ(WeatherState.values.transitionCountdown, c.length - 40);
        // The old kind has to be kept apart here, since previousShownPrecipitation already holds
        // the new code after the update and the fading drops still need the old one.
        EXPECT_EQ(WeatherState.values.fadedOutKind, c.from);
        EXPECT_EQ(WeatherState.values.previousShownPrecipitation, c.to);
    }
}

TEST_F(WeatherDropsTest, DropsDuringATransitionFadeBetweenTheKinds) {
    WeatherState.values.previousShownPrecipitation = kWeatherRain;
    Showing(kWeatherSnow);
    // This must come after Showing, which sets both codes to snow; only the difference between
    // them starts the transition.
    WeatherState.values.previousShownPrecipitation = kWeatherRain;
    WeatherState.drops.lastSpawn = PlayState.gameTime - 3'600'000; // 111 new drops
    UpdatePrecipitation();
    const int32_t countdown = WeatherState.values.transitionCountdown;
    // 3,600,000 ms / 1,800 takes 2,000 off the new countdown in the same update that starts it,
    // and the drops spawned in that update already use the reduced value of 8,000.
    ASSERT_EQ(countdown, 10'000 - 2'000);
    const MapDropsRecord& d = WeatherState.drops;
    int rain = 0, snow = 0;
    for (int i = 0; i < kMapDropCount; ++i) {
        if (!d.live[size_t(i)]) continue;
        if (d.kind[size_t(i)] == kWeatherRain) {
            ++rain;
            // 255 × (8,000 − 2,500) / 7,500, size class 1 (at least half the length).
            EXPECT_EQ(d.opacity[size_t(i)], 187.0f);
            EXPECT_EQ(d.sizeClass[size_t(i)], 1);
        } else {
            ++snow;
            // 255 − 245 × 8,000 / 10,000, size class 0 (not yet below half).
            EXPECT_EQ(d.opacity[size_t(i)], 59.0f);
            EXPECT_EQ(d.sizeClass[size_t(i)], 0);
        }
    }
    // The total is exact while the split is random. 111 fits one drop per 18 units of elapsed time
    // (2,000 / 18 = 111.1), the thin rate of snow, although most of the drops are still rain. A
    // chance of 8 in 10 gives about 89 rain and 22 snow, so only the order of the two counts is
    // checked.
    EXPECT_EQ(rain + snow, 111);
    EXPECT_GT(rain, snow); // the old kind is drawn with a chance of 8 in 10
    EXPECT_GT(snow, 0);
}

// The elapsed time is game ms since the last spawn; drops is the number that a single update must
// add.
struct SpawnCase {
    int32_t code;
    int64_t elapsed;
    bool halfSpeed;
    int drops;
};

// At speed 1,800 a rain drop needs 4 units: 7,200 / 1,800 = 4 gives one, 7,199 gives none, and
// 72,000 gives 40 / 4 = 10. Snow fits 18 units a drop: 40 / 18 = 2. The half speed option doubles
// the units, so the same time brings 20 rain drops. Time too short for a drop has to stay
// uncounted in lastSpawn, or short frames would never add up to one.
TEST_F(WeatherDropsTest, TheElapsedTimeBringsNewDropsThinnerForSnow) {
    const SpawnCase cases[] = {
        {kWeatherRain, 72'000, false, 10},
        {kWeatherRain, 7'199, false, 0},
        {kWeatherRain, 7'200, false, 1},
        {kWeatherSnow, 72'000, false, 2},
        {kWeatherRain, 72'000, true, 20},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.elapsed << " " << c.halfSpeed);
        ResetWeather();
        WeatherState.drops.viewZoom = world.zoom;
        Option(OptionId::HalfSpeed).value = c.halfSpeed ? 1 : 0;
        Showing(c.code);
        const int64_t last = PlayState.gameTime - c.elapsed;
        WeatherState.drops.lastSpawn = last;
        UpdatePrecipitation();
        EXPECT_EQ(CountLiveDrops(), c.drops);
        // The spawn time moves on only when a drop came.
        EXPECT_EQ(WeatherState.drops.lastSpawn, c.drops ? PlayState.gameTime : last);
    }
}

// With S = 10 a drop falls (k × 0.0267 + 1) × S / 2: 5 pixels for k 0, 2.6 × 5 = 13 for k 60, and
// a ninth of 5 for snow. The drop at 1,199 passes the limit of 1,200 and its slot is freed, which
// leaves three live.
TEST_F(WeatherDropsTest, DropsFallByTheFrameAdvanceAndDieAtTheBottom) {
    Showing(kWeatherRain);
    OneDrop(0, kWeatherRain, 2, 100.0f, 0.0f);      // k 0
    OneDrop(29, kWeatherRain, 0, 100.0f, 0.0f);     // the last of its column, small: k 60
    OneDrop(30, kWeatherSnow, 2, 100.0f, 0.0f);     // k 0, snow falls a ninth as fast
    OneDrop(31, kWeatherRain, 2, 100.0f, 1'199.0f); // falls out
    MoveOnly(18'000);                               // S = 10
    const MapDropsRecord& d = WeatherState.drops;
    EXPECT_FLOAT_EQ(d.y[0], 5.0f);
    EXPECT_FLOAT_EQ(d.y[29], (60 * 0.026666667f + 1.0f) * 5.0f);
    EXPECT_FLOAT_EQ(d.y[30], 5.0f / 9.0f);
    EXPECT_EQ(d.live[31], 0);
    EXPECT_EQ(WeatherState.values.liveDrops, 3);
    Option(OptionId::HalfSpeed).value = 1;
    MoveOnly(18'000);
    // The half speed option doubles the fall for the same advance: 10 pixels on top of the first
    // 5.
    EXPECT_FLOAT_EQ(d.y[0], 15.0f);
}

TEST_F(WeatherDropsTest, DropsFollowTheViewWhenItScrollsAtTheSameZoom) {
    Showing(kWeatherRain);
    OneDrop(0, kWeatherRain, 2, 100.0f, 50.0f);
    world.viewX = -10.0f; // the view moved 10 pixels left
    // An advance of 0 takes the falling out, so that only the movement of the view shows. Each
    // update also remembers the view it saw, so the next one measures its scroll from there.
    MoveOnly(0);
    EXPECT_FLOAT_EQ(WeatherState.drops.x[0], 100.0f + 10.0f + 2.0f);
    EXPECT_FLOAT_EQ(WeatherState.drops.y[0], 50.0f);
    world.viewY = 20.0f; // 20 up: the band shifts by its period less 20
    MoveOnly(0);
    const float period = 2 * kT + 1'200.0f;
    // The result is 30: 50 + 1,692 = 1,742 lies beyond the band and wraps back by the period of
    // 1,712. The sum is written out in the order of the steps.
    EXPECT_FLOAT_EQ(WeatherState.drops.y[0], 50.0f + (period - 20.0f) - 1.0f + 1.0f - period);
    // Another zoom: the drops stay where they are.
    world.zoom = 0.5f;
    world.viewX = 400.0f;
    MoveOnly(0);
    // The jump of the view to 400 is ignored because the zoom differs from the remembered one, so
    // x keeps the 112 of the first step.
    EXPECT_FLOAT_EQ(WeatherState.drops.x[0], 112.0f);
}

TEST_F(WeatherDropsTest, WithRainAndSnowOffNoDropMovesOrAppearsButTheCodesGoOn) {
    // The second argument switches rain and the third snow. The drop, the fill request and the
    // hour of elapsed time would each change something if the options were on.
    SetDrops(true, false, false);
    WeatherState.history.fill(kWeatherRain);
    OneDrop(0, kWeatherRain, 2, 100.0f, 50.0f);
    RequestWeatherInitialFill();
    PlayState.frameAdvance = 18'000;
    PlayState.gameTime += 3'600'000;
    UpdatePrecipitation();
    DrawWeatherParticles();
    EXPECT_EQ(CountLiveDrops(), 1);
    EXPECT_FLOAT_EQ(WeatherState.drops.y[0], 50.0f);
    EXPECT_TRUE(world.sprites.empty());
    EXPECT_EQ(GetShownPrecipitation(), kWeatherRain);
    // Unlike a spawning frame that brings no drop, this one moves lastSpawn on. Otherwise
    // switching the drops back on would bring all the drops of the time in between at once.
    EXPECT_EQ(WeatherState.drops.lastSpawn, PlayState.gameTime);
}

TEST_F(WeatherDropsTest, OnlyTheSwitchedOnKindMovesAndShows) {
    SetDrops(true, true, false);
    OneDrop(0, kWeatherRain, 2, 100.0f, 50.0f);
    OneDrop(1, kWeatherSnow, 2, 100.0f, 50.0f);
    MoveOnly(18'000);
    DrawWeatherParticles();
    EXPECT_GT(WeatherState.drops.y[0], 50.0f);
    EXPECT_EQ(WeatherState.drops.y[1], 50.0f);
    ASSERT_EQ(world.sprites.size(), 1u);
    // The sprite offsets used in these tests fit the three snow sizes first and then the three
    // rain sizes: 3 + size class 2 = 5. The index therefore proves that the one sprite is the rain
    // drop.
    EXPECT_EQ(world.sprites[0].sprite, kControlFirstWeatherDrop + 5);
}

TEST_F(WeatherDropsTest, ADropIsDrawnGreyerInTheDarkFainterDeeperAndLower) {
    OneDrop(0, kWeatherRain, 2, 500.0f, 100.0f);
    world.tintAlpha = 100;
    DrawWeatherParticles();
    ASSERT_EQ(world.sprites.size(), 1u);
    const WeatherSpriteDraw& s = world.sprites[0];
    // 255 − 85 (depth 0: 30 × 255 × the single-precision 1/90 is a hair
    // above 85) = 170, − trunc(356 × 170 / 1,712) = 135; grey 255 − 100 × 30 / 100.
    EXPECT_EQ(s.colour, 0x87E1E1E1u);
    EXPECT_EQ(s.sprite, kControlFirstWeatherDrop + 5);
    EXPECT_EQ(s.width, 64.0f);
    EXPECT_EQ(s.height, 256.0f);
    EXPECT_EQ(s.scale, 1.0f);
    // The lean grows with the distance from x 512 and is zero there. Here a = 12 / 5,376 = 0.0022,
    // and the drawn x slides along the lean by y × a, to about 500.22.
    const float a = (512.0f - 500.0f) / (7.0f * 768.0f);
    EXPECT_FLOAT_EQ(s.angle, -std::atan(a));
    EXPECT_FLOAT_EQ(s.x, 100.0f * a + 500.0f);
    EXPECT_EQ(s.y, 100.0f);
}

TEST_F(WeatherDropsTest, SmallDropsHaveTheirOwnSizesAndFastPlayDimsThem) {
    OneDrop(0, kWeatherRain, 0, 500.0f, 100.0f);
    OneDrop(1, kWeatherSnow, 0, 500.0f, 100.0f);
    PlayState.frameAdvance = 250'000;
    DrawWeatherParticles();
    ASSERT_EQ(world.sprites.size(), 2u);
    EXPECT_EQ(world.sprites[0].sprite, kControlFirstWeatherDrop + 3);
    EXPECT_EQ(world.sprites[0].width, 8.0f);
    EXPECT_EQ(world.sprites[0].height, kT);
    // The position and height are those of the test before, so the opacity starts from the same
    // 135; the advance of 250,000 takes 3 off.
    EXPECT_EQ(world.sprites[0].colour >> 24, 135u - 3u);
    EXPECT_EQ(world.sprites[1].sprite, kControlFirstWeatherDrop);
    EXPECT_EQ(world.sprites[1].width, 16.0f);
    EXPECT_EQ(world.sprites[1].height, 16.0f);
}

TEST_F(WeatherDropsTest, DropsAboveOrBelowTheScreenAreNotDrawn) {
    // The limits are exact. At y -256 the lower edge only touches the top of the screen and at 768
    // the drop begins just below it, so neither is drawn; at -255 one row of pixels shows.
    OneDrop(0, kWeatherRain, 2, 500.0f, -kT);
    OneDrop(1, kWeatherRain, 2, 500.0f, 768.0f);
    OneDrop(2, kWeatherRain, 2, 5'000.0f, 100.0f);
    OneDrop(3, kWeatherRain, 2, 500.0f, -kT + 1.0f);
    DrawWeatherParticles();
    ASSERT_EQ(world.sprites.size(), 1u);
    EXPECT_EQ(world.sprites[0].y, -kT + 1.0f);
}

TEST_F(WeatherDropsTest, ATransitionWithoutALengthFromAFileEndsInsteadOfDividingByZero) {
    Showing(kWeatherRain);
    WeatherState.values.transitionCountdown = 500;
    // The fade divides by the length. Showing leaves no change of code that would set a new one,
    // so the zero reaches the update, which must end the transition and spawn as in settled rain:
    // 40 / 4 = 10 drops.
    WeatherState.values.transitionLength = 0;
    WeatherState.drops.lastSpawn = PlayState.gameTime - 72'000;
    UpdatePrecipitation();
    EXPECT_EQ(WeatherState.values.transitionCountdown, 0);
    EXPECT_EQ(CountLiveDrops(), 10);
}

// --- the screen drops

TEST_F(WeatherDropsTest, ScreenDropsFillFallAndShowInWhite) {
    SetScreenPrecipitation(kScreenRainKind);
    WeatherState.screen.initialFill = 1;
    // Screen drops run on real frame time, not on game time, so one millisecond is the smallest
    // step that does anything.
    PlayState.realFrameMs = 1;
    UpdateScreenPrecipitation();
    const ScreenDropsRecord& s = WeatherState.screen;
    int live = 0;
    for (int i = 0; i < kScreenDropCount; ++i) {
        if (!s.live[size_t(i)]) continue;
        ++live;
        EXPECT_LT(i, kScreenInitialFillLiveDrops);
        EXPECT_EQ(s.variant[size_t(i)], kScreenDropVariants - 1);
    }
    EXPECT_GT(live, 200);
    // No draw call comes before this: the screen update also draws its drops, while the map drops
    // need DrawWeatherParticles.
    ASSERT_FALSE(world.sprites.empty());
    for (const WeatherSpriteDraw& d : world.sprites) {
        EXPECT_EQ(d.sprite, kScreenDropSprites[kScreenDropVariants - 1]);
        // The mask drops the top byte, so the opacity may vary but the colour must be white.
        EXPECT_EQ(d.colour & 0xFFFFFFu, 0xFFFFFFu);
    }
    // A change of the requested kind starts a transition of 2,000 ms.
    EXPECT_EQ(s.transitionCountdown, 2'000 - 1);
    PlayState.realFrameMs = 0; // no step: nothing happens
    UpdateScreenPrecipitation();
    EXPECT_EQ(s.transitionCountdown, 2'000 - 1);
}

TEST_F(WeatherDropsTest, ScreenDropsSpawnByTheFrameTimeAndResetClearsThem) {
    SetScreenPrecipitation(kScreenRainKind);
    // The drift is set only to give the reset something to clear; the change of kind likewise
    // starts a countdown that the reset has to stop.
    SetScreenDropDrift(300);
    PlayState.realFrameMs = 20; // 20 / 4 + 1 new drops
    UpdateScreenPrecipitation();
    int live = 0;
    for (int32_t l : WeatherState.screen.live) live += l != 0;
    EXPECT_EQ(live, 6);
    ResetScreenPrecipitation();
    for (int32_t l : WeatherState.screen.live) ASSERT_EQ(l, 0);
    EXPECT_EQ(WeatherState.screen.drift, 0);
    EXPECT_EQ(WeatherState.screen.transitionCountdown, 0);
}

} // namespace
