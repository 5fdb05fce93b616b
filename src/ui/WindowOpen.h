#pragma once
// Opening and closing the in-game windows.
//
// Every subsystem opens and closes windows through OpenWindow. It keeps the
// modal rule (while a modal dialog is in front, other windows can neither
// open nor close, with fixed exceptions), keeps the three map tool windows
// apart, runs the side effects of opening (a sound, today's date in the
// calendar, list preparation) and of closing (record reset, pause,
// selections), and keeps the z-order and the front-dialog values current.
// The fades themselves run in the layer's drawing pass (ui/WindowFades.h).
class CWindowLayer;

// Opens (open = 1) or closes (any other value) window id. Returns the front
// dialog when the modal rule refused the request, else BringWindowToFront's
// result. Callers pass the layer as receiver (it carries no state) and
// need not test the result.
int OpenWindow(CWindowLayer* layer, int id, int open);
// Closes window id: OpenWindow with open 0, by the same rules and with the
// same result. A close resets the window's record, settles the pause, runs
// the window's own clean-up and clears the game menu's highlighted entry.
int CloseWindow(CWindowLayer* layer, int id);
void ToggleWindow(CWindowLayer* layer, int id);
// Ends the running game's window state: closes windows 1 to 142 past the
// modal rule, clears the game-running flag, the game menu's selection and
// the cash.
void CloseAllWindows(CWindowLayer* layer);
// 1 when the open windows pause the game under options 16 to 18.
[[nodiscard]] int IsGamePausedByWindow();

// The main bar's sound when it opens, and its volume.
inline constexpr float kMainBarSoundVolume = 0.7f;
