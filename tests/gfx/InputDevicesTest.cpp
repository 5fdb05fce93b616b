// Keyboard and mouse sampling: presses from two snapshots, acquisition,
// lost devices and clearing.
#include "gfx/InputDevices.h"

#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Scripts keyboard, mouse and pointer events through the input platform's test controls and checks
// what CInputDevices reports after its next Poll. State sits in two places: the script, which
// outlives any one device object and is therefore reset around tests and between table cases, and
// the device object, which keeps a current and a previous snapshot. A script call has to come
// before the Poll that should see it. The longer tests describe input as a list of timed events;
// PlayAgainstFrames replays such a list against frames of a chosen pace and returns the presses in
// the order they were reported.
constexpr int kKeyA = 0x1E;
constexpr int kShift = 0x2A;

// Resets the script on both sides of a test. The destructor also runs after a failed ASSERT, so
// held keys or pending read failures do not reach the next test.
class InputDevicesTest : public ::testing::Test {
protected:
    InputDevicesTest() { input::ResetScript(); }
    ~InputDevicesTest() override { input::ResetScript(); }

    // A device object as the engine makes it.
    std::unique_ptr<CInputDevices> Make() {
        auto devices = std::make_unique<CInputDevices>();
        // An ASSERT needs a function returning void, so this is an EXPECT: a failed Create is
        // reported and the test still goes on with the object.
        EXPECT_EQ(devices->Create(nullptr, nullptr), 1);
        // Zeroes the current and the previous snapshot, so the first Poll of a test compares
        // against keys and buttons that are all up.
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
        // The two flags are streamed as digits: a failure message ending in 10 means only the
        // keyboard was made to fail.
        EXPECT_EQ(devices.Create(nullptr, nullptr), c.result) << c.keyboardFails << c.mouseFails;
        // The mouse is set up even when the keyboard is missing.
        EXPECT_EQ(devices.mouseDevice != nullptr, !c.mouseFails);
        EXPECT_EQ(devices.keyboardDevice != nullptr, !c.keyboardFails);
        EXPECT_EQ(devices.joystickDevice, nullptr);
        // Holds in the failing cases too, so active does not tell whether the devices were
        // created; the result and the pointers do.
        EXPECT_EQ(devices.active, 1);
    }
}

TEST_F(InputDevicesTest, AHeldKeyIsOnePress) {
    auto devices = Make();
    input::ScriptKey(kKeyA, true);
    devices->Poll();
    EXPECT_TRUE(devices->KeyDown(kKeyA));
    EXPECT_TRUE(devices->KeyPressed(kKeyA));
    // Nothing was scripted in between, so the key is down in both snapshots: KeyDown stays true
    // while KeyPressed, which needs a change, goes false.
    devices->Poll();
    EXPECT_TRUE(devices->KeyDown(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kKeyA));
    input::ScriptKey(kKeyA, false);
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kKeyA));
    EXPECT_FALSE(devices->KeyPressed(kShift));
}

TEST_F(InputDevicesTest, AKeyTappedBetweenPollsIsOnePress) {
    auto devices = Make();
    devices->Poll();
    input::ScriptKey(kKeyA, true);
    // The key is up again before Poll runs. Reading just the state of that moment would miss the
    // tap, so the press has to survive from the event itself.
    input::ScriptKey(kKeyA, false);
    devices->Poll();
    EXPECT_TRUE(devices->KeyPressed(kKeyA));
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
    devices->Poll();
    EXPECT_FALSE(devices->KeyPressed(kKeyA));
}

// A player against a frame loop of a given pace: presses and releases at
// their times (ms), a frame polling every frameMs after what happened by
// then. What each press looks like to the frames: the key or button, and
// the pointer of the frame that saw it go down.
struct TimedInput {
    // Entries must stand in ascending ms, because PlayAgainstFrames walks the list once and stops
    // at the first entry later than the current frame.
    int ms;
    enum Kind { Key, Button, Pointer } kind;
    int code; // key or button; for Pointer unused
    bool down;
    // Defaulted so that key and button entries can leave it out; it is read for Pointer entries
    // only.
    shell::Point at{};
};
struct SeenPress {
    // The offset of 1000 keeps buttons apart from the key codes used here, so one list can hold
    // both in the order seen.
    int code; // a key, or 1000 + a button
    shell::Point pointer;
    bool operator==(const SeenPress&) const = default;
};

