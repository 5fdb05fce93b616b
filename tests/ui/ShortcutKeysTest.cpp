// The shortcut keys: the combination rules, the press and auto-repeat of a
// polled command, the two default sets and the shortcut file.
#include "TestSupport.h"

#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "platform/os/ByteIO.h"
#include "sim/PlayState.h"
#include "ui/KeyCodes.h"
#include "ui/ShortcutKeys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Feeds made-up keyboard states to the shortcut code and checks when a command counts as down and
// when it fires. Frame moves the current keys to the previous ones and sets new ones;
// IsShortcutDown answers for the keys held now, while PollShortcutKeys fires on a fresh press and
// then repeats, keeping its timer in ShortcutRepeat. Bindings come from the default sets, from a
// test's own write to ShortcutKeyTable or from a file's bytes. The fixture starts each test with
// the keypad set and frames of 1 ms.
class ShortcutKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrameMs_ = PlayState.realFrameMs;
        SingletonTable.inputDevices = &devices_;
        // The reset has to come first: the default sets leave the second combinations alone, so
        // those of an earlier test would otherwise stay in the table.
        ResetShortcutKeys();
        SetKeypadShortcutKeys();
        // With 1 ms a frame, the number of polls equals the time in ms, which the repeat tests
        // count on.
        PlayState.realFrameMs = 1;
    }
    void TearDown() override {
        // The devices are a member of the fixture, so the table must not point to them once the
        // test is over.
        SingletonTable.inputDevices = nullptr;
        ResetShortcutKeys();
        PlayState.realFrameMs = savedFrameMs_;
    }
    // The next frame: these keys are down, the last frame's state becomes
    // the previous one.
    void Frame(std::initializer_list<int32_t> down) {
        // The copy has to be taken before the keys are cleared. Otherwise the previous frame would
        // always be empty and a held key would look newly pressed each time.
        devices_.previousKeys = devices_.keys;
        devices_.keys = {};
        for (int32_t k : down) devices_.keys[size_t(k)] = 0x80;
    }
    // Without a second argument the second combination has key 0 and cannot fire.
    static ShortcutKeyRecord Bound(KeyCombination first, KeyCombination second = {}) { return {first, second}; }

    CInputDevices devices_;
    int32_t savedFrameMs_ = 0;
    kvtest::TempFolder tmp_{"shortcuts"};
};

constexpr int kCommand = 48; // any command the tests bind themselves

