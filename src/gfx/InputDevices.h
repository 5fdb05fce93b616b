#pragma once
// Keyboard and mouse, read once per frame. Each keeps the state of this
// frame and of the previous frame; consumers derive presses from the two
// (a key is down when its byte has 0x80, a press is down now and 0 before).
// The devices hand every press and release to one frame, in order (a tap
// shorter than a frame is down in one frame and up in the next), and the
// cursor of a frame that got a button change is where it happened.
#include "platform/input/Input.h"
#include "platform/shell/Window.h"

#include <array>
#include <cstdint>
#include <memory>

class CInputDevices {
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kJoystickStateSize = 80;
    static constexpr int kButtonLeft = 0;
    static constexpr int kButtonRight = 1;
    static constexpr int kButtonMiddle = 2;

    CInputDevices();
    virtual ~CInputDevices();
    CInputDevices(const CInputDevices&) = delete;
    CInputDevices& operator=(const CInputDevices&) = delete;

    // Sets up keyboard and mouse on the window. 1 only when both exist.
    [[nodiscard]] int Create(void* instance, shell::Window* window);
    // Reads this frame's keys, mouse and cursor. A lost device is acquired
    // again and read once more; when that read fails too, the device's state
    // of this frame is all zero (the previous state keeps last frame's).
    void Poll();
    // Zeroes keys, mouse and joystick of both frames and drops the presses
    // and releases not read yet; the cursor stays.
    void ClearState();
    // Stores the active flag, acquires (active) or unacquires the devices,
    // then clears the state.
    void SetAcquire(int active);
    void AcquireAll();
    void UnacquireAll();
    // Unacquires and releases the devices.
    void Release();

    bool KeyDown(int key) const { return (keys[uint8_t(key)] & 0x80) != 0; }
    bool KeyPressed(int key) const { return (keys[uint8_t(key)] & 0x80) != 0 && previousKeys[uint8_t(key)] == 0; }
    bool ButtonDown(int button) const { return InRange(button) && mouse.buttons[size_t(button)] != 0; }
    bool ButtonClicked(int button) const {
        return InRange(button) && mouse.buttons[size_t(button)] != 0 && previousMouse.buttons[size_t(button)] == 0;
    }
    int32_t WheelDelta() const { return mouse.dz; }

    std::array<uint8_t, kKeyCount> keys{};
    std::array<uint8_t, kKeyCount> previousKeys{};
    // The game controller is never set up; both states stay zero.
    std::array<uint8_t, kJoystickStateSize> joystick{};
    std::array<uint8_t, kJoystickStateSize> previousJoystick{};
    input::MouseState mouse{};
    input::MouseState previousMouse{};
    shell::Point cursorScreen{};
    shell::Point cursorClient{};
    // Not 0 while this frame's button press belongs to something other than
    // the map (a window took it): the construction tools then see no click.
    int clickHeld = 0;
    std::unique_ptr<input::InputDevice> keyboardDevice;
    std::unique_ptr<input::InputDevice> joystickDevice;
    std::unique_ptr<input::InputDevice> mouseDevice;
    void* instance = nullptr;
    shell::Window* window = nullptr;
    int active = 1;

private:
    static bool InRange(int button) { return button >= 0 && button < 8; }
};