// Time is simulated: now jumps from frame to frame and nothing waits. An entry whose time equals
// the frame's is scripted before that frame's Poll, and entries later than the last frame are not
// played. With a first frame at 5, a pace of 100 and an end of 3000 the polls come at 5, 105 and
// so on to 2905, thirty in all.
std::vector<SeenPress> PlayAgainstFrames(
    CInputDevices& devices, const std::vector<TimedInput>& timeline, int firstFrameMs, int frameMs, int lastMs) {
    std::vector<SeenPress> seen;
    size_t next = 0;
    for (int now = firstFrameMs; now <= lastMs; now += frameMs) {
        for (; next < timeline.size() && timeline[next].ms <= now; ++next) {
            const TimedInput& e = timeline[next];
            if (e.kind == TimedInput::Key) input::ScriptKey(e.code, e.down);
            if (e.kind == TimedInput::Button) input::ScriptMouseButton(e.code, e.down);
            if (e.kind == TimedInput::Pointer) input::ScriptCursor(e.at);
        }
        devices.Poll();
        // Presses reported by the same Poll are listed by ascending key code, then by button, not
        // by time. The same key can appear once per Poll, so a repeated key needs a later frame.
        for (int k = 0; k < CInputDevices::kKeyCount; ++k)
            if (devices.KeyPressed(k)) seen.push_back({k, devices.cursorScreen});
        for (int b = 0; b < 3; ++b)
            if (devices.ButtonClicked(b)) seen.push_back({1000 + b, devices.cursorScreen});
    }
    return seen;
}

// Builds a down and an up entry for each tap, the first tap at 0. A hold of 5 every 8 ms gives
// down 0, up 5, down 8, up 13. holdMs must be less than everyMs, or the entries would no longer be
// in ascending order.
std::vector<TimedInput> Taps(int key, int count, int holdMs, int everyMs) {
    std::vector<TimedInput> timeline;
    for (int i = 0; i < count; ++i) {
        timeline.push_back({i * everyMs, TimedInput::Key, key, true});
        timeline.push_back({i * everyMs + holdMs, TimedInput::Key, key, false});
    }
    return timeline;
}

// However slow or fast the frames come and however the input falls between
// them, each press is seen once, in order.
TEST_F(InputDevicesTest, EveryTapIsOnePressWhateverTheFrameRate) {
    constexpr int kKey2 = 0x03;
    struct Case {
        const char* what;
        int holdMs, everyMs, frameMs;
    };
    const Case cases[] = {
        {"100 ms taps at 10 frames a second", 100, 250, 100},
        {"200 ms taps at 10 frames a second", 200, 400, 100},
        {"tool-sent taps (1 ms) at 60 frames a second", 1, 50, 16},
        {"5 ms taps, 8 ms apart, at 60 frames a second", 5, 8, 16},
        {"a tap a frame for 2 s at 10 frames a second", 40, 100, 100},
    };
    for (const Case& c : cases) {
        // Shifts the frames against the taps in steps of 7 ms, so polls fall before, inside and
        // after the holds. A 100 ms frame gives fifteen phases from 0 to 98, a 16 ms frame gives
        // 0, 7 and 14.
        for (int phase = 0; phase < c.frameMs; phase += 7) {
            SCOPED_TRACE(std::string(c.what) + ", first frame at " + std::to_string(phase) + " ms");
            input::ResetScript();
            auto devices = Make();
            // The 40 extra frames after the last tap leave time for presses still waiting to be
            // reported. Taps 8 ms apart bring two to each 16 ms frame; the ten are over by 77 ms,
            // while polling continues up to 720 ms.
            const auto seen = PlayAgainstFrames(
                *devices, Taps(kKey2, 10, c.holdMs, c.everyMs), phase, c.frameMs, 10 * c.everyMs + 40 * c.frameMs);
            // No pointer entry is played, so each press is expected with the default point.
            EXPECT_EQ(seen, std::vector<SeenPress>(10, SeenPress{kKey2, {}}));
        }
    }
}

TEST_F(InputDevicesTest, AKeyHeldOverManyFramesIsOnePress) {
    auto devices = Make();
    // The polls at 5 to 1405 ms find the key held, fifteen of them, and the one at 1505 is the
    // first after the release. Just the first may report a press.
    const std::vector<TimedInput> held = {{0, TimedInput::Key, kKeyA, true}, {1500, TimedInput::Key, kKeyA, false}};
    EXPECT_EQ(PlayAgainstFrames(*devices, held, 5, 100, 3000), (std::vector<SeenPress>{{kKeyA, {}}}));
}

