// Whole games from the command line: a new game written by the game's own
// writer is found in the new-game list, opened into a headless run that
// plays it and saves it, and the saved game opens again; files the load
// refuses end the run at the title with the save layer's reason.
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "sim/GameClock.h"
#include "core/SingletonTable.h"
#include "ui/WindowTable.h"
#include "ui/WindowOpen.h"
#include "ui/WindowLayer.h"
#include "sim/GameSpeed.h"
#include "ui/ControlTable.h"
#include "ui/ControlLayout.h"
#include "ui/windows/MainBarWindowQuestions.h"
#include "app/MainFrame.h"
#include "save/SaveLoad.h"
#include "platform/shell/MessageBox.h"
#include "world/Land.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

KV_THREADED_SUITE(GameFilesTest);

namespace {

using kvtest::GameFixture;

constexpr const char* kGameName = "Test Valley";
constexpr const char* kCityName = "Testford";

bool TraceHas(const std::vector<std::string>& trace, const char* entry) {
    return std::find(trace.begin(), trace.end(), entry) != trace.end();
}

class GameFilesTest : public GameFixture {
protected:
    void TearDown() override {
        app_.reset();
        GameFixture::TearDown();
    }

    // A started application whose world is built (the frame loop at the title).
    CGameApp& StartApp() {
        app_ = MakeApp();
        EXPECT_EQ(app_->InitInstance(), 1);
        EXPECT_TRUE(RunUntilState(app_->gameState, kStateTitle));
        return *app_;
    }

    // Shapes the built world's land into hills, writes it with the game's
    // saved-game writer as the new game at the path, and puts the land and
    // the game's identity back. Returns the shaped heights.
    std::vector<uint8_t> WriteNewGame(const std::string& path) {
        CLand& land = *SingletonTable.land;
        const std::vector<uint8_t> flat = land.heights;
        for (int y = 0; y <= 256; ++y)
            for (int x = 0; x <= 256; ++x)
                land.heights[std::size_t(y) * 257 + std::size_t(x)] = uint8_t(8 + (x / 16 + y / 32) % 12);
        land.RepairSlopes(0, 0, 256, 256);
        land.RebuildCells();
        const std::vector<uint8_t> shaped = land.heights;
        GameInfo.newGameFlag = 1;
        GameInfo.gameName = kGameName;
        GameInfo.cityName = kCityName;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(SingletonTable.saveLoad->saveLoad->WriteFile(path), 1);
        land.heights = flat;
        land.RebuildCells();
        GameInfo = GameInfoRecord{};
        return shaped;
    }

    // Runs the started application to its end; what the last frame saw is
    // kept for the checks.
    struct LastFrame {
        bool seen = false;
        int state = -1;
        int gameRunning = 0;
        int newGameFlag = -1;
        std::string gameName;
        std::vector<uint8_t> heights;
    };
    int RunToEnd(long long frames, LastFrame& last) {
        return app_->Run(frames, [&] {
            last.seen = true;
            last.state = app_->gameState->state;
            last.gameRunning = GameInfo.gameRunning;
            last.newGameFlag = GameInfo.newGameFlag;
            last.gameName = GameInfo.gameName;
            last.heights = SingletonTable.land->heights;
        });
    }

