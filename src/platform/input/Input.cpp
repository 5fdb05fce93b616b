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
#include <deque>
#include <mutex>
#include <optional>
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

// Presses and releases not read yet are kept, at most this many a device;
// beyond that the oldest is taken into the state unseen (nobody reads, as
// while the game ignores input).
constexpr size_t kMaxPendingChanges = 64;
constexpr uint8_t kDown = 0x80;

// The keys or buttons of one device: the state the last read handed over,
// the state after every change noted, and the changes between the two.
template<size_t N>
struct ChangeQueue {
    struct Change {
        uint8_t code = 0;
        bool down = false;
        shell::Point at;
    };
    std::array<uint8_t, N> seen{};
    std::array<uint8_t, N> latest{};
    std::deque<Change> pending;

    void Note(size_t code, bool down, shell::Point at) {
        const uint8_t value = down ? kDown : 0;
        if (code >= N || latest[code] == value) return;
        latest[code] = value;
        if (pending.size() == kMaxPendingChanges) {
            seen[pending.front().code] = pending.front().down ? kDown : 0;
            pending.pop_front();
        }
        pending.push_back(Change{uint8_t(code), down, at});
    }

    // One read: with nothing pending, the state as the source has it now;
    // else the changes in order up to the first that would undo one taken
    // by this read or have happened elsewhere. Returns where the changes
    // taken happened, if any.
    std::optional<shell::Point> Read(const std::array<uint8_t, N>& now, std::array<uint8_t, N>& out) {
        std::optional<shell::Point> at;
        if (pending.empty()) {
            seen = now;
            latest = now;
        } else {
            std::array<bool, N> taken{};
            while (!pending.empty()) {
                const Change& c = pending.front();
                if (taken[c.code] || (at && *at != c.at)) break;
                taken[c.code] = true;
                seen[c.code] = c.down ? kDown : 0;
                at = c.at;
                pending.pop_front();
            }
        }
        out = seen;
        return at;
    }

    void Discard() {
        pending.clear();
        seen = latest;
    }
};

struct State {
    std::mutex lock;
    ChangeQueue<256> keys;
    ChangeQueue<8> buttons;
    shell::Point cursor;
    // Where the button change of the last mouse read happened, while that
    // read is the last.
    std::optional<shell::Point> readCursor;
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

// Reads the scripted state; the caller holds its lock. The script notes
// every change, so the state after the last one is the script's.
class Scripted final : public InputSource {
public:
    void ReadKeyboard(std::array<uint8_t, 256>& keys) override { keys = Shared().keys.latest; }
    void ReadMouseButtons(std::array<uint8_t, 8>& buttons) override { buttons = Shared().buttons.latest; }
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
            std::array<uint8_t, 256> now{}, keys{};
            Source().ReadKeyboard(now);
            (void)s.keys.Read(now, keys);
            std::memcpy(out, keys.data(), keys.size());
            return kOk;
        }
        MouseState state;
        state.dx = s.dx;
        state.dy = s.dy;
        state.dz = s.dz;
        s.dx = s.dy = s.dz = 0;
        std::array<uint8_t, 8> now{};
        Source().ReadMouseButtons(now);
        s.readCursor = s.buttons.Read(now, state.buttons);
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
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.readCursor ? *s.readCursor : Source().CursorPos();
}

void DiscardPendingInput() {
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.keys.Discard();
    s.buttons.Discard();
    s.readCursor.reset();
}

void ScriptKey(int gameKeyCode, bool down) { detail::NoteKey(gameKeyCode, down); }

void ScriptMouseMove(int32_t dx, int32_t dy, int32_t wheel) { detail::AddMouseMotion(dx, dy, wheel); }

void ScriptMouseButton(int button, bool down) {
    State& s = Shared();
    shell::Point at;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        at = s.cursor;
    }
    detail::NoteMouseButton(button, down, at);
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
    s.cursor = {};
    s.readCursor.reset();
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
    // Movement, presses and releases made while the window had no focus
    // are not the game's: the reads after it take the state as it is.
    s.dx = s.dy = s.dz = 0;
    s.keys.pending.clear();
    s.buttons.pending.clear();
    s.readCursor.reset();
}

void NoteKey(int gameKeyCode, bool down) {
    if (gameKeyCode < 0 || gameKeyCode > 255) return;
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.keys.Note(size_t(gameKeyCode), down, shell::Point{});
}

void NoteMouseButton(int button, bool down, shell::Point screen) {
    if (button < 0 || button > 7) return;
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.buttons.Note(size_t(button), down, screen);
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