// Keys tapped within one frame come in the order they were made, and a
// click at the place it was made, although the pointer had moved on before
// the frame.
TEST_F(InputDevicesTest, InputWithinOneFrameKeepsItsOrderAndItsPlace) {
    constexpr int kKeyB = 0x30;
    constexpr int kClick = 1000 + CInputDevices::kButtonLeft;
    const shell::Point station{412, 288}, elsewhere{900, 60};
    const std::vector<TimedInput> timeline = {
        {1, TimedInput::Key, kKeyA, true},
        {4, TimedInput::Key, kKeyA, false},
        {6, TimedInput::Key, kKeyB, true},
        {9, TimedInput::Key, kKeyB, false},
        {20, TimedInput::Pointer, 0, false, station},
        {30, TimedInput::Button, CInputDevices::kButtonLeft, true},
        {60, TimedInput::Button, CInputDevices::kButtonLeft, false},
        {70, TimedInput::Pointer, 0, false, elsewhere},
        {80, TimedInput::Key, kKeyA, true},
        {85, TimedInput::Key, kKeyA, false},
    };
    // One frame after all of it, at 10 frames a second and at 60.
    for (int frameMs : {100, 16}) {
        input::ResetScript();
        auto devices = Make();
        std::vector<int> keys;
        std::vector<shell::Point> clicks;
        // The last entry is at 85 ms, so a first frame at 99 has the whole timeline waiting before
        // any Poll. At 100 ms a frame, ten polls up to 999 must be enough to report it.
        for (const SeenPress& press : PlayAgainstFrames(*devices, timeline, 99, frameMs, 1000)) {
            // Keys and clicks go to separate lists: the order of the keys is checked, and the
            // place of the click, but not where the click falls among the keys.
            if (press.code == kClick)
                clicks.push_back(press.pointer);
            else
                keys.push_back(press.code);
        }
        EXPECT_EQ(keys, (std::vector<int>{kKeyA, kKeyB, kKeyA})) << frameMs;
        EXPECT_EQ(clicks, std::vector<shell::Point>{station}) << frameMs;
    }
}

// A click held for a few frames is one click, where it was pressed.
TEST_F(InputDevicesTest, AClickHeldOverFramesIsOneClick) {
    const shell::Point button{120, 45};
    for (int holdMs : {200, 300, 400}) {
        input::ResetScript();
        auto devices = Make();
        // With polls at 50, 150, 250 and so on, a hold of 200 ms lasts from 10 to 210 and is met
        // by two polls, one of 300 ms by three and one of 400 ms by four.
        const std::vector<TimedInput> click = {
            {0, TimedInput::Pointer, 0, false, button},
            {10, TimedInput::Button, CInputDevices::kButtonLeft, true},
            {10 + holdMs, TimedInput::Button, CInputDevices::kButtonLeft, false},
        };
        EXPECT_EQ(PlayAgainstFrames(*devices, click, 50, 100, 2000),
            (std::vector<SeenPress>{{1000 + CInputDevices::kButtonLeft, button}}))
            << holdMs;
    }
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
    // No new movement was scripted, so the wheel falls back to 0 while the button stays down. The
    // earlier 120 moves to previousMouse, which takes over the deltas as well as the buttons.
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
    // Giving up the devices also clears the key state. The script still holds the key, so the
    // first Poll after SetAcquire(1) finds it down against an up state and reports a press.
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
    // The failure count separates the paths. One lost read followed by a good retry keeps the
    // state, two use up the retry and zero it. A generic error is scripted once: a retry would
    // succeed, so the zeroed state shows that none was made.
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
        // This Poll has to succeed so that key and button are down beforehand; the failures are
        // scripted after it and hit the next one.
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
    // Polled twice so that the key and the button are down in the previous snapshot too. After a
    // single Poll it would still be zero and the checks on it would prove nothing.
    devices->Poll();
    devices->Poll();
    ASSERT_EQ(devices->cursorScreen, (shell::Point{120, 45}));
    // Written by hand, since Create leaves joystickDevice null and no Poll would fill it.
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
    // There is no window here, so client and screen coordinates are the same.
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
    // The window's corner is at (100, 50), so 300 - 100 and 200 - 50 give (200, 150). The literal
    // point also guards against an error shared with ScreenToClient.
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
    // Both device pointers are null by now, so Poll has to cope with missing devices and leave the
    // key up although the script holds it down.
    devices->Poll();
    EXPECT_FALSE(devices->KeyDown(kKeyA));
}

} // namespace