    std::unique_ptr<CGameApp> app_;
};

TEST_F(GameFilesTest, NewGamePlaysSavesAndTheSaveOpensAgain) {
    const std::string newGame = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
    const std::string saved = tmp_.File("User/Data/played.kvd");

    // First run: the new game is written, found as the list's first entry,
    // opened, played for a few frames and saved.
    StartApp();
    const std::vector<uint8_t> shaped = WriteNewGame(newGame);
    std::string first;
    ASSERT_EQ(FindFirstNewGame(first), 1);
    EXPECT_EQ(std::filesystem::path(first), std::filesystem::path(newGame));
    app_->openPath = first;
    app_->savePath = saved;
    ClearTrace();
    LastFrame played;
    EXPECT_EQ(RunToEnd(8, played), 0);
    EXPECT_EQ(app_->gameFileFailed, 0) << app_->gameFileMessage;
    EXPECT_EQ(app_->framesRun, 8);
    EXPECT_TRUE(TraceHas(Trace(), "StartGameSession"));
    ASSERT_TRUE(played.seen);
    EXPECT_EQ(played.state, kStateGame);
    EXPECT_EQ(played.gameRunning, 1);
    EXPECT_EQ(played.newGameFlag, 1);
    EXPECT_EQ(played.gameName, kGameName);
    EXPECT_EQ(played.heights, shaped);
    ASSERT_TRUE(std::filesystem::exists(saved));

    // Second run: the saved game opens into the game; once saved it is no
    // longer a new game.
    app_.reset();
    GameInfo = GameInfoRecord{};
    StartApp();
    app_->openPath = saved;
    LastFrame reopened;
    EXPECT_EQ(RunToEnd(1, reopened), 0);
    EXPECT_EQ(app_->gameFileFailed, 0) << app_->gameFileMessage;
    ASSERT_TRUE(reopened.seen);
    EXPECT_EQ(reopened.state, kStateGame);
    EXPECT_EQ(reopened.newGameFlag, 0);
    EXPECT_EQ(reopened.gameName, kGameName);
    EXPECT_EQ(reopened.heights, shaped);
}

TEST_F(GameFilesTest, RefusedFilesLeaveTheWorldAtTheTitleWithTheLoadsReason) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"missing.kvd", [](const std::string&) {}},
        {"empty.kvd", [](const std::string& path) { kvtest::WriteFile(path, ""); }},
        {"garbage.kvd", [](const std::string& path) { kvtest::WriteFile(path, std::string(4096, '\x5a')); }},
        {"folder.kvd", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    StartApp();
    CSaveLoad& controller = *SingletonTable.saveLoad->saveLoad;
    const std::vector<uint8_t> heights = SingletonTable.land->heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp_.File(c.name);
        c.make(path);
        ClearTrace();
        std::string message;
        EXPECT_EQ(OpenGameFile(path, message), 0);
        const char* held = controller.GetMessages().GetText();
        ASSERT_NE(held, nullptr);
        // The run's message is the controller's on one line: the cause the
        // controller puts on a line of its own follows after a space.
        std::string oneLine = held;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        EXPECT_EQ(message, oneLine);
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        EXPECT_FALSE(TraceHas(Trace(), "StartGameSession"));
        RunFrame(app_->gameState);
        EXPECT_EQ(app_->gameState->state, kStateTitle);
        EXPECT_EQ(GameInfo.gameRunning, 0);
        EXPECT_EQ(SingletonTable.land->heights, heights);
    }
}

TEST_F(GameFilesTest, AWindowedRunShowsWhyTheFileWasRefused) {
    StartApp();
    const std::string path = tmp_.File("missing.kvd");
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show);
        const int boxes = shell::MessageBoxCount();
        std::string message;
        EXPECT_EQ(OpenGameFile(path, message, show), 0);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        ASSERT_EQ(shell::MessageBoxCount(), boxes + (show ? 1 : 0));
        if (show) {
            // The box shows the controller's message as it is, its cause on
            // a line of its own; the run's message is the same on one line.
            const char* held = SingletonTable.saveLoad->saveLoad->GetMessages().GetText();
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(shell::LastMessageBox().request.text, held);
            std::string oneLine = held;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            EXPECT_EQ(message, oneLine);
        }
    }
}

TEST_F(GameFilesTest, RunWithARefusedFileEndsNonZeroAndSavesNothing) {
    const std::string garbage = tmp_.File("garbage.kvd");
    ASSERT_TRUE(kvtest::WriteFile(garbage, std::string(4096, '\x5a')));
    const std::string saved = tmp_.File("User/Data/never.kvd");
    app_ = MakeApp();
    ASSERT_EQ(app_->InitInstance(), 1);
    app_->openPath = garbage;
    app_->savePath = saved;
    bool lastFrameSeen = false;
    EXPECT_EQ(app_->Run(5, [&] { lastFrameSeen = true; }), kExitGameFileFailed);
    EXPECT_EQ(app_->gameFileFailed, 1);
    EXPECT_NE(app_->gameFileMessage.find("garbage.kvd"), std::string::npos) << app_->gameFileMessage;
    EXPECT_FALSE(lastFrameSeen);
    EXPECT_EQ(app_->framesRun, 0);
    EXPECT_EQ(GameInfo.gameRunning, 0);
    EXPECT_FALSE(TraceHas(Trace(), "StartGameSession"));
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(GameFilesTest, NothingIsSavedWithoutARunningGame) {
    StartApp();
    const std::string path = tmp_.File("User/Data/title.kvd");
    std::string message;
    EXPECT_EQ(SaveGameFile(path, message), 0);
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GameFilesTest, NoNewGameInAnEmptyList) {
    StartApp();
    std::string path = "unchanged";
    EXPECT_EQ(FindFirstNewGame(path), 0);
    EXPECT_EQ(path, "unchanged");
}

TEST(CommandLinePathTest, RelativePathsGoUnderTheCurrentFolder) {
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(std::filesystem::path(CommandLinePath("out.kvd")), std::filesystem::path(current) / "out.kvd");
    EXPECT_EQ(CommandLinePath("/abs/out.kvd"), "/abs/out.kvd");
    EXPECT_EQ(CommandLinePath(""), "");
}

} // namespace

