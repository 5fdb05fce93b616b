/*
 * Drives keyboard and mouse devices with scripted keys, buttons, movement and cursor positions,
 * then checks what the reads hand over. Changes made between reads wait in order, and one read
 * takes several of them but stops before it would show a press and its release together. Movement
 * is summed until a read takes it, while keys and buttons stay down until released. A device must
 * be acquired before it can be read; losing the focus, or certain failures, take that away until
 * the next Acquire. The scripted state lives outside the devices, so ResetScript is what clears it
 * within a test.
 */
#include "platform/input/Input.h"

#include "platform/input/InputBackend.h"

#include "platform/shell/ShellTestSupport.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using input::DeviceKind;
using input::MouseState;

class InputTest : public kvtest::ShellTest {
protected:
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a device. If creation fails, the failure is recorded and the pointer returned
    // is null.
    std::unique_ptr<input::InputDevice> Acquired(DeviceKind kind) {
        auto device = input::CreateInputDevice(kind, nullptr);
        EXPECT_NE(device, nullptr);
        if (device) {
            EXPECT_EQ(device->Acquire(), input::kOk);
        }
        return device;
    }
    // One byte per key, 0x80 for down and 0 for up, indexed by key code.
    static input::Result ReadKeys(input::InputDevice& device, std::array<uint8_t, 256>& keys) {
        return device.GetDeviceState(keys.data(), 256);
    }
    // Reads the full form: three movement values of four bytes and eight button bytes, 20 in all.
    static input::Result ReadMouse(input::InputDevice& device, MouseState& state) {
        return device.GetDeviceState(&state, sizeof state);
    }
};

// The refusal is checked both before the first Acquire and after Unacquire, so a device given back
// is as unreadable as a new one.
TEST_F(InputTest, ReadsNeedAcquire) {
    for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse}) {
        auto device = input::CreateInputDevice(kind, nullptr);
        ASSERT_NE(device, nullptr);
        // Large enough for either kind; the size passed with it is what tells the two apart.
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
    // Larger than the biggest size in the table, so a read that accepted a wrong size would still
    // stay inside the buffer.
    std::array<uint8_t, 300> buffer{};
    // Holds plain pointers; the two devices above own the objects and outlive the table.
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
    // The size is right here, so it is the null buffer alone that is refused.
    EXPECT_EQ(keyboard->GetDeviceState(nullptr, 256), input::kErrInvalidParam);
}

TEST_F(InputTest, ScriptedKeysStayUntilReleased) {
    auto keyboard = Acquired(DeviceKind::Keyboard);
    input::ScriptKey(0x1E, true);
    input::ScriptKey(0xC8, true);
    input::ScriptKey(300, true); // not a key: ignored
    std::array<uint8_t, 256> keys{};
    // Read twice, because a read must not release a key that is still held.
    for (int read = 0; read < 2; ++read) {
        // Filled with a value that is neither up nor down, so a byte the read failed to write
        // would show.
        keys.fill(0xEE);
        ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(keys[k], (k == 0x1E || k == 0xC8) ? 0x80 : 0) << k;
    }
    // Releasing one key must leave the other down.
    input::ScriptKey(0x1E, false);
    ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0xC8], 0x80);
}

TEST_F(InputTest, MouseMovementAddsUpUntilTheNextRead) {
    auto mouse = Acquired(DeviceKind::Mouse);
    input::ScriptMouseMove(3, 4);
    // The third argument is the wheel. The sums are 3 − 10 + 0 = −7 for x, 4 + 2 + 0 = 6 for y and
    // 120 − 360 = −240 for the wheel.
    input::ScriptMouseMove(-10, 2, 120);
    input::ScriptMouseMove(0, 0, -360);
    input::ScriptMouseButton(0, true);
    // Presses of different buttons do not hold each other up: both are down in the same read.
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
    // A marker value, to show below that the short read leaves the bytes after its 16 alone.
    raw.fill(0xEE);
    ASSERT_EQ(mouse->GetDeviceState(raw.data(), 16), input::kOk);
    int32_t dx = 0;
    std::memcpy(&dx, raw.data(), 4);
    EXPECT_EQ(dx, 5);
    // The buttons follow twelve bytes of movement, so byte 12 is button 0, still held from before,
    // and byte 15 is button 3, pressed just now.
    EXPECT_EQ(raw[12], 0x80);
    EXPECT_EQ(raw[15], 0x80);
    EXPECT_EQ(raw[16], 0xEE); // nothing written past the 16 bytes
}

