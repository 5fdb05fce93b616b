#pragma once
// The commands of the banners (144, 147, 148), with the level steps the
// main bar and the track palette share. They run in the dispatcher's stages
// (ui/CommandDispatch.h); RegisterWindowCommands sets them there, with every
// other family's handlers.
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
// or -1); see the stage handlers. Returns false when the step was held off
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

// Sets the handlers of every window family into the dispatcher's stages, in
// their order (once; later calls change nothing).
void RegisterWindowCommands();
