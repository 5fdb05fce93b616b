#include "ui/MainBarCommands.h"

#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "ui/ApplyOptions.h"
#include "ui/CaptureListCommands.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MapInput.h"
#include "ui/MenuCommands.h"
#include "ui/WindowClassTable.h"
#include "ui/NameFields.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/LevelPopups.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/SidePanelWindows.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/StationWindow.h"
#include "ui/windows/TrainListWindow.h"
#include "ui/windows/TrainWindows.h"
#include "world/BuildTool.h"
#include "world/WorldGrid.h"

#include <algorithm>
#include <array>

namespace {

// The option rows of the options window that the main bar switches.
constexpr int kRowCalendarPanel = 64;
constexpr int kRowViewDirectionPanel = 65;
// Buttons 182 to 188 and the rows they switch.
constexpr int kFirstRowButton = 182;
constexpr std::array<int, 7> kButtonRows = {50, 54, 56, 59, 60, 63, 64};
constexpr int kViewDirectionButton = 189;
constexpr int kHeightUpButton = 190;
constexpr int kHeightDownButton = 191;
constexpr int kCutAwayUpButton = 192;
constexpr int kCutAwayDownButton = 193;
// Buttons 172 to 176 toggle the dialogs 90 to 94; 170 the company window.
constexpr int kCompanyButton = 170;
constexpr int kFirstDialogButton = 172;
constexpr int kLastDialogButton = 176;

// The notice windows' close buttons and frames, and the banners' frames.
constexpr int kMessageFrame = 1734;
constexpr int kMessageClose = 1735;
constexpr int kNoticeFrame = 1740;
constexpr int kNoticeClose = 1741;

// The wheel's steps: the speed and the cut-away levels go down for "up",
// the level step goes up.
int WheelDown() { return PointerState.wheelKey == kWheelForward ? -1 : 1; }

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
    const int32_t action = ThePaletteWindows().stationAction;
    return action == 1 || (action == 0 && StationPaletteList.selectedEntry[0] == 1);
}

// A pop-up opened below its button: a third of its width left of the
// button's right edge.
void OpenPopupBelow(CWindowLayer* layer, int popup, int button) {
    const UiControlRecord& c = UiControlTable[std::size_t(button)];
    SetWindowPosition(popup, c.right - WindowTable[std::size_t(popup)].width / 3, c.bottom);
    (void)OpenWindow(layer, popup, 1);
}

// A right press on a level button switches its option on and opens its
// pop-up.
void OpenLevelPopup(CWindowLayer* layer, OptionId option, int popup, int button) {
    if (Option(option).value == 0) {
        Option(option).value = 1;
        ApplyAndSaveOptions(layer);
    }
    OpenPopupBelow(layer, popup, button);
}

void CloseIfOpen(CWindowLayer* layer, int window) {
    if (IsWindowOpen(window)) (void)OpenWindow(layer, window, 0);
}

void ToolLevelCommand() {
    if (FrontDialog != WindowBuildPalette || WindowTable[WindowBuildPalette].page != 0) return;
    RestartTrackTool();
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
    int level = option.level + e;
    if (level < kCutAwayFirstLevel) level = kCutAwayLastLevel;
    if (level > kCutAwayLastLevel) level = kCutAwayFirstLevel;
    option.level = level;
    ApplyAndSaveOptions(layer);
}

int32_t ClampWorkingLevel(int32_t level) {
    if (HeightDisplay().value != 0) return std::min(HeightDisplay().level, kWorkingLevelHighest);
    return std::clamp(level, kWorkingLevelLowest, kWorkingLevelHighest);
}

bool StepWorkingLevel(CWindowLayer* layer, int e) {
    const bool palette = PaletteContext();
    if (HeightDisplay().value != 0) {
        if (IsWindowOpen(WindowHeightLevelList)) return true;
        if (TrackRunHoldsLevel()) return false;
        StepHeightLevel(layer, e);
        if (!palette) WorkingLevel = HeightDisplay().level;
        return true;
    }
    if (palette) WorkingLevel = ClampWorkingLevel(WorkingLevel + e);
    return true;
}

