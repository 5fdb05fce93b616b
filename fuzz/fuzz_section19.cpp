// Fuzz target for saved-game section 19, the ships: the bytes are staged as
// the section and go through the row's check and, when taken, the ship
// manager's reader. A refused section leaves the running ships as they
// were; a taken one loads, its ships run a few steps, and what the manager
// writes then must pass the check. Reading it back to the same bytes
// rebuilds the whole sea map a second time, as much as the rest of an
// input costs; it runs for the first kReadBackEvery taken inputs of a run
// (a finding reproduces on its own, and the seed corpus is smaller, so each
// seed is read back when the seeds run as a test), then for one in
// kReadBackEvery. A fault of the
// writer or the reader shows on every input of its kind, and inputs of a
// kind come many times over in a run.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "transport/Ship.h"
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

// The running state every input starts from: one port, no ship at sea, the
// schedule and the clocks clear. It is put back by undoing what a read and
// the ships' steps change rather than by resetting the manager, which
// clears the whole sea map and makes both ships anew for every input.
void RestoreRunningState(CShipManager& ships) {
    ships.RemoveAll();
    for (const int fleet : {0, 1})
        if (CShip* ship = ships.FleetShip(fleet)) ship->Reset();
    while (!ships.Ports().empty()) ships.UnregisterPort(ships.Ports().front().x, ships.Ports().front().y);
    ships.SetNextPortId(0);
    ships.RegisterPort(7, 9, 2);
    ships.voyageCounter = 0;
    ships.schedule.fill(0);
    ships.accumulator = 0;
    ships.drawnThisFrame.fill(0);
    // A walk from off the map only clears the reach map.
    ships.MarkReachable(-1, -1);
}

constexpr unsigned kReadBackEvery = 32;

CShipManager& Ships() {
    static CShipManager* ships = new CShipManager();
    return *ships;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CShipManager& ships = Ships();
    constexpr int kSection = 19;
    SingletonTable.shipManager = &ships;
    const SaveSectionRow& row = SaveSectionRows()[kSection];

    RestoreRunningState(ships);
    static const std::vector<std::uint8_t> before = Written(ships);
    if (Written(ships) != before) std::abort();

    if (!CheckAndReadSection(row, std::span<const std::uint8_t>(data, size))) {
        if (Written(ships) != before) std::abort();
        return 0;
    }
    ships.AccumulateTime(0);
    ships.AccumulateTime(3 * kShipPeriod);
    ships.OnHour(1, 6);
    ships.AccumulateTime(2 * kShipPeriod);
    const std::vector<std::uint8_t> after = Written(ships);
    static unsigned taken = 0;
    const bool readBack = taken < kReadBackEvery || taken % kReadBackEvery == 0;
    ++taken;
    if (!readBack) {
        if (!CShipManager::CheckSection(after)) std::abort();
        return 0;
    }
    if (!CheckAndReadSection(row, after)) std::abort();
    if (Written(ships) != after) std::abort();
    return 0;
}
