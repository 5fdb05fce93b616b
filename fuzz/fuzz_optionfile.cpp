// Fuzz target for the option file, read from a scratch file as the game
// reads "data\option.dat".
//
// Input: one mode byte, then
//   even mode: the bytes are the file as they are;
//   odd mode:  the bytes repeated over the records of a file of the right
//              size and version, so that small inputs reach the values.
// A file is taken exactly when it has the right size and version and its
// language levels (option 99's level in force and committed) are language
// indexes 0-8; a taken file sets the four values in force and committed of
// every option from its fields and leaves the defaults and dependencies the
// program's; a refused one leaves the table as it was.
#include "FuzzScratchFile.h"
#include "FuzzStretch.h"
#include "core/OptionTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr std::uint32_t kVersion = 42;
constexpr std::size_t kFileSize = 4 + std::size_t(kOptionCount) * sizeof(OptionRecord);

std::int32_t FieldAt(const std::vector<std::uint8_t>& file, std::size_t at) {
    return std::int32_t(std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
        std::uint32_t(file[at + 3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every refused option file is logged; a line an input would only slow
    // the run.
    static ScratchFile scratch;
    if (size == 0) return 0;
    static std::vector<std::uint8_t> file;
    VersionedFileFromInput(data, size, kVersion, kFileSize, file);
    if (!scratch.Write(file.data(), file.size())) return 0;

    ResetOptionTable();
    const std::array<OptionRecord, kOptionCount> before = OptionTable;
    const int loaded = LoadOptionFile(scratch.path());
    const std::size_t languageLevelAt = 4 + std::size_t(OptionId::Language) * sizeof(OptionRecord) + 16;
    const std::size_t committedLevelAt = languageLevelAt + 8;
    const auto isLanguage = [&](std::size_t at) {
        return FieldAt(file, at) >= 0 && FieldAt(file, at) < kLanguageCount;
    };
    const bool valid = file.size() == kFileSize && FieldAt(file, 0) == std::int32_t(kVersion) &&
        isLanguage(languageLevelAt) && isLanguage(committedLevelAt);
    if (loaded != (valid ? 1 : 0)) std::abort();
    if (!loaded) {
        if (std::memcmp(&before, &OptionTable, sizeof before) != 0) std::abort();
        return 0;
    }
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionRecord& r = OptionTable[std::size_t(i)];
        const OptionRecord& b = before[std::size_t(i)];
        const std::size_t at = 4 + std::size_t(i) * sizeof(OptionRecord);
        if (r.value != FieldAt(file, at) || r.committedValue != FieldAt(file, at + 8) ||
            r.level != FieldAt(file, at + 16) || r.committedLevel != FieldAt(file, at + 24))
            std::abort();
        if (r.defaultValue != b.defaultValue || r.dependency != b.dependency || r.defaultLevel != b.defaultLevel)
            std::abort();
    }
    ResetOptionTable();
    return 0;
}
