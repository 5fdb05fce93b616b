/*
 * Opens, closes and places windows for callers that name a window, a control or an option row.
 * Where a function both places and opens, it sets the position first. Row and control numbers
 * index UiControlTable directly, so they must be in range.
 */
#include "ui/MenuCommands.h"

#include "core/OptionTable.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlTable.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

#include <cstddef>

namespace {

// A window opened from a menu row goes this far right of the row's left
// edge and one pixel above its bottom.
constexpr int kRowPlacementX = 11;
constexpr int kRowPlacementY = -1;

} // namespace

void PlaceWindowAtRow(int w, int row) {
    const UiControlRecord& c = UiControlTable[std::size_t(row)];
    SetWindowPosition(w, c.left + kRowPlacementX, c.bottom + kRowPlacementY);
}

void ToggleDialog(CWindowLayer* layer, int w) {
    // Only the top dialog is closed; a window open beneath another one goes to OpenWindow instead.
    if (TopMainBarDialog == w)
        (void)CloseWindow(layer, w);
    else
        (void)OpenWindow(layer, w, 1);
}

void ToggleOptionRow(CWindowLayer* layer, int row) {
    if (GetOptionValue(row) == -1) return;
    (void)ToggleOptionEntry(row);
    ApplyAndSaveOptions(layer);
}

void CloseWindowIfOpen(CWindowLayer* layer, int w) {
    if (IsWindowOpen(w)) (void)CloseWindow(layer, w);
}

void OpenPopupAtControl(CWindowLayer* layer, int popup, int control) {
    const UiControlRecord& c = UiControlTable[std::size_t(control)];
    SetWindowPosition(popup, c.right, c.top);
    (void)OpenWindow(layer, popup, 1);
}

void ToggleWindowAtRow(CWindowLayer* layer, int w, int row) {
    if (IsWindowOpen(w)) {
        (void)CloseWindow(layer, w);
        return;
    }
    // Any x other than 0 is kept; a window standing at exactly x 0 is placed at the row again.
    if (WindowTable[std::size_t(w)].x == 0) PlaceWindowAtRow(w, row);
    (void)OpenWindow(layer, w, 1);
}
