#include "platform/input/Input.h"

#include "platform/input/InputBackend.h"

#include "platform/shell/ShellTestSupport.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

using input::DeviceKind;
using input::MouseState;

class InputTest : public kvtest::ShellTest {
protected:
    std::unique_ptr<input::InputDevice> Acquired(DeviceKind kind) {
        auto device = input::CreateInputDevice(kind, nullptr);
        EXPECT_NE(device, nullptr);
        if (device) {
            EXPECT_EQ(device->Acquire(), input::kOk);
        }
        return device;
    }
    static input::Result ReadKeys(input::InputDevice& device, std::array<uint8_t, 256>& keys) {
        return device.GetDeviceState(keys.data(), 256);
    }
    static input::Result ReadMouse(input::InputDevice& device, MouseState& state) {
        return device.GetDeviceState(&state, sizeof state);
    }
};

TEST_F(InputTest, ReadsNeedAcquire) {
    for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse}) {
        auto device = input::CreateInputDevice(kind, nullptr);
        ASSERT_NE(device, nullptr);
        std::array<uint8_t, 256> buffer{};
        const uint32_t size = kind == DeviceKind::Keyboard ? 256 : sizeof(MouseState);
        EXPECT_EQ(device->GetDeviceState(buffer.data(), size), input::kErrNotAcquired);
        EXPECT_EQ(device->Acquire(), input::kOk);
        EXPECT_EQ(device->GetDeviceState(buffer.data(), size), input::kOk);
        EXPECT_EQ(device->Unacquire(), input::kOk);
        EXPECT_EQ(device->GetDeviceState(buffer.data(), size), input::kErrNotAcquired);
    }
}

TEST_F(InputTest, WrongBufferSizeIsRefused) {
    auto keyboard = Acquired(DeviceKind::Keyboard);
    auto mouse = Acquired(DeviceKind::Mouse);
    std::array<uint8_t, 300> buffer{};
    struct Case {
        input::InputDevice* device;
        uint32_t size;
        input::Result result;
    } cases[] = {
        {keyboard.get(), 256, input::kOk},
        {keyboard.get(), 255, input::kErrInvalidParam},
        {keyboard.get(), 20, input::kErrInvalidParam},
        {mouse.get(), 20, input::kOk},
        {mouse.get(), 16, input::kOk},
        {mouse.get(), 256, input::kErrInvalidParam},
    };
    for (const Case& c : cases) EXPECT_EQ(c.device->GetDeviceState(buffer.data(), c.size), c.result) << c.size;
    EXPECT_EQ(keyboard->GetDeviceState(nullptr, 256), input::kErrInvalidParam);
}

TEST_F(InputTest, ScriptedKeysStayUntilReleased) {
    auto keyboard = Acquired(DeviceKind::Keyboard);
    input::ScriptKey(0x1E, true);
    input::ScriptKey(0xC8, true);
    input::ScriptKey(300, true); // not a key: ignored
    std::array<uint8_t, 256> keys{};
    for (int read = 0; read < 2; ++read) {
        keys.fill(0xEE);
        ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(keys[k], (k == 0x1E || k == 0xC8) ? 0x80 : 0) << k;
    }
    input::ScriptKey(0x1E, false);
    ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0xC8], 0x80);
}

TEST_F(InputTest, MouseMovementAddsUpUntilTheNextRead) {
    auto mouse = Acquired(DeviceKind::Mouse);
    input::ScriptMouseMove(3, 4);
    input::ScriptMouseMove(-10, 2, 120);
    input::ScriptMouseMove(0, 0, -360);
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(2, true);
    MouseState state;
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.dx, -7);
    EXPECT_EQ(state.dy, 6);
    EXPECT_EQ(state.dz, -240);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{0x80, 0, 0x80, 0, 0, 0, 0, 0}));

    // Movement starts anew; buttons stay.
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.dy, 0);
    EXPECT_EQ(state.dz, 0);
    EXPECT_EQ(state.buttons[0], 0x80);

    // The short form carries four buttons.
    input::ScriptMouseMove(5, 0);
    input::ScriptMouseButton(3, true);
    std::array<uint8_t, 20> raw;
    raw.fill(0xEE);
    ASSERT_EQ(mouse->GetDeviceState(raw.data(), 16), input::kOk);
    int32_t dx = 0;
    std::memcpy(&dx, raw.data(), 4);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(raw[12], 0x80);
    EXPECT_EQ(raw[15], 0x80);
    EXPECT_EQ(raw[16], 0xEE); // nothing written past the 16 bytes
}

