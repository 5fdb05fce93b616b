#pragma once
// Keyboard and mouse, read once per frame. Keys are the game's key codes
// (256 entries; bit 0x80 = down): Esc 0x01, Shift 0x2A/0x36, Ctrl 0x1D/0x9D,
// arrows and the other extended keys at 0x80 and above. The mouse gives
// relative X, Y and wheel movement since the last read and 8 buttons
// (0 left, 1 right, 2 middle; 0x80 = down).
//
// Every press and release of a key or a button is seen by one read, in the
// order they were made, however long a frame lasts: a read hands over the
// changes made since the last one up to the first that would undo one it
// hands over already or (a button's) that happened at another place. So a
// key tapped between two frames reads down in one frame and up in the
// next, and two keys tapped one after the other in one frame are seen one
// frame after the other. The pointer of a read that handed over a button
// change is where that change happened.
//
// Backends, chosen once at start-up: SDL2 (state taken from the window's
// event pump) and scripted (headless runs and tests), with injectable read
// failures.
#include "platform/shell/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace input {

using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kErrInputLost = -2147024866;    // 0x8007001E
inline constexpr Result kErrNotAcquired = -2147024884;  // 0x8007000C
inline constexpr Result kErrGeneric = -2147467259;      // 0x80004005
inline constexpr Result kErrInvalidParam = -2147024809; // 0x80070057

enum class DeviceKind { Keyboard, Mouse };

struct MouseState {
    int32_t dx = 0, dy = 0, dz = 0;
    std::array<uint8_t, 8> buttons{};
};
static_assert(sizeof(MouseState) == 20);

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual Result Acquire() = 0;
    virtual Result Unacquire() = 0;
    // Keyboard: 256 bytes; mouse: a MouseState (20 bytes, or its first 16
    // bytes with 4 buttons); other sizes fail with kErrInvalidParam. Fails
    // with kErrNotAcquired before Acquire, kErrInputLost once when the
    // device was taken away (the window lost the focus); it is then not
    // acquired until Acquire is called again. A mouse read hands over the
    // movement since the last read and starts counting anew; the wheel
    // counts 120 a notch, positive away from the user.
    virtual Result GetDeviceState(void* out, uint32_t size) = 0;
};

// Creates a device of the chosen backend for the window; null when the
// backend cannot give one (tests can make creation fail).
std::unique_ptr<InputDevice> CreateInputDevice(DeviceKind kind, shell::Window* window);

// The pointer in screen coordinates: where the last button change of the
// last mouse read happened when that read handed one over, else where the
// pointer is now.
shell::Point GetCursorPos();

// Drops the presses and releases not read yet: the next reads see the keys
// and buttons as they are now (input that no one was to see, as while the
// game ignores it).
void DiscardPendingInput();

// --- the scripted backend (headless runs and tests) ---
// In use when the backend is headless. Keys and
// buttons stay as scripted and are read as the window system's are (each
// change once, in order); a button change happens at the scripted cursor.
// Mouse movement adds up until the next read.
// Thread-safe, like the reads.
void ScriptKey(int gameKeyCode, bool down);
void ScriptMouseMove(int32_t dx, int32_t dy, int32_t wheel = 0);
void ScriptMouseButton(int button, bool down);
void ScriptCursor(shell::Point screen);
// Typed text (UTF-8), kept in order until the text-entry windows take it.
void ScriptText(std::string_view utf8);
// Hands over the text typed since the last call and starts anew.
std::string TakeTypedText();
// The next n reads of an acquired device of the kind fail with the result
// (input lost, not acquired or any other). After an injected kErrInputLost
// or kErrNotAcquired the device is not acquired, so the reader has to
// acquire it again as it would a real device.
void ScriptReadFailures(DeviceKind kind, int count, Result result);
// Creation of a device kind fails while set.
void ScriptCreateFails(DeviceKind kind, bool fails);
void ResetScript();

} // namespace input
