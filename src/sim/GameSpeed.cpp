/*
 * Keeps one speed setting, echoes it to an attached view and turns it into PlayState's speed
 * factor. A changed setting leaves the factor as it was until ApplyGameSpeed runs; ResetGameSpeed
 * sets both together.
 */
#include "sim/GameSpeed.h"

#include "core/OptionTable.h"
#include "sim/GameClock.h"

namespace {

// Game ms per real ms of one setting step.
constexpr int32_t kMsPerSettingStep = 180;

int32_t g_speedSetting = kStartSpeedSetting;
GameSpeedView* g_speedView = nullptr;

} // namespace

void SetGameSpeedView(GameSpeedView* view) {
    g_speedView = view;
    if (g_speedView) g_speedView->ShowSpeedSetting(g_speedSetting);
}

int32_t GameSpeedSetting() { return g_speedSetting; }

void SetGameSpeedSetting(int32_t setting) {
    g_speedSetting = setting;
    if (g_speedView) g_speedView->ShowSpeedSetting(setting);
}

int32_t GameSpeedFactor(int32_t setting) {
    int32_t s = setting;
    // Taken as unsigned: a negative setting is stretched too.
    if (uint32_t(s) >= uint32_t(kSpeedSteeperSetting))
        s = OptionValue(OptionId::SpeedScale) != 0 ? 6 * s - 300 : 2 * s - 60;
    // Halving comes before the multiplication, so an odd step is lost: setting 11 gives 5 * 180 =
    // 900, not 990.
    if (OptionValue(OptionId::HalfSpeed) != 0) s /= 2;
    return s * kMsPerSettingStep;
}

void ApplyGameSpeed() { PlayState.speedFactor = GameSpeedFactor(g_speedSetting); }

void ResetGameSpeed() {
    SetGameSpeedSetting(kStartSpeedSetting);
    PlayState.speedFactor = GameSpeedFactor(kStartSpeedSetting);
    PlayState.pauseFlag = 0;
}