void PauseCommand() {
    if (IsWindowOpen(WindowTitle) || IsWindowOpen(WindowCashBanner) || IsWindowOpen(WindowFinalBanner)) return;
    if (PlayState.captureHold == 1) {
        PlayState.captureHold = 0;
    } else if (PlayState.pauseFlag == 0) {
        PlayState.pauseFlag = 1;
    } else if (IsGamePausedByWindow() != 1) {
        PlayState.pauseFlag = 0;
    }
}

void MainBarGlobalCommands(CWindowLayer* layer, int& id) {
    if (id >= kFirstRowButton && id < kFirstRowButton + int(kButtonRows.size())) {
        ToggleOptionRow(layer, kButtonRows[std::size_t(id - kFirstRowButton)]);
        return;
    }
    if (id >= kFirstDialogButton && id <= kLastDialogButton) {
        ToggleDialog(layer, WindowBuildPalette + (id - kFirstDialogButton));
        return;
    }
    switch (id) {
    case kControlGameMenuButton: ToggleDialog(layer, WindowGameMenu); break;
    case kCompanyButton: ToggleDialog(layer, WindowCompany); break;
    case kControlTrainListButton:
        if (TopDialogBelow95 == WindowTrainList) {
            CloseIfOpen(layer, WindowVehicleCatalogue);
            (void)OpenWindow(layer, WindowTrainList, 0);
        } else {
            (void)OpenWindow(layer, WindowTrainList, 1);
        }
        break;
    case kControlPauseClock: PauseCommand(); break;
    case -kControlPauseClock: ToggleOptionRow(layer, kRowCalendarPanel); break;
    // The dispatch goes on at the panel stage: the panels' own commands
    // never take this id, so the stages between pass it by.
    case kViewDirectionButton: ToggleOptionRow(layer, kRowViewDirectionPanel); break;
    case kHeightUpButton:
    case kHeightDownButton:
        if (HeightDisplay().value != 0 && !TrackRunHoldsLevel()) StepHeightLevel(layer, id == kHeightUpButton ? 1 : -1);
        break;
    case kCutAwayUpButton:
    case kCutAwayDownButton:
        if (CutAway().value != 0) StepCutAwayLevel(layer, id == kCutAwayUpButton ? 1 : -1);
        break;
    case kControlToolLevelButton: ToolLevelCommand(); break;
    case -kControlHeightDisplayButton:
        OpenLevelPopup(layer, OptionId::HeightDisplay, WindowHeightLevelList, kControlHeightDisplayButton);
        id = 0;
        break;
    case -kControlCutAwayButton:
        OpenLevelPopup(layer, OptionId::CutAwayView, WindowCutAwayList, kControlCutAwayButton);
        id = 0;
        break;
    case kMessageClose:
    case -kMessageFrame: CloseIfOpen(layer, WindowMessage); break;
    case kNoticeClose:
    case -kNoticeFrame: CloseIfOpen(layer, WindowNotice); break;
    case kControlCashBannerFrame:
    case -kControlCashBannerFrame:
    case kControlFinalBannerFrame:
    case -kControlFinalBannerFrame:
    case kControlTitleFrame:
    case -kControlTitleFrame: BannerDismissRequest = 1; break;
    default: break;
    }
}

void MainBarWheelCommands(CWindowLayer* layer, int& id) {
    switch (id) {
    case kControlPauseClock:
    case kControlSpeedSlider:
        UiControlTable[kControlSpeedSlider].x += WheelDown();
        (void)ApplySpeedSlider();
        break;
    case kControlCutAwayButton:
        if (CutAway().value != 0) StepCutAwayLevel(layer, -WheelDown());
        break;
    case kControlHeightDisplayButton:
    case kControlScreenSurface:
    case kControlMapSurface: (void)StepWorkingLevel(layer, -WheelDown()); break;
    default: break;
    }
}

void RegisterWindowCommands() {
    AddCommandHandler(CommandStage::Global, &MainBarGlobalCommands);
    AddCommandHandler(CommandStage::Wheel, &MainBarWheelCommands);
    RegisterLevelPopupCommands();
    AddCommandHandler(CommandStage::FrontDialogClicks, &MenuCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &MenuWheelCommands);
    RegisterStationFamilyCommands();
    RegisterPaletteCommands();
    RegisterNameFieldCommands();
    RegisterTrainWindowCommands();
    RegisterTrainListCommands();
    RegisterWindowClassCommands();
    RegisterSidePanelCommands();
    RegisterOptionsGlobalCommands();
    RegisterCaptureListCommands();
}
