// The train fleet's tick alone: 60 seven-car trains of the fastest grade on
// 60 lines along x, each with a 7-cell station (one hour stops) and a dead
// end at both ends, at the default speed (1,800 game ms per real ms, frames
// of 16 ms). One iteration is one game day of frames; the counter
// "game_days_per_s" is the figure.
#include "support/TrainLines.h"
#include "core/ClockRecords.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleCatalogFiles.h"
#include "world/TrackShapeIndex.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFleetTrainCars = 7;
constexpr std::int64_t kFleetFrameMs = 1'800 * 16;

void BM_TrainFleetTick(benchmark::State& state) {
    auto grid = std::make_unique<CWorldGrid>();
    auto stations = std::make_unique<CStationList>();
    auto timetables = std::make_unique<CStationTimetable>();
    auto points = std::make_unique<CPointsSchedule>();
    auto catalog = std::make_unique<CVehicleCatalog>();
    auto fleet = std::make_unique<CTrainFleet>();
    auto shapes = std::make_unique<CTrackShapeIndex>();
    (void)shapes->Build();
    if (timetables->ConstructArray() != 1 || points->ConstructArray() != 1) {
        state.SkipWithError("no memory for the tables");
        return;
    }
    timetables->InitAll();
    points->Init();
    stations->Init();
    kvtest::AddFastestTrain(*catalog, kFleetTrainCars);
    SingletonTable.worldGrid = grid.get();
    SingletonTable.stationList = stations.get();
    SingletonTable.stationTimetable = timetables.get();
    SingletonTable.pointsSchedule = points.get();
    SingletonTable.vehicleCatalog = catalog.get();
    SingletonTable.trainFleet = fleet.get();
    SingletonTable.trackShapeIndex = shapes.get();
    PlayState.gameTime = 6 * 3'600'000LL;

    if (!kvtest::LayTrainLines(*grid, *stations, *fleet, 0, kFleetTrainCars)) {
        state.SkipWithError("a train did not fit on its line");
        return;
    }
    std::int64_t simulated = 0;
    for (auto _ : state) {
        for (std::int64_t t = 0; t < kMsPerDay; t += kFleetFrameMs) {
            PlayState.frameAdvance = kFleetFrameMs;
            PlayState.gameTime += kFleetFrameMs;
            fleet->Tick();
        }
        simulated += kMsPerDay;
    }
    state.counters["game_days_per_s"] =
        benchmark::Counter(double(simulated) / double(kMsPerDay), benchmark::Counter::kIsRate);
    SingletonTable.trackShapeIndex = nullptr;
    SingletonTable.trainFleet = nullptr;
    SingletonTable.vehicleCatalog = nullptr;
    SingletonTable.pointsSchedule = nullptr;
    SingletonTable.stationTimetable = nullptr;
    SingletonTable.stationList = nullptr;
    SingletonTable.worldGrid = nullptr;
}
BENCHMARK(BM_TrainFleetTick)->Unit(benchmark::kMillisecond);

} // namespace
