#pragma once
// What the backends give and tell the input devices; not for game code.
#include "platform/shell/Window.h"

#include <array>
#include <cstdint>

namespace input {

// Where the devices' reads come from: the script (headless) or the
// keyboard and mouse of the window system (SDL2, in platform/sdl). Every
// call is made with the input state's lock held, so a source must not call
// back into the input functions.
class InputSource {
public:
    virtual ~InputSource() = default;
    // The keyboard in game key codes (0x80 for a key that is down), as it is
    // now: the reads take it when no change waits for them.
    virtual void ReadKeyboard(std::array<uint8_t, 256>& keys) = 0;
    // The mouse buttons (0x80 = down).
    virtual void ReadMouseButtons(std::array<uint8_t, 8>& buttons) = 0;
    // The pointer in screen coordinates.
    virtual shell::Point CursorPos() = 0;
};

// The source in use: the script until the start-up choice. Sources live as
// long as the program.
void UseInputSource(InputSource& source);
InputSource& ScriptedInputSource();

} // namespace input

namespace input::detail {

// The window lost the focus: every acquired device is taken away, so its
// next read fails with kErrInputLost.
void NotifyFocusLost();
// Relative mouse movement seen by the window (wheel in units of 120 a notch);
// kept until the next mouse read.
void AddMouseMotion(int32_t dx, int32_t dy, int32_t dz);
// A key (game key code) went down or up. Changes are kept in order until
// the reads hand them over; one that leaves the key as it was is dropped.
void NoteKey(int gameKeyCode, bool down);
// A mouse button (0 left, 1 right, 2 middle, 3 and 4 the side buttons) went
// down or up with the pointer at `screen`.
void NoteMouseButton(int button, bool down, shell::Point screen);

} // namespace input::detail
