#pragma once
// Puts the option table into the objects that keep copies of options: the
// map view's display switches, the option-switched panels, the main
// window's mode, the timetable mode, the palettes and the periods of the
// background simulations. Main thread.
class CWindowLayer;

// The whole table in one pass; can run any number of times.
void ApplyOptions(CWindowLayer* layer);
// ApplyOptions, then the option file written while the auto-save option is
// on.
void ApplyAndSaveOptions(CWindowLayer* layer);
// Tells the player in a message box over the game that a settings file (the
// options or the shortcut keys) could be written neither into the install's
// Data folder nor into the user's configuration folder.
void TellSettingsNotSaved();

// The label panel's close time when its option goes off.
inline constexpr int kLabelPanelCloseMs = 100;
