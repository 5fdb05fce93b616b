// The title's and the banners' sequences step before their windows paint
// and end after the picture: on every frame of a whole run, the painter
// leaves the sequences, the skip request, the game's run flags, the layer's
// requests and the window table as the step left them.
#include "../WindowLayerFixture.h"

#include "core/SingletonTable.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameSpeed.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayerState.h"
#include "ui/windows/BannerWindows.h"
#include "ui/windows/TitleWindow.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {
namespace {

// Runs the title's and the banners' sequences frame by frame and checks that painting changes none
// of their state. Each test sets up the globals for a case, then calls Frame in a loop until the
// window closes or a limit of 400 frames is reached. Frame steps the sequence with BeforePaint,
// takes a snapshot, paints, compares a second snapshot with the first, and only then lets
// AfterPaint finish the frame. The counting world stands in for the game behind the title, so
// loads, music and map requests show up in the snapshots as plain numbers.
class CountingTitleWorld : public TitleWorld {
public:
    // The comma operator counts the attempt first and then answers loadsSucceed, so a load told to
    // fail still counts as one.
    int LoadNewGame(const std::string&) override { return ++loads, loadsSucceed; }
    int LoadSavedGame(const std::string&) override { return ++loads, loadsSucceed; }
    void PlayTitleMusic() override { ++music; }
    int ShipInView() override { return 1; }
    void SetMapViewRequest(int32_t) override { ++mapRequests; }
    int32_t WeatherCode() override { return 0; }

    int loads = 0, music = 0, mapRequests = 0;
    int loadsSucceed = 1;
};

// What a sequence writes, beyond the draws.
struct SequenceState {
    TitleSequenceRecord title;
    BannerSequenceRecord banner;
    std::int32_t skipRequest = 0, bannerNumber = 0;
    std::int32_t gameRunning = 0, openingHold = 0, suspended = 0, pauseFlag = 0, speedFactor = 0;
    std::int32_t sessionActive = 0, mainBarLayoutRequest = 0, openingFlag = 0;
    std::uint32_t cloudBankRequest = 0;
    std::vector<WindowRecord> windows;
    std::size_t sounds = 0;
    int loads = 0, music = 0, mapRequests = 0;
    // Compares every member, so a value is guarded only when it is both declared here and filled
    // in by Snapshot; one left out of Snapshot would compare equal at its default.
    friend bool operator==(const SequenceState&, const SequenceState&) = default;
};

class SequencePaintersTest : public WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.windowLayer = &layer;
        SetTitleWorld(&world);
        WindowObject(WindowTitle).ResetState();
        WindowObject(WindowCashBanner).ResetState();
        BannerSequence = BannerSequenceRecord{};
    }
    void TearDown() override {
        // The world is a member of this fixture and is destroyed with it, so the pointer handed
        // out in SetUp is withdrawn here.
        SetTitleWorld(nullptr);
        SingletonTable.windowLayer = nullptr;
        WindowObject(WindowTitle).ResetState();
        WindowObject(WindowCashBanner).ResetState();
        BannerSequence = BannerSequenceRecord{};
        ResetCompanyAccounts();
        WindowLayerFixture::TearDown();
    }
    static CTitleWindow& Title() { return static_cast<CTitleWindow&>(WindowObject(WindowTitle)); }
    static CBannerWindows& Banners() { return static_cast<CBannerWindows&>(WindowObject(WindowCashBanner)); }

    SequenceState Snapshot() const {
        SequenceState s;
        s.title = Title().sequence;
        s.banner = BannerSequence;
        s.skipRequest = Banners().skipRequest;
        s.bannerNumber = BannerNumber;
        s.gameRunning = GameInfo.gameRunning;
        s.openingHold = PlayState.openingHold;
        s.suspended = PlayState.suspended;
        s.pauseFlag = PlayState.pauseFlag;
        s.speedFactor = PlayState.speedFactor;
        s.sessionActive = SessionTransitionActive;
        s.mainBarLayoutRequest = MainBarLayoutRequest;
        s.openingFlag = layer.openingFlag;
        s.cloudBankRequest = layer.cloudBankRequest;
        // Copies the whole table, not just the painted window's record, so a painter that touches
        // another window is caught too.
        s.windows.assign(WindowTable.begin(), WindowTable.end());
        s.sounds = fake.sounds.size();
        s.loads = world.loads;
        s.music = world.music;
        s.mapRequests = world.mapRequests;
        return s;
    }
    // One frame of window id as the contents' entry runs it, the painter's
    // writes checked; AfterPaint's answer.
    bool Frame(int id, int frame) {
        CWindowClass& family = WindowObject(id);
        // The step must come before the snapshot: its writes are expected, and taken later they
        // would be blamed on the painter.
        family.BeforePaint(id, 0, 0);
        const SequenceState stepped = Snapshot();
        (void)family.Paint(id, 0, 0, 255, 1.0f);
        EXPECT_TRUE(Snapshot() == stepped) << "frame " << frame;
        // Runs after the comparison, so what AfterPaint changes, such as closing the window, is
        // not held against the painter.
        return family.AfterPaint(id);
    }

    CountingTitleWorld world;
};

