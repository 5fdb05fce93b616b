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
#include "ui/windows/GameMenuWindow.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/MainBarWindow.h"
#include "ui/windows/SystemMenuWindow.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/TitleWindow.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The commands under test work on global tables and globals, so the fixture zeroes what its tests
// compare before each test and clears it again afterwards. A new test that touches another global
// has to add it to both places.
class MenuCommandsTest : public kvtest::WindowCommandsFixture {
protected:
    MenuCommandsTest() : WindowCommandsFixture("menus") {}
    void SetUp() override {
        WindowCommandsFixture::SetUp();
        // With recording on, a page or manual row leaves its target in LastExternalOpenRequest,
        // where the tests read it. TearDown switches recording off again, since the setting
        // outlives the fixture.
        SetExternalOpenRecordOnly(true);
        ClearExternalOpenRequest();
        // Both highlights start at 0, so a non-zero selection seen in a test was set by a command
        // of that test.
        kvtest::Family<CGameMenuWindow>().selection = kvtest::Family<CSystemMenuWindow>().selection = 0;
        SessionTransitionRequest = SessionTransitionNewGame = 0;
    }
    void TearDown() override {
        ReleaseAllUiTextures(); // the new-game list a test scanned
        SetExternalOpenRecordOnly(false);
        ClearExternalOpenRequest();
        CurrentLanguage = 0;
        SessionTransitionRequest = SessionTransitionNewGame = 0;
        // The base teardown comes last, mirroring SetUp, so the textures are released while the
        // base fixture is still up.
        WindowCommandsFixture::TearDown();
    }
};

TEST_F(MenuCommandsTest, TheFileListOpensAtItsMenuRowOnlyWhileNeverPlaced) {
    Open(WindowGameMenu);
    Place(GameMenuNewGame, 100, 60, 300, 80);
    // An x of 0 is what marks the list as never placed, so the command is free to position it
    // beside its row.
    WindowTable[WindowFileList].x = 0;
    Command(GameMenuNewGame);
    // A game menu highlight is kept as the row's control id less 727, not as the id itself.
    EXPECT_EQ(kvtest::Family<CGameMenuWindow>().selection, GameMenuNewGame - 727);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    // The row was placed at 100, 60; the list lands 11 to the right of the row's 100, and its y of
    // 79 falls between the row's 60 and 80.
    EXPECT_EQ(WindowTable[WindowFileList].x, 111);
    EXPECT_EQ(WindowTable[WindowFileList].y, 79);
    (void)CloseWindow(nullptr, WindowFileList);
    // The list now has a non-zero x, so the second opening has to leave it at 40, 50 although the
    // menu row has not moved.
    SetWindowPosition(WindowFileList, 40, 50);
    BringWindowToFront(WindowGameMenu);
    Command(GameMenuNewGame);
    EXPECT_EQ(WindowTable[WindowFileList].x, 40);
    EXPECT_EQ(WindowTable[WindowFileList].y, 50);
}

TEST_F(MenuCommandsTest, AnOpenThatCannotBeDoneLeavesTheMenuWithoutHighlight) {
    Open(WindowGameMenu);
    Command(GameMenuOpen);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    EXPECT_EQ(kvtest::Family<CGameMenuWindow>().selection, 0);
    // A request left standing here would matter later, because the menu closes after a row when a
    // session transition is pending.
    EXPECT_EQ(SessionTransitionRequest, 0);
}

TEST_F(MenuCommandsTest, TheMenuClosesForASessionTransitionAfterARow) {
    Open(WindowGameMenu);
    // The request is set by hand before the row's command, so the closing is tested without a real
    // load or new game. Row 729 does not have to start the transition itself.
    SessionTransitionRequest = 1;
    Command(729);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
    Open(WindowGameMenu);
    // With the request back at 0, the second closing can come only from the close row.
    SessionTransitionRequest = 0;
    Command(GameMenuClose);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
}

TEST_F(MenuCommandsTest, TheCaptureWindowsTakeTheirHeightsFromTheirWidths) {
    struct Case {
        int row, window, width, height;
    };
    // The rule differs by window: a width of 342 gives a height of 359 for window 96 but 439 for
    // window 97. Window 98 turns 343 into 379.
    const Case cases[] = {{735, 96, 342, 359}, {736, 97, 342, 439}, {737, 98, 343, 379}};
    for (const Case& c : cases) {
        Open(WindowGameMenu);
        // The width has to be in the table before the command, because the height is worked out
        // from it when the row opens the window.
        WindowTable[std::size_t(c.window)].width = c.width;
        Command(c.row);
        EXPECT_EQ(WindowTable[std::size_t(c.window)].open, 1) << c.row;
        EXPECT_EQ(WindowTable[std::size_t(c.window)].height, c.height) << c.row;
        (void)CloseWindow(nullptr, c.window);
    }
}

TEST_F(MenuCommandsTest, TheSystemMenuRecordsItsPagesAndRows) {
    struct Case {
        int row;
        std::string request;
    };
    const Case cases[] = {
        {SystemMenuHomePage, std::string(kMakerHomePage)}, {SystemMenuUserPage, std::string(kMakerUserPage)}};
    for (const Case& c : cases) {
        Open(WindowSystemMenu);
        // Cleared in each round, so a row that asks for nothing cannot pass on the request of the
        // row before it.
        ClearExternalOpenRequest();
        Command(c.row);
        EXPECT_EQ(LastExternalOpenRequest(), c.request);
        // The highlight counts from the language row, which is therefore 0.
        EXPECT_EQ(kvtest::Family<CSystemMenuWindow>().selection, c.row - SystemMenuLanguage);
    }
    // Not installed here: nothing is asked for.
    ClearExternalOpenRequest();
    Command(SystemMenuManual);
    EXPECT_EQ(LastExternalOpenRequest(), "");
    // The highlight moves to the manual row even though no request was made, so the two do not
    // depend on each other.
    EXPECT_EQ(kvtest::Family<CSystemMenuWindow>().selection, 1);

    Command(SystemMenuAbout);
    EXPECT_EQ(WindowTable[WindowFinalBanner].open, 1);
    // The about row ends the system menu, while the language row leaves it open beneath.
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 0);
}

