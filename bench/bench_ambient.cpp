// The ambient objects over the town of the busy map scene at 1280 × 800,
// with the install data's models: one frame of the manager with one object
// of each of the seven kinds active (Update moves each a step and renders
// the models on screen into their targets; Draw lays Santa's star trail and
// the flying objects' squares over the screen; the whale is drawn from its
// cells as the tile pass does), in microseconds a frame, and beside it the
// squares alone; and what a load costs: the ambient grid rebuilt from the
// world, and a whole section of the seven objects read back, in
// milliseconds a load.
#include "BenchDevice.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/TextureCache.h"
#include "mapview/BusyMapScene.h"
#include "platform/gpu/Gpu.h"
#include "platform/shell/Window.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Calendar.h"
#include "world/ViewMath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// A step of one cell in x and in y moves a point down the screen by as many
// map pixels as this; a level lifts it by kLevelPixels.
constexpr int kPixelsPerDiagonalCell = kProjectYPerX + kProjectYPerY;
// The flying objects' routes run across the view this many cells either side
// of the point under the screen's middle.
constexpr int kRouteReach = 8;
// The jet, coming in from the map's edge, is in view within this many steps.
constexpr int kMostStepsToArrive = 20'000;
// Draws of the whale's entry region before it is taken to find no sea.
constexpr int kWhaleAttempts = 64;
// The objects go back to their places this often, so that none leaves the
// view or ends while the frames are measured.
constexpr int kFramesBetweenRestores = 32;

// The game's neighbours without a station list, an account or a sound.
class QuietNeighbours : public AmbientNeighbours {
public:
    explicit QuietNeighbours(const CMapView& view) : view_(view) {}
    const CMapView* View() override { return &view_; }
    std::vector<AmbientCellPos> RankedStations(int, int) override { return {}; }
    bool TopStation(int, AmbientCellPos&) override { return false; }
    void ChargeAirportEventCost(int, int, int) override {}
    int32_t PassengersAt(int, int) override { return 0; }
    void EarnAirportIncome(int32_t, int, int) override {}
    PlacedSounds* PointSounds() override { return nullptr; }
    void PlayMusic(int32_t) override {}

private:
    const CMapView& view_;
};

// An object's saved record, to put it back where it was.
AmbientObjectRecord RecordOf(const CAmbientObject& object) {
    std::vector<uint8_t> bytes(object.GetSaveSize());
    AmbientObjectRecord record;
    if (object.Save(bytes) != bytes.size() || record.Read(bytes) != bytes.size()) record.kind = -1;
    return record;
}

// The engine device, the scene on Christmas Eve night and the manager with
// one object of each kind active, the flying ones on screen.
class AmbientScene {
public:
    AmbientScene() {
        if (!std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics")) {
            missing_ = "no install data beside the program (built by kvdata)";
            return;
        }
        if (!device_.created()) return;
        SingletonTable.textureCache = &textures_;
        SingletonTable.meshCache = &meshes_;
        (void)meshes_.Init();
        scene_ = std::make_unique<kvtest::BusyMapScene>(device_.device(), kBenchScreenWidth, kBenchScreenHeight, 1.0f);
        SingletonTable.mapView = &scene_->view;
        // At night Santa and his stars are drawn at full strength.
        GameCalendar.month = 12;
        GameCalendar.day = 24;
        GameCalendar.hour = 21;
        SeedRandom(7);
        manager_ = std::make_unique<CAmbientObjectManager>();
        neighbours_ = std::make_unique<QuietNeighbours>(scene_->view);
        manager_->SetNeighbours(neighbours_.get());
        manager_->RebuildGrid();
        missing_ = StartAll();
        if (missing_) return;
        for (const CAmbientObject* object : manager_->ActiveObjects()) {
            records_.push_back(RecordOf(*object));
            if (records_.back().kind != object->kind) missing_ = "an object's record did not read back";
        }
    }
    ~AmbientScene() {
        manager_.reset();
        scene_.reset();
        meshes_.Destroy();
        textures_.Destroy();
        SingletonTable.mapView = nullptr;
        SingletonTable.meshCache = nullptr;
        SingletonTable.textureCache = nullptr;
    }
    AmbientScene(const AmbientScene&) = delete;
    AmbientScene& operator=(const AmbientScene&) = delete;

    // Null when the scene could be made, else what is missing.
    const char* Missing() const { return missing_ || manager_ ? missing_ : "no device"; }

    // Every object back at its recorded place (outside the measured time).
    void Restore() {
        const auto active = manager_->ActiveObjects();
        for (std::size_t i = 0; i < active.size() && i < records_.size(); ++i) (void)active[i]->Load(records_[i]);
    }
    [[nodiscard]] bool AllActive() const { return manager_->ActiveObjects().size() == std::size_t(kAmbientKindCount); }

    // The whale's square, drawn from the cells it stands in as the tile
    // pass draws it.
    void DrawWhale() {
        for (const CAmbientObject* object : manager_->ActiveObjects())
            if (!object->overlay)
                for (const AmbientLinkNode& node : object->Links())
                    manager_->DrawCell(node.level, node.y, node.x, 0.0f, 0.0f, scene_->view.zoom);
    }

