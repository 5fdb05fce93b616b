// Fuzz target for saved-game section 19, the ships: the bytes are staged as
// the section and go through the row's check and, when taken, the ship
// manager's reader. A refused section leaves the running ships as they
// were; a taken one loads, its ships run a few steps, and what the manager
// writes then is taken again and read back to the same bytes.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "transport/ShipManager.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

std::vector<std::uint8_t> Written(const CShipManager& ships) {
    std::uint64_t size = 0;
    ships.GetSaveSize(size);
    std::vector<std::uint8_t> bytes(size);
    if (ships.Save(bytes, size) != 1) std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CShipManager ships;
    constexpr int kSection = 19;
    SingletonTable.shipManager = &ships;
    const SaveSectionRow& row = SaveSectionRows()[kSection];

    // A running state to keep: one port.
    ships.Reset();
    ships.RegisterPort(7, 9, 2);
    const std::vector<std::uint8_t> before = Written(ships);

    if (!CheckAndReadSection(row, std::span<const std::uint8_t>(data, size))) {
        if (Written(ships) != before) std::abort();
        return 0;
    }
    ships.AccumulateTime(0);
    ships.AccumulateTime(3 * kShipPeriod);
    ships.OnHour(1, 6);
    ships.AccumulateTime(2 * kShipPeriod);
    const std::vector<std::uint8_t> after = Written(ships);
    if (!CheckAndReadSection(row, after)) std::abort();
    if (Written(ships) != after) std::abort();
    return 0;
}
