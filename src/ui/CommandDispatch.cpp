#include "ui/CommandDispatch.h"

#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "platform/os/Log.h"
#include "sim/Notices.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/KeyCodes.h"
#include "ui/KeyNames.h"
#include "ui/ShortcutKeys.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/GuideWindowQuestions.h"
#include "ui/windows/OptionsWindowQuestions.h"
#include "ui/windows/StationWindowQuestions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint8_t kRowBindable = 1;
// Commands whose keys a capture checks for a clash.
constexpr int kFirstCheckedCommand = 1;
constexpr int kLastCheckedCommand = 62;
constexpr const char* kShortcutFilePath = "data\\shortcut.dat";

// A family's turn at a stage; the family is named by a window it serves.
struct StageTurn {
    CommandStage stage;
    int family;
};

// The families that answer commands whatever window is in front, in the
// order they are asked at each stage. The order decides where a command
// goes: a family that clears the command ends the dispatch, and one that
// opens or closes a window changes the front dialog the later turns see.
constexpr std::array<StageTurn, 25> kStageTurns = {{
    // The main bar's buttons and keys, the adviser's windows' and the
    // banners' and title's frames, the palettes' level keys, a train
    // window's frame (right press) and the follow key, the panels' buttons,
    // the option rows the bar's keys switch and the play list's skip.
    {CommandStage::Global, WindowMainBar},
    {CommandStage::Global, WindowMessage},
    {CommandStage::Global, WindowCashBanner},
    {CommandStage::Global, WindowTitle},
    {CommandStage::Global, WindowBuildPalette},
    {CommandStage::Global, WindowFirstTrain},
    {CommandStage::Global, WindowTrainList},
    {CommandStage::Global, WindowPerformance},
    {CommandStage::Global, WindowOptions},
    {CommandStage::Global, WindowPlaylist},
    // The train windows' frames and the main bar's train tags, then the
    // panels' close buttons.
    {CommandStage::AfterGlobal, WindowFirstTrain},
    {CommandStage::AfterGlobal, WindowPerformance},
    // The map tools 81 and 82 (their name field included), then the panels.
    {CommandStage::Panels, WindowStationTool},
    {CommandStage::Panels, WindowPerformance},
    // The wheel over the main bar, the palettes' level, the catalogue behind
    // the train list and the panels.
    {CommandStage::Wheel, WindowMainBar},
    {CommandStage::Wheel, WindowBuildPalette},
    {CommandStage::Wheel, WindowTrainList},
    {CommandStage::Wheel, WindowPerformance},
    // The level pop-ups, the two menus and the tool pop-ups, each while one
    // of its windows is the front dialog (each reads it again): a click that
    // closes one goes on to the dialog under it.
    {CommandStage::BeforeFrontDialog, WindowHeightLevelList},
    {CommandStage::BeforeFrontDialog, WindowGameMenu},
    {CommandStage::BeforeFrontDialog, WindowSystemMenu},
    {CommandStage::BeforeFrontDialog, WindowTimetableDropDown},
    // The pop-ups the main bar, the train list and the finance window open.
    {CommandStage::PopupsClose, WindowMainBar},
    {CommandStage::PopupsClose, WindowTrainList},
    {CommandStage::PopupsClose, WindowFinance},
}};

// The capture dialogs, under which the close buttons of the main bar's
// dialogs still close them (a close button is the control the close key
// presses).
constexpr std::array<int, 3> kCaptureDialogs = {WindowStillCapture, WindowMovieCapture, WindowPrint};
constexpr std::array<int, 8> kClosableUnderCapture = {WindowGameMenu, WindowCompany, WindowTrainList,
    WindowBuildPalette, WindowStructurePalette, WindowFinance, WindowOptions, WindowSystemMenu};

