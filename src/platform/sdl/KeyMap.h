#pragma once
// SDL scancodes to the game's key codes: the PC keyboard's set-1 scan codes,
// with 0x80 added for the extended (E0-prefixed) keys.
namespace sdl {

// Game key code of an SDL scancode (0 when the key has none); used by the
// keyboard reads and the window's key-down events.
int GameKeyFromScancode(int sdlScancode);

} // namespace sdl
