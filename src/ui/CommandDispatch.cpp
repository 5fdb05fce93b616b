#include "ui/CommandDispatch.h"

#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "gfx/InputDevices.h"
#include "platform/os/Log.h"
#include "sim/Notices.h"
#include "ui/ApplyOptions.h"
#include "ui/ControlTable.h"
#include "ui/HitTest.h"
#include "ui/KeyCodes.h"
#include "ui/KeyNames.h"
#include "ui/ShortcutKeys.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/OptionsWindowQuestions.h"
#include "ui/windows/StationWindowQuestions.h"
#include "ui/windows/SystemMenuWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kRowBindable = 1;
// Commands whose keys a capture checks for a clash.
constexpr int kFirstCheckedCommand = 1;
constexpr int kLastCheckedCommand = 62;
constexpr const char* kShortcutFilePath = "data\\shortcut.dat";

// The capture dialogs, under which the other dialogs' close buttons still
// close them.
constexpr std::array<int, 8> kCaptureCloseButtons = {
    GameMenuClose, 747, TrainListClose, BuildClose, StructureClose, 1052, 1112, SystemMenuClose};

std::array<std::vector<CommandHandler>, kCommandStageCount>& Handlers() {
    static std::array<std::vector<CommandHandler>, kCommandStageCount> handlers;
    return handlers;
}

constexpr std::array<ShortcutRowEntry, kShortcutRowCount> BuildRowMap() {
    std::array<ShortcutRowEntry, kShortcutRowCount> map{};
    for (int row = 1; row <= 90; ++row)
        map[std::size_t(row)] = {std::uint8_t(row), row >= 51 && row <= 67 ? kShortcutRowClears : kRowBindable};
    return map;
}

// Runs a stage's handlers while the id stays; false once a handler cleared it.
bool RunStage(CommandStage stage, CWindowLayer* layer, int& id) {
    for (CommandHandler handler : Handlers()[std::size_t(stage)]) {
        if (id == 0) break;
        handler(layer, id);
    }
    return id != 0;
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

void AddCommandHandler(CommandStage stage, CommandHandler handler) {
    if (!handler) return;
    std::vector<CommandHandler>& handlers = Handlers()[std::size_t(stage)];
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) handlers.push_back(handler);
}

void ClearCommandHandlers() {
    for (auto& stage : Handlers()) stage.clear();
}

int DispatchCommand(CWindowLayer* layer) {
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
        if (FrontDialog == WindowStillCapture || FrontDialog == WindowMovieCapture || FrontDialog == WindowPrint) {
            if (std::find(kCaptureCloseButtons.begin(), kCaptureCloseButtons.end(), id) != kCaptureCloseButtons.end()) {
                const int owner = UiControlTable[std::size_t(id)].owner;
                if (IsWindowOpen(owner)) (void)CloseWindow(layer, owner);
            }
        }
        RunStage(CommandStage::Global, layer, id);
        if (id > 0) RunStage(CommandStage::AfterGlobal, layer, id);
    }
    if (id != 0) RunStage(CommandStage::Panels, layer, id);
    if (id != 0 && wheel) RunStage(CommandStage::Wheel, layer, id);
    if (id != 0 && FrontDialog != 0) {
        if (wheel) {
            // A dialog's wheel handler ends the dispatch.
            RunStage(CommandStage::FrontDialogWheel, layer, id);
            return 0;
        }
        RunStage(CommandStage::FrontDialogClicks, layer, id);
    }
    if (id != 0) {
        for (const PopupOpener& popup : kPopupOpeners)
            if (IsWindowOpen(popup.window) && id != popup.opener && id != -popup.opener)
                (void)CloseWindow(layer, popup.window);
    }
    return std::abs(id);
}
