#pragma once
// SDL scancodes to the game's key codes: the PC keyboard's set-1 scan codes,
// with 0x80 added for the extended (E0-prefixed) keys; SDL's mouse buttons
// to the game's.
namespace sdl {

// Game key code of an SDL scancode (0 when the key has none); used by the
// keyboard reads and the window's key-down events.
int GameKeyFromScancode(int sdlScancode);
// The game's mouse button (0 left, 1 right, 2 middle, 3 and 4 the side
// buttons) of an SDL button number; -1 for any other.
int GameButtonFromSdl(int sdlButton);

} // namespace sdl
