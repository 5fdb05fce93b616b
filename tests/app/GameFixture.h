#pragma once
// A small installed game for the application tests: a temporary root with
// the product record, the Japanese language module, the user's data folder,
// and the headless backends set to a small screen. Every process-wide value
// the tests touch is put back. GameAppFixture adds a headless application;
// TitleFixture starts it and runs it to the title.
//
// The frames never wait on the clock: every loading thread the fixture's
// tests start reports, through its step hook, when it has cleared the
// loading flag, and the frames that need the world wait for that.
#include "TestSupport.h"
#include "core/InstalledGame.h"
#include "transport/CatalogueFiles.h"

#include "app/EngineLifecycle.h"
#include "app/GameApp.h"
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "platform/gpu/Gpu.h"
#include "platform/input/Input.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ViewHost.h"
#include "platform/shell/Window.h"
#include "sim/Calendar.h"
#include "sim/Payments.h"
#include "sim/PlayState.h"
#include "save/SaveLoad.h"
#include "world/Land.h"
#include "core/OptionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <system_error>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvtest {

// The end of loading as an event: the loading threads' step hook notifies at
// their last step, after the flag is cleared, and a frame loop waits until
// the flag is clear. The bound of the wait is no part of any test's outcome:
// it only turns a thread that never ends into a failure instead of a hang.
class LoadingEnd {
public:
    static constexpr std::chrono::seconds kGenerousBound{240};

    void OnStep(LoadingStep step) {
        if (step != LoadingStep::FlagCleared) return;
        // The flag was cleared before this step; notifying under the mutex
        // means a waiter either saw it clear or is already waiting.
        std::lock_guard lock(mutex_);
        cleared_.notify_all();
    }
    // True once the loading flag is clear (at once when it is).
    bool WaitUntilFlagCleared() {
        std::unique_lock lock(mutex_);
        return cleared_.wait_for(lock, kGenerousBound, [] { return GetLoadingFlag() == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cleared_;
};

inline LoadingEnd& TheLoadingEnd() {
    static LoadingEnd event;
    return event;
}

class GameFixture : public ::testing::Test {
protected:
    // The view host of the engine's device window when there is none (the
    // text-entry windows are its children).
    shell::ViewHost viewHost_{nullptr};

    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char* d : {"Data", "User", "User/Data", "Graphics/nowload"}) fs::create_directories(tmp_.File(d));
        WriteFile(tmp_.File("Data/gtjpn.dll"),
            "KVSTRINGS 1\n128=Kelvoria\n143=%s: 16 bits or more\n147=Kelvoria "
            "とワークスシリーズは同時に起動することは出来ません。\n"
            "148=%s起動エラー\n149=多重起動エラー\n150=%s起動エラー\n151=%s: %s missing\n152=%s: no world\n");
        InstallSmallCatalogue(root_); // the world is not built without a catalogue
        installed_.emplace(root_);
        // No events left over from an earlier test (a quit posted by a
        // destroyed window would end the next run at once).
        shell::ResetHeadlessShell();
        shell::SetHeadlessDesktop(640, 400, 32);
        gpu::Adapter::Get().ResetTestControls();
        gpu::Adapter::Get().SetHeadlessClientSize(64, 40);
        input::ResetScript();
        shell::ClearMessageBoxAnswers();
        ResetOptionTable();
        GameInfo = GameInfoRecord{};
        PlayState = PlayStateRecord{};
        SetLifecycleRecorder([this](std::string_view e) {
            std::lock_guard lock(traceMutex_);
            trace_.emplace_back(e);
        });
        SetTestLoadingHook({});
        ClearStartFailure();
    }
    void TearDown() override {
        SetLifecycleRecorder(nullptr);
        SetLoadingStepHook({});
        JoinLoadingThread();
        SetLoadingFlag(0);
        ClearStartFailure();
        // A game session moves the calendar's base to its scenario's start;
        // the next test starts from the defaults.
        GameCalendar = GameCalendarRecord{};
        installed_.reset();
        shell::ResetHeadlessShell();
        gpu::Adapter::Get().ResetTestControls();
        input::ResetScript();
        shell::ClearMessageBoxAnswers();
        ResetOptionTable();
        GameInfo = GameInfoRecord{};
        PlayState = PlayStateRecord{};
    }

    // Gives the next loading threads a step hook of the test's own, run
    // before the fixture's, which reports the end of loading; an empty one
    // leaves only the fixture's.
    static void SetTestLoadingHook(LoadingStepHook hook) {
        SetLoadingStepHook([hook = std::move(hook)](LoadingStep step) {
            if (hook) hook(step);
            TheLoadingEnd().OnStep(step);
        });
    }

    // Runs frames until the game state reaches the state; false when it
    // does not within the frames given, or when the program ended. A frame
    // that leaves the loading thread running is followed by a wait for its
    // end: the frames meanwhile would only show the loading screen. So the
    // count of frames does not depend on how fast the world is built.
    static bool RunUntilState(CGameState* gs, int state, int maxFrames = 20) {
        for (int i = 0; i < maxFrames; ++i) {
            if (gs->state == state) return true;
            RunFrame(gs);
            if (!SingletonTable.gameState) return false;
            if (!TheLoadingEnd().WaitUntilFlagCleared()) return false;
        }
        return gs->state == state;
    }

    std::vector<std::string> Trace() {
        std::lock_guard lock(traceMutex_);
        return trace_;
    }
    void ClearTrace() {
        std::lock_guard lock(traceMutex_);
        trace_.clear();
    }
    // A headless application with guards and settings of its own in the
    // fixture's folder (not started yet).
    std::unique_ptr<CGameApp> MakeApp() {
        auto app = std::make_unique<CGameApp>();
        app->singleInstanceName = UniqueName("single");
        app->suiteMutexName = UniqueName("suite");
        app->settingsFolder = root_;
        return app;
    }

    // Names unique to this process, so parallel test processes never share
    // a guard.
    static std::string UniqueName(const char* tag) {
        return std::string("kvtest-") + tag + "-" + std::to_string(::getpid());
    }

    // The work file that carries a running game across a device reset.
    std::string WorkFile() const { return tmp_.File("User/Data/740495B0DDEA49c6A961AF97F27B21CA.kvd"); }

    TempFolder tmp_{"game"};
    const std::string root_ = tmp_.path();
    std::optional<InstalledGame> installed_;
    std::mutex traceMutex_;
    std::vector<std::string> trace_;
};

// The fixture with a headless application made for each test (not started).
class GameAppFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        app_ = MakeApp();
    }
    void TearDown() override {
        app_.reset();
        GameFixture::TearDown();
    }

    std::unique_ptr<CGameApp> app_;
};

