#pragma once
// The level pop-ups: the height display's levels (124, 11 down to 0, and a
// last row that only closes it) and the cut-away view's modes (125, 1 to
// 3), each opened below its main-bar button by a right press. They are one
// family because they are one kind of list over one kind of state: each
// shows an option's level (the height display's, the cut-away view's; the
// options own them, nothing is kept here), a row click sets that level and
// closes the list, a wheel turn steps it, and one painter draws both.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>

// The family's controls, at their ids in the control table.
enum LevelPopupControl : int {
    // Pop-up 124: levels 11 (top) to 0, then the closing row.
    HeightLevelFirstRow = 1522,
    HeightLevelLastRow = 1533,
    HeightLevelCloseRow = 1534,
    // Pop-up 125: modes 1 to 3.
    CutAwayFirstRow = 1535,
    CutAwayLastRow = 1537,
};

class CLevelPopups final : public CWindowClass {
public:
    int Paint(int id, int x, int y, int alpha, float scale) override;
    // A row sets its level and any click on the pop-up closes it; the
    // height display's levels wait while a dragged track run holds the
    // working level.
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    // A wheel turn steps the level and ends the dispatch.
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The front pop-up's command, asked first of the stage before the front
    // dialog's, ahead of the menus', so that a click which closes a pop-up
    // goes on to the dialog under it.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
};

// The layer's level pop-up object.
CLevelPopups& TheLevelPopups();

// The family's control descriptors, laid among the other pop-ups.
inline constexpr std::array<ControlDescriptor, 2> kLevelPopUpControls = {{
    {.shape = ControlShape::PopUp,
        .id = HeightLevelFirstRow,
        .owner = WindowHeightLevelList,
        .width = 38,
        .height = 18,
        .count = HeightLevelCloseRow - HeightLevelFirstRow + 1},
    {.shape = ControlShape::PopUp,
        .id = CutAwayFirstRow,
        .owner = WindowCutAwayList,
        .width = 64,
        .height = 18,
        .count = CutAwayLastRow - CutAwayFirstRow + 1},
}};
