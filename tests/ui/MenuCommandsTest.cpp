// The game menu, the system menu, the language window and the file list
// through the dispatcher.
#include "TestSupport.h"
#include "../save/NewGameInfoFile.h"
#include "core/GamePaths.h"
#include "core/InstalledGame.h"
#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/ExternalPages.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/MenuCommands.h"
#include "support/WindowCommandsFixture.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/FileList.h"
#include "ui/contents/UiTextures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class MenuCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    MenuCommandsTest() : WindowCommandsFixture("menus") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        SetExternalOpenRecordOnly(true);
        ClearExternalOpenRequest();
        GameMenuSelection = SystemMenuSelection = 0;
        SessionTransitionRequest = SessionTransitionNewGame = 0;
    }
    void TearDown() override {
        ReleaseAllUiTextures(); // the new-game list a test scanned
        SetExternalOpenRecordOnly(false);
        ClearExternalOpenRequest();
        CurrentLanguage = 0;
        SessionTransitionRequest = SessionTransitionNewGame = 0;
        WindowCommandsFixture::TearDown();
    }
};

TEST_F(MenuCommandsTest, TheFileListOpensAtItsMenuRowOnlyWhileNeverPlaced) {
    Open(WindowGameMenu);
    Place(kGameMenuNewGame, 100, 60, 300, 80);
    WindowTable[WindowFileList].x = 0;
    Command(kGameMenuNewGame);
    EXPECT_EQ(GameMenuSelection, kGameMenuNewGame - 727);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(WindowTable[WindowFileList].x, 111);
    EXPECT_EQ(WindowTable[WindowFileList].y, 79);
    (void)OpenWindow(nullptr, WindowFileList, 0);
    SetWindowPosition(WindowFileList, 40, 50);
    BringWindowToFront(WindowGameMenu);
    Command(kGameMenuNewGame);
    EXPECT_EQ(WindowTable[WindowFileList].x, 40);
    EXPECT_EQ(WindowTable[WindowFileList].y, 50);
}

TEST_F(MenuCommandsTest, AnOpenThatCannotBeDoneLeavesTheMenuWithoutHighlight) {
    Open(WindowGameMenu);
    Command(kGameMenuOpen);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    EXPECT_EQ(GameMenuSelection, 0);
    EXPECT_EQ(SessionTransitionRequest, 0);
}

TEST_F(MenuCommandsTest, TheMenuClosesForASessionTransitionAfterARow) {
    Open(WindowGameMenu);
    SessionTransitionRequest = 1;
    Command(729);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
    Open(WindowGameMenu);
    SessionTransitionRequest = 0;
    Command(kGameMenuClose);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
}

TEST_F(MenuCommandsTest, TheCaptureWindowsTakeTheirHeightsFromTheirWidths) {
    struct Case {
        int row, window, width, height;
    };
    const Case cases[] = {{735, 96, 342, 359}, {736, 97, 342, 439}, {737, 98, 343, 379}};
    for (const Case& c : cases) {
        Open(WindowGameMenu);
        WindowTable[std::size_t(c.window)].width = c.width;
        Command(c.row);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].open, 1) << c.row;
        EXPECT_EQ(WindowTable[std::size_t(c.window)].height, c.height) << c.row;
        (void)OpenWindow(nullptr, c.window, 0);
    }
}

TEST_F(MenuCommandsTest, TheSystemMenuRecordsItsPagesAndRows) {
    struct Case {
        int row;
        std::string request;
    };
    const Case cases[] = {
        {kSystemMenuHomePage, std::string(kMakerHomePage)}, {kSystemMenuUserPage, std::string(kMakerUserPage)}};
    for (const Case& c : cases) {
        Open(WindowSystemMenu);
        ClearExternalOpenRequest();
        Command(c.row);
        EXPECT_EQ(LastExternalOpenRequest(), c.request);
        EXPECT_EQ(SystemMenuSelection, c.row - kSystemMenuLanguage);
    }
    // Not installed here: nothing is asked for.
    ClearExternalOpenRequest();
    Command(kSystemMenuManual);
    EXPECT_EQ(LastExternalOpenRequest(), "");
    EXPECT_EQ(SystemMenuSelection, 1);

    Command(kSystemMenuAbout);
    EXPECT_EQ(WindowTable[WindowFinalBanner].open, 1);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 0);
}

