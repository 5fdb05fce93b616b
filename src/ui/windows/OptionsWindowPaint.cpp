#include "ui/ControlHits.h"
#include "ui/windows/OptionsWindow.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/KeyNames.h"
#include "ui/ShortcutKeys.h"

#include <algorithm>
#include <cstdlib>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_options_paint {
namespace {

constexpr int kTrackHeight = 243;
constexpr int kListX = 11, kListY = 36, kListWidth = 524, kListHeight = 280;
constexpr int kRowStep = 20, kFirstRowY = 44, kColumnOffset = 266;
constexpr int kIndent = 20, kLabelX = 41, kRuleRight = 260, kConnectorX = 19, kConnectorEnd = 30;
constexpr int kConnectorStep = 9;
constexpr std::uint32_t kRuleColour = 0xC6C5B4;
constexpr int kFirstTextColumn = 2;
constexpr int kSeparator = -1;

UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The divisor of a row's alpha from its kind and its dependency.
struct RowLook {
    int divisor = 1;
    int connectorDivisor = 1;
};

RowLook LookOf(int entry) {
    RowLook look;
    const int n = GetOptionDependency(entry);
    if (n != 0) {
        const int parent = GetOptionValue(entry - std::abs(n));
        if ((n > 0 && parent == 0) || (n < 0 && parent == 1)) look.divisor = 2;
    }
    const int kind = OptionIndexTable[std::size_t(entry)].display;
    if (kind == kOptionRowFaded) look.divisor = 5;
    if (kind == kOptionRowDotted) {
        look.divisor = 6;
        look.connectorDivisor = 3;
    }
    return look;
}

// Whether entry's row has a check box: a separator, a value out of range, a
// row kept hidden and a kOptionRowDotted row (a place kept for an option the
// game does not have) have none.
bool HasBox(int entry) {
    if (GetOptionValue(entry) < 0) return false;
    const int kind = OptionIndexTable[std::size_t(entry)].display;
    return kind != kOptionRowHidden && kind != kOptionRowDotted;
}

// Calls f(entry, row, column offset) for each entry the list shows at the
// thumb's scroll.
template<class F>
void ForEachShownEntry(F&& f) {
    const int s = Control(OptionsThumb).scrollPos;
    for (int r = 0; r < kOptionVisibleRows; ++r)
        for (int column = 0; column < 2; ++column) {
            const int entry = s + r + kOptionColumnEntries * column;
            if (entry < kOptionCount) f(entry, r, kColumnOffset * column);
        }
}

// The list's clip at the window's place (x, y): the rows are drawn, and
// laid out, only while some of it is on the target.
bool ListOnTarget(int x, int y) {
    return ClippedViewport(x + MainBarSlide() + kListX, y + kListY, kListWidth, kListHeight).has_value();
}

// The options window's layout: the scroll kept to the list, and each shown
// row's check box placed where its row stands, hittable unless faded; rows
// off the shown part (or a list off the target) are not hittable.
void LayOutOptions(int x, int y) {
    UiControlRecord& thumb = Control(OptionsThumb);
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, kOptionListLastScroll);
    for (int e = 0; e < kOptionCount; ++e) Control(OptionsFirstRow + e).flags = 0;
    if (!ListOnTarget(x, y)) return;
    ForEachShownEntry([](int entry, int row, int offset) {
        if (!HasBox(entry)) return;
        UiControlRecord& c = Control(OptionsFirstRow + entry);
        c.x = (GetOptionDependency(entry) != 0 ? kIndent : 0) + offset + kListX;
        c.y = kListY + kRowStep * row;
        c.flags = LookOf(entry).divisor == 1 ? kControlImageAlways | kControlHittable : 0;
    });
}

