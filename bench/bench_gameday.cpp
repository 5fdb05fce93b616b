// The whole game stepped without drawing: a developed scene (the town of the
// station-area development's benchmark with its 20 busy stations, 60
// seven-car trains of the fastest grade on lines with a station each, and
// 1,024 road vehicles in a town of streets) run through GameStep frame by
// frame with the map view switched off, at the default speed (1,800 game ms
// per real ms) and at the fastest the speed control gives (43,200), on
// frames of 16 real ms. One iteration is one game day; the counter
// "game_days_per_s" is the figure.
#include "DevelopedMap.h"
#include "RoadTown.h"
#include "TrainLines.h"
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "transport/PointsSchedule.h"
#include "transport/StationTimetable.h"
#include "transport/VehicleCatalog.h"
#include "world/TrackShapeIndex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int kCars = 7;
constexpr int kRoadCars = 768, kRoadTrucks = 256;
constexpr std::uint32_t kFrameRealMs = 16;
constexpr std::int32_t kDefaultSpeed = 1'800;
// The speed control at its last setting with the stretched upper range.
constexpr std::int32_t kFastestSpeed = 43'200;
constexpr std::int64_t kDayMs = 86'400'000;

// Every frame takes exactly kFrameRealMs of real time.
class FrameTimer final : public ClockTimer {
public:
    std::uint32_t Milliseconds() override { return now_ += kFrameRealMs; }

private:
    std::uint32_t now_ = 0;
};

class GameDayScene {
public:
    GameDayScene() {
        (void)shapes_.Build();
        ok_ = timetables_->ConstructArray() == 1 && points_->ConstructArray() == 1;
        if (!ok_) return;
        timetables_->InitAll();
        points_->Init();
        kvbench::AddFastestTrain(*catalog_, kCars);
        SingletonTable.stationTimetable = timetables_.get();
        SingletonTable.pointsSchedule = points_.get();
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.trackShapeIndex = &shapes_;
        SingletonTable.roadTraffic = traffic_.get();
        // The lines lie below the town; their stations follow its 20.
        ok_ = kvbench::LayTrainLines(*map_.grid, *map_.stations, *fleet_, kvbench::DevelopedMap::kStations, kCars);
        map_.Rebuild();
        map_.Refill();
        SetClockTimer(&timer_);
        ResetClock();
        SetDefaultCalendar();
        SetGameTimeFromCalendar();
        ResetFrameTimer();
        GameInfo.gameRunning = 1;
        state_.state = kStateGame;
        state_.mapViewOff = 1;
    }
    ~GameDayScene() {
        SetClockTimer(nullptr);
        GameInfo = GameInfoRecord{};
        SingletonTable.roadTraffic = nullptr;
        SingletonTable.trackShapeIndex = nullptr;
        SingletonTable.trainFleet = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.stationTimetable = nullptr;
    }
    GameDayScene(const GameDayScene&) = delete;
    GameDayScene& operator=(const GameDayScene&) = delete;

    bool ok() const { return ok_; }

    // Frames until the game time has moved a whole day further.
    void StepDay() {
        const std::int64_t end = PlayState.gameTime + kDayMs;
        while (PlayState.gameTime < end) {
            GameStep(&state_);
            // A daily notice stops the clock until the player answers it;
            // nobody answers here.
            PlayState.pauseFlag = 0;
        }
    }

private:
    kvbench::DevelopedMap map_;
    CTrackShapeIndex shapes_;
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    kvbench::InView neighbours_;
    std::unique_ptr<CRoadTraffic> traffic_ = kvbench::MakeTown(neighbours_, kRoadCars, kRoadTrucks);
    FrameTimer timer_;
    CGameState state_;
    bool ok_ = false;
};

void BM_GameDay(benchmark::State& state) {
    GameDayScene scene;
    if (!scene.ok()) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    PlayState.speedFactor = std::int32_t(state.range(0));
    // The first day fills the queues and the stations.
    scene.StepDay();
    std::int64_t days = 0;
    for (auto _ : state) {
        scene.StepDay();
        ++days;
    }
    state.counters["game_days_per_s"] = benchmark::Counter(double(days), benchmark::Counter::kIsRate);
    state.counters["speed"] = double(state.range(0));
}
BENCHMARK(BM_GameDay)->Arg(kDefaultSpeed)->Arg(kFastestSpeed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