// A combination with modifiers needs its key and either of the two modifiers. A plain key fires
// only while no Shift, Ctrl, Alt or Windows key is held, though other plain keys may be. Either
// combination of a binding is enough, and one that has modifiers but no key does not fire.
TEST_F(ShortcutKeysTest, CombinationRules) {
    const KeyCombination shiftS{key::kS, key::kLeftShift, key::kRightShift};
    const KeyCombination plainS{key::kS, 0, 0};
    const KeyCombination altZ{key::kZ, key::kLeftAlt, key::kRightAlt};
    struct Case {
        const char* what;
        ShortcutKeyRecord binding;
        std::initializer_list<int32_t> held;
        int32_t down;
    };
    const Case cases[] = {
        {"Shift+S with the left Shift", Bound(shiftS), {key::kLeftShift, key::kS}, 1},
        {"Shift+S with the right Shift", Bound(shiftS), {key::kRightShift, key::kS}, 1},
        {"Shift+S on S alone", Bound(shiftS), {key::kS}, 0},
        {"Shift+S on Shift alone", Bound(shiftS), {key::kLeftShift}, 0},
        {"Shift+S with Ctrl", Bound(shiftS), {key::kLeftCtrl, key::kS}, 0},
        {"S", Bound(plainS), {key::kS}, 1},
        {"S with left Shift", Bound(plainS), {key::kLeftShift, key::kS}, 0},
        {"S with right Shift", Bound(plainS), {key::kRightShift, key::kS}, 0},
        {"S with left Ctrl", Bound(plainS), {key::kLeftCtrl, key::kS}, 0},
        {"S with right Ctrl", Bound(plainS), {key::kRightCtrl, key::kS}, 0},
        {"S with left Alt", Bound(plainS), {key::kLeftAlt, key::kS}, 0},
        {"S with right Alt", Bound(plainS), {key::kRightAlt, key::kS}, 0},
        {"S with left Windows", Bound(plainS), {key::kLeftWindows, key::kS}, 0},
        {"S with right Windows", Bound(plainS), {key::kRightWindows, key::kS}, 0},
        {"S with another plain key", Bound(plainS), {key::kD, key::kS}, 1},
        {"the second combination", Bound(plainS, altZ), {key::kRightAlt, key::kZ}, 1},
        {"the second combination without its modifier", Bound(plainS, altZ), {key::kZ}, 0},
        {"a modifier of its own alone", Bound({0, key::kLeftShift, key::kRightShift}), {key::kLeftShift}, 0},
        {"nothing bound", Bound({}), {key::kS}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutKeyTable[kCommand] = c.binding;
        // A frame with no keys puts an empty state before the held keys, so the poll below sees
        // them go down.
        Frame({});
        Frame(c.held);
        EXPECT_EQ(IsShortcutDown(kCommand), c.down);
        EXPECT_EQ(ShortcutLastTest, c.down);
        // The cases share one command, so a repeat begun by the case before would otherwise still
        // be under way.
        ShortcutRepeat = {};
        EXPECT_EQ(PollShortcutKeys(kCommand), c.down); // the keys went down this frame
        Frame(c.held);
        EXPECT_EQ(IsShortcutDown(kCommand), c.down); // held
        // Cleared again, so that no running repeat can fire and a 0 shows that a held key is not
        // taken for a new press.
        ShortcutRepeat = {};
        EXPECT_EQ(PollShortcutKeys(kCommand), 0); // but not pressed again
    }
}

TEST_F(ShortcutKeysTest, CommandZeroAndCommandsOutsideTheTableNeverFire) {
    Frame({});
    devices_.keys.fill(0x80);
    // -1 and kShortcutCommandCount lie just outside the two ends of the table; 0 is a real record
    // but stands for no command.
    for (int command : {0, -1, kShortcutCommandCount}) {
        EXPECT_EQ(IsShortcutDown(command), 0);
        EXPECT_EQ(PollShortcutKeys(command), 0);
    }
    EXPECT_EQ(ShortcutKeyTable[0].first.key, 0);

    // Not even when a file bound it: every control without a shortcut would
    // fire on that key.
    std::vector<uint8_t> file = {6, 0, 0, 0, uint8_t(key::kS)};
    // The version takes 4 bytes and one record 24. The added bytes are zero, so the record has kS
    // as its first key and no modifiers.
    file.resize(4 + sizeof(ShortcutKeyRecord));
    // The reader accepts a binding for command 0, so it is the two queries that have to turn the
    // command away.
    ASSERT_EQ(ReadShortcutKeyTable(file), 1);
    ASSERT_EQ(ShortcutKeyTable[0].first.key, key::kS);
    Frame({});
    Frame({key::kS});
    EXPECT_EQ(IsShortcutDown(0), 0);
    EXPECT_EQ(PollShortcutKeys(0), 0);
}

// The press fires at 0. The first delay of 500 ms is over at 501 without firing, and the first
// repeat follows 51 ms later, at 552. From there it is 603, 654 and 705; the next would be 756,
// after the loop's end.
TEST_F(ShortcutKeysTest, HeldKeyRepeatsAfter552MsThenEvery51WithOneMsFrames) {
    Frame({});
    std::vector<int> fired;
    for (int t = 0; t <= 720; ++t) {
        Frame({key::kT}); // command 10
        if (PollShortcutKeys(10)) fired.push_back(t);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 552, 603, 654, 705}));
    // Letting go ends the repeat.
    Frame({});
    // The timer is put back by the poll that finds the key up, not by the frame itself: the
    // command returns to 0 and the delay to its first length.
    EXPECT_EQ(PollShortcutKeys(10), 0);
    EXPECT_EQ(ShortcutRepeat.command, 0);
    EXPECT_EQ(ShortcutRepeat.delayMs, 500);
}

