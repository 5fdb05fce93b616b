/*
 * Moves the stored levels by single steps and decides which of them a step changes.
 * StepWorkingLevel asks whether the height display is on: then its level moves and WorkingLevel
 * copies it, unless PaletteContext finds a level-taking tool window in front; otherwise
 * WorkingLevel moves, and just in that context. The steps of the two options end in
 * ApplyAndSaveOptions, while a step of WorkingLevel alone changes nothing but the shared variable.
 */
#include "ui/MainBarCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "ui/ApplyOptions.h"
#include "ui/MapInput.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "world/BuildTool.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>

namespace {

OptionRecord& HeightDisplay() { return Option(OptionId::HeightDisplay); }
OptionRecord& CutAway() { return Option(OptionId::CutAwayView); }

// The palette context: a window whose tool takes the working level is in
// front.
bool PaletteContext() {
    if (FrontDialog == WindowTrainList || FrontDialog == WindowVehicleCatalogue) return true;
    if (FrontDialog != WindowBuildPalette) return false;
    const int page = WindowTable[WindowBuildPalette].page;
    if (page == 0) return true;
    if (page != 1 || StationPaletteList.list != 0) return false;
    const int32_t action = PaletteStationAction();
    // Entry 1 is the one whose placement starts from the working level; for the other entries the
    // map input takes the land's level.
    return action == 1 || (action == 0 && StationPaletteList.selectedEntry[0] == 1);
}

} // namespace

bool TrackRunHoldsLevel() {
    if (FrontDialog != WindowBuildPalette || WindowTable[WindowBuildPalette].page != 0) return false;
    const CWorldGrid* grid = SingletonTable.worldGrid;
    return grid && grid->tool.runPhase != 0;
}

void StepHeightLevel(CWindowLayer* layer, int e) {
    OptionRecord& option = HeightDisplay();
    option.level = std::clamp(option.level + e, 0, kHeightDisplayTopLevel);
    ApplyAndSaveOptions(layer);
}

void StepCutAwayLevel(CWindowLayer* layer, int e) {
    OptionRecord& option = CutAway();
    // Wraps instead of clamping: +1 from 3 gives 4 and lands on 1, -1 from 1 gives 0 and lands on
    // 3.
    int level = option.level + e;
    if (level < kCutAwayFirstLevel) level = kCutAwayLastLevel;
    if (level > kCutAwayLastLevel) level = kCutAwayFirstLevel;
    option.level = level;
    ApplyAndSaveOptions(layer);
}

int32_t ClampWorkingLevel(int32_t level) {
    // No lower bound here, so shown levels 0 and 1 pass through.
    if (HeightDisplay().value != 0) return std::min(HeightDisplay().level, kWorkingLevelHighest);
    return std::clamp(level, kWorkingLevelLowest, kWorkingLevelHighest);
}

bool StepWorkingLevel(CWindowLayer* layer, int e) {
    const bool palette = PaletteContext();
    if (HeightDisplay().value != 0) {
        if (IsWindowOpen(WindowHeightLevelList)) return true;
        // Tested before the step, so a refused step leaves the option unchanged.
        if (TrackRunHoldsLevel()) return false;
        StepHeightLevel(layer, e);
        if (!palette) WorkingLevel = HeightDisplay().level;
        return true;
    }
    if (palette) WorkingLevel = ClampWorkingLevel(WorkingLevel + e);
    return true;
}
