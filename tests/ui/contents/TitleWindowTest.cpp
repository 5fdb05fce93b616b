// The title window's sequence on a 16 ms frame: the fade, the load through
// a fake, both openings with their sounds, steps and hand-over once each,
// the skip request, a failed load and a paused game.
#include "../WindowLayerFixture.h"

#include "core/SingletonTable.h"
#include "sim/Weather.h"
#include "ui/windows/TitleWindow.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/BannerWindows.h"
#include "ui/FamiliesFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace kvtest {
namespace {

// Runs the title window's sequence one drawn frame at a time and checks what it leaves in the
// global game state, the window table and the sound log. A fake world takes the place of the
// loads, the music and the weather, noting its calls and returning values a test sets. Start sets
// the session flags and opens the window; RunToEnd then draws until the opening has been seen and
// the sequence is back at its start, or until a draw returns 0. The sequence record is global, so
// a test that runs several passes resets it before each one.
class FakeTitleWorld : public TitleWorld {
public:
    int LoadNewGame(const std::string& path) override {
        newGames.push_back(path);
        // The hook runs after the path is noted and before the result goes back, so whatever it
        // draws or sets happens while the window is still inside its load call.
        if (duringLoad) duringLoad();
        return loads;
    }
    int LoadSavedGame(const std::string& path) override {
        savedGames.push_back(path);
        if (duringLoad) duringLoad();
        return loads;
    }
    void PlayTitleMusic() override { ++music; }
    int ShipInView() override { return ship; }
    void SetMapViewRequest(int32_t value) override { requests.push_back(value); }
    int32_t WeatherCode() override { return weather; }

    std::vector<std::string> newGames, savedGames;
    std::vector<int32_t> requests;
    // Both loads return this: 1 lets the sequence go on to TitleWait, 0 makes the drawing call
    // return 0 and puts the sequence back at TitleStart.
    int loads = 1;
    int music = 0;
    int ship = 1;
    int32_t weather = kWeatherFine;
    // Runs inside a load, as a message box the load shows does.
    std::function<void()> duringLoad;
};

class TitleWindowTest : public WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.windowLayer = &layer;
        SetTitleWorld(&world);
        // The sequence and the weather are globals that outlive a test, so they are cleared on the
        // way in as well as on the way out.
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        WeatherState = WeatherStateRecord{};
    }
    void TearDown() override {
        // The fake is a member of this fixture, so the global pointer to it must be dropped before
        // the fixture is destroyed.
        SetTitleWorld(nullptr);
        SingletonTable.windowLayer = nullptr;
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        WeatherState = WeatherStateRecord{};
        WindowLayerFixture::TearDown();
    }
    // The layer's request: the title window opens with a game to start.
    void Start(bool newGame, bool fadeFirst) {
        SessionTransitionNewGame = newGame ? 1 : 0;
        SessionTransitionActive = fadeFirst ? 1 : 0;
        Open(WindowTitle);
    }
    // Frames until the sequence is back at its start after its opening;
    // openingMs is the opening's time on its last frame.
    int RunToEnd(int maxFrames, const std::function<void()>& eachFrame = {}) {
        // TitleStart is both the first and the last state, so it ends the run only after
        // TitleOpening has been seen; without this the opening frames could pass for the end. A
        // sequence that never ends returns maxFrames, which is why callers expect less than their
        // limit.
        bool opened = false;
        for (int frame = 0; frame < maxFrames; ++frame) {
            // The hook runs before the draw, so it sees the state the previous frame left, and a
            // flag it sets is already in force for this frame.
            if (eachFrame) eachFrame();
            if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening)
                openingMs = kvtest::Family<CTitleWindow>().sequence.timerMs;
            lastResult = DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
            // A failed load never reaches the opening, so the zero result has to end the run by
            // itself.
            if (lastResult == 0) return frame;
            if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening) opened = true;
            if (opened && kvtest::Family<CTitleWindow>().sequence.state == TitleStart) return frame;
        }
        return maxFrames;
    }
    int Sounds(int id) const {
        return int(std::count_if(
            fake.sounds.begin(), fake.sounds.end(), [id](const std::pair<int, float>& s) { return s.first == id; }));
    }

    FakeTitleWorld world;
    int lastResult = 1;
    int64_t openingMs = 0;
};