TEST_F(ShortcutKeysTest, LettingGoOfTheModifierKeepsTheRepeat) {
    Frame({});
    Frame({key::kLeftShift, key::kS}); // command 48: Shift+S
    ASSERT_EQ(PollShortcutKeys(48), 1);
    // One long frame gets past the whole first delay of 500 ms, and the 51 ms set below then
    // complete one repeat interval.
    PlayState.realFrameMs = 501;
    // S alone would not start Shift+S, as the combination rules show, but a repeat under way
    // follows the key and no longer asks for the modifier.
    Frame({key::kS});
    EXPECT_EQ(PollShortcutKeys(48), 0); // the first delay passes silently
    PlayState.realFrameMs = 51;
    Frame({key::kS});
    EXPECT_EQ(PollShortcutKeys(48), 1);
    EXPECT_EQ(ShortcutLastTest, 1);
}

TEST_F(ShortcutKeysTest, ASecondPressedCommandTakesTheRepeatOver) {
    Frame({});
    Frame({key::kT});
    ASSERT_EQ(PollShortcutKeys(10), 1);
    // Stops well short of 552, so command 10 has a running timer but has not repeated when the
    // second key goes down.
    for (int t = 0; t < 300; ++t) {
        Frame({key::kT});
        EXPECT_EQ(PollShortcutKeys(10), 0);
    }
    Frame({key::kT, key::kH}); // command 16
    EXPECT_EQ(PollShortcutKeys(10), 0);
    // There is a single repeat record, so the new press replaces command 10 in it. T is still held
    // but not newly pressed, so command 10 cannot take it back.
    EXPECT_EQ(PollShortcutKeys(16), 1);
    EXPECT_EQ(ShortcutRepeat.command, 16);
    // The first command stays silent while the second repeats.
    std::vector<int> fired10, fired16;
    // The press of command 16 counts as 0, so its first repeat falls on 552 and the next, 603,
    // after the end. Polling command 10 in the same frames does not move that timer, or the repeat
    // would come earlier.
    for (int t = 1; t <= 600; ++t) {
        Frame({key::kT, key::kH});
        if (PollShortcutKeys(10)) fired10.push_back(t);
        if (PollShortcutKeys(16)) fired16.push_back(t);
    }
    EXPECT_TRUE(fired10.empty());
    EXPECT_EQ(fired16, (std::vector<int>{552}));
}

TEST_F(ShortcutKeysTest, PollingTwiceAFrameAdvancesTheTimerTwice) {
    Frame({});
    Frame({key::kT});
    ASSERT_EQ(PollShortcutKeys(10), 1);
    int fires = 0;
    // The timer moves with each poll of the repeating command, not with each frame: 276 frames of
    // two polls reach 552, where a single poll a frame would need 552 frames.
    for (int t = 1; t <= 276; ++t) {
        Frame({key::kT});
        fires += PollShortcutKeys(10);
        fires += PollShortcutKeys(10);
    }
    EXPECT_EQ(fires, 1); // 552 calls of 1 ms
}

