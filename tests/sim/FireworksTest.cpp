// The fireworks: which hours fire shells and which move the selection on,
// the launch sites and their selection, the steps a frame runs, a shell's
// wait, fade and end, shells whose model failed, and section 23.
#include "FireworksTestSupport.h"

#include "platform/os/ByteIO.h"
#include "sim/PeriodicProcessing.h"
#include "support/ThreadedSuites.h"

#include <set>

// Drives the fireworks without a screen, through the hourly call, the frame update and the saved
// section. An hour that fires launches idle shells from the pool into the active list for the
// selected site; updates then count down their wait, play the burst and return them to idle. Sites
// carry numbers, and the selection is such a number rather than an index, so it can name a site
// that has gone. Random choices are pinned by seeds or covered by running many of them, and tests
// set countdown or animation time directly to reach a given moment.
KV_THREADED_SUITE(FireworksHours);
KV_THREADED_SUITE(FireworksSection23);
KV_THREADED_SUITE(FireworksSites);
KV_THREADED_SUITE(FireworksSteps);

namespace kvtest {
namespace {

using FireworksHours = FireworksFixture;

TEST_F(FireworksHours, OnlyAugustSaturdayEveningsInFairWeatherFireAndTwentyThreeMovesOn) {
    struct Case {
        const char* what;
        int32_t month, weekday, hour, weather;
        bool fires;
        bool movesOn;
    };
    // Firing needs the month, the weekday, an hour from 18 to 21 and weather without rain or snow.
    // Moving on at 23:00 needs the same month and weekday but ignores the weather, so the rainy
    // Saturday moves the selection while the Sunday does not.
    const Case cases[] = {
        {"18:00 fine", 8, 6, 18, kWeatherFine, true, false},
        {"21:00 cloudy", 8, 6, 21, kWeatherCloudy, true, false},
        {"19:00 rain", 8, 6, 19, kWeatherRain, false, false},
        {"20:00 snow", 8, 6, 20, kWeatherSnow, false, false},
        {"17:00 fine", 8, 6, 17, kWeatherFine, false, false},
        {"22:00 fine", 8, 6, 22, kWeatherFine, false, false},
        {"23:00 in rain", 8, 6, 23, kWeatherRain, false, true},
        {"a Saturday of July", 7, 6, 19, kWeatherFine, false, false},
        {"a Friday of August", 8, 5, 19, kWeatherFine, false, false},
        {"a Sunday of August at 23:00", 8, 0, 23, kWeatherFine, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading an empty section also restarts the numbering, which is why each case can expect
        // its first site to be number 0 and selected.
        ASSERT_EQ(fireworks_->Load({}), 1); // no sites, no shells
        fireworks_->AddLaunchSite(100, 100, 2);
        // A second site gives the selection somewhere to go, so moving on shows as a change from 0
        // to 1.
        fireworks_->AddLaunchSite(120, 60, 3);
        WeatherState.values.shownPrecipitation = c.weather;
        fireworks_->OnHour(c.month, c.hour, c.weekday);
        if (c.fires) {
            EXPECT_GE(fireworks_->active.size(), 2u);
            EXPECT_LE(fireworks_->active.size(), 4u);
        } else {
            EXPECT_TRUE(fireworks_->active.empty());
        }
        for (const CFireworksShell* shell : fireworks_->active) {
            EXPECT_EQ(shell->state, kShellWaiting);
            EXPECT_EQ(shell->siteNumber, 0);
        }
        EXPECT_EQ(fireworks_->selected, c.movesOn ? 1 : 0);
    }
}

TEST_F(FireworksHours, ADisplayFiresTwoToFourShellsAndNoMoreThanAreIdle) {
    fireworks_->AddLaunchSite(100, 100, 2);
    std::set<std::size_t> counts;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // Reset returns the shells to the pool but keeps the site, so each seed starts with the
        // whole pool idle and its count is not cut short by the display before.
        fireworks_->Reset();
        SeedRandom(seed);
        FireDisplay();
        counts.insert(fireworks_->active.size());
    }
    // Equality asks for more than the range: each of the three counts has to turn up among the
    // thirty seeds.
    EXPECT_EQ(counts, (std::set<std::size_t>{2, 3, 4}));
    // The next hour finds only the shells still idle.
    fireworks_->Reset();
    // Three displays with no Reset between them ask for at least six shells, and the active list
    // stops at the size of the pool.
    for (int hour = 0; hour < 3; ++hour) FireDisplay();
    EXPECT_EQ(fireworks_->active.size(), std::size_t(kFireworksShellCount));
}

TEST_F(FireworksHours, TheHourlyStepReachesTheGamesFireworks) {
    fireworks_->AddLaunchSite(100, 100, 2);
    // The periodic owner's handler is given only the time, so it finds the fireworks through the
    // singleton.
    SingletonTable.fireworks = fireworks_.get();
    GetPeriodicOwners().FireworksOnHour(kFireworksMonth, kFireworksLastHour, kFireworksWeekday);
    EXPECT_FALSE(fireworks_->active.empty());
}

// A shell whose model, view or target failed would never reach the end of
// its burst and would hold its place in the pool for good: it never leaves.
TEST_F(FireworksHours, ShellsWithoutAnAnimatedModelNeverLaunch) {
    for (BurstModel model : {BurstModel::Missing, BurstModel::WithoutAnimation}) {
        Build(model);
        fireworks_->AddLaunchSite(100, 100, 2);
        for (const auto& shell : fireworks_->pool) EXPECT_FALSE(shell->IsReady());
        FireDisplay();
        EXPECT_TRUE(fireworks_->active.empty());
        FireworksSite site;
        // Launch is called directly as well, because an empty active list alone would not show
        // that the shell itself refuses and stays idle.
        EXPECT_EQ(fireworks_->pool[0]->Launch(site), 0);
        EXPECT_EQ(fireworks_->pool[0]->state, kShellIdle);
    }
}

// --- launch sites and the selection ---

using FireworksSites = FireworksFixture;

// Keeps the stored order, so comparing the result checks the order of the sites as well as their
// numbers.
std::vector<int32_t> Numbers(const CFireworks& f) {
    std::vector<int32_t> out;
    for (const FireworksSite& s : f.sites) out.push_back(s.number);
    return out;
}

TEST_F(FireworksSites, NumbersFollowArrivalAndTheSelectionWrapsAtTwentyThree) {
    fireworks_->AddLaunchSite(10, 10, 1);
    fireworks_->AddLaunchSite(20, 20, 2);
    fireworks_->AddLaunchSite(30, 30, 3);
    EXPECT_EQ(Numbers(*fireworks_), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(fireworks_->selected, 0);
    std::vector<int32_t> selections;
    // Each pass is one 23:00 call. With sites 0, 1 and 2 the selection goes from 0 to 1, then 2,
    // wraps to 0 and reaches 1 again.
    for (int week = 0; week < 4; ++week) {
        fireworks_->OnHour(kFireworksMonth, kFireworksMoveOnHour, kFireworksWeekday);
        selections.push_back(fireworks_->selected);
    }
    EXPECT_EQ(selections, (std::vector<int32_t>{1, 2, 0, 1}));
}

TEST_F(FireworksSites, RemovingTheSelectedSiteMovesTheSelectionOnFirst) {
    fireworks_->AddLaunchSite(10, 10, 1);
    fireworks_->AddLaunchSite(20, 20, 2);
    fireworks_->AddLaunchSite(30, 30, 3);
    // A site is matched by its level as well as its cell, so this call leaves all three in place.
    fireworks_->RemoveLaunchSite(30, 30, 2); // no site on that level
    EXPECT_EQ(fireworks_->sites.size(), 3u);
    // Site 0 is selected, so the selection passes to its successor, 1, and does not go on naming a
    // site that has left.
    fireworks_->RemoveLaunchSite(10, 10, 1);
    EXPECT_EQ(fireworks_->selected, 1);
    fireworks_->RemoveLaunchSite(30, 30, 3); // not the selected one
    EXPECT_EQ(fireworks_->selected, 1);
    EXPECT_EQ(Numbers(*fireworks_), (std::vector<int32_t>{1}));
    // The last one leaves its number selected, which names no site: no
    // display until a site comes again.
    fireworks_->RemoveLaunchSite(20, 20, 2);
    EXPECT_TRUE(fireworks_->sites.empty());
    EXPECT_EQ(fireworks_->SelectedSite(), nullptr);
    FireDisplay();
    EXPECT_TRUE(fireworks_->active.empty());
    fireworks_->AddLaunchSite(40, 40, 1);
    // Numbers 0, 1 and 2 have been given out, so the new site is 3. Arriving in an empty list, it
    // also becomes the selection; without that the display below would find no site.
    EXPECT_EQ(fireworks_->selected, 3); // numbers are not reused
    FireDisplay();
    EXPECT_FALSE(fireworks_->active.empty());
}

TEST_F(FireworksSites, ASelectionThatNamesNoSiteMovesToTheFirst) {
    fireworks_->AddLaunchSite(10, 10, 1);
    fireworks_->AddLaunchSite(20, 20, 2);
    fireworks_->selected = 57;
    // Firing does not repair a selection that names nothing; it launches no shell, and only moving
    // on brings the selection back to a real site.
    FireDisplay();
    EXPECT_TRUE(fireworks_->active.empty());
    fireworks_->MoveSelectionOn();
    EXPECT_EQ(fireworks_->selected, 0);
}

// --- steps and the shell's life ---

class FireworksSteps : public FireworksFixture {
protected:
    void SetUp() override {
        FireworksFixture::SetUp();
        fireworks_->AddLaunchSite(100, 100, 2);
        FireDisplay();
        ASSERT_FALSE(fireworks_->active.empty());
        shell_ = fireworks_->active.front();
    }
    // Makes the shell burst at its next step.
    void BurstNow() {
        // Zero is the last waiting value, so a single period is enough to pass it whatever wait
        // Launch had drawn.
        shell_->countdown = 0;
        fireworks_->Update(kFireworksStepPeriod);
        ASSERT_EQ(shell_->state, kShellPlaying);
    }
    // Puts the burst's animation at a time.
    void AnimateTo(double seconds) {
        // The model can only be advanced, so it goes back to the start first and the argument then
        // counts from there.
        shell_->model->RestartAnimation();
        ASSERT_EQ(shell_->model->AdvanceAnimation(seconds), gpu::kOk);
    }

    CFireworksShell* shell_ = nullptr;
};

TEST_F(FireworksSteps, AFrameRunsWholePeriodsUpToSixtyFourAndDropsTheRest) {
    struct Case {
        const char* what;
        int64_t advance;
        uint32_t period;
        int steps;
        uint32_t left; // in the accumulator
    };
    // At most 64 steps run in a frame, and once any step has run the remainder is thrown away: a
    // hundred periods lose 36, and one and a half lose the half. Only a frame too short for a step
    // keeps its time for the next one.
    const Case cases[] = {
        {"twenty periods", 20 * int64_t{kFireworksStepPeriod}, kFireworksStepPeriod, 20, 0},
        {"a hundred periods", 100 * int64_t{kFireworksStepPeriod}, kFireworksStepPeriod, 64, 0},
        {"one and a half periods", kFireworksStepPeriod * 3 / 2, kFireworksStepPeriod, 1, 0},
        {"less than a period", kFireworksStepPeriod - 1, kFireworksStepPeriod, 0, kFireworksStepPeriod - 1},
        {"twenty half periods at half speed", 20 * int64_t{kFireworksHalfStepPeriod}, kFireworksHalfStepPeriod, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fireworks_->SetHalfPeriod(c.period == kFireworksHalfStepPeriod);
        EXPECT_EQ(fireworks_->period, c.period);
        // The case shorter than a period leaves nearly a whole period behind, which would add
        // steps to the case after it.
        fireworks_->accumulator = 0;
        // A wait of 100 is longer than the 64 steps a frame can run, so the shell is still waiting
        // afterwards and its countdown shows exactly how many steps ran.
        shell_->countdown = 100;
        fireworks_->Update(c.advance);
        EXPECT_EQ(shell_->countdown, 100 - c.steps);
        EXPECT_EQ(shell_->state, kShellWaiting);
        EXPECT_EQ(fireworks_->accumulator, c.left);
    }
}

TEST_F(FireworksSteps, APausedFrameRendersWithoutAdvancing) {
    // A waiting shell has not been drawn yet; a frame between steps leaves
    // it so.
    EXPECT_EQ(DrawnTexels(*shell_), 0u);
    // A nonzero advance too short for a step does not render, whereas the zero advance of a paused
    // frame does, without touching the countdown or the accumulated time.
    fireworks_->Update(1);
    EXPECT_EQ(DrawnTexels(*shell_), 0u);
    const int32_t countdown = shell_->countdown;
    fireworks_->Update(0);
    EXPECT_EQ(shell_->countdown, countdown);
    EXPECT_GT(DrawnTexels(*shell_), 0u);
    EXPECT_EQ(fireworks_->accumulator, 1u);
    // A playing shell keeps its animation time.
    BurstNow();
    // The time is set after the burst because the bursting step itself may move the animation.
    AnimateTo(0.5);
    fireworks_->Update(0);
    EXPECT_DOUBLE_EQ(shell_->model->GetAnimationTime(), 0.5);
    EXPECT_EQ(shell_->state, kShellPlaying);
}

TEST_F(FireworksSteps, TheWaitIsSixtyFourToOneHundredTwentyEightSteps) {
    std::set<int32_t> waits;
    std::set<float> scales;
    std::set<int32_t> colours;
    // Enough seeds for each possible wait to come up. Launch starts the same shell over on each
    // pass, although it is already waiting from the one before.
    for (uint32_t seed = 1; seed <= 3'000; ++seed) {
        SeedRandom(seed);
        ASSERT_EQ(fireworks_->pool[3]->Launch(fireworks_->sites.front()), 1);
        waits.insert(fireworks_->pool[3]->countdown);
        scales.insert(fireworks_->pool[3]->scale);
        colours.insert(fireworks_->pool[3]->colourIndex);
    }
    EXPECT_EQ(*waits.begin(), 64);
    EXPECT_EQ(*waits.rbegin(), 128);
    // From 64 to 128 inclusive there are 65 whole numbers, so this count together with the two
    // ends proves that none is left out.
    EXPECT_EQ(waits.size(), 65u);
    EXPECT_EQ(scales, (std::set<float>{2.0f, 2.5f, 3.0f, 3.5f, 4.0f}));
    EXPECT_EQ(colours, (std::set<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(FireworksSteps, TheBurstLiesBesideTheSiteAndAboveItOnTheMap) {
    struct Case {
        int level;
        int lowest, highest;
    };
    // The burst lies three to five levels above the site and is held at level 15, the highest on
    // the map. Level 2 gives 5 to 7; level 13 would give 16 to 18, so it yields 15 each time.
    for (const Case c : {Case{2, 5, 7}, Case{13, 15, 15}}) {
        SCOPED_TRACE(c.level);
        FireworksSite site{100, 50, int16_t(c.level), 0, 0};
        std::set<int> xs, ys, levels;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            SeedRandom(seed);
            ASSERT_EQ(fireworks_->pool[3]->Launch(site), 1);
            xs.insert(fireworks_->pool[3]->burstX);
            ys.insert(fireworks_->pool[3]->burstY);
            levels.insert(fireworks_->pool[3]->burstLevel);
        }
        // Both coordinates come out one to three cells below the site's, never on the site itself.
        EXPECT_EQ(xs, (std::set<int>{97, 98, 99}));
        EXPECT_EQ(ys, (std::set<int>{47, 48, 49}));
        EXPECT_EQ(*levels.begin(), c.lowest);
        EXPECT_EQ(*levels.rbegin(), c.highest);
    }
}

TEST_F(FireworksSteps, TheCountdownPassingZeroBurstsAtFullAlpha) {
    shell_->countdown = 2;
    // Two steps take the countdown from 2 to 0, which still counts as waiting, with alpha 0. The
    // third step passes zero and starts the burst, leaving the countdown at 0.
    fireworks_->Update(2 * int64_t{kFireworksStepPeriod});
    EXPECT_EQ(shell_->state, kShellWaiting);
    EXPECT_EQ(shell_->alpha, 0.0f);
    fireworks_->Update(kFireworksStepPeriod);
    EXPECT_EQ(shell_->state, kShellPlaying);
    EXPECT_EQ(shell_->countdown, 0);
    EXPECT_EQ(shell_->alpha, 1.0f);
}

TEST_F(FireworksSteps, TheBurstFadesAfterOnePointTwoAndEndsAtOnePointFive) {
    BurstNow();
    struct Case {
        double time;
        float alpha;
        bool ends;
    };
    // After 1.2 the alpha is 1 - (time - 1.2) / 1.2: at 1.32 that is 1 - 0.12 / 1.2 = 0.9, and at
    // 1.49 about 0.758. The shell therefore ends while still clearly visible instead of fading to
    // nothing. The row that ends it has to come last, since the others need a playing shell, and
    // its alpha is not compared.
    const Case cases[] = {
        {0.6, 1.0f, false},
        {1.2, 1.0f, false},
        {1.32, 0.9f, false},
        {1.44, 0.8f, false},
        {1.49, 0.758333f, false},
        {1.5, 0.758333f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // The step reads the animation time before advancing it, so the alpha belongs to the time
        // set here and not to the later one checked at the end of the loop.
        AnimateTo(c.time);
        fireworks_->Update(kFireworksStepPeriod);
        if (c.ends) {
            // Ending must do both: leave the active list, so the shell is no longer stepped or
            // drawn, and turn idle, so a later display can launch it.
            EXPECT_TRUE(
                std::find(fireworks_->active.begin(), fireworks_->active.end(), shell_) == fireworks_->active.end());
            EXPECT_EQ(shell_->state, kShellIdle);
            continue;
        }
        EXPECT_NEAR(shell_->alpha, c.alpha, 1e-5);
        EXPECT_EQ(shell_->state, kShellPlaying);
        // The frame's last step renders and advances by 0.05.
        EXPECT_NEAR(shell_->model->GetAnimationTime(), c.time + kShellRenderAdvance, 1e-6);
    }
}

TEST_F(FireworksSteps, EarlierStepsAdvanceTheBurstByHalfTheLastOnes) {
    BurstNow();
    AnimateTo(0.0);
    fireworks_->Update(5 * int64_t{kFireworksStepPeriod});
    // Of the five steps in this frame, four use the smaller advance and only the last, which also
    // renders, uses the larger one.
    EXPECT_NEAR(shell_->model->GetAnimationTime(), 4 * kShellStepAdvance + kShellRenderAdvance, 1e-6);
    // A burst left running ends within the pool's steps and the shell is
    // idle for the next display.
    for (int frame = 0; frame < 40 && shell_->state != kShellIdle; ++frame) fireworks_->Update(kFireworksStepPeriod);
    EXPECT_EQ(shell_->state, kShellIdle);
}

TEST_F(FireworksSteps, AWorldResetOrALoadEndsTheShellsButOnlyALoadTheSites) {
    fireworks_->Reset();
    EXPECT_TRUE(fireworks_->active.empty());
    EXPECT_EQ(shell_->state, kShellIdle);
    EXPECT_EQ(fireworks_->sites.size(), 1u);
    // Reset has already emptied the active list, so new shells are fired to give Load some to end.
    FireDisplay();
    ASSERT_FALSE(fireworks_->active.empty());
    EXPECT_EQ(fireworks_->Load({}), 1);
    EXPECT_TRUE(fireworks_->active.empty());
    EXPECT_TRUE(fireworks_->sites.empty());
    for (const auto& shell : fireworks_->pool) EXPECT_EQ(shell->state, kShellIdle);
}

// --- section 23 ---

Bytes Section(uint32_t version, uint32_t size, uint32_t count, const std::vector<FireworksSite>& sites,
    int32_t next = 9, int32_t selected = 4) {
    // The buffer follows the sites actually passed, while the size and count words are written as
    // given, so a test can make them disagree. The header is five 32-bit words, 20 bytes; a site
    // is four 16-bit words and its number, 12 bytes.
    Bytes out(kFireworksHeaderSize + kFireworksSiteSize * sites.size(), 0);
    os::ByteWriter w(out);
    w.u32(version);
    w.u32(size);
    w.u32(count);
    w.i32(next);
    w.i32(selected);
    for (const FireworksSite& s : sites) {
        w.i16(s.x);
        w.i16(s.y);
        w.i16(s.level);
        w.i16(s.reserved);
        w.i32(s.number);
    }
    return out;
}

using FireworksSection23 = FireworksFixture;

TEST_F(FireworksSection23, SavesAndLoadsTheSitesAndNumbers) {
    fireworks_->AddLaunchSite(10, 20, 1);
    fireworks_->AddLaunchSite(255, 0, 15);
    // This site sits on the limits of the map, x 255, y 0 and level 15, which must survive saving
    // and loading.
    fireworks_->AddLaunchSite(30, 40, 3);
    fireworks_->RemoveLaunchSite(10, 20, 1);
    // Two sites remain: 20 bytes of header and 2 times 12 for the sites make 44.
    ASSERT_EQ(fireworks_->GetSaveSize(), 44u);
    Bytes saved(fireworks_->GetSaveSize(), 0);
    ASSERT_EQ(fireworks_->Save(saved), 1);
    // The next number 3, the selection moved on to 1.
    EXPECT_EQ(saved, Section(1, 44, 2, {{255, 0, 15, 0, 1}, {30, 40, 3, 0, 2}}, 3, 1));
    // A buffer one byte short is refused outright.
    Bytes tooSmall(saved.size() - 1, 0);
    EXPECT_EQ(fireworks_->Save(tooSmall), 0);

    // Fresh fireworks make sure that what is read back comes from the bytes and not from sites
    // already held.
    Build(BurstModel::Animated);
    ASSERT_EQ(fireworks_->Load(saved), 1);
    EXPECT_EQ(fireworks_->sites,
        (std::vector<FireworksSite>{FireworksSite{255, 0, 15, 0, 1}, FireworksSite{30, 40, 3, 0, 2}}));
    EXPECT_EQ(fireworks_->nextNumber, 3);
    EXPECT_EQ(fireworks_->selected, 1);
    Bytes again(fireworks_->GetSaveSize(), 0);
    ASSERT_EQ(fireworks_->Save(again), 1);
    EXPECT_EQ(again, saved);
}

TEST_F(FireworksSection23, ReadsWhatTheGameCanRunAndRefusesTheRestUnchanged) {
    // The reserved word is given a value other than zero so that dropping it on load would be
    // noticed.
    const FireworksSite good{12, 34, 5, 7, 4};
    struct Case {
        const char* what;
        Bytes bytes;
        bool taken;
        std::size_t sites; // when taken
    };
    Bytes shortHeader = Section(1, 20, 0, {});
    shortHeader.pop_back();
    // Another version is accepted as holding no sites, without judging its size or count. The
    // wrapping count shows why the size must not be computed in 32 bits: 0x40000001 times 12
    // leaves 12 there, and with the header that is 32, exactly the size given.
    const Case cases[] = {
        {"one site", Section(1, 32, 1, {good}), true, 1},
        {"no sites", Section(1, 20, 0, {}), true, 0},
        {"an older file without the section", {}, true, 0},
        {"another version", Section(2, 0, 5, {good}), true, 0},
        {"a header cut short", shortHeader, false, 0},
        {"a size word that is not the size", Section(1, 44, 1, {good}), false, 0},
        {"a count past the sites", Section(1, 32, 2, {good}), false, 0},
        {"a count wrapping to the size", Section(1, 32, 0x40000001u, {good}), false, 0},
        {"x off the map", Section(1, 32, 1, {{256, 34, 5, 0, 4}}), false, 0},
        {"y below the map", Section(1, 32, 1, {{12, -1, 5, 0, 4}}), false, 0},
        {"level 16", Section(1, 32, 1, {{12, 34, 16, 0, 4}}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(fireworks_->Load({}), 1);
        // A site and active shells are in place before each load, so a refusal can be seen to
        // leave both alone and an accepted section to replace both.
        fireworks_->AddLaunchSite(200, 200, 2);
        FireDisplay();
        const std::vector<FireworksSite> before = fireworks_->sites;
        FireworksSection section;
        // The reader is tried by itself as well, to show that it and Load agree on what is taken.
        EXPECT_EQ(ReadFireworksSection(c.bytes, section), c.taken);
        EXPECT_EQ(fireworks_->Load(c.bytes), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(fireworks_->sites.size(), c.sites);
            if (c.sites == 1) {
                EXPECT_EQ(fireworks_->sites.front(), good); // the reserved word kept
            }
            EXPECT_TRUE(fireworks_->active.empty());
        } else {
            EXPECT_EQ(fireworks_->sites, before);
            EXPECT_FALSE(fireworks_->active.empty());
        }
    }
}

// A file whose next number is the largest gives the next site the smallest
// number rather than an overflow.
TEST_F(FireworksSection23, TheNextNumberWrapsAfterTheLargest) {
    const Bytes bytes = Section(1, 20, 0, {}, 0x7FFFFFFF, 0);
    ASSERT_EQ(fireworks_->Load(bytes), 1);
    // This site still receives the largest number; the step past it shows only in the site added
    // next.
    fireworks_->AddLaunchSite(1, 1, 1);
    fireworks_->AddLaunchSite(2, 2, 1);
    EXPECT_EQ(Numbers(*fireworks_), (std::vector<int32_t>{0x7FFFFFFF, int32_t(0x80000000u)}));
}

} // namespace
} // namespace kvtest
