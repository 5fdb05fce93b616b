#include "ui/windows/LevelPopups.h"

#include "core/OptionTable.h"
#include "ui/ApplyOptions.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/contents/PickLists.h"

#include <cstddef>

namespace kv_level_popups {
namespace {

bool IsLevelPopup(int id) { return id == WindowHeightLevelList || id == WindowCutAwayList; }

// A wheel turn forward steps the height level up and the cut-away mode down.
int WheelForward() { return PointerState.wheelKey == kWheelForward ? 1 : -1; }

} // namespace
} // namespace kv_level_popups

int CLevelPopups::Paint(int id, int x, int y, int alpha, float) {
    DrawLevelList(id, x, y, alpha);
    return 1;
}

void CLevelPopups::OnCommand(CWindowLayer* layer, int id, int& command) {
    if (command <= 0 || command >= kControlCount || UiControlTable[std::size_t(command)].owner != id) return;
    if (id == WindowHeightLevelList) {
        // The closing row only closes the pop-up.
        if (command >= HeightLevelFirstRow && command <= HeightLevelLastRow) {
            Option(OptionId::HeightDisplay).level = HeightLevelLastRow - command;
            ApplyAndSaveOptions(layer);
        }
        (void)CloseWindow(layer, WindowHeightLevelList);
    } else if (id == WindowCutAwayList) {
        if (command >= CutAwayFirstRow && command <= CutAwayLastRow) {
            Option(OptionId::CutAwayView).level = command - CutAwayFirstRow + kCutAwayFirstLevel;
            ApplyAndSaveOptions(layer);
        }
        (void)CloseWindow(layer, WindowCutAwayList);
    }
}

void CLevelPopups::OnWheel(CWindowLayer* layer, int id, int& command) {
    using kv_level_popups::WheelForward;
    if (id == WindowHeightLevelList) {
        if (!TrackRunHoldsLevel()) StepHeightLevel(layer, WheelForward());
        command = 0;
    } else if (id == WindowCutAwayList) {
        StepCutAwayLevel(layer, -WheelForward());
        command = 0;
    }
}

void LevelPopupCommands(CWindowLayer* layer, int& id) {
    const int front = FrontDialog;
    if (kv_level_popups::IsLevelPopup(front)) TheLevelPopups().OnCommand(layer, front, id);
}

void LevelPopupWheelCommands(CWindowLayer* layer, int& id) {
    const int front = FrontDialog;
    if (kv_level_popups::IsLevelPopup(front)) TheLevelPopups().OnWheel(layer, front, id);
}

void RegisterLevelPopupCommands() {
    AddCommandHandler(CommandStage::FrontDialogClicks, &LevelPopupCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &LevelPopupWheelCommands);
}

CLevelPopups& TheLevelPopups() {
    static CLevelPopups popups;
    return popups;
}
