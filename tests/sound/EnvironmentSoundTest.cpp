// The environment player over a started game sound: its gate, hold and
// volume; the track loop and the depth changes of trains; the weather loop's
// timing; the city's loops and one-shots; the school noon and the evening.
#include "sound/SoundTrainWorld.h"

#include "core/Random.h"
#include "sim/Calendar.h"
#include "sim/Weather.h"

#include <gtest/gtest.h>
#include "support/ThreadedSuites.h"

#include <set>

// Steps the environment player over a started game sound and checks its play flag and its parts:
// track loop, depth changes, weather loop, city ambience, school noon and evening. A test sets the
// global calendar, weather, options and speed, or the fleet, cells and census, then lets frames
// pass and reads the part's state or handle. Several parts react to a change between two frames,
// so a test often steps once in the old state before altering it. Step moves the audio clock with
// each frame, while Run moves only the player's own timers.
KV_THREADED_SUITE(EnvironmentSoundTest);

namespace {

// Vehicles 30..34 of sound kind id − 30; the player is stepped alone.
class EnvironmentSoundTest : public kvtest::SoundTrainWorld {
protected:
    void SetUp() override {
        SoundTrainWorld::SetUp();
        SetUpWorld([](int id) { return id - kFirstVehicle; });
        // Calendar and weather are globals that outlive the test, so they are saved before being
        // set to a dry 10:00, an hour at which neither the noon nor the evening sound is due.
        savedCalendar_ = GameCalendar;
        savedWeather_ = WeatherState.values.shownPrecipitation;
        GameCalendar.hour = 10;
        GameCalendar.minute = 0;
        WeatherState.values.shownPrecipitation = 0;
    }
    void TearDown() override {
        GameCalendar = savedCalendar_;
        WeatherState.values.shownPrecipitation = savedWeather_;
        SoundTrainWorld::TearDown();
    }
    // Sounds can fade and end between these frames, which tests of ending handles need.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            KeepView();
            env().Update();
            Ticks(1);
        }
    }
    // Steps without moving the audio clock (long runs of the timers).
    void Run(int n) {
        for (int i = 0; i < n; ++i) {
            KeepView();
            env().Update();
        }
    }
    // Looked up at each use, since a test may start the sound again midway.
    CEnvironmentSoundPlayer& env() { return sound_->environmentPlayer; }
    // A running train on class-1 track or plain ground.
    void Train(int slot, int vehicle, int x, int y, int level, bool ramp) {
        SoundTrainWorld::Train(slot, vehicle, x, y, kRunRunning, level, ramp);
    }

    // A building cell on the ground.
    void Building(int category, int subtype, int x, int y) {
        // The cell is used without a null check, so x and y must lie on the grid. Category 0 with
        // subtype 0 takes a building away again.
        CellRecord& cell = *grid_->CellAt(kGround, x, y);
        cell.category = std::uint8_t(category);
        cell.subtype = std::uint8_t(subtype);
    }
    // The city census as the view tally would give it.
    void Census(int32_t cells, int32_t built, int32_t roads) {
        // The three counters add up to cells: 1,000 with 300 built and 50 roads leaves 650 in
        // counter 0. Built and roads together must not exceed cells, or that counter goes
        // negative.
        sound_->viewTally.assign(kViewTallyCount, 0);
        sound_->viewTally[0] = cells - built - roads;
        sound_->viewTally[10] = built;
        sound_->viewTally[9] = roads;
        sound_->talliedCells = cells;
    }

    GameCalendarRecord savedCalendar_;
    int32_t savedWeather_ = 0;
};

TEST_F(EnvironmentSoundTest, TheGateTheHoldAndTheVolumeGiveThePlayFlag) {
    EXPECT_EQ(env().Init(nullptr), 1) << "already bound";
    CEnvironmentSoundPlayer unbound;
    EXPECT_EQ(unbound.Init(nullptr), 0);
    Step();
    EXPECT_TRUE(env().LastPlay());
    // Volumes above 1 are clamped, so 1.5 reads back as 1.0.
    env().SetVolume(1.5f);
    EXPECT_FLOAT_EQ(env().GetVolume(), 1.0f);
    env().SetVolume(0.0f);
    Step();
    EXPECT_FALSE(env().LastPlay());
    env().SetVolume(1.0f);
    // Volume, hold and option are each switched off alone and put back, so every silent step has a
    // single cause.
    PlayState.pauseFlag = 1;
    Step();
    EXPECT_FALSE(env().LastPlay());
    PlayState.pauseFlag = 0;
    Option(OptionId::SoundEffects).value = 0;
    Step();
    EXPECT_FALSE(env().LastPlay());
    Option(OptionId::SoundEffects).value = 1;
    Step();
    EXPECT_TRUE(env().LastPlay());
}