// A click shorter than a frame: both its press and its release come before
// one read. The read after them reports the button down, the next one up.
TEST_F(InputTest, AButtonPressedAndReleasedBetweenReadsReadsDownOnce) {
    auto mouse = Acquired(DeviceKind::Mouse);
    MouseState state;
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);
    input::ScriptMouseButton(1, true);
    input::ScriptMouseButton(1, false);
    // The right button's click comes after the left's.
    const std::array<std::array<uint8_t, 8>, 4> reads = {{
        {0x80, 0, 0, 0, 0, 0, 0, 0},
        {0, 0x80, 0, 0, 0, 0, 0, 0},
        {},
        {},
    }};
    // Read 1 takes the left press and stops at its release. Read 2 takes that release and the
    // right press together, since they are different buttons, and stops at the right release. Read
    // 3 takes that one, and read 4 finds nothing left.
    for (const auto& expected : reads) {
        ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
        EXPECT_EQ(state.buttons, expected);
    }

    // The window system's notes: buttons outside 0-7 are not the mouse's.
    input::detail::NoteMouseButton(2, true, {});
    input::detail::NoteMouseButton(2, false, {});
    input::detail::NoteMouseButton(-1, true, {});
    // One past the last of the eight button bytes. Neither this nor −1 may appear in a read or
    // delay the click of button 2.
    input::detail::NoteMouseButton(8, true, {});
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{0, 0, 0x80, 0, 0, 0, 0, 0}));
    ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
    EXPECT_EQ(state.buttons, (std::array<uint8_t, 8>{}));
}

// Key changes made between reads, and the keys each read after them finds
// down: every press and release is read once, in the order made, and a
// press and its release never by the same read.
TEST_F(InputTest, EachKeyChangeIsReadOnceInOrder) {
    constexpr int A = 0x1E, B = 0x30, Shift = 0x2A;
    struct Change {
        int key;
        bool down;
    };
    // Each entry of reads lists the keys down after one read, in read order; an empty entry means
    // that no key is down.
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::vector<std::vector<int>> reads;
    };
    // A read ends before a change to a key it has already changed. For two taps, A's press is read
    // alone; A's release and B's press come next, together; B's release is last. Tapping A twice
    // therefore needs four reads, down, up, down, up, since all four changes are to one key.
    const Case cases[] = {
        {"a tap between two reads: down, then up", {{A, true}, {A, false}}, {{A}, {}, {}}},
        {"two taps: one a read, in order", {{A, true}, {A, false}, {B, true}, {B, false}}, {{A}, {B}, {}}},
        {"the same key tapped twice", {{A, true}, {A, false}, {A, true}, {A, false}}, {{A}, {}, {A}, {}}},
        {"overlapping presses: down together, then up together", {{A, true}, {B, true}, {A, false}, {B, false}},
            {{A, B}, {}}},
        {"a held key repeating: one press", {{A, true}, {A, true}, {A, true}}, {{A}, {A}, {A}}},
        {"a release of a key that is up: nothing", {{A, false}}, {{}, {}}},
        {"Shift held over a tap", {{Shift, true}, {A, true}, {A, false}, {Shift, false}}, {{Shift, A}, {}}},
        {"not keys: ignored", {{-1, true}, {256, true}}, {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left behind. The repeating case ends with A held, and the one
        // after it expects A to be up.
        input::ResetScript();
        auto keyboard = Acquired(DeviceKind::Keyboard);
        // The whole list is scripted before the first read, so the reads have to sort the changes
        // out by themselves.
        for (const Change& change : c.changes) input::ScriptKey(change.key, change.down);
        for (const std::vector<int>& down : c.reads) {
            std::array<uint8_t, 256> keys{};
            ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
            std::array<uint8_t, 256> expected{};
            for (int k : down) expected[size_t(k)] = 0x80;
            // Compares all 256 bytes, so a stray key fails the case as well as a missing one.
            EXPECT_EQ(keys, expected);
        }
    }
}

// The pointer of a read that handed over a button change is where the
// change was made, even when the pointer has moved on by the read; a read
// without a change has the pointer where it is.
TEST_F(InputTest, AButtonChangeIsReadWhereItHappened) {
    auto mouse = Acquired(DeviceKind::Mouse);
    // Three different points, so each read's pointer tells which change it came from.
    const shell::Point clicked{200, 150}, movedOn{620, 410}, releasedAt{300, 160};
    input::ScriptCursor(clicked);
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);
    input::ScriptCursor(movedOn);
    input::ScriptMouseButton(1, true);
    input::ScriptCursor(releasedAt);
    input::ScriptMouseButton(1, false);
    input::ScriptCursor(movedOn);
    struct Read {
        uint8_t left, right;
        shell::Point pointer;
    };
    // The left release and the right press are to different buttons but were made at different
    // points, so they come in separate reads, unlike two such changes made in one place. The last
    // read has no change left and gives the current position.
    const Read reads[] = {
        {0x80, 0, clicked},
        {0, 0, clicked},
        {0, 0x80, movedOn},
        {0, 0, releasedAt},
        {0, 0, movedOn},
    };
    for (const Read& r : reads) {
        MouseState state;
        ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
        EXPECT_EQ(state.buttons[0], r.left);
        EXPECT_EQ(state.buttons[1], r.right);
        // Asked for after the read, because it is the read that moves the reported pointer to
        // where its change was made.
        EXPECT_EQ(input::GetCursorPos(), r.pointer);
    }
}

