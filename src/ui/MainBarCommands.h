#pragma once
// The level steps the main bar, the level pop-ups and the palettes share:
// the working level, the height display's level and the cut-away view's
// mode.
#include <cstdint>

class CWindowLayer;

// The height display's levels and the cut-away view's (two switches in bits
// 0 and 1 of levels 1 to 3).
inline constexpr int32_t kHeightDisplayTopLevel = 11;
inline constexpr int32_t kCutAwayFirstLevel = 1;
inline constexpr int32_t kCutAwayLastLevel = 3;
// The working level a tool may be given while the height display is off.
inline constexpr int32_t kWorkingLevelLowest = 2;
inline constexpr int32_t kWorkingLevelHighest = 11;

// The level clamped to 2 to 11; while the height display is on, its shown
// level instead (never above 11).
[[nodiscard]] int32_t ClampWorkingLevel(int32_t level);
// One step of the working level or of the height display's level by e (+1
// or -1): while the height display is on, its level (which the working
// level follows unless a window whose tool takes the working level is in
// front); else the working level while such a window is in front. Returns false when the step was held off
// by a dragged run of the track tool (the dispatch goes on to the front
// dialog).
bool StepWorkingLevel(CWindowLayer* layer, int e);
// One step of the height display's level by e within 0 to 11, and of the
// cut-away view's mode by e, wrapping within 1 to 3 (both saved with the
// options).
void StepHeightLevel(CWindowLayer* layer, int e);
void StepCutAwayLevel(CWindowLayer* layer, int e);
// The track palette is in front on its track page while a dragged run of
// the track tool holds the working level.
[[nodiscard]] bool TrackRunHoldsLevel();
