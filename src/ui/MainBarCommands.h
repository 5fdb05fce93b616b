#pragma once
// The commands of the main bar (window 1) and its level keys,
// the notice windows (141, 142) and the banners (144, 147, 148), with the
// level step the track palette shares. They run in the dispatcher's stages
// (ui/CommandDispatch.h); RegisterWindowCommands sets them there.
#include <cstdint>

class CWindowLayer;

// The main bar's controls that have commands here.
inline constexpr int kControlGameMenuButton = 165;
inline constexpr int kControlTrainListButton = 171;
inline constexpr int kControlPauseClock = 178;
inline constexpr int kControlHeightDisplayButton = 184;
inline constexpr int kControlCutAwayButton = 185;
inline constexpr int kControlToolLevelButton = 194;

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
// The main bar's pause command: the capture's clock hold goes first, then
// the pause flag toggles unless the open windows hold the pause. Ignored
// while a banner or the title window is open.
void PauseCommand();

// Sets the handlers of the main bar, the menus and the pop-ups into the
// dispatcher's stages (once; later calls change nothing).
void RegisterWindowCommands();

// The handlers, each for its stage (tests call them through the dispatcher).
void MainBarGlobalCommands(CWindowLayer* layer, int& id);
void MainBarWheelCommands(CWindowLayer* layer, int& id);
