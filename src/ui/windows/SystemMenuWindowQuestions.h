#pragma once
// What other parts of the window layer ask of the system menu family,
// without reaching its object.
//
// Main thread only.

// The menu's highlighted row back to none (a window it opened closed).
void ClearSystemMenuSelection();
