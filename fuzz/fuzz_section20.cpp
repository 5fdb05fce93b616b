// Fuzz target for saved-game section 20, the ambient objects: the bytes are
// staged as the section and go through the row's check and, when taken, the
// manager's reader. A refused section leaves the running objects and
// airports as they were; a taken one loads, its objects run a few steps and
// an hour of the calendar, and what the manager writes then must pass the
// check. The first kReadBackEvery taken inputs of a run, then one in
// kReadBackEvery, are also read back, which must give the same bytes again
// (each read rebuilds the whole ambient grid).
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "sim/AmbientObjectManager.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

std::vector<std::uint8_t> Written(const CAmbientObjectManager& ambient) {
    std::vector<std::uint8_t> bytes(std::size_t(ambient.GetSaveSize()));
    if (ambient.Save(bytes, bytes.size()) != 1) std::abort();
    return bytes;
}

// The running state every input starts from: one airport, no object under
// way, no stars, the whale flags clear.
void RestoreRunningState(CAmbientObjectManager& ambient) {
    ambient.EndAll();
    while (!ambient.Airports().empty()) {
        const AmbientAirportRecord& a = ambient.Airports().front();
        ambient.RemoveAirport(a.x, a.y, a.level);
    }
    ambient.SetNextAirportId(0);
    ambient.AddAirport(7, 9, 0, 2);
    ambient.ClearWhaleFlags();
    ambient.SetEventDay(5);
}

constexpr unsigned kReadBackEvery = 32;

CAmbientObjectManager& Ambient() {
    static CAmbientObjectManager* ambient = new CAmbientObjectManager();
    return *ambient;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CAmbientObjectManager& ambient = Ambient();
    constexpr int kSection = 20;
    SingletonTable.ambientObjects = &ambient;
    const SaveSectionRow& row = SaveSectionRows()[kSection];

    RestoreRunningState(ambient);
    const std::vector<std::uint8_t> before = Written(ambient);

    if (!CheckAndReadSection(row, std::span<const std::uint8_t>(data, size))) {
        if (Written(ambient) != before) std::abort();
        return 0;
    }
    ambient.Update(0);
    ambient.Update(3 * kAmbientStepPeriod);
    ambient.OnHour(2, 5, 4);
    ambient.Update(70 * kAmbientStepPeriod);
    const std::vector<std::uint8_t> after = Written(ambient);
    static unsigned taken = 0;
    const bool readBack = taken < kReadBackEvery || taken % kReadBackEvery == 0;
    ++taken;
    if (!readBack) {
        if (!CAmbientObjectManager::CheckSection(after)) std::abort();
        return 0;
    }
    if (!CheckAndReadSection(row, after)) std::abort();
    if (Written(ambient) != after) std::abort();
    return 0;
}
