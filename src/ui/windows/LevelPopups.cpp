/*
 * Runs the two small pop-up lists that pick the height display level and the cut-away mode. The
 * option itself is the only state: painting reads its level to choose the pressed row, and a click
 * or wheel turn changes it, so the next paint shows the new choice. Clicks arrive through the
 * dispatcher's stage before the front dialog's and count only while one of the two lists is the
 * front dialog. A click on a list's own control also closes it, whereas the wheel leaves it open.
 */
#include "ui/windows/LevelPopups.h"

#include "core/OptionTable.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/MainBarCommands.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "text/LanguageText.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/WindowClassTable.h"

#include <cstddef>
#include <cstdint>

namespace kv_level_popups {
namespace {

bool IsLevelPopup(int id) { return id == WindowHeightLevelList || id == WindowCutAwayList; }

// A wheel turn forward steps the height level up and the cut-away mode down.
int WheelForward() { return PointerState.wheelKey == kWheelForward ? 1 : -1; }

constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kOutline = 0x000000;
constexpr int kLabelDrop = 6;
constexpr int kRowStep = 18;
// 124: the height levels 11 down to 0 (the closing row has no label); 125:
// the cut-away modes 1 to 3. Each list's option row and window height.
constexpr int kHeightListEntries = HeightLevelLastRow - HeightLevelFirstRow + 1;
constexpr int kHeightListRow = 56;
// Both heights are the rows at 18 pixels each plus 3: 12 × 18 + 3 = 219 here and 3 × 18 + 3 = 57
// for the cut-away list. A change in row count or step needs a new height too.
constexpr int kHeightListHeight = 219;
constexpr int kCutAwayListEntries = CutAwayLastRow - CutAwayFirstRow + 1;
constexpr int kCutAwayListRow = 59;
constexpr int kCutAwayListHeight = 57;

// The list sizes its window, draws a row per level with the option's level
// pressed, and a black outline.
void DrawLevelList(int window, int x, int y, int alpha) {
    const bool heights = window == WindowHeightLevelList;
    const int first = heights ? HeightLevelFirstRow : CutAwayFirstRow;
    const int count = heights ? kHeightListEntries : kCutAwayListEntries;
    const int level = GetOptionLevel(heights ? kHeightListRow : kCutAwayListRow);
    WindowRecord& w = WindowTable[std::size_t(window)];
    w.height = heights ? kHeightListHeight : kCutAwayListHeight;
    ClearWindowControlsDrawn(window);
    for (int i = 0; i < count; ++i) {
        // Height rows run from the highest level down, so with 12 rows level 11 presses row 0 and
        // level 0 presses row 11. Cut-away modes count from 1, so mode 2 presses row 1.
        const bool pressed = heights ? i == kHeightListEntries - 1 - level : i + 1 == level;
        DrawControlPressed(first + i, alpha, 0, 0, pressed ? 1 : 0);
        DrawTextAt(FontKindAuto, GetWindowText(window, 1 + i), x + w.width / 2, y + kLabelDrop + kRowStep * i,
            AlignCentre, alpha, kListText);
    }
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

} // namespace
} // namespace kv_level_popups

int CLevelPopups::Paint(int id, int x, int y, int alpha, float) {
    kv_level_popups::DrawLevelList(id, x, y, alpha);
    return 1;
}

void CLevelPopups::OnCommand(CWindowLayer* layer, int id, int& command) {
    // The range test must come first, since the command indexes the control table. Controls of
    // other windows are ignored and leave the list open.
    if (command <= 0 || command >= kControlCount || UiControlTable[std::size_t(command)].owner != id) return;
    if (id == WindowHeightLevelList) {
        // The closing row only closes the pop-up.
        if (command >= HeightLevelFirstRow && command <= HeightLevelLastRow) {
            // Inverse of the painter's row order: the first of 12 rows gives 11, the last gives 0.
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

// The command is not cleared after it is handled, so the same click still reaches the later
// answers of the stage.
void CLevelPopups::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) {
    const int front = FrontDialog;
    if (stage == CommandStage::BeforeFrontDialog && kv_level_popups::IsLevelPopup(front))
        OnCommand(layer, front, command);
}

// The signs differ so that a forward turn moves the pressed row up in both lists: height level 4
// to 5 goes from row 7 to 6, cut-away mode 2 to 1 from row 1 to 0.
void CLevelPopups::OnWheel(CWindowLayer* layer, int id, int& command) {
    using kv_level_popups::WheelForward;
    if (id == WindowHeightLevelList) {
        // While a track run holds the level the turn changes nothing, yet it is still consumed
        // below.
        if (!TrackRunHoldsLevel()) StepHeightLevel(layer, WheelForward());
        command = 0;
    } else if (id == WindowCutAwayList) {
        StepCutAwayLevel(layer, -WheelForward());
        command = 0;
    }
}

CLevelPopups& TheLevelPopups() { return ServedFamily<CLevelPopups>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kLevelPopupsLine = {.make = &MakeFamily<CLevelPopups>,
    .ids = {WindowHeightLevelList, WindowCutAwayList},
    .controls = {kLevelPopUpControls}};