// Changes nobody reads (a game that ignores input) are dropped: the next
// reads see the state as it is, and none of the dropped presses.
TEST_F(InputTest, DiscardedChangesAreNotRead) {
    auto keyboard = Acquired(DeviceKind::Keyboard);
    auto mouse = Acquired(DeviceKind::Mouse);
    // This key is still held when the changes are dropped, so it must read as down: discarding
    // removes the waiting changes, not the state they led to.
    input::ScriptKey(0x1E, true);
    input::ScriptKey(0x30, true);
    input::ScriptKey(0x30, false);
    input::ScriptCursor({10, 10});
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);
    input::ScriptCursor({90, 90});
    input::DiscardPendingInput();
    std::array<uint8_t, 256> keys{};
    MouseState state;
    // A second read would show a change that had been put off instead of dropped.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
        EXPECT_EQ(keys[0x1E], 0x80);
        EXPECT_EQ(keys[0x30], 0);
        ASSERT_EQ(ReadMouse(*mouse, state), input::kOk);
        EXPECT_EQ(state.buttons[0], 0);
        // The dropped click was made at (10, 10); the pointer must not go back there.
        EXPECT_EQ(input::GetCursorPos(), (shell::Point{90, 90}));
    }
}

// Far more changes than are kept between two reads: the oldest go into the
// state unseen, the newest are read in order, and the reads end in the
// state as it is.
TEST_F(InputTest, ALongRunOfUnreadChangesEndsInTheStateAsItIs) {
    auto keyboard = Acquired(DeviceKind::Keyboard);
    // 500 taps of one key make 1000 changes, and no two neighbouring ones can share a read.
    for (int tap = 0; tap < 500; ++tap) {
        input::ScriptKey(0x1E, true);
        input::ScriptKey(0x1E, false);
    }
    // Pressed last and not released, so it has to be down by the final read even though older
    // changes were given up.
    input::ScriptKey(0x30, true);
    std::array<uint8_t, 256> keys{};
    int presses = 0;
    uint8_t before = 0;
    for (int read = 0; read < 100; ++read) {
        ASSERT_EQ(ReadKeys(*keyboard, keys), input::kOk);
        // Counts a press when the key goes from up to down, so a key staying down over several
        // reads counts once.
        if (keys[0x1E] && !before) ++presses;
        before = keys[0x1E];
    }
    // At least one tap must still be read as a press: folding the whole run into the final state
    // would give 0.
    EXPECT_GT(presses, 0);
    EXPECT_LT(presses, 500);
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0x30], 0x80);
}

// Adding 10 to INT32_MAX with wrapping would give −2147483639, a jump the opposite way; the sum
// stays at the limit instead. The same holds downwards for INT32_MIN.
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
        // True for the results that also take the device away, so that it must be acquired again;
        // the generic error leaves it acquired.
        bool needsAcquire;
    } cases[] = {
        {input::kErrInputLost, true},
        {input::kErrNotAcquired, true},
        {input::kErrGeneric, false},
    };
    for (const Case& c : cases) {
        auto mouse = Acquired(DeviceKind::Mouse);
        auto keyboard = Acquired(DeviceKind::Keyboard);
        // Sets the next two mouse reads to fail; each pass of the loop below uses up one.
        input::ScriptReadFailures(DeviceKind::Mouse, 2, c.result);
        MouseState state;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ReadMouse(*mouse, state), c.result) << c.result;
            if (c.needsAcquire) {
                // This refusal comes from the device not being acquired and must not use up a
                // scripted failure: otherwise the second pass would read successfully instead of
                // failing.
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

// The refusal is set per kind and shows as a null device. It can be lifted by hand, as for the
// keyboard, or by ResetScript, as for the mouse.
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
    // Left unacquired to show that a device which was not held reports not acquired after the
    // focus goes, while the keyboard reports a loss.
    auto mouse = input::CreateInputDevice(DeviceKind::Mouse, window.get()); // never acquired
    input::ScriptMouseMove(50, 50);
    input::ScriptMouseButton(0, true);
    input::ScriptMouseButton(0, false);

    shell::PostHeadlessActivate(false);
    // The activation change is posted, so it takes effect when the messages are worked through
    // here.
    Drain();
    std::array<uint8_t, 256> keys{};
    // The loss is reported by one read; after that the device is simply not acquired until Acquire
    // is called again.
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
    // The 50 scripted before the focus went must be gone, and so must the click, which would
    // otherwise read as a press here.
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.buttons[0], 0);
}

TEST_F(InputTest, ScriptedCursor) {
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{0, 0}));
    // A negative coordinate is kept as given, not clamped to 0, and ResetScript puts the cursor
    // back at the origin.
    input::ScriptCursor({640, -3});
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{640, -3}));
    input::ResetScript();
    EXPECT_EQ(input::GetCursorPos(), (shell::Point{0, 0}));
}

} // namespace
