/*
 * Turns clicks and wheel turns in the options window and the shortcut editor into option changes,
 * key sets and list scrolling. A click on an option row passes through OptionsWindowCommand to
 * OptionRowCommand, which changes the option and runs its follow-up; the options are then applied
 * and saved. Five rows are switched in the global stage instead, whichever dialog is in front, so
 * the dialog path must not switch them again. RegisterOptionsCommands ties the three handlers to
 * their stages.
 */
#include "ui/OptionsCommands.h"

#include "app/GameState.h"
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
#include "world/LandMinimap.h"

#include <algorithm>
#include <array>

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
// The defaults button ends the id range of the option rows, so it is handled as one more row.
constexpr int kRowDefaults = kOptionsDefaults - kControlFirstOptionRow;

// Rows whose command is only the apply and save: separators, rows of
// options no click switches here, and the five rows switched in the global
// stage (27, 51, 67, 93, 96).
constexpr auto kApplyOnlyRows = std::to_array<int>({6, 11, 14, 20, 24, 26, 27, 28, 32, 35, 42, 43, 45, 46, 47, 48, 49,
    51, 66, 67, 72, 76, 83, 90, 91, 92, 93, 96, 97, 99});

// The rows switched in the global stage, by their controls.
constexpr int kRowTrainTags = 27;
constexpr int kRowMinimapTranslucent = 51;
constexpr int kRowSound = 67;
constexpr int kRowDigitGrouping = 93;
constexpr int kRowPerformancePanel = 96;
// Each of these must also stand in kApplyOnlyRows. OptionsGlobalCommands leaves the id as it is,
// so a later stage can see the same click, and a second toggle would undo the first.
constexpr std::array<int, 5> kGlobalRows = {
    kRowTrainTags, kRowMinimapTranslucent, kRowSound, kRowDigitGrouping, kRowPerformancePanel};
// Digit grouping's group size while it is on and while it is off.
constexpr int32_t kDigitGroupOn = 4;
constexpr int32_t kDigitGroupOff = 3;

bool IsApplyOnlyRow(int row) {
    return std::find(kApplyOnlyRows.begin(), kApplyOnlyRows.end(), row) != kApplyOnlyRows.end();
}

// Switches the row's option unless the row is a separator; true when it did.
bool ToggleRow(int row) {
    if (GetOptionValue(row) == -1) return false;
    (void)ToggleOptionEntry(row);
    return true;
}

void TogglePauseRow(int row) {
    if (!ToggleRow(row)) return;
    // The toggle comes first so that the pause test sees the new value; a row that did not switch
    // leaves the flag alone.
    PlayState.pauseFlag = IsGamePausedByWindow();
}

void OptionsWindowCommand(CWindowLayer* layer, int id) {
    if (id >= kControlFirstOptionRow && id <= kOptionsDefaults) {
        OptionRowCommand(layer, id - kControlFirstOptionRow);
        ApplyAndSaveOptions(layer);
        return;
    }
    if (id == kOptionsClose)
        CloseWindowIfOpen(layer, WindowOptions);
    else
        (void)ScrollListCommand(ListId::OptionList, id);
}

void ShortcutEditorCommand(CWindowLayer* layer, int id) {
    if (id >= kShortcutEditorFirstRow && id <= kShortcutEditorLastRow) {
        // Rows count from 1 here: the first row's control gives 1, not 0.
        ShortcutEditorRow = id - (kShortcutEditorFirstRow - 1);
        return;
    }
    switch (id) {
    case kShortcutEditorKeypadSet:
        // The keys are set before the save, so the file receives the new set.
        SetKeypadShortcutKeys();
        SaveShortcutFile();
        break;
    case kShortcutEditorLetterSet:
        SetDefaultShortcutKeys();
        SaveShortcutFile();
        break;
    case kShortcutEditorClose: CloseWindowIfOpen(layer, WindowShortcutEditor); break;
    default: (void)ScrollListCommand(ListId::ShortcutList, id); break;
    }
}

} // namespace

