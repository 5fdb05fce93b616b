// The application object: a whole headless run, the two guards, the missing
// language module, and what closing the window does in each state.
#include "app/GameFixture.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "app/Screenshot.h"
#include "gfx/D3DDevice.h"
#include "platform/os/NamedMutex.h"
#include "platform/shell/CloseSignal.h"
#include "platform/shell/InstanceSignal.h"
#include "support/ThreadedSuites.h"

#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

KV_THREADED_SUITE(GameAppTest);
KV_THREADED_SUITE(CloseSignalTest);
KV_THREADED_SUITE(CloseTest);

namespace {

class GameAppTest : public kvtest::GameAppFixture {
protected:
    void RunUntilTitle() { ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle)); }
    // Pumps what is waiting; true when the quit message came.
    static bool PumpAll() {
        while (shell::PeekMessage())
            if (!shell::PumpMessage()) return true;
        return false;
    }
};

TEST_F(GameAppTest, HeadlessRunPresentsItsFramesAndShutsDownInOrder) {
    ASSERT_EQ(app_->InitInstance(), 1);
    EXPECT_EQ(app_->mainFrame->GetWindow()->GetTitle(), "Kelvoria");
    bool lastFrameSeen = false;
    EXPECT_EQ(app_->Run(30, [&] { lastFrameSeen = true; }), 0);
    EXPECT_TRUE(lastFrameSeen);
    EXPECT_EQ(app_->framesRun, 30);
    EXPECT_EQ(app_->gameState, nullptr);
    const auto slots = SingletonSlots();
    EXPECT_TRUE(std::all_of(slots.begin(), slots.end(), [](const void* p) { return p == nullptr; }));
    EXPECT_EQ(app_->ExitInstance(), 0); // a second shutdown does nothing
}

TEST_F(GameAppTest, ZeroFramesEndInOrderWithNothingPresented) {
    ASSERT_EQ(app_->InitInstance(), 1);
    app_->openPath = tmp_.File("Data/NEWGAME/none.kvd"); // not opened: no frame runs
    bool lastFrameSeen = false;
    bool written = true;
    std::string message;
    EXPECT_EQ(app_->Run(0,
                  [&] {
                      lastFrameSeen = true;
                      written = WriteLastFrame(tmp_.File("User/zero.png"), message);
                  }),
        0);
    EXPECT_TRUE(lastFrameSeen);
    EXPECT_FALSE(written);
    EXPECT_EQ(message, "nothing was presented, no screenshot");
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("User/zero.png")));
    EXPECT_EQ(app_->framesRun, 0);
    EXPECT_EQ(app_->gameFileFailed, 0);
    EXPECT_EQ(app_->gameState, nullptr);
}

// A world that cannot be built (the vehicle catalogue is gone or is not a
// file) ends the run in order, before its last frame, with the start
// failure's code and one reason noted.
TEST_F(GameAppTest, AWorldThatCannotBeBuiltEndsTheRunWithTheStartFailureCode) {
    const std::string catalogue = tmp_.File("Train/TrainData.dat");
    const struct {
        const char* damage;
        std::function<void()> apply;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(catalogue); }},
        {"empty", [&] { ASSERT_TRUE(kvtest::WriteFile(catalogue, std::string_view())); }},
        {"folder",
            [&] {
                std::filesystem::remove(catalogue);
                std::filesystem::create_directory(catalogue);
            }},
        {"pipe",
            [&] {
                std::filesystem::remove(catalogue);
                ASSERT_EQ(::mkfifo(catalogue.c_str(), 0600), 0);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        std::filesystem::remove_all(catalogue);
        kvtest::InstallSmallCatalogue(root_);
        c.apply();
        ClearStartFailure();
        app_ = MakeApp();
        ASSERT_EQ(app_->InitInstance(), 1); // the world is built behind the loading screen
        EXPECT_EQ(app_->Run(30), kExitStartFailed);
        EXPECT_LT(app_->framesRun, 30); // ended before its last frame
        EXPECT_EQ(app_->gameState, nullptr);
        EXPECT_EQ(StartFailureReason(), "the world could not be built: the vehicle catalogue could not be read");
        shell::ResetHeadlessShell();
        shell::SetHeadlessDesktop(640, 400, 32);
    }
}