// The fixture with the headless application started and run to the title.
class TitleFixture : public GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        ASSERT_EQ(app_->InitInstance(), 1);
        ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    }
};

// The title fixture with a new game of flat, empty land in the test's
// new-game folder, ready to be opened: written by the game's own saved-game
// writer from the started world, as kvdata writes the shipped ones. (The
// shipped scenarios have towns, water and hills where these tests lay their
// lines.)
class ShippedNewGameFixture : public GameAppFixture {
protected:
    static constexpr int kFlatHeight = 12;

    void SetUp() override {
        GameAppFixture::SetUp();
        ASSERT_EQ(app_->InitInstance(), 1);
        ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
        newGame_ = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
        std::filesystem::create_directories(std::filesystem::path(newGame_).parent_path());
        CLand& land = *SingletonTable.land;
        std::fill(land.heights.begin(), land.heights.end(), std::uint8_t(kFlatHeight));
        land.RebuildCells();
        // Earlier tests of this process leave their loans and stocks in the
        // tables; a new game holds none.
        ResetPayments();
        GameInfo.newGameFlag = 1;
        GameInfo.gameName = "Flat Test Land";
        GameInfo.cityName = "Testford";
        ASSERT_EQ(SingletonTable.saveLoad->saveLoad->WriteFile(newGame_), 1);
        GameInfo = GameInfoRecord{};
    }

    std::string newGame_;
};

} // namespace kvtest
