#pragma once
// The commands of the options window (93) and of the shortcut editor (100).
// A row of the options window switches its option, some rows with a
// follow-up of their own (the pause, the stop-time stamps, the zoom range,
// the catalogue's list, the minimap, the notices); every row command ends
// with the options applied and saved. Five rows whose commands carry
// shortcut keys are switched in the global stage, whatever window is in
// front. The editor chooses the row a captured key is bound to and puts
// back one of the two built-in key sets.

class CWindowLayer;

// The options window's controls.
inline constexpr int kOptionsClose = 1112;
inline constexpr int kOptionsFirstControl = 1110;
inline constexpr int kOptionsDefaults = 1218;
inline constexpr int kOptionsLastControl = 1219;

// The shortcut editor's controls (ShortcutEditorRow = id - 1331).
inline constexpr int kShortcutEditorClose = 1326;
inline constexpr int kShortcutEditorFirstControl = 1324;
inline constexpr int kShortcutEditorFirstRow = 1332;
inline constexpr int kShortcutEditorLastRow = 1421;
inline constexpr int kShortcutEditorKeypadSet = 1422;
inline constexpr int kShortcutEditorLetterSet = 1423;

// The command of options-window row `row` (0 to 99; the defaults button is
// row 100), without the apply and save that follow it.
void OptionRowCommand(CWindowLayer* layer, int row);

// Sets the handlers into the dispatcher's stages (once).
void RegisterOptionsCommands();

// The handlers, each for its stage.
void OptionsGlobalCommands(CWindowLayer* layer, int& id);
void OptionsDialogCommands(CWindowLayer* layer, int& id);
void OptionsWheelCommands(CWindowLayer* layer, int& id);
