#pragma once
// The command dispatcher: once a window-layer frame it takes this frame's
// operated control from the hit test (its id is the command id; minus the
// id for a right press) and carries the command out. The handling every
// window shares lives here: the shortcut editor's key capture, the guide
// buttons and the close buttons under a capture dialog. Everything else
// is a family's answer (ui/windows/WindowClass.h): first the families that
// answer whatever window is in front, stage by stage; then, while a dialog
// is in front, the families whose click may close their own front window
// and the front dialog's family; then the families whose pop-ups close on a
// command that did not open them. The families and their order are written
// down once, in CommandDispatch.cpp.
#include "ui/WindowClassTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstdint>
#include <span>

class CWindowLayer;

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

// A pop-up and the control that opens it.
struct PopupOpener {
    int popup;
    int opener;
};
// Closes each open pop-up of the list unless the command (a click or a
// right press) is its opener's: the families' answer at the pop-up closing
// stage.
void ClosePopupsNotOpenedBy(CWindowLayer* layer, std::span<const PopupOpener> popups, int command);

// The family the dispatcher asks for a window: the layer's table, unless a
// test hands in families of its own.
using FamilyOfWindow = CWindowClass& (*)(int window);

// Carries out this frame's command; the absolute command id, 0 when there
// was none or it was consumed.
int DispatchCommand(CWindowLayer* layer, FamilyOfWindow familyOf = &WindowObject);
