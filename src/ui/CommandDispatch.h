#pragma once
// The command dispatcher: once a window-layer frame it takes this frame's
// operated control from the hit test (its id is the command id; minus the
// id for a right press) and carries the command out in fixed stages. The
// handling every window shares lives here: the shortcut editor's key
// capture, the guide buttons, the close buttons under a capture dialog and
// the pop-ups that close on any other command. The windows' own commands
// are handlers of the stages, set by the windows' command files.
#include "ui/WindowTable.h"
#include "ui/windows/PaletteWindows.h"
#include "ui/windows/TrainListWindow.h"

#include <array>
#include <cstdint>

class CWindowLayer;

// The stages, in the order they run.
enum class CommandStage : int {
    Global,            // whatever window is in front, click commands
    AfterGlobal,       // train window frames and tags, panel close buttons; clicks
    Panels,            // panels 66-68 (clicks) and tools 81, 82
    Wheel,             // wheel commands of the catalogue, main bar, map window, zoom panel, palette levels
    FrontDialogClicks, // the commands of the front dialog (83 to 139)
    FrontDialogWheel,  // a front dialog's wheel commands (the dispatch ends after them)
};
inline constexpr int kCommandStageCount = 6;

// A stage's handler: may change the id (0 ends the dispatch quietly).
using CommandHandler = void (*)(CWindowLayer* layer, int& id);
// Adds a handler to a stage (null or one already there: nothing). The
// handlers of one stage run in the order they were added.
void AddCommandHandler(CommandStage stage, CommandHandler handler);
void ClearCommandHandlers();

// The shortcut editor's row map: {command, flag} for rows 0 to 91.
struct ShortcutRowEntry {
    std::uint8_t command;
    std::uint8_t flag; // 1 bindable, 0xFF cleared on capture, 0 none
};
inline constexpr int kShortcutRowCount = 92;
inline constexpr std::uint8_t kShortcutRowClears = 0xFF;
extern const std::array<ShortcutRowEntry, kShortcutRowCount> ShortcutRowMap;

// Writes the key table to "data\shortcut.dat" (a failure is logged; the
// table keeps its bindings).
void SaveShortcutFile();

// The pop-up windows and their openers.
struct PopupOpener {
    int window;
    int opener;
};
inline constexpr std::array<PopupOpener, 6> kPopupOpeners = {{
    {WindowHeightLevelList, 184},
    {WindowCutAwayList, 185},
    {WindowTrainFormationList, TrainListCarCount},
    {WindowTypeFormationList, CatalogueCarCount},
    {WindowShareQuantityList, 1062},
    {WindowLoanAmountList, 1088},
}};

// Carries out this frame's command; the absolute command id, 0 when there
// was none or it was consumed.
int DispatchCommand(CWindowLayer* layer);
