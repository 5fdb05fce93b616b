#pragma once
// What the window backends tell the input devices; not for game code.
#include "platform/shell/Window.h"

#include <array>
#include <cstdint>

namespace input::detail {

// The window lost the focus: every acquired device is taken away, so its
// next read fails with kErrInputLost.
void NotifyFocusLost();
// Relative mouse movement seen by the window (wheel in units of 120 a notch);
// kept until the next mouse read.
void AddMouseMotion(int32_t dx, int32_t dy, int32_t dz);

} // namespace input::detail

namespace input::detail::sdl {

// The SDL backend's reads (src/platform/sdl): the keyboard in game key codes
// (0x80 for a key that is down), the mouse buttons (0x80 = down) and the
// pointer on the screen.
void ReadKeyboard(std::array<uint8_t, 256>& keys);
void ReadMouseButtons(std::array<uint8_t, 8>& buttons);
shell::Point CursorPos();

} // namespace input::detail::sdl
