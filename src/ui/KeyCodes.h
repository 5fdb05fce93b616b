/*
 * Names the key numbers that KeyNames.cpp pairs with script names; the same numbers index its
 * 256-entry table. They follow a key's place on the keyboard, so no letter's code can be worked
 * out from its place in the alphabet.
 */
#pragma once
// The key codes of the keyboard state (CInputDevices::keys): the PC
// keyboard's set-1 scan codes, 0x80 added for the extended keys. The names
// are those of the keys on a US layout; Apostrophe and Semicolon are the keys
// that give "*" and "+" with Shift on a Japanese keyboard.
#include <cstdint>

namespace key {

// Not a key: it has no script name and no kind, so KeyCodeBindable gives 0 for it. KeyCodeFromName
// reports a miss with -1, not with this value.
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kEscape = 0x01;
// Digits run from 1 to 9 and then 0: digit d from 1 to 9 is d + 1 (7 is 0x08), while 0 is 0x0B.
inline constexpr int32_t k1 = 0x02;
inline constexpr int32_t k2 = 0x03;
inline constexpr int32_t k3 = 0x04;
inline constexpr int32_t k4 = 0x05;
inline constexpr int32_t k5 = 0x06;
inline constexpr int32_t k6 = 0x07;
inline constexpr int32_t k7 = 0x08;
inline constexpr int32_t k8 = 0x09;
inline constexpr int32_t k9 = 0x0A;
inline constexpr int32_t k0 = 0x0B;
inline constexpr int32_t kMinus = 0x0C;
inline constexpr int32_t kBackspace = 0x0E;
inline constexpr int32_t kTab = 0x0F;
// Letters run by keyboard row, so kQ + 1 is kW. A loop from kA to kZ would miss this row and pass
// through punctuation and left Shift.
inline constexpr int32_t kQ = 0x10;
inline constexpr int32_t kW = 0x11;
inline constexpr int32_t kE = 0x12;
inline constexpr int32_t kR = 0x13;
inline constexpr int32_t kT = 0x14;
inline constexpr int32_t kY = 0x15;
inline constexpr int32_t kU = 0x16;
inline constexpr int32_t kI = 0x17;
inline constexpr int32_t kO = 0x18;
inline constexpr int32_t kP = 0x19;
inline constexpr int32_t kEnter = 0x1C;
inline constexpr int32_t kLeftCtrl = 0x1D;
inline constexpr int32_t kA = 0x1E;
inline constexpr int32_t kS = 0x1F;
inline constexpr int32_t kD = 0x20;
inline constexpr int32_t kF = 0x21;
inline constexpr int32_t kG = 0x22;
inline constexpr int32_t kH = 0x23;
inline constexpr int32_t kJ = 0x24;
inline constexpr int32_t kK = 0x25;
inline constexpr int32_t kL = 0x26;
inline constexpr int32_t kSemicolon = 0x27;
inline constexpr int32_t kApostrophe = 0x28;
inline constexpr int32_t kLeftShift = 0x2A;
inline constexpr int32_t kZ = 0x2C;
inline constexpr int32_t kX = 0x2D;
inline constexpr int32_t kC = 0x2E;
inline constexpr int32_t kV = 0x2F;
inline constexpr int32_t kB = 0x30;
inline constexpr int32_t kN = 0x31;
inline constexpr int32_t kM = 0x32;
inline constexpr int32_t kComma = 0x33;
inline constexpr int32_t kPeriod = 0x34;
inline constexpr int32_t kSlash = 0x35;
inline constexpr int32_t kRightShift = 0x36;
inline constexpr int32_t kKeypadMultiply = 0x37;
inline constexpr int32_t kLeftAlt = 0x38;
inline constexpr int32_t kSpace = 0x39;
// Keypad digits and navigation keys differ only by the extended bit: 0x47 + 0x80 = 0xC7, so 7
// pairs with Home. 0x4C has no constant here, though KeyNameTable has an entry for it.
inline constexpr int32_t kKeypad7 = 0x47;
inline constexpr int32_t kKeypad8 = 0x48;
inline constexpr int32_t kKeypad9 = 0x49;
inline constexpr int32_t kKeypadMinus = 0x4A;
inline constexpr int32_t kKeypad4 = 0x4B;
inline constexpr int32_t kKeypad6 = 0x4D;
inline constexpr int32_t kKeypadPlus = 0x4E;
inline constexpr int32_t kKeypad1 = 0x4F;
inline constexpr int32_t kKeypad2 = 0x50;
inline constexpr int32_t kKeypad3 = 0x51;
inline constexpr int32_t kKeypad0 = 0x52;
inline constexpr int32_t kKeypadPeriod = 0x53;
// Left Ctrl's code plus 0x80: 0x1D + 0x80 = 0x9D. A test for Ctrl needs both codes, as in
// CtrlHeld.
inline constexpr int32_t kRightCtrl = 0x9D;
inline constexpr int32_t kKeypadDivide = 0xB5;
inline constexpr int32_t kRightAlt = 0xB8;
inline constexpr int32_t kHome = 0xC7;
inline constexpr int32_t kUp = 0xC8;
inline constexpr int32_t kPageUp = 0xC9;
inline constexpr int32_t kLeft = 0xCB;
inline constexpr int32_t kRight = 0xCD;
inline constexpr int32_t kEnd = 0xCF;
inline constexpr int32_t kDown = 0xD0;
inline constexpr int32_t kPageDown = 0xD1;
inline constexpr int32_t kInsert = 0xD2;
inline constexpr int32_t kDelete = 0xD3;
inline constexpr int32_t kLeftWindows = 0xDB;
inline constexpr int32_t kRightWindows = 0xDC;

} // namespace key