    CAmbientObjectManager& manager() { return *manager_; }
    gpu::Device& device() { return device_.device(); }

private:
    // Starts the seven objects; the reason when one cannot be started.
    const char* StartAll() {
        for (int kind = 0; kind < kAmbientKindCount; ++kind) {
            const CAmbientObject* object = manager_->GetIdleObject(kind);
            if (!object || !object->HasRenderView()) return "no ambient models in the install data (built by kvdata)";
        }
        const int x = kvtest::BusyMapScene::kTownX, y = kvtest::BusyMapScene::kTownY;
        const int ground = scene_->land->GetCellHeight(x, y);
        manager_->AddAirport(x, y, ground, 0);
        CAmbientObject& jet = *manager_->GetIdleObject(kAmbientJet);
        if (jet.StartAtAirport(0, manager_->Airports().front()) != 1) return "the jet did not start";
        manager_->Activate(&jet);
        for (const int kind : {kAmbientUfo, kAmbientSanta, kAmbientAirship, kAmbientHelicopter, kAmbientGull}) {
            // A route across the view at the kind's level: the cells under
            // the screen's middle moved down by the height it flies at.
            const int level = AmbientAltitudeTable[std::size_t(kind)];
            const int lift = (level - ground) * kLevelPixels / kPixelsPerDiagonalCell;
            const auto at = [&](int along) {
                return AmbientRoutePoint{int16_t(x + lift + along), int16_t(y + lift - along), int16_t(level)};
            };
            CAmbientObject& object = *manager_->GetIdleObject(kind);
            if (object.Start(manager_->Serial(), {at(-kRouteReach), at(0), at(kRouteReach)}, kRouteMode) != 1)
                return "a flying object did not start";
            manager_->Activate(&object);
        }
        CAmbientObject& whale = *manager_->GetIdleObject(kAmbientWhale);
        // It comes in at a border region drawn at random: the scene's sea
        // lies on one side only.
        bool swimming = false;
        for (int attempt = 0; attempt < kWhaleAttempts && !swimming; ++attempt)
            swimming = whale.StartWhale(manager_->Serial()) == 1;
        if (!swimming) return "the whale found no sea";
        manager_->Activate(&whale);
        // The jet comes in from the map's edge: on until it is in view.
        for (int step = 0; step < kMostStepsToArrive && !jet.IsOnScreen(); ++step)
            if (jet.Step(1) != 1) return "the jet ended before it came into view";
        if (!jet.IsOnScreen()) return "the jet never came into view";
        return AllActive() ? nullptr : "not every object stayed active";
    }

    BenchDevice device_{kBenchScreenWidth, kBenchScreenHeight};
    CTextureCache textures_;
    CMeshCache meshes_;
    std::unique_ptr<kvtest::BusyMapScene> scene_;
    std::unique_ptr<QuietNeighbours> neighbours_;
    std::unique_ptr<CAmbientObjectManager> manager_;
    std::vector<AmbientObjectRecord> records_;
    const char* missing_ = nullptr;
};

// False, with the reason told, when the scene could not be made.
bool Ready(benchmark::State& state, const AmbientScene& scene) {
    const char* missing = scene.Missing();
    if (missing) state.SkipWithError(missing);
    return !missing;
}

void BM_AmbientUpdateAndDraw(benchmark::State& state) {
    AmbientScene scene;
    if (!Ready(state, scene)) return;
    CAmbientObjectManager& manager = scene.manager();
    int frames = 0;
    for (auto _ : state) {
        if (++frames % kFramesBetweenRestores == 0) {
            state.PauseTiming();
            scene.Restore();
            state.ResumeTiming();
        }
        manager.Update(kAmbientStepPeriod);
        manager.Draw();
        scene.DrawWhale();
        benchmark::DoNotOptimize(scene.device().Present(nullptr, nullptr));
    }
    if (!scene.AllActive()) state.SkipWithError("an object ended while measured");
    state.counters["stars"] = double(manager.Stars().size());
}
BENCHMARK(BM_AmbientUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The same frame's squares and stars alone, the models not rendered again:
// beside the whole frame it shows the share of rendering the models.
void BM_AmbientSquaresOnly(benchmark::State& state) {
    AmbientScene scene;
    if (!Ready(state, scene)) return;
    CAmbientObjectManager& manager = scene.manager();
    manager.Update(kAmbientStepPeriod);
    for (auto _ : state) {
        manager.Draw();
        scene.DrawWhale();
        benchmark::DoNotOptimize(scene.device().Present(nullptr, nullptr));
    }
}
BENCHMARK(BM_AmbientSquaresOnly)->Unit(benchmark::kMicrosecond);

// changed:1 builds the whole grid (a cell was handed out for writing since,
// as the world a game loads changes it); changed:0 keeps the grid, which
// nothing changed since the last build, and only ends the objects.
void BM_AmbientRebuildGrid(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    AmbientScene scene;
    if (!Ready(state, scene)) return;
    for (auto _ : state) {
        if (changed) benchmark::DoNotOptimize(scene.manager().CellAt(0, 0, 0));
        scene.manager().RebuildGrid();
        benchmark::DoNotOptimize(scene.manager().CellFlags(0, 0, 0));
    }
}
BENCHMARK(BM_AmbientRebuildGrid)->ArgName("changed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AmbientSectionLoad(benchmark::State& state) {
    AmbientScene scene;
    if (!Ready(state, scene)) return;
    CAmbientObjectManager& manager = scene.manager();
    std::vector<uint8_t> section(manager.GetSaveSize());
    if (manager.Save(section, section.size()) != 1) {
        state.SkipWithError("the section was not written");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(manager.Load(section));
    if (!scene.AllActive()) state.SkipWithError("the section did not bring the seven objects back");
}
BENCHMARK(BM_AmbientSectionLoad)->Unit(benchmark::kMillisecond);

} // namespace
