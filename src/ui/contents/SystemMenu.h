#pragma once
// The system menu (window 94: language, manual, shortcut keys, play list, the
// maker's pages and an item shown only at the top cash milestone, with the
// product name and version) and the shortcut key list (window 100: 14 rows
// of commands with the keys bound to each).
//
// Main thread only, inside the frame's scene.
#include "ui/ShortcutKeys.h"

#include <array>
#include <cstdint>
#include <string>

// The cash milestone at which the extra item of the system menu shows.
inline constexpr std::int64_t kTopCashMilestone = 1'000'000'000'000;
bool SystemMenuExtraItemShown();

// The shortcut list's entries: the record shown and its kind.
inline constexpr std::int8_t kShortcutRowShown = 1;
inline constexpr std::int8_t kShortcutRowFaded = 0;
inline constexpr std::int8_t kShortcutRowEmpty = -1;
struct ShortcutListEntry {
    std::int8_t record = 0;
    std::int8_t kind = kShortcutRowShown;
};
inline constexpr int kShortcutListEntries = 90;
inline constexpr int kShortcutVisibleRows = 14;
// The list scrolls over entries 0 to 61.
inline constexpr int kShortcutListLastScroll = 48;
extern const std::array<ShortcutListEntry, kShortcutListEntries> ShortcutListOrder;

// The text of a key binding: the key's name; with left Shift on a character
// key its shifted name; otherwise "modifier+key". keypad tells whether the
// key is a keypad key. A code without a name gives an empty name.
std::u16string ShortcutKeyText(const KeyCombination& keys, bool& keypad);

void DrawSystemMenu(int x, int y, int alpha);
// The shortcut list with chosenRow (1 to 90) shown pressed.
void DrawShortcutEditor(int x, int y, int alpha, int chosenRow);
