// Fuzz target for saved-game section 22, the development timers: the bytes
// are staged as the section and go through the row's check and, when taken,
// its reader. A section is taken only when it is absent or 131,080 bytes of
// version 1; a taken one is written back with the same timers (an absent one
// gives fresh timers of an empty map, all 0); a refused one leaves the timers
// as they were.
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "sim/StationDevelopment.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
    constexpr int kSection = 22;
    constexpr std::uint16_t kMark = 0x1234;
    SingletonTable.stationDevelopment = development.get();
    development->timers.fill(kMark);
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    StagedSections staged(1);
    staged.At(kSection).bytes = std::span<const std::uint8_t>(data, size);
    const bool valid =
        size == 0 || (size == kTimerBlockSize && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0);
    if ((CheckStagedSection(row, staged) == 1) != valid) std::abort();
    if (!valid) {
        for (const std::uint16_t timer : development->timers)
            if (timer != kMark) std::abort();
        return 0;
    }
    if (row.read(row, staged.At(kSection)) != 1) std::abort();
    std::vector<std::uint8_t> out(kTimerBlockSize);
    if (row.write(row, out) != 1) std::abort();
    if (size == 0) {
        for (const std::uint16_t timer : development->timers)
            if (timer != 0) std::abort();
    } else if (std::memcmp(out.data() + kTimerBlockHeaderSize, data + kTimerBlockHeaderSize,
                   kTimerBlockSize - kTimerBlockHeaderSize) != 0) {
        std::abort();
    }
    return 0;
}
