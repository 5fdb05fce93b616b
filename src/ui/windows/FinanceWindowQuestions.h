#pragma once
// What other parts of the window layer ask of the finance family, without
// reaching its object.
//
// Main thread only.

// True while the finance window's page is the property list (open or not).
bool FinancePageShowsProperties();
// The property marker the property page and the map selection chose (-1
// none), and choosing one.
int SelectedPropertyMarker();
void SelectPropertyMarker(int marker);

// The structure at the selected property marker: its centre cell, and its
// map pixel (the mean of its two corner cells' map pixels, 22.5 higher).
// False, with (0, 0), when no marker in use is selected or there is no
// world.
bool GetSelectedObjectScreenRect(int& x, int& y);
bool GetSelectedStructureMapPixel(int& x, int& y);

// The state the saved-window block keeps: a copy of it, and a copy the block
// has checked put back.
struct FinanceStoredState;
[[nodiscard]] FinanceStoredState SavedFinanceState();
void RestoreSavedFinanceState(const FinanceStoredState& state);
