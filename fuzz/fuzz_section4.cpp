// Fuzz target for saved-game section 4, the weather: the bytes are staged as
// the section and go through the row's check and, when taken, its reader. A
// refused block leaves the weather as it was; a taken one is written back
// byte for byte, and then runs an hour and a few frames of drops, drawing
// and the timed event with every option of the drops on, so that whatever a
// file holds there is stepped once. One input in kStepAndRecheckEvery has
// what the weather writes then re-checked.
#include "FuzzSection.h"

#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "sim/Weather.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A world with a screen, so that the drops are spawned, moved and drawn.
class FuzzWeatherWorld final : public WeatherWorld {
public:
    int ViewDirection() override { return 1; }
    float Zoom() override { return 1.0f; }
    void ViewPosition(float& x, float& y) override {
        x = 30.0f;
        y = -40.0f;
    }
    int ScreenWidth() override { return 1'024; }
    int ScreenHeight() override { return 768; }
    bool OpeningSequenceRunning() override { return false; }
    int LightTintAlpha() override { return 200; }
    void DrawSprite(const WeatherSpriteDraw&) override {}
    void PlaySound(int) override {}
};

std::vector<std::uint8_t> Written() {
    std::vector<std::uint8_t> out(kWeatherSectionSize);
    if (WriteWeatherSection(out) != 1) std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzWeatherWorld world;
    SetWeatherWorld(&world);
    ResetWeather();
    WeatherState.values.temperature = -77; // a mark the file's values replace
    const std::vector<std::uint8_t> before = Written();
    const SaveSectionRow& row = SaveSectionRows()[4];
    if (!CheckAndReadSection(row, std::span<const std::uint8_t>(data, size))) {
        if (Written() != before) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> after = Written();
    if (std::memcmp(after.data(), data, kWeatherDataSize) != 0) std::abort();

    Option(OptionId::Weather).value = 1;
    Option(OptionId::Rain).value = 1;
    Option(OptionId::Snow).value = 1;
    Option(OptionId::HalfSpeed).value = size % 2;
    PlayState.gameTime = 5 * 3'600'000 + 1'003;
    PlayState.frameAdvance = 120'000;
    PlayState.realFrameMs = 16;
    UpdateWeatherHourly(PlayState.gameTime);
    for (int frame = 0; frame < 3; ++frame) {
        UpdatePrecipitation();
        DrawWeatherParticles();
        UpdateTimedEvent();
        UpdateScreenPrecipitation();
        PlayState.gameTime += PlayState.frameAdvance;
    }
    static unsigned taken = 0;
    if (Sampled(taken, kStepAndRecheckEvery)) RequireWrittenSectionChecks(row);
    return 0;
}
