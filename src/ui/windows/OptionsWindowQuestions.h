#pragma once
// What other parts of the window layer ask of the options family, without
// reaching its object.
//
// Main thread only.
#include <cstdint>

// The shortcut editor's row waiting for a key (1 to 90), 0 while none
// waits; ending the wait leaves the bindings as they are.
int ShortcutRowWaitingForKey();
void EndShortcutKeyWait();
// The colour of the options window's rows (RGB, alpha 0), which the train
// list's state strip shares, and putting it back to the options' own.
std::uint32_t OptionRowTextColour();
void ResetOptionRowTextColour();
