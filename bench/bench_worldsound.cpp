// The world players of the game sound at a busy moment, over the install
// tree's bank: 60 running trains and 100 stations in view, three level
// crossings, rain and a built-up city at night. Measured: the per-frame
// update of the area, keyed, train loop and environment players; the full
// map scan of the hour sounds; and the mixing of that scene (the 15 area
// channels with their chains, the keyed sounds, three loops, the
// environment's sounds) per 10 ms of output, as a share of real time.
#include "BenchSoundGame.h"
#include "core/GameInfo.h"
#include "core/InstalledGame.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "mapview/MapView.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/Path.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"
#include "sound/GameSound.h"
#include "support/TempFolder.h"
#include "transport/CatalogueFiles.h"
#include "transport/StationList.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kTrains = 60;
constexpr int kStations = 100;
constexpr int kFirstVehicle = 30;
constexpr int kWorldGround = 2;
constexpr uint32_t kWorldSoundMixMs = 10;

// The world of the scene: trains of the five sound kinds spread over the
// cells around (128, 128), half of them starting, the rest running; every
// station with a platform in view; crossings under three trains; schools
// every 16 cells.
class WorldScene {
public:
    explicit WorldScene(benchmark::State& state) : game_(state, "bench-worldsound") {
        if (!game_.laidOut) return;
        PlayState.pauseFlag = 0;
        GameCalendar.hour = 22;
        WeatherState.values.shownPrecipitation = 2;
        BuildWorld();
        sound_ = std::make_unique<CGameSound>();
        if (!sound_->Start(nullptr)) {
            state.SkipWithError("the game sound does not start");
            return;
        }
        SingletonTable.gameSound = sound_.get();
        const SoundScreenPoint c = SoundCellScreenPoint(0, 128, 128, kWorldGround);
        sound_->viewRect = {c.x - 600, c.y - 400, c.x + 600, c.y + 400};
        sound_->outerRect = {c.x - 1400, c.y - 1200, c.x + 1400, c.y + 1200};
        // A built-up view with roads.
        sound_->viewTally.assign(kViewTallyCount, 0);
        sound_->viewTally[10] = 400;
        sound_->viewTally[9] = 100;
        sound_->viewTally[0] = 500;
        sound_->talliedCells = 1'000;
        for (int i = 0; i < 3; ++i) (void)sound_->trainLoopPlayer.AddPoint(126 + i, 128, kWorldGround);
        ready = true;
    }
    ~WorldScene() {
        SingletonTable.gameSound = nullptr;
        sound_.reset();
        SingletonTable.trainFleet = nullptr;
        SingletonTable.mapEdgeLinks = nullptr;
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.mapView = nullptr;
        SingletonTable.tileRenderer = nullptr;
        SingletonTable.stationList = nullptr;
    }
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    // One frame of the four world players with the view kept; the stations
    // ask for their sounds again as trains come and go.
    void Frame(int frame) {
        const int station = frame % kStations;
        (void)sound_->keyedPlayer.PlayDeparture(station, 1, frame & 1);
        (void)sound_->keyedPlayer.PlayArrival((station + 50) % kStations, 2);
        sound_->environmentPlayer.Update();
        sound_->areaPlayer.Update();
        sound_->trainLoopPlayer.Update();
        sound_->keyedPlayer.Update();
    }
    CGameSound& sound() { return *sound_; }
    const CWorldGrid& grid() const { return *grid_; }

