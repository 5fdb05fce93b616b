#pragma once
// The game speed: the clock's speed setting (10 at the start, 0 to 90) and
// the speed factor it makes (game ms per real ms). The clock owns the
// setting and saves it with its block; the main bar's speed control shows it
// and changes it through SetGameSpeedSetting. The control is told of every
// change through GameSpeedView, which the window layer fills.
#include <cstdint>

inline constexpr int32_t kStartSpeedSetting = 10;
// The speed control's range.
inline constexpr int32_t kSpeedSettingMax = 90;
// The setting from which the scale steepens (each step counts double or more).
inline constexpr int32_t kSpeedSteeperSetting = 60;

// Shows the speed setting (the speed control's position).
class GameSpeedView {
public:
    virtual ~GameSpeedView() = default;
    virtual void ShowSpeedSetting(int32_t setting) = 0;
};
// Puts in the view told of the setting; null: none.
void SetGameSpeedView(GameSpeedView* view);

[[nodiscard]] int32_t GameSpeedSetting();
// Takes the setting as given (the control clamps it) and shows it.
void SetGameSpeedSetting(int32_t setting);

// The speed factor of a speed setting s: s below 60 stays, 60 and above
// (taken as unsigned) becomes 2s − 60 (6s − 300 with the wider scale of option 15); halved
// (rounding down) with option 19; times 180.
int32_t GameSpeedFactor(int32_t setting);
// Sets PlayState's speed factor from the speed setting.
void ApplyGameSpeed();
// Speed setting 10, factor 1,800 (900 with option 19), pause cleared.
void ResetGameSpeed();
