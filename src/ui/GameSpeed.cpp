#include "ui/GameSpeed.h"

#include "core/OptionTable.h"
#include "sim/GameClock.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"

namespace {

// Settings from here on run faster than their value.
constexpr int32_t kFastSettingsFrom = 60;
// Game ms per real ms of one setting step.
constexpr int32_t kMsPerSettingStep = 180;

} // namespace

int32_t GameSpeedFactor(int32_t setting) {
    int32_t s = setting;
    // Taken as unsigned: a negative setting is stretched too.
    if (uint32_t(s) >= uint32_t(kFastSettingsFrom))
        s = OptionValue(OptionId::SpeedScale) != 0 ? 6 * s - 300 : 2 * s - 60;
    if (OptionValue(OptionId::HalfSpeed) != 0) s /= 2;
    return s * kMsPerSettingStep;
}

void ApplyGameSpeed() { PlayState.speedFactor = GameSpeedFactor(UiControlTable[kControlSpeedSlider].x); }

void ResetGameSpeed() {
    UiControlTable[kControlSpeedSlider].x = kStartSpeedSetting;
    PlayState.speedFactor = GameSpeedFactor(kStartSpeedSetting);
    PlayState.pauseFlag = 0;
}
