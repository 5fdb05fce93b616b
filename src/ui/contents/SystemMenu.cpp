/*
 * Paints the system menu and the shortcut key list, setting their controls' flags on the way so
 * that only usable rows can be clicked. The menu stacks its items from the top, fades those that
 * need a running game and ends with the veil for a window behind the front one. The key list maps
 * its visible rows through the scroll position to entries of ShortcutListOrder, and from there to
 * a command's label and key binding. ShortcutKeyText turns that binding into the text shown.
 */
#include "ui/contents/SystemMenu.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "sim/CompanyAccounts.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/KeyNames.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/OptionsWindow.h"
#include "ui/windows/SystemMenuWindow.h"

#include <algorithm>

// Entry e shows record e + 1, so the entries run from record 1 to record 90. Entries 50 to 66 are
// empty rows: they take up space in the list but have no text and cannot be clicked.
const std::array<ShortcutListEntry, kShortcutListEntries> ShortcutListOrder = [] {
    std::array<ShortcutListEntry, kShortcutListEntries> t{};
    constexpr int kFirstEmpty = 50, kFirstAfterEmpty = 67;
    for (int e = 0; e < kShortcutListEntries; ++e) {
        t[std::size_t(e)].record = std::int8_t(e + 1);
        t[std::size_t(e)].kind = e >= kFirstEmpty && e < kFirstAfterEmpty ? kShortcutRowEmpty : kShortcutRowShown;
    }
    return t;
}();

