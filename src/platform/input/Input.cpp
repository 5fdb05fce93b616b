// Keyboard and mouse devices over an input source: the script (headless)
// or the window system's keyboard and mouse.
//
// One lock guards the script, the mouse movement gathered since the last
// read and the list of live devices, so the window backends can take every
// device away when the focus goes, and tests can script from any thread.
#include "platform/input/Input.h"

#include "platform/input/InputBackend.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace input {
namespace {

struct Failures {
    int count = 0;
    Result result = kOk;
};

class Device;

struct State {
    std::mutex lock;
    std::array<uint8_t, 256> keys{};
    std::array<uint8_t, 8> buttons{};
    // Buttons that went down since the last mouse read: a press and its
    // release that both fall between two reads still read as down once.
    std::array<uint8_t, 8> pressedSinceRead{};
    shell::Point cursor;
    int32_t dx = 0, dy = 0, dz = 0;
    std::string typed;
    std::array<Failures, 2> failures{};
    std::array<bool, 2> createFails{};
    std::vector<Device*> devices;
};
State& Shared() {
    static State state;
    return state;
}

// Null stands for the script, so the slot needs no start-up code.
std::atomic<InputSource*> g_source{nullptr};

InputSource& Source() {
    InputSource* source = g_source.load();
    return source ? *source : ScriptedInputSource();
}

// Reads the scripted state; the caller holds its lock.
class Scripted final : public InputSource {
public:
    void ReadKeyboard(std::array<uint8_t, 256>& keys) override { keys = Shared().keys; }
    void ReadMouseButtons(std::array<uint8_t, 8>& buttons) override { buttons = Shared().buttons; }
    shell::Point CursorPos() override { return Shared().cursor; }
};

size_t KindIndex(DeviceKind kind) { return kind == DeviceKind::Keyboard ? 0 : 1; }

class Device final : public InputDevice {
public:
    explicit Device(DeviceKind kind) : kind_(kind) {
        State& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        s.devices.push_back(this);
    }
    ~Device() override {
        State& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        std::erase(s.devices, this);
    }

    Result Acquire() override {
        std::lock_guard<std::mutex> guard(Shared().lock);
        acquired_ = Acquired::Yes;
        return kOk;
    }
    Result Unacquire() override {
        std::lock_guard<std::mutex> guard(Shared().lock);
        acquired_ = Acquired::No;
        return kOk;
    }

    Result GetDeviceState(void* out, uint32_t size) override {
        if (!out) return kErrInvalidParam;
        if (kind_ == DeviceKind::Keyboard ? size != 256 : (size != sizeof(MouseState) && size != 16))
            return kErrInvalidParam;
        State& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        if (acquired_ == Acquired::No) return kErrNotAcquired;
        if (acquired_ == Acquired::Lost) {
            acquired_ = Acquired::No;
            return kErrInputLost;
        }
        Failures& failures = s.failures[KindIndex(kind_)];
        if (failures.count > 0) {
            --failures.count;
            if (failures.result == kErrInputLost || failures.result == kErrNotAcquired) acquired_ = Acquired::No;
            return failures.result;
        }
        if (kind_ == DeviceKind::Keyboard) {
            std::array<uint8_t, 256> keys{};
            Source().ReadKeyboard(keys);
            std::memcpy(out, keys.data(), keys.size());
            return kOk;
        }
        MouseState state;
        state.dx = s.dx;
        state.dy = s.dy;
        state.dz = s.dz;
        s.dx = s.dy = s.dz = 0;
        Source().ReadMouseButtons(state.buttons);
        for (size_t b = 0; b < state.buttons.size(); ++b) state.buttons[b] |= s.pressedSinceRead[b];
        s.pressedSinceRead = {};
        std::memcpy(out, &state, size);
        return kOk;
    }

    // Called with the lock held.
    void TakeAway() {
        if (acquired_ == Acquired::Yes) acquired_ = Acquired::Lost;
    }

private:
    enum class Acquired { No, Yes, Lost };
    DeviceKind kind_;
    Acquired acquired_ = Acquired::No;
};

} // namespace

std::unique_ptr<InputDevice> CreateInputDevice(DeviceKind kind, shell::Window* /*window*/) {
    {
        State& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.createFails[KindIndex(kind)]) return nullptr;
    }
    return std::make_unique<Device>(kind);
}

void UseInputSource(InputSource& source) { g_source = &source; }

InputSource& ScriptedInputSource() {
    static Scripted source;
    return source;
}

shell::Point GetCursorPos() {
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Source().CursorPos();
}

void ScriptKey(int gameKeyCode, bool down) {
    if (gameKeyCode < 0 || gameKeyCode > 255) return;
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.keys[static_cast<size_t>(gameKeyCode)] = down ? 0x80 : 0;
}

void ScriptMouseMove(int32_t dx, int32_t dy, int32_t wheel) { detail::AddMouseMotion(dx, dy, wheel); }

void ScriptMouseButton(int button, bool down) {
    if (button < 0 || button > 7) return;
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.buttons[static_cast<size_t>(button)] = down ? 0x80 : 0;
    if (down) s.pressedSinceRead[static_cast<size_t>(button)] = 0x80;
}

void ScriptCursor(shell::Point screen) {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursor = screen;
}

void ScriptText(std::string_view utf8) {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.typed.append(utf8);
}

std::string TakeTypedText() {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return std::exchange(s.typed, std::string());
}

void ScriptReadFailures(DeviceKind kind, int count, Result result) {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failures[KindIndex(kind)] = Failures{std::max(count, 0), result};
}

void ScriptCreateFails(DeviceKind kind, bool fails) {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.createFails[KindIndex(kind)] = fails;
}

void ResetScript() {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.keys = {};
    s.buttons = {};
    s.pressedSinceRead = {};
    s.cursor = {};
    s.dx = s.dy = s.dz = 0;
    s.typed.clear();
    s.failures = {};
    s.createFails = {};
}

namespace detail {

void NotifyFocusLost() {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    for (Device* device : s.devices) device->TakeAway();
    // Movement and presses made while the window had no focus are not the
    // game's.
    s.dx = s.dy = s.dz = 0;
    s.pressedSinceRead = {};
}

void NoteMouseButtonDown(int button) {
    if (button < 0 || button > 7) return;
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pressedSinceRead[static_cast<size_t>(button)] = 0x80;
}

void AddMouseMotion(int32_t dx, int32_t dy, int32_t dz) {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    // Saturate rather than wrap when nobody reads for a long time.
    auto add = [](int32_t& total, int32_t delta) {
        const int64_t sum = int64_t(total) + delta;
        total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    };
    add(s.dx, dx);
    add(s.dy, dy);
    add(s.dz, dz);
}

} // namespace detail
} // namespace input