TEST_F(TitleWindowTest, ANewGameFadesLoadsAndPlaysTheOpeningOnce) {
    Start(true, true);
    // The fade to black takes 300 ms before the load.
    for (int frame = 0; frame < 10; ++frame) (void)DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
    // Ten frames of 16 ms are 160 ms, about half of the fade, so the sequence must still be fading
    // and the load not yet called.
    EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleFadeOut);
    EXPECT_TRUE(world.newGames.empty());

    EXPECT_LT(RunToEnd(4'000,
                  [&] {
                      // The range is exactly one frame wide, so on 16 ms steps it catches the last
                      // frame before the restart. The request must still be 0 there; the value 15
                      // is checked after the run.
                      if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening &&
                          kvtest::Family<CTitleWindow>().sequence.timerMs >= kOpeningCloudRestartMs - 16 &&
                          kvtest::Family<CTitleWindow>().sequence.timerMs < kOpeningCloudRestartMs) {
                          EXPECT_EQ(layer.cloudBankRequest, 0u);
                      }
                      if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening &&
                          kvtest::Family<CTitleWindow>().sequence.timerMs < kOpeningBackdropEndMs) {
                          EXPECT_EQ(layer.openingFlag, 1);
                      }
                  }),
        4'000);
    EXPECT_EQ(world.newGames.size(), 1u);
    EXPECT_GE(openingMs, kOpeningEndMs);
    // With the lower bound above, this shows that the opening ended on the first frame at or past
    // its end time, not a frame later.
    EXPECT_LT(openingMs, kOpeningEndMs + 16);
    EXPECT_EQ(world.music, 1);
    EXPECT_EQ(Sounds(158), 2 + 1); // two logo sounds and the main bar opening
    EXPECT_EQ(Sounds(156), 1);     // the ship is in view
    EXPECT_EQ(Sounds(144), 0);
    EXPECT_EQ(layer.cloudBankRequest, 15u);
    EXPECT_EQ(layer.openingFlag, 0);
    // Comparing the whole list checks the order and the number of the requests, so a repeated one
    // fails as well.
    EXPECT_EQ(world.requests, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(PlayState.suspended, 0);
    EXPECT_EQ(PlayState.openingHold, 0);
    EXPECT_EQ(SessionTransitionActive, 0);
    EXPECT_EQ(WeatherState.values.holdCountdown, kWeatherHoldMs);
    // The sum is 0 only for a window that is open and not closing, so a window still playing its
    // closing passes as well as one already shut.
    EXPECT_NE(WindowTable[WindowTitle].closing + (WindowTable[WindowTitle].open == 0 ? 1 : 0), 0);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
}

TEST_F(TitleWindowTest, TheWeatherStepArmsTheEventOnlyInRainOrSnow) {
    for (int32_t weather : {kWeatherFine, kWeatherRain, kWeatherSnow}) {
        SCOPED_TRACE(weather);
        // Without this reset an event armed in the rain pass would still be there for the next
        // one.
        WeatherState = WeatherStateRecord{};
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        world.weather = weather;
        Start(true, false);
        (void)RunToEnd(4'000);
        const bool wet = weather == kWeatherRain || weather == kWeatherSnow;
        EXPECT_EQ(WeatherState.event.state, wet ? kEventArmed : kEventIdle);
        // The loop does not clear the sound log, so a zero here also covers the passes before this
        // one.
        EXPECT_EQ(Sounds(144), 0);
    }
}

TEST_F(TitleWindowTest, SkippingARainyOpeningPlaysTheWeatherSoundInstead) {
    world.weather = kWeatherRain;
    Start(true, false);
    const int frames = RunToEnd(4'000, [&] {
        // The request is raised at 20 seconds, before the weather step is due, so the opening ends
        // without that step. The rain is then heard as sound 144 and the event stays idle.
        if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening &&
            kvtest::Family<CTitleWindow>().sequence.timerMs >= 20'000)
            kvtest::Family<CBannerWindows>().skipRequest = 1;
    });
    EXPECT_LT(frames, 4'000);
    EXPECT_LT(openingMs, kOpeningWeatherStepMs);
    EXPECT_EQ(Sounds(144), 1);
    EXPECT_EQ(WeatherState.event.state, kEventIdle);
    // The hook only ever writes 1, so a 0 here shows that the sequence took the request and
    // cleared it.
    EXPECT_EQ(kvtest::Family<CBannerWindows>().skipRequest, 0);
    EXPECT_EQ(GameInfo.gameRunning, 1);
}

TEST_F(TitleWindowTest, WithoutTheFadeTheScreenIsBlackAtOnce) {
    Start(true, false);
    (void)DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
    // With no fade asked for, the first draw already reaches TitleLoad; the second one makes the
    // load and moves on to TitleWait.
    EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleLoad);
    (void)DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
    EXPECT_EQ(world.newGames.size(), 1u);
    EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleWait);
}

