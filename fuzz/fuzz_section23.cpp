// Fuzz target for saved-game section 23, the fireworks' launch sites: the
// bytes are staged as the section and go through the row's check and, when
// taken, the fireworks' reader. A refused section leaves the running sites
// as they were; a taken one is written back to the same bytes (an absent one
// or one of another version as the section without sites). The sites then
// live through a display night: the selection moves on at 23:00, the
// selected site is removed and a new one is added, and what the fireworks
// write then is taken again and read back to the same bytes.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "sim/Fireworks.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// The section of the first version without sites.
const std::vector<std::uint8_t> kNoSites = {1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a device the shells hold no pictures and never launch: the
    // sites and the selection are what the section carries.
    static CFireworks fireworks;
    constexpr int kSection = 23;
    SingletonTable.fireworks = &fireworks;
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    const std::span<const std::uint8_t> input(data, size);

    // Running sites to keep.
    if (fireworks.Load({}) != 1) std::abort();
    fireworks.AddLaunchSite(10, 20, 2);
    fireworks.AddLaunchSite(200, 100, 5);
    const std::vector<std::uint8_t> before = WrittenSection(row);

    if (!CheckAndReadSection(row, input)) {
        if (WrittenSection(row) != before) std::abort();
        return 0;
    }
    const bool firstVersion = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0;
    const std::vector<std::uint8_t> taken = WrittenSection(row);
    if (firstVersion ? taken != std::vector<std::uint8_t>(data, data + size) : taken != kNoSites) std::abort();

    fireworks.OnHour(kFireworksMonth, kFireworksMoveOnHour, kFireworksWeekday);
    if (const FireworksSite* site = fireworks.SelectedSite()) fireworks.RemoveLaunchSite(site->x, site->y, site->level);
    fireworks.AddLaunchSite(255, 255, 15);
    fireworks.OnHour(kFireworksMonth, kFireworksFirstHour, kFireworksWeekday);
    fireworks.Update(kFireworksStepPeriod);
    const std::vector<std::uint8_t> after = WrittenSection(row);
    if (!CheckAndReadSection(row, after)) std::abort();
    if (WrittenSection(row) != after) std::abort();
    return 0;
}
