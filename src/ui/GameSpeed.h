#pragma once
// The game speed: the main bar's speed control (the x of control 179, 10 at
// the start) turned into the clock's speed factor (game ms per real ms).
#include <cstdint>

// The speed factor of a speed setting s: s below 60 stays, 60 and above
// (taken as unsigned) becomes 2s − 60 (6s − 300 with the wider scale of option 15); halved
// (rounding down) with option 19; times 180.
int32_t GameSpeedFactor(int32_t setting);
// Sets PlayState's speed factor from the speed control.
void ApplyGameSpeed();
// Speed setting 10, factor 1,800 (900 with option 19), pause cleared.
void ResetGameSpeed();