// Without a modifier the key's own name is used. Left Shift on a character key gives the shifted
// name alone, while on any other key it is written out as "modifier+key", as is every other
// modifier.
std::u16string ShortcutKeyText(const KeyCombination& keys, bool& keypad) {
    auto entry = [](int code) -> const KeyNameEntry& {
        // Static because the lambda returns a reference: the empty entry has to outlive the call.
        // Codes outside the table get this entry and so add no text.
        static const KeyNameEntry kNone{};
        return code >= 0 && code < kKeyNameCount ? KeyNameTable[std::size_t(code)] : kNone;
    };
    auto widen = [](const char* text, std::u16string& out) {
        // A null name adds nothing. The cast to unsigned char stops bytes above 0x7F from being
        // sign-extended where char is signed: 0xE9 would otherwise become 0xFFE9.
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

// An exact match, so a milestone of any other value keeps the item hidden.
bool SystemMenuExtraItemShown() { return MoneyGoals.cashMilestone == kTopCashMilestone; }

namespace system_menu {

// The language row (1224) is the menu's first row: it is the only way to the
// language menu, so the rows below it, the logo and the product line sit one
// row lower than in a menu without it, and the menu is one row taller.
constexpr int kItemX = 11, kFirstItemY = 36, kItemStep = 20;
constexpr int kMenuWidth = 223, kMenuHeight = 278 + kItemStep;
constexpr int kBackground = SystemMenuBody, kLastFrame = SystemMenuTitle, kFirstItem = SystemMenuLanguage,
              kLastItem = SystemMenuAbout, kExtraItem = SystemMenuAbout;
constexpr int kLogo = SystemMenuLogo, kLogoX = 11, kLogoY = 170 + kItemStep;
constexpr int kGuidePageOfMenu = 1;
constexpr int kProductX = 114, kProductY = 237 + kItemStep;
constexpr std::uint32_t kTextColour = 0x101820;
constexpr std::uint8_t kHittable = kControlImageAlways | kControlHittable;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// These items are faded and locked until a game is running; the others work without one.
static bool NeedsGame(int id) { return id == SystemMenuShortcuts || id == SystemMenuPlaylist || id == kExtraItem; }

static void DrawMenu(int x, int y, int alpha) {
    GuidePage = kGuidePageOfMenu;
    WindowRecord& w = WindowTable[WindowSystemMenu];
    w.width = kMenuWidth;
    w.height = kMenuHeight;
    Control(kBackground).width = kMenuWidth;
    Control(kBackground).height = kMenuHeight;
    Control(SystemMenuHelp).x = 166;
    Control(SystemMenuClose).x = 188;
    // The dimmed alpha is used for everything in the menu, but the veil at the end takes the
    // undimmed one.
    const int a = DimWindowAlphaBehindFront(alpha, WindowSystemMenu);
    ClearWindowControlsDrawn(WindowSystemMenu);
    DrawWindowFrame(WindowSystemMenu, a);
    for (int id = kBackground; id <= kLastFrame; ++id) DrawControl(id, a);

    const bool running = GameInfo.gameRunning != 0;
    int itemY = kFirstItemY;
    for (int id = kFirstItem; id <= kLastItem; ++id) {
        UiControlRecord& c = Control(id);
        // A hidden item loses its flags, so it cannot be clicked, and does not advance itemY. It
        // is the last item, so the rows above keep their places.
        if (id == kExtraItem && !SystemMenuExtraItemShown()) {
            c.flags = 0;
            continue;
        }
        c.x = kItemX;
        c.y = itemY;
        itemY += kItemStep;
        const bool enabled = running || !NeedsGame(id);
        // A locked item is still drawn, at a third of the alpha, but with no flags it does not
        // react to clicks.
        c.flags = enabled ? kHittable : 0;
        // The chosen row is kept as id - 1224, 0 meaning none: the language
        // row itself is never drawn pressed.
        const bool chosen = TheSystemMenuWindow().selection != 0 && id - kFirstItem == TheSystemMenuWindow().selection;
        DrawControlPressed(id, enabled ? a : a / 3, 0, 0, chosen ? 1 : 0);
    }
    const UiControlRecord& logo = Control(kLogo);
    // The offset is the fixed place minus the stored one, so the logo lands at the same spot
    // whatever its record holds, and the record is left alone.
    DrawControlOffset(kLogo, kLogoX - logo.x, kLogoY - logo.y, a);

    std::u16string text;
    // Without a game state the text stays empty and the menu shows no product line.
    if (const GameStateView* gs = CurrentGameState()) {
        for (char ch : gs->ProductName()) text.push_back(char16_t(static_cast<unsigned char>(ch)));
        text.push_back(u' ');
        for (char ch : gs->VersionText()) text.push_back(char16_t(static_cast<unsigned char>(ch)));
    }
    DrawTextAt(FontKindAuto, text, x + kProductX, y + kProductY, AlignCentre, a, kTextColour);
    // Comes last so that the veil lies over the finished menu.
    DrawVeilBehindFront(WindowSystemMenu, alpha);
}

constexpr int kFirstEditorFrame = ShortcutEditorBody, kLastEditorFrame = ShortcutEditorTitle;
constexpr int kScrollTrack = ShortcutEditorScrollTrack, kScrollThumb = ShortcutEditorThumb, kTrackHeight = 233;
constexpr int kFirstKeyRow = ShortcutEditorFirstRow, kRowX = 11, kRowTop = 36, kRowStep = 19, kFirstRowY = 41;
constexpr int kLabelX = 19, kKeyX = 363;
constexpr int kSaveButton = ShortcutEditorKeypadSet, kDefaultsButton = ShortcutEditorLetterSet;
constexpr std::uint32_t kKeypadColour = 0x006666, kKeyColour = 0x000000, kListFrame = 0x4B799E;

// Each of the 90 entries has a control of its own, and the visible ones are drawn shifted into the
// 14 rows. chosenRow counts from 1, so 0 leaves no row pressed.
static void DrawEditor(int x, int y, int alpha, int chosenRow) {
    ClearWindowControlsDrawn(WindowShortcutEditor);
    DrawWindowFrame(WindowShortcutEditor, alpha);
    for (int id = kFirstEditorFrame; id <= kLastEditorFrame; ++id) DrawControl(id, alpha);
    UiControlRecord& thumb = Control(kScrollThumb);
    // Clamped before any use: at the last position, 48, the rows show entries 48 to 61.
    thumb.scrollPos = std::clamp(thumb.scrollPos, 0, kShortcutListLastScroll);
    DrawControlScaled(
        kScrollTrack, alpha, 1.0f, float(kTrackHeight) / float(std::max(Control(kScrollTrack).height, 1)));
    for (int id = kScrollTrack + 1; id <= kScrollThumb; ++id) DrawControl(id, alpha);
    // All the entries are locked first and the loop below unlocks the visible ones; otherwise rows
    // that have scrolled out would stay clickable.
    for (int e = 0; e < kShortcutListEntries; ++e) Control(kFirstKeyRow + e).flags = 0;

    const int scroll = thumb.scrollPos;
    for (int i = 0; i < kShortcutVisibleRows; ++i) {
        const int e = scroll + i;
        if (e >= kShortcutListEntries) break;
        const ShortcutListEntry entry = ShortcutListOrder[std::size_t(e)];
        const int rowY = y + kFirstRowY + kRowStep * i;
        const int id = kFirstKeyRow + e;
        UiControlRecord& c = Control(id);
        c.flags = entry.kind == kShortcutRowEmpty ? 0 : kControlImageAlways | kControlHittable;
        // The offset moves the entry's control from its stored place to visible row i. With scroll
        // 10 and i = 3 this is entry 13, drawn 93 pixels below the window's top and pressed when
        // chosenRow is 14.
        DrawControlPressed(id, alpha, kRowX - c.x, kRowTop + kRowStep * i - c.y, e + 1 == chosenRow ? 1 : 0);
        if (entry.kind == kShortcutRowEmpty) continue;
        const int record = entry.record;
        // Record r's label is window text r + 2. Entries of a kind other than shown are faded to a
        // third.
        DrawTextAt(FontKindAuto, GetWindowText(WindowShortcutEditor, 2 + record), x + kLabelX, rowY - 1, AlignLeft,
            entry.kind == kShortcutRowShown ? alpha : alpha / 3, kTextColour);
        // A record without a place in the key table keeps its label but shows no key.
        if (record < 0 || record >= kShortcutCommandCount) continue;
        bool keypad = false;
        const std::u16string keys = ShortcutKeyText(ShortcutKeyTable[std::size_t(record)].first, keypad);
        DrawTextAt(FontKindAuto, keys, x + kKeyX, rowY, AlignCentre, alpha, keypad ? kKeypadColour : kKeyColour);
    }
    // Fourteen rows of 19 pixels from 36 end at 302, which is the frame's bottom; a change to the
    // row count or step has to be carried over here.
    DrawFrameRect(kListFrame, alpha, x + 11, y + 36, x + 430, y + 302);
    DrawControlOffset(kSaveButton, 11 - Control(kSaveButton).x, 307 - Control(kSaveButton).y, alpha);
    DrawControlOffset(kDefaultsButton, 230 - Control(kDefaultsButton).x, 307 - Control(kDefaultsButton).y, alpha);
}

} // namespace system_menu

void DrawSystemMenu(int x, int y, int alpha) { system_menu::DrawMenu(x, y, alpha); }
void DrawShortcutEditor(int x, int y, int alpha, int chosenRow) { system_menu::DrawEditor(x, y, alpha, chosenRow); }