TEST(StartFailure, KeepsTheFirstReasonUntilCleared) {
    ClearStartFailure();
    EXPECT_FALSE(StartFailed());
    NoteStartFailure("the graphics device could not be made");
    NoteStartFailure("a later reason");
    EXPECT_TRUE(StartFailed());
    EXPECT_EQ(StartFailureReason(), "the graphics device could not be made");
    ClearStartFailure();
    EXPECT_FALSE(StartFailed());
    EXPECT_EQ(StartFailureReason(), "");
}

TEST_F(GameAppTest, SecondStartRaisesTheFirstWindowAndEnds) {
    ASSERT_EQ(app_->InitInstance(), 1);
    shell::Window* window = app_->mainFrame->GetWindow();
    window->Show(shell::ShowCommand::Minimize);
    ASSERT_TRUE(window->IsMinimized());

    const int boxes = shell::MessageBoxCount();
    CSingleInstance second;
    EXPECT_EQ(second.Acquire(app_->singleInstanceName), 0);
    // The first copy queues the raise before it answers, so when Acquire
    // returns the raise waits in the pump: one pass over it is enough.
    ASSERT_TRUE(shell::PeekMessage());
    PumpAll();
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(shell::MessageBoxCount(), boxes); // it shows no box
    EXPECT_EQ(second.RaisedOther(), 1);         // and the program says so
}

TEST_F(GameAppTest, SecondStartBeforeTheFirstMarksItsWindowGoesOn) {
    CSingleInstance first;
    ASSERT_EQ(first.Acquire(app_->singleInstanceName), 1);
    CSingleInstance second;
    EXPECT_EQ(second.Acquire(app_->singleInstanceName), 1);
    EXPECT_EQ(second.RaisedOther(), 0);
}

TEST_F(GameAppTest, RunningSuiteProductStopsStartUpWithItsMessage) {
    bool existed = false;
    auto held = os::NamedMutex::Create(app_->suiteMutexName, true, existed);
    ASSERT_TRUE(held && held->IsOwned());
    const int before = shell::MessageBoxCount();
    EXPECT_EQ(app_->InitInstance(), 0);
    ASSERT_EQ(shell::MessageBoxCount(), before + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.caption, "多重起動エラー");
    EXPECT_EQ(box.request.text, "Kelvoria とワークスシリーズは同時に起動することは出来ません。");
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxOk | shell::kMessageBoxIconExclamation));
    (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
}

TEST_F(GameAppTest, MissingLanguageModuleStopsStartUpWithTheProgramsOwnMessage) {
    std::filesystem::remove(tmp_.File("Data/gtjpn.dll"));
    const int before = shell::MessageBoxCount();
    EXPECT_EQ(app_->InitInstance(), 0);
    ASSERT_EQ(shell::MessageBoxCount(), before + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.caption, "Kelvoria起動エラー");
    EXPECT_EQ(box.request.text, "Kelvoriaの起動に失敗しました。必要なDLL(data\\gtjpn.dll)が見つかりませんでした。");
    EXPECT_EQ(
        box.request.type, unsigned(shell::kMessageBoxOk | shell::kMessageBoxIconStop | shell::kMessageBoxSystemModal));
    (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
    // The suite mutex was given back by the shutdown.
    bool existed = true;
    auto again = os::NamedMutex::Create(app_->suiteMutexName, true, existed);
    EXPECT_FALSE(existed);
}

TEST_F(GameAppTest, LanguageModuleAlreadyLoadedIsKept) {
    ASSERT_EQ(app_->LoadLanguageDll("data\\gtjpn.dll"), 1);
    auto module = app_->languageModule;
    EXPECT_EQ(app_->LoadLanguageDll("DATA/GTJPN.dll"), 1);
    EXPECT_EQ(app_->languageModule, module);
    EXPECT_EQ(app_->LoadLanguageDll("data\\gtusa.dll"), 0); // missing: nothing changes
    EXPECT_EQ(app_->languageModuleName, "gtjpn");
    app_->FreeLanguageDll();
    EXPECT_TRUE(app_->languageModuleName.empty());
}

struct CloseCase {
    const char* name;
    int state; // kStateTitle or kStateGame
    int gameRunning;
    int answer; // the button the player presses
    bool closes;
    unsigned boxType; // 0: no box
};

class CloseTest : public GameAppTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosingAsksAsTheStateRequires) {
    const CloseCase& c = GetParam();
    ASSERT_EQ(app_->InitInstance(), 1);
    RunUntilTitle();
    GameInfo.gameRunning = c.gameRunning;
    if (c.state == kStateGame) {
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
    }
    const int before = shell::MessageBoxCount();
    shell::PushMessageBoxAnswer(c.answer);
    app_->mainFrame->OnClose();
    EXPECT_EQ(app_->mainFrame->GetWindow()->IsDestroyed(), c.closes);
    ASSERT_EQ(shell::MessageBoxCount(), before + 1);
    EXPECT_EQ(shell::LastMessageBox().request.type, c.boxType);
    EXPECT_EQ(shell::LastMessageBox().request.caption, "終了");
    if (c.closes) {
        EXPECT_TRUE(std::filesystem::exists(root_ + "/Kelvoria.ini"));
    }
}

