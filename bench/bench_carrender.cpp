// The train pictures: the tick's render refresh of 60 seven-car trains (every
// car's records taken out of the tile lists, filled and listed again), and
// one car rendered from its models into its 128 × 128 target on the
// software device.
#include "transport/TrainModelSetModels.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/Gpu.h"
#include "support/GameFolder.h"
#include "transport/CarRender.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"
#include "world/TileRenderer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times two stages of showing a train: refreshing the render records of a full fleet, and
// rendering one car's models into its target. The first needs only a tile renderer and a fleet
// filled by hand. The second writes two box models to a temporary game folder, describes them in a
// one-vehicle catalogue and lets the model set load them. Both reach shared objects through the
// singleton table, so each fills its entries before the work and empties them before its locals
// go.
constexpr int kTrainCars = 7;

// 60 trains of seven cars on rows 20 to 79, cars one cell apart along x.
void BM_RenderRefresh(benchmark::State& state) {
    auto renderer = std::make_unique<CTileRenderer>();
    auto fleet = std::make_unique<CTrainFleet>();
    // Nothing is in the singleton table yet, so this early return has nothing to undo.
    if (renderer->Init() != 1) {
        state.SkipWithError("no list heads");
        return;
    }
    SingletonTable.tileRenderer = renderer.get();
    ClearRenderRecordLinks();
    for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) {
        const std::size_t s = std::size_t(slot);
        fleet->typeByte[s] = 0;
        fleet->vehicleId[s] = 0;
        fleet->formation[s] = kTrainCars;
        fleet->onTrack[s] = 1;
        for (int c = 0; c < kTrainCars; ++c) {
            TrainCarRecord& car = fleet->cars[s][std::size_t(c)];
            car.record = 0;
            car.heading = 16;
            // Slot 0 has its cars in columns 40 to 46 of row 20. Front and rear lie 16 units
            // either side of the centre along x, with the same y, so each train is straight and
            // faces growing x.
            car.centreX = (40 + c) * kUnitsPerCell + 16;
            car.centreY = (20 + slot) * kUnitsPerCell + 16;
            car.frontX = car.centreX + 16;
            car.rearX = car.centreX - 16;
            car.frontY = car.rearY = car.centreY;
        }
    }
    for (auto _ : state) {
        for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot) RefreshTrainRecords(*fleet, slot);
        // The next tick moves every car by one unit.
        for (auto& cars : fleet->cars)
            for (TrainCarRecord& car : cars) {
                // Centre, front and rear move together, which keeps the car's length. The move is
                // inside the timed loop and so part of the figure.
                ++car.centreX;
                ++car.frontX;
                ++car.rearX;
            }
        benchmark::ClobberMemory();
    }
    // Links are cleared while the renderer still exists, so that none is left to its lists once it
    // is freed.
    ClearRenderRecordLinks();
    SingletonTable.tileRenderer = nullptr;
}
BENCHMARK(BM_RenderRefresh)->Unit(benchmark::kMicrosecond);

bool Write(const kvtest::GameFolder& folder, const std::string& relative, const std::string& text) {
    // An ofstream creates the file but no folders, so the target folder must already exist or the
    // result is false.
    std::ofstream out(folder.Path(relative), std::ios::binary);
    out << text;
    return bool(out);
}

void BM_RenderOneCar(benchmark::State& state) {
    kvtest::GameFolder folder{"bench"};
    gpu::Adapter::Get().ResetTestControls();
    // The client size, the device and the car's target share one size. It is set after the reset,
    // which clears controls an earlier benchmark may have left.
    gpu::Adapter::Get().SetHeadlessClientSize(CTrainModelSet::kTargetSize, CTrainModelSet::kTargetSize);
    CD3DDevice d3d;
    CTextureCache textures;
    CMeshCache meshes;
    CVehicleCatalog catalog;
    const bool written = Write(folder, "train/Veh/body.x", kvtest::BoxModel(0, 0, 0, 1, 0.8f, 4, 0.2f, 0.6f, 0.2f)) &&
        Write(folder, "train/Veh/lamps.x", kvtest::BoxModel(0, -0.3f, 4.05f, 0.6f, 0.2f, 0.1f, 1, 1, 1));
    if (!written || !d3d.Create(nullptr, nullptr, CTrainModelSet::kTargetSize, CTrainModelSet::kTargetSize, 1)) {
        state.SkipWithError("no device or models");
        return;
    }
    SingletonTable.d3dDevice = &d3d;
    SingletonTable.textureCache = &textures;
    SingletonTable.meshCache = &meshes;
    (void)meshes.Init();
    CatalogueRecord vehicle;
    vehicle.availability = 1;
    vehicle.minFormation = 1;
    vehicle.maxFormation = 1;
    vehicle.defaultFormation = 1;
    vehicle.partCount = 1;
    const char16_t folderName[] = u"Veh";
    // These loops copy the letters without the closing zero; the rest of each array stays as the
    // record was created. The names must match the files written above: train/Veh with body and
    // lamps.
    for (std::size_t i = 0; i < 3; ++i) vehicle.folder[i] = folderName[i];
    const char16_t body[] = u"body", lamps[] = u"lamps";
    for (std::size_t i = 0; i < 4; ++i) vehicle.parts[0].ModelB[i] = body[i];
    for (std::size_t i = 0; i < 5; ++i) vehicle.parts[0].ModelC[i] = lamps[i];
    (void)catalog.AddFileRecord(std::vector<CatalogueRecord>(1, vehicle), 0);
    SingletonTable.vehicleCatalog = &catalog;
    {
        // The inner block ends the model set's life before the catalogue, caches and device it
        // works with are taken down.
        CTrainModelSet set;
        set.settingsFolder = folder.path();
        (void)set.Load();
        if (set.SetupType(0, 0, 1) != 1) {
            // There is no return here, so the teardown below runs after a failed load too.
            state.SkipWithError("the car's models did not load");
        } else {
            float angles[2] = {0, 0};
            for (auto _ : state) {
                // Each iteration asks for a new angle; 64 steps add up to 360.
                angles[1] += 5.625f;
                benchmark::DoNotOptimize(set.RenderCar(0, 0, angles, 1));
            }
        }
    }
    SingletonTable.vehicleCatalog = nullptr;
    // The caches are emptied before the device is released, since what they hold was made for it.
    meshes.Destroy();
    textures.Destroy();
    SingletonTable.meshCache = nullptr;
    SingletonTable.textureCache = nullptr;
    SingletonTable.d3dDevice = nullptr;
    d3d.Release();
}
BENCHMARK(BM_RenderOneCar)->Unit(benchmark::kMicrosecond);

} // namespace
