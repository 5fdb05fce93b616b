// The hand-over from the loading thread to the frame loop: whatever step the
// loading thread is slow at, the frames that run meanwhile see either the
// loading screen or the finished world, and nothing the thread does after it
// clears the loading flag changes the game the frames already run.
#include "app/GameFixture.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "gfx/D3DDevice.h"
#include "support/ThreadedSuites.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

KV_THREADED_SUITE(LoadingThreadTest);

namespace {

// The loading thread's step hook: holds the thread at the chosen steps until
// the test lets it go. The test waits for the thread to arrive, runs frames
// while it is held, then releases it.
class StepGate {
public:
    explicit StepGate(std::set<LoadingStep> holdAt) : holdAt_(std::move(holdAt)) {}

    // On the loading thread.
    void Reach(LoadingStep step) {
        std::unique_lock lock(mutex_);
        if (open_ || !holdAt_.count(step)) return;
        held_ = step;
        ++arrivals_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || releases_ == arrivals_; });
    }

    // Waits until the thread is held at a step and returns that step.
    LoadingStep WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrivals_ > releases_; });
        return held_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        releases_ = arrivals_;
        changed_.notify_all();
    }
    // Lets the thread run through every later step.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    const std::set<LoadingStep> holdAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    LoadingStep held_ = LoadingStep::WorldObjectMade;
    int arrivals_ = 0;
    int releases_ = 0;
    bool open_ = false;
};

class LoadingThreadTest : public kvtest::TitleFixture {
protected:
    void TearDown() override {
        // A failed check must not leave the thread held: shutdown joins it.
        if (gate_) gate_->Open();
        SetTestLoadingHook({});
        kvtest::TitleFixture::TearDown();
    }

    // Holds the next loading threads at these steps.
    void HoldLoadingAt(std::set<LoadingStep> steps) {
        gate_ = std::make_unique<StepGate>(std::move(steps));
        SetTestLoadingHook([gate = gate_.get()](LoadingStep step) { gate->Reach(step); });
    }

    CGameState* Gs() const { return app_->gameState; }
    static gpu::Device* Device() { return SingletonTable.d3dDevice ? SingletonTable.d3dDevice->GetDevice() : nullptr; }

    // The frames need no waiting: with the loading thread held, or ended,
    // each frame's outcome is settled.
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) RunFrame(Gs());
    }
    bool RunFramesUntil(int state, int maxFrames = 10) {
        for (int i = 0; i < maxFrames && Gs()->state != state; ++i) RunFrame(Gs());
        return Gs()->state == state;
    }

    // A device that needs a reset: one frame rebuilds the engine, the next
    // starts the loading thread.
    void ResetAndStartReloading() {
        Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
        RunFrame(Gs());
        ASSERT_EQ(Gs()->state, kStateStartReloading);
        RunFrame(Gs());
        ASSERT_EQ(Gs()->state, kStateReloading);
    }

    // A running game, then a reset: the game goes into the work file and the
    // reload starts.
    void ResetDuringAGame() {
        GameInfo.gameRunning = 1;
        RunFrame(Gs());
        ASSERT_EQ(Gs()->state, kStateGame);
        ASSERT_NO_FATAL_FAILURE(ResetAndStartReloading());
        ASSERT_EQ(Gs()->gameSavedForReset, 1);
    }

    std::unique_ptr<StepGate> gate_;
};

TEST_F(LoadingThreadTest, GameCarriedAcrossAResetSurvivesAThreadSlowAfterClearingTheFlag) {
    HoldLoadingAt({LoadingStep::FlagCleared});
    ASSERT_NO_FATAL_FAILURE(ResetDuringAGame());

    ASSERT_EQ(gate_->WaitUntilHeld(), LoadingStep::FlagCleared);
    ASSERT_TRUE(RunFramesUntil(kStateGame));
    RunFrames(3);
    EXPECT_EQ(Gs()->state, kStateGame);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(Gs()->resetUnderWay, 0);
    EXPECT_FALSE(std::filesystem::exists(WorkFile()));

    // The thread's end changes nothing the frames have taken over.
    gate_->Release();
    JoinLoadingThread();
    RunFrames(3);
    EXPECT_EQ(Gs()->state, kStateGame);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(Gs()->resetUnderWay, 0);
}

