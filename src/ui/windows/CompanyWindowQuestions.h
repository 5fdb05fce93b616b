#pragma once
// What other parts of the window layer ask of the company family, without
// reaching its object.
//
// Main thread only.

// The accounts page shows the current business year (a game about to be
// saved, a session started).
void ShowCurrentYearInCompanyWindow();