TEST_F(ShortcutKeysTest, DefaultSets) {
    const KeyCombination none{};
    auto plain = [](int32_t k) { return KeyCombination{k, 0, 0}; };
    auto shift = [](int32_t k) { return KeyCombination{k, key::kLeftShift, key::kRightShift}; };
    struct Case {
        int command;
        KeyCombination keypad;
        KeyCombination letter;
    };
    const Case cases[] = {
        {1, plain(key::k1), plain(key::k1)},
        {11, plain(key::k0), plain(key::k0)},
        {12, shift(key::kSlash), shift(key::kSlash)},
        {15, plain(key::kSpace), plain(key::kSpace)},
        {17, plain(key::kPageUp), plain(key::kPageUp)},
        {20, shift(key::kHome), shift(key::kHome)},
        {28, plain(key::kKeypad8), plain(key::kE)},
        {34, plain(key::kKeypad1), plain(key::kZ)},
        {35, plain(key::kKeypad3), plain(key::kC)},
        {41, shift(key::kDown), shift(key::kDown)},
        {42, plain(key::kKeypadMultiply), shift(key::kApostrophe)},
        {43, plain(key::kKeypadDivide), plain(key::kSlash)},
        {44, plain(key::kKeypadPlus), shift(key::kSemicolon)},
        {45, plain(key::kKeypadMinus), plain(key::kMinus)},
        {47, plain(key::kKeypad0), plain(key::kComma)},
        {49, plain(key::kKeypadPeriod), plain(key::kPeriod)},
        {50, plain(key::kEscape), plain(key::kEscape)},
        {51, plain(key::kR), shift(key::kR)},
        {53, plain(key::kD), shift(key::kD)},
        {57, {key::kZ, key::kLeftAlt, key::kRightAlt}, {key::kZ, key::kLeftAlt, key::kRightAlt}},
        {60, {key::kC, key::kLeftCtrl, key::kRightCtrl}, {key::kC, key::kLeftCtrl, key::kRightCtrl}},
        {62, plain(key::kN), plain(key::kN)},
        {63, none, none},
        {90, none, none},
    };
    auto same = [](const KeyCombination& a, const KeyCombination& b) {
        return a.key == b.key && a.modifierA == b.modifierA && a.modifierB == b.modifierB;
    };
    // A second combination from the file survives both default buttons.
    const KeyCombination second{key::kQ, 0, 0};
    // One and the same second combination is put on the commands, so that a default set touching
    // it would show; command 0 is cleared again because it is expected to stay empty.
    for (ShortcutKeyRecord& r : ShortcutKeyTable) r.second = second;
    ShortcutKeyTable[0].second = {};
    SetDefaultShortcutKeys();
    for (const Case& c : cases) {
        EXPECT_TRUE(same(ShortcutKeyTable[size_t(c.command)].first, c.letter)) << c.command;
        EXPECT_TRUE(same(ShortcutKeyTable[size_t(c.command)].second, second)) << c.command;
    }
    // Applied on top of the letter set without a reset, so it must overwrite each binding that
    // differs: command 51 goes from Shift+R back to R.
    SetKeypadShortcutKeys();
    for (const Case& c : cases) {
        EXPECT_TRUE(same(ShortcutKeyTable[size_t(c.command)].first, c.keypad)) << c.command;
        EXPECT_TRUE(same(ShortcutKeyTable[size_t(c.command)].second, second)) << c.command;
    }
    EXPECT_TRUE(same(ShortcutKeyTable[0].first, none));
    EXPECT_TRUE(same(ShortcutKeyTable[0].second, none));
}

// --- the file ---

std::vector<uint8_t> ShortcutFile(uint32_t version, size_t records, int32_t fill) {
    os::ByteWriter w;
    w.u32(version);
    // A record is two combinations of three values, so six values or 24 bytes. The same fill goes
    // into all of them.
    for (size_t i = 0; i < records * 6; ++i) w.i32(fill);
    return w.take();
}

