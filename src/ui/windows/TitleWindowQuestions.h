#pragma once
// What other parts of the window layer ask of the title family, without
// reaching its object.
//
// Main thread only.
#include <cstdint>
#include <string>

// The new-game list's entry the file list chose (-1 none), and choosing one.
int ChosenNewGameEntry();
void ChooseNewGameEntry(int entry);
// The saved game the title's sequence loads next (empty none), and setting
// it.
std::string SavedGameToLoad();
void SetSavedGameToLoad(std::string path);
// No opening under way (a new window layer).
void ResetTitleSequence();
// The opening under way, ms into it, its once-only steps (music, sounds,
// weather, clouds) already taken: the title then draws the opening's frame
// at that time (the benchmark's busiest frame).
void ShowTitleOpeningAt(std::int64_t ms);
