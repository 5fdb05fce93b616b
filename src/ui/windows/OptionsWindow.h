#pragma once
// The options family: the options window (93), every option as a row with
// a check box, and the shortcut editor (100), the list of commands with
// the keys bound to each. A row of the options window switches its option,
// some rows with a follow-up of their own (the pause, the stop-time stamps,
// the zoom range, the catalogue's list, the minimap, the notices); every
// row command ends with the options applied and saved. Five rows whose
// controls carry shortcut keys are switched in the dispatcher's global
// stage, whatever window is in front. The editor chooses the row a
// captured key is bound to (the dispatcher's key capture reads it) and
// puts back one of the two built-in key sets. The class owns the two
// windows' controls, their descriptors, the painters (OptionsWindowPaint.cpp), the commands,
// the close effect, the hit rules and the editor's chosen row.
//
// Main thread only.
#include "core/OptionTable.h"
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum OptionsControl : int {
    OptionsBody = 1110,
    OptionsHelp = 1111,
    OptionsClose = 1112,
    OptionsTitle = 1113,
    OptionsScrollTrack = 1114, // track, up, down, thumb
    OptionsThumb = 1117,
    OptionsFirstRow = 1118, // + row, one check box a row of the option index table
    OptionsDefaults = 1218, // the row after the last: every option back to its default
    OptionsTick = 1219,
    // The shortcut editor.
    ShortcutEditorBody = 1324,
    ShortcutEditorHelp = 1325,
    ShortcutEditorClose = 1326,
    ShortcutEditorTitle = 1327,
    ShortcutEditorScrollTrack = 1328, // track, up, down, thumb
    ShortcutEditorThumb = 1331,
    ShortcutEditorFirstRow = 1332, // + list entry
    ShortcutEditorLastRow = 1421,
    ShortcutEditorKeypadSet = 1422,
    ShortcutEditorLetterSet = 1423,
};
inline constexpr int kOptionRowCount = kOptionCount;
inline constexpr int kShortcutEditorRows = ShortcutEditorLastRow - ShortcutEditorFirstRow + 1;

inline constexpr std::uint32_t kOptionRowTextColour = 0x00101820;

class COptionsWindow final : public CWindowClass {
public:
    // Keeps each list's scroll to its rows, places the options window's
    // shown check boxes and sets both lists' rows' hit flags.
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The five rows whose controls carry shortcut keys, switched whatever
    // window is in front (then applied and saved): the global stage.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnClose(CWindowLayer* layer, int id) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override {
        shortcutRow = 0;
        rowTextColour = kOptionRowTextColour;
    }

    // The shortcut editor's chosen row (1 to 90): the row a captured key is
    // bound to; 0 while no row waits for a key (the editor opens so, and
    // Escape ends a wait).
    std::int32_t shortcutRow = 0;
    // The colour of the options window's rows (RGB, alpha 0), which its
    // painter and the train list's state strip read; applying the options
    // sets it.
    std::uint32_t rowTextColour = kOptionRowTextColour;
};

// The layer's options object.
COptionsWindow& TheOptionsWindow();

// The options window lists every option in two columns of 50 entries, 14
// rows of each shown from the scroll index (0 to 36). The row order and
// each row's kind come from OptionIndexTable, the switch values and
// dependencies from the option table; the rows' controls are placed where
// they are drawn, before each frame's paint, and only selectable rows are
// hittable.
inline constexpr int kOptionColumnEntries = 50;
inline constexpr int kOptionVisibleRows = 14;
inline constexpr int kOptionListLastScroll = kOptionColumnEntries - kOptionVisibleRows;

// The shortcut editor's list entries: the record shown and its kind; 14
// rows shown.
inline constexpr std::int8_t kShortcutRowShown = 1;
inline constexpr std::int8_t kShortcutRowFaded = 0;
inline constexpr std::int8_t kShortcutRowEmpty = -1;
struct ShortcutListEntry {
    std::int8_t record = 0;
    std::int8_t kind = kShortcutRowShown;
};
inline constexpr int kShortcutListEntries = 90;
inline constexpr int kShortcutVisibleRows = 14;
// The list scrolls over entries 0 to 61.
inline constexpr int kShortcutListLastScroll = 48;
extern const std::array<ShortcutListEntry, kShortcutListEntries> ShortcutListOrder;