    bool ready = false;

private:
    void BuildWorld() {
        std::vector<CatalogueRecord> records;
        for (int kind = 0; kind < kVehicleSoundKinds; ++kind) {
            CatalogueRecord r = kvtest::TestCatalogueRecord();
            r.extraValues[0] = kind;
            records.push_back(r);
        }
        (void)catalog_->AddFileRecord(records, kFirstVehicle);
        land_.cells.resize(std::size_t(CWorldGrid::kSide) * CWorldGrid::kSide);
        for (LandCell& c : land_.cells) c.groundLevel = kWorldGround;
        (void)renderer_.Init();
        for (int t = 0; t < kTrains; ++t) {
            const std::size_t s = std::size_t(t);
            fleet_->typeByte[s] = 0;
            fleet_->vehicleId[s] = std::uint16_t(kFirstVehicle + t % kVehicleSoundKinds);
            fleet_->onTrack[s] = 1;
            fleet_->exitFlag[s] = 0;
            fleet_->formation[s] = 1;
            fleet_->runState[s] = t % 2 ? kRunRunning : kRunAccelerating;
            TrainCarRecord& car = fleet_->cars[s][0];
            car.cellX = 120 + t % 16;
            car.cellY = 124 + t / 16;
            car.level = kWorldGround;
            car.orientation = 1;
        }
        for (int i = 0; i < kStations; ++i) {
            StationRecord& r = stations_.Records[i];
            r.Kind = i % 4;
            r.Flags = kStationInUse;
            r.AnchorX = 118 + i % 20;
            r.AnchorY = 122 + i / 20;
            r.AnchorLevel = kWorldGround;
            r.Index = i;
            r.Data.PlatformLength = 5;
        }
        for (int y = 0; y < CWorldGrid::kSide; y += 16)
            for (int x = 0; x < CWorldGrid::kSide; x += 16)
                grid_->CellAt(kWorldGround, x, y)->category = kSchoolCategory;
        SingletonTable.trainFleet = fleet_.get();
        SingletonTable.mapEdgeLinks = &links_;
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.land = &land_;
        SingletonTable.worldGrid = grid_.get();
        SingletonTable.mapView = &view_;
        SingletonTable.tileRenderer = &renderer_;
        SingletonTable.stationList = &stations_;
    }

    BenchSoundGame game_;
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    CMapEdgeLinks links_;
    CLand land_{CWorldGrid::kSide};
    CMapView view_;
    CTileRenderer renderer_;
    CStationList stations_;
    std::unique_ptr<CGameSound> sound_;
};

void BM_WorldPlayersFrame(benchmark::State& state) {
    WorldScene scene(state);
    if (!scene.ready) return;
    int frame = 0;
    for (auto _ : state) scene.Frame(frame++);
    state.counters["area_sources"] = double(kTrains);
    state.counters["stations"] = double(kStations);
}
BENCHMARK(BM_WorldPlayersFrame)->Unit(benchmark::kMicrosecond);

void BM_ScanCellsWholeMap(benchmark::State& state) {
    WorldScene scene(state);
    if (!scene.ready) return;
    BuildingCellSet schools(kSchoolCategory, -1);
    for (auto _ : state) benchmark::DoNotOptimize(schools.ScanCells(1));
    state.counters["cells_found"] = double(schools.Cells().size());
}
BENCHMARK(BM_ScanCellsWholeMap)->Unit(benchmark::kMicrosecond);

void BM_WorldSoundMix10ms(benchmark::State& state) {
    WorldScene scene(state);
    if (!scene.ready) return;
    // Frames until the scene has settled: channels given, chains and loops
    // running, the rain swapped in.
    for (int frame = 0; frame < 400; ++frame) {
        scene.Frame(frame);
        audio::AdvanceClock(16);
        (void)audio::WaitForIdleSoundThreads();
    }
    int frame = 400;
    for (auto _ : state) {
        audio::AdvanceClock(kWorldSoundMixMs);
        if (!audio::WaitForIdleSoundThreads()) {
            state.SkipWithError("the sound threads do not settle");
            break;
        }
        state.PauseTiming();
        scene.Frame(frame++);
        state.ResumeTiming();
    }
    state.counters["active"] = double(scene.sound().ActiveCount());
    state.counters["share_of_real_time"] = benchmark::Counter(
        double(kWorldSoundMixMs) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldSoundMix10ms)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
