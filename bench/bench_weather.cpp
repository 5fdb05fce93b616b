// One frame of the weather's map drops with all 900 live (half rain, half
// snow, every option of the drops on) at 1,280 × 800: the update alone (spawn
// frame and move frame in turn), and the update with every visible drop drawn
// as a turned screen quad on the headless device, as the sprite drawing will
// draw them. The drops are put back before each frame so that none falls out.
#include "BenchScreen.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/ScreenPrimitives.h"
#include "platform/gpu/Gpu.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchWeatherWorld : public WeatherWorld {
public:
    bool draw = false;
    int drawn = 0;
    int ViewDirection() override { return 0; }
    float Zoom() override { return 1.0f; }
    void ViewPosition(float& x, float& y) override {
        x = 0.0f;
        y = 0.0f;
    }
    int ScreenWidth() override { return kBenchScreenWidth; }
    int ScreenHeight() override { return kBenchScreenHeight; }
    bool OpeningSequenceRunning() override { return false; }
    int LightTintAlpha() override { return 60; }
    void DrawSprite(const WeatherSpriteDraw& s) override {
        ++drawn;
        if (draw)
            DrawScreenQuadRotated(s.colour, s.x, s.y, s.width * s.scale, s.height * s.scale, 0.0f, s.angle, nullptr);
    }
    void PlaySound(int) override {}
};

struct WeatherEngine {
    WeatherEngine() {
        gpu::Adapter::Get().SetHeadlessClientSize(kBenchScreenWidth, kBenchScreenHeight);
        d3d = std::make_unique<CD3DDevice>();
        ok = d3d->Create(nullptr, nullptr, kBenchScreenWidth, kBenchScreenHeight, 1) == 1;
        SingletonTable.d3dDevice = d3d.get();
    }
    ~WeatherEngine() {
        SingletonTable.d3dDevice = nullptr;
        d3d->Release();
    }
    std::unique_ptr<CD3DDevice> d3d;
    bool ok = false;
};

// 900 live drops spread over the band, and a shown weather of rain going on.
MapDropsRecord FullDrops() {
    ResetWeather();
    WeatherState.values.shownPrecipitation = kWeatherRain;
    WeatherState.values.previousShownPrecipitation = kWeatherRain;
    WeatherState.history.fill(kWeatherRain);
    MapDropsRecord& d = WeatherState.drops;
    for (int i = 0; i < kMapDropCount; ++i) {
        const size_t s = size_t(i);
        d.live[s] = 1;
        d.kind[s] = i % 2 ? kWeatherSnow : kWeatherRain;
        d.sizeClass[s] = i % 3;
        d.x[s] = float((i * 97) % 2'560 - 320);
        d.y[s] = float((i * 53) % 1'400 - 400);
        d.opacity[s] = 255.0f;
    }
    d.viewZoom = 1.0f;
    return d;
}

void RunFrames(benchmark::State& state, bool draw) {
    WeatherEngine engine;
    if (!engine.ok) {
        state.SkipWithError("no device");
        return;
    }
    BenchWeatherWorld world;
    world.draw = draw;
    SetWeatherWorld(&world);
    Option(OptionId::Weather).value = 1;
    Option(OptionId::Rain).value = 1;
    Option(OptionId::Snow).value = 1;
    PlayState.speedFactor = 1'800;
    PlayState.frameAdvance = 28'800; // a 16 ms frame
    PlayState.gameTime = 1'000'000'000;
    const MapDropsRecord full = FullDrops();
    gpu::Device& device = *engine.d3d->GetDevice();
    for (auto _ : state) {
        state.PauseTiming();
        WeatherState.drops = full;
        WeatherState.drops.lastSpawn = PlayState.gameTime;
        PlayState.gameTime += PlayState.frameAdvance;
        state.ResumeTiming();
        (void)device.BeginScene(); // scenes open and close in turn
        UpdatePrecipitation();
        DrawWeatherParticles();
        (void)device.EndScene();
    }
    state.counters["drawn"] = double(world.drawn) / double(state.iterations());
    SetWeatherWorld(nullptr);
    ResetWeather();
    ResetOptionTable();
}

void BM_WeatherDropsUpdateOnly(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_WeatherDropsUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_WeatherDropsUpdateAndDraw(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_WeatherDropsUpdateAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