// The text of a key binding: the key's name; with left Shift on a character
// key its shifted name; otherwise "modifier+key". keypad tells whether the
// key is a keypad key. A code without a name gives an empty name.
std::u16string ShortcutKeyText(const KeyCombination& keys, bool& keypad);

// The command of options-window row `row` (0 to 99; the defaults button is
// row 100), without the apply and save that follow it.
void OptionRowCommand(CWindowLayer* layer, int row);

// The family's control descriptors, in the control table's order: the
// options window's (laid out after the finance window's), then the
// shortcut editor's (after the file list's).
namespace options_layout {
using enum ControlShape;
// The rows whose controls answer a shortcut from any window, and the
// shortcut command of each (row 12's control is global without one).
inline constexpr int kRowTrainTags = 27;
inline constexpr int kRowMinimapTranslucent = 51;
inline constexpr int kRowSound = 67;
inline constexpr int kRowPerformancePanel = 96;
inline constexpr int kRowGlobalWithoutCommand = 12;
struct GlobalRow {
    int row;
    int command;
};
inline constexpr GlobalRow kGlobalKeyRows[] = {{kRowTrainTags, 62}, {kRowMinimapTranslucent, 10}, {kRowSound, 27},
    {kRowPerformancePanel, 26}, {kRowGlobalWithoutCommand, 0}};
inline constexpr std::size_t kWindowControlCount = 1 + 1 + kOptionRowCount + 2;

constexpr std::array<ControlDescriptor, kWindowControlCount> BuildWindowControls() {
    constexpr int ow = WindowOptions;
    std::array<ControlDescriptor, kWindowControlCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = OptionsBody, .owner = ow, .width = 564, .height = 355};
    d[n++] = {.shape = ScrollBar, .id = OptionsScrollTrack, .owner = ow, .x = 539, .y = 36, .downY = 297};
    for (int row = 0; row < kOptionRowCount; ++row) {
        ControlDescriptor& box = d[n++];
        box = {.shape = CheckBox, .id = OptionsFirstRow + row, .owner = ow};
        for (const GlobalRow& g : kGlobalKeyRows)
            if (g.row == row) {
                box.keyFlags = kKeyGlobal;
                box.shortcut = g.command;
            }
    }
    d[n++] = {.shape = Button, .id = OptionsDefaults, .owner = ow, .x = 11, .y = 316, .width = 201, .label = 1};
    d[n++] = {.shape = Tick, .id = OptionsTick, .owner = ow};
    if (n != d.size()) throw "the options window's descriptor count is off";
    return d;
}

inline constexpr std::size_t kEditorControlCount = 1 + 1 + kShortcutEditorRows + 2;

constexpr std::array<ControlDescriptor, kEditorControlCount> BuildEditorControls() {
    constexpr int se = WindowShortcutEditor;
    std::array<ControlDescriptor, kEditorControlCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = ShortcutEditorBody, .owner = se, .width = 460, .height = 345};
    d[n++] = {.shape = ScrollBar, .id = ShortcutEditorScrollTrack, .owner = se, .x = 435, .y = 36, .downY = 287};
    // The key rows and the two buttons, drawn where the painter puts them.
    for (int k = 0; k < kShortcutEditorRows; ++k)
        d[n++] = {
            .shape = KeyRow, .id = ShortcutEditorFirstRow + k, .owner = se, .width = 280, .height = 19, .page = 1};
    d[n++] = {.shape = Button, .id = ShortcutEditorKeypadSet, .owner = se, .width = 201, .label = 1};
    d[n++] = {.shape = Button, .id = ShortcutEditorLetterSet, .owner = se, .width = 201, .label = 2};
    if (n != d.size()) throw "the shortcut editor's descriptor count is off";
    return d;
}
} // namespace options_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kOptionsListBars[] = {
    {ListId::OptionList, WindowOptions, OptionsThumb, kListThumbBase, 1},
    {ListId::ShortcutList, WindowShortcutEditor, ShortcutEditorThumb, kListThumbBase, 1},
};

inline constexpr auto kOptionsWindowControls = options_layout::BuildWindowControls();
inline constexpr auto kShortcutEditorControls = options_layout::BuildEditorControls();