void DrawEntry(int x, int y, int alpha, int entry, int row, int offset, std::uint32_t textColour) {
    const int rowY = y + kFirstRowY + kRowStep * row;
    const int value = GetOptionValue(entry);
    if (value == kSeparator) {
        DrawLineScreen(kRuleColour, alpha, x + offset + kLabelX, rowY + 2, x + offset + kRuleRight, rowY + 2);
        return;
    }
    if (value < 0) return;
    const int kind = OptionIndexTable[std::size_t(entry)].display;
    if (kind == kOptionRowHidden) return;
    // A row of kind kOptionRowDotted stays empty, without a box, a connector
    // or a label (empty boxes there read as letters the font could not
    // draw).
    if (kind == kOptionRowDotted) {
        RecordControlDrawn(OptionsFirstRow + entry, 0);
        return;
    }
    const RowLook look = LookOf(entry);
    const int n = GetOptionDependency(entry);
    const int indent = n != 0 ? kIndent : 0;
    if (n != 0) {
        const int connectorAlpha = alpha / look.connectorDivisor;
        const int cx = x + offset + kConnectorX;
        DrawLineScreen(kRuleColour, connectorAlpha, cx, rowY - 1 - kConnectorStep * std::abs(n), cx, rowY);
        DrawLineScreen(kRuleColour, connectorAlpha, cx, rowY, x + offset + kConnectorEnd, rowY);
    }
    const int id = OptionsFirstRow + entry;
    const UiControlRecord& c = Control(id);
    const int rowAlpha = alpha / look.divisor;
    DrawControl(id, rowAlpha);
    if (kind <= kOptionRowFaded) RecordControlDrawn(id, 0);
    const int labelX = x + indent + offset + kLabelX;
    if (kind >= kOptionRowFaded)
        DrawTextAt(FontKindAuto, GetWindowText(WindowOptions, kFirstTextColumn + entry), labelX, rowY - 5, 0, rowAlpha,
            textColour);
    if (value == 1 && kind == kOptionRowOrdinary)
        DrawControlOffset(
            OptionsTick, c.x - Control(OptionsTick).x, kListY + kRowStep * row - Control(OptionsTick).y, rowAlpha);
}

void DrawOptions(int x, int y, int alpha, std::uint32_t textColour) {
    const int a = DimWindowAlphaBehindFront(alpha, WindowOptions);
    ClearWindowControlsDrawn(WindowOptions);
    DrawWindowFrame(WindowOptions, a);
    for (int id = OptionsBody; id <= OptionsTitle; ++id) DrawControl(id, a);
    const UiControlRecord& track = Control(OptionsScrollTrack);
    DrawControlScaled(OptionsScrollTrack, a, 1.0f, float(kTrackHeight) / float(std::max(track.height, 1)));
    for (int id = OptionsScrollTrack + 1; id <= OptionsThumb; ++id) DrawControl(id, a);
    {
        const SavedViewport kept;
        if (SetViewportClipped(x + MainBarSlide() + kListX, y + kListY, kListWidth, kListHeight))
            ForEachShownEntry(
                [&](int entry, int row, int offset) { DrawEntry(x, y, a, entry, row, offset, textColour); });
    }
    DrawControl(OptionsDefaults, a);
    DrawVeilBehindFront(WindowOptions, alpha);
}

// The shortcut editor: the list of commands with the keys bound to each.
constexpr int kEditorTrackHeight = 233;
constexpr int kRowX = 11, kRowTop = 36, kKeyRowStep = 19, kFirstKeyRowY = 41;
constexpr int kKeyLabelX = 19, kKeyX = 363;
constexpr std::uint32_t kKeyTextColour = 0x101820;
constexpr std::uint32_t kKeypadColour = 0x006666, kKeyColour = 0x000000, kKeyListFrame = 0x4B799E;

// The shortcut editor's layout: the scroll kept to the list, and the shown
// rows hittable but for the empty ones; rows off the shown part are not.
void LayOutEditor() {
    UiControlRecord& thumb = Control(ShortcutEditorThumb);
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, kShortcutListLastScroll);
    for (int e = 0; e < kShortcutListEntries; ++e) Control(ShortcutEditorFirstRow + e).flags = 0;
    for (int i = 0; i < kShortcutVisibleRows; ++i) {
        const int e = thumb.scrollPos + i;
        if (e >= kShortcutListEntries) break;
        Control(ShortcutEditorFirstRow + e).flags =
            ShortcutListOrder[std::size_t(e)].kind == kShortcutRowEmpty ? 0 : kControlImageAlways | kControlHittable;
    }
}