TEST_F(SequencePaintersTest, TheTitlesPainterLeavesEveryFrameOfItsSequenceAsTheStepLeftIt) {
    struct Case {
        const char* name;
        bool newGame, fadeFirst;
        int skipAtFrame; // -1 never
        int loadsSucceed;
    };
    for (const Case& c : {Case{"new game", true, true, -1, 1}, Case{"saved game", false, false, -1, 1},
             Case{"new game skipped", true, false, 40, 1}, Case{"saved game skipped", false, true, 8, 1},
             Case{"failed load", true, false, -1, 0}}) {
        SCOPED_TRACE(c.name);
        Reset();
        SingletonTable.windowLayer = &layer;
        Title().ResetState();
        // Assigned in place, so the address given to SetTitleWorld stays valid while the counters
        // return to zero for each case.
        world = CountingTitleWorld{};
        world.loadsSucceed = c.loadsSucceed;
        PlayState.realFrameMs = 250;
        SessionTransitionNewGame = c.newGame ? 1 : 0;
        SessionTransitionActive = c.fadeFirst ? 1 : 0;
        Open(WindowTitle);
        bool opened = false, ended = false, stopped = false;
        for (int frame = 0; frame < 400 && !ended && !stopped; ++frame) {
            // Set before the frame runs, so this same frame's BeforePaint already sees the
            // request. The title is skipped through the banner object's field too.
            if (frame == c.skipAtFrame) Banners().skipRequest = 1;
            stopped = !Frame(WindowTitle, frame);
            opened = opened || Title().sequence.state == TitleOpening;
            // TitleStart counts as the end only once TitleOpening has been seen; otherwise a
            // sequence still at its start would pass for a finished one.
            ended = opened && Title().sequence.state == TitleStart;
        }
        EXPECT_EQ(world.loads, 1);
        // A failed load must end the loop through AfterPaint answering false, and a good one
        // through the state coming back to TitleStart.
        EXPECT_EQ(stopped, c.loadsSucceed == 0);
        EXPECT_EQ(ended, c.loadsSucceed != 0);
        if (ended) {
            EXPECT_EQ(WindowTable[WindowTitle].open, 0);
        }
    }
}

TEST_F(SequencePaintersTest, TheBannersPaintersLeaveEveryFrameOfTheirSequencesAsTheStepLeftThem) {
    struct Case {
        int window;
        int skipAtFrame; // -1 never
    };
    for (const Case& c : {Case{WindowCashBanner, -1}, Case{WindowCashBanner, 14}, Case{WindowFinalBanner, -1},
             Case{WindowFinalBanner, 11}}) {
        SCOPED_TRACE(::testing::Message() << "window " << c.window << " skipped at " << c.skipAtFrame);
        Reset();
        SingletonTable.windowLayer = &layer;
        Banners().ResetState();
        BannerSequence = BannerSequenceRecord{};
        GameInfo.gameRunning = 1;
        BannerNumber = 6;
        SetGameSpeedSetting(37);
        PlayState.realFrameMs = 500;
        WindowTable[std::size_t(c.window)].open = 1;
        int frame = 0;
        // The increment also runs after the frame that closes the window, so frame ends as the
        // number of frames run: closed during frame 14, it leaves 15.
        for (; frame < 400 && WindowTable[std::size_t(c.window)].open != 0; ++frame) {
            if (frame == c.skipAtFrame) Banners().skipRequest = 1;
            EXPECT_TRUE(Frame(c.window, frame));
        }
        EXPECT_EQ(WindowTable[std::size_t(c.window)].open, 0) << "the banner ended";
        EXPECT_EQ(BannerSequence.state, 0);
        EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 37) << "the speed put back";
        if (c.skipAtFrame >= 0) {
            // The banner has to close in the very frame that receives the skip: 14 gives 15 and 11
            // gives 12.
            EXPECT_EQ(frame, c.skipAtFrame + 1);
        }
    }
}

} // namespace
} // namespace kvtest