TEST_F(EnvironmentSoundTest, TheTrackLoopFollowsSurfaceTrainsOnRampsOnly) {
    const struct {
        int level;
        bool ramp;
        float heard;
    } cases[] = {{kGround, true, 1.0f}, {kGround, false, 0.0f}, {kGround - 1, true, 0.0f}};
    // The train must be both at ground level and on a ramp to be heard; each silent case breaks
    // one of the two conditions. The loop handle exists in all three, so silence is a level of 0
    // and not a stopped sound.
    for (const auto& c : cases) {
        Train(0, 30, 8, 8, c.level, c.ramp);
        Step(2);
        EXPECT_FLOAT_EQ(env().trackLoop.LastLevel(), c.heard) << "level " << c.level << " ramp " << c.ramp;
        EXPECT_TRUE(env().trackLoop.Normal()) << "the loop runs, silent or not";
    }
}

TEST_F(EnvironmentSoundTest, TheTrackLoopCrossFadesToItsFastRecordingAt2) {
    Train(0, 30, 8, 8, kGround, true);
    Step(2);
    const CSoundHandleRef normal = env().trackLoop.Normal();
    ASSERT_EQ(sound_->GetSoundWaveId(normal), 70);
    sound_->rateFactors[1][1] = 2.4f;
    // Thirty frames let the cross fade finish. The fast recording then plays at half the rate, 2.4
    // / 2 = 1.2.
    Step(30);
    const CSoundHandleRef fast = env().trackLoop.Fast();
    ASSERT_EQ(sound_->GetSoundWaveId(fast), 128);
    EXPECT_EQ(sound_->IsSoundActive(fast), 1);
    EXPECT_NEAR(float(sound_->GetSoundFrequency(fast)) / float(sound_->GetSoundBaseFrequency(fast)), 1.2f, 1e-3f);
    EXPECT_FLOAT_EQ(sound_->GetSoundVolume(normal), 0.0f) << "faded to silence, still looping";
}

