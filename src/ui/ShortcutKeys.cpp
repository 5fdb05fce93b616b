/*
 * Keeps the key bindings of the commands, tests them against the keyboard of this frame and the
 * last, and reads and writes them as a file. The command number is the index into the table, and
 * each command has two combinations, either of which fires it. IsShortcutDown answers for a key
 * held, PollShortcutKeys for a fresh press and its repeats; both leave their answer in
 * ShortcutLastTest, which the zoom panel's scrolling reads. One repeat state serves all commands,
 * so it belongs to the command pressed last. Files are parsed into a copy of the table, so a
 * refused file changes no binding.
 */
#include "ui/ShortcutKeys.h"

#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "sim/PlayState.h"
#include "ui/KeyCodes.h"

#include <algorithm>
#include <vector>

namespace {

// Two modifiers of 0 mean that the key must be pressed alone. The three functions below name the
// left and right variant of a modifier, and either one will do.
constexpr KeyCombination Plain(int32_t k) { return {k, 0, 0}; }
constexpr KeyCombination Shift(int32_t k) { return {k, key::kLeftShift, key::kRightShift}; }
constexpr KeyCombination Ctrl(int32_t k) { return {k, key::kLeftCtrl, key::kRightCtrl}; }
constexpr KeyCombination Alt(int32_t k) { return {k, key::kLeftAlt, key::kRightAlt}; }
// A command bound alike in both sets.
constexpr ShortcutDefaultRecord Both(KeyCombination c) { return {c, c}; }

// The eight modifier keys: a combination without modifier does not fire
// while any of them is held.
constexpr int32_t kModifierKeys[] = {key::kLeftShift, key::kRightShift, key::kLeftCtrl, key::kRightCtrl, key::kLeftAlt,
    key::kRightAlt, key::kLeftWindows, key::kRightWindows};

// The keyboard state has a byte a key; a key is down while its bit 7 is set.
constexpr uint8_t kKeyDownBit = 0x80;
constexpr int32_t kKeyCodeLimit = 256;

// A key whose file code does not fit the keyboard state cannot be bound.
bool IsKeyCode(int32_t code) { return code >= 0 && code < kKeyCodeLimit; }

// The keyboard of this frame and the last; all up without input devices.
struct Keyboard {
    // The pointer is fetched whenever a Keyboard is made, and one is made for each test, so no old
    // device object is held between frames.
    const CInputDevices* devices = SingletonTable.inputDevices;

    bool Down(int32_t code) const {
        // Code 0 stands for an unbound key and is never down, which lets empty combinations go
        // through the tests unharmed. The upper limit keeps the index inside the key state.
        return devices && code > 0 && code < kKeyCodeLimit && (devices->keys[size_t(code)] & kKeyDownBit) != 0;
    }
    // A key held over several frames counts once, in the frame where its previous byte was still
    // 0.
    bool WentDown(int32_t code) const { return Down(code) && devices->previousKeys[size_t(code)] == 0; }
    bool AnyModifierDown() const {
        for (int32_t m : kModifierKeys)
            if (Down(m)) return true;
        return false;
    }
};

enum class KeyTest { Held, Pressed };

bool Qualifies(const Keyboard& keyboard, int32_t code, KeyTest test) {
    return test == KeyTest::Held ? keyboard.Down(code) : keyboard.WentDown(code);
}

// A combination with a modifier matches while either variant is held; one
// without matches only while no modifier key is held. A key of 0 never
// qualifies.
bool Matches(const Keyboard& keyboard, const KeyCombination& c, KeyTest test) {
    // This keeps a plain key apart from the same key with a modifier. In the letter set S alone is
    // command 30 and Shift+S is command 48; without the modifier test, Shift+S would fire both.
    if (c.modifierA == 0 && c.modifierB == 0) return Qualifies(keyboard, c.key, test) && !keyboard.AnyModifierDown();
    // The modifier has to be held but not newly pressed; only the key itself is put to the test
    // asked for. Further modifiers are not looked at, so Ctrl+Shift+C still matches Ctrl+C.
    return (keyboard.Down(c.modifierA) || keyboard.Down(c.modifierB)) && Qualifies(keyboard, c.key, test);
}

// Command 0 is "no shortcut" in every control record; it never fires, even
// when a file gave its record a binding.
bool IsCommand(int command) { return command > 0 && command < kShortcutCommandCount; }

bool RecordMatches(int command, KeyTest test) {
    // The check comes before the table is indexed, so a command number out of range gives false.
    if (!IsCommand(command)) return false;
    const Keyboard keyboard;
    const ShortcutKeyRecord& r = ShortcutKeyTable[size_t(command)];
    return Matches(keyboard, r.first, test) || Matches(keyboard, r.second, test);
}

} // namespace

