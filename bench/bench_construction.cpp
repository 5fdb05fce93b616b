// The construction sites' step over 64 sites with no material in reach (each
// site's job searches its whole 31 × 31 square on three levels and finds
// nothing), and one game day of the site, crane and link hooks on that map:
// 1,440 crane minutes, two site steps, one growth step of both lines and a
// day of frames (30 game minutes a real second, 60 frames a second) of link
// trains. Figures are microseconds per step and per day.
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"
#include "core/Minutes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSites = 64;
constexpr int kFramesPerDay = 2'880;
constexpr int64_t kFrameAdvance = 30'000; // game ms of one frame at the default speed

// A flat dry map at level 2 with 64 high-rise sites spread over it (8 × 8,
// 30 cells apart) and no material yard anywhere.
struct SiteWorld {
    SiteWorld() {
        types->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types->Load();
        land->heights.assign(kLandHeightCount, 8);
        land->cells.assign(kLandCellCount, LandCell{});
        land->RebuildCells();
        SingletonTable.structureTable = types.get();
        SingletonTable.land = land.get();
        SingletonTable.worldGrid = grid.get();
        SingletonTable.constructionMap = sites.get();
        SingletonTable.mapEdgeLinks = links.get();
        (void)sites->Init();
        (void)links->Create();
        for (int i = 0; i < kSites; ++i)
            if (!grid->PutObject(19, 0, 0, 20 + 30 * (i % 8), 20 + 30 * (i / 8), 2, 0, 0)) std::abort();
        PlayState.frameAdvance = kFrameAdvance;
    }
    ~SiteWorld() {
        PlayState = PlayStateRecord{};
        sites->Clear();
        SingletonTable.structureTable = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.constructionMap = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
    }

    std::unique_ptr<CStructureTable> types = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::unique_ptr<CConstructionMap> sites = std::make_unique<CConstructionMap>();
    std::unique_ptr<CMapEdgeLinks> links = std::make_unique<CMapEdgeLinks>();
};

void BM_SiteStep64SitesNoMaterial(benchmark::State& state) {
    SiteWorld world;
    for (auto _ : state) world.sites->Step();
    if (world.sites->Sites().size() != std::size_t(kSites)) state.SkipWithError("a site went");
}
BENCHMARK(BM_SiteStep64SitesNoMaterial)->Unit(benchmark::kMicrosecond);

void BM_OneGameDayOfSiteCraneAndLinkHooks(benchmark::State& state) {
    SiteWorld world;
    // The high-speed line complete with its trains running, the maglev line
    // growing.
    world.links->StartLink(0, 120, 1);
    world.links->records[0].progress = kLinkSteps;
    world.links->Grow();
    world.links->StartLink(1, 60, 0);
    WorkingHoursFlag = 1;
    for (auto _ : state) {
        for (int m = 0; m < kMinutesPerDay; ++m) UpdateCraneArms();
        world.sites->Step();
        world.sites->Step();
        world.links->Grow();
        for (int f = 0; f < kFramesPerDay; ++f) world.links->AdvanceTrains();
    }
    WorkingHoursFlag = 0;
}
BENCHMARK(BM_OneGameDayOfSiteCraneAndLinkHooks)->Unit(benchmark::kMicrosecond);

} // namespace
