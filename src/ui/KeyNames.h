#pragma once
// The keys by the names of their constants in ui/KeyCodes.h ("Space",
// "Escape", "Up", "LeftCtrl", "Q", "1" ...): how scripts name the keys they
// press.
#include <array>
#include <cstdint>
#include <string_view>

// The key code of a name (exact case), or -1 for a name of no key.
int32_t KeyCodeFromName(std::string_view name);
// 1 when a key can be bound to a shortcut: its entry in the key-name table
// has a kind.
[[nodiscard]] int KeyCodeBindable(int code);

// What the shortcut list shows of a key code: its kind and its name, and
// for a character key the name with Shift held. Names are bracketed ASCII
// ("[q]", "[CTRL]", "[SPC]"); a key without a name has an empty one.
enum class KeyNameKind : int32_t {
    None = 0, // cannot be bound
    Character = 2,
    Named = 3,
    Modifier = 4,
    Keypad = 5,
};
struct KeyNameEntry {
    KeyNameKind kind = KeyNameKind::None;
    const char* name = "";
    const char* shifted = "";
};
inline constexpr int kKeyNameCount = 256;
extern const std::array<KeyNameEntry, kKeyNameCount> KeyNameTable;