std::array<ShortcutKeyRecord, kShortcutCommandCount> ShortcutKeyTable{};

// The position is the binding: entry k belongs to command k + 1, so an inserted or moved line
// shifts all commands after it. Where the letter set needs a plain key for scrolling, another
// command gives way: R and D serve 33 and 31 there, so 51 and 53 take Shift with them.
const std::array<ShortcutDefaultRecord, kShortcutDefaultCount> ShortcutDefaultSets = {{
    Both(Plain(key::k1)),                                   // 1
    Both(Plain(key::k2)),                                   // 2
    Both(Plain(key::k3)),                                   // 3
    Both(Plain(key::k4)),                                   // 4
    Both(Plain(key::k5)),                                   // 5
    Both(Plain(key::k6)),                                   // 6
    Both(Plain(key::k7)),                                   // 7
    Both(Plain(key::k8)),                                   // 8
    Both(Plain(key::k9)),                                   // 9
    Both(Plain(key::kT)),                                   // 10
    Both(Plain(key::k0)),                                   // 11
    Both(Shift(key::kSlash)),                               // 12 the guide buttons
    Both(Plain(key::kInsert)),                              // 13
    Both(Plain(key::kDelete)),                              // 14 the close buttons
    Both(Plain(key::kSpace)),                               // 15 the main bar
    Both(Plain(key::kH)),                                   // 16
    Both(Plain(key::kPageUp)),                              // 17
    Both(Plain(key::kPageDown)),                            // 18
    Both(Plain(key::kV)),                                   // 19
    Both(Shift(key::kHome)),                                // 20
    Both(Shift(key::kEnd)),                                 // 21
    Both(Plain(key::kG)),                                   // 22
    Both(Plain(key::kY)),                                   // 23
    Both(Plain(key::kU)),                                   // 24
    Both(Plain(key::kI)),                                   // 25
    Both(Plain(key::kO)),                                   // 26
    Both(Plain(key::kM)),                                   // 27
    {Plain(key::kKeypad8), Plain(key::kE)},                 // 28
    {Plain(key::kKeypad2), Plain(key::kX)},                 // 29
    {Plain(key::kKeypad4), Plain(key::kS)},                 // 30
    {Plain(key::kKeypad6), Plain(key::kD)},                 // 31
    {Plain(key::kKeypad7), Plain(key::kW)},                 // 32
    {Plain(key::kKeypad9), Plain(key::kR)},                 // 33
    {Plain(key::kKeypad1), Plain(key::kZ)},                 // 34
    {Plain(key::kKeypad3), Plain(key::kC)},                 // 35
    Both(Plain(key::kUp)),                                  // 36
    Both(Plain(key::kDown)),                                // 37
    Both(Plain(key::kLeft)),                                // 38
    Both(Plain(key::kRight)),                               // 39
    Both(Shift(key::kUp)),                                  // 40 the list scroll-up arrows
    Both(Shift(key::kDown)),                                // 41 the list scroll-down arrows
    {Plain(key::kKeypadMultiply), Shift(key::kApostrophe)}, // 42
    {Plain(key::kKeypadDivide), Plain(key::kSlash)},        // 43
    {Plain(key::kKeypadPlus), Shift(key::kSemicolon)},      // 44
    {Plain(key::kKeypadMinus), Plain(key::kMinus)},         // 45
    Both(Plain(key::kTab)),                                 // 46
    {Plain(key::kKeypad0), Plain(key::kComma)},             // 47
    Both(Shift(key::kS)),                                   // 48
    {Plain(key::kKeypadPeriod), Plain(key::kPeriod)},       // 49
    Both(Plain(key::kEscape)),                              // 50
    {Plain(key::kR), Shift(key::kR)},                       // 51
    {Plain(key::kF), Shift(key::kF)},                       // 52
    {Plain(key::kD), Shift(key::kD)},                       // 53
    Both(Plain(key::kHome)),                                // 54
    Both(Plain(key::kEnd)),                                 // 55
    Both(Plain(key::kP)),                                   // 56
    Both(Alt(key::kZ)),                                     // 57
    Both(Alt(key::kA)),                                     // 58
    Both(Alt(key::kE)),                                     // 59
    Both(Ctrl(key::kC)),                                    // 60
    Both(Ctrl(key::kV)),                                    // 61
    Both(Plain(key::kN)),                                   // 62
}};

