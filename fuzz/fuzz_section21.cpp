// Fuzz target for saved-game section 21, the clouds: the bytes are staged as
// the section and go through the row's check and, when taken, the cloud
// layer's reader. A refused section leaves the running list as it was; a
// taken one is written back to the same bytes (an absent one as an empty
// list), its clouds are stepped through a few frames of play, and what the
// layer writes then is taken again and read back to the same bytes.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "world/Land.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CLand land(1);
    constexpr int kSection = 21;
    SingletonTable.land = &land;
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    const std::span<const std::uint8_t> input(data, size);

    // A running list to keep: one bank.
    land.clouds.Clear();
    land.clouds.AddCloud(1, 50, 50, 106, 106, 106, -4, 48, 8, 1.4f, 14.0f, 0.1f, -0.3f, 255);
    const std::vector<std::uint8_t> before = WrittenSection(row);

    if (!CheckAndReadSection(row, input)) {
        if (WrittenSection(row) != before) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> taken = WrittenSection(row);
    if (size == 0 ? taken != std::vector<std::uint8_t>(4, 0) : taken != std::vector<std::uint8_t>(data, data + size))
        std::abort();
    constexpr std::int64_t kHour = 3'600'000;
    land.clouds.Advance(kHour, 0, 0);
    land.clouds.Advance(kHour + 1'500, 1'500, 1);
    // A long frame (three hours, each second a step of every cloud) ends
    // and fades what the loaded times allow.
    land.clouds.Advance(4 * kHour, 3 * kHour, 0);
    const std::vector<std::uint8_t> after = WrittenSection(row);
    if (!CheckAndReadSection(row, after)) std::abort();
    if (WrittenSection(row) != after) std::abort();
    return 0;
}