TEST_F(LoadingThreadTest, GameCarriedAcrossAResetSurvivesAThreadSlowAtEveryStep) {
    HoldLoadingAt(
        {LoadingStep::WorldObjectMade, LoadingStep::WorldMade, LoadingStep::GameRestored, LoadingStep::FlagCleared});
    ASSERT_NO_FATAL_FAILURE(ResetDuringAGame());
    ASSERT_TRUE(std::filesystem::exists(WorkFile()));

    int objectsMade = 0;
    for (LoadingStep step = gate_->WaitUntilHeld(); step != LoadingStep::FlagCleared; step = gate_->WaitUntilHeld()) {
        if (step == LoadingStep::WorldObjectMade) ++objectsMade;
        RunFrames(2);
        // Behind the loading screen; the work file is read and deleted only
        // once the world stands.
        ASSERT_EQ(Gs()->state, kStateReloading) << "after " << objectsMade << " world objects";
        EXPECT_EQ(GetLoadingFlag(), 1);
        EXPECT_EQ(std::filesystem::exists(WorkFile()), step != LoadingStep::GameRestored)
            << "after " << objectsMade << " world objects";
        gate_->Release();
    }
    EXPECT_EQ(objectsMade, 30);

    ASSERT_TRUE(RunFramesUntil(kStateGame));
    EXPECT_EQ(GameInfo.gameRunning, 1);
    gate_->Release();
    JoinLoadingThread();
    RunFrames(3);
    EXPECT_EQ(Gs()->state, kStateGame);
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_FALSE(std::filesystem::exists(WorkFile()));
}

TEST_F(LoadingThreadTest, GameOpenedRightAfterLoadingIsNotClosedByTheEndingThread) {
    HoldLoadingAt({LoadingStep::FlagCleared});
    ASSERT_NO_FATAL_FAILURE(ResetAndStartReloading());

    ASSERT_EQ(gate_->WaitUntilHeld(), LoadingStep::FlagCleared);
    ASSERT_TRUE(RunFramesUntil(kStateTitle));
    EXPECT_EQ(GameInfo.gameRunning, 0);
    // The player opens a game from the title.
    GameInfo.gameRunning = 1;
    RunFrame(Gs());
    ASSERT_EQ(Gs()->state, kStateGame);

    gate_->Release();
    JoinLoadingThread();
    RunFrames(3);
    EXPECT_EQ(Gs()->state, kStateGame);
    EXPECT_EQ(GameInfo.gameRunning, 1);
}

TEST_F(LoadingThreadTest, ResetRequestWaitsForAThreadHeldWhileBuildingTheWorld) {
    HoldLoadingAt({LoadingStep::WorldMade});
    ASSERT_NO_FATAL_FAILURE(ResetAndStartReloading());
    ASSERT_EQ(gate_->WaitUntilHeld(), LoadingStep::WorldMade);

    // The device asks for another reset while the world is being built: the
    // frames leave it alone until the thread has ended.
    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    CD3DDevice* device = SingletonTable.d3dDevice;
    RunFrames(3);
    EXPECT_EQ(SingletonTable.d3dDevice, device);
    EXPECT_EQ(Gs()->state, kStateReloading);

    gate_->Release();
    JoinLoadingThread();
    // Then the reset runs and the world is built once more.
    SetTestLoadingHook({});
    RunFrame(Gs());
    EXPECT_EQ(Gs()->state, kStateStartReloading);
    EXPECT_EQ(Gs()->resetUnderWay, 1);
    RunFrame(Gs());
    JoinLoadingThread();
    EXPECT_TRUE(RunFramesUntil(kStateTitle));
    EXPECT_EQ(Gs()->resetUnderWay, 0);
}

// A close while the world is built: the build stops at its next step,
// keeps what it made for the shutdown, and is no failure to report.
TEST_F(LoadingThreadTest, AStopRequestEndsTheBuildAtItsNextStep) {
    HoldLoadingAt({LoadingStep::WorldObjectMade});
    ASSERT_NO_FATAL_FAILURE(ResetAndStartReloading());
    ASSERT_EQ(gate_->WaitUntilHeld(), LoadingStep::WorldObjectMade);
    RequestLoadingStop();
    EXPECT_TRUE(LoadingStopRequested());
    gate_->Open();
    JoinLoadingThread();
    EXPECT_EQ(GetLoadingFlag(), 0);
    EXPECT_EQ(LastCreateWorldResult(), 0);
    // Only the first world object was made.
    EXPECT_NE(SingletonTable.paletteSet, nullptr);
    EXPECT_EQ(SingletonTable.vehicleCatalog, nullptr);
    EXPECT_EQ(SingletonTable.saveLoad, nullptr);
    RunFrames(3);
    EXPECT_EQ(Gs()->state, kStateReloading);
    EXPECT_FALSE(StartFailed()) << StartFailureReason();

    // The next build (after another reset) forgets the request and builds
    // the whole world.
    SetTestLoadingHook({});
    ASSERT_NO_FATAL_FAILURE(ResetAndStartReloading());
    EXPECT_FALSE(LoadingStopRequested());
    JoinLoadingThread();
    EXPECT_TRUE(RunFramesUntil(kStateTitle));
    EXPECT_NE(SingletonTable.saveLoad, nullptr);
}

} // namespace