ShortcutRepeatState ShortcutRepeat;
// The last answer of either test, 1 or 0. PanelGlobalCommands takes 1 to mean that the command
// came from a key and scrolls by 8 instead of 64.
int32_t ShortcutLastTest = 0;

void ResetShortcutKeys() {
    // All combinations become empty, so no command fires until a built-in set or a file fills the
    // table again.
    ShortcutKeyTable = {};
    ShortcutRepeat = {};
    ShortcutLastTest = 0;
}

// Only the first combination of each command is replaced, from record 1 on. Second combinations,
// and records beyond the built-in sets, keep what they hold.
void SetKeypadShortcutKeys() {
    for (int k = 0; k < kShortcutDefaultCount; ++k)
        ShortcutKeyTable[size_t(k) + 1].first = ShortcutDefaultSets[size_t(k)].keypad;
}

void SetDefaultShortcutKeys() {
    for (int k = 0; k < kShortcutDefaultCount; ++k)
        ShortcutKeyTable[size_t(k) + 1].first = ShortcutDefaultSets[size_t(k)].letter;
}

// Gives 1 in every frame while the combination is held and leaves the repeat state alone.
int32_t IsShortcutDown(int command) {
    ShortcutLastTest = RecordMatches(command, KeyTest::Held) ? 1 : 0;
    return ShortcutLastTest;
}

// Gives 1 in the frame of the press, then again at intervals while the key stays down. Each call
// adds a frame's time to the repeat, so a command should be polled once a frame; polled twice, it
// would repeat twice as fast.
int32_t PollShortcutKeys(int command) {
    int32_t result = 0;
    if (RecordMatches(command, KeyTest::Pressed)) {
        // A new press takes the repeat over from any other command.
        ShortcutRepeat = {command, 0, kShortcutFirstRepeatDelayMs};
        result = 1;
    } else if (command != 0 && command == ShortcutRepeat.command) {
        const Keyboard keyboard;
        const ShortcutKeyRecord& r = ShortcutKeyTable[size_t(command)];
        // Only the keys count: letting go of the modifier keeps the repeat.
        if (!keyboard.Down(r.first.key) && !keyboard.Down(r.second.key)) {
            // Clearing the state ends the repeat, so the next press has to wait through the long
            // first delay again.
            ShortcutRepeat = {};
        } else {
            ShortcutRepeat.elapsedMs += PlayState.realFrameMs;
            // Time beyond the delay is dropped, not carried over, so a very long frame yields one
            // repeat at most.
            if (ShortcutRepeat.elapsedMs > ShortcutRepeat.delayMs) {
                ShortcutRepeat.elapsedMs = 0;
                // The first delay passes silently; the repeats follow it.
                result = ShortcutRepeat.delayMs == kShortcutRepeatDelayMs ? 1 : 0;
                // The result above must be worked out before this line, as it tells the first
                // delay from the later ones by the value still stored. The first repeat thus comes
                // after the first delay plus one repeat delay.
                ShortcutRepeat.delayMs = kShortcutRepeatDelayMs;
            }
        }
    }
    // Between two repeats this is 0 although the key is still down, unlike after IsShortcutDown.
    ShortcutLastTest = result;
    return result;
}