TEST_F(MenuCommandsTest, TheManualResolvesUnderTheGameFolder) {
    // The manual is created under the fixture's temporary folder, so the test passes only while
    // that folder is the current game folder.
    const fs::path manual = fs::path(tmp_.path()) / "Document" / "Manual" / "Manual.html";
    fs::create_directories(manual.parent_path());
    { std::ofstream(manual) << "<html></html>"; }
    Open(WindowSystemMenu);
    Command(SystemMenuManual);
    // Both sides are normalised, so the way the request joins folder and file name does not
    // matter.
    EXPECT_EQ(fs::path(LastExternalOpenRequest()).lexically_normal(), manual.lexically_normal());
}

// The install tree beside the test program holds the manual kvdata wrote.
TEST_F(MenuCommandsTest, TheInstalledManualIsFound) {
    // The tree is looked for beside the running program, so the result does not depend on the
    // working directory. The /proc link exists on Linux.
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "game";
    // A build without the install tree skips the test instead of failing it.
    if (!fs::exists(game / "Document")) GTEST_SKIP() << "no install tree at " << game;
    SetGameCurrentFolder(game.string() + "/");
    Open(WindowSystemMenu);
    Command(SystemMenuManual);
    // Here the paths are compared element by element without normalising, so a dot segment in the
    // request would fail the test.
    EXPECT_EQ(fs::path(LastExternalOpenRequest()), game / "Document" / "Manual" / "Manual.html");
}

TEST_F(MenuCommandsTest, TheLanguageRowsSetTheLanguageButTheTenthDoesNothing) {
    Open(WindowLanguage);
    // A row's distance from the first row is the language number: first row + 3 gives 3. The
    // option's level and its default level both follow, so a change to one has to keep the other
    // in step.
    Command(LanguageFirstRow + 3);
    EXPECT_EQ(CurrentLanguage, 3);
    EXPECT_EQ(Option(OptionId::Language).level, 3);
    EXPECT_EQ(Option(OptionId::Language).defaultLevel, 3);
    // The last row is sent while language 3 is set, so a row that wrongly stored its own number
    // would show up as a changed value.
    Command(LanguageLastRow);
    EXPECT_EQ(CurrentLanguage, 3);
    EXPECT_EQ(Option(OptionId::Language).level, 3);
    Command(LanguageClose);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 0);
}

TEST_F(MenuCommandsTest, TheFileListsCardsCountFromItsScroll) {
    Open(WindowFileList);
    UiControlTable[FileListThumb].scrollPos = 300; // the third entry's card at the top
    // Entries count from 0. The third entry, index 2, is at the top, so the second card is index
    // 3.
    Command(FileListFirstCard + 1);
    EXPECT_EQ(kvtest::Family<CTitleWindow>().chosenNewGameEntry, 3);
    // No such entry: nothing starts.
    kvtest::Family<CTitleWindow>().chosenNewGameEntry = 99;
    // Index 99 is past the list, so the start row must neither close the list nor request a
    // transition.
    Command(FileListStart);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(SessionTransitionRequest, 0);
    Command(FileListClose);
    EXPECT_EQ(WindowTable[WindowFileList].open, 0);
}

// The menus close only where a row ends them: a new-game list or a chosen
// language leaves its menu open beneath, and one menu opening leaves the
// other open.
TEST_F(MenuCommandsTest, TheGameMenuStaysBeneathTheNewGameListUntilAGameStarts) {
    fs::create_directories(tmp_.File("Data/NEWGAME"));
    ASSERT_TRUE(
        kvtest::WriteFile(tmp_.File("Data/NEWGAME/g1.kvd"), kvtest::MakeInfoFile({1, 1, "Game 1", "City", ""})));
    // A named local lives until the test ends, so it still stands when the list opens and when the
    // game starts.
    const kvtest::InstalledGame installed(tmp_.path());
    Open(WindowGameMenu);
    Command(GameMenuNewGame);
    EXPECT_EQ(WindowTable[WindowFileList].open, 1);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    // The list rescans as it opens; its first card starts that game.
    kvtest::Family<CTitleWindow>().chosenNewGameEntry = 0;
    Command(FileListStart);
    EXPECT_EQ(WindowTable[WindowFileList].open, 0);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 0);
    // SetUp left both values at 0, so the ones seen here come from the start row.
    EXPECT_EQ(SessionTransitionRequest, 1);
    EXPECT_EQ(SessionTransitionNewGame, 1);
}

TEST_F(MenuCommandsTest, AChosenLanguageLeavesTheLanguageWindowAndTheSystemMenuOpen) {
    Open(WindowSystemMenu);
    Command(SystemMenuLanguage);
    ASSERT_EQ(WindowTable[WindowLanguage].open, 1);
    Command(LanguageFirstRow + 4);
    EXPECT_EQ(CurrentLanguage, 4);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 1);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 1);
    // The game menu opens beside them.
    Command(MainBarGameMenuButton);
    EXPECT_EQ(WindowTable[WindowGameMenu].open, 1);
    EXPECT_EQ(WindowTable[WindowLanguage].open, 1);
    EXPECT_EQ(WindowTable[WindowSystemMenu].open, 1);
}

} // namespace