// A click shorter than a frame: both its press and its release come before
// one read. The read after them reports the button down, the next one up;
// a button pressed again while the read still reports it comes once.
TEST_F(InputTest, AButtonPressedAndReleasedBetweenReadsReadsDownOnce) {
    auto mouse = Acquired(DeviceKind::Mouse);
    MouseState state;
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);
    input::ScriptMouseButton(1, true);
    input::ScriptMouseButton(1, false);
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{0x80, 0x80, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{}));

    // A window system that reports only the press (its state read already up).
    input::detail::NoteMouseButtonDown(2);
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons[2], 0x80);
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons[2], 0);
    // Buttons outside 0-7 are not the mouse's.
    input::detail::NoteMouseButtonDown(-1);
    input::detail::NoteMouseButtonDown(8);
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{}));
}

TEST_F(InputTest, MovementSaturatesInsteadOfWrapping) {
    auto mouse = Acquired(DeviceKind::Mouse);
    input::ScriptMouseMove(INT32_MAX, INT32_MIN);
    input::ScriptMouseMove(10, -10);
    MouseState state;
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.dx, INT32_MAX);
    EXPECT_EQ(state.dy, INT32_MIN);
}

TEST_F(InputTest, InjectedFailures) {
    struct Case {
        input::Result result;
        bool needsAcquire;
    } cases[] = {
        {input::kErrInputLost, true},
        {input::kErrNotAcquired, true},
        {input::kErrGeneric, false},
    };
    for (const Case& c : cases) {
        auto mouse = Acquired(DeviceKind::Mouse);
        auto keyboard = Acquired(DeviceKind::Keyboard);
        input::ScriptReadFailures(DeviceKind::Mouse, 2, c.result);
        MouseState state;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ReadMouse(*mouse, state), c.result) << c.result;
            if (c.needsAcquire) {
                EXPECT_EQ(ReadMouse(*mouse, state), input::kErrNotAcquired);
                EXPECT_EQ(mouse->Acquire(), input::kOk);
            }
        }
        EXPECT_EQ(ReadMouse(*mouse, state), input::kOk) << c.result;
        // The other kind was never affected.
        std::array<uint8_t, 256> keys{};
        EXPECT_EQ(ReadKeys(*keyboard, keys), input::kOk);
    }
}

TEST_F(InputTest, CreationFailsWhileScripted) {
    input::ScriptCreateFails(DeviceKind::Keyboard, true);
    EXPECT_EQ(input::CreateInputDevice(DeviceKind::Keyboard, nullptr), nullptr);
    EXPECT_NE(input::CreateInputDevice(DeviceKind::Mouse, nullptr), nullptr);
    input::ScriptCreateFails(DeviceKind::Keyboard, false);
    EXPECT_NE(input::CreateInputDevice(DeviceKind::Keyboard, nullptr), nullptr);
    input::ScriptCreateFails(DeviceKind::Mouse, true);
    input::ResetScript();
    EXPECT_NE(input::CreateInputDevice(DeviceKind::Mouse, nullptr), nullptr);
}

TEST_F(InputTest, LosingTheFocusTakesTheDevicesAway) {
    auto window = shell::CreateMainWindow("Kelvoria", shell::kStyleFramed, {0, 0, 640, 480});
    window->Show(shell::ShowCommand::Normal);
    auto keyboard = Acquired(DeviceKind::Keyboard);
    auto mouse = input::CreateInputDevice(DeviceKind::Mouse, window.get()); // never acquired
    input::ScriptMouseMove(50, 50);
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);

    shell::PostHeadlessActivate(false);
    Drain();
    std::array<uint8_t, 256> keys{};
    EXPECT_EQ(ReadKeys(*keyboard, keys), input::kErrInputLost);
    EXPECT_EQ(ReadKeys(*keyboard, keys), input::kErrNotAcquired);
    MouseState state;
    EXPECT_EQ(ReadMouse(*mouse, state), input::kErrNotAcquired);

    shell::PostHeadlessActivate(true);
    Drain();
    EXPECT_EQ(keyboard->Acquire(), input::kOk);
    EXPECT_EQ(ReadKeys(*keyboard, keys), input::kOk);
    // Movement and presses from before the focus went are not handed over.
    EXPECT_EQ(mouse->Acquire(), input::kOk);
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.buttons[0], 0);
}

TEST_F(InputTest, ScriptedCursor) {
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{0, 0}));
    input::ScriptCursor({640, -3});
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{640, -3}));
    input::ResetScript();
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{0, 0}));
}

} // namespace
