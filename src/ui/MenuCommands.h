#pragma once
// The commands of the game menu (window 83), the system menu (94), the
// language window (122) and the new-game file list (99), and the toggles the
// main bar shares with them.
#include <cstdint>

class CWindowLayer;

// The game menu's rows and buttons.
inline constexpr int kGameMenuClose = 726;
inline constexpr int kGameMenuFirstRow = 728; // GameMenuSelection = id - 727
inline constexpr int kGameMenuLastRow = 738;
inline constexpr int kGameMenuNewGame = 730;
inline constexpr int kGameMenuOpen = 731;
inline constexpr int kGameMenuClose732 = 732; // leave the game, after the save question
inline constexpr int kGameMenuSave = 733;
inline constexpr int kGameMenuStill = 735; // 735 to 737: the capture windows 96 to 98
inline constexpr int kGameMenuPrint = 737;
inline constexpr int kGameMenuQuit = 738;

// The system menu's rows (SystemMenuSelection = id - 1224).
inline constexpr int kSystemMenuClose = 1222;
inline constexpr int kSystemMenuLanguage = 1224;
inline constexpr int kSystemMenuManual = 1225;
inline constexpr int kSystemMenuShortcuts = 1226;
inline constexpr int kSystemMenuPlaylist = 1227;
inline constexpr int kSystemMenuHomePage = 1228;
inline constexpr int kSystemMenuUserPage = 1229;
inline constexpr int kSystemMenuAbout = 1230;

// The language window's close button and rows (CurrentLanguage = id - 1236).
inline constexpr int kLanguageClose = 1234;
inline constexpr int kLanguageFirstRow = 1236;
inline constexpr int kLanguageLastRow = 1245;

// The file list's close button, cards and start button.
inline constexpr int kFileListClose = 1306;
inline constexpr int kFileListFirstCard = 1313;
inline constexpr int kFileListLastCard = 1321;
inline constexpr int kFileListStart = 1323;
inline constexpr int kFileListFirstControl = 1304;

// Window w closed when it is open.
void CloseWindowIfOpen(CWindowLayer* layer, int w);
// Window w closed when it is the top dialog below 95, else opened or
// brought to the front.
void ToggleDialog(CWindowLayer* layer, int w);
// The options-window row switched and the options applied (and saved);
// nothing for a row that is no option.
void ToggleOptionRow(CWindowLayer* layer, int row);
// A window opened from a menu row: placed at the row while it was never
// placed (x 0), then toggled open or closed by its open flag.
void ToggleWindowAtRow(CWindowLayer* layer, int w, int row);

// Front-dialog stage handlers of the windows above.
void MenuCommands(CWindowLayer* layer, int& id);
void MenuWheelCommands(CWindowLayer* layer, int& id);
