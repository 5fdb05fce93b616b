// The player's commands: the close, open and save commands with their boxes
// and dialogs, and the remembered folder and file name.
#include "SaveLoadTestSupport.h"

#include "app/GameState.h"
#include "core/SettingsFile.h"
#include "support/ThreadedSuites.h"

// Drives the player's save, open, close and quit commands without a screen. A test first queues
// the answers that the message box and file dialog will give, then calls a CSaveLoad command, then
// checks its return value, the recorded boxes and dialogs, and the files on disk. Answers must be
// queued before the command, since it shows its box or dialog while it runs. Throughout, 1 means
// the command went through and 0 means it was cancelled or failed, leaving the game where it is.
KV_THREADED_SUITE(CloseCommandTest);
KV_THREADED_SUITE(SaveCommandTest);
KV_THREADED_SUITE(LeaveGameTest);

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// Adds a window and an initialised CSaveLoad to SaveWorld. The base SetUp runs first because
// saveLoad_ comes from it, and TearDown undoes the steps in reverse. A fatal assertion in SetUp
// keeps the test body from running, so tests can rely on Init having succeeded.
class SaveCommandTest : public SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        window_ = MakeWindow();
        ASSERT_TRUE(window_);
        ASSERT_EQ(saveLoad_->Init(window_.get()), 1);
    }
    void TearDown() override {
        window_.reset();
        // Clears the shell's state between tests: cases such as CloseNo queue a dialog answer that
        // the command has no reason to use.
        shell::ResetHeadlessShell();
        SaveWorld::TearDown();
    }
    std::unique_ptr<shell::Window> window_;
};

struct CloseCase {
    const char* name;
    bool quit;          // OfferSaveOnQuit instead of OnCloseGame
    int answer;         // the box's answer
    bool dialogChooses; // the save dialog returns a path
    int result;
    bool fileWritten;
};

class CloseCommandTest : public SaveCommandTest, public ::testing::WithParamInterface<CloseCase> {};

// Runs one scripted answer through the close or the quit question. Both share the box type and the
// three button words, but take their caption and text from different table rows: CloseYesSaves
// expects caption 3 and text 9, QuitYesSaves caption 4 and text 10.
TEST_P(CloseCommandTest, AnswersDecideWhetherTheGameCloses) {
    const CloseCase& c = GetParam();
    const std::string path = tmp_.File("closing.kvd");
    shell::PushMessageBoxAnswer(c.answer);
    if (c.dialogChooses)
        shell::PushFileDialogAnswer(path);
    else
        shell::PushFileDialogCancel();
    // Counted before the call so that the check is on the difference: exactly one box, whatever
    // was shown earlier.
    const int boxes = shell::MessageBoxCount();
    const int result = c.quit ? saveLoad_->OfferSaveOnQuit() : saveLoad_->OnCloseGame();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(holder_.lastResult, c.result);
    EXPECT_EQ(fs::exists(path), c.fileWritten);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxYesNoCancel));
    EXPECT_EQ(box.request.caption, TableText(c.quit ? 4 : 3));
    EXPECT_EQ(box.request.text, ExpectedMessage(c.quit ? 10 : 9, {TableText(5), TableText(6), TableText(7)}));
}

// Yes counts as consent only if the save succeeds: with the dialog cancelled the result is 0 and
// the game stays open. The No and Cancel rows still queue a usable path, so a save made by mistake
// would leave a file and fail the row. Names become part of the test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, CloseCommandTest,
    ::testing::Values(CloseCase{"CloseYesSaves", false, shell::kMessageBoxIdYes, true, 1, true},
        CloseCase{"CloseYesDialogCancelled", false, shell::kMessageBoxIdYes, false, 0, false},
        CloseCase{"CloseNo", false, shell::kMessageBoxIdNo, true, 1, false},
        CloseCase{"CloseCancel", false, shell::kMessageBoxIdCancel, true, 0, false},
        CloseCase{"QuitYesSaves", true, shell::kMessageBoxIdYes, true, 1, true},
        CloseCase{"QuitYesDialogCancelled", true, shell::kMessageBoxIdYes, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    bool newGame;       // OfferSaveBeforeNewGame instead of OfferSaveBeforeOpen
    bool inGame;        // a game is open and running
    int answer;         // the box's answer
    bool dialogChooses; // the save dialog returns a path
    int result;
    bool fileWritten;
};

class LeaveGameTest : public SaveCommandTest, public ::testing::WithParamInterface<LeaveCase> {
protected:
    void TearDown() override {
        // The table points at state_, a member of this fixture, so the pointer is dropped before
        // the fixture is destroyed; otherwise later tests would hold a dangling one.
        SingletonTable.gameState = nullptr;
        SaveCommandTest::TearDown();
    }
    CGameState state_;
};

// A new game or an opened file replaces the game in progress: the close
// question comes first, named after the command; without a game nothing
// is asked.
TEST_P(LeaveGameTest, TheGameInProgressIsOfferedASaveBeforeItIsReplaced) {
    const LeaveCase& c = GetParam();
    // The state object and the running flag are set together, so both agree on whether there is a
    // game to lose.
    state_.state = c.inGame ? kStateGame : kStateTitle;
    SingletonTable.gameState = &state_;
    GameInfo.gameRunning = c.inGame ? 1 : 0;
    const std::string path = tmp_.File("leaving.kvd");
    shell::PushMessageBoxAnswer(c.answer);
    if (c.dialogChooses)
        shell::PushFileDialogAnswer(path);
    else
        shell::PushFileDialogCancel();
    const int boxes = shell::MessageBoxCount();
    const int result = c.newGame ? saveLoad_->OfferSaveBeforeNewGame() : saveLoad_->OfferSaveBeforeOpen();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(holder_.lastResult, c.result);
    EXPECT_EQ(fs::exists(path), c.fileWritten);
    // Fatal, because the checks below read the last box and would mean nothing if none had been
    // shown.
    ASSERT_EQ(shell::MessageBoxCount(), boxes + (c.inGame ? 1 : 0));
    if (!c.inGame) return;
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxYesNoCancel));
    EXPECT_EQ(box.request.caption, TableText(c.newGame ? 2 : 1));
    EXPECT_EQ(box.request.text, ExpectedMessage(9, {TableText(5), TableText(6), TableText(7)}));
}

