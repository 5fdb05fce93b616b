// The fireworks' frame at 1280 × 800 with all four shells bursting over the
// town of the busy map scene, with the install data's burst model: one step
// of Update (each shell advances and renders its model into its 256 × 256
// texture) and the squares drawn over the screen (Draw), in microseconds a
// frame; beside it the squares alone, so that the share of rendering the
// models shows as a ratio measured in the same run.
#include "BenchDevice.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/SkinMesh.h"
#include "gfx/TextureCache.h"
#include "mapview/BusyMapScene.h"
#include "platform/gpu/Gpu.h"
#include "platform/shell/Window.h"
#include "sim/Fireworks.h"
#include "sim/Weather.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// The engine device, the scene and the fireworks with four bursting shells.
class FireworksScene {
public:
    FireworksScene() {
        if (!device_.created()) return;
        SingletonTable.textureCache = &textures_;
        scene_ = std::make_unique<kvtest::BusyMapScene>(device_.device(), kBenchScreenWidth, kBenchScreenHeight, 1.0f);
        SingletonTable.mapView = &scene_->view;
        WeatherState.values.shownPrecipitation = kWeatherFine;
        fireworks_ = std::make_unique<CFireworks>();
        const int x = kvtest::BusyMapScene::kTownX, y = kvtest::BusyMapScene::kTownY;
        fireworks_->AddLaunchSite(x, y, scene_->land->GetCellHeight(x, y));
        SeedRandom(5);
        for (int hour = 0; hour < 2; ++hour)
            fireworks_->OnHour(kFireworksMonth, kFireworksFirstHour + hour, kFireworksWeekday);
        for (CFireworksShell* shell : fireworks_->active) shell->countdown = 0;
        fireworks_->Update(kFireworksStepPeriod);
    }
    ~FireworksScene() {
        fireworks_.reset();
        scene_.reset();
        textures_.Destroy();
        SingletonTable.mapView = nullptr;
        SingletonTable.textureCache = nullptr;
    }
    FireworksScene(const FireworksScene&) = delete;
    FireworksScene& operator=(const FireworksScene&) = delete;

    // Empty when the scene could not be made.
    const char* Missing() const {
        if (!fireworks_) return "no device";
        if (fireworks_->active.size() != std::size_t(kFireworksShellCount))
            return "no burst model in the install data (built by kvdata)";
        return nullptr;
    }
    // Keeps every burst in its middle, so that it never ends.
    void KeepBursting() {
        for (CFireworksShell* shell : fireworks_->active)
            if (shell->model->GetAnimationTime() > 1.0) {
                shell->model->RestartAnimation();
                (void)shell->model->AdvanceAnimation(0.4); // a loaded animation advances
            }
    }

    CFireworks& fireworks() { return *fireworks_; }
    gpu::Device& device() { return device_.device(); }

private:
    BenchDevice device_{kBenchScreenWidth, kBenchScreenHeight};
    CTextureCache textures_;
    std::unique_ptr<kvtest::BusyMapScene> scene_;
    std::unique_ptr<CFireworks> fireworks_;
};

bool Ready(benchmark::State& state, const FireworksScene& scene) {
    if (!std::filesystem::exists(kvtest::BusyMapScene::InstallFolder() / "Graphics")) {
        state.SkipWithError("no install data beside the program (built by kvdata)");
        return false;
    }
    if (const char* missing = scene.Missing()) {
        state.SkipWithError(missing);
        return false;
    }
    return true;
}

void BM_FireworksUpdateAndDraw(benchmark::State& state) {
    FireworksScene scene;
    if (!Ready(state, scene)) return;
    CFireworks& fireworks = scene.fireworks();
    for (auto _ : state) {
        scene.KeepBursting();
        fireworks.Update(kFireworksStepPeriod);
        fireworks.DrawActiveShells(0);
        benchmark::DoNotOptimize(scene.device().Present(nullptr, nullptr));
    }
}
BENCHMARK(BM_FireworksUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_FireworksSquaresOnly(benchmark::State& state) {
    FireworksScene scene;
    if (!Ready(state, scene)) return;
    CFireworks& fireworks = scene.fireworks();
    for (auto _ : state) {
        fireworks.DrawActiveShells(0);
        benchmark::DoNotOptimize(scene.device().Present(nullptr, nullptr));
    }
}
BENCHMARK(BM_FireworksSquaresOnly)->Unit(benchmark::kMicrosecond);

} // namespace
