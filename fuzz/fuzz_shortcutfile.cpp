// Fuzz target for the shortcut file "data\shortcut.dat" and the key tests
// over the bindings it gives.
//
// Input: one mode byte, then
//   even mode: the bytes are the file as they are;
//   odd mode:  a version-6 file whose 90 records are the bytes repeated.
// A file is taken exactly when it has the version and every code of the
// whole records it holds is a key code 0-255; a taken file sets those
// records and leaves the others; a refused one changes nothing. Then every
// command is tested against a keyboard made of the same bytes.
#include "FuzzStretch.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "sim/PlayState.h"
#include "ui/ShortcutKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

std::int32_t FieldAt(const std::vector<std::uint8_t>& file, std::size_t at) {
    return std::int32_t(std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
        std::uint32_t(file[at + 3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    static std::vector<std::uint8_t> file;
    VersionedFileFromInput(data, size, kShortcutFileVersion, kShortcutFileSize, file);

    ResetShortcutKeys();
    SetKeypadShortcutKeys();
    const auto before = ShortcutKeyTable;
    const int taken = ReadShortcutKeyTable(file);

    constexpr std::size_t kFields = sizeof(ShortcutKeyRecord) / 4;
    bool valid = file.size() >= 4 && FieldAt(file, 0) == std::int32_t(kShortcutFileVersion);
    const std::size_t held = file.size() >= 4
        ? std::min<std::size_t>((file.size() - 4) / sizeof(ShortcutKeyRecord), kStoredShortcutCount)
        : 0;
    for (std::size_t i = 0; valid && i < held * kFields; ++i) {
        const std::int32_t code = FieldAt(file, 4 + 4 * i);
        valid = code >= 0 && code < 256;
    }
    if (taken != (valid ? 1 : 0)) std::abort();
    for (std::size_t r = 0; r < std::size_t(kShortcutCommandCount); ++r) {
        std::int32_t fields[kFields];
        std::memcpy(fields, &ShortcutKeyTable[r], sizeof fields);
        if (!taken || r >= held) {
            if (std::memcmp(&ShortcutKeyTable[r], &before[r], sizeof(ShortcutKeyRecord)) != 0) std::abort();
            continue;
        }
        for (std::size_t f = 0; f < kFields; ++f)
            if (fields[f] != FieldAt(file, 4 + (r * kFields + f) * 4)) std::abort();
    }

    // The key tests over whatever the table now holds.
    static CInputDevices devices;
    std::vector<std::uint8_t> keys;
    StretchInto(body, 2 * CInputDevices::kKeyCount, keys);
    std::memcpy(devices.previousKeys.data(), keys.data(), CInputDevices::kKeyCount);
    std::memcpy(devices.keys.data(), keys.data() + CInputDevices::kKeyCount, CInputDevices::kKeyCount);
    SingletonTable.inputDevices = &devices;
    PlayState.realFrameMs = body.empty() ? 0 : body[0];
    for (int command = -1; command <= kShortcutCommandCount; ++command) {
        const int held1 = IsShortcutDown(command);
        const int fired = PollShortcutKeys(command);
        if ((held1 | fired) > 1 || ShortcutLastTest != fired) std::abort();
        if (command <= 0 || command >= kShortcutCommandCount) {
            if (held1 || fired) std::abort();
        }
    }
    SingletonTable.inputDevices = nullptr;
    return 0;
}
