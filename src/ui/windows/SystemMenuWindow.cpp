#include "ui/windows/SystemMenuWindow.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ApplyOptions.h"
#include "ui/ExternalPages.h"
#include "ui/MenuCommands.h"
#include "ui/WindowOpen.h"
#include "ui/windows/SystemMenuWindowQuestions.h"
#include "ui/WindowClassTable.h"

#include <array>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_system_menu_window {
namespace {

// The rows that open a window, and the window.
struct RowWindow {
    int row;
    int window;
};
constexpr std::array<RowWindow, 3> kRowWindows = {{
    {SystemMenuLanguage, WindowLanguage},
    {SystemMenuShortcuts, WindowShortcutEditor},
    {SystemMenuPlaylist, WindowPlaylist},
}};

// The frame controls that raise and move the two menus.
constexpr int kFrames[] = {SystemMenuBody, LanguageBody};
// With no game running the system menu takes its shown shortcuts, its help
// button's among them.
constexpr int kTitleShownKeys[] = {SystemMenuHelp};
constexpr int kTitleWindows[] = {WindowSystemMenu};
// The rows that open the shortcut editor and the play list.
constexpr DialogLauncher kLaunchers[] = {
    {WindowShortcutEditor, SystemMenuShortcuts},
    {WindowPlaylist, SystemMenuPlaylist},
};

void MenuCommand(CWindowLayer* layer, int id) {
    if (id >= SystemMenuLanguage && id <= SystemMenuAbout) TheSystemMenuWindow().selection = id - SystemMenuLanguage;
    for (const RowWindow& entry : kRowWindows) {
        if (entry.row != id) continue;
        const WindowRecord& window = WindowTable[std::size_t(entry.window)];
        // The play list is placed while either coordinate is 0.
        const bool unplaced = entry.window == WindowPlaylist ? window.x == 0 || window.y == 0 : window.x == 0;
        if (unplaced) PlaceWindowAtRow(entry.window, id);
        ToggleDialog(layer, entry.window);
        return;
    }
    switch (id) {
    case SystemMenuClose: CloseWindowIfOpen(layer, WindowSystemMenu); break;
    case SystemMenuManual: (void)OpenManual(); break;
    case SystemMenuHomePage: (void)OpenExternalTarget(kMakerHomePage); break;
    case SystemMenuUserPage: (void)OpenExternalTarget(kMakerUserPage); break;
    case SystemMenuAbout:
        (void)OpenWindow(layer, WindowFinalBanner, 1);
        CloseWindowIfOpen(layer, WindowSystemMenu);
        break;
    default: break;
    }
}

void LanguageCommand(CWindowLayer* layer, int id) {
    if (id == LanguageClose) {
        CloseWindowIfOpen(layer, WindowLanguage);
        return;
    }
    // Only nine languages exist: the tenth row has nothing to choose.
    if (id < LanguageFirstRow || id >= LanguageFirstRow + kLanguageCount) return;
    const int language = id - LanguageFirstRow;
    OptionRecord& option = Option(OptionId::Language);
    option.level = language;
    option.defaultLevel = language;
    CurrentLanguage = language;
    ApplyAndSaveOptions(layer);
}

} // namespace
} // namespace kv_system_menu_window

void CSystemMenuWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    using namespace kv_system_menu_window;
    if (stage != CommandStage::BeforeFrontDialog || command <= 0) return;
    if (FrontDialog == WindowSystemMenu)
        MenuCommand(layer, command);
    else if (FrontDialog == WindowLanguage)
        LanguageCommand(layer, command);
}

namespace kv_system_menu_window {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {SystemMenuHelp, LanguageHelp};
} // namespace kv_system_menu_window

WindowHitRules CSystemMenuWindow::HitRules() const {
    using namespace kv_system_menu_window;
    return {.raisesOwner = kFrames,
        .moveFrames = kFrames,
        .thumbs = {},
        .titleShownKeys = kTitleShownKeys,
        .titleWindows = kTitleWindows,
        .launchers = kLaunchers,
        .guideButtons = kGuideButtons};
}

void ClearSystemMenuSelection() { TheSystemMenuWindow().selection = 0; }

CSystemMenuWindow& TheSystemMenuWindow() { return ServedFamily<CSystemMenuWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kSystemMenuWindowLine = {.make = &MakeFamily<CSystemMenuWindow>,
    .ids = {WindowSystemMenu, WindowLanguage},
    .controls = {kSystemMenuControls, kLanguageMenuControls}};
