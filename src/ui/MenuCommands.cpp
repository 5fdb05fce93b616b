#include "ui/MenuCommands.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/ProgramHost.h"
#include "core/SingletonTable.h"
#include "platform/shell/Window.h"
#include "sound/GameSound.h"
#include "text/LanguageText.h"
#include "ui/ApplyOptions.h"
#include "ui/BackBufferCopy.h"
#include "ui/ControlTable.h"
#include "ui/ExternalPages.h"
#include "ui/GameFileCommands.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/FileList.h"
#include "ui/contents/UiTextures.h"

#include <array>

namespace {

// A window opened from a menu row goes this far right of the row's left
// edge and one pixel above its bottom.
constexpr int kRowPlacementX = 11;
constexpr int kRowPlacementY = -1;

// The capture windows' heights follow their widths: (width - 22) * 3 / 4
// plus the rest of the window.
constexpr int kCaptureFrameWidth = 22;
constexpr std::array<int, 3> kCaptureExtraHeight = {119, 199, 139};

// The system menu rows that open a window, and the window.
struct RowWindow {
    int row;
    int window;
};
constexpr std::array<RowWindow, 3> kSystemMenuWindows = {{
    {kSystemMenuLanguage, WindowLanguage},
    {kSystemMenuShortcuts, WindowShortcutEditor},
    {kSystemMenuPlaylist, WindowPlaylist},
}};

void PlaceAtRow(int w, int row) {
    const UiControlRecord& c = UiControlTable[std::size_t(row)];
    SetWindowPosition(w, c.left + kRowPlacementX, c.bottom + kRowPlacementY);
}

// A capture window (96 to 98): closed when open; else placed at its row,
// given the height its width asks for and opened, with a fresh copy of the
// back buffer while captures show the main bar.
void ToggleCaptureWindow(CWindowLayer* layer, int row) {
    const int w = WindowStillCapture + (row - kGameMenuStill);
    if (IsWindowOpen(w)) {
        (void)OpenWindow(layer, w, 0);
        return;
    }
    WindowRecord& window = WindowTable[std::size_t(w)];
    if (window.x == 0) PlaceAtRow(w, row);
    window.height =
        (window.width - kCaptureFrameWidth) * 3 / 4 + kCaptureExtraHeight[std::size_t(row - kGameMenuStill)];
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

void GameMenuCommand(CWindowLayer* layer, int id) {
    if (id >= kGameMenuFirstRow && id <= kGameMenuLastRow) GameMenuSelection = id - (kGameMenuFirstRow - 1);
    // Whether the menu closes for a session transition afterwards.
    bool transitionCloses = true;
    switch (id) {
    case kGameMenuClose:
        CloseWindowIfOpen(layer, WindowGameMenu);
        transitionCloses = false;
        break;
    case kGameMenuNewGame:
        // The list only opens once the game in progress may be left; the
        // row closes an open list without asking.
        if (IsWindowOpen(WindowFileList) || MayLeaveGame(&GameFileCommands::OfferSaveBeforeNewGame))
            ToggleWindowAtRow(layer, WindowFileList, kGameMenuNewGame);
        else
            GameMenuSelection = 0;
        break;
    case kGameMenuOpen: {
        GameFileCommands* files = CurrentGameFiles();
        // The dialog checks the chosen file; the title window's flow loads
        // it from SavedGameToLoad and starts the session.
        const int opened = files && MayLeaveGame(&GameFileCommands::OfferSaveBeforeOpen)
            ? files->ChooseGameToOpen(&SavedGameToLoad)
            : 0;
        if (opened != 0) BeginSessionTransition();
        transitionCloses = opened != 0;
        GameMenuSelection = 0;
        break;
    }
    case kGameMenuClose732: {
        PrepareGameForSave();
        GameFileCommands* files = CurrentGameFiles();
        if (files && files->CloseGame() != 0)
            CloseAllWindows(layer);
        else
            GameMenuSelection = 0;
        break;
    }
    case kGameMenuSave: {
        PrepareGameForSave();
        CloseWindowIfOpen(layer, WindowGameMenu);
        GameFileCommands* files = CurrentGameFiles();
        transitionCloses = files && files->SaveGame() != 0;
        (void)OpenWindow(layer, WindowGameMenu, 1);
        GameMenuSelection = 0;
        break;
    }
    case kGameMenuStill:
    case kGameMenuStill + 1:
    case kGameMenuPrint: ToggleCaptureWindow(layer, id); break;
    case kGameMenuQuit:
        PrepareGameForSave();
        PostCloseRequest();
        GameMenuSelection = 0;
        break;
    default: break;
    }
    if (transitionCloses && SessionTransitionRequest == 1) CloseWindowIfOpen(layer, WindowGameMenu);
}

void SystemMenuCommand(CWindowLayer* layer, int id) {
    if (id >= kSystemMenuLanguage && id <= kSystemMenuAbout) SystemMenuSelection = id - kSystemMenuLanguage;
    for (const RowWindow& entry : kSystemMenuWindows) {
        if (entry.row != id) continue;
        const WindowRecord& window = WindowTable[std::size_t(entry.window)];
        // The play list is placed while either coordinate is 0.
        const bool unplaced = entry.window == WindowPlaylist ? window.x == 0 || window.y == 0 : window.x == 0;
        if (unplaced) PlaceAtRow(entry.window, id);
        ToggleDialog(layer, entry.window);
        return;
    }
    switch (id) {
    case kSystemMenuClose: CloseWindowIfOpen(layer, WindowSystemMenu); break;
    case kSystemMenuManual: (void)OpenManual(); break;
    case kSystemMenuHomePage: (void)OpenExternalTarget(kMakerHomePage); break;
    case kSystemMenuUserPage: (void)OpenExternalTarget(kMakerUserPage); break;
    case kSystemMenuAbout:
        (void)OpenWindow(layer, WindowFinalBanner, 1);
        CloseWindowIfOpen(layer, WindowSystemMenu);
        break;
    default: break;
    }
}

void LanguageCommand(CWindowLayer* layer, int id) {
    if (id == kLanguageClose) {
        CloseWindowIfOpen(layer, WindowLanguage);
        return;
    }
    // Only nine languages exist: the tenth row has nothing to choose.
    if (id < kLanguageFirstRow || id >= kLanguageFirstRow + kLanguageCount) return;
    const int language = id - kLanguageFirstRow;
    OptionRecord& option = Option(OptionId::Language);
    option.level = language;
    option.defaultLevel = language;
    CurrentLanguage = language;
    ApplyAndSaveOptions(layer);
}

void FileListCommand(CWindowLayer* layer, int id) {
    if (id >= kFileListFirstCard && id <= kFileListLastCard) {
        const int scroll = UiControlTable[kFileListScrollControl].scrollPos;
        ChosenNewGameEntry = scroll / kFileListRowHeight + (id - kFileListFirstCard);
        return;
    }
    switch (id) {
    case kFileListClose: CloseWindowIfOpen(layer, WindowFileList); break;
    case kFileListStart:
        if (SelectNewGameEntry(ChosenNewGameEntry) == 0) break;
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

void ToggleDialog(CWindowLayer* layer, int w) { (void)OpenWindow(layer, w, TopDialogBelow95 == w ? 0 : 1); }

void ToggleOptionRow(CWindowLayer* layer, int row) {
    if (GetOptionValue(row) == -1) return;
    (void)ToggleOptionEntry(row);
    ApplyAndSaveOptions(layer);
}

void CloseWindowIfOpen(CWindowLayer* layer, int w) {
    if (IsWindowOpen(w)) (void)OpenWindow(layer, w, 0);
}

void OpenPopupAtControl(CWindowLayer* layer, int popup, int control) {
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    SetWindowPosition(popup, c.right, c.top);
    (void)OpenWindow(layer, popup, 1);
}

void ToggleWindowAtRow(CWindowLayer* layer, int w, int row) {
    if (IsWindowOpen(w)) {
        (void)OpenWindow(layer, w, 0);
        return;
    }
    if (WindowTable[std::size_t(w)].x == 0) PlaceAtRow(w, row);
    (void)OpenWindow(layer, w, 1);
}

void MenuCommands(CWindowLayer* layer, int& id) {
    if (id <= 0) return;
    switch (FrontDialog) {
    case WindowGameMenu: GameMenuCommand(layer, id); break;
    case WindowSystemMenu: SystemMenuCommand(layer, id); break;
    case WindowLanguage: LanguageCommand(layer, id); break;
    case WindowFileList: FileListCommand(layer, id); break;
    default: break;
    }
}

void MenuWheelCommands(CWindowLayer*, int& id) {
    if (FrontDialog == WindowFileList && id >= kFileListFirstControl && id <= kFileListStart)
        ScrollListByWheel(ListId::FileList, id);
}
