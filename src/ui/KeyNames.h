#pragma once
// The keys by the names of their constants in ui/KeyCodes.h ("Space",
// "Escape", "Up", "LeftCtrl", "Q", "1" ...): how scripts name the keys they
// press.
#include <cstdint>
#include <string_view>

// The key code of a name (exact case), or -1 for a name of no key.
int32_t KeyCodeFromName(std::string_view name);
// 1 when a key can be bound to a shortcut: a named key.
int KeyCodeBindable(int code);
