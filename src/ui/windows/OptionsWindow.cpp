/*
 * Turns control ids from the options window and the shortcut editor into changes to the option
 * table, the key bindings and the two lists' scroll positions. Five rows are switched in the
 * global stage. The other rows go from OnCommand through OptionsWindowCommand to OptionRowCommand,
 * which switches the option and runs the row's follow-up before the options are applied and saved.
 * The free functions near the end let code without access to the family's object read or reset its
 * chosen row and text colour.
 */
#include "ui/windows/OptionsWindow.h"

#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/ApplyOptions.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/MapInputWorld.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/OptionsWindowQuestions.h"
#include "ui/windows/SystemMenuWindowQuestions.h"
#include "ui/windows/TrainListWindowQuestions.h"
#include "ui/WindowClassTable.h"
#include "world/LandMinimap.h"

#include <algorithm>
#include <array>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_options_window {
namespace {

// Rows with a follow-up of their own.
constexpr int kRowPauseWhileWindowsOpen = 16;
constexpr int kRowPauseForFlaggedWindows = 17;
constexpr int kRowPauseForTools = 18;
constexpr int kRowTimetablePerLine = 25;
constexpr int kRowZoomIn = 33;
constexpr int kRowZoomOut = 34;
constexpr int kRowCatalogueReversed = 44;
constexpr int kRowMinimapLiveUpdate = 53;
constexpr int kRowNotices = 73;
// 1218 − 1118 = 100, one past the last option row, so the defaults button passes through the same
// row command as the check boxes.
constexpr int kRowDefaults = OptionsDefaults - OptionsFirstRow;

// Rows whose command is only the apply and save: separators, rows of
// options no click switches here, and the five rows switched in the global
// stage (27, 51, 67, 93, 96).
constexpr auto kApplyOnlyRows = std::to_array<int>({6, 11, 14, 20, 24, 26, 27, 28, 32, 35, 42, 43, 45, 46, 47, 48, 49,
    51, 66, 67, 72, 76, 83, 90, 91, 92, 93, 96, 97, 99});

// The rows switched in the global stage: those whose controls answer a
// shortcut from any window, and digit grouping.
constexpr int kRowDigitGrouping = 93;
// Each row here must also stand in kApplyOnlyRows. OnStageCommand leaves the id unchanged, so a
// click that goes on to the options window would otherwise switch the option a second time and
// undo the first.
constexpr std::array<int, 5> kGlobalRows = {options_layout::kRowTrainTags, options_layout::kRowMinimapTranslucent,
    options_layout::kRowSound, kRowDigitGrouping, options_layout::kRowPerformancePanel};

bool IsApplyOnlyRow(int row) {
    return std::find(kApplyOnlyRows.begin(), kApplyOnlyRows.end(), row) != kApplyOnlyRows.end();
}

// Switches the row's option unless the row is a separator; true when it did.
bool ToggleRow(int row) {
    // The value −1 marks a row with nothing to switch. Callers use the false result to skip their
    // follow-up.
    if (GetOptionValue(row) == -1) return false;
    (void)ToggleOptionEntry(row);
    return true;
}

void TogglePauseRow(int row) {
    if (!ToggleRow(row)) return;
    // Worked out after the switch, because the pause state depends on the option just changed.
    PlayState.pauseFlag = IsGamePausedByWindow();
}

// The frame controls that raise their window and move it, and the two
// lists' thumbs.
constexpr int kRaisesOwner[] = {OptionsBody, ShortcutEditorBody};
constexpr int kMoveFrames[] = {OptionsBody, ShortcutEditorBody};
constexpr int kScrollThumbs[] = {OptionsThumb, ShortcutEditorThumb};
// The last number of each rule equals its list's last scroll index, 36 and 48, and the two
// fractions before it are reciprocals (6.0833335 × 0.16438356 is about 1). A change to a list's
// length or visible rows has to be carried into all three.
constexpr ThumbRule kThumbs[] = {
    {OptionsThumb, 53, 0.16438356f, 6.0833335f, 36},
    {ShortcutEditorThumb, 53, 0.22966509f, 4.3541665f, 48},
};
// The editor's help button: its shortcut is taken but gives no command.
constexpr int kSilentShortcuts[] = {ShortcutEditorHelp};

void OptionsWindowCommand(CWindowLayer* layer, int id) {
    // The range takes in the defaults button as row 100. The apply and save follow even when the
    // row switched nothing.
    if (id >= OptionsFirstRow && id <= OptionsDefaults) {
        OptionRowCommand(layer, id - OptionsFirstRow);
        ApplyAndSaveOptions(layer);
        return;
    }
    if (id == OptionsClose)
        CloseWindowIfOpen(layer, WindowOptions);
    else
        (void)ScrollListCommand(ListId::OptionList, id);
}

void ShortcutEditorCommand(CWindowLayer* layer, std::int32_t& row, int id) {
    if (id >= ShortcutEditorFirstRow && id <= ShortcutEditorLastRow) {
        // Rows count from 1 so that 0 can mean no row is waiting: control 1332 gives 1 and control
        // 1421 gives 90.
        row = id - (ShortcutEditorFirstRow - 1);
        return;
    }
    switch (id) {
    // Both key sets replace the bindings and are written to the shortcut file at once. The chosen
    // row is left as it was.
    case ShortcutEditorKeypadSet:
        SetKeypadShortcutKeys();
        SaveShortcutFile();
        break;
    case ShortcutEditorLetterSet:
        SetDefaultShortcutKeys();
        SaveShortcutFile();
        break;
    case ShortcutEditorClose: CloseWindowIfOpen(layer, WindowShortcutEditor); break;
    default: (void)ScrollListCommand(ListId::ShortcutList, id); break;
    }
}

} // namespace
} // namespace kv_options_window

