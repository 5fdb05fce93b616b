// Fuzzes the checks and readers of the train fleet's saved-game sections 12
// and 13.
//
// Input: one mode byte, then
//   mode % 3 == 0: bytes handed as they are as section 12, and as section 13
//                  beside a valid section 12;
//   mode % 3 == 1: patches to a valid section 12, 7 bytes each (a 3-byte
//                  little-endian offset into the section, scaled, then a
//                  32-bit value written there);
//   mode % 3 == 2: the same patches to a valid section 13.
// The valid sections run three trains of installed vehicles (slot 0 on the
// track with three cars, slot 1 off the track, slot 2 of the large id 300).
// A section the check takes must be read; one it refuses must be refused by
// the fleet's reader too and change nothing. A section read is saved again
// as it was read, but for the vehicle ids and checksums of the vehicles
// below id 254, which are taken from the installed catalogue.
// One read input in kStepAndRecheckEvery, when the fleet then holds its
// sections as a load could leave them (section 12 read alone may name
// vehicles that are not installed beside the valid section 13), runs the
// fleet for a few frames, and the sections it writes then must pass the
// check.
// The valid sections are loaded again only after an input that was read
// (section 13 alone when only it was); the patches go into kept copies of
// them and are taken out afterwards.
#include "FleetSeedFixture.h"
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "transport/TrainFleet.h"
#include "transport/TrainFleetSave.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct World {
    FleetSeedFixture fixture;
    CTrainFleet* fleet = fixture.fleet.get();
    Bytes& image12 = fixture.image12;
    Bytes& image13 = fixture.image13;
    // The copies the patches go into, and the fleet's sections as written.
    Bytes patched12, patched13;
    Bytes saved12 = Bytes(kFleetSection12Size), saved13 = Bytes(kFleetSection13Size);
    // Whether the fleet holds another section 12 or 13 than the valid ones.
    bool changed12 = false, changed13 = false;

    World() {
        // Read back, they write themselves unchanged: the fleet after a
        // refused input is compared with them.
        if (!fleet->LoadBlock12(image12) || !fleet->LoadBlock13(image13)) std::abort();
        if (!fleet->SaveBlock12(saved12) || !fleet->SaveBlock13(saved13) || saved12 != image12 || saved13 != image13)
            std::abort();
        patched12 = image12;
        patched13 = image13;
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// The fleet's sections as it writes them now, into kept buffers.
const Bytes& Saved12(World& w) {
    if (!w.fleet->SaveBlock12(w.saved12)) std::abort();
    return w.saved12;
}
const Bytes& Saved13(World& w) {
    if (!w.fleet->SaveBlock13(w.saved13)) std::abort();
    return w.saved13;
}

// Back to the valid sections, which write themselves back unchanged: both
// in a load's order after another section 12, else section 13 alone.
void Restore(World& w) {
    if (w.changed12 && !w.fleet->LoadBlock12(w.image12)) std::abort();
    if ((w.changed12 || w.changed13) && !w.fleet->LoadBlock13(w.image13)) std::abort();
    w.changed12 = w.changed13 = false;
}

// Whether the fleet holds what a load can leave: its two sections as it
// writes them pass the checks a load makes of them side by side. A section
// 12 read alone beside the valid section 13 may name vehicles that are not
// installed, or exit steps past its trains' cars; a load refuses such a pair
// whole and leaves the fleet as it was, so the game never runs it. Checked
// without the load-error message, which a refusal here is not.
bool HoldsALoadablePair(World& w) {
    static const auto first = std::make_unique<FleetSection12>();
    static const auto second = std::make_unique<FleetSection13>();
    if (!ReadFleetSection12(Saved12(w), *first) || !ReadFleetSection13(Saved13(w), *second)) std::abort();
    if (!CheckFleetSection12(*first) || !CheckFleetSection13(*first, *second)) return false;
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    ResolveSavedVehicles(*first, *second, catalog);
    return FindUninstalledVehicle(first->typeCode, second->vehicleId, second->recordChecksum, catalog) < 0;
}

// Runs the fleet for a few frames after one read in kStepAndRecheckEvery,
// when it left what a load can leave; what the fleet writes then must pass
// the check.
void StepAndRecheck(World& w) {
    static unsigned taken = 0;
    if (!Sampled(taken, kStepAndRecheckEvery) || !HoldsALoadablePair(w)) return;
    constexpr std::int64_t kFrameMs = 2'000;
    constexpr int kFrames = 8;
    PlayState.frameAdvance = kFrameMs;
    for (int frame = 0; frame < kFrames; ++frame) {
        PlayState.gameTime += kFrameMs;
        w.fleet->Tick();
    }
    w.changed12 = w.changed13 = true;
    if (!CheckFleetSections(Saved12(w), Saved13(w))) std::abort();
}

void ReadSection12(World& w, std::span<const std::uint8_t> bytes) {
    Restore(w);
    const int fits = CheckFleetSection1(bytes);
    const int read = w.fleet->LoadBlock12(bytes);
    if (fits != read) std::abort();
    const Bytes& after = Saved12(w);
    if (!read) {
        if (after != w.image12) std::abort();
        return;
    }
    w.changed12 = true;
    if (!std::equal(after.begin(), after.end(), bytes.begin(), bytes.end())) std::abort();
    StepAndRecheck(w);
}

// The vehicle ids and checksums of section 13 as a load takes them.
void Resolve(std::span<const std::uint8_t> section12, Bytes& section13) {
    static const auto first = std::make_unique<FleetSection12>();
    static const auto second = std::make_unique<FleetSection13>();
    if (!ReadFleetSection12(section12, *first) || !ReadFleetSection13(section13, *second)) std::abort();
    ResolveSavedVehicles(*first, *second, SingletonTable.vehicleCatalog);
    if (!WriteFleetSection13(*second, section13)) std::abort();
}

void ReadSection13(World& w, std::span<const std::uint8_t> bytes) {
    Restore(w);
    const int fits = CheckFleetSections(w.image12, bytes);
    const int read = w.fleet->LoadBlock13(bytes);
    if (fits != read) std::abort();
    const Bytes& after = Saved13(w);
    if (!read) {
        if (after != w.image13) std::abort();
        return;
    }
    w.changed13 = true;
    static Bytes expected;
    expected.assign(bytes.begin(), bytes.end());
    Resolve(w.image12, expected);
    if (after != expected) std::abort();
    StepAndRecheck(w);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    World& w = TheWorld();
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        ReadSection12(w, body);
        ReadSection13(w, body);
        break;
    case 1: {
        const ScopedWordPatches patch(w.patched12, body);
        ReadSection12(w, w.patched12);
        break;
    }
    default: {
        const ScopedWordPatches patch(w.patched13, body);
        ReadSection13(w, w.patched13);
        break;
    }
    }
    return 0;
}