void OptionRowCommand(CWindowLayer*, int row) {
    // Returning here skips only the switch; OptionsWindowCommand still applies and saves.
    if (IsApplyOnlyRow(row)) return;
    switch (row) {
    case kRowPauseWhileWindowsOpen: TogglePauseRow(row); break;
    case kRowPauseForFlaggedWindows:
    case kRowPauseForTools:
        // These two rows depend on row 16's option: while it is not 1, a click leaves them
        // unchanged.
        if (OptionValue(OptionId::PauseWhileWindowsOpen) == 1) TogglePauseRow(row);
        break;
    case kRowTimetablePerLine: {
        const int32_t value = GetOptionValue(row);
        if (value == -1) break;
        // Every value other than 0 becomes 0, so 0 gives 1 and 1 gives 0. The stop times are
        // stamped after the new value is in place.
        SetOptionValue(row, value == 0 ? 1 : 0);
        if (CTrainFleet* fleet = SingletonTable.trainFleet) fleet->StampStopTimes();
        break;
    }
    case kRowZoomIn:
    case kRowZoomOut:
        if (ToggleRow(row))
            if (CGameState* game = SingletonTable.gameState) game->ApplyZoom();
        break;
    case kRowCatalogueReversed:
        if (!ToggleRow(row)) break;
        // The list is rebuilt in its new order before the selection and the scroll thumb are
        // brought into line with it. Without a catalog only the rebuild is skipped.
        if (const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog)
            catalog->BuildVehicleList(CatalogueListMode);
        SelectVehicleInCatalogList();
        UpdateScrollThumbVehicleCatalog();
        break;
    case kRowMinimapLiveUpdate:
        // Only switching on redraws the whole minimap; switching off leaves the picture as it
        // stands.
        if (ToggleRow(row) && GetOptionValue(row) == 1) GetMapInputWorld().RefreshWholeMinimap(kMinimapAllLayers);
        break;
    case kRowNotices:
        // The queue is emptied in both directions, when notices are switched on as well as off.
        if (ToggleRow(row)) ClearNoticeQueue();
        break;
    case kRowDefaults: ResetOptionsToDefaults(); break;
    default: (void)ToggleRow(row); break;
    }
}

void OptionsGlobalCommands(CWindowLayer* layer, int& id) {
    // An id below the first option row gives a negative number, which matches none of the global
    // rows.
    const int row = id - kControlFirstOptionRow;
    if (std::find(kGlobalRows.begin(), kGlobalRows.end(), row) == kGlobalRows.end()) return;
    // The group size follows the value after the toggle: 4 when it has just become 1, otherwise 3.
    // It is set before the save below.
    if (ToggleRow(row) && row == kRowDigitGrouping)
        SetOptionLevel(row, GetOptionValue(row) == 1 ? kDigitGroupOn : kDigitGroupOff);
    ApplyAndSaveOptions(layer);
}

void OptionsDialogCommands(CWindowLayer* layer, int& id) {
    if (id <= 0) return;
    if (FrontDialog == WindowOptions)
        OptionsWindowCommand(layer, id);
    else if (FrontDialog == WindowShortcutEditor)
        ShortcutEditorCommand(layer, id);
}

void OptionsWheelCommands(CWindowLayer*, int& id) {
    // The front dialog decides which list scrolls, and the id must also lie among that window's
    // own controls.
    if (FrontDialog == WindowOptions && id >= kOptionsFirstControl && id <= kOptionsLastControl)
        ScrollListByWheel(ListId::OptionList, id);
    else if (FrontDialog == WindowShortcutEditor && id >= kShortcutEditorFirstControl && id <= kShortcutEditorKeypadSet)
        ScrollListByWheel(ListId::ShortcutList, id);
}

void RegisterOptionsCommands() {
    AddCommandHandler(CommandStage::Global, &OptionsGlobalCommands);
    AddCommandHandler(CommandStage::FrontDialogClicks, &OptionsDialogCommands);
    AddCommandHandler(CommandStage::FrontDialogWheel, &OptionsWheelCommands);
}
