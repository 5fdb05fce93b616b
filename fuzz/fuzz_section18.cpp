// Fuzzes the check and the reader of the road traffic's saved-game section
// (18), and drives what was read.
//
// Input: one mode byte, then
//   mode % 2 == 0: the section's bytes as they are;
//   mode % 2 == 1: patches to a valid section of a car and a truck with its
//                  tail on the previous cell, 6 bytes each (a 2-byte
//                  little-endian offset, taken modulo the section's size,
//                  then a 32-bit value written there as far as it fits).
// A section the check takes must be read, and one it refuses must be refused
// by the reader too and leave the traffic as it was. What was read is saved
// again, the save must be taken by the check, and the vehicles are driven
// for a while on the fixture's roads.
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "transport/RoadTraffic.h"
#include "world/WorldGrid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kPatchSize = 6;

// Nobody looks: stuck vehicles may vanish; no station hands out cells.
class Blind final : public RoadTrafficNeighbours {
public:
    bool IsCellVisible(int, int) override { return false; }
    int CollectRoadCells(std::span<RoadPoint>) override { return 0; }
    std::int32_t LifetimeSample(int, int) override { return 0; }
};

std::vector<std::uint8_t> SaveOf(const CRoadTraffic& traffic) {
    std::vector<std::uint8_t> bytes(std::size_t(traffic.GetSaveSize()));
    std::uint64_t written = 0;
    if (!traffic.Save(bytes, written)) std::abort();
    return bytes;
}

struct World {
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CRoadTraffic> traffic = std::make_unique<CRoadTraffic>();
    Blind blind;
    std::vector<std::uint8_t> valid;

    // A street along y = 10 with a junction, a crossing, a curve and a level
    // crossing, and a side street.
    World() {
        SingletonTable.worldGrid = grid.get();
        for (int x = 2; x <= 40; ++x) *grid->CellAt(0, x, 10) = CellRecord{CategoryRoad, 0, 1};
        *grid->CellAt(0, 12, 10) = CellRecord{CategoryRoad, 3, 0};
        *grid->CellAt(0, 20, 10) = CellRecord{CategoryRoad, 2, 0};
        *grid->CellAt(0, 30, 10) = CellRecord{CategoryTrack, kLevelCrossingRaised, 0};
        *grid->CellAt(0, 41, 10) = CellRecord{CategoryRoad, 1, 1};
        for (int y = 2; y <= 18; ++y)
            if (y != 10) *grid->CellAt(0, 12, y) = CellRecord{CategoryRoad, 0, 0};
        for (int y = 2; y < 10; ++y) *grid->CellAt(0, 20, y) = CellRecord{CategoryRoad, 0, 0};
        for (int y = 0; y < 10; ++y) *grid->CellAt(0, 41, y) = CellRecord{CategoryRoad, 0, 0};
        traffic->SetNeighbours(&blind);
        traffic->RebuildGrid();
        CRoadVehicleB* car = traffic->TakeCar();
        for (int tries = 0; car && tries < 16 && car->Place({5, 10, 0}, 3'000) != 1; ++tries) {}
        if (!car || car->IsFree()) std::abort();
        traffic->AppendActive(car);
        if (traffic->AddVehicles({24, 10, 0}, {12, 4, 0}, 1, 3) != 1) std::abort();
        CRoadVehicle* truck = traffic->Active().back();
        while (truck->entryCount < 2)
            if (truck->Step(1) != 1) std::abort();
        valid = SaveOf(*traffic);
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

void Read(std::span<const std::uint8_t> bytes) {
    World& w = TheWorld();
    const std::vector<std::uint8_t> before = SaveOf(*w.traffic);
    const int fits = CRoadTraffic::CheckSection(bytes);
    const int read = w.traffic->Load(bytes);
    if (fits != read) std::abort();
    if (!read) {
        if (SaveOf(*w.traffic) != before) std::abort();
        return;
    }
    const std::vector<std::uint8_t> again = SaveOf(*w.traffic);
    if (!CRoadTraffic::CheckSection(again)) std::abort();
    SeedRandom(7);
    for (int i = 0; i < 8; ++i) w.traffic->Tick(16 * std::int64_t{CRoadTraffic::kPeriod});
    if (!CRoadTraffic::CheckSection(SaveOf(*w.traffic))) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (mode % 2 == 0) {
        Read(rest);
        return 0;
    }
    std::vector<std::uint8_t> bytes = TheWorld().valid;
    for (std::size_t at = 0; at + kPatchSize <= rest.size(); at += kPatchSize) {
        const std::size_t offset = (std::size_t(rest[at]) | std::size_t(rest[at + 1]) << 8) % bytes.size();
        const std::size_t n = std::min<std::size_t>(4, bytes.size() - offset);
        std::memcpy(bytes.data() + offset, rest.data() + at + 2, n);
    }
    Read(bytes);
    return 0;
}
