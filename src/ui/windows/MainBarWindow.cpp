#include "ui/windows/MainBarWindow.h"

#include "core/OptionTable.h"
#include "core/SoundWaves.h"
#include "sim/GameClock.h"
#include "ui/ApplyOptions.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/MenuCommands.h"
#include "ui/windows/PaletteWindowsQuestions.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "ui/windows/MainBarWindowQuestions.h"
#include "ui/windows/MainBarWindowPaint.h"
#include "ui/WindowClassTable.h"

#include <array>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_main_bar_window {
namespace {

// The option rows of the options window that the bar switches: buttons 182
// to 188, the clock's right press and the view direction key.
constexpr std::array<int, 7> kButtonRows = {50, 54, 56, 59, 60, 63, 64};
constexpr int kRowCalendarPanel = 64;
constexpr int kRowViewDirectionPanel = 65;

// With no game running the bar takes the game menu's and the system menu's
// keys and its shown guide button's.
constexpr int kTitleKeys[] = {MainBarGameMenuButton, MainBarLastDialogButton};
constexpr int kTitleShownKeys[] = {MainBarGuide};
constexpr int kTitleWindows[] = {WindowMainBar};
// The undrawn hit areas go on being held under a modal dialog.
constexpr ControlRange kHeldUnderModal[] = {{MainBarFirstUndrawnHit, MainBarLastUndrawnHit}};

// The wheel's steps: the speed and the cut-away levels go down for "up",
// the level step goes up.
int WheelDown() { return PointerState.wheelKey == kWheelForward ? -1 : 1; }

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

void ToolLevelCommand() {
    if (FrontDialog != WindowBuildPalette || WindowTable[WindowBuildPalette].page != 0) return;
    RestartTrackTool();
}

// The level pop-ups and the buttons whose right press opens them.
constexpr std::array<PopupOpener, 2> kLevelPopupOpeners = {{
    {WindowHeightLevelList, MainBarHeightDisplayButton},
    {WindowCutAwayList, MainBarCutAwayButton},
}};

} // namespace
} // namespace kv_main_bar_window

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

namespace kv_main_bar_window {
namespace {

void GlobalCommand(CWindowLayer* layer, int& id) {
    if (id >= MainBarFirstRowButton && id < MainBarFirstRowButton + int(kButtonRows.size())) {
        ToggleOptionRow(layer, kButtonRows[std::size_t(id - MainBarFirstRowButton)]);
        return;
    }
    if (id >= MainBarFirstDialogButton && id <= MainBarLastDialogButton) {
        ToggleDialog(layer, WindowBuildPalette + (id - MainBarFirstDialogButton));
        return;
    }
    switch (id) {
    case MainBarGameMenuButton: ToggleDialog(layer, WindowGameMenu); break;
    case MainBarCompanyButton: ToggleDialog(layer, WindowCompany); break;
    case MainBarTrainListButton:
        if (TopMainBarDialog == WindowTrainList) {
            CloseWindowIfOpen(layer, WindowVehicleCatalogue);
            (void)CloseWindow(layer, WindowTrainList);
        } else {
            (void)OpenWindow(layer, WindowTrainList, 1);
        }
        break;
    case MainBarPauseClock: PauseCommand(); break;
    case -MainBarPauseClock: ToggleOptionRow(layer, kRowCalendarPanel); break;
    // The dispatch goes on at the panel stage: the panels' own commands
    // never take this id, so the stages between pass it by.
    case MainBarViewDirectionButton: ToggleOptionRow(layer, kRowViewDirectionPanel); break;
    case MainBarHeightUp:
    case MainBarHeightDown:
        if (Option(OptionId::HeightDisplay).value != 0 && !TrackRunHoldsLevel())
            StepHeightLevel(layer, id == MainBarHeightUp ? 1 : -1);
        break;
    case MainBarCutAwayUp:
    case MainBarCutAwayDown:
        if (Option(OptionId::CutAwayView).value != 0) StepCutAwayLevel(layer, id == MainBarCutAwayUp ? 1 : -1);
        break;
    case MainBarToolLevel: ToolLevelCommand(); break;
    case -MainBarHeightDisplayButton:
        OpenLevelPopup(layer, OptionId::HeightDisplay, WindowHeightLevelList, MainBarHeightDisplayButton);
        id = 0;
        break;
    case -MainBarCutAwayButton:
        OpenLevelPopup(layer, OptionId::CutAwayView, WindowCutAwayList, MainBarCutAwayButton);
        id = 0;
        break;
    default: break;
    }
}

void WheelCommand(CWindowLayer* layer, int id) {
    switch (id) {
    case MainBarPauseClock:
    case MainBarSpeedSlider:
        UiControlTable[MainBarSpeedSlider].x += WheelDown();
        (void)ApplySpeedSlider();
        break;
    case MainBarCutAwayButton:
        if (Option(OptionId::CutAwayView).value != 0) StepCutAwayLevel(layer, -WheelDown());
        break;
    case MainBarHeightDisplayButton:
    case kControlScreenSurface:
    case MainBarSurface: (void)StepWorkingLevel(layer, -WheelDown()); break;
    default: break;
    }
}

} // namespace
} // namespace kv_main_bar_window

void CMainBarWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    using namespace kv_main_bar_window;
    switch (stage) {
    case CommandStage::Global: GlobalCommand(layer, command); break;
    case CommandStage::Wheel: WheelCommand(layer, command); break;
    // A level pop-up closes on any command but its button's.
    case CommandStage::PopupsClose: ClosePopupsNotOpenedBy(layer, kLevelPopupOpeners, command); break;
    default: break;
    }
}

void CMainBarWindow::BeforePaint(int, int, int) { PrepareMainBar(); }

int CMainBarWindow::Paint(int, int x, int y, int alpha, float) {
    DrawMainBar(x, y, alpha);
    return 1;
}

bool CMainBarWindow::AfterPaint(int) {
    FinishMainBarHits();
    return true;
}

void CMainBarWindow::OnOpen(CWindowLayer*, int) {
    GetWindowLayerNeighbours().PlaySystemSound(WaveMenu, kMainBarSoundVolume);
}

namespace kv_main_bar_window {
// The family's guide buttons.
constexpr std::array<int, 1> kGuideButtons = {MainBarGuide};
} // namespace kv_main_bar_window

WindowHitRules CMainBarWindow::HitRules() const {
    using namespace kv_main_bar_window;
    return {.raisesOwner = {},
        .moveFrames = {},
        .thumbs = {},
        .titleKeys = kTitleKeys,
        .titleShownKeys = kTitleShownKeys,
        .titleWindows = kTitleWindows,
        .heldUnderModal = kHeldUnderModal,
        .guideButtons = kGuideButtons};
}

CMainBarWindow& TheMainBarWindow() { return ServedFamily<CMainBarWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kMainBarWindowLine = {
    .make = &MakeFamily<CMainBarWindow>, .ids = {WindowMainBar}, .controls = {kMainBarControls}};