TEST_F(EnvironmentSoundTest, ATrainEnteringATunnelSoundsItsKindOncePerTenSeconds) {
    // Ten seconds of playing frames first: the slots wait after Init.
    PlayState.realFrameMs = 1'000;
    // Eleven frames of 1,000 ms pass the ten-second wait.
    Run(11);
    Train(0, 31, 8, 8, kGround, false);
    Train(1, 31, 9, 8, kGround, false);
    Train(2, 34, 8, 9, kGround, false); // kind 4 uses slot 0
    // The trains are seen once at ground level, so that the next level is a change and not a first
    // sighting.
    Step();
    fleet_->cars[0][0].level = kGround - 1; // 0 → 2
    Step();
    EXPECT_TRUE(env().depthChange.Slot(1).sound);
    EXPECT_EQ(sound_->GetSoundWaveId(env().depthChange.Slot(1).sound), 72);
    fleet_->cars[1][0].level = kGround - 1;
    Step();
    // The slot started on the frame before, so its timer shows one frame of 1,000 ms. Had the
    // second train restarted it, the timer would not have advanced.
    EXPECT_EQ(env().depthChange.Slot(1).timer, 1'000u) << "the second train within 10 s is not heard";
    fleet_->cars[2][0].level = kGround - 1;
    Step();
    // Slot 0 keeps its own timer, so it sounds while slot 1 is still waiting.
    EXPECT_EQ(sound_->GetSoundWaveId(env().depthChange.Slot(0).sound), 71);
}

TEST_F(EnvironmentSoundTest, DepthChangesWhileSilentOrHalfOutOfViewAreNotHeardLater) {
    PlayState.realFrameMs = 1'000;
    Run(11);
    Train(0, 30, 8, 8, kGround, false);
    Step();
    env().SetVolume(0.0f);
    fleet_->cars[0][0].level = kGround - 1;
    Step();
    env().SetVolume(1.0f);
    // The new depth has to be stored even while silent; otherwise these steps would compare it
    // with the old one and play the sound late.
    Step(2);
    EXPECT_FALSE(env().depthChange.Slot(0).sound) << "the change while silent is forgotten";
    // A train outside the view (factor 0.5 or less) plays nothing, neither
    // then nor when the view comes back.
    Train(1, 30, 8, 9, kGround, false);
    Step();
    const SoundRect view = viewRect_;
    // Both sides move by 5,000, so the view keeps its size and only leaves the train behind.
    viewRect_ = {view.left + 5000, view.top, view.right + 5000, view.bottom};
    fleet_->cars[1][0].level = kGround - 1;
    Step();
    viewRect_ = view;
    Step(2);
    EXPECT_FALSE(env().depthChange.Slot(0).sound);
}

TEST_F(EnvironmentSoundTest, TheWeatherCurve) {
    const struct {
        uint32_t level;
        float factor;
    } cases[] = {
        {0, 0.0f}, {1'500, 0.5f}, {3'000, 1.0f}, {7'000, 1.0f}, {8'500, 0.65f}, {10'000, 0.3f}, {20'000, 0.3f}};
    // The curve rises to 1 at 3,000, holds until 7,000, then falls to 0.3 at 10,000 and stays
    // there. At 8,500 half the fall is done: 1 - 0.7 / 2 = 0.65.
    for (const auto& c : cases) EXPECT_NEAR(WeatherLevelCurve(c.level), c.factor, 1e-5f) << c.level;
}

TEST_F(EnvironmentSoundTest, RainIsHeardFourSecondsAfterItIsShownFasterAtTopSpeed) {
    const struct {
        int32_t speed;
        int frames;
    } cases[] = {{1'800, 4'000 / kFrameMs + 1}, {48'600, 4'000 / (5 * kFrameMs) + 1}};
    // At 48,600 a frame counts five times, so the same 4,000 ms pass in about a fifth of the
    // frames. The division rounds down, and the added frame carries the timer past the mark.
    for (const auto& c : cases) {
        StartSound();
        PlayState.speedFactor = c.speed;
        WeatherState.values.shownPrecipitation = 2;
        Run(1); // the change is seen
        int frames = 0;
        // The limit of 1,000 frames makes a loop that never starts fail the test instead of
        // hanging it.
        while (frames < 1'000 && !env().weatherLoop.Sound()) {
            Run(1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.speed;
        EXPECT_EQ(sound_->GetSoundWaveId(env().weatherLoop.Sound()), 142);
        EXPECT_FLOAT_EQ(env().weatherLoop.LastLevel(), 0.0f) << "starts silent";
    }
    // Back at 1,800 a frame counts once again, so the rise from 0 to full level takes 3,000 ms.
    PlayState.speedFactor = 1'800;
    Run(3'000 / kFrameMs + 1);
    EXPECT_FLOAT_EQ(env().weatherLoop.LastLevel(), 1.0f) << "full after three more seconds";
}

TEST_F(EnvironmentSoundTest, AChangeAbandonedOrMadeWhileSilent) {
    WeatherState.values.shownPrecipitation = 2;
    Run(300);
    ASSERT_TRUE(env().weatherLoop.Sound());
    const CSoundHandleRef rain = env().weatherLoop.Sound();
    WeatherState.values.shownPrecipitation = 3;
    Run(10);
    // The precipitation returns to 2 before the change to 3 has come through. The old rain loop is
    // not kept: it fades, and the current value falls back to -1.
    WeatherState.values.shownPrecipitation = 2;
    Step();
    EXPECT_EQ(env().weatherLoop.Current(), -1) << "abandoned";
    EXPECT_EQ(sound_->IsSoundEnding(rain), 1);
    // While silent a change switches at once, settled.
    env().SetVolume(0.0f);
    // Two frames are enough here, as nobody hears the switch: the level jumps to the end of the
    // curve without the four-second wait.
    Run(2);
    EXPECT_EQ(env().weatherLoop.Current(), 2);
    EXPECT_EQ(env().weatherLoop.Level(), kWeatherCurveEnd);
    env().SetVolume(1.0f);
    Run(1);
    ASSERT_TRUE(env().weatherLoop.Sound());
    // The loop comes back at its settled level and does not rise from silence again.
    EXPECT_NEAR(env().weatherLoop.LastLevel(), kWeatherSettledLevel, 1e-6f);
}

TEST_F(EnvironmentSoundTest, TheCityLoopsFollowDensityAndHour) {
    const struct {
        int32_t hour, minute;
        float loop0, loop1;
    } times[] = {{2, 0, 0.5f, 0.0f}, {7, 30, 0.75f, 0.5f}, {12, 0, 1.0f, 1.0f}, {22, 30, 0.75f, 0.5f}};
    // 7:30 and 22:30 lie halfway between the night and day factors: loop 0 is at 0.75 between 0.5
    // and 1, loop 1 at 0.5 between 0 and 1.
    for (const auto& t : times) {
        EXPECT_NEAR(CityTimeFactor(0, t.hour, t.minute), t.loop0, 1e-5f) << t.hour;
        EXPECT_NEAR(CityTimeFactor(1, t.hour, t.minute), t.loop1, 1e-5f) << t.hour;
    }
    Census(1'000, 0, 0);
    GameCalendar.hour = 2;
    Step();
    EXPECT_FALSE(env().cityAmbience.Loop(0)) << "no built-up view, silent even at night";
    // With no cells tallied the density must come out as 0, not as a division by zero.
    sound_->talliedCells = 0;
    Step();
    EXPECT_FLOAT_EQ(env().cityAmbience.Density(), 0.0f);
    Census(1'000, 300, 0);
    Step();
    EXPECT_TRUE(env().cityAmbience.Loop(0));
    // With 300 of 1,000 cells built the density no longer lowers the level; the 0.5 is the hour's
    // factor alone.
    EXPECT_NEAR(env().cityAmbience.LastLoopLevel(0), 0.5f, 1e-5f) << "half its day level at 2:00";
    EXPECT_FALSE(env().cityAmbience.Loop(1)) << "the second loop is silent by night";
    EXPECT_TRUE(env().cityAmbience.OneShots().empty()) << "no roads, no city sounds";
}

TEST_F(EnvironmentSoundTest, CitySoundsAreFewDistinctAndNineIsANightSound) {
    // Longer waves let city sounds overlap, so the limit on simultaneous ones is put to the test.
    LengthenAndRestart({13, 14, 15, 16, 17, 18, 19, 20, 21, 24});
    SeedRandom(7);
    Census(1'000, 300, 50);
    GameCalendar.hour = 12;
    std::set<int32_t> heard;
    for (int i = 0; i < 1000; ++i) {
        Step();
        const auto& shots = env().cityAmbience.OneShots();
        ASSERT_LE(shots.size(), kCityMaxOneShots);
        for (const auto& [index, h] : shots) heard.insert(index);
    }
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard.count(9), 0u) << "not by day";
    // At night index 9 is twice as likely as any other free index.
    GameCalendar.hour = 2;
    // Stopping everything frees all ten indices. Index 9 then weighs 2 and the other nine 1 each,
    // which makes 2 in 11, or about 2,000 of the 11,000 draws.
    env().StopAll();
    SeedRandom(11);
    int nines = 0;
    const int draws = 11'000;
    for (int i = 0; i < draws; ++i) nines += env().cityAmbience.PickOneShot() == 9;
    EXPECT_NEAR(double(nines) / draws, 2.0 / 11.0, 0.02);
}

TEST_F(EnvironmentSoundTest, NoonRingsOnWorkingDays) {
    const struct {
        int32_t month, day, weekday, hour, speed, command;
    } cases[] = {
        {5, 10, 3, 12, 1'800, 0},
        {5, 10, 3, 11, 1'800, -1},
        {5, 13, 6, 12, 1'800, -1},
        {5, 14, 0, 12, 1'800, -1},
        {1, 3, 2, 12, 1'800, -1},
        {1, 4, 3, 12, 1'800, 0},
        {12, 30, 1, 12, 1'800, -1},
        {12, 29, 0 + 1, 12, 19'999, 0},
        {5, 10, 3, 12, 20'000, -1},
    };
    // Command 0 rings and -1 does nothing. Weekdays 0 and 6 are silent, and so are 30 December and
    // 3 January, while 29 December and 4 January ring. A speed of 19,999 still rings; 20,000 does
    // not.
    for (const auto& c : cases) {
        GameCalendar.month = c.month;
        GameCalendar.day = c.day;
        GameCalendar.weekday = c.weekday;
        GameCalendar.hour = c.hour;
        PlayState.speedFactor = c.speed;
        EXPECT_EQ(NoonCommand(), c.command) << c.month << "/" << c.day << " " << c.hour << ":00";
    }
}

TEST_F(EnvironmentSoundTest, TheSchoolRingsOnceAtNoonAlsoAfterAHoldAcrossIt) {
    Building(kSchoolCategory, 3, 8, 8);
    // The noon table above has this same date as a working day, so only the hour and the hold
    // decide.
    GameCalendar.month = 5, GameCalendar.day = 10, GameCalendar.weekday = 3;
    GameCalendar.hour = 11;
    Step();
    PlayState.pauseFlag = 1;
    Step();
    // The hour changes during the hold, so the player cannot rely on seeing the turn in a playing
    // frame.
    GameCalendar.hour = 12; // the turn to noon passes while held
    Step();
    EXPECT_FALSE(env().schoolNoon.Sound());
    PlayState.pauseFlag = 0;
    Step();
    ASSERT_TRUE(env().schoolNoon.Sound()) << "rings when play resumes within the hour";
    const SoundId wave = sound_->GetSoundWaveId(env().schoolNoon.Sound());
    // Either of two waves may be chosen, so the test accepts both.
    EXPECT_TRUE(wave == 22 || wave == 23);
    Ticks(10); // the 20 ms sound ends
    // It is still 12 o'clock after the sound has ended, so the player must remember that it has
    // rung.
    Step(3);
    EXPECT_FALSE(env().schoolNoon.Sound()) << "not repeated that hour";
}

TEST_F(EnvironmentSoundTest, TheEveningRunsFrom20To23AndStopsWithItsLastBuilding) {
    // Wave 151 must outlast the steps, so that the missing building ends it and not its own
    // length.
    LengthenAndRestart({151});
    Building(kEveningCategory, kEveningSubtype, 8, 8);
    GameCalendar.hour = 19;
    // The evening starts on the turn from 19 to 20, so the player has to see 19 first.
    Step();
    GameCalendar.hour = 20;
    Step();
    EXPECT_EQ(env().evening.State(), kEveningPlaying);
    ASSERT_TRUE(env().evening.Sound());
    const CSoundHandleRef h = env().evening.Sound();
    Building(0, 0, 8, 8); // the last building goes
    Step();
    EXPECT_EQ(env().evening.State(), kEveningIdle);
    EXPECT_EQ(sound_->IsSoundEnding(h), 1);

    // A hold across 20:00 misses the evening.
    Building(kEveningCategory, kEveningSubtype, 8, 8);
    // Unlike the school noon, the evening does not catch up: a turn to 20 that passes during the
    // hold is lost, although the hour is still 20 on release.
    GameCalendar.hour = 19;
    Step();
    PlayState.pauseFlag = 1;
    Step();
    GameCalendar.hour = 20;
    Step();
    PlayState.pauseFlag = 0;
    Step(2);
    EXPECT_FALSE(env().evening.Sound());

    // At the top speeds a running evening sound stops.
    GameCalendar.hour = 19;
    Step();
    GameCalendar.hour = 20;
    Step();
    ASSERT_TRUE(env().evening.Sound());
    // The speed is set to the limit itself, so reaching it is already enough to stop the sound and
    // return to idle.
    PlayState.speedFactor = kHourSoundMaxSpeed;
    Step();
    EXPECT_FALSE(env().evening.Sound());
    EXPECT_EQ(env().evening.State(), kEveningIdle);
}

} // namespace
