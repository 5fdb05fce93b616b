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
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "platform/os/Log.h"
#include "platform/os/TextCodec.h"
#include "transport/TrainFleet.h"
#include "transport/TrainFleetSave.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"
#include "transport/VehicleRecord.h"
#include "world/MapEdgeLinks.h"
#include "world/TrackShapes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kLargeId = 300;

CatalogueRecord Vehicle() {
    CatalogueRecord r;
    r.availability = 1;
    r.minFormation = 1;
    r.defaultFormation = 2;
    r.maxFormation = 7;
    r.topSpeed = 120;
    r.baseFare = 150;
    for (int c = 0; c < kMaxFormationCars; ++c) {
        r.capacity[std::size_t(c)] = 100;
        r.value[std::size_t(c)] = 1'000;
    }
    SetFieldText(r.name, os::Utf8ToUtf16("Fuzz"));
    SetFieldText(r.folder, os::Utf8ToUtf16("Fz"));
    r.partCount = 1;
    return r;
}

struct World {
    CVehicleCatalog catalog;
    CMapEdgeLinks links;
    std::unique_ptr<CTrainFleet> fleet = std::make_unique<CTrainFleet>();
    Bytes image12 = Bytes(kFleetSection12Size), image13 = Bytes(kFleetSection13Size);

    World() {
        os::SetLogLevel(os::LogLevel::Error);
        SingletonTable.mapEdgeLinks = &links;
        // Both lines idle, as a file's zeros read.
        if (!links.LoadFrom(std::vector<std::uint8_t>(CMapEdgeLinks::kSavedSize))) std::abort();
        (void)catalog.AddFileRecord({Vehicle(), Vehicle()}, 0);
        (void)catalog.AddFileRecord({Vehicle()}, kLargeId);
        SingletonTable.vehicleCatalog = &catalog;
        SingletonTable.trainFleet = fleet.get();
        fleet->AssignVehicleType(0, 1, 3);
        fleet->AssignVehicleType(1, 0, 2);
        fleet->AssignVehicleType(2, kLargeId, 4);
        // Slot 0 stands on a straight piece along x at cells 20 to 22 of row 30.
        const int straight = SelectTrackPath(32, 16, 0, 0);
        fleet->onTrack[0] = 1;
        fleet->runState[0] = kRunRunning;
        for (int c = 0; c < 3; ++c) {
            TrainCarRecord& car = fleet->cars[0][std::size_t(c)];
            car.record = car.frontRecord = car.rearRecord = straight;
            car.cellX = 20 + c;
            car.cellY = 30;
            car.refX = car.centreX = (20 + c) * kUnitsPerCell + 16;
            car.refY = car.centreY = 30 * kUnitsPerCell + 16;
        }
        fleet->exitState[0] = 2;
        fleet->exitCount[0] = 5;
        fleet->pointsTrainMasks[7] = 1;
        if (!fleet->SaveBlock12(image12) || !fleet->SaveBlock13(image13)) std::abort();
        if (!CheckFleetSections(image12, image13)) std::abort();
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

Bytes Saved12(const CTrainFleet& fleet) {
    Bytes out(kFleetSection12Size);
    if (!fleet.SaveBlock12(out)) std::abort();
    return out;
}
Bytes Saved13(const CTrainFleet& fleet) {
    Bytes out(kFleetSection13Size);
    if (!fleet.SaveBlock13(out)) std::abort();
    return out;
}

// Back to the valid sections.
void Restore(World& w) {
    if (!w.fleet->LoadBlock12(w.image12) || !w.fleet->LoadBlock13(w.image13)) std::abort();
}

void ReadSection12(World& w, std::span<const std::uint8_t> bytes) {
    Restore(w);
    const Bytes before = Saved12(*w.fleet);
    const int fits = CheckFleetSection1(bytes);
    const int read = w.fleet->LoadBlock12(bytes);
    if (fits != read) std::abort();
    const Bytes after = Saved12(*w.fleet);
    if (!read) {
        if (after != before) std::abort();
        return;
    }
    if (!std::equal(after.begin(), after.end(), bytes.begin(), bytes.end())) std::abort();
}

// The vehicle ids and checksums of section 13 as a load takes them.
void Resolve(std::span<const std::uint8_t> section12, Bytes& section13) {
    const auto first = std::make_unique<FleetSection12>();
    const auto second = std::make_unique<FleetSection13>();
    if (!ReadFleetSection12(section12, *first) || !ReadFleetSection13(section13, *second)) std::abort();
    ResolveSavedVehicles(*first, *second, SingletonTable.vehicleCatalog);
    if (!WriteFleetSection13(*second, section13)) std::abort();
}

void ReadSection13(World& w, std::span<const std::uint8_t> bytes) {
    Restore(w);
    const Bytes before = Saved13(*w.fleet);
    const int fits = CheckFleetSections(w.image12, bytes);
    const int read = w.fleet->LoadBlock13(bytes);
    if (fits != read) std::abort();
    const Bytes after = Saved13(*w.fleet);
    if (!read) {
        if (after != before) std::abort();
        return;
    }
    Bytes expected(bytes.begin(), bytes.end());
    Resolve(w.image12, expected);
    if (after != expected) std::abort();
}

Bytes Patched(const Bytes& image, std::span<const std::uint8_t> body) {
    Bytes out = image;
    ApplyWordPatches(out, body);
    return out;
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
    case 1: ReadSection12(w, Patched(w.image12, body)); break;
    default: ReadSection13(w, Patched(w.image13, body)); break;
    }
    return 0;
}
