// Keyboard and mouse sampling: presses from two snapshots, acquisition,
// lost devices and clearing.
#include "gfx/InputDevices.h"

#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kKeyA = 0x1E;
constexpr int kShift = 0x2A;

class InputDevicesTest : public ::testing::Test {
protected:
    InputDevicesTest() { input::ResetScript(); }
    ~InputDevicesTest() override { input::ResetScript(); }

    // A device object as the engine makes it.
    std::unique_ptr<CInputDevices> Make() {
        auto devices = std::make_unique<CInputDevices>();
        EXPECT_EQ(devices->Create(nullptr, nullptr), 1);
        devices->ClearState();
        return devices;
    }
};

TEST_F(InputDevicesTest, CreateNeedsBothKeyboardAndMouse) {
    struct Case {
        bool keyboardFails, mouseFails;
        int result;
    };
    const Case cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        input::ResetScript();
        input::ScriptCreateFails(input::DeviceKind::Keyboard, c.keyboardFails);
        input::ScriptCreateFails(input::DeviceKind::Mouse, c.mouseFails);
        CInputDevices devices;
        EXPECT_EQ(devices.Create(nullptr, nullptr), c.result) << c.keyboardFails << c.mouseFails;
        // The mouse is set up even when the keyboard is missing.
        EXPECT_EQ(devices.mouseDevice != nullptr, !c.mouseFails);
        EXPECT_EQ(devices.keyboardDevice != nullptr, !c.keyboardFails);
        EXPECT_EQ(devices.joystickDevice, nullptr);
        EXPECT_EQ(devices.active, 1);
    }
}

TEST_F(InputDevicesTest, AHeldKeyIsOnePress) {
    auto devices = Make();
    input::ScriptKey(kKeyA, true);
    devices->Poll();
    EXPECT_TRUE(devices->KeyDown(kKeyA));
    EXPECT_TRUE(devices->KeyPressed(kKeyA));
    devices->Poll();
    EXPECT_TRUE(devices->KeyDown(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kKeyA));
    input::ScriptKey(kKeyA, false);
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kShift));
}

TEST_F(InputDevicesTest, AKeyPressedAndReleasedBetweenPollsIsNotSeen) {
    auto devices = Make();
    devices->Poll();
    input::ScriptKey(kKeyA, true);
    input::ScriptKey(kKeyA, false);
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
}

TEST_F(InputDevicesTest, AHeldButtonIsOneClickAndTheWheelIsThisFramesDelta) {
    auto devices = Make();
    input::ScriptMouseButton(CInputDevices::kButtonLeft, true);
    input::ScriptMouseMove(3, -4, 120);
    devices->Poll();
    EXPECT_TRUE(devices->ButtonDown(CInputDevices::kButtonLeft));
    EXPECT_TRUE(devices->ButtonClicked(CInputDevices::kButtonLeft));
    EXPECT_FALSE(devices->ButtonClicked(CInputDevices::kButtonRight));
    EXPECT_EQ(devices->mouse.dx, 3);
    EXPECT_EQ(devices->mouse.dy, -4);
    EXPECT_EQ(devices->WheelDelta(), 120);
    devices->Poll();
    EXPECT_TRUE(devices->ButtonDown(CInputDevices::kButtonLeft));
    EXPECT_FALSE(devices->ButtonClicked(CInputDevices::kButtonLeft));
    EXPECT_EQ(devices->WheelDelta(), 0);
    EXPECT_EQ(devices->previousMouse.dz, 120);
}

TEST_F(InputDevicesTest, AfterReactivationAStillHeldKeyIsANewPress) {
    auto devices = Make();
    input::ScriptKey(kKeyA, true);
    devices->Poll();
    devices->SetAcquire(0);
    EXPECT_FALSE(devices->KeyDown(kKeyA));
    // Inactive: polls change nothing.
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
    devices->SetAcquire(1);
    devices->Poll();
    EXPECT_TRUE(devices->KeyPressed(kKeyA));
}

