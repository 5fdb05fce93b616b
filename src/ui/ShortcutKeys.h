#pragma once
// The keyboard shortcuts of the window layer: one table of key bindings
// indexed by command number, its two built-in default sets, the file
// "data\shortcut.dat", and the tests that tell whether a command's keys are
// held or went down this frame (with auto-repeat).
//
// A control names its command in its shortcut field; command 0 means none.
// Keys are codes of the 256-byte keyboard state (ui/KeyCodes.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {
class ByteWriter;
}

// A key with an optional modifier, given as the modifier's left and right
// key (0 for none); a key of 0 is no combination.
struct KeyCombination {
    int32_t key;
    int32_t modifierA; // the left variant of the modifier
    int32_t modifierB; // the right variant
};

// Two combinations for a command. The program writes only the first; the
// second comes from the file alone.
struct ShortcutKeyRecord {
    KeyCombination first;
    KeyCombination second;
};
static_assert(sizeof(ShortcutKeyRecord) == 24);

// Commands 0 to 90. 0 is no command and never fires; the program leaves its
// record zero (a file may not).
inline constexpr int kShortcutCommandCount = 91;
// Records 0 to 89 are stored in the file; command 90 never is.
inline constexpr int kStoredShortcutCount = 90;
// The command the per-frame update polls to show or hide the main bar.
inline constexpr int kShortcutMainBar = 15;

extern std::array<ShortcutKeyRecord, kShortcutCommandCount> ShortcutKeyTable;

// The two built-in bindings of a command.
struct ShortcutDefaultRecord {
    KeyCombination keypad; // the keypad set
    KeyCombination letter; // the letter set
};
// Record k holds the defaults of command k + 1 (zero from command 63 on).
inline constexpr int kShortcutDefaultCount = 90;
extern const std::array<ShortcutDefaultRecord, kShortcutDefaultCount> ShortcutDefaultSets;

// The auto-repeat of PollShortcutKeys: one command repeats at a time.
inline constexpr int32_t kShortcutFirstRepeatDelayMs = 500;
inline constexpr int32_t kShortcutRepeatDelayMs = 50;
struct ShortcutRepeatState {
    int32_t command = 0; // 0: none
    int32_t elapsedMs = 0;
    int32_t delayMs = kShortcutFirstRepeatDelayMs;
};
extern ShortcutRepeatState ShortcutRepeat;
// 1 when the most recent IsShortcutDown or PollShortcutKeys gave 1: the
// command dispatcher tells a key-driven command from a clicked one by it.
extern int32_t ShortcutLastTest;

// An empty table, no repeat, the last-test flag clear (tests).
void ResetShortcutKeys();
// The first combination of commands 1 to 90 from the keypad set
// (SetKeypadShortcutKeys) or the letter set (SetDefaultShortcutKeys); the
// second combination is left alone.
void SetKeypadShortcutKeys();
void SetDefaultShortcutKeys();

// 1 while the command's combination is held (SingletonTable.inputDevices'
// keyboard), else 0; sets the last-test flag.
int32_t IsShortcutDown(int command);
// 1 on the frame the command's combination goes down, and while its key
// stays down once more than 500 ms of frame time (PlayState.realFrameMs)
// have passed and then each time more than another 50 ms have; else 0.
// Sets the last-test flag.
int32_t PollShortcutKeys(int command);

// The file "data\shortcut.dat": a version word, then records 0 to 89.
inline constexpr uint32_t kShortcutFileVersion = 6;
inline constexpr size_t kShortcutFileSize = 4 + kStoredShortcutCount * sizeof(ShortcutKeyRecord);

// Takes the records of a shortcut file's bytes over the table: as many whole
// records as the file holds (the others keep their bindings). 1 when taken;
// 0, the table unchanged, for another version or a key code outside 0-255.
[[nodiscard]] int ReadShortcutKeyTable(std::span<const uint8_t> file);
// Appends the shortcut file (version and records 0 to 89) to the writer. 1.
int WriteShortcutKeyTable(os::ByteWriter& out);
// Reads the file at a native path with ReadShortcutKeyTable: 1 when read, 0
// when it cannot be read or is refused (the reason is logged).
int LoadShortcutKeys(const std::string& path);
// Writes the file at a native path, replacing an existing one (read-only
// too) only once the whole new file is on disk. 1 on success; 0 leaves the
// old file (the table keeps its bindings either way).
[[nodiscard]] int SaveShortcutKeys(const std::string& path);
