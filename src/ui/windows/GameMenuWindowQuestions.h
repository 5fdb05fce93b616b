#pragma once
// What other parts of the window layer ask of the game menu family, without
// reaching its object.
//
// Main thread only.
#include <string_view>

// The menu's highlighted row back to none (a window closed).
void ClearGameMenuSelection();
// The file list's height in pixels (its rows, 128 pixels each).
int FileListScrollHeight();
// Rescans the new-game list and sets the file list's rows.
void UpdateFileListRowCount();

// Line 0 (the title), 1 (the second line) or 2 (the comment) of a shipped
// scenario's card in the chosen language, for a game whose name is the
// scenario's: the file carries the Japanese texts, which the scenario lookup
// matches by name. Null for any other game, and for a line the language
// lacks (the caller shows the file's own text).
[[nodiscard]] const char16_t* ShippedScenarioText(std::string_view gameName, int line);
// The railway company's name of a shipped scenario in the chosen language,
// for a game whose name is the scenario's; null as above.
[[nodiscard]] const char16_t* ShippedScenarioCompany(std::string_view gameName);