void DrawEditor(int x, int y, int alpha, int chosenRow) {
    ClearWindowControlsDrawn(WindowShortcutEditor);
    DrawWindowFrame(WindowShortcutEditor, alpha);
    for (int id = ShortcutEditorBody; id <= ShortcutEditorTitle; ++id) DrawControl(id, alpha);
    DrawControlScaled(ShortcutEditorScrollTrack, alpha, 1.0f,
        float(kEditorTrackHeight) / float(std::max(Control(ShortcutEditorScrollTrack).height, 1)));
    for (int id = ShortcutEditorScrollTrack + 1; id <= ShortcutEditorThumb; ++id) DrawControl(id, alpha);

    const int scroll = Control(ShortcutEditorThumb).scrollPos;
    for (int i = 0; i < kShortcutVisibleRows; ++i) {
        const int e = scroll + i;
        if (e >= kShortcutListEntries) break;
        const ShortcutListEntry entry = ShortcutListOrder[std::size_t(e)];
        const int rowY = y + kFirstKeyRowY + kKeyRowStep * i;
        const int id = ShortcutEditorFirstRow + e;
        const UiControlRecord& c = Control(id);
        DrawControlPressed(id, alpha, kRowX - c.x, kRowTop + kKeyRowStep * i - c.y, e + 1 == chosenRow ? 1 : 0);
        if (entry.kind == kShortcutRowEmpty) continue;
        const int record = entry.record;
        DrawTextAt(FontKindAuto, GetWindowText(WindowShortcutEditor, 2 + record), x + kKeyLabelX, rowY - 1, AlignLeft,
            entry.kind == kShortcutRowShown ? alpha : alpha / 3, kKeyTextColour);
        if (record < 0 || record >= kShortcutCommandCount) continue;
        bool keypad = false;
        const std::u16string keys = ShortcutKeyText(ShortcutKeyTable[std::size_t(record)].first, keypad);
        DrawTextAt(FontKindAuto, keys, x + kKeyX, rowY, AlignCentre, alpha, keypad ? kKeypadColour : kKeyColour);
    }
    DrawFrameRect(kKeyListFrame, alpha, x + 11, y + 36, x + 430, y + 302);
    DrawControlOffset(ShortcutEditorKeypadSet, 11 - Control(ShortcutEditorKeypadSet).x,
        307 - Control(ShortcutEditorKeypadSet).y, alpha);
    DrawControlOffset(ShortcutEditorLetterSet, 230 - Control(ShortcutEditorLetterSet).x,
        307 - Control(ShortcutEditorLetterSet).y, alpha);
}

} // namespace
} // namespace kv_options_paint

const std::array<ShortcutListEntry, kShortcutListEntries> ShortcutListOrder = [] {
    std::array<ShortcutListEntry, kShortcutListEntries> t{};
    constexpr int kFirstEmpty = 50, kFirstAfterEmpty = 67;
    for (int e = 0; e < kShortcutListEntries; ++e) {
        t[std::size_t(e)].record = std::int8_t(e + 1);
        t[std::size_t(e)].kind = e >= kFirstEmpty && e < kFirstAfterEmpty ? kShortcutRowEmpty : kShortcutRowShown;
    }
    return t;
}();

std::u16string ShortcutKeyText(const KeyCombination& keys, bool& keypad) {
    auto entry = [](int code) -> const KeyNameEntry& {
        static const KeyNameEntry kNone{};
        return code >= 0 && code < kKeyNameCount ? KeyNameTable[std::size_t(code)] : kNone;
    };
    auto widen = [](const char* text, std::u16string& out) {
        for (const char* p = text; p && *p; ++p) out.push_back(char16_t(static_cast<unsigned char>(*p)));
    };
    constexpr int kLeftShift = 0x2A;
    const KeyNameEntry& key = entry(keys.key);
    keypad = key.kind == KeyNameKind::Keypad;
    std::u16string text;
    if (keys.modifierA == 0) {
        widen(key.name, text);
    } else if (keys.modifierA == kLeftShift && key.kind == KeyNameKind::Character) {
        widen(key.shifted, text);
    } else {
        widen(entry(keys.modifierA).name, text);
        text.push_back(u'+');
        widen(key.name, text);
    }
    return text;
}

void COptionsWindow::BeforePaint(int id, int x, int y) {
    using namespace kv_options_paint;
    if (id == WindowShortcutEditor)
        LayOutEditor();
    else
        LayOutOptions(x, y);
}

int COptionsWindow::Paint(int id, int x, int y, int alpha, float) {
    using namespace kv_options_paint;
    if (id == WindowShortcutEditor)
        DrawEditor(x, y, alpha, shortcutRow);
    else
        DrawOptions(x, y, alpha, rowTextColour);
    DrawGuideOverlay(id);
    return 1;
}