TEST_F(GameFilesTest, ASaveIntoAMissingFolderSaysSoAndTheGameRunsOn) {
    StartApp();
    const std::string newGame = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
    WriteNewGame(newGame);
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame, message), 1) << message;
    const std::string path = tmp_.File("User/Nowhere/game.kvd");
    EXPECT_EQ(SaveGameFile(path, message), 0);
    EXPECT_NE(message.find("does not exist"), std::string::npos) << message;
    EXPECT_NE(message.find("Nowhere"), std::string::npos) << message;
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("User/Nowhere")));
}

TEST_F(GameFilesTest, ANewGameOpensWithTheMainBarAndASavedGameAsItWasLeft) {
    StartApp();
    const std::string newGame = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
    WriteNewGame(newGame);
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame, message), 1) << message;
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
    (void)CloseWindow(SingletonTable.windowLayer, WindowMainBar);
    SetGameSpeedSetting(50);
    const std::string path = tmp_.File("User/Data/left.kvd");
    ASSERT_EQ(SaveGameFile(path, message), 1) << message;
    (void)OpenWindow(SingletonTable.windowLayer, WindowMainBar, 1);
    SetGameSpeedSetting(10);
    ASSERT_EQ(OpenGameFile(path, message), 1) << message;
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 0);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 50);
    EXPECT_EQ(PlayState.speedFactor, GameSpeedFactor(50));
}

TEST_F(GameFilesTest, ANewGamesMenuWindowsDropUnderTheirButtonsAndASavedGameKeepsTheirPlaces) {
    // A new-game file places every window at (0, 0), over the main bar: the
    // bar's first frame moves the menu windows under their buttons (y 46,
    // 6 pixels left of the button), as a new game from the title does. The
    // desktop is wide enough for the company window beside its button.
    shell::SetHeadlessDesktop(1280, 800, 32);
    StartApp();
    const std::string newGame = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
    WriteNewGame(newGame);
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame, message), 1) << message;
    ASSERT_TRUE(RunUntilState(app_->gameState, kStateGame));
    RunFrame(app_->gameState);
    for (int id : {WindowGameMenu, WindowCompany, WindowTrainList, WindowSystemMenu}) {
        SCOPED_TRACE(id);
        const WindowRecord& w = WindowTable[std::size_t(id)];
        EXPECT_EQ(w.y, 46);
        EXPECT_EQ(w.x, MainBarLayout.targetX[std::size_t(id - WindowGameMenu)] - 6);
        EXPECT_GT(w.x, 0);
    }
    EXPECT_EQ(MainBarLayoutRequest, 0);

    // A saved game's windows stay where the player left them.
    WindowTable[WindowCompany].x = 300;
    WindowTable[WindowCompany].y = 200;
    const std::string path = tmp_.File("User/Data/placed.kvd");
    ASSERT_EQ(SaveGameFile(path, message), 1) << message;
    WindowTable[WindowCompany].x = WindowTable[WindowCompany].y = 0;
    ASSERT_EQ(OpenGameFile(path, message), 1) << message;
    (void)OpenWindow(SingletonTable.windowLayer, WindowMainBar, 1);
    RunFrame(app_->gameState);
    RunFrame(app_->gameState);
    EXPECT_EQ(WindowTable[WindowCompany].x, 300);
    EXPECT_EQ(WindowTable[WindowCompany].y, 200);
}

TEST_F(GameFilesTest, ARunClosedBeforeItsGameOpensNeitherOpensNorSaves) {
    // A close asked for while the world is still built (a signal) comes as
    // soon as the title stands; the game file waits for the same moment.
    StartApp();
    const std::string newGame = tmp_.File("Data/NEWGAME/NEWGAME01.kvd");
    WriteNewGame(newGame);
    app_->openPath = newGame;
    app_->savePath = tmp_.File("User/Data/never.kvd");
    app_->mainFrame->closeWhenLoaded = 1;
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdYes);
    ClearTrace();
    LastFrame last;
    EXPECT_EQ(RunToEnd(5, last), 0);
    // The frame it presented last is still left (at the title), once.
    EXPECT_TRUE(last.seen);
    EXPECT_EQ(last.state, kStateTitle);
    EXPECT_EQ(last.gameRunning, 0);
    EXPECT_EQ(app_->gameFileOpened, 0);
    EXPECT_EQ(app_->gameSaved, 0);
    EXPECT_EQ(app_->gameFileFailed, 0);
    EXPECT_FALSE(TraceHas(Trace(), "StartGameSession"));
    EXPECT_FALSE(std::filesystem::exists(app_->savePath));
}