TEST_F(TitleWindowTest, ASavedGameShowsTheShortLogoAndRunsWhilePaused) {
    kvtest::Family<CTitleWindow>().savedGameToLoad = "saved.kvd";
    Start(false, true);
    // The opening runs on real time: holding the clock changes nothing.
    const int frames = RunToEnd(1'000, [] { PlayState.pauseFlag = 1; });
    EXPECT_LT(frames, 1'000);
    EXPECT_EQ(world.savedGames, std::vector<std::string>{"saved.kvd"});
    // The path is emptied once it has been used, so a test that loads again has to set it again.
    EXPECT_TRUE(kvtest::Family<CTitleWindow>().savedGameToLoad.empty());
    EXPECT_GE(openingMs, kSavedLogoEndMs);
    EXPECT_LT(openingMs, kSavedLogoEndMs + 16);
    EXPECT_EQ(world.music, 0);
    EXPECT_EQ(Sounds(158), 1 + 1); // the logo and the main bar
    EXPECT_EQ(WeatherState.drops.initialFill, 1);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
    EXPECT_EQ(world.requests, (std::vector<int32_t>{1, 0, 1}));
}

// The opening runs unpaused (the layer clears the pause flag while the
// title window is open), and the game comes back paused as it was saved.
TEST_F(TitleWindowTest, ASavedGameIsHandedOverPausedOrNotAsItWasSaved) {
    for (const int32_t saved : {0, 1}) {
        SCOPED_TRACE(saved);
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        kvtest::Family<CTitleWindow>().savedGameToLoad = "saved.kvd";
        // The load writes the pause flag as a saved game would, and the hook below clears it
        // before each draw as the layer does. The value found at the end can therefore only be one
        // the sequence kept from the load and put back.
        world.duringLoad = [saved] { PlayState.pauseFlag = saved; };
        Start(false, false);
        EXPECT_LT(RunToEnd(1'000, [] { PlayState.pauseFlag = 0; }), 1'000);
        EXPECT_EQ(GameInfo.gameRunning, 1);
        EXPECT_EQ(PlayState.pauseFlag, saved);
    }
    world.duringLoad = nullptr;
    PlayState.pauseFlag = 0;
}

TEST_F(TitleWindowTest, AFailedLoadStopsTheGameAndClosesEveryWindow) {
    for (bool newGame : {true, false}) {
        SCOPED_TRACE(newGame);
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        world.loads = 0;
        // The values from here to the two opened windows are set away from their cleared state, so
        // that the checks below can tell a real reset from something that was never set.
        GameInfo.gameRunning = 1;
        CompanyAccounts[0][kCash] = 123'456;
        kvtest::Family<CTitleWindow>().dialogMode = 2;
        PlayState.pauseFlag = 1;
        Open(WindowMainBar);
        Open(WindowFinance);
        Start(newGame, false);
        // Frame 0 moves the sequence to TitleLoad and frame 1 makes the load, which fails, so the
        // run ends with index 1.
        EXPECT_EQ(RunToEnd(10), 1);
        EXPECT_EQ(lastResult, 0);
        EXPECT_EQ(GameInfo.gameRunning, 0);
        EXPECT_EQ(CompanyAccounts[0][kCash], 0);
        EXPECT_EQ(kvtest::Family<CTitleWindow>().dialogMode, 0);
        EXPECT_EQ(PlayState.pauseFlag, 0);
        EXPECT_EQ(PlayState.openingHold, 0);
        EXPECT_EQ(SessionTransitionActive, 0);
        EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, TitleStart);
        for (int id = WindowMainBar; id <= WindowTitle; ++id)
            EXPECT_TRUE(WindowTable[std::size_t(id)].open == 0 || WindowTable[std::size_t(id)].closing != 0) << id;
    }
}

// A load's message box redraws the last frame, which paints this window
// again inside the load: that paint is black and loads nothing, so one
// chosen game is loaded (and, failing, refused) once.
TEST_F(TitleWindowTest, APaintInsideTheLoadStartsNoSecondLoad) {
    for (bool newGame : {true, false}) {
        for (int loads : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "new game " << newGame << ", loads " << loads);
            kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
            world.newGames.clear();
            world.savedGames.clear();
            world.loads = loads;
            kvtest::Family<CTitleWindow>().savedGameToLoad = "saved.kvd";
            // Neither starting value is an expected one, so the test fails if the nested paint
            // never runs.
            int nestedResult = -1;
            int32_t nestedState = -1;
            // Only the first box redraws the frame: the boxes it leads to
            // find the frame already held.
            bool redrawn = false;
            world.duringLoad = [&] {
                if (redrawn) return;
                redrawn = true;
                nestedResult = DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
                nestedState = kvtest::Family<CTitleWindow>().sequence.state;
            };
            Start(newGame, false);
            (void)DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
            const int result = DrawWindowContents(WindowTitle, 0, 0, 255, 1.0f);
            // The hook holds references to this pass's local variables, so it is removed before
            // they go out of scope.
            world.duringLoad = nullptr;
            // Which list is filled depends on the kind of game; the sum shows that one load was
            // made in total, the nested paint included.
            EXPECT_EQ(world.newGames.size() + world.savedGames.size(), 1u);
            if (!newGame) {
                EXPECT_EQ(world.savedGames, std::vector<std::string>{"saved.kvd"});
            }
            EXPECT_EQ(nestedResult, 1);
            EXPECT_EQ(nestedState, TitleLoad);
            EXPECT_EQ(result, loads);
            EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.state, loads ? TitleWait : TitleStart);
            EXPECT_EQ(kvtest::Family<CTitleWindow>().sequence.loadRunning, 0);
        }
    }
}

TEST_F(TitleWindowTest, TheOpeningsAlphasFollowTheirTimes) {
    struct Case {
        int64_t t;
        int backdrop, logo, banner, saved;
    };
    // The value 127 is half of 255 rounded down and marks the middle of a fade. The logo, for
    // example, is at 127 at 2,200 ms, full at 3,100 ms, at 127 again at 13,975 ms and gone by
    // 28,500 ms, when the banner is half in.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {800, 127, 0, 0, 0},
        {1'200, 255, 0, 0, 127},
        {2'200, 255, 127, 0, 255},
        {3'100, 255, 255, 0, 127},
        {13'975, 255, 127, 0, 0},
        {28'500, 255, 0, 127, 0},
        {30'000, 255, 0, 255, 0},
        {37'100, 255, 0, 127, 0},
        {37'500, 255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpeningBackdropAlpha(c.t), c.backdrop) << c.t;
        EXPECT_EQ(OpeningLogoAlpha(c.t), c.logo) << c.t;
        EXPECT_EQ(OpeningBannerAlpha(c.t), c.banner) << c.t;
        EXPECT_EQ(SavedLogoAlpha(c.t), c.saved) << c.t;
    }
}

} // namespace
} // namespace kvtest
