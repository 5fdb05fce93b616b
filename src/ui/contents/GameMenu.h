#pragma once
// Window 83, the game menu opened from the main bar's first button: a
// column of entries (controls 728 to 738) whose availability follows
// whether a game runs, the top-level state and option 87. What an entry
// does is the command dispatcher's.
#include "ui/windows/GameMenuWindow.h"

#include <array>
#include <cstdint>

inline constexpr int kFirstGameMenuEntry = GameMenuFirstRow;
inline constexpr int kGameMenuEntries = 11;
// Entries shown (controls 730 to 733 and 735 to 738).
extern const std::array<int32_t, kGameMenuEntries> GameMenuEntryShown;

// 1 when the entry (control 728 + i) can be used in the current state.
bool GameMenuEntryEnabled(int control, bool running, int gameState, bool option87);

void DrawGameMenu(int x, int y, int alpha);
