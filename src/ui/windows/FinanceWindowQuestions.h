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
