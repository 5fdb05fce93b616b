#pragma once
// What other parts of the window layer ask of the game menu family, without
// reaching its object.
//
// Main thread only.

// The menu's highlighted row back to none (a window closed).
void ClearGameMenuSelection();
// The file list's height in pixels (its rows, 128 pixels each).
int FileListScrollHeight();
// Rescans the new-game list and sets the file list's rows.
void UpdateFileListRowCount();
