#pragma once
// A developed scene for stepping the whole game without drawing: the town of
// the station-area development (DevelopedMap) with its 20 busy stations, 60
// seven-car trains of the fastest grade on lines below it with a station
// each (TrainLines), and 1,024 road vehicles in a town of streets
// (RoadTown), run through GameStep frame by frame with the map view
// switched off, on frames of kFrameRealMs real ms. The scene puts its
// owners into the singleton table and takes the clock's timer while it
// lives.
#include "app/GameState.h"
#include "core/GameInfo.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "support/DevelopedMap.h"
#include "support/RoadTown.h"
#include "support/TrainLines.h"
#include "transport/PointsSchedule.h"
#include "transport/StationTimetable.h"
#include "transport/VehicleCatalog.h"
#include "world/TrackShapeIndex.h"

#include <cstdint>
#include <memory>

namespace kvtest {

inline constexpr std::int64_t kGameDayMs = 86'400'000;

// Frames of the game state until the game time has moved a whole day
// further. A notice stops the clock until the player answers it; nobody
// answers here.
inline void StepGameDay(CGameState& state) {
    const std::int64_t end = PlayState.gameTime + kGameDayMs;
    while (PlayState.gameTime < end) {
        GameStep(&state);
        PlayState.pauseFlag = 0;
    }
}

// A clock timer on which every frame takes exactly the given real time.
class FixedFrameTimer final : public ClockTimer {
public:
    explicit FixedFrameTimer(std::uint32_t frameMs) : frameMs_(frameMs) {}
    std::uint32_t Milliseconds() override { return now_ += frameMs_; }

private:
    std::uint32_t frameMs_;
    std::uint32_t now_ = 0;
};

class GameDayScene {
public:
    static constexpr int kCars = 7;
    static constexpr int kRoadCars = 768, kRoadTrucks = 256;
    static constexpr std::uint32_t kFrameRealMs = 16;
    static constexpr std::int32_t kDefaultSpeed = 1'800;
    // The speed control at its last setting with the stretched upper range.
    static constexpr std::int32_t kFastestSpeed = 43'200;

    GameDayScene() {
        (void)shapes_.Build();
        ok_ = timetables_->ConstructArray() == 1 && points_->ConstructArray() == 1;
        if (!ok_) return;
        timetables_->InitAll();
        points_->Init();
        AddFastestTrain(*catalog_, kCars);
        SingletonTable.stationTimetable = timetables_.get();
        SingletonTable.pointsSchedule = points_.get();
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.trackShapeIndex = &shapes_;
        SingletonTable.roadTraffic = traffic_.get();
        // The lines lie below the town; their stations follow its 20.
        ok_ = LayTrainLines(*map_.grid, *map_.stations, *fleet_, DevelopedMap::kStations, kCars);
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
    void StepDay() { StepGameDay(state_); }

private:
    DevelopedMap map_;
    CTrackShapeIndex shapes_;
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    InView neighbours_;
    std::unique_ptr<CRoadTraffic> traffic_ = MakeTown(neighbours_, kRoadCars, kRoadTrucks);
    FixedFrameTimer timer_{kFrameRealMs};
    CGameState state_;
    bool ok_ = false;
};

} // namespace kvtest
