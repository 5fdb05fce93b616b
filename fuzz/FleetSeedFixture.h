#pragma once
// The train fleet the seeds of sections 12 and 13 are written against: three
// trains of installed vehicles (slot 0 on the track with three cars, slot 1
// off the track, slot 2 of the large id 300), both map-edge lines idle. The
// fuzz target and the read-back harness build it alike, so that a seed's
// patches land on the same fields in both.
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "transport/TrainFleet.h"
#include "transport/TrainFleetSave.h"
#include "transport/TrainRecords.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"
#include "transport/VehicleRecord.h"
#include "world/MapEdgeLinks.h"
#include "world/TrackShapes.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

struct FleetSeedFixture {
    static constexpr int kLargeId = 300;

    CVehicleCatalog catalog;
    CMapEdgeLinks links;
    std::unique_ptr<CTrainFleet> fleet = std::make_unique<CTrainFleet>();
    // The fleet's sections as the fixture writes them.
    std::vector<std::uint8_t> image12 = std::vector<std::uint8_t>(kFleetSection12Size);
    std::vector<std::uint8_t> image13 = std::vector<std::uint8_t>(kFleetSection13Size);

    static CatalogueRecord Vehicle() {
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

    FleetSeedFixture() {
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
    ~FleetSeedFixture() {
        SingletonTable.trainFleet = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
    }
    FleetSeedFixture(const FleetSeedFixture&) = delete;
    FleetSeedFixture& operator=(const FleetSeedFixture&) = delete;
};
