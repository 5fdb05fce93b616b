/*
 * Answers two separate questions about keys from two tables. One pairs script names with codes and
 * is searched in order by KeyCodeFromName; the other gives the kind and display text of a code and
 * is spread into KeyNameTable, where KeyCodeBindable looks up by index. The tables do not cover
 * the same keys: Enter has a script name but no kind, while 0x4C has a kind but no script name. A
 * new key may therefore need a row in both.
 */
#include "ui/KeyNames.h"

#include "ui/KeyCodes.h"

namespace {

struct KeyName {
    std::string_view name;
    int32_t code;
};

// Each constant of KeyCodes.h except kNone has a row, and one added there stays unknown to
// KeyCodeFromName until it gets a row here. No name occurs twice, so the order affects only the
// length of the search.
constexpr KeyName kKeyNames[] = {
    {"Escape", key::kEscape},
    {"1", key::k1},
    {"2", key::k2},
    {"3", key::k3},
    {"4", key::k4},
    {"5", key::k5},
    {"6", key::k6},
    {"7", key::k7},
    {"8", key::k8},
    {"9", key::k9},
    {"0", key::k0},
    {"Minus", key::kMinus},
    {"Backspace", key::kBackspace},
    {"Tab", key::kTab},
    {"Q", key::kQ},
    {"W", key::kW},
    {"E", key::kE},
    {"R", key::kR},
    {"T", key::kT},
    {"Y", key::kY},
    {"U", key::kU},
    {"I", key::kI},
    {"O", key::kO},
    {"P", key::kP},
    {"Enter", key::kEnter},
    {"LeftCtrl", key::kLeftCtrl},
    {"A", key::kA},
    {"S", key::kS},
    {"D", key::kD},
    {"F", key::kF},
    {"G", key::kG},
    {"H", key::kH},
    {"J", key::kJ},
    {"K", key::kK},
    {"L", key::kL},
    {"Semicolon", key::kSemicolon},
    {"Apostrophe", key::kApostrophe},
    {"LeftShift", key::kLeftShift},
    {"Z", key::kZ},
    {"X", key::kX},
    {"C", key::kC},
    {"V", key::kV},
    {"B", key::kB},
    {"N", key::kN},
    {"M", key::kM},
    {"Comma", key::kComma},
    {"Period", key::kPeriod},
    {"Slash", key::kSlash},
    {"RightShift", key::kRightShift},
    {"KeypadMultiply", key::kKeypadMultiply},
    {"LeftAlt", key::kLeftAlt},
    {"Space", key::kSpace},
    {"Keypad7", key::kKeypad7},
    {"Keypad8", key::kKeypad8},
    {"Keypad9", key::kKeypad9},
    {"KeypadMinus", key::kKeypadMinus},
    {"Keypad4", key::kKeypad4},
    {"Keypad6", key::kKeypad6},
    {"KeypadPlus", key::kKeypadPlus},
    {"Keypad1", key::kKeypad1},
    {"Keypad2", key::kKeypad2},
    {"Keypad3", key::kKeypad3},
    {"Keypad0", key::kKeypad0},
    {"KeypadPeriod", key::kKeypadPeriod},
    {"RightCtrl", key::kRightCtrl},
    {"KeypadDivide", key::kKeypadDivide},
    {"RightAlt", key::kRightAlt},
    {"Home", key::kHome},
    {"Up", key::kUp},
    {"PageUp", key::kPageUp},
    {"Left", key::kLeft},
    {"Right", key::kRight},
    {"End", key::kEnd},
    {"Down", key::kDown},
    {"PageDown", key::kPageDown},
    {"Insert", key::kInsert},
    {"Delete", key::kDelete},
    {"LeftWindows", key::kLeftWindows},
    {"RightWindows", key::kRightWindows},
};

// One display row before it is placed by its code. Texts are not unique: 0x28 and 0x92 both show
// "[:]", and both Ctrl keys show "[CTRL]", so a text cannot be turned back into a code.
struct KeyNameRow {
    // Used directly as an index, so it must stay from 0 to 255.
    int32_t code;
    KeyNameKind kind;
    const char* name;
    // Filled for the character rows alone; the others hold an empty string, not null.
    const char* shifted;
};

constexpr KeyNameKind kChar = KeyNameKind::Character;
constexpr KeyNameKind kNamed = KeyNameKind::Named;
constexpr KeyNameKind kModifier = KeyNameKind::Modifier;
constexpr KeyNameKind kPad = KeyNameKind::Keypad;

// The keys the shortcut list can name. Backspace clears a binding and the
// Windows keys are captured as a modifier pair, so they have a kind (and no
// name) as well.
constexpr KeyNameRow kKeyNameRows[] = {
    {0x01, kNamed, "[ESC]", ""},
    {0x02, kChar, "[1]", "[!]"},
    {0x03, kChar, "[2]", "[\"]"},
    {0x04, kChar, "[3]", "[#]"},
    {0x05, kChar, "[4]", "[$]"},
    {0x06, kChar, "[5]", "[%]"},
    {0x07, kChar, "[6]", "[&]"},
    {0x08, kChar, "[7]", "[']"},
    {0x09, kChar, "[8]", "[(]"},
    {0x0A, kChar, "[9]", "[)]"},
    {0x0B, kChar, "[0]", "[~]"},
    {0x0C, kChar, "[-]", "[=]"},
    {0x0E, kNamed, "", ""},
    {0x0F, kNamed, "[TAB]", ""},
    {0x10, kChar, "[q]", "[Q]"},
    {0x11, kChar, "[w]", "[W]"},
    {0x12, kChar, "[e]", "[E]"},
    {0x13, kChar, "[r]", "[R]"},
    {0x14, kChar, "[t]", "[T]"},
    {0x15, kChar, "[y]", "[Y]"},
    {0x16, kChar, "[u]", "[U]"},
    {0x17, kChar, "[i]", "[I]"},
    {0x18, kChar, "[o]", "[O]"},
    {0x19, kChar, "[p]", "[P]"},
    {0x1D, kModifier, "[CTRL]", ""},
    {0x1E, kChar, "[a]", "[A]"},
    {0x1F, kChar, "[s]", "[S]"},
    {0x20, kChar, "[d]", "[D]"},
    {0x21, kChar, "[f]", "[F]"},
    {0x22, kChar, "[g]", "[G]"},
    {0x23, kChar, "[h]", "[H]"},
    {0x24, kChar, "[j]", "[J]"},
    {0x25, kChar, "[k]", "[K]"},
    {0x26, kChar, "[l]", "[L]"},
    {0x27, kChar, "[;]", "[+]"},
    {0x28, kChar, "[:]", "[*]"},
    {0x2A, kModifier, "[SHIFT]", ""},
    {0x2B, kChar, "[\\]", "[|]"},
    {0x2C, kChar, "[z]", "[Z]"},
    {0x2D, kChar, "[x]", "[X]"},
    {0x2E, kChar, "[c]", "[C]"},
    {0x2F, kChar, "[v]", "[V]"},
    {0x30, kChar, "[b]", "[B]"},
    {0x31, kChar, "[n]", "[N]"},
    {0x32, kChar, "[m]", "[M]"},
    {0x33, kChar, "[,]", "[<]"},
    {0x34, kChar, "[.]", "[>]"},
    {0x35, kChar, "[/]", "[?]"},
    {0x36, kModifier, "[SHIFT]", ""},
    {0x37, kPad, "[*]", ""},
    {0x38, kModifier, "[ALT]", ""},
    {0x39, kNamed, "[SPC]", ""},
    {0x47, kPad, "[7]", ""},
    {0x48, kPad, "[8]", ""},
    {0x49, kPad, "[9]", ""},
    {0x4A, kPad, "[-]", ""},
    {0x4B, kPad, "[4]", ""},
    {0x4C, kPad, "[5]", ""},
    {0x4D, kPad, "[6]", ""},
    {0x4E, kPad, "[+]", ""},
    {0x4F, kPad, "[1]", ""},
    {0x50, kPad, "[2]", ""},
    {0x51, kPad, "[3]", ""},
    {0x52, kPad, "[0]", ""},
    {0x53, kPad, "[.]", ""},
    {0x7D, kChar, "[\\]", "[|]"},
    {0x91, kChar, "[@]", "[`]"},
    {0x92, kChar, "[:]", "[*]"},
    {0x9D, kModifier, "[CTRL]", ""},
    {0xB3, kPad, "[,]", ""},
    {0xB5, kPad, "[/]", ""},
    {0xB8, kModifier, "[ALT]", ""},
    {0xC7, kNamed, "[Home]", ""},
    {0xC8, kNamed, "[Up]", ""},
    {0xC9, kNamed, "[PageUp]", ""},
    {0xCB, kNamed, "[Left]", ""},
    {0xCD, kNamed, "[Right]", ""},
    {0xCF, kNamed, "[END]", ""},
    {0xD0, kNamed, "[Down]", ""},
    {0xD1, kNamed, "[PageDown]", ""},
    {0xD2, kNamed, "[INS]", ""},
    {0xD3, kNamed, "[DEL]", ""},
    {0xDB, kModifier, "", ""},
    {0xDC, kModifier, "", ""},
};

// Starts from entries of kind None with empty texts and then puts each row at its code. Codes
// without a row thus stay unbindable, and their texts can still be read without a null check.
constexpr std::array<KeyNameEntry, kKeyNameCount> BuildKeyNameTable() {
    std::array<KeyNameEntry, kKeyNameCount> table{};
    // If two rows had the same code, the later one would silently replace the earlier.
    for (const KeyNameRow& row : kKeyNameRows) table[std::size_t(row.code)] = {row.kind, row.name, row.shifted};
    return table;
}

} // namespace

// The extern declaration in the header gives this const array external linkage; without it the
// array would be local to this source file.
const std::array<KeyNameEntry, kKeyNameCount> KeyNameTable = BuildKeyNameTable();

// "Space" gives 0x39, "space" gives -1. The -1 can be handed straight to KeyCodeBindable, which
// answers 0 for it.
int32_t KeyCodeFromName(std::string_view name) {
    for (const KeyName& key : kKeyNames)
        if (key.name == name) return key.code;
    return -1;
}

int KeyCodeBindable(int code) {
    // Has to come before the lookup, since operator[] of std::array is not required to check its
    // index.
    if (code < 0 || code >= kKeyNameCount) return 0;
    // Tests the kind, not the text: Backspace (0x0E) has an empty name and still gives 1, while
    // Enter (0x1C) has no row and gives 0.
    return KeyNameTable[std::size_t(code)].kind != KeyNameKind::None ? 1 : 0;
}