TEST_F(InputDevicesTest, ALostDeviceIsAcquiredAndReadOnceMore) {
    struct Case {
        const char* what;
        input::DeviceKind kind;
        int failures;
        input::Result result;
        bool zeroed;
    };
    const Case cases[] = {
        {"keyboard lost once: the retry reads", input::DeviceKind::Keyboard, 1, input::kErrInputLost, false},
        {"keyboard not acquired once: the retry reads", input::DeviceKind::Keyboard, 1, input::kErrNotAcquired, false},
        {"keyboard lost twice: zero this frame", input::DeviceKind::Keyboard, 2, input::kErrInputLost, true},
        {"keyboard other failure: zero, no retry", input::DeviceKind::Keyboard, 1, input::kErrGeneric, true},
        {"mouse lost once: the retry reads", input::DeviceKind::Mouse, 1, input::kErrInputLost, false},
        {"mouse lost twice: zero this frame", input::DeviceKind::Mouse, 2, input::kErrInputLost, true},
        {"mouse other failure: zero, no retry", input::DeviceKind::Mouse, 1, input::kErrGeneric, true},
    };
    for (const Case& c : cases) {
        input::ResetScript();
        auto devices = Make();
        input::ScriptKey(kKeyA, true);
        input::ScriptMouseButton(CInputDevices::kButtonRight, true);
        devices->Poll();
        input::ScriptReadFailures(c.kind, c.failures, c.result);
        devices->Poll();
        const bool keyboard = c.kind == input::DeviceKind::Keyboard;
        const bool down = keyboard ? devices->KeyDown(kKeyA) : devices->ButtonDown(CInputDevices::kButtonRight);
        EXPECT_EQ(down, !c.zeroed) << c.what;
        // The previous state keeps last frame's values, so the loss makes no
        // false press now.
        if (keyboard) {
            EXPECT_EQ(devices->previousKeys[kKeyA], 0x80) << c.what;
        } else {
            EXPECT_NE(devices->previousMouse.buttons[CInputDevices::kButtonRight], 0) << c.what;
        }
        EXPECT_FALSE(devices->KeyPressed(kKeyA)) << c.what;
        EXPECT_FALSE(devices->ButtonClicked(CInputDevices::kButtonRight)) << c.what;
        // The other device read normally.
        if (keyboard) {
            EXPECT_TRUE(devices->ButtonDown(CInputDevices::kButtonRight)) << c.what;
        } else {
            EXPECT_TRUE(devices->KeyDown(kKeyA)) << c.what;
        }
    }
}

TEST_F(InputDevicesTest, ClearStateKeepsTheCursor) {
    auto devices = Make();
    input::ScriptCursor({120, 45});
    input::ScriptKey(kKeyA, true);
    input::ScriptMouseButton(CInputDevices::kButtonLeft, true);
    devices->Poll();
    devices->Poll();
    ASSERT_EQ(devices->cursorScreen, (shell::Point{120, 45}));
    devices->joystick[3] = 9;
    devices->ClearState();
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(devices->keys[k], 0) << k;
        EXPECT_EQ(devices->previousKeys[k], 0) << k;
    }
    EXPECT_EQ(devices->joystick[3], 0);
    EXPECT_FALSE(devices->ButtonDown(CInputDevices::kButtonLeft));
    EXPECT_EQ(devices->previousMouse.buttons[CInputDevices::kButtonLeft], 0);
    EXPECT_EQ(devices->cursorScreen, (shell::Point{120, 45}));
    EXPECT_EQ(devices->cursorClient, (shell::Point{120, 45}));
}

TEST_F(InputDevicesTest, TheClientCursorIsInTheWindowsCoordinates) {
    auto window = shell::CreateMainWindow("input", shell::kStylePopup, shell::Rect{100, 50, 740, 530});
    ASSERT_TRUE(window);
    CInputDevices devices;
    ASSERT_EQ(devices.Create(nullptr, window.get()), 1);
    input::ScriptCursor({300, 200});
    devices.Poll();
    EXPECT_EQ(devices.cursorScreen, (shell::Point{300, 200}));
    EXPECT_EQ(devices.cursorClient, window->ScreenToClient({300, 200}));
    EXPECT_EQ(devices.cursorClient, (shell::Point{200, 150}));
    devices.Release();
}

TEST_F(InputDevicesTest, ReleaseDropsTheDevices) {
    auto devices = Make();
    devices->Release();
    EXPECT_EQ(devices->keyboardDevice, nullptr);
    EXPECT_EQ(devices->mouseDevice, nullptr);
    // Polling afterwards reads nothing and does not fail.
    input::ScriptKey(kKeyA, true);
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
}

} // namespace