// The title rows queue Cancel on purpose: had a question been asked, the result would be 0, so the
// expected 1 shows that none was. NewGameUnshownStays covers a box that fails to appear; it counts
// like Cancel, so the game is not replaced without the player's consent.
INSTANTIATE_TEST_SUITE_P(Answers, LeaveGameTest,
    ::testing::Values(LeaveCase{"NewGameYesSaves", true, true, shell::kMessageBoxIdYes, true, 1, true},
        LeaveCase{"NewGameYesDialogCancelled", true, true, shell::kMessageBoxIdYes, false, 0, false},
        LeaveCase{"NewGameNo", true, true, shell::kMessageBoxIdNo, true, 1, false},
        LeaveCase{"NewGameCancel", true, true, shell::kMessageBoxIdCancel, true, 0, false},
        LeaveCase{"NewGameUnshownStays", true, true, shell::kMessageBoxFails, true, 0, false},
        LeaveCase{"NewGameAtTheTitleAsksNothing", true, false, shell::kMessageBoxIdCancel, true, 1, false},
        LeaveCase{"OpenYesSaves", false, true, shell::kMessageBoxIdYes, true, 1, true},
        LeaveCase{"OpenNo", false, true, shell::kMessageBoxIdNo, true, 1, false},
        LeaveCase{"OpenCancel", false, true, shell::kMessageBoxIdCancel, true, 0, false},
        LeaveCase{"OpenAtTheTitleAsksNothing", false, false, shell::kMessageBoxIdCancel, true, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveCommandTest, AFailedSaveShowsTheHeldMessageUnderTheErrorCaption) {
    const std::string path = tmp_.File("SaveData.kvd");
    // The second fault makes the move onto the final name fail, which gives message 21 with the
    // path in it.
    SetSaveWriteFaults({false, true});
    shell::PushFileDialogAnswer(path);
    EXPECT_EQ(saveLoad_->OnSave(0, nullptr), 0);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxOk | shell::kMessageBoxIconExclamation));
    // Caption 14 takes the command's word: row 0 for saving here, row 1 for opening in the next
    // test.
    EXPECT_EQ(box.request.caption, ExpectedMessage(14, {TableText(0)}));
    EXPECT_EQ(box.request.text, ExpectedMessage(21, {path}));
}

TEST_F(SaveCommandTest, AFailedOpenShowsItsMessage) {
    const std::string path = tmp_.File("broken.kvd");
    ASSERT_TRUE(WriteFile(path, std::string("not a saved game at all")));
    shell::PushFileDialogAnswer(path);
    // A marker value, to show that a failed open leaves the caller's string untouched.
    std::string opened = "unchanged";
    EXPECT_EQ(saveLoad_->OnOpen(1, &opened), 0);
    EXPECT_EQ(opened, "unchanged");
    EXPECT_EQ(shell::LastMessageBox().request.caption, ExpectedMessage(14, {TableText(1)}));
    EXPECT_EQ(shell::LastMessageBox().request.text, ExpectedMessage(22, {path}));
}

