#pragma once
// The main bar family: the main bar (window 1), the strip of menu buttons
// that open the dialogs 83 to 94, the cash field with the option toggles,
// the date, clock and speed panel, and the keys that step the levels. The
// class owns the bar's control ids, the painter's entry and the open effect
// (the bar's sound). The bar is never the front dialog: its buttons and keys
// answer whatever window is in front, from the global and wheel stage
// handlers the family registers (RegisterMainBarCommands). The train tags
// over the bar are the train windows' (ui/windows/TrainWindows.h); the two
// level pop-ups the bar's right presses open answer in ui/MainBarCommands.cpp.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/windows/WindowClass.h"

// The bar's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum MainBarControl : int {
    MainBarStrip = 2, // the strip under the bar
    MainBarSurface = kControlMapSurface,
    MainBarGuide = 164,
    MainBarGameMenuButton = 165, // 165 to 176: the strip's buttons, window = id - 82
    MainBarCompanyButton = 170,
    MainBarTrainListButton = 171,
    MainBarFirstDialogButton = 172, // 172 to 176 toggle the dialogs 90 to 94
    MainBarLastDialogButton = 176,
    MainBarCashField = 177,
    MainBarPauseClock = 178,
    MainBarSpeedSlider = kControlSpeedSlider,
    MainBarFirstRowButton = 182, // 182 to 188: option rows, see the family's file
    MainBarHeightDisplayButton = 184,
    MainBarCutAwayButton = 185,
    MainBarViewDirectionButton = 189,
    MainBarHeightUp = 190,
    MainBarHeightDown = 191,
    MainBarCutAwayUp = 192,
    MainBarCutAwayDown = 193,
    MainBarToolLevel = 194,
};

class CMainBarWindow final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
};

// The layer's main bar object.
CMainBarWindow& TheMainBarWindow();

// The bar's pause command: the capture's clock hold goes first, then the
// pause flag toggles unless the open windows hold the pause. Ignored while
// a banner or the title window is open.
void PauseCommand();

// Sets the bar's global-stage and wheel-stage handlers into the dispatcher
// (once).
void RegisterMainBarCommands();
// The handlers, each for its stage (tests call them through the dispatcher).
void MainBarGlobalCommands(CWindowLayer* layer, int& id);
void MainBarWheelCommands(CWindowLayer* layer, int& id);