void OptionRowCommand(CWindowLayer*, int row) {
    using namespace kv_options_window;
    if (IsApplyOnlyRow(row)) return;
    switch (row) {
    case kRowPauseWhileWindowsOpen: TogglePauseRow(row); break;
    case kRowPauseForFlaggedWindows:
    case kRowPauseForTools:
        // These two rows refine the pause while windows are open, so they stay as they are unless
        // that option is 1.
        if (OptionValue(OptionId::PauseWhileWindowsOpen) == 1) TogglePauseRow(row);
        break;
    case kRowTimetablePerLine: {
        const int32_t value = GetOptionValue(row);
        if (value == -1) break;
        // Any value other than 0 goes back to 0, so the row only ever leaves here as 0 or 1.
        SetOptionValue(row, value == 0 ? 1 : 0);
        // The stop times are stamped again under the new setting. Without a fleet only the option
        // changes.
        if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->StampStopTimes();
        break;
    }
    case kRowZoomIn:
    case kRowZoomOut:
        // Setting the zoom to its present value passes it through SetZoom again, now under the
        // changed zoom options. This is skipped when no game state exists.
        if (ToggleRow(row))
            if (GameStateView* game = CurrentGameState()) game->SetZoom(game->Zoom());
        break;
    case kRowCatalogueReversed:
        if (!ToggleRow(row)) break;
        RefreshVehicleCatalogueList();
        break;
    case kRowMinimapLiveUpdate:
        // Only switching the option on redraws the whole minimap; switching it off needs no
        // refresh.
        if (ToggleRow(row) && GetOptionValue(row) == 1) GetMapInputWorld().RefreshWholeMinimap(kMinimapAllLayers);
        break;
    case kRowNotices:
        // The queue is emptied whichever way the option went, so notices queued under the old
        // setting are not shown later.
        if (ToggleRow(row)) ClearNoticeQueue();
        break;
    case kRowDefaults: ResetOptionsToDefaults(); break;
    default: (void)ToggleRow(row); break;
    }
}

void COptionsWindow::OnStageCommand(CommandStage stage, CWindowLayer* layer, int& id) {
    using namespace kv_options_window;
    if (stage != CommandStage::Global) return;
    // An id outside the options rows gives a row that matches none of the five. Control 1211 gives
    // 93, the digit grouping row.
    const int row = id - OptionsFirstRow;
    if (std::find(kGlobalRows.begin(), kGlobalRows.end(), row) == kGlobalRows.end()) return;
    // Digit grouping also keeps a level, which is set from the new value and so must come after
    // the switch.
    if (ToggleRow(row) && row == kRowDigitGrouping)
        SetOptionLevel(row, GetOptionValue(row) == 1 ? kDigitGroupOn : kDigitGroupOff);
    ApplyAndSaveOptions(layer);
}

void COptionsWindow::OnCommand(CWindowLayer* layer, int id, int& command) {
    using namespace kv_options_window;
    // Zero and negative ids are dropped here, so a right press, which arrives as a negated control
    // id, neither switches a row nor chooses one.
    if (command <= 0) return;
    if (id == WindowOptions)
        OptionsWindowCommand(layer, command);
    else if (id == WindowShortcutEditor)
        ShortcutEditorCommand(layer, shortcutRow, command);
}

void COptionsWindow::OnWheel(CWindowLayer*, int id, int& command) {
    // The wheel scrolls a list only for ids within that window's own control range, here 1110 to
    // 1219.
    if (id == WindowOptions && command >= OptionsBody && command <= OptionsTick)
        ScrollListByWheel(ListId::OptionList, command);
    else if (id == WindowShortcutEditor && command >= ShortcutEditorBody && command <= ShortcutEditorKeypadSet)
        ScrollListByWheel(ListId::ShortcutList, command);
}

void COptionsWindow::OnClose(CWindowLayer*, int id) {
    if (id != WindowShortcutEditor) return;
    ClearSystemMenuSelection();
    // The editor opens again with no row waiting for a key.
    shortcutRow = 0;
}

namespace kv_options_window {
// The family's guide buttons.
constexpr std::array<int, 2> kGuideButtons = {OptionsHelp, ShortcutEditorHelp};
} // namespace kv_options_window

WindowHitRules COptionsWindow::HitRules() const {
    using namespace kv_options_window;
    return {.raisesOwner = kRaisesOwner,
        .moveFrames = kMoveFrames,
        .thumbs = kThumbs,
        .silentShortcuts = kSilentShortcuts,
        .scrollThumbs = kScrollThumbs,
        .guideButtons = kGuideButtons};
}

int ShortcutRowWaitingForKey() { return TheOptionsWindow().shortcutRow; }

// Only the wait ends; the key bindings and the editor window stay as they are.
void EndShortcutKeyWait() { TheOptionsWindow().shortcutRow = 0; }

void ResetOptionRowTextColour() { TheOptionsWindow().rowTextColour = kOptionRowTextColour; }

std::uint32_t OptionRowTextColour() { return TheOptionsWindow().rowTextColour; }

COptionsWindow& TheOptionsWindow() { return ServedFamily<COptionsWindow>(); }

// The family's line of the class table (ui/WindowClassTable.cpp).
extern constinit const WindowFamilyLine kOptionsWindowLine = {.make = &MakeFamily<COptionsWindow>,
    .ids = {WindowOptions, WindowShortcutEditor},
    .controls = {kOptionsWindowControls, kShortcutEditorControls},
    .listBars = kOptionsListBars};
