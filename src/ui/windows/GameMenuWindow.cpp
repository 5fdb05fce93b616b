#include "ui/windows/GameMenuWindow.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "platform/shell/Window.h"
#include "sound/GameSound.h"
#include "ui/BackBufferCopy.h"
#include "ui/GameFileCommands.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/NewGameList.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/windows/TitleWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <algorithm>

#include <array>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_game_menu_window {
namespace {

// The capture windows' heights follow their widths: (width - 22) * 3 / 4
// plus the rest of the window.
constexpr int kCaptureFrameWidth = 22;
constexpr std::array<int, 3> kCaptureExtraHeight = {119, 199, 139};

// The frame controls that raise the menu, and those that move the menu and
// the list.
constexpr int kRaisesOwner[] = {GameMenuBody};
constexpr int kMoveFrames[] = {GameMenuBody, FileListBody};
constexpr int kScrollThumbs[] = {FileListThumb};
// With no game running both windows take their shown shortcuts, the help
// buttons' among them.
constexpr int kTitleShownKeys[] = {GameMenuHelp, FileListHelp};
constexpr int kTitleWindows[] = {WindowGameMenu, WindowFileList};
// The rows that open the capture windows and the file list.
constexpr DialogLauncher kLaunchers[] = {
    {WindowStillCapture, GameMenuStill},
    {WindowMovieCapture, GameMenuMovie},
    {WindowPrint, GameMenuPrint},
    {WindowFileList, GameMenuNewGame},
};

std::int32_t& Selection() { return TheGameMenuWindow().selection; }

// A capture window (96 to 98): closed when open; else placed at its row,
// given the height its width asks for and opened, with a fresh copy of the
// back buffer while captures show the main bar.
void ToggleCaptureWindow(CWindowLayer* layer, int row) {
    const int w = WindowStillCapture + (row - GameMenuStill);
    if (IsWindowOpen(w)) {
        (void)CloseWindow(layer, w);
        return;
    }
    WindowRecord& window = WindowTable[std::size_t(w)];
    if (window.x == 0) PlaceWindowAtRow(w, row);
    window.height = (window.width - kCaptureFrameWidth) * 3 / 4 + kCaptureExtraHeight[std::size_t(row - GameMenuStill)];
    (void)OpenWindow(layer, w, 1);
    // A failed refresh leaves no copy, and the window's preview box then
    // stays empty: nothing to report here.
    if (OptionValue(OptionId::CaptureMainBar) == 1)
        if (CBackBufferCopy* copy = SingletonTable.backBufferCopy) (void)copy->Refresh();
}

// Whether the game in progress may be left for another: the player is
// asked whether to save it first (saved with the game's latest state).
bool MayLeaveGame(int (GameFileCommands::*offerSave)()) {
    GameFileCommands* files = CurrentGameFiles();
    if (!files || !IsGameInProgress()) return true;
    PrepareGameForSave();
    return (files->*offerSave)() != 0;
}

// Posts the main window's close request: the main frame asks the player.
void PostCloseRequest() {
    const ProgramHost* program = GetProgramHost();
    if (shell::Window* window = program ? program->MainWindow() : nullptr)
        window->PostSystemCommand(shell::SystemCommand::Close);
}

void MenuCommand(CWindowLayer* layer, int id) {
    if (id >= GameMenuFirstRow && id <= GameMenuLastRow) Selection() = id - (GameMenuFirstRow - 1);
    // Whether the menu closes for a session transition afterwards.
    bool transitionCloses = true;
    switch (id) {
    case GameMenuClose:
        CloseWindowIfOpen(layer, WindowGameMenu);
        transitionCloses = false;
        break;
    case GameMenuNewGame:
        // The list only opens once the game in progress may be left; the
        // row closes an open list without asking.
        if (IsWindowOpen(WindowFileList) || MayLeaveGame(&GameFileCommands::OfferSaveBeforeNewGame))
            ToggleWindowAtRow(layer, WindowFileList, GameMenuNewGame);
        else
            Selection() = 0;
        break;
    case GameMenuOpen: {
        GameFileCommands* files = CurrentGameFiles();
        // The dialog checks the chosen file; the title window's flow loads
        // it from the saved game to load and starts the session.
        int opened = 0;
        if (files && MayLeaveGame(&GameFileCommands::OfferSaveBeforeOpen)) {
            std::string path = SavedGameToLoad();
            opened = files->ChooseGameToOpen(&path);
            SetSavedGameToLoad(std::move(path));
        }
        if (opened != 0) BeginSessionTransition();
        transitionCloses = opened != 0;
        Selection() = 0;
        break;
    }
    case GameMenuLeaveGame: {
        PrepareGameForSave();
        GameFileCommands* files = CurrentGameFiles();
        if (files && files->CloseGame() != 0)
            CloseAllWindows(layer);
        else
            Selection() = 0;
        break;
    }
    case GameMenuSave: {
        PrepareGameForSave();
        CloseWindowIfOpen(layer, WindowGameMenu);
        GameFileCommands* files = CurrentGameFiles();
        transitionCloses = files && files->SaveGame() != 0;
        (void)OpenWindow(layer, WindowGameMenu, 1);
        Selection() = 0;
        break;
    }
    case GameMenuStill:
    case GameMenuMovie:
    case GameMenuPrint: ToggleCaptureWindow(layer, id); break;
    case GameMenuQuit:
        PrepareGameForSave();
        PostCloseRequest();
        Selection() = 0;
        break;
    default: break;
    }
    if (transitionCloses && SessionTransitionRequest == 1) CloseWindowIfOpen(layer, WindowGameMenu);
}

void FileListCommand(CWindowLayer* layer, int id) {
    if (id >= FileListFirstCard && id <= FileListLastCard) {
        const int scroll = UiControlTable[FileListThumb].scrollPos;
        ChooseNewGameEntry(scroll / kFileListRowHeight + (id - FileListFirstCard));
        return;
    }
    switch (id) {
    case FileListClose: CloseWindowIfOpen(layer, WindowFileList); break;
    case FileListStart:
        if (SelectNewGameEntry(ChosenNewGameEntry()) == 0) break;
        CloseWindowIfOpen(layer, WindowFileList);
        CloseWindowIfOpen(layer, WindowGameMenu);
        SessionTransitionRequest = 1;
        SessionTransitionNewGame = 1;
        if (CGameSound* sound = SingletonTable.gameSound) sound->StopAllPlayers();
        break;
    default: (void)ScrollListCommand(ListId::FileList, id); break;
    }
}

} // namespace
} // namespace kv_game_menu_window

void CGameMenuWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    using namespace kv_game_menu_window;
    if (stage != CommandStage::BeforeFrontDialog || command <= 0) return;
    if (FrontDialog == WindowGameMenu)
        MenuCommand(layer, command);
    else if (FrontDialog == WindowFileList)
        FileListCommand(layer, command);
}

int CGameMenuWindow::Paint(int id, int x, int y, int alpha, float) {
    if (id == WindowGameMenu)
        PaintMenu(alpha);
    else
        PaintFileList(x, y, alpha);
    return 1;
}

void CGameMenuWindow::OnWheel(CWindowLayer*, int id, int& command) {
    if (id == WindowFileList && command >= FileListBody && command <= FileListStart)
        ScrollListByWheel(ListId::FileList, command);
}

void CGameMenuWindow::OnOpen(CWindowLayer*, int id) {
    if (id == WindowFileList) UpdateFileListRowCount();
}

namespace kv_game_menu_window {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {GameMenuHelp, FileListHelp};
} // namespace kv_game_menu_window

WindowHitRules CGameMenuWindow::HitRules() const {
    using namespace kv_game_menu_window;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = kMoveFrames,
        .thumbs = {},
        .titleShownKeys = kTitleShownKeys,
        .titleWindows = kTitleWindows,
        .launchers = kLaunchers,
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

void ClearGameMenuSelection() { TheGameMenuWindow().selection = 0; }

int FileListScrollHeight() { return TheGameMenuWindow().fileListScrollHeight; }

void UpdateFileListRowCount() {
    // An empty or missing folder is a list of no files: the four empty cards.
    RescanNewGameList();
    CGameMenuWindow& menu = TheGameMenuWindow();
    menu.fileListRows = std::max(GetNewGameList().GetEntryCount(), kFileListMinRows);
    menu.fileListScrollHeight = menu.fileListRows * kFileListRowHeight;
}

CGameMenuWindow& TheGameMenuWindow() { return ServedFamily<CGameMenuWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kGameMenuWindowLine = {.make = &MakeFamily<CGameMenuWindow>,
    .ids = {WindowGameMenu, WindowFileList},
    .controls = {kGameMenuControls, kFileListControls},
    .listBars = kGameMenuListBars};
