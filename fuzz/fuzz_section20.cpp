// Fuzz target for saved-game section 20, the ambient objects: the bytes are
// staged as the section and go through the row's check and, when taken, the
// manager's reader. A refused section leaves the running objects and
// airports as they were; a taken one loads, its objects run a few steps and
// an hour of the calendar, and what the manager writes then must pass the
// check. The first kReadBackEvery taken inputs of a run, then one in
// kReadBackEvery, are also read back, which must give the same bytes again.
//
// The objects fly over a world that stays as it is for the whole run: level
// 0 is built over but for a narrow channel of sea along the map's edges and
// a bay in one corner, so that the whale comes in from every side and finds
// room to wander, while its path searches stay short. Every load after the
// first finds the ambient grid built from that world already and only takes
// the objects' links out of it.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSectionTable.h"
#include "sim/AmbientObjectManager.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
// A look at the whole grid costs as much as a few hundred inputs: one taken
// input in this many has its grid compared with the one built at the start.
constexpr unsigned kGridCheckEvery = 4096;

// The sea: a channel this wide along the edges, and the bay's square in the
// corner at (0, 0).
constexpr int kChannelWidth = 3, kBaySide = 24;

bool IsSea(int x, int y) {
    constexpr int kLast = CWorldGrid::kSide - 1;
    const int fromEdge = std::min(std::min(x, y), std::min(kLast - x, kLast - y));
    return fromEdge < kChannelWidth || (x < kBaySide && y < kBaySide);
}

std::vector<std::uint8_t> GridFlags(const CAmbientObjectManager& ambient) {
    std::vector<std::uint8_t> flags;
    flags.reserve(std::size_t(kAmbientLevels) * kAmbientSide * kAmbientSide);
    for (int level = 0; level < kAmbientLevels; ++level)
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x) flags.push_back(std::uint8_t(ambient.CellFlags(x, y, level)));
    return flags;
}

struct Scene {
    std::unique_ptr<CWorldGrid> world = std::make_unique<CWorldGrid>();
    std::unique_ptr<CAmbientObjectManager> ambient;
    std::vector<std::uint8_t> builtFlags;

    Scene() {
        for (int y = 0; y < CWorldGrid::kSide; ++y)
            for (int x = 0; x < CWorldGrid::kSide; ++x)
                if (!IsSea(x, y)) world->CellAt(0, x, y)->category = CategoryHouses;
        SingletonTable.worldGrid = world.get();
        ambient = std::make_unique<CAmbientObjectManager>();
        ambient->RebuildGrid();
        builtFlags = GridFlags(*ambient);
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene();
    return *scene;
}

// A load leaves the cells as a build makes them, and in their lists the
// active objects' links and nothing else.
void CheckGridAsBuilt(const Scene& scene) {
    const CAmbientObjectManager& ambient = *scene.ambient;
    if (GridFlags(ambient) != scene.builtFlags) std::abort();
    long nodes = 0, links = 0;
    for (int level = 0; level < kAmbientLevels; ++level)
        for (int y = 0; y < kAmbientSide; ++y)
            for (int x = 0; x < kAmbientSide; ++x) nodes += ambient.NodeCount(level, y, x);
    for (const CAmbientObject* object : ambient.ActiveObjects()) links += object->linkCount;
    if (nodes != links) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scene& scene = TheScene();
    CAmbientObjectManager& ambient = *scene.ambient;
    constexpr int kSection = 20;
    SingletonTable.worldGrid = scene.world.get();
    SingletonTable.ambientObjects = &ambient;
    const SaveSectionRow& row = SaveSectionRows()[kSection];

    RestoreRunningState(ambient);
    const std::vector<std::uint8_t> before = Written(ambient);

    if (!CheckAndReadSection(row, std::span<const std::uint8_t>(data, size))) {
        if (Written(ambient) != before) std::abort();
        return 0;
    }
    static unsigned taken = 0;
    const bool checkGrid = taken % kGridCheckEvery == 0;
    const bool readBack = Sampled(taken, kReadBackEvery);
    if (checkGrid) CheckGridAsBuilt(scene);
    ambient.Update(0);
    ambient.Update(3 * kAmbientStepPeriod);
    ambient.OnHour(2, 5, 4);
    ambient.Update(70 * kAmbientStepPeriod);
    const std::vector<std::uint8_t> after = Written(ambient);
    if (!readBack) {
        if (!CAmbientObjectManager::CheckSection(after)) std::abort();
        return 0;
    }
    if (!CheckAndReadSection(row, after)) std::abort();
    if (Written(ambient) != after) std::abort();
    if (checkGrid) CheckGridAsBuilt(scene);
    return 0;
}
