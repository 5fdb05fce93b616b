// The vehicle catalogue: loading the install tree's catalogue (the kvdata
// catalogue beside the program, with its name files and user vehicle)
// against reading its bytes alone; and building the vehicle list of 400
// vehicles in reverse order against sorting it by repeated passes over
// neighbouring pairs, the plain form of the same stable order.
#include "core/GamePaths.h"
#include "core/OptionTable.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The install tree kvdata writes: the "game" folder beside the benchmarks.
bool InstallFolder(std::string& folder) {
    std::string exe;
    if (!os::GetExecutablePath(exe)) return false;
    folder = os::JoinPath(os::FolderPart(exe), "game");
    return os::FileExists(os::JoinPath(folder, "Train/TrainData.dat"));
}

void BM_CatalogueLoad(benchmark::State& state) {
    std::string folder;
    if (!InstallFolder(folder)) {
        state.SkipWithError("no install tree beside the benchmark (build install-data)");
        return;
    }
    SetGameCurrentFolder(folder);
    std::size_t vehicles = 0;
    for (auto _ : state) {
        CVehicleCatalog catalog;
        catalog.SetNameFileFolder(folder);
        if (!catalog.Load()) {
            state.SkipWithError("the catalogue does not load");
            break;
        }
        vehicles = catalog.GetRecordList().size();
        benchmark::DoNotOptimize(vehicles);
    }
    state.counters["vehicles"] = double(vehicles);
    SetGameCurrentFolder("");
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

void BM_CatalogueFileReadOnly(benchmark::State& state) {
    std::string folder;
    if (!InstallFolder(folder)) {
        state.SkipWithError("no install tree beside the benchmark (build install-data)");
        return;
    }
    const std::string path = os::JoinPath(folder, "Train/TrainData.dat");
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (os::ReadRegularFile(path, kMaxCatalogueFileBytes, bytes) != os::FileReadResult::Ok) {
            state.SkipWithError("the catalogue cannot be read");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_CatalogueFileReadOnly)->Unit(benchmark::kMillisecond);

// 400 vehicles of one kind and company whose list orders run backwards.
void AddReversed(CVehicleCatalog& catalog) {
    std::vector<CatalogueRecord> records(kVehicleListCapacity);
    for (int i = 0; i < kVehicleListCapacity; ++i) {
        CatalogueRecord& r = records[std::size_t(i)];
        r.availability = 1;
        r.minFormation = r.defaultFormation = r.maxFormation = 1;
        r.listOrder = kVehicleListCapacity - i;
        r.folder[0] = u'V';
    }
    (void)catalog.AddFileRecord(records, 0); // always 1
}

void BM_VehicleList400Reversed(benchmark::State& state) {
    ResetOptionTable();
    CVehicleCatalog catalog;
    AddReversed(catalog);
    for (auto _ : state) {
        catalog.BuildVehicleList(int(VehicleListOrder::ByKind));
        benchmark::DoNotOptimize(VehicleIdList.data());
    }
}
BENCHMARK(BM_VehicleList400Reversed)->Unit(benchmark::kMicrosecond);

// The same order by repeated neighbour passes until one swaps nothing.
void BM_VehicleList400ReversedPairPasses(benchmark::State& state) {
    CVehicleCatalog catalog;
    AddReversed(catalog);
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    const auto keyOf = [&](int32_t id) {
        const VehicleRecord* r = catalog.FindRecord(id);
        return r ? Key{r->Kind, r->CompanyIndex, r->ListOrder} : Key{-1, -1, -1};
    };
    std::vector<int32_t> ids;
    for (auto _ : state) {
        ids.clear();
        for (const auto& r : catalog.GetRecordList())
            if (r->Availability == 1) ids.push_back(r->VehicleId);
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (std::size_t i = 0; i + 1 < ids.size(); ++i)
                if (keyOf(ids[i + 1]) < keyOf(ids[i])) {
                    std::swap(ids[i], ids[i + 1]);
                    swapped = true;
                }
        }
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_VehicleList400ReversedPairPasses)->Unit(benchmark::kMicrosecond);

} // namespace