namespace {

// Larger files than this are not shortcut files at all.
constexpr uint64_t kShortcutFileCap = 64 * 1024;

// Why a file was refused, for the log; null when it was taken.
const char* ParseShortcutFile(
    std::span<const uint8_t> file, std::array<ShortcutKeyRecord, kShortcutCommandCount>& loaded) {
    os::ByteReader reader(file);
    const uint32_t version = reader.u32();
    // Tested before the version is compared, so a file too short to hold one is reported as cut
    // short.
    if (!reader.ok()) return "is cut short";
    if (version != kShortcutFileVersion) return "has another version";
    // A short file replaces the whole records it holds; bytes past the last
    // stored record are not read.
    const size_t held = std::min<size_t>(reader.remaining() / sizeof(ShortcutKeyRecord), kStoredShortcutCount);
    // A record is six 32-bit codes, 24 bytes. With 50 bytes after the version, two records are
    // read and the last 2 bytes are left alone.
    for (size_t i = 0; i < held; ++i) {
        ShortcutKeyRecord& r = loaded[i];
        // The order of the fields is the file format and must match the one in
        // WriteShortcutKeyTable.
        for (int32_t* field : {&r.first.key, &r.first.modifierA, &r.first.modifierB, &r.second.key, &r.second.modifierA,
                 &r.second.modifierB}) {
            *field = reader.i32();
            // The records before this one are already overwritten in the caller's array, so a
            // caller must throw that array away when a reason comes back.
            if (!IsKeyCode(*field)) return "holds a key code outside the keyboard";
        }
    }
    return nullptr;
}

} // namespace

int ReadShortcutKeyTable(std::span<const uint8_t> file) {
    // The copy starts from the current table, so commands the file does not reach keep their
    // present keys.
    std::array<ShortcutKeyRecord, kShortcutCommandCount> loaded = ShortcutKeyTable;
    // A reason other than null means refusal; this caller drops the text and reports just 0.
    if (ParseShortcutFile(file, loaded)) return 0;
    ShortcutKeyTable = loaded;
    return 1;
}

int WriteShortcutKeyTable(os::ByteWriter& out) {
    out.u32(kShortcutFileVersion);
    // The number of records written is fixed and includes record 0, since the reader also counts
    // from there.
    for (size_t i = 0; i < size_t(kStoredShortcutCount); ++i) {
        const ShortcutKeyRecord& r = ShortcutKeyTable[i];
        for (int32_t v :
            {r.first.key, r.first.modifierA, r.first.modifierB, r.second.key, r.second.modifierA, r.second.modifierB})
            out.i32(v);
    }
    return 1;
}

int LoadShortcutKeys(const std::string& path) {
    std::vector<uint8_t> bytes;
    const os::FileReadResult read = os::ReadRegularFile(path, kShortcutFileCap, bytes);
    // A missing file is logged as information only, while a file that is there but cannot be read
    // gives a warning. The table stays the same in both cases.
    if (read == os::FileReadResult::NotFound) {
        KV_LOG_INFO("shortcuts", "%s not found; the shortcut keys stay as they are", path.c_str());
        return 0;
    }
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("shortcuts", "%s %s; the shortcut keys stay as they are", path.c_str(), os::DescribeFileRead(read));
        return 0;
    }
    std::array<ShortcutKeyRecord, kShortcutCommandCount> loaded = ShortcutKeyTable;
    if (const char* why = ParseShortcutFile(bytes, loaded)) {
        KV_LOG_WARN("shortcuts", "%s %s; the shortcut keys stay as they are", path.c_str(), why);
        return 0;
    }
    // A short file is still taken, with a warning. The size is looked at after parsing, so a
    // refused file is logged with its one reason and not with this message too.
    if (bytes.size() < kShortcutFileSize)
        KV_LOG_WARN("shortcuts", "%s is cut short (%zu of %zu bytes); the commands past its end keep their keys",
            path.c_str(), bytes.size(), kShortcutFileSize);
    ShortcutKeyTable = loaded;
    return 1;
}

int SaveShortcutKeys(const std::string& path) {
    os::ByteWriter out;
    (void)WriteShortcutKeyTable(out); // a growing writer cannot fail
    // The whole content is built in memory before the file is touched, and a failure to write is
    // logged and returned as 0.
    if (!os::ReplaceFileBytes(path, out.buffer())) {
        KV_LOG_WARN("shortcuts", "cannot write %s", path.c_str());
        return 0;
    }
    return 1;
}
