#include "gfx/InputDevices.h"

#include "core/LifecycleTrace.h"

namespace {

bool NeedsAcquire(input::Result result) { return result == input::kErrInputLost || result == input::kErrNotAcquired; }

// Reads a device's state into `out`. A device that was taken away or never
// acquired is acquired and read once more. Any read that does not succeed
// leaves `out` zeroed: nothing reads as pressed, and since the previous
// state keeps last frame's values, the loss makes no false presses.
template<typename State>
void ReadState(input::InputDevice& device, State& out) {
    State fresh{};
    input::Result result = device.GetDeviceState(&fresh, sizeof(State));
    if (NeedsAcquire(result)) {
        device.Acquire();
        fresh = State{};
        result = device.GetDeviceState(&fresh, sizeof(State));
    }
    out = result >= 0 ? fresh : State{};
}

} // namespace

CInputDevices::CInputDevices() { TraceLifecycle("+CInputDevices"); }

CInputDevices::~CInputDevices() {
    Release();
    TraceLifecycle("-CInputDevices");
}

int CInputDevices::Create(void* instance_, shell::Window* window_) {
    instance = instance_;
    window = window_;
    // The mouse is set up even when the keyboard is missing.
    keyboardDevice = input::CreateInputDevice(input::DeviceKind::Keyboard, window);
    mouseDevice = input::CreateInputDevice(input::DeviceKind::Mouse, window);
    AcquireAll();
    ClearState();
    return keyboardDevice && mouseDevice ? 1 : 0;
}

void CInputDevices::Poll() {
    if (!active) return;
    if (keyboardDevice) {
        previousKeys = keys;
        ReadState(*keyboardDevice, keys);
    }
    if (mouseDevice) {
        previousMouse = mouse;
        ReadState(*mouseDevice, mouse);
    }
    cursorScreen = input::GetCursorPos();
    cursorClient = window ? window->ScreenToClient(cursorScreen) : cursorScreen;
}

void CInputDevices::ClearState() {
    // What was pressed or released until now is not to be seen later.
    input::DiscardPendingInput();
    keys.fill(0);
    previousKeys.fill(0);
    joystick.fill(0);
    previousJoystick.fill(0);
    mouse = input::MouseState{};
    previousMouse = input::MouseState{};
}

void CInputDevices::SetAcquire(int active_) {
    active = active_;
    if (active)
        AcquireAll();
    else
        UnacquireAll();
    ClearState();
}

void CInputDevices::AcquireAll() {
    if (keyboardDevice) keyboardDevice->Acquire();
    if (joystickDevice) joystickDevice->Acquire();
    if (mouseDevice) mouseDevice->Acquire();
}

void CInputDevices::UnacquireAll() {
    if (keyboardDevice) keyboardDevice->Unacquire();
    if (joystickDevice) joystickDevice->Unacquire();
    if (mouseDevice) mouseDevice->Unacquire();
}

void CInputDevices::Release() {
    UnacquireAll();
    keyboardDevice.reset();
    joystickDevice.reset();
    mouseDevice.reset();
}