template<std::size_t N>
bool Contains(const std::array<int, N>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

constexpr std::array<ShortcutRowEntry, kShortcutRowCount> BuildRowMap() {
    std::array<ShortcutRowEntry, kShortcutRowCount> map{};
    for (int row = 1; row <= 90; ++row)
        map[std::size_t(row)] = {std::uint8_t(row), row >= 51 && row <= 67 ? kShortcutRowClears : kRowBindable};
    return map;
}

// Asks a stage's families in their order while the id stays.
void RunStage(CommandStage stage, CWindowLayer* layer, int& id, FamilyOfWindow familyOf) {
    for (const StageTurn& turn : kStageTurns) {
        if (id == 0) return;
        if (turn.stage == stage) familyOf(turn.family).OnStageCommand(stage, layer, id);
    }
}

// Under a capture dialog a main bar dialog's close button closes its window.
void CloseUnderCapture(CWindowLayer* layer, int id) {
    if (!Contains(kCaptureDialogs, FrontDialog) || id <= 0 || id >= kControlCount) return;
    const UiControlRecord& control = UiControlTable[std::size_t(id)];
    if (control.shortcut != kCloseKeyCommand || !Contains(kClosableUnderCapture, control.owner)) return;
    if (IsWindowOpen(control.owner)) (void)CloseWindow(layer, control.owner);
}

// The modifier pairs the capture knows, by either key.
struct ModifierPair {
    int left;
    int right;
};
constexpr std::array<ModifierPair, 4> kModifierPairs = {{
    {key::kLeftCtrl, key::kRightCtrl},
    {key::kLeftShift, key::kRightShift},
    {key::kLeftAlt, key::kRightAlt},
    {key::kLeftWindows, key::kRightWindows},
}};

// The shortcut editor's key capture; true when a key was taken this frame
// (the dispatch then ends without a hit test). Keys are taken only while a
// row waits for one (a click on the row chooses it); a bound or cleared key
// ends the wait, a refused one leaves it, and Escape ends it binding
// nothing. With no row waiting the keys go through the hit test as in
// every other window, so the close key closes the editor.
bool CaptureShortcutKey() {
    const CInputDevices* input = SingletonTable.inputDevices;
    if (!input || ShortcutRowWaitingForKey() <= 0) return false;
    if (input->KeyPressed(key::kEscape)) {
        EndShortcutKeyWait();
        return true;
    }
    int pressed = 0;
    ModifierPair modifier{0, 0};
    for (int code = 0; code < CInputDevices::kKeyCount; ++code) {
        if (!KeyCodeBindable(code)) continue;
        bool isModifier = false;
        for (const ModifierPair& pair : kModifierPairs) {
            if (code != pair.left && code != pair.right) continue;
            isModifier = true;
            if (input->KeyDown(code)) modifier = pair;
        }
        if (!isModifier && input->KeyPressed(code)) pressed = code;
        if (pressed != 0 && modifier.left != 0) break;
    }
    if (pressed == 0) return false;
    const int row = std::clamp(ShortcutRowWaitingForKey(), 0, kShortcutRowCount - 1);
    const ShortcutRowEntry entry = ShortcutRowMap[std::size_t(row)];
    const int command = entry.command;
    KeyCombination& first = ShortcutKeyTable[std::size_t(command)].first;
    if (pressed == key::kBackspace) {
        first = KeyCombination{0, 0, 0};
    } else {
        for (int other = kFirstCheckedCommand; other <= kLastCheckedCommand; ++other) {
            const KeyCombination& taken = ShortcutKeyTable[std::size_t(other)].first;
            if (other != command && taken.key == pressed && taken.modifierA == modifier.left) {
                RaiseTimedNotice(notice::kShortcutTaken);
                return true;
            }
        }
        if (entry.flag == kShortcutRowClears)
            first = KeyCombination{0, 0, 0};
        else
            first = KeyCombination{pressed, modifier.left, modifier.right};
    }
    SaveShortcutFile();
    EndShortcutKeyWait();
    return true;
}

} // namespace

const std::array<ShortcutRowEntry, kShortcutRowCount> ShortcutRowMap = BuildRowMap();

void SaveShortcutFile() {
    std::string native;
    if (!WriteSettingsFile(
            kShortcutFilePath, [](const std::string& path) { return SaveShortcutKeys(path) != 0; }, native)) {
        KV_LOG_WARN("ui", "the shortcut keys could not be saved");
        TellSettingsNotSaved();
    }
}

void ClosePopupsNotOpenedBy(CWindowLayer* layer, std::span<const PopupOpener> popups, int command) {
    for (const PopupOpener& popup : popups)
        if (IsWindowOpen(popup.popup) && command != popup.opener && command != -popup.opener)
            (void)CloseWindow(layer, popup.popup);
}

int DispatchCommand(CWindowLayer* layer, FamilyOfWindow familyOf) {
    if (FrontDialog == WindowShortcutEditor && CaptureShortcutKey()) return 0;
    int id = HitTestControls(layer);
    if (id == 0) return 0;
    KV_LOG_INFO("ui", "command %d", id);
    // A text entry still open for another control is accepted and closed.
    if (CTextEntrySet* entries = SingletonTable.textEntrySet; entries && entries->currentIndex != -1) {
        const intptr_t bound = entries->GetCurrentContext();
        const intptr_t owner = bound >= kControlCount ? -1 : bound;
        if (id != owner) {
            if (CTextEntryWnd* shown = entries->CurrentWindow()) (void)shown->SetImeOpen(0);
            entries->Accept(1);
        }
    }
    ModalFront = IsWindowId(FrontDialog) && (WindowTable[std::size_t(FrontDialog)].flags & kWindowModal) ? 1 : 0;
    TextEntryOwner = 0;
    StoreStationNameEdit();
    const bool wheel = PointerState.wheelKey != 0;
    if (!wheel) {
        // A guide button shows its window's guide, or hides it again.
        if (IsGuideButton(id)) {
            const int owner = UiControlTable[std::size_t(id)].owner;
            GuideWindow = GuideWindow == owner ? 0 : owner;
        }
        CloseUnderCapture(layer, id);
        RunStage(CommandStage::Global, layer, id, familyOf);
        if (id > 0) RunStage(CommandStage::AfterGlobal, layer, id, familyOf);
    }
    RunStage(CommandStage::Panels, layer, id, familyOf);
    if (wheel) RunStage(CommandStage::Wheel, layer, id, familyOf);
    if (id != 0 && FrontDialog != 0) {
        if (wheel) {
            // A wheel turn over a dialog ends with the dialog's answer.
            const int front = FrontDialog;
            familyOf(front).OnWheel(layer, front, id);
            return 0;
        }
        RunStage(CommandStage::BeforeFrontDialog, layer, id, familyOf);
        // The front dialog of now: the stage before may have closed one.
        const int front = FrontDialog;
        if (id != 0) familyOf(front).OnCommand(layer, front, id);
    }
    RunStage(CommandStage::PopupsClose, layer, id, familyOf);
    return std::abs(id);
}
