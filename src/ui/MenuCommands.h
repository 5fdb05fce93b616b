#pragma once
// The toggles and placements the main bar, the menus and the other windows'
// commands share. The menus' own commands are their families'
// (ui/windows/GameMenuWindow.h, ui/windows/SystemMenuWindow.h).
#include <cstdint>

class CWindowLayer;

// Window w closed when it is the top dialog below 95, else opened or
// brought to the front.
void ToggleDialog(CWindowLayer* layer, int w);
// The options-window row switched and the options applied (and saved);
// nothing for a row that is no option.
void ToggleOptionRow(CWindowLayer* layer, int row);
// Closes the window when it is open.
void CloseWindowIfOpen(CWindowLayer* layer, int w);
// A pop-up placed at its opener control's right and top, then opened (the
// amount and car-count pop-ups).
void OpenPopupAtControl(CWindowLayer* layer, int popup, int control);
// Window w placed at a menu row: right of the row's left edge, at its
// bottom.
void PlaceWindowAtRow(int w, int row);
// A window opened from a menu row: placed at the row while it was never
// placed (x 0), then toggled open or closed by its open flag.
void ToggleWindowAtRow(CWindowLayer* layer, int w, int row);