INSTANTIATE_TEST_SUITE_P(States, CloseTest,
    ::testing::Values(CloseCase{"TitleYes", kStateTitle, 0, shell::kMessageBoxIdYes, true, shell::kMessageBoxYesNo},
        CloseCase{"TitleNo", kStateTitle, 0, shell::kMessageBoxIdNo, false, shell::kMessageBoxYesNo},
        CloseCase{"GameNo", kStateGame, 1, shell::kMessageBoxIdNo, true, shell::kMessageBoxYesNoCancel},
        CloseCase{"GameCancel", kStateGame, 1, shell::kMessageBoxIdCancel, false, shell::kMessageBoxYesNoCancel}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(GameAppTest, ClosingWhileLoadingIsIgnored) {
    ASSERT_EQ(app_->InitInstance(), 1);
    ASSERT_EQ(app_->gameState->state, kStateStartLoading);
    const int before = shell::MessageBoxCount();
    app_->mainFrame->OnClose();
    EXPECT_FALSE(app_->mainFrame->GetWindow()->IsDestroyed());
    EXPECT_EQ(shell::MessageBoxCount(), before);
}

} // namespace

namespace {

// Closing by SIGINT and SIGTERM, and a quit question that cannot be shown.
class CloseSignalTest : public GameAppTest {
protected:
    void SetUp() override {
        GameAppTest::SetUp();
        shell::ResetCloseSignalCount();
        ASSERT_TRUE(shell::InstallCloseSignals());
    }
    void TearDown() override {
        shell::RemoveCloseSignals();
        shell::ResetCloseSignalCount();
        GameAppTest::TearDown();
    }
    void RunUntilGame() {
        RunUntilTitle();
        GameInfo.gameRunning = 1;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
    }
    // Pumps (waiting for events) until the quit message comes; false when
    // it does not come within a generous bound.
    static bool PumpUntilQuit(int& exitCode) {
        for (int i = 0; i < 500; ++i) {
            shell::WaitMessage(20);
            while (shell::PeekMessage())
                if (!shell::PumpMessage(&exitCode)) return true;
        }
        return false;
    }
    std::string RecoveredGame() const { return tmp_.File("User/Data/RecoveredGame.kvd"); }
};

TEST_F(CloseSignalTest, ASignalClosesAsTheCloseBoxDoes) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        app_ = MakeApp();
        shell::ResetHeadlessShell();
        shell::ResetCloseSignalCount();
        ASSERT_EQ(app_->InitInstance(), 1);
        RunUntilTitle();
        const int boxes = shell::MessageBoxCount();
        ASSERT_EQ(std::raise(sig), 0);
        int exitCode = -1;
        ASSERT_TRUE(PumpUntilQuit(exitCode));
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(app_->mainFrame->GetWindow()->IsDestroyed());
        // The quit question was asked, as for the close box.
        EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
        EXPECT_EQ(shell::LastMessageBox().request.type, shell::kMessageBoxYesNo);
        (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
    }
}

// A run closed before its last frame still leaves the frame it presented
// last, once, while the device holds it.
TEST_F(CloseSignalTest, AClosedRunWritesItsLastPresentedFrame) {
    ASSERT_EQ(app_->InitInstance(), 1);
    RunUntilTitle();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    const std::string shot = tmp_.File("closed.bmp");
    int calls = 0;
    bool written = false;
    std::string message;
    EXPECT_EQ(app_->Run(-1,
                  [&] {
                      ++calls;
                      written = WriteLastFrame(shot, message);
                  }),
        0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(written) << message;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(app_->gameState, nullptr);
}

TEST_F(CloseSignalTest, ASignalWhileLoadingClosesOnceTheWorldStands) {
    ASSERT_EQ(app_->InitInstance(), 1);
    ASSERT_EQ(app_->gameState->state, kStateStartLoading);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // Run takes the close once the title stands and ends in order.
    EXPECT_EQ(app_->Run(-1, nullptr), 0);
    EXPECT_EQ(app_->gameState, nullptr);
}

TEST_F(CloseSignalTest, TwoSignalsCloseWithoutAQuestionAndKeepTheGame) {
    ASSERT_EQ(app_->InitInstance(), 1);
    RunUntilGame();
    const int boxes = shell::MessageBoxCount();
    // Both arrive before the first close is taken: the player insists.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    int exitCode = -1;
    ASSERT_TRUE(PumpUntilQuit(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes);
    EXPECT_TRUE(std::filesystem::exists(RecoveredGame()));
}

TEST_F(CloseSignalTest, ASignalAfterACancelledQuestionAsksAgain) {
    ASSERT_EQ(app_->InitInstance(), 1);
    RunUntilGame();
    // The player cancels the first signal's question.
    const int before = shell::MessageBoxCount();
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    for (int i = 0; i < 500 && shell::MessageBoxCount() == before; ++i) {
        shell::WaitMessage(20);
        GameAppTest::PumpAll();
    }
    ASSERT_FALSE(app_->mainFrame->GetWindow()->IsDestroyed());
    EXPECT_EQ(shell::CloseSignalCount(), 0);
    // Later, another signal: asked again, and cancelled again it stays.
    const int boxes = shell::MessageBoxCount();
    ASSERT_EQ(boxes, before + 1);
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdCancel);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    for (int i = 0; i < 500 && shell::MessageBoxCount() == boxes; ++i) {
        shell::WaitMessage(20);
        GameAppTest::PumpAll();
    }
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
    EXPECT_EQ(shell::LastMessageBox().request.type, shell::kMessageBoxYesNoCancel);
    EXPECT_FALSE(app_->mainFrame->GetWindow()->IsDestroyed());
    EXPECT_FALSE(std::filesystem::exists(RecoveredGame()));
}

TEST_F(CloseSignalTest, AQuitQuestionThatCannotBeShownNeverStopsTheClose) {
    struct Case {
        const char* name;
        bool inGame;
        bool keepsGame;
    } cases[] = {{"title", false, false}, {"game in progress", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_ = MakeApp();
        shell::ResetHeadlessShell();
        std::filesystem::remove(RecoveredGame());
        ASSERT_EQ(app_->InitInstance(), 1);
        if (c.inGame)
            RunUntilGame();
        else
            RunUntilTitle();
        shell::PushMessageBoxAnswer(shell::kMessageBoxFails);
        app_->mainFrame->OnClose();
        EXPECT_TRUE(app_->mainFrame->GetWindow()->IsDestroyed());
        EXPECT_EQ(shell::LastMessageBox().answer, 0);
        EXPECT_EQ(std::filesystem::exists(RecoveredGame()), c.keepsGame);
        (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
    }
}

TEST_F(CloseSignalTest, AKeptGameNeverReplacesAnEarlierOne) {
    ASSERT_EQ(app_->InitInstance(), 1);
    RunUntilGame();
    kvtest::WriteFile(RecoveredGame(), "earlier");
    shell::PushMessageBoxAnswer(shell::kMessageBoxFails);
    app_->mainFrame->OnClose();
    EXPECT_TRUE(app_->mainFrame->GetWindow()->IsDestroyed());
    EXPECT_EQ(kvtest::ReadFileText(RecoveredGame()), "earlier");
    EXPECT_TRUE(std::filesystem::exists(tmp_.File("User/Data/RecoveredGame (2).kvd")));
}

} // namespace