TEST_F(ShortcutKeysTest, TheLetterSetIsSavedAndReadBack) {
    const std::string path = tmp_.File("shortcut.dat");
    ShortcutKeyTable[5].second = {key::kQ, key::kLeftCtrl, key::kRightCtrl};
    ShortcutKeyTable[90].first = {key::kP, 0, 0}; // never stored
    SetDefaultShortcutKeys();
    ASSERT_EQ(SaveShortcutKeys(path), 1);
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    // 4 bytes of version and 90 records of 24 bytes. Command 90, bound above, takes no room in the
    // file.
    ASSERT_EQ(file.size(), 2'164u);
    os::ByteReader r(file);
    EXPECT_EQ(r.u32(), 6u);
    (void)r.seek(4 + 28 * 24);
    EXPECT_EQ(r.i32(), key::kE); // command 28 in the letter set

    const auto saved = ShortcutKeyTable;
    // Clears the table so that the bindings compared below must come from the file.
    ResetShortcutKeys();
    ASSERT_EQ(LoadShortcutKeys(path), 1);
    for (int c = 0; c < kStoredShortcutCount; ++c)
        EXPECT_EQ(std::memcmp(&ShortcutKeyTable[size_t(c)], &saved[size_t(c)], sizeof(ShortcutKeyRecord)), 0) << c;
    EXPECT_EQ(ShortcutKeyTable[90].first.key, 0);
}

TEST_F(ShortcutKeysTest, RefusedFilesChangeNothing) {
    const std::string path = tmp_.File("shortcut.dat");
    std::vector<uint8_t> badCode = ShortcutFile(6, 90, key::kA);
    // The offset is 4 + 89 * 24 + 20 = 2,160, the last value of the last record. Its low byte 0
    // and next byte 1 make 256. As 89 good records come before it, the whole file has to be
    // checked before the table is touched.
    badCode[4 + 89 * 24 + 20] = 0x00;
    badCode[4 + 89 * 24 + 21] = 0x01; // 256: no key of the keyboard
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"version 5", ShortcutFile(5, 90, key::kA)},
        {"version 7", ShortcutFile(7, 90, key::kA)},
        {"no version", {6, 0, 0}},
        {"empty", {}},
        {"a code of 256", badCode},
        {"negative codes", ShortcutFile(6, 1, -1)},
    };
    const auto before = ShortcutKeyTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::WriteFile(path, c.file);
        // Each file is refused on both ways in, from the disk and from its bytes, and the table is
        // compared as a whole after both.
        EXPECT_EQ(LoadShortcutKeys(path), 0);
        EXPECT_EQ(ReadShortcutKeyTable(c.file), 0);
        EXPECT_EQ(std::memcmp(&before, &ShortcutKeyTable, sizeof before), 0);
    }
    EXPECT_EQ(LoadShortcutKeys(tmp_.File("missing.dat")), 0);
    EXPECT_EQ(ShortcutKeyTable[28].first.key, key::kKeypad8); // the keypad defaults stay
}

TEST_F(ShortcutKeysTest, AShortFileReplacesTheWholeRecordsItHolds) {
    // Records 0-2 and two fields of record 3.
    std::vector<uint8_t> file = ShortcutFile(6, 3, key::kA);
    // These 8 bytes fill only two of record 3's six values. With kQ in each byte they would read
    // as codes far above 255, so the result of 1 shows that an incomplete record is dropped
    // without being checked.
    for (int i = 0; i < 8; ++i) file.push_back(uint8_t(key::kQ));
    ASSERT_EQ(ReadShortcutKeyTable(file), 1);
    EXPECT_EQ(ShortcutKeyTable[2].second.modifierB, key::kA);
    // The keypad set's binding from SetUp is still there, as record 3 was not complete.
    EXPECT_EQ(ShortcutKeyTable[3].first.key, key::k3);
    EXPECT_EQ(ShortcutKeyTable[3].first.modifierA, 0);
    // A longer file gives its first 90 records; command 90 is never read.
    ResetShortcutKeys();
    ASSERT_EQ(ReadShortcutKeyTable(ShortcutFile(6, 91, key::kA)), 1);
    EXPECT_EQ(ShortcutKeyTable[89].second.key, key::kA);
    EXPECT_EQ(ShortcutKeyTable[90].first.key, 0);
}

TEST_F(ShortcutKeysTest, AFailedWriteKeepsTheOldFile) {
    const std::string path = tmp_.File("shortcut.dat");
    const std::vector<uint8_t> old = ShortcutFile(6, 90, key::kA);
    kvtest::WriteFile(path, old);
    // The table needs 2,164 bytes, so a limit of 1,000 makes the write fail part of the way. The
    // lambda turns the expected refusal into 0; the old file must then still be there byte for
    // byte.
    const int code = kvtest::RunWithFileSizeLimit(1'000, [&] { return SaveShortcutKeys(path) == 0 ? 0 : 1; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kvtest::ReadFileBytes(path), old);
}

} // namespace