TEST_F(MenuCommandsTest, TheManualResolvesUnderTheGameFolder) {
    const fs::path manual = fs::path(tmp_.path()) / "Document" / "Manual" / "Manual.html";
    fs::create_directories(manual.parent_path());
    { std::ofstream(manual) << "<html></html>"; }
    Open(WindowSystemMenu);
    Command(kSystemMenuManual);
    EXPECT_EQ(fs::path(LastExternalOpenRequest()).lexically_normal(), manual.lexically_normal());
}

// The install tree beside the test program holds the manual kvdata wrote.
TEST_F(MenuCommandsTest, TheInstalledManualIsFound) {
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "game";
    if (!fs::exists(game / "Document")) GTEST_SKIP() << "no install tree at " << game;
    SetGameCurrentFolder(game.string() + "/");
    Open(WindowSystemMenu);
    Command(kSystemMenuManual);
    EXPECT_EQ(fs::path(LastExternalOpenRequest()), game / "Document" / "Manual" / "Manual.html");
}

TEST_F(MenuCommandsTest, TheLanguageRowsSetTheLanguageButTheTenthDoesNothing) {
    Open(WindowLanguage);
    Command(kLanguageFirstRow + 3);
    EXPECT_EQ(CurrentLanguage, 3);
    EXPECT_EQ(Option(OptionId::Language).level, 3);
    EXPECT_EQ(Option(OptionId::Language).defaultLevel, 3);
    Command(kLanguageLastRow);
    EXPECT_EQ(CurrentLanguage, 3);
    EXPECT_EQ(Option(OptionId::Language).level, 3);
    Command(kLanguageClose);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 0);
}

TEST_F(MenuCommandsTest, TheFileListsCardsCountFromItsScroll) {
    Open(WindowFileList);
    UiControlTable[kFileListScrollControl].scrollPos = 300; // the third entry's card at the top
    Command(kFileListFirstCard + 1);
    EXPECT_EQ(ChosenNewGameEntry, 3);
    // No such entry: nothing starts.
    ChosenNewGameEntry = 99;
    Command(kFileListStart);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(SessionTransitionRequest, 0);
    Command(kFileListClose);
    EXPECT_EQ(WindowTable[WindowFileList].open, 0);
}

// The menus close only where a row ends them: a new-game list or a chosen
// language leaves its menu open beneath, and one menu opening leaves the
// other open.
TEST_F(MenuCommandsTest, TheGameMenuStaysBeneathTheNewGameListUntilAGameStarts) {
    fs::create_directories(tmp_.File("Data/NEWGAME"));
    ASSERT_TRUE(
        kvtest::WriteFile(tmp_.File("Data/NEWGAME/g1.kvd"), kvtest::MakeInfoFile({1, 1, "Game 1", "City", ""})));
    const kvtest::InstalledGame installed(tmp_.path());
    Open(WindowGameMenu);
    Command(kGameMenuNewGame);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    // The list rescans as it opens; its first card starts that game.
    ChosenNewGameEntry = 0;
    Command(kFileListStart);
    EXPECT_EQ(WindowTable[WindowFileList].open, 0);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
    EXPECT_EQ(SessionTransitionRequest, 1);
    EXPECT_EQ(SessionTransitionNewGame, 1);
}

TEST_F(MenuCommandsTest, AChosenLanguageLeavesTheLanguageWindowAndTheSystemMenuOpen) {
    Open(WindowSystemMenu);
    Command(kSystemMenuLanguage);
    ASSERT_EQ(WindowTable[WindowLanguage].open, 1);
    Command(kLanguageFirstRow + 4);
    EXPECT_EQ(CurrentLanguage, 4);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 1);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 1);
    // The game menu opens beside them.
    Command(kControlGameMenuButton);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 1);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 1);
}

} // namespace
