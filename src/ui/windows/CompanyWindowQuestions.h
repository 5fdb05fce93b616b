#pragma once
// What other parts of the window layer ask of the company family, without
// reaching its object.
//
// Main thread only.

// The city's and the company's name fields (typed into through the name
// fields).
inline constexpr int kCityNameControl = 751;
inline constexpr int kCompanyNameControl = 752;

// The accounts page shows the current business year (a game about to be
// saved, a session started).
void ShowCurrentYearInCompanyWindow();