// Saves game 21, changes the running game to 22, then opens the file: only a real load can bring
// back the first snapshot. The save dialog offers the default name as nothing has been chosen yet,
// while the open dialog starts from the folder and name just saved.
TEST_F(SaveCommandTest, SaveAndOpenThroughTheDialog) {
    ShapeGame(21);
    const GameSnapshot saved = SnapshotGame();
    const std::string path = tmp_.File("mine.kvd");
    shell::PushFileDialogAnswer(path);
    std::string written;
    ASSERT_EQ(saveLoad_->OnSave(0, &written), 1) << HeldMessage();
    EXPECT_EQ(written, path);
    const shell::FileDialogRecord dialog = shell::LastFileDialog();
    EXPECT_FALSE(dialog.request.open);
    EXPECT_EQ(dialog.request.fileName, kDefaultSaveFileName);
    EXPECT_EQ(dialog.request.defaultExtension, "kvd");
    EXPECT_EQ(dialog.request.filter, kSaveFileFilter);

    // Saving again to the current file asks nothing.
    const int dialogs = shell::FileDialogCount();
    // With 1 as its first argument OnSave reuses the current file. OnOpen below also gets 1, yet
    // still shows its dialog.
    ASSERT_EQ(saveLoad_->OnSave(1, nullptr), 1);
    EXPECT_EQ(shell::FileDialogCount(), dialogs);

    ShapeGame(22);
    shell::PushFileDialogAnswer(path);
    std::string opened;
    ASSERT_EQ(saveLoad_->OnOpen(1, &opened), 1) << HeldMessage();
    EXPECT_EQ(opened, path);
    EXPECT_TRUE(SnapshotGame() == saved);
    const shell::FileDialogRecord open = shell::LastFileDialog();
    EXPECT_TRUE(open.request.open);
    EXPECT_EQ(open.request.fileName, "mine.kvd");
    // Compared as paths, so a doubled separator makes no difference, though the trailing one still
    // counts.
    EXPECT_EQ(fs::path(open.request.initialFolder), fs::path(tmp_.path() + "/"));
}

TEST_F(SaveCommandTest, ADialogThatCannotBeCreatedSavesNothing) {
    shell::PushFileDialogFailure();
    EXPECT_EQ(saveLoad_->ChooseFile(false, nullptr), 0);
    // A queued failure serves one dialog, so the second call needs its own.
    shell::PushFileDialogFailure();
    EXPECT_EQ(saveLoad_->OnSave(0, nullptr), 0);
    EXPECT_EQ(holder_.lastResult, 0);
}

TEST_F(SaveCommandTest, TheChosenFolderAndNameAreRememberedAcrossRuns) {
    const std::string folder = tmp_.File("saves");
    // The folder must exist, since Init drops a remembered one that does not. The file itself is
    // never created, and its name is still kept.
    fs::create_directories(folder);
    shell::PushFileDialogAnswer(folder + "/Line 1.kvd");
    ASSERT_EQ(saveLoad_->ChooseFile(false, nullptr), 1);
    saveLoad_->SaveSettings();
    EXPECT_EQ(saveLoad_->fileChoice.initialised, 0);
    CSettingsFile settings(tmp_.path());
    EXPECT_EQ(settings.Read(kSettingsSaveLoadDir), folder + "/");
    EXPECT_EQ(settings.Read(kSettingsSaveLoadFile), "Line 1.kvd");

    CSaveLoad next;
    // Set before Init, which reads the remembered values from this folder. The second object
    // stands for the next run of the program.
    next.settingsFolder = tmp_.path();
    ASSERT_EQ(next.Init(window_.get()), 1);
    ASSERT_TRUE(next.fileChoice.folder.has_value());
    EXPECT_EQ(*next.fileChoice.folder, folder + "/");
    EXPECT_EQ(next.fileChoice.fileName.value_or(""), "Line 1.kvd");
}

// Two values Init must not take over: a folder that does not exist, and a file name with a folder
// part in it. Init still returns 1 and leaves both empty.
TEST_F(SaveCommandTest, RememberedValuesThatAreNoLongerValidAreDropped) {
    CSettingsFile settings(tmp_.path());
    settings.Write(kSettingsSaveLoadDir, tmp_.File("gone/").c_str());
    settings.Write(kSettingsSaveLoadFile, "sub/name.kvd");
    CSaveLoad next;
    next.settingsFolder = tmp_.path();
    ASSERT_EQ(next.Init(window_.get()), 1);
    EXPECT_FALSE(next.fileChoice.folder.has_value());
    EXPECT_FALSE(next.fileChoice.fileName.has_value());
}

TEST_F(SaveCommandTest, ConfirmQuitAsksYesOrNo) {
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
    EXPECT_EQ(saveLoad_->ConfirmQuit(), 0);
    // Row 11 is shown as it stands, with no button words put into it, unlike the close and quit
    // questions above.
    EXPECT_EQ(shell::LastMessageBox().request.text, TableText(11));
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdYes);
    EXPECT_EQ(saveLoad_->ConfirmQuit(), 1);
}

// Valid numbers run from 0 to 27; those just outside, -1 and 28, give a null pointer, so callers
// must check before using the text. The lookup works without Init.
TEST(SaveLoadMessages, GetMessageTextCoversTheTable) {
    CSaveLoad saveLoad;
    EXPECT_EQ(saveLoad.GetMessageText(-1), nullptr);
    EXPECT_EQ(saveLoad.GetMessageText(28), nullptr);
    ASSERT_NE(saveLoad.GetMessageText(27), nullptr);
    EXPECT_EQ(os::Utf16ToUtf8(saveLoad.GetMessageText(0)), "保存");
}

} // namespace
} // namespace kvtest
