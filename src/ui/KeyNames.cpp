#include "ui/KeyNames.h"

#include "ui/KeyCodes.h"

namespace {

struct KeyName {
    std::string_view name;
    int32_t code;
};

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

} // namespace

int32_t KeyCodeFromName(std::string_view name) {
    for (const KeyName& key : kKeyNames)
        if (key.name == name) return key.code;
    return -1;
}

int KeyCodeBindable(int code) {
    for (const KeyName& key : kKeyNames)
        if (key.code == code) return 1;
    return 0;
}
